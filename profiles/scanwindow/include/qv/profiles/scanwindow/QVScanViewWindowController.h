#pragma once

// The scan window: the scanner pop-up, the profile strip of the selected scanner with its page
// buttons and position bar, and the document-type switch. It follows the "ScanView" slice, whose
// reducer it registers when its window loads, and closes through the profile store's window action.

#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/scanwindow/CloudCheckRules.h"
#include "qv/profiles/scanwindow/ProfileStrip.h"
#include "qv/profiles/scanwindow/ScanWindowInstall.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"
#include "qv/profiles/scanwindow/TutorialSteps.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/appkit/AppKit.h"

#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include <sys/types.h>

class QButtonGroup;
class QLabel;
class QTimer;

namespace qv::profiles::scanwindow {
class QVDisableScanButton;
class QVScanAreaView;
class QVScanAreaViewForTamarackController;
class QVScanCheckAgainWndController;
class QVScanSettingBtn;
class QVScanSettingPanel;
class QVScanFooterAreaView;
class QVScannerAreaView;
} // namespace qv::profiles::scanwindow

namespace qv::dazu {
class QVColorImageButton;
}

namespace qv::profiles {

// The window's controller follows its window in the command chain: the main menu's Profile commands
// reach it (add, edit, export and import).
class QVScanViewWindowController : public QVScanViewWndController, public qv::appkit::Responder {
    Q_OBJECT
public:
    explicit QVScanViewWindowController(QObject* parent = nullptr);
    ~QVScanViewWindowController() override;

    // An integer 0-7 (a scanwindow::ScanViewID) picks the main view; anything else is logged.
    void prepareShowWindow(const QVariant& param) override;
    void showWindow() override;
    void close() override;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void handleChange(const QVariant& oldValue, const QVariant& newValue) override;

    // ---- strip ----
    void doNavigateBack(int tiles);
    void doNavigateForward(int tiles);
    void changeCollectionPage(const scanwindow::PageEvent& event);
    void scrollSelectToVisable();
    void updatePageState();
    void updateFocusState();
    double stripX() const;

    // ---- commands ----
    // Asks the profile store to close the window.
    void closeScanWindow();
    // A scan has started (on the scanner or from this window): the window, when it is the current
    // profile window, closes for it.
    void setScanning(bool on) override;
    // Asks the profile store to open the edit window modally over this one.
    void editProfile() override;
    // Opens the add-profile window for the selected scanner.
    void addProfile() override;
    void refreshTamarackAutoData() override;
    void doSelectProfile(const QString& profileID);

    // ---- the menu bar's edit and add requests ----
    // The request of "EidtOrAddFromMenuLaunchNotification" ({"openID": 4 edit, 5 add}), heard from
    // the controller's construction on (the menu's request opens the window first): waits on a GUI
    // timer, round by round, until the window shows its data and no progress indicator shows, then
    // presses the button; a message sheet ends the wait, and so does the last round, about 120 s
    // ("open edit or add window error"). Either way the menu-bar cover goes.
    void openEditOrAddForMenu(const QVariantMap& info);
    // Presses the edit (4) or add (5) button when it is enabled; the menu-bar cover goes 2.5 s later.
    void clickButtonFromMenu(qint64 openID);
    // Puts the menu-bar cover over the window's content, or takes it away.
    void addCoverForMenuBarAction(bool show);
    QWidget* menuBarCover() const { return coverViewForMenuBar_; }
    bool isMenuOpenWaiting() const { return menuWait_ != nullptr; }
    // The wait's rounds: 12001 of 10 ms (tests shorten the round).
    int menuWaitRoundMs = 10;
    static constexpr int kMenuWaitRounds = 12001;
    // Set when a selection started the background cloud check: the menu's wait lets it settle first.
    bool bSelectProfileEnd = false;
    // The document-type segment s (0-3, mirrored in a right-to-left interface).
    void changeDocType(int segment);
    // The owner and user information under the strip (a click on the selected tile toggles it).
    void setUserInfoShown(bool on);
    // The scanner pop-up chose item `index`; the "add" item and a separator change nothing here.
    void deviceChanged(int index);

