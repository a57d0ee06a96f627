// The raw-line family's escape commands and EEPROM images against the simulator's raw-line persona.

#include "PetrelFixture.h"
#include "RawLineFirmwareFile.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlHeron.h"
#include "qv/device/QVDevCtlWren.h"
#include "qv/scannersim/RawLineSim.h"
#include "qv/testing/TestEnv.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

// Lets a test stand the device in a scan.
class WrenUnderTest : public QVDevCtlWren {
public:
    using QVDevCtlWren::QVDevCtlWren;
    void setScanning(bool on) { m_bScanning = on; }
    // The start of a further page counts it, as the start-of-page sequence does.
    void countPage() { ++m_nAGCPageCounter; }
};

struct Wren : SimDeviceFixture<WrenUnderTest> {
    std::shared_ptr<RawLineSim> raw = std::make_shared<RawLineSim>(&clock);
    std::string firmware;

    void SetUp() override {
        host.working = qv::testing::makeTempDir("scan");
        const std::string share = qv::testing::makeTempDir("share");
        ::setenv("QV_SHARE_DIR", share.c_str(), 1);
        firmware = share + "/QvhResident/Firmware";
        std::filesystem::create_directories(firmware);
        putFirmware("WrenMJ_0100.nal", firmwareFile("0100"));
        putFirmware("WrenM_0100.nal", firmwareFile("0100"));
    }
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        ::unsetenv("QV_SHARE_DIR");
    }
    void putFirmware(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(firmware + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void plugAs(uint8_t hardwareType = 20, uint16_t pid = 0x1156) {
        SimConfig c;
        c.productId = pid;
        c.productName = "Quvindra Wren   ";
        plug(c);
        sim->setProtocol(raw);
        raw->setProduct(pid == 0x117F ? "Quvindra WrenM  " : "Quvindra Wren   ", "0100");
        dev->SetHardwareType(hardwareType);
        host.hardwareType = hardwareType;
    }
    void openAs(uint8_t hardwareType = 20, uint16_t pid = 0x1156) {
        plugAs(hardwareType, pid);
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    std::vector<uint8_t> framesSince(size_t from) const {
        const std::vector<uint8_t> all = raw->frames();
        return std::vector<uint8_t>(all.begin() + long(std::min(from, all.size())), all.end());
    }
    // Both sides of a 2-inch square at 150 dpi.
    void squarePage() {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 3),      prop16(PROP_X_RES, 150),
                                prop16(PROP_Y_RES, 150),       prop16(PROP_PAPER_SIZE, PAPER_CUSTOM),
                                propD(PROP_CUSTOM_WIDTH, 2.0), propD(PROP_CUSTOM_HEIGHT, 2.0)};
        ASSERT_EQ(dev->WriteProps(list, 6), QV_OK);
    }
    // The raw lines the scanner reads for the page set (its window made and placed).
    uint32_t rawLinesOfSquarePage() {
        EXPECT_EQ(dev->DoSetWindowInfo(), QV_OK);
        EXPECT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
        dev->CalcRawWindowInfo();
        return dev->RawWindow(0).lines;
    }
    // The window descriptor the last SetWindow sent.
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
};

// The acknowledgement and the refused command: a short or foreign reply, and a NAK that the hardware
// status explains (or does not).
TEST_F(Wren, AcknowledgementsAndRefusalsGiveTheirCodes) {
    openAs();
    // A zero-byte acknowledgement is a length fault, not a time-out.
    sim->addFault({PipeSel::In, 0, CallFault::ShortRead, 1});
    EXPECT_EQ(dev->CancelScan(), QV_ERR_READ_DATA);
    // NAK, then a clean status: the command succeeds.
    raw->replaceNextAck(0x15);
    EXPECT_EQ(dev->CancelScan(), QV_OK);
    // NAK with the scanner out of paper.
    raw->setErrorCode(0x42);
    EXPECT_EQ(dev->LampControl(true), QV_ERR_NO_PAPER);
    raw->setErrorCode(0);
    // A foreign reply byte: the frame reports it, the command converts it.
    const uint8_t frame[2] = {0x1B, 0x55};
    raw->replaceNextAck(0x00);
    EXPECT_EQ(dev->CancelScan(), QV_ERR_UNKNOWN_SENSE);
    raw->replaceNextAck(0x00);
    ASSERT_EQ(dev->Driver()->RawWriteData(frame, 2), QV_OK);
    EXPECT_EQ(dev->RawReadStatus(frame), QV_ERR_WREN_UNKNOWN_REPLY);
    // Nothing opened: refused before anything is sent.
    WrenUnderTest closed(&host, &clock);
    EXPECT_EQ(closed.CancelScan(), QV_ERR_NOT_OPEN);
}

TEST_F(Wren, TheHardwareStatusIsDecodedAndTheScannersOwnCancelEndsTheTransfer) {
    openAs();
    Wren_DEVICE_STATUS s;
    raw->setWideLines(true);
    raw->setIdleSecondByte(0x42); // no error reported: the second byte means nothing
    ASSERT_EQ(dev->GetHardwareStatus(&s), QV_OK);
    EXPECT_EQ(s.errorFlag, 0);
    EXPECT_EQ(s.errorCode, 0);
    EXPECT_EQ(s.firmwareFlag, 1);
    EXPECT_EQ(s.powerFlag, 1);
    EXPECT_EQ(s.wideLineFlag, 1);
    EXPECT_EQ(dev->GetHardwareStatus(nullptr), QV_ERR_BAD_ARGUMENT);
    // The scanner cancelled (0x47): a cancel goes out during a scan, none outside one.
    raw->setErrorCode(0x47);
    size_t before = raw->frames().size();
    ASSERT_EQ(dev->GetHardwareStatus(&s), QV_OK);
    EXPECT_EQ(s.errorCode, 0x47);
    EXPECT_EQ(framesSince(before), std::vector<uint8_t>({0x03}));
    dev->setScanning(true);
    before = raw->frames().size();
    ASSERT_EQ(dev->GetHardwareStatus(&s), QV_OK);
    EXPECT_EQ(framesSince(before), std::vector<uint8_t>({0x03, 0x55}));
    // A refused cancel is explained by the status once more, which cancels nothing further.
    before = raw->frames().size();
    raw->replaceNextAck(0x15);
    ASSERT_EQ(dev->GetHardwareStatus(&s), QV_OK);
    EXPECT_EQ(framesSince(before), std::vector<uint8_t>({0x03, 0x55, 0x03}));
    dev->setScanning(false);
}

