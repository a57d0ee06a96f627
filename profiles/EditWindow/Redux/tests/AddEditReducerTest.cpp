// The add and edit reducers over real records and the real rules engine, with a counting stand-in
// for the cloud rules.
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/edit/AddEditReducers.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "QVLog/QVLog.h"
#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::profiles;
using qv::redux::BaseAction;
using qv::redux::StateDict;
using ObjectPtr = QSharedPointer<QVDisplayObject>;
using C = QVControlID;

namespace {

// Records each call instead of applying a rule, so a test can compare the exact list, including an
// empty one when no rule may run.
struct CountingCloud : DetailCloudRules {
    QStringList calls; // "<control>:<service>"
    qint64 controlAction(QVControlID control, QVDisplayModeDetail&, const QString& service,
                         QVDisplayObject*) override {
        calls << QString::number(qint64(control)) + ":" + service;
        return 0;
    }
};

// Guards the list of captured lines, which is shared by the sink, SetUp and sawLog. The list lives
// outside the fixture because keepLine is a free function with no access to a test object.
std::mutex logMutex;
QStringList logged;
void keepLine(int, const char* text) {
    std::lock_guard lock(logMutex);
    logged << QString::fromUtf8(text);
}

// Appends one detail for each requested document type, in the given order; without a list there is
// a single detail of type 1.
ObjectPtr form(qint64 destination, std::initializer_list<qint64> docTypes = {1}) {
    auto o = ObjectPtr::create();
    o->Destination->value = destination;
    for (qint64 t : docTypes) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = t;
        o->DocDetails.append(d);
    }
    return o;
}

// The id doubles as the setting name, and the default user "me" matches the user that SetUp puts
// into the common slice. Passing another user makes a profile that belongs to somebody else.
QVProfile profile(const QString& id, const QString& user = "me", qint64 destination = 0) {
    QVProfile p;
    p.ProfileID = id;
    p.SettingName = id;
    p.UserID = user;
    p.Destination = destination;
    return p;
}
QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const auto& p : list)
        out << p.ProfileID;
    return out;
}

// Holds a state tree that plays the part of the store: run replaces it with the reducer's result,
// so successive actions in one test build on each other. Tests usually read a record, alter the
// copy and put it back with setEdit or setAdd before the action they check.
class AddEditReducer : public ::testing::Test {
protected:
    // Both reducers get this same object, so it has to be declared before them: members are
    // initialised in declaration order.
    std::shared_ptr<CountingCloud> cloud = std::make_shared<CountingCloud>();
    EditWndProfileReducer edit{{}, cloud};
    AddProfileReducer add{cloud};
    StateDict tree;

    void SetUp() override {
        EditProfileState e = freshEditProfileState();
        e.qvDevice.DeviceType = 17;
        e.qvAllProfiles = {profile("p"), profile("q"), profile("r")};
        e.mainProfile = e.qvAllProfiles;
        e.selectProfileID = "p";
        tree.insert("EditProfile", QVariant::fromValue(e));
        AddProfileState a = freshAddProfileState();
        a.qvDevice.DeviceType = 17;
        tree.insert("AddProfile", QVariant::fromValue(a));
        setCommon(0, "me");
        // Lines left by an earlier test must go, or sawLog could find a text that the current test
        // never produced.
        std::lock_guard lock(logMutex);
        logged.clear();
        qv::log::setLogSink(keepLine, false);
    }
    void TearDown() override { qv::log::setLogSink(nullptr); }

