// The context menu of the summary and thumbnail views and opening with another application.
#include "dazu/contentlist/QVHCollectionContextMenu.h"

#include "ContentValues.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHApplicationChooser.h"
#include "dazu/contentlist/QVHContentOpener.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/workspace/Workspace.h"

#include "QVDBManager/ItemKeys.h"
#include "QVLog/QVLog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;

// Without a localizer the key itself is shown.
QString localizedText(const QString& key) {
    return routesLocalizer() ? routesLocalizer()(key) : key;
}

} // namespace

// Builds the standard behaviour for the hooks. The lambdas capture nothing and reach
// commandContext() and the other services when they are called, so a context function set later is
// still picked up.
QVHCollectionContextMenu::Hooks QVHCollectionContextMenu::defaultHooks() {
    Hooks h;
    h.isBlockedByModal = [] { return QVHFileListCommonCtl::isHasModalOrAttachedSheetWindow(); };
    h.folderType = [] { return QVHFileListCommonCtl::checkFolderType(); };
    // An unset isDataSync function in the context counts as not syncing.
    h.isDataSync = [] { return commandContext().isDataSync && commandContext().isDataSync(); };
    h.updateRightClickMenu = [](QMenu* menu, const QVariantList& s, bool isFileListView) {
        return QVHFileListCommonCtl::updateRightClickMenu(menu, s, isFileListView);
    };
    h.dataSyncUpdateRightClickMenu = [](QMenu* menu, const QVariantList& s) {
        return QVHFileListCommonCtl::dataSyncUpdateRightClickMenu(menu, s);
    };
    h.popUp = [](QMenu* menu, const QPoint& globalPos) { menu->popup(globalPos); };
    h.sendCommand = [](const QString& command, QWidget* start) {
        qv::appkit::CommandRouter::shared().send(command, start);
    };
    h.localize = localizedText;
    h.isContainScanToFiles = [](const QVariantList& s) {
        return QVHFileListCommonCtl::isContainScanToFiles(s);
    };
    h.showScanEditFailed = [] {
        const CommandContext& c = commandContext();
        // Without a main window there is nothing to attach the alert to, and the request ends
        // silently.
        if (QObject* window = c.mainWindow ? c.mainWindow() : nullptr)
            c.showAlert(window, localizedText(QLatin1String(SelectionCheckText::kScanEditFailed)),
                        {QLatin1String(SelectionCheckText::kAlertButtonOK)}, {{}});
    };
    h.checkContentAccess = [](const QVariantList& s) {
        return QVHFileListCommonCtl::checkOS1015ContentAccess(s);
    };
    h.openablePaths = [](const QVariantMap& c) { return QVHFileListCommonCtl::getSlectedFilePathForOpen(c); };
    h.showFileNotExist = [](const QVariantMap& c) {
        // A file gone from its mounted volume is said so, with its folder offered.
        if (const auto path = QVHContentRecords::getFilePath(c);
            path && diagnoseFile(*path) == MissingFileKind::deleted) {
            showFileMissingWithFolder(*path);
            return;
        }
        // Reached when the content has no path or when its file is missing for another reason than
        // deletion; the message then depends on the folder type.
        QVHFileListCommonCtl::showErrFileNotExist(QVHFileListCommonCtl::getNoExistFolderType(c));
    };
    h.showPswPdfNotice = [](const QVariantList& s, std::function<void()> confirmed) {
        return QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf(s, std::move(confirmed));
    };
    h.handleAIError = [](const QVariantList& s, std::function<void()> dismissed) {
        return QVHFileListCommonCtl::handleAIErrorForOpenFiles(s, std::move(dismissed));
    };
    h.viewerDesktopIds = [] {
        QStringList ids;
        const QVariant stored = Defaults::standard()->value(QLatin1String(ContextMenuKey::viewerDesktopIds));
        // Both list types are accepted, and entries that are empty or not strings are dropped. Any
        // other stored type gives an empty list, so no application counts as a viewer and
        // openChecked() opens without its notices.
        if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList)
            for (const QVariant& id : stored.toList())
                if (id.typeId() == QMetaType::QString && !id.toString().isEmpty()) ids << id.toString();
        return ids;
    };
    h.openWith = [](const QString& desktopId, const QStringList& paths, QString* error) {
        std::vector<std::string> files;
        // The workspace call takes file names as bytes, so the paths are converted with the file
        // system's encoding and not simply as UTF-8.
        for (const QString& path : paths)
            files.push_back(QFile::encodeName(path).toStdString());
        std::string why;
        const bool ok =
            qv::workspace::openWithApplication(QFile::encodeName(desktopId).toStdString(), files, &why);
        // The reason is written only on failure and only if the caller passed a place for it.
        if (!ok && error) *error = QString::fromStdString(why);
        return ok;
    };
    h.showOpenError = [](const QString& error) {
        // The detailed reason goes to the log; the alert is chosen by the error code alone.
        QVLOG_ERROR("Opening with an application failed: %s", qUtf8Printable(error));
        dispatchTaskErrorAction(int(QVHErrorCode::TskErr_FailedToOpenFile), QString(), {ErrorBtn::OK},
                                {[](const std::optional<QString>&) {}}, QVHErrorInfo::AlertStyle::warning);
    };
    h.updateRecentOpenWith = [](const QVariantList& r) {
        return QVHFileListCommonCtl::updateRecentOpenWith(r);
    };
    h.now = [] { return QDateTime::currentDateTime(); };
    h.chooseApplication = [](QWidget* window, const QString& message, const QString& prompt,
                             std::function<void(std::optional<QString>)> done) {
        QVHApplicationChooser::showSheet(window, message, prompt, std::move(done));
    };
    h.appInfoForEntry = [](const QString& file) { return setAppInfoWith(QUrl::fromLocalFile(file)); };
    return h;
}