TEST(WrenErrors, TheScannersCodesAndTheResultCodesConvert) {
    const std::pair<uint32_t, uint32_t> rows[] = {
        {0, 0},
        {0x11, 0xD004000D},
        {0x21, 0xD0040019},
        {0x05, 0xD004001A},
        {0x41, 0xD0040004},
        {0x43, 0xD0040004},
        {0x42, 0xD0040006},
        {0x44, 0xD0040005},
        {0x45, 0xD0040007},
        {0x46, 0xD0040010},
        {0x47, 0xD0040041},
        {0x60, 0xD004001A},
        {0x8A, 0xD004000D},
        {0x8C, 0xD004000F},
        {0x8D, 0xD0040019},
        {0x88, 0xD004001A},
        {0x7FFFFFFF, 0xD004001A},
        {0xD0020004, 0xD0020004},
        {0xD0020006, 0xD004001A},
        {0xD0020007, 0xD004001A},
        {0xD0020008, 0xD004001A},
        {0xD0040019, 0xD0040019},
        {0xE0020002, 0xD004001A},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(QVDevCtlWren::GetProperError(in), out) << std::hex << in;
}

TEST_F(Wren, QueriesDecodeTheirRepliesAndRefuseShortOnes) {
    openAs();
    Wren_HARDWARE_INFO info;
    // 28 bytes carry the name and the revision; 27 do not.
    sim->addFault({PipeSel::In, 0, CallFault::ShortRead, 96 - 28});
    raw->setProduct("Quvindra Heroni ", "0B07");
    ASSERT_EQ(dev->GetHardwareInfo(&info), QV_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.bytes + 9), 16), "Quvindra Heroni ");
    EXPECT_STREQ(dev->FirmwareRevision(), "0B07");
    sim->addFault({PipeSel::In, 0, CallFault::ShortRead, 96 - 27});
    EXPECT_EQ(dev->GetHardwareInfo(&info), QV_ERR_READ_DATA);

    Wren_ADF_INFO adf;
    raw->setFeederReply({0xFF, 0xFF, 0x12, 0x34});
    ASSERT_EQ(dev->GetADFInformation(&adf), QV_OK);
    EXPECT_EQ(adf.word, 0xF3E0);
    sim->addFault({PipeSel::In, 0, CallFault::ShortRead, 1});
    EXPECT_EQ(dev->GetADFInformation(&adf), QV_ERR_WREN_DATA_LENGTH);

    Wren_ADF_IMAGE_INFO length;
    raw->setImageLengthReply({0xFF, 0xFF, 0x0D, 0xB0, 0x0D, 0xAF, 0, 0, 0x01, 0x02});
    ASSERT_EQ(dev->GetImageLenInfo(&length), QV_OK);
    EXPECT_EQ(length.words[0], 0xE023);
    EXPECT_EQ(length.words[1], 3504);
    EXPECT_EQ(length.words[2], 3503);
    EXPECT_EQ(length.words[4], 0x0102);

    // Image data: a block shorter than asked reports its count.
    std::vector<uint8_t> block(100, 7);
    raw->setImageBlock(std::vector<uint8_t>(60, 7));
    ASSERT_EQ(dev->GetImageDataCmd(), QV_OK);
    uint32_t got = 1;
    EXPECT_EQ(dev->GetImageData(block.data(), 100, &got), QV_ERR_WREN_DATA_LENGTH);
    EXPECT_EQ(got, 60u);
}

