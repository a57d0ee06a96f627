/*
 * Drives a Curlew-family device control object, dev, against a simulated scanner, sim, and checks
 * both the decoded results and the raw bytes that reached the simulator. A test first opens the
 * scanner with a chosen model and firmware, or just plugs it in, then calls dev and reads back the
 * last command block, the last data sent or a count by opcode. Tests that open several models
 * release the device before the next one. The batch tests at the end load sheets, run a whole
 * batch and look at the pages, completions, errors and events the fake host collected; the host's
 * callbacks steer the scan while it runs.
 */
#include "CurlewFixture.h"

#include "qv/device/QVDevCtlCurlew.h"
#include "qv/device/QVImageServices.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/testing/TestEnv.h"

#include <algorithm>
#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

// The same class can carry several hardware types, and two product ids can share one: 968 and 5108
// both give 32, while 4907 is in the same class with 16. The last row is an id outside the known
// models and must give None with type 0, not a neighbour's values.
TEST(CurlewModels, EveryProductIdPicksItsClassAndHardwareType) {
    struct Row {
        uint16_t pid;
        CurlewClass cls;
        uint8_t hw;
    } rows[] = {
        {968, CurlewClass::Curlew, 32},  {5108, CurlewClass::Curlew, 32}, {4907, CurlewClass::Curlew, 16},
        {5535, CurlewClass::Falcon, 17}, {970, CurlewClass::Falcon, 18},  {5680, CurlewClass::Falcon, 18},
        {971, CurlewClass::Falcon, 19},  {5682, CurlewClass::Falcon, 19}, {969, CurlewClass::Falcon, 50},
        {5676, CurlewClass::Falcon, 50}, {794, CurlewClass::Falcon, 51},  {995, CurlewClass::Falcon, 52},
        {0x11A2, CurlewClass::None, 0}};
    for (const Row& r : rows) {
        const CurlewModel m = CurlewModelOf(r.pid);
        EXPECT_EQ(m.deviceClass, r.cls) << r.pid;
        EXPECT_EQ(m.hardwareType, r.hw) << r.pid;
    }
}

TEST_F(Curlew, OpeningChecksTheProductNameAndKeepsTheRevisionOnlyOnAMatch) {
    openAs(ravenConfig("0J05"));
    // Six zeroed bytes for a four-character revision, so the copy is terminated whatever follows
    // the revision in the device's own buffer.
    char rev[6] = {0};
    std::memcpy(rev, dev->FirmwareRevision(), 4);
    EXPECT_STREQ(rev, "0J05");
    dev->ReleaseDevice();

    // The product id alone is not enough: the name reported by the scanner has to fit it as well.
    // CreateDevice is called directly here because its error code is the thing being checked.
    SimConfig wrong = ravenConfig("0K00");
    wrong.productName = "Quvindra Robin  "; // a Robin's name on the Raven's product id
    plugAs(wrong);
    EXPECT_EQ(dev->CreateDevice(), uint32_t(QV_ERR_WRONG_PRODUCT));
    // The refused scanner reports 0K00. Finding it here would mean the revision was stored before
    // the name was compared.
    EXPECT_STRNE(dev->FirmwareRevision(), "0K00");
}

// Both the model and the revision decide the length. Product 5535 asks for 32 bytes up to 0V99 and
// for 48 from 0W00, while 971 asks for 48 even at 0A00.
TEST_F(Curlew, HardwareStatusLengthFollowsModelAndFirmware) {
    struct Row {
        uint16_t pid;
        const char* name;
        const char* fw;
        uint32_t length;
    } rows[] = {{968, "Quvindra Robin  ", "0H10", 32},
                {4907, "Quvindra Raven  ", "0H10", 32},
                {5535, "Quvindra Falcon ", "0V99", 32},
                {5535, "Quvindra Falcon ", "0W00", 48},
                {971, "Quvindra Condor ", "0A00", 48}};
    for (const Row& r : rows) {
        openAs(curlewConfig(r.pid, r.name, r.fw));
        CurlewHardwareStatus st{};
        ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
        // Byte 8 of the 0xC2 command holds the low byte of the requested length; 32 and 48 both
        // fit in it.
        EXPECT_EQ(lastCdb(0xC2)[8], r.length) << r.pid << " " << r.fw;
        dev->ReleaseDevice();
    }
}

