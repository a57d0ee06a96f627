// The package download connection against the update service's stand-in: sizes, names, automatic
// retries and their pauses, resumption with a range, progress over a group, the stop and continue,
// and the stand-in's faults (a cut body, an ignored range, an untrusted certificate, 401).

#include "RKXConnectController.h"
#include "RKXGlobalData.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <map>

namespace {

using qv::cloudsim::Fault;

// This key is 35 bytes long and scramble reads it at the position of the clear byte, so a value
// scrambled here may hold at most 35 bytes. The fixture gives the same key and kOffset to the
// connection; if the two sides differ, the value it recovers is no longer the one that was
// scrambled.
const QByteArray kKey = "k3y-phrase-of-the-test-thirty-five!";
constexpr int kOffset = 7;
constexpr qint64 kMB = 1024 * 1024;

// The install document's form of an authorisation value.
QString scramble(const QByteArray& clear) {
    // A byte becomes three decimal digits: the byte, the offset and the key byte at the same
    // position, added modulo 256. A "u" (117) at position 0 gives 117 + 7 + 107 = 231. A byte of
    // 200 there gives 314, which wraps to 58 and is padded to "058", so the digits still split
    // into groups of three. The uchar casts keep bytes above 127 from counting as negative where
    // char is signed.
    QString out;
    for (qsizetype i = 0; i < clear.size(); ++i)
        out += QString::asprintf("%03d", (uchar(clear[i]) + kOffset + uchar(kKey[i])) % 256);
    return out;
}

// A file that cannot be opened yields a marker text instead of an empty array, so a missing
// download cannot pass for an empty one in a comparison.
QByteArray fileContent(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// The bytes climb by 16 or 17 from one to the next (seed 1 starts 0, 16, 32), so a lost or doubled
// stretch shows when the saved file is compared. The seed shifts the pattern, which keeps the
// packages of different tests apart. The array starts uninitialised because the loop writes each
// byte.
QByteArray packageBytes(qint64 size, char seed) {
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + seed) >> 3);
    return data;
}

struct Outcome {
    QString name;
    QVariantMap object;
};

