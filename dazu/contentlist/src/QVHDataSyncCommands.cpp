/*
 * Carries out the sync commands on the selected files: start syncing, stop and delete, save to a
 * folder, open, and show in the local list. Outside calls go through one table of replaceable
 * functions, filled with defaults on first use. A fetch is sent asynchronously with a shared
 * request record, and its replies are brought to the main thread, where they move or end the
 * progress window and choose an alert. Two account requests instead block their caller until an
 * answer or a time limit. The remaining functions judge records by file type and status, or set
 * the menu.
 */
#include "dazu/contentlist/QVHDataSyncCommands.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "FolderChooser.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/AlertofHelp.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHAlertLinkViewCtl.h"
#include "dazu/common/Routes/DataSyncServices.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/contentlist/QVHMissingFileChecks.h"
#include "dazu/contentlist/QVHRightClickMenu.h"
#include "dazu/sidebar/QVProgressWndCtlForDataSync.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/fs/Fs.h"
#include "qv/workspace/Workspace.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
namespace K = DataSyncReplyKey;
namespace T = DataSyncText;
using C = QVHFileListCommonCtl;
using Status = db::QVContentProcessStatus;
using E = QVHErrorCode;
using Style = QVHErrorInfo::AlertStyle;

QVariantMap recordAt(const QVariant& v) {
    // Anything but a map becomes an empty record, so later lookups find missing values and take
    // their ordinary refusal path.
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

QWidget* mainWindowWidget() {
    return qobject_cast<QWidget*>(commandContext().mainWindow());
}

void noRecovery(const std::optional<QString>&) {}

// These are the same codes as in dataSyncErrorDetailKey. A code added there alone would look like
// an error on the button, yet maySyncByStatus would refuse to sync the file again.
bool isFailureStatus(qint64 s) {
    switch (s) {
    case 100:
    case 101:
    case 200:
    case 201:
    case 301:
    case 302:
    case 999:
        return true;
    default:
        return false;
    }
}

// ---- the preview folder ----

QString defaultPrivateFolder() {
    // One folder is shared for the life of the process and made again if it has disappeared. The
    // lock keeps two threads from making two folders at the same time.
    static std::mutex mutex;
    static QString folder;
    std::lock_guard lock(mutex);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const std::string made = paths::makeTempDir(paths::workDir(), "QueltDataSync-");
        folder = QString::fromStdString(made);
    }
    return folder;
}

bool defaultRemoveTree(const QString& path) {
    // Success is reported to the caller because openDataSyncFiles falls back to deleting single
    // items when the whole tree cannot be removed.
    const fs::Error error = fs::removeTree(QFile::encodeName(path).toStdString());
    if (error) QVLOG_ERROR("cannot remove %s: %s", qPrintable(path), error.message().c_str());
    return !error;
}

void defaultOpenFiles(const QStringList& paths) {
    std::vector<std::string> files;
    for (const QString& p : paths)
        files.push_back(QFile::encodeName(p).toStdString());
    std::string error;
    if (!workspace::openWithDefaultApplications(files, &error))
        QVLOG_ERROR("opening the fetched files: %s", error.c_str());
}

