/*
 * Drives the device classes through complete openings, property checks, window calculations and
 * batches against a simulated scanner on a simulated bus, and compares what reaches the host with
 * what was fed in. A test builds a SimConfig, plugs it, selects a hardware type and opens the
 * device; then it writes properties, queues sheets in the simulator and runs a batch. ModelFixture
 * holds that sequence as helpers, parameterised on the device class so that the same batch and
 * firmware checks serve several models. The expected images are kept beside the simulator's queue,
 * while the host's pages, errors, events and completions pile up until a test clears them. Further
 * checks read the simulator's record of received commands, and timing checks use the fixture's
 * clock instead of real time.
 */
#include "PetrelFixture.h"

#include "qv/device/DevLog.h"
#include "qv/device/QVDevCtlEgret.h"
#include "qv/device/QVDevCtlGrebe.h"
#include "qv/device/QVDevCtlThrush.h"
#include "qv/device/QVMagAdjustValue.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/testing/TestEnv.h"

#include <cmath>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

SimConfig modelConfig(Family family, uint16_t pid, const char* name) {
    SimConfig c;
    c.family = family;
    c.productId = pid;
    c.productName = name;
    return c;
}
// Product names are padded with spaces to sixteen characters, the width of the product field in a
// SCSI inquiry answer. A new name needs the same padding, as the opening compares it with the
// product id.
SimConfig thrushConfig(uint16_t pid = 0x10FE, const char* name = "Quvindra Thrush ") {
    return modelConfig(Family::Thrush, pid, name);
}
// The default pair opens both the Grebe and the Egret fixture; the class under test comes from the
// fixture's template argument, not from this configuration.
SimConfig grebeConfig(uint16_t pid = 0x11A2, const char* name = "Quvindra Egret  ") {
    return modelConfig(Family::Grebe, pid, name);
}

// Members of the base are reached through this-> because the base depends on the template
// parameter, so plain lookup would not find them here. The TEST_F bodies belong to ordinary
// classes and can use the bare names.
template <typename Device> struct ModelFixture : SimDeviceFixture<Device> {
    // The expected pages in feeding order. expectPages compares by index, so a sheet that should
    // arrive must be pushed here as well as queued in the simulator; a sheet meant to fail is
    // queued only.
    std::vector<Sheet> sheets;
    void SetUp() override { this->host.working = qv::testing::makeTempDir("scan"); }
    // The null check matters because a test may destroy its device itself, as
    // TransferSizeFollowsTheControllersFactor does before this runs.
    void TearDown() override {
        if (this->dev && this->dev->DeviceOpened()) this->dev->ReleaseDevice();
    }
    // The hardware type goes to the device and to the host, and the device gets it before
    // CreateDevice runs. Plugging comes first because the scanner has to be on the bus when the
    // opening looks for it.
    void openAs(SimConfig cfg, uint8_t hw) {
        this->plug(cfg);
        this->dev->SetHardwareType(hw);
        this->host.hardwareType = hw;
        ASSERT_EQ(this->dev->CreateDevice(), QV_OK);
    }
    // Writes all seven properties on every call, so a custom size or multi-feed setting from an
    // earlier call cannot carry over into the next case. Face 1 is simplex and 3 is duplex. The
    // result is that of the write alone: values such as multi-feed 3 are accepted here and refused
    // later by DoCheckPropList.
    uint32_t settings(uint8_t face, uint16_t dpi = 300, uint16_t paper = 4, uint8_t multiFeed = 0,
                      double w = 0, double h = 0) {
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, face),      prop16(PROP_X_RES, dpi),
                                prop16(PROP_Y_RES, dpi),          prop16(PROP_PAPER_SIZE, paper),
                                prop8(PROP_MULTIFEED, multiFeed), propD(PROP_CUSTOM_WIDTH, w),
                                propD(PROP_CUSTOM_HEIGHT, h)};
        // The count must match the number of entries in the list above.
        return this->dev->WriteProps(list, 7);
    }
    // Appends to both the expected list and the simulator's hopper, so repeated calls add sheets
    // behind those already queued. `lines` changes only the length recorded for the sheet; the
    // image itself stays 64 by 48.
    void load(int n, bool duplex, uint32_t lines = 48) {
        for (int i = 0; i < n; ++i) {
            Sheet s = makeSheet(64, 48, 10 + i, duplex);
            s.lines = lines;
            sheets.push_back(s);
            this->sim->addSheet(s);
        }
    }
    // A simplex and then a duplex batch of `n` sheets: every page arrives and the batch completes.
    void batchesOnBothFaces(int n) {
        for (bool duplex : {false, true}) {
            // The host's lists and the expected sheets go on growing between batches. Without
            // clearing them, the duplex round would compare its pages and counts with the
            // leftovers of the simplex round.
            this->host.pages.clear();
            this->host.completes.clear();
            this->host.events.clear();
            sheets.clear();
            ASSERT_EQ(settings(duplex ? 3 : 1), QV_OK);
            load(n, duplex);
            this->runBatch();
            EXPECT_TRUE(this->host.errors.empty());
            // Comparing with a one-element vector demands exactly one completion and that it
            // reports true; a second completion would fail too.
            EXPECT_EQ(this->host.completes, std::vector<bool>{true});
            expectPages(size_t(n), duplex);
            const auto& ev = this->host.events;
            ASSERT_FALSE(ev.empty());
            EXPECT_EQ(ev.front(), EVT_STATUS_SCANNING);
            EXPECT_EQ(ev.back(), EVT_PAPER_OVER);
            EXPECT_EQ(std::count(ev.begin(), ev.end(), EVT_LOAD_PAPER), n) << "one per sheet";
        }
    }
    // Page i must hold the bytes of sheets[i]. The size is asserted first so that the indexing
    // below stays within the host's list. Backs are compared only in duplex.
    void expectPages(size_t n, bool duplex) {
        ASSERT_EQ(this->host.pages.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(fileBytes(this->host.pages[i].frontUrl), sheets[i].front) << i;
            if (duplex) {
                EXPECT_EQ(fileBytes(this->host.pages[i].backUrl), sheets[i].back) << i;
            }
        }
    }
};

