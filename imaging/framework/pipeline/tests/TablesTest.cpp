// The pipeline's tables: dark levels, turns, rotation labels, languages, resolutions, pair sizes.
#include "PairJudge.h"
#include "Pipeline.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The expected values follow steps of 23: (b - 1) / 23 - 5, capped at 5. So 46 gives 45 / 23 - 5 =
// -4 and 47 gives 46 / 23 - 5 = -3. The pairs sit on both sides of a step, and 255 checks the cap,
// since 254 / 23 - 5 would be 6.
TEST(PipelineTables, DarkLevelOfTheBrightness) {
    const std::pair<int, int> cases[] = {{0, -5},   {23, -5}, {24, -4}, {46, -4}, {47, -3},
                                         {115, -1}, {116, 0}, {138, 0}, {139, 1}, {207, 3},
                                         {208, 4},  {230, 4}, {231, 5}, {255, 5}};
    for (auto [b, level] : cases)
        EXPECT_EQ(qvfw::DarkLevelForBrightness(uint8_t(b)), level) << b;
}

TEST(PipelineTables, TurnStillNeeded) {
    struct Case {
        uint8_t on, setting;
        int32_t detected, kind;
        uint8_t front;
        uint32_t turn;
    };
    // Turns count in quarters, modulo 4. Settings 1, 2 and 3 with direction 0 expect (0 - setting)
    // mod 4, that is 3, 2 and 1. For settings 4, 5 and 6 the front and back rows of the same
    // direction lie two quarters apart: 2 and 0, 2 and 0, 1 and 3.
    const Case cases[] = {
        {1, 0, 2, 0, 1, 0}, // automatic: already turned by the direction correction
        {1, 0, 1, 3, 1, 3}, // photos: (0 - 1) mod 4
        {0, 3, 1, 0, 1, 3}, // rotation off: only the detected direction counts
        {1, 1, 0, 0, 1, 3}, {1, 2, 0, 0, 0, 2}, {1, 3, 0, 0, 1, 1},
        {1, 4, 1, 0, 1, 2}, {1, 4, 1, 0, 0, 0}, // setting 4 and direction 1: front 2, back 0
        {1, 5, 0, 0, 1, 2}, {1, 5, 0, 0, 0, 0}, {1, 6, 0, 0, 1, 1},
        {1, 6, 0, 0, 0, 3}, {1, 7, 2, 0, 1, 2}, {1, 1, 9, 0, 1, 3}, // a direction outside 1..3 counts as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvfw::CalcNeedRotateAngle(c.on, c.setting, c.detected, c.kind, c.front), c.turn)
            << int(c.on) << " " << int(c.setting) << " " << c.detected << " " << c.kind << " "
            << int(c.front);
    EXPECT_EQ(qvfw::ConvertColorMode2QVSVC(2), 1);
    EXPECT_EQ(qvfw::ConvertColorMode2QVSVC(3), 8);
    // Modes 1 and 0 share the code 32, so the conversion has no exact inverse;
    // PageConfigurationSwitches below expects 32 to come back as mode 1.
    EXPECT_EQ(qvfw::ConvertColorMode2QVSVC(1), 32);
    EXPECT_EQ(qvfw::ConvertColorMode2QVSVC(0), 32);
}

TEST(PipelineTables, CornerRelabellingOfATurn) {
    QvSheetRes sheet{};
    // The sheet starts without corner positions, so the call has to allocate them from the 100 by
    // 200 page before it relabels them.
    ASSERT_EQ(qvfw::QvSvcReplacementPoint(1, 100, 200, &sheet, 2), 0); // made from the page, then 270
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(sheet.pFaceDigPos, nullptr);
    QvDigPos& p = *sheet.pFaceDigPos;
    EXPECT_EQ(p.topLeft.x, 100);  // the old top right
    EXPECT_EQ(p.topRight.y, 200); // the old bottom right
    EXPECT_EQ(p.bottomLeft.x, 0);
    EXPECT_EQ(p.bottomLeft.y, 0); // the old top left
    // Turn 4 undoes turn 2, which puts the page's own corners back. Turn 3 below then starts from
    // an unturned page and must bring the opposite corner, (100, 200), to the top left.
    qvfw::RelabelCorners(&p, 4);  // and back by 90
    EXPECT_EQ(p.topLeft.x, 0);
    EXPECT_EQ(p.topLeft.y, 0);
    qvfw::RelabelCorners(&p, 3);
    EXPECT_EQ(p.topLeft.x, 100);
    EXPECT_EQ(p.topLeft.y, 200);
    EXPECT_EQ(qvfw::QvSvcReplacementPoint(0, 1, 1, nullptr, 2), int32_t(kQvSvcErrParam));
    // The positions allocated through the sheet belong to the caller, who releases them here.
    qvfw::FreeDigPos(sheet.pFaceDigPos);
}

TEST(PipelineTables, LanguagesOfTheRecognitions) {
    EXPECT_EQ(qvfw::JudgeOCRLang(530, 1), 530);
    // With 0 as the second argument 530 falls back to 1, while 11 on the next line is kept.
    EXPECT_EQ(qvfw::JudgeOCRLang(530, 0), 1);
    EXPECT_EQ(qvfw::JudgeOCRLang(11, 0), 11);

    QC_OCRPACK_INFO all{};
    for (uint8_t& f : all.flags)
        f = 1;
    // One result record serves all three calls, so each call must overwrite the count and list
    // left by the one before.
    qvfw::LangSetting s{};
    qvfw::JudgeLangSetting(0, 0, 0, 8, false, &s, all); // a document, detected Japanese
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.list[0], 8);
    qvfw::JudgeLangSetting(0, 0, 0, 1, false, &s, all); // detected English: the default list
    EXPECT_EQ(s.count, 22);
    EXPECT_EQ(s.list[7], 500);

    QC_OCRPACK_INFO none{};
    // The missing language leaves a first list with only the fallback 1, and the 22 default
    // languages move to the second list.
    qvfw::JudgeLangSetting(0, 0, 0, 530, true, &s, none); // a card of a language not installed
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.list[0], 1);
    EXPECT_EQ(s.secondCount, 22);
    // The list is corrected in place: the unknown 12 becomes 1 and the valid 2 beside it stays.
    int32_t list[2] = {12, 2};
    int32_t count = 2;
    qvfw::ConsiderOCRPackInfo(&count, list, all);
    EXPECT_EQ(list[0], 1); // not a language code
    EXPECT_EQ(list[1], 2);

    int32_t countries[11] = {};
    qvfw::SettingReceiptCountryTable(20, 1, &count, countries);
    EXPECT_EQ(countries[0], 15);
    // With 0 as the first argument the second one decides the table: 8 puts 7 first. The case with
    // 2 below is checked under a fixed locale, so that the machine's own setting cannot change the
    // result.
    qvfw::SettingReceiptCountryTable(0, 8, &count, countries);
    EXPECT_EQ(countries[0], 7);
    ::setenv("LC_ALL", "fr_CA.UTF-8", 1);
    qvfw::SettingReceiptCountryTable(0, 2, &count, countries);
    EXPECT_EQ(countries[0], 2);
    ::unsetenv("LC_ALL");
}

