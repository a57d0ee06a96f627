// The send-to settings controller with a registered fake settings program and a test module.
#include "qv/profiles/main/QVAppSettingCtl.h"

#include "qv/Paths.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/TestEnv.h"

#include "TestApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::profiles::testing::app;

namespace {

// Runs the event loop in slices of up to 20 ms, so queued calls and process-exit signals can
// arrive while the test waits. The condition is tested before the deadline, so one that already
// holds succeeds even with a timeout of 0.
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Records the delegate calls as text in the order they come, so that a test can compare the whole
// sequence and also notice a call that should not have been made.
struct Owner : QVAppSettingDelegate {
    QStringList events;
    void writeSettingBack(const QString& file, const QString& bundle) override {
        events << "writeSettingBack " + file + " " + bundle;
    }
    void settingOpen() override { events << "settingOpen"; }
    void settingClose() override { events << "settingClose"; }
};

QVDisplayAppObject application(qint64 type, const QString& bundle, qint64 command = 300) {
    QVDisplayAppObject a;
    a.ApplicationType = type;
    a.ApplicationBundle = bundle;
    a.ApplicationCommand = command;
    return a;
}

class AppSettingTest : public ::testing::Test {
protected:
    // The module folder is static state shared by every controller, and one test empties it, so it
    // is set again before each test to the folder that holds the test module. Modules outside the
    // folder are refused.
    void SetUp() override {
        root = QString::fromStdString(qv::testing::testRoot());
        QVAppSettingCtlBase::setSettingModuleFolder(QFileInfo(QV_TEST_SETTINGS_MODULE).path());
        ctl.delegate = &owner;
    }
    // appSettingPid is -1 when no program runs, and the guard keeps that value from being used as
    // a process id.
    void TearDown() override {
        // A settings program a failed test left running.
        if (ctl.appSettingPid() > 0) qv::testing::signalOwnProcess(ctl.appSettingPid(), SIGKILL);
    }
    // A settings program that writes its arguments to `argsFile` and stays until killed.
    QString program(const QString& bundle) {
        const QString path = root + "/qvsettingsprog";
        argsFile = root + "/settings-args.txt";
        // The tests take the existence of this file as proof that the program has started, so one
        // left by an earlier run must go first.
        QFile::remove(argsFile);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and then renames it, so a test that sees the file
        // sees it complete. Without arguments, printf still writes one blank line, so the file
        // appears in that case too.
        f.write(
            QString(
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\nwhile :; do sleep 1; done\n")
                .arg(argsFile)
                .toUtf8());
        // Closing flushes the script, and it has to come before the launch: Linux refuses to
        // execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qv::launch::Registry::shared().setProgram({bundle, path, {}, {}});
        return path;
    }
    QStringList arguments() {
        QFile f(argsFile);
        if (!f.open(QIODevice::ReadOnly)) return {"<none>"};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QApplication& app_ = app();
    QString root, argsFile;
    // Declared before the controller, so it is destroyed after it and the delegate pointer stays
    // valid for the controller's whole life.
    Owner owner;
    QVAppSettingCtl ctl;
};

TEST_F(AppSettingTest, AnotherMakersProgramGetsItsPerProfileFile) {
    const QString bundle = "jp.example.OtherScanApp";
    const QString exe = program(bundle);
    const QVariantMap info{{"Application", QVariantMap{{"SettingExe", exe}, {"UseAppSetting", 1}}}};
    ASSERT_EQ(ctl.callSetting(application(3, bundle), info, "00003", {}, true, 4), 0);
    // For profile "00003" the path ends in 00003/jp.example.OtherScanApp.AppSettings.plist, below
    // the application support folder.
    const QString expected =
        QVAppSettingCtlBase::getAppSupportFolder() + "00003/" + bundle + ".AppSettings.plist";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(argsFile); }));
    EXPECT_EQ(arguments(), QStringList{expected});
    EXPECT_TRUE(expected.startsWith(QString::fromStdString(qv::paths::suiteSupportDir()) + "/AppSettings/"));
    // The controller creates the folder but not the file: the program gets a path it can write to
    // at once.
    EXPECT_TRUE(QFileInfo(QFileInfo(expected).path()).isDir());
    EXPECT_FALSE(QFile::exists(expected));
    EXPECT_EQ(owner.events, QStringList{"settingOpen"});

    // Running already: nothing more is started.
    EXPECT_EQ(ctl.callSetting(application(3, bundle), info, "00003", {}, true, 4), 2);

