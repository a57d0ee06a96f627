// The wizard as a program after a connection, on a virtual display with the desktop's accessibility
// layer on the test's private bus: a scripted scan daemon connects a Plover whose record says other
// scanners' profiles can be imported, a scripted home application takes the scan window. The pages
// are read and pressed as an assistive tool does: the tutorial video's offer, the import question,
// the choice of the scanner to import from and the completion page.

#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/Accessibility.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/wizard/SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using qv::testing::BusPeer;

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(qv::testing::programBoundMs(ms));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

class ClosingSteps : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        const QString folder = QFileInfo(QStringLiteral(QV_WIZARD_PATH)).absolutePath();
        const QByteArray dirs = qgetenv("QV_PROGRAM_DIRS");
        if (!dirs.split(':').contains(folder.toLocal8Bit()))
            qputenv("QV_PROGRAM_DIRS", dirs + ':' + folder.toLocal8Bit());
    }

    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        const QString launcher = qv::testing::accessibilityLauncher();
        if (launcher.isEmpty()) GTEST_SKIP() << "at-spi2-core or python3-pyatspi is not installed";
        if (!qv::testing::accessibilityBusUp()) {
            accessibility_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            accessibility_.start(launcher, qv::testing::accessibilityLauncherArguments());
            ASSERT_TRUE(accessibility_.waitForStarted(qv::testing::programBoundMs(10000)));
            ASSERT_TRUE(waitFor(qv::testing::accessibilityBusUp)) << "the accessibility bus did not start";
        }
        QFile::remove(qv::wizard::wizardStatusPlistPath());
        dir_ = QString::fromStdString(qv::testing::makeTempDir("wizard-closing"));
        const QJsonObject registry{
            {"jp.co.quelt.QvhResident", QJsonObject{{"executable", qv::testing::busPeerAs("QvhResident")},
                                                    {"registerName", "QVXPC_PROCESS_DEVICE"}}},
            {"jp.co.quelt.QuvindraDazu",
             QJsonObject{{"executable", qv::testing::busPeerAs("QuvindraDazuMain")},
                         {"registerName", "QVXPC_PROCESS_DAZU"}}}};
        QFile file(dir_ + "/registry.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(registry).toJson());
        file.close();
        // The daemon knows three scanners; one entry lacks its serial number and is no choice.
        const QVariantList scanners{
            QVariantMap{{"DeviceName", "Office"},
                        {"DeviceType", 52},
                        {"DeviceSerialNo", "A1"},
                        {"Profiles", QVariantList{QVariantMap{{"Setting Name", "Colour letters"},
                                                              {"ProfileIcon", "001"},
                                                              {"UserColor", 2}},
                                                  QVariantMap{{"Setting Name", "<b>Receipts</b>"},
                                                              {"ProfileIcon", "002"},
                                                              {"UserColor", 4}}}}},
            QVariantMap{{"DeviceName", "Desk"}, {"DeviceType", 50}, {"Profiles", QVariantList{}}},
            QVariantMap{{"DeviceName", "Desk"},
                        {"DeviceType", 50},
                        {"DeviceSerialNo", "B2"},
                        {"Profiles", QVariantList{}}}};
        ASSERT_TRUE(qv::plist::writePlist(dir_ + "/scanners.plist", scanners, qv::plist::Format::Xml));
        daemon_ = std::make_unique<BusPeer>(
            "QvhResident",
            QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DAZU_WIZARD_STATE set ERROR_CODE 0",
                        "--on", "ACTION_DAZU_WIZARD_STATE reply",
                        // The connection: the Plover connected at once, other scanners known.
                        "--on", "ACTION_DEVICE_WIFI_CONNECT set ERROR_CODE 0", "--on",
                        "ACTION_DEVICE_WIFI_CONNECT set State 1", "--on",
                        "ACTION_DEVICE_WIFI_CONNECT set CurrentDevice 50", "--on",
                        "ACTION_DEVICE_WIFI_CONNECT set DeviceSerialNo PLV-NEW", "--on",
                        "ACTION_DEVICE_WIFI_CONNECT set ShowMessage 1", "--on",
                        "ACTION_DEVICE_WIFI_CONNECT reply", "--on",
                        "ACTION_DEVICE_SCANNER_PROFILELIST set ERROR_CODE 0", "--on",
                        "ACTION_DEVICE_SCANNER_PROFILELIST setfile QVScannerList " + dir_ + "/scanners.plist",
                        "--on", "ACTION_DEVICE_SCANNER_PROFILELIST reply",
                        // The imported set holds cloud profiles.
                        "--on", "ACTION_DEVICE_PROFILE_IMPORT set ERROR_CODE 1", "--on",
                        "ACTION_DEVICE_PROFILE_IMPORT reply"},
            QString());
        ASSERT_TRUE(daemon_->ready());
        home_ = std::make_unique<BusPeer>("QuvindraDazuMain",
                                          QStringList{"--name", "QVXPC_PROCESS_DAZU", "--on",
                                                      "ACTION_DAZU_OPEN_SCAN_WINDOW reply", "--on",
                                                      "ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE reply"},
                                          QString());
        ASSERT_TRUE(home_->ready());
    }

    void TearDown() override {
        if (wizard_.state() != QProcess::NotRunning) {
            wizard_.kill();
            wizard_.waitForFinished(qv::testing::programBoundMs(10000));
        }
        daemon_.reset();
        home_.reset();
        if (accessibility_.state() != QProcess::NotRunning) {
            accessibility_.terminate();
            if (!accessibility_.waitForFinished(qv::testing::programBoundMs(10000))) accessibility_.kill();
        }
        QFile::remove(qv::wizard::wizardStatusPlistPath());
    }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        env.insert("QV_LAUNCH_REGISTRY", dir_ + "/registry.json");
        wizard_.setProcessEnvironment(env);
        wizard_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wizard_.start(QV_WIZARD_PATH, {"-setup"});
        ASSERT_TRUE(wizard_.waitForStarted(qv::testing::programBoundMs(10000)));
    }

    std::optional<QString> tool(const QStringList& arguments) {
        QProcess p;
        p.start("python3",
                QStringList{QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(wizard_.processId())} +
                    arguments);
        if (!p.waitForFinished(qv::testing::programBoundMs(30000)) ||
            p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The texts the wizard shows (its windows' labels), as an assistive tool reads them.
    QStringList shownTexts() {
        const auto out = tool({"--role", "label", "--list"});
        return out ? out->split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    // Waits for `page` (one of its texts) and presses its control; what showed when it did not.
    bool step(const QString& page, const QString& role, const QString& name, const QString& action = {}) {
        QStringList press{"--role", role, "--name", name};
        if (!action.isEmpty()) press << "--action" << action;
        QStringList shown;
        const bool pressed = waitFor([&] {
            shown = shownTexts();
            seen_ << shown;
            return wizard_.state() == QProcess::Running && shown.contains(page) && tool(press).has_value();
        });
        EXPECT_TRUE(pressed) << "the page \"" << page.toStdString() << "\" with its " << role.toStdString()
                             << " \"" << name.toStdString() << "\" did not show; it shows:\n"
                             << shown.join('\n').toStdString();
        return pressed;
    }
    // From the model list to the connected page's Next.
    bool connectAPlover() {
        return step(text("IDS_TITLE_DEVICE_SELECT"), "table cell", "Plover", "toggle") &&
               step(text("IDS_TITLE_DEVICE_SELECT"), "push button", text("IDS_BTN_SETUP_BEGIN")) &&
               step(text("IDS_CONNECT_QUVINDRA_TO_THE_COMPUTER"), "push button", text("IDS_BTN_NEXT")) &&
               step(text("STEP_CONNECT"), "push button", text("IDS_BTN_NEXT")) &&
               step(text("IDS_TITLE_WIFI_CONNECT_SUCCESS"), "push button", text("IDS_BTN_NEXT"));
    }

    QString dir_;
    QProcess accessibility_;
    std::unique_ptr<BusPeer> daemon_;
    std::unique_ptr<BusPeer> home_;
    QProcess wizard_;
    QStringList seen_;
};

} // namespace

// The user skips the video, says Yes to the import, picks the scanner and imports: the daemon copies
// that scanner's profiles onto the new one, the home application refreshes its scan window's cloud
// profiles and opens the window, and the wizard ends on its completion page.
TEST_F(ClosingSteps, SkipTheVideoAndImportAnotherScannersProfiles) {
    start();
    ASSERT_TRUE(connectAPlover());
    // An English (US) interface offers the video.
    ASSERT_TRUE(step(text("IDS_TITLE_VIDEO_TUTORIAL"), "push button", text("IDS_BTN_SKIP")));
    ASSERT_TRUE(
        step(text("IDS_PROFILE_IMPORT_PROFILE_MESSAGE_TAMARACK_L"), "push button", text("IDS_BTN_YES")));
    // The list request names the new scanner.
    ASSERT_TRUE(waitFor([&] { return !daemon_->records("ACTION_DEVICE_SCANNER_PROFILELIST").isEmpty(); }));
    EXPECT_EQ(daemon_->records("ACTION_DEVICE_SCANNER_PROFILELIST").first().value("CurrentDeviceSerialNo"),
              QVariant("PLV-NEW"));
    // Two scanners to choose from: the first one's profiles show, names as plain text.
    QStringList rows;
    ASSERT_TRUE(waitFor([&] {
        const auto out = tool({"--role", "table cell", "--list"});
        rows = out ? out->split(u'\n', Qt::SkipEmptyParts) : QStringList();
        return shownTexts().contains(text("IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION")) &&
               rows.contains("Colour letters");
    })) << shownTexts().join('\n').toStdString();
    // (The tool also lists the model list's rows, which it takes for shown on the hidden page.)
    EXPECT_EQ(rows.mid(rows.indexOf("Colour letters")), (QStringList{"Colour letters", "<b>Receipts</b>"}));
    const auto choices = tool({"--role", "combo box", "--list"});
    ASSERT_TRUE(choices.has_value());
    EXPECT_EQ(choices->trimmed(), "Office-A1");
    EXPECT_TRUE(daemon_->records("ACTION_DEVICE_PROFILE_IMPORT").isEmpty());
    ASSERT_TRUE(
        step(text("IDS_PROFILE_IMPFDEVICE_LABEL_EXPLANATION"), "push button", text("IDS_PROFILE_IMPORT")));
    ASSERT_TRUE(waitFor([&] { return !daemon_->records("ACTION_DEVICE_PROFILE_IMPORT").isEmpty(); }));
    const QVariantMap import = daemon_->records("ACTION_DEVICE_PROFILE_IMPORT").first();
    EXPECT_EQ(import.value("SelectDeviceSerialNo"), QVariant("A1"));
    EXPECT_EQ(import.value("CurrentDeviceSerialNo"), QVariant("PLV-NEW"));
    // Cloud profiles among them: the running home application refreshes them, then opens its scan
    // window beside the completion page.
    ASSERT_TRUE(waitFor([&] { return !home_->records("ACTION_DAZU_OPEN_SCAN_WINDOW").isEmpty(); }));
    EXPECT_EQ(home_->records("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE").size(), 1);
    ASSERT_TRUE(waitFor([&] { return shownTexts().contains(text("IDS_TITLE_COMPLETE_USE")); }))
        << shownTexts().join('\n').toStdString();
    EXPECT_EQ(seen_.filter("IDS_"), QStringList());
}

// No to the import: nothing is asked of the daemon, and the completion page and the scan window
// follow.
TEST_F(ClosingSteps, NoToTheImportEndsOnTheCompletionPage) {
    start();
    ASSERT_TRUE(connectAPlover());
    ASSERT_TRUE(step(text("IDS_TITLE_VIDEO_TUTORIAL"), "push button", text("IDS_BTN_SKIP")));
    ASSERT_TRUE(
        step(text("IDS_PROFILE_IMPORT_PROFILE_MESSAGE_TAMARACK_L"), "push button", text("IDS_BTN_NO")));
    ASSERT_TRUE(waitFor([&] { return !home_->records("ACTION_DAZU_OPEN_SCAN_WINDOW").isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return shownTexts().contains(text("IDS_TITLE_COMPLETE_USE")); }))
        << shownTexts().join('\n').toStdString();
    EXPECT_TRUE(daemon_->records("ACTION_DEVICE_SCANNER_PROFILELIST").isEmpty());
    EXPECT_TRUE(home_->records("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE").isEmpty());
}
