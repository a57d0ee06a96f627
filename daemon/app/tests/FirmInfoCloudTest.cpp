// The wizard's firmware check of a scanner on USB asks the cloud client, which asks the stand-in of
// the service: a newer version prepares the firmware updater's file; a service that cannot be
// reached or that fails leaves no file and answers the step's own code.

#include "DeviceSettingFiles.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVWifiSettingController.h"
#include "QVXPCController.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/cloudserver/CloudServer.h"
#include "qv/plist/QtPlist.h"
#include "qv/scannersim/ScannerSim.h"
#include "qv/scannersim/TouchPanelSim.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <thread>

using namespace qv::resident;
using qv::cloudsim::Fault;
using qv::testing::waitUntil;

namespace {

constexpr char kClientId[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
constexpr char kClientSecret[] = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

QString cloudInfoPath() {
    const QString dir =
        QString::fromStdString(qv::testing::testRoot()) + "/xdg-data/Quelt/Quvindra/Zove/Config";
    QDir().mkpath(dir);
    return dir + "/CloudInfo.plist";
}

class FirmwareFromCloud : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
    }
    void SetUp() override {
        ASSERT_TRUE(cloud.start());
        writeCloudInfo(QString::fromStdString(cloud.baseUrl()));
        QFile::remove(connection::getQueltQvFirmwareUpdatePlistPath());
        ui.setProgramChecks([] { return false; }, [] { return false; });
        ASSERT_EQ(ui.construct(), 0);
        scan.setUIController(&ui);
        ui.setScanController(&scan);
        xpc.connectXPCService();
        ASSERT_TRUE(waitUntil([&] { return xpc.isConnected(); }, 10000));
        wizard = std::make_unique<qv::testing::BusPeer>(
            "QVDazuWizard", QStringList{"--name", "QVXPC_PROCESS_DAZU_WIZARD"}, "QVXPC_PROCESS_DEVICE");
        ASSERT_TRUE(wizard->ready());
    }
    void TearDown() override {
        xpc.disConnectXPCService();
        QFile::remove(cloudInfoPath());
    }
    void writeCloudInfo(const QString& url) {
        ASSERT_TRUE(qv::plist::writePlist(
            cloudInfoPath(),
            QVariantMap{{"CloudURL", url},
                        {"ClientID", kClientId},
                        {"ClientSecret", kClientSecret},
                        {"UseTestCertificate", true},
                        {"TestAuthority", QString::fromStdString(cloud.authorityPem())}},
            qv::plist::Format::Xml));
    }
    // A Falcon on USB whose firmware is old enough for the check to ask the service.
    void plugFalcon() {
        qv::scannersim::SimConfig c;
        c.family = qv::scannersim::Family::Curlew;
        c.productId = 0x159F;
        c.productName = "Quvindra Falcon ";
        c.firmware = "0080";
        c.deviceSerial = 7654401;
        falcon = std::make_shared<qv::scannersim::SimScanner>(c);
        falcon->setExtension(std::make_shared<qv::scannersim::TouchPanelSim>());
        scan.usbFilter()->add(c.productId, qv::device::QVProductFilter::Slot::SheetFed);
        scan.setWifiLinkFactory([] { return std::unique_ptr<qv::device::QVWifiScannerLink>(); });
        ASSERT_EQ(scan.construct(), 0);
        std::thread([&] { bus.plug(falcon); }).join();
        ASSERT_TRUE(
            waitUntil([&] { return scan.activeDevice() && scan.activeDevice()->DeviceOpened(); }, 10000));
    }
    // The wizard's first USB step for the Falcon: its error code.
    int connectStep() {
        QVariantMap request{{"ConnectionType", 3}, {"DeviceType", 17}, {"SyncProfile", 0}};
        request.insert("ACTION", "ACTION_DEVICE_WIFI_CONNECT");
        const QString session = QString("f-%1").arg(++sessions);
        request.insert("SESSIONID", session);
        request.insert("SRC_NAME", "QVXPC_PROCESS_DAZU_WIZARD");
        ui.doWithReceiveXPCMessage(request);
        QVariantMap answer;
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const QVariantMap& r : wizard->records("ACTION_DEVICE_WIFI_CONNECT_RE"))
                    if (r.value("SESSIONID") == session) answer = r;
                return !answer.isEmpty();
            },
            qv::testing::programBoundMs(60000)))
            << "the step's answer";
        return answer.value("ERROR_CODE", -1).toInt();
    }

    qv::cloudsim::CloudServer cloud{{qv::testing::makeTempDir("cloud"), kClientId, kClientSecret}};
    qv::scannersim::SimBus bus;
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVUIController ui{&config, &xpc};
    QVScanController scan{&bus};
    std::shared_ptr<qv::scannersim::SimScanner> falcon;
    std::unique_ptr<qv::testing::BusPeer> wizard;
    int sessions = 0;
};

TEST_F(FirmwareFromCloud, ANewerVersionOfTheServicePreparesTheUpdate) {
    cloud.setReply("GET", "/api/v5/firminfo", 200,
                   R"({"latest_version":"0095","download_url":"https://127.0.0.1/firm.bin",)"
                   R"("summary_url":"https://127.0.0.1/notes.html","release_date":"2026-12-01"})");
    ASSERT_NO_FATAL_FAILURE(plugFalcon());
    EXPECT_EQ(connectStep(), QVWifiSettingController::kUsbStepFirmPrepared);

    const auto asked = cloud.requests("/api/v5/firminfo");
    ASSERT_EQ(asked.size(), 1u);
    const QUrlQuery query(QString::fromStdString(asked[0].query));
    EXPECT_EQ(query.queryItemValue("scanner_type"), "Falcon");
    EXPECT_EQ(query.queryItemValue("current_version"), "0080");
    EXPECT_EQ(query.queryItemValue("language"), "1033");
    EXPECT_EQ(asked[0].header("authorization"),
              "Basic " + QByteArray(QByteArray(kClientId) + ":" + kClientSecret).toBase64().toStdString());
    const QVariantMap file = qv::plist::readPlist(connection::getQueltQvFirmwareUpdatePlistPath()).toMap();
    EXPECT_EQ(file.value("FirmVer").toString(), "0095");
    EXPECT_EQ(file.value("FirmPath").toString(), "https://127.0.0.1/firm.bin");
}

TEST_F(FirmwareFromCloud, AServiceThatCannotBeReachedOrFailsPreparesNothing) {
    ASSERT_NO_FATAL_FAILURE(plugFalcon());
    // The service fails: the step fails, and nothing is prepared.
    cloud.addFault("/api/v5/firminfo", Fault::answer(500));
    EXPECT_EQ(connectStep(), QVWifiSettingController::kUsbStepFailed);
    EXPECT_FALSE(QFile::exists(connection::getQueltQvFirmwareUpdatePlistPath()));

    // No service at the configured address (0x30001): the update is not possible now.
    const uint16_t closed = cloud.port();
    cloud.stop();
    writeCloudInfo(QString("https://127.0.0.1:%1/").arg(closed));
    EXPECT_EQ(connectStep(), QVWifiSettingController::kUsbStepFirmNotPossible);
    EXPECT_FALSE(QFile::exists(connection::getQueltQvFirmwareUpdatePlistPath()));

    // Without the cloud information the cloud is not available, as before.
    QFile::remove(cloudInfoPath());
    EXPECT_EQ(connectStep(), QVWifiSettingController::kUsbStepFirmNotPossible);
}

} // namespace