    // Replaces the whole common slice, with one device serving both as the selected device and as
    // the device list. A test may call it again midway to switch the device mode.
    void setCommon(qint64 deviceMode, const QString& user) {
        QVDevice device;
        device.DeviceMode = deviceMode;
        QVComSetting common;
        common.UserID = user;
        QVariantMap slice;
        slice.insert(COMMON_KEY_SELECTDEVICE, QVariant::fromValue(device));
        slice.insert(COMMON_KEY_DEVICES, QVariant::fromValue(QList<QVDevice>{device}));
        slice.insert(COMMON_KEY_COMMON, QVariant::fromValue(common));
        tree.insert(kProfileCommonKey, slice);
    }
    // The record is a copy, but its display objects are still shared with the tree. Changing a
    // field of the record needs setEdit to take effect, while a write through qvDisplayObject
    // reaches the tree directly.
    EditProfileState editState() const { return tree.value("EditProfile").value<EditProfileState>(); }
    AddProfileState addState() const { return tree.value("AddProfile").value<AddProfileState>(); }
    void setEdit(const EditProfileState& e) { tree.insert("EditProfile", QVariant::fromValue(e)); }
    void setAdd(const AddProfileState& a) { tree.insert("AddProfile", QVariant::fromValue(a)); }
    // The action's reducer name picks the reducer; anything other than "AddProfile" goes to the
    // edit reducer. A failed ASSERT leaves only this helper, so the calling test carries on with
    // the old tree.
    void run(const qv::redux::ActionPtr& action) {
        const auto next = action->reducerName() == "AddProfile" ? add.handleAction(tree, *action)
                                                                : edit.handleAction(tree, *action);
        ASSERT_TRUE(next);
        tree = *next;
    }
    bool sawLog(const QString& text) const {
        std::lock_guard lock(logMutex);
        return std::any_of(logged.begin(), logged.end(), [&](const QString& l) { return l.contains(text); });
    }
};

} // namespace

TEST_F(AddEditReducer, InitialisationAddsOnlyAMissingSlice) {
    const BaseAction init(qv::redux::ActionTypes::Init, "EditProfile");
    EditProfileState e = editState();
    // The flag serves as a marker: it would be lost if initialisation replaced a slice that is
    // already there.
    e.bProfileMoved = true;
    setEdit(e);
    EXPECT_TRUE(edit.handleAction(tree, init)->value("EditProfile").value<EditProfileState>().bProfileMoved);
    // With an empty action name the reducer falls back on its own slice name.
    const auto fresh = edit.handleAction(StateDict{}, BaseAction(qv::redux::ActionTypes::Init, ""));
    ASSERT_TRUE(fresh && fresh->contains("EditProfile"));
    EXPECT_EQ(fresh->value("EditProfile").value<EditProfileState>().nAutoDocType, 1);
    EXPECT_TRUE(add.handleAction(StateDict{}, init)->contains("EditProfile")); // the action's name wins
    // Without a tree to start from, the reducer gives none back, even for initialisation.
    EXPECT_FALSE(edit.handleAction(std::nullopt, init));
}

TEST_F(AddEditReducer, CommonActionsChangeTheSliceTheirCreatorNames) {
    const EditProfileState before = editState();
    // updateForDocType carries a form and counts as a change by the user. The later updateDocType
    // only switches the type and leaves bProfileChanged false.
    run(AddProfileActionCreator().updateForDocType(3, form(0)));
    EXPECT_EQ(addState().nAutoDocType, 3);
    EXPECT_TRUE(addState().bProfileChanged);
    EXPECT_TRUE(editState() == before);
    EXPECT_FALSE(editState().bProfileChanged);

    run(EditProfileActionCreator().updateDocType(2));
    EXPECT_EQ(editState().nAutoDocType, 2);
    EXPECT_FALSE(editState().bProfileChanged);

    run(EditProfileActionCreator().updateErrorCode(UIError{12, {"x"}}));
    // The error needs its own check because operator== on the records does not compare uiError.
    EXPECT_EQ(editState().uiError, (UIError{12, {"x"}}));
    EditProfileState expected = before;
    expected.nAutoDocType = 2;
    EXPECT_TRUE(editState() == expected); // the error alone makes no new state

    run(EditProfileActionCreator().updateIconName("005"));
    EXPECT_EQ(editState().qvDisplayObject->ProfileIcon->strValue, "005");
    EXPECT_TRUE(editState().bProfileChanged);
    // The object the window was given is not changed in place.
    EXPECT_NE(before.qvDisplayObject->ProfileIcon->strValue, "005");
}

