// The destination pane's Select Service button in the home application's build, on a private X
// server against the cloud stand-in: the sheet lists the stand-in's services for the profile's
// document type in their order, and its answer reaches the pane; the folder button opens the folder
// browser at the configured folder and the chosen folder reaches the pane; a service not yet
// authorised is authorised in the browser and then applied; the expense service's user is chosen
// from the cloud's users.

#include "HomeCloud.h"

#include "QVDispatch/SerialQueue.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/cloud/account/QCloudController.h"
#include "qv/cloud/account/QVDazuQCloudAccount.h"
#include "qv/cloud/account/QVDazuQCloudAccountPage.h"
#include "qv/cloud/account/QVServiceIcons.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/dialogs/QVMCAuthorization.h"
#include "qv/cloud/dialogs/QVMCConcurControl.h"
#include "qv/cloud/dialogs/QVMCFolderInfoWndController.h"
#include "qv/cloud/dialogs/QVMCServiceSelectionSheetWindow.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/scanwindow/SocialSignIn.h"
#include "qv/profiles/settingform/QVDestinationForInternetController.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace c = qv::cloud;
using c::QVDazuQCloudController;
using c::QVDazuQCloudUtil;
using qv::profiles::settingform::QVDestinationForInternetController;
using Sheet = qv::cloud::dialogs::QVMCServiceSelectionSheetWindow;