TEST_F(Curlew, StatusBitsBatteryAndCloudSetting) {
    openAs(robinConfig());
    sim->setHardwareStatusByte(16, 0x40 | 0x20 | 0x04 | 0x02); // occupied, detail 1, cloud request and detail
    sim->setHardwareStatusByte(6, 0x20 | 0x10);                // cloud mode, sleep
    sim->setHardwareStatusByte(17, 0x80 | 0x40);               // battery present, charging
    sim->setHardwareStatusByte(18, 57);
    CurlewHardwareStatus st{};
    ASSERT_EQ(dev->GetHardwareStatus(&st), QV_OK);
    EXPECT_EQ(st.occupied, 1);
    EXPECT_EQ(st.occupyDetail[0], 1);
    EXPECT_EQ(st.cloudRequest, 1);
    EXPECT_EQ(st.cloudDetail, 1);
    EXPECT_EQ(st.cloudMode, 1);
    EXPECT_EQ(st.sleep, 1);
    // The two outputs come from different status bytes: the battery code from the bits of byte 17,
    // the power figure from byte 18. Present plus charging (0xC0) gives code 4 and the 57 passes
    // through unchanged.
    uint32_t battery = 0, power = 0;
    ASSERT_EQ(dev->GetBatteryInfo(&battery, &power), QV_OK);
    EXPECT_EQ(battery, 4u);
    EXPECT_EQ(power, 57u);
    // With both bits of byte 17 cleared the code falls from 4 to 1.
    sim->setHardwareStatusByte(17, 0);
    ASSERT_EQ(dev->GetBatteryInfo(&battery, &power), QV_OK);
    EXPECT_EQ(battery, 1u);

    // The simulator's bytes 16 and 6 still have their cloud bits set, so the zeros below come from
    // the driver masking them out and not from a changed scanner.
    dev->SetCloudServiceSetting(1); // cloud service disabled
    CurlewHardwareStatus off{};
    ASSERT_EQ(dev->GetHardwareStatus(&off), QV_OK);
    EXPECT_EQ(off.cloudMode, 0);
    EXPECT_EQ(off.cloudRequest, 0);
    EXPECT_EQ(off.cloudDetail, 0);
}

// A status block cut short on the inbound pipe must come back as a read error; otherwise the
// caller would take the missing bytes for real flags.
TEST_F(Curlew, ShortStatusDataInFails) {
    openAs(ravenConfig());
    sim->addFault({PipeSel::In, 0, CallFault::ShortRead, 4});
    CurlewHardwareStatus st{};
    EXPECT_EQ(dev->GetHardwareStatus(&st), uint32_t(QV_ERR_READ_DATA));
}

TEST_F(Curlew, BatchSendsOnePageForTwoBeginsAndAFailureResetsTheState) {
    openAs(ravenConfig("0H10"));
    // Counted after opening and compared as a difference, so mode pages sent while opening do not
    // matter.
    const size_t before = countOpcode(0x15);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    // The driver remembers that the batch is already reserved, so this second begin succeeds
    // without sending anything.
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(countOpcode(0x15), before + 1);
    const std::vector<uint8_t> page = sim->lastDataOut(0x15);
    // A four-byte header, the page code, the page length and six page bytes: 4 + 2 + 6 = 12. Byte
    // 6 is the batch code, 4 for a begin here and 5 for the end.
    ASSERT_EQ(page.size(), 12u);
    EXPECT_EQ(page[4], 0x2C);
    EXPECT_EQ(page[5], 6);
    EXPECT_EQ(page[6], 4);
    ASSERT_EQ(dev->DoBatch(false), QV_OK);
    EXPECT_EQ(sim->lastDataOut(0x15)[6], 5);

    // The forced error hits the next begin. Had that begin still been recorded as reserved, the
    // following one would be swallowed as a repeat and the count would not rise.
    sim->forceCheckCondition(5, 0x26, 0);
    EXPECT_NE(dev->DoBatch(true), QV_OK);
    const size_t afterFailure = countOpcode(0x15);
    ASSERT_EQ(dev->DoBatch(true), QV_OK) << "a failed batch leaves the state at not reserved";
    EXPECT_EQ(countOpcode(0x15), afterFailure + 1);
}

