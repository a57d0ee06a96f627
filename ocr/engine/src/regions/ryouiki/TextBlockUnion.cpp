// The union passes of the text-block tree: blocks whose lines agree in position, size and pitch are
// joined, and blocks that overlap obstacles or one another are carved apart.
#include "regions/ryouiki/TextBlockLines.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool rowsMeet(const Element* a, const Element* b) {
    return a->ys <= b->ye && b->ys <= a->ye;
}

bool columnsMeet(const Element* a, const Element* b) {
    return a->xs <= b->xe && b->xs <= a->xe;
}

// Whether the lines lie side by side: rows sharing rows, columns sharing columns.
bool beside(const Element* k, const Element* l, int dir) {
    return dir == 1 ? rowsMeet(k, l) : columnsMeet(k, l);
}

// No block of the set other than a and b meets their union.
bool clearOfOthers(const Element* a, const Element* b, const Elemset* blocks) {
    return CheckIntegAreaElemset(a, b, blocks) != 0;
}

// Whether the white space from block d to the nearest character of block g, along rows or along
// columns, is too wide to be crossed (the rule of the growth step).
bool whiteTooWideToFacing(const Element* d, const Element* g, bool rows) {
    const int direction = rows ? (g->xs > d->xe ? TB_RIGHT : TB_LEFT) : (g->ys > d->ye ? TB_DOWN : TB_UP);
    const Element* facing = nullptr;
    int nearest = 0;
    for (uint16_t i = 0; i < g->child.count; ++i)
        for (uint16_t k = 0; k < g->child.items[i]->child.count; ++k) {
            const Element* c = g->child.items[i]->child.items[k];
            const int white = rows ? (direction == TB_RIGHT ? c->xs - d->xe : d->xs - c->xe)
                                   : (direction == TB_DOWN ? c->ys - d->ye : d->ys - c->ye);
            if (!facing || white < nearest) facing = c, nearest = white;
        }
    return facing && ryouiki::whiteTooWide(d, facing, direction);
}

int indexOf(const Elemset* s, const Element* e) {
    for (uint16_t i = 0; i < s->count; ++i)
        if (s->items[i] == e) return i;
    return -1;
}

} // namespace

