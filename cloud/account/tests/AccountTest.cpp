// The home application's cloud client against the cloud stand-in on 127.0.0.1: its build of the
// queue and of the reply dispatch, its start and checks, and its synchronous calls. Each test has
// its own data folders (the machine-wide cloud information file names the stand-in and its test
// authority) and an in-memory keyring.

#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVDazuQCloudAccountPage.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <mutex>
#include <thread>

namespace c = qv::cloud;
namespace a = qv::cloud::account;
using c::QVDazuQCloudController;
using c::QVDazuQCloudQueController;
using c::QVDazuQCloudUtil;

namespace {

constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";
// The reply notices are matched by these exact strings, spelling included. Tests post them by hand
// to drive the dispatch, and one test observes kSuccess to time a reply.
const QString kSuccess = QStringLiteral("QCloudDidSuccessfullReceiveDataNotification");
const QString kError = QStringLiteral("QCloudDidReceiveErrorNotification");

// One server serves the whole program and starts at first use. Faults, canned replies and users
// therefore outlive the test that set them: SetUp clears the faults and the recorded requests,
// while replies have to be cleared by the test or fixture that set them.
qv::cloudsim::CloudServer& server() {
    static std::unique_ptr<qv::cloudsim::CloudServer> s;
    if (!s) {
        s = std::make_unique<qv::cloudsim::CloudServer>(
            qv::cloudsim::Options{qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
        std::string error;
        if (!s->start(&error)) ADD_FAILURE() << error;
    }
    return *s;
}

QString base() {
    return QString::fromStdString(server().baseUrl());
}

std::mutex g_linesMutex;
std::vector<std::string> g_lines;
void collect(int, const char* text) {
    std::lock_guard lock(g_linesMutex);
    g_lines.emplace_back(text);
}
int countLines(const std::string& text) {
    std::lock_guard lock(g_linesMutex);
    int n = 0;
    for (const auto& line : g_lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

// The limit passes through programBoundMs, so callers give plain milliseconds. Events of the
// calling thread are turned during the wait, which the tests need because successful replies
// arrive on the main thread.
bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    return qv::testing::waitUntil(done, qv::testing::programBoundMs(ms));
}

// What one reply callback received.
struct Received {
    // A failed look-up is delivered off the main thread, so the callback and count() share this
    // lock. The tests read the other fields without it, which relies on count() having shown the
    // call first.
    std::mutex lock;
    int calls = 0;
    bool onMainThread = false;
    bool ok = false;
    // Starts at a value no test expects, so a callback that did not run cannot pass for one that
    // reported 0.
    int fileError = -1;
    qv::Notification note;
    // The returned callback points back at this object, so the object must outlive any reply that
    // can still arrive.
    c::ReplyCallback callback() {
        return [this](const qv::Notification& n, bool result, int error) {
            std::lock_guard guard(lock);
            ++calls;
            onMainThread = qv::isMainThread();
            ok = result;
            fileError = error;
            note = n;
        };
    }
    int count() {
        std::lock_guard guard(lock);
        return calls;
    }
};

// Gives each test a client with nothing left over: a new configuration folder, an empty keyring,
// cleared connection information and a new shared controller. Helpers put the store into a
// signed-in state and read it back. After writing to the store a test usually calls initRestFrmwk,
// so that the client starts from what is there now.
class Account : public ::testing::Test {
protected:
    static void SetUpTestSuite() { a::useHomeApplicationBuild(); }
    // One test calls this by hand for each of its cases, so the steps replace state and do not add
    // to it. The order counts: keyring and information file have to be in place before the
    // controller is made.
    void SetUp() override {
        server().clearFaults();
        server().clearRequests();
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        m_keyring = std::make_shared<qv::keychain::InMemoryStore>();
        qv::keychain::setDefaultStore(m_keyring);
        writeCloudInfo();
        clearConnectInfo();
        QCoreApplication::setApplicationVersion("3.1.0"); // the home application's own version
        // A new shared controller reads the cloud information file of this test.
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        // The locale ends up in request paths such as /api/region/ja_JP, which regionLookups and
        // the canned replies rely on.
        QVDazuQCloudController::qCloudShareManager()->setAppLocale("ja_JP");
        {
            std::lock_guard lock(g_linesMutex);
            g_lines.clear();
        }
        qv::log::setLogSink(collect, false);
    }
    void TearDown() override {
        // The delayed deliveries made so far have run (they are due 0.1 s after they were made).
        // A set-up client answers the server-domain request itself, by the same delayed delivery.
        std::atomic<bool> drained{false};
        const auto client = QVDazuQCloudController::qCloudShareManager();
        // Forced by hand because a test may end in state 0, in which the request would go to the
        // server first.
        client->setInitRestFramework(2);
        ASSERT_EQ(client->setServerDomainReply(
                      0, 0, [&](const qv::Notification&, bool, int) { drained = true; }, 1),
                  0u);
        // The callback writes to a local of this function, so the wait also keeps that local alive
        // until the write is done. The sink, the controller and the keyring are taken away
        // afterwards, because late deliveries may still use them.
        EXPECT_TRUE(waitUntil([&] { return drained.load(); })) << "the delayed deliveries to run";
        qv::log::setLogSink(nullptr);
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        qv::keychain::setDefaultStore(nullptr);
    }
    // The relative path is the one under which the account code looks for its settings in the data
    // folders. The tests of a run share this folder, and SetUp writes CloudInfo.plist over.
    static QString configDir() {
        const QString dir =
            QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
        QDir().mkpath(dir);
        return dir;
    }
    static void writeCloudInfo(const QVariantMap& extra = {}) {
        QVariantMap info{{"CloudURL", base()},
                         {"UseTestCertificate", true},
                         {"TestAuthority", QString::fromStdString(server().authorityPem())},
                         {"ClientID", kClientId},
                         {"ClientSecret", kClientSecret}};
        // An entry in extra wins over the default of the same key. The file is written whole, so
        // extras from an earlier call are gone after the next one.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            info.insert(it.key(), it.value());
        ASSERT_TRUE(qv::plist::writePlist(configDir() + "/CloudInfo.plist", info, qv::plist::Format::Xml));
    }
    // A user signed in with tokens the stand-in issued.
    static void signedInStore() {
        const auto [access, refresh] = server().issueTokens();
        // Nothing in this fixture writes an installation id, so in a new store this read has to
        // come up with one by itself. A start with an empty id fails, as a case further down
        // shows.
        ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(
            QVariantMap{{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                        {c::QCLOUDINFO_KEY_QCLOUDURL, base()},
                        {c::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                        {c::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                        {c::QCLOUDINFO_KEY_REGIONURL, base()},
                        {c::QCLOUDINFO_KEY_AUTHURL, base()}}));
    }
    static QVariant stored(const char* key) {
        // A missing value becomes an invalid QVariant whose toString is empty, so a check against
        // "" does not tell a cleared key from an absent one.
        return QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(key)).value_or(QVariant());
    }
    static size_t regionLookups() { return server().requests("/api/region/ja_JP").size(); }

    std::shared_ptr<qv::keychain::InMemoryStore> m_keyring;
};

// The queue is shared by the whole program, so the test cannot assume where its numbers stand and
// works from the first one it gets. With first at 37, 963 more calls reach 1000, the next gives 1,
// and 36 further calls arrive at 37 again and push the old callback out. If first is 1000, the
// first loop does not run and last already holds 1000.
TEST_F(Account, TheQueueNumbersRunFromOneToAThousand) {
    auto& queue = QVDazuQCloudQueController::qCloudQueShareManager();
    // Find where the queue stands, then go round once.
    std::atomic<int> dropped{0};
    int64_t first = queue.enqueCallback([&](const qv::Notification&, bool, int) { ++dropped; });
    ASSERT_GE(first, 1);
    ASSERT_LE(first, 1000);
    int64_t last = first;
    for (int i = 0; i < 1000 - first; ++i)
        last = queue.enqueCallback({});
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(queue.enqueCallback({}), 1) << "after 1000 comes 1";
    for (int64_t i = 2; i <= first; ++i)
        queue.enqueCallback({});
    // The old callback under `first` was dropped, never called.
    EXPECT_FALSE(queue.dequeCallback(first).value_or(nullptr));
    EXPECT_EQ(dropped.load(), 0);
    EXPECT_FALSE(queue.dequeCallback(0).has_value());
    EXPECT_FALSE(queue.dequeCallback(1001).has_value());
}

TEST_F(Account, StartsFromTheStoreWithTheInstallationsOptions) {
    // result is what a::initRestFrmwk returns, state what the client reports afterwards: 2 when it
    // is set up, 0 when it is not. line is a log text expected exactly once; an empty one means
    // that no line is checked.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QVariantMap setInfo;
        int result;
        int64_t state;
        const char* line;
        bool accountNoView;
    };
    const std::vector<Case> cases{
        {"signed in", [] { signedInStore(); }, {}, 0, 2, "", false},
        {"signed in without AuthUrl",
         [] {
             signedInStore();
             ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_AUTHURL, std::nullopt));
         },
         {},
         1,
         0,
         "Read file error",
         false},
        {"an empty installation id",
         [] {
             // The read makes the store come up with an id first; the next line then overwrites it
             // with an empty one, which the start must refuse.
             ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID));
             ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID, QString("")));
         },
         {},
         1,
         0,
         "UUID is Empty",
         false},
        {"not signed in", [] {}, {}, 0, 0, "", false},
        {"both options", [] {}, {{"QVAccountNoView", true}, {"SilentConnect", 1}}, 0, 0, "", true},
        {"the account-view option alone is not taken", [] {}, {{"QVAccountNoView", true}}, 0, 0, "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // GoogleTest calls SetUp once for the whole test, so each case asks for a new store and an
        // empty log list itself.
        SetUp();
        // The two options outlive the controller, so whatever an earlier case set is put back
        // first. Both keys are passed because the account-view option is not taken alone. This
        // start may leave traces of its own, which is why the connection information and the
        // controller are reset once more before the case is arranged.
        a::initRestFrmwk(1, {{"QVAccountNoView", false}, {"SilentConnect", 0}});
        clearConnectInfo();
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        k.arrange();
        EXPECT_EQ(a::initRestFrmwk(1, k.setInfo), k.result);
        EXPECT_EQ(QVDazuQCloudController::qCloudShareManager()->initRestFramework(), k.state);
        if (*k.line) EXPECT_EQ(countLines(k.line), 1) << k.line;
        EXPECT_EQ(a::accountNoView(), k.accountNoView);
        EXPECT_EQ(a::silentConnect(), k.accountNoView ? 1 : 0);
        if (k.result == 0)
            EXPECT_EQ(stored(c::QCLOUDINFO_KEY_IMAGEPROCURL).toString(), "https://ai.cloud.quelt.invalid");
    }
    // The machine-wide file's address wins; a signed-in store of an installation that hides the
    // account views is signed out.
    SetUp();
    writeCloudInfo({{"ImageProcURL", "https://127.0.0.1:9/ai"}});
    signedInStore();
    // The start still returns 0 when it signs the store out; the sign-out shows in the empty
    // access token and in the client's state of 0.
    EXPECT_EQ(a::initRestFrmwk(1, {{"QVAccountNoView", true}, {"SilentConnect", 0}}), 0);
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_IMAGEPROCURL).toString(), "https://127.0.0.1:9/ai");
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "");
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA), QVariant(false));
    EXPECT_EQ(QVDazuQCloudController::qCloudShareManager()->initRestFramework(), 0);
}

