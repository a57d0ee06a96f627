#pragma once

// The reducer of the "ProfileCommon" slice. It is pure: each reduction returns the new tree and the
// effects it asks for (notifications, the scan window's message flag, the cloud's device record),
// which the store's client runs on the GUI thread once the new state is published.

#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Reducer.h"

#include <QList>

#include <functional>

namespace qv {
class Clock;
}
#include <memory>

namespace qv::profiles {

struct ProfileEffect {
    QString name; // for logs and tests
    std::function<void()> run;
};

struct ProfileReduction {
    StateTree state;
    QList<ProfileEffect> effects;
};

// What the reducer reads of the application and what its effects do; the defaults are an
// application without windows, tutorial or cloud.
class ProfileReducerEnvironment {
public:
    virtual ~ProfileReducerEnvironment() = default;
    virtual bool tutorialSwitch() const { return false; }
    // "UseQcloud" of the cloud information is true.
    virtual bool useQcloud() const { return false; }
    virtual bool isWizardRunning() const { return false; }
    virtual QString newUuid() const;
    // "AccountID" of the cloud information, when there is one.
    virtual std::optional<QString> cloudAccountID() const { return std::nullopt; }
    // Rebuilds the scan window's slice from the common slice; the scan window's reducer plugs in here.
    // Without a scan window the tree stays as it is.
    virtual qv::redux::StateDict initScanView(qv::redux::StateDict tree) const { return tree; }
    // Effects.
    virtual void setScanShowMessage() {}
    virtual void postNotification(const QString& /*name*/, const QVariantMap& /*info*/) {}
    // Closes, later on the GUI thread, the progress sheet of the indicator `indicator` when it shows.
    virtual void closeIndicator(QVProfileWndID /*indicator*/) {}
    virtual void cloudUpdateDevice(const QVDevice& /*device*/, qint64 /*scannerType*/,
                                   const QString& /*modelColor*/) {}
    // Starts the background merge of the cloud profiles (empty scanner id: every scanner).
    virtual void startMerge(const QString& /*deviceID*/, qint64 /*postType*/,
                            const QVariantMap& /*commonData*/) {}
    // The cloud merger's work on the tree being reduced; without the cloud the tree stays as it is.
    // One cloud profile merged for the edit or scan window: true when it was merged.
    virtual bool mergeSingleCloudProfile(qv::redux::StateDict& /*tree*/, const QVProfile& /*profile*/,
                                         const QString& /*oldProfileID*/, qint64 /*postType*/,
                                         QVProfileWndID /*windowID*/) {
        return false;
    }
    // The default service profiles updated from the cloud's answer `info`.
    virtual void updateDefaultSP(qv::redux::StateDict& /*tree*/, const QVariant& /*info*/,
                                 qint64 /*postType*/) {}
    // A scanner was switched on while `windowID` is current: starts the cloud merge of its profiles
    // when the window, the scanner and the application allow one.
    virtual void mergeForDeviceOn(qint64 /*windowID*/, const QList<QVDevice>& /*devices*/,
                                  const QString& /*serialNo*/, qint64 /*deviceState*/,
                                  const QVariantMap& /*newCommonState*/) {}
    // The edit window selects the profile the deletion chose on its own; the scan window re-checks its
    // add and edit state (a cloud profile was chosen on a cloud-capable scanner).
    virtual void setEditAutoSelAfterDelete() {}
    virtual void setScanAddEditCheck() {}
    // Hands merged profiles and scanners to the scan daemon, which keeps them.
    virtual void saveAllForQCloud(const QList<QVProfile>& /*profiles*/, const QList<QVDevice>& /*devices*/,
                                  const std::optional<QVComSetting>& /*common*/) {}
    // A copied profile's settings folder takes the source's files (the suite's AppSettings folder).
    virtual void copyAppSettingsFolder(const QString& from, const QString& to);
};

// Copies the files of settings folder `from` into `to` under `root`, keeping files `to` already
// has; both must be five-digit folder names. False (and logged) when the source is missing or a
// copy fails.
bool copyAppSettingsFiles(const QString& root, const QString& from, const QString& to);

class ProfileCommonReducer {
public:
    using EffectSink = std::function<void(QList<ProfileEffect> effects)>;

    explicit ProfileCommonReducer(std::shared_ptr<ProfileReducerEnvironment> environment = nullptr);

    // The framework's Init adds an empty "ProfileCommon" to a tree without one.
    StateTree initialState(const StateTree& state, const qv::redux::Action& action) const;
    ProfileReduction handleAction(const StateTree& state, const qv::redux::Action& action) const;
    // The store's reducer keyed "ProfileCommon"; the effects of each reduction go to `sink`.
    qv::redux::ReducerPtr<qv::redux::StateDict> reducer(EffectSink sink) const;

    // The error report of a failed request stored as the window state; the tree unchanged when the
    // error is none to report (0, an error of code 0, or the wizard running).
    qv::redux::StateDict handlerError(qv::redux::StateDict tree, const QVariant& error, bool isCloseWnd,
                                      QList<ProfileEffect>& effects) const;

    // The merge result of one scanner (payload: scanner, profiles, optional common settings) written
    // into the common slice while the scan window is current; the save for the daemon is an effect.
    qv::redux::StateDict syncForMerge(qv::redux::StateDict tree, const QVariant& payload,
                                      QList<ProfileEffect>& effects) const;
    // Whether a scanner's state change starts a cloud merge: the scan window, a listed scanner of a
    // merge-capable model, the cloud in use, neither the wizard nor the Wi-Fi tool running.
    static bool shouldMergeCloudProfiles(qint64 windowID, const QList<QVDevice>& devices,
                                         const QString& serialNo, bool useQcloud, bool wizardRunning,
                                         bool wifiToolRunning);

