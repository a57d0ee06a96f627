#pragma once

// The preferences state controller: it listens to the preferences slice of the profile windows'
// store and turns each new window request into the preferences window opened, shown on a page or
// closed, on the GUI thread, then stores a `none` request so that the same request can be made again.
// The home application makes one and keeps it for the whole run.

#include "qv/preferences/controller/QVAddOrRemoveAppWindowController.h"
#include "qv/preferences/controller/QVAutoPowerOffWindowController.h"
#include "qv/preferences/controller/QVCertificateEntryWindowController.h"
#include "qv/preferences/controller/QVConsumeInfoWindowController.h"
#include "qv/preferences/controller/QVCustomCurrencyWindowController.h"
#include "qv/preferences/controller/QVDeviceSelectionWndController.h"
#include "qv/preferences/controller/QVIPAddressWindowController.h"
#include "qv/preferences/controller/QVNetworkTimeSettingWindowController.h"
#include "qv/preferences/controller/QVScannerDetailWndController.h"
#include "qv/preferences/controller/QVSetAddOrRemoveAppWindowController.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesWindowEnvironment.h"
#include "qv/preferences/window/QVDelRawDataWindowController.h"
#include "qv/preferences/window/QVFolderChangingWindowController.h"
#include "qv/preferences/window/QVPreferencesMainWindowController.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/main/ProfileError.h"
#include "qv/profiles/scanwindow/QVScanCheckAgainWndController.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace qv::preferences {

