/*
 * Runs the device object against a simulated scanner and checks both ends: what the device
 * reports, and which commands and data the simulator received. Most tests open the device first
 * and then alter the simulator through withOverhead or a fault; those that need the state during
 * creation only plug it in and call CreateDevice themselves. Delays are measured on the fixture's
 * clock, and camera commands are recorded or caught by a sink. Creation already sends commands, so
 * counts are taken relative to a value read beforehand, or the list is cleared first.
 */
#include "GannetFixture.h"

#include <algorithm>
#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {
uint32_t be32(const uint8_t* p) {
    // Each byte is widened before its shift; as an int, a first byte of 0x80 or more would not fit
    // after a shift by 24.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
bool hasCommand(const std::vector<uint32_t>& cmds, uint32_t c) {
    return std::find(cmds.begin(), cmds.end(), c) != cmds.end();
}
} // namespace

TEST_F(GannetFixture, CreationIdentifiesTheScannerAndStartsTheCamera) {
    open();
    EXPECT_STREQ(dev->DeviceID(), "C34567");
    const uint8_t id[4] = {0x00, 0x12, 0xD6, 0x87};
    EXPECT_EQ(std::memcmp(dev->ScannerIdentification(), id, 4), 0);
    EXPECT_EQ(dev->LedState(), 1); // the infrared LED is switched on
    EXPECT_EQ(countKeyword("FIRST READ DATE "), 1u);
    EXPECT_TRUE(dev->Shading().Usable());
    // The default debug word asks for a position AGC; the calibration's camera block is not complete.
    EXPECT_TRUE(hasCommand(dev->m_cameraCommands, gannetcam::CMD_CAMERA_POS_AGC));
    EXPECT_EQ(dev->CameraMap().pendingAgc, 0);
}

// For 1,234,567 the last five digits stay and the letter C takes the place of the leading 12; a
// prefix goes in front of that. A number of 3,000,000 has no such form and gives six dashes.
TEST_F(GannetFixture, SerialNumbersFollowTheScannersNumbering) {
    struct Row {
        uint32_t serial;
        const char* prefix;
        const char* text;
    } rows[] = {{1234567, "", "C34567"}, {1234567, "ABCD", "ABCDC34567"}, {3000000, "", "------"}};
    for (const Row& r : rows) {
        SimConfig c = gannetConfig();
        c.deviceSerial = r.serial;
        c.serialPrefix = r.prefix;
        open(c);
        EXPECT_STREQ(dev->DeviceID(), r.text);
    }
}

TEST_F(GannetFixture, AnotherProductIdWithTheRightNameIsRefused) {
    plug(gannetConfig(0x1234));
    EXPECT_EQ(dev->CreateDevice(), uint32_t(QV_ERR_WRONG_PRODUCT));
    // The same configuration with an accepted id succeeds, so the refusal above is due to the id
    // alone.
    plug(gannetConfig(QVDevCtlGannet::kProductIdA));
    EXPECT_EQ(dev->CreateDevice(), uint32_t(QV_OK));
}

TEST_F(GannetFixture, TargetWindowsFollowThePaperSize) {
    open();
    // Two line counts are possible, 2,781 and 4,352. For the custom size 0x8002 the switch lies
    // just above a length of 8.5: 8.5 still gets the short window and 8.51 the long one.
    struct Row {
        uint32_t paper;
        double customLength;
        uint32_t lines;
        bool fixed;
        uint32_t rc;
    } rows[] = {{1, 0, 2781, true, 0},
                {6, 0, 4352, true, 0},
                {0x8002, 8.5, 2781, true, 0},
                {0x8002, 8.51, 4352, true, 0},
                {0x8040, 0, 4352, false, 0},
                {0x8041, 0, 2781, false, 0},
                {0x9999, 0, 0, true, QV_ERR_PAGE_SIZE}};
    for (const Row& r : rows) {
        const QV_PROP p[] = {prop16(PROP_PAPER_SIZE, uint16_t(r.paper)),
                             propD(PROP_CUSTOM_HEIGHT, r.customLength)};
        ASSERT_EQ(dev->WriteProps(p, 2), QV_OK);
        ASSERT_EQ(dev->DoSetWindowInfo(), r.rc) << r.paper;
        // A refused size has no window to compare.
        if (r.rc) continue;
        EXPECT_EQ(dev->TargetWindow().length, r.lines) << r.paper;
        EXPECT_EQ(dev->TargetWindow().width, 5816u);
        EXPECT_EQ(dev->FixedPaperSize(), r.fixed) << r.paper;
    }
}

