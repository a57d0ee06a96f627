// The content commands of the content views and their enabling rules, over a host.
#include "dazu/contentlist/QVHContentCommands.h"

#include "ContentValues.h"

#include "dazu/contentlist/QVHCardReceiptExport.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocTypeChange.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/defaults/Defaults.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QSet>

namespace qv::dazu {

namespace {

namespace C = ContentCommand;
namespace K = db::ItemKey::Text;

// The names this class answers for, built once on first use. A new command has to be added here as
// well as in performCommandFrom and validate: without an entry respondsToCommand says no and
// validate enables the item without looking at any rule.
const QSet<QString>& commandSet() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* a : {C::openFiles,
                              C::toggle,
                              C::AddTag,
                              C::TypeChange,
                              C::outputCardContent,
                              C::outputReceiptContent,
                              C::imageSave,
                              C::printFiles,
                              C::reRecognition,
                              C::copy,
                              C::paste,
                              C::selectAll,
                              C::deleteAction,
                              C::deleteTrashFiles,
                              C::backTrashFiles,
                              C::doMergePagesAction,
                              C::removeNewsBackground,
                              C::curveMend,
                              C::editJpegCollection,
                              C::doRawDataDeleteAction,
                              C::revealFileInFinder,
                              C::dataSyncAction,
                              C::dataSyncRemoveAction,
                              C::dataSyncOrgShowAction,
                              C::dataSyncImageSave,
                              C::rename,
                              C::openFilesFromProgram,
                              C::extApp,
                              C::output,
                              C::sendToMail,
                              C::outputCard,
                              C::outputReceipt})
            s.insert(QLatin1String(a));
        return s;
    }();
    return set;
}

// The item's check mark is off (a sender that is not an item counts as on).
bool stateOff(const QAction* sender) {
    return sender && !sender->isChecked();
}

// An item without data reads as tag 0, which is also a real tag, the document type and the first
// export kind. Callers that must tell the two apart have to check the item themselves.
int tagOf(const QAction* item) {
    return item && item->data().isValid() ? item->data().toInt() : 0;
}

bool isJpegCollection(const QVariant& content) {
    return values::integerOf(values::recordOf(content), K::fileTypeKey) == kFileTypeJpegCollection;
}

// Shows nothing when no alert function is set, so a refused command then ends without a message.
void defaultShowSheet(QObject* window, const QString& messageKey) {
    const CommandContext& c = commandContext();
    if (c.showAlert)
        c.showAlert(window, routesLocalizer()(messageKey),
                    {QLatin1String(SelectionCheckText::kAlertButtonOK)}, {{}});
}

// Made on first use, so it does not depend on the order in which static objects of other files are
// set up.
QVHContentCommandServices& servicesStore() {
    static QVHContentCommandServices s = QVHContentCommandServices::standard();
    return s;
}

// The trash menu of the summary and thumbnail views sends their event view's own delete and put
// back; a table has menus of its own.
bool isTrashMenuCommand(const QString& command) {
    return command == QLatin1String(ContextMenuCommand::deleteFiles) ||
           command == QLatin1String(ContextMenuCommand::backFiles);
}

} // namespace

// The menu order is not the order of the stored types: tag 1 gives type 3, while tag 3 gives type
// 2. An unknown tag gives none, so it cannot be taken for a type.
std::optional<qint64> documentTypeOfTypeChangeTag(int tag) {
    switch (tag) {
    case 0:
        return 1; // document
    case 1:
        return 3; // business card
    case 2:
        return 4; // receipt
    case 3:
        return 2; // photo
    default:
        return std::nullopt;
    }
}

