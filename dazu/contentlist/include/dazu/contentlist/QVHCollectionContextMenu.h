#pragma once

// The context menu of the summary and thumbnail views and opening a content with another
// application.
//
// A right click ends any title edit, resets the look of unselected items and makes the item under
// the pointer the selection unless it was selected already; on empty space, under a sheet or a
// modal window there is no menu. In the trash the menu holds Delete and Restore (sent along the
// responder chain); elsewhere it is the view's right-click menu, prepared for the selection by the
// content list (a hook), whose open-with item gets the open-with submenu of the one selected
// content.
//
// Choosing an entry checks the content (held by a scan-to application, folder access, files that
// still exist), then opens it in the entry's application. Only the applications named as the
// desktop's document viewer get the password-PDF notice and the AI-recognition message first (a
// setting of desktop ids, none by default); after the notice the files are checked again. A
// launch that fails shows a task error and records nothing; a success goes into the open-file
// history (only records with string ids) and refreshes the recently-opened view when it shows.
// The last entry lets the user choose any installed application in a small dialog.
//
// GUI thread only.

#include "dazu/contentlist/QVHOpenWithMenuBuilder.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace qv::dazu {

class QVHSummaryAndThumbnailEventView;

namespace ContextMenuText {
inline constexpr char kTrashDelete[] = "IDS_Menu_TrashFile_Delete";
inline constexpr char kTrashBack[] = "IDS_Menu_TrashFile_Back";
inline constexpr char kOpenAppPanelTitle[] = "IDS_OpenAppPanel_Title";
inline constexpr char kOpenAppPanelOpen[] = "IDS_OpenAppPanel_OpenBtn_Title";
} // namespace ContextMenuText

// Commands of the trash menu, sent along the responder chain.
namespace ContextMenuCommand {
inline constexpr char deleteFiles[] = "deleteFiles";
inline constexpr char backFiles[] = "backFiles";
} // namespace ContextMenuCommand

namespace ContextMenuKey {
// The user default listing the desktop ids that stand for the desktop's document viewer.
inline constexpr char viewerDesktopIds[] = "OpenWithViewerDesktopIds";
// The open time in a recent-open record.
inline constexpr char openFileDate[] = "openFileDate";
// The tag of the open-with item of the right-click menu.
inline constexpr int openWithTag = 1;
} // namespace ContextMenuKey

class QVHCollectionContextMenu : public QObject {
    Q_OBJECT
public:
    // What the menu and the opening reach; each member defaults to the application's.
    struct Hooks {
        // A sheet on the main window or a modal window blocks the menu.
        std::function<bool()> isBlockedByModal;
        std::function<FolderType()> folderType;
        std::function<bool()> isDataSync;
        // The content list prepares the right-click menu for the selection (`isFileListView`: the
        // caller is the table view); it returns the menu to show. Until the content list provides
        // it, the menu is shown as it is.
        std::function<QMenu*(QMenu* menu, const QVariantList& selected, bool isFileListView)>
            updateRightClickMenu;
        std::function<QMenu*(QMenu* menu, const QVariantList& selected)> dataSyncUpdateRightClickMenu;
        // Shows a menu at a global position (a pop-up that does not wait).
        std::function<void(QMenu* menu, const QPoint& globalPos)> popUp;
        // Sends a command along the responder chain from `start`.
        std::function<void(const QString& command, QWidget* start)> sendCommand;
        std::function<QString(const QString& key)> localize;

        // The opening's checks, as the content list's commands make them.
        std::function<bool(const QVariantList& selected)> isContainScanToFiles;
        // The refusal for a held content (a sheet on the main window, when there is one).
        std::function<void()> showScanEditFailed;
        std::function<bool(const QVariantList& selected)> checkContentAccess;
        std::function<QStringList(const QVariantMap& content)> openablePaths;
        // The file-not-found error for the content's folder kind.
        std::function<void(const QVariantMap& content)> showFileNotExist;
        // Shows the password-PDF notice when it applies (true) and runs `confirmed` after it.
        std::function<bool(const QVariantList& selected, std::function<void()> confirmed)> showPswPdfNotice;
        // Shows the AI-recognition error when a content has one (true) and runs `dismissed` after.
        std::function<bool(const QVariantList& selected, std::function<void()> dismissed)> handleAIError;
        // The desktop ids that stand for the desktop's document viewer.
        std::function<QStringList()> viewerDesktopIds;
        // Opens the files in the application of a desktop id; false with `error` when it failed.
        std::function<bool(const QString& desktopId, const QStringList& paths, QString* error)> openWith;
        // The task error of a failed launch.
        std::function<void(const QString& error)> showOpenError;
        // Stores records in the open-file history; returns the history.
        std::function<QVariantList(const QVariantList& records)> updateRecentOpenWith;
        std::function<QDateTime()> now;
        // The application chooser as a sheet on `window`: `done` gets the chosen application's
        // desktop entry file, or nothing when the user cancelled.
        std::function<void(QWidget* window, const QString& message, const QString& prompt,
                           std::function<void(std::optional<QString> desktopFile)> done)>
            chooseApplication;
        // The application of a desktop entry file.
        std::function<AppInfo(const QString& desktopFile)> appInfoForEntry;
    };
    static Hooks defaultHooks();

    explicit QVHCollectionContextMenu(
        QVHSummaryAndThumbnailEventView* view, Hooks hooks = defaultHooks(),
        QVHOpenWithMenuBuilder::Services builderServices = QVHOpenWithMenuBuilder::defaultServices());
    ~QVHCollectionContextMenu() override;

    // The view's right-click menu (the content list's template); not owned.
    void setMenu(QMenu* menu) { menu_ = menu; }
    QMenu* menu() const { return menu_; }
    Hooks& hooks() { return hooks_; }
    QVHOpenWithMenuBuilder& openWithBuilder() { return builder_; }

    // The menu for a right click at a point of the viewport; null for none.
    QMenu* menuFor(const QPoint& viewportPoint);
    // The trash menu made last.
    QMenu* trashMenu() const { return trashMenu_; }

    // An entry of the open-with submenu was chosen.
    void openFileFromProgram(QObject* sender);
    // Lets the user choose any application for the one selected content.
    void openSelectApplicationPanel();

    // The record the open-file history keeps for an opening; empty unless both ids are strings.
    static QVariantMap recentOpenRecord(const QVariantMap& content, const QDateTime& when);

private:
    bool isViewer(const QString& desktopId) const;
    // The viewer's checks, then the opening.
    void openChecked(const QVariantMap& content, const QStringList& paths, const QString& desktopId,
                     const QVariantMap& record);
    void open(const QStringList& paths, const QString& desktopId, const QVariantMap& record);
    QString text(const char* key) const;

    QPointer<QVHSummaryAndThumbnailEventView> view_;
    Hooks hooks_;
    QVHOpenWithMenuBuilder builder_;
    QPointer<QMenu> menu_;
    QPointer<QMenu> trashMenu_;
};

} // namespace qv::dazu
