// Content records rebuilt from a user-data export archive: one record of the content's kind with
// every stored property the archive carries, a page record per file of a collection, its raw
// pages, dates and titles found by recognition, labels and scan information. The archive is outside
// input: its record is read through archiveRecord, which holds every value to what the store takes.

#include "ArchiveFields.h"
#include "DBAttributeHandle.h"
#include "DBContextMethod.h"
#include "DBLabelHandle.h"
#include "FileAttributes.h"
#include "FileNames.h"

#include "register/files/ExportRecords.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/Entities.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;

namespace {

// This limit also serves for sheet numbers and label order, not just page counts.
constexpr qint64 kMaxPages = 100000;
constexpr qint64 kMaxPixels = 1000000;
constexpr qint64 kMaxDpi = 100000;
// The largest value of a signed 32-bit integer, 2147483647.
constexpr qint64 kMaxStatus = 0x7fffffff;

// A value outside the range moves to the nearer end and does not fail the import: a Dpi of -5
// becomes 0 and one of 250000 becomes 100000.
qint64 clamp(const ContentRecord& r, const char* key, qint64 lo, qint64 hi) {
    return std::clamp<qint64>(r.integer(key), lo, hi);
}

// A missing or unreadable number counts as 0 and is then written back, so after this call the key
// exists and holds an integer.
void clampIn(QVariantMap& m, const char* key, qint64 lo, qint64 hi) {
    m.insert(QLatin1String(key), std::clamp<qint64>(m.value(QLatin1String(key)).toLongLong(), lo, hi));
}

// The entries are copies, so changing them does not reach the record; the rebuilt list replaces
// the old one at the end.
void clampList(ContentRecord& r, const char* key, const std::function<void(QVariantMap&)>& each) {
    QVariantList out;
    for (QVariantMap e : r.list(key)) {
        each(e);
        out.append(e);
    }
    r.values.insert(QLatin1String(key), out);
}

// One plain file name: the scan information's settings file lies in the new content's folder.
QString safeProfileName(const QString& scanProfile) {
    // Only the part after the last slash counts: "../x/Scan.plist" gives "Scan.plist", and "x/"
    // gives an empty name. An empty result means that no settings path is stored later.
    const QString name = scanProfile.section(u'/', -1);
    // The two dot names would point at a folder, and a NUL would cut the path short in C calls.
    // The length is measured in UTF-8 bytes, as file systems commonly do: 100 characters of three
    // bytes each make 300 and are refused.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(0)) ||
        name.toUtf8().size() > 255)
        return QString();
    return name;
}

// The add methods treat an empty text as a value, so it is turned into none here to keep them from
// making an option without text.
std::optional<QString> textOrNone(const ContentRecord& r, const char* key) {
    const QString s = r.text(key);
    return s.isEmpty() ? std::nullopt : std::optional(s);
}

// An absent date is written as null and so clears whatever the attribute held before.
void setDate(QVContentMO& mo, const char* attribute, const std::optional<QDateTime>& d) {
    mo.setValue(QLatin1String(attribute), d ? QVariant(*d) : QVariant());
}

