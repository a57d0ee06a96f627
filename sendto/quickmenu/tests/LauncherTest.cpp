// The launcher on entries of the settings library: its checks, the launch dictionary it posts as
// "QMDoExtApp" and the settings-file path it writes into the SDK scan settings.

#include "QQMAppLaunchNotification.h"
#include "QQMAppLauncher.h"
#include "QQMFiles.h"

#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>

using namespace qv::quickmenu;
using qv::testing::waitUntil;

namespace {

// Made on the first call and shared by the tests of this program, since a process can hold one
// QApplication at a time. The bus and the platform name have to be in place before the constructor
// runs, because it reads the environment.
QApplication* app() {
    static QApplication* a = [] {
        std::string error;
        EXPECT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must live as long as it does;
        // hence the statics.
        static int argc = 1;
        static char name[] = "quickmenu_launcher_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// Starts each test from a hand-over that would succeed: a folder with a PDF, SDK settings, a scan
// result naming both, and an empty scan information. A test then spoils or extends one part and
// looks at the code, the alerts and the posted dictionary.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The pointer is taken before the presenter is moved away; it is good only while that
        // presenter is the current one.
        recorder = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));
        dir = QString::fromStdString(qv::testing::makeTempDir("launcher"));
        // The start values are process-wide globals that an earlier test may have changed, so they
        // are reset before the two document kinds are set.
        resetStartValues();
        g_SupportDocType = 1;
        g_ScanContentDocType = 1;
        write("a.pdf", {});
        write("sdk.plist", {{"SCAN", QVariantMap{{"ScanType", 0}}}});
        scanResult = {{"SaveFolderPath", dir},
                      {"FILES", QVariantList{dir + "/a.pdf"}},
                      {"SDKScanSettingsPath", dir + "/sdk.plist"},
                      {"ScanFormat", 1},
                      {"INFO", QVariantMap{}}};
        write("ScanResult.plist", scanResult);
        scanInfo({});
        files.setScanRstFile(dir + "/ScanResult.plist");
        files.setTmpFile(dir + "/ScanInfo.plist");
        launcher.setFileURLs(&files);
        // The observer only fills the list while the event loop runs, which is why the tests read
        // it through received().
        token = qv::notify::addObserver("QMDoExtApp", [this](const auto& n) { posted << n.userInfo; });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to go before the fixture is destroyed.
        qv::notify::removeObserver(token);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    void write(const QString& name, const QVariantMap& root) {
        // A failed assertion here leaves this helper, not the calling test, which goes on with a
        // failure recorded.
        ASSERT_TRUE(qv::plist::writePlist(dir + u'/' + name, root, qv::plist::Format::Xml));
    }
    // Writes over the path the files object was given in SetUp, so a test can change the scanned
    // formats between two launches without setting the launcher up again.
    void scanInfo(const QVariantMap& fileType) { write("ScanInfo.plist", {{"FileType", fileType}}); }
    // Builds a complete entry; the callback adjusts the description before it is wrapped into the
    // map. An empty bundle identifier leaves the key out instead of storing an empty text.
    static QVariantMap entry(const QString& bundle, const std::function<void(QQMQVInfo&)>& set = {}) {
        auto info = QSharedPointer<QQMQVInfo>::create();
        info->Label = "Viewer";
        info->CommandID = 201;
        info->AppLocation = "/opt/viewer/bin/viewer";
        if (set) set(*info);
        QVariantMap e{
            {"APP_INFO", QVariant::fromValue(info)}, {"Application Type", 1}, {"Application GroupIndex", 2}};
        if (!bundle.isEmpty()) e.insert("Application Bundle", bundle);
        return e;
    }
    // The launch dictionaries received since the last call (waits for one when `expect`).
    QList<QVariantMap> received(bool expect) {
        // If nothing comes in time the list stays empty, and the caller's check on its size or
        // contents reports the failure.
        if (expect) waitUntil([&] { return !posted.isEmpty(); });
        // Nothing more arrives after a marker posted now.
        bool marker = false;
        const auto t = qv::notify::addObserver("LauncherTestMarker", [&](const auto&) { marker = true; });
        qv::notify::postNotification("LauncherTestMarker");
        waitUntil([&] { return marker; });
        // The observer refers to the local flag, so it must be removed before this function
        // returns.
        qv::notify::removeObserver(t);
        // Hands the list over and empties it, so the next call sees later launches only.
        return std::exchange(posted, {});
    }
    QStringList shownKeys() {
        QStringList keys;
        for (const auto& a : recorder->alerts())
            keys << a.key;
        return keys;
    }

    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    QString dir;
    QVariantMap scanResult;
    QQMFiles files;
    QQMAppLauncher launcher;
    QList<QVariantMap> posted;
    quint64 token = 0;
};

