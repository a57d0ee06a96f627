#include "RegionRecog.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

int32_t g_refCount = 0;
RegionRecogEngine g_extOcr{nullptr, nullptr};

bool initialised() {
    return g_extOcr.refCount != nullptr;
}

// Both parameter records the engine hands over (the area's and the page's) keep the dictionary-type
// mask as a 32-bit value at the same place.
static_assert(offsetof(VUMOOCR_PARAM, category) == offsetof(VUMOOCR_RECOGNIZE_PARAM, dictionaryType));
uint32_t dictionaryMask(const void* param) {
    uint32_t mask = 0;
    if (param)
        std::memcpy(&mask, static_cast<const unsigned char*>(param) + offsetof(VUMOOCR_PARAM, category),
                    sizeof mask);
    return mask;
}

uint16_t scaleDown(int32_t v, int32_t to, int32_t from) {
    return static_cast<uint16_t>(static_cast<int64_t>(v) * to / from);
}

// A rectangle read at resolution `from` in page pixels at `to`; an all-zero rectangle stays.
void scaleBack(VUMOOCR_AREA& a, int32_t to, int32_t from) {
    if (!a.left && !a.top && !a.right && !a.bottom) return;
    a.left = scaleDown(a.left, to, from);
    a.top = scaleDown(a.top, to, from);
    a.right =
        static_cast<uint16_t>(std::max<int64_t>((static_cast<int64_t>(a.right) + 1) * to / from - 1, 0));
    a.bottom =
        static_cast<uint16_t>(std::max<int64_t>((static_cast<int64_t>(a.bottom) + 1) * to / from - 1, 0));
}

