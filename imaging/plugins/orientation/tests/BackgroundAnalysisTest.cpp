// The background analysis behind the text sensitivity, on generated pages.
#include "Binarization.h"
#include "TestSupport.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Runs zarn::advancedprocess over a flat page, a rendered text page and that page with speckles,
// and checks the return code together with result[2]. Too little evidence must give -1 with
// result[2] still 0; a judged page must give 0 and an adjustment from 0 to 25. Page() renders the
// text page the same way for each caller, and the speckles are added to a copy of it.
class BackgroundAnalysis : public zarntest::BoundLibraries {
protected:
    static qv::pagegen::Page Page() {
        qv::pagegen::PageLayout layout;
        layout.dpi = 150;
        layout.widthPx = 700;
        layout.heightPx = 600;
        std::string error;
        auto page = qv::pagegen::render(layout, &error);
        EXPECT_TRUE(page) << error;
        return page ? std::move(*page) : qv::pagegen::Page{};
    }
};

TEST_F(BackgroundAnalysis, BlankPageLeavesTheAdjustment) {
    // The buffer is 400 wide and 300 high, but the call takes the height before the width.
    std::vector<uint8_t> blank(400 * 300, 240);
    int32_t params[zarn::kParamCount] = {}, result[zarn::kStatusCount] = {};
    result[2] = 0;
    EXPECT_EQ(zarn::advancedprocess(blank.data(), 300, 400, 320, params, result, 0), -1);
    EXPECT_EQ(result[2], 0);
}

TEST_F(BackgroundAnalysis, TextPagesGiveAnAdjustmentInRange) {
    qv::pagegen::Page page = Page();
    ASSERT_GT(page.width, 0);
    // On clean paper no edge stands alone: too little to judge.
    int32_t params[zarn::kParamCount] = {}, clean[zarn::kStatusCount] = {};
    EXPECT_EQ(zarn::advancedprocess(page.grey.data(), page.height, page.width, 320, params, clean, 0), -1);
    EXPECT_EQ(clean[2], 0);
    // Speckled paper: its isolated edges compete with the text.
    for (int every : {23, 7}) {
        SCOPED_TRACE(every);
        std::vector<uint8_t> speckled = page.grey;
        // The fixed seed makes the speckles repeat from run to run, and each density starts the
        // sequence afresh.
        std::mt19937 random(3);
        for (auto& v : speckled)
            if (v > 200 && random() % unsigned(every) == 0) v = uint8_t(v - 90);
        const auto* grey = &speckled;
        int32_t result[zarn::kStatusCount] = {};
        result[1] = 1;
        // Starts outside 0 to 25, so a call that returns 0 without writing the slot fails below.
        result[2] = -7;
        ASSERT_EQ(zarn::advancedprocess(grey->data(), page.height, page.width, 320, params, result, 0), 0);
        EXPECT_GE(result[2], 0);
        EXPECT_LE(result[2], 25);
        // The same page gives the same answer.
        int32_t again[zarn::kStatusCount] = {};
        // Slot 2 starts at 0 here instead of -7, so equal answers also show that its old value has
        // no influence.
        again[1] = 1;
        ASSERT_EQ(zarn::advancedprocess(grey->data(), page.height, page.width, 320, params, again, 0), 0);
        EXPECT_EQ(again[2], result[2]);
    }
}

} // namespace
