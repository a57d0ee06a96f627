#pragma once

// The profile windows' actions that ask the scan daemon for a change: saving an edit, a changed
// service, a copy, a deletion and the two imports, the scan window's scanner choice, scanner change
// and scan. Each body changes a copy of the store's state, sends the result to the daemon and
// resolves with the daemon's code, the changed common slice and its own payload; the common reducer
// folds them. Requests that change profiles go to the daemon one at a time, each from the state
// after the one before.

#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/ManagementCodes.h"

#include "QVReduxKit/Action.h"

#include <functional>

namespace qv {
class Clock;
}
#include <memory>

namespace qv::profiles {

using qv::redux::StateDict;

// What the cloud side says about a profile change and adds to a cloud profile before it is saved.
// The default tells the kinds apart by destination (service and cloud, network folder, the others)
// and adds nothing.
class ProfileCloudUtility {
public:
    virtual ~ProfileCloudUtility() = default;
    virtual QVUpdateProfileType checkProfileDestination(const QVDisplayObject& newData,
                                                        const QVProfile& oldData) const;
    // False when the profile cannot be saved as a cloud profile.
    virtual bool setCloudProfileInfoToSave(QVProfile& /*profile*/, const QVDevice& /*selectDevice*/) const {
        return true;
    }
    // The cloud service's default profile.
    virtual bool isDefaultSP(const QVProfile& /*profile*/) const { return false; }
    // The signed-in account's id, when someone is signed in.
    virtual std::optional<QString> accountID() const { return std::nullopt; }
    // The signed-in account's user name and colour, when the cloud information has both.
    virtual std::optional<std::pair<QString, qint64>> accountUser() const { return std::nullopt; }
};

// The daemon requests of these actions; the default sends them through the task controller. Every
// callback runs once; `failed` gets the error's code.
class ProfileRequests {
public:
    using Code = std::function<void(qint64 code)>;
    using Failed = std::function<void(const QVariant& error)>;
    virtual ~ProfileRequests() = default;
    virtual void saveAll(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                         const std::optional<QString>& profileID, qint64 isForNPUse, Code done,
                         Failed failed);
    virtual void profileAndAppSave(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                                   const QList<QVCustomApplication>& appList, qint64 cusIndex, Code done,
                                   Failed failed);
    virtual void deviceProfileChange(const QString& serialNo, const QString& profileID,
                                     const std::optional<QVProfile>& profile, Code done, Failed failed);
    virtual void profileScan(const QVProfile& profile, qint64 needSync, Code done, Failed failed);
    // The reply as {"ErrorCode", "DeviceSerialNo", "Profiles", "Devices", "NoProfileNotice"}.
    virtual void profileDeviceChange(const QString& serialNo, std::function<void(const QVariantMap&)> done,
                                     Failed failed);
};

// Where the actions read the store's state and what they ask; the defaults are the profile store,
// the task controller and the default cloud side.
struct ProfileActionContext {
    std::function<StateTree()> state;
    std::shared_ptr<ProfileRequests> requests;
    std::shared_ptr<ProfileCloudUtility> cloud;
    // The copy's new settings folder, reserved (the suite's AppSettings folder unless set): its
    // five-digit name, or "" when none is free.
    std::function<QString(const QList<QVProfile>& profiles, const QString& userID)> reserveSettingsFolder;
    // A fresh profile id: 32 upper-case hexadecimal digits.
    std::function<QString()> newProfileID;
    // Whether the cloud service is in use ("UseQcloud" of the cloud information; false unless set).
    std::function<bool()> useQcloud;
    // Dispatches a follow-up action to the profile store (the store itself unless set).
    std::function<void(const qv::redux::ActionPtr&)> dispatch;
    // The clock of the follow-ups' pauses.
    std::shared_ptr<qv::Clock> clock;

    static ProfileActionContext& shared();
    // The context with every unset part taken from the defaults.
    ProfileActionContext completed() const;
};

class ProfileCommonActionCreator {
public:
    using DisplayPtr = QSharedPointer<QVDisplayObject>;

    // ---- saves (resolve: (code, common slice, payload))
    static qv::redux::ActionPtr applyEditProfileAction(const DisplayPtr& qvDisplayObject,
                                                       const QList<QVProfile>& mainProfiles,
                                                       const QList<QVProfile>& allProfiles,
                                                       qint64 isForNPUse);
    static qv::redux::ActionPtr saveProfileForServiceChange(const DisplayPtr& qvDisplayObject,
                                                            const QList<QVProfile>& mainProfiles,
                                                            const QList<QVProfile>& allProfiles,
                                                            QVProfileWndID profileWndID);
    static qv::redux::ActionPtr copyProfileAction(const DisplayPtr& qvDisplayObject,
                                                  const QList<QVProfile>& mainProfiles,
                                                  const QList<QVProfile>& allProfiles,
                                                  const QString& profileName, const QString& newCPID,
                                                  qint64 profileRevision);
    static qv::redux::ActionPtr deleteProfileAction(const QString& profileID,
                                                    const QList<QVProfile>& mainProfiles,
                                                    const QList<QVProfile>& allProfiles);
    static qv::redux::ActionPtr importProfileFromFileAction(const QList<QVProfile>& allProfiles,
                                                            const QVDevice& selectDevice,
                                                            const QList<QVDevice>& devices,
                                                            const QVComSetting& comSetting, bool bFromScan);
    static qv::redux::ActionPtr importProfileFromDeviceAction(const QList<QVProfile>& allProfiles,
                                                              const QVDevice& selectDevice,
                                                              const QList<QVDevice>& devices, bool bFromScan);

