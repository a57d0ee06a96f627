#pragma once

// The operations on content records that run inside the caller's transaction: recognition results
// written into a content, the common attributes of every new content record, and contents kept as
// a set of JPEG files (one collection record for the set and one page record per file below it,
// in page order). None opens, saves or rolls back a transaction.

#include "ContentFileAttributes.h"
#include "OcrResults.h"
#include "TaskInfoScan.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"

#include <QStringList>

#include <vector>

namespace qv::reg {

class DBContextMethod {
public:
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

    // Hangs the pages below the collection in the given order and sums their pages and sizes; an
    // empty list changes nothing.
    static void setJPGCollectionMOAttri(db::QVContentMO& collection,
                                        const std::vector<std::shared_ptr<db::QVContentMO>>& srcMOs);
    // Renumbers the pages and re-totals the collection, leaving out `skipMOs` (which stay in the
    // collection). A collection without pages is left as it is.
    static void updateJPGCollection(db::TransactionContext& t, db::QVContentMO& contentMO,
                                    const std::vector<std::shared_ptr<db::QVContentMO>>& skipMOs = {});
};

} // namespace qv::reg