// The real implementations behind each command and rule. The lambdas look up state such as the
// folder, the clipboard or the selection when they are called, so a set made early does not hold
// old values.
QVHContentCommandServices QVHContentCommandServices::standard() {
    using L = QVHFileListCommonCtl;
    QVHContentCommandServices s;
    s.tutorialBlocks = [](const QString& action) {
        return QVTutorialGuideView::validateMainMenuForTutor(action);
    };
    s.globalSelection = [] { return currentlySelectedFiles(); };
    s.folderType = [] { return L::checkFolderType(); };
    s.isDataSync = [] { return qv::dazu::isDataSync(); };
    // A missing or non-numeric setting reads as 0, the mode viewMode gives for the summary.
    s.currentViewMode = [] {
        const auto mode = asInteger(Defaults::standard()->value(QLatin1String(kCurrentViewModeTag)));
        return mode ? int(*mode) : 0;
    };
    s.storedSelectionIds = [] {
        return QVHSelectionDefaults::shared().ids(QLatin1String(GroupingDefaultsKey::SelectedContens));
    };
    s.getSelectedFilesTypeFlag = L::getSelectedFilesTypeFlag;
    s.isHasAIOcrContent = L::isHasAIOcrContent;
    // The tag pane takes a tag unless it says otherwise.
    s.isCanbeAdd = [] { return true; };
    s.checkFileHasPsw = [](const QVariantList& files) { return qv::dazu::checkFileHasPsw(files); };
    s.isHasCurveMendPlistFile = L::isHasCurveMendPlistFile;
    s.isHasCurveMendRawDataAndDatFile = L::isHasCurveMendRawDataAndDatFile;
    s.isHasTransferDataNoActualFile = L::isHasTransferDataNoActualFile;
    s.validateBeforeCopy = L::validateBeforeCopy;
    s.validateBeforePaste = L::validateBeforePaste;
    s.validateBeforeDelete = L::validateBeforeDelete;
    s.validateBeforeRename = L::validateBeforeRename;
    s.validateBeforeTypeChange = [](const QVariantList& files, int tag, int* checked) {
        return L::validateBeforeTypeChange(files, tag, checked);
    };
    s.validateBeforeExtApp = L::validateBeforeExtApp;
    s.validateBeforeImageSaveContent = L::validateBeforeImageSaveContent;
    s.validateBeforeA3Merge = L::validateBeforeA3Merge;
    s.validateBeforeEditJpegCollection = L::validateBeforeEditJpegCollection;
    s.validateBeforePrintFiles = L::validateBeforePrintFiles;
    s.validateBeforeOutput = L::validateBeforeOutput;
    s.validateBeforeOutputReceipt = L::validateBeforeOutputReceipt;
    s.validateBeforeRemoveNewsBackground = L::validateBeforeRemoveNewsBackground;
    s.validateBeforeCurveMend = L::validateBeforeCurveMend;

    s.scanToHold = L::scanToHoldOf;
    s.contentMainWindow = [] { return commandContext().mainWindow(); };
    s.showSheet = defaultShowSheet;
    s.checkOS1015ContentAccess = L::checkOS1015ContentAccess;
    s.isContainAIContents = L::isContainAIContents;
    s.mainQueueAsync = [](std::function<void()> block) { qv::mainQueueAsync(std::move(block)); };
    s.post = [](const QString& name, const void* sender, const QVariantMap& userInfo) {
        NotificationCenter::defaultCenter().post(name, sender, userInfo);
    };

    s.openDataSyncFiles = L::openDataSyncFiles;
    s.isShowMsgForPreviewOpenPswPdf = L::isShowMsgForPreviewOpenPswPdf;
    // The command layer passes plain menu tags; exportType turns them into the kind the panels
    // expect.
    s.openUrlSelectPanel = [](int type, QWidget* window) { L::openUrlSelectPanel(exportType(type), window); };
    s.openVCardSelectPanel = [](int type, QWidget* window) {
        L::openVCardSelectPanel(exportType(type), window);
    };
    s.outputReceiptContent = L::outputReceiptContent;
    s.openSaveImagePanel = L::openSaveImagePanel;
    s.printSendLauncher = L::printSendLauncher;
    s.reRecognition = [](const QVariantList&) {};
    s.writeDataToPasteBoard = L::writeDataToPasteBoard;
    // The clipboard is read when the paste runs, not when this set is built.
    s.pasteGeneralPasteboard = [] { return L::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()); };
    s.backFiles = L::backFiles;
    s.deleteFiles = L::deleteFiles;
    s.mergePages = L::mergePages;
    s.removeNewsBackground = L::removeNewsBackground;
    s.curveMend = L::curveMend;
    s.editJpegCollection = L::editJpegCollection;
    s.rawDataDelete = L::rawDataDelete;
    s.revealFileInFinder = L::revealFileInFinder;
    s.dataSyncToISV = L::dataSyncToISV;
    s.dataSyncRemove = L::dataSyncRemove;
    s.showSyncedContentInPC = L::showSyncedContentInPC;
    s.saveSyncedFilesToFolder = L::saveSyncedFilesToFolder;
    s.docTypeChange = [](QWidget* window, const QVariantList& files, qint64 toType) {
        qv::dazu::docTypeChange(window, files, toType);
    };

    s.tutorialRunning = [] { return QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch(); };
    s.validateBeforeDrag = L::validateBeforeDrag;
    s.isFilesAllowedToDazu = L::isFilesAllowedToDazu;
    s.writeDragDataToPasteBoard = L::writeDragDataToPasteBoard;
    s.handleDragOrCopyPBoardInfo = L::handleDragOrCopyPBoardInfo;
    s.showMessage = [](const QString& key) { ContentPasteboard::commandServices().showMessage(key); };
    s.applicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    s.activateApplication = [] {
        if (QWidget* window = findContentMainWindow()) window->activateWindow();
    };
    return s;
}