// The Thrush class with the reading method (set by the Plover's status read) reachable.
class ThrushOpen : public QVDevCtlThrush {
public:
    using QVDevCtlThrush::QVDevCtlThrush;
    // Writes the inherited field directly; the value counts from the next DoSetWindowInfo on.
    void setReadingMethod(uint32_t m) { m_nReadingMethod = m; }
};

// A device class whose identity reads can be made to fail.
template <typename Base> class IdentityFault : public Base {
public:
    using Base::Base;
    uint32_t idResult = QV_OK, infoResult = QV_OK;
    uint32_t GetDeviceID() override { return idResult != QV_OK ? idResult : Base::GetDeviceID(); }
    uint32_t GetDeviceInfomation() override {
        return infoResult != QV_OK ? infoResult : Base::GetDeviceInfomation();
    }
};

// The opening of a class ends with the device id and the device information; a failure of either
// fails the opening, logged by the class's own opening step.
template <typename Device>
void expectIdentityFailuresAreLogged(ModelFixture<Device>& f, SimConfig cfg, const std::string& source) {
    std::vector<DevLogLine> lines;
    // Only lines from the opening step are collected, so log output from other functions cannot
    // disturb the count of exactly one line per failure.
    SetConsoleLogSink([&](const DevLogLine& l) {
        if (l.function == "DoCreateDevice") lines.push_back(l);
    });
    struct Case {
        uint32_t id, info;
        const char* text;
    } cases[] = {{0xD0020004, QV_OK, "Get Device ID is failed"},
                 {QV_OK, 0xD0040030, "Get Device Infomation is failed"}};
    for (const Case& c : cases) {
        lines.clear();
        f.plug(cfg);
        f.dev->idResult = c.id;
        f.dev->infoResult = c.info;
        // The id is read first, so its code wins; the information code counts only when the id
        // read succeeded.
        const uint32_t code = c.id != QV_OK ? c.id : c.info;
        EXPECT_EQ(f.dev->CreateDevice(), code);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].source, source);
        EXPECT_EQ(lines[0].code, code);
        EXPECT_EQ(lines[0].message, c.text);
        // The serial number is taken from the device id before the information is read.
        EXPECT_EQ(std::string(f.dev->DeviceID()).empty(), c.id != QV_OK) << c.text;
    }
    SetConsoleLogSink(nullptr);
}

using Thrush = ModelFixture<ThrushOpen>;
using Grebe = ModelFixture<QVDevCtlGrebe>;
using Egret = ModelFixture<QVDevCtlEgret>;
using Petrel = ModelFixture<QVDevCtlPetrel>;

} // namespace

TEST_F(Thrush, BatchesOnBothFaceSettings) {
    openAs(thrushConfig(), HW_THRUSH);
    ASSERT_NO_FATAL_FAILURE(batchesOnBothFaces(3));
}

// Every class keeps the firmware revision its product check read.
template <typename Device> void expectFirmwareIsKept(ModelFixture<Device>& f, SimConfig cfg) {
    cfg.firmware = "1B07";
    f.plug(cfg);
    ASSERT_EQ(f.dev->CreateDevice(), QV_OK) << cfg.productId;
    QV_PROPVALUE v{};
    ASSERT_EQ(f.dev->ReadProps(PROP_FIRMWARE, &v), QV_OK);
    EXPECT_EQ(v.text(8), "1B07") << cfg.productId;
}

TEST_F(Petrel, FirmwareRevisionIsKept) {
    expectFirmwareIsKept(*this, SimConfig());
}

TEST_F(Thrush, FirmwareRevisionIsKept) {
    expectFirmwareIsKept(*this, thrushConfig());
}

