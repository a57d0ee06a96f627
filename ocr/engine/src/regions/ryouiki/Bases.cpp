/*
 * Builds the first layout elements from classified areas and label boxes. Each kept area becomes
 * two elements, one in a common separator set and one in the set of its kind. Label boxes become
 * bases whose link and open areas start as the full page and are cut back at the separators, so
 * the separators must be complete before bases are made. Bases are then wrapped one by one into
 * characters, and the tb variant goes on to join characters that choose each other as partner. On
 * failure, elements already added stay in their sets.
 */
#include "regions/ryouiki/Bases.h"

#include "api/SegmentGlobals.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Makes the separator copy and the typed copy of one kept area.
int addArea(uint16_t kind, uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye, Elemset* separators,
            Elemset* typed) {
    // Each set gets an element of its own. Until AddElemset succeeds the element has no owner and
    // is deleted here; if the second round fails, the separator copy stays in its set.
    for (Elemset* set : {separators, typed}) {
        Element* e = CreateElementRect(kind, ELEM_FIXED, 0, xs, ys, xe, ye);
        if (!e) return 1;
        if (AddElemset(set, e)) {
            DelElement(e);
            return 1;
        }
    }
    return 0;
}

int addAreas(const AreaEntry& entry, uint16_t kind, bool withMask, Elemset* separators, Elemset* typed) {
    if (!entry.areas) return 0;
    for (uint16_t i = 0; i < entry.count; ++i) {
        const AreaRec& a = entry.areas[i];
        const uint16_t k = withMask ? uint16_t(kind | a.attr) : kind;
        if (addArea(k, a.xs, a.ys, a.xe, a.ye, separators, typed)) return 1;
    }
    return 0;
}

// Keeps a box covering at least 4 pixels in one direction: 10..13 passes, while 3 x 3 is dropped.
// Inverted boxes fail too.
bool sizeKept(const LB& l) {
    return l.xe >= l.xs && l.ye >= l.ys && (l.xe - l.xs >= 3 || l.ye - l.ys >= 3);
}

bool meets(const LB& l, const Element* s) {
    return s->xe >= l.xs && l.xe >= s->xs && s->ye >= l.ys && l.ye >= s->ys;
}

int makeBases(const LB* labels, uint16_t count, int width, int height, const Elemset* separators,
              Elemset* bases, bool dropMeeting) {
    const uint16_t right = uint16_t(std::clamp(width - 1, 0, 0xFFFF));
    const uint16_t bottom = uint16_t(std::clamp(height - 1, 0, 0xFFFF));
    for (uint16_t i = 0; i < count; ++i) {
        const LB& l = labels[i];
        if (!sizeKept(l)) continue;
        if (dropMeeting) {
            bool hit = false;
            for (uint16_t k = 0; k < separators->count && !hit; ++k)
                hit = meets(l, separators->items[k]);
            if (hit) continue;
        }
        Element* b = CreateElementRect(ELEM_BASE, ELEM_FREE, 0, l.xs, l.ys, l.xe, l.ye);
        if (!b) return 1;
        b->link_xs = b->open_xs = 0;
        b->link_ys = b->open_ys = 0;
        b->link_xe = b->open_xe = right;
        b->link_ye = b->open_ye = bottom;
        if (AddElemset(bases, b)) {
            DelElement(b);
            return 1;
        }
    }
    // Runs after all bases are added and also covers bases that were in the set before.
    // Restricting only shrinks the areas and judges by the base's own box, so the order of
    // separators does not change the result.
    for (uint16_t i = 0; i < bases->count; ++i)
        for (uint16_t k = 0; k < separators->count; ++k)
            RestrictElement(bases->items[i], separators->items[k]);
    return 0;
}

// One character per base, the base its only child.
int wrapBases(Elemset* bases, Elemset* characters) {
    for (uint16_t i = 0; i < bases->count; ++i) {
        Element* b = bases->items[i];
        Element* c = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
        if (!c) return 1;
        CopyElementArea(b, c);
        if (AddElemset(&c->child, b) || AddElemset(characters, c)) {
            DelElement(c);
            return 1;
        }
        // Set only after both insertions worked, so a failure does not leave the base pointing at
        // a deleted character.
        b->state = ELEM_FIXED;
        b->parent = c;
    }
    return 0;
}

