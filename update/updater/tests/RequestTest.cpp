// The document requests against the update service's stand-in: the install request's form, the
// notifications of each outcome, the answer file, and the disk-space check before the update document.

#include "RKXConnectHttpsController.h"
#include "RKXMainController.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// Given to the connection in SetUp and used by scramble(), so both sides agree. The phrase has 35
// bytes and scramble() takes one for each character without starting over, so a test serial may
// have at most 35 characters.
const QByteArray kKey = "k3y-phrase-of-the-test-thirty-five!";
constexpr int kOffset = 7;

// The stored form of a serial, as its writer scrambles it.
QString scramble(const QByteArray& clear) {
    // Each character becomes the sum of its code, the offset and the key's byte at the same place,
    // modulo 256. For "AB" that is 65 + 7 + 107 = 179 and 66 + 7 + 51 = 124, so "179124". The
    // padding to three digits lets a reader cut the string without separators; five characters
    // make 15 digits.
    QString out;
    for (qsizetype i = 0; i < clear.size(); ++i)
        out += QString::asprintf("%03d", (uchar(clear[i]) + kOffset + uchar(kKey[i])) % 256);
    return out;
}

// A file that cannot be opened gives a marker text, so a missing file and an empty one differ in a
// comparison.
QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// One notification as the observer saw it. `object` is an invalid QVariant when the notification
// carried none, which the tests check for.
struct Outcome {
    QString name;
    QVariant object;
};

// Fixture that drives the connection object inside the test process. Observers put each reported
// result into `outcomes`, and waitForOutcome() runs the event loop until one is there, so a test
// reads as request, wait, check.
class Requests : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because the application object refers to them for its whole life.
        static int argc = 1;
        static char name[] = "RKXUpdater_shell_tests";
        static char* argv[] = {name, nullptr};
        // No session bus: the check date's announcement goes nowhere (and no bus is started for it).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quvindra-test-bus");
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        auto& center = qv::NotificationCenter::defaultCenter();
        // The three names a request can end with. The callbacks hold `this`, so TearDown has to
        // remove them before the fixture is destroyed.
        for (const char* name : {"downloadFinish", "downloadError", "proxyFailed"})
            tokens.push_back(
                center.addObserver(QString::fromLatin1(name), nullptr, [this](const qv::Notification& n) {
                    outcomes.push_back({n.name, n.userInfo.value("object")});
                }));
        // These values are static and outlive a fixture; the reset keeps the settings of one test
        // out of the next.
        RKXGlobalData::reset();
        RKXGlobalData::setLogLevel(3);
        // Set for the whole process, like the data above, so TearDown puts null back in its place.
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        // Must be the pair that scramble() uses, or the serials would not come back as the clear
        // text the body is compared with.
        connection.setSerialKey(kKey, kOffset);
        connection.set_iTimeOut(20);
    }
    void TearDown() override {
        for (auto token : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(token);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qunsetenv("QV_UPDATE_EXTRA_CA");
        server->stop();
    }
    QUrl url(const std::string& path) const { return QUrl(QString::fromStdString(server->url(path))); }
    // Runs the event loop until the request has reported; the outcome.
    Outcome waitForOutcome() {
        QElapsedTimer timer;
        timer.start();
        // Replies arrive through this thread's event loop, so it has to be turned here. A pass
        // handles events for up to 50 ms, and an outcome that is already there skips the loop.
        while (outcomes.empty() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (outcomes.empty()) {
            ADD_FAILURE() << "no downloadFinish, downloadError or proxyFailed within 30 s";
            return {};
        }
        // Takes the first outcome and drops the rest, so the next wait starts from an empty list
        // and cannot return a result of the request before.
        Outcome o = outcomes.front();
        outcomes.clear();
        return o;
    }

    QTemporaryDir dir;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    std::vector<qv::ObserverToken> tokens;
    std::vector<Outcome> outcomes;
    RKXConnectHttpsController connection;
};

TEST_F(Requests, InstallRequestSendsFiveCharactersOfEachSerial) {
    server->setDocument("/inst", "<quvIndra/>");
    const QString save = dir.filePath("AutoUpdate_Install_Mac.xml");
    // One serial longer than five characters and one of exactly five: "ABCDE12345" must be cut to
    // "ABCDE", and "XY9Z8" must go out whole.
    const QStringList serials{scramble("ABCDE12345"), scramble("XY9Z8")};
    // 0 means that the request was started; its result comes later as a notification. The refused
    // calls at the end of this test return 1.
    ASSERT_EQ(connection.beginDownloadBySerialNo(url("/inst"), save, serials, 2), 0);
    const Outcome o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadFinish");
    EXPECT_FALSE(o.object.isValid());
    EXPECT_EQ(fileContent(save), "<quvIndra/>");
    const auto requests = server->server().requests("/inst");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("content-type"), "application/x-www-form-urlencoded");
    // Each serial has its own SN field, in the order of the list. The last argument chooses
    // SETUPTYPE: 2 gives WW here and 1 gives JP in the check below.
    EXPECT_EQ(requests[0].body, "SN=ABCDE&SN=XY9Z8&OS=Mac&SETUPTYPE=WW&CLTYPE=QVOU2");
    EXPECT_EQ(connection.installRequestBody({scramble("ABCDE")}, 1),
              "SN=ABCDE&OS=Mac&SETUPTYPE=JP&CLTYPE=QVOU2");

    // Nothing is requested without serials, an address or a save path.
    EXPECT_EQ(connection.beginDownloadBySerialNo(url("/inst"), save, {}, 2), 1);
    EXPECT_EQ(connection.beginDownloadBySerialNo(QUrl(), save, serials, 2), 1);
    EXPECT_EQ(connection.beginDownloadBySerialNo(url("/inst"), QString(), serials, 2), 1);
    EXPECT_EQ(connection.beginDownloadForUpdateXML(url("/u.xml"), QString()), 1);
    // Still the one request from the start of the test: none of the refused calls reached the
    // server.
    EXPECT_EQ(server->server().requests("/inst").size(), 1u);
}

