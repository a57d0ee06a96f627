// Receipt field areas: one area the user drew round a field of a receipt, read by the outside
// runtime's zone processing and handed back as the line or lines of the field the user named; and
// the currency code read out of a free text.
#include "Cards.h"

#include "billfields/BillFields.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <regex>

namespace ocrhub {

namespace {

constexpr const char kAreaEntry[] = "wrpGetReceiptAreaResult";
constexpr const char kAreaExecute[] = "GetReceiptAreaResult_Execute";

// The function table holds untyped pointers, so F must be the signature that belongs to index f;
// the cast checks nothing. The result can be null when the library lacks the function, and callers
// test for that before calling.
template <typename F> F Runtime(OutsideFunction f) {
    return reinterpret_cast<F>(libraries().outside.fn[f]);
}

bool HasText(const wchar_t* s) {
    return s != nullptr && s[0] != 0;
}

// The buffer has one character more than the text and calloc zeroes it, so the copy is terminated
// without a further write. An empty text still gives an allocated string; null means only that
// memory ran out. The result is released with std::free.
wchar_t* CopyWide(const std::wstring& s) {
    auto* out = static_cast<wchar_t*>(std::calloc(s.size() + 1, sizeof(wchar_t)));
    if (out != nullptr && !s.empty()) std::wmemcpy(out, s.data(), s.size());
    return out;
}

// Clamping comes before the narrowing cast, so a large coordinate sticks at the limit and does not
// change sign: 40000 becomes 32767, where a bare cast would give -25536.
int32_t Short(int32_t v) {
    return int32_t(int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)));
}

_OcrRect ShortRect(const _OcrRect& r) {
    return {Short(r.left), Short(r.top), Short(r.right), Short(r.bottom)};
}

// The text of the first zone result: its lines, each ended by a line break but the last.
std::optional<std::wstring> ZoneText(const _COCROutput& output) {
    // No value means there is no zone at all, while an empty string means a zone in which nothing
    // was read. Callers treat the two differently, so they must stay apart.
    if (output.zones == nullptr || output.zoneCount <= 0) return std::nullopt;
    const _COCRZone& zone = output.zones[0];
    std::wstring text;
    for (int32_t i = 0; zone.lines != nullptr && i < zone.lineCount; ++i) {
        // The break depends on the line index, not on the text, so a line with null text still
        // takes its place: "A", null, "B" gives "A", an empty line and "B".
        if (i > 0) text += L'\n';
        if (zone.lines[i].text != nullptr) text += zone.lines[i].text;
    }
    return text;
}

// A line of `type` with the text and rectangle and no characters.
bool AddLine(BLOCK_INFO& block, int32_t type, const std::wstring& text, const _OcrRect& rect) {
    _OcrLineResults line{};
    line.type = type;
    line.rect = rect;
    line.text = CopyWide(text);
    if (line.text == nullptr) return false;
    try {
        // Until push_back succeeds the copied text belongs to this function, so the handler has to
        // free it. Afterwards it belongs to the block and goes away with the block's lines.
        block.lines.push_back(line);
    } catch (...) {
        std::free(line.text);
        return false;
    }
    return true;
}

// The zone's text kept as the type asks: amounts their digits and point, card numbers their digits.
int32_t AddZoneField(const _COCROutput& output, int32_t type, BLOCK_INFO& block) {
    const std::optional<std::wstring> text = ZoneText(output);
    // A missing or empty text is not an error: the block stays without a line, and the caller then
    // leaves the block out of the page.
    if (!text || text->empty()) return WRP_OK;
    std::wstring kept;
    for (wchar_t c : *text) {
        const bool digit = c >= L'0' && c <= L'9';
        // Only ASCII digits count. A total read as "$ 1,234.50" is kept as "1234.50", and a card
        // number "**** 1234" as "1234". Line breaks fall out of these types too, while the other
        // types keep the text whole. A text with nothing to keep still goes on as an empty string.
        if (type == kReceiptTax || type == kReceiptTotal) {
            if (digit || c == L'.') kept += c;
        } else if (type == kReceiptCardNumber) {
            if (digit) kept += c;
        } else {
            kept += c;
        }
    }
    return AddZonesResultToBlock(&output, kept.c_str(), type, &block);
}