bool overlaps(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool within1(uint16_t a, uint16_t b) {
    return a >= b ? a - b <= 1 : b - a <= 1;
}

// The text image built from the page when the caller has none, released with its owner.
struct PageTextImage {
    VUMOOCR_IMAGE image{};
    uint8_t* buffer = nullptr;
    ~PageTextImage() { GR_FREE(buffer); }
};

int32_t buildTextImage(const VUMOOCR_PAGE* page, PageTextImage& out) {
    const BITMAPINFO* dib = page->bitmap->bitmapInfo;
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    const int32_t resolution = page->bitmap->resolution;
    TEXTIMG_PARA para{};
    unsigned width = 0, height = 0, size = 0;
    const unsigned rows =
        static_cast<unsigned>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
    if (const int r = vumo_ocr_ExtractTextPara(static_cast<unsigned>(resolution), h.biWidth, rows, &para,
                                               &width, &height, &size))
        return r;
    if (height == 0 || width == 0) return kRegionArgument;
    uint8_t* swapped = SwapOrder(dib);
    if (!swapped) return kRegionNoMemory;
    out.buffer = static_cast<uint8_t*>(GR_CALLOC(size, 1));
    if (!out.buffer) {
        FreeBITMAPINFOUtilBuffer(swapped);
        return kRegionNoMemory;
    }
    const uint32_t r = vumo_ocr_BitmapToTextImg(&h, swapped, 0, out.buffer, para);
    FreeBITMAPINFOUtilBuffer(swapped);
    if (r) return static_cast<int32_t>(r);
    out.image.resolution = static_cast<uint16_t>(resolution * para.expand);
    out.image.rowBytes = static_cast<uint16_t>(size / height);
    out.image.rows = static_cast<uint16_t>(height);
    out.image.bits = out.buffer;
    out.image.area = VUMOOCR_AREA{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
    return 0;
}

// The record that replaces an earlier character: the reading's candidates, confidence and
// rectangles; the domain reference of the run it replaces.
tagCharColor fromReading(const VUMOOCR_CHAR& c, const tagCharColor& replaced) {
    tagCharColor k{};
    k.owner = replaced.owner;
    k.code = c.cand[0].code;
    k.real = c.cand[0].distance;
    std::memcpy(k.moreCands, c.cand + 1, sizeof k.moreCands);
    k.attribute = c.certainty;
    k.imageArea = c.rect;
    k.recogArea = c.rect2;
    return k;
}

// One word read again into `fresh` (page pixels); 0 with nothing for a word the engine finds no
// text in, else the engine's code.
int32_t readWord(const VUMOOCR_RECOG_WORD& word, const VUMOOCR_IMAGE& image, int32_t pageResolution,
                 const uint16_t* codes, int32_t codeCount, uint32_t mask, std::vector<VUMOOCR_CHAR>& fresh) {
    fresh.clear();
    const int32_t t = image.resolution, p = pageResolution;
    VUMOOCR_AREA area{scaleDown(word.left, t, p), scaleDown(word.top, t, p), scaleDown(word.right, t, p),
                      scaleDown(word.bottom, t, p)};
    area.right = static_cast<uint16_t>(std::min<int32_t>(area.right, image.rowBytes * 8 - 1));
    area.bottom = static_cast<uint16_t>(std::min<int32_t>(area.bottom, image.rows - 1));
    if (area.left > area.right || area.top > area.bottom) return 0;

    VUMOOCR_IMAGE img = image;
    img.area = area;
    std::vector<VUMOOCR_AREA> clipped;
    if (image.outAreas && image.outAreaCount) {
        for (uint16_t i = 0; i < image.outAreaCount; ++i) {
            const VUMOOCR_AREA& o = image.outAreas[i];
            const VUMOOCR_AREA c{std::max(o.left, area.left), std::max(o.top, area.top),
                                 std::min(o.right, area.right), std::min(o.bottom, area.bottom)};
            if (c.left <= c.right && c.top <= c.bottom) clipped.push_back(c);
        }
        img.outAreas = clipped.empty() ? nullptr : clipped.data();
        img.outAreaCount = static_cast<uint16_t>(clipped.size());
    }
    VUMOOCR_PARAM param{};
    param.mode = 0;
    param.category = (mask & 0x1380u) | 0x210000u;
    param.postProcess = 0;
    param.callback = nullptr;

    VUMOOCR_RESULT_SIZE size{};
    const uint32_t r =
        vumo_ocr_text3_rgn(&size, nullptr, codes, static_cast<uint16_t>(codeCount), img, param);
    if (r == 3 || r == 8) return 0;
    if (r) return static_cast<int32_t>(r);
    if (size.charCount == 0) return 0;
    VUMOOCR_RESULT result{};
    result.charCount = size.charCount;
    result.chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(size.charCount, sizeof(VUMOOCR_CHAR)));
    if (!result.chars) return kRegionNoMemory;
    const uint32_t got = vumo_ocr_result(&result);
    if (got == 0 && result.charCount > 1) {
        // The final record ends the text and is not a character.
        fresh.assign(result.chars, result.chars + std::min<uint16_t>(result.charCount, size.charCount) - 1);
    }
    GR_FREE(result.chars);
    if (got) return static_cast<int32_t>(got);
    for (VUMOOCR_CHAR& c : fresh) {
        scaleBack(c.rect, p, t);
        scaleBack(c.rect2, p, t);
    }
    return 0;
}

int32_t recWord(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage, const void* param,
                const uint16_t* codes, int32_t codeCount, VUMOOCR_RECOG_REGION* region, tagCharColor** chars,
                int32_t* count) {
    const auto* domain = static_cast<const tagDomainColor*>(region->domain);
    if (!domain || !page || !page->bitmap || page->bitmap->resolution <= 0) return kRegionArgument;
    const int32_t total = static_cast<int32_t>(domain->charCount);
    if (total < 0 || (total > 0 && !domain->chars)) return kRegionArgument;
    for (int32_t i = 0; i < total; ++i)
        if (!domain->chars[i]) return kRegionArgument;

    PageTextImage built;
    if (!textImage) {
        if (!page->bitmap->bitmapInfo) return kRegionNoMemory;
        if (const int32_t r = buildTextImage(page, built)) return r;
        textImage = &built.image;
    }
    if (textImage->resolution == 0 || textImage->rowBytes == 0 || textImage->rows == 0 || !textImage->bits)
        return kRegionArgument;

    std::vector<tagCharColor> work;
    work.reserve(static_cast<size_t>(total));
    for (int32_t i = 0; i < total; ++i)
        work.push_back(*domain->chars[i]);
    std::vector<VUMOOCR_RECOG_WORD> words(region->words, region->words + region->wordCount);
    const uint32_t mask = dictionaryMask(param);
    const int32_t pageResolution = page->bitmap->resolution;

    std::vector<VUMOOCR_CHAR> fresh;
    for (size_t w = 0; w < words.size(); ++w) {
        // The handed-over word, checked against the handed-over list before anything is read.
        const VUMOOCR_RECOG_WORD& given = region->words[w];
        const int32_t first = given.firstChar, n = given.charCount;
        if (first < 0 || n < 0 || first > total || n > total - first) continue;
        if (const int32_t r = readWord(given, *textImage, pageResolution, codes, codeCount, mask, fresh))
            return r;
        if (n == 0 || fresh.empty()) continue;
        if (!regionrecog::checkRecogResult(fresh.data(), int32_t(fresh.size()), domain->chars, first, n))
            continue;
        regionrecog::changeCharCand(fresh.data(), int32_t(fresh.size()), domain->chars, first, n);
        regionrecog::keepWordWhole(fresh, domain->chars, first, n);
        if (fresh.empty()) continue;

        // The run of the word in the working list, where the words before it have moved it.
        const int32_t at = words[w].firstChar;
        if (at < 0 || static_cast<size_t>(at) + static_cast<size_t>(n) > work.size()) continue;
        const tagCharColor replaced = work[static_cast<size_t>(at)];
        const int32_t diff = int32_t(fresh.size()) - n;
        if (diff != 0) {
            work.erase(work.begin() + at, work.begin() + at + n);
            work.insert(work.begin() + at, fresh.size(), tagCharColor{});
            words[w].charCount = static_cast<int16_t>(fresh.size());
            for (size_t later = w + 1; later < words.size(); ++later)
                if (words[later].charCount > 0) words[later].firstChar += diff;
        }
        for (size_t i = 0; i < fresh.size(); ++i)
            work[static_cast<size_t>(at) + i] = fromReading(fresh[i], replaced);
    }

    auto* out = static_cast<tagCharColor*>(GR_CALLOC(std::max<size_t>(work.size(), 1), sizeof(tagCharColor)));
    if (!out) return kRegionNoMemory;
    if (!work.empty()) std::memcpy(out, work.data(), work.size() * sizeof(tagCharColor));
    *chars = out;
    *count = static_cast<int32_t>(work.size());
    return 0;
}

} // namespace

