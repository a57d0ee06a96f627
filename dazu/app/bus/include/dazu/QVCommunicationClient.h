#pragma once

// The home application's client of the message bus. It owns the bus connection of the home
// application (register name QVXPC_PROCESS_DAZU), keeps the callbacks that wait for replies,
// progress messages and broadcasts, and routes every incoming message to exactly those callbacks.
//
// A request method keeps its reply handler under a new session id (and a progress handler under a
// new process session id), sends one message and returns the session id at once. Every request
// ends in one outcome: its final reply, a failed send (the error handler gets the bus's code), a
// refusal (code 1, for arguments outside the requests' contract) or, when the peer stays silent
// for longer than the request's bound (requestTimeoutMs(), or less for the folder tree),
// kCodeRequestTimeout. The handlers of a request are dropped
// with its outcome. The error handler also gets code 0 once the message is handed over.
//
// Threads: request methods may be called from any thread and never wait. Reply, progress and
// broadcast handlers run on the bus's serial receive queue, one message at a time; send results on
// its send queue; time-outs and refusals on the client's own timer thread. A handler that touches
// windows moves that work to the main queue itself.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "dazu/ActionVocabulary.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

// The domain and code of a request that got no answer in time.
inline constexpr char kClientErrorDomain[] = "jp.co.quelt.QuvindraDazu.Communication";
inline constexpr int kCodeRequestTimeout = 9;
inline constexpr char kReasonRequestTimeout[] =
    "QVCommunicationClient : no answer within the request time-out";
inline constexpr char kReasonOutOfContract[] =
    "QVCommunicationClient : request arguments outside the contract, not sent";

class QVCommunicationClient {
public:
    using MessageHandler = std::function<void(const QVariantMap& message)>;
    using CommunicateError = std::function<void(const QVXPCError& error)>;
    using CleanUp = std::function<void()>;
    using Predicate = std::function<bool(const QVariantMap& reply)>;

    static constexpr int kDefaultRequestTimeoutMs = 15 * 60 * 1000;
    // The folder tree's requests (initFolder, searchFloder) end after 30 s of silence: the sidebar
    // then stops loading and offers Retry. Every other request waits the client's bound.
    static constexpr int kFolderTreeBoundMs = 30 * 1000;

    // Takes the process's bus service; does not connect.
    QVCommunicationClient();
    ~QVCommunicationClient();
    QVCommunicationClient(const QVCommunicationClient&) = delete;
    QVCommunicationClient& operator=(const QVCommunicationClient&) = delete;

    // ---- core ----

    // Connects under QVXPC_PROCESS_DAZU with the routing as event handler; `error` gets the
    // connection's result (0 connected).
    void connectXPC(CommunicateError error);
    void invlidationConnection();

    // A new id: the upper-case text of a random UUID (36 characters with hyphens).
    static QString getSessionID();
    QString saveCommunBlockRetSessionID(MessageHandler handler);
    QString saveProcessBlockRetSessionID(MessageHandler handler);
    void saveRmoveBlock(const QString& uuid, CleanUp handler);
    void unRegisterNotice(const QString& uuid);
    void unRegisterProcessNotice(const QString& uuid);
    static const QStringList& actionNamesDevice2Profile();

    // Keeps a broadcast handler under `name` (an ACTION, "smecspsf", "ACTION_PROFILE_NOTIFICATION"),
    // replacing an earlier one of that name; returns its registration id for unRegisterNotice.
    QString registerNotice(const QString& name, MessageHandler handler);
    // The registration id kept under a broadcast name, or empty.
    QString notificationID(const QString& name) const;

    // The event handler connectXPC installs: routes one incoming message.
    void route(const std::optional<QVariantMap>& message);

    // Longest silence of the peer on a request before it ends with kCodeRequestTimeout; each
    // message of the request (or a confirmation naming it) starts the wait again. A request with a
    // bound of its own waits the shorter of the two.
    void setRequestTimeoutMs(int ms);
    int requestTimeoutMs() const;

    // Whether a handler is kept under the id (tests and diagnostics).
    bool hasHandler(const QString& uuid) const;
    bool hasProcessHandler(const QString& uuid) const;

