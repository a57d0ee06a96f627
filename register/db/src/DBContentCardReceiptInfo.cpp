// Detached copies of a stored business card or receipt in the records of the card and receipt hints
// library, for comparing them before and after an edit.

#include "DBContentHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVLog/QVLog.h"

#include <charconv>
#include <chrono>

namespace qv::reg {

using namespace qv::db;

namespace {

crh::OptText optText(const ManagedObject& o, const char* key) {
    const QVariant v = o.value(QLatin1String(key));
    if (v.isNull()) return std::nullopt;
    return v.toString().toStdString();
}

std::string text(const ManagedObject& o, const char* key) {
    return optText(o, key).value_or(std::string());
}

std::string optionText(const ManagedObject& o, const char* relationship) {
    const ObjectPtr option = o.object(QLatin1String(relationship));
    return option ? option->stringValue(QStringLiteral("value")).toStdString() : std::string();
}

crh::Date dateOf(const ManagedObject& o, const char* key) {
    const QDateTime d = o.value(QLatin1String(key)).toDateTime();
    if (!d.isValid()) return crh::Utility::InitializeDate();
    return crh::Date(std::chrono::seconds(d.toSecsSinceEpoch()));
}

// The shortest decimal text that reads back to the same value, always with a fractional part.
std::string numberText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string out(buffer, end);
    if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
    return out;
}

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
        QVLOG_ERROR("%s: %s", label, e.what());
        return Result{};
    }
}

} // namespace

std::pair<std::shared_ptr<crh::BusinessCard>, std::optional<QString>>
DBContentHandle::getCardInfo(const QString& objID) {
    return readByObjID<QVBusinessCardMO>("getCardInfo(byObjId:)", objID, [](const QVBusinessCardMO& c) {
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
        if (const ObjectPtr r = c.object(QStringLiteral("region"))) {
            const QVariant id = r->value(QStringLiteral("optionID"));
            if (!id.isNull()) region = id.toString();
        }
        return std::make_pair(card, region);
    });
}

std::pair<std::shared_ptr<crh::Receipt>, std::optional<QString>>
DBContentHandle::getReceiptInfo(const QString& objID) {
    return readByObjID<QVReceiptMO>("getReceiptInfo(byObjId:)", objID, [](const QVReceiptMO& r) {
        auto receipt = std::make_shared<crh::Receipt>();
        receipt->setVendor(optionText(r, "vendor"));
        receipt->setVendorKana(text(r, "vendorKana"));
        receipt->setTaxType(optionText(r, "taxType"));
        receipt->setTaxCategory(optionText(r, "taxCategory"));
        receipt->setCategory(optionText(r, "category"));
        receipt->setSubcategory(optionText(r, "subcategory"));
        receipt->setReceiptDate(dateOf(r, "receiptDate"));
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
        const QVariant ocrLanguage = r.value(QStringLiteral("ocrLanguage"));
        if (!ocrLanguage.isNull()) language = ocrLanguage.toString();
        return std::make_pair(receipt, language);
    });
}

} // namespace qv::reg
