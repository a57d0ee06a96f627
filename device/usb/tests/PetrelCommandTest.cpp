/*
 * Exercises the Petrel command methods against a simulated scanner and checks both ends: the
 * return codes and decoded values the caller gets, and the command blocks, data-out bytes and
 * stored state on the scanner. Tests that talk to the scanner call open() first and queue each
 * fault or forced sense on the simulator just before the call it should hit. A command, its data
 * phase and its status form one exchange, so many checks look at whether the next command still
 * works after a failure. The sense tables, the decoding helpers and the magnification byte are
 * checked without opening a device.
 */
#include "PetrelFixture.h"

#include "qv/Paths.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/device/QVMagAdjustValue.h"
#include "qv/usb/UsbErrors.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

using PetrelCommands = SimDeviceFixture<>;

// Gives the data-out of the latest 0x24 command, so it has to be called again after each
// SetWindow.
std::vector<uint8_t> windowBytes(const SimScanner& s) {
    return s.lastDataOut(0x24);
}

// A sense as the scanner reports it, for a given hardware type, and the code it should map to.
struct SenseCase {
    uint8_t key, code, q;
    // Passed to the mapping functions next to the sense, because the same sense can map
    // differently from one hardware type to another.
    uint8_t hw;
    uint16_t devErr;
    uint32_t result;
};

// Fields the case does not name stay zero through the value initialisation. The hardware type is
// not part of the sense, so callers pass c.hw separately.
QVPetrel_SENSE senseOf(const SenseCase& c) {
    QVPetrel_SENSE s{};
    s.senseKey = c.key;
    s.senseCode = c.code;
    s.senseQualifier = c.q;
    s.deviceErrorCode = c.devErr;
    return s;
}

} // namespace

