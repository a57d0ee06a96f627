// Data-area growing: a data string's rectangle widened along its line over the page's characters,
// one character at a time, while it stays clear of cell borders, layout domains, the lines above
// and below and the other strings.
#include <algorithm>
#include <vector>

#include "forms/verifydata/VerifyData.h"
#include "glyphread/Memory.h"

namespace {

// Returned only when the neighbour list cannot be reserved; the output already holds the string's
// own area by then.
constexpr int32_t kNoMemory = 0x10001;

bool intersects(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// Edges may coincide, so an area contains itself.
bool contains(const VUMOOCR_AREA& outer, const VUMOOCR_AREA& a) {
    return outer.left <= a.left && outer.top <= a.top && outer.right >= a.right && outer.bottom >= a.bottom;
}
// The smallest area covering both, including any space between them.
VUMOOCR_AREA unite(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Some string of a node of the type meets rect: any string (data strings: another one with area
// flag 0) that intersects rect and, when notR is given, not notR.
bool stringMeets(const VUMOOCR_LOGICAL_TREE* nodes, const VUMOOCR_LOGICAL_STRING* self, uint32_t type,
                 const VUMOOCR_AREA& rect, const VUMOOCR_AREA* notR) {
    for (int32_t n = 0; nodes && n < nodes->nodeCount; ++n) {
        const VUMOOCR_LOGICAL_NODE* node = nodes->nodes[n];
        if (!node || node->nodeType != type) continue;
        for (int32_t s = 0; s < node->stringCount; ++s) {
            const VUMOOCR_LOGICAL_STRING* other = node->strings[s];
            if (!other) continue;
            // For type 1 the string being grown must be left out, or it would block itself;
            // strings with a non-zero area flag do not block either.
            if (type == 1 && (other == self || other->areaFlag != 0)) continue;
            if (intersects(other->area, rect) && !(notR && intersects(other->area, *notR))) return true;
        }
    }
    return false;
}

// Domain kinds that growth may not newly enter; other kinds are ignored.
bool stopsDomains(uint32_t kind) {
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 8;
}

} // namespace

extern "C" {

int32_t vda_SetArea(const VUMOOCR_LOGICAL_STRING* string, const VUMOOCR_LAYOUT_STRUCTURE* layout,
                    const VUMOOCR_LOGICAL_TREE* nodes, VUMOOCR_AREA* out, float factor) {
    VUMOOCR_AREA r = string->area;
    *out = r;
    // A string that already overlaps another data string keeps its own area.
    if (stringMeets(nodes, string, 1, r, nullptr)) return 0;
    const int32_t h = int32_t(r.bottom) - r.top + 1;
    // The band is one line height above and below the original area, cut off at 0. It stays fixed
    // while the area grows, so growth cannot creep to other lines.
    const int32_t low = std::max(0, int32_t(r.top) - h);
    const int32_t high = int32_t(r.bottom) + h;
    std::vector<const tagCharColor*> neighbours;
    try {
        // Reserving the full count up front confines allocation failure to this block; the later
        // push_back calls need no more memory.
        neighbours.reserve(layout->charCount);
    } catch (...) {
        return kNoMemory;
    }
    for (uint32_t i = 0; i < layout->charCount; ++i) {
        const VUMOOCR_AREA& k = layout->chars[i]->imageArea;
        // Characters that reach into the band but do not touch the original line, that is, those
        // of the lines next to it.
        if (k.top <= high && k.bottom >= low && (k.top > r.bottom || k.bottom < r.top))
            neighbours.push_back(layout->chars[i]);
    }
    const int32_t n = string->charCount;
    const int32_t width = int32_t(r.right) - r.left + 1;
    // The widest gap to bridge: the mean character width times factor, rounded. Width 100, 4
    // characters and factor 1.5 give (150 + 2) / 4 = 38. Without characters the line height stands
    // in for the width.
    const int32_t reach =
        n != 0 ? int32_t((float(width) * factor + float(n / 2)) / float(n)) : int32_t(float(h) * factor);
    // Judges the grown area u against the current r, captured by reference. Cells and domains that
    // r already meets do not block, but a cell that contains r must also contain u.
    const auto rejected = [&](const VUMOOCR_AREA& u) {
        for (uint32_t c = 0; c < layout->cellCount; ++c) {
            const VUMOOCR_AREA& a = layout->cells[c]->area;
            if (intersects(a, u) && !intersects(a, r)) return true;
            if (contains(a, r) && !contains(a, u)) return true;
        }
        for (const tagCharColor* k : neighbours)
            if (intersects(k->imageArea, u)) return true;
        for (uint32_t d = 0; d < layout->domainCount; ++d) {
            const tagDomainColor* dom = layout->domains[d];
            if (stopsDomains(uint32_t(dom->kind)) && intersects(dom->area, u) && !intersects(dom->area, r))
                return true;
        }
        return stringMeets(nodes, string, 0, u, &r) || stringMeets(nodes, string, 1, u, nullptr);
    };
    // Each accepted character widens r on the left or right, so the loop ends. The scan restarts
    // after each one, since characters passed over earlier may now be within reach.
    for (bool grown = true; grown;) {
        grown = false;
        for (uint32_t i = 0; i < layout->charCount && !grown; ++i) {
            const VUMOOCR_AREA& k = layout->chars[i]->imageArea;
            if (!(k.top <= r.bottom && k.bottom >= r.top)) continue;
            if (!(k.top >= low && k.bottom <= high)) continue;
            const bool right = k.right > r.right && int32_t(k.left) <= int32_t(r.right) + reach;
            const bool left = k.left < r.left && int32_t(k.right) + reach >= int32_t(r.left);
            if (!right && !left) continue;
            const VUMOOCR_AREA u = unite(r, k);
            // A refused character leaves r unchanged, and the scan goes on to others, perhaps on
            // the opposite side.
            if (rejected(u)) continue;
            r = u;
            grown = true;
        }
    }
    *out = r;
    return 0;
}

} // extern "C"