QVHCollectionContextMenu::QVHCollectionContextMenu(QVHSummaryAndThumbnailEventView* view, Hooks hooks,
                                                   QVHOpenWithMenuBuilder::Services builderServices)
    : QObject(view), view_(view), hooks_(std::move(hooks)), builder_(std::move(builderServices)) {
    // A caller may pass just some hooks; the empty ones get the standard version here, which is
    // why the rest of the class calls them untested. A new member of Hooks needs both a default
    // and a fill line, or calling it throws std::bad_function_call.
    const Hooks standard = defaultHooks();
    auto fill = [](auto& member, const auto& fallback) {
        if (!member) member = fallback;
    };
    fill(hooks_.isBlockedByModal, standard.isBlockedByModal);
    fill(hooks_.folderType, standard.folderType);
    fill(hooks_.isDataSync, standard.isDataSync);
    fill(hooks_.updateRightClickMenu, standard.updateRightClickMenu);
    fill(hooks_.dataSyncUpdateRightClickMenu, standard.dataSyncUpdateRightClickMenu);
    fill(hooks_.popUp, standard.popUp);
    fill(hooks_.sendCommand, standard.sendCommand);
    fill(hooks_.localize, standard.localize);
    fill(hooks_.isContainScanToFiles, standard.isContainScanToFiles);
    fill(hooks_.showScanEditFailed, standard.showScanEditFailed);
    fill(hooks_.checkContentAccess, standard.checkContentAccess);
    fill(hooks_.openablePaths, standard.openablePaths);
    fill(hooks_.showFileNotExist, standard.showFileNotExist);
    fill(hooks_.showPswPdfNotice, standard.showPswPdfNotice);
    fill(hooks_.handleAIError, standard.handleAIError);
    fill(hooks_.viewerDesktopIds, standard.viewerDesktopIds);
    fill(hooks_.openWith, standard.openWith);
    fill(hooks_.showOpenError, standard.showOpenError);
    fill(hooks_.updateRecentOpenWith, standard.updateRecentOpenWith);
    fill(hooks_.now, standard.now);
    fill(hooks_.chooseApplication, standard.chooseApplication);
    fill(hooks_.appInfoForEntry, standard.appInfoForEntry);
    connect(&builder_, &QVHOpenWithMenuBuilder::entryTriggered, this,
            [this](QAction* action) { openFileFromProgram(action); });
}

QVHCollectionContextMenu::~QVHCollectionContextMenu() {
    // The trash menu is a child of the view, so without this it would stay until the view dies
    // when the controller is replaced earlier.
    delete trashMenu_;
}

QString QVHCollectionContextMenu::text(const char* key) const {
    return hooks_.localize(QString::fromLatin1(key));
}

// ---- the menu request ----

