// The request methods: each is one row of what it sends (name, destination, whether its reply
// handler stays, whether its payload is large) and the payload keys it fills.
#include "ClientImpl.h"

#include "QVLog/QVLog.h"

namespace qv::dazu {

namespace {

using K = ActionInfo;
using A = ActionRegName;
using Client = QVCommunicationClient;

QString k(ActionInfo key) {
    return rawValue(key);
}

// Two separate enum types instead of two bools: swapping Keep and Size in a call, or passing a
// bare true, does not compile.
enum Keep : bool { kOneShot = false, kKept = true };
enum Size : bool { kSmall = false, kLarge = true };

// The values follow the field order of RequestSpec and must change with it. boundMs is left at 0,
// so these requests wait as long as the client's own bound allows.
RequestSpec toEngine(const QString& action, Keep keep = kOneShot, Size size = kSmall) {
    return {action, QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), keep == kKept, size == kLarge};
}
RequestSpec toEngine(A action, Keep keep = kOneShot, Size size = kSmall) {
    return toEngine(rawValue(action), keep, size);
}
// The folder tree's requests: the sidebar's "This Computer" waits on them.
RequestSpec folderTree(A action) {
    RequestSpec spec = toEngine(action);
    // nextDeadline takes the smaller of this bound and the client's, so raising the client's
    // time-out does not lengthen the wait of these requests beyond this value, while lowering it
    // can shorten it.
    spec.boundMs = Client::kFolderTreeBoundMs;
    return spec;
}
// Daemon requests have no large-payload choice and travel as ordinary messages. Keep has no
// default here, so each caller states how its request ends.
RequestSpec toDaemon(ActDevNoticationName action, Keep keep) {
    return {rawValue(action), QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE), keep == kKept, false};
}

// Builds a list of single variants in the same order. A QStringList put straight into a variant
// would have the type QStringList, not QVariantList, and a strict type test like the one in
// unarchiveSearchReply would turn it down. An empty input gives an empty list, not a missing
// entry.
QVariantList list(const QStringList& values) {
    QVariantList out;
    out.reserve(values.size());
    for (const QString& v : values)
        out << v;
    return out;
}
// The same conversion for option codes: each int becomes a variant of its own, and the order is
// kept.
QVariantList list(const QList<int>& values) {
    QVariantList out;
    out.reserve(values.size());
    for (int v : values)
        out << v;
    return out;
}

// For code 1 in domain D with reason R the text is: Error Domain=D Code=1 "R".
QString describe(const QVXPCError& error) {
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
        .arg(error.domain)
        .arg(error.code)
        .arg(error.localizedFailureReason);
}

// What a log line tells of a message: its ACTION and its keys, never the values, which may hold
// account data.
QString describeMessage(const QVariantMap& message) {
    // Both values are given to a single arg call, which replaces the markers in one pass, so a
    // "%2" inside the ACTION text is not taken for a marker.
    return QStringLiteral("ACTION=%1, keys=(%2)")
        .arg(message.value(k(K::ACTION)).toString(), message.keys().join(QStringLiteral(", ")));
}

// The send result of a passthrough message: failures are logged and, when asked, reported.
Client::CommunicateError passthroughResult(const QVariantMap& message, Client::CommunicateError report) {
    // The message is captured by value because the result may come after the caller's map is gone.
    // Success is swallowed here, so the reporting handler sees failures only, unlike the error
    // handler of a tracked request, which is also told of success.
    return [message, report = std::move(report)](const QVXPCError& error) {
        if (error.code == qv::xpc::kCodeSuccess) return;
        QVLOG_ERROR("%s", qUtf8Printable(QStringLiteral("error=[") + describe(error) +
                                         QStringLiteral("],userinfo=[") + describeMessage(message) + u']'));
        if (report) report(error);
    };
}

} // namespace

// ---- contents ----

QString Client::importFiles(const QStringList& with, const QString& importDstFolder,
                            const QList<int>& importReplaceOption, MessageHandler importHandler,
                            MessageHandler importProHandler, CommunicateError communicateError) {
    // The list of files can be long, so the message takes the large-payload way. The progress
    // handler is passed by address, which is fine for a parameter because request copies it before
    // it returns. The other methods with a progress handler do the same.
    return d->request(toEngine(A::ACTION_FILE_IMPORT, kOneShot, kLarge),
                      {{k(K::FILES), list(with)},
                       {k(K::DST_FOLDER_ID), importDstFolder},
                       {k(K::REPLACE_OPTION), list(importReplaceOption)}},
                      std::move(importHandler), &importProHandler, std::move(communicateError));
}

// Moves items that are named by id under FILEIDS, where importFiles sends its list under FILES.
// One-shot: the first message that arrives for the session is taken as the outcome, so interim
// news has to come through the progress handler.
QString Client::moveFiles(const QStringList& with, const QString& moveDstFolder,
                          const QList<int>& moveReplaceOption, MessageHandler moveHandler,
                          MessageHandler moveProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_MOVE),
                      {{k(K::FILEIDS), list(with)},
                       {k(K::DST_FOLDER_ID), moveDstFolder},
                       {k(K::REPLACE_OPTION), list(moveReplaceOption)}},
                      std::move(moveHandler), &moveProHandler, std::move(communicateError));
}

// Kept, unlike moveFiles: the copy handler may be called several times, each call restarts the
// wait, and only the reply whose ACTION is the request's own name with "_RE" added ends it. A
// handler written for this method must therefore not take its first call for the end.
QString Client::copyFiles(const QStringList& with, const QString& copyDstFolder,
                          const QList<int>& copyReplaceOption, MessageHandler copyHandler,
                          MessageHandler copyProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_COPY, kKept),
                      {{k(K::FILEIDS), list(with)},
                       {k(K::DST_FOLDER_ID), copyDstFolder},
                       {k(K::REPLACE_OPTION), list(copyReplaceOption)}},
                      std::move(copyHandler), &copyProHandler, std::move(communicateError));
}