extern "C" {

int GetGyouPitch(Element* k, Element* l, int) {
    if (k->dir != l->dir || (k->dir != 1 && k->dir != 2)) return -1;
    const bool rows = k->dir == 1;
    for (Element* x : {k, l})
        if (x->child.count > 1)
            std::qsort(x->child.items, x->child.count, sizeof(Element*), rows ? Compare_Left : Compare_Up);
    if (k->child.count == 0 || l->child.count == 0) return 0;
    const bool kFirst = rows ? k->xe < l->xs : k->ye < l->ys;
    const Element* earlier = kFirst ? k : l;
    const Element* later = kFirst ? l : k;
    const Element* last = earlier->child.items[earlier->child.count - 1];
    const Element* first = later->child.items[0];
    const auto centre = [rows](const Element* e) {
        return rows ? e->xs + (e->xe - e->xs + 1) / 2 : e->ys + (e->ye - e->ys + 1) / 2;
    };
    return centre(first) - centre(last);
}

int IsCombinationDan(const Element* a, const Element* b, const Elemset* separators, int pitchTest,
                     const TbParams* params) {
    if (a->dir != b->dir) return 0;
    if (separators && !CheckIntegAreaElemset(a, b, separators)) return 0;
    if (a->child.count == 0) return 1;
    const double ms = params->comb_gyou_size_margin, mp = params->comb_gyou_pitch_margin;
    for (uint16_t i = 0; i < a->child.count; ++i)
        for (uint16_t j = 0; j < b->child.count; ++j) {
            Element* k = a->child.items[i];
            Element* l = b->child.items[j];
            const int dir = a->dir;
            if (dir != 1 && dir != 2) return 0;
            if (!beside(k, l, dir)) continue;
            const int f = dir == 1 ? k->ys : k->xs, g = dir == 1 ? k->ye : k->xe;
            const int h = dir == 1 ? l->ys : l->xs, e = dir == 1 ? l->ye : l->xe;
            const int m = int((g - f + 1) * ms);
            if (h > f + m + 1 || h < f - m - 1 || e > g + m + 1 || e < g - m - 1) return 0;
            if (!pitchTest) continue;
            const int gap = GetGyouPitch(k, l, 0);
            const int o = GetMojiPitch(k), r = GetMojiPitch(l);
            if (o < 0 || r < 0) return 0;
            if (o == 0 && r == 0) continue;
            if (o == 0) {
                if (gap > int(r * (1 + mp)) + 1) return 0;
                continue;
            }
            if (r != 0 && (r > int((1 + mp) * o) + 1 || r < int(o * (1 - mp)))) return 0;
            if (gap > int((1 + mp) * o) + 1) return 0;
        }
    return 1;
}

int DivideDanset_OverlapEtcset(Elemset* blocks, Element* d, const Elemset* obstacles) {
    for (uint16_t k = 0; obstacles && k < obstacles->count; ++k) {
        const Element* r = obstacles->items[k];
        if (!IsOverlap(d, r, 0)) continue;
        const uint16_t n = blocks->count;
        if (const int rc = DivideContactElem_EachLowElem(blocks, d, r)) return rc;
        if (blocks->count != n) return 0;
        if (const int rc = DivideContactElem_Each2LowElem(blocks, d, r)) return rc;
        if (blocks->count != n) return 0;
    }
    return 0;
}

int DivideDanset_OverlapDanset(Elemset* blocks, Element* d, const Elemset* separators,
                               const TbParams* params) {
    const uint16_t n = blocks->count;
    for (uint16_t j = 0; j < blocks->count; ++j) {
        Element* g = blocks->items[j];
        if (g == d || !IsOverlap(d, g, 0)) continue;
        if (!IsCombinationDan(d, g, separators, 1, params)) {
            if (const int rc = DivideContactElem_EachLowElem(blocks, d, g)) return rc;
            if (blocks->count != n) return 0;
            if (const int rc = DivideContactDan_EachMoji(blocks, d, g)) return rc;
            if (blocks->count != n) return 0;
        }
        const int at = indexOf(blocks, g);
        if (at < 0) return 0;
        if (const int rc = UniteElem_UniteLowElem(d, blocks, at, separators)) return rc;
        if (blocks->count != n) return 0;
    }
    return 0;
}

int UniteDanset_NearDan(Elemset* blocks, Element* d, const Elemset* separators, const TbParams* params) {
    const uint16_t n = blocks->count;
    for (uint16_t j = 0; j < blocks->count; ++j) {
        Element* g = blocks->items[j];
        if (g == d || !clearOfOthers(d, g, blocks)) continue;
        int gap = 0;
        if (d->dir == 2) {
            if (!columnsMeet(d, g)) continue;
            gap = g->ye < d->ys ? d->ys - g->ye - 1 : g->ys - d->ye - 1;
        } else if (d->dir == 1) {
            if (!rowsMeet(d, g)) continue;
            gap = g->xe < d->xs ? d->xs - g->xe - 1 : g->xs - d->xe - 1;
        } else {
            continue;
        }
        if ((d->pitch != 0 && d->pitch < gap) || !IsCombinationDan(d, g, separators, 1, params)) continue;
        // A block without a pitch (single characters) has no gap of its own to judge by: it does
        // not reach across white space wider than twice its own or the facing character's extent.
        if (d->pitch == 0 && whiteTooWideToFacing(d, g, d->dir == 1)) continue;
        if (const int rc = UniteElem_UniteLowElem(d, blocks, j, separators)) return rc;
        if (blocks->count != n) return 0;
    }
    return 0;
}

int UniteDanset_SingleDan(Elemset* blocks, Element* d, const Elemset* separators, uint8_t choice,
                          const TbParams* params) {
    const uint16_t n = blocks->count;
    for (uint16_t j = 0; j < blocks->count; ++j) {
        Element* g = blocks->items[j];
        if (g == d || !clearOfOthers(d, g, blocks) || g->child.count == 0 ||
            g->child.items[0]->child.count != 1)
            continue;
        int u = 0;
        if (rowsMeet(g, d)) {
            if (choice == 1) continue;
            u = 1;
        } else if (columnsMeet(g, d)) {
            if (choice == 0) continue;
            u = 2;
        } else {
            continue;
        }
        bool side = false;
        for (uint16_t a = 0; !side && a < d->child.count; ++a)
            for (uint16_t b = 0; !side && b < g->child.count; ++b)
                side = beside(d->child.items[a], g->child.items[b], u);
        if (!side) continue;
        if (d->child.count == 1 && d->child.items[0]->child.count == 1) {
            Element* line = d->child.items[0];
            d->dir = line->dir = uint16_t(u);
            d->size = line->size = uint16_t(u == 1 ? d->ye - d->ys : d->xe - d->xs);
        } else if (d->dir != u) {
            continue;
        }
        // Nor does a block without a pitch take a character across white space that wide.
        if (d->pitch == 0 && whiteTooWideToFacing(d, g, u == 1)) continue;
        Element* gl = g->child.items[0];
        g->dir = gl->dir = uint16_t(u);
        g->size = uint16_t(g->xe - g->xs + 1);
        gl->size = uint16_t(u == 1 ? gl->ye - gl->ys + 1 : gl->xe - gl->xs + 1);
        if (!IsCombinationDan(d, g, separators, 1, params)) continue;
        if (const int rc = UniteElem_UniteLowElem(d, blocks, j, separators)) return rc;
        if (blocks->count != n) return 0;
    }
    return 0;
}

int UniteDanset_NotUniteGyou(Element* d, Elemset* blocks, const Elemset* separators, const TbParams* params) {
    return ryouiki::uniteDansetNotUniteGyou(d, blocks, separators, params, false);
}

int MergeDanset(Elemset* blocks, const Elemset* separators, const TbParams* params) {
    return ryouiki::mergeDanset(blocks, separators, params, false);
}

} // extern "C"

