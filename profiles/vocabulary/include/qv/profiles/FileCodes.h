/*
 * Defines the codes behind file output: formats, recognition languages, file naming, passwords,
 * currencies and document types. Several enumerations number the same idea differently, languages
 * and date formats above all, so a value has to be translated case by case between types unless
 * their numbers are known to agree. String-coded enumerations use QVStringEnumTraits, the qint64
 * ones QVEnumTraits. Where a row holds two title keys, the traits also declare titleFor, which
 * takes a control number together with the value.
 */
#pragma once

// File format, OCR language, language and country, file-naming, PDF, currency and document-type codes.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

// Starts at 1, so a zero-initialized value is no format. Single PDF, split PDF and plain PDF are
// three different cases; a test for PDF output by FileFormat_PDF alone misses 5 and 6.
enum class QVFileFormat : qint64 {
    FileFormat_PDF = 1,
    FileFormat_JPEG = 2,
    FileFormat_1Page = 3,
    FileFormat_Mixed = 4,
    FileFormat_SinglePDF = 5,
    FileFormat_SplitPDF = 6,
    FileFormat_Word = 7,
    FileFormat_Excel = 8,
    FileFormat_PowerPoint = 9,
};
template <> struct QVEnumTraits<QVFileFormat> {
    static constexpr qint64 identifier = 27;
    // The three Office rows hold readable text such as Word(*.docx) in the title slot, where the
    // others hold an IDS_ key. FileFormat_1Page and FileFormat_SplitPDF share the image
    // file_split, so the image does not identify the format.
    static constexpr QVEnumCase<QVFileFormat> cases[] = {
        {QVFileFormat::FileFormat_PDF, "IDS_FORMAT_PDF", nullptr, "file_PDF"},
        {QVFileFormat::FileFormat_JPEG, "IDS_FORMAT_JPEG", nullptr, "file_jpg"},
        {QVFileFormat::FileFormat_1Page, "IDS_FORMAT_1PAGE", nullptr, "file_split"},
        {QVFileFormat::FileFormat_Mixed, "IDS_R_AUTO_TAMARACK", nullptr, "file_mixed"},
        {QVFileFormat::FileFormat_SinglePDF, "IDS_R_FILEFORMAT_SINGLEPDF", nullptr, "file_single"},
        {QVFileFormat::FileFormat_SplitPDF, "IDS_R_FILEFORMAT_SPILTPDF", nullptr, "file_split"},
        {QVFileFormat::FileFormat_Word, "Word(*.docx)", nullptr, "file_word"},
        {QVFileFormat::FileFormat_Excel, "Excel(*.xlsx)", nullptr, "file_excel"},
        {QVFileFormat::FileFormat_PowerPoint, "PowerPoint(*.pptx)", nullptr, "file_powerPoint"},
    };
};

// Numbered in blocks with gaps, unlike QVOCRLagValues, which runs from 0 to 26. The two agree just
// for Japanese, the two Chinese cases and Korean, 1 to 4. After that a cast changes the language:
// 10 is English here and Portuguese there, and 0 is no language here but automatic there.
enum class QVPDFLagValues : qint64 {
    // Automatic is 99, not 0. Zero means no language, so a zero-initialized value does not ask for
    // detection.
    PDFLagOcr_AUTO = 99,
    PDFLagOcr_NO_LANGUAGE = 0,
    PDFLagOcr_JAPANESE = 1,
    PDFLagOcr_CHINESE_S = 2,
    PDFLagOcr_CHINESE_T = 3,
    PDFLagOcr_KOREAN = 4,
    PDFLagOcr_ENGLISH = 10,
    PDFLagOcr_GERMAN = 11,
    PDFLagOcr_FRENCH = 12,
    PDFLagOcr_ITALIAN = 13,
    PDFLagOcr_SPANISH = 14,
    PDFLagOcr_PORTUGUESE = 15,
    PDFLagOcr_RUSSIAN = 16,
    PDFLagOcr_TURKISH = 17,
    PDFLagOcr_ARABIC = 100,
    PDFLagOcr_INDONESIAN = 200,
    PDFLagOcr_THAI = 201,
    PDFLagOcr_VIETNAMESE = 202,
    PDFLagOcr_CZECH = 300,
    PDFLagOcr_DANISH = 301,
    PDFLagOcr_DUTCH = 302,
    // Follows 302 directly; 303 has no case, so counting upward through this block meets an
    // unlisted number.
    PDFLagOcr_FINNISH = 304,
    PDFLagOcr_GREEK = 305,
    PDFLagOcr_HUNGARIAN = 306,
    PDFLagOcr_NORWEGIAN = 307,
    PDFLagOcr_POLISH = 308,
    PDFLagOcr_ROMANIAN = 309,
    PDFLagOcr_SWEDISH = 310,
    // An end marker one past Swedish, not a language.
    PDFLagOcr_LanguageEnd = 311,
};
template <> struct QVEnumTraits<QVPDFLagValues> {
    // The end marker has a row too, so a loop over the table also yields 311. Code that builds a
    // list of languages from these rows has to leave that one out.
    static constexpr QVEnumCase<QVPDFLagValues> cases[] = {
        {QVPDFLagValues::PDFLagOcr_AUTO},        {QVPDFLagValues::PDFLagOcr_NO_LANGUAGE},
        {QVPDFLagValues::PDFLagOcr_JAPANESE},    {QVPDFLagValues::PDFLagOcr_CHINESE_S},
        {QVPDFLagValues::PDFLagOcr_CHINESE_T},   {QVPDFLagValues::PDFLagOcr_KOREAN},
        {QVPDFLagValues::PDFLagOcr_ENGLISH},     {QVPDFLagValues::PDFLagOcr_GERMAN},
        {QVPDFLagValues::PDFLagOcr_FRENCH},      {QVPDFLagValues::PDFLagOcr_ITALIAN},
        {QVPDFLagValues::PDFLagOcr_SPANISH},     {QVPDFLagValues::PDFLagOcr_PORTUGUESE},
        {QVPDFLagValues::PDFLagOcr_RUSSIAN},     {QVPDFLagValues::PDFLagOcr_TURKISH},
        {QVPDFLagValues::PDFLagOcr_ARABIC},      {QVPDFLagValues::PDFLagOcr_INDONESIAN},
        {QVPDFLagValues::PDFLagOcr_THAI},        {QVPDFLagValues::PDFLagOcr_VIETNAMESE},
        {QVPDFLagValues::PDFLagOcr_CZECH},       {QVPDFLagValues::PDFLagOcr_DANISH},
        {QVPDFLagValues::PDFLagOcr_DUTCH},       {QVPDFLagValues::PDFLagOcr_FINNISH},
        {QVPDFLagValues::PDFLagOcr_GREEK},       {QVPDFLagValues::PDFLagOcr_HUNGARIAN},
        {QVPDFLagValues::PDFLagOcr_NORWEGIAN},   {QVPDFLagValues::PDFLagOcr_POLISH},
        {QVPDFLagValues::PDFLagOcr_ROMANIAN},    {QVPDFLagValues::PDFLagOcr_SWEDISH},
        {QVPDFLagValues::PDFLagOcr_LanguageEnd},
    };
};