// Differs from delFromDBForFiles in the action alone; the payload has the same two keys. The flag
// is sent as it is, and this side does not check whether the files have synchronised data.
QString Client::moveToTrashFiles(const QStringList& with, bool bDelSyncFiles,
                                 MessageHandler moveToTrashHandler, MessageHandler moveToProHandler,
                                 CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_REMOVE),
                      {{k(K::FILEIDS), list(with)}, {k(K::ISDELSYNCDATA), bDelSyncFiles}},
                      std::move(moveToTrashHandler), &moveToProHandler, std::move(communicateError));
}

// Sends the delete action where moveToTrashFiles sends the remove action, so mixing the two up
// changes what the engine is asked to do without any visible difference in the payload.
QString Client::delFromDBForFiles(const QStringList& with, bool bDelSyncFiles, MessageHandler delHandler,
                                  MessageHandler delProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_DELETE),
                      {{k(K::FILEIDS), list(with)}, {k(K::ISDELSYNCDATA), bDelSyncFiles}},
                      std::move(delHandler), &delProHandler, std::move(communicateError));
}

// The flag goes out as ALL_ITEM next to both id lists, and the lists are sent even when it is
// true. Nothing here checks that the flag and the lists agree.
QString Client::removeTrash(bool with, const QStringList& removeFolderIDs, const QStringList& removeFileIDs,
                            MessageHandler removeHandler, MessageHandler removeProHandler,
                            CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_TRASH_REMOVE),
                      {{k(K::ALL_ITEM), with},
                       {k(K::FOLDERIDS), list(removeFolderIDs)},
                       {k(K::FILEIDS), list(removeFileIDs)}},
                      std::move(removeHandler), &removeProHandler, std::move(communicateError));
}

// Built like removeTrash, with the replace options added as a list. The two id lists stay apart
// under their own keys, so a folder id put into the file list would be sent as a file id.
QString Client::returnTrash(bool with, const QStringList& returnFolderIds, const QStringList& returnFileIDs,
                            const QList<int>& returnReplaceOption, MessageHandler returnHandler,
                            MessageHandler returnProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_TRASH_RETURN),
                      {{k(K::ALL_ITEM), with},
                       {k(K::FOLDERIDS), list(returnFolderIds)},
                       {k(K::FILEIDS), list(returnFileIDs)},
                       {k(K::REPLACE_OPTION), list(returnReplaceOption)}},
                      std::move(returnHandler), &returnProHandler, std::move(communicateError));
}

// The bool is the value sent under FAVORITE, not a choice of files; the files are those in the
// second argument. dataSync and ChangeFilesType follow the same pattern with keys of their own.
QString Client::favoriteFiles(bool with, const QStringList& favoriteIDs, MessageHandler favoriteHandler,
                              MessageHandler favoriteProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_FAVORITE),
                      {{k(K::FAVORITE), with}, {k(K::FILEIDS), list(favoriteIDs)}},
                      std::move(favoriteHandler), &favoriteProHandler, std::move(communicateError));
}

// One method serves both directions: the value under DATASYNC tells the engine which one, and the
// ids say for which files.
QString Client::dataSync(bool with, const QStringList& dataSyncIDs, MessageHandler dataSyncHandler,
                         MessageHandler dataSyncProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_DATASYNC),
                      {{k(K::DATASYNC), with}, {k(K::FILEIDS), list(dataSyncIDs)}},
                      std::move(dataSyncHandler), &dataSyncProHandler, std::move(communicateError));
}

// The bool travels under ISINVOICE, so what this method changes is that one property and not a
// free choice among several types. The document-type change further down uses other messages and
// another way of waiting.
QString Client::ChangeFilesType(bool with, const QStringList& changeFileIDs, MessageHandler changeFileHandler,
                                MessageHandler changeFileProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_INVOICE),
                      {{k(K::ISINVOICE), with}, {k(K::FILEIDS), list(changeFileIDs)}},
                      std::move(changeFileHandler), &changeFileProHandler, std::move(communicateError));
}

QString Client::editFilesFinishFromPreview(const QStringList& with, MessageHandler copyHandler,
                                           MessageHandler copyProHandler, CommunicateError communicateError) {
    // Kept like copyFiles: the handler stays for the later messages of the session and is dropped
    // with the final "_RE" reply or a time-out.
    return d->request(toEngine(A::ACTION_FILE_EDIT_FROM_PREVIEW, kKept), {{k(K::FILEIDS), list(with)}},
                      std::move(copyHandler), &copyProHandler, std::move(communicateError));
}

// The content ids go out under FILEIDS, the key the other file requests use, although the argument
// calls them contents.
QString Client::resetAIOCRStatus(const QStringList& contentIDs, MessageHandler Handler,
                                 MessageHandler ProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_RESETAISTATUS), {{k(K::FILEIDS), list(contentIDs)}},
                      std::move(Handler), &ProHandler, std::move(communicateError));
}

QString Client::getDatasInAIOCR(const std::optional<QString>& with, MessageHandler Handler,
                                CommunicateError communicateError) {
    QVariantMap payload;
    // No value and an empty value differ: nullopt leaves FOLDERID out of the message, while an
    // empty string is sent as an empty id.
    if (with) payload.insert(k(K::FOLDERID), *with);
    return d->request(toEngine(A::ACTION_FILE_GETDATASINAIOCR), payload, std::move(Handler), nullptr,
                      std::move(communicateError));
}

