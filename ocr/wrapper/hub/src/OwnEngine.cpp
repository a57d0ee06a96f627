// The own engine for Japanese, Chinese and Korean, reached through the engine loader beside the
// wrapper: loading the loader, starting the engine for one language at a time, page and area
// recognition, and the conversion of the engine's layout into page results.
#include "EngineLoader.h"
#include "Internal.h"

#include <dlfcn.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ocrhub {

namespace {

const char* const kLoaderNames[kLoaderFunctionCount] = {
    "ocrloader_InitInstance",
    "ocrloader_ExitInstance",
    "ocrloader_ExtractTextPara",
    "ocrloader_ExecBitmapToTextImg",
    "ocrloader_ExecRecogOneArea",
    "ocrloader_ExecRecognition",
    "ocrloader_ExecRecogOneAreaColor",
    "ocrloader_FreeRecogOneAreaColor",
    "ocrloader_FreeRecogResult",
    "ocrloader_InitExtOcr",
    "ocrloader_EndExtOcr",
};

// The message of a missing function; three of them have their own wording.
std::string MissingMessage(int i) {
    if (i == kLoaderFreeRecogResult) return "OCRHub:LoadLibrary:ocrloaderFreeRecogResult Error. failed";
    if (i == kLoaderInitExtOcr) return "OCRHub:LoadLibrary:ocrloader_InitExtOcr Error.\n";
    if (i == kLoaderEndExtOcr) return "OCRHub:LoadLibrary:ocrloader_EndExtOcr Error.\n";
    return std::string("OCRHub:LoadLibrary:") + kLoaderNames[i] + " Error. failed";
}

// The loader and the engine are process-wide; the engine's entries never overlap.
std::recursive_mutex g_ownLock;
void* g_pJPDLLModule = nullptr;
void* g_loader[kLoaderFunctionCount] = {};
int32_t m_recogLangID_TNOCR = -1;
int32_t m_recogLangID_TNOCR_LastTime = -1;
// The language this thread last started the engine in, and whether with the plug-in: a sheet's two
// sides are read on two threads, each in its own language, and the other thread may have started the
// engine in its own in between (-1: this thread never chose one).
thread_local int32_t t_ownLanguage = -1;
thread_local bool t_ownPlugin = true;

template <typename Fn> Fn Loader(LoaderFunction f) {
    return reinterpret_cast<Fn>(g_loader[f]);
}

bool LoaderComplete() {
    if (g_pJPDLLModule == nullptr) return false;
    for (void* f : g_loader)
        if (f == nullptr) return false;
    return true;
}

uint16_t WindowsLanguage(int32_t id) {
    switch (id) {
    case 8:
        return 0x0411;
    case 9:
        return 0x0404;
    case 10:
        return 0x0804;
    case 11:
        return 0x0412;
    default:
        return 0;
    }
}

int32_t StartEngine(const int32_t* idRef, bool withPlugin) {
    const int32_t id = idRef != nullptr ? *idRef : 8;
    if (id == m_recogLangID_TNOCR_LastTime) {
        TraceText("skip  - setLanguage_TNOCR");
        return WRP_OK;
    }
    if (checkTNOCRModule() != WRP_OK) return WRP_ERR_OWN_LOADER;
    finalize_TNOCR();
    m_recogLangID_TNOCR = id;
    if (id < 8 || id > 11) {
        ErrorLog("setLanguage_TNOCR", 0, "error  - unsuported language(TNOCR)");
        return WRP_ERR_ARGUMENT;
    }
    if (Loader<ocrloader_InitInstance_t>(kLoaderInitInstance)(WindowsLanguage(id)) != 0) {
        ErrorLog("setLanguage_TNOCR", 0, "error  - InitInstance (TNOCR)");
        return WRP_ERR_OWN_ENGINE;
    }
    if (withPlugin && id == 8) {
        static const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT plugin{"libExtOCRTNOCR.so", "TNOCR"};
        if (Loader<ocrloader_InitExtOcr_t>(kLoaderInitExtOcr)(&plugin) != 0) {
            ErrorLog("setLanguage_TNOCR", 0, "error  - InitExtTNOcr (TNOCR)");
            return WRP_ERR_OWN_ENGINE;
        }
    }
    m_recogLangID_TNOCR_LastTime = m_recogLangID_TNOCR;
    return WRP_OK;
}

// The engine's double-byte codes of a line, decoded in the language's code page.
std::wstring DecodeLine(const std::string& bytes, int32_t language) {
    const char* page = language == 9    ? "BIG5"
                       : language == 10 ? "GB2312"
                       : language == 11 ? "EUC-KR"
                                        : "SHIFT_JISX0213";
    std::wstring text;
    iconv_t cd = iconv_open("UTF-32LE", page);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::vector<char> in(bytes.begin(), bytes.end());
    std::vector<uint32_t> out(bytes.size() + 1);
    char* ip = in.data();
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* op = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size() * sizeof(uint32_t);
        const size_t rc = iconv(cd, &ip, &inLeft, &op, &outLeft);
        const size_t n = (out.size() * sizeof(uint32_t) - outLeft) / sizeof(uint32_t);
        for (size_t i = 0; i < n; ++i)
            text.push_back(wchar_t(out[i]));
        if (rc == size_t(-1)) {
            // A code the code page does not hold is left out.
            ++ip;
            --inLeft;
        }
    }
    iconv_close(cd);
    return text;
}

