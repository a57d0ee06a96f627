// Growth of a text block from its seed: the nearest unused base in each direction joins the block's
// line while it fits the seed's window moved by the pitch that the first neighbour fixes.
#include "regions/ryouiki/TextBlockLines.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool meets(const Element* a, const Element* b) {
    return a->xs <= b->xe && b->xs <= a->xe && a->ys <= b->ye && b->ys <= a->ye;
}

bool within(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

Element* firstLine(const Element* b) {
    return b->child.count ? b->child.items[0] : nullptr;
}

// The block's line and the block take the extent of their children again.
void refresh(Element* block) {
    if (Element* l = firstLine(block)) {
        AreaElemset(&l->child);
        AreaElement(l);
    }
    AreaElemset(&block->child);
    AreaElement(block);
}

int centre(int s, int e) {
    return s + (e - s + 1) / 2;
}

// The white space from a to b in direction d; negative when b reaches into a.
int whiteAlong(const Element* a, const Element* b, int d) {
    switch (d) {
    case TB_UP:
        return a->ys - b->ye - 1;
    case TB_DOWN:
        return b->ys - a->ye - 1;
    case TB_RIGHT:
        return b->xs - a->xe - 1;
    default:
        return a->xs - b->xe - 1;
    }
}

int extentAlong(const Element* e, int d) {
    return d == TB_UP || d == TB_DOWN ? e->ye - e->ys + 1 : e->xe - e->xs + 1;
}

} // namespace

bool ryouiki::smallBeside(const Element* a, const Element* b, double m) {
    return a->xe - a->xs + 1 < (1 - m) * (b->xe - b->xs + 1) &&
           a->ye - a->ys + 1 < (1 - m) * (b->ye - b->ys + 1);
}

bool ryouiki::whiteTooWide(const Element* a, const Element* b, int direction) {
    return whiteAlong(a, b, direction) > 2 * std::max(extentAlong(a, direction), extentAlong(b, direction));
}

ryouiki::SeedScript ryouiki::seedScript(uint32_t code) {
    const auto in = [code](uint32_t lo, uint32_t hi) { return code >= lo && code <= hi; };
    if (in(0x30, 0x39) || in(0x41, 0x5A) || in(0x61, 0x7A) || in(0x824F, 0x8258) || in(0x8260, 0x8279) ||
        in(0x8281, 0x829A))
        return SeedScript::Latin;
    // Half-width kana, full-width kana, kanji and the other letters of the double-byte set.
    if (in(0xA6, 0xDF) || code >= 0x829F) return SeedScript::Other;
    // Marks, punctuation and the full-width symbols are written in every script.
    return SeedScript::Neither;
}