// The reference is to the live set, which setContentCommandServices overwrites in place. Code that
// may still be running when the set is replaced should take a copy, as performCommandFrom does.
const QVHContentCommandServices& contentCommandServices() {
    return servicesStore();
}

// Replaces the whole set at once, with standard implementations for the members left empty.
// Passing only folderType, for instance, overrides that one and puts the others back to standard,
// including any replaced by an earlier call. Overrides therefore do not add up.
void setContentCommandServices(QVHContentCommandServices services) {
    const QVHContentCommandServices d = QVHContentCommandServices::standard();
    // Generic because the members have different signatures. Each member needs its own line below:
    // one that is forgotten stays empty if the caller leaves it so, and fails when it is called.
    auto fill = [](auto& member, const auto& fallback) {
        if (!member) member = fallback;
    };
    fill(services.tutorialBlocks, d.tutorialBlocks);
    fill(services.globalSelection, d.globalSelection);
    fill(services.folderType, d.folderType);
    fill(services.isDataSync, d.isDataSync);
    fill(services.currentViewMode, d.currentViewMode);
    fill(services.storedSelectionIds, d.storedSelectionIds);
    fill(services.getSelectedFilesTypeFlag, d.getSelectedFilesTypeFlag);
    fill(services.isHasAIOcrContent, d.isHasAIOcrContent);
    fill(services.isCanbeAdd, d.isCanbeAdd);
    fill(services.checkFileHasPsw, d.checkFileHasPsw);
    fill(services.isHasCurveMendPlistFile, d.isHasCurveMendPlistFile);
    fill(services.isHasCurveMendRawDataAndDatFile, d.isHasCurveMendRawDataAndDatFile);
    fill(services.isHasTransferDataNoActualFile, d.isHasTransferDataNoActualFile);
    fill(services.validateBeforeCopy, d.validateBeforeCopy);
    fill(services.validateBeforePaste, d.validateBeforePaste);
    fill(services.validateBeforeDelete, d.validateBeforeDelete);
    fill(services.validateBeforeRename, d.validateBeforeRename);
    fill(services.validateBeforeTypeChange, d.validateBeforeTypeChange);
    fill(services.validateBeforeExtApp, d.validateBeforeExtApp);
    fill(services.validateBeforeImageSaveContent, d.validateBeforeImageSaveContent);
    fill(services.validateBeforeA3Merge, d.validateBeforeA3Merge);
    fill(services.validateBeforeEditJpegCollection, d.validateBeforeEditJpegCollection);
    fill(services.validateBeforePrintFiles, d.validateBeforePrintFiles);
    fill(services.validateBeforeOutput, d.validateBeforeOutput);
    fill(services.validateBeforeOutputReceipt, d.validateBeforeOutputReceipt);
    fill(services.validateBeforeRemoveNewsBackground, d.validateBeforeRemoveNewsBackground);
    fill(services.validateBeforeCurveMend, d.validateBeforeCurveMend);
    fill(services.scanToHold, d.scanToHold);
    fill(services.contentMainWindow, d.contentMainWindow);
    fill(services.showSheet, d.showSheet);
    fill(services.checkOS1015ContentAccess, d.checkOS1015ContentAccess);
    fill(services.isContainAIContents, d.isContainAIContents);
    fill(services.mainQueueAsync, d.mainQueueAsync);
    fill(services.post, d.post);
    fill(services.openDataSyncFiles, d.openDataSyncFiles);
    fill(services.isShowMsgForPreviewOpenPswPdf, d.isShowMsgForPreviewOpenPswPdf);
    fill(services.openUrlSelectPanel, d.openUrlSelectPanel);
    fill(services.openVCardSelectPanel, d.openVCardSelectPanel);
    fill(services.outputReceiptContent, d.outputReceiptContent);
    fill(services.openSaveImagePanel, d.openSaveImagePanel);
    fill(services.printSendLauncher, d.printSendLauncher);
    fill(services.reRecognition, d.reRecognition);
    fill(services.writeDataToPasteBoard, d.writeDataToPasteBoard);
    fill(services.pasteGeneralPasteboard, d.pasteGeneralPasteboard);
    fill(services.backFiles, d.backFiles);
    fill(services.deleteFiles, d.deleteFiles);
    fill(services.mergePages, d.mergePages);
    fill(services.removeNewsBackground, d.removeNewsBackground);
    fill(services.curveMend, d.curveMend);
    fill(services.editJpegCollection, d.editJpegCollection);
    fill(services.rawDataDelete, d.rawDataDelete);
    fill(services.revealFileInFinder, d.revealFileInFinder);
    fill(services.dataSyncToISV, d.dataSyncToISV);
    fill(services.dataSyncRemove, d.dataSyncRemove);
    fill(services.showSyncedContentInPC, d.showSyncedContentInPC);
    fill(services.saveSyncedFilesToFolder, d.saveSyncedFilesToFolder);
    fill(services.docTypeChange, d.docTypeChange);
    fill(services.tutorialRunning, d.tutorialRunning);
    fill(services.validateBeforeDrag, d.validateBeforeDrag);
    fill(services.isFilesAllowedToDazu, d.isFilesAllowedToDazu);
    fill(services.writeDragDataToPasteBoard, d.writeDragDataToPasteBoard);
    fill(services.handleDragOrCopyPBoardInfo, d.handleDragOrCopyPBoardInfo);
    fill(services.showMessage, d.showMessage);
    fill(services.applicationActive, d.applicationActive);
    fill(services.activateApplication, d.activateApplication);
    servicesStore() = std::move(services);
}

