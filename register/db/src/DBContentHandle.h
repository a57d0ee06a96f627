#pragma once

// The store side of a scan: a finished content becomes its content record (with its scan
// information, raw-data records, labels and folder link) inside the caller's transaction, and the
// contents of a cancelled or failed scan leave the store again. The bodies run inside the
// transaction of the file journal, so the store change and the placed files commit together.

#include "ContentFileAttributes.h"
#include "OcrResults.h"
#include "ScanToFolderRecords.h"
#include "TaskInfoScan.h"

#include "QVDBManager/TransactionContext.h"

#include "CardReceiptHints/CardRecords.h"
#include "CardReceiptHints/Receipt.h"
#include "Personalize/PersonalizeRecords.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace qv::reg {

struct ActionInfo;
struct ActionInfo_TYPECHANGE;

// A content request the store could not carry out: its domain and its action error code.
struct DBContentError : std::exception {
    static constexpr int kCoreData = 27;
    QString domain;
    int code = kCoreData;
    QByteArray text;
    DBContentError(QString d, int c) : domain(std::move(d)), code(c), text(domain.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
};

// A stored document as the file-name proposer takes it, and the folder whose naming rules it
// belongs to; either may be absent.
struct DocumentNamingInfo {
    std::optional<Personalize::DocumentInfo> document;
    std::optional<QString> folderId;
};

// What the registration needs to know of the files on disk, read before the transaction begins.
struct ScanFileFacts {
    int existingPageFiles = 0;
    std::optional<int64_t> fileSize;
    std::optional<QDateTime> fileCreateDate;
    std::optional<QDateTime> fileModifiedDate;
    std::optional<QString> uniformTypeId;
    // The save folder's chain up to the closest folder the store records (own path first), and
    // whether that folder is inside a root the store manages.
    QStringList folderChain;
    // With two or more page files: the attributes of each, in page order.
    ScanPageAttributes pageAttributes;
};

class DBContentHandle {
public:
    // Probes the files of the record; call before any transaction.
    static ScanFileFacts probe(const ActionInfo_SCAN& info);
    // Registers the content of a document, card, receipt or photo in `t`; `_outContent` receives
    // the saved changes once the transaction commits. False when the save folder lies outside every
    // folder the store records (the content then has no folder). Throws QVCoreDataError.
    static bool addContent(db::TransactionContext& t, ActionInfo_SCAN& info, const ScanFileFacts& facts);
    // Deletes the contents whose saved changes are listed and the labels no content uses any more;
    // appends one content dictionary per deleted content to `out`. Throws QVCoreDataError.
    static void removeContents(db::TransactionContext& t, const QVariantList& contentInfos,
                               QVariantList* out);
    // The store object ids of the inserted contents of saved changes.
    static QStringList insertedContentIDs(const QVariantMap& outContent);
    // The content identifiers and stored file paths of the inserted contents of saved changes, as
    // the store has them now.
    static std::pair<QStringList, QStringList> registeredFiles(const QVariantList& contentInfos);
    // Writes a recognition result into the content with the identifier (photos are left as they
    // are). The saved changes as the user interface reads them; none when the store is not open or
    // nothing was saved. Throws DBOcrResultError.
    static std::optional<QVariantMap> addContentOcrResult(const ExtractResult& result, const QString& lang,
                                                          const QString& contentID, OCRSource source,
                                                          bool isNewContent);
    // Ends the recognition state of the content (its process status becomes finished) unless
    // `mayFinish` is false. The saved changes as the user interface reads them; none when the
    // content is gone, the store is not open or nothing was saved. Throws DBOcrResultError.
    static std::optional<QVariantMap> finishOCRProcessStatus(const QString& contentID, bool mayFinish = true);
    // The whole process status of the content with the identifier becomes `status`. The saved
    // changes; none when the content is gone or nothing was saved. Throws DBOcrResultError.
    static std::optional<QVariantMap> setFeedbackStatus(const QString& contentID, int64_t status);
    // Every listed content but `selContentID` gets the process status `status`; one that was
    // synchronised is marked unsynchronised. Content id -> status for each listed id but
    // `selContentID`, also when the store is not open. Throws DBOcrResultError.
    static QVariantMap setAllContentStatus(const QStringList& contentIDs, const QString& selContentID,
                                           int64_t status);
    // The new content of a type change without raw data, made in `t` beside the old one (never
    // changed here) from the old record, the recognition result and the new files; `_outContent`
    // receives the saved changes. Throws DBContentError (27) when the old content is gone or a
    // record cannot be made.
    static void saveTypeChangeResultWithoutRaw(db::TransactionContext& t, ActionInfo_TYPECHANGE& info,
                                               const std::optional<ExtractResult>& result,
                                               std::optional<int64_t> lang, const QStringList& newFilePaths);
    // The attributes of the page files of a type change with new page images, one per page entry
    // (none where it names no file or the file is not there); read before any transaction.
    static ScanPageAttributes probeTypeChange(const ActionInfo_TYPECHANGE& info);
    // The new content of a type change with new page images, made in `t` beside the old one from
    // the record's (placed) pages and raw sheets; a collection for two or more page files.
    // `_outContent` receives the saved changes. False when the new content has no folder (its
    // files lie outside the managed folders). Throws DBContentError (27) when the old content is
    // gone or a record cannot be made.
    static bool saveTypeChangeResultWithRaw(db::TransactionContext& t, ActionInfo_TYPECHANGE& info,
                                            const ScanPageAttributes& facts);
    // Deletes the content (an old one of a finished type change) with its pages; its dictionary
    // form before the delete, or none when the store has no such content.
    static std::optional<QVariantMap> deleteTypeChangedContent(db::TransactionContext& t,
                                                               const QString& contentID);
    // The new contents of type-change batches that have not ended, each with the content it
    // replaces, kept in the store's file: a content joins its batch in the transaction that makes
    // it and leaves it in the one that ends the batch (the old contents deleted) or takes it back,
    // so a batch a kill interrupted is found at the next start. Throw the store's error.
    static void addToTypeChangeBatch(db::TransactionContext& t, const QString& oldContentID,
                                     const QString& newContentID);
    static void removeFromTypeChangeBatch(db::TransactionContext& t, const QStringList& newContentIDs);
    // The new contents of the batches that did not end; none when the store cannot be read.
    static std::optional<QStringList> unfinishedTypeChanges();
    // The new content of a page editor's result (the record's "_inContentID", "_inContentType",
    // "_inOCRLang", "_inDstContent"), made in `t` beside the sources of "_inSrcContents" from the
    // placed files: one file, or a collection of pages. `mainFacts` are the attributes of a
    // single file, read before any transaction. "_outNewContent" receives the saved changes.
    // False when the new content has no folder. Throw DBContentError (27).
    // Two A3 halves joined: the first source's folder; scan information and the invoice flag
    // only when every source has them.
    static bool A3Merge(db::TransactionContext& t, ActionInfo& info, const QStringList& filePaths,
                        const std::optional<ContentFileAttributes>& mainFacts);
    // Edited JPEG pages: labels, favourite flag, folder and note of the first source.
    static bool JPGEdit(db::TransactionContext& t, ActionInfo& info, const QStringList& filePaths,
                        const std::optional<ContentFileAttributes>& mainFacts);
    // A corrected book scan ("_inSrcContentID") as a new content: labels, favourite flag, folder,
    // note and outside-application path of the source; raw page records from the pages' raw
    // images, or the source's records moved over when there are none; scan information from the
    // first page's settings.
    static bool BookCorrect(db::TransactionContext& t, ActionInfo& info, const QStringList& filePaths,
                            const std::optional<ContentFileAttributes>& mainFacts);
    // The store object id of the content with the identifier; none when there is none.
    static std::optional<QString> getObjIDByContentID(const QString& contentID);
    // The document description and folder of a plain document that recognition found title or
    // date candidates on; both absent for any other content. Never throws.
    static DocumentNamingInfo getDocumentInfo(const QString& contentId);
    // The proposed names, then the document's earlier candidates, each once, become its three title
    // candidates; its title stays. The saved changes; none when nothing was saved. Never throws.
    static std::optional<QVariantMap> updateContent_DocumentTitle123(const QString& contentID,
                                                                     const QStringList& proposedFileNames);
    // A stored business card with its region option id, and a stored receipt with its OCR
    // language, as detached records of the card and receipt hints library; absent for any other
    // object. Never throw.
    static std::pair<std::shared_ptr<crh::BusinessCard>, std::optional<QString>>
    getCardInfo(const QString& objID);
    static std::pair<std::shared_ptr<crh::Receipt>, std::optional<QString>>
    getReceiptInfo(const QString& objID);
    // The same of the content with the identifier (the first found); absent unless every content
    // with it is a business card, or a receipt.
    static std::pair<std::shared_ptr<crh::BusinessCard>, std::optional<QString>>
    getCardInfoByContentID(const QString& contentID);
    static std::pair<std::shared_ptr<crh::Receipt>, std::optional<QString>>
    getReceiptInfoByContentID(const QString& contentID);
    // The one-line metadata text the search assistant keeps of a content (its title and the fields
    // of its kind), its OCR language and its content id; all absent for no content. Never throws.
    struct MetaInfoText {
        std::optional<QString> text, ocrLanguage, contentId;
    };
    static MetaInfoText getMetaInfo(const QString& objID);
    // Records the application the content was sent to ("reserveText1") unless it holds it already;
    // the saved changes, empty when nothing changed. Throws DBContentError: 12 for an identifier
    // that names no content, 27 when the store fails.
    static QVariantMap updateContentExtAppPath(const QString& appPath, const QString& fileID);
    // The contact fields of a stored business card in the contact exporter's keys; empty when the
    // content is no business card or the store is not open. Never throws.
    static QVariantMap getContactDic(const QString& contentID);

