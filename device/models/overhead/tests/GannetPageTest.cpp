#include "GannetFixture.h"

#include <turbojpeg.h>

#include <cmath>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
// Decodes a JPEG stream; a short page's stream, whose header was given the real height after the
// data, is read with a warning only.
bool decode(const uint8_t* data, uint32_t length, Decoded* out, bool warningAllowed = false) {
    tjhandle h = tjInitDecompress();
    int sub = 0, cs = 0;
    bool ok = tjDecompressHeader3(h, data, length, &out->width, &out->height, &sub, &cs) == 0;
    if (ok) {
        out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
        ok = tjDecompress2(h, data, length, out->rgb.data(), out->width, 0, out->height, TJPF_RGB, 0) == 0 ||
             (warningAllowed && tjGetErrorCode(h) == TJERR_WARNING);
    }
    tjDestroy(h);
    return ok;
}

struct GannetPage : GannetFixture {
    void SetUp() override {
        GannetFixture::SetUp();
        open();
        const QV_PROP p[] = {prop8(PROP_SCAN_FACE, 1), prop16(PROP_X_RES, 300), prop16(PROP_Y_RES, 300),
                             prop16(PROP_PAPER_SIZE, 1)};
        ASSERT_EQ(dev->WriteProps(p, 4), QV_OK);
        ASSERT_EQ(dev->DoCheckPropList(), QV_OK);
        ASSERT_EQ(dev->DoSetWindowInfo(), QV_OK);
        ASSERT_EQ(dev->DoScanModeSetting(), QV_OK);
        ASSERT_EQ(dev->CalcRawWindowInfo(), QV_OK);
    }
    uint32_t rawLines() const { return dev->RawWindow(0).length; }
    // Scans the sheet the scanner holds and decodes the page.
    void scanPage(Decoded* img) {
        ASSERT_EQ(dev->DoStartScan(), QV_OK);
        uint8_t *front = nullptr, *back = nullptr;
        uint32_t frontLength = 0, backLength = 0;
        ASSERT_EQ(dev->DoGetImageData(&front, &frontLength, &back, &backLength), QV_OK);
        ASSERT_TRUE(decode(front, frontLength, img, true));
    }
    // Where a column of the widened raw line lands on a page row: moved out from the line's centre
    // by the distortion correction of its scan line, less the cut's left edge.
    double pageColumn(double widened, int row) const {
        const int line = row + int(dev->RawWindow(0).skipLines);
        const double u = dev->Distortion().Magnification(1)[line] / 524288.0;
        return (widened + 0.5 - 2916) / u + 2916 - 0.5 - (5832 - 5816) / 2;
    }
};

} // namespace

TEST_F(GannetPage, APageEndToEndIsAValidFlatJpeg) {
    sim->addSheet(OverheadFlatPage(cal, 200, rawLines()));
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t frontLength = 0, backLength = 0;
    ASSERT_EQ(dev->DoGetImageData(&front, &frontLength, &back, &backLength), QV_OK);
    EXPECT_EQ(dev->LivePageThreads(), 0);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back, nullptr);
    Decoded img;
    ASSERT_TRUE(decode(front, frontLength, &img));
    EXPECT_EQ(img.width, 5816);
    EXPECT_EQ(img.height, 2781);
    EXPECT_EQ(dev->FaceLines(0), 2781u);
    int worst = 0;
    for (size_t i = 0; i < img.rgb.size(); i += 997)
        worst = std::max(worst, std::abs(int(img.rgb[i]) - 200));
    EXPECT_LE(worst, 4);
    QV_IMAGEDATA_INFO info{};
    ASSERT_EQ(dev->DoAdjustmentAfterPageScan(true, &info), QV_OK);
    EXPECT_EQ(info.pageLines, 2781u);
}

TEST_F(GannetPage, AShortPageEndsEarlyAndKeepsItsRealHeight) {
    sim->addSheet(OverheadFlatPage(cal, 120, 1000));
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t frontLength = 0, backLength = 0;
    ASSERT_EQ(dev->DoGetImageData(&front, &frontLength, &back, &backLength), QV_OK);
    EXPECT_EQ(dev->PageEndRecord()[0], 2);
    const uint32_t lines = 1000 - dev->RawWindow(0).skipLines;
    EXPECT_EQ(dev->FaceLines(0), lines);
    Decoded img;
    ASSERT_TRUE(decode(front, frontLength, &img, true));
    EXPECT_EQ(uint32_t(img.height), lines);
    EXPECT_NEAR(img.rgb[img.rgb.size() / 2], 120, 3);
}