// The numbers are those of the stored view mode, so reloadDataForSync can compare the two. Both
// table kinds share mode 1.
int QVHContentCommandHost::viewMode() const {
    switch (hostKind()) {
    case QVHCommandHostKind::summary:
        return 0;
    case QVHCommandHostKind::receiptList:
    case QVHCommandHostKind::detailTable:
        return 1;
    case QVHCommandHostKind::thumbnail:
        return 2;
    }
    return -1;
}

// Asks for the scan-to hold on the selection and returns true when the command must stop. A check
// that could not be made stops it just like a refusal, only with another message. Without a main
// window the message is dropped but the command still stops. As this can show a sheet, callers put
// their silent conditions first where they can.
bool refusedByScanTo(const QVariantList& selection) {
    const QVHContentCommandServices& s = contentCommandServices();
    const CheckAnswer hold = s.scanToHold(selection);
    if (hold == CheckAnswer::Granted) return false;
    if (QObject* window = s.contentMainWindow())
        s.showSheet(window,
                    QLatin1String(hold == CheckAnswer::Refused ? SelectionCheckText::kScanEditFailed
                                                               : SelectionCheckText::kCheckNotMadeMessage));
    return true;
}

// A widget without a parent is its own window, so window() alone does not show that a view is on
// screen. The window handle exists only once the native window has been created, and before that
// the answer is null.
QWidget* windowOfView(const QWidget* view) {
    QWidget* window = view ? view->window() : nullptr;
    return window && window->windowHandle() ? window : nullptr;
}

// ---- commands ----

QVHContentCommands::QVHContentCommands(QVHContentCommandHost& host) : host_(host) {}

bool QVHContentCommands::isContentCommand(const QString& action) {
    return commandSet().contains(action);
}

// An item carries its command in its object name; an item without one gives an empty command,
// which validate enables.
QString QVHContentCommands::actionOf(const QAction* item) {
    return item ? item->objectName() : QString();
}

// Keeps step with performCommandFrom: a table does not take rename or the two trash menu commands
// there, so it does not claim them here.
bool QVHContentCommands::respondsToCommand(const QString& command) const {
    const bool table = isTableHost(host_.hostKind());
    if (command == QLatin1String(C::rename) && table) return false;
    if (isTrashMenuCommand(command)) return !table;
    return isContentCommand(command);
}

bool QVHContentCommands::accessRefused(const QVariantList& selection) const {
    return !contentCommandServices().checkOS1015ContentAccess(selection);
}

