// Candidate matching of the one-character recogniser: the stage-1 groups and key ranges, the
// stage-2 window screens with their kept-best lists, the stage-3 outline ordering, the last judges
// and the special-shape path.
#include "RecogInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv::layout::recog {
namespace {

constexpr int kMeshOuter[12] = {0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15};

// A list of a fixed capacity that keeps the best records offered to it; the ranking value lives
// in one dist_* field of each record.
struct KeptBest {
    // The list and its count belong to the WORKTABLE, so this object is a view of them: copying it
    // is cheap, and its const methods still change the table.
    DICREC** list;
    int32_t* count;
    int cap;
    // A record can sit in all three kept lists at once because each list ranks by a different
    // field. Two live lists sharing one field would overwrite each other's values.
    int32_t DICREC::*field;
    bool largerBetter;

    bool better(int32_t a, int32_t b) const { return largerBetter ? a > b : a < b; }
    // Worst first.
    void sortWorstFirst() const {
        // The arguments are swapped on purpose: a goes in front when b is the better one. Equal
        // records keep their arrival order.
        std::stable_sort(list, list + *count,
                         [this](const DICREC* a, const DICREC* b) { return better(b->*field, a->*field); });
    }
    void sortBestFirst() const {
        std::stable_sort(list, list + *count,
                         [this](const DICREC* a, const DICREC* b) { return better(a->*field, b->*field); });
    }
    bool offer(DICREC* r, int32_t value) const {
        // Until the list is full, records are appended unsorted. The sort runs at the moment the
        // last free slot is taken, which puts the record to beat at list[0].
        if (*count < cap) {
            r->*field = value;
            list[(*count)++] = r;
            if (*count == cap) sortWorstFirst();
            return true;
        }
        // The comparison is strict, so a record that merely ties with list[0] is turned away, and
        // its ranking field is then left as it was.
        if (!better(value, list[0]->*field)) return false;
        r->*field = value;
        // Drop the worst and insert at the place that keeps the list worst first.
        int i = 1;
        while (i < cap && better(list[i]->*field, value)) {
            list[i - 1] = list[i];
            ++i;
        }
        list[i - 1] = r;
        return true;
    }
};

// Sum of squares over the twelve mesh cells of kMeshOuter, so cells 5, 6, 9 and 10 have no say.
// Differences of 3 and 4 in two cells give 9 + 16 = 25; smaller is better.
int32_t outerMeshDistance(const DICREC& p, const DICREC& r) {
    int32_t s = 0;
    for (int i : kMeshOuter) {
        const int d = int(p.mesh[i]) - int(r.mesh[i]);
        s += d * d;
    }
    return s;
}

// The largest possible sum is 255 per byte, 67320 for a full 264-byte outline, so int32_t is
// ample.
int32_t absDistance(const uint8_t* a, const uint8_t* b, int n) {
    int32_t s = 0;
    for (int i = 0; i < n; ++i)
        s += std::abs(int(a[i]) - int(b[i]));
    return s;
}

// Callers index up to 264 bytes from here, running through otld1, otld2 and otld3, which stage3
// reads as 100, 100 and 64 bytes. The three fields must therefore stay adjacent and in this order
// in DICREC.
const uint8_t* outline(const DICREC& r) {
    return r.otld1;
} // 264 bytes from byte 52

// For each layer the squared dot product is divided by both norms, scaled by 10000 and cut to a
// whole number; otld1 counts twice and otld3 is not used. A dot of 50 with norms of 100 and 100
// gives 0.5 * 0.5 * 10000 = 2500. Larger is better, the reverse of absDistance.
int32_t outlineSimilarity(const DICREC& p, const DICREC& r) {
    auto part = [](const uint8_t* a, int32_t na, const uint8_t* b, int32_t nb) {
        // A zero norm would divide by zero, so a blank layer on either side scores 0.
        if (!na || !nb) return 0.0;
        double dot = 0;
        for (int i = 0; i < 100; ++i)
            dot += double(a[i]) * double(b[i]);
        return double(int64_t(dot / double(na) * dot / double(nb) * 10000.0));
    };
    return int32_t(part(p.otld2, p.norm_otld2, r.otld2, r.norm_otld2) +
                   2.0 * part(p.otld1, p.norm_otld1, r.otld1, r.norm_otld1));
}

// Window test of one feature group: positions into the 16 bytes of a feature, with its windows.
bool groupPasses(const uint8_t* rec, const int8_t* up, const int8_t* down, const int* pos, int n, int tol,
                 int freeBytes) {
    int misses = 0;
    for (int i = 0; i < n; ++i) {
        const int8_t v = int8_t(rec[pos[i]]);
        if (v < down[pos[i]] || v > up[pos[i]]) {
            ++misses;
            // A miss among the first freeBytes positions is counted but cannot reject by itself; a
            // later miss has to do that. With tol 1 and freeBytes 2, misses at 0 and 1 alone still
            // pass, while one more at 5 makes three and fails. Once tol reaches n, nothing is
            // rejected.
            if (i >= freeBytes && misses > tol) return false;
        }
    }
    return true;
}

constexpr int kAll16[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Compares character codes, not pointers, so two different records of the same character count as
// equal. Null on either side gives 0.
int sameCode(const DICREC* a, const DICREC* b) {
    return a && b && a->code[0] == b->code[0] && a->code[1] == b->code[1];
}

bool isTopOfAny(const DICREC* r, WORKTABLE* wt) {
    // The counts are tested before slot 0 because emptying a list resets just its count, and the
    // slot may still point at a record from an earlier character.
    return (wt->ntop_cross && sameCode(r, wt->top_cross[0])) ||
           (wt->ntop_peri && sameCode(r, wt->top_peri[0])) || (wt->ntop_mesh && sameCode(r, wt->top_mesh[0]));
}

// Counts how many of the three lists, 0 to 3, have this character in front; lastJudge asks for at
// least two.
int topsHolding(const DICREC* r, WORKTABLE* wt) {
    return (wt->ntop_cross && sameCode(r, wt->top_cross[0])) +
           (wt->ntop_peri && sameCode(r, wt->top_peri[0])) + (wt->ntop_mesh && sameCode(r, wt->top_mesh[0]));
}

// Joins the lists in the order cross, peri, mesh and stops quietly at capCand. A record kept by
// several lists appears several times; distinctCodes removes the repeats later. The joining order
// also settles ties in the stable sorts that follow.
void concatLists(WORKTABLE* wt) {
    wt->ncand = 0;
    for (auto [l, n] : {std::pair{wt->top_cross, wt->ntop_cross}, std::pair{wt->top_peri, wt->ntop_peri},
                        std::pair{wt->top_mesh, wt->ntop_mesh}})
        for (int i = 0; i < n && wt->ncand < wt->capCand; ++i)
            wt->cand[wt->ncand++] = l[i];
}

// The last judge over the leading distinct candidates.
void lastJudge(int route, WORKTABLE* wt) {
    const DICREC& p = wt->pattern;
    // Route 2 compares three leading characters and the others two. Route 1 looks at the first 200
    // outline bytes, that is otld1 and otld2 without otld3.
    const int k = route == 2 ? 3 : 2, N = route == 1 ? 200 : 264;
    DICREC* top[3];
    int32_t nt = 0;
    distinctCodes(wt->cand, wt->ncand, top, &nt, k);
    if (nt < 2) return;
    struct Pos {
        int n, diff;
    };
    std::vector<Pos> pos(static_cast<size_t>(N));
    // The positions are chosen from the first two characters alone, even when a third is scored on
    // them afterwards.
    const uint8_t *a = outline(*top[0]), *b = outline(*top[1]);
    for (int n = 0; n < N; ++n) {
        const int d = std::abs(int(a[n]) - int(b[n]));
        // A position where exactly one of the two outlines is zero weighs half as much again: 0
        // against 40 gives 60, while 100 against 60 stays 40.
        pos[size_t(n)] = {n, ((a[n] == 0) != (b[n] == 0)) ? int(1.5 * d) : d};
    }
    std::stable_sort(pos.begin(), pos.end(), [](const Pos& x, const Pos& y) { return x.diff > y.diff; });
    // Positions with at least a quarter of the largest difference are kept: a largest value of 60
    // keeps those from 15 upwards. If the largest is below 4 the limit is 0 and all positions
    // stay.
    const int limit = pos[0].diff / 4;
    size_t kept = 0;
    while (kept < pos.size() && pos[kept].diff >= limit)
        ++kept;
    const uint8_t* po = outline(p);
    for (int i = 0; i < nt; ++i) {
        const uint8_t* r = outline(*top[i]);
        int32_t s = 0;
        for (size_t j = 0; j < kept; ++j)
            s += std::abs(int(po[pos[j].n]) - int(r[pos[j].n]));
        // This overwrites the outline value stage3 sorted by, so from here on dist_otld no longer
        // explains the order of wt->cand.
        top[i]->dist_otld = s;
    }
    std::stable_sort(top, top + nt,
                     [](const DICREC* x, const DICREC* y) { return x->dist_otld < y->dist_otld; });
    // The recount confirms the outline winner, which lifts the status from 3 back to 2. When
    // neither branch applies, status 3 and the candidate order stand.
    if (sameCode(top[0], wt->cand[0])) {
        wt->status = 2;
    } else if (topsHolding(top[0], wt) >= 2) {
        wt->status = 4;
        // The new order is built in a separate vector because its entries come from the same array
        // that is written at the end.
        std::vector<DICREC*> rebuilt{top[0], top[1], wt->cand[0]};
        if (wt->ncand > 1) rebuilt.push_back(wt->cand[1]);
        for (int i = 4; i < wt->ncand; ++i)
            rebuilt.push_back(wt->cand[i]);
        // With two or three old candidates the rebuilt list has four entries and is longer than
        // before, so the count is clipped to capCand.
        wt->ncand = int32_t(std::min<size_t>(rebuilt.size(), size_t(wt->capCand)));
        std::copy_n(rebuilt.begin(), wt->ncand, wt->cand);
    }
}

} // namespace

// The first record of each code wins, so a ranked list keeps its best entry per character: codes
// A, B, A, C with k = 3 give A, B, C. Fewer than k come out when the list runs dry.
void distinctCodes(DICREC* const* src, int n, DICREC** dst, int32_t* outN, int k) {
    int m = 0;
    for (int i = 0; i < n && m < k; ++i) {
        bool seen = false;
        for (int j = 0; j < m && !seen; ++j)
            seen = sameCode(dst[j], src[i]);
        if (!seen) dst[m++] = src[i];
    }
    *outN = m;
}

// Even slots of wt->win receive the upper bounds and odd slots the lower ones, for cross, peri and
// mesh in turn. On route 1 a cross byte of 20 gets the window 18 to 26. It must run before stage2,
// which reads the windows from wt and does not compute them.
void fillWindows(const DICREC& p, WORKTABLE* wt) {
    static const int kMargins[4][6] = {
        {4, 4, 6, 6, 5, 5}, {6, 2, 8, 4, 3, 7}, {4, 4, 6, 6, 5, 5}, {5, 3, 7, 5, 4, 6}};
    const int* m = kMargins[p.route & 3];
    const uint8_t* f[3] = {p.cross, p.peri, p.mesh};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 16; ++i) {
            wt->win[2 * g][i] = int8_t(int(f[g][i]) + m[2 * g]);
            wt->win[2 * g + 1][i] = int8_t(int(f[g][i]) - m[2 * g + 1]);
        }
}