// Fills only the members left empty, so a caller can replace a few functions and keep the defaults
// for the rest. Afterwards no member needs a test before it is called.
void fillDefaults(DataSyncCommandServices& s) {
    if (!s.selectedFiles) s.selectedFiles = [] { return currentlySelectedFiles(); };
    // The shared controller is looked up at each call and not when the table is filled, so filling
    // the defaults does not create the window.
    auto window = [] { return QVProgressWndCtlForDataSync::shareWndCtl(); };
    if (!s.setProgressSession)
        s.setProgressSession = [window](const QString& sid) { window()->setProcessSessionID(sid); };
    if (!s.runProgress)
        s.runProgress = [window](int type, qint64 total) { window()->runProgressWindow(type, total); };
    if (!s.setProgressInfo)
        s.setProgressInfo = [window](const QVariantMap& info, const QString& sid) {
            window()->setProgressInfo(0, info, sid);
        };
    if (!s.endProgress) s.endProgress = [window] { window()->endProgressWindow(); };
    if (!s.progressWindow) s.progressWindow = [window]() -> QObject* { return window()->window(); };
    if (!s.chooseFolder)
        s.chooseFolder = [](QWidget* parent, std::function<void(std::optional<QString>)> done) {
            chooseFolderOnSheet(parent, localized(T::kPanelSave), std::move(done));
        };
    if (!s.openFiles) s.openFiles = defaultOpenFiles;
    if (!s.removeTree) s.removeTree = defaultRemoveTree;
    if (!s.privateFolder) s.privateFolder = defaultPrivateFolder;
    if (!s.runOnMain)
        s.runOnMain = [](int ms, std::function<void()> task) {
            // A delayed task first goes to the main queue and starts its timer there, since a
            // single-shot timer needs a thread with an event loop and the caller may be on another
            // one.
            if (ms <= 0)
                qv::mainQueueAsync(std::move(task));
            else
                qv::mainQueueAsync([ms, task = std::move(task)] {
                    QTimer::singleShot(ms, QCoreApplication::instance(), task);
                });
        };
    if (!s.mobileIdentifier)
        s.mobileIdentifier = [] {
            const auto v = cloudServices()->getQCloudInfoPlist(QLatin1String(K::MobileUUID));
            return v && v->typeId() == QMetaType::QString ? v->toString() : QString();
        };
    // The cloud account client keeps no backup of the identifier yet.
    if (!s.backupMobileIdentifier) s.backupMobileIdentifier = [] { return QString(); };
    if (!s.digestKey)
        s.digestKey = [] {
            return Defaults::standard()->value(QLatin1String(kMobileDigestKeySetting)).toString().toUtf8();
        };
    // Zero or a negative bound means the default of 60,000 ms, so the blocking requests always
    // have a limit.
    if (s.waitBoundMs <= 0) s.waitBoundMs = 60 * 1000;
}

DataSyncCommandServices& services() {
    return dataSyncCommandServices();
}

// ---- alerts ----

void showSheet(const QString& message, const QStringList& buttonKeys,
               const QList<std::function<void()>>& actions) {
    QWidget* window = mainWindowWidget();
    // Without a main window no sheet appears and none of the actions run, so work that must happen
    // cannot depend on an answer here.
    if (!window) return;
    commandContext().showAlert(window, message, buttonKeys, actions);
}

// Shows a sheet on the main window with a view of its own under the text: the view's controller
// is made for this alert and goes with its answer (or, never answered, with the window). `answered`
// gets the index of the button pressed (0 the first).
template <class Accessory>
void showSheetWithView(const char* messageKey, const QStringList& buttonKeys, bool withHelp,
                       const std::optional<QString>& topic, std::function<void(int)> answered) {
    QWidget* window = mainWindowWidget();
    if (!window) return;
    // The view belongs to the window and may be destroyed with it before the answer comes, hence
    // the guarded pointer.
    QPointer<Accessory> accessory = new Accessory(window);
    // Buttons beyond the list are passed as absent. The first one is dereferenced below, so at
    // least one key is required.
    const auto button = [&](int i) {
        return i < buttonKeys.size() ? std::optional<QString>(localized(qPrintable(buttonKeys[i])))
                                     : std::nullopt;
    };
    AlertofHelp::create()->helpAlertForSync(
        window, QLatin1String(messageKey), *button(0), button(1), button(2), withHelp,
        [accessory, answered = std::move(answered)](int response) {
            if (accessory) accessory->deleteLater();
            // The dialog counts its buttons from NSAlertFirstButtonReturn; subtracting it gives 0
            // for the first button and 1 for the second.
            if (answered) answered(response - NSAlertFirstButtonReturn);
        },
        accessory->view(), AlertStyle::informational, topic);
}

void reportOn(QObject* window, E code, const QString& sessionID, RecoveryAttempter recovery = noRecovery,
              Style style = Style::warning) {
    dispatchTaskErrorActionForWindow(window, rawValue(code), sessionID, std::move(recovery), style);
}

void reloadSyncedList() {
    dispatchToShared(QVFileActionCreator::getSyncFiles(
        {{QStringLiteral("sort_key"), getSortKey()}, {QStringLiteral("sort_order"), getSortOrder()}},
        searchWhereType::toolbarupdate));
}

// ---- synchronising ----