    // Whether a menu item of the window may be used now: the add and edit items ("addByMenu:",
    // "addProfile:", "editByMenu:", "editProfile:" as the action's object name) follow their buttons
    // and need a window without cover or sheet and no modal window; the add-scanner item (tag 99)
    // needs fewer than ten scanners. Other items are enabled.
    bool validateMenuItem(QAction* item) const;
    bool validateMenuCommand(const QString& action, int tag) const;
    // The main menu's Profile commands of the window: "addProfile:", "addByMenu:", "editProfile:",
    // "editByMenu:" and "importExportProfileAction:", enabled as the window's own menu has them.
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    bool validateCommand(const QString& command, QAction* item) override;
    // The menu's export and import: the window of the profiles' export and import for the selected
    // scanner's profiles, application-modal; the daemon hears window state 1 while it is open and 0
    // when it closes. Only with a listed scanner ("importExportProfileAction:").
    void importExportProfileAction();
    QWidget* exportImportWindow() const { return expImpWindow_; }
    // The menu button's menu, made anew each time it opens (empty before).
    QMenu* settingMenu() const { return settingMenu_; }
    QAbstractButton* btnAddProfile() const;
    QAbstractButton* btnEditProfile() const;
    scanwindow::QVScannerAreaView* scannerAreaView() const { return scannerAreaView_; }

    // ---- scanning and connecting ----
    // The Scan button: the checks of the selected profile, then the scan through the profile store
    // (once: further presses wait for the outcome).
    void doScan();
    // The connect panel's Connect: the daemon connects the selected scanner (a Plover is taken over
    // at once); nothing while the window is covered.
    void doConnect();
    void deviceConnect(qint64 forceConnect);
    // The daemon's answer to a connect request, on the GUI thread.
    void handleConnectReply(const QVariant& reply);
    // The connect panel over the scan area while another computer holds the scanner (local mode,
    // no tutorial).
    void showConnectView();
    void startWaitAnimation();
    void stopWaitingAnimation();
    // "QVprofileScanFailed": the scan is over, the window is uncovered.
    void doScanFailed();
    // "QVScanDeviceAdmitCheck": the scanner's answer to the admission request.
    void deviceAdmitCheck(const QVariantMap& userInfo);
    // "QVEndREDWndSheet": the check-again sheet ends.
    void endRedWndSheet();
    // Switches the scan mode: the cloud-mode file, then the daemon; the old mode goes back into the
    // file when the daemon cannot be told.
    void changeScanMode(qv::profiles::ScanMode mode);
    // The scan mode from the cloud-mode file (local while the tutorial runs); a missing file is made.
    void loadScanModeFromPlist() override;
    // The scanner area's mode switch: local mode at once; cloud mode only after the checks of the
    // selected scanner pass, else it stays local.
    void changeScanModeAction(qv::profiles::ScanMode mode);
    // The selected scanner's cloud readiness asked afresh (cloud support, network, account); `done`
    // runs on the GUI thread once the status is known.
    void getCloudSettingStatusForScanner(std::function<void()> done);
    // Shows the profiles of `mode` when the selected scanner has some: the mode switch follows.
    void updateProfileUI(int mode) override;
    // Whether the cloud serves the signed-in account's region, asked without going online; unset
    // while the cloud client is not part of the program, when it counts as served.
    static std::function<bool()>& cloudRegionAvailable();
    // Whether cloud mode can be used now for the selected scanner: the first unmet condition is told
    // in a message (and the window stays local); true when none is left.
    std::function<bool()> checkQCloudAvailablityForNonBrackenType;
    // The availability check over what the checks found: true when cloud mode can be used now;
    // otherwise the first unmet condition is told and false.
    bool cloudAvailableNow();
    // What the cloud checks of the selected scanner found (GUI thread only).
    scanwindow::QVCloudSettingStatus cloudStatus;
    // The scan area's alert button (`tamarack` for the Tamarack area's): a message for the selected
    // profile and scanner, the first that holds of: not connected (with the connection-trouble
    // links), AI processing unusable with the file-name setting, the network folder's firmware, the
    // cloud checks.
    void showSettingMessage(bool isLocalProfile, bool tamarack);
    // Set by the cloud checks when the profile's AI processing cannot be used (state 4).
    bool bCannotUseAIPro = false;
    qint64 iAIState = 0;
    scanwindow::QCCheckState cloudCheckState = scanwindow::QCCheckState::ok;
    // The help links of the last not-connected message.
    QWidget* lastTroubleHelpView() const { return troubleHelp_; }
    // Ends the shared progress indicator of the window.
    void closeWaitingWindow();
    // The preferences' wait: the indicator ends after the current event.
    void closeWaitingWindowForPre() override;
    // The title of the file-name setting named in the AI message for `profile`.
    static QString getFileNameTitleForAI(const QVProfile& profile);
    // 1 when the shown settings differ from the stored profile, else 0.
    qint64 isScanProfileSettingNeedSync() const;
    void setCoverViewState(qint64 state);
    // Whether the window's parts react to the pointer: off while a cover lies over the window.
    bool canHover() const { return canHover_; }
    void setCanHover(bool on);