// The group must be sorted by ascending key, as the binary searches rely on it. The result points
// into the group itself and is not a copy, so a caller that wants to drop records has to copy it
// first.
void stage1Range(const DICREC& p, DICREC** group, int size, int width, int route, DICREC*** first,
                 int* count) {
    *first = group;
    *count = 0;
    if (size <= 0) return;
    int lowW = width, highW = width;
    // Route 3 reaches further up than down: a width of 30 becomes 20 below the key and 45 above
    // it.
    if (route == 3) {
        lowW = int(float(width) / 1.5f);
        highW = int(float(width) * 1.5f);
    }
    int lo = p.key - lowW, hi = p.key + highW;
    if (lo < 0) lo = 1;
    // The range must hold more than a twentieth of the group plus one: for 100 records need is 6,
    // so at least 7 are wanted.
    const int need = size / 20 + 1;
    const int minKey = group[0]->key, maxKey = group[size - 1]->key;
    for (;;) {
        DICREC** b =
            std::lower_bound(group, group + size, lo, [](const DICREC* r, int v) { return r->key < v; });
        DICREC** e =
            std::upper_bound(group, group + size, hi, [](int v, const DICREC* r) { return v < r->key; });
        const int n = int(e - b);
        // Keys below 1 are out of every range: once it reaches 1, the range covers what it can.
        const bool whole = (lo <= minKey || lo <= 1) && hi >= maxKey;
        if (n > need || whole) {
            *first = b;
            *count = n;
            return;
        }
        // Both ends move out by 4 per pass, the lower one no further than 1. This ends because the
        // range either gathers enough records or comes to cover the group, which is what whole
        // detects in small groups.
        lo = std::max(1, lo - 4);
        hi += 4;
    }
}

