// Moving contents to the trash, deleting them from it for good, restoring them, and deleting the
// raw page data of book scans. Every change is a request to the engine followed in the shared
// progress window; the questions go through the Error slice and name the contents they were asked
// about, so a selection changed while one is open changes nothing.
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"

#include <QAction>
#include <QLocale>
#include <QMenuBar>
#include <QWidget>

#include <cstdio>
#include <mutex>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
namespace P = ContentPasteboard;

// The main menu's Delete entry: the File menu's tag, then the entry's.
constexpr int kFileMenuTag = 2;
constexpr int kDeleteEntryTag = 7;

QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The order is a contract: deleteOrNothing lists its actions in the same order, and rawDataDelete
// takes button 0 as Delete.
QStringList deleteButtons() {
    return {localized("IDS_Title_Button_Delete"), localized("IDS_Title_Button_Cancel")};
}

// Looks at the first preferred language alone; an empty list counts as not Arabic.
bool isArabicLanguage() {
    const QStringList languages = commandContext().preferredLanguages();
    return !languages.isEmpty() && languages.first().startsWith(QLatin1String("ar"));
}

// The count as the interface writes numbers.
QString countText(qsizetype count) {
    // Other languages get plain digits without grouping. Past this line the language list was
    // found non-empty, so first() has an element to return.
    if (!isArabicLanguage()) return QString::number(count);
    return QLocale(commandContext().preferredLanguages().first()).toString(qlonglong(count));
}

// Accepts several placeholder styles and fills each occurrence with the same argument, so it suits
// texts that take a single value.
QString formatted(QString format, const QString& argument) {
    for (const char* placeholder : {"%@", "%ld", "%d", "%1"})
        format.replace(QLatin1String(placeholder), argument);
    return format;
}

// Shows the question on the main window through the Error slice.
void askBeforeDeleting(QVariantMap userInfo, int errorCode, QVHErrorInfo::AlertStyle style) {
    auto store = P::commandServices().store();
    if (!store) return;
    QVHErrorInfo info;
    info.parwindow = contentMainWindow();
    info.error = QVHError(std::move(userInfo));
    info.errorCode = errorCode;
    info.sessionID = QString();
    info.alertStyle = style;
    // If the dispatch throws, the question is not raised from here and no deletion is started.
    try {
        store->dispatch(QVHErrorActionCreator::setError(info));
    } catch (...) {
        std::printf("Failed to dispatch!\n");
    }
}

// Delete runs `confirmed`, Cancel nothing.
QList<RecoveryAttempter> deleteOrNothing(std::function<void()> confirmed) {
    // The first action belongs to the Delete button and the second to Cancel, matching
    // deleteButtons.
    return {[confirmed = std::move(confirmed)](const std::optional<QString>&) { confirmed(); },
            [](const std::optional<QString>&) {}};
}

// Dispatches a file action and runs its progress window.
void dispatchWithProgress(const redux::ActionPtr& action, QVHProgressWndType type) {
    const P::Services& services = P::commandServices();
    auto store = services.store();
    if (!store) return;
    try {
        store->dispatch(action);
    } catch (...) {
        std::printf("Failed to dispatch!\n");
        // Without a dispatched action there is no progress to follow, so no window is opened.
        return;
    }
    QString session;
    {
        // The session id is shared state guarded by the creator's lock. It is copied out in this
        // small scope so that the lock is released before the progress window runs.
        std::lock_guard lock(QVFileActionCreator::locker());
        session = QVFileActionCreator::sessionID();
    }
    services.runProgressWindow(int(type), session);
}

// The ids are captured by value, so the answer acts on the contents the question was about. Delete
// goes to confirmDelete, which does not repeat the checks and so cannot ask again.
void askCode(QVHErrorCode code, const QStringList& ids) {
    askBeforeDeleting(getuserInfo(int(code), deleteButtons(),
                                  deleteOrNothing([ids] { QVHFileListCommonCtl::confirmDelete(ids); })),
                      int(code), QVHErrorInfo::AlertStyle::informational);
}

} // namespace