QVariantList eligibleOf(const QVariantList& selection, bool relaxed) {
    QVariantList out;
    for (const QVariant& item : selection)
        if (isEligibleForDataSync(recordAt(item), relaxed)) out << item;
    return out;
}

void startDataSync(const QStringList& objectIds) {
    // An empty list sends no action, so callers can pass on whatever is left after filtering.
    if (objectIds.isEmpty()) return;
    dispatchToShared(QVFileActionCreator::dataSync(objectIds, true));
}

// ---- fetching ----

// The folder lies in this process's private preview folder.
bool isInPreviewFolder(const QString& folder) {
    // The slash after the root matters: with the root /w/a, the folder /w/ab/preview would
    // otherwise match. The root itself does not count as inside.
    const QString root = services().privateFolder();
    return !root.isEmpty() && folder.startsWith(root + QLatin1Char('/'));
}

// Shared by the handlers of one fetch. Folder and open flag are set before sending and only read
// afterwards, so the lock is needed just for the session ID, which is known after the send
// returns.
struct SaveRequest {
    std::mutex mutex;
    QString sessionID;
    QString folder;
    bool open = false;
};

void failedFetch(const std::shared_ptr<SaveRequest>& request) {
    // A fetch for opening leaves nothing behind in the preview folder.
    if (request->open && isInPreviewFolder(request->folder)) services().removeTree(request->folder);
}

// Runs on the main thread with the final reply. The code decides the path: missing gives the
// general error, 0 is success, and anything else is matched to an alert. Each path ends the
// progress window, and each failing one goes through failedFetch.
void handleSaveReply(const std::shared_ptr<SaveRequest>& request, const QVariantMap& reply) {
    DataSyncCommandServices& s = services();
    QObject* progress = s.progressWindow();
    const auto code = asInteger(reply.value(QLatin1String(K::ERROR_CODE)));
    if (!code) {
        reportOn(progress, E::TskErr_DataSyncUpdateErr, QString());
        s.endProgress();
        return failedFetch(request);
    }
    if (*code == 0) {
        // A plain save is finished once the files are in place; the reply's file list matters only
        // when they are to be opened.
        if (!request->open) return s.endProgress();
        const QVariant files = reply.value(QLatin1String(K::FILES));
        QStringList paths;
        if (files.typeId() == QMetaType::QVariantList)
            for (const QVariant& file : files.toList())
                for (const QVariant& info :
                     recordAt(file).value(QLatin1String(K::file_pathInfo_list)).toList())
                    if (const QVariant path = recordAt(info).value(QLatin1String(K::file_path));
                        path.typeId() == QMetaType::QString && !path.toString().isEmpty())
                        paths << path.toString();
        // The progress window closes before the files open or an error is shown. Paths that are
        // missing, empty or not strings were skipped above, and with none left nothing is opened.
        s.endProgress();
        if (files.typeId() != QMetaType::QVariantList) {
            reportOn(progress, E::TskErr_DataSyncUpdateErr, QString());
            return failedFetch(request);
        }
        if (!paths.isEmpty()) s.openFiles(paths);
        return;
    }
    const QVariant sid = reply.value(QLatin1String(K::SESSIONID));
    // The alerts below are tied to a session, so a failure without a session ID gets the general
    // error.
    if (sid.typeId() != QMetaType::QString) {
        reportOn(progress, E::TskErr_DataSyncUpdateErr, QString());
        s.endProgress();
        return failedFetch(request);
    }
    const QString sessionID = sid.toString();
    const auto known = errorCodeFromRaw(*code);
    // Records that the helper below has already closed the progress window, so the end of the
    // function does not close it twice.
    bool ended = false;
    // These end the progress window before their alert shows on the main window.
    const auto onMainWindowOr = [&](const char* messageKey, bool help) {
        s.endProgress();
        ended = true;
        QWidget* window = mainWindowWidget();
        if (!window) return reportOn(progress, E::TskErr_DataSyncUpdateErr, QString());
        // A synchronised file that is gone gets the links on allowing access to its folder and on
        // setting up a cloud folder; one that cannot be loaded the cloud folder's.
        if (help) {
            showSheetWithView<QVHAlertForFileNotExistLinkViewCtl>(messageKey, {QLatin1String(T::kOK)}, true,
                                                                  QLatin1String(kTopicSyncDataAcqFail), {});
            return;
        }
        if (qstrcmp(messageKey, T::kLoadFileError) == 0) {
            showSheetWithView<QVHAlertForICloudLinkViewCtl>(messageKey, {QLatin1String(T::kOK)}, false,
                                                            std::nullopt, [](int) { reloadSyncedList(); });
            return;
        }
        showSheet(localized(messageKey), {QLatin1String(T::kOK)}, {reloadSyncedList});
    };
    // A number that matches no known code is replaced by the general sync error, which has no case
    // of its own and lands in the default.
    switch (known.value_or(E::TskErr_DataSyncUpdateErr)) {
    case E::TskErr_DataSyncFileNotExistErr:
        onMainWindowOr(T::kSaveDataError, true);
        break;
    case E::TskErr_OutOfDisk:
        reportOn(progress, E::TskErr_OutOfDisk, sessionID);
        break;
    case E::TskErr_FolderAccessError:
        // The engine's folder-access refusal is told with the chosen folder's text.
        reportOn(progress, E::QVHErr_QCloud_SelectedFolderPathOver1024, sessionID);
        break;
    case E::TskErr_DataSyncRefreshTokenInvalidErr:
        // The account errors are reported without a window and carry a recovery handler, which
        // runs when the alert is answered.
        reportOn(nullptr, E::TskErr_DataSyncRefreshTokenInvalidErr, sessionID,
                 didMsgForDataSyncRefreshTokenInvalid);
        break;
    case E::TskErr_DataSyncStorageChangeErr:
        reportOn(nullptr, E::TskErr_DataSyncStorageChangeErr, sessionID,
                 [](const std::optional<QString>&) { reloadSyncedList(); });
        break;
    case E::TskErr_DataSyncStorageUnbindErr:
        reportOn(nullptr, E::TskErr_DataSyncStorageUnbindErr, sessionID, didMsgForDataSyncStorageUnbind);
        break;
    case E::TskErr_DataSyncDownLoadNoFileErr:
        onMainWindowOr(T::kLoadFileError, false);
        break;
    case E::TskErr_DataSyncDownLoadFileUpdateErr:
        onMainWindowOr(T::kOpenFilesUpdated, false);
        break;
    default:
        reportOn(progress, E::TskErr_DataSyncUpdateErr, sessionID);
        break;
    }
    if (!ended) s.endProgress();
    failedFetch(request);
}