bool IsControl(uint16_t code) {
    return (code >= 10 && code <= 12) || code >= 0xFFFD;
}

// Candidates and their scores of ten (code, score) pairs, up to the first control code.
void TakeCandidates(const OcrLoaderCandidate* pairs, int32_t language, _OcrCharResults& out) {
    for (int i = 0; i < 10; ++i) {
        if (IsControl(pairs[i].code)) break;
        out.candidates[i] = int32_t(convertCharCodeToWCHAR(pairs[i].code, language));
        out.candidateScores[i] = pairs[i].score;
    }
    out.code = out.candidates[0];
}

struct TakenChar {
    const uint8_t* record;
    _OcrRect rect;
};

// How a code of the engine enters a line's bytes: 0 dropped, 1 or 2 bytes.
int BytesOf(uint16_t& code, uint16_t alternative, int32_t language) {
    if (code >= 0x21 && code <= 0xDF) return 1;
    switch (language) {
    case 8: {
        auto jis = [](uint16_t c) { return (c >= 0x8141 && c <= 0x9FFC) || (c >= 0xE040 && c <= 0xFCFC); };
        if (jis(code)) return 2;
        if (code >= 0xA1A1 && code <= 0xDFDF && jis(alternative)) {
            code = alternative;
            return 2;
        }
        return 0;
    }
    case 9:
        return code >= 0xA141 && code <= 0xF9FE ? 2 : 0;
    case 10:
        return code >= 0xA1A2 && code <= 0xFEFE ? 2 : 0;
    case 11:
        return code >= 0xA1A2 && code <= 0xFDFE ? 2 : 0;
    default:
        return 0;
    }
}

_OcrRect EngineRect(const uint8_t* base, size_t offset, int scale) {
    const auto l = layout::Read<uint16_t>(base, offset), t = layout::Read<uint16_t>(base, offset + 2),
               r = layout::Read<uint16_t>(base, offset + 4), b = layout::Read<uint16_t>(base, offset + 6);
    return _OcrRect{l * scale, t * scale, r * scale, b * scale};
}

void Widen(_OcrRect& box, const _OcrRect& r) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
}

// A Latin letter of a line, half-width or full-width, as its ASCII form; 0 for any other character.
char LatinLetter(int32_t code) {
    if (code >= 0xFF21 && code <= 0xFF5A) code -= 0xFF21 - 0x41;
    return code < 0x80 && std::isalpha(code) != 0 ? char(code) : 0;
}

// The strokes an i without its dot is read as.
// The strokes an i without its dot, or an I or l, is read as.
bool IsStroke(int32_t code) {
    if (code >= 0xFF01 && code <= 0xFF5E) code -= 0xFF01 - 0x21;
    return code > 0 && code < 0x80 && std::strchr("lI1|,;'[]{}()", int(code)) != nullptr;
}

// The halves a v is cut into: its left stroke read as a letter, its right one as a kana or sign.
bool IsLeftOfV(int32_t code) {
    return code == 'x' || code == 'X' || code == 'N' || code == '\\';
}
bool IsRightOfV(int32_t code) {
    return code == 0x30CE || code == 0xFF89 || code == 0x30A1 || code == 0x30A2 || code == 0xFF67 ||
           code == '7' || code == '/' || code == 0xFF0F;
}

// Whether the character at k of the Latin word from..to is a capital I rather than an l: it stands
// among capitals alone, or first before a consonant, where no word has an l.
bool WantsCapitalI(const _OcrCharResults* c, int32_t from, int32_t to, int32_t k) {
    bool capitals = to - from >= 2;
    for (int32_t j = from; j < to && capitals; ++j)
        capitals = j == k || std::isupper(LatinLetter(c[j].code)) != 0;
    const char next = k + 1 < to ? LatinLetter(c[k + 1].code) : 0;
    return capitals || (k == from && std::islower(next) != 0 && std::strchr("aeiouyl", next) == nullptr);
}

bool IsDot(int32_t code) {
    return code == '.' || code == 0xFF0E || code == 0xFF65 || code == 0x30FB || code == 0xFF61;
}

bool IsKatakana(int32_t code) {
    return code >= 0x30A1 && code <= 0x30FA;
}

bool IsOpeningBracket(int32_t code) {
    return code == '[' || code == 0xFF3B || code == '|' || code == 0xFF5C;
}

// Makes the candidate at `at` of a character its reading (the line's text with it).
void TakeCandidate(_OcrLineResults& line, int32_t k, int at) {
    _OcrCharResults& ch = line.arrayCharResults[k];
    const int32_t code = ch.candidates[at];
    const uint16_t score = ch.candidateScores[at];
    for (int i = at; i > 0; --i) {
        ch.candidates[i] = ch.candidates[i - 1];
        ch.candidateScores[i] = ch.candidateScores[i - 1];
    }
    ch.candidates[0] = code;
    ch.candidateScores[0] = score;
    if (line.text != nullptr && line.text[k] == wchar_t(ch.code)) line.text[k] = wchar_t(code);
    ch.code = code;
}

