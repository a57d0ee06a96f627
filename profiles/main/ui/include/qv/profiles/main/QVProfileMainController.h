#pragma once

// The entry controller of the profile windows inside the home application: the registry of their
// window controllers, the reaction to the window actions of the profile windows' store, the window
// state the scan daemon is told of, and the notices of the daemon, the menu-bar program and the setup
// wizard. The application delegate makes one and keeps it for the whole run. Main thread only; the
// bus and the store call in from their own threads and their work is moved to the main thread here.
//
// The profile windows' store and what the home application's delegate and its main window answer are
// reached through two small interfaces (QVProfileStoreAccess, QVProfileHost), so that the controller
// neither owns nor links them.

#include "qv/profiles/Device.h"
#include "qv/profiles/Identifiers.h"
#include "qv/profiles/main/ProfileError.h"
#include "qv/profiles/main/QVProfileWindows.h"

#include "QVReduxKit/Listener.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace qv::dazu {
class QVCommunicationClient;
}

namespace qv::profiles {

class QVTaskController;

enum class QVProfileWndAction : qint64 { open = 0, close = 1, save = 2, none = 3 };

inline constexpr char COMMON_KEY_WINDOW_STATUS[] = "WindowStatus";
inline constexpr char TUTORIAL_CLOSE_ALL[] = "TutorialCloseAll";
inline constexpr char kProfileCommonKey[] = "ProfileCommon";

// An error a window action carries: a manager error code, an error of the platform (its code), or
// anything else.
struct WndActionError {
    enum class Kind { manager, platform, other };
    Kind kind = Kind::other;
    qint64 code = 0;
    friend bool operator==(const WndActionError&, const WndActionError&) = default;
};

// The window action a profile window dispatches; kept under "WindowStatus" of the common slice.
struct WndActionParam {
    QVProfileWndID openID = QVProfileWndID::none;
    QVProfileWndID closeID = QVProfileWndID::none;
    QVProfileWndID activeID = QVProfileWndID::none;
    QVProfileWndAction action = QVProfileWndAction::none;
    bool modal = false;
    QVariant param;
    std::optional<WndActionError> error;
    friend bool operator==(const WndActionParam&, const WndActionParam&) = default;
};

// An action for the profile windows' store: its type, the reducer it names, whether it is a promise
// action, and its payload by name ("Devices", "SelectDevice", "Profiles", "WindowID", ...).
struct ProfileStoreAction {
    explicit ProfileStoreAction(QString actionType,
                                QString reducerKey = QString::fromLatin1(kProfileCommonKey))
        : type(std::move(actionType)), reducer(std::move(reducerKey)) {}
    QString type;
    QString reducer;
    bool promise = false;
    QVariantMap payload;
};

// Store action types.
namespace ProfileActionType {
inline constexpr char Init[] = "##QVReduxKit-ProfileCommon-Init##";
inline constexpr char SyncCommonSetting[] = "##QVReduxKit-ProfileCommon-syncCommonSetting##";
inline constexpr char SyncSDKData[] = "##QVReduxKit-ProfileCommon-SyncSDKData##";
inline constexpr char SyncData[] = "##QVReduxKit-ProfileCommon-SyncData##";
inline constexpr char SyncForConvert[] = "##QVReduxKit-ProfileCommon-SyncForConvert##";
inline constexpr char DeviceStateChange[] = "##QVReduxKit-ProfileCommon-deviceStateChange##";
inline constexpr char DeviceOn[] = "##QVReduxKit-ProfileCommon-deviceOn##";
inline constexpr char UpdateDefaultSP[] = "##QVReduxKit-ProfileCommon-updateDefaultSP##";
inline constexpr char UpdateNewProfile[] = "##QVReduxKit-ProfileCommon-updateNewProfile##";
inline constexpr char PreferencesInit[] = "##QVReduxKit-Preferences-Init##";
inline constexpr char PreferencesUpdateCommonSetting[] = "##QVReduxKit-PreferencesWnd-updateCommonSetting##";
} // namespace ProfileActionType

// The profile windows' shared store as the entry controller uses it.
class QVProfileStoreAccess {
public:
    virtual ~QVProfileStoreAccess() = default;
    // Installs the reducer of the "ProfileCommon" slice.
    virtual void appendProfileCommonReducer() = 0;
    // Removes every reducer and puts the placeholder back.
    virtual void removeAllProfileReducers() = 0;
    // The listener hears (old, new) whole states, from the store's thread.
    virtual qv::redux::UnsubscriberPtr subscribe(const qv::redux::ListenerPtr& listener) = 0;
    // The error text when the dispatch failed.
    virtual std::optional<QString> dispatch(const ProfileStoreAction& action) = 0;
    // (current, previous) window of the common slice.
    virtual std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID() const = 0;
    // The common settings of the profile windows, and those of the preferences window.
    virtual std::optional<QVComSetting> getCommonData() const = 0;
    virtual std::optional<QVComSetting> preferenceCommonSetting() const = 0;
    virtual qint64 getDeviceType() const = 0;
    virtual qint64 getDeviceIsAE() const = 0;
    virtual QString getSelectDeviceID() const = 0;
    // The device record under "SelectDevice" of the common slice.
    virtual std::optional<QVDevice> selectedDevice() const = 0;
    // The scan profile the daemon is to save, taken from the current state.
    virtual std::optional<QVProfile> scanProfileToSave() const = 0;
};

// What the home application's delegate, its main window, the tutorial and the cloud client answer.
// The defaults are an application without any of them.
class QVProfileHost {
public:
    virtual ~QVProfileHost() = default;
    virtual bool isScanInvalid() const { return false; }
    virtual void setWizardLetsUse(bool) {}
    virtual void showMainWindow() {}
    // The home main window, when its controller is the home window controller.
    virtual QWidget* homeMainWindow() const { return nullptr; }
    virtual bool isHomeMainWindowEnabled() const { return true; }
    // A modal window or an attached sheet is open in the content list.
    virtual bool contentListHasModalOrSheet() const { return false; }
    virtual QWidget* preferencesWindow() const { return nullptr; }
    virtual bool canOpenEnv() const { return true; }
    virtual void setPreferencesFromResident(bool) {}
    // Brings the application forward, ignoring other applications.
    virtual void activateIgnoringOtherApps() {}
    virtual void activateSetupWizard() {}
    virtual bool tutorialSwitch() const { return false; }
    virtual void setTutorialSwitch(bool) {}
    virtual void closeTutorial(int /*closeType*/) {}
    virtual bool tutorialNewProfileUse() const { return false; }
    // Closes the new-profile tutorial and clears its flag.
    virtual void closeTutorialNewProfile() {}
    virtual bool isScanningStatus() const { return false; }
    virtual bool useQcloud() const { return false; }
    virtual void cloudUpdateDevice(const QVDevice& /*device*/, qint64 /*scannerType*/,
                                   const QString& /*modelColor*/) {}
    virtual void cancelCloudMerge() {}
    virtual qint64 cloudScannerType(qint64 deviceType) const { return deviceType; }
    // The scanner type chosen for scanning.
    virtual qint64 selectDeviceTypeForScan() const { return 0; }
    virtual bool isWifiToolRunning() const;
    virtual bool isWizardRunning() const;
    // Starts the setup wizard with these arguments; false when it cannot be started.
    virtual bool launchSetupWizard(const QStringList& arguments);
};

// Device types the notices tell apart.
namespace QVDeviceTypeCode {
inline constexpr qint64 Raven = 16, Falcon = 17, Kestrel = 18, Condor = 19, Heroni = 23, Finch = 30,
                        Finchi = 31, Robin = 32, Osprey = 40, Plover = 50, Harrier = 51, Merlin = 52;
bool isKnown(qint64 type);
} // namespace QVDeviceTypeCode

class QVProfileMainController : public QObject {
    Q_OBJECT
public:
    // `store` null: no shared store; the controller is then the window registry only.
    QVProfileMainController(QVProfileStoreAccess* store, QVProfileHost& host, QVTaskController& tasks,
                            qv::dazu::QVCommunicationClient& client, QObject* parent = nullptr);
    ~QVProfileMainController() override;