    // ---- the Tamarack quick settings ----
    // The quick-settings area shown in place of the scan area for the Tamarack family.
    scanwindow::QVScanAreaViewForTamarackController* scanAreaForTamarackVC() const { return tamarack_; }
    QWidget* scanAreaView() const { return scanArea_; }
    // A quick setting changed: the change is applied to a copy of the shown profile; a change that
    // conflicts with another setting asks the user first, anything else is stored.
    void saveDetailForTamarack(qint64 control, qint64 value);
    // The answer to the conflict message `message`: accepted forces the other setting and stores;
    // declined shows the settings as they were.
    void answerTamarackConflict(qint64 message, bool accepted);
    // The answer to the message about a setting another one changed: accepted stores the change,
    // declined shows the profile as it was.
    void answerTamarackNotice(bool accepted);
    // The area's switch: one set of settings for all document types or one per type.
    void btnSwitchScan();
    // The last accepted quick settings, and the profile before and after the change in question.
    QSharedPointer<QVDetailTamarackScan> autoDetailTamarack;
    QSharedPointer<QVDisplayObject> oldDisPlayObject, newDisPlayObject;

    // ---- the ordinary scan area and its setting panel ----
    scanwindow::QVScanAreaView* standardScanArea() const { return stdArea_; }
    scanwindow::QVDisableScanButton* disableScanButton() const { return disableScan_; }
    scanwindow::QVScanSettingPanel* scanSettingView() const { return settingPanel_; }
    // A setting button: a copy of the shown settings is kept and the panel opens for the button.
    void openScanSetting(scanwindow::QVScanSettingBtn* button);
    // An option of the panel: the scan area writes it into the shown settings.
    void saveScanSettingOption(qint64 control, qint64 value);
    // The panel's Save: the shown settings are stored for the profile, then the main view returns.
    void saveScanSetting();
    // The panel's Back: the settings as they were when the panel opened, then the main view returns.
    void unSaveCloseSetting();
    // Lays the main view out for `viewID` (the scan view or the setting panel).
    void showCurrenMainView(scanwindow::ScanViewID viewID);
    // The continuous-scan style tabs of the panel: segment s (0 from the left).
    void changeForHawthorn(int segment);
    // The window's frame and the frames of its bands for the selected scanner.
    void layoutWindowFrames();
    // The shown settings as they were when the panel opened.
    QSharedPointer<QVDisplayObject> displayObject;
    // The Tamarack area's document tab is chosen by the switch (tests read it).
    QStringList switchSteps;

