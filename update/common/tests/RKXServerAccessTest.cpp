// One document by HTTPS against the update service's stand-in: the answer stored only for a 200,
// the checks of address, certificate and host, and the time-out.

#include "update/common/RKXCommon.h"

#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

namespace {

// The log writer is a plain function without access to the fixture, so its lines go to a global.
// The lock covers adding, clearing and searching, whichever thread logs.
std::mutex g_linesLock;
QStringList g_lines;

void recordLine(const QString& line) {
    std::lock_guard guard(g_linesLock);
    g_lines << line;
}

// The marker keeps a missing file apart from an empty one: the step with an empty 200 expects "",
// which an absent file would not give.
QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

class RKXServerAccess : public testing::Test {
protected:
    // One application serves all the tests of the process and is never deleted. argc and argv are
    // static because Qt keeps referring to them for as long as the application lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXCommon_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.path().toStdString());
        std::string error;
        // A failed start ends SetUp here and skips the test's body, but TearDown still runs.
        ASSERT_TRUE(server->start(&error)) << error;
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        RKXCommon::setLogWriter(&recordLine);
        std::lock_guard guard(g_linesLock);
        // The list outlives the fixture, so lines of an earlier test would otherwise satisfy
        // logged().
        g_lines.clear();
    }
    void TearDown() override {
        RKXCommon::setLogWriter(nullptr);
        qunsetenv("QV_UPDATE_EXTRA_CA");
        server->stop();
    }
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }
    // Looks for a substring in the lines logged since SetUp, not just those of the last call. A
    // step can rely on it only if no earlier step of the same test logs the same text.
    bool logged(const QString& part) {
        std::lock_guard guard(g_linesLock);
        return g_lines.filter(part).size() > 0;
    }

    // Declared before the server, so destroyed after it: the folder still exists while the server
    // goes down.
    QTemporaryDir dir;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
};

// The steps share one save path, so the content after each shows whether the file was replaced or
// left alone.
TEST_F(RKXServerAccess, StoresTheAnswerOnlyForA200) {
    server->setDocument("/info/check.xml", "<quvIndra><ok/></quvIndra>");
    server->setDocument("/info/empty.xml", "");
    const QString save = dir.filePath("out.xml");
    RKXCommonConnectHttpsController controller;
    ASSERT_TRUE(controller.beginDownloadForXML(url("/info/check.xml"), save));
    EXPECT_EQ(fileContent(save), "<quvIndra><ok/></quvIndra>");
    // A single request shows that a successful download is not sent twice. It is a POST even
    // though it carries no body.
    const auto requests = server->server().requests("/info/check.xml");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_TRUE(requests[0].body.isEmpty());

    // An empty 200 is stored, and is no server document.
    ASSERT_TRUE(controller.beginDownloadForXML(url("/info/empty.xml"), save));
    EXPECT_EQ(fileContent(save), "");
    EXPECT_FALSE(RKXCommonXMLParser().isXMLFileCorrectAtPath(save));

    // Any other status keeps the file as it was and names the status.
    ASSERT_TRUE(controller.beginDownloadForXML(url("/info/check.xml"), save));
    for (int status : {404, 407, 500}) {
        // The fault's body is well-formed but differs from the stored document, so storing it by
        // mistake would show in the comparison. A fault serves one request unless its times say
        // otherwise, so each round meets its own status.
        server->server().addFault("/info/check.xml", qv::cloudsim::Fault::answer(status, "<quvIndra/>"));
        EXPECT_FALSE(controller.beginDownloadForXML(url("/info/check.xml"), save)) << status;
        EXPECT_EQ(controller.responseStatusCode(), status);
        EXPECT_TRUE(logged(QString("response error._responseStatusCode is:%1").arg(status))) << status;
        EXPECT_EQ(fileContent(save), "<quvIndra><ok/></quvIndra>");
    }
    // No document was ever set for this address, so here the 404 is the server's own and not an
    // injected fault.
    EXPECT_FALSE(controller.beginDownloadForXML(url("/info/missing.xml"), save));
    EXPECT_EQ(controller.responseStatusCode(), 404);
}