QMenu* QVHCollectionContextMenu::menuFor(const QPoint& viewportPoint) {
    // Prepares the selection for the item under the pointer and then returns the menu that fits
    // it, or null when none is to be shown. The caller pops it up. The steps depend on each other:
    // hit test, selection, then the menu, which is built from the selected files.
    if (!view_) return nullptr;
    QVHSummaryAndThumbnailEventView& view = *view_;
    QVHSelectionRecords& records = view.records;
    // Set before the early returns, so the mouse action counts as finished even when no menu
    // appears.
    records.isMouseActionEnd = true;
    if (hooks_.isBlockedByModal()) return nullptr;
    if (!records.getCollectionViewDataSource) return nullptr;
    const QVHGroupedList grouped = records.getCollectionViewDataSource();
    if (grouped.isEmpty()) return nullptr;
    // Kept in viewport coordinates, the same ones the item frames are compared in below.
    records.rightClickPoint = viewportPoint;

    // Every shown item leaves title editing and the unselected ones their hover look; the item
    // under the pointer becomes the selection unless it is part of it.
    view.endTitleEditing();
    std::optional<QVHIndexPath> hit;
    bool hitSelected = false;
    for (QVHCollectionItemRenderer* item : view.visibleItems()) {
        // An item can still be on screen with a position the current data no longer has; it is
        // neither hit nor changed.
        if (QVHSelectionRecords::isIndexPathOutOfBounds(item->indexPath, grouped)) continue;
        if (!item->isSelected()) item->hovered = false;
        if (item->frame.contains(records.rightClickPoint)) {
            hit = item->indexPath;
            hitSelected = item->isSelected();
        }
    }
    view.viewport()->update();
    // A click beside the items has ended title editing and cleared the hover look, but it leaves
    // the selection alone and gives no menu.
    if (!hit) return nullptr;
    // A click inside a selection of several items keeps them all, and a click on an unselected
    // item leaves just that one. This has to be settled before getSelectedFiles() is asked below.
    if (!hitSelected) {
        // The selection delegate runs the selection update.
        view.setSelectionIndexPaths({});
        view.setSelectionIndexPaths({*hit});
    }
    if (records.setTitleTextFieldState) records.setTitleTextFieldState();

    if (hooks_.folderType().bInTrash) {
        // The trash menu is built anew for each request and the previous one is destroyed here, so
        // a returned menu must not be kept beyond the next request.
        delete trashMenu_;
        trashMenu_ = new QMenu(QStringLiteral("top"), &view);
        for (const auto& [key, command] :
             {std::pair{ContextMenuText::kTrashDelete, ContextMenuCommand::deleteFiles},
              std::pair{ContextMenuText::kTrashBack, ContextMenuCommand::backFiles}}) {
            QAction* action = trashMenu_->addAction(text(key));
            action->setObjectName(QLatin1String(command));
            QPointer<QVHSummaryAndThumbnailEventView> guard(&view);
            // The command is routed from the view. The guard covers the case that the view goes
            // away before the action is triggered.
            connect(action, &QAction::triggered, this, [this, guard, command = QString::fromLatin1(command)] {
                if (guard) hooks_.sendCommand(command, guard);
            });
        }
        return trashMenu_;
    }

    const QVariantList selected = records.getSelectedFiles();
    // Tested only at this point because the trash menu above does not need menu_.
    if (!menu_) return nullptr;
    // The submenu of an earlier request never stays behind an item that gathers nothing now.
    auto dropSubmenu = [](QAction* item) {
        if (!item || !item->menu()) return;
        QMenu* old = item->menu();
        // The submenu is detached at once, so the item no longer offers it, but deleted from the
        // event loop, since one of its actions may still be running.
        item->setMenu(nullptr);
        old->deleteLater();
    };
    if (hooks_.isDataSync()) {
        // The sync menu gathers no applications, so a submenu left from a request made outside
        // sync has to go first.
        dropSubmenu(qv::appkit::actionWithTag(menu_, ContextMenuKey::openWithTag));
        return hooks_.dataSyncUpdateRightClickMenu(menu_, selected);
    }
    QMenu* menu = hooks_.updateRightClickMenu(menu_, selected, false);
    if (!menu) return nullptr;
    QAction* openWith = qv::appkit::actionWithTag(menu, ContextMenuKey::openWithTag);
    // Applications are gathered for exactly one file. With two selected, or with the item
    // disabled, the submenu is removed instead.
    if (selected.size() == 1 && openWith && openWith->isEnabled()) {
        QMenu* submenu = openWith->menu();
        if (!submenu) {
            // Parented to the menu, which deletes it if dropSubmenu has not done so before.
            submenu = new QMenu(menu);
            openWith->setMenu(submenu);
        }
        builder_.gather(values::recordOf(selected.first()), submenu);
    } else {
        dropSubmenu(openWith);
    }
    return menu;
}