// ---- the blocking requests ----

struct Blocking {
    // Held by shared pointer in the reply and error handlers as well as by the waiter. An answer
    // arriving after the time limit therefore still finds a living object to write to.
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    std::optional<qint64> code;
};

void endBlocking(const std::shared_ptr<Blocking>& b, std::optional<qint64> code) {
    {
        std::lock_guard lock(b->mutex);
        // The first outcome wins; a later reply or connection error leaves the code as it is.
        if (b->ended) return;
        b->code = code;
        b->ended = true;
    }
    // The waiter is woken after the lock is released, so it does not wake only to wait for the
    // mutex.
    b->done.notify_all();
}

// Sends with `send` and waits for the outcome within the bound; the reply's integer ERROR_CODE.
std::optional<qint64>
sendAndWait(const std::function<QString(QVCommunicationClient::MessageHandler,
                                        QVCommunicationClient::CommunicateError)>& send) {
    // Blocks the calling thread, so the handlers must run on another one; an answer that needed
    // this thread's event loop could not arrive during the wait. A timeout, a connection error and
    // a reply without an integer code all give an empty result.
    auto b = std::make_shared<Blocking>();
    send(
        [b](const QVariantMap& reply) {
            const auto code = asInteger(reply.value(QLatin1String(K::ERROR_CODE)));
            const QVariant files = reply.value(QLatin1String(K::FILES));
            // The folder update is dispatched before the waiter is released, so it has been handed
            // to the store by the time the caller goes on. It needs code 0, a list of files and an
            // existing store.
            if (code == 0 && files.typeId() == QMetaType::QVariantList && redux::QVStore::shared())
                dispatchToShared(QVFileActionCreator::registerWithUpdateFolder(files, false));
            endBlocking(b, code);
        },
        [b](const QVXPCError& error) {
            // Error code 0 does not count as an outcome, and the wait goes on.
            if (error.code != 0) endBlocking(b, std::nullopt);
        });
    std::unique_lock lock(b->mutex);
    // The flag is checked before sleeping and after each wake-up, so an answer that came before
    // the wait began is not lost and a spurious wake-up does not end it.
    if (!b->done.wait_for(lock, std::chrono::milliseconds(services().waitBoundMs),
                          [&] { return b->ended; })) {
        QVLOG_ERROR("no answer of the registration engine within %d ms", services().waitBoundMs);
        return std::nullopt;
    }
    return b->code;
}

} // namespace

