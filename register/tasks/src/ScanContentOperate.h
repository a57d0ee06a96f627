#pragma once

// The file side of a scan: the check of a content's record, the plan that puts its files into
// their managed folders and its save folder (run with the store change through the file journal),
// the save of scans that are not registered, and the undo of finished contents.

#include "ScanToFolderRecords.h"
#include "TaskInfoFromDazu.h"
#include "TaskInfoScan.h"

#include "register/files/ContentLock.h"
#include "register/files/Errors.h"
#include "register/files/FileHandler.h"
#include "register/files/FileJournal.h"
#include "register/files/FileTransaction.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qv::reg {

struct ActionInfo_TYPECHANGE;

// The engine's journal in the shared store; null when the store cannot be opened.
FileJournal* engineJournal();
// Deletes the rows of the engine's journal left done by a batch (FileTransaction::setCloseDeferred);
// nothing when the journal was never opened.
void flushEngineJournal();

// Whether a file action can start on its request's record with the engine's journal: the code to
// report when it cannot (ActErr_InfoError without the record, ActErr_DBCoreDataError without the
// journal), else ActErr_OK.
inline ActionErr fileActionReady(const ActionInfoPtr& record, const FileJournal* journal) {
    if (!record) return ActErr_InfoError;
    return journal ? ActErr_OK : ActErr_DBCoreDataError;
}

// The file side of a home copy: the new files (in the source's store order), the source's list and
// content id. Nothing is on disk until the plan runs.
struct CopyContentResult {
    ActionErr actionErr = ActErr_OK;
    QStringList filePaths;
    std::optional<QStringList> srcFilePaths;
    std::optional<QString> srcContentID;
    bool isBookmark = false;
};
// The file side of a title change: the files renamed (old full paths) and their new names, in
// store order; each new name lies in the folder of its old path.
struct RenameContentResult {
    ActionErr ErrorCode = ActErr_OK;
    QStringList currentObjIDOldFilePaths;
    QStringList currentObjIDNewFileNames;
    std::optional<QString> currentContentID;
};
// The file side of a home move: the files where they are and where the plan puts them.
struct MoveContentResult {
    ActionErr actionErr = ActErr_OK;
    std::optional<QStringList> originFilePaths;
    QStringList filePaths;
};

// The planning of a scan-to-folder change of registered contents: the plans of the contents whose
// title or folder changes, and the files to show afterwards (request order, dropped files left out).
struct ScanToFolderPlan {
    ActionErr actRes = ActErr_OK;
    STFMoveList moveDataDic;
    QStringList filePathsNeedOpen;
};

// The files of an office scan's hand-over to its helper.
class OfficeOperate {
public:
    // The document the helper is to make of the record's scanned PDF: {"SrcPath": the PDF,
    // "DesPath": the title with `ext` in the record's save folder, numbered "_001", "_002", ...
    // past the names in use there and in `usedNames`}.
    static std::pair<ActionErr, QVariantMap>
    getPDFToTmpNewName(const ActionInfo_SCAN& actionInfo, const QStringList& usedNames, const QString& ext);
};

