/*
 * Runs whole batches through Start(), with the test playing the session while the page loop works.
 * A typical test presets the lamp record and a sheet, lets startAndRequest() wait for the
 * countdown and store the request bits, then blocks in waitOutcome(). After that it compares the
 * host's pages, errors, completions and event order with what was expected.
 */
#include "GannetFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

struct GannetLoop : GannetFixture {
    void SetUp() override {
        GannetFixture::SetUp();
        open();
        const QV_PROP p[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                             prop16(PROP_PAPER_SIZE, 1)};
        ASSERT_EQ(dev->WriteProps(p, 4), QV_OK);
    }
    // Bytes 2 and 3 carry the time, high byte first: 600 tenths, one minute, becomes 0x02, 0x58.
    // stillLit sets the top bit of byte 0, which turns the time into what is left until the lamp
    // goes off.
    void lampOffFor(uint16_t tenthsOfSeconds, bool stillLit = false) {
        sim->withOverhead([&](SimScanner::OverheadState& o) {
            const uint8_t rec[6] = {uint8_t(stillLit ? 0x81 : 0x01), 0, uint8_t(tenthsOfSeconds >> 8),
                                    uint8_t(tenthsOfSeconds),        0, 0};
            std::memcpy(o.lampOff, rec, 6);
            return 0;
        });
        uint8_t rec[6];
        ASSERT_EQ(dev->DoGetTimeFromLampOff(const_cast<uint8_t*>(dev->LampOffRecord())), QV_OK);
        (void)rec;
    }
    // The window must be set and recalculated first, because the sheet takes its length from the
    // resulting raw window.
    void addPage() {
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
        dev->SetOverscanLines(true);
        dev->CalcRawWindowInfo();
        sim->addSheet(OverheadFlatPage(cal, 200, dev->RawWindow(0).length));
    }
    bool posted(uint32_t e) {
        const auto ev = host.eventsCopy();
        return std::find(ev.begin(), ev.end(), e) != ev.end();
    }
    // An absent event yields the list's size, which sorts after every posted one.
    size_t index(uint32_t e) {
        const auto ev = host.eventsCopy();
        return size_t(std::find(ev.begin(), ev.end(), e) - ev.begin());
    }
    uint8_t scanMode() {
        return sim->withOverhead([](SimScanner::OverheadState& o) { return o.lastScanMode; });
    }
    // Gives up silently after 20,000 naps of 500 microseconds, at least 10 seconds of real time
    // and not of the manual clock, so the caller must check the condition itself.
    void waitUntil(const std::function<bool()>& f) {
        for (int i = 0; i < 20000 && !f(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // The session's part: once the countdown has started, it asks to arm and to scan.
    void startAndRequest(int bits) {
        ASSERT_EQ(dev->Start(), QV_OK);
        waitUntil([&] { return posted(EVT_GANNET_COUNTDOWN) || !host.errors.empty(); });
        host.flag = bits;
    }
};

} // namespace

TEST_F(GannetLoop, AWarmLampCountsDownAtOnceAndScansOnePage) {
    lampOffFor(600); // off for a minute: warm
    addPage();
    startAndRequest(3); // arm, then scan
    ASSERT_TRUE(host.waitOutcome());
    EXPECT_TRUE(host.errors.empty()) << std::hex << (host.errors.empty() ? 0 : host.errors[0]);
    ASSERT_EQ(host.completes.size(), 1u);
    EXPECT_EQ(host.pages.size(), 1u); // continuous scan off: one page a batch
    EXPECT_TRUE(posted(EVT_GANNET_COUNTDOWN));
    EXPECT_FALSE(posted(EVT_OSPREY_WARMING));
    EXPECT_LT(index(EVT_STATUS_SCANNING), index(EVT_PAPER_OVER));
    EXPECT_EQ(scanMode(), 2); // disarmed at the end
    EXPECT_EQ(host.flag.load(), 0);
}

TEST_F(GannetLoop, AColdLampWarmsUpBeforeTheScannerIsArmed) {
    lampOffFor(10, true); // still lit, goes off in a second
    addPage();
    const uint64_t t0 = clock.nowMillis();
    startAndRequest(3);
    ASSERT_TRUE(host.waitOutcome());
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(posted(EVT_OSPREY_WARMING));
    EXPECT_LT(index(EVT_OSPREY_WARMING), index(EVT_GANNET_COUNTDOWN));
    // Measured on the manual clock: 10 tenths make the 1000 ms until the lamp goes off, and with
    // the further 4600 ms the batch must span at least 5600.
    EXPECT_GE(clock.nowMillis() - t0, 1000u + 4600u);
    EXPECT_EQ(host.pages.size(), 1u);
}

TEST_F(GannetLoop, AStopDuringTheStartWaitEndsNormallyAfterDisarming) {
    lampOffFor(600);
    startAndRequest(1); // armed, never asked to scan
    // Mode 1 shows that the scanner is armed, so the stop falls into the wait for the scan request
    // and not before arming.
    waitUntil([&] { return scanMode() == 1; });
    dev->StopScan();
    ASSERT_TRUE(host.waitOutcome());
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.completes.size(), 1u);
    EXPECT_TRUE(host.pages.empty());
    EXPECT_EQ(scanMode(), 2);
}

TEST_F(GannetLoop, AFingerCaughtBetweenPagesEndsTheBatch) {
    lampOffFor(600);
    addPage();
    host.continuous = 1;
    host.ocrIndex = 999; // image processing has not caught up: the loop waits for the next press
    // The finger is set while the first page is being delivered, so that page still counts and the
    // batch fails before a second.
    host.onPage = [&](size_t) {
        sim->withOverhead([](SimScanner::OverheadState& o) { return o.fingerCaught = true; });
    };
    startAndRequest(3);
    ASSERT_TRUE(host.waitOutcome());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], QVDevCtlGannet::kErrFingerCaught);
    EXPECT_EQ(host.pages.size(), 1u);
}

TEST_F(GannetLoop, WithoutACameraImageAPageTurnBatchIsRefused) {
    host.turnedPageOption = true;
    dev->SetCameraCommandSink(nullptr); // no camera thread and no camera
    host.flag = 3;
    // Start() itself succeeds; the refusal arrives later, through the host, as an error.
    ASSERT_EQ(dev->Start(), QV_OK);
    ASSERT_TRUE(host.waitOutcome());
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], 0xD00400B6u);
    EXPECT_FALSE(host.turnedPageOption);
}
