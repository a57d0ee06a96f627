/*
 * Builds the actions that carry form changes, profile moves and template choices to the reducers.
 * A creator method fills a payload, wraps it in a QVariant and passes it to make, which adds the
 * type string and the slice name the creator was built with. The string lists at the top translate
 * between enum cases and type strings in both directions, by position. The payload type chosen
 * here must be the one the reducer tests for, since a different type is logged there and dropped.
 */
#include "qv/profiles/edit/AddEditActions.h"

#include "qv/profiles/edit/AddEditState.h"

namespace qv::profiles {

namespace {

using ObjectPtr = QSharedPointer<QVDisplayObject>;
namespace A = add_edit_actions;

// The order must follow AddEditCommonActionTypes, because a case's number is its index here:
// UpdateControl is 3 and finds the fourth string. A case added to the enum or the list alone would
// shift the ones after it to the wrong string.
const QStringList& commonTypes() {
    static const QStringList t{A::UpdateApp,
                               A::UpdateIcon,
                               A::UpdateDetailControl,
                               A::UpdateControl,
                               A::UpdateForDocType,
                               A::UpdateDocType,
                               A::UpdateDisplayObject,
                               A::UpdateDisplayObjectForUserAppSetting,
                               A::UpdateDisplayObjectForAppSetting,
                               A::UpdateAppSetting,
                               A::UpdateErrorCode};
    return t;
}
const QStringList& editTypes() {
    static const QStringList t{edit_profile_actions::ChangeProfile, edit_profile_actions::MoveProfile};
    return t;
}
const QStringList& addTypes() {
    static const QStringList t{add_profile_actions::SelTemplate, add_profile_actions::ChangeAndSaveTemplate,
                               add_profile_actions::UpdateViewForMail};
    return t;
}

// Looks for the exact string and turns its index back into the case. A string of another group
// gives nothing, which is how each reducer recognises actions that are not its own.
template <class E> std::optional<E> caseOf(const QStringList& types, const QString& raw) {
    const qsizetype i = types.indexOf(raw);
    if (i < 0) return std::nullopt;
    return static_cast<E>(i);
}

// The action's own copy of the sender's object.
ObjectPtr own(const ObjectPtr& d) {
    // A null object stays null instead of becoming an empty one, so the reducer can still refuse
    // an action that needs an object.
    return d ? d->copy() : ObjectPtr();
}

} // namespace

QString rawString(AddEditCommonActionTypes type) {
    // value() gives an empty string for an index outside the list, where at() would assert.
    return commonTypes().value(static_cast<qsizetype>(type));
}
QString rawString(EditProfileActionTypes type) {
    return editTypes().value(static_cast<qsizetype>(type));
}
QString rawString(AddProfileActionTypes type) {
    return addTypes().value(static_cast<qsizetype>(type));
}
std::optional<AddEditCommonActionTypes> addEditCommonActionType(const QString& raw) {
    return caseOf<AddEditCommonActionTypes>(commonTypes(), raw);
}
std::optional<EditProfileActionTypes> editProfileActionType(const QString& raw) {
    return caseOf<EditProfileActionTypes>(editTypes(), raw);
}
std::optional<AddProfileActionTypes> addProfileActionType(const QString& raw) {
    return caseOf<AddProfileActionTypes>(addTypes(), raw);
}

// Every action of the three creators is made here. The slice name travels as the action's reducer
// name, and the reducers use it as the key of the slice to change.
qv::redux::ActionPtr AddEditActionCreator::make(const char* type, QVariant payload) const {
    return qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(type), slice_,
                                                        std::move(payload));
}