// The opening checks the product name against the product id, never against the other model's name.
TEST_F(Egret, OpensOnlyWhereTheNameMatchesTheProduct) {
    // The table crosses two ids with two names: 0x11A2 goes with Egret and 0x128C with Egreti, and
    // either swap is refused. The last row is a matching pair of id and name, but of a Thrush,
    // which this class refuses as well.
    const struct {
        uint16_t pid;
        const char* name;
        uint32_t result;
    } cases[] = {{0x11A2, "Quvindra Egret  ", QV_OK},
                 {0x128C, "Quvindra Egreti ", QV_OK},
                 {0x128C, "Quvindra Egret  ", QV_ERR_WRONG_PRODUCT},
                 {0x11A2, "Quvindra Egreti ", QV_ERR_WRONG_PRODUCT},
                 {0x10FE, "Quvindra Thrush ", QV_ERR_WRONG_PRODUCT}};
    for (const auto& c : cases) {
        plug(grebeConfig(c.pid, c.name));
        dev->SetHardwareType(HW_EGRET);
        EXPECT_EQ(dev->CreateDevice(), c.result) << std::hex << c.pid << " " << c.name;
        // Only the first two rows leave an open device; the refused ones have nothing to release.
        if (dev->DeviceOpened()) dev->ReleaseDevice();
        bus.unplug(sim); // the next case's scanner is the only one on the bus
    }
}

// The magnification byte written through the memory members comes back as the value written.
TEST_F(Egret, MagnificationRoundTripsThroughTheMemoryImage) {
    openAs(grebeConfig(), HW_EGRET);
    std::vector<uint8_t> image(256, 0);
    uint32_t got = 0;
    ASSERT_EQ(dev->GetEEPROMInfo(image.data(), 256, &got), QV_OK);
    // Makes sure that the magnification byte lies inside what was read, before the vectors are
    // indexed at that position.
    ASSERT_GE(got, kMagAdjustPosition + 1);
    const std::vector<uint8_t> before(image.begin(), image.begin() + got);
    image[kMagAdjustPosition] = MagAdjustToByte(-3.1f);
    // Passes the start of the whole image with a count of one and the position, not the address of
    // the single byte.
    ASSERT_EQ(dev->WriteEEPROMInfo(image.data(), 1, kMagAdjustPosition), QV_OK);
    std::vector<uint8_t> after(256, 0);
    ASSERT_EQ(dev->GetEEPROMInfo(after.data(), 256, &got), QV_OK);
    EXPECT_FLOAT_EQ(MagAdjustFromByte(after[kMagAdjustPosition]), -3.1f);
    // Puts the old byte back in the copy so that the whole image can be compared at once: any
    // other difference from `before` would be a byte the write should have left alone.
    after[kMagAdjustPosition] = before[kMagAdjustPosition];
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + got), before) << "no other byte changes";
}

TEST_F(Grebe, FirmwareRevisionIsKeptAlsoWhereTheNameIsNotChecked) {
    expectFirmwareIsKept(*this, grebeConfig());
    dev->ReleaseDevice();
    SimConfig raven = grebeConfig(0x114F, "anything at all ");
    // The second scanner gets its own location id, different from that of the first.
    raven.locationId = 0x17000000;
    expectFirmwareIsKept(*this, raven);
}

using PetrelIdentity = ModelFixture<IdentityFault<QVDevCtlPetrel>>;
using ThrushIdentity = ModelFixture<IdentityFault<QVDevCtlThrush>>;

TEST_F(PetrelIdentity, FailedIdentityReadsFailTheOpening) {
    expectIdentityFailuresAreLogged(*this, SimConfig(), "QVDeviceCtl/QVDevCtlPetrel");
}

TEST_F(ThrushIdentity, FailedIdentityReadsFailTheOpening) {
    expectIdentityFailuresAreLogged(*this, thrushConfig(), "QVDeviceCtl/QVDevCtlThrush");
}

// The name Thrush under id 0x1135 is refused, while Pipit under 0x1155 opens. A successful opening
// must also leave a device id that is not empty.
TEST_F(Thrush, ProductNamesAreChecked) {
    plug(thrushConfig(0x1135, "Quvindra Thrush "));
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_WRONG_PRODUCT);
    SimConfig ok = thrushConfig(0x1155, "Quvindra Pipit  ");
    ok.locationId = 0x15000000;
    plug(ok);
    EXPECT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_NE(std::string(dev->DeviceID()), "");
}