namespace {

constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

class HomeServiceSheet : public ::testing::Test {
protected:
    // Without a virtual display this returns before the server is made and leaves the pointer
    // null. SetUp and TearDown read that null as the sign to skip, so the server must not be
    // created ahead of the display check.
    static void SetUpTestSuite() {
        if (!qv::testing::VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("QuvindraDazuMain_cloud_sheet_tests");
        qv::testing::useGoldenFont();
        server = new qv::cloudsim::CloudServer({qv::testing::makeTempDir("cloud"), kClientId, kClientSecret});
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds for a run in which no display
        // was found and no server was made.
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // The skip leaves SetUp at once and the test body does not run, but the framework still
        // calls TearDown, which needs the same check on the server.
        if (!server) GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        // Replacing the default store for each test keeps what one test saves from reaching the
        // next, and keeps the run out of the user's own key store. TearDown takes the store away
        // again.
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
        // Drops a manager left from an earlier test before a new one is installed. The line after
        // installHomeCloud uses the manager without a null check, so the installation has to have
        // supplied one by then.
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        qv::dazu::installHomeCloud();
        QVDazuQCloudController::qCloudShareManager()->setAppLocale("ja_JP");
        QCoreApplication::processEvents();
        const auto [access, refresh] = server->issueTokens();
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
        if (!server) return;
        // An empty job is queued as a marker and awaited. Once it has run, the page work queued
        // ahead of it has had its turn, and only then are the share manager and the key store it
        // may use taken away. The flag is atomic because the queue may run the job on another
        // thread.
        std::atomic<bool> drained{false};
        c::account::accountPageQueue().async([&] { drained = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return drained.load(); }, qv::testing::programBoundMs(30000)));
        QVDazuQCloudController::setQCloudShareManager(nullptr);
        qv::keychain::setDefaultStore(nullptr);
    }
    // Polls the children of the host while events are processed, since the sheet appears some time
    // after the click. If the bound runs out, the result is whatever the last look found: null, or
    // a sheet that is not visible.
    static Sheet* openSheet(QWidget* host) {
        Sheet* sheet = nullptr;
        QTest::qWaitFor(
            [&] {
                sheet = host->findChild<Sheet*>();
                return sheet && sheet->isVisible();
            },
            qv::testing::programBoundMs(10000));
        return sheet;
    }
    // Owned by the suite functions, not by a test. Null means that there was no display to run on.
    static qv::cloudsim::CloudServer* server;
};

qv::cloudsim::CloudServer* HomeServiceSheet::server = nullptr;

// Opens the sheet twice on one pane, first to cancel and then to choose. The second pass thereby
// also shows that a cancelled pane can open the sheet again, and the request counts at the end
// tell what was fetched anew and what was kept.
TEST_F(HomeServiceSheet, TheButtonListsTheServicesForTheReceiptAndTheChoiceReachesThePane) {
    // Services of the stand-in (their types as the service names them) for a receipt profile
    // (document type 3, mask 4): the one that cannot
    // be configured for receipts is left out, the ones for receipts come first by name, whatever
    // the case of the letters, then the others by their first type.
    server->setReply(
        "GET", "/api/v11/externalservice", 200,
        R"({"external_services":[)"
        R"({"name":"Dropbox","type":"document,card,receipt","service_icon_id":"icon-dropbox","available_profile_type":0},)"
        R"({"name":"box","type":"receipt","service_icon_id":"icon-gone","available_profile_type":2},)"
        R"({"name":"Photos only","type":"photo","available_profile_type":0},)"
        R"({"name":"Cards","type":"card","available_profile_type":0,"configurable_doctype":2},)"
        R"({"name":"Cloud only","type":"receipt","available_profile_type":1},)"
        R"({"name":"Anything","type":"","available_profile_type":0}]})");
    // Dropbox's icon comes from the stand-in; box's is gone and gets a placeholder with its name.
    QImage icon(32, 24, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is encoded. The colour does
    // not matter; the size of 32 by 24 is what the test later recognises the icon by.
    icon.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(icon.save(&buffer, "PNG"));
    server->setReply("GET", "/api/v5/image/icon-dropbox", 200, png);
    // The 404 forces the placeholder path: the sheet still has to show an icon for box, and its
    // size of 150 by 56 tells it from a fetched one.
    server->setReply("GET", "/api/v5/image/icon-gone", 404, "{}");
    QWidget host;
    host.resize(640, 480);
    auto* pane = new QVDestinationForInternetController(&host);
    auto display = QSharedPointer<qv::profiles::QVDisplayObject>::create();
    display->Destination->value = 2; // a service profile
    display->DocType->value = 3;     // receipts
    pane->qvDisplayObject = display;
    pane->selectDevice.DeviceType = 32;
    pane->selectDevice.DeviceSerialNo = "SN-1";
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    std::optional<std::pair<int, QString>> answer;

    for (const bool cancel : {true, false}) {
        // Enabled by hand so that the click is accepted; a disabled button ignores mouse clicks.
        pane->btnServiceChange->setEnabled(true);
        QTest::mouseClick(pane->btnServiceChange, Qt::LeftButton);
        // Read directly after the click, before the sheet has answered. The button coming back
        // later is how both passes learn that the pane has finished.
        EXPECT_FALSE(pane->btnServiceChange->isEnabled()) << "the button waits for the sheet";
        Sheet* sheet = openSheet(&host);
        ASSERT_TRUE(sheet);
        // The sheet can be visible before the service list has arrived from the server, so the
        // rows are waited for separately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->exServiceTableView->rowCount() > 0; },
                                    qv::testing::programBoundMs(10000)));
        QStringList shown;
        for (int row = 0; row < sheet->exServiceTableView->rowCount(); ++row)
            shown << sheet->exServiceTableView->item(row, 0)->text();
        // Four of the six services remain: Cards, with configurable_doctype 2, and Cloud only,
        // with available_profile_type 1, are missing. A comparison by character code would put
        // Dropbox ahead of box, because capitals sort first. Anything has an empty type and so
        // comes before Photos only with its type photo.
        EXPECT_EQ(shown, (QStringList{"box", "Dropbox", "Anything", "Photos only"}));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !sheet->exServiceTableView->item(0, 0)->icon().isNull() &&
                       !sheet->exServiceTableView->item(1, 0)->icon().isNull();
            },
            qv::testing::programBoundMs(10000)))
            << "the icons did not come";
        // The lookup gives an optional. An absent icon turns into a null image, whose size differs
        // from 32 by 24, so the check fails cleanly instead of reading an empty optional.
        EXPECT_EQ(qv::cloud::account::GetExServiceIcon(QString("Dropbox")).value_or(QImage()).size(),
                  QSize(32, 24));
        if (cancel) {
            EXPECT_EQ(qv::cloud::account::GetExServiceTempIcon(QString("box")).value_or(QImage()).size(),
                      QSize(150, 56));
            EXPECT_TRUE(sheet->exServiceTableView->item(2, 0)->icon().isNull()) << "Anything has no icon";
        }
        // The pane's own answer on a cancel: its buttons back as they were.
        if (cancel) {
            QTest::mouseClick(sheet->cancelButton, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return pane->btnServiceChange->isEnabled(); },
                                        qv::testing::programBoundMs(10000)));
            // A closed sheet may still be a child of the host for a while, so either no sheet or a
            // hidden one is accepted.
            EXPECT_FALSE(host.findChild<Sheet*>() && host.findChild<Sheet*>()->isVisible());
            continue;
        }
        // The row reads box and is asked for as BOX: the selection by name has to ignore case,
        // otherwise the Select button would not become enabled below.
        sheet->selectExServiceItem("BOX");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->selectButton->isEnabled(); },
                                    qv::testing::programBoundMs(10000)));
        QTest::mouseClick(sheet->selectButton, Qt::LeftButton);
        EXPECT_FALSE(sheet->isVisible());
        // The pane goes on with the chosen service: it is not authorised, and no authorisation
        // can be had here, so the pane gives its buttons back.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane->btnServiceChange->isEnabled(); },
                                    qv::testing::programBoundMs(10000)));
    }
    // The filter applies to the rows of the sheet alone. The pane's list still holds the two
    // services that were not shown.
    EXPECT_EQ(pane->arrExService.size(), 6) << "the pane keeps the list the cloud sent";
    // One list request for each opening of the sheet, so the list is fetched again, whereas the
    // icon fetched in the first pass serves the second.
    EXPECT_EQ(server->requests("/api/v11/externalservice").size(), 2u);
    EXPECT_EQ(server->requests("/api/v5/image/icon-dropbox").size(), 1u)
        << "a cached icon is not fetched again";
    // The server lives on after this test, so its canned replies are withdrawn before the next one
    // uses it.
    server->clearReply("GET", "/api/v11/externalservice");
    server->clearReply("GET", "/api/v5/image/icon-dropbox");
    server->clearReply("GET", "/api/v5/image/icon-gone");
}

