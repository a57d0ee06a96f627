// An entry's settings: a bundle's window loaded from the plug-in folder, and a settings program.

#include "QQMAppController.h"
#include "QQMMessages.h"
#include "QQMSettingOpener.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QWidget>

using namespace qv::quickmenu;
using qv::testing::waitUntil;

namespace {

// Qt allows one application object per process, so it is made on the first call and kept. The
// platform must be set before it is constructed, and argc and argv are static because QApplication
// refers to them for its whole life.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quickmenu_settings_test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// Builds the map that the opener receives. The caller's function fills in the info object before
// it goes into the map, so a test states only the fields it cares about.
QVariantMap entry(const std::function<void(QQMQVInfo&)>& set) {
    auto info = QSharedPointer<QQMQVInfo>::create();
    info->Label = "Viewer";
    set(*info);
    return {{"APP_INFO", QVariant::fromValue(info)}, {"Application Bundle", "org.example.viewer"}};
}

// The opener works through globals, so the fixture installs a main window and a recording alert
// presenter before each test and takes them away afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A QWidget cannot be created before the application object exists.
        app();
        qputenv("QV_LIBRARY_DIR", QV_TEST_PLUGIN_DIR);
        auto p = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // Ownership moves to AlertPresenter on the next line. The plain pointer is kept for
        // reading the alerts and is not to be used after TearDown replaces the presenter.
        recorder = p.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(p));
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        g_mainWindow = window.get();
    }
    void TearDown() override {
        // The window outlives TearDown and is destroyed with the fixture, so the global is cleared
        // first and does not dangle.
        g_mainWindow = nullptr;
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    std::unique_ptr<QWidget> window;
    QQMSettingOpener opener;
};

// A hand-off helper's settings module, as its information file names it, opens from the suite's
// library folder beside the program's folder, where it is installed.
TEST_F(SettingsTest, AHandOffSettingsModuleOpensFromTheSuitesLibraryFolder) {
    // SetUp pointed this at the test plug-ins. Without it the default folder is used, and the next
    // test's SetUp sets it again.
    qunsetenv("QV_LIBRARY_DIR");
    const QVariantMap launch = qv::plist::readPlist(QV_TEST_HANDOFF_INFO).toMap().value("Launch").toMap();
    // A missing file or key ends up as an empty map, which is caught here rather than as a failed
    // opening.
    ASSERT_FALSE(launch.isEmpty());
    QSignalSpy closed(&opener, &QQMSettingOpener::settingClosed);
    ASSERT_EQ(opener.doButtonSettingAction(entry([&](auto& i) {
        i.Bundle = launch.value("Bundle").toString();
        i.BundleSetting = launch.value("BundleSetting").toString();
    })),
              0);
    ASSERT_TRUE(g_settingWnd);
    auto* dialog = qobject_cast<QDialog*>(g_settingWnd.data());
    ASSERT_TRUE(dialog);
    dialog->reject();
    // The signal may come after reject() has returned, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 1; }));
    EXPECT_TRUE(recorder->alerts().isEmpty());
}

TEST_F(SettingsTest, BundleWindowDisablesTheMainWindowUntilItCloses) {
    QSignalSpy closed(&opener, &QQMSettingOpener::settingClosed);
    // Set to a value other than 0 so that the check after closing shows a real reset.
    g_nStatus = 1;
    ASSERT_EQ(opener.doButtonSettingAction(entry([](auto& i) {
        i.Bundle = QV_TEST_SETTING_BUNDLE;
        i.BundleSetting = "BundleSetting";
    })),
              0);
    ASSERT_TRUE(g_settingWnd);
    // The name proves that the window came from the test bundle.
    EXPECT_EQ(g_settingWnd->objectName(), "TestSettingWindow");
    EXPECT_TRUE(opener.isSettingWndOpened());
    EXPECT_TRUE(g_viewCover);
    g_settingWnd->close();
    // No wait here: the signal must have been sent by the time close() returns.
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(g_viewCover, nullptr);
    EXPECT_EQ(g_nStatus, 0);
    EXPECT_FALSE(opener.isSettingWndOpened());
    EXPECT_TRUE(recorder->alerts().isEmpty());
}