qv::redux::ActionPtr AddEditActionCreator::updateForApp(const ObjectPtr& d, qint64 oldApplicationID) const {
    AddEditPayload p;
    // The reducer looks this number up among the applications listed in the display object, to
    // find the entry that was chosen before the change.
    p.number = oldApplicationID;
    p.displayObject = own(d);
    return make(A::UpdateApp, QVariant::fromValue(p));
}
// Carries no display object: the reducer sets the icon in a copy of the slice's own object.
qv::redux::ActionPtr AddEditActionCreator::updateIconName(const QString& selectIconName) const {
    AddEditPayload p;
    p.iconName = selectIconName;
    return make(A::UpdateIcon, QVariant::fromValue(p));
}
qv::redux::ActionPtr AddEditActionCreator::updateForDetailControl(std::optional<QVControlID> controlID,
                                                                  const ObjectPtr& d,
                                                                  qint64 docTypeForAuto) const {
    AddEditPayload p;
    // The number is 0 when no control is named, and a control could have that value too, so
    // hasControl keeps the two apart. Without a control the reducer runs no rules and just stores
    // the object and the document type.
    p.hasControl = controlID.has_value();
    p.number = controlID ? static_cast<qint64>(*controlID) : 0;
    p.displayObject = own(d);
    p.docType = docTypeForAuto;
    return make(A::UpdateDetailControl, QVariant::fromValue(p));
}
qv::redux::ActionPtr AddEditActionCreator::updateForControl(qint64 controlID, const ObjectPtr& d) const {
    AddEditPayload p;
    p.number = controlID;
    p.displayObject = own(d);
    return make(A::UpdateControl, QVariant::fromValue(p));
}
// Replaces the object and the document type together and marks the profile as changed.
qv::redux::ActionPtr AddEditActionCreator::updateForDocType(qint64 docType, const ObjectPtr& d) const {
    AddEditPayload p;
    p.number = docType;
    p.displayObject = own(d);
    return make(A::UpdateForDocType, QVariant::fromValue(p));
}
// Changes the document type alone; unlike updateForDocType it does not mark the profile as
// changed.
qv::redux::ActionPtr AddEditActionCreator::updateDocType(qint64 docType) const {
    AddEditPayload p;
    p.number = docType;
    return make(A::UpdateDocType, QVariant::fromValue(p));
}
qv::redux::ActionPtr AddEditActionCreator::updateDisplayObject(const ObjectPtr& d) const {
    AddEditPayload p;
    p.displayObject = own(d);
    return make(A::UpdateDisplayObject, QVariant::fromValue(p));
}
qv::redux::ActionPtr AddEditActionCreator::updateDisplayObjectForUserAppSetting() const {
    // The payload is present and empty.
    return make(A::UpdateDisplayObjectForUserAppSetting, QVariant::fromValue(AddEditPayload{}));
}
qv::redux::ActionPtr AddEditActionCreator::updateForAppSetting(const QVariantMap& settingInfo,
                                                               const QString& bundleID,
                                                               const ObjectPtr& d) const {
    AddEditPayload p;
    p.displayObject = own(d);
    p.settingInfo = settingInfo;
    // The bundle identifier is the key under which the reducer files settingInfo in the object's
    // extension settings.
    p.bundleID = bundleID;
    return make(A::UpdateAppSetting, QVariant::fromValue(p));
}
qv::redux::ActionPtr AddEditActionCreator::updateErrorCode(qint64 code, const QVariantList& arguments) const {
    AddEditPayload p;
    p.number = code;
    p.arguments = arguments;
    return make(A::UpdateErrorCode, QVariant::fromValue(p));
}
// Wraps each string in a QVariant for the overload above; the reducer turns the arguments back
// into strings, so the texts survive the round trip.
qv::redux::ActionPtr AddEditActionCreator::updateErrorCode(const UIError& uiError) const {
    QVariantList arguments;
    for (const QString& s : uiError.errInfo)
        arguments << s;
    return updateErrorCode(uiError.errCode, arguments);
}

AddEditActionCreator AddEditActionCreator::addActionCreator() {
    return AddEditActionCreator(kAddProfileSlice);
}
AddEditActionCreator AddEditActionCreator::editActionCreator() {
    return AddEditActionCreator(kEditProfileSlice);
}
AddEditActionCreator AddEditActionCreator::forWindow(QVProfileWndID id) {
    return id == QVProfileWndID::EditProfile ? editActionCreator() : addActionCreator();
}

qv::redux::ActionPtr
EditProfileActionCreator::moveProfileAction(qint64 org, qint64 dest,
                                            const QList<QList<QVProfile>>& arrAll) const {
    // The braces fill the payload in member order: org becomes from, dest becomes to. Swapping
    // them would compile, as both are qint64.
    return make(edit_profile_actions::MoveProfile,
                QVariant::fromValue(MoveProfilePayload{org, dest, arrAll}));
}
qv::redux::ActionPtr EditProfileActionCreator::changeProfile(const QString& profileID) const {
    // The payload is the bare QString. The reducer tests for exactly that type, so wrapping the
    // identifier in a struct needs a change there too.
    return make(edit_profile_actions::ChangeProfile, QVariant(profileID));
}

qv::redux::ActionPtr
AddProfileActionCreator::changeAndSaveTemplate(const QVTemplate& templateInfo,
                                               const QList<QVProfile>& profiles,
                                               const QList<QVProfile>& selectProfiles) const {
    return make(add_profile_actions::ChangeAndSaveTemplate,
                QVariant::fromValue(ChangeAndSaveTemplatePayload{templateInfo, profiles, selectProfiles}));
}
qv::redux::ActionPtr AddProfileActionCreator::selTemplate(const QVTemplate& templateInfo,
                                                          qint64 currentTemplateType) const {
    return make(add_profile_actions::SelTemplate,
                QVariant::fromValue(SelTemplatePayload{templateInfo, currentTemplateType}));
}
// The payload is the object pointer itself, not an AddEditPayload. A null d gives a null pointer,
// which the reducer logs and ignores.
qv::redux::ActionPtr AddProfileActionCreator::updateViewForMail(const ObjectPtr& d) const {
    return make(add_profile_actions::UpdateViewForMail, QVariant::fromValue(own(d)));
}

} // namespace qv::profiles
