// The licence agreement pages, the country information and the privacy policy: the real controller
// and windows against the update stand-in, which serves the agreements, the country information and
// the packages; what each step showed is read from the windows and the recorded alerts, and what it
// fetched from the stand-in's request record.

#include "RKXConnectController.h"
#include "RKXConnectHttpsController.h"
#include "RKXIdentifiers.h"
#include "RKXMainController.h"
#include "RKXUIController.h"

#include "QVDispatch/NotificationCenter.h"

#include "qv/Clock.h"
#include "qv/appkit/AppKit.h"
#include "qv/updateserver/PackageMaker.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>

namespace {

using qv::updatesim::PackageEntry;
using qv::updatesim::PackageMaker;
using qv::updatesim::SignedPackage;

// The build sets this factor, and it stretches the time limit in waitFor for builds that run
// slowly under a checker. A factor of 1 gives 30 s, a factor of 4 gives 120 s.
constexpr int kSlowdown = QV_CHECKER_SLOWDOWN;

// Each test runs against its own local server, controller and set of windows. A test fills in
// items with item(), puts the agreements on the server, starts the step with showStep() or sets up
// a page directly, and then presses the windows' buttons through their do... methods. Downloads
// finish in the event loop, so a test has to go through waitFor() before it looks at a loaded
// page. The outcome is collected in alerts, posted and ended.
class Consent : public testing::Test {
protected:
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // rather than locals. The bus address names a socket that does not exist and is set before the
    // application object is created, which keeps the tests off the session bus of the desktop they
    // run on. An application object that already exists is reused.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXUpdater_consent_tests";
        static char* argv[] = {name, nullptr};
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quvindra-test-bus");
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    // The order matters. The environment variables point at the test's configuration folder and
    // certificate authority and are set before the controller exists, and the server must be
    // running before url() can give the address of the country information. A failing ASSERT
    // leaves this method at once, with the later members still unset.
    void SetUp() override {
        QDir().mkpath(dir.filePath("packages"));
        maker = std::make_unique<PackageMaker>(dir.filePath("packages"));
        ASSERT_TRUE(maker->ok());
        qputenv("XDG_CONFIG_DIRS", maker->configDir().toUtf8());
        QDir().mkpath(dir.filePath("server"));
        prefix = dir.filePath("prefix");
        QDir().mkpath(prefix);
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.filePath("server").toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        // The global data outlives a single test, so it is reset here to keep one test's settings
        // out of the next. The log level follows the reset so that the reset cannot undo it.
        RKXGlobalData::reset();
        RKXGlobalData::setLogLevel(3);
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        controller = std::make_unique<RKXMainController>();
        controller->_installPrefix = prefix;
        controller->_installerProgram = QStringLiteral(QV_INSTALLER_PATH);
        // The controller's way of quitting is replaced by a flag, so the end of a run does not end
        // the test process. waitForEnd() watches this flag.
        controller->quitApplication = [this] { ended = true; };
        controller->packageConnection().setDownloadFolder(dir.filePath("downloads"));
        controller->packageConnection().set_iTimeOut(20);
        controller->connection().set_iTimeOut(20);
        // Version and country are fixed so that results do not depend on the machine. JP is the
        // code the tests list in, or leave out of, the country information.
        controller->homeApplicationVersion = [] { return QStringLiteral("2.10.0"); };
        controller->currentCountryCode = [] { return QStringLiteral("JP"); };
        controller->setClock(std::make_shared<qv::ManualClock>());
        controller->_countryInfoDownloadUrl = url("/country/CountryInfo.xml");
        controller->registerObservers();
        coordinator = std::make_unique<RKXUIController>(*controller);
        // Only these four notifications are written to posted, so an empty posted says nothing
        // about others. The lambda keeps the pointer to the name, which is fine for a string
        // literal, and it also keeps this, which is why the tokens must be removed before the
        // fixture goes away.
        auto& center = qv::NotificationCenter::defaultCenter();
        for (const char* name : {"saveHistory", "showUpdateListWnd", "showDownloadWnd", "terminateApp"})
            tokens.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                                [this, name](const qv::Notification&) { posted << name; }));
    }
    // The observers go first, because they write into this fixture. The coordinator was built on
    // *controller and so goes before it, and the server stops only after both are gone. tokens,
    // posted and ended keep their contents, which matters to a test that calls this method itself
    // and then SetUp() again.
    void TearDown() override {
        for (quint64 t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
        coordinator.reset();
        controller.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qunsetenv("QV_UPDATE_EXTRA_CA");
        server->stop();
    }
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }
    // Events are handled in slices of up to 20 ms until the condition holds or the limit passes,
    // and the condition is checked once more at the end. The ASSERT needs a void function and
    // leaves only this one: after a timeout the calling test is marked as failed but carries on
    // with its next line.
    static void waitFor(const std::function<bool()>& done, const char* what) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 30000 * kSlowdown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(done()) << what << " not within " << 30 * kSlowdown << " s";
    }
    // Gives the keys in the order the alerts were recorded. Questions count as well as messages,
    // so a question asked twice appears twice.
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : alerts->alerts())
            keys << a.key;
        return keys;
    }
    // Makes an item that is chosen for the update but has no agreement yet. The test decides the
    // kind of page: an address in license gives a text page, a key in apiResultKey gives a web
    // page.
    std::shared_ptr<RKXUpdateDetail> item(const QString& id, const QString& version) {
        auto i = std::make_shared<RKXUpdateDetail>();
        i->bundleID = id;
        i->title = id;
        i->version = version;
        i->isUpdate = true;
        return i;
    }
    // A signed package served by the stand-in, given to `i` as its module.
    void servePackage(const std::shared_ptr<RKXUpdateDetail>& i, const QString& folder) {
        // One folder name serves for the zip, the manifest and the installed folder. With "Home",
        // the file payload/share/version.txt ends up as Home/share/version.txt below the prefix,
        // which is where the download test looks for it.
        const SignedPackage p = maker->make(
            folder + ".zip", {{"manifest.plist", PackageMaker::manifest(i->bundleID, i->version, folder)},
                              {"payload/share/version.txt", i->version.toUtf8()}});
        QFile f(p.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string path = "/pkg/" + folder.toStdString() + ".zip";
        server->setPackage(path, f.readAll());
        i->moduleURL = url(path);
        // Size, checksum and signature are taken from the maker's result for this very file, so
        // they agree with the bytes the server hands out.
        i->numSize = i->numActualSize = p.size;
        i->sha256 = p.sha256;
        i->signature = p.signature;
    }
    // The base address of the agreement pages always comes first here; the caller supplies only
    // the country elements. A document without that base has to be set by hand, as the failure
    // cases do.
    void serveCountryInfo(const QByteArray& countries) {
        server->setDocument("/country/CountryInfo.xml", "<?xml version=\"1.0\"?><countryInfo><eulaUrl>" +
                                                            url("/eula/").toUtf8() + "</eulaUrl>" +
                                                            countries + "</countryInfo>");
    }
    // Starts the step the way the program does, by a notification that carries the list under
    // "object". The items are shared pointers, so what the pages write into them can be read back
    // by the test.
    void showStep(const RKXUpdateList& items) {
        qv::NotificationCenter::defaultCenter().post("showConsentWnd", nullptr,
                                                     {{"object", QVariant::fromValue(items)}});
    }
    void waitForEnd() {
        waitFor([this] { return ended; }, "the end of the run");
    }

    // Declared first and therefore destroyed last, after the objects that keep files below it.
    QTemporaryDir dir;
    QString prefix;
    std::unique_ptr<PackageMaker> maker;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    std::unique_ptr<RKXMainController> controller;
    std::unique_ptr<RKXUIController> coordinator;
    // Borrowed from the presenter handed to AlertPresenter in SetUp(). It must not be used between
    // TearDown() and the next SetUp().
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::vector<quint64> tokens;
    QStringList posted;
    bool ended = false;
};