TEST_F(Requests, OutcomesOfEachStatus) {
    server->setDocument("/inst", "<quvIndra/>");
    server->setDocument("/AutoUpdate_Mac.xml", "<quvIndra>new</quvIndra>");
    const QString save = dir.filePath("answer.xml");
    const QStringList serials{scramble("ABCDE")};
    // One row: which request is made, the status the server answers, and the notification and
    // object expected for it.
    struct Case {
        const char* path;
        bool install, expansion;
        int status;
        const char* name;
        int code; // of the error object; 0: none, 404: the number 404
    };
    // The same status reads differently by kind of request. An install request reports 500 and 407
    // alike, as downloadError with code -998. For a document, 407 becomes proxyFailed and other
    // errors a downloadError without an object. With the expansion flag a 404 counts as finished
    // and carries the number 404, while 407 stays proxyFailed.
    const Case cases[] = {
        {"/inst", true, false, 500, "downloadError", -998},
        {"/inst", true, false, 407, "downloadError", -998},
        {"/AutoUpdate_Mac.xml", false, false, 407, "proxyFailed", 0},
        {"/AutoUpdate_Mac.xml", false, false, 404, "downloadError", 0},
        {"/AutoUpdate_Mac.xml", false, false, 500, "downloadError", 0},
        {"/AutoUpdate_Mac.xml", false, true, 404, "downloadFinish", 404},
        {"/AutoUpdate_Mac.xml", false, true, 407, "proxyFailed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status));
        QFile::remove(save);
        {
            // Old content in the save file makes an unwanted write visible: with an error status
            // it must still be there afterwards, although the faulty answer has a body too.
            QFile stale(save);
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write("stale");
        }
        // The prepared answer serves one request: each row adds its own, and the plain request
        // after the loop gets the real document with nothing cleared in between.
        server->server().addFault(c.path, qv::cloudsim::Fault::answer(c.status, "<quvIndra/>"));
        const short started = c.install ? connection.beginDownloadBySerialNo(url(c.path), save, serials, 2)
                                        : connection.beginDownloadForUpdateXML(url(c.path), save);
        ASSERT_EQ(started, 0);
        // Set after the start but before the event loop runs again in waitForOutcome(), so it is
        // in place when the answer is handled.
        if (c.expansion) connection.setIsDownloadInstallExpansion(true);
        const Outcome o = waitForOutcome();
        EXPECT_EQ(o.name, c.name);
        // Three forms of object: the bare number 404, a map with a "code" entry, or none at all.
        if (c.code == 404)
            EXPECT_EQ(o.object.toInt(), 404);
        else if (c.code)
            EXPECT_EQ(o.object.toMap().value("code").toInt(), c.code);
        else
            EXPECT_FALSE(o.object.isValid());
        EXPECT_EQ(fileContent(save), "stale"); // only a 200 replaces the file
    }
    // The counterpart of the loop: with status 200 the same save file, still "stale", gets the new
    // content.
    ASSERT_EQ(connection.beginDownloadForUpdateXML(url("/AutoUpdate_Mac.xml"), save), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadFinish");
    EXPECT_EQ(fileContent(save), "<quvIndra>new</quvIndra>");

    // A dropped connection and a certificate of another host are connection failures.
    qv::cloudsim::Fault drop = qv::cloudsim::Fault::of(qv::cloudsim::Fault::Drop);
    drop.times = 0;
    server->server().addFault("/AutoUpdate_Mac.xml", drop);
    ASSERT_EQ(connection.beginDownloadForUpdateXML(url("/AutoUpdate_Mac.xml"), save), 0);
    Outcome o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    // Only the presence of a code is checked, not its number.
    EXPECT_TRUE(o.object.toMap().contains("code"));
    server->server().clearFaults();
    // The address differs from the others by its port, where the server answers with the
    // certificate of another host.
    const QUrl otherHost(
        QString("https://127.0.0.1:%1/AutoUpdate_Mac.xml").arg(server->server().otherHostPort()));
    ASSERT_EQ(connection.beginDownloadForUpdateXML(otherHost, save), 0);
    o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    EXPECT_TRUE(o.object.toMap().contains("code"));
    // Plain http is turned down by the call itself, so there is no outcome to wait for.
    EXPECT_EQ(connection.beginDownloadForUpdateXML(QUrl("http://127.0.0.1/AutoUpdate_Mac.xml"), save), 1);
}

TEST_F(Requests, TheUpdateDocumentNeedsFortyThousandBytesFree) {
    server->setDocument("/AutoUpdate_Mac.xml", "<quvIndra/>");
    // The two sides of the limit: 39999 bytes are refused and 40000 are enough.
    for (qint64 free : {qint64(39999), qint64(40000)}) {
        SCOPED_TRACE(free);
        server->server().clearRequests();
        RKXMainController controller;
        // Replaced by a function that does nothing, so that a controller that wants to quit does
        // not end the test program.
        controller.quitApplication = [] {};
        // The size comes from the loop and not from the disk, so the result does not depend on the
        // machine.
        controller.freeDiskBytes = [free] { return free; };
        controller._localFilePath = dir.filePath("AutoUpdate_Mac.xml");
        controller.downloadUpdateDetail(url("/AutoUpdate_Mac.xml"));
        // Refusal happens before any traffic: the flag value 4 leads to the disk-space message and
        // the server has seen nothing.
        if (free < 40000) {
            EXPECT_FALSE(controller._isDownloadUpdateXMLSuc);
            EXPECT_EQ(controller._updateErrorMsgFlag, 4);
            EXPECT_EQ(controller.errorMessageKey(), "MSG_ERR_NODISKSPACE");
            EXPECT_TRUE(server->server().requests().empty());
        } else {
            EXPECT_TRUE(controller._isDownloadUpdateXMLSuc);
            // Waits while the controller still exists, so its request is over before the round
            // destroys it.
            EXPECT_EQ(waitForOutcome().name, "downloadFinish");
            EXPECT_EQ(server->server().requests("/AutoUpdate_Mac.xml").size(), 1u);
            EXPECT_EQ(server->server().requests("/AutoUpdate_Mac.xml")[0].method, "GET");
        }
    }
}

} // namespace