// Each action is built by hand with a payload its reducer cannot use. The reducer must still
// return a tree, since run asserts that, and the slice must stay equal to the one before.
TEST_F(AddEditReducer, WrongPayloadsAreLoggedAndChangeNothing) {
    const EditProfileState before = editState();
    const struct {
        const char* type;
        QVariant payload;
        const char* line;
    } cases[] = {
        {add_edit_actions::UpdateIcon, QVariant(qint64(4)), "UpdateIcon error!"},
        {add_edit_actions::UpdateDisplayObject, QVariant::fromValue(AddEditPayload{}),
         "UpdateDisplayObject error!"},
        {edit_profile_actions::ChangeProfile, QVariant(qint64(1)), "ChangeProfile error!"},
        {edit_profile_actions::MoveProfile, QVariant(QString("x")), "MoveProfile error!"},
    };
    for (const auto& c : cases) {
        run(qv::redux::makeAction<BaseAction>(QString(c.type), "EditProfile", c.payload));
        // The log is not cleared between cases. That works because the expected texts differ, so a
        // line from an earlier case cannot satisfy a later one.
        EXPECT_TRUE(sawLog(c.line)) << c.line;
        EXPECT_TRUE(editState() == before) << c.line;
        EXPECT_EQ(editState().bProfileChanged, before.bProfileChanged);
    }
}

TEST_F(AddEditReducer, UpdateAppStoresTheFormAndKeepsTheErrorWithoutTheProfile) {
    EditProfileState e = editState();
    // No profile in qvAllProfiles has this id, so the lookup finds nothing. Error 9 must then
    // survive, while the form is stored all the same.
    e.selectProfileID = "missing";
    e.uiError = UIError{9, {}};
    e.nAutoDocType = 3;
    setEdit(e);
    const ObjectPtr d = form(0);
    d->DocType->value = 0;
    run(EditProfileActionCreator().updateForApp(d, 1));
    EXPECT_TRUE(editState().bProfileChanged);
    EXPECT_EQ(editState().uiError.errCode, 9);
    EXPECT_EQ(editState().nAutoDocType, 3); // Auto keeps the document type
    EXPECT_TRUE(editState().qvDisplayObject->isEqual(d.get()));

    // With a document type other than 0 the slice follows the form, so nAutoDocType becomes 2 in
    // the add slice.
    d->DocType->value = 2;
    run(AddProfileActionCreator().updateForApp(d, 1));
    EXPECT_EQ(addState().nAutoDocType, 2);
    EXPECT_TRUE(addState().bProfileChanged);
}

