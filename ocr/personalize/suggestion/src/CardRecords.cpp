#include "CardReceiptHints/CardRecords.h"

#include <cstdio>

namespace crh {

BusinessCard::BusinessCard()
    : ContentID(""), CountryName(""), FirstName(""), FirstNameKana(""), FamilyName(""), FamilyNameKana(""),
      Company(""), CompanyKana(""), Department(""), JobTitle(""), ZipCode(""), CardAddress(""),
      CardPhoneNumber(""), MobilePhone(""), FAXNumber(""), Email(""), Website(""), Memo(""),
      BusinessCardDate(Utility::InitializeDate()) {}

BusinessCard::BusinessCard(OptText cardAddress, Date businessCardDate, OptText company, OptText companyKana,
                           OptText countryName, OptText department, OptText email, OptText familyName,
                           OptText familyNameKana, OptText faxNumber, OptText firstName,
                           OptText firstNameKana, OptText jobTitle, OptText memo, OptText mobilePhone,
                           OptText cardPhoneNumber, OptText website, OptText zipCode, OptText contentId)
    : BusinessCard() {
    CardAddress = std::move(cardAddress);
    BusinessCardDate = businessCardDate;
    Company = std::move(company);
    CompanyKana = std::move(companyKana);
    CountryName = std::move(countryName);
    Department = std::move(department);
    Email = std::move(email);
    FamilyName = std::move(familyName);
    FamilyNameKana = std::move(familyNameKana);
    FAXNumber = std::move(faxNumber);
    FirstName = std::move(firstName);
    FirstNameKana = std::move(firstNameKana);
    JobTitle = std::move(jobTitle);
    Memo = std::move(memo);
    MobilePhone = std::move(mobilePhone);
    CardPhoneNumber = std::move(cardPhoneNumber);
    Website = std::move(website);
    ZipCode = std::move(zipCode);
    ContentID = std::move(contentId);
}

void BusinessCard::SetProperty(const std::string& name, const OptText& value) {
    if (name == "Company")
        Company = value;
    else if (name == "CompanyKana")
        CompanyKana = value;
    else if (name == "Address")
        CardAddress = value;
    else if (name == "Website")
        Website = value;
    else if (name == "Email")
        Email = value;
}

CardInfo::CardInfo() = default;

CardInfo::CardInfo(const BusinessCard& card)
    : ContentId(card.ContentID), ZipCode(ExcludeInvalidCharacters(card.ZipCode)),
      Company(ExcludeInvalidCharacters(card.Company)),
      CompanyKana(ExcludeInvalidCharacters(card.CompanyKana)),
      Address(ExcludeInvalidCharacters(card.CardAddress)), Website(ExcludeInvalidCharacters(card.Website)),
      Email(ExcludeInvalidCharacters(card.Email)) {
    auto parts = SplitEmail(Email);
    EmailLocal = parts[0];
    EmailDomain = parts[1];
}

std::string CardInfo::GetProperty(const std::string& name) const {
    if (name == "Company") return Company;
    if (name == "CompanyKana") return CompanyKana;
    if (name == "Address") return Address;
    if (name == "Website") return Website;
    if (name == "Email") return Email;
    if (name == "EmailDomain") return EmailDomain;
    if (name == "ZipCode") return ZipCode;
    return {};
}

std::string CardInfo::ExcludeInvalidCharacters(const OptText& value) {
    return value ? text::removeChars(*value, "\t\r\n") : std::string();
}

std::vector<std::string> CardInfo::SplitEmail(const std::string& email) {
    size_t at = email.find('@');
    if (at == std::string::npos || at + 1 == email.size()) return {email, ""};
    return {email.substr(0, at + 1), email.substr(at + 1)};
}

std::string CardInfo::CombineEmail(const std::string& local, const OptText& domain) {
    return domain && !domain->empty() ? local + *domain : local;
}

const std::vector<std::string>& CardInfo::LearningComponent() {
    static const std::vector<std::string> names{"ZipCode", "Company", "CompanyKana",
                                                "Address", "Website", "EmailDomain"};
    return names;
}

const std::vector<std::string>& CardInfo::SearchComponent() {
    static const std::vector<std::string> names{"Company", "Address", "Website", "EmailDomain"};
    return names;
}

const std::vector<std::string>& CardInfo::SuggestionComponent() {
    static const std::vector<std::string> names{"Company", "CompanyKana", "Address", "Website", "Email"};
    return names;
}

const char* tableName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Company:
        return "Company";
    case ItemKind::CompanyKana:
        return "CompanyKana";
    case ItemKind::Address:
        return "Address";
    case ItemKind::Website:
        return "Website";
    case ItemKind::EmailDomain:
        return "EmailDomain";
    }
    return "";
}