// Kept records move forward in their old order, and m never passes i, so no unread entry is
// overwritten. kRecKindAll skips the kind test altogether, and records of origin 0 pass whatever
// allowUser says.
int cutOff(uint64_t kindMask, bool allowUser, DICREC** list, int n) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const DICREC* r = list[i];
        if (kindMask != kRecKindAll && !(r->kindmask & kindMask)) continue;
        if (!allowUser && r->origin != 0) continue;
        list[m++] = list[i];
    }
    return m;
}

void stage2(const DICREC& p, DICREC* const* list, int n, int tolCross, int tolPeri, int tolMesh, int tolDiff,
            WORKTABLE* wt) {
    const int route = p.route;
    const int cap = route == 0 ? 14 : route == 2 ? 18 : route == 3 ? 24 : 28;
    // The counts start again from zero, so the caller can repeat the stage with wider tolerances
    // without mixing in an earlier pass.
    wt->ntop_cross = wt->ntop_peri = wt->ntop_mesh = 0;
    // On route 1 the first list ranks by outline distance, where smaller is better, and dist_cross
    // then holds that distance. The third list switches in the same way between mesh similarity on
    // routes 0 and 2 and outer mesh distance on 1 and 3. These flags must agree with the values
    // offered below.
    const KeptBest first{wt->top_cross, &wt->ntop_cross, cap, &DICREC::dist_cross, route != 1};
    const KeptBest second{wt->top_peri, &wt->ntop_peri, cap, &DICREC::dist_peri, true};
    const KeptBest third{wt->top_mesh, &wt->ntop_mesh, cap, &DICREC::dist_mesh, route == 0 || route == 2};
    const int pdiff = p.crossdiff_hi;
    for (int i = 0; i < n; ++i) {
        DICREC* r = list[i];
        // The pattern's value must lie in the record's range widened by tolDiff: a range of 40 to
        // 50 with tolerance 12 admits 28 to 62. Route 1 skips this test.
        if (route != 1 && !(r->crossdiff_lo - tolDiff <= pdiff && pdiff <= r->crossdiff_hi + tolDiff))
            continue;
        bool pass;
        // One passing feature is enough, so a character damaged in one respect still gets through
        // on another.
        if (route == 1) {
            pass = groupPasses(r->peri, wt->win[2], wt->win[3], kAll16, 16, tolPeri, 2) ||
                   groupPasses(r->mesh, wt->win[4], wt->win[5], kMeshOuter, 12, tolMesh, 2);
        } else if (route == 3) {
            pass = groupPasses(r->cross, wt->win[0], wt->win[1], kAll16, 12, tolCross, 1) ||
                   groupPasses(r->peri, wt->win[2], wt->win[3], kAll16, 16, tolPeri, 1) ||
                   groupPasses(r->mesh, wt->win[4], wt->win[5], kMeshOuter, 12, tolMesh, 2);
        } else {
            pass = groupPasses(r->cross, wt->win[0], wt->win[1], kAll16, 16, tolCross, 1) ||
                   groupPasses(r->peri, wt->win[2], wt->win[3], kAll16, 16, tolPeri, 1) ||
                   groupPasses(r->mesh, wt->win[4], wt->win[5], kAll16, 16, tolMesh, 1);
        }
        // A record that passes is offered to all three lists, which share one capacity, so the
        // three counts stay equal and an empty first list means that all are empty.
        if (!pass) continue;
        if (route == 1)
            first.offer(r, absDistance(p.otld1, r->otld1, 100));
        else
            first.offer(r, similarity16(p.cross, p.norm_cross, r->cross, r->norm_cross));
        second.offer(r, similarity16(p.peri, p.norm_peri, r->peri, r->norm_peri));
        if (route == 0 || route == 2)
            third.offer(r, similarity16(p.mesh, p.norm_mesh, r->mesh, r->norm_mesh));
        else
            third.offer(r, outerMeshDistance(p, *r));
    }
    first.sortBestFirst();
    second.sortBestFirst();
    third.sortBestFirst();
}

