// The engine's launcher on a private bus: programs of the launch registry and desktop entries started
// as children from an argument vector (a stand-in records what it was given), their ends and exit
// statuses seen, the home application started or asked over the bus, and the three monitor slots
// with their start wait and check timers on an injectable clock.
#include "EngineProcess.h"

#include "ExtFileHander.h"
#include "MRCCommon.h"
#include "NotificationController.h"
#include "ProcessController.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/Clock.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <thread>

using namespace qv::reg;
using qv::reg::testing::helperAs;
using qv::reg::testing::writeFile;
using qv::testing::waitUntil;

namespace {

// The lines of a stand-in's record file, each split at its tabs.
QList<QStringList> recordLines(const QString& record) {
    QFile f(record);
    QList<QStringList> out;
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) out << QString::fromUtf8(line).split('\t');
    return out;
}

// The ends of children as the launcher tells them.
struct Ends {
    std::map<pid_t, int> status;
    QMetaObject::Connection connection;
    Ends() {
        connection = QObject::connect(&ChildTerminations::shared(), &ChildTerminations::terminated,
                                      [this](pid_t pid, int s) { status[pid] = s; });
    }
    ~Ends() { QObject::disconnect(connection); }
    bool ended(pid_t pid) {
        return waitUntil([&] { return status.count(pid) > 0; }, 10000);
    }
};

class Launcher : public ::testing::Test {
protected:
    QString dir = QString::fromStdString(qv::testing::makeTempDir("launch"));
    QString record = dir + "/record.txt";

    void SetUp() override { qv::launch::Registry::shared().clear(); }
    void TearDown() override { qv::launch::Registry::shared().clear(); }

    // A registry program played by the stand-in, recording into `record`.
    QString registered(const QString& bundleId, const QString& name, const QStringList& extra = {}) {
        const QString exe = helperAs(name);
        qv::launch::Registry::shared().setProgram(
            {bundleId, exe, QStringList{"--record", record} + extra, {}});
        return exe;
    }
    QString file(const QString& name) {
        const QString path = dir + u'/' + name;
        writeFile(path, "%PDF-1.4\n");
        return path;
    }
};

} // namespace

TEST_F(Launcher, RegisteredProgramsGetTheirArgumentsAndTheirEndsAreSeen) {
    Ends ends;
    const QString word = registered(QString(qv::kSuitePrefix) + ".WordBridge", "WordBridge");
    const QString plist = file("ExportResult.plist");

    // The office helper gets the first element only.
    const pid_t pid = ProcessController::launchOfficeBridgeProcess(word, {plist, file("second.pdf")});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ends.ended(pid));
    EXPECT_EQ(ends.status[pid], 0);
    EXPECT_FALSE(ChildTerminations::isRunning(pid));
    ASSERT_EQ(recordLines(record).size(), 1);
    EXPECT_EQ(recordLines(record)[0], QStringList({"WordBridge", plist}));

    // Files in order, as file arguments.
    const QString a = file("a.pdf"), b = file("b b.pdf");
    const pid_t app = ProcessController::launchExtApplication(word, {a, "", b});
    ASSERT_TRUE(ends.ended(app));
    EXPECT_EQ(recordLines(record).value(1), QStringList({"WordBridge", a, b}));

    // A program that fails is seen failing: its exit status comes with its end.
    const QString failing = helperAs("QBOBridge");
    qv::launch::Registry::shared().setProgram(
        {QString(qv::kSuitePrefix) + ".QBOBridge", failing, {"--record", dir + "/no/such/folder/r"}, {}});
    const pid_t bad = ProcessController::launchSDKApplication(failing, {a});
    ASSERT_TRUE(ends.ended(bad));
    EXPECT_EQ(ends.status[bad], 1);
}