extern "C" {

int AreaElement(Element* e) {
    if (e->child.count == 0) return 0;
    Elemset one{1, &e};
    AreaElemset(&one);
    return e->child.count;
}

int IsSingleElemset(const Element* e) {
    while (e->child.count == 1)
        e = e->child.items[0];
    return e->child.count == 0 ? 1 : 0;
}

Element* CreateSingleDanFromBase(Element* base) {
    Element* d = CreateElement(ELEM_DAN, ELEM_FREE, 0);
    Element* l = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
    Element* m = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
    if (!d || !l || !m || AddElemset(&m->child, base) || AddElemset(&l->child, m) ||
        AddElemset(&d->child, l)) {
        DelElement(d);
        DelElement(l);
        DelElement(m);
        return nullptr;
    }
    for (Element* e : {d, l, m})
        CopyElementArea(base, e);
    return d;
}

Element* CreateSingleDanFromMoji(const Element* character) {
    Element* d = CreateElement(ELEM_DAN, ELEM_FREE, 0);
    Element* l = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
    Element* m = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
    if (!d || !l || !m || CopyElemset(&character->child, &m->child) || AddElemset(&l->child, m) ||
        AddElemset(&d->child, l)) {
        DelElement(d);
        DelElement(l);
        DelElement(m);
        return nullptr;
    }
    for (Element* e : {d, l, m})
        CopyElementArea(character, e);
    return d;
}

int GetElemInterval(const Element* a, const Element* b, int direction) {
    if (meets(a, b)) return 0;
    int g = -1;
    switch (direction) {
    case TB_UP:
    case TB_DOWN:
        if (!(b->xe >= a->xs && a->xe >= b->xs)) return -1;
        g = direction == TB_DOWN ? b->ys - a->ye - 1 : a->ys - b->ye - 1;
        break;
    case TB_RIGHT:
    case TB_LEFT:
        if (!(b->ye >= a->ys && a->ye >= b->ys)) return -1;
        g = direction == TB_RIGHT ? b->xs - a->xe - 1 : a->xs - b->xe - 1;
        break;
    case TB_CENTRE:
        g = std::abs(centre(a->xs, a->xe) - centre(b->xs, b->xe)) +
            std::abs(centre(a->ys, a->ye) - centre(b->ys, b->ye));
        break;
    default:
        return -1;
    }
    return g < 0 ? -1 : g;
}

int IsInclude(const Element* w, const Element* e, int direction, double margin) {
    const int gx = int((w->xe - w->xs + 1) * margin), gy = int((w->ye - w->ys + 1) * margin);
    const int xs = std::max(0, w->xs - gx), xe = uint16_t(w->xe + gx);
    const int ys = std::max(0, w->ys - gy), ye = uint16_t(w->ye + gy);
    switch (direction) {
    case TB_UP:
        return within(e->xs, xs, xe) && within(e->xe, xs, xe) && within(e->ys, ys, ye);
    case TB_DOWN:
        return within(e->xs, xs, xe) && within(e->xe, xs, xe) && within(e->ye, ys, ye);
    case TB_RIGHT:
        return within(e->xe, xs, xe) && within(e->ys, ys, ye) && within(e->ye, ys, ye);
    case TB_LEFT:
        return within(e->xs, xs, xe) && within(e->ys, ys, ye) && within(e->ye, ys, ye);
    default:
        return 0;
    }
}

int GetNearElemIndex(const Element* e, const Elemset* set, int direction) {
    int best = -1, bestGap = 65535;
    for (uint16_t i = 0; i < set->count; ++i) {
        const Element* x = set->items[i];
        if (x->flag == 0) continue;
        const int g = GetElemInterval(e, x, direction);
        if (g >= 0 && g < bestGap) {
            bestGap = g;
            best = i;
        }
    }
    return best;
}

int GetNearElemDirection(const Element* block, const Elemset* bases, int* horizontal, int* vertical) {
    int right = 65535, left = 65535, up = 65535, down = 65535;
    for (uint16_t i = 0; i < bases->count; ++i) {
        const Element* b = bases->items[i];
        if (b->flag == 0) continue;
        int g;
        if ((g = GetElemInterval(block, b, TB_RIGHT)) > 0)
            right = std::min(right, g);
        else if ((g = GetElemInterval(block, b, TB_LEFT)) > 0)
            left = std::min(left, g);
        else if ((g = GetElemInterval(block, b, TB_UP)) > 0)
            up = std::min(up, g);
        else if ((g = GetElemInterval(block, b, TB_DOWN)) > 0)
            down = std::min(down, g);
    }
    *horizontal = left < right ? TB_LEFT : TB_RIGHT;
    *vertical = up >= down ? TB_DOWN : TB_UP;
    return *vertical;
}

int AddBaseToDanAsMoji(Element* block, const Elemset* set, int index, const Elemset* separators) {
    Element* b = set->items[index];
    if (separators && !CheckIntegAreaElemset(block, b, separators)) return 0;
    Element* l = firstLine(block);
    if (!l) return 0;
    Element* m = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, b->xs, b->ys, b->xe, b->ye);
    if (!m) return 1;
    if (AddElemset(&m->child, b) || AddElemset(&l->child, m)) {
        DelElement(m);
        return 1;
    }
    refresh(block);
    return 0;
}

int AddBaseToDanAsBase(Element* block, int character, const Elemset* set, int index,
                       const Elemset* separators) {
    Element* l = firstLine(block);
    if (!l || character >= l->child.count) return 0;
    Element* b = set->items[index];
    if (separators && !CheckIntegAreaElemset(block, b, separators)) return 0;
    if (AddElemset(&l->child.items[character]->child, b)) return 1;
    AreaElemset(&l->child);
    refresh(block);
    return 0;
}