    // The home application's content search of the record: "_inSearch" (the query's dictionary
    // form; "SearchAPIVersion" 2 lets the store run the whole query, anything else runs its
    // predicates one by one and joins what they find) into "_outFiles", and the search
    // assistant's ids into "_outAIResults". `cancle` is asked while results are converted. Throws
    // DBContentError (27) when the query cannot be read or the store search fails; "_outFiles"
    // then stays as it was.
    static void searchFiles(ActionInfo& info, const std::optional<QStringList>& AIListIDs,
                            const std::function<bool()>& cancle);

    // Single flags and option lists of the home application's requests, each one store
    // transaction; "_outFile" or "_outMetas" receive the saved changes. Throw DBContentError (27)
    // and leave the store as it was.
    // "_inFileID" becomes a favourite or not ("_inFavorite"); nothing else of it changes.
    static void beFavoriteContent(ActionInfo& info);
    // "_inFileID" becomes an invoice or not ("_inInvoice"); a synchronised content's sync state
    // becomes `dataSyncStatus`; the content counts as modified now.
    static void beInvoiceContent(ActionInfo& info, int64_t dataSyncStatus);
    // The list manager's edits of the option lists ("_inListInfo"); no edits: nothing happens.
    static void fileListManager(ActionInfo& info);
    // A new option of kind "_inMetaOptionType" named "_inMetaName", below "_inMetaID" when that
    // names an option; an existing one of that name is kept.
    static void addContentMetaData(ActionInfo& info);
    // Removes the options of "_inMetaIDs" (kind to object ids) that nothing uses.
    static void delContentMetaData(ActionInfo& info);
    // The option lists of the kinds of "_inMetaOptionType" into "_outMetaInfos". Never throws.
    static void initContentMetaData(ActionInfo& info);
    // The attributes of the files the photo-date step rewrote (content object id to backup path to
    // the files replaced from it), read before the store change.
    static QHash<QString, ContentFileAttributes> probeRewrittenFiles(const QVariantMap& contentBackInfoDic);
    // The metadata edit of "_inMetaIDs" with the groups of "_inMetaInfoKind", all or nothing; the
    // contents named by `contentBackInfoDic`'s keys take their rewritten files' attributes (a
    // collection its totals). "_outMetas" receives the saved changes as a one-element list.
    static void editContentMetaData(ActionInfo& info, const std::optional<QVariantMap>& contentBackInfoDic,
                                    const QHash<QString, ContentFileAttributes>& rewrittenFiles);
    // The same edit inside the caller's transaction (the title edit's, with the files' renaming);
    // "_outMetas" receives the saved changes once it commits. Throws the store's error.
    static void editContentMetaData(db::TransactionContext& t, ActionInfo& info);
    // The options of those kinds beginning with "_inKeyWord", "_inLimitCount" at most, into
    // "_outMetaInfos". Never throws.
    static void searchMetaCandidates(ActionInfo& info);

