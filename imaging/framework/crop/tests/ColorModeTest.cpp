#include "Bindings.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <qv/pagegen/PageGen.h>
#include <qv/synth/SynthImage.h>

namespace {

constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kRed[3] = {230, 40, 40};
constexpr uint8_t kGrey[3] = {128, 128, 128};

class ColorMode : public qvfwtest::BothBindings {};

QVIMG* Colour(const qv::synth::Page& page) {
    return qvfwtest::MakeImage(page.width, page.height, 24,
                               [&](int x, int y, int c) { return page.at(x, y, c); });
}
QVIMG* Grey(const qv::synth::Page& page) {
    return qvfwtest::MakeImage(page.width, page.height, 8, [&](int x, int y, int) { return page.at(x, y); });
}

int32_t JudgeColour(const qv::synth::Page& page, int32_t level = 0) {
    QVIMG* img = Colour(page);
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, page.dpi);
    KELVAIMG view{};
    QVIMG2KELVAIMG(img, desc, &view);
    const int32_t result = qvfw::KelvaGetBestDepthEx2(&view, int64_t(uint64_t(uint32_t(level)) << 32), 0,
                                                      nullptr, qvfw::KELVADOptG{});
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
    return result;
}

TEST_P(ColorMode, PatchesAndDotsOnAnA4PageAt300Dpi) {
    struct Case {
        const char* what;
        int patch, count;
        int32_t expected;
    };
    // A 24 x 24 px patch is 6 x 6 dots on the 75 dpi copy; an 8 x 8 px patch only 4 dots; twelve 4 px
    // patches are twelve dots that never make an area of 3 x 3.
    for (const Case& c : {Case{"one 24 px patch", 24, 1, 32}, Case{"one 8 px patch", 8, 1, 1},
                          Case{"twelve 4 px patches", 4, 12, 1}, Case{"nothing", 0, 0, 1}}) {
        qv::synth::Canvas canvas(2480, 3508, 300, 3, kWhite);
        for (int i = 0; i < c.count; ++i)
            canvas.rect(800 + 96 * i, 1200, c.patch, c.patch, kRed);
        EXPECT_EQ(JudgeColour(canvas.finish()), c.expected) << c.what;
    }
}

TEST_P(ColorMode, EachDotIsTheTruncatedMeanOfItsBlockChannelByChannel) {
    // At 300 dpi a dot is the mean of 6 x 6 pixels. A patch of 4 x 4 blocks whose brightest and
    // darkest channels differ by exactly 30, the threshold, is colour. One pixel of every block changed
    // in one channel moves the mean past the threshold or, by less than a whole step, leaves it.
    struct Case {
        const char* what;
        uint8_t colour[3];
        int dx, dy, channel, change;
        int32_t expected;
    };
    const Case cases[] = {{"as painted", {200, 170, 170}, 0, 0, 0, 0, 32},
                          {"red one lower in the last row and column", {200, 170, 170}, 5, 5, 0, -1, 1},
                          {"green 35 higher: the mean stays", {200, 170, 171}, 0, 5, 1, 35, 32},
                          {"green 36 higher in the first row", {200, 170, 171}, 5, 0, 1, 36, 1},
                          {"blue 36 higher inside the block", {200, 171, 170}, 3, 2, 2, 36, 1}};
    for (const uint8_t depth : {uint8_t(24), uint8_t(32)})
        for (const Case& c : cases) {
            const int first = depth == 32 ? 1 : 0;
            QVIMG* img = qvfwtest::MakeImage(600, 600, depth, [&](int x, int y, int byte) -> uint8_t {
                // The spare byte of a 32-bit pixel is never read: dark, so that reading it shows.
                if (byte < first) return 0;
                const int channel = byte - first;
                if (x < 240 || x >= 264 || y < 240 || y >= 264) return 255;
                const int value = c.colour[channel];
                return uint8_t(x % 6 == c.dx && y % 6 == c.dy && channel == c.channel ? value + c.change
                                                                                      : value);
            });
            ImageDescriptionExHandle desc = qvfwtest::DescFor(img, 300);
            KELVAIMG view{};
            QVIMG2KELVAIMG(img, desc, &view);
            int32_t result = 0;
            EXPECT_EQ(qvfw::JudgeMonoOrColor(&view, 3, 30, 0, &result), 0);
            EXPECT_EQ(result, c.expected) << c.what << " at " << int(depth) << " bits";
            QvSvcDisposeQVIMG(img);
            qvfw::DisposeHandle(desc);
        }
}

