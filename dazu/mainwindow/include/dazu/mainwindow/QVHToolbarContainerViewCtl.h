#pragma once

// The strip across the top of the main window: Scan, the switch between this computer, the cloud
// view and the data-sync view, the search area with its width handle, favourites, the sort order and
// sort-field menu, the three view modes, the metadata panel's button, refresh, the notice button with
// its badge and popover, and the account button while the AI controls are shown.
//
// Every button's state comes from toolbarState() over the user defaults the toolbar observes (through
// the defaults' change signals) and the Notices slice; the toolbar applies it after each observed
// change. A reaction that writes an observed default itself has that write handled once, after the
// running pass, never by re-entering it. The window's other controls reach the toolbar through the
// notifications named in ToolbarKey.
//
// Also the host of the toolbar (QVHToolbarViewCtl), which knows its last control in the Tab order,
// and the link of that control into the content area (QVHToolbarAndDataSplitViewCtl).

#include "dazu/mainwindow/QVHToolbarState.h"
#include "dazu/mainwindow/QVHToolbarViews.h"

#include "dazu/common/TutorialWindow/QVTutorialItem.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"
#include "QVReduxKit/ReduxViewController.h"
#include "qv/appkit/Appearance.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QAction;

namespace qv::dazu {

class QVCToolbarContainerViewCtl;
class QVHNoticePopoverView;
class QVHSearchViewSizeControlImageView;
class QVHShowDataSyncViewCtl;

// What the tutorial's toolbar steps depend on.
struct TutorialStepContext {
    bool aeScanner = false;
    bool aiControlsShown = false;
    bool arabic = false;
    // The main window's width; none without a main window.
    std::optional<int> windowWidth;
    std::function<QString(const QString& key)> localize;
};
// The bubble of a toolbar step (0, 1, 7 or 8; none for the steps of the scan window). Its buttons'
// actions are left for the toolbar to bind.
std::optional<QVTutorialItem> tutorialStepItem(int step, const TutorialStepContext& context);
// The step counter: "IDS_TUTORIAL_STEP_TIP" with the step and the total (6, or 7 with the AI
// controls), in the interface's digits.
QString tutorialStepTip(const QString& format, int step, int total, bool arabic);
// How Later or Close ends the tutorial: 4 (no closing message) on the last step, else 3.
TutorialCloseType tutorialCloseKind(int step, bool aeScanner, bool aiControlsShown);

class QVHToolbarContainerViewCtl : public redux::QVReduxViewController, public appkit::ThemeObserver {
    Q_OBJECT
public:
    // What the toolbar asks of the application; defaultServices() gives the program's answers.
    struct Services {
        std::function<QString(const QString& key)> localize;
        std::function<bool()> isDark;
        std::function<bool()> isArabic;
        // The older scanner-manager product is in use (never on this system; tests set it).
        std::function<bool()> managerInstalled;
        // Asks the older manager to open its settings: 0 done, 1 refused, 2 not started. Runs on a
        // worker thread, bounded by the call itself.
        std::function<int()> openManagerSetting;
        // Opens the scan window (the profile windows' entry); false when it cannot be reached.
        std::function<bool()> openScanWindow;
        // A scan runs (the daemon's scan status), and the contents it edits.
        std::function<bool()> isScanning;
        std::function<QVariantMap()> objectIDsEditedByScan;
        // The registration engine reads the user folder again.
        std::function<void(const QString& folderId)> updateFolder;
        std::function<bool(const redux::ActionPtr& action)> dispatch;
        std::function<void()> cancelSearch;
        // The sort code and order code of the data-sync fetch.
        std::function<int()> syncSortKey;
        std::function<int()> syncSortOrder;
        // The window that shows the toolbar's alerts.
        std::function<QWidget*()> mainWindow;
        // The content-source switch is offered.
        std::function<bool()> switchAvailable;
        // The account source: AI controls shown, the cloud service's activation type (4: signed in
        // with a user account) and the user's colour index.
        std::function<bool()> showAIControl;
        std::function<std::optional<qint64>()> activationType;
        std::function<QVariant()> userColor;
        // The menu bar follows the window mode.
        std::function<void(bool isQcloud, bool isDataSync)> menuModeChanged;
        // The tutorial: the home settings list a scanner, a sheet or modal window is open, the
        // scanner is an AE one; the overlay's show (over `window`, its bubble pointing at
        // `target`), close and end; the scan window's close.
        std::function<bool()> tutorialFindsDevices;
        std::function<bool()> sheetOpen;
        std::function<bool()> aeScanner;
        std::function<void(QWidget* window, QWidget* target, const QPainterPath& hole,
                           const QVTutorialItem& item)>
            showTutorialStep;
        std::function<bool()> tutorialPopIsShown;
        std::function<void()> closeTutorialPop;
        std::function<void(TutorialCloseType kind)> closeTutorial;
        std::function<void()> closeScanWindow;
        // The token search view placed in the search area.
        std::function<QWidget*(QWidget* parent)> makeSearchView;
    };
    static Services defaultServices();

