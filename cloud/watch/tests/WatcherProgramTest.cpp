// The cloud notification watcher as the home application starts it: the real QCloudWatch on the
// test's private buses, with the cloud service, the desktop's secret store, notification server and
// login manager played by their stand-ins, bus peers as the home application and the registration
// engine, a recording launcher in place of the home application, and its restart timer's seconds
// shortened (QV_CLOUDWATCH_SECOND_MS). What it did is read from the stand-ins and its log.

#include "FakeNotificationServer.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeLogind.h"
#include "qv/testing/FakeSecretService.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using qv::cloud::QVDazuQCloudUtil;
namespace c = qv::cloud;

namespace {

struct SystemBusEnvironment : ::testing::Environment {
    // GoogleTest runs this before any suite is set up, so the system bus is there when
    // SetUpTestSuite() creates the login manager's double. A failure here keeps the tests from
    // running.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    }
};
::testing::Environment* const kSystemBus = ::testing::AddGlobalTestEnvironment(new SystemBusEnvironment);

// CloudServer is created with this pair, and writeCloudInfo() always writes it as the fallback.
// The two uses must agree, or the renewal with the fallback credential would be refused as well.
constexpr char kClientId[] = "5A6B7C8D9E0F11223344556677889900AABBCCDDEEFF00112233445566778899";
constexpr char kClientSecret[] = "99887766554433221100FFEEDDCCBBAA00998877665544332211FFEEDDCCBBAA";
// One second of the restart timer lasts 20 ms here: the 30 s wait takes about 600 ms and the 1 s
// wait 20 ms. The log still names the unshortened seconds, which the tests look for.
constexpr char kSecondMs[] = "20";

QString machineFolder(const char* sub) {
    const QString dir = QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/" + sub;
    QDir().mkpath(dir);
    return dir;
}

// The watcher and its log.
class Watcher {
public:
    explicit Watcher(const QStringList& extraEnvironment = {}) {
        QStringList extra = extraEnvironment;
        extra << QStringLiteral("QV_CLOUDWATCH_SECOND_MS=") + kSecondMs;
        // The test's own environment, less what the extra entries set.
        QStringList environment;
        // The environment is copied when the watcher is created, so it holds the XDG_CONFIG_HOME
        // that SetUp() has just set. A Watcher made earlier would look in another test's folder.
        for (char** e = environ; *e; ++e) {
            const QString entry = QString::fromLocal8Bit(*e);
            // The name keeps its "=", so only whole names match: an extra "LANG=ja_JP.UTF-8"
            // replaces the entry "LANG=C" but leaves "LANGUAGE=en" alone. Without the filter a
            // variable would appear twice in the child's environment.
            const QString name = entry.section(u'=', 0, 0) + u'=';
            if (std::none_of(extra.begin(), extra.end(),
                             [&](const QString& x) { return x.startsWith(name); }))
                environment << entry;
        }
        environment << extra;
        // The watcher's log sink writes to stderr; merging it into the output is what brings the
        // log lines into takeOutput().
        started = process.start(QStringLiteral(QV_CLOUDWATCH_PATH), {},
                                {environment, qv::testing::ChildErrors::Merged});
    }
    ~Watcher() { process.terminate(5000); }
    // Counts over the whole log since the start, so expected numbers grow through a test. The
    // pattern is a regular expression, so a literal full stop is written "\\.".
    int count(const QString& pattern) {
        return int(QString::fromUtf8(log).count(QRegularExpression(pattern)));
    }
    // Reads the log, serving this test's events, until `done` or the bound.
    bool until(const std::function<bool()>& done, int boundMs = 30000) {
        return qv::testing::waitUntil(
            [&] {
                // Output enters `log` only here, so count() sees nothing newer than the last wait.
                // A test that has waited for something on the server's side may have to wait for
                // the log line as well.
                process.waitForOutput(10);
                log += process.takeOutput();
                return done();
            },
            qv::testing::programBoundMs(boundMs));
    }
    bool logged(const QString& pattern, int times = 1) {
        // `times` is the total since the start and not the number of new lines: after two
        // sessions, the third is awaited with 3. More matches than asked for also satisfy it.
        return until([&] { return count(pattern) >= times; });
    }
    qv::testing::ChildProcess process;
    QByteArray log;
    bool started = false;
};

class CloudWatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // These three are shared by all tests of the suite, while the notification server and the
        // bus peers are made anew for each test. What the shared ones gather has to be reset in
        // SetUp() and TearDown().
        secrets = new qv::testing::FakeSecretService;
        cloud = new qv::cloudsim::CloudServer({qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
        logind = new qv::testing::FakeLogind;
        // The watcher's log at INFO, where it names each step and message.
        const QString settings = QString::fromStdString(qv::paths::suiteSupportDir());
        QDir().mkpath(settings);
        ASSERT_TRUE(qv::plist::writePlist(settings + "/QVLog.plist", QVariantMap{{"LogLevel", 4}},
                                          qv::plist::Format::Xml));
    }
    static void TearDownTestSuite() {
        delete logind;
        delete cloud;
        delete secrets;
    }
    void SetUp() override {
        ASSERT_TRUE(secrets->isValid());
        ASSERT_TRUE(logind->isValid());
        // The server starts with the first test and then keeps its port. Its recorded requests are
        // cleared each time, so the sizes the tests compare count only their own requests.
        if (cloud->port() == 0) {
            ASSERT_TRUE(cloud->start());
        }
        cloud->clearRequests();
        cloud->clearFaults();
        ASSERT_TRUE(notifications.start());
        qv::keychain::setDefaultStore(nullptr);
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        // Follows the start of the server because the file contains its address, and precedes any
        // Watcher, which reads the file.
        writeCloudInfo(kClientId);
        // The peers own the register names of the home application and the registration engine and
        // record what is sent to them. Their presence also counts: a test resets `home` to play a
        // home application that isn't running.
        home = std::make_unique<qv::testing::BusPeer>("QuvindraDazuMain",
                                                      QStringList{"--name", "QVXPC_PROCESS_DAZU"}, QString());
        engine = std::make_unique<qv::testing::BusPeer>(
            "QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE"}, QString());
        ASSERT_TRUE(home->ready());
        ASSERT_TRUE(engine->ready());
    }
    void TearDown() override {
        // The file and the keyring items lie outside the per-test configuration folder and would
        // otherwise be found by the next test.
        QFile::remove(machineFolder("Config") + "/CloudInfo.plist");
        secrets->clear();
    }
    // Only the primary id varies. With another id than kClientId the server refuses the first
    // credential, while the fallback keys still hold the pair it accepts.
    void writeCloudInfo(const char* clientId) {
        ASSERT_TRUE(qv::plist::writePlist(
            machineFolder("Config") + "/CloudInfo.plist",
            QVariantMap{{"CloudURL", QString::fromStdString(cloud->baseUrl())},
                        {"ClientID", clientId},
                        {"ClientSecret", kClientSecret},
                        {"FallbackClientID", kClientId},
                        {"FallbackClientSecret", kClientSecret},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(cloud->authorityPem())}},
            qv::plist::Format::Xml));
    }
    // A user signed in with an account whose notices of every kind are on: the access token.
    static QString signedIn() {
        const auto [access, refresh] = cloud->issueTokens();
        EXPECT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
        const QString base = QString::fromStdString(cloud->baseUrl());
        // The service address is stored without its last character, the slash, so the watcher has
        // to add it before it appends a path. A second call issues new tokens and overwrites the
        // stored ones, which plays a newer sign-in.
        EXPECT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(
            QVariantMap{{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                        {c::QCLOUDINFO_KEY_QCLOUDURL, base.chopped(1)},
                        {c::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                        {c::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                        {c::QCLOUDINFO_KEY_REGIONURL, base},
                        {c::QCLOUDINFO_KEY_AUTHURL, base},
                        {c::QCLOUDINFO_KEY_USERLOCALE, "ja_JP"},
                        {"NotifyScanDataSave", true},
                        {"NotifyScanError", true},
                        {"NotifyScanDataFinish", true},
                        {"NotifyScanDataRegister", true}}));
        return QString::fromStdString(access);
    }
    // Counts the connection requests at the notification listener since SetUp(). The number only
    // grows, so a rebuilt session shows as one more even though openSockets() is 1 before and
    // after.
    static size_t handshakes() {
        size_t n = 0;
        for (const auto& r : cloud->requests())
            if (r.listener == "notify") ++n;
        return n;
    }
    static void post(const char* suffix) {
        ASSERT_TRUE(qv::notify::postNotification(QLatin1String(qv::kSuitePrefix) + QLatin1String(suffix)));
    }
    // The watcher, once its session is open.
    std::unique_ptr<Watcher> connected(const QStringList& environment = {}) {
        auto watcher = std::make_unique<Watcher>(environment);
        EXPECT_TRUE(watcher->started);
        // Both sides are awaited: the server may count the socket before the watcher has handled
        // its connected signal and logged it. The watcher is returned even on failure, so callers
        // check HasFailure() before they go on.
        EXPECT_TRUE(watcher->until([&] {
            return cloud->openSockets() == 1 && watcher->count("WebSocket open") >= 1;
        })) << watcher->log.constData();
        return watcher;
    }
    static QByteArray message(const QString& type, const QString& key, const QVariantMap& change = {}) {
        // Carries all ten members as strings, since the watcher drops a message that lacks one.
        // `change` replaces single members by key, as the click test does with "document".
        QVariantMap m{{"msgKey", key},  {"type", type},         {"detail", "E123"}, {"document", "doc-42"},
                      {"userId", "u1"}, {"invoker", "scanner"}, {"pages", "12"},    {"serviceName", "Drive"},
                      {"docType", "1"}, {"sheets", "3"}};
        for (auto it = change.begin(); it != change.end(); ++it)
            m.insert(it.key(), it.value());
        return QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact);
    }
    // Sends `text`, then a notice of its own; the bodies shown in between (the notices `text` made).
    QStringList shownFor(Watcher& watcher, const QByteArray& text) {
        // The counter is static so that a sentinel's text is not used again by a later call, which
        // could otherwise take an old notice for its own.
        static int sentinels = 0;
        const QString sentinel = QStringLiteral("sentinel %1").arg(++sentinels);
        const size_t before = notifications.calls.size();
        cloud->sendToSockets(text);
        cloud->sendToSockets(message("info", sentinel));
        QStringList bodies;
        const bool seen = watcher.until([&] {
            for (size_t i = before; i < notifications.calls.size(); ++i)
                if (notifications.calls[i].body == sentinel) return true;
            return false;
        });
        EXPECT_TRUE(seen) << "the sentinel notice:\n" << watcher.log.constData();
        for (size_t i = before; i < notifications.calls.size() && notifications.calls[i].body != sentinel;
             ++i)
            bodies << notifications.calls[i].body;
        return bodies;
    }

    static qv::testing::FakeSecretService* secrets;
    static qv::cloudsim::CloudServer* cloud;
    static qv::testing::FakeLogind* logind;
    qv::testing::FakeNotificationServer notifications;
    std::unique_ptr<qv::testing::BusPeer> home, engine;
};