// Runs one command for the host's view. The branches compare names in turn and each returns, so at
// most one runs. Simple commands go to the host, others to the services after the checks they
// need, in general the scan-to hold first and file access second. Only image save, print and
// re-recognition are validated again here; for the others the caller relies on the item having
// been enabled. Nothing happens without a view or for an unknown name.
void QVHContentCommands::performCommandFrom(const QString& a, QAction* sender) {
    QV_ASSERT_GUI_THREAD();
    if (!host_.hasView()) return;
    // The services live as long as the call: a command may replace them.
    const QVHContentCommandServices s = contentCommandServices();
    const bool table = isTableHost(host_.hostKind());
    auto is = [&](const char* name) { return a == QLatin1String(name); };

    if (is(ContextMenuCommand::deleteFiles)) return table ? void() : host_.deleteTrashFiles();
    if (is(ContextMenuCommand::backFiles)) return table ? void() : host_.backTrashFiles();
    if (is(C::openFiles)) return host_.openFiles();
    if (is(C::toggle)) return host_.openTogglePreview();
    if (is(C::selectAll)) return host_.selectAll();
    if (is(C::AddTag)) return host_.addTag();
    if (is(C::doRawDataDeleteAction)) return host_.rawDataDelete();
    if (is(C::rename)) return table ? void() : host_.rename();
    if (is(C::TypeChange)) {
        // Only an item whose check mark is off gets through. validate checks the item of the
        // current type, so this keeps that type from being applied again. A call without a sender
        // does nothing either, which keeps the tag 0 that tagOf gives for a missing item from
        // changing the type.
        if (stateOff(sender)) host_.typeChange(tagOf(sender));
        return;
    }
    if (is(C::outputCardContent)) {
        // These conditions come before the hold, so a command that would do nothing anyway does
        // not bring up a message.
        if (!host_.exportsCardData() || !stateOff(sender)) return;
        const QVariantList selection = host_.viewSelection();
        if (refusedByScanTo(selection)) return;
        QWidget* window = host_.viewWindow();
        if (!window) return;
        // Tag 2 goes to the vCard panel and 0, 1 and 3 to the panel for the other formats. Other
        // tags open nothing.
        switch (const int tag = tagOf(sender)) {
        case 0:
        case 1:
        case 3:
            s.openUrlSelectPanel(tag, window);
            break;
        case 2:
            s.openVCardSelectPanel(tag, window);
            break;
        default:
            break;
        }
        return;
    }
    if (is(C::outputReceiptContent)) {
        if (!stateOff(sender) || refusedByScanTo(host_.viewSelection())) return;
        if (QWidget* window = host_.viewWindow()) s.outputReceiptContent(window);
        return;
    }
    if (is(C::imageSave) || is(C::printFiles) || is(C::reRecognition)) {
        // One look at the window's selection, which may have changed since the item was enabled:
        // the command runs only on a selection its item's rule still takes.
        const QVariantList selection = s.globalSelection();
        // The same list is judged here and used below. Reading the selection twice could validate
        // one set of contents and then act on another.
        if (!validate(a, sender, &selection)) return;
        if (is(C::reRecognition)) {
            // Re-recognition needs the hold and a main window, but unlike print and image save not
            // the file access check.
            if (selection.isEmpty() || refusedByScanTo(selection) || !s.contentMainWindow()) return;
            return s.reRecognition(selection);
        }
        if (refusedByScanTo(selection) || accessRefused(selection)) return;
        if (is(C::printFiles)) return s.printSendLauncher();
        if (QWidget* window = host_.viewWindow()) s.openSaveImagePanel(window, selection);
        return;
    }
    if (is(C::copy)) {
        if (table) return host_.writeFilesToPasteboard();
        const QVariantList selection = host_.viewSelection();
        // An empty selection leaves the clipboard as it was instead of overwriting it with
        // nothing.
        if (!selection.isEmpty()) s.writeDataToPasteBoard(selection);
        return;
    }
    if (is(C::paste)) {
        s.pasteGeneralPasteboard();
        return;
    }
    // Read once for the delete and put-back commands below, after the commands that do not depend
    // on the folder.
    const bool inTrash = s.folderType().bInTrash;
    if (is(C::deleteAction)) {
        const QStringList ids = host_.selectedObjectIds();
        if (table && ids.isEmpty()) return;
        // Inside the trash this command puts the contents back instead of deleting them. Deleting
        // from the trash has its own command, deleteTrashFiles.
        if (inTrash) {
            if (table)
                host_.backTrashFiles();
            else if (!ids.isEmpty())
                s.backFiles(ids);
            return;
        }
        if (refusedByScanTo(host_.viewSelection()) || ids.isEmpty()) return;
        return s.deleteFiles(ids);
    }
    if (is(C::deleteTrashFiles) || is(C::backTrashFiles)) {
        // Outside the trash both commands do nothing, whatever is selected.
        if (!inTrash) return;
        const bool back = is(C::backTrashFiles);
        if (table) return back ? host_.backTrashFiles() : host_.deleteTrashFiles();
        const QStringList ids = host_.selectedObjectIds();
        if (ids.isEmpty()) return;
        return back ? s.backFiles(ids) : s.deleteFiles(ids);
    }
    if (is(C::doMergePagesAction) || is(C::removeNewsBackground) || is(C::curveMend) ||
        is(C::editJpegCollection)) {
        // The four page-editing commands share one reading of the selection and the same two
        // checks. The hold comes first, so when it is refused the file access is not asked for.
        const QVariantList selection = host_.viewSelection();
        if (refusedByScanTo(selection) || accessRefused(selection)) return;
        // Within this block the name means the controller that gave the command and hides the menu
        // item passed in. It is a guarded pointer because the blocks below may run after this
        // call, when the controller could have been destroyed; it then reads as null.
        QPointer<QObject> sender = host_.commandSender();
        if (is(C::editJpegCollection)) {
            // Takes exactly one content, and only a JPEG collection. Other selections are dropped
            // without a message.
            if (selection.size() == 1 && isJpegCollection(selection.first()))
                s.editJpegCollection(selection, sender);
            return;
        }
        if (is(C::doMergePagesAction)) {
            if (selection.isEmpty()) return;
            // A merge passes through two steps: the AI check calls the first block when it lets
            // the command go on, and that block queues the merge on the main queue. The selection
            // is captured by value, so what is merged is what was selected at the time of the
            // command. The services are looked up again in each block, because the copy held by
            // this call may be gone by then.
            s.isContainAIContents(selection, [selection, sender] {
                const QVHContentCommandServices& now = contentCommandServices();
                now.mainQueueAsync([selection, sender] {
                    // The controller that gave the command may be gone by then.
                    if (sender) contentCommandServices().mergePages(selection, sender);
                });
            });
            return;
        }
        const bool background = is(C::removeNewsBackground);
        // Background removal works on a single content, while curve mending takes the selection as
        // it is, of whatever size.
        if (background && selection.size() != 1) return;
        s.isContainAIContents(selection, [selection, sender, background] {
            const QVHContentCommandServices& now = contentCommandServices();
            if (background)
                now.removeNewsBackground(selection, sender);
            else
                now.curveMend(selection, sender);
        });
        return;
    }
    if (is(C::revealFileInFinder)) return s.revealFileInFinder(host_.viewSelection());
    if (is(C::dataSyncAction)) return s.dataSyncToISV(host_.viewSelection());
    if (is(C::dataSyncRemoveAction)) return s.dataSyncRemove(host_.viewSelection());
    if (is(C::dataSyncOrgShowAction)) return s.showSyncedContentInPC(host_.viewSelection());
    if (is(C::dataSyncImageSave)) return s.saveSyncedFilesToFolder(host_.viewSelection());
    // The empty actions: their items only need a target.
}