// Kept but without a progress handler, so no PROCESSSESSIONID is sent. Only messages to the
// session itself restart the wait; if they stay away for longer than the client's bound, the
// request ends with a time-out. The numeric options are passed on without a range check.
QString Client::reRecognise(const QStringList& with, int language, int recogniseType, int doSearchable,
                            int ombraOcrType, MessageHandler exportHandler,
                            CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_RE_RECOGNISE, kKept),
                      {{k(K::OBJECTIDS), list(with)},
                       {k(K::RECOGNISE_LANG), language},
                       {k(K::RECOGNISE_TYPE), recogniseType},
                       {k(K::NEED_SEARCHABLEPDF), doSearchable},
                       {k(K::OMBRA_OCRTYPE), ombraOcrType}},
                      std::move(exportHandler), nullptr, std::move(communicateError));
}

// Kept without a progress channel, like reRecognise: interim news and the final reply reach the
// same handler, which has to tell them apart by ACTION. Option and format are sent as the caller
// gives them.
QString Client::exportFiles(const QStringList& with, const QString& exportApp, int option, int exportType,
                            MessageHandler exportHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_EXTER_EXPORT, kKept),
                      {{k(K::FILEIDS), list(with)},
                       {k(K::EXPORT_APP_PATH), exportApp},
                       {k(K::EXPORT_OPTION), option},
                       {k(K::EXPORT_FORMAT), exportType}},
                      std::move(exportHandler), nullptr, std::move(communicateError));
}

// Uses OBJECTIDS where most file requests use FILEIDS. One-shot with progress, so the first reply
// to the session ends it.
QString Client::deleteBookRawData(const QStringList& with, MessageHandler deletedBookRaw,
                                  MessageHandler deletedBookRaProHandler,
                                  CommunicateError deletedBookRawError) {
    return d->request(toEngine(A::ACTION_BOOK_RAWDATA_DELETE), {{k(K::OBJECTIDS), list(with)}},
                      std::move(deletedBookRaw), &deletedBookRaProHandler, std::move(deletedBookRawError));
}

QString Client::searchFiles(const QVariantMap& with, const std::optional<QStringList>& relationshipKeyPaths,
                            MessageHandler searchHandler, CommunicateError communicateError,
                            Predicate isNeedsUnarchiveResults) {
    QVariantMap payload{{k(K::SEARCH), with}};
    // Left out when not given, so the engine can tell "no key paths named" from an empty list.
    if (relationshipKeyPaths) payload.insert(k(K::RELATIONSHIP_KEYPATHS), list(*relationshipKeyPaths));
    // The caller's handler is wrapped so that it receives decoded results. The wrapper itself is
    // never empty, so a missing search handler has to be caught inside it, which also saves the
    // decoding.
    MessageHandler wrapper = [searchHandler = std::move(searchHandler),
                              needs = std::move(isNeedsUnarchiveResults)](const QVariantMap& reply) {
        if (!searchHandler) return;
        // The predicate is asked for each reply. Without one the reply is unpacked; with one that
        // returns false the caller gets the reply as it came, with its chunks still encoded.
        // Decoding runs on the thread that delivers the reply, outside the client's locks.
        searchHandler(!needs || needs(reply) ? unarchiveSearchReply(reply) : reply);
    };
    return d->request(toEngine(A::ACTION_FILE_SEARCH), payload, std::move(wrapper), nullptr,
                      std::move(communicateError));
}

// The caller's map is nested under LIST_INFO, so an ACTION or SESSIONID key inside it cannot clash
// with those of the message itself.
QString Client::listManager(const QVariantMap& with, MessageHandler listHandler, CommunicateError listError) {
    return d->request(toEngine(A::ACTION_FILE_LIST_MANAGER), {{k(K::LIST_INFO), with}},
                      std::move(listHandler), nullptr, std::move(listError));
}

// Has no payload, so the message consists of ACTION and SESSIONID alone. The braces stand for an
// empty map.
QString Client::getContentsEditByScanTo(MessageHandler getContentsHandler,
                                        CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_EDITBYSCANTO_GETCONTENTS), {}, std::move(getContentsHandler),
                      nullptr, std::move(communicateError));
}

QString Client::newOSCheckFoderAccess(const QString& path, bool isDir, bool isNetwork,
                                      MessageHandler accessCheckHandler, CommunicateError communicateError) {
    // The two flags are sent as the integers 1 and 0, whereas the other methods send a bool as a
    // bool. Passing them directly would change the type of the values in the message.
    return d->request(
        toEngine(A::ACTION_NEWOS_CHECKFOLDERACCESS),
        {{k(K::PATH), path}, {k(K::ISDIR), isDir ? 1 : 0}, {k(K::ISNETWORK), isNetwork ? 1 : 0}},
        std::move(accessCheckHandler), nullptr, std::move(communicateError));
}

// The caller's map is the message itself, not a value under some key; the last argument asks for
// that. If the map already has a SESSIONID "S", the new session id replaces it, and ACTION is
// replaced likewise, so the reply finds this request. It travels as a large payload.
QString Client::saveA3Merge(const QVariantMap& results, MessageHandler didFinished,
                            CommunicateError didSendError) {
    return d->request(toEngine(A::ACTION_A3_MERGE, kOneShot, kLarge), results, std::move(didFinished),
                      nullptr, std::move(didSendError), true);
}