    // ---- changes a send-to program reported after a scan (inside the file journal's transaction;
    // `saved` receives the saved changes once it commits; throw DBContentError (27)) ----
    // The planned contents take their titles and file names and move to the folder record of
    // their new directory (made below its root when missing); a content whose files left the
    // managed folders is deleted with the labels nobody uses any more, and then no photo date of
    // the call is applied. Photos take their dates and, unless rotated or with files dropped, the
    // attributes of their file as read before the change (`photoFiles`, by content id).
    // The content's scan record after the quick menu's choice: a new one with the chosen
    // application path, keeping the old one's date and scan-data path; the content is modified now.
    // `saved` gets the store's description of the change. False when no such content exists.
    static bool updateScanInfoAfterQM(db::TransactionContext& t, const QString& contentID,
                                      const QVariantMap& scanInfo, QVariantMap& saved);
    static void moveContentByContentID(db::TransactionContext& t, const STFMoveList& contentDataDics,
                                       const STFPhotoList& photoDateInfos, const QVariantList& rootResults,
                                       const QHash<QString, ContentFileAttributes>& photoFiles,
                                       QVariantMap& saved);
    // Each planned content takes its title, document-type status and receipt information, and its
    // new file names when the title changed.
    static void updateInvoiceInfo(db::TransactionContext& t, const STQVDazuMoveList& contentDataDics,
                                  QVariantMap& saved);
    // The contents with the ids leave the store with their pages and the labels nobody uses any more.
    static void deleteContentsByID(db::TransactionContext& t, const QStringList& contentIDs,
                                   QVariantMap& saved);

    // ---- files that appeared in registered folders (each one transaction of its own) ----
    // A document of the file "_inPath" in the folder of its directory, content id the import
    // record's "_inContentID"; "_outValue" and "_outIsNeedOCR" receive the outcome. Throws
    // DBContentError.
    static void fileSyncAddContent(ActionInfo& updateInfo, const ActionInfo& info);
    // One document of the JPEG pages "_inQvJpgsFilePaths" (in page order) named after their
    // ".qvjpgs" folder. Throws DBContentError.
    static void fileSyncAddContent_JPGCollection(ActionInfo& updateInfo, const QString& contentID);
    // The bookmarked content "_inBookmarkObjId" moves into the folder "_inBookmarkFolderPath".
    // Throws DBContentError.
    static void fileSyncAddContent_Bookmark(ActionInfo& updateInfo);
};

} // namespace qv::reg
