// Detached copies of a stored business card or receipt in the records of the card and receipt hints
// library, for comparing them before and after an edit.

#include "DBContentHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <charconv>
#include <chrono>

namespace qv::reg {

using namespace qv::db;

namespace {

// Keeps "never set" apart from "set to nothing": a null attribute gives an absent value, while a
// stored empty string stays present. text() below gives up that difference and returns an empty
// string for both.
crh::OptText optText(const ManagedObject& o, const char* key) {
    const QVariant v = o.value(QLatin1String(key));
    if (v.isNull()) return std::nullopt;
    return v.toString().toStdString();
}

std::string text(const ManagedObject& o, const char* key) {
    return optText(o, key).value_or(std::string());
}

// Follows a to-one relationship to the picked option and takes the text stored in it. No option
// gives an empty string, the same as an option whose text is empty.
std::string optionText(const ManagedObject& o, const char* relationship) {
    const ObjectPtr option = o.object(QLatin1String(relationship));
    return option ? option->stringValue(QStringLiteral("value")).toStdString() : std::string();
}

// Goes down to whole seconds since the Unix epoch, so two dates that differ only in milliseconds
// can come out equal. A null or unreadable date becomes the library's own initial date, never an
// absent one.
crh::Date dateOf(const ManagedObject& o, const char* key) {
    const QDateTime d = o.value(QLatin1String(key)).toDateTime();
    if (!d.isValid()) return crh::Utility::InitializeDate();
    return crh::Date(std::chrono::seconds(d.toSecsSinceEpoch()));
}

// The shortest decimal text that reads back to the same value, always with a fractional part.
std::string numberText(double value) {
    // The shortest round-trip form of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308, so the buffer is always large enough and the error code need not
    // be looked at.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string out(buffer, end);
    // 1200 prints as "1200" and becomes "1200.0"; 0.5 has its point already. The e leaves exponent
    // forms such as 1e+23 alone, and the n does the same for inf and nan.
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

// Runs fill inside the search block, so the managed record is read only there and just the
// detached result leaves it. The result type is whatever fill returns. Without a stack or a
// record, the caller gets a default Result, which for the card and receipt pairs is a null pointer
// and no second value.
template <typename T, typename F> auto readByObjID(const char* label, const QString& objID, F&& fill) {
    using Result = std::invoke_result_t<F, const T&>;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return Result{};
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            const auto record = c.fetchExistingObject<T>(objID);
            return record ? fill(*record) : Result{};
        });
    } catch (const std::exception& e) {
        // The caller cannot tell a failed read from a record that was not found; only the log
        // shows the difference.
        QVLOG_ERROR("%s: %s", label, e.what());
        return Result{};
    }
}

using CardInfo = std::pair<std::shared_ptr<crh::BusinessCard>, std::optional<QString>>;
using ReceiptInfo = std::pair<std::shared_ptr<crh::Receipt>, std::optional<QString>>;

// Unset text stays absent in the card, since each text attribute goes through optText. The region
// does not go into the card but travels as the second half of the pair.
CardInfo cardOf(const QVBusinessCardMO& c) {
    auto card = std::make_shared<crh::BusinessCard>();
    card->CountryName = optText(c, "countryName");
    card->FirstName = optText(c, "firstName");
    card->FirstNameKana = optText(c, "firstNameKana");
    card->FamilyName = optText(c, "familyName");
    card->FamilyNameKana = optText(c, "familyNameKana");
    card->Company = optText(c, "company");
    card->CompanyKana = optText(c, "companyKana");
    card->Department = optText(c, "department");
    card->JobTitle = optText(c, "jobTitle");
    card->ZipCode = optText(c, "zipCode");
    card->CardAddress = optText(c, "address");
    card->CardPhoneNumber = optText(c, "phoneNumber");
    card->MobilePhone = optText(c, "mobilePhone");
    card->FAXNumber = optText(c, "faxNumber");
    card->Email = optText(c, "email");
    card->Website = optText(c, "website");
    card->Memo = optText(c, "memo");
    card->BusinessCardDate = dateOf(c, "cardDate");
    card->ContentID = optText(c, "contentId");
    std::optional<QString> region;
    // Hands out the option's identifier, not its display text. Without a region, or with a null
    // identifier, the second half stays empty.
    if (const ObjectPtr r = c.object(QStringLiteral("region"))) {
        const QVariant id = r->value(QStringLiteral("optionID"));
        if (!id.isNull()) region = id.toString();
    }
    return std::make_pair(card, region);
}

