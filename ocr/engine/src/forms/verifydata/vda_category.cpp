// Character categories and position patterns of value patterns and plain items.
#include <algorithm>
#include <vector>

#include "forms/keyword/KeyWord.h"
#include "forms/verifydata/VerifyData.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

// Turns value patterns and plain item texts into the two shapes the matchers need: a flat list of
// allowed codes, and a row of positions that carry their own allowed codes plus a forward and a
// backward flag. Text is first split into codes by textCodes. A star in a pattern is then expanded
// from the element's categories and own codes, while in an item it stays an ordinary character.
// The caller owns what comes back, and the position arrays are released through
// vda_FreeCategoryPart with the same position count.
constexpr int32_t kNoMemory = 0x10001;
constexpr size_t kMaxText = 256;
constexpr uint16_t kStar = 0x2A;

// Ranges of the digit, letter and kana categories, and the punctuation of categories 3 and 4.
const uint16_t idet_number_min[8] = {0x824F, 0x30, 0x8260, 0x41, 0x8281, 0x61, 0x829F, 0x8340};
// Inclusive upper ends, paired by index with idet_number_min, so both tables must change together.
const uint16_t idet_number_max[8] = {0x8258, 0x39, 0x8279, 0x5A, 0x829A, 0x7A, 0x82F1, 0x8396};
// Entries 0 to 3 form category 3 and entries 4 and 5 form category 4; categoryCodes cuts the table
// at these indexes.
const uint16_t idet_number_small[6] = {0x8143, 0x2C, 0x8144, 0x2E, 0x817C, 0x2D};

// Must equal the number of codes categoryCodes returns, because vda_MakeCategory sizes its buffer
// from it and then writes without a bounds check. Category 1 is two ranges of 10, so 20; category
// 2 is four ranges of 26, so 104.
constexpr uint32_t kCategorySize[7] = {0, 20, 104, 4, 2, 83, 87};
constexpr int32_t kCategoryDepth[7] = {0, 4, 4, 4, 4, 2, 2};

// The codes of category 1 to 6, in order.
std::vector<uint16_t> categoryCodes(int c) {
    std::vector<uint16_t> out;
    auto range = [&](int i) {
        for (uint32_t v = idet_number_min[i]; v <= idet_number_max[i]; ++v)
            out.push_back(uint16_t(v));
    };
    switch (c) {
    case 1:
        range(0), range(1);
        break;
    case 2:
        range(2), range(3), range(4), range(5);
        break;
    case 3:
        out.assign(idet_number_small, idet_number_small + 4);
        break;
    case 4:
        out.assign(idet_number_small + 4, idet_number_small + 6);
        break;
    case 5:
        range(6);
        break;
    case 6:
        range(7);
        break;
    default:
        break;
    }
    return out;
}

// A text's codes (lead byte high), at most kMaxText.
std::vector<uint16_t> textCodes(const char* text) {
    std::vector<uint16_t> out;
    if (!text) return out;
    uint16_t wide[kMaxText + 1] = {};
    const size_t n = std::min(_mbstowcs(wide, text, kMaxText), kMaxText);
    for (size_t i = 0; i < n; ++i) {
        if (wide[i] < 256) {
            out.push_back(wide[i]);
            continue;
        }
        char bytes[2] = {};
        _wctomb(bytes, wide[i]);
        // The uint8_t casts stop a signed char from spreading its sign bit over the lead byte:
        // 0x82 and 0x4F give 0x824F.
        out.push_back(uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1])));
    }
    return out;
}

bool hasStar(const std::vector<uint16_t>& p) {
    return std::find(p.begin(), p.end(), kStar) != p.end();
}

// Which of the categories 1 to 8 an element names.
std::vector<bool> categoriesOf(const VUMOOCR_REGULAR_EXP& e) {
    std::vector<bool> has(9, false);
    for (int32_t i = 0; i < e.categoryCount && e.categories; ++i)
        if (e.categories[i] >= 1 && e.categories[i] <= 8) has[e.categories[i]] = true;
    return has;
}