// Widths and lengths are in 1/1200 inch, as the custom row shows: 8.5 in gives 8.5 * 1200 = 10200
// and 11 in gives 13200. The two Plover rows differ only in the reading method, which cuts the
// long-paper length from 145024 to 17424.
TEST_F(Thrush, WindowArithmetic) {
    struct Case {
        uint8_t hw;
        uint16_t dpi, paper;
        uint32_t method;
        double w, h;
        uint16_t xRes;
        uint32_t width, length;
        uint8_t ctype, carg;
    } cases[] = {
        {HW_MERLIN, 300, 4, 0, 0, 0, 300, 10368, 17424, 0x82, 4},
        {HW_THRUSH_M, 300, 7, 0, 0, 0, 300, 6047, 8598, 0x81, 5},
        {HW_PLOVER, 300, PAPER_LONG, 0, 0, 0, 300, 10368, 145024, 0x81, 13},
        {HW_PLOVER, 300, PAPER_LONG, 1, 0, 0, 300, 10368, 17424, 0x81, 13},
        {HW_THRUSH, 300, PAPER_CUSTOM, 0, 8.5, 11, 300, 10200, 13200, 0x81, 5},
        {HW_FALCON, 600, 4, 0, 0, 0, 600, 10448, 17628, 0x81, 10},
        {HW_RAVEN, 300, 53, 0, 0, 0, 300, 10448, 4724, 0x81, 5},
    };
    openAs(thrushConfig(), HW_THRUSH);
    for (const auto& c : cases) {
        // The device was opened once as a Thrush; only the type changes from row to row. The
        // reading method is written for every row too, so the Plover's value of 1 does not reach
        // the rows after it.
        dev->SetHardwareType(c.hw);
        ASSERT_EQ(settings(1, c.dpi, c.paper, 0, c.w, c.h), QV_OK);
        dev->setReadingMethod(c.method);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK) << int(c.hw);
        const auto& w = dev->WindowInfo();
        EXPECT_EQ(w.xRes, c.xRes) << int(c.hw);
        EXPECT_EQ(w.width, c.width) << int(c.hw);
        EXPECT_EQ(w.vendorWidth, c.width) << int(c.hw);
        EXPECT_EQ(w.length, c.length) << int(c.hw);
        EXPECT_EQ(w.vendorLength, c.length) << int(c.hw);
        EXPECT_EQ(w.compressionType, c.ctype) << int(c.hw);
        EXPECT_EQ(w.compressionArgument, c.carg) << int(c.hw);
    }
    dev->SetHardwareType(HW_THRUSH);
    // Paper code 99 is accepted as a property and refused only when the window is worked out.
    ASSERT_EQ(settings(1, 300, 99), QV_OK);
    EXPECT_EQ(dev->DoSetWindowInfo(), QV_ERR_PAGE_SIZE);
}

TEST_F(Thrush, PropertyChecksAndA3Size) {
    openAs(thrushConfig(), HW_THRUSH);
    // At 600 dpi, 8.8 in is 8.8 * 600 = 5280 pixels. The Thrush refuses that width, while the
    // Petrel takes the same size in PropertyChecksReturnTheFirstError.
    settings(1, 600, PAPER_CUSTOM, 0, 8.8, 34);
    std::vector<DevLogLine> lines;
    SetConsoleLogSink([&](const DevLogLine& l) { lines.push_back(l); });
    EXPECT_EQ(dev->DoCheckPropList(), 0xD004001Bu) << "8.8 in is wider than the Thrush takes";
    // The sink holds a reference to the local vector, so it is removed before the next ASSERT,
    // which could leave the test early.
    SetConsoleLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].function, "DoCheckPropList"); // the checking function, not a helper of it
    EXPECT_EQ(lines[0].message, "Paper size error(width error)");
    settings(1, 300, 4, 3);
    EXPECT_EQ(dev->DoCheckPropList(), 0xD0040034u);
    // The A3 check needs automatic paper size as well as enough width: 9000 passes here and fails
    // below once the paper code is 4.
    settings(1, 600, PAPER_AUTO);
    EXPECT_TRUE(dev->IsA3CarrierSheetSize(9000));
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(8600));
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(0));
    settings(1, 600, 4);
    EXPECT_FALSE(dev->IsA3CarrierSheetSize(9000));
    uint64_t start = clock.nowMicros();
    const uint64_t slept = clock.sleptMicros();
    // The same settings, 150 dpi and paper code 4, make a Petrel wait 5000 ms before its first
    // sheet, so an unchanged sleep total shows that the Thrush has no such step.
    settings(1, 150, 4);
    EXPECT_EQ(dev->DoScanDelay(true, &start), QV_OK);
    EXPECT_EQ(clock.sleptMicros(), slept) << "the Thrush does not pace";
}

TEST_F(Petrel, AutoSizeSnapsToTheNearestStandardSize) {
    openAs(SimConfig(), HW_PETREL_XM);
    struct Case {
        uint16_t paper;
        double mm;
        uint32_t code, length;
    } cases[] = {{PAPER_AUTO, 250, 2, 12141},
                 {PAPER_AUTO, 300, 1, 14031},
                 {PAPER_AUTO, 50, PAPER_CARD_SMALL, 2598},
                 {53, 60, PAPER_CARD_SMALL, 2598},
                 {53, 80, 53, 4251}};
    for (const auto& c : cases) {
        host.pages.clear();
        host.completes.clear();
        sheets.clear();
        ASSERT_EQ(settings(1, 300, c.paper), QV_OK);
        const uint32_t lines = uint32_t(c.mm / 25.4 * 300 + 0.5);
        load(2, false, lines);
        runBatch();
        ASSERT_EQ(host.pages.size(), 2u) << c.mm;
        QV_PROPVALUE v{};
        // The property is read after the batch: the scan itself replaces the paper code that
        // settings() wrote with the size it settled on.
        dev->ReadProps(PROP_PAPER_SIZE, &v);
        EXPECT_EQ(v.get<uint32_t>(), c.code) << c.mm;
        EXPECT_EQ(dev->WindowInfo().length, c.length) << c.mm;
        // The second page must report the sheet's own line count, not the snapped length and not
        // the 48 rows of the image.
        EXPECT_EQ(host.pages[1].paperLength, lines) << "later pages read the image information";
    }
}

