/*
 * Checks what becomes of a page after scanning: the parameters handed to the host, the carrier
 * sheet judgement, and the modes in which files from a folder take the place of scanned pages.
 * State that normally comes from a device is written straight into OpenDevCtl, then one step is
 * called and the result read from FakeHost. Pauses run on a simulated clock, so they can be
 * measured without waiting. The folder tests fill their temporary directories before the device is
 * created and started.
 */
#include "FakeHost.h"

#include "qv/device/QVDevCtl.h"
#include "qv/device/QVImageServices.h"
#include "qv/scannersim/JpegFixture.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;

namespace {

// The base class with its state reachable from the tests.
class OpenDevCtl : public QVDevCtl {
public:
    using QVDevCtl::QVDevCtl;
    // Writes the state a device and its properties would supply. Separation and reading method
    // fall back to 0 when left out, so nothing carries over from an earlier call.
    void set(uint8_t hw, uint16_t xRes, uint8_t multiFeed, int32_t separation = 0,
             uint32_t readingMethod = 0) {
        m_ucHardWareType = hw;
        m_props.xRes = xRes;
        m_props.yRes = int16_t(xRes);
        m_props.multiFeed = multiFeed;
        m_nSeparationMode = separation;
        m_nReadingMethod = readingMethod;
    }
    void setFixed(bool fixed) { m_bFixedPaperSize = fixed; }
    void setPaper(uint32_t p) { m_props.paperSize = p; }
    uint8_t carrierMode() const { return m_bCarrierSheetModeFlag; }
    // The number the host's file index is measured against: index 299 with base 100 means 199
    // files behind.
    void setMonitorBase(uint32_t b) { m_nMonitorFileIndexBase = b; }
    // Every paper size counts as an A3 carrier sheet, so tests need not pick a special one.
    bool IsA3CarrierSheetSize(uint32_t) override { return true; }
};

QV_IMAGE_PROCESS_PARAMS handOff(FakeHost& host, OpenDevCtl& d, QV_SCAN_PARAMS params, bool multiFeed) {
    // Earlier pages are dropped, so entry 0 is the page of this call.
    host.pages.clear();
    QV_SCAN_IMAGE image{};
    image.frontUrl = "/f.jpg";
    image.info.pageLines = 4000;
    QVDevCtl::CreateImageProcParamAndSend(&d, &image, QV_SHEET_IMG_A3_INFO{0, 1, 2, 0}, params, multiFeed);
    EXPECT_EQ(host.pages.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty list still has to be caught before entry 0 is
    // read.
    return host.pages.empty() ? QV_IMAGE_PROCESS_PARAMS{} : host.pages[0];
}

} // namespace

TEST(HandOff, CarrierSheetTypesAndSmallSheetFlag) {
    FakeHost host;
    qv::ManualClock clock;
    OpenDevCtl d(&host, &clock);
    // A back type of 0 is filled from the front: 2/0 gives 2 and 1/0 gives 1; a given back type is
    // kept. The small-sheet flag is set for 2/0 but not 0/2 on Finch, and on Plover for 2/2 but
    // not 2/1.
    struct Case {
        uint8_t hw;
        uint32_t method, front, back;
        uint32_t wantBack;
        uint8_t wantSmall;
    } cases[] = {
        {HW_FINCH, 0, 2, 0, 2, 1},  {HW_FINCH, 0, 0, 2, 2, 0},  {HW_FINCH, 0, 1, 0, 1, 0},
        {HW_PLOVER, 1, 2, 2, 2, 1}, {HW_PLOVER, 1, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        d.set(c.hw, 300, 0, 0, c.method);
        QV_SCAN_PARAMS p{1, 2, c.front, c.back, 4000};
        const auto r = handOff(host, d, p, false);
        EXPECT_EQ(r.backCsType, c.wantBack) << int(c.hw) << " " << c.front << "/" << c.back;
        EXPECT_EQ(r.smallCarrierSheet, c.wantSmall) << int(c.hw) << " " << c.front << "/" << c.back;
        EXPECT_EQ(r.uniteImage, 1);
        EXPECT_EQ(r.paperLength, 4000u);
        EXPECT_EQ(r.a3Info.uniteOrder, 2u);
    }
}

TEST(HandOff, MultiFeedStateResolutionAndSeparation) {
    FakeHost host;
    qv::ManualClock clock;
    OpenDevCtl d(&host, &clock);
    d.set(HW_PETREL_XM, 300, 0);
    EXPECT_EQ(handOff(host, d, {}, true).multiFeed, -1) << "detection off: -1 whatever happened";
    // With detection on, the sensor's answer comes through as 1 or 0. The value -1 is kept for
    // pages that were not checked.
    d.set(HW_PETREL_XM, 300, 2);
    EXPECT_EQ(handOff(host, d, {}, true).multiFeed, 1);
    EXPECT_EQ(handOff(host, d, {}, false).multiFeed, 0);
    host.disableMF = true;
    EXPECT_EQ(handOff(host, d, {}, true).multiFeed, -1);
    // disableMF is still true and multi-feed is 0, yet the result comes through, so separation
    // mode 2 outranks both.
    d.set(HW_HARRIER, 400, 0, 2);
    const auto r = handOff(host, d, {}, true);
    EXPECT_EQ(r.multiFeed, 1) << "automatic feed keeps detection";
    EXPECT_EQ(r.resolution, 300u) << "Harrier at 400 dpi";
    EXPECT_EQ(r.separationUnite, 1);
    // Only 400 dpi is turned into 300 on this model; 600 passes unchanged.
    d.set(HW_HARRIER, 600, 0, 0);
    EXPECT_EQ(handOff(host, d, {}, false).resolution, 600u);
}

TEST(HandOff, ThrottlesWhenTheImageServerFallsBehind) {
    struct Host : FakeHost {
        uint32_t index = 0;
        uint32_t imageServerFileIndex() override { return index; }
    } host;
    qv::ManualClock clock;
    OpenDevCtl d(&host, &clock);
    d.set(HW_FALCON, 300, 0);
    d.setMonitorBase(100);
    host.index = 299;
    uint64_t before = clock.sleptMicros();
    handOff(host, d, {}, false);
    EXPECT_EQ(clock.sleptMicros(), before) << "199 behind: no pause";
    // 300 - 100 = 200 files behind, the first distance that costs a pause, here 5 seconds.
    host.index = 300;
    handOff(host, d, {}, false);
    EXPECT_EQ(clock.sleptMicros() - before, 5000000u);
    // Same index and base as the throttled call, so only the model can make the difference.
    d.set(HW_PETREL_XM, 300, 0);
    before = clock.sleptMicros();
    handOff(host, d, {}, false);
    EXPECT_EQ(clock.sleptMicros(), before) << "only the fast models are throttled";
}

TEST(CarrierJudgement, BandGeometryAndResult) {
    FakeHost host;
    FakeImages images;
    qv::ManualClock clock;
    OpenDevCtl d(&host, &clock);
    // Just the JPEG start and end markers. FakeImages never looks at the data.
    const uint8_t jpeg[4] = {0xFF, 0xD8, 0xFF, 0xD9};
    QV_SCAN_PARAMS p{};
    p.pageLength = 5000;
    EXPECT_EQ(d.DoJudgeCarrierSheetForUSSensor(jpeg, 4, &p), QV_ERR_GENERAL) << "no image framework";
    host.images = &images;
    // Repeated with image services in place, so these two errors come from the null pointer and
    // the zero size.
    EXPECT_EQ(d.DoJudgeCarrierSheetForUSSensor(nullptr, 4, &p), QV_ERR_GENERAL);
    EXPECT_EQ(d.DoJudgeCarrierSheetForUSSensor(jpeg, 0, &p), QV_ERR_GENERAL);

    // Fixed size: the band is read but the detector is not asked.
    d.set(HW_EGRET, 300, 2);
    d.setFixed(true);
    // Preset to 1, so the 0 below shows that the call clears it.
    p.carrierSheet = 1;
    EXPECT_EQ(d.DoJudgeCarrierSheetForUSSensor(jpeg, 4, &p), QV_OK);
    EXPECT_EQ(p.carrierSheet, 0);
    EXPECT_EQ(images.lastFirst, 0u);
    EXPECT_EQ(images.tests, 0);

    // Automatic size: the band starts 6.5 mm down, rounded to 8 lines.
    d.setFixed(false);
    EXPECT_EQ(d.DoJudgeCarrierSheetForUSSensor(jpeg, 4, &p), QV_OK);
    EXPECT_EQ(images.lastFirst, 72u); // 300 / 25.4 * 6.5 = 76.7 -> 76 -> 72
    // The full page length is asked for even though the band starts 72 lines down.
    EXPECT_EQ(images.lastLines, 5000u);
    EXPECT_EQ(p.carrierSheet, 1);
    EXPECT_EQ(p.halfCode, 2u);
    EXPECT_EQ(p.frontCsType, 2u);
    EXPECT_EQ(d.carrierMode(), 1) << "CS Process Mode is not 1";
    // The sheet is still judged a carrier, but with this setting the mode flag stays 0.
    host.csProcessMode = 1;
    d.DoJudgeCarrierSheetForUSSensor(jpeg, 4, &p);
    EXPECT_EQ(d.carrierMode(), 0);

    d.set(HW_HARRIER, 600, 2);
    d.DoJudgeCarrierSheetForUSSensor(jpeg, 4, &p);
    // 600 / 25.4 * 6.5 = 153.5, cut to 153, and 19 * 8 = 152.
    EXPECT_EQ(images.lastFirst, 152u); // 153 rounded down to a multiple of 8
    images.carrier = false;
    d.DoJudgeCarrierSheetForUSSensor(jpeg, 4, &p);
    EXPECT_EQ(p.carrierSheet, 0);
}

namespace {

struct NoDeviceFixture : ::testing::Test {
    FakeHost host;
    qv::ManualClock clock;
    std::unique_ptr<OpenDevCtl> dev;
    std::string raw;

    void SetUp() override {
        host.noDevice = true;
        host.working = qv::testing::makeTempDir("work");
        raw = qv::testing::makeTempDir("raw");
        QVTestModeSettings s;
        s.rawFolderPath = raw;
        s.serialNo = "SN1234567890123";
        host.testMode = s;
        dev = std::make_unique<OpenDevCtl>(&host, &clock);
        // This model pairs files into front and back. The single-sided test switches to HW_FINCH
        // before creating the device.
        dev->set(HW_EGRET, 300, 0);
    }
    void put(const std::string& name, int seed = 1) {
        // The seed sets the height, 30 + seed, so a page can be recognised by its length. JPEG
        // data is written whatever the file name says.
        const auto jpeg = qv::scannersim::makeJpeg(40, 30 + seed, seed);
        std::ofstream(raw + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    // Only file names are compared, because the pages are delivered from a copy in the working
    // folder.
    std::string name(const std::string& url) { return std::filesystem::path(url).filename().string(); }
};

} // namespace

TEST_F(NoDeviceFixture, PairsFilesBySuffixThenTwoByTwo) {
    put("a-1.jpg", 1);
    put("a-2.jpg", 2);
    put("b-1.jpg", 3);
    // No driver was ever set, which would fail for a real scanner. In no-device mode the opening
    // succeeds without one.
    EXPECT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_TRUE(dev->DeviceOpened());
    EXPECT_EQ(dev->Start(), QV_OK);
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(name(host.pages[0].frontUrl), "a-1.jpg");
    EXPECT_EQ(name(host.pages[0].backUrl), "a-2.jpg");
    EXPECT_EQ(host.pages[0].paperLength, 31u) << "the image height";
    EXPECT_TRUE(host.errors.empty()) << "a pair was found; the lone b-1 is dropped";
    EXPECT_EQ(host.completes, std::vector<bool>{true}) << "each sheet completes as a last page";
    EXPECT_TRUE(std::filesystem::exists(host.working + "/ScanFiles/a-1.jpg"));
}

TEST_F(NoDeviceFixture, UnsuffixedFilesMakeOneSheetAndErrorsAreReported) {
    put("x.jpg", 1);
    put("y.jpg", 2);
    // Holds JPEG data like the others, so it is left out because of its name.
    put("notes.txt", 3);
    host.testMode->readInfoFromPlist = true;
    host.testMode->hasDeviceInfo = true;
    host.testMode->scanErrorCode = 5;
    host.testMode->firmVersion = "1B23X9";
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    QV_PROPVALUE v{};
    dev->ReadProps(PROP_FIRMWARE, &v);
    // Cut to five characters, although the text call would take up to eight.
    EXPECT_EQ(v.text(8), "1B23X");
    // There is no wait after it: the pages are expected to be there when Start() returns.
    dev->Start();
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(name(host.pages[0].frontUrl), "x.jpg");
    EXPECT_EQ(name(host.pages[0].backUrl), "y.jpg");
    EXPECT_EQ(host.errors, std::vector<uint32_t>{5});
    EXPECT_EQ(host.completes, std::vector<bool>{true}) << "the sheet was made before the error";
}

TEST_F(NoDeviceFixture, SingleSidedFolderWithoutJpegsReportsNoMatch) {
    dev->set(HW_FINCH, 300, 0);
    put("a.png");
    // An unusable folder does not stop the opening; it shows up as an error only in Start().
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    dev->Start();
    EXPECT_TRUE(host.pages.empty());
    EXPECT_EQ(host.errors, std::vector<uint32_t>{QV_ERR_GENERAL});
    host.testMode.reset();
    // A new object, because dev is already open and would not go through the opening again.
    OpenDevCtl other(&host, &clock);
    EXPECT_EQ(other.CreateDevice(), QV_ERR_GENERAL) << "no test-mode settings";
}

TEST_F(NoDeviceFixture, FolderFeedStaysInsideItsFolder) {
    const std::string root = qv::testing::makeTempDir("img");
    const std::string outside = qv::testing::makeTempDir("precious");
    // Reachable through the output link below, so it would vanish if clearing that folder followed
    // the link.
    std::ofstream(outside + "/keep.txt") << "keep";
    std::filesystem::create_directories(root + "/input/sub");
    std::filesystem::create_symlink(outside, root + "/output"); // must not take the target with it
    const auto jpeg = qv::scannersim::makeJpeg(40, 30, 1);
    // The upper-case RAW checks that the extension is matched in either case. The file in sub is
    // alone and must not be paired with p3 across folders.
    for (const char* n : {"/input/p1.raw", "/input/p2.RAW", "/input/p3.raw", "/input/sub/q.raw"})
        std::ofstream(root + n, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    host.feedRoot = root;
    host.buttonDefinition = 1;
    QV_SCAN_IMAGE image{};
    // Front and back are both set, which makes this a two-sided sheet and lets the folder files be
    // taken in pairs.
    image.frontUrl = "/scan/front.jpg";
    image.backUrl = "/scan/back.jpg";
    QVDevCtl::TPProcess(dev.get(), &image, {}, {}, false);
    // Three files for a two-sided sheet in pairs: one pair, the third waits in vain; then the sub-folder.
    ASSERT_EQ(host.pages.size(), 1u);
    EXPECT_EQ(name(host.pages[0].frontUrl), "p1.jpg");
    EXPECT_EQ(name(host.pages[0].backUrl), "p2.jpg");
    EXPECT_TRUE(std::filesystem::exists(outside + "/keep.txt"));
    host.feedRoot.clear();
    // Without this the pair from the first run would still be in the list.
    host.pages.clear();
    QVDevCtl::TPProcess(dev.get(), &image, {}, {}, false);
    EXPECT_TRUE(host.pages.empty()) << "no configured folder: nothing happens";
}