TEST_F(SettingsTest, BundlesThatCannotOpenAWindowAreRefused) {
    // A copy of the working bundle, so that its location is the only reason left to refuse it.
    const QString copy = QString::fromStdString(qv::testing::makeTempDir("bundle")) + "/SettingBundle.so";
    ASSERT_TRUE(QFile::copy(QV_TEST_SETTING_BUNDLE, copy));
    const struct {
        const char* name;
        QString bundle, function;
    } cases[] = {
        {"no function name", QV_TEST_SETTING_BUNDLE, ""},
        {"no such file", QString(QV_TEST_PLUGIN_DIR) + "/Missing.so", "BundleSetting"},
        {"outside the plug-in folder", copy, "BundleSetting"},
        {"no such function", QV_TEST_SETTING_BUNDLE, "Nothing"},
        {"no window", QV_TEST_SETTING_BUNDLE, "NoWindow"},
    };
    for (const auto& c : cases) {
        // One recorder serves all the cases and its list keeps growing, so each case is measured
        // against the count before it: exactly one more alert.
        const qsizetype before = recorder->alerts().size();
        EXPECT_EQ(opener.callSettingWndWithURL(c.bundle, c.function), 19) << c.name;
        ASSERT_EQ(recorder->alerts().size(), before + 1) << c.name;
        EXPECT_EQ(recorder->alerts().last().key, "LAUNCH_APP_FAIL") << c.name;
        EXPECT_FALSE(g_settingWnd) << c.name;
    }
}

TEST_F(SettingsTest, SettingsProgramGetsItsFileAndItsEndGivesTheWindowBack) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("settingapp"));
    const QString record = dir + "/record.txt";
    // Set before the launch, because a child receives the environment as it stands when it is
    // started.
    qputenv("QV_SETTING_RECORD", record.toUtf8());
    QSignalSpy closed(&opener, &QQMSettingOpener::settingClosed);
    // The blanks, the semicolon and the tilde would be split or expanded by a shell. The path must
    // arrive as one unchanged argument, and the file itself is never created.
    const QString settingFile = dir + "/sub folder/settings; rm -rf ~.plist";
    ASSERT_EQ(opener.doButtonSettingAction(entry([&](auto& i) {
        i.SettingExe = QV_TEST_SETTING_RECORDER;
        i.b3rdParty = true;
        i.UseAppSetting = 1;
        i.SettingFile = settingFile;
    })),
              0);
    EXPECT_TRUE(opener.isAppSettingOpened());
    EXPECT_TRUE(g_viewCover);
    // The program writes its arguments, a line each, and then waits.
    QByteArray written;
    // The file may be seen before it is completely written, so it is read again until it ends with
    // a newline.
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile f(record);
            written = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return written.endsWith('\n');
        },
        30000));
    EXPECT_EQ(QString::fromUtf8(written), settingFile + "\n"); // one argument, as given
    // Asking again while it runs launches nothing more.
    EXPECT_EQ(opener.doButtonSettingAction(entry([&](auto& i) { i.SettingExe = QV_TEST_SETTING_RECORDER; })),
              0);
    // The empty file's existence is the signal for the waiting program to end; nothing is written
    // to it.
    QFile quit(record + ".quit");
    ASSERT_TRUE(quit.open(QIODevice::WriteOnly));
    quit.close();
    ASSERT_TRUE(waitUntil([&] { return closed.size() == 1; }, 30000));
    EXPECT_FALSE(opener.isAppSettingOpened());
    // -1 stands for no settings program running.
    EXPECT_EQ(g_appSettingPid, -1);
    EXPECT_EQ(g_viewCover, nullptr);

    // A settings program that is not there: message 10.
    EXPECT_EQ(opener.doButtonSettingAction(entry([&](auto& i) { i.SettingExe = dir + "/none"; })), 19);
    // Reading with value(0) gives an empty alert instead of going out of range if none was
    // recorded. Being first also shows that the successful launch raised no alert.
    EXPECT_EQ(recorder->alerts().value(0).key, "LAUNCH_APP_FAIL");
}

} // namespace
