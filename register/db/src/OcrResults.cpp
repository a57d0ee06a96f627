/*
 * Writes the outcome of a recognition run into the content record it belongs to.
 * addContentOcrResult reads the PDF's file facts, opens the transaction, finds the record by ID
 * and lets its docType pick the document, card or receipt writer. Each writer changes its record
 * within updateContent, starting with the file facts and sharing the status step; the card and
 * receipt writers first obtain the related records they link to. Card and receipt items come from
 * _metaDataInfo by numbered key, and a missing item either clears its attribute or leaves it,
 * depending on the field.
 */
#include "DBContextMethod.h"

#include "DBAttributeHandle.h"
#include "DBContentHandle.h"
#include "LanguageCodes.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/CoreDataError.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// The text of an item; none when the item is missing or not a text.
std::optional<QString> item(const ExtractResult& r, const char* key) {
    const QVariant v = r._metaDataInfo.value(QLatin1String(key));
    // A number is not turned into text here: a value stored as the integer 5 counts as missing,
    // not as "5".
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Accepts integer and boolean variants only; a missing key, a double or a number held as text,
// such as "1", gives none.
std::optional<int64_t> integerItem(const ExtractResult& r, const char* key) {
    const QVariant v = r._metaDataInfo.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

// A missing value is written as a null variant, so it erases what an earlier run stored. Fields
// that must survive a missing item are guarded by an if at the call instead.
void setText(ManagedObject& o, const char* key, const std::optional<QString>& v) {
    o.setValue(QLatin1String(key), v ? QVariant(*v) : QVariant());
}
void setDate(ManagedObject& o, const char* key, const std::optional<QDateTime>& v) {
    o.setValue(QLatin1String(key), v ? QVariant(*v) : QVariant());
}
void setObject(ManagedObject& o, const char* key, const ObjectPtr& target) {
    o.setObject(QLatin1String(key), target);
}

// What every writer does first: the searchable PDF's file facts, when they could be read.
void applyPdfFacts(ManagedObject& c, const SearchablePdfFacts& pdf) {
    // Unreadable facts leave the three attributes as they were. Readable ones replace all three,
    // and a date the file system could not give becomes null.
    if (!pdf.readable) return;
    c.setValue(QStringLiteral("fileSize"), qint64(pdf.fileSize));
    setDate(c, "fileModifiedDate", pdf.fileModifiedDate);
    setDate(c, "fileCreateDate", pdf.fileCreateDate);
}

// The steps the three writers share after their own first ones.
void applyStatus(ManagedObject& c, const ExtractResult& r, bool isNewContent) {
    // Only a result that needs no AI finishes the content here; with any other _isNeedAI the
    // processStatus stays unchanged.
    if (r._isNeedAI == 0) c.setValue(QStringLiteral("processStatus"), qint64(PS::finished));
    if (const auto s = integerItem(r, "pdfStatusFromAI"))
        c.setValue(QStringLiteral("reserveInteger2"), qint64(*s));
    if (!isNewContent) c.setValue(QStringLiteral("modifiedDate"), QDateTime::currentDateTimeUtc());
}

// Year, month and day items read as one date ("yyyy MM dd"); none when one is missing. The outer
// optional is empty when the items are not all there, the inner one when they do not parse.
std::optional<std::optional<QDateTime>> dateOfItems(const ExtractResult& r, const char* y, const char* m,
                                                    const char* d) {
    const auto year = item(r, y), month = item(r, m), day = item(r, d);
    if (!year || !month || !day) return std::nullopt;
    // The pattern limits the digits and QDate checks the calendar: 2024, 2, 30 matches but is no
    // valid date, so the inner optional is empty. A year of 24 stays year 24, with no century
    // added.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4}) (\\d{1,2}) (\\d{1,2})$"));
    const auto match = form.match(*year + u' ' + *month + u' ' + *day);
    if (!match.hasMatch()) return std::optional<QDateTime>();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid()) return std::optional<QDateTime>();
    return std::optional<QDateTime>(date.startOfDay());
}

// Runs setter on the content through the transaction, with log lines around it. An exception is
// rethrown unchanged, so addContentOcrResult can still log its text before converting it.
template <typename T, typename F>
void updateContent(TransactionContext& t, const char* name, const std::shared_ptr<T>& content, F&& setter) {
    QVLOG_INFO("%s Start", name);
    try {
        t.update<T>(std::static_pointer_cast<ManagedObject>(content), std::forward<F>(setter));
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", name, e.what());
        throw;
    }
    QVLOG_INFO("%s End", name);
}

} // namespace

