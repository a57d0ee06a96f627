// Page targets: construction defaults and the frame's selection passes.
#include "wifitool/QueltTarget.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QueltTarget> target(int64_t no, int64_t type, int64_t selectedNo) {
    return QueltTarget::targetWithPage(nullptr, no, type, nullptr, selectedNo);
}

TEST(PageTargets, ConstructorsFillTheirDefaults) {
    const auto plain = QueltTarget::targetWithPage(nullptr, 10, 2, nullptr);
    EXPECT_EQ(plain->theSelectedNo(), -9);
    EXPECT_EQ(plain->theMagicNo(), 0);
    EXPECT_EQ(plain->theVersionCheckNo(), 9);
    EXPECT_EQ(QueltTarget::targetWithPage(nullptr, 10, 2, nullptr, 3, 7)->theMagicNo(), 7);
    EXPECT_EQ(QueltTarget::targetWithMessage(nullptr, 10, 2, nullptr, 4)->theSelectedNo(), 4);
    EXPECT_EQ(QueltTarget::targetWithMessage(nullptr, 10, 2, nullptr)->theVersionCheckNo(), 9);
    EXPECT_EQ(QueltTarget::targetWithPageAndVersionCheck(nullptr, 10, 2, nullptr, 3)->theVersionCheckNo(), 3);
    EXPECT_EQ(QueltTarget(nullptr, nullptr, 1, 2, nullptr, 3, 4).theVersionCheckNo(), 9);
    EXPECT_EQ(plain->description(),
              "QueltTarget {thePage:(null) theMessage:(null) theNo:10 theType:2 theSelectedNo:-9 }");
}

TEST(PageTargets, SelectionPassesInTheirOrder) {
    QueltTargetDic dic;
    const auto a = target(10, 2, 3);
    const auto b = target(10, 4, -9);
    const auto c = target(20, 1, 5);
    const auto d = target(20, 6, -9);
    for (const auto& t : {a, b, c, d})
        dic.registTarget(t);

    struct Case {
        int64_t no, mask, selected;
        std::shared_ptr<QueltTarget> expected;
    } cases[] = {
        {10, 2, 3, a},  // pass 1
        {10, 4, 3, a},  // pass 2: the selected number before the mask
        {10, 4, 1, b},  // pass 3
        {10, 0, 1, a},  // mask 0 matches nothing: the number alone
        {10, 0, -9, b}, // pass 2 with the default selection
        {20, 2, 5, c},  // pass 2
        {20, 2, 0, d},  // pass 3
        {30, 7, -9, nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(dic._selectTargetWithNo(k.no, k.mask, k.selected), k.expected)
            << k.no << " " << k.mask << " " << k.selected;
    EXPECT_EQ(dic.selectTargetWithNo(30, 7, -9, true), nullptr);
}

TEST(PageTargets, TheLastSelectedRowWinsOnlyWhenAsked) {
    QueltTargetDic dic;
    const auto chosen = target(10, 1, 2);
    const auto last = target(10, 1, -8);
    dic.registTarget(chosen);
    dic.registTarget(last);
    EXPECT_EQ(dic.selectTargetWithNo(10, 1, 2, true), last);
    EXPECT_EQ(dic.selectTargetWithNo(10, 1, 2, false), chosen);

    QueltTargetDic withoutLast;
    withoutLast.registTarget(chosen);
    EXPECT_EQ(withoutLast.selectTargetWithNo(10, 1, 2, true), chosen);
}

TEST(PageTargets, PresenceNeedsTheNumberAndACommonTypeBit) {
    QueltTargetDic dic;
    dic.registTarget(target(10, 6, -9));
    EXPECT_TRUE(dic.ifNeedTargetWithNo(10, 2));
    EXPECT_TRUE(dic.ifNeedTargetWithNo(10, 7));
    EXPECT_FALSE(dic.ifNeedTargetWithNo(10, 1));
    EXPECT_FALSE(dic.ifNeedTargetWithNo(10, 0));
    EXPECT_FALSE(dic.ifNeedTargetWithNo(11, 6));
    EXPECT_FALSE(QueltTargetDic().ifNeedTargetWithNo(10, -1));
}

} // namespace