// Contiguous from 0 to 26, with the enumerators named by country-like suffixes: OCR_SE, OCR_DK and
// OCR_GR, for instance. QVLanguageCode names languages and numbers them differently, with English
// at 0 instead of 5, so match the two by case.
enum class QVOCRLagValues : qint64 {
    OCR_Auto = 0,
    OCR_JP = 1,
    OCR_CS = 2,
    OCR_CT = 3,
    OCR_KR = 4,
    OCR_EN = 5,
    OCR_DE = 6,
    OCR_FR = 7,
    OCR_IT = 8,
    OCR_ES = 9,
    OCR_PT = 10,
    OCR_RU = 11,
    OCR_SE = 12,
    OCR_NO = 13,
    OCR_FI = 14,
    OCR_NL = 15,
    OCR_DK = 16,
    OCR_GR = 17,
    OCR_HU = 18,
    OCR_PL = 19,
    OCR_CZ = 20,
    OCR_RO = 21,
    OCR_AR = 22,
    OCR_VN = 23,
    OCR_ID = 24,
    OCR_TH = 25,
    OCR_TR = 26,
};
template <> struct QVEnumTraits<QVOCRLagValues> {
    static constexpr qint64 identifier = 54;
    // The fourth string does not always repeat the enumerator's suffix: OCR_SE has SV, OCR_DK has
    // DA, OCR_GR has EL and OCR_VN has VI. CS belongs to OCR_CS, one of the two Chinese cases, and
    // Czech has CE, which keeps the strings distinct. Do not build this string from the
    // enumerator's name.
    static constexpr QVEnumCase<QVOCRLagValues> cases[] = {
        {QVOCRLagValues::OCR_Auto, "IDS_OCR_AUTO", nullptr, "icn_auto_16"},
        {QVOCRLagValues::OCR_JP, "IDS_OCR_LANG_JP", nullptr, "JP"},
        {QVOCRLagValues::OCR_CS, "IDS_OCR_LANG_CS", nullptr, "CS"},
        {QVOCRLagValues::OCR_CT, "IDS_OCR_LANG_CT", nullptr, "CT"},
        {QVOCRLagValues::OCR_KR, "IDS_OCR_LANG_KR", nullptr, "KR"},
        {QVOCRLagValues::OCR_EN, "IDS_OCR_LANG_EN", nullptr, "EN"},
        {QVOCRLagValues::OCR_DE, "IDS_OCR_LANG_DE", nullptr, "DE"},
        {QVOCRLagValues::OCR_FR, "IDS_OCR_LANG_FR", nullptr, "FR"},
        {QVOCRLagValues::OCR_IT, "IDS_OCR_LANG_IT", nullptr, "IT"},
        {QVOCRLagValues::OCR_ES, "IDS_OCR_LANG_ES", nullptr, "ES"},
        {QVOCRLagValues::OCR_PT, "IDS_OCR_LANG_PT", nullptr, "PT"},
        {QVOCRLagValues::OCR_RU, "IDS_OCR_LANG_RU", nullptr, "RU"},
        {QVOCRLagValues::OCR_SE, "IDS_OCR_LANG_SE", nullptr, "SV"},
        {QVOCRLagValues::OCR_NO, "IDS_OCR_LANG_NO", nullptr, "NO"},
        {QVOCRLagValues::OCR_FI, "IDS_OCR_LANG_FI", nullptr, "FI"},
        {QVOCRLagValues::OCR_NL, "IDS_OCR_LANG_NL", nullptr, "NL"},
        {QVOCRLagValues::OCR_DK, "IDS_OCR_LANG_DK", nullptr, "DA"},
        {QVOCRLagValues::OCR_GR, "IDS_OCR_LANG_GR", nullptr, "EL"},
        {QVOCRLagValues::OCR_HU, "IDS_OCR_LANG_HU", nullptr, "HU"},
        {QVOCRLagValues::OCR_PL, "IDS_OCR_LANG_PL", nullptr, "PL"},
        {QVOCRLagValues::OCR_CZ, "IDS_OCR_LANG_CZ", nullptr, "CE"},
        {QVOCRLagValues::OCR_RO, "IDS_OCR_LANG_RO", nullptr, "RO"},
        {QVOCRLagValues::OCR_AR, "IDS_OCR_LANG_AR", nullptr, "AR"},
        {QVOCRLagValues::OCR_VN, "IDS_OCR_LANG_VN", nullptr, "VI"},
        {QVOCRLagValues::OCR_ID, "IDS_OCR_LANG_ID", nullptr, "ID"},
        {QVOCRLagValues::OCR_TH, "IDS_OCR_LANG_TH", nullptr, "TH"},
        {QVOCRLagValues::OCR_TR, "IDS_OCR_LANG_TR", nullptr, "TR"},
    };
};

// Close to OCRType but numbered differently: one-click is 2 here and 3 there, while 2 there is
// aiOCR. A cast between the two picks the wrong method without any error.
enum class QVTextOCRMethod : qint64 {
    TextOCRMethod_CustomOrAI = 1,
    TextOCRMethod_OneClick = 2,
    TextOCRMethod_Custom = 3,
};
template <> struct QVEnumTraits<QVTextOCRMethod> {
    static constexpr QVEnumCase<QVTextOCRMethod> cases[] = {
        {QVTextOCRMethod::TextOCRMethod_CustomOrAI},
        {QVTextOCRMethod::TextOCRMethod_OneClick},
        {QVTextOCRMethod::TextOCRMethod_Custom},
    };
};

// Starts at 1, so zero matches no type. CustomOrAI in QVTextOCRMethod covers what are two cases
// here, so it cannot be translated without knowing which of them is meant.
enum class OCRType : qint64 {
    normalOCR = 1,
    aiOCR = 2,
    oneClickPDF = 3,
};
template <> struct QVEnumTraits<OCRType> {
    static constexpr QVEnumCase<OCRType> cases[] = {
        {OCRType::normalOCR},
        {OCRType::aiOCR},
        {OCRType::oneClickPDF},
    };
};

