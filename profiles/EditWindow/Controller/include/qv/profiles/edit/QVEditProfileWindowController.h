#pragma once

// The profile edit window: the selected scanner's profiles as a strip of tiles at the top, the
// settings form of the selected profile below it and a footer with Save, Cancel and Help. It follows
// the "EditProfile" slice, whose reducer it registers when its window loads; selecting, reordering
// and the form's changes go to the store as actions. The entry controller makes it through the
// window factory (installEditWindows) and opens it for the scan window's Edit command.

#include "qv/profiles/edit/EditWindowInstall.h"
#include "qv/profiles/edit/NPCoverView.h"
#include "qv/profiles/edit/NPStateController.h"
#include "qv/profiles/edit/ProfileFormChecks.h"
#include "qv/profiles/edit/ProfileFormControls.h"
#include "qv/profiles/edit/ProfileListView.h"
#include "qv/profiles/edit/QVIconSelectWndController.h"
#include "qv/profiles/edit/ReplyInbox.h"
#include "qv/profiles/main/QVProfileWindows.h"
#include "qv/profiles/settingform/CloudRequestService.h"
#include "qv/profiles/store/ProfileOperationLog.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/QVCoverView.h"
#include "qv/appkit/AppKit.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <memory>

class QAction;
class QPushButton;
class QScrollArea;

