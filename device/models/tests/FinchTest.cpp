// The Finch family's commands, stored values, firmware check and windows against the simulator's
// raw-line persona in its Finch mode.

#include "PetrelFixture.h"
#include "RawLineFirmwareFile.h"

#include "qv/device/QVDevCtlFinch.h"
#include "qv/scannersim/RawLineSim.h"
#include "qv/testing/TestEnv.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

struct Finch : SimDeviceFixture<QVDevCtlFinch> {
    std::shared_ptr<RawLineSim> raw = std::make_shared<RawLineSim>(&clock);
    std::string firmware;

    void SetUp() override {
        host.working = qv::testing::makeTempDir("scan");
        const std::string share = qv::testing::makeTempDir("share");
        ::setenv("QV_SHARE_DIR", share.c_str(), 1);
        firmware = share + "/QvhResident/Firmware";
        std::filesystem::create_directories(firmware);
    }
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        ::unsetenv("QV_SHARE_DIR");
    }
    void plugAs(uint16_t pid = kFinchProductId) {
        SimConfig c;
        c.productId = pid;
        c.productName = pid == kFinchiProductId ? "Quvindra Finchi " : "Quvindra Finch  ";
        plug(c);
        sim->setProtocol(raw);
        raw->setFinchMode(true);
        raw->setFeederReply({0x40, 0, 0, 0}); // an empty paper path
        raw->setProduct(c.productName, "0100");
        const uint8_t type = pid == kFinchiProductId ? 31 : 30;
        dev->SetHardwareType(type);
        host.hardwareType = type;
    }
    void openAs(uint16_t pid = kFinchProductId) {
        plugAs(pid);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    void setSecond(uint64_t second) {
        const uint64_t want = second * 1000000;
        ASSERT_GE(want, clock.nowMicros());
        clock.advanceMicros(want - clock.nowMicros());
    }
    std::vector<uint8_t> sentWindow() const {
        const auto data = raw->dataOf(0xD1);
        return data.empty() ? std::vector<uint8_t>() : data.front();
    }
    static uint32_t be(const std::vector<uint8_t>& d, size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | d[at + i];
        return v;
    }
    void putFirmware(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(firmware + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    size_t count(uint8_t code) const {
        const auto f = raw->frames();
        return size_t(std::count(f.begin(), f.end(), code));
    }
    size_t thermistorReads() const {
        const auto f = raw->frames();
        return size_t(std::count(f.begin(), f.end(), uint8_t(0xB5)));
    }
};

// The window descriptors: fixed widths by resolution, and the calibration windows' lines and
// resolution fields.
TEST_F(Finch, WindowDescriptorsCarryTheFixedWidths) {
    openAs();
    raw->setWideLines(true); // the Finch's widths do not follow the wide-line flag
    Wren_DEVICE_STATUS status;
    ASSERT_EQ(dev->GetHardwareStatus(&status), QV_OK);
    struct Case {
        uint16_t xRes;
        uint32_t kind, length;
        uint32_t xField, yField, width, lines, perTransfer, field58;
    };
    const Case cases[] = {
        {300, WrenWndScan, 0, 300, 300, 3160, 3508, 64, 0},
        {301, WrenWndScan, 0, 301, 300, 5360, 3508, 64, 0},
        {400, WrenWndAgcRead, 0, 600, 600, 5360, 1, 1, 600},
        {300, WrenWndShadingRead, 0, 300, 800, 3160, 3508, 64, 300},
        {300, WrenWndShadingSend, 6320, 300, 800, 3160, 3508, 64, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.xRes);
        Wren_WINDOW_INFO w;
        w.xResolution = c.xRes;
        w.yResolution = 300;
        w.lines = 3508;
        w.linesPerTransfer = 64;
        ASSERT_EQ(dev->SetWindow(&w, c.kind, c.length), QV_OK);
        const std::vector<uint8_t> d = sentWindow();
        ASSERT_EQ(d.size(), 72u);
        EXPECT_EQ(be(d, 10, 2), c.xField);
        EXPECT_EQ(be(d, 12, 2), c.yField);
        EXPECT_EQ(be(d, 22, 4), c.width);
        EXPECT_EQ(be(d, 26, 4), c.lines);
        EXPECT_EQ(d[34], c.kind == WrenWndScan ? 8 : 16);
        EXPECT_EQ(uint32_t(d[52] | d[53] << 8), c.perTransfer);
        EXPECT_EQ(uint32_t(d[58] | d[59] << 8), c.field58);
        EXPECT_EQ(d[49], c.kind == WrenWndScan ? 0x80 : 0);
    }
}

// The feeder word keeps the Finch's bits, and a press reported once is held for 3 seconds with its
// second state.
TEST_F(Finch, TheFeederWordHoldsTheScanButtonForThreeSeconds) {
    openAs();
    Wren_ADF_INFO adf;
    raw->setFeederReply({0xFF, 0xFF, 0, 0});
    ASSERT_EQ(dev->GetADFInformation(&adf), QV_OK);
    EXPECT_EQ(adf.word, 0xF7F2);
    dev->ClearButtonHold();

    setSecond(100);
    raw->setFeederReply({0x00, 0x05, 0, 0}); // the button with its second state
    adf.word = 0;
    ASSERT_EQ(dev->GetADFInformation(&adf), QV_OK);
    EXPECT_EQ(adf.word, kWrenAdfScanButton | kFinchAdfSecondState);
    EXPECT_EQ(dev->ButtonTime(), 100u);
    setSecond(102);
    raw->setFeederReply({0x00, 0x00, 0, 0});
    adf.word = 0;
    ASSERT_EQ(dev->GetADFInformation(&adf), QV_OK);
    EXPECT_EQ(adf.word, kWrenAdfScanButton | kFinchAdfSecondState);
    setSecond(104);
    adf.word = 0;
    ASSERT_EQ(dev->GetADFInformation(&adf), QV_OK);
    EXPECT_EQ(adf.word, 0);
    EXPECT_EQ(dev->ButtonTime(), 0u);
    // The caller's bits the Finch keeps.
    adf.word = 0xFFFF;
    ASSERT_EQ(dev->GetADFInformation(&adf), QV_OK);
    EXPECT_EQ(adf.word, 0x080D);
}

// The image length flags, the over-scan byte by model and paper, and the two error rows of the Finch.
TEST_F(Finch, FlagsOverScanAndErrorRowsAreTheFinchs) {
    openAs(kFinchiProductId);
    raw->setImageLengthReply({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
    Wren_ADF_IMAGE_INFO info;
    ASSERT_EQ(dev->GetImageLenInfo(&info), QV_OK);
    EXPECT_EQ(info.words[0], kFinchImageFlagStopped);

    const QV_PROP autoSize[] = {prop16(PROP_PAPER_SIZE, PAPER_AUTO)};
    ASSERT_EQ(dev->WriteProps(autoSize, 1), QV_OK);
    ASSERT_EQ(dev->ModeSelectOverScan(true), QV_OK);
    EXPECT_EQ(raw->dataOf(0xB3), (std::vector<std::vector<uint8_t>>{{0x07}}));
    const QV_PROP a4[] = {prop16(PROP_PAPER_SIZE, PAPER_CUSTOM)};
    ASSERT_EQ(dev->WriteProps(a4, 1), QV_OK);
    ASSERT_EQ(dev->ModeSelectOverScan(true), QV_OK);
    EXPECT_EQ(raw->dataOf(0xB3), (std::vector<std::vector<uint8_t>>{{0x03}}));

    EXPECT_EQ(QVDevCtlFinch::GetProperError(0x48), 0xD0040060u);
    EXPECT_EQ(QVDevCtlFinch::GetProperError(0x49), 0xD0040070u);
    EXPECT_EQ(QVDevCtlWren::GetProperError(0x48), 0xD004001Au);
    EXPECT_EQ(QVDevCtlFinch::GetProperError(0x42), QV_ERR_NO_PAPER);
    // A refused command explained by the status takes the Finch's row.
    raw->setErrorCode(0x48);
    EXPECT_EQ(dev->LampControl(true), 0xD0040060u);
}

TEST_F(Finch, TheFinchsOverScanByteIgnoresThePaperSize) {
    openAs(kFinchProductId);
    const QV_PROP autoSize[] = {prop16(PROP_PAPER_SIZE, PAPER_AUTO)};
    ASSERT_EQ(dev->WriteProps(autoSize, 1), QV_OK);
    ASSERT_EQ(dev->ModeSelectOverScan(true), QV_OK);
    EXPECT_EQ(raw->dataOf(0xB3), (std::vector<std::vector<uint8_t>>{{0x03}}));
}

// The counters, the adjustment codings and the date of first use.
TEST_F(Finch, StoredValuesDecodeAsTheFinchKeepsThem) {
    openAs();
    raw->setMainEeprom(48, {0x10, 0x27});
    raw->setMainEeprom(60, {0x01, 0x05});
    raw->setMainEeprom(124, {0x02, 0x00});
    raw->setMainEeprom(38, {0x40, 0x42, 0x0F, 0x00});
    uint32_t total = 0, roller = 0, pad = 0;
    ASSERT_EQ(dev->DoGetCount(&total, &roller, &pad), QV_OK);
    EXPECT_EQ(total, 1000000u);
    EXPECT_EQ(roller, 75536u);
    EXPECT_EQ(pad, 5u + 256u * 2u);
    EXPECT_EQ(dev->DoGetCount(&total, nullptr, &pad), QV_ERR_BAD_ARGUMENT);

    raw->setMainEeprom(53, {0x9A});
    raw->setMainEeprom(56, {0x83}); // +3 on every Finch model
    raw->setMainEeprom(9, {0});
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    const Wren_PARA_FROM_EEPROM& p = dev->ParamsFromEEPROM();
    EXPECT_EQ(p.frontFineOffset, -24);
    EXPECT_EQ(p.of2, -12);
    EXPECT_EQ(p.mf2, 3);
    EXPECT_EQ(p.mb2, 3);

    // A date of first use already present stays.
    raw->setMainEeprom(96, {24, 7, 1});
    const int commits = raw->commits();
    ASSERT_EQ(dev->SetFirstReadDate(), QV_OK);
    EXPECT_EQ(raw->commits(), commits);
    EXPECT_EQ(raw->committedEeprom()[96], 24);
    EXPECT_EQ(raw->committedEeprom()[97], 7);
    EXPECT_EQ(raw->committedEeprom()[98], 1);
}

// The temperature correction: no thermistor read without a reference, 5 below 7, 0 from 7, and a
// failed sensor refused with the record's stored part unchanged.
TEST_F(Finch, TheTemperatureCorrectionFollowsTheThermistor) {
    openAs();
    struct Case {
        uint8_t reference, reading;
        uint32_t result;
        bool read;
        int8_t mf3;
    };
    const Case cases[] = {
        {0, 3, QV_OK, false, 0}, {0xFF, 3, QV_OK, false, 0}, {30, 6, QV_OK, true, 5},
        {30, 7, QV_OK, true, 0}, {30, 0, QV_OK, true, 5},    {30, 0xFF, QV_ERR_INSIDE_DEVICE, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "reference " << int(c.reference) << " reading " << int(c.reading));
        raw->setMainEeprom(9, {c.reference});
        raw->setMainEeprom(163, {c.reading}); // a stored value that changes with the case
        raw->setThermistor(c.reading);
        const uint8_t shadingBefore = dev->ParamsFromEEPROM().frontShading[0];
        const size_t before = thermistorReads();
        EXPECT_EQ(dev->GetParamsFromEEPROM(), c.result);
        EXPECT_EQ(thermistorReads() - before, c.read ? 1u : 0u);
        EXPECT_EQ(dev->ParamsFromEEPROM().mf3, c.mf3);
        EXPECT_EQ(dev->ParamsFromEEPROM().mb3, c.mf3);
        if (c.result == QV_OK) {
            EXPECT_EQ(dev->ParamsFromEEPROM().frontShading[0], c.reading);
            EXPECT_EQ(dev->ParamsFromEEPROM().referenceTemperature, c.reference);
        } else {
            EXPECT_EQ(dev->ParamsFromEEPROM().frontShading[0], shadingBefore);
        }
    }
}

} // namespace

namespace {

// The open sequence: the event record taken and committed, and the job ended last.
TEST_F(Finch, OpeningTakesTheEventRecordAndEndsTheJob) {
    plugAs();
    raw->setMainEeprom(190, {0x01});
    raw->setMainEeprom(127, {0x10});
    const int commits = raw->commits();
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(raw->committedEeprom()[190], 0);
    EXPECT_GT(raw->commits(), commits);
    EXPECT_EQ(raw->frames().back(), 0x65);
}

// The requested window has no rounding; the automatic size differs by model and resolution.
TEST_F(Finch, RequestedWindowsFollowTheModelAndPaper) {
    struct Case {
        uint16_t pid, res;
        uint32_t paper;
        uint32_t pixels, lines;
    };
    const Case cases[] = {
        {kFinchProductId, 300, 1, 2480, 3508},
        {kFinchiProductId, 600, PAPER_AUTO, 5184, 8914},
        {kFinchiProductId, 300, PAPER_AUTO, 2592, 10576},
        {kFinchProductId, 300, PAPER_AUTO, 2592, 4456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "product " << c.pid << " at " << c.res << " paper " << c.paper);
        plugAs(c.pid);
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, c.res),
                                prop16(PROP_Y_RES, c.res), prop16(PROP_PAPER_SIZE, c.paper)};
        ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
        EXPECT_EQ(dev->RequestedWindow().pixelsPerLine, c.pixels);
        EXPECT_EQ(dev->RequestedWindow().lines, c.lines);
    }
    const QV_PROP card[] = {prop16(PROP_PAPER_SIZE, PAPER_BUSINESS_CARD)};
    ASSERT_EQ(dev->WriteProps(card, 1), QV_OK);
    EXPECT_EQ(dev->DoSetWindowInfo(), QV_ERR_PAGE_SIZE);
}

// The raw lines: the window, the extension, two lines and the top margins unless over-scan is on;
// the scanner is told to over-scan either way.
TEST_F(Finch, RawWindowsAddTheExtensionAndTheMargins) {
    openAs();
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic size" : "A4");
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                                prop16(PROP_PAPER_SIZE, automatic ? PAPER_AUTO : 1u)};
        ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
        ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
        EXPECT_EQ(raw->dataOf(0xB3), (std::vector<std::vector<uint8_t>>{{0x03}}));
        EXPECT_EQ(dev->OverScan(), automatic);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
        ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
        dev->CalcRawWindowInfo();
        const Finch_WINDOW_INFO& f = dev->FinchRawWindow(0);
        EXPECT_EQ(f.extensionLines, 2628u);
        EXPECT_EQ(f.topMarginLines, 77u);
        EXPECT_EQ(f.smallMarginLines, 9u);
        EXPECT_EQ(f.lines20mm, 237u);
        EXPECT_EQ(f.bytesPerLine, 8912u);
        EXPECT_EQ(f.linesPerTransfer, 524288u / 8912u);
        EXPECT_EQ(f.lines, automatic ? 4456u + 2628u + 2u : 6292u);
    }
}

