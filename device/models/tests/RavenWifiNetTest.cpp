// The Wi-Fi device class over the network framework's facade, against the network scanner
// simulator's TCP personas.
#include "RavenWifiNetFixture.h"

#include <algorithm>

using namespace wifitest;

TEST_F(RavenWifiNet, NoFinderMeansNoFrameworkObject) {
    EXPECT_EQ(QVPCWIFIFrmwkLink::Create(nullptr), nullptr);
    QVDevCtlRavenWifi bare(&host, QVPCWIFIFrmwkLink::Create(nullptr), &clock);
    const int i = addRaven();
    EXPECT_EQ(bare.CreateDevice(info(i), QString(), 30.0, nullptr, 0), uint32_t(QV_ERR_GENERAL));
    EXPECT_TRUE(requests(false).empty());
}

TEST_F(RavenWifiNet, CreateReservesChecksTheScannerAndReleaseGivesEverythingBack) {
    const int i = addRaven();
    make();
    ASSERT_EQ(create(i), QV_OK);
    EXPECT_TRUE(dev->Created());
    EXPECT_FALSE(lockFileFree()) << "another program must not take a network scanner now";
    // The identity came from the scanner: inquiry, scanner id, then the hardware status.
    const auto ops = controlOpcodes();
    for (uint8_t op : {0x12, 0xE7, 0xC2})
        EXPECT_NE(std::find(ops.begin(), ops.end(), op), ops.end()) << std::hex << int(op);
    EXPECT_EQ(std::string(dev->FirmwareRevision(), 4), "1.02");
    EXPECT_STREQ(dev->DeviceID(), "SIM0000001") << "the serial number of the scanner's search reply";

    ASSERT_TRUE(dev->LockDeviceForCall());
    EXPECT_EQ(dev->ReleaseDevice(true), QV_OK);
    EXPECT_FALSE(dev->Created());
    EXPECT_TRUE(appCommandsBecome({0x11, 0x13, 0x12})) << "reserve, device information, release";
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}

TEST_F(RavenWifiNet, AnotherProductReleasesTheReservationItMade) {
    const int i = addRaven("Quvindra Plover ");
    make();
    EXPECT_EQ(create(i), uint32_t(QV_ERR_WRONG_PRODUCT));
    EXPECT_FALSE(dev->Created());
    EXPECT_TRUE(appCommandsBecome({0x11, 0x12}));
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}

TEST_F(RavenWifiNet, ARefusedReservationPassesTheFrameworkCodeAndHoldsNothing) {
    const int i = addRaven();
    auto tcp = sim->persona(i).tcp;
    tcp.reserveStatus = -4; // occupied by another computer
    sim->setTcp(i, tcp);
    make();
    EXPECT_EQ(create(i), QV_WIFI_ALREADY_OCCUPIED);
    EXPECT_FALSE(dev->Created());
    EXPECT_EQ(appCommands(), (std::vector<uint32_t>{0x11}));
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}

TEST_F(RavenWifiNetScan, JobStartAndEndEachSendOnce) {
    open(16, "Quvindra Raven  ", {});
    EXPECT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(countOpcode(0xD5), 1u);
    EXPECT_EQ(dev->DoBatch(false), QV_OK);
    EXPECT_EQ(dev->DoBatch(false), QV_OK);
    EXPECT_EQ(countOpcode(0xD6), 1u);
    // A busy scanner: the framework's code passes, the job stays closed.
    auto tcp = sim->persona(0).tcp;
    tcp.scannerStatus = 8;
    sim->setTcp(0, tcp);
    EXPECT_EQ(dev->DoBatch(true), QV_WIFI_CHECK_CONDITION);
    EXPECT_FALSE(dev->BatchMode());
    EXPECT_EQ(dev->DoCheckReturnError(QV_WIFI_CHECK_CONDITION), QV_WIFI_CHECK_CONDITION);
}

