// The bridge to the card and receipt hints: a recognised card's company, reading, address, mail and web
// address, and a receipt's vendor and reading, corrected and completed from what was learned before.
#include "Cards.h"

#include "CardReceiptHints/Errors.h"
#include "CardReceiptHints/Suggestion.h"

#include <cstdlib>
#include <cwchar>
#include <memory>

namespace ocrhub {

namespace {

constexpr const char kCardHintsName[] = "-[MetaInfo GetCardCardReceiptHints:countryId:]";
constexpr const char kReceiptHintsName[] = "-[MetaInfo GetReceiptCardReceiptHints:countryId:]";

// What the hints could not do, handed to callers through the error detail: a code and the file.
struct AssistantError {
    int32_t code;
    // Holds at most 259 characters; the last element stays zero as the terminator.
    wchar_t path[260];
};
// Callers receive the record as a plain pointer, so its layout is fixed: 4 bytes of code plus 260
// characters of 4 bytes. A platform with 2-byte wchar_t fails to compile here.
static_assert(sizeof(AssistantError) == 1044);

// The record comes from calloc, so it has to go through free and not delete.
void Free(AssistantError* e) {
    std::free(e);
}
// Keeps the latest record alive for the whole process, because the error detail only points to it.
// The next dictionary failure frees it, so callers must read the detail before then.
std::unique_ptr<AssistantError, decltype(&Free)>& assistantError() {
    static std::unique_ptr<AssistantError, decltype(&Free)> record(nullptr, &Free);
    return record;
}

// Expects well-formed UTF-8 and writes one wchar_t per code point, which relies on the 4-byte
// wchar_t asserted above.
std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length, and the mask below keeps its payload bits. E3 81 82 has
        // length 3: 3, then 1, then 2 in steps of six bits make U+3042.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        // The size test stops a sequence cut off at the end of the text from reading past it.
        for (int k = 1; k < n && i + size_t(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        out += wchar_t(cp);
        i += size_t(n);
    }
    return out;
}

// A dictionary failure of the hints becomes the wrapper's error detail; others are only logged.
void Caught(const char* name, const crh::HintsError* error) {
    ErrorLog(name, 0, "error - AI Exception.");
    // Null stands for an exception of another type, which carries no code or file to pass on.
    if (error == nullptr || !error->isDictionaryError()) return;
    auto* record = static_cast<AssistantError*>(std::calloc(1, sizeof(AssistantError)));
    if (record == nullptr) {
        ErrorLog(name, 0, "Failed to allocate memory for pAssistantError.");
        return;
    }
    const int code = error->code();
    // Translates the hints' codes 1, 2, 3 and 4 to the wrapper's 50, 51, 49 and 48; other values
    // give 52.
    record->code = code == 1 ? 50 : code == 2 ? 51 : code == 3 ? 49 : code == 4 ? 48 : 52;
    // Copies at most 259 characters, so a longer path is cut and the zero from calloc still ends
    // it.
    std::wcsncpy(record->path, Wide(error->filePath()).c_str(), 259);
    // This frees the previous record, to which the detail may still point, so the detail is set
    // anew right after.
    assistantError().reset(record);
    errorSpecify().code = 1;
    errorSpecify().detail = reinterpret_cast<const char*>(record);
}

// Allocated with calloc because SetText releases line texts with free; the extra element is the
// terminator. An empty string gives an empty copy, so null means only that memory ran out.
wchar_t* CopyWide(const std::wstring& s) {
    auto* out = static_cast<wchar_t*>(std::calloc(s.size() + 1, sizeof(wchar_t)));
    if (out != nullptr && !s.empty()) std::wmemcpy(out, s.data(), s.size());
    return out;
}

// The block's lines with room for `added` more at the end: the old lines copied (those without text
// left zero), then freed. False when memory runs out (the block as it was).
bool Grow(_OcrBlockResults& block, int32_t added, bool keepLinesWithoutText) {
    const int32_t n = block.lineCount;
    // The new array is built completely before the old one is touched; that is what lets a failure
    // leave the block unchanged.
    auto* lines = static_cast<_OcrLineResults*>(std::calloc(size_t(n + added), sizeof(_OcrLineResults)));
    if (lines == nullptr) return false;
    for (int32_t i = 0; i < n; ++i) {
        const _OcrLineResults& from = block.arrayLineResults[i];
        // A skipped line keeps its slot, zeroed, so indices taken before the call still name the
        // same lines.
        if (from.text == nullptr && !keepLinesWithoutText) continue;
        _OcrLineResults& to = lines[i];
        // The plain copy also takes over the old line's pointers. They are cleared at once, or the
        // cleanup below would free memory the old block still owns.
        to = from;
        to.text = nullptr;
        to.arrayCharResults = nullptr;
        to.charCount = 0;
        bool ok = true;
        if (from.text != nullptr) ok = (to.text = CopyWide(from.text)) != nullptr;
        if (ok && from.arrayCharResults != nullptr && from.charCount > 0) {
            to.arrayCharResults =
                static_cast<_OcrCharResults*>(std::calloc(size_t(from.charCount), sizeof(_OcrCharResults)));
            ok = to.arrayCharResults != nullptr;
            if (ok) {
                std::copy_n(from.arrayCharResults, from.charCount, to.arrayCharResults);
                to.charCount = from.charCount;
            }
        }
        if (!ok) {
            // Includes line i itself, which may already hold a text although its characters
            // failed.
            for (int32_t k = 0; k <= i; ++k)
                wrpDelResText(&lines[k]);
            std::free(lines);
            return false;
        }
    }
    for (int32_t i = 0; i < n; ++i)
        wrpDelResText(&block.arrayLineResults[i]);
    std::free(block.arrayLineResults);
    block.arrayLineResults = lines;
    // The added lines are all zero: the caller still has to give them a type and a text.
    block.lineCount = n + added;
    return true;
}

// Copies before freeing, so a failure keeps the old text.
bool SetText(_OcrLineResults& line, const std::wstring& text) {
    wchar_t* copy = CopyWide(text);
    if (copy == nullptr) return false;
    std::free(line.text);
    line.text = copy;
    return true;
}

} // namespace

// Collects the first block's lines into a card, asks for a suggestion and writes it back by line
// type. False means only an unusable page; when the hints fail, the result is still true and a
// dictionary failure shows in errorSpecify().
bool MetaInfo::GetCardCardReceiptHints(_OcrPageResults* page, int32_t /*countryId*/) {
    if (page == nullptr || page->blockCount == 0 || page->arrayBlockResults == nullptr) {
        ErrorLog(kCardHintsName, 0, "error - paramater error");
        return false;
    }
    try {
        auto card = std::make_shared<crh::BusinessCard>();
        crh::Suggestion suggestion;
        _OcrBlockResults& block = page->arrayBlockResults[0];
        // Index of the line that supplied each field, -1 while there is none. With several lines
        // of one type the last one is used for the query.
        int32_t company = -1, reading = -1, address = -1, mail = -1, web = -1;
        for (int32_t i = 0; i < block.lineCount; ++i) {
            const _OcrLineResults& l = block.arrayLineResults[i];
            if (l.text == nullptr) continue;
            const std::string text = WideToUtf8Text(l.text);
            switch (l.type) {
            case kCardCompany:
                card->Company = text;
                company = i;
                break;
            case kCardCompanyReading:
                card->CompanyKana = text;
                reading = i;
                break;
            // Used for the query only: no index is kept and nothing is written back.
            case kCardPostalCode:
                card->ZipCode = text;
                break;
            case kCardAddress:
                card->CardAddress = text;
                address = i;
                break;
            case kCardMail:
                card->Email = text;
                mail = i;
                break;
            case kCardWeb:
                card->Website = text;
                web = i;
                break;
            default:
                break;
            }
        }
        const std::shared_ptr<crh::BusinessCard> suggested = suggestion.GetSuggestedCardInfo(card);
        // Getting the same object back counts as no suggestion; the page is left as it was read.
        if (!suggested || suggested == card) {
            ErrorLog(kCardHintsName, 0, "error - Card from AI is not working!");
            return true;
        }
        // A field the suggestion leaves unset becomes an empty string, which the tests below treat
        // as nothing to add.
        const auto text = [](const crh::OptText& t) { return t ? Wide(*t) : std::wstring(); };
        const std::wstring sCompany = text(suggested->Company), sReading = text(suggested->CompanyKana),
                           sAddress = text(suggested->CardAddress), sWeb = text(suggested->Website);
        std::wstring sMail = text(suggested->Email);
        // A bare "@" is no address; clearing it keeps a mail line from being added for it.
        if (sMail == L"@") sMail.clear();
        // The table's order is the order of the added lines. A missing reading line is also wanted
        // when only the company is known, so its text may be empty.
        struct Added {
            int32_t type;
            bool wanted;
        } added[] = {{kCardCompany, company < 0 && !sCompany.empty()},
                     {kCardCompanyReading, reading < 0 && (!sReading.empty() || !sCompany.empty())},
                     {kCardAddress, address < 0 && !sAddress.empty()},
                     {kCardWeb, web < 0 && !sWeb.empty()},
                     {kCardMail, mail < 0 && !sMail.empty()}};
        int32_t count = 0;
        for (const Added& a : added)
            count += a.wanted;
        if (count > 0) {
            const int32_t old = block.lineCount;
            // Out of memory: Grow has left the block as it was, so the page stays usable without
            // the suggestions.
            if (!Grow(block, count, false)) return true;
            int32_t at = old;
            for (const Added& a : added)
                if (a.wanted) block.arrayLineResults[at++].type = a.type;
        }
        // Goes by type and not by the indices above, so added lines and several lines of one type
        // are filled in the same pass.
        for (int32_t i = 0; i < block.lineCount; ++i) {
            _OcrLineResults& l = block.arrayLineResults[i];
            switch (l.type) {
            case kCardCompany:
                SetText(l, sCompany);
                break;
            case kCardCompanyReading:
                SetText(l, sReading);
                break;
            case kCardAddress:
                SetText(l, sAddress);
                break;
            case kCardMail:
                SetText(l, sMail);
                break;
            case kCardWeb:
                SetText(l, sWeb);
                break;
            default:
                break;
            }
        }
    } catch (const crh::HintsError& e) {
        // Exceptions end here and do not reach the caller.
        Caught(kCardHintsName, &e);
    } catch (...) {
        Caught(kCardHintsName, nullptr);
    }
    return true;
}

// Works like the card variant, but passes the country on and afterwards has both a vendor and a
// reading line, even if the suggestion for one is empty. Phone and address only feed the query.
bool MetaInfo::GetReceiptCardReceiptHints(_OcrPageResults* page, int32_t countryId) {
    if (page == nullptr || page->blockCount == 0 || page->arrayBlockResults == nullptr) {
        ErrorLog(kReceiptHintsName, 0, "error - paramater error");
        return false;
    }
    try {
        auto receipt = std::make_shared<crh::Receipt>();
        crh::Suggestion suggestion;
        _OcrBlockResults& block = page->arrayBlockResults[0];
        int32_t vendor = -1, reading = -1;
        for (int32_t i = 0; i < block.lineCount; ++i) {
            const _OcrLineResults& l = block.arrayLineResults[i];
            if (l.text == nullptr) continue;
            const std::string text = WideToUtf8Text(l.text);
            if (l.type == kReceiptVendor) {
                receipt->setVendor(text);
                vendor = i;
            } else if (l.type == kReceiptVendorReading) {
                receipt->setVendorKana(text);
                reading = i;
            } else if (l.type == kReceiptPhone) {
                receipt->setReceiptPhoneNumber(text);
            } else if (l.type == kReceiptAddress) {
                receipt->setReceiptAddress(text);
            }
        }
        const std::shared_ptr<crh::Receipt> suggested =
            suggestion.GetSuggestedReceiptInfo(receipt, countryId);
        if (!suggested || suggested == receipt) {
            ErrorLog(kReceiptHintsName, 0, "error - Receipt from AI is empty.");
            return true;
        }
        const std::wstring sVendor = Wide(suggested->Vendor()), sReading = Wide(suggested->VendorKana());
        // Each comparison counts as 0 or 1, giving the number of lines to add.
        const int32_t missing = (vendor < 0) + (reading < 0);
        if (missing > 0) {
            const int32_t old = block.lineCount;
            // Lines without text are kept here with their type and position, where the card
            // variant zeroes them.
            if (!Grow(block, missing, true)) return true;
            int32_t at = old;
            // The new lines follow the old ones, vendor first: with 5 lines and both missing, the
            // vendor gets index 5 and the reading 6.
            if (vendor < 0) {
                block.arrayLineResults[at].type = kReceiptVendor;
                vendor = at++;
            }
            if (reading < 0) {
                block.arrayLineResults[at].type = kReceiptVendorReading;
                reading = at;
            }
        }
        // Both indices are valid by now: found lines kept their places in Grow, and missing ones
        // were just assigned. With several vendor lines only the last is rewritten.
        SetText(block.arrayLineResults[vendor], sVendor);
        SetText(block.arrayLineResults[reading], sReading);
    } catch (const crh::HintsError& e) {
        Caught(kReceiptHintsName, &e);
    } catch (...) {
        Caught(kReceiptHintsName, nullptr);
    }
    return true;
}

} // namespace ocrhub
