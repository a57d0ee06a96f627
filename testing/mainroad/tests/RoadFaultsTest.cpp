// Faults along the main road with the real programs: each row breaks one stage of a scan of the
// sample sheets and checks what the user is left with (the scan's error, nothing half stored,
// earlier contents kept, the next scan working, the programs quitting cleanly).
#include "RoadPrograms.h"

#include "qv/testing/Goldens.h"

#include <QDirIterator>
#include <QFileInfo>

#include <functional>

using namespace qv::mainroad;

namespace {

// Every file below a folder.
QStringList filesUnder(const QString& folder) {
    QStringList out;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    out.sort();
    return out;
}

class RoadFaults : public RoadPrograms {
protected:
    QString saveFolder() const { return QDir::homePath() + "/Documents/Quvindra Zove folder"; }
    // Waits until the daemon's log holds the pattern; false when the bound passes.
    bool daemonSays(const QString& pattern) { return daemon->waitForLine(pattern, kScanBoundMs); }
    // Presses the button once and waits until the press starts a scan (its image monitor is being
    // started): true once it does. A press while the daemon still wraps up the scan before is kept
    // and starts the scan once that one has finished; a refusal, or a press nothing comes of within
    // the bound of a scan (times the checker's slowdown), is false.
    bool pressStartsAScan() {
        const QRegularExpression started("the image monitor is being started"),
            refused("refused|Can not do scan");
        const QString log = QString::fromUtf8(daemon->output());
        const qsizetype starts = log.count(started), refusals = log.count(refused);
        pressButton();
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (std::chrono::steady_clock::now() < end && daemon->running()) {
            const QString now = QString::fromUtf8(daemon->output());
            if (now.count(started) > starts) return true;
            if (now.count(refused) > refusals) return false;
            readOutputs(200);
        }
        return false;
    }
};

} // namespace

// The image server is ended by force while the scan's pages are on their way: the scan ends with
// its error, nothing of it is stored, the daemon, whose error window of the stopped scan is still
// open, quits cleanly, and the next scan starts.
TEST_F(RoadFaults, TheImageServerKilledInMidScan) {
    copySamplePages();
    startPrograms();
    const int before = contents();
    const QStringList saved = filesUnder(saveFolder());
    pressButton();
    // Mid-page: the server has registered and started a worker on the scan's pages.
    const pid_t server = imageServerAtWork(before);
    ASSERT_GT(server, 0) << "no worker of the image server was seen:\n" << daemon->output().constData();
    ASSERT_EQ(::kill(server, SIGKILL), 0);

    ASSERT_TRUE(
        daemonSays("Image monitor\\[\\d+\\] is unexcept quit|scan error|Fail to launch OCRControllerProcess"))
        << daemon->output().constData();
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(filesUnder(saveFolder()), saved);

    // The stopped scan's error window is open; a press of the button is a new scan once the window
    // is answered, which the terminate signal does for the user at the end.
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
    // The next scan starts: its scan settings reach the image server.
    startPrograms();
    pressButton();
    EXPECT_FALSE(waitForScanSettings().isEmpty()) << daemon->output().constData();
}

// A page file that is not a JPEG: the daemon reports the side it cannot read and the scan ends with
// an error, nothing is stored half (the sheet handed on before is stored whole or not at all), and
// the daemon still quits cleanly.
TEST_F(RoadFaults, APageFileThatIsNotAJpeg) {
    copySamplePages();
    {
        QFile bad(pages + "/sheet-002-1.jpg");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("This side is a text file, not a picture.\n");
    }
    startPrograms();
    const int before = contents();
    const QStringList saved = filesUnder(saveFolder());
    pressButton();
    ASSERT_TRUE(daemonSays("read pOutQVIMG failed|scan error")) << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
    const int after = contents();
    EXPECT_LE(after, before + 1);
    if (after == before) {
        EXPECT_EQ(filesUnder(saveFolder()), saved);
    }
}

// The registration engine ends by force while it registers the scan (at its first disk change, once
// the image server has written the PDF): the daemon's watch on it ends the scan with the engine's
// error, nothing is stored half, a restarted engine leaves the store and the files consistent, and
// the next scan stores exactly one content.
TEST_F(RoadFaults, TheRegistrationEngineKilledWithTheScansFiles) {
    copySamplePages();
    startPrograms({}, {"QV_FS_FAULT=kill@1"});
    ASSERT_TRUE(engine->running()) << "the fault hit the engine's start:\n" << engine->output().constData();
    const int before = contents();
    const QStringList saved = filesUnder(saveFolder());
    pressButton();
    ASSERT_TRUE(daemonSays("scan error 12296")) << daemon->output().constData();
    // The daemon can tell the engine's end a moment before this test can collect it.
    EXPECT_TRUE(engine->waitForEnd(30000)) << engine->output().constData();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(filesUnder(saveFolder()), saved);

    // A new engine repairs what the killed one left before it serves; the next scan is stored once.
    startPrograms();
    pressButton();
    EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
    EXPECT_TRUE(daemonSays("Sent last page info to DB"));
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
    EXPECT_EQ(contents(), before + 1);
    EXPECT_EQ(sqlite(store, "SELECT count(*) FROM QVH_FILE_JOURNAL;"), "0");
    const QStringList now = filesUnder(saveFolder());
    ASSERT_EQ(now.size(), saved.size() + 1) << now.join('\n').toStdString();
    for (const QString& file : now) {
        if (saved.contains(file)) continue;
        EXPECT_TRUE(runTool("qpdf", {"--check", file})) << file.toStdString();
    }
}

