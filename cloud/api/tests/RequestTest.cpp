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
        if (row.calls) {
            ASSERT_TRUE(waitUntil([&] { return got.count() == row.calls; })) << "no callback";
        }
        drainDelayed();
        EXPECT_EQ(got.count(), row.calls);
        if (row.calls) {
            std::lock_guard guard(got.lock);
            EXPECT_EQ(got.result, row.callbackOk);
            if (row.callbackOk) {
                EXPECT_TRUE(got.onMainThread);
            }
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

namespace {

// The scanner, profile and service requests reach the client with their arguments in the client's
// order; what the stand-in read shows it.
TEST_F(Requests, DeviceProfileAndServiceRequestsPassTheirArguments) {
    struct Row {
        const char* what;
        std::function<uint64_t(QVDazuQCloudController&, qv::cloud::ReplyCallback)> call;
        const char* method;
        std::function<void(const qv::cloudsim::RecordedRequest&)> check;
    };
    const auto contains = [](const char* text) {
        return [text](const qv::cloudsim::RecordedRequest& r) {
            const std::string all = r.target + " " + r.body.toStdString();
            EXPECT_NE(all.find(text), std::string::npos) << all;
        };
    };
    const auto lacks = [](const char* text) {
        return [text](const qv::cloudsim::RecordedRequest& r) {
            const std::string all = r.target + " " + r.body.toStdString();
            EXPECT_EQ(all.find(text), std::string::npos) << all;
        };
    };
    const std::vector<Row> rows{
        {"a scanner",
         [](auto& k, auto cb) {
             return k.updateDeviceReply(0, QString("SN-1"), 3, QString("Desk"), std::nullopt, 1, cb, 1);
         },
         "POST", contains("Falcon")},
        {"this computer's switches",
         [](auto& k, auto cb) {
             return k.postMobileDeviceReply(0, true, false, true, false, true, 1, cb, 1);
         },
         "POST", lacks("notification_token")},
        {"the computer's registration",
         [](auto& k, auto cb) { return k.getMobileDeviceReply(0, cb, 1, true); },
         "GET",
         {}},
        {"deleting the registration", [](auto& k, auto cb) { return k.deleteMobileDeviceReply(0, cb, 1); },
         "DELETE", lacks("uuid")},
        {"firmware of a model",
         [](auto& k, auto cb) {
             return k.getFirmInfoReply(0, 3, 0, QString("0A01"), QString("1033"), cb, 1);
         },
         "GET", contains("0A01")},
        {"deleting a profile",
         [](auto& k, auto cb) { return k.deleteProfilesReply(0, QString("P-1"), cb, 1); }, "DELETE",
         contains("P-1")},
        {"a scan setting",
         [](auto& k, auto cb) { return k.getScanSettingReply(0, 1, QString("P-9"), cb, 1); }, "GET",
         contains("P-9")},
        {"the outside services",
         [](auto& k, auto cb) { return k.getExternalServicesListReply(0, 2, true, cb, 1); },
         "GET",
         {}},
        {"a folder",
         [](auto& k, auto cb) {
             return k.postHierarchyInfoReply(0, std::nullopt, QString("/A"), QString("box"), 0, false, cb, 1);
         },
         "POST", contains("box")},
        {"a delegator", [](auto& k, auto cb) { return k.putConcurDelegatorReply(0, QString("boss"), cb, 1); },
         "PUT", contains("boss")},
    };
    signedInStore();
    QVDazuQCloudController controller;
    ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        server().clearRequests();
        Received got;
        ASSERT_EQ(row.call(controller, got.callback()), 0u);
        ASSERT_TRUE(waitUntil([&] { return got.count() == 1; })) << "no callback";
        const auto sent = server().requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, row.method) << sent[0].target;
        if (row.check) row.check(sent[0]);
    }
}

// The switches of this computer: a registration stores the values it sent, and a registration the
// service does not know signs out unless the caller accepts that.
TEST_F(Requests, TheComputersSwitchesAndItsUnknownRegistration) {
    signedInStore();
    {
        QVDazuQCloudController controller;
        ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
        Received got;
        ASSERT_EQ(controller.postMobileDeviceReply(0, false, true, false, true, false, 0, got.callback(), 1),
                  0u);
        ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_NOTIFYSCANDATASAVE), QVariant(false));
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_NOTIFYSCANERROR), QVariant(true));
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH), QVariant(true));
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER), QVariant(false));
    }
    for (bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "accepted" : "not accepted");
        signedInStore();
        QVDazuQCloudController controller;
        ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
        server().clearRequests();
        Received got;
        ASSERT_EQ(controller.getMobileDeviceReply(0, got.callback(), 1, ignore), 0u);
        ASSERT_TRUE(waitUntil([&] { return !server().requests().empty(); }));
        const std::string path = server().requests()[0].path;
        drainDelayed();
        ASSERT_TRUE(waitUntil([&] { return got.count() == 1; }));
        // The same request again, answered 404.
        server().addFault(path, qv::cloudsim::Fault::of(qv::cloudsim::Fault::Gone));
        Received gone;
        ASSERT_EQ(controller.getMobileDeviceReply(0, gone.callback(), 1, ignore), 0u);
        ASSERT_TRUE(waitUntil([&] { return gone.count() == 1; }));
        EXPECT_EQ(controller.initRestFramework(), ignore ? 2 : 0);
        EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCESSTOKEN).toString().isEmpty(), !ignore);
    }
}

} // namespace