TEST_F(RKXServerAccess, RefusesWhatIsNotAVerifiedHttpsAnswer) {
    server->setDocument("/info/check.xml", "<quvIndra/>");
    const QString save = dir.filePath("out.xml");
    RKXCommonConnectHttpsController controller;
    const std::string port = std::to_string(server->server().port());
    // The first address has the wrong scheme. The next two are well-formed https addresses, so
    // their refusal has to come from the connection and not from the look of the address. The last
    // two are no usable addresses at all.
    const QString cases[] = {
        QString::fromStdString("http://127.0.0.1:" + port + "/info/check.xml"),
        QString::fromStdString("https://127.0.0.1:" +
                               std::to_string(server->server().unknownAuthorityPort()) + "/info/check.xml"),
        QString::fromStdString("https://127.0.0.1:" + std::to_string(server->server().otherHostPort()) +
                               "/info/check.xml"),
        "",
        "not a url",
    };
    for (const QString& address : cases) {
        EXPECT_FALSE(controller.beginDownloadForXML(address, save)) << address.toStdString();
        // Nothing in this test downloads successfully and the folder is new, so the file's mere
        // existence would mean that a refused answer was stored.
        EXPECT_FALSE(QFile::exists(save)) << address.toStdString();
    }
    // The address is good this time; the empty save path alone has to cause the refusal.
    EXPECT_FALSE(controller.beginDownloadForXML(url("/info/check.xml"), QString()));
    EXPECT_TRUE(logged("didFailWithError:return error info from server."));

    // A dropped connection is a transport failure (the network stack may send the request again once
    // on a connection closed without an answer, so every request is dropped).
    qv::cloudsim::Fault drop = qv::cloudsim::Fault::of(qv::cloudsim::Fault::Drop);
    // Zero means without limit. With a single drop, a repeated request would get the document and
    // the download would succeed.
    drop.times = 0;
    server->server().addFault("/info/check.xml", drop);
    EXPECT_FALSE(controller.beginDownloadForXML(url("/info/check.xml"), save));
    // 0 means that no HTTP status arrived, which tells a transport failure from a refusal such as
    // 404.
    EXPECT_EQ(controller.responseStatusCode(), 0);
    EXPECT_FALSE(QFile::exists(save));
    server->server().clearFaults();
}

TEST_F(RKXServerAccess, CheckConnectedNeedsTheServersDocument) {
    server->setDocument("/gather/check.xml", "<quvIndra/>");
    EXPECT_TRUE(RKXCommon::checkConnectedWithUrl(url("/gather/check.xml")));
    // The same address was accepted a moment ago, so only the changed answer can turn the result
    // to false.
    server->server().addFault("/gather/check.xml", qv::cloudsim::Fault::of(qv::cloudsim::Fault::WrongRoot));
    EXPECT_FALSE(RKXCommon::checkConnectedWithUrl(url("/gather/check.xml")));
    EXPECT_TRUE(logged("InfoGatherServer Xml file is not from server."));
    server->server().addFault("/gather/check.xml", qv::cloudsim::Fault::of(qv::cloudsim::Fault::NotXml));
    EXPECT_FALSE(RKXCommon::checkConnectedWithUrl(url("/gather/check.xml")));
    EXPECT_FALSE(RKXCommon::checkConnectedWithUrl(QString()));
}

TEST_F(RKXServerAccess, ASlowServerEndsAtTheTimeOut) {
    server->setDocument("/info/check.xml", "<quvIndra/>");
    // The delay and the limit below belong together: 60000 ms against 50000 ms, so waiting for the
    // answer cannot pass. A controller time-out of 50 s or more would need both numbers raised.
    server->server().addFault("/info/check.xml", qv::cloudsim::Fault::slow(60000));
    RKXCommonConnectHttpsController controller;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(controller.beginDownloadForXML(url("/info/check.xml"), dir.filePath("out.xml")));
    // The request's own time-out ends it, long before the server would answer.
    EXPECT_LT(timer.elapsed(), 50000);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.xml")));
}

} // namespace