DataSyncCommandServices& dataSyncCommandServices() {
    // Filled once, on the first call, by the initialiser. The reference stays the same for the
    // whole run.
    static DataSyncCommandServices s = [] {
        DataSyncCommandServices d;
        fillDefaults(d);
        return d;
    }();
    return s;
}

void setDataSyncCommandServices(DataSyncCommandServices s) {
    // Completed before it replaces the old table, so readers do not meet an empty function. The
    // new value is assigned into the same object, and references taken earlier see the new
    // functions.
    fillDefaults(s);
    dataSyncCommandServices() = std::move(s);
}

// A failed sync counts as having synced data, just like status 2. Status 0, status 1 and a missing
// status do not.
bool hasSyncedDataStatus(const QVariant& status) {
    const auto s = asInteger(status);
    return s && (*s == 2 || isFailureStatus(*s));
}

// Refuses 1 (sending) and 2 (sent). A failure code such as 301 passes both this test and
// hasSyncedDataStatus, so such a file can be sent again as well as treated as synced.
bool maySyncByStatus(const QVariant& status) {
    const auto s = asInteger(status);
    return !s || *s == 0 || isFailureStatus(*s);
}

bool isEligibleForDataSync(const QVariantMap& record, bool relaxedFileType) {
    const auto fileType = asInteger(record.value(QLatin1String(Key::fileTypeKey)));
    // File types 1 to 3 are accepted. The relaxed mode forgives a missing type but not a wrong
    // one: type 4 is refused in both modes.
    if (fileType ? (*fileType < 1 || *fileType > 3) : !relaxedFileType) return false;
    const auto status = asInteger(record.value(QLatin1String(Key::processStatusKey)));
    // All bits of the finished flag must be set; other bits may be set as well.
    if (!status || (*status & Status::finished) != Status::finished) return false;
    return maySyncByStatus(record.value(QLatin1String(Key::dataSyncStatusKey)));
}

// The checks run from the whole selection down to single files: no open sheet, no files held by a
// scan application, access to the contents, then the eligible records and whether their files
// exist. Each refusal shows at most one alert and ends the command.
void QVHFileListCommonCtl::dataSyncToISV(const QVariantList& arrSelectedFiles) {
    if (isHasModalOrAttachedSheetWindow() || arrSelectedFiles.isEmpty()) return;
    const QStringList ok{QLatin1String(T::kOK)};
    if (isContainScanToFiles(arrSelectedFiles)) {
        showSheet(localized(SelectionCheckText::kScanEditFailed),
                  {QLatin1String(SelectionCheckText::kAlertButtonOK)}, {{}});
        return;
    }
    if (!checkOS1015ContentAccess(arrSelectedFiles)) return;
    const QVariantList eligible = eligibleOf(arrSelectedFiles, false);
    const auto [missing, found] = getSelFilesNotFoundPathAndIds(eligible);
    if (missing) {
        // Counts the eligible files and not the selection, so three selected files of which one is
        // eligible get the message naming a single path. With several, the ones that were found
        // are sent when the user confirms.
        if (eligible.size() == 1) {
            showSheet(formatWithArguments(localized(T::kFileNotExist), {missing->first()}), ok, {{}});
        } else {
            const QStringList others = found.value_or(QStringList{});
            showSheet(localized(T::kSyncErrorForMultiple), ok, {[others] { startDataSync(others); }});
        }
        return;
    }
    if (found && !found->isEmpty()) return startDataSync(*found);
    // Reached when no file is reported missing and none is left to send, for example when the
    // selection holds no eligible record.
    if (QWidget* window = mainWindowWidget()) {
        const QVHError error(
            getuserInfobystring(localized(T::kLocalFileNotExist), {localized(T::kOK)}, {noRecovery}));
        QVHCommonMessage::create(window, error, QString())
            ->showhelpSheetModalDialogWith(AlertStyle::critical, nullptr, nullptr);
    }
}

