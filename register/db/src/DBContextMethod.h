#pragma once

// The operations on content records that run inside the caller's transaction: recognition results
// written into a content, the common attributes of every new content record, and contents kept as
// a set of JPEG files (one collection record for the set and one page record per file below it,
// in page order). None opens, saves or rolls back a transaction.

#include "ContentFileAttributes.h"
#include "OcrResults.h"
#include "TaskInfoScan.h"

#include "register/files/FolderMerge.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/TransactionContext.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace qv::reg {

struct ContentRecord;

// What a folder-tree registration made: the record of its top folder (none when nothing was
// registered), the folder ids of the records it created and the object ids of the existing
// records it hung below a new parent.
struct FolderTreeRecords {
    std::shared_ptr<db::QVFolderMO> folder;
    QStringList addContentIDs;
    QStringList modifyObjIDs;
};

class DBContextMethod {
public:
    // ---- Folder trees rearranged (inside the caller's transaction) ----
    // Moves folder `srcObjID` below `dstObjID`, or merges it into the sub-folder of its name there
    // (not one in the trash; the last of several), applying the renames of the move on disk. The
    // (from, to) folder ids of the records merged into others and deleted, innermost first.
    static QList<std::pair<QString, QString>> moveSubItems(const QString& srcObjID, const QString& dstObjID,
                                                           db::TransactionContext& t,
                                                           const std::optional<MergeList>& folderMergeResults,
                                                           bool isCaseSensitive);
    // The same for records at hand (new ones of the running transaction among them).
    static QList<std::pair<QString, QString>> moveSubItems(const std::shared_ptr<db::QVFolderMO>& S,
                                                           const std::shared_ptr<db::QVFolderMO>& D,
                                                           db::TransactionContext& t,
                                                           const std::optional<MergeList>& folderMergeResults,
                                                           bool isCaseSensitive);
    // The content (or each page of a collection) takes the file name the move on disk gave it.
    static void moveFolder_ChangeFileName(db::TransactionContext& t, db::QVContentMO& fileMO,
                                          const std::optional<MergeList>& folderMergeResults);
    // Deletes the sidebar aliases of root folders at or inside the folder and renumbers the others
    // from 1. Never throws; a failure is logged.
    static void deleteAliasInFolder(db::TransactionContext& t, const QString& objectID);
    // Every content and every folder below the folder (not the folder itself), depth first;
    // `skipFolderMO` and what lies below them are passed over.
    static std::pair<std::vector<std::shared_ptr<db::QVContentMO>>,
                     std::vector<std::shared_ptr<db::QVFolderMO>>>
    enumerateFolderMO(db::QVFolderMO& parentFolderMO,
                      const std::vector<std::shared_ptr<db::QVFolderMO>>& skipFolderMO = {});

    // ---- Home folder change (inside the caller's transaction) ----
    // The folder registered (or built between its root and it) at `newRootFolderPath` becomes the
    // home folder record, keeping its id, contents and sub-folders; everything else of the old home
    // and the old home record go. (label object ids, deleted folder ids, deleted content ids).
    struct Parent2ChildRecords {
        QStringList tagIDs, delFolderIDs, delContentIds;
    };
    static Parent2ChildRecords changeRoot_Parent2Child(db::TransactionContext& t, db::QVFolderMO& oldFolderMO,
                                                       const QVariantList& rootResults,
                                                       const QString& newRootFolderPath);
    // The old home record becomes a sub-folder, named after its directory, of the folder
    // registered for its parent directory (the new home tree).
    static void changeRoot_Child2Parent(db::TransactionContext& t, db::QVFolderMO& oldFolderMO);
    // "indexPath", "folderType" and "folderId" of every root folder record (no parent, no alias).
    static QVariantList rootResults(db::TransactionContext& t);