    // Bits of the open-window mask.
    static constexpr qint64 ScanWindowOpened = 1, PreWindowOpened = 2, EditProfileWndOpend = 4,
                            AddProfileWndOpend = 8;

    // ---- registry ----
    QVScanViewWndController* scanController();
    QVAddProfileWndController* addProfileWndController();
    QVEditProfileWndController* editProfileWndController();
    QVDetailWndController* detailProfileWndController();
    QVDetailOtherWndController* detailOtherWndController();
    FileFormatOptionWndController* detailFileFormatWndController();
    QVCheckQcloudProfileController* deleteProfileWndController();
    QVServerConnectWndController* networkInfoWndController();
    NewFileFormatOptionWndController* newDetailFileFormatWndController();
    QVProfileWndControllerBase* wndControlerByID(QVProfileWndID id);
    void makeScanWindowFront();
    static std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState);
    bool hasSubscription() const { return unSubscriber_ != nullptr; }

    bool isFinishForZQ() const { return isFinishForZQ_; }
    void setIsFinishForZQ(bool v) { isFinishForZQ_ = v; }
    qint64 wndState() const { return wndState_; }
    bool isRunExtApp() const { return isRunExtApp_; }
    void setIsRunExtApp(bool v);

    // ---- notices ----
    // Called on the bus's receive queue: queues the dispatch on the main thread.
    void handlerNotification(const QVariantMap& message);