// Leaving an extension application gives its locked controls back from the template: a folder
// template gets the default OCR language and, on the scanners that scan business cards one side
// only, a one-sided button for the card; a cloud template keeps what it holds.
TEST_F(AddEditReducer, UpdateAppGivesTheTemplateItsDefaultsBeforeTheFormIsRestored) {
    // The expected value is asked from the same rules engine, so the test does not depend on a
    // particular number. The argument 2 is the document type of the card used below.
    const qint64 defaultOcr = NSProfileMethods::shared().getDefaultLagOCR(2);
    // Device 30 with destination 0 turns the template's button 1 into 2 and its OCR 999 into the
    // default. Device 17 gets the default OCR but keeps button 1. With destination 2 or 3 both
    // template values, 1 and 999, come through unchanged.
    const struct {
        qint64 deviceType, destination;
        qint64 button, ocr;
    } cases[] = {
        {30, 0, 2, defaultOcr},                  // Finch
        {31, 0, 2, defaultOcr},                  // Finchi
        {32, 0, 2, defaultOcr},                  // Robin
        {17, 0, 1, defaultOcr}, {30, 2, 1, 999}, // a service template is left alone
        {32, 3, 1, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.deviceType << ", destination " << c.destination);
        AddProfileState a = addState();
        a.qvDevice.DeviceType = c.deviceType;
        QVConfig card;
        card.DocType = 2;
        card.ButtonDefination = 1;
        card.PaperLagOcr = 999;
        a.selectTemplate.Profile = profile("t", "me", c.destination);
        a.selectTemplate.Profile.Configs = {card};
        setAdd(a);
        // The form leaves application 403, an extension that locked the card's button and OCR.
        const ObjectPtr d = form(c.destination, {2});
        auto extension = QSharedPointer<QVDisplayAppObject>::create();
        extension->ApplicationType = 2;
        extension->ApplicationCommand = 403;
        d->ApplicationID->content = DisplayAppList{extension};
        d->ApplicationID->value = 0;
        d->DocType->value = 2;
        // The value 7 matches no expected button and stands for the locked state. If the restore
        // skipped a control, 7 would remain and the check would fail.
        for (const auto& control : {d->DocDetails[0]->ButtonDefination, d->DocDetails[0]->PaperLagOcr}) {
            control->canSave = false;
            control->value = 7;
        }
        run(AddProfileActionCreator().updateForApp(d, 403));
        const auto detail = addState().qvDisplayObject->DocDetails.value(0);
        // value(0) yields a null pointer for an empty list, so this stops the test before the
        // pointer is used.
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->ButtonDefination->value, c.button);
        EXPECT_EQ(detail->PaperLagOcr->value, c.ocr);
        EXPECT_TRUE(detail->ButtonDefination->canSave);
        // The template itself stays as the catalogue gave it.
        EXPECT_EQ(addState().selectTemplate.Profile.Configs.value(0).ButtonDefination, 1);
    }
}

TEST_F(AddEditReducer, DetailControlRunsTheCloudRulesOnlyForTheButtonOfACloudForm) {
    // The destination decides where the service name comes from: 2 takes "svc" from the form, 3
    // takes "own" from the detail. Destination 0 or a control other than the button causes no
    // call. In the last row the form has a detail of type 1 only, so asking for type 3 finds none.
    const struct {
        qint64 destination;
        std::optional<C> control;
        qint64 docType;
        QStringList calls;
    } cases[] = {
        {2, C::kButtonDefination, 1, {QString::number(qint64(C::kButtonDefination)) + ":svc"}},
        {3, C::kButtonDefination, 1, {QString::number(qint64(C::kButtonDefination)) + ":own"}},
        {2, C::kColorMode, 1, {}},
        {0, C::kButtonDefination, 1, {}},
        {2, C::kButtonDefination, 3, {}}, // no detail of that type: no rule at all
    };
    for (const auto& c : cases) {
        // The recorder outlives a single case, so calls from the previous row would otherwise be
        // counted again.
        cloud->calls.clear();
        ObjectPtr d = form(c.destination);
        d->QCloudConfig->ExternalService->strValue = "svc";
        d->DocDetails.first()->QCloudConfig->ExternalService->strValue = "own";
        run(EditProfileActionCreator().updateForDetailControl(c.control, d, c.docType));
        EXPECT_EQ(cloud->calls, c.calls) << c.destination << " " << c.docType;
        // These hold for every row: the type is stored and the form is marked as changed even when
        // no cloud rule ran.
        EXPECT_EQ(editState().nAutoDocType, c.docType);
        EXPECT_TRUE(editState().bProfileChanged);
    }
}

TEST_F(AddEditReducer, RefreshedApplicationListIsNoChangeUnlessTheFormChanged) {
    // While the form is unchanged, the copy is made to point at the very same object as the form,
    // so the refresh cannot look like an edit.
    run(EditProfileActionCreator().updateDisplayObjectForUserAppSetting());
    EXPECT_EQ(editState().qvDisplayObjectCopy.get(), editState().qvDisplayObject.get());
    EXPECT_FALSE(editState().bProfileChanged);

    // Once the user has changed something, the earlier copy must stay, because it is what the form
    // is compared with. The pointer comparison below proves that it was not replaced.
    EditProfileState e = editState();
    e.bProfileChanged = true;
    const ObjectPtr baseline = ObjectPtr::create();
    e.qvDisplayObjectCopy = baseline;
    setEdit(e);
    run(EditProfileActionCreator().updateDisplayObjectForUserAppSetting());
    EXPECT_EQ(editState().qvDisplayObjectCopy, baseline);
    EXPECT_TRUE(editState().bProfileChanged);
}

