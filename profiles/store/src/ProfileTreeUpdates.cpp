// Changes other windows make to the profile windows' slices: the preferences' profiles, common
// settings and scanner list.

#include "qv/profiles/store/ProfileActionCreator.h"

#include "SliceChanges.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/profiles/Lookups.h"
#include "qv/profiles/ProfileMethods.h"

namespace qv::profiles {

namespace {

using slices::modifyCommon;

const QString kCommon = QString::fromLatin1(kProfileCommonKey);
const QString kScan = QStringLiteral("ScanView");

QLatin1String key(const char* k) {
    return QLatin1String(k);
}

// The tree is moved in and the changed one returned, so callers must go on with the result.
template <class F> StateDict modifyScan(StateDict tree, F&& change) {
    return slices::modifySlice<ScanViewState>(std::move(tree), kScan, std::forward<F>(change));
}

// Searching the scanner's own list rather than all profiles means a current ID that is not in that
// list gives no profile.
std::optional<QVProfile> currentOf(const QVDevice& device, const QList<QVProfile>& list) {
    return findProfile(list, device.CurrentProfileID);
}

} // namespace

// Brings profiles changed in the preferences into both slices. The scan view gets only its
// selected scanner's share, the common slice the complete list.
StateDict
ProfileCommonActionCreator::updateCommonStateForPreferencesProfiles(StateDict tree,
                                                                    const QList<QVProfile>& allProfiles) {
    tree = modifyScan(std::move(tree), [&](ScanViewState& s) {
        const auto found = std::find_if(s.devices.begin(), s.devices.end(), [&](const QVDevice& d) {
            return d.DeviceSerialNo == s.selectDeviceID;
        });
        // If the selected scanner is not listed, the scan view stays as it was, but the common
        // slice below is still updated.
        if (found == s.devices.end()) return;
        s.profiles = deviceProfileList(*found, allProfiles);
        const auto current = currentOf(*found, s.profiles);
        if (!current || !s.displayObject) return;
        if (const auto fresh =
                NSProfileMethods::shared().profileST2DisplayObject(found->DeviceType, *current, false, false))
            // The shown object stays: every holder sees its new save folder.
            s.displayObject->SaveFolder = fresh->SaveFolder;
    });
    return modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(allProfiles));
    });
}

// Returns the profile with its owner's name and colour brought up to date, or unchanged if it does
// not belong to the current user. The first matching case decides where the two values come from.
QVProfile ProfileCommonActionCreator::refreshOwner(const StateDict& tree, const QVProfile& profile,
                                                   const QVComSetting& comSetting,
                                                   const ProfileCloudUtility& cloud) {
    if (!QVProfileCommon::isProfileCreateByUser(tree, profile.UserID, profile.Destination, std::nullopt,
                                                cloud.accountID()))
        return profile;
    QVProfile p = profile;
    if (p.Destination == 0 || p.Destination == 4 || cloud.isDefaultSP(p)) {
        p.UserName = comSetting.UserName;
        p.UserColor = comSetting.UserColor;
    } else if (const qint64 mode = QVProfileCommon::getDeviceMode(tree); mode == 2 || mode == 3) {
        // For example, a profile with Destination 2 that is no default SP, on a type 51 scanner in
        // mode 3, takes UserName and AccountColor from the settings. On another type in that mode
        // it takes UserColor.
        p.UserName = comSetting.UserName;
        p.UserColor =
            QVProfileCommon::getDeviceType(tree) == 51 ? comSetting.AccountColor : comSetting.UserColor;
    } else if (const auto account = cloud.accountUser()) {
        // Outside modes 2 and 3 the signed-in account supplies both values; without an account the
        // profile keeps its old ones.
        p.UserName = account->first;
        p.UserColor = account->second;
    }
    return p;
}