namespace regionrecog {

bool isNotMojiCode(uint16_t code) {
    return code == 10 || code == 11 || code == 12 || code == 32 || code >= 0xFFFD;
}

bool ccc_checkcharcand(uint16_t code, int32_t confidence) {
    const bool digit = (code >= 0x30 && code <= 0x39) || (code >= 0x824F && code <= 0x8258);
    return digit && confidence >= 900;
}

bool beyondWordClasses(uint16_t code, int32_t confidence) {
    if (confidence < 800 || isNotMojiCode(code) || code == 0x8140) return false;
    const bool halfKana = code >= 0xA1 && code <= 0xDF;
    const bool wideLetterOrDigit = code >= 0x824F && code <= 0x829A;
    return halfKana || (code >= 0x8140 && !wideLetterOrDigit);
}

void keepWordWhole(std::vector<VUMOOCR_CHAR>& fresh, tagCharColor* const* chars, int32_t first,
                   int32_t count) {
    // A character with a place in the line; a reject (0xFFFD) holds one too.
    auto real = [](uint16_t code, const VUMOOCR_AREA& r) {
        return (code == 0xFFFD || !isNotMojiCode(code)) && code != 0x8140 && !(r.left == 0 && r.right == 0);
    };
    auto within = [](const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
        return inner.left + 1 >= outer.left && inner.right <= outer.right + 1;
    };
    auto earlier = [&](int32_t i) {
        const tagCharColor& old = *chars[i];
        VUMOOCR_CHAR k{};
        k.cand[0] = {old.code, old.real};
        std::memcpy(k.cand + 1, old.moreCands, sizeof old.moreCands);
        k.certainty = old.attribute;
        k.rect = old.imageArea;
        k.rect2 = old.recogArea;
        return k;
    };
    // How many new characters lie inside each earlier character's box.
    // (A piece may stand out of its letter's box by a little: the word's reading cuts the ink anew.)
    auto piece = [](const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
        return inner.left + 3 >= outer.left && inner.right <= outer.right + 3;
    };
    std::vector<int32_t> pieces(static_cast<size_t>(count), 0);
    for (const VUMOOCR_CHAR& c : fresh)
        for (int32_t i = first; i < first + count && real(c.cand[0].code, c.rect); ++i)
            if (real(chars[i]->code, chars[i]->imageArea) && piece(c.rect, chars[i]->imageArea))
                ++pieces[static_cast<size_t>(i - first)];

    // The kana, kanji and full-width signs the engine pulled in at the ends of the word, before its
    // first and after its last letter or digit: the narrowed dictionary can only read them as letters
    // or signs, while between letters a doubtful one is more likely a letter read wrong.
    auto japanese = [](uint16_t code) {
        return (code >= 0xA1 && code <= 0xDF) ||
               (code >= 0x8140 && !(code >= 0x824F && code <= 0x829A) && code < 0xFFFD);
    };
    std::vector<bool> atEnd(static_cast<size_t>(count), false);
    for (int32_t i = first;
         i < first + count && (!real(chars[i]->code, chars[i]->imageArea) || japanese(chars[i]->code)); ++i)
        atEnd[static_cast<size_t>(i - first)] = true;
    for (int32_t i = first + count - 1;
         i >= first && (!real(chars[i]->code, chars[i]->imageArea) || japanese(chars[i]->code)); --i)
        atEnd[static_cast<size_t>(i - first)] = true;

    std::vector<VUMOOCR_CHAR> kept;
    kept.reserve(fresh.size() + static_cast<size_t>(count));
    int32_t placed = first - 1; // the last earlier character put back
    for (const VUMOOCR_CHAR& c : fresh) {
        if (!real(c.cand[0].code, c.rect)) {
            kept.push_back(c);
            continue;
        }
        // A new character reaching into one of those stays out; they stay.
        std::vector<int32_t> ends;
        for (int32_t i = first; i < first + count; ++i)
            if (atEnd[static_cast<size_t>(i - first)] && real(chars[i]->code, chars[i]->imageArea) &&
                chars[i]->imageArea.left <= c.rect.right && c.rect.left <= chars[i]->imageArea.right)
                ends.push_back(i);
        if (!ends.empty()) {
            // With any earlier character the new one covers whole.
            for (int32_t i = first; i < first + count; ++i)
                if (real(chars[i]->code, chars[i]->imageArea) && within(chars[i]->imageArea, c.rect) &&
                    std::find(ends.begin(), ends.end(), i) == ends.end())
                    ends.push_back(i);
            std::sort(ends.begin(), ends.end());
            for (int32_t i : ends)
                if (i > placed) kept.push_back(earlier(i)), placed = i;
            continue;
        }
        // One new character over two or more earlier ones: the earlier ones stay.
        std::vector<int32_t> merged;
        for (int32_t i = first; i < first + count; ++i)
            if (real(chars[i]->code, chars[i]->imageArea) && within(chars[i]->imageArea, c.rect))
                merged.push_back(i);
        if (merged.size() >= 2) {
            for (int32_t i : merged)
                if (i > placed) kept.push_back(earlier(i)), placed = i;
            continue;
        }
        int32_t inside = -1;
        const int32_t centre = (c.rect.left + c.rect.right) / 2;
        for (int32_t i = first; i < first + count && inside < 0; ++i)
            if (real(chars[i]->code, chars[i]->imageArea) && chars[i]->imageArea.left <= centre &&
                centre <= chars[i]->imageArea.right)
                inside = i;
        if (inside < 0) {
            kept.push_back(c);
            continue;
        }
        const tagCharColor& old = *chars[inside];
        // A half-width sign in the box of a kana, a kanji or a full-width sign is the narrowed
        // dictionary's nearest shape ("-" for the long vowel mark, "+" for to, "," for a small a),
        // not a reading of it.
        const uint16_t read = c.cand[0].code;
        const bool halfSign =
            (read >= 0xA1 && read <= 0xDF) || (read > 0x20 && read < 0x7F && !std::isalnum(read));
        const bool wideLetterOrDigit = old.code >= 0x824F && old.code <= 0x829A;
        const bool narrowForm = halfSign && old.code >= 0x8140 && !wideLetterOrDigit;
        // That, a confident character the narrowed reading cannot hold, or one character the word's
        // reading cut into pieces inside its box, stays as the line's reading had it.
        if (beyondWordClasses(old.code, old.attribute) || narrowForm ||
            pieces[static_cast<size_t>(inside - first)] >= 2) {
            // With any earlier character the new one also covers whole.
            merged.push_back(inside);
            std::sort(merged.begin(), merged.end());
            for (int32_t i : merged)
                if (i > placed) kept.push_back(earlier(i)), placed = i;
            continue;
        }
        VUMOOCR_CHAR k = c;
        // Letters whose capital differs from the small one in size only keep the case the line gave
        // them, and a tall stroke stays l or I as the line read it: read alone, a word has no line to
        // measure them against.
        const uint16_t a = old.code, b = c.cand[0].code;
        const bool sameBox = within(c.rect, old.imageArea) && within(old.imageArea, c.rect);
        const bool caseOnly = a < 0x80 && b < 0x80 && a != b && std::isalpha(a) && (a | 0x20) == (b | 0x20) &&
                              std::strchr("cosuvwxz", a | 0x20);
        const bool tallStroke = (a == 'l' && b == 'I') || (a == 'I' && b == 'l');
        if (sameBox && (caseOnly || tallStroke)) {
            k.cand[0] = {old.code, old.real};
            k.certainty = old.attribute;
        }
        kept.push_back(k);
    }
    // A word gap stands between two letters or digits and is wider than twice the median gap between
    // them; read alone, a word without one would otherwise get a space at its widest letter gap.
    auto isSpace = [](uint16_t code) { return code == 32 || code == 0x8140; };
    auto alnum = [&](const VUMOOCR_CHAR& c) {
        return real(c.cand[0].code, c.rect) && c.cand[0].code < 0x80 && std::isalnum(c.cand[0].code);
    };
    // Two letters or digits the line's reading has side by side in the same boxes, with no space.
    auto sameAs = [&](const VUMOOCR_CHAR& c) {
        for (int32_t i = first; i < first + count; ++i)
            if (real(chars[i]->code, chars[i]->imageArea) && within(c.rect, chars[i]->imageArea) &&
                within(chars[i]->imageArea, c.rect))
                return i;
        return int32_t(-1);
    };
    auto lineReadTogether = [&](const VUMOOCR_CHAR& a, const VUMOOCR_CHAR& b) {
        const int32_t i = sameAs(a), k = sameAs(b);
        const auto latin = [](uint16_t code) { return code < 0x80 && std::isalnum(code); };
        return i >= 0 && k == i + 1 && latin(chars[i]->code) && latin(chars[k]->code);
    };
    std::vector<int32_t> gaps;
    for (size_t j = 1, last = 0; j < kept.size(); ++j) {
        if (!real(kept[j].cand[0].code, kept[j].rect)) continue;
        if (alnum(kept[last]) && alnum(kept[j]))
            gaps.push_back(int32_t(kept[j].rect.left) - int32_t(kept[last].rect.right) - 1);
        last = j;
    }
    int32_t median = 0;
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        median = std::max(gaps[gaps.size() / 2], 1);
    }
    fresh.clear();
    for (size_t j = 0; j < kept.size(); ++j) {
        if (isSpace(kept[j].cand[0].code) && !fresh.empty() &&
            real(fresh.back().cand[0].code, fresh.back().rect)) {
            size_t next = j + 1;
            while (next < kept.size() && isSpace(kept[next].cand[0].code))
                ++next;
            const bool wordGap =
                next < kept.size() && alnum(fresh.back()) && alnum(kept[next]) &&
                int32_t(kept[next].rect.left) - int32_t(fresh.back().rect.right) - 1 > 2 * median &&
                !lineReadTogether(fresh.back(), kept[next]);
            if (next < kept.size() && real(kept[next].cand[0].code, kept[next].rect) && !wordGap) {
                j = next - 1;
                continue;
            }
        }
        fresh.push_back(kept[j]);
    }
}