qv::testing::FakeSecretService* CloudWatch::secrets = nullptr;
qv::cloudsim::CloudServer* CloudWatch::cloud = nullptr;
qv::testing::FakeLogind* CloudWatch::logind = nullptr;

TEST_F(CloudWatch, OneWatcherOpensTheSessionOfTheSignedInUser) {
    const QString token = signedIn();
    auto watcher = connected();
    if (HasFailure()) return;
    const auto checks = cloud->requests("/api/v5/mobiledevice");
    // A single check shows that the stored token was accepted at once; a refresh would have led to
    // a second one, as in the test of the refused client.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].header("authorization"), "Bearer " + token.toStdString());
    EXPECT_EQ(cloud->requests("/api/notificationserverurl/ja_JP").size(), 1u);
    const auto handshake = cloud->requests("/api");
    ASSERT_EQ(handshake.size(), 1u);
    EXPECT_EQ(handshake[0].listener, "notify");
    EXPECT_EQ(handshake[0].query, "client_type=12");
    EXPECT_EQ(handshake[0].header("authorization"), "Bearer " + token.toStdString());
    // A second instance ends at once with 0; the first keeps its session.
    Watcher second;
    ASSERT_TRUE(second.started);
    ASSERT_TRUE(second.until([&] { return second.process.waitForFinished(0); }));
    EXPECT_EQ(second.process.exitCode(), 0);
    // The wait ends as soon as the process has finished, so output may still be unread; it is
    // fetched before the log is searched.
    second.log += second.process.takeOutput();
    EXPECT_EQ(second.count("A same application has been already launched"), 1) << second.log.constData();
    EXPECT_EQ(cloud->openSockets(), 1);
    EXPECT_EQ(handshakes(), 1u);
    EXPECT_FALSE(watcher->log.contains(token.toUtf8())) << "no token in the log";
}

