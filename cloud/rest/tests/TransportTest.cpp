#include "CloudFixture.h"

#include "QVDispatch/SerialQueue.h"

using namespace qctest;
using qv::cloudsim::Fault;

namespace {

class Transport : public ::testing::Test {
protected:
    void SetUp() override {
        server();
        writeCloudSetting({});
        server().clearRequests();
        signIn();
    }
    void TearDown() override {
        writeCloudSetting({});
        Replies::settle();
    }
};

TEST_F(Transport, ConfigurationChecksAndWhatTheyLeaveInTheState) {
    // A scheme other than http(s): 4, but tokens, API and authorisation URLs and domain are gone.
    EXPECT_EQ(setServerDomain("ftp://127.0.0.1/", "en_US"), 4u);
    QCModuleState s = QCGetModuleState();
    EXPECT_TRUE(s.f_accessToken.isEmpty() && s.f_refresh_token.isEmpty() && s.f_region_qcloud_url.isEmpty() &&
                s.f_region_authorization_url.isEmpty() && s.f_QC_Main_Domain.isEmpty());
    EXPECT_EQ(setServerDomain(base(), ""), 1u);
    EXPECT_EQ(setServerDomain(base(), "en&US"), 1u);
    // No domain and no region: a request is refused with 4 and nothing is sent.
    EXPECT_EQ(getStatus(), 4u);

    ASSERT_EQ(setToken("a1", "r1", "https://api.example.invalid/", "https://auth.example.invalid/"), 0u);
    EXPECT_EQ(setToken("a2", "", "https://api2.example.invalid/", QString()), 1u);
    s = QCGetModuleState();
    EXPECT_EQ(s.f_accessToken, "a1");
    EXPECT_EQ(s.f_refresh_token, "r1");
    EXPECT_EQ(s.f_region_qcloud_url, "https://api2.example.invalid/");
    EXPECT_TRUE(s.f_region_authorization_url.isEmpty());

    EXPECT_EQ(setClientCredentials("id-2", ""), 1u);
    EXPECT_EQ(QCGetModuleState().f_client_id, kClientId);
    clearConnectInfo();
    s = QCGetModuleState();
    EXPECT_TRUE(s.f_accessToken.isEmpty() && s.f_client_id.isEmpty() && s.f_client_secret.isEmpty() &&
                s.f_region_qcloud_url.isEmpty());
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(Transport, ServerDomainSendsThePosixLocaleCutAndStoresTheRegion) {
    Replies replies;
    ASSERT_EQ(setServerDomainWithID(5, base(), "en_US_POSIX", 1, 2), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    const auto got = replies.named(QCloudDidSuccessfullReceiveDataNotification);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].userInfo.value(QC_RestFunc_Type).toLongLong(), 43);
    EXPECT_EQ(got[0].userInfo.value(QC_Serial_ID).toLongLong(), 5);
    const auto recorded = server().requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].path, "/api/region/en_US");
    EXPECT_EQ(recorded[0].header("authorization"), "");
    const QCModuleState s = QCGetModuleState();
    EXPECT_EQ(s.f_QC_Main_Domain, base());
    EXPECT_EQ(s.f_locale, "en_US");
    EXPECT_EQ(s.f_region_qcloud_url, base());
    EXPECT_EQ(s.f_region_notify_url, base() + "notify/");
}

struct AnswerCase {
    const char* what;
    Fault fault;
    bool success;
    uint64_t code;
    const char* message;
};

TEST_F(Transport, EveryAnswerEndsInOneNotificationWithItsCode) {
    const Fault empty = Fault::answer(200, QByteArray());
    const Fault created = Fault::answer(201, "{\"k\":1}");
    const Fault accepted = Fault::answer(202);
    const Fault locked = Fault::answer(423);
    const Fault serverError = Fault::answer(500);
    const Fault notJson = Fault::of(Fault::NotJson);
    const Fault deep = Fault::answer(200, QByteArray(100, '[') + QByteArray(100, ']'));
    // The network layer sends a request again when its connection closes before any answer: the
    // stand-in drops every one.
    Fault drop = Fault::of(Fault::Drop);
    drop.times = 0;
    const AnswerCase cases[] = {
        {"empty 200", empty, true, 0, ""},
        {"201", created, true, 0, ""},
        {"202", accepted, false, 0x10202, "accepted"},
        {"423", locked, false, 0x18400, "account was locked"},
        {"500", serverError, false, 0x10500, "internal server error"},
        {"not JSON", notJson, false, 0x20001, "json error"},
        {"too deep", deep, false, 0x20001, "json error"},
        {"dropped", drop, false, 0x30001, "network error"},
    };
    for (const AnswerCase& c : cases) {
        server().clearRequests();
        SCOPED_TRACE(c.what);
        server().clearFaults();
        server().addFault("/api/v5/status", c.fault);
        Replies replies;
        ASSERT_EQ(getStatusWithID(11, 1), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1)) << "no answer";
        Replies::settle();
        ASSERT_EQ(replies.answers(), 1u);
        const auto& n = replies.notes.front();
        EXPECT_EQ(n.userInfo.value(QC_RestFunc_Type).toLongLong(), 40);
        EXPECT_EQ(n.userInfo.value(QC_Serial_ID).toLongLong(), 11);
        EXPECT_EQ(n.userInfo.value(QC_POST_TYPE).toLongLong(), 1);
        if (c.success) {
            EXPECT_EQ(n.name, QCloudDidSuccessfullReceiveDataNotification);
        } else {
            EXPECT_EQ(n.name, QCloudDidReceiveErrorNotification);
            EXPECT_EQ(code(n), c.code);
            EXPECT_EQ(n.userInfo.value(cloud_error_message).toString(), c.message);
        }
        if (QLatin1String(c.what) == QLatin1String("empty 200")) {
            EXPECT_EQ(n.userInfo.size(), 3);
        }
        if (c.fault.kind == Fault::Drop) {
            EXPECT_GE(server().requests("/api/v5/status").size(), 1u);
        }
        if (QLatin1String(c.what) == QLatin1String("not JSON")) {
            EXPECT_FALSE(n.userInfo.contains("notify_url")) << "no notify URL was known";
        }
    }
    server().clearFaults();
}