class ContentOperate {
public:
    // ---- a browser-started scan's results for the web service ----
    // Places every result file of the contents in the web-service folder (the first record's
    // `_sdkSaveFolderPath`; a new hand-over folder when it is empty) as a hard link, else a copy,
    // named by title and serial or the record's custom naming, and records each in `imgSDKPath`. A
    // failure removes what this call placed.
    static TaskError copyFileToSDKFolder(const std::vector<ActionInfoScanPtr>& actionInfos);
    // ---- what a send-to program reports back after a scan ----
    // Checks a scan-to-folder change of registered contents against the store and the disk and
    // plans where the files of every content whose title or folder changes go; changes nothing.
    static ScanToFolderPlan getScanToFolderDataValue(const QList<STFContentData>& actionDataInfo);
    // Carries the change out: the files move to their planned names with the store change through
    // the file journal (dropped files and the managed folders of contents that leave the store go
    // after the commit), bookmarks follow files outside the managed folders, the home application
    // hears of the change. The reply holds "isFileRegisterToDazu" and "newFilePaths".
    static std::pair<TaskError, QVariantMap>
    saveScanToFolderChange(const QList<STFContentData>& actionDataInfo);
    // The contents of a scan whose send-to program was cancelled leave the store with their files
    // and managed folders.
    static TaskError cancelScanToXXX(const QStringList& contentIDs);
    // Saved files of a scan that registered nothing, into a folder the store manages: each changed
    // file under its title's next free serial. The reply holds "newFilePaths".
    static std::pair<TaskError, QVariantMap> STFSaveFolderDBReg(const QList<STFDBNotRegInfo>& dataInfos);
    // The same into a folder outside the store: the chosen name is kept, a file already there is
    // replaced (and put back when a later copy fails), names can be swapped; a name the store
    // registers there is numbered. The originals go only once every copy succeeded.
    static std::pair<TaskError, QVariantMap>
    saveScanToFolderChangeDBNotReg(const QList<STFDBNotRegInfo>& dataInfos);
    // Deletes each saved file that exists; always TskErr_OK.
    static TaskError cancelScanToXXX_NotRegister(const QStringList& savedFilePaths);
    // Plans a scan-to-home change: every content, changed or not; a new title renames the files in
    // their save folder under the title's next serials.
    static std::pair<ActionErr, STQVDazuMoveList>
    getSTQVDazuDataValue(const QList<STQVDazuDataInfo>& actionDataInfo);
    // Carries it out with the store change (titles, statuses, receipt information) through the journal.
    static TaskError saveSTQVDazuChange(const QList<STQVDazuDataInfo>& actionDataInfo,
                                        const QString& saveFolderPath);