TEST_F(Consent, TextPagesPageBackFromTheirFilesAndNeverFetchTheCountryInformation) {
    server->setFile("/eula/First.rtf",
                    "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red255\\green0\\blue0;}"
                    "\\f0\\cf1 Licence of the \\b First\\b0  tool\\par Caf\\'e9 \\u8212? \\'93end\\'94}",
                    "application/rtf");
    server->setFile("/eula/Second.txt", "Licence of the second tool.", "text/plain");
    auto first = item("a.first", "1.0.0");
    first->license = url("/eula/First.rtf");
    // The home application with a privacy address: only text agreements, so no privacy page.
    auto second = item(RKXHomeBundleID(), "2.1.0");
    second->license = url("/eula/Second.txt");
    second->privacyUrl = url("/privacy");
    // Not chosen, so it must get no page. Its agreement is not put on the server, and the test
    // checks at the end that nobody asked for it.
    auto unchosen = item("a.unchosen", "1.0.0");
    unchosen->isUpdate = false;
    unchosen->license = url("/eula/Unchosen.txt");
    RKXConsentWndController* page = coordinator->consentWnd();
    showStep({first, unchosen, second});
    // Being visible is not enough, since the text may still be loading. Cancel being enabled is
    // taken as the sign that the page is ready.
    waitFor([&] { return page->isVisible() && page->isCancelEnabled(); }, "the first page");
    EXPECT_EQ(page->contentsText(),
              QString::fromUtf8("Licence of the First tool\nCafé \u2014 \u201Cend\u201D"));
    // Two of the three items count as pages, so the indexes below run from 0 to 1 over the chosen
    // items only.
    EXPECT_EQ(page->needUpdate().size(), 2u);
    // Row 0 accepts and row 1 declines. A page starts on row 1, so Next is off until the user
    // accepts.
    EXPECT_EQ(page->selectedRow(), 1);
    EXPECT_FALSE(page->isNextEnabled());
    EXPECT_TRUE(page->isBackEnabled());

    page->doAgree(0);
    EXPECT_TRUE(page->isNextEnabled());
    page->doNext();
    // The window stays visible from one page to the next, so the wait looks for the new text as
    // well as for Cancel.
    waitFor([&] { return page->contentsText() == "Licence of the second tool." && page->isCancelEnabled(); },
            "the second page");
    page->doAgree(0);
    page->doAgree(1);
    EXPECT_FALSE(page->isNextEnabled()) << "a declined page keeps Next off";

    // The first page was accepted before it was left. Coming back to it must not keep that answer.
    page->doBack();
    waitFor([&] { return page->contentsText().startsWith("Licence of the First"); }, "the first page again");
    EXPECT_EQ(page->selectedRow(), 1) << "the page comes back declined";
    EXPECT_FALSE(page->isNextEnabled());
    EXPECT_EQ(server->server().requests("/eula/First.rtf").size(), 1u) << "shown again from its file";

    // Forward to the last page (from its file), accepted; the authorisation is refused.
    page->doAgree(0);
    page->doNext();
    waitFor(
        [&] { return page->contentsText().startsWith("Licence of the second") && page->isCancelEnabled(); },
        "the second page again");
    EXPECT_EQ(server->server().requests("/eula/Second.txt").size(), 1u);
    int asked = 0;
    // The comma expression counts the call and then answers false, so the test can tell an
    // authorisation that was refused from one that was never asked for.
    page->showAuthorization = [&] { return ++asked, false; };
    page->doAgree(0);
    page->doNext();
    EXPECT_EQ(asked, 1) << "no privacy page before the authorisation";
    EXPECT_TRUE(page->isVisible()) << "a refused authorisation keeps the last page";
    EXPECT_EQ(page->updateIndex(), 1);
    EXPECT_TRUE(page->isNextEnabled());
    EXPECT_FALSE(coordinator->privacyPolicyWnd()->isVisible());
    EXPECT_TRUE(server->server().requests("/country/CountryInfo.xml").empty());
    EXPECT_TRUE(server->server().requests("/eula/Unchosen.txt").empty());
    // A refused authorisation must start nothing: neither saveHistory nor showDownloadWnd has been
    // posted by now.
    EXPECT_TRUE(posted.isEmpty()) << qPrintable(posted.join(", "));
    EXPECT_TRUE(alertKeys().isEmpty()) << qPrintable(alertKeys().join(", "));

    // Back from the first page returns to the list (no readme).
    page->doBack();
    waitFor([&] { return page->contentsText().startsWith("Licence of the First"); }, "the first page");
    // The first doBack went from index 1 to index 0. Only this second one, on the first page,
    // leaves the step.
    page->doBack();
    EXPECT_EQ(posted, QStringList{"showUpdateListWnd"});
    EXPECT_EQ(page->updateIndex(), 0);
}