// Chooses between deleting for good and moving to the trash. At the top of the trash it asks
// first; elsewhere it asks only for the two special cases below and otherwise sends the removal at
// once.
void QVHFileListCommonCtl::deleteFiles(const QStringList& arrRemoveFileObjecIds) {
    QV_ASSERT_GUI_THREAD();
    if (!P::commandServices().store() || arrRemoveFileObjecIds.isEmpty()) return;
    const QStringList ids = arrRemoveFileObjecIds;
    const FolderType folder = checkFolderType();
    // Both conditions are needed: with a current folder id set, the ordinary removal below is used
    // even if the trash flag is on.
    if (getCurrentFolderObjID().isEmpty() && folder.bInTrash) {
        const QString message = formatted(localized("IDS_Confirm_DeleteFileInTrash"), countText(ids.size()));
        QVariantMap userInfo = getuserInfobystring(message, deleteButtons(),
                                                   deleteOrNothing([ids] { confirmTrashDelete(ids); }));
        // The message already has its count filled in, so the text's key is passed along
        // separately.
        userInfo.insert(QStringLiteral("key"), QStringLiteral("IDS_Confirm_DeleteFileInTrash"));
        askBeforeDeleting(userInfo, 0, QVHErrorInfo::AlertStyle::critical);
        return;
    }
    // The checks look at exactly the contents asked for.
    const QVariantList records = getMoveFileInfoFromcurrentState(ids);
    const bool inNetwork = isSelectedFilesHasFileInNetWork(records);
    const bool outsideFolders = isSelectedFilesHasFileNotInDirectoryView(records);
    // Tested before the network case, so contents that meet both conditions raise this one
    // question and not two in a row.
    if (folder.bSmartView && outsideFolders) {
        askCode(QVHErrorCode::Confirm_DeleteFileNotInDirectoryView, ids);
        return;
    }
    if (inNetwork) {
        askCode(QVHErrorCode::Confirm_DeleteFileInNetWork, ids);
        return;
    }
    dispatchWithProgress(QVFileActionCreator::remove(ids, std::nullopt), QVHProgressWndType::removefile);
}

// Sends the removal without asking or checking the folder again. deleteFiles reaches it through
// the answer to a question, so callers are expected to have settled that first.
void QVHFileListCommonCtl::confirmDelete(const QStringList& arrRemoveFileObjecIds) {
    QV_ASSERT_GUI_THREAD();
    if (arrRemoveFileObjecIds.isEmpty()) return;
    dispatchWithProgress(QVFileActionCreator::remove(arrRemoveFileObjecIds, std::nullopt),
                         QVHProgressWndType::removefile);
}

void QVHFileListCommonCtl::confirmTrashDelete(const QStringList& arrRemoveFileObjecIds) {
    QV_ASSERT_GUI_THREAD();
    // Deletes for good name their contents: never the whole trash.
    if (arrRemoveFileObjecIds.isEmpty()) return;
    dispatchWithProgress(QVFileActionCreator::removetrash(arrRemoveFileObjecIds),
                         QVHProgressWndType::removetrashfile);
}

// Restores contents only while the trash is the current folder type; otherwise, or with no ids,
// nothing is sent.
void QVHFileListCommonCtl::backFiles(const QStringList& arrBackFileObjecIds) {
    QV_ASSERT_GUI_THREAD();
    if (!P::commandServices().store() || !checkFolderType().bInTrash || arrBackFileObjecIds.isEmpty()) return;
    // The second list runs parallel to the ids with one 0 for each, so three ids go with {0, 0,
    // 0}.
    dispatchWithProgress(
        QVFileActionCreator::back(arrBackFileObjecIds, QList<int>(arrBackFileObjecIds.size(), 0)),
        QVHProgressWndType::backfile);
}

// Has a side effect besides its answer: the menu entry's text is set first, even for an empty
// selection, so that it follows the current folder. The answer is false for no selection or for
// one with AI OCR content.
bool QVHFileListCommonCtl::validateBeforeDelete(const QVariantList& arrSelectedFiles) {
    const FolderType folder = checkFolderType();
    if (QMenuBar* bar = P::commandServices().mainMenuBar())
        if (QAction* entry = appkit::actionAtTagPath(bar, {kFileMenuTag, kDeleteEntryTag}))
            entry->setText(
                localized(folder.bInTrash ? "IDS_Menu_TrashFile_Back" : "IDS_MainMenu_File_Delete"));
    if (arrSelectedFiles.isEmpty()) return false;
    return !isHasAIOcrContent(arrSelectedFiles);
}

// ---- raw page data ----