    // The record is complete and usable: fields, naming, application path, save folder and pages.
    static ActionErr checkScanValue(ActionInfo_SCAN& info);
    // Plans every file of the record into `t` and rewrites the record's paths to their places.
    // Folders the files go into are made here; nothing else changes until the plan runs.
    // The page files reach the save folder as copies under the title's next serials (a scan's
    // working files) or moved there under them (files saved earlier elsewhere); with either of the
    // last two, files already in the save folder stay where they are. `highestSerial` receives the
    // title's highest serial in the save folder once the plan has run (for SerialMemo).
    enum class SavedPages { Copy, Move, InPlace };
    static ActionErr planAllFileFromScan(ActionInfo_SCAN& info, FileTransaction& t,
                                         SavedPages savedPages = SavedPages::Copy,
                                         int64_t* highestSerial = nullptr);
    // The record of a content of the older scan manager names its content, pages and an existing
    // save folder.
    static ActionErr checkManagerConnectValue(const ActionInfo_SCAN& info);
    // Plans the files of a content of the older scan manager into `t` under the manager's naming
    // (`fileNameInfo`: "FileNameType", "FileNameHead", "FileNameDigit"): each page file into the
    // save folder, its thumbnails into the managed folder. The record's paths and `_title` become
    // the new ones; ActErr_InfoError for unusable naming, before anything is planned.
    static ActionErr addAllFileFromQVMScan(ActionInfo_SCAN& info, const QVariantMap& fileNameInfo,
                                           FileTransaction& t);
    // The title of a content of the older scan manager: the head (type 3) or the current date in
    // the format of the type (0, 1, 2); none for unusable settings.
    static std::optional<QString> getManagerConnectTitle(const std::optional<QString>& fileNameHead,
                                                         int64_t fileNameType, int64_t fileNameDigit);
    // The record of a type change with new page images names its companions, pages and content.
    static ActionErr checkTypeChangeWithRawValue(const ActionInfo_TYPECHANGE& info);
    // Plans the new content of a type change with new page images into `t`: the profile and the
    // result file, raw sheets by sheet number and side, crop then book files by one counter,
    // thumbnails, and the page files into the save folder under the old title's next serials.
    // The record's paths become the places; folders the files go into are made here.
    static ActionErr typeChangeWithRaw(ActionInfo_TYPECHANGE& info, FileTransaction& t);
    // Plans a book correction's new content ("_inContentID") into `t`: each page's plist (pointing
    // at the new places), thumbnail and, in the book form, raw page image and book model; the
    // first page's scan settings; the result files (one copy each in the raw folder's
    // "ResultFiles", one as a real file beside the source's files under the title's next
    // serials, into `filePaths`); in the crop form the source's raw page images. The record's
    // page paths become the places. Refused with ActErr_InfoError before anything is planned when
    // the record is incomplete or a raw page image is not named "<sheet>-<side>".
    static ActionErr BookCorrect(ActionInfo& info, FileTransaction& t, QStringList& filePaths);
    // Copies the document files into the save folder under free names (journalled, no store change).
    static ActionErr saveFileFromScan(ActionInfo_SCAN& info);
    // Plans the copy of a content ("_inFileID") into a folder ("_inDSTFolderID") as the content
    // "_inContentID": its files under the title's next serials, its managed folders copied and its
    // raw data linked. Folders the files go into are made here.
    static CopyContentResult copyContent(const ActionInfo& info, FileTransaction& t);
    // Plans the copy of a content's managed companions (profile, scan results, thumbnails and OCR
    // results copied, raw data linked) to the managed folders of `newID`; the folders are made here.
    static ActionErr planCompanionCopy(FileTransaction& t, const QString& srcID, const QString& newID);
    // Plans the move of a content's files into a folder under the title's next serials; the old
    // names go once the store change commits. ActErr_NoNeedToOperate: the files are there already.
    static MoveContentResult moveContent(const ActionInfo& info, FileTransaction& t);
    // Plans the renaming of every file of the content, in its own folder, after the new title and
    // the title's next serials there. Every file is checked before anything is planned.
    static RenameContentResult renameContent(const std::optional<QString>& contentObjID,
                                             const QString& newTitle, FileTransaction& t);
    // Plans a dropped file ("_inFile") into the folder "_inDSTFolderID" under a free name, with the
    // thumbnail of the new content "_inContentID"; a file that lies there unregistered stays where
    // it is. "_inFile" becomes the file's place.
    static ActionErr importContent_Drag(ActionInfo& info, FileTransaction& t);
    // The content's files in store order, "" for each file that is gone, and its content id.
    static ActionErr getEditContentFilePaths(const ActionInfo& info, QStringList& filePaths,
                                             QString& contentID);
    // The thumbnail made again from the first file that is left, when the first page changed;
    // the managed folders when no file is left.
    static ActionErr editContent(const QString& contentID, const QStringList& filePaths,
                                 bool isFirstJPGEdited);
    // Plans the removal of the content's raw files (bookmarks stay).
    static void deleteRawFiles(const QString& contentID, FileTransaction& t);
    // Gives up the book form of the content "_inObjectID": its page lists become cut-paper lists,
    // then its raw-data records and its raw images and book model files (".raw", ".dat") go
    // together; "_outFile" becomes the saved change. ActErr_OK without change for a content that
    // holds no book data.
    static ActionErr deleteBookRawData(ActionInfo& actionInfo);
};

// Writes the thumbnail of a page file (the first page of a PDF, or the picture, at most 256 on its
// longer side) to `jpegPath`; false when the file cannot be drawn.
bool writeThumbnail(const QString& filePath, const QString& jpegPath);
// Plans the thumbnail of a new content, made now from its first file, into its managed folder;
// false (logged) when the file cannot be drawn.
bool planThumbnail(const QString& filePath, const QString& contentID, FileTransaction& t);

// What undoing registered contents needs from the store: their files, read before the change.
struct RegisteredContents {
    QStringList contentIDs;
    QStringList registeredFilePaths;
};

class CancelOperate {
public:
    // Deletes each listed file that exists; failures are logged and skipped.
    static void cancelSavedFiles(const QStringList& savedFilePaths);
    // The content identifiers and file paths of the listed contents' saved changes.
    static RegisteredContents getCancelRegisteredContentInfos(const QVariantList& contentInfo);
    // Removes the contents from the store with their files and managed folders, together.
    static ActionErr removeRegisteredContents(const QVariantList& contentInfo,
                                              const RegisteredContents& contents,
                                              QVariantList* outContentInfo);
};