// An empty path or a missing file returns the defaults with readable false, which makes
// applyPdfFacts do nothing.
SearchablePdfFacts SearchablePdfFacts::probe(const QString& path) {
    SearchablePdfFacts facts;
    if (path.isEmpty()) return facts;
    const QFileInfo fi(path);
    if (!fi.exists()) return facts;
    facts.readable = true;
    facts.fileSize = fi.size();
    if (fi.lastModified().isValid()) facts.fileModifiedDate = fi.lastModified();
    if (fi.birthTime().isValid()) facts.fileCreateDate = fi.birthTime();
    return facts;
}

void DBContextMethod::OCRContent_Document(TransactionContext& t, const ExtractResult& r, const QString& lang,
                                          const std::shared_ptr<QVDocumentMO>& content, OCRSource source,
                                          bool isNewContent, const SearchablePdfFacts& pdf) {
    updateContent(t, "OCRContent_Document", content, [&](QVDocumentMO& c) {
        // The file facts have to come first: the date choice below may read fileCreateDate, which
        // this call may have just set.
        applyPdfFacts(c, pdf);
        // After an edit the old titles go first, so a title this run did not find ends up null and
        // not stale. For other sources such a title keeps its stored value.
        if (source == OCRSource::FromEdit)
            for (const char* k : {"title1", "title2", "title3"})
                c.setValue(QLatin1String(k), QVariant());
        // The AI titles follow the recognised ones for the same keys, so they win when not empty.
        // With _titleString1 "Invoice" and _titleStringAI1 "March invoice", title1 ends as "March
        // invoice"; with an empty AI title it stays "Invoice".
        const std::pair<const char*, const std::optional<QString>*> titles[] = {
            {"title1", &r._titleString1},   {"title2", &r._titleString2},   {"title3", &r._titleString3},
            {"title1", &r._titleStringAI1}, {"title2", &r._titleStringAI2}, {"title3", &r._titleStringAI3}};
        for (const auto& [key, title] : titles)
            if (*title && !(*title)->isEmpty()) c.setValue(QLatin1String(key), **title);
        if (r._summaryString && !r._summaryString->isEmpty())
            c.setValue(QStringLiteral("summary"), QString(*r._summaryString).remove(QChar(u'\0')));
        c.setValue(QStringLiteral("ocrLanguage"), lang);
        applyStatus(c, r, isNewContent);
        const bool fromScan = source == OCRSource::FromScan || source == OCRSource::FromTypeChange;
        // The AI's date wins for any source. After it, a scan or type change takes only the
        // recognised date and otherwise keeps the stored one; other sources prefer the scan's
        // createDate, then the file's creation date, and use the recognised date last.
        if (r._documentDateAI) {
            setDate(c, "documentDate", r._documentDateAI);
        } else if (fromScan) {
            if (r._documentDate) setDate(c, "documentDate", r._documentDate);
        } else if (const ObjectPtr scanInfo = c.object(QStringLiteral("scanInfo"))) {
            const QVariant created = scanInfo->value(QStringLiteral("createDate"));
            c.setValue(QStringLiteral("documentDate"), created);
        } else if (const QVariant created = c.value(QStringLiteral("fileCreateDate")); !created.isNull()) {
            c.setValue(QStringLiteral("documentDate"), created);
        } else if (r._documentDate) {
            setDate(c, "documentDate", r._documentDate);
        }
    });
}

