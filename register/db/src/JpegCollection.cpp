/*
 * Creates the content records for scanned or imported page images and keeps the totals of the
 * collections that hold them. The addJpegCollection functions pick a page kind and hand over to
 * scanPages or filePages, which build each page through makePage on top of the defaults from
 * createdefaultContentMOByPath. File facts can be read beforehand with readFileAttributes and
 * passed in, which spares the read while the transaction is open. The new pages belong to no
 * collection until setJPGCollectionMOAttri attaches them; updateJPGCollection recounts when some
 * pages are to be left out.
 */
#include "DBContextMethod.h"

#include "FileAttributes.h"
#include "FileNames.h"

#include "QVDBManager/Constants.h"
#include "QVLog/QVLog.h"
#include "register/files/FileUtility.h"

#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;
using Pages = std::vector<std::shared_ptr<QVContentMO>>;

// What sets the content types' pages apart.
struct PageKind {
    // Passed to TransactionContext::create, which has to return a QVContentMO for it; makePage
    // throws otherwise.
    QVEntityName entity;
    const char* name; // the log texts' stem
    // Name of the date attribute that exists for this kind. makePage fills it with the current
    // time.
    const char* dateKey;
    // Photos are stored with the no-OCR language, whatever language the caller passes.
    bool photo;
    // Only document pages receive an empty `documentMemo`.
    bool document;
};
constexpr PageKind kDocument{QVEntityName::document, "addJpegCollection_Document", "documentDate", false,
                             true};
constexpr PageKind kPhoto{QVEntityName::photo, "addJpegCollection_Photo", "photoDate", true, false};
constexpr PageKind kCard{QVEntityName::businessCard, "addJpegCollection_Card", "cardDate", false, false};
constexpr PageKind kReceipt{QVEntityName::receipt, "addJpegCollection_Receipt", "receiptDate", false, false};

// A missing date is written as null and not left out, so that applying new attributes also clears
// a date from before.
void setDate(ManagedObject& o, const char* key, const std::optional<QDateTime>& d) {
    o.setValue(QLatin1String(key), d ? QVariant(*d) : QVariant());
}

// One page record of the kind; `title` and `pages` are the page's own.
std::shared_ptr<QVContentMO> makePage(TransactionContext& t, const PageKind& kind, const QString& path,
                                      int64_t ocrLang, const std::optional<QString>& title, int64_t pages,
                                      qsizetype pageNumber,
                                      const std::optional<ContentFileAttributes>& known) {
    // The cast guards against an entity whose class is not a content. The error carries the entity
    // number and the kind's name, so the log shows which kind failed.
    auto page = std::dynamic_pointer_cast<QVContentMO>(t.create(kind.entity));
    if (!page) throw QVDB_ERROR(ErrorKind::makeParam(qlonglong(kind.entity)), QString::fromLatin1(kind.name));
    // isSetAttr is false, so fileType, uniformTypeId and processStatus are not set for a page. The
    // defaults also write a title from the file name and page number 1, so the page's own values
    // have to follow this call.
    DBContextMethod::createdefaultContentMOByPath(*page, path, ocrLang, false, false, 0, known);
    // nullopt is stored as null, while an empty string is stored as an empty title. filePages
    // passes the latter.
    page->setValue("title", title ? QVariant(*title) : QVariant());
    page->setValue("totalPages", qlonglong(pages));
    page->setValue("pageNumber", qlonglong(pageNumber));
    page->setValue("ocrLanguage", QString::number(kind.photo ? kNoOcrLanguage : ocrLang));
    page->setValue(QLatin1String(kind.dateKey), QDateTime::currentDateTimeUtc());
    if (kind.document) page->setValue("documentMemo", QString());
    return page;
}