TEST_F(GannetFixture, PropertyChecksRefuseWhatTheScannerCannotDo) {
    open();
    // The first row is valid and each later one changes a single value, so the code returned
    // belongs to that value. The width 19.39 lies just above 5,816 / 300 = 19.387, the target
    // window's width at 300 dpi.
    struct Row {
        uint8_t face;
        uint16_t dpi;
        double width;
        uint32_t rc;
    } rows[] = {{1, 300, 8.0, QV_OK},
                {2, 300, 8.0, QV_ERR_SCAN_FACE},
                {1, 601, 8.0, QV_ERR_X_RESOLUTION},
                {1, 300, 19.39, QV_ERR_CUSTOM_PAPER_SIZE},
                {1, 300, 0.02, QV_ERR_CUSTOM_PAPER_SIZE}};
    for (const Row& r : rows) {
        const QV_PROP p[] = {prop8(PROP_SCAN_FACE, r.face),     prop16(PROP_X_RES, r.dpi),
                             prop16(PROP_Y_RES, 300),           prop16(PROP_PAPER_SIZE, 0x8002),
                             propD(PROP_CUSTOM_WIDTH, r.width), propD(PROP_CUSTOM_HEIGHT, 8.0)};
        // Writing accepts even the bad values; they are refused only by the check that follows.
        ASSERT_EQ(dev->WriteProps(p, 6), QV_OK);
        EXPECT_EQ(dev->DoCheckPropList(), r.rc) << int(r.face) << " " << r.dpi << " " << r.width;
    }
}

TEST_F(GannetFixture, RawWindowsAddTheMarginsAndOverscanLines) {
    open();
    const QV_PROP p[] = {prop16(PROP_PAPER_SIZE, 1)};
    ASSERT_EQ(dev->WriteProps(p, 1), QV_OK);
    ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    // Has to come before CalcRawWindowInfo, whose lengths include the overscan lines.
    dev->SetOverscanLines(true);
    ASSERT_EQ(dev->CalcRawWindowInfo(), QV_OK);
    // The colour-misregistration margin of 3 gives W = 5,835, rounded down to 5,832.
    EXPECT_EQ(dev->ColourMargin(), 3);
    const Gannet_WINDOW_INFO& f = dev->RawWindow(0);
    EXPECT_EQ(f.width, 5832u);
    // Three bytes per pixel: 5,832 * 3 = 17,496.
    EXPECT_EQ(f.bytesPerLine, 17496u);
    const int32_t b = dev->PassMarginLines(0) + dev->PassMarginLines(1);
    // The lines to skip shrink as the pass margins grow, so b must not exceed 42 or the unsigned
    // value wraps. With b = 33, e is 9 and the length below is 2,781 + 66 + 9 + 2 = 2,858.
    const uint32_t e = uint32_t(118 - 76 - b);
    EXPECT_EQ(f.length, 2781 + 2 * uint32_t(b) + e + 2);
    EXPECT_EQ(f.skipLines, e);
    EXPECT_EQ(dev->RawWindow(1).skipLines, e);
    // A block holds whole lines only, so the division drops the remainder.
    EXPECT_EQ(f.linesPerBlock, uint16_t(QVDevCtlGannet::g_dwMaxXferSize / 17496));
}