TEST_F(Account, OnlyTheFirstRequestLooksTheRegionUp) {
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    auto client = QVDazuQCloudController::qCloudShareManager();
    const size_t before = regionLookups();
    Received first, second;
    EXPECT_EQ(client->getCountryInfoReply(0, first.callback(), 1), 0u);
    ASSERT_TRUE(waitUntil([&] { return first.count() == 1; }));
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.onMainThread);
    // One look-up: the region's check and its server domain.
    EXPECT_EQ(regionLookups(), before + 2);
    EXPECT_EQ(client->initRestFramework(), 2);
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDURL).toString(), base());
    EXPECT_EQ(client->getCountryInfoReply(0, second.callback(), 1), 0u);
    ASSERT_TRUE(waitUntil([&] { return second.count() == 1; }));
    EXPECT_EQ(regionLookups(), before + 2) << "no second look-up";
    EXPECT_EQ(first.count(), 1);
}

TEST_F(Account, ALookUpThatFailsAnswersOnceAndAnEmptyLocaleNever) {
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    auto client = QVDazuQCloudController::qCloudShareManager();
    // The path is built from the client's own locale so that the fault hits exactly the address
    // the look-up will ask for.
    server().addFault("/api/region/" + client->appLocale().toStdString(), qv::cloudsim::Fault::answer(503));
    Received failed;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client->getCountryInfoReply(0, failed.callback(), 1), 0u);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_GE(clock.elapsed(), 100) << "delivered 0.1 s later";
    EXPECT_FALSE(failed.ok);
    // A failed look-up is delivered on another thread than a successful reply, which the test
    // above sees on the main one. The call itself still returned 0, since that value tells only
    // that the request was accepted.
    EXPECT_FALSE(failed.onMainThread);
    EXPECT_EQ(client->initRestFramework(), 0);

    client->setAppLocale("");
    Received never;
    EXPECT_EQ(client->getCountryInfoReply(0, never.callback(), 1), 1u);
    EXPECT_EQ(countLines("setServerDomainReply error:"), 1);
    EXPECT_EQ(countLines("setServerDomain call failed"), 1);
    const size_t requests = server().requests().size();
    std::atomic<bool> later{false};
    // Showing that nothing comes needs a wait; 300 ms is three times the 0.1 s after which a
    // failure is delivered.
    QTimer::singleShot(300, [&] { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later.load(); }));
    EXPECT_EQ(never.count(), 0);
    EXPECT_EQ(server().requests().size(), requests);
}

