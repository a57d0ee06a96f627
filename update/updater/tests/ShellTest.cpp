// The updater's shell: run modes, the settings file, the update-service addresses, the error report,
// the hand-over file and the download-count lock.

#include "RKXGlobalData.h"
#include "RKXMainController.h"

#include "qv/Clock.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using qv::testing::waitUntil;

namespace {

QStringList g_lines;
void recordLine(const QString& line) {
    g_lines << line;
}

class Shell : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXUpdater_shell_tests";
        static char* argv[] = {name, nullptr};
        // No session bus: the check date's announcement goes nowhere (and no bus is started for it).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quvindra-test-bus");
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        // The version records live in the share folder: this test's own, never the build's.
        qputenv("QV_SHARE_DIR", share.path().toUtf8());
        RKXGlobalData::reset();
        g_lines.clear();
        RKXCommon::setLogWriter(&recordLine);
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        QFile::remove(RKXUpdaterPaths::settingsFile());
        QFile::remove(RKXUpdaterPaths::versionPlist());
        QFile::remove(RKXUpdaterPaths::handOverFile());
        controller.quitApplication = [] {};
    }
    void TearDown() override {
        RKXCommon::setLogWriter(nullptr);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qunsetenv("QV_SHARE_DIR");
    }
    static void write(const QString& path, const QVariantMap& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(path, content, qv::plist::Format::Xml));
    }
    static QVariantMap read(const QString& path) { return qv::plist::readPlist(path).toMap(); }
    QStringList alertKeys() const {
        QStringList keys;
        for (qsizetype i = alertStart; i < alerts->alerts().size(); ++i)
            keys << alerts->alerts()[i].key;
        return keys;
    }
    bool logged(const QString& part) const { return !g_lines.filter(part).isEmpty(); }

    QTemporaryDir share;
    RKXMainController controller;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    qsizetype alertStart = 0;
};

TEST_F(Shell, RunModesFromTheCommandLine) {
    struct Case {
        QStringList arguments;
        bool silent, installer;
    };
    const Case cases[] = {{{}, false, false},
                          {{"YES"}, true, false},
                          {{"yes"}, false, false},
                          {{"YES", "x"}, false, false},
                          {{"RunFromInstaller"}, true, true},
                          {{"RunFromInstaller", "YES"}, false, false},
                          {{"other"}, false, false}};
    for (const Case& c : cases) {
        RKXGlobalData::reset();
        RKXGlobalData::setRunModeFromArguments(c.arguments);
        EXPECT_EQ(RKXGlobalData::isSilentStart(), c.silent) << c.arguments.join(',').toStdString();
        EXPECT_EQ(RKXGlobalData::isRunFromInstaller(), c.installer) << c.arguments.join(',').toStdString();
    }
}

