// The firmware update step in process, offscreen, with a stand-in firmware update tool that records
// its start and keeps or deletes the order file: the tool under the cover, what its end leads to,
// the Retry and Skip questions and a tool that cannot start.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_firmware_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class FirmwareStep : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        record = QDir::temp().filePath(QStringLiteral("firmup-record-%1.txt").arg(::getpid()));
        QFile::remove(record);
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        // The scan daemon "runs": a process of this test's own program.
        qv::launch::Registry::shared().setProgram(
            {RESIDENT_BUNDLE_ID,
             QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath(),
             {},
             {}});
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->residentWaitIntervalMs = 10;
        c->gWizardArguments = "-DeviceType";
        c->willConnectDevice = DeviceType::Device_PLOVER;
        c->connectedDeviceInfo.DeviceType = 50;
        c->lastXPCConnectInfo.connectType = ConnectMode::UsbConnectMode;
        c->showWindow();
        c->setWizardWinodw(WindowIndex::ConnectWattingView);
    }
    void TearDown() override {
        c.reset();
        client.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::launch::Registry::shared().clear();
        QFile::remove(firmUpdatePlistPath());
        QFile::remove(record);
    }
    // The stand-in tool: deletes the order file when it leaves, or keeps it. It runs as a copy of its
    // own name, so that a tool another test runs at the same time is never taken for this one.
    void useTool(bool deletes, const QString& executable = ownTool()) {
        QStringList arguments{"--record", record};
        if (deletes) arguments << "--delete-handover";
        qv::launch::Registry::shared().setProgram({FIRMUP_BUNDLE_ID, executable, arguments, {}});
    }
    static QString ownTool() {
        const QString copy = QDir::temp().filePath(QStringLiteral("fwtool%1").arg(::getpid()));
        if (!QFile::exists(copy)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(QV_FAKEHELPER), copy));
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
        }
        return copy;
    }
    static void writeOrder(const QVariantMap& order) {
        QDir().mkpath(QFileInfo(firmUpdatePlistPath()).path());
        ASSERT_TRUE(qv::plist::writePlist(firmUpdatePlistPath(), order, qv::plist::Format::Xml));
    }
    QStringList started() const {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString lastAction() const { return client->lastRequest().value("ACTION").toString(); }

    QString record;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

} // namespace

TEST_F(FirmwareStep, TheToolStartsOnlyWithAUsableOrder) {
    useTool(true);
    struct Case {
        QVariantMap order;
        bool starts;
    };
    for (const Case& k : {Case{{{"FirmVer", "0V10"}, {"FirmPath", ""}, {"UpdateMode", 3}}, true},
                          Case{{{"FirmVer", "0V10"}, {"FirmPath", ""}, {"UpdateMode", 2}}, false},
                          Case{{{"FirmVer", ""}, {"FirmPath", "/tmp/f.bin"}, {"UpdateMode", 1}}, false}}) {
        QFile::remove(record);
        writeOrder(k.order);
        c->doFirmwareUpdate();
        if (k.starts) {
            ASSERT_TRUE(qv::testing::waitUntil([&] { return !started().isEmpty(); }));
            EXPECT_EQ(started().first().section(u'\t', 1), firmUpdatePlistPath());
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
        } else {
            // Nothing to update with: the update cannot run.
            EXPECT_FALSE(c->isCovered());
            EXPECT_TRUE(started().isEmpty());
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::FirmUpErrorView);
            c->setWizardWinodw(WindowIndex::ConnectWattingView);
        }
        ASSERT_TRUE(qv::testing::waitUntil([&] { return !c->isCovered(); }));
    }
}

TEST_F(FirmwareStep, ADoneUpdateConnectsAgainOnceTheDaemonIsUp) {
    useTool(true);
    writeOrder({{"FirmVer", "0V10"}, {"FirmPath", "/tmp/f.bin"}, {"UpdateMode", 1}});
    c->gLaunchAppArgument = QStringLiteral("-hawthorn");
    client->XPCGetIsConnect({}, {});
    c->doFirmwareUpdate();
    // The window is covered while the tool runs; the tool's order leaves the last launch's arguments.
    EXPECT_TRUE(c->isCovered());
    EXPECT_EQ(c->gLaunchAppArgument, QVariant("-hawthorn"));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return lastAction() == "ACTION_DEVICE_WIFI_CONNECT"; }));
    EXPECT_FALSE(c->isCovered());
    EXPECT_FALSE(QFile::exists(firmUpdatePlistPath()));
    EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 3);
}

TEST_F(FirmwareStep, AnInterruptedUpdateAsksAndSkipConnectsWithTheSkipFlag) {
    useTool(false);
    writeOrder({{"FirmVer", "0V10"}, {"FirmPath", "/tmp/f.bin"}, {"UpdateMode", 1}});
    c->lastXPCConnectInfo.errCode = 13;
    alerts->setAnswer(1); // Skip
    c->doFirmwareUpdate();
    // The waiting page may ask for a connection of its own at once: the one to wait for is the
    // connection that skips the update, after the question.
    ASSERT_TRUE(qv::testing::waitUntil([&] {
        return lastAction() == "ACTION_DEVICE_WIFI_CONNECT" &&
               client->lastRequest().value("IsSkipFirmUpdate").toLongLong() == 1;
    }));
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().first().message, qv::strings::localizedString(IDS_TXT_STOPPING_UPDATING));
    EXPECT_EQ(alerts->alerts().first().buttons, (QStringList{qv::strings::localizedString(IDS_BTN_RETRY),
                                                             qv::strings::localizedString(IDS_BTN_SKIP)}));
}

TEST_F(FirmwareStep, AKeptOrderOtherwiseShowsTheFirmwareErrorPage) {
    useTool(false);
    writeOrder({{"FirmVer", "0V10"}, {"FirmPath", "/tmp/f.bin"}, {"UpdateMode", 1}});
    c->doFirmwareUpdate();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::FirmUpErrorView; }));
    EXPECT_EQ(c->qvFirmUpdateErrorController()->viewErrorType, FirmErrorType::FirmUpdate_Failed);
    EXPECT_FALSE(c->isCovered());
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

TEST_F(FirmwareStep, RetryOnTheNetworkQuestionWaitsForTheNewConnection) {
    c->checkNetworkMessage();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return lastAction() == "ACTION_DEVICE_WIFI_CONNECT"; }));
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().first().message,
              qv::strings::localizedString(IDS_TXT_SETTINGERROR_FIRMUPDATE_INTNETERROR4ARABIC));
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(c->lastXPCConnectInfo.connectState, 0);
}

TEST_F(FirmwareStep, AToolThatCannotStartShowsItsErrorPage) {
    useTool(true, QStringLiteral("/nonexistent/QueltQvFirmwareUpdate"));
    writeOrder({{"FirmVer", "0V10"}, {"FirmPath", "/tmp/f.bin"}, {"UpdateMode", 1}});
    c->doFirmwareUpdate();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::FirmUpErrorView);
    EXPECT_EQ(c->qvFirmUpdateErrorController()->viewErrorType, FirmErrorType::FirmUpdate_Tool_Failed);
    EXPECT_FALSE(c->isCovered());
}