// The counts run on through the whole test. The timer is armed for "SocketOpen" (1), the drop (2),
// the wake (3) and "LogIn" (4), but neither for the server's normal close nor for "LogOut". Each
// arming brings one more handshake, from 1 to 5. A step inserted in between shifts all numbers
// after it.
TEST_F(CloudWatch, TheSuitesNotificationsAndTheServersClosesDecideWhenTheSessionIsRebuilt) {
    signedIn();
    auto watcher = connected();
    if (HasFailure()) return;
    // "SocketOpen" while connected: a normal close, the store read again, a new session 1 s later.
    post(qv::cloud::MONITORING_NOTIFICATION_NAME_SOCKETOPEN_SUFFIX);
    ASSERT_TRUE(watcher->until([&] { return handshakes() == 2 && cloud->openSockets() == 1; }))
        << watcher->log.constData();
    ASSERT_EQ(cloud->socketCloses().size(), 1u);
    EXPECT_EQ(cloud->socketCloses()[0].code, 1000);
    EXPECT_EQ(cloud->socketCloses()[0].reason, "Normal Closure");
    EXPECT_EQ(watcher->count("The restart timer is armed for 1 s\\."), 1);
    EXPECT_GE(watcher->count("serverInfoInit start"), 2) << "the store is read again";
    // The server knows of the session before the watcher has logged it. Waiting for the line makes
    // sure that the drop below hits a session the watcher regards as open.
    ASSERT_TRUE(watcher->logged("WebSocket open", 2));

    // The connection drops (1006): an error, and a new session 30 s later.
    cloud->closeSockets(1006);
    ASSERT_TRUE(watcher->until([&] { return handshakes() == 3 && cloud->openSockets() == 1; }))
        << watcher->log.constData();
    // The watcher received no close frame, so it supplies the code 1006 itself and logs an empty
    // reason.
    EXPECT_EQ(watcher->count("WebSocket abnormal close\\. code: 1006 reason: "), 1)
        << watcher->log.constData();
    EXPECT_EQ(watcher->count("The restart timer is armed for 30 s\\."), 1);
    ASSERT_TRUE(watcher->logged("WebSocket open", 3));

    // The server ends the session normally: no new one.
    cloud->closeSockets(1000, "bye");
    ASSERT_TRUE(watcher->logged("WebSocket normal close\\.")) << watcher->log.constData();
    // Still 2, from "SocketOpen" and the drop: code 1000 is only logged and posts no error that
    // could arm the timer.
    EXPECT_EQ(watcher->count("The restart timer is armed"), 2) << "nothing is armed after a normal close";
    // A wake from sleep rebuilds it 30 s later.
    logind->prepareForSleep(true);
    // The sleep signal comes in pairs, true before and false after. The wake handler is expected
    // to have run once for the two.
    logind->prepareForSleep(false);
    ASSERT_TRUE(watcher->until([&] { return handshakes() == 4 && cloud->openSockets() == 1; }))
        << watcher->log.constData();
    EXPECT_EQ(watcher->count("didReceivedWakeNote start"), 1);
    ASSERT_TRUE(watcher->logged("WebSocket open", 4));

    // "LogIn" while connected: closed, and 30 s later open again; "LogOut": closed for good.
    post(qv::cloud::MONITORING_NOTIFICATION_NAME_LOGIN_SUFFIX);
    ASSERT_TRUE(watcher->until([&] { return handshakes() == 5 && cloud->openSockets() == 1; }))
        << watcher->log.constData();
    ASSERT_TRUE(watcher->logged("WebSocket open", 5));
    const size_t secretsBefore = secrets->items().size();
    post(qv::cloud::MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX);
    ASSERT_TRUE(watcher->until([&] { return cloud->openSockets() == 0; })) << watcher->log.constData();
    // The closed socket alone doesn't tell whether the tokens have been dealt with already, so the
    // end of the handler is awaited before the store is read.
    ASSERT_TRUE(watcher->logged("didLogOut end"));
    EXPECT_EQ(watcher->count("The restart timer is armed"), 4) << watcher->log.constData();
    // The signed-out tokens are blanked: the store reads them empty and their keyring items are gone.
    for (const char* key : {c::QCLOUDINFO_KEY_ACCESSTOKEN, c::QCLOUDINFO_KEY_REFRESHTOKEN})
        EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist(key).value_or(QVariant()).toString(), "") << key;
    // Exactly two keyring items are gone, those of the access and the refresh token. The count was
    // taken just before "LogOut", so items that have nothing to do with the sign-out would show up
    // as a difference.
    EXPECT_EQ(secrets->items().size() + 2, secretsBefore);
}