// Makes the letter among the character's candidates its reading; nothing when it is not among them,
// unless `always`: then the letter comes first, before the candidates.
void TakeLetter(_OcrLineResults& line, int32_t k, char letter, bool always = false) {
    _OcrCharResults& ch = line.arrayCharResults[k];
    int at = -1, count = 0;
    for (; count < 10 && ch.candidates[count] != 0; ++count)
        if (at < 0 && LatinLetter(ch.candidates[count]) == letter) at = count;
    if (at < 0 && !always) return;
    if (at < 0) {
        at = std::min(count, 9);
        ch.candidates[at] = letter;
        ch.candidateScores[at] = ch.candidateScores[0];
    }
    TakeCandidate(line, k, at);
}

// Joins the character at k + 1 of a line to the one at k, which keeps its reading.
void JoinNext(_OcrLineResults& line, int32_t k) {
    _OcrCharResults* c = line.arrayCharResults;
    Widen(c[k].rect, c[k + 1].rect);
    std::memmove(c + k + 1, c + k + 2, sizeof(_OcrCharResults) * size_t(line.charCount - k - 2));
    if (line.text != nullptr)
        std::memmove(line.text + k + 1, line.text + k + 2, sizeof(wchar_t) * size_t(line.charCount - k - 1));
    --line.charCount;
}