// The home application's build of the reply dispatch, one table of notice to store and callback.
TEST_F(Account, EachReplyWritesItsKeysAndReachesItsCallbackOnce) {
    auto& queue = QVDazuQCloudQueController::qCloudQueShareManager();
    auto client = QVDazuQCloudController::qCloudShareManager();
    const QString isv = a::isvServiceInfoPath();
    // Builds a full account reply and applies the changes: a valid value replaces or adds a key,
    // an invalid QVariant removes it. {"use_mfa", QVariant()} thus gives a reply without use_mfa.
    auto account = [](const QVariantMap& change) {
        QVariantMap reply{{"user_name", "someone.with.a.rather.long.name.indeed@example.invalid"},
                          {"locale", "ja_JP"},
                          {"use_quvindracloud", true},
                          {"nick_name", "Nick"},
                          {"color_id", 4},
                          {"is_improvement", true},
                          {"user_id", "ab-cd-12"},
                          {"use_mfa", false},
                          {QC_RestFunc_Type, 17}};
        for (auto it = change.begin(); it != change.end(); ++it)
            if (it.value().isValid())
                reply.insert(it.key(), it.value());
            else
                reply.remove(it.key());
        return reply;
    };
    // ignoreNotFound also picks the way a row runs: true sends a real device query, false posts
    // the notice by hand. check looks at what the reply left in the store and in the client.
    struct Row {
        const char* what;
        QString name;
        QVariantMap userInfo;
        bool ignoreNotFound;
        bool ok;
        int fileError;
        std::function<void()> check;
    };
    // The rows share one store and depend on their order. The row without use_mfa expects the nick
    // name Nick that an earlier row stored: it reports fileError 2 and writes none of its own
    // values, although the reply itself counts as ok.
    const std::vector<Row> rows{
        {"an account", kSuccess, account({}), false, true, 0,
         [] {
             // Shortened to 30 characters; plainname in the next row is short enough to be kept
             // whole.
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTNAME).toString(), "someone.with.a.rather.long.nam");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTID).toString(), "abcd12");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_MAP).toString(), "google");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_CALENDAR).toString(), "google");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_IS_SOCIAL_LOGIN_USE), QVariant(false));
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERCOLOR).toLongLong(), 4);
         }},
        {"an account name of its own, a name without @", kSuccess,
         account({{"user_name", "plainname"}, {"pdf_clickable_map_provider", "osm"}}), false, true, 0,
         [] {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTNAME).toString(), "plainname");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_MAP).toString(), "osm");
         }},
        {"no use_mfa: nothing stored", kSuccess, account({{"use_mfa", QVariant()}, {"nick_name", "Other"}}),
         false, true, 2, [] { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERNAME).toString(), "Nick"); }},
        {"a device query",
         kSuccess,
         {{QC_RestFunc_Type, 34},
          {"level_accept", true},
          {"level_hold", false},
          {"level_success", true},
          {"level_error", false}},
         false,
         true,
         0,
         [] {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH), QVariant(true));
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER), QVariant(false));
         }},
        {"the link providers",
         kSuccess,
         {{QC_RestFunc_Type, 143},
          {"map_providers", QVariantList{QVariantMap{{"label", "Maps"}, {"value", "google"}}}},
          {"calendar_providers", QVariantList{}}},
         false,
         true,
         0,
         [] { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_MAPARRAY).toList().size(), 1); }},
        {"a domain reply without api_url",
         kSuccess,
         {{QC_RestFunc_Type, 43}, {"auth_url", "https://127.0.0.1:7/"}},
         false,
         true,
         0,
         [&] {
             EXPECT_EQ(client->initRestFramework(), 2);
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDURL).toString(), base());
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_AUTHURL).toString(), base()) << "left as it was";
         }},
        {"a domain reply with api_url",
         kSuccess,
         {{QC_RestFunc_Type, 43}, {"auth_url", "https://127.0.0.1:7/"}, {"api_url", "https://127.0.0.1:8/"}},
         false,
         true,
         0,
         [] {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_AUTHURL).toString(), "https://127.0.0.1:7/");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_REGIONURL).toString(), "https://127.0.0.1:8/");
         }},
        {"not found on a device query sent to find out",
         kError,
         {{QC_RestFunc_Type, 34}, {"cloud_error_code", 0x10404}},
         true,
         false,
         0,
         [] { EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), ""); }},
        {"terms not agreed: no sign-out",
         kError,
         {{QC_RestFunc_Type, 17}, {"cloud_error_code", 0x22401}},
         false,
         false,
         0,
         [&] {
             // 0x22401 ends in 401 just like an expired token, so the last three digits alone do
             // not decide about a sign-out.
             EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "");
             EXPECT_TRUE(QFile::exists(isv));
         }},
        {"an expired token signs out locally",
         kError,
         {{QC_RestFunc_Type, 12}, {"cloud_error_code", 0x11401}},
         false,
         false,
         0,
         [&] {
             // 0x11401 has status 401 and is not one of the exceptions in IsUserTokenExpired, so
             // the stored sign-in is wiped.
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "");
             EXPECT_EQ(client->initRestFramework(), 0);
             EXPECT_FALSE(QFile::exists(isv)) << "the outside-service files go";
             EXPECT_EQ(countLines("Token expired"), 1);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Repeated for each row because the row before may have changed the addresses or ended the
        // sign-in. An empty outside-service file is put in place too, so that its removal can be
        // seen.
        signedInStore();
        QDir().mkpath(QFileInfo(isv).path());
        QFile(isv).open(QIODevice::WriteOnly);
        Received received;
        // The number returned here links reply and callback: the notice carries it under
        // QC_Serial_ID, and the dispatch finds the callback by it.
        const int64_t index = queue.enqueCallback(received.callback());
        if (row.ignoreNotFound) {
            // The device query's own request keeps the flag beside its callback.
            queue.dequeCallback(index);
            ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
            server().addFault("/api/v5/mobiledevice", qv::cloudsim::Fault::answer(404));
            ASSERT_EQ(client->getMobileDeviceReply(0, received.callback(), 1, true), 0u);
            ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
        } else {
            QVariantMap info = row.userInfo;
            info.insert(QC_Serial_ID, qlonglong(index));
            // post runs the dispatch before it returns, so the callback has been called by the
            // next check and no wait is needed.
            qv::NotificationCenter::defaultCenter().post(row.name, nullptr, info);
        }
        EXPECT_EQ(received.count(), 1);
        EXPECT_EQ(received.ok, row.ok);
        EXPECT_EQ(received.fileError, row.fileError);
        row.check();
    }
    // A reply under a number that is not the home application's is not its own.
    Received none;
    // 1001 lies just above the queue's range, so the dispatch must pass over the notice in
    // silence. The log check covers the rows above as well, since the list is not cleared between
    // them.
    qv::NotificationCenter::defaultCenter().post(kSuccess, nullptr,
                                                 {{QC_RestFunc_Type, 12}, {QC_Serial_ID, 1001}});
    EXPECT_EQ(countLines("Callback lost."), 0);
}

