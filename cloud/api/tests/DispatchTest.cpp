/*
 * Posts reply and error notifications straight to the default NotificationCenter and checks what a
 * live controller makes of them: stores written, state, log lines and the callback. A test puts a
 * callback in the shared queue, posts a notification with its index as QC_Serial_ID, and can check
 * at once because the handler has run when post returns. Notices to other processes travel over
 * the distributed bus instead and arrive later, so tests that count them must call settleBus
 * first. The later tests repeat the work with the sign-out helper's build, which has other indexes
 * and other rules for signing out and for the account-less file.
 */
#include "ApiFixture.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/notify/DistributedNotifications.h"

using namespace apitest;
using qv::cloud::QVDazuQCloudQueController;
namespace c = qv::cloud;

namespace {

// Adds two observers on the distributed bus to the fixture, one counting reconnect notices and one
// counting markers the tests post themselves. A marker that has arrived shows that earlier notices
// have too, so a test can prove that no notice was sent without waiting for a fixed time.
class Dispatch : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        QString error;
        m_observer = qv::notify::addObserver(
            reconnectName(), [this](const auto&) { ++m_reconnects; }, &error);
        // 0 is the token of a failed registration. Without this check, a missing observer would
        // look like a notice that was never sent.
        ASSERT_NE(m_observer, 0u) << error.toStdString();
        m_markerObserver = qv::notify::addObserver(
            markerName(), [this](const auto&) { ++m_markers; }, &error);
    }
    void TearDown() override {
        // The observers' lambdas hold this, so they must be gone before the fixture object is
        // destroyed.
        qv::notify::removeObserver(m_observer);
        qv::notify::removeObserver(m_markerObserver);
        ApiTest::TearDown();
    }
    static QString reconnectName() {
        return QLatin1String(qv::kSuitePrefix) +
               QLatin1String(c::MONITORING_NOTIFICATION_NAME_SOCKETRECONNECT_SUFFIX);
    }
    static QString markerName() { return QLatin1String(qv::kSuitePrefix) + ".test.Marker"; }
    // Every notification posted before now has arrived.
    void settleBus() {
        // Read before the post, so that a marker arriving at once still counts as new. The method
        // relies on the bus keeping the order in which notifications were posted.
        const int before = m_markers;
        ASSERT_TRUE(qv::notify::postNotification(markerName()));
        ASSERT_TRUE(waitUntil([&] { return m_markers > before; })) << "the bus marker did not arrive";
    }

    qv::notify::ObserverToken m_observer = 0, m_markerObserver = 0;
    // Atomic so that the observers may run on another thread than the test that reads the counts.
    std::atomic<int> m_reconnects{0}, m_markers{0};
};

// One posted notification and what must follow from it. "ok" and "fileError" are compared only
// when "calls" is not 0, while "check" runs for every row, after the callback has been dealt with.
struct Row {
    const char* what;
    QString name;
    QVariantMap userInfo; // QC_Serial_ID is the callback's index unless the row gives one
    std::function<void()> arrange;
    int calls;
    bool ok;
    int fileError;
    std::function<void(QVDazuQCloudController&)> check;
    // Keeps the loop from adding a serial, for the row that tests its absence. It comes last with
    // a default so that the other rows can leave it out.
    bool noSerial = false;
};

const QString kSuccess = QStringLiteral("QCloudDidSuccessfullReceiveDataNotification");
const QString kError = QStringLiteral("QCloudDidReceiveErrorNotification");