TEST_F(Shell, AMissingSettingsFileIsRebuiltWithTheDefaults) {
    RKXGlobalData::setLogLevel(3); // the level before any settings were read is 0, which writes nothing
    controller.initGlobalData();
    EXPECT_EQ(RKXGlobalData::logLevel(), 1);
    EXPECT_FALSE(controller._connectionSettingsGiven);
    EXPECT_TRUE(logged("Error:RKXMainController::initGlobalData: RKXSetting.plist does not exist."));
    RKXGlobalData::setLogLevel(1);
    const QVariantMap settings = read(RKXUpdaterPaths::settingsFile());
    EXPECT_EQ(settings.value("logLevel").toInt(), 1);
    EXPECT_EQ(settings.value("checkNewSoft").toInt(), 1);
    EXPECT_EQ(settings.value("valid").toInt(), 1);
    EXPECT_EQ(settings.value("checkDay").toInt(), 0);
    EXPECT_EQ(settings.value("finalCheckDate").toDateTime().toSecsSinceEpoch(), 0);
    const int weekday = settings.value("checkWeek").toInt();
    EXPECT_EQ(weekday, QDate::currentDate().dayOfWeek() % 7 + 1);
    for (const char* key : {"checkTime", "checkMinute", "checkSecond"})
        EXPECT_TRUE(settings.contains(key)) << key;
    for (const char* key : {"DownRetryCount", "DownRetrySleep", "TimeOut"})
        EXPECT_FALSE(settings.contains(key)) << key;

    // An unreadable file is rebuilt the same way.
    QFile bad(RKXUpdaterPaths::settingsFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("not a plist");
    bad.close();
    controller.initGlobalData();
    // Logged at the level in force then (1).
    EXPECT_TRUE(logged("Error:RKXMainController::initGlobalData: Read RKXSetting.plist failed."));
    EXPECT_EQ(read(RKXUpdaterPaths::settingsFile()).value("logLevel").toInt(), 1);
}

TEST_F(Shell, SettingsValuesOutOfRangeAndMissing) {
    struct Case {
        QVariantMap file;
        int level, checkNewSoft;
        RKXConnectionSettings connection;
    };
    const Case cases[] = {
        {{{"logLevel", 0},
          {"checkNewSoft", 0},
          {"DownRetryCount", 5},
          {"DownRetrySleep", 2},
          {"TimeOut", -5}},
         1,
         0,
         {5, 2, -5}},
        {{{"logLevel", 4}, {"checkNewSoft", 2}}, 1, 1, {3, 3, 60}},
        {{{"logLevel", 3}}, 3, 1, {3, 3, 60}},
        {{{"logLevel", "2"}, {"checkNewSoft", 1}, {"DownRetryCount", 0}}, 1, 1, {0, 3, 60}},
    };
    for (const Case& c : cases) {
        write(RKXUpdaterPaths::settingsFile(), c.file);
        controller.initGlobalData();
        SCOPED_TRACE(QVariant(c.file).toString().toStdString() + " " + std::to_string(c.level));
        EXPECT_EQ(RKXGlobalData::logLevel(), c.level);
        EXPECT_EQ(controller._iCheckNewSoft, c.checkNewSoft);
        EXPECT_TRUE(controller._connectionSettingsGiven);
        EXPECT_EQ(controller._connectionSettings.retryCount, c.connection.retryCount);
        EXPECT_EQ(controller._connectionSettings.retrySleepSeconds, c.connection.retrySleepSeconds);
        EXPECT_EQ(controller._connectionSettings.timeOutSeconds, c.connection.timeOutSeconds);
        const QVariantMap after = read(RKXUpdaterPaths::settingsFile());
        // A bad level stays in the file; missing values are written.
        EXPECT_EQ(after.value("logLevel"), c.file.value("logLevel"));
        EXPECT_EQ(after.value("DownRetryCount").toInt(), c.connection.retryCount);
        EXPECT_EQ(after.value("TimeOut").toInt(), c.connection.timeOutSeconds);
        EXPECT_TRUE(after.contains("checkNewSoft"));
        if (c.file.contains("checkNewSoft")) {
            EXPECT_EQ(after.value("checkNewSoft"), c.file.value("checkNewSoft"));
        }
    }
}

TEST_F(Shell, CheckDatesAndGivingUpNewSoftware) {
    write(RKXUpdaterPaths::settingsFile(), {{"logLevel", 3}, {"checkNewSoft", 1}, {"valid", 1}});
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    controller.saveFinalCheckDate();
    controller.saveCheckNewSoft();
    const QVariantMap after = read(RKXUpdaterPaths::settingsFile());
    EXPECT_GE(after.value("finalCheckDate").toDateTime(), before);
    EXPECT_EQ(after.value("checkNewSoft").toInt(), 0);
    EXPECT_EQ(after.value("valid").toInt(), 1);
    // Without a file both rebuild it with the defaults (checkNewSoft back at 1).
    QFile::remove(RKXUpdaterPaths::settingsFile());
    controller.saveCheckNewSoft();
    EXPECT_EQ(read(RKXUpdaterPaths::settingsFile()).value("checkNewSoft").toInt(), 1);
}

TEST_F(Shell, AddressesOfTheUpdateService) {
    RKXGlobalData::setLogLevel(3);
    EXPECT_EQ(controller.getUpdateDetailURL(), QString());
    EXPECT_TRUE(logged("OnlineUpdate.version.plist does not exist."));
    write(RKXUpdaterPaths::versionPlist(), {{"URL_WW", "https://u/AutoUpdate_Mac.xml"},
                                            {"URL_INST", "https://u/inst"},
                                            {"URL_INFO_WW", "https://u/info.xml"},
                                            {"URL_EXT_WW", "https://u/ext.xml"}});
    EXPECT_EQ(controller.getUpdateDetailURL(), "https://u/AutoUpdate_Mac.xml");
    EXPECT_EQ(controller._installDownloadUrl, "https://u/inst");
    EXPECT_EQ(controller._notifycationDownloadUrl, "https://u/info.xml");
    EXPECT_EQ(controller._installExpansionDownloadUrl, "https://u/ext.xml");
    EXPECT_EQ(controller._countryInfoDownloadUrl, QString());
    EXPECT_EQ(controller._setupType, 2);
    controller.createLocalSavePath("https://u/AutoUpdate_Mac.xml");
    EXPECT_EQ(QFileInfo(controller._localFilePath).fileName(), "AutoUpdate_Mac.xml");
    controller.createInstallLocalSavePath();
    EXPECT_EQ(QFileInfo(controller._localFilePath).fileName(), "AutoUpdate_Install_Mac.xml");
}

TEST_F(Shell, NoUpdateAddressEndsTheStart) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "visible");
        RKXGlobalData::reset();
        RKXGlobalData::setIsSilentStart(silent);
        alertStart = alerts->alerts().size();
        g_lines.clear();
        write(RKXUpdaterPaths::versionPlist(), {{"URL_WW", ""}});
        RKXMainController start;
        bool quit = false, checking = false, notification = false;
        start.quitApplication = [&] { quit = true; };
        start.showCheckingWnd = [&] { checking = true; };
        start.downloadNotifycationInfo = [&] { notification = true; };
        start.awakeFromNib();
        EXPECT_TRUE(quit);
        EXPECT_FALSE(notification);
        EXPECT_EQ(checking, !silent);
        EXPECT_EQ(alertKeys(), silent ? QStringList() : QStringList{"MSG_ERR_GETUPDATEURLFAILED"});
        EXPECT_TRUE(logged("Error:RKXMainController::awakeFromNib: Getting URL failed."));
    }
}