class QVPreferencesMainController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    // `environment` is asked when the window is first made.
    explicit QVPreferencesMainController(std::function<PreferencesWindowEnvironment()> environment,
                                         QObject* parent = nullptr);
    ~QVPreferencesMainController() override;

    // The window's controller; made on first use.
    QVPreferencesMainWindowController* preferencesController();
    // The window while it is open, else null.
    QWidget* openWindow() const;
    QWidget* window() const override { return openWindow(); }

    // Asks the scan daemon for the common settings when the window opens; `done` gets them, or none.
    // By default the daemon's settings request over the bus.
    using SettingsDone = std::function<void(std::optional<qv::profiles::QVComSetting> common)>;
    std::function<void(SettingsDone done)> loadSettings;
    // Told when the window has closed; by default the daemon is sent the window state -3.
    std::function<void()> onWindowClosed;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    // The data-folder move window; made when a change starts.
    QVFolderChangingWindowController* folderChangingWindowController() const { return folderChanging_.get(); }
    // The raw-data deletion window; made at the first deletion and kept.
    QVDelRawDataWindowController* delRawDataWindowController() const { return delRawData_.get(); }
    QVCustomCurrencyWindowController* customCurrencyWindowController() const { return customCurrency_.get(); }
    // The custom application list and the settings window of one of its applications; made when
    // first opened and kept.
    QVAddOrRemoveAppWindowController* addOrRemoveAppWindowController() const { return addOrRemoveApp_.get(); }
    QVSetAddOrRemoveAppWindowController* setAddOrRemoveAppWindowController() const {
        return setAddOrRemoveApp_.get();
    }
    // Has the profile window of `windowMode` (a profile window id) refresh its application choices
    // after the list it opened was saved.
    void updateDisplayObjectForUserAppSetting(qint64 windowMode);
    // The scanner detail window; made when first opened and kept.
    QVScannerDetailWndController* scannerDetailWindowController() const { return scannerDetail_.get(); }
    QVAutoPowerOffWindowController* autoPowerOffWindowController() const { return autoPowerOff_.get(); }
    QVConsumeInfoWindowController* consumeWindowController() const { return consume_.get(); }
    QVIPAddressWindowController* IPAddressWindowController() const { return ipAddress_.get(); }
    QVDeviceSelectionWndController* deviceSelectionWindowController() const { return deviceSelection_.get(); }
    // The sheet asking the user to admit this computer at the scanner; made when first opened.
    qv::profiles::scanwindow::QVScanCheckAgainWndController* scanCheckAgainWindowController() const {
        return scanCheckAgain_.get();
    }
    QVCertificateEntryWindowController* certificateEntryWindowController() const {
        return certificate_.get();
    }
    // The message of the daemon's answer to a certificate registration, and whether the window closes
    // once it is dismissed.
    struct CertificateAnswer {
        qv::profiles::QVProfileError error;
        QVariantList arguments;
        bool closes = false;
    };
    static CertificateAnswer certificateAnswer(qint64 code);
    QVNetworkTimeSettingWindowController* networkTimeWindowController() const { return networkTime_.get(); }
    // Tells the profile add and edit windows that the scanner's network time is set (the
    // application reaches them through the profile entry controller).
    std::function<void()> networkTimeSetForProfileWindows;
    // The message of the daemon's answer to a network-time setting; none for the codes that close
    // the window or are not reported. `harrier`: the selected scanner is a Harrier.
    static std::optional<qv::profiles::QVProfileError> networkTimeAnswer(qint64 code, bool harrier);
    void closeRawDataWindow();
    // The end of a data-folder change: the Basic page saves the new folder, or shows the old one.
    void folderRootChangeIsSuccess(bool isChanged);
    // A data folder changed while the window was open: the main window reloads its folders on close.
    bool isRootChange = false;
    // After the window has closed: has the main window reload its folder tree when the data folder
    // changed meanwhile.
    void send2Content();
    // How the main window reloads its folder tree from the data folder; the home application sets it.
    std::function<void()> reloadMainWindowFolders;
    // Starts the set-up wizard with its arguments when the window closed to add a scanner; by
    // default through the helper launcher.
    std::function<void(const QStringList& arguments)> startWizard;
    // Checks the recognition packages: without languages, or with a language of the settings not
    // installed, or without the base package, the OCR page is shown with the matching messages and
    // the missing languages are replaced by their defaults in one save.
    void doBasePakageCheck();
    // Replaces the languages of `type` (1 documents, 2 cards, 4 receipts) by their defaults and
    // saves them.
    void checkOCRLangToAuto(int type);
    // "-add", then the scanner types on USB and the panel's state as the last save reported them.
    static QStringList wizardArgumentsForAdding();

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void handleRequest(const PreWndActionParam& request);
    void storeNone();
    void handleFolderChanging(const PreWndActionParam& request);
    void handleRawData(const PreWndActionParam& request);
    void handleCustomCurrency(const PreWndActionParam& request);
    void handleAddOrRemoveApp(const PreWndActionParam& request);
    void handleSetAddOrRemoveApp(const PreWndActionParam& request);
    void handleScannerDetail(const PreWndActionParam& request);
    void handleAutoPowerOff(const PreWndActionParam& request);
    void handleConsume(const PreWndActionParam& request);
    void handleIPAddress(const PreWndActionParam& request);
    void handleDeviceSelection(const PreWndActionParam& request);
    void handleCertificateEntry(const PreWndActionParam& request);
    void handleNetworkTime(const PreWndActionParam& request);
    void handleError(const PreWndActionParam& request);
    void handleScanCheckAgain(const PreWndActionParam& request);
    void closeWindowOf(PreferenceState window);

    std::function<PreferencesWindowEnvironment()> environment_;
    std::unique_ptr<QVPreferencesMainWindowController> controller_;
    std::optional<PreWndActionParam> last_;
    // The "id" of the last opening that brought the daemon's settings along.
    QString settingsOpening_;
    std::unique_ptr<QVFolderChangingWindowController> folderChanging_;
    std::unique_ptr<QVDelRawDataWindowController> delRawData_;
    std::unique_ptr<QVCustomCurrencyWindowController> customCurrency_;
    std::unique_ptr<QVAddOrRemoveAppWindowController> addOrRemoveApp_;
    std::unique_ptr<QVSetAddOrRemoveAppWindowController> setAddOrRemoveApp_;
    std::unique_ptr<QVScannerDetailWndController> scannerDetail_;
    std::unique_ptr<QVAutoPowerOffWindowController> autoPowerOff_;
    std::unique_ptr<QVConsumeInfoWindowController> consume_;
    std::unique_ptr<QVIPAddressWindowController> ipAddress_;
    std::unique_ptr<QVDeviceSelectionWndController> deviceSelection_;
    std::unique_ptr<QVCertificateEntryWindowController> certificate_;
    std::unique_ptr<QVNetworkTimeSettingWindowController> networkTime_;
    std::unique_ptr<qv::profiles::scanwindow::QVScanCheckAgainWndController> scanCheckAgain_;
    QPointer<QWidget> accessHelpView_;
};

} // namespace qv::preferences