namespace {

// The sign-out helper's own requests, in its build: refusals send nothing and call no callback,
// accepted ones reach the stand-in, and the account-information update keeps the account name for
// its reply.
class HelperRequests : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        QVDazuQCloudController::setBuild(c::QCloudControllerBuild::signOutHelper());
        QVDazuQCloudUtil::setBuild(c::QCloudUtilBuild::signOutHelper());
    }
    void TearDown() override {
        QVDazuQCloudController::setBuild(c::QCloudControllerBuild::framework());
        ApiTest::TearDown();
    }
};

TEST_F(HelperRequests, RefusalsSendNothingAndAcceptedRequestsReachTheService) {
    struct Row {
        const char* what;
        std::function<uint64_t(QVDazuQCloudController&, Received&)> call;
        uint64_t status;
        const char* line; // logged once, or nothing
        std::function<void()> check;
    };
    const std::vector<Row> rows{
        {"the sign-in address without a stored locale",
         [](auto& k, auto& got) { return k.getRegionAuthorizeURLWithDomainReply(0, 43, got.callback(), 1); },
         1,
         "getRegionAuthorizeURLWithDomainReply error:_QVCError(rawValue: 1)",
         {}},
        {"a licence document above 10",
         [](auto& k, auto& got) { return k.getLicenseDocumentURLReply(0, 11, got.callback(), 1); },
         1,
         "getLicenseDocumentURLReply error:_QVCError(rawValue: 1)",
         {}},
        {"a social sign-in without a code",
         [](auto& k, auto& got) { return k.postSocialLoginReply(0, std::nullopt, got.callback(), 1); },
         1,
         "postSocialLoginReply error:_QVCError(rawValue: 1)",
         {}},
        {"sync profiles with a base that is no dictionary",
         [](auto& k, auto& got) {
             return k.getSyncProfilesReply(0, std::nullopt, QVariant(QStringList{"x"}), got.callback(), 1);
         },
         1,
         "convert baseDict failed",
         {}},
        {"a data-sync setting without a service",
         [](auto& k, auto& got) {
             return k.putDataSyncSettingReply(0, true, std::nullopt, got.callback(), 1);
         },
         1,
         "putDataSyncSettingReply error:_QVCError(rawValue: 1)",
         {}},
        {"a storage authorisation without a service",
         [](auto& k, auto& got) { return k.getStorageAuthReply(0, std::nullopt, got.callback(), 1); },
         1,
         "getStorageAuthReply error:_QVCError(rawValue: 1)",
         {}},
        {"sync profiles without a last date",
         [](auto& k, auto& got) {
             return k.getSyncProfilesReply(0, std::nullopt, QVariantMap{}, got.callback(), 1);
         },
         0, nullptr,
         [] {
             ASSERT_EQ(server().requests().size(), 1u);
             EXPECT_EQ(server().requests()[0].query.find("last_sync_date"), std::string::npos);
         }},
        {"the data-sync setting",
         [](auto& k, auto& got) { return k.getDataSyncSettingReply(0, got.callback(), 1); }, 0, nullptr,
         [] { EXPECT_EQ(server().requests().size(), 1u); }},
        {"the storage services",
         [](auto& k, auto& got) { return k.getStorageServicesReply(0, got.callback(), 1); }, 0, nullptr,
         [] { EXPECT_EQ(server().requests().size(), 1u); }},
        {"an account update without a name",
         [](auto& k, auto& got) {
             return k.updateAccountInfoReply(0, QString("Nick"), 2, std::nullopt, false, got.callback(), 1);
         },
         0, nullptr,
         [] {
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_USERNAME).toString(), "Nick");
             EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTNAME), QVariant(QString()));
         }},
        {"an account update with a name",
         [](auto& k, auto& got) {
             return k.updateAccountInfoReply(0, std::nullopt, 2, QString("Taro"), false, got.callback(), 1);
         },
         0, nullptr, [] { EXPECT_EQ(stored(c::QCLOUDINFO_KEY_ACCOUNTNAME).toString(), "Taro"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        signedInStore(
            {{c::QCLOUDINFO_KEY_USERLOCALE, QVariant()}, {c::QCLOUDINFO_KEY_ACCOUNTNAME, "before"}});
        QVDazuQCloudController controller;
        ASSERT_EQ(controller.initRestFrmwk(1, {}), 0);
        server().clearRequests();
        forgetLines();
        Received got;
        EXPECT_EQ(row.call(controller, got), row.status);
        if (row.status == 0) {
            ASSERT_TRUE(waitUntil([&] { return got.count() == 1; })) << "no callback";
        }
        drainDelayed();
        EXPECT_EQ(got.count(), row.status == 0 ? 1 : 0);
        if (row.status != 0) {
            EXPECT_TRUE(server().requests().empty());
        }
        if (row.line) {
            EXPECT_EQ(countLines(row.line), 1) << row.line;
        }
        if (row.check) row.check();
        TearDown();
    }
}

} // namespace