TEST_F(Petrel, PropertyChecksReturnTheFirstError) {
    openAs(SimConfig(), HW_PETREL_XM);
    struct Case {
        uint8_t face;
        uint16_t x, y, paper;
        double w, h;
        uint16_t extraId; // one of the 0/1 switches or the colour mode, 0 for none
        uint8_t extra;
        uint32_t code;
    } cases[] = {
        {1, 300, 300, 4, 0, 0, 0, 0, QV_OK},
        {0, 300, 300, 4, 0, 0, 0, 0, 0xD0040025},
        {4, 300, 300, 4, 0, 0, 11, 4, 0xD0040025}, // the face is checked first
        {1, 601, 300, 4, 0, 0, 0, 0, 0xD004001C},
        {1, 300, 0, 4, 0, 0, 0, 0, 0xD004001D},
        {1, 600, 600, PAPER_CUSTOM, 8.8, 34, 0, 0, QV_OK}, // 5280 and 20400 are within the limits
        {1, 600, 600, PAPER_CUSTOM, 8.86, 30, 0, 0, 0xD004001B},
        {1, 300, 300, PAPER_CUSTOM, 8.5, 34.1, 0, 0, 0xD004001B},
        {1, 300, 300, PAPER_CUSTOM, 0.02, 11, 0, 0, 0xD004001B},         // 6 pixels wide
        {1, 300, 300, PAPER_CUSTOM, std::nan(""), 11, 0, 0, 0xD004001B}, // no size at all
        {1, 300, 300, 4, 50, 50, 0, 0, QV_OK}, // custom limits do not apply to a standard size
        {1, 300, 300, 4, 0, 0, 11, 4, 0xD004001E},
        {1, 300, 300, 4, 0, 0, 13, 2, 0xD0040020},
        {1, 300, 300, 4, 0, 0, 14, 2, 0xD0040021},
        {1, 300, 300, 4, 0, 0, 15, 2, 0xD004002A},
        {1, 300, 300, 4, 0, 0, 16, 2, 0xD0040022},
        {1, 300, 300, 4, 0, 0, 23, 2, 0xD0040023},
    };
    for (const Case& c : cases) {
        // Switches 13 to 16 and 23 go back to 0 for each row before the extra value is written;
        // otherwise a bad switch from one row would hide the error that the next row expects.
        const QV_PROP list[] = {prop8(PROP_SCAN_FACE, c.face),
                                prop16(PROP_X_RES, c.x),
                                prop16(PROP_Y_RES, c.y),
                                prop16(PROP_PAPER_SIZE, c.paper),
                                propD(PROP_CUSTOM_WIDTH, c.w),
                                propD(PROP_CUSTOM_HEIGHT, c.h),
                                prop8(PROP_COLOR_MODE, 1),
                                prop8(13, 0),
                                prop8(14, 0),
                                prop8(15, 0),
                                prop8(16, 0),
                                prop8(23, 0)};
        ASSERT_EQ(dev->WriteProps(list, 12), QV_OK);
        if (c.extraId) {
            const QV_PROP extra[] = {prop8(c.extraId, c.extra)};
            ASSERT_EQ(dev->WriteProps(extra, 1), QV_OK);
        }
        EXPECT_EQ(dev->DoCheckPropList(), c.code)
            << int(c.face) << " " << c.x << "x" << c.y << " paper " << c.paper << " " << c.w << "x" << c.h
            << " prop " << c.extraId << "=" << int(c.extra);
    }
}

