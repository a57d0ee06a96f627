// The store side of a document-type change: the new content of the target kind made beside the old
// one (which is never changed here), and the old content's removal once every new one stands.

#include "DBAttributeHandle.h"
#include "DBCancelController.h"
#include "DBContentHandle.h"
#include "DBContextMethod.h"
#include "LanguageCodes.h"
#include "TaskInfoTypeChange.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVDBManager/Schema.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;

namespace {

// Kept in 64 bits because the value does not fit a signed 32-bit integer.
constexpr qint64 kFinished = 0x80000000LL;
constexpr qint64 kAIOCRExtracting = 0x400;
constexpr int64_t kNoOcr = 9999;
using PS = QVContentProcessStatus;

// The initialiser does the work: it registers the table as the program loads, without a call from
// elsewhere. Each row pairs an old content id with its new one, and the growing Z_PK keeps the
// order in which they were added.
const bool kBatchTableRegistered = [] {
    DataStackManager::setExtraSchema(QStringLiteral("QVH_TYPE_CHANGE_BATCH"),
                                     {QStringLiteral("CREATE TABLE IF NOT EXISTS QVH_TYPE_CHANGE_BATCH ("
                                                     "Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                     "Z_OLD TEXT NOT NULL, Z_NEW TEXT NOT NULL)")});
    return true;
}();

// The common content attributes of `src` onto `dst` (labels by reference), with the store's own
// fields left to the new record; a copy is never in a data sync.
void copyContentMO_Content(TransactionContext&, ManagedObject& dst, const ManagedObject& src) {
    // These fields belong to the new record. The callers set contentId after the copy, because it
    // is not taken over.
    static const QSet<QString> own{QStringLiteral("createDate"), QStringLiteral("docType"),
                                   QStringLiteral("contentId"), QStringLiteral("bookmarkPath")};
    // Only the attributes declared on the root entity are copied. They exist for all kinds, so a
    // receipt can be copied onto a card; fields of one kind are left behind.
    for (const AttributeDescription& a : src.entity().root()->ownAttributes)
        if (!own.contains(a.name)) dst.setValue(a.name, src.value(a.name));
    // Has to follow the loop, which would otherwise bring over the source's value. A caller that
    // wants the mark sets it again afterwards.
    dst.setValue("reserveInteger1", qlonglong(0));
    dst.setValue("modifiedDate", QDateTime::currentDateTimeUtc());
    std::vector<ObjectPtr> labels;
    for (const auto& l : src.objects(QStringLiteral("labels")))
        if (l && !l->isDeleted()) labels.push_back(l);
    if (!labels.empty()) dst.setObjects(QStringLiteral("labels"), labels);
}

// Returns null when the source has no scan information, and callers test for that. The clone has
// the same attributes as the original, so the old content keeps its own record.
ObjectPtr cloneScanInfoMO(TransactionContext& t, const QVContentMO& src, const QString& newContentID) {
    const auto s = src.object("scanInfo");
    if (!s) return nullptr;
    auto c = t.create(s->entity().entity);
    for (const AttributeDescription* a : s->entity().allAttributes())
        c->setValue(a->name, s->value(a->name));
    QString path = s->value("scanDataPath").toString();
    const QString oldID = src.value("contentId").toString();
    // The path contains the content's id, so it is rewritten for the new one: "A1/scan" becomes
    // "B2/scan" when A1 turns into B2. All occurrences are replaced. The check for an empty old id
    // matters because replacing an empty string would insert the new id between all characters.
    if (!path.isEmpty() && !oldID.isEmpty()) c->setValue("scanDataPath", path.replace(oldID, newContentID));
    return c;
}

// Gives a value only for text. A missing key and a value of another type look the same to the
// caller, while an empty string counts as present.
std::optional<QString> item(const ExtractResult& r, const char* key) {
    const QVariant v = r._metaDataInfo.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The three parts are dereferenced unchecked, so the caller must make sure that all are there.
// "2023", "04", "05" are joined to "2023 04 05" and give the start of that day in local time;
// "2023", "02", "30" is no date and gives nothing.
std::optional<QDateTime> dateOf(const std::optional<QString>& y, const std::optional<QString>& m,
                                const std::optional<QString>& d) {
    const QDate date = QLocale(QStringLiteral("en_US_POSIX"))
                           .toDate(*y + u' ' + *m + u' ' + *d, QStringLiteral("yyyy MM dd"));
    if (!date.isValid()) return std::nullopt;
    return date.startOfDay();
}

// An absent value erases the field rather than leaving what it held.
void setOrClear(ManagedObject& o, const char* key, const std::optional<QString>& v) {
    o.setValue(QLatin1String(key), v ? QVariant(*v) : QVariant());
}

struct KindOps {
    QVEntityName entity;
    const char* label;
};

// The kind is expected to be 1 to 4, which both callers check first; the default branch therefore
// stands for 4.
KindOps opsFor(int64_t contentType) {
    switch (contentType) {
    case 1:
        return {QVEntityName::document, "changeTypeWithOutRAW_ToDocument"};
    case 2:
        return {QVEntityName::businessCard, "changeTypeWithOutRAW_ToCard"};
    case 3:
        return {QVEntityName::receipt, "changeTypeWithoutRaw_ToReceipt"};
    default:
        return {QVEntityName::photo, "changeTypeWithOutRAW_ToPhoto"};
    }
}

// Each listed attribute is written, so one that the result lacks ends up null. Keys are the
// result's item numbers as text.
void writeCard(ManagedObject& c, const ExtractResult& r) {
    static const std::pair<const char*, const char*> items[] = {
        {"1", "company"},         {"2", "companyKana"},    {"3", "department"},     {"4", "fullName"},
        {"5", "fullNameKana"},    {"7", "phoneNumber"},    {"8", "faxNumber"},      {"9", "zipCode"},
        {"10", "address"},        {"11", "email"},         {"12", "website"},       {"13", "mobilePhone"},
        {"14", "memo"},           {"6", "jobTitle"},       {"51", "familyName"},    {"52", "firstName"},
        {"53", "middleName"},     {"15", "state"},         {"22", "street"},        {"20", "city"},
        {"61", "familyNameKana"}, {"62", "firstNameKana"}, {"63", "middleNameKana"}};
    for (const auto& [key, attribute] : items)
        setOrClear(c, attribute, item(r, key));
}

// Related records for a receipt, gathered before the receipt itself is made. A null entry means
// that the relationship is not set from it.
struct ReceiptOptions {
    ObjectPtr vendor, paymentMethod, cardType, cardNumber, currency, defaultCurrency;
};

void writeReceipt(ManagedObject& c, const ExtractResult& r, const ReceiptOptions& o) {
    // The number format follows the language stored on the record, so ocrLanguage must be set
    // before this method is called.
    const QLocale locale = receiptLocale(c.stringValue(QStringLiteral("ocrLanguage")).toLongLong());
    // Amount and tax are written only when the result has them, unlike phone number, address and
    // vendorKana below, which are cleared when absent.
    if (const auto v = item(r, "9")) c.setValue("amount", amountFromText(*v, locale));
    if (const auto v = item(r, "8")) c.setValue("tax", amountFromText(*v, locale));
    const auto y = item(r, "2"), m = item(r, "3"), d = item(r, "4");
    // With a part missing, the date set earlier stays. With all three present but no real date,
    // such as month 02 and day 30, the field is cleared.
    if (y && m && d) {
        const auto date = dateOf(y, m, d);
        c.setValue("receiptDate", date ? QVariant(*date) : QVariant());
    }
    setOrClear(c, "receiptPhoneNumber", item(r, "12"));
    setOrClear(c, "receiptAddress", item(r, "13"));
    setOrClear(c, "vendorKana", item(r, "11"));
    if (o.vendor) c.setObject("vendor", o.vendor);
    if (o.paymentMethod) c.setObject("paymentMethod", o.paymentMethod);
    if (o.cardType) c.setObject("cardType", o.cardType);
    if (o.cardNumber) c.setObject("cardNumber", o.cardNumber);
    if (const auto v = item(r, "19")) c.setValue("reserveText41", *v);
    if (const auto v = item(r, "18")) c.setValue("reserveText43", *v);
    static const QRegularExpression terms(QStringLiteral("^\\d{1,3}$"));
    const auto t = item(r, "24");
    // One to three digits are kept: "30" passes, while "1000" and "30 days" become an empty
    // string.
    c.setValue("reserveText44", t && terms.match(*t).hasMatch() ? *t : QString());
    if (const auto v = item(r, "16")) c.setValue("reserveText45", *v);
    const auto dy = item(r, "21"), dm = item(r, "22"), dd = item(r, "23");
    // Same rule as for the receipt date: incomplete parts change nothing, and a complete but
    // impossible date clears the field.
    if (dy && dm && dd) {
        const auto date = dateOf(dy, dm, dd);
        c.setValue("duedate", date ? QVariant(*date) : QVariant());
    }
}

// The content a change starts from; `_outContent` receives the saved changes once the change
// commits. Throws DBContentError (27) when the content is gone.
std::shared_ptr<QVContentMO> oldContentOf(TransactionContext& t, ActionInfo_TYPECHANGE& info) {
    // The subscription keeps a plain pointer, so info must live until the transaction has saved.
    // The result is not filled in when the save method returns.
    ActionInfo_TYPECHANGE* target = &info;
    t.subscribe([target](TransactionContext&, const SaveInfo& saved) {
        target->_outContent = DictionaryForm::asDictionaryForUI(&saved);
    });
    // A request without an old id ends in the same error as an id that finds nothing.
    const auto old =
        info._oldContentID ? DBContextMethod::contentByContentID(t, *info._oldContentID) : nullptr;
    if (!old) {
        QVLOG_ERROR("File no found!!");
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    return old;
}

} // namespace

// Makes the new record from the old one's common fields, then overwrites what the new kind or the
// recognition result decides. Page records are cloned at the end. Nothing is returned: failures
// throw.
void DBContentHandle::saveTypeChangeResultWithoutRaw(TransactionContext& t, ActionInfo_TYPECHANGE& info,
                                                     const std::optional<ExtractResult>& result,
                                                     std::optional<int64_t> lang,
                                                     const QStringList& newFilePaths) {
    QVLOG_INFO("saveTypeChangeResultWithoutRaw start");
    const auto old = oldContentOf(t, info);
    // An unknown kind is not an error: the method ends without making a content, though the old
    // one must exist even then.
    if (info._contentType < 1 || info._contentType > 4) {
        QVLOG_INFO("saveTypeChangeResultWithoutRaw end");
        return;
    }
    const KindOps ops = opsFor(info._contentType);
    // A language passed in wins over the one in the request. The text form is what the record
    // stores.
    const QString langText = QString::number(lang.value_or(info._ocrLanguage));
    QVLOG_INFO("%s Start", ops.label);
    try {
        const auto scanInfo = cloneScanInfoMO(t, *old, info._contentID);
        ReceiptOptions options;
        ObjectPtr region;
        if (info._contentType == 3) {
            // Without a result a receipt gets no vendor, payment method or card records, but the
            // default currency below is still prepared.
            if (result) {
                options.vendor = DBAttributeHandle::addVendorMO(item(*result, "1"), t);
                options.paymentMethod = DBAttributeHandle::addPaymentMethodMO(item(*result, "5"), t);
                options.cardType = DBAttributeHandle::addCardTypeMO(item(*result, "6"), t);
                options.cardNumber = DBAttributeHandle::addCardNumberMO(item(*result, "7"), t);
                options.currency = DBAttributeHandle::addCurrencySignMO(item(*result, "10"), t);
            }
            options.defaultCurrency = DBAttributeHandle::addCurrencySignMO(getCurrencyFromSetting(), t);
        } else if (info._contentType == 2 && result) {
            region = DBAttributeHandle::addRegionMO(item(*result, "15"), t);
        }
        auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(ops.entity));
        if (!c) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
        // Goes before the other writes, because it would overwrite any common field that was set
        // earlier.
        copyContentMO_Content(t, *c, *old);
        c->setValue("contentId", info._contentID);
        if (const auto f = old->contentFolder()) c->setObject("contentFolder", f);
        c->setObject("docCollection", nullptr);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        switch (info._contentType) {
        case 1:
            // A document takes the scan date if there is scan information, else the old file's
            // creation date. A date found by recognition replaces it further down.
            c->setValue("documentDate",
                        scanInfo ? scanInfo->value("createDate") : old->value("fileCreateDate"));
            break;
        case 2:
            c->setValue("cardDate", now);
            break;
        case 3:
            c->setValue("receiptDate", scanInfo ? scanInfo->value("createDate") : QVariant());
            break;
        default:
            c->setValue("photoDate", now);
        }
        if (scanInfo) c->setObject("scanInfo", scanInfo);
        c->setValue("modifiedDate", now);
        const int64_t invoice = info._ocrResultType.value_or(0);
        // Only a receipt can carry the invoice mark, and only as 0 or 1. A receipt with the value
        // 7, or any other kind, gets 0.
        c->setValue("reserveInteger0",
                    qlonglong(info._contentType == 3 && (invoice == 0 || invoice == 1) ? invoice : 0));
        // The copy reset this field to 0, so it is raised again when the old content had it. Any
        // non-zero value becomes 1.
        if (old->integerValue(QStringLiteral("reserveInteger1")) != 0 &&
            !old->value("contentId").toString().isEmpty())
            c->setValue("reserveInteger1", qlonglong(1));
        if (info._contentType == 4) {
            c->setValue("ocrLanguage", QStringLiteral("9999"));
        } else {
            // Set before writeReceipt runs, which chooses its number format by this field.
            c->setValue("ocrLanguage", langText);
            const bool ai = result && result->_isNeedAI == 1;
            // The record counts as finished unless the result asks for AI recognition; then it
            // holds that one flag alone.
            c->setValue("processStatus", ai ? kAIOCRExtracting : kFinished);
            c->setValue("reserveInteger2", qlonglong(0));
        }
        if (info._contentType == 1) {
            if (result && result->_documentDate) c->setValue("documentDate", *result->_documentDate);
            // Cleared first, so that titles which the result lacks or gives as empty text stay
            // null.
            c->setValue("title1", QVariant());
            c->setValue("title2", QVariant());
            c->setValue("title3", QVariant());
            if (result) {
                // NUL characters are taken out of the summary before it is stored. A result
                // without a summary clears the field.
                if (result->_summaryString)
                    c->setValue("summary", QString(*result->_summaryString).remove(QChar(0)));
                else
                    c->setValue("summary", QVariant());
                const std::optional<QString>* titles[] = {&result->_titleString1, &result->_titleString2,
                                                          &result->_titleString3};
                for (int i = 0; i < 3; ++i)
                    if (*titles[i] && !(*titles[i])->isEmpty())
                        c->setValue(QStringLiteral("title%1").arg(i + 1), **titles[i]);
                if (result->_documentDate) c->setValue("documentDate", *result->_documentDate);
            }
        }
        // File type 3 has its files in the page records, so the main record takes no name from the
        // new paths.
        const bool collection = old->integerValue(QStringLiteral("fileType")) == 3;
        if (!newFilePaths.isEmpty() && !collection && !newFilePaths.front().isEmpty())
            c->setValue("fileName", QFileInfo(newFilePaths.front()).fileName());
        if (info._contentType == 2 && result) {
            // Item "15" is used twice: as text in writeCard, and for the region record looked up
            // before.
            writeCard(*c, *result);
            if (region) c->setObject("region", region);
        }
        if (info._contentType == 3) {
            if (result) writeReceipt(*c, *result, options);
            // The currency that was read comes first. The one from the settings is used only when
            // a recognition language is set, so with "9999" and nothing read the receipt gets no
            // currency.
            if (options.currency)
                c->setObject("currencySign", options.currency);
            else if (langText != u"9999" && options.defaultCurrency)
                c->setObject("currencySign", options.defaultCurrency);
        }
        const auto pages = old->documents();
        // Each live page is cloned as a record of the new kind with an id of its own and linked to
        // the new content. The old pages are only read.
        for (size_t i = 0; i < pages.size(); ++i) {
            if (!pages[i] || pages[i]->isDeleted()) continue;
            auto p = t.create(ops.entity);
            copyContentMO_Content(t, *p, *pages[i]);
            p->setValue("contentId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            p->setObject("docCollection", c);
            // Names are matched by position, so they are used only when there are as many paths as
            // pages. Deleted pages count too, which keeps index i the same in both lists.
            if (qsizetype(pages.size()) == newFilePaths.size() && !newFilePaths[qsizetype(i)].isEmpty())
                p->setValue("fileName", QFileInfo(newFilePaths[qsizetype(i)]).fileName());
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", ops.label, e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
    QVLOG_INFO("%s End", ops.label);
    QVLOG_INFO("saveTypeChangeResultWithoutRaw end");
}

// Gives one entry for each content data, in the same order, with an empty one where there is no
// path. saveTypeChangeResultWithRaw looks the facts up by the same index, so no entry may be left
// out.
ScanPageAttributes DBContentHandle::probeTypeChange(const ActionInfo_TYPECHANGE& info) {
    ScanPageAttributes out;
    for (const ContentData& c : info._contentData.value_or(std::vector<ContentData>()))
        out.push_back(c.imgPath.isEmpty() ? std::nullopt : DBContextMethod::readFileAttributes(c.imgPath));
    return out;
}

// Builds the new content from freshly made images instead of cloning the old pages. The old
// content supplies title, labels, folder and some marks. Returns false when the old content has no
// folder; the new one is made all the same.
bool DBContentHandle::saveTypeChangeResultWithRaw(TransactionContext& t, ActionInfo_TYPECHANGE& info,
                                                  const ScanPageAttributes& facts) {
    QVLOG_INFO("saveTypeChangeResultWithRaw start");
    const auto old = oldContentOf(t, info);
    if (info._contentType < 1 || info._contentType > 4) {
        QVLOG_INFO("saveTypeChangeResultWithRaw end");
        // An unknown kind makes nothing and still reports true.
        return true;
    }
    static const char* const labels[] = {"changeType_ToDocument", "changeType_ToCard", "changeType_ToReceipt",
                                         "changeType_ToPhoto"};
    const char* label = labels[info._contentType - 1];
    const QVEntityName entity = opsFor(info._contentType).entity;
    const std::vector<ContentData> pages = info._contentData.value_or(std::vector<ContentData>());
    // A facts list shorter than the pages is allowed: the entries past its end count as not
    // readable.
    auto factOf = [&](size_t i) { return i < facts.size() ? facts[i] : std::nullopt; };
    int imageCount = 0;
    // Counts the images whose facts could be read. This number decides below between a content
    // with page records and one with a file of its own.
    for (size_t i = 0; i < pages.size(); ++i)
        if (!pages[i].imgPath.isEmpty() && factOf(i)) ++imageCount;
    const bool noOcr = info._ocrLanguage == kNoOcr;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVLOG_INFO("%s Start", label);
    try {
        QVLOG_INFO("addContentPropertyMO_TypeChange Start");
        ObjectPtr scanInfo;
        // Scan information is made only when a profile was given. Its date and application come
        // from the old content, and stay unset when that has none.
        if (info._profileSetting) {
            scanInfo = t.create(QVEntityName::scanInfo);
            scanInfo->setValue("scanDataPath", *info._profileSetting);
            if (const auto s = old->object("scanInfo")) {
                scanInfo->setValue("createDate", s->value("createDate"));
                scanInfo->setValue("extAppPath", s->value("extAppPath"));
            }
        }
        std::vector<ObjectPtr> raws;
        for (const ContentData& c : pages)
            for (const TypeChangeRawData& r : c.rawDataArray.value_or(std::vector<TypeChangeRawData>()))
                for (int side : {1, 2}) {
                    if ((side == 1 ? r.rawImgPathFront : r.rawImgPathBack).isEmpty()) continue;
                    auto raw = t.create(QVEntityName::rawData);
                    raw->setValue("createDate", now);
                    raw->setValue("sheetNumber", qlonglong(r.rawSheetNum));
                    raw->setValue("pageNumber", qlonglong(r.pageNumFront));
                    raw->setValue("sheetSide", side);
                    raws.push_back(raw);
                }
        QVLOG_INFO("addContentPropertyMO_TypeChange End");

        // Without old scan information this is a null value, and a receipt made here then has no
        // date.
        const QVariant oldScanDate =
            old->object("scanInfo") ? old->object("scanInfo")->value("createDate") : QVariant();
        // Used for pages and for the main record. The flag matters for documents only: a page gets
        // the current time, while the main record's date is chosen further down.
        auto setKindFields = [&](ManagedObject& o, bool page) {
            switch (info._contentType) {
            case 1:
                if (page) {
                    o.setValue("documentMemo", QString());
                    o.setValue("documentDate", now);
                }
                break;
            case 2:
                o.setValue("cardDate", now);
                break;
            case 3:
                o.setValue("receiptDate", oldScanDate);
                break;
            default:
                o.setValue("photoDate", now);
            }
        };
        std::vector<std::shared_ptr<QVContentMO>> pageMOs;
        // With fewer than two usable images no page records are made; the image then belongs to
        // the main record itself.
        if (imageCount > 1) {
            int64_t k = 1;
            for (size_t i = 0; i < pages.size(); ++i) {
                // Entries without an image are skipped and do not use up a number: with paths a,
                // none, c the pages are numbered 1 and 2. The facts are still looked up by i, the
                // position in the full list.
                if (pages[i].imgPath.isEmpty()) continue;
                auto p = std::dynamic_pointer_cast<QVContentMO>(t.create(entity));
                if (!p) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
                DBContextMethod::createdefaultContentMOByPath(*p, pages[i].imgPath, info._ocrLanguage, false,
                                                              false, 0, factOf(i));
                p->setValue("totalPages", qlonglong(pages[i].totalPages));
                p->setValue("pageNumber", qlonglong(k++));
                p->setValue("ocrLanguage", QString::number(info._ocrLanguage));
                setKindFields(*p, true);
                pageMOs.push_back(p);
            }
        }
        ObjectPtr currency;
        if (info._contentType == 3)
            currency = DBAttributeHandle::addCurrencySignMO(getCurrencyFromSetting(), t);

        auto c = std::dynamic_pointer_cast<QVContentMO>(t.create(entity));
        if (!c) throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
        QString path;
        std::optional<ContentFileAttributes> attributes;
        // The first entry that has an image stands for the whole content: its page total and file
        // type go to the main record.
        const auto first = std::find_if(pages.begin(), pages.end(),
                                        [](const ContentData& d) { return !d.imgPath.isEmpty(); });
        if (first != pages.end()) {
            const size_t i = size_t(first - pages.begin());
            // Only a single image is the content's own file. With several, path and facts stay
            // empty because the files belong to the pages.
            if (imageCount < 2) {
                path = first->imgPath;
                attributes = factOf(i);
            }
            c->setValue("totalPages", qlonglong(first->totalPages));
            if (const auto f = factOf(i); f && f->uniformTypeId)
                c->setValue("uniformTypeId", *f->uniformTypeId);
        }
        if (info._contentType == 3 && !noOcr && currency) c->setObject("currencySign", currency);
        // The path's file is in place only once the change commits: its facts were read before.
        DBContextMethod::createdefaultContentMOByPath(*c, attributes ? path : QString(), info._ocrLanguage,
                                                      false, false, 0, attributes);
        // Set after the defaults, so that the old title and the requested id are what remains.
        c->setValue("title", old->value("title"));
        c->setValue("contentId", info._contentID);
        c->setValue("ocrLanguage",
                    info._contentType == 4 ? QStringLiteral("9999") : QString::number(info._ocrLanguage));
        qint64 status = PS::finished;
        // A photo, or a change without recognition, is finished at once. A receipt with a language
        // gets fromTypeChange and metaExtracting, a document gets the title and summary flags
        // instead, and AI recognition adds one more flag.
        if (info._contentType != 4 && !noOcr) {
            status =
                PS::fromTypeChange |
                (info._contentType == 1 ? PS::titleExtracting | PS::summaryExtracting : PS::metaExtracting);
            if (info._isNeedAIOCR) status |= PS::AIOCRExtracting;
        }
        c->setValue("processStatus", status);
        // Formats 2 to 4 are stored as they are; anything else, such as 0 or 7, becomes 1.
        c->setValue("fileType",
                    qlonglong(info._scanFormat >= 2 && info._scanFormat <= 4 ? info._scanFormat : 1));
        setKindFields(*c, false);
        if (info._contentType == 1) {
            // The date given in the request wins, then the scan date, then the file's creation
            // date. The last is read from the new record, so this must follow the defaults. With
            // scan information present its date is used even if it is null.
            c->setValue("documentDate", info._documentDate ? QVariant(*info._documentDate)
                                        : scanInfo         ? scanInfo->value("createDate")
                                                           : c->value("fileCreateDate"));
            c->setValue("documentMemo", QString());
        } else if (info._contentType == 4) {
            c->setValue("photoMemo", QString());
        }
        if (!raws.empty()) c->setObjects("rawdatas", raws);
        std::vector<ObjectPtr> labelObjects;
        for (const auto& l : old->objects(QStringLiteral("labels")))
            if (l && !l->isDeleted()) labelObjects.push_back(l);
        // As in the copy above, labels are shared with the old content, and an empty list sets
        // nothing.
        if (!labelObjects.empty()) c->setObjects("labels", labelObjects);
        if (scanInfo) c->setObject("scanInfo", scanInfo);
        const auto folder = old->contentFolder();
        if (folder) c->setObject("contentFolder", folder);
        c->setValue("reserveText1", old->value("reserveText1"));
        // Keeps the old mark; any non-zero value is stored as 1.
        if (old->integerValue(QStringLiteral("reserveInteger1")) != 0)
            c->setValue("reserveInteger1", qlonglong(1));
        // Done last, when the main record has its final fields. The list is empty for a content
        // with at most one usable image.
        DBContextMethod::setJPGCollectionMOAttri(*c, pageMOs);
        QVLOG_INFO("%s End", label);
        QVLOG_INFO("saveTypeChangeResultWithRaw end");
        return folder != nullptr;
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        throw DBContentError(QStringLiteral("DB CoreData Error"), DBContentError::kCoreData);
    }
}

// Returns the first match that is not deleted. The check is needed because a record can be marked
// as deleted while the fetch still gives it. Null means that there is none, and each caller
// decides whether that is an error.
std::shared_ptr<QVContentMO> DBContextMethod::contentByContentID(TransactionContext& t,
                                                                 const QString& contentID) {
    const auto found = t.fetchObjects<QVContentMO>(
        FetchRequest::forClass<QVContentMO>(Predicate::equal(QStringLiteral("contentId"), contentID)));
    for (const auto& c : found)
        if (c && !c->isDeleted()) return c;
    return nullptr;
}

std::optional<QVariantMap> DBContentHandle::deleteTypeChangedContent(TransactionContext& t,
                                                                     const QString& contentID) {
    const auto c = DBContextMethod::contentByContentID(t, contentID);
    if (!c) return std::nullopt;
    // Taken before the removal, since the record's values are what the caller gets back. A content
    // that is already gone gives no map and is not an error.
    QVariantMap before = DictionaryForm::asDictionaryForUI(*c);
    DBContentCopyMove::deleteContent(t, c, false);
    return before;
}

void DBContentHandle::addToTypeChangeBatch(TransactionContext& t, const QString& oldContentID,
                                           const QString& newContentID) {
    // Written through the caller's transaction, so the row is committed or rolled back together
    // with the other changes made in it.
    t.execute(QStringLiteral("INSERT INTO QVH_TYPE_CHANGE_BATCH (Z_OLD, Z_NEW) VALUES (?, ?)"),
              {oldContentID, newContentID});
}

// Rows are found by the new content's id. An id without a row deletes nothing, so repeating the
// call does no harm.
void DBContentHandle::removeFromTypeChangeBatch(TransactionContext& t, const QStringList& newContentIDs) {
    for (const QString& id : newContentIDs)
        t.execute(QStringLiteral("DELETE FROM QVH_TYPE_CHANGE_BATCH WHERE Z_NEW = ?"), {id});
}

// Gives the new ids still noted in the table, oldest first. An empty list means that none are
// left, while no value means that the store is not open or the table could not be read; callers
// must keep the two apart.
std::optional<QStringList> DBContentHandle::unfinishedTypeChanges() {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        QStringList out;
        for (const auto& r :
             stack->query(QStringLiteral("SELECT Z_NEW FROM QVH_TYPE_CHANGE_BATCH ORDER BY Z_PK")))
            out << r.value(0).toString();
        return out;
    } catch (const std::exception& e) {
        QVLOG_ERROR("type-change batches cannot be read: %s", e.what());
        return std::nullopt;
    }
}

} // namespace qv::reg