TEST_F(HomeServiceSheet, TheFolderButtonOpensTheBrowserAtTheFolderAndTheChoiceReachesThePane) {
    using Browser = qv::cloud::dialogs::QVMCFolderInfoWndController;
    // SetUp installs a new manager for each test, so the shared controller is handed the current
    // one before the folder button needs it.
    c::account::QCloudController::shared().qvhQCManager = QVDazuQCloudController::qCloudShareManager();
    // Builds the reply for one folder level. The ids and paths of the level itself stay empty in
    // every reply here; what differs between levels is the list of folders under category.
    const auto level = [](const QVariantList& folders) {
        return QJsonDocument::fromVariant(QVariantMap{{"external_service", "Dropbox"},
                                                      {"current_id", ""},
                                                      {"parent_id", ""},
                                                      {"parent_path", ""},
                                                      {"category", folders}})
            .toJson(QJsonDocument::Compact);
    };
    // One entry of a level. The last argument tells the browser whether there is a further level
    // below: true for Work, false for Bills.
    const auto folder = [](const char* id, const char* path, const char* title, bool children) {
        return QVariantMap{
            {"child_id", id}, {"child_path", path}, {"child_title", title}, {"child_has_children", children}};
    };
    server->setFolderLevel("dropbox", false, "", "", level({folder("id:1", "/Work", "Work", true)}));
    // A folder's level as the browser asks for it: by path when the user opens it, by id and path
    // when it goes down to the configured folder.
    for (const char* id : {"", "id:1"})
        server->setFolderLevel("dropbox", false, id, "/Work",
                               level({folder("id:2", "/Work/Bills", "Bills", false)}));
    // The configured folder has an empty level of its own, so a request for its contents gets a
    // valid answer with no folders in it.
    server->setFolderLevel("dropbox", false, "id:2", "/Work/Bills", level({}));
    // Starts the request log afresh, so the folder request count printed on failure covers this
    // test alone.
    server->clearRequests();
    QWidget host;
    host.resize(640, 480);
    auto* pane = new QVDestinationForInternetController(&host);
    auto display = QSharedPointer<qv::profiles::QVDisplayObject>::create();
    display->Destination->value = 2; // a service profile
    display->DocType->value = 3;
    display->QCloudConfig = QSharedPointer<qv::profiles::QVCloudConfigObject>::create();
    display->QCloudConfig->ExternalService->strValue = QString("Dropbox");
    // The id and the path must name the same folder of the tree above, id:2 at /Work/Bills,
    // because the levels are registered under both.
    display->QCloudConfig->FolderID->strValue = QString("id:2");
    display->QCloudConfig->FolderPath->strValue = QString("/Work/Bills");
    pane->qvDisplayObject = display;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    pane->btnFolderSetting->setEnabled(true);
    QTest::mouseClick(pane->btnFolderSetting, Qt::LeftButton);
    // The browser is one shared window and not a child of the host, so it is fetched from its
    // class instead of being searched for as the sheets are.
    Browser& browser = Browser::sharedController();
    // Opened at the configured folder: its level and its row selected.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Column 0 holds the top level with Work, and column 1 the level of Work with Bills in
            // row 0. Loading has to be over as well, since a window that is visible may still be
            // on its way down.
            return browser.isVisible() && !browser.loadingData() && browser.selectedRowInColumn(1) == 0 &&
                   browser.selectButton->isEnabled();
        },
        qv::testing::programBoundMs(10000)))
        << "the browser did not go down to the configured folder: shown " << browser.isVisible()
        << ", columns " << browser.columnCount() << ", folder requests "
        << server->requests("/api/v5/hierarchyinfo").size() << ", selected " << browser.selectedColumn()
        << "/" << browser.selectedRowInColumn(browser.selectedColumn());
    EXPECT_EQ(browser.column(1)->item(0)->text(), "Bills");
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.pathField->text() == "/Work/Bills"; },
                                qv::testing::programBoundMs(10000)))
        << browser.pathField->text().toStdString();
    QTest::mouseClick(browser.selectButton, Qt::LeftButton);
    // The pane shows the title Bills, while the profile keeps the full path /Work/Bills, as the
    // checks below confirm.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->txtFilePath->text() == "Bills"; },
                                qv::testing::programBoundMs(10000)));
    // The folder confirmed is the one already configured, so id and path must come back unchanged.
    EXPECT_EQ(display->QCloudConfig->FolderID->strValue, QString("id:2"));
    EXPECT_EQ(display->QCloudConfig->FolderPath->strValue, QString("/Work/Bills"));
    EXPECT_FALSE(browser.isVisible());
    server->clearFolders();
}