    // ---- contents ----
    QString importFiles(const QStringList& with, const QString& importDstFolder,
                        const QList<int>& importReplaceOption, MessageHandler importHandler,
                        MessageHandler importProHandler, CommunicateError communicateError);
    QString moveFiles(const QStringList& with, const QString& moveDstFolder,
                      const QList<int>& moveReplaceOption, MessageHandler moveHandler,
                      MessageHandler moveProHandler, CommunicateError communicateError);
    QString copyFiles(const QStringList& with, const QString& copyDstFolder,
                      const QList<int>& copyReplaceOption, MessageHandler copyHandler,
                      MessageHandler copyProHandler, CommunicateError communicateError);
    QString moveToTrashFiles(const QStringList& with, bool bDelSyncFiles, MessageHandler moveToTrashHandler,
                             MessageHandler moveToProHandler, CommunicateError communicateError);
    QString delFromDBForFiles(const QStringList& with, bool bDelSyncFiles, MessageHandler delHandler,
                              MessageHandler delProHandler, CommunicateError communicateError);
    QString removeTrash(bool with, const QStringList& removeFolderIDs, const QStringList& removeFileIDs,
                        MessageHandler removeHandler, MessageHandler removeProHandler,
                        CommunicateError communicateError);
    QString returnTrash(bool with, const QStringList& returnFolderIds, const QStringList& returnFileIDs,
                        const QList<int>& returnReplaceOption, MessageHandler returnHandler,
                        MessageHandler returnProHandler, CommunicateError communicateError);
    QString favoriteFiles(bool with, const QStringList& favoriteIDs, MessageHandler favoriteHandler,
                          MessageHandler favoriteProHandler, CommunicateError communicateError);
    QString dataSync(bool with, const QStringList& dataSyncIDs, MessageHandler dataSyncHandler,
                     MessageHandler dataSyncProHandler, CommunicateError communicateError);
    QString ChangeFilesType(bool with, const QStringList& changeFileIDs, MessageHandler changeFileHandler,
                            MessageHandler changeFileProHandler, CommunicateError communicateError);
    QString editFilesFinishFromPreview(const QStringList& with, MessageHandler copyHandler,
                                       MessageHandler copyProHandler, CommunicateError communicateError);
    QString resetAIOCRStatus(const QStringList& contentIDs, MessageHandler Handler, MessageHandler ProHandler,
                             CommunicateError communicateError);
    QString getDatasInAIOCR(const std::optional<QString>& with, MessageHandler Handler,
                            CommunicateError communicateError);
    QString reRecognise(const QStringList& with, int language, int recogniseType, int doSearchable,
                        int ombraOcrType, MessageHandler exportHandler, CommunicateError communicateError);
    QString exportFiles(const QStringList& with, const QString& exportApp, int option, int exportType,
                        MessageHandler exportHandler, CommunicateError communicateError);
    QString deleteBookRawData(const QStringList& with, MessageHandler deletedBookRaw,
                              MessageHandler deletedBookRaProHandler, CommunicateError deletedBookRawError);
    // The reply passes through the search-result unpacking when `isNeedsUnarchiveResults` answers
    // yes (always, when none is given).
    QString searchFiles(const QVariantMap& with, const std::optional<QStringList>& relationshipKeyPaths,
                        MessageHandler searchHandler, CommunicateError communicateError,
                        Predicate isNeedsUnarchiveResults = {});
    QString listManager(const QVariantMap& with, MessageHandler listHandler, CommunicateError listError);
    QString getContentsEditByScanTo(MessageHandler getContentsHandler, CommunicateError communicateError);
    QString newOSCheckFoderAccess(const QString& path, bool isDir, bool isNetwork,
                                  MessageHandler accessCheckHandler, CommunicateError communicateError);
    QString saveA3Merge(const QVariantMap& results, MessageHandler didFinished,
                        CommunicateError didSendError);
    QString saveEditJpegCollection(const QVariantMap& results, MessageHandler didFinished,
                                   CommunicateError didSendError);
    QString saveRemoveBackground(const QVariantMap& results, MessageHandler didFinished,
                                 CommunicateError didSendError);

