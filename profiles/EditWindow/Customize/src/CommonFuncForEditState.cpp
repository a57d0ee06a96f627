/*
 * Fills the edit window's state from the selected profile and tells whether a state change brought
 * an error worth reporting. Both parts work on values handed in; the error test compares the
 * window status of the old and the new state tree.
 */
#include "qv/profiles/edit/CommonFuncForEdit.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/store/QVProfileCommon.h"

namespace qv::profiles {

// `e.qvDevice` must be set beforehand, as its device type steers the conversion. A network-folder
// profile leaves `e.uiError` as it was.
void CommonFuncForEdit::getEditProfileState(EditProfileState& e, const QVProfile& selectProfile) {
    NSProfileMethods& rules = NSProfileMethods::shared();
    const qint64 deviceType = e.qvDevice.DeviceType;
    e.selectProfileID = selectProfile.ProfileID;
    QSharedPointer<QVDisplayObject> shown;
    if (selectProfile.Destination == static_cast<qint64>(QVDestination::Destination_NetworkFolder)) {
        // The request flag is set on a copy, so the caller's profile stays unchanged.
        QVProfile asked = selectProfile;
        asked.SNetworkFolderInfo.IsRequestAuth = 1;
        shown = rules.profileST2DisplayObject(deviceType, asked, false, false);
        if (!shown) shown = QSharedPointer<QVDisplayObject>::create();
    } else {
        shown = rules.profileST2DisplayObject(deviceType, selectProfile, false, false);
        if (!shown) shown = QSharedPointer<QVDisplayObject>::create();
        e.uiError = UIError{QVProfileCommon::checkProfileByApp(selectProfile, *shown), {}};
    }
    e.qvDisplayObject = shown;
    if (auto copy = shown->copy()) e.qvDisplayObjectCopy = copy;
    e.nAutoDocType = initialDocType(*shown);
}

namespace {
std::optional<WndActionParam> statusOf(const std::optional<qv::redux::StateDict>& state) {
    if (!state) return std::nullopt;
    return QVProfileCommon::getCurrentWndState(state);
}
// A variant of any other type counts as no state, which `commonHaveError` takes as no error.
std::optional<qv::redux::StateDict> treeOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<qv::redux::StateDict>()) return v.value<qv::redux::StateDict>();
    return std::nullopt;
}
} // namespace

// True when the new status has an error and differs from the old one, so an unchanged status is
// not reported twice.
bool CommonFuncForEdit::commonHaveError(const std::optional<qv::redux::StateDict>& oldState,
                                        const std::optional<qv::redux::StateDict>& newState) {
    const auto now = statusOf(newState);
    if (!now || !now->error) return false;
    const auto before = statusOf(oldState);
    return !before || !(*before == *now);
}

bool CommonFuncForEdit::commonHaveError(const QVariant& oldState, const QVariant& newState) {
    return commonHaveError(treeOf(oldState), treeOf(newState));
}

} // namespace qv::profiles