TEST_F(Wren, ControlCommandsSendTheirDataBytes) {
    openAs();
    ASSERT_EQ(dev->ModeSelectOverScan(false), QV_OK);
    EXPECT_EQ(raw->dataOf(0xB3), std::vector<std::vector<uint8_t>>({{0x02}}));
    ASSERT_EQ(dev->ModeSelectOverScan(true), QV_OK);
    EXPECT_EQ(raw->dataOf(0xB3), std::vector<std::vector<uint8_t>>({{0x03}}));
    // The optical-error display of code 0 is the power LED's command.
    ASSERT_EQ(dev->PowerLEDCtl(1), QV_OK);
    const auto led = raw->dataOf(0xE1);
    size_t before = raw->transfers();
    ASSERT_EQ(dev->ShowOpticalErr(0), QV_OK);
    EXPECT_EQ(raw->transfers() - before, 2u); // the frame and the data byte
    EXPECT_EQ(raw->dataOf(0xE1), led);
    ASSERT_EQ(dev->ShowOpticalErr(9), QV_OK);
    EXPECT_EQ(raw->dataOf(0xE4), std::vector<std::vector<uint8_t>>({{0x02, 9}}));
    // Refused before the scanner is touched.
    before = raw->transfers();
    EXPECT_EQ(dev->SwitchFirmware(2), QV_ERR_BAD_ARGUMENT);
    Wren_WINDOW_INFO w;
    w.xResolution = w.yResolution = 300;
    w.lines = w.linesPerTransfer = 10;
    EXPECT_EQ(dev->SetWindow(&w, 4, 0), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(dev->SendLUT(nullptr, 10), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(raw->transfers(), before);
    // The firmware switch moves the scanner between its boot ROM and its main firmware.
    ASSERT_EQ(dev->SwitchFirmware(0), QV_OK);
    EXPECT_FALSE(raw->mainFirmware());
    ASSERT_EQ(dev->SwitchFirmware(1), QV_OK);
    EXPECT_TRUE(raw->mainFirmware());
    // The shading tables go as two transfers.
    const uint8_t header[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> table(600, 0x55);
    ASSERT_EQ(dev->SendShdW(header, 8, table.data(), uint32_t(table.size())), QV_OK);
    const auto shading = raw->dataOf(0xC4);
    ASSERT_EQ(shading.size(), 2u);
    EXPECT_EQ(shading[0].size(), 8u);
    EXPECT_EQ(shading[1], table);
}

// The window descriptor: widths by resolution, wide lines and model; the line counts; the
// calibration kinds.
TEST_F(Wren, WindowDescriptorsCarryTheirWidthsAndLines) {
    openAs();
    Wren_DEVICE_STATUS s;
    raw->setWideLines(true);
    ASSERT_EQ(dev->GetHardwareStatus(&s), QV_OK);
    Wren_WINDOW_INFO w;
    w.xResolution = w.yResolution = 200;
    w.upperLeftX = 12;
    w.upperLeftY = 34;
    w.lines = 5;
    w.linesPerTransfer = 3;
    ASSERT_EQ(dev->SetWindow(&w, WrenWndScan, 0), QV_OK);
    std::vector<uint8_t> d = sentWindow();
    ASSERT_EQ(d.size(), 72u);
    EXPECT_EQ(be(d, 6, 2), 64u);
    EXPECT_EQ(be(d, 10, 2), 200u);
    EXPECT_EQ(be(d, 14, 4), 12u);
    EXPECT_EQ(be(d, 18, 4), 34u);
    EXPECT_EQ(be(d, 22, 4), 4320u);
    EXPECT_EQ(be(d, 26, 4), 5u);
    EXPECT_EQ(d[52] | d[53] << 8, 3);
    EXPECT_EQ(d[33], 5);
    EXPECT_EQ(d[34], 8);
    EXPECT_EQ(d[49], 0x80);
    EXPECT_EQ(d[51], 1);
    // A shading read window at 200 dpi: 300 across, 800 down, 16 lines, the window's resolution in
    // bytes 58-59.
    ASSERT_EQ(dev->SetWindow(&w, WrenWndShadingRead, 0), QV_OK);
    d = sentWindow();
    EXPECT_EQ(be(d, 10, 2), 300u);
    EXPECT_EQ(be(d, 12, 2), 800u);
    EXPECT_EQ(be(d, 22, 4), 5760u);
    EXPECT_EQ(be(d, 26, 4), 16u);
    EXPECT_EQ(d[34], 16);
    EXPECT_EQ(d[58] | d[59] << 8, 200);
    // A shading table of 600 bytes is 100 pixels.
    ASSERT_EQ(dev->SetWindow(&w, WrenWndShadingSend, 600), QV_OK);
    EXPECT_EQ(be(sentWindow(), 22, 4), 100u);

    // The Heroni without wide lines.
    dev->SetHardwareType(23);
    raw->setWideLines(false);
    ASSERT_EQ(dev->GetHardwareStatus(&s), QV_OK);
    ASSERT_EQ(dev->SetWindow(&w, WrenWndScan, 0), QV_OK);
    EXPECT_EQ(be(sentWindow(), 22, 4), 2064u);
    Wren_WINDOW_INFO fine;
    fine.xResolution = fine.yResolution = 600;
    fine.lines = 10;
    fine.linesPerTransfer = 20;
    ASSERT_EQ(dev->SetWindow(&fine, WrenWndAgcRead, 0), QV_OK);
    d = sentWindow();
    EXPECT_EQ(be(d, 10, 2), 600u);
    EXPECT_EQ(be(d, 12, 2), 600u);
    EXPECT_EQ(be(d, 22, 4), 5440u);
    EXPECT_EQ(be(d, 26, 4), 1u);
}

TEST_F(Wren, CountersAreReadAndClearedAndTheDateOfFirstUseIsSetOnce) {
    openAs();
    raw->setMainEeprom(38, {0x10, 0x27, 0x00, 0x00});
    raw->setMainEeprom(48, {0x01, 0x02});
    raw->setMainEeprom(60, {0x03, 0x09});
    raw->setMainEeprom(124, {0x08, 0x07});
    uint32_t total = 0, roller = 0, pad = 0;
    ASSERT_EQ(dev->DoGetCount(&total, &roller, &pad), QV_OK);
    EXPECT_EQ(total, 10000u);
    EXPECT_EQ(roller, 197121u);
    EXPECT_EQ(pad, 0x070809u);
    // The roller set's count is cleared and committed; the pad's stays.
    ASSERT_EQ(dev->DoClearCount(1), QV_OK);
    auto e = raw->committedEeprom();
    EXPECT_EQ(e[48] | e[49] | e[60], 0);
    EXPECT_EQ(e[61], 0x09);
    ASSERT_EQ(dev->DoClearCount(2), QV_OK);
    e = raw->committedEeprom();
    EXPECT_EQ(e[61] | e[124] | e[125], 0);
    const size_t before = raw->transfers();
    EXPECT_EQ(dev->DoClearCount(3), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(raw->transfers(), before);

    // The first use is today's date, written once.
    raw->setMainEeprom(96, {0, 0, 0});
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const int commits = raw->commits();
    ASSERT_EQ(dev->SetFirstReadDate(), QV_OK);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    e = raw->committedEeprom();
    EXPECT_EQ(e[96], (today.tm_year + 1900) % 100);
    EXPECT_EQ(e[97], today.tm_mon + 1);
    EXPECT_EQ(e[98], today.tm_mday);
    EXPECT_EQ(raw->commits(), commits + 1);
    raw->setMainEeprom(96, {31, 3, 5});
    ASSERT_EQ(dev->SetFirstReadDate(), QV_OK);
    e = raw->committedEeprom();
    EXPECT_EQ(e[96], 31);
    EXPECT_EQ(raw->commits(), commits + 1);
}

TEST_F(Wren, TheAdjustmentsAreDecodedWithTheTemperature) {
    openAs(22);
    raw->setMainEeprom(2, {0x85});  // front offset -5
    raw->setMainEeprom(3, {0x07});  // OF1 +7
    raw->setMainEeprom(9, {25});    // reference temperature
    raw->setMainEeprom(10, {0x35}); // MF1 +21
    raw->setMainEeprom(12, {0x05}); // front magnification -5
    raw->setMainEeprom(53, {0x9B}); // fine offset -35, OF2 -12
    raw->setMainEeprom(56, {0x83}); // MF2 +3
    raw->setMainEeprom(99, {2});
    raw->setMainEeprom(109, {0x34, 0x12, 0x78, 0x56});
    raw->setMainEeprom(163, {90, 91, 92});
    raw->setThermistor(45);
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    const Wren_PARA_FROM_EEPROM& p = dev->ParamsFromEEPROM();
    EXPECT_EQ(p.frontMainOffset, -5);
    EXPECT_EQ(p.of1, 7);
    EXPECT_EQ(p.frontFineOffset, -35);
    EXPECT_EQ(p.of2, -12);
    EXPECT_EQ(p.mf1, 21);
    EXPECT_EQ(p.mb1, 21);
    EXPECT_EQ(p.frontMainMag, -5);
    EXPECT_EQ(p.mf2, 3);
    EXPECT_EQ(p.mf3, -6);
    EXPECT_EQ(p.mb3, -6);
    EXPECT_EQ(p.frontShading[2], 92);
    EXPECT_EQ(p.dustMode, 2);
    EXPECT_EQ(p.dustSensitivity[0], 0x1234);
    EXPECT_EQ(p.dustSensitivity[1], 0x5678);
    // A broken thermistor fails the page, the shading percentages keep their last values.
    raw->setMainEeprom(163, {1, 2, 3});
    raw->setThermistor(255);
    EXPECT_EQ(dev->GetParamsFromEEPROM(), QV_ERR_INSIDE_DEVICE);
    EXPECT_EQ(dev->ParamsFromEEPROM().frontShading[2], 92);
    // The second magnification belongs to two models only.
    dev->SetHardwareType(20);
    raw->setThermistor(20);
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    EXPECT_EQ(dev->ParamsFromEEPROM().mf2, 0);
}

// The magnification tool's memory members: the whole image read, a run written and committed.
TEST_F(Wren, MemoryMembersReadTheImageAndCommitARun) {
    openAs();
    std::vector<uint8_t> image(256, 0);
    uint32_t got = 0;
    ASSERT_EQ(dev->GetEEPROMInfo(image.data(), 256, &got), QV_OK);
    EXPECT_EQ(got, 256u);
    const auto before = raw->committedEeprom();
    const int commits = raw->commits();
    image[56] = 0x9F;
    image[57] = 0x1F; // outside the run: not written
    ASSERT_EQ(dev->WriteEEPROMInfo(image.data(), 1, 56), QV_OK);
    EXPECT_EQ(raw->dataOf(0x14).back(), (std::vector<uint8_t>{56, 1, 0x9F}));
    EXPECT_EQ(raw->commits(), commits + 1);
    auto expected = before;
    expected[56] = 0x9F;
    EXPECT_EQ(raw->committedEeprom(), expected);
    EXPECT_EQ(dev->WriteEEPROMInfo(image.data(), 2, 255), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(raw->commits(), commits + 1);
}

// The EEPROM write phase: the length byte's 8 bits decide the transfer; the dust record keeps 64
// columns a side, in order, and reads back as it was stored.
TEST_F(Wren, TheDustRecordIsStoredAndLoadedThroughTheSecondImage) {
    openAs();
    const std::vector<uint8_t> bytes(256, 0xAB);
    ASSERT_EQ(dev->E2TWrite(0, 255, bytes.data()), QV_OK);
    ASSERT_EQ(raw->dataOf(0x14).size(), 1u);
    EXPECT_EQ(raw->dataOf(0x14)[0].size(), 257u);
    ASSERT_EQ(dev->E2TWrite(0, 256, bytes.data()), QV_OK);
    EXPECT_TRUE(raw->dataOf(0x14)[0].empty());
    EXPECT_EQ(dev->E2TWrite(0, 257, bytes.data()), QV_ERR_BAD_ARGUMENT);
    ASSERT_EQ(dev->E2TWrite(0, 255, std::vector<uint8_t>(255, 0).data()), QV_OK);

    Wren_HARDWARE_INFO info;
    ASSERT_EQ(dev->GetHardwareInfo(&info), QV_OK);
    // Seventy dusty front columns, three back ones.
    for (uint32_t c = 0; c < 70; ++c)
        dev->FrontDustMap()[100 + 7 * c] = 1;
    for (uint32_t c : {5183u, 10u, 4000u})
        dev->BackDustMap()[c] = 1;
    dev->SetDustSensitivity(0, 300);
    dev->SetDustSensitivity(1, 400);
    ASSERT_EQ(dev->Save_PRNU(), QV_OK);
    EXPECT_TRUE(dev->DustRecordLoaded());
    const auto second = raw->secondEeprom();
    EXPECT_EQ(second[0] | second[1] << 8, 100);
    EXPECT_EQ(second[4 * 63] | second[4 * 63 + 1] << 8, 100 + 7 * 63);
    EXPECT_EQ(second[2] | second[3] << 8, 10);
    EXPECT_EQ(second[6] | second[7] << 8, 4000);
    EXPECT_EQ(second[10] | second[11] << 8, 5183);
    EXPECT_EQ(second[14] | second[15] << 8, 0xFFFF);
    const auto e = raw->committedEeprom();
    EXPECT_EQ(e[99], 1);
    EXPECT_EQ(e[109] | e[110] << 8, 300);

    // Read back: the first 64 front columns and the three back ones.
    dev->FrontDustMap().assign(kWrenSensorColumns, 0);
    dev->BackDustMap().assign(kWrenSensorColumns, 0);
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    ASSERT_EQ(dev->Load_PRNU(), QV_OK);
    EXPECT_TRUE(dev->DustRecordLoaded());
    int front = 0;
    for (uint8_t m : dev->FrontDustMap())
        front += m;
    EXPECT_EQ(front, 64);
    EXPECT_EQ(dev->FrontDustMap()[100 + 7 * 64], 0);
    EXPECT_EQ(dev->BackDustMap()[5183], 1);
    EXPECT_EQ(dev->DustSensitivity(1), 400);

    // A write cut short leaves the mode withdrawn, so the next load finds no record.
    sim->addFault({PipeSel::Out, 4, CallFault::Stall, 0});
    EXPECT_NE(dev->Save_PRNU(), QV_OK);
    EXPECT_EQ(raw->workingEeprom()[99], 0);
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    ASSERT_EQ(dev->Load_PRNU(), QV_OK);
    EXPECT_FALSE(dev->DustRecordLoaded());
}

// The newest file of the model, its name compared without regard to case; files of a wrong length
// are refused.
TEST_F(Wren, TheNewestFirmwareFileOfTheModelIsFoundAndReadWhole) {
    plugAs(21, 0x117F);
    ASSERT_EQ(driver->OpenDevice(), QV_OK);
    std::filesystem::remove_all(firmware);
    std::filesystem::create_directories(firmware);
    putFirmware("WrenM_0A00.nal", firmwareFile("0A00"));
    putFirmware("wrenm_0b00.NAL", firmwareFile("0B00"));
    putFirmware("WrenM_0C00.nal.bak", firmwareFile("0C00"));
    putFirmware("WrenMJ_0F00.nal", firmwareFile("0F00")); // the other model's
    std::string path;
    char revision[5] = {1};
    bool found = false;
    ASSERT_EQ(dev->GetNalFileName(&path, revision, &found), kWrenFileOk);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::filesystem::path(path).filename(), "wrenm_0b00.NAL");
    EXPECT_STREQ(revision, "0b00");
    EXPECT_EQ(dev->GetNalFileName(nullptr, revision, &found), kWrenFileParamErr);

    std::unique_ptr<Wren_FIRMWARE_TBL> table;
    ASSERT_EQ(QVDevCtlWren::ReadFirmwareFile(path, &table), kWrenFileOk);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->bytes[256], '0');
    for (const size_t length : {size_t(65792), size_t(65794)}) {
        putFirmware("short.nal", firmwareFile("0100", 0, length));
        EXPECT_EQ(QVDevCtlWren::ReadFirmwareFile(firmware + "/short.nal", &table), kWrenFileBoundsErr)
            << length;
        EXPECT_FALSE(table);
    }
    EXPECT_EQ(QVDevCtlWren::ReadFirmwareFile(firmware + "/none.nal", &table), kWrenFileUnknownErr);
}

// The download: only when the scanner's firmware is older or it runs its boot ROM; a file with a
// wrong checksum is never sent; a paper condition does not stop it; without a file the scanner does
// not open.
TEST_F(Wren, FirmwareIsDownloadedOnlyWhenTheScannersIsOlder) {
    // The scanner's 0B00 is newer than the file's 0A00: nothing is sent.
    std::filesystem::remove(firmware + "/WrenM_0100.nal");
    putFirmware("WrenM_0A00.nal", firmwareFile("0A00"));
    plugAs(21, 0x117F);
    raw->setProduct("Quvindra WrenM  ", "0B00");
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(raw->downloads(), 0);
    EXPECT_STREQ(dev->FirmwareRevision(), "0B00");
    dev->ReleaseDevice();

    // Older: switched to the boot ROM, downloaded, started; the new firmware reports the file's
    // revision. A paper jam reported at the start does not stop it.
    raw->setProduct("Quvindra WrenM  ", "0900");
    raw->setErrorCode(0);
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(raw->downloads(), 1);
    EXPECT_TRUE(raw->mainFirmware());
    EXPECT_STREQ(dev->FirmwareRevision(), "0A00");
    const auto sent = raw->dataOf(0x06);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::vector<uint8_t>({0x01, 0x00, 0x01, 0x00}));
    EXPECT_EQ(sent[1].size(), 65537u);
    dev->ReleaseDevice();

    // In the boot ROM: downloaded whatever the revisions.
    raw->setMainFirmware(false, false);
    raw->setProduct("Quvindra WrenM  ", "0F00");
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_EQ(raw->downloads(), 2);
    EXPECT_TRUE(raw->mainFirmware());
    dev->ReleaseDevice();

    // A checksum off by one: nothing more is said to the scanner after its status.
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    putFirmware("WrenM_0A00.nal", firmwareFile("0A00", 1));
    raw->setMainFirmware(false, false);
    const size_t before = raw->frames().size();
    EXPECT_EQ(dev->DownloadFirmware(), QV_ERR_WREN_FIRMWARE);
    EXPECT_EQ(framesSince(before), std::vector<uint8_t>({0x03}));

    // No file at all: the scanner does not open.
    dev->ReleaseDevice();
    std::filesystem::remove_all(firmware);
    raw->setMainFirmware(true);
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_WREN_FIRMWARE);
    EXPECT_FALSE(dev->DeviceOpened());
}

TEST_F(Wren, APaperConditionAtTheStartDoesNotStopTheDownload) {
    openAs();
    raw->setMainFirmware(false, false);
    raw->setErrorCode(0x45);
    // Refused by the scanner while the double feed is reported: the download ends, but it was tried.
    EXPECT_EQ(dev->DownloadFirmware(), QV_ERR_WREN_FIRMWARE);
    EXPECT_EQ(raw->dataOf(0x06).size(), 0u);
    const auto frames = raw->frames();
    EXPECT_NE(std::find(frames.begin(), frames.end(), 0x06), frames.end());
    // A scanner error outside the paper conditions stops it before anything is sent.
    raw->setErrorCode(0x11);
    const size_t before = raw->frames().size();
    EXPECT_EQ(dev->DownloadFirmware(), QV_ERR_WREN_FIRMWARE);
    EXPECT_EQ(framesSince(before), std::vector<uint8_t>({0x03}));
}

// The condition and readiness checks, the feeder check, the lamp and the paper.
TEST_F(Wren, TheDeviceSequenceChecksTheScannerAndFeedsThePaper) {
    openAs();
    EXPECT_STREQ(dev->FirmwareRevision(), "0100");
    // In the boot ROM the scanner names itself "SCANNER"; a model's name there is wrong.
    raw->setMainFirmware(false);
    EXPECT_EQ(dev->DoCheckDeviceCondition(), QV_OK);
    raw->setMainFirmware(true);
    raw->setProduct("Quvindra Egret  ", "0100");
    EXPECT_EQ(dev->DoCheckDeviceCondition(), QV_ERR_WRONG_PRODUCT);
    raw->setProduct("Quvindra Wren   ", "0100");

    // Readiness: three status attempts 100 ms apart, then the failure.
    const uint64_t start = clock.nowMicros();
    for (int i = 0; i < 3; ++i)
        sim->addFault({PipeSel::Out, 0, CallFault::Stall, 0});
    EXPECT_EQ(dev->DoCheckScanReady(), QV_ERR_SEND_COMMAND);
    EXPECT_EQ(clock.nowMicros() - start, 300000u);
    raw->setErrorCode(0x44);
    EXPECT_EQ(dev->DoCheckScanReady(), QV_ERR_COVER_OPEN);
    raw->setErrorCode(0);
    EXPECT_EQ(dev->DoCheckScanReady(), QV_OK);

    // The feeder check, first match wins.
    raw->setFeederReply({0x60, 0, 0, 0});
    EXPECT_EQ(dev->DoADFCheck(), QV_ERR_COVER_OPEN);
    raw->setFeederReply({0xC0, 0, 0, 0});
    EXPECT_EQ(dev->DoADFCheck(), QV_ERR_NO_PAPER);
    raw->setFeederReply({0x80, 0, 0, 0});
    EXPECT_EQ(dev->DoADFCheck(), QV_ERR_PAPER_JAM);
    raw->setFeederReply({0, 0, 0, 0});
    EXPECT_EQ(dev->DoADFCheck(), QV_OK);

    // The scan button.
    bool pressed = false;
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    raw->setFeederReply({0, 0x01, 0, 0});
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    raw->setFeederReply({0, 0, 0, 0});

    // The lamp: a lamp that never comes on gives up after two minutes with the lamp's last code.
    raw->setErrorCode(0x82);
    raw->setRefusalCost(1000000);
    EXPECT_EQ(dev->DoTryLampOn(), QV_ERR_BRIGHTNESS);
    EXPECT_GT(clock.nowMicros() - start, 120000000u);
    raw->setErrorCode(0);
    EXPECT_EQ(dev->DoTryLampOn(), QV_OK);
    EXPECT_EQ(dev->AGCPageCounter(), 0u);

    // Paper: the first sheet of an empty feeder fails; a later one ends the batch.
    bool first = true, end = false;
    EXPECT_EQ(dev->DoLoadPaper(&first, &end), QV_ERR_NO_PAPER);
    EXPECT_TRUE(first);
    raw->setSheets(1);
    EXPECT_EQ(dev->DoLoadPaper(&first, &end), QV_OK);
    EXPECT_FALSE(first);
    EXPECT_FALSE(end);
    EXPECT_EQ(dev->DoLoadPaper(&first, &end), QV_OK);
    EXPECT_TRUE(end);
    // The feeder says no further sheet: nothing is loaded.
    end = false;
    raw->setSheets(1);
    raw->setFeederReply({0, 0x40, 0, 0});
    EXPECT_EQ(dev->DoLoadPaper(&first, &end), QV_OK);
    EXPECT_TRUE(end);
    EXPECT_EQ(raw->sheets(), 1);
}

// The property check, the requested window by paper size, the raw windows by resolution and the
// stored offsets, the tone table.
TEST_F(Wren, ScanPropertiesBecomeTheRequestedAndTheRawWindows) {
    openAs();
    auto settings = [&](uint8_t face, uint16_t dpi, uint16_t paper, double w = 0, double h = 0) {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, face), prop16(PROP_X_RES, dpi),
                                prop16(PROP_Y_RES, dpi),     prop16(PROP_PAPER_SIZE, paper),
                                propD(PROP_CUSTOM_WIDTH, w), propD(PROP_CUSTOM_HEIGHT, h)};
        return dev->WriteProps(list, 6);
    };
    struct Check {
        uint8_t face;
        uint16_t dpi, paper;
        double width, length;
        uint32_t code;
    };
    for (const Check& c :
         {Check{3, 300, 1, 0, 0, QV_OK}, Check{0, 300, 1, 0, 0, QV_ERR_SCAN_FACE},
          Check{3, 601, 1, 0, 0, QV_ERR_X_RESOLUTION}, Check{3, 200, PAPER_CUSTOM, 8.64, 5, QV_OK},
          Check{3, 200, PAPER_CUSTOM, 8.641, 5, QV_ERR_CUSTOM_PAPER_SIZE},
          Check{3, 600, PAPER_CUSTOM, 8.64, 5, QV_OK},
          Check{3, 600, PAPER_CUSTOM, 0.01, 5, QV_ERR_CUSTOM_PAPER_SIZE},
          Check{3, 600, PAPER_CUSTOM, 8, 14.856, QV_ERR_CUSTOM_PAPER_SIZE}}) {
        ASSERT_EQ(settings(c.face, c.dpi, c.paper, c.width, c.length), QV_OK);
        EXPECT_EQ(dev->DoCheckPropList(), c.code) << int(c.face) << " " << c.dpi << " " << c.width;
    }

    // A4 at 300 dpi.
    ASSERT_EQ(settings(3, 300, 1), QV_OK);
    ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    EXPECT_EQ(dev->RequestedWindow().pixelsPerLine, 2480u);
    EXPECT_EQ(dev->RequestedWindow().lines, 3504u);
    EXPECT_EQ(dev->RequestedWindow().bytesPerLine, 7440u);
    ASSERT_EQ(settings(3, 300, 6), QV_OK);
    EXPECT_EQ(dev->DoSetWindowInfo(), QV_ERR_PAGE_SIZE);

    // The raw band of each resolution; with no stored offsets the front starts half an inch in.
    struct Band {
        uint16_t dpi, raw;
        uint32_t bytes;
    };
    for (const Band& b :
         {Band{150, 150, 12768}, Band{151, 225, 18432}, Band{300, 300, 24576}, Band{301, 600, 48192}}) {
        ASSERT_EQ(settings(3, b.dpi, 1), QV_OK);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
        ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
        dev->CalcRawWindowInfo();
        const Wren_WINDOW_INFO& f = dev->RawWindow(0);
        const Wren_WINDOW_INFO& k = dev->RawWindow(1);
        EXPECT_EQ(f.xResolution, b.raw) << b.dpi;
        EXPECT_EQ(f.bytesPerLine, b.bytes) << b.dpi;
        const uint32_t lead = (3000u * b.dpi + 3000) / 6000;
        EXPECT_EQ(f.linesToSkip, lead) << b.dpi;
        EXPECT_EQ(k.linesToSkip, 0u) << b.dpi;
        EXPECT_EQ(f.lines, lead + dev->RequestedWindow().lines + 2) << b.dpi;
        EXPECT_EQ(k.lines, f.lines);
    }
    EXPECT_EQ(dev->RawWindow(0).linesPerTransfer, 10); // 524,288 / 48,192
    // A front offset far behind the back's: the front starts at once.
    raw->setMainEeprom(8, {0x7F});
    raw->setMainEeprom(54, {0x40});
    raw->setMainEeprom(3, {0xFF});
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    dev->CalcRawWindowInfo();
    EXPECT_EQ(dev->RawWindow(0).linesToSkip, 0u);

    // The tone table: gamma 1.8 stretched to 12 bits, three colours.
    const std::vector<uint8_t> lut = dev->MakeLUTTable();
    ASSERT_EQ(lut.size(), 24576u);
    auto entry = [&](int i) { return lut[2 * i] | lut[2 * i + 1] << 8; };
    EXPECT_EQ(entry(0), 0);
    EXPECT_EQ(entry(4080), 4080);
    EXPECT_EQ(entry(4095), 4095);
    EXPECT_EQ(entry(8192 + 4095), 4095);
    ASSERT_EQ(dev->DoSendLUTTable(), QV_OK);
    ASSERT_EQ(raw->dataOf(0xC5).size(), 1u);
    EXPECT_EQ(raw->dataOf(0xC5)[0], lut);

    // Scan modes of an automatic size.
    ASSERT_EQ(settings(3, 150, PAPER_AUTO), QV_OK);
    ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
    EXPECT_EQ(raw->dataOf(0xB2), std::vector<std::vector<uint8_t>>({{1}}));
    EXPECT_EQ(raw->dataOf(0xB3), std::vector<std::vector<uint8_t>>({{3}}));
    EXPECT_EQ(raw->dataOf(0xB4), std::vector<std::vector<uint8_t>>({{0x89}}));
    EXPECT_EQ(dev->JpegQualityLevel(), 7);
}