// ---- opening ----

QVariantMap QVHCollectionContextMenu::recentOpenRecord(const QVariantMap& content, const QDateTime& when) {
    const auto objectId = values::stringOf(content, Key::objectIdKey);
    const auto contentId = values::stringOf(content, Key::contentIdKey);
    // Both ids are required as strings. The empty map tells open() to leave the history alone.
    if (!objectId || !contentId) return {};
    return {{QLatin1String(Key::objectIdKey), *objectId},
            {QLatin1String(Key::contentIdKey), *contentId},
            {QLatin1String(ContextMenuKey::openFileDate), when}};
}

bool QVHCollectionContextMenu::isViewer(const QString& desktopId) const {
    return !desktopId.isEmpty() && hooks_.viewerDesktopIds().contains(desktopId);
}

// Handles a chosen entry of the open-with submenu. The conditions are checked from the selection
// inwards: one file, not held by a scan-to application, access granted, a file to open. Just the
// scan-to and missing-file cases show a message here.
void QVHCollectionContextMenu::openFileFromProgram(QObject* sender) {
    auto* action = qobject_cast<QAction*>(sender);
    if (!action || !view_) return;
    // The selection is read again because it may have changed since the menu was built.
    const QVariantList selected = view_->records.getSelectedFiles();
    if (selected.size() != 1) return;
    const QVariantMap content = values::recordOf(selected.first());
    if (hooks_.isContainScanToFiles(selected)) {
        hooks_.showScanEditFailed();
        return;
    }
    if (!hooks_.checkContentAccess(selected)) return;
    const QStringList paths = hooks_.openablePaths(content);
    if (paths.isEmpty()) {
        hooks_.showFileNotExist(content);
        return;
    }
    bool ok = false;
    const int tag = action->data().toInt(&ok);
    // A failed conversion also yields 0, so without this test an action carrying no number would
    // be treated as one with tag 0.
    if (!ok) return;
    if (tag == OpenWithMenu::kOtherAppTag) {
        openSelectApplicationPanel();
        return;
    }
    // The store entry stays hidden: the desktop has no store to open.
    if (tag == OpenWithMenu::kAppStoreTag) return;
    // The builder knows the actions of its current list; an action left from an earlier list finds
    // no application and must not open a wrong one.
    const auto app = builder_.appInfoFor(action);
    if (!app) {
        QVLOG_INFO("An open-with entry of another list was chosen; nothing opens");
        return;
    }
    // The time is taken when the application is chosen, so it does not shift while the notices in
    // openChecked() wait for the user.
    openChecked(content, paths, app->appBundleID, recentOpenRecord(content, hooks_.now()));
}

// Applications that are not viewers open the files at once. For a viewer the order is password
// notice, then AI error, then opening, and either of the first two may wait for the user. The
// remaining steps are therefore passed along as callbacks.
void QVHCollectionContextMenu::openChecked(const QVariantMap& content, const QStringList& paths,
                                           const QString& desktopId, const QVariantMap& record) {
    if (!isViewer(desktopId)) {
        open(paths, desktopId, record);
        return;
    }
    const QVariantList selected{content};
    // The callbacks may run after a dialog, when this controller no longer exists, so they hold a
    // guarded pointer and stop if it is null.
    QPointer<QVHCollectionContextMenu> self(this);
    // After the password notice the files are checked again before they open.
    auto openAfterRecheck = [self, content, paths, desktopId, record] {
        if (!self) return;
        if (self->hooks_.openablePaths(content).isEmpty()) {
            self->hooks_.showFileNotExist(content);
            return;
        }
        self->open(paths, desktopId, record);
    };
    auto aiCheckThen = [self, selected](std::function<void()> next) {
        if (!self) return;
        // The hook returns true when it has taken over and will call next itself after the
        // dismissal, and false when there is nothing to show. A replacement hook must not do both,
        // or the file opens twice.
        if (!self->hooks_.handleAIError(selected, next)) next();
    };
    // True means the notice is showing and its confirmation continues the chain, including the new
    // file check. On false no time has passed, so the chain goes on below without that check.
    if (hooks_.showPswPdfNotice(selected, [aiCheckThen, openAfterRecheck] { aiCheckThen(openAfterRecheck); }))
        return;
    aiCheckThen([self, paths, desktopId, record] {
        if (self) self->open(paths, desktopId, record);
    });
}

