// The host as a program on this test's private bus: started by a scripted daemon (its parent, as the
// daemon starts it) or on its own, with the stand-in bundle recording each call.

#include "Support.h"

#include "QVHExchangeData/QVHContentInfo.h"
#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/Paths.h"
#include "qv/testing/DBusFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <unistd.h>

using namespace imgconfirmtest;

namespace {

// Each test starts a real host process and judges it by the files it leaves: record for the
// bundle's calls, alerts for alerts shown, events for what the peer received. The paths are new
// for each test, while the peer program is shared by the tests of this process.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // A failed assertion returns from here, so the application is built only once the bus is
        // there.
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        app();
    }

    void SetUp() override {
        dir = tempDir("program");
        record = dir + "/bundle.txt";
        alerts = dir + "/alerts.txt";
        events = dir + "/events.txt";
        // The daemon peer under a name of this test alone, named in the host's launch registry as the
        // scan daemon.
        peer = QString::fromStdString(qv::testing::testRoot()) + QString("/bin/qvdaemon-%1").arg(::getpid());
        QDir().mkpath(QFileInfo(peer).path());
        // QFile::copy does not overwrite and fails on an existing target. The path depends only on
        // the process id, so the tests after the first find the copy already made.
        if (!QFile::exists(peer)) ASSERT_TRUE(QFile::copy(QV_DAEMON_PEER_PATH, peer));
        QFile::setPermissions(peer, QFile::permissions(QV_DAEMON_PEER_PATH));
        const QJsonObject registry{{"jp.co.quelt.QvhResident", QJsonObject{{"executable", peer}}}};
        writeFile(dir + "/registry.json", QJsonDocument(registry).toJson());
    }

    // These settings also reach a host started through the peer, because the peer gives its child
    // no environment of its own and so passes on what it inherited.
    QProcessEnvironment environment(const QString& mode, int alertAnswer = 0) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QV_LIBRARY_DIR", QV_TEST_BUNDLE_DIR);
        env.insert("QV_TEST_BUNDLE_RECORD", record);
        env.insert("QV_TEST_BUNDLE_MODE", mode);
        env.insert("QV_ALERT_RECORD", alerts);
        env.insert("QV_ALERT_ANSWER", QString::number(alertAnswer));
        env.insert("QV_LAUNCH_REGISTRY", dir + "/registry.json");
        return env;
    }

    // Runs `program` with `args` to its end; its exit code (-1 when it did not end).
    int run(QProcess& p, const QString& program, const QStringList& args, const QString& mode) {
        p.setProcessEnvironment(environment(mode));
        p.start(program, args);
        // A program that cannot be started gives -2, which keeps it apart from the -1 of one that
        // ran past 60 seconds.
        if (!p.waitForStarted(30000)) return -2;
        // Polling through waitUntil keeps this side's event loop turning, so the child's output is
        // read while it runs and its end is noticed.
        if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, 60000)) {
            p.kill();
            // The killed process is waited for so that the caller's QProcess is not destroyed
            // while its program still runs.
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }

    QString dir, record, alerts, events, peer;
};

// The peer takes the options up to "--" and starts the rest as the host's command line. After the
// two lists, "1" arrives as the launch flag and "5", "0", "1" as the values of setOCRLangId.
TEST_F(ProgramTest, DaemonLaunchHandsOnListsAndSettingsAndReportsTheResult) {
    const QString a = dir + "/CropInfo_1.plist", b = dir + "/CropInfo_2.plist";
    writeFile(a, "<plist/>");
    writeFile(b, "<plist/>");
    QProcess daemon;
    const int code = run(
        daemon, peer,
        {"--record", events, "--reply", "1", "--", QV_IMGCONFIRM_PATH, a, b, "1", "5", "0", "1"}, "post=3:0");
    // The peer passes on the host's exit code, so 0 means that both went well. The peer's own
    // failures end with 64, 65, 66 or 70.
    EXPECT_EQ(code, 0) << daemon.readAllStandardError().toStdString();
    const QStringList calls = lines(record);
    // Index 6 is read below, so fewer than seven calls must stop the test here.
    ASSERT_GE(calls.size(), 7) << calls.join('\n').toStdString();
    EXPECT_EQ(calls.at(0), "InitWithInfoFiles " + a + "[bak]|" + b + "[bak]");
    EXPECT_EQ(calls.at(1), "LoadNib");
    EXPECT_TRUE(calls.at(2).startsWith("addToolbar ")) << calls.at(2).toStdString();
    EXPECT_EQ(calls.mid(3, 2), (QStringList{"setLaunchFlg 1", "setOCRLangId 5 0 1"}));
    EXPECT_TRUE(calls.at(5).startsWith("GetMainView "));
    EXPECT_EQ(calls.at(6), "MainWindowBecomeFirstResponds");
    // Exactly the bundle's dictionary, once; REPLY_CODE 1 ended the host (and so the peer).
    EXPECT_EQ(lines(events), QStringList{"Modified=0 RtnCode=3"});
    EXPECT_FALSE(QFile::exists(alerts));
}