// The end of a page: a measured length snaps to the nearest standard size; the option record tells
// the page's size.
TEST_F(Wren, MeasuredPagesSnapToStandardSizes) {
    openAs();
    auto settings = [&](uint16_t paper) {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 3), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                                prop16(PROP_PAPER_SIZE, paper)};
        ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    };
    struct Snap {
        uint16_t paper;
        double inches;
        uint32_t code, length;
    };
    const double mm = 1 / 25.4;
    for (const Snap& c :
         {Snap{PAPER_AUTO, 62 * mm, PAPER_CARD_SMALL, 2598}, Snap{PAPER_AUTO, 62.5 * mm, 53, 4251},
          Snap{PAPER_AUTO, 297 * mm, 1, 14031}, Snap{PAPER_AUTO, 400 * mm, 4, 16800},
          Snap{PAPER_BUSINESS_CARD, 72.5 * mm, PAPER_CARD_SMALL, 2598},
          Snap{PAPER_BUSINESS_CARD, 80 * mm, 53, 4251}, Snap{1, 80 * mm, 1, 14032}}) {
        settings(c.paper);
        dev->SetSimilarSize(c.inches);
        EXPECT_EQ(dev->PaperSizeCode(), c.code) << c.paper << " " << c.inches;
        EXPECT_EQ(dev->RequestedWindow().paperLength, c.length) << c.paper << " " << c.inches;
    }

    // Before a page is measured, the window of an automatic size covers its longest page.
    for (const auto& [paper, lines] : {std::pair{PAPER_AUTO, 4456u}, std::pair{PAPER_LONG, 10576u},
                                       std::pair{PAPER_BUSINESS_CARD, 1056u}}) {
        settings(uint16_t(paper));
        EXPECT_EQ(dev->RequestedWindow().lines, lines) << paper;
    }

    // A4 at 300 dpi: 210 mm across; the small card: fixed 55 by 90 mm.
    settings(1);
    void* option = nullptr;
    ASSERT_EQ(dev->DoPrepareOptionImageProcessParams(nullptr, &option), QV_OK);
    auto* record = static_cast<uint8_t*>(option);
    uint32_t width = 0, length = 0;
    std::memcpy(&width, record + 4, 4);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(width, 2480u);
    std::free(option);
    settings(PAPER_CARD_SMALL);
    ASSERT_EQ(dev->DoPrepareOptionImageProcessParams(nullptr, &option), QV_OK);
    record = static_cast<uint8_t*>(option);
    std::memcpy(&width, record + 4, 4);
    std::memcpy(&length, record + 8, 4);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(width, 1062u);
    EXPECT_EQ(length, 649u);
    std::free(option);

    // A page of fixed size with no measured length keeps its paper's length.
    settings(1);
    raw->setImageLengthReply({});
    QV_IMAGEDATA_INFO info{};
    ASSERT_EQ(dev->DoAdjustmentAfterPageScan(true, &info), QV_OK);
    EXPECT_FALSE(dev->ChangeJPEGHeight());
    EXPECT_EQ(info.pageLines, 14032u * 300 / 1200);
    // An automatic size takes the delivered lines and rewrites the JPEG heights.
    settings(PAPER_AUTO);
    dev->SetDeliveredLines(0, 3300);
    ASSERT_EQ(dev->DoAdjustmentAfterPageScan(true, &info), QV_OK);
    EXPECT_TRUE(dev->ChangeJPEGHeight());
    EXPECT_EQ(info.pageLines, 3300u);
}