// Builds a complete account reply of type 17 and applies the changes to it. A valid value replaces
// or adds an entry: {"is_searchable_limit", false} adds one. An invalid QVariant removes it:
// {"use_mfa", QVariant()} gives a reply without use_mfa.
QVariantMap account(const QVariantMap& change = {}) {
    QVariantMap reply{{"user_name", "user@example.invalid"},
                      {"locale", "ja_JP"},
                      {"ocr_used_pages", 12},
                      {"max_ocr_pages", 500},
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
}

// The "old-" values differ from the tokens in the replies, so a check can tell whether the file
// was rewritten or left alone.
const QVariantMap kAccountLessTokens{{c::QCLOUDINFO_KEY_ACCESSTOKEN, "old-al"},
                                     {c::QCLOUDINFO_KEY_REFRESHTOKEN, "old-al-r"},
                                     {c::QCLOUDINFO_KEY_REGIONURL, "https://127.0.0.1:1/"},
                                     {c::QCLOUDINFO_KEY_AUTHURL, "https://127.0.0.1:1/"}};

TEST_F(Dispatch, RepliesWriteTheStoresAndCallTheCallbackOnce) {
    // This build answers serials 1001 to 2000. A serial below that is ignored without a line,
    // while a missing one is logged. A reply that lacks a needed entry still reaches the callback:
    // "ok" keeps its value, fileError becomes 2, and the stores stay as they were, as with the
    // account that lacks use_mfa and remains "before".
    const std::vector<Row> rows{
        {"serial 1000 is another user's",
         kSuccess,
         {{QC_RestFunc_Type, 17}, {QC_Serial_ID, 1000}},
         {},
         0,
         false,
         0,
         [](auto&) { EXPECT_EQ(countLines("Not enough"), 0); }},
        {"no serial",
         kSuccess,
         {{QC_RestFunc_Type, 17}},
         {},
         0,
         false,
         0,
         [](auto&) { EXPECT_EQ(countLines("Not enough notification data"), 1); },
         true},
        {"a type without handling",
         kSuccess,
         {{QC_RestFunc_Type, 16}},
         {},
         1,
         true,
         0,
         [](auto&) { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNT).toString(), "before"); }},
        {"an account",
         kSuccess,
         account(),
         {},
         1,
         true,
         0,
         [](auto&) {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNT).toString(), "user@example.invalid");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_OCRUSEDPAGE).toInt(), 12);
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERCOLOR).toInt(), 4);
             // The hyphens are taken out before storing: "ab-cd-12" becomes "abcd12".
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTID).toString(), "abcd12");
             // The reply has no is_searchable_limit entry, yet the store must hold true. The row
             // that sends false must find false.
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_SEARCHABLELIMIT), QVariant(true));
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USEQCLOUD), QVariant(true));
         }},
        {"an account without use_mfa",
         kSuccess,
         account({{"use_mfa", QVariant()}}),
         {},
         1,
         true,
         2,
         [](auto&) { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNT).toString(), "before"); }},
        {"an account not using the cloud", kSuccess,
         account({{"use_quvindracloud", false}, {"is_searchable_limit", false}}),
         [] { ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_QCLOUDTERMACCEPT, true)); },
         1, true, 0,
         [](auto&) {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USEQCLOUD), QVariant(false));
             // The row set this to true beforehand, so the false can only come from the reply: an
             // account that does not use the cloud also loses its accepted terms.
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDTERMACCEPT), QVariant(false));
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_SEARCHABLELIMIT), QVariant(false));
         }},
        {"a token reply in an account-less sign-in",
         kSuccess,
         {{QC_RestFunc_Type, 9},
          {"access_token", "new-a"},
          {"refresh_token", "new-r"},
          {"auth_url", "https://127.0.0.1:3/"},
          {"api_url", "https://127.0.0.1:4/"},
          {"notify_url", "https://127.0.0.1:5/"}},
         [] {
             // A token reply goes to the account-less file when the account sign-in is off and
             // that file exists, so the row arranges both.
             ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, false));
             const QString path = *QVDazuQCloudUtil::AccountLessPlist_exist().path;
             // The file is written after the controller has started, which shows that the target
             // is chosen when the reply arrives and not at the start.
             ASSERT_TRUE(qv::plist::writePlist(path, kAccountLessTokens, qv::plist::Format::Xml));
         },
         1,
         true,
         0,
         [](auto&) {
             EXPECT_EQ(QVDazuQCloudUtil::getAccountlessPlist(c::QCLOUDINFO_KEY_ACCESSTOKEN),
                       QVariant("new-a"));
             EXPECT_EQ(QVDazuQCloudUtil::getAccountlessPlist(c::QCLOUDINFO_KEY_NOTIFYURL),
                       QVariant("https://127.0.0.1:5/"));
             // The store's own token must be neither replaced nor emptied; the next line checks
             // the second half.
             EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "new-a");
             EXPECT_FALSE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString().isEmpty());
         }},
        {"a domain reply without auth_url",
         kSuccess,
         {{QC_RestFunc_Type, 43}},
         {},
         1,
         true,
         2,
         [](auto& k) {
             EXPECT_EQ(countLines("initRestFramework is:"), 0); // the state stays as it was
             EXPECT_EQ(k.initRestFramework(), 2);
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDURL).toString(), "");
         }},
        {"a domain reply, no account signed in",
         kSuccess,
         {{QC_RestFunc_Type, 43}, {"auth_url", "https://x/"}},
         [] {
             ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, false));
             // Set to true so that the false expected below is a visible change. With an account
             // signed in, the same reply leaves it true, as the next row shows.
             ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA, true));
         },
         1,
         true,
         0,
         [](auto& k) {
             EXPECT_EQ(k.initRestFramework(), 2);
             EXPECT_EQ(countLines("initRestFramework is:2"), 1);
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDURL).toString(), k.domain());
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA), QVariant(false));
         }},
        {"a domain reply, an account signed in",
         kSuccess,
         {{QC_RestFunc_Type, 43}, {"auth_url", "https://x/"}},
         [] { ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA, true)); },
         1,
         true,
         0,
         [](auto&) { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_QCLOUDTARGETAREA), QVariant(true)); }},
        // ---- errors
        {"any error marks the page count unknown first",
         kError,
         {{QC_RestFunc_Type, 16}, {cloud_error_code, 0x10500}},
         {},
         1,
         false,
         0,
         [](auto& k) {
             // Type 16 has no handling of its own, yet its error replaces the 0 stored by the loop
             // with -1, so the marking does not depend on the type.
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_OCRUSEDPAGE).toInt(), -1);
             EXPECT_EQ(k.initRestFramework(), 2);
         }},
        {"an unknown account signs out locally",
         kError,
         {{QC_RestFunc_Type, 17}, {cloud_error_code, 0x10404}},
         {},
         1,
         false,
         0,
         [](auto& k) {
             // Code 0x10404 on an account request clears the tokens in the store and in the module
             // state and sets the state to 0. The client ID stays, because it does not belong to
             // the sign-in.
             EXPECT_EQ(k.initRestFramework(), 0);
             EXPECT_EQ(countLines("initRestFramework is:0"), 1);
             EXPECT_TRUE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString().isEmpty());
             EXPECT_TRUE(QCGetModuleState().f_accessToken.isEmpty());
             EXPECT_EQ(QCGetModuleState().f_client_id, kClientId);
         }},
        {"an expired token only logs",
         kError,
         {{QC_RestFunc_Type, 17}, {cloud_error_code, 0x13401}},
         {},
         1,
         false,
         0,
         [](auto& k) {
             // In this build code 0x13401 leaves state and tokens alone. The helper's build signs
             // out on the same code.
             EXPECT_EQ(countLines("Token expired"), 1);
             EXPECT_EQ(countLines("initRestFramework is:2"), 1);
             EXPECT_EQ(k.initRestFramework(), 2);
             EXPECT_FALSE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString().isEmpty());
         }},
        {"a domain error without a code",
         kError,
         {{QC_RestFunc_Type, 43}},
         {},
         1,
         false,
         2,
         [](auto& k) { EXPECT_EQ(k.initRestFramework(), 0); }},
        {"an error of another user",
         kError,
         {{QC_RestFunc_Type, 17}, {cloud_error_code, 0x10404}, {QC_Serial_ID, 900}},
         {},
         0,
         false,
         0,
         [](auto& k) {
             // Serial 900 is out of range, so neither the -1 nor the sign-out may happen: the
             // serial has to be checked before anything is written.
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_OCRUSEDPAGE).toInt(), 0);
             EXPECT_EQ(k.initRestFramework(), 2);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Calls the base SetUp and not Dispatch's, which would register both observers again and
        // overwrite the tokens needed to remove the first ones.
        ApiTest::SetUp();
        // Gives the rows known values to compare with: "before" shows an account that was not
        // written, and 0 a page count that was not marked unknown.
        signedInStore({{c::QCLOUDINFO_KEY_ACCOUNT, "before"}, {c::QCLOUDINFO_KEY_OCRUSEDPAGE, 0}});
        // Lives for one row only. A second live controller would hear the same notification and
        // log "Callback lost.".
        QVDazuQCloudController controller;
        ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
        // Runs after the start, so a row changes the stores under a controller that is already in
        // state 2.
        if (row.arrange) row.arrange();
        forgetLines();
        Received got;
        // It has to be the shared queue, since that is where the controller's handler looks for
        // the callback; a queue object made here would have its own indexes.
        auto& queue = QVDazuQCloudQueController::qCloudQueShareManager();
        const int64_t index = queue.enqueCallback(got.callback());
        QVariantMap info = row.userInfo;
        // Rows with a serial of their own, 1000 or 900, keep it. The cast is needed where int64_t
        // is long, a type for which QVariant has no constructor of its own.
        if (!row.noSerial && !info.contains(QC_Serial_ID)) info.insert(QC_Serial_ID, qlonglong(index));
        qv::NotificationCenter::defaultCenter().post(row.name, nullptr, info);
        // Compared without waiting, because post returns only after the handler has run.
        EXPECT_EQ(got.count(), row.calls);
        if (row.calls) {
            std::lock_guard guard(got.lock);
            EXPECT_EQ(got.result, row.ok);
            EXPECT_EQ(got.fileError, row.fileError);
            // The callback receives the posted map unchanged, serial included.
            EXPECT_EQ(got.note.userInfo, info);
        }
        // A callback not called still waits.
        EXPECT_EQ(queue.dequeCallback(index).has_value(), row.calls == 0);
        row.check(controller);
        ApiTest::TearDown();
    }
}