// Same way of sending as saveA3Merge, with an action of its own. The top-level keys of the map are
// left as the caller set them, apart from ACTION and SESSIONID.
QString Client::saveEditJpegCollection(const QVariantMap& results, MessageHandler didFinished,
                                       CommunicateError didSendError) {
    return d->request(toEngine(A::ACTION_EDIT_JPEG_COLLECTION, kOneShot, kLarge), results,
                      std::move(didFinished), nullptr, std::move(didSendError), true);
}

// The third request that takes the caller's map whole. There is no progress handler, so nothing
// restarts its wait: the one reply has to arrive within the client's bound.
QString Client::saveRemoveBackground(const QVariantMap& results, MessageHandler didFinished,
                                     CommunicateError didSendError) {
    return d->request(toEngine(A::ACTION_REMOVE_BACKGROUND, kOneShot, kLarge), results,
                      std::move(didFinished), nullptr, std::move(didSendError), true);
}

// ---- metadata options and labels ----

QString Client::initMetaData(const QStringList& with, MessageHandler initMetaHandler,
                             MessageHandler initMetaProHandler, CommunicateError communicateError) {
    // Asks for several option types at once; the key holds a list here, also when there is only
    // one type.
    return d->request(toEngine(A::ACTION_FILE_METADATA_INIT), {{k(K::METAOPTIONTYPE), list(with)}},
                      std::move(initMetaHandler), &initMetaProHandler, std::move(communicateError));
}

QString Client::searchCandidatesMetaData(const QStringList& with, bool isKeywordSearch,
                                         const std::optional<QVariantMap>& candidatePredicate,
                                         const QString& initMetaKey, int initMetaLimit,
                                         MessageHandler initMetaHandler, MessageHandler initMetaProHandler,
                                         CommunicateError communicateError) {
    // The limit is passed on unchecked, including zero or a negative number. The key word is sent
    // even when it is empty.
    QVariantMap payload{{k(K::METAOPTIONTYPE), list(with)},
                        {k(K::ISKEYWORDSEARCH), isKeywordSearch},
                        {k(K::KEY_WORD), initMetaKey},
                        {k(K::LIMIT_COUNT), initMetaLimit}};
    // The predicate is a map nested under its own key and is left out when the caller gives none.
    if (candidatePredicate) payload.insert(k(K::CANDIDATEPREDICATE), *candidatePredicate);
    return d->request(toEngine(A::ACTION_FILE_METADATA_SEARCH_CANDIDATES), payload,
                      std::move(initMetaHandler), &initMetaProHandler, std::move(communicateError));
}

// METAOPTIONTYPE holds a single string here, while initMetaData and searchCandidatesMetaData send
// a list under the same key. The two forms must not be unified on this side alone, since the
// receiver sees a different type.
QString Client::addMetaData(const QString& with, const QString& addMetaInfo, const QString& addMetaID,
                            MessageHandler addMetaHandler, MessageHandler addMetaProHandler,
                            CommunicateError communicateError) {
    return d->request(
        toEngine(A::ACTION_FILE_METADATA_ADD),
        {{k(K::METAOPTIONTYPE), with}, {k(K::METANAME), addMetaInfo}, {k(K::METAID), addMetaID}},
        std::move(addMetaHandler), &addMetaProHandler, std::move(communicateError));
}

// Kept, in contrast to addMetaData: the handler can be called for interim messages before the
// final one. The source of the result is an enum and is turned into its raw value, because the
// message holds plain values.
QString Client::editMetaData(const QStringList& with, const QVariantMap& editMetaInfo,
                             QVHMETAINFO_RESULT_SOURCE resultSource, MessageHandler editMetaHandler,
                             MessageHandler editMetaProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FILE_METADATA_EDIT, kKept),
                      {{k(K::METAIDS), list(with)},
                       {k(K::METAINFOKIND), editMetaInfo},
                       {k(K::METAINFO_RESULT_SOURCE), rawValue(resultSource)}},
                      std::move(editMetaHandler), &editMetaProHandler, std::move(communicateError));
}

// Sends nothing but the action. The label requests in this group have no progress handler and are
// one-shot, so each waits for one reply within the client's bound.
QString Client::initLabel(MessageHandler importHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_LABEL_INIT), {}, std::move(importHandler), nullptr,
                      std::move(communicateError));
}

// Names the label by its id and sends the new name beside it; whether that name is free is not
// checked here.
QString Client::renameLabel(const QString& with, const QString& renameName, MessageHandler renameHandler,
                            CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_LABEL_RENAME),
                      {{k(K::LABEL_ID), with}, {k(K::LABEL_NAME), renameName}}, std::move(renameHandler),
                      nullptr, std::move(communicateError));
}

// The sequence of the ids is the message: list keeps it, so the caller passes the labels in the
// order they are to have.
QString Client::orderLabel(const QStringList& with, MessageHandler orderHandler,
                           CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_LABEL_ORDER), {{k(K::LABEL_IDS), list(with)}},
                      std::move(orderHandler), nullptr, std::move(communicateError));
}

// Takes one label, under the singular key LABEL_ID; orderLabel uses the plural key with a list.
QString Client::removeLabel(const QString& with, MessageHandler removeHandler,
                            CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_LABEL_REMOVE), {{k(K::LABEL_ID), with}}, std::move(removeHandler),
                      nullptr, std::move(communicateError));
}

// ---- folders and user folders ----

QString Client::initFolder(MessageHandler importHandler, CommunicateError communicateError) {
    // Uses the folder tree's own bound, so the caller learns of a silent engine after at most that
    // time, through the time-out error.
    return d->request(folderTree(A::ACTION_FOLDER_INIT), {}, std::move(importHandler), nullptr,
                      std::move(communicateError));
}