TEST_F(Shell, TheStartRequestsTheUpdateDocumentAndReadsTheHandOver) {
    // A plain http address cannot be requested: the chain goes on with the notification document.
    write(RKXUpdaterPaths::versionPlist(), {{"URL_WW", "http://u/AutoUpdate_Mac.xml"}});
    struct Case {
        QVariant startMode;
        bool integration;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{QVariant(), false}}) {
        RKXGlobalData::reset();
        QVariantMap handOver{{"BasicGuidePath", "/x"}};
        if (c.startMode.isValid()) handOver.insert("StartMode", c.startMode);
        write(RKXUpdaterPaths::handOverFile(), handOver);
        RKXMainController start;
        start.quitApplication = [] {};
        start.freeDiskBytes = [] { return qint64(1) << 30; };
        bool notification = false;
        start.downloadNotifycationInfo = [&] { notification = true; };
        start.awakeFromNib();
        EXPECT_TRUE(notification);
        EXPECT_FALSE(start._isDownloadUpdateXMLSuc);
        EXPECT_EQ(start._updateErrorMsgFlag, 3);
        EXPECT_EQ(RKXGlobalData::isRunFromIntegration(), c.integration)
            << c.startMode.toString().toStdString();
        bool manual = false;
        start.launchManualOpen = [&] { manual = true; };
        start.terminateApp();
        EXPECT_EQ(manual, c.integration);
        EXPECT_FALSE(QFileInfo::exists(RKXUpdaterPaths::handOverFile()));
    }
}