TEST_F(GannetFixture, DistortionTablesFollowTheScannersMagnification) {
    plug();
    // Set between plugging in and creation, because the device reads the magnification while it is
    // being created.
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.devParam[0] = 0x85; });
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(dev->MagnificationAdjustment(), 0x85);
    // The condition check built the tables; the correction's 21 context lines come first in pass 0.
    ASSERT_EQ(dev->Distortion().LineCount(), 4700);
    EXPECT_EQ(dev->PassMarginLines(0), 21 + 2 + 2);
    EXPECT_EQ(dev->PassLineLimit(0), 2 + 2);
    // The second pass carries no context lines, so its margin is 8 against 25 in the first.
    EXPECT_EQ(dev->PassMarginLines(1), 3 + 5);
    EXPECT_EQ(dev->PassLineLimit(1), 0);
    // Setting the image quality rebuilds tables made for another magnification.
    ASSERT_EQ(dev->SetHighImageQualityAndOther(), QV_OK);
    EXPECT_DOUBLE_EQ(dev->Distortion().HorizontalMagnification(), -0.5);
    // The magnification of -0.5 is a percentage: 1 - 0.5 / 100 = 0.995. The factor 524,288 is 2 to
    // the 19th, so entries are fixed-point numbers, and the tolerance of 1 allows for rounding.
    EXPECT_NEAR(dev->Distortion().Magnification(0)[0], double(ImgCorrectionTable()[0][3]) / 0.995 * 524288,
                1);
    // Still 25: the rebuild must not add the context lines a second time.
    EXPECT_EQ(dev->PassMarginLines(0), 25);
}

// At 300 dpi one line is 4 units of 1/1200 inch. 4,464 lines give exactly 17,856, 4,465 would give
// 17,860 and are cut back to 17,856, and 2,781 give 11,124 unclamped. Length and bottom edge are
// separate fields and have to stay equal.
TEST(GannetWindow, DescriptorClampsLengthAndBottomTogether) {
    struct Row {
        uint32_t lines, length1200;
    } rows[] = {{4464, 17856}, {4465, 17856}, {2781, 11124}};
    for (const Row& r : rows) {
        Gannet_WINDOW_INFO w{};
        w.xRes = w.yRes = 300;
        w.width = 5856; // 23,424 in 1/1200 inch: clamped to 22,288
        w.length = r.lines;
        w.composition = 5;
        // Not cleared, so every byte checked below must have been written by MakeWindowDescriptor.
        uint8_t d[64];
        QVDevCtlGannet::MakeWindowDescriptor(d, w);
        EXPECT_EQ(be32(d + 18), r.length1200) << r.lines;
        EXPECT_EQ(be32(d + 58), r.length1200) << r.lines;
        EXPECT_EQ(be32(d + 14), 22288u);
        EXPECT_EQ(be32(d + 54), 22288u);
        EXPECT_EQ(d[25], 5);
        EXPECT_EQ(d[40], 0xC1);
        EXPECT_EQ(d[53], 0xC0);
    }
}

TEST_F(GannetFixture, SetWindowTypesModePagesAndBatch) {
    open();
    Gannet_WINDOW_INFO w = dev->TargetWindow();
    ASSERT_EQ(dev->SetWindow(&w, 2, 0), QV_OK);
    const std::vector<uint8_t> out = sim->lastDataOut(0x24);
    ASSERT_EQ(out.size(), 72u);
    // Window type 2 sends an empty descriptor: 8 header bytes, with the descriptor length 0x40 =
    // 64 in byte 7, then 64 zero bytes. Nothing of w may show up in it.
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ(out[i], i == 7 ? 0x40 : 0) << i;
    EXPECT_EQ(dev->SetWindow(&w, 4, 0), uint32_t(QV_ERR_BAD_ARGUMENT));

    const uint8_t batchPage[8] = {0x2C, 0x06, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(dev->ModeSelect(batchPage), uint32_t(QV_ERR_MODE_PAGE));
    // Two equal requests may add only one command, since the second finds batch mode already on.
    const size_t before = sim->cdbs().size();
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(sim->cdbs().size(), before + 1);
    EXPECT_EQ(sim->modePages().at(0x2C)[2], 0);

    // A failed batch command leaves the state off, so the next call sends again.
    ASSERT_EQ(dev->DoBatch(false), QV_OK);
    sim->addFault({PipeSel::Out, 0, CallFault::Stall});
    EXPECT_NE(dev->DoBatch(true), uint32_t(QV_OK));
    // Read after the failure, so commands sent while handling the fault are not mistaken for the
    // new request.
    const size_t after = sim->cdbs().size();
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_GT(sim->cdbs().size(), after);
}

TEST_F(GannetFixture, SettingCommandsReportANotReadyScanner) {
    open();
    ASSERT_EQ(dev->SetScan(1), QV_OK);
    EXPECT_EQ(sim->withOverhead([](SimScanner::OverheadState& o) { return o.lastScanMode; }), 1);
    ASSERT_EQ(dev->SetHighImageQuality(true), QV_OK);
    EXPECT_EQ(sim->withOverhead([](SimScanner::OverheadState& o) { return o.lastImageQuality; }), 0x21);
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.notReadyReply = 1; });
    EXPECT_EQ(dev->SetTimerScan(1), QVDevCtlGannet::kErrNotReadyForSetting);
    EXPECT_EQ(dev->SetChangeIRLED(true), QVDevCtlGannet::kErrNotReadyForSetting);
    // Expected to succeed although the not-ready reply set above has not been cleared.
    EXPECT_EQ(dev->DoEndWaitingScan(), QV_OK);
}

