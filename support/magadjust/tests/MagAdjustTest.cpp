// The magnification tool as a program: its test build with simulated USB scanners, its window on a
// virtual display worked with xdotool, what it would show read from its alert record, and what it
// wrote read from the simulated scanners' memory after it ended. A stand-in scan daemon on the
// private bus must be asked to quit and be running again at the end.

#include "qv/launch/Processes.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeLogind.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

#include <gtest/gtest.h>

using qv::testing::programBoundMs;
using qv::testing::waitUntil;

namespace {

// The login manager's stand-in lives on a private system bus.
struct SystemBusEnvironment : ::testing::Environment {
    // A fatal failure here keeps GoogleTest from running the tests at all, so a missing bus is
    // reported once instead of by each test.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    }
};
::testing::Environment* const kSystemBus = ::testing::AddGlobalTestEnvironment(new SystemBusEnvironment);

// The exit code and a timeout are not reported: a program that cannot start, fails or overruns
// simply gives empty or partial text, so callers have to check what they got back.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(programBoundMs(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Each test has its own directory and launch registry. start() may be called several times in one
// test, but only after the previous run ended, because the one QProcess is used again; the readers
// below then see the files of the latest run only.
class MagAdjust : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = QString::fromStdString(qv::testing::makeTempDir("magadjust")) + "/";
        const QString daemon = qv::testing::busPeerAs("QvhResident");
        registry_ = dir_ + "registry.json";
        QJsonObject entry{{"executable", daemon},
                          {"arguments", QJsonArray{"--name", "QVXPC_PROCESS_DEVICE"}},
                          {"registerName", "QVXPC_PROCESS_DEVICE"}};
        QFile file(registry_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"jp.co.quelt.QvhResident", entry}}).toJson());
    }
    void TearDown() override {
        // A failed assertion can leave the test while the tool still runs; it must not outlive the
        // test.
        if (tool_.state() != QProcess::NotRunning) {
            tool_.kill();
            tool_.waitForFinished(programBoundMs(10000));
        }
        // A daemon the tool started is no child of the test, so it is found by its bus name and
        // ended here. With first_ at 0 any holder of the name is signalled; a test that runs its
        // own daemon sets first_ to keep that one out.
        if (const pid_t again = qv::launch::nameTablePid("QVXPC_PROCESS_DEVICE");
            again > 0 && again != first_)
            qv::testing::signalOwnProcess(again, SIGTERM);
    }
    // Starts the tool with `scanners` (their hardware status with `status`); recorded alerts are
    // answered with `answer`.
    void start(const QString& scanners, int answer = 0, bool display = false, const QString& status = {}) {
        // The environment is copied anew at each start, so a variable a test sets with qputenv
        // just before start() reaches the tool.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_MAGADJUST_SIMULATED_STATUS", status);
        env.insert("QV_LAUNCH_REGISTRY", registry_);
        env.insert("QV_ALERT_RECORD", dir_ + "alerts");
        env.insert("QV_ALERT_ANSWER", QString::number(answer));
        env.insert("QV_MAGADJUST_SIMULATED_SCANNERS", scanners);
        env.insert("QV_MAGADJUST_SIMULATED_RECORD", dir_ + "written");
        env.insert("QV_MAGADJUST_SIMULATED_OPENS", dir_ + "opens");
        // The simulator appends to this file, so without the removal the opens of an earlier run
        // would be counted too.
        QFile::remove(dir_ + "opens");
        // xdotool can only find and work a window on the X display; runs that only record alerts
        // need none.
        env.insert("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
        // Tests wait for a key to appear here; a file left from the previous run would end that
        // wait at once.
        QFile::remove(dir_ + "alerts");
        QFile::remove(dir_ + "written");
        tool_.setProcessEnvironment(env);
        tool_.setProcessChannelMode(QProcess::ForwardedChannels);
        tool_.start(QStringLiteral(QV_MAGADJUST_SIMULATED), {});
        // A failure here leaves only start(); the test body goes on to its next check.
        ASSERT_TRUE(tool_.waitForStarted(programBoundMs(30000)));
    }
    // The tool writes the simulator's record before main returns, so once this is true written()
    // reads a complete file.
    bool ends() { return tool_.waitForFinished(programBoundMs(60000)) && tool_.exitCode() == 0; }
    // The key is the text before the first tab of each line. A file that is not there yet gives an
    // empty list, so this can be polled while the tool runs.
    QStringList alertKeys() {
        QFile f(dir_ + "alerts");
        QStringList keys;
        if (!f.open(QIODevice::ReadOnly)) return keys;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) keys << QString::fromUtf8(line.split('\t').first());
        return keys;
    }
    int opens() {
        QFile f(dir_ + "opens");
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // Trimming drops the last newline, so a run with one scanner compares with a single
    // "132b:80:00". The digits come back in lower case however the scanner was given.
    QString written() {
        QFile f(dir_ + "written");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    // The tool's window (its id), once shown.
    QString window() {
        // With --sync xdotool waits until a window matches, without a limit of its own; timeout,
        // which takes seconds, sets one. No window in time gives an empty id, and of several ids
        // the first is taken.
        return run("timeout", {QString::number(programBoundMs(30000) / 1000), xdotool(), "search", "--sync",
                               "--onlyvisible", "--pid", QString::number(tool_.processId()), "--name",
                               "^Magnification Adjustment$"})
            .section('\n', 0, 0);
    }
    // Picks the numbers out of lines such as "WIDTH=473". If xdotool prints none, the size stays
    // invalid (-1 by -1) and equals no expected size.
    QSize size(const QString& id) {
        const QString shell = run(xdotool(), {"getwindowgeometry", "--shell", id});
        QSize s;
        for (const QString& line : shell.split('\n')) {
            if (line.startsWith("WIDTH=")) s.setWidth(line.mid(6).toInt());
            if (line.startsWith("HEIGHT=")) s.setHeight(line.mid(7).toInt());
        }
        return s;
    }
    // The keys go to whichever window has the focus, so the focus must have arrived before the
    // first one; one xdotool run per key keeps them in order.
    void keys(const QString& id, const QStringList& keys) {
        run(xdotool(), {"windowfocus", "--sync", id});
        for (const QString& k : keys)
            run(xdotool(), {"key", k});
    }
    static QString xdotool() { return QStandardPaths::findExecutable("xdotool"); }
    // The reason is left in skip_ because GTEST_SKIP has to stand in the test body, where it
    // returns from the test.
    bool needsDisplay() {
        if (!qv::testing::VirtualDisplay::shared().ok()) {
            skip_ = qv::testing::VirtualDisplay::shared().error();
            return false;
        }
        if (xdotool().isEmpty()) {
            skip_ = "xdotool is not installed";
            return false;
        }
        return true;
    }

    // dir_ ends in a slash, so file names are appended to it directly.
    QString dir_, registry_, skip_;
    QProcess tool_;
    pid_t first_ = 0;
};

// The value shown is the value written back: 0x80 is 12.8, 0x81 -0.1 and 0xFF -12.7, so that OK
// without a change writes the same byte; a Plover shows both groups in a larger window.
TEST_F(MagAdjust, TheValueShownIsWrittenBackAndEveryWriteEndsTheTool) {
    if (!needsDisplay()) GTEST_SKIP() << skip_.toStdString();
    // The low seven bits are tenths and the top bit is the minus sign, except that 0x80 stands for
    // 12.8. So 0x85 is -0.5, and the Plover's 0F and 8F are 1.5 and -1.5.
    const struct {
        const char* scanner;
        const char* written;
        int height;
    } cases[] = {{"132B:80", "132b:80:00", 246},
                 {"132B:81", "132b:81:00", 246},
                 {"159F:FF", "159f:ff:00", 246},
                 {"03C9:0F:8F", "03c9:0f:8f", 364},
                 {"031A:85", "031a:85:00", 246}}; // the Harrier's configuration byte
    for (const auto& c : cases) {
        start(c.scanner, 0, true);
        const QString id = window();
        ASSERT_FALSE(id.isEmpty()) << c.scanner << ": no window";
        EXPECT_EQ(size(id), QSize(473, c.height)) << c.scanner;
        keys(id, {"Return"});
        EXPECT_TRUE(ends()) << c.scanner;
        EXPECT_EQ(alertKeys(), QStringList{"AlertConfirmMsg"}) << c.scanner;
        EXPECT_EQ(written(), c.written) << c.scanner;
    }
}

TEST_F(MagAdjust, ATypedValueIsWrittenInTenthsAndCancelWritesNothing) {
    if (!needsDisplay()) GTEST_SKIP() << skip_.toStdString();
    start("132B:00", 0, true);
    QString id = window();
    ASSERT_FALSE(id.isEmpty());
    // Tab reaches the value field and ctrl+a has the typed text replace the old value. 1.55
    // becomes 15 tenths, 0x0F; rounding up would have given 0x10.
    keys(id, {"Tab", "ctrl+a", "1", "period", "5", "5", "Return"});
    EXPECT_TRUE(ends());
    EXPECT_EQ(written(), "132b:0f:00") << "1.55 is written as 1.5";

    // Cancel in the confirmation goes back to the window; its Cancel button then ends the tool.
    start("132B:05", 1, true);
    id = window();
    ASSERT_FALSE(id.isEmpty());
    keys(id, {"Return"});
    ASSERT_TRUE(waitUntil([&] { return alertKeys().contains("AlertConfirmMsg"); }, 30000));
    EXPECT_EQ(tool_.state(), QProcess::Running) << "the tool ended without writing";
    // One step back from the value field is the Cancel button, which space presses.
    keys(id, {"shift+Tab", "space"});
    EXPECT_TRUE(ends());
    EXPECT_EQ(written(), "132b:05:00");
    EXPECT_EQ(alertKeys(), QStringList{"AlertConfirmMsg"});

    // A value the byte cannot hold is refused.
    start("132B:05", 0, true);
    id = window();
    ASSERT_FALSE(id.isEmpty());
    // 12.9 is 129 tenths, one more than the largest value the byte can stand for, 12.8.
    keys(id, {"Tab", "ctrl+a", "1", "2", "period", "9", "Return"});
    ASSERT_TRUE(waitUntil([&] { return alertKeys().contains("MagAdjustValueRangeMsg"); }, 30000));
    EXPECT_EQ(tool_.state(), QProcess::Running);
    // Two steps back here, one more than above, because the Tab before typing had moved the focus
    // one step on.
    keys(id, {"shift+Tab", "shift+Tab", "space"});
    EXPECT_TRUE(ends());
    EXPECT_EQ(written(), "132b:05:00");
}

TEST_F(MagAdjust, StopMessagesEndTheTool) {
    // The status text is hexadecimal on both sides: "10=40" sets byte 16 to 0x40. Each case must
    // stop without a key press, so no display is needed.
    const struct {
        const char* scanners;
        const char* status;
        const char* alert;
    } cases[] = {{"", "", "AlertConnectFailedMsg"},
                 {"132B:80:00:28", "", "AlertReadEEPROMFailedMsg"}, // an image of 40 bytes
                 {"132B:80;159F:10", "", "AlertManyScannerMsg"},
                 {"10FE:00", "", "AlertDeviceUnsupportMsg"},
                 {"132B:80", "10=40", "AlertMobileOccupyScannerMsg"},
                 {"159F:80", "10=41", "ALERT_USED_TOUCH_PANEL_MSG"},
                 {"031A:80", "13=80", "AlertTAMARACKOccupyMsg"}};
    for (const auto& c : cases) {
        start(c.scanners, 0, false, c.status);
        EXPECT_TRUE(ends()) << c.scanners;
        // The whole list is compared, so a second alert after the expected one fails the case too.
        EXPECT_EQ(alertKeys(), QStringList{c.alert}) << c.scanners;
        QFile alerts(dir_ + "alerts");
        ASSERT_TRUE(alerts.open(QIODevice::ReadOnly));
        if (QByteArray(c.alert) == "AlertMobileOccupyScannerMsg") {
            EXPECT_TRUE(alerts.readAll().contains(
                "The Raven is being used by a mobile device. Stop using the Raven"));
        }
    }
}

TEST_F(MagAdjust, TheDaemonQuitsOnlyAfterTheHomeApplicationEndedAndRunsAgainAtTheEnd) {
    qv::testing::BusPeer daemon("QvhResident", {"--name", "QVXPC_PROCESS_DEVICE"}, QString());
    ASSERT_TRUE(daemon.ready());
    // Lets the last check tell the new daemon from this one, and keeps TearDown from signalling
    // it.
    first_ = daemon.pid();
    // The home application of this session: a process of its name.
    const QString home = dir_ + "QuvindraDazuMain";
    // The tool looks for the home application by process name, so a copy of sleep under that name
    // is enough.
    ASSERT_TRUE(QFile::copy("/bin/sleep", home));
    QFile(home).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess homeApp;
    homeApp.start(home, {"600"});
    ASSERT_TRUE(homeApp.waitForStarted());

    // The 40-byte image ends the tool with a read error once it gets past the home application, so
    // no window has to be worked. The launched message may be recorded many times before that,
    // which is why only the last key is compared below.
    start("132B:80:00:28"); // Try Again while the home application runs
    ASSERT_TRUE(waitUntil([&] { return alertKeys().contains("AlertDazuLaunchedMsg"); }, 30000));
    EXPECT_FALSE(qv::launch::executablePathOfPid(first_).isEmpty())
        << "the daemon was asked to quit too early";
    homeApp.kill();
    // Waiting also collects the killed child, which would otherwise stay in the process table.
    homeApp.waitForFinished();
    EXPECT_TRUE(ends());
    EXPECT_EQ(alertKeys().last(), "AlertReadEEPROMFailedMsg");
    daemon.finish();
    EXPECT_TRUE(waitUntil([&] {
        const pid_t again = qv::launch::nameTablePid("QVXPC_PROCESS_DEVICE");
        return again > 0 && again != first_;
    })) << "the scan daemon was not started again";
}

// Another user's session taking over releases the scanner; coming back opens it again a second
// later, and the value can be written.
TEST_F(MagAdjust, ASwitchToAnotherUserReleasesTheScannerAndComingBackOpensItAgain) {
    if (!needsDisplay()) GTEST_SKIP() << skip_.toStdString();
    qv::testing::FakeLogind logind;
    ASSERT_TRUE(logind.isValid());
    // The session must be active before the tool starts, so that the change to inactive below is a
    // real switch.
    logind.setSessionActive(true);
    start("132B:05", 0, true);
    const QString id = window();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(opens(), 1);
    logind.setSessionActive(false);
    logind.setSessionActive(true);
    // The keys may only be sent after the second open; before it there is no open scanner to write
    // to.
    ASSERT_TRUE(waitUntil([&] { return opens() == 2; }, 30000)) << "the scanner was not opened again";
    // 2 is 20 tenths, 0x14.
    keys(id, {"Tab", "ctrl+a", "2", "Return"});
    EXPECT_TRUE(ends());
    EXPECT_EQ(alertKeys(), QStringList{"AlertConfirmMsg"});
    EXPECT_EQ(written(), "132b:14:00");
}

TEST_F(MagAdjust, WithoutTheAdministratorsRightNothingIsOpened) {
    // start() copies the environment, so the variable can be removed right after it and does not
    // reach later tests.
    qputenv("QV_MAGADJUST_SIMULATED_ADMIN", "denied");
    start("132B:80");
    qunsetenv("QV_MAGADJUST_SIMULATED_ADMIN");
    EXPECT_TRUE(ends());
    EXPECT_EQ(alertKeys(), QStringList{"AlertUserUnaccessMsg"});
    // The record is written even when no scanner was opened, and shows the byte as it was set up.
    EXPECT_EQ(written(), "132b:80:00");
    EXPECT_EQ(opens(), 0);
}

} // namespace