TEST_F(RavenWifiNetScan, FrontOnlyReadsBothSidesAndHandsOutOnlyTheFront) {
    open(16, "Quvindra Raven  ", {{{1, 2, 3, 4, 5}, {9, 8, 7}}});
    dev->SetProps().scanFace = 1;
    dev->SetProps().xRes = 300, dev->SetProps().yRes = 300, dev->SetProps().paperSize = 3;
    const QVPetrel_WINDOW_INFO w = window(300);
    ASSERT_EQ(dev->SetWindow(&w, nullptr), QV_OK);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    EXPECT_TRUE(dev->ReadPending());
    uint8_t* front = nullptr;
    uint8_t keepBack = 0;
    uint8_t* back = &keepBack;
    uint32_t frontSize = 0, backSize = 77;
    ASSERT_EQ(dev->DoGetImageData(&front, &frontSize, &back, &backSize), QV_OK);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(front, front + frontSize), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    std::free(front);
    EXPECT_EQ(back, &keepBack);
    EXPECT_EQ(backSize, 77u);
    EXPECT_GE(imageReads(0), 1u);
    EXPECT_GE(imageReads(0x80), 1u) << "the back is read and dropped";
    EXPECT_FALSE(dev->ReadPending());
    // Nothing to cancel after a whole page.
    EXPECT_EQ(dev->DoClearDeviceDataBuf(false), QV_OK);
    EXPECT_EQ(countOpcode(0xD8), 0u);
}

TEST_F(RavenWifiNetScan, UnknownPaperCodeIsRefusedBeforeAnyTelegram) {
    open(17, "Quvindra Falcon ", {});
    dev->SetProps().paperSize = 6;
    EXPECT_EQ(dev->DoSetPreReadMode(), uint32_t(QV_ERR_PAGE_SIZE));
    EXPECT_TRUE(requests(true).empty());
}

TEST_F(RavenWifiNetScan, RobinJamWithAFlatBatteryIsReportedAsSuch) {
    std::vector<uint8_t> status(32, 0);
    status[18] = 2; // battery at 2 %
    open(32, "Quvindra Robin  ", {{{1, 2, 3}, {}}}, status);
    auto tcp = sim->persona(0).tcp;
    tcp.faults.endSenseKey = 3; // the side ends in a jam
    sim->setTcp(0, tcp);
    dev->SetProps().scanFace = 1;
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    uint8_t* front = nullptr;
    uint32_t frontSize = 0;
    EXPECT_EQ(dev->DoGetImageData(&front, &frontSize, nullptr, nullptr),
              uint32_t(QV_ERR_WIFI_SOCKET_OR_BATTERY));
    EXPECT_EQ(front, nullptr);
}

TEST_F(RavenWifiNetScan, ADisconnectInMidScanFreesTheImagesAndGivesBothLocksBack) {
    open(16, "Quvindra Raven  ", {{std::vector<uint8_t>(200000, 0x11), std::vector<uint8_t>(200000, 0x22)}});
    dev->SetProps().scanFace = 0;
    dev->SetProps().xRes = 300, dev->SetProps().yRes = 300;
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    ASSERT_TRUE(dev->LockDeviceForCall()); // the page loop's hold
    sim.reset();                           // the scanner leaves the network
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t frontSize = 0, backSize = 0;
    EXPECT_NE(dev->DoGetImageData(&front, &frontSize, &back, &backSize), QV_OK);
    EXPECT_EQ(front, nullptr);
    EXPECT_EQ(back, nullptr);
    EXPECT_FALSE(dev->ReadPending());

    // The connection's disconnect handling waits for the page loop to let go of the device.
    std::thread loopEnds([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        dev->UnlockDevice();
    });
    dev->HandleDisconnect(); // the release cannot reach the scanner: its code is the framework's
    loopEnds.join();
    EXPECT_FALSE(dev->Created());
    EXPECT_FALSE(dev->BatchMode());
    EXPECT_TRUE(lockFileFree());
    expectDeviceLockFree();
}

TEST_F(RavenWifiNetScan, SettingsPassedAsTheyAre) {
    open(50, "Quvindra Plover ", {});
    uint8_t quick = 0;
    ASSERT_EQ(dev->GetQuickMode(&quick), QV_OK);
    EXPECT_EQ(quick, 1);
    ASSERT_EQ(dev->DoSetDisplayPaperDustInfo(false), QV_OK);
    bool show = true;
    ASSERT_EQ(dev->DoGetDisplayPaperDustInfo(&show), QV_OK);
    EXPECT_FALSE(show);
    sim->clearTcpReceived();
    EXPECT_EQ(dev->DoSetNetworkDetails({{"IPAddress", "127.0.0.9"}}), 35u);
    EXPECT_TRUE(sim->tcpReceived().empty());
    dev->LockDeviceForCall();
    dev->ReleaseDevice(false);
    EXPECT_EQ(dev->GetQuickMode(&quick), uint32_t(QV_ERR_NOT_OPEN));
}

