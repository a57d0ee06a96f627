// QuvindraDazuMain as a program on a private bus; its companions are scripted peers found through a
// launch registry, and its alerts are recorded instead of shown.
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/Goldens.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

#include <csignal>
#include <gtest/gtest.h>

using qv::testing::waitUntil;

namespace {

// One row ties three names together: bundleId is the key of the launch registry entry, executable
// is the name the peer runs under, and registerName is what registered() looks up on the bus.
struct Companion {
    const char* bundleId;
    const char* executable;
    const char* registerName;
};
// The table drives both writeRegistry() and stopCompanions(), so a row added here can be launched
// and is also cleaned up. writeRegistry() picks out the engine by the text "QvhRegister"; if that
// executable name changes here alone, the "missing" and "silent" variants turn into an ordinary
// peer.
const Companion kCompanions[] = {
    {"jp.co.quelt.QvhResident", "QvhResident", "QVXPC_PROCESS_DEVICE"},
    {"jp.co.quelt.QvhRegister", "QvhRegister", "QVXPC_PROCESS_DBREGISTE"},
    {"jp.co.quelt.QVMenuBar", "QVMenuBar", "QVXPC_PROCESS_MENUBAR"},
    {"jp.co.quelt.QvhQCloudWatch", "QCloudWatch", "QVXPC_PROCESS_QCLOUD"},
};
// The name a "silent" engine really takes. It is in no row of the table, so stopCompanions() has
// to end it separately, and it must stay equal to the literal in writeRegistry().
const char* const kSilentEngine = "QVXPC_PROCESS_SILENT_TEST";

// Signal 0 delivers nothing and only tests that the process exists, so a register entry left by a
// dead process counts as 0. The pid > 0 test has to come first: kill() with 0 or a negative number
// addresses process groups.
pid_t registered(const char* registerName) {
    const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(registerName));
    return pid > 0 && ::kill(pid, 0) == 0 ? pid : 0;
}

// Companions outlive the program that launched them, so they are killed by their register names.
// Otherwise the next test or case would find them already running and nothing would be launched.
void stopCompanions() {
    for (const Companion& c : kCompanions)
        if (const pid_t pid = registered(c.registerName)) qv::testing::signalOwnProcess(pid, SIGKILL);
    if (const pid_t pid = registered(kSilentEngine)) qv::testing::signalOwnProcess(pid, SIGKILL);
    // SIGKILL takes effect a little later. Returning before the names are free would let the next
    // start mistake a dying companion for a running one.
    waitUntil(
        [] {
            for (const Companion& c : kCompanions)
                if (registered(c.registerName)) return false;
            return true;
        },
        10000);
}