    // ---- Folder records by location (inside the caller's transaction) ----
    // The directory URL text that identifies the folder record of a path.
    static QString folderURLOf(const QString& folderPath);
    // The folder records outside the trash registered at the directory URL, compared exactly;
    // passes the store's failure on.
    static std::vector<std::shared_ptr<db::QVFolderMO>> searchFolderByUrl(const QString& directoryURL,
                                                                          db::TransactionContext& t);
    // The record of the folder, made with the missing records between it and the root folder (of
    // `rootResults`: "indexPath" and "folderType" of each root) that contains it; none when no
    // root contains it or the store fails.
    static std::shared_ptr<db::QVFolderMO>
    getCurrectFolderMO(const QString& folderPath, const QVariantList& rootResults, db::TransactionContext& t);
    // The records of a directory tree as the folder walk describes it, without its files; another
    // root folder inside the tree keeps its record and gets the new parent. Never throws: a
    // failure is logged and ends the registration with what it made so far.
    static FolderTreeRecords addAllFolders(const QString& childfolderPath,
                                           const std::shared_ptr<db::QVFolderMO>& parentFolderMO,
                                           db::FolderType folderType,
                                           const std::optional<QVariantMap>& folderDicInfo,
                                           db::TransactionContext& t);
    // The records of a directory tree and one content record per file ("fileID" its content id;
    // `registerFileAttr` by "fileID" gives pages, type, uniform type and whether recognition is
    // still to run); a file that already has a record (one bookmark entry of its path) moves into
    // its new folder instead. The files after one that is gone are not registered. Passes the first
    // failure on.
    static std::shared_ptr<db::QVFolderMO>
    addAllSubItems(const QString& childfolderPath, const std::shared_ptr<db::QVFolderMO>& parentFolderMO,
                   db::FolderType folderType, const std::optional<QVariantMap>& folderDicInfo,
                   db::TransactionContext& t, std::optional<int64_t> ocrLang,
                   const std::optional<QVariantMap>& registerFileAttr,
                   const std::optional<QList<QHash<QString, QString>>>& bookMarkInfoDics);

    // Each changes the content in one update of `t` and passes the store's failure on.
    static void OCRContent_Document(db::TransactionContext& t, const ExtractResult& result,
                                    const QString& lang, const std::shared_ptr<db::QVDocumentMO>& content,
                                    OCRSource source, bool isNewContent, const SearchablePdfFacts& pdf);
    static void OCRContent_Card(db::TransactionContext& t, const ExtractResult& result, const QString& lang,
                                const std::shared_ptr<db::QVBusinessCardMO>& content, bool isNewContent,
                                const SearchablePdfFacts& pdf);
    static void OCRContent_Receipt(db::TransactionContext& t, const ExtractResult& result,
                                   const QString& lang, const std::shared_ptr<db::QVReceiptMO>& content,
                                   bool isNewContent, const SearchablePdfFacts& pdf);

    // The content (not one deleted in `t`) with the content id; none when there is none.
    static std::shared_ptr<db::QVContentMO> contentByContentID(db::TransactionContext& t,
                                                               const QString& contentID);

    // The attributes of the file at `path`; none when there is no file or they cannot be read.
    static std::optional<ContentFileAttributes> readFileAttributes(const QString& path);

    // Fills the common attributes of a new content record. `known` stands for the file at `path`
    // when the file is not in its place yet (a scan's files move after the store commits).
    static void createdefaultContentMOByPath(db::QVContentMO& mo, const QString& path,
                                             std::optional<int64_t> ocrLang, bool isSetAttr,
                                             bool isNewContent, int64_t isInvoice,
                                             const std::optional<ContentFileAttributes>& known = {});

    // Page records of a scan, in page order; entries without a file make none. `attributes`, when
    // given, holds the attributes of the page files in the order of the entries that name one.
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Document(const ActionInfo_SCAN& info, db::TransactionContext& t,
                               const ScanPageAttributes* attributes = nullptr);
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Photo(const ActionInfo_SCAN& info, db::TransactionContext& t,
                            const ScanPageAttributes* attributes = nullptr);
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Card(const ActionInfo_SCAN& info, db::TransactionContext& t,
                           const ScanPageAttributes* attributes = nullptr);
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Receipt(const ActionInfo_SCAN& info, db::TransactionContext& t,
                              const ScanPageAttributes* attributes = nullptr);
    // The scan form of the content type of the descriptor.
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection(const ActionInfo_SCAN& info, db::TransactionContext& t,
                      const ScanPageAttributes* attributes);

