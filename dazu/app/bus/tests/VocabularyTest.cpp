// The wire vocabulary: exact strings, exact lookups.
#include "dazu/ActionVocabulary.h"

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Walks the cases by number, so it relies on each vocabulary being numbered from 0 to caseCount -
// 1 without gaps.
template <class E> void expectRoundTrip() {
    for (std::size_t i = 0; i < caseCount<E>(); ++i) {
        const E value = static_cast<E>(i);
        // A string shared by two cases fails here, since the lookup can give back only one of
        // them; a string the lookup does not know fails as well.
        EXPECT_EQ(fromRawValue<E>(rawValue(value)), value) << rawValue(value).toStdString();
    }
}

} // namespace

// The counts are pinned first because the round trip runs only as far as caseCount says: a case
// lost from an enum would otherwise go unnoticed. Together the six vocabularies hold 304 strings.
TEST(Vocabulary, CaseCountsAndEveryStringBackToItsCase) {
    EXPECT_EQ(caseCount<ActionInfo>(), 106u);
    EXPECT_EQ(caseCount<ActionRegName>(), 155u);
    EXPECT_EQ(caseCount<ActionRegConfirmName>(), 3u);
    EXPECT_EQ(caseCount<ActDevNoticationName>(), 13u);
    EXPECT_EQ(caseCount<ActRegNoticationName>(), 22u);
    EXPECT_EQ(caseCount<ActCloudRegNotificationName>(), 5u);
    expectRoundTrip<ActionInfo>();
    expectRoundTrip<ActionRegName>();
    expectRoundTrip<ActionRegConfirmName>();
    expectRoundTrip<ActDevNoticationName>();
    expectRoundTrip<ActRegNoticationName>();
    expectRoundTrip<ActCloudRegNotificationName>();
}

// Several identifiers here cannot be turned into their wire string by rule, so a lookup built from
// the C++ names would fail.
TEST(Vocabulary, CaseNamesThatDifferFromTheirStrings) {
    EXPECT_EQ(fromRawValue<ActionRegName>("TYPE_CHANGE"), ActionRegName::ACTION_TYPE_CHANGE);
    EXPECT_EQ(fromRawValue<ActionRegName>("ACTION_BOOK_HOSEI"), ActionRegName::ACTION_REMOVE_BACKGROUND);
    EXPECT_EQ(rawValue(ActionRegName::ACTION_A3_MERGE), "A3_MERGE");
    EXPECT_EQ(rawValue(ActionInfo::SCANNING_INFO), "ScanningInfo");
    EXPECT_EQ(rawValue(ActionInfo::WINDOW_STATE), "WindowState");
    EXPECT_EQ(rawValue(ActRegNoticationName::ACTION_TYPE_CHANGE_FINISHED), "TYPE_CHANGE_FINISHED");
    // Name and string agree here, spelling included; changing a letter of the string would stop it
    // matching the wire.
    EXPECT_EQ(rawValue(ActRegNoticationName::ACTION_REG_DB_OPENPERENCE), "ACTION_REG_DB_OPENPERENCE");
    EXPECT_EQ(rawValue(ActDevNoticationName::ACTION_DAZU_GET_ALL_LABELS), "ACTION_DAZU_GET_ALL_LABELS");
}

// The loop tries a C++ case name, other letter case and a trailing space: the lookup neither trims
// nor folds, and it does not accept identifiers.
TEST(Vocabulary, OnlyTheExactStringGivesACase) {
    for (const char* text :
         {"ACTION_TYPE_CHANGE", "", "action_file_move", "ACTION_FILE_MOVE ", "SCANNING_INFO"}) {
        EXPECT_FALSE(fromRawValue<ActionRegName>(text)) << text;
        EXPECT_FALSE(fromRawValue<ActionInfo>(text)) << text;
    }
    // The vocabularies are separate: a string known to one gives no case in another.
    EXPECT_TRUE(fromRawValue<ActDevNoticationName>("ACTION_DAZU_GET_ALL_LABELS"));
    EXPECT_FALSE(fromRawValue<ActionRegName>("ACTION_DAZU_GET_ALL_LABELS"));
    EXPECT_FALSE(fromRawValue<ActionRegName>("ACTION_CONFIRM_EXECUTE"));
}

// These options travel as integers, not strings. A number outside the set, such as 4 or -1, must
// give no value instead of being cast to a case that does not exist.
TEST(Vocabulary, IntegerOptionsAcceptExactlyTheirValues) {
    EXPECT_EQ(rawValue(ReplaceFolderOption::SameHold), 3);
    EXPECT_EQ(rawValue(AddFolderOption::SameAdd), 1);
    EXPECT_EQ(rawValue(QVHMETAINFO_RESULT_SOURCE::areaRecognized), 1);
    EXPECT_EQ(fromRawValue<CancelType>(2), CancelType::Pause);
    EXPECT_EQ(fromRawValue<DrowOutStateType>(3), DrowOutStateType::Receipt);
    EXPECT_FALSE(fromRawValue<ReplaceFolderOption>(4));
    EXPECT_FALSE(fromRawValue<AddFolderOption>(-1));
}