// Looks like QVOCRCountryValues plus 1000, but that holds just for 0 to 7 and for 16. From 8 on
// the order differs because Japanese sits elsewhere: 8 is Japanese there, while 1008 is Russian
// and Japanese is 1015. Subtracting 1000 therefore gives wrong languages in between.
enum class QVOCRLagsForReceipt : qint64 {
    AUTO = 1000,
    ENGLISH_AUSTRALIA = 1001,
    ENGLISH_CANADA = 1002,
    FRENCH_CANADA = 1003,
    CHINESE_S = 1004,
    FRENCH = 1005,
    GERMAN = 1006,
    ITALIAN = 1007,
    RUSSIAN = 1008,
    ENGLISH_SINGAPORE = 1009,
    KOREAN = 1010,
    SPANISH = 1011,
    CHINESE_T = 1012,
    ENGLISH_UK = 1013,
    ENGLISH_US = 1014,
    JAPNESE = 1015,
    PORTUGUESE = 1016,
    // Stands for no recognition at all, far from the language block that ends at 1016, and has no
    // counterpart in QVOCRCountryValues.
    NOTOCR = 9999,
};
template <> struct QVEnumTraits<QVOCRLagsForReceipt> {
    static constexpr qint64 identifier = 61;
    // English appears once per country, so title and image follow the country: four English rows
    // have four different images. The Portuguese row uses the Brazilian image, icn_brazil_16.
    static constexpr QVEnumCase<QVOCRLagsForReceipt> cases[] = {
        {QVOCRLagsForReceipt::AUTO, "IDS_OCR_AUTO", nullptr, "icn_auto_16"},
        {QVOCRLagsForReceipt::ENGLISH_AUSTRALIA, "IDS_OCR_AUSTRALIA", nullptr, "icn_australia_16"},
        {QVOCRLagsForReceipt::ENGLISH_CANADA, "IDS_OCR_CANADAENGLISH", nullptr, "icn_canadaE_16"},
        {QVOCRLagsForReceipt::FRENCH_CANADA, "IDS_OCR_CANADAFRENCH", nullptr, "icn_canadaF_16"},
        {QVOCRLagsForReceipt::CHINESE_S, "IDS_OCR_CHINESESIMPLE", nullptr, "icn_china_16"},
        {QVOCRLagsForReceipt::FRENCH, "IDS_OCR_FRENCH", nullptr, "icn_france_16"},
        {QVOCRLagsForReceipt::GERMAN, "IDS_OCR_GERMANY", nullptr, "icn_germany_16"},
        {QVOCRLagsForReceipt::ITALIAN, "IDS_OCR_ITALY", nullptr, "icn_italy_16"},
        {QVOCRLagsForReceipt::RUSSIAN, "IDS_OCR_RUSSIA", nullptr, "icn_rossiya_16"},
        {QVOCRLagsForReceipt::ENGLISH_SINGAPORE, "IDS_OCR_SINGAPORE", nullptr, "icn_singapore_16"},
        {QVOCRLagsForReceipt::KOREAN, "IDS_OCR_KOREA", nullptr, "icn_korea_16"},
        {QVOCRLagsForReceipt::SPANISH, "IDS_OCR_SPAIN", nullptr, "icn_espanol_16"},
        {QVOCRLagsForReceipt::CHINESE_T, "IDS_OCR_CHINESETRADITION", nullptr, "icn_taiwan_16"},
        {QVOCRLagsForReceipt::ENGLISH_UK, "IDS_OCR_ENGLAND", nullptr, "icn_uk_16"},
        {QVOCRLagsForReceipt::ENGLISH_US, "IDS_OCR_AMERICAN", nullptr, "icn_usa_16"},
        {QVOCRLagsForReceipt::JAPNESE, "IDS_OCR_JAPAN", nullptr, "icn_japan_16"},
        {QVOCRLagsForReceipt::PORTUGUESE, "IDS_OCR_PORTUGUESE", nullptr, "icn_brazil_16"},
        {QVOCRLagsForReceipt::NOTOCR, "IDS_OCR_NONE", nullptr, "icn_no_OCR_16"},
    };
};

// Runs from 0 to 16 without gaps, so a checked number can be used as an index. Translate to
// QVOCRLagsForReceipt by case: Korean is 11 here and 1010 there, one less than adding 1000 would
// give.
enum class QVOCRCountryValues : qint64 {
    OCR_COUNTRY_AUTO = 0,
    OCR_COUNTRY_ENGLISH_AUSTRALIA = 1,
    OCR_COUNTRY_ENGLISH_CANADA = 2,
    OCR_COUNTRY_FRENCH_CANADA = 3,
    OCR_COUNTRY_CHINESE_S = 4,
    OCR_COUNTRY_FRENCH = 5,
    OCR_COUNTRY_GERMAN = 6,
    OCR_COUNTRY_ITALIAN = 7,
    // The case that breaks the match with QVOCRLagsForReceipt: placing Japanese at 8 moves Russian
    // and the seven cases after it up by one, until Portuguese is 16 in both again.
    OCR_COUNTRY_JAPNESE = 8,
    OCR_COUNTRY_RUSSIAN = 9,
    OCR_COUNTRY_ENGLISH_SINGAPORE = 10,
    OCR_COUNTRY_KOREAN = 11,
    OCR_COUNTRY_SPANISH = 12,
    OCR_COUNTRY_CHINESE_T = 13,
    OCR_COUNTRY_ENGLISH_UK = 14,
    OCR_COUNTRY_ENGLISH_US = 15,
    OCR_COUNTRY_PORTUGUESE = 16,
};
template <> struct QVEnumTraits<QVOCRCountryValues> {
    static constexpr QVEnumCase<QVOCRCountryValues> cases[] = {
        {QVOCRCountryValues::OCR_COUNTRY_AUTO},
        {QVOCRCountryValues::OCR_COUNTRY_ENGLISH_AUSTRALIA},
        {QVOCRCountryValues::OCR_COUNTRY_ENGLISH_CANADA},
        {QVOCRCountryValues::OCR_COUNTRY_FRENCH_CANADA},
        {QVOCRCountryValues::OCR_COUNTRY_CHINESE_S},
        {QVOCRCountryValues::OCR_COUNTRY_FRENCH},
        {QVOCRCountryValues::OCR_COUNTRY_GERMAN},
        {QVOCRCountryValues::OCR_COUNTRY_ITALIAN},
        {QVOCRCountryValues::OCR_COUNTRY_JAPNESE},
        {QVOCRCountryValues::OCR_COUNTRY_RUSSIAN},
        {QVOCRCountryValues::OCR_COUNTRY_ENGLISH_SINGAPORE},
        {QVOCRCountryValues::OCR_COUNTRY_KOREAN},
        {QVOCRCountryValues::OCR_COUNTRY_SPANISH},
        {QVOCRCountryValues::OCR_COUNTRY_CHINESE_T},
        {QVOCRCountryValues::OCR_COUNTRY_ENGLISH_UK},
        {QVOCRCountryValues::OCR_COUNTRY_ENGLISH_US},
        {QVOCRCountryValues::OCR_COUNTRY_PORTUGUESE},
    };
};