void stage3(WORKTABLE* wt) {
    DICREC& p = wt->pattern;
    wt->status = 1;
    // When all three lists agree on the character, the outline is not needed: the cross list
    // becomes the result with status 1, and dist_otld is not set.
    if (wt->ntop_cross && wt->ntop_peri && wt->ntop_mesh && sameCode(wt->top_cross[0], wt->top_peri[0]) &&
        sameCode(wt->top_cross[0], wt->top_mesh[0])) {
        wt->ncand = std::min(wt->ntop_cross, wt->capCand);
        std::copy_n(wt->top_cross, wt->ncand, wt->cand);
        return;
    }
    ensureOutline(wt);
    concatLists(wt);
    const int route = p.route;
    for (int i = 0; i < wt->ncand; ++i) {
        DICREC* r = wt->cand[i];
        // Route 1 ranks by similarity, largest first, and the others by distance, smallest first,
        // so the sort direction below must match. Route 3 weights the layers: distances of 10, 20
        // and 30 give 40 + 60 + 60 = 160.
        if (route == 1)
            r->dist_otld = outlineSimilarity(p, *r);
        else if (route == 3)
            r->dist_otld = 4 * absDistance(p.otld1, r->otld1, 100) + 3 * absDistance(p.otld2, r->otld2, 100) +
                           2 * absDistance(p.otld3, r->otld3, 64);
        else
            r->dist_otld = absDistance(outline(p), outline(*r), 264);
    }
    if (route == 1)
        std::stable_sort(wt->cand, wt->cand + wt->ncand,
                         [](const DICREC* a, const DICREC* b) { return a->dist_otld > b->dist_otld; });
    else
        std::stable_sort(wt->cand, wt->cand + wt->ncand,
                         [](const DICREC* a, const DICREC* b) { return a->dist_otld < b->dist_otld; });
    wt->status = 2;
    // Status 2 means that the outline winner also leads one of the lists. If it leads none, the
    // status becomes 3 and lastJudge may still change it to 2 or 4.
    if (wt->ncand && !isTopOfAny(wt->cand[0], wt)) {
        wt->status = 3;
        lastJudge(route == 3 ? 0 : route, wt);
    }
}