TEST_F(Consent, WebPagesTakeTheirAddressFromTheCountryAndThePrivacyPolicyComesBeforeTheDownload) {
    // US stands first and JP second, so the entry has to be found by its code and not by its
    // position. Being listed is what gives JP the cloud service; the next test lists US alone.
    serveCountryInfo("<country><code>US</code></country><country><code>JP</code><qzavarUruv>0</qzavarUruv>"
                     "</country>");
    QFile policy(dir.filePath("PrivacyPolicyURL.xml"));
    ASSERT_TRUE(policy.open(QIODevice::WriteOnly));
    // The region holds several codes parted by a space, and JP is the second. No link is written
    // for the reader's language, so the one without a lang attribute is used, which makes the
    // address end in default.html.
    policy.write("<quvIndra><item><region>US JP</region><link lang=\"xx\">xx.html</link>"
                 "<link>default.html</link></item></quvIndra>");
    policy.close();
    controller->_privacyPolicyDocumentPath = policy.fileName();
    auto home = item(RKXHomeBundleID(), "2.1.0");
    home->apiResultKey = "home";
    home->privacyUrl = url("/privacy");
    auto one = item("a.one", "1.0.0");
    one->apiResultKey = "one";
    one->license = url("/eula/ignored.rtf"); // the agreement key wins
    auto two = item("a.two", "1.0.0");
    two->apiResultKey = "two";
    for (const auto& [i, folder] : {std::pair{home, "Home"}, {one, "One"}, {two, "Two"}})
        servePackage(i, folder);
    // The document path and the item list are both in place before the policy document is read.
    // The same three items go to showStep() below, so the pages and the download work on the same
    // objects.
    controller->_updateDetail = {home, one, two};
    controller->anaPrivacyPolicyXml();
    // The pages' addresses: the country has the cloud service, not its plus edition.
    const QString base = url("/eula/");
    // The expected addresses come from the program's own function, so the test does not repeat its
    // naming scheme. The third argument stands for the cloud service: true leads to an eula1mac
    // page here, false to an eula2mac page in the next test.
    const QString homePage = RKXCommon::getEulaUrlPath(base, home->bundleID, true, "2.1.0", false);
    const QString sharedPage = RKXCommon::getEulaUrlPath(base, one->bundleID, true, "1.0.0", false);
    ASSERT_TRUE(homePage.contains("eula1mac")) << qPrintable(homePage);
    // The second and third item must lead to the same address, because the checks on file names
    // and request counts below rest on that.
    ASSERT_EQ(sharedPage, RKXCommon::getEulaUrlPath(base, two->bundleID, true, "1.0.0", false));
    const std::string homePath = QUrl(homePage).path().toStdString();
    const std::string sharedPath = QUrl(sharedPage).path().toStdString();
    // The image points to another host. It may leave a trace in the page's text, so the check
    // below compares only the beginning.
    server->setFile(homePath,
                    "<html><body><p>Home agreement</p><img src=\"https://example.invalid/a.png\">"
                    "</body></html>",
                    "text/html");
    server->setFile(sharedPath, "<html><body><p>Shared agreement</p></body></html>", "text/html");

    // Items with an agreement key are shown in this second window; the one for text agreements
    // must stay hidden. Both windows still learn whether the country has the cloud service.
    RKXConsentWndController* web = coordinator->consentHtmlWnd();
    showStep({home, one, two});
    waitFor([&] { return web->isVisible() && web->isCancelEnabled(); }, "the first web page");
    EXPECT_TRUE(web->contentsText().startsWith("Home agreement")) << qPrintable(web->contentsText());
    EXPECT_TRUE(web->countryCodeSupportCould());
    EXPECT_TRUE(coordinator->consentWnd()->countryCodeSupportCould());
    EXPECT_FALSE(coordinator->consentWnd()->isVisible());
    EXPECT_EQ(home->license, QString()) << "the first page's address is not written into its item";
    // Pages two and three show the same text, so the text cannot tell when the third has arrived.
    // The wait therefore looks for the item's own localLicensePath. The copy i = i is needed
    // because a structured binding cannot be captured by reference in C++17.
    for (const auto& [i, name] : {std::pair{one, "the second"}, {two, "the third"}}) {
        web->doAgree(0);
        web->doNext();
        waitFor([&, i = i] { return !i->localLicensePath.isEmpty() && web->isCancelEnabled(); }, name);
        EXPECT_EQ(i->license, sharedPage);
        EXPECT_EQ(web->contentsText(), "Shared agreement");
    }
    // Both items fetch the same file name, so the second copy gets a suffix instead of overwriting
    // the first: page.html would be followed by page_1.html.
    const QString file = QUrl(sharedPage).fileName();
    EXPECT_EQ(QFileInfo(one->localLicensePath).fileName(), file);
    EXPECT_EQ(QFileInfo(two->localLicensePath).fileName(),
              QFileInfo(file).completeBaseName() + "_1." + QFileInfo(file).suffix());
    // The country information is fetched once for all three pages, but an agreement once per item,
    // even at an equal address. That makes two requests for the shared page.
    EXPECT_EQ(server->server().requests("/country/CountryInfo.xml").size(), 1u);
    EXPECT_EQ(server->server().requests(sharedPath).size(), 2u);
    EXPECT_TRUE(server->server().requests("/eula/ignored.rtf").empty());
    EXPECT_TRUE(server->server().requests("/a.png").empty());

    // The last page leads to the privacy policy; Next before it was opened warns and opens it.
    RKXPrivacyPolicyWndController* privacy = coordinator->privacyPolicyWnd();
    QList<QUrl> opened;
    // Records the address and reports success, so no browser is started.
    privacy->openUrl = [&](const QUrl& u) { return opened << u, true; };
    int asked = 0;
    privacy->showAuthorization = [&] { return ++asked, false; };
    web->doAgree(0);
    web->doNext();
    ASSERT_TRUE(privacy->isVisible());
    EXPECT_FALSE(web->isVisible());
    EXPECT_FALSE(privacy->isNextEnabled());
    privacy->doAgree(true);
    EXPECT_TRUE(privacy->isNextEnabled());
    // Agreeing alone enables Next, but the policy has not been opened yet. This press therefore
    // only warns and opens it, and asked stays 0; the next press goes on to the authorisation.
    privacy->doNext();
    EXPECT_EQ(alertKeys(), QStringList{"MSG_WARN_PRIVACYPOLICYINFO"});
    ASSERT_EQ(opened.size(), 1);
    // The address is the item's privacyUrl, a slash and the link chosen from the policy document.
    EXPECT_EQ(opened[0].toString(), url("/privacy/default.html"));
    EXPECT_EQ(asked, 0);
    privacy->doNext();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(privacy->isVisible()) << "a refused authorisation keeps the page";

    // Back shows the last agreement page from its file; its Next comes here again, reset.
    privacy->doBack();
    waitFor([&] { return web->isVisible() && web->isCancelEnabled(); }, "the last agreement page again");
    EXPECT_EQ(web->updateIndex(), 2);
    EXPECT_EQ(server->server().requests(sharedPath).size(), 2u);
    web->doAgree(0);
    web->doNext();
    ASSERT_TRUE(privacy->isVisible());
    EXPECT_FALSE(privacy->isAgreeChecked());
    EXPECT_FALSE(privacy->hasShownPrivacyInfo());
    EXPECT_TRUE(posted.isEmpty()) << qPrintable(posted.join(", "));

    // Opened, acknowledged and authorised: the three packages download and install.
    privacy->showAuthorization = [] { return true; };
    // Opening the policy by its own button first lets Next go straight on. The alert list below
    // confirms it, with still only one warning.
    privacy->doShowPrvacyInfo();
    privacy->doAgree(true);
    privacy->doNext();
    EXPECT_FALSE(privacy->isVisible());
    waitForEnd();
    // Only the first two notifications and their order are checked; whatever the run posts after
    // them is left open.
    EXPECT_EQ(posted.mid(0, 2), (QStringList{"saveHistory", "showDownloadWnd"}));
    EXPECT_EQ(alertKeys(), (QStringList{"MSG_WARN_PRIVACYPOLICYINFO", "MSG_INSTALLCOMPLETE"}));
    for (const char* folder : {"Home", "One", "Two"}) {
        // Opening the file shows only that it was installed in the right folder; its contents are
        // not compared.
        QFile installed(prefix + "/" + folder + "/share/version.txt");
        EXPECT_TRUE(installed.open(QIODevice::ReadOnly)) << folder;
    }
}

