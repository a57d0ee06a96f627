// The authorisation windows on a private X server against the cloud stand-in. The user's browser is
// a recording desktop entry for secure web addresses; the test then plays the browser (curl against
// the stand-in's consent page, which answers with the redirect) and hands the redirect back the way
// the application does, by the nonce it carries.

#include "qv/cloud/dialogs/QVMCAuthorization.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QCloudController.h"
#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVDazuQCloudAccountPage.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include "QVDispatch/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QUrlQuery>

#include <map>

namespace d = qv::cloud::dialogs;
namespace acc = qv::cloud::account;
namespace c = qv::cloud;

namespace {

constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";
constexpr char kRedirect[] = "quvindrahome://authorize/done";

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

QVariantMap service(const QString& name, bool authorized, const QString& page) {
    return {{"name", name},
            {"authorized", authorized},
            {"authorize_uri", page},
            {"authorize_redirect_uri", kRedirect},
            {"type", "document"}};
}

void listServices(const QVariantList& services) {
    server().setReply("GET", "/api/v11/externalservice", 200,
                      QJsonDocument::fromVariant(QVariantMap{{"external_services", services}})
                          .toJson(QJsonDocument::Compact));
}

// The program's redirects as the application routes them: to the waiter of the nonce, once.
std::map<QString, std::function<void(const QString&)>>& waiters() {
    static std::map<QString, std::function<void(const QString&)>> w;
    return w;
}

bool deliver(const QString& url) {
    const QString nonce = QUrlQuery(QUrl(url)).queryItemValue("nonce");
    const auto it = waiters().find(nonce);
    if (it == waiters().end()) return false;
    auto waiter = std::move(it->second);
    waiters().erase(it);
    waiter(url);
    return true;
}

class Authorization : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qv::testing::VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("qvcloud_dialogs_auth_tests");
        qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
        const QString config =
            QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
        QDir().mkpath(config);
        ASSERT_TRUE(qv::plist::writePlist(
            config + "/CloudInfo.plist",
            QVariantMap{{"CloudURL", base()},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(server().authorityPem())},
                        {"ClientID", kClientId},
                        {"ClientSecret", kClientSecret}},
            qv::plist::Format::Xml));
        const auto [access, refresh] = server().issueTokens();
        accessToken() = QString::fromStdString(access);
        ASSERT_TRUE(c::QVDazuQCloudUtil::setQCloudInfoPlist(
            QVariantMap{{c::QCLOUDINFO_KEY_ACCOUNTSIGNIN, true},
                        {c::QCLOUDINFO_KEY_QCLOUDURL, base()},
                        {c::QCLOUDINFO_KEY_USERLOCALE, "en_US"},
                        {c::QCLOUDINFO_KEY_ACCESSTOKEN, accessToken()},
                        {c::QCLOUDINFO_KEY_REFRESHTOKEN, QString::fromStdString(refresh)},
                        {c::QCLOUDINFO_KEY_REGIONURL, base()},
                        {c::QCLOUDINFO_KEY_AUTHURL, base()}}));
        acc::useHomeApplicationBuild();
        ASSERT_EQ(acc::initRestFrmwk(1, {}), 0);
        acc::QCloudController::shared().qvhQCManager = c::QVDazuQCloudController::qCloudShareManager();
        d::redirectWaiting().wait = [](const QString& nonce, std::function<void(const QString&)> w) {
            waiters()[nonce] = std::move(w);
        };
        d::redirectWaiting().cancel = [](const QString& nonce) { waiters().erase(nonce); };
    }
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        server().clearRequests();
        server().clearFaults();
        server().setConsentPage("/consent/dropbox", kRedirect);
        server().setConsentPage("/usepolicy", "quvindrahome://usepolicy?agree_use_policy=True");
        useBrowser();
        auto& app = acc::QCloudController::applicationHooks();
        app.showWarning = [this](const QString& m) { warnings << m; };
        app.hasAppAuthCtl = [this] { return !ctl.isNull(); };
        app.appAuthCtlSetNonce = [this](const QString& n) {
            if (ctl) ctl->setNonce(n);
        };
        app.appAuthCtlReceivedError = [this](const QVariantMap& e) {
            if (ctl) ctl->receivedError(e);
        };
        parent = std::make_unique<QWidget>();
        parent->resize(700, 500);
        parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    }
    void TearDown() override {
        delete ctl;
        parent.reset();
        acc::QCloudController::applicationHooks() = {};
        std::atomic<bool> drained{false};
        acc::accountPageQueue().async([&] { drained = true; });
        EXPECT_TRUE(waitFor([&] { return drained.load(); }));
        QFile::remove(opened());
        server().clearReply("GET", "/api/v11/externalservice");
    }
    static QString& accessToken() {
        static QString token;
        return token;
    }
    static QString opened() {
        return QString::fromStdString(qv::testing::testRoot()) + "/browser-opened.txt";
    }
    // The recording browser as the desktop's handler of secure web addresses.
    static void useBrowser() {
        const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(apps);
        QDir().mkpath(config);
        const QString script = QString::fromStdString(qv::testing::testRoot()) + "/browser.sh";
        QFile s(script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened().toUtf8() + "'\n");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile entry(apps + "/qvtestbrowser.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script.toUtf8() +
                    " %u\nMimeType=x-scheme-handler/https;\n");
        entry.close();
        QFile mimeapps(config + "/mimeapps.list");
        ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
        mimeapps.write("[Default Applications]\nx-scheme-handler/https=qvtestbrowser.desktop\n");
    }
    static bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, qv::testing::programBoundMs(10000));
    }
    // The address the browser was given, once it was.
    static QString browserAddress() {
        QString address;
        waitFor([&] {
            QFile f(opened());
            if (!f.open(QIODevice::ReadOnly)) return false;
            address = QString::fromUtf8(f.readAll()).trimmed();
            return !address.isEmpty();
        });
        return address;
    }
    // The browser at the address: the stand-in's consent page answers with the redirect.
    static QString follow(const QString& address) {
        QProcess curl;
        curl.start("curl", {"-sS", "-o", "/dev/null", "-w", "%{http_code} %{redirect_url}", "--cacert",
                            QString::fromStdString(server().authorityPath()), address});
        if (!curl.waitForFinished(qv::testing::programBoundMs(10000))) return "curl did not end";
        const QString out = QString::fromUtf8(curl.readAllStandardOutput());
        if (out.startsWith("000"))
            return out + " " + QString::fromUtf8(curl.readAllStandardError()) + " for " + address;
        return out;
    }
    std::unique_ptr<QWidget> parent;
    QPointer<d::QVMCOAuth2WndController> ctl = new d::QVMCOAuth2WndController;
    QStringList warnings;
};