// The batch code in byte 6 depends on the model and revision as well as on the reason flags. A
// Raven at 0G00 sends 0 although a reason is set, where the Raven at 0H10 in the test above sends
// 4 for a plain begin.
TEST_F(Curlew, BatchModeCodesByModelAndReason) {
    openAs(ravenConfig("0G00")); // an early Raven: no reason codes
    dev->SetBatchReasons(true, false, false);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(sim->lastDataOut(0x15)[6], 0);
    dev->ReleaseDevice();

    openAs(robinConfig());
    dev->SetBatchReasons(false, true, false);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(sim->lastDataOut(0x15)[6], 22);
    ASSERT_EQ(dev->DoBatch(true), QV_OK) << "a reason flag always sends";
    // Turns the second flag off and the third on before ending, so the 15 below belongs to the
    // third reason, as the 22 above belongs to the second.
    dev->SetBatchReasons(false, false, true);
    ASSERT_EQ(dev->DoBatch(false), QV_OK);
    EXPECT_EQ(sim->lastDataOut(0x15)[6], 15);
}

// Sizes are in 1/1200 inch whatever the resolution: 8.5 by 11 inches becomes 10200 by 13200.
// Automatic size uses the widest window, and its length drops from 42307 at 300 dpi to 17828 at
// 600 dpi.
TEST_F(Curlew, RobinWindowAndPreReadSizes) {
    openAs(robinConfig());
    struct Row {
        uint16_t dpi;
        uint16_t paper;
        double w, h;
        uint32_t width, length;
    } rows[] = {{300, PAPER_AUTO, 0, 0, 10368, 42307},
                {600, PAPER_AUTO, 0, 0, 10368, 17828},
                {300, PAPER_CUSTOM, 8.5, 11, 10200, 13200},
                {300, PAPER_BUSINESS_CARD, 0, 0, 10368, 4724}};
    for (const Row& r : rows) {
        ASSERT_EQ(settings(1, r.dpi, r.paper, r.w, r.h), QV_OK);
        ASSERT_EQ(dev->DoSetPreReadMode(), QV_OK);
        // A 16-character title comes first, then the values, with the width at byte 20 and the
        // length at byte 24, both big-endian.
        const std::vector<uint8_t> p = sim->lastDataOut(0x1D);
        ASSERT_EQ(p.size(), 32u);
        EXPECT_EQ(std::string(p.begin(), p.begin() + 16), "SET PRE READMODE");
        EXPECT_EQ(be32(p, 20), r.width) << r.paper;
        EXPECT_EQ(be32(p, 24), r.length) << r.paper;
        // The window has to carry the same size as the pre-read block, since both describe the
        // same sheet; a change to one calculation must be made to the other.
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
        EXPECT_EQ(dev->WindowInfo().width, r.width);
        EXPECT_EQ(dev->WindowInfo().length, r.length);
        EXPECT_EQ(dev->WindowInfo().compressionArgument, r.dpi == 600 ? 10 : 13);
    }
    ASSERT_EQ(settings(1, 300, 6), QV_OK); // a size the Robin has no window for
    // Both counts are taken before the refused calls. The unchanged numbers afterwards show that
    // the size is rejected before a command goes out.
    const size_t windows = countOpcode(0x24), diag = countOpcode(0x1D);
    EXPECT_EQ(dev->DoSetWindowInfo(), uint32_t(QV_ERR_PAGE_SIZE));
    EXPECT_EQ(dev->DoSetPreReadMode(), uint32_t(QV_ERR_PAGE_SIZE));
    EXPECT_EQ(countOpcode(0x24), windows);
    EXPECT_EQ(countOpcode(0x1D), diag);
}