TEST_F(Transport, SlowerThanTheTimeOutIsATimeOut) {
    writeCloudSetting({{"URLRequestTimeOut", 1}});
    server().addFault("/api/v5/status", Fault::slow(4000 * Replies::qcSlowdown()));
    Replies replies;
    ASSERT_EQ(getStatusWithID(1, 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    ASSERT_EQ(replies.notes.size(), 1u);
    EXPECT_EQ(code(replies.notes[0]), 0x30002u);
    EXPECT_EQ(replies.notes[0].userInfo.value(cloud_error_message).toString(), "Time out");
    // The stand-in's late answer goes nowhere.
    EXPECT_TRUE(server().waitUntilIdle(8000 * Replies::qcSlowdown())) << "the slow answer did not end";
}

TEST_F(Transport, TimeOutSettingIsTakenOnlyAsANumber) {
    EXPECT_EQ(qc::requestTimeoutSeconds(), 30);
    writeCloudSetting({{"URLRequestTimeOut", 60}});
    EXPECT_EQ(qc::requestTimeoutSeconds(), 60);
    writeCloudSetting({{"URLRequestTimeOut", "60"}});
    EXPECT_EQ(qc::requestTimeoutSeconds(), 30);
}

TEST_F(Transport, UnknownAuthorityAndAnotherHostsCertificateAreRefusedBeforeAnyRequest) {
    for (uint16_t port : {server().unknownAuthorityPort(), server().otherHostPort()}) {
        const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(port);
        signIn();
        ASSERT_EQ(setToken(QCGetModuleState().f_accessToken, QCGetModuleState().f_refresh_token, url, url),
                  0u);
        Replies replies;
        ASSERT_EQ(getStatusWithID(3, 1), 0u);
        ASSERT_TRUE(replies.waitForAnswers(1));
        ASSERT_EQ(replies.notes[0].name, QCloudDidReceiveErrorNotification);
        EXPECT_EQ(code(replies.notes[0]), 0x30001u);
    }
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(Transport, PostTypeOneDeliversInsideThePostingTaskOthersAtTheNextIdleMoment) {
    for (int postType : {1, 0}) {
        Replies replies;
        size_t duringTask = 99;
        qv::mainQueueAsync([&] {
            qv::NotificationCenter::defaultCenter().enqueue(
                {QCloudDidReceiveErrorNotification, nullptr, {{QC_POST_TYPE, postType}}},
                postType == 1 ? qv::PostingStyle::PostNow : qv::PostingStyle::PostWhenIdle);
            duringTask = replies.notes.size();
        });
        ASSERT_TRUE(replies.waitUntil([&] { return replies.notes.size() == 1; }));
        EXPECT_EQ(duringTask, postType == 1 ? 1u : 0u) << "post type " << postType;
    }
    // SendNotification itself hands the posting to the main queue.
    Replies replies;
    SendNotification(QCloudDidReceiveErrorNotification, {{QC_POST_TYPE, 1}}, nullptr);
    EXPECT_TRUE(replies.notes.empty());
    ASSERT_TRUE(replies.waitUntil([&] { return replies.notes.size() == 1; }));
}

TEST_F(Transport, UploadProgressReportsPercentAndOneLastNotice) {
    auto request = std::make_shared<qc::QCBaseJson>();
    request->funcType = QCRestFuncType_PostImage;
    request->serialID = 4;
    Replies replies;
    request->didSendBodyData(400, 1000);
    EXPECT_EQ(request->imageUploadInfo.uUploadProgress, 40);
    request->didSendBodyData(1000, 1000);
    EXPECT_EQ(request->imageUploadInfo.uUploadProgress, 100);
    ASSERT_TRUE(replies.waitUntil([&] { return !replies.notes.empty(); }));
    Replies::settle();
    const auto progress = replies.named(QCloudDidReceiveImageUploadProgressNotification);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].userInfo.value("upload_progress").toLongLong(), 100);
    EXPECT_EQ(progress[0].userInfo.value("upload_total_size").toLongLong(), 1000);
    EXPECT_FALSE(progress[0].userInfo.contains(QC_Serial_ID));
    EXPECT_EQ(progress[0].sender, request.get());
    // Other function types report no progress.
    auto other = std::make_shared<qc::QCBaseJson>();
    other->funcType = QCRestFuncType_GetStatus;
    other->didSendBodyData(10, 100);
    EXPECT_EQ(other->imageUploadInfo.uUploadProgress, 0);
}

TEST_F(Transport, SynchronousDownloadLeavesNoHalfFile) {
    struct Download : qc::QCBaseJson {
        using QCBaseJson::QCBaseJson;
        void initURL() override { _strURL = qc::joinPath(_strURL, "api/v5/image/1"); }
    };
    const QString target = QString::fromStdString(qv::testing::makeTempDir("dl")) + "/page.jpg";
    server().setReply("GET", "/api/v5/image/1", 200, QByteArray(5000, 'x'));
    auto ok = std::make_shared<Download>();
    QVariantMap error;
    ok->connectToQcloudSynchorizeForGetImage(&error, target);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(QFileInfo(target).size(), 5000);

    QFile::remove(target);
    server().addFault("/api/v5/image/1", Fault::of(Fault::Gone));
    auto gone = std::make_shared<Download>();
    gone->connectToQcloudSynchorizeForGetImage(&error, target);
    EXPECT_EQ(error.value(cloud_error_code).toULongLong(), 0x10404u);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(QFileInfo(target).path())
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                  .size(),
              0);
}

} // namespace