    // ---- metadata options and labels ----
    QString initMetaData(const QStringList& with, MessageHandler initMetaHandler,
                         MessageHandler initMetaProHandler, CommunicateError communicateError);
    // `candidatePredicate`: the dictionary form of a content query predicate (asDictionary()).
    QString searchCandidatesMetaData(const QStringList& with, bool isKeywordSearch,
                                     const std::optional<QVariantMap>& candidatePredicate,
                                     const QString& initMetaKey, int initMetaLimit,
                                     MessageHandler initMetaHandler, MessageHandler initMetaProHandler,
                                     CommunicateError communicateError);
    QString addMetaData(const QString& with, const QString& addMetaInfo, const QString& addMetaID,
                        MessageHandler addMetaHandler, MessageHandler addMetaProHandler,
                        CommunicateError communicateError);
    QString editMetaData(const QStringList& with, const QVariantMap& editMetaInfo,
                         QVHMETAINFO_RESULT_SOURCE resultSource, MessageHandler editMetaHandler,
                         MessageHandler editMetaProHandler, CommunicateError communicateError);
    QString initLabel(MessageHandler importHandler, CommunicateError communicateError);
    QString renameLabel(const QString& with, const QString& renameName, MessageHandler renameHandler,
                        CommunicateError communicateError);
    QString orderLabel(const QStringList& with, MessageHandler orderHandler,
                       CommunicateError communicateError);
    QString removeLabel(const QString& with, MessageHandler removeHandler, CommunicateError communicateError);

    // ---- folders and user folders ----
    QString initFolder(MessageHandler importHandler, CommunicateError communicateError);
    QString searchFloder(const QString& with, MessageHandler searchHandler,
                         CommunicateError communicateError);
    QString addFolder(const QString& with, const QString& addDstFolder, AddFolderOption addReplaceOption,
                      MessageHandler addHandler, CommunicateError communicateError);
    QString renameFolder(const QString& with, const QString& renameFolderName,
                         ReplaceFolderOption renameReplaceOption, MessageHandler renameHandler,
                         CommunicateError communicateError);
    QString moveFloder(const QStringList& with, const QString& moveDstFolder,
                       const QList<int>& moveReplaceOption, MessageHandler moveHandler,
                       MessageHandler moveProHandler, CommunicateError communicateError);
    QString orderFolder(const QStringList& with, MessageHandler orderHandler,
                        CommunicateError communicateError);
    QString moveToTrashFloder(const QStringList& with, bool bDelSyncFiles, MessageHandler moveToTrashHandler,
                              MessageHandler moveToProHandler, CommunicateError communicateError);
    QString unwarpFolder(const QString& with, bool upwarpState, MessageHandler unwarpHandler,
                         CommunicateError communicateError);
    QString updateFloder(const QString& with, MessageHandler updateHandler, MessageHandler updateProHandler,
                         CommunicateError communicateError);
    QString delForUpdateFloder(const QString& with, bool bDelSyncFiles, MessageHandler delHandler,
                               MessageHandler delProHandler, CommunicateError communicateError);
    QString userFolderAdd(const QString& with, MessageHandler addHandler, MessageHandler addProHandler,
                          CommunicateError communicateError);
    QString userRootFolderAdd(const QString& with, MessageHandler addHandler, MessageHandler addProHandler,
                              CommunicateError communicateError);
    QString userFolderRemove(const QString& with, bool bDelSyncFiles, MessageHandler removeHandler,
                             MessageHandler removeProHandler, CommunicateError communicateError);

    // ---- data synchronisation ----
    QString getSyncFiles(const QVariantMap& searchInfo, bool doMerge, MessageHandler syncFilesHandler,
                         MessageHandler syncFilesProHandler, CommunicateError communicateError);
    QString saveSyncFiles(const QVariantList& with, const QString& to, bool bOpen, MessageHandler Handler,
                          MessageHandler ProHandler, CommunicateError communicateError);
    QString saveSyncFilePreview(const QVariantMap& with, const QString& to, MessageHandler Handler,
                                MessageHandler ProHandler, CommunicateError communicateError);
    QString removeSyncFiles(const QVariantList& with, MessageHandler Handler, MessageHandler ProHandler,
                            CommunicateError communicateError);
    QString unsetSyncService(int serviceType, const std::optional<QString>& unsetConfirm,
                             MessageHandler Handler, MessageHandler ProHandler,
                             CommunicateError communicateError);
    QString mergeSyncDatas(bool with, MessageHandler Handler, MessageHandler ProHandler,
                           CommunicateError communicateError);
    QString dataSyncUploadProgress(MessageHandler Handler, MessageHandler ProHandler,
                                   CommunicateError communicateError);