TEST_F(PetrelCommands, EveryCommandRunsWithItsDataPhase) {
    open();
    // The bytes of 0x030201 and 0x060504 all differ, so a counter decoded in the wrong byte order
    // would not match below.
    sim->setCounters(10000, 0x030201, 0x060504);
    sim->addSheet(Sheet{{1, 2, 3}, {}, 100, 200});

    EXPECT_EQ(dev->TestUnitReady(), QV_OK);
    QVPetrel_SENSE sense{};
    EXPECT_EQ(dev->RequestSense(&sense), QV_OK);
    QVPetrel_HARDWARE_INFO info{};
    EXPECT_EQ(dev->GetHardwareInfo(&info), QV_OK);
    EXPECT_EQ(std::string(info.productName, 16), "PetrelX         ");
    EXPECT_EQ(std::string(info.firmware), "0A00");
    QVPetrel_HARDWARE_STATUS hs{};
    EXPECT_EQ(dev->GetHardwareStatus(&hs), QV_OK);
    EXPECT_EQ(hs.hopperEmpty, 0);
    QVPetrel_WINDOW_INFO w{};
    w.xRes = 300;
    EXPECT_EQ(dev->SetWindow(&w, nullptr), QV_OK);
    const uint8_t page[8] = {0x3C, 0x06, 0, 0, 0, 0x80, 0, 0};
    EXPECT_EQ(dev->ModeSelect(page), QV_OK);
    EXPECT_EQ(sim->modePages().at(0x3C), std::vector<uint8_t>(page, page + 8));
    // The table is computed here first, so that ToneTable() holds the curve when SendLUT transmits
    // it.
    dev->MakeLUTTable();
    EXPECT_EQ(dev->SendLUT(8, dev->ToneTable()), QV_OK);
    EXPECT_EQ(sim->lastDataOut(0x2A).size(), 266u);
    EXPECT_EQ(dev->LampControl(true), QV_OK);
    EXPECT_EQ(dev->PaperControl(true), QV_OK);
    EXPECT_EQ(dev->Scan(0x00), QV_OK);
    EXPECT_EQ(dev->CheckImageDataIsReady(0x00, 65536), QV_OK);
    uint8_t buf[64];
    uint32_t n = 0;
    // The page holds 3 bytes and the buffer asks for 64, so the status is not good although the
    // data is valid. A caller has to use n even when this call returns an error.
    EXPECT_EQ(dev->GetImageData(0x00, buf, sizeof buf, &n), QV_ERR_STATUS_NOT_GOOD) << "short: the page ends";
    EXPECT_EQ(n, 3u);
    QV_IMAGEDATA_INFO ii{};
    EXPECT_EQ(dev->GetImageDataInfo(0x00, &ii), QV_OK);
    EXPECT_EQ(ii.pixelsPerLine, 100u);
    EXPECT_EQ(ii.pageLines, 200u);
    uint16_t len = 0;
    EXPECT_EQ(dev->GetPaperLength(0x00, &len), QV_OK);
    EXPECT_EQ(len, 200);
    EXPECT_EQ(dev->CancelReadImageData(), QV_OK);
    EXPECT_EQ(dev->LampControl(false), QV_OK);
    QVPetrel_HOSEI_PARAMS hp{};
    EXPECT_EQ(dev->GetHoseiParams(&hp), QV_OK);
    QVPetrel_OFFSET off{};
    EXPECT_EQ(dev->GetOffset(&off), QV_OK);
    uint32_t total = 0, roller = 0, pad = 0;
    // The counters are read after the page was fed and before they are cleared: each is one above
    // its starting value, for example 0x060504 + 1 = 0x060505.
    EXPECT_EQ(dev->DoGetCount(&total, &roller, &pad), QV_OK);
    EXPECT_EQ(total, 10001u) << "one sheet fed";
    EXPECT_EQ(roller, 0x030202u);
    EXPECT_EQ(pad, 0x060505u);
    // Argument 1 clears the roller count and 2 the pad count; 3 is refused, as
    // ArgumentErrorsSendNothing shows.
    EXPECT_EQ(dev->DoClearCount(1), QV_OK);
    EXPECT_EQ(sim->rollerCount(), 0u);
    EXPECT_EQ(dev->DoClearCount(2), QV_OK);
    EXPECT_EQ(sim->padCount(), 0u);
    // Three different numbers, so that a year, month or day stored in the wrong place would show
    // when the date is read back.
    EXPECT_EQ(dev->SetSelfTestDate(26, 12, 19), QV_OK);
    uint8_t y = 0, m = 0, d = 0;
    EXPECT_EQ(dev->GetSelfTestDate(&y, &m, &d), QV_OK);
    EXPECT_EQ(y, 26);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 19);
    EXPECT_EQ(dev->PaperControl(false), QV_OK);

    // The keywords reached the scanner as the command set names them.
    const auto kws = sim->diagnosticKeywords();
    // Each keyword fills exactly 16 characters, padded with blanks, so the trailing spaces are
    // part of the comparison.
    for (const char* k : {"GET HOSEI PARA  ", "GET OFFSET MAIN ", "READ COUNT      ", "READ COUNT CLR 1",
                          "READ COUNT CLR 2", "FIRST READ DATE ", "GET FIRST DATE  ", "DEBUG,E2T,RED   "})
        EXPECT_NE(std::find(kws.begin(), kws.end(), k), kws.end()) << k;
}

TEST_F(PetrelCommands, CommandBlocksCarryTheCdbAtOffset19) {
    open();
    const uint8_t cdb[6] = {0, 0, 0, 0, 0, 0};
    // The raw calls do not pair themselves: each RawWriteCommand needs its RawReadStatus before
    // the next command can run.
    EXPECT_EQ(dev->RawWriteCommand(cdb, 6), QV_OK);
    // Starts at a non-zero value so that the 0 below must have come from the status block.
    uint8_t st = 0xFF;
    EXPECT_EQ(dev->RawReadStatus(&st), QV_OK);
    EXPECT_EQ(st, 0);
    // Bits outside 1-5 of byte 9 do not count.
    sim->setStatusExtraBits(0xC1);
    // Bits 1-5 are the mask 0x3E, and 0xC1 & 0x3E = 0, so the extra bits leave a good status.
    EXPECT_EQ(dev->TestUnitReady(), QV_OK);
    EXPECT_EQ(dev->LastStatus(), 0);
}