// Pages between 150 and 400 mm with automatic size are A3 carrier-sheet halves.
TEST_F(Finch, CarrierSheetHalvesAreToldByTheirLength) {
    openAs();
    const QV_PROP list[] = {prop16(PROP_Y_RES, 300), prop16(PROP_PAPER_SIZE, PAPER_AUTO)};
    ASSERT_EQ(dev->WriteProps(list, 2), QV_OK);
    EXPECT_TRUE(dev->IsA3CarrierSheetSize(1800));
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(1760));
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(0));
    const QV_PROP a4[] = {prop16(PROP_PAPER_SIZE, 1)};
    ASSERT_EQ(dev->WriteProps(a4, 1), QV_OK);
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(1800));
}

// The tone table: 256 little-endian words, the top one 0xFF00, sent in one transfer.
TEST_F(Finch, TheToneTableIsSentAsWords) {
    openAs();
    ASSERT_EQ(dev->DoSendLUTTable(), QV_OK);
    const auto sent = raw->dataOf(0xC5);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 512u);
    EXPECT_EQ(sent[0][0], 0);
    EXPECT_EQ(sent[0][1], 0);
    EXPECT_EQ(sent[0][510], 0x00);
    EXPECT_EQ(sent[0][511], 0xFF);
    // Entry 128 of the 1.8 gamma: trunc(255 × (128/255)^(1/1.8) + 0.5) = 174.
    EXPECT_EQ(sent[0][256], 0x00);
    EXPECT_EQ(sent[0][257], 174);
}

} // namespace