// Shares the bound of initFolder. The folder is named under OBJECTID, not FOLDERID.
QString Client::searchFloder(const QString& with, MessageHandler searchHandler,
                             CommunicateError communicateError) {
    return d->request(folderTree(A::ACTION_FOLDER_SEARCH), {{k(K::OBJECTID), with}}, std::move(searchHandler),
                      nullptr, std::move(communicateError));
}

// The option goes out under OPTION as one raw value, while renameFolder uses REPLACE_OPTION. The
// new folder's name and the id of its destination are separate entries.
QString Client::addFolder(const QString& with, const QString& addDstFolder, AddFolderOption addReplaceOption,
                          MessageHandler addHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_ADD),
                      {{k(K::FOLDER_NAME), with},
                       {k(K::DST_FOLDER_ID), addDstFolder},
                       {k(K::OPTION), rawValue(addReplaceOption)}},
                      std::move(addHandler), nullptr, std::move(communicateError));
}

// REPLACE_OPTION holds a single raw value here, whereas the move and copy requests send a list
// under the same key.
QString Client::renameFolder(const QString& with, const QString& renameFolderName,
                             ReplaceFolderOption renameReplaceOption, MessageHandler renameHandler,
                             CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_RENAME),
                      {{k(K::FOLDERID), with},
                       {k(K::FOLDER_NAME), renameFolderName},
                       {k(K::REPLACE_OPTION), rawValue(renameReplaceOption)}},
                      std::move(renameHandler), nullptr, std::move(communicateError));
}

// The folder counterpart of moveFiles: FOLDERIDS in place of FILEIDS, otherwise the same keys. It
// is one-shot, and its progress messages restart the wait during a long move.
QString Client::moveFloder(const QStringList& with, const QString& moveDstFolder,
                           const QList<int>& moveReplaceOption, MessageHandler moveHandler,
                           MessageHandler moveProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_MOVE),
                      {{k(K::FOLDERIDS), list(with)},
                       {k(K::DST_FOLDER_ID), moveDstFolder},
                       {k(K::REPLACE_OPTION), list(moveReplaceOption)}},
                      std::move(moveHandler), &moveProHandler, std::move(communicateError));
}

// As with labels, the order of the ids is what is being told, and list preserves it.
QString Client::orderFolder(const QStringList& with, MessageHandler orderHandler,
                            CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_ORDER), {{k(K::FOLDERIDS), list(with)}},
                      std::move(orderHandler), nullptr, std::move(communicateError));
}

// Takes several folders at once, unlike delForUpdateFloder and userFolderRemove, which name one
// folder under OBJECTID.
QString Client::moveToTrashFloder(const QStringList& with, bool bDelSyncFiles,
                                  MessageHandler moveToTrashHandler, MessageHandler moveToProHandler,
                                  CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_REMOVE),
                      {{k(K::FOLDERIDS), list(with)}, {k(K::ISDELSYNCDATA), bDelSyncFiles}},
                      std::move(moveToTrashHandler), &moveToProHandler, std::move(communicateError));
}

// Only the new state is sent, not a request to toggle, so repeating the call sends the same state
// again.
QString Client::unwarpFolder(const QString& with, bool upwarpState, MessageHandler unwarpHandler,
                             CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_UNWRAP),
                      {{k(K::OBJECTID), with}, {k(K::UNWRAP_STATE), upwarpState}}, std::move(unwarpHandler),
                      nullptr, std::move(communicateError));
}

// An update can outlast the client's bound, provided that progress messages keep coming: each one
// moves the deadline. The request ends with its first reply.
QString Client::updateFloder(const QString& with, MessageHandler updateHandler,
                             MessageHandler updateProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_UPDATE), {{k(K::OBJECTID), with}}, std::move(updateHandler),
                      &updateProHandler, std::move(communicateError));
}

// Has an action of its own beside updateFloder and carries the extra flag for synchronised data;
// the folder is named in the same way.
QString Client::delForUpdateFloder(const QString& with, bool bDelSyncFiles, MessageHandler delHandler,
                                   MessageHandler delProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_FOLDER_UPDATE_DEL),
                      {{k(K::OBJECTID), with}, {k(K::ISDELSYNCDATA), bDelSyncFiles}}, std::move(delHandler),
                      &delProHandler, std::move(communicateError));
}

// A folder to be added is named by its path, while userFolderRemove names it by its object id. The
// path is sent unchanged.
QString Client::userFolderAdd(const QString& with, MessageHandler addHandler, MessageHandler addProHandler,
                              CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_USERFOLDER_ADD), {{k(K::PATH), with}}, std::move(addHandler),
                      &addProHandler, std::move(communicateError));
}

// The payload is the same as that of userFolderAdd; the action alone tells the engine to add a
// root.
QString Client::userRootFolderAdd(const QString& with, MessageHandler addHandler,
                                  MessageHandler addProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_USERFOLDER_ROOT_ADD), {{k(K::PATH), with}}, std::move(addHandler),
                      &addProHandler, std::move(communicateError));
}

// Expects the folder's object id. A path as given to userFolderAdd would be sent under OBJECTID
// without any check.
QString Client::userFolderRemove(const QString& with, bool bDelSyncFiles, MessageHandler removeHandler,
                                 MessageHandler removeProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_USERFOLDER_REMOVE),
                      {{k(K::OBJECTID), with}, {k(K::ISDELSYNCDATA), bDelSyncFiles}},
                      std::move(removeHandler), &removeProHandler, std::move(communicateError));
}

// ---- data synchronisation ----