namespace {

void reportRawDataError(int code, const QString& sessionID) {
    dispatchTaskErrorActionForWindow(progressWindow(), code, sessionID, endProgressWindow,
                                     QVHErrorInfo::AlertStyle::warning);
}

void registerChanged(const QVariantMap& reply) {
    const QVariant files = reply.value(QStringLiteral("FILES"));
    // A reply without a file list changes nothing in the store.
    if (files.typeId() != QMetaType::QVariantList) return;
    if (auto store = P::commandServices().store()) {
        try {
            store->dispatch(QVFileActionCreator::registerWithUpdateFolder(files, false));
        } catch (...) {
            std::printf("Failed to dispatch!\n");
        }
    }
}

void sendRawDataDelete(const QStringList& ids) {
    constexpr int type = int(QVHProgressWndType::rawDatadelete);
    // The session id is known only once the request call returns, yet the progress handler has to
    // be passed into that call. This holder lets the handler pick the id up later, and the mutex
    // covers access from different threads.
    struct Held {
        std::mutex mutex;
        QString session;
        QString get() {
            std::lock_guard lock(mutex);
            return session;
        }
    };
    // Shared ownership keeps the holder alive for handlers that run after this function has
    // returned.
    auto held = std::make_shared<Held>();
    // The handlers come from the bus; the windows and the store are reached on the main thread.
    auto progress = [held](const QVariantMap& message) {
        const auto done = asInteger(message.value(QLatin1String(ProgressInfo::COMPLETECOUNT)));
        const auto total = asInteger(message.value(QLatin1String(ProgressInfo::TOTALCOUNT)));
        // A message lacking either count is dropped, so the window keeps its last state.
        if (!done || !total) return;
        mainQueueAsync([held, done, total] {
            // Read when the queued call runs, not when the message arrives, so an early message
            // can still find an id stored in the meantime.
            const QString session = held->get();
            P::commandServices().progressInfo(type,
                                              {{QStringLiteral("SESSIONID"), session},
                                               {QLatin1String(ProgressInfo::COMPLETECOUNT), *done},
                                               {QLatin1String(ProgressInfo::TOTALCOUNT), *total}},
                                              session);
        });
    };
    auto reply = [](const QVariantMap& message) {
        mainQueueAsync([message] {
            const auto code = asInteger(message.value(QStringLiteral("ERROR_CODE")));
            // A reply without a numeric code is reported as a general error, and its file list is
            // not registered.
            if (!code) return reportRawDataError(QVH_UI_OtherError, QString());
            // Done before the code is judged, so files listed in a failed reply are registered
            // too.
            registerChanged(message);
            if (*code == 0) return P::commandServices().endProgressWindow();
            // A failure is reported under its own code only if that code is known and the session
            // is a text; otherwise it becomes the general error with no session.
            const QVariant session = message.value(QStringLiteral("SESSIONID"));
            if (session.typeId() != QMetaType::QString || !isQVHErrorCode(*code))
                return reportRawDataError(QVH_UI_OtherError, QString());
            reportRawDataError(int(*code), session.toString());
        });
    };
    auto error = [](const QVXPCError& e) {
        // Code 0 is not treated as a failure and leaves the window alone.
        if (e.code == 0) return;
        mainQueueAsync([e] { dispatchCommunicateError(e, progressWindow()); });
    };
    const QString session = qvCommunicateClient().deleteBookRawData(ids, reply, progress, error);
    {
        // The lock ends with this block, before the progress window runs, because the progress
        // handler takes the same mutex.
        std::lock_guard lock(held->mutex);
        held->session = session;
    }
    P::commandServices().runProgressWindow(type, session);
}

} // namespace

void QVHFileListCommonCtl::rawDataDelete(const QVariantList& arrSelectedFiles, QObject* window) {
    QV_ASSERT_GUI_THREAD();
    // One such content refuses the whole request. The message needs a main window, but the
    // deletion is given up with or without one.
    if (isContainScanToFiles(arrSelectedFiles)) {
        if (contentMainWindow())
            P::commandServices().showMessage(QLatin1String(SelectionCheckText::kScanEditFailed));
        return;
    }
    // Collected before the sheet opens, so a later change of selection does not alter what is
    // deleted. Items whose id is missing or not a text are skipped.
    QStringList ids;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariant id = item.toMap().value(QLatin1String(Key::objectIdKey));
        if (id.typeId() == QMetaType::QString) ids << id.toString();
    }
    appkit::Alert alert;
    alert.key = QStringLiteral("IDS_Text_Alert_Message_rawDataDelete");
    alert.message = localized("IDS_Text_Alert_Message_rawDataDelete");
    alert.buttons = deleteButtons();
    makeDefaultButton(alert);
    // The callback owns its copy of the ids, since it may run after this method has returned. Any
    // button other than 0 leaves the data as it is.
    appkit::AlertPresenter::current().showSheet(qobject_cast<QWidget*>(window), alert, [ids](int button) {
        if (button == 0) sendRawDataDelete(ids);
    });
}

} // namespace qv::dazu
