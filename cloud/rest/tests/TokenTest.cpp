#include "CloudFixture.h"

#include <QUrlQuery>

using namespace qctest;
using qv::cloudsim::Fault;

namespace {

class Tokens : public ::testing::Test {
protected:
    void SetUp() override {
        server();
        server().clearRequests();
        signIn();
    }
    void TearDown() override { Replies::settle(); }
    static std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& r : server().requests())
            out.push_back(r.method + " " + r.path);
        return out;
    }
};

TEST_F(Tokens, ThreeExpiredAnswersAreRefreshedAndTheFourthIsTheError) {
    for (int expired : {3, 4}) {
        SCOPED_TRACE(expired);
        server().clearRequests();
        for (int i = 0; i < expired; ++i)
            server().addFault("/api/v5/nonce", Fault::of(Fault::ExpiredToken));
        Replies replies;
        ASSERT_EQ(getNonceWithID(21, false, 1), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1));
        Replies::settle();
        ASSERT_EQ(replies.answers(), 1u);
        const auto refreshed = replies.named(QCloudDidRefreshTokenAutomaticNotification);
        ASSERT_EQ(refreshed.size(), 3u);
        for (const auto& n : refreshed) {
            EXPECT_EQ(n.userInfo.value(QC_RestFunc_Type).toLongLong(), 63);
            EXPECT_EQ(n.userInfo.value(QC_Serial_ID).toLongLong(), 21);
            EXPECT_FALSE(n.userInfo.value("access_token").toString().isEmpty());
            EXPECT_EQ(n.userInfo.value("api_url").toString(), base());
        }
        EXPECT_EQ(server().requests("/api/v5/nonce").size(), 4u);
        EXPECT_EQ(server().requests("/api/oauth2/token").size(), 3u);
        if (expired == 3) {
            EXPECT_EQ(replies.named(QCloudDidSuccessfullReceiveDataNotification).size(), 1u);
            // The resend carries the token the last refresh brought.
            EXPECT_EQ(server().requests("/api/v5/nonce").back().header("authorization"),
                      "Bearer " + QCGetModuleState().f_accessToken.toStdString());
        } else {
            const auto errors = replies.named(QCloudDidReceiveErrorNotification);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(code(errors[0]), 0x11401u);
        }
    }
}