namespace {

// The firmware check: nothing sent to a scanner on the file's revision or newer, a damaged file
// refused before the loader is entered, the error flag after the switch a failure, and no file
// needed by a scanner that runs its own firmware.
TEST_F(Finch, TheFirmwareIsCheckedBeforeAnyByteIsSent) {
    struct Case {
        const char* what;
        bool running;
        const char* scannerRevision;
        std::vector<uint8_t> file; // empty: no file
        bool flagAfterSwitch;
        uint32_t result;
        int downloads;
    };
    const Case cases[] = {
        {"same revision", true, "0200", firmwareFile("0200"), false, QV_OK, 0},
        {"newer scanner", true, "0300", firmwareFile("0200"), false, QV_OK, 0},
        {"older scanner", true, "0100", firmwareFile("0200"), false, QV_OK, 1},
        {"boot ROM", false, "0100", firmwareFile("0200"), false, QV_OK, 1},
        {"one byte short", true, "0100", firmwareFile("0200", 0, 65792), false, QV_ERR_WREN_FIRMWARE, 0},
        {"one byte long", true, "0100", firmwareFile("0200", 0, 65794), false, QV_ERR_WREN_FIRMWARE, 0},
        {"checksum off", true, "0100", firmwareFile("0200", 1), false, QV_ERR_WREN_FIRMWARE, 0},
        {"error flag after the switch", false, "0100", firmwareFile("0200"), true, QV_ERR_WREN_FIRMWARE, 1},
        {"no file, own firmware", true, "0100", {}, false, QV_OK, 0},
        {"no file, boot ROM", false, "0100", {}, false, QV_ERR_WREN_FIRMWARE, 0},
    };
    plugAs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(firmware);
        std::filesystem::create_directories(firmware);
        if (!c.file.empty()) putFirmware("Finch_0200.nal", c.file);
        putFirmware("Finchi_0900.nal", firmwareFile("0900")); // another model's file
        raw->setProduct("Quvindra Finch  ", c.scannerRevision);
        raw->setMainFirmware(c.running, c.running);
        raw->setErrorFlagAfterSwitch(c.flagAfterSwitch);
        const int downloads = raw->downloads();
        const size_t loaderEntries = count(0x17), sends = count(0x06);
        EXPECT_EQ(dev->CreateDevice(), c.result);
        EXPECT_EQ(raw->downloads() - downloads, c.downloads);
        if (c.result != QV_OK && c.downloads == 0) {
            EXPECT_EQ(count(0x17), loaderEntries) << "the loader was entered";
            EXPECT_EQ(count(0x06), sends) << "firmware bytes were sent";
        }
        if (dev->DeviceOpened()) dev->ReleaseDevice();
    }
}

} // namespace