// Adds up to two lines: first a reading of the name, when one can be made, then the name itself.
// Finding no reading is not a failure; having no zone is.
int32_t AddVendorFromZone(const _COCROutput& output, BLOCK_INFO& block) {
    const std::optional<std::wstring> text = ZoneText(output);
    if (!text) {
        ErrorLog("GetVendorResult", 0, "result == NULL");
        return WRP_ERR_LINE_TEXT;
    }
    // A reading is made only when exactly one recognition language is set, since with several the
    // first one does not tell which language the name is in.
    if (g_recogLangIDNum == 1 && !text->empty()) {
        const int32_t language = g_recogLangID[0];
        const wchar_t* reading = nullptr;
        // Here the name is filtered before the lookup, and a null from the filter leaves the
        // reading null, so only the vendor line is added.
        if (language == 8) {
            if (const wchar_t* filtered = filterCompanyNameForKana(text->c_str()))
                reading = getJPComYomi(filtered);
        } else if (language == 9 || language == 10) {
            reading = getCNYomi(text->c_str(), language == 9 ? 1 : 0);
        }
        if (HasText(reading)) AddYomiToBlock(reading, kReceiptVendorReading, &block);
    }
    const int32_t rc = AddZonesResultToBlock(&output, text->c_str(), kReceiptVendor, &block);
    if (rc != WRP_OK) ErrorLog("GetVendorResult", rc, "AddZonesResultToBlock Failed");
    return rc;
}