// Writes the properties that only one kind has; those shared by all kinds come from
// contentImport_SetProperty. Both read the same bounded record.
void setKindFields(TransactionContext& t, QVContentMO& mo, int64_t docType, const ContentRecord& r) {
    switch (docType) {
    case 1:
        setDate(mo, "documentDate", r.date("DocumentDate"));
        mo.setValue("documentMemo", r.text("DocumentMemo"));
        mo.setValue("summary", r.text("Summary"));
        break;
    case 2:
        setDate(mo, "photoDate", r.date("PhotoDate"));
        mo.setValue("photoMemo", r.text("PhotoMemo"));
        break;
    case 3: {
        for (const auto& [key, attribute] : archivefields::kCardTexts)
            mo.setValue(QLatin1String(attribute), r.text(key));
        mo.setValue("countryID", r.integer("CountryNameMetaId"));
        setDate(mo, "cardDate", r.date("BusinessCardDate"));
        // The link is made only when there is an option, so an empty or failed region leaves the
        // card without one and does not stop the import.
        if (const auto region = DBAttributeHandle::addRegionMO(textOrNone(r, "regionValue"), t))
            mo.setObject("region", region);
        break;
    }
    case 4: {
        mo.setValue("amount", r.real("Amount"));
        mo.setValue("tax", r.real("Tax"));
        for (const auto& [key, attribute] : archivefields::kReceiptTexts)
            mo.setValue(QLatin1String(attribute), r.text(key));
        setDate(mo, "receiptDate", r.date("ReceiptDate"));
        ReceiptTaxes::setDuedate(mo, r.date("Duedate"));
        // Options that are empty in the archive or could not be made come as null, and the receipt
        // then keeps that relationship unset.
        auto link = [&](const char* relationship, const ObjectPtr& option) {
            if (option) mo.setObject(QLatin1String(relationship), option);
        };
        link("vendor", DBAttributeHandle::addVendorMO(textOrNone(r, "Vendor"), t));
        link("cardNumber", DBAttributeHandle::addCardNumberMO(textOrNone(r, "CardNumber"), t));
        link("cardType", DBAttributeHandle::addCardTypeMO(textOrNone(r, "CardType"), t));
        // The category comes before the subcategory, which needs it as its parent.
        const auto category = DBAttributeHandle::addCategoryMO(textOrNone(r, "Category"), nullptr, t);
        link("category", category);
        if (category)
            link("subcategory", DBAttributeHandle::addCategoryMO(textOrNone(r, "Subcategory"), category, t));
        link("currencySign", DBAttributeHandle::addCurrencySignMO(textOrNone(r, "CurrencySign"), t));
        link("paymentMethod", DBAttributeHandle::addPaymentMethodMO(textOrNone(r, "PaymentMethod"), t));
        link("taxCategory", DBAttributeHandle::addTaxCategoryMO(textOrNone(r, "TaxCategory"), t));
        link("taxType", DBAttributeHandle::addTaxTypeMO(textOrNone(r, "TaxType"), t));
        break;
    }
    default:
        break;
    }
}

// Types outside 1 to 4 become documents, which matches setKindFields giving them no fields of a
// kind.
QVEntityName entityOf(int64_t docType) {
    switch (docType) {
    case 2:
        return QVEntityName::photo;
    case 3:
        return QVEntityName::businessCard;
    case 4:
        return QVEntityName::receipt;
    default:
        return QVEntityName::document;
    }
}

// Common path of the four public imports. It makes the page records, bounds the archive's record
// once, creates the content, fills in common and then kind properties, and joins the pages last.
// An exception is logged and thrown on, so the caller gets no partial result and must not go on
// with the transaction as if the content were complete.
DBContextMethod::ContentImport contentImport(const char* label, int64_t docType, TransactionContext& t,
                                             const std::shared_ptr<QVFolderMO>& folderMO,
                                             const QString& contentMainPath, const QStringList& subItemPath,
                                             const std::optional<QVariantMap>& contentDicInfo,
                                             const QString& contentID, int64_t needImportMetaInfo,
                                             const std::optional<QDateTime>& importDate) {
    DBContextMethod::ContentImport out;
    try {
        std::vector<std::shared_ptr<QVContentMO>> pages;
        // Pages exist only for a collection; with an empty list the content stands for a single
        // file and the block that joins them is skipped.
        for (const QString& path : subItemPath) {
            auto page = std::dynamic_pointer_cast<QVContentMO>(t.create(entityOf(docType)));
            DBContextMethod::createdefaultContentMOByPath(*page, path, 0, false, false, 0);
            page->setValue("title", QString());
            page->setValue("totalPages", qint64(1));
            // The page is not in the vector yet, so its size plus one is the page's number: the
            // first gets 1, the second 2.
            page->setValue("pageNumber", qint64(pages.size() + 1));
            page->setValue("fileName", QFileInfo(path).fileName());
            pages.push_back(page);
        }
        const ContentRecord record = DBContextMethod::archiveRecord(docType, contentDicInfo);
        auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(entityOf(docType)));
        if (!c) throw QVDB_ERROR(ErrorKind::makeParam(qlonglong(docType)), QString::fromLatin1(label));
        // Labels that could not be stored do not fail the import; their names go back to the
        // caller.
        out.failedTags = DBContextMethod::contentImport_SetProperty(t, *c, contentMainPath, record, contentID,
                                                                    needImportMetaInfo, importDate);
        setKindFields(t, *c, docType, record);
        if (folderMO) c->setObject("contentFolder", folderMO);
        if (!pages.empty()) {
            // A collection has no file of its own, so the name is cleared. This must follow
            // contentImport_SetProperty, which sets one when a main path is given.
            c->setValue("fileName", QVariant());
            // The type of the first page stands for the collection, but only where the main path
            // has not supplied one already.
            if (c->value("uniformTypeId").isNull())
                if (const auto uti = getUniformTypeId(subItemPath.first()))
                    c->setValue("uniformTypeId", *uti);
            c->setValue("totalPages", record.integer("TotalPages"));
            // The pages keep the order of the given paths, in line with the numbers assigned
            // above.
            std::vector<ObjectPtr> ordered(pages.begin(), pages.end());
            c->setObjects("documents", ordered);
            // Type 3 marks a collection and replaces the type 1, 2 or 4 that the main path may
            // have set.
            c->setValue("fileType", qint64(3));
        }
        out.contentMO = c;
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s DB catch exception. %s", label, e.what());
        throw;
    }
    return out;
}

} // namespace