namespace {

constexpr uint8_t kNoPaper = 0x40, kCoverOpen = 0x20;

// A factory AGC parameter of offset and gain, as the scanner stores it.
std::vector<uint8_t> factoryAgc(int offset, int gain) {
    std::vector<uint8_t> a(28, 0);
    a[4] = a[6] = uint8_t(offset >> 8);
    a[5] = a[7] = uint8_t(offset);
    a[11] = a[13] = uint8_t(gain);
    return a;
}

// The calibration made when the scanner opens, kept current by the idle poll: it expires 300 s
// after it was made, a temperature change marks it at once and drops it 300 s later.
TEST_F(Finch, TheIdlePollKeepsTheCalibrationCurrent) {
    plugAs();
    setSecond(1000);
    raw->setThermistor(20);
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    const auto& e = dev->Effective(2);
    ASSERT_TRUE(e.available);
    ASSERT_TRUE(e.current);
    EXPECT_EQ(e.thermistor, 20);
    EXPECT_EQ(dev->Effective(3).available, 1);
    const uint64_t made = e.expireSec - 300;
    EXPECT_GE(made, 1000u);
    EXPECT_LT(made, 1010u);

    // Paper in the feeder: the poll cannot measure, so what it does to the marks shows.
    raw->setFeederReply({0x00, 0, 0, 0});
    bool pressed = false;
    setSecond(made + 299);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(e.current);
    setSecond(made + 300);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(e.current);
    EXPECT_TRUE(e.available);

    // The empty path again: remade at once.
    raw->setFeederReply({kNoPaper, 0, 0, 0});
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(e.current);
    EXPECT_FALSE(pressed);

    // A temperature change seen at second 2000 with paper in the feeder.
    raw->setFeederReply({0x00, 0, 0, 0});
    setSecond(2000);
    raw->setThermistor(25);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(e.current);
    EXPECT_EQ(e.invalidateSec, 2300u);
    setSecond(2299);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(e.available);
    setSecond(2300);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(e.available);
    EXPECT_FALSE(dev->FinchAgcCache(2).ucValid);
    EXPECT_EQ(dev->UseEffectiveClbWhenScan(300), QV_ERR_FINCH_NO_EFFECTIVE_CLB);

    // Back to an empty path: remade at the new temperature, and sent once before a page.
    raw->setFeederReply({kNoPaper, 0, 0, 0});
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(e.available);
    EXPECT_EQ(e.thermistor, 25);
    EXPECT_EQ(dev->UseEffectiveClbWhenScan(300), QV_OK);
    EXPECT_TRUE(e.sent);
    const size_t sends = count(0xC4);
    EXPECT_GE(sends, 1u);
    EXPECT_EQ(dev->UseEffectiveClbWhenScan(300), QV_OK);
    EXPECT_EQ(count(0xC4), sends) << "a calibration already sent is not sent again";
}

// A calibration that waits for the paper path to empty while the scanner moves paper gives up after
// a bounded wait, and at once when a page waits for the calibration.
TEST_F(Finch, WaitingForAnEmptyPaperPathIsBounded) {
    plugAs();
    raw->setFeederReply({0x00, 0, 0, 0}); // paper in the feeder: nothing is measured at the opening
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    ASSERT_FALSE(dev->Effective(2).available);
    raw->setBusy(true);
    const size_t before = count(0x03);
    const uint64_t start = clock.nowMicros();
    EXPECT_EQ(dev->CalcEffectiveClb(nullptr, true, 300), QV_OK);
    EXPECT_FALSE(dev->Effective(2).available);
    const size_t reads = count(0x03) - before;
    EXPECT_GT(reads, 1u) << "the status is read again while the scanner is busy";
    EXPECT_LE(reads, 300u);
    EXPECT_LE(clock.nowMicros() - start, 31'000'000u) << "the wait is bounded";
    EXPECT_GE(clock.sleptMicros(), 100'000u) << "it sleeps between the reads";
}

// The offset search starts at the current record's value and steps by one around it.
TEST_F(Finch, TheOffsetSearchStepsAroundTheCurrentRecord) {
    plugAs();
    raw->setSensor(0, 4, 1000); // acceptable from offset 4
    raw->setFactoryData(300, 1, factoryAgc(5, 34));
    raw->setFactoryData(600, 1, factoryAgc(5, 34));
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    const auto history = raw->agcHistory();
    ASSERT_GE(history.size(), 3u);
    EXPECT_EQ(history[0].first, 5);
    EXPECT_EQ(history[1].first, 4);
    EXPECT_EQ(history[2].first, 3);
    EXPECT_EQ(dev->FinchAgcCache(2).agc.wOffsetFront, 4);
    // The lit level 4100 + 1000 × gain is reached from gain 33 and too bright from 37.
    EXPECT_GE(dev->FinchAgcCache(2).agc.wGainFront, 33);
    EXPECT_LE(dev->FinchAgcCache(2).agc.wGainFront, 36);
    EXPECT_EQ(dev->Effective(2).opticalErr, 0u);
}

// Damaged factory data: a blank AGC parameter leaves the class unloaded, a blank measured white
// line leaves the shading unheld; either refuses the page with its code, never a division by zero.
TEST_F(Finch, BlankFactoryDataLeavesTheClassUnloaded) {
    plugAs();
    raw->setFactoryData(300, 1, std::vector<uint8_t>(28, 0xFF));
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_FALSE(dev->Factory().m_bFactoryClbLoaded[2]);
    EXPECT_EQ(dev->LoadFactoryClb(1, 300, 0), QV_OK);
    EXPECT_TRUE(dev->Factory().m_bFactoryClbTried[2]);
    EXPECT_FALSE(dev->Factory().m_bFactoryClbLoaded[2]);
    EXPECT_EQ(dev->UseEffectiveClbWhenScan(300), QV_ERR_FINCH_NO_FACTORY_CLB);
    ASSERT_EQ(dev->ReleaseDevice(), QV_OK);

    raw->setFactoryData(300, 1, factoryAgc(20, 34));
    raw->setFactoryData(300, 4, std::vector<uint8_t>(kFinchClbLine300, 0));
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_TRUE(dev->Factory().m_bFactoryClbLoaded[2]);
    EXPECT_EQ(dev->LoadFactoryClb(2, 300, 0), QV_OK);
    EXPECT_EQ(dev->Factory().stFactoryShd[2].dwShdLen, 0u);
    EXPECT_EQ(dev->UseEffectiveClbWhenScan(300), QV_ERR_FINCH_NO_FACTORY_CLB);
}

// A sensor the search cannot calibrate records its optical error, which refuses the page until the
// cover is opened.
TEST_F(Finch, AnOpenedCoverClearsTheOpticalError) {
    plugAs();
    raw->setSensor(0, 400, 1000); // dark at every offset
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(dev->Effective(2).opticalErr, 130u);
    EXPECT_EQ(dev->UseEffectiveClbWhenScan(300), QV_ERR_FINCH_OPTICAL);
    raw->setFeederReply({kCoverOpen, 0, 0, 0});
    bool pressed = false;
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(dev->Effective(2).opticalErr, 0u);
    EXPECT_EQ(dev->Effective(3).opticalErr, 0u);
}

// The white line is rescaled by the factory's reference over its own measurement; a pixel where the
// factory measured its black as white is left as measured.
TEST_F(Finch, TheWhiteLineIsRescaledByTheFactoryReference) {
    openAs();
    FACTORY_CLB_NEW f;
    f.stFactoryShd[2].wFactoryBlack.assign(kFinchClbSamples, 1000);
    f.stFactoryShd[2].wFactoryWhiteRef.assign(kFinchClbSamples, 41000);
    f.stFactoryShd[2].wFactoryWhiteMeas.assign(kFinchClbSamples, 21000);
    f.stFactoryShd[2].wFactoryWhiteMeas[7] = 1000;
    std::vector<uint16_t> white(kFinchClbSamples, 11000), black(kFinchClbSamples, 1000);
    white[9] = 40000; // clamped
    dev->AdjustFactoryShd(300, 0, 2591, f, white.data(), black.data());
    EXPECT_EQ(white[0], 21000);
    EXPECT_EQ(white[7], 11000);
    EXPECT_EQ(white[9], 65535);
    EXPECT_EQ(white[3160 + 5], 21000);    // the second row
    EXPECT_EQ(white[6320 + 2591], 21000); // the last pixel of the third row
}

} // namespace

namespace {

// djpeg's reading of a JPEG stream (empty when it cannot read it).
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    int green(int x, int y) const { return rgb[(size_t(y) * width + x) * 3 + 1]; }
};
Decoded djpeg(const uint8_t* data, uint32_t length) {
    const std::string dir = qv::testing::makeTempDir("page");
    std::ofstream(dir + "/p.jpg", std::ios::binary).write(reinterpret_cast<const char*>(data), length);
    Decoded d;
    if (std::system(("djpeg -pnm -outfile '" + dir + "/p.ppm' '" + dir + "/p.jpg' 2>/dev/null").c_str()) != 0)
        return d;
    std::ifstream ppm(dir + "/p.ppm", std::ios::binary);
    std::string magic;
    int max = 0;
    ppm >> magic >> d.width >> d.height >> max;
    ppm.get();
    d.rgb.resize(size_t(d.width) * d.height * 3);
    ppm.read(reinterpret_cast<char*>(d.rgb.data()), std::streamsize(d.rgb.size()));
    return d;
}

struct FinchPage : Finch {
    static constexpr uint32_t kWidth = 2592;
    // A 2-inch square at 300 dpi, front only.
    void squarePage() {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1),      prop16(PROP_X_RES, 300),
                                prop16(PROP_Y_RES, 300),       prop16(PROP_PAPER_SIZE, PAPER_CUSTOM),
                                propD(PROP_CUSTOM_WIDTH, 2.0), propD(PROP_CUSTOM_HEIGHT, 2.0)};
        ASSERT_EQ(dev->WriteProps(list, 6), QV_OK);
        ASSERT_EQ(dev->DoCheckPropList(), QV_OK);
        ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    }
    // A sheet of `lines` at level 150 whose first five lines read 90.
    static std::vector<uint8_t> sheet(uint32_t lines) {
        std::vector<uint8_t> s(size_t(kWidth) * lines * 3, 150);
        std::fill(s.begin(), s.begin() + long(size_t(kWidth) * 5 * 3), 90);
        return s;
    }
    // Starts the page and fetches it: the code, and the front decoded.
    uint32_t scan(Decoded* out) {
        dev->PostScanError(0); // as the start of a batch does
        uint32_t rc = dev->DoStartScan();
        if (rc != QV_OK) return rc;
        uint8_t *f = nullptr, *b = nullptr;
        uint32_t fl = 0, bl = 0;
        rc = dev->DoGetImageData(&f, &fl, &b, &bl);
        if (f && out) *out = djpeg(f, fl);
        std::free(f);
        std::free(b);
        return rc;
    }
};