// At the end of an integration run the installed basic guide is offered, and opened on Yes.
TEST_F(Shell, TheInstalledBasicGuideIsOfferedAndOpenedOnYes) {
    const QString mark = share.filePath("guide-opened");
    const QString guide = share.filePath("BasicGuide");
    {
        QFile script(guide);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch '" + mark.toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Case {
        QVariantMap handOver;
        int answer; // 0 Yes, 1 No
        bool asked, opened;
        const char* line;
    };
    const Case cases[] = {
        {{}, 0, false, false, "the plist info is get failed."},
        {{{"ManualInstall", 0}, {"BasicGuidePath", guide}}, 0, false, false, "Manual is not installed."},
        {{{"ManualInstall", 1}, {"BasicGuidePath", guide + "-gone"}},
         0,
         false,
         false,
         "the BasicGuide Path is not exist."},
        {{{"ManualInstall", 1}, {"BasicGuidePath", guide}}, 1, true, false, nullptr},
        {{{"ManualInstall", 1}, {"BasicGuidePath", guide}}, 0, true, true, nullptr},
    };
    RKXGlobalData::setLogLevel(3);
    for (const Case& c : cases) {
        g_lines.clear();
        alertStart = alerts->alerts().size();
        alerts->setAnswer(c.answer);
        controller._QVinstplistInfo = c.handOver;
        controller.offerBasicGuide();
        EXPECT_EQ(alertKeys(), c.asked ? QStringList{"MSG_MANUAL_CONTENT"} : QStringList())
            << c.handOver.value("BasicGuidePath").toString().toStdString();
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.line;
        }
        if (c.opened) {
            EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(mark); }, 30000))
                << "the guide was not opened";
        } else {
            EXPECT_FALSE(QFileInfo::exists(mark));
        }
    }
}

TEST_F(Shell, ErrorReportShowsTheFirstMessageThatApplies) {
    struct Case {
        int update, install, notification;
        const char* key;
    };
    const Case cases[] = {{7, 7, 0, ""},
                          {7, 7, 7, "MSG_ERR_NOUPDATE"},
                          {4, 2, 0, "MSG_ERR_CONNECTFAILED"},
                          {4, 8, 0, "MSG_ERR_NODISKSPACE"},
                          {3, 6, 0, "MSG_ERR_ANALYZEDOWNLOADINFOFAILED"},
                          {8, 3, 0, "MSG_ERR_DOWNLOADFAILED"},
                          {8, 5, 0, "MSG_ERR_GETVERSIONINFOFAILED"},
                          {8, 8, 2, "MSG_ERR_CONNECTFAILED"},
                          {8, 8, 0, ""}};
    for (const Case& c : cases) {
        alertStart = alerts->alerts().size();
        controller._updateErrorMsgFlag = c.update;
        controller._notInstallErrorMsgFlag = c.install;
        controller._notifycationErrorMsgFlag = c.notification;
        controller.showErrorMessage();
        EXPECT_EQ(alertKeys(), *c.key ? QStringList{c.key} : QStringList())
            << c.update << " " << c.install << " " << c.notification;
    }
}

TEST_F(Shell, DownloadCountLock) {
    auto clock = std::make_shared<qv::ManualClock>();
    controller.setClock(clock);
    const QString path = RKXUpdaterPaths::lockFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto holder = [&](const QByteArray& text) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    auto content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    holder("Monitor");
    EXPECT_FALSE(controller.createLockFile(path));
    EXPECT_EQ(clock->sleptMicros(), 30u * 1000 * 1000); // 31 tries, one second apart
    EXPECT_EQ(content(), "Monitor");
    holder("WebDL");
    EXPECT_TRUE(controller.createLockFile(path));
    EXPECT_EQ(clock->sleptMicros(), 30u * 1000 * 1000); // at once
    QFile::remove(path);
    EXPECT_TRUE(controller.createLockFile(path));
    EXPECT_EQ(content(), "WebDL");
    EXPECT_FALSE(controller.createLockFile(QString()));
}