// Works with plain strings where cardOf keeps optionals, so an unset receipt field and an empty
// one look alike. Fields read with optionText are relationships to option records; those read with
// text are attributes of the receipt itself.
ReceiptInfo receiptOf(const QVReceiptMO& r) {
    auto receipt = std::make_shared<crh::Receipt>();
    receipt->setVendor(optionText(r, "vendor"));
    receipt->setVendorKana(text(r, "vendorKana"));
    receipt->setTaxType(optionText(r, "taxType"));
    receipt->setTaxCategory(optionText(r, "taxCategory"));
    receipt->setCategory(optionText(r, "category"));
    receipt->setSubcategory(optionText(r, "subcategory"));
    receipt->setReceiptDate(dateOf(r, "receiptDate"));
    // Amounts are compared as text, so both sides of a comparison must be formatted by numberText:
    // a stored 1200 is "1200.0" here, not "1200".
    receipt->setAmount(numberText(r.doubleValue(QStringLiteral("amount"))));
    receipt->setTax(numberText(r.doubleValue(QStringLiteral("tax"))));
    receipt->setPaymentMethod(optionText(r, "paymentMethod"));
    receipt->setCardType(optionText(r, "cardType"));
    receipt->setCardNumber(optionText(r, "cardNumber"));
    receipt->setComments(text(r, "comments"));
    receipt->setCurrencySign(optionText(r, "currencySign"));
    receipt->setReceiptAddress(text(r, "receiptAddress"));
    receipt->setReceiptPhoneNumber(text(r, "receiptPhoneNumber"));
    receipt->setContentID(text(r, "contentId"));
    std::optional<QString> language;
    // The language is not set on the receipt; like the region of a card, it is returned beside it
    // and left empty when null.
    const QVariant ocrLanguage = r.value(QStringLiteral("ocrLanguage"));
    if (!ocrLanguage.isNull()) language = ocrLanguage.toString();
    return std::make_pair(receipt, language);
}

// The first content with the identifier, when every content with it is of entity T.
template <typename T, typename F>
auto readByContentID(const char* label, const QString& contentID, F&& fill) {
    using Result = std::invoke_result_t<F, const T&>;
    DataStackManager* stack = DataStackManager::shared();
    // An empty identifier ends here, before the query, so it cannot match records whose own
    // identifier is empty.
    if (!stack || contentID.isEmpty()) return Result{};
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            // Asks for the base class QVContentMO instead of T, so that a record of another kind
            // with the same identifier is found too and can reject the result. No sort order is
            // given, so nothing here settles which of several matches comes first.
            const auto found = c.fetchObjects(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
            if (found.empty()) return Result{};
            // One record of the wrong kind empties the whole result: two cards and a receipt under
            // one identifier give no card at all. A null entry fails the cast in the same way.
            for (const ObjectPtr& o : found)
                if (!std::dynamic_pointer_cast<T>(o)) return Result{};
            // The cast cannot give null at this point, because the loop has already tried it on
            // each entry, the first included.
            return fill(*std::dynamic_pointer_cast<T>(found.front()));
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s: %s", label, e.what());
        return Result{};
    }
}

} // namespace

// The pointer in the pair is null when nothing was found or the read failed, so test it before
// use. The same holds for the three getters below.
CardInfo DBContentHandle::getCardInfo(const QString& objID) {
    return readByObjID<QVBusinessCardMO>("getCardInfo(byObjId:)", objID, cardOf);
}

CardInfo DBContentHandle::getCardInfoByContentID(const QString& contentID) {
    return readByContentID<QVBusinessCardMO>("getCardInfo(contentID:)", contentID, cardOf);
}