// With --reply 0 the peer answers REPLY_CODE 0, which must not end the host. The peer is started
// without run() because it is not expected to end by itself.
TEST_F(ProgramTest, AnotherReplyKeepsTheHostUntilTheDaemonEnds) {
    writeFile(dir + "/a.plist", "<plist/>");
    QProcess daemon;
    daemon.setProcessEnvironment(environment("post=3:0"));
    daemon.start(peer, {"--record", events, "--reply", "0", "--", QV_IMGCONFIRM_PATH, dir + "/a.plist", "1",
                        "5", "0", "1"});
    ASSERT_TRUE(daemon.waitForStarted(30000));
    // The peer appends the event before it returns its answer, so one line here means that the
    // report has arrived.
    ASSERT_TRUE(waitUntil([&] { return lines(events).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return daemon.canReadLine(); }));
    // The peer prints a line such as "HOST 1234". The part after the first space, trimmed of its
    // newline, gives 1234, and text that is no number gives 0.
    const pid_t host = pid_t(QString::fromUtf8(daemon.readLine()).section(' ', 1).trimmed().toInt());
    // A pid of 0 would make the kill() calls below address this test's own process group.
    ASSERT_GT(host, 0);
    EXPECT_EQ(::kill(host, 0), 0); // still there after its report
    // The daemon ends: the host follows.
    daemon.kill();
    daemon.waitForFinished();
    // Signal 0 sends nothing and only asks whether the process exists. A process that has ended
    // still counts until it is reaped, so the check is repeated.
    EXPECT_TRUE(waitUntil([&] { return ::kill(host, 0) != 0; }));
}

// The argument count includes the program name: four strings make the five arguments of the first
// case. The second case has the right count and fails on its flag alone. Both end with exit code
// 0, so only the log, the alert and the absent bundle record tell them from a good launch.
TEST_F(ProgramTest, WrongLaunchesShowTheAlertAndLoadNothing) {
    struct Case {
        const char* name;
        QStringList args;
        const char* logLine;
    } cases[] = {
        {"five arguments", {"a.plist", "1", "5", "0"}, "launch App failed! launch arg is not correct."},
        {"flag 4", {"a.plist", "4", "5", "0", "1"}, "launch App failed! launch flg is not valid."},
    };
    for (const Case& c : cases) {
        // Each case must find exactly one alert, so the line of the case before is removed first.
        QFile::remove(alerts);
        QProcess host;
        EXPECT_EQ(run(host, QV_IMGCONFIRM_PATH, c.args, ""), 0) << c.name;
        EXPECT_TRUE(QString::fromUtf8(host.readAllStandardError()).contains(c.logLine)) << c.name;
        ASSERT_EQ(lines(alerts).size(), 1) << c.name;
        EXPECT_TRUE(lines(alerts).first().startsWith("IDS_WINDOW_TITLE_DAZU\t")) << c.name;
        EXPECT_FALSE(QFile::exists(record)) << c.name;
    }
}

TEST_F(ProgramTest, WithoutTheDaemonTheReportFailsAndTheHostEnds) {
    // Started by the daemon's program, which is not on the bus as the daemon.
    const QJsonObject registry{{"jp.co.quelt.QvhResident",
                                QJsonObject{{"executable", peer}, {"registerName", "QVXPC_PROCESS_DEVICE"}}}};
    // This replaces the registry written by SetUp and must come before the peer starts, since the
    // peer and the host both inherit the path to it.
    writeFile(dir + "/registry.json", QJsonDocument(registry).toJson());
    QProcess host;
    EXPECT_EQ(run(host, peer,
                  {"--record", events, "--", QV_IMGCONFIRM_PATH, dir + "/a.plist", "1", "5", "0", "1"},
                  "post=3:0"),
              0);
    EXPECT_FALSE(QFile::exists(events));
    // The host's error output is read from the peer's process, because the peer forwards its
    // child's channels.
    EXPECT_TRUE(QString::fromUtf8(host.readAllStandardError())
                    .contains("Crop Error send applevent failed, errCode:[-50]"));
}

