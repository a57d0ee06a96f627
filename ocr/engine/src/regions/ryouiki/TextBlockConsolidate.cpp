// Consolidation after block growth: touching blocks of an odd pitch cut along the prevailing ones,
// overlapping candidates melted into one block, characters too large for the standard size exploded into
// their bases, overlapping characters joined, and blocks that still meet a separator or one another split.
#include "regions/ryouiki/TextBlockLines.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool meets(const Element* a, const Element* b) {
    return a->xs <= b->xe && b->xs <= a->xe && a->ys <= b->ye && b->ys <= a->ye;
}

bool contains(const Element* outer, const Element* inner) {
    return outer->xs <= inner->xs && outer->ys <= inner->ys && outer->xe >= inner->xe &&
           outer->ye >= inner->ye;
}

int widthOf(const Element* e) {
    return e->xe - e->xs + 1;
}

int heightOf(const Element* e) {
    return e->ye - e->ys + 1;
}

Element* firstLine(const Element* b) {
    return b->child.count ? b->child.items[0] : nullptr;
}

const Element* firstCharacter(const Element* b) {
    const Element* l = firstLine(b);
    return l && l->child.count ? l->child.items[0] : nullptr;
}

void recompute(Element* line, Element* block) {
    Elemset one{1, &line};
    AreaElemset(&one);
    Elemset two{1, &block};
    AreaElemset(&two);
}

// Classes of values with a tolerance; the most frequent first. A pitch of 0 never accumulates.
struct Classes {
    std::vector<std::pair<int32_t, int32_t>> slots;
    template <typename Fits> void add(int value, Fits fits) {
        if (value != 0)
            for (auto& s : slots)
                if (s.first != 0 && fits(s.first, value)) {
                    ++s.second;
                    return;
                }
        slots.push_back({value, 1});
    }
    int top() {
        if (slots.empty()) return 0;
        std::qsort(slots.data(), slots.size(), sizeof(slots[0]), Compare_Num);
        return slots[0].first;
    }
};

// The standard size of a line's characters. The sizes open classes from the smallest up, so that
// the classes do not depend on the order in which the melted candidates handed in their characters;
// each size then counts for the class whose size is nearest to it, not for the first that takes it
// in. Ordinary print spreads its sizes (kana, kanji) over more than one class's tolerance: counted
// first-fit, the larger kana fall to the kana's class and both classes come out smaller than the one
// of characters merged two by two during growth, whose sizes crowd together; counted within every
// class's tolerance, that class would in turn take in the kanji from above.
int standardSize(std::vector<int> sizes, double m) {
    std::sort(sizes.begin(), sizes.end());
    const auto fits = [m](int v, int d) { return v * (1 - m) <= d && d <= v * (1 + m); };
    Classes classes;
    for (const int v : sizes)
        classes.add(v, fits);
    std::vector<long> counts(classes.slots.size());
    for (const int d : sizes) {
        size_t nearest = 0;
        for (size_t k = 1; k < classes.slots.size(); ++k)
            if (std::abs(classes.slots[k].first - d) < std::abs(classes.slots[nearest].first - d))
                nearest = k;
        if (!classes.slots.empty()) ++counts[nearest];
    }
    int best = 0;
    long bestCount = 0;
    for (size_t k = 0; k < classes.slots.size(); ++k)
        if (classes.slots[k].first != 0 && counts[k] > bestCount)
            best = classes.slots[k].first, bestCount = counts[k];
    return best;
}

// Merges the bases of from into to, then removes from from the line and frees it.
int absorb(Element* line, Element* to, Element* from) {
    if (MergeElemset(&from->child, &to->child)) return 1;
    AreaElemset(&to->child);
    Elemset one{1, &to};
    AreaElemset(&one);
    if (SubElemset(&line->child, from)) return 1;
    DelElement(from);
    return 0;
}

} // namespace

