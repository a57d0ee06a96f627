#include "Bindings.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <qv/synth/SynthImage.h>

namespace {

constexpr uint8_t kWhite[3] = {255, 255, 255};
constexpr uint8_t kBlack[3] = {0, 0, 0};

class WhitePage : public qvfwtest::BothBindings {};

struct GreyPage {
    QVIMG* img = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    KELVAIMG view{};
    explicit GreyPage(const qv::synth::Page& page) {
        img =
            qvfwtest::MakeImage(page.width, page.height, 8, [&](int x, int y, int) { return page.at(x, y); });
        desc = qvfwtest::DescFor(img, page.dpi);
        QVIMG2KELVAIMG(img, desc, &view);
    }
    ~GreyPage() {
        QvSvcDisposeQVIMG(img);
        qvfw::DisposeHandle(desc);
    }
};

// An A4 page at 300 dpi with black dots on points of the judgement's grid (margin 16 mm units of
// 12 px, step 7), each found as one mark.
qv::synth::Page DottedA4(int dots) {
    qv::synth::Canvas canvas(2480, 3508, 300, 1, kWhite);
    for (int i = 0; i < dots; ++i)
        canvas.disc(192 + 70 * (i % 20), 192 + 70 * (i / 20), 1.5, kBlack);
    return canvas.finish();
}

TEST_P(WhitePage, FirstGenerationAllowsFortyOneMarksOnA4) {
    const int32_t level = 1;
    for (const auto& [dots, blank] : {std::pair{41, 1}, std::pair{42, 0}, std::pair{0, 1}}) {
        GreyPage page(DottedA4(dots));
        EXPECT_EQ(qvfw::KelvaJugWhitePaper(&page.view, &level, nullptr), blank) << dots;
    }
    // The second generation with a double distance judges the same dots alike.
    GreyPage page(DottedA4(42));
    const uint8_t twice = 1;
    EXPECT_EQ(qvfw::KelvaJugWhitePaper2(&page.view, &level, nullptr, nullptr, &twice), 0);
}

TEST_P(WhitePage, FaintBlockOfEightMillimetresKeepsThePage) {
    // Faint blocks pass the contrast grid; the label check keeps one spanning 8 mm both ways.
    const uint8_t paper[3] = {235, 235, 235}, faint[3] = {210, 210, 210};
    for (const auto& [heightMm, blank] : {std::pair{8.0, 0}, std::pair{7.0, 1}}) {
        qv::synth::Canvas canvas(2480, 3508, 300, 1, paper);
        canvas.rect(1000, 1500, qv::synth::pixelsSpanning(8, 300), qv::synth::pixelsSpanning(heightMm, 300),
                    faint);
        GreyPage page(canvas.finish());
        uint32_t index = 0;
        EXPECT_EQ(qvfw::QDIsWhitePage(page.img, page.desc, 0, &index, 0, 0, 0), blank) << heightMm;
    }
}

TEST_P(WhitePage, DarkPaperIsBlankWithoutLabelling) {
    const uint8_t paper[3] = {40, 40, 40}, faint[3] = {20, 20, 20};
    qv::synth::Canvas canvas(2480, 3508, 300, 1, paper);
    canvas.rect(1000, 1500, 300, 300, faint);
    GreyPage page(canvas.finish());
    uint32_t index = 0;
    EXPECT_EQ(qvfw::QDIsWhitePage(page.img, page.desc, 0, &index, 0, 0, 0), 1);
}

TEST_P(WhitePage, LengthLimitJudgesTheTopOnly) {
    for (const int dpi : {300, 600}) {
        const int w = 2480 * dpi / 300, h = 3508 * dpi / 300;
        qv::synth::Canvas canvas(w, h, dpi, 1, kWhite);
        for (int i = 0; i < 80; ++i)
            canvas.rect(w / 4 + 40 * (i % 40) * dpi / 300, h * 3 / 4 + 40 * (i / 40) * dpi / 300,
                        8 * dpi / 300, 8 * dpi / 300, kBlack);
        GreyPage page(canvas.finish());
        uint32_t index = 0;
        EXPECT_EQ(qvfw::QDIsWhitePage(page.img, page.desc, 0, &index, 0, 0, 0), 0) << dpi;
        EXPECT_EQ(qvfw::QDIsWhitePage(page.img, page.desc, h / 2, &index, 0, 0, 0), 1) << dpi;
        EXPECT_EQ(index, 0u) << dpi; // fewer faint points than allowed
    }
}

TEST_P(WhitePage, BadPagesAndEmptyAreas) {
    GreyPage page(qv::synth::uniform(300, 300, 300, 1, 255));
    const int32_t level = 0;
    EXPECT_EQ(qvfw::KelvaJugWhitePaper(&page.view, &level, nullptr), 1);
    page.view.nXReso = 20; // below 25 dpi there is no millimetre unit
    EXPECT_EQ(qvfw::KelvaJugWhitePaper(&page.view, &level, nullptr), -1003);
    page.view.nXReso = 300;
    page.view.nDepth = 24;
    uint32_t index = 0;
    EXPECT_EQ(qvfw::KelvaJugWhitePaper3(&page.view, &level, nullptr, nullptr, nullptr, &index), -1003);
    page.view.nDepth = 8;
    page.view.nEndX = 90; // the margins leave nothing
    EXPECT_EQ(qvfw::KelvaJugWhitePaper(&page.view, &level, nullptr), 0);
}

TEST_P(WhitePage, FrameworkEntryDropsTheFainterBlankSide) {
    GreyPage page(qv::synth::uniform(600, 600, 300, 1, 255));
    QVSVC_IMAGE_PARAMS params{};
    params.bBlankSkip = 1;
    QvBlankInfo blank{};
    uint8_t keep = 9;
    EXPECT_EQ(QvSvcIsWhitePage(page.img, page.desc, 1, &blank, &params, &keep), 1);
    EXPECT_EQ(blank.bBlankFront, 1);
    EXPECT_EQ(keep, 0);
    // Both sides blank with equal measures of 0: the back is dropped too and nothing is retried.
    EXPECT_EQ(QvSvcIsWhitePage(page.img, page.desc, 0, &blank, &params, &keep), 1);
    EXPECT_EQ(keep, 0);
    EXPECT_EQ(blank.bRetry, 0);
    // A front with the larger measure is retried and the back dropped; a smaller one keeps the back.
    blank.ulNWPIFront = 5;
    blank.bBlankBack = 1;
    blank.bRetry = 0;
    params.u32PageSizeCode = 0x8001;
    EXPECT_EQ(QvSvcIsWhitePage(page.img, page.desc, 0, &blank, &params, &keep), 1);
    EXPECT_EQ(blank.bRetry, 1);
    EXPECT_EQ(keep, 0);
    blank.bRetry = 0;
    params.bBlankSkip = 0;
    EXPECT_EQ(QvSvcIsWhitePage(page.img, page.desc, 0, &blank, &params, &keep), 1);
    EXPECT_EQ(keep, 1);
}

TEST_P(WhitePage, CarrierSheetJudgementSkipsTheFold) {
    // A narrow carrier-sheet page with a fold down its middle column.
    qv::synth::Canvas canvas(250, 1000, 300, 1, kWhite);
    canvas.rect(124, 100, 2, 800, kBlack);
    GreyPage page(canvas.finish());
    const int32_t level = 1;
    uint32_t index = 0;
    qvfw::KELVAJDGWP_OPTION option{};
    option.isCarrierSheet = 1;
    EXPECT_EQ(qvfw::KelvaJugWhitePaper3(&page.view, &level, nullptr, nullptr, &option, &index), 0);
    option.carrierSheetMode = 2;
    EXPECT_EQ(qvfw::KelvaJugWhitePaper3(&page.view, &level, nullptr, nullptr, &option, &index), 1);
    EXPECT_EQ(qvfw::QDIsWhitePage(page.img, page.desc, 0, &index, 0, 0, 2), 1);
    EXPECT_EQ(qvfw::QDIsWhitePage(page.img, page.desc, 0, &index, 0, 0, 0), 0);
}

QVFW_BOTH_BINDINGS(WhitePage);

} // namespace
