/*
 * Turns the notification dictionaries of a launched program into file and database changes for one
 * scan. Each handler checks the untyped dictionary first, matches what it names against the scan's
 * own records where it is given them, and then calls ContentOperate or runs a file transaction.
 * The result goes back as an outcome: a code, whether a reply is due, and what to show. The
 * cancel, close and deleted-files handlers also write to a shared SendToState. scanEditAfterSendTo
 * reads that state, so it has to run after them.
 */
#include "SendToChanges.h"

#include "DBController.h"
#include "LogText.h"
#include "MRCCommon.h"
#include "ScanContentOperate.h"
#include "TaskVocabulary.h"

#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

// An absent key and a value of another type both give none, while an empty string is returned as a
// value. Callers that cannot accept an empty text must test for it themselves.
std::optional<QString> textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// One element that is not a string rejects the whole list, so no caller works on part of it. An
// empty list is a valid result and differs from none, which means missing or mistyped.
std::optional<QStringList> textsOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : v.toList()) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out << e.toString();
    }
    return out;
}

// "CONTENTS" and its "ContentsData" as a list of dictionaries; none when either is missing or of
// another type.
std::optional<std::pair<QVariantMap, QList<QVariantMap>>> contentsOf(const QVariant& userInfo) {
    // Each level is type-checked before it is opened. A single entry that is no dictionary rejects
    // the message instead of being skipped, because applySTFContentInfoChange pairs entries with
    // scan records by position and a dropped entry would shift the later ones.
    if (userInfo.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant contents = userInfo.toMap().value(QStringLiteral("CONTENTS"));
    if (contents.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant data = contents.toMap().value(QStringLiteral("ContentsData"));
    if (data.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<QVariantMap> entries;
    for (const QVariant& e : data.toList()) {
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
        entries << e.toMap();
    }
    return std::pair{contents.toMap(), entries};
}

// The files the scan saved, as its page records name them.
QStringList savedFilesOf(const std::vector<ActionInfoScanPtr>& records) {
    // Paths are cleaned here, so a caller has to clean the path it compares as well; "/a//b.pdf"
    // would not match the stored "/a/b.pdf". Null records, null pages and pages without a path are
    // passed over.
    QStringList out;
    for (const auto& r : records)
        if (r && r->_scanData)
            for (const auto& s : *r->_scanData)
                if (s && !s->imgPath.isEmpty()) out << QDir::cleanPath(s->imgPath);
    return out;
}

// What "IsOpenSaveFolder" (or "IsOpenQuvindraDazu") asks to show after a successful change.
void showAfter(SendToChangeOutcome& out, const QVariantMap& contents, const char* key, bool registered,
               const QStringList& contentIDs, const QStringList& files) {
    // A missing or non-numeric flag only logs and leaves nothing to show. The change has already
    // been made by then, so the outcome keeps its code.
    const auto open = plist::variantIsNumber(contents.value(QString::fromLatin1(key)))
                          ? plist::variantAsInteger(contents.value(QString::fromLatin1(key)))
                          : std::nullopt;
    if (!open) {
        QVLOG_WARN("%s get failed!", key);
        return;
    }
    if (*open != 1) return;
    if (registered) {
        out.show = SendToChangeOutcome::Show::HomeApplication;
        out.contentIDs = contentIDs;
    } else {
        out.show = SendToChangeOutcome::Show::FileManager;
        out.filePaths = files;
    }
}

// Only the code is set; the other fields keep their defaults, so a failure asks for nothing to be
// shown.
SendToChangeOutcome failed(TaskError code) {
    SendToChangeOutcome out;
    out.code = code;
    return out;
}

} // namespace

// Applies new titles, folders, deletions and page changes. The first record decides the route for
// the whole scan: unregistered scans are handled by file path, the others by content ID. Entries
// lacking a required field are skipped, and the call fails with TskErr_NoHandleObject only when
// none is left.
SendToChangeOutcome applySTFContentInfoChange(const QVariant& userInfo,
                                              const std::vector<ActionInfoScanPtr>& actionInfoList) {
    if (!userInfo.isValid() || userInfo.isNull()) return failed(TskErr_InvalidParam);
    QVLOG_INFO("STFContentInfoChange %s", qUtf8Printable(describeForLog(userInfo)));
    const auto parsed = contentsOf(userInfo);
    if (!parsed) return failed(TskErr_InvalidParam);
    const auto& [contents, entries] = *parsed;
    SendToChangeOutcome out;
    const bool notRegistered =
        !actionInfoList.empty() && actionInfoList.front() && actionInfoList.front()->_notRegisterToDazu == 1;
    if (notRegistered) {
        // The flag has to be present as a number, but its value is not used; the folder itself
        // decides further down.
        if (!plist::variantIsNumber(contents.value(QStringLiteral("isFolderManaged"))))
            return failed(TskErr_InvalidParam);
        const QStringList saved = savedFilesOf(actionInfoList);
        QList<STFDBNotRegInfo> infos;
        for (const QVariantMap& e : entries) {
            const auto title = textOf(e, "Title");
            const auto folder = textOf(e, "SavePath");
            if (!title || !folder) continue;
            // DelPaths is optional on this route: a missing or mistyped list counts as nothing
            // dropped.
            const QStringList dropped = textsOf(e, "DelPaths").value_or(QStringList());
            STFDBNotRegInfo info;
            info.newTitle = *title;
            info.newSaveFolderPath = *folder;
            // A file that is also listed in DelPaths is not passed on for renaming. Its entry is
            // still added with title and folder, so filePaths may be empty.
            if (const auto file = textOf(e, "FilePath"); file && !containsCanonical(dropped, *file)) {
                // Only the scan's own saved files are the program's to rename.
                if (!saved.contains(QDir::cleanPath(*file))) {
                    QVLOG_ERROR("STFContentInfoChange: %s is no file of the scan", qUtf8Printable(*file));
                    return failed(TskErr_InvalidParam);
                }
                info.filePaths << *file;
            }
            infos << info;
        }
        if (infos.isEmpty()) return failed(TskErr_NoHandleObject);
        // Whether the folder is the store's is the engine's to say, not the program's.
        const bool managed = !DBController::isOutManaged(infos.front().newSaveFolderPath);
        // The folder of the first usable entry picks the operation for the whole batch.
        const auto [code, reply] = managed ? ContentOperate::STFSaveFolderDBReg(infos)
                                           : ContentOperate::saveScanToFolderChangeDBNotReg(infos);
        // The reply is read before the code is tested, so a failed call may log the warning too.
        // After a success without a path list, files stays empty and the change still counts as
        // done.
        QStringList files;
        if (reply.value(QStringLiteral("newFilePaths")).typeId() == QMetaType::QStringList ||
            reply.value(QStringLiteral("newFilePaths")).typeId() == QMetaType::QVariantList)
            files = reply.value(QStringLiteral("newFilePaths")).toStringList();
        else
            QVLOG_WARN("STFNotReg get info failed!");
        if (code != TskErr_OK) return failed(code);
        showAfter(out, contents, "IsOpenSaveFolder", false, {}, files);
        return out;
    }
    // Entries carry no content ID on this route and belong to the record at the same index, so the
    // counts must agree: three records with two entries are refused before anything is saved.
    if (qsizetype(actionInfoList.size()) != entries.size()) return failed(TskErr_InvalidParam);
    QList<STFContentData> datas;
    QStringList kept;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantMap& e = entries[i];
        const auto title = textOf(e, "Title");
        const auto folder = textOf(e, "SavePath");
        const auto modify = textsOf(e, "ModifyPaths");
        const auto dropped = textsOf(e, "DelPaths");
        // Skipping keeps the index in step with the records. If the second of three entries has no
        // Title, the first and third still take the content IDs of records 0 and 2.
        if (!title || !folder || !modify || !dropped || !actionInfoList[size_t(i)]) continue;
        STFContentData d;
        d.contentID = actionInfoList[size_t(i)]->_contentID;
        d.title = *title;
        d.newFolderPath = *folder;
        d.delPaths = *dropped;
        d.modifyPaths = *modify;
        if (const QVariant date = e.value(QStringLiteral("PhotoDate")); date.typeId() == QMetaType::QDateTime)
            d.photoDate = date.toDateTime();
        const QVariant rotate = e.value(QStringLiteral("RotateFlag"));
        // Only the number 1 turns rotation on; a missing flag or one of another type means no
        // rotation.
        d.isRotate = plist::variantIsNumber(rotate) && plist::variantAsInteger(rotate) == 1;
        datas << d;
        kept << d.contentID;
    }
    if (datas.isEmpty()) return failed(TskErr_NoHandleObject);
    const auto [code, reply] = ContentOperate::saveScanToFolderChange(datas);
    const QVariant files = reply.value(QStringLiteral("newFilePaths"));
    const QVariant registered = reply.value(QStringLiteral("isFileRegisterToDazu"));
    if (code != TskErr_OK) return failed(code);
    // The change has succeeded by now, so an unreadable reply is no failure. Without usable paths,
    // the home application is offered the content IDs instead.
    if (registered.typeId() != QMetaType::Bool ||
        (files.typeId() != QMetaType::QStringList && files.typeId() != QMetaType::QVariantList)) {
        QVLOG_WARN("STFReg get info failed!");
        showAfter(out, contents, "IsOpenSaveFolder", true, kept, {});
        return out;
    }
    // The reply decides where to show the result: registered contents go to the home application
    // by ID, others to the file manager by their new paths.
    showAfter(out, contents, "IsOpenSaveFolder", registered.toBool(), kept, files.toStringList());
    return out;
}

// Entries name their content by ContentID, so their order is free, although their count must equal
// that of the records. One ID outside the scan fails the whole message before anything is saved,
// whereas an entry with a missing field is only skipped.
SendToChangeOutcome applySTQVDazuContentInfoChange(const QVariant& userInfo,
                                                   const std::vector<ActionInfoScanPtr>& actionInfoList) {
    QVLOG_INFO("STQVDazuContentInfoChange %s", qUtf8Printable(describeForLog(userInfo)));
    const auto parsed = contentsOf(userInfo);
    if (!parsed) return failed(TskErr_InvalidParam);
    const auto& [contents, entries] = *parsed;
    if (actionInfoList.empty() || qsizetype(actionInfoList.size()) != entries.size())
        return failed(TskErr_InvalidParam);
    QStringList scanContents;
    for (const auto& r : actionInfoList)
        if (r) scanContents << r->_contentID;
    QList<STQVDazuDataInfo> datas;
    for (const QVariantMap& e : entries) {
        const auto id = textOf(e, "ContentID");
        const auto title = textOf(e, "Title");
        const auto folder = textOf(e, "SavePath");
        const auto modify = textsOf(e, "ModifyPaths");
        const auto dropped = textsOf(e, "DelPaths");
        if (!id || !title || !folder || !modify || !dropped) continue;
        if (!scanContents.contains(*id)) {
            QVLOG_ERROR("STQVDazuContentInfoChange: %s is no content of the scan", qUtf8Printable(*id));
            return failed(TskErr_InvalidParam);
        }
        STQVDazuDataInfo d;
        d.contentID = *id;
        d.title = *title;
        d.saveFolderPath = *folder;
        d.modifyPaths = *modify;
        d.delPaths = *dropped;
        // A number that cannot be read as an integer becomes 0; a value that is no plain number
        // leaves the field at its default.
        if (const QVariant s = e.value(QStringLiteral("reserveInteger0")); plist::variantIsPlainNumber(s))
            d.docTypeStatus = plist::variantAsInteger(s).value_or(0);
        if (const QVariant r = e.value(QStringLiteral("ReceiptInfo")); r.typeId() == QMetaType::QVariantMap)
            d.receiptMetaInfo = r.toMap();
        datas << d;
    }
    if (datas.isEmpty()) return failed(TskErr_NoHandleObject);
    SendToChangeOutcome out;
    // Each entry keeps its own folder in its data, while the separate folder argument comes from
    // the first usable entry.
    out.code = ContentOperate::saveSTQVDazuChange(datas, datas.front().saveFolderPath);
    if (out.code != TskErr_OK) return out;
    const QVariant open = contents.value(QStringLiteral("IsOpenQuvindraDazu"));
    if (plist::variantIsNumber(open) && plist::variantAsInteger(open) == 1) {
        out.show = SendToChangeOutcome::Show::HomeApplication;
        for (const auto& d : datas)
            out.contentIDs << d.contentID;
    }
    return out;
}

// Handles the program closing with or without deleting the scan. DELETEDFILE equal to the integer
// 1 deletes and reports the result; anything else, including a missing key, is a close without
// deletion that gets no reply.
SendToChangeOutcome applyCancelClose(const QVariant& userInfo,
                                     const std::vector<ActionInfoScanPtr>& actionInfoList, SendToState& state,
                                     bool isFolderLauncher) {
    const QVariantMap info = userInfo.toMap();
    const QVariant deleted = info.value(QStringLiteral("DELETEDFILE"));
    SendToChangeOutcome out;
    const bool notRegistered =
        !actionInfoList.empty() && actionInfoList.front() && actionInfoList.front()->_notRegisterToDazu == 1;
    if (plist::variantIsInteger(deleted) && plist::variantAsInteger(deleted) == 1) {
        // Set before the deletion is tried, so the state records a requested deletion even when
        // the operation returns an error.
        state.isCancelDel = 1;
        if (notRegistered) {
            out.code = ContentOperate::cancelScanToXXX_NotRegister(savedFilesOf(actionInfoList));
        } else {
            QStringList ids;
            for (const auto& r : actionInfoList)
                if (r && !r->_contentID.isEmpty()) ids << r->_contentID;
            if (ids.isEmpty()) return failed(TskErr_NoHandleObject);
            out.code = ContentOperate::cancelScanToXXX(ids);
            // Makes scanEditAfterSendTo return none, since the contents it would examine have just
            // been cancelled. The unregistered branch needs no such mark: that function stops at
            // _notRegisterToDazu == 1 anyway.
            if (out.code == TskErr_OK) state.deleteContentScanEdit = true;
        }
        state.isNotShowFinishedMsg = true;
        return out;
    }
    // The value 2 marks a close that keeps the files, against 1 for a requested deletion.
    state.isCancelDel = 2;
    out.hasReply = false;
    // Only a folder launcher may have the scan shown on closing; for other programs the flag is
    // not even read.
    if (!isFolderLauncher) return out;
    const QVariant open = info.value(QStringLiteral("IsOpenSaveFolder"));
    if (!plist::variantIsNumber(open)) {
        QVLOG_ERROR("IsOpenSaveFolder get failed!");
        return out;
    }
    if (plist::variantAsInteger(open) != 1 || actionInfoList.empty() || !actionInfoList.front()) return out;
    if (actionInfoList.front()->_notRegisterToDazu != 0) {
        out.show = SendToChangeOutcome::Show::FileManager;
        out.filePaths = savedFilesOf(actionInfoList);
    } else {
        out.show = SendToChangeOutcome::Show::HomeApplication;
        for (const auto& r : actionInfoList)
            if (r) out.contentIDs << r->_contentID;
    }
    return out;
}

// Returns 1 when the database knows the folder and 0 when it does not. An unreadable path also
// gives 1, so 0 is returned only after a lookup that found nothing.
int64_t saveFolderTypeCheck(const QVariant& userInfo) {
    const QVariant path = userInfo.toMap().value(QStringLiteral("SaveFolderPath"));
    if (path.typeId() != QMetaType::QString) {
        QVLOG_WARN("stfSaveFolder get failed!");
        return 1;
    }
    if (DBController::getFolderId(path.toString())) {
        QVLOG_INFO("%s is DB managed.", qUtf8Printable(path.toString()));
        return 1;
    }
    QVLOG_INFO("%s is not DB managed.", qUtf8Printable(path.toString()));
    return 0;
}

// Keeps only those reported files that belong to the scan, in cleaned form. Each readable report
// replaces the previous one, so an empty list clears it, while an unreadable report leaves the
// earlier list as it was.
void takeDeletedFiles(const QVariant& userInfo, const std::vector<ActionInfoScanPtr>& actionInfoList,
                      SendToState& state) {
    const auto files = textsOf(userInfo.toMap(), "DeletedFiles");
    if (!files) return;
    if (files->isEmpty()) QVLOG_WARN("get delete file Path failed");
    const QStringList scanFiles = savedFilesOf(actionInfoList);
    state.delFilePathsBySTMF.clear();
    for (const QString& f : *files)
        if (scanFiles.contains(QDir::cleanPath(f))) state.delFilePathsBySTMF << QDir::cleanPath(f);
}

// Cancels contents whose files the program has deleted and collects object IDs with their sync
// flag for the follow-up. It returns none after a deletion already carried out, and for any scan
// whose first record has a non-zero _notRegisterToDazu.
std::optional<QVariantMap> scanEditAfterSendTo(const std::vector<ActionInfoScanPtr>& actionInfoList,
                                               const SendToState& state) {
    if (state.deleteContentScanEdit || actionInfoList.empty() || !actionInfoList.front()) return std::nullopt;
    if (actionInfoList.front()->_notRegisterToDazu == 1) {
        QVLOG_WARN("ScanEdit notRegisterToDazu");
        return std::nullopt;
    }
    if (actionInfoList.front()->_notRegisterToDazu != 0) return std::nullopt;
    QVariantMap ids;
    for (const auto& r : actionInfoList) {
        if (!r) continue;
        const QStringList files = savedFilesOf({r});
        const QString folder = r->_saveFolderPath.value_or(QString());
        // Files on an unreachable folder also look missing. Without this test, a disconnected
        // share could pass for a deletion and the content would be cancelled.
        const bool reachable =
            FileUtility::checkScanSaveFolderAccess(folder, FileUtility::isNetWorkPath(folder));
        // A file counts as gone only if it is missing, its folder is reachable and the program
        // reported it deleted. The plain string match works because both lists hold cleaned paths.
        qsizetype gone = 0;
        for (const QString& f : files)
            if (!QFileInfo::exists(f) && reachable && state.delFilePathsBySTMF.contains(f)) {
                QVLOG_INFO("ScanEdit delete File: %s", qUtf8Printable(f));
                ++gone;
            }
        QVLOG_INFO("%s ★★★ScanEdit allImagePaths★★★%lld ★★★ScanEdit deleteFilePathsCount★★★%lld",
                   qUtf8Printable(r->_title.value_or(QString())), qlonglong(files.size()), qlonglong(gone));
        // A content is cancelled only when all its files are gone: with three files, two gone
        // keeps it and three gone cancels it. The empty test matters because a record without
        // files would otherwise match as 0 == 0. A failed cancellation is logged and the loop goes
        // on.
        if (!files.isEmpty() && gone == files.size() &&
            ContentOperate::cancelScanToXXX({r->_contentID}) != TskErr_OK)
            QVLOG_ERROR("ScanEdit  catch exception. %s", qUtf8Printable(r->_contentID));
        // Looked up after the possible cancellation; a content for which no object ID is found is
        // left out of the result.
        if (const auto obj = DBController::getObjIDByContentID(r->_contentID)) {
            QVLOG_INFO("%s ★★★ScanEdit objID★★★", qUtf8Printable(r->_title.value_or(QString())));
            ids.insert(*obj, qlonglong(r->_isDataSync));
        }
    }
    // The map may be empty here. That still differs from none, which says that there is no
    // follow-up to do.
    return QVariantMap{{"FILEIDS", ids}};
}

// Renames the scan's files to the titles the program sent. The loop checks every entry and plans
// the moves, and t.run() carries them out together afterwards, so a bad later entry is refused
// before any file has been renamed.
SendToChangeOutcome applySTQBOContentInfoChange(const QVariant& userInfo,
                                                const std::vector<ActionInfoScanPtr>& actionInfoList) {
    QVLOG_INFO("STQBOContentInfoChange %s", qUtf8Printable(describeForLog(userInfo)));
    const auto parsed = contentsOf(userInfo);
    if (!parsed) return failed(TskErr_InvalidParam);
    const auto& [contents, entries] = *parsed;
    const QStringList scanFiles = savedFilesOf(actionInfoList);
    FileJournal* journal = engineJournal();
    if (!journal) return failed(TskErr_DBProcess);
    // The old names go only once every new one is in place.
    FileTransaction t(*journal, QStringLiteral("accounting-service names"));
    // Names already planned, by folder. They are not on disk yet, so titleSerialBase is given them
    // as well; otherwise two entries with the same title in one folder could be numbered alike.
    QHash<QString, QStringList> planned;
    SendToChangeOutcome out;
    for (const QVariantMap& e : entries) {
        const auto files = textsOf(e, "FilePath");
        const auto title = textOf(e, "Title");
        const QVariant changed = e.value(QStringLiteral("IsTitleChanged"));
        if (!files || !title || !plist::variantIsInteger(changed)) return failed(TskErr_InvalidParam);
        for (const QString& f : *files)
            if (!scanFiles.contains(QDir::cleanPath(f))) {
                QVLOG_ERROR("STQBOContentInfoChange: %s is no file of the scan", qUtf8Printable(f));
                return failed(TskErr_InvalidParam);
            }
        // An unchanged entry keeps its files and its title is not checked, but the files still
        // join the list to show.
        if (plist::variantAsInteger(changed) == 0) {
            out.filePaths += *files;
            continue;
        }
        // A slash would turn the name into a path to another folder, and a leading dot would make
        // the file hidden.
        if (title->isEmpty() || title->startsWith(u'.') || title->contains(u'/'))
            return failed(TskErr_InvalidFileName);
        // The first file's folder is the target for all files of the entry, and also the key under
        // which their names are planned.
        const QString folder =
            files->isEmpty() ? QString() : QDir::cleanPath(QFileInfo(files->front()).path());
        int64_t base = -1;
        if (const ActionErr err =
                titleSerialBase(*title, folder, base, ActErr_FolderAccessError, planned.value(folder));
            err != ActErr_OK)
            return failed(err == ActErr_FolderAccessError ? TskErr_FolderAccessError : TskErr_OtherError);
        // Numbers run on from the base: with a base of 4, three files get 5, 6 and 7.
        for (qsizetype k = 0; k < files->size(); ++k) {
            const QString name = FileUtility::getNewFileNameWithTitle(QFileInfo((*files)[k]).fileName(),
                                                                      *title, int32_t(base + k + 1));
            // A length of 255 is accepted and 256 is refused. The finished name is measured, since
            // the serial number and extension add to the title.
            if (lengthD(name) >= 256) {
                QVLOG_ERROR("%s 長さ255を超える", qUtf8Printable(name));
                return failed(TskErr_OverMaxLength);
            }
            const QString to = folder + u'/' + name;
            // An existing target is refused rather than overwritten.
            if (QFileInfo::exists(to)) {
                QVLOG_ERROR("copy failed!");
                return failed(TskErr_SameFileName);
            }
            t.move((*files)[k], to);
            planned[folder] << name;
            out.filePaths << to;
        }
    }
    if (const ActionErr r = t.run(); r != ActErr_OK) {
        QVLOG_ERROR("copy failed!");
        return failed(convertActionErrorToTaskError(r));
    }
    const QVariant open = contents.value(QStringLiteral("IsOpenInFinder"));
    if (!plist::variantIsNumber(open))
        QVLOG_WARN("IsOpenInFinder get failed!");
    else if (plist::variantAsInteger(open) == 1)
        out.show = SendToChangeOutcome::Show::FileManager;
    // Paths were gathered for all entries, renamed or not. They are dropped when the program did
    // not ask to see them, so filePaths is filled only together with a show request.
    if (out.show == SendToChangeOutcome::Show::Nothing) out.filePaths.clear();
    return out;
}

// Deletes the files the program lists, as far as they belong to the scan; others are left out
// without failing the call. The cancel mark is set first and therefore stays even when the list is
// unreadable.
SendToChangeOutcome applySTQBOCancelClose(const QVariant& userInfo,
                                          const std::vector<ActionInfoScanPtr>& actionInfoList,
                                          SendToState& state) {
    state.isCancelDel = 1;
    const auto files = textsOf(userInfo.toMap(), "DeleteFilePaths");
    if (!files) return failed(TskErr_InvalidParam);
    const QStringList scanFiles = savedFilesOf(actionInfoList);
    QStringList own;
    for (const QString& f : *files)
        if (scanFiles.contains(QDir::cleanPath(f))) own << QDir::cleanPath(f);
    SendToChangeOutcome out;
    out.code = ContentOperate::cancelScanToXXX_NotRegister(own);
    // A successful deletion also switches off the later scan-edit step, which would otherwise look
    // for these files again.
    if (out.code == TskErr_OK) state.deleteContentScanEdit = true;
    state.isNotShowFinishedMsg = true;
    return out;
}

// Changes no files and no state, and no path through it asks for a reply. Paths that no longer
// exist are filtered out, so the file manager may be requested with an empty list.
SendToChangeOutcome applySTQBOExitClose(const QVariant& userInfo) {
    SendToChangeOutcome out;
    out.hasReply = false;
    const QVariantMap info = userInfo.toMap();
    const auto files = textsOf(info, "FilePath");
    const QVariant open = info.value(QStringLiteral("IsOpenInFinder"));
    if (!files || !plist::variantIsNumber(open) || plist::variantAsInteger(open) != 1) return out;
    for (const QString& f : *files)
        if (QFileInfo::exists(f)) out.filePaths << f;
    out.show = SendToChangeOutcome::Show::FileManager;
    return out;
}

} // namespace qv::reg