TEST_F(Account, OnlyTheColouredScannerTypeSendsItsColour) {
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    auto client = QVDazuQCloudController::qCloudShareManager();
    // Three rows are enough to separate the two conditions: type 11 with colour 05 sends it, type
    // 11 with 00 does not, and type 3 does not even with 05.
    struct Row {
        uint64_t scannerType;
        QString colour;
        const char* sent; // the body's "model_color", or "" for none
    };
    const Row rows[] = {{11, "00", ""}, {11, "05", "05"}, {3, "05", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.scannerType) + " " + row.colour.toStdString());
        server().clearRequests();
        Received received;
        ASSERT_EQ(client->updateDeviceReply(0, QString("SN1"), row.scannerType, QString("Name"),
                                            QString("mac"), 1, row.colour, received.callback(), 1),
                  0u);
        ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
        const auto sent = server().requests();
        ASSERT_FALSE(sent.empty());
        const QJsonObject body = QJsonDocument::fromJson(sent.back().body).object();
        EXPECT_EQ(body.value("model_color").toString(), row.sent);
        // A missing key and an empty string both read as "" above, so this line makes sure that
        // the key is left out altogether.
        EXPECT_EQ(body.contains("model_color"), *row.sent != 0);
    }
}

TEST_F(Account, AnImageByItsIdGoesIntoANewTemporaryFile) {
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    // The entry is a marker: it shows that the refused call leaves the map alone, and further down
    // that a successful call empties it.
    QVariantMap error{{"kept", true}};
    EXPECT_FALSE(a::getImagePathFromImageID("", &error).has_value());
    EXPECT_EQ(error.value("kept"), QVariant(true)) << "an empty id asks for nothing";

    server().clearRequests();
    std::optional<QString> path;
    // The main thread sits in join and turns no events, so this call must be able to finish
    // without the main thread.
    std::thread worker([&] { path = a::getImagePathFromImageID("img-1", &error); });
    worker.join();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(path->endsWith(".bmp"));
    EXPECT_TRUE(path->startsWith(QString::fromStdString(qv::paths::runtimeDir())));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{}");
    ASSERT_EQ(server().requests().size(), 1u);
    // Taken from the request just made, so the fault below meets the same address without spelling
    // it out.
    const std::string imagePath = server().requests().front().path;
    EXPECT_NE(imagePath.find("img-1"), std::string::npos);

    // The service has it no more: its error, and no file.
    server().addFault(imagePath, qv::cloudsim::Fault::of(qv::cloudsim::Fault::Gone));
    std::thread again([&] { path = a::getImagePathFromImageID("img-1", &error); });
    again.join();
    EXPECT_FALSE(path.has_value());
    EXPECT_TRUE(error.contains("cloud_error_code"));
}