void DBContextMethod::OCRContent_Card(TransactionContext& t, const ExtractResult& r, const QString& lang,
                                      const std::shared_ptr<QVBusinessCardMO>& content, bool isNewContent,
                                      const SearchablePdfFacts& pdf) {
    const auto region = DBAttributeHandle::addRegionMO(item(r, "15"), t);
    static const std::pair<const char*, const char*> first[] = {
        {"1", "company"},      {"2", "companyKana"}, {"3", "department"}, {"4", "fullName"},
        {"5", "fullNameKana"}, {"7", "phoneNumber"}, {"8", "faxNumber"},  {"9", "zipCode"},
        {"10", "address"},     {"11", "email"},      {"12", "website"},   {"13", "mobilePhone"}};
    static const std::pair<const char*, const char*> second[] = {
        {"6", "jobTitle"},        {"51", "familyName"},     {"52", "firstName"},
        {"53", "middleName"},     {"61", "familyNameKana"}, {"62", "firstNameKana"},
        {"63", "middleNameKana"}, {"22", "street"},         {"20", "city"}};
    updateContent(t, "OCRContent_Card", content, [&](QVBusinessCardMO& c) {
        applyPdfFacts(c, pdf);
        c.setValue(QStringLiteral("ocrLanguage"), lang);
        // setText is unconditional, so an item absent from this run clears its attribute. The two
        // tables share no attribute, so their order has no effect on the outcome.
        for (const auto& [key, attribute] : first)
            setText(c, attribute, item(r, key));
        applyStatus(c, r, isNewContent);
        for (const auto& [key, attribute] : second)
            setText(c, attribute, item(r, key));
        setObject(c, "region", region);
    });
}

void DBContextMethod::OCRContent_Receipt(TransactionContext& t, const ExtractResult& r, const QString& lang,
                                         const std::shared_ptr<QVReceiptMO>& content, bool isNewContent,
                                         const SearchablePdfFacts& pdf) {
    const auto vendor = DBAttributeHandle::addVendorMO(item(r, "1"), t);
    const auto paymentMethod = DBAttributeHandle::addPaymentMethodMO(item(r, "5"), t);
    const auto cardType = DBAttributeHandle::addCardTypeMO(item(r, "6"), t);
    const auto cardNumber = DBAttributeHandle::addCardNumberMO(item(r, "7"), t);
    const auto currency = DBAttributeHandle::addCurrencySignMO(item(r, "10"), t);
    // The default is obtained even when the receipt names a currency; it is linked only if item 10
    // gave no record.
    const auto defaultCurrency = DBAttributeHandle::addCurrencySignMO(getCurrencyFromSetting(), t);
    updateContent(t, "OCRContent_Receipt", content, [&](QVReceiptMO& c) {
        applyPdfFacts(c, pdf);
        // Amounts and date are reset so that nothing from an earlier run remains when their items
        // are missing: a receipt without item 9 has amount 0.
        c.setValue(QStringLiteral("amount"), 0.0);
        c.setValue(QStringLiteral("tax"), 0.0);
        c.setValue(QStringLiteral("receiptDate"), QVariant());
        c.setValue(QStringLiteral("ocrLanguage"), lang);
        applyStatus(c, r, isNewContent);
        // Amounts as the receipt's language writes them ("1,200" is twelve hundred in English).
        const QLocale locale = receiptLocale(lang.toLongLong());
        if (const auto amount = item(r, "9"))
            c.setValue(QStringLiteral("amount"), amountFromText(*amount, locale));
        if (const auto tax = item(r, "8")) c.setValue(QStringLiteral("tax"), amountFromText(*tax, locale));
        if (const auto date = dateOfItems(r, "2", "3", "4")) setDate(c, "receiptDate", *date);
        setText(c, "receiptPhoneNumber", item(r, "12"));
        setText(c, "receiptAddress", item(r, "13"));
        setText(c, "vendorKana", item(r, "11"));
        // Unlike the phone number, address and kana above, the account and the reference keep
        // their stored value when the item is missing.
        if (const auto account = item(r, "19")) c.setValue(QStringLiteral("reserveText41"), *account);
        if (const auto reference = item(r, "18")) c.setValue(QStringLiteral("reserveText43"), *reference);
        // Three outcomes: a missing part leaves the stored due date alone, a full valid date is
        // set through ReceiptTaxes, and parts that form no date, such as month 13, clear
        // reserveText42.
        if (const auto due = dateOfItems(r, "21", "22", "23")) {
            if (*due)
                ReceiptTaxes::setDuedate(c, *due);
            else
                c.setValue(QStringLiteral("reserveText42"), QVariant());
        }
        // One to three digits are kept, so "30" is stored while "30 days" and "1000" become empty
        // text, as does a missing item.
        static const QRegularExpression terms(QStringLiteral("^\\d{1,3}$"));
        const auto term = item(r, "24");
        c.setValue(QStringLiteral("reserveText44"),
                   term && terms.match(*term).hasMatch() ? *term : QString());
        if (const auto description = item(r, "16")) c.setValue(QStringLiteral("reserveText45"), *description);
        // Stored as 0 or 1 only: a type of 5 becomes 0. A missing type leaves the attribute as it
        // is.
        if (const auto type = integerItem(r, "RECEIPTTYPE"))
            c.setValue(QStringLiteral("reserveInteger0"), qint64(*type == 0 || *type == 1 ? *type : 0));
        setObject(c, "vendor", vendor);
        setObject(c, "paymentMethod", paymentMethod);
        setObject(c, "cardType", cardType);
        setObject(c, "cardNumber", cardNumber);
        setObject(c, "currencySign", currency ? ObjectPtr(currency) : ObjectPtr(defaultCurrency));
    });
}