    explicit QVHToolbarContainerViewCtl(Services services = defaultServices(), QWidget* parent = nullptr);
    ~QVHToolbarContainerViewCtl() override;

    // Layout constants.
    static constexpr int toolBarViewDefaultHeight = 60;
    static constexpr double scanButtonMinWidth = 140;
    static constexpr double scanButtonMaxWidth = 280;

    // The buttons and holders.
    QVHToolbarScanButton* scanButton = nullptr;
    QWidget* dazuOrCloudSwitchView = nullptr;
    QVHModeSwitchContainerView* switchContainer = nullptr;
    QVIconButton* dazuModeBtn = nullptr;
    QVIconButton* cloudModeBtn = nullptr;
    QVIconButton* cloudSyncModeBtn = nullptr;
    QWidget* searchContainerView = nullptr;
    QVHSearchViewSizeControlImageView* searchViewSizeControlBtn = nullptr;
    QVIconButton* collectButton = nullptr;
    QWidget* sortSwitchView = nullptr;
    QVIconButton* sortButton = nullptr;
    QVIconButton* sortMenuButton = nullptr;
    QMenu* sortMenu = nullptr;
    QWidget* fileListSwitchView = nullptr;
    QVIconButton* summaryModeButton = nullptr;
    QVIconButton* thumbnailModeButton = nullptr;
    QVIconButton* dataModeButton = nullptr;
    QVIconButton* expandCollapseMetaViewBtn = nullptr;
    QWidget* refreshBtnContainerView = nullptr;
    QVIconButton* refreshButton = nullptr;
    QWidget* noticeBtnContainerView = nullptr;
    QVIconButton* noticeButton = nullptr;
    QVIconButton* ombraAccountBtn = nullptr;
    QWidget* _searchView = nullptr;
    QVHToolbarNoticeBtnBadgeView* _badgeView = nullptr;
    QWidget* _badgeViewForAIOCR = nullptr;
    int _accountColor = 1;
    // The search area's trailing edge from the leading edge (the handle's position).
    double searchViewSizeControlBtnConstraint = 0;
    bool dazuOrCloudChangeToSync = true;
    bool isUpdateScanBtn = false;
    int _numberOfWholeNotices = 0;

    const ToolbarState& state() const { return state_; }
    std::optional<int> sortMenuItemTag() const { return state_.sortMenuItemTag; }
    // Passes of the defaults observer that changed the toolbar, and the keys handled.
    int redraws() const { return redraws_; }
    QVHNoticePopoverView* noticePopover() const;
    QWidget* dataSyncPopover() const;

    // Button actions.
    void scanButtonAction();
    void dazuModeBtnAction();
    void cloudModeBtnAction();
    void cloudSyncModeBtnAction();
    void summaryModeButtonAction() { viewModeButtonAction(0); }
    void dataModeButtonAction() { viewModeButtonAction(1); }
    void thumbnailButtonAction() { viewModeButtonAction(2); }
    void sortButtonAction() { sortFile(); }
    void sortMenuAction();
    void collectButtonAction() { diaplayFavoriteFiles(); }
    void expandCollapseMetaViewBtnAction();
    void refreshButtonAction();
    void noticeButtonAction();
    void accountButtonAction();