void QVHCollectionContextMenu::open(const QStringList& paths, const QString& desktopId,
                                    const QVariantMap& record) {
    QString error;
    // A failed start shows the error and leaves the recent history untouched.
    if (!hooks_.openWith(desktopId, paths, &error)) {
        hooks_.showOpenError(error);
        return;
    }
    // A content without string ids leaves no record behind.
    if (record.isEmpty()) return;
    const QVariantList history = hooks_.updateRecentOpenWith({record});
    // While the recently opened folder is on screen, its list is given the new history right away;
    // in other folders storing it is enough.
    if (hooks_.folderType().bRecentOpen && view_ && view_->records.updateRecentlyOpen)
        view_->records.updateRecentlyOpen(history, 1);
}

void QVHCollectionContextMenu::openSelectApplicationPanel() {
    if (!view_) return;
    const QVariantList selected = view_->records.getSelectedFiles();
    if (selected.size() != 1) return;
    QWidget* window = view_->window();
    if (!window) return;
    // The content is copied now, so a selection change while the panel is open does not alter
    // which file is opened.
    const QVariantMap content = values::recordOf(selected.first());
    const QString title = values::stringOf(content, Key::titleKey).value_or(QString());
    const QString message = formatWithArguments(text(ContextMenuText::kOpenAppPanelTitle), {title});
    QPointer<QVHCollectionContextMenu> self(this);
    hooks_.chooseApplication(window, message, text(ContextMenuText::kOpenAppPanelOpen),
                             [self, content](std::optional<QString> desktopFile) {
                                 // No desktop file means the user chose nothing.
                                 if (!self || !desktopFile) return;
                                 // The paths are asked for after the choice, because the file can
                                 // disappear while the panel is open.
                                 const QStringList paths = self->hooks_.openablePaths(content);
                                 if (paths.isEmpty()) {
                                     self->hooks_.showFileNotExist(content);
                                     return;
                                 }
                                 const QVariantMap record = recentOpenRecord(content, self->hooks_.now());
                                 const AppInfo app = self->hooks_.appInfoForEntry(*desktopFile);
                                 // An entry that cannot be read opens nothing.
                                 if (app.appName.isEmpty() && app.appBundleID.isEmpty()) {
                                     QVLOG_INFO("The chosen application entry cannot be read");
                                     return;
                                 }
                                 // An entry outside the desktop's folders has no desktop id.
                                 const QString id =
                                     app.appBundleID.isEmpty() ? *desktopFile : app.appBundleID;
                                 // With the path standing in for a missing id, isViewer() compares
                                 // that path, so such an entry counts as a viewer only if the
                                 // stored list holds the same path.
                                 self->openChecked(content, paths, id, record);
                             });
}

// ---- the view's side ----

QVHCollectionContextMenu& QVHSummaryAndThumbnailEventView::contextMenuController() {
    // Made on first use with the standard hooks and owned by the view. A controller set earlier
    // through setContextMenuController is used instead.
    if (!contextMenu_) contextMenu_ = new QVHCollectionContextMenu(this);
    return *contextMenu_;
}

void QVHSummaryAndThumbnailEventView::setContextMenuController(QVHCollectionContextMenu* controller) {
    // The old controller is deleted from the event loop because it may be further up the call
    // stack; setting the same one again keeps it. After setting null, the next use creates a
    // standard controller.
    if (contextMenu_ && contextMenu_ != controller) contextMenu_->deleteLater();
    contextMenu_ = controller;
}

void QVHSummaryAndThumbnailEventView::contextMenuEvent(QContextMenuEvent* event) {
    QVHCollectionContextMenu& controller = contextMenuController();
    // menuFor() needs the position within the viewport for its hit test, while the popup needs the
    // screen position. The standard popUp returns before the user chooses, so the menu has to
    // outlive this call.
    if (QMenu* menu = controller.menuFor(event->pos())) controller.hooks().popUp(menu, event->globalPos());
    // Accepted even when no menu is shown, so the request does not travel on to a parent widget.
    event->accept();
}

} // namespace qv::dazu
