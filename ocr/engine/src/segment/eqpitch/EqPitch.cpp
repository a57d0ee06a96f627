/*
 * Models a horizontal text line as a comb of equally spaced cuts and finds the combs whose cuts
 * cross the least ink. A column histogram feeds the search, which keeps the best pitch and phase
 * for each cell count, and a second pass refines a pitch. A chosen comb cuts the line's rectangles
 * into pieces, and the merge step consumes them and returns one box per occupied cell. The last
 * two functions sift cells already cut by several combs; the duplicate removal relies on the
 * states set by the regularity check.
 */
#include "segment/eqpitch/EqPitch.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kEmptyMean = 255.0f;

int32_t lineWidth(const TEXT_LINE* line) {
    return line->right - line->left + 1;
}

// Mean and cells of a comb of the line's projection.
float combMean(const TEXT_LINE* line, const uint16_t* projection, int32_t phase, double pitch,
               int32_t* cells) {
    return make_avekushi(projection, lineWidth(line), phase, cells, static_cast<float>(pitch));
}

// Both links are cleared, so a copy does not point into the list it was taken from.
RECT_NODE* newRect(const RECT_NODE& from) {
    auto* r = static_cast<RECT_NODE*>(GR_MALLOC(sizeof(RECT_NODE)));
    if (r) {
        *r = from;
        r->next = r->prev = nullptr;
    }
    return r;
}

} // namespace