TEST_F(Dispatch, RefreshedTokensGoWhereTheSignInLivesAndTheWatcherIsTold) {
    const QVariantMap refreshed{{"access_token", "fresh-a"},
                                {"refresh_token", "fresh-r"},
                                {"api_url", "https://127.0.0.1:6/"},
                                {"auth_url", "https://127.0.0.1:7/"},
                                {"expires_in", 3600}};
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QVariantMap notice;
        bool told;
        std::function<void()> check;
    };
    // "told" is whether a reconnect notice goes out. It does not depend on the tokens being
    // stored: in "neither" they are dropped and the notice is still sent. Without auth_url the
    // notification is refused as a whole, with nothing stored and nobody told.
    const std::vector<Case> cases{
        {"an account", [] { signedInStore(); }, refreshed, true,
         [] { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "fresh-a"); }},
        {"account-less",
         [] {
             signedInStore({{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, false}});
             const QString path = *QVDazuQCloudUtil::AccountLessPlist_exist().path;
             ASSERT_TRUE(qv::plist::writePlist(path, kAccountLessTokens, qv::plist::Format::Xml));
         },
         refreshed, true,
         [] {
             EXPECT_EQ(QVDazuQCloudUtil::getAccountlessPlist(c::QCLOUDINFO_KEY_AUTHURL),
                       QVariant("https://127.0.0.1:7/"));
             EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "fresh-a");
         }},
        {"neither",
         [] {
             // Arranges neither an account sign-in nor an account-less file, so the tokens have
             // nowhere to go.
             signedInStore({{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, false}});
         },
         refreshed, true, [] { EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "fresh-a"); }},
        {"no auth_url", [] { signedInStore(); },
         [&] {
             // The lambda is called on the spot, so the case holds the finished map without
             // auth_url and leaves the shared one complete for the others.
             QVariantMap n = refreshed;
             n.remove("auth_url");
             return n;
         }(),
         false,
         [] {
             EXPECT_EQ(countLines("Not enough notification data"), 1);
             EXPECT_NE(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "fresh-a");
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.arrange();
        QVDazuQCloudController controller;
        forgetLines();
        // Lets notices from the earlier cases arrive before the count is read; a late one would
        // otherwise be counted for this case.
        settleBus();
        const int before = m_reconnects;
        qv::NotificationCenter::defaultCenter().post(QCloudDidRefreshTokenAutomaticNotification, nullptr,
                                                     k.notice);
        // Needed in both directions: a notice that was sent has now been counted, and one still
        // missing was never sent.
        settleBus();
        // The difference must be exactly 1, so a notice sent twice fails as well.
        EXPECT_EQ(m_reconnects - before, k.told ? 1 : 0);
        k.check();
    }
}

} // namespace