TEST_P(ColorMode, ManyDotsAreColourWithoutAnArea) {
    // A quarter of the 50 dpi copy's pixels are dots, none touching another.
    qv::synth::Canvas canvas(400, 400, 100, 3, kWhite);
    for (int y = 0; y < 400; y += 4)
        for (int x = 0; x < 400; x += 4)
            canvas.rect(x, y, 2, 2, kRed);
    EXPECT_EQ(JudgeColour(canvas.finish()), 32);
}

TEST_P(ColorMode, GreyStageFindsPhotosButNotText) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 2480;
    layout.heightPx = 3508;
    auto text = qv::pagegen::render(layout);
    ASSERT_TRUE(text.has_value());
    qv::synth::Page textPage{text->width, text->height, 300, 1, text->grey, {}};

    qv::synth::Canvas photo(2480, 3508, 300, 1, kWhite);
    photo.rect(800, 1000, 400, 400, kGrey);
    // A dark gutter 9 mm wide down the middle of a spread of two facing pages.
    qv::synth::Canvas gutter(2480, 3508, 300, 1, kWhite);
    gutter.rect(1240 - 53, 400, 106, 2700, kGrey);

    struct Case {
        const char* what;
        qv::synth::Page page;
        int32_t facing, expected;
    };
    for (const Case& c :
         {Case{"text", textPage, 0, 1}, Case{"photo", photo.finish(), 0, 8},
          Case{"gutter", gutter.finish(), 0, 8}, Case{"facing gutter", gutter.finish(), 1, 1}}) {
        QVIMG* img = Grey(c.page);
        ImageDescriptionExHandle desc = qvfwtest::DescFor(img, 300);
        KELVAIMG view{};
        QVIMG2KELVAIMG(img, desc, &view);
        int32_t result = 0;
        qvfw::KELVADOptG option{};
        option.a3FacingPage = c.facing;
        EXPECT_EQ(qvfw::JudgeMonoOrGray(&view, option, &result), 0) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
        QvSvcDisposeQVIMG(img);
        qvfw::DisposeHandle(desc);
    }
}

TEST_P(ColorMode, EntryChecksDepthsAndResolution) {
    qv::synth::Canvas canvas(600, 600, 150, 3, kWhite);
    canvas.rect(200, 200, 60, 60, kRed);
    QVIMG* colour = Colour(canvas.finish());
    QVIMG* grey = qvfwtest::MakeImage(600, 600, 8, [](int, int, int) { return uint8_t(255); });
    ImageDescriptionExHandle colourDesc = qvfwtest::DescFor(colour, 150);
    ImageDescriptionExHandle greyDesc = qvfwtest::DescFor(grey, 150);
    EXPECT_EQ(qvfw::QDGetColorMode(colour, colourDesc, grey, greyDesc, 0, 0, 0), 32);
    (*greyDesc)->depth = 40;
    EXPECT_EQ(qvfw::QDGetColorMode(colour, colourDesc, grey, greyDesc, 0, 16, 5), 32);
    (*greyDesc)->depth = 24;
    EXPECT_EQ(qvfw::QDGetColorMode(colour, colourDesc, grey, greyDesc, 0, 0, 0), 32);
    EXPECT_EQ(qvfw::QDGetColorMode(nullptr, colourDesc, nullptr, nullptr, 0, 0, 0), 32);
    // A white colour page with a white grey copy is black and white.
    std::fill(colour->pData, colour->pData + colour->nSize, 255);
    (*greyDesc)->depth = 8;
    EXPECT_EQ(qvfw::QDGetColorMode(colour, colourDesc, grey, greyDesc, 0, 17, 0), 1);

    // Below 25 dpi there is no millimetre to measure with.
    KELVAIMG view{};
    QVIMG2KELVAIMG(colour, colourDesc, &view);
    view.nXReso = view.nYReso = 20;
    int32_t result = 0;
    EXPECT_EQ(qvfw::JudgeMonoOrColor(&view, 3, 30, 0, &result), -1003);
    QVIMG2KELVAIMG(grey, greyDesc, &view);
    view.nXReso = 20;
    EXPECT_EQ(qvfw::JudgeMonoOrGray(&view, qvfw::KELVADOptG{}, &result), -1003);
    view.nXReso = 150;
    view.nDepth = 24;
    EXPECT_EQ(qvfw::JudgeMonoOrGray(&view, qvfw::KELVADOptG{}, &result), -1003);
    QvSvcDisposeQVIMG(colour);
    QvSvcDisposeQVIMG(grey);
    qvfw::DisposeHandle(colourDesc);
    qvfw::DisposeHandle(greyDesc);
}