extern "C" {

// hist needs right - left + 1 entries. The leftmost pixel of a byte is its highest bit: x = 10 is
// read from byte 1 of the row with a shift of 5.
int32_t make_hist_line_H(const TEXT_LINE* line, const uint8_t* image, int32_t width, uint16_t* hist) {
    if (!hist || !line || !image) return 14;
    const int32_t rowBytes = (width + 7) / 8;
    for (int32_t x = line->left; x <= line->right; ++x) {
        uint16_t n = 0;
        for (int32_t y = line->top; y <= line->bottom; ++y)
            n = static_cast<uint16_t>(
                n + ((image[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1));
        hist[x - line->left] = n;
    }
    return 0;
}

// Sums the projection at the cuts and divides by the cells, which are one more than the cuts.
// Pitch 10.5, phase 0 and length 40 cut at columns 10, 21 and 31: 4 cells, a quarter of the sum. A
// comb without a cut inside the line has mean 0, the best possible.
float make_avekushi(const uint16_t* projection, int32_t length, int32_t phase, int32_t* cells, float pitch) {
    float s = pitch - static_cast<float>(phase);
    *cells = 1;
    if (!(pitch > 0) || s >= static_cast<float>(length)) return 0.0f;
    const int32_t step = static_cast<int32_t>(pitch);
    int32_t q = static_cast<int32_t>(s);
    double sum = 0;
    int32_t cuts = 0;
    while (s < static_cast<float>(length)) {
        // A cut left of the line (a refined pitch below its phase) does not lie on it.
        if (q >= 0) {
            sum += projection[q];
            ++cuts;
        }
        s += pitch;
        q += step;
        // Makes up for the pitch's fractions once they add up to a column: 10 + 10 = 20 becomes 21
        // when s reaches 21.0.
        if (q < static_cast<int32_t>(s)) ++q;
    }
    *cells = 1 + cuts;
    return static_cast<float>(sum / *cells);
}

int compsep(const void* a, const void* b) {
    const float ma = static_cast<const PitchCandidate*>(a)->mean;
    const float mb = static_cast<const PitchCandidate*>(b)->mean;
    return ma < mb ? -1 : ma > mb ? 1 : 0;
}

// Tries pitches from half of h up to a limit taken from the gaps, with whole-pixel phases. The
// table is indexed by cell count during the search and sorted by mean afterwards, so the empty
// slots come last; *count includes them.
PitchCandidate* make_sep(const TEXT_LINE* line, const uint16_t* projection, int32_t h, int32_t* count,
                         int32_t* error) {
    *count = 0;
    *error = 0;
    if (line->right < line->left) {
        *error = 8;
        return nullptr;
    }
    const int32_t wd = lineWidth(line);
    const int32_t smallest = std::max(1, static_cast<int32_t>(0.5 * h));
    int32_t largest = h;
    if (line->count >= 2) {
        int32_t d = 0, big = 0, lastBig = 0, rects = 0;
        for (const RECT_NODE* r = line->rects; r; r = r->next) {
            ++rects;
            if (!r->next) break;
            const int16_t gap = static_cast<int16_t>(r->next->x - (r->x + r->width));
            if (gap >= 1.5 * h) {
                ++big;
                lastBig = gap;
            } else {
                d = std::max<int32_t>(d, gap);
            }
        }
        // While wide gaps are under 30 % of the gaps, the widest ordinary gap sets the limit,
        // otherwise the last wide one. With h = 20, 10 gaps, 2 of them wide, and d = 6, 3 > 2
        // gives 26.
        largest = 0.3 * (rects - 1) > big ? h + d : h + lastBig;
    }
    // Cell counts index the table, so it must hold the highest one: h = 20 and a width of 200
    // without gaps give 211 / 10 + 3 = 24 slots, while pitch 10 makes at most 21 cells.
    const int32_t n = (wd + largest - smallest + 1) / smallest + 3;
    auto* table = static_cast<PitchCandidate*>(GR_MALLOC(sizeof(PitchCandidate) * static_cast<size_t>(n)));
    if (!table) {
        *error = 1;
        return nullptr;
    }
    for (int32_t i = 0; i < n; ++i)
        table[i] = {kEmptyMean, kEmptyMean, 255, 0, 0};
    for (double w = smallest; w <= largest; w += 0.5) {
        for (int32_t b = 0; b <= static_cast<int32_t>(w); ++b) {
            int32_t cells = 0;
            // The strict comparison below keeps the narrower pitch, then the smaller phase, on
            // equal means.
            const float mean = combMean(line, projection, b, w, &cells);
            if (cells < n && table[cells].mean > mean)
                table[cells] = {mean, static_cast<float>(w), b, cells, 0};
        }
    }
    std::stable_sort(table, table + n,
                     [](const PitchCandidate& a, const PitchCandidate& b) { return a.mean < b.mean; });
    *count = n;
    return table;
}

// Changes the pitch and keeps the phase. The better side is followed in groups of three steps
// until a group brings no lower mean: from 20.0 downwards, 19.9 to 19.7, then 19.6 to 19.4. If
// neither side beats the start, the candidate stays as it was.
void make_sep_saikyu(const TEXT_LINE* line, const uint16_t* projection, PitchCandidate* c) {
    const double w0 = c->pitch;
    const float m = c->mean;
    struct Probe {
        bool found = false;
        float mean = 0;
        float pitch = 0;
        int32_t cells = 0;
    };
    // Probes below one pixel would never reach the line's end.
    auto probe = [&](double pitch, int32_t* cells) -> float {
        if (static_cast<float>(pitch) < 1.0f) return kEmptyMean;
        return combMean(line, projection, c->phase, static_cast<float>(pitch), cells);
    };
    auto firstPass = [&](double sign) {
        Probe p;
        for (int k = 1; k <= 3; ++k) {
            const double w = w0 + sign * 0.1 * k;
            int32_t cells = 0;
            const float mean = probe(w, &cells);
            // Compared with the starting mean and not with p, so the farthest step that beats it
            // is kept, even if a nearer one was lower.
            if (mean < m) p = {true, mean, static_cast<float>(w), cells};
        }
        return p;
    };
    const Probe up = firstPass(1.0), down = firstPass(-1.0);
    if (!up.found && !down.found) return;
    const bool downward = down.found && (!up.found || down.mean <= up.mean);
    const double sign = downward ? -1.0 : 1.0;
    Probe best = downward ? down : up;
    double base = w0 + sign * 0.3;
    for (bool lowered = true; lowered;) {
        lowered = false;
        for (int k = 1; k <= 3; ++k) {
            const double w = base + sign * 0.1 * k;
            int32_t cells = 0;
            const float mean = probe(w, &cells);
            if (mean < best.mean) {
                best = {true, mean, static_cast<float>(w), cells};
                lowered = true;
            }
        }
        base += sign * 0.3;
    }
    c->mean = best.mean;
    c->pitch = best.pitch;
    c->cells = best.cells;
}

// For nodes allocated one by one; the array from com_rects is a single block and must not come
// here.
void free_pieces(RECT_NODE* pieces) {
    while (pieces) {
        RECT_NODE* next = pieces->next;
        GR_FREE(pieces);
        pieces = next;
    }
}

// The line stays untouched and the caller owns the new list; null with *error 0 means no
// rectangles. With left 10, pitch 10.5 and phase 0 the cuts are 20, 31 and 41, so columns 10 to 39
// become 10-19, 20-30 and 31-39.
RECT_NODE* div_rects(const TEXT_LINE* line, int32_t phase, float pitch, int32_t* error) {
    *error = 0;
    RECT_NODE* head = nullptr;
    RECT_NODE* tail = nullptr;
    auto emit = [&](const RECT_NODE& from, int32_t x, int32_t width) {
        RECT_NODE* r = newRect(from);
        if (!r) return false;
        r->x = static_cast<int16_t>(x);
        r->width = static_cast<int16_t>(width);
        r->prev = tail;
        (tail ? tail->next : head) = r;
        tail = r;
        return true;
    };
    float p = static_cast<float>(line->left) + pitch - static_cast<float>(phase);
    for (const RECT_NODE* r = line->rects; r; r = r->next) {
        if (r != line->rects)
            while (static_cast<int32_t>(p) <= r->x && pitch > 0)
                p += pitch;
        int32_t start = r->x;
        const int32_t end = r->x + r->width - 1;
        // A rectangle that starts at or after the current cut is not split.
        if (start < static_cast<int32_t>(p)) {
            // A cut on the last column is not made; it would leave a piece one column wide.
            while (static_cast<int32_t>(p) < end && pitch > 0) {
                const int32_t cut = static_cast<int32_t>(p);
                if (!emit(*r, start, cut - start)) {
                    free_pieces(head);
                    *error = 1;
                    return nullptr;
                }
                start = cut;
                p += pitch;
            }
        }
        if (!emit(*r, start, end - start + 1)) {
            free_pieces(head);
            *error = 1;
            return nullptr;
        }
    }
    return head;
}

// Frees pieces on success and on failure. The result is one array released by a single GR_FREE;
// line->count changes, line->rects does not. Cuts are counted from the first piece, so they match
// those of div_rects only if that piece starts at the line's left edge.
RECT_NODE* com_rects(TEXT_LINE* line, RECT_NODE* pieces, int32_t phase, float pitch, int32_t* error) {
    *error = 0;
    if (!pieces) {
        line->count = 0;
        return nullptr;
    }
    // Cell numbers in list order.
    float cut = static_cast<float>(pieces->x) + pitch - static_cast<float>(phase);
    int32_t cell = 0;
    bool taken = false;
    for (RECT_NODE* r = pieces; r; r = r->next) {
        while (static_cast<int32_t>(cut) <= r->x && pitch > 0) {
            cut += pitch;
            // Slots without a piece get no number: with pitch 10, phase 0 and pieces at 0, 12 and
            // 45 the cells are 0, 1 and 2.
            if (taken) {
                ++cell;
                taken = false;
            }
        }
        r->parent = static_cast<int16_t>(cell);
        taken = true;
    }
    const int32_t cells = cell + 1;
    auto* out = static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(cells), sizeof(RECT_NODE)));
    if (!out) {
        free_pieces(pieces);
        *error = 1;
        return nullptr;
    }
    // Cell numbers never decrease along the list: a cell's first piece starts its box.
    int32_t filled = -1;
    for (RECT_NODE* r = pieces; r; r = r->next) {
        RECT_NODE& c = out[r->parent];
        if (r->parent != filled) {
            c = *r;
            filled = r->parent;
            continue;
        }
        const int32_t x1 = std::min<int32_t>(c.x, r->x), y1 = std::min<int32_t>(c.y, r->y);
        const int32_t x2 = std::max(c.x + c.width, r->x + r->width);
        const int32_t y2 = std::max(c.y + c.height, r->y + r->height);
        c.x = static_cast<int16_t>(x1);
        c.y = static_cast<int16_t>(y1);
        c.width = static_cast<int16_t>(x2 - x1);
        c.height = static_cast<int16_t>(y2 - y1);
    }
    for (int32_t i = 0; i < cells; ++i) {
        out[i].prev = i > 0 ? &out[i - 1] : nullptr;
        out[i].next = i + 1 < cells ? &out[i + 1] : nullptr;
        out[i].parent = static_cast<int16_t>(i);
    }
    free_pieces(pieces);
    line->count = static_cast<int16_t>(cells);
    return out;
}

// The width runs to second's right edge, so second must be the right neighbour. Remaining fields
// come from first, and the caller frees the result.
RECT_NODE* make_hashi_data(const RECT_NODE* first, const RECT_NODE* second, int32_t* error) {
    *error = 0;
    RECT_NODE* r = newRect(*first);
    if (!r) {
        *error = 1;
        return nullptr;
    }
    const int32_t top = std::min(first->y, second->y);
    const int32_t bottom = std::max(first->y + first->height, second->y + second->height);
    r->y = static_cast<int16_t>(top);
    r->width = static_cast<int16_t>(second->x + second->width - first->x);
    r->height = static_cast<int16_t>(bottom - top);
    return r;
}

// A comb is refused when two successive centre distances differ by more than half the mean height.
// Centres 10, 30 and 70 in slots 0, 1 and 3 give 20 and 40 / 2 = 20; in slots all 0 they give 20
// and 40. States should come in as 0.
int32_t before_recogCheck(PitchCheck* checks, int32_t count) {
    int32_t marked = 0;
    for (int32_t c = 0; c < count; ++c) {
        PitchCheck& pc = checks[c];
        int32_t n = 0;
        while (n < kPitchCheckCells - 1) {
            const PitchCell& cell = pc.cells[n];
            if (!cell.x && !cell.y && !cell.width && !cell.height) break;
            ++n;
        }
        if (n == 0) {
            pc.state = 255;
            continue;
        }
        // The work values come in as the cells' comb slots: across a word space's empty slots the
        // distance to the next centre is taken per slot, so that the space alone does not make
        // the comb irregular.
        int16_t slots[kPitchCheckCells];
        for (int32_t i = 0; i < n; ++i)
            slots[i] = pc.cells[i].work;
        int16_t heights = 0;
        int32_t widest = 0, tallest = 0;
        for (int32_t i = 0; i < n; ++i) {
            heights = static_cast<int16_t>(heights + pc.cells[i].height);
            widest = std::max<int32_t>(widest, pc.cells[i].width);
            tallest = std::max<int32_t>(tallest, pc.cells[i].height);
            pc.cells[i].work = static_cast<int16_t>(pc.cells[i].x + pc.cells[i].width / 2);
        }
        pc.halfMeanHeight = static_cast<int16_t>(heights / n / 2);
        // Going upwards, each cell reads its right neighbour while that still holds a centre. The
        // last cell keeps its centre and is not compared below.
        for (int32_t i = 0; i + 1 < n; ++i) {
            const int32_t apart = slots[i + 1] - slots[i];
            pc.cells[i].work = static_cast<int16_t>(std::abs(pc.cells[i + 1].work - pc.cells[i].work) /
                                                    std::max<int32_t>(apart, 1));
        }
        if (n >= 3)
            for (int32_t i = 0; i + 2 < n; ++i)
                if (std::abs(pc.cells[i + 1].work - pc.cells[i].work) > pc.halfMeanHeight) pc.state = 255;
        // A comb that crosses no ink is accepted again despite irregular spacing, but the width
        // test can still refuse it: for height 20, width 23 is too much.
        if (pc.comb.mean == 0.0f)
            pc.state = 0;
        else if (pc.comb.mean > 2.0f)
            pc.state = 255;
        if (static_cast<float>(widest) > 1.1f * static_cast<float>(tallest)) {
            pc.state = 255;
        } else if (pc.state != 255) {
            pc.state = 1;
            ++marked;
        }
    }
    return marked;
}

// Run it after before_recogCheck, since only combs in state 1 take part. Of equal combs the first
// stays, so the caller's order decides; pitch and phase are not compared.
void DubleRecogloopcut(PitchCheck* checks, int32_t count) {
    auto cellsOf = [](const PitchCheck& pc) {
        int32_t n = 0;
        while (n < kPitchCheckCells - 1) {
            const PitchCell& c = pc.cells[n];
            if (!c.x && !c.y && !c.width && !c.height) break;
            ++n;
        }
        return n;
    };
    for (int32_t a = 0; a < count; ++a) {
        for (int32_t b = a + 1; b < count; ++b) {
            if (checks[a].state != 1 || checks[b].state != 1) continue;
            const int32_t n = cellsOf(checks[a]);
            if (n != cellsOf(checks[b])) continue;
            bool same = true;
            for (int32_t i = 0; i < n && same; ++i) {
                const PitchCell &p = checks[a].cells[i], &q = checks[b].cells[i];
                same = p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
            }
            if (same) checks[b].state = 255;
        }
    }
}
}
