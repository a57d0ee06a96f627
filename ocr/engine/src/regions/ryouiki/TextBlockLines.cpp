#include "regions/ryouiki/TextBlockLines.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int heightOf(const Element* e) {
    return e->ye - e->ys + 1;
}

int widthOf(const Element* e) {
    return e->xe - e->xs + 1;
}

bool meetsRect(const Element* e, int xs, int ys, int xe, int ye) {
    return e->xs <= xe && xs <= e->xe && e->ys <= ye && ys <= e->ye;
}

// Groups of characters whose ranges on one axis meet; a character joins every group it meets.
void groups(std::vector<Element*>& chars, bool columns, std::vector<TbSpan>& out) {
    std::qsort(chars.data(), chars.size(), sizeof(Element*), columns ? Compare_Left : Compare_Up);
    std::vector<TbSpan> g;
    for (const Element* c : chars) {
        const int s = columns ? c->xs : c->ys, e = columns ? c->xe : c->ye;
        bool met = false;
        for (TbSpan& x : g)
            if (x.end >= s && e >= x.start) {
                x.start = std::min(x.start, s);
                x.end = std::max(x.end, e);
                met = true;
            }
        if (!met) g.push_back({s, e});
    }
    std::sort(g.begin(), g.end(), [](const TbSpan& a, const TbSpan& b) { return a.start < b.start; });
    out = g;
}

void fill(const std::vector<TbSpan>& g, TbSpan* spans, int* count) {
    const int capacity = *count;
    for (int j = 0; j < capacity; ++j)
        spans[j] = TbSpan{0, 0};
    for (int j = 0; j < int(g.size()) && j < capacity; ++j)
        if (g[size_t(j)].start != g[size_t(j)].end) spans[j] = g[size_t(j)];
    *count = int(g.size());
}

// The lines of a block sorted across the writing direction.
std::vector<Element*> linesAcross(const Element* d) {
    std::vector<Element*> v(d->child.items, d->child.items + d->child.count);
    std::sort(v.begin(), v.end(), [d](const Element* a, const Element* b) {
        return d->dir == 1 ? a->ys < b->ys : a->xs < b->xs;
    });
    return v;
}

int startAcross(const Element* d, const Element* l) {
    return d->dir == 1 ? l->ys : l->xs;
}

int endAcross(const Element* d, const Element* l) {
    return d->dir == 1 ? l->ye : l->xe;
}

// Divides the block across its lines at z (rows: a row cut, columns: a column cut).
int divideAcross(Elemset* blocks, Element* d, int z) {
    if (z == 0) return 0;
    return DivideElem_Each2LowElem(blocks, d, z, d->dir == 1 ? 1 : 2, 0);
}

// A short line in a block of full ones (the end of a paragraph) blackens few pixels of each row or
// column of the block, and its profile may rise above the threshold only at a stroke its characters
// share, or only between the white rows of their strokes: the line comes out as one run or several,
// each thinner than a character. Such a run is widened to the characters it crosses where they are
// together as thick as a character; runs that then meet are one line. Returns the new count.
int widenThinRuns(const Element* d, TbSpan* spans, int count, int size, double margin, bool rows) {
    const int lo = int((1 - margin) * size), hi = int((1 + margin) * size);
    const auto start = [rows](const Element* e) -> int { return rows ? e->ys : e->xs; };
    const auto end = [rows](const Element* e) -> int { return rows ? e->ye : e->xe; };
    for (int i = 0; i < count; ++i) {
        TbSpan& s = spans[i];
        if (s.end - s.start + 1 >= lo) continue;
        TbSpan crossed{s.start, s.end};
        for (uint16_t l = 0; l < d->child.count; ++l)
            for (uint16_t k = 0; k < d->child.items[l]->child.count; ++k) {
                const Element* c = d->child.items[l]->child.items[k];
                if (start(c) > s.end || end(c) < s.start) continue;
                crossed.start = std::min(crossed.start, start(c));
                crossed.end = std::max(crossed.end, end(c));
            }
        if (crossed.end - crossed.start <= hi && crossed.end - crossed.start + 1 >= lo) s = crossed;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (kept > 0 && spans[i].start <= spans[kept - 1].end) {
            spans[kept - 1].end = std::max(spans[kept - 1].end, spans[i].end);
            continue;
        }
        spans[kept++] = spans[i];
    }
    for (int j = kept; j < count; ++j)
        spans[j] = TbSpan{0, 0};
    return kept;
}