TEST_F(Curlew, FirstReadDateShortAndGmtForms) {
    openAs(ravenConfig());
    ASSERT_EQ(dev->SetSelfTestDate(26, 12, 19, 13, 5, 59), QV_OK);
    // Sixteen title bytes plus seven date bytes make 23, which is also the length in byte 4 of the
    // command. The date starts with a zero byte ahead of the two-digit year.
    std::vector<uint8_t> expect(16 + 7);
    std::memcpy(expect.data(), "FIRST READ DATE ", 16);
    const uint8_t date[7] = {0, 26, 12, 19, 13, 5, 59};
    std::memcpy(expect.data() + 16, date, 7);
    EXPECT_EQ(sim->lastDataOut(0x1D), expect);
    EXPECT_EQ(lastCdb(0x1D)[4], 23);

    // The last four bytes are a signed big-endian offset in seconds: FF FF 81 70 is -32400, or
    // nine hours, so a zone east of Greenwich is written as a negative number.
    const uint8_t gmt[10] = {26, 12, 19, 13, 5, 59, 0xFF, 0xFF, 0x81, 0x70}; // nine hours east
    ASSERT_EQ(dev->SetSelfTestDateGMT(gmt), QV_OK);
    // The GMT form is the short form with the offset appended, so the earlier expectation is
    // extended and not rebuilt: 23 + 4 = 27 bytes.
    expect.insert(expect.end(), gmt + 6, gmt + 10);
    EXPECT_EQ(sim->lastDataOut(0x1D), expect);
    EXPECT_EQ(lastCdb(0x1D)[4], 27);
}

// The long form needs both the support bit, 0x10 in byte 120 of the vendor page, and a late enough
// revision. 0H00 has the bit but is too old, and 0J00 is newer but lacks the bit; both get 23
// bytes.
TEST_F(Curlew, OpeningPicksTheDateFormByGmtSupportAndRevision) {
    struct Row {
        const char* fw;
        bool gmt;
        size_t length;
    } rows[] = {{"0H00", true, 23}, {"0h01", true, 27}, {"0J00", false, 23}};
    for (const Row& r : rows) {
        SimConfig cfg = ravenConfig(r.fw);
        cfg.vendorPage[120] = r.gmt ? 0x10 : 0;
        openAs(cfg);
        // Stays 0 if opening sent neither form, so a missing date command fails the comparison
        // too. The loop looks at lengths because other diagnostic commands share opcode 0x1D.
        size_t length = 0;
        for (const auto& c : sim->cdbs())
            if (c[0] == 0x1D && (c[4] == 23 || c[4] == 27)) length = c[4];
        EXPECT_EQ(length, r.length) << r.fw;
        dev->ReleaseDevice();
    }
}

// Times are coded in steps of 15 minutes: 30 gives 2 and 1890 gives 126. Three minutes has its own
// code, 127, with 6 as second byte. Twenty minutes is no multiple of 15, so the stored value
// stays. Switching off sets bit 7: the Raven keeps the time beside it (0x82), the Robin sends a
// bare 0x80.
TEST_F(Curlew, PowerOffCodes) {
    struct Row {
        bool robin, off;
        uint32_t minutes;
        uint8_t value, second;
    } rows[] = {{false, false, 30, 2, 30},  {false, false, 3, 127, 6},   {false, false, 20, 0x04, 30},
                {true, true, 30, 0x80, 30}, {false, true, 30, 0x82, 30}, {false, false, 1890, 126, 30}};
    for (const Row& r : rows) {
        openAs(r.robin ? robinConfig() : ravenConfig());
        // Known starting values, so a kept setting can be told from a written one: the 0x04 of the
        // 20-minute row and the second byte 30 are these.
        sim->setPowerOff(0x04, 30);
        ASSERT_EQ(dev->DoSetPowerOff(r.off, r.minutes), QV_OK);
        EXPECT_EQ(sim->powerOffValue(), r.value) << r.minutes;
        const std::vector<uint8_t> p = sim->lastDataOut(0x1D);
        ASSERT_EQ(p.size(), 18u);
        EXPECT_EQ(p[17], r.second);
        dev->ReleaseDevice();
    }
}