// Choosing a service that is not authorised yet authorises it: in the browser (the handling sheet
// waits over the profile window) or with the waiting sheet, the page opened with the cloud's nonce
// through the desktop's handler of secure addresses; the consent page's redirect goes to the
// application's reply router, which hands it to the window of its nonce, and the refreshed list
// makes the service the pane's.
TEST_F(HomeServiceSheet, AChosenServiceIsAuthorisedInTheBrowserAndBecomesThePanes) {
    const QString root = QString::fromStdString(qv::testing::testRoot());
    const QString opened = root + "/browser-opened.txt";
    const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(apps);
    QFile script(root + "/browser.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script records its first argument and does nothing else; the test visits the page itself
    // later. The quotes around the argument keep an address containing & in one piece.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
    // Closing writes the content out, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile entry(apps + "/qvtestbrowser.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The desktop passes the address in place of %u. The scheme handler type declared here is the
    // one that mimeapps.list below assigns to this entry by its file name.
    entry.write("[Desktop Entry]\nType=Application\nName=Test browser\nExec=" + script.fileName().toUtf8() +
                " %u\nMimeType=x-scheme-handler/https;\n");
    entry.close();
    // Lies in the configuration directory that SetUp made for this test, so the user's own choice
    // of browser is not touched.
    QFile mimeapps(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/https=qvtestbrowser.desktop\n");
    mimeapps.close();
    const QString base = QString::fromStdString(server->baseUrl());
    server->setConsentPage("/consent/dropbox", "quvindrahome://authorize/done");
    // Replaces the service list on the server. It is called with authorized false before the sheet
    // opens and with true just before the redirect is delivered, so the list fetched after that
    // shows the service as authorised. The base address is joined without a slash and so has to
    // end in one.
    const auto list = [&](bool browsers, bool authorized) {
        server->setReply("GET", "/api/v11/externalservice", 200,
                         QJsonDocument::fromVariant(
                             QVariantMap{{"external_services",
                                          QVariantList{QVariantMap{
                                              {"name", "Dropbox"},
                                              {"type", "document,card,receipt"},
                                              {"authorized", authorized},
                                              {"allow_only_browsers", browsers},
                                              {"authorize_uri", base + "consent/dropbox?c=1"},
                                              {"authorize_redirect_uri", "quvindrahome://authorize/done"}}}}})
                             .toJson(QJsonDocument::Compact));
    };
    // The pane applies the authorised service and asks for the profile's update with it shown.
    auto& hooks = QVDestinationForInternetController::cloudHooks();
    // The original hook is kept for two reasons: the wrapper still calls it, so the pane behaves
    // as usual, and it is put back at the end.
    const auto update = hooks.updateProfileSetting;
    QStringList applied;
    hooks.updateProfileSetting = [&](QVDestinationForInternetController* p, bool other) {
        // The name is noted before the original hook runs, so it is the text the pane showed at
        // the moment it asked for the update.
        applied << p->txtService->text();
        update(p, other);
    };
    for (const bool browsers : {true, false}) {
        SCOPED_TRACE(browsers ? "in the browser" : "with the waiting sheet");
        // Both records are emptied for each pass. The script appends to its file, so without the
        // removal the second pass could read the address of the first.
        applied.clear();
        QFile::remove(opened);
        list(browsers, false);
        QWidget host;
        host.resize(640, 480);
        auto* pane = new QVDestinationForInternetController(&host);
        auto display = QSharedPointer<qv::profiles::QVDisplayObject>::create();
        display->Destination->value = 2;
        display->DocType->value = 1;
        display->QCloudConfig = QSharedPointer<qv::profiles::QVCloudConfigObject>::create();
        pane->qvDisplayObject = display;
        pane->selectDevice.DeviceType = 32;
        pane->selectDevice.DeviceSerialNo = "SN-1";
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QTest::mouseClick(pane->btnServiceChange, Qt::LeftButton);
        Sheet* sheet = openSheet(&host);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->exServiceTableView->rowCount() == 1; },
                                    qv::testing::programBoundMs(10000)));
        sheet->selectExServiceItem("Dropbox");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->selectButton->isEnabled(); },
                                    qv::testing::programBoundMs(10000)));
        QTest::mouseClick(sheet->selectButton, Qt::LeftButton);
        QString address;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The file does not exist until the script has been started by the desktop, and
                // may be empty for a moment, so both cases mean waiting on. Trimming removes the
                // newline the script adds.
                QFile f(opened);
                if (!f.open(QIODevice::ReadOnly)) return false;
                address = QString::fromUtf8(f.readAll()).trimmed();
                return !address.isEmpty();
            },
            qv::testing::programBoundMs(10000)))
            << "the browser was not given the page";
        // Exactly one nonce is expected in either pass, so the nonce of the first pass must be
        // gone from this list when the second one looks.
        const auto issued = server->nonces(false);
        ASSERT_EQ(issued.size(), 1u);
        // The authorisation address already has a query, ?c=1, so the nonce is joined with & and
        // not with a question mark.
        EXPECT_EQ(address.toStdString(), base.toStdString() + "consent/dropbox?c=1&nonce=" + issued.front());
        if (browsers)
            EXPECT_TRUE(host.findChild<qv::cloud::dialogs::QVMCHandlingWindow*>());
        else
            EXPECT_TRUE(host.findChild<qv::cloud::dialogs::QVMCAuthorizeWndController*>());
        // The browser at the page, given consent; the redirect as the desktop hands it over.
        list(browsers, true);
        // Plays the part of the browser. It discards the page body and prints the redirect target
        // without following it, since the target uses the application's own scheme.
        QProcess curl;
        curl.start("curl", {"-sS", "-o", "/dev/null", "-w", "%{redirect_url}", "--cacert",
                            QString::fromStdString(server->authorityPath()), address});
        ASSERT_TRUE(curl.waitForFinished(qv::testing::programBoundMs(10000)));
        const QString redirect = QString::fromUtf8(curl.readAllStandardOutput());
        EXPECT_EQ(redirect.toStdString(), "quvindrahome://authorize/done?nonce=" + issued.front());
        // A nonce no window waits for is refused and must leave the waiting window in place,
        // because the genuine redirect is delivered right after it.
        EXPECT_FALSE(qv::profiles::scanwindow::SignInReplyRouter::shared().deliver(
            "quvindrahome://authorize/done?nonce=forged"));
        EXPECT_TRUE(qv::profiles::scanwindow::SignInReplyRouter::shared().deliver(redirect));
        // Comparing with a list of one entry also fails if the service were applied twice.
        EXPECT_TRUE(QTest::qWaitFor([&] { return applied == QStringList{"Dropbox"}; },
                                    qv::testing::programBoundMs(10000)))
            << "the authorised service was not applied: " << applied.join(",").toStdString();
        EXPECT_TRUE(pane->arrExService.size() == 1 && pane->arrExService.front().authorized);
    }
    // The wrapper refers to local variables of this test, so the original hook goes back before
    // they end.
    hooks.updateProfileSetting = update;
    QFile::remove(opened);
    QFile::remove(mimeapps.fileName());
    QFile::remove(entry.fileName());
    server->clearReply("GET", "/api/v11/externalservice");
}