int CopyDanset(Element** copy, const Element* block) {
    *copy = CreateElement(block->kind, ELEM_FREE, block->dir);
    if (!*copy) return 1;
    const auto fail = [&] {
        FreeElementMemory(*copy, ELEM_BASE);
        *copy = nullptr;
        return 1;
    };
    for (uint16_t i = 0; i < block->child.count; ++i) {
        const Element* l = block->child.items[i];
        Element* nl = CreateElement(ELEM_GYOU, ELEM_FREE, l->dir);
        if (!nl) return fail();
        if (AddElemset(&(*copy)->child, nl)) {
            DelElement(nl);
            return fail();
        }
        for (uint16_t k = 0; k < l->child.count; ++k) {
            Element* nm = CreateElement(ELEM_MOJI, ELEM_FREE, 0);
            if (!nm) return fail();
            if (AddElemset(&nl->child, nm)) {
                DelElement(nm);
                return fail();
            }
            if (CopyElemset(&l->child.items[k]->child, &nm->child)) return fail();
            AreaElement(nm);
        }
        AreaElement(nl);
    }
    AreaElement(*copy);
    return 0;
}

int CreateDanSingleDirection(int character, Element* block, Elemset* bases, const Elemset* separators,
                             uint16_t* pitch, int d, const TbParams* params) {
    return ryouiki::createDanSingleDirection(character, block, bases, separators, pitch, d, params, false);
}

int CreateDan(Element* block, Elemset* bases, const Elemset* separators, const TbParams* params) {
    return ryouiki::createDan(block, bases, separators, params, false);
}

} // extern "C"

