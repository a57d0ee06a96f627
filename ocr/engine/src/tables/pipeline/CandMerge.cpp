// Checks and merges of one direction's candidates: support beside edge-only candidates, end
// shrinking, fragments of one line merged and short fragments beside longer lines deleted, the
// sides of thick strokes removed, and the two halves of a thick line merged.
#include "tables/pipeline/CandMerge.h"

#include "tables/pipeline/Candidate.h"
#include "tables/pipeline/EkLabeling.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace glyphread::tables {

namespace {

// Box of a label seen from its line direction, so the rules below are written once for both
// directions. All bounds are inclusive.
struct Ext {
    int lo, hi, clo, chi; // along and across
};

// d == 1 means lines along x; any other value means lines along y.
Ext extOf(const EK_LABEL& l, int d) {
    return d == 1 ? Ext{l.x0, l.x1, l.y0, l.y1} : Ext{l.y0, l.y1, l.x0, l.x1};
}

void setExt(EK_LABEL& l, int d, const Ext& e) {
    if (d == 1) {
        l.x0 = e.lo, l.x1 = e.hi, l.y0 = e.clo, l.y1 = e.chi;
    } else {
        l.y0 = e.lo, l.y1 = e.hi, l.x0 = e.clo, l.x1 = e.chi;
    }
}

// A label stands for itself while its id is its index plus 1. A merged label carries another
// label's id and a deleted one -1, so both fail this test.
bool live(const EK_LABEL_INFO& m, int i) {
    return m.labels[i].id == i + 1;
}

// Has no bounds check; callers clip or test the coordinates first.
int binAt(const HR_IMAGE_INFO& in, int x, int y) {
    return (in.binImage[std::ptrdiff_t(y) * in.binLineBytes + x / 8] >> (7 - x % 8)) & 1;
}

// Mean of a and b weighted by nA and nB, rounded to nearest for non-negative values: weights 40
// and 10 with positions 10 and 13 give 10.6, returned as 11. The sums are 64-bit to avoid
// overflow.
int weighted(int nA, int a, int nB, int b) {
    const long long num = 1LL * nB * b + 1LL * nA * a, den = nA + nB;
    return int((2 * num + den) / (2 * den));
}

} // namespace

int isNbrLabel(const EK_LABEL& a, const EK_LABEL& b, int tol, int gap, int d) {
    const Ext A = extOf(a, d), B = extOf(b, d);
    if (gap >= A.clo - B.chi && gap >= B.clo - A.chi) return 1;
    return 2 * tol >= std::abs((A.clo + A.chi) - (B.clo + B.chi)) ? 1 : 0;
}

// Expects b to lie after a across the lines, since just B.clo - A.chi is measured. Along the
// lines, the boxes may miss each other by a small slack.
int isMergeNbrLabel(const EK_LABEL& a, const EK_LABEL& b, const EK_CAND_PARAM& p, int d) {
    const Ext A = extOf(a, d), B = extOf(b, d);
    if (!(A.hi >= B.lo - 2 && B.hi >= A.lo - 2)) return 0;
    if (d == 1 ? B.clo - A.chi < 4 : B.clo - A.chi <= p.nbrGap) return 1;
    // Two long lines that failed the distance test stay separate; the looser rule below is for
    // pairs with a shorter member.
    if (A.hi - A.lo + 1 >= p.mergeLongLen && B.hi - B.lo + 1 >= p.mergeLongLen) return 0;
    // X must lie within Y's range except for an overhang of up to nbrTol at one end. With Y =
    // 100..200 and nbrTol = 5, X = 150..204 passes and 150..210 does not.
    auto reaches = [&](const Ext& X, const Ext& Y) {
        return (X.lo >= Y.lo && X.hi - Y.hi <= p.nbrTol) || (X.hi <= Y.hi && Y.lo - X.lo <= p.nbrTol);
    };
    if ((a.cls & 8) && reaches(A, B)) return 1;
    if ((b.cls & 8) && reaches(B, A)) return 1;
    return 0;
}