QString Client::getSyncFiles(const QVariantMap& searchInfo, bool doMerge, MessageHandler syncFilesHandler,
                             MessageHandler syncFilesProHandler, CommunicateError communicateError) {
    // The search map is nested under SEARCHINFO, so its keys stay apart from those of the message,
    // as in listManager.
    return d->request(toEngine(A::ACTION_FILE_GETSYNCFILES),
                      {{k(K::SEARCHINFO), searchInfo}, {k(K::DOMERGE), doMerge}}, std::move(syncFilesHandler),
                      &syncFilesProHandler, std::move(communicateError));
}

// Sent as a large payload because FILES holds whole entries and not only ids. The list is already
// one of variants and needs no conversion through list.
QString Client::saveSyncFiles(const QVariantList& with, const QString& to, bool bOpen, MessageHandler Handler,
                              MessageHandler ProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_SAVE_SYNCFILES, kOneShot, kLarge),
                      {{k(K::FILES), with}, {k(K::SAVEFOLDER), to}, {k(K::OPENFILE), bOpen}},
                      std::move(Handler), &ProHandler, std::move(communicateError));
}

// FILES holds a single map here, not a list as in saveSyncFiles, and there is no OPENFILE entry.
// With one entry it goes as an ordinary message.
QString Client::saveSyncFilePreview(const QVariantMap& with, const QString& to, MessageHandler Handler,
                                    MessageHandler ProHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_SAVE_SYNCFILES_PREVIEW),
                      {{k(K::FILES), with}, {k(K::SAVEFOLDER), to}}, std::move(Handler), &ProHandler,
                      std::move(communicateError));
}

// Carries the same kind of list as saveSyncFiles and takes the large-payload way for the same
// reason.
QString Client::removeSyncFiles(const QVariantList& with, MessageHandler Handler, MessageHandler ProHandler,
                                CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_DELETE_SYNCDATA, kOneShot, kLarge), {{k(K::FILES), with}},
                      std::move(Handler), &ProHandler, std::move(communicateError));
}

QString Client::unsetSyncService(int serviceType, const std::optional<QString>& unsetConfirm,
                                 MessageHandler Handler, MessageHandler ProHandler,
                                 CommunicateError communicateError) {
    QVariantMap payload{{k(K::SERVICETYPE), serviceType}};
    // The key is present only when the caller passes a value, so the engine can tell a call
    // without a confirmation from one with it, even if the text is empty.
    if (unsetConfirm) payload.insert(k(K::UNSETCONFIRM), *unsetConfirm);
    return d->request(toEngine(A::ACTION_UNSET_SYNCSERVICE), payload, std::move(Handler), &ProHandler,
                      std::move(communicateError));
}

// The bool is sent as MERGESYNCERROR; it does not switch the merge itself on or off, since the
// action goes out in either case.
QString Client::mergeSyncDatas(bool with, MessageHandler Handler, MessageHandler ProHandler,
                               CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_MERGE_SYNCDATAS), {{k(K::MERGESYNCERROR), with}}, std::move(Handler),
                      &ProHandler, std::move(communicateError));
}

// No payload beyond the ids. What it yields arrives in two ways: progress messages through the
// second handler, and one reply that ends the request through the first.
QString Client::dataSyncUploadProgress(MessageHandler Handler, MessageHandler ProHandler,
                                       CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_UPLOAD_PROGRESS), {}, std::move(Handler), &ProHandler,
                      std::move(communicateError));
}

// ---- questions to the scan daemon ----

QString Client::getConnectAppList(MessageHandler importHandler, CommunicateError communicateError) {
    // The answer comes from the daemon and takes the device branch of route, where the session's
    // handler is tried before the notices.
    return d->request(toDaemon(ActDevNoticationName::ACTION_DAZU_GET_ALL_EXTAPPLIST, kOneShot), {},
                      std::move(importHandler), nullptr, std::move(communicateError));
}

QString Client::getProfileAllTags(MessageHandler importHandler, CommunicateError communicateError) {
    // Kept, so unlike getConnectAppList it does not end with the first answer. It stays open until
    // the reply with "_RE" arrives or the daemon is silent for the client's whole bound, and that
    // silence is reported as a time-out.
    return d->request(toDaemon(ActDevNoticationName::ACTION_DAZU_GET_ALL_LABELS, kKept), {},
                      std::move(importHandler), nullptr, std::move(communicateError));
}

// ---- user-data export and import ----

QString Client::exportCheckContinue(MessageHandler exportCheckHandler, CommunicateError communicateError) {
    // A one-shot question without payload. It starts no export itself; to continue one,
    // exportUserData is called with isContinueExport set to 1.
    return d->request(toEngine(A::ACTION_EXP_CHECKCONTINUE), {}, std::move(exportCheckHandler), nullptr,
                      std::move(communicateError));
}

QString Client::importCheckContinue(MessageHandler importCheckHandler, CommunicateError communicateError) {
    // The import counterpart of exportCheckContinue; importUserData with isImportContinue set to 1
    // does the continuing.
    return d->request(toEngine(A::ACTION_IMP_CHECKCONTINUE), {}, std::move(importCheckHandler), nullptr,
                      std::move(communicateError));
}

QString Client::importCheckMerge(const QString& with, const QString& dstFolderPath,
                                 const QString& zipFilePath, MessageHandler importCheckMergeHandler,
                                 CommunicateError communicateError) {
    const RequestSpec spec = toEngine(A::ACTION_IMP_CHECKMERGE);
    // The file is sent under EXPORTINFO_FILE, though importUserData sends its own argument called
    // zipFilePath under ZIP_FILE. Go by the key and not by the argument's name when moving values
    // between the two.
    QVariantMap payload{{k(K::EXPORTINFO_FILE), zipFilePath}};
    // The destination is given as a folder id or as a path, not both. Id "F1" with an empty path
    // sends DST_FOLDER_ID; an empty id sends DST_FOLDER_PATH, even if the path is empty too; "F1"
    // with "/a" is refused, and the caller gets an empty session id and a parameter error.
    if (with.isEmpty())
        payload.insert(k(K::DST_FOLDER_PATH), dstFolderPath);
    else if (dstFolderPath.isEmpty())
        payload.insert(k(K::DST_FOLDER_ID), with);
    else
        return d->refuse(spec, std::move(communicateError));
    return d->request(spec, payload, std::move(importCheckMergeHandler), nullptr,
                      std::move(communicateError));
}