bool specialShapes(uint64_t kindMask, bool allowUser, WORKTABLE* wt) {
    DICREC& p = wt->pattern;
    const int cls = p.spflag & 0x0F;
    // Class 1 uses list 0, class 2 list 1 and any other class list 2. Since list 2 can serve
    // several classes, the exact class is compared again in the loop.
    const int which = cls == 1 ? 0 : cls == 2 ? 1 : 2;
    int n = wt->nsplist[which];
    // wt->cand serves as scratch space here, so that cutOff compacts a copy and leaves the shared
    // special list whole.
    std::copy_n(wt->splist[which], n, wt->cand);
    if (kindMask != kRecKindAll || !allowUser) n = cutOff(kindMask, allowUser, wt->cand, n);
    if (n == 0) return false;
    wt->ntop_cross = wt->ntop_peri = wt->ntop_mesh = 0;
    const KeptBest lc{wt->top_cross, &wt->ntop_cross, 10, &DICREC::dist_cross, true};
    const KeptBest lp{wt->top_peri, &wt->ntop_peri, 10, &DICREC::dist_peri, true};
    const KeptBest lm{wt->top_mesh, &wt->ntop_mesh, 10, &DICREC::dist_mesh, true};
    const int wrongDir = wt->vertical ? 32 : 64;
    for (int i = 0; i < n; ++i) {
        DICREC* r = wt->cand[i];
        // Records flagged for the other writing direction are skipped: bit 32 excludes a record
        // from vertical text and bit 64 from horizontal text.
        if ((r->spflag & wrongDir) || (r->spflag & 0x0F) != cls) continue;
        lc.offer(r, similarity16(p.cross, p.norm_cross, r->cross, r->norm_cross));
        lp.offer(r, similarity16(p.peri, p.norm_peri, r->peri, r->norm_peri));
        lm.offer(r, similarity16(p.mesh, p.norm_mesh, r->mesh, r->norm_mesh));
    }
    // Survivors go to all three lists alike, so an empty mesh list means that nothing matched.
    if (wt->ntop_mesh == 0) return false;
    lc.sortBestFirst();
    lp.sortBestFirst();
    lm.sortBestFirst();
    wt->status = 1;
    if (sameCode(wt->top_cross[0], wt->top_peri[0]) && sameCode(wt->top_cross[0], wt->top_mesh[0])) {
        wt->ncand = wt->ntop_mesh;
        std::copy_n(wt->top_mesh, wt->ncand, wt->cand);
        return true;
    }
    ensureOutline(wt);
    concatLists(wt);
    // Just the first 200 outline bytes count here, and unlike stage3 a winner that leads no list
    // ends as status 3 without a further judge.
    for (int i = 0; i < wt->ncand; ++i)
        wt->cand[i]->dist_otld = absDistance(outline(p), outline(*wt->cand[i]), 200);
    std::stable_sort(wt->cand, wt->cand + wt->ncand,
                     [](const DICREC* a, const DICREC* b) { return a->dist_otld < b->dist_otld; });
    wt->status = 2;
    if (!isTopOfAny(wt->cand[0], wt)) wt->status = 3;
    return true;
}

} // namespace qv::layout::recog