// The top of the sheet, in the first chunk or a later one: the paper path and the edge shadow above
// it are dropped, the page starts at the sheet's first line and reads flat across.
TEST_F(FinchPage, TheTopOfTheSheetIsFoundInTheStream) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    for (const uint32_t start : {20u, 200u}) {
        SCOPED_TRACE(::testing::Message() << "sheet from raw line " << start);
        raw->setRawPage(sheet(700), {}, kWidth, start);
        Decoded d;
        ASSERT_EQ(scan(&d), QV_OK);
        ASSERT_EQ(d.width, 600);
        ASSERT_EQ(d.height, 600);
        EXPECT_NEAR(d.green(300, 1), 90, 12) << "the sheet's first lines";
        EXPECT_NEAR(d.green(300, 20), 150, 4);
        int lo = 255, hi = 0;
        for (int x = 0; x < 600; ++x)
            lo = std::min(lo, d.green(x, 300)), hi = std::max(hi, d.green(x, 300));
        EXPECT_LE(hi - lo, 6) << "a flat sheet reads flat across the line";
        EXPECT_NEAR(lo, 150, 3);
        EXPECT_EQ(dev->ScanError(), 0u);
    }
}

// Pages that cannot be read: no top within the longest skip, a paper path too dark to detect
// against, and a sheet below the minimum length.
TEST_F(FinchPage, UnreadablePagesEndWithTheirCode) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    struct Case {
        const char* what;
        uint32_t start, lines;
        uint8_t path;
        uint32_t result;
    };
    const Case cases[] = {
        {"no top within the skip", 2700, 700, 200, QV_ERR_PAGE_TOO_SHORT},
        {"top just within the skip", 2600, 700, 200, QV_OK},
        {"dark paper path", 20, 700, 100, QV_ERR_PAGE_TOO_SHORT},
        {"too short", 20, 200, 200, QV_ERR_PAGE_TOO_SHORT},
        {"just long enough", 20, 250, 200, QV_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw->setPaperPathLevel(c.path);
        raw->setRawPage(sheet(c.lines), {}, kWidth, c.start);
        EXPECT_EQ(scan(nullptr), c.result);
    }
}

} // namespace