// The disk is full when the registration engine writes the scan's files (every disk change of a
// new engine fails with ENOSPC): the scan ends with the error of a full disk, and the content stored before,
// its file included, is kept as it was.
TEST_F(RoadFaults, TheDiskFullWhileTheScanIsStored) {
    copySamplePages();
    startPrograms();
    const int before = contents();
    pressButton();
    ASSERT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
    // The content is whole once its recognition has put the searchable PDF in place: an engine
    // that quits before then takes the recognition up again at its next start.
    const QString id = sqlite(store, "SELECT contentId FROM Content ORDER BY Z_PK DESC LIMIT 1;");
    ASSERT_TRUE(waitForRecognition(id)) << "the content's recognition did not end:\n"
                                        << engine->output().constData();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
    const QStringList saved = filesUnder(saveFolder());
    ASSERT_EQ(saved.size(), 1) << saved.join('\n').toStdString();
    QFile earlier(saved.front());
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = earlier.readAll();
    earlier.close();

    startPrograms({}, {"QV_FS_FAULT=errno:28@1+"});
    pressButton();
    ASSERT_TRUE(daemonSays("scan error 806 ")) << daemon->output().constData() << "\nENGINE:\n"
                                               << engine->output().constData();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
    EXPECT_EQ(contents(), before + 1);
    EXPECT_EQ(sqlite(store, "SELECT count(*) FROM QVH_FILE_JOURNAL;"), "0");
    EXPECT_EQ(filesUnder(saveFolder()), saved);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), earlierBytes);
}

// A scan ends with an error window that nobody closes (a sheet blank on both sides: nothing was
// produced); the next press still makes a scan that ends with its document, and the press after it
// starts a scan too. A press while the daemon is still wrapping up the scan before (status 12) is
// refused as busy and made again; the ended scan's window never makes the daemon busy.
TEST_F(RoadFaults, AnErrorWindowLeftOpenNeverBlocksTheNextScan) {
    pages = path(qv::paths::cachesDir()) + "/mainroad-pages";
    QDir(pages).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pages));
    ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--count", "2", "--dpi", "200", "--feed", "--backing", "4",
                                         "--jpeg", "--blank", "0", "--blank", "1"}));
    startPrograms();
    const int before = contents();
    pressButton();
    ASSERT_TRUE(daemonSays("the error window shows message 97 ")) << daemon->output().constData();

    // The window stays open; the sides of the next scans are a sample sheet.
    copySamplePages({"sheet-001"});
    ASSERT_TRUE(pressStartsAScan()) << daemon->output().constData();
    EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
    EXPECT_TRUE(daemonSays("the registration engine has finished the scan")) << daemon->output().constData();
    ASSERT_TRUE(pressStartsAScan()) << daemon->output().constData();
    EXPECT_TRUE(waitForContentAfter(before + 1)) << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

namespace {

// A scan that ends in an error window of the kind the row's error gives.
enum class Break {
    // The profile's save folder is not there (a home the engine has not made its folder in yet):
    // the save-folder check stops the scan before its pages; the folder is back before the next.
    SaveFolderGone,
    // The image server ends by force while it works on the scan's pages.
    ImageServerKilled,
};
struct ErrorCase {
    const char* name;
    Break fault;
    int error;
};

void PrintTo(const ErrorCase& row, std::ostream* os) {
    *os << row.name << " (error " << row.error << ")";
}

class RoadErrorWindows : public RoadFaults, public ::testing::WithParamInterface<ErrorCase> {};

} // namespace