// djpeg's reading of a JPEG stream: width, height and RGB samples (empty when it cannot read it).
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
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

// A duplex page of 2 by 2 inches at 150 dpi read from the raw stream: the scanning thread splits the
// lines, each side's pipeline makes its JPEG, the page fetch hands both out. The front's left half is
// dark; the back (mirrored by the sensor) is mid grey.
TEST_F(Wren, ARawDuplexPageBecomesTwoJpegPages) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    ASSERT_EQ(dev->DoCheckPropList(), QV_OK);
    ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
    const uint32_t w = 1296; // the output width of the 150 dpi band
    const uint32_t page = rawLinesOfSquarePage();
    std::vector<uint8_t> front(size_t(w) * page * 3), back(size_t(w) * page * 3, 120);
    for (uint32_t y = 0; y < page; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                front[(size_t(y) * w + x) * 3 + c] = x < 648 ? 20 : 220; // the paper is centred on column 648
    raw->setRawPage(front, back, w, 0);
    ASSERT_EQ(dev->BeginScanningThread(), QV_OK);
    uint8_t *f = nullptr, *b = nullptr;
    uint32_t fl = 0, bl = 0;
    ASSERT_EQ(dev->DoGetImageData(&f, &fl, &b, &bl), QV_OK);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(b, nullptr);
    const Decoded df = djpeg(f, fl), db = djpeg(b, bl);
    std::free(f);
    std::free(b);
    ASSERT_EQ(df.width, 296);
    ASSERT_EQ(df.height, 296);
    ASSERT_EQ(db.width, 296);
    ASSERT_EQ(db.height, 296);
    // The paper's left edge lies at raw column 648 - 150: the dark half is the page's left half.
    auto at = [](const Decoded& d, int x, int y) { return int(d.rgb[(size_t(y) * d.width + x) * 3 + 1]); };
    EXPECT_LT(at(df, 40, 150), 60);
    EXPECT_GT(at(df, 250, 150), 180);
    EXPECT_NEAR(at(db, 150, 150), 120, 12);
    EXPECT_EQ(dev->ScanError(), 0u);
    // Front only: nothing of the back is made.
    const QV_PROP frontOnly[] = {prop8(PROP_SCAN_FACE, 1)};
    ASSERT_EQ(dev->WriteProps(frontOnly, 1), QV_OK);
    ASSERT_EQ(dev->BeginScanningThread(), QV_OK);
    ASSERT_EQ(dev->DoGetImageData(&f, &fl, &b, &bl), QV_OK);
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(b, nullptr);
    std::free(f);
}

