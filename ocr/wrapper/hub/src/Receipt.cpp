// Receipt recognition: the outside runtime's receipt processing gives the receipt's fields, which
// become the lines of the page's first block, one line a field, each cleaned as its field requires;
// the currency and payment type are revised from the receipt country and the page's text, Japanese
// receipts carry the page's layout blocks after the fields, and invoices their number, due date and
// terms from the invoice library.
#include "Cards.h"

#include "billfields/BillFields.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <regex>

namespace ocrhub {

namespace {

constexpr const char kReceiptEntry[] = "wrpGetReceiptInfo";
constexpr const char kReceiptExecute[] = "GetReceiptInfo_Execute";

// Casts one slot of the loaded runtime's function table to its real signature. A slot may be null,
// so callers test the result before calling through it.
template <typename F> F Runtime(OutsideFunction f) {
    return reinterpret_cast<F>(libraries().outside.fn[f]);
}

bool HasText(const wchar_t* s) {
    return s != nullptr && s[0] != 0;
}

// A new copy of at most `limit` characters of the text (all of it for 0); null when memory runs out.
wchar_t* CopyWide(const wchar_t* s, size_t limit = 0) {
    // A null source counts as an empty text, so the result is then an allocated empty string and
    // null still means that memory ran out.
    size_t n = s != nullptr ? std::wcslen(s) : 0;
    if (limit > 0) n = std::min(n, limit);
    // The buffer is zeroed and one character longer than the text, which supplies the terminator
    // even when the copy is cut at the limit.
    auto* out = static_cast<wchar_t*>(std::calloc(n + 1, sizeof(wchar_t)));
    if (out != nullptr && n > 0) std::wmemcpy(out, s, n);
    return out;
}

_OcrRect RectOf(const _CBusinessCardField& f) {
    return _OcrRect{f.left, f.top, f.right, f.bottom};
}

// A plain line of `type`: zero rectangle, no characters.
int32_t AddPlainLine(const wchar_t* text, int32_t type, BLOCK_INFO* block, const char* name,
                     const char* failure) {
    _OcrLineResults line{};
    line.type = type;
    // A null text is stored as an empty string here, since CopyWide returns null just for a failed
    // allocation.
    line.text = CopyWide(text);
    if (line.text == nullptr) {
        ErrorLog(name, 0, failure);
        return WRP_ERR_LINE_TEXT;
    }
    // The block owns the copy once push_back succeeds; if the vector cannot grow, the copy is
    // still ours and is released here.
    try {
        block->lines.push_back(line);
    } catch (...) {
        std::free(line.text);
        ErrorLog(name, 0, failure);
        return WRP_ERR_LINE_TEXT;
    }
    return WRP_OK;
}

// Adds the vendor line and, for some languages, a reading line ahead of it. A missing reading is
// no error, and a reading already added stays in the block if the vendor line then fails.
int32_t GetVendorResult(const _CBusinessCardField* field, BLOCK_INFO* block) {
    const char* fn = "GetVendorResult";
    if (field == nullptr || block == nullptr) {
        ErrorLog(fn, 0, "No Vendor");
        return WRP_ERR_LINE_TEXT;
    }
    if (!HasText(field->text)) {
        ErrorLog(fn, 0, "result == NULL");
        return WRP_ERR_LINE_TEXT;
    }
    wchar_t* copy = CopyWide(field->text);
    if (copy == nullptr) {
        ErrorLog(fn, 0, "Failed to allocate memory for pResultChar.");
        return WRP_ERR_MEMORY;
    }
    // A reading is looked up when exactly one recognition language is set, because the first list
    // entry then decides which lookup applies.
    if (g_recogLangIDNum == 1) {
        const int32_t language = g_recogLangID[0];
        const wchar_t* reading = nullptr;
        if (language == 8) {
            if (const wchar_t* filtered = filterCompanyNameForKana(copy)) reading = getJPComYomi(filtered);
        } else if (language == 9 || language == 10) {
            // Languages 9 and 10 share one lookup and differ in its second argument: 1 for
            // language 9, 0 for language 10.
            reading = getCNYomi(copy, language == 9 ? 1 : 0);
        }
        if (HasText(reading)) AddYomiToBlock(reading, kReceiptVendorReading, block);
    }
    // The copy is handed over here and must not be freed afterwards, whatever the return code, as
    // AddReciptResultToBlock also disposes of it on failure.
    const int32_t rc = AddReciptResultToBlock(field, copy, nullptr, kReceiptVendor, block);
    if (rc != WRP_OK) ErrorLog(fn, rc, "AddReciptResultToBlock Failed");
    return rc;
}

// Adds one year, month or day line from either of two sources. With fromText set, the text and
// rectangle come from a date split by formatReceiptDateToInt; otherwise both come from the
// runtime's own field for that part. The caller supplies the log name and message, so the three
// parts share this code.
int32_t GetDatePart(const char* fn, const char* missing, int32_t type, const _CBusinessCardField* field,
                    const wchar_t* text, const _OcrRect* rect, BLOCK_INFO* block, bool fromText) {
    if (block == nullptr || (field == nullptr && text == nullptr) || (!fromText && !HasText(field->text)) ||
        (fromText && text == nullptr)) {
        ErrorLog(fn, 0, missing);
        return WRP_ERR_LINE_TEXT;
    }
    // A date part keeps at most six characters, which leaves room for the five-digit ceiling that
    // formatReceiptDateToInt puts on its numbers.
    wchar_t* copy = CopyWide(fromText ? text : field->text, 6);
    if (copy == nullptr) return WRP_ERR_MEMORY;
    const int32_t rc = fromText ? AddReciptResultToBlock(nullptr, copy, rect, type, block)
                                : AddReciptResultToBlock(field, copy, nullptr, type, block);
    if (rc != WRP_OK) ErrorLog(fn, rc, "AddReciptResultToBlock Failed");
    return rc;
}

// Shared by tax and total, which differ in line type and log messages. The amount is kept as
// printed, with no numeric parsing, and is cut to 21 characters.
int32_t GetAmountResult(const char* fn, const char* missing, const char* empty, const char* failure,
                        int32_t type, const _CBusinessCardField* field, BLOCK_INFO* block) {
    if (field == nullptr || block == nullptr) {
        ErrorLog(fn, 0, missing);
        return WRP_ERR_LINE_TEXT;
    }
    if (!HasText(field->text)) {
        ErrorLog(fn, 0, empty);
        return WRP_ERR_LINE_TEXT;
    }
    wchar_t* copy = CopyWide(field->text, 21);
    if (copy == nullptr) return WRP_ERR_MEMORY;
    const int32_t rc = AddReciptResultToBlock(field, copy, nullptr, type, block);
    if (rc != WRP_OK) ErrorLog(fn, rc, failure);
    return rc;
}

// Adds the card type as a plain line, without rectangle or character records. The match is exact
// and case-sensitive; a name outside the four known ones still gives a line, but with empty text.
int32_t GetCardTypeResult(const _CBusinessCardField* field, BLOCK_INFO* block) {
    const char* fn = "GetCardTypeResult";
    if (field == nullptr || block == nullptr || !HasText(field->text)) {
        ErrorLog(fn, 0, "No CardType");
        return WRP_ERR_LINE_TEXT;
    }
    const std::wstring t = field->text;
    const bool known = t == L"American Express" || t == L"EuroCard" || t == L"MasterCard" || t == L"Visa";
    return AddPlainLine(known ? t.c_str() : L"", kReceiptCardType, block, fn, "Failure calloc in CardType");
}

// Reduces the card number to its digits. The rectangle and character records still come from the
// printed field: "1234-5678" gives the text "12345678" with nine character records, one of them
// for the hyphen.
int32_t GetCardNumberResult(const _CBusinessCardField* field, BLOCK_INFO* block) {
    const char* fn = "GetCardNumberResult";
    if (field == nullptr || block == nullptr) {
        ErrorLog(fn, 0, "No CardNumber");
        return WRP_ERR_LINE_TEXT;
    }
    if (!HasText(field->text)) {
        ErrorLog(fn, 0, "result == NULL");
        return WRP_ERR_LINE_TEXT;
    }
    // Everything but ASCII digits is dropped, including spaces and masking characters. A field
    // without digits therefore ends as a line with empty text.
    std::wstring digits;
    for (const wchar_t* c = field->text; *c != 0; ++c)
        if (*c >= L'0' && *c <= L'9') digits += *c;
    wchar_t* copy = CopyWide(digits.c_str());
    if (copy == nullptr) return WRP_ERR_MEMORY;
    return AddReciptResultToBlock(field, copy, nullptr, kReceiptCardNumber, block);
}

// Copies the phone text unchanged. A line that cannot be added is logged but still reported as
// success, unlike the amount and date fields, which return the code.
int32_t GetPhoneResult(const _CBusinessCardField* field, BLOCK_INFO* block) {
    const char* fn = "GetPhoneResult";
    if (field == nullptr || block == nullptr) {
        ErrorLog(fn, 0, "No Phone");
        return WRP_ERR_LINE_TEXT;
    }
    if (!HasText(field->text)) {
        ErrorLog(fn, 0, "Phone == NULL");
        return WRP_ERR_LINE_TEXT;
    }
    wchar_t* copy = CopyWide(field->text);
    if (copy == nullptr) {
        ErrorLog(fn, 0, "get pResultChar failed");
        return WRP_ERR_LINE_TEXT;
    }
    if (AddReciptResultToBlock(field, copy, nullptr, kReceiptPhone, block) != WRP_OK)
        ErrorLog(fn, 0, "Failure GetPhoneResult , AddReciptResultToBlock Failed");
    return WRP_OK;
}

// Accepts an empty text as long as the pointer is not null, so an empty address line can result.
// As with the phone, a failed add is logged and success is returned.
int32_t GetAddressResult(const _CBusinessCardField* field, BLOCK_INFO* block) {
    const char* fn = "GetAddressResult";
    if (field == nullptr || block == nullptr || field->text == nullptr) {
        ErrorLog(fn, 0, "No Address");
        return WRP_ERR_LINE_TEXT;
    }
    std::wstring text = field->text;
    // Joins a multi-line address into one line. No space takes the place of the break, so "A\nB"
    // becomes "AB".
    text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
    wchar_t* copy = CopyWide(text.c_str());
    if (copy == nullptr) {
        ErrorLog(fn, 0, "get pResultChar failed");
        return WRP_ERR_MEMORY;
    }
    if (AddReciptResultToBlock(field, copy, nullptr, kReceiptAddress, block) != WRP_OK)
        ErrorLog(fn, 0, "Failure GetAddressResult , AddReciptResultToBlock Failed");
    return WRP_OK;
}

// Zeroed character records, one a character of the text, for the invoice lines.
int32_t AddInvoiceLine(const wchar_t* text, const _OcrRect& rect, int32_t type, BLOCK_INFO* block,
                       const char* failure) {
    _OcrLineResults line{};
    line.rect = rect;
    line.type = type;
    line.text = CopyWide(text);
    const size_t n = line.text != nullptr ? std::wcslen(line.text) : 0;
    // At least one record is requested, because calloc may return null for a zero size and that
    // would be mistaken for lack of memory below.
    line.arrayCharResults =
        static_cast<_OcrCharResults*>(std::calloc(std::max<size_t>(n, 1), sizeof(_OcrCharResults)));
    if (line.text == nullptr || line.arrayCharResults == nullptr) {
        // Either allocation may have succeeded while the other failed, so the partly built line is
        // released as a whole.
        wrpDelResText(&line);
        ErrorLog("GetInvoiceResult", 0, failure);
        return WRP_ERR_MEMORY;
    }
    line.charCount = int32_t(n);
    try {
        block->lines.push_back(line);
    } catch (...) {
        wrpDelResText(&line);
        ErrorLog("GetInvoiceResult", 0, failure);
        return WRP_ERR_MEMORY;
    }
    return WRP_OK;
}

// Handles number, due date and terms independently: one that is absent is logged and skipped. The
// results of AddInvoiceLine are ignored, so a failed allocation loses that line and not the
// others.
void GetInvoiceLines(const _InvoiceInfo& info, BLOCK_INFO* block) {
    if (HasText(info.InvoiceNo))
        AddInvoiceLine(info.InvoiceNo, info.InvoiceNoRect, kReceiptInvoiceNo, block,
                       "Failed to allocate memory for InvoiceInfo->InvoiceNo.");
    else
        ErrorLog("GetInvoiceNoResult", 0, "No Invoie no.");
    // The printed due date just decides whether the three lines are made. Their texts come from
    // the separate Year, Month and Day numbers, and all three carry the rectangle of the whole
    // date.
    if (HasText(info.DueDateInfo.DueDate)) {
        const struct {
            int32_t value, type;
            const char* failure;
        } parts[] = {{info.DueDateInfo.Year, kReceiptDueYear,
                      "Failed to allocate memory for InvoiceInfo->DueDateInfo.Year."},
                     {info.DueDateInfo.Month, kReceiptDueMonth,
                      "Failed to allocate memory for InvoiceInfo->DueDateInfo.Month."},
                     {info.DueDateInfo.Day, kReceiptDueDay,
                      "Failed to allocate memory for InvoiceInfo->DueDateInfo.Day."}};
        for (const auto& p : parts) {
            wchar_t text[7];
            std::swprintf(text, 7, L"%d", p.value);
            AddInvoiceLine(text, info.DueDateRect, p.type, block, p.failure);
        }
    } else {
        ErrorLog("GetDueDateResult", 0, "No Due Date");
    }
    if (HasText(info.Terms))
        AddInvoiceLine(info.Terms, info.TermsRect, kReceiptTerms, block,
                       "Failed to allocate memory for InvoiceInfo->Terms.");
    else
        ErrorLog("GetTermsResult", 0, "No Terms");
}

// The invoice library's number, due date and terms of the page; nothing when it finds none.
void AddInvoiceFields(const _KELVAIMG* image, BLOCK_INFO* block) {
    auto get = reinterpret_cast<decltype(&getInvoiceInfo)>(libraries().getInvoiceInfo);
    auto release = reinterpret_cast<decltype(&freeInvoiceInfo)>(libraries().freeInvoiceInfo);
    // Both functions are required, because the record that the first one allocates has to be given
    // back through the second.
    if (get == nullptr || release == nullptr) return;
    // Zeroed so that both results can be deleted at the end even if the recognition call fails
    // before filling them.
    _OcrPageResults layout{}, text{};
    if (wrpGetLayoutAndAllText(image, 0, &layout, &text) == WRP_OK) {
        const int32_t languages[] = {1};
        _InvoiceInfo* info = nullptr;
        get(image, languages, 1, g_receiptCountryForAI, 0, &layout, 0, &info);
        // The library reports its result through this pointer, and a null one means there is
        // nothing to add. The lines get their own copies, so the record can be released straight
        // afterwards.
        if (info != nullptr) {
            GetInvoiceLines(*info, block);
            release(info);
        }
    }
    wrpDelResLayout(&layout);
    wrpDelResLayout(&text);
}

// The page's blocks into `page`; false (nothing moved) when memory runs out.
bool StoreReceiptBlocks(std::vector<BLOCK_INFO>& blocks, _OcrPageResults* page) {
    // Works in two phases: all arrays are allocated and filled first, and the blocks give up their
    // lines only once nothing more can fail. The caller calls this with at least one block.
    auto* out = static_cast<_OcrBlockResults*>(std::calloc(blocks.size(), sizeof(_OcrBlockResults)));
    if (out == nullptr) {
        ErrorLog(kReceiptExecute, 2, "tmpResults.arrayBlockResults Alloc Error");
        return false;
    }
    for (size_t b = 0; b < blocks.size(); ++b) {
        out[b].rect = blocks[b].rect;
        // A block without lines keeps a null array and a zero count from calloc.
        if (blocks[b].lines.empty()) continue;
        out[b].arrayLineResults =
            static_cast<_OcrLineResults*>(std::calloc(blocks[b].lines.size(), sizeof(_OcrLineResults)));
        if (out[b].arrayLineResults == nullptr) {
            ErrorLog(kReceiptExecute, 2, "tmpResults.arrayBlockResults[i].arrayLineResults Alloc Error");
            // Only the arrays are freed. Their entries are shallow copies whose texts still belong
            // to the blocks, and the caller releases those. Freeing a null array of an empty block
            // does nothing.
            for (size_t k = 0; k < b; ++k)
                std::free(out[k].arrayLineResults);
            std::free(out);
            return false;
        }
        // Copies the structures but not the text and character buffers they point to, so for a
        // moment both sides refer to the same memory.
        std::copy(blocks[b].lines.begin(), blocks[b].lines.end(), out[b].arrayLineResults);
        out[b].lineCount = int32_t(blocks[b].lines.size());
    }
    // Emptying the vectors completes the move: the page now owns the buffers, and the caller's
    // later FreeBlockInfos finds no lines to release a second time.
    for (BLOCK_INFO& b : blocks)
        b.lines.clear();
    page->blockCount = uint32_t(blocks.size());
    page->arrayBlockResults = out;
    // The page can name one language; with several set, or none, it is marked -1.
    page->language = g_recogLangIDNum == 1 ? g_recogLangID[0] : -1;
    page->engineKind = 3;
    return true;
}

// Returns a pointer into the block's vector, valid until a line is added to or removed from it.
// Null means that no line has the type.
_OcrLineResults* FirstOfType(BLOCK_INFO& block, int32_t type) {
    for (_OcrLineResults& l : block.lines)
        if (l.type == type) return &l;
    return nullptr;
}

} // namespace

// Maps the country number, 1 to 15, to the runtime's locale name; country 7 reads entry 6, "JPN".
// Country 2 has an empty slot in the table, because its name depends on the language: 1 gives
// "CANE", 2 gives "CANF", and another language is unsupported. The result is a string literal and
// must not be freed.
const wchar_t* createRecogLocal(int32_t language, int32_t country) {
    static const wchar_t* const kLocales[] = {L"AUS", nullptr, L"CHN", L"FRA", L"DEU", L"ITA", L"JPN", L"PTB",
                                              L"RUS", L"SIN",  L"KOR", L"ESP", L"TWN", L"GBR", L"USA"};
    const wchar_t* locale = nullptr;
    if (country == 2)
        locale = language == 1 ? L"CANE" : language == 2 ? L"CANF" : nullptr;
    else if (country >= 1 && country <= 15)
        locale = kLocales[country - 1];
    if (locale == nullptr) ErrorLog("createRecogLocal", 0, "Unsupported Language");
    return locale;
}

// Takes ownership of `text` on each path: it ends up in the block or is released here. The
// rectangle comes from the field if there is one, else from `rect`, else stays zero.
int32_t AddReciptResultToBlock(const _CBusinessCardField* field, wchar_t* text, const _OcrRect* rect,
                               int32_t type, BLOCK_INFO* block) {
    const char* fn = "AddReciptResultToBlock";
    if (text == nullptr || block == nullptr) {
        std::free(text);
        ErrorLog(fn, 0, "Param Error");
        return WRP_ERR_LINE_TEXT;
    }
    _OcrLineResults line{};
    line.type = type;
    line.text = text;
    if (field != nullptr)
        line.rect = RectOf(*field);
    else if (rect != nullptr)
        line.rect = *rect;
    // The character records describe the text as printed in the field, when there is one, and not
    // the cleaned `text`. charCount can therefore differ from the length of the line's text, for
    // instance after digits were filtered or an amount was cut.
    const wchar_t* chars = field != nullptr && field->text != nullptr ? field->text : text;
    const size_t n = std::wcslen(chars);
    // One record is allocated even for an empty text, so that a null result can mean nothing but a
    // failed allocation.
    line.arrayCharResults =
        static_cast<_OcrCharResults*>(std::calloc(std::max<size_t>(n, 1), sizeof(_OcrCharResults)));
    if (line.arrayCharResults == nullptr) {
        std::free(text);
        ErrorLog(fn, 0, "arrayCharResults calloc Error");
        return WRP_ERR_MEMORY;
    }
    line.charCount = int32_t(n);
    // Only the character code is filled in; the other members of each record stay zero.
    for (size_t i = 0; i < n; ++i)
        line.arrayCharResults[i].code = int32_t(checkControlCode(chars[i]));
    try {
        block->lines.push_back(line);
    } catch (...) {
        // The line now holds both the text and the records, so they are released together.
        wrpDelResText(&line);
        return WRP_ERR_MEMORY;
    }
    return WRP_OK;
}

// Writes "Card" or "Cash" for an exact match, and a line with empty text for another value. On a
// missing field isCash is left untouched, so the caller must set it beforehand.
int32_t GetPaymentTypeResult(const _CBusinessCardField* field, BLOCK_INFO* block, bool* isCash) {
    const char* fn = "GetPaymentTypeResult";
    if (field == nullptr || block == nullptr || !HasText(field->text) || isCash == nullptr) {
        ErrorLog(fn, 0, "No Payment");
        return WRP_ERR_LINE_TEXT;
    }
    *isCash = false;
    const std::wstring t = field->text;
    const wchar_t* text = L"";
    if (t == L"Card") text = L"Card";
    if (t == L"Cash") {
        text = L"Cash";
        *isCash = true;
    }
    return AddPlainLine(text, kReceiptPayment, block, fn, "Failure calloc in Payment");
}

// Checks the printed currency against the country, turns a bare "$" into a code and tells the
// caller whether ReviseCurrencyResult has to replace the text later. A rejected currency adds no
// line and leaves needsRevision as the caller set it.
int32_t GetCurrencyResult(const _CBusinessCardField* field, BLOCK_INFO* block, bool* needsRevision) {
    const char* fn = "GetCurrencyResult";
    if (field == nullptr || block == nullptr || field->text == nullptr || needsRevision == nullptr) {
        ErrorLog(fn, 0, "No Currency");
        return WRP_ERR_LINE_TEXT;
    }
    const std::wstring t = field->text;
    const int32_t k = g_recognizeCountry;
    // A mode outside 1 to 3 is treated as mode 1, the one that checks the country.
    const int32_t mode =
        settings().currencyMode >= 1 && settings().currencyMode <= 3 ? settings().currencyMode : 1;
    const auto in = [k](std::initializer_list<int32_t> countries) {
        return std::find(countries.begin(), countries.end(), k) != countries.end();
    };
    bool accepted = true;
    // Each listed code is accepted for certain countries only; a text not listed here, such as
    // "$", passes. JPY is accepted for country 3 and USD for country 10 because both are marked
    // for revision below, which turns them into CNY and SGD.
    if (mode == 1) {
        if (t == L"JPY") accepted = in({3, 7});
        if (t == L"USD") accepted = in({1, 2, 8, 10, 13, 15});
        if (t == L"GBP") accepted = in({14});
        if (t == L"EUR") accepted = in({4, 5, 6, 12});
        if (t == L"RUB") accepted = in({9});
        if (t == L"KRW") accepted = in({11});
        if (t == L"CNY") accepted = in({3});
    }
    if (!accepted) {
        ErrorLog(fn, 0, "No Currency");
        return WRP_ERR_LINE_TEXT;
    }
    *needsRevision = mode == 2 || (mode == 1 && (t == L"JPY" || t == L"USD")) ||
                     (mode == 3 && ((t == L"USD" && in({1, 2, 8, 10, 13})) || (t == L"JPY" && k == 3)));
    // Mode 2 revises each accepted currency, mode 1 just JPY and USD, and mode 3 those two only in
    // countries whose table code differs from them. So USD in country 15 stays as read in mode 3.
    std::wstring text = t;
    // The dollar sign is resolved by country: 10 gives "SGD", for example. In a country not listed
    // here the line is kept with empty text.
    if (t == L"$")
        text = k == 1    ? L"AUD"
               : k == 2  ? L"CAD"
               : k == 10 ? L"SGD"
               : k == 13 ? L"TWD"
               : k == 15 ? L"USD"
                         : L"";
    return AddPlainLine(text.c_str(), kReceiptCurrency, block, fn, "Failure calloc in Currency");
}

// Replaces the currency text with the code of the receipt country, whatever was read. The country
// is taken from the block's country line, so that line has to be added before this call. A block
// without a currency line is not an error.
int32_t ReviseCurrencyResult(BLOCK_INFO* block) {
    const char* fn = "ReviseCurrencyResult";
    if (block == nullptr) return 1;
    _OcrLineResults* currency = FirstOfType(*block, kReceiptCurrency);
    if (currency == nullptr) {
        ErrorLog(fn, 0, "currency_line == NULL.");
        return WRP_OK;
    }
    // Indexed by country number minus one, in the same order as the locale table in
    // createRecogLocal; country 12 reads entry 11, "EUR".
    static const wchar_t* const kCodes[] = {L"AUD", L"CAD", L"CNY", L"EUR", L"EUR", L"EUR", L"JPY", L"BRL",
                                            L"RUB", L"SGD", L"KRW", L"EUR", L"TWD", L"GBP", L"USD"};
    const _OcrLineResults* country = FirstOfType(*block, kReceiptCountry);
    // A missing or empty country line counts as 0, which lies outside the table and leads to an
    // empty currency text.
    const long number =
        country != nullptr && HasText(country->text) ? std::wcstol(country->text, nullptr, 10) : 0;
    const wchar_t* code = L"";
    if (number >= 1 && number <= 15)
        code = kCodes[number - 1];
    else
        ErrorLog(fn, 0, "Specified a not assumed number.");
    // The new text is allocated before the old one is freed, so running out of memory leaves the
    // line as it was.
    wchar_t* copy = CopyWide(code);
    if (copy == nullptr) return WRP_ERR_MEMORY;
    std::free(currency->text);
    currency->text = copy;
    return WRP_OK;
}

// Overwrites the payment text with "Card". Having no payment line counts as success, since there
// is nothing to correct.
int32_t RevisePaymentTypeResult(BLOCK_INFO* block) {
    if (block == nullptr) return 1;
    _OcrLineResults* payment = FirstOfType(*block, kReceiptPayment);
    if (payment == nullptr) {
        ErrorLog("RevisePaymentTypeResult", 0, "paymentType_line == NULL.");
        return WRP_OK;
    }
    wchar_t* copy = CopyWide(L"Card");
    if (copy == nullptr) return WRP_ERR_MEMORY;
    std::free(payment->text);
    payment->text = copy;
    return WRP_OK;
}

// Splits a printed date into numbers: a month name is first turned into its number, then the first
// three digit runs are put in order. The outputs are left unchanged if there are fewer than three
// runs, so the caller sets them to zero first and tests them afterwards. The text is taken by
// value because it is edited here.
void formatReceiptDateToInt(std::wstring text, int32_t country, int32_t* year, int32_t* month, int32_t* day) {
    static const wchar_t* const kMonths[] = {L"jan(uary)?",   L"feb(ruary)?", L"mar(ch)?",    L"apr(il)?",
                                             L"may",          L"jun(e)?",     L"jul(y)?",     L"aug(ust)?",
                                             L"sep(tember)?", L"oct(ober)?",  L"nov(ember)?", L"dec(ember)?"};
    // Months are tried in calendar order and the search stops at the first hit, so at most one
    // name is replaced.
    int m = 0;
    for (int i = 0; i < 12 && m == 0; ++i) {
        // The pattern matches anywhere and ignores case. "Sept" matches as "Sep" and leaves a "t"
        // behind, which the digit scan below skips.
        const std::wregex pattern(kMonths[i], std::regex::icase);
        std::wsmatch match;
        if (std::regex_search(text, match, pattern)) {
            m = i + 1;
            // The spaces keep the month apart from digits next to it: "12Mar2024" becomes "12 3
            // 2024" and gives three runs instead of one.
            text.replace(size_t(match.position()), size_t(match.length()), L" " + std::to_wstring(m) + L" ");
        }
    }
    std::vector<std::wstring> runs;
    std::wstring run;
    for (wchar_t c : text) {
        if (c >= L'0' && c <= L'9') {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    // A text that ends in a digit leaves its last run open, so it is stored here.
    if (!run.empty()) runs.push_back(run);
    if (runs.size() < 3) return;
    const auto number = [](const std::wstring& s) {
        // The ceiling of 99999 keeps a very long digit run from overflowing the 32-bit result.
        return int32_t(std::min<long>(std::wcstol(s.c_str(), nullptr, 10), 99999));
    };
    std::wstring p0 = runs[0], p1 = runs[1], p2 = runs[2];
    // A four-digit first run is taken as the year, followed by month and day. A month name can
    // show the reverse order: "2024 6 May" gives 2024, 6, 5, and since the last run equals the
    // month, the two are swapped.
    if (p0.size() == 4) {
        if (m != 0 && number(p2) == m) std::swap(p1, p2);
        *year = number(p0);
        *month = number(p1);
        *day = number(p2);
    } else if (m != 0) {
        // With a month name the year comes last, and the name tells which of the other two is the
        // month. "12 Mar 2024" gives 12, 3, 2024 and is swapped to month 3, day 12; "Mar 12 2024"
        // is already in order.
        if (number(p1) == m) std::swap(p0, p1);
        *month = number(p0);
        *day = number(p1);
        *year = number(p2);
    } else {
        const int32_t a = number(p0), b = number(p1);
        const bool monthFirst =
            country == 2 || country == 7 || country == 11 || country == 13 || country == 15;
        // The first number is the month if it can be one and either the second cannot, or the
        // country writes the month first. For country 1, "03/04/2024" gives day 3, month 4, while
        // "03/25/2024" gives month 3, day 25.
        if (a < 13 && (b > 12 || monthFirst)) {
            *month = a;
            *day = b;
        } else {
            *month = b;
            *day = a;
        }
        *year = number(p2);
    }
}

// Takes line indexes within the first block. A negative or too large index, meaning that a part
// was not found, makes the call do nothing.
int RevertDate(_OcrPageResults* page, int year, int month, int day) {
    if (page == nullptr || page->blockCount == 0 || year < 0 || month < 0 || day < 0) return 0;
    _OcrBlockResults& block = page->arrayBlockResults[0];
    if (year >= block.lineCount || month >= block.lineCount || day >= block.lineCount) return 0;
    _OcrLineResults& y = block.arrayLineResults[year];
    _OcrLineResults& m = block.arrayLineResults[month];
    _OcrLineResults& d = block.arrayLineResults[day];
    const auto is = [](const _OcrLineResults& l, const wchar_t* text) {
        return l.text != nullptr && std::wcscmp(l.text, text) == 0;
    };
    // A date that still reads 1900, 1, 1 loses its date types and remains as plain lines. All
    // three texts must match exactly, so a date of which one part has been replaced by another
    // value keeps its types.
    if (is(y, L"1900") && is(m, L"1") && is(d, L"1")) y.type = m.type = d.type = kReceiptPlain;
    return 0;
}

// Reads the date again from the layout line that surrounds the year field and overwrites the field
// texts. It returns 1 when it does not apply (no page, or a country other than 7), 0 when done or
// when there is nothing to look for, and -1 when no line matches or the date matching fails.
int RerecognieDate(_OcrPageResults* page) {
    const char* fn = "RerecognieDate";
    if (page == nullptr || g_recognizeCountry != 7) return 1;
    if (page->arrayBlockResults == nullptr || page->blockCount == 0) {
        ErrorLog(fn, 0, "There is no Receipt OCR Result in receiptResult argument.");
        return 0;
    }
    _OcrBlockResults& first = page->arrayBlockResults[0];
    int year = -1, month = -1, day = -1;
    // Notes the first line of each date type and stops early once all three are known.
    for (int32_t i = 0; i < first.lineCount && (year < 0 || month < 0 || day < 0); ++i) {
        const int32_t t = first.arrayLineResults[i].type;
        if (t == kReceiptYear && year < 0) year = i;
        if (t == kReceiptMonth && month < 0) month = i;
        if (t == kReceiptDay && day < 0) day = i;
    }
    // The year's rectangle is what the search goes by, so without a year line there is nothing to
    // do.
    if (year < 0) return 0;
    const _OcrRect y = first.arrayLineResults[year].rect;
    // Tests whether a rectangle encloses the year, with five units of slack on each side. A year
    // starting at 100 is still held by a line starting at 105, but not by one starting at 106.
    const auto holds = [&y](const _OcrRect& r) {
        return y.left >= r.left - 5 && y.top >= r.top - 5 && y.right <= r.right + 5 &&
               y.bottom <= r.bottom + 5;
    };
    // Starts at the second block, because the first one is where the date fields themselves were
    // found.
    for (uint32_t b = 1; b < page->blockCount; ++b) {
        _OcrBlockResults& block = page->arrayBlockResults[b];
        if (!holds(block.rect)) continue;
        for (int32_t i = 0; i < block.lineCount; ++i) {
            _OcrLineResults& line = block.arrayLineResults[i];
            if (!holds(line.rect)) continue;
            int32_t yy = 0, mm = 0, dd = 0;
            // The first line enclosing the year decides the outcome: whatever it yields, the
            // function returns without trying another.
            if (MatchDateForCJK(&line, 8, &yy, &mm, &dd) == -1) {
                RevertDate(page, year, month, day);
                ErrorLog(fn, 0, "MatchDateForCJK is failed in RerecognieDate.");
                return -1;
            }
            // Replaces the text of one date line. A zero value means the part was not recognised,
            // and a negative index that the receipt has no such line; in both cases the existing
            // text stays. Rectangle and character records are not changed.
            const auto put = [&](int index, int32_t value) {
                if (index < 0 || value == 0) return;
                wchar_t text[16];
                std::swprintf(text, 16, L"%d", value);
                // The old text is freed only once the new copy exists, so a failed allocation
                // keeps the earlier value.
                if (wchar_t* copy = CopyWide(text)) {
                    std::free(first.arrayLineResults[index].text);
                    first.arrayLineResults[index].text = copy;
                }
            };
            put(year, yy);
            put(month, mm);
            put(day, dd);
            // With an incomplete match some texts are still the old ones, so the 1900-1-1
            // placeholder has to be checked for once more.
            if (yy == 0 || mm == 0 || dd == 0) RevertDate(page, year, month, day);
            return 0;
        }
    }
    RevertDate(page, year, month, day);
    ErrorLog(fn, 0, "Can not find dataText in other Bolcks(Block0以外)");
    return -1;
}

// Runs the runtime's receipt processing, builds the first block from its fields, adds page blocks
// for country 7, corrects currency and payment, and moves the result into `page`. The page is
// emptied at the start, so a failure never leaves earlier content in it. Success with an empty
// page means that nothing was recognised.
int32_t GetReceiptInfo_Execute(const _KELVAIMG* image, int32_t /*reserved*/, int32_t documentKind,
                               _OcrPageResults* page, bool useSuggestion) {
    *page = _OcrPageResults{};
    TimeLog2(kReceiptExecute, "OCR", 0);
    if (image == nullptr) {
        ErrorLog(kReceiptExecute, 1, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    const int32_t language = g_recogLangIDNum > 0 ? g_recogLangID[0] : 0;
    const int32_t country = g_recognizeCountry;
    // The locale is settled before runtime memory is obtained, so this failure can return without
    // any release.
    const wchar_t* locale = createRecogLocal(language, country);
    if (locale == nullptr) {
        const std::string message = "Set Language Failed (language = " + std::to_string(language) +
                                    ",country = " + std::to_string(country) + ").";
        ErrorLog(kReceiptExecute, WRP_ERR_OUTSIDE_ENGINE, message.c_str());
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    auto process = Runtime<OPQV_ProcessReceipt_t>(kProcessReceipt);
    auto freeReceipt = Runtime<OPQV_FreeReceipt_t>(kFreeReceipt);
    auto recognise = Runtime<OPQV_RecognizePage_t>(kRecognizePage);
    auto freeOutput = Runtime<OPQV_FreeOCROutput_t>(kFreeOCROutput);
    auto freeImage = Runtime<OPQV_FreeImage_t>(kFreeImage);
    // The structures start zeroed, so if processing is unavailable its entries have null texts and
    // are skipped below.
    _CReceipt receipt{};
    _KELVAIMG receiptImage{};
    _COCROutput output{};
    _KELVAIMG outputImage{};
    // Set once the page recognition has been called, so its output is handed to the release
    // functions only in that case.
    bool pageRead = false;
    auto release = [&] {
        if (freeReceipt != nullptr) freeReceipt(&receipt);
        if (freeImage != nullptr) freeImage(&receiptImage);
        if (pageRead && freeOutput != nullptr) freeOutput(&output);
        if (pageRead && freeImage != nullptr) freeImage(&outputImage);
    };
    std::vector<BLOCK_INFO> blocks;
    // The common way out after a failure: frees the lines still held in the blocks, then the
    // runtime's memory. Once StoreReceiptBlocks has succeeded the blocks hold no lines, so the
    // page's data is not touched.
    auto fail = [&](int32_t code) {
        FreeBlockInfos(blocks);
        release();
        return code;
    };
    try {
        if (process != nullptr) {
            // A bad status is logged and not returned. Fields without text are skipped, and for
            // country 7 the page recognition can still deliver blocks.
            const OPQV_Status s = process(image, locale, &receipt, &receiptImage);
            if (s.code != 0)
                NSLog("Failure processReceipt: %s",
                      s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
        }
        TimeLog2(kReceiptExecute, "OCR", 1);
        BLOCK_INFO block;
        const auto field = [&](int entry) -> const _CBusinessCardField* { return &receipt.entries[entry]; };
        if (HasText(field(kReceiptEntryVendor)->text)) GetVendorResult(field(kReceiptEntryVendor), &block);
        int32_t y = 0, m = 0, d = 0;
        const _CBusinessCardField* printed = field(kReceiptEntryDate);
        // Only country 1 has its printed date split here; the others use the year, month and day
        // fields the runtime supplies.
        if (country == 1 && HasText(printed->text))
            formatReceiptDateToInt(printed->text, country, &y, &m, &d);
        // All three parts must be non-zero. A date that could not be split leaves them at zero and
        // falls back on the separate fields, each of which is added on its own if it has text.
        if (y != 0 && m != 0 && d != 0) {
            std::wstring year = std::to_wstring(y);
            // Fills a short year up to four digits from the front of "200": 24 becomes "20" + "24"
            // = "2024", and 5 becomes "200" + "5" = "2005".
            if (year.size() < 4) year = std::wstring(L"200").substr(0, 4 - year.size()) + year;
            const _OcrRect rect = RectOf(*printed);
            // The split parts have no rectangles of their own, so all three lines carry that of
            // the whole printed date.
            GetDatePart("GetYearResult", "No Year", kReceiptYear, nullptr, year.c_str(), &rect, &block, true);
            GetDatePart("GetMonthResult", "No Month", kReceiptMonth, nullptr, std::to_wstring(m).c_str(),
                        &rect, &block, true);
            GetDatePart("GetDayResult", "No Day", kReceiptDay, nullptr, std::to_wstring(d).c_str(), &rect,
                        &block, true);
        } else {
            if (HasText(field(kReceiptEntryYear)->text))
                GetDatePart("GetYearResult", "No Year", kReceiptYear, field(kReceiptEntryYear), nullptr,
                            nullptr, &block, false);
            if (HasText(field(kReceiptEntryMonth)->text))
                GetDatePart("GetMonthResult", "No Month", kReceiptMonth, field(kReceiptEntryMonth), nullptr,
                            nullptr, &block, false);
            if (HasText(field(kReceiptEntryDay)->text))
                GetDatePart("GetDayResult", "No Day", kReceiptDay, field(kReceiptEntryDay), nullptr, nullptr,
                            &block, false);
        }
        if (HasText(field(kReceiptEntryTax)->text))
            GetAmountResult("GetTaxResult", "No Tax", "Tax == NULL", "AddReciptResultToBlock Failed",
                            kReceiptTax, field(kReceiptEntryTax), &block);
        if (HasText(field(kReceiptEntryTotal)->text))
            GetAmountResult("GetTotalResult", "No Total", "Total == NULL",
                            "Failure GetTotalResult , AddReciptResultToBlock Failed", kReceiptTotal,
                            field(kReceiptEntryTotal), &block);
        bool isCash = false;
        if (HasText(field(kReceiptEntryPayment)->text))
            GetPaymentTypeResult(field(kReceiptEntryPayment), &block, &isCash);
        // A receipt paid in cash gets no card type or card number line, even if the runtime
        // reported one.
        if (!isCash) {
            if (HasText(field(kReceiptEntryCardType)->text))
                GetCardTypeResult(field(kReceiptEntryCardType), &block);
            if (HasText(field(kReceiptEntryCardNumber)->text))
                GetCardNumberResult(field(kReceiptEntryCardNumber), &block);
        }
        bool reviseCurrency = false;
        if (HasText(field(kReceiptEntryCurrency)->text))
            GetCurrencyResult(field(kReceiptEntryCurrency), &block, &reviseCurrency);
        if (HasText(field(kReceiptEntryPhone)->text)) GetPhoneResult(field(kReceiptEntryPhone), &block);
        // Tests for null rather than for text, so an empty address still produces its line.
        if (field(kReceiptEntryAddress)->text != nullptr)
            GetAddressResult(field(kReceiptEntryAddress), &block);
        if (documentKind == 2) AddInvoiceFields(image, &block);
        // An empty block is not stored. blocks[0] is then a layout block, if the page recognition
        // below adds one.
        if (!block.lines.empty()) blocks.push_back(std::move(block));

        bool creditNamed = false;
        if (country == 7 && recognise != nullptr) {
            const int32_t japanese = 119;
            const OPQV_Status s = recognise(image, &japanese, 1, settings().ocrMode, nullptr, nullptr, 0,
                                            &output, &outputImage);
            // Set whatever the status says, as the call may have allocated output before it
            // failed.
            pageRead = true;
            if (s.code != 0)
                NSLog("Failure recognizePage: %s",
                      s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
            // Besides adding blocks, this reports through creditNamed whether the payment has to
            // be corrected further down.
            if (getKofaxLayout(&output, &blocks, isCash, &creditNamed) != WRP_OK)
                return fail(WRP_ERR_LINE_TEXT);
        }
        // Finding nothing is a normal outcome: the page stays empty and success is returned. Past
        // this point blocks[0] exists.
        if (blocks.empty()) {
            ErrorLog(kReceiptExecute, 0, "Recognized Result of receipt is nothing");
            release();
            return WRP_OK;
        }
        g_receiptCountryForAI = country;
        const std::wstring countryText = country > 0 ? std::to_wstring(country) : L"";
        // The country line must come before the currency revision, which reads the country number
        // from it. A country of 0 or less would give an empty text.
        if (AddPlainLine(countryText.c_str(), kReceiptCountry, &blocks[0], kReceiptExecute,
                         "calloc failed. ") != WRP_OK)
            return fail(WRP_ERR_MEMORY);
        int32_t rc = WRP_OK;
        if (reviseCurrency && (rc = ReviseCurrencyResult(&blocks[0])) != WRP_OK)
            ErrorLog(kReceiptExecute, rc, "Failed to ReviseCurrencyResult.");
        // The fields said cash but the page text names credit, so the payment becomes "Card".
        // creditNamed can be set for country 7 only, because it stays false when the page is not
        // read.
        if (isCash && creditNamed) {
            rc = RevisePaymentTypeResult(&blocks[0]);
            if (rc != WRP_OK) ErrorLog(kReceiptExecute, rc, "Failed to RevisePaymentTypeResult.");
        }
        if (rc != WRP_OK) return fail(rc);
        // From here on the page owns the lines, and later failures have to release them through
        // wrpDelResLayout.
        if (!StoreReceiptBlocks(blocks, page)) return fail(WRP_ERR_MEMORY);
        FreeBlockInfos(blocks);
        // The hints run when the caller asked for them and the AI module can be used. If they
        // fail, the whole page is dropped and the call fails, rather than returning the result
        // without them.
        if (useSuggestion && useAIModule(true) &&
            !MetaInfo().GetReceiptCardReceiptHints(page, g_receiptCountryForAI)) {
            ErrorLog(kReceiptExecute, WRP_ERR_MEMORY, "AI Suggestion failed!");
            wrpDelResLayout(page);
            release();
            return WRP_ERR_MEMORY;
        }
        // Limits the vendor name to 80 characters. It runs after the hints, so it applies to the
        // text as they left it, and it stops at the first vendor line.
        if (page->blockCount > 0)
            for (int32_t i = 0; i < page->arrayBlockResults[0].lineCount; ++i) {
                _OcrLineResults& l = page->arrayBlockResults[0].arrayLineResults[i];
                if (l.type != kReceiptVendor) continue;
                if (l.text != nullptr && std::wcslen(l.text) > 80)
                    if (const wchar_t* cut = itemLengthLimit(l.text, 80))
                        if (wchar_t* copy = CopyWide(cut)) {
                            // The shortened text is copied so that the line holds a buffer of its
                            // own, which can later be freed like the other texts. If shortening or
                            // copying fails, the long name stays.
                            std::free(l.text);
                            l.text = copy;
                        }
                break;
            }
    } catch (...) {
        // Catches allocation and regex exceptions, among others, so that they do not travel
        // through the exported C function. The page is cleared because the exception may have come
        // after it was filled.
        ErrorLog(kReceiptExecute, 0, "error [catch] - GetReceiptInfo_Execute()");
        wrpDelResLayout(page);
        return fail(WRP_ERR_OUTSIDE_ENGINE);
    }
    release();
    TraceLog(kReceiptExecute, 1);
    return WRP_OK;
}

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

// Checks the settings and arguments, prepares the runtime and a working image, runs the
// recognition and then completes the page: line texts, date correction, image data and long-paper
// conversion. Failures inside the recognition are all reported to the caller as
// WRP_ERR_OUTSIDE_ENGINE; the log holds the details.
WRP_EXPORT int32_t wrpGetReceiptInfo(const _KELVAIMG* image, int32_t device, int32_t documentKind,
                                     _OcrPageResults* results, uint8_t useSuggestion) {
    CallScope scope;
    TraceLog(kReceiptEntry, 0);
    TraceIFParam(image, device);
    TimeLog1(kReceiptEntry, "Function", 0);
    ImageLog(kReceiptEntry, image, 0);
    SetCurrentDate();
    initErrorSpecify();
    _KELVAIMG work{};
    // Each return goes through here so that the closing log entries are written and the working
    // pixels freed. They are left alone when they are the caller's own buffer. The null test on
    // `image` is needed because this also runs before the arguments are checked.
    auto end = [&](int32_t code) {
        if (work.pData != nullptr && (image == nullptr || work.pData != image->pData)) std::free(work.pData);
        TimeLog1(kReceiptEntry, "Function", 1);
        TraceLog(kReceiptEntry, 1);
        return code;
    };
    const int32_t language = g_recogLangIDNum > 0 ? g_recogLangID[0] : 0;
    // The first language set must be 1 to 11. With none set it counts as 0 and is refused here.
    if (language < 1 || language > 11) {
        ErrorLog(kReceiptEntry, WRP_ERR_OUTSIDE_ENGINE, "not supported language!");
        return end(WRP_ERR_OUTSIDE_ENGINE);
    }
    if (device < 0 || device > 1 || image == nullptr || results == nullptr) {
        ErrorLog(kReceiptEntry, WRP_ERR_ARGUMENT, "Param Error");
        return end(WRP_ERR_ARGUMENT);
    }
    // An image that was not scanned is noted in the log but processed all the same.
    if (device == 0 && !IsScanImageData(image)) SystemLog("The input image is NOT scanned image.");
    // The runtime is initialised on first use, and the language is set at that point; later calls
    // find it ready and skip both steps.
    if (!OutsideEngineInitialised()) {
        g_recogEngineID = kEngineOutside;
        initialize_KOFAX();
        if (const int32_t rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID); rc != WRP_OK)
            return end(rc);
    }
    // Recognition works on this converted image. The caller's image is still needed below to keep
    // the analysed image and to handle long paper.
    if (const int32_t rc = CreateOCRKELVAimg(image, false, false, &work, 0); rc != WRP_OK) {
        ErrorLog(kReceiptEntry, rc, "CreateOCRKELVAimg failed");
        return end(rc);
    }
    if (GetReceiptInfo_Execute(&work, 0, documentKind, results, useSuggestion != 0) != WRP_OK)
        return end(WRP_ERR_OUTSIDE_ENGINE);
    // Runs before the date correction, which reads and replaces line texts.
    if (!createLineTexts(results)) {
        wrpDelResLayout(results);
        return end(WRP_ERR_LINE_TEXT);
    }
    // A date that could not be read again does not fail the call: 1 means that the country does
    // not use this step, and -1 is logged while the fields stay as they are.
    if (const int rerecognised = RerecognieDate(results); rerecognised == 1)
        TraceText("This Country setting doesn't rerecognize the ReceiptDate.");
    else if (rerecognised != 0)
        ErrorLog(kReceiptEntry, rerecognised, "RerecognizeDate is failed in wrpGetReceiptInfo.");
    // The page takes its size and resolution from the working image, the one the coordinates were
    // read from.
    results->rect = _OcrRect{0, 0, work.nWidth, work.nHeight};
    results->resolution = work.nXReso;
    results->extraData = nullptr;
    if (!keepAnalysedImage(work, image, results)) {
        ErrorLog(kReceiptEntry, WRP_ERR_MEMORY,
                 "Memory Arroc Error (Receipt 二値化画像(レイアウト認識に使用した画像)生成失敗)");
        wrpDelResLayout(results);
        return end(WRP_ERR_MEMORY);
    }
    // For long paper the results go through a further conversion based on the caller's image. Its
    // resources are freed before the outcome is checked, so that happens on failure too.
    if (isLongPaper(image) == 1) {
        const int32_t conversion = ConversionForLong(results, nullptr, image);
        IPPModuleFreeForLong();
        if (conversion != 0) {
            ErrorLog(kReceiptEntry, conversion, "ConversionForLong error");
            return end(conversion);
        }
    }
    ImageLog(kReceiptEntry, results->analyzeImage, 1);
    ResultLog(results);
    return end(WRP_OK);
}

} // extern "C"