// The firmware update tool, running until `tool` ends.
bool startFirmwareTool(QProcess& tool) {
    // The bus name is made up for the test and no lookup uses it; the tool is found by the name of
    // its executable.
    tool.start(qv::testing::busPeerAs(QStringLiteral("QueltQvFirmwareUpdate")),
               {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_FWTOOL_TEST")});
    // A started process is not enough: the tests depend on the tool being found by its executable
    // name, so the helper waits for that very lookup to succeed.
    return tool.waitForStarted(10000) &&
           waitUntil([] { return QVXPCService::findProcessID(QStringLiteral("QueltQvFirmwareUpdate")) > 0; },
                     10000);
}

// Fixture for one run of the program. SetUp() leaves a state that passes the start-up checks:
// every companion can be launched, the wizard counts as done and there is no database version
// file. A test changes what it needs, calls start(), waits with startedUp(), then judges the
// program by its merged output, its recorded alerts and the register names on the bus.
class DazuProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh folder for each test keeps the alert record and the registry apart; the paths
        // below are built from it, so it is set first.
        dir_ = QString::fromStdString(qv::testing::makeTempDir("dazu"));
        alerts_ = dir_ + QStringLiteral("/alerts.txt");
        writeRegistry();
        setWizardLaunched();
        // The support folder does not lie under dir_, so a version file written by setDBVersion()
        // in an earlier test would still be there and could stop this start.
        QFile::remove(QString::fromStdString(qv::paths::suiteSupportDir()) +
                      QStringLiteral("/Managed/.DBVersion"));
    }
    // Runs after a failed ASSERT too, so a test may return early with the program still up. The
    // program goes first: if the engine or daemon ended before it, it would see its environment
    // break and start reporting that.
    void TearDown() override {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(10000);
        }
        stopCompanions();
    }

    // The companions as peers; `engine` "missing" leaves its executable missing, "silent" makes it
    // run without ever registering. The setup wizard is the program at `wizard`, or none.
    void writeRegistry(const char* engine = "peer", const QString& wizard = {}) {
        QJsonObject root;
        for (const Companion& c : kCompanions) {
            QString executable = qv::testing::busPeerAs(QString::fromLatin1(c.executable));
            QString registerName = QString::fromLatin1(c.registerName);
            // Nothing creates the "missing" folder, so the launch itself fails, unlike "silent",
            // where a process starts but the wait for its name runs out.
            if (QByteArray(c.executable) == "QvhRegister" && QByteArray(engine) == "missing")
                executable = dir_ + QStringLiteral("/missing/QvhRegister");
            // Only the name handed to the peer changes. The registerName entry below still
            // promises QVXPC_PROCESS_DBREGISTE, so the program waits for a name that never
            // appears.
            if (QByteArray(c.executable) == "QvhRegister" && QByteArray(engine) == "silent")
                registerName = QStringLiteral("QVXPC_PROCESS_SILENT_TEST");
            root.insert(
                QString::fromLatin1(c.bundleId),
                QJsonObject{{QStringLiteral("executable"), executable},
                            {QStringLiteral("arguments"), QJsonArray{QStringLiteral("--name"), registerName}},
                            {QStringLiteral("registerName"), QString::fromLatin1(c.registerName)}});
        }
        // The entry holds no arguments, so whatever a wizard receives on its command line was
        // added by the program. An empty `wizard` points into the folder that does not exist.
        root.insert(
            QStringLiteral("jp.co.quelt.Quvindra.QVDazuWizard"),
            QJsonObject{{QStringLiteral("executable"),
                         wizard.isEmpty() ? dir_ + QStringLiteral("/missing/QVDazuWizard") : wizard},
                        {QStringLiteral("registerName"), QStringLiteral("QVXPC_PROCESS_DAZU_WIZARD")}});
        registry_ = dir_ + QStringLiteral("/registry.json");
        // Opening for writing truncates the file, so a later call replaces the whole registry; the
        // tests with several cases rely on that. A failed ASSERT leaves only this helper, not the
        // calling test.
        QFile file(registry_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson());
    }
    // An executable file at `path` with `text` in it.
    static void writeProgram(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing first makes sure the whole text is written and no writer holds the file when the
        // program executes it.
        file.close();
        // A newly created file has no execute permission, and without it the system would refuse
        // to start the file at all.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Marks the first-run wizard as done, so the program goes straight to its window. The
    // first-start test deletes this file to get the other path.
    static void setWizardLaunched() {
        const QString dir =
            QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/ResidentNotices");
        QDir().mkpath(dir);
        qv::plist::writePlist(dir + QStringLiteral("/WizardStatus.plist"),
                              QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
    }
    // The version is a QVariant so that its type reaches the plist: 2 is written as an integer,
    // "2" as a string, and the program treats the two differently.
    static void setDBVersion(const QVariant& version) {
        const QString dir = QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/Managed");
        QDir().mkpath(dir);
        qv::plist::writePlist(dir + QStringLiteral("/.DBVersion"),
                              QVariantMap{{QStringLiteral("DBVersion"), version}}, qv::plist::Format::Xml);
    }

    QProcessEnvironment environment(const QStringList& extra = {}) const {
        // Starting from the test's own environment lets the program inherit the private bus
        // address; the pairs in `extra` are inserted last and so override anything set before.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_LAUNCH_REGISTRY"), registry_);
        env.insert(QStringLiteral("QV_ALERT_RECORD"), alerts_);
        // Short intervals keep the launch and bus retries from dominating the run time, above all
        // in the cases where they are meant to run out.
        env.insert(QStringLiteral("QV_DAZU_COMPANION_INTERVAL_MS"), QStringLiteral("100"));
        env.insert(QStringLiteral("QV_DAZU_BUS_ROUND_MS"), QStringLiteral("100"));
        env.insert(QStringLiteral("QV_DAZU_COMPANION_WAIT"), QStringLiteral("30"));
        // Only the first '=' separates name and value.
        // "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus" gives the name
        // DBUS_SESSION_BUS_ADDRESS and the value "unix:path=/nonexistent/bus".
        for (const QString& pair : extra)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        return env;
    }
    void start(QProcess& process, const QStringList& arguments = {}, const QStringList& extra = {}) {
        process.setProcessEnvironment(environment(extra));
        // With both channels merged, one readAll() finds a log line whichever stream it was
        // written to, in the order of writing.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QV_DAZU_MAIN_PATH), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Up: past the checks and on the bus with its handlers.
    bool startedUp() {
        // Both conditions are needed: the log line shows that launching is finished, and the pid
        // comparison shows that the register name belongs to this very process and not to another
        // instance. Works for app_ only; a test with a local process does its own waiting.
        return waitUntil(
            [&] {
                output_ += app_.readAll();
                return output_.contains("applicationDidFinishLaunching(_:)") &&
                       registered("QVXPC_PROCESS_DAZU") == app_.processId();
            },
            30000);
    }
    // Returns the text before the first tab of each recorded line, in the order of the alerts. No
    // file means that no alert was raised and gives an empty list.
    QStringList alertKeys() const {
        QFile file(alerts_);
        QStringList keys;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty()) keys << QString::fromUtf8(line.left(line.indexOf('\t')));
        return keys;
    }
    // Waits for the end but does not cause it; the caller must already have done something that
    // makes the program quit. The last output is returned and not added to output_.
    QByteArray finish() {
        app_.waitForFinished(30000);
        return output_ + app_.readAll();
    }

    QString dir_, alerts_, registry_;
    QProcess app_;
    // Everything read from app_ so far. readAll() empties the process's buffer, so each read has
    // to be appended here, or a later search would miss lines that an earlier wait consumed.
    QByteArray output_;
};

} // namespace

