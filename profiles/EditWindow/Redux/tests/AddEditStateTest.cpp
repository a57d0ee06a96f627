// The add and edit slices and their actions: initial values, equality, key-value access, the type
// strings and what the creators put into an action.
#include "qv/profiles/edit/AddEditState.h"
#include "qv/profiles/edit/AddEditActions.h"

#include "QVLog/QVLog.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::profiles;
using ObjectPtr = QSharedPointer<QVDisplayObject>;

namespace {

std::mutex logMutex;
QStringList logged;
void keepLine(int, const char* text) {
    std::lock_guard lock(logMutex);
    logged << QString::fromUtf8(text);
}
struct LogCapture {
    LogCapture() {
        logged.clear();
        qv::log::setLogSink(keepLine, false);
    }
    ~LogCapture() { qv::log::setLogSink(nullptr); }
    bool saw(const QString& text) const {
        std::lock_guard lock(logMutex);
        return std::any_of(logged.begin(), logged.end(), [&](const QString& l) { return l.contains(text); });
    }
};

QVProfile profile(const QString& id) {
    QVProfile p;
    p.ProfileID = id;
    return p;
}

} // namespace

TEST(AddEditState, FreshRecordsHoldTheInitialValues) {
    const EditProfileState e = freshEditProfileState();
    EXPECT_TRUE(e.mainProfile.isEmpty());
    EXPECT_TRUE(e.selectProfileID.isEmpty());
    ASSERT_TRUE(e.qvDisplayObject && e.qvDisplayObjectCopy);
    EXPECT_NE(e.qvDisplayObject.get(), e.qvDisplayObjectCopy.get());
    EXPECT_EQ(e.nAutoDocType, 1);
    EXPECT_TRUE(e.bCreateByUser);
    EXPECT_FALSE(e.bProfileChanged || e.bWaitControlShow || e.bChangeAndSaveProfile || e.bProfileMoved);
    EXPECT_EQ(e.uiError.errCode, 0);

    const AddProfileState a = freshAddProfileState();
    ASSERT_TRUE(a.qvDisplayObject && a.qvDisplayObjectCopy);
    EXPECT_NE(a.qvDisplayObject.get(), a.qvDisplayObjectCopy.get());
    EXPECT_EQ(a.nAutoDocType, 1);
    EXPECT_EQ(a.selectTemplate.TemplateID, 0);
    EXPECT_FALSE(a.bProfileChanged);
}

TEST(AddEditState, EqualityIgnoresOnlyThePendingError) {
    EditProfileState a = freshEditProfileState();
    a.mainProfile = {profile("p"), profile("q")};
    EditProfileState b = a;
    b.qvDisplayObject = a.qvDisplayObject->copy(); // another object with the same content
    b.uiError = UIError{3, {"x"}};
    EXPECT_TRUE(a == b);

    b.bWaitControlShow = true;
    EXPECT_FALSE(a == b);
    b = a;
    b.mainProfile = {profile("q"), profile("p")};
    EXPECT_FALSE(a == b);
    b = a;
    b.qvDisplayObject = a.qvDisplayObject->copy();
    b.qvDisplayObject->ProfileIcon->strValue = "005";
    EXPECT_FALSE(a == b);

    AddProfileState c = freshAddProfileState();
    AddProfileState d = c;
    d.uiError = UIError{5, {}};
    EXPECT_TRUE(c == d);
    d.qvSelectProfiles = {profile("p")};
    EXPECT_FALSE(c == d);
}

TEST(AddEditState, KeyValueAccessWritesOnlyTheFourCommonKeys) {
    LogCapture log;
    EditProfileState e = freshEditProfileState();
    const ObjectPtr d = ObjectPtr::create();
    setValueForKey(e, QVariant::fromValue(d), "qvDisplayObject");
    setValueForKey(e, QVariant::fromValue(qint64(3)), "nAutoDocType");
    setValueForKey(e, QVariant(true), "bProfileChanged");
    setValueForKey(e, QVariant::fromValue(UIError{7, {"a"}}), "uiError");
    EXPECT_EQ(e.qvDisplayObject, d);
    EXPECT_EQ(e.nAutoDocType, 3);
    EXPECT_TRUE(e.bProfileChanged);
    EXPECT_EQ(e.uiError, (UIError{7, {"a"}}));
    EXPECT_FALSE(log.saw("Unsupport"));

    // A text for the document type and a write of another field are refused and logged.
    setValueForKey(e, QVariant(QString("4")), "nAutoDocType");
    EXPECT_EQ(e.nAutoDocType, 3);
    EXPECT_TRUE(log.saw("Unsupport value type for the key name.[nAutoDocType]"));
    e.selectProfileID = "P1";
    setValueForKey(e, QVariant(QString("P2")), "selectProfileID");
    EXPECT_EQ(e.selectProfileID, "P1");
    EXPECT_TRUE(log.saw("Unsupport the key name.[selectProfileID]"));
    EXPECT_EQ(valueForKey(e, "selectProfileID")->toString(), "P1");
    EXPECT_FALSE(valueForKey(e, "noSuchField"));

    AddProfileState a = freshAddProfileState();
    setValueForKey(a, QVariant(), "bProfileChanged");
    EXPECT_FALSE(a.bProfileChanged);
    EXPECT_TRUE(log.saw("Unsupport value type for the key name.[bProfileChanged]"));
    EXPECT_EQ(addEditStateCommonKey("uiError"), AddEditStateCommonKey::uiError);
    EXPECT_FALSE(addEditStateCommonKey("qvDevice"));
}