TEST_F(GannetPage, NoPaperAtAllIsReported) {
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t frontLength = 0, backLength = 0;
    EXPECT_EQ(dev->DoGetImageData(&front, &frontLength, &back, &backLength), uint32_t(QV_ERR_NO_PAPER));
    EXPECT_EQ(dev->LivePageThreads(), 0);
}

TEST_F(GannetPage, StopOrRemovalInMidPageJoinsEveryThread) {
    // Stop: the scanner keeps the data busy; the page loop clears the buffers.
    Sheet busy = OverheadFlatPage(cal, 200, rawLines());
    busy.busyPolls = 1 << 30;
    sim->addSheet(busy);
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    ASSERT_EQ(dev->DoClearDeviceDataBuf(true), QV_OK);
    EXPECT_EQ(dev->LivePageThreads(), 0);

    // Removal after a few blocks.
    sim->addSheet(OverheadFlatPage(cal, 200, rawLines()));
    sim->addFault({PipeSel::In, 40, CallFault::Removal});
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t frontLength = 0, backLength = 0;
    EXPECT_NE(dev->DoGetImageData(&front, &frontLength, &back, &backLength), uint32_t(QV_OK));
    EXPECT_EQ(dev->LivePageThreads(), 0);
}

TEST_F(GannetPage, WithoutTheImagePrimitivesNoPageIsStarted) {
    // No library at all, or a library that lacks the median filter: the page is not started.
    for (bool partial : {false, true}) {
        GannetPrimitives p = partial ? fakePrimitives() : GannetPrimitives{};
        p.median = nullptr;
        dev->SetPrimitives(p);
        EXPECT_EQ(dev->DoStartScan(), QVDevCtlGannet::kErrNoPrimitives) << partial;
        p = partial ? fakePrimitives() : GannetPrimitives{};
        p.filter32f = nullptr;
        dev->SetPrimitives(p);
        EXPECT_EQ(dev->DoStartScan(), QVDevCtlGannet::kErrNoPrimitives) << partial;
        p = partial ? fakePrimitives() : GannetPrimitives{};
        p.filterMax = nullptr;
        dev->SetPrimitives(p);
        EXPECT_EQ(dev->DoStartScan(), QVDevCtlGannet::kErrNoPrimitives) << partial;
        p = partial ? fakePrimitives() : GannetPrimitives{};
        p.bilateral = nullptr;
        dev->SetPrimitives(p);
        EXPECT_EQ(dev->DoStartScan(), QVDevCtlGannet::kErrNoPrimitives) << partial;
    }
    EXPECT_EQ(QVDevCtlGannet::g_pPrimitiveLibrary.load(), nullptr);
    dev->SetPrimitives(fakePrimitives());
    sim->withOverhead([](SimScanner::OverheadState& o) { return o.fingerCaught = true; });
    EXPECT_EQ(dev->DoStartScan(), QVDevCtlGannet::kErrFingerCaught);
    EXPECT_EQ(dev->LivePageThreads(), 0);
}

TEST_F(GannetPage, ColourFringesAreEvenedOutAndTheLightnessKept) {
    // A flat page with one column of colour fringe (red up, blue down, the same lightness).
    Sheet page = OverheadFlatPage(cal, 160, 600); // a short page keeps the test quick
    const size_t column = 2000;
    for (size_t y = 0; y < page.lines; ++y) {
        uint8_t* p = page.front.data() + (y * 5572 + column) * 3;
        p[0] = uint8_t(std::min(255, p[0] + 40));
        p[2] = uint8_t(std::max(0, p[2] - 40));
    }
    sim->addSheet(page);
    GannetPrimitives prims = fakePrimitives();
    prims.median = fakeMedian; // the stage under test filters for real
    dev->SetPrimitives(prims);
    Decoded img;
    ASSERT_NO_FATAL_FAILURE(scanPage(&img));
    ASSERT_EQ(dev->Distortion().LineCount(), 4700);
    // The fringe column on the page: the raw column + the widening offset, corrected.
    const int row = 300, x = int(std::lround(pageColumn(double(column) + (5832 - 5572) / 2, row)));
    for (int dx = -1; dx <= 1; ++dx) {
        const uint8_t* p = img.rgb.data() + (size_t(row) * size_t(img.width) + size_t(x + dx)) * 3;
        EXPECT_LT(std::abs(int(p[0]) - int(p[2])), 12) << int(p[0]) << " " << int(p[2]) << " at " << dx;
    }
}