void QVHFileListCommonCtl::dataSyncRemove(const QVariantList& arrSelectedFiles) {
    // The question needs the main window, and the first file's title is read below, so an empty
    // selection or a missing window stops here.
    if (arrSelectedFiles.isEmpty() || !mainWindowWidget()) return;
    const QVariantList files = arrSelectedFiles;
    // Under the question, what stopping deletes, shown on request.
    const std::function<void()> stop = [files] {
        DataSyncCommandServices& s = services();
        dispatchToShared(QVFileActionCreator::removeSyncFiles(files));
        QString sessionID;
        {
            // The session ID is shared with the action creator, so it is copied under its lock
            // after the removal has been dispatched, and both progress calls use that copy.
            std::lock_guard lock(QVFileActionCreator::locker());
            sessionID = QVFileActionCreator::sessionID();
        }
        s.setProgressSession(sessionID);
        s.runProgress(kProgressRemoveSyncFile, 0);
        const QVariant title = recordAt(files.first()).value(QLatin1String(Key::titleKey));
        // Gives the window a first state before any message arrives: for three files it shows 0 of
        // 3 with the title of the first.
        s.setProgressInfo({{QLatin1String(K::COMPLETE_COUNT), 0},
                           {QLatin1String(K::TOTAL_COUNT), int(files.size())},
                           {QLatin1String(K::CurrentTitle),
                            title.typeId() == QMetaType::QString ? title.toString() : QString()},
                           {QLatin1String(K::PROCESSSESSIONID), sessionID}},
                          sessionID);
    };
    showSheetWithView<QVHDeleteFormSyncViewCtl>(T::kStopDataSync,
                                                {QLatin1String(T::kYes), QLatin1String(T::kNo)}, false,
                                                std::nullopt, [stop](int button) {
                                                    if (button == 0) return stop();
                                                    if (button == 1)
                                                        QVLOG_INFO("the user kept the synchronised data");
                                                });
}

QString QVHFileListCommonCtl::saveSyncFiles(const QVariantList& arrSelectedFiles, const QString& folderPath,
                                            bool bOpenFiles) {
    DataSyncCommandServices& s = services();
    // The three handlers and this function share the request, which lives until the last of them
    // lets go.
    auto request = std::make_shared<SaveRequest>();
    request->folder = folderPath;
    request->open = bOpenFiles;
    // The engine's messages are handled on the GUI thread, after the session is kept; on the bus's
    // threads the handlers read nothing but what they hold.
    const auto onMain = [runOnMain = s.runOnMain](std::function<void()> task) {
        runOnMain(0, std::move(task));
    };
    const QString sessionID = qvCommunicateClient().saveSyncFiles(
        arrSelectedFiles, folderPath, bOpenFiles,
        [request, onMain](const QVariantMap& reply) {
            onMain([request, reply] { handleSaveReply(request, reply); });
        },
        [request, onMain](const QVariantMap& message) {
            const auto done = asInteger(message.value(QLatin1String(K::COMPLETE_COUNT)));
            const auto total = asInteger(message.value(QLatin1String(K::TOTAL_COUNT)));
            const QVariant title = message.value(QLatin1String(K::CurrentTitle));
            const QVariant process = message.value(QLatin1String(K::PROCESSSESSIONID));
            // A progress message is used whole or not at all: both counts must be integers and the
            // title and process ID strings.
            if (!done || !total || title.typeId() != QMetaType::QString ||
                process.typeId() != QMetaType::QString)
                return;
            const QVariantMap info{{QLatin1String(K::COMPLETE_COUNT), *done},
                                   {QLatin1String(K::TOTAL_COUNT), *total},
                                   {QLatin1String(K::CurrentTitle), title},
                                   {QLatin1String(K::PROCESSSESSIONID), process}};
            onMain([request, info] {
                QString sid;
                {
                    // Read when the task runs and not when the message arrives, because the first
                    // messages can come before the send has returned the ID.
                    std::lock_guard lock(request->mutex);
                    sid = request->sessionID;
                }
                services().setProgressInfo(info, sid);
            });
        },
        [request, onMain](const QVXPCError& error) {
            // Code 0 is not a failure, so the progress window stays open. Any other code closes it
            // and clears a folder made for opening.
            if (error.code == 0) return;
            std::printf("Failed to communicateError!\n");
            std::fflush(stdout);
            onMain([request] {
                services().endProgress();
                failedFetch(request);
            });
        });
    {
        std::lock_guard lock(request->mutex);
        request->sessionID = sessionID;
    }
    // The window learns its session before it is shown, so the progress that follows can be
    // matched to this fetch.
    s.setProgressSession(sessionID);
    s.runProgress(kProgressSaveSyncFileToLocal, 0);
    return sessionID;
}