// Comes from a notification instead of a menu item, so validate is not involved. A table takes
// part only when it has a selected row; the other views need no selection.
void QVHContentCommands::NotificationSelectAll() {
    if (!host_.hasView()) return;
    if (isTableHost(host_.hostKind()) && !host_.hasSelectedRow()) return;
    host_.selectAll();
}

// Same condition as for NotificationSelectAll: a table without a selected row ignores the request.
void QVHContentCommands::AddTagFromMetaInfoVC() {
    if (!host_.hasView()) return;
    if (isTableHost(host_.hostKind()) && !host_.hasSelectedRow()) return;
    host_.addTag();
}

// Only the view whose mode is the stored one reloads. With mode 1 stored, a table reloads while
// the summary (0) and the thumbnails (2) leave it.
void QVHContentCommands::reloadDataForSync() {
    if (!host_.hasView() || contentCommandServices().currentViewMode() != host_.viewMode()) return;
    host_.reloadForSync();
}

// ---- validation ----

bool QVHContentCommands::validateCommand(const QString& command, QAction* item) {
    return validate(command, item);
}

bool QVHContentCommands::validateUserInterfaceItem(QAction* item) {
    return validate(actionOf(item), item);
}

// Keeps the view's selection until the host reports another revision, so that validating a whole
// menu reads it once. This works only if the host changes the revision whenever the selection or
// the facts about it change. The facts kept with it are cleared in the same step, otherwise a new
// selection would be judged by the old one's answers. The reference is overwritten at the next
// change of revision.
const QVariantList& QVHContentCommands::currentSelection() {
    const quint64 revision = host_.selectionRevision();
    if (selectionRevision_ != revision) {
        selection_ = host_.viewSelection();
        selectionRevision_ = revision;
        flag_.reset();
        aiRunning_.reset();
    }
    return selection_;
}