// Asking for zero elements still allocates one, so a null result means that memory ran out and not
// that the list was empty.
template <typename T> T* allocArray(size_t n) {
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

// One position under construction.
struct Position {
    std::vector<uint16_t> codes;
    std::vector<int32_t> depths;
    uint8_t forward = VDA_FLAG_O, backward = VDA_FLAG_O;
    void add(uint16_t code, int32_t depth, bool unique) {
        if (unique && std::find(codes.begin(), codes.end(), code) != codes.end()) return;
        codes.push_back(code);
        depths.push_back(depth);
    }
};

// The code list of a "*" of an element (empty: any character).
Position starPosition(const VUMOOCR_REGULAR_EXP& e) {
    Position p;
    const std::vector<bool> has = categoriesOf(e);
    // An empty code list stands for any character, so categories 7 and 8 override whatever else
    // the element lists.
    if (has[7] || has[8]) return p;
    for (int c = 1; c <= 6; ++c)
        if (has[size_t(c)])
            for (uint16_t code : categoryCodes(c))
                p.add(code, kCategoryDepth[c], false);
    for (int32_t i = 0; i < e.codeCount && e.codes; ++i) {
        const uint16_t code = e.codes[i];
        // A code already brought in by a category keeps that category's depth, since the duplicate
        // is dropped: 0x30 together with category 1 stays at 4 instead of 2.
        p.add(code, 2, true);
        const uint16_t other = code < 0x100 ? HalfToFull(code) : FullToHalf(code);
        if (other != code) p.add(other, 2, true);
    }
    return p;
}

// Writes positions into the caller's arrays; false when memory runs out (nothing left).
bool emit(const std::vector<Position>& ps, uint16_t*** codes, uint32_t** counts, uint8_t** forward,
          uint8_t** backward, uint32_t* positions, int32_t*** depths) {
    const size_t n = ps.size();
    uint16_t** c = allocArray<uint16_t*>(n);
    uint32_t* k = allocArray<uint32_t>(n);
    uint8_t* f = allocArray<uint8_t>(n);
    uint8_t* b = allocArray<uint8_t>(n);
    int32_t** d = depths ? allocArray<int32_t*>(n) : nullptr;
    bool ok = c && k && f && b && (!depths || d);
    for (size_t i = 0; ok && i < n; ++i) {
        f[i] = ps[i].forward;
        b[i] = ps[i].backward;
        k[i] = uint32_t(ps[i].codes.size());
        // A position without codes keeps count 0, which vda_make_d1dc scores as a match for any
        // character.
        if (ps[i].codes.empty()) continue;
        c[i] = allocArray<uint16_t>(ps[i].codes.size());
        ok = c[i] != nullptr;
        if (ok) std::copy(ps[i].codes.begin(), ps[i].codes.end(), c[i]);
        if (ok && d) {
            d[i] = allocArray<int32_t>(ps[i].depths.size());
            ok = d[i] != nullptr;
            if (ok) std::copy(ps[i].depths.begin(), ps[i].depths.end(), d[i]);
        }
    }
    if (!ok) {
        // Entries not reached yet are still null from the zeroed allocation, so half-built arrays
        // can be released with the full count.
        vda_FreeCategoryPart(&c, &k, &f, &b, uint32_t(n), d ? &d : nullptr);
        GR_FREE(d);
        *positions = 0;
        return false;
    }
    *codes = c;
    *counts = k;
    *forward = f;
    *backward = b;
    if (depths) *depths = d;
    *positions = uint32_t(n);
    return true;
}

} // namespace