TEST_F(Consent, WebPagesWithoutCloudServiceSkipThePrivacyPolicy) {
    serveCountryInfo("<country><code>US</code></country>"); // JP has no cloud service
    auto home = item(RKXHomeBundleID(), "2.1.0");
    home->apiResultKey = "home";
    home->privacyUrl = url("/privacy");
    // The address for a country without the service. If the page asked for the other one, the
    // server would have nothing to give it.
    const QString page = RKXCommon::getEulaUrlPath(url("/eula/"), home->bundleID, false, "2.1.0", false);
    ASSERT_TRUE(page.contains("eula2mac"));
    server->setFile(QUrl(page).path().toStdString(), "<p>Agreement without the service</p>", "text/html");
    RKXConsentWndController* web = coordinator->consentHtmlWnd();
    showStep({home});
    waitFor([&] { return web->isCancelEnabled(); }, "the web page");
    EXPECT_FALSE(web->countryCodeSupportCould());
    int asked = 0;
    web->showAuthorization = [&] { return ++asked, false; };
    web->doAgree(0);
    // The item has a privacy address, yet Next leads directly to this window's authorisation,
    // because the country does not have the service.
    web->doNext();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(coordinator->privacyPolicyWnd()->isVisible());
}

// Each way the country information fails shows its one message and ends the run.
TEST_F(Consent, AFailedCountryInformationEndsTheRunWithItsMessage) {
    struct Case {
        // The arrange functions capture this, not the server or the controller, so each one works
        // on the objects that the latest SetUp() has made.
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"no address", [this] { controller->_countryInfoDownloadUrl.clear(); }, "MSG_ERR_GETUPDATEURLFAILED"},
        {"no base address",
         [this] {
             // JP is listed, but the base address is missing, so no page address can be formed.
             server->setDocument("/country/CountryInfo.xml", "<countryInfo><country><code>JP</code>"
                                                             "</country></countryInfo>");
         },
         "MSG_ERR_ANALYZEDOWNLOADINFOFAILED"},
        {"another root", [this] { server->setDocument("/country/CountryInfo.xml", "<other/>"); },
         "MSG_ERR_ANALYZEDOWNLOADINFOFAILED"},
        {"not served", [] {}, "MSG_ERR_DOWNLOADFAILED"},
    };
    // Every round needs a fresh controller and server. The first TearDown() clears what gtest set
    // up, and the last round is left for gtest to clear. ended, posted and tokens survive
    // TearDown() and are emptied by hand: a leftover ended would let waitForEnd() return at once,
    // and old tokens would be removed a second time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        ended = false;
        posted.clear();
        tokens.clear();
        SetUp();
        // Must run after SetUp(), which would otherwise overwrite the arranged address or server,
        // and before the step starts.
        c.arrange();
        auto home = item(RKXHomeBundleID(), "2.1.0");
        home->apiResultKey = "home";
        showStep({home});
        waitForEnd();
        // Comparing the whole list makes sure that no second message follows the first.
        EXPECT_EQ(alertKeys(), QStringList{c.message});
        EXPECT_TRUE(home->localLicensePath.isEmpty());
    }
}