namespace {

TEST_F(Transport, SynchronousCallsReadTheirAnswerAsJson) {
    struct Case {
        const char* what;
        Fault fault;
        bool allowScalar;
        uint64_t code;
        std::optional<QVariant> json;
    };
    const Case cases[] = {
        {"object", Fault::answer(200, R"({"a":1})"), false, 0, QVariant(QVariantMap{{"a", 1}})},
        {"list", Fault::answer(200, "[1]"), false, 0, QVariant(QVariantList{1})},
        {"text refused", Fault::answer(200, "\"x\""), false, 0, std::nullopt},
        {"text taken", Fault::answer(200, "\"x\""), true, 0, QVariant("x")},
        {"not JSON", Fault::of(Fault::NotJson), true, 0, std::nullopt},
        {"server error", Fault::answer(503, R"({"error":"busy"})"), false, 0x10503, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().addFault("/api/v5/status", c.fault);
        auto request = std::make_shared<qc::QCBaseJson>();
        request->_strURL = base() + "api/v5/status";
        request->isURLInitialized = true;
        const qc::QCSyncAnswer answer = request->connectToQcloudSynchorizeForJson(c.allowScalar);
        EXPECT_EQ(answer.errorCode(), c.code);
        EXPECT_EQ(answer.error.isEmpty(), c.code == 0);
        ASSERT_EQ(answer.json.has_value(), c.json.has_value());
        if (c.json) {
            EXPECT_EQ(answer.json->toString(), c.json->toString());
            EXPECT_EQ(answer.json->toMap(), c.json->toMap());
            EXPECT_EQ(answer.json->toList().size(), c.json->toList().size());
        }
        if (c.code != 0) {
            EXPECT_EQ(answer.body, R"({"error":"busy"})") << "the server's error body is kept";
        }
    }
    Replies::settle();
}

// A refresh whose answer is not JSON ends the request it was made for: its code is the one that
// started the refresh, its message the JSON error's.
TEST_F(Transport, ARefreshAnswerThatIsNotJsonEndsTheRequestItWasMadeFor) {
    server().expireAccessTokens();
    server().addFault("/api/oauth2/token", Fault::of(Fault::NotJson));
    Replies replies;
    ASSERT_EQ(getAccountWithID(7, 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    Replies::settle();
    const auto errors = replies.named(QCloudDidReceiveErrorNotification);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(code(errors[0]), uint64_t(QCErrorExpiredAccessToken));
    EXPECT_EQ(errors[0].userInfo.value(cloud_error_message).toString(), "json error");
    EXPECT_EQ(errors[0].userInfo.value(QC_RestFunc_Type).toInt(), QCRestFuncType_GetAccount);
    EXPECT_EQ(errors[0].userInfo.value(QC_Serial_ID).toInt(), 7);
    EXPECT_TRUE(replies.named(QCloudDidRefreshTokenAutomaticNotification).empty());
}

} // namespace