// The changes run one after another on the same slice, so each step starts from the profile, error
// and flags the previous one left.
TEST_F(AddEditReducer, ChangeProfileFillsTheSliceFromTheChosenProfile) {
    QVProfile folder = profile("nf", "me", 4);
    // The stored 0 must show up as 1 in the form after the change.
    folder.SNetworkFolderInfo.IsRequestAuth = 0;
    QVProfile gone = profile("gone");
    // Changing to this profile has to raise error 92, replacing the 5 that survived the change to
    // "nf".
    gone.ApplicationID = 203;
    // With document type 0 in all its configs, the profile gives no type to show, and the slice is
    // expected to fall back to 1.
    QVProfile autoType = profile("auto");
    for (QVConfig& c : autoType.Configs)
        c.DocType = 0;
    EditProfileState e = editState();
    e.qvAllProfiles = {folder, gone, autoType, profile("theirs", "other")};
    e.uiError = UIError{5, {}};
    // Both flags start as true so that the check after the change can tell that they were cleared.
    e.bProfileChanged = true;
    e.bChangeAndSaveProfile = true;
    setEdit(e);

    run(EditProfileActionCreator().changeProfile("nf"));
    EXPECT_EQ(editState().selectProfileID, "nf");
    ASSERT_TRUE(editState().qvDisplayObject->SNetworkFolderInfo);
    EXPECT_EQ(editState().qvDisplayObject->SNetworkFolderInfo->IsRequestAuth, 1);
    EXPECT_EQ(editState().uiError.errCode, 5);
    EXPECT_FALSE(editState().bProfileChanged || editState().bChangeAndSaveProfile);
    EXPECT_TRUE(editState().bCreateByUser);
    EXPECT_NE(editState().qvDisplayObject.get(), editState().qvDisplayObjectCopy.get());

    run(EditProfileActionCreator().changeProfile("gone"));
    EXPECT_EQ(editState().uiError.errCode, 92);

    run(EditProfileActionCreator().changeProfile("auto"));
    EXPECT_EQ(editState().nAutoDocType, 1);

    run(EditProfileActionCreator().changeProfile("theirs"));
    EXPECT_FALSE(editState().bCreateByUser);

    // An unknown id must leave the slice alone: the selection stays at "theirs" and the flag set
    // here is not cleared.
    EditProfileState changed = editState();
    changed.bProfileChanged = true;
    setEdit(changed);
    run(EditProfileActionCreator().changeProfile("unknown"));
    EXPECT_EQ(editState().selectProfileID, "theirs");
    EXPECT_TRUE(editState().bProfileChanged);
}

// The element is taken out first and then inserted at the target. Moving 0 to 2 removes p, leaving
// q, r, s, and inserts it at 2, which gives q, r, p, s. A target past the end, such as 9, appends;
// a negative target or a source outside the list changes nothing.
TEST(ArrayMove, CountsTheTargetWithoutTheMovedElement) {
    const struct {
        qsizetype from, to;
        QStringList after;
    } cases[] = {
        {0, 2, {"q", "r", "p", "s"}}, {3, 0, {"s", "p", "q", "r"}}, {1, 3, {"p", "r", "s", "q"}},
        {1, 9, {"p", "r", "s", "q"}}, {2, 2, {"p", "q", "r", "s"}}, {1, -1, {"p", "q", "r", "s"}},
        {7, 0, {"p", "q", "r", "s"}},
    };
    for (const auto& c : cases) {
        QStringList list{"p", "q", "r", "s"};
        move(list, c.from, c.to);
        EXPECT_EQ(list, c.after) << c.from << "->" << c.to;
    }
}

