/*
 * Opens, syncs and closes the profile windows by rewriting their slices of the state tree. The
 * functions in window_states take the tree by value and return it changed, or as it came when a
 * slice they need is missing or of another type. The add and edit windows are built from the
 * common slice's selected device and profiles, and openEdit also needs the scan window's slice.
 * The detail window then works on the display object of the window that opened it and holds a copy
 * from the moment of opening. detailOK hands the edited object to that opener, while closeDetail
 * puts the copy back, so openDetail has to come before either.
 */
#include "qv/profiles/store/WindowStates.h"

#include "SliceChanges.h"

#include "qv/profiles/Lookups.h"

namespace qv::profiles {

// A missing DocType and a stored 0 both give 1, so callers never get 0; a stored 3 stays 3.
qint64 initialDocType(const QVDisplayObject& displayObject) {
    const qint64 type = displayObject.DocType ? displayObject.DocType->value : 0;
    return type != 0 ? type : 1;
}

// The result follows the order of the device's entries, not that of `profiles`. Entries b, a, x
// against profiles a, b give b, a: an entry without a profile is dropped, and an ID listed twice
// gives its profile twice.
QList<QVProfile> deviceProfileList(const QVDevice& device, const QList<QVProfile>& profiles) {
    QList<QVProfile> list;
    for (const QVProfileSimple& entry : device.Profiles) {
        const auto found = std::find_if(profiles.begin(), profiles.end(),
                                        [&](const QVProfile& p) { return p.ProfileID == entry.ID; });
        if (found != profiles.end()) list << *found;
    }
    return list;
}

std::optional<QVProfile> selectProfileForDeleted(const QList<QVProfile>& mainProfile, qsizetype didIndex,
                                                 const std::function<bool(const QVProfile&)>& createdByUser) {
    // An index equal to the size is allowed: it is the position just past the end, where only the
    // backward search below can find something. With three profiles, index 3 skips the forward
    // loop and starts the backward one at 2.
    if (didIndex < 0 || didIndex > mainProfile.size()) return std::nullopt;
    const auto qualifies = [&](const QVProfile& p) {
        const qint64 d = p.Destination;
        return d == 0 || d == 1 || d == 4 || !(createdByUser && createdByUser(p));
    };
    // Profiles at or after the position come first, nearest first; those before it are tried only
    // when none of these qualifies.
    for (qsizetype i = didIndex; i < mainProfile.size(); ++i)
        if (qualifies(mainProfile[i])) return mainProfile[i];
    for (qsizetype i = didIndex - 1; i >= 0; --i)
        if (qualifies(mainProfile[i])) return mainProfile[i];
    // No qualifying profile: the one at the position, when there is one.
    if (didIndex < mainProfile.size()) return mainProfile[didIndex];
    return std::nullopt;
}

// The object passed in is shared with the caller, not copied; only displayObjectCopy is separate
// from it.
DetailProfileState DetailProfileState::make(UIError errorData, QSharedPointer<QVDisplayObject> displayObject,
                                            QVProfileWndID profileWndID, qint64 docType, qint64 deviceType,
                                            QVProfile profileInfo, qint64 sheetWndID,
                                            DetailMessageButtons msgMode, bool bWaitControlShow) {
    DetailProfileState d;
    d.errorData = std::move(errorData);
    // A null object is replaced before the next line dereferences it.
    d.displayObject = displayObject ? displayObject : QSharedPointer<QVDisplayObject>::create();
    d.displayObjectCopy = d.displayObject->copy();
    d.profileWndID = profileWndID;
    d.docType = docType;
    d.deviceType = deviceType;
    d.profileInfo = std::move(profileInfo);
    d.sheetWndID = sheetWndID;
    d.msgMode = std::move(msgMode);
    d.bWaitControlShow = bWaitControlShow;
    return d;
}

// Document type 1 is also what initialDocType falls back to.
DetailProfileState DetailProfileState::fresh() {
    return make(UIError{}, QSharedPointer<QVDisplayObject>::create(), QVProfileWndID::none, 1, 0, QVProfile(),
                0, DetailMessageButtons{QStringLiteral("IDS_MSG_YES"), QStringLiteral("IDS_MSG_NO")}, false);
}

// The error, the buttons and displayObjectCopy take no part, so states that differ only in those
// compare equal.
bool operator==(const DetailProfileState& a, const DetailProfileState& b) {
    // The same pointer, or two nulls, is equal without looking inside; two different objects are
    // compared by content, and one null against an object is unequal.
    const bool sameObject =
        a.displayObject == b.displayObject ||
        (a.displayObject && b.displayObject && a.displayObject->isEqual(b.displayObject.get()));
    return sameObject && a.profileWndID == b.profileWndID && a.docType == b.docType &&
           a.deviceType == b.deviceType && a.profileInfo == b.profileInfo && a.sheetWndID == b.sheetWndID &&
           a.bWaitControlShow == b.bWaitControlShow;
}

namespace window_states {

namespace {

using slices::modifySlice;

const QString kCommonKey = QString::fromLatin1(kProfileCommonKey);
const QString kScanView = QStringLiteral("ScanView");
const QString kAddProfile = QStringLiteral("AddProfile");
const QString kEditProfile = QStringLiteral("EditProfile");
const QString kDetailWindow = QStringLiteral("DetailWindow");

// In these modes openEdit picks its profile from the current user's profiles only and sorts the
// window's list.
bool isSingleMode(const QVDevice& d) {
    return d.DeviceMode == 2 || d.DeviceMode == 3;
}

// Never returns null, even when copy() itself gives nothing, so the result can be dereferenced
// unchecked.
QSharedPointer<QVDisplayObject> copyOrEmpty(const QSharedPointer<QVDisplayObject>& object) {
    auto copy = object ? object->copy() : QSharedPointer<QVDisplayObject>();
    return copy ? copy : QSharedPointer<QVDisplayObject>::create();
}

// Both objects are set here because applyDisplaySetup does not run when no profile is chosen, and
// the window would otherwise hold null pointers.
EditProfileState freshEditState() {
    EditProfileState e;
    e.qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    e.qvDisplayObjectCopy = QSharedPointer<QVDisplayObject>::create();
    return e;
}

// The chosen profile shown on scanner `device`.
void applyDisplaySetup(EditProfileState& e, const QVProfile& p, const QVDevice& device,
                       const ProfileOwnerCheck& mine) {
    // The conversion can give null, and the object is dereferenced just below, so an empty one
    // stands in for it.
    auto shown = NSProfileMethods::shared().profileST2DisplayObject(device.DeviceType, p, false, false);
    if (!shown) shown = QSharedPointer<QVDisplayObject>::create();
    e.qvDisplayObject = shown;
    e.uiError = UIError{QVProfileCommon::checkProfileByApp(p, *shown), {}};
    e.qvDisplayObjectCopy = copyOrEmpty(shown);
    e.bCreateByUser = mine && mine(p.UserID, p.Destination);
    e.nAutoDocType = initialDocType(*shown);
}

// An empty check answers no instead of being called. The check is captured by value, so the
// wrapper does not depend on the caller's reference.
CreatedByUser ownerCheck(const ProfileOwnerCheck& mine) {
    return [mine](const QString& user, qint64 destination) { return mine && mine(user, destination); };
}

struct CommonParts {
    QVDevice device;
    QList<QVProfile> profiles;
};
// Gives both parts or nothing: a slice in which either the device or the profile list cannot be
// read counts as no slice.
std::optional<CommonParts> selectedAndAll(const StateDict& tree) {
    const auto slice = QVProfileCommon::getCommonState(tree);
    if (!slice) return std::nullopt;
    const auto device = deviceFrom(slice->value(QLatin1String(COMMON_KEY_SELECTDEVICE)));
    const auto profiles = profilesFrom(slice->value(QLatin1String(COMMON_KEY_PROFILES)));
    if (!device || !profiles) return std::nullopt;
    return CommonParts{*device, *profiles};
}

// Runs `change` on the add or the edit window's display fields, named by `activeID`.
template <class F> StateDict modifyOpener(StateDict tree, QVProfileWndID activeID, F&& change) {
    // Both window states have these three fields, so one `change` serves either. It gets
    // references into the state that modifySlice puts back, so assigning to them is enough.
    if (activeID == QVProfileWndID::AddProfile)
        return modifySlice<AddProfileState>(std::move(tree), kAddProfile, [&](AddProfileState& s) {
            change(s.qvDisplayObject, s.bProfileChanged, s.nAutoDocType);
        });
    if (activeID == QVProfileWndID::EditProfile)
        return modifySlice<EditProfileState>(std::move(tree), kEditProfile, [&](EditProfileState& s) {
            change(s.qvDisplayObject, s.bProfileChanged, s.nAutoDocType);
        });
    return tree;
}

} // namespace

StateDict openAdd(StateDict tree) {
    const auto parts = selectedAndAll(tree);
    if (!parts) return tree;
    AddProfileState s;
    s.qvDisplayObject =
        NSProfileMethods::shared().createDisplayObjectWithoutTemplate(parts->device.DeviceType);
    if (!s.qvDisplayObject) s.qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    s.qvDisplayObjectCopy = copyOrEmpty(s.qvDisplayObject);
    s.nAutoDocType = initialDocType(*s.qvDisplayObject);
    s.qvDevice = parts->device;
    s.qvAllProfiles = parts->profiles;
    s.qvSelectProfiles = deviceProfileList(parts->device, parts->profiles);
    // Replaces any earlier add slice, so opening the window again starts from a clean state.
    tree.insert(kAddProfile, QVariant::fromValue(s));
    return tree;
}

StateDict openEdit(StateDict tree, const ProfileOwnerCheck& mine) {
    const auto parts = selectedAndAll(tree);
    if (!parts || tree.value(kScanView).userType() != qMetaTypeId<ScanViewState>()) return tree;
    const ScanViewState scan = tree.value(kScanView).value<ScanViewState>();
    QVDevice device = parts->device;
    EditProfileState e = freshEditState();
    const QList<QVProfile> candidates =
        isSingleMode(device) ? filterCurrentUserProfile(scan.profiles, ownerCheck(mine)) : scan.profiles;
    if (!candidates.isEmpty()) {
        // The scanner's current profile may not be among the candidates, for instance when it
        // belongs to another user in single mode. With current p9 and candidates p1, p2, the
        // window opens on p1.
        auto chosen = findProfile(candidates, device.CurrentProfileID);
        if (!chosen) {
            chosen = candidates.first();
            // Changes only the local copy of the device, which goes into the edit slice; the
            // common slice keeps its current profile.
            device.CurrentProfileID = chosen->ProfileID;
        }
        applyDisplaySetup(e, *chosen, device, mine);
    }
    // With no candidates this is still the scanner's current ID, while the display objects stay
    // empty.
    e.selectProfileID = device.CurrentProfileID;
    e.qvAllProfiles = parts->profiles;
    // Built from the scan window's full list, not from the candidates, so profiles that cannot be
    // preselected are still listed.
    e.mainProfile = isSingleMode(device) ? sortProfile(scan.profiles, ownerCheck(mine)) : scan.profiles;
    e.qvDevice = device;
    tree.insert(kEditProfile, QVariant::fromValue(e));
    return tree;
}

StateDict editFromDeleteWnd(StateDict tree, const ProfileOwnerCheck& mine,
                            const std::optional<QVComSetting>& common) {
    const auto parts = selectedAndAll(tree);
    if (!parts || tree.value(kEditProfile).userType() != qMetaTypeId<EditProfileState>()) return tree;
    // Only the selection is carried over from the old state; the rest is rebuilt from the common
    // slice.
    const EditProfileState old = tree.value(kEditProfile).value<EditProfileState>();
    EditProfileState e = freshEditState();
    e.qvAllProfiles = parts->profiles;
    e.mainProfile = sortProfile(deviceProfileList(parts->device, parts->profiles), ownerCheck(mine));
    // The old selection survives only if it is still listed and belongs to the current user. If b
    // was selected and is gone, and the sorted list is a, c with both owned by the user in
    // `common`, the selection becomes a.
    if (findProfile(filterCurrentUserProfile(e.mainProfile, ownerCheck(mine)), old.selectProfileID)) {
        e.selectProfileID = old.selectProfileID;
    } else if (common) {
        const auto owned = std::find_if(e.mainProfile.begin(), e.mainProfile.end(),
                                        [&](const QVProfile& p) { return p.UserID == common->UserID; });
        if (owned != e.mainProfile.end()) e.selectProfileID = owned->ProfileID;
    }
    // A selection that matches no profile leaves the empty display objects from freshEditState.
    if (const auto shown = findProfile(parts->profiles, e.selectProfileID))
        applyDisplaySetup(e, *shown, parts->device, mine);
    e.qvDevice = parts->device;
    tree.insert(kEditProfile, QVariant::fromValue(e));
    return tree;
}

StateDict openDetail(StateDict tree, const WndActionParam& p) {
    if (!QVProfileCommon::getCommonState(tree)) return tree;
    DetailProfileState d;
    d.msgMode = DetailMessageButtons{QStringLiteral("IDS_MSG_YES"), QStringLiteral("IDS_MSG_NO")};
    if (p.activeID == QVProfileWndID::EditProfile) {
        if (tree.value(kEditProfile).userType() != qMetaTypeId<EditProfileState>()) return tree;
        const auto e = tree.value(kEditProfile).value<EditProfileState>();
        // This shares the opener's object, so edits made through it reach the opener at once. That
        // is why closeDetail needs the copy taken below to undo them.
        d.displayObject = e.qvDisplayObject;
        d.docType = e.nAutoDocType;
        d.deviceType = e.qvDevice.DeviceType;
        d.profileInfo = findProfile(e.qvAllProfiles, e.selectProfileID).value_or(QVProfile());
    } else if (p.activeID == QVProfileWndID::AddProfile) {
        if (tree.value(kAddProfile).userType() != qMetaTypeId<AddProfileState>()) return tree;
        const auto a = tree.value(kAddProfile).value<AddProfileState>();
        d.displayObject = a.qvDisplayObject;
        d.docType = a.nAutoDocType;
        d.deviceType = a.qvDevice.DeviceType;
        d.profileInfo = a.selectTemplate.Profile;
    } else {
        return tree;
    }
    if (!d.displayObject) d.displayObject = QSharedPointer<QVDisplayObject>::create();
    // Must be taken before the window edits anything, since this is the state closeDetail
    // restores.
    d.displayObjectCopy = copyOrEmpty(d.displayObject);
    d.profileWndID = p.activeID;
    tree.insert(kDetailWindow, QVariant::fromValue(d));
    return tree;
}

// The opener is named by p.activeID, not by the stored profileWndID, so the caller must pass the
// ID that openDetail was given. The changed flag and document type are left alone, and the detail
// slice stays in the tree.
StateDict closeDetail(StateDict tree, const WndActionParam& p) {
    if (tree.value(kDetailWindow).userType() != qMetaTypeId<DetailProfileState>()) return tree;
    const auto d = tree.value(kDetailWindow).value<DetailProfileState>();
    return modifyOpener(
        std::move(tree), p.activeID,
        [&](QSharedPointer<QVDisplayObject>& shown, bool&, qint64&) { shown = d.displayObjectCopy; });
}

StateDict detailOK(StateDict tree, const WndActionParam& p) {
    if (tree.value(kDetailWindow).userType() != qMetaTypeId<DetailProfileState>()) return tree;
    const auto d = tree.value(kDetailWindow).value<DetailProfileState>();
    // A window that edited a copy hands it over in the parameter; it replaces the slice's object.
    const auto edited = p.param.userType() == qMetaTypeId<DetailProfileState>()
                            ? p.param.value<DetailProfileState>().displayObject
                            : QSharedPointer<QVDisplayObject>();
    return modifyOpener(std::move(tree), p.activeID,
                        [&](QSharedPointer<QVDisplayObject>& shown, bool& changed, qint64& autoDocType) {
                            shown = edited ? edited : d.displayObject;
                            // Set on every OK, whether or not a value differs.
                            changed = true;
                            const qint64 type = shown && shown->DocType ? shown->DocType->value : 0;
                            // The automatic type only ever moves to 1: type 1 over 3 gives 1,
                            // while type 3 over 1 leaves 1. A missing DocType reads as 0 and
                            // changes nothing.
                            if (type != autoDocType && type == 1) autoDocType = 1;
                        });
}

StateDict setEditWait(StateDict tree, bool show) {
    return modifySlice<EditProfileState>(std::move(tree), kEditProfile,
                                         [&](EditProfileState& s) { s.bWaitControlShow = show; });
}

StateDict setScanWait(StateDict tree, bool show) {
    return modifySlice<ScanViewState>(std::move(tree), kScanView,
                                      [&](ScanViewState& s) { s.bWaitControllerShow = show; });
}

StateDict setScanDeviceState(StateDict tree, qint64 state, const std::optional<QList<QVDevice>>& devices) {
    return modifySlice<ScanViewState>(std::move(tree), kScanView, [&](ScanViewState& s) {
        s.deviceState = state;
        // No list keeps the present devices; an empty list clears them.
        if (devices) s.devices = *devices;
    });
}

StateDict syncScanView(StateDict tree, const QList<QVDevice>& devices, const QList<QVProfile>& profiles,
                       const std::optional<QString>& accountID, bool refresh) {
    return modifySlice<ScanViewState>(std::move(tree), kScanView, [&](ScanViewState& s) {
        // Stored before the checks below, so the device list is refreshed even when the selected
        // scanner or its current profile is not found.
        s.devices = devices;
        if (accountID) s.accountId = *accountID;
        const auto scanner = std::find_if(devices.begin(), devices.end(), [&](const QVDevice& d) {
            return d.DeviceSerialNo == s.selectDeviceID;
        });
        // Without the selected scanner, the profiles and display object stay as they were.
        if (scanner == devices.end()) return;
        s.profiles = deviceProfileList(*scanner, profiles);
        const auto current = std::find_if(s.profiles.begin(), s.profiles.end(), [&](const QVProfile& p) {
            return p.ProfileID == scanner->CurrentProfileID;
        });
        // The new profile list is kept, but the display object still shows the earlier profile.
        if (current == s.profiles.end()) return;
        const QString shownID = s.displayObject && s.displayObject->ProfileID
                                    ? s.displayObject->ProfileID->strValue.value_or(QString())
                                    : QString();
        const QVDestination kind = NSProfileMethods::distinguishProfileType(*current);
        // The present object is kept where possible, since it holds the settings made in the scan
        // window and a rebuild replaces them. With a shown and still current, a folder profile and
        // no refresh, nothing is rebuilt; if b becomes current, it is.
        const bool rebuild = shownID.isEmpty() || shownID != scanner->CurrentProfileID ||
                             kind == QVDestination::Destination_Service ||
                             kind == QVDestination::Destination_QVCloud || refresh;
        if (!rebuild) return;
        NSProfileMethods& engine = NSProfileMethods::shared();
        s.displayObject = engine.profileST2DisplayObject(scanner->DeviceType, *current, false, false);
        s.nHawthornType = engine.isArabicOC() ? 2 : 1;
    });
}

} // namespace window_states

} // namespace qv::profiles
