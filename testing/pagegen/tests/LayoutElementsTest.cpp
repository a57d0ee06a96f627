#include "qv/pagegen/LayoutElements.h"

#include <gtest/gtest.h>

namespace qv::pagegen {
namespace {

TEST(PageGenLayoutElements, BoxesRuleOnlyTheirSides) {
    struct Case {
        int sides;
        bool top, right, bottom, left;
    } cases[] = {{kSidesAll, true, true, true, true},
                 {7, true, true, true, false},
                 {kSideTop, true, false, false, false}};
    for (const Case& c : cases) {
        BitCanvas page(64, 48);
        const ElementTruth t = drawBox(page, 4, 4, 59, 43, c.sides, 2);
        EXPECT_EQ(t.kind, ElementKind::Box);
        EXPECT_EQ(t.sides, c.sides);
        EXPECT_EQ(page.black(30, 5), c.top);
        EXPECT_EQ(page.black(58, 20), c.right);
        EXPECT_EQ(page.black(30, 42), c.bottom);
        EXPECT_EQ(page.black(5, 20), c.left);
        EXPECT_FALSE(page.black(30, 20));
    }
}

TEST(PageGenLayoutElements, LeadersRulesAndPhotos) {
    BitCanvas page(200, 100);
    const ElementTruth leader = drawLeader(page, 10, 100, 50, 3, 9);
    EXPECT_EQ(leader.x2, 93); // the last dot that fits starts at 91
    int dots = 0;
    for (int x = 10; x <= 100; ++x)
        dots += page.black(x, 50) && !page.black(x - 1, 50);
    EXPECT_EQ(dots, 10);
    const ElementTruth rule = drawRule(page, 0, 90, 199, 91);
    EXPECT_EQ(rule.kind, ElementKind::Rule);
    EXPECT_TRUE(page.black(199, 91));
    BitCanvas photo(100, 100);
    drawPhoto(photo, 0, 0, 99, 99);
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ink += photo.black(x, y);
    EXPECT_GT(ink, 4000); // a mid-to-dark tone
    EXPECT_LT(ink, 8000);
}

} // namespace
} // namespace qv::pagegen