// A kanji or a kana fills its em; a Latin letter stands on the x-height, about half an em, with
// ascenders and descenders on some letters only, and is as wide as it happens to be. Measured in
// the letters' own heights, rows of Latin print set at the same spacing stand twice as far apart:
// a Latin block steps across rows twice as far for the height of its letters. Along a row a
// character of the growth may have taken several letters (a window set on a wide letter takes the
// narrow ones beyond it), so the width of what was taken says nothing of the white a row may hold;
// a word space stays within one and a half times the height of the letters beside it, while the
// gutter between columns is wider.
int ryouiki::createDanSingleDirection(int character, Element* block, Elemset* bases,
                                      const Elemset* separators, uint16_t* pitch, int d,
                                      const TbParams* params, bool latin) {
    Element* line = firstLine(block);
    if (!line || character >= line->child.count) return 0;
    const Element* q = line->child.items[character];
    Element window{};
    window.xs = q->xs, window.ys = q->ys, window.xe = q->xe, window.ye = q->ye;
    const int wq = q->xe - q->xs + 1, hq = q->ye - q->ys + 1;
    const double limit = d == TB_UP || d == TB_DOWN ? hq * params->gyou_pitch_max * (latin ? 2 : 1)
                                                    : wq * params->moji_pitch_max;
    const double m = params->dan_base_margin;
    Element reach = window; // the character taken last in this direction
    Element from = window;  // the character the pitch is measured from
    int steps = 0;          // characters taken since it
    for (;;) {
        const int bi = GetNearElemIndex(q, bases, d);
        if (bi < 0) return 0;
        Element* b = bases->items[bi];
        if (!IsSingleElemset(b)) return 0;
        const int p = *pitch;
        const auto clamp = [](int v) { return uint16_t(std::max(0, v)); };
        // The moved window alone would let a block whose window or pitch came out too large (a
        // character that took two or three) step over the white space between columns or blocks:
        // the white space from the character taken last may not exceed twice the larger extent
        // of that character and the base along the growth.
        if (p != 0 && ryouiki::whiteTooWide(&reach, b, d)) return 0;
        if (latin && (d == TB_RIGHT || d == TB_LEFT) &&
            2 * whiteAlong(&reach, b, d) > 3 * std::max(reach.ye - reach.ys + 1, b->ye - b->ys + 1))
            return 0;
        if (p != 0) {
            switch (d) {
            case TB_UP:
                window.ys = clamp(window.ys - p), window.ye = clamp(window.ye - p);
                break;
            case TB_DOWN:
                window.ys = uint16_t(window.ys + p), window.ye = uint16_t(window.ye + p);
                break;
            case TB_RIGHT:
                window.xs = uint16_t(window.xs + p), window.xe = uint16_t(window.xe + p);
                break;
            default:
                window.xs = clamp(window.xs - p), window.xe = clamp(window.xe - p);
                break;
            }
        } else {
            // Taken as 16 bits, a base that overlaps the window gives a huge gap.
            if (uint16_t(whiteAlong(&window, b, d)) > limit) return 0;
            const int w = window.xe - window.xs, h = window.ye - window.ys;
            switch (d) {
            case TB_UP:
                window.ye = b->ye, window.ys = clamp(b->ye - h);
                break;
            case TB_DOWN:
                window.ys = b->ys, window.ye = uint16_t(b->ys + h);
                break;
            case TB_RIGHT:
                window.xs = b->xs, window.xe = uint16_t(b->xs + w);
                break;
            default:
                window.xe = b->xe, window.xs = clamp(b->xe - w);
                break;
            }
        }
        if (!IsInclude(&window, b, d, m)) return 0;
        if (const int rc = AddBaseToDanAsMoji(block, bases, bi, separators)) return rc;
        b->flag = 0;
        const int n = line->child.count;
        for (uint16_t k = 0; k < bases->count; ++k) {
            Element* o = bases->items[k];
            if (o->flag == 0 || !IsInclude(&window, o, d, m)) continue;
            if (const int rc = AddBaseToDanAsBase(block, n - 1, bases, k, separators)) return rc;
            o->flag = 0;
        }
        CopyElementArea(line->child.items[n - 1], &reach);
        if (p == 0) {
            // A mark or a small kana does not sit in the middle of its em box but at one corner
            // (upper right in columns, lower left in rows): the distance to its centre is off the
            // pitch by up to a third of it, and a window stepped by that drifts onto the next
            // character within three steps. Such a character fixes no pitch; the next full-sized
            // one does, over the steps taken since the character measured from. A small character
            // is measured from only until a full-sized one follows it.
            const Element* nn = line->child.items[n - 1];
            ++steps;
            if (ryouiki::smallBeside(nn, &from, params->dan_moji_size_margin)) continue;
            if (ryouiki::smallBeside(&from, nn, params->dan_moji_size_margin)) {
                CopyElementArea(nn, &from);
                steps = 0;
                continue;
            }
            const int fs = d == TB_UP || d == TB_DOWN ? from.ys : from.xs,
                      fe = d == TB_UP || d == TB_DOWN ? from.ye : from.xe;
            const int ns = d == TB_UP || d == TB_DOWN ? nn->ys : nn->xs,
                      ne = d == TB_UP || d == TB_DOWN ? nn->ye : nn->xe;
            const int apart = ((fe - fs) / 2 + fs - (ne - ns) / 2 - ns) / steps;
            *pitch = uint16_t(d == TB_UP || d == TB_LEFT ? apart : -apart);
        }
    }
}

int ryouiki::createDan(Element* block, Elemset* bases, const Elemset* separators, const TbParams* params,
                       bool latin) {
    int ha = TB_RIGHT, va = TB_DOWN;
    GetNearElemDirection(block, bases, &ha, &va);
    const int hb = ha == TB_RIGHT ? TB_LEFT : TB_RIGHT, vb = va == TB_DOWN ? TB_UP : TB_DOWN;
    Element* line = firstLine(block);
    uint16_t ph = 0, pv = 0;
    for (uint16_t i = 0; line && i < line->child.count; ++i) {
        for (int d : {ha, hb})
            if (const int rc = createDanSingleDirection(i, block, bases, separators, &ph, d, params, latin))
                return rc;
        for (int d : {va, vb})
            if (const int rc = createDanSingleDirection(i, block, bases, separators, &pv, d, params, latin))
                return rc;
    }
    const bool several = line && line->child.count > 1;
    block->pitch_x = several ? ph : 0;
    block->pitch_y = several ? pv : 0;
    return 0;
}