// The wait depends on resolution, paper and whether the sheet is the first. At 150 dpi the later
// sheets wait too, at 200 and 300 only the first does, and at 600 dpi or with the card sizes
// listed none does.
TEST_F(Petrel, ScanDelayPacesTheSheetsByResolution) {
    openAs(SimConfig(), HW_PETREL_XM);
    struct Case {
        uint16_t dpi, paper;
        bool first;
        uint64_t waitMs;
    } cases[] = {{150, 4, true, 5000}, {150, 4, false, 3500}, {200, 4, true, 7000},
                 {200, 4, false, 0},   {300, 4, true, 10000}, {300, 4, false, 0},
                 {600, 4, true, 0},    {300, 53, true, 0},    {150, PAPER_CARD_SMALL, false, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(settings(1, c.dpi, c.paper), QV_OK);
        const uint64_t start = clock.nowMicros();
        // The mark equals the current time, so no part of the wait has passed yet and the full
        // amount must be slept: 5000 ms for the first row, which is 5,000,000 microseconds.
        uint64_t mark = start;
        const uint64_t slept = clock.sleptMicros();
        EXPECT_EQ(dev->DoScanDelay(c.first, &mark), QV_OK);
        EXPECT_EQ(clock.sleptMicros() - slept, c.waitMs * 1000) << c.dpi << "/" << c.paper << "/" << c.first;
        EXPECT_EQ(mark, start + c.waitMs * 1000) << "the waited-for time is written back";
        // A start long past needs no wait at all.
        mark = start;
        // Twenty seconds is more than the longest wait in the table, which is ten, so this covers
        // every row.
        clock.advanceMicros(20000000);
        const uint64_t slept2 = clock.sleptMicros();
        dev->DoScanDelay(c.first, &mark);
        EXPECT_EQ(clock.sleptMicros(), slept2);
    }
}

TEST_F(Grebe, BatchesOnBothFaceSettings) {
    openAs(grebeConfig(), HW_EGRET);
    ASSERT_NO_FATAL_FAILURE(batchesOnBothFaces(4));
    // The back answers "no data yet" until the front flows; that was waited for, not an error.
    size_t notYet = 0;
    // Opcode 0x03 is the SCSI request sense command. It follows a command that did not end well,
    // so a count above zero shows that the back did answer without data at some point, although
    // the batches reported no error.
    for (const auto& c : sim->cdbs())
        notYet += c[0] == 0x03;
    EXPECT_GT(notYet, 0u);
    // Each sheet is loaded once, and the empty hopper after the last one ejects it.
    std::vector<uint8_t> paperControls;
    for (const auto& c : sim->cdbs())
        if (c[0] == 0x31) paperControls.push_back(c[1]);
    ASSERT_FALSE(paperControls.empty());
    EXPECT_EQ(paperControls.back(), 0) << "the last paper control ejects";
    // The simulator's record covers both batches, so the count is 4 simplex loads plus 4 duplex
    // loads.
    EXPECT_EQ(std::count(paperControls.begin(), paperControls.end(), 1), 8) << "one load per sheet";
}

TEST_F(Grebe, LargePagesAlternateBetweenTheSides) {
    openAs(grebeConfig(), HW_EGRET);
    ASSERT_EQ(settings(3), QV_OK);
    Sheet s = makeSheet(900, 700, 5, true); // larger than one 64 KiB transfer per side
    ASSERT_GT(s.front.size(), 65536u);
    sheets.push_back(s);
    sim->addSheet(s);
    runBatch();
    EXPECT_TRUE(host.errors.empty());
    expectPages(1, true);
}

TEST_F(Grebe, MultiFeedAtLoadHandsThePageOnAndEnds) {
    openAs(grebeConfig(), HW_EGRET);
    ASSERT_EQ(settings(1, 300, 4, 2), QV_OK);
    load(3, false);
    sim->addSheet(Sheet{});
    // Rebuild the hopper: the first sheet is a multi-feed.
    bus.unplug(sim);
    // The new scanner starts with an empty hopper. `sheets` still holds the images made for the
    // first one and supplies both the faulty sheet and the expected bytes.
    SimConfig cfg = grebeConfig();
    cfg.locationId = 0x16000000;
    plug(cfg);
    dev->SetHardwareType(HW_EGRET);
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    ASSERT_EQ(settings(1, 300, 4, 2), QV_OK);
    Sheet mf = sheets[0];
    mf.fault = SheetFault::MultiFeed;
    sim->addSheet(mf);
    // A good sheet waits behind the multi-feed; that only one page arrives shows that the batch
    // stopped instead of feeding on.
    sim->addSheet(sheets[1]);
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_MULTIFEED_AT_LOAD});
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(host.pages[0].multiFeed, 1);
    EXPECT_EQ(fileBytes(host.pages[0].frontUrl), sheets[0].front);
}

TEST_F(Grebe, EndOfPaperAndFeederErrors) {
    openAs(grebeConfig(), HW_EGRETI);
    ASSERT_EQ(settings(1), QV_OK);
    // The first batch runs with nothing queued, so the very first load fails. The error list is
    // cleared afterwards because the second batch is expected to report one error of its own.
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_NO_PAPER}) << "no paper on sheet 1";
    host.errors.clear();
    Sheet j = makeSheet(64, 48, 1, false);
    sheets.push_back(j);
    sim->addSheet(j);
    Sheet jam = makeSheet(64, 48, 2, false);
    jam.fault = SheetFault::Jam;
    // The jam comes after 50 bytes, in the middle of the image, so the partly read page must not
    // be handed to the host. It is left out of `sheets` for that reason.
    jam.faultAfterBytes = 50;
    sim->addSheet(jam);
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_PAPER_JAM});
    expectPages(1, false);
}

TEST_F(Grebe, ImageDataThatNeverComesEndsAsAJam) {
    // Busy ready polls for ever, and (in duplex) sides that poll ready but answer "no data yet" to
    // every read: both end the page as a jam instead of reading for ever.
    struct Case {
        SheetFault fault;
        uint8_t face;
    } cases[] = {{SheetFault::Busy, 1}, {SheetFault::NoData, 3}};
    uint32_t loc = 0x19000000;
    for (const Case& c : cases) {
        SimConfig cfg = grebeConfig();
        cfg.locationId = loc += 0x100000;
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        host.errors.clear();
        openAs(cfg, HW_EGRET);
        ASSERT_EQ(settings(c.face), QV_OK);
        Sheet s = makeSheet(64, 48, 1, c.face == 3);
        s.fault = c.fault;
        // At 20 ms an answer, 1 << 30 busy polls would last more than 200 days of simulated time,
        // so the count cannot run out before the time limit ends the page.
        s.busyPolls = c.fault == SheetFault::Busy ? 1 << 30 : 0;
        sim->setBusyAnswerCost(20000); // 20 ms a busy answer: the time limit comes in about 1200 polls
        sim->addSheet(s);
        // The time limit is measured on the fixture's clock, which has to advance while the batch
        // runs.
        runBatchMovingTheClock();
        EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_PAPER_JAM}) << int(c.fault);
        EXPECT_TRUE(host.pages.empty()) << int(c.fault);
    }
}