extern "C" {

int GetDansetTruePitch(const Elemset* group, int* pitchX, int* pitchY, double margin) {
    Classes xs, ys;
    for (uint16_t i = 0; i < group->count; ++i) {
        const Element* b = group->items[i];
        const Element* c = firstCharacter(b);
        const int tx = c ? int(widthOf(c) * margin) : 0, ty = c ? int(heightOf(c) * margin) : 0;
        xs.add(b->pitch_x, [tx](int v, int x) { return v - tx <= x && x <= v + tx; });
        ys.add(b->pitch_y, [ty](int v, int y) { return v - ty <= y && y <= v + ty; });
    }
    *pitchX = xs.top();
    *pitchY = ys.top();
    return 0;
}

int DivideDanset_DifferentMojiPitch(Elemset* blocks, const Elemset* group, double margin) {
    int pa = 0, pb = 0;
    if (GetDansetTruePitch(group, &pa, &pb, margin)) return 1;
    std::vector<Element*> odd, regular;
    for (uint16_t i = 0; i < group->count; ++i) {
        Element* b = group->items[i];
        const Element* l = firstLine(b);
        if (!l || l->child.count == 1) continue;
        const Element* c = firstCharacter(b);
        const int tx = c ? int(widthOf(c) * margin) : 0, ty = c ? int(heightOf(c) * margin) : 0;
        const bool isOdd = (b->pitch_x != 0 && std::abs(b->pitch_x - pa) > tx) ||
                           (b->pitch_y != 0 && std::abs(b->pitch_y - pb) > ty);
        (isOdd ? odd : regular).push_back(b);
    }
    if (odd.empty() || regular.empty()) return 0;
    Element u{};
    u.xs = regular[0]->xs, u.ys = regular[0]->ys, u.xe = regular[0]->xe, u.ye = regular[0]->ye;
    for (const Element* r : regular) {
        u.xs = std::min(u.xs, r->xs);
        u.ys = std::min(u.ys, r->ys);
        u.xe = std::max(u.xe, r->xe);
        u.ye = std::max(u.ye, r->ye);
    }
    for (Element* b : odd)
        if (meets(b, &u) && !contains(&u, b))
            if (const int rc = DivideContactElem_Each2LowElem(blocks, b, &u)) return rc;
    return 0;
}

int DivideConntactDan_DifferentMojiPitch(Elemset* blocks, const TbParams* params) {
    InitElemsetFlag(blocks, 1);
    for (;;) {
        Elemset group;
        InitElemset(&group);
        for (uint16_t i = 0; i < blocks->count && group.count == 0; ++i)
            if (blocks->items[i]->flag == 1) {
                blocks->items[i]->flag = 0;
                if (AddElemset(&group, blocks->items[i])) return 1;
            }
        if (group.count == 0) return 0;
        for (uint16_t g = 0; g < group.count; ++g)
            for (uint16_t i = 0; i < blocks->count; ++i) {
                Element* b = blocks->items[i];
                if (b->flag == 1 && meets(b, group.items[g])) {
                    b->flag = 0;
                    if (AddElemset(&group, b)) {
                        GR_FREE(group.items);
                        return 1;
                    }
                }
            }
        const int rc = DivideDanset_DifferentMojiPitch(blocks, &group, params->dan_moji_pitch_margin);
        GR_FREE(group.items);
        if (rc) return rc;
    }
}

int DivideDanset_DifferentMojiSize(Element* n, int* width, int* height, double m) {
    Element* line = firstLine(n);
    *width = *height = 0;
    if (!line) return 0;
    // A character that holds every base of another character of the line besides bases of its own
    // was merged from several during growth (the candidates it melted from also took the single
    // ones); it does not vote on the standard size. On a column of print such merged characters can
    // outnumber the single ones.
    const Elemset& c = line->child;
    std::vector<std::vector<const Element*>> held(c.count);
    for (uint16_t k = 0; k < c.count; ++k) {
        held[k].assign(c.items[k]->child.items, c.items[k]->child.items + c.items[k]->child.count);
        std::sort(held[k].begin(), held[k].end());
    }
    const auto holdsAnother = [&](uint16_t a) {
        for (uint16_t b = 0; b < c.count; ++b)
            if (held[b].size() < held[a].size() && !held[b].empty() && contains(c.items[a], c.items[b]) &&
                std::includes(held[a].begin(), held[a].end(), held[b].begin(), held[b].end()))
                return true;
        return false;
    };
    std::vector<int> widths, heights;
    for (uint16_t k = 0; k < c.count; ++k)
        if (!holdsAnother(k)) {
            widths.push_back(widthOf(c.items[k]));
            heights.push_back(heightOf(c.items[k]));
        }
    const int w = standardSize(widths, m), h = standardSize(heights, m);
    *width = w;
    *height = h;
    for (uint16_t k = 0; k < line->child.count;) {
        Element* e = line->child.items[k];
        const int cw = widthOf(e), ch = heightOf(e);
        // Only a character larger than the standard size can hold the bases of several; one that
        // is only narrower or lower (い, り, a mark) is a character of its own, and its strokes,
        // which need not touch, would come apart into pieces of no character.
        const bool odd = cw > w * (1 + m) || ch > h * (1 + m);
        if (!odd || e->child.count <= 1) { // a single base has nothing to explode into
            ++k;
            continue;
        }
        const uint16_t before = line->child.count;
        if (const int rc = AnalyzeMojiToBase(line, e)) return rc;
        if (line->child.count == before) ++k;
    }
    return 0;
}

int UniteConntactMojiInDan(Element* n, int w, int h) {
    Element* line = firstLine(n);
    if (!line) return 0;
    Elemset& c = line->child;
    const auto deviation = [w, h](const Element* e) {
        return std::abs(w - widthOf(e)) + std::abs(h - heightOf(e));
    };
    for (uint16_t i = 0; i < c.count; ++i) {
        bool merged = true;
        while (merged) {
            merged = false;
            for (uint16_t j = uint16_t(i + 1); i < c.count && j < c.count;) {
                Element* a = c.items[i];
                Element* b = c.items[j];
                if (!meets(a, b)) {
                    ++j;
                    continue;
                }
                if (deviation(a) > deviation(b)) {
                    if (!contains(b, a))
                        if (const int rc = DivideContactElem_EachLowElem(&c, a, b)) return rc;
                    if (absorb(line, b, a)) return 1;
                    j = uint16_t(i + 1);
                    continue;
                }
                if (contains(a, b)) {
                    if (absorb(line, a, b)) return 1;
                    merged = true;
                    continue;
                }
                const uint16_t before = c.count;
                if (const int rc = DivideContactElem_EachLowElem(&c, b, a)) return rc;
                if (c.count > before) {
                    if (absorb(line, a, b)) return 1;
                    merged = true;
                    continue;
                }
                if (absorb(line, b, a)) return 1;
                j = uint16_t(i + 1);
            }
        }
    }
    recompute(line, n);
    return 0;
}

int UniteDanset(Elemset* blocks, const TbParams* params) {
    if (const int rc = DivideConntactDan_DifferentMojiPitch(blocks, params)) return rc;
    Elemset result;
    InitElemset(&result);
    const auto fail = [&](Element* n) {
        FreeElementMemory(n, ELEM_BASE);
        FreeElemsetMemory(&result, ELEM_BASE);
        return 1;
    };
    while (blocks->count > 0) {
        Element* n = CreateElement(ELEM_DAN, ELEM_FREE, 0);
        Element* k = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
        if (!n || !k || AddElemset(&n->child, k)) {
            DelElement(k);
            return fail(n);
        }
        Element* f = blocks->items[0];
        // Until f leaves the set its characters are still its own: a failure frees none of them.
        if (Element* fl = firstLine(f))
            if (MergeElemset(&fl->child, &k->child)) {
                ZeroElemset(&k->child);
                return fail(n);
            }
        if (SubElemset(blocks, f)) {
            ZeroElemset(&k->child);
            return fail(n);
        }
        for (uint16_t l = 0; l < f->child.count; ++l)
            DelElement(f->child.items[l]);
        f->child.count = 0;
        DelElement(f);
        recompute(k, n);
        for (uint16_t j = 0; j < blocks->count;) {
            Element* g = blocks->items[j];
            if (!meets(g, n)) {
                ++j;
                continue;
            }
            if (Element* gl = firstLine(g))
                if (UniteMojiset(&gl->child, &k->child)) {
                    DropSharedElems(&k->child, &gl->child);
                    return fail(n);
                }
            if (SubElemset(blocks, g)) return fail(n);
            FreeElementMemory(g, ELEM_BASE);
            recompute(k, n);
            j = 0;
        }
        int w = 0, h = 0;
        if (const int rc = DivideDanset_DifferentMojiSize(n, &w, &h, params->dan_moji_size_margin)) {
            fail(n);
            return rc;
        }
        if (const int rc = UniteConntactMojiInDan(n, w, h)) {
            fail(n);
            return rc;
        }
        if (AddElemset(&result, n)) return fail(n);
    }
    GR_FREE(blocks->items);
    *blocks = result;
    return 0;
}

int DivideDanOverlapOtherElem(Elemset* blocks, int index, const Element* r) {
    Element* d = blocks->items[index];
    Element* l = firstLine(d);
    if (!l) return 0;
    Element* fresh = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
    if (!fresh) return 1;
    d->child.items[0] = fresh;
    if (l->child.count > 1) std::qsort(l->child.items, l->child.count, sizeof(Element*), Compare_Up);
    while (l->child.count > 0) {
        Element* x = l->child.items[0];
        if (fresh->child.count == 0 || CheckIntegAreaElement(fresh, x, r)) {
            if (AddElemset(&fresh->child, x) || SubElemset(&l->child, x)) return 1;
            recompute(fresh, d);
            continue;
        }
        Element* nb = CreateElement(ELEM_DAN, ELEM_FREE, 0);
        if (!nb) return 1;
        if (AddElemset(&nb->child, l)) {
            DelElement(nb);
            return 1;
        }
        recompute(l, nb);
        if (AddElemset(blocks, nb)) {
            nb->child.count = 0;
            DelElement(nb);
            return 1;
        }
        return 0;
    }
    DelElement(l);
    return 0;
}

void SetDivideOrOverlapIndex(const Elemset* blocks, int i, int j, int* divided, int* obstacle) {
    const Element* a = blocks->items[i];
    const Element* b = blocks->items[j];
    Element inter{};
    inter.xs = std::max(a->xs, b->xs), inter.ys = std::max(a->ys, b->ys);
    inter.xe = std::min(a->xe, b->xe), inter.ye = std::min(a->ye, b->ye);
    bool hit = false;
    if (const Element* l = firstLine(a))
        for (uint16_t k = 0; !hit && k < l->child.count; ++k)
            hit = meets(l->child.items[k], &inter);
    *divided = hit ? j : i;
    *obstacle = hit ? i : j;
}

int DivideDanset_OverlapEtcsetOrOtherDan(Elemset* blocks, const Elemset* separators) {
    for (uint16_t i = 0; i < blocks->count; ++i) {
        for (uint16_t s = 0; separators && s < separators->count; ++s)
            if (meets(separators->items[s], blocks->items[i]))
                if (const int rc = DivideDanOverlapOtherElem(blocks, i, separators->items[s])) return rc;
        for (uint16_t j = 0; j < blocks->count; ++j) {
            if (j == i || !meets(blocks->items[i], blocks->items[j])) continue;
            int x = 0, y = 0;
            SetDivideOrOverlapIndex(blocks, i, j, &x, &y);
            if (const int rc = DivideDanOverlapOtherElem(blocks, x, blocks->items[y])) return rc;
        }
    }
    return 0;
}

} // extern "C"