// The send-to launchers are listed by their bundle folders in the home application's helpers: the
// folder's identifier names the registry program that is started; a folder whose identifier no
// program has, or that has no identifier, starts nothing.
TEST_F(Launcher, ABundleFolderStartsTheProgramOfItsIdentifier) {
    Ends ends;
    registered(QString::fromLatin1(qv::kFolderLauncherBundleId), "DirSaveLauncher");
    auto bundle = [this](const QString& name, const QString& id) {
        const QString path = dir + u'/' + name + QStringLiteral(".app");
        QDir().mkpath(path + QStringLiteral("/Contents"));
        if (!id.isEmpty())
            qv::plist::writePlist(path + QStringLiteral("/Contents/Info.plist"),
                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), id}},
                                  qv::plist::Format::Xml);
        return path;
    };
    const QString folder = bundle("DirSaveLauncher", QString::fromLatin1(qv::kFolderLauncherBundleId));
    const auto app = ProcessController::applicationAt(folder);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, QString::fromLatin1(qv::kFolderLauncherBundleId));
    const QString plist = file("ExportResult.plist");
    const pid_t pid = ProcessController::launchExtApplication(folder, {plist});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ends.ended(pid));
    EXPECT_EQ(recordLines(record).value(0), QStringList({"DirSaveLauncher", plist}));

    EXPECT_FALSE(
        ProcessController::applicationAt(bundle("Mail", QString::fromLatin1(qv::kMailLauncherBundleId))))
        << "no program has the identifier";
    EXPECT_FALSE(ProcessController::applicationAt(bundle("Bare", {}))) << "no identifier";
}

TEST_F(Launcher, NothingIsLaunchedWithoutAnApplicationOrItsFiles) {
    const QString word = registered("test.word", "WordBridge");
    const QString a = file("a.pdf");
    struct Case {
        const char* what;
        pid_t pid;
    };
    const Case cases[] = {
        {"only empty file names", ProcessController::launchExtApplication(word, {"", ""})},
        {"no file", ProcessController::launchExtApplicationPro(word, {})},
        {"one missing file among existing ones",
         ProcessController::launchExtApplicationPro(word, {a, dir + "/missing.pdf"})},
        {"no launch argument", ProcessController::launchOfficeBridgeProcess(word, {})},
        {"an executable nobody registered", ProcessController::launchExtApplication("/bin/true", {a})},
        {"a path to nothing", ProcessController::launchQMApplication(dir + "/ActionPicker", {a})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pid, 0) << c.what;
    EXPECT_FALSE(QFile::exists(record)) << "nothing was started";
    EXPECT_EQ(ProcessController::runningAppPid(2), -1);
    EXPECT_EQ(ProcessController::runningAppPid(1), -1) << "no quick menu runs";
}

TEST_F(Launcher, DesktopEntriesAreStartedFromTheirExecLine) {
    Ends ends;
    // The entry's Exec line holds a quoted argument with a blank and the file codes; no shell ever
    // sees it.
    const QString helper = helperAs("viewer");
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/test-viewer.desktop";
    ASSERT_TRUE(writeFile(entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer\n"
                                                "Exec=%1 --record %2 \"two words;$(touch %3/x)\" %F\n")
                                     .arg(helper, record, dir)
                                     .toUtf8()));
    const QString a = file("a.pdf"), b = file("it's $b.pdf");
    const pid_t pid = ProcessController::launchExtApplication(entry, {a, b});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ends.ended(pid));
    EXPECT_EQ(recordLines(record).value(0),
              QStringList({"viewer", "two words;$(touch " + dir + "/x)", a, b}));
    EXPECT_FALSE(QFile::exists(dir + "/x"));
    // The entry's program named by its executable is launched through the entry as well.
    const pid_t again = ProcessController::launchExtApplication(helper, {a});
    ASSERT_TRUE(ends.ended(again));
    EXPECT_EQ(recordLines(record).value(1).value(2), a);
}

