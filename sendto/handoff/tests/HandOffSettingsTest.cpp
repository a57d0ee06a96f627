// How the suite reaches the hand-off helpers: the scan daemon lists the five among the home
// application's helpers as send-to applications (the home window's Send To and the profiles offer
// what it lists), and the launch registry names their programs.
// The hand-off settings bundles: the five built modules opened as a host opens them, the SharePoint
// window's address and first-use note, the delete check box written as an integer, the close codes
// reported through the close handler, and pictures of the SharePoint window.
#include "sendto/handoff/HandOffSettings.h"
#include "sendto/handoff/HandOffFiles.h"

#include "QVApplicationProfileController.h"
#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"
#include "sendto/shared/SendKitShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <dlfcn.h>
#include <gtest/gtest.h>

using namespace qv::sendto::handoff;

namespace {

// The name passed in begins with a dot, since the suite's prefix has none at its end.
QString settingsFile(const char* name) {
    return QDir(QString::fromStdString(qv::paths::preferencesDir()))
        .filePath(QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(name));
}

// The preferences folder may not exist yet in a fresh test home, so it is made first. As in any
// helper with a fatal assertion, a failed write ends the helper and not the test.
void writeSettings(const char* name, const QVariantMap& settings) {
    QDir().mkpath(QString::fromStdString(qv::paths::preferencesDir()));
    ASSERT_TRUE(qv::plist::writePlist(settingsFile(name), settings, qv::plist::Format::Binary));
}

QVariantMap readSettings(const char* name) {
    return qv::plist::readPlist(settingsFile(name)).toMap();
}

// A file that can't be opened reads as empty bytes.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings file as plistutil prints it as XML.
QString xmlOf(const QString& path) {
    // The text is simplified, which turns line breaks and indentation into single spaces. A key
    // and its value can then be searched for as one string, such as "<key>Delete ScanFiles</key>
    // <true/>".
    QProcess p;
    p.start(QStringLiteral("plistutil"),
            {QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("xml")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// How often the close handler told the hosts that a settings window closed.
struct Closings {
    // Listens for both notifications and notes the name of each one that arrives, so a size of 1
    // means that one of the two was posted once and the other not at all.
    Closings() {
        for (const char* name :
             {qv::sendkit::kNotificationFromSettingToQuickMenu, qv::sendkit::kNotificationFromSetting})
            tokens << qv::NotificationCenter::defaultCenter().addObserver(
                QLatin1String(name), nullptr,
                [this, name](const qv::Notification&) { names << QLatin1String(name); });
    }
    // The observers hold a pointer to this object, so they must be removed before it goes.
    ~Closings() {
        for (auto t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
    }
    QList<qv::ObserverToken> tokens;
    QStringList names;
};

const HandOffSettingsIdentity& bundle(const char* name) {
    const HandOffSettingsIdentity* identity = settingsIdentityForBundle(QLatin1String(name));
    EXPECT_NE(identity, nullptr) << name;
    return *identity;
}

// The windows read and write real settings files in the test's home, so the fixture removes the
// two files these tests write. A test that needs settings writes its own.
class HandOffSettings : public ::testing::Test {
protected:
    void SetUp() override {
        (void)qv::testing::VirtualDisplay::shared(); // before the application, for the pictures
        qv::testing::testApp("handoff_settings_test");
        for (const char* f : {".HandOffSharePointOnlineSetting.plist", ".HandOffOneNoteSetting.plist"})
            QFile::remove(settingsFile(f));
    }
};

} // namespace

// Follows the way from a helper's identifier to a program that can be run: the daemon's entry, the
// application folder it names, the label in its information file and the executable in the launch
// registry. A mismatch at one of these steps would leave a helper that is offered but can't be
// started.
TEST(HandOffReach, TheDaemonListsTheFiveHelpersAndTheRegistryNamesTheirPrograms) {
    qv::config::QVApplicationProfileController c;
    // The entries looked up below come from this refresh.
    c.refresh();
    qv::launch::Registry registry;
    qv::launch::addSendLaunchers(registry, QStringLiteral(QV_HANDOFF_BIN));
    const struct {
        const char* program;
        int command;
        const char* label;
    } helpers[] = {{"HandOffTeams", 407, "Drag to Microsoft Teams"},
                   {"HandOffApp", 409, "Drag to an Application"},
                   {"HandOffOneNote", 410, "Drag to OneNote"},
                   {"HandOffSharePointOnline", 411, "Drag to SharePoint Online"},
                   {"HandOffNotion", 412, "Drag to Notion"}};
    for (const auto& h : helpers) {
        // The suite's prefix, a dot and the program's name; the same identifier is the key for the
        // profile controller and for the registry.
        const QString id = QString::fromLatin1(qv::kSuitePrefix) + u'.' + QLatin1String(h.program);
        const QVariantMap entry = c.getExtAppWithBundleID(id);
        EXPECT_EQ(entry.value("Application Command").toInt(), h.command) << h.program;
        const QString location = entry.value("Application Location").toString();
        EXPECT_TRUE(location.endsWith(QLatin1String(h.program) + QStringLiteral(".app")))
            << location.toStdString();
        // Reads the identifier back from the folder the entry points to, so an entry leading to
        // another helper's application would be noticed even if the name at the end of the path
        // were right.
        EXPECT_EQ(qv::config::ExtAppEnvironment::system().bundleIdentifierAtPath(location), id);
        const QVariantMap info =
            qv::plist::readPlist(location + "/Contents/Resources/QuvindraInfo.plist").toMap();
        EXPECT_EQ(info.value("Languages").toMap().value("English").toMap().value("Label").toString(),
                  QLatin1String(h.label));
        EXPECT_NE(c.applicationProfile(id), nullptr) << h.program;
        const auto program = registry.program(id);
        // The lookup may find nothing, and the next line reads the executable from it, so this
        // check is fatal.
        ASSERT_TRUE(program) << h.program;
        EXPECT_TRUE(QFileInfo(program->executable).isExecutable()) << program->executable.toStdString();
    }
}

// Each bundle of the build is opened as the hosts open it: by its path and its entry's name, which
// the helper's information file among the home application's helpers names.
TEST_F(HandOffSettings, TheFiveBundlesOpenTheirWindowsByTheInformationFilesEntries) {
    for (const char* name : {"HandOffSharePointOnlineSettings", "HandOffAppSettings",
                             "HandOffOneNoteSettings", "HandOffTeamsSettings", "HandOffNotionSettings"}) {
        const HandOffSettingsIdentity& id = bundle(name);
        // The information file names both the module to load and the function to call in it. The
        // test takes the module's path from there and compares the function's name with the
        // identity's own.
        const QString info = GetQUVNInfoFilePath(id);
        ASSERT_FALSE(info.isEmpty()) << name;
        const QVariantMap launch = qv::plist::readPlist(info).toMap().value("Launch").toMap();
        EXPECT_EQ(launch.value("BundleSetting").toString(), QLatin1String(id.entry));
        const QString module = launch.value("Bundle").toString();
        // RTLD_NOW makes a module with unresolved symbols fail here, where dlerror can explain it,
        // and not later in the middle of a call. RTLD_LOCAL keeps one module's symbols from being
        // used to resolve those of the next.
        void* handle = ::dlopen(QFile::encodeName(module).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        // The function takes a place for the window and returns 0 on success. This signature is an
        // agreement by name alone; the compiler can't check it, so a change in the modules has to
        // be repeated here.
        auto entry = reinterpret_cast<unsigned (*)(void**)>(::dlsym(handle, id.entry));
        ASSERT_NE(entry, nullptr) << id.entry;
        void* controller = nullptr;
        EXPECT_EQ(entry(&controller), 0u);
        // The cast from a void pointer makes no adjustment, so the module must have stored the
        // address as a QDialog pointer.
        auto* window = static_cast<QDialog*>(controller);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QLatin1String(id.windowClass));
        EXPECT_TRUE(window->isVisible());
        // Only the SharePoint window has an address field, so the presence of a line edit must
        // agree with the identity's flag.
        EXPECT_EQ(window->findChild<QLineEdit*>() != nullptr, id.sharePoint) << name;
        window->reject();
        // The window belongs to the caller once the function has returned it. The module is not
        // unloaded, so the code of its classes is still there for the destructor.
        delete window;
    }
}

// A file without "ShowSetting" is rebuilt from the defaults: the default address, the check box on,
// no note; OK keeps only the defaults and the edits.
TEST_F(HandOffSettings, SharePointDefaultsAndTheAddressField) {
    // The file is readable and holds an address and a switched-off check box, yet without
    // "ShowSetting" none of it is used: the window opens with the start page and the box checked.
    writeSettings(
        ".HandOffSharePointOnlineSetting.plist",
        {{"LaunchMode", 4},
         {"Extra", "kept only when the file is complete"},
         {"Quvindra Settings", QVariantMap{{"launchURL", "https://old.example/"}, {"Delete ScanFiles", 0}}}});
    HandOffSettingWindow window(bundle("HandOffSharePointOnlineSettings"));
    EXPECT_EQ(window.addressField()->text(), sharePointStartPage());
    EXPECT_TRUE(window.deleteCheckBox()->isChecked());
    EXPECT_TRUE(window.noteLabel()->isHidden());
    // Emptying the address disables OK; one character enables it again.
    window.show();
    // Selecting the text first lets a single Delete key empty the field, through the same path as
    // a user's typing.
    window.addressField()->selectAll();
    QTest::keyClick(window.addressField(), Qt::Key_Delete);
    EXPECT_FALSE(window.okButton()->isEnabled());
    QTest::keyClicks(window.addressField(), QStringLiteral("h"));
    EXPECT_TRUE(window.okButton()->isEnabled());
    // The tool tip follows the text even when it is set by code.
    window.addressField()->setText(QStringLiteral("https://team.example/sites/scans"));
    EXPECT_EQ(window.addressField()->toolTip(), QStringLiteral("https://team.example/sites/scans"));
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_EQ(window.closeMode(), 1);
    const QVariantMap saved = readSettings(".HandOffSharePointOnlineSetting.plist");
    // The extra key is lost because the window saves the settings it works on, and those began as
    // the defaults and not as the file's content.
    EXPECT_FALSE(saved.contains("Extra"));
    EXPECT_EQ(saved.value("ShowSetting").toInt(), 0);
    EXPECT_EQ(saved.value("Quvindra Settings").toMap().value("launchURL").toString(),
              QStringLiteral("https://team.example/sites/scans"));
}

// With "ShowSetting" 1 the note shows and Cancel writes 0 (the window's edits are not kept); with 0,
// Cancel writes nothing.
TEST_F(HandOffSettings, SharePointFirstUsePromptAndCancel) {
    // A complete file, unlike in the test above, so the window takes its address from here.
    const QVariantMap prompt{{"LaunchMode", 4},
                             {"ShowSetting", 1},
                             {"Quvindra Settings", QVariantMap{{"launchURL", "https://team.example/"},
                                                               {"Delete ScanFiles", true}}}};
    writeSettings(".HandOffSharePointOnlineSetting.plist", prompt);
    {
        HandOffSettingWindow window(bundle("HandOffSharePointOnlineSettings"));
        EXPECT_FALSE(window.noteLabel()->isHidden());
        EXPECT_EQ(window.addressField()->text(), QStringLiteral("https://team.example/"));
        // This edit is what Cancel must throw away; the file is checked for the old address below.
        window.addressField()->setText(QStringLiteral("https://not-kept.example/"));
        window.cancelClick();
        EXPECT_EQ(window.closeMode(), 2);
    }
    QVariantMap saved = readSettings(".HandOffSharePointOnlineSetting.plist");
    // It was 1 when the window opened, so Cancel did write the file, but just to stop the note
    // from showing again.
    EXPECT_EQ(saved.value("ShowSetting").toInt(), 0);
    EXPECT_EQ(saved.value("Quvindra Settings").toMap().value("launchURL").toString(),
              QStringLiteral("https://team.example/"));
    // The raw bytes are taken, not the parsed settings, so that a rewrite with the same values in
    // another encoding would be noticed as well. "ShowSetting" is now 0, which makes the next
    // Cancel the one that writes nothing.
    const QByteArray before = bytesOf(settingsFile(".HandOffSharePointOnlineSetting.plist"));
    {
        HandOffSettingWindow window(bundle("HandOffSharePointOnlineSettings"));
        window.cancelClick();
    }
    EXPECT_EQ(bytesOf(settingsFile(".HandOffSharePointOnlineSetting.plist")), before);
}

// OK with the check box off writes "Delete ScanFiles" as the integer 0 and keeps the launch mode;
// launch mode 2 gets the close code as "ReturnCode" (1 OK, 2 Cancel and the close box, once each),
// launch mode 4 none.
TEST_F(HandOffSettings, CloseCodesAndTheIntegerCheckBox) {
    if (QStandardPaths::findExecutable("plistutil").isEmpty()) GTEST_SKIP() << "plistutil is not installed";
    // In launch mode 2 the three ways of closing give 1, 2 and 2. Mode 4 is tried with OK and with
    // the close box, and the file must then have no "ReturnCode" at all.
    const struct {
        int launchMode;
        const char* how; // "ok", "cancel", "close"
        int returnCode;  // 0: none written
    } cases[] = {{2, "ok", 1}, {2, "cancel", 2}, {2, "close", 2}, {4, "ok", 0}, {4, "close", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " in launch mode " + std::to_string(c.launchMode));
        // The file is written again for each case, so neither a return code nor a switched-off
        // check box is carried over from the one before.
        writeSettings(
            ".HandOffOneNoteSetting.plist",
            {{"LaunchMode", c.launchMode}, {"Quvindra Settings", QVariantMap{{"Delete ScanFiles", true}}}});
        // Starts listening before the window exists and outlives it, so a notification sent by the
        // window's destruction would be counted too.
        Closings closings;
        {
            HandOffSettingWindow window(bundle("HandOffOneNoteSettings"));
            ASSERT_TRUE(window.deleteCheckBox()->isChecked());
            window.show();
            if (QLatin1String(c.how) == QLatin1String("ok")) {
                // On its box, at the left end.
                QCheckBox* box = window.deleteCheckBox();
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                ASSERT_FALSE(box->isChecked());
                QTest::mouseClick(window.okButton(), Qt::LeftButton);
            } else if (QLatin1String(c.how) == QLatin1String("cancel")) {
                QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
            } else {
                window.close();
            }
            EXPECT_FALSE(window.isVisible());
            // The window has reported its close code already; the count of 1 below fails if this
            // call reports it again.
            window.close(); // a second close reports nothing more
        }
        EXPECT_EQ(closings.names.size(), 1) << closings.names.join(u',').toStdString();
        const QVariantMap saved = readSettings(".HandOffOneNoteSetting.plist");
        EXPECT_EQ(saved.value("LaunchMode").toInt(), c.launchMode);
        // Tests for the key itself, because reading an absent value as a number would also give 0.
        EXPECT_EQ(saved.contains("ReturnCode"), c.returnCode != 0);
        if (c.returnCode) EXPECT_EQ(saved.value("ReturnCode").toInt(), c.returnCode);
        // Reading the value back as a number can't tell the integer 0 from false, since both
        // convert to 0. The XML shows the stored type. Without OK, the original true stays as it
        // was.
        const QString xml = xmlOf(settingsFile(".HandOffOneNoteSetting.plist"));
        if (QLatin1String(c.how) == QLatin1String("ok"))
            EXPECT_TRUE(xml.contains("<key>Delete ScanFiles</key> <integer>0</integer>"))
                << xml.toStdString();
        else
            EXPECT_TRUE(xml.contains("<key>Delete ScanFiles</key> <true/>")) << xml.toStdString();
    }
}

// Draws the SharePoint window with its first-use note once in light and once in dark colours and
// compares it with stored pictures.
TEST_F(HandOffSettings, Pictures) {
    if (!qv::testing::VirtualDisplay::shared().ok())
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
    // The pictures depend on the shapes of the letters, so the font is fixed before a window is
    // built.
    qv::testing::useGoldenFont();
    for (const bool dark : {false, true}) {
        QPalette palette = qv::testing::windowPalette(dark);
        if (dark) {
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(70, 70, 70));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        // The palette belongs to the application and is set before the window is made, so that the
        // window is built with it.
        QApplication::setPalette(palette);
        // Written inside the loop because rejecting the window turns "ShowSetting" to 0. With a
        // single write before the loop, the dark picture would lack the note.
        writeSettings(".HandOffSharePointOnlineSetting.plist",
                      {{"LaunchMode", 4},
                       {"ShowSetting", 1},
                       {"Quvindra Settings", QVariantMap{{"launchURL", "https://team.example/sites/scans"},
                                                         {"Delete ScanFiles", true}}}});
        HandOffSettingWindow window(bundle("HandOffSharePointOnlineSettings"));
        window.move(0, 0);
        window.show();
        // The window is grabbed through a function, which lets the comparison take another picture
        // while the drawing is still settling.
        qv::testing::compareWithGoldenOnceSettled(
            [&] { return window.grab().toImage(); }, QStringLiteral(QV_GOLDEN_DIR),
            dark ? "handoff-settings-sharepoint-dark" : "handoff-settings-sharepoint-light");
        window.reject();
    }
    // The application is shared by the tests of this program, so a dark palette left behind would
    // reach the ones that follow.
    QApplication::setPalette(qv::testing::windowPalette(false));
}
