// The quick menu as a program on this test's private bus, with the registration engine played by
// the scripted bus peer; and its delegate in process for the termination gate and the events.

#include "QQMAppController.h"

#include "qv/appevents/AppEvents.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

using namespace qv::quickmenu;
using qv::appevents::fourCharCode;
using qv::testing::waitUntil;

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so a test that
// expects no alerts also passes when no record was ever written. Skipping empty parts drops the
// piece after the last newline.
QStringList lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Each test gets its own folder holding both start files and the launch registry. The
// process-level tests run the real program through start() and talk to it over the bus. The others
// build a QQMAppController in the test process and leave the QProcess member unused.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = QString::fromStdString(qv::testing::makeTempDir("quickmenu"));
        alerts = dir + "/alerts.txt";
        scanResult = dir + "/ScanResult.plist";
        scanInfo = dir + "/ScanInfo.plist";
        ASSERT_TRUE(qv::plist::writePlist(scanResult,
                                          QVariantMap{{"SaveFolderPath", dir}, {"FILES", QVariantList{}}},
                                          qv::plist::Format::Xml));
        ASSERT_TRUE(qv::plist::writePlist(scanInfo, QVariantMap{{"DeviceType", 40}}, qv::plist::Format::Xml));
        useRegistry(qv::testing::busPeerAs("QvhRegister"));
        QString error;
        // The check for an earlier start comes first, so a later test in the same process does not
        // start the event side again.
        ASSERT_TRUE(qv::appevents::isStarted() || qv::appevents::start(&error)) << error.toStdString();
    }
    // Cleans up after a test whose assertion failed while its program was still running. Waiting
    // after the kill keeps the QProcess from being destroyed with a live child.
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // The engine's and the daemon's programs as the quick menu's launch registry names them.
    void useRegistry(const QString& engine) {
        // The daemon's entry names a path inside the fresh test folder where the fixture puts no
        // program.
        const QJsonObject registry{
            {"jp.co.quelt.QvhRegister",
             QJsonObject{{"executable", engine}, {"registerName", "QVXPC_PROCESS_DBREGISTE"}}},
            {"jp.co.quelt.QvhResident",
             QJsonObject{{"executable", dir + "/QvhResident"}, {"registerName", "QVXPC_PROCESS_DEVICE"}}}};
        QFile f(dir + "/registry.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(registry).toJson());
    }

    // Returns void because the ASSERT macros return from the function they stand in. A program
    // that ran before must have ended, since one QProcess runs one child at a time.
    void start(const QStringList& args) {
        // The environment set on the QProcess replaces the child's whole environment, so it begins
        // as a copy of the test's own and then gets the three values that differ.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QV_ALERT_RECORD", alerts);
        env.insert("QV_LAUNCH_REGISTRY", dir + "/registry.json");
        program.setProcessEnvironment(env);
        program.start(QV_ACTIONPICKER_PATH, args);
        ASSERT_TRUE(program.waitForStarted(qv::testing::programBoundMs(30000)));
    }
    // A program that was never started also counts as ended, so this is meaningful only after
    // start() has succeeded.
    bool ended() {
        // Generous: on a loaded machine the program's way out can take long; the wait ends at once
        // when it has ended.
        return waitUntil([&] { return program.state() == QProcess::NotRunning; },
                         qv::testing::programBoundMs(120000));
    }
    // The status query's answer, once the program is on the bus.
    QVariantMap status() {
        qv::appevents::SendResult r;
        waitUntil(
            [&] {
                // Having a process id does not mean the program is on the bus yet, so only
                // "process not found" is retried. Any other outcome, a failure included, ends the
                // wait and is judged by the expectation on the status below.
                r = qv::appevents::sendEvent(pid_t(program.processId()), fourCharCode("qvcs"),
                                             fourCharCode("qmcs"), {}, 2000);
                return r.status != qv::appevents::kProcessNotFound;
            },
            qv::testing::programBoundMs(120000));
        EXPECT_EQ(r.status, 0) << r.errorText.toStdString();
        const auto decoded =
            qv::plist::unarchiveRecord(r.reply.value("qmpk").toByteArray(), {QStringLiteral("NSDictionary")});
        // An answer that cannot be decoded becomes an empty map, so the callers' expectations on
        // its values decide.
        return decoded ? decoded->value("ActionPickerClassicStatus").toMap() : QVariantMap();
    }

    QString dir, alerts, scanResult, scanInfo;
    QProcess program;
};

TEST_F(ProgramTest, WrongArgumentCountShowsTheAlertAndEnds) {
    // One argument and three, on either side of the two that the other tests pass.
    for (const QStringList& args : {QStringList{scanResult}, QStringList{scanResult, scanInfo, scanInfo}}) {
        // Each round must read only what its own run recorded.
        QFile::remove(alerts);
        start(args);
        ASSERT_TRUE(ended()) << args.size();
        EXPECT_EQ(program.exitCode(), 0);
        // The whole list is compared, so an additional alert would fail this as well.
        EXPECT_EQ(lines(alerts), QStringList{"QQM_OPEN_ERR\tQUVINDRA_MANAGER"}) << args.size();
    }
}