// No underlying type or values are given, so the numbers are int positions from 0 and shift when a
// case is inserted. Store or exchange the string from the table, not the number.
enum class QVLanguageCode {
    ENGLISH,
    FRENCH,
    GERMAN,
    ITALIAN,
    PORTUGUESE,
    RUSSIAN,
    SPANISH,
    CHINESE_S,
    CHINESE_T,
    JAPANESE,
    KOREAN,
    TURKISH,
    ARABIC,
    INDONESIAN,
    THAI,
    VIETNAMESE,
    CZECH,
    DANISH,
    DUTCH,
    FINNISH,
    GREEK,
    HUNGARIAN,
    NORWEGIAN,
    POLISH,
    ROMANIAN,
    SWEDISH
};
template <> struct QVStringEnumTraits<QVLanguageCode> {
    // Codes are lowercase and, apart from Chinese, have no region. The two Chinese cases need
    // zh-cn and zh-tw to be told apart, so cutting a locale down to its first two letters works
    // for en-US but turns both Chinese codes into zh, which matches no row. Norwegian is nb, not
    // no.
    static constexpr QVStringEnumCase<QVLanguageCode> cases[] = {
        {QVLanguageCode::ENGLISH, "en"},      {QVLanguageCode::FRENCH, "fr"},
        {QVLanguageCode::GERMAN, "de"},       {QVLanguageCode::ITALIAN, "it"},
        {QVLanguageCode::PORTUGUESE, "pt"},   {QVLanguageCode::RUSSIAN, "ru"},
        {QVLanguageCode::SPANISH, "es"},      {QVLanguageCode::CHINESE_S, "zh-cn"},
        {QVLanguageCode::CHINESE_T, "zh-tw"}, {QVLanguageCode::JAPANESE, "ja"},
        {QVLanguageCode::KOREAN, "ko"},       {QVLanguageCode::TURKISH, "tr"},
        {QVLanguageCode::ARABIC, "ar"},       {QVLanguageCode::INDONESIAN, "id"},
        {QVLanguageCode::THAI, "th"},         {QVLanguageCode::VIETNAMESE, "vi"},
        {QVLanguageCode::CZECH, "cs"},        {QVLanguageCode::DANISH, "da"},
        {QVLanguageCode::DUTCH, "nl"},        {QVLanguageCode::FINNISH, "fi"},
        {QVLanguageCode::GREEK, "el"},        {QVLanguageCode::HUNGARIAN, "hu"},
        {QVLanguageCode::NORWEGIAN, "nb"},    {QVLanguageCode::POLISH, "pl"},
        {QVLanguageCode::ROMANIAN, "ro"},     {QVLanguageCode::SWEDISH, "sv"},
    };
};

// Countries, not languages: Canada is one case here, while the receipt languages split it into
// English and French. As in QVLanguageCode, the number is just a position and the string is the
// code.
enum class QVContryCode {
    AMERICA,
    ENGLAND,
    AUSTRALIA,
    SINGAPORE,
    CANADA,
    FRANCE,
    ITALY,
    GERMANY,
    RUSSIA,
    SPAIN,
    PORTUGAL,
    JAPAN,
    CHINA,
    TAIWAN,
    SOUTHKOREA,
    BRAZIL
};
template <> struct QVStringEnumTraits<QVContryCode> {
    // Two-letter ISO 3166 codes in upper case, whereas QVLanguageCode uses lower case. England is
    // GB, not UK, so a comparison against UK finds nothing.
    static constexpr QVStringEnumCase<QVContryCode> cases[] = {
        {QVContryCode::AMERICA, "US"},   {QVContryCode::ENGLAND, "GB"},  {QVContryCode::AUSTRALIA, "AU"},
        {QVContryCode::SINGAPORE, "SG"}, {QVContryCode::CANADA, "CA"},   {QVContryCode::FRANCE, "FR"},
        {QVContryCode::ITALY, "IT"},     {QVContryCode::GERMANY, "DE"},  {QVContryCode::RUSSIA, "RU"},
        {QVContryCode::SPAIN, "ES"},     {QVContryCode::PORTUGAL, "PT"}, {QVContryCode::JAPAN, "JP"},
        {QVContryCode::CHINA, "CN"},     {QVContryCode::TAIWAN, "TW"},   {QVContryCode::SOUTHKOREA, "KR"},
        {QVContryCode::BRAZIL, "BR"},
    };
};

// Two document kinds, business card and receipt, each with a used and a usable list. The item
// numbers in such lists mean different things for the two kinds; see QVTypFNUseItemForBCard and
// QVTypFNUseItemForReceipt.
enum class keyNameTypFNUseItem { BCardUsedItems, BCardUseableItems, ReceiptUsedItems, ReceiptUseableItems };
template <> struct QVStringEnumTraits<keyNameTypFNUseItem> {
    // Each string repeats the enumerator's name but is typed separately, so renaming an enumerator
    // leaves the string as it was. Changing the string itself would make data stored under the old
    // text unreachable.
    static constexpr QVStringEnumCase<keyNameTypFNUseItem> cases[] = {
        {keyNameTypFNUseItem::BCardUsedItems, "BCardUsedItems"},
        {keyNameTypFNUseItem::BCardUseableItems, "BCardUseableItems"},
        {keyNameTypFNUseItem::ReceiptUsedItems, "ReceiptUsedItems"},
        {keyNameTypFNUseItem::ReceiptUseableItems, "ReceiptUseableItems"},
    };
};

// Item numbers make sense just together with the document kind. 12 is the scan date here but
// kReceiptItemCardNum in QVTypFNUseItemForReceipt, where the scan date is 13.
enum class QVTypFNUseItemForBCard : qint64 {
    // Zero is a real item, the company, so it cannot double as a mark for an empty place in a list
    // of items.
    kBCardItemCompany = 0,
    kBCardItemName = 1,
    kBCardItemDepartment = 2,
    kBCardItemJobTitle = 3,
    kBCardItemZipCode = 4,
    kBCardItemAddress = 5,
    kBCardItemRegion = 6,
    kBCardItemPhoneNumber = 7,
    kBCardItemFAXNumber = 8,
    kBCardItemMobile = 9,
    kBCardItemEmail = 10,
    kBCardItemWebsite = 11,
    kBCardItemScanDate = 12,
};
template <> struct QVEnumTraits<QVTypFNUseItemForBCard> {
    static constexpr QVEnumCase<QVTypFNUseItemForBCard> cases[] = {
        {QVTypFNUseItemForBCard::kBCardItemCompany},    {QVTypFNUseItemForBCard::kBCardItemName},
        {QVTypFNUseItemForBCard::kBCardItemDepartment}, {QVTypFNUseItemForBCard::kBCardItemJobTitle},
        {QVTypFNUseItemForBCard::kBCardItemZipCode},    {QVTypFNUseItemForBCard::kBCardItemAddress},
        {QVTypFNUseItemForBCard::kBCardItemRegion},     {QVTypFNUseItemForBCard::kBCardItemPhoneNumber},
        {QVTypFNUseItemForBCard::kBCardItemFAXNumber},  {QVTypFNUseItemForBCard::kBCardItemMobile},
        {QVTypFNUseItemForBCard::kBCardItemEmail},      {QVTypFNUseItemForBCard::kBCardItemWebsite},
        {QVTypFNUseItemForBCard::kBCardItemScanDate},
    };
};