TEST_F(PetrelCommands, BadStatusBlocksFailAndKeepTheLastStatus) {
    open();
    // One busy answer gives LastStatus a non-zero value, 0x08, which makes it visible below that a
    // failed status read does not overwrite it.
    sim->setUnitBusyPolls(1);
    EXPECT_EQ(dev->TestUnitReady(), QV_ERR_STATUS_NOT_GOOD);
    EXPECT_EQ(dev->LastStatus(), 0x08);
    for (CallFault f : {CallFault::BadStatusSignature, CallFault::ShortRead}) {
        // The second field is the number of calls on that pipe that pass before the fault strikes;
        // 0 hits the very next read, here the status of TestUnitReady.
        sim->addFault({PipeSel::In, 0, f, 1});
        EXPECT_EQ(dev->TestUnitReady(), QV_ERR_READ_STATUS);
        EXPECT_EQ(dev->LastStatus(), 0x08) << "kept";
    }
    uint8_t st = 0;
    sim->addFault({PipeSel::In, 0, CallFault::BadStatusSignature, 1});
    const uint8_t cdb[6] = {0};
    ASSERT_EQ(dev->RawWriteCommand(cdb, 6), QV_OK);
    // The raw call reports the general error for the same bad signature that TestUnitReady turns
    // into QV_ERR_READ_STATUS.
    EXPECT_EQ(dev->RawReadStatus(&st), QV_ERR_GENERAL);
}

TEST_F(PetrelCommands, ShortDataInIsReportedAndNotDecoded) {
    open();
    sim->addFault({PipeSel::In, 0, CallFault::ShortRead, 10});
    QVPetrel_HARDWARE_INFO info{};
    // A recognisable fill: if even the first byte of the short reply were decoded, productName[0]
    // would no longer be 0x5A.
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(dev->GetHardwareInfo(&info), QV_ERR_READ_DATA);
    EXPECT_EQ(uint8_t(info.productName[0]), 0x5A) << "not decoded";
    // The status has to be read even after short data. Left in the pipe, it would be taken for the
    // answer to this next command.
    EXPECT_EQ(dev->TestUnitReady(), QV_OK) << "the exchange stayed in step";

    // The same for a diagnostic reply: the counters come short (the data-in after the keyword's status).
    sim->setCounters(10000, 20, 30);
    sim->addFault({PipeSel::In, 1, CallFault::ShortRead, 3});
    // The 7s are markers that survive only if the outputs are written after the full reply has
    // arrived.
    uint32_t total = 7, roller = 7, pad = 7;
    EXPECT_EQ(dev->DoGetCount(&total, &roller, &pad), QV_ERR_READ_DATA);
    EXPECT_EQ(total, 7u) << "not decoded";
    EXPECT_EQ(pad, 7u);
    EXPECT_EQ(dev->TestUnitReady(), QV_OK) << "the exchange stayed in step";
}

// Breaks one exchange at each of its four steps. ModeSelect has a data-out phase, so its writes
// are command then data; GetHardwareInfo has a data-in phase, so its reads are data then status.
// The return code names the step, and LastDriverError keeps the USB cause.
TEST_F(PetrelCommands, TransferFailuresGiveTheStepCodes) {
    open();
    const uint8_t page[8] = {0x38, 0x06, 0x89, 0, 0, 0, 0, 0};
    auto resync = [&] {
        // A failed exchange can leave the scanner a step behind; the next exchanges catch up.
        for (int i = 0; i < 3 && dev->TestUnitReady() != QV_OK; ++i) {
        }
    };
    sim->addFault({PipeSel::Out, 0, CallFault::Timeout, 0});
    EXPECT_EQ(dev->ModeSelect(page), QV_ERR_SEND_COMMAND);
    EXPECT_EQ(dev->LastDriverError(), usb::kUsbErrTimeout);
    resync();
    sim->addFault({PipeSel::Out, 1, CallFault::Stall, 0}); // the data-out phase
    EXPECT_EQ(dev->ModeSelect(page), QV_ERR_SEND_DATA);
    EXPECT_EQ(dev->LastDriverError(), usb::kUsbErrStall);
    resync();
    QVPetrel_HARDWARE_INFO info{};
    sim->addFault({PipeSel::In, 0, CallFault::Stall, 0}); // the data-in phase
    EXPECT_EQ(dev->GetHardwareInfo(&info), QV_ERR_READ_DATA);
    resync();
    sim->addFault({PipeSel::In, 1, CallFault::Timeout, 0}); // the status after the data
    EXPECT_EQ(dev->GetHardwareInfo(&info), QV_ERR_READ_STATUS);
    EXPECT_EQ(dev->LastDriverError(), usb::kUsbErrTimeout);
    resync();
    // The resync loop gives up silently after three tries, so this line is what proves that the
    // last recovery worked.
    EXPECT_EQ(dev->TestUnitReady(), QV_OK);
}