TEST_F(GannetPage, TheDistortionCorrectionMovesEachLineOutFromItsCentre) {
    // A dark stripe down a short page: on the page it lies where the line's magnification of its
    // scan line puts it, far from where the camera saw it.
    Sheet page = OverheadFlatPage(cal, 160, 600);
    for (size_t y = 0; y < page.lines; ++y)
        for (size_t x = 1000; x < 1004; ++x)
            for (size_t c = 0; c < 3; ++c)
                page.front[(y * 5572 + x) * 3 + c] /= 4;
    sim->addSheet(page);
    Decoded img;
    ASSERT_NO_FATAL_FAILURE(scanPage(&img));
    const double stripe = 1001.5 + (5832 - 5572) / 2; // in the widened line
    for (int row : {40, 300, 500}) {
        const double expected = pageColumn(stripe, row);
        for (int c = 0; c < 3; ++c) {
            int darkest = 0, value = 256;
            for (int x = 0; x < img.width; ++x) {
                const int v = img.rgb[(size_t(row) * size_t(img.width) + size_t(x)) * 3 + size_t(c)];
                if (v < value) value = v, darkest = x;
            }
            EXPECT_NEAR(darkest, expected, 2.0) << "row " << row << " colour " << c;
            EXPECT_LT(value, 80);
        }
    }
}

TEST_F(GannetPage, WithJpegOffThePageComesAsPlainLines) {
    dev->ControlPara()[1] = 0x01;
    sim->addSheet(OverheadFlatPage(cal, 200, 600));
    ASSERT_EQ(dev->DoStartScan(), QV_OK);
    uint8_t *front = nullptr, *back = nullptr;
    uint32_t frontLength = 0, backLength = 0;
    ASSERT_EQ(dev->DoGetImageData(&front, &frontLength, &back, &backLength), QV_OK);
    const uint32_t lines = 600 - dev->RawWindow(0).skipLines;
    EXPECT_EQ(dev->FaceLines(0), lines);
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(frontLength, lines * 5816u * 3);
    int worst = 0;
    for (uint32_t i = 0; i < frontLength; i += 101)
        worst = std::max(worst, std::abs(int(front[i]) - 200));
    EXPECT_LE(worst, 4);
}

TEST(GannetSharpnessStage, EdgesGainContrastAndFlatAreasStay) {
    const GannetPrimitives p = fakePrimitives(true);
    GannetSharpness sharp;
    // Strength 45 is level 6; the kernel sums to one.
    float sum = 0;
    for (int i = 0; i < 25; ++i)
        sum += sharp.Kernel()[i];
    EXPECT_NEAR(sum, 1.0f, 0.0001f);
    EXPECT_NEAR(sharp.Kernel()[12], 1.857910f, 1e-6);
    // The gain: factor 1 for middle values near the page start, growing on the far half, 0 at white.
    EXPECT_EQ(sharp.Gain(0, 100), 128);
    EXPECT_EQ(sharp.Gain(4463, 100), 255);
    EXPECT_EQ(sharp.Gain(0, 255), 0);
    // A flat band stays flat; a step gets over- and undershoot.
    const int w = 40, h = 20;
    std::vector<uint8_t> band(size_t(w) * h * 3, 120);
    std::vector<uint8_t> flat = band;
    ASSERT_TRUE(sharp.Apply(p, flat.data(), w, h, 100));
    EXPECT_EQ(flat, band);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                band[(size_t(y) * w + x) * 3 + c] = 60;
    ASSERT_TRUE(sharp.Apply(p, band.data(), w, h, 100));
    const size_t row = size_t(10) * w * 3;
    EXPECT_GT(band[row + size_t(w / 2 - 1) * 3], 120);
    EXPECT_LT(band[row + size_t(w / 2) * 3], 60);
    GannetPrimitives none;
    EXPECT_FALSE(sharp.Apply(none, band.data(), w, h, 100));
}

TEST(GannetFlickerStage, AnIsolatedLineInAFlatAreaIsEvenedOut) {
    const GannetPrimitives p = fakePrimitives(true);
    const int w = 8, h = 30;
    std::vector<uint8_t> band(size_t(w) * h * 3, 100);
    // Row 15 flickers 4 levels up; an edge (rows 22 on dark) is left alone.
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
            band[(size_t(15) * w + x) * 3 + c] = 104;
            for (int y = 22; y < h; ++y)
                band[(size_t(y) * w + x) * 3 + c] = 30;
        }
    std::vector<uint8_t> out = band;
    ASSERT_TRUE(FlickerFilter7(p, out.data(), w, h));
    EXPECT_EQ(out[(size_t(15) * w + 3) * 3], 100);
    EXPECT_EQ(out[(size_t(10) * w + 3) * 3], 100);
    EXPECT_EQ(out[(size_t(25) * w + 3) * 3], 30);
    GannetPrimitives none;
    EXPECT_FALSE(FlickerFilter7(none, out.data(), w, h));
}