// Returns 1 if a should go, 2 if b should go, 0 for neither. The caller does the deleting.
int isDelNbrLabel(const EK_LABEL& a, const EK_LABEL& b, const EK_CAND_PARAM& p, int d) {
    const Ext A = extOf(a, d), B = extOf(b, d);
    if (!(A.hi >= B.lo && B.hi >= A.lo)) return 0;
    if (!((B.clo < A.chi + p.nbrTol && A.hi - A.lo < p.midLen) || B.clo < A.chi + p.nbrGap)) return 0;
    const int LA = A.hi - A.lo, LB = B.hi - B.lo;
    // The shorter label must lie wholly inside the longer one's range. With class bit 8 less than
    // half the length is enough, otherwise less than a quarter: 30 against 100 is deleted with the
    // bit and kept without it.
    if (B.lo <= A.lo && A.hi <= B.hi && (((a.cls & 8) && 2 * LA < LB) || 4 * LA < LB)) return 1;
    if (A.lo <= B.lo && B.hi <= A.hi && (((b.cls & 8) && 2 * LB < LA) || 4 * LB < LA)) return 2;
    return 0;
}

// Merges b into a and leaves b unchanged, so the caller must set b's id. Type 1 keeps a's box,
// type 2 takes b's box, any other type joins the boxes; the pixel counts are added in every case.
void mergeLabel(EK_LABEL& a, const EK_LABEL& b, int type, int d) {
    const int eA = std::max(a.x1 - a.x0, a.y1 - a.y0), eB = std::max(b.x1 - b.x0, b.y1 - b.y0);
    const int nA = eA + 1, nB = eB + 1;
    const int pA = a.cls & 12, pB = b.cls & 12, dd = a.cls & 3;
    // Class bit 16 is carried over only together with bit 8. The low two bits always come from a,
    // whichever label supplies the rest.
    const int s = (a.cls & 8) && (a.cls & 16) ? 16 : 0;
    auto classOf = [&](int p) { return p == 0 ? 0 : p == 4 ? dd | 4 : dd | s | p; };
    const int own = pA == 0 ? 0 : pA == 4 ? a.cls & 7 : (a.cls & 15) | s;
    if (type == 1) {
        a.cls = own;
    } else if (type == 2) {
        a.x0 = b.x0, a.y0 = b.y0, a.x1 = b.x1, a.y1 = b.y1;
        a.cls = pB == 0 ? 0 : pB == 4 ? dd | 4 : ((b.cls & 8) && (b.cls & 16)) ? dd | pB | 16 : dd | pB;
    } else {
        const Ext A = extOf(a, d), B = extOf(b, d);
        // One label dominates when it is about twice as long as the other, and its class then
        // wins. Otherwise the class bits 4 and 8 of both are combined.
        const bool aMuch = eA >= 2 * nB, bMuch = !aMuch && eB >= 2 * nA;
        Ext r{std::min(A.lo, B.lo), std::max(A.hi, B.hi), std::min(A.clo, B.clo), std::max(A.chi, B.chi)};
        int cls;
        if (aMuch) {
            cls = own;
            // From about four times the length on, the across bounds become length-weighted means,
            // so a short fragment hardly moves a long line.
            if (eA >= 4 * nB) r.clo = weighted(nA, A.clo, nB, B.clo), r.chi = weighted(nA, A.chi, nB, B.chi);
        } else if (bMuch) {
            cls = classOf(pB);
            if (eB >= 4 * nA) r.clo = weighted(nA, A.clo, nB, B.clo), r.chi = weighted(nA, A.chi, nB, B.chi);
        } else {
            cls = classOf(pA | pB);
        }
        // The means above survive only if the merged class has bit 8 without bit 4. Otherwise the
        // across bounds are taken from one label where one is far longer or where the other has
        // bit 8 alone, so an edge-only label does not thicken the line; the remaining cases keep
        // the joined bounds.
        if ((cls & 12) != 8) {
            if (aMuch && (eA >= 4 * nB || pB == 8)) {
                r.clo = A.clo, r.chi = A.chi;
            } else if ((bMuch && eB >= 4 * nA) || (pA == 8 && !aMuch)) {
                r.clo = B.clo, r.chi = B.chi;
            }
        }
        a.cls = cls;
        setExt(a, d, r);
    }
    a.pixels += b.pixels;
}