    // ---- window state ----
    void handleChange(const QVariant& oldSlice, const QVariant& newSlice);
    static bool compareState(const QVariantMap& oldSlice, const QVariantMap& newSlice);
    void sendWndState2Manager(bool haveError);
    void manageWindowByTutorialClose();
    void closeAllWhenScanWindowOpenClose(bool opened);
    void managerListener();
    void runModalForWindow(QWidget* window);
    qint64 getOpenedWindow() const;
    qint64 getOpenWindowForPre() const;
    bool getWindowState() const { return getOpenedWindow() != 0; }
    qint64 getDeviceType() const;
    qint64 getDeviceIsAE() const;
    QString getDeviceSerialNo() const;
    std::optional<QVDevice> getDevice() const;
    bool isWizardAppExsit() const { return host_.isWizardRunning(); }
    static QString getSelectDeviceNameForScan();
    static qint64 getCurrentScanMode();
    void updateNewProfiles(const std::optional<QList<QVProfile>>& profiles,
                           const QVSelectDevice& selectDevice, const QList<QVDevice>& devices,
                           QVProfileWndID wndID);
    // The profiles of the cloud destination that belong to the common settings' user.
    QList<QVProfile> currentUserCloudProfiles(const QList<QVProfile>& profiles) const;

private:
    void noteResidentTerminate(const QVariantMap& userInfo);
    void dispatchNotice(const QVariantMap& message);
    void windowAction(const WndActionParam& p);
    void closeByRule(QVProfileWndControllerBase* controller);
    bool dispatch(const ProfileStoreAction& action, bool logErrors = true);
    qint64 openWindowMask(bool forPreferences) const;
    QVProfileWndID currentWindow() const;
    void launchMenuBarWindowState();
    // Notice steps.
    void openScanWindowNotice();
    void deviceScan(const QVariantMap& m);
    void usbConnect(const QVariantMap& m);
    void profileSync(const QVariantMap& m);
    void selDeviceStateChange(const QVariantMap& m);
    void residentOpenPreWindow(const QVariantMap& m);
    void profileWindowState();
    void dazuOpenScanWindow();
    void getEditingDeviceInfo(const QVariantMap& m);
    void updateEditingDeviceInfo(const QVariantMap& m);
    void openEditOrAddWindow(const QVariantMap& m);
    void deviceOn(const QVariantMap& m);
    void addProfileSuccess(const QVariantMap& m);
    void deviceOnAction(const QList<QVDevice>& devices, const QVSelectDevice& select,
                        const std::optional<QList<QVProfile>>& profiles, bool scroll);
    void otherScannerRule(qint64 deviceType, const QList<QVDevice>& devices, const QVSelectDevice& select,
                          const std::optional<QList<QVProfile>>& profiles);
    void queryZQState(QVProfileWndControllerBase* window, const QVSelectDevice& select);
    void releaseZQWindow(QVProfileWndControllerBase* window);

    template <class T> T* lazy(QPointer<T>& slot) {
        if (!slot) slot = new T(this);
        return slot;
    }

    QVProfileStoreAccess* store_;
    QVProfileHost& host_;
    QVTaskController& tasks_;
    qv::dazu::QVCommunicationClient& client_;
    qv::redux::UnsubscriberPtr unSubscriber_;
    quint64 terminateObserver_ = 0;
    QPointer<QVScanViewWndController> scanController_;
    QPointer<QVAddProfileWndController> addProfileWndController_;
    QPointer<QVEditProfileWndController> editProfileWndController_;
    QPointer<QVDetailWndController> detailProfileWndController_;
    QPointer<QVDetailOtherWndController> detailOtherWndController_;
    bool isFinishForZQ_ = true;
    QPointer<FileFormatOptionWndController> detailFileFormatWndController_;
    QPointer<QVCheckQcloudProfileController> deleteProfileWndController_;
    QPointer<QVServerConnectWndController> networkInfoWndController_;
    QPointer<NewFileFormatOptionWndController> newDetailFileFormatWndController_;
    qint64 wndState_ = -1;
    bool isRunExtApp_ = false;
};

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::WndActionParam)