TEST_F(Tokens, TokenRequestsAreNeverRefreshed) {
    server().addFault("/api/oauth2/token", Fault::of(Fault::ExpiredToken));
    Replies replies;
    ASSERT_EQ(requestAccessTokenWithID(2, "user@example.invalid", "pass word", "", "", 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    Replies::settle();
    ASSERT_EQ(replies.answers(), 1u);
    EXPECT_EQ(code(replies.notes[0]), 0x11401u);
    EXPECT_EQ(replies.notes[0].userInfo.value(QC_RestFunc_Type).toLongLong(), 9);
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /api/oauth2/token"}));
}

TEST_F(Tokens, PasswordGrantFormFieldsInOrderAndEncodedAsTheyShouldBe) {
    struct Case {
        QString user, password, uuid, otp;
        QByteArray body;
    };
    const Case cases[] = {
        {"user@example.invalid", "pass word", "", "",
         "grant_type=password&username=user%40example.invalid&password=pass%20word&is_unlimited=true"},
        {"user@example.invalid", "pass word", "DEV-1", "123456",
         "grant_type=password&username=user%40example.invalid&password=pass%20word&mobile_uuid=DEV-1&otp="
         "123456"
         "&is_unlimited=true"},
        {":/?#[]@!$&'()*+,;=", "x", "", "",
         "grant_type=password&username=%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D&password=x"
         "&is_unlimited=true"},
    };
    for (const Case& c : cases) {
        server().clearRequests();
        Replies replies;
        ASSERT_EQ(requestAccessToken(c.user, c.password, c.uuid, c.otp), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1));
        const auto sent = server().requests("/api/oauth2/token");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, c.body);
        EXPECT_EQ(sent[0].header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(sent[0].header("content-length"), std::to_string(c.body.size()));
        EXPECT_EQ(sent[0].header("authorization"),
                  "Basic " +
                      QByteArray(QByteArray(kClientId) + ":" + kClientSecret).toBase64().toStdString());
    }
    // The known user signs in; the client keeps the new tokens.
    const auto signedIn = server().requests("/api/oauth2/token");
    EXPECT_FALSE(QCGetModuleState().f_accessToken.isEmpty());

    // Values that go out unencoded may not change the form's shape; missing arguments are refused.
    server().clearRequests();
    EXPECT_EQ(requestAccessToken("u", "p", "", "12&grant_type=x"), 1u);
    EXPECT_EQ(requestAccessToken("u", "p", "a\nb", ""), 1u);
    EXPECT_EQ(requestAccessToken("", "p", "", ""), 1u);
    clearConnectInfo();
    EXPECT_EQ(requestAccessToken("u", "p", "", ""), 3u);
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(Tokens, RefreshSendsTheStoredTokenAndChecksWhatItNeeds) {
    const QString refreshToken = QCGetModuleState().f_refresh_token;
    Replies replies;
    ASSERT_EQ(refreshAccessTokenWithID(8, 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    const auto sent = server().requests("/api/oauth2/token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body,
              "grant_type=refresh_token&refresh_token=" + refreshToken.toUtf8() + "&serial_no=");
    EXPECT_TRUE(sent[0].body.endsWith("serial_no="));
    ASSERT_EQ(replies.notes[0].name, QCloudDidSuccessfullReceiveDataNotification);
    EXPECT_EQ(replies.notes[0].userInfo.value(QC_RestFunc_Type).toLongLong(), 10);
    EXPECT_EQ(replies.notes[0].userInfo.value("access_token").toString(), QCGetModuleState().f_accessToken);
    EXPECT_EQ(server().requests("/api/v5/notificationhub").size(), 1u);

    setToken("a", "", base(), base());
    clearConnectInfo();
    EXPECT_EQ(refreshAccessToken(), 2u);
    setToken("a", "r", base(), base());
    EXPECT_EQ(refreshAccessToken(), 3u);
}

TEST_F(Tokens, FailedHubRegistrationKeepsTheNewTokensAndPostsAnErrorWithoutThem) {
    const QString before = QCGetModuleState().f_accessToken;
    server().addFault("/api/v5/notificationhub", Fault::answer(500));
    Replies replies;
    ASSERT_EQ(refreshAccessTokenWithID(9, 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    Replies::settle();
    ASSERT_EQ(replies.answers(), 1u);
    const auto& n = replies.notes[0];
    ASSERT_EQ(n.name, QCloudDidReceiveErrorNotification);
    EXPECT_EQ(code(n), 0x20003u);
    for (const char* key : {"access_token", "refresh_token", "expires_in", "token_type", "scope"})
        EXPECT_FALSE(n.userInfo.contains(key)) << key;
    const QString after = QCGetModuleState().f_accessToken;
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before);
}

TEST_F(Tokens, AutomaticRefreshWithoutRefreshTokenOrCredentialsReportsItsOwnCode) {
    setToken("stale", "", base(), base()); // keeps the signed-in pair
    qc::updateState([](QCModuleState& s) { s.f_refresh_token.clear(); });
    Replies replies;
    EXPECT_EQ(refreshAccessTokenSync(6, 1, 40, 0x11401), 3u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    EXPECT_EQ(code(replies.notes[0]), 2u);
    EXPECT_EQ(replies.notes[0].userInfo.value(cloud_error_message).toString(), "access token is invalid");
    EXPECT_EQ(replies.notes[0].sender, nullptr);
    EXPECT_TRUE(server().requests().empty());
}

} // namespace