// A profile's consent: the sheet waits over the window, the browser gets the service's page with a
// nonce the cloud issued (and never the access token), the consent page sends the browser back, and
// the refreshed list decides; a service missing from it, or authorised no longer, ends without
// success even though the redirect came.
TEST_F(Authorization, AProfileConsentEndsAsTheRefreshedListSays) {
    const QString page = base() + "consent/dropbox?client=q";
    struct Case {
        const char* what;
        QVariantList refreshed;
        bool expected;
    };
    for (const Case& k : {Case{"authorised", {service("Dropbox", true, page)}, true},
                          Case{"not authorised", {service("Dropbox", false, page)}, false},
                          Case{"missing", {service("box", true, page)}, false}}) {
        SCOPED_TRACE(k.what);
        QFile::remove(opened());
        server().clearRequests();
        listServices(k.refreshed);
        std::optional<bool> ended;
        ctl->authorizesExternalService(acc::QCExternalService(service("Dropbox", false, page)), parent.get(),
                                       [&](bool ok) { ended = ok; });
        ASSERT_TRUE(ctl->handlingWnd);
        EXPECT_TRUE(ctl->handlingWnd->isVisible());
        EXPECT_TRUE(ctl->handlingWnd->button->isVisible()) << "the user can give up";
        const QString address = browserAddress();
        const auto issued = server().nonces(false);
        ASSERT_EQ(issued.size(), 1u) << address.toStdString();
        EXPECT_EQ(address.toStdString(),
                  (page + "&nonce=" + QString::fromStdString(issued.front())).toStdString());
        EXPECT_FALSE(address.contains(accessToken())) << "no page gets the access token";
        EXPECT_EQ(ctl->opeFuncType, -1);
        const QString answer = follow(address);
        EXPECT_EQ(answer,
                  QStringLiteral("302 %1?nonce=%2").arg(kRedirect, QString::fromStdString(issued.front())));
        EXPECT_EQ(follow(address).section(' ', 0, 0), "403") << "a nonce is used once";
        EXPECT_FALSE(deliver(QString(kRedirect) + "?nonce=forged")) << "a redirect for nobody is dropped";
        ASSERT_TRUE(deliver(answer.section(' ', 1)));
        ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
        EXPECT_EQ(*ended, k.expected);
        EXPECT_FALSE(ctl->handlingWnd);
        QStringList asked;
        for (const auto& r : server().requests())
            if (r.path.rfind("/api/", 0) == 0) asked << QString::fromStdString(r.path);
        EXPECT_EQ(asked, (QStringList{"/api/v5/nonce", "/api/v11/externalservice"}));
    }
}