// The document kind of a case is 1 for documents, 3 for receipts and 0 for a mixed scan, while the
// HasJPGFile and HasPDFFile values are bits: 1 documents, 2 cards, 4 receipts.
TEST_F(LauncherTest, ChecksRefuseWhatTheEntryCannotTake) {
    const QString viewer = "org.example.viewer";
    const struct {
        const char* name;
        QVariantMap entry;
        int supportDocType;
        QVariantMap fileType;
        int code;
        const char* message; // empty: none
    } cases[] = {
        {"no description", {{"Application Bundle", viewer}}, 1, {}, 18, ""},
        {"documents only, receipts scanned",
         entry(viewer, [](auto& i) { i.SupportDocType = 1; }),
         3,
         {},
         29,
         "SUPPORTDOCTYPE"},
        {"cards only, documents scanned",
         entry(viewer, [](auto& i) { i.SupportDocType = 2; }),
         1,
         {},
         30,
         "SUPPORTDOCTYPE"},
        {"photos only, mixed scan",
         entry(viewer, [](auto& i) { i.SupportDocType = 4; }),
         0,
         {},
         32,
         "SUPPORTDOCTYPE"},
        {"receipts PDF only, JPEG receipts",
         entry(viewer, [](auto& i) { i.FileFormatForReceipt = 1; }),
         1,
         {{"HasJPGFile", 4}},
         11,
         "OPENPDFONLY"},
        {"and documents JPEG only, PDF documents",
         entry(viewer,
               [](auto& i) {
                   // Both limits are broken here: the receipts are JPEG where PDF is wanted and
                   // the documents are PDF where JPEG is wanted. The expected 12 shows that the
                   // documents' refusal is the one reported, although the receipts alone would
                   // give 11.
                   i.FileFormatForReceipt = 1;
                   i.FileFormat = 2;
               }),
         1,
         {{"HasJPGFile", 4}, {"HasPDFFile", 1}},
         12,
         "OPENPDFONLY"},
        {"JPEG only, PDF cards but no card format",
         entry(viewer, [](auto& i) { i.FileFormat = 2; }),
         1,
         {{"HasPDFFile", 2}},
         0,
         ""},
        {"iCloud Drive without its folder",
         entry(viewer, [](auto& i) { i.CommandID = 306; }),
         1,
         {},
         -1,
         "CLOUDSYNCFOLDERNOTFIND"},
        {"home for cards, documents scanned",
         entry("jp.co.quelt.QuvindraDazu.card"),
         1,
         {},
         33,
         "SUPPORTDOCTYPEONLY"},
        {"home for documents, documents scanned", entry("jp.co.quelt.QuvindraDazu.document"), 1, {}, 0, ""},
        {"any kind", entry(viewer), 3, {}, 0, ""},
    };
    for (const auto& c : cases) {
        // A new presenter for each case keeps the alerts of one case out of the next one's list;
        // the old pointer is dropped first because the replacement ends its use.
        recorder = nullptr;
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        recorder = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));
        g_SupportDocType = c.supportDocType;
        scanInfo(c.fileType);
        EXPECT_EQ(launcher.doButtonAction(c.entry), c.code) << c.name;
        EXPECT_EQ(shownKeys(), *c.message ? QStringList{c.message} : QStringList{}) << c.name;
        // An accepted entry posts exactly one launch and a refused one none. Only the accepted
        // case waits for a launch, as waiting for one that must not come would cost the whole
        // timeout.
        EXPECT_EQ(received(c.code == 0).size(), c.code == 0 ? 1 : 0) << c.name;
    }
}