// The connection reports through the notification center, so the observers set in SetUp collect
// what it posts into the vectors below and the tests read those while they run the event loop.
// Members are destroyed in reverse order: the connection goes first, and the temporary directory
// that holds the server's files and the downloads goes last.
class Downloads : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static. The instance is made once and serves the later tests too.
        static int argc = 1;
        static char name[] = "RKXUpdater_download_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        // The server's certificate comes from an authority of its own, so the connection is told
        // of that authority here, before a download begins.
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        auto& center = qv::NotificationCenter::defaultCenter();
        for (const char* name : {"downloadFinish", "downloadError", "proxyFailed"})
            tokens.push_back(
                center.addObserver(QString::fromLatin1(name), nullptr, [this](const qv::Notification& n) {
                    outcomes.push_back({n.name, n.userInfo.value("object").toMap()});
                    // The retries are renewed from inside the error notification, while the
                    // connection is still reporting. The counter limits how often, otherwise a
                    // test against a dead server would go on without end.
                    if (n.name == u"downloadError" && renewRetries > 0) {
                        --renewRetries;
                        connection.setIsDownloadInstallerNeedRetry(true);
                    }
                }));
        tokens.push_back(center.addObserver("setSavePath", nullptr, [this](const qv::Notification& n) {
            savePaths.push_back(n.userInfo.value("object").toString());
        }));
        tokens.push_back(
            center.addObserver("updateDownloadStatus", nullptr, [this](const qv::Notification& n) {
                percents.push_back(n.userInfo.value("progressBarPrecent").toDouble());
                lengths.push_back(n.userInfo.value("downloadedLength").toLongLong());
                // The hook runs after both vectors have grown, so it may read lengths.back().
                if (onProgress) onProgress();
            }));
        RKXGlobalData::reset();
        RKXGlobalData::setLogLevel(3);
        connection.setDownloadFolder(dir.filePath("downloads"));
        connection.setAuthKey(kKey, kOffset);
        connection.setAuthorizedHost("127.0.0.1");
        connection.set_iTimeOut(20);
        // The replaced pause notes the requested milliseconds and continues on the next turn of
        // the event loop, so six pauses of 3000 ms cost no real time. With the connection as the
        // timer's context, a continuation still waiting is dropped when the connection is
        // destroyed.
        connection.setPause([this](int ms, std::function<void()> then) {
            pauses.push_back(ms);
            QTimer::singleShot(0, &connection, std::move(then));
        });
    }
    void TearDown() override {
        // The observers capture this fixture, so they must be gone before it is destroyed;
        // removing them first also keeps a notice from the cancelling below out of the vectors.
        for (auto token : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(token);
        qunsetenv("QV_UPDATE_EXTRA_CA");
        connection.cancelConnection();
        server->stop();
    }
    QUrl url(const std::string& path) const { return QUrl(QString::fromStdString(server->url(path))); }

    // The negative default makes a package a group of its own. The second of two versions passes
    // its own size, the group's total and what came before it: 60 MB, 100 MB and 40 MB in the
    // group test.
    void preparePackage(qint64 size, qint64 groupTotal = -1, qint64 doneBefore = 0) {
        connection.setIsDownloadInstaller(true);
        connection.setDataTotalLength(groupTotal < 0 ? size : groupTotal);
        connection.set_itnTotalLength(size);
        connection.set_numDataDownloadLengthForMoreVersion(doneBefore);
    }

    // Runs the event loop until the transfer has reported; the outcome.
    Outcome waitForOutcome(int ms = 60000) {
        QElapsedTimer timer;
        timer.start();
        while (outcomes.empty() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (outcomes.empty()) {
            // The failure is recorded here, and the empty outcome then also fails the caller's
            // check of the name.
            ADD_FAILURE() << "no downloadFinish, downloadError or proxyFailed within " << ms << " ms";
            return {};
        }
        // One outcome is taken and later ones stay queued, so a second wait gets the next report
        // and a check for an empty vector reveals a surplus one.
        Outcome o = outcomes.front();
        outcomes.erase(outcomes.begin());
        return o;
    }
    // Lets the loop run on a little, for notices that must not come.
    void settle() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir dir;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    std::vector<qv::ObserverToken> tokens;
    std::vector<Outcome> outcomes;
    std::vector<QString> savePaths;
    // Percents and lengths grow together in one observer, so the same index in both belongs to the
    // same notice.
    std::vector<double> percents;
    std::vector<qint64> lengths;
    std::vector<int> pauses;
    std::function<void()> onProgress;
    int renewRetries = 0;
    RKXConnectController connection;
};

TEST_F(Downloads, APackageIsFinishedOnlyAtItsSizeAndNamesDoNotCollide) {
    const QByteArray data = packageBytes(300000, 1);
    server->setPackage("/pkg/Setup.zip", data);
    struct Case {
        qint64 expected;
        const char* outcome;
    };
    // The served file has 300000 bytes. An expected 300001 or 299999 fails although the transfer
    // itself completes, and the matching size comes last so that percents.back() below belongs to
    // the finished download.
    const Case cases[] = {{data.size() + 1, "downloadError"},
                          {data.size() - 1, "downloadError"},
                          {data.size(), "downloadFinish"}};
    for (const Case& c : cases) {
        preparePackage(c.expected);
        ASSERT_EQ(connection.beginDownload(url("/pkg/Setup.zip"), "save"), 0);
        const Outcome o = waitForOutcome();
        EXPECT_EQ(o.name, c.outcome) << c.expected;
        EXPECT_TRUE(o.object.isEmpty());
    }
    settle();
    EXPECT_TRUE(outcomes.empty()) << "a short file is never also finished";
    ASSERT_EQ(savePaths.size(), 3u);
    // The two failed downloads leave their files in place, so the next ones take the suffixes _1
    // and _2. The name comes from the URL's last part, not from the "save" argument.
    EXPECT_TRUE(savePaths[0].endsWith("/downloads/Setup.zip"));
    EXPECT_TRUE(savePaths[1].endsWith("/downloads/Setup_1.zip"));
    EXPECT_TRUE(savePaths[2].endsWith("/downloads/Setup_2.zip"));
    EXPECT_EQ(fileContent(savePaths[2]), data);
    EXPECT_EQ(percents.back(), 100.0);

    // A text document answered 404 fails; a package answered 404 fails at its size.
    connection.setIsDownloadInstaller(false);
    ASSERT_EQ(connection.beginDownload(url("/readme/missing.txt"), "save"), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadError");
    server->setFile("/readme/Readme.txt", "Read me.", "text/plain");
    ASSERT_EQ(connection.beginDownload(url("/readme/Readme.txt"), "save"), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadFinish");
    EXPECT_EQ(fileContent(savePaths.back()), "Read me.");
    preparePackage(data.size());
    ASSERT_EQ(connection.beginDownload(url("/pkg/Gone.zip"), "save"), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadError");

    // A return of 1 means that the download was refused before it began: no address, no save name,
    // or an address with plain http.
    EXPECT_EQ(connection.beginDownload(QUrl(), "save"), 1);
    EXPECT_EQ(connection.beginDownload(url("/pkg/Setup.zip"), QString()), 1);
    EXPECT_EQ(connection.beginDownload(QUrl("http://127.0.0.1/pkg/Setup.zip"), "save"), 1);
}

TEST_F(Downloads, ATimedOutPackageIsRetriedThreeTimesAfterThreeSecondsAndAgainWhenAsked) {
    Fault slow = Fault::slow(5000);
    // Zero leaves the fault in force for all requests, as the seven timeouts of this test need.
    slow.times = 0;
    server->server().addFault("/pkg/Slow.zip", slow);
    // One second is well below the server's delay of five, so the timeout comes before an answer.
    connection.set_iTimeOut(1);
    renewRetries = 1;
    preparePackage(1000);
    ASSERT_EQ(connection.beginDownload(url("/pkg/Slow.zip"), "save"), 0);
    Outcome o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    EXPECT_EQ(o.object.value("code").toInt(), RKXConnectController::kErrorTimedOut);
    EXPECT_EQ(server->server().requests("/pkg/Slow.zip").size(), 4u) << "the first try and three retries";
    // The observer renewed the retries once: three more, then the last error.
    o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    // Two rounds of three retries make six pauses, and with the first try that is 1 + 3 + 3 = 7
    // requests.
    EXPECT_EQ(pauses, std::vector<int>(6, 3000));
    EXPECT_EQ(server->server().requests("/pkg/Slow.zip").size(), 7u);
    settle();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(Downloads, AnUntrustedCertificateIsNotRetried) {
    server->setPackage("/pkg/Setup.zip", "data");
    preparePackage(4);
    // A second port of the server presents a certificate from an authority the connection was not
    // told of, so the same package is refused during the TLS handshake.
    const QUrl untrusted(
        QStringLiteral("https://127.0.0.1:%1/pkg/Setup.zip").arg(server->server().unknownAuthorityPort()));
    ASSERT_EQ(connection.beginDownload(untrusted, "save"), 0);
    const Outcome o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    EXPECT_EQ(o.object.value("code").toInt(), RKXConnectController::kErrorServerCertificateUntrusted);
    // Retries go through the pause function, so an empty vector shows that none was tried.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Downloads, AnInterruptedPackageResumesFromItsLastByteAndProgressGoesOn) {
    const qint64 size = 60 * kMB;
    // The cut falls at 50 * 1024 * 1024 bytes, which leaves 10 MB for the second request. The
    // fault strikes one response, so the resumed one runs to the end.
    const qint64 cut = 52428800;
    const QByteArray data = packageBytes(size, 7);
    server->setPackage("/pkg/Big.zip", data);
    server->server().addFault("/pkg/Big.zip", Fault::cut(cut));
    preparePackage(size);
    ASSERT_EQ(connection.beginDownload(url("/pkg/Big.zip"), "save"), 0);
    const Outcome o = waitForOutcome();
    ASSERT_EQ(o.name, "downloadFinish");
    const auto requests = server->server().requests("/pkg/Big.zip");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("range"), "");
    EXPECT_EQ(requests[1].header("range"), "bytes=52428800-");
    EXPECT_EQ(pauses, std::vector<int>({3000}));
    ASSERT_EQ(savePaths.size(), 1u) << "the resumption writes on in the same file";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two arrays of 60 MB.
    EXPECT_TRUE(fileContent(savePaths[0]) == data);
    // A resumption that began counting at zero again would make the lengths drop here.
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
    EXPECT_EQ(lengths.back(), size);
    EXPECT_EQ(percents.back(), 100.0);
}

TEST_F(Downloads, ProgressSpansTheVersionsOfAGroup) {
    const QByteArray first = packageBytes(40 * kMB, 2), second = packageBytes(60 * kMB, 3);
    server->setPackage("/pkg/V1.zip", first);
    server->setPackage("/pkg/V2.zip", second);
    preparePackage(first.size(), 100 * kMB, 0);
    ASSERT_EQ(connection.beginDownload(url("/pkg/V1.zip"), "save"), 0);
    ASSERT_EQ(waitForOutcome().name, "downloadFinish");
    EXPECT_EQ(percents.back(), 40.0);
    // The notices of the first version are discarded so that the index loop and lengths.front()
    // below see the second version alone.
    percents.clear();
    lengths.clear();
    preparePackage(second.size(), 100 * kMB, first.size());
    // The server goes away 10 MB and again 30 MB into the second version, so that the figures at
    // those points are notices of their own whatever the size of the blocks read.
    server->server().addFault("/pkg/V2.zip", Fault::cut(10 * kMB));
    // The faults of a path are used up in the order they were added, and a cut counts the bytes of
    // its own response. The first stops at 40 + 10 = 50 MB of the group, the second at 50 + 20 =
    // 70 MB.
    server->server().addFault("/pkg/V2.zip", Fault::cut(20 * kMB));
    ASSERT_EQ(connection.beginDownload(url("/pkg/V2.zip"), "save"), 0);
    ASSERT_EQ(waitForOutcome().name, "downloadFinish");
    std::map<qint64, double> at;
    for (size_t i = 0; i < lengths.size(); ++i) {
        at[lengths[i]] = percents[i];
        // The percentage is a whole number, cut off and not rounded: 50 MB plus one byte is still
        // 50. The product reaches 10485760000 at the end, so it needs the 64 bits of qint64.
        EXPECT_EQ(percents[i], double(lengths[i] * 100 / (100 * kMB))) << lengths[i];
    }
    // The count is checked first because operator[] on the map would add a missing length with the
    // value 0.
    ASSERT_TRUE(at.count(50 * kMB));
    ASSERT_TRUE(at.count(70 * kMB));
    EXPECT_EQ(at[50 * kMB], 50.0);
    EXPECT_EQ(at[70 * kMB], 70.0);
    EXPECT_GT(lengths.front(), 40 * kMB) << "the figures count the first version";
    EXPECT_EQ(lengths.back(), 100 * kMB);
}

TEST_F(Downloads, AStoppedDownloadContinuesWhereItStood) {
    const QByteArray data = packageBytes(20 * kMB, 5);
    server->setPackage("/pkg/Stop.zip", data);
    preparePackage(data.size());
    bool stopped = false;
    onProgress = [&] {
        // The flag lets the cancelling happen once; without it the first notice after the
        // continuation would stop the download again, since the length is then still above 2 MB.
        if (!stopped && lengths.back() > 2 * kMB) {
            stopped = true;
            connection.cancelConnectionForDownloadCancel(); // the user asked to stop: the question is open
        }
    };
    ASSERT_EQ(connection.beginDownload(url("/pkg/Stop.zip"), "save"), 0);
    QElapsedTimer timer;
    timer.start();
    while (!stopped && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(stopped) << "no progress past 2 MB within 60 s";
    settle();
    EXPECT_TRUE(outcomes.empty()) << "a paused download reports nothing";
    connection.downloadContinueAfterCancel(); // the question's other button
    ASSERT_EQ(waitForOutcome().name, "downloadFinish");
    const auto requests = server->server().requests("/pkg/Stop.zip");
    ASSERT_EQ(requests.size(), 2u);
    // rfind at position 0 tests for a prefix. The offset itself depends on how much had arrived at
    // the stop, so the comparison of the whole file below proves that it was right.
    EXPECT_EQ(requests[1].header("range").rfind("bytes=", 0), 0u);
    EXPECT_TRUE(fileContent(savePaths.at(0)) == data);
}

TEST_F(Downloads, TheStandInsFaultsEndThePackageWithAnError) {
    const QByteArray data = packageBytes(2 * kMB, 9);
    server->setPackage("/pkg/Ranges.zip", data);
    // A server that ignores the range of the resumption sends the whole file again: too long.
    server->server().addFault("/pkg/Ranges.zip", Fault::cut(kMB));
    server->server().addFault("/pkg/Ranges.zip", Fault::of(Fault::IgnoreRange));
    preparePackage(data.size());
    ASSERT_EQ(connection.beginDownload(url("/pkg/Ranges.zip"), "save"), 0);
    Outcome o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    // An error of size carries no object, while a network error carries one with its code; that
    // tells the two apart here.
    EXPECT_TRUE(o.object.isEmpty());
    // The first response left 1 MB, and the full 2 MB of the second were appended to it.
    EXPECT_EQ(QFile(savePaths.back()).size(), 3 * kMB);

    // A server gone for good: three retries, then the error with its code.
    server->setPackage("/pkg/Gone.zip", data);
    server->server().addFault("/pkg/Gone.zip", Fault::cut(kMB / 2));
    Fault gone = Fault::of(Fault::Drop);
    // The cut is used up by the first request, and from then on the drop meets each retry.
    gone.times = 0;
    server->server().addFault("/pkg/Gone.zip", gone);
    // The first half of the test has already recorded a pause, so the vector is emptied before the
    // three are counted.
    pauses.clear();
    preparePackage(data.size());
    ASSERT_EQ(connection.beginDownload(url("/pkg/Gone.zip"), "save"), 0);
    o = waitForOutcome();
    EXPECT_EQ(o.name, "downloadError");
    EXPECT_EQ(o.object.value("code").toInt(), RKXConnectController::kErrorNetworkConnectionLost);
    EXPECT_EQ(pauses.size(), 3u);
}

TEST_F(Downloads, TheAuthorisationGoesOnlyToTheInstallDocumentsHost) {
    const QByteArray data = packageBytes(kMB, 4);
    server->setPackage("/pkg/Auth.zip", data, "user:s3cret");
    preparePackage(data.size());
    ASSERT_EQ(connection.beginDownloadByAuth(url("/pkg/Auth.zip"), "save", scramble("user:wrong")), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadError");
    ASSERT_EQ(connection.beginDownloadByAuth(url("/pkg/Auth.zip"), "save", scramble("user:s3cret")), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadFinish");
    auto requests = server->server().requests("/pkg/Auth.zip");
    // One request for each call shows that a refused authorisation is not tried again by itself.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("authorization"),
              "Basic " + QByteArray("user:s3cret").toBase64().toStdString());

    // Resumed with the authorisation after bytes arrived.
    server->server().addFault("/pkg/Auth.zip", Fault::cut(kMB / 2));
    preparePackage(data.size());
    ASSERT_EQ(connection.beginDownloadByAuth(url("/pkg/Auth.zip"), "save", scramble("user:s3cret")), 0);
    EXPECT_EQ(waitForOutcome().name, "downloadFinish");
    requests = server->server().requests("/pkg/Auth.zip");
    ASSERT_EQ(requests.size(), 4u);
    // Half of 1 MB is 524288 bytes, where the fault cut the third request.
    EXPECT_EQ(requests[3].header("range"), "bytes=524288-");
    EXPECT_FALSE(requests[3].header("authorization").empty());

    // Another host, or plain HTTP, gets nothing.
    connection.setAuthorizedHost("updates.example.invalid");
    EXPECT_EQ(connection.beginDownloadByAuth(url("/pkg/Auth.zip"), "save", scramble("user:s3cret")), 1);
    // The count is still four, so the refusal came before a connection was asked for anything.
    EXPECT_EQ(server->server().requests("/pkg/Auth.zip").size(), 4u);
}

} // namespace