TEST_F(Account, ThePdfProvidersUpdateStoresTheProvidersItSent) {
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    // Set so that a stored account reply would show: the update may write the two providers it
    // sent but must leave this name alone.
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_USERNAME, QString("Kept")));
    std::atomic<bool> done{false};
    c::RestCommunicationResult result;
    // A synchronous call blocks its thread until the reply has come, and the reply comes on the
    // main thread. The call therefore runs on a worker, and this thread stays free to turn events.
    std::thread worker([&] {
        result = a::syncUpdateAccountForPDF(0, "osm", "ical", 1);
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.callRestApiError, 0u);
    EXPECT_TRUE(result.qCloudCommunicationResult);
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_MAP).toString(), "osm");
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_CALENDAR).toString(), "ical");
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERNAME).toString(), "Kept") << "no account value is written";
}

TEST_F(Account, ASynchronousCallReturnsAtOnceWhenRefusedAndSoonAfterAReply) {
    // Not signed in: the client holds no token after the look-up, so the account request is refused.
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    QElapsedTimer clock;
    clock.start();
    // Can run on this thread because a refused request returns without waiting. callRestApiError 2
    // is the refusal; a request that was accepted gives 0.
    const c::RestCommunicationResult refused = a::syncGetAccount(0, 1);
    EXPECT_EQ(refused.callRestApiError, 2u);
    EXPECT_FALSE(refused.qCloudCommunicationResult);
    EXPECT_FALSE(refused.notificatinData.has_value());
    EXPECT_EQ(refused.fileError, 0);
    EXPECT_EQ(countLines("getAccountReply error:"), 1);
    EXPECT_EQ(countLines("getAccount call failed"), 1);

    // Signed in, from a worker thread: the reply comes on the main thread and ends the wait.
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    server().setReply("GET", "/api/v12/StorageServices", 200, R"({"storage_services":[{"name":"Drive"}]})");
    std::atomic<qint64> repliedAt{-1}, returnedAt{-1};
    c::RestCommunicationResult answered;
    // Stamps the moment of the reply notice on the same clock as returnedAt, so the difference is
    // the time the waiting call needs to return. The observer captures locals and is removed
    // before they go.
    const qv::ObserverToken observer = qv::NotificationCenter::defaultCenter().addObserver(
        kSuccess, nullptr, [&](const qv::Notification&) { repliedAt = clock.elapsed(); });
    std::thread worker([&] {
        answered = a::syncGetStorageServices(0, 1);
        returnedAt = clock.elapsed();
    });
    ASSERT_TRUE(waitUntil([&] { return returnedAt.load() >= 0; }));
    worker.join();
    qv::NotificationCenter::defaultCenter().removeObserver(observer);
    server().clearReply("GET", "/api/v12/StorageServices");
    EXPECT_EQ(answered.callRestApiError, 0u);
    EXPECT_TRUE(answered.qCloudCommunicationResult);
    ASSERT_TRUE(answered.notificatinData.has_value());
    ASSERT_GE(repliedAt.load(), 0);
    EXPECT_LE(returnedAt.load() - repliedAt.load(), qv::testing::programBoundMs(100) + 50);
}

