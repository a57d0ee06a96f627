// The detail-settings slice: what makes two states the same, the copy taken at building, and the
// action vocabulary.
#include "qv/profiles/detail/DetailActions.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using T = DetailProfileActionTypes;

// Equality is checked from both sides: first the fields that may differ without breaking it, then
// the fields that must each break it alone.
TEST(DetailState, EqualityLeavesOutTheErrorTheCopiesAndTheLimit) {
    const DetailProfileState a = DetailProfileState::fresh();
    DetailProfileState b = a;
    b.errorData = UIError{34, {"x"}};
    b.displayObjectCopy = QSharedPointer<QVDisplayObject>::create();
    b.snapshot = QSharedPointer<QVDisplayObject>::create();
    b.fileNameLimit = 12;
    // The message buttons don't count either: a fresh state starts with IDS_MSG_YES here, so the
    // two states really differ at this point.
    b.msgMode.first = "IDS_MSG_OK";
    EXPECT_TRUE(a == b);

    // Equal display objects by value, not by identity.
    b.displayObject = a.displayObject->copy();
    EXPECT_TRUE(a == b);

    // Each change is applied alone to a new pair, so one ignored field cannot hide behind another.
    // A change must move its field off the fresh value, as docType goes from 1 to 3 and deviceType
    // from 0 to 52.
    for (auto change : std::initializer_list<std::function<void(DetailProfileState&)>>{
             [](DetailProfileState& s) { s.sheetWndID = 2; }, [](DetailProfileState& s) { s.docType = 3; },
             [](DetailProfileState& s) { s.deviceType = 52; },
             [](DetailProfileState& s) { s.profileWndID = QVProfileWndID::EditProfile; },
             [](DetailProfileState& s) { s.bWaitControlShow = true; },
             [](DetailProfileState& s) { s.displayObject->ContinueScan->value = 1; }}) {
        DetailProfileState c = DetailProfileState::fresh();
        DetailProfileState d = c;
        // Without its own copy, d would share c's display object; the ContinueScan change would
        // then reach both and they would still compare equal.
        d.displayObject = c.displayObject->copy();
        change(d);
        EXPECT_FALSE(c == d);
    }
}

TEST(DetailState, BuildingKeepsACopyOfTheObject) {
    auto object = QSharedPointer<QVDisplayObject>::create();
    object->ContinueScan->value = 1;
    const auto s = DetailProfileState::make(UIError{}, object, QVProfileWndID::AddProfile, 3, 52, QVProfile(),
                                            0, DetailMessageButtons{"IDS_MSG_YES", "IDS_MSG_NO"}, false);
    // Changed only after building: the kept copy must still read 1, while displayObject is the
    // caller's own object and follows the change.
    object->ContinueScan->value = 0;
    EXPECT_EQ(s.displayObject, object);
    EXPECT_EQ(s.displayObjectCopy->ContinueScan->value, 1);

    const auto fresh = DetailProfileState::fresh();
    EXPECT_EQ(fresh.docType, 1);
    EXPECT_EQ(fresh.deviceType, 0);
    EXPECT_EQ(fresh.sheetWndID, 0);
    EXPECT_EQ(fresh.errorData.errCode, 0);
    EXPECT_EQ(fresh.msgMode, (DetailMessageButtons{"IDS_MSG_YES", "IDS_MSG_NO"}));
    // This compares pointers, so it shows two separate objects, not different contents.
    EXPECT_NE(fresh.displayObject, fresh.displayObjectCopy);
}

TEST(DetailState, ActionTypeStrings) {
    // The order matters: position i is cast to the action type, so index 2 must give
    // "##QVReduxKit-DetailWindow-SheetWndOpen##".
    const QStringList expected{"ActionChange",
                               "EScanChange",
                               "SheetWndOpen",
                               "SheetWndClose",
                               "DoctypeChange",
                               "OspreyActionChange",
                               "ColorModeChange",
                               "ErrorChange",
                               "TypFNCustomFormatChange",
                               "TypFNUseItemChange",
                               "LanguageError",
                               "ReceiptValueChange",
                               "DigitsChange",
                               "UseFileNameDigitsChange"};
    for (int i = 0; i < expected.size(); ++i) {
        const QString raw = "##QVReduxKit-DetailWindow-" + expected[i] + "##";
        EXPECT_EQ(rawString(T(i)), raw);
        EXPECT_EQ(fromRawString<T>(raw), T(i));
    }
    // Only the exact string is accepted: wrong case, a missing ending, a bare name, an empty name
    // and a null string all give no action.
    for (const QString& other : {QString("##QVReduxKit-DetailWindow-actionchange##"),
                                 QString("##QVReduxKit-DetailWindow-ActionChange"), QString("ActionChange"),
                                 QString("##QVReduxKit-DetailWindow-##"), QString()})
        EXPECT_FALSE(fromRawString<T>(other)) << other.toStdString();

    const auto action = makeDetailAction(T::LanguageError, DetailLanguageError{true, nullptr});
    EXPECT_EQ(action->reducerName(), "DetailWindow");
    // The true inside the payload does not turn the action itself into an error.
    EXPECT_FALSE(action->error());
    EXPECT_FALSE(action->meta().isValid());
}
