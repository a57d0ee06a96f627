// The home application's cloud services over the real cloud client, against the cloud stand-in on
// 127.0.0.1: what the data-sync helpers and the windows' named requests get back.

#include "HomeCloud.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVDazuQCloudAccountPage.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Profile.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QThread>

#include <atomic>
#include <thread>

namespace c = qv::cloud;
using c::QVDazuQCloudController;
using c::QVDazuQCloudUtil;
using qv::profiles::settingform::CloudReply;
using qv::profiles::settingform::QVCloudRequestService;

namespace {

constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

class HomeCloud : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new qv::cloudsim::CloudServer({qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
        const QString dir =
            QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
        QDir().mkpath(dir);
        ASSERT_TRUE(qv::plist::writePlist(
            dir + "/CloudInfo.plist",
            QVariantMap{{"CloudURL", QString::fromStdString(server->baseUrl())},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(server->authorityPem())},
                        {"ClientID", kClientId},
                        {"ClientSecret", kClientSecret}},
            qv::plist::Format::Xml));
        QCoreApplication::setApplicationVersion("3.1.0");
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        qv::dazu::installHomeCloud();
        QVDazuQCloudController::qCloudShareManager()->setAppLocale("ja_JP");
        // The start it left for the main loop runs first, as in the program.
        QCoreApplication::processEvents();
        // A signed-in user whose client is ready.
        const auto [access, refresh] = server->issueTokens();
        ASSERT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(c::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
        const QString base = QString::fromStdString(server->baseUrl());
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(
            QVariantMap{{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                        {c::QCLOUDINFO_KEY_QCLOUDURL, base},
                        {c::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                        {c::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                        {c::QCLOUDINFO_KEY_REGIONURL, base},
                        {c::QCLOUDINFO_KEY_AUTHURL, base}}));
        ASSERT_EQ(c::account::initRestFrmwk(1, {}), 0);
    }
    void TearDown() override {
        // What the account pages' queue still holds has run.
        std::atomic<bool> drained{false};
        c::account::accountPageQueue().async([&] { drained = true; });
        EXPECT_TRUE(
            qv::testing::waitUntil([&] { return drained.load(); }, qv::testing::programBoundMs(30000)));
        QVCloudRequestService::setShared(nullptr);
        qv::dazu::setCloudServices(nullptr);
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        qv::keychain::setDefaultStore(nullptr);
    }
    // Runs `work` on a thread of its own, as the helpers' callers do, turning the events meanwhile.
    static void offTheGuiThread(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(qv::testing::waitUntil([&] { return done.load(); }, qv::testing::programBoundMs(30000)));
        worker.join();
    }
    static CloudReply ask(const char* name, const QVariantMap& parameters) {
        std::optional<CloudReply> got;
        bool onGui = false;
        QVCloudRequestService::shared().request(QLatin1String(name), parameters, [&](const CloudReply& r) {
            got = r;
            onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        EXPECT_TRUE(
            qv::testing::waitUntil([&] { return got.has_value(); }, qv::testing::programBoundMs(30000)));
        EXPECT_TRUE(onGui) << "the answer comes on the GUI thread";
        return got.value_or(CloudReply{});
    }

    static qv::cloudsim::CloudServer* server;
};

qv::cloudsim::CloudServer* HomeCloud::server = nullptr;

TEST_F(HomeCloud, TheDataSyncHelpersGetTheServicesAnswers) {
    server->setReply("GET", "/api/v12/StorageServices", 200, R"({"storage_services":[{"name":"google"}]})");
    server->setReply("GET", "/api/v12/datasyncsetting", 200,
                     R"({"is_datasync_enabled":true,"service_name":"google","account_info":"a@b"})");
    auto cloud = qv::dazu::cloudServices();
    EXPECT_TRUE(cloud->hasAccount());
    std::pair<int, QVariantList> services;
    std::pair<int, QVariantMap> setting;
    ASSERT_EQ(QVDazuQCloudController::qCloudShareManager()->initRestFramework(), 2);
    offTheGuiThread([&] {
        services = cloud->getListOfStorageServices();
        setting = cloud->getDataSyncSetting();
    });
    EXPECT_EQ(services.first, 0);
    ASSERT_EQ(services.second.size(), 1);
    EXPECT_EQ(services.second[0].toMap().value("name").toString(), "google");
    EXPECT_EQ(setting.first, 0);
    EXPECT_EQ(setting.second.value("account_info").toString(), "a@b");
    // The helper that reads them stores the sync switch.
    offTheGuiThread([] { qv::dazu::updateSyncToISVValue(true); });
    EXPECT_EQ(QVDazuQCloudUtil::getQCloudInfoPlist("AvailableSyncToISV").value_or(QVariant()),
              QVariant(true));

    // Signed out, the client refuses: the helpers hear a code, not an empty success.
    ASSERT_TRUE(QVDazuQCloudUtil::initializeQCloudInfo() == 0);
    clearConnectInfo();
    offTheGuiThread([&] { services = cloud->getListOfStorageServices(); });
    EXPECT_NE(services.first, 0);
    EXPECT_TRUE(services.second.isEmpty());
    server->clearReply("GET", "/api/v12/StorageServices");
    server->clearReply("GET", "/api/v12/datasyncsetting");
}

TEST_F(HomeCloud, TheWindowsNamedRequestsReachTheService) {
    server->clearRequests();
    const CloudReply deleted =
        ask(qv::profiles::settingform::cloud_requests::kDeleteProfiles, {{"prof_id", "p-1"}});
    EXPECT_TRUE(deleted.issued);
    EXPECT_FALSE(deleted.timedOut);
    bool sent = false;
    for (const auto& r : server->requests())
        sent = sent || (r.method == "DELETE" && r.path.find("p-1") != std::string::npos);
    EXPECT_TRUE(sent) << "the profile's delete reached the service";

    // A profile's image-processing settings go out in the service's words, with the service's
    // revision in the answer.
    server->setReply("POST", "/api/v15/imageprocessingsetting", 200, R"({"prof_revision":7})");
    qv::profiles::QVProfile profile;
    profile.ProfileID = "p-2";
    profile.DocType = 2;
    profile.QCloudConfig.ExternalService = "Dropbox";
    const CloudReply updated =
        ask(qv::profiles::settingform::cloud_requests::kUpdateImageProcessingSetting,
            {{"prof_id", "p-2"}, {"profile", QVariant::fromValue(profile)}, {"DeviceType", 17}});
    EXPECT_TRUE(updated.issued && updated.success);
    EXPECT_EQ(updated.userInfo.value("prof_revision").toInt(), 7);
    const auto posted = server->requests("/api/v15/imageprocessingsetting");
    ASSERT_EQ(posted.size(), 1u);
    const QVariantMap body = QJsonDocument::fromJson(posted[0].body).toVariant().toMap();
    EXPECT_EQ(body.value("prof_id").toString(), "p-2");
    EXPECT_TRUE(body.contains("use_default"));
    EXPECT_EQ(body.value("feed").toString(), "normal");
    server->clearReply("POST", "/api/v15/imageprocessingsetting");

    // A name the client does not know is not issued.
    EXPECT_FALSE(ask("noSuchRequest", {}).issued);
}

// The windows' checks made of several requests: their outcome as "code", one table each against the
// stand-in's answers.
TEST_F(HomeCloud, TheWindowsChecksAnswerTheirOutcome) {
    namespace requests = qv::profiles::settingform::cloud_requests;
    const auto outcome = [](const char* name, const QVariantMap& parameters = {}) {
        const CloudReply r = ask(name, parameters);
        EXPECT_TRUE(r.issued && r.success && !r.timedOut) << name;
        return r;
    };
    const auto code = [](const CloudReply& r) { return r.userInfo.value("code", -99).toLongLong(); };
    const QByteArray account =
        R"({"user_name":"a@example.invalid","locale":"ja_JP","nick_name":"N","color_id":1,)"
        R"("is_improvement":false,"user_id":"u-1","use_mfa":false,"use_quvindracloud":)";
    struct Row {
        const char* what;
        int status;
        QByteArray body;
        qint64 code;
    };
    for (const Row& row : {Row{"the service in use", 200, account + "true}", 0},
                           Row{"the service turned off", 200, account + "false}", 2},
                           Row{"the service failing", 500, "{}", 3}}) {
        server->setReply("GET", "/api/v9/account", row.status, row.body);
        EXPECT_EQ(code(outcome(requests::kAccountInfo)), row.code) << row.what;
    }
    server->clearReply("GET", "/api/v9/account");
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, false));
    server->clearRequests();
    EXPECT_EQ(code(outcome(requests::kAccountInfo)), 1) << "not signed in";
    EXPECT_TRUE(server->requests("/api/v9/account").empty()) << "nothing is asked without a sign-in";
    ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true));

    const std::string profiles = "/api/v14/cloudprofiles/SN-1";
    for (const Row& row :
         {Row{"two profiles", 200, R"({"profiles":[{"prof_id":"a"},{"prof_id":"b"}]})", 0},
          Row{"none on the service", 404, "{}", 0}, Row{"the service failing", 500, "{}", 0x10500},
          Row{"no list", 200, "{}", -1}, Row{"a list of junk", 200, R"({"profiles":[1]})", -1}}) {
        server->setReply("GET", profiles, row.status, row.body);
        const CloudReply r = outcome(requests::kCloudProfiles, {{"DeviceSerialNo", "SN-1"}});
        EXPECT_EQ(code(r), row.code) << row.what;
        EXPECT_EQ(r.userInfo.value("profiles").toList().size(),
                  std::string(row.what) == "two profiles" ? 2 : 0)
            << row.what;
    }
    server->clearReply("GET", profiles);

    const std::string policy = "/api/v6/acceptableusepolicy";
    for (const Row& row :
         {Row{"agreed to the current one", 200,
              R"({"agree_to_use_policy_version":3,"quvindra_mail_use_policy_version":3})", 0},
          Row{"a newer one", 200, R"({"agree_to_use_policy_version":2,"quvindra_mail_use_policy_version":3})",
              1},
          Row{"versions as texts", 200,
              R"({"agree_to_use_policy_version":"2","quvindra_mail_use_policy_version":"3"})", 2},
          Row{"the service failing", 503, "{}", 2}}) {
        server->setReply("GET", policy, row.status, row.body);
        EXPECT_EQ(code(outcome(requests::kUsePolicyVersion)), row.code) << row.what;
    }
    server->clearReply("GET", policy);
}

} // namespace