    void sortModeChange(int tag);
    void sortFile();
    void sortFile(const QVariant& object);
    void diaplayFavoriteFiles();
    void setScanButtonEnable(bool enable);
    void noticeBadgeView(int numberOfNewNotices);
    // The account button joins the toolbar while the AI controls are shown (once).
    void setombraAccountView();
    void updateOmbraAccountBtnColor(const QVariant& accountColor);
    void addFlagForFirstAIUse(QWidget* view);
    void removeFlagForFirstAIUse();
    void showDataSyncFlagForFirstStart();
    void removeDataSyncFlag();
    void showDataSyncTutorial();
    void closeDataSyncPopover();
    // The tutorial's steps in the main window.
    void doStepChange();
    // The first notices update of the run shows the due step, or switches the tutorial on, while
    // the tutorial has not been shown.
    void startTutorialOnce();
    void showStep(int step);
    void nextAction();
    void OverGuideAction();
    void tutorialSwitchChange(bool on);

    // Restores the search width as the view appears; stores it as it goes.
    void viewWillAppear();
    void viewWillDisappear();

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void handleChange(const QVariant& oldState, const QVariant& newState) override;
    void doThemeChange() override;

signals:
    // The toolbar was redrawn for a change (after each pass of the defaults observer).
    void stateApplied();
    // An alert the toolbar showed: its message key.
    void alertShown(const QString& key);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString text(const char* key) const;
    ToolbarInputs inputs() const;
    void apply();
    void layOut();
    void observeDefaults();
    void observeNotifications();
    void defaultChanged(const QString& key);
    void react(const QString& key);
    void viewModeButtonAction(int tag);
    void fetchSyncFiles(int whereType);
    void showAlert(const QString& key);
    void setSortMenuTitles();
    void selectMode(ToolbarMode mode);
    void changeSearchViewSize(const QVariant& deltaX);
    QVIconButton* makeButton(QWidget* parent, const QRect& frame, const char* tooltip,
                             void (QVHToolbarContainerViewCtl::*action)());

    Services services_;
    ToolbarState state_;
    std::optional<ToolbarState> applied_;
    bool scanning_ = false;
    bool forbidden_ = false;
    int unreadNotices_ = 0;
    int redraws_ = 0;
    int searchMode_ = 2;
    bool widthRestored_ = false;
    // The observer's pass in progress and the keys written during it.
    bool reacting_ = false;
    QStringList pendingKeys_;
    QPointer<QVHNoticePopoverView> popover_;
    QPointer<QWidget> popoverDataSync_;
    std::vector<ObserverToken> observers_;
    QMetaObject::Connection defaultsConnection_;
    std::shared_ptr<QPointer<QVHToolbarContainerViewCtl>> self_;
};

// The host of the main toolbar; its last control ends the toolbar's part of the Tab order.
class QVHToolbarViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHToolbarViewCtl(
        QVHToolbarContainerViewCtl::Services services = QVHToolbarContainerViewCtl::defaultServices(),
        QWidget* parent = nullptr);
    ~QVHToolbarViewCtl() override;
    QVHToolbarContainerViewCtl* _qvhToolbarContainerViewCtl = nullptr;
    // The cloud view's toolbar, shown instead while "isQcloud" is true.
    QVCToolbarContainerViewCtl* cloudToolbar = nullptr;
    QPointer<QWidget> lastControl;
    // The account button when it is in the toolbar, else the notice button.
    void updateToolBarViewLastControl();

private:
    ObserverToken observer_ = 0;
};

// Links the toolbar's last control to the content area, 1 s after each layout of the window's
// content (each layout schedules one more link, as a split view's layout pass would).
class QVHToolbarAndDataSplitViewCtl : public QObject {
    Q_OBJECT
public:
    QVHToolbarAndDataSplitViewCtl(QVHToolbarViewCtl* toolbar, QWidget* content, QObject* parent = nullptr);
    ~QVHToolbarAndDataSplitViewCtl() override;
    QPointer<QWidget> _lastControlInToolbar;
    QPointer<QWidget> _nextKeyView;
    void modifyKeyViewChain();
    void updateToolBarViewLastControl();
    // The delay of the link (1000 ms).
    static int& linkDelayMs();

signals:
    void linked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QVHToolbarViewCtl> toolbar_;
    ObserverToken observer_ = 0;
};

// Puts the toolbar into the main window's toolbar area (the object named "toolbarArea") and links
// it into the content's Tab order; the toolbar's host.
QVHToolbarViewCtl*
placeToolbar(QWidget* mainWindow,
             QVHToolbarContainerViewCtl::Services services = QVHToolbarContainerViewCtl::defaultServices());

} // namespace qv::dazu