// currentSelection has to run before flag_ is tested, because it clears the flag when the revision
// has moved on.
const SelectedFileTypeFlag& QVHContentCommands::selectionFlag() {
    const QVariantList& selection = currentSelection();
    if (!flag_) flag_ = contentCommandServices().getSelectedFilesTypeFlag(selection);
    return *flag_;
}

// Worked out on first need, as many rules settle the matter before they ask for it.
bool QVHContentCommands::selectionInAIRecognition() {
    const QVariantList& selection = currentSelection();
    if (!aiRunning_) aiRunning_ = contentCommandServices().isHasAIOcrContent(selection);
    return *aiRunning_;
}

// Tells whether at least one content has both the curve mend list and its raw data. The answer is
// kept under a revision of its own, apart from the other facts, so the contents are looked through
// once per revision. The list passed in must be the view's selection at that revision, because a
// kept answer is returned without looking at the list.
bool QVHContentCommands::selectionHasRawData(const QVariantList& selection) {
    const quint64 revision = host_.selectionRevision();
    if (rawDataRevision_ == revision) return rawDataAnswer_;
    const QVHContentCommandServices& s = contentCommandServices();
    // Counts the passes over the contents, not the calls: a kept answer returns before this.
    ++rawDataLooks_;
    rawDataAnswer_ = false;
    for (const QVariant& entry : selection) {
        const QVariantMap content = values::recordOf(entry);
        // The second test runs only for a content that passes the first, and the loop stops at the
        // first content with both.
        if (s.isHasCurveMendPlistFile(content) && s.isHasCurveMendRawDataAndDatFile(content)) {
            rawDataAnswer_ = true;
            break;
        }
    }
    rawDataRevision_ = revision;
    return rawDataAnswer_;
}