TEST_F(Account, TheScannerDecidesWhichServiceListIsAskedFor) {
    struct Row {
        const char* what;
        std::optional<a::SelectedDevice> device;
        const char* version;
    };
    // The rows sit on both sides of each limit. Compared as text, 0Y99 lies below 0Z00 and 1000
    // above it, since the first character decides. Falcon changes to V6 at 0Z00 and Condor at
    // 0E00; Harrier gets V6 even with an empty string.
    const Row rows[] = {
        {"Falcon 0Y99", a::SelectedDevice{a::kDeviceTypeFalcon, "0Y99"}, "V5"},
        {"Falcon 0Z00", a::SelectedDevice{a::kDeviceTypeFalcon, "0Z00"}, "V6"},
        {"Falcon 1000", a::SelectedDevice{a::kDeviceTypeFalcon, "1000"}, "V6"},
        {"Condor 0D99", a::SelectedDevice{a::kDeviceTypeCondor, "0D99"}, "V5"},
        {"Condor 0E00", a::SelectedDevice{a::kDeviceTypeCondor, "0E00"}, "V6"},
        {"Harrier", a::SelectedDevice{a::kDeviceTypeHarrier, ""}, "V6"},
        {"Robin", a::SelectedDevice{1, "9999"}, "V5"},
        {"no scanner", std::nullopt, "V5"},
    };
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        server().clearRequests();
        std::pair<c::RestCommunicationResult, QString> result;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            result = a::syncGetExternalServicesList(0, 1, row.device, 1);
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(result.second, row.version);
        // Without a device the call still names V5 but sends nothing and reports failure.
        EXPECT_EQ(result.first.qCloudCommunicationResult, row.device.has_value());
        EXPECT_EQ(server().requests().empty(), !row.device.has_value());
    }
    EXPECT_EQ(countLines("device is nil."), 1);
}