TEST_F(Grebe, ProductChecksModePagesAndPreRead) {
    plug(grebeConfig(0x11A2, "Quvindra Egreti "));
    EXPECT_EQ(dev->CreateDevice(), QV_ERR_WRONG_PRODUCT);
    SimConfig raven = grebeConfig(0x114F, "anything at all ");
    raven.locationId = 0x17000000;
    plug(raven);
    dev->SetHardwareType(HW_RAVEN);
    ASSERT_EQ(dev->CreateDevice(), QV_OK) << "the Raven is taken whatever its name";

    // The command count is taken before the refused page so that the test can show the refusal
    // happened in the device class, with nothing sent to the scanner.
    const size_t before = sim->cdbs().size();
    const uint8_t p36[8] = {0x36, 6, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(dev->ModeSelect(p36), QV_ERR_MODE_PAGE);
    EXPECT_EQ(sim->cdbs().size(), before);
    uint8_t p2b[18] = {0x2B, 0x10};
    EXPECT_EQ(dev->ModeSelect(p2b), QV_OK);
    // The 18-byte page travels behind the 4-byte mode parameter header: 4 + 18 = 22.
    EXPECT_EQ(sim->lastDataOut(0x15).size(), 22u);

    ASSERT_EQ(settings(1, 300, 4, 2), QV_OK);
    ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
    // This is a copy, so it keeps the pages sent as a Raven when the same scanner is set up again
    // as an Egret below.
    const auto pages = sim->modePages();
    EXPECT_EQ(pages.count(0x38), 0u) << "the Raven skips page 0x38";
    EXPECT_EQ(pages.count(0x35), 1u);
    EXPECT_EQ(pages.count(0x3A), 1u);
    EXPECT_EQ(pages.at(0x3C)[6], 0x80);
    const auto kws = sim->diagnosticKeywords();
    EXPECT_EQ(std::count(kws.begin(), kws.end(), "SET PRE READMODE"), 0);

    dev->SetHardwareType(HW_EGRET);
    ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
    EXPECT_EQ(sim->modePages().at(0x38)[2], 0xD0) << "ultrasonic detection";
    const auto pre = sim->lastDataOut(0x1D);
    ASSERT_EQ(pre.size(), 32u);
    EXPECT_EQ(std::string(pre.begin(), pre.begin() + 16), "SET PRE READMODE");
    // The four bytes are a big-endian number: 00 00 41 A0 is 16800.
    EXPECT_EQ((pre[24] << 24) | (pre[25] << 16) | (pre[26] << 8) | pre[27], 16800);
    EXPECT_EQ(pre[28], 5);

    settings(1, 600, PAPER_CUSTOM, 0, 8.5, 34.5);
    EXPECT_EQ(dev->DoCheckPropList(), QV_OK) << "20700 lines are within 20712";
    // At 600 dpi this is 5280 pixels wide, which the Petrel's check accepts and this class
    // refuses.
    settings(1, 600, PAPER_CUSTOM, 0, 8.8, 30);
    EXPECT_EQ(dev->DoCheckPropList(), 0xD004001Bu);
}

TEST_F(Grebe, ButtonPressWithLongPress) {
    openAs(grebeConfig(), HW_EGRET);
    // Starts as true so that the first poll proves the flag is written even when no button is
    // down.
    bool pressed = true;
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_FALSE(pressed);
    sim->pressScanButton(true);
    EXPECT_EQ(dev->DoButtonDectect(&pressed), QV_OK);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(dev->LongPageRequest());
    // The earlier poll without a press must not count as a click.
    EXPECT_EQ(host.clicks.load(), 1);
}

TEST_F(Grebe, UnknownSenseDuringTheReadEndsWithTheGenericCode) {
    openAs(grebeConfig(), HW_EGRET);
    ASSERT_EQ(settings(3), QV_OK);
    Sheet s = makeSheet(64, 48, 1, true);
    s.fault = SheetFault::StrangeSense;
    sim->addSheet(s);
    runBatch();
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_UNKNOWN_SENSE});
}

