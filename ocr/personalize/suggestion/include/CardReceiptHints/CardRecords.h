#pragma once
// The records of the card side: the caller's BusinessCard, the working CardInfo, the item and
// modification records of the card dictionary and its learning row.

#include "CardReceiptHints/Utility.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crh {

using OptText = std::optional<std::string>;

// The card a caller passes in and gets back. Every text may be absent.
class CRH_EXPORT BusinessCard {
public:
    // Eighteen empty texts and the no-date value.
    BusinessCard();
    // The full initializer; the first argument is the address. The card date is stored as well.
    BusinessCard(OptText cardAddress, Date businessCardDate, OptText company, OptText companyKana,
                 OptText countryName, OptText department, OptText email, OptText familyName,
                 OptText familyNameKana, OptText faxNumber, OptText firstName, OptText firstNameKana,
                 OptText jobTitle, OptText memo, OptText mobilePhone, OptText cardPhoneNumber,
                 OptText website, OptText zipCode, OptText contentId);

    // "Company", "CompanyKana", "Address" (the card's address), "Website", "Email"; other names do nothing.
    void SetProperty(const std::string& name, const OptText& value);

    OptText ContentID, CountryName, FirstName, FirstNameKana, FamilyName, FamilyNameKana, Company,
        CompanyKana, Department, JobTitle, ZipCode, CardAddress, CardPhoneNumber, MobilePhone, FAXNumber,
        Email, Website, Memo;
    Date BusinessCardDate;
};

// The fields the framework searches and learns, with the e-mail split at its first "@".
class CardInfo {
public:
    CardInfo();
    // The six fields without tabs, carriage returns and line feeds; the content id as it is.
    explicit CardInfo(const BusinessCard& card);

    // "Company", "CompanyKana", "Address", "Website", "Email", "EmailDomain", "ZipCode"; others "".
    std::string GetProperty(const std::string& name) const;

    static std::string ExcludeInvalidCharacters(const OptText& value);
    // [up to and including the first "@", the rest], or [whole, ""] without a usable "@".
    static std::vector<std::string> SplitEmail(const std::string& email);
    static std::string CombineEmail(const std::string& local, const OptText& domain);

    static const std::vector<std::string>& LearningComponent();
    static const std::vector<std::string>& SearchComponent();
    static const std::vector<std::string>& SuggestionComponent();

    OptText ContentId = std::string();
    std::string ZipCode, Company, CompanyKana, Address, Website, Email, EmailLocal, EmailDomain;
};

// The five item tables and the four modification tables; a record's kind is its table.
enum class ItemKind { Company, CompanyKana, Address, Website, EmailDomain };
enum class ModifiedKind { ModifiedCompany, ModifiedAddress, ModifiedWebsite, ModifiedEmailDomain };

const char* tableName(ItemKind kind);
const char* tableName(ModifiedKind kind);

// A statement and the texts bound to its "?" parameters, in order.
struct Sql {
    std::string text;
    std::vector<std::string> params;
};

// One value of one item table.
struct Item {
    explicit Item(ItemKind kind);

    ItemKind kind;
    std::string TableName;
    int32_t ID = 0;
    OptText Value, NormalizedValue;

    std::optional<Sql> GetSelectFromValueSQL() const;
    std::optional<Sql> GetInsertSQL() const;
    Sql GetSelectFromLastInsertRowIdSQL() const;
};

// One pair of values a user corrected one into the other.
struct ModifiedItem {
    explicit ModifiedItem(ModifiedKind kind);

    ModifiedKind kind;
    std::string TableName;
    std::optional<Item> BeforeItem, AfterItem;
    double Distance = 0.0;

    std::optional<Sql> GetInsertSQL() const;
    std::optional<Sql> GetUpdateModifiedCountOnlySQL() const;
};

// One learning row: a corrected card.
struct ModifiedCardInfo {
    ModifiedCardInfo();

    std::string TableName = "ModifiedCardInfo";
    OptText ContentId, ZipCode;
    Item Company, CompanyKana, Address, Website, EmailDomain;
    bool CompanyModified = false, AddressModified = false, WebsiteModified = false,
         EmailDomainModified = false;

    Sql GetInsertSQL() const;
    Sql GetUpdateLearningSQL() const;
    Sql GetUpdateSuggestionSQL() const;
};

// The answer of the search for one field.
struct CardSugesstedResultModel {
    bool isSuggestable = false;
    std::string suggestValue;
};

} // namespace crh