    // The exit of the killed program is noticed through the event loop, so settingClose is waited
    // for and not checked straight away.
    qv::testing::signalOwnProcess(ctl.appSettingPid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return owner.events.contains("settingClose"); }));
    EXPECT_EQ(ctl.appSettingPid(), -1);
    EXPECT_EQ(owner.events, (QStringList{"settingOpen", "settingClose"})); // no read-back for another maker
}

// Type 2 with the same UseAppSetting value of 1 starts the program but passes no file, unlike type
// 3 above. A SettingExe that was never registered gives 3 and starts nothing.
TEST_F(AppSettingTest, ProgramsWithoutAPerProfileFileAndUnregisteredPaths) {
    const QString bundle = "jp.co.quelt.Quvindra.OwnApp";
    const QString exe = program(bundle);
    ASSERT_EQ(ctl.callSetting(application(2, bundle),
                              {{"Application", QVariantMap{{"SettingExe", exe}, {"UseAppSetting", 1}}}},
                              "00003", {}, true, 4),
              0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(argsFile); }));
    // The program wrote one blank line, which arguments() drops. An empty list therefore means
    // that it ran and was given nothing.
    EXPECT_TRUE(arguments().isEmpty());
    qv::testing::signalOwnProcess(ctl.appSettingPid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return owner.events.contains("settingClose"); }));

    EXPECT_EQ(ctl.callSetting(application(3, "jp.example.Unknown"),
                              {{"Application", QVariantMap{{"SettingExe", root + "/elsewhere"}}}}, "00003",
                              {}, true, 4),
              3);
}

// Follows one settings file through a module's dialog: seeded, updated by callSetting before the
// dialog opens, and named to the delegate once the dialog closes.
TEST_F(AppSettingTest, AModuleGetsItsSettingsFileAndItsCloseReadsThemBack) {
    const QString file = QVAppSettingCtlBase::getSettingFilePath("jp.co.quelt.TestSendTo.plist");
    ASSERT_TRUE(file.startsWith(QString::fromStdString(qv::paths::preferencesDir())));
    QDir().mkpath(QFileInfo(file).path());
    // The seed shows how callSetting treats an existing file: ReturnCode, a result left from
    // before, must disappear, while the unrelated key must survive the update.
    ASSERT_TRUE(qv::plist::writePlist(file, QVariantMap{{"ReturnCode", 1}, {"Other", "kept"}},
                                      qv::plist::Format::Xml));
    const QVariantMap info{
        {"Launch", QVariantMap{{"Bundle", QV_TEST_SETTINGS_MODULE}, {"BundleSetting", "openTestSettings"}}},
        {"Application", QVariantMap{{"SettingFile", "jp.co.quelt.TestSendTo.plist"}}}};
    const QVariantMap settings{{"FileFormat", 1}};
    ASSERT_EQ(ctl.callSetting(application(2, "jp.co.quelt.TestSendTo", 300), info, "", settings, true, 4), 0);
    const QVariantMap written = qv::plist::readPlist(file).toMap();
    EXPECT_EQ(written.value("Quvindra Settings").toMap(), settings);
    // The 4 is the number handed to callSetting as its sixth argument.
    EXPECT_EQ(written.value("LaunchMode").toLongLong(), 4);
    EXPECT_EQ(written.value("Other"), "kept");
    EXPECT_FALSE(written.contains("ReturnCode"));
    ASSERT_TRUE(ctl.settingWindow());
    EXPECT_EQ(ctl.settingWindow()->objectName(), "TestSettings");

    // Closing the dialog reports to the delegate within the call, so the checks below need no
    // event loop. The bundle ID is emptied along with the window.
    qobject_cast<QDialog*>(ctl.settingWindow())->reject();
    EXPECT_EQ(owner.events, QStringList{"writeSettingBack " + file + " jp.co.quelt.TestSendTo"});
    EXPECT_FALSE(ctl.settingWindow());
    EXPECT_TRUE(ctl.bundleID.isEmpty());
}