// Returns the saved changes for the UI, or nothing when there is no store or the save callback did
// not run. When the record is not found, or is a photo or of an unknown docType, the transaction
// runs without changing anything.
std::optional<QVariantMap> DBContentHandle::addContentOcrResult(const ExtractResult& result,
                                                                const QString& lang, const QString& contentID,
                                                                OCRSource source, bool isNewContent) {
    QVLOG_INFO("addContentOcr Start");
    DataStackManager* store = DataStackManager::shared();
    if (!store) {
        QVLOG_INFO("addContentOcr End");
        return std::nullopt;
    }
    // File facts are read before the transaction begins.
    const SearchablePdfFacts pdf = SearchablePdfFacts::probe(result._searchablePDFFilePath);
    std::optional<QVariantMap> saved;
    try {
        store->performAndWait(
            [&](TransactionContext& t) {
                const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                    Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
                if (found.empty()) return;
                const auto& c = found.front();
                // The record's own docType decides, not result._contentType, which is numbered
                // differently: 3 is a card here but a receipt there, and 4 is a receipt here but a
                // photo there.
                switch (c->docType()) {
                case 4:
                    DBContextMethod::OCRContent_Receipt(
                        t, result, lang, std::dynamic_pointer_cast<QVReceiptMO>(c), isNewContent, pdf);
                    break;
                case 3:
                    DBContextMethod::OCRContent_Card(
                        t, result, lang, std::dynamic_pointer_cast<QVBusinessCardMO>(c), isNewContent, pdf);
                    break;
                case 1:
                    DBContextMethod::OCRContent_Document(t, result, lang,
                                                         std::dynamic_pointer_cast<QVDocumentMO>(c), source,
                                                         isNewContent, pdf);
                    break;
                case 2:
                    QVLOG_WARN("addContentOcr Warning Photo NO Support!!!");
                    break;
                default:
                    break;
                }
            },
            [&](TransactionContext&, const SaveInfo& info) {
                saved = DictionaryForm::asDictionaryForUI(&info);
            });
    } catch (const std::exception& e) {
        QVLOG_ERROR("addContentOcr catch exception. %s", e.what());
        throw DBOcrResultError();
    }
    QVLOG_INFO("addContentOcr End");
    return saved;
}

} // namespace qv::reg
