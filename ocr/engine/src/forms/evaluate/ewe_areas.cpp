// Cell, exclusion and search areas around occurrences of word evaluation.
#include <algorithm>
#include <vector>

#include "forms/evaluate/EvaluateWord.h"
#include "glyphread/Memory.h"

namespace {

// Computes rectangles from a page's layout: the table cells around a target, the areas a search
// keeps out of, and a row area grown character by character. The cell functions share one
// depth-first walk and differ in the test that accepts a cell; the multi-cell form repeats two of
// them until the target is covered. The list builders collect into a vector first, so finding
// nothing gives a null list with count 0 and no error.
constexpr int32_t kNoMemory = 0x10001;

// Sharing at least one point, edges included.
bool overlaps(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool contains(const VUMOOCR_AREA& outer, const VUMOOCR_AREA& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool same(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The walk over a domain's table cells, depth first; visit(cell, isStart) says whether to descend.
template <typename Visit> void walk(const tagCellColor* d, int32_t* counter, Visit&& visit) {
    if (!d) return;
    for (uint32_t i = 0; i < d->domainCount && d->domains; ++i) {
        const tagDomainColor* line = d->domains[i];
        if (!line || line->kind != 1) continue;
        for (uint32_t c = 0; c < line->cellCount && line->cells; ++c) {
            const tagCellColor* cell = line->cells[c];
            if (!cell) continue;
            // The counter rises before visit runs, also for cells whose branch is then refused.
            // Once a cell was seen it is no longer 0, so a later call with the same counter does
            // not reset its output to the domain.
            ++*counter;
            if (visit(cell)) walk(cell, counter, visit);
        }
    }
}

// Lines that keep a grown area out: tables, figures, separators and found items (not frames).
bool blocks(int32_t kind) {
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 8;
}

} // namespace

extern "C" {

int32_t ewe_SetArea1(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* out, int32_t* visit) {
    if (!domain) return 0;
    if (*visit == 0) *out = domain->area;
    walk(domain, visit, [&](const tagCellColor* cell) {
        // Refusing a cell skips everything nested in it. Each accepted cell overwrites the one
        // before, so a nested cell wins over its parent and a later sibling over an earlier one.
        if (!overlaps(cell->area, target)) return false;
        *out = cell->area;
        return true;
    });
    return 0;
}

int32_t ewe_SetArea2(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA current, VUMOOCR_AREA* out,
                     int32_t* visit) {
    if (!domain) return 0;
    if (*visit == 0) *out = domain->area;
    walk(domain, visit, [&](const tagCellColor* cell) {
        if (!overlaps(cell->area, target)) return false;
        const VUMOOCR_AREA& a = cell->area;
        // A cell inside current is not reported but is still descended into. If no cell sticks
        // out, a call started with the counter at 0 leaves the domain's area in out, which
        // ewe_SetAreaMulti uses as its fallback.
        if (a.left < current.left || a.top < current.top || a.right > current.right ||
            a.bottom > current.bottom)
            *out = a;
        return true;
    });
    return 0;
}

int32_t ewe_SetAreaMulti(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* out, int32_t* visit) {
    if (!domain) return 0;
    *visit = 0;
    VUMOOCR_AREA a{};
    ewe_SetArea1(domain, target, &a, visit);
    // For a target from 50 to 150 over cells 0 to 99 and 100 to 199, the first walk gives the
    // later cell. The next one reports the cell sticking out to the left, and the union 0 to 199
    // covers the target.
    while (!contains(a, target)) {
        *visit = 0;
        VUMOOCR_AREA l{};
        ewe_SetArea2(domain, target, a, &l, visit);
        bool moved = false;
        if (l.left < a.left) a.left = l.left, moved = true;
        if (l.top < a.top) a.top = l.top, moved = true;
        if (l.right > a.right) a.right = l.right, moved = true;
        if (l.bottom > a.bottom) a.bottom = l.bottom, moved = true;
        // When the target reaches beyond the domain itself, no walk can widen the area enough.
        // Stopping here prevents an endless loop and returns an area that does not contain the
        // target.
        if (!moved) break;
    }
    *out = a;
    return 0;
}

int32_t ewe_SetArea(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* area, int32_t* visit) {
    if (!domain) return 0;
    if (*visit == 0) *area = domain->area;
    walk(domain, visit, [&](const tagCellColor* cell) {
        // A cell must lie inside the area held so far, so the result can only shrink. Cells that
        // fail are still descended into.
        if (contains(cell->area, target) && contains(*area, cell->area)) *area = cell->area;
        return true;
    });
    return 0;
}

int32_t ewe_SetOutArea(const VUMOOCR_LAYOUT_STRUCTURE* result, VUMOOCR_AREA** list, int32_t* count) {
    *list = nullptr;
    *count = 0;
    if (!result) return 0;
    std::vector<VUMOOCR_AREA> out;
    for (uint32_t i = 0; i < result->domainCount && result->domains; ++i) {
        const tagDomainColor* d = result->domains[i];
        if (!d) continue;
        if (d->kind >= 2 && d->kind <= 5) out.push_back(d->area);
        if (d->kind == 1)
            for (uint32_t c = 0; c < d->cellCount && d->cells; ++c)
                if (d->cells[c]) out.push_back(d->cells[c]->area);
    }
    if (out.empty()) return 0;
    auto* l = static_cast<VUMOOCR_AREA*>(GR_CALLOC(out.size(), sizeof(VUMOOCR_AREA)));
    if (!l) return kNoMemory;
    std::copy(out.begin(), out.end(), l);
    *list = l;
    *count = int32_t(out.size());
    return 0;
}

int32_t ewe_SetOutAreaItem(const VUMOOCR_LOGICAL_TREE* answer, VUMOOCR_AREA** list, int32_t* count) {
    *list = nullptr;
    *count = 0;
    if (!answer) return 0;
    std::vector<VUMOOCR_AREA> out;
    for (int32_t n = 0; n < answer->nodeCount && answer->nodes; ++n) {
        const VUMOOCR_LOGICAL_NODE* node = answer->nodes[n];
        if (!node || node->nodeType != 0) continue;
        for (int32_t c = 0; c < node->candidateCount && node->candidates; ++c) {
            const VUMOOCR_LOGICAL_CANDIDATE* cand = node->candidates[c];
            for (int32_t s = 0; cand && s < cand->stringCount && cand->strings; ++s)
                if (cand->strings[s]) out.push_back(cand->strings[s]->area);
        }
    }
    if (out.empty()) return 0;
    auto* l = static_cast<VUMOOCR_AREA*>(GR_CALLOC(out.size(), sizeof(VUMOOCR_AREA)));
    if (!l) return kNoMemory;
    std::copy(out.begin(), out.end(), l);
    *list = l;
    *count = int32_t(out.size());
    return 0;
}

int32_t ewe_SetSearchArea(VUMOOCR_AREA o, uint32_t slots, VUMOOCR_AREA bound, const VUMOOCR_AREA* exclusions,
                          int32_t exclusionCount, const VUMOOCR_LAYOUT_STRUCTURE* result, float factor,
                          VUMOOCR_AREA* out) {
    VUMOOCR_AREA s = o;
    *out = s;
    if (!result) return 0;
    const int32_t h = int32_t(o.bottom) - o.top + 1;
    // The band reaches one occurrence height up and down: rows 100 to 119 give 80 to 139.
    // Characters in it that lie wholly above or below the occurrence form the neighbouring rows.
    const int32_t lo = std::max(0, int32_t(o.top) - h), hi = int32_t(o.bottom) + h;
    std::vector<VUMOOCR_AREA> neighbours;
    for (uint32_t i = 0; i < result->charCount && result->chars; ++i) {
        const VUMOOCR_AREA& a = result->chars[i]->imageArea;
        if (a.top <= hi && a.bottom >= lo && (a.top > o.bottom || a.bottom < o.top)) neighbours.push_back(a);
    }
    const float width = float(int32_t(o.right) - o.left + 1);
    // The average slot width times factor, rounded: width 100, 4 slots and factor 1.5 give (150 +
    // 2) / 4 = 38. Without slots the height stands in for the width.
    const int32_t gap =
        slots != 0 ? int32_t((width * factor + float(slots / 2)) / float(slots)) : int32_t(float(h) * factor);
    auto qualifies = [&](const tagCharColor* c, VUMOOCR_AREA& grown) {
        const VUMOOCR_AREA& k = c->imageArea;
        if (k.top > s.bottom || k.bottom < s.top || k.top < lo || k.bottom > hi) return false;
        const bool right = k.left >= s.right && int32_t(k.left) <= int32_t(s.right) + gap;
        const bool left = k.right <= s.left && int32_t(k.right) + gap >= int32_t(s.left);
        if (!right && !left) return false;
        grown = {std::min(s.left, k.left), std::min(s.top, c->recogArea.top), std::max(s.right, k.right),
                 std::max(s.bottom, c->recogArea.bottom)};
        // An unchanged area must be refused, or the loop below would accept the same character
        // without end. Each accepted step is therefore strictly larger and stays within bound.
        if (same(grown, s) || !contains(bound, grown)) return false;
        for (int32_t e = 0; e < exclusionCount && exclusions; ++e)
            if (overlaps(grown, exclusions[e])) return false;
        for (const VUMOOCR_AREA& n : neighbours)
            if (overlaps(grown, n)) return false;
        for (uint32_t i = 0; i < result->domainCount && result->domains; ++i) {
            const tagDomainColor* d = result->domains[i];
            // A line the area already touches does not stop it, so an occurrence inside a table
            // can grow within that table.
            if (d && blocks(d->kind) && overlaps(d->area, grown) && !overlaps(d->area, s)) return false;
        }
        return true;
    };
    for (bool grew = true; grew;) {
        grew = false;
        // The scan restarts after each growth, because the wider area can reach a character that
        // was refused earlier in the list.
        for (uint32_t i = 0; i < result->charCount && result->chars && !grew; ++i) {
            VUMOOCR_AREA n{};
            if (result->chars[i] && qualifies(result->chars[i], n)) {
                s = n;
                grew = true;
            }
        }
    }
    *out = s;
    return 0;
}

int32_t ewe_CheckCharsArea(const VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_EXTRACT_INFO* x) {
    if (!result || !x) return 0;
    for (uint32_t i = 0; i < result->charCount && result->chars; ++i) {
        const tagCharColor* c = result->chars[i];
        if (!c || !overlaps(c->imageArea, x->area)) continue;
        bool own = false;
        // Ownership is decided by equal image rectangles, not by pointer, so slots holding copies
        // match too. An occurrence without slots owns nothing, and any overlapping character then
        // gives 1.
        for (uint32_t s = 0; s < x->num && x->chars && !own; ++s)
            own = x->chars[s] && same(x->chars[s]->imageArea, c->imageArea);
        if (!own) return 1;
    }
    return 0;
}

} // extern "C"