// The agreement of the brand mail service: the use-policy page under the region's address with the
// nonce after "?&", and only the flag in its exact case agrees.
TEST_F(Authorization, TheMailAgreementNeedsTheFlagInItsCase) {
    for (const auto& [flag, expected] :
         {std::pair{"agree_use_policy=True", true}, std::pair{"agree_use_policy=true", false},
          std::pair{"agree_use_policy=False", false}}) {
        SCOPED_TRACE(flag);
        QFile::remove(opened());
        server().setConsentPage("/usepolicy", std::string("quvindrahome://usepolicy?") + flag);
        std::optional<bool> ended;
        ctl->authorizesExternalService(acc::QCExternalService(service("Quvindra Mail", false, "")),
                                       parent.get(), [&](bool ok) { ended = ok; });
        ASSERT_TRUE(ctl->handlingWndForEu);
        EXPECT_FALSE(ctl->handlingWnd);
        const QString address = browserAddress();
        EXPECT_TRUE(address.startsWith(base() + "usepolicy?&nonce=")) << address.toStdString();
        const QString answer = follow(address);
        ASSERT_EQ(answer.section(' ', 0, 0), "302") << answer.toStdString();
        ASSERT_TRUE(deliver(answer.section(' ', 1)));
        ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
        EXPECT_EQ(*ended, expected);
        EXPECT_FALSE(ctl->handlingWndForEu);
    }
}

// The ways a consent ends without success: the user gives up (a later redirect then counts as a
// metadata one), no browser, the nonce refused by the cloud; an error of another request is not
// this controller's.
TEST_F(Authorization, AConsentEndsWithoutSuccessWhenItCannotGoOn) {
    const QString page = base() + "consent/dropbox?client=q";
    const acc::QCExternalService dropbox(service("Dropbox", false, page));
    listServices({service("Dropbox", true, page)});
    QStringList posted;
    auto& center = qv::NotificationCenter::defaultCenter();
    const auto token = center.addObserver("UpdateCloudDocList", nullptr,
                                          [&](const qv::Notification& n) { posted << n.name; });

    std::optional<bool> ended;
    ctl->authorizesExternalService(dropbox, parent.get(), [&](bool ok) { ended = ok; });
    const QString address = browserAddress();
    ASSERT_TRUE(ctl->handlingWnd);
    // An error reply of the folder request while the browser is open is not this controller's.
    ctl->opeFuncType = d::kFuncTypeNonce;
    ctl->receivedError({{QC_RestFunc_Type, 42}});
    ASSERT_TRUE(ctl->handlingWnd) << "another request's error is ignored";
    ctl->opeFuncType = -1;
    QTest::mouseClick(ctl->handlingWnd->button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended);
    ASSERT_TRUE(deliver(follow(address).section(' ', 1)));
    EXPECT_TRUE(waitFor([&] { return posted == QStringList{"UpdateCloudDocList"}; }));
    center.removeObserver(token);

    // A page that is not a secure web address is not opened.
    QFile::remove(opened());
    ended.reset();
    ctl->authorizesExternalService(
        acc::QCExternalService(service("Dropbox", false, "http://127.0.0.1/consent")), parent.get(),
        [&](bool ok) { ended = ok; });
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended);
    EXPECT_FALSE(QFile::exists(opened()));

    // The cloud refuses the nonce: the bridge hears the error, shows it, and the sheet ends.
    server().addFault("/api/v5/nonce", qv::cloudsim::Fault::answer(500));
    ended.reset();
    ctl->authorizesExternalService(dropbox, parent.get(), [&](bool ok) { ended = ok; });
    ASSERT_TRUE(waitFor([&] { return ended.has_value(); }));
    EXPECT_FALSE(*ended);
    EXPECT_EQ(warnings.size(), 1) << "the cloud's error is shown: " << warnings.join(" / ").toStdString();
    EXPECT_FALSE(QFile::exists(opened()));

    // Without an end action nothing starts.
    server().clearRequests();
    ctl->authorizesExternalService(dropbox, parent.get(), nullptr);
    EXPECT_FALSE(ctl->handlingWnd);
    QTest::qWait(0);
    EXPECT_TRUE(server().requests("/api/v5/nonce").empty());
}