void QVHFileListCommonCtl::saveSyncedFilesToFolder(const QVariantList& arrSelectedFiles) {
    QWidget* window = mainWindowWidget();
    if (!window) return;
    const QVariantList files = arrSelectedFiles;
    services().chooseFolder(window, [files](std::optional<QString> path) {
        // No path means the user cancelled, and nothing is sent or reported.
        if (!path) return;
        // The length is counted in UTF-16 units, as QString stores them, and a path exactly at the
        // limit is accepted.
        if (path->size() <= kMaxSyncFolderPathLength) {
            saveSyncFiles(files, *path, false);
            return;
        }
        reportOn(commandContext().mainWindow(), E::QVHErr_QCloud_SelectedFolderPathOver1024, QString(),
                 noRecovery, Style::informational);
    });
}

// Fetches into a preview folder inside the process's private one and opens the files when the
// reply arrives. The previous preview is removed first, so each opening replaces the last one
// where the folder can be emptied.
void QVHFileListCommonCtl::openDataSyncFiles(const QVariantList& arrSelectedFiles) {
    if (arrSelectedFiles.isEmpty()) return;
    DataSyncCommandServices& s = services();
    const QString root = s.privateFolder();
    if (root.isEmpty()) {
        QVLOG_ERROR("no private folder for the previews of synchronised files");
        return folderAccessError();
    }
    const QString preview = root + QStringLiteral("/preview");
    // exists() follows links and says no for a link whose target is gone, so the link is tested
    // separately; otherwise it would be missed and still occupy the name.
    if (QFileInfo::exists(preview) || QFileInfo(preview).isSymLink()) {
        if (!s.removeTree(preview)) {
            QVLOG_ERROR("cannot empty %s: removing its items one by one", qPrintable(preview));
            for (const QString& name : QDir(preview).entryList(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot))
                s.removeTree(preview + QLatin1Char('/') + name);
        }
    }
    QString target = preview;
    // The old folder could not be removed entirely, perhaps because an item is still there. The
    // files then go to the first free numbered folder inside it: with 001 and 002 taken, the
    // target is preview/003.
    if (QFileInfo::exists(preview) || QFileInfo(preview).isSymLink()) {
        for (int counter = 1;; ++counter) {
            target = preview + QLatin1Char('/') + QString::asprintf("%03d", counter);
            if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) break;
        }
    }
    // Mode 0700 limits the folder to the current user.
    if (const fs::Error error = fs::makeDirs(QFile::encodeName(target).toStdString(), 0700)) {
        QVLOG_ERROR("cannot make %s: %s", qPrintable(target), error.message().c_str());
        return folderAccessError();
    }
    // The open flag makes failedFetch delete this target if the fetch fails.
    saveSyncFiles(arrSelectedFiles, target, true);
}

// Uses the first selected record and acts only in the data sync list. It first switches that list
// off in the settings, then names the content in a notification one second later.
void QVHFileListCommonCtl::showSyncedContentInPC(const QVariantList& arrSelectedFiles) {
    if (arrSelectedFiles.isEmpty()) return;
    const QVariant id = recordAt(arrSelectedFiles.first()).value(QLatin1String(Key::contentIdKey));
    if (id.typeId() != QMetaType::QString || id.toString().isEmpty()) return;
    const CommandContext& c = commandContext();
    if (!c.isDataSync()) return;
    c.setUserDefault(QLatin1String(MainWindowDefaultsKey::isDataSync), false);
    const QString contentId = id.toString();
    services().runOnMain(1000, [contentId] {
        NotificationCenter::defaultCenter().post(QLatin1String(kOcrFailedNotification), nullptr,
                                                 {{QLatin1String(K::contentIds), QStringList{contentId}},
                                                  {QLatin1String(K::showSyncedContentInPC), 1}});
    });
}

