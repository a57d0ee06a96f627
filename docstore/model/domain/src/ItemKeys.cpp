/*
 * Defines the attribute keys, the named key lists built from them, and the conversions between
 * stored numbers and enumerations. The lists say which attributes are shown, edited or searched
 * for each kind of content, and the "ForClient" variants put the key of the owning group in front.
 * MetaInfo.cpp walks the receipt and card lists when it validates an update, so changing those
 * lists changes what an update accepts. The lists are fixed once built, whereas the defaults
 * further down can be changed at run time and are guarded by a mutex or an atomic.
 */
#include "QVDBManager/ItemKeys.h"

#include <atomic>
#include <mutex>

namespace qv::db {

namespace ItemKey {
// Turns each entry of the included list into one constant key object. The second argument has to
// be an enumerator of QVEntityName, and the third becomes the attribute's text.
#define QVDB_KEY(name, entity, text)                                                                         \
    const QVItemAttributeKey name(QVEntityName::entity, QStringLiteral(text));
#include "QVDBManager/ItemKeys.inc"
#undef QVDB_KEY

namespace {
// Joins the lists in the order given and keeps duplicates, so the parts should not overlap.
// Pointers are used because an initializer_list can't hold references.
KeyList concat(std::initializer_list<const KeyList*> parts) {
    KeyList out;
    for (const auto* p : parts)
        out.insert(out.end(), p->begin(), p->end());
    return out;
}
// Builds one path per key, made of the group key followed by the key itself, and keeps the order
// of the list.
QStringList clientPaths(const QVItemAttributeKey& group, const KeyList& keys) {
    QStringList out;
    for (const auto& k : keys)
        out << QVItemAttributeKey::keyPath({group, k});
    return out;
}
// Only the relationship gets the group in front. The second key belongs to the referenced entity
// and is passed on as it is.
ClientRefKeyPairs clientPairs(const QVItemAttributeKey& group, const RefKeyPairs& pairs) {
    ClientRefKeyPairs out;
    for (const auto& [rel, key] : pairs)
        out.emplace_back(QVItemAttributeKey::keyPath({group, rel}), key);
    return out;
}
// Key of the "value" attribute on the given option entity, which is what a keyword is compared
// with when a receipt refers to an option.
QVItemAttributeKey optionValue(QVEntityName e) {
    return QVItemAttributeKey(e, QStringLiteral("value"));
}
} // namespace

// Defines a function that builds its list on the first call and returns the same object from then
// on. The list copies the key objects, so the first call must come after those global keys are
// constructed, not from the initialiser of another global. C++ makes the first construction of a
// local static safe between threads.
#define QVDB_LIST(name, ...)                                                                                 \
    const KeyList& name() {                                                                                  \
        static const KeyList list{__VA_ARGS__};                                                              \
        return list;                                                                                         \
    }

// Content keys are split into groups so that they can be combined below. The "relation_All" group
// repeats "relation" and adds the raw data, the extracted dates and the extracted titles; a key
// added to one usually needs a decision about the other.
QVDB_LIST(contentKeys_other, contentIdKey, docTypeKey, titleKey, title_1Key, title_2Key, title_3Key,
          summaryKey, ocrLanguageKey, isFavoriteKey, isFromQVCloudKey, isHistoryKey, isImportContentKey,
          isReadKey, isInTrashKey, trashedDateKey, createDateKey, modifiedDateKey, fileTypeKey, pageNumberKey,
          importDateKey, extAppPathKey, processStatusKey, doctypeStatusKey, dataSyncStatusKey, aiOCRStatusKey)
QVDB_LIST(contentKeys_file, totalPagesKey, fileNameKey, fileSystemNumberKey, uniformTypeIdKey, fileSizeKey,
          fileCreateDateKey, fileModifiedDateKey)
QVDB_LIST(contentKeys_ocr, dpiKey, firstImageWidthKey, firstImageHeightKey, isAnalyzedFileNameKey,
          languageKey)
QVDB_LIST(contentKeys_relation, contentFolderKey, docCollectionKey, documentsKey, labelsKey, scanInfoKey)
QVDB_LIST(contentKeys_relation_All, contentFolderKey, docCollectionKey, documentsKey, labelsKey, rawdatasKey,
          scanInfoKey, extractedDateInfosKey, extractedTitleInfosKey)
QVDB_LIST(contentKeys_compute, contentFolderPathKey, contentManagedPathKey, fullPathKey, thumbnailKey,
          bookmarkPathKey, draftDateKey)
QVDB_LIST(contentKeysForUIEdit, titleKey, docTypeKey)
QVDB_LIST(contentKeysForKeywordSearch, titleKey)

const KeyList& contentKeysForUI() {
    // The order of the parts is the order of the resulting keys. The calls inside also make sure
    // that each part is built before it is copied.
    static const KeyList list = concat({&contentKeys_other(), &contentKeys_file(), &contentKeys_relation(),
                                        &contentKeys_compute(), &contentKeys_ocr()});
    return list;
}
const KeyList& contentKeysForUI_All() {
    // Same as contentKeysForUI except that it takes the larger relation group, so it holds three
    // more keys.
    static const KeyList list =
        concat({&contentKeys_other(), &contentKeys_file(), &contentKeys_relation_All(),
                &contentKeys_compute(), &contentKeys_ocr()});
    return list;
}
const KeyList& subDocKeysForUI() {
    // Works on a copy of the file keys, so the two additions don't leak into contentKeys_file. The
    // seven file keys and the two paths give nine.
    static const KeyList list = [] {
        KeyList l = contentKeys_file();
        l.push_back(fullPathKey);
        l.push_back(bookmarkPathKey);
        return l;
    }();
    return list;
}
QStringList contentKeysForKeywordSearchForClient() {
    // Content attributes sit directly on the content, so the client gets the bare key here and no
    // group path as with receipts or cards.
    QStringList out;
    for (const auto& k : contentKeysForKeywordSearch())
        out << k.key();
    return out;
}

// The invoice list further down is the receipt list plus duedateKey and termsKey. Both describe
// the receipt entity, so a new receipt attribute normally has to go into both lists.
QVDB_LIST(folderKeysForUI, folderIdKey, folderTypeKey, indexPathKey, nameKey, folderSystemNumberKey,
          isExpandedKey, isFolderInTrashKey, folderTrashedDateKey, folderCreateDateKey, folderModifiedDateKey,
          sortIndexKey, isTopLevelKey, folderAliasKey, parentFolderKey)

QVDB_LIST(receiptKeysForUI, amountKey, commentsKey, ocrPageNumberKey, receiptDateKey, rectAmountKey,
          rectCardNumberKey, rectCardTypeKey, rectCurrencySignKey, rectPaymentMethodKey, refnumKey,
          descriptionKey, rectPaymentAccountKey, paymentAccountKey, gstKey, pstKey, hstKey, qstKey,
          othertaxKey, rectReceiptDateKey, rectTaxKey, rectVendorKey, taxKey, taxCategoryKey, taxTypeKey,
          uncheckedKey, cardNumberKey, cardTypeKey, categoryKey, currencySignKey, paymentMethodKey,
          subcategoryKey, vendorKey, vendorKanaKey)
QVDB_LIST(invoiceKeysForUI, amountKey, commentsKey, ocrPageNumberKey, receiptDateKey, rectAmountKey,
          rectCardNumberKey, rectCardTypeKey, rectCurrencySignKey, rectPaymentMethodKey, duedateKey,
          refnumKey, termsKey, descriptionKey, rectPaymentAccountKey, paymentAccountKey, gstKey, pstKey,
          hstKey, qstKey, othertaxKey, rectReceiptDateKey, rectTaxKey, rectVendorKey, taxKey, taxCategoryKey,
          taxTypeKey, uncheckedKey, cardNumberKey, cardTypeKey, categoryKey, currencySignKey,
          paymentMethodKey, subcategoryKey, vendorKey, vendorKanaKey)
const KeyList& receiptKeysForUIEdit() {
    // Starts from the invoice list because it is the larger one, so due date and terms can be
    // edited too. The unchecked flag is left out: validateReceipt in MetaInfo.cpp walks this list,
    // and an update that carries the flag has it ignored. Of the 35 invoice keys 34 remain.
    static const KeyList list = [] {
        KeyList l;
        for (const auto& k : invoiceKeysForUI())
            if (k != uncheckedKey) l.push_back(k);
        return l;
    }();
    return list;
}
// Search keys are separated by how they have to be compared: plain texts, numbers, and references
// to options. An invoice adds only its terms to the texts.
QVDB_LIST(receiptKeysForKeywordSearch, commentsKey, vendorKanaKey, refnumKey, descriptionKey,
          paymentAccountKey)
QVDB_LIST(invoiceKeysForKeywordSearch, termsKey)
QVDB_LIST(receiptKeysForKeywordSearch_Number_Double, amountKey, taxKey)
QVDB_LIST(receiptKeysForKeywordSearch_Number_Double_NotManaged, gstKey, pstKey, hstKey, qstKey, othertaxKey)
const RefKeyPairs& receiptKeysForKeywordSearch_RefType() {
    using E = QVEntityName;
    // Each pair names a relationship of the receipt and the attribute to compare on the object
    // behind it. A sub-category is itself a category object, so subcategoryKey leads to the
    // category entity and not to one of its own.
    static const RefKeyPairs list{
        {taxCategoryKey, optionValue(E::taxCategory)},
        {taxTypeKey, optionValue(E::taxType)},
        {cardNumberKey, optionValue(E::cardNumber)},
        {cardTypeKey, optionValue(E::cardType)},
        {categoryKey, optionValue(E::category)},
        {currencySignKey, optionValue(E::currencySign)},
        {paymentMethodKey, optionValue(E::paymentMethod)},
        {subcategoryKey, optionValue(E::category)},
        {vendorKey, optionValue(E::vendor)},
    };
    return list;
}
// Receipt and invoice data share one group, so the invoice variant below uses receiptInfoKey as
// well.
QStringList receiptKeysForKeywordSearchForClient() {
    return clientPaths(receiptInfoKey, receiptKeysForKeywordSearch());
}
QStringList invoiceKeysForKeywordSearchForClient() {
    return clientPaths(receiptInfoKey, invoiceKeysForKeywordSearch());
}
QStringList receiptKeysForKeywordSearch_Number_Double_ForClient() {
    return clientPaths(receiptInfoKey, receiptKeysForKeywordSearch_Number_Double());
}
// Gives pairs of a full path to the relationship and the option's own key; the caller has to
// combine the two to reach the text.
ClientRefKeyPairs receiptKeysForKeywordSearch_RefType_ForClient() {
    return clientPairs(receiptInfoKey, receiptKeysForKeywordSearch_RefType());
}

// MetaInfo::validateForUpdateCard walks this list, so a key added here also becomes writable
// through an update, provided the card entity has a matching attribute or relationship.
QVDB_LIST(cardKeysForUI, addressKey, addressXYKey, cardDateKey, checkKey, cityKey, companyKey, companyKanaKey,
          companyXYKey, countryIDKey, countryNameKey, departmentKey, departmentXYKey, emailKey, emailXYKey,
          familyNameKey, familyNameKanaKey, faxNumberKey, faxNumberXYKey, firstNameKey, firstNameKanaKey,
          fullNameKey, fullNameKanaKey, fullNameXYKey, jobTitleKey, jobTitleXYKey, linkedAppFlagKey, memoKey,
          memoXYKey, middleNameKey, middleNameKanaKey, mobilePhoneKey, mobilePhoneXYKey, phoneNumberKey,
          phoneNumberXYKey, prefixNameKey, prefixNameKanaKey, stateKey, statusKey, streetKey, suffixNameKey,
          suffixNameKanaKey, websiteKey, websiteXYKey, zipCodeKey, zipCode_XYKey, regionKey)
const KeyList& cardKeysForUIEdit() {
    // Every card key shown can be edited, so this hands out the same list object and not a copy.
    return cardKeysForUI();
}
// Texts only. The region is an option object and is searched through the pair list that follows.
QVDB_LIST(cardKeysForKeywordSearch, addressKey, companyKey, companyKanaKey, countryNameKey, departmentKey,
          emailKey, faxNumberKey, fullNameKey, fullNameKanaKey, jobTitleKey, memoKey, mobilePhoneKey,
          phoneNumberKey, websiteKey, zipCodeKey)
const RefKeyPairs& cardKeysForKeywordSearch_RefType() {
    // The region is the one card reference that is searched, by the text held in the region
    // object.
    static const RefKeyPairs list{{regionKey, regionValueKey}};
    return list;
}
QStringList cardKeysForKeywordSearchForClient() {
    return clientPaths(businessCardInfoKey, cardKeysForKeywordSearch());
}
ClientRefKeyPairs cardKeysForKeywordSearch_RefType_ForClient() {
    return clientPairs(businessCardInfoKey, cardKeysForKeywordSearch_RefType());
}

// These lists don't decide what an update may write: MetaInfo::updateMetaInfo names the document
// keys itself. A new editable document key has to be added in both places.
QVDB_LIST(documentKeysForUI, documentMemoKey, documentDateKey)
QVDB_LIST(documentKeysForUIEdit, documentMemoKey, documentDateKey)
QVDB_LIST(documentKeysForKeywordSearch, documentMemoKey)
QStringList documentKeysForKeywordSearchForClient() {
    return clientPaths(documentInfoKey, documentKeysForKeywordSearch());
}
// As with documents, the writable photo keys are named again in MetaInfo::updateMetaInfo. Only the
// memo is searched; coordinates and date are not.
QVDB_LIST(photoKeysForUI, latitudeKey, longitudeKey, photoDateKey, photoMemoKey)
QVDB_LIST(photoKeysForUIEdit, latitudeKey, longitudeKey, photoDateKey, photoMemoKey)
QVDB_LIST(photoKeysForKeywordSearch, photoMemoKey)
QStringList photoKeysForKeywordSearchForClient() {
    return clientPaths(photoInfoKey, photoKeysForKeywordSearch());
}
// The label list at the end of this group takes its keys from static members of
// QVItemAttributeKey, not from the constants defined above.
QVDB_LIST(scanInfoKeysForUI, scanInfoCreateDateKey, scanExtAppPathKey, scanDataPathKey)
QVDB_LIST(extractedTitleInfoForUI, extractedTitleInfo_Id, extractedTitleInfo_String, extractedTitleInfo_Score,
          extractedTitleInfo_RectTop, extractedTitleInfo_RectBottom, extractedTitleInfo_RectLeft,
          extractedTitleInfo_RectRight)
QVDB_LIST(allLabelKeys, QVItemAttributeKey::labelCreateDate, QVItemAttributeKey::labelModifiedDate,
          QVItemAttributeKey::labelName, QVItemAttributeKey::labelSortIndex,
          QVItemAttributeKey::labelContents)
#undef QVDB_LIST
} // namespace ItemKey

// --- Flag defaults and enumerations ---

namespace {
// A single number that is read and written on its own, so an atomic is enough and gEnumMutex isn't
// needed.
std::atomic<qint64> gAIOCRDefault{0};
// Guards the four enumeration defaults and the list of tax categories below. Go through readLocked
// and writeLocked and don't touch those variables directly.
std::mutex gEnumMutex;
TaxCategory gTaxCategoryDefault = TaxCategory::unknown;
// Starting content of the selectable categories; setAllTaxCategories replaces it as a whole.
std::vector<TaxCategory> gAllTaxCategories{TaxCategory::unknown, TaxCategory::deduction,
                                           TaxCategory::notDeduction};
TaxType gTaxTypeDefault = TaxType::personal;
PaymentMethod gPaymentMethodDefault = PaymentMethod::unknown;
UnCheckedFlag gUnCheckedDefault = UnCheckedFlag::unChecked;

// The changeable defaults and lists are read and set under gEnumMutex.
template <typename T> T readLocked(const T& field) {
    // The returned copy is made before the lock is released, so the caller owns a value that no
    // other thread can change. Returning a reference would let the vector be read outside the
    // lock.
    std::lock_guard l(gEnumMutex);
    return field;
}
// The value is taken by copy or move before the lock is held, so under the lock there is only a
// move. T is deduced from both arguments, so they must have the same type.
template <typename T> void writeLocked(T& field, T value) {
    std::lock_guard l(gEnumMutex);
    field = std::move(value);
}

// Accepts a number only when it equals one of the listed cases; everything else gives nullopt
// rather than an enumerator that doesn't exist. The compiler doesn't compare the lists with the
// enumerations, so a new enumerator must be added to its list by hand or its stored values will be
// refused.
template <typename E> std::optional<E> fromRaw(qint64 raw, std::initializer_list<E> cases) {
    for (E c : cases)
        if (qint64(c) == raw) return c;
    return std::nullopt;
}
} // namespace

// Process-wide default. A change is seen by the next load on any thread, but nothing already
// stored is updated.
qint64 QVContentAIOCRStatus::defaultValue() {
    return gAIOCRDefault.load();
}
void QVContentAIOCRStatus::setDefaultValue(qint64 v) {
    gAIOCRDefault.store(v);
}

// Each error state is listed separately, since a state left out here would read back as unknown.
std::optional<DataSyncStatus> dataSyncStatusFromRawValue(qint64 raw) {
    using S = DataSyncStatus;
    return fromRaw(raw, {S::nosync, S::syncing, S::synced, S::syncErr_Qcloud, S::syncErr_Network,
                         S::syncErr_StorageDisk, S::syncErr_StorageAccess, S::syncErr_RefreshToken,
                         S::syncErr_StorageChange, S::syncErr_Other});
}
std::optional<FileType> fileTypeFromRawValue(qint64 raw) {
    return fromRaw(raw, {FileType::pdf, FileType::jpeg, FileType::jpegCollection, FileType::other});
}
std::optional<DocType> docTypeFromRawValue(qint64 raw) {
    return fromRaw(raw, {DocType::document, DocType::photo, DocType::bussinessCard, DocType::receipt});
}
// The switch has no default branch, so a compiler that checks switches can point out a missing
// enumerator. A number cast to the type without a matching case gives an empty text.
QString description(DocType t) {
    switch (t) {
    case DocType::document:
        return "document";
    case DocType::photo:
        return "photo";
    case DocType::bussinessCard:
        return "bussiness card";
    case DocType::receipt:
        return "receipt";
    }
    return {};
}
// The order here is the order in which callers see the types. The same four types are listed again
// in docTypeFromRawValue, so keep the two in step.
const std::vector<DocType>& allDocTypes() {
    static const std::vector<DocType> all{DocType::document, DocType::photo, DocType::bussinessCard,
                                          DocType::receipt};
    return all;
}
std::optional<DocTypeStatus> docTypeStatusFromRawValue(qint64 raw) {
    return fromRaw(raw, {DocTypeStatus::normal, DocTypeStatus::invoice});
}

// These texts are the group names in the map passed to MetaInfo::updateMetaInfo, so changing one
// changes what callers must send.
QString rawValue(MetaInfoKind k) {
    switch (k) {
    case MetaInfoKind::base:
        return "Base";
    case MetaInfoKind::document:
        return "Document";
    case MetaInfoKind::photo:
        return "Photo";
    case MetaInfoKind::card:
        return "BusinessCard";
    case MetaInfoKind::receipt:
        return "Receipt";
    case MetaInfoKind::label:
        return "Label";
    }
    return {};
}
std::optional<MetaInfoKind> metaInfoKindFromRawValue(const QString& t) {
    // Compares with the output of rawValue, so both directions share one set of texts. The
    // comparison is case-sensitive: "Receipt" is found and "receipt" gives nullopt. A new kind has
    // to be added to this loop as well.
    for (auto k : {MetaInfoKind::base, MetaInfoKind::document, MetaInfoKind::photo, MetaInfoKind::card,
                   MetaInfoKind::receipt, MetaInfoKind::label})
        if (rawValue(k) == t) return k;
    return std::nullopt;
}

// Serves both as the list to offer and as the set of accepted numbers in ocrLanguageFromRawValue,
// so a language added here is recognised at once.
const std::vector<OCRLanguage>& allOCRLanguages() {
    using L = OCRLanguage;
    static const std::vector<OCRLanguage> all{L::OCR_AUTO,
                                              L::OCR_ENGLISH,
                                              L::OCR_FRENCH,
                                              L::OCR_GERMAN,
                                              L::OCR_ITALIAN,
                                              L::OCR_SPANISH,
                                              L::OCR_PORTUGUESE,
                                              L::OCR_RUSSIAN,
                                              L::OCR_JAPANESE,
                                              L::OCR_TRADITIONALCHINESE,
                                              L::OCR_SIMPLIFIEDCHINESE,
                                              L::OCR_KOREAN,
                                              L::OCR_ARABIC,
                                              L::OCR_VIETNAMESE,
                                              L::OCR_INDONESIAN,
                                              L::OCR_THAI,
                                              L::OCR_SWEDISH,
                                              L::OCR_NORWEGIAN,
                                              L::OCR_FINNISH,
                                              L::OCR_TURKISH,
                                              L::OCR_DUTCH,
                                              L::OCR_DANISH,
                                              L::OCR_GREEK,
                                              L::OCR_HUNGARIAN,
                                              L::OCR_POLISH,
                                              L::OCR_CZECH,
                                              L::OCR_ROMANIAN};
    return all;
}
std::optional<OCRLanguage> ocrLanguageFromRawValue(qint64 raw) {
    // Searches the shared list from the front. With 27 entries a plain loop is enough, and a
    // number outside the list gives nullopt.
    for (auto l : allOCRLanguages())
        if (qint64(l) == raw) return l;
    return std::nullopt;
}

// A folder whose stored type isn't among these four gives nullopt, so callers need to handle a
// missing type.
std::optional<FolderType> folderTypeFromRawValue(qint64 raw) {
    return fromRaw(raw, {FolderType::qvDazuFolder, FolderType::userFolder, FolderType::networkFolder,
                         FolderType::folderAlias});
}
QString description(FolderType t) {
    switch (t) {
    case FolderType::qvDazuFolder:
        return "Quvindra Zove Folder";
    case FolderType::userFolder:
        return "User Folder";
    case FolderType::networkFolder:
        return "Network Folder";
    case FolderType::folderAlias:
        return "Folder Alias";
    }
    return {};
}

// Checks against the fixed three categories and not against the changeable list, so a stored
// category can still be read after setAllTaxCategories has shortened the choice.
std::optional<TaxCategory> taxCategoryFromRawValue(qint64 raw) {
    return fromRaw(raw, {TaxCategory::unknown, TaxCategory::deduction, TaxCategory::notDeduction});
}
QString description(TaxCategory t) {
    switch (t) {
    case TaxCategory::unknown:
        return "Unknown";
    case TaxCategory::deduction:
        return "Deduction";
    case TaxCategory::notDeduction:
        return "NotDeduction";
    }
    return {};
}
TaxCategory defaultTaxCategoryValue() {
    return readLocked(gTaxCategoryDefault);
}
void setDefaultTaxCategoryValue(TaxCategory t) {
    writeLocked(gTaxCategoryDefault, t);
}
// Hands out a copy, so a caller can loop over it while another thread sets a new list.
std::vector<TaxCategory> allTaxCategories() {
    return readLocked(gAllTaxCategories);
}
// Replaces the list but leaves the default category as it is; a caller that changes both does so
// in two separate locked steps, and a reader may see the state between them.
void setAllTaxCategories(std::vector<TaxCategory> list) {
    writeLocked(gAllTaxCategories, std::move(list));
}

std::optional<TaxType> taxTypeFromRawValue(qint64 raw) {
    return fromRaw(raw, {TaxType::personal, TaxType::business, TaxType::other});
}
QString description(TaxType t) {
    switch (t) {
    case TaxType::personal:
        return "Personal";
    case TaxType::business:
        return "Business";
    case TaxType::other:
        return "Other";
    }
    return {};
}
// Personal until setDefaultTaxTypeValue is called; the value lives in memory for the life of the
// process.
TaxType defaultTaxTypeValue() {
    return readLocked(gTaxTypeDefault);
}
void setDefaultTaxTypeValue(TaxType t) {
    writeLocked(gTaxTypeDefault, t);
}

// All four methods are accepted, including unknown, which is a real value and differs from the
// nullopt given for a foreign number.
std::optional<PaymentMethod> paymentMethodFromRawValue(qint64 raw) {
    return fromRaw(raw,
                   {PaymentMethod::unknown, PaymentMethod::card, PaymentMethod::cash, PaymentMethod::other});
}
QString description(PaymentMethod t) {
    switch (t) {
    case PaymentMethod::unknown:
        return "Unknown";
    case PaymentMethod::card:
        return "CARD";
    case PaymentMethod::cash:
        return "CASH";
    case PaymentMethod::other:
        return "Other";
    }
    return {};
}
PaymentMethod defaultPaymentMethodValue() {
    return readLocked(gPaymentMethodDefault);
}
void setDefaultPaymentMethodValue(PaymentMethod t) {
    writeLocked(gPaymentMethodDefault, t);
}

std::optional<UnCheckedFlag> unCheckedFlagFromRawValue(qint64 raw) {
    return fromRaw(raw, {UnCheckedFlag::checked, UnCheckedFlag::unChecked});
}
// Any value other than checked reads as "Unchecked", so unlike the switches above there is no
// empty result.
QString description(UnCheckedFlag t) {
    return t == UnCheckedFlag::checked ? "Checked" : "Unchecked";
}
// The default starts as unChecked and is shared by all threads through gEnumMutex.
UnCheckedFlag defaultUnCheckedFlagValue() {
    return readLocked(gUnCheckedDefault);
}
void setDefaultUnCheckedFlagValue(UnCheckedFlag t) {
    writeLocked(gUnCheckedDefault, t);
}

// A number other than these two gives nullopt; no fallback to normal is made here.
std::optional<BusinessCardStatus> businessCardStatusFromRawValue(qint64 raw) {
    return fromRaw(raw, {BusinessCardStatus::normal, BusinessCardStatus::created});
}

} // namespace qv::db