TEST_F(DazuProgram, AbsentCompanionsAreLaunchedRunningOnesAreNotAndTheyOutliveQuit) {
    // This daemon holds its name before the program starts. The same pid afterwards proves that no
    // second one was launched over it.
    qv::testing::BusPeer resident(QStringLiteral("QvhResident"),
                                  {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DEVICE")});
    ASSERT_TRUE(resident.ready());
    start(app_);
    ASSERT_TRUE(startedUp()) << output_.constData();
    EXPECT_EQ(registered("QVXPC_PROCESS_DEVICE"), resident.pid());
    // Kept for the comparison after the quit: an equal pid means the same engine survived, not
    // that another took its place.
    const pid_t engine = registered("QVXPC_PROCESS_DBREGISTE");
    EXPECT_GT(engine, 0);
    EXPECT_GT(registered("QVXPC_PROCESS_MENUBAR"), 0);
    // The cloud watcher is launched without waiting for it.
    EXPECT_TRUE(waitUntil([] { return registered("QVXPC_PROCESS_QCLOUD") > 0; }, 10000));
    EXPECT_TRUE(alertKeys().isEmpty());

    ::kill(app_.processId(), SIGTERM); // not handled: the process just ends, the companions stay
    finish();
    EXPECT_EQ(registered("QVXPC_PROCESS_DBREGISTE"), engine);
    EXPECT_EQ(registered("QVXPC_PROCESS_DEVICE"), resident.pid());
}

TEST_F(DazuProgram, SecondInstanceLeavesAndHandsOverItsUrlOrAReopen) {
    start(app_);
    ASSERT_TRUE(startedUp()) << output_.constData();
    QStringList urls;
    // Notifications reach every process that observes them, so the test can listen in on what a
    // second instance hands over. It has to subscribe before the first one starts, or a
    // notification would be missed.
    const auto token = qv::notify::addObserver(
        QStringLiteral("noticeForGetISVListorSocialURL"), [&](const qv::notify::DistributedNotification& n) {
            urls << n.userInfo.value(QStringLiteral("object")).toString();
        });
    ASSERT_NE(token, 0u);
    // A sign-in reply goes to the window waiting for its state, an outside service's consent to the
    // window waiting for its nonce (none here), never onto the bus.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("quvindrahome://signin?code=one-time-code&state=nobody")},
          QStringList{QStringLiteral("quvindrahome://authorize/done?nonce=one-time-nonce")},
          QStringList{QStringLiteral("quvindra://signin?state=abc")}, QStringList{}}) {
        // Each instance has ended before the next one starts, so the handovers happen one by one
        // in the order of the list.
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return !urls.isEmpty(); }, 10000));
    // The whole list is compared, not just its first entry. The two quvindrahome URLs were passed
    // earlier, so one that leaked onto the bus would show up here beside the expected quvindra
    // one; the start without arguments is a reopen and adds no URL.
    EXPECT_EQ(urls, QStringList{QStringLiteral("quvindra://signin?state=abc")});
    output_ += app_.readAll();
    // The one-time values must not appear in the running instance's log either.
    EXPECT_FALSE(output_.contains("one-time-code"));
    EXPECT_FALSE(output_.contains("one-time-nonce"));
    EXPECT_EQ(app_.state(), QProcess::Running);
    // The observer writes to the local `urls` by reference, so it must be gone before the test
    // returns.
    qv::notify::removeObserver(token);
}