// Sets a line of a block of several apart before the block is cut along it: first from the lines
// beside it, then at its ends. Cut at its ends first, a column shorter than its block (the last of a
// paragraph) would cut every other column of the block there; a row is set apart the same way.
int setLineApart(Elemset* blocks, Element* d, const Element* line) {
    if (line->dir == 1) return DivideContactElem_Each2LowElem(blocks, d, line);
    const Element r = *line; // the cuts free the block's old lines
    const struct { int cut, axis, mode; } cuts[] = {{r.xs, 2, 2}, {r.xe, 2, 3}, {r.ys, 1, 1}, {r.ye, 1, 0}};
    for (const auto& c : cuts)
        if (const int rc = DivideElem_Each2LowElem(blocks, d, c.cut, c.axis, c.mode)) return rc;
    return 0;
}

// The full-sized characters of a line along it, each with its place (its em box counted from the
// line's start), for reading the line's pitch. A mark or a small kana sits in a corner of its em
// box, a third of a pitch off its centre, and would cut the line at every comma: it takes a place
// but gives no centre. The same mark taken into the character before it during growth (a 。 beside
// a narrow kana, in the lower half of a row or the right half of a column, apart from the glyph) is
// taken out of it again. Parts of one character that were taken apart (a kanji's halves, a dot of
// its radical) lie close and together are no longer than the line is thick: they are read as one
// character. Leaves the line's characters sorted along it.
void fullSized(Element* line, double sizeMargin, std::vector<Element>& f, std::vector<int>& at) {
    const bool rows = line->dir == 1;
    Elemset& c = line->child;
    std::qsort(c.items, c.count, sizeof(Element*), rows ? Compare_Left : Compare_Up);
    const auto start = [rows](const Element* e) { return rows ? e->xs : e->ys; };
    const auto end = [rows](const Element* e) { return rows ? e->xe : e->ye; };
    Element em{}; // a character as thick as the line
    const int thickness = rows ? line->ye - line->ys + 1 : line->xe - line->xs + 1;
    em.xe = em.ye = uint16_t(thickness - 1);
    const int longest = int(thickness * (1 + sizeMargin));
    const int middle = rows ? line->ys + thickness / 2 : line->xs + thickness / 2;
    const auto small = [&](const Element* e) { return ryouiki::smallBeside(e, &em, sizeMargin); };
    const auto unite = [](Element& u, const Element* e) {
        u.xs = std::min(u.xs, e->xs), u.ys = std::min(u.ys, e->ys);
        u.xe = std::max(u.xe, e->xe), u.ye = std::max(u.ye, e->ye);
    };
    // A piece joins the one before it when the two touch (one pixel of white at most) and together
    // are no longer than the line is thick with the margin, or when both are full-sized, at most a
    // quarter of an em apart and together no longer than the line is thick: no two characters fit
    // in one em.
    const auto together = [&](const Element* a, const Element* b) {
        const int white = start(b) - end(a) - 1, length = std::max(end(a), end(b)) - start(a) + 1;
        if (white <= 1) return length <= longest;
        return !small(a) && !small(b) && white <= thickness / 4 && length <= thickness;
    };
    std::vector<Element> pieces;
    for (uint16_t k = 0; k < c.count; ++k) {
        const Element* e = c.items[k];
        // The base that starts last along the line, and the rest of the character's bases.
        const Element* mark = nullptr;
        for (uint16_t b = 0; e->child.count > 1 && b < e->child.count; ++b)
            if (!mark || start(e->child.items[b]) > start(mark)) mark = e->child.items[b];
        Element glyph{};
        bool any = false;
        for (uint16_t b = 0; mark && b < e->child.count; ++b) {
            const Element* x = e->child.items[b];
            if (x == mark) continue;
            if (!any) glyph = *x;
            unite(glyph, x);
            any = true;
        }
        const bool apart = mark && small(mark) && !small(&glyph) && start(mark) - end(&glyph) > 2 &&
                           (rows ? mark->ys : mark->xs) >= middle;
        if (apart) {
            pieces.push_back(glyph);
            pieces.push_back(*mark);
        } else {
            pieces.push_back(*e);
        }
    }
    f.clear();
    at.clear();
    int place = 0;
    bool joinable = false; // whether the piece before is full-sized or part of one
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Element* e = &pieces[k];
        if (joinable && together(&f.back(), e)) {
            unite(f.back(), e);
            continue;
        }
        if (small(e)) {
            const Element* next = k + 1 < pieces.size() ? &pieces[k + 1] : nullptr;
            if (next && !small(next) && together(e, next)) {
                Element u = *e;
                unite(u, next);
                f.push_back(u);
                at.push_back(place++);
                joinable = true;
                ++k;
                continue;
            }
            ++place;
            joinable = false;
            continue;
        }
        f.push_back(*e);
        at.push_back(place++);
        joinable = true;
    }
}

} // namespace

