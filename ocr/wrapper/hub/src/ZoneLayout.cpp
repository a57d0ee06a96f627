// The zone layout of card and receipt recognition: the outside runtime's zones collected as blocks of
// lines, and the text of one field's zone recognition added as a line of its field kind.
#include "Outside.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <regex>
#include <string>

namespace ocrhub {

namespace {

// Gives the larger round bullet for U+2022 and 0 for the line separator U+2028, so a separator
// keeps its character record but has no code.
wchar_t ZoneCode(wchar_t c) {
    return c == 0x2022 ? wchar_t(0x25CF) : c == 0x2028 ? wchar_t(0) : c;
}

// Turns position and size into edges: x 60 with width 30 gives left 60 and right 90.
_OcrRect CharRect(const _COCRChar& c) {
    return _OcrRect{c.x, c.y, c.x + c.width, c.y + c.height};
}

bool AllZero(const _OcrRect& r) {
    return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
}

// Uses malloc because wrpDelResText releases the text with free. Empty text still gets a buffer
// holding its terminator, so null means only that memory ran out.
wchar_t* CopyText(const std::wstring& text) {
    auto* t = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (t == nullptr) return nullptr;
    std::copy(text.begin(), text.end(), t);
    t[text.size()] = 0;
    return t;
}

// The slip of a credit-card payment names itself in its text.
bool NamesCreditCard(const wchar_t* text) {
    // Compiled once, on first use. The classes accept large or small ツ, シ with or without its
    // voicing mark and a stray quote between them, so クレシ'ツト matches as well as クレジット.
    static const std::wregex pattern(L"クレ[シジ]['‘’ʼ＇`]?[ッツ]ト", std::regex::ECMAScript);
    return std::regex_search(text, pattern);
}

} // namespace

// The lines hold raw pointers, so clearing the vector alone would leak their text and character
// arrays.
void FreeBlockInfos(std::vector<BLOCK_INFO>& blocks) {
    for (BLOCK_INFO& b : blocks)
        for (_OcrLineResults& l : b.lines)
            wrpDelResText(&l);
    blocks.clear();
}

// Appends to blocks and never empties it. An output without zones is a success that adds nothing.
// isCredit is only ever set to true, so the caller must start it at false; after an error the
// caller still owns the blocks added so far.
int32_t getKofaxLayout(const _COCROutput* output, std::vector<BLOCK_INFO>* blocks, bool creditCheck,
                       bool* isCredit) {
    const char* name = "getKofaxLayout";
    TraceLog(name, 0);
    if (output == nullptr || output->zones == nullptr || output->zoneCount <= 0) return WRP_OK;
    // Runs before the check of blocks, so the credit flag is set even when the call then fails for
    // want of a vector.
    if (creditCheck && output->fullText != nullptr && output->fullText[0] != 0 &&
        NamesCreditCard(output->fullText)) {
        SystemLog("isCard");
        if (isCredit != nullptr) *isCredit = true;
    }
    if (blocks == nullptr) {
        ErrorLog(name, 0, "getKofaxLayout() failed! (vectBlock == NULL)");
        return WRP_ERR_LINE_TEXT;
    }
    for (int32_t z = 0; z < output->zoneCount; ++z) {
        const _COCRZone& zone = output->zones[z];
        BLOCK_INFO block;
        block.rect = zone.rect;
        // Releases the lines gathered for the current zone, which have not reached blocks yet. A
        // line still being built is not among them and has to be freed before this is called.
        auto fail = [&](const char* message) {
            ErrorLog(name, 0, message);
            for (_OcrLineResults& l : block.lines)
                wrpDelResText(&l);
            return WRP_ERR_MEMORY;
        };
        for (int32_t i = 0; zone.lines != nullptr && i < zone.lineCount; ++i) {
            const _COCRLine& in = zone.lines[i];
            if (AllZero(in.rect)) {
                SystemLog("warning! this line rect is all 0");
                continue;
            }
            const std::wstring text = in.text != nullptr ? std::wstring(in.text) : std::wstring();
            _OcrLineResults line{};
            line.rect = in.rect;
            line.text = CopyText(text);
            if (line.text == nullptr) return fail("error - Memory Alloc Error,line.text");
            // The number of records follows the engine's characters, not the text. A null array or
            // a negative count gives a line with text but no records.
            const int32_t count = in.chars != nullptr ? std::max(in.charCount, 0) : 0;
            if (count > 0) {
                line.arrayCharResults =
                    static_cast<_OcrCharResults*>(std::calloc(size_t(count), sizeof(_OcrCharResults)));
                if (line.arrayCharResults == nullptr) {
                    wrpDelResText(&line);
                    return fail("Memory Arroc Error");
                }
            }
            // The sum is 64 bits wide so that many sizes cannot overflow it; the line's size is
            // the average rounded down, as 10 and 13 give 11.
            int64_t sum = 0;
            for (int32_t k = 0; k < count; ++k) {
                const _COCRChar& c = in.chars[k];
                _OcrCharResults& o = line.arrayCharResults[k];
                o.code = size_t(k) < text.size() ? int32_t(ZoneCode(text[size_t(k)])) : 0;
                o.rect = CharRect(c);
                o.fontsize = c.fontSize;
                o.confidence = std::max(c.confidence, 0);
                sum += c.fontSize;
            }
            // When the text is longer than the records, the last record's code is cleared: "abcd"
            // over three characters leaves a, b and 0.
            if (count > 0 && text.size() > size_t(count)) line.arrayCharResults[count - 1].code = 0;
            line.charCount = count;
            line.fontsize = count > 0 ? int32_t(sum / count) : 0;
            block.lines.push_back(line);
        }
        // A zone whose lines were all skipped adds no block. The move hands the line pointers
        // over, so they have one owner.
        if (!block.lines.empty()) blocks->push_back(std::move(block));
    }
    TraceLog(name, 1);
    return WRP_OK;
}

// Adds one line of the given type, taking its text from the caller and its positions from the
// first zone's characters, paired in order. Empty text still adds a line, with the type but null
// text and no records.
int32_t AddZonesResultToBlock(const _COCROutput* output, const wchar_t* text, int32_t type,
                              BLOCK_INFO* block) {
    const char* name = "AddZonesResultToBlock";
    if (output == nullptr || text == nullptr || block == nullptr || output->zones == nullptr ||
        output->zoneCount <= 0) {
        ErrorLog(name, 0, "parameter check error!");
        return WRP_ERR_ARGUMENT;
    }
    std::wstring t(text);
    std::replace(t.begin(), t.end(), L'\n', L' ');
    _OcrLineResults line{};
    line.type = type;
    const _COCRZone& zone = output->zones[0];
    if (!t.empty()) {
        line.text = CopyText(t);
        if (line.text == nullptr) {
            ErrorLog(name, 0, "error - Memory Alloc Error,line.text");
            ErrorLog(name, 0, "error [catch] - AddZonesResultToBlock()");
            return WRP_ERR_MEMORY;
        }
        line.arrayCharResults = static_cast<_OcrCharResults*>(std::calloc(t.size(), sizeof(_OcrCharResults)));
        if (line.arrayCharResults == nullptr) {
            wrpDelResText(&line);
            ErrorLog(name, 0, "error - Memory Alloc Error,line.arrayCharResults");
            ErrorLog(name, 0, "error [catch] - AddZonesResultToBlock()");
            return WRP_ERR_ARGUMENT;
        }
        line.charCount = int32_t(t.size());
        // The loop widens this rectangle by min and max, so it cannot start from zeros: a first
        // character at x 60 would leave the left edge at 0.
        ClearRect(&line.rect);
        size_t k = 0;
        bool any = false;
        for (int32_t i = 0; zone.lines != nullptr && i < zone.lineCount; ++i) {
            const _COCRLine& in = zone.lines[i];
            for (int32_t j = 0; in.chars != nullptr && j < in.charCount; ++j) {
                const _COCRChar& c = in.chars[j];
                const _OcrRect r = CharRect(c);
                line.rect =
                    _OcrRect{std::min(line.rect.left, r.left), std::min(line.rect.top, r.top),
                             std::max(line.rect.right, r.right), std::max(line.rect.bottom, r.bottom)};
                any = true;
                // Characters beyond the end of the text still widened the line above, but have no
                // record to fill. In the opposite case the surplus records keep the zeros from
                // calloc.
                if (k >= t.size()) continue;
                _OcrCharResults& o = line.arrayCharResults[k];
                o.rect = r;
                o.baseline = c.baseline;
                o.fontsize = c.fontSize;
                o.code = int32_t(ZoneCode(t[k]));
                ++k;
            }
        }
        // Without a character the starting value of ClearRect would remain, so the line gets a
        // zero rectangle instead.
        if (!any) line.rect = _OcrRect{};
    }
    // The block now owns the line's memory, which FreeBlockInfos releases.
    block->lines.push_back(line);
    return WRP_OK;
}

} // namespace ocrhub