TEST_F(CloudWatch, ASignOutKeepsTheTokensOfASignInMadeSince) {
    signedIn();
    auto watcher = connected();
    if (HasFailure()) return;
    // Another program signed in anew before the watcher heard of the sign-out.
    const QString newer = signedIn();
    post(qv::cloud::MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX);
    ASSERT_TRUE(watcher->logged("didLogOut end")) << watcher->log.constData();
    EXPECT_EQ(watcher->count("The store holds the tokens of a newer sign-in; they are kept\\."), 1)
        << watcher->log.constData();
    EXPECT_EQ(
        QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACCESSTOKEN).value_or(QVariant()).toString(),
        newer);
}

TEST_F(CloudWatch, ARefusedClientRenewsTheTokenOnceMoreWithTheFallbackCredential) {
    const QString old = signedIn();
    // Both changes come before the watcher starts. Its first check then gets 401, the refresh with
    // the primary id is refused, the one with the fallback succeeds and the check is repeated: two
    // refreshes and two checks in all.
    cloud->expireAccessTokens();
    writeCloudInfo("0000000000000000000000000000000000000000000000000000000000000000");
    auto watcher = connected();
    if (HasFailure()) return;
    const auto refreshes = cloud->requests("/api/oauth2/token");
    ASSERT_EQ(refreshes.size(), 2u) << watcher->log.constData();
    EXPECT_NE(refreshes[0].header("authorization"), refreshes[1].header("authorization"));
    EXPECT_EQ(refreshes[1].header("authorization"),
              "Basic " + QByteArray(QByteArray(kClientId) + ":" + kClientSecret).toBase64().toStdString());
    EXPECT_TRUE(refreshes[1].body.startsWith("grant_type=refresh_token&refresh_token="));
    // The new tokens are in the store (the keyring), and the session runs on the new one.
    const QString renewed =
        QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACCESSTOKEN).value_or(QVariant()).toString();
    EXPECT_FALSE(renewed.isEmpty());
    EXPECT_NE(renewed, old);
    // The handshake is made only after the renewal, so its header has to show the new token; the
    // expired one here would mean that the session was opened from old values.
    EXPECT_EQ(cloud->requests("/api")[0].header("authorization"), "Bearer " + renewed.toStdString());
    EXPECT_EQ(cloud->requests("/api/v5/mobiledevice").size(), 2u) << "the check once more after the refresh";
}