// A picture sheet in the persona's feeder, scanned at half its resolution (150 dpi): the persona lays it on
// both sensors at the window the host set (the front half an inch further along the path), and both
// sides come out with the picture's dark top band where the sheet starts, 40 raw lines down.
TEST_F(Wren, APictureSheetIsLaidOnBothSensorsAtTheHostsWindow) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    ASSERT_EQ(dev->DoCheckPropList(), QV_OK);
    ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
    rawLinesOfSquarePage();
    RawLineSim::PictureSheet picture;
    picture.width = picture.lines = 600; // 2 inches at 300 dpi
    picture.front.assign(size_t(600) * 600 * 3, 200);
    std::fill(picture.front.begin(), picture.front.begin() + 600 * 20 * 3, 20); // the top band
    picture.back = picture.front;
    raw->addPictureSheet(picture);
    ASSERT_EQ(raw->sheets(), 1);
    bool first = true, end = false;
    ASSERT_EQ(dev->DoLoadPaper(&first, &end), QV_OK);
    ASSERT_EQ(dev->BeginScanningThread(), QV_OK);
    uint8_t *f = nullptr, *b = nullptr;
    uint32_t fl = 0, bl = 0;
    ASSERT_EQ(dev->DoGetImageData(&f, &fl, &b, &bl), QV_OK);
    const Decoded df = djpeg(f, fl), db = djpeg(b, bl);
    std::free(f);
    std::free(b);
    ASSERT_EQ(df.width, 296);
    ASSERT_EQ(db.width, 296);
    auto at = [](const Decoded& d, int x, int y) { return int(d.rgb[(size_t(y) * d.width + x) * 3 + 1]); };
    for (const Decoded* d : {&df, &db}) {
        ASSERT_GT(d->height, 60);
        EXPECT_LT(at(*d, 148, 46), 60) << "the band, 40 lines down";
        EXPECT_NEAR(at(*d, 148, 56), 200, 10) << "the sheet below the band";
    }
}

