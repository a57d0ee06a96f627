// Decisions of light word extraction that work on a recognised result alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colour/securitymark/SecurityMark.h"
#include "forms/extractword/ExtLight.h"
#include "forms/extractword/ExtResult.h"
#include "forms/extractword/ExtWord.h"
#include "regions/slant/SlantOcr.h"

namespace {

bool isLatin(uint16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x8260 && c <= 0x8279) ||
           (c >= 0x8281 && c <= 0x829A);
}

// The distance of a character's first candidate, kept beside its code.
uint32_t distanceOf(const tagCharColor* c) {
    return c->real;
}

VUMOOCR_AREA unite(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

extern "C" {

int32_t decideAlphabets(const VUMOOCR_LAYOUT_STRUCTURE* result) {
    int32_t total = 0, latin = 0;
    for (uint32_t i = 0; result && i < result->charCount; ++i) {
        const uint16_t c = result->chars[i]->code;
        if (c == 0x20 || c == 0x8140) continue;
        ++total;
        latin += isLatin(c);
    }
    return total > 3 && latin * 100 / total > 65 ? 1 : 0;
}

int32_t extWordCheckChar(VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD* group) {
    bool hasL = false;
    for (int32_t i = 0; group && i < group->itemCount && !hasL; ++i)
        hasL = group->items[i].keyword && std::strchr(group->items[i].keyword, 0x4C);
    if (!hasL) return group ? group->itemCount : 0;
    static const uint16_t kOnes[] = {'1', 'I', 'l', 0x8250, 0x8268, 0x828C};
    static const uint16_t kLows[] = {0x8151, 0x815D, 0x817C, '_', '-'};
    const auto in = [](uint16_t c, const auto& list) {
        for (uint16_t x : list)
            if (x == c) return true;
        return false;
    };
    for (uint32_t l = 0; l < result->domainCount; ++l) {
        tagDomainColor* d = result->domains[l];
        if (!d || d->charCount <= 3) continue;
        for (uint32_t k = 0; k + 1 < d->charCount; ++k) {
            tagCharColor* x = d->chars[k];
            tagCharColor* y = d->chars[k + 1];
            if (!x || !y) continue;
            if (in(x->code, kOnes) && in(y->code, kLows)) {
                const int32_t upper =
                    x->imageArea.top + 2 * (int32_t(x->imageArea.bottom) - x->imageArea.top) / 3;
                if (upper < (int32_t(y->imageArea.top) + y->imageArea.bottom) / 2) {
                    y->moreCands[0].code = 0x826B;
                    y->imageArea.top = x->imageArea.top;
                }
            } else if ((x->code == 'l' || x->code == 'I') && !isLatin(x->moreCands[1].code) &&
                       x->moreCands[0].code != 'L') {
                x->moreCands[1].code = 'L';
            }
        }
    }
    return int32_t(result->domainCount);
}

int32_t decideMarkAndSlant(int32_t scale, int32_t line, const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t h,
                           int32_t w, VUMOOCR_AREA* mark, uint32_t* meanAttribute, uint32_t* meanDistance,
                           int32_t* markFlag) {
    *mark = VUMOOCR_AREA{};
    *meanAttribute = *meanDistance = 0;
    *markFlag = 0;
    if (scale == 0 || line < 0 || uint32_t(line) >= result->domainCount) return 0;
    const tagDomainColor* d = result->domains[line];
    const uint32_t n = d->charCount;
    uint64_t distances = 0, attributes = 0;
    for (uint32_t i = 0; i < n; ++i) {
        distances += distanceOf(d->chars[i]);
        attributes += uint32_t(d->chars[i]->attribute);
    }
    const uint32_t a = n ? uint32_t(distances / n) : 0;
    *meanAttribute = n ? uint32_t(attributes / n) : 0;
    const bool slant = (distances >= 1400ull * n || attributes <= 800ull * n ||
                        (distances >= 1200ull * n && h < 100 && attributes <= 840ull * n)) &&
                       h + h / 2 < w;
    std::vector<const tagCharColor*> run;
    VUMOOCR_AREA box{};
    for (uint32_t i = 0; i < n; ++i) {
        const tagCharColor* c = d->chars[i];
        const VUMOOCR_AREA& r = c->imageArea;
        const bool bad = distanceOf(c) >= 1100;
        if (!run.empty() && !bad) {
            const int32_t bw = box.right - box.left + 1, bh = box.bottom - box.top + 1;
            if (run.size() == 1 && bw * 2 < bh * 3) {
                run.clear();
                continue;
            }
            if (c->code < 0x80 && int32_t(r.left) <= int32_t(box.right) + 1) {
                run.push_back(c);
                box = unite(box, r);
                *markFlag = 1;
                continue;
            }
            break;
        }
        if (int32_t(r.bottom) - r.top > 150) break;
        if (!bad) continue;
        if (run.empty()) {
            box = r;
        } else {
            box = unite(box, r);
            *markFlag = 1;
        }
        run.push_back(c);
    }
    if (!run.empty()) {
        VUMOOCR_AREA m = run[0]->imageArea;
        uint64_t sum = distanceOf(run[0]);
        for (size_t k = 1; k < run.size(); ++k) {
            const VUMOOCR_AREA u = unite(m, run[k]->imageArea);
            if (u.right - u.left > 1000) break;
            m = u;
            sum += distanceOf(run[k]);
        }
        *mark = m;
        *meanDistance = uint32_t(sum / run.size());
    } else if (slant) {
        *mark = d->area;
        *meanDistance = a;
    }
    return slant ? 1 : 0;
}

double ext_CorrectSlantDegree(double degree) {
    if (degree < 0) return -ext_CorrectSlantDegree(-degree);
    if (degree < 5) return 5;
    if (degree < 17) return std::min(degree + 5, 17.0);
    return degree;
}

int32_t compareDist(const void* a, const void* b) {
    uint16_t x = 0, y = 0;
    std::memcpy(&x, static_cast<const uint8_t*>(a) + 2, 2);
    std::memcpy(&y, static_cast<const uint8_t*>(b) + 2, 2);
    return int32_t(x) - int32_t(y);
}

} // extern "C"

namespace {

// Below this many characters the page is recognised as well before the search.
constexpr uint32_t kEnoughCharacters = 1500;

// The slant-code inputs of light extraction.
struct SlantInputs {
    const VUMOOCR_BITMAP* holder;
    int32_t scale;
    HDC dc;
    HBITMAP bitmap;
    int32_t markValue;
    int32_t mode;
};

uint16_t roundedUp(uint16_t v, int32_t s) {
    return uint16_t((int32_t(v) + s - 1) / s);
}

// The slant and security-mark treatment of the result's badly read lines (only with a holder).
// always: the slant correction runs whatever the mode is (the given-result form). *found is set
// when a mark was read. The outcome is the word of the page-wide mark search; the line loop's
// failures end only the loop.
int32_t slantAndMarks(const SlantInputs& in, const VUMOOCR_RECOGNIZE_PARAM* param, int32_t resolution,
                      VUMOOCR_LAYOUT_STRUCTURE*& result, bool always, int32_t* found) {
    *found = 0;
    if (!in.holder || in.mode < 0) return 0;
    const int32_t s = in.scale > 0 ? in.scale : 1;
    const int32_t R = resolution > 0 ? resolution : 1;
    int32_t holderHeight = 1;
    if (in.holder->bitmapInfo) {
        const int32_t h = in.holder->bitmapInfo->bmiHeader.biHeight;
        holderHeight = std::max(1, h < 0 ? -h : h);
    }
    const int32_t rows = result->textImage ? int32_t(result->textImage->rows) : 0;
    const int32_t k = (rows + 1) / holderHeight / s;
    double D = 0;
    const uint32_t lines = result->domainCount;
    for (uint32_t j = 0; j < lines && j < result->domainCount; ++j) {
        const tagDomainColor* line = result->domains[j];
        if (!line) continue;
        const VUMOOCR_AREA a = line->area;
        const int32_t h = ((int32_t(a.bottom) - a.top) * 400 + 400) / R;
        const int32_t w = ((int32_t(a.right) - a.left) * 400 + 400) / R;
        if (h >= 230) continue;
        const VUMOOCR_AREA scaled{uint16_t(a.left / s), uint16_t(a.top / s), roundedUp(a.right, s),
                                  roundedUp(a.bottom, s)};
        VUMOOCR_AREA mark{};
        uint32_t meanAttribute = 0, meanDistance = 0;
        int32_t M = 0;
        const int32_t F =
            decideMarkAndSlant(s, int32_t(j), result, h, w, &mark, &meanAttribute, &meanDistance, &M);
        if (in.mode == 1 && F) {
            double measured = 0;
            if (sla_SlantDegree(in.holder, &scaled, &measured) != 0) break;
            D = measured;
        }
        if (std::fabs(D) < 8.8 && M) {
            if (SecurityMarkExtraction(M, F, int(meanDistance), int(meanAttribute), param, int(j), k, &mark,
                                       in.markValue, 0, found, result) != 0)
                break;
        }
        if ((always || in.mode != 0) && h < 100 && F && std::fabs(D) >= 2 && std::fabs(D) <= 30) {
            D = ext_CorrectSlantDegree(D);
            sla_OcrSlant2(in.holder, param, &scaled, s, in.dc, in.bitmap, D, 1, 2, 1, 0, &result);
            if (std::fabs(D) >= 2 && std::fabs(D) <= 30 && h + h / 2 < w)
                sla_OcrSlant2(in.holder, param, &scaled, s, in.dc, in.bitmap, D, 1, 4, 2, 1, &result);
        }
    }
    return SecurityMarkExtraction2(in.holder, param, s, 0, result);
}

// The steps after recognition shared by both forms: L readings, completion of a thin page, the
// search and the copies of the found characters.
int32_t searchResult(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                     VUMOOCR_LAYOUT_STRUCTURE*& result, EXT_KEYWORD* groups, int32_t count, uint32_t n,
                     int32_t slantMode, bool markFound) {
    if (slantMode >= 0 && groups && count > 0) extWordCheckChar(result, &groups[0]);
    if (n < kEnoughCharacters && !markFound) {
        if (int32_t e = ext_MakeResult(handle, param, &result, nullptr, 0, 1)) return e;
        if (int32_t e = ext_AddRow(result, n)) return e;
        for (int32_t g = 0; groups && g < count; ++g)
            for (int32_t i = 0; groups[g].items && i < groups[g].itemCount; ++i)
                groups[g].items[i].label_option = 1;
    }
    const VUMOOCR_BITMAP& page = **handle;
    int32_t e =
        extract_word(page.resolution, page.area, page.areas, page.areaCount, result, groups, count, n);
    if (!e) e = ext_copy_char_info(groups, count);
    return e;
}

int32_t setKinds(EXT_KEYWORD* groups, int32_t count) {
    for (int32_t g = 0; groups && g < count; ++g)
        if (int32_t e = ext_SetItemModeLanguage(groups[g].items, groups[g].itemCount)) return e;
    return 0;
}

} // namespace

extern "C" {

int32_t extract_word_from_string(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                 VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups, int32_t count,
                                 const VUMOOCR_BITMAP* holder, int32_t scale, HDC dc, HBITMAP bitmap,
                                 int32_t markValue, int32_t slantMode) {
    if (!result) return 3;
    if (!handle || !*handle) return 0x20002;
    if (int32_t e = ext_DeleteEquivalentCharacter(result)) return e;
    if (int32_t e = setKinds(groups, count)) return e;
    const uint32_t n = result->charCount;
    int32_t found = 0;
    VUMOOCR_LAYOUT_STRUCTURE* r = result;
    if (int32_t e = slantAndMarks({holder, scale, dc, bitmap, markValue, slantMode}, param,
                                  (*handle)->resolution, r, true, &found))
        return e;
    return searchResult(handle, param, r, groups, count, n, slantMode, found != 0);
}

int32_t extract_word_light(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param, EXT_KEYWORD* groups,
                           int32_t count, const VUMOOCR_BITMAP* holder, int32_t scale, HDC dc, HBITMAP bitmap,
                           int32_t markValue, int32_t slantMode, int32_t segmentation) {
    if (!handle || !*handle) return 0x20002;
    if (int32_t e = setKinds(groups, count)) return e;
    VUMOOCR_LAYOUT_STRUCTURE* result = nullptr;
    struct Working {
        VUMOOCR_LAYOUT_STRUCTURE*& r;
        ~Working() { ext_FreeResult(r); }
    } working{result};
    if (int32_t e = ext_Segment4Text(0, handle, param, &result, segmentation)) return e;
    if (int32_t e = ext_DeleteEquivalentCharacter(result)) return e;
    const uint32_t n = result->charCount;
    int32_t found = 0;
    if (int32_t e = slantAndMarks({holder, scale, dc, bitmap, markValue, slantMode}, param,
                                  (*handle)->resolution, result, false, &found))
        return e;
    return searchResult(handle, param, result, groups, count, n, slantMode, found != 0);
}

int32_t vumo_ocr_extract_word_light(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                    EXT_KEYWORD* groups, int32_t count) {
    return extract_word_light(handle, param, groups, count, nullptr, 0, nullptr, nullptr, 0, 0, 10);
}

int32_t extract_character_string(VUMOOCR_BITMAP** handle, VUMOOCR_RECOGNIZE_PARAM* param,
                                 VUMOOCR_LAYOUT_STRUCTURE** result, uint32_t* charCount, int32_t* latin,
                                 int32_t segmentation) {
    if (!result) return 0x20002;
    *result = nullptr;
    if (int32_t e = ext_Segment4Text(1, handle, param, result, segmentation)) return e;
    const int32_t isLatin = decideAlphabets(*result);
    if (latin) *latin = isLatin;
    if (isLatin) {
        ext_FreeResult(*result);
        *result = nullptr;
        // Latin text is read again with the Latin recogniser; the caller keeps the changed mode.
        param->dictionaryType = 0x1138C;
        if (int32_t e = ext_Segment4Text(1, handle, param, result, segmentation)) return e;
    }
    if (charCount) *charCount = (*result)->charCount;
    return 0;
}

} // extern "C"