TEST_F(Curlew, BatterySaveKeepsOutOfRangeTimesAndRobinBytesCarryBitSeven) {
    openAs(robinConfig());
    // Starts at 15 without bit 7. The times 0 and 127 are out of range, so the 15 is written back,
    // but with the bit added: 0x0F becomes 0x8F.
    sim->setBatterySave(0x0F, 1);
    ASSERT_EQ(dev->DoSetBatterySave(false, 0), QV_OK);
    EXPECT_EQ(sim->batterySaveValue(), 0x8F);
    ASSERT_EQ(dev->DoSetBatterySave(false, 127), QV_OK);
    EXPECT_EQ(sim->batterySaveValue(), 0x8F);
    ASSERT_EQ(dev->DoSetBatterySave(false, 20), QV_OK);
    EXPECT_EQ(sim->batterySaveValue(), 0x80 | 20);
    // Switching the function off drops the 20 passed along with it and leaves just bit 7.
    ASSERT_EQ(dev->DoSetBatterySave(true, 20), QV_OK);
    EXPECT_EQ(sim->batterySaveValue(), 0x80);
    // Both outputs are required: a valid first pointer does not save the call when the second is
    // null.
    uint8_t v = 0;
    EXPECT_EQ(dev->DoGetBatterySaveTime(&v, nullptr), uint32_t(QV_ERR_BAD_ARGUMENT));
}

// The last five digits are kept and the leading part turns into one letter from 10 upwards:
// 1000007 gives A00007 and 2512345 gives T12345. The letters have gaps, as a plain count from A at
// 10 would reach P at 25. Small numbers are padded with zeros, and 3000000 is past the letters and
// gives dashes.
TEST_F(Curlew, SerialTextAndDeviceId) {
    EXPECT_EQ(QVDevCtlCurlew::SerialText(2512345), "T12345");
    EXPECT_EQ(QVDevCtlCurlew::SerialText(3000000), "------");
    EXPECT_EQ(QVDevCtlCurlew::SerialText(42), "000042");
    SimConfig cfg = ravenConfig();
    cfg.deviceSerial = 1000007;
    cfg.serialPrefix = "QVRX";
    openAs(cfg);
    EXPECT_STREQ(dev->SerialNumberText(), "QVRXA00007");
}

TEST_F(Curlew, ShortEepromReadLeavesNoImage) {
    SimConfig cfg = ravenConfig();
    openAs(cfg);
    // Opening has already read the EEPROM, so there is an earlier image that the failed read below
    // must discard. A stale one would otherwise be open to the write that follows.
    ASSERT_NE(dev->EepromImage(), nullptr);
    sim->eeprom().resize(500);
    EXPECT_EQ(dev->DoReadROMInfo(), uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(dev->EepromImage(), nullptr);
    EXPECT_EQ(dev->DoWriteROMInfo(2, 0x86), uint32_t(QV_ERR_BAD_ARGUMENT));
}

TEST_F(Curlew, UpdateTableSkipsCommentsAndShortRecords) {
    plugAs(ravenConfig());
    CSVDeviceInfo rec{};
    std::strcpy(rec.key, "QVRXA00007");
    // Three answers are told apart: -1 when no table has been set, 1 when the table has no usable
    // record for the key, and 0 when the values were filled in.
    EXPECT_EQ(dev->GetValueFromCSV(&rec), -1);
    // None of these lines may match: the first is a comment although its key and nine values are
    // right, the second has eight values, and the third belongs to another key.
    dev->SetCSVTable("; QVRXA00007,1,2,3,4,5,6,7,8,9\n"
                     "  QVRXA00007,1,2,3,4,5,6,7,8\n"
                     "QVRXA00008,1,2,3,4,5,6,7,8,9\n");
    EXPECT_EQ(dev->GetValueFromCSV(&rec), 1);
    // Spaces and tabs around a record are ignored, and the values are hexadecimal with one or two
    // digits: 86 becomes 0x86 and c becomes 0x0C.
    dev->SetCSVTable("\tQVRXA00007,86,4,9,8,88,c,8,1f,19  \n");
    ASSERT_EQ(dev->GetValueFromCSV(&rec), 0);
    const uint8_t want[9] = {0x86, 0x04, 0x09, 0x08, 0x88, 0x0C, 0x08, 0x1F, 0x19};
    EXPECT_EQ(std::memcmp(rec.values, want, 9), 0);
}

// At 300 dpi, 1772 is the smallest size that counts. The paper setting matters just as much: with
// paper code 1 even 3000 is refused, and the multi-scan loop is off as well.
TEST_F(Curlew, CarrierSheetSizeAtTheEdges) {
    openAs(robinConfig());
    ASSERT_EQ(settings(1, 300, PAPER_AUTO), QV_OK);
    EXPECT_TRUE(dev->IsA3CarrierSheetSize(1772));
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(1771));
    EXPECT_TRUE(dev->isMultiScan());
    ASSERT_EQ(settings(1, 300, 1), QV_OK);
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(3000));
    EXPECT_FALSE(dev->isMultiScan());
}