// Runs from 0 to 13, one item more than the business card list, so 13 is valid here and unlisted
// there. Zero is the receipt date and, as with the business card items, not an empty mark.
enum class QVTypFNUseItemForReceipt : qint64 {
    kReceiptItemReceiptDate = 0,
    kReceiptItemVendor = 1,
    kReceiptItemRefNO = 2,
    kReceiptItemTerms = 3,
    kReceiptItemDueDate = 4,
    kReceiptItemCategory = 5,
    kReceiptItemSubCategory = 6,
    kReceiptItemCurrency = 7,
    kReceiptItemAmount = 8,
    kReceiptItemTax = 9,
    kReceiptItemPaymentMethod = 10,
    kReceiptItemCardType = 11,
    kReceiptItemCardNum = 12,
    kReceiptItemScanDate = 13,
};
template <> struct QVEnumTraits<QVTypFNUseItemForReceipt> {
    static constexpr QVEnumCase<QVTypFNUseItemForReceipt> cases[] = {
        {QVTypFNUseItemForReceipt::kReceiptItemReceiptDate},
        {QVTypFNUseItemForReceipt::kReceiptItemVendor},
        {QVTypFNUseItemForReceipt::kReceiptItemRefNO},
        {QVTypFNUseItemForReceipt::kReceiptItemTerms},
        {QVTypFNUseItemForReceipt::kReceiptItemDueDate},
        {QVTypFNUseItemForReceipt::kReceiptItemCategory},
        {QVTypFNUseItemForReceipt::kReceiptItemSubCategory},
        {QVTypFNUseItemForReceipt::kReceiptItemCurrency},
        {QVTypFNUseItemForReceipt::kReceiptItemAmount},
        {QVTypFNUseItemForReceipt::kReceiptItemTax},
        {QVTypFNUseItemForReceipt::kReceiptItemPaymentMethod},
        {QVTypFNUseItemForReceipt::kReceiptItemCardType},
        {QVTypFNUseItemForReceipt::kReceiptItemCardNum},
        {QVTypFNUseItemForReceipt::kReceiptItemScanDate},
    };
};

// Zero means that an item was added, so a zero-initialized value reads as a real change and not as
// no change.
enum class QVTypFNUseItemChangeType : qint64 {
    AddNewItem = 0,
    RemoveItem = 1,
    SequenceChange = 2,
};
template <> struct QVEnumTraits<QVTypFNUseItemChangeType> {
    static constexpr QVEnumCase<QVTypFNUseItemChangeType> cases[] = {
        {QVTypFNUseItemChangeType::AddNewItem},
        {QVTypFNUseItemChangeType::RemoveItem},
        {QVTypFNUseItemChangeType::SequenceChange},
    };
};

// Nine formats from three date orders and three separators: the value is 3 times the order plus
// the separator. The orders are 0 for year first, 1 for month first and 2 for day first; the
// separators are 0 for none, 1 for dash and 2 for underline. So 7 is 3 * 2 + 1, day first with
// dashes. Adding a separator would renumber the later orders.
enum class QVTypFNDateFormat : qint64 {
    DateFormat_yyyyMMdd = 0,
    DateFormat_yyyyMMddwithDash = 1,
    DateFormat_yyyyMMddwithUnderlineOrMoji = 2,
    DateFormat_MMddyyyy = 3,
    DateFormat_MMddyyyywithDash = 4,
    DateFormat_MMddyyyywithUnderline = 5,
    DateFormat_ddMMyyyy = 6,
    DateFormat_ddMMyyyywithDash = 7,
    DateFormat_ddMMyyyywithUnderline = 8,
};
template <> struct QVEnumTraits<QVTypFNDateFormat> {
    static constexpr qint64 identifier = 60;
    // Each row has two title keys: the date alone in the second position and the date with time in
    // the sixth. The three null slots between them hold the place, and dropping one would move the
    // second key into another slot.
    static constexpr QVEnumCase<QVTypFNDateFormat> cases[] = {
        {QVTypFNDateFormat::DateFormat_yyyyMMdd, "IDS_DATEFORMAT_YYYYMMDD", nullptr, nullptr, nullptr,
         "IDS_DATEFORMAT_YYYYMMDDHHMMSS"},
        {QVTypFNDateFormat::DateFormat_yyyyMMddwithDash, "IDS_DATEFORMAT_YYYYMMDDWITHDASH", nullptr, nullptr,
         nullptr, "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHDASH"},
        {QVTypFNDateFormat::DateFormat_yyyyMMddwithUnderlineOrMoji, "IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE",
         nullptr, nullptr, nullptr, "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE"},
        {QVTypFNDateFormat::DateFormat_MMddyyyy, "IDS_DATEFORMAT_MMDDYYYY", nullptr, nullptr, nullptr,
         "IDS_DATEFORMAT_MMDDYYYYHHMMSS"},
        {QVTypFNDateFormat::DateFormat_MMddyyyywithDash, "IDS_DATEFORMAT_MMDDYYYYWITHDASH", nullptr, nullptr,
         nullptr, "IDS_DATEFORMAT_MMDDYYYYHHMMSSWITHDASH"},
        {QVTypFNDateFormat::DateFormat_MMddyyyywithUnderline, "IDS_DATEFORMAT_MMDDYYYYWITHUNDERLINE", nullptr,
         nullptr, nullptr, "IDS_DATEFORMAT_MMDDYYYYHHMMSSWITHUNDERLINE"},
        {QVTypFNDateFormat::DateFormat_ddMMyyyy, "IDS_DATEFORMAT_DDMMYYYY", nullptr, nullptr, nullptr,
         "IDS_DATEFORMAT_DDMMYYYYHHMMSS"},
        {QVTypFNDateFormat::DateFormat_ddMMyyyywithDash, "IDS_DATEFORMAT_DDMMYYYYWITHDASH", nullptr, nullptr,
         nullptr, "IDS_DATEFORMAT_DDMMYYYYHHMMSSWITHDASH"},
        {QVTypFNDateFormat::DateFormat_ddMMyyyywithUnderline, "IDS_DATEFORMAT_DDMMYYYYWITHUNDERLINE", nullptr,
         nullptr, nullptr, "IDS_DATEFORMAT_DDMMYYYYHHMMSSWITHUNDERLINE"},
    };
    // The value alone cannot say which of a row's two title keys is wanted, the date or the date
    // with time; the control number is the second input.
    static const char* titleFor(QVTypFNDateFormat value, qint64 control);
};