    // ---- helper programs and the wizard ----
    // "AppDidLaunchNotification": with no profile window open, the window is covered while the
    // helper runs.
    void disableViewForLaunchApp(const QVariantMap& userInfo);
    // A program ended: the set-up wizard refreshes the window; the helper this window waits for
    // uncovers it, and without scanners left the window closes.
    void noteApplicationTerminated(const QVariantMap& userInfo);
    // Puts the cover over the window or takes it away as coverViewState says.
    void coverWindowByState();
    QWidget* coverView() const { return coverView_; }
    // The grey cover over the whole window while the Tamarack layout is prepared: from the window's
    // first showing for a Tamarack scanner until a profile of it is selected.
    QWidget* coverViewTamarack() const { return coverViewTamarack_; }
    bool bFirstLoad = true;
    // "QVScanWndShowNOProfileAEMsg": the message for a scanner without profiles.
    void showNOProfileAEMsg();
    // The tutorial's step and switch changes.
    void tutorialStepChange();
    void tutorialSwitchChange();
    // Shows the bubble of the tutorial's current step when it is one of this window's (2, 3, 5, 6)
    // and its control is shown, once the current event is over; step 8 closes the window and stands
    // its bubble over the home window.
    void doStepChange();
    // The bubble's buttons: the next step (step 3's opens the edit window, which shows step 4); the
    // window closed for the home window's step 7; the tutorial ended (or the new-profile tip gone).
    void nextAction();
    void step6NextAction();
    void OverGuideAction();
    // Step 8: the window closes and the bubble about the automatic-scan scanner stands over the home
    // window, with a link to its help page.
    void showStepAE();
    void showAEHelp();
    // The program's home window; unset, step 8 shows nothing.
    static std::function<QWidget*()>& homeWindow();
    // The tip over the profile list for profile `profileID` just added, gone after a few seconds or
    // by its close button; nothing for a profile without a name.
    void showNewProfileTutoril(const QString& profileID);
    void terminateSelf(const QString& profileID);
    // The program's answer whether a profile was just added from the home window whose tip is still
    // to show, and its notice that the tip has shown; unset, no tip is pending.
    static std::function<bool()>& newProfileAdded();
    static std::function<void()>& newProfileAddedShown();
    qint64 tutorialCoverViewState = 0;
    // The processes of the helper programs the suite started last (the launcher's helper, the
    // conversion wizard, the Wi-Fi and firmware tools): the ones whose end uncovers the window. The
    // program sets it; by default the profile side's own helper.
    static std::function<QList<pid_t>()>& launchedHelperPids();
    // Starts the set-up wizard in mode `mode` over `window`; unset, the add-scanner item only logs.
    static std::function<void(const QString& mode, QWidget* window)>& launchWizard();
    // The home window, shown and brought to the front; unset, the menu's item only logs.
    static std::function<void()>& showHomeWindow();
    // Opens the preferences on their account page as the main menu's item does; unset, only logs.
    static std::function<void()>& openPreferences();
    // The add-scanner item of the scanner pop-up.
    void addQuvindra();

    // ---- the menu button's other commands ----
    // Shows the home window and brings it to the front.
    void openQuvindraDazuWnd();
    // Opens the preferences, as the menu's item and the preferences shortcut do.
    void openPreWnd();
    // The manual's help page in the user's browser.
    void clickHelp();
    // The preferences item may be used: no window of the application shows a sheet, no scan runs and
    // the set-up wizard does not run.
    bool validateBeforePreferences() const;
    // The processes whose end the window waits for.
    QList<pid_t> watchedPids() const;