// The installed-pack record of the area analysis comes from the language-package handler: the
// languages of the base package are installed and no other; without the handler none is.
TEST(PipelineTables, TheInstalledPacksAreTheHandlersLanguages) {
    const char* before = std::getenv("QV_LIBRARY_DIR");
    // The text is copied because a later setenv may invalidate what getenv returned. After that
    // the old pointer serves only to tell an unset variable from an empty one.
    const std::string saved = before != nullptr ? before : "";
    std::string handlerDir = QVFW_OCRHANDLER_LIB;
    // Cuts the file name and the slash before it, leaving the folder. The path needs a slash,
    // since erase throws when rfind finds none.
    handlerDir.erase(handlerDir.rfind('/'));
    struct Case {
        std::string libraryDir;
        std::vector<int> installedSlots;
    };
    const Case cases[] = {{handlerDir, {0, 1, 2, 7}}, {handlerDir + "/no-such-folder", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libraryDir);
        ::setenv("QV_LIBRARY_DIR", c.libraryDir.c_str(), 1);
        // The record is cached in the shared state. Dropping it makes the next call build it again
        // from the folder just set; without this the second case would see the packs of the first.
        std::free(qvfw::state().ocrPackInfo);
        qvfw::state().ocrPackInfo = nullptr;
        ASSERT_TRUE(qvfw::getQC_OCRPACK_INFO());
        const auto* pack = static_cast<const QC_OCRPACK_INFO*>(qvfw::state().ocrPackInfo);
        ASSERT_NE(pack, nullptr);
        // Each slot is compared both ways, so a pack reported by mistake fails as well as a
        // missing one.
        for (int slot = 0; slot < 26; ++slot) {
            const bool installed =
                std::find(c.installedSlots.begin(), c.installedSlots.end(), slot) != c.installedSlots.end();
            EXPECT_EQ(pack->flags[slot], installed ? 1 : 0) << "slot " << slot;
        }
    }
    // The last case leaves a record with no packs; it is removed so that later tests in the
    // process do not inherit it.
    std::free(qvfw::state().ocrPackInfo);
    qvfw::state().ocrPackInfo = nullptr;
    if (before != nullptr)
        ::setenv("QV_LIBRARY_DIR", saved.c_str(), 1);
    else
        ::unsetenv("QV_LIBRARY_DIR");
}