extern "C" {

int GetAverageMoji(const Element* block, const Element** character) {
    *character = nullptr;
    std::vector<Element*> all;
    for (uint16_t l = 0; l < block->child.count; ++l) {
        const Elemset& c = block->child.items[l]->child;
        all.insert(all.end(), c.items, c.items + c.count);
    }
    if (all.empty()) return 0;
    std::qsort(all.data(), all.size(), sizeof(Element*), Compare_Area);
    *character = all[all.size() / 2];
    return 0;
}

int GetGyouList(int origin, const int32_t* v, int n, TbSpan* spans, int capacity, int size, double margin,
                int minimumLength) {
    for (int j = 0; j < capacity; ++j)
        spans[j] = TbSpan{0, 0};
    const int t = int(size * margin);
    int count = 0;
    bool open = false;
    for (int p = 0; p < n && count < capacity; ++p) {
        if (v[p] > t && (p == 0 || v[p - 1] <= t)) {
            spans[count].start = origin + p;
            open = true;
        } else if (v[p] <= t && p > 0 && v[p - 1] > t && open) {
            spans[count++].end = origin + p;
            open = false;
        }
    }
    if (open && count < capacity) spans[count++].end = origin + n - 1;
    int kept = 0;
    for (int j = 0; j < count; ++j)
        if (spans[j].end - spans[j].start >= minimumLength) spans[kept++] = spans[j];
    for (int j = kept; j < count; ++j)
        spans[j] = TbSpan{0, 0};
    return kept;
}

int GetHistgram(const Element* d, TbSpan* columns, int* columnCount, TbSpan* rows, int* rowCount,
                double margin, const VUMOOCR_IMAGE* image) {
    const int h = heightOf(d), w = widthOf(d);
    const Element* m = nullptr;
    GetAverageMoji(d, &m);
    auto* rowProfile = static_cast<int32_t*>(GR_CALLOC(size_t(std::max(h, 1)), sizeof(int32_t)));
    auto* columnProfile = static_cast<int32_t*>(GR_CALLOC(size_t(std::max(w, 1)), sizeof(int32_t)));
    if (!rowProfile || !columnProfile) {
        GR_FREE(rowProfile);
        GR_FREE(columnProfile);
        return 1;
    }
    for (int y = d->ys; y <= d->ye && image->bits && y < image->rows; ++y)
        for (int x = d->xs; x <= d->xe && x < image->rowBytes * 8; ++x)
            if ((image->bits[size_t(y) * image->rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1) {
                ++rowProfile[y - d->ys];
                ++columnProfile[x - d->xs];
            }
    const int mh = m ? heightOf(m) : 0, mw = m ? widthOf(m) : 0;
    *rowCount = widenThinRuns(d, rows, GetGyouList(d->ys, rowProfile, h, rows, *rowCount, mh, margin, 1), mh,
                              margin, true);
    *columnCount =
        widenThinRuns(d, columns, GetGyouList(d->xs, columnProfile, w, columns, *columnCount, mw, margin, 1),
                      mw, margin, false);
    GR_FREE(rowProfile);
    GR_FREE(columnProfile);
    return 0;
}

int GetProjection(Element* d, TbSpan* columns, int* columnCount, TbSpan* rows, int* rowCount) {
    if (d->child.count == 0) {
        fill({}, columns, columnCount);
        fill({}, rows, rowCount);
        return 0;
    }
    Elemset& first = d->child.items[0]->child;
    std::vector<Element*> chars(first.items, first.items + first.count);
    std::vector<TbSpan> g;
    groups(chars, true, g);
    fill(g, columns, columnCount);
    groups(chars, false, g);
    fill(g, rows, rowCount);
    return 0;
}

void GetMojiCount(Element* d, int* columns, int* rows) {
    *columns = *rows = 0;
    if (d->child.count == 0 || d->child.items[0]->child.count == 0) return;
    Elemset& c = d->child.items[0]->child;
    std::qsort(c.items, c.count, sizeof(Element*), Compare_Left);
    int n = 1;
    const Element* opener = c.items[0];
    for (uint16_t i = 1; i < c.count; ++i)
        if (c.items[i]->xs > opener->xe) {
            ++n;
            opener = c.items[i];
        }
    *columns = n;
    std::qsort(c.items, c.count, sizeof(Element*), Compare_Up);
    n = 1;
    opener = c.items[0];
    for (uint16_t i = 1; i < c.count; ++i)
        if (c.items[i]->ys > opener->ye) {
            ++n;
            opener = c.items[i];
        }
    *rows = n;
}

int IsHistogramInMargin(const TbSpan* spans, int count, int size, double margin) {
    const int hi = int((1 + margin) * size), lo = int((1 - margin) * size);
    if (hi < 0 || lo <= 0) return 0;
    for (int i = 0; i < count; ++i)
        if (spans[i].end - spans[i].start > hi || spans[i].end - spans[i].start + 1 < lo) return 0;
    return 1;
}

// Of two directions whose spans both fit the median character: lines are set apart by white space,
// while the characters of a line nearly touch, so where the mean gap between the spans of one
// direction is more than twice the other's, its spans are the lines. Print set on a grid (every
// character on the same pitch in both directions) fits both, and a block of more lines than
// characters per line would otherwise be read across. Where the gaps do not tell, the direction
// of fewer spans wins. 1 rows, 2 columns.
namespace {

int linesApart(const TbSpan* rows, int nr, const TbSpan* columns, int nc) {
    const auto meanGap = [](const TbSpan* s, int n) {
        long sum = 0;
        for (int i = 1; i < n; ++i)
            sum += s[i].start - s[i - 1].end;
        return n > 1 ? double(sum) / (n - 1) : 0.0;
    };
    const double gr = meanGap(rows, nr), gc = meanGap(columns, nc);
    if (nr > 1 && nc > 1 && gr > 2 * gc) return 1;
    if (nr > 1 && nc > 1 && gc > 2 * gr) return 2;
    return nr <= nc ? 1 : 2;
}

// The rows of Latin print: in a row whose words hold few ascenders or descenders the profile
// thins out above and below the x-height, and the tails of those letters make runs of their own,
// thinner than a letter and next to the row they hang from. Each such run joins the neighbouring
// run nearer to it when the white between them is no thicker than a letter.
std::vector<TbSpan> latinRows(const TbSpan* spans, int count, int letter) {
    const int lo = int(0.6 * letter);
    std::vector<TbSpan> out;
    bool joinNext = false;
    for (int i = 0; i < count; ++i) {
        TbSpan s = spans[i];
        if (joinNext) {
            s.start = out.back().start;
            out.pop_back();
            joinNext = false;
        }
        const bool thin = spans[i].end - spans[i].start + 1 < lo;
        const int before = out.empty() ? INT_MAX : s.start - out.back().end - 1;
        const int after = i + 1 < count ? spans[i + 1].start - s.end - 1 : INT_MAX;
        if (thin && before <= after && before <= letter) {
            out.back().end = s.end;
            continue;
        }
        out.push_back(s);
        joinNext = thin && after < before && after <= letter;
    }
    return out;
}

} // namespace

int DivideMoji_OnMultiGyou(Element* d, Elemset* blocks, Elemset* bases, const TbSpan* spans, int count,
                           int direction) {
    const int axis = direction == 1 ? 1 : 2;
    for (uint16_t b = 0; b < blocks->count; ++b) {
        Element* block = blocks->items[b];
        for (uint16_t l = 0; l < block->child.count; ++l) {
            Element* line = block->child.items[l];
            for (uint16_t k = 0; k < line->child.count;) {
                Element* x = line->child.items[k];
                const uint16_t before = line->child.count;
                bool tried = false;
                int previous = -1;
                for (int s = 0; s < count && !tried; ++s) {
                    const TbSpan& sp = spans[s];
                    const bool met = direction == 1 ? meetsRect(x, d->xs, sp.start, d->xe, sp.end)
                                                    : meetsRect(x, sp.start, d->ys, sp.end, d->ye);
                    if (!met) {
                        previous = -1;
                        continue;
                    }
                    if (previous >= 0) {
                        const TbSpan& pv = spans[previous];
                        const int cut = pv.end + (sp.start - pv.end) / 2;
                        if (const int rc = DivideElem_EachLowElem(&line->child, x, cut, axis, 0, 1, bases))
                            return rc;
                        tried = true;
                    }
                    previous = s;
                }
                if (!tried) {
                    ++k;
                    continue;
                }
                if (line->child.count > before) continue; // a piece was added: examine x again
                if (x->child.count == 0) {
                    if (SubElemset(&line->child, x)) return 1;
                    DelElement(x);
                    continue;
                }
                ++k;
            }
        }
    }
    return 0;
}

int CreateGyouUniteMoji(Element* d, Elemset* blocks, Elemset* bases, const TbSpan* spans, int count,
                        int direction) {
    if (const int rc = DivideMoji_OnMultiGyou(d, blocks, bases, spans, count, direction)) return rc;
    InitElemsetFlag(blocks, 1);
    Elemset made;
    InitElemset(&made);
    // A character already moved to a new line and out of its old one belongs to the new line only;
    // when memory runs out it goes with it (its bases stay in the base set).
    const auto fail = [&] {
        for (uint16_t i = 0; i < made.count; ++i) {
            Element* li = made.items[i];
            for (uint16_t k = 0; k < li->child.count; ++k) {
                Element* c = li->child.items[k];
                bool held = false;
                for (uint16_t l = 0; !held && l < d->child.count; ++l)
                    for (uint16_t m = 0; !held && m < d->child.items[l]->child.count; ++m)
                        held = d->child.items[l]->child.items[m] == c;
                if (!held) FreeElementMemory(c, ELEM_BASE);
            }
            DelElement(li);
        }
        ZeroElemset(&made);
        return 1;
    };
    for (int i = 0; i < count; ++i) {
        const int xs = direction == 1 ? d->xs : spans[i].start, xe = direction == 1 ? d->xe : spans[i].end;
        const int ys = direction == 1 ? spans[i].start : d->ys, ye = direction == 1 ? spans[i].end : d->ye;
        const int w = xe - xs, h = ye - ys;
        if ((w >= 59 && h < 3) || (h >= 59 && w < 3)) continue; // a rule, not text
        Element* li = CreateElement(ELEM_GYOU, ELEM_FREE, 0);
        if (!li) return fail();
        if (AddElemset(&made, li)) {
            DelElement(li);
            return fail();
        }
        for (uint16_t l = 0; l < d->child.count; ++l) {
            Element* old = d->child.items[l];
            for (uint16_t k = 0; k < old->child.count; ++k) {
                Element* c = old->child.items[k];
                if (c->flag == 0 || !meetsRect(c, xs, ys, xe, ye)) continue;
                if (AddElemset(&li->child, c)) return fail();
                c->flag = 0;
                c->parent = li;
            }
            if (SubElemsetByFlag(&old->child, 0)) return fail();
            if (old->child.count == 0) old->flag = 0;
        }
        if (DelElemsetByFlag(&d->child, 0)) return fail();
        AreaElemset(&d->child);
    }
    // Characters that met no span leave the tree; their bases stay in the base set.
    for (uint16_t l = 0; l < d->child.count; ++l)
        FreeElementMemory(d->child.items[l], ELEM_BASE);
    GR_FREE(d->child.items);
    InitElemset(&d->child);
    for (uint16_t i = 0; i < made.count; ++i) {
        Element* li = made.items[i];
        if (li->child.count == 0) {
            DelElement(li);
            continue;
        }
        if (AddElemset(&d->child, li)) {
            // The lines before this one are d's; this one and those after still go with made.
            for (uint16_t k = i; k < made.count; ++k)
                FreeElementMemory(made.items[k], ELEM_BASE);
            ZeroElemset(&made);
            return 1;
        }
        li->parent = d;
    }
    GR_FREE(made.items);
    AreaElemset(&d->child);
    Elemset one{1, &d};
    AreaElemset(&one);
    return 0;
}

int DivideDan_DifferentGyouSize(Elemset* blocks, Element* d, const TbSpan* s, int n, int axis,
                                double margin) {
    if (n <= 1) return 0;
    const int b = s[0].end - s[0].start + 1;
    const int lo = int((1 - margin) * b), hi = int((1 + margin) * b);
    if (lo <= 0) return 0;
    const uint16_t before = blocks->count;
    for (int i = 1; i < n; ++i) {
        if (s[i].end < s[i].start) break;
        if (s[i].end - s[i].start > hi || s[i].end - s[i].start + 1 < lo) {
            const int cut = s[i - 1].end + (s[i].start - s[i - 1].end) / 2;
            if (const int rc = DivideElem_Each2LowElem(blocks, d, cut, axis, 0)) return rc;
            if (blocks->count != before) break;
        }
    }
    return 0;
}

int DivideDan_DifferentGyouPitch(Elemset* blocks, Element* d, double margin) {
    if (d->child.count < 3 || (d->dir != 1 && d->dir != 2)) return 0;
    const std::vector<Element*> l = linesAcross(d);
    const int a = startAcross(d, l[1]) - endAcross(d, l[0]) - 1;
    const int lo = int((1 - margin) * a), hi = int((1 + margin) * a) + 1;
    for (size_t i = 2; i < l.size(); ++i) {
        const int g = startAcross(d, l[i]) - endAcross(d, l[i - 1]) - 1;
        if (g > hi || g < lo)
            return divideAcross(blocks, d,
                                endAcross(d, l[i - 1]) + (startAcross(d, l[i]) - endAcross(d, l[i - 1])) / 2);
    }
    return 0;
}

int DivideDan_DifferentMojiPitch(Elemset* blocks, Element* d, double margin) {
    if (d->child.count < 2 || (d->dir != 1 && d->dir != 2)) return 0;
    const std::vector<Element*> l = linesAcross(d);
    const int a = l[0]->pitch;
    const int lo = int((1 - margin) * a), hi = int((1 + margin) * a) + 1;
    for (size_t i = 1; i < l.size(); ++i)
        if (l[i]->pitch > hi || l[i]->pitch < lo)
            return divideAcross(blocks, d,
                                endAcross(d, l[i - 1]) + (startAcross(d, l[i]) - endAcross(d, l[i - 1])) / 2);
    return 0;
}

int DivideGyou_DifferentMojiPitch(Elemset* blocks, Element* d, double margin) {
    const uint16_t before = blocks->count;
    const double sizeMargin = GetTbParams().dan_moji_size_margin;
    for (uint16_t li = 0; li < d->child.count; ++li) {
        Element* line = d->child.items[li];
        if (line->child.count < 3 || (line->dir != 1 && line->dir != 2)) continue;
        const bool rows = line->dir == 1;
        const auto start = [rows](const Element* e) { return rows ? e->xs : e->ys; };
        const auto end = [rows](const Element* e) { return rows ? e->xe : e->ye; };
        const auto centre = [&](const Element* e) { return start(e) + (end(e) - start(e) + 1) / 2; };
        std::vector<Element> f;
        std::vector<int> at;
        fullSized(line, sizeMargin, f, at);
        if (f.size() < 3) continue;
        const auto pitch = [&](size_t j) {
            return (centre(&f[j + 1]) - centre(&f[j])) / (at[j + 1] - at[j]);
        };
        const int o = pitch(0);
        const int lo = int(o * (1 - margin)), hi = int(o * (1 + margin));
        for (size_t j = 1; j + 1 < f.size(); ++j) {
            const int a = pitch(j);
            int z = 0;
            if (a < lo) z = end(&f[j - 1]) + (start(&f[j]) - end(&f[j - 1])) / 2;
            if (a > hi) z = end(&f[j]) + (start(&f[j + 1]) - end(&f[j])) / 2;
            if (z == 0) continue;
            if (d->child.count > 1)
                if (const int rc = setLineApart(blocks, d, line)) return rc;
            if (const int rc = DivideElem_Each2LowElem(blocks, d, z, rows ? 2 : 1, rows ? 3 : 0)) return rc;
            if (blocks->count != before) return 0;
        }
    }
    return 0;
}

int CreateGyou(Elemset* blocks, Element* d, Elemset* bases, uint8_t direction, const TbArea* context,
               const TbParams* params) {
    const int h = heightOf(d), w = widthOf(d);
    const Element* m = nullptr;
    if (GetAverageMoji(d, &m)) return 1;
    if (!m) return 0;
    std::vector<TbSpan> yh(size_t(std::max(h, 1))), xh(size_t(std::max(w, 1)));
    std::vector<TbSpan> yp(size_t(std::max(h, 1))), xp(size_t(std::max(w, 1)));
    int nyh = h, nxh = w, nyp = h, nxp = w;
    if (GetHistgram(d, xh.data(), &nxh, yh.data(), &nyh, params->gyou_hist_waku_margin, &context->image))
        return 1;
    if (GetProjection(d, xp.data(), &nxp, yp.data(), &nyp)) return 1;
    int nc = 0, nr = 0;
    GetMojiCount(d, &nc, &nr);
    const TbSpan* y = nc < params->use_histogram_moji_num ? yp.data() : yh.data();
    int ny = std::min(nc < params->use_histogram_moji_num ? nyp : nyh, h);
    const TbSpan* x = nr < params->use_histogram_moji_num ? xp.data() : xh.data();
    const int nx = std::min(nr < params->use_histogram_moji_num ? nxp : nxh, w);
    // A kanji fills its em both ways, many a kana one way only: rows whose median character is a
    // flat kana such as ヘ or エ are as thick as an em all the same. Outside Latin print the spans
    // are measured against the median character's larger extent.
    const int em = std::max(heightOf(m), widthOf(m));
    const int rowSize = context->latinOnly ? heightOf(m) : em,
              columnSize = context->latinOnly ? widthOf(m) : em;
    const bool rowsPossible = IsHistogramInMargin(y, ny, rowSize, 0.4) && direction != 1;
    const bool columnsPossible = IsHistogramInMargin(x, nx, columnSize, 0.4) && direction != 0;
    const uint16_t before = blocks->count;
    // Latin print is proportional: its letters keep no common pitch, and its rows differ in
    // thickness and in the white between them by the ascenders and descenders their words happen
    // to hold. Neither tells one block from another there: the blocks of a Latin-only area are not
    // divided by row thickness, line gap or pitch.
    const bool divide = !context->latinOnly;
    int dir = 0;
    if (rowsPossible && columnsPossible)
        dir = linesApart(y, ny, x, nx);
    else if (rowsPossible || columnsPossible)
        dir = rowsPossible ? 1 : 2;
    else {
        if (direction != 1 && divide) {
            if (const int rc = DivideDan_DifferentGyouSize(blocks, d, y, ny, 1, params->gyou_size_margin))
                return rc;
            if (blocks->count != before) return 0;
        }
        if (direction == 0) {
            dir = 1;
        } else {
            if (const int rc = DivideDan_DifferentGyouSize(blocks, d, x, nx, 2, params->gyou_size_margin))
                return rc;
            if (blocks->count != before) return 0;
            dir = direction == 1 ? 2 : 1;
        }
    }
    std::vector<TbSpan> rows;
    if (!divide && dir == 1) {
        rows = latinRows(y, ny, heightOf(m));
        y = rows.data();
        ny = int(rows.size());
    }
    if (const int rc = CreateGyouUniteMoji(d, blocks, bases, dir == 1 ? y : x, dir == 1 ? ny : nx, dir))
        return rc;
    SetDanParam(d, dir);
    if (!divide) return 0;
    const double mm = params->gyou_mojipitch_margin;
    if (const int rc = DivideDan_DifferentGyouPitch(blocks, d, mm)) return rc;
    if (blocks->count != before) return 0;
    if (const int rc = DivideDan_DifferentMojiPitch(blocks, d, mm)) return rc;
    if (blocks->count != before) return 0;
    return DivideGyou_DifferentMojiPitch(blocks, d, mm);
}

int CreateGyouset(Elemset* blocks, Elemset* bases, uint8_t direction, const TbArea* context,
                  const TbParams* params) {
    for (uint16_t i = 0; i < blocks->count;) {
        const uint16_t before = blocks->count;
        Element* d = blocks->items[i];
        if (const int rc = CreateGyou(blocks, d, bases, direction, context, params)) return rc;
        if (blocks->count != before) continue;
        if (d->child.count > 0) {
            ++i;
            continue;
        }
        if (SubElemset(blocks, d)) return 1;
        FreeElementMemory(d, ELEM_BASE);
    }
    return 0;
}

} // extern "C"