// The scanner reports an error in the middle of the page: the threads end and the page fetch
// reports the scanner's condition.
TEST_F(Wren, AJamDuringThePageEndsItWithTheScannersCode) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    const uint32_t w = 1296, page = rawLinesOfSquarePage();
    raw->setRawPage(std::vector<uint8_t>(size_t(w) * page * 3, 200),
                    std::vector<uint8_t>(size_t(w) * page * 3, 200), w, 0);
    // A jam after three chunks of the stream.
    raw->failStreamAfter(3, 0x41);
    ASSERT_EQ(dev->BeginScanningThread(), QV_OK);
    uint8_t *f = nullptr, *b = nullptr;
    uint32_t fl = 0, bl = 0;
    EXPECT_EQ(dev->DoGetImageData(&f, &fl, &b, &bl), QV_ERR_PAPER_JAM);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(b, nullptr);
    const auto frames = raw->frames();
    EXPECT_EQ(std::count(frames.begin(), frames.end(), 0xD3), 3);
    EXPECT_EQ(frames.back(), 0x55); // the scan is cancelled on the scanner
}

// The gain and offset searches find the simulated sensors' levels; a calibration is reused within its
// time and class and made again after them; the shading table is measured once a class and then only
// sent again.
TEST_F(Wren, CalibrationFindsTheSensorsLevelsAndIsReusedWhileItMayBe) {
    openAs();
    const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 3), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                            prop16(PROP_PAPER_SIZE, 1)};
    ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
    ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    ASSERT_EQ(dev->GetParamsFromEEPROM(), QV_OK);
    ASSERT_EQ(dev->DoTryLampOn(), QV_OK); // the page count starts again
    ASSERT_EQ(dev->DoAGC(), QV_OK);
    const _AGCPRM& agc = dev->AgcCache(2);
    EXPECT_EQ(agc.ucValid & 1, 1);
    // The lowest offsets above the black threshold, the highest gains below the bright ones.
    EXPECT_EQ(agc.agc.wOffsetFront, 20);
    EXPECT_EQ(agc.agc.wOffsetBack, -10);
    EXPECT_EQ(agc.agc.wGainFront, 30);
    EXPECT_EQ(agc.agc.wGainBack, 32);
    EXPECT_EQ(raw->offset(0), 20); // what the scanner holds
    EXPECT_EQ(raw->gain(1), 32);
    // The next page within 80 s: nothing is sent.
    size_t before = raw->frames().size();
    dev->countPage();
    ASSERT_EQ(dev->DoAGC(), QV_OK);
    EXPECT_EQ(raw->frames().size(), before);
    // After its time a new calibration runs.
    clock.advance(81.0);
    dev->countPage();
    ASSERT_EQ(dev->DoAGC(), QV_OK);
    EXPECT_GT(raw->frames().size(), before);

    // Shading: measured (the lamp off, then on), then only sent again.
    before = raw->frames().size();
    ASSERT_EQ(dev->DoShading(), QV_OK);
    const _SHDPRM& shading = dev->ShadingCache(2);
    EXPECT_EQ(shading.ucValid, 1);
    EXPECT_EQ(shading.dwShdTblLen, 49152u);
    const auto sentB = raw->dataOf(0xC3);
    ASSERT_EQ(sentB.size(), 2u);
    EXPECT_EQ(sentB[0].size(), 14u);
    EXPECT_EQ(sentB[1].size(), 49152u);
    EXPECT_EQ(raw->dataOf(0xC4)[0].size(), 8u);
    before = raw->frames().size();
    ASSERT_EQ(dev->DoShading(), QV_OK);
    EXPECT_EQ(framesSince(before), std::vector<uint8_t>({0xD1, 0xC3, 0xC4}));

    // A page at 200 dpi: another class, calibrated anew.
    const QV_PROP other[] = {prop16(PROP_X_RES, 200), prop16(PROP_Y_RES, 200)};
    ASSERT_EQ(dev->WriteProps(other, 2), QV_OK);
    ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    before = raw->frames().size();
    ASSERT_EQ(dev->DoAGC(), QV_OK);
    EXPECT_GT(raw->frames().size(), before + 10);
    EXPECT_EQ(dev->AgcCache(1).ucValid & 1, 1);
}

// A back sensor that is too bright at every gain: the calibration fails and shows it on the scanner.
TEST_F(Wren, ASensorThatNeverCalibratesShowsTheOpticalError) {
    openAs();
    const QV_PROP list[] = {prop8(PROP_SCAN_FACE, 3), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                            prop16(PROP_PAPER_SIZE, 1)};
    ASSERT_EQ(dev->WriteProps(list, 4), QV_OK);
    ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    raw->setSensor(1, -10, 60000);
    EXPECT_EQ(dev->DoAGC(), QV_ERR_BRIGHTNESS);
    EXPECT_EQ(raw->dataOf(0xE4), std::vector<std::vector<uint8_t>>({{0x02, 3}}));
    EXPECT_EQ(dev->AgcCache(2).ucValid & 1, 0);
    // A margin beyond the range fails both sides without a command.
    _AGCDATA a;
    bool failed[2] = {false, false};
    const size_t before = raw->frames().size();
    EXPECT_EQ(dev->AdjustGain(2, &a, failed, 26625), QV_OK);
    EXPECT_TRUE(failed[0] && failed[1]);
    EXPECT_EQ(raw->frames().size(), before);
}