bool checkRecogResult(const VUMOOCR_CHAR* fresh, int32_t freshCount, tagCharColor* const* chars,
                      int32_t first, int32_t count) {
    bool freshMark = false;
    for (int32_t i = 0; i < freshCount && !freshMark; ++i)
        freshMark = fresh[i].cand[0].code == 63;
    if (!freshMark) return true;
    for (int32_t i = first; i < first + count; ++i)
        if (chars[i]->code == 63) return true;
    return false;
}

void changeCharCand(VUMOOCR_CHAR* fresh, int32_t freshCount, tagCharColor* const* chars, int32_t first,
                    int32_t count) {
    int32_t from = first;
    const int32_t end = first + count;
    for (int32_t k = 0; k < freshCount; ++k) {
        VUMOOCR_CHAR& c = fresh[k];
        if (isNotMojiCode(c.cand[0].code)) continue;
        for (int32_t i = from; i < end; ++i) {
            const tagCharColor& old = *chars[i];
            if (isNotMojiCode(old.code)) continue;
            if (old.imageArea.left > c.rect.right) break;
            if (!overlaps(old.imageArea, c.rect)) continue;
            from = i + 1;
            const VUMOOCR_AREA& a = old.imageArea;
            const VUMOOCR_AREA& b = c.rect;
            if (old.code != c.cand[0].code && within1(a.left, b.left) && within1(a.top, b.top) &&
                within1(a.right, b.right) && within1(a.bottom, b.bottom) &&
                ccc_checkcharcand(old.code, old.attribute)) {
                c.cand[0].code = old.code;
                c.cand[0].distance = old.real;
                c.certainty = old.attribute;
            }
            break;
        }
    }
}

} // namespace regionrecog