namespace qv::profiles {

namespace exportimport {
class QVProfileExpImpWndController;
}

namespace settingform {
class QVProfileContentController;
}

// Whether Copy may be used for the selected scanner and list, and the tool tip key that says why not.
struct CopyMenuState {
    bool enabled = true;
    QString toolTipKey;
};
// `deviceMode`, `deviceType` and `otherProfilesCount` of the selected scanner; `hasEditState`: the
// edit slice is there; `selectedDestination`: the destination of the selected profile, none when it
// is not listed.
CopyMenuState copyMenuState(qint64 deviceMode, qint64 deviceType, qint64 otherProfilesCount, qsizetype listed,
                            bool hasEditState, bool bCreateByUser, std::optional<qint64> selectedDestination);

// What the edit window reaches of the scan window: the profile it shows, its check of an added or
// edited cloud profile, whether its scanner area is in local mode, and the recompute of its automatic
// settings when the edit window closes. By default the entry controller's scan window.
struct EditScanWindowLink {
    std::function<std::optional<QString>()> selectedProfileID;
    std::function<void(bool)> setAddEditCheck;
    std::function<bool()> isLocalMode;
    std::function<void()> recomputeAutoSettings;
};

// The alert a daemon's result code of a save raises: the packed group (1 UI, 4 manager, or the
// version message), the code, and whether its answer re-reads the profiles (else it does nothing).
struct SaveResultAlert {
    bool success = false;
    enum class Kind { none, uiError, managerError, version, storeError } kind = Kind::none;
    qint64 code = 0;
    bool syncAnswer = false;
};
// The result code of a save: success is 0, or a profile-icon code without unsaved changes; codes of
// no case of their own show nothing.
SaveResultAlert saveResultAlert(qint64 code, bool profileChanged);
using form_checks::needsArabicNotice;

using form_checks::isHandOffApplication;
using form_checks::sharePointSettingsDomain;
using form_checks::sharePointSettingsReady;

// Whether the opening check warns of the scanner's current profile: one of its document types uses
// the v-ozav mode, which the scanner does not support.
bool needsEScanModeNotice(const QVProfile& current, bool supported);

// What the cloud does before a save goes to the daemon, by the change of the profile's kind: write
// the profile there (only its creator's), delete it there (whoever created it), or nothing.
enum class CloudSaveStep { none, save, remove };
CloudSaveStep cloudSaveStep(QVUpdateProfileType change, bool createByUser);
// The check of a finished cloud request: false after showing what went wrong (the request not
// issued, no answer in time, the cloud information file unusable, the cloud's refusal). A refusal of
// a profile's settings (cloud error 66566) posts "QVGetQcloudProfileSaveError" instead.
bool cloudRequestSucceeded(QWidget* window, const settingform::CloudReply& reply);

// Whether the entry controller that owns a window has its own device-state request out.
bool entryControllerStateRequestOut(QObject* owner);

// The help topic of the edit window for a form's destination.
QString editHelpTopic(qint64 destination);

// One paging step of the strip: the new x of a view `visibleX` wide into a document `documentWidth`
// wide shown `viewWidth` wide, 50 points forward or backward, within the ends.
int pagedX(int visibleX, int documentWidth, int viewWidth, bool forward);

// The window is a responder of the command router: the application's Profile menu, when the window
// carries it, sends Copy, Delete, Save, Export and import, the transfer from the earlier manager and
// the conversion file to it.
class QVEditProfileWindowController : public QVEditProfileWndController,
                                      public qv::dazu::QVCollectionViewDelegate,
                                      public qv::appkit::Responder,
                                      private NPStateHost {
    Q_OBJECT
public:
    static constexpr qreal SeperateWidth = 25.0;
    static constexpr qint64 DRAG_MOVED = 1;
    static constexpr qint64 DRAG_END = 2;
    static constexpr int kItemWidth = 75;
    static constexpr int kNetworkFolderFormHeight = 650;
    // The private drag type of the strip.
    static QString PASTEBOARDTYPE();

    explicit QVEditProfileWindowController(QObject* parent = nullptr);
    ~QVEditProfileWindowController() override;

    // ---- life cycle ----
    void prepareShowWindow(const QVariant& param) override;
    void showWindow() override;
    void close() override;
    // Cancel and the close button: asks the store to close the window.
    void cancelAction();
    void addReduxListener() override;
    void removeReduxListener() override;
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void handleChange(const QVariant& oldValue, const QVariant& newValue) override;
    // Fits the window into the screen's available height (with the menu bar it carries, if any).
    void windowUpdate();

    // ---- save, same names, results, hand-over ----
    // The Save button: the form's checks, the same-name question, the Arabic-text notice, the save.
    void saveProfileAction();
    // The form's checks, step by step; the first that fails shows its message and moves the focus.
    bool profileSaveCheck();
    // Whether the typed name is taken; a copy (`typeCopy`) also meets the edited profile's own name.
    bool sameNameCheck(bool typeCopy);
    // A free name for `profileName` (the copy source's name when it is empty).
    QString getProfileName(const QString& profileName) const;
    void saveSameCallBack(int response);
    // Takes the typed name and explanation into the form and starts the save.
    void saveProfile();
    // Merges the form into copies of the lists and sends them all to the daemon.
    void saveEditProfile();
    // The saved profile and the lists that hold it sent to the daemon.
    void sendEditProfile(const QVProfile& profile);
    // The daemon's answer to the save, on the GUI thread.
    void saveResult(qint64 code, qint64 kind);
    void profileSyncCallBack(int response);
    void noActionPCallBack(int response);
    // Tells the daemon which profile the selected scanner now uses.
    void changeProfileSyncToScan();
    // "QVprofileSyncFailed": the message of the daemon's result code of a profile synchronisation.
    void showProfileSyncMsg(const QVariantMap& userInfo);
    // "QVDeviceStateChange": the hold state, and once per opening the message that the scanner went.
    void deviceStateChange(const QVariantMap& userInfo);
    // "QVSelDeviceCurrentHoldState".
    void getSelDeviceCurrentHoldState(const QVariantMap& userInfo);
    // Reads the profile state again from the daemon, which drops the form's changes and closes the
    // window; `clearAlways`: a failed dispatch clears `bWindowClose` whatever the indicator says.
    void reloadProfiles(bool clearAlways);
    // Dispatches the re-reading of the profile state; false when the store refused it.
    bool dispatchReload();
    // The answer of the unsaved-changes question of Cancel.
    void cancelCallBack(int response);
    // The answer of the unsaved-changes question when another profile was picked.
    void switchProfileCallBack(int response);
    // Applies the stored selection once the window shows no sheet.
    void checkSheetClose();
    // Opens the settings of the form's send-to application, asking it to show its setting page.
    void settingAction();
    // The opening check of the v-ozav mode and the answer to its message.
    void runEScanModeCheck();
    void eScanModeCallBack(int response);
    // The same-name question of a save, with a free name proposed.
    void askSameName();

    // ---- the cover of network-folder profiles ----
    // Shows a device state the daemon reported on the cover (network-folder profiles only).
    void updateProfileStateForNP(int deviceState);
    // A device-state reply: another state shows, state 0 lifts the cover (or shows the network-time
    // state again once it was shown).
    void applyDeviceStateForNP(qint64 state, qint64 wifiMode);
    void recalculateKeyLoopForNP();
    void clickRetryAction();
    void clickCancelAction();
    // The Wi-Fi and firmware links start their tools; the tool's end asks the scanner again.
    void wifiAction();
    void firmAction();
    // The network-time link opens the preferences' network-time window; its end asks again.
    void ntpAction();
    void closeNetworkTimeSetWindow();
    void authErrForNPCallBack(int response);
    // The scanner's state asked before a network-folder profile is saved; state 0 goes on with the
    // save (or the same-name question, `sameNameQuestion`), credentials still missing open the
    // network-folder window.
    void saveAfterNPState(bool sameNameQuestion);
    // The entry controller's refresh on a scanner's broadcast.
    void enableFirmLink() override;
    void setEnableForZQ(bool bEnable) override { setEnableForNP(bEnable); }
    void updateProfileStateForZQ(qint64 state) override { updateProfileStateForNP(int(state)); }
    void addEditWndStateUpdateForZQ() override;
    void releaseCoverForZQ() override;
    // Whether the entry controller's own device-state request is out (then Retry sends nothing).
    std::function<bool()> mainRequestOut;

    // ---- the cloud side of profiles ----
    // `then` gets the profile to save with what the cloud changed, or nothing when the cloud refused
    // (the message shown, the window indicator closed). The window waits with its controls disabled.
    using CloudThen = std::function<void(QVEditProfileWindowController*, std::optional<QVProfile>)>;
    // A profile going to the cloud is written there first and, coming from a local kind, marked
    // unsynchronised; one leaving it is deleted there and becomes the local user's.
    void communicateQCloudForProfileType(const QVProfile& profile, const QVDevice& device,
                                         QVUpdateProfileType change, CloudThen then);
    // The profile and its image-processing settings written to the cloud; the cloud's revision is
    // taken back and its scan settings refreshed.
    void saveCloudProfile(const QVProfile& profile, const QVDevice& device, CloudThen then);
    // The copy of a profile of the cloud's mail service: it takes the mail settings of the cloud's
    // copy of the selected profile (none when the cloud has none) and is posted to the cloud, whose
    // last accepted revision it keeps.
    void saveEmailCloudProfile(const QVProfile& profile, const QVDevice& device, CloudThen then);
    // Deletes the selected profile in the cloud, then here; one the cloud no longer has counts as
    // deleted there.
    void deleteCloudProfile(const QString& profileID);
    // "QVGetQcloudProfileSaveError": the cloud refused the profile's image-processing settings.
    void getQcloudProfileSaveError();
    // The selection of a cloud profile of the user: the account is checked, then the profile is
    // brought up to date from the cloud and selected once the merge ends (`selectCloudProfile`); a
    // signed-out account or one without the cloud service is told, with the way to the account page.
    void cloudInfoForEdit(const QVProfile& profile);
    void accountCheckCallback(int response);
    void selectCloudProfile(const QString& profileID);

    // ---- apply, copy, delete ----
    void applyProfileAction();
    void applySameCallBack(int response);
    // The apply once the form holds its name: the profile built, the Arabic-text notice, the apply.
    void applyNamedProfile();
    void applyProfile();
    // The usage log's two lines of an edit from `oldProfile` to `newProfile` on the selected scanner.
    void writeEditUsageLog(const QVProfile& oldProfile, const QVProfile& newProfile);
    // The number of the user's own profiles in the scanner's list.
    qint64 ownProfileCount(const StateTree& state) const;
    // A copy under way: its scanner and the profiles before it. The copy is logged once the store
    // lists it (a copy the daemon refused is not).
    struct PendingCopyLog {
        QVDevice device;
        QStringList idsBefore;
        qint64 ownCount = 0;
    };
    std::optional<PendingCopyLog> pendingCopyLog;
    void expectCopyLog(const QVDevice& device);
    void writeCopyUsageLog();
    void copyProfile();
    void copyProfileCommand();
    void deleteProfileAnswer(int response);
    // The delete of the selected profile through the daemon.
    void deleteProfileLocally();

    EditScanWindowLink scanLink;
    QVProfile selectProfileForSave, selectProfileForSaveEdit, selectProfileForApply,
        selectProfileForApplyEdit;
    bool isSaveProfileToScanViewForNP = false;
    // Whether the window waits for the cloud or the daemon with its controls disabled.
    bool waitingForDaemon = false;

    // ---- window events, covers and menus ----
    void windowDidBecomeKey();
    void windowWillClose();
    void windowDidEndSheet() override;
    void doThemeChange();
    // "AppDidLaunchNotification": the data converter covers the window.
    void addCover(const QVariantMap& userInfo);
    // "QVManagerConvert": the application list changed.
    void updateAppListForConvert();
    // false lays the cover over the window and disables its close and zoom buttons; true lifts it.
    void setEnable(bool bEnable);
    void setEnableForNP(bool bEnable);
    // Whether a menu item may be used now (the action's object name is its command, "copyByMenu:").
    bool validateUserInterfaceItem(QAction* item);
    bool validateCommand(const QString& action, int tag = 0);
    // ---- the Profile menu's commands ----
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    bool validateCommand(const QString& command, QAction* item) override;
    void addCoverForMenuAction(bool show);
    // Whether the data converter runs (its registered program has a live process).
    static bool isConverterRunning();
    bool windowClosable() const { return closable_; }

    // ---- the list ----
    QVIndexPathSet shouldSelectItemsAt(qv::dazu::QVCollectionView* view,
                                       const QVIndexPathSet& paths) override;
    QVIndexPathSet shouldDeselectItemsAt(qv::dazu::QVCollectionView* view,
                                         const QVIndexPathSet& paths) override;
    void didSelectItemsAt(qv::dazu::QVCollectionView* view, const QVIndexPathSet& paths) override;
    bool respondsTo(Method method) const override;
    void editProfileItemRightMouseDown(const QPoint& globalPos, const QVIndexPathSet& newIndexPath);
    void rightPopUpMenu(const QPoint& globalPos);
    void copyByMenu();
    void deleteByMenu();
    void keyDownAction(int keyCode);
    void changeCollectionPage(const ListPageEvent& event);
    void scrollAction(bool forward);
    // Selects `oldIndexPaths` again and scrolls the selected tile into view.
    void profileViewScroll();
    // The strip took a new size: a right-to-left strip is first placed on the selection (once per
    // opening), then the tiles are presented again and the selection comes back a moment later.
    void scrollViewBoundChange();
    // The horizontal scroll value that puts the strip's visible area at `x` points from its left end.
    static int stripScrollValue(int x, int stripWidth, int visibleWidth, bool rightToLeft);
    bool checkProfileDelete() const;
    // The drag: its data of the private type, or nothing when the drag may not start.
    std::unique_ptr<QMimeData> pasteboardWriterForItemAt(int item, Qt::KeyboardModifiers modifiers) const;
    void draggingSessionWillBegin(int item);
    void validateDrop(int proposedItem);
    void draggingSessionEnded();

    // ---- layout, tutorial, help, menu actions ----
    void setProfileContentSize(bool bExpand);
    void reflashDetailScroll();
    void checkDetailScrollView();
    void updateBtnEnable(bool createByUser, bool bEnable);
    void windowDidResize();
    void showStep4();
    // While step 4 is shown, puts its hole and the bubble's target where step4Hole() is now: the
    // window's size and the form's placing of its controls and scrolling move it.
    void followStep4Hole();
    // Step 4's hole in the content view: from 5 points above the scan settings' label down to 5 points
    // below the footer's top edge, never taller than the form's visible area; empty without the form.
    QRect step4Hole() const;
    void step4NextAction();
    void OverGuideAction();
    // The number of tutorial steps, 7 with the AI control shown.
    static int tutorialStepCount(bool showAIControl);
    void helpAction();
    // The export and import window over this one, on the window's profiles; the count of the
    // scanner's other profiles comes from the edit state. Reached from the footer's menu and from
    // the Profile menu's command while this window has the focus.
    void expAndImpProfileMenuAction();
    exportimport::QVProfileExpImpWndController* exportImportWindow() const;
    void openManagerConversionFile();
    void dataTransfer_ManagerbyDeviceID();
    // The icon window of the form's icon button.
    void openIconWindow();

    // Hooks of the steps other parts of the window build (saving, the cloud information of a
    // profile, the opening check of the v-ozav mode); none by default.
    std::function<void(const QVProfile&, const QString& oldProfileID)> getCloudInfoForEdit;
    std::function<bool(const QVProfile&)> isDefaultSP;
    std::function<void()> eScanModeCheck;
    std::function<void(int answer)> deleteCallBack;
    std::function<void(int answer)> destroyCallBack;
    std::function<void()> copyProfileAction;
    std::function<void(const QString& topic)> openHelp;
    // Where the usage log of the window's deletes goes; the home application's information gathering
    // when none is set.
    ProfileLogSink* usageLog = nullptr;
    std::function<void(const QStringList& arguments)> launchConvertApp;

    // ---- the window's model ----
    QList<QList<QVProfile>> arrAll;
    std::optional<QVIndexPathSet> draggingIndexPath;
    QVIndexPathSet oldIndexPaths;
    QVIndexPathSet willSelectIndexPaths;
    QList<QVProfile> allProfiles;
    QString selectProfileID;
    bool bCreateByUser = true;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    QSharedPointer<QVDisplayObject> qvDisplayObjectCopy;
    int draggingItem = -1;
    qint64 draggingType = 0;
    qreal contentHeight = 0;
    bool bDeleteClick = false;
    bool bReflashScrollBar = false;
    bool bProfileChanged = false;
    bool bWindowClose = false;
    QString newProfileName;
    bool bProfileMoved = false;
    qint64 deviceType = 0;
    bool bMerging = false;
    // The cloud profile whose merge runs, selected when it ends.
    QString mergingProfileID;
    bool bCloudProfileDrag = true;
    bool isFirstWindowOpen = true;
    bool isEditWndOpened = false;
    bool isAutoSelAfterDelete = false;
    bool isClickDelteOnWnd = false;
    qint64 currentHoldState = -1;
    QString curDevSerialNo;
    bool deviceDisconnectMsgShow = false;
    bool canChangeSelection = true;
    // Start-up checks run for this opening.
    int startupChecks = 0;

    // ---- the window's parts ----
    ProfileListView* proView() const { return proView_; }
    QVProfileContentScrollView* profileContentView() const { return profileContentView_; }
    QScrollArea* detailScrollView() const { return detailScrollView_; }
    QWidget* footerView() const { return footerView_; }
    QPushButton* btnSave() const { return btnSave_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QPushButton* btnHelp() const { return btnHelp_; }
    // The footer's menu button and its menu (export and import).
    QPushButton* btnMenu() const { return btnMenu_; }
    QMenu* windowMenu() const { return windowMenu_; }
    settingform::QVProfileContentController* profileContentController() const { return form_; }
    qv::dazu::QVCoverView* coverView() const { return coverView_; }
    qv::dazu::QVCoverView* coverViewForMenu() const { return coverViewForMenu_; }
    qv::dazu::QVCoverView* coverViewForWnd() const { return coverViewForWnd_; }
    DisableCoverViewForNP* coverViewForNP() const { return coverViewForNP_; }
    QVIconSelectWndController* iconSelectController() const { return iconWindow_.get(); }
    QMenu* lastContextMenu() const { return lastMenu_; }
    QVEditProfileListItemBackView* tile(int item) const;

    // The daemon's replies come back through this inbox to the GUI thread.
    std::shared_ptr<ReplyInbox> replies() const { return inbox_; }
    Q_INVOKABLE void runReplies();

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void loadResource();
    void registerReducer();
    void applyState(const EditProfileState& s);
    void reloadList();
    // The tiles shown present their profiles again; a changed count builds them anew.
    void refreshList();
    QList<QVProfile> shownProfiles() const;
    void presentTile(QVEditProfileListItemBackView* tile, const QVProfile& shown) const;
    void layoutList();
    void runStartupCheck();
    void showDeleteQuestion();
    bool listFiltered(const EditProfileState& s) const;
    bool pathInArrAll(const QVIndexPath& p) const;
    bool selectedNeedsNewerProgram(const QVProfile& p) const;
    // False when the store refused the action (the refusal is logged).
    bool dispatch(const qv::redux::ActionPtr& action, const char* operation);
    QWidget* contentView() const;
    void layCover(qv::dazu::QVCoverView*& cover, const QRect& fallback);
    void hideNPCover();
    void openNetworkInfoWindow();
    // The host side of the network-folder cover.
    QWidget* npWindow() const override;
    QVProfileWndID npWindowID() const override;
    settingform::QVProfileContentController* npForm() const override;
    QSharedPointer<QVDisplayObject> npDisplayObject() const override;
    QWidget* npCoverParent() const override;
    QRect npCoverFrame() const override;
    void npSetCommandEnabled(bool on) override;
    void npSetWindowEnabled(bool on) override;
    void npFocusUnderCover() override;
    bool npWindowOpen() const override;
    void npCancelled() override;

    // The height of the menu bar the window's layout carries, as the window was last fitted for.
    int menuBarHeight() const;
    int fittedMenuBarHeight_ = 0;
    ProfileListView* proView_ = nullptr;
    QVProfileContentScrollView* profileContentView_ = nullptr;
    QScrollArea* detailScrollView_ = nullptr;
    QWidget* footerView_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    QPushButton* btnMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QPointer<exportimport::QVProfileExpImpWndController> expImpWindow_;
    settingform::QVProfileContentController* form_ = nullptr;
    qv::dazu::QVCoverView* coverView_ = nullptr;
    qv::dazu::QVCoverView* coverViewForMenu_ = nullptr;
    qv::dazu::QVCoverView* coverViewForWnd_ = nullptr;
    DisableCoverViewForNP* coverViewForNP_ = nullptr;
    std::unique_ptr<NPStateController> np_;
    std::unique_ptr<QVIconSelectWndController> iconWindow_;
    QPointer<QMenu> lastMenu_;
    std::unique_ptr<QMimeData> dragData_;
    QTimer* reselectTimer_ = nullptr;
    // The spot step 4's bubble points at, a plain view over the hole that is never shown.
    QPointer<QWidget> step4Target_;
    bool reducerRegistered_ = false;
    bool closable_ = true;
    bool startupPending_ = false;
    bool closing_ = false;
    QList<qv::ObserverToken> observers_;
    std::shared_ptr<ReplyInbox> inbox_;
};

} // namespace qv::profiles