// Splits each date order of QVTypFNDateFormat into a block without time and a block with time, so
// the value is 6 times the order, plus 3 with time, plus the separator. Month first, with time and
// dashes, is 6 + 3 + 1 = 10. Going back, 16 has order 2, time and separator 1, which is 3 * 2 + 1
// = 7 there. A plain cast fails from 3 on: 3 is year first with time here and month first there.
enum class QVTypFNDateFormatUI : qint64 {
    DateFormatUI_yyyyMMdd = 0,
    DateFormatUI_yyyyMMddwithDash = 1,
    DateFormatUI_yyyyMMddwithUnderlineOrMoji = 2,
    // The names are labels, not format patterns: MM appears in them for the month and again for
    // the minutes.
    DateFormatUI_yyyyMMddHHMMss = 3,
    DateFormatUI_yyyyMMddHHMMsswithDash = 4,
    DateFormatUI_yyyyMMddHHMMsswithUnderlineOrMoji = 5,
    DateFormatUI_MMddyyyy = 6,
    DateFormatUI_MMddyyyywithDash = 7,
    DateFormatUI_MMddyyyywithUnderline = 8,
    DateFormatUI_MMddyyyyHHMMss = 9,
    DateFormatUI_MMddyyyyHHMMsswithDash = 10,
    DateFormatUI_MMddyyyyHHMMsswithUnderline = 11,
    DateFormatUI_ddMMyyyy = 12,
    DateFormatUI_ddMMyyyywithDash = 13,
    DateFormatUI_ddMMyyyywithUnderline = 14,
    DateFormatUI_ddMMyyyyHHMMss = 15,
    DateFormatUI_ddMMyyyyHHMMsswithDash = 16,
    DateFormatUI_ddMMyyyyHHMMsswithUnderline = 17,
};
template <> struct QVEnumTraits<QVTypFNDateFormatUI> {
    static constexpr qint64 identifier = 80;
    // The title keys are the same eighteen that QVTypFNDateFormat keeps as nine pairs, spread over
    // one row each. A new format needs its keys added in both tables, or the two lists stop
    // matching.
    static constexpr QVEnumCase<QVTypFNDateFormatUI> cases[] = {
        {QVTypFNDateFormatUI::DateFormatUI_yyyyMMdd, "IDS_DATEFORMAT_YYYYMMDD"},
        {QVTypFNDateFormatUI::DateFormatUI_yyyyMMddwithDash, "IDS_DATEFORMAT_YYYYMMDDWITHDASH"},
        {QVTypFNDateFormatUI::DateFormatUI_yyyyMMddwithUnderlineOrMoji,
         "IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE"},
        {QVTypFNDateFormatUI::DateFormatUI_yyyyMMddHHMMss, "IDS_DATEFORMAT_YYYYMMDDHHMMSS"},
        {QVTypFNDateFormatUI::DateFormatUI_yyyyMMddHHMMsswithDash, "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHDASH"},
        {QVTypFNDateFormatUI::DateFormatUI_yyyyMMddHHMMsswithUnderlineOrMoji,
         "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE"},
        {QVTypFNDateFormatUI::DateFormatUI_MMddyyyy, "IDS_DATEFORMAT_MMDDYYYY"},
        {QVTypFNDateFormatUI::DateFormatUI_MMddyyyywithDash, "IDS_DATEFORMAT_MMDDYYYYWITHDASH"},
        {QVTypFNDateFormatUI::DateFormatUI_MMddyyyywithUnderline, "IDS_DATEFORMAT_MMDDYYYYWITHUNDERLINE"},
        {QVTypFNDateFormatUI::DateFormatUI_MMddyyyyHHMMss, "IDS_DATEFORMAT_MMDDYYYYHHMMSS"},
        {QVTypFNDateFormatUI::DateFormatUI_MMddyyyyHHMMsswithDash, "IDS_DATEFORMAT_MMDDYYYYHHMMSSWITHDASH"},
        {QVTypFNDateFormatUI::DateFormatUI_MMddyyyyHHMMsswithUnderline,
         "IDS_DATEFORMAT_MMDDYYYYHHMMSSWITHUNDERLINE"},
        {QVTypFNDateFormatUI::DateFormatUI_ddMMyyyy, "IDS_DATEFORMAT_DDMMYYYY"},
        {QVTypFNDateFormatUI::DateFormatUI_ddMMyyyywithDash, "IDS_DATEFORMAT_DDMMYYYYWITHDASH"},
        {QVTypFNDateFormatUI::DateFormatUI_ddMMyyyywithUnderline, "IDS_DATEFORMAT_DDMMYYYYWITHUNDERLINE"},
        {QVTypFNDateFormatUI::DateFormatUI_ddMMyyyyHHMMss, "IDS_DATEFORMAT_DDMMYYYYHHMMSS"},
        {QVTypFNDateFormatUI::DateFormatUI_ddMMyyyyHHMMsswithDash, "IDS_DATEFORMAT_DDMMYYYYHHMMSSWITHDASH"},
        {QVTypFNDateFormatUI::DateFormatUI_ddMMyyyyHHMMsswithUnderline,
         "IDS_DATEFORMAT_DDMMYYYYHHMMSSWITHUNDERLINE"},
    };
    // Same parameters as in the QVTypFNDateFormat traits, so a caller can treat both types alike,
    // even though a row here holds a single title key because date and date with time are separate
    // cases.
    static const char* titleFor(QVTypFNDateFormatUI value, qint64 control);
};

// Date and time have a flag type each. Both use 0 and 1, but as scoped enumerations they do not
// convert into each other, so swapping the two arguments in a call is a compile error.
enum class QVTypFNUseDate : qint64 {
    TypFNUseDate_OFF = 0,
    TypFNUseDate_ON = 1,
};
template <> struct QVEnumTraits<QVTypFNUseDate> {
    static constexpr QVEnumCase<QVTypFNUseDate> cases[] = {
        {QVTypFNUseDate::TypFNUseDate_OFF},
        {QVTypFNUseDate::TypFNUseDate_ON},
    };
};

enum class QVTypFNUseTime : qint64 {
    TypFNUseTime_OFF = 0,
    TypFNUseTime_ON = 1,
};
template <> struct QVEnumTraits<QVTypFNUseTime> {
    static constexpr QVEnumCase<QVTypFNUseTime> cases[] = {
        {QVTypFNUseTime::TypFNUseTime_OFF},
        {QVTypFNUseTime::TypFNUseTime_ON},
    };
};

// Whether index digits are used is kept apart from how many there are. The count in
// QVFILEINDEXDIGITS has a zero case of its own, so a count of 0 and this flag being OFF are two
// different values.
enum class QVUseFileIndexDigits : qint64 {
    UseFileIndexDigits_OFF = 0,
    UseFileIndexDigits_ON = 1,
};
template <> struct QVEnumTraits<QVUseFileIndexDigits> {
    static constexpr QVEnumCase<QVUseFileIndexDigits> cases[] = {
        {QVUseFileIndexDigits::UseFileIndexDigits_OFF},
        {QVUseFileIndexDigits::UseFileIndexDigits_ON},
    };
};

// Zero is the automatic method, so a zero-initialized value selects it and not the scan date.
enum class QVFileNamingMethod : qint64 {
    FNMethod_Auto = 0,
    FNMethod_ScanDate = 1,
    FNMethod_Customize = 2,
};
template <> struct QVEnumTraits<QVFileNamingMethod> {
    static constexpr QVEnumCase<QVFileNamingMethod> cases[] = {
        {QVFileNamingMethod::FNMethod_Auto},
        {QVFileNamingMethod::FNMethod_ScanDate},
        {QVFileNamingMethod::FNMethod_Customize},
    };
};

// Has the same names and numbers as the first three cases of QVTypFNDateFormat, so a cast in that
// direction keeps the format. The other way works just for 0 to 2; 3 and above have no case here.
enum class QVDateFormat : qint64 {
    DateFormat_yyyyMMdd = 0,
    DateFormat_yyyyMMddwithDash = 1,
    DateFormat_yyyyMMddwithUnderlineOrMoji = 2,
};
template <> struct QVEnumTraits<QVDateFormat> {
    static constexpr QVEnumCase<QVDateFormat> cases[] = {
        {QVDateFormat::DateFormat_yyyyMMdd},
        {QVDateFormat::DateFormat_yyyyMMddwithDash},
        {QVDateFormat::DateFormat_yyyyMMddwithUnderlineOrMoji},
    };
};

