// The page loops of the Wi-Fi device class: whole batches against a simulated scanner whose feeder
// holds the sheets.
#include "RavenWifiNetFixture.h"

#include "qv/testing/TestEnv.h"

using namespace wifitest;
using qv::netsim::ScanSheet;

namespace {

constexpr uint8_t kCancel = 0xD8, kSetParams = 0xD4, kStartJob = 0xD5, kEndJob = 0xD6, kStartPaper = 0xE0;

class RavenWifiLoop : public RavenWifiNetScan {
protected:
    void SetUp() override {
        RavenWifiNetScan::SetUp();
        host.working = qv::testing::makeTempDir("wifiscan");
    }
    // A created scanner whose feeder holds `count` sheets, set to scan their front sides at 300 dpi.
    int openFeeder(uint8_t type, const char* product, size_t count, bool hopperSensor = true,
                   std::vector<uint8_t> status = {}) {
        std::vector<ScanSheet> sheets;
        for (size_t k = 0; k < count; ++k)
            sheets.push_back({std::vector<uint8_t>(64, uint8_t(0x10 + k)), std::vector<uint8_t>(64, 0x77)});
        const int i = open(type, product, std::move(sheets), std::move(status));
        auto tcp = sim->persona(i).tcp;
        tcp.feeder = true;
        tcp.hopperSensor = hopperSensor;
        sim->setTcp(i, tcp);
        auto& p = dev->SetProps();
        p.scanFace = 1;
        p.xRes = 300, p.yRes = 300;
        p.paperSize = 3;
        return i;
    }
    // Runs one batch to its end (its report and its release).
    void runBatch() {
        {
            std::lock_guard<std::mutex> l(host.m);
            host.errors.clear();
            host.completes.clear();
            host.events.clear();
        }
        sim->clearTcpReceived();
        ASSERT_EQ(dev->Start(), QV_OK);
        ASSERT_TRUE(host.waitOutcome());
        ASSERT_TRUE(conntest::eventually([&] { return !dev->Scanning(); }));
    }
    std::vector<uint32_t> errors() {
        std::lock_guard<std::mutex> l(host.m);
        return host.errors;
    }
    std::vector<bool> completes() {
        std::lock_guard<std::mutex> l(host.m);
        return host.completes;
    }
    size_t pages() {
        std::lock_guard<std::mutex> l(host.m);
        return host.pages.size();
    }
    // The batch closed the control connection: the next telegram opens a new one.
    bool controlReopens(int i) {
        const int before = sim->connectionsAccepted(i, true);
        dev->LockDeviceForCall();
        uint8_t raw[48];
        const uint32_t rc = dev->GetRawHardwareStatus(raw);
        dev->UnlockDevice();
        return rc == QV_OK &&
               conntest::eventually([&] { return sim->connectionsAccepted(i, true) == before + 1; });
    }
};

} // namespace

TEST_F(RavenWifiLoop, RavenBatchScansEverySheetAndClosesTheConnection) {
    const int i = openFeeder(16, "Quvindra Raven  ", 2);
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(pages(), 2u);
    // A fresh batch: buffer cleared, prepared and the job opened once; the scanner fed two sheets,
    // and the hopper it reported empty after the second was not asked for a third.
    EXPECT_EQ(countOpcode(kCancel), 1u);
    EXPECT_EQ(countOpcode(kSetParams), 1u);
    EXPECT_EQ(countOpcode(kStartJob), 1u);
    EXPECT_EQ(countOpcode(kStartPaper), 2u);
    EXPECT_EQ(countOpcode(kEndJob), 0u) << "the Raven's job stays open until the device is released";
    EXPECT_EQ(host.eventsCopy(),
              (std::vector<uint32_t>{EVT_STATUS_SCANNING, EVT_LOAD_PAPER, EVT_LOAD_PAPER, EVT_PAPER_OVER}));
    EXPECT_TRUE(controlReopens(i));
    expectDeviceLockFree();
    // The release, under the caller's own hold of the device lock, ends the job the batch opened.
    dev->LockDeviceForCall();
    EXPECT_EQ(dev->ReleaseDevice(false), QV_OK);
    EXPECT_EQ(countOpcode(kEndJob), 1u);
    expectDeviceLockFree();
}