    // The edit window's Save, which merges the form into the lists itself: the slice's "Profiles"
    // and "Devices" go to the daemon in turn with the other profile-changing requests. `done` gets
    // the daemon's code, `failed` the error's code when nothing could be sent (or the slice has no
    // lists); one of them is called once.
    static void saveEditedLists(const QVariantMap& slice, const std::optional<QString>& profileID,
                                qint64 isForNPUse, ProfileRequests::Code done,
                                ProfileRequests::Failed failed);

    // ---- the scan window
    // Makes `profileID` the selected scanner's current profile: fulfilled at once with (0, common
    // slice, found), then the daemon is told; its refusal is logged.
    static qv::redux::ActionPtr saveScanDeviceAction(const std::optional<QString>& profileID,
                                                     const std::optional<QVProfile>& profile);
    // Pending 1, then the daemon's reply (see ProfileRequests::profileDeviceChange) or the error; a
    // cloud-capable scanner switched to while the cloud is in use then has its cloud profiles merged.
    static qv::redux::ActionPtr changeDeviceAction(const QString& serialNo);
    // The scan window's settings written into its profile, which the daemon scans with: fulfilled
    // with (code, profile); without a profile to scan "QVprofileScanFailed" is posted instead.
    static qv::redux::ActionPtr doScanAction(qint64 needSync);

    // ---- the tree updates the actions make on their copy of the state; each leaves the slice as
    // it was when an entry it needs is missing.
    static QVariantMap updateCommonStateForSaveEdit(const StateDict& tree, QVariantMap slice,
                                                    QVDisplayObject& qvDisplayObject,
                                                    const QList<QVProfile>& mainProfiles,
                                                    const QList<QVProfile>& allProfiles,
                                                    const ProfileCloudUtility& cloud);
    static QVariantMap updateCommonStateForServiceChange(QVariantMap slice, QVDisplayObject& qvDisplayObject,
                                                         const QList<QVProfile>& mainProfiles,
                                                         const QList<QVProfile>& allProfiles,
                                                         const ProfileCloudUtility& cloud);
    // `newProfile` receives the copy when it was added.
    static QVariantMap updateCommonStateForCopyProfile(
        const StateDict& tree, QVariantMap slice, QVDisplayObject& qvDisplayObject,
        const QList<QVProfile>& mainProfiles, const QList<QVProfile>& allProfiles, const QString& profileName,
        const QString& newCPID, qint64 profileRevision, const ProfileActionContext& context,
        std::optional<QVProfile>* newProfile = nullptr);
    static QVariantMap updateCommonStateForDeleteProfile(const StateDict& tree, QVariantMap slice,
                                                         const QString& selectProfileID,
                                                         const QList<QVProfile>& mainProfiles);
    static QVariantMap updateCommonStateForImpProfile(QVariantMap slice, const QList<QVProfile>& allProfiles,
                                                      const QVDevice& selectDevice,
                                                      const QList<QVDevice>& devices,
                                                      const std::optional<QVComSetting>& comSetting);
    struct SaveScanDevice {
        std::optional<QVariantMap> slice;
        std::optional<QVDevice> device;
        std::optional<bool> found;
    };
    static SaveScanDevice updateCommonStateForSaveScanDevice(const StateDict& tree,
                                                             const std::optional<QString>& profileID);
    // The scan window's display object written into its profile: the changed slice and the profile.
    static std::pair<std::optional<QVariantMap>, std::optional<QVProfile>>
    updateCommonStateForSaveScanProfile(const StateDict& tree);

    // ---- updates other windows make to the profile windows' slices (ProfileTreeUpdates.cpp)
    // The preferences' profile list: the scan window's list and its shown save folder, and "Profiles".
    static StateDict updateCommonStateForPreferencesProfiles(StateDict tree,
                                                             const QList<QVProfile>& allProfiles);
    // New common settings merged into the stored ones, the user's profiles taking the new name and
    // colour; the scan window's profiles too when the name or a colour changed.
    static StateDict updateCommonStateForComSetting(StateDict tree, const QVComSetting& comSetting,
                                                    const ProfileCloudUtility& cloud = ProfileCloudUtility());
    static StateDict updateSubStateForComSetting(StateDict tree, const QVComSetting& comSetting,
                                                 const ProfileCloudUtility& cloud = ProfileCloudUtility());
    // The daemon's scanner list after a scanner was forgotten: a selection no longer listed leaves
    // the scan window without profiles and both states disconnected (4).
    static StateDict updateStateForDeviceSetting(StateDict tree, const QList<QVDevice>& devices,
                                                 const QVSelectDevice& selection,
                                                 const QList<QVProfile>& allProfiles);
    // A profile whose cloud information was fetched for editing: pending with the window, then
    // fulfilled with (profile, old id, window).
    static qv::redux::ActionPtr saveCloudProfileAndUpdateEditState(const QVProfile& profile,
                                                                   const QString& oldProfileID,
                                                                   QVProfileWndID windowID);
    // The owner refresh of one profile after the common settings changed.
    static QVProfile refreshOwner(const StateDict& tree, const QVProfile& profile,
                                  const QVComSetting& comSetting, const ProfileCloudUtility& cloud);

    // Waits for the profile-changing requests before it (tests: the gate is idle again).
    static bool saveGateIdle();
};

} // namespace qv::profiles