// Loads the dictionary into a record of the given type and then corrects the values in place.
// Callers take the numbers from here without checking them again, so a field newly read by the
// import needs its limit added here.
ContentRecord DBContextMethod::archiveRecord(int64_t docType,
                                             const std::optional<QVariantMap>& contentDicInfo) {
    ContentRecord r = ContentRecord::make(docType);
    r.fromDic(contentDicInfo);
    for (const char* key : {"Title", "TitleCandidate1", "TitleCandidate2", "TitleCandidate3"})
        r.values.insert(QLatin1String(key), Common::trimContentTitle(r.text(key)));
    bool isNumber = false;
    // The language is kept as text but must be a number from 0 to 99999: "12" stays "12" and "007"
    // becomes "7", while "abc", "-1" and "100000" all become "99".
    const qint64 language = r.text("Language").toLongLong(&isNumber);
    r.values.insert(QStringLiteral("Language"),
                    QString::number(isNumber && language >= 0 && language <= 99999 ? language : 99));
    r.values.insert(QStringLiteral("ScanProfile"), safeProfileName(r.text("ScanProfile")));
    r.values.insert(QStringLiteral("TotalPages"), clamp(r, "TotalPages", 0, kMaxPages));
    r.values.insert(QStringLiteral("FirstImageHeight"), clamp(r, "FirstImageHeight", 0, kMaxPixels));
    r.values.insert(QStringLiteral("FirstImageWidth"), clamp(r, "FirstImageWidth", 0, kMaxPixels));
    r.values.insert(QStringLiteral("Dpi"), clamp(r, "Dpi", 0, kMaxDpi));
    r.values.insert(QStringLiteral("IsInvoice"), clamp(r, "IsInvoice", 0, 1));
    r.values.insert(QStringLiteral("PDFStatus"), clamp(r, "PDFStatus", 0, kMaxStatus));
    // The sizes are added up later, so a negative one would take away from the sum; it becomes 0
    // here.
    clampList(r, "ExpImpFiles", [](QVariantMap& f) {
        clampIn(f, "PageNumber", 0, kMaxPages);
        clampIn(f, "FileSize", 0, INT64_MAX);
    });
    clampList(r, "RAWData", [](QVariantMap& raw) {
        clampIn(raw, "PageNumber", 0, kMaxPages);
        clampIn(raw, "SheetNumber", 0, kMaxPages);
        clampIn(raw, "SheetSide", 0, 2);
    });
    // Each part is bounded on its own, and 0 is accepted for any of them.
    clampList(r, "ExtractedDateInfos", [](QVariantMap& d) {
        clampIn(d, "Year", 0, 9999);
        clampIn(d, "Month", 0, 12);
        clampIn(d, "Day", 0, 31);
    });
    clampList(r, "Label", [](QVariantMap& l) { clampIn(l, "Order", 0, kMaxPages); });
    return r;
}