ReceiptInfo DBContentHandle::getReceiptInfo(const QString& objID) {
    return readByObjID<QVReceiptMO>("getReceiptInfo(byObjId:)", objID, receiptOf);
}

ReceiptInfo DBContentHandle::getReceiptInfoByContentID(const QString& contentID) {
    return readByContentID<QVReceiptMO>("getReceiptInfo(contentID:)", contentID, receiptOf);
}

namespace {

// The title, then each present and non-empty item after one space; horizontal space trimmed from
// both ends, line breaks kept.
QString metaText(const QString& title, const QStringList& items) {
    // With the title "A" and the items "", "b" and "c" the result is "A b c". An empty title
    // leaves a leading space in front of the first item, which the trimming below removes.
    QString out = title;
    for (const QString& item : items)
        if (!item.isEmpty()) out += u' ' + item;
    // Separator_Space also covers the ideographic space U+3000. A line feed is a control
    // character, not a separator, so a memo's final line break survives.
    auto horizontal = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype b = 0, e = out.size();
    while (b < e && horizontal(out[b]))
        ++b;
    while (e > b && horizontal(out[e - 1]))
        --e;
    return out.mid(b, e - b);
}

QString str(const ManagedObject& o, const char* key) {
    return o.stringValue(QLatin1String(key));
}

QString option(const ManagedObject& o, const char* relationship) {
    return QString::fromStdString(optionText(o, relationship));
}

QString number(const ManagedObject& o, const char* key) {
    return QString::fromStdString(numberText(o.doubleValue(QLatin1String(key))));
}

} // namespace

// Reads the record as the base class and picks its fields by name, so docType alone decides which
// attributes are asked for. The order of the lists is the order of the words in the text.
DBContentHandle::MetaInfoText DBContentHandle::getMetaInfo(const QString& objID) {
    return readByObjID<QVContentMO>("getMetaInfo(byObjId:)", objID, [](const QVContentMO& c) {
        const QString title = str(c, "title");
        QString text;
        switch (c.docType()) {
        case 1:
            text = metaText(title, {str(c, "documentMemo")});
            break;
        case 2:
            text = metaText(title, {str(c, "photoMemo")});
            break;
        case 3: {
            // The region as the store names it.
            const ObjectPtr region = c.object(QStringLiteral("region"));
            text = metaText(title, {str(c, "fullName"), str(c, "fullNameKana"), str(c, "familyName"),
                                    str(c, "familyNameKana"), str(c, "firstName"), str(c, "firstNameKana"),
                                    str(c, "company"), str(c, "companyKana"), str(c, "department"),
                                    str(c, "jobTitle"), str(c, "zipCode"), str(c, "address"),
                                    region ? region->stringValue(QStringLiteral("value")) : QString(),
                                    str(c, "phoneNumber"), str(c, "faxNumber"), str(c, "mobilePhone"),
                                    str(c, "email"), str(c, "website"), str(c, "memo")});
            break;
        }
        case 4:
            // The two numbers are never dropped as empty: an amount of 0 still adds "0.0" to the
            // text.
            text = metaText(title, {option(c, "vendor"), str(c, "vendorKana"), number(c, "amount"),
                                    option(c, "taxType"), option(c, "taxCategory"), option(c, "category"),
                                    option(c, "currencySign"), number(c, "tax"), option(c, "paymentMethod"),
                                    option(c, "cardType"), option(c, "cardNumber"), str(c, "comments"),
                                    str(c, "reserveText46")});
            break;
        default:
            // Another docType gives a wholly empty answer, without the language and identifier
            // that are filled in below.
            return MetaInfoText{};
        }
        MetaInfoText out;
        out.text = text;
        const QVariant language = c.value(QStringLiteral("ocrLanguage"));
        if (!language.isNull()) out.ocrLanguage = language.toString();
        const QVariant id = c.value(QStringLiteral("contentId"));
        if (!id.isNull()) out.contentId = id.toString();
        return out;
    });
}

} // namespace qv::reg