// The pairing state lives in the caller's flag, which each call reads and updates. A half is
// remembered until its partner arrives, and either half may come first.
TEST_F(Curlew, CarrierSheetHalvesPairAcrossPages) {
    plugAs(robinConfig());
    A3PairFlag flag = A3PairFlag::None;
    QV_SCAN_PARAMS half1{1, 1, 0, 0, 0}, half2{1, 2, 0, 0, 0}, plain{0, 0, 0, 0, 0}, small{1, 1, 2, 0, 0};
    ASSERT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(half1, &flag), QV_OK);
    EXPECT_EQ(flag, A3PairFlag::FirstHalfSeen);
    EXPECT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(half1, &flag), 87u) << "the same half twice";
    // The pair still completes after the error above, so a rejected page leaves the remembered
    // half in place.
    ASSERT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(half2, &flag), QV_OK);
    EXPECT_EQ(flag, A3PairFlag::Complete);
    // A completed pair does not block the next one: the second half alone starts a new wait.
    ASSERT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(half2, &flag), QV_OK);
    EXPECT_EQ(flag, A3PairFlag::SecondHalfSeen);
    // The second half is still waiting, so an ordinary page cannot come in between and gets 86, a
    // different code from the 87 of a repeated half.
    EXPECT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(plain, &flag), 86u);
    EXPECT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(small, &flag), 86u);
    flag = A3PairFlag::None;
    ASSERT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(half1, &flag, true), QV_OK);
    EXPECT_EQ(flag, A3PairFlag::None) << "separate mode never starts a pair";
}

TEST_F(Curlew, PreviousSheetWaitGivesUpAfterTwoMinutesOnTheClock) {
    openAs(ravenConfig());
    // A negative count keeps the sheet in the path for good, so the wait can end just by its time
    // limit. That limit is measured on the fixture's clock.
    sim->setPaperEndBusyChecks(-1);
    const uint64_t start = clock.nowMillis();
    EXPECT_EQ(dev->DoEndPaperCheck(false), uint32_t(QV_ERR_STATUS_NOT_GOOD));
    EXPECT_GT(clock.nowMillis() - start, 120000u);
    // The simulator still reports the sheet, yet with true as argument the check does not fail.
    EXPECT_EQ(dev->DoEndPaperCheck(true), QV_OK);

    sim->setPaperEndBusyChecks(3); // the sheet leaves after three checks
    EXPECT_EQ(dev->DoEndPaperCheck(false), QV_OK);
}