// A hand-off helper's settings module, as its information file names it, opens from the suite's
// library folder where it is installed (no folder set by the test).
TEST_F(AppSettingTest, AHandOffSettingsModuleOpensFromTheSuitesLibraryFolder) {
    QVAppSettingCtlBase::setSettingModuleFolder(QString());
    const QVariantMap info = qv::plist::readPlist(QV_TEST_HANDOFF_INFO).toMap();
    ASSERT_FALSE(info.isEmpty());
    const QString file = QVAppSettingCtlBase::getSettingFilePath(
        info.value("Application").toMap().value("SettingFile").toString());
    ASSERT_EQ(ctl.callSetting(application(2, "jp.co.quelt.HandOffNotion", 412), info, "", {}, true, 4), 0);
    ASSERT_TRUE(ctl.settingWindow());
    EXPECT_TRUE(qobject_cast<QDialog*>(ctl.settingWindow()));
    EXPECT_EQ(qv::plist::readPlist(file).toMap().value("LaunchMode").toLongLong(), 4);
    qobject_cast<QDialog*>(ctl.settingWindow())->reject();
    // The window pointer is given time to clear here, so that the refusal below starts with no
    // settings window open.
    ASSERT_TRUE(waitUntil([&] { return !ctl.settingWindow(); }));

    // A copy of the same module outside that folder is refused.
    QVariantMap elsewhere = info;
    // QVariantMap has value semantics, so the nested map is taken out, changed and put back. The
    // copy then differs from the accepted information in its module path alone.
    QVariantMap launch = info.value("Launch").toMap();
    const QString copy = root + "/HandOffNotionSettings.so";
    ASSERT_TRUE(QFile::copy(launch.value("Bundle").toString(), copy));
    launch.insert("Bundle", copy);
    elsewhere.insert("Launch", launch);
    EXPECT_EQ(ctl.callSetting(application(2, "jp.co.quelt.HandOffNotion", 412), elsewhere, "", {}, true, 4),
              1);
    EXPECT_FALSE(ctl.settingWindow());
}

// Goes through the ways in which no window can result. A return of 0 does not prove that a window
// opened: information without an entry name also gives 0, while an entry that is missing, opens no
// window or lies in a refused module gives 1.
TEST_F(AppSettingTest, IncompleteOrFailingModules) {
    const QVDisplayAppObject own = application(2, "jp.co.quelt.TestSendTo", 411);
    const QString file = QVAppSettingCtlBase::getSettingFilePath("jp.co.quelt.TestShare.plist");
    // No entry name: nothing to open.
    EXPECT_EQ(
        ctl.callSetting(own, {{"Launch", QVariantMap{{"Bundle", QV_TEST_SETTINGS_MODULE}}}}, "", {}, true, 4),
        0);
    // With no settings window the modal run has to return at once, otherwise the test would hang
    // here.
    ctl.runModalForSettingWindow();
    EXPECT_FALSE(ctl.settingWindow());

    // An entry the module does not export: the file is written all the same, asking the hand-off to
    // show its setting page only for the call that says so.
    const QVariantMap missing{
        {"Launch", QVariantMap{{"Bundle", QV_TEST_SETTINGS_MODULE}, {"BundleSetting", "nothing"}}},
        {"Application", QVariantMap{{"SettingFile", "jp.co.quelt.TestShare.plist"}}}};
    EXPECT_EQ(ctl.callSetting(own, missing, "", {{"x", 1}}, true, 4, true), 1);
    QVariantMap written = qv::plist::readPlist(file).toMap();
    EXPECT_EQ(written.value("ShowSetting").toLongLong(), 1);
    // The settings passed in, {"x", 1}, do not reach the file for this application with command
    // 411, whereas the one with command 300 above had its settings written.
    EXPECT_FALSE(written.contains("Quvindra Settings"));
    // Without the last argument ShowSetting is written as 0. It replaces the 1 from the previous
    // call, so an old request to show the page does not linger in the file.
    EXPECT_EQ(ctl.callSetting(own, missing, "", {}, true, 4), 1);
    EXPECT_EQ(qv::plist::readPlist(file).toMap().value("ShowSetting").toLongLong(), 0);

    // No window, and a module outside the settings-module folder.
    EXPECT_EQ(ctl.callSetting(own,
                              {{"Launch", QVariantMap{{"Bundle", QV_TEST_SETTINGS_MODULE},
                                                      {"BundleSetting", "openNoWindow"}}}},
                              "", {}, true, 4),
              1);
    const QString copy = root + "/elsewhere-module.so";
    QFile::copy(QV_TEST_SETTINGS_MODULE, copy);
    EXPECT_EQ(ctl.callSetting(
                  own, {{"Launch", QVariantMap{{"Bundle", copy}, {"BundleSetting", "openTestSettings"}}}}, "",
                  {}, true, 4),
              1);
    EXPECT_FALSE(ctl.settingWindow());
    // Bringing the settings window to the front must do nothing when there is none.
    ctl.makeSettingFront();
}

} // namespace
