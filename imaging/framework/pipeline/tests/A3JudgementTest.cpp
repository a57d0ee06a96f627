// The A3 pair judgement of the framework against the real stitching library: a mobile model's two
// halves of one sheet are judged a pair with the placement and flip of their turns, halves of
// different sheets are not, and the framework's size limits reach the library.
#include "Internal.h"
#include "TestSupport.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>
#include <qv/pagegen/SheetHalves.h>
#include <qv/sheetjoin/Sheetjoin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using qv::pagegen::HalvesCase;

namespace {

class A3Judgement : public testing::Test {
protected:
    void SetUp() override {
        qvfwtest::UseBuildLibraryFolder();
        QVSVC_IMAGE_GLOBAL_PARAMS params{};
        params.ucHardWareType = 31; // a mobile model: the judgement joins the pair to decide
        ASSERT_EQ(QvSvcImgFrmwkInit(&params, 1), 0u);
        ASSERT_NE(qvfw::SheetjoinHandle(), nullptr);
    }
    void TearDown() override { QvSvcImgFrmwkReset(1); }

    struct Side {
        QVIMG* image = nullptr;
        ImageDescriptionExHandle desc = nullptr;
        ~Side() {
            qvfw::DisposeQVIMG(image);
            qvfw::DisposeHandle(desc);
        }
    };
    // A half as the scanner hands it over, cropped to its paper.
    static void Make(Side* side, const qv::pagegen::SheetHalves& h, int file) {
        const qv::pagegen::HalfImage paper = qv::pagegen::croppedPaper(h, file);
        side->image = qvfwtest::MakeImage(paper.width, paper.height, 24, [&](int x, int y, int c) {
            return paper.rgb[(size_t(y) * paper.width + x) * 3 + c];
        });
        side->desc = qvfwtest::DescFor(side->image, h.dpi);
    }
    // The judgement of face `file 0` and back `file 1`: {placement, flip}.
    static std::pair<int32_t, int> Judge(const qv::pagegen::SheetHalves& h) {
        Side face, back;
        Make(&face, h, 0);
        Make(&back, h, 1);
        int32_t placement = -7;
        uint8_t flip = 7;
        const int32_t result =
            QcJudgeMerge_Sub(face.image, face.desc, back.image, back.desc, face.image, face.desc, back.image,
                             back.desc, 0, &placement, &flip, KELVADOCPOS{}, KELVADOCPOS{});
        EXPECT_EQ(result, 0);
        return {placement, flip};
    }
};

qv::pagegen::SheetHalves Halves(HalvesCase order, int dpi, uint32_t seed, bool unrelated = false) {
    qv::pagegen::SheetHalvesLayout l;
    l.dpi = dpi;
    l.order = order;
    l.seed = seed;
    l.unrelated = unrelated;
    l.maxSkewDeg = 0; // straightened by the scanner
    std::string error;
    auto h = qv::pagegen::renderSheetHalves(l, &error);
    EXPECT_TRUE(h.has_value()) << error;
    return h.value_or(qv::pagegen::SheetHalves{});
}

} // namespace

TEST_F(A3Judgement, TheFrameworksLimitsLetTwoA4HalvesJoin) {
    // The library's own limits refuse the joined height of two A4 pages (their heights added).
    std::vector<uint8_t> pixels(size_t(2480) * 3 * 3508, 255);
    SCANIMAGE a4{2480, 3508, 2480 * 3, pixels.data(), 24, 300};
    int32_t w = 0, h = 0;
    ASSERT_EQ(GetConcatenatedImageMaxSize(qvfw::SheetjoinHandle(), &w, &h, &a4, 0, 0, &a4), 0u);
    EXPECT_EQ(w, 4960);
    EXPECT_EQ(h, 3508);
}

TEST_F(A3Judgement, TheHalvesOfOneSheetArePlacedByTheirTurns) {
    // Placement 2: the face goes on the left; 3: on the right. Flip: the back is turned against it.
    const struct {
        HalvesCase order;
        int32_t placement;
        int flip;
    } cases[] = {{HalvesCase::LeftFirst, 2, 0},
                 {HalvesCase::RightTurned, 2, 1},
                 {HalvesCase::LeftTurnedSecond, 3, 1},
                 {HalvesCase::RightFirst, 3, 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.order));
        const auto h = Halves(c.order, n % 2 == 0 ? 300 : 200, 71 + uint32_t(n));
        ++n;
        ASSERT_TRUE(h.pair);
        EXPECT_EQ(Judge(h), (std::pair<int32_t, int>{c.placement, c.flip}));
    }
}

TEST_F(A3Judgement, HalvesOfDifferentSheetsAreNoPair) {
    for (uint32_t seed : {62u, 64u}) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(Judge(Halves(HalvesCase::LeftFirst, 200, seed, true)), (std::pair<int32_t, int>{-1, 0}));
    }
}