// The separators keep the numbers they have in QVDateFormat, so 1 means dashes in both, with or
// without time. Adding 3 gives the matching year-first format with time in QVTypFNDateFormatUI: 1
// becomes 4, the one with dashes.
enum class QVDateTimeFormat : qint64 {
    DateFormat_yyyyMMddHHmmss = 0,
    DateFormat_yyyyMMddHHmmsswithDash = 1,
    DateFormat_yyyyMMddHHmmsswithUnderlineOrMoji = 2,
};
template <> struct QVEnumTraits<QVDateTimeFormat> {
    static constexpr QVEnumCase<QVDateTimeFormat> cases[] = {
        {QVDateTimeFormat::DateFormat_yyyyMMddHHmmss},
        {QVDateTimeFormat::DateFormat_yyyyMMddHHmmsswithDash},
        {QVDateTimeFormat::DateFormat_yyyyMMddHHmmsswithUnderlineOrMoji},
    };
};

// The names say nothing beyond the number. The range, 0 to 8, is that of QVTypFNDateFormat and
// wider than the three cases of QVDateFormat, so a value from here needs a check before it is cast
// to the latter.
enum class QVDateFormatValues : qint64 {
    DateFormat0 = 0,
    DateFormat1 = 1,
    DateFormat2 = 2,
    DateFormat3 = 3,
    DateFormat4 = 4,
    DateFormat5 = 5,
    DateFormat6 = 6,
    DateFormat7 = 7,
    DateFormat8 = 8,
};
template <> struct QVEnumTraits<QVDateFormatValues> {
    static constexpr QVEnumCase<QVDateFormatValues> cases[] = {
        {QVDateFormatValues::DateFormat0}, {QVDateFormatValues::DateFormat1},
        {QVDateFormatValues::DateFormat2}, {QVDateFormatValues::DateFormat3},
        {QVDateFormatValues::DateFormat4}, {QVDateFormatValues::DateFormat5},
        {QVDateFormatValues::DateFormat6}, {QVDateFormatValues::DateFormat7},
        {QVDateFormatValues::DateFormat8},
    };
};

// The value is the digit in the name, and the title key ends in the same digit: 3 goes with
// IDS_FileIndexDigits3. The highest count is 6, so a larger number from outside has no row and
// needs to be refused or limited by the caller.
enum class QVFILEINDEXDIGITS : qint64 {
    FILEINDEXDIGITS_0 = 0,
    FILEINDEXDIGITS_1 = 1,
    FILEINDEXDIGITS_2 = 2,
    FILEINDEXDIGITS_3 = 3,
    FILEINDEXDIGITS_4 = 4,
    FILEINDEXDIGITS_5 = 5,
    FILEINDEXDIGITS_6 = 6,
};
template <> struct QVEnumTraits<QVFILEINDEXDIGITS> {
    static constexpr qint64 identifier = 79;
    static constexpr QVEnumCase<QVFILEINDEXDIGITS> cases[] = {
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_0, "IDS_FileIndexDigits0"},
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_1, "IDS_FileIndexDigits1"},
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_2, "IDS_FileIndexDigits2"},
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_3, "IDS_FileIndexDigits3"},
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_4, "IDS_FileIndexDigits4"},
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_5, "IDS_FileIndexDigits5"},
        {QVFILEINDEXDIGITS::FILEINDEXDIGITS_6, "IDS_FileIndexDigits6"},
    };
};

// OFF is 0, so a zero-initialized value leaves splitting off.
enum class QVFileSplit : qint64 {
    FileSplit_OFF = 0,
    FileSplit_ON = 1,
};
template <> struct QVEnumTraits<QVFileSplit> {
    static constexpr QVEnumCase<QVFileSplit> cases[] = {
        {QVFileSplit::FileSplit_OFF},
        {QVFileSplit::FileSplit_ON},
    };
};

enum class QVPDFSearchable : qint64 {
    PDFSearchable_OFF = 0,
    PDFSearchable_ON = 1,
};
template <> struct QVEnumTraits<QVPDFSearchable> {
    static constexpr QVEnumCase<QVPDFSearchable> cases[] = {
        {QVPDFSearchable::PDFSearchable_OFF},
        {QVPDFSearchable::PDFSearchable_ON},
    };
};

// Separate from QVPDFSearchable: going by the names, this one records whether searchable PDF is
// supported and the other whether it is switched on. Both use 0 and 1, but the types keep one from
// being passed for the other.
enum class QVNPSupportSearchPDF : qint64 {
    NPSupportSearchPDF_no = 0,
    NPSupportSearchPDF_yes = 1,
};
template <> struct QVEnumTraits<QVNPSupportSearchPDF> {
    static constexpr QVEnumCase<QVNPSupportSearchPDF> cases[] = {
        {QVNPSupportSearchPDF::NPSupportSearchPDF_no},
        {QVNPSupportSearchPDF::NPSupportSearchPDF_yes},
    };
};

// Do not cast to QVSavePassword2. ON is 1 here and goes with a fixed password, while 1 there is
// the dynamic password and the fixed one is 2.
enum class QVUseFixedPassword : qint64 {
    UseFixedPassword_OFF = 0,
    UseFixedPassword_ON = 1,
};
template <> struct QVEnumTraits<QVUseFixedPassword> {
    static constexpr QVEnumCase<QVUseFixedPassword> cases[] = {
        {QVUseFixedPassword::UseFixedPassword_OFF},
        {QVUseFixedPassword::UseFixedPassword_ON},
    };
};

// Three states, so a test for nonzero says that a password is in use but not which kind. Tell 1,
// dynamic, from 2, fixed, by comparing with the enumerators.
enum class QVSavePassword2 : qint64 {
    SavePassword2_OFF = 0,
    SavePassword2_DynamicPSW = 1,
    SavePassword2_FixedPSW = 2,
};
template <> struct QVEnumTraits<QVSavePassword2> {
    static constexpr QVEnumCase<QVSavePassword2> cases[] = {
        {QVSavePassword2::SavePassword2_OFF},
        {QVSavePassword2::SavePassword2_DynamicPSW},
        {QVSavePassword2::SavePassword2_FixedPSW},
    };
};