// Works in two steps: first the values of the archive, then the facts of the file at `path`, which
// overwrite the archive's where the file can be read. Returns the names of the labels that were
// not stored.
QStringList DBContextMethod::contentImport_SetProperty(TransactionContext& t, QVContentMO& filemo,
                                                       const QString& path, const ContentRecord& commonInfo,
                                                       const QString& contentID, int64_t needImportMetaInfo,
                                                       const std::optional<QDateTime>& importDate) {
    QStringList failed;
    const ContentRecord& r = commonInfo;
    filemo.setValue("title", r.text("Title"));
    filemo.setValue("totalPages", r.integer("TotalPages"));
    filemo.setValue("title1", r.text("TitleCandidate1"));
    filemo.setValue("title2", r.text("TitleCandidate2"));
    filemo.setValue("title3", r.text("TitleCandidate3"));
    filemo.setValue("firstImageHeight", r.integer("FirstImageHeight"));
    filemo.setValue("firstImageWidth", r.integer("FirstImageWidth"));
    filemo.setValue("ocrLanguage", r.text("Language"));
    filemo.setValue("reserveInteger0", r.integer("IsInvoice"));
    filemo.setValue("reserveInteger2", r.integer("PDFStatus"));
    filemo.setValue("dpi", r.integer("Dpi"));
    ContentProperties::setImportDate(filemo, importDate);
    const QList<QVariantMap> files = r.list("ExpImpFiles");
    // The page number comes from the first entry, while the sizes of all entries are added to what
    // the record already holds: from 0, entries of 100 and 250 give 350. For a readable main file
    // the real size replaces this sum below.
    if (!files.isEmpty()) {
        filemo.setValue("pageNumber", files.first().value(QStringLiteral("PageNumber")).toLongLong());
        for (const QVariantMap& f : files)
            filemo.setValue("fileSize", filemo.integerValue(QStringLiteral("fileSize")) +
                                            f.value(QStringLiteral("FileSize")).toLongLong());
    }
    // Without a date the attribute is left alone, unlike with setDate, which would clear it.
    if (const auto modified = r.date("ModifiedDate")) filemo.setValue("modifiedDate", *modified);
    std::vector<ObjectPtr> raws;
    for (const QVariantMap& d : r.list("RAWData")) {
        auto raw = t.create(QVEntityName::rawData);
        // The creation date is the moment of the import; the archive's entry gives just the three
        // numbers.
        raw->setValue("createDate", QDateTime::currentDateTimeUtc());
        raw->setValue("pageNumber", d.value(QStringLiteral("PageNumber")).toLongLong());
        raw->setValue("sheetNumber", d.value(QStringLiteral("SheetNumber")).toLongLong());
        raw->setValue("sheetSide", d.value(QStringLiteral("SheetSide")).toLongLong());
        raws.push_back(raw);
    }
    // The relationship is set only when there is something to put in it, and the dates and titles
    // below follow the same rule.
    if (!raws.empty()) filemo.setObjects("rawdatas", raws);
    std::vector<ObjectPtr> dates;
    for (const QVariantMap& d : r.list("ExtractedDateInfos")) {
        auto o = t.create(QVEntityName::extractedDateInfo);
        for (const auto& [key, attribute] : archivefields::kExtractedDate)
            o->setValue(QLatin1String(attribute), d.value(QLatin1String(key)).toLongLong());
        dates.push_back(o);
    }
    if (!dates.empty()) filemo.setObjects("extractedDateInfos", dates);
    std::vector<ObjectPtr> titles;
    for (const QVariantMap& d : r.list("ExtractedTitleInfos")) {
        auto o = t.create(QVEntityName::extractedTitleInfo);
        // The text gets the same trimming as the content's own title and its candidates in
        // archiveRecord.
        o->setValue("titleString",
                    Common::trimContentTitle(d.value(QStringLiteral("TitleString")).toString()));
        for (const auto& [key, attribute] : archivefields::kExtractedTitleNumbers)
            o->setValue(QLatin1String(attribute), d.value(QLatin1String(key)).toLongLong());
        titles.push_back(o);
    }
    if (!titles.empty()) filemo.setObjects("extractedTitleInfos", titles);
    // Labels are taken over for the value 1 alone; with any other value they are neither stored
    // nor reported as failed.
    if (needImportMetaInfo == 1) {
        QStringList names;
        for (const QVariantMap& l : r.list("Label")) {
            // Trimming comes before the comparison, so " Work " and "Work" count as one label.
            // Blank names are skipped and the first occurrence sets the order.
            const QString name = l.value(QStringLiteral("Label")).toString().trimmed();
            if (name.isEmpty()) continue;
            if (!names.contains(name)) names << name;
        }
        const LabelNames found = DBLabelHandle::addLabelNames(names, t);
        // The labels returned are taken to match the front of the list, so the names past their
        // count are the failed ones. With three names and one label, the second and third are
        // reported.
        for (qsizetype i = qsizetype(found.labels.size()); i < names.size(); ++i)
            failed << names.at(i);
        if (!found.labels.empty())
            filemo.setObjects("labels", std::vector<ObjectPtr>(found.labels.begin(), found.labels.end()));
    }
    const QString profile = r.text("ScanProfile");
    // The scan date decides whether there is scan information at all; a profile name without a
    // date is not stored.
    if (const auto scanDate = r.date("ScanDate")) {
        auto scanInfo = t.create<QVScanInfoMO>();
        // The folder comes from the new content's id and only the file name from the archive, so
        // the path stays within that content's folder.
        if (!profile.isEmpty())
            scanInfo->setValue("scanDataPath",
                               FileUtility::getProfileManagedFolderPath(contentID) + u'/' + profile);
        scanInfo->setValue("createDate", *scanDate);
        filemo.setObject("scanInfo", scanInfo);
    }
    filemo.setValue("contentId", contentID);
    filemo.setValue("processStatus", qint64(QVContentProcessStatus::finished));
    if (!path.isEmpty()) {
        filemo.setValue("fileName", QFileInfo(path).fileName());
        // Type 4 is the starting value and stays when the file is missing or is neither JPEG nor
        // PDF; those two become 2 and 1.
        filemo.setValue("fileType", qint64(4));
        if (QFileInfo::exists(path)) {
            const ImportFileType type = getFileType(path);
            if (type == ImportFileType::jpg) filemo.setValue("fileType", qint64(2));
            if (type == ImportFileType::pdf) filemo.setValue("fileType", qint64(1));
            if (const auto uti = getUniformTypeId(path)) filemo.setValue("uniformTypeId", *uti);
            // If the attributes cannot be read, the import goes on and the size added up from the
            // archive remains.
            if (const auto a = readFileAttributes(path)) {
                filemo.setValue("fileSize", qint64(a->fileSize));
                filemo.setValue("fileSystemNumber", qint64(a->fileSystemNumber));
                setDate(filemo, "fileCreateDate", a->fileCreateDate);
                setDate(filemo, "fileModifiedDate", a->fileModifiedDate);
            } else {
                QVLOG_ERROR("file attributes of %s cannot be read", qUtf8Printable(path));
            }
        } else {
            // A missing file is only a warning: the record keeps the file's name and the values
            // from the archive.
            QVLOG_WARN("File Not exist! path:%s", qUtf8Printable(path));
        }
    }
    return failed;
}

// The four public methods differ only in their name and type number. The name is also turned into
// text for the log and for the error raised when no content record is made.
#define QV_CONTENT_IMPORT(Name, Kind)                                                                        \
    DBContextMethod::ContentImport DBContextMethod::Name(                                                    \
        TransactionContext& t, const std::shared_ptr<QVFolderMO>& folderMO, const QString& contentMainPath,  \
        const QStringList& subItemPath, const std::optional<QVariantMap>& contentDicInfo,                    \
        const QString& contentID, int64_t needImportMetaInfo, const std::optional<QDateTime>& importDate) {  \
        return contentImport(#Name, Kind, t, folderMO, contentMainPath, subItemPath, contentDicInfo,         \
                             contentID, needImportMetaInfo, importDate);                                     \
    }
// These numbers must agree with the cases in entityOf and setKindFields, which choose the entity
// and its fields by them.
QV_CONTENT_IMPORT(contentImport_document, 1)
QV_CONTENT_IMPORT(contentImport_photo, 2)
QV_CONTENT_IMPORT(contentImport_card, 3)
QV_CONTENT_IMPORT(contentImport_receipt, 4)
#undef QV_CONTENT_IMPORT

} // namespace qv::reg