// Qualifiers 0x0D and 0x08 are replaced by 3 when bit 7 of status byte 3 says the feeder is empty.
// With that bit clear, 0x0D stays as it is, and 0x13 is kept even with the bit set.
TEST_F(Curlew, SenseQualifiersOfAnEmptyFeederAreReadAgainFromTheStatus) {
    struct Row {
        uint8_t qualifier, status3, expect;
    } rows[] = {{0x0D, 0x80, 3}, {0x08, 0x80, 3}, {0x0D, 0x00, 0x0D}, {0x13, 0x80, 0x13}};
    openAs(ravenConfig());
    for (const Row& r : rows) {
        sim->setHardwareStatusByte(3, r.status3);
        sim->forceCheckCondition(3, 0, r.qualifier);
        EXPECT_EQ(dev->TestUnitReady(), uint32_t(QV_ERR_STATUS_NOT_GOOD));
        // The failed ready check comes first; the sense data read here must already carry the
        // corrected qualifier.
        QVPetrel_SENSE s{};
        ASSERT_EQ(dev->RequestSense(&s), QV_OK);
        EXPECT_EQ(s.senseQualifier, r.expect) << int(r.qualifier);
    }
}

namespace {

// A Robin with its sheets in the feeder, ready for a batch.
struct RobinBatch : Curlew {
    // The base set-up must run before the scanner is opened. Paper code 1 keeps the multi-scan
    // loop out, so these tests run the loop that takes one sheet at a time.
    void SetUp() override {
        Curlew::SetUp();
        openAs(robinConfig());
        ASSERT_EQ(settings(1, 300, 1), QV_OK);
    }
    void load(int n, int height = 48) {
        for (int i = 0; i < n; ++i)
            sim->addSheet(makeSheet(64, height, 1 + i, false));
    }
    // Counts in a copy of the list, so events that arrive during the count cannot disturb it.
    size_t eventCount(uint32_t code) {
        const auto events = host.eventsCopy();
        return size_t(std::count(events.begin(), events.end(), code));
    }
};

} // namespace

TEST_F(RobinBatch, WithoutContinuousScanOneSheetIsScannedAndTheBatchEnds) {
    // Two sheets, though one is expected: the second has to stay in the feeder when continuous
    // scan is off.
    load(2);
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    ASSERT_EQ(host.completes.size(), 1u);
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.pages[0].multiFeed, -1);
    EXPECT_EQ(host.pages[0].a3Info.a3Half, 0);
    EXPECT_EQ(dev->ScannedPaperCount(), 1u);
    EXPECT_EQ(eventCount(EVT_LOAD_PAPER), 1u);
}

TEST_F(RobinBatch, ContinuousScanTakesEachInsertedSheetUntilProcessingCatchesUp) {
    host.continuousScan = 1;
    load(3);
    std::atomic<bool> caughtUp{false};
    std::atomic<int> emptyPolls{0};
    // Pages stay outstanding until the feeder has been seen empty a few times.
    host.fileIndex = [&]() -> uint32_t {
        // A non-zero result means pages are still being processed, which keeps the batch open.
        // Polls count just while the feeder is empty, so the fourth such poll flips the flag and
        // the three sheets are taken before that.
        if (sim->sheetsInHopper() == 0 && ++emptyPolls > 3) caughtUp = true;
        return caughtUp ? 0 : 1;
    };
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.completes.size(), 1u);
    EXPECT_EQ(host.pages.size(), 3u);
    EXPECT_EQ(eventCount(EVT_BUTTON_AT_IMAGE_PROCESSING), 0u);
}

TEST_F(RobinBatch, ScanButtonWhileWaitingStopsTakingSheets) {
    host.continuousScan = 1;
    load(3);
    host.onPage = [&](size_t n) {
        // Pressed while the first page is handed over, with two sheets still in the feeder. The
        // four non-zero answers below leave the driver time to notice the button before processing
        // catches up.
        if (n == 1) sim->pressScanButton();
    };
    std::atomic<int> polls{0};
    host.fileIndex = [&]() -> uint32_t { return ++polls > 4 ? 0 : 1; };
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.pages.size(), 1u) << "no sheet is taken once the button was seen";
    EXPECT_EQ(eventCount(EVT_BUTTON_AT_IMAGE_PROCESSING), 1u);
}

