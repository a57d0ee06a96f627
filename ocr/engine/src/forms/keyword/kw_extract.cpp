// Keyword extraction over a page's characters: the keyword list run keyword by keyword (label
// words, number strings, pairs, dates and company names) with its result lines, the label
// characters admitted beside the page's own, and the bookkeeping of the lines appended.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "colour/recognize/ColourUtil.h"
#include "forms/keyword/KeyWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kMissing = 0x10000;
constexpr int32_t kNoMemory = 0x10001;

bool strictlyOverlap(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool sameRect(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool isLetter(uint16_t h) {
    return (h >= 0x8260 && h <= 0x8279) || (h >= 'A' && h <= 'Z') || (h >= 0x8281 && h <= 0x829A) ||
           (h >= 'a' && h <= 'z');
}

bool admits(const KW_KEYWORD& k, uint16_t h, bool sized) {
    if (k.accept_all[0] == 1) return true;
    for (int32_t i = 0; i < k.extra_count; ++i)
        if (k.extra_codes[i] == h) return true;
    for (int32_t w = 0; w < k.label_count; ++w)
        for (int32_t p = 0; p < k.label_words[w].pos_no; ++p)
            if (uint16_t(k.label_words[w].pos[p].code) == h) return true;
    const auto flag = [&](int c) { return k.flags[c][0] != 0; };
    if (flag(KW_CLASS_PER) && (h == 0x8143 || h == ',' || h == 0x8144 || h == '.')) return true;
    if (flag(KW_CLASS_HYP) && (h == 0x817C || h == '-')) return true;
    if (!sized) return false;
    if (flag(KW_CLASS_DAT) && (h == 0x944E || h == 0x8C8E || h == 0x93FA || h == 0x95BD || h == 0x90AC))
        return true;
    if (flag(KW_CLASS_YEN) && (h == 0x897E || h == 0x818F || h == 0x5C)) return true;
    if (flag(KW_CLASS_NUM) && _ismbcdigit(h)) return true;
    if (flag(KW_CLASS_ALP) && isLetter(h)) return true;
    if (flag(KW_CLASS_HRG) && _ismbchira(h)) return true;
    if (flag(KW_CLASS_KTK) && _ismbckata(h)) return true;
    if (flag(KW_CLASS_KJI) && (_ismbcl1(h) || _ismbcl2(h))) return true;
    return false;
}

// Appends pointers to a pointer list with a 32-bit count; the list is unchanged on failure.
template <typename T> bool appendPointers(T**& list, uint32_t& count, const std::vector<T*>& added) {
    if (added.empty()) return true;
    T** grown = static_cast<T**>(GR_CALLOC(size_t(count) + added.size(), sizeof(T*)));
    if (!grown) return false;
    for (uint32_t i = 0; i < count; ++i)
        grown[i] = list[i];
    for (size_t i = 0; i < added.size(); ++i)
        grown[count + i] = added[i];
    GR_FREE(list);
    list = grown;
    count += uint32_t(added.size());
    return true;
}

} // namespace

extern "C" {

int32_t SetDummyResult(VUMOOCR_LAYOUT_STRUCTURE* result, int32_t kind, int32_t n) {
    if (n <= 0) return 0;
    std::vector<tagDomainColor*> made;
    for (int32_t i = 0; i < n; ++i) {
        auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!d) {
            for (tagDomainColor* m : made)
                GR_FREE(m);
            return kNoMemory;
        }
        d->owner = result->root;
        d->kind = kind;
        made.push_back(d);
    }
    if (!appendPointers(result->domains, result->domainCount, made)) {
        for (tagDomainColor* m : made)
            GR_FREE(m);
        return kNoMemory;
    }
    return 0;
}

int32_t SetResultRootDomain(int32_t n, VUMOOCR_LAYOUT_STRUCTURE* result) {
    if (n <= 0 || !result->root) return 0;
    const uint32_t take = std::min<uint32_t>(uint32_t(n), result->domainCount);
    std::vector<tagDomainColor*> lines(result->domains + (result->domainCount - take),
                                       result->domains + result->domainCount);
    return appendPointers(result->root->domains, result->root->domainCount, lines) ? 0 : kNoMemory;
}

int32_t AddNewCharsDomain(VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t firstLine) {
    std::vector<tagCharColor*> added;
    std::vector<std::pair<tagCharColor*, tagDomainColor*>> owners;
    for (uint32_t l = firstLine; l < result->domainCount; ++l) {
        tagDomainColor* d = result->domains[l];
        for (uint32_t c = 0; c < d->charCount; ++c)
            if (d->chars[c] && !d->chars[c]->owner) {
                added.push_back(d->chars[c]);
                owners.push_back({d->chars[c], d});
            }
    }
    if (!appendPointers(result->chars, result->charCount, added)) return kNoMemory;
    for (auto& [c, d] : owners) {
        c->owner = d;
        c->row = d->rowCount > 0 ? d->rows[0] : nullptr;
    }
    return 0;
}

int32_t AddOcrCharacter(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                        const VUMOOCR_LAYOUT_STRUCTURE* labels, const KW_KEYWORD_LIST* list,
                        tagCharColor*** merged, uint32_t* mergedCount) {
    *merged = nullptr;
    *mergedCount = 0;
    std::vector<tagCharColor*> out(result->chars, result->chars + result->charCount);
    const int32_t s = resolution / 20;
    for (uint32_t i = 0; labels && i < labels->charCount; ++i) {
        tagCharColor* c = labels->chars[i];
        const uint16_t h = HalfToFull(c->code);
        bool duplicate = false;
        for (uint32_t k = 0; k < result->charCount && !duplicate; ++k) {
            const tagCharColor* o = result->chars[k];
            duplicate = sameRect(o->imageArea, c->imageArea) ||
                        (strictlyOverlap(o->imageArea, c->imageArea) && HalfToFull(o->code) == h);
        }
        if (duplicate) continue;
        const VUMOOCR_AREA& a = c->imageArea;
        const bool sized = int32_t(a.right) - a.left >= s || int32_t(a.bottom) - a.top >= s;
        bool admitted = false;
        for (int32_t k = 0; list && k < list->count && !admitted; ++k)
            admitted = admits(list->keywords[k], h, sized);
        if (admitted) out.push_back(c);
    }
    if (out.empty()) return 0;
    *merged = static_cast<tagCharColor**>(GR_CALLOC(out.size(), sizeof(tagCharColor*)));
    if (!*merged) return kNoMemory;
    std::memcpy(*merged, out.data(), out.size() * sizeof(tagCharColor*));
    *mergedCount = uint32_t(out.size());
    return 0;
}

int32_t DrivenExtractTextblock(VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_LAYOUT_STRUCTURE* labels,
                               int32_t resolution) {
    KW_KEYWORD_LIST list{};
    char path[4096];
    int32_t e = kw_FormDataPath("mitsumori_keyword.txt", path, sizeof path)
                    ? ReadKeyWord(path, &list.keywords, &list.count, &list.segments)
                    : kMissing;
    tagCharColor** merged = nullptr;
    uint32_t mergedCount = 0;
    if (!e) e = AddOcrCharacter(resolution, result, labels, &list, &merged, &mergedCount);
    tagCharColor** const savedChars = result->chars;
    const uint32_t savedCount = result->charCount;
    result->chars = merged;
    result->charCount = mergedCount;
    int32_t* cells = nullptr;
    if (!e) {
        cells = static_cast<int32_t*>(GR_CALLOC(size_t(mergedCount) + 1, sizeof(int32_t)));
        if (!cells) e = kNoMemory;
    }
    if (!e) {
        int32_t counter = 0;
        e = SetCellNo(result, result->root, cells, &counter);
    }
    for (int32_t k = 0; !e && k < list.count; ++k) {
        KW_KEYWORD* kw = &list.keywords[k];
        KW_SEGMENT_TABLE* t = &list.segments[k];
        int32_t labelCount = 0, valueCount = 0, dateCount = 0, companyCount = 0;
        e = WordMatching(result, resolution, kw, cells);
        if (!e) e = NumberSegmentation(resolution, result, kw, t, &kw->number, cells);
        if (!e) e = Pairing(resolution, kw, &kw->number);
        if (!e) e = CheckOtherCharacter(result, kw, &kw->number);
        if (!e) e = BestPairing(kw, &kw->number);
        if (!e) e = CheckMatchingPoint(kw, &kw->number);
        if (!e) e = SetWordMatchingResult(kw, 1, result, &labelCount);
        if (!e) e = SetAreaResult(kw, &kw->number, 1, result, &valueCount);
        if (!e && !t->date_switch && !t->company_switch) {
            if (labelCount == 0 && valueCount == 0) {
                e = SetDummyResult(result, 8, 1);
                if (!e) e = SetDummyResult(result, 9, 1);
                labelCount = valueCount = 1;
            } else if (valueCount < labelCount) {
                e = SetDummyResult(result, 9, labelCount - valueCount);
                valueCount = labelCount;
            } else if (labelCount < valueCount) {
                e = SetDummyResult(result, 8, valueCount - labelCount);
                labelCount = valueCount;
            }
        }
        // Date and company lines stand in pairs: a data line and its empty item line.
        const auto complete = [&](int32_t& count) {
            if (count <= 0) {
                count = 1;
                e = SetDummyResult(result, 9, 1);
                if (!e) e = SetDummyResult(result, 8, 1);
            } else {
                e = SetDummyResult(result, 8, count);
            }
        };
        if (!e && labelCount == 0 && t->date_switch) {
            e = DateSegmentation(resolution, result, kw, t, cells);
            if (!e) e = CancelWordMatching(result, resolution, kw, cells);
            if (!e) e = CancelPairing(resolution, kw, t);
            if (!e) e = CancelCheckOtherCharacter(result, kw, t);
            if (!e) e = CancelBestPairing(kw, t);
            if (!e) e = SelectSetDateSegmentation(kw, t);
            if (!e) e = SetDateSegmentationResult(t, 1, result, &dateCount);
            if (!e) complete(dateCount);
        }
        if (!e && t->company_switch) {
            e = CompanySegmentation(resolution, result, kw, t, cells);
            if (!e) e = SelectSetCompanySegmentation(t);
            if (!e) e = SetDateSegmentationResult(t, 1, result, &companyCount);
            if (!e) complete(companyCount);
        }
        if (!e) e = SetResultRootDomain(labelCount + valueCount + 2 * dateCount + 2 * companyCount, result);
    }
    result->chars = savedChars;
    result->charCount = savedCount;
    GR_FREE(merged);
    GR_FREE(cells);
    FreeKeyWord(&list);
    return e;
}

int32_t kw_CheckKeywordPage(const VUMOOCR_BITMAP* const* bitmap, const VUMOOCR_RECOGNIZE_PARAM* param) {
    if (!bitmap || !*bitmap || !param) return 0x20002;
    const VUMOOCR_BITMAP& b = **bitmap;
    if (b.size < 1 || b.size > 48 || param->size < 1 || param->size > 48) return 0x2000e;
    if (!b.bitmapInfo || !isValidDIB(&b.bitmapInfo->bmiHeader) || b.resolution <= 0) return 0x20008;
    const BITMAPINFOHEADER& h = b.bitmapInfo->bmiHeader;
    const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    const VUMOOCR_AREA& a = b.area;
    if (a.right < a.left || a.bottom < a.top || a.right - a.left >= width || a.bottom - a.top >= height ||
        a.right > width || a.bottom > height)
        return 0x20009;
    if (b.areaCount < 0 || (b.areaCount > 0 && !b.areas)) return 0x20009;
    for (int16_t i = 0; i < b.areaCount; ++i) {
        const VUMOOCR_AREA& x = b.areas[i];
        if (x.right < x.left || x.bottom < x.top || x.left < a.left || x.top < a.top || x.right > a.right ||
            x.bottom > a.bottom)
            return 0x20009;
    }
    if (!(param->dictionaryType & 0x70000)) return 0x2000b;
    if (!(param->dictionaryType & 0x8FFFF)) return 0x2000c;
    if (param->mode > 5 || param->mode == 3) return 0x2000a;
    if (h.biBitCount != 24) return 0x20008;
    return 0;
}

int32_t kw_ReduceKeywordPage(const VUMOOCR_BITMAP* bitmap, VUMOOCR_BITMAP* reduced, int32_t* factor) {
    *reduced = *bitmap;
    reduced->areas = nullptr;
    reduced->areaCount = 0;
    const int32_t r = bitmap->resolution;
    const int32_t n = r <= 200 ? 1 : (r <= 400 ? 2 : 3);
    *factor = n;
    reduced->resolution = r / n;
    const int64_t width = bitmap->bitmapInfo ? bitmap->bitmapInfo->bmiHeader.biWidth : 0;
    int64_t height = bitmap->bitmapInfo ? bitmap->bitmapInfo->bmiHeader.biHeight : 0;
    if (height < 0) height = -height;
    const int64_t maxRight = (width + n - 1) / n - 1, maxBottom = (height + n - 1) / n - 1;
    const auto scale = [&](const VUMOOCR_AREA& a) {
        VUMOOCR_AREA s{};
        s.left = uint16_t(a.left / n);
        s.top = uint16_t(a.top / n);
        s.right = uint16_t(std::max<int64_t>(0, std::min<int64_t>((a.right + n - 1) / n, maxRight)));
        s.bottom = uint16_t(std::max<int64_t>(0, std::min<int64_t>((a.bottom + n - 1) / n, maxBottom)));
        return s;
    };
    reduced->area = scale(bitmap->area);
    // The caller's exclusions stay as they are: a second call must not reduce them again.
    if (bitmap->areaCount > 0 && bitmap->areas) {
        auto* copy = static_cast<VUMOOCR_AREA*>(GR_CALLOC(size_t(bitmap->areaCount), sizeof(VUMOOCR_AREA)));
        if (!copy) return kNoMemory;
        for (int16_t i = 0; i < bitmap->areaCount; ++i)
            copy[i] = scale(bitmap->areas[i]);
        reduced->areas = copy;
        reduced->areaCount = bitmap->areaCount;
    }
    return 0;
}

} // extern "C"
