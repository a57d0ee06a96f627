// The scan daemon's joints with its neighbours, on the shipped program's code: the test build of the
// daemon with the scanner simulator's USB bus on the test's private bus and home. What the daemon
// learns of the connected scanner reaches its settings, and an outside application's registration
// takes that scanner over.

#include "RoadPrograms.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>

using namespace qv::mainroad;

namespace {

QString settingFile() {
    return qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
}

// The device record of the simulated scanner in the daemon's setting file, empty when there is none.
QVariantMap scannerRecord() {
    for (const QVariant& d : readWithPlistutil(settingFile()).value("Devices").toList())
        if (d.toMap().value("DeviceSerialNo").toString() == kSimulatedScannerSerial) return d.toMap();
    return {};
}

class DaemonJoints : public RoadPrograms {
protected:
    // The scanner's record as the set-up leaves it, without the name and firmware the daemon learns
    // once the scanner is connected.
    void seedScannerRecord() {
        prepareRoad({"QVH_SIMULATED_SCANNER_PAGES=" + path(qv::paths::cachesDir()),
                     "QVH_IMGMONITOR_PATH=" QV_BIN_DIR "/QvhImgMonitor"});
        // The set-up also listed the applications installed then (with a home application, whose folder
        // this test has not: the daemon keeps the list it finds).
        const QString home = path(qv::paths::cachesDir()) + "/joints-home.app";
        ASSERT_TRUE(QDir().mkpath(home));
        qv::config::ConfigEnvironment env = qv::config::ConfigEnvironment::system();
        env.extApps.homeApplicationFolder = [home] { return home; };
        qv::config::QVMonitorConfigController::setEnvironment(env);
        auto* settings = qv::config::QVMonitorConfigController::shareInstance();
        ASSERT_NE(settings, nullptr);
        settings->checkAndAddDefaultDeviceProfiles(kSimulatedScannerHardwareType, kSimulatedScannerSerial);
        settings->refreshExtAppList();
        ASSERT_EQ(settings->saveConfig(), 0);
        qv::config::QVMonitorConfigController::deallocInstance();
        qv::config::QVMonitorConfigController::setEnvironment(std::nullopt);
        QVariantMap root = qv::plist::readPlist(settingFile()).toMap();
        QVariantList devices = root.value("Devices").toList();
        for (QVariant& d : devices) {
            QVariantMap record = d.toMap();
            record.remove("DeviceName");
            record.remove("FirmwareVersion");
            d = record;
        }
        root.insert("Devices", devices);
        ASSERT_TRUE(qv::plist::writePlist(settingFile(), root, qv::plist::Format::Xml));
    }

    void startDaemon() {
        daemon = std::make_unique<Program>(QV_SIMULATED_USB_DAEMON, environment);
        ASSERT_TRUE(daemon->started());
        if (!daemon->waitForLine(kUsbScannerConnected, kStartBoundMs))
            FAIL() << "the daemon did not connect the simulated scanner:\n" << daemon->output().constData();
    }

    // Waits until the scanner's stored record satisfies `done`.
    template <typename F> QVariantMap waitForRecord(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs);
        QVariantMap record = scannerRecord();
        while (!done(record) && std::chrono::steady_clock::now() < end && daemon->running()) {
            readOutputs(200);
            record = scannerRecord();
        }
        return record;
    }

    // An outside application in a bundle of its own, listed in the user's Extension folder.
    QString installApplication(const QString& bundleId) {
        const QString bundle = path(qv::paths::applicationSupportDir()) + "/Apps/Viewer.app";
        const QString executable = bundle + "/Contents/MacOS/Viewer";
        EXPECT_TRUE(QDir().mkpath(bundle + "/Contents/MacOS"));
        QFile::remove(executable);
        EXPECT_TRUE(QFile::copy(QStringLiteral(QVH_EXTAPP_SENDER_PATH), executable));
        EXPECT_TRUE(QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_TRUE(qv::plist::writePlist(bundle + "/Contents/Info.plist",
                                          QVariantMap{{"CFBundleIdentifier", bundleId}},
                                          qv::plist::Format::Xml));
        const QString extensions =
            path(qv::paths::applicationSupportDir()) + "/Quelt/Quvindra/Quvindra Manager/Extension";
        EXPECT_TRUE(QDir().mkpath(extensions));
        EXPECT_TRUE(qv::plist::writePlist(
            extensions + "/" + bundleId + ".qv.plist",
            QVariantMap{{"Info", QVariantMap{{"IFVersion", 1}, {"FileVersion", 1}}},
                        {"Launch", QVariantMap{{"AppPath", bundle}, {"Label", "Viewer"}}}},
            qv::plist::Format::Xml));
        return executable;
    }

    // The application's request (256 register, 512 release) and the daemon's answer, "RC <code>".
    std::string send(const QString& executable, int command) {
        const auto out = runTool(executable, {QString::number(daemon->pid()), QString::number(command)});
        return out ? out->trimmed().toStdString() : std::string("no answer");
    }
};

TEST_F(DaemonJoints, TheConnectedScannerNamesItsRecordAndCanBeTakenOverByAnApplication) {
    const QString viewer = installApplication("org.example.viewer");
    seedScannerRecord();
    if (HasFatalFailure()) return;
    startDaemon();
    if (HasFatalFailure()) return;

    // The model and the firmware come from the scanner the device layer opened.
    const QVariantMap record =
        waitForRecord([](const QVariantMap& r) { return !r.value("FirmwareVersion").toString().isEmpty(); });
    EXPECT_EQ(record.value("DeviceType").toInt(), kSimulatedScannerHardwareType);
    EXPECT_EQ(record.value("DeviceName").toString(), QString("Raven-") + kSimulatedScannerSerial)
        << daemon->output().constData();
    EXPECT_EQ(record.value("FirmwareVersion").toString(), "0H10");

    // With the scanner connected, the application's registration is taken and released again.
    EXPECT_EQ(send(viewer, 256), "RC 0") << daemon->output().constData();
    EXPECT_EQ(send(viewer, 256), "RC 3") << "registered already";
    EXPECT_EQ(send(viewer, 512), "RC 0");
    EXPECT_TRUE(daemon->quit(15000)) << daemon->output().constData();
}

} // namespace
