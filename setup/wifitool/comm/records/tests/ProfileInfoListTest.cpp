// The profile pages' edit list: building, exchanges, removal, the array for the scanner and undo.
#include "wifitool/QueltProfileInfoList.h"

#include <gtest/gtest.h>

namespace {

QueltUSBProfileList threeProfiles() {
    QueltUSBProfileList l;
    for (const char* name : {"a", "b", "c"}) {
        QueltUSBProfile p;
        p.theSSID = name;
        p.theCaCheck = 1;
        l.theProfileList.append(p);
    }
    l.theTotalCnt = 3;
    return l;
}

QStringList names(const QList<QueltProfileInfo>& l) {
    QStringList out;
    for (const QueltProfileInfo& p : l)
        out << p.theSSID;
    return out;
}

TEST(ProfileInfoListTest, BuildMarksTheConnectedProfile) {
    const QueltProfileInfoList l(threeProfiles(), 1);
    EXPECT_EQ(l.the_Count(), 3u);
    EXPECT_EQ(l.getConnectProfNo(), 1);
    EXPECT_EQ(l.the_SelectedRow(), -1);
    EXPECT_FALSE(l.the_IsPriorityChange());
    EXPECT_TRUE(l.theProfileList.isEmpty());
    EXPECT_EQ(l.theTotalCnt, 0);
    ASSERT_NE(l.profileAtIndex(2), nullptr);
    EXPECT_EQ(l.profileAtIndex(2)->the_ProfNo(), 2u);
    EXPECT_EQ(l.profileAtIndex(3), nullptr);
    EXPECT_EQ(QueltProfileInfoList(threeProfiles(), -1).getConnectProfNo(), -1);
    EXPECT_EQ(QueltProfileInfoList().getConnectProfNo(), -1);
}

TEST(ProfileInfoListTest, ExchangesOutsideTheListChangeNothing) {
    struct Case {
        uint64_t a, b;
        bool changes;
    } const cases[] = {{0, 0, false}, {3, 0, false}, {0, 3, false}, {0, 2, true}};
    for (const Case& c : cases) {
        QueltProfileInfoList l(threeProfiles(), 0);
        l.exchangeProfileAtIndex(c.a, c.b);
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        EXPECT_EQ(l.the_IsPriorityChange(), c.changes);
        const QStringList expected = c.changes ? QStringList{"c", "b", "a"} : QStringList{"a", "b", "c"};
        EXPECT_EQ(names(*l.the_EditProfiles), expected);
        EXPECT_EQ(names(*l.the_OriginalProfiles), expected);
    }
}

TEST(ProfileInfoListTest, RemoveFlushAndUndo) {
    QueltProfileInfoList l(threeProfiles(), 0);
    l.exchangeProfileAtIndex(0, 2);
    l.removeProfileAtIndex(1);
    l.removeProfileAtIndex(7);
    l.flush_EditList2Array();
    EXPECT_EQ(l.theTotalCnt, 2);
    ASSERT_EQ(l.theProfileList.size(), 2);
    EXPECT_EQ(l.theProfileList[0].theSSID, "c");
    EXPECT_EQ(l.theProfileList[1].theCaCheck, 1);
    EXPECT_EQ(l.the_Count(), 2u);
    l.flush_Original2EditList();
    EXPECT_EQ(names(*l.the_EditProfiles), (QStringList{"c", "b", "a"})); // removed back, exchange kept
}

TEST(ProfileInfoListTest, RebuildMovesTheConnectedMarkToItsOldPosition) {
    QueltProfileInfoList l(threeProfiles(), 0);
    l.exchangeProfileAtIndex(0, 2);
    EXPECT_EQ(l.getConnectProfNo(), 2);
    l.reCreateListWithUSBProfileLsit(threeProfiles());
    EXPECT_EQ(l.getConnectProfNo(), 2);
    EXPECT_EQ(l.profileAtIndex(2)->theSSID, "c");
    EXPECT_TRUE(l.the_IsPriorityChange());
}

TEST(ProfileInfoListTest, NullNameIsCopiedAsNull) {
    QueltUSBProfileList src;
    src.theProfileList.append(QueltUSBProfile());
    src.theTotalCnt = 1;
    QueltProfileInfoList l(src, 0);
    l.flush_EditList2Array();
    EXPECT_TRUE(l.theProfileList[0].theSSID.isNull());
    EXPECT_TRUE(QueltProfileInfo::profileWithProfile(*l.profileAtIndex(0)).the_ConnectFlag());
}

TEST(WLANSettingInfoTest, FieldsKeepTheirValues) {
    QueltWLANSettingInfo w;
    w.setTheSetting_Ssid("Office");
    w.setTheSetting_Sec("WPA2");
    w.setTheSetting_Enc("AES");
    EXPECT_EQ(w.theSetting_Ssid(), "Office");
    EXPECT_EQ(w.theSetting_Sec(), "WPA2");
    EXPECT_EQ(w.theSetting_Enc(), "AES");
}

} // namespace