TEST_F(AddEditReducer, MoveProfileReordersAndMergesOtherUsersProfiles) {
    run(EditProfileActionCreator().moveProfileAction(2, 0, {}));
    EXPECT_EQ(ids(editState().mainProfile), (QStringList{"r", "p", "q"}));
    EXPECT_TRUE(editState().bProfileMoved);

    // A shared scanner: the window shows only my profiles; the others keep their order ahead.
    setCommon(3, "me");
    EditProfileState e = editState();
    e.mainProfile = {profile("a"), profile("x", "other"), profile("b"), profile("y", "other"), profile("c")};
    e.bProfileMoved = false;
    setEdit(e);
    // The indexes refer to the visible list a, b, c. Moving 0 to 2 makes it b, c, a, and the
    // hidden x and y go in front, which gives x, y, b, c, a.
    run(EditProfileActionCreator().moveProfileAction(0, 2, {{profile("a"), profile("b"), profile("c")}}));
    EXPECT_EQ(ids(editState().mainProfile), (QStringList{"x", "y", "b", "c", "a"}));
    EXPECT_TRUE(editState().bProfileMoved);

    // The local record still has the order from before the move, so storing it again also resets
    // the list. The next move, to -1, checks just that the flag is set.
    e.bProfileMoved = false;
    setEdit(e);
    run(EditProfileActionCreator().moveProfileAction(0, -1, {{profile("a")}}));
    EXPECT_TRUE(editState().bProfileMoved);
}

TEST_F(AddEditReducer, TemplateActionsResetTheAddForm) {
    QVTemplate t;
    t.TemplateID = 4;
    AddProfileState a = addState();
    // Set beforehand so that the reset by selTemplate can be seen.
    a.bProfileChanged = true;
    setAdd(a);
    run(AddProfileActionCreator().selTemplate(t, -1));
    EXPECT_EQ(addState().selectTemplate.TemplateID, 4);
    EXPECT_FALSE(addState().bProfileChanged);
    // The type comes from the template, so the test only requires that it is not 0.
    EXPECT_GE(addState().nAutoDocType, 1);
    // The form and its copy must be separate objects with equal contents; a fresh form then counts
    // as unchanged, and later edits do not leak into the copy.
    EXPECT_NE(addState().qvDisplayObject.get(), addState().qvDisplayObjectCopy.get());
    EXPECT_TRUE(addState().qvDisplayObject->isEqual(addState().qvDisplayObjectCopy.get()));

    // The two lists go to different fields: the first becomes qvAllProfiles and the second
    // qvSelectProfiles.
    run(AddProfileActionCreator().changeAndSaveTemplate(t, {profile("p"), profile("q")}, {profile("q")}));
    EXPECT_EQ(ids(addState().qvAllProfiles), (QStringList{"p", "q"}));
    EXPECT_EQ(ids(addState().qvSelectProfiles), (QStringList{"q"}));

    a = addState();
    // Unlike updateForApp, updateViewForMail stores the form and clears this flag, so it has to be
    // true beforehand.
    a.bProfileChanged = true;
    setAdd(a);
    const ObjectPtr mail = form(0);
    mail->ProfileIcon->strValue = "009";
    run(AddProfileActionCreator().updateViewForMail(mail));
    EXPECT_EQ(addState().qvDisplayObject->ProfileIcon->strValue, "009");
    EXPECT_FALSE(addState().bProfileChanged);
    // The edit reducer leaves add actions alone.
    const auto viaEdit = edit.handleAction(tree, *AddProfileActionCreator().selTemplate(QVTemplate(), -1));
    // The edit reducer still returns a tree for an action that is not its own, and the template
    // chosen earlier, with id 4, is still there.
    EXPECT_EQ(viaEdit->value("AddProfile").value<AddProfileState>().selectTemplate.TemplateID, 4);
}