    // ---- questions to the scan daemon ----
    QString getConnectAppList(MessageHandler importHandler, CommunicateError communicateError);
    QString getProfileAllTags(MessageHandler importHandler, CommunicateError communicateError);

    // ---- user-data export and import ----
    QString exportCheckContinue(MessageHandler exportCheckHandler, CommunicateError communicateError);
    QString importCheckContinue(MessageHandler importCheckHandler, CommunicateError communicateError);
    // Exactly one of the folder id and the folder path is given; with both the call is refused.
    QString importCheckMerge(const QString& with, const QString& dstFolderPath, const QString& zipFilePath,
                             MessageHandler importCheckMergeHandler, CommunicateError communicateError);
    // isContinueExport: 0 start, 1 continue; any other value is refused.
    QString exportUserData(const QString& with, const QString& exportFilePath, int isContainContentsInfo,
                           int isContinueExport, MessageHandler exportHandler, MessageHandler processHandler,
                           CommunicateError communicateError);
    QString importUserData(const QString& with, const QString& importFolderPath, const QString& zipFilePath,
                           const QString& exportFilePath, int mergeOption, int isContainContentsInfo,
                           int isImportContinue, bool isSrcPlaceImport, MessageHandler importHandler,
                           MessageHandler processHandler, CommunicateError communicateError);
    QString exportCalculateSize(const QString& with, MessageHandler exportCalculateHandler,
                                MessageHandler processHandler, CommunicateError communicateError);

    // ---- confirmations about a running session ----
    void confirmExecute(const QString& with, int confirmInfo, CommunicateError communicateError);
    void confirmCancel(const QString& with, int confirmInfo, const QString& ignoreProcess,
                       CommunicateError communicateError);
    void confirmInterrupt(const QString& with, int confirmInfo, const QString& ignoreProcess,
                          CommunicateError communicateError);

    // ---- messages the caller builds whole ----
    void sendMessageToWatcher(const QVariantMap& message);
    void sendMessageToManager(const QVariantMap& message, CommunicateError error);
    void sendMessageToDBREGISTE(const QVariantMap& message, CommunicateError error);
    // The one handler of "ACTION_CONFIRM_CANCEL_FINISH"; a new one replaces the previous one.
    void registerCancelFinishNotifacation(MessageHandler registerHandler);
    QString regCancelFinishNotice(MessageHandler registerHandler, CommunicateError communicateError);

    // ---- document-type change ----
    // Each sends the message with its ACTION set and keeps the handler for the matching completion
    // broadcast, delivered once. A message with a "SESSIONID" is matched to the completions of
    // that session only, so that two changes under way do not take each other's completion.
    void registerChangeContentType(const QVariantMap& with, MessageHandler registerChangeTypeHandler,
                                   CommunicateError communicateError);
    void registerChangeContentTypeCancel(const QVariantMap& with,
                                         MessageHandler registerChangeTypeCancelHandler,
                                         CommunicateError communicateError);
    void registerChangeContentTypeErrorRe(const QVariantMap& with,
                                          MessageHandler registerChangeTypeErrorReHandler,
                                          CommunicateError communicateError);
    // Plain sends to the image-processing monitor.
    void changeContentTypeStart(const QVariantMap& with, CommunicateError communicateError);
    void changeContentType(const QVariantMap& with, CommunicateError communicateError);

    // The search-result unpacking: "FILES" elements holding a data chunk of results under
    // "FetchedResultsKey" become the results themselves, in order; other elements are dropped.
    static QVariantMap unarchiveSearchReply(const QVariantMap& reply);

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

// The home application's one client, created on first use.
QVCommunicationClient& qvCommunicateClient();

} // namespace qv::dazu