extern "C" {

int32_t vda_MakeCategory(const VUMOOCR_HIER_REGULAR_EXP* area, uint16_t** list, uint32_t* count) {
    const int32_t n = area && area->elements ? area->elementCount : 0;
    std::vector<std::vector<uint16_t>> patterns;
    std::vector<bool> noted(9, false);
    // Upper bound for the output, counted before duplicates are dropped. For the pattern "1*" with
    // category 1 and no own codes it is 1 + 20 = 21, while 20 codes get written because 0x31 is
    // already among the digits.
    size_t room = 0;
    for (int32_t i = 0; i < n; ++i) {
        const VUMOOCR_REGULAR_EXP& e = area->elements[i];
        patterns.push_back(textCodes(e.pattern));
        const auto& p = patterns.back();
        room += size_t(std::count_if(p.begin(), p.end(), [](uint16_t c) { return c != kStar; }));
        if (!hasStar(p)) continue;
        room += size_t(std::max(0, e.codeCount));
        const std::vector<bool> has = categoriesOf(e);
        for (int c = 1; c <= 8; ++c)
            if (has[size_t(c)]) noted[size_t(c)] = true;
    }
    // The outputs are left untouched here, so the caller must start with a null list and count 0,
    // which then means no restriction.
    if (noted[7] || noted[8]) return 0;
    for (int c = 1; c <= 6; ++c)
        if (noted[size_t(c)]) room += kCategorySize[c];
    uint16_t* out = allocArray<uint16_t>(room);
    if (!out) {
        *list = nullptr;
        return kNoMemory;
    }
    uint32_t k = 0;
    for (int c = 1; c <= 6; ++c)
        if (noted[size_t(c)])
            for (uint16_t code : categoryCodes(c))
                out[k++] = code;
    auto append = [&](uint16_t code) {
        if (std::find(out, out + k, code) == out + k) out[k++] = code;
    };
    for (int32_t i = 0; i < n; ++i) {
        for (uint16_t c : patterns[size_t(i)])
            if (c != kStar) append(c);
        if (hasStar(patterns[size_t(i)]))
            for (int32_t j = 0; j < area->elements[i].codeCount && area->elements[i].codes; ++j)
                append(area->elements[i].codes[j]);
    }
    *list = out;
    *count = k;
    return 0;
}

int32_t vda_MakeCategoryItem(const char* item, uint16_t** list, uint32_t* count) {
    if (!item) return kNoMemory;
    const std::vector<uint16_t> codes = textCodes(item);
    uint16_t* out = allocArray<uint16_t>(codes.size());
    if (!out) return kNoMemory;
    uint32_t k = 0;
    // Repeated characters are kept once, in order of first appearance: "ABA" gives A, B and a
    // count of 2.
    for (uint16_t c : codes)
        if (std::find(out, out + k, c) == out + k) out[k++] = c;
    *list = out;
    *count = k;
    return 0;
}

int32_t vda_MakeCategoryPart(const VUMOOCR_HIER_REGULAR_EXP* area, uint16_t*** codes, uint32_t** counts,
                             uint8_t** forward, uint8_t** backward, uint32_t* positions, uint32_t limit,
                             int32_t*** depths) {
    std::vector<Position> ps;
    const int32_t n = area && area->elements ? area->elementCount : 0;
    for (int32_t i = 0; i < n; ++i) {
        const VUMOOCR_REGULAR_EXP& e = area->elements[i];
        for (uint16_t c : textCodes(e.pattern)) {
            if (c != kStar) {
                Position p;
                p.add(c, 2, false);
                ps.push_back(p);
                continue;
            }
            // Number of positions a star takes: its maximum when that is 2 or more, the limit when
            // the maximum is open (0 or less) and the limit is at least 2, else 1.
            const int64_t m =
                e.maximum >= 2 ? e.maximum : (e.maximum <= 0 && limit >= 2 ? int64_t(limit) : 1);
            Position first = starPosition(e);
            first.forward = (e.minimum < 1 || e.minimum < e.maximum) ? VDA_FLAG_A : VDA_FLAG_O;
            first.backward = e.minimum > 0 ? VDA_FLAG_O : VDA_FLAG_A;
            ps.push_back(first);
            for (int64_t k = 1; k < m; ++k) {
                Position p = first;
                // With minimum 2 and maximum 4 the four positions get forward flags A A O O and
                // backward flags O O A A, so the two places beyond the minimum are marked at the
                // front for one direction and at the back for the other. The 64-bit sum cannot
                // overflow for a large minimum.
                p.forward = int64_t(e.minimum) + k < m ? VDA_FLAG_A : VDA_FLAG_O;
                p.backward = k < e.minimum ? VDA_FLAG_O : VDA_FLAG_A;
                ps.push_back(p);
            }
        }
    }
    return emit(ps, codes, counts, forward, backward, positions, depths) ? 0 : kNoMemory;
}

int32_t vda_MakeCategoryPartItem(const char* item, uint16_t*** codes, uint32_t** counts, uint8_t** forward,
                                 uint8_t** backward, uint32_t* positions, void*) {
    *positions = 0;
    if (!item) return kNoMemory;
    std::vector<Position> ps;
    for (uint16_t c : textCodes(item)) {
        Position p;
        p.add(c, 2, false);
        ps.push_back(p);
    }
    return emit(ps, codes, counts, forward, backward, positions, nullptr) ? 0 : kNoMemory;
}

void vda_FreeCategoryPart(uint16_t*** codes, uint32_t** counts, uint8_t** forward, uint8_t** backward,
                          uint32_t positions, int32_t*** depths) {
    // The inner lists go first, as their pointers live in the outer arrays. Null arguments are
    // skipped, and the outer pointers are cleared so that the caller is not left with stale ones.
    for (uint32_t i = 0; i < positions; ++i) {
        if (codes && *codes) GR_FREE((*codes)[i]);
        if (depths && *depths) GR_FREE((*depths)[i]);
    }
    if (codes) GR_FREE(*codes), *codes = nullptr;
    if (depths) GR_FREE(*depths), *depths = nullptr;
    if (counts) GR_FREE(*counts), *counts = nullptr;
    if (forward) GR_FREE(*forward), *forward = nullptr;
    if (backward) GR_FREE(*backward), *backward = nullptr;
}

} // extern "C"