// The folder button of a profile sending to the expense service lists the account's users from the
// cloud with the delegator chosen; the user chosen with OK becomes the delegator and the pane's.
TEST_F(HomeServiceSheet, TheExpenseServiceUserIsChosenFromTheCloudsUsers) {
    using Concur = qv::cloud::dialogs::QVMCConcurControl;
    // Users travel in the same fields as folder entries do, with the mail address in child_path.
    const auto user = [](const char* id, const char* name, const char* mail) {
        return QVariantMap{{"child_id", id}, {"child_title", name}, {"child_path", mail}};
    };
    // Sent with Bea first, while Al is expected in row 0 below. The order in the table is
    // therefore the sheet's own sorting and not that of the reply.
    server->setConcurUsers({user("u2", "Bea", "bea@example.test"), user("u1", "Al", "al@example.test")});
    QWidget host;
    host.resize(640, 480);
    auto* pane = new QVDestinationForInternetController(&host);
    auto display = QSharedPointer<qv::profiles::QVDisplayObject>::create();
    display->Destination->value = 2;
    display->DocType->value = 3;
    display->QCloudConfig = QSharedPointer<qv::profiles::QVCloudConfigObject>::create();
    // The service name decides what the folder button opens: with this one it is the list of users
    // and not the folder browser. The folder id then holds a user's id, here u2 for Bea.
    display->QCloudConfig->ExternalService->strValue = QString("Concur");
    display->QCloudConfig->FolderID->strValue = QString("u2");
    pane->qvDisplayObject = display;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    pane->btnFolderSetting->setEnabled(true);
    QTest::mouseClick(pane->btnFolderSetting, Qt::LeftButton);
    Concur* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sheet = host.findChild<Concur*>();
            return sheet && sheet->isVisible();
        },
        qv::testing::programBoundMs(10000)))
        << "the users were not listed";
    ASSERT_EQ(sheet->tableView->rowCount(), 2);
    EXPECT_EQ(c::account::QCloudController::shared().concurCtl, sheet) << "the bridge knows the open sheet";
    EXPECT_EQ(sheet->tableView->item(0, 0)->text(), "Al");
    EXPECT_EQ(sheet->selectedRows(), QList<int>{1}) << "the delegator is chosen";
    QHeaderView* header = sheet->tableView->horizontalHeader();
    // The header receives mouse events through its viewport, so the click goes there. The point
    // lies 10 pixels inside the first section, clear of the edge where a drag would resize the
    // column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(sheet->tableView->item(0, 0)->text(), "Bea") << "descending";
    // The selection follows the user and not the row: Bea was in row 1 and is now in row 0.
    EXPECT_EQ(sheet->selectedRows(), QList<int>{0});
    // Row 1 is Al after the reversal, so the click moves the choice from u2 to u1.
    QTest::mouseClick(sheet->tableView->viewport(), Qt::LeftButton, {},
                      sheet->tableView->visualItemRect(sheet->tableView->item(1, 0)).center());
    QTest::mouseClick(sheet->btnOK, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->txtFilePath->text() == "Al"; },
                                qv::testing::programBoundMs(10000)))
        << pane->txtFilePath->text().toStdString();
    // The choice has to arrive in two places, at the server as the delegator and in the profile as
    // its folder id.
    EXPECT_EQ(server->concurDelegator(), "u1");
    EXPECT_EQ(display->QCloudConfig->FolderID->strValue, QString("u1"));
}

} // namespace