namespace {

// The sign-out helper's build of the controller: its callbacks wait under 1 to 1000, its account
// replies store the social sign-in fields, it knows no account-less file, and a token-expired error
// signs this computer out.
class HelperDispatch : public Dispatch {
protected:
    void SetUp() override {
        Dispatch::SetUp();
        // The build is set on the class and not on an object, so it has to be chosen before a test
        // creates its controller. The base SetUp comes first so that this choice is the last one
        // made.
        QVDazuQCloudController::setBuild(c::QCloudControllerBuild::signOutHelper());
        QVDazuQCloudUtil::setBuild(c::QCloudUtilBuild::signOutHelper());
    }
    void TearDown() override {
        // The setting outlives the test, so the framework build is put back for the tests that
        // follow in the same process.
        QVDazuQCloudController::setBuild(c::QCloudControllerBuild::framework());
        Dispatch::TearDown();
    }
};

TEST_F(HelperDispatch, IndexesRunFromOneToAThousandAndOnlyThoseAreAnswered) {
    signedInStore();
    QVDazuQCloudController controller;
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    auto& queue = QVDazuQCloudQueController::qCloudQueShareManager();
    int64_t index = queue.enqueCallback({});
    // The shared queue may have been used by earlier tests, so only the range of the first index
    // is certain, not its value.
    ASSERT_GE(index, 1);
    ASSERT_LE(index, 1000);
    // Moves the queue on with empty callbacks until 999 has been handed out; starting from 5, that
    // takes 994 more. The next index is then the last one, 1000.
    while (index < 999)
        index = queue.enqueCallback({});
    Received got;
    ASSERT_EQ(queue.enqueCallback(got.callback()), 1000);
    // The wrap to 1 replaces only what waited under 1, so the callback under 1000 is still there
    // for the reply below.
    EXPECT_EQ(queue.enqueCallback({}), 1) << "after 1000 comes 1";
    forgetLines();
    // The two values just outside the range. 1001 is also the first index of the framework build,
    // so a reply meant for that build is left alone here.
    for (const qlonglong serial : {qlonglong(0), qlonglong(1001)})
        qv::NotificationCenter::defaultCenter().post(kSuccess, nullptr,
                                                     account({{QC_Serial_ID, serial}, {"account_name", 7}}));
    // The page of waiting callbacks must be untouched, since the same callback is answered once
    // further down.
    EXPECT_EQ(got.count(), 0);
    EXPECT_TRUE(g_lines.empty()) << "ignored without a line";
    qv::NotificationCenter::defaultCenter().post(
        kSuccess, nullptr,
        account({{QC_Serial_ID, 1000}, {"account_name", 7}, {"social_provider_name", "Sky"}}));
    EXPECT_EQ(got.count(), 1);
    // The reply names a provider but says nothing about the use of a social login, and the store
    // must still hold false.
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_IS_SOCIAL_LOGIN_USE), QVariant(false));
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_SOCIAL_PROVIDER_NAME).toString(), "Sky");
    // The 7 is not turned into the text "7"; the store gets an empty string instead.
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTNAME), QVariant(QString())) << "a number is no name";
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNT).toString(), "user@example.invalid");
}