    // ---- social sign-in ----
    // Starts a sign-in with provider `provider` (0 Google, 1 Microsoft, 2 Apple) at the cloud's
    // sign-in address `address`: the waiting sheet, then the address in the browser. The browser's
    // reply comes back through the sign-in reply router, bound to this sign-in's state.
    void startSocialSignIn(int provider, const QString& address);
    // The browser's reply URL of this window's sign-in.
    void handleGetURLEventForSCANSocial(const QString& url);
    // The waiting sheet's Cancel: local mode.
    void backtoLocalMode();
    // Opens a sign-in address in the user's browser (the desktop's handler unless replaced).
    std::function<bool(const QUrl&)> openURL;
    // Exchanges the reply's code (with the sign-in's verifier) for the account; unset while the
    // cloud client is not part of the program, which ends the sign-in with the account message.
    std::function<void(const QString& code, const QString& verifier,
                       std::function<void(bool ok, const QVariantMap& info)> reply)>
        exchangeSignInCode;
    QString socialNetNameForScan;
    QString pendingSignInState() const { return signInState_; }

    QAbstractButton* btnScan() const { return btnScan_; }
    scanwindow::QVScanFooterAreaView* footer() const { return footer_; }
    QWidget* scanAreaConnectView() const { return connectView_; }
    QPushButton* btnConnect() const { return btnConnect_; }
    scanwindow::QVScanCheckAgainWndController* scanCheckAgainWndController();
    bool bRemoveConnectView = false;
    // The connect requests sent so far and the last one's ForceConnect.
    int connectRequests = 0;
    qint64 lastForceConnect = -1;
    int rotateIndex = 0;
    bool isAnimating() const;

    // The window's parts, for the owner's tests.
    QComboBox* deviceListButton() const { return deviceListButton_; }
    scanwindow::QVScanCollectionAreaView* scanCollectionAreaView() const { return area_; }
    scanwindow::QVProfileCollectionViewController* currentCollectionVC() const { return collection_; }
    scanwindow::QVProfileScrollBar* scrollBarView() const { return scrollBar_; }
    QButtonGroup* docTypeSegment() const { return docTypes_; }
    QMenu* lastContextMenu() const { return lastMenu_; }

    // ---- the window's model ----
    QList<QVProfile> _AllProfiles;
    QList<QVProfile> selectDeviceProfiles;
    QList<QVDevice> scanViewDevices;
    QString selectDeviceID;
    QVDevice selectDevice;
    qint64 deviceState = 4;
    qint64 deviceStateOrig = 4;
    bool canHover_ = true;
    QString newProfileTipShown_;
    scanwindow::TutorialContext tutorialContext() const;
    QWidget* tutorialTarget(scanwindow::TutorialStep::Target target) const;
    void showTutorialStep(int step, const scanwindow::TutorialStep& shown);
    // After the indicator closed: the new-profile tip when one is pending.
    void showNewProfileTutorialIfPending();
    qint64 nDocType = 1;
    qint64 messageState = 0;
    bool didStateChangeEnd = false;
    bool isScanWndLoaded = false;
    bool bWndFirstOpen = false;
    bool _isForce = false;
    scanwindow::ScanViewID currentViewID = scanwindow::ScanViewID::none;
    // Another user's profile is selected: the scan and setting areas are off.
    bool areasEnabled = true;
    // Whether the owner and user information under the strip shows.
    bool showUserInfo = false;
    // The steps of later windows' work that each redraw reaches, in order.
    QStringList hookCalls;

    // The user who owns a profile; from the profile store unless set.
    std::function<bool(const QVProfile&)> isCurrentUsers;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void registerReducer();
    void redraw(const ScanViewState& state, const std::optional<ScanViewState>& old);
    void fillDeviceList();
    void setStripX(double x);
    void saveFrame();
    bool restoreFrame();
    void keepOnScreen();
    QMenu* rightMenu(int index);
    std::optional<int> selectedIndex() const;
    bool isMine(const QVProfile& p) const;
    void applyAreasEnabled();