TEST_P(ColorMode, FrameworkEntryUsesTheUsersModeAndKeepsTheAnswer) {
    qv::synth::Canvas canvas(600, 600, 150, 3, kWhite);
    canvas.rect(200, 200, 60, 60, kRed);
    QVIMG* colour = Colour(canvas.finish());
    ImageDescriptionExHandle desc = qvfwtest::DescFor(colour, 150);
    QvBlankInfo blank{};
    QVSVC_IMAGE_PARAMS params{};
    struct Case {
        uint8_t mode;
        int32_t expected;
    };
    for (const Case& c : {Case{1, 32}, Case{2, 1}, Case{3, 8}, Case{5, 0}, Case{0, 32}}) {
        params.ucColorMode = c.mode;
        EXPECT_EQ(QvSvcIsColorMode(colour, desc, nullptr, nullptr, 1, &blank, &params), c.expected)
            << int(c.mode);
        EXPECT_EQ(blank.nColorModeFront, c.expected);
        EXPECT_EQ(QvSvcIsColorMode_Dazu(colour, desc, nullptr, nullptr, 0, c.mode), c.expected)
            << int(c.mode);
    }
    blank.bRetry = 1;
    blank.nColorModeBack = 8;
    EXPECT_EQ(QvSvcIsColorMode(colour, desc, nullptr, nullptr, 0, &blank, &params), 8);
    QvSvcDisposeQVIMG(colour);
    qvfw::DisposeHandle(desc);
}

TEST_P(ColorMode, GreyToMonoAndDoubleScale) {
    QVIMG* grey = qvfwtest::MakeImage(40, 30, 8, [](int x, int, int) { return uint8_t(x < 20 ? 0 : 255); });
    ImageDescriptionExHandle desc = qvfwtest::DescFor(grey, 150);
    QVIMG* out = nullptr;
    int32_t converter = 7;
    ASSERT_EQ(qvfw::QDGray2TimeScale(grey, desc, &out, &converter), 0);
    EXPECT_EQ(converter, 0);
    EXPECT_EQ(out->nWidth, 80);
    EXPECT_EQ((*desc)->width, 80);
    EXPECT_EQ((*desc)->hRes, 300);
    EXPECT_EQ(out->pData[38], 0);
    EXPECT_EQ(out->pData[39], 127); // between the last black and the first white pixel
    EXPECT_EQ(out->pData[40], 255);
    QvSvcDisposeQVIMG(out);
    qvfw::DisposeHandle(desc);
    desc = qvfwtest::DescFor(grey, 150);
    ASSERT_EQ(qvfw::QDGray2Mono(grey, desc, &out, 0, &converter), 0);
    EXPECT_EQ((*desc)->depth, 1);
    EXPECT_EQ((*desc)->dataSize, out->nSize);
    QvSvcDisposeQVIMG(out);
    qvfw::DisposeHandle(desc);
    QvSvcDisposeQVIMG(grey);
}

TEST_P(ColorMode, SensorDetectorsFindPaleColours) {
    // Chroma 25 stays below the plain threshold of level 0 (30); the sensor detectors take it: the
    // first for a reddish pixel (its threshold at 200 is 24), the three-line one when the third
    // channel leads (30 - 5).
    struct Case {
        uint8_t colour[3];
        int32_t mode, expected;
    };
    for (const Case& c : {Case{{200, 180, 175}, 0, 1}, Case{{200, 180, 175}, 16, 32},
                          Case{{175, 180, 200}, 17, 32}, Case{{175, 180, 200}, 16, 1}}) {
        qv::synth::Canvas canvas(1240, 1754, 150, 3, kWhite);
        canvas.rect(600, 600, 24, 24, c.colour);
        const qv::synth::Page page = canvas.finish();
        QVIMG* img = Colour(page);
        ImageDescriptionExHandle desc = qvfwtest::DescFor(img, page.dpi);
        KELVAIMG view{};
        QVIMG2KELVAIMG(img, desc, &view);
        EXPECT_EQ(qvfw::KelvaGetBestDepthEx2(&view, c.mode, 0, nullptr, qvfw::KELVADOptG{}), c.expected)
            << c.mode;
        QvSvcDisposeQVIMG(img);
        qvfw::DisposeHandle(desc);
    }
}

QVFW_BOTH_BINDINGS(ColorMode);

} // namespace