TEST_F(LauncherTest, LaunchDictionaryIsTheScanResultPlusTheEntry) {
    // This global is what puts IsUseAI 1 into the dictionary, so it is set before the launch and
    // put back at the end for the tests that follow.
    g_isUseAI = 1;
    ASSERT_EQ(launcher.doButtonAction(entry("org.example.viewer",
                                            [](auto& i) {
                                                i.Description = "Opens the scan";
                                                i.FileFormat = 3;
                                                i.Wait = 1;
                                                i.strPlistPath = "/opt/viewer/Info.plist";
                                                i.RegisterToDazu = 1;
                                            })),
              0);
    const QList<QVariantMap> launches = received(true);
    ASSERT_EQ(launches.size(), 1);
    QVariantMap expected = scanResult;
    // The launcher does not simply copy the entry: Application Type comes out as 2 although the
    // entry holds 1, and NotRegisterToDazu is the inverse of RegisterToDazu, so 1 gives 0.
    expected.insert({{"ScanMode", 2},
                     {"Application Type", 2},
                     {"Application Plist Location", "/opt/viewer/Info.plist"},
                     {"Application Description", "Opens the scan"},
                     {"Support Format", 3},
                     {"DocType", 0},
                     {"Application GroupIndex", 2},
                     {"NotRegisterToDazu", 0},
                     {"ExtAppName", "Viewer"},
                     {"ExtAppPath", "/opt/viewer/bin/viewer"},
                     {"Application Name", "Viewer"},
                     {"Application Location", "/opt/viewer/bin/viewer"},
                     {"ExtAppResultFileType", 0},
                     {"Wait", 1},
                     {"CardDataFileFormat", 2},
                     {"CardDataFileOption", 0},
                     {"CardDataPassApp", 0},
                     {"CardImageFileFormat", 1},
                     {"WithoutLaunch", 0},
                     {"Application Command", 201},
                     {"Application Bundle", "org.example.viewer"},
                     {"IsUseAI", 1}});
    const QVariantMap got = launches.first();
    // Comparing value by value lets a failure name the key that differs.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(got.value(it.key()), it.value()) << it.key().toStdString();
    // The loop above would miss an extra key. Map keys come out sorted, so the two lists are equal
    // exactly when both maps have the same keys.
    EXPECT_EQ(QStringList(got.keys()), QStringList(expected.keys()));
    EXPECT_EQ(g_isShowProgress, 1); // registered: the waiting window shows
    g_isUseAI = 0;
}

TEST_F(LauncherTest, HomeApplicationCarriesItsCommandAndNoExternalName) {
    // The entry's own command, 12, must not get through: the posted command is 304, and the
    // location is empty although the entry names a program path.
    ASSERT_EQ(launcher.doButtonAction(entry("jp.co.quelt.QuvindraDazu", [](auto& i) { i.CommandID = 12; })),
              0);
    // With no launch received this gives an empty map, and the checks below fail instead of
    // reading past the end of the list.
    const QVariantMap got = received(true).value(0);
    EXPECT_EQ(got.value("Application Command"), 304);
    EXPECT_FALSE(got.contains("ExtAppName"));
    EXPECT_FALSE(got.contains("ExtAppPath"));
    EXPECT_EQ(got.value("Application Location"), "");
}