TEST_F(GannetFixture, InfraredLedRetriesOnlyWhileNotReady) {
    open();
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.irLedNotReady = 3; });
    const uint64_t t0 = clock.nowMillis();
    ASSERT_EQ(dev->DoSendChangeIRLED(false), QV_OK);
    EXPECT_EQ(dev->LedState(), 0);
    // Three refusals have to cost at least 15 ms on the fixture's clock, 5 ms each on average, so
    // the command is not repeated without a pause.
    EXPECT_GE(clock.nowMillis() - t0, 15u);
    // A scanner that stays not ready is given up after five seconds.
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.irLedNotReady = 1000000; });
    EXPECT_EQ(dev->DoSendChangeIRLED(true), uint32_t(QV_ERR_NOT_READY));
    // After a failed switch the state is neither 0 nor 1, so the earlier value cannot be taken for
    // the real one.
    EXPECT_EQ(dev->LedState(), -1000);
}

// Bytes 2 and 3 of the record, 0x0032 = 50, count as 5,000 ms. In state 0x81 this is subtracted
// from the record's age: 1,000 - 5,000 = -4,000. In state 0x01 it is added, 1,000 + 5,000 = 6,000,
// with a cap at 60,000. State 0x00 gives the cap at once, whatever the age.
TEST_F(GannetFixture, LampRestFigures) {
    open();
    struct Row {
        uint8_t state;
        uint32_t agoMs;
        int32_t figure;
    } rows[] = {{0x81, 1000, -4000},
                {0x81, 7000, 2000},
                {0x01, 1000, 6000},
                {0x01, 120000, 60000},
                {0x00, 10, 60000}};
    for (const Row& r : rows) {
        const uint8_t rec[6] = {r.state, 0, 0x00, 0x32, 0, 0};
        // The tick is an unsigned 32-bit value, so an age greater than the clock's current time
        // wraps around instead of going negative.
        dev->SetLampOffRecordForTest(rec, uint32_t(clock.nowMillis()) - r.agoMs);
        EXPECT_EQ(dev->GetTimeFromLED_OFF(), r.figure) << int(r.state) << " " << r.agoMs;
    }
    // A reading refreshes the record and its tick.
    sim->withOverhead([](SimScanner::OverheadState& o) {
        const uint8_t lit[6] = {0x81, 0, 0x00, 0x32, 0, 0};
        std::memcpy(o.lampOff, lit, 6);
        return 0;
    });
    // Reads straight into the device's own record, hence the cast. The record is then new, so the
    // figure is 0 - 5,000.
    ASSERT_EQ(dev->DoGetTimeFromLampOff(const_cast<uint8_t*>(dev->LampOffRecord())), QV_OK);
    EXPECT_EQ(dev->GetTimeFromLED_OFF(), -5000);
}