TEST_F(DazuProgram, EngineEndingReportsTheInvalidEnvironmentAndQuitEmptiesTheDefaults) {
    start(app_);
    ASSERT_TRUE(startedUp()) << output_.constData();
    // Remembered to show at the end that the program's quitting neither ended nor replaced the
    // daemon.
    const pid_t resident = registered("QVXPC_PROCESS_DEVICE");
    ASSERT_GT(resident, 0);
    ASSERT_TRUE(qv::testing::signalOwnProcess(registered("QVXPC_PROCESS_DBREGISTE"), SIGKILL));
    const QByteArray out = finish();
    // Even with a broken environment the program ends by its regular way out, with code 0; the
    // alert alone tells the reason.
    EXPECT_EQ(app_.exitCode(), 0);
    // An engine that ends while the sidebar still asks for the folder tree fails that request too,
    // and the sidebar says so first; the invalid environment is what ends the program.
    const QStringList alerts = alertKeys();
    // last() needs at least one element, so an empty list has to stop the test here.
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last(), QStringLiteral("IDS_Error_Invalid_Enviroment"));
    // Looks at every alert but the last: with two alerts only index 0 is checked, with one the
    // loop does not run.
    for (qsizetype i = 0; i + 1 < alerts.size(); ++i)
        EXPECT_TRUE(alerts[i].startsWith(QStringLiteral("The library's folders could not be read")))
            << alerts[i].toStdString();
    EXPECT_TRUE(out.contains("applicationWillTerminate(_:)")) << out.constData();
    // The two defaults are stored empty, the bus entry is gone and the daemon lives on.
    qv::Defaults home(QStringLiteral("jp.co.quelt.QuvindraDazu"));
    // isStored() tells a value stored as empty from one never written; listValue() alone would
    // look the same for both.
    EXPECT_TRUE(home.isStored(QStringLiteral("SelectedContens")));
    EXPECT_TRUE(home.listValue(QStringLiteral("SelectedContens")).isEmpty());
    EXPECT_TRUE(home.isStored(QStringLiteral("ScanDataObjectIds")));
    EXPECT_EQ(registered("QVXPC_PROCESS_DAZU"), 0);
    EXPECT_EQ(registered("QVXPC_PROCESS_DEVICE"), resident);
}