// Takes the longer side of each character and ignores those under 15 or 20. With more than 20
// characters it averages: ten of 30, ten of 40 and five of 8 give 700 / 20 = 35. Smaller sets use
// the largest size, or 0 if none reaches the start. An empty set gives 1, lack of memory -1.
int typicalSize(const Elemset* characters, int16_t resolution) {
    if (characters->count == 0) return 1;
    static constexpr int kBins = 1024;
    int* histogram = static_cast<int*>(GR_CALLOC(kBins, sizeof(int)));
    if (!histogram) return -1;
    for (uint16_t i = 0; i < characters->count; ++i) {
        const Element* c = characters->items[i];
        histogram[std::min(std::max(c->xe - c->xs, c->ye - c->ys), kBins - 1)]++;
    }
    const int start = (resolution > 200 || round_recogCell == 1) ? 20 : 15;
    long n = 0, weighted = 0;
    int largest = 0;
    for (int s = start; s < kBins; ++s) {
        if (histogram[s] == 0) continue;
        n += histogram[s];
        weighted += long(s) * histogram[s];
        largest = s;
    }
    GR_FREE(histogram);
    if (characters->count > 20 && n > 0) return int(double(weighted) / double(n));
    return largest;
}

// Ends at 10 and 10 give 1, ends at 10 and 15 give 6, and a real overlap gives 0.
int gapMeasure(int aStart, int aEnd, int bStart, int bEnd) {
    if (bStart >= aEnd) return bStart - aEnd + 1;
    if (aStart >= bEnd) return aStart - bEnd + 1;
    return 0;
}

// Leaves in link_h the nearest character that passes the size and gap limits. link_h also holds
// the best candidate so far, so it must be null for each character on entry.
void choosePartners(Elemset* characters, int t) {
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* e = characters->items[i];
        for (uint16_t k = 0; k < characters->count; ++k) {
            Element* q = characters->items[k];
            if (q == e) continue;
            const int uw = std::max(e->xe, q->xe) - std::min(e->xs, q->xs) + 1;
            const int uh = std::max(e->ye, q->ye) - std::min(e->ys, q->ys) + 1;
            if (!(uw < 1.5 * t && uh < 1.5 * t)) continue;
            if (!element_is_nearest(e, q, nullptr)) continue;
            const int b = std::abs((e->ye - e->ys) - (q->ye - q->ys));
            const int c = std::abs((e->xs + e->xe) / 2 - (q->xs + q->xe) / 2);
            if (!(0.5 * t > b)) continue;
            const int f = gapMeasure(e->xs, e->xe, q->xs, q->xe);
            const int g = gapMeasure(e->ys, e->ye, q->ys, q->ye);
            // For t = 40 the horizontal gap must be under 14 and the vertical under 20. In
            // addition the joint height must stay under 46, or the vertical gap plus the centre
            // offset in x under 20, which lets in parts stacked above each other.
            if (0.35 * t > f && 0.5 * t > g && (1.15 * t > uh || 0.5 * t > g + c)) e->link_h = q;
        }
    }
}

void clearPartners(Elemset* characters) {
    for (uint16_t i = 0; i < characters->count; ++i)
        characters->items[i]->link_h = nullptr;
}

} // namespace

