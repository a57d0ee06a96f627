#pragma once

// The few store look-ups and changes the engine's shell makes: the recorded home folder and
// whether an identifier names a stored content. Every call answers "none" or false when the store
// cannot be opened.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "FeedbackInfo.h"
#include "OCRInfo.h"

#include "CardReceiptHints/CardRecords.h"
#include "CardReceiptHints/Receipt.h"

#include <QHash>
#include <QVariantList>
#include <QVariantMap>

namespace qv::reg {

struct RawDataInfo;
struct ActionInfo;
} // namespace qv::reg
namespace qv::db {
class QVContentMO;
class TransactionContext;
} // namespace qv::db
namespace qv::reg {

class DBController {
public:
    // The home folder recorded in the store, as a path.
    static std::optional<QString> getDazuFolderPath();
    // Records `path` as the home folder; false when the store refused.
    static bool createDazuFolder(const QString& path);
    // Gives a home folder record of an older store its place at the top of the folder tree.
    static bool listDazuFolderAtTopLevel();
    // True when the object identifier names a stored content.
    static bool isContentObjID(const QString& objID);
    // True when the folder is recorded as a user folder.
    static bool isUserFolderAdded(const QString& folderPath);
    // The identifiers of the trashed contents that belong to no collection, in fetch order; none
    // when there are none.
    static std::optional<QStringList> getAllObjIDsInTrash();

    // Facts of the content with the identifier, for its recognition; empty or none when there is
    // no such content.
    // The stored files in page order: the page files of a collection, else the content's file.
    static QStringList getFullPathsByContentID(const QString& contentID);
    static std::optional<QString> getScanDataPathByContentID(const QString& contentID);
    static std::optional<QDateTime> getScanDateByContentID(const QString& contentID);
    static std::optional<QString> getTitleByContentID(const QString& contentID);
    static std::optional<QString> getExtAppPathByContentID(const QString& contentID);
    // The content's stored recognition language; none when it has none.
    static std::optional<QString> getOcrLangInDB(const QString& contentID);
    static std::optional<int64_t> getProcessStatusByContentID(const QString& contentID);
    // The content's cloud-recognition flags and its data-sync state; 0 when unknown.
    static int64_t getContentAIStatus(const QString& contentID);
    static int64_t getDataSyncStatus(const QString& contentID);
    // The content's page count; 0 when unknown.
    static int64_t getTotalPagesByContentID(const QString& contentID);