// Turns scan entries into pages numbered from 1 without gaps. Missing scan data counts as an empty
// list and gives no pages, and an exception in one page abandons them all.
Pages scanPages(const PageKind& kind, const ActionInfo_SCAN& info, TransactionContext& t,
                const ScanPageAttributes* attributes) {
    QVLOG_INFO("%s Start", kind.name);
    Pages out;
    const ScanDataList entries = info._scanData.value_or(ScanDataList());
    // A single business card gets no page records; the caller receives an empty list, as it does
    // for a scan without entries. filePages has no such exception.
    if (kind.entity == QVEntityName::businessCard && entries.size() == 1) {
        QVLOG_INFO("%s End", kind.name);
        return out;
    }
    try {
        for (const auto& s : entries) {
            if (s->imgPath.isEmpty()) continue;
            std::optional<ContentFileAttributes> known;
            // The attributes are matched by the number of pages made so far, not by the entry's
            // position, so their list must leave out entries without an image. With paths p0,
            // empty and p2, the page for p2 uses attributes[1] and gets number 2. Where the list
            // is too short, the file is read instead.
            if (attributes && size_t(out.size()) < attributes->size()) known = (*attributes)[out.size()];
            out.push_back(makePage(t, kind, s->imgPath, info._ocrLanguage, info._title, s->totalPages,
                                   out.size() + 1, known));
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", kind.name, e.what());
        throw;
    }
    QVLOG_INFO("%s End", kind.name);
    return out;
}

// Plain files carry no scan data, so each one counts as a single page with an empty title, and its
// attributes are read from disk as its record is made.
Pages filePages(const PageKind& kind, const QStringList& paths, TransactionContext& t, int64_t ocrLang) {
    QVLOG_INFO("%s Start", kind.name);
    Pages out;
    try {
        for (const QString& p : paths)
            out.push_back(makePage(t, kind, p, ocrLang, QString(), 1, out.size() + 1, std::nullopt));
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", kind.name, e.what());
        throw;
    }
    QVLOG_INFO("%s End", kind.name);
    return out;
}

} // namespace

// Needs no transaction and touches no record, so it can run before one is opened. An empty path or
// a failed stat gives nullopt, not a half-filled result.
std::optional<ContentFileAttributes> DBContextMethod::readFileAttributes(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    ContentFileAttributes a;
    a.fileSize = st.st_size;
    a.fileSystemNumber = qint64(st.st_ino);
    a.fileModifiedDate = QFileInfo(path).lastModified();
    a.fileCreateDate = FileUtility::getPathCreateTime(path);
    a.uniformTypeId = getUniformTypeId(path);
    return a;
}