// The shading table's black and white parts, from controlled lines.
TEST_F(Wren, TheShadingTablePacksTheBlackAndTheWhiteParts) {
    openAs();
    const QV_PROP list[] = {prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300), prop16(PROP_PAPER_SIZE, 1)};
    ASSERT_EQ(dev->WriteProps(list, 3), QV_OK);
    ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
    const uint32_t width = dev->CalibrationWidth(300);
    std::vector<uint16_t> black(size_t(width) * 9, 0), white(size_t(width) * 9, 0);
    for (uint32_t p = 0; p < 4; ++p)
        for (int sensor = 0; sensor < 2; ++sensor) {
            black[p * 3 + sensor] = uint16_t(4096 + 4 * p); // a range of 12: k 3, s 0
            white[p * 3 + sensor] = uint16_t(20000 + 100 * p);
        }
    _SHDPRM prm;
    dev->CalcShdB(0, 3, black.data(), &prm, width);
    EXPECT_EQ(prm.black[0] | prm.black[1] << 8, 0); // the third row's samples are 0 and count
    EXPECT_EQ(prm.black[12], 0);
    // Only the first row's range: the smallest black is its 4096.
    _SHDPRM first;
    std::vector<uint16_t> b1(black), w1(white);
    for (int row = 1; row < 3; ++row)
        for (uint32_t p = 0; p < 4; ++p)
            for (int sensor = 0; sensor < 2; ++sensor) {
                b1[row * width * 3 + p * 3 + sensor] = 4096;
                w1[row * width * 3 + p * 3 + sensor] = 20000;
            }
    dev->CalcShdB(0, 3, b1.data(), &first, width);
    EXPECT_EQ(first.black[0] | first.black[1] << 8, 4096);
    EXPECT_EQ(first.black[12], 3); // range 12
    EXPECT_EQ(first.black[13], 0);
    EXPECT_EQ(first.wShdTbl[3], 4); // pixel 1: 4100 - 4096
    dev->CalcShdW(0, 3, w1.data(), b1.data(), &first, width);
    // The white parts start at bit 5 (k 3).
    EXPECT_EQ(first.wShdTbl[0] & 0x1F, 0);
    EXPECT_NE(first.wShdTbl[9] >> 5, 0);
}

// The start of a page: calibration, the raw window and the threads; the page comes out as JPEGs.
TEST_F(Wren, AStartedPageIsCalibratedScannedAndFetched) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    const uint32_t w = 1296, page = rawLinesOfSquarePage();
    raw->setRawPage(std::vector<uint8_t>(size_t(w) * page * 3, 90),
                    std::vector<uint8_t>(size_t(w) * page * 3, 160), w, 0);
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    EXPECT_EQ(dev->AgcCache(0).ucValid & 1, 1);
    EXPECT_EQ(dev->ShadingCache(0).ucValid, 1);
    uint8_t *f = nullptr, *b = nullptr;
    uint32_t fl = 0, bl = 0;
    ASSERT_EQ(dev->DoGetImageData(&f, &fl, &b, &bl), QV_OK);
    const Decoded df = djpeg(f, fl), db = djpeg(b, bl);
    std::free(f);
    std::free(b);
    ASSERT_EQ(df.height, 296);
    EXPECT_NEAR(df.rgb[size_t(100 * 296 + 100) * 3], 90, 8);
    EXPECT_NEAR(db.rgb[size_t(100 * 296 + 100) * 3], 160, 8);
}

// The Heroni: its name, a held button, its batch command, its power-off time and its automatic sleep.
struct Heroni : SimDeviceFixture<QVDevCtlHeroni> {
    std::shared_ptr<RawLineSim> raw = std::make_shared<RawLineSim>(&clock);
    void SetUp() override {
        host.working = qv::testing::makeTempDir("scan");
        const std::string share = qv::testing::makeTempDir("share");
        ::setenv("QV_SHARE_DIR", share.c_str(), 1);
        std::filesystem::create_directories(share + "/QvhResident/Firmware");
        const std::vector<uint8_t> file = firmwareFile("0100");
        std::ofstream(share + "/QvhResident/Firmware/Heroni_0100.nal", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        SimConfig c;
        c.productId = 0x128D;
        plug(c);
        sim->setProtocol(raw);
        raw->setProduct("Quvindra Heroni ", "0100");
        dev->SetHardwareType(23);
        host.hardwareType = 23;
        ASSERT_EQ(dev->CreateDevice(), QV_OK);
    }
    void TearDown() override {
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        ::unsetenv("QV_SHARE_DIR");
    }
};

TEST_F(Heroni, TheButtonTheBatchThePowerOffAndTheSleep) {
    EXPECT_STREQ(dev->FirmwareRevision(), "0100");
    bool pressed = false;
    raw->setFeederReply({0, 0x05, 0, 0}); // pressed and held
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dev->LongPress());
    raw->setFeederReply({0, 0x01, 0, 0});
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(dev->LongPress());
    EXPECT_EQ(host.clicks, 2);
    // The batch command goes out on every call.
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    ASSERT_EQ(dev->DoBatch(true), QV_OK);
    EXPECT_EQ(raw->dataOf(0xD8), std::vector<std::vector<uint8_t>>({{0}}));
    // Power-off: 60 minutes on, the longest off, 50 minutes keeps the time (the longest, now on).
    struct Row {
        bool on;
        uint32_t minutes;
        uint8_t written;
    };
    for (const Row& r : {Row{true, 60, 0x84}, Row{false, 3, 127}, Row{true, 50, 0xFF}}) {
        ASSERT_EQ(dev->DoSetPowerOff(r.on, r.minutes, 0), QV_OK);
        EXPECT_EQ(raw->dataOf(0xB1), std::vector<std::vector<uint8_t>>({{r.written, 30}})) << r.minutes;
    }
    // Automatic sleep is told only after a power-off timer reset.
    raw->setFeederReply({0, 0, 0x80, 0});
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(host.events.empty());
    dev->SetAutoSleepReport(true);
    ASSERT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_EQ(host.events, std::vector<uint32_t>({0x64656173}));
}

// A batch through the base's page loop, as the daemon starts it: two sheets of a 2-inch square at
// 150 dpi, both sides, each side a JPEG file that djpeg reads at the page's size; then the feeder
// is empty and the batch completes.
TEST_F(Wren, ABatchOfTwoSheetsGoesThroughThePageLoop) {
    openAs();
    ASSERT_NO_FATAL_FAILURE(squarePage());
    const uint32_t w = 1296, lines = 600;
    raw->setRawPage(std::vector<uint8_t>(size_t(w) * lines * 3, 70),
                    std::vector<uint8_t>(size_t(w) * lines * 3, 180), w, 0);
    raw->setSheets(2);
    runBatch();
    ASSERT_TRUE(host.errors.empty()) << std::hex << host.errors.front();
    ASSERT_EQ(host.completes.size(), 1u);
    ASSERT_EQ(host.pages.size(), 2u);
    for (const QV_IMAGE_PROCESS_PARAMS& p : host.pages) {
        for (const std::string& file : {p.frontUrl, p.backUrl}) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
            const Decoded d = djpeg(jpeg.data(), uint32_t(jpeg.size()));
            EXPECT_EQ(d.width, 296) << file;
            EXPECT_EQ(d.height, 296) << file;
        }
    }
    EXPECT_EQ(raw->sheets(), 0);
}

} // namespace
