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
#include "qv/profiles/store/QVProfileStoreAccess.h"

#include "QVReduxKit/Listener.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>

namespace qv::dazu {
class QVCommunicationClient;
}

namespace qv::profiles {

class QVTaskController;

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
    // Opens the preferences window on `page` through its own opening, which asks the scan daemon
    // for the settings; false when the application has no preferences window (the controller then
    // dispatches the bare opening request, which only the preferences slice reduces).
    virtual bool openPreferences(qint64 /*page*/, bool /*fromMenu*/) { return false; }
    // Brings the application forward, ignoring other applications.
    virtual void activateIgnoringOtherApps() {}
    // A profile window is about to run application-modal: while it runs the other windows, and the
    // menus they carry, take no input, so the application may give it the menu it answers.
    virtual void windowWillRunModally(QWidget* /*window*/) {}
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
    // Starts the profile windows on window `id` (the scan window for 0): the store asks the scan
    // daemon for its data and opens the window.
    void openProfileWindow(QVProfileWndID id);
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
    void openPreferences(qint64 page, bool fromMenu);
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
        if (!slot) slot = QVProfileWindowFactory::makeController<T>(this);
        return slot;
    }

    QVProfileStoreAccess* store_;
    QVProfileHost& host_;
    QVTaskController& tasks_;
    qv::dazu::QVCommunicationClient& client_;
    qv::redux::UnsubscriberPtr unSubscriber_;
    quint64 terminateObserver_ = 0;
    // This controller while it lives, for the notices of other threads: they only carry the holder
    // to the GUI thread, which alone reads it and clears it at destruction.
    std::shared_ptr<QVProfileMainController*> alive_;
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