int32_t Median(std::vector<int32_t> v) {
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The top and bottom of the capitals from..to of a line but the one at `skip`; false without them.
bool CapitalLines(const _OcrCharResults* c, int32_t from, int32_t to, int32_t skip, int32_t* top,
                  int32_t* bottom) {
    std::vector<int32_t> tops, bottoms;
    for (int32_t j = from; j < to; ++j)
        if (j != skip && std::strchr("ABDEFHIKLMNPRTUVWXYZ", LatinLetter(c[j].code)) != nullptr &&
            LatinLetter(c[j].code) != 0) {
            tops.push_back(c[j].rect.top);
            bottoms.push_back(c[j].rect.bottom);
        }
    if (tops.empty()) return false;
    *top = Median(tops);
    *bottom = Median(bottoms);
    return *bottom > *top;
}

// The x-height line and the baseline of the Latin letters from..to of a line but the one at `skip`,
// from the letters that stand between them; false without such letters.
bool WordLines(const _OcrCharResults* c, int32_t from, int32_t to, int32_t skip, int32_t* xTop,
               int32_t* baseline) {
    static constexpr char kXHeight[] = "acemnorsuvwxz";
    static constexpr char kOnBaseline[] = "abcdefhiklmnorstuvwxz";
    std::vector<int32_t> tops, bottoms;
    for (int32_t j = from; j < to; ++j) {
        const char letter = LatinLetter(c[j].code);
        if (j == skip || letter == 0) continue;
        if (std::strchr(kXHeight, letter) != nullptr) tops.push_back(c[j].rect.top);
        if (std::strchr(kOnBaseline, letter) != nullptr) bottoms.push_back(c[j].rect.bottom);
    }
    if (tops.empty() || bottoms.empty()) return false;
    *xTop = Median(tops);
    *baseline = Median(bottoms);
    return *baseline > *xTop;
}

// Latin words in a horizontal line of the own engine, which tells some letters apart by their size
// and place alone:
// - capitals whose small letter has the same shape at x-height: the engine reads the small letter
//   as the capital when its box is taller than the letter (the hook of a serif f reaching over it)
//   or its shape is near (a y whose tail is short read as V). A capital whose top is at its word's
//   x-height, or at the top of the f before it, is its small letter when that is among its
//   candidates: a y when it reaches below the baseline.
// - a word's first l read as an opening bracket or bar: the bracket reaches below the baseline, the
//   l stands on it.
// - an i whose dot the engine lost: a narrow stroke from the baseline to x-height inside a word, read
//   as l, 1, I, a bar, a comma or an apostrophe, is its i (no l, digit or mark stands so).
// - a capital I read as l, which the two share in sans faces: an l first in its word before a
//   consonant (no word begins so), or among capitals alone, is the I among its candidates.
// - a v that reaches below the baseline is the y among its candidates.
void SmallLettersOfLatinWords(_OcrLineResults& line) {
    _OcrCharResults* c = line.arrayCharResults;
    int32_t n = line.charCount;
    static constexpr char kSizePairs[] = "COSUVWXZ";
    // Marks that stand inside or after Latin words as themselves.
    static constexpr char kInWordMarks[] = "-'.,:;!?&/@_()]\"";
    // A v cut in two inside a word of small letters, both halves no taller than the letter after
    // them (a slash, a digit or a model number's capitals stay).
    const auto height = [&](int32_t k) { return c[k].rect.bottom - c[k].rect.top; };
    for (int32_t k = 1; k + 1 < n; ++k)
        if (IsLeftOfV(c[k - 1].code) && IsRightOfV(c[k].code) && std::islower(LatinLetter(c[k + 1].code)) &&
            (k < 2 || std::islower(LatinLetter(c[k - 2].code))) && 4 * height(k) <= 5 * height(k + 1) &&
            4 * height(k - 1) <= 5 * height(k + 1)) {
            TakeLetter(line, k - 1, 'v', true);
            JoinNext(line, k - 1);
            --n;
        }
    for (int32_t start = 0; start < n;) {
        int32_t end = start;
        while (end < n && LatinLetter(c[end].code) != 0)
            ++end;
        if (end == start) {
            ++start;
            continue;
        }
        // A character that is no letter inside the word, or glued to its end before the next
        // character, as tall as its letters: the letter among its candidates, which joins the word.
        const auto gap = [&](int32_t k) {
            const int32_t code = c[k].code;
            // Signs and marks, never kana or kanji, which stand between words of their own.
            const bool sign = (code > ' ' && code < 0x3040 && code != 0x3000) ||
                              (code >= 0xFF01 && code <= 0xFF5E) || (code >= 0xFF61 && code <= 0xFF65);
            return sign && LatinLetter(code) == 0 && (code < '0' || code > '9') &&
                   !(code < 0x80 && std::strchr(kInWordMarks, code) != nullptr);
        };
        while (end + 1 < n && (gap(end) || IsStroke(c[end].code)) && LatinLetter(c[end + 1].code) != 0) {
            ++end;
            while (end < n && LatinLetter(c[end].code) != 0)
                ++end;
        }
        if (end < n && end - start >= 2 && gap(end) && (end + 1 == n || c[end + 1].code >= 0x3000)) ++end;
        // A stroke before the word, which may be its first letter.
        const int32_t from =
            start > 0 && IsStroke(c[start - 1].code) && (start < 2 || LatinLetter(c[start - 2].code) == 0)
                ? start - 1
                : start;
        int32_t xTop = 0, baseline = 0;
        for (int32_t k = from; k < end; ++k) {
            if (!WordLines(c, from, end, k, &xTop, &baseline)) {
                // A word of capitals alone: a stroke as tall as they are is their I.
                int32_t capTop = 0, capBottom = 0;
                if (IsStroke(c[k].code) && c[k].code != '1' && WantsCapitalI(c, from, end, k) &&
                    CapitalLines(c, from, end, k, &capTop, &capBottom)) {
                    const int32_t height = capBottom - capTop;
                    if (4 * std::abs(c[k].rect.top - capTop) <= height &&
                        6 * std::abs(c[k].rect.bottom - capBottom) <= height)
                        TakeLetter(line, k, 'I', true);
                }
                continue;
            }
            const int32_t xHeight = baseline - xTop;
            const _OcrRect& r = c[k].rect;
            const char letter = LatinLetter(c[k].code);
            // A narrow stroke standing on the baseline beside a letter of its word: an i when it
            // ends at x-height, a capital I when it is taller and its word wants one.
            const bool besideLetter = (k > from && LatinLetter(c[k - 1].code) != 0) ||
                                      (k + 1 < end && LatinLetter(c[k + 1].code) != 0);
            if (besideLetter && IsStroke(c[k].code) && 6 * std::abs(r.bottom - baseline) <= xHeight &&
                3 * (r.right - r.left) <= 2 * xHeight) {
                if (4 * std::abs(r.top - xTop) <= xHeight) {
                    TakeLetter(line, k, 'i', true);
                    continue;
                }
                const bool tall = 4 * (xTop - r.top) > xHeight;
                if (c[k].code != '1' && tall && WantsCapitalI(c, from, end, k)) {
                    TakeLetter(line, k, 'I', true);
                    continue;
                }
                // A 1 among small letters is their l (an ordinal's 1st stays).
                const auto small = [&](int32_t j) {
                    return j >= from && j < end && std::islower(LatinLetter(c[j].code));
                };
                const bool ordinal = k == from && k + 2 < n && LatinLetter(c[k + 1].code) == 's' &&
                                     LatinLetter(c[k + 2].code) == 't' &&
                                     (k + 3 >= end || LatinLetter(c[k + 3].code) == 0);
                if (c[k].code == '1' && tall && !ordinal &&
                    ((k > from && (small(k - 1) || small(k + 1)) && LatinLetter(c[k - 1].code) != 0 &&
                      k + 1 < end && LatinLetter(c[k + 1].code) != 0) ||
                     (k == from && small(k + 1) && small(k + 2)))) {
                    TakeLetter(line, k, 'l', true);
                    continue;
                }
            }
            // The stroke before the word is its letter by the rules above alone.
            if (letter == 0 && (k < start || !gap(k))) continue;
            if (letter == 0) {
                if (5 * (r.bottom - r.top) < 4 * xHeight) continue;
                for (int i = 0; i < 10 && c[k].candidates[i] != 0; ++i)
                    if (const char candidate = LatinLetter(c[k].candidates[i]); candidate != 0) {
                        TakeLetter(line, k, candidate);
                        break;
                    }
                continue;
            }
            const bool descends = 6 * (r.bottom - baseline) >= xHeight;
            if (letter == 'j' && !descends) {
                TakeLetter(line, k, 'i');
                continue;
            }
            const bool underHook = k > from && LatinLetter(c[k - 1].code) == 'f' &&
                                   10 * std::abs(r.top - c[k - 1].rect.top) <= xHeight && r.top < xTop;
            if (letter == 'b' && underHook) {
                TakeLetter(line, k, 'o');
                continue;
            }
            // An r under an f's hook read as an i and a dot: the dot is the r's ear, at x-height.
            if ((letter == 'i' || letter == 'l') && underHook && k + 2 < end &&
                LatinLetter(c[k + 2].code) != 0 && IsDot(c[k + 1].code) &&
                4 * std::abs(c[k + 1].rect.top - xTop) <= xHeight &&
                2 * (baseline - c[k + 1].rect.bottom) >= xHeight) {
                TakeLetter(line, k, 'r', true);
                JoinNext(line, k);
                --n;
                --end;
                continue;
            }
            // A letter with a descender that stands on the baseline and reaches above x-height, last
            // in its word before a wide character, is that character's: the one among its candidates
            // in the script of the character after it.
            if (std::strchr("gpqy", letter) != nullptr && !descends && k + 1 == end && end < n &&
                c[end].code >= 0x3000 &&
                (5 * (r.right - r.left) >= 6 * xHeight || 4 * (xTop - r.top) > xHeight)) {
                int at = -1;
                for (int i = 0; i < 10 && c[k].candidates[i] != 0; ++i) {
                    const int32_t code = c[k].candidates[i];
                    if (code < 0x3000) continue;
                    if (at < 0 || IsKatakana(code) == IsKatakana(c[end].code)) at = i;
                    if (IsKatakana(code) == IsKatakana(c[end].code)) break;
                }
                if (at >= 0) TakeCandidate(line, k, at);
                continue;
            }
            if (letter == 'v' && descends) {
                TakeLetter(line, k, 'y');
                continue;
            }
            if (std::strchr(kSizePairs, letter) == nullptr) continue;
            const bool atXHeight = 4 * (xTop - r.top) <= xHeight;
            if (!atXHeight && !underHook) continue;
            TakeLetter(line, k, letter == 'V' && descends ? 'y' : char(std::tolower(letter)));
        }
        if (start > 0 && end - start >= 2 && IsOpeningBracket(c[start - 1].code) &&
            (start < 2 || LatinLetter(c[start - 2].code) == 0) &&
            WordLines(c, start, end, -1, &xTop, &baseline)) {
            const _OcrRect& r = c[start - 1].rect;
            if (6 * std::abs(r.bottom - baseline) <= baseline - xTop && r.top < xTop)
                TakeLetter(line, start - 1, 'l');
        }
        start = end;
    }
}

// Converts one text domain into lines; false when memory runs out.
bool ConvertDomain(const uint8_t* domain, int scale, int32_t language, int32_t resolution, bool vertical,
                   std::vector<_OcrLineResults>& lines) {
    const auto count = layout::Read<uint32_t>(domain, layout::kDomainCharCount);
    const auto* const* chars = layout::Read<const uint8_t* const*>(domain, layout::kDomainChars);
    std::string buffer;
    std::vector<TakenChar> taken;
    _OcrRect box{};
    ClearRect(&box);
    bool skipping = false;
    auto emit = [&]() -> bool {
        const bool keep = !buffer.empty() && box.right > box.left && box.bottom > box.top;
        if (keep) {
            _OcrLineResults line{};
            line.rect = box;
            const std::wstring text = DecodeLine(buffer, language);
            line.text = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
            line.arrayCharResults =
                static_cast<_OcrCharResults*>(std::calloc(taken.size(), sizeof(_OcrCharResults)));
            if (line.text == nullptr || line.arrayCharResults == nullptr) {
                std::free(line.text);
                std::free(line.arrayCharResults);
                ErrorLog("TNOCR2QUELTOCR", 0, "Memory Alloc Error,pLine[nLineCnt].arrayCharResults");
                return false;
            }
            std::copy(text.begin(), text.end(), line.text);
            line.charCount = int32_t(taken.size());
            line.fontsize = GetFontSize(box, resolution, 0);
            const int32_t extent = (box.bottom - box.top) / scale / (vertical ? line.charCount : 1);
            int64_t sum = 0;
            for (size_t i = 0; i < taken.size(); ++i) {
                _OcrCharResults& c = line.arrayCharResults[i];
                c.rect = taken[i].rect;
                OcrLoaderCandidate pairs[10];
                std::memcpy(pairs, taken[i].record + layout::kCharPairs, sizeof pairs);
                TakeCandidates(pairs, language, c);
                c.confidence = std::max(layout::Read<int32_t>(taken[i].record, layout::kCharConfidence), 0);
                c.baseline = vertical ? box.left : box.bottom;
                c.fontsize = resolution > 0 ? (extent * 1440 + resolution / 2) / resolution : 0;
                c.kind = 4;
                c.inText = 1;
                sum += c.confidence;
            }
            line.confidence = double(sum / int64_t(taken.size()));
            if (!vertical && text.size() == taken.size()) SmallLettersOfLatinWords(line);
            lines.push_back(line);
        }
        buffer.clear();
        taken.clear();
        ClearRect(&box);
        return true;
    };
    // Japanese is written without spaces between its characters: a gap the engine reads between two
    // double-byte characters of a line is no space in the text.
    auto betweenWideCharacters = [&](uint32_t at) {
        if (taken.empty() || layout::Read<uint16_t>(taken.back().record, layout::kCharPairs) <= 0xFF)
            return false;
        for (uint32_t j = at + 1; j < count; ++j) {
            if (chars[j] == nullptr) continue;
            uint16_t next = layout::Read<uint16_t>(chars[j], layout::kCharPairs);
            if (next == 0x20) continue;
            return BytesOf(next, layout::Read<uint16_t>(chars[j], layout::kCharPairs + 4), language) == 2;
        }
        return false;
    };
    uint16_t previous = 0;
    for (uint32_t i = 0; chars != nullptr && i < count; ++i) {
        const uint8_t* ch = chars[i];
        if (ch == nullptr) continue;
        uint16_t code = layout::Read<uint16_t>(ch, layout::kCharPairs);
        const uint16_t alternative = layout::Read<uint16_t>(ch, layout::kCharPairs + 4);
        const bool lineEnd = code == 10 || code == 11 || code == 0xFFFE;
        if (lineEnd) {
            skipping = false;
            if (!emit()) return false;
            previous = code;
            continue;
        }
        if (code == 12 || code == 0xFFFD || code == 0xFFFF) continue;
        if (skipping) {
            SystemLog(" Warning:  Over 250 character in one-line");
            continue;
        }
        if (buffer.size() > 250) {
            if (!emit()) return false;
            skipping = true;
            SystemLog(" Warning:  Over 250 character in one-line");
            continue;
        }
        int bytes = 0;
        bool space = false;
        if (code == 0x20) {
            space = true;
            if (language == 8 && !buffer.empty() && !betweenWideCharacters(i)) bytes = 1;
            if (language == 11 && !taken.empty() && previous != 0x20) bytes = 1;
        } else {
            bytes = BytesOf(code, alternative, language);
        }
        previous = layout::Read<uint16_t>(ch, layout::kCharPairs);
        if (bytes == 0) continue;
        if (bytes == 1)
            buffer.push_back(char(code & 0xFF));
        else {
            buffer.push_back(char(code >> 8));
            buffer.push_back(char(code & 0xFF));
        }
        const _OcrRect r = EngineRect(ch, layout::kCharRect, scale);
        taken.push_back(TakenChar{ch, r});
        if (!space)
            Widen(box, r);
        else if (language == 11)
            Widen(box, EngineRect(ch, layout::kCharRect2, scale));
    }
    // Characters after the last line end are not stored.
    return true;
}

} // namespace