// Tests labels with class bit 8 in two stages: large blobs beside the label keep it at once,
// otherwise it must show enough contrast of its own. Rejected labels just get id -1; the map is
// not renumbered here. Without chars only the contrast stage runs.
void chkVarLabel(const HR_IMAGE_INFO& in, EK_LABEL_INFO* map, const EK_LABEL_INFO* chars,
                 const EK_CAND_PARAM& p, int d) {
    if (!map || !map->labels) return;
    for (int i = 0; i < map->count; ++i) {
        EK_LABEL& l = map->labels[i];
        if (l.id < 0 || !(l.cls & 8)) continue;
        const Ext e = extOf(l, d);
        if (chars && chars->map && chars->count > 0) {
            const int limit = (d == 1 ? chars->height : chars->width) - 1;
            int s0, s1;
            // Class bit 16 selects the side searched: before the label if set, after it if not.
            // The label's own border line is part of the window.
            if ((l.cls & 8) && (l.cls & 16)) {
                s0 = std::max(e.clo - p.window, 0), s1 = e.clo;
            } else {
                s0 = e.chi, s1 = std::min(e.chi + p.window, limit);
            }
            int hits = 0, small = 0;
            for (int a = e.lo; a <= e.hi; ++a) {
                bool hit = false, black = false;
                for (int c = s0; c <= s1 && !hit; ++c) {
                    const int x = d == 1 ? a : c, y = d == 1 ? c : a;
                    if (x < 0 || y < 0 || x >= chars->width || y >= chars->height) continue;
                    const int v = chars->map[std::ptrdiff_t(y) * chars->width + x];
                    if (v <= 0 || v > chars->count) continue;
                    const EK_LABEL& cl = chars->labels[v - 1];
                    if ((cl.cls & 1) != 1) continue;
                    if (cl.pixels >= p.bigBlobPixels)
                        hit = true;
                    else
                        black = true;
                }
                hits += hit;
                small += !hit && black;
            }
            // Positions with a large blob must outnumber those with small ones only. A tie,
            // including no blobs at all, goes on to the contrast test.
            if (hits > small) continue;
        }
        int strong = 0, weak = 0;
        for (int a = e.lo; a <= e.hi; ++a) {
            bool any = false;
            for (int c = e.clo; c <= e.chi && !any; ++c) {
                const int x = d == 1 ? a : c, y = d == 1 ? c : a;
                any = in.nibInfo[std::ptrdiff_t(y) * in.width + x].contrast > p.minContrast;
            }
            (any ? strong : weak) += 1;
        }
        // A position is strong if one pixel across the label exceeds minContrast. Equal counts
        // keep the label.
        if (weak > strong) l.id = -1;
    }
}

void shrinkCandLabel(EK_LABEL_INFO* map, int s, int d) {
    if (!map || !map->labels) return;
    for (int i = 0; i < map->count; ++i) {
        EK_LABEL& l = map->labels[i];
        if (l.id < 0 || !(l.cls & 8)) continue;
        Ext e = extOf(l, d);
        // The second line uses the new lo, so the range cannot turn inside out: 10..14 shrunk by 3
        // becomes 13..13.
        e.lo = std::min(e.lo + s, e.hi);
        e.hi = std::max(e.hi - s, e.lo);
        setExt(l, d, e);
    }
}

// Pass 1 joins long labels running side by side; passes 2 and 3 delete or merge the fragments
// around them. Long pairs go first so that fragments are compared with the grown boxes. A mask of
// 0 admits all live labels, otherwise a label needs one of its bits.
void mergeNbrLabel(EK_LABEL_INFO* map, const EK_CAND_PARAM& p, int mask, int d) {
    if (!map || !map->labels) return;
    const int n = map->count;
    auto takesPart = [&](int i) { return live(*map, i) && (mask == 0 || (map->labels[i].cls & mask)); };
    for (int pass = 1; pass <= 3; ++pass) {
        const int tol = pass == 2 ? p.nbrGap : p.nbrTol;
        for (int i = 0; i < n; ++i) {
            if (!takesPart(i)) continue;
            EK_LABEL& A = map->labels[i];
            for (int j = i + 1; j < n && live(*map, i); ++j) {
                if (!takesPart(j)) continue;
                EK_LABEL& B = map->labels[j];
                // The search for A ends at the first participating label that is not a neighbour,
                // so the result depends on the table order: neighbours further down are not
                // reached in this round.
                if (!isNbrLabel(A, B, tol, p.nbrGap, d)) break;
                if (pass == 1) {
                    const Ext a = extOf(A, d), b = extOf(B, d);
                    // The overlap must cover at least half of both labels: 0..100 and 40..160
                    // overlap by 60, which just suffices for the second.
                    const int ov = std::min(a.hi, b.hi) - std::max(a.lo, b.lo);
                    if (isMergeNbrLabel(A, B, p, d) && a.hi - a.lo >= p.longLen && b.hi - b.lo >= p.longLen &&
                        2 * ov >= a.hi - a.lo && 2 * ov >= b.hi - b.lo) {
                        mergeLabel(A, B, 0, d);
                        B.id = A.id;
                    }
                    continue;
                }
                const int del = isDelNbrLabel(A, B, p, d);
                if (del == 2) {
                    B.id = -1;
                } else if (del == 1) {
                    A.id = -1;
                    break;
                } else if (isMergeNbrLabel(A, B, p, d)) {
                    mergeLabel(A, B, 0, d);
                    // A itself may be merged into another label in a later pass, so ids can form
                    // chains by the time EkAlignLabelId gets the map.
                    B.id = A.id;
                }
            }
        }
    }
    EkAlignLabelId(map);
}