// Rows of Latin print stand twice as far apart for the height of their letters as rows of kanji
// and kana set at the same spacing (see createDanSingleDirection), and the white between two rows
// grows by the ascenders and descenders the rows happen to lack: blocks of a Latin-only area
// stacked one above the other are united across up to twice the white space.
int ryouiki::uniteDansetNotUniteGyou(Element* d, Elemset* blocks, const Elemset* separators,
                                     const TbParams* params, bool latin) {
    const uint16_t n = blocks->count;
    const double mc = params->comb_dan_size_margin;
    const Element* median = nullptr;
    if (GetAverageMoji(d, &median)) return 1;
    int w = median ? median->xe - median->xs + 1 : 0, h = median ? median->ye - median->ys + 1 : 0;
    // Across the lines the white space is measured against the lines' thickness where that is the
    // larger: the median character of Japanese print is a kana, whose ink is lower and narrower than
    // the em, and the white space between lines set 1.75 em apart is wider than such a kana.
    if (d->dir == 1) h = std::max<int>(h, d->size);
    if (d->dir == 2) w = std::max<int>(w, d->size);
    for (uint16_t j = 0; j < blocks->count; ++j) {
        Element* g = blocks->items[j];
        if (g == d || g->dir != d->dir) continue;
        if (g->size < int(d->size * (1 - mc)) || g->size > int(d->size * (1 + mc)) + 1) continue;
        if (!clearOfOthers(d, g, blocks)) continue;
        const int gx = d->xs > g->xe ? d->xs - g->xe - 1 : g->xs - d->xe - 1;
        const int gy = d->ys > g->ye ? d->ys - g->ye - 1 : g->ys - d->ye - 1;
        if (d->dir == 1) {
            if (gx > 2 * w || gy > (latin ? 2 : 1) * h) continue;
        } else if (d->dir == 2) {
            if (gx > w || gy > 2 * h) continue;
        } else {
            continue;
        }
        if (!IsCombinationDan(d, g, separators, 0, params)) continue;
        if (const int rc = UniteElem_NotUniteLowElem(d, blocks, j, separators)) return rc;
        if (blocks->count != n) return 0;
    }
    return 0;
}

int ryouiki::mergeDanset(Elemset* blocks, const Elemset* separators, const TbParams* params, bool latin) {
    for (uint16_t k = 0; k < blocks->count;) {
        Element* d = blocks->items[k];
        const uint16_t n = blocks->count;
        if (const int rc = ryouiki::uniteDansetNotUniteGyou(d, blocks, separators, params, latin)) return rc;
        const int at = indexOf(blocks, d);
        // A block that took in one before it stands one place earlier now: it is tried again
        // there, with what it has become, as is one that took in a block after it.
        if (blocks->count != n) {
            if (at >= 0) k = uint16_t(at);
            continue;
        }
        k = uint16_t((at < 0 ? k : at) + 1);
    }
    return 0;
}