TEST_F(Launcher, TheHomeApplicationIsStartedWhenItDoesNotRunAndAskedWhenItDoes) {
    Ends ends;
    const QString home = helperAs("QuvindraDazuMain");
    qv::launch::Registry::shared().setProgram(
        {qv::kHomeAppBundleId, home, {"--record", record}, QString(qv::xpc::QVXPC_PROCESS_DAZU)});
    ProcessController::launchDazuProcessAfterQVMScan(QStringLiteral("/n/notice.plist"));
    ProcessController::launchDazuMenu();
    ProcessController::launchDazuProcessAfterScan(true, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return recordLines(record).size() == 3; }, 10000));
    QList<QStringList> lines = recordLines(record);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QStringList>{
                         {"QuvindraDazuMain", "-showOptions", "1"},
                         {"QuvindraDazuMain", "-showOptions", "4096"},
                         {"QuvindraDazuMain", "-showOptions", "8", "/n/notice.plist", "-launchMode", "1"}}));

    // Running (registered on the bus): asked with a message, nothing started.
    auto listener = qv::reg::testing::homeListener();
    ASSERT_TRUE(listener->ready());
    qv::launch::Registry::shared().setProgram({qv::kHomeAppBundleId,
                                               qv::testing::busPeerAs("QuvindraDazuMain"),
                                               {},
                                               QString(qv::xpc::QVXPC_PROCESS_DAZU)});
    std::mutex lock;
    QList<QVariantMap> sent;
    NotificationController::setSender([&](const QString& target, const QVariantMap& m) {
        std::lock_guard g(lock);
        if (target == qv::xpc::QVXPC_PROCESS_DAZU) sent << m;
    });
    ProcessController::launchDazuProcessAfterScan(false, QStringLiteral("/n/p.plist"));
    ProcessController::launchDazuProcess(std::nullopt);
    NotificationController::flush();
    NotificationController::setSender({});
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], (QVariantMap{{"ACTION", "ACTION_DAZU_OPEN_MAIN_WINDOW"},
                                    {"OPEN_MAIN_WINDOW_OPTION", 512},
                                    {"FILE_SELECTED_PLIST_ID", "/n/p.plist"}}));
    EXPECT_EQ(sent[1],
              (QVariantMap{{"ACTION", "ACTION_DAZU_OPEN_MAIN_WINDOW"}, {"OPEN_MAIN_WINDOW_OPTION", 8}}));
    EXPECT_EQ(recordLines(record).size(), 3);
}

// ---- the monitor slots ----

namespace {

// The slots' clock: a start-wait sleep passes a second at once (after a short real pause, so that a
// program gets to register), and the check timers move only when the test advances the clock.
class SlotClock final : public qv::Clock {
public:
    uint64_t nowMicros() override { return manual.nowMicros(); }
    void sleepMicros(uint64_t micros) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        manual.advanceMicros(micros);
        ++sleeps;
    }
    bool waitUntilMicros(uint64_t deadline, const std::atomic<bool>& keepRunning) override {
        return manual.waitUntilMicros(deadline, keepRunning);
    }
    void wakeAll() override { manual.wakeAll(); }
    qv::ManualClock manual;
    std::atomic<int> sleeps{0};
};

struct Delegate : ProcessControllerDelegate {
    int ends[3] = {0, 0, 0};
    void processIsTerminatedAccident() override { ++ends[0]; }
    void process2IsTerminatedAccident() override { ++ends[1]; }
    void process3IsTerminatedAccident() override { ++ends[2]; }
};

