// The pair search on the two halves of generated sheets: which two pages belong together, which goes
// on the left and which is turned.
#include <qv/sheetjoin/Sheetjoin.h>

#include "StraightHalves.h"
#include "qv/pagegen/SheetHalves.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <optional>
#include <string>
#include <vector>

using qv::pagegen::HalvesCase;
using qv::pagegen::SheetHalves;

namespace {

// Gives each test an engine handle of its own. Exactly one handle may be open when a test ends,
// because TearDown closes handle_; a test that wants an empty engine midway therefore finalizes
// the old handle before it calls SetUp again.
class PairSearch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitializeSheetjoin(&handle_), 0u);
        // The size check sums both heights: an A3 sheet of two A4 halves needs room for that.
        for (auto [key, value] :
             {std::pair{"HEIGHT_CONCAT_PAPER_MAX", "700"}, std::pair{"HEIGHT_CONCAT_PAPER_MIN", "400"}})
            ASSERT_EQ(SetParam(handle_, key, value), 0u);
    }
    void TearDown() override { EXPECT_EQ(FinalizeSheetjoin(handle_), 0u); }

    // Registers the paper of a half as a scanner that crops to the paper hands it over.
    int32_t Register(const SheetHalves& h, int f) {
        // A list never moves its elements, so the pixel pointers of earlier crops stay valid as
        // more are added. The crops are destroyed with the fixture, after TearDown has closed the
        // handle.
        crops_.push_back(qv::pagegen::croppedPaper(h, f));
        qv::pagegen::HalfImage& paper = crops_.back();
        SCANIMAGE image{uint32_t(paper.width),
                        uint32_t(paper.height),
                        uint32_t(paper.width * 3),
                        paper.rgb.data(),
                        24,
                        h.dpi};
        // An id no registration should give: if the call leaves it unwritten, the caller sees -7.
        int32_t id = -7;
        EXPECT_EQ(RegisterImage(handle_, &id, &image), 0u);
        return id;
    }
    // Copies the result into arrays of left id, left rotation, right id and right rotation, then
    // hands the engine's block back to its own free function. The checks are EXPECT, as ASSERT
    // cannot be used in a function that returns a value.
    std::vector<std::array<int, 4>> Search() {
        PAIRRESULT* pairs = nullptr;
        // If the search fails to write the count, -1 keeps the loop from touching the null array.
        int32_t count = -1;
        EXPECT_EQ(SearchImagePair_alloc(handle_, &pairs, &count), 0u);
        std::vector<std::array<int, 4>> found;
        for (int32_t i = 0; i < count; ++i) {
            found.push_back(
                {pairs[i].idLeft, pairs[i].rotationLeft, pairs[i].idRight, pairs[i].rotationRight});
            // Scores are zero or negative for the pairs that are returned.
            EXPECT_LE(pairs[i].score, 0);
        }
        EXPECT_EQ(SearchImagePair_free(handle_, pairs), 0u);
        return found;
    }
    void* handle_ = nullptr;
    std::list<qv::pagegen::HalfImage> crops_;
};

} // namespace

TEST_F(PairSearch, TheFourTurnsOfAPairAreFound) {
    const HalvesCase cases[] = {HalvesCase::LeftFirst, HalvesCase::RightTurned, HalvesCase::LeftTurnedSecond,
                                HalvesCase::RightFirst};
    int n = 0;
    for (HalvesCase order : cases) {
        SCOPED_TRACE(int(order));
        // Resolution alternates and the seed advances, so the four orders run as 200, 300, 200,
        // 300 dpi with seeds 11 to 14.
        const SheetHalves h = Halves(order, n % 2 == 0 ? 200 : 300, 11 + uint32_t(n));
        ++n;
        ASSERT_TRUE(h.pair);
        // A fresh engine restarts the ids at 0, which the generator's expected pair relies on, and
        // keeps the previous sheet's halves out of the search.
        FinalizeSheetjoin(handle_);
        SetUp();
        const int32_t first = Register(h, 0), second = Register(h, 1);
        ASSERT_EQ(first, 0);
        ASSERT_EQ(second, 1);
        const auto found = Search();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], *h.pair);
    }
}

TEST_F(PairSearch, UnrelatedHalvesAndPagesOfOtherResolutionsMakeNoPair) {
    const SheetHalves unrelated = Halves(HalvesCase::LeftFirst, 200, 21, true);
    Register(unrelated, 0);
    Register(unrelated, 1);
    EXPECT_TRUE(Search().empty());

    FinalizeSheetjoin(handle_);
    SetUp();
    // Order and seed are the same for both sheets, so the resolution is the only layout setting
    // that differs.
    const SheetHalves at200 = Halves(HalvesCase::LeftFirst, 200, 22),
                      at300 = Halves(HalvesCase::LeftFirst, 300, 22);
    Register(at200, 0);
    Register(at300, 1);
    EXPECT_TRUE(Search().empty());
}

TEST_F(PairSearch, OfThreePagesOnlyTheBestPairIsChosen) {
    const SheetHalves sheet = Halves(HalvesCase::LeftFirst, 200, 31);
    const SheetHalves other = Halves(HalvesCase::LeftFirst, 200, 32, true);
    Register(sheet, 0);
    Register(other, 1); // the right half of another sheet
    Register(sheet, 1);
    const auto found = Search();
    ASSERT_EQ(found.size(), 1u);
    // Ids follow the order of registration: the sheet's halves are 0 and 2, neither is turned, and
    // the foreign page 1 is left out.
    EXPECT_EQ(found[0], (std::array<int, 4>{0, 0, 2, 0}));
}
