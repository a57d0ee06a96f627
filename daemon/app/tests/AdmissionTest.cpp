// The Wi-Fi admission's reply to the home application when no scanner can generate a key.
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

// With a null bus the scan controller has no scanner to generate a key, so the request itself
// still returns 0 and the failure travels separately, as a bus message that the scripted home
// application records.
TEST(WifiAdmission, WithoutAScannerTheHomeApplicationHearsOfTheFailure) {
    // Set before the connection is made, so that this test process goes by the name the peer below
    // is given as its counterpart.
    QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVScanController scan{nullptr};
    QVUIController ui{&config, &xpc};
    ui.setScanController(&scan);
    xpc.connectXPCService();
    ASSERT_TRUE(xpc.isConnected());
    BusPeer home("QuvindraDazuMain", {"--name", "QVXPC_PROCESS_DAZU"}, "QVXPC_PROCESS_DEVICE");
    ASSERT_TRUE(home.ready());

    const QVariantMap device{{"ProductID", "Quvindra Harrier"}, {"SerialNo", "HR00001"}};
    EXPECT_EQ(ui.requestAndGetAuthInfoByWifi("HR00001", device, 57), 0);
    // Polls for up to 10 seconds because the message crosses processes; a timeout must end the
    // test here, since at(0) below needs a record.
    ASSERT_TRUE(waitUntil([&] { return !home.records("ACTION_DEVICE_ADMIT_CLICK").isEmpty(); }, 10000));
    EXPECT_EQ(home.records("ACTION_DEVICE_ADMIT_CLICK").at(0).value("DeviceAdmit").toInt(), 1);
    EXPECT_FALSE(ui.isREDAuthWindowOpened());
    ui.cancelGetAuthInfoThread(); // nothing running: nothing happens
    xpc.disConnectXPCService();
}
