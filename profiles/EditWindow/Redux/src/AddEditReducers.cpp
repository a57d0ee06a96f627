/*
 * Applies the actions of the add and edit windows to their slices in the state dictionary. A
 * window's handleAction passes the action to the common part first and then handles the types of
 * its own group; Init instead goes to initialState, which inserts a fresh slice if there is none.
 * Slices lie in the dictionary by value inside a QVariant, so changeSlice takes one out, lets a
 * function alter it and writes it back to a copy of the dictionary. A payload of the wrong type is
 * logged and leaves the state as it was.
 */
#include "qv/profiles/edit/AddEditReducers.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"

#include "QVLog/QVLog.h"

namespace qv::profiles {

using qv::redux::Action;
using qv::redux::StateDict;
using ObjectPtr = QSharedPointer<QVDisplayObject>;
using Common = AddEditCommonActionTypes;

namespace {

const char* errorText(Common t) {
    switch (t) {
    case Common::UpdateApp:
        return "UpdateApp error!";
    case Common::UpdateIcon:
        return "UpdateIcon error!";
    case Common::UpdateDetailControl:
        return "UpdateDetailControl error!";
    case Common::UpdateControl:
        return "UpdateControl error!";
    case Common::UpdateForDocType:
        return "UpdateForDocType error!";
    case Common::UpdateDocType:
        return "UpdateDocType error!";
    case Common::UpdateDisplayObject:
        return "UpdateDisplayObject error!";
    // Not logged in practice, because handleAction does not check the payload of this type.
    case Common::UpdateDisplayObjectForUserAppSetting:
        return "";
    case Common::UpdateDisplayObjectForAppSetting:
        return "UpdateDisplayObjectForAppSetting error!";
    case Common::UpdateAppSetting:
        return "UpdateAppSetting error!";
    case Common::UpdateErrorCode:
        return "UpdateErrorCode error!";
    }
    return "";
}

void logPayloadError(const char* text) {
    qv::logError(__FILE__, "handleAction(state:action:)", __LINE__, text);
}

// The types listed here read only numbers, texts or the slice itself. The others dereference the
// payload's object without a further test, so a new type that works without an object must be
// added to the list.
bool needsObject(Common t) {
    switch (t) {
    case Common::UpdateIcon:
    case Common::UpdateDocType:
    case Common::UpdateErrorCode:
    case Common::UpdateDisplayObjectForUserAppSetting:
        return false;
    default:
        return true;
    }
}

// The common group's payload when it has the shape the type needs.
std::optional<AddEditPayload> commonPayload(Common t, const Action& action) {
    const QVariant payload = action.payload();
    // The type is compared exactly, since value() on a variant of another type would quietly give
    // a default payload with number 0.
    if (payload.metaType() != QMetaType::fromType<AddEditPayload>()) return std::nullopt;
    AddEditPayload p = payload.value<AddEditPayload>();
    if (needsObject(t) && !p.displayObject) return std::nullopt;
    return p;
}

// Writes through the key names both records share, so one template serves both slices.
// setValueForKey refuses a value of the wrong type, so the variant must hold exactly the field's
// type.
template <class S> void setKey(S& s, AddEditStateCommonKey key, const QVariant& value) {
    setValueForKey(s, value, rawValue(key));
}
template <class S> void storeObject(S& s, const ObjectPtr& d) {
    setKey(s, AddEditStateCommonKey::qvDisplayObject, QVariant::fromValue(d));
}
template <class S> void markChanged(S& s) {
    setKey(s, AddEditStateCommonKey::bProfileChanged, QVariant(true));
}
template <class S> void storeDocType(S& s, qint64 docType) {
    // docType must go in as a qint64; a plain int in the variant would be another type.
    setKey(s, AddEditStateCommonKey::nAutoDocType, QVariant::fromValue(docType));
}

// Empty when the selected profile is not found, so callers need an answer for that case.
std::optional<QVProfile> editedProfile(const EditProfileState& s) {
    return findProfile(s.qvAllProfiles, s.selectProfileID);
}

// The profile and device type the rules judge a form change against.
QVProfile profileFor(const EditProfileState& s) {
    // Without a selected profile the rules get a default one, so form changes still go through.
    // The add window has no stored profile yet and uses the profile of its template instead.
    return editedProfile(s).value_or(QVProfile());
}
QVProfile profileFor(const AddProfileState& s) {
    return s.selectTemplate.Profile;
}

// The application the form offered under `command`.
QSharedPointer<QVDisplayAppObject> oldApplication(const QVDisplayObject& d, qint64 command) {
    // Gives null when there is no application control, when its content is not an application
    // list, or when no entry has the command. Null entries are passed over and the first match
    // wins.
    if (!d.ApplicationID) return {};
    const auto* list = std::get_if<DisplayAppList>(&d.ApplicationID->content);
    if (!list) return {};
    for (const auto& app : *list)
        if (app && app->ApplicationCommand == command) return app;
    return {};
}

// Returns the first detail with this document type. Null means that the form has none, and the
// caller then skips the rules.
QSharedPointer<QVDisplayModeDetail> detailFor(const QVDisplayObject& d, qint64 docType) {
    for (const auto& detail : d.DocDetails)
        if (detail && detail->DocType && detail->DocType->value == docType) return detail;
    return {};
}

QString serviceNameOf(const QSharedPointer<QVCloudConfigObject>& config) {
    // Any missing link, be it the config, its service or the service's text, ends in the name
    // "none", so the cloud rules get a string in each case.
    const ControlPtr service = config ? config->ExternalService : ControlPtr();
    return service && service->strValue ? *service->strValue : QStringLiteral("none");
}

// 0 stands for a form without a document type control as well as for the value 0; updateApp keeps
// the slice's document type in both cases.
qint64 formDocType(const QVDisplayObject& d) {
    return d.DocType ? d.DocType->value : 0;
}

// The working copy of the slice's own object, so that a window holding the slice's object never sees
// it change on the store's queue.
ObjectPtr workingCopy(const ObjectPtr& d) {
    // The result is never null: a missing object gives a new empty one, so callers may dereference
    // it at once.
    ObjectPtr copy = d ? d->copy() : ObjectPtr();
    return copy ? copy : ObjectPtr::create();
}

struct CommonContext {
    const AddEditPayload& p;
    DetailCloudRules& cloud;
};

void updateApp(EditProfileState& s, const AddEditPayload& p) {
    NSProfileMethods& rules = NSProfileMethods::shared();
    const ObjectPtr& d = p.displayObject;
    // Looked up before the rules run, because they receive the same object and may change it.
    const auto oldApp = oldApplication(*d, p.number);
    if (auto found = editedProfile(s)) {
        // The rules work on a copy of the stored profile, which is dropped afterwards; only the
        // changed object and the returned error reach the slice. Without a selected profile the
        // rules are skipped and uiError keeps its value, but the object is still stored.
        QVProfile working = *found;
        rules.DisplayObject2ProfileST(*d, working);
        s.uiError = rules.updateForAppChange(oldApp, *d, working, s.qvDevice.DeviceType);
    }
    s.qvDisplayObject = d;
    s.bProfileChanged = true;
    if (const qint64 t = formDocType(*d); t != 0) s.nAutoDocType = t;
}

// The same steps as for the edit window, but judged against the chosen template. There is always a
// profile to work on, so uiError is set on each call.
void updateApp(AddProfileState& s, const AddEditPayload& p) {
    NSProfileMethods& rules = NSProfileMethods::shared();
    const ObjectPtr& d = p.displayObject;
    const auto oldApp = oldApplication(*d, p.number);
    const qint64 deviceType = s.qvDevice.DeviceType;
    QVProfile working = s.selectTemplate.Profile;
    const QVDestination kind = NSProfileMethods::distinguishProfileType(working);
    // Profiles of these two kinds skip the defaults below and go to the rules as the template has
    // them.
    if (kind != QVDestination::Destination_Service && kind != QVDestination::Destination_QVCloud) {
        rules.setDefaultLagOcrForTemplateProfile(working);
        if (deviceType == 30 || deviceType == 31 || deviceType == 32) {
            // Only the working copy is changed; the template in the slice keeps its buttons.
            // DisplayObject2ProfileST runs after this, so anything it writes to the same fields
            // replaces these values.
            for (QVConfig& config : working.Configs)
                if (config.DocType == 2) config.ButtonDefination = 2;
        }
    }
    rules.DisplayObject2ProfileST(*d, working);
    s.uiError = rules.updateForAppChange(oldApp, *d, working, deviceType);
    s.qvDisplayObject = d;
    s.bProfileChanged = true;
    if (const qint64 t = formDocType(*d); t != 0) s.nAutoDocType = t;
}

// Runs the rules that follow from a changed control of one document type, then stores the object
// they worked on. A button change of a service or cloud profile goes to the cloud rules; any other
// named control goes to the general rules.
template <class S> void updateDetailControl(S& s, const AddEditPayload& p, DetailCloudRules& cloud) {
    const ObjectPtr& d = p.displayObject;
    const QVDestination kind = NSProfileMethods::distinguishProfileType(*d);
    const QVProfile profile = profileFor(s);
    const qint64 deviceType = s.qvDevice.DeviceType;
    // Means nothing when hasControl is false, so each use below tests hasControl first.
    const auto control = static_cast<QVControlID>(p.number);
    if (const auto detail = detailFor(*d, p.docType)) {
        const bool button = p.hasControl && control == QVControlID::kButtonDefination;
        // The service name comes from the object's own config here, but from the detail's config
        // in the cloud branch below.
        if (button && kind == QVDestination::Destination_Service)
            cloud.controlAction(control, *detail, serviceNameOf(d->QCloudConfig), nullptr);
        else if (button && kind == QVDestination::Destination_QVCloud)
            cloud.controlAction(control, *detail, serviceNameOf(detail->QCloudConfig), nullptr);
        else if (p.hasControl)
            NSProfileMethods::shared().updateDisplayObjectForAll(*d, p.docType, control, deviceType, profile);
    }
    // Done even when no detail matched or no control was named, so the form's object and document
    // type are never lost.
    storeObject(s, d);
    storeDocType(s, p.docType);
    markChanged(s);
}

template <class S> void updateControl(S& s, const AddEditPayload& p) {
    const ObjectPtr& d = p.displayObject;
    // With nullopt the rules are not tied to one document type, unlike the call in
    // updateDetailControl.
    NSProfileMethods::shared().updateDisplayObjectForAll(*d, std::nullopt, static_cast<QVControlID>(p.number),
                                                         s.qvDevice.DeviceType, profileFor(s));
    storeObject(s, d);
    markChanged(s);
}

// Refreshes the application list in a copy of the slice's object. The refresh does not set
// bProfileChanged, as the user has edited nothing.
template <class S> void updateForUserAppSetting(S& s) {
    ObjectPtr d = workingCopy(s.qvDisplayObject);
    // Only the branch for the actual record is compiled; editedProfile takes an EditProfileState,
    // so a plain if would not build for the add window.
    if constexpr (std::is_same_v<S, EditProfileState>) {
        if (auto found = editedProfile(s))
            NSProfileMethods::shared().updateAppList(s.qvDevice.DeviceType, *d, *found);
    } else {
        NSProfileMethods::shared().updateAppList(s.qvDevice.DeviceType, *d, s.selectTemplate.Profile);
    }
    s.qvDisplayObject = d;
    // While nothing is edited, the comparison copy follows the refresh, so the new list does not
    // look like an edit. Both fields then hold one object, so later changes must replace it and
    // not alter it in place. Once the profile is changed, the copy keeps its earlier content.
    if (!s.bProfileChanged) s.qvDisplayObjectCopy = d;
}

template <class S> void applyCommon(S& s, Common t, const AddEditPayload& p, DetailCloudRules& cloud) {
    switch (t) {
    case Common::UpdateApp:
        updateApp(s, p);
        return;
    case Common::UpdateIcon: {
        const auto current = valueForKey(s, rawValue(AddEditStateCommonKey::qvDisplayObject));
        // No object in the slice means there is no icon to set; the slice stays as it was and is
        // not marked as changed.
        if (!current || !current->template value<ObjectPtr>()) return;
        ObjectPtr d = workingCopy(current->template value<ObjectPtr>());
        if (d->ProfileIcon) d->ProfileIcon->strValue = p.iconName;
        storeObject(s, d);
        markChanged(s);
        return;
    }
    case Common::UpdateDetailControl:
        updateDetailControl(s, p, cloud);
        return;
    case Common::UpdateControl:
        updateControl(s, p);
        return;
    case Common::UpdateForDocType:
        storeObject(s, p.displayObject);
        storeDocType(s, p.number);
        markChanged(s);
        return;
    // Just the number changes. bProfileChanged is left alone, so choosing another document type
    // does not count as an edit by itself.
    case Common::UpdateDocType:
        storeDocType(s, p.number);
        return;
    case Common::UpdateDisplayObject:
        storeObject(s, p.displayObject);
        markChanged(s);
        return;
    case Common::UpdateDisplayObjectForUserAppSetting:
        updateForUserAppSetting(s);
        return;
    case Common::UpdateDisplayObjectForAppSetting:
        NSProfileMethods::shared().updateExtensionAppSettings(*p.displayObject);
        storeObject(s, p.displayObject);
        markChanged(s);
        return;
    case Common::UpdateAppSetting: {
        const ObjectPtr& d = p.displayObject;
        // insert replaces an earlier entry for the same bundle identifier and leaves the other
        // applications' entries. If the object has no settings map, nothing is inserted, but the
        // object is still stored and marked as changed.
        if (d->ExtensionAppSettings) {
            if (auto* settings = std::get_if<QVariantMap>(&d->ExtensionAppSettings->content))
                settings->insert(p.bundleID, p.settingInfo);
        }
        storeObject(s, d);
        markChanged(s);
        return;
    }
    case Common::UpdateErrorCode: {
        // Starts from an empty argument list, so the new error replaces the old one whole. The
        // profile is not marked as changed.
        UIError e{p.number, {}};
        for (const QVariant& a : p.arguments)
            e.errInfo << a.toString();
        setKey(s, AddEditStateCommonKey::uiError, QVariant::fromValue(e));
        return;
    }
    }
}

// Returns false when the key is missing or holds another record type, and then calls nothing. The
// function gets a copy that is written back only after it returns, so until then the dictionary
// still shows the old slice.
template <class S, class F> bool changeSlice(StateDict& tree, const QString& key, F&& change) {
    auto found = tree.find(key);
    if (found == tree.end() || found->metaType() != QMetaType::fromType<S>()) return false;
    S s = found->value<S>();
    change(s);
    *found = QVariant::fromValue(s);
    return true;
}

// Lets the window reducers work with an action that names no slice. The common part does not use
// this fallback and takes the reducer name as it is.
QString sliceKey(const Action& action, const QString& fallback) {
    return action.reducerName().isEmpty() ? fallback : action.reducerName();
}

} // namespace

// A reducer made without rules gets its own, so cloud_ can be dereferenced without a test. Copies
// of a reducer share one rules object.
AddEditReducerCommon::AddEditReducerCommon(std::shared_ptr<DetailCloudRules> cloudRules)
    : cloud_(cloudRules ? std::move(cloudRules) : std::make_shared<DetailCloudRules>()) {}

StateTree AddEditReducerCommon::handleAction(const StateTree& state, const Action& action) const {
    // A null state comes back null, which the window reducers test for before they dereference the
    // result.
    if (!state || action.type() == QLatin1String(qv::redux::ActionTypes::Init)) return state;
    const auto type = addEditCommonActionType(action.type());
    if (!type) return state;
    AddEditPayload payload;
    // The one type that takes everything from the slice; its payload stays at the defaults and is
    // not read.
    if (*type != Common::UpdateDisplayObjectForUserAppSetting) {
        const auto p = commonPayload(*type, action);
        if (!p) {
            logPayloadError(errorText(*type));
            return state;
        }
        payload = *p;
    }
    StateDict tree = *state;
    const QString key = action.reducerName();
    DetailCloudRules& cloud = *cloud_;
    // The key alone does not tell which record lies there, so the edit record is tried first and
    // the add record only if that fails. At most one slice changes; when neither matches, the
    // returned tree has the same content as before.
    if (!changeSlice<EditProfileState>(tree, key,
                                       [&](EditProfileState& s) { applyCommon(s, *type, payload, cloud); }))
        changeSlice<AddProfileState>(tree, key,
                                     [&](AddProfileState& s) { applyCommon(s, *type, payload, cloud); });
    return tree;
}

// ---- edit window ----

EditWndProfileReducer::EditWndProfileReducer(AccountGetter account,
                                             std::shared_ptr<DetailCloudRules> cloudRules)
    : AddEditReducerCommon(std::move(cloudRules)), account_(std::move(account)) {}

// Inserts the slice only if the key is free, so a repeated Init keeps the user's changes. A null
// state stays null: the dictionary itself is not created here.
StateTree EditWndProfileReducer::initialState(const StateTree& state, const Action& action) const {
    if (!state) return state;
    const QString key = sliceKey(action, kEditProfileSlice);
    if (state->contains(key)) return state;
    StateDict tree = *state;
    tree.insert(key, QVariant::fromValue(freshEditProfileState()));
    return tree;
}

StateTree EditWndProfileReducer::handleAction(const StateTree& state, const Action& action) const {
    if (action.type() == QLatin1String(qv::redux::ActionTypes::Init)) return initialState(state, action);
    const StateTree common = AddEditReducerCommon::handleAction(state, action);
    if (!common) return initialState(state, action);
    const auto type = editProfileActionType(action.type());
    // Actions of the common group and foreign ones end here, with whatever the common part made of
    // them.
    if (!type) return common;
    StateDict tree = *common;
    const QString key = sliceKey(action, kEditProfileSlice);
    // Asked once per action, so that all profiles are judged against the same account even if the
    // user signs in or out meanwhile. An empty getter means no account.
    const std::optional<QString> account = account_ ? account_() : std::nullopt;
    const auto mine = [&tree, &account](const QString& user, qint64 destination) {
        return QVProfileCommon::isProfileCreateByUser(tree, user, destination, std::nullopt, account);
    };
    const QVariant payload = action.payload();
    switch (*type) {
    case EditProfileActionTypes::ChangeProfile: {
        if (payload.metaType() != QMetaType::fromType<QString>()) {
            logPayloadError("ChangeProfile error!");
            return common;
        }
        const QString id = payload.toString();
        changeSlice<EditProfileState>(tree, key, [&](EditProfileState& s) {
            const auto chosen = findProfile(s.qvAllProfiles, id);
            // An unknown identifier leaves the slice as it was, including the current selection.
            if (!chosen) return;
            CommonFuncForEdit::getEditProfileState(s, *chosen);
            // The flags are set after getEditProfileState, so they hold whatever that call wrote.
            // A newly chosen profile starts as unchanged.
            s.bCreateByUser = mine(chosen->UserID, chosen->Destination);
            s.bChangeAndSaveProfile = false;
            s.bProfileChanged = false;
        });
        return tree;
    }
    case EditProfileActionTypes::MoveProfile: {
        if (payload.metaType() != QMetaType::fromType<MoveProfilePayload>()) {
            logPayloadError("MoveProfile error!");
            return common;
        }
        const auto p = payload.value<MoveProfilePayload>();
        // Read from the whole tree before the slice is taken out, since the slice alone does not
        // tell the mode.
        const qint64 mode = QVProfileCommon::getDeviceMode(tree);
        changeSlice<EditProfileState>(tree, key, [&](EditProfileState& s) {
            if (mode != 2 && mode != 3) {
                // The positions refer to mainProfile itself, with to counted after the removal:
                // for [A, B, C], 0 to 2 takes A out and appends it, giving [B, C, A].
                move(s.mainProfile, p.from, p.to);
            } else if (!p.lists.isEmpty()) {
                // In modes 2 and 3 the positions refer to the list the window showed, not to
                // mainProfile. The move is made there and the result is merged back.
                QList<QVProfile> shown = p.lists.first();
                move(shown, p.from, p.to);
                QList<QVProfile> merged;
                // Other users' profiles are kept in their order and go first, followed by the
                // current user's in the new order. With X of another user in [X, A, B] and [A, B]
                // shown, moving 0 to 1 gives [X, B, A].
                for (const QVProfile& other : s.mainProfile)
                    if (!mine(other.UserID, other.Destination)) merged << other;
                merged += filterCurrentUserProfile(shown, CreatedByUser(mine));
                s.mainProfile = merged;
            }
            s.bProfileMoved = true;
        });
        return tree;
    }
    }
    return common;
}

qv::redux::ReducerPtr<StateDict> EditWndProfileReducer::reducer(const QString& name) const {
    // The lambdas hold a shared copy of this reducer, so the result stays usable after the object
    // it was made from is gone.
    const auto self = std::make_shared<EditWndProfileReducer>(*this);
    return qv::redux::Reducer<StateDict>::make(
        name, [self](const StateTree& s, const Action& a) { return self->handleAction(s, a); }, {},
        [self](const StateTree& s, const Action& a) { return self->initialState(s, a); });
}

// ---- add window ----

AddProfileReducer::AddProfileReducer(std::shared_ptr<DetailCloudRules> cloudRules)
    : AddEditReducerCommon(std::move(cloudRules)) {}

// As in the edit window, an existing slice is left alone, so the template chosen so far survives
// another Init.
StateTree AddProfileReducer::initialState(const StateTree& state, const Action& action) const {
    if (!state) return state;
    const QString key = sliceKey(action, kAddProfileSlice);
    if (state->contains(key)) return state;
    StateDict tree = *state;
    tree.insert(key, QVariant::fromValue(freshAddProfileState()));
    return tree;
}

StateTree AddProfileReducer::handleAction(const StateTree& state, const Action& action) const {
    if (action.type() == QLatin1String(qv::redux::ActionTypes::Init)) return initialState(state, action);
    const StateTree common = AddEditReducerCommon::handleAction(state, action);
    if (!common) return initialState(state, action);
    const auto type = addProfileActionType(action.type());
    // Past this point the type belongs to the add group, which the common part has passed through
    // without a change.
    if (!type) return common;
    StateDict tree = *common;
    const QString key = sliceKey(action, kAddProfileSlice);
    const QVariant payload = action.payload();
    NSProfileMethods& rules = NSProfileMethods::shared();
    // The form of a chosen template; its document type (Document for Auto).
    const auto takeTemplate = [&rules](AddProfileState& s, const QVTemplate& t, qint64 currentType) {
        ObjectPtr d = rules.template2DisplayObject(s.qvDevice.DeviceType, t, currentType);
        // A template without a form gives an empty object, because the next line dereferences it.
        if (!d) d = ObjectPtr::create();
        s.nAutoDocType = initialDocType(*d);
        s.selectTemplate = t;
        s.qvDisplayObject = d;
        // The comparison copy is a separate object here, taken before any edit, and
        // bProfileChanged is reset to match.
        s.qvDisplayObjectCopy = workingCopy(d);
        s.bProfileChanged = false;
    };
    switch (*type) {
    case AddProfileActionTypes::SelTemplate: {
        if (payload.metaType() != QMetaType::fromType<SelTemplatePayload>()) {
            logPayloadError("SelTemplate error!");
            return common;
        }
        const auto p = payload.value<SelTemplatePayload>();
        // Only the form and the template change; the profile lists in the slice stay as they are.
        changeSlice<AddProfileState>(
            tree, key, [&](AddProfileState& s) { takeTemplate(s, p.templateInfo, p.currentTemplateType); });
        return tree;
    }
    case AddProfileActionTypes::ChangeAndSaveTemplate: {
        if (payload.metaType() != QMetaType::fromType<ChangeAndSaveTemplatePayload>()) {
            logPayloadError("ChangeAndSaveTemplate error!");
            return common;
        }
        const auto p = payload.value<ChangeAndSaveTemplatePayload>();
        changeSlice<AddProfileState>(tree, key, [&](AddProfileState& s) {
            // The payload has no current template type, so -1 is passed, the same value
            // SelTemplatePayload starts with. The profile lists are then replaced by those of the
            // action.
            takeTemplate(s, p.templateInfo, -1);
            s.qvAllProfiles = p.profiles;
            s.qvSelectProfiles = p.selectProfiles;
        });
        return tree;
    }
    case AddProfileActionTypes::UpdateViewForMail: {
        // Checks for a null pointer as well as the type, so the slice never gets a null object
        // from here.
        if (payload.metaType() != QMetaType::fromType<ObjectPtr>() || !payload.value<ObjectPtr>()) {
            logPayloadError("UpdateViewForMail error!");
            return common;
        }
        const ObjectPtr d = payload.value<ObjectPtr>();
        changeSlice<AddProfileState>(tree, key, [&](AddProfileState& s) {
            // The new object counts as the unedited form, but the comparison copy, the template
            // and the document type keep their earlier values.
            s.qvDisplayObject = d;
            s.bProfileChanged = false;
        });
        return tree;
    }
    }
    return common;
}

qv::redux::ReducerPtr<StateDict> AddProfileReducer::reducer(const QString& name) const {
    // As for the edit window, the copy keeps the handlers independent of this object's lifetime,
    // while the cloud rules stay shared with it.
    const auto self = std::make_shared<AddProfileReducer>(*this);
    return qv::redux::Reducer<StateDict>::make(
        name, [self](const StateTree& s, const Action& a) { return self->handleAction(s, a); }, {},
        [self](const StateTree& s, const Action& a) { return self->initialState(s, a); });
}

} // namespace qv::profiles