TEST_F(RavenWifiNetScan, RobinThreadsWatchTheBatteryAndTheContinueWindowUntilRelease) {
    std::vector<uint8_t> status(32, 0);
    status[2] = 0x80; // a sheet inserted
    const int i = open(32, "Quvindra Robin  ", {}, status);
    EXPECT_TRUE(dev->BatteryThreadActive());
    EXPECT_TRUE(dev->ContinueScanThreadActive());
    // The simulator's scanner runs on a charging battery at 77 %.
    QVariantMap battery;
    ASSERT_TRUE(
        conntest::eventually([&] { return host.notesNamed(wifinotes::RobinBatteryLow, &battery) > 0; }));
    EXPECT_EQ(battery.value(wifinotes::RobinBatteryStatus).toUInt(), 4u);
    EXPECT_EQ(battery.value(wifinotes::RobinBatteryPower).toUInt(), 77u);
    uint32_t state = 0, level = 0;
    dev->LockDeviceForCall();
    EXPECT_EQ(dev->GetBatteryInfo(&state, &level), QV_OK);
    dev->UnlockDevice();
    EXPECT_EQ(state, 4u);
    EXPECT_EQ(level, 77u);

    // Nothing is asked of the scanner while the window is closed; once open, the inserted sheet
    // starts the next scan.
    EXPECT_EQ(host.feeds.load(), 0);
    host.windowOpen = true;
    ASSERT_TRUE(conntest::eventually([&] { return host.feeds.load() > 0; }));
    // The scan button with continue setting 5 ends the wait: the read is cancelled and noticed.
    host.continueSetting = 5;
    status[4] = 1;
    auto tcp = sim->persona(i).tcp;
    tcp.hardwareStatus = status;
    sim->setTcp(i, tcp);
    ASSERT_TRUE(
        conntest::eventually([&] { return host.notesNamed(panelnotes::ButtonAtContinueScanWnd) > 0; }));
    EXPECT_TRUE(conntest::eventually([&] { return countOpcode(0xD8) > 0; }));

    // The button let go: while the scanner reports it the thread polls again at once, taking the
    // device lock back at each turn, so a caller asking for the lock every 3 ms may never find it
    // free. Once a status read has seen the button up, the thread is back at its pauses.
    status[4] = 0;
    tcp.hardwareStatus = status;
    sim->setTcp(i, tcp);
    const size_t reads = countOpcode(0xC2);
    ASSERT_TRUE(conntest::eventually([&] { return countOpcode(0xC2) >= reads + 2; }));

    // The release ends both threads, though it holds the device lock they wait for.
    dev->LockDeviceForCall();
    EXPECT_EQ(dev->ReleaseDevice(false), QV_OK);
    EXPECT_FALSE(dev->BatteryThreadActive());
    EXPECT_FALSE(dev->ContinueScanThreadActive());
}

TEST_F(RavenWifiNetScan, NetworkSecurityOperationsNeedAReservedScanner) {
    open(16, "Quvindra Raven  ", {});
    EXPECT_FALSE(dev->BatteryThreadActive()) << "only the Robin runs the battery thread";
    dev->LockDeviceForCall();
    EXPECT_EQ(dev->DoGenerateAuthInfo(), QV_OK);
    dev->UnlockDevice();
    EXPECT_TRUE(appCommandsBecome({0x40})) << "one Wi-Fi-tool command";
    dev->LockDeviceForCall();
    dev->ReleaseDevice(false);
    sim->clearTcpReceived();
    uint8_t buffer[3126] = {0};
    const std::vector<uint32_t> refused = {
        dev->DoGetDeviceInfo(buffer),
        dev->DoGenerateAuthInfo(),
        dev->DoGenerateAuthInfoCancel(),
        dev->DoGenerateAuthInfoResult(buffer),
        dev->DoCheckAuthInfo(buffer),
        dev->GetCertificateList(0, buffer),
        dev->DeleteCertificateFile(0, "client.pem"),
        dev->UploadCertificateFile("/nonexistent.pem", "1"),
        dev->RegisterCertificateFile(1, "1", "secret"),
    };
    for (uint32_t rc : refused)
        EXPECT_EQ(rc, uint32_t(QV_ERR_NOT_OPEN));
    EXPECT_TRUE(sim->tcpReceived().empty());
}