const char* tableName(ModifiedKind kind) {
    switch (kind) {
    case ModifiedKind::ModifiedCompany:
        return "ModifiedCompany";
    case ModifiedKind::ModifiedAddress:
        return "ModifiedAddress";
    case ModifiedKind::ModifiedWebsite:
        return "ModifiedWebsite";
    case ModifiedKind::ModifiedEmailDomain:
        return "ModifiedEmailDomain";
    }
    return "";
}

Item::Item(ItemKind k) : kind(k), TableName(tableName(k)) {}

std::optional<Sql> Item::GetSelectFromValueSQL() const {
    if (!Value) return std::nullopt;
    return Sql{"SELECT * FROM " + TableName + " WHERE Value = ?", {*Value}};
}

std::optional<Sql> Item::GetInsertSQL() const {
    if (!Value || !NormalizedValue) return std::nullopt;
    return Sql{"INSERT INTO " + TableName + " (Value, NormalizedValue) VALUES (?, ?)",
               {*Value, *NormalizedValue}};
}

Sql Item::GetSelectFromLastInsertRowIdSQL() const {
    return Sql{"SELECT * FROM " + TableName + " WHERE ROWID = last_insert_rowid()", {}};
}

ModifiedItem::ModifiedItem(ModifiedKind k) : kind(k), TableName(tableName(k)) {}

std::optional<Sql> ModifiedItem::GetInsertSQL() const {
    if (!BeforeItem || !AfterItem || BeforeItem->ID == AfterItem->ID) return std::nullopt;
    char distance[64];
    std::snprintf(distance, sizeof distance, "%f", Distance);
    return Sql{"INSERT OR IGNORE INTO " + TableName + " (BeforeId, AfterId, Distance) VALUES (" +
                   std::to_string(BeforeItem->ID) + ", " + std::to_string(AfterItem->ID) + ", " + distance +
                   ")",
               {}};
}

std::optional<Sql> ModifiedItem::GetUpdateModifiedCountOnlySQL() const {
    if (!BeforeItem || !AfterItem || BeforeItem->ID == AfterItem->ID) return std::nullopt;
    return Sql{"UPDATE " + TableName + " SET ModifiedCount = ModifiedCount + 1 WHERE BeforeId = " +
                   std::to_string(BeforeItem->ID) + " AND AfterId = " + std::to_string(AfterItem->ID),
               {}};
}

ModifiedCardInfo::ModifiedCardInfo()
    : Company(ItemKind::Company), CompanyKana(ItemKind::CompanyKana), Address(ItemKind::Address),
      Website(ItemKind::Website), EmailDomain(ItemKind::EmailDomain) {}

namespace {
std::string itemIds(const ModifiedCardInfo& r, const char* separator) {
    std::string out;
    const std::pair<const char*, const Item*> columns[] = {{"CompanyId", &r.Company},
                                                           {"CompanyKanaId", &r.CompanyKana},
                                                           {"AddressId", &r.Address},
                                                           {"WebsiteId", &r.Website},
                                                           {"EmailDomainId", &r.EmailDomain}};
    for (const auto& [column, item] : columns) {
        if (!out.empty()) out += ", ";
        if (separator) out += std::string(column) + separator;
        out += std::to_string(item->ID);
    }
    return out;
}
} // namespace

Sql ModifiedCardInfo::GetInsertSQL() const {
    return Sql{
        "INSERT OR IGNORE INTO ModifiedCardInfo (ContentId, ZipCode, CompanyId, CompanyKanaId, AddressId, "
        "WebsiteId, EmailDomainId) VALUES (?, ?, " +
            itemIds(*this, nullptr) + ")",
        {ContentId.value_or(""), ZipCode.value_or("")}};
}

Sql ModifiedCardInfo::GetUpdateLearningSQL() const {
    std::string sql = "UPDATE ModifiedCardInfo SET ZipCode = ?, " + itemIds(*this, " = ");
    const std::pair<bool, const char*> counts[] = {{CompanyModified, "CompanyModifiedCount"},
                                                   {AddressModified, "AddressModifiedCount"},
                                                   {WebsiteModified, "WebsiteModifiedCount"},
                                                   {EmailDomainModified, "EmailDomainModifiedCount"}};
    for (const auto& [set, column] : counts)
        if (set) sql += std::string(", ") + column + " = " + column + " + 1";
    sql += ", LastUpdateDate = datetime('now', 'localtime') WHERE ContentId = ?";
    return Sql{sql, {ZipCode.value_or(""), ContentId.value_or("")}};
}

Sql ModifiedCardInfo::GetUpdateSuggestionSQL() const {
    return Sql{
        "UPDATE ModifiedCardInfo SET SuggestCount = SuggestCount + 1, LastSuggestDate = datetime('now', "
        "'localtime') WHERE ContentId = ?",
        {ContentId.value_or("")}};
}

} // namespace crh