// Examines live labels that have class bit 8 without bit 4. It removes those too thick for their
// length, then those with medium-length black and white runs beside them. Without a binary image
// only the thickness test applies.
void chkEdgeLabelAfterMerge(const HR_IMAGE_INFO& in, EK_LABEL_INFO* map, const EK_CAND_PARAM& p, int d) {
    if (!map || !map->labels) return;
    // A run is measured up to cap - 1 pixels: with midLen = 20, runs of 1 to 18 are returned as
    // they are and longer ones as -1. A start outside the image gives 0.
    const int cap = p.midLen < 2 ? 0 : p.midLen - 1;
    // Length of the run of pixels equal to the first one, from (x, y) in steps (dx, dy); -1 when it
    // reaches the cap. The colour goes out through black.
    auto runFrom = [&](int x, int y, int dx, int dy, int& black) {
        black = 0;
        if (x < 0 || y < 0 || x >= in.width || y >= in.height) return 0;
        black = binAt(in, x, y);
        int n = 0;
        while (x >= 0 && y >= 0 && x < in.width && y < in.height && binAt(in, x, y) == black) {
            if (++n >= cap) return -1;
            x += dx;
            y += dy;
        }
        return n;
    };
    for (int i = 0; i < map->count; ++i) {
        EK_LABEL& l = map->labels[i];
        if (!live(*map, i) || (l.cls & 12) != 8) continue;
        const Ext e = extOf(l, d);
        const int g = e.hi - e.lo, f = e.chi - e.clo;
        if (g >= 2 * p.longLen) continue;
        // Longer labels may be thicker. As g is below 2 * longLen here, the bonus is 0 to 4
        // pixels: longLen = 60 and g = 89 give 3.
        if (f >= p.maxWidth + (2 * g + 2) / p.longLen) {
            l.id = -1;
            continue;
        }
        if (!in.binImage) continue;
        int k = 0, h = 0, lc = 0, sum = 0, t = 0, mc = 0, o = 0;
        for (int a = e.lo; a <= e.hi; ++a) {
            int firstCell = -1, lastCell = -1;
            for (int c = e.clo; c <= e.chi; ++c) {
                const int x = d == 1 ? a : c, y = d == 1 ? c : a;
                if (map->map[std::ptrdiff_t(y) * map->width + x] == l.id) {
                    if (firstCell < 0) firstCell = c;
                    lastCell = c;
                }
            }
            if (firstCell < 0) continue;
            ++k;
            int c0, c1, r0, r1;
            // Along x the runs start at the box border, along y at the label's outermost own
            // pixels in that row.
            if (d == 1) {
                r0 = runFrom(a, e.clo - 1, 0, -1, c0);
                r1 = runFrom(a, e.chi + 1, 0, 1, c1);
            } else {
                r0 = runFrom(firstCell - 1, a, -1, 0, c0);
                r1 = runFrom(lastCell + 1, a, 1, 0, c1);
            }
            // q is the longer black run and b the longer white one of the two sides. A capped run
            // counts as -1, so a measured run on the other side replaces it.
            int q = c0 ? r0 : 0;
            if (c1 && r1 >= q) q = r1;
            int b = !c0 ? r0 : 0;
            if (!c1 && r1 >= b) b = r1;
            // Short, absent and capped runs of both colours make the position count in favour of
            // the label.
            if (q < p.maxWidth && b < p.maxWidth) {
                ++h;
                continue;
            }
            if (q > 0 && q < p.midLen) ++lc, sum += q, t = std::max(t, q);
            if (b > 0 && b < p.midLen) ++mc, o = std::max(o, b);
        }
        // Deletion needs at least half of the positions outside h, and runs of both colours. Then
        // either the mean black run exceeds a third of shortLen, or both colours occur in half of
        // the positions outside h and their longest runs both exceed that third. With k = 100 and
        // h = 40, half means 30 of 60.
        if (k >= 2 * h && lc > 0 && mc > 0 &&
            (sum / lc > p.shortLen / 3 ||
             (2 * lc >= k - h && 2 * mc >= k - h && std::min(t, o) > p.shortLen / 3)))
            l.id = -1;
    }
    EkGcLabelId(map);
}