TEST(AddEditActions, TypeStringsByteForByte) {
    const QStringList common{"##QVReduxKit-AddEdit-UpdateApp##",
                             "##QVReduxKit-AddEdit-UpdateIcon##",
                             "##QVReduxKit-AddEdit-UpdateDetailControl##",
                             "##QVReduxKit-AddEdit-UpdateControl##",
                             "##QVReduxKit-AddEdit-UpdateForDocType##",
                             "##QVReduxKit-AddEdit-UpdateDocType##",
                             "##QVReduxKit-AddEdit-UpdateDisplayObject##",
                             "##QVReduxKit-AddEdit-UpdateDisplayObjectForUserAppSetting##",
                             "##QVReduxKit-AddEdit-UpdateDisplayObjectForAppSetting##",
                             "##QVReduxKit-AddEdit-UpdateAppSetting##",
                             "##QVReduxKit-AddEdit-UpdateErrorCode##"};
    for (qsizetype i = 0; i < common.size(); ++i) {
        EXPECT_EQ(rawString(AddEditCommonActionTypes(i)), common[i]);
        EXPECT_EQ(addEditCommonActionType(common[i]), AddEditCommonActionTypes(i));
    }
    EXPECT_EQ(rawString(EditProfileActionTypes::ChangeProfile), "##QVReduxKit-EditProfile-ChangeProfile##");
    EXPECT_EQ(rawString(EditProfileActionTypes::MoveProfile), "##QVReduxKit-EditProfile-MoveProfile##");
    EXPECT_EQ(rawString(AddProfileActionTypes::SelTemplate), "##QVReduxKit-AddProfile-SelTemplate##");
    EXPECT_EQ(rawString(AddProfileActionTypes::ChangeAndSaveTemplate),
              "##QVReduxKit-AddProfile-ChangeAndSaveTemplate##");
    EXPECT_EQ(rawString(AddProfileActionTypes::UpdateViewForMail),
              "##QVReduxKit-AddProfile-UpdateViewForMail##");
    for (const QString bad : {"##QVReduxKit-AddEdit-UpdateApp", "##QVReduxKit-EditProfile-MoveProfile"}) {
        EXPECT_FALSE(addEditCommonActionType(bad));
        EXPECT_FALSE(editProfileActionType(bad));
        EXPECT_FALSE(addProfileActionType(bad));
    }
}

TEST(AddEditActions, CreatorsNameTheirSliceAndOwnTheirPayload) {
    const auto edit = EditProfileActionCreator().updateDocType(3);
    const auto add = AddProfileActionCreator().updateDocType(3);
    EXPECT_EQ(edit->type(), add->type());
    EXPECT_EQ(edit->reducerName(), "EditProfile");
    EXPECT_EQ(add->reducerName(), "AddProfile");
    EXPECT_EQ(edit->payload().value<AddEditPayload>().number, 3);
    EXPECT_EQ(add->payload().value<AddEditPayload>().number, 3);
    EXPECT_FALSE(edit->error());
    EXPECT_FALSE(edit->meta().isValid());

    EXPECT_TRUE(EditProfileActionCreator().updateDisplayObjectForUserAppSetting()->payload().isValid());

    const QList<QList<QVProfile>> lists{{profile("a"), profile("b")}, {profile("c")}};
    const auto moved =
        EditProfileActionCreator().moveProfileAction(2, 0, lists)->payload().value<MoveProfilePayload>();
    EXPECT_EQ(moved.from, 2);
    EXPECT_EQ(moved.to, 0);
    EXPECT_EQ(moved.lists, lists);

    // The sender's object changed after dispatch does not change what the action carries.
    const ObjectPtr sender = ObjectPtr::create();
    sender->ProfileIcon->strValue = "003";
    const auto action = EditProfileActionCreator().updateDisplayObject(sender);
    sender->ProfileIcon->strValue = "007";
    const ObjectPtr carried = action->payload().value<AddEditPayload>().displayObject;
    ASSERT_TRUE(carried);
    EXPECT_NE(carried.get(), sender.get());
    EXPECT_EQ(carried->ProfileIcon->strValue, "003");

    EXPECT_EQ(AddEditActionCreator::forWindow(QVProfileWndID::EditProfile).slice(), "EditProfile");
    EXPECT_EQ(AddEditActionCreator::forWindow(QVProfileWndID::Scan).slice(), "AddProfile");
}