TEST_F(RobinBatch, StopWhileWaitingEndsNormally) {
    host.continuousScan = 1;
    host.fileIndex = [] { return 1u; }; // never caught up
    load(1);
    // Since the file index never reaches zero, this stop is what ends the wait. It counts as a
    // normal end: no error, one completion, and the page already delivered is kept.
    host.onPage = [&](size_t) { dev->StopScan(); };
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.completes.size(), 1u);
    EXPECT_EQ(host.pages.size(), 1u);
}

TEST_F(RobinBatch, EmptyFeederOnTheFirstSheetIsReportedAndNothingHandedOn) {
    // No sheet was loaded, so the first feed fails. The scanning flag must be cleared on this path
    // too, or the device would look busy afterwards.
    runBatch();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0], QV_OK);
    EXPECT_TRUE(host.pages.empty());
    EXPECT_FALSE(dev->Scanning());
}

namespace {

struct RobinCarrierSheet : RobinBatch {
    FakeImages images;
    void SetUp() override {
        RobinBatch::SetUp();
        // Long page: the one-sheet loop (automatic size runs the multi-scan loop).
        ASSERT_EQ(settings(1, 300, PAPER_LONG), QV_OK);
        // The fake image services will report a first half on a carrier sheet of type 1; tests
        // change these fields between batches to get another kind of sheet.
        images.halfCode = 1;
        images.csType = 1;
        host.images = &images;
        host.csProcessMode = 1;
    }
    // Runs one batch and gives the A3-half byte its page went with.
    int nextBatchHalfByte() {
        // The host collects across batches, so the lists are emptied first. The result is -1
        // unless exactly one page came, which cannot be confused with a real half byte of 0 or 1.
        host.pages.clear();
        host.completes.clear();
        runBatch();
        EXPECT_TRUE(host.errors.empty());
        return host.pages.size() == 1 ? host.pages[0].a3Info.a3Half : -1;
    }
};

} // namespace

TEST_F(RobinCarrierSheet, FirstHalfWaitsForItsPartnerAcrossBatches) {
    // A height of 1800 is above the 1772 needed for a carrier sheet at 300 dpi. Each of the three
    // batches takes one sheet, and the pending half is kept in the device between them.
    load(3, 1800);
    EXPECT_EQ(nextBatchHalfByte(), 1);
    EXPECT_EQ(dev->A3CarrierSheetHalf(), 1);
    EXPECT_EQ(nextBatchHalfByte(), 0) << "the second half clears the flag";
    EXPECT_EQ(dev->A3CarrierSheetHalf(), 0);
    images.csType = 2; // the small carrier sheet never waits for a partner
    EXPECT_EQ(nextBatchHalfByte(), 0);
    EXPECT_EQ(dev->A3CarrierSheetHalf(), 0);
}

TEST_F(RobinCarrierSheet, PendingHalfHoldsTheNextSheetUntilItIsClearedFromOutside) {
    host.continuousScan = 1;
    load(2, 1800);
    std::atomic<int> polls{0};
    // 99 is a count the two-sheet feeder cannot give, so the check below also fails if the third
    // poll never happens.
    std::atomic<size_t> sheetsWhileHeld{99};
    host.fileIndex = [&]() -> uint32_t {
        const int n = ++polls;
        if (n == 3) {
            sheetsWhileHeld = sim->sheetsInHopper();
            dev->DeleteLastScannedA3SheetImageForRobin(); // the partner will not come
        }
        // Both conditions are needed: the batch may end once the feeder is empty, but not before
        // the pending half has been dropped at the third poll.
        return sim->sheetsInHopper() == 0 && n > 3 ? 0 : 1;
    };
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(sheetsWhileHeld, 1u) << "no sheet is taken while a half is pending";
    ASSERT_EQ(host.pages.size(), 2u);
    EXPECT_EQ(host.pages[0].a3Info.a3Half, 1);
    // Without the drop this page would have completed the pair and carried 0, as in the test
    // above.
    EXPECT_EQ(host.pages[1].a3Info.a3Half, 1) << "a fresh first half after the drop";
}