TEST_F(CloudWatch, EachMessageBecomesTheNoticeAndTheBusMessagesOfItsRow) {
    signedIn();
    auto watcher = connected();
    if (HasFailure()) return;
    // What is no event shows nothing.
    for (const QByteArray& text :
         {QByteArray("ping"), QByteArray(""), QByteArray("[1, 2]"), QByteArray("SUCCESS")})
        EXPECT_TRUE(shownFor(*watcher, text).isEmpty()) << text.constData();
    EXPECT_EQ(watcher->count("WebSocket recv: ping"), 1);
    EXPECT_EQ(watcher->count("WebSocket recv: none"), 1);
    // Two of the four texts count: "[1, 2]" is JSON but no object, and "SUCCESS" is no JSON at
    // all. "ping" and the empty text are recognized before any parsing.
    EXPECT_EQ(watcher->count("Type conversion failed: receiveCommand jsonDic"), 2);

    struct Row {
        const char* what;
        QByteArray text;
        QStringList shown;
    };
    // The rows run in this order on one session, and the bus records checked below depend on it.
    // In the last row only the first two "%@" are replaced, by the service name and the page
    // count; the third and the other signs stay as text, and the free text of an info message
    // stays whole.
    const Row rows[] = {
        {"a document, the type in capitals",
         message("SUCCESS", "notice_success_document"),
         {"A document of 12 pages was saved to Drive."}},
        {"a save error",
         message("error", "Notice_ERR_Save"),
         {"The scan could not be saved to Drive (E123)."}},
        {"an expired sign-in",
         message("info", "Notice_INFO_TokenExpired"),
         {"The sign-in to Drive has expired. Sign in to Drive again."}},
        {"no pages left",
         message("info", "Notice_INFO_CountZero"),
         {"No pages are left for text recognition this month."}},
        {"AI pages used up", message("info", "Notice_INFO_AiPageZero"), {}},
        {"free text", message("info", "Maintenance tonight %@ %d"), {"Maintenance tonight %@ %d"}},
        {"two placeholders of the service",
         message("success", "Sent to %@ (%@ pages) %@ %d %n"),
         {"Sent to Drive (12 pages) %@ %d %n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(shownFor(*watcher, row.text), row.shown);
    }
    // The notices are shown by another service than the bus messages reach, so seeing the sentinel
    // proves nothing about the peers. Their records are read only once they have caught up.
    ASSERT_TRUE(home->caughtUp());
    ASSERT_TRUE(engine->caughtUp());
    const auto updates = home->records("ACTION_QCLOUD_UPDATE");
    // Three of the seven rows send an update: the saved document (true), the save error (false)
    // and the free success text (true). The info rows and the sentinels, which are of type "info"
    // too, send none.
    ASSERT_EQ(updates.size(), 3u) << watcher->log.constData();
    EXPECT_EQ(updates[0].value("UPDATE_STATUS"), QVariant(true));
    EXPECT_EQ(updates[1].value("UPDATE_STATUS"), QVariant(false));
    EXPECT_EQ(updates[2].value("UPDATE_STATUS"), QVariant(true));
    EXPECT_EQ(updates[0].value("SRC_NAME").toString(), "QVXPC_PROCESS_QCLOUD");
    EXPECT_EQ(home->records("ACTION_DAZU_QCLOUD_PDFPAGES_ERROR").size(), 1u);
    const QVariantMap record = qv::plist::readPlist(QString::fromStdString(qv::paths::suiteSupportDir()) +
                                                    "/Notice/DataExtractExcess.plist")
                                   .toMap();
    EXPECT_EQ(record.value("Qcloud PdfPages Error").toInt(), 1);
    // The message about the AI pages shows no notice but goes to the registration engine, with its
    // key and a session id in the form of an upper-case UUID.
    const auto aiPages = engine->records("ACTION_NOTICE_AIPAGE");
    ASSERT_EQ(aiPages.size(), 1u);
    EXPECT_EQ(aiPages[0].value("INFO").toString(), "Notice_INFO_AiPageZero");
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(aiPages[0].value("SESSIONID").toString())
                    .hasMatch());

    // The user turned success notices off: none, and no update; errors still show.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("NotifyScanDataSave", false));
    EXPECT_TRUE(shownFor(*watcher, message("success", "Notice_SUCCESS_Document")).isEmpty());
    EXPECT_EQ(shownFor(*watcher, message("error", "Notice_ERR_Save2")).size(), 1);
    ASSERT_TRUE(home->caughtUp());
    // The earlier 3 plus one from the error: a success message whose notice is turned off also
    // leaves out the update.
    EXPECT_EQ(home->records("ACTION_QCLOUD_UPDATE").size(), 4u) << "only the error's";
    // The log names the message's type and key, never its texts.
    EXPECT_FALSE(watcher->log.contains("Drive")) << watcher->log.constData();
}

TEST_F(CloudWatch, TheNoticesSpeakTheUsersLanguage) {
    signedIn();
    struct Row {
        QStringList environment;
        const char* key;
        QString shown;
    };
    const Row rows[] = {
        // Arabic has no texts of its own: English, with the page count in Arabic digits.
        {{"LANGUAGE=ar", "LANG=ar_EG.UTF-8", "LC_ALL=ar_EG.UTF-8"},
         "Notice_SUCCESS_Document",
         QString::fromUtf8("A document of \u0661\u0662 pages was saved to Drive.")},
        {{"LANGUAGE=ja", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"},
         "Notice_SUCCESS_Document",
         QString::fromUtf8("12ページの文書をDriveに保存しました。")},
        {{"LANGUAGE=ja", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8"},
         "Notice_INFO_TokenExpired",
         QString::fromUtf8(
             "Driveへのサインインの有効期限が切れました。Driveにもう一度サインインしてください。")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.environment.join(' ').toStdString() + " " + row.key);
        // Each row needs a watcher of its own, because the language comes from the environment the
        // process is started with.
        auto watcher = connected(row.environment);
        if (HasFailure()) return;
        // The type is the middle part of the key in lower case: "Notice_SUCCESS_Document" gives
        // "success", "Notice_INFO_TokenExpired" gives "info".
        const QString type = QString::fromLatin1(row.key).section('_', 1, 1).toLower();
        EXPECT_EQ(shownFor(*watcher, message(type, row.key)), QStringList{row.shown});
        watcher.reset();
        // connected() waits for exactly one open socket. If the old session were still counted,
        // the next row could take it for its own.
        ASSERT_TRUE(qv::testing::waitUntil([&] { return cloud->openSockets() == 0; },
                                           qv::testing::programBoundMs(10000)))
            << "the watcher's session to end";
    }
}

TEST_F(CloudWatch, AClickOpensTheHomeApplicationOnTheDocument) {
    signedIn();
    const QString launches = QString::fromStdString(qv::testing::testRoot()) + "/launches.txt";
    // A file left from an earlier run would add to the line count awaited at the end.
    QFile::remove(launches);
    const QString registry = QString::fromStdString(qv::testing::testRoot()) + "/launch-registry.json";
    {
        // The block closes the file, and so writes it out, before the watcher is started with its
        // path. The entry names a helper that records its arguments in `launches` instead of the
        // real home application.
        QFile f(registry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject::fromVariantMap(
                                  {{"jp.co.quelt.QuvindraDazu",
                                    QVariantMap{{"executable", QV_FAKEHELPER_PATH},
                                                {"arguments", QStringList{"--record", launches}},
                                                {"registerName", "QVXPC_PROCESS_DAZU"}}}}))
                    .toJson());
    }
    auto watcher = connected({"QV_LAUNCH_REGISTRY=" + registry});
    if (HasFailure()) return;
    // Clicks the newest notice showing `body`.
    auto click = [&](const QString& body) {
        // 0 stands for not found. The loop goes on after a match, so with several notices of the
        // same text the last one listed is clicked; the test shows the document notice twice.
        uint id = 0;
        for (const auto& [listedId, shown] : notifications.listed)
            if (shown.body == body) id = listedId;
        ASSERT_NE(id, 0u) << body.toStdString();
        notifications.click(id);
    };
    const QString document = "A document of 12 pages was saved to Drive.";
    // The home application runs: it is told to open the document in cloud mode.
    ASSERT_EQ(shownFor(*watcher, message("success", "Notice_SUCCESS_Document")).size(), 1);
    click(document);
    ASSERT_TRUE(watcher->logged("Quvindra Zove is running\\.")) << watcher->log.constData();
    ASSERT_TRUE(home->caughtUp());
    // With the home application on the bus, the click sends it one message with the document's id
    // and launches nothing.
    const auto opened = home->records("ACTION_QCLOUD_OPENCLOUDMODE");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].value("document_id").toString(), "doc-42");

    // It does not run: it is launched on the document; a document that is no id is not handed on.
    home.reset();
    // The same message and click again, now with the home peer gone, so that the launch branch is
    // taken.
    ASSERT_EQ(shownFor(*watcher, message("success", "Notice_SUCCESS_Document")).size(), 1);
    click(document);
    ASSERT_TRUE(watcher->logged("Launch Quvindra Zove success\\.")) << watcher->log.constData();
    ASSERT_EQ(
        shownFor(*watcher, message("hold", "Notice_HOLD_ReleaseHold", {{"document", "x; rm -rf /"}})).size(),
        1);
    click("Scans are waiting to be saved. Open the home application to save them.");
    ASSERT_TRUE(watcher->logged("Launch Quvindra Zove success\\.", 2)) << watcher->log.constData();
    // The launched helper writes its line in its own time, after the watcher has logged the
    // launch, so the file is polled until both lines are complete.
    ASSERT_TRUE(watcher->until([&] {
        QFile f(launches);
        return f.open(QIODevice::ReadOnly) && f.readAll().count('\n') >= 2;
    }));
    QFile f(launches);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // section() from field 1 on leaves out the first field of the record and keeps the arguments.
    // The first launch hands on "doc-42"; the second was clicked with "x; rm -rf /" as its
    // document and has no arguments left.
    EXPECT_EQ(lines[0].section('\t', 1), "-showOptions\t1024\tdoc-42");
    EXPECT_EQ(lines[1].section('\t', 1), "") << "no document goes on";
}

} // namespace