TEST(PipelineTables, ResolutionsAndResultScaling) {
    EXPECT_EQ(qvfw::ConvertResoIDtoVALUE(2), 200);
    EXPECT_EQ(qvfw::ConvertResoIDtoVALUE(9), 0);
    ImageDescriptionExHandle d = qvfw::NewDescHandle();
    **d = ImageDescriptionEx{1359, 3543, 300, 300, 0, 24, 0}; // 115.06 mm wide
    // The two widths lie one pixel apart on either side of 115 mm: 1359 / 300 * 25.4 = 115.06
    // gives 200, one pixel less gives 300.
    EXPECT_EQ(qvfw::JudgeDecidedResolution(0, d), 200);
    (*d)->width = 1358; // 114.98 mm
    EXPECT_EQ(qvfw::JudgeDecidedResolution(0, d), 300);
    // A resolution already given as the first argument wins over the width, which alone would give
    // 300 here.
    EXPECT_EQ(qvfw::JudgeDecidedResolution(150, d), 150);
    qvfw::DisposeHandle(d);
    EXPECT_EQ(qvfw::ConvertRotationImageToOCRResult(1), 3);
    EXPECT_EQ(qvfw::ConvertRotationImageToOCRResult(0), 0);
    _OcrRect rect{10, 20, 301, 400};
    _OcrPageResults r{};
    r.rect = rect;
    r.resolution = 300;
    qvfw::ResizeOCRResultSrcToDst(300, 300, &r);
    EXPECT_EQ(r.rect.right, 301);
    // The target resolution comes first, the source second. Coordinates are cut, not rounded: 301
    // * 200 / 300 = 200.67 becomes 200 and 20 * 200 / 300 = 13.33 becomes 13.
    qvfw::ResizeOCRResultSrcToDst(200, 300, &r);
    EXPECT_EQ(r.rect.right, 200);
    EXPECT_EQ(r.rect.top, 13);
    EXPECT_EQ(r.resolution, 200);
}

TEST(PipelineTables, A3HalfSizesAndSkews) {
    struct Case {
        int w, h;
        bool size, sizeEx;
    };
    // At 300 dpi 2480 by 3508 is A4 (210 by 297 mm) and 2150 by 3036 is JIS B5 (182 by 257 mm). A
    // width of 2300 is 195 mm, between the two: the plain check refuses it and the one with
    // tolerances accepts it.
    for (const Case& c : {Case{2480, 3508, true, true}, Case{1600, 2200, false, false},
                          Case{2150, 3036, true, true}, Case{2300, 3508, false, true}}) {
        // The image has no pixels, so both checks must decide from the sizes alone.
        QVIMG img{nullptr, 24, c.w, c.h, c.w * 3, 0};
        ImageDescriptionExHandle d = qvfw::NewDescHandle();
        **d = ImageDescriptionEx{c.w, c.h, 300, 300, 0, 24, 0};
        EXPECT_EQ(qvfw::IsMergeableSize(&img, d), c.size) << c.w;
        EXPECT_EQ(qvfw::IsMergeableSizeEx(&img, d, 0.02, 0.05), c.sizeEx) << c.w;
        qvfw::DisposeHandle(d);
    }
    struct Skew {
        double a, b;
        bool ok;
        int32_t code;
    };
    // Nearly opposite skews are accepted with a code that tells which half leans which way, 1 or
    // 4; nearly equal ones give 0. A difference of 6.0 is refused.
    for (const Skew& s : {Skew{1.0, -1.05, true, 1}, Skew{-1.0, 1.05, true, 4}, Skew{1.0, 1.05, true, 0},
                          Skew{0.0, 6.0, false, -1}}) {
        KELVADOCPOS f{}, b{};
        f.dSkew = s.a;
        b.dSkew = s.b;
        int32_t code = -1;
        EXPECT_EQ(qvfw::IsMergeableDocPos(&code, f, b), s.ok) << s.a << " " << s.b;
        // A refused pair promises no code, so the -1 in its row is not compared.
        if (s.ok) {
            EXPECT_EQ(code, s.code) << s.a << " " << s.b;
        }
    }
}