// Fills a new record with defaults for callers to override. `isSetAttr` also derives type, page
// count and OCR status from the file, and `isNewContent` takes the modification date from the file
// instead of the clock. Without `known` and without an existing file, the record gets no file
// name, title or type.
void DBContextMethod::createdefaultContentMOByPath(QVContentMO& mo, const QString& path,
                                                   std::optional<int64_t> ocrLang, bool isSetAttr,
                                                   bool isNewContent, int64_t isInvoice,
                                                   const std::optional<ContentFileAttributes>& known) {
    QVLOG_INFO("createdefaultContentMOByPath Start");
    mo.setValue("contentId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    for (const char* flag :
         {"isFavorite", "isFromQVCloud", "isHistory", "isImportContent", "isInTrash", "isRead"})
        mo.setValue(QLatin1String(flag), false);
    mo.setValue("pageNumber", qlonglong(1));
    mo.setValue("summary", QString());
    // Values other than 0 and 1 are stored as 0.
    mo.setValue("reserveInteger0", qlonglong(isInvoice == 0 || isInvoice == 1 ? isInvoice : 0));
    mo.setValue("reserveInteger1", qlonglong(0));
    // Known attributes count as proof that the file exists, so the disk is not asked again.
    const bool present = known || (!path.isEmpty() && QFileInfo::exists(path));
    std::optional<ContentFileAttributes> attributes = known;
    if (!attributes && present) attributes = readFileAttributes(path);
    QDateTime modified = QDateTime::currentDateTimeUtc();
    // Falls back to the current time when the attributes or their date are missing.
    if (isNewContent && attributes && attributes->fileModifiedDate) modified = *attributes->fileModifiedDate;
    mo.setValue("modifiedDate", modified);
    mo.setObject("scanInfo", nullptr);
    mo.setObject("contentFolder", nullptr);
    for (const char* rel : {"documents", "labels", "rawdatas"})
        mo.setObjects(QLatin1String(rel), {});
    mo.setValue("ocrLanguage", ocrLang ? QString::number(*ocrLang) : QStringLiteral("99"));
    if (present) {
        const QString name = QFileInfo(path).fileName();
        mo.setValue("fileName", name);
        const QString title = Common::trimContentTitle(QFileInfo(path).completeBaseName());
        mo.setValue("title", title.isEmpty() ? QVariant() : QVariant(title));
        if (isSetAttr) {
            mo.setValue("totalPages", qlonglong(1));
            bool needsOcr = false;
            switch (getFileType(path)) {
            case ImportFileType::pdf: {
                // The page count comes from the document itself and replaces the 1 set above. An
                // encrypted PDF is left out of OCR.
                const PdfAttribute pdf = getPDFAttribute(path);
                mo.setValue("fileType", qlonglong(1));
                mo.setValue("totalPages", qlonglong(pdf.pageCount));
                needsOcr = !pdf.isEncrypted;
                break;
            }
            case ImportFileType::jpg:
                mo.setValue("fileType", qlonglong(2));
                needsOcr = true;
                break;
            default:
                mo.setValue("fileType", qlonglong(4));
                break;
            }
            const auto uti = attributes ? attributes->uniformTypeId : getUniformTypeId(path);
            mo.setValue("uniformTypeId", uti ? QVariant(*uti) : QVariant());
            // Finished is the starting value, replaced only if the type can be recognized and the
            // language allows it. A missing language does not prevent OCR.
            mo.setValue("processStatus", PS::finished);
            if ((!ocrLang || *ocrLang != kNoOcrLanguage) && needsOcr)
                mo.setValue("processStatus", PS::summaryExtracting | PS::fromImport | PS::titleExtracting);
        }
        // The file existed a moment ago but could not be read. The record is kept, without size
        // and file dates, and the failure is only logged.
        if (attributes)
            DBContextMethod::applyFileAttributes(mo, *attributes);
        else
            QVLOG_ERROR("createdefaultContentMOByPath catch exception. %s: the attributes cannot be read",
                        qUtf8Printable(path));
    }
    QVLOG_INFO("createdefaultContentMOByPath End");
}

Pages DBContextMethod::addJpegCollection_Document(const ActionInfo_SCAN& info, TransactionContext& t,
                                                  const ScanPageAttributes* attributes) {
    return scanPages(kDocument, info, t, attributes);
}
Pages DBContextMethod::addJpegCollection_Photo(const ActionInfo_SCAN& info, TransactionContext& t,
                                               const ScanPageAttributes* attributes) {
    return scanPages(kPhoto, info, t, attributes);
}
Pages DBContextMethod::addJpegCollection_Card(const ActionInfo_SCAN& info, TransactionContext& t,
                                              const ScanPageAttributes* attributes) {
    return scanPages(kCard, info, t, attributes);
}
Pages DBContextMethod::addJpegCollection_Receipt(const ActionInfo_SCAN& info, TransactionContext& t,
                                                 const ScanPageAttributes* attributes) {
    return scanPages(kReceipt, info, t, attributes);
}
Pages DBContextMethod::addJpegCollection(const ActionInfo_SCAN& info, TransactionContext& t,
                                         const ScanPageAttributes* attributes) {
    // Content types other than card, receipt and photo are stored as documents.
    switch (info._contentType) {
    case kContentCard:
        return addJpegCollection_Card(info, t, attributes);
    case kContentReceipt:
        return addJpegCollection_Receipt(info, t, attributes);
    case kContentPhoto:
        return addJpegCollection_Photo(info, t, attributes);
    default:
        return addJpegCollection_Document(info, t, attributes);
    }
}