// The image-processing server played by the scripted peer, registering under the slot's name.
QString monitorScript(const QString& dir) {
    const QString script = dir + "/QvhImgMonitor";
    writeFile(script,
              QStringLiteral("#!/bin/sh\ncase \"$1\" in\n"
                             "2) n=QVXPC_PROCESS_IMGPROCESS_DB ;;\n5) n=QVXPC_PROCESS_IMGPROCESS_DB2 ;;\n"
                             "7) n=QVXPC_PROCESS_IMGPROCESS_DB3 ;;\n*) exit 3 ;;\nesac\n"
                             "exec %1 --name \"$n\"\n")
                  .arg(qv::testing::busPeerAs("QvhImgMonitor"))
                  .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

class MonitorSlots : public ::testing::Test {
protected:
    QString dir = QString::fromStdString(qv::testing::makeTempDir("slots"));
    std::shared_ptr<SlotClock> clock = std::make_shared<SlotClock>();
    Delegate delegate;
    void SetUp() override { qputenv("QVH_IMGMONITOR_PATH", monitorScript(dir).toLocal8Bit()); }
    void TearDown() override { qunsetenv("QVH_IMGMONITOR_PATH"); }
    // Moves the clock on and runs the ticks it caused: once the `timers` running check timers wait
    // for their next deadline, their ticks are posted to this thread.
    void advance(double seconds, int timers) {
        clock->manual.advance(seconds);
        ASSERT_TRUE(clock->manual.waitForWaiters(timers, 30));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(MonitorSlots, EachSlotStartsWithItsModeAndItsEndIsReportedOnceAtTheNextTick) {
    ProcessController controller(clock);
    controller.setDelegate(&delegate);
    ASSERT_TRUE(controller.launchOCRProcess());
    ASSERT_TRUE(controller.launchOCRProcess2());
    ASSERT_TRUE(controller.launchTAMARACKProcess());
    const pid_t p1 = controller.slotPid(0), p2 = controller.slotPid(1), p3 = controller.slotPid(2);
    EXPECT_EQ(QVXPCService::registeredProcessID(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DB), p1);
    EXPECT_EQ(QVXPCService::registeredProcessID(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DB2), p2);
    EXPECT_EQ(QVXPCService::registeredProcessID(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DB3), p3);
    EXPECT_TRUE(controller.processIsRunning() && controller.process2IsRunning() &&
                controller.process3IsRunning());
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(controller.hasCheckTimer(slot)) << slot;

    // Killed from outside: slot 3 (10 s) notices first, slot 1 (300 s) at its next tick, once.
    ::kill(p1, SIGKILL);
    ::kill(p3, SIGKILL);
    ASSERT_TRUE(
        waitUntil([&] { return !ChildTerminations::isRunning(p1) && !ChildTerminations::isRunning(p3); }));
    advance(10, 3);
    EXPECT_EQ(delegate.ends[2], 1);
    EXPECT_EQ(delegate.ends[0], 0) << "before its tick";
    advance(290, 2);
    EXPECT_EQ(delegate.ends[0], 1);
    advance(300, 1);
    EXPECT_EQ(delegate.ends[0], 1);
    EXPECT_EQ(delegate.ends[2], 1);
    EXPECT_EQ(delegate.ends[1], 0) << "slot 2 still runs";
    EXPECT_EQ(controller.slotPid(0), 0);
    EXPECT_FALSE(controller.hasCheckTimer(0));

    // An end the owner expected is not reported.
    controller.process2IsTerminated();
    ::kill(p2, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !ChildTerminations::isRunning(p2); }));
    advance(600, 0);
    EXPECT_EQ(delegate.ends[1], 0);
}

TEST_F(MonitorSlots, AStartThatNeverRegistersGivesUpAfterSixtyChecksAndARelaunchEndsTheOldChild) {
    // A server that runs but never joins the bus.
    writeFile(dir + "/QvhImgMonitor",
              QStringLiteral("#!/bin/sh\nexec %1 --stay\n").arg(helperAs("idle")).toUtf8());
    ProcessController controller(clock);
    controller.setDelegate(&delegate);
    EXPECT_FALSE(controller.launchOCRProcess());
    EXPECT_EQ(clock->sleeps, 60);
    const pid_t stale = controller.slotPid(0);
    EXPECT_GT(stale, 0) << "the handle stays in the slot";
    EXPECT_FALSE(controller.hasCheckTimer(0));

    // The relaunch ends and reaps the stale child before the new one starts.
    monitorScript(dir);
    ASSERT_TRUE(controller.launchOCRProcess());
    EXPECT_FALSE(ChildTerminations::isRunning(stale));
    EXPECT_NE(::kill(stale, 0), 0) << "reaped, not a zombie";
    const pid_t first = controller.slotPid(0);
    ASSERT_TRUE(controller.launchOCRProcess());
    EXPECT_FALSE(ChildTerminations::isRunning(first));
    EXPECT_NE(controller.slotPid(0), first);
    controller.terminateProcess();
    EXPECT_EQ(controller.slotPid(0), 0);
    advance(600, 0);
    EXPECT_EQ(delegate.ends[0], 0) << "an asked end is no accident";

    // A server that ends before it registers is not waited for any longer.
    writeFile(dir + "/QvhImgMonitor", "#!/bin/sh\nexit 1\n");
    clock->sleeps = 0;
    EXPECT_FALSE(controller.launchOCRProcess2());
    EXPECT_LT(clock->sleeps, 60);
    EXPECT_FALSE(controller.hasCheckTimer(1));
}

// ---- hand-over folders ----

TEST(HandOverFolders, AreFreshPrivateAndGoWhenTheirProgramEnds) {
    const auto a = ExtFileHander::createResultFileSaveFolder();
    const auto b = ExtFileHander::createResultFileSaveFolder();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(a->startsWith(ExtFileHander::resultFileBaseFolder() + '/'));
    EXPECT_EQ(QFileInfo(*a).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    const auto written =
        ExtFileHander::writeExtResultFile(*a, {{"CONTENTS", QVariantMap{{"ContentsCount", 0}}}});
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, *a + "/ExportResult.plist");
    QByteArray xml;
    ASSERT_EQ(qv::reg::testing::run("plistutil", {"-i", *written, "-f", "xml"}, &xml), 0);
    EXPECT_TRUE(xml.contains("<key>ContentsCount</key>")) << xml.toStdString();

    // Only hand-over folders are ever removed.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("keep"));
    ExtFileHander::removeResultFileSaveFolder(outside);
    ExtFileHander::removeResultFileSaveFolder(*a + "/..");
    EXPECT_TRUE(QFileInfo(outside).isDir());
    EXPECT_TRUE(QFileInfo(*a).isDir());

    // Gone when its program ends; the stale ones of an earlier run at the next start.
    const QString sleeper = helperAs("sleeper");
    const pid_t pid = ChildTerminations::spawn(sleeper, {"--stay"});
    ASSERT_GT(pid, 0);
    ExtFileHander::removeWhenEnded(*a, pid);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo(*a).isDir());
    ChildTerminations::terminateAndReap(pid);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(*a); }));
    ExtFileHander::purgeStaleFolders();
    EXPECT_FALSE(QFileInfo::exists(*b));
    EXPECT_TRUE(QDir(ExtFileHander::resultFileBaseFolder()).isEmpty());
}