TEST(PipelineTables, A3CornerNotches) {
    // A cropped half of paper colour everywhere has no notch on either side.
    const int w = 300, h = 400;
    QVIMG* paper = qvfwtest::MakeImage(w, h, 24, [](int, int, int) { return uint8_t(240); });
    // The view borrows the pixels of the paper image, which must therefore outlive it. Its last
    // four numbers are an inclusive rectangle, hence w - 1 and h - 1.
    KELVAIMG k{paper->pData, 24, 0, w, h, paper->nBPL, paper->nSize, 300, 300, 0, 0, w - 1, h - 1};
    KELVADOCPOS pos{0, {20, 20}, {20, 380}, {280, 380}, {280, 20}};
    EXPECT_EQ(qvfw::CheckMergeableCorners(true, k, k, pos), 5);
    // The window mean of a uniform level is that level.
    EXPECT_EQ(qvfw::AveLevel(k, tagPOINT{10, 10}, 0), 240);
    qvfw::DisposeQVIMG(paper);
}

TEST(PipelineTables, CarrierSheetSizesAndTheEscanSwitch) {
    // At 300 dpi 1771 pixels are 150 mm and 1830 are 155 mm, both with a height of 250 mm; only
    // the narrower sheet passes.
    for (auto [w, pass] : {std::pair{1771, true}, std::pair{1830, false}}) {
        QVIMG img{nullptr, 24, w, 2952, w * 3, 0};
        ImageDescriptionExHandle d = qvfw::NewDescHandle();
        **d = ImageDescriptionEx{w, 2952, 300, 300, 0, 24, 0};
        EXPECT_EQ(qvfw::CheckCarrierSheetBCSSize(&img, d), pass) << w;
        qvfw::DisposeHandle(d);
    }
    QVSVC_IMAGE_PARAMS_ALL p{};
    EXPECT_FALSE(qvfw::DocTypeEScanCheck(&p, -1));
    p.stCfgCard.bEscan = 1;
    EXPECT_TRUE(qvfw::DocTypeEScanCheck(&p, 1));
    EXPECT_FALSE(qvfw::DocTypeEScanCheck(&p, 0));
    EXPECT_TRUE(qvfw::DocTypeEScanCheck(&p, -1));
    // Everything is cleared first, so that the card switch set above cannot answer for the
    // automatic one.
    p = QVSVC_IMAGE_PARAMS_ALL{};
    p.stCfgAuto.bEscan = 1;
    EXPECT_FALSE(qvfw::DocTypeEScanCheck(&p, -1));
}

