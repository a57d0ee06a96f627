// The count reporter as a program against the update stand-in's count service: what stays queued,
// the pauses between attempts, the updater's lock, and a second reporter.

#include "RKXDownloadCount.h"

#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using qv::cloudsim::Fault;

// Both replies carry a code and are valid; the text alone makes the first an acceptance and the
// second a refusal.
const QByteArray kOk = "<?xml version=\"1.0\"?><quvIndra><return_info code=\"0\">OK</return_info></quvIndra>";
const QByteArray kNg = "<?xml version=\"1.0\"?><quvIndra><return_info code=\"1\">NG</return_info></quvIndra>";

// Runs the real program as a child process. The environment variables set here steer suitePaths()
// in the test and, by inheritance, in the child, so both work on the same files below the
// temporary folder.
class Reporter : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXDownloadCount_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        QDir().mkpath(dir.filePath("server"));
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.filePath("server").toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        // The standing answer, used whenever no fault is pending.
        server->setDocument("/count", kOk);
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        qputenv("XDG_CONFIG_DIRS", dir.filePath("etc").toUtf8());
        qputenv("XDG_DATA_DIRS", dir.filePath("share").toUtf8());
        qputenv("QV_SHARE_DIR", dir.filePath("suite-share").toUtf8()); // the version record's folder
        // Has to come after the variables above, since the paths are worked out from the
        // environment.
        paths = RKXDownloadCount::suitePaths();
        // The lock is written through QSaveFile, which creates no folders, so the queue's folder
        // must exist before the program starts.
        QDir().mkpath(QFileInfo(paths.queue).absolutePath());
        QDir().mkpath(QFileInfo(paths.versionPlist).absolutePath());
        qv::plist::writePlist(paths.versionPlist,
                              QVariantMap{{"URL_STARTUP", QString::fromStdString(server->url("/count"))}},
                              qv::plist::Format::Xml);
    }
    void TearDown() override {
        qunsetenv("QV_UPDATE_EXTRA_CA");
        qunsetenv("QV_SHARE_DIR");
        server->stop();
    }
    void queue(const QStringList& records) {
        QVariantList list;
        for (const QString& r : records)
            list << r;
        qv::plist::writePlist(paths.queue, QVariantMap{{"Info", list}}, qv::plist::Format::Xml);
    }
    // A missing or unreadable queue gives an empty list too, so an empty result alone does not
    // prove that the file was written.
    QStringList queued() const {
        QStringList out;
        for (const QVariant& v : qv::plist::readPlist(paths.queue).toMap().value("Info").toList())
            out << v.toString();
        return out;
    }
    // Runs the reporter with one second lasting 10 ms; its wall time in ms.
    qint64 run(const QStringList& args = {"RunFromOnlineUpdate"}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        // Set for the child only. It shrinks the pauses a hundredfold: ten seconds become 100 ms.
        env.insert("QV_DOWNLOADCOUNT_SECOND_MS", "10");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer timer;
        timer.start();
        p.start(QStringLiteral(QV_DOWNLOADCOUNT_PROGRAM), args);
        EXPECT_TRUE(p.waitForFinished(120000)) << "the reporter did not end within 120 s";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The program returns 0 for a refused start and for unsent records too, so the tests judge
        // it by the queue and by the requests received.
        EXPECT_EQ(p.exitCode(), 0);
        // Includes the start of the process, so the tests use it only as a lower limit.
        return timer.elapsed();
    }
    // The bodies in the order the server lists its requests, which the first test compares with
    // the order of sending.
    QStringList bodies() const {
        QStringList out;
        for (const auto& r : server->server().requests("/count"))
            out << QString::fromUtf8(r.body);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    RKXDownloadCount::Paths paths;
};

// Sending runs from the end of the queue: "last" uses up the single OK, "middle" meets all six NG
// answers, and "first" gets the standing OK. One more or fewer attempt would shift the answers and
// change the list of bodies.
TEST_F(Reporter, ARecordRefusedEveryTimeStaysQueuedAfterFivePauses) {
    queue({"first", "middle", "last"});
    server->server().addFault("/count", Fault::answer(200, kOk));
    Fault ng = Fault::answer(200, kNg);
    ng.times = 6;
    server->server().addFault("/count", ng);
    const qint64 ms = run();
    EXPECT_EQ(queued(), QStringList{"middle"});
    EXPECT_EQ(bodies(),
              (QStringList{"last", "middle", "middle", "middle", "middle", "middle", "middle", "first"}));
    // 5 pauses of 10 seconds at 10 ms each make 500 ms.
    EXPECT_GE(ms, 5 * 10 * 10) << "five pauses of ten seconds (of 10 ms)";
    EXPECT_FALSE(QFile::exists(paths.lock));
}

TEST_F(Reporter, TheUpdatersLockKeepsTheQueueUntouched) {
    queue({"one"});
    QFile lock(paths.lock);
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("WebDL");
    lock.close();
    const qint64 ms = run();
    // 31 looks have 30 pauses between them, which makes 300 ms here.
    EXPECT_GE(ms, 30 * 10) << "31 looks a second apart";
    EXPECT_EQ(queued(), QStringList{"one"});
    EXPECT_TRUE(bodies().isEmpty());
    QFile held(paths.lock);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    // A reporter that did not get the lock must leave the holder's file as it is, neither removed
    // nor overwritten.
    EXPECT_EQ(held.readAll(), "WebDL");

    // A lock left behind by a reporter is its own: taken at once.
    QFile own(paths.lock);
    // Truncated, because "Monitor" has to be the file's whole content in place of the old word.
    ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
    own.write("Monitor");
    own.close();
    run();
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(bodies(), QStringList{"one"});
}

TEST_F(Reporter, ASecondReporterOrAnUnknownStartTouchesNothing) {
    queue({"one"});
    // No argument, an unknown one, and a known one given twice: the program wants exactly one
    // known argument.
    run({});
    run({"Other"});
    run({"RunFromMonitor", "RunFromMonitor"});
    // Held by the test's own process, so the child with a correct argument finds it taken. Nothing
    // here gives it back, so this step has to stay last.
    ASSERT_EQ(qv::launch::takeInstanceLock("RKXDownloadCount"), 0) << "the test plays the first reporter";
    run({"RunFromMonitor"});
    EXPECT_EQ(queued(), QStringList{"one"});
    EXPECT_TRUE(bodies().isEmpty());
}

TEST_F(Reporter, RepliesAreJudgedByTheirReturnInfo) {
    // parseReply() is static and needs no server. The cases cover a missing code, a text other
    // than OK or NG, a document type and broken or empty input. The one with another root gives
    // "OK" because the text is checked against the two words only when quvIndra closes.
    const struct {
        QByteArray xml;
        const char* result;
    } cases[] = {
        {kOk, "OK"},
        {kNg, "NG"},
        {"<quvIndra><return_info>OK</return_info></quvIndra>", ""},
        {"<other><return_info code=\"0\">OK</return_info></other>", "OK"},
        {"<quvIndra><return_info code=\"0\">MAYBE</return_info></quvIndra>", ""},
        {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><quvIndra><return_info "
         "code=\"0\">&e;</return_info>"
         "</quvIndra>",
         ""},
        {"not xml", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RKXDownloadCount::parseReply(c.xml), QString(c.result)) << c.xml.constData();
}

} // namespace