// The account pages' operations, run on their queue as the pages run them.
class AccountPage : public Account {
protected:
    // The base goes first because it clears the faults and makes the new controller. The requests
    // are cleared last, so that sequence() begins with the operation under test and not with the
    // start made here.
    void SetUp() override {
        Account::SetUp();
        server().addUser("user@example.invalid", "pass word");
        server().setReply("GET", "/api/v5/countryinfo/ja_JP", 200,
                          R"({"region":"JP","settings_for_country":1})");
        server().setReply("GET", "/api/v6/acceptableusepolicy", 200,
                          R"({"agreed_to_quvindra_account_license":true})");
        server().setReply("GET", "/api/v9/account", 200, accountReply(false));
        for (const char* word : {"LogIn", "LogOut", "SocketOpen", "SocketClose"}) {
            QString error;
            const QString name = QLatin1String(qv::kSuitePrefix) + ".QuvindraDazuQCloud." + word;
            m_observers.push_back(qv::notify::addObserver(
                name,
                [this, word](const auto&) {
                    std::lock_guard lock(m_postedMutex);
                    m_posted << word;
                },
                &error));
            ASSERT_NE(m_observers.back(), 0u) << error.toStdString();
        }
        ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
        server().clearRequests();
    }
    void TearDown() override {
        // The observers point at this object and have to go before it does. The replies are
        // cleared because the server lives on into the next test.
        for (auto token : m_observers)
            qv::notify::removeObserver(token);
        for (const char* path :
             {"/api/v5/countryinfo/ja_JP", "/api/v6/acceptableusepolicy", "/api/v9/account"})
            server().clearReply("GET", path);
        Account::TearDown();
    }
    // The flag becomes color_id_need_change; the sign-in test sets it and expects its own colour 7
    // to be sent in place of the 4 given here.
    static QByteArray accountReply(bool colourChange) {
        QVariantMap reply{{"user_name", "user@example.invalid"},
                          {"locale", "ja_JP"},
                          {"use_quvindracloud", true},
                          {"nick_name", "Nick"},
                          {"color_id", 4},
                          {"is_improvement", true},
                          {"user_id", "ab-cd"},
                          {"use_mfa", false},
                          {"account_name", "acct"},
                          {"color_id_need_change", colourChange}};
        return QJsonDocument(QJsonObject::fromVariantMap(reply)).toJson(QJsonDocument::Compact);
    }
    // Runs the operation on the account pages' queue and turns this thread's events meanwhile.
    c::AccountViewCommunicationResult
    run(const std::function<c::AccountViewCommunicationResult()>& operation) {
        std::atomic<bool> done{false};
        c::AccountViewCommunicationResult result;
        a::accountPageQueue().async([&] {
            result = operation();
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60000)) << "the operation to end";
        return result;
    }
    // The requests since the last clear, as "METHOD path", without the region look-ups' own.
    static QStringList sequence() {
        QStringList out;
        for (const auto& r : server().requests()) {
            if (r.listener != "main") continue;
            out << QString::fromStdString(r.method + " " + r.path);
        }
        return out;
    }
    QStringList posted() {
        std::lock_guard lock(m_postedMutex);
        return m_posted;
    }

    std::vector<qv::notify::ObserverToken> m_observers;
    std::mutex m_postedMutex;
    QStringList m_posted;
};

