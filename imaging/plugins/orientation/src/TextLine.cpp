// Text lines from connected components: the line records, the directional searches that grow a
// line from a seed component, the two seeded builders and the entry that arbitrates between them.
#include "TextLine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

namespace zarn {

// ---- Records ----

int init_textline(TEXTLINE* line) {
    // The box starts inverted, so a merge with a box of smaller coordinates yields that box.
    // `members` is left alone, which is why callers clear the record first.
    line->box = {100001, 100001, -1, -1};
    line->index = -1;
    line->grouped = 0;
    line->selected = 0;
    return 0;
}

void release_textline(TEXTLINE* line) {
    if (line == nullptr || line->members == nullptr) return;
    delete[] line->members;
    // Cleared after the delete, so a second release does nothing.
    line->members = nullptr;
}

void release_textlines(TEXTLINE** lines, int count) {
    if (lines == nullptr || *lines == nullptr) return;
    // `count` must not exceed the array's length, but it may include records without members.
    for (int i = 0; i < count; ++i)
        release_textline(&(*lines)[i]);
    delete[] * lines;
    *lines = nullptr;
}

// Comparator in qsort's form, smallest top first.
int sort_textline_topdown(const void* a, const void* b) {
    return int32_t(static_cast<const TEXTLINE*>(a)->box.top) -
           int32_t(static_cast<const TEXTLINE*>(b)->box.top);
}

// The operands are swapped, so the line reaching furthest right comes first.
int sort_textline_rightleft(const void* a, const void* b) {
    return int32_t(static_cast<const TEXTLINE*>(b)->box.right) -
           int32_t(static_cast<const TEXTLINE*>(a)->box.right);
}

int sort_para_by_size(const void* a, const void* b) {
    return int(static_cast<const TEXT_PARA*>(b)->size - static_cast<const TEXT_PARA*>(a)->size);
}

int sort_tlindex_size(const void* a, const void* b) {
    return static_cast<const LINE_CANDIDATE*>(b)->thickness -
           static_cast<const LINE_CANDIDATE*>(a)->thickness;
}

tagRECT rect_merge(tagRECT a, tagRECT b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

rect rect_union(rect a, rect b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

rect rect_union_v3(tagRECT a, tagRECT b) {
    const tagRECT m = rect_merge(a, b);
    return {int32_t(m.left), int32_t(m.top), int32_t(m.right), int32_t(m.bottom)};
}

// Shared edges count as inside, so two equal boxes are each inside the other. BuildLines relies on
// this when it picks which duplicate goes.
bool is_inside(tagRECT a, tagRECT b) {
    return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

// ---- Interval measures ----

bool is_overlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    // Ends are inclusive: intervals sharing a single position overlap.
    return a2 >= b1 && b2 >= a1;
}

// Intersection over union. For overlapping intervals the two lengths add up to union plus
// intersection, so dividing by the union and taking off 1 leaves the ratio: 0..9 and 5..14 give 20
// / 15 - 1 = 0.33.
float overlap_rate(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    if (b2 < a1 || a2 < b1) return 0.0f;
    const float uni = float(std::max(a2, b2) - std::min(a1, b1) + 1);
    return float((a2 - a1 + 1) + (b2 - b1 + 1)) / uni - 1.0f;
}

// The same measure, also handing out both lengths and the intersection. Without an overlap the
// three outputs stay unwritten, so the result must be tested before they are read.
float overlap_rate1(int32_t a1, int32_t a2, int32_t b1, int32_t b2, int32_t* length1, int32_t* length2,
                    int32_t* intersection) {
    if (b2 < a1 || a2 < b1) return 0.0f;
    const int32_t uni = std::max(a2, b2) - std::min(a1, b1) + 1;
    *length1 = a2 - a1 + 1;
    *length2 = b2 - b1 + 1;
    *intersection = *length1 + *length2 - uni;
    return float(*length1 + *length2) / float(uni) - 1.0f;
}

// ---- Directional search ----

int hist_peak(const int32_t* h, int first, int end, int fallback) {
    // Finds the highest bin in [first, end) and accepts it only if it stands clear of the next
    // best; otherwise `fallback` is returned. On a tie the earlier bin is the peak. Votes at 10
    // twice and at 20 once give 4 against 2 and the answer 10, while one vote at each gives
    // `fallback`.
    int M = 0, b = 0;
    for (int p = first; p < end; ++p)
        if (h[p] > M) {
            M = h[p];
            b = p;
        }
    // Walks down the peak's left flank until the bins become empty or rise again, so the peak's
    // own spread is not taken for a rival.
    int e = b - 1;
    if (b - 1 > first) {
        int j = b - 1;
        while (j > first && h[j] != 0 && h[j] >= h[j - 1])
            --j;
        if (j > first) e = j - 1;
    }
    // The same on the right. A single vote at `first` leaves bins 2, 1, 0, and the search for
    // rivals resumes three bins after the peak.
    int f = b + 1;
    for (int j = b + 1; j < end - 1; ++j)
        if (h[j] == 0 || h[j] < h[j + 1]) {
            f = j + 1;
            break;
        }
    int m = 0;
    for (int p = first; p <= e; ++p)
        m = std::max(m, h[p]);
    for (int p = f; p < end; ++p)
        m = std::max(m, h[p]);
    // The lead must be at least 2, the weight that one vote puts on its centre bin.
    return M - m >= 2 ? b : fallback;
}

namespace {

// Spreads a vote 1-2-1, so edges that differ by one pixel support each other: votes at 10 and 11
// leave 3 in both bins.
void Vote(int32_t* h, int64_t p) {
    h[p - 1] += 1;
    h[p] += 2;
    h[p + 1] += 1;
}

enum class Side { Near, Far }; // left/top or right/bottom
constexpr int kSweepCapacity = 30;

// How far from the band the search looks, derived from the thickness T: 20 gives 30 pixels.
// Vertical lines of 41 or more look just T ahead, so 40 gives 60 but 41 gives 41.
int Reach(const Axes& ax, int64_t T) {
    if (ax.vertical && T >= 41) return int(T);
    return int(1.5 * double(T));
}

// Grows the line on one side in rounds: sweep the label map beside the band, collect candidates,
// add them to the line, then sweep again from the new edge. It ends with 0 when a round adds
// nothing or the page edge is reached, and with kTextLineListFull when a sweep fills a list.
// `second` swaps in the stricter test for thickness and alignment.
int Search(const Axes& ax, Side side, bool second, CC* cc, int n, uint8_t* visits, int32_t* working,
           int32_t* skipped, int32_t** rows, int extent, TEXTLINE* line, int32_t* memberList, int32_t* histA,
           int32_t* histB) {
    // `grownCount` counts components that extended the line, while `memberCount` adds those merely
    // enclosed by its box. Growth resumes behind the grown ones.
    int w = line->grownCount;
    std::memcpy(working, memberList, sizeof(int32_t) * size_t(w));
    // Marks last for the whole call: 0 not seen, 1 refused or used elsewhere, 2 small, 3 taken.
    // Since a component is refused at most once, `skipped` needs no more than n entries.
    std::memset(visits, 0, size_t(n));
    int nSkipped = 0;
    tagRECT& band = line->band;
    // Sets the stretch to sweep, from next to the band out to its reach, clipped to the page.
    // False means that no room is left on this side.
    auto limits = [&](int64_t* lo, int64_t* hi) {
        const int64_t T = ax.acrossHi(band) - ax.acrossLo(band) + 1;
        const int R = Reach(ax, T);
        if (side == Side::Near) {
            *hi = ax.alongLo(band) - 1;
            *lo = std::max<int64_t>(0, ax.alongLo(band) - R);
        } else {
            *lo = ax.alongHi(band) + 1;
            *hi = ax.alongHi(band) + R < extent ? ax.alongHi(band) + R : extent - 1;
        }
        return *lo <= *hi;
    };
    int64_t lo = 0, hi = 0;
    if (!limits(&lo, &hi)) return 0;
    int32_t small[kSweepCapacity], cand[kSweepCapacity];
    for (;;) {
        int nSmall = 0, nCand = 0;
        w = line->grownCount;
        const int64_t bLo = ax.acrossLo(band), bHi = ax.acrossHi(band);
        const int64_t T = bHi - bLo + 1;
        const int64_t bandAlongLo = ax.alongLo(band), bandAlongHi = ax.alongHi(band);
        bool overflow = false;
        // Looks at one labelled cell; false ends the sweep with a full list.
        auto visit = [&](int32_t v) {
            if (v == 0) return true;
            const int k = v - 1;
            CC& c = cc[k];
            if (visits[k] != 0) return true;
            if (c.used) {
                visits[k] = 1;
                return true;
            }
            auto refuse = [&] {
                visits[k] = 1;
                skipped[nSkipped++] = k;
                return true;
            };
            if (c.noise) return refuse();
            // Refuses specks: a band 41 thick turns away components whose longer side is 4 or
            // less.
            if (T - 1 >= 10 * int64_t(std::max(c.width, c.height))) return refuse();
            // A component must end short of the band's opposite end, which keeps out shapes
            // running past the whole line.
            const bool placed =
                side == Side::Near ? ax.alongHi(c) < bandAlongHi : ax.alongLo(c) > bandAlongLo;
            if (!placed) return refuse();
            // Accepting a component pushes the sweep's limit out to its end. The loops below read
            // that limit as they go, so one sweep can run on past the original reach.
            auto accept = [&] {
                visits[k] = 3;
                cand[nCand++] = k;
                if (side == Side::Near)
                    lo = std::min(lo, ax.alongLo(c));
                else
                    hi = std::max(hi, ax.alongHi(c));
                if (nCand >= kSweepCapacity) overflow = true;
                return !overflow;
            };
            const double q = double(T) / double(ax.thickness(c));
            if (second) {
                if (q < 0.5 || q > 2.0) return refuse();
                if (overlap_rate(int32_t(ax.acrossLo(c)), int32_t(ax.acrossHi(c)), int32_t(bLo),
                                 int32_t(bHi)) < 0.5f)
                    return refuse();
                // The share of the band in the span of band and component together. With T = 45,
                // sticking out by 5 gives 0.9 and passes, while 6 gives 0.88 and is refused.
                const double F = double(T) / double(std::max<int64_t>(0, bLo - ax.acrossLo(c)) + T +
                                                    std::max<int64_t>(0, ax.acrossHi(c) - bHi));
                if (F < 0.9) return refuse();
                return accept();
            }
            int32_t l1 = 0, l2 = 0, inter = 0;
            const float r = overlap_rate1(int32_t(ax.acrossLo(c)), int32_t(ax.acrossHi(c)), int32_t(bLo),
                                          int32_t(bHi), &l1, &l2, &inter);
            if (r == 0.0f) return true;
            // Too thin for a candidate, but kept as small when at least 80 percent of it lies
            // within the band. A dot 4 thick inside a band of 20 has a rate of 0.2 and waits here
            // for a candidate to join.
            if (r < 0.5f) {
                if (double(inter) < 0.8 * double(ax.thickness(c))) return refuse();
                visits[k] = 2;
                small[nSmall++] = k;
                if (nSmall >= kSweepCapacity) overflow = true;
                return !overflow;
            }
            // The component's thickness must lie between half and twice that of the band.
            if (q < 0.5 || q > 2.0) return refuse();
            return accept();
        };
        // Near searches and the far vertical one scan along the line outermost; the far horizontal
        // search scans row by row.
        if (side == Side::Near) {
            for (int64_t a = bandAlongLo - 1; a >= lo && !overflow; --a)
                for (int64_t x = bLo; x <= bHi; ++x)
                    if (!visit(ax.label(rows, a, x))) break;
        } else if (ax.vertical) {
            for (int64_t a = bandAlongHi + 1; a <= hi && !overflow; ++a)
                for (int64_t x = bLo; x <= bHi; ++x)
                    if (!visit(ax.label(rows, a, x))) break;
        } else {
            for (int64_t x = bLo; x <= bHi && !overflow; ++x)
                for (int64_t a = bandAlongHi + 1; a <= hi; ++a)
                    if (!visit(ax.label(rows, a, x))) break;
        }
        // No component of this round has been marked used yet, so the round is simply dropped.
        // Earlier rounds stay in the line, and BuildLines discards it after a failure of either
        // main search.
        if (overflow) return kTextLineListFull;
        if (nCand == 0) return 0;

        // The round works on copies of box and band, and both are stored once the member list is
        // complete.
        tagRECT box = line->box, nb = band;
        for (int ci = 0; ci < nCand; ++ci) {
            CC& c = cc[cand[ci]];
            if (c.used) continue;
            working[w++] = cand[ci];
            c.used = 1;
            int64_t cl = ax.alongLo(c), cr = ax.alongHi(c), ct = ax.acrossLo(c), cb = ax.acrossHi(c);
            // A candidate takes along small components that overlap it in the line's direction,
            // such as a dot above its stem. Its extent grows with each, so later ones are compared
            // with the enlarged range.
            for (int si = 0; si < nSmall; ++si) {
                CC& s = cc[small[si]];
                if (s.used ||
                    !is_overlap(int32_t(ax.alongLo(s)), int32_t(ax.alongHi(s)), int32_t(cl), int32_t(cr)))
                    continue;
                working[w++] = small[si];
                s.used = 1;
                cl = std::min(cl, ax.alongLo(s));
                cr = std::max(cr, ax.alongHi(s));
                ct = std::min(ct, ax.acrossLo(s));
                cb = std::max(cb, ax.acrossHi(s));
            }
            // The vote uses the edges after the small components joined, so a dotted letter counts
            // as one shape.
            Vote(histA, ct);
            Vote(histB, cb);
            const int64_t top = std::min(ax.acrossLo(box), ct), bottom = std::max(ax.acrossHi(box), cb);
            ax.acrossLo(box) = top;
            ax.acrossHi(box) = bottom;
            // The box takes the outermost edges, but the band follows the most frequent ones. A
            // few tall letters thus widen the box without widening the zone that is searched next.
            // Without a clear peak the old edge stays.
            ax.acrossLo(nb) = hist_peak(histA, int(top), int(bottom), int(ax.acrossLo(nb)));
            ax.acrossHi(nb) = hist_peak(histB, int(top), int(bottom), int(ax.acrossHi(nb)));
            // Along the line, box and band share the same ends.
            if (side == Side::Near)
                ax.alongLo(box) = ax.alongLo(nb) = std::min(ax.alongLo(box), cl);
            else
                ax.alongHi(box) = ax.alongHi(nb) = std::max(ax.alongHi(box), cr);
        }
        // Without a new grown component the line is unchanged and another sweep would find the
        // same.
        if (w <= line->grownCount) return 0;
        line->grownCount = w;
        // Refused components that the enlarged box now encloses become members without counting as
        // grown. The list lasts across rounds, so those overwritten when a later round extends the
        // grown part are appended again here.
        for (int i = 0; i < nSkipped; ++i) {
            CC& s = cc[skipped[i]];
            const tagRECT sb{s.left, s.top, s.right, s.bottom};
            if (!is_inside(sb, box)) continue;
            working[w++] = skipped[i];
            visits[skipped[i]] = 3;
            s.used = 1;
        }
        line->memberCount = w;
        std::memcpy(memberList, working, sizeof(int32_t) * size_t(w));
        line->box = box;
        band = nb;
        // The band may have moved or changed thickness, so the stretch and its reach are worked
        // out afresh.
        if (!limits(&lo, &hi)) return 0;
    }
}

constexpr Axes kHorizontal{false};
constexpr Axes kVertical{true};

} // namespace

// One signature for the six searches lets BuildLines call them through a single helper. The two
// macros must list the same arguments in the same order.
#define ZARN_SEARCH_PARAMS                                                                                   \
    CC *cc, int n, uint8_t *visits, int32_t *working, int32_t *skipped, int32_t **rows, int extent,          \
        TEXTLINE *line, int32_t *members, int32_t *histA, int32_t *histB
#define ZARN_SEARCH_PASS cc, n, visits, working, skipped, rows, extent, line, members, histA, histB
int search_left_v3_1(ZARN_SEARCH_PARAMS) {
    return Search(kHorizontal, Side::Near, false, ZARN_SEARCH_PASS);
}
int search_right_v3_1(ZARN_SEARCH_PARAMS) {
    return Search(kHorizontal, Side::Far, false, ZARN_SEARCH_PASS);
}
// The strict variant, for another try to the left once the line has grown to the right.
int search_left_v3_2(ZARN_SEARCH_PARAMS) {
    return Search(kHorizontal, Side::Near, true, ZARN_SEARCH_PASS);
}
int search_top_v2_1(ZARN_SEARCH_PARAMS) {
    return Search(kVertical, Side::Near, false, ZARN_SEARCH_PASS);
}
int search_bottom_v2_1(ZARN_SEARCH_PARAMS) {
    return Search(kVertical, Side::Far, false, ZARN_SEARCH_PASS);
}
int search_top_v2_2(ZARN_SEARCH_PARAMS) {
    return Search(kVertical, Side::Near, true, ZARN_SEARCH_PASS);
}
#undef ZARN_SEARCH_PARAMS
#undef ZARN_SEARCH_PASS

// ---- Seeded line building ----

float hist_overlap(TEXTLINE* a, TEXTLINE* b, const CC* cc, int, int direction, float rx, float ry) {
    // Measures how much of two lines' text lies in the zone across the line where both boxes
    // overlap, and returns the smaller of the two shares. If one line merely strays into the zone,
    // its box may be trimmed and 0 is returned, so both lines survive. Both need their member
    // lists, which exist only inside BuildLines.
    const Axes ax{direction != 0};
    const int64_t y0 = std::min(ax.acrossLo(a->box), ax.acrossLo(b->box));
    const int64_t y1 = std::max(ax.acrossHi(a->box), ax.acrossHi(b->box));
    const int64_t x0 = std::max(ax.alongLo(a->box), ax.alongLo(b->box));
    const int64_t x1 = std::min(ax.alongHi(a->box), ax.alongHi(b->box));
    std::vector<int32_t> hA(size_t(y1 - y0 + 1), 0), hB(hA.size(), 0);
    // Only components within the stretch common to both lines are compared.
    auto within = [&](const CC& k) { return ax.alongLo(k) >= x0 && ax.alongHi(k) <= x1; };
    auto fill = [&](TEXTLINE* l, std::vector<int32_t>& h) {
        for (int i = 0; i < l->memberCount; ++i) {
            const CC& k = cc[l->members[i]];
            if (ax.acrossLo(k) < ax.acrossLo(l->box) || ax.acrossHi(k) > ax.acrossHi(l->box) || !within(k))
                continue;
            // Each component adds 1 at every position it covers, so the histogram measures
            // component coverage, not ink.
            for (int64_t y = ax.acrossLo(k); y <= ax.acrossHi(k); ++y)
                h[size_t(y - y0)] += 1;
        }
    };
    fill(a, hA);
    fill(b, hB);
    // U is the line that starts first across the direction of text, D the other. The shared zone
    // runs from D's start `o` to U's end `e`.
    const bool aUpper = ax.acrossLo(a->box) == y0;
    TEXTLINE* U = aUpper ? a : b;
    TEXTLINE* D = aUpper ? b : a;
    const std::vector<int32_t>& hU = aUpper ? hA : hB;
    const std::vector<int32_t>& hD = aUpper ? hB : hA;
    const int64_t o = ax.acrossLo(D->box), e = ax.acrossHi(U->box);
    auto sum = [&](const std::vector<int32_t>& h, int64_t from, int64_t to) {
        double s = 0;
        for (int64_t y = std::max(from, y0); y <= std::min(to, y1); ++y)
            s += h[size_t(y - y0)];
        return s;
    };
    const double uOut = sum(hU, y0, o), uIn = sum(hU, o, e), dIn = sum(hD, o, e - 1), dOut = sum(hD, e, y1);
    // Counts the members of U that end in the zone, and those of D that start there. A lone one is
    // taken for a stray that stretched the box.
    int nU = 0, nD = 0;
    for (int i = 0; i < U->memberCount; ++i) {
        const CC& k = cc[U->members[i]];
        if (within(k) && ax.acrossHi(k) > o && ax.acrossHi(k) <= e) ++nU;
    }
    for (int i = 0; i < D->memberCount; ++i) {
        const CC& k = cc[D->members[i]];
        if (within(k) && ax.acrossLo(k) >= o && ax.acrossLo(k) < e) ++nD;
    }
    // A vertical line counts as single with fewer than two members in the zone.
    const bool uSingle = ax.vertical ? nU < 2 : nU == 1;
    const bool dSingle = ax.vertical ? nD < 2 : nD == 1;
    const float trimRatio = ax.vertical ? ry : rx;
    // An empty histogram shares nothing.
    const float u = uOut + uIn > 0 ? float(uIn / (uOut + uIn)) : 0.0f;
    // With 95 outside and 5 inside, u is 0.05: U barely enters the zone. Its box is then cut back
    // to `o`, provided the lines run side by side for more than 0.8 of their joint length.
    if (u <= 0.1f || uSingle) {
        if (trimRatio > 0.8f) ax.acrossHi(U->box) = o;
        return 0.0f;
    }
    const float v = dIn + dOut > 0 ? float(dIn / (dIn + dOut)) : 0.0f;
    // The mirrored case: D's start moves forward to `e`.
    if (v <= 0.1f || dSingle) {
        if (trimRatio > 0.8f) ax.acrossLo(D->box) = e;
        return 0.0f;
    }
    return std::min(u, v);
}

namespace {

// Long side over short side, so at least 1 whichever way the box lies. Inclusive ends keep both
// sides from being 0 for a valid box.
double Elongation(const tagRECT& b) {
    const double w = double(b.right - b.left + 1), h = double(b.bottom - b.top + 1);
    return std::max(w, h) / std::min(w, h);
}

// Grows a line from each free component, throws out weak ones, settles lines that share text and
// hands over those with a lengthy shape. On success the caller owns `*out`, an array even when the
// count is 0. When memory runs out, `out` and `count` stay unwritten.
int BuildLines(const Axes& ax, CC* cc, int n, TEXTLINE** out, int* count, int32_t** rows, int W, int H,
               int coverage) {
    TEXTLINE* temp = nullptr;
    try {
        const int along = ax.vertical ? H : W, across = ax.vertical ? W : H;
        // A line uses at least its seed, so n records suffice. Value initialisation makes
        // `members` null, which lets the release run over records that were not filled.
        temp = new TEXTLINE[size_t(std::max(n, 1))]();
        for (int i = 0; i < n; ++i)
            init_textline(&temp[i]);
        std::vector<int32_t> memberList(size_t(n) + 1), working(size_t(n) + 1), skipped(size_t(n) + 1);
        std::vector<uint8_t> visits(size_t(n) + 1);
        std::vector<int32_t> histA(static_cast<size_t>(across)), histB(static_cast<size_t>(across));
        const int extent = ax.vertical ? H : W;
        int a = 0;
        // Seeds are taken in index order, so a component claimed by an earlier line cannot start
        // another.
        for (int j = 0; j < n; ++j) {
            CC& c = cc[j];
            if (c.used || c.noise) continue;
            TEXTLINE& l = temp[a];
            l.box = l.band = {c.left, c.top, c.right, c.bottom};
            l.memberCount = l.grownCount = 1;
            l.kept = 1;
            memberList[0] = j;
            c.used = 1;
            // The histograms belong to one line and must be empty before its seed votes.
            std::fill(histA.begin(), histA.end(), 0);
            std::fill(histB.begin(), histB.end(), 0);
            Vote(histA.data(), ax.acrossLo(c));
            Vote(histB.data(), ax.acrossHi(c));
            auto args = [&](auto fn) {
                return fn(cc, n, visits.data(), working.data(), skipped.data(), rows, extent, &l,
                          memberList.data(), histA.data(), histB.data());
            };
            int s1, s2;
            if (ax.vertical) {
                s1 = args(search_top_v2_1);
                s2 = args(search_bottom_v2_1);
                // Runs when the first search upward added nothing but the one downward did. The
                // band now rests on more than the seed, so the strict test gets a chance on the
                // side that stayed empty. Its status is not used.
                if (l.box.top == c.top && l.box.bottom != c.bottom) args(search_top_v2_2);
            } else {
                s1 = args(search_left_v3_1);
                s2 = args(search_right_v3_1);
                if (l.box.left == c.left && l.box.right != c.right) args(search_left_v3_2);
            }
            // Three grown components are the minimum. Enclosed ones do not count towards it.
            bool ok = s1 == 0 && s2 == 0 && l.grownCount > 2;
            if (ok && coverage) {
                // Marks the positions along the line covered by some member. If less than 0.7 of
                // the box length is marked, such as 69 of 100, the line is too sparse.
                std::vector<uint8_t> covered(size_t(along), 0);
                for (int i = 0; i < l.memberCount; ++i) {
                    const CC& m = cc[memberList[size_t(i)]];
                    for (int64_t p = ax.alongLo(m); p <= ax.alongHi(m); ++p)
                        covered[size_t(p)] = 1;
                }
                const double marked = double(std::count(covered.begin(), covered.end(), 1));
                if (marked / double(ax.alongHi(l.box) - ax.alongLo(l.box) + 1) < 0.7) ok = false;
            }
            if (ok) {
                // The working list is reused for the next seed, so the line gets its own copy for
                // hist_overlap.
                l.members = new int32_t[size_t(l.memberCount)];
                std::memcpy(l.members, memberList.data(), sizeof(int32_t) * size_t(l.memberCount));
                ++a;
            } else {
                // Gives the components back so that later seeds can use them. Since `a` does not
                // advance, the cleared record serves the next seed.
                for (int i = 0; i < l.memberCount; ++i)
                    cc[memberList[size_t(i)]].used = 0;
                l = TEXTLINE{};
                init_textline(&l);
            }
        }
        // Lines that share text: the enclosed one goes, or both when neither holds the other.
        for (int i = 0; i < a; ++i) {
            // The loop also ends once line i itself has been dropped.
            for (int j = i + 1; j < a && temp[i].kept; ++j) {
                TEXTLINE &li = temp[i], &lj = temp[j];
                if (!lj.kept) continue;
                int32_t l1, l2, in;
                const float rx = overlap_rate1(int32_t(li.box.left), int32_t(li.box.right),
                                               int32_t(lj.box.left), int32_t(lj.box.right), &l1, &l2, &in);
                const float ry = overlap_rate1(int32_t(li.box.top), int32_t(li.box.bottom),
                                               int32_t(lj.box.top), int32_t(lj.box.bottom), &l1, &l2, &in);
                // Boxes must overlap noticeably in both directions before the costlier comparison
                // of members runs.
                if (rx <= 0.1f || ry <= 0.1f) continue;
                // This call can trim one of the two boxes, and pairs tested later then see the
                // trimmed box.
                if (hist_overlap(&li, &lj, cc, 0, ax.vertical ? 1 : 0, rx, ry) <= 0.1f) continue;
                // Of two equal boxes, the earlier line goes.
                if (is_inside(li.box, lj.box)) {
                    li.kept = 0;
                } else {
                    lj.kept = 0;
                    if (!is_inside(lj.box, li.box)) li.kept = 0;
                }
            }
        }
        int kept = 0;
        for (int i = 0; i < a; ++i) {
            TEXTLINE& l = temp[i];
            if (!l.kept) continue;
            // Vertical lines must be at least 3 times as long as thick, horizontal ones 2 times.
            // For horizontal lines a box one pixel wide or high is refused as well.
            if (ax.vertical
                    ? Elongation(l.box) < 3.0
                    : (l.box.right == l.box.left || l.box.bottom == l.box.top || Elongation(l.box) < 2.0))
                l.kept = 0;
            else
                ++kept;
        }
        TEXTLINE* result = new TEXTLINE[size_t(std::max(a, 1))]();
        for (int i = 0; i < a; ++i)
            init_textline(&result[i]);
        int c = 0;
        for (int i = 0; i < a; ++i) {
            if (!temp[i].kept) continue;
            // `members` is not carried over and stays null in the result, so a plain delete[] of
            // the array is enough later.
            result[c].box = temp[i].box;
            result[c].band = temp[i].band;
            result[c].memberCount = temp[i].memberCount;
            result[c].grownCount = temp[i].grownCount;
            result[c].kept = 1;
            ++c;
        }
        release_textlines(&temp, n);
        *out = result;
        *count = c;
        return 0;
    } catch (const std::bad_alloc&) {
        release_textlines(&temp, n);
        return kTextLineNoMemory;
    }
}

} // namespace

// The unnamed parameters are ignored; the work is done by BuildLines with the horizontal axes.
int cc2textline_horizontal_init_v4(CC* cc, int n, TEXTLINE** lines, int* count, int32_t** rows,
                                   const uint8_t*, int W, int H, int, int, int, int coverage) {
    return BuildLines(kHorizontal, cc, n, lines, count, rows, W, H, coverage);
}

int cc2textline_vertical_init_v4(CC* cc, int n, TEXTLINE** lines, int* count, int32_t** rows, const uint8_t*,
                                 int W, int H, int, int, int, int coverage) {
    return BuildLines(kVertical, cc, n, lines, count, rows, W, H, coverage);
}

// ---- Horizontal against vertical lines ----

int find_merged_rect_v3(const TEXTLINE* h, int nh, const TEXTLINE* v, int nv, int32_t** matrix,
                        MERGE_RECT* g) {
    // Takes the first non-zero label, gathers the lines of all cells carrying it and clears those
    // cells. Repeated calls therefore deliver one group after another until -1 says that the
    // matrix is empty.
    int i = 0, j = 0;
    bool found = false;
    for (i = 0; i < nh && !found; ++i)
        for (j = 0; j < nv; ++j)
            if (matrix[i][j] != 0) {
                found = true;
                break;
            }
    if (!found) return -1;
    // The outer loop still ran its increment after the hit, so the row is one too far.
    --i;
    const int32_t b = matrix[i][j];
    g->hLines[0] = i;
    g->vLines[0] = j;
    g->hCount = g->vCount = 1;
    g->groupRect = rect_union_v3(h[i].box, v[j].box);
    matrix[i][j] = 0;
    // Rows before i hold only zeros, or the search would have stopped there.
    for (int r = i; r < nh; ++r)
        for (int k = 0; k < nv; ++k) {
            if (matrix[r][k] != b) continue;
            g->groupRect = rect_union(g->groupRect, rect_union_v3(h[r].box, v[k].box));
            // Tested before the lines are looked up, so a list that is already full fails at the
            // next matching cell even if that cell brings no new line.
            if (g->hCount >= kMergeCapacity || g->vCount >= kMergeCapacity) return kTextLineCapacity;
            if (std::find(g->hLines, g->hLines + g->hCount, r) == g->hLines + g->hCount)
                g->hLines[g->hCount++] = r;
            if (std::find(g->vLines, g->vLines + g->vCount, k) == g->vLines + g->vCount)
                g->vLines[g->vCount++] = k;
            matrix[r][k] = 0;
        }
    return 0;
}

// Collects horizontal and vertical lines whose boxes overlap into groups, directly or through a
// chain of others. A group holds at least one line of each direction and no line is in two groups,
// so `groups` needs no more entries than the shorter list has lines.
int hv_overlap_textline_detection(TEXTLINE* h, int nh, TEXTLINE* v, int nv, MERGE_RECT* groups,
                                  int* groupCount) {
    *groupCount = 0;
    std::vector<std::vector<int32_t>> matrix;
    std::vector<int32_t*> rowPtr;
    try {
        matrix.assign(size_t(nh), std::vector<int32_t>(size_t(nv), 0));
        rowPtr.resize(size_t(nh));
        // Groups of lines joined through overlaps, found with a union-find over the lines of both
        // directions (horizontal j is node j, vertical k is node nh + k); each group is labelled with
        // the smallest of its horizontal labels, as repeated propagation of the smallest label would.
        std::vector<int32_t> parent(size_t(nh + nv));
        std::iota(parent.begin(), parent.end(), 0);
        // Follows the parents to the group's root and shortens the path on the way, so long chains
        // stay cheap.
        auto root = [&](int32_t x) {
            while (parent[size_t(x)] != x) {
                parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
                x = parent[size_t(x)];
            }
            return x;
        };
        for (int j = 0; j < nh; ++j) {
            rowPtr[size_t(j)] = matrix[size_t(j)].data();
            if (!h[j].kept) continue;
            for (int k = 0; k < nv; ++k) {
                if (!v[k].kept) continue;
                if (!is_overlap(int32_t(h[j].box.left), int32_t(h[j].box.right), int32_t(v[k].box.left),
                                int32_t(v[k].box.right)) ||
                    !is_overlap(int32_t(h[j].box.top), int32_t(h[j].box.bottom), int32_t(v[k].box.top),
                                int32_t(v[k].box.bottom)))
                    continue;
                // A provisional label that merely marks the overlap. The final label is known once
                // all pairs have been joined.
                matrix[size_t(j)][size_t(k)] = j + 1;
                const int32_t a = root(j), b = root(nh + k);
                // The smaller node becomes the parent. With two horizontals crossing vertical 0,
                // that vertical is node 2: the first pair sets parent[2] = 0, the second parent[1]
                // = 0, and both cells end up labelled 1.
                if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
            }
        }
        // Roots are the smallest node of a group, which is a horizontal line of it.
        for (int j = 0; j < nh; ++j)
            for (int k = 0; k < nv; ++k)
                if (matrix[size_t(j)][size_t(k)] != 0) matrix[size_t(j)][size_t(k)] = root(j) + 1;
    } catch (const std::bad_alloc&) {
        return kTextLineNoMemory;
    }
    // Each pass empties one group's cells, so the loop ends. The record for the next group is
    // filled in place.
    for (;;) {
        const int rc = find_merged_rect_v3(h, nh, v, nv, rowPtr.data(), &groups[*groupCount]);
        if (rc == -1) return 0;
        if (rc != 0) return rc;
        ++*groupCount;
    }
}

namespace {

// Drops a column (or row) of repeated short lines, as form cells give.
void DropRepeatedShortLines(const Axes& ax, TEXTLINE* lines, int count, int trigger) {
    // Looks for a short line that more than `trigger` later lines resemble in start and length,
    // then drops the lines matching it. It stops after the first such set.
    for (int l = 0; l + 1 < count; ++l) {
        tagRECT& b = lines[l].box;
        const int64_t len = ax.alongHi(b) - ax.alongLo(b), thick = ax.acrossHi(b) - ax.acrossLo(b);
        if (thick == 0 || len / thick >= 12) continue;
        auto similar = [&](TEXTLINE& p) {
            // Starts may differ by 30 pixels, lengths by 6.
            return std::abs(ax.alongLo(p.box) - ax.alongLo(b)) <= 30 &&
                   std::abs((ax.alongHi(p.box) - ax.alongLo(p.box)) - len) <= 6;
        };
        int m = 0;
        // The model line must have at most 4 grown components, while the lines counted against it
        // may have more.
        for (int p = l + 1; p < count; ++p)
            if (lines[p].kept && lines[l].kept && lines[l].grownCount <= 4 && similar(lines[p])) ++m;
        // With a trigger of 20, at least 21 later lines must match.
        if (m <= trigger) continue;
        tagRECT ref = b;
        // Starts again at 0, so the model line itself and similar ones before it go too. Lines
        // with more than 8 grown components are spared.
        for (int p = 0; p < count; ++p) {
            tagRECT& pb = lines[p].box;
            const bool near =
                std::abs(ax.alongLo(pb) - ax.alongLo(ref)) <= 30 &&
                std::abs((ax.alongHi(pb) - ax.alongLo(pb)) - (ax.alongHi(ref) - ax.alongLo(ref))) <= 6;
            if (lines[p].grownCount <= 8 && near) lines[p].kept = 0;
        }
        return;
    }
}

// Settles overlaps among lines of one direction in three passes: join pairs that form a lengthy
// box, drop pairs that still overlap, then drop stubby leftovers. The order matters, since the
// second pass would otherwise delete pairs that the first can join.
void MergePasses(TEXTLINE* lines, int count) {
    auto rates = [](const TEXTLINE& a, const TEXTLINE& b, float* rx, float* ry) {
        int32_t l1, l2, in;
        *rx = overlap_rate1(int32_t(a.box.left), int32_t(a.box.right), int32_t(b.box.left),
                            int32_t(b.box.right), &l1, &l2, &in);
        *ry = overlap_rate1(int32_t(a.box.top), int32_t(a.box.bottom), int32_t(b.box.top),
                            int32_t(b.box.bottom), &l1, &l2, &in);
    };
    float rx, ry;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            if (!lines[i].kept || !lines[j].kept) continue;
            rates(lines[i], lines[j], &rx, &ry);
            if (rx <= 0.1f || ry <= 0.1f) continue;
            // Two overlapping pieces joining into a box of 100 x 22 give 4.5 and are merged into
            // line i. Line i keeps its own band, and later lines are compared with the enlarged
            // box.
            const tagRECT u = rect_merge(lines[i].box, lines[j].box);
            if (Elongation(u) < 3.0) continue;
            lines[i].memberCount += lines[j].memberCount;
            lines[i].grownCount += lines[j].grownCount;
            lines[i].box = u;
            lines[j].kept = 0;
        }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            if (!lines[i].kept || !lines[j].kept) continue;
            rates(lines[i], lines[j], &rx, &ry);
            // What overlaps here could not be joined into a line shape, so neither of the two is
            // kept.
            if (rx > 0.1f && ry > 0.1f) lines[i].kept = lines[j].kept = 0;
        }
    for (int i = 0; i < count; ++i)
        if (lines[i].kept && Elongation(lines[i].box) < 2.0) lines[i].kept = 0;
}

// Copies the kept lines into a new array owned by the caller, in their old order, and fills in
// width, height and aspect. Even with nothing kept the array is not null.
TEXTLINE* Deliver(const TEXTLINE* lines, int count, int* outCount) {
    int kept = 0;
    for (int i = 0; i < count; ++i)
        kept += lines[i].kept ? 1 : 0;
    TEXTLINE* out = new TEXTLINE[size_t(std::max(kept, 1))]();
    int c = 0;
    for (int i = 0; i < count; ++i) {
        if (!lines[i].kept) continue;
        TEXTLINE& o = out[c++];
        o.box = lines[i].box;
        o.band = lines[i].band;
        o.memberCount = lines[i].memberCount;
        o.grownCount = lines[i].grownCount;
        o.kept = 1;
        o.width = int32_t(o.box.right - o.box.left + 1);
        o.height = int32_t(o.box.bottom - o.box.top + 1);
        // Long side over short side, so the value is at least 1 for both directions.
        o.aspect = float(std::max(o.width, o.height)) / float(std::min(o.width, o.height));
    }
    *outCount = c;
    return out;
}

} // namespace

// Builds horizontal and vertical lines from the same components, lets the two sets compete where
// they overlap, cleans up each set and delivers both. On failure the outputs are null with counts
// of 0. The `used` flags are changed: on return they reflect the vertical pass, and any set on
// entry keep components out of the horizontal one.
int cc2textline(CC* cc, int n, TEXTLINE** hOut, int* nhOut, TEXTLINE** vOut, int* nvOut, int32_t** rows,
                const uint8_t* binary, int W, int H, int, int* dominant, int, int, int coverage) {
    *hOut = *vOut = nullptr;
    *nhOut = *nvOut = 0;
    TEXTLINE *h = nullptr, *v = nullptr;
    int nh = 0, nv = 0;
    MERGE_RECT* groups = nullptr;
    auto fail = [&](int status) {
        delete[] h;
        delete[] v;
        delete[] groups;
        return status;
    };
    if (cc2textline_horizontal_init_v4(cc, n, &h, &nh, rows, binary, W, H, 0, 0, 0, coverage) != 0)
        return fail(kTextLineNoMemory);
    // The vertical pass must see the same components as the horizontal one, or it would find just
    // the leftovers and the comparison below would mean nothing.
    for (int i = 0; i < n; ++i)
        cc[i].used = 0;
    if (cc2textline_vertical_init_v4(cc, n, &v, &nv, rows, binary, W, H, 0, 0, 0, coverage) != 0)
        return fail(kTextLineNoMemory);
    // No try block covers this allocation, so the nothrow form lets a failure go through `fail`
    // and free both line arrays.
    groups = new (std::nothrow) MERGE_RECT[size_t(std::max(nh + nv, 1))]();
    if (groups == nullptr) return fail(kTextLineNoMemory);
    int groupCount = 0;
    if (const int rc = hv_overlap_textline_detection(h, nh, v, nv, groups, &groupCount); rc != 0)
        return fail(rc);
    for (int g = 0; g < groupCount; ++g) {
        const MERGE_RECT& m = groups[g];
        // Within a group the direction with more grown components wins as a whole: 30 against 12
        // keeps the horizontal lines and drops the vertical ones.
        int64_t sh = 0, sv = 0;
        for (int i = 0; i < m.hCount; ++i)
            sh += h[m.hLines[i]].grownCount;
        for (int i = 0; i < m.vCount; ++i)
            sv += v[m.vLines[i]].grownCount;
        bool keepH = sv < sh, keepV = sh < sv;
        // On equal sums the direction with more lines wins. If those are equal too, both sides of
        // the group are dropped.
        if (sh == sv) {
            keepH = m.hCount > m.vCount;
            keepV = m.vCount > m.hCount;
        }
        for (int i = 0; i < m.hCount; ++i)
            h[m.hLines[i]].kept = keepH ? 1 : 0;
        for (int i = 0; i < m.vCount; ++i)
            v[m.vLines[i]].kept = keepV ? 1 : 0;
    }
    // The page's direction goes to the larger total of grown components: 0 horizontal, 1 vertical,
    // -1 for a tie. It is settled before the clean-up below, so lines dropped there still have
    // their say.
    int64_t th = 0, tv = 0;
    for (int i = 0; i < nh; ++i)
        th += h[i].kept ? h[i].grownCount : 0;
    for (int i = 0; i < nv; ++i)
        tv += v[i].kept ? v[i].grownCount : 0;
    *dominant = tv < th ? 0 : th < tv ? 1 : -1;
    DropRepeatedShortLines(kHorizontal, h, nh, 20);
    DropRepeatedShortLines(kVertical, v, nv, 18);
    MergePasses(h, nh);
    MergePasses(v, nv);
    // Results stay in locals until both copies exist, so a failure in the second leaves no
    // half-filled output.
    TEXTLINE *hr = nullptr, *vr = nullptr;
    try {
        hr = Deliver(h, nh, nhOut);
        vr = Deliver(v, nv, nvOut);
    } catch (const std::bad_alloc&) {
        // Only the first copy can exist here, because an exception in the second call leaves `vr`
        // null.
        delete[] hr;
        *nhOut = *nvOut = 0;
        return fail(kTextLineNoMemory);
    }
    // Used here just to free the working arrays; its return value is not needed.
    fail(0);
    *hOut = hr;
    *vOut = vr;
    return 0;
}

} // namespace zarn