// In a dark appearance a text agreement is shown in the label colour whatever colours it sets; back in
// a light one it keeps its own. A blank page is left as it is.
TEST_F(Consent, ADarkAppearanceShowsATextAgreementInTheLabelColour) {
    // This page is filled from a local file without the step's notification, so nothing is put on
    // the server.
    QFile file(dir.filePath("coloured.html"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p><span style=\"color:#ff0000\">Red terms</span></p>");
    file.close();
    auto tool = item("a.tool", "1.0.0");
    tool->license = url("/eula/coloured.html");
    RKXConsentWndController* page = coordinator->consentWnd();
    page->setUpdateDetail({tool});
    page->setUpdateIndex(0);
    // charFormat() describes the character before the cursor, so the cursor first moves past the
    // "R". The browser is looked up on each call, so the colour is always read from the current
    // document.
    auto colourOfText = [&] {
        QTextCursor c(page->findChild<QTextBrowser*>("Agreement")->document());
        c.movePosition(QTextCursor::NextCharacter);
        return c.charFormat().foreground().color();
    };
    // The two palettes differ in window and text colour. 230 is the dark label colour and is what
    // the dark checks expect; the light label is black, so the red found there can only come from
    // the agreement itself.
    QPalette dark = page->palette(), light = page->palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(0, 0, 0));
    page->setPalette(light);
    page->initBlankView();
    page->setPalette(dark); // blank: nothing to recolour
    // The file is loaded while the page is already dark, so the label colour must be applied on
    // loading. The later palette changes then test switching on a page that is already shown; red
    // returning shows that the original colours were not lost.
    page->setlocalLicensePath(file.fileName());
    ASSERT_TRUE(page->initView());
    EXPECT_EQ(colourOfText(), QColor(230, 230, 230));
    page->setPalette(light);
    EXPECT_EQ(colourOfText(), QColor(255, 0, 0));
    page->setPalette(dark);
    EXPECT_EQ(colourOfText(), QColor(230, 230, 230));
}