TEST_F(LauncherTest, SettingsFileIsNamedInTheSdkSettings) {
    const QVariantMap withSettings =
        entry("org.example.viewer", [this](auto& i) { i.SettingFile = dir + "/viewer-settings.plist"; });
    ASSERT_EQ(launcher.doButtonAction(withSettings), 0);
    // Takes the first launch out of the list, so that the empty list expected at the end speaks
    // for the second attempt alone.
    received(true);
    // The file is read back with a separate tool, so the check does not depend on the library that
    // the program writes it with.
    QProcess plistutil;
    plistutil.start("plistutil", {"-i", dir + "/sdk.plist", "-f", "xml"});
    ASSERT_TRUE(plistutil.waitForFinished());
    const QString xml = QString::fromUtf8(plistutil.readAllStandardOutput());
    EXPECT_TRUE(xml.contains("<key>AppSetting</key>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(dir + "/viewer-settings.plist")) << xml.toStdString();
    // The settings path is added to the file; the SCAN part that was there before must survive.
    EXPECT_TRUE(xml.contains("<key>SCAN</key>"));

    // Without the SDK settings the hand-over cannot be built: message 10, nothing posted.
    QVariantMap noSdk = scanResult;
    noSdk.remove("SDKScanSettingsPath");
    write("ScanResult.plist", noSdk);
    EXPECT_EQ(launcher.doButtonAction(withSettings), 10);
    // The recorder still covers the first launch too, so finding this message at the first place
    // also shows that the successful launch raised no alert.
    EXPECT_EQ(shownKeys().value(0), "LAUNCH_APP_FAIL");
    EXPECT_TRUE(received(false).isEmpty());
}

// Each case replaces one value of a scan result that would otherwise pass. The relative name is
// refused even though a.pdf exists in the scan's folder, so being present is not enough.
TEST_F(LauncherTest, PathsOutsideTheScanAreRefused) {
    const struct {
        const char* name;
        QVariantMap change;
    } cases[] = {
        {"file outside", {{"FILES", QVariantList{"/etc/hostname"}}}},
        {"relative file", {{"FILES", QVariantList{"a.pdf"}}}},
        {"missing file", {{"FILES", QVariantList{dir + "/gone.pdf"}}}},
        {"SDK settings outside", {{"SDKScanSettingsPath", "/etc/hostname"}}},
    };
    for (const auto& c : cases) {
        QVariantMap result = scanResult;
        // Inserting a map replaces the values of keys already there, so the rest of the good scan
        // result stays as it was.
        result.insert(c.change);
        write("ScanResult.plist", result);
        recorder = nullptr;
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        recorder = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));
        EXPECT_EQ(launcher.doButtonAction(entry("org.example.viewer")), 10) << c.name;
        EXPECT_EQ(shownKeys(), QStringList{"LAUNCH_APP_FAIL"}) << c.name;
        EXPECT_TRUE(received(false).isEmpty()) << c.name;
    }
    // No scan result at all: message 6 and 19.
    QFile::remove(dir + "/ScanResult.plist");
    EXPECT_EQ(launcher.doButtonAction(entry("org.example.viewer")), 19);
}

TEST_F(LauncherTest, FormatTestAndKindNames) {
    // A kind is a number and the jpg and pdf columns are bits, so kind 3 looks at bit 4. With
    // format 1, JPEG bits 4 give 1 (refused, PDF wanted), but bits 3 hold documents and cards and
    // give 0. With format 2, PDF bit 1 gives 2 for kind 1, and format 0 accepts both.
    const struct {
        int kind, format, jpg, pdf, result;
    } cases[] = {{3, 1, 4, 0, 1}, {3, 1, 3, 0, 0}, {1, 2, 0, 1, 2}, {1, 2, 0, 2, 0}, {4, 0, 8, 8, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(QQMAppLauncher::isFormatSupport(c.kind, c.format, c.jpg, c.pdf), c.result)
            << c.kind << c.format;
    g_ScanContentDocType = 0;
    EXPECT_TRUE(QQMAppLauncher::docTypeString().isEmpty());
    // The bits 1 and 4 make 5: two names in bit order, joined by an ideographic comma and with
    // nothing for the missing bit 2.
    g_ScanContentDocType = 1 | 4;
    EXPECT_EQ(QQMAppLauncher::docTypeString(), QStringLiteral("documents、receipts"));
}

} // namespace