    // The promise action that starts a cloud merge: progress 0, then, half a second later on `clock`
    // (off the dispatching thread), fulfilled with (serial number, device state, common state).
    static qv::redux::ActionPtr mergeCloudProfileAction(const QString& serialNo, qint64 deviceState,
                                                        const QVariantMap& newCommonState,
                                                        std::shared_ptr<qv::Clock> clock);

    // The scanner state stored in the common slice and the scan window's slice; anything but an
    // integer changes nothing.
    static qv::redux::StateDict updateDeviceStatus(qv::redux::StateDict tree, const QVariant& state);
    // A scanner's state change: (state, scanners, selected scanner) as a dictionary ("State",
    // "Devices", "Device") or a list; the lists replace the stored ones only when both are given.
    static qv::redux::StateDict updateDeviceStatusWithDevs(qv::redux::StateDict tree,
                                                           const QVariant& payload);
    // A scanner switched on: ("Devices", "SelectDevice", optional "Profiles", "WindowID").
    qv::redux::StateDict updateDeviceOn(qv::redux::StateDict tree, const QVariant& payload,
                                        QList<ProfileEffect>& effects) const;
    // A cloud profile's update fulfilled with (profile, old profile id, window): merged into the edit
    // or scan window, the wait off, and from the scan window the edit window opened on it when the
    // merge took it.
    qv::redux::StateDict updateCloudProfile(qv::redux::StateDict tree, const QVariant& payload) const;

    // The daemon's answer to a deletion: (code, saved common data, (deleted id, main profiles, all
    // profiles), optional cloud answers {"CloudUsable", "MailEmpty"} that the request resolved for
    // the profile shown next). Stores the common data and chooses the edit window's next profile.
    qv::redux::StateDict updateCommonStateForDeleteProfile(qv::redux::StateDict tree, const QVariant& payload,
                                                           QList<ProfileEffect>& effects) const;
    // The daemon's answer to a scanner change {"ErrorCode", "DeviceSerialNo", "Profiles", "Devices",
    // "NoProfileNotice"}: the scanner becomes the selected one and the scan window's slice is rebuilt
    // for it; code 5 marks it disconnected first, any other code but 0 is reported and changes nothing.
    qv::redux::StateDict changedDevice(qv::redux::StateDict tree, const QVariant& payload,
                                       QList<ProfileEffect>& effects) const;
    // ---- the daemon's answers to saves and scans (ProfileSaveResults.cpp); payloads are lists:
    // apply edit (code, common data, display object); copy (code, common data, (copy, source));
    // cloud save (code, common data, display object, window); import (code, common data, from-scan);
    // scanner choice (code, common data, current-profile-changed); scan (code, profile); new profiles
    // (profiles, selected scanner, scanners, window); conversion (scanners, profiles, settings).
    qv::redux::StateDict updateCommonStateForApplyEdit(qv::redux::StateDict tree, const QVariant& payload,
                                                       QList<ProfileEffect>& effects) const;
    qv::redux::StateDict updateCommonStateForCopyProfile(qv::redux::StateDict tree, const QVariant& payload,
                                                         QList<ProfileEffect>& effects) const;
    qv::redux::StateDict updateCommonStateForSaveToQCloud(qv::redux::StateDict tree, const QVariant& payload,
                                                          QList<ProfileEffect>& effects) const;
    qv::redux::StateDict updateCommonStateForImpProfile(qv::redux::StateDict tree, const QVariant& payload,
                                                        QList<ProfileEffect>& effects) const;
    qv::redux::StateDict errorForImpProfile(qv::redux::StateDict tree, const QVariant& error,
                                            QList<ProfileEffect>& effects) const;
    // The code a rejected import reports: the error's own, else the import failure's.
    static qint64 importRejectionCode(const QVariant& error);
    qv::redux::StateDict updateCommonStateForSaveScan(qv::redux::StateDict tree, const QVariant& payload,
                                                      QList<ProfileEffect>& effects) const;
    qv::redux::StateDict updateCommonStateForDoScan(qv::redux::StateDict tree, const QVariant& payload,
                                                    QList<ProfileEffect>& effects) const;
    static qv::redux::StateDict updateCommonStateForNewProfile(qv::redux::StateDict tree,
                                                               const QVariant& payload);
    qv::redux::StateDict updateForConvert(qv::redux::StateDict tree, const QVariant& payload,
                                          QList<ProfileEffect>& effects) const;

    // Result codes of a save: folded into the state; folded with the sync warning.
    static bool isAcceptedCode(qint64 code);
    static bool isAcceptedWithWarning(qint64 code);

    // Cloud scanner types of the device types 17, 19 and 51 (3, 9, 11); 0 for the others.
    static qint64 cloudScannerType(qint64 deviceType);

private:
    void postSyncWarning(qint64 code, QList<ProfileEffect>& effects) const;
    // The cloud save of the detail (`Detail`) or edit window (`EditProfile`) ended: the progress sheet
    // it showed goes.
    void closeSaveIndicator(QVProfileWndID window, QList<ProfileEffect>& effects) const;
    void postNotice(const QString& name, const QVariantMap& info, QList<ProfileEffect>& effects) const;
    // Whether the current user made a profile, over the tree being reduced and the cloud account.
    std::function<bool(const QString&, qint64)> ownerCheck(const qv::redux::StateDict& tree) const;

    std::shared_ptr<ProfileReducerEnvironment> env_;
};

} // namespace qv::profiles