// The date of the zone as year, month and day lines (receipt or due date), whichever part was asked.
int32_t AddDateFromZone(const _KELVAIMG* image, const _COCROutput& output, int32_t type, BLOCK_INFO& block) {
    // The buffers start zeroed, so a date that cannot be read gives empty parts and the function
    // still adds its three lines.
    wchar_t year[kDateTextChars] = {}, month[kDateTextChars] = {}, day[kDateTextChars] = {};
    const _OcrRect rect = output.zones != nullptr && output.zoneCount > 0 ? output.zones[0].rect : _OcrRect{};
    const std::optional<std::wstring> text = ZoneText(output);
    const int32_t country = g_recognizeCountry;
    // Country 1 is parsed by the program's own date function; the other countries go through the
    // runtime's converter, which needs a locale made from the first language and the country.
    if (country == 1) {
        int32_t y = 0, m = 0, d = 0;
        if (text && !text->empty()) formatReceiptDateToInt(*text, country, &y, &m, &d);
        // The date is taken whole or not at all: if one part is zero, the three texts all stay
        // empty.
        if (y != 0 && m != 0 && d != 0) {
            std::wstring full = std::to_wstring(y);
            // Pads a short year to four digits from the front of "200": 24 takes two characters
            // and becomes 2024, 5 takes three and becomes 2005. A year of four digits is left as
            // it is.
            if (full.size() < 4) full = std::wstring(L"200").substr(0, 4 - full.size()) + full;
            std::swprintf(year, 7, L"%ls", full.c_str());
            std::swprintf(month, 7, L"%d", m);
            std::swprintf(day, 7, L"%d", d);
        }
    } else {
        const int32_t language = g_recogLangIDNum > 0 ? g_recogLangID[0] : 0;
        const wchar_t* locale = createRecogLocal(language, country);
        if (locale == nullptr) {
            const std::string message = "Set Language Failed (language = " + std::to_string(language) +
                                        ",country = " + std::to_string(country) + ").";
            ErrorLog(kAreaExecute, WRP_ERR_OUTSIDE_ENGINE, message.c_str());
            return WRP_ERR_OUTSIDE_ENGINE;
        }
        auto convert = Runtime<OPQV_ConvertToDate_t>(kConvertToDate);
        // A missing converter is turned into a failing status, so the one check below covers both
        // a missing function and a failed conversion. A zone without text is converted as an empty
        // string.
        const OPQV_Status s = convert != nullptr
                                  ? convert(text ? text->c_str() : L"", locale, year, month, day)
                                  : OPQV_Status{1, 0, nullptr};
        if (s.code != 0) {
            NSLog("Failure convertToDate: %s", s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
            return WRP_ERR_OUTSIDE_ENGINE;
        }
        // Cuts each part to six characters, the most that the seven-character copies below can
        // hold with their terminator.
        year[6] = month[6] = day[6] = 0;
    }
    (void)image;
    // The test relies on the due year, month and day constants lying next to each other in value,
    // with the year lowest and the day highest.
    const bool due = type >= kReceiptDueYear && type <= kReceiptDueDay;
    const int32_t types[] = {due ? kReceiptDueYear : kReceiptYear, due ? kReceiptDueMonth : kReceiptMonth,
                             due ? kReceiptDueDay : kReceiptDay};
    const wchar_t* parts[] = {year, month, day};
    for (int i = 0; i < 3; ++i) {
        // Seven zeroed characters with at most six copied in: wcsncpy adds no terminator when it
        // fills its count, so the last zero has to come from calloc.
        wchar_t* copy = static_cast<wchar_t*>(std::calloc(7, sizeof(wchar_t)));
        if (copy == nullptr) return WRP_ERR_MEMORY;
        std::wcsncpy(copy, parts[i], 6);
        // The three lines share the zone's rectangle. A failure part way leaves the earlier lines
        // in the block, and the caller frees them together with it.
        if (const int32_t rc = AddReciptResultToBlock(nullptr, copy, &rect, types[i], &block); rc != WRP_OK)
            return rc;
    }
    return WRP_OK;
}

// Reads only the first line of the first zone. The range from GetCurrency picks the characters
// whose boxes are joined into the line's rectangle, which relies on the character records standing
// in the same order as the text's characters. For "CA$ 5" the range is 0 and 3, so the boxes of C,
// A and $ are joined. With no currency found the range stays empty, and a line with empty text and
// a zero rectangle is added.
int32_t AddCurrencyFromZone(const _COCROutput& output, BLOCK_INFO& block) {
    if (output.zones == nullptr || output.zoneCount <= 0 || output.zones[0].lines == nullptr ||
        output.zones[0].lineCount <= 0)
        return WRP_ERR_OUTSIDE_ENGINE;
    const _COCRLine& line = output.zones[0].lines[0];
    const std::wstring text = line.text != nullptr ? line.text : L"";
    std::pair<size_t, size_t> range{0, 0};
    const std::wstring code = GetCurrency(text, g_recognizeCountry, &range);
    _OcrRect rect{};
    bool any = false;
    // The range is in text positions, so it is also held to the number of character records; a
    // negative count is taken as zero.
    for (size_t i = range.first;
         i < range.first + range.second && line.chars != nullptr && i < size_t(std::max(line.charCount, 0));
         ++i) {
        const _COCRChar& c = line.chars[i];
        const _OcrRect r{c.x, c.y, c.x + c.width, c.y + c.height};
        // The first box is taken as it is. Joining it with the zeroed start value would pull the
        // left and top edges to 0.
        rect = any ? _OcrRect{std::min(rect.left, r.left), std::min(rect.top, r.top),
                              std::max(rect.right, r.right), std::max(rect.bottom, r.bottom)}
                   : r;
        any = true;
    }
    return AddLine(block, kReceiptCurrency, code, ShortRect(rect)) ? WRP_OK : WRP_ERR_MEMORY;
}

// The terms line of an invoice area from the invoice library's reading of the page without key words.
int GetTermsAreaResult(_OcrPageResults* page) {
    try {
        if (page == nullptr || page->blockCount == 0) return 1;
        _OcrBlockResults& block = page->arrayBlockResults[0];
        _OcrLineResults* terms = nullptr;
        for (int32_t i = 0; i < block.lineCount && terms == nullptr; ++i)
            if (block.arrayLineResults[i].type == kReceiptTerms) terms = &block.arrayLineResults[i];
        if (terms == nullptr) return 1;
        auto get =
            reinterpret_cast<decltype(&getInvoiceInfoWithoutKey)>(libraries().getInvoiceInfoWithoutKey);
        auto release = reinterpret_cast<decltype(&freeInvoiceInfo)>(libraries().freeInvoiceInfo);
        _InvoiceInfo* info = nullptr;
        if (get != nullptr) get(page, 2, &info);
        // The terms are copied before the info is released, because the string is part of it. If
        // the library function is missing or finds no terms, the line's text becomes an empty
        // string.
        wchar_t* text =
            CopyWide(info != nullptr && HasText(info->Terms) ? std::wstring(info->Terms) : std::wstring());
        if (info != nullptr && release != nullptr) release(info);
        // Tested before the old text is freed, so when memory runs out the line keeps the text it
        // had.
        if (text == nullptr) return -1;
        std::free(terms->text);
        terms->text = text;
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace

// Tries the surest evidence first: a currency sign, then an ISO code, then a currency word, and
// last a code with one misread character. The range is written only on a match, as start and
// length in the text, so callers must set it beforehand. With no match the result is empty.
std::wstring GetCurrency(const std::wstring& text, int32_t country, std::pair<size_t, size_t>* range) {
    if (text.empty()) return L"";
    std::wstring upper = text;
    // Upper-casing goes character by character and keeps the length, so positions found in the
    // upper-case copy hold for the caller's text as well.
    for (wchar_t& c : upper)
        c = wchar_t(std::towupper(wint_t(c)));
    auto found = [&](const wchar_t* code, size_t at, size_t length) {
        if (range != nullptr) *range = {at, length};
        return std::wstring(code);
    };
    static const wchar_t kSigns[] = {L'$', 0x20AC, 0x00A3, 0x20BD, 0x00A5, 0x20A9};
    size_t best = std::wstring::npos;
    wchar_t sign = 0;
    // The sign that stands first in the text wins, whatever its place in the table: "€5 $6" gives
    // EUR.
    for (wchar_t s : kSigns)
        if (const size_t at = upper.find(s);
            at != std::wstring::npos && (best == std::wstring::npos || at < best)) {
            best = at;
            sign = s;
        }
    if (sign == L'$') {
        const size_t p = best;
        // Two letters before the sign are tried before one. In "CA$" the letter next to the sign
        // is A, which alone would mean AUD. The range takes in the letters, so "CA$" starts two
        // before the sign and has length 3.
        if (p >= 2) {
            const std::wstring two = upper.substr(p - 2, 2);
            if (two == L"CA") return found(L"CAD", p - 2, 3);
            if (two == L"AU") return found(L"AUD", p - 2, 3);
            if (two == L"SG") return found(L"SGD", p - 2, 3);
            if (two == L"NT") return found(L"TWD", p - 2, 3);
        }
        if (p >= 1) {
            const wchar_t one = upper[p - 1];
            if (one == L'C') return found(L"CAD", p - 1, 2);
            if (one == L'A') return found(L"AUD", p - 1, 2);
            if (one == L'S') return found(L"SGD", p - 1, 2);
        }
        // A bare dollar sign is settled by the country setting: "$5" gives CAD for country 2 and
        // USD for a country not listed here.
        return found(country == 1    ? L"AUD"
                     : country == 2  ? L"CAD"
                     : country == 10 ? L"SGD"
                     : country == 13 ? L"TWD"
                                     : L"USD",
                     p, 1);
    }
    if (sign == 0x20AC) return found(L"EUR", best, 1);
    if (sign == 0x00A3) return found(L"GBP", best, 1);
    if (sign == 0x20BD) return found(L"RUB", best, 1);
    if (sign == 0x20A9) return found(L"KRW", best, 1);
    if (sign == 0x00A5) return found(country == 3 ? L"CNY" : L"JPY", best, 1);
    // The ISO codes in common use.
    static const wchar_t* const kIso[] = {
        L"AED", L"AFN", L"ALL", L"AMD", L"ANG", L"AOA", L"ARS", L"AUD", L"AWG", L"AZN", L"BAM", L"BBD",
        L"BDT", L"BGN", L"BHD", L"BIF", L"BMD", L"BND", L"BOB", L"BRL", L"BSD", L"BTN", L"BWP", L"BYN",
        L"BZD", L"CAD", L"CDF", L"CHF", L"CLP", L"CNY", L"COP", L"CRC", L"CUP", L"CVE", L"CZK", L"DJF",
        L"DKK", L"DOP", L"DZD", L"EGP", L"ERN", L"ETB", L"EUR", L"FJD", L"FKP", L"GBP", L"GEL", L"GHS",
        L"GIP", L"GMD", L"GNF", L"GTQ", L"GYD", L"HKD", L"HNL", L"HTG", L"HUF", L"IDR", L"ILS", L"INR",
        L"IQD", L"IRR", L"ISK", L"JMD", L"JOD", L"JPY", L"KES", L"KGS", L"KHR", L"KMF", L"KPW", L"KRW",
        L"KWD", L"KYD", L"KZT", L"LAK", L"LBP", L"LKR", L"LRD", L"LSL", L"LYD", L"MAD", L"MDL", L"MGA",
        L"MKD", L"MMK", L"MNT", L"MOP", L"MRU", L"MUR", L"MVR", L"MWK", L"MXN", L"MYR", L"MZN", L"NAD",
        L"NGN", L"NIO", L"NOK", L"NPR", L"NZD", L"OMR", L"PAB", L"PEN", L"PGK", L"PHP", L"PKR", L"PLN",
        L"PYG", L"QAR", L"RON", L"RSD", L"RUB", L"RWF", L"SAR", L"SBD", L"SCR", L"SDG", L"SEK", L"SGD",
        L"SHP", L"SLE", L"SOS", L"SRD", L"SSP", L"STN", L"SYP", L"SZL", L"THB", L"TJS", L"TMT", L"TND",
        L"TOP", L"TRY", L"TTD", L"TWD", L"TZS", L"UAH", L"UGX", L"USD", L"UYU", L"UZS", L"VES", L"VND",
        L"VUV", L"WST", L"XAF", L"XCD", L"XOF", L"XPF", L"YER", L"ZAR", L"ZMW", L"ZWL"};
    // The window moves one character at a time, so the code that stands earliest in the text wins,
    // not the first in the table. No space is needed around it: "12USD" matches at position 2.
    // Writing the bound as i + 3 keeps texts shorter than three characters out of the loop without
    // an unsigned subtraction.
    for (size_t i = 0; i + 3 <= upper.size(); ++i) {
        const std::wstring window = upper.substr(i, 3);
        for (const wchar_t* code : kIso)
            if (window == code) return found(code, i, 3);
    }
    // These words all have three characters, which is why the length is fixed at 3; a word of
    // another length would need its own.
    for (const auto& [word, code] :
         {std::pair<const wchar_t*, const wchar_t*>{L"РУБ", L"RUB"}, {L"RMB", L"CNY"}, {L"人民币", L"CNY"}})
        if (const size_t at = upper.find(word); at != std::wstring::npos) return found(code, at, 3);
    if (const size_t at = upper.find(L"원"); at != std::wstring::npos) return found(L"KRW", at, 1);
    for (const wchar_t* code :
         {L"USD", L"CAD", L"AUD", L"GBP", L"EUR", L"RUB", L"CNY", L"KRW", L"SGD", L"TWD"}) {
        const std::wstring c = code;
        // Each code is tried with its last, middle and first character left open. For USD the
        // forms are US., U.D and .SD, so "U5D" is taken as USD by the second one. The anchors keep
        // these loose forms from matching inside a longer text.
        for (const std::wstring& form :
             {L"^" + c.substr(0, 2) + L".$", L"^" + c.substr(0, 1) + L"." + c.substr(2) + L"$",
              L"^." + c.substr(1) + L"$"}) {
            std::wsmatch m;
            if (std::regex_search(upper, m, std::wregex(form))) return found(code, size_t(m.position()), 3);
        }
    }
    return L"";
}

// Runs the zone processing on one area, turns the output into a block of lines for the asked type,
// and copies the blocks into C arrays owned by the page. The page is cleared first, so an early
// return leaves it empty; it must not be null. Results the page already held are not freed here.
int32_t GetReceiptAreaResult_Execute(const _KELVAIMG* image, int32_t /*reserved*/, const _OcrRect* area,
                                     int32_t type, bool /*reserved*/, int32_t /*reserved*/,
                                     _OcrPageResults* page) {
    *page = _OcrPageResults{};
    TimeLog2(kAreaExecute, "OCR", 0);
    auto zones = Runtime<OPQV_ProcessZones_t>(kProcessZones);
    if (!OutsideEngineInitialised() || zones == nullptr) {
        ErrorLog(kAreaExecute, WRP_ERR_OUTSIDE_INIT, "error  - uninitialize engine(KOFAX)");
        return WRP_ERR_OUTSIDE_INIT;
    }
    int32_t codes[kLangSlots];
    int32_t count = 0;
    if (const int32_t rc = createCombiRecogLanguageIDForReceiptZones(&count, codes, type); rc != WRP_OK) {
        ErrorLog(kAreaExecute, rc, "createCombiRecogLanguageID Failed");
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    // Amount normalisation is switched on for tax and total only; for other types the option lists
    // are null and their count is 0.
    const bool amount = type == kReceiptTax || type == kReceiptTotal;
    const char* const optionNames[] = {"EnableAmountNormalization"};
    const char* const optionValues[] = {"1"};
    // The outputs start zeroed because release hands them to the runtime's free functions even
    // when zone processing failed before filling them.
    _COCROutput output{};
    _KELVAIMG outputImage{};
    _COCROutput pageOutput{};
    _KELVAIMG pageImage{};
    bool pageRead = false;
    std::vector<BLOCK_INFO> blocks;
    auto release = [&] {
        if (auto f = Runtime<OPQV_FreeOCROutput_t>(kFreeOCROutput)) {
            f(&output);
            if (pageRead) f(&pageOutput);
        }
        if (auto f = Runtime<OPQV_FreeImage_t>(kFreeImage)) {
            f(&outputImage);
            if (pageRead) f(&pageImage);
        }
    };
    // From here on an error exit has to go through this function, which frees the lines collected
    // in blocks and the runtime's outputs.
    auto fail = [&](int32_t code) {
        FreeBlockInfos(blocks);
        release();
        return code;
    };
    try {
        const OPQV_Status s =
            zones(image, codes, count, settings().zonesMode, amount ? optionNames : nullptr,
                  amount ? optionValues : nullptr, amount ? 1 : 0, area, 1, &output, &outputImage);
        if (s.code != 0) {
            NSLog("Failure ProcessZones: %s", s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
            return fail(WRP_ERR_OUTSIDE_ENGINE);
        }
        TimeLog2(kAreaExecute, "OCR", 1);
        BLOCK_INFO block;
        int32_t rc = WRP_OK;
        switch (type) {
        case kReceiptYear:
        case kReceiptMonth:
        case kReceiptDay:
        case kReceiptDueYear:
        case kReceiptDueMonth:
        case kReceiptDueDay:
            rc = AddDateFromZone(image, output, type, block);
            break;
        case kReceiptVendor:
            AddVendorFromZone(output, block);
            break;
        case kReceiptPayment:
        case kReceiptCardType:
        case kReceiptInvoiceNo:
        case 19:
        case kReceiptTerms: {
            const std::optional<std::wstring> text = ZoneText(output);
            if (!text) {
                rc = WRP_ERR_OUTSIDE_ENGINE;
                break;
            }
            // The first zone exists here, because ZoneText gave a value.
            if (!AddLine(block, type, *text, ShortRect(output.zones[0].rect))) rc = WRP_ERR_MEMORY;
            break;
        }
        case kReceiptCardNumber:
        case kReceiptTax:
        case kReceiptTotal:
        case kReceiptPhone:
        case kReceiptSubTax:
            AddZoneField(output, type, block);
            break;
        case kReceiptCurrency:
            rc = AddCurrencyFromZone(output, block);
            break;
        default:
            // A type without its own handling gets a line with empty text and a zero rectangle, so
            // the result still has an entry for it.
            if (!AddLine(block, type, L"", _OcrRect{})) rc = WRP_ERR_MEMORY;
            break;
        }
        if (rc != WRP_OK) {
            // The block has not joined blocks yet, so fail would not reach its lines. They are
            // freed through a list of their own first.
            std::vector<BLOCK_INFO> one{block};
            FreeBlockInfos(one);
            // Errors from the field functions are narrowed to two codes: out of memory stays as it
            // is, and the rest become the engine error.
            return fail(rc == WRP_ERR_MEMORY ? WRP_ERR_MEMORY : WRP_ERR_OUTSIDE_ENGINE);
        }
        // A block without lines is left out, so an area with nothing read can end in success with
        // no blocks on the page.
        if (!block.lines.empty()) blocks.push_back(std::move(block));
        // For country 7 a receipt date also needs the whole page, so the full image is read a
        // second time in Japanese and its layout goes into the same block list.
        if (g_recognizeCountry == 7 && type >= kReceiptYear && type <= kReceiptDay) {
            auto recognise = Runtime<OPQV_RecognizePage_t>(kRecognizePage);
            const int32_t japanese = 119;
            const OPQV_Status ps = recognise != nullptr
                                       ? recognise(image, &japanese, 1, settings().ocrMode, nullptr, nullptr,
                                                   0, &pageOutput, &pageImage)
                                       : OPQV_Status{1, 0, nullptr};
            // Set before the status is looked at, so the second output and image are released even
            // when the recognition failed.
            pageRead = recognise != nullptr;
            if (ps.code != 0) {
                NSLog("Failure recognizePage: %s",
                      ps.message != nullptr ? WideToUtf8Text(ps.message).c_str() : "");
                return fail(WRP_ERR_OUTSIDE_ENGINE);
            }
            if (getKofaxLayout(&pageOutput, &blocks, false, nullptr) != WRP_OK)
                return fail(WRP_ERR_LINE_TEXT);
        }
        if (!blocks.empty()) {
            auto* out = static_cast<_OcrBlockResults*>(std::calloc(blocks.size(), sizeof(_OcrBlockResults)));
            if (out == nullptr) {
                ErrorLog(kAreaExecute, 2, "tmpResults.arrayBlockResults Alloc Error");
                return fail(WRP_ERR_MEMORY);
            }
            for (size_t b = 0; b < blocks.size(); ++b) {
                out[b].rect = blocks[b].rect;
                // At least one element is asked for, since calloc of zero elements may return
                // null, which would look like a failed allocation.
                out[b].arrayLineResults = static_cast<_OcrLineResults*>(
                    std::calloc(std::max<size_t>(blocks[b].lines.size(), 1), sizeof(_OcrLineResults)));
                if (out[b].arrayLineResults == nullptr) {
                    ErrorLog(kAreaExecute, 2, "tmpResults.arrayBlockResults[i].arrayLineResults Alloc Error");
                    // Only the arrays are freed here. The line texts they point to still belong to
                    // blocks, and fail frees those.
                    for (size_t k = 0; k < b; ++k)
                        std::free(out[k].arrayLineResults);
                    std::free(out);
                    return fail(WRP_ERR_MEMORY);
                }
                std::copy(blocks[b].lines.begin(), blocks[b].lines.end(), out[b].arrayLineResults);
                out[b].lineCount = int32_t(blocks[b].lines.size());
            }
            // The copy above was shallow, so the texts now belong to the page's arrays. Emptying
            // the lists leaves each text with one owner.
            for (BLOCK_INFO& b : blocks)
                b.lines.clear();
            page->blockCount = uint32_t(blocks.size());
            page->arrayBlockResults = out;
        }
        // The language is given only when exactly one was set; otherwise it is -1.
        page->language = g_recogLangIDNum == 1 ? g_recogLangID[0] : -1;
        page->engineKind = 3;
    } catch (...) {
        ErrorLog(kAreaExecute, 0, "error [catch] - GetReceiptAreaResult_Execute()");
        wrpDelResLayout(page);
        return fail(WRP_ERR_OUTSIDE_ENGINE);
    }
    release();
    return WRP_OK;
}

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

// Checks the arguments, makes a working image, fits the area if asked, and reads it through
// GetReceiptAreaResult_Execute. Line texts, the date's second reading and the terms then work on
// the filled results, so they must come after it. The results then belong to the caller.
WRP_EXPORT int32_t wrpGetReceiptAreaResult(const _KELVAIMG* image, int32_t device, _OcrRect* area,
                                           int32_t type, int32_t fitArea, uint32_t lineMode,
                                           _OcrPageResults* results) {
    CallScope scope;
    TraceLog(kAreaEntry, 0);
    TraceIFParam(image, device);
    TimeLog1(kAreaEntry, "Function", 0);
    ImageLog(kAreaEntry, image, 0);
    SetCurrentDate();
    initErrorSpecify();
    _KELVAIMG work{};
    // Each exit goes through here so that the working image is freed and the trace is closed. The
    // working image may share the caller's pixels; its buffer is freed only when the two pointers
    // differ.
    auto end = [&](int32_t code, const char* message = nullptr) {
        if (message != nullptr) ErrorLog(kAreaEntry, code, message);
        if (work.pData != nullptr && (image == nullptr || work.pData != image->pData)) std::free(work.pData);
        TimeLog1(kAreaEntry, "Function", 1);
        TraceLog(kAreaEntry, 1);
        return code;
    };
    const int32_t language = g_recogLangIDNum > 0 ? g_recogLangID[0] : 0;
    // Without a set language the value is 0 and the call is refused. With several, only the first
    // is tested.
    if (language < 1 || language > 11) return end(WRP_ERR_OUTSIDE_ENGINE, "not supported language!");
    if (area == nullptr || image == nullptr || results == nullptr)
        return end(WRP_ERR_ARGUMENT, "Param Error");
    if (type == kReceiptVendorReading) return end(WRP_ERR_ARGUMENT, "This type is not supported.");
    if (isLongPaper(image) == 1) return end(WRP_ERR_ARGUMENT, "Error argument - Is long Paper.");
    if (device == 1) return end(WRP_ERR_ARGUMENT, "Quvindra Camera is not supported.");
    // Edges are compared in 64 bits: a width of an area far outside the image must not wrap round.
    const int64_t width = image->nWidth, height = image->nHeight;
    // For example, left -2147483648 and right 100 give a width of 2147483748. In 32 bits that
    // would turn negative and pass as narrower than the image; in 64 bits it is refused. Equal
    // edges are refused too, so the area has at least one pixel each way.
    const bool inside =
        area->right <= width && area->bottom <= height && int64_t(area->right) - area->left <= width &&
        int64_t(area->bottom) - area->top <= height && area->top < area->bottom && area->left < area->right;
    if (!inside) return end(WRP_ERR_ARGUMENT, "SelectArea is invalid");
    if (lineMode > 2) return end(WRP_ERR_ARGUMENT, "Error argument - Line mode is unknown");
    // The engine is started on first use, and the current languages are handed to it straight
    // afterwards; a language it refuses ends the call.
    if (!OutsideEngineInitialised()) {
        g_recogEngineID = kEngineOutside;
        initialize_KOFAX();
        if (const int32_t rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID); rc != WRP_OK)
            return end(rc);
    }
    // Both conversions apply only when bBGR is 0: a 24-bit image gets its colour order swapped, a
    // 1-bit image gets inverted.
    const bool swap = image->nDepth == 24 && image->bBGR == 0;
    const bool invert = image->nDepth == 1 && image->bBGR == 0;
    if (const int32_t rc = CreateOCRKELVAimg(image, swap, invert, &work, 0); rc != WRP_OK) {
        ErrorLog(kAreaEntry, rc, "CreateOCRKELVAimg failed");
        return end(rc);
    }
    if (fitArea != 0) {
        _KELVAIMG mono{};
        int rc = ToMonoImage(work, image, &mono);
        if (rc != 0) {
            std::free(mono.pData);
            ErrorLog(kAreaEntry, rc, "Convert to pKelvaImgWk failed");
            return end(WRP_ERR_IMAGE);
        }
        // The fitted edges are worked out on a monochrome copy, which is freed before the result
        // is tested so that both paths release it. The new rectangle is written over the caller's
        // area, so the caller sees the change.
        int l = 0, t = 0, r = 0, b = 0;
        rc = range_update(mono.pData, mono.nWidth, mono.nHeight, mono.nLineBytes, 0, area->left, area->top,
                          area->right, area->bottom, &l, &t, &r, &b);
        std::free(mono.pData);
        if (rc != 0) return end(WRP_ERR_MEMORY, "Failed to allocate memory for range_update().");
        *area = _OcrRect{l, t, r, b};
    }
    // Whatever code comes back, out of memory included, is reported as the engine error; the
    // precise one is lost at this point.
    if (GetReceiptAreaResult_Execute(&work, 0, area, type, false, 0, results) != WRP_OK)
        return end(WRP_ERR_OUTSIDE_ENGINE);
    // Without its line texts the result is not handed out: the page is freed again before the
    // error is returned.
    if (!createLineTexts(results)) {
        wrpDelResLayout(results);
        return end(WRP_ERR_LINE_TEXT);
    }
    // Reading the date again is an extra step. A result of 1 means the country setting does not
    // call for it, and other non-zero values are only logged, so the call still succeeds.
    if (const int rerecognised = RerecognieDate(results); rerecognised == 1)
        TraceText("This Country setting doesn't rerecognize the ReceiptDate.");
    else if (rerecognised != 0)
        ErrorLog(kAreaEntry, rerecognised, "RerecognizeDate is failed in wrpGetReceiptInfo.");
    if (type == kReceiptTerms) GetTermsAreaResult(results);
    // This is the area that was really read, so after fitting it holds the fitted edges and not
    // those first passed in.
    results->rect = *area;
    results->resolution = work.nXReso;
    results->extraData = nullptr;
    ResultLog(results);
    return end(WRP_OK);
}

} // extern "C"