// The waiting sheets: the page opens in the browser with a nonce, and the redirect ends the sheet
// by the address it reaches.
TEST_F(Authorization, TheWaitingSheetsEndByTheRedirectTheyReach) {
    const QString page = base() + "consent/dropbox?client=q";
    struct Case {
        bool mail;
        const char* redirect; // the page's redirect, what the browser reaches
        const char* reached;
        int code; // 0: the sheet keeps waiting
    };
    const Case cases[] = {
        {false, kRedirect, kRedirect, 1000},
        {false, kRedirect, "quvindrahome://authorize/done#code=1", 1000},
        {false, kRedirect, "quvindrahome://authorize/elsewhere", 0},
        {true, "quvindrahome://mail/done", "quvindrahome://mail/done", 1000},
        {true, "quvindrahome://mail/done", "quvindrahome://mail/done?cancel&reason=user", 1001},
        {true, "quvindrahome://mail/done", "quvindrahome://mail/done#x", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reached);
        QFile::remove(opened());
        server().setConsentPage("/consent/dropbox", k.reached);
        std::unique_ptr<d::QVMCAuthorizeWndController> sheet(
            k.mail ? new d::QVMCMailWndController(parent.get())
                   : new d::QVMCAuthorizeWndController(parent.get()));
        std::optional<int> code;
        sheet->showOnParent(parent.get(), [&](int n) { code = n; });
        ASSERT_TRUE(sheet->isVisible());
        if (k.mail) {
            static_cast<d::QVMCMailWndController*>(sheet.get())->setServiceURL(page, k.redirect);
        } else {
            QVariantMap s = service("Dropbox", false, page);
            s.insert("authorize_redirect_uri", k.redirect);
            sheet->setAuthorizeService(acc::QCExternalService(s));
            EXPECT_EQ(sheet->windowTitle(), page);
        }
        EXPECT_TRUE(sheet->prgsIndicator->isVisible());
        const QString address = browserAddress();
        EXPECT_TRUE(address.startsWith(page + "&nonce=")) << address.toStdString();
        const QString answer = follow(address);
        ASSERT_EQ(answer.section(' ', 0, 0), "302") << answer.toStdString();
        ASSERT_TRUE(deliver(answer.section(' ', 1)));
        if (k.code == 0) {
            ASSERT_TRUE(waitFor([&] { return !sheet->errMsgTextField->text().isEmpty(); }));
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_FALSE(code);
            QTest::mouseClick(sheet->cancelButton, Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
            EXPECT_EQ(*code, 1001) << "Cancel";
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return code.has_value(); }));
        EXPECT_EQ(*code, k.code);
        EXPECT_FALSE(sheet->isVisible());
    }
    // Without a nonce the sheet says so and waits for the user.
    server().addFault("/api/v5/nonce", qv::cloudsim::Fault::answer(500));
    QFile::remove(opened());
    d::QVMCAuthorizeWndController sheet(parent.get());
    std::optional<int> code;
    sheet.showOnParent(parent.get(), [&](int n) { code = n; });
    sheet.setAuthorizeService(acc::QCExternalService(service("Dropbox", false, page)));
    ASSERT_TRUE(waitFor([&] { return !sheet.errMsgTextField->text().isEmpty(); }));
    EXPECT_FALSE(sheet.prgsIndicator->isVisible());
    EXPECT_FALSE(QFile::exists(opened()));
    EXPECT_TRUE(sheet.isVisible());
    sheet.closeWithReturnCode(1001);
    EXPECT_TRUE(waitFor([&] { return code == 1001; }));
}

// The data-sync and metadata flows have no sheet: the data-sync one asks the nonce as the quick menu
// does, its redirect posts "LoginGoogleDriveSuccess", and an error reply posts
// "CloseAuthenticationWindow" before the bridge shows it.
TEST_F(Authorization, TheFlowsWithoutASheetTellByNotifications) {
    const QString page = base() + "consent/dropbox?client=q";
    auto& app = acc::QCloudController::applicationHooks();
    app.hasAppAuthCtl = [] { return false; };
    app.hasAppAuthCtlForGoogleDrive = [this] { return !ctl.isNull(); };
    app.googleDriveSetNonce = [this](const QString& n) {
        if (ctl) ctl->setNonce(n);
    };
    QStringList posted;
    auto& center = qv::NotificationCenter::defaultCenter();
    std::vector<qv::ObserverToken> tokens;
    for (const char* name : {"LoginGoogleDriveSuccess", "CloseAuthenticationWindow", "UpdateCloudDocList"})
        tokens.push_back(
            center.addObserver(name, nullptr, [&](const qv::Notification& n) { posted << n.name; }));

    ctl->authorizesExternalServiceForDataSync(acc::QCExternalService(service("Dropbox", false, page)));
    const QString address = browserAddress();
    const auto asked = server().requests("/api/v5/nonce");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().header("request-from"), "ActionPickerClassic");
    ASSERT_TRUE(deliver(follow(address).section(' ', 1)));
    EXPECT_TRUE(waitFor([&] { return posted == QStringList{"LoginGoogleDriveSuccess"}; }));

    posted.clear();
    server().addFault("/api/v5/nonce", qv::cloudsim::Fault::answer(500));
    ctl->authorizesExternalServiceForMetaInfo(acc::QCExternalService(service("Dropbox", false, page)));
    EXPECT_TRUE(waitFor([&] { return warnings.size() == 1; }));
    EXPECT_EQ(posted, QStringList{"CloseAuthenticationWindow"});
    for (const qv::ObserverToken t : tokens)
        center.removeObserver(t);
}

} // namespace