TEST_F(ProgramTest, StatusQueryAnswersAndTheEnginesEndClosesTheQuickMenu) {
    // The engine has to be on the bus before the program starts, because the test depends on the
    // program finding it and noticing its end.
    auto engine = qv::testing::scriptedEngine({});
    ASSERT_TRUE(engine->ready());
    start({scanResult, scanInfo});
    // This also serves as the wait for the program to be up, so the engine is not stopped too
    // early.
    const QVariantMap s = status();
    EXPECT_EQ(s.value("QMStatus").toInt(), 0);
    // A missing QMStatus would read as 0 too; the name shows that a real status record came back.
    EXPECT_EQ(s.value("ApplicationName").toString(), "ActionPickerClassic");
    EXPECT_FALSE(QFile::exists(alerts));
    // The engine goes: the quick menu follows.
    engine->stop();
    ASSERT_TRUE(ended()) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ProgramTest, QuitsPostQMCloseOnTheWayOut) {
    // The peer takes the engine's registered name and records each QMClose it sees. It must be
    // ready before the program starts, or the notice could pass unheard.
    auto engine = std::make_unique<qv::testing::BusPeer>(
        "QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE", "--observe", "QMClose"});
    ASSERT_TRUE(engine->ready());
    // A start refused: the program ends on its own way out and says so.
    start({scanResult});
    // Taken now because QProcess reports 0 once the child has ended.
    const qint64 pid = program.processId();
    ASSERT_TRUE(ended());
    // The notice travels separately from the process's end, so its arrival needs a wait of its
    // own.
    ASSERT_TRUE(waitUntil([&] { return !engine->records().isEmpty(); }));
    const QVariantMap close = engine->records().first().toMap();
    EXPECT_EQ(close.value("NOTIFICATION").toString(), "QMClose");
    // The poster is named when the bus still knew it as the notice arrived; a program that has
    // already gone stays unknown (0), never another one.
    const qint64 poster = close.value("pid").toLongLong();
    EXPECT_TRUE(poster == pid || poster == 0) << poster << " for " << pid;
}

TEST_F(ProgramTest, TheEnginesHandOverAnswerShowsItsMessageAndCloses) {
    // Each engine answer with the alerts it must lead to: ERROR_CODE=0 closes the quick menu
    // silently, while ERROR_CODE=10 records LAUNCH_APP_FAIL with "Quick Menu" first.
    const struct {
        const char* code;
        QStringList alerts;
    } cases[] = {{"0", {}}, {"10", {"LAUNCH_APP_FAIL\tQuick Menu"}}};
    for (const auto& c : cases) {
        QFile::remove(alerts);
        // A new peer for each round, as its answer is fixed by its command line.
        auto engine = std::make_unique<qv::testing::BusPeer>(
            "QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE", "--observe", "QMDoExtApp",
                                       "--answer", QString("QMDoExtApp:ERROR_CODE=%1").arg(c.code)});
        ASSERT_TRUE(engine->ready());
        start({scanResult, scanInfo});
        status(); // up and watching the engine
        // The hand-over as the launcher posts it; the engine's answer reaches the quick menu.
        ASSERT_TRUE(qv::notify::postNotification("QMDoExtApp", {{"ScanMode", 2}}));
        // The program ends for both codes, whether or not it showed an alert.
        ASSERT_TRUE(ended()) << c.code;
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(lines(alerts), c.alerts) << c.code;
    }
}

TEST_F(ProgramTest, WithNeitherEngineNorDaemonNothingIsWatched) {
    QQMAppController controller;
    // The list is laid out like argv: the program's name first, then the two start files.
    ASSERT_TRUE(controller.applicationDidFinishLaunching({"ActionPicker", scanResult, scanInfo}));
    EXPECT_EQ(controller.watchedEngine(), 0);
    EXPECT_EQ(controller.watchedDaemon(), 0);
    // The scan result is read even though there is nothing to watch.
    EXPECT_EQ(controller.files()->getSaveFolderPath(), dir);
}

TEST_F(ProgramTest, QuitIsRefusedUntilTheQuickMenuLeavesOnItsOwn) {
    QQMAppController controller;
    // The flag is a global shared by the tests in this process, so it is set before use and put
    // back to 0 at the end.
    g_AppCanTerminate = 0;
    QEvent refused(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &refused);
    // A QEvent begins as accepted, so false means that the quit was turned down on its way.
    EXPECT_FALSE(refused.isAccepted());
    g_AppCanTerminate = 1;
    // The gate is asked directly, so no accepted quit event reaches the test's own application.
    EXPECT_TRUE(controller.applicationShouldTerminate());
    g_AppCanTerminate = 0;
}

TEST_F(ProgramTest, ProgressEventsAreAcknowledgedAndRouted) {
    QQMAppController controller;
    QSignalSpy show(&controller, &QQMAppController::aiOcrShow);
    QSignalSpy result(&controller, &QQMAppController::aiOcrResult);
    // Builds the event's parameters: "qmed" carries an archived dictionary whose kMessage holds
    // the page counts and the error code.
    const auto message = [](int done, int error) {
        return QVariantMap{
            {"qmed",
             qv::plist::archiveRecord(
                 "NSDictionary",
                 {{"kMessage", QVariantMap{{"DonePages", done}, {"TotalPages", 5}, {"ErrorCode", error}}}})}};
    };
    // Three readable messages, then an event without data and one whose data is no archive. Those
    // last two must still be acknowledged with status 0.
    const QVariantMap cases[] = {
        message(0, 0), message(2, 0), message(0, 3), {}, {{"qmed", QByteArray("junk")}}};
    for (const QVariantMap& c : cases) {
        const QVariantMap reply = controller.handleReviceEventCallBack(c);
        const auto decoded = qv::plist::unarchiveRecord(reply.value("qmrk").toByteArray(), {"NSDictionary"});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->value("kReplyStatusDecode").toInt(), 0);
    }
    // The spies count over the whole loop, so a new case above may change these totals.
    EXPECT_EQ(show.size(), 1);
    EXPECT_EQ(result.size(), 2);
}

} // namespace