// Undo of a finished copy or move, each planned into the transaction that also undoes its store side.
class CancelOperateHome {
public:
    // The copy's files and its managed folders; nothing without a file list.
    static bool deleteFileAndManagedFile(const QString& contentID,
                                         const std::optional<QStringList>& filePathsAfterOp,
                                         FileTransaction& t);
    // The moved files back to their old names; nothing when the lists do not match.
    static bool cancelMoveContent(const std::optional<QStringList>& filePathsBefore,
                                  const std::optional<QStringList>& filePathsAfter, FileTransaction& t);
};

// A stored content's id and its files' full paths, by its object id; logged when the store has
// none.
std::optional<QString> contentIDOfObject(const QString& objID);
std::optional<QStringList> contentFilesOfObject(const QString& objID);
// The lock of the content a request's record names by `_inFileID` (trashed contents too), held
// while the action runs so that recognition of the same content waits; it locks nothing when the
// record names no stored content (the action reports that itself).
std::unique_ptr<ContentLock> lockContentOfRecord(const QVariant& parameter);

// `name` below `folder`; none for a name that would leave the folder.
std::optional<QString> checkedJoin(const QString& folder, const QString& name);
// A regular file or a real folder at the path; a symbolic link is neither.
bool isRegularFile(const QString& path);
bool isRealFolder(const QString& path);
// A file that could not be read or written is reported by where it lies: the network or a local
// volume (`path` is the file in question); every other code stays.
ActionErr fileErrorByPlace(ActionErr code, const QString& path);

// The highest serial `title` already uses in `folder` (-1: none) into `out`; `unreadable` when the
// folder cannot be read, ActErr_FileNameSuccessionFail for a serial below -1 (each logged).
// `plannedNames` are names earlier files of the same request will take there.
ActionErr titleSerialBase(const QString& title, const QString& folder, int64_t& out, ActionErr unreadable,
                          const QStringList& plannedNames = {});

// Bookmarks the files of a stored content that lies outside the managed folders, numbered by
// their positions from 1. The content stands already: a bookmark that cannot be made is logged and skipped.
void bookmarkPlacedFiles(const QStringList& filePaths, const QString& contentID);

// Removes the managed folders made for a content that are still empty (after an undone plan).
void removeEmptyManagedFolders(const QString& contentID);

class RollbackOperate {
public:
    // Removes what the web-service hand-off placed: each `imgSDKPath`, each content's ".vcf" (else
    // ".xml") file in the folder and the connection's result file; failures are logged.
    static void rollbackCopyFileToSDKFolder(const std::vector<ActionInfoScanPtr>& actionInfos,
                                            const QString& extResultFilePath);
    // Deletes the new files, then moves each backup (first) back to where it came from (second);
    // failures are logged and the next item follows.
    static void rollbackScanToFolderAction(const QStringList& filePathsAfterMove,
                                           const QList<std::pair<QString, QString>>* bakFilePathInfoDic);
    // Deletes the record's page files that lie directly in its save folder, then its managed files.
    static void rollbackScanAdd(const ActionInfo_SCAN& info, bool isCopyImageFile);
    // Deletes what a failed import of one content wrote: its managed folders and each listed path.
    static void rollbackImportFiles(const std::optional<QString>& newContentID,
                                    const std::optional<QStringList>& newFilePaths) {
        FileHandler::deleteImportedFiles(newContentID, newFilePaths);
    }
    // Makes the page lists named in `plistInfoDics` (file name to its former "Crop Mode") book
    // lists again.
    static void rollbackDeleteBookRawData(const QVariantMap& plistInfoDics, const QString& rawFolderPath);
};

// Whether `path` is a real folder (no symbolic link) strictly inside the engine's work folders, the
// only place a scan's working folder may be removed from.
bool isRemovableWorkingFolder(const QString& path);

} // namespace qv::reg
