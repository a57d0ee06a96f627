// The process entry and the plug-in's library operations: records in and out, bad input, the page
// status, the output callback's limits and the request it builds.
#include "TestSupport.h"

#include <cstring>
#include <utility>

namespace {

using namespace deskewtest;
using qv::pagegen::SheetLayout;

// Fields not set here are zero, cropState included. The page comes back by value, so a test can
// change its own copy, as the first one does to force a second crop.
ZarnPageInfo FrameworkPage() {
    ZarnPageInfo page{};
    page.infoSize = 12;
    page.selectB = 1; // border mode
    page.selectC = 2; // fill mode
    return page;
}

// Paper is 240 on a backing of 24. The border checks below pass the same two levels to
// BorderOnPaper as literals, so a change here has to be made there too.
SheetLayout DarkSheet(qv::pagegen::SheetSize size, int dpi, double angle) {
    SheetLayout l;
    l.dpi = dpi;
    l.size = size;
    l.angleDeg = angle;
    l.marginMm = 8;
    l.backingGrey = 24;
    l.sheetGrey = 240;
    return l;
}

// Binding runs per test, not once per suite as in the engine tests, because some tests here
// finalise the plug-in midway. TearDown may then finalise a second time, which the entry answers
// with 0.
class Entry : public testing::Test {
protected:
    void SetUp() override { BindPrimitives(); }
    void TearDown() override { FinalizeDeskewCropping_YRMA(); }
};

TEST_F(Entry, CropsAGreyPageIntoANewRecordAndLeavesTheCallersPixels) {
    const SheetLayout layout = DarkSheet(qv::pagegen::kA5, 200, 3);
    Scene scene = MakeScene(layout);
    const std::vector<uint8_t> before = scene.pixels;
    KELVAIMG page = PageOf(scene);
    page.nYReso = 100; // the output takes the x resolution for both
    ZarnPageInfo info = FrameworkPage();
    info.cropState = kZarnPageCropped; // force: a page already cropped is cropped again
    KELVAIMG* out = nullptr;
    ASSERT_EQ(ZarnIpunitProcess_Crop(&page, info, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(scene.pixels, before);
    EXPECT_NEAR(out->nWidth, SheetWidthPx(layout), 2);
    EXPECT_NEAR(out->nHeight, SheetHeightPx(layout), 2);
    EXPECT_EQ(out->nDepth, 8);
    // Rows come back without padding: at 8 bits a row takes exactly one byte per pixel, and the
    // image size follows as width times height.
    EXPECT_EQ(out->nLineBytes, out->nWidth);
    EXPECT_EQ(out->nImageSize, out->nWidth * out->nHeight);
    EXPECT_EQ(out->nXReso, 200);
    EXPECT_EQ(out->nYReso, 200);
    EXPECT_EQ(out->nStartX, 0);
    EXPECT_EQ(out->nStartY, 0);
    // The end coordinates are inclusive, so the last column is the width less one.
    EXPECT_EQ(out->nEndX, out->nWidth - 1);
    EXPECT_EQ(out->nEndY, out->nHeight - 1);
    EXPECT_GE(BorderOnPaper(out->pData, out->nWidth, out->nHeight, out->nLineBytes, 8, 240, 24), 0.99);
    // The pixels and the record are two separate allocations that the caller owns. The pixels go
    // first, because the pointer to them is lost with the record.
    std::free(out->pData);
    std::free(out);
}

TEST_F(Entry, APageReadInPlaceWithPaddedRowsGivesTheCutOfItsPackedCopy) {
    const SheetLayout layout = DarkSheet(qv::pagegen::kCard, 300, 2.5);
    Scene scene = MakeScene(layout);
    const int w = scene.sheet.width, h = scene.sheet.height;
    // The same rows downward, packed and padded with bright bytes the crop must never read.
    std::vector<std::vector<uint8_t>> cuts;
    std::vector<std::pair<int, int>> sizes;
    for (const int stride : {w, w + 13}) {
        // In the packed round the copy overwrites every 250. In the other round it survives in the
        // 13 bytes after each row, brighter than the paper, so reading it as pixels could shift
        // the right edge.
        std::vector<uint8_t> rows(size_t(stride) * h, 250);
        for (int y = 0; y < h; ++y)
            std::memcpy(&rows[size_t(y) * stride], &scene.pixels[size_t(y) * w], size_t(w));
        const std::vector<uint8_t> before = rows;
        KELVAIMG page{rows.data(), 8, 0, w, h, stride, int(rows.size()), 300, 300, 0, 0, w - 1, h - 1};
        KELVAIMG* out = nullptr;
        ASSERT_EQ(ZarnIpunitProcess_Crop(&page, FrameworkPage(), &out), 0) << stride;
        EXPECT_EQ(rows, before) << stride;
        EXPECT_EQ(out->nLineBytes, out->nWidth) << stride;
        // The cut is copied out before the record is freed, so both rounds can be compared after
        // the loop.
        cuts.emplace_back(out->pData, out->pData + size_t(out->nLineBytes) * out->nHeight);
        sizes.emplace_back(out->nWidth, out->nHeight);
        std::free(out->pData);
        std::free(out);
    }
    // Equal bytes alone would not prove equal cuts: a uniform 4 x 6 and a uniform 6 x 4 cut both
    // hold the same 24 bytes.
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_EQ(cuts[0], cuts[1]);
}

TEST_F(Entry, ColourPagesWithPaddedOrBottomUpRowsComeBackTight) {
    const SheetLayout layout = DarkSheet(qv::pagegen::kCard, 300, -4);
    Scene scene = MakeScene(layout, 24);
    // Rows padded to a multiple of 16 and stored bottom-up (a negative stride).
    const int w = scene.sheet.width, h = scene.sheet.height, padded = (3 * w + 15) / 16 * 16;
    // The stride rounds up to the next multiple of 16: a width of 100 needs 300 bytes and gets
    // (300 + 15) / 16 * 16 = 304. The loop below puts row y at h - 1 - y, so the top row lies last
    // in memory.
    std::vector<uint8_t> rows(size_t(padded) * h, 7);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rows[size_t(h - 1 - y) * padded], &scene.pixels[size_t(y) * 3 * w], size_t(3 * w));
    // The pointer names the top row, which is the last one stored, and each step down subtracts
    // the stride. Row h - 1 therefore lands on the start of the buffer; a pointer to the buffer
    // start would send the second row in front of it.
    KELVAIMG page{rows.data() + size_t(h - 1) * padded,
                  24,
                  0,
                  w,
                  h,
                  -padded,
                  int(rows.size()),
                  300,
                  300,
                  0,
                  0,
                  w - 1,
                  h - 1};
    KELVAIMG* out = nullptr;
    ASSERT_EQ(ZarnIpunitProcess_Crop(&page, FrameworkPage(), &out), 0);
    EXPECT_NEAR(out->nWidth, SheetWidthPx(layout), 2);
    EXPECT_NEAR(out->nHeight, SheetHeightPx(layout), 2);
    // The output does not inherit the input's negative stride or its padding: its rows are
    // positive and exactly three bytes per pixel.
    EXPECT_EQ(out->nLineBytes, 3 * out->nWidth);
    EXPECT_GE(BorderOnPaper(out->pData, out->nWidth, out->nHeight, out->nLineBytes, 24, 240, 24), 0.99);
    std::free(out->pData);
    std::free(out);
}

TEST_F(Entry, BadInputAndFailedCropsLeaveNoRecord) {
    Scene scene = MakeScene(DarkSheet(qv::pagegen::kCard, 150, 0));
    KELVAIMG good = PageOf(scene);
    // Any address that is not null serves here, and it is never dereferenced. Starting from null
    // could not tell an output pointer left alone from one that was reset to null.
    KELVAIMG* const untouched = reinterpret_cast<KELVAIMG*>(&scene);
    struct Case {
        const char* name;
        KELVAIMG page;
        int expected;
    };
    // Each copy breaks one field of a good record, so the answer can be put down to that field.
    KELVAIMG oneBit = good, thirtyTwo = good, noRows = good, shortRows = good, noPixels = good;
    oneBit.nDepth = 1;
    thirtyTwo.nDepth = 32;
    noRows.nHeight = 0;
    shortRows.nLineBytes = good.nWidth - 1;
    noPixels.pData = nullptr;
    // A document under one inch in one direction: 20 x 60 mm.
    Scene small = MakeScene(DarkSheet({20, 60}, 150, 0));
    // A uniform page: no document at all.
    std::vector<uint8_t> black(size_t(good.nWidth) * good.nHeight, 20);
    KELVAIMG uniform = good;
    uniform.pData = black.data();
    // Records the entry cannot read give 36, while a page without rows gives 1, like a crop that
    // fails. The small sheet is 20 mm wide, about 118 pixels at 150 dpi, where an inch needs 150.
    const Case cases[] = {
        {"1-bit", oneBit, 36},         {"32-bit", thirtyTwo, 36},   {"no rows", noRows, 1},
        {"short rows", shortRows, 36}, {"no pixels", noPixels, 36}, {"under an inch", PageOf(small), 1},
        {"uniform", uniform, 1},
    };
    for (const Case& c : cases) {
        KELVAIMG page = c.page;
        KELVAIMG* out = untouched;
        EXPECT_EQ(ZarnIpunitProcess_Crop(&page, FrameworkPage(), &out), c.expected) << c.name;
        EXPECT_EQ(out, untouched) << c.name;
    }
    KELVAIMG* out = untouched;
    EXPECT_EQ(ZarnIpunitProcess_Crop(nullptr, FrameworkPage(), &out), 36);
    EXPECT_EQ(ZarnIpunitProcess_Crop(&good, FrameworkPage(), nullptr), 36);
    // Before the plug-in is initialised the rotation has no primitives: a failure, not a crash.
    FinalizeDeskewCropping_YRMA();
    EXPECT_EQ(ZarnIpunitProcess_Crop(&good, FrameworkPage(), &out), 1);
    EXPECT_EQ(out, untouched);
}

TEST_F(Entry, PagesWithoutAClearSheetEndInAnAnswerAndAValidRecord) {
    // Noise, stripes, a sheet touching every border, a sheet tiny against its backing: each gives 0
    // with a whole record or 1 without one.
    const int w = 400, h = 300;
    std::vector<std::vector<uint8_t>> pages;
    // A fixed seed gives the same noise on every run. The generator relies on unsigned arithmetic
    // wrapping at 32 bits, and the shift keeps the top byte of each step.
    uint32_t seed = 7;
    std::vector<uint8_t> noise(size_t(w) * h);
    for (uint8_t& v : noise)
        v = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    pages.push_back(noise);
    std::vector<uint8_t> stripes(size_t(w) * h);
    // Stripes are 9 pixels wide: columns 0 to 8 are dark, 9 to 17 bright, and so on, which offers
    // many strong parallel edges and no sheet.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            stripes[size_t(y) * w + x] = (x / 9) % 2 ? 240 : 20;
    pages.push_back(stripes);
    pages.emplace_back(size_t(w) * h, 240);
    std::vector<uint8_t> dot(size_t(w) * h, 20);
    // The bright patch is 20 x 10 pixels, far below an inch at 150 dpi.
    for (int y = 140; y < 150; ++y)
        for (int x = 190; x < 210; ++x)
            dot[size_t(y) * w + x] = 240;
    pages.push_back(dot);
    for (auto& pixels : pages) {
        KELVAIMG page{pixels.data(), 8, 0, w, h, w, int(pixels.size()), 150, 150, 0, 0, w - 1, h - 1};
        KELVAIMG* out = nullptr;
        const int e = ZarnIpunitProcess_Crop(&page, FrameworkPage(), &out);
        // Either answer is accepted for each page; what must hold is that the answer and the
        // output pointer agree.
        EXPECT_TRUE(e == 0 || e == 1) << e;
        if (e == 0) {
            ASSERT_NE(out, nullptr);
            EXPECT_GE(std::min(out->nWidth, out->nHeight), 150); // at least an inch
            EXPECT_EQ(out->nImageSize, out->nWidth * out->nHeight);
            std::free(out->pData);
            std::free(out);
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
}

TEST_F(Entry, InitialiseTwiceKeepsTheLibraryAndFailsWithoutIt) {
    // SetUp has already bound the library, so this call is the repeated one.
    EXPECT_EQ(InitializeDeskewCropping_YRMA(), 0);
    EXPECT_NE(zarncrop::gIPPShare_ippiRotate_8u_C1R, nullptr);
    EXPECT_EQ(FinalizeDeskewCropping_YRMA(), 0);
    EXPECT_EQ(zarncrop::gIPPShare_ippiRotate_8u_C1R, nullptr);
    EXPECT_EQ(FinalizeDeskewCropping_YRMA(), 0);
    const std::string empty = std::string(std::getenv("HOME")) + "/nolibs";
    ::setenv("QV_LIBRARY_DIR", empty.c_str(), 1);
    // With the variable naming a folder without the library, the call fails and leaves the plug-in
    // uninitialised.
    EXPECT_EQ(InitializeDeskewCropping_YRMA(), -1);
    EXPECT_FALSE(zarncrop::IsInitialised());
    ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
    // A failed attempt does not block a later one: with the test library's folder restored, the
    // same process initialises again.
    EXPECT_EQ(InitializeDeskewCropping_YRMA(), 0);
    // The gamma send data: two big-endian 256s and four identity tables.
    const uint8_t* gamma = zarncrop::GammaPattern();
    // A big-endian 256 is the bytes 1, 0, so the ones stand at offsets 4 and 6. The tables start
    // at 10 and take 256 bytes each, which puts the fourth at 10 + 3 * 256 = 778.
    EXPECT_EQ(gamma[4], 1);
    EXPECT_EQ(gamma[6], 1);
    EXPECT_EQ(gamma[10 + 200], 200);
    EXPECT_EQ(gamma[778 + 255], 255);
}

TEST_F(Entry, ThePageStatusFollowsThePass) {
    Scene scene = MakeScene(DarkSheet(qv::pagegen::kCard, 150, 1));
    ZarnImageInfo image = zarncrop::CreateKELVAIMGToZarnImageInfo(PageOf(scene));
    ZarnPageInfo page = FrameworkPage();
    // Starting from true shows that the pass itself writes the flag.
    bool tab = true;
    // The eighth argument is the force flag. With 0, as in the second call, a page already marked
    // as cropped returns 0 and its image keeps its size.
    ASSERT_EQ(zarncrop::CropPage(&page, 1, "Tern", 0, 0, &tab, -1, 1, &image), 0);
    EXPECT_EQ(page.cropState, kZarnPageCropped);
    EXPECT_FALSE(tab);
    // Unforced, a cropped page is left alone; the advanced stage has nothing to do after a pass.
    const int width = image.width;
    EXPECT_EQ(zarncrop::CropPage(&page, 1, "Tern", 0, 0, &tab, -1, 0, &image), 0);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(zarncrop::AdvancedCropPage(&page, 1, 0, 0, &tab, -1, &image), 0);
    std::free(image.data);

    std::vector<uint8_t> black(size_t(scene.sheet.width) * scene.sheet.height, 20);
    KELVAIMG uniform = PageOf(scene);
    uniform.pData = black.data();
    image = zarncrop::CreateKELVAIMGToZarnImageInfo(uniform);
    // The page is reset so that the status checked next comes from the failing pass and not from
    // the earlier one.
    page = FrameworkPage();
    EXPECT_EQ(zarncrop::CropPage(&page, 1, "Tern", 0, 0, &tab, -1, 1, &image), 1);
    EXPECT_EQ(page.cropState, kZarnPageCropFailed);
    EXPECT_EQ(image.data != nullptr, true); // the working image is left as it was
    std::free(image.data);
    ZarnImageInfo none{};
    // An image without pixels has its own answer, 51, apart from the 1 of a crop that finds no
    // document.
    EXPECT_EQ(zarncrop::CropPage(&page, 1, "Tern", 0, 0, &tab, -1, 1, &none), 51);
}

TEST(DeskewCallback, NotifyLimitsTheSizeChecksTheRateAndRefusesUnderAnInch) {
    using zarncrop::NotifyOutImgInfo;
    // In arg, the first number caps the width, with 0 for no cap, the third selects the rate
    // level, with -1 for no rate check, and the last two give the page size. For 3000 x 7000 on
    // 4960 x 7016 the rate is 21,000,000 / 34,799,360, about 60 %: too little for level 0, enough
    // for level 1.
    struct Case {
        const char* name;
        zarncrop::ZarnCropNotifyImageArg arg;
        int width, height, expected, outWidth;
    };
    // 600 dpi A4: width x height x 100 passes 2^31.
    const Case cases[] = {
        {"no limits", {0, 0, -1, 4960, 7016}, 4900, 7000, 0, 4900},
        {"max width", {3000, 0, -1, 4960, 7016}, 4900, 7000, 0, 3000},
        {"rate 80 % met at 600 dpi", {0, 0, 0, 4960, 7016}, 4900, 7000, 0, 4900},
        {"rate 80 % missed", {0, 0, 0, 4960, 7016}, 3000, 7000, 54, 3000},
        {"rate 40 %", {0, 0, 1, 4960, 7016}, 3000, 7000, 0, 3000},
        {"level above 4 takes row 4", {0, 0, 9, 4960, 7016}, 700, 700, 0, 700},
        {"page of no size", {0, 0, 0, 0, 7016}, 4900, 7000, 0, 4900},
        {"under an inch", {0, 0, -1, 4960, 7016}, 599, 7000, 32770, 599},
    };
    for (const Case& c : cases) {
        zarncrop::WOLM_S_IMAGEINFO_EX out{};
        out.nBitCount = 8;
        out.nWidth = c.width;
        out.nHeight = c.height;
        out.nXResolution = 600;
        zarncrop::ZarnCropNotifyImageArg arg = c.arg;
        EXPECT_EQ(NotifyOutImgInfo(&out, &arg), c.expected) << c.name;
        EXPECT_EQ(out.nWidth, c.outWidth) << c.name;
        if (c.expected == 0) {
            EXPECT_NE(out.pbyData, nullptr) << c.name;
            // Rows are tight and follow the limited width: the case capped at 3000 has rows of
            // 3000 bytes, not 4900.
            EXPECT_EQ(out.nRowBytes, c.outWidth) << c.name;
        }
        // The record starts zeroed, so where the callback allocates nothing this frees null, which
        // does nothing.
        std::free(out.pbyData);
    }
}

TEST(DeskewRequest, TheRequestNamesTheDeviceAndTheGreyZone) {
    zarncrop::WOLM_CRP_S_CRPALL r{};
    ZarnPageInfo page{};
    page.selectB = 2;
    zarncrop::SetWOLMCrpParam(&r, 2, &page, "Tes");
    EXPECT_STREQ(r.szDevice, "Redshank");
    EXPECT_EQ(r.uFunction, 1u);
    EXPECT_EQ(r.bThinGrayZone, 0);
    EXPECT_EQ(r.wReserved22, 64);
    EXPECT_EQ(r.nGrayZone, -1);
    page.selectB = 1;
    const std::string longName(60, 'x');
    zarncrop::SetWOLMCrpParam(&r, 1, &page, longName.c_str());
    // The 60 characters are cut to 37 and still end in a terminator, without which strlen would
    // run on into the next field.
    EXPECT_EQ(std::strlen(r.szDevice), 37u);
    EXPECT_EQ(r.bThinGrayZone, 1);
    zarncrop::SetWOLMCrpParam(&r, 1, &page, "Tern");
    // The short name replaces the long one completely; nothing of the 37 characters shows after
    // it.
    EXPECT_STREQ(r.szDevice, "Tern");
    EXPECT_TRUE(zarncrop::IsA3Scanner("Model-Skua 2"));
    EXPECT_FALSE(zarncrop::IsA3Scanner("Tern"));
    EXPECT_EQ(zarncrop::ZarnCommonConvertToPixel(2540, 300), 300); // one inch

    zarncrop::WOLM_CRPWB_S_CRPALL wb;
    page.selectA = 1;
    zarncrop::SetWOLMCrpWBParam(&wb, &page, 125, -35);
    // The checks go by byte offset, so they pin the record's layout as well as its values. Moving
    // a field breaks them even when the setter is right.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&wb);
    EXPECT_EQ(wb.uSize, 104);
    EXPECT_EQ(bytes[73], 2);
    int16_t a, b;
    std::memcpy(&a, bytes + 74, 2);
    std::memcpy(&b, bytes + 76, 2);
    // Both values are divided by ten and cut toward zero: 125 gives 12, not 13, and -35 gives -3,
    // where rounding down would give -4.
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -3);
}

TEST(DeskewFixedSize, KeepsTheTopLeftPartOrNothing) {
    std::vector<uint8_t> pixels(10 * 8);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i);
    KELVAIMG k{pixels.data(), 8, 0, 10, 8, 10, 80, 300, 300, 0, 0, 9, 7};
    ZarnImageInfo image = zarncrop::CreateKELVAIMGToZarnImageInfo(k);
    // A size of zero is refused with 1 and the image keeps its width.
    EXPECT_EQ(zarncrop::CropImageFixedSize(&image, 0, 0), 1);
    EXPECT_EQ(image.width, 10);
    // Height comes before width in the arguments: 3 rows of 4 pixels.
    EXPECT_EQ(zarncrop::CropImageFixedSize(&image, 3, 4), 0);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.rowbytes, 4);
    // The size does not shrink to the cut's 4 x 3 = 12 bytes, so the extent of the pixels has to
    // be taken from height and rowbytes.
    EXPECT_EQ(image.size, 10u * 9u);
    EXPECT_EQ(zarncrop::Margin(&image), 3);
    // Row 2, column 3 held 2 * 10 + 3 = 23 in the source. It is now found at 2 * 4 + 3 = 11, so
    // the rows were moved together to the new stride.
    EXPECT_EQ(image.data[2 * 4 + 3], 23);
    std::free(image.data);
}

} // namespace