TEST_F(Grebe, TransferSizeFollowsTheControllersFactor) {
    struct Host : FakeHost {
        int imageDataSizeFix() override { return 37; }
    };
    openAs(grebeConfig(), HW_EGRET);
    Host tuned;
    // The device refers to this host to its end: it goes first, whichever way the test ends.
    struct DeviceGoesFirst {
        std::unique_ptr<QVDevCtlGrebe>& d;
        ~DeviceGoesFirst() {
            if (d && d->DeviceOpened()) d->ReleaseDevice();
            d.reset();
        }
    } deviceGoesFirst{ModelFixture<QVDevCtlGrebe>::dev};
    tuned.working = host.working;
    ModelFixture<QVDevCtlGrebe>::dev = std::make_unique<QVDevCtlGrebe>(&tuned, &clock);
    dev->SetHardwareType(HW_EGRET);
    ASSERT_EQ(dev->Initialize(driver.get()), QV_OK);
    driver->CloseDevice();
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    ASSERT_EQ(settings(1), QV_OK);
    Sheet s = makeSheet(900, 700, 5, false);
    sheets.push_back(s);
    sim->addSheet(s);
    // The batch is started and awaited by hand because its pages and outcome go to `tuned`, not to
    // the fixture's host.
    ASSERT_EQ(dev->Start(), QV_OK);
    ASSERT_TRUE(tuned.waitOutcome());
    ASSERT_EQ(tuned.pages.size(), 1u);
    EXPECT_EQ(fileBytes(tuned.pages[0].frontUrl), s.front);
    bool sawReads = false;
    // Picks the SCSI reads (0x28) whose data type byte is 0, meaning image data. Bytes 6 to 8 hold
    // the transfer length: 65536 * 37 / 100 is 24248.32, cut to 24248. `sawReads` keeps the test
    // from passing when no such read was made.
    for (const auto& c : sim->cdbs())
        if (c[0] == 0x28 && c[2] == 0x00) {
            sawReads = true;
            EXPECT_EQ((c[6] << 16) | (c[7] << 8) | c[8], 24248) << "37% of 64 KiB, even";
        }
    EXPECT_TRUE(sawReads);
    dev->ReleaseDevice();
}

TEST_F(Grebe, RemovalInMidPageEndsOnceAndReleasesTheLock) {
    // The alternating duplex read is this class's own; the scanner going away at various points of
    // the second (large) sheet always ends the batch once, with the code of a failed exchange, the
    // first page kept and the lock released.
    for (int skip : {30, 40, 50}) {
        SimConfig cfg = grebeConfig();
        // Spreads the location ids by the skip value: 30 gives 0x18000000 + 0x1E00000 =
        // 0x19E00000.
        cfg.locationId = 0x18000000 + uint32_t(skip) * 0x100000;
        if (dev && dev->DeviceOpened()) dev->ReleaseDevice();
        host.pages.clear();
        host.errors.clear();
        host.completes.clear();
        sheets.clear();
        openAs(cfg, HW_EGRET);
        ASSERT_EQ(settings(3), QV_OK);
        load(1, true);
        Sheet big = makeSheet(900, 700, 7, true); // several transfers per side
        sheets.push_back(big);
        sim->addSheet(big);
        load(1, true);
        sim->addFault({PipeSel::In, skip, CallFault::Removal, 0});
        runBatch();
        ASSERT_EQ(host.errors.size(), 1u) << skip;
        // Only the upper half of the code is compared, as the lower half may differ with the
        // exchange that was cut off.
        EXPECT_EQ(host.errors[0] & 0xFFFF0000u, 0xD0020000u) << std::hex << host.errors[0] << " at " << skip;
        EXPECT_TRUE(host.completes.empty()) << skip;
        ASSERT_EQ(host.pages.size(), 1u) << skip;
        EXPECT_EQ(fileBytes(host.pages[0].frontUrl), sheets[0].front) << skip;
        EXPECT_EQ(fileBytes(host.pages[0].backUrl), sheets[0].back) << skip;
        // Taking the lock again succeeds only if the batch gave it up; it is unlocked at once so
        // that the next round can open a device.
        EXPECT_EQ(driver->LockDevice(), QV_OK) << "the lock was released";
        driver->UnlockDevice();
        bus.deliverPending();
    }
}

// Only the newer family reads an empty feeder back from its status; the older classes keep the
// scanner's qualifier.
template <typename Device> void expectQualifierKept(ModelFixture<Device>& f, SimConfig cfg) {
    f.plug(cfg);
    ASSERT_EQ(f.dev->CreateDevice(), QV_OK);
    f.sim->setHardwareStatusByte(3, 0x80);
    f.sim->forceCheckCondition(3, 0, 0x0D);
    EXPECT_EQ(f.dev->TestUnitReady(), uint32_t(QV_ERR_STATUS_NOT_GOOD));
    QVPetrel_SENSE s{};
    ASSERT_EQ(f.dev->RequestSense(&s), QV_OK);
    EXPECT_EQ(s.senseQualifier, 0x0D);
    EXPECT_EQ(QVDevCtlPetrel::MapSense(s, 0, nullptr), uint32_t(QV_ERR_PAPER_PROTECTION));
}

TEST_F(Petrel, EmptyFeederQualifierIsNeverReadAgain) {
    expectQualifierKept(*this, SimConfig());
}

TEST_F(Thrush, EmptyFeederQualifierIsNeverReadAgain) {
    expectQualifierKept(*this, thrushConfig());
}
