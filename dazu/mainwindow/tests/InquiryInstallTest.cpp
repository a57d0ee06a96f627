// The sheet and the country file as the home application reaches them: the inquiry command of the
// menu, the country and privacy links the collection asks for, and the terms-of-use command against
// a scripted web server on 127.0.0.1.
#include "dazu/mainwindow/InquiryInstall.h"
#include "dazu/mainwindow/QVHDownloadCountryInfoXMLFIle.h"
#include "dazu/mainwindow/QVHInquiryTextViewCtl.h"
#include "dazu/mainwindow/QVHInquiryWndCtl.h"

#include "AppDelegate.h"
#include "ApplicationMenu.h"
#include "InquiryHooks.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Modules/collectLog/QVHCollectLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include "ScriptedWebServer.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::dazu::testing::ScriptedWebServer;

namespace {

// Drives the application menu with a recording environment and follows two commands to their ends.
// The inquiry command must attach the sheet to the main window and block scanning, and the
// questions of the log collection must reach the same sheet through the application delegate. The
// terms-of-use command must fetch the country file, parse it and open a page built from its
// address, or show one alert when it cannot. The environment returns a settable country with a
// fixed version and language, and keeps opened addresses and alert keys for the checks. Both tests
// change process-wide hooks and put them back at their end.
class TermsEnvironment : public app::ApplicationMenuEnvironment {
public:
    QList<QUrl> opened;
    QStringList alerts;
    bool openURL(const QUrl& url) override {
        opened << url;
        return true;
    }
    QString countryCode() override { return country; }
    QString applicationVersion() override { return QStringLiteral("3.1.2"); }
    QString localLanguage() override { return QStringLiteral("ja"); }
    void showAlertMessage(const QString& key, const QString&) override { alerts << key; }
    QString country = "JP";
};

// The menu recognises a command by the action's object name, so a temporary action carrying that
// name is enough to run it.
void perform(app::ApplicationMenu& menu, const char* command) {
    QAction action;
    action.setObjectName(QLatin1String(command));
    menu.perform(&action);
}

TEST(InquiryInstall, TheMenuCommandAndTheCollectionsQuestions) {
    QTemporaryDir dir;
    const QString plist = dir.filePath("Faultinquiry.plist");
    // The table is keyed by language first; "en" is the one the preferredLanguages hook below asks
    // for.
    const QVariantMap en{
        {"Category", QVariantList{"Pick", "Scan"}},
        {"Model", QVariantList{"Quvindra Condor"}},
        {"Inquiries", QVariantList{"Japan", "USA", "UK", "DE", "ES", "IT", "TW", "KR", "CN", "Other"}}};
    ASSERT_TRUE(qv::plist::writePlist(plist, QVariantMap{{"en", en}}, qv::plist::Format::Xml));
    QVHInquiryWndCtl::resetHooks();
    QMainWindow main;
    main.show();
    auto& sheet = QVHInquiryWndCtl::hooks();
    // These hooks capture locals of the test by reference, so they must be reset before the test
    // returns.
    sheet.plistPath = [&] { return plist; };
    sheet.preferredLanguages = [] { return QStringList{"en"}; };
    sheet.systemRegion = [] { return QStringLiteral("US"); };
    sheet.mainWindow = [&] { return &main; };
    QList<qint64> states;
    sheet.sendWndState = [&](qint64 s) { states << s; };
    installInquiryWindow();
    ASSERT_TRUE(inquiryWnd());
    // Cleared beforehand, so that the true found after the command is the command's doing.
    app::inquiryWindowHooks().isScanInvalid = false;

    TermsEnvironment env;
    app::ApplicationMenu menu(env);
    perform(menu, "inquireIntoTrouble:");
    EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(&main).contains(inquiryWnd()->window()));
    EXPECT_TRUE(app::inquiryWindowHooks().isScanInvalid);
    // Exactly one state, 4, is sent for the opening.
    EXPECT_EQ(states, QList<qint64>{4});
    EXPECT_EQ(app::inquiryWindowHooks().localContryCode(), "US");
    // The collection's privacy link follows the sheet's country.
    EXPECT_EQ(app::inquiryWindowHooks().updateViewCTLForLogPrivacy(QStringLiteral("US")),
              QVHInquiryTextViewCtl::shared().view());
    EXPECT_EQ(QVHInquiryTextViewCtl::shared().regionalInfo()->strregional, "US");
    // Both links are shown by one shared view, and the tag tells them apart: 2 after the privacy
    // question of the log, 1 after the general one.
    EXPECT_EQ(QVHInquiryTextViewCtl::shared().regionalInfo()->tag, 2);
    EXPECT_EQ(app::inquiryWindowHooks().updateViewCTL(QStringLiteral("KR")),
              QVHInquiryTextViewCtl::shared().view());
    EXPECT_EQ(QVHInquiryTextViewCtl::shared().regionalInfo()->tag, 1);