TEST_F(HelperDispatch, ATokenExpiredErrorSignsOutAndTheAccountLessFileIsNotUsed) {
    struct Case {
        const char* what;
        QVariantMap userInfo;
        bool signedOut;
    };
    // Both errors have type 12 and differ only in the code, so the code alone decides about the
    // sign-out.
    const Case cases[] = {
        {"not found", {{QC_RestFunc_Type, 12}, {cloud_error_code, 0x10404}}, false},
        {"token expired", {{QC_RestFunc_Type, 12}, {cloud_error_code, 0x13401}}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The base SetUp renews the stores for each case and leaves the two bus observers
        // registered once.
        ApiTest::SetUp();
        signedInStore();
        QVDazuQCloudController controller;
        ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
        forgetLines();
        Received got;
        QVariantMap info = k.userInfo;
        // The callback is queued while the map is being filled, so its index goes straight in as
        // the serial and the handler will find it.
        info.insert(QC_Serial_ID, qlonglong(QVDazuQCloudQueController::qCloudQueShareManager().enqueCallback(
                                      got.callback())));
        qv::NotificationCenter::defaultCenter().post(kError, nullptr, info);
        ASSERT_EQ(got.count(), 1);
        EXPECT_FALSE(got.result);
        EXPECT_EQ(got.fileError, 0);
        // Flag, token and state must change together: after the expired token they are false,
        // empty and 0, otherwise true, filled and 2.
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTSIGNIN), QVariant(!k.signedOut));
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString().isEmpty(), k.signedOut);
        EXPECT_EQ(controller.initRestFramework(), k.signedOut ? 0 : 2);
        EXPECT_EQ(countLines("Token expired"), k.signedOut ? 1 : 0);
        // "OcrUsedPage" -1 comes first; a sign-out then resets it.
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_OCRUSEDPAGE).toInt(), k.signedOut ? 0 : -1);
    }

    // Signed out by the last case, with an account-less file: the helper takes no token from it, and a token
    // reply goes to the store, leaving the file as it was.
    accountLessFile(kAccountLessTokens);
    QVDazuQCloudController controller;
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    // The framework build starts in state 2 from an account-less file with the same four entries.
    // The helper has to stay at 0.
    EXPECT_EQ(controller.initRestFramework(), 0);
    Received got;
    const int64_t index = QVDazuQCloudQueController::qCloudQueShareManager().enqueCallback(got.callback());
    qv::NotificationCenter::defaultCenter().post(kSuccess, nullptr,
                                                 {{QC_RestFunc_Type, 9},
                                                  {QC_Serial_ID, qlonglong(index)},
                                                  {"access_token", "new-a"},
                                                  {"refresh_token", "new-r"},
                                                  {"auth_url", base()},
                                                  {"api_url", base()},
                                                  {"notify_url", "wss://127.0.0.1:1/"}});
    ASSERT_EQ(got.count(), 1);
    // The account sign-in is off and the file exists, the same situation in which the framework
    // build writes to the file. Here the store gets the token.
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "new-a");
    // value_or turns a missing entry into an empty text, so a lost file shows up as a failed
    // comparison with "old-al".
    EXPECT_EQ(
        QVDazuQCloudUtil::getAccountlessPlist(c::QCLOUDINFO_KEY_ACCESSTOKEN).value_or(QVariant()).toString(),
        "old-al");
    // Tokens the client renewed by itself go to the store as well, and the watcher is told.
    const int reconnects = m_reconnects;
    // This notification answers no request, so it carries no serial and no callback is queued for
    // it.
    qv::NotificationCenter::defaultCenter().post(QCloudDidRefreshTokenAutomaticNotification, nullptr,
                                                 {{"access_token", "renewed-a"},
                                                  {"refresh_token", "renewed-r"},
                                                  {"api_url", base()},
                                                  {"auth_url", base()}});
    // The store can be read at once, because the handler has run when post returns. Only the
    // notice on the bus needs settleBus, further down.
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString(), "renewed-a");
    EXPECT_EQ(
        QVDazuQCloudUtil::getAccountlessPlist(c::QCLOUDINFO_KEY_ACCESSTOKEN).value_or(QVariant()).toString(),
        "old-al");
    settleBus();
    EXPECT_EQ(m_reconnects, reconnects + 1);
}

} // namespace