// Merges edited settings into the common slice and refreshes the owner of its profiles. The scan
// view follows only if a name or colour differs.
StateDict ProfileCommonActionCreator::updateCommonStateForComSetting(StateDict tree,
                                                                     const QVComSetting& comSetting,
                                                                     const ProfileCloudUtility& cloud) {
    bool changed = false;
    // The tree is moved into modifyCommon, so refreshOwner needs this copy to look up the user and
    // the scanner while the slice is being changed.
    const StateDict before = tree;
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        const auto stored = comSettingFrom(slice.value(key(COMMON_KEY_COMMON)));
        const auto profiles = profilesFrom(slice.value(key(COMMON_KEY_PROFILES)));
        // Without readable settings and profiles nothing is written, and changed stays false, so
        // the scan view is left alone too.
        if (!stored || !profiles) return;
        // These are the settings refreshOwner copies into profiles. A new Folder alone, for
        // instance, is stored but does not touch the scan view.
        changed = stored->UserColor != comSetting.UserColor || stored->UserName != comSetting.UserName ||
                  stored->AccountColor != comSetting.AccountColor;
        // The settings the preferences edit come from them; the others stay as the daemon gave them.
        QVComSetting merged = *stored;
        merged.UserName = comSetting.UserName;
        merged.UserColor = comSetting.UserColor;
        merged.Folder = comSetting.Folder;
        merged.OCRLang = comSetting.OCRLang;
        merged.ReceiptSetting = comSetting.ReceiptSetting;
        merged.CustomAppIndex = comSetting.CustomAppIndex;
        merged.ApplicationList = comSetting.ApplicationList;
        merged.AccountName = comSetting.AccountName;
        merged.AccountColor = comSetting.AccountColor;
        slice.insert(key(COMMON_KEY_COMMON), QVariant::fromValue(merged));
        QList<QVProfile> refreshed;
        for (const QVProfile& p : *profiles)
            refreshed << refreshOwner(before, p, comSetting, cloud);
        slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(refreshed));
    });
    if (changed) tree = updateSubStateForComSetting(std::move(tree), comSetting, cloud);
    return tree;
}

// Repeats the owner refresh on the scan view's own copies of the profiles, which a change to the
// common slice does not reach.
StateDict ProfileCommonActionCreator::updateSubStateForComSetting(StateDict tree,
                                                                  const QVComSetting& comSetting,
                                                                  const ProfileCloudUtility& cloud) {
    const StateDict before = tree;
    return modifyScan(std::move(tree), [&](ScanViewState& s) {
        for (QVProfile& p : s.profiles)
            p = refreshOwner(before, p, comSetting, cloud);
    });
}

// Takes over a new scanner list with its selection. Both slices are set from the same found
// record, so they agree on scanner and state.
StateDict ProfileCommonActionCreator::updateStateForDeviceSetting(StateDict tree,
                                                                  const QList<QVDevice>& devices,
                                                                  const QVSelectDevice& selection,
                                                                  const QList<QVProfile>& allProfiles) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const QVDevice& d) {
        return d.DeviceSerialNo == selection.DeviceSerialNo;
    });
    const bool listed = found != devices.end();
    tree = modifyCommon(std::move(tree), [&](QVariantMap& slice) {
        slice.insert(key(COMMON_KEY_PROFILES), QVariant::fromValue(allProfiles));
        slice.insert(key(COMMON_KEY_DEVICES), QVariant::fromValue(devices));
        if (listed) {
            slice.insert(key(COMMON_KEY_SELECTDEVICE), QVariant::fromValue(*found));
            slice.insert(key(COMMON_KEY_DEVICE_STATUS), selection.State);
        } else {
            // With the selection missing from the list only the status changes to 4; the selected
            // scanner stored in this slice is not overwritten.
            slice.insert(key(COMMON_KEY_DEVICE_STATUS), qint64(4));
        }
    });
    return modifyScan(std::move(tree), [&](ScanViewState& s) {
        s.devices = devices;
        // The scan view drops its profiles and selection here, so it cannot go on offering those
        // of a scanner that is no longer listed.
        if (!listed) {
            s.profiles.clear();
            s.selectDeviceID.clear();
            s.deviceState = 4;
            return;
        }
        s.profiles = deviceProfileList(*found, allProfiles);
        // Here the shown object is replaced as a whole, unlike in the preferences update, which
        // changes its save folder in place. If there is no current profile or no object can be
        // made from it, the previous one stays.
        if (const auto current = currentOf(*found, s.profiles))
            if (auto shown = NSProfileMethods::shared().profileST2DisplayObject(found->DeviceType, *current,
                                                                                false, false))
                s.displayObject = shown;
        s.selectDeviceID = selection.DeviceSerialNo;
        s.deviceState = selection.State;
    });
}

// Does no work of its own: it reports the window as pending, then resolves at once with profile,
// old ID and window, in that order. Both calls share one try block, so if progress throws, resolve
// is not reached.
qv::redux::ActionPtr ProfileCommonActionCreator::saveCloudProfileAndUpdateEditState(
    const QVProfile& profile, const QString& oldProfileID, QVProfileWndID windowID) {
    return qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(ProfileActionType::UpdateCloudProfile), kCommon, QVariant(), QVariant(), false,
        [=](const auto& progress, const auto& resolve, const auto&) {
            try {
                progress(QVariant::fromValue(windowID));
                resolve(
                    QVariantList{QVariant::fromValue(profile), oldProfileID, QVariant::fromValue(windowID)});
            } catch (...) {
            }
        });
}

} // namespace qv::profiles