    QPointer<QComboBox> deviceListButton_;
    scanwindow::QVScanCollectionAreaView* area_ = nullptr;
    scanwindow::QVProfileCollectionViewController* collection_ = nullptr;
    scanwindow::QVProfileScrollBar* scrollBar_ = nullptr;
    QButtonGroup* docTypes_ = nullptr;
    qv::dazu::QVColorImageButton* btnAdd_ = nullptr;
    qv::dazu::QVColorImageButton* btnEdit_ = nullptr;
    scanwindow::QVScannerAreaView* scannerAreaView_ = nullptr;
    QMenu* settingMenu_ = nullptr;
    QPointer<QWidget> expImpWindow_;
    QWidget* scanArea_ = nullptr;
    scanwindow::QVScanAreaViewForTamarackController* tamarack_ = nullptr;
    void buildTamarackArea(QWidget* w);
    void buildStandardArea(QWidget* main);
    void showStandardScanView(const ScanViewState& state, const QVDevice* scanner);
    void watchHelper(pid_t pid);
    QSharedPointer<QVDisplayObject> shownDisplayObject(const ScanViewState& state,
                                                       const QVDevice& scanner) const;
    QWidget* mainView_ = nullptr;
    QWidget* scannerArea_ = nullptr;
    scanwindow::QVScanAreaView* stdArea_ = nullptr;
    scanwindow::QVDisableScanButton* disableScan_ = nullptr;
    scanwindow::QVScanSettingPanel* settingPanel_ = nullptr;
    QPointer<QWidget> coverView_;
    QPointer<QWidget> coverViewTamarack_;
    void coverForTamarackLayout(bool on);
    std::map<pid_t, std::unique_ptr<QObject>> watchers_;
    QObject* busEnds_ = nullptr;
    void showTamarackScanView(const ScanViewState& state, const QVDevice* scanner);
    void storeTamarackChange();
    // The quick settings' saves, one at a time: each starts from the store's lists once the one
    // before has reached them, so that no save sends an older copy of a profile changed just before.
    struct TamarackSave {
        QSharedPointer<QVDisplayObject> data;
        QVProfile profile; // the selected profile when the change was made
    };
    std::deque<TamarackSave> tamarackSaves_;
    bool tamarackSaving_ = false;
    void saveNextTamarackChange();
    void sendTamarackSave(const TamarackSave& save);
    void endTamarackSave();
    QPointer<QMenu> lastMenu_;
    void buildConnectView();
    void observeNotifications();
    std::optional<QVDevice> selectedScanner() const;
    std::optional<QVProfile> selectedProfile() const;
    void reportWindowState(qint64 state);
    QAbstractButton* btnScan_ = nullptr;
    scanwindow::QVScanFooterAreaView* footer_ = nullptr;
    QWidget* connectView_ = nullptr;
    QPushButton* btnConnect_ = nullptr;
    QTimer* timmer_ = nullptr;
    QTimer* menuWait_ = nullptr;
    QPointer<QWidget> coverViewForMenuBar_;
    void menuWaitRound(qint64 openID, int round);
    void endMenuWait();
    QPointer<scanwindow::QVScanCheckAgainWndController> checkAgain_;
    std::vector<std::uint64_t> observers_;
    // What other threads hear for this window (the bus's replies, the notices, the cloud client's
    // answers) reaches it on the GUI thread through the main queue, carrying only this holder, which
    // the GUI thread reads and the destructor clears: work for a controller that has gone is dropped.
    using Holder = std::shared_ptr<QVScanViewWindowController*>;
    Holder alive_ = std::make_shared<QVScanViewWindowController*>(this);
    static void onGui(const Holder& alive, std::function<void(QVScanViewWindowController&)> work);
    qint64 lastWndState_ = -1;
    QString signInState_, signInVerifier_;
    QPointer<QWidget> troubleHelp_;
    void endSignInWait(qint64 envError, const QVariantList& arguments);
    bool reducerRegistered_ = false;
    bool frameRestored_ = false;
    bool closing_ = false;
    bool filling_ = false;
    std::optional<ScanViewState> shown_;
    // The profile the user picked on the scanner, kept across redraws of the same scanner.
    QString pickedProfileID_, pickedDeviceID_;
};

} // namespace qv::profiles