Pages DBContextMethod::addJpegCollection_Document(const QStringList& paths, TransactionContext& t,
                                                  int64_t ocrLang) {
    return filePages(kDocument, paths, t, ocrLang);
}
Pages DBContextMethod::addJpegCollection_Photo(const QStringList& paths, TransactionContext& t,
                                               int64_t ocrLang) {
    return filePages(kPhoto, paths, t, ocrLang);
}
Pages DBContextMethod::addJpegCollection_Card(const QStringList& paths, TransactionContext& t,
                                              int64_t ocrLang) {
    return filePages(kCard, paths, t, ocrLang);
}
Pages DBContextMethod::addJpegCollection_Receipt(const QStringList& paths, TransactionContext& t,
                                                 int64_t ocrLang) {
    return filePages(kReceipt, paths, t, ocrLang);
}

// Leaves out uniformTypeId, although the attributes carry it; that is written only where the file
// type is set.
void DBContextMethod::applyFileAttributes(QVContentMO& mo, const ContentFileAttributes& a) {
    mo.setValue("fileSize", qlonglong(a.fileSize));
    mo.setValue("fileSystemNumber", qlonglong(a.fileSystemNumber));
    setDate(mo, "fileCreateDate", a.fileCreateDate);
    setDate(mo, "fileModifiedDate", a.fileModifiedDate);
}

// Links the pages to the collection and derives its totals. An empty list returns before anything
// is written, so the collection keeps its pages and values.
void DBContextMethod::setJPGCollectionMOAttri(QVContentMO& collection, const Pages& srcMOs) {
    if (srcMOs.empty()) return;
    collection.setObjects("documents", std::vector<ObjectPtr>(srcMOs.begin(), srcMOs.end()));
    collection.setValue("fileType", qlonglong(3));
    qint64 pages = 0, size = 0;
    for (const auto& p : srcMOs) {
        // Pages of 1, 1 and 2 with sizes 10, 20 and 30 give totalPages 4 and fileSize 60.
        pages += p->integerValue("totalPages");
        size += p->integerValue("fileSize");
        // The first page that has a type provides it. A type already set on the collection stays,
        // and later pages no longer change it.
        if (collection.value("uniformTypeId").isNull() && !p->value("uniformTypeId").isNull())
            collection.setValue("uniformTypeId", p->value("uniformTypeId"));
    }
    collection.setValue("totalPages", pages);
    collection.setValue("fileSize", size);
}

// Recounts a collection as if the pages in `skipMOs` were gone. Those pages are neither changed
// nor unlinked here. If all are skipped, the totals become 0; a collection without any pages
// returns early and keeps its old totals.
void DBContextMethod::updateJPGCollection(TransactionContext& t, QVContentMO& contentMO,
                                          const Pages& skipMOs) {
    const Pages pages = contentMO.documents();
    if (pages.empty()) return;
    qint64 count = 0, size = 0;
    try {
        for (const auto& p : pages) {
            if (!p) continue;
            // Compared by object ID, because two pointers can stand for the same record.
            const auto id = p->objectID();
            if (std::any_of(skipMOs.begin(), skipMOs.end(),
                            [&](const std::shared_ptr<QVContentMO>& s) { return s && s->objectID() == id; }))
                continue;
            size += p->integerValue("fileSize");
            // The running total is also the page's new number, so it has to be raised before the
            // update. With three single pages and the second skipped, the first gets 1 and the
            // third gets 2, which closes the gap.
            count += p->integerValue("totalPages");
            t.update<QVContentMO>(ObjectPtr(p), [count](QVContentMO& m) { m.setValue("pageNumber", count); });
        }
        t.update<QVContentMO>(contentMO.objectID(), [&](QVContentMO& m) {
            m.setValue("fileSize", size);
            m.setValue("totalPages", count);
            m.setValue("modifiedDate", QDateTime::currentDateTimeUtc());
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
        throw;
    }
}

} // namespace qv::reg
