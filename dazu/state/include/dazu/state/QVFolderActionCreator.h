#pragma once
// The action creators of the "Folders" slice: loading the tree, the folder requests to the
// registration engine, user folders, user-data export and import, and folder changes reported in
// bus messages. Each request goes through the folder bus seam and settles its promise from the
// reply; progress is relayed stamped with the request's own session id.

#include "dazu/QVCommunicationClient.h"
#include "dazu/state/QVFolder.h"

#include "QVReduxKit/Action.h"

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

// The folder requests, behind one seam: by default the home application's bus client; tests put
// an in-process service in its place.
class FolderBus {
public:
    using MessageHandler = QVCommunicationClient::MessageHandler;
    using CommunicateError = QVCommunicationClient::CommunicateError;
    virtual ~FolderBus() = default;
    virtual QString initFolder(MessageHandler reply, CommunicateError error) = 0;
    virtual QString searchFloder(const QString& with, MessageHandler reply, CommunicateError error) = 0;
    virtual QString addFolder(const QString& with, const QString& addDstFolder, AddFolderOption option,
                              MessageHandler reply, CommunicateError error) = 0;
    virtual QString moveToTrashFloder(const QStringList& with, bool bDelSyncFiles, MessageHandler reply,
                                      MessageHandler progress, CommunicateError error) = 0;
    virtual QString renameFolder(const QString& with, const QString& name, ReplaceFolderOption option,
                                 MessageHandler reply, CommunicateError error) = 0;
    virtual QString moveFloder(const QStringList& with, const QString& moveDstFolder,
                               const QList<int>& option, MessageHandler reply, MessageHandler progress,
                               CommunicateError error) = 0;
    virtual QString removeTrash(bool all, const QStringList& folderIDs, const QStringList& fileIDs,
                                MessageHandler reply, MessageHandler progress, CommunicateError error) = 0;
    virtual QString orderFolder(const QStringList& with, MessageHandler reply, CommunicateError error) = 0;
    virtual QString userFolderAdd(const QString& path, MessageHandler reply, MessageHandler progress,
                                  CommunicateError error) = 0;
    virtual QString userRootFolderAdd(const QString& path, MessageHandler reply, MessageHandler progress,
                                      CommunicateError error) = 0;
    virtual QString userFolderRemove(const QString& with, bool bDelSyncFiles, MessageHandler reply,
                                     MessageHandler progress, CommunicateError error) = 0;
    virtual QString unwarpFolder(const QString& with, bool state, MessageHandler reply,
                                 CommunicateError error) = 0;
    virtual void confirmCancel(const QString& sessionID, int confirmInfo, const QString& ignoreProcess,
                               CommunicateError error) = 0;
    virtual QString exportUserData(const QString& with, const QString& exportFilePath,
                                   int isContainContentsInfo, int isContinueExport, MessageHandler reply,
                                   MessageHandler progress, CommunicateError error) = 0;
    virtual QString importUserData(const QString& with, const QString& folderPath, const QString& zipFilePath,
                                   const QString& exportFilePath, int mergeOption, int isContainContentsInfo,
                                   int isImportContinue, bool isSrcPlaceImport, MessageHandler reply,
                                   MessageHandler progress, CommunicateError error) = 0;
};

// The seam in use; the bus client's when none was set.
std::shared_ptr<FolderBus> folderBus();
// Replaces the seam (null restores the bus client's).
void setFolderBus(std::shared_ptr<FolderBus> bus);

// The windows a folder request's task error is shown on.
enum class FolderAlertWindow { main, progress, imExportProgress };

// What the creators ask of the windows and slices that live elsewhere; unset, the main-window
// state's own forms serve (the option-kind reload, the progress window's end, the pasteboard).
struct QVFolderActionHooks {
    // Reloads the option kinds after a removal or emptying the trash.
    std::function<void()> reloadOptionKinds;
    // Closes the progress window (a request that ended without changes).
    std::function<void(FolderAlertWindow)> endProgressWindow;
    // Takes removed contents off the pasteboard.
    std::function<void(const QStringList& objectIDs)> deleteFilesFromPasteBoard;
};

// How a load of the folder tree ended without folders: the engine did not answer within the
// client's bound (or the request could not be sent), answered with a task error, or answered with
// something that is no folder list.
struct FolderLoadFailure {
    enum class Kind { notAnswered, taskError, malformed };
    Kind kind = Kind::malformed;
    // The bus error's code, or the reply's task error code.
    qint64 code = 0;
};

struct QVFolderActionCreator {
    // The session of the last request with progress (callers hand it to the progress window).
    static QString strSessionID();
    static void setHooks(QVFolderActionHooks hooks);

    // With `onFailure`, a load that brings no folders reports to it (on any thread) in place of showing
    // its own message; without, a task error or a reply that does not fit is shown on the main window.
    static redux::ActionPtr loadInitState(std::function<void(const FolderLoadFailure&)> onFailure = {});
    static redux::ActionPtr loadChidren(const QString& folderID, std::function<void()> didFinishedTask);
    static redux::ActionPtr create(const QString& name, const QString& under,
                                   std::function<void()> didFinishedTask);
    static redux::ActionPtr remove(const QString& at, bool isSelectedChanged,
                                   std::optional<bool> bDelSyncFiles);
    static redux::ActionPtr rename(const QString& to, const QString& at, const QString& for_,
                                   std::function<void(bool)> failure, std::function<void()> didFinishedTask);
    static redux::ActionPtr move(const QString& folderObjID, const QString& from, const QString& into,
                                 bool isSelectedChanged, std::function<void()> didFinishedTask);
    // An empty `at` empties the whole trash; `is` refreshes the content list afterwards.
    static redux::ActionPtr removeFromTrash(const QString& at, bool is);
    static redux::ActionPtr order(const QStringList& folderIDs, std::function<void()> didFinishedTask);
    static redux::ActionPtr createUserFolder(const QString& urlPath, std::function<void(bool)> failure);
    static redux::ActionPtr createUserRootFolder(const QString& urlPath, std::function<void(bool)> failure);
    static redux::ActionPtr removeUserFolder(const QString& userFolderID, bool isSelectedChanged,
                                             std::optional<bool> bDelSyncFiles);
    static redux::ActionPtr changeFolderExpandedState(const SidebarNode& folder, bool isExpanded,
                                                      std::function<void()> didFinishedTask);
    // Folder changes carried by bus messages: one change list per entry with a "Folder" change set.
    static redux::ActionPtr register_(const std::optional<QVariantList>& data);
    static redux::ActionPtr cancelAction(const QString& sessionID, int cancelStatus,
                                         const QString& processID);
    static redux::ActionPtr exportUserData(const QString& folderID, const QString& exportFilePath,
                                           bool isContainContentsInfo, bool isContinueExport);
    static redux::ActionPtr importUserData(const QString& folderID, const QString& folderPath,
                                           const QString& zipFilePath, const QString& exportFilePath,
                                           bool isContainContentsInfo, bool isImportContinue,
                                           bool isSrcPlaceImport, bool isMegerFiles);

    // The change list of a change set: [{inserted: [...]}, {deleted: [...]}, {updated: [...]}], a
    // list that is missing or not a list of dictionaries becoming an empty one.
    static QVariantList resultFoldersWantToChange(const QVariantMap& dicFolders);
};

} // namespace qv::dazu