int32_t region_recog_init_extOcr(const void* init) {
    if (!init) return kRegionArgument;
    if (!initialised()) {
        g_extOcr.refCount = &g_refCount;
        g_refCount = 1;
    } else {
        ++g_refCount;
    }
    return kRegionOk;
}

int32_t region_recog_end_extOcr(void) {
    if (!initialised()) return kRegionOk;
    if (g_refCount < 2) {
        g_extOcr.refCount = nullptr;
        g_refCount = 0;
    } else {
        --g_refCount;
    }
    return kRegionOk;
}

int32_t region_recog_setParam(void) {
    return initialised() ? kRegionOk : kRegionNotInitialised;
}

int32_t region_recog_getParam(int32_t id, int32_t* value) {
    if (!initialised()) return kRegionNotInitialised;
    if (id == 1 && value) *value = 0;
    return kRegionOk;
}

int32_t region_recog_recWord(const VUMOOCR_PAGE* page, const VUMOOCR_IMAGE* textImage, const void* param,
                             const uint16_t* codes, int32_t codeCount, int32_t, VUMOOCR_RECOG_REGION* region,
                             tagCharColor** chars, int32_t* count) {
    if (!initialised()) return kRegionNotInitialised;
    if (!region || region->wordCount <= 0 || !region->words) return kRegionOk;
    if (!chars || !count) return kRegionArgument;
    try {
        return recWord(page, textImage, param, codes, codeCount, region, chars, count);
    } catch (const std::bad_alloc&) {
        return kRegionNoMemory;
    }
}

int32_t region_recog_initPage(void) {
    return initialised() ? kRegionOk : kRegionNotInitialised;
}
int32_t region_recog_endPage(void) {
    return initialised() ? kRegionOk : kRegionNotInitialised;
}
int32_t region_recog_addWordArea(void) {
    return initialised() ? kRegionOk : kRegionNotInitialised;
}
int32_t region_recog_recPage(void) {
    return initialised() ? kRegionOk : kRegionNotInitialised;
}
int32_t region_recog_getWord(void) {
    return kRegionOk;
}

RegionRecogEngine* region_recog_getEngine(void) {
    return &g_extOcr;
}

int32_t region_recog_freeWord(tagCharColor* chars) {
    if (chars) GR_FREE(chars);
    return kRegionOk;
}