namespace {

// The halves of A3 carrier sheets pair in the scan controller's flag; sequences that cannot pair are
// refused with their codes.
TEST_F(Finch, CarrierSheetHalvesPair) {
    openAs(kFinchiProductId);
    auto page = [](bool carrier, uint32_t half, uint32_t type = 1) {
        QV_SCAN_PARAMS p{};
        p.carrierSheet = carrier;
        p.halfCode = half;
        p.frontCsType = type;
        return p;
    };
    struct Step {
        QV_SCAN_PARAMS params;
        uint32_t result;
        uint8_t flag;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"half 1 then half 2", {{page(true, 1), QV_OK, 2}, {page(true, 2), QV_OK, 3}}},
        {"half 2 then half 1", {{page(true, 2), QV_OK, 1}, {page(true, 1), QV_OK, 3}}},
        {"half 1 twice", {{page(true, 1), QV_OK, 2}, {page(true, 1), 87, 2}}},
        {"half 1 then a plain page", {{page(true, 1), QV_OK, 2}, {page(false, 0), 86, 2}}},
        {"a small carrier sheet while a half waits", {{page(true, 1), QV_OK, 2}, {page(true, 1, 2), 86, 2}}},
        {"a pair, then a plain page",
         {{page(true, 1), QV_OK, 2}, {page(true, 2), QV_OK, 3}, {page(false, 0), QV_OK, 0}}},
        {"an unknown half", {{page(true, 5), QV_ERR_BAD_ARGUMENT, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.a3Flag = 0;
        for (const Step& s : c.steps) {
            EXPECT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(s.params), s.result);
            EXPECT_EQ(host.a3Flag, s.flag);
        }
    }
    // A waiting half ended by the page loop stays a page of its own.
    host.a3Flag = 0;
    ASSERT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(page(true, 1)), QV_OK);
    dev->DeleteLastScannedA3SheetImageForFinch();
    EXPECT_EQ(host.a3Flag, 0);
    EXPECT_EQ(dev->CheckAndUpdateA3CarrierSheetStatus(page(false, 0)), QV_OK);
}

} // namespace