// Decides whether the command is offered: not in the trash, and at least one selected file must be
// eligible. The relaxed test also counts a record without a file type, which the strict test in
// dataSyncToISV leaves out.
bool QVHFileListCommonCtl::validateBeforeDataSync() {
    if (checkFolderType().bInTrash) return false;
    const QVariantList selection = services().selectedFiles();
    return !selection.isEmpty() && !eligibleOf(selection, true).isEmpty();
}

bool QVHFileListCommonCtl::isHasSyncedData() {
    // One synced or failed file is enough; the others are not looked at.
    for (const QVariant& item : services().selectedFiles())
        if (hasSyncedDataStatus(recordAt(item).value(QLatin1String(Key::dataSyncStatusKey)))) return true;
    return false;
}

// The identifier is never given out directly but as its keyed SHA-512 digest, 128 hexadecimal
// digits. Changing the key, the hash or the text form would stop isLocalPCSyncedContent from
// recognising contents already marked with the earlier value.
std::optional<QString> QVHFileListCommonCtl::getMobileUUid() {
    DataSyncCommandServices& s = services();
    QString identifier = s.mobileIdentifier();
    if (identifier.isEmpty()) identifier = s.backupMobileIdentifier();
    if (identifier.isEmpty()) return std::nullopt;
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(identifier.toUtf8(), s.digestKey(), QCryptographicHash::Sha512)
            .toHex());
}

bool QVHFileListCommonCtl::isLocalPCSyncedContent(const QVariantList& arrSelectedFiles) {
    if (arrSelectedFiles.isEmpty()) return false;
    // Looks at the first file only, so a caller with several files learns nothing about the rest.
    // A record without an origin counts as not local.
    const QVariant origin = recordAt(arrSelectedFiles.first()).value(QLatin1String(K::mobile_uuid));
    if (origin.typeId() != QMetaType::QString) return false;
    const auto mine = getMobileUUid();
    return mine && *mine == origin.toString();
}

QMenu* QVHFileListCommonCtl::dataSyncUpdateRightClickMenu(QMenu* menu, const QVariantList&) {
    const QVariantList selection = services().selectedFiles();
    const int n = int(selection.size());
    // The origin is compared only for a single selected file, which also avoids computing the
    // digest when the answer would not be used.
    applyMenuState(menu, dataSyncRightClickMenuState(n, n == 1 && isLocalPCSyncedContent(selection)));
    return menu;
}

QMenu* QVHFileListCommonCtl::dataSyncRightClickMenuTitleLanguageUpdate(QMenu* menu) {
    applyMenuState(menu, dataSyncRightClickMenuTitles());
    return menu;
}

void QVHFileListCommonCtl::showMsgForSyncingData() {
    showSheet(localized(T::kSyncingData), {QLatin1String(T::kOK)}, {{}});
}

// Blocks until the answer or the time limit. The result is the reply's own code, or -1 when none
// was received.
int QVHFileListCommonCtl::unsetSyncService(int type, const std::optional<QString>& confirm) {
    const auto code = sendAndWait([&](auto reply, auto error) {
        return qvCommunicateClient().unsetSyncService(
            type, confirm, std::move(reply), [](const QVariantMap&) {}, std::move(error));
    });
    return code ? int(*code) : -1;
}

bool QVHFileListCommonCtl::mergeSyncDatas(bool bMergeSyncError) {
    const auto code = sendAndWait([&](auto reply, auto error) {
        return qvCommunicateClient().mergeSyncDatas(
            bMergeSyncError, std::move(reply), [](const QVariantMap&) {}, std::move(error));
    });
    // An empty result does not equal 0, so a timeout or a failed connection reads as false, just
    // like an error code.
    return code == 0;
}

} // namespace qv::dazu