    // The store's view of the folder at the path, for free names: the files of its contents that
    // are not in the trash (a collection's page files), by title, then its sub-folders not in the
    // trash. Empty when no folder is recorded there or the store is not open; throws when the
    // store fails.
    static RegisteredFolderItems getRegisteredFilePathsInFolder(const QString& folderPath);
    // The file names of those contents and the names of those sub-folders; throws as above.
    static QStringList getRegisteredFileNamesInFolder(const QString& folderPath);
    // True when a folder is recorded at the path.
    static bool isFolderInDB(const QString& pathInDB);
    // The index paths (file URLs) of the root folders: those without a parent that are no alias;
    // none when the store cannot be read.
    static std::optional<QStringList> getRootFolderURLs();
    // The raw-data records of every content, by content id: each file's path below the raw-data
    // folder ("AB/ABCD/<sheet>-<side>.raw") and its date; none when the store cannot be read.
    static std::optional<QHash<QString, std::vector<RawDataInfo>>> getRawDataDic();
    // Deletes the raw-data records of the content (the files stay); false when the store refused.
    static bool deleteContentRawDataBy(const QString& contentID);
    // The same, answering the saved changes as the user interface reads them: empty when nothing
    // was saved or the store refused.
    static QVariantMap deleteRawDataByContentID(const QString& contentID);
    // The same inside the caller's transaction (a journalled change's store step): `saved`
    // receives the saved changes once it commits.
    static void deleteRawDataByContentID(db::TransactionContext& t, const QString& contentID,
                                         QVariantMap& saved);
    // The deletion of the records inside the caller's transaction.
    static void deleteRawDataRecords(db::TransactionContext& t, const QString& contentID);
    // The recognition entries of the contents outside the trash whose summary or metadata
    // recognition is under way (an earlier run ended before it); empty when none or the store
    // cannot be read.
    static std::vector<OCRInfoPtr> getAllOCRingContentOCRInfos();
    // The contents outside the trash whose feedback an earlier run left unfinished, as feedback
    // entries without batch; empty when none or the store cannot be read.
    static std::vector<FeedbackInfoPtr> getAllFeedbackContentInfos();
    // The span of `days` days (as a rule negative) that ends at the start of tomorrow: from the
    // start of the day `days` days after tomorrow, in local time; both absent when out of range.
    static std::pair<std::optional<QDateTime>, std::optional<QDateTime>>
    getDateRange(int64_t days, const QDateTime& now = QDateTime::currentDateTime());
    // The business cards, or the receipts with the given phone number (none: those without one),
    // created in the span of getDateRange(), from a scan, fully processed, outside the trash and
    // not being synchronised, newest first; none when the store cannot be read.
    static std::optional<QStringList>
    getLatestBusinessCardIds(int64_t days, const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<QStringList>
    getLatestReceiptIds(int64_t days, const std::optional<QString>& currentReceiptPhoneNumber,
                        const QDateTime& now = QDateTime::currentDateTime());
    // A suggestion of the card and receipt hints library written into the stored card: company,
    // its reading, address, e-mail and website, each only when the suggestion has text for it (a
    // field it lacks keeps the stored text). A receipt takes the suggested vendor and, when given,
    // its reading; nothing without a vendor. Failures are logged.
    static void updateBusinessCard(const std::optional<QString>& contentId,
                                   const std::shared_ptr<crh::BusinessCard>& suggestedCardInfo);
    static void updateReceipt(const std::optional<QString>& contentId,
                              const std::shared_ptr<crh::Receipt>& receipt);
    // The data-sync state of the contents becomes `status`; the saved changes, none on failure.
    static std::optional<QVariantMap> updateDataSyncStatus(const QStringList& contentIDs, int64_t status);
    // The contents outside the trash, and outside any collection, whose cloud recognition is under
    // way, as the user interface reads them; none when the store cannot be read.
    static std::optional<QVariantList> getDatasInAIOCR();
    // Ends the cloud recognition of the contents as failed: the error flags become the default
    // error and the process status loses the cloud step (finished when nothing is left). The saved
    // changes as the user interface reads them; none when nothing was saved or the store failed.
    static std::optional<QVariantMap> reSetAIContentStatus(const QStringList& contentIDs);
    // ---- recognition state (a re-recognition asked by the home application) ----
    // The recognition entry of the content: its id, type, invoice and data-sync flags and its
    // settings; none when there is no such content or it is not one that is recognised.
    static OCRInfoPtr getOCRInfoByObjID(const std::optional<QString>& objID);
    // The content's recognition language and its process status, by object id; none when the id is
    // absent or names no content, or the content has none.
    static std::optional<QString> getOCRLang(const std::optional<QString>& objID);
    static std::optional<int64_t> getProcessStatusByObjID(const std::optional<QString>& objID);
    // Whether the content's summary or metadata recognition is under way (a title extraction alone
    // is none): by the object id when given, else by the content id (no match: false); none when
    // neither is given. Contents in the trash answer too.
    static std::optional<bool> isContentOCRing(const std::optional<QString>& objID,
                                               const std::optional<QString>& contentID);
    // The recognition entry of the content (in the trash or not) while its recognition is under
    // way; none otherwise.
    static OCRInfoPtr getOCRingContentOCRInfoByContentID(const QString& contentID);
    // Sets the content's process status to exactly `status` and its language to `langCode`; the
    // saved change, none when nothing was saved.
    static std::optional<QVariantMap> reRecogSetStatusAndOCRLang(const std::optional<QString>& objID,
                                                                 int64_t status, int64_t langCode);
    // Clears the cloud recognition error flags of those contents that have one; the saved changes,
    // empty when nothing needed it, none when the store failed.
    static std::optional<QVariantMap> resetAIPDFStatusFromError(const QStringList& contentIDs);
    // The cloud recognition flags become `aiStatus` (none: the old ones without the errors), the
    // process status `contentStatus` (none: untouched).
    static std::optional<QVariantMap> resetAIPDFContentStatus(const QStringList& contentIDs,
                                                              std::optional<int64_t> aiStatus,
                                                              std::optional<int64_t> contentStatus);
    // getDatasInAIOCR() for the contents in the folder or below it (letter case aside).
    static std::optional<QVariantList> getAIingDatasUnderFolder(const QString& folderPath);
    // ---- edited files ----
    // True when a file of the content (a page file of a collection) differs in size or date from
    // what the store recorded; a file gone or a record without a date counts as unchanged.
    static bool fileBeEdited(const std::optional<QString>& fileID);
    // Records the PDF's size, date and page count for the content when they differ: 1 updated,
    // 0 nothing to do or no such content, -1 no PDF content, no file or a store failure.
    static int editPDFContent(const QString& contentID, const QString& pdfFilePath);
    // Hands these look-ups and the recorded home and root folders to the file layer.
    static void installStoreNameLookups();

    // ---- content look-ups (read-only; none when nothing matches or the store cannot be read) ----
    // The content id of the content the object id names; none in the trash when `isIgnoreTrash`.
    static std::optional<QString> getContentIDByObjID(const QString& objID, bool isIgnoreTrash);
    static std::optional<QString> getObjIDByContentID(const QString& contentID);
    static std::optional<QString> getObjIDByFolderID(const QString& folderID);
    // The content's files in page order; a bookmark that no longer resolves gives "".
    static std::optional<QStringList> getContentFullPathsByObjID(const QString& objID);
    // The file list and the content's dictionary for the user interface, read together.
    static std::optional<std::pair<QStringList, QVariantMap>>
    getContentFilesAndDicInfoByObjID(const QString& objID);
    static std::optional<QStringList> getFileNamesByContentID(const QString& contentID);
    static std::optional<QVariantMap> getDicInfoByContentID(const QString& contentID);
    // The store's document type (1 document, 2 photo, 3 business card, 4 receipt) and file type (1
    // PDF, 2 JPEG, 3 JPEG collection, 4 other); none for a stored value outside 1 to 4.
    static std::optional<int64_t> getContentTypeByContentID(const QString& contentID);
    static std::optional<int64_t> getContentFileTypeByContentID(const QString& contentID);
    static int64_t getDocTypeStatusByContentID(const QString& contentID);
    // The stored document type as it is, and the content id.
    static std::pair<std::optional<int64_t>, std::optional<QString>>
    getContentInfoByObjID(const std::optional<QString>& objID);
    // The object ids of the inserted contents of saved changes that are no pages of a collection.
    static QStringList getContentObjIDsByDicInfo(const QVariantMap& dic);
    // The file list of a content inside the caller's store access.
    static QStringList getAllFilesInMO(const db::QVContentMO& contentMO);
    // The sheets behind a content: its raw page records by sheet number (a one-sided sheet is
    // one), 1 when it has none.
    static int64_t sheetCountOfRawData(const db::QVContentMO& contentMO);
    // `results` with "CONTENTS" set for the contents, in order: titles, kind, files and counts
    // of each; unchanged (logged) when one id names no content, "CONTENTS" empty without a store.
    static QVariantMap getSDKResultData(QVariantMap results, const QStringList& objIDs);
    // The store's option lists of these kinds ("Vendor", "TaxType", ...), each a list of option
    // dictionaries; a kind the store cannot list is left out, everything without a store.
    static QVariantMap getOptionLists(const QStringList& kinds);

    // ---- folder queries ----
    enum class FolderKind { normal, alias, hasAlias };
    // "folderType", "folderId" and "indexPath" (a path without the trailing "/").
    static std::optional<QVariantMap> getFolderDicInfoByObjID(const QString& objID);
    static std::optional<QString> getFolderPathByObjID(const QString& objID);
    static std::optional<QVariantMap> getAliasFolderDicInfoByRootID(const QString& folderID);
    // The id of the folder registered at the path (letter case aside), outside the trash.
    static std::optional<QString> getFolderId(const QString& folderPath);
    static FolderKind getFolderKind(const std::optional<QString>& objectID);
    // The folder type of the content's folder; -1 when it has none. Throws DBFacadeError (27)
    // when the store cannot be read.
    static int64_t getFolderTypeByContentID(const QString& contentID);
    // The path and the paths of every registered folder below it, each once.
    static QStringList getAllFolders(const QString& folderPath);
    // The registered folders at or below the folder URL (letter case aside), outside the trash.
    static std::optional<QStringList> getAllSubFolders(const QString& underURL, bool isIgnoreAlias);
    // The longest registered path at or below the folder; the path itself when there is none.
    static QString getFolderMaxPath(const QString& folderPath);
    // The paths of the top-level items; an alias by the folder it points to.
    static QStringList getAllTopLevelFolder();
    struct FolderContents {
        std::optional<QStringList> strContentIDs; // none when empty
        QList<bool> bScanedArrs;
        QVariantList dicInfos;
        QList<int64_t> contentDocType;
    };
    static FolderContents getAllContentIDsInFolder(const std::optional<QString>& objID,
                                                   const std::optional<QString>& folderPath,
                                                   bool isSkipTrashData);
    static std::optional<bool> isContentInDirectoryView(const QString& objID);

    // ---- user folders and bookmarks ----
    using BookmarkList = QList<QHash<QString, QString>>;
    // The bookmarked contents outside every folder: "Path" the file each bookmark resolves to,
    // "fileID" the content's object id (once per page of a collection). The store is read first,
    // the bookmarks resolved after, so no disk access holds the store. None when the store failed.
    static std::optional<BookmarkList> getAllBookmarkFiles();
    // The folder tree of a new user folder ("_inPath", as the walk describes it) in one
    // transaction, with its top-level alias last in the sidebar: the saved changes, the folder ids
    // created (the alias's last) and the object ids of root folders hung below it. Empty after a
    // failure (nothing was kept).
    struct UserFolderRecords {
        QVariantMap outfolder;
        QStringList addContentIDs;
        QStringList modifyObjIDs;
    };
    static UserFolderRecords addUserFolder_Folder(const ActionInfo& info, bool isNetWorkPath,
                                                  const std::optional<QVariantMap>& folderDicInfo);
    // One file of a new user folder ("Path", "fileID") as a document of its directory's folder, or
    // the bookmarked content of the file moved into that folder. Empty after a failure.
    struct UserFileRecord {
        QVariantMap outfile;
        QString addContentID;
        bool isNeedOCR = false;
    };
    static UserFileRecord addUserFolder_Files(const QVariantMap& fileDic, int64_t ocrLang,
                                              const std::optional<QString>& bookmarkObjID);
    // The contents a user folder's release concerns (content id to {"DocType"}), without those of
    // the user folders nested in it.
    static QVariantMap getRemoveUserFolderInfos(const QString& folderObjID);

    // ---- folders changed outside the suite ----
    // What the store holds at and below a root folder (not the trash): every folder path (the
    // root's first) and file path, the folders below it by folder id, and each content's files.
    // Empty when no folder is recorded there; none when the store cannot be read.
    struct SyncRecords {
        int64_t rootType = 0; // the root's folder type (3: on a network share)
        QStringList folderPaths;
        QStringList filePaths;
        std::vector<std::pair<QString, QString>> folders;      // (folder id, path)
        std::vector<std::pair<QString, QStringList>> contents; // (content id, files)
    };
    static std::optional<SyncRecords> getSyncRecordsUnder(const QString& rootPath);
    // Deletes the folder of the id with everything below it and the aliases pointing into it: the
    // folder ids deleted and the saved changes. Throws DBFacadeError (27).
    struct DeletedFolder {
        QStringList deletedIDs;
        QVariantMap outValue;
    };
    static DeletedFolder deleteFolder(const QString& folderID);
    // Deletes the content of the id with its pages and records; the saved changes. Throws
    // DBFacadeError (27).
    static QVariantMap deleteContentByContentID(const QString& contentID);
    // ---- user-data export and import ----
    // The store's version (its version record); 0 when there is none or no store.
    static double getDBVersion();
    // The root folders ("indexPath", "folderType", "folderId"); none when the store cannot be read.
    static std::optional<QVariantList> getAllRootResultsInfo();
    // True when the folder lies outside every root folder (of `rootResults`, else the store's);
    // true as well when the store cannot say.
    static bool isOutManaged(const QString& saveFolderPath,
                             const std::optional<QVariantList>& rootResults = std::nullopt);
    // Everything the store knows of the content as the archive's content record; none for no such
    // content, a kind outside 1 to 4 or a store failure.
    static std::optional<QVariantMap> getContentInfoFromDB(const QString& contentID);
    // The folder (an alias: the folder it stands for) and every folder below it, depth first with
    // sub-folders in ascending location order, each with the contents lying directly in it, and
    // their ids. Both none when the store fails, a folder lacks its id or name, or a folder id
    // comes twice; both empty for no such folder.
    struct ExportDatas {
        std::optional<QVariantList> folderInfoDics;
        std::optional<QStringList> contentIDs;
    };
    static ExportDatas getExportDatasInFolder(const std::optional<QString>& folderObjID);

    // The import's table of placed folders: each exported folder's record under its old id.
    struct ImportFolders {
        int64_t OldExportFolderMaxPathLength = 0;
        QHash<QString, IMPED_FolderInfo> folders;
        QString description() const;
    };
    // What one import step recorded (none: nothing) and the saved changes of its transaction.
    struct ImportStep {
        std::optional<IMPED_FolderInfo> record;
        QVariantMap DBResult;
    };
    // Each throws DBFacadeError ("DB CoreData Error", 27) after removing what it created on disk.
    static ImportStep importData_rootFolder(const std::optional<QString>& desObjId,
                                            const std::optional<QString>& desFolderPath,
                                            const QString& oldFolderId, const QString& newFolderId,
                                            const QString& oldFolderName, bool isMerge,
                                            const QVariantList& rootResults,
                                            const ImportFolders& foldersDicInfo);
    static ImportStep importData_childFolder(const QString& oldFolderId, const QString& newFolderId,
                                             const QString& oldFolderName, const QString& oldParentFolderId,
                                             bool isContinue, const QVariantList& rootResults,
                                             const ImportFolders& foldersDicInfo);
    static ImportStep importData_Repair_ParentFolder(const QString& oldFolderId, const QString& newFolderId,
                                                     const QString& newFolderPath,
                                                     const QVariantList& rootResults,
                                                     const ImportFolders& foldersDicInfo);
    // Registers one content of the archive in its new folder; (saved changes, none after a failure;
    // the labels that could not be attached).
    static std::pair<std::optional<QVariantMap>, QStringList>
    importData_singleContent(const QVariantMap& contentJsonDatas, const QString& newFolderID,
                             const QString& newContentID, const QStringList& filepaths,
                             int64_t needImportMetaInfo, const std::optional<QDateTime>& importDate);
};

// A facade look-up the store could not answer.
struct DBFacadeError : std::exception {
    QString domain;
    int code;
    QByteArray text;
    DBFacadeError(QString d, int c) : domain(std::move(d)), code(c), text(domain.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
};

} // namespace qv::reg