int32_t checkTNOCRModule() {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    if (g_pJPDLLModule == nullptr) {
        const std::string path = LibraryDir() + "/" + kLoaderFile;
        g_pJPDLLModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (g_pJPDLLModule == nullptr) {
            ErrorLog("checkTNOCRModule", 0, "OCRHub:load ocrloader.dylib failed");
            return WRP_ERR_OWN_LOADER;
        }
    }
    for (int i = 0; i < kLoaderFunctionCount; ++i) {
        if (g_loader[i] != nullptr) continue;
        g_loader[i] = dlsym(g_pJPDLLModule, kLoaderNames[i]);
        if (g_loader[i] == nullptr) {
            ErrorLog("checkTNOCRModule", 0, MissingMessage(i).c_str());
            return WRP_ERR_OWN_LOADER;
        }
    }
    return WRP_OK;
}

int32_t initialize_TNOCR() {
    return WRP_OK;
}

int32_t setLanguage_TNOCR(const int32_t* id) {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    t_ownLanguage = id != nullptr ? *id : 8;
    t_ownPlugin = true;
    return StartEngine(id, true);
}

int32_t setLanguage_TNOCR_PDFExport(const int32_t* id) {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    t_ownLanguage = id != nullptr ? *id : 8;
    t_ownPlugin = false;
    return StartEngine(id, false);
}

