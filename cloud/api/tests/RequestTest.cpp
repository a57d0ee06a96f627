#include "ApiFixture.h"

#include <QCryptographicHash>
#include <QUrlQuery>

using namespace apitest;
namespace c = qv::cloud;

namespace {

class Requests : public ApiTest {};

// What the stand-in read from a form body.
QString formValue(const qv::cloudsim::RecordedRequest& r, const char* key) {
    return QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(key, QUrl::FullyDecoded);
}

std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const auto& r : server().requests())
        out.push_back(r.path);
    return out;
}

TEST_F(Requests, FollowTheOneSequence) {
    struct Row {
        const char* what;
        bool signedIn; // a signed-in store readies the client; else the state is set as given
        int64_t state; // without a sign-in
        QString locale;
        std::function<void()> arrange;
        std::function<uint64_t(QVDazuQCloudController&, Received&)> call;
        uint64_t status;
        int calls;       // of the callback
        bool callbackOk; // the flag it received
        std::vector<std::string> sent;
        std::vector<std::string> lines; // each logged once
        std::function<void(QVDazuQCloudController&)> check;
    };
    const std::vector<Row> rows{
        {"refused with 2: no access token",
         false,
         2,
         "ja_JP",
         {},
         [](auto& k, auto& got) { return k.getAccountReply(0, got.callback(), 1); },
         2,
         0,
         false,
         {},
         {"getAccountReply error:_QVCError(rawValue: 2)"},
         {}},
        {"the init check refuses: no language",
         false,
         0,
         "",
         {},
         [](auto& k, auto& got) { return k.getAccountReply(0, got.callback(), 1); },
         1,
         0,
         false,
         {},
         {"setServerDomainReply error:_QVCError(rawValue: 1)", "setServerDomain call failed"},
         [](auto&) { EXPECT_EQ(countLines("getAccountReply error"), 0); }},
        {"the init check answers: region look-up fails",
         false,
         0,
         "ja_JP",
         [] { server().addFault("/api/region/ja_JP", qv::cloudsim::Fault::answer(500)); },
         [](auto& k, auto& got) { return k.getCountryInfoReply(0, got.callback(), 1); },
         0,
         1,
         false,
         {"/api/region/ja_JP"},
         {},
         {}},
        {"accepted",
         true,
         0,
         "ja_JP",
         {},
         [](auto& k, auto& got) { return k.getCountryInfoReply(0, got.callback(), 1); },
         0,
         1,
         true,
         {"/api/v5/countryinfo/ja_JP"},
         {},
         {}},
        {"a token request without a user name",
         true,
         0,
         "ja_JP",
         {},
         [](auto& k, auto& got) {
             return k.requestAccessTokenReply(0, std::nullopt, QString("pw"), std::nullopt, got.callback(),
                                              1);
         },
         1,
         0,
         false,
         {},
         {"requestAccessTokenReply error:_QVCError(rawValue: 1)"},
         {}},
        {"no one-time code is sent as none",
         true,
         0,
         "ja_JP",
         {},
         [](auto& k, auto& got) {
             return k.requestAccessTokenReply(0, QString("user@example.invalid"), QString("pass word"),
                                              std::nullopt, got.callback(), 1);
         },
         0,
         1,
         true,
         {"/api/oauth2/token"},
         {},
         [](auto& k) {
             const auto sent = server().requests();
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_FALSE(QUrlQuery(QString::fromUtf8(sent[0].body)).hasQueryItem("otp"));
             EXPECT_EQ(formValue(sent[0], "password"), "pass word");
             EXPECT_EQ(formValue(sent[0], "mobile_uuid"),
                       QCryptographicHash::hash(k.mobileUUID().toUtf8(), QCryptographicHash::Sha512).toHex());
         }},
        {"an absent nickname is sent as the empty text",
         true,
         0,
         "ja_JP",
         {},
         [](auto& k, auto& got) {
             return k.updateAccountInfoReply(0, std::nullopt, 3, true, got.callback(), 1);
         },
         0,
         1,
         true,
         {"/api/v5/account"},
         {},
         [](auto&) {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERNAME), QVariant(QString("")));
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERCOLOR).toInt(), 3);
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_JOINQUVINDRAIMPROVMENT), QVariant(true));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        if (row.signedIn) signedInStore({{c::QCLOUDINFO_KEY_USERNAME, "before"}});
        QVDazuQCloudController controller;
        controller.setAppLocale(row.locale);
        ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
        if (!row.signedIn) controller.setInitRestFramework(row.state);
        if (row.arrange) row.arrange();
        server().clearRequests();
        forgetLines();
        Received got;
        EXPECT_EQ(row.call(controller, got), row.status);
        if (row.calls) ASSERT_TRUE(waitUntil([&] { return got.count() == row.calls; })) << "no callback";
        drainDelayed();
        EXPECT_EQ(got.count(), row.calls);
        if (row.calls) {
            std::lock_guard guard(got.lock);
            EXPECT_EQ(got.result, row.callbackOk);
            if (row.callbackOk) EXPECT_TRUE(got.onMainThread);
        }
        EXPECT_EQ(paths(), row.sent);
        for (const std::string& line : row.lines)
            EXPECT_EQ(countLines(line), 1) << line;
        EXPECT_EQ(countLines("Callback lost."), 0);
        if (row.check) row.check(controller);
        TearDown();
    }
}

TEST_F(Requests, ARefusedRequestStillKeepsItsValuesAndOthersRepliesNeverCallIt) {
    signedInStore();
    QVDazuQCloudController controller;
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    Received refused, accepted, other;
    clearConnectInfo(); // no token from here on
    EXPECT_EQ(controller.updateAccountInfoReply(0, QString("refused"), 5, false, refused.callback(), 1), 2u);
    // The next accepted request of the kind stores its own values, never the refused ones.
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    ASSERT_EQ(controller.getAccountReply(0, other.callback(), 1), 0u);
    ASSERT_EQ(controller.updateAccountInfoReply(0, QString("kept"), 4, true, accepted.callback(), 1), 0u);
    ASSERT_TRUE(waitUntil([&] { return accepted.count() == 1 && other.count() == 1; }));
    drainDelayed();
    EXPECT_EQ(refused.count(), 0);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(other.count(), 1);
    EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERNAME).toString(), "kept");
}

} // namespace