// The updater's own agreement alone: no Back, its own stop question, and no history on Yes.
TEST_F(Consent, TheUpdatersOwnAgreementAloneHasNoBackAndItsOwnStopQuestion) {
    QFile file(dir.filePath("updater.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Agreement of the updater.");
    file.close();
    // The list holds nothing but the updater itself, which is what turns Back off and selects the
    // separate stop question.
    auto updater = item(RKXUpdaterBundleID(), "3.0.0");
    updater->license = url("/eula/updater.txt");
    RKXConsentWndController* page = coordinator->consentWnd();
    page->setUpdateDetail({updater});
    page->setUpdateIndex(0);
    page->setlocalLicensePath(file.fileName());
    ASSERT_TRUE(page->initView());
    EXPECT_FALSE(page->isBackEnabled());
    EXPECT_TRUE(page->isCancelEnabled());
    // The recorder gives the answer set beforehand, so it has to be set before each doCancel(). No
    // leaves the page usable, and the second doCancel() asks again.
    alerts->setAnswer(1); // No
    page->doCancel();
    EXPECT_TRUE(posted.isEmpty());
    alerts->setAnswer(0); // Yes
    page->doCancel();
    EXPECT_EQ(alertKeys(), (QStringList{"MSG_YESNO_SELFUPDATESTOP", "MSG_YESNO_SELFUPDATESTOP"}));
    // An exact match: saveHistory would appear here if it had been posted.
    EXPECT_EQ(posted, QStringList{"terminateApp"});
}

} // namespace