namespace {

// The scanner stops the scan itself (its own stop): the scan is cancelled and the page ends without
// an image and without an error; no thread is left waiting.
TEST_F(FinchPage, TheScannersOwnStopEndsThePageQuietly) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    raw->setRawPage(sheet(700), {}, kWidth, 20);
    raw->setImageLengthReply({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
    const size_t cancels = count(0x55);
    Decoded d;
    EXPECT_EQ(scan(&d), QV_OK);
    EXPECT_EQ(d.width, 0) << "no page image";
    EXPECT_EQ(count(0x55), cancels + 1);
    EXPECT_EQ(dev->ScanError(), 0u);
}

} // namespace

namespace {

// Batches through the Finch's own page loop, as the daemon starts them: sheets of a 2-inch square at
// 300 dpi, each fed, read, ejected and handed on as a front JPEG that djpeg reads at the page's size.
// With the continuous-scan setting off a batch takes one sheet; with it on the batch goes on with
// the sheets in the feeder and ends once image processing has caught up.
TEST_F(FinchPage, BatchesFeedReadAndEjectEachSheet) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    raw->setRawPage(sheet(700), {}, kWidth, 40);
    struct Case {
        uint32_t continuous;
        size_t pages;
        int left; // sheets left in the feeder
    };
    for (const Case& c : {Case{0, 1, 2}, Case{1, 3, 0}}) {
        SCOPED_TRACE(::testing::Message() << "continuous scan " << c.continuous);
        host.pages.clear(), host.errors.clear(), host.completes.clear();
        raw->setSheets(3);
        host.continuousScan = c.continuous;
        host.fileIndex = [&] { return host.pages.size() >= c.pages ? 0u : 1u; };
        const size_t ejects = raw->dataOf(0xD4).size();
        runBatch();
        ASSERT_TRUE(host.errors.empty()) << std::hex << host.errors.front();
        ASSERT_EQ(host.completes.size(), 1u);
        ASSERT_EQ(host.pages.size(), c.pages);
        for (const QV_IMAGE_PROCESS_PARAMS& p : host.pages) {
            std::ifstream in(p.frontUrl, std::ios::binary);
            const std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            const Decoded d = djpeg(jpeg.data(), uint32_t(jpeg.size()));
            EXPECT_EQ(d.width, 600) << p.frontUrl;
            EXPECT_EQ(d.height, 600) << p.frontUrl;
        }
        EXPECT_EQ(raw->sheets(), c.left);
        // The last command of the paper path ejects the sheet read last.
        EXPECT_GE(raw->dataOf(0xD4).size(), ejects);
        EXPECT_EQ(raw->dataOf(0xD4).back(), std::vector<uint8_t>({0}));
    }
}

// The Finchi with an automatic paper size feeds the next sheet before the page in hand goes on; a
// feeder that runs empty after pages ends the batch normally, one empty at the first sheet with
// its code.
TEST_F(FinchPage, TheFinchiFeedsTheNextSheetBeforeThePageInHandGoesOn) {
    openAs(kFinchiProductId);
    const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                            prop16(PROP_PAPER_SIZE, PAPER_AUTO)};
    ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
    ASSERT_TRUE(dev->isMultiScan());
    raw->setRawPage(sheet(1200), {}, kWidth, 40);
    raw->setSheets(3);
    host.continuousScan = 1;
    std::vector<int> leftAtPage;
    host.onPage = [&](size_t) { leftAtPage.push_back(raw->sheets()); };
    runBatch();
    EXPECT_TRUE(host.errors.empty()) << std::hex << host.errors.front();
    ASSERT_EQ(host.completes.size(), 1u);
    ASSERT_EQ(host.pages.size(), 3u);
    EXPECT_EQ(leftAtPage, (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(dev->ScannedPaperCount(), 3u);

    host.pages.clear(), host.completes.clear();
    runBatch();
    EXPECT_TRUE(host.pages.empty());
    EXPECT_EQ(host.errors, std::vector<uint32_t>({QV_ERR_NO_PAPER}));
}

// The halves of an A3 carrier sheet in one batch each: a first half waits for its partner (the batch
// ends once it is processed, without taking the next sheet), the second one pairs with it in the
// scan controller's flag; a broken pair ends its batch with the pairing's code and drops the page.
TEST_F(FinchPage, CarrierSheetHalvesPairAcrossBatches) {
    openAs();
    const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                            prop16(PROP_PAPER_SIZE, PAPER_AUTO)};
    ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
    FakeImages images;
    images.carrier = true;
    images.csType = 1;
    host.images = &images;
    host.csProcessMode = 1;
    host.continuousScan = 1;
    raw->setRawPage(sheet(1900), {}, kWidth, 40); // 161 mm: a carrier sheet's length
    struct Batch {
        bool carrier;
        uint32_t half;
        uint32_t error; // 0: a normal end with the page
        uint8_t flag;   // the pairing flag afterwards
    };
    struct Case {
        const char* what;
        std::vector<Batch> batches;
    };
    const Case cases[] = {
        {"half 1 then half 2", {{true, 1, 0, 2}, {true, 2, 0, 3}}},
        {"half 1 twice", {{true, 1, 0, 2}, {true, 1, 87, 0}}},
        {"half 1 then a plain page", {{true, 1, 0, 2}, {false, 0, 86, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.a3Flag = 0;
        raw->setSheets(2);
        for (const Batch& b : c.batches) {
            host.pages.clear(), host.errors.clear(), host.completes.clear();
            images.carrier = b.carrier;
            images.halfCode = b.half;
            // Image processing catches up a few polls after the page: meanwhile a waiting half
            // keeps the next sheet in the feeder.
            int polls = 0;
            host.fileIndex = [&] { return host.pages.empty() || ++polls < 5 ? 1u : 0u; };
            runBatch();
            if (b.error) {
                EXPECT_TRUE(host.pages.empty());
                ASSERT_EQ(host.errors.size(), 1u);
                EXPECT_EQ(host.errors[0], b.error);
            } else {
                EXPECT_TRUE(host.errors.empty()) << std::hex << host.errors.front();
                ASSERT_EQ(host.pages.size(), 1u) << "one sheet a batch";
                EXPECT_GE(polls, 5);
                EXPECT_EQ(host.pages[0].a3Info.a3Half, b.half == 1 ? 1 : 0);
            }
            EXPECT_EQ(host.a3Flag, b.flag);
        }
        EXPECT_EQ(raw->sheets(), 0);
    }
}

} // namespace
