// Business cards read field by field (internal): the runtime's card record as a map of fields, the
// field lines of the card's block, the name readings of the name-card libraries and the card's
// country.
#pragma once

#include "Outside.h"

#include <deque>
#include <map>
#include <optional>
#include <string>

namespace ocrhub {

// Card field types of the lines.
enum CardFieldType : int32_t {
    kCardCompany = 1,
    kCardCompanyReading = 2,
    kCardDepartment = 3,
    kCardName = 4,
    kCardNameReading = 5,
    kCardTitle = 6,
    kCardTelephone = 7,
    kCardFax = 8,
    kCardPostalCode = 9,
    kCardAddress = 10,
    kCardMail = 11,
    kCardWeb = 12,
    kCardMobile = 13,
    kCardCountry = 15,
    kCardFamilyName = 51,
    kCardGivenName = 52,
    kCardMiddleName = 53,
    kCardFamilyReading = 61,
    kCardGivenReading = 62,
};

// One field of the card before it becomes a line; the text is not owned.
struct _lineInfo {
    _OcrRect rect{};
    const wchar_t* lineValue = nullptr;
};
// Field type to field, ascending; an insertion under a present type leaves the present entry.
using CardFieldMap = std::map<int32_t, _lineInfo>;

// The runtime's card record into the map, with the field repair of the cards that need it (its
// texts kept in `repaired`, which must outlive the map). 0, or -1 when a repair failed.
int32_t AddCardResultToMap(const _CBusinessCard* card, CardFieldMap* map, int32_t language,
                           const _KELVAIMG* work, std::deque<std::wstring>* repaired);
int32_t AddCardResultToBlock(const _lineInfo* entry, int32_t type, BLOCK_INFO* block);
int32_t GetCardResult(int32_t type, const _lineInfo* entry, const _COCROutput* zone, BLOCK_INFO* block,
                      int32_t language);
int32_t GetCardInfo_Execute(const _KELVAIMG* image, int32_t ignored, int32_t language, _OcrPageResults* page,
                            bool ignoredFlag);

// The parts of a person's name: "familyName", "firstName", "middleName", each only when found.
std::optional<std::map<std::string, std::wstring>> separateName(const wchar_t* name);
// 1 when the text is empty or holds no character above U+3000, else 0.
int languageTypeOfaString(const std::wstring& text);
// The runtime's locale of a wrapper language ("ENG" ... "KOR"), or null.
const wchar_t* createRecogLocal(int32_t language);

// ---- Name readings, from the name-card libraries beside the wrapper ----
const wchar_t* getJPComYomi(const wchar_t* name);
const wchar_t* getJPNameYomi(const wchar_t* name, const wchar_t** family, const wchar_t** given);
// One static buffer shared by every call.
const wchar_t* getCNYomi(const wchar_t* name, int variant);
int32_t GetCHCountry(const wchar_t* address);
const wchar_t* filterCompanyNameForKana(const wchar_t* name);
int32_t AddYomiToBlock(const wchar_t* reading, int32_t type, BLOCK_INFO* block);

// ---- Country of a card ----
inline constexpr int kPartChars = 128;
struct AddressPart {
    wchar_t country[kPartChars], postalCode[kPartChars], state[kPartChars], city[kPartChars],
        address[kPartChars];
};
struct TelPart {
    wchar_t prefix[kPartChars], callingCode[kPartChars], number[kPartChars], extra1[kPartChars],
        extra2[kPartChars];
};
struct MailPart {
    wchar_t mail[kPartChars];
};
void SetAddressParts(const CardFieldMap& map, AddressPart* parts, int count);
void SetTelParts(const CardFieldMap& map, TelPart* parts, int count);
void SetMailParts(const CardFieldMap& map, MailPart* parts, int count);
int32_t JudgeCountry(const AddressPart* address, int addressCount, const TelPart* tel, int telCount,
                     const MailPart* mail, int mailCount, int32_t language);
const wchar_t* cnv_CntrW_fromrtnAdrz(int32_t country);
int32_t dec_country_entry(const uint32_t* masks, int count);
int32_t dec_country_entryCN(const int32_t* ids, int count);
uint32_t chk_mail_tail(const wchar_t* mail, uint32_t mask);
uint32_t dec_country_tel_sub(const wchar_t* prefix, const wchar_t* callingCode, uint32_t mask);
// 1 when the address matches the country's dictionaries, 0 when not, negative without them.
int addr_match(const AddressPart* address, int32_t country);

// ---- Address dictionaries ----
inline constexpr int kDicSections = 200;
struct DicItem {
    int32_t code;
    wchar_t text[100];
};
struct DicSection {
    int32_t code;
    wchar_t name[60];
    wchar_t alias[16];
};
// One opened dictionary: its items (allocated) and sections (in place), with their cursors.
struct stFileHandle {
    DicItem* items = nullptr;
    DicSection sections[kDicSections] = {};
    int32_t itemCursor = 0, sectionCursor = 0;
    uint32_t sectionCount = 0, itemCount = 0, itemCapacity = 0;
};
// Kind 0 the country's states, 1 country names, 2 postal codes, 3 streets: 0, -1, -2 or -3.
int32_t addr_initopen(stFileHandle* handle, const std::string& indexPath, int32_t country, int kind);
void addr_endclose(stFileHandle* handle);
int32_t openDicFiles(stFileHandle* state, stFileHandle* countries, stFileHandle* zipcodes, int32_t country);
void closeDicFiles(stFileHandle* state, stFileHandle* countries, stFileHandle* zipcodes);
// 0 more follow, 1 this was the last, -1 a bad argument.
int32_t addr_getSection(stFileHandle* handle, std::wstring* name, std::wstring* alias, int restart);
int32_t addr_getItem(stFileHandle* handle, std::wstring* name, std::wstring* alias, std::wstring* text,
                     int restart);
int32_t toj_lower(uint16_t value, uint16_t* out);
int32_t calPossibility(const wchar_t* text, const wchar_t* candidate);
int32_t chk_possibility(const wchar_t* text, const wchar_t* candidate, size_t textLength,
                        size_t candidateLength);
int32_t calPossibility_zip(const wchar_t* text, const wchar_t* pattern, int32_t* score);
int32_t addr_zipcodematch(const stFileHandle* handle, const wchar_t* text, int32_t country);
int32_t addr_countrymatch(const stFileHandle* handle, const wchar_t* text, int32_t country);
int32_t addr_statematch(const wchar_t* text, const stFileHandle* handle);
int32_t addr_citymatch(const stFileHandle* handle, const wchar_t* text);

} // namespace ocrhub