namespace {

// Before a recognition, under the engine's lock: the engine runs in this thread's language.
int32_t StartInThreadsLanguage() {
    const int32_t id = t_ownLanguage >= 0 ? t_ownLanguage : m_recogLangID_TNOCR;
    if (id == m_recogLangID_TNOCR_LastTime) return WRP_OK;
    return StartEngine(&id, t_ownLanguage >= 0 ? t_ownPlugin : true);
}

} // namespace

int32_t finalize_TNOCR() {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    if (!LoaderComplete()) return 0;
    int32_t rc = 0;
    if (m_recogLangID_TNOCR == 8) rc = Loader<ocrloader_EndExtOcr_t>(kLoaderEndExtOcr)();
    rc = Loader<ocrloader_ExitInstance_t>(kLoaderExitInstance)();
    if (rc != 0) ErrorLog("finalize_TNOCR", rc, "finalize_TNOCR Error");
    m_recogLangID_TNOCR = m_recogLangID_TNOCR_LastTime = -1;
    return rc;
}

void ResetOwnEngineState() {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    if (g_pJPDLLModule != nullptr) dlclose(g_pJPDLLModule);
    g_pJPDLLModule = nullptr;
    std::fill(std::begin(g_loader), std::end(g_loader), nullptr);
    m_recogLangID_TNOCR = m_recogLangID_TNOCR_LastTime = -1;
}