// ---- application look-ups ----

TEST_F(Launcher, ApplicationLookUpsFindRegisteredProgramsOutsideTheTrash) {
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/Viewer";
    QDir().mkpath(QFileInfo(trash).path());
    QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), trash);
    const QString viewer = helperAs("Viewer");
    auto& registry = qv::launch::Registry::shared();
    registry.setProgram({"test.viewer", viewer, {}, {}});
    registry.setProgram({"test.trashed", trash, {}, {}});
    registry.setProgram({"test.gone", dir + "/Gone", {}, {}});
    struct Case {
        const char* id;
        std::optional<QString> path;
        int found;
    } cases[] = {
        {"test.viewer", std::nullopt, 0},
        {"test.trashed", std::nullopt, kApplicationNotFound},
        {"test.gone", std::nullopt, kApplicationNotFound},
        {"test.unknown", std::nullopt, kApplicationNotFound},
        {"test.viewer", trash, kApplicationNotFound},
    };
    for (const Case& c : cases) {
        QString url;
        EXPECT_EQ(QVFindApplicationForInfo(c.id, c.path, &url), c.found) << c.id;
        if (c.found == 0) {
            EXPECT_EQ(url, viewer);
        }
    }
    EXPECT_TRUE(MRCCommon::searchAppByID(QString("test.viewer"), std::nullopt));
    EXPECT_FALSE(MRCCommon::searchAppByID(QString("test.trashed"), std::nullopt));
    EXPECT_TRUE(MRCCommon::searchAppByID(QString("test.none"), viewer)) << "a path that exists answers";
    EXPECT_FALSE(MRCCommon::searchAppByID(std::nullopt, viewer));
}