// ---- Receipts ----

namespace ocrhub {

enum ReceiptFieldType : int32_t {
    kReceiptPlain = 0,
    kReceiptVendor = 1,
    kReceiptYear = 2,
    kReceiptMonth = 3,
    kReceiptDay = 4,
    kReceiptPayment = 5,
    kReceiptCardType = 6,
    kReceiptCardNumber = 7,
    kReceiptTax = 8,
    kReceiptTotal = 9,
    kReceiptCurrency = 10,
    kReceiptVendorReading = 11,
    kReceiptPhone = 12,
    kReceiptAddress = 13,
    kReceiptCountry = 14,
    kReceiptSubTax = 15,
    kReceiptInvoiceNo = 18,
    kReceiptDueYear = 21,
    kReceiptDueMonth = 22,
    kReceiptDueDay = 23,
    kReceiptTerms = 24,
};

// The runtime's receipt locale of a receipt country (1 to 15) read in `language`, or null.
const wchar_t* createRecogLocal(int32_t language, int32_t country);
// Appends a line of `type` owning `text`; its rectangle from the field, else from `rect`.
int32_t AddReciptResultToBlock(const _CBusinessCardField* field, wchar_t* text, const _OcrRect* rect,
                               int32_t type, BLOCK_INFO* block);
int32_t GetReceiptInfo_Execute(const _KELVAIMG* image, int32_t reserved, int32_t documentKind,
                               _OcrPageResults* page, bool useSuggestion);
int32_t GetCurrencyResult(const _CBusinessCardField* field, BLOCK_INFO* block, bool* needsRevision);
int32_t GetPaymentTypeResult(const _CBusinessCardField* field, BLOCK_INFO* block, bool* isCash);
int32_t ReviseCurrencyResult(BLOCK_INFO* block);
int32_t RevisePaymentTypeResult(BLOCK_INFO* block);
// The currency code a free text names ("" for none); `range` receives where it stands.
std::wstring GetCurrency(const std::wstring& text, int32_t country, std::pair<size_t, size_t>* range);
int32_t GetReceiptAreaResult_Execute(const _KELVAIMG* image, int32_t reserved, const _OcrRect* area,
                                     int32_t type, bool reservedFlag, int32_t reservedValue,
                                     _OcrPageResults* page);
// The date of a recognised line by the date formats of `selector` (8: Japanese; another value keeps
// the set of the last call): 0 when the search ran (the outputs 0 without a date), -1 without memory.
// The line's characters keep their first candidate only.
int32_t MatchDateForCJK(_OcrLineResults* line, int32_t selector, int32_t* year, int32_t* month, int32_t* day);
// The Japanese receipt's date read again from the page line over it: 1 when the page is missing or
// the receipt is not Japanese, 0 when done or nothing to do, -1 when it could not be read.
int RerecognieDate(_OcrPageResults* page);
// The year, month and day lines of block 0 stop being a date when they read 1900-1-1.
int RevertDate(_OcrPageResults* page, int year, int month, int day);
// The bridge to the card and receipt hints; no state of its own. False only for a page without blocks;
// a failure of the hints leaves the page as it was.
class MetaInfo {
public:
    bool GetCardCardReceiptHints(_OcrPageResults* page, int32_t countryId);
    bool GetReceiptCardReceiptHints(_OcrPageResults* page, int32_t countryId);
};

// The printed date's year, month and day (the outputs preset to 0 by the caller).
void formatReceiptDateToInt(std::wstring text, int32_t country, int32_t* year, int32_t* month, int32_t* day);

} // namespace ocrhub