int32_t getText_TNOCR(const _KELVAIMG* image, _OcrLineResults* line) {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    if (!LoaderComplete()) {
        ErrorLog("getText_TNOCR", 0, "uninitialize engine(TNOCR)");
        return WRP_ERR_OWN_LOADER;
    }
    if (image == nullptr || line == nullptr) {
        ErrorLog("getText_TNOCR", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    if (const int32_t rc = StartInThreadsLanguage(); rc != WRP_OK) return rc;
    // The area lies inside the image (the engine's edges are inclusive).
    _OcrRect a = line->rect;
    a.right = std::min(a.right, image->nWidth - 1);
    a.bottom = std::min(a.bottom, image->nHeight - 1);
    if (a.left < 0 || a.top < 0 || a.right < a.left || a.bottom < a.top || a.right > 65535 ||
        a.bottom > 65535) {
        ErrorLog("getText_TNOCR", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    const OcrLoaderArea area{uint16_t(a.left), uint16_t(a.top), uint16_t(a.right), uint16_t(a.bottom)};
    OcrLoaderResult result{};
    if (const int32_t rc =
            Loader<ocrloader_ExecRecogOneAreaColor_t>(kLoaderExecRecogOneAreaColor)(image, &area, &result);
        rc != 0) {
        ErrorLog("getText_TNOCR", rc, "Failed ExecRecogOneAreaColor");
        return WRP_ERR_OWN_ENGINE;
    }
    const int32_t res = image->nXReso > 0 ? image->nXReso : 1;
    int32_t fontsize = (std::min(a.right - a.left, a.bottom - a.top) * 1440 + res / 2) / res;
    if (fontsize <= 100) fontsize = 100;
    std::vector<_OcrCharResults> chars;
    for (uint16_t i = 0; result.chars != nullptr && i < result.charCount; ++i) {
        const OcrLoaderChar& in = result.chars[i];
        if (IsControl(in.cand[0].code)) continue;
        _OcrCharResults c{};
        c.rect = _OcrRect{in.rect.left + a.left, in.rect.top + a.top, in.rect.right + a.left,
                          in.rect.bottom + a.top};
        c.confidence = std::max(in.confidence, 0);
        TakeCandidates(in.cand, m_recogLangID_TNOCR, c);
        c.fontsize = fontsize;
        chars.push_back(c);
    }
    Loader<ocrloader_FreeRecogOneAreaColor_t>(kLoaderFreeRecogOneAreaColor)(&result);
    std::free(line->arrayCharResults);
    line->arrayCharResults = nullptr;
    line->charCount = 0;
    if (chars.empty()) return WRP_OK;
    line->arrayCharResults =
        static_cast<_OcrCharResults*>(std::malloc(chars.size() * sizeof(_OcrCharResults)));
    if (line->arrayCharResults == nullptr) {
        ErrorLog("getText_TNOCR", 0, "pOcrLineResult->arrayCharResults Alloc Error");
        return WRP_ERR_MEMORY;
    }
    std::memcpy(line->arrayCharResults, chars.data(), chars.size() * sizeof(_OcrCharResults));
    line->charCount = int32_t(chars.size());
    line->fontsize = fontsize;
    return WRP_OK;
}

int32_t getALLText_TNOCR(const _KELVAIMG* image, _OcrPageResults* page) {
    std::lock_guard<std::recursive_mutex> g(g_ownLock);
    const char* name = "getALLText_TNOCR";
    TraceLog(name, 0);
    TimeLog2(name, "Function", 0);
    ImageLog("wrpGetLayoutAndAllText", image, 3);
    if (page == nullptr || image == nullptr) {
        ErrorLog(name, 0, "parameter is NULL!");
        return WRP_ERR_ARGUMENT;
    }
    if (!LoaderComplete()) {
        ErrorLog(name, 0, "uninitialize engine(TNOCR)");
        return WRP_ERR_OWN_LOADER;
    }
    _KELVAIMG copy{};
    if (const int rc = CopyKELVAimg(image, &copy); rc != 0) {
        ErrorLog(name, rc, "CopyKELVAimg failed!");
        return rc;
    }
    auto finish = [&](int32_t rc) {
        std::free(copy.pData);
        TimeLog2(name, "Function", 1);
        TraceLog(name, 1);
        return rc;
    };
    if (copy.nDepth == 1 && copy.nXReso >= 551 && copy.nXReso <= 1249) {
        if (const int rc = BWBMP2GrayBMP(&copy); rc != 0) {
            ErrorLog(name, rc, "BWBMP2GrayBMP failed!");
            return finish(rc);
        }
    } else if (copy.nDepth != 1 && copy.nXReso > 550 && IPPModuleLoadForLong() == 0) {
        if (const int rc = ResizepbyImg(&copy, &copy, 300, nullptr); rc != 0) {
            ErrorLog(name, rc, "ResizepbyImg failed!");
            return finish(rc);
        }
    }
    uint8_t* bitmap = nullptr;
    if (const int rc = KELVAImg2BMPData(&copy, &bitmap, _OcrRect{0, 0, copy.nWidth - 1, copy.nHeight - 1});
        rc != 0) {
        ErrorLog(name, rc, "KELVAImg2BMPData failed!");
        return finish(rc);
    }
    if (const int32_t rc = StartInThreadsLanguage(); rc != WRP_OK) {
        std::free(bitmap);
        return finish(rc);
    }
    void* layout = nullptr;
    const int32_t answer = Loader<ocrloader_ExecRecognition_t>(kLoaderExecRecognition)(bitmap, &layout, 0);
    int32_t rc = WRP_OK;
    if (answer == 0 && layout != nullptr) {
        if (!TNOCR2QUELTOCR(layout, image, page)) {
            ErrorLog(name, 0, "TNOCR2QUELTOCR failed!");
            rc = WRP_ERR_OWN_RESULT;
        }
    } else if ((answer & 0xFFFF) == 8) {
        rc = WRP_OK; // nothing found: the page stays as it was
    } else {
        ErrorLog(name, (answer & 0xFFFF) == 3 ? 3 : 13, "ExecRecognition failed!");
        rc = WRP_ERR_OWN_ENGINE;
    }
    if (layout != nullptr) Loader<ocrloader_FreeRecogResult_t>(kLoaderFreeRecogResult)(layout);
    std::free(bitmap);
    return finish(rc);
}

bool TNOCR2QUELTOCR(const void* structure, const _KELVAIMG* image, _OcrPageResults* page) {
    if (structure == nullptr || image == nullptr || page == nullptr) {
        ErrorLog("TNOCR2QUELTOCR", 0, "param error");
        return false;
    }
    *page = _OcrPageResults{};
    page->rect = _OcrRect{0, 0, image->nWidth - 1, image->nHeight - 1};
    page->resolution = image->nYReso;
    page->language = m_recogLangID_TNOCR;
    page->engineKind = 1;
    const auto domainCount = layout::Read<uint32_t>(structure, layout::kDomainCount);
    const auto* const* domains = layout::Read<const uint8_t* const*>(structure, layout::kDomainList);
    if (domainCount == 0 || domains == nullptr) {
        SystemLog("LPVUMOOCR_LAYOUT_STRUCTURE has no domain");
        return true;
    }
    page->arrayBlockResults =
        static_cast<_OcrBlockResults*>(std::calloc(domainCount, sizeof(_OcrBlockResults)));
    if (page->arrayBlockResults == nullptr) {
        ErrorLog("TNOCR2QUELTOCR", 0, "Memory Alloc Error,lpOCR_Page->arrayBlockResults");
        return false;
    }
    const int scale = image->nXReso >= 551 && image->nXReso <= 1249 ? 2 : 1;
    uint32_t blocks = 0;
    for (uint32_t d = 0; d < domainCount; ++d) {
        const uint8_t* domain = domains[d];
        if (domain == nullptr) continue;
        const auto kind = layout::Read<int32_t>(domain, layout::kDomainKind);
        const auto count = layout::Read<uint32_t>(domain, layout::kDomainCharCount);
        const auto* const* chars = layout::Read<const uint8_t* const*>(domain, layout::kDomainChars);
        if ((kind != 0 && kind != 10) || count == 0 || chars == nullptr) continue;
        uint32_t ends = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (chars[i] == nullptr) continue;
            const auto code = layout::Read<uint16_t>(chars[i], layout::kCharPairs);
            if (code == 10 || code == 11 || code == 0xFFFE) ++ends;
        }
        if (ends == 0 || ends == count) continue;
        const bool vertical = layout::Read<uint8_t>(domain, layout::kDomainVertical) == 1;
        std::vector<_OcrLineResults> lines;
        if (!ConvertDomain(domain, scale, page->language, page->resolution, vertical, lines)) {
            for (_OcrLineResults& l : lines)
                wrpDelResText(&l);
            page->blockCount = blocks;
            return false;
        }
        if (lines.empty()) continue;
        _OcrBlockResults& b = page->arrayBlockResults[blocks];
        b.direction = vertical ? 2 : 0;
        b.rect = EngineRect(domain, layout::kDomainRect, scale);
        b.arrayLineResults =
            static_cast<_OcrLineResults*>(std::calloc(lines.size(), sizeof(_OcrLineResults)));
        if (b.arrayLineResults == nullptr) {
            ErrorLog("TNOCR2QUELTOCR", 0, "Memory Alloc Error,pBlock[nValidBlockCnt].arrayLineResults");
            for (_OcrLineResults& l : lines)
                wrpDelResText(&l);
            page->blockCount = blocks;
            return false;
        }
        std::copy(lines.begin(), lines.end(), b.arrayLineResults);
        b.lineCount = int32_t(lines.size());
        page->blockCount = ++blocks;
    }
    return true;
}

int ConvertColorOrderColor(uint8_t* pixels, int width, int height, int bytesPerLine) {
    if (pixels == nullptr) return WRP_ERR_IMAGE;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = pixels + size_t(y) * bytesPerLine + size_t(x) * 3;
            std::swap(p[0], p[2]);
        }
    return 0;
}

int ConvertColorOrderBW(uint8_t* pixels, int width, int height, int bytesPerLine) {
    if (pixels == nullptr) return WRP_ERR_IMAGE;
    if (width <= 0) return 0;
    const int bytes = std::max(1, (width + 7) / 8);
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < bytes; ++b)
            pixels[size_t(y) * bytesPerLine + b] = uint8_t(~pixels[size_t(y) * bytesPerLine + b]);
    return 0;
}

} // namespace ocrhub