// Both corners are inclusive and clipped to the image, so a rectangle outside it gives 0. The
// binary image must be present.
int cntAreaPixel(const HR_IMAGE_INFO& in, int x0, int y0, int x1, int y1, int polarity) {
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, in.height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, in.width - 1); ++x)
            n += binAt(in, x, y) == polarity;
    return n;
}

// Compares each live label with all others, not just later ones. Pairs that touch or overlap
// across are merged directly; pairs with a small gap must have the same colour on the facing sides
// and in between.
void mergeParallelLabel(const HR_IMAGE_INFO& in, EK_LABEL_INFO* map, const EK_CAND_PARAM& p, int d) {
    if (!map || !map->labels) return;
    const int n = map->count;
    auto rect = [&](int lo, int hi, int clo, int chi, int pol) {
        return d == 1 ? cntAreaPixel(in, lo, clo, hi, chi, pol) : cntAreaPixel(in, clo, lo, chi, hi, pol);
    };
    for (int i = 0; i < n; ++i) {
        if (!live(*map, i)) continue;
        for (int j = 0; j < n; ++j) {
            if (j == i || !live(*map, j) || !live(*map, i)) continue;
            EK_LABEL& A = map->labels[i];
            EK_LABEL& B = map->labels[j];
            if (!isNbrLabel(A, B, p.nbrTol, p.nbrGap, d)) continue;
            const Ext a = extOf(A, d), b = extOf(B, d);
            const int lo = std::max(a.lo, b.lo), hi = std::min(a.hi, b.hi);
            const int E = hi - lo + 1;
            // When one label's range lies within the other's and is less than half as long, the
            // longer label's box is kept as it is instead of being joined.
            const int type = E == b.hi - b.lo + 1 && 2 * E < a.hi - a.lo   ? 1
                             : E == a.hi - a.lo + 1 && 2 * E < b.hi - b.lo ? 2
                                                                           : 0;
            if (E < p.nbrTol) continue;
            // r and q are the facing border lines: 12 and 16 leave a gap of 3 pixels. A gap of 0
            // or less means that the boxes touch or overlap.
            const int r = std::min(a.chi, b.chi), q = std::max(a.clo, b.clo);
            const int gap = q - r - 1;
            if (gap > p.nbrTol) continue;
            bool merge = gap <= 0;
            if (!merge && in.binImage) {
                // With a gap between the boxes this looks at one border line of the label over the
                // shared length. Its majority colour must agree with isLabelBlack for the label.
                auto facing = [&](const Ext& x, const EK_LABEL& l, bool& black) {
                    const int c0 = std::max(x.clo, r), c1 = std::min(q, x.chi);
                    const int area = (c1 - c0 + 1) * E;
                    black = area > 0 && 2 * rect(lo, hi, c0, c1, 1) > area;
                    return black == isLabelBlack(*map, l, in, black ? 40 : 60);
                };
                bool ba = false, bb = false;
                if (facing(a, A, ba) && facing(b, B, bb) && ba == bb) {
                    // The strip includes both border lines, and more than 80 percent of it must
                    // have the shared colour: E = 100 with r = 12 and q = 16 needs over 400 of 500
                    // pixels.
                    const int area = (q - r + 1) * E;
                    merge = 10 * rect(lo, hi, r, q, ba ? 1 : 0) > 8 * area;
                }
            }
            if (!merge) continue;
            mergeLabel(A, B, type, d);
            B.id = A.id;
            // A's box may have changed, so labels rejected before may fit now. The restarts end
            // because each merge takes one label out of the live set.
            j = -1; // A is examined again from the first label
        }
    }
    EkAlignLabelId(map);
}

} // namespace glyphread::tables