// The currencies proper are 1 to 13, in alphabetical order of their codes. 0, 14 and 15 are modes
// without a fixed currency, so code that needs a currency code has to sort those three out first.
// Adding a currency in alphabetical place would renumber the ones after it.
enum class QVCurrencyType : qint64 {
    Currency_Auto = 0,
    Currency_AUD = 1,
    Currency_BRL = 2,
    Currency_CAD = 3,
    Currency_CNY = 4,
    Currency_EUR = 5,
    Currency_GBP = 6,
    Currency_JPY = 7,
    Currency_KRW = 8,
    Currency_MXN = 9,
    Currency_RUB = 10,
    Currency_SGD = 11,
    Currency_TWD = 12,
    Currency_USD = 13,
    Currency_Separate = 14,
    Currency_CUSTOM = 15,
};
template <> struct QVEnumTraits<QVCurrencyType> {
    static constexpr qint64 identifier = 32;
    // Uses the third position, which the format and language tables leave null, for the currency
    // code. For the thirteen real currencies it is the ISO 4217 code and also the ending of the
    // title key; CUS in the custom row is a marker and not a currency.
    static constexpr QVEnumCase<QVCurrencyType> cases[] = {
        {QVCurrencyType::Currency_Auto, "", ""},
        {QVCurrencyType::Currency_AUD, "IDS_SETTING_CURRENCY_AUD", "AUD"},
        {QVCurrencyType::Currency_BRL, "IDS_SETTING_CURRENCY_BRL", "BRL"},
        {QVCurrencyType::Currency_CAD, "IDS_SETTING_CURRENCY_CAD", "CAD"},
        {QVCurrencyType::Currency_CNY, "IDS_SETTING_CURRENCY_CNY", "CNY"},
        {QVCurrencyType::Currency_EUR, "IDS_SETTING_CURRENCY_EUR", "EUR"},
        {QVCurrencyType::Currency_GBP, "IDS_SETTING_CURRENCY_GBP", "GBP"},
        {QVCurrencyType::Currency_JPY, "IDS_SETTING_CURRENCY_JPY", "JPY"},
        {QVCurrencyType::Currency_KRW, "IDS_SETTING_CURRENCY_KRW", "KRW"},
        {QVCurrencyType::Currency_MXN, "IDS_SETTING_CURRENCY_MXN", "MXN"},
        {QVCurrencyType::Currency_RUB, "IDS_SETTING_CURRENCY_RUB", "RUB"},
        {QVCurrencyType::Currency_SGD, "IDS_SETTING_CURRENCY_SGD", "SGD"},
        {QVCurrencyType::Currency_TWD, "IDS_SETTING_CURRENCY_TWD", "TWD"},
        {QVCurrencyType::Currency_USD, "IDS_SETTING_CURRENCY_USD", "USD"},
        {QVCurrencyType::Currency_Separate, "", ""},
        {QVCurrencyType::Currency_CUSTOM, "", "CUS"},
    };
};

// Contiguous from 0 to 4, so a checked value can index an array of five entries. Tax_Other is
// last; a new tax placed before it would change its number.
enum class multiTaxIndex : qint64 {
    Tax_GST = 0,
    Tax_PST = 1,
    Tax_HST = 2,
    Tax_QST = 3,
    Tax_Other = 4,
};
template <> struct QVEnumTraits<multiTaxIndex> {
    static constexpr QVEnumCase<multiTaxIndex> cases[] = {
        {multiTaxIndex::Tax_GST}, {multiTaxIndex::Tax_PST},   {multiTaxIndex::Tax_HST},
        {multiTaxIndex::Tax_QST}, {multiTaxIndex::Tax_Other},
    };
};

// The numbers 0 and 5 are shared with QVClassificationType, but just 5 has the same name there.
// Zero means automatic here, so a zero-initialized value is not an unclassified document.
enum class QVDocType : qint64 {
    DocType_Auto = 0,
    DocType_Document = 1,
    DocType_BusinessCard = 2,
    DocType_Receipt = 3,
    DocType_Photo = 4,
    DocType_Unclassified = 5,
};
template <> struct QVEnumTraits<QVDocType> {
    static constexpr qint64 identifier = 22;
    // Two title keys per row, a full one in the second position and a _SIMPLE one in the sixth,
    // laid out as in the QVTypFNDateFormat table. A new document type needs both.
    static constexpr QVEnumCase<QVDocType> cases[] = {
        {QVDocType::DocType_Auto, "IDS_DOCTYPE_AUTO", nullptr, nullptr, nullptr, "IDS_DOCTYPE_AUTO_SIMPLE"},
        {QVDocType::DocType_Document, "IDS_DOCTYPE_DOCUMENT", nullptr, nullptr, nullptr,
         "IDS_DOCTYPE_DOCUMENT_SIMPLE"},
        {QVDocType::DocType_BusinessCard, "IDS_DOCTYPE_BUSINESSCARD", nullptr, nullptr, nullptr,
         "IDS_DOCTYPE_BUSINESSCARD_SIMPLE"},
        {QVDocType::DocType_Receipt, "IDS_DOCTYPE_RECEIPT", nullptr, nullptr, nullptr,
         "IDS_DOCTYPE_RECEIPT_SIMPLE"},
        {QVDocType::DocType_Photo, "IDS_DOCTYPE_PHOTO", nullptr, nullptr, nullptr,
         "IDS_DOCTYPE_PHOTO_SIMPLE"},
        {QVDocType::DocType_Unclassified, "IDS_DOCTYPE_UNCLASSIFIED", nullptr, nullptr, nullptr,
         "IDS_DOCTYPE_UNCLASSIFIED_SIMPLE"},
    };
    // Has the same parameters as for the date formats: the value finds the row, but cannot say
    // whether the full or the _SIMPLE key is wanted.
    static const char* titleFor(QVDocType value, qint64 control);
};

// A plain switch, not a document type. Its 1 means that the default is used, while 1 in QVDocType
// is DocType_Document.
enum class QVDocTypeDefault : qint64 {
    UseDefault_OFF = 0,
    UseDefault_ON = 1,
};
template <> struct QVEnumTraits<QVDocTypeDefault> {
    static constexpr QVEnumCase<QVDocTypeDefault> cases[] = {
        {QVDocTypeDefault::UseDefault_OFF},
        {QVDocTypeDefault::UseDefault_ON},
    };
};

// Jumps from 0 to 5. Unclassified has the number of QVDocType::DocType_Unclassified, but
// Classified, 6, lies past the end of QVDocType, and the types 1 to 4 have no case here. A
// document type therefore has to be reduced to one of these three cases and cannot be cast.
enum class QVClassificationType : qint64 {
    DefaultForSP = 0,
    Unclassified = 5,
    Classified = 6,
};
template <> struct QVEnumTraits<QVClassificationType> {
    static constexpr QVEnumCase<QVClassificationType> cases[] = {
        {QVClassificationType::DefaultForSP},
        {QVClassificationType::Unclassified},
        {QVClassificationType::Classified},
    };
};

// The numbers do not form a scale from the bottom up: Normal is 0 and so compares lower than Low.
// Handle Normal separately before comparing levels; 1 to 3 do rise from Low to High.
enum class QVCloudDocumentMode : qint64 {
    CloudDocumentMode_Normal = 0,
    CloudDocumentMode_Low = 1,
    CloudDocumentMode_Mid = 2,
    CloudDocumentMode_High = 3,
};
template <> struct QVEnumTraits<QVCloudDocumentMode> {
    static constexpr QVEnumCase<QVCloudDocumentMode> cases[] = {
        {QVCloudDocumentMode::CloudDocumentMode_Normal},
        {QVCloudDocumentMode::CloudDocumentMode_Low},
        {QVCloudDocumentMode::CloudDocumentMode_Mid},
        {QVCloudDocumentMode::CloudDocumentMode_High},
    };
};

// OFF is 0, so the cloud route has to be switched on explicitly; a zero-initialized value leaves
// it off.
enum class QVVIAqCloud : qint64 {
    VIAqCloud_OFF = 0,
    VIAqCloud_ON = 1,
};
template <> struct QVEnumTraits<QVVIAqCloud> {
    static constexpr QVEnumCase<QVVIAqCloud> cases[] = {
        {QVVIAqCloud::VIAqCloud_OFF},
        {QVVIAqCloud::VIAqCloud_ON},
    };
};

} // namespace qv::profiles