TEST_F(Shell, ScannerSerialsFromTheDeviceFile) {
    RKXGlobalData::setLogLevel(3);
    const QByteArray key = "k3y-phrase-of-the-test-thirty-five!";
    auto scramble = [&](const QByteArray& clear) {
        QString out;
        for (qsizetype i = 0; i < clear.size(); ++i)
            out += QString::asprintf("%03d", (uchar(clear[i]) + 11 + uchar(key[i])) % 256);
        return out;
    };
    controller._serialKeyPhrase = key;
    controller._serialOffset = 11;
    QFile::remove(RKXMainController::scannerDeviceFile());
    EXPECT_TRUE(controller.getSerialNoArr().isEmpty());
    EXPECT_TRUE(logged("QueltQvDev.plist does not exist."));
    write(RKXMainController::scannerDeviceFile(), {{"History", QVariantMap{{"Dev1", scramble("AB12")},
                                                                           {"Dev2", scramble("ABC123")},
                                                                           {"Dev3", scramble("AB-123")},
                                                                           {"Dev4", ""}}},
                                                   {"Recent", QVariantMap{{"Dev", scramble("ABC123")}}}});
    EXPECT_EQ(controller.getSerialNoArr(), QStringList{scramble("ABC123")});
    // The clear serials never reach the log.
    EXPECT_TRUE(g_lines.filter("AB-123").isEmpty());
    EXPECT_TRUE(g_lines.filter("AB12").isEmpty());
}

TEST_F(Shell, HelpLinksByTheHelpLanguage) {
    RKXGlobalData::setLogLevel(1);
    QDir().mkpath(share.filePath("RKXUpdater"));
    const QString links = share.filePath("RKXUpdater/RKXUpdater.plist");
    write(links,
          {{"RKXHelpTopicLink", QVariantMap{{"al", "https://h/al/topic"}, {"en", "https://h/en/topic"}}},
           {"RKXHelpUpdateListLink", QVariantMap{{"al", "https://h/al/list"}, {"hn", "https://h/hn/list"}}}});
    struct Case {
        const char* preferred;
        const char* topic;
        const char* list;
    };
    for (const Case& c : {Case{"it-IT", "https://h/al/topic", "https://h/al/list"},
                          Case{"ko", "", "https://h/hn/list"}, Case{"sv", "https://h/en/topic", ""}}) {
        SCOPED_TRACE(c.preferred);
        controller.getHelpLinkFormPlist(c.preferred);
        EXPECT_EQ(RKXGlobalData::helpTopicLink(), c.topic);
        EXPECT_EQ(RKXGlobalData::helpUpdatelistLink(), c.list);
    }
    EXPECT_TRUE(logged("get content of RKXHelpNotificationLink key failed."));
}

TEST_F(Shell, AboutShowsVersionAndBuild) {
    write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.3.10"}, {"BuildVersion", "0512"}});
    EXPECT_EQ(controller.aboutApplicationVersion(), "2.3.10.0512");
    controller.doAboutMenu();
    ASSERT_FALSE(alerts->alerts().isEmpty());
    EXPECT_EQ(alerts->alerts().last().message, "2.3.10.0512");
    RKXMainController fresh;
    write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.3"}, {"BuildVersion", "05.12"}});
    EXPECT_EQ(fresh.aboutApplicationVersion(), "");
    write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.3.10"}, {"BuildVersion", "x1"}});
    EXPECT_EQ(fresh.aboutApplicationVersion(), "2.3.10");
    EXPECT_FALSE(RKXMainController::checkBuildVersionFormat(""));
}

TEST_F(Shell, QuitIsRefusedWhileInstalling) {
    EXPECT_TRUE(controller.applicationShouldTerminate());
    RKXGlobalData::setIsInstalling(true);
    EXPECT_FALSE(controller.applicationShouldTerminate());
}

} // namespace
