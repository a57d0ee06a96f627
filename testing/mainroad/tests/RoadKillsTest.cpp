// The real programs killed at the moments a scan is most exposed: the registration engine before
// the daemon hands the scan on, at each of its disk changes, and right after its answer; the daemon
// while it keeps a scan for the engine, and while it waits for an engine killed at each of those
// changes to return; the image server while a worker has the scan's pages. Each row ends
// with the scan stored exactly once, or reported and offered again by the engine's next start (stored then,
// or its PDF in the user's documents), the store whole (integrity check, no journal row), no empty
// per-content folder, no work folder left, and the daemon quitting within five seconds of the terminate
// signal.
#include "RoadPrograms.h"

#include <QDirIterator>

using namespace qv::mainroad;

namespace {

enum class Kill {
    EngineBeforeHandOff, // no engine when the daemon hands the scan on; a new one comes later
    EngineAtDiskChange,  // the engine dies at its n-th disk change; a new one comes later
    EngineAfterAnswer,   // the engine dies right after it reported the scan registered
    EngineGoneAtChange,  // the engine dies at its n-th disk change and none comes back in time
    DaemonWhileKept,     // the daemon quits while it keeps the scan; both programs start again
    DaemonQuitsAtChange, // the engine dies at its n-th disk change and the daemon quits while it waits
                         // for a new one; both programs start again
    ImageServerMidScan,  // the image server dies while a worker has the scan's pages
};

struct KillCase {
    std::string name;
    Kill kill;
    int change = 0; // the disk change of EngineAtDiskChange, EngineGoneAtChange, DaemonQuitsAtChange
};

// The engine makes about ninety disk changes from taking a one-sheet scan to its answer; the rows
// go on past them, where the engine answers first.
constexpr int kEngineChanges = 100;

// How long the daemon may take to end after its terminate signal, in a plain build.
constexpr int kDaemonQuitMs = 5000;

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

// The per-content folders (and their two-character folders) below the managed contents' kinds
// that hold nothing.
QStringList emptyFolders(const QString& root) {
    QStringList out;
    const QDir top(root);
    for (QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString dir = it.next();
        if (!top.relativeFilePath(dir).contains('/')) continue; // a kind's own folder
        if (QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) out << dir;
    }
    return out;
}

class RoadKills : public RoadPrograms, public ::testing::WithParamInterface<KillCase> {
protected:
    bool daemonSays(const QString& pattern) { return daemon->waitForLine(pattern, kScanBoundMs); }
    // Sends the daemon its terminate signal and waits for its end: it ends with status 0 within five
    // seconds (times the checker's slowdown).
    ::testing::AssertionResult daemonQuits() {
        if (daemon->quit(kDaemonQuitMs)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the daemon did not end with status 0 within " << qv::testing::programBoundMs(kDaemonQuitMs)
               << " ms of its terminate signal:\n"
               << daemon->output().constData();
    }
    // Waits until the engine has ended; false when the bound (times the checker's slowdown) passes.
    bool engineEnds() {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (engine->running() && std::chrono::steady_clock::now() < end)
            readOutputs(100);
        return !engine->running();
    }
};

} // namespace

TEST_P(RoadKills, TheScanIsStoredOnceOrReported) {
    const KillCase c = GetParam();
    copySamplePages({"sheet-001"});
    const QStringList fault =
        c.change > 0 ? QStringList{QStringLiteral("QV_FS_FAULT=kill@%1").arg(c.change)} : QStringList{};
    startPrograms({}, fault);
    const int before = contents();
    if (c.kill == Kill::EngineBeforeHandOff || c.kill == Kill::DaemonWhileKept) {
        ASSERT_EQ(::kill(engine->pid(), SIGKILL), 0);
        ASSERT_TRUE(engineEnds()) << "the killed engine did not end:\n" << engine->output().constData();
    }
    pressButton();
    // The daemon of this row was started again after it quit: what it had of the scan is the new
    // engine's to store or offer.
    bool restarted = false;
    switch (c.kill) {
    case Kill::EngineBeforeHandOff:
        ASSERT_TRUE(daemonSays("SCAN message kept")) << daemon->output().constData();
        startEngine();
        break;
    case Kill::DaemonWhileKept: {
        ASSERT_TRUE(daemonSays("scan .* waits for it")) << daemon->output().constData();
        EXPECT_TRUE(daemonQuits());
        // A new run of each, on the same home and work folders: the kept scan goes to the new
        // engine.
        startEngine();
        daemon = std::make_unique<Program>("QvhResident", environment);
        ASSERT_TRUE(daemon->started());
        break;
    }
    case Kill::DaemonQuitsAtChange: {
        ASSERT_TRUE(daemonSays("the registration engine (ended|has finished the scan)|waits for it"))
            << daemon->output().constData();
        // The engine answered before the row's change; it may meet it in its work after that (a
        // new one takes over below).
        if (daemon->output().contains("has finished the scan")) break;
        ASSERT_TRUE(engineEnds()) << "the killed engine did not end:\n" << engine->output().constData();
        EXPECT_TRUE(daemonQuits());
        startEngine();
        daemon = std::make_unique<Program>("QvhResident", environment);
        ASSERT_TRUE(daemon->started());
        restarted = true;
        break;
    }
    case Kill::EngineAtDiskChange:
        // The engine dies at the change, or stores the scan when it makes fewer changes.
        ASSERT_TRUE(daemonSays("the registration engine (ended|has finished the scan)|waits for it"))
            << daemon->output().constData();
        if (!daemon->output().contains("has finished the scan") && engineEnds()) startEngine();
        break;
    case Kill::EngineGoneAtChange:
        // The daemon reports the scan once its bound for a new engine has passed.
        ASSERT_TRUE(daemonSays("scan error 12296")) << daemon->output().constData();
        ASSERT_TRUE(engineEnds()) << "the killed engine did not end:\n" << engine->output().constData();
        break;
    case Kill::ImageServerMidScan: {
        // Nothing of the scan was made: it is reported, and the engine's next start clears its
        // work folder.
        const pid_t server = imageServerAtWork(before);
        ASSERT_GT(server, 0) << "no worker of the image server was seen:\n" << daemon->output().constData();
        ASSERT_EQ(::kill(server, SIGKILL), 0);
        ASSERT_TRUE(daemonSays("scan error 12297")) << daemon->output().constData();
        break;
    }
    case Kill::EngineAfterAnswer:
        ASSERT_TRUE(daemonSays("the registration engine has finished the scan"))
            << daemon->output().constData();
        ASSERT_EQ(::kill(engine->pid(), SIGKILL), 0);
        ASSERT_TRUE(engineEnds()) << "the killed engine did not end:\n" << engine->output().constData();
        startEngine();
        break;
    }

    // Stored once, or reported: as a registration that failed, or, when the image server died, as
    // a scan of which nothing was made.
    const bool madeNothing = c.kill == Kill::ImageServerMidScan;
    const char* const report = madeNothing ? "scan error 12297" : "scan error 12296";
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
    while (!restarted && contents() == before && !daemon->output().contains(report) &&
           std::chrono::steady_clock::now() < end)
        readOutputs(200);
    // A scan of a daemon that quit is offered by the new engine as a reported one is.
    const bool reported = restarted || daemon->output().contains(report);
    ASSERT_TRUE(reported || contents() > before) << daemon->output().constData();
    readOutputs(500);
    // A reported scan may be offered again at once by the running engine (below, once at most).
    if (!reported) {
        EXPECT_EQ(contents(), before + 1) << daemon->output().constData();
    }
    if (reported && !restarted) {
        // The running engine, told by the daemon, or the engine's next start clears the reported
        // scan's work folder and offers again what was made of it: registered again when its work
        // folder is whole, else its PDF moved to the user's documents with a notice naming it.
        if (engine->running()) {
            EXPECT_TRUE(engine->quit(kScanBoundMs)) << engine->output().constData();
        }
        startEngine();
    }
    if (reported && madeNothing) {
        RecordProperty("offered", "nothing was made");
        EXPECT_EQ(contents(), before);
    } else if (reported) {
        const auto offeredBy = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (contents() == before && !engine->output().contains("moved to the documents folder") &&
               std::chrono::steady_clock::now() < offeredBy)
            readOutputs(200);
        const bool moved = engine->output().contains("moved to the documents folder");
        RecordProperty("offered", moved ? "moved to the documents" : "registered again");
        EXPECT_TRUE(moved || contents() == before + 1) << engine->output().constData();
        if (moved) {
            EXPECT_EQ(contents(), before);
            const QDir documents(QDir::homePath() + "/Documents");
            const QStringList placed = documents.entryList({"*.pdf"}, QDir::Files);
            EXPECT_FALSE(placed.isEmpty());
            // The notice names each file where it now is.
            for (const QString& file : placed)
                EXPECT_TRUE(engine->output().contains(documents.filePath(file).toUtf8()))
                    << file.toStdString() << "\n"
                    << engine->output().constData();
        }
    }
    // The scan's work folder goes, whatever its end.
    // An engine that answered before the row's change may meet it in its work after the answer:
    // a new one takes over what it left, as after a kill right after the answer.
    const bool changeRow = c.kill == Kill::EngineAtDiskChange || c.kill == Kill::DaemonQuitsAtChange;
    auto replaceKilledEngine = [&] {
        if (changeRow && !engine->running()) startEngine();
    };
    // The engine's recognition folders go with the scan's.
    const QDir work(path(qv::paths::workDir()));
    const QStringList workFolders{"ScanProc*", "OCRProc*"};
    const auto clearedBy = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
    while (!work.entryList(workFolders, QDir::Dirs).isEmpty() &&
           std::chrono::steady_clock::now() < clearedBy) {
        readOutputs(200);
        replaceKilledEngine();
    }
    EXPECT_EQ(work.entryList(workFolders, QDir::Dirs).join(' ').toStdString(), "")
        << engine->output().constData();

    EXPECT_TRUE(daemonQuits());
    // The engine may first finish the recognition its killed predecessor left.
    replaceKilledEngine();
    bool quits = engine->quit(kScanBoundMs);
    if (!quits && changeRow) {
        // The row's change came in the engine's quit: a new one takes over and quits.
        startEngine();
        quits = engine->quit(kScanBoundMs);
    }
    EXPECT_TRUE(quits) << engine->output().constData();
    EXPECT_EQ(sqlite(store, "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(sqlite(store, "SELECT count(*) FROM QVH_FILE_JOURNAL;"), "0");
    const QString managed = path(qv::paths::suiteSupportDir()) + "/Managed/Content";
    EXPECT_EQ(emptyFolders(managed).join('\n').toStdString(), "");
    // Nothing is kept any longer.
    EXPECT_TRUE(QDir(path(qv::paths::applicationSupportDir()) + "/QvhResident/Kept Scans")
                    .entryList(QDir::Files)
                    .isEmpty());
}

std::vector<KillCase> killCases() {
    std::vector<KillCase> cases{{"EngineBeforeHandOff", Kill::EngineBeforeHandOff},
                                {"DaemonWhileKept", Kill::DaemonWhileKept},
                                {"EngineAfterAnswer", Kill::EngineAfterAnswer},
                                {"EngineGoneAtChange1", Kill::EngineGoneAtChange, 1},
                                {"ImageServerMidScan", Kill::ImageServerMidScan}};
    // The first change is the engine keeping the message it took: a kill in the hand-off.
    for (int change = 1; change <= kEngineChanges; ++change)
        cases.push_back({"EngineAtChange" + std::to_string(change), Kill::EngineAtDiskChange, change});
    for (int change = 1; change <= kEngineChanges; ++change)
        cases.push_back({"DaemonQuitsAtChange" + std::to_string(change), Kill::DaemonQuitsAtChange, change});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, RoadKills, ::testing::ValuesIn(killCases()),
                         [](const auto& info) { return info.param.name; });
