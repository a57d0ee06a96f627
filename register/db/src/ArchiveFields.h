/*
 * Constant tables of key pairs that let one short loop move a whole group of values between an
 * archive record and a store object. On import, setKindFields walks the two text tables and
 * contentImport_SetProperty the two number tables, reading by the first name and writing by the
 * second. A row added here is imported without touching those loops.
 */
#pragma once

// The keys of a user-data archive's content record and the store attributes they stand for, where
// the export reads them from a content and the import writes them into a new one alike.

#include <utility>

namespace qv::reg::archivefields {

using Field = std::pair<const char*, const char*>; // (record key, store attribute)

// The second name cannot be derived from the first by lowering one letter, as FAXNumber and
// faxNumber show. The country id, card date and region are no plain texts and are set apart.
inline constexpr Field kCardTexts[] = {{"FullName", "fullName"},
                                       {"FullNameKana", "fullNameKana"},
                                       {"FamilyName", "familyName"},
                                       {"FamilyNameKana", "familyNameKana"},
                                       {"FirstName", "firstName"},
                                       {"FirstNameKana", "firstNameKana"},
                                       {"Company", "company"},
                                       {"CompanyKana", "companyKana"},
                                       {"Department", "department"},
                                       {"JobTitle", "jobTitle"},
                                       {"ZipCode", "zipCode"},
                                       {"Address", "address"},
                                       {"CountryName", "countryName"},
                                       {"PhoneNumber", "phoneNumber"},
                                       {"FAXNumber", "faxNumber"},
                                       {"MobilePhone", "mobilePhone"},
                                       {"Email", "email"},
                                       {"Website", "website"},
                                       {"Memo", "memo"}};

// Address and PhoneNumber are spelled as for a card but go to the receipt's own attributes. Five
// keys land in numbered reserve columns, such as Terms in reserveText44.
inline constexpr Field kReceiptTexts[] = {
    {"Address", "receiptAddress"}, {"PhoneNumber", "receiptPhoneNumber"}, {"Comments", "comments"},
    {"VendorKana", "vendorKana"},  {"PaymentAccount", "reserveText41"},   {"Refnum", "reserveText43"},
    {"Terms", "reserveText44"},    {"Description", "reserveText45"},      {"MultiTax", "reserveText46"}};

// These values are read as integers, and a key missing from the entry is stored as 0.
inline constexpr Field kExtractedDate[] = {
    {"Year", "year"},           {"Month", "month"},          {"Day", "day"},
    {"Score", "score"},         {"RectLeft", "rectLeft"},    {"RectTop", "rectTop"},
    {"RectRight", "rectRight"}, {"RectBottom", "rectBottom"}};

// TitleString is not in this table because it is trimmed before it is stored.
inline constexpr Field kExtractedTitleNumbers[] = {{"TitleScore", "titleScore"},
                                                   {"TitleRectLeft", "titleRectLeft"},
                                                   {"TitleRectTop", "titleRectTop"},
                                                   {"TitleRectRight", "titleRectRight"},
                                                   {"TitleRectBottom", "titleRectBottom"}};

} // namespace qv::reg::archivefields
