// The Wi-Fi set-up tool's hand-back, in process, with the stand-in helper as the tool: after a
// set-up run ("-s") the daemon is awaited and asked about the cable; after "-hawthorn" the tool's
// return code and serial number decide the next step.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_wifitool_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class WifiToolHandBack : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFile::remove(wifiToolPlistPath());
        QDir().mkpath(QFileInfo(wifiToolPlistPath()).path());
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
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
        c->reconnectIntervalMs = 10;
        c->xpcConnectError = 0;
        c->gWizardArguments = "-setup";
        c->willConnectDevice = DeviceType::Device_PLOVER;
        c->showWindow();
        c->setWizardWinodw(WindowIndex::UsbConnectPCView);
    }
    void TearDown() override {
        c.reset();
        client.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::launch::Registry::shared().clear();
        QFile::remove(wifiToolPlistPath());
    }
    // The stand-in tool under a name of its own, leaving `code` and `serial` when it ends.
    void useTool(const QString& code, const QString& serial) {
        const QString copy = QDir::temp().filePath(QStringLiteral("wifitool%1").arg(::getpid()));
        if (!QFile::exists(copy)) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FAKEHELPER), copy));
            QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
        }
        qv::launch::Registry::shared().setProgram(
            {WIFITOOL_BUNDLE_ID, copy, {"--wifi-return", wifiToolPlistPath(), code, serial}, {}});
    }
    // Starts the tool as the wizard does and waits until its end was handled (`done`).
    void run(const QStringList& arguments, const std::function<bool()>& done) {
        ASSERT_TRUE(c->launchApplicationProcess(WIFITOOL_BUNDLE_ID, arguments));
        ASSERT_TRUE(qv::testing::waitUntil(done, 20000));
    }
    QString lastAction() const { return client->lastRequest().value("ACTION").toString(); }

    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

} // namespace

TEST_F(WifiToolHandBack, TheReturnCodeAfterHawthornDecides) {
    // 0 with the scanner's serial number: it is connected over Wi-Fi.
    useTool("0", "SIMN000031");
    run({"-hawthorn", "50"}, [&] { return lastAction() == "ACTION_DEVICE_WIFI_CONNECT"; });
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(client->lastRequest().value("DeviceSerialNo").toString(), "SIMN000031");
    EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 1);

    struct Case {
        const char* code;
        const char* serial;
        WindowIndex page;
        const char* request; // the request it leads to, none for none
    };
    const Case cases[] = {
        {"0", "", WindowIndex::BrackenSelectView, "ACTION_DEVICE_BRACKEN_SEARCH"},
        {"0", "--help", WindowIndex::BrackenSelectView, "ACTION_DEVICE_BRACKEN_SEARCH"},
        {"1", "", WindowIndex::BrackenSelectView, "ACTION_DEVICE_BRACKEN_SEARCH"},
        {"2", "", WindowIndex::UsbConnectPCView, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + k.serial);
        c->setWizardWinodw(WindowIndex::OpenQuvindraView);
        client->XPCGetIsConnect({}, {});
        useTool(k.code, k.serial);
        run({"-hawthorn", "50"}, [&] { return c->getWindowIndex() == k.page; });
        if (k.request) {
            EXPECT_TRUE(qv::testing::waitUntil([&] { return lastAction() == k.request; }));
        }
    }
    // 3: nothing happens. A later run that ends with 2 shows that the first end was handled (the
    // ends are handled in order) and sent nothing.
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    client->XPCGetIsConnect({}, {});
    useTool("3", "");
    QFile::remove(wifiToolPlistPath());
    run({"-hawthorn", "50"}, [&] {
        const auto tool = qv::launch::Registry::shared().program(WIFITOOL_BUNDLE_ID);
        return QFile::exists(wifiToolPlistPath()) && tool && qv::launch::runningPid(*tool) <= 0;
    });
    useTool("2", "");
    run({"-hawthorn", "50"}, [&] { return c->getWindowIndex() == WindowIndex::UsbConnectPCView; });
    EXPECT_EQ(lastAction(), "ACTION_DEVICE_IS_CONNECT");
}

// After a set-up run the daemon is awaited, then asked whether the cable is out.
TEST_F(WifiToolHandBack, AfterASetUpRunTheCableIsAskedAbout) {
    c->willConnectDevice = DeviceType::Device_FALCON;
    useTool("0", "");
    run({"-s", "17"}, [&] { return lastAction() == "ACTION_DEVICE_IS_USB_CABLE_REMOVE"; });
}
