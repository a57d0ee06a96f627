// The sign-out helper as the uninstaller starts it: the real QVCloudHelper on the test's private
// bus, with the desktop's secret store and the cloud service played by their stand-ins. It signs
// out only a silent installation's account sign-in: the service is told to forget this computer,
// the store is reset (its tokens leave the keyring) and "LogOut" reaches the suite's programs; the
// exit status tells the outcome.

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/FakeSecretService.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>

using qv::cloud::QVDazuQCloudUtil;

namespace {

constexpr char kClientId[] = "A1B2C3D4E5F60718293A4B5C6D7E8F90A1B2C3D4E5F60718293A4B5C6D7E8F90";
constexpr char kClientSecret[] = "0F1E2D3C4B5A69788796A5B4C3D2E1F00F1E2D3C4B5A69788796A5B4C3D2E1F0";

QString machineFolder(const char* sub) {
    const QString dir = QString::fromStdString(qv::paths::dataDirs().front()) + "/Quelt/Quvindra/Zove/" + sub;
    QDir().mkpath(dir);
    return dir;
}

struct HelperRun {
    int status = -1;
    QByteArray output;
};

class SignOutHelper : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        secrets = new qv::testing::FakeSecretService;
        cloud = new qv::cloudsim::CloudServer({qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
    }
    static void TearDownTestSuite() {
        delete cloud;
        delete secrets;
    }
    void SetUp() override {
        ASSERT_TRUE(secrets->isValid());
        // A case that stopped the service starts it again (with a new authority and port).
        if (cloud->port() == 0) {
            ASSERT_TRUE(cloud->start());
        }
        cloud->clearRequests();
        cloud->clearFaults();
        // This test and the helper keep the tokens in the desktop's store, here its stand-in.
        qv::keychain::setDefaultStore(nullptr);
        QVDazuQCloudUtil::setBuild(qv::cloud::QCloudUtilBuild::signOutHelper());
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        ASSERT_TRUE(qv::plist::writePlist(
            machineFolder("Config") + "/CloudInfo.plist",
            QVariantMap{{"CloudURL", QString::fromStdString(cloud->baseUrl())},
                        {"ClientID", kClientId},
                        {"ClientSecret", kClientSecret},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(cloud->authorityPem())}},
            qv::plist::Format::Xml));
        QFile::remove(settingFile());
        loggedOut = 0;
        QString error;
        observer = qv::notify::addObserver(
            QLatin1String(qv::kSuitePrefix) +
                QLatin1String(qv::cloud::MONITORING_NOTIFICATION_NAME_LOGOUT_SUFFIX),
            [this](const qv::notify::DistributedNotification&) { ++loggedOut; }, &error);
        ASSERT_NE(observer, 0u) << error.toStdString();
    }
    void TearDown() override {
        qv::notify::removeObserver(observer);
        QFile::remove(settingFile());
        QFile::remove(machineFolder("Config") + "/CloudInfo.plist");
        secrets->clear();
    }
    static QString settingFile() { return machineFolder("Customize") + "/Setting.plist"; }
    static void silent(int value) {
        ASSERT_TRUE(qv::plist::writePlist(settingFile(), QVariantMap{{"SilentConnect", value}},
                                          qv::plist::Format::Xml));
    }
    // A user signed in with an account, with tokens the stand-in issued: the access token.
    static QString signedIn() {
        const auto [access, refresh] = cloud->issueTokens();
        EXPECT_TRUE(QVDazuQCloudUtil::getQCloudInfoPlist(qv::cloud::QCLOUDINFO_KEY_ACTIVATIONID).has_value());
        EXPECT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(
            QVariantMap{{qv::cloud::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                        {qv::cloud::QCLOUDINFO_KEY_ACCOUNT, "someone@example.com"},
                        {qv::cloud::QCLOUDINFO_KEY_QCLOUDURL, QString::fromStdString(cloud->baseUrl())},
                        {qv::cloud::QCLOUDINFO_KEY_ACCESSTOKEN, QString::fromStdString(access)},
                        {qv::cloud::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                        {qv::cloud::QCLOUDINFO_KEY_REGIONURL, QString::fromStdString(cloud->baseUrl())},
                        {qv::cloud::QCLOUDINFO_KEY_AUTHURL, QString::fromStdString(cloud->baseUrl())}}));
        return QString::fromStdString(access);
    }
    static QString storePath() { return QVDazuQCloudUtil::qCloudInfoPlist_exist().path.value_or(QString()); }
    // The store as plistutil reads it.
    static QVariantMap storeFile() {
        qv::testing::ChildProcess p;
        if (!p.start("plistutil", {"-i", storePath(), "-f", "xml", "-o", "-"})) return {};
        if (!p.waitForFinished(qv::testing::programBoundMs(30000)) || p.exitCode() != 0) return {};
        return qv::plist::fromPlistData(p.takeOutput()).toMap();
    }
    HelperRun helper(const QStringList& arguments) {
        qv::testing::ChildProcess p;
        HelperRun run;
        if (!p.start(QStringLiteral(QV_CLOUD_HELPER_PATH), arguments,
                     {std::nullopt, qv::testing::ChildErrors::Merged})) {
            ADD_FAILURE() << "the helper did not start";
            return run;
        }
        if (!qv::testing::waitUntil([&] { return p.waitForFinished(0); },
                                    qv::testing::programBoundMs(60000))) {
            ADD_FAILURE() << "the helper did not end:\n" << p.takeOutput().constData();
            return run;
        }
        run.status = p.exitCode();
        run.output = p.takeOutput();
        return run;
    }
    size_t deletes() const { return cloud->requests("/api/v5/mobiledevice").size(); }

    static qv::testing::FakeSecretService* secrets;
    static qv::cloudsim::CloudServer* cloud;
    qv::notify::ObserverToken observer = 0;
    std::atomic<int> loggedOut{0};
};

qv::testing::FakeSecretService* SignOutHelper::secrets = nullptr;
qv::cloudsim::CloudServer* SignOutHelper::cloud = nullptr;

TEST_F(SignOutHelper, WithoutTheModeOrASilentInstallationNothingIsSignedOut) {
    // Without "-uninstall": "no mode", and the store is not even made.
    for (const QStringList& arguments : {QStringList{}, QStringList{"-Uninstall", "--uninstall"}}) {
        const HelperRun run = helper(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.output.contains("no mode")) << run.output.constData();
        EXPECT_FALSE(QFileInfo::exists(storePath()));
    }
    const QString token = signedIn();
    struct Case {
        const char* what;
        std::function<void()> install;
        const char* logged;
    };
    const Case cases[] = {
        {"no custom-install settings", [] {}, "SilentConnect\xE3\x80\x8D= 0,Not need to signOut."},
        {"a standard installation", [] { silent(0); }, "SilentConnect\xE3\x80\x8D= 0,Not need to signOut."},
        {"unreadable settings",
         [] {
             QFile f(settingFile());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("<plist>not a list");
         },
         "Read Setting.plist error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settingFile());
        c.install();
        const HelperRun run = helper({"-uninstall"});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.output.contains(c.logged)) << run.output.constData();
        EXPECT_EQ(storeFile().value("QCloudAccountSignIn").toBool(), true);
        EXPECT_EQ(
            QVDazuQCloudUtil::getQCloudInfoPlist(qv::cloud::QCLOUDINFO_KEY_ACCESSTOKEN).value_or(QVariant()),
            token);
    }
    EXPECT_EQ(deletes(), 0u);
    EXPECT_EQ(loggedOut.load(), 0);
}

TEST_F(SignOutHelper, ASilentInstallationsAccountSignInEndsHereAndAtTheService) {
    silent(1);
    const QString token = signedIn();
    ASSERT_FALSE(storeFile().contains("AccessToken")) << "the tokens live in the keyring";
    ASSERT_FALSE(secrets->items().empty());
    const QString identifier = storeFile().value("ActivationID").toString();

    const HelperRun run = helper({"--quiet", "-uninstall", "-uninstall"});
    EXPECT_EQ(run.status, 0) << run.output.constData();
    // The service was asked to forget this computer, with the user's token.
    const auto asked = cloud->requests("/api/v5/mobiledevice");
    ASSERT_EQ(asked.size(), 1u) << run.output.constData();
    EXPECT_EQ(asked[0].method, "DELETE");
    EXPECT_EQ(asked[0].header("authorization"), "Bearer " + token.toStdString());
    // The store records nobody, keeps the service's address and the identifier, and the tokens
    // have left the keyring; the suite's programs heard of it.
    const QVariantMap file = storeFile();
    EXPECT_EQ(file.value("QCloudAccountSignIn").toBool(), false);
    EXPECT_EQ(file.value("QCloudURL").toString(), QString::fromStdString(cloud->baseUrl()));
    EXPECT_EQ(file.value("ActivationID").toString(), identifier);
    EXPECT_EQ(file.value("IsSocialLoginUse", true).toBool(), false);
    EXPECT_EQ(file.value("AccountName", "x").toString(), "");
    EXPECT_FALSE(file.contains("AccessToken"));
    EXPECT_TRUE(secrets->secretOf({}).isEmpty()) << "no token is left in the keyring";
    EXPECT_TRUE(
        qv::testing::waitUntil([&] { return loggedOut.load() == 1; }, qv::testing::programBoundMs(10000)));
    // Neither token reaches the log.
    EXPECT_FALSE(run.output.contains(token.toUtf8())) << run.output.constData();

    // A second run finds nobody to sign out.
    const HelperRun again = helper({"-uninstall"});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.output.contains("no sign-out is needed")) << again.output.constData();
    EXPECT_EQ(deletes(), 1u);
}

TEST_F(SignOutHelper, AServiceThatRefusesOrCannotBeReachedStillEndsTheSignInHere) {
    silent(1);
    struct Case {
        const char* what;
        std::function<void()> service;
    };
    const Case cases[] = {
        {"the service fails",
         [] { cloud->addFault("/api/v5/mobiledevice", qv::cloudsim::Fault::answer(500)); }},
        {"no service", [] { cloud->stop(); }},
    };
    int posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signedIn();
        c.service();
        const size_t before = cloud->port() ? deletes() : 0;
        const HelperRun run = helper({"-uninstall"});
        EXPECT_EQ(run.status, 1) << run.output.constData();
        if (cloud->port()) {
            EXPECT_EQ(deletes(), before + 1) << "the failing service was asked";
        }
        EXPECT_EQ(storeFile().value("QCloudAccountSignIn", true).toBool(), false);
        EXPECT_TRUE(secrets->secretOf({}).isEmpty());
        ++posted;
        EXPECT_TRUE(qv::testing::waitUntil([&] { return loggedOut.load() == posted; },
                                           qv::testing::programBoundMs(10000)));
    }
}

} // namespace