TEST_F(GannetFixture, PowerOffCodesCountAndDates) {
    open();
    sim->setPowerOff(0x04, 30);
    struct Row {
        bool disable;
        uint32_t minutes;
        uint8_t code, second;
    } rows[] = {{false, 30, 2, 30}, {false, 3, 0x7F, 6}, {true, 3, 0xFF, 30}, {false, 20, 0x7F, 6}};
    // The last row keeps the current time (the previous row left 0x7F).
    for (const Row& r : rows) {
        // The rows run in order on one open device, so each starts from the setting the row before
        // it left.
        ASSERT_EQ(dev->DoSetPowerOff(r.disable, r.minutes, 0), QV_OK);
        EXPECT_EQ(sim->powerOffValue(), r.code) << r.minutes;
    }
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.count = 10000; });
    // Non-zero at the start, so that the 0 expected in b shows it was really written.
    uint32_t a = 1, b = 1, c = 1;
    ASSERT_EQ(dev->DoGetCount(&a, &b, &c), QV_OK);
    EXPECT_EQ(a, 10000u);
    EXPECT_EQ(b, 0u);
    ASSERT_EQ(dev->SetSelfTestDate(31, 3, 2, 14, 5, 9), QV_OK);
    // A zero byte, then the six arguments in call order, one byte each in plain binary: 31 is 0x1F
    // and 14 is 0x0E.
    const uint8_t date[7] = {0, 0x1F, 0x03, 0x02, 0x0E, 0x05, 0x09};
    sim->withOverhead([&](SimScanner::OverheadState& o) {
        EXPECT_EQ(std::memcmp(o.firstReadDate, date, 7), 0);
        return 0;
    });
}

TEST(GannetSense, SenseCombinationsGiveTheirCodes) {
    // The sense key alone does not decide: key 0x3 gives different codes for qualifiers 0x13 and
    // 0x12, and key 0xF for 0xFF and 0x01. Different keys can also share a code, as 0x3 with 0x12
    // and 0x1 do.
    struct Row {
        uint8_t key, asc, ascq;
        uint32_t code;
    } rows[] = {{0x4, 0, 0x05, 0xD00400C3}, {0x3, 0, 0x13, 0xD0040008},    {0x3, 0, 0x12, 0xD004001A},
                {0x1, 0, 0, 0xD004001A},    {0x5, 0x2C, 0x02, 0xD0040016}, {0xF, 0, 0xFF, 0xD0040091},
                {0xF, 0, 0x01, 0xD0040090}, {0x2, 0, 0, 0xD004000C},       {0xB, 0x80, 0x01, 0xD0040019}};
    for (const Row& r : rows) {
        Gannet_SENSE s{};
        s.senseKey = r.key, s.senseCode = r.asc, s.senseQualifier = r.ascq;
        // Reset for each row, so a mapping that sets no text is noticed.
        const char* text = nullptr;
        EXPECT_EQ(QVDevCtlGannet::MapGannetSense(s, &text), r.code) << int(r.key) << " " << int(r.ascq);
        EXPECT_NE(text, nullptr);
    }
}

TEST_F(GannetFixture, AScanButtonPressIsHeldForThreeSeconds) {
    open();
    Gannet_HARDWARE_STATUS st{};
    // One press for the whole test. The poll after 2 s still reports it, the one after 4 s no
    // longer does, and ButtonTime returns to 0 as the sign that no press is held.
    sim->pressScanButton();
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_EQ(st.scanButton, 1);
    const int64_t pressed = dev->ButtonTime();
    EXPECT_GT(pressed, 0);
    clock.advance(2);
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_EQ(st.scanButton, 1);
    clock.advance(2);
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_EQ(st.scanButton, 0);
    EXPECT_EQ(dev->ButtonTime(), 0);
}

TEST_F(GannetFixture, TheLampSwitchesTheLedAndTellsTheCamera) {
    open();
    dev->m_cameraCommands.clear();
    Gannet_HARDWARE_STATUS st{};
    const size_t before = countKeyword("CHANGE IRLED    ");
    setLamp(true);
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    // The second poll sees the same lamp state, so the single LED-off command counted below shows
    // that the camera is told of changes only.
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_EQ(dev->LedState(), 0);
    EXPECT_EQ(countKeyword("CHANGE IRLED    "), before); // no command: the scanner turns it off itself
    EXPECT_EQ(
        std::count(dev->m_cameraCommands.begin(), dev->m_cameraCommands.end(), gannetcam::CMD_CAMERA_LED_OFF),
        1);
    setLamp(false);
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_EQ(dev->LedState(), 1);
    // After the lamp goes out the LED does not come back by itself, so one command is needed here.
    EXPECT_EQ(countKeyword("CHANGE IRLED    "), before + 1);
    EXPECT_TRUE(hasCommand(dev->m_cameraCommands, gannetcam::CMD_CAMERA_LED_ON));
}