TEST_F(DazuProgram, DaemonEndingWhileAToolRunsMovesTheWatchAndBack) {
    start(app_);
    ASSERT_TRUE(startedUp()) << output_.constData();
    // The firmware update tool runs (it has no register name: found by its executable).
    QProcess tool;
    ASSERT_TRUE(startFirmwareTool(tool));
    // With the tool running, the daemon's end must not count as a broken environment; the program
    // is expected to watch the tool's process instead.
    ASSERT_TRUE(qv::testing::signalOwnProcess(registered("QVXPC_PROCESS_DEVICE"), SIGKILL));
    // The pid belongs to the expected line, so a message about some other process does not satisfy
    // the wait.
    const QByteArray toolWatched =
        "watching jp.co.quelt.Quvindra.QueltQvFirmwareUpdate " + QByteArray::number(tool.processId());
    ASSERT_TRUE(waitUntil([&] { return (output_ += app_.readAll()).contains(toolWatched); }, 10000))
        << output_.constData();
    // The daemon comes back, then the tool ends: the daemon is watched again, nothing reported.
    qv::testing::BusPeer resident(QStringLiteral("QvhResident"),
                                  {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DEVICE")});
    ASSERT_TRUE(resident.ready());
    tool.kill();
    tool.waitForFinished(10000);
    const QByteArray residentWatched = "watching QvhResident " + QByteArray::number(resident.pid());
    ASSERT_TRUE(waitUntil([&] { return (output_ += app_.readAll()).contains(residentWatched); }, 10000))
        << output_.constData();
    EXPECT_EQ(app_.state(), QProcess::Running);
    // Only now is it certain that the first daemon's end went unreported: the watch has moved away
    // and back and the record is still empty.
    EXPECT_TRUE(alertKeys().isEmpty());
    // Now its end, with no tool running, is reported.
    resident.stop();
    finish();
    // Exactly one alert, from the second daemon's end; the first one has added nothing even now.
    EXPECT_EQ(alertKeys(), QStringList{QStringLiteral("IDS_Error_Invalid_Enviroment")});
}

TEST_F(DazuProgram, FailedChecksQuitBeforeAnyWindow) {
    // One way for the start-up checks to fail. `engine` goes to writeRegistry(), `extra` holds
    // NAME=value pairs for the environment, and `alert` is the only key that may be recorded.
    struct Case {
        const char* name;
        QVariant dbVersion; // invalid: no version file
        const char* engine;
        QStringList extra;
        const char* alert;
    };
    // The store version is checked before the companions. Two cases therefore add a missing engine
    // to a version that passes: the engine's alert instead of the version's proves that the first
    // check let the program through. The number 2 is refused, while 1 and the text "2" pass.
    const Case cases[] = {
        {"store version 2", 2, "peer", {}, "IDS_Error_Invalid_DBEnviroment"},
        {"store version 1, engine missing", 1, "missing", {}, "IDS_Error_Invalid_Enviroment"},
        {"store version as text passes, engine missing",
         QStringLiteral("2"),
         "missing",
         {},
         "IDS_Error_Invalid_Enviroment"},
        {"engine never finishes launching", QVariant(), "silent", {}, "IDS_Error_Invalid_Enviroment"},
        {"no bus after the rounds",
         QVariant(),
         "peer",
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"),
          QStringLiteral("QV_DAZU_BUS_ROUNDS=3")},
         "IDS_Error_Invalid_Enviroment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, and alertKeys() reads the whole file, so the last case's
        // alert would otherwise be counted again.
        QFile::remove(alerts_);
        QFile::remove(QString::fromStdString(qv::paths::suiteSupportDir()) +
                      QStringLiteral("/Managed/.DBVersion"));
        // An invalid QVariant writes nothing, which leaves the version file absent.
        if (c.dbVersion.isValid()) setDBVersion(c.dbVersion);
        writeRegistry(c.engine);
        // The bus case needs its companions up on the real private bus first.
        std::unique_ptr<qv::testing::BusPeer> resident, engine, menuBar;
        // Only the bus case has extra variables, so they also serve as its mark. The bad address
        // is given to the program alone; the test and these peers stay on the working bus.
        if (!c.extra.isEmpty()) {
            resident = std::make_unique<qv::testing::BusPeer>(
                QStringLiteral("QvhResident"),
                QStringList{QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DEVICE")});
            engine = std::make_unique<qv::testing::BusPeer>(
                QStringLiteral("QvhRegister"),
                QStringList{QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE")});
            menuBar = std::make_unique<qv::testing::BusPeer>(
                QStringLiteral("QVMenuBar"),
                QStringList{QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_MENUBAR")});
            ASSERT_TRUE(resident->ready() && engine->ready() && menuBar->ready());
        }
        // A process of its own for each case, since app_ serves a single run; its output therefore
        // goes to `out` and not to output_.
        QProcess app;
        start(app, {}, c.extra);
        // Longer than the other waits, because some cases fail only after the companion wait or
        // the bus rounds have run out.
        ASSERT_TRUE(app.waitForFinished(60000));
        const QByteArray out = app.readAll();
        EXPECT_EQ(app.exitCode(), 0) << out.constData();
        EXPECT_EQ(alertKeys(), QStringList{QString::fromLatin1(c.alert)}) << out.constData();
        // The alert alone would not show when the program gave up; the absence of this line shows
        // that it stopped before launching went on to any window.
        EXPECT_FALSE(out.contains("applicationWillFinishLaunching(_:)")) << out.constData();
        // Companions launched in this case stay up after the program ends. A surviving engine
        // would let the next case find one running and pass the check it is meant to fail.
        stopCompanions();
    }
}

TEST_F(DazuProgram, EngineBroadcastOfAMissingContentRaisesItsAlertWhoseButtonConfirmsTheSession) {
    start(app_);
    ASSERT_TRUE(startedUp()) << output_.constData();
    // A new engine instance takes the register name and broadcasts: first a save error whose code is
    // text (no effect), then the not-found error of a session.
    const QString broadcasts = dir_ + QStringLiteral("/broadcasts.plist");
    // The code keeps its type on the way into the plist, so the text "22" and the number 22 arrive
    // as different values; all other fields are equal.
    auto scanFileAdd = [](const QVariant& code) {
        return QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_SCAN_FILE_ADD")},
                           {QStringLiteral("ERROR_CODE"), code},
                           {QStringLiteral("INFO"), QStringLiteral("x")},
                           {QStringLiteral("SESSIONID"), QStringLiteral("S-1")}};
    };
    ASSERT_TRUE(qv::plist::writePlist(broadcasts,
                                      QVariantList{scanFileAdd(QStringLiteral("22")), scanFileAdd(22)},
                                      qv::plist::Format::Binary));
    // The --send-file value joins the receiver's register name and the plist's path with a colon.
    // The peer also records what is sent to it, which is how the confirmation is seen below.
    qv::testing::BusPeer engine(QStringLiteral("QvhRegister"),
                                {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE"),
                                 QStringLiteral("--send-file"),
                                 QStringLiteral("QVXPC_PROCESS_DAZU:") + broadcasts},
                                QString());
    ASSERT_TRUE(engine.ready());
    // Nobody presses a button here: the recorded alert is answered without a user, and the
    // confirmation reaching the engine shows that the button's action ran.
    ASSERT_TRUE(
        waitUntil([&] { return !engine.records(QStringLiteral("ACTION_CONFIRM_EXECUTE")).isEmpty(); }, 20000))
        << (output_ + app_.readAll()).constData();
    // Two broadcasts but one alert: the one with the text code was ignored.
    EXPECT_EQ(alertKeys(), QStringList{QStringLiteral("IDS_Error_LocalFileNotExist")});
    const QVariantMap confirm = engine.records(QStringLiteral("ACTION_CONFIRM_EXECUTE")).first();
    // The session id comes from the broadcast and has to return unchanged, as it tells the engine
    // which session is confirmed.
    EXPECT_EQ(confirm.value(QStringLiteral("SESSIONID")).toString(), QStringLiteral("S-1"));
    EXPECT_EQ(app_.state(), QProcess::Running);
}

// The main window disabled for another program comes back when that program ends, without waiting
// for the application to be activated again (a home window the set-up wizard's End opens while the
// wizard still runs would otherwise stay disabled); a reopen after that is answered as usual.
TEST_F(DazuProgram, ReopenWhileTheFirmwareToolRunsBringsItForwardAndItsEndEnablesTheMainWindow) {
    start(app_);
    ASSERT_TRUE(startedUp()) << output_.constData();
    QProcess tool;
    ASSERT_TRUE(startFirmwareTool(tool));
    // A second start without arguments hands a reopen to the running instance and leaves with code
    // 0.
    auto reopen = [&] {
        QProcess second;
        start(second);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitCode(), 0);
    };
    reopen();
    const QByteArray forward =
        "bringing forward jp.co.quelt.Quvindra.QueltQvFirmwareUpdate " + QByteArray::number(tool.processId());
    ASSERT_TRUE(waitUntil([&] { return (output_ += app_.readAll()).contains(forward); }, 10000))
        << output_.constData();
    // Has to be checked before the tool is killed, since output_ holds the whole log and the line
    // is expected right after.
    EXPECT_FALSE(output_.contains("main window enabled"));
    tool.kill();
    tool.waitForFinished(10000);
    ASSERT_TRUE(waitUntil([&] { return (output_ += app_.readAll()).contains("main window enabled"); }, 10000))
        << output_.constData();
    // The program may notice the tool's end before the lookup by executable name stops finding it.
    // A reopen in between could still be treated as one with the tool running.
    ASSERT_TRUE(waitUntil(
        [] { return QVXPCService::findProcessID(QStringLiteral("QueltQvFirmwareUpdate")) <= 0; }, 10000));
    reopen();
    EXPECT_EQ(app_.state(), QProcess::Running);
}

TEST_F(DazuProgram, FirstStartWithoutAWorkingWizardOpensTheWindowAndHandsOverToOneThatStarts) {
    // Undoes the mark from SetUp(). It is removed once for all three cases, so they also rely on a
    // wizard that is absent or does not start leaving the program in its first-run state.
    QFile::remove(QString::fromStdString(qv::paths::suiteSupportDir()) +
                  QStringLiteral("/ResidentNotices/WizardStatus.plist"));
    const QString arguments = dir_ + QStringLiteral("/wizard-arguments");
    // The script stands in for the wizard and writes its arguments to a file. The file's existence
    // shows that it ran, its content how it was called.
    writeProgram(dir_ + QStringLiteral("/wizard.sh"),
                 "#!/bin/sh\necho \"$@\" > '" + arguments.toUtf8() + "'\n");
    // Marked executable, but no program the system can start.
    writeProgram(dir_ + QStringLiteral("/broken-wizard"), "not a program\n");
    struct Case {
        const char* name;
        QString wizard;
        // False means that the program hands over to the wizard and ends by itself.
        bool windowOpens;
        QStringList alerts;
    };
    const Case cases[] = {
        {"no wizard installed", {}, true, {}},
        {"the wizard does not start",
         dir_ + QStringLiteral("/broken-wizard"),
         true,
         {QStringLiteral("IDS_Error_WizardAppOpenFailed")}},
        {"the wizard starts and takes over", dir_ + QStringLiteral("/wizard.sh"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(alerts_);
        writeRegistry("peer", c.wizard);
        QProcess app;
        start(app);
        QByteArray out;
        if (c.windowOpens) {
            // The alert may be recorded before or after the launch line, so both are awaited
            // together. With no alerts expected, the second condition holds from the beginning.
            ASSERT_TRUE(waitUntil(
                [&] {
                    out += app.readAll();
                    return out.contains("applicationDidFinishLaunching(_:)") && alertKeys() == c.alerts;
                },
                30000))
                << out.constData();
            // The log line belongs to a wizard that is not installed. One that is there but does
            // not start raises the alert instead, so the two causes stay distinguishable.
            EXPECT_EQ(out.count("the first-run wizard is not available"), c.wizard.isEmpty() ? 1 : 0)
                << out.constData();
            // With its window open the program would go on running, so it is killed; the exit code
            // is checked only where it quits by itself.
            app.kill();
        }
        ASSERT_TRUE(app.waitForFinished(30000));
        out += app.readAll();
        if (!c.windowOpens) {
            EXPECT_EQ(app.exitCode(), 0);
            EXPECT_FALSE(out.contains("applicationDidFinishLaunching(_:)")) << out.constData();
            // The wizard is a process of its own and may write its file only after the program has
            // ended.
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(arguments); }, 10000));
            QFile file(arguments);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // echo ends its line with a newline, which trimmed() removes. The registry entry has
            // no arguments, so "-setup" comes from the program.
            EXPECT_EQ(file.readAll().trimmed(), "-setup");
            EXPECT_TRUE(alertKeys().isEmpty());
        }
        stopCompanions();
    }
}

// The top-level window of this title on the display, as xwininfo lists it; 0 when none.
WId windowTitled(const QString& title) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    // A tool that cannot run gives 0, the same as no window, so a caller that polls simply tries
    // again until its own time limit.
    if (!info.waitForFinished(10000)) return 0;
    // Matches a line such as `0x600007 "General"` and captures 0x600007. The title is escaped and
    // the closing quote is part of the pattern, so a longer title that merely begins the same way
    // does not match.
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"") +
                                  QRegularExpression::escape(title) + QStringLiteral("\""));
    for (const QByteArray& l : info.readAllStandardOutput().split('\n'))
        if (const auto m = line.match(QString::fromUtf8(l)); m.hasMatch())
            return m.captured(1).toULongLong(nullptr, 16);
    return 0;
}

TEST_F(DazuProgram, DaemonRequestOpensThePreferencesWindowOnItsBasicPage) {
    using qv::testing::VirtualDisplay;
    // The skip has to come before the QGuiApplication, which cannot be created without a display
    // to connect to.
    if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static
    // like the object itself.
    static int argc = 1;
    static char name[] = "QuvindraDazuMain_program_tests";
    static char* argv[] = {name, nullptr};
    static auto* gui = new QGuiApplication(argc, argv); // lives to the end of the program
    (void)gui;
    // The daemon answers the window's opening with no settings of its own; its answer goes to the
    // program itself, not to this test.
    qv::testing::BusPeer resident(QStringLiteral("QvhResident"),
                                  {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DEVICE"),
                                   QStringLiteral("--on"),
                                   QStringLiteral("ACTION_ENVSETTING_OPEN set ERROR_CODE 0"),
                                   QStringLiteral("--on"), QStringLiteral("ACTION_ENVSETTING_OPEN reply")},
                                  QString());
    ASSERT_TRUE(resident.ready());
    // The program on the private display.
    start(app_, {}, {QStringLiteral("QT_QPA_PLATFORM=xcb")});
    ASSERT_TRUE(startedUp()) << output_.constData();
    const QString broadcasts = dir_ + QStringLiteral("/open.plist");
    ASSERT_TRUE(qv::plist::writePlist(
        broadcasts,
        QVariantList{QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_REG_DB_OPENPERENCE")}}},
        qv::plist::Format::Binary));
    qv::testing::BusPeer engine(QStringLiteral("QvhRegister"),
                                {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE"),
                                 QStringLiteral("--send-file"),
                                 QStringLiteral("QVXPC_PROCESS_DAZU:") + broadcasts},
                                QString());
    ASSERT_TRUE(engine.ready());
    WId window = 0;
    // The condition also stores the id it finds, so `window` is set once the wait succeeds.
    ASSERT_TRUE(waitUntil([&] { return (window = windowTitled(QStringLiteral("General"))) != 0; }, 20000))
        << (output_ + app_.readAll()).constData();
    // The data folder's path holds this run's temporary home folder: its row is left out. The
    // window is drawn after it is mapped, and the main window may still come up over it: the picture
    // is taken until it is the golden's, and compared at the end in any case.
    auto picture = [window] {
        QImage shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage().convertToFormat(
            QImage::Format_RGB32);
        // Paints x 60 to 489 and y 66 to 105 grey, the same in every picture. The checks against
        // width and height keep setPixel() inside a window that is smaller than expected.
        for (int y = 66; y < 106 && y < shot.height(); ++y)
            for (int x = 60; x < 490 && x < shot.width(); ++x)
                shot.setPixel(x, y, qRgb(128, 128, 128));
        return shot;
    };
    const QImage golden(QStringLiteral(QV_GOLDEN_DIR "/program-preferences-basic.png"));
    QImage shot;
    // Each try leaves its picture in `shot`, so the last one is still there when the time runs
    // out; the comparison below then decides the result.
    waitUntil([&] { return qv::testing::compareImages(shot = picture(), golden).passes(); }, 20000);
    qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), "program-preferences-basic");
    EXPECT_EQ(app_.state(), QProcess::Running);
    // The window opened with the daemon's answer to the opening, which asked once: the window did
    // not ask again.
    int openings = 0;
    // Counts over everything the daemon received, because a second request would leave the picture
    // unchanged.
    for (const QVariant& r : resident.records())
        if (r.toMap().value(QStringLiteral("ACTION")) == QStringLiteral("ACTION_ENVSETTING_OPEN")) ++openings;
    EXPECT_EQ(openings, 1);
}
