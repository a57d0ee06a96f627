#pragma once

// The handlers through which the other programs' broadcasts reach the home application: scan and
// recognition progress, notices, scanner additions, the preferences and main windows, folder
// selection, feedback and upload progress, content changes and the cloud-mode broadcasts.
//
// Each handler runs on the bus's receive queue, one message at a time. It reads its payload values
// strictly (a missing value or one of another type counts as absent and, unless a default is
// documented, ends the handler without effect) and reaches the rest of the application through a
// BroadcastEnvironment, so the delegate wires it to the real store, windows and controllers and a
// test to a recorder.

#include "QVReduxKit/Action.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::dazu::app {

// In-app notification names and keys the handlers use.
namespace InAppNote {
inline constexpr char UpdateIndexDataSource[] = "updateIndexDataSource";
inline constexpr char ShouldSelectRecentScan[] = "ShouldSelectRecentScanNotification";
inline constexpr char ShouldSelectSpecifiedFolder[] = "shouldSelectSpecifiedFolder";
inline constexpr char ShouldUpdateScanData[] = "ShouldUpdateScanDataNotification";
inline constexpr char ShouldUpdateFolder[] = "ShouldUpdateFolderNotification";
inline constexpr char UpdateCloudDocList[] = "UpdateCloudDocList";
inline constexpr char OpenCloudMode[] = "OpenCloudMode";
inline constexpr char UpdateQcloudIcon[] = "UpdateQcloudIcon";
// A notification's object when it is a value rather than the poster travels in its user info
// under this key.
inline constexpr char ObjectKey[] = "object";
} // namespace InAppNote

// State-store action types and slices the handlers dispatch.
namespace HandlerAction {
inline constexpr char SetScanState[] = "##ActionTypv-OzavState-setScanState##";
inline constexpr char ScanStateSlice[] = "ScanState";
inline constexpr char OptionKindRegister[] = "##ActionType-OptionKind-register##";
inline constexpr char FolderRegister[] = "##ActionType-Folder-Register##";
inline constexpr char FoldersSlice[] = "Folders";
inline constexpr const char* PreferencesInit = qv::profiles::ProfileActionType::PreferencesInit;
inline constexpr char PreferenceCommonSlice[] = "PreferenceCommon";
inline constexpr const char* UpdateCommonSetting =
    qv::profiles::ProfileActionType::PreferencesUpdateCommonSetting;
inline constexpr const char* MergeCloudProfile = qv::profiles::ProfileActionType::MergeCloudProfile;
inline constexpr char ProfileCommonSlice[] = "ProfileCommon";
inline constexpr char MergeReason[] = "MERGE_AT_SIGNIN";
} // namespace HandlerAction

// The profile windows' common state as the cloud-mode handlers read it.
struct ProfileCommonState {
    std::optional<QVariantMap> common;   // "Common": the common settings
    std::optional<int> selectDeviceType; // "SelectDevice": the selected scanner's DeviceType
    int currentWindowID = -1;            // first id of getCurrentWindowID; 0 is the scan window
};

// What the handlers reach outside themselves. Every operation has a neutral default: no store, no
// profile windows, no tutorial running.
class BroadcastEnvironment {
public:
    virtual ~BroadcastEnvironment();

    // The main-window store; false when there is none or the dispatch failed.
    virtual bool dispatch(const redux::ActionPtr& action);
    // The in-app notification centre; `object` is the poster or a value (see InAppNote::ObjectKey).
    virtual void post(const QString& name, const QVariant& object, const QVariantMap& userInfo);
    virtual void onMain(std::function<void()> work);

    // The notice list rebuilt from the notice files; none when there is no notice.
    virtual redux::ActionPtr noticeAction();
    virtual void dataSyncUpdate(const QVariantMap& info);
    virtual QStringList objectIdsFromPlist(const QString& path);

    // The delegate's scanner-addition flags and menus.
    bool isCondorEZRAdd = false;
    bool isCondorEZRNeedUpdate = false;
    bool isOtherDeciceAdd = false;
    virtual void updateMainMenu();
    virtual void updateMainMenuForVideoTutorial();

    // Windows (main thread).
    virtual bool hasMainController();
    virtual bool mainWindowExists();
    virtual bool mainWindowVisible();
    virtual void showMainWindow();
    virtual bool applicationIsActive();
    virtual void activateApplication();

    // Tutorial and profile windows.
    virtual bool tutorialSwitch();
    virtual void setTutorialSwitch(bool on);
    virtual void closeTutorialIfScanWindowShown();
    virtual bool canOpenEnv();
    virtual bool hasProfileStore();
    virtual bool dispatchProfile(const redux::ActionPtr& action);
    // Opens the preferences window on `page` through the preferences slice's opening, which asks
    // the scan daemon for the settings (default: that opening through `dispatchProfile`).
    virtual bool openPreferences(qint64 page, bool fromMenu);
    // Starts the profile windows on window `windowID` through the profile entry controller; false
    // without one.
    virtual bool openProfileWindow(int windowID);
    virtual bool hasProfileController();
    virtual int openedProfileWindows();
    virtual std::optional<ProfileCommonState> profileCommonState();

    // The task-error alert of a request's session; `recovery` runs when its button is pressed.
    virtual void showTaskError(int code, const QString& sessionID, std::function<void()> recovery);
    // The registration engine's confirmation for a session without confirm information.
    virtual void confirmMsgCancel(const QString& sessionID);
    virtual void endProgressWindow();
    // The Files slice's actions for a change set (the file action creators).
    virtual redux::ActionPtr fileRegister(const QVariant& data);
    virtual redux::ActionPtr fileUpdateOCRFinished(const QVariant& data);
    virtual redux::ActionPtr fileUpdateStatus(const QVariant& data);
    // Reloads every option-kind slice.
    virtual void dispatchAllOptionKindsAction();

    // Cloud service.
    virtual QVariant cloudInfo(const QString& key);
    virtual QVariantMap customInstallInfo();
    virtual int initRestFrmwk(int postType, const QVariantMap& settings);
    virtual bool managerInstalled();
    // User default "isQcloud" as stored (invalid when absent).
    virtual QVariant isQcloudDefault();
    // The application delegate (object of some notifications).
    virtual QVariant delegateObject();
};

class BroadcastHandlers {
public:
    explicit BroadcastHandlers(BroadcastEnvironment& env) : env_(env) {}

    // The broadcasts handled, in the order their handlers are installed.
    static const QStringList& names();
    // Keeps one handler per name with the client (replacing earlier ones of the same name).
    void install(QVCommunicationClient& client);
    // The handler body of one broadcast (what the installed handler runs).
    void handle(const QString& name, const QVariantMap& message);

private:
    void scanState(const QVariantMap& payload);
    void drowOut(const QVariantMap& m);
    void scannerAdded(const QVariantMap& m);
    void openPreferences();
    void openMainWindow(const QVariantMap& m);
    void residentOpenMainWindow();
    void scanFileAdd(const QVariantMap& m);
    void contentInfoChange(const QVariantMap& m);
    void contentsChanged(const QVariantMap& m);
    void openCloudMode(const QVariantMap& m);
    void registerCloudMode();
    void syncCloudProfile();
    void mergeCloudProfiles();

    BroadcastEnvironment& env_;
};

// The registration engine's task error codes: 0 to 140 and 200 to 216.
bool isQVHErrorCode(qint64 code);
// The cloud-capable scanner types: only for these is a cloud profile merge started.
bool isCloudCapableDeviceType(int deviceType);

} // namespace qv::dazu::app
