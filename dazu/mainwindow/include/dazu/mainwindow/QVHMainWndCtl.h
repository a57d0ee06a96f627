#pragma once

// The home application's main window: its frame kept across runs, its title, the cover that keeps
// input away while another program of the suite works for the user (or another part disables the
// window), the shared preview panel fed from the selected contents, the search suggestion window
// kept under the search field, and the bus message when the window becomes active.
//
// The cover is up while the window has a disable reason: the one reason of setEnable(false), each
// watched helper program, each wait token of the content list. It comes down when the last one goes.

#include "dazu/mainwindow/QVHFolderListViewCtl.h"

#include "qv/appkit/AppKit.h"
#include "qv/quicklook/PreviewPanel.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/types.h>

class QTimer;

namespace qv::launch {
class BusTerminations;
class TerminationWatcher;
} // namespace qv::launch

namespace qv::dazu {

// The main window's layout constants.
namespace MainWndLayout {
inline constexpr double mainWindowDefaultWidth = 1024.0;
inline constexpr double mainWindowDefaultHeight = 768.0;
inline constexpr double sidebarViewDefaultWidth = 218.0;
inline constexpr double toolBarViewDefaultHeight = 60.0;
} // namespace MainWndLayout

// User defaults of the main window.
namespace MainWndDefaultsKey {
inline constexpr char mainWindowFrameKey[] = "mainWindowFrameKey";
inline constexpr char isSetMainWindowDefaultFrame[] = "isSetMainWindowDefaultFrame";
inline constexpr const char* sidebarViewWidth = FolderListDefaultsKey::sidebarViewWidth;
inline constexpr char mainWindowTitleKey[] = "mainWindowTitleKey";
} // namespace MainWndDefaultsKey

// Notifications of the default centre the window observes or posts, and their keys.
namespace MainWndNotification {
inline constexpr char OpenTogglePreviewPanel[] = "OpenTogglePreviewPanel";
inline constexpr char UpdateTogglePreviewPanel[] = "UpdateTogglePreviewPanel";
inline constexpr char AppDidLaunchNotification[] = "AppDidLaunchNotification";
inline constexpr char FileListViewKeyDown[] = "FileListViewKeyDown";
inline constexpr char openUseQuvindraCloudWnd[] = "openUseQuvindraCloudWnd";
inline constexpr char previewData[] = "previewData";
inline constexpr char rect[] = "rect";
inline constexpr char event[] = "event";
inline constexpr char process[] = "process";
inline constexpr char DataConvert[] = "DataConvert";
// The object of a notification travels in its user info under this key.
inline constexpr char object[] = "object";
// The keys of a program's end.
inline constexpr char NSApplicationBundleIdentifier[] = "NSApplicationBundleIdentifier";
inline constexpr char NSApplicationProcessIdentifier[] = "NSApplicationProcessIdentifier";
} // namespace MainWndNotification

// The File menu's tag and its preview item's tag.
inline constexpr int kFileMenuTag = 2;
inline constexpr int kQuickLookMenuItemTag = 5;
// The command of the File menu's preview item.
inline constexpr char kQuickLookCommand[] = "quickLook:";

// The process the general launcher started last (setup wizard, Wi-Fi tool, firmware tool); none
// until one is started. Main thread.
std::optional<pid_t>& appProcessIdentifier();

// A preview item: the file and the content's title.
struct QVHPreviewItem {
    QString fullPath;
    QString title;
    bool operator==(const QVHPreviewItem&) const = default;
};
// The preview items of content records: every document of a JPEG collection under the collection's
// title, any other content with its file and title; records without both give none. `resolveBookmark`
// is asked only for a collection's document without a path.
QList<QVHPreviewItem>
previewItemsOf(const QVariantList& arrFileInfoItems,
               const std::function<std::optional<QString>(const QString&)>& resolveBookmark,
               const std::function<std::optional<QString>(const QVariantMap&)>& filePath);

// The cover: a sheet of the window that shows nothing, with a shield over the whole window that
// takes every click and key while it is up.
class QVHCoverSheet : public QDialog {
    Q_OBJECT
public:
    explicit QVHCoverSheet(QWidget* window);
    void reject() override {}
    // The shield over the window's whole area.
    QWidget* shield() const { return shield_; }
    // Lays the shield over the window again (after a resize).
    void fit();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> shield_;
};

class QVHMainWndCtl : public QMainWindow,
                      public qv::quicklook::PreviewPanelController,
                      public qv::quicklook::PreviewPanelDataSource,
                      public qv::quicklook::PreviewPanelDelegate,
                      public qv::appkit::Responder {
    Q_OBJECT
public:
    // What the window reaches of the rest of the application; each has a working default or does
    // nothing.
    struct Services {
        std::function<QString(const QString&)> localize;
        // The tutorial: running, closed with a kind, shown on this window, finding devices.
        std::function<bool()> tutorialRunning;
        std::function<void(int kind)> closeTutorial;
        std::function<void(QVHMainWndCtl*)> showTutorial;
        std::function<bool()> tutorialFindsDevices;
        // The application delegate; the rules that need it are skipped while it is absent.
        std::function<bool()> delegatePresent;
        std::function<bool()> checkWindowSheetIsExist;
        std::function<void()> bringExtAppFront;
        std::function<void()> activateApplication;
        // The profile controller's scan window; null without one.
        std::function<QWidget*()> scanWindow;
        std::function<void()> openUpdateBrowser;
        std::function<bool()> isShowAIControl;
        // Runs `task` on the main queue after `ms` milliseconds.
        std::function<void(int ms, std::function<void()> task)> runAfter;
        // The bus message to the scan daemon, no reply awaited.
        std::function<void(const QVariantMap&)> sendMessageToWatcher;
        // The notices' load: its action, and its dispatch (false when it failed).
        std::function<redux::ActionPtr()> noticeLoadAction;
        std::function<bool(const redux::ActionPtr&)> dispatch;
        std::function<std::optional<pid_t>()> convertAppProcessIdentifier;
        // The file of a content record; bookmark resolution.
        std::function<std::optional<QString>(const QVariantMap&)> filePath;
        std::function<std::optional<QString>(const QString&)> resolveBookmark;
        // The application's menu bar (the File menu is found in it by tag).
        std::function<QMenuBar*()> mainMenu;
        // The application's current keyboard modifiers.
        std::function<Qt::KeyboardModifiers()> modifiers;
        // The window's content below the toolbar; the real container by default.
        std::function<QWidget*(QVHMainWndCtl*)> makeContent;
    };
    static Services defaultServices();

    explicit QVHMainWndCtl(Services services = defaultServices(), QWidget* parent = nullptr);
    ~QVHMainWndCtl() override;

    // ---- window state ----
    void setUpMainWindowFrameByDefault();
    void saveMainWindowFrame();
    void setMainWindowTitle();
    void setEnable(bool bEnable);
    void setIsEnable(bool isEnable) { _isEnable = isEnable; }
    bool getIsEnable() const { return _isEnable; }
    bool enableFlag() const { return _enable; }
    bool isCovering() const { return _bIsCovering; }
    // A wait of the content list for an outside application: the window takes no input until its
    // token ends (each token once).
    void beginDisable(const QString& token);
    void endDisable(const QString& token);
    QSet<QString> disableReasons() const { return reasons_; }
    QVHCoverSheet* subCoverWindow() const { return subCoverWindow_; }

    void addCover(const Notification& notification);
    void noteApplicationTerminated(const QVariant& userInfo);
    void setSuggestionWindow();
    // Positions the suggestion windows were given so far (tests count the passes).
    int suggestionPlacements() const { return suggestionPlacements_; }

    // ---- window delegate ----
    QRect willPositionSheet(const QRect& proposed) const;
    void windowWillEnterFullScreen();
    void windowWillExitFullScreen();
    void windowDidBecomeKey();
    void windowDidDeminiaturize();
    void windowDidMove();

    // ---- preview panel ----
    bool acceptsPreviewPanelControl(qv::quicklook::PreviewPanel*) override { return true; }
    void beginPreviewPanelControl(qv::quicklook::PreviewPanel* panel) override;
    void endPreviewPanelControl(qv::quicklook::PreviewPanel* panel) override;
    int numberOfPreviewItems(qv::quicklook::PreviewPanel*) override {
        return int(arrQLPreviewDatasource.size());
    }
    QUrl previewItemAt(qv::quicklook::PreviewPanel*, int index) override;
    bool handleEvent(qv::quicklook::PreviewPanel*, QEvent* event) override;
    QRect sourceFrameOnScreen(qv::quicklook::PreviewPanel*, const QUrl&) override { return previewRect; }
    void toggleQLPreviewPanel();
    // Besides Quick Look, the window answers the Folder menu's commands wherever its focus is: the
    // sidebar's folder commands and the content list's trash commands reach their pane through the
    // window when the focus is in another pane (in their own pane the chain reaches them first).
    bool respondsToCommand(const QString& command) const override;
    void performCommand(const QString& command) override;
    void performCommandFrom(const QString& command, QAction* sender) override;
    bool validateCommand(const QString& command, QAction* item) override;
    void openQLPreview();
    void updateQLPreview(const QVariant& object);
    void updateQLPreviewDatasource(const QVariantList& arrFileInfoItems);
    void updateMainMenu_QuickLook();
    qv::quicklook::PreviewPanel* previewPanel() const { return previewPanel_; }

    QList<QVHPreviewItem> arrQLPreviewDatasource;
    QRect previewRect;

    QWidget* mainContent() const { return content_; }
    // The ends of the suite's programs others started, as the session bus tells them.
    qv::launch::BusTerminations* busTerminations() const { return busEnds_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool isWindowShown() const;
    // The frame outside full screen, kept as the window moves and resizes.
    void keepNormalFrame();
    void addReason(const QString& reason);
    void removeReason(const QString& reason);
    void applyCover();
    void putCoverUp();
    void takeCoverDown();
    void watchProgram(pid_t pid);
    QAction* quickLookMenuItem() const;
    // The pane's controller that answers a Folder menu command, when one of the window's visible
    // panes does.
    qv::appkit::Responder* paneResponder(const QString& command) const;
    QString text(const char* key) const;

    Services services_;
    QPointer<qv::quicklook::PreviewPanel> previewPanel_;
    bool _bIsCovering = false;
    bool _enable = true;
    bool _isEnable = true;
    QTimer* _timer = nullptr;
    QVHCoverSheet* subCoverWindow_ = nullptr;
    QSet<QString> reasons_;
    std::map<pid_t, std::unique_ptr<qv::launch::TerminationWatcher>> watched_;
    // Watched programs whose end was reported, for the bus's report of the same end.
    QSet<pid_t> endedWatched_;
    qv::launch::BusTerminations* busEnds_ = nullptr;
    std::vector<ObserverToken> observers_;
    QWidget* content_ = nullptr;
    bool wasMinimized_ = false;
    QRect normalFrame_;
    int suggestionPlacements_ = 0;
};

// The window's content view: a plain view.
class QVHMainViewCtl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// The window's background: white in the light appearance, nothing in the dark one.
class QVHMainWndBackgroundView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A search suggestion list window hangs from the main window as a child window with this object
// name; the main window keeps it under the toolbar's search field.
inline constexpr char kSearchSuggestListWindowName[] = "QVHSearchSuggestListWindow";

} // namespace qv::dazu