    // Page records of files, one for each path, in the same order.
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Document(const QStringList& paths, db::TransactionContext& t, int64_t ocrLang);
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Photo(const QStringList& paths, db::TransactionContext& t, int64_t ocrLang);
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Card(const QStringList& paths, db::TransactionContext& t, int64_t ocrLang);
    static std::vector<std::shared_ptr<db::QVContentMO>>
    addJpegCollection_Receipt(const QStringList& paths, db::TransactionContext& t, int64_t ocrLang);

    // The record's file attributes become those read from its file.
    static void applyFileAttributes(db::QVContentMO& mo, const ContentFileAttributes& attributes);
    // Hangs the pages below the collection in the given order and sums their pages and sizes; an
    // empty list changes nothing.
    static void setJPGCollectionMOAttri(db::QVContentMO& collection,
                                        const std::vector<std::shared_ptr<db::QVContentMO>>& srcMOs);
    // Renumbers the pages and re-totals the collection, leaving out `skipMOs` (which stay in the
    // collection). A collection without pages is left as it is.
    static void updateJPGCollection(db::TransactionContext& t, db::QVContentMO& contentMO,
                                    const std::vector<std::shared_ptr<db::QVContentMO>>& skipMOs = {});

    // ---- Contents of a user-data export archive (inside the caller's transaction) ----
    // The content record rebuilt from the archive's record of it: a single file as
    // `contentMainPath`, or the pages of a collection as `subItemPath`; labels only when
    // `needImportMetaInfo` is 1. Passes the store's failure on.
    struct ContentImport {
        std::shared_ptr<db::QVContentMO> contentMO;
        QStringList failedTags;
    };
    static ContentImport
    contentImport_document(db::TransactionContext& t, const std::shared_ptr<db::QVFolderMO>& folderMO,
                           const QString& contentMainPath, const QStringList& subItemPath,
                           const std::optional<QVariantMap>& contentDicInfo, const QString& contentID,
                           int64_t needImportMetaInfo, const std::optional<QDateTime>& importDate);
    static ContentImport contentImport_card(db::TransactionContext& t,
                                            const std::shared_ptr<db::QVFolderMO>& folderMO,
                                            const QString& contentMainPath, const QStringList& subItemPath,
                                            const std::optional<QVariantMap>& contentDicInfo,
                                            const QString& contentID, int64_t needImportMetaInfo,
                                            const std::optional<QDateTime>& importDate);
    static ContentImport contentImport_receipt(db::TransactionContext& t,
                                               const std::shared_ptr<db::QVFolderMO>& folderMO,
                                               const QString& contentMainPath, const QStringList& subItemPath,
                                               const std::optional<QVariantMap>& contentDicInfo,
                                               const QString& contentID, int64_t needImportMetaInfo,
                                               const std::optional<QDateTime>& importDate);
    static ContentImport contentImport_photo(db::TransactionContext& t,
                                             const std::shared_ptr<db::QVFolderMO>& folderMO,
                                             const QString& contentMainPath, const QStringList& subItemPath,
                                             const std::optional<QVariantMap>& contentDicInfo,
                                             const QString& contentID, int64_t needImportMetaInfo,
                                             const std::optional<QDateTime>& importDate);
    // The properties every kind shares; the failed label names. Never fails.
    static QStringList contentImport_SetProperty(db::TransactionContext& t, db::QVContentMO& filemo,
                                                 const QString& path, const ContentRecord& commonInfo,
                                                 const QString& contentID, int64_t needImportMetaInfo,
                                                 const std::optional<QDateTime>& importDate);
    // The archive's record of a content of the kind, read and made safe: titles cut to 64, a
    // language that is no number 99, numbers held to their ranges, "ScanProfile" one plain name
    // or empty.
    static ContentRecord archiveRecord(int64_t docType, const std::optional<QVariantMap>& contentDicInfo);
};

} // namespace qv::reg