// Decides whether an item is enabled, and for type changes also sets its check mark. The selection
// judged is the one given, else the window's for the global commands, else the view's kept one.
// Besides that check mark and the kept facts it changes nothing, so it can be called each time a
// menu opens.
bool QVHContentCommands::validate(const QString& a, QAction* item, const QVariantList* given) {
    QV_ASSERT_GUI_THREAD();
    const QVHContentCommandServices& s = contentCommandServices();
    // The tutorial is asked first, so it can block any named command, including those that have no
    // rule of their own here.
    if (!a.isEmpty() && s.tutorialBlocks(a)) return false;
    if (a.isEmpty()) return true;
    auto is = [&](const char* name) { return a == QLatin1String(name); };
    // Once past the tutorial, these items are enabled whatever is selected.
    if (!isContentCommand(a) || is(C::openFilesFromProgram) || is(C::sendToMail) ||
        is(C::revealFileInFinder) || is(C::dataSyncAction) || is(C::dataSyncRemoveAction) ||
        is(C::dataSyncOrgShowAction) || is(C::dataSyncImageSave))
        return true;
    const bool table = isTableHost(host_.hostKind());
    if (is(C::rename) && table) return true;
    if (is(C::selectAll)) return host_.hasView();
    // Print, image save and re-recognition act on the window's selection, and are judged on it.
    const bool global = is(C::imageSave) || is(C::printFiles) || is(C::reRecognition);
    // A copy, not a reference, so the list stays the same through the rules below even if the kept
    // selection is refreshed meanwhile.
    const QVariantList selection = given ? *given : global ? s.globalSelection() : currentSelection();
    const qsizetype n = selection.size();
    const int tag = tagOf(item);
    QObject* window = host_.viewWindow();
    auto inTrash = [&] { return s.folderType().bInTrash; };
    // The facts of the window's selection are read for each item; those of the view's are kept
    // with its revision. Cheap conditions come first.
    const bool direct = global || given;
    auto aiRunning = [&] { return direct ? s.isHasAIOcrContent(selection) : selectionInAIRecognition(); };
    auto flag = [&] { return direct ? s.getSelectedFilesTypeFlag(selection) : selectionFlag(); };

    if (is(C::copy)) return s.validateBeforeCopy(selection);
    if (is(C::paste)) return s.validateBeforePaste();
    if (is(C::deleteAction)) return s.validateBeforeDelete(selection);
    // The count is tested first, so an empty selection costs no further look at the contents.
    if (is(C::openFiles)) return n >= 1 && !aiRunning() && !s.isHasTransferDataNoActualFile(selection);
    // The count is that of the view's selection, but AI recognition is looked for in the window's
    // selection, so the kept answer cannot be used.
    if (is(C::toggle)) return n >= 1 && !inTrash() && !s.isHasAIOcrContent(s.globalSelection());
    if (is(C::rename)) return s.validateBeforeRename(selection);
    if (is(C::deleteTrashFiles) || is(C::backTrashFiles)) return n >= 1 && inTrash();
    if (is(C::AddTag)) return n == 1 && !aiRunning() && s.isCanbeAdd();
    if (is(C::TypeChange)) {
        // The rule reports through this the tag of the current type, and -1 stands for none. With
        // 2 reported, the item with tag 2 is checked and its siblings are not; with -1 none is.
        // performCommandFrom later reads this mark through stateOff.
        int checked = -1;
        const bool enabled = s.validateBeforeTypeChange(selection, tag, &checked);
        // The mark is set even when the item is disabled, so the menu still shows the current
        // type.
        if (item) {
            item->setCheckable(true);
            item->setChecked(checked >= 0 && checked == tag);
        }
        return enabled;
    }
    if (is(C::extApp)) return s.validateBeforeExtApp(selection);
    if (is(C::outputCardContent) || is(C::outputReceiptContent)) {
        const SelectedFileTypeFlag f = flag();
        // A selection of mixed kinds or one in feedback disables both exports. A receipt export
        // also waits for AI recognition to end, which the card export does not ask about.
        if (f.iKindCount > 1 || f.bFeedbacking) return false;
        if (is(C::outputCardContent)) return f.bBusinessCard;
        return f.bReceipt && !aiRunning();
    }
    if (is(C::imageSave)) return s.validateBeforeImageSaveContent(selection);
    if (is(C::doMergePagesAction)) return s.validateBeforeA3Merge(selection, window);
    if (is(C::editJpegCollection)) return s.validateBeforeEditJpegCollection(selection, window);
    if (is(C::printFiles)) return s.validateBeforePrintFiles(selection);
    if (is(C::output)) return s.validateBeforeOutput(selection);
    // Unlike outputCardContent above, this does not look at mixed kinds or feedback, but it does
    // wait for AI recognition.
    if (is(C::outputCard)) return flag().bBusinessCard && !aiRunning();
    if (is(C::outputReceipt)) return s.validateBeforeOutputReceipt(selection);
    if (is(C::reRecognition)) {
        // Re-recognition needs contents of one kind, neither photos nor other file types, all
        // finished and with their files named. The password check comes last, so it is made only
        // for a selection that meets the rest.
        if (inTrash()) return false;
        const SelectedFileTypeFlag f = flag();
        return !f.bOtherFileType && f.iKindCount == 1 && !f.bPhoto && f.bAllFinished && !f.bNoFilePath &&
               !aiRunning() && !s.checkFileHasPsw(selection);
    }
    if (is(C::removeNewsBackground)) return s.validateBeforeRemoveNewsBackground(selection, window);
    if (is(C::curveMend)) return s.validateBeforeCurveMend(selection, window);
    if (is(C::doRawDataDeleteAction)) {
        // These conditions come before the raw data search, which goes through the contents one by
        // one and is skipped when they already say no.
        if (n < 1 || inTrash() || !flag().bAllFinished || aiRunning()) return false;
        return selectionHasRawData(selection);
    }
    // Each command now in the set is settled above, so this is reached only by one added to the
    // set without a rule, which is then enabled.
    return true;
}

} // namespace qv::dazu
