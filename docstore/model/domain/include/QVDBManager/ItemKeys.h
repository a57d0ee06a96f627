/*
 * Declares the vocabulary shared by code that reads, searches and edits stored items: typed keys,
 * ordered groups of those keys, and the numbers kept in attributes. One key table is expanded
 * twice, giving exported key objects and compile-time texts of the same names. The list functions
 * hand out keys, while their ForClient counterparts give texts or key paths. Stored numbers become
 * enumerators through the FromRawValue functions, whose empty result has to be handled before a
 * value is used. A few defaults and the tax category list can be replaced at run time and belong
 * to no particular store.
 */
#pragma once
// The attribute vocabulary of contents, folders, receipts, business cards, documents, photos,
// scan information and extracted titles: key constants, key lists, client key paths, and the
// enumerations and flag sets stored in their attributes.

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/Export.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qv::db {

using KeyList = std::vector<QVItemAttributeKey>;
// A relationship key and the key of the text searched in the related option.
using RefKeyPair = std::pair<QVItemAttributeKey, QVItemAttributeKey>;
using RefKeyPairs = std::vector<RefKeyPair>;
// The client form of a pair: a dotted key path and the option's key.
using ClientRefKeyPairs = std::vector<std::pair<QString, QVItemAttributeKey>>;

namespace ItemKey {
// First expansion of the key table: each entry becomes a declaration only, so every constant needs
// exactly one definition in a source file. The entity argument is dropped here. The macro must be
// undefined afterwards because the next expansion gives it another body.
#define QVDB_KEY(name, entity, text) QVDB_EXPORT extern const QVItemAttributeKey name;
#include "QVDBManager/ItemKeys.inc"
#undef QVDB_KEY

// The key texts of the constants above, for tables that need them at compile time.
namespace Text {
// Second expansion of the same table, so a key added there gets both its object and its text.
// These arrays are constant expressions and can be used before the key objects, which are
// initialised elsewhere, are ready.
#define QVDB_KEY(name, entity, text) inline constexpr char name[] = text;
#include "QVDBManager/ItemKeys.inc"
#undef QVDB_KEY
// Takes the text from the key class instead of repeating it, so the two cannot drift apart. Unlike
// its neighbours this is a pointer, not an array, so sizeof does not give its text length.
inline constexpr const char* objectIdKey = QVItemAttributeKey::kObjectIdKeyText;
} // namespace Text

// --- Content lists ---
QVDB_EXPORT const KeyList& contentKeys_other();
QVDB_EXPORT const KeyList& contentKeys_file();
QVDB_EXPORT const KeyList& contentKeys_ocr();
QVDB_EXPORT const KeyList& contentKeys_relation();
QVDB_EXPORT const KeyList& contentKeys_relation_All();
QVDB_EXPORT const KeyList& contentKeys_compute();
QVDB_EXPORT const KeyList& contentKeysForUI();
QVDB_EXPORT const KeyList& contentKeysForUI_All();
QVDB_EXPORT const KeyList& subDocKeysForUI();
QVDB_EXPORT const KeyList& contentKeysForUIEdit();
QVDB_EXPORT const KeyList& contentKeysForKeywordSearch();
// Returned by value, as are the other ForClient lists, so a caller may change its copy; the
// KeyList functions return a reference to a shared constant list.
QVDB_EXPORT QStringList contentKeysForKeywordSearchForClient();

// --- Folder ---
QVDB_EXPORT const KeyList& folderKeysForUI();

// --- Receipt ---
QVDB_EXPORT const KeyList& receiptKeysForUI();
QVDB_EXPORT const KeyList& invoiceKeysForUI();
QVDB_EXPORT const KeyList& receiptKeysForUIEdit();
QVDB_EXPORT const KeyList& receiptKeysForKeywordSearch();
QVDB_EXPORT const KeyList& invoiceKeysForKeywordSearch();
QVDB_EXPORT const KeyList& receiptKeysForKeywordSearch_Number_Double();
QVDB_EXPORT const KeyList& receiptKeysForKeywordSearch_Number_Double_NotManaged();
QVDB_EXPORT const RefKeyPairs& receiptKeysForKeywordSearch_RefType();
QVDB_EXPORT QStringList receiptKeysForKeywordSearchForClient();
QVDB_EXPORT QStringList invoiceKeysForKeywordSearchForClient();
QVDB_EXPORT QStringList receiptKeysForKeywordSearch_Number_Double_ForClient();
// Each pair has a text path first but still a typed key second, so only the first half can be
// passed on as plain text.
QVDB_EXPORT ClientRefKeyPairs receiptKeysForKeywordSearch_RefType_ForClient();

// --- Business card ---
QVDB_EXPORT const KeyList& cardKeysForUI();
QVDB_EXPORT const KeyList& cardKeysForUIEdit();
QVDB_EXPORT const KeyList& cardKeysForKeywordSearch();
QVDB_EXPORT const RefKeyPairs& cardKeysForKeywordSearch_RefType();
QVDB_EXPORT QStringList cardKeysForKeywordSearchForClient();
QVDB_EXPORT ClientRefKeyPairs cardKeysForKeywordSearch_RefType_ForClient();

// --- Document, photo, scan information, extracted titles ---
QVDB_EXPORT const KeyList& documentKeysForUI();
QVDB_EXPORT const KeyList& documentKeysForUIEdit();
QVDB_EXPORT const KeyList& documentKeysForKeywordSearch();
QVDB_EXPORT QStringList documentKeysForKeywordSearchForClient();
QVDB_EXPORT const KeyList& photoKeysForUI();
QVDB_EXPORT const KeyList& photoKeysForUIEdit();
QVDB_EXPORT const KeyList& photoKeysForKeywordSearch();
QVDB_EXPORT QStringList photoKeysForKeywordSearchForClient();
QVDB_EXPORT const KeyList& scanInfoKeysForUI();
QVDB_EXPORT const KeyList& extractedTitleInfoForUI();

// --- Labels ---
QVDB_EXPORT const KeyList& allLabelKeys();
} // namespace ItemKey

// --- Flag sets ---
// The flags of a content's process status are those of QVContentProcessStatus (Entities.h).
using ContentProcessStatus = QVContentProcessStatus;

// Bits combined in one integer, so test them with a mask rather than by equality: 0x804 is
// aiTitleOCR together with aiErrorNETWORK.
struct QVDB_EXPORT QVContentAIOCRStatus {
    static constexpr qint64 aiSearchablePDF = 0x1;
    static constexpr qint64 aiLinkPDF = 0x2;
    static constexpr qint64 aiTitleOCR = 0x4;
    static constexpr qint64 aiTitleOCRUpdate = 0x8;
    static constexpr qint64 aiErrordefault = 0x400;
    static constexpr qint64 aiErrorNETWORK = 0x800;
    static constexpr qint64 aiErrorOVERPAGE = 0x1000;
    static constexpr qint64 aiErrorContract = 0x2000;
    // Works out to 0x3C00. Masking 0x804 with it leaves 0x800, so a non-zero result means at least
    // one error bit is set; clearing this mask keeps the four low flags. A new error bit has to be
    // added here too.
    static constexpr qint64 aiErrorAll = aiErrordefault | aiErrorNETWORK | aiErrorOVERPAGE | aiErrorContract;
    static qint64 defaultValue();
    // Static like its getter, so a change is seen by every later caller of defaultValue(), not by
    // one content.
    static void setDefaultValue(qint64 v);
};

// --- Enumerations (raw values as stored) ---
enum class DataSyncStatus : int {
    // The numbers are stored, so renumbering would change the meaning of existing rows. The error
    // cases start at 100, apart from the three ordinary states.
    nosync = 0,
    syncing = 1,
    synced = 2,
    syncErr_Qcloud = 100,
    syncErr_Network = 101,
    syncErr_StorageDisk = 200,
    syncErr_StorageAccess = 201,
    syncErr_RefreshToken = 301,
    syncErr_StorageChange = 302,
    syncErr_Other = 999,
};
// Takes 64 bits although the enum holds an int: narrowing 4294967296 before matching would yield
// 0, which is nosync. The numbering has gaps, so a number such as 3 names no case.
QVDB_EXPORT std::optional<DataSyncStatus> dataSyncStatusFromRawValue(qint64 raw);

// Numbering starts at 1, so a stored 0 names no file type.
enum class FileType : int { pdf = 1, jpeg = 2, jpegCollection = 3, other = 4 };
QVDB_EXPORT std::optional<FileType> fileTypeFromRawValue(qint64 raw);

// There is no case for invoices; that distinction is held by DocTypeStatus.
enum class DocType : int { document = 1, photo = 2, bussinessCard = 3, receipt = 4 };
QVDB_EXPORT std::optional<DocType> docTypeFromRawValue(qint64 raw);
QVDB_EXPORT QString description(DocType t); // "document", "photo", "bussiness card", "receipt"
QVDB_EXPORT const std::vector<DocType>& allDocTypes();

enum class DocTypeStatus : int { normal = 0, invoice = 1 };
QVDB_EXPORT std::optional<DocTypeStatus> docTypeStatusFromRawValue(qint64 raw);

// Has no fixed numbers, unlike the enumerations around it: its outside form is the text from
// rawValue, so reordering the cases alters no stored number.
enum class MetaInfoKind { base, document, photo, card, receipt, label };
QVDB_EXPORT QString rawValue(MetaInfoKind k); // "Base", "Document", "Photo", "BusinessCard", ...
// Matches the group text, not the enumerator's name: card is written "BusinessCard".
QVDB_EXPORT std::optional<MetaInfoKind> metaInfoKindFromRawValue(const QString& text);

// The values are sparse (11 is followed by 100), so they cannot serve as list indexes or be looped
// over by counting; use allOCRLanguages() to go through them.
enum class OCRLanguage : int {
    OCR_AUTO = 0,
    OCR_ENGLISH = 1,
    OCR_FRENCH = 2,
    OCR_GERMAN = 3,
    OCR_ITALIAN = 4,
    OCR_SPANISH = 5,
    OCR_PORTUGUESE = 6,
    OCR_RUSSIAN = 7,
    OCR_JAPANESE = 8,
    OCR_TRADITIONALCHINESE = 9,
    OCR_SIMPLIFIEDCHINESE = 10,
    OCR_KOREAN = 11,
    OCR_ARABIC = 100,
    OCR_VIETNAMESE = 300,
    OCR_INDONESIAN = 310,
    OCR_THAI = 320,
    OCR_SWEDISH = 500,
    OCR_NORWEGIAN = 510,
    OCR_FINNISH = 520,
    OCR_TURKISH = 530,
    OCR_DUTCH = 540,
    OCR_DANISH = 550,
    OCR_GREEK = 560,
    OCR_HUNGARIAN = 570,
    OCR_POLISH = 580,
    OCR_CZECH = 590,
    OCR_ROMANIAN = 600,
};
QVDB_EXPORT std::optional<OCRLanguage> ocrLanguageFromRawValue(qint64 raw);
QVDB_EXPORT const std::vector<OCRLanguage>& allOCRLanguages();

enum class FolderType : int { qvDazuFolder = 1, userFolder = 2, networkFolder = 3, folderAlias = 4 };
QVDB_EXPORT std::optional<FolderType> folderTypeFromRawValue(qint64 raw);
QVDB_EXPORT QString description(FolderType t);

// Here unknown is 99, whereas PaymentMethod uses 0, so a zero must not be taken as unknown for
// this type.
enum class TaxCategory : int { unknown = 99, deduction = 1, notDeduction = 2 };
QVDB_EXPORT std::optional<TaxCategory> taxCategoryFromRawValue(qint64 raw);
QVDB_EXPORT QString description(TaxCategory t);
QVDB_EXPORT TaxCategory defaultTaxCategoryValue();
QVDB_EXPORT void setDefaultTaxCategoryValue(TaxCategory t);
// Returns a copy, so editing the result changes nothing until it is passed to setAllTaxCategories.
QVDB_EXPORT std::vector<TaxCategory> allTaxCategories();
QVDB_EXPORT void setAllTaxCategories(std::vector<TaxCategory> list);

enum class TaxType : int { personal = 1, business = 2, other = 99 };
QVDB_EXPORT std::optional<TaxType> taxTypeFromRawValue(qint64 raw);
QVDB_EXPORT QString description(TaxType t);
QVDB_EXPORT TaxType defaultTaxTypeValue();
QVDB_EXPORT void setDefaultTaxTypeValue(TaxType t);

enum class PaymentMethod : int { unknown = 0, card = 1, cash = 2, other = 3 };
QVDB_EXPORT std::optional<PaymentMethod> paymentMethodFromRawValue(qint64 raw);
QVDB_EXPORT QString description(PaymentMethod t);
QVDB_EXPORT PaymentMethod defaultPaymentMethodValue();
QVDB_EXPORT void setDefaultPaymentMethodValue(PaymentMethod t);

// The sense is inverted: 0 means checked, so converting the number to bool gives true for an
// unchecked item.
enum class UnCheckedFlag : int { checked = 0, unChecked = 1 };
QVDB_EXPORT std::optional<UnCheckedFlag> unCheckedFlagFromRawValue(qint64 raw);
QVDB_EXPORT QString description(UnCheckedFlag t);
QVDB_EXPORT UnCheckedFlag defaultUnCheckedFlagValue();
QVDB_EXPORT void setDefaultUnCheckedFlagValue(UnCheckedFlag t);

enum class BusinessCardStatus : int { normal = 0, created = 1 };
QVDB_EXPORT std::optional<BusinessCardStatus> businessCardStatusFromRawValue(qint64 raw);

} // namespace qv::db