TEST_F(RavenWifiLoop, RavenFirstStartWithoutPaperEndsWithNoPageAndReleases) {
    const int i = openFeeder(16, "Quvindra Raven  ", 0);
    runBatch();
    EXPECT_EQ(errors(), (std::vector<uint32_t>{QV_ERR_NO_PAPER}));
    EXPECT_TRUE(completes().empty());
    EXPECT_EQ(pages(), 0u);
    EXPECT_TRUE(controlReopens(i));
    expectDeviceLockFree();
}

TEST_F(RavenWifiLoop, RavenStartAnsweringNoPaperAfterAPageEndsNormally) {
    // The scanner does not see its hopper run empty: the start after the page answers no paper.
    const int i = openFeeder(16, "Quvindra Raven  ", 1, false);
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(pages(), 1u);
    EXPECT_EQ(countOpcode(kStartPaper), 2u);
    EXPECT_TRUE(controlReopens(i));
    expectDeviceLockFree();
}

TEST_F(RavenWifiLoop, FalconEndsItsJobAfterANormalEnd) {
    openFeeder(17, "Quvindra Falcon ", 1);
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_EQ(pages(), 1u);
    EXPECT_EQ(countOpcode(kEndJob), 1u);
    EXPECT_EQ(host.normalEnds.load(), 1);
    expectDeviceLockFree();
}

TEST_F(RavenWifiLoop, RobinContinuedScanKeepsTheOpenJob) {
    const int i = openFeeder(32, "Quvindra Robin  ", 2);
    runBatch(); // continuous scan off: one sheet
    EXPECT_EQ(pages(), 1u);
    EXPECT_EQ(countOpcode(kStartJob), 1u);
    EXPECT_EQ(host.resets.load(), 1);
    EXPECT_TRUE(dev->BatchMode());

    host.continuing = true;
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_EQ(pages(), 2u);
    EXPECT_EQ(countOpcode(kStartPaper), 1u);
    for (uint8_t op : {kCancel, kSetParams, kStartJob})
        EXPECT_EQ(countOpcode(op), 0u) << std::hex << int(op);
    EXPECT_EQ(host.resets.load(), 1);
    EXPECT_TRUE(controlReopens(i));

    // After an error the user continued from, the batch starts afresh (the job is still open).
    host.errorContinuing = true;
    runBatch();
    EXPECT_EQ(countOpcode(kCancel), 2u) << "at the start, and after the error at the end";
    EXPECT_EQ(countOpcode(kSetParams), 1u);
    EXPECT_EQ(countOpcode(kStartJob), 0u);
    EXPECT_EQ(host.resets.load(), 2);
    EXPECT_EQ(errors(), (std::vector<uint32_t>{QV_ERR_NO_PAPER})) << "the feeder is empty now";
    expectDeviceLockFree();
}

TEST_F(RavenWifiLoop, RobinMultiScanTakesTheStackAndEndsOnceItIsProcessed) {
    openFeeder(32, "Quvindra Robin  ", 3);
    dev->SetProps().paperSize = 0x8001;
    ASSERT_TRUE(dev->isMultiScan());
    host.continuousScan = 1;
    // Image processing catches up once the third page is handed on.
    host.fileIndex = [&] {
        std::lock_guard<std::mutex> l(host.m);
        return host.pages.size() >= 3 ? 0u : 1u;
    };
    runBatch();
    EXPECT_EQ(completes(), (std::vector<bool>{true}));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(pages(), 3u);
    EXPECT_EQ(countOpcode(kStartPaper), 3u) << "no sheet is started once the scanner says none is ready";
    expectDeviceLockFree();
}

TEST_F(RavenWifiLoop, RobinMultiScanJamWithAFlatBatteryIsReportedAsSuch) {
    std::vector<uint8_t> status(32, 0);
    status[18] = 2; // battery at 2 %
    const int i = openFeeder(32, "Quvindra Robin  ", 1, true, status);
    dev->SetProps().paperSize = 0x8001;
    auto tcp = sim->persona(i).tcp;
    tcp.faults.endSenseKey = 3; // the sheet jams
    sim->setTcp(i, tcp);
    host.continuousScan = 1;
    runBatch();
    EXPECT_EQ(errors(), (std::vector<uint32_t>{QV_ERR_WIFI_SOCKET_OR_BATTERY}));
    EXPECT_EQ(pages(), 0u);
    EXPECT_TRUE(controlReopens(i));
    expectDeviceLockFree();
}