QString Client::exportUserData(const QString& with, const QString& exportFilePath, int isContainContentsInfo,
                               int isContinueExport, MessageHandler exportHandler,
                               MessageHandler processHandler, CommunicateError communicateError) {
    const RequestSpec spec = toEngine(A::ACTION_CONTENT_EXPORT);
    QVariantMap payload;
    // 0 starts an export with the full payload. 1 continues one and sends CONTINUE_RESULT alone,
    // so folder, file and content flag are ignored. Any other number, such as 2, is refused
    // without a message to the engine.
    if (isContinueExport == 0)
        payload = {{k(K::FOLDERID), with},
                   {k(K::EXPORT_DATA_FILE), exportFilePath},
                   {k(K::NEED_META_INFO), isContainContentsInfo}};
    else if (isContinueExport == 1)
        payload = {{k(K::CONTINUE_RESULT), 1}};
    else
        return d->refuse(spec, std::move(communicateError));
    return d->request(spec, payload, std::move(exportHandler), &processHandler, std::move(communicateError));
}

QString Client::importUserData(const QString& with, const QString& importFolderPath,
                               const QString& zipFilePath, const QString& exportFilePath, int mergeOption,
                               int isContainContentsInfo, int isImportContinue, bool isSrcPlaceImport,
                               MessageHandler importHandler, MessageHandler processHandler,
                               CommunicateError communicateError) {
    QVariantMap payload;
    // Only 1 means continue, and then the remaining arguments are ignored. Every other value
    // starts a new import; there is no refusal as in exportUserData.
    if (isImportContinue == 1) {
        payload = {{k(K::CONTINUE_RESULT), 1}};
    } else {
        payload = {{k(K::ZIP_FILE), zipFilePath},
                   {k(K::EXPORTINFO_FILE), exportFilePath},
                   {k(K::MERGE_OPTION), mergeOption},
                   {k(K::NEED_META_INFO), isContainContentsInfo}};
        // The flag picks which destination is sent, and the other argument is dropped silently.
        // importCheckMerge instead decides by which of the two is empty.
        if (isSrcPlaceImport)
            payload.insert(k(K::DST_FOLDER_PATH), importFolderPath);
        else
            payload.insert(k(K::DST_FOLDER_ID), with);
    }
    return d->request(toEngine(A::ACTION_CONTENT_IMPORT), payload, std::move(importHandler), &processHandler,
                      std::move(communicateError));
}

// The folder goes under FOLDERID, as in a new export by exportUserData, so the same id can be used
// for both. Progress messages keep the request open during a long calculation.
QString Client::exportCalculateSize(const QString& with, MessageHandler exportCalculateHandler,
                                    MessageHandler processHandler, CommunicateError communicateError) {
    return d->request(toEngine(A::ACTION_EXP_CALCULATE_SIZE), {{k(K::FOLDERID), with}},
                      std::move(exportCalculateHandler), &processHandler, std::move(communicateError));
}

// ---- confirmations about a running session ----

namespace {
// Answers a question within a session that is already running, so it makes no new session id and
// saves no handler. The engine's further messages reach the handlers of the original request.
void confirm(QVCommunicationClient::Impl& d, ActionRegConfirmName name, ActionInfo answerKey,
             const QString& session, int answer, const QString& ignoreProcess,
             Client::CommunicateError error) {
    // The user answered: the engine goes on with the session, whose wait starts again.
    d.touch(session);
    // The session is in the message, but the last-but-one argument is empty on purpose: given the
    // session there, a failed send would end the running request. As it is, a failure is reported
    // to this call's error handler and the request stays tracked.
    d.send(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE),
           {{k(K::ACTION), rawValue(name)}, {k(K::SESSIONID), session}, {k(answerKey), answer}}, false,
           QString(), std::move(error));
    // From here on progress messages with this id are ignored, and they no longer restart the
    // request's wait either, because deliverProgress stops when it finds no handler. An empty id
    // leaves the progress handler in place.
    d.unRegisterProcessNotice(ignoreProcess);
}
} // namespace

// Passes no progress id, so progress goes on being reported after the user's answer.
void Client::confirmExecute(const QString& with, int confirmInfo, CommunicateError communicateError) {
    confirm(*d, ActionRegConfirmName::ACTION_CONFIRM_EXECUTE, K::CONFIRM_EXECUTE, with, confirmInfo,
            QString(), std::move(communicateError));
}

// With ignoreProcess set, the progress handler is silenced at once, while the reply handler stays
// for the outcome of the session. Pass the progress id here and not the session id, which belongs
// to the other table.
void Client::confirmCancel(const QString& with, int confirmInfo, const QString& ignoreProcess,
                           CommunicateError communicateError) {
    confirm(*d, ActionRegConfirmName::ACTION_CONFIRM_CANCEL, K::CONFIRM_CANCEL, with, confirmInfo,
            ignoreProcess, std::move(communicateError));
}