TEST_F(PetrelCommands, ArgumentErrorsSendNothing) {
    open();
    // Taken after open() so that commands sent while opening do not enter the comparison.
    const size_t before = sim->cdbs().size();
    const uint8_t page35[8] = {0x35, 6, 0, 0, 0, 0, 0, 0};
    // Page code 0x35 is refused, while the other tests send 0x38 and 0x3C; it has its own error
    // code, unlike the other bad arguments here.
    EXPECT_EQ(dev->ModeSelect(page35), QV_ERR_MODE_PAGE);
    EXPECT_EQ(dev->Scan(0x01), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(dev->SendLUT(9, dev->ToneTable()), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(dev->SetWindow(nullptr, nullptr), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(dev->CheckImageDataIsReady(0x01, 10), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(dev->DoClearCount(3), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(sim->cdbs().size(), before);
}

// Checks the two window layouts. The data is an 8-byte header followed by one descriptor for each
// window passed, and header byte 7 holds the descriptor length: 8 + 64 = 72 bytes for one short
// descriptor, 8 + 2 * 96 = 200 for two long ones.
TEST_F(PetrelCommands, SetWindowLayouts) {
    open();
    QVPetrel_WINDOW_INFO w{};
    w.xRes = 300;
    w.yRes = 300;
    w.width = w.vendorWidth = 10624;
    w.length = w.vendorLength = 16800;
    w.reverseImage = 1;
    w.flagB = 1;
    // A null first window is allowed as long as the second is given; both null is a bad argument.
    ASSERT_EQ(dev->SetWindow(nullptr, &w), QV_OK);
    auto b = windowBytes(*sim);
    ASSERT_EQ(b.size(), 72u);
    EXPECT_EQ(b[7], 64);
    EXPECT_EQ(b[8], 0x80) << "only the back descriptor";
    EXPECT_EQ(b[8 + 29], 0xA0);
    EXPECT_EQ(b[8 + 40], 0xC1);
    EXPECT_EQ(b[8 + 26], 8);

    // The layout follows the hardware type at the time of the call, so changing the type is enough
    // and the device need not be reopened.
    dev->SetHardwareType(HW_MERLIN);
    ASSERT_EQ(dev->SetWindow(&w, &w), QV_OK);
    b = windowBytes(*sim);
    ASSERT_EQ(b.size(), 200u);
    EXPECT_EQ(b[7], 96);
    // The descriptors start at 8 and at 8 + 96 = 104. In the long form the byte that was at offset
    // 40 sits at offset 64, and offset 40 is zero.
    for (size_t d : {size_t(8), size_t(104)}) {
        EXPECT_EQ(b[d + 40], 0) << d;
        EXPECT_EQ(b[d + 64], 0xC1) << d;
        EXPECT_EQ(b[d + 78], 0) << d;
        EXPECT_EQ(b[d + 80], 0x29) << "vendor width 10624 = 0x2980";
    }
    // The descriptor marked 0x80 comes second when both windows are sent.
    EXPECT_EQ(b[104], 0x80);
}

TEST_F(PetrelCommands, DecodingHelpers) {
    const uint8_t a[4] = {0x80, 0x01, 0x12, 0x34}, b[4] = {0, 0, 0, 5};
    // The top bit of the first byte is the sign and the other bytes are read as decimal digits,
    // two to a byte: 01 12 34 gives 11234, not the binary value of 0x011234.
    EXPECT_EQ(QVDevCtlPetrel::GetDoubleFromByte(a), -11234);
    EXPECT_EQ(QVDevCtlPetrel::GetDoubleFromByte(b), 5);
    // Building the table needs neither a host nor an open scanner, so a null host is enough.
    QVDevCtlPetrel p(nullptr);
    p.MakeLUTTable();
    EXPECT_EQ(p.ToneTable()[0], 0);
    EXPECT_EQ(p.ToneTable()[255], 255);
    EXPECT_EQ(p.ToneTable()[128], 174); // 255 * (128/255)^(1/1.8) + 0.5
}

TEST_F(PetrelCommands, SenseTable) {
    // For key 3 the rows vary only the qualifier, the hardware type and the device error code; for
    // key 5 the sense code leads, and 0x2C also needs its qualifier: 0 and 2 have results of their
    // own, while 1 is unknown. Device error 0x3F changes a jam to 0xD00400F1 for type 51 but not
    // for type 10.
    const SenseCase cases[] = {
        {0, 0, 0, 0, 0, QV_ERR_NO_SENSE},
        {2, 0, 0, 0, 0, QV_ERR_NOT_READY},
        {3, 0, 0x01, 0, 0, QV_ERR_PAPER_JAM},
        {3, 0, 0x01, 51, 0x3F, 0xD00400F1},
        {3, 0, 0x01, 10, 0x3F, QV_ERR_PAPER_JAM},
        {3, 0, 0x02, 0, 0, QV_ERR_COVER_OPEN},
        {3, 0, 0x03, 0, 0, QV_ERR_NO_PAPER},
        {3, 0, 0x07, 0, 0, QV_ERR_DOUBLE_FEED},
        {3, 0, 0x0D, 10, 0, 0xD00400F1},
        {3, 0, 0x35, 0, 0, 0xD00400A2},
        {4, 0, 0x03, 0, 0, 0xD00400C5},
        {5, 0x20, 0, 0, 0, 0xD0040011},
        {5, 0x2C, 0x00, 0, 0, 0xD0040014},
        {5, 0x2C, 0x02, 0, 0, 0xD0040016},
        {5, 0x2C, 0x01, 0, 0, QV_ERR_UNKNOWN_SENSE},
        {0x0B, 0x80, 0x03, 0, 0, 0xD0040040},
        {0x0B, 0x45, 0, 0, 0, 0xD0040017},
        {6, 0, 0, 0, 0, QV_ERR_UNKNOWN_SENSE},
        {3, 0, 0x55, 0, 0, QV_ERR_UNKNOWN_SENSE},
    };
    for (const SenseCase& c : cases) {
        // The casts matter for the message: a uint8_t would be streamed as a character.
        EXPECT_EQ(QVDevCtlPetrel::MapSense(senseOf(c), c.hw, nullptr), c.result)
            << int(c.key) << "/" << int(c.code) << "/" << int(c.q);
    }
}

// Only some senses end a page read with an error; the others (no sense, an empty hopper, senses the
// read tables do not know) give 0 and are handled by each class's read loop.
TEST(PetrelPageRead, ErrorSensesOfThePageRead) {
    // Several senses give another result here than in MapSense: 3/0/3 is QV_ERR_NO_PAPER there and
    // 0 here, and 4/0/3 is 0xD00400C5 there and 0 here. A change to one table therefore must not
    // be copied blindly to the other.
    const SenseCase cases[] = {
        {3, 0, 0x01, 0, 0, QV_ERR_PAPER_JAM},
        {3, 0, 0x01, 52, 0x3F, 0xD00400F1},
        {3, 0, 0x01, 18, 0x3F, QV_ERR_PAPER_JAM},
        {3, 0, 0x02, 0, 0, QV_ERR_COVER_OPEN},
        {3, 0, 0x07, 0, 0, QV_ERR_DOUBLE_FEED},
        {3, 0, 0x03, 0, 0, 0},
        {3, 0, 0x13, 0, 0, 0},
        {4, 0, 0x00, 0, 0, 0xD004000D},
        {4, 0, 0x04, 0, 0, 0xD004000E},
        {4, 0, 0x06, 0, 0, 0xD004000F},
        {4, 0, 0x03, 0, 0, 0},
        {5, 0x00, 0, 0, 0, QV_ERR_PAPER_JAM},
        {5, 0x24, 0, 0, 0, 0xD0040012},
        {5, 0x26, 0, 0, 0, 0xD0040013},
        {5, 0x2C, 0x02, 0, 0, 0xD0040016},
        {5, 0x2C, 0x01, 0, 0, 0},
        {0x0B, 0x45, 0, 0, 0, 0xD0040017},
        {0x0B, 0x48, 0, 0, 0, 0xD0040018},
        {0x0B, 0x80, 0x01, 0, 0, 0xD0040019},
        {0x0B, 0x80, 0x03, 0, 0, 0xD0040040},
        {0x0B, 0x80, 0x02, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {2, 0, 0, 0, 0, 0},
    };
    for (const SenseCase& c : cases) {
        EXPECT_EQ(QVDevCtlPetrel::PageReadErrorSense(senseOf(c), c.hw), c.result)
            << int(c.key) << "/" << int(c.code) << "/" << int(c.q);
    }
}

TEST_F(PetrelCommands, CheckReturnErrorReadsSenseOnlyOnCheckCondition) {
    open();
    sim->setUnitBusyPolls(1);
    const uint32_t rc = dev->TestUnitReady();
    // Counted after the busy answer, so that only the requests made by DoCheckReturnError are
    // measured.
    const size_t senseBefore = countOpcode(0x03);
    EXPECT_EQ(dev->DoCheckReturnError(rc), QV_ERR_STATUS_NOT_GOOD);
    EXPECT_EQ(countOpcode(0x03), senseBefore) << "busy asks no sense";

    // A check condition makes DoCheckReturnError fetch the sense with one 0x03 command and return
    // its mapping, here 3/0/1 as a jam. Transfer errors and 0 pass through unchanged.
    sim->forceCheckCondition(3, 0, 0x01);
    EXPECT_EQ(dev->DoCheckReturnError(dev->TestUnitReady()), QV_ERR_PAPER_JAM);
    EXPECT_EQ(countOpcode(0x03), senseBefore + 1);
    EXPECT_EQ(dev->DoCheckReturnError(QV_ERR_SEND_COMMAND), QV_ERR_SEND_COMMAND);
    EXPECT_EQ(dev->DoCheckReturnError(0), 0u);
}

TEST_F(PetrelCommands, DiagnosticReadTestsTheFirstStatus) {
    open();
    // A diagnostic read is two commands, 0x1D carrying the keyword and then 0x1C fetching the
    // reply. The forced condition hits the first, so the second must not go out.
    sim->forceCheckCondition(5, 0x26, 0); // the keyword is refused
    const size_t receives = countOpcode(0x1C);
    uint32_t total = 0;
    EXPECT_EQ(dev->DoGetCount(&total, nullptr, nullptr), QV_ERR_STATUS_NOT_GOOD);
    EXPECT_EQ(countOpcode(0x1C), receives) << "no receive after a refused keyword";
    EXPECT_EQ(dev->LastStatus(), 0x02);
}

TEST_F(PetrelCommands, EepromReadDeliversTheWholeImage) {
    open();
    for (int i = 0; i < 512; ++i)
        sim->eeprom()[size_t(i)] = uint8_t(i * 7);
    std::vector<uint8_t> big(1024, 0);
    uint32_t got = 0;
    // The buffer is larger than the image, and the count returned is the 512 bytes delivered, not
    // the 1024 offered.
    ASSERT_EQ(dev->E2TRead(big.data(), 1024, &got), QV_OK);
    EXPECT_EQ(got, 512u);
    EXPECT_EQ(big[300], uint8_t(300 * 7)) << "beyond 256 bytes";
    const auto recv = sim->cdbs().back();
    // Bytes 3 and 4 are the requested length, high byte first: 0x0200 = 512.
    EXPECT_EQ(recv[3], 0x02);
    EXPECT_EQ(recv[4], 0x00);
    std::vector<uint8_t> small(100, 0);
    ASSERT_EQ(dev->E2TRead(small.data(), 100, &got), QV_OK);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(small[99], uint8_t(99 * 7));
}

// The six bytes of a diagnostic command block (the recorded block is padded to twelve).
std::vector<uint8_t> first6(const std::vector<uint8_t>& cdb) {
    // The minimum keeps the end iterator inside a block shorter than six bytes.
    return std::vector<uint8_t>(cdb.begin(), cdb.begin() + std::min<size_t>(6, cdb.size()));
}

TEST_F(PetrelCommands, MemoryImageReadAsksFor256BytesAndFillsWhatTheBufferHolds) {
    open();
    for (int i = 0; i < 512; ++i)
        sim->eeprom()[size_t(i)] = uint8_t(i * 3);
    std::vector<uint8_t> image(256, 0);
    uint32_t got = 0;
    ASSERT_EQ(dev->GetEEPROMInfo(image.data(), 256, &got), QV_OK);
    EXPECT_EQ(got, 256u);
    EXPECT_EQ(image[255], uint8_t(255 * 3));
    // Length bytes 0x01 0x00 ask for 256 bytes. The last recorded command has to be inspected
    // before the next read replaces it.
    EXPECT_EQ(first6(sim->cdbs().back()), (std::vector<uint8_t>{0x1C, 0, 0, 0x01, 0, 0}));
    std::vector<uint8_t> small(40, 0);
    ASSERT_EQ(dev->GetEEPROMInfo(small.data(), 40, &got), QV_OK);
    EXPECT_EQ(got, 40u) << "a short buffer reports only what it holds";

    sim->eeprom().resize(50); // a scanner answering with a short image
    ASSERT_EQ(dev->GetEEPROMInfo(image.data(), 256, &got), QV_OK);
    EXPECT_EQ(got, 50u);
}

TEST_F(PetrelCommands, MemoryWriteSendsTheBytesAtTheirPositionThenTheSave) {
    open();
    std::vector<uint8_t> before = sim->eeprom();
    std::vector<uint8_t> image(256, 0xEE);
    // The pointer passed below is the start of the whole image, and the position selects both the
    // source byte and the target. Reading from the start of the buffer instead would write 0xEE.
    image[56] = 0x8F;
    ASSERT_EQ(dev->WriteEEPROMInfo(image.data(), 1, 56), QV_OK);
    const auto cdbs = sim->cdbs();
    ASSERT_GE(cdbs.size(), 2u);
    // 0x13 = 19 bytes: the 16-character keyword, one byte each for position and length, and one
    // data byte. The save that follows is the keyword alone, 0x10 = 16 bytes.
    EXPECT_EQ(first6(cdbs[cdbs.size() - 2]), (std::vector<uint8_t>{0x1D, 0, 0, 0x00, 0x13, 0}));
    EXPECT_EQ(first6(cdbs.back()), (std::vector<uint8_t>{0x1D, 0, 0, 0x00, 0x10, 0}));
    EXPECT_EQ(sim->lastDataOut(0x1D),
              (std::vector<uint8_t>(std::begin("DEBUG,E2P,WRT   "), std::end("DEBUG,E2P,WRT   ") - 1)));
    before[56] = 0x8F;
    EXPECT_EQ(sim->eeprom(), before) << "only the byte at the position changes";

    // a refused first command sends no save and changes nothing
    const size_t sends = countOpcode(0x1D);
    sim->forceCheckCondition(5, 0x26, 0);
    image[57] = 0x0F;
    EXPECT_EQ(dev->WriteEEPROMInfo(image.data(), 1, 57), QV_ERR_STATUS_NOT_GOOD);
    // One more send is the refused write itself; a save after it would make two.
    EXPECT_EQ(countOpcode(0x1D), sends + 1);
    EXPECT_EQ(sim->eeprom(), before);

    // positions and lengths outside the one-byte fields of the 256-byte image are refused unsent
    EXPECT_EQ(dev->WriteEEPROMInfo(image.data(), 2, 255), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(dev->WriteEEPROMInfo(image.data(), 0, 56), QV_ERR_BAD_ARGUMENT);
    EXPECT_EQ(countOpcode(0x1D), sends + 1);

    dev->ReleaseDevice();
    // Starts at 7 to show that the length is reset to 0 even when the device is not open.
    uint32_t got = 7;
    EXPECT_EQ(dev->GetEEPROMInfo(image.data(), 256, &got), QV_ERR_NOT_OPEN);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(dev->WriteEEPROMInfo(image.data(), 1, 56), QV_ERR_NOT_OPEN);
}

// The magnification byte: sign bit over tenths, 0x80 is +12.8, only the low eight bits written.
TEST(MagAdjustValue, DecodesAndEncodesTheScannersByte) {
    // For example, 0x8F is the sign bit with 15 tenths, -1.5. 0x80 would be a negative zero and
    // stands for 128 tenths instead.
    const struct {
        uint8_t byte;
        float value;
    } decoded[] = {{0x00, 0.0f}, {0x0F, 1.5f}, {0x80, 12.8f}, {0x81, -0.1f}, {0x8F, -1.5f}, {0xFF, -12.7f}};
    for (const auto& c : decoded)
        EXPECT_FLOAT_EQ(MagAdjustFromByte(c.byte), c.value) << int(c.byte);
    // Tenths are cut, not rounded: 1.55 gives 15, 0x0F. Yet 3.1f, which as a float lies just below
    // 3.1, must still give 31, 0x1F. 12.9 is 129 tenths, 0x81, the same byte as -0.1.
    const struct {
        float value;
        uint8_t byte;
    } encoded[] = {{1.5f, 0x0F},  {-1.5f, 0x8F}, {0.0f, 0x00},  {-0.0f, 0x00},  {3.1f, 0x1F},
                   {-3.1f, 0x9F}, {1.55f, 0x0F}, {12.8f, 0x80}, {-12.7f, 0xFF}, {12.9f, 0x81}};
    for (const auto& c : encoded)
        EXPECT_EQ(MagAdjustToByte(c.value), c.byte) << c.value;
    // The range is lopsided, -12.7 to 12.8. For -12.8 the sign 0x80 plus 128 tenths is 0x100,
    // whose low byte is 0, hence the value that would come back.
    EXPECT_TRUE(MagAdjustInRange(12.8f));
    EXPECT_TRUE(MagAdjustInRange(-12.7f));
    EXPECT_FALSE(MagAdjustInRange(12.9f)) << "would come back as -0.1";
    EXPECT_FALSE(MagAdjustInRange(-12.8f)) << "would come back as 0.0";
}

TEST_F(PetrelCommands, CommandsAreRecordedInTheCommandLogWhenOn) {
    // The log lies at a fixed path, so a file left by an earlier run is removed first; its records
    // could satisfy the searches below.
    const std::string path = QVDevCtlCommandLog::GetLogFilePath();
    ::unlink(path.c_str());
    open();
    host.log = true;
    EXPECT_EQ(dev->TestUnitReady(), QV_OK);
    uint32_t t = 0;
    EXPECT_EQ(dev->DoGetCount(&t, nullptr, nullptr), QV_OK);
    QVPetrel_HARDWARE_STATUS hs{};
    EXPECT_EQ(dev->GetHardwareStatus(&hs), QV_OK); // not scanning: not logged
    host.log = false;
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string log = ss.str();
    EXPECT_NE(log.find("[Command] :  Test Unit Ready\n"), std::string::npos);
    EXPECT_NE(log.find("        CDB       :  00 00 00 00 00 00 \n"), std::string::npos);
    EXPECT_NE(log.find("[Command] :  Do Get Count\n"), std::string::npos);
    // The recorded block is the receive command, asking for 0x0A = 10 bytes of counters.
    EXPECT_NE(log.find("        CDB       :  1C 00 00 00 0A 00 \n"), std::string::npos);
    EXPECT_EQ(log.find("Get Hardware Status"), std::string::npos);
}