TEST_F(GannetFixture, CameraStatusDecidesWhatThePollDoes) {
    open();
    Gannet_HARDWARE_STATUS st{};
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK); // announces the LED state once
    dev->m_cameraCommands.clear();
    // The camera is not available: nothing is sent.
    dev->CameraMap().moveStatus.status = gannetcam::kCameraNotAvailable;
    // A page turn is waiting and the option is on, yet with the camera not available it must not
    // count as a press.
    dev->CameraMap().moveStatus.result = 2;
    host.turnedPageOption = true;
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_TRUE(dev->m_cameraCommands.empty());
    EXPECT_EQ(st.scanButton, 0);
    // Detection idle: restarted.
    dev->CameraMap().moveStatus.status = gannetcam::kDetectionIdle;
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_TRUE(hasCommand(dev->m_cameraCommands, gannetcam::CMD_CAMERA_CHECK_MOVE_SCAN_AREA_RUN));
    // A turned page counts as a press only with the option on, and only once.
    for (bool option : {false, true}) {
        host.turnedPageOption = option;
        // Set again in each round, because the poll uses up the result.
        dev->CameraMap().moveStatus.status = 1;
        dev->CameraMap().moveStatus.result = 2;
        bool pressed = false;
        ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
        EXPECT_EQ(pressed, option);
        // Cleared even with the option off, so a turn seen then cannot be reported once the option
        // is switched on.
        EXPECT_EQ(dev->CameraMap().moveStatus.result, 0);
    }
    EXPECT_EQ(host.pageTurnClicks, 1);
    // Page turns have their own counter and leave the button clicks alone.
    EXPECT_EQ(host.clicks.load(), 0);
}

TEST_F(GannetFixture, ASimulatedPressIsReportedOnceAndTheStopButtonNotifies) {
    open();
    // The simulated press is a static value that the poll resets to 0 when it takes it, which is
    // why the second poll reports nothing.
    QVDevCtlGannet::g_iScanButtonMode = 1;
    bool pressed = false;
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(QVDevCtlGannet::g_iScanButtonMode.load(), 0);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(host.clicks.load(), 1);

    // The stop notification is tested with a continue window open and process mode 5, so both are
    // set before the poll.
    host.continueWindow = true;
    host.processMode = 5;
    QVDevCtlGannet::g_iScanButtonMode = 2;
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0], "Osprey stop button click");
}

TEST_F(GannetFixture, ACaughtFingerStopsTheScanCheck) {
    open();
    // The simulator reports the caught finger, and DoADFCheck has to return its own code for it
    // rather than a general failure.
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.fingerCaught = true; });
    EXPECT_EQ(dev->DoADFCheck(), QVDevCtlGannet::kErrFingerCaught);
}

TEST_F(GannetFixture, TheCameraWaitOfTheStatusPollIsMadeWithoutTheUsbLock) {
    open();
    bool freeDuringWait = false;
    dev->SetCameraCommandSink([&](uint32_t cmd, bool wait) {
        if (cmd == gannetcam::CMD_CAMERA_AGC_STATUS && wait) {
            // LockDevice returns busy instead of blocking when the lock is held, even to the same
            // thread, so the sink can test it from inside the poll. It must unlock again, or the
            // poll could not take the lock back.
            freeDuringWait = driver->LockDevice() == QV_OK;
            if (freeDuringWait) driver->UnlockDevice();
        }
        return uint32_t(QV_OK);
    });
    // The daemon's button thread holds the device lock around its poll.
    ASSERT_EQ(driver->LockDevice(), QV_OK);
    dev->CameraMap().moveStatus.status = gannetcam::kDetectionIdle; // makes the poll ask the AGC state
    Gannet_HARDWARE_STATUS st{};
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_TRUE(freeDuringWait);
    // The busy result shows that the poll took the lock back before returning, so the caller's
    // single unlock still matches its own lock.
    EXPECT_EQ(driver->LockDevice(), uint32_t(QV_ERR_LOCK_BUSY)); // held again afterwards
    driver->UnlockDevice();
}