// A scan ends in an error window of the row's kind that nobody answers; the next press of the
// button makes a scan that ends with its document, and the press after it does too.
TEST_P(RoadErrorWindows, AnErrorWindowLeftOpenNeverBlocksTheNextScan) {
    const ErrorCase& row = GetParam();
    copySamplePages({"sheet-001"});
    startPrograms();
    const int before = contents();
    const QString away = saveFolder() + " (away)";
    if (row.fault == Break::SaveFolderGone) {
        ASSERT_TRUE(QDir().rename(saveFolder(), away));
    }
    pressButton();
    if (row.fault == Break::ImageServerKilled) {
        const pid_t server = imageServerAtWork(before);
        ASSERT_GT(server, 0) << "no worker of the image server was seen:\n" << daemon->output().constData();
        ASSERT_EQ(::kill(server, SIGKILL), 0);
    }
    ASSERT_TRUE(daemonSays(QStringLiteral("the error window shows message %1 ").arg(row.error)))
        << daemon->output().constData();
    if (row.fault == Break::SaveFolderGone) {
        ASSERT_TRUE(QDir().rename(away, saveFolder()));
    }

    // The window stays open.
    ASSERT_TRUE(pressStartsAScan()) << daemon->output().constData();
    EXPECT_TRUE(waitForContentAfter(before)) << daemon->output().constData();
    EXPECT_TRUE(daemonSays("the registration engine has finished the scan")) << daemon->output().constData();
    ASSERT_TRUE(pressStartsAScan()) << daemon->output().constData();
    EXPECT_TRUE(waitForContentAfter(before + 1)) << daemon->output().constData();
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

INSTANTIATE_TEST_SUITE_P(Errors, RoadErrorWindows,
                         ::testing::Values(ErrorCase{"TheSaveFolderCheck", Break::SaveFolderGone, 22},
                                           ErrorCase{"TheImageServerEnds", Break::ImageServerKilled, 12297}),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

namespace {

// A scan that ends in an error window, and the sentence the window shows the user for it.
enum class Spoil {
    // The second sheet's front side is a text file: the daemon cannot read the page it was given.
    PageNotAPicture,
    // Both sides of the only sheet are blank: nothing was produced.
    BlankSheet,
    // The profile's save folder is not there.
    SaveFolderGone,
};
struct ErrorSentence {
    const char* name;
    Spoil fault;
    int error;
    const char* said;
};

void PrintTo(const ErrorSentence& row, std::ostream* os) {
    *os << row.name << " (error " << row.error << ")";
}

class RoadErrorSentences : public RoadFaults, public ::testing::WithParamInterface<ErrorSentence> {};

} // namespace

// The error window a failed scan ends in, read as an assistive tool reads it: its sentence is the
// one for the scan's error, never a text's key or a bare code.
TEST_P(RoadErrorSentences, TheErrorWindowSaysWhatWentWrong) {
    const ErrorSentence& row = GetParam();
    if (!qv::testing::VirtualDisplay::shared().ok())
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
    if (row.fault == Spoil::BlankSheet) {
        pages = path(qv::paths::cachesDir()) + "/mainroad-pages";
        QDir(pages).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pages));
        ASSERT_TRUE(runTool(QVPAGEGEN_PATH, {pages, "--count", "2", "--dpi", "200", "--feed", "--backing",
                                             "4", "--jpeg", "--blank", "0", "--blank", "1"}));
    } else {
        copySamplePages();
    }
    if (row.fault == Spoil::PageNotAPicture) {
        QFile bad(pages + "/sheet-002-1.jpg");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("This side is a text file, not a picture.\n");
    }
    windowsOnDisplay = true;
    startPrograms();
    if (HasFatalFailure() || IsSkipped()) return;
    const QString away = saveFolder() + " (away)";
    if (row.fault == Spoil::SaveFolderGone) {
        ASSERT_TRUE(QDir().rename(saveFolder(), away));
    }
    pressButton();
    ASSERT_TRUE(daemonSays(QStringLiteral("the error window shows message %1 ").arg(row.error)))
        << daemon->output().constData();
    QStringList shown;
    EXPECT_TRUE(qv::testing::waitUntil(
        [&] {
            shown = accessibleNames(daemon->pid(), "label").value_or(QStringList());
            return shown.contains(QString::fromUtf8(row.said));
        },
        qv::testing::programBoundMs(kStartBoundMs)))
        << "the error window's texts: " << shown.join(" | ").toStdString();
    for (const QString& text : shown)
        EXPECT_FALSE(QRegularExpression("^[0-9A-F]{8}$|^IDS_").match(text).hasMatch()) << text.toStdString();
    if (row.fault == Spoil::SaveFolderGone) {
        ASSERT_TRUE(QDir().rename(away, saveFolder()));
    }
    EXPECT_TRUE(daemon->quit(30000)) << daemon->output().constData();
    EXPECT_TRUE(engine->quit(30000)) << engine->output().constData();
}

INSTANTIATE_TEST_SUITE_P(Errors, RoadErrorSentences,
                         ::testing::Values(ErrorSentence{"APageThatIsNotAPicture", Spoil::PageNotAPicture,
                                                         113,
                                                         "An unexpected error occurred during the scan."},
                                           ErrorSentence{"ABlankSheet", Spoil::BlankSheet, 97,
                                                         "No file was made from the scanned pages."},
                                           ErrorSentence{"TheSaveFolderGone", Spoil::SaveFolderGone, 22,
                                                         "The save folder cannot be used."}),
                         [](const ::testing::TestParamInfo<ErrorSentence>& info) { return info.param.name; });