// Goes out under the names for a pause, both as ACTION and as the key of the answer; otherwise it
// works like confirmCancel.
void Client::confirmInterrupt(const QString& with, int confirmInfo, const QString& ignoreProcess,
                              CommunicateError communicateError) {
    confirm(*d, ActionRegConfirmName::ACTION_CONFIRM_PAUSE, K::CONFIRM_PAUSE, with, confirmInfo,
            ignoreProcess, std::move(communicateError));
}

// ---- messages the caller builds whole ----

void Client::sendMessageToWatcher(const QVariantMap& message) {
    // There is no handler to report to, so a failed send shows in the log alone. The message goes
    // out as the caller built it, without a session id being added and without a time-out.
    d->send(QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE), message, false, QString(),
            passthroughResult(message, {}));
}

// Goes to the same process as sendMessageToWatcher; the difference is that failures are also
// reported. A reply finds a handler only if the caller put a SESSIONID into the message for which
// a handler was saved, for instance by saveCommunBlockRetSessionID.
void Client::sendMessageToManager(const QVariantMap& message, CommunicateError error) {
    d->send(QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE), message, false, QString(),
            passthroughResult(message, std::move(error)));
}

// The same passthrough, addressed to the engine. Since the request is not tracked, neither a
// time-out nor a clean-up is set up for it.
void Client::sendMessageToDBREGISTE(const QVariantMap& message, CommunicateError error) {
    d->send(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), message, false, QString(),
            passthroughResult(message, std::move(error)));
}

// The handler stays for later cancel notices too. The id is not returned here; notificationID
// gives it when the handler has to be unregistered.
void Client::registerCancelFinishNotifacation(MessageHandler registerHandler) {
    d->registerNotice(rawValue(ActRegNoticationName::ACTION_CONFIRM_CANCEL_FINISH),
                      std::move(registerHandler));
}

// Shares its notice name with registerCancelFinishNotifacation, so whichever is called later
// replaces the handler of the other. Nothing is sent, so the error handler has nothing to report
// and is not used.
QString Client::regCancelFinishNotice(MessageHandler registerHandler, CommunicateError) {
    return d->registerNotice(rawValue(ActRegNoticationName::ACTION_CONFIRM_CANCEL_FINISH),
                             std::move(registerHandler));
}

// ---- document-type change ----

namespace {
void registerTypeChange(QVCommunicationClient::Impl& d, ActRegNoticationName completion, A action,
                        const QVariantMap& with, Client::MessageHandler handler,
                        Client::CommunicateError error) {
    // A SESSIONID that is missing or not a string counts as none, and the handler is then
    // registered for the completion name as a whole. With a session, changes running side by side
    // each get their own completion.
    const QString session = with.value(k(K::SESSIONID)).typeId() == QMetaType::QString
                                ? with.value(k(K::SESSIONID)).toString()
                                : QString();
    // Registered before the message is sent, so a quick completion finds its handler. It is not a
    // tracked request: no time-out ends the wait, and the handler goes when the completion arrives
    // or a new registration for the same name and session replaces it.
    d.registerCompletion(rawValue(completion), session, std::move(handler));
    // Works on a copy because ACTION is overwritten; the caller's SESSIONID is kept, since the
    // completion is matched by it.
    QVariantMap message = with;
    message.insert(k(K::ACTION), rawValue(action));
    d.send(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), message, false, QString(), std::move(error));
}
} // namespace

// The error handler gets the result of sending only; the outcome of the change itself arrives
// through the other handler by way of deliverCompletion.
void Client::registerChangeContentType(const QVariantMap& with, MessageHandler registerChangeTypeHandler,
                                       CommunicateError communicateError) {
    registerTypeChange(*d, ActRegNoticationName::ACTION_TYPE_CHANGE_FINISHED, A::ACTION_TYPE_CHANGE, with,
                       std::move(registerChangeTypeHandler), std::move(communicateError));
}

// Waits under a completion name of its own, so for one session "S" the handlers of the change and
// of its cancelling are separate entries, and registering the cancel does not drop the other.
void Client::registerChangeContentTypeCancel(const QVariantMap& with,
                                             MessageHandler registerChangeTypeCancelHandler,
                                             CommunicateError communicateError) {
    registerTypeChange(*d, ActRegNoticationName::ACTION_TYPE_CHANGE_CANCEL_FINISHED,
                       A::ACTION_TYPE_CHANGE_CANCEL, with, std::move(registerChangeTypeCancelHandler),
                       std::move(communicateError));
}

// Answers the error notice of a type change. That notice itself reaches the caller through
// callNotice and can come again, whereas the handler given here serves a single completion.
void Client::registerChangeContentTypeErrorRe(const QVariantMap& with,
                                              MessageHandler registerChangeTypeErrorReHandler,
                                              CommunicateError communicateError) {
    registerTypeChange(*d, ActRegNoticationName::ACTION_TYPE_CHANGE_REGISTER_ERROR_FINISHED,
                       A::ACTION_TYPE_CHANGE_REGISTER_ERROR_RE, with,
                       std::move(registerChangeTypeErrorReHandler), std::move(communicateError));
}

// Goes to the image process, not to the engine, and nothing is added: the caller has to put in
// what that process expects. What comes back is routed by event class and event ID to the
// page-result and cancel notices.
void Client::changeContentTypeStart(const QVariantMap& with, CommunicateError communicateError) {
    d->send(QLatin1String(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU), with, false, QString(),
            std::move(communicateError));
}

// Sends in the same way as changeContentTypeStart, so only the content of the caller's map tells
// the two messages apart. No handler is registered; the notices must have been registered
// beforehand to catch the answers.
void Client::changeContentType(const QVariantMap& with, CommunicateError communicateError) {
    d->send(QLatin1String(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU), with, false, QString(),
            std::move(communicateError));
}

} // namespace qv::dazu