    // The collection asks the application delegate, which passes the questions on.
    {
        // The delegate lives only in this block, so it is gone before the collection's hooks are
        // reset below.
        app::AppDelegate delegate({}, app::StartupTiming{});
        const CollectLogDelegate& d = QVHCollectLog::hooks().delegate;
        // Makes sure the questions are connected before they are called.
        ASSERT_TRUE(d.localContryCode && d.updateViewCTLForLogPrivacy && d.clearScanInvalid);
        EXPECT_EQ(d.localContryCode(), "US");
        EXPECT_EQ(d.updateViewCTLForLogPrivacy(QString()), QVHInquiryTextViewCtl::shared().view());
        // Without a region the same view still comes back, but its regional information is hidden.
        EXPECT_TRUE(QVHInquiryTextViewCtl::shared().regionalInfo()->isHidden());
        EXPECT_TRUE(d.isScanInvalid());
        EXPECT_TRUE(isScanInvalid());
        // The block is visible in two places, the home application's flag and isScanInvalid();
        // clearing it through the collection has to lift both.
        d.clearScanInvalid();
        EXPECT_FALSE(app::inquiryWindowHooks().isScanInvalid);
        EXPECT_FALSE(isScanInvalid());
    }
    QVHCollectLog::reset();
    resetHomeFlags();

    // The sheet is ended while its main window still exists.
    qv::appkit::SheetRegistry::shared().endSheets(&main);
    app::inquiryWindowHooks().isScanInvalid = false;
    QVHInquiryWndCtl::resetHooks();
    installInquiryWindow(); // the scan block is the application's again
}

TEST(InquiryInstall, TheTermsOfUseCommandFetchesParsesAndOpensThePage) {
    ScriptedWebServer server;
    qv::Defaults::standard()->setValue(kCountryInfoHostSetting,
                                       QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
    QVHDownloadCountryInfoXMLFIle::resetHooks();
    QStringList downloadAlerts;
    QVHDownloadCountryInfoXMLFIle::hooks().showAlert = [&](const QString& key) { downloadAlerts << key; };
    installInquiryWindow();
    // Drops a copy left by an earlier run; otherwise the first command would send no request and
    // the count of one below would fail.
    app::inquiryWindowHooks().removeCachedCountryInfo();

    TermsEnvironment env;
    app::ApplicationMenu menu(env);
    struct Case {
        const char* country;
        const char* page;
    } cases[] = {{"JP", "qvheula3mac3_1_2ja.html"},
                 {" JP\n", "qvheula3mac3_1_2ja.html"},
                 {"FR", "qvheula2mac3_1_2ja.html"}};
    for (const Case& c : cases) {
        env.opened.clear();
        env.country = QLatin1String(c.country);
        perform(menu, "useConditionAction:");
        // Exactly one page per command, and an ASSERT because the first entry is read next.
        ASSERT_EQ(env.opened.size(), 1) << c.country;
        EXPECT_EQ(env.opened[0].toString(),
                  QStringLiteral("https://www.quelt.example/eula/") + QLatin1String(c.page));
    }
    EXPECT_EQ(server.requests.size(), 1); // one fetch for the run

    // A file that does not read is the unexpected error; an address of another host opens nothing.
    app::inquiryWindowHooks().removeCachedCountryInfo();
    // Well-formed and with a country, but without an address, so there is nothing to build a page
    // from.
    server.body = "<countryInfo><country><code>JP</code></country></countryInfo>";
    env.opened.clear();
    perform(menu, "useConditionAction:");
    EXPECT_TRUE(env.opened.isEmpty());
    EXPECT_EQ(env.alerts, QStringList{"IDS_ERR_UseCondition_UnexpectedError"});
    // Each new reply needs the cached copy removed first, or the command would read the previous
    // one again.
    app::inquiryWindowHooks().removeCachedCountryInfo();
    server.body = "<countryInfo><eulaUrl>https://elsewhere.example/</eulaUrl></countryInfo>";
    perform(menu, "useConditionAction:");
    EXPECT_TRUE(env.opened.isEmpty());
    // The second alert is this command's; the list has not been cleared since the first.
    EXPECT_EQ(env.alerts.size(), 2);

    // A failed fetch has been shown already: the command says nothing more.
    app::inquiryWindowHooks().removeCachedCountryInfo();
    server.mode = ScriptedWebServer::Mode::notFound;
    perform(menu, "useConditionAction:");
    // Still 2: the menu adds no alert, and the failure appears once, in the downloader's own list.
    EXPECT_EQ(env.alerts.size(), 2);
    EXPECT_EQ(downloadAlerts, QStringList{kCountryInfoNetworkErrorKey});

    app::inquiryWindowHooks().removeCachedCountryInfo();
    qv::Defaults::standard()->remove(kCountryInfoHostSetting);
    // Drops the alert hook, which refers to a list local to this test.
    QVHDownloadCountryInfoXMLFIle::resetHooks();
}

} // namespace