// The home application's hand-over: the send-info archive in its editor folder, as its
// book-correction command writes it, with the launch arguments that command gives.
class HandOverTest : public ProgramTest {
protected:
    QString writeSendInfo(const QString& contentId, const QString& from = "jp.co.quelt.QuvindraDazu") {
        // The counter gives each archive of one test its own folder. It belongs to the fixture
        // object, so each test starts again at SendInfo1.
        const QString folder = QString::fromStdString(qv::paths::joinPath(qv::paths::workDir(), "Editors")) +
                               "/SendInfo" + QString::number(++runs);
        QDir().mkpath(folder + "/results");
        const QDateTime now = QDateTime::currentDateTime();
        auto content = QVHContentInfo::make(
            contentId, QVHContentType::document, "Book", now, now, QUrl::fromLocalFile(folder + "/"), nullptr,
            {}, QVHSaveType::replace, QUrl::fromLocalFile(folder + "/"), std::nullopt);
        auto info = QVHSendInfo::make(
            QVHAppInfo::withBundleIdentifier(from),
            QVHAppInfo::withBundleIdentifier("jp.co.quelt.Quvindra.QVImgConfirmForDazuMain"), "id", {content},
            QUrl::fromLocalFile(folder + "/"), QUrl::fromLocalFile(folder + "/results/"));
        writeFile(folder + "/SendInfo.archive", info->archivedData());
        return folder + "/SendInfo.archive";
    }
    int runs = 0;
};

// The raw folder is built from the content id: AB12 lies under AB, its first two characters.
TEST_F(HandOverTest, BookCorrectionTakesTheContentsRawListsAndResultsFolder) {
    const QString raw = QString::fromStdString(qv::paths::suiteSupportDir()) + "/Managed/Content/raw/AB/AB12";
    // The lists are written in reverse order and beside a .raw file, so the expected
    // "1.plist|2.plist" shows that the host sorts by name and takes only the .plist files.
    writeFile(raw + "/2.plist", "<plist/>");
    writeFile(raw + "/1.plist", "<plist/>");
    writeFile(raw + "/1.raw", "x");
    const QString archive = writeSendInfo("AB12");
    QProcess host;
    host.setProcessEnvironment(environment("close"));
    host.start(QV_IMGCONFIRM_DAZU_PATH, {"0", "2", "2", "0", "0", "--send-info", archive});
    ASSERT_TRUE(host.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return lines(record).contains("MainWindowBecomeFirstResponds"); }))
        << host.readAllStandardError().toStdString();
    const QStringList calls = lines(record);
    EXPECT_EQ(calls.at(0), "InitWithInfoFiles " + raw + "/1.plist|" + raw + "/2.plist");
    // The results folder is set right after the first two calls, at the index where the daemon
    // launch has addToolbar.
    EXPECT_EQ(calls.at(2), "setSaveFloderPath " + QFileInfo(archive).path() + "/results");
    EXPECT_TRUE(calls.contains("setLaunchFlg 2"));
    EXPECT_TRUE(calls.contains("setOCRLangId 2 0 0"));
    // No report ends this host, so the test ends it and waits before the QProcess goes out of
    // scope.
    host.kill();
    host.waitForFinished();
}

// A refused archive does not stop the host: it still opens its window, but with an empty list of
// files. The archives of all cases are written before the first host starts.
TEST_F(HandOverTest, RefusedHandOversLogError) {
    struct Case {
        const char* name;
        QString archive;
    } cases[] = {
        {"one-character content id", writeSendInfo("A")},
        {"not from the home application", writeSendInfo("AB12", "jp.co.quelt.Other")},
        {"outside the editor folder",
         [this] {
             // The copy has the same bytes as an acceptable archive, so its place outside the
             // editor folder is the only reason to refuse it.
             const QString inside = writeSendInfo("AB12");
             QFile::copy(inside, dir + "/SendInfo.archive");
             return dir + "/SendInfo.archive";
         }()},
    };
    for (const Case& c : cases) {
        // Without this the record of the case before would satisfy the wait below at once.
        QFile::remove(record);
        QProcess host;
        host.setProcessEnvironment(environment("close"));
        host.start(QV_IMGCONFIRM_DAZU_PATH, {"0", "2", "2", "0", "0", "--send-info", c.archive});
        ASSERT_TRUE(host.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return lines(record).contains("MainWindowBecomeFirstResponds"); }))
            << c.name;
        // The error line reaches this side through a pipe that is read as the events come: it may
        // come after the record.
        QString said;
        const bool logged = waitUntil([&] {
            // Each read empties the buffer, so the pieces are joined; "Error." may be split
            // between two reads.
            said += QString::fromUtf8(host.readAllStandardError());
            return said.contains("Error.");
        });
        EXPECT_TRUE(logged) << c.name << ": " << said.toStdString();
        EXPECT_EQ(lines(record).at(0), "InitWithInfoFiles ") << c.name;
        host.kill();
        host.waitForFinished();
    }
}

} // namespace