TEST_F(AccountPage, ASignInRunsItsRequestsInOrderAndRegistersThisComputerAnew) {
    // The 404 says that this computer is not registered yet and leads to the registration POST in
    // the list below.
    server().addFault("/api/v5/mobiledevice", qv::cloudsim::Fault::answer(404));
    server().setReply("GET", "/api/v9/account", 200, accountReply(true));
    const auto result =
        run([] { return a::signIn(0, QString("user@example.invalid"), QString("pass word"), 7, "", false); });
    EXPECT_EQ(result.errorCode, c::ACCOUNTVIEWCOMMUNICATIONRESULT_NOERROR);
    ASSERT_FALSE(result.restErrorDetail.has_value())
        << result.restErrorDetail->callRestApiError << " "
        << result.restErrorDetail->qCloudCommunicationResult << " " << result.restErrorDetail->fileError
        << " "
        << QJsonDocument(QJsonObject::fromVariantMap(
                             result.restErrorDetail->notificatinData.value_or(qv::Notification{}).userInfo))
               .toJson()
               .constData();
    // Compared as one string, so an extra, missing or swapped request fails the test. The run
    // reads: two region look-ups, country, token, terms, account twice, the device query with its
    // 404, the registration and the closing account update.
    const QStringList expected{
        "GET /api/region/ja_JP",  "GET /api/region/ja_JP",           "GET /api/v5/countryinfo/ja_JP",
        "POST /api/oauth2/token", "GET /api/v6/acceptableusepolicy", "GET /api/v9/account",
        "GET /api/v9/account",    "GET /api/v5/mobiledevice",        "POST /api/v10/mobiledevice",
        "PUT /api/v5/account"};
    EXPECT_EQ(sequence().join(" | ").toStdString(), expected.join(" | ").toStdString());
    const auto all = server().requests();
    const auto registration = std::find_if(all.begin(), all.end(), [](const auto& r) {
        return r.method == "POST" && r.path == "/api/v10/mobiledevice";
    });
    ASSERT_NE(registration, all.end());
    const QJsonObject levels = QJsonDocument::fromJson(registration->body).object();
    EXPECT_EQ(levels.value("level_accept").toString(), "false") << registration->body.constData();
    EXPECT_EQ(levels.value("level_hold").toString(), "true");
    EXPECT_EQ(levels.value("call_timing").toString(), "0") << "a first registration";
    // The update's body is form data, unlike the JSON of the registration. Colour 7 is the one
    // given to signIn, where the account reply has 4.
    const QUrlQuery update(QString::fromUtf8(all.back().body));
    EXPECT_EQ(update.queryItemValue("color_id"), "7") << "the colour asked for at a first activation";
    EXPECT_EQ(update.queryItemValue("account_name"), "acct");
    EXPECT_EQ(update.queryItemValue("is_improvement"), "false");
    EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "");
    ASSERT_TRUE(waitUntil([&] { return posted().contains("LogIn"); }));
}

TEST_F(AccountPage, ASignInWithTokensStartsAtTheTermsAndOldTermsEndSignedOut) {
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    server().clearRequests();
    server().setReply("GET", "/api/v6/acceptableusepolicy", 200,
                      R"({"agreed_to_quvindra_account_license":false})");
    // With no name and password the stored tokens are used, so the token request falls away and
    // the terms are asked for first.
    const auto result = run([] { return a::signIn(0, std::nullopt, std::nullopt, 1, "", true); });
    ASSERT_FALSE(sequence().isEmpty());
    EXPECT_EQ(sequence().first(), "GET /api/v6/acceptableusepolicy");
    // The request itself worked, so there is an error code but no REST detail; in the device query
    // test below both are set.
    EXPECT_EQ(result.errorCode, c::ACCOUNTVIEWCOMMUNICATIONRESULT_OLD_ACCOUNT_ERROR);
    EXPECT_FALSE(result.restErrorDetail.has_value());
    EXPECT_EQ(countLines("Old Account"), 1);
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "") << "back at the initial values";
    EXPECT_EQ(QVDazuQCloudController::qCloudShareManager()->initRestFramework(), 0);
}

TEST_F(AccountPage, ADeviceQueryAnsweredOtherwiseThanNotFoundIsARestError) {
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    // 405 and not 404, because a 404 would mean an unregistered computer and lead to a
    // registration.
    server().addFault("/api/v5/mobiledevice", qv::cloudsim::Fault::answer(405));
    const auto result = run([] { return a::privateMobileDevice(0); });
    EXPECT_EQ(result.errorCode, c::ACCOUNTVIEWCOMMUNICATIONRESULT_RESTAPI_ERROR);
    ASSERT_TRUE(result.restErrorDetail.has_value());
    EXPECT_FALSE(result.restErrorDetail->qCloudCommunicationResult);
    EXPECT_EQ(server().requests("/api/v5/mobiledevice").size(), 1u) << "no registration is posted";
}

TEST_F(AccountPage, ASignOutWithTheServiceUnreachableStillEndsTheSignInHere) {
    signedInStore();
    ASSERT_EQ(a::initRestFrmwk(1, {}), 0);
    // The connection is dropped, yet the sign-out reports no error, clears the token and still
    // posts the LogOut notice.
    server().addFault("/api/v5/mobiledevice", qv::cloudsim::Fault::of(qv::cloudsim::Fault::Drop));
    const auto result = run([] { return a::signOut(0); });
    EXPECT_EQ(result.errorCode, c::ACCOUNTVIEWCOMMUNICATIONRESULT_NOERROR);
    EXPECT_FALSE(result.restErrorDetail.has_value());
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "");
    EXPECT_EQ(QVDazuQCloudController::qCloudShareManager()->initRestFramework(), 0);
    ASSERT_TRUE(waitUntil([&] { return posted().contains("LogOut"); }));
}

} // namespace