TEST(PipelineTables, ModelSmoothing) {
    // Each channel has its own level, so a filter that mixed channels would change this flat
    // image.
    QVIMG* flat = qvfwtest::MakeImage(9, 7, 24, [](int, int, int c) { return uint8_t(100 + c); });
    ImageDescriptionExHandle d = qvfwtest::DescFor(flat, 600);
    EXPECT_EQ(qvfw::ExtnXferQvImgUSMFirm(flat, d), 0);
    // i % 3 is the channel only while the row stride is a multiple of three; nine pixels take 27
    // bytes.
    for (int i = 0; i < flat->nSize; ++i)
        ASSERT_EQ(flat->pData[i], 100 + i % 3) << i;
    // A single bright pixel spreads to its four neighbours: 16 / 191 of its step at 600 dpi.
    flat->pData[3 * flat->nBPL + 4 * 3] = 255;
    EXPECT_EQ(qvfw::ExtnXferQvImgUSMFirm(flat, d), 0);
    // The weights are 127 for the pixel and 16 for each of four neighbours, 191 in all. The bright
    // pixel becomes 38785 / 191 = 203 and the one above it 21580 / 191 = 112, both cut to whole
    // numbers.
    EXPECT_EQ(flat->pData[3 * flat->nBPL + 4 * 3], (127 * 255 + 64 * 100) / 191);
    EXPECT_EQ(flat->pData[2 * flat->nBPL + 4 * 3], (127 * 100 + 48 * 100 + 16 * 255) / 191);
    qvfw::DisposeQVIMG(flat);
    qvfw::DisposeHandle(d);
    QVIMG* grey = qvfwtest::MakeImage(4, 4, 8, [](int, int, int) { return uint8_t(1); });
    EXPECT_EQ(qvfw::ExtnXferQvImgUSMFirm(grey, nullptr), -1001);
    qvfw::DisposeQVIMG(grey);
}

TEST(PipelineTables, SaturationLimitOfColourFringes) {
    // Grey pixels have no saturation: the page is unchanged.
    QVIMG* grey = qvfwtest::MakeImage(12, 6, 24, [](int x, int y, int) { return uint8_t(x * 20 + y); });
    KELVAIMG view{grey->pData, 24, 0, 12, 6, grey->nBPL, grey->nSize, 200, 200, 0, 0, 11, 5};
    std::vector<uint8_t> out(size_t(grey->nSize));
    EXPECT_EQ(qvfw::AdjustSATForOssian(&view, out.data()), 0);
    EXPECT_EQ(std::memcmp(out.data(), grey->pData, out.size()), 0);
    EXPECT_EQ(qvfw::AdjustSATForOssian(&view, nullptr), -1001);
    qvfw::DisposeQVIMG(grey);
    // A lone saturated row between grey rows loses saturation; the first and last rows are copied.
    QVIMG* fringe = qvfwtest::MakeImage(
        4, 3, 24, [](int, int y, int c) { return uint8_t(y == 1 ? (c == 0 ? 240 : 40) : 128); });
    KELVAIMG f{fringe->pData, 24, 0, 4, 3, fringe->nBPL, fringe->nSize, 600, 600, 0, 0, 3, 2};
    std::vector<uint8_t> o(size_t(fringe->nSize));
    EXPECT_EQ(qvfw::AdjustSATForOssian(&f, o.data()), 0);
    const uint8_t* mid = o.data() + fringe->nBPL;
    // The step between the two channels was 240 - 40 = 200, so any reduction passes; the amount is
    // not fixed here.
    EXPECT_LT(int(mid[0]) - int(mid[1]), 200);
    EXPECT_EQ(o[0], 128);
    qvfw::DisposeQVIMG(fringe);
}

TEST(PipelineTables, PageConfigurationSwitches) {
    QVSVC_IMAGE_PARAMS_ALL p{};
    p.stCfgCommon.u32DocKind = 1;
    p.stCfgCard.bEscan = 0;
    p.stCfgCard.bKatamuki = 1;
    QcImgProcRes face{}, back{};
    QvPageConfig cfg{};
    qvfw::PageSwitches sw{};
    sw.sRGB = 1;
    // Codes 1 and 8 come back as colour modes 2 and 3, the reverse of ConvertColorMode2QVSVC. The
    // last argument says whether the pages are merged.
    EXPECT_EQ(qvfw::CheckEachConfig(&p, &face, &back, &cfg, &sw, 1, 8, 0), 1);
    EXPECT_EQ(face.nColorMode, 2);
    EXPECT_EQ(back.nColorMode, 3);
    EXPECT_EQ(sw.cardGamma, 1);
    EXPECT_EQ(sw.straighten, 1);
    p.stCfgCard.u8MojiKukiri = 1;
    // The switches still hold the first call's values, so the zeros expected below must be written
    // by this call. Straightening goes off although bKatamuki is still set.
    qvfw::CheckEachConfig(&p, &face, &back, &cfg, &sw, 32, 32, 1);
    EXPECT_EQ(sw.emphasis, 1);
    EXPECT_EQ(sw.sRGB, 0);
    EXPECT_EQ(sw.straighten, 0); // merged
    EXPECT_EQ(face.nColorMode, 1);
}

} // namespace