extern "C" {

int big2etc(const AreaSet* areas, const KeisenList* keisen, const LB* underlines, uint16_t underlineCount,
            Elemset* separators, Elemset* figures, Elemset* tables, Elemset* ruledLines, Elemset* frames,
            Elemset* underlineSet, int width, int height) {
    if (addAreas(areas->entry[AREA_TABLES], ELEM_TABLE, false, separators, tables) ||
        addAreas(areas->entry[AREA_FIGURES], ELEM_FIGURE, false, separators, figures) ||
        addAreas(areas->entry[AREA_FRAMES], ELEM_FRAME, true, separators, frames))
        return 1;
    if (keisen && keisen->lines) {
        for (uint16_t i = 0; i < keisen->count; ++i) {
            const AreaRec& r = keisen->lines[i];
            const bool horizontal = r.tag == 4;
            // Lines close to the page edge they run along are skipped: at height 1000 a horizontal
            // line needs ys of at least 41 and ye of at most 959. Tags other than 4 are tested as
            // vertical.
            const bool kept =
                horizontal ? (r.ys > 40 && int(r.ye) < height - 40) : (r.xs > 40 && int(r.xe) < width - 40);
            if (!kept) continue;
            if (addArea(horizontal ? ELEM_RULE_H : ELEM_RULE_V, r.xs, r.ys, r.xe, r.ye, separators,
                        ruledLines))
                return 1;
        }
    }
    if (underlines) {
        for (uint16_t i = 0; i < underlineCount; ++i) {
            const LB& u = underlines[i];
            if (!(u.ys > 40 && int(u.ye) < height - 40)) continue;
            if (addArea(ELEM_UNDERLINE, u.xs, u.ys, u.xe, u.ye, separators, underlineSet)) return 1;
        }
    }
    return 0;
}

int lbl2base(const LB* labels, uint16_t count, int width, int height, const Elemset* separators,
             Elemset* bases) {
    return makeBases(labels, count, width, height, separators, bases, false);
}

int lbl2base_memo(const LB* labels, uint16_t count, int width, int height, const Elemset* separators,
                  Elemset* bases) {
    return makeBases(labels, count, width, height, separators, bases, true);
}

// Cuts the link and open areas of e back to the near side of s. A separator sharing columns limits
// top or bottom, otherwise one sharing rows limits left or right; one that lies diagonally or
// overlaps e in both directions changes nothing.
void RestrictElement(Element* e, const Element* s) {
    if (e->xe < e->xs || e->ye < e->ys || s->xe < s->xs || s->ye < s->ys) return;
    uint16_t sx = s->xs, sy = s->ys, ex = s->xe, ey = s->ye;
    if (s->kind == ELEM_RULE_H || s->kind == ELEM_UNDERLINE) {
        // A rule counts as a line through its middle: 100..105 becomes 102, so a base above may
        // reach 101 and one below starts at 103.
        sy = ey = uint16_t((s->ys + s->ye) / 2);
    } else if (s->kind == ELEM_RULE_V) {
        sx = ex = uint16_t((s->xs + s->xe) / 2);
    }
    if (e->xs <= ex && e->xe >= sx) {
        if (e->ye < sy) {
            if (e->link_ye >= sy) e->link_ye = uint16_t(sy - 1);
            if (e->open_ye >= sy) e->open_ye = uint16_t(sy - 1);
        } else if (e->ys > ey) {
            if (e->link_ys <= ey) e->link_ys = uint16_t(ey + 1);
            if (e->open_ys <= ey) e->open_ys = uint16_t(ey + 1);
        }
    } else if (e->ys <= ey && e->ye >= sy) {
        if (e->xe < sx) {
            if (e->link_xe >= sx) e->link_xe = uint16_t(sx - 1);
            if (e->open_xe >= sx) e->open_xe = uint16_t(sx - 1);
        } else {
            if (e->link_xs <= ex) e->link_xs = uint16_t(ex + 1);
            if (e->open_xs <= ex) e->open_xs = uint16_t(ex + 1);
        }
    }
}

int base2moji(Elemset* bases, Elemset* characters) {
    return wrapBases(bases, characters);
}

int base2moji_tb(Elemset* bases, Elemset* characters, int16_t resolution) {
    if (wrapBases(bases, characters)) return 1;
    // Measured once before merging, so the limits do not grow with the merged characters. With t =
    // 0 no pair can pass.
    const int t = typicalSize(characters, resolution);
    if (t < 0) return 1;
    clearPartners(characters);
    // Each round merges mutual pairs and the next one works with the grown boxes. Merged partners
    // leave the set, so the rounds come to an end.
    for (;;) {
        if (characters->count == 0) break;
        for (uint16_t i = 0; i < characters->count; ++i)
            characters->items[i]->flag = 1;
        choosePartners(characters, t);
        int pairs = 0;
        for (uint16_t i = 0; i < characters->count; ++i) {
            Element* e = characters->items[i];
            // Both sides of a pair are counted, so pairs is twice the number of merges; only the
            // test for 0 uses it. Nulling a one-sided link cannot break a mutual one.
            if (e->link_h && e->link_h->link_h == e)
                ++pairs;
            else
                e->link_h = nullptr;
        }
        for (uint16_t i = 0; i < characters->count; ++i) {
            Element* e = characters->items[i];
            Element* p = e->link_h;
            if (!p || p->link_h != e || p->child.count == 0) continue;
            if (MergeElemset(&p->child, &e->child)) {
                clearPartners(characters);
                return 1;
            }
            e->xs = std::min(e->xs, p->xs);
            e->ys = std::min(e->ys, p->ys);
            e->xe = std::max(e->xe, p->xe);
            e->ye = std::max(e->ye, p->ye);
            for (uint16_t k = 0; k < p->child.count; ++k) {
                p->child.items[k]->state = ELEM_FIXED;
                p->child.items[k]->parent = e;
            }
            // Clearing this side makes the check above fail when the loop reaches p, so a pair is
            // merged once. Flag 0 marks p for removal below.
            e->link_h = nullptr;
            p->flag = 0;
        }
        if (DelElemsetByFlag(characters, 0)) {
            clearPartners(characters);
            return 1;
        }
        if (pairs == 0) break;
    }
    clearPartners(characters);
    return 0;
}

// Without a partner q wins at once. The comparison of squared centre distances is strict, so on a
// tie the earlier partner stays.
int element_is_nearest(const Element* e, const Element* q, void*) {
    const Element* p = e->link_h;
    if (!p) return 1;
    auto dist2 = [e](const Element* x) {
        const long dx = (e->xs + e->xe) / 2 - (x->xs + x->xe) / 2;
        const long dy = (e->ys + e->ye) / 2 - (x->ys + x->ye) / 2;
        return dx * dx + dy * dy;
    };
    return dist2(q) < dist2(p) ? 1 : 0;
}

} // extern "C"
