/*
 * Groups connected components into text lines, once along rows and once along columns, then
 * settles which reading holds where the two collide. Each unused component seeds a line that
 * Grower extends step by step on both sides, and the `used` marks in the component array keep one
 * component out of two lines of the same direction. cc2textline runs both builds, clears the marks
 * between them, resolves the collisions, names the dominant direction and only then merges and
 * filters the lines. The returned arrays belong to the caller and are released with delete[].
 */
#include "TextLines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tryzarn {

using zarn::Axes;
using zarn::CC;
using zarn::tagRECT;
using zarn::TEXTLINE;

namespace {

tagRECT BoxOf(const CC& c) {
    return tagRECT{c.left, c.top, c.right, c.bottom};
}

// An edge at p votes 2 there and 1 on each side; votes outside the histogram are dropped.
void Vote(std::vector<int32_t>& h, int64_t p) {
    // For p = 0 the vote at -1 is dropped, bin 0 gains 2 and bin 1 gains 1.
    for (int64_t q = p - 1; q <= p + 1; ++q)
        if (q >= 0 && q < int64_t(h.size())) h[size_t(q)] += q == p ? 2 : 1;
}

double Elongation(const tagRECT& b) {
    // Box edges are inclusive, hence the + 1: columns 0 to 29 by rows 0 to 9 give 30 / 10 = 3.0,
    // which just passes the callers' `< 3.0` tests.
    const double w = double(b.right - b.left + 1), h = double(b.bottom - b.top + 1);
    return std::max(w, h) / std::min(w, h);
}

float Rate(int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
    int32_t l1 = 0, l2 = 0, i = 0;
    return zarn::overlap_rate1(int32_t(a1), int32_t(a2), int32_t(b1), int32_t(b2), &l1, &l2, &i);
}

bool Overlapping(const tagRECT& a, const tagRECT& b) {
    // Both axes must overlap, so two lines one above the other in the same columns do not
    // conflict.
    return Rate(a.left, a.right, b.left, b.right) > 0.1f && Rate(a.top, a.bottom, b.top, b.bottom) > 0.1f;
}

// The state of one line's build: the components, the line and its members, the scan state.
struct Grower {
    const Axes ax;
    CC* cc;
    int32_t n;
    int32_t** rows;
    int64_t extent; // W along rows, H along columns
    // Per component within one Search: 0 undecided, 1 refused or already used, 2 waiting in
    // `overlaps`, 3 taken. It is not reset between steps, so a refusal holds even after the band
    // has moved.
    std::vector<uint8_t> state;
    // `small` holds refused components that may still be absorbed, `work` the list of the step in
    // progress, `members` the list of the last completed step. In both lists the first grownCount
    // entries are the core members.
    std::vector<int32_t> small, work, members;
    // Votes for the line's two across edges. They carry over from one side's search to the next
    // and are cleared for each seed.
    std::vector<int32_t> histStart, histEnd;

    // Grows `line` on one side: towards smaller coordinates (`near`) or larger ones; the second pass
    // takes only components that fill the band.
    int32_t Search(TEXTLINE& line, bool nearSide, bool second) {
        work.assign(members.begin(), members.begin() + line.grownCount);
        std::fill(state.begin(), state.end(), 0);
        small.clear();
        tagRECT& core = line.band;
        for (;;) {
            // Each step starts from the core members; the absorbed ones are taken again at its end.
            work.resize(size_t(line.grownCount));
            // T is the band's thickness less one, so the window reaches two thicknesses past the
            // core: a band on rows 100 to 119 has T = 19 and looks 40 columns ahead.
            const int64_t T = ax.acrossHi(core) - ax.acrossLo(core);
            int64_t lo = 0, hi = 0;
            if (nearSide) {
                hi = ax.alongLo(core) - 1;
                lo = std::max<int64_t>(0, ax.alongLo(core) - (2 * T + 2));
            } else {
                lo = ax.alongHi(core) + 1;
                hi = std::min<int64_t>(ax.alongHi(core) + 2 * T + 2, extent - 1);
            }
            // The core already touches the image border; this is a normal end, not a failure.
            if (lo > hi) return 0;
            const int64_t bandLo = ax.acrossLo(core), bandHi = ax.acrossHi(core);
            const int64_t coreLo = ax.alongLo(core), coreHi = ax.alongHi(core);
            std::vector<int32_t> candidates, overlaps;
            bool full = false;
            auto visit = [&](int32_t v) {
                if (v == 0) return;
                // Labels count from 1, with 0 for no component, so label v belongs to cc[v - 1].
                const int32_t k = v - 1;
                if (k < 0 || k >= n || state[size_t(k)] != 0) return;
                CC& c = cc[k];
                if (c.used) {
                    // Not put in `small`, so a component that is already used cannot be absorbed a
                    // second time.
                    state[size_t(k)] = 1;
                    return;
                }
                auto refuse = [&] {
                    state[size_t(k)] = 1;
                    small.push_back(k);
                };
                // Searching one way, a component that reaches as far as the core's opposite end
                // spans the line rather than extending it.
                const bool misplaced = nearSide ? ax.alongHi(c) >= coreHi : ax.alongLo(c) <= coreLo;
                // The size test refuses specks: with T = 40, a component whose longer side is 4 or
                // less goes to `small`.
                if (c.noise || T >= 10 * int64_t(std::max(c.width, c.height)) || misplaced) return refuse();
                // Band thickness over component thickness; the 0.5 to 2.0 limits let a band 20
                // thick take components 10 to 40 thick.
                const double q = double(T + 1) / double(ax.thickness(c));
                auto take = [&] {
                    state[size_t(k)] = 3;
                    candidates.push_back(k);
                    // Widening the window to the candidate's far end lets the running scan find
                    // neighbours beyond it in the same step.
                    if (nearSide)
                        lo = std::min(lo, std::max<int64_t>(0, ax.alongLo(c)));
                    else
                        hi = std::max(hi, std::min(ax.alongHi(c), extent - 1));
                    if (int32_t(candidates.size()) >= kSearchListSize) full = true;
                };
                if (second) {
                    if (q < 0.5 || q > 2.0) return refuse();
                    if (zarn::overlap_rate(int32_t(ax.acrossLo(c)), int32_t(ax.acrossHi(c)), int32_t(bandLo),
                                           int32_t(bandHi)) < 0.5f)
                        return refuse();
                    // Shrinks as the component sticks out of the band: for a band 20 thick, 2
                    // pixels of overhang give 20 / 22 = 0.91 and pass, 3 give 20 / 23 = 0.87 and
                    // fail.
                    const double cover =
                        double(T + 1) / double(T + 1 + std::max<int64_t>(0, bandLo - ax.acrossLo(c)) +
                                               std::max<int64_t>(0, ax.acrossHi(c) - bandHi));
                    if (cover < 0.9) return refuse();
                    return take();
                }
                int32_t e = 0, l2 = 0, i = 0;
                const float r = zarn::overlap_rate1(int32_t(ax.acrossLo(c)), int32_t(ax.acrossHi(c)),
                                                    int32_t(bandLo), int32_t(bandHi), &e, &l2, &i);
                // The state stays 0, so a later step with a moved band may judge the component
                // again.
                if (r == 0.0f) return;
                if (r < 0.5f) {
                    // Too little overlap to extend the line alone, but enough to wait: it joins
                    // only if a candidate of this step overlaps it along the line.
                    if (double(i) >= 0.8 * double(e)) {
                        state[size_t(k)] = 2;
                        overlaps.push_back(k);
                        if (int32_t(overlaps.size()) >= kSearchListSize) full = true;
                        return;
                    }
                    return refuse();
                }
                if (q < 0.5 || q > 2.0) return refuse();
                take();
            };
            // The window moves as candidates reach beyond it; `lo` and `hi` are read as the scan goes.
            if (nearSide) {
                for (int64_t a = coreLo - 1; a >= lo && !full; --a)
                    for (int64_t x = bandLo; x <= bandHi && !full; ++x)
                        visit(ax.label(rows, a, x));
            } else if (ax.vertical) {
                for (int64_t a = coreHi + 1; a <= hi && !full; ++a)
                    for (int64_t x = bandLo; x <= bandHi && !full; ++x)
                        visit(ax.label(rows, a, x));
            } else {
                // Here the across axis is the outer loop, so a widened `hi` serves the rest of
                // this row and the later rows, not those already scanned. Swapping the loops can
                // change which candidates are found.
                for (int64_t x = bandLo; x <= bandHi && !full; ++x)
                    for (int64_t a = coreHi + 1; a <= hi && !full; ++a)
                        visit(ax.label(rows, a, x));
            }
            // Leaves before any candidate of this step is marked used or voted for, so the line
            // keeps the state of its last completed step.
            if (full) return kLinesListFull;
            if (candidates.empty()) return 0;

            const size_t before = work.size();
            tagRECT box = line.box;
            for (const int32_t k : candidates) {
                CC& c = cc[k];
                if (c.used) continue;
                work.push_back(k);
                c.used = 1;
                tagRECT b = BoxOf(c);
                // Waiting components merge into b before the votes, so a candidate and its
                // detached part vote as one box. As b grows, the next waiting component is tested
                // against the wider box.
                if (!second)
                    for (const int32_t o : overlaps) {
                        CC& s = cc[o];
                        if (s.used || !zarn::is_overlap(int32_t(ax.alongLo(s)), int32_t(ax.alongHi(s)),
                                                        int32_t(ax.alongLo(b)), int32_t(ax.alongHi(b))))
                            continue;
                        work.push_back(o);
                        s.used = 1;
                        b = zarn::rect_merge(b, BoxOf(s));
                    }
                Vote(histStart, ax.acrossLo(b));
                Vote(histEnd, ax.acrossHi(b));
                if (nearSide)
                    ax.alongLo(box) = std::min(ax.alongLo(box), ax.alongLo(b));
                else
                    ax.alongHi(box) = std::max(ax.alongHi(box), ax.alongHi(b));
                const int64_t first = std::min(ax.acrossLo(box), ax.acrossLo(b));
                const int64_t last = std::max(ax.acrossHi(box), ax.acrossHi(b));
                ax.acrossLo(box) = first;
                ax.acrossHi(box) = last;
                // The box takes the outermost edges, while the band is set from the edge votes
                // between them. The band steers the next window, so it is refreshed after each
                // component.
                ax.acrossLo(core) =
                    zarn::hist_peak(histStart.data(), int(first), int(last), int(ax.acrossLo(core)));
                ax.acrossHi(core) =
                    zarn::hist_peak(histEnd.data(), int(first), int(last), int(ax.acrossHi(core)));
            }
            if (work.size() == before) return 0;
            // Counted before the absorbed components are appended, which keeps the core members at
            // the front of the list.
            line.grownCount = int32_t(work.size());
            // Refused components inside the new box join as members only: they raise memberCount
            // but cast no vote and leave box, band and grownCount alone. They stay in `small`
            // because each step cuts `work` back to the core and appends them afresh.
            for (const int32_t k : small) {
                if (!zarn::is_inside(BoxOf(cc[k]), box)) continue;
                work.push_back(k);
                state[size_t(k)] = 3;
                cc[k].used = 1;
            }
            line.memberCount = int32_t(work.size());
            members = work;
            line.box = box;
            // Moves the core's end out to the box, where the next window starts. Each further step
            // has marked at least one more component used, so the loop ends.
            if (nearSide)
                ax.alongLo(core) = ax.alongLo(box);
            else
                ax.alongHi(core) = ax.alongHi(box);
        }
    }
};

} // namespace

// Builds the lines of one direction from the components whose `used` mark is clear on entry, and
// leaves the members of grown lines marked. A caller that wants to build the other direction from
// the same components must clear the marks first. On failure `*out` stays null and `*count` 0.
int32_t BuildTextLines(bool vertical, CC* cc, int32_t n, TEXTLINE** out, int32_t* count, int32_t** rows,
                       int32_t W, int32_t H) {
    *out = nullptr;
    *count = 0;
    try {
        const Axes ax{vertical};
        Grower g{ax, cc, n, rows, vertical ? H : W, {}, {}, {}, {}, {}, {}};
        g.state.assign(size_t(n), 0);
        g.small.reserve(size_t(n));
        g.work.reserve(size_t(n));
        g.members.reserve(size_t(n));
        g.histStart.assign(size_t(vertical ? W : H), 0);
        g.histEnd.assign(size_t(vertical ? W : H), 0);
        std::vector<TEXTLINE> kept;
        for (int32_t k = 0; k < n; ++k) {
            CC& seed = cc[k];
            if (seed.used || seed.noise) continue;
            TEXTLINE line{};
            line.box = line.band = BoxOf(seed);
            line.memberCount = line.grownCount = 1;
            line.kept = 1;
            g.members.assign(1, k);
            seed.used = 1;
            std::fill(g.histStart.begin(), g.histStart.end(), 0);
            std::fill(g.histEnd.begin(), g.histEnd.end(), 0);
            Vote(g.histStart, ax.acrossLo(seed));
            Vote(g.histEnd, ax.acrossHi(seed));
            const int32_t nearStatus = g.Search(line, true, false);
            const int32_t farStatus = g.Search(line, false, false);
            // When the near side gave nothing but the far side grew, the near side is tried again
            // with a band now voted by several components. The result is ignored, so a full list
            // here does not reject the line.
            if (ax.alongLo(line.box) == ax.alongLo(seed) && ax.alongHi(line.box) != ax.alongHi(seed))
                g.Search(line, true, true);
            // A line needs both main searches to end normally and at least three core members, the
            // seed included; absorbed components do not count.
            if (nearStatus == 0 && farStatus == 0 && line.grownCount >= 3) {
                for (const int32_t m : g.members)
                    cc[m].used = 1;
                kept.push_back(line);
            } else {
                // Clears the marks of the listed members so that later seeds can use them.
                for (const int32_t m : g.members)
                    cc[m].used = 0;
                seed.used = 0;
            }
        }
        // A colliding pair loses both lines at once. A dropped line no longer collides: if A
        // overlaps B and C, and B and C are apart, A and B go and C stays.
        for (size_t i = 0; i < kept.size(); ++i)
            for (size_t j = i + 1; j < kept.size(); ++j)
                if (kept[i].kept && kept[j].kept && Overlapping(kept[i].box, kept[j].box))
                    kept[i].kept = kept[j].kept = 0;
        for (TEXTLINE& l : kept)
            if (l.kept && Elongation(l.box) < 3.0) l.kept = 0;
        // At least one element is allocated, so an empty result is a valid pointer with a count of
        // 0.
        std::unique_ptr<TEXTLINE[]> lines(new (std::nothrow) TEXTLINE[std::max<size_t>(kept.size(), 1)]());
        if (lines == nullptr) return kLinesNoMemory;
        int32_t m = 0;
        for (const TEXTLINE& l : kept) {
            if (!l.kept) continue;
            TEXTLINE& o = lines[size_t(m++)];
            o = TEXTLINE{};
            o.box = l.box;
            o.band = l.band;
            o.memberCount = l.memberCount;
            o.grownCount = l.grownCount;
            o.kept = 1;
            // Width, height and aspect stay zero here; CopyValid fills them once the boxes are
            // final.
            o.index = -1;
        }
        *out = lines.release();
        *count = m;
        return 0;
    } catch (const std::bad_alloc&) {
        return kLinesNoMemory;
    }
}

namespace {

// The merge, conflict and shape passes over the valid lines of one direction.
void TidyLines(TEXTLINE* lines, int32_t count) {
    // Line i takes over j only if their union is still at least three times as long as thick; a
    // union of 100 by 40 gives 2.5 and is left to the next pass. The box of i grows as it merges,
    // so later lines are tested against the larger box.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count && lines[i].kept; ++j) {
            if (!lines[j].kept || !Overlapping(lines[i].box, lines[j].box)) continue;
            const tagRECT u = zarn::rect_merge(lines[i].box, lines[j].box);
            if (Elongation(u) < 3.0) continue;
            lines[i].box = u;
            lines[i].memberCount += lines[j].memberCount;
            lines[i].grownCount += lines[j].grownCount;
            lines[j].kept = 0;
        }
    // Overlaps that could not be merged are ambiguous, and both lines go.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (lines[i].kept && lines[j].kept && Overlapping(lines[i].box, lines[j].box))
                lines[i].kept = lines[j].kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (lines[i].kept && Elongation(lines[i].box) < 3.0) lines[i].kept = 0;
}

int32_t CopyValid(const TEXTLINE* lines, int32_t count, TEXTLINE** out, int32_t* outCount) {
    int32_t valid = 0;
    for (int32_t i = 0; i < count; ++i)
        valid += lines[i].kept ? 1 : 0;
    std::unique_ptr<TEXTLINE[]> copy(new (std::nothrow) TEXTLINE[size_t(std::max(valid, 1))]());
    if (copy == nullptr) return kLinesNoMemory;
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!lines[i].kept) continue;
        TEXTLINE& o = copy[size_t(m++)];
        o = TEXTLINE{};
        o.box = lines[i].box;
        o.band = lines[i].band;
        o.memberCount = lines[i].memberCount;
        o.grownCount = lines[i].grownCount;
        o.kept = 1;
        o.index = -1;
        o.width = int32_t(o.box.right - o.box.left + 1);
        o.height = int32_t(o.box.bottom - o.box.top + 1);
        o.aspect = float(Elongation(o.box));
    }
    *out = copy.release();
    *outCount = m;
    return 0;
}

} // namespace

// Returns 0 with two arrays owned by the caller, or a nonzero status with both pointers null and
// both counts 0.
int32_t cc2textline(CC* cc, int32_t n, TEXTLINE** hOut, int32_t* nhOut, TEXTLINE** vOut, int32_t* nvOut,
                    int32_t** rows, int32_t W, int32_t H, int32_t* dominant) {
    *hOut = *vOut = nullptr;
    *nhOut = *nvOut = 0;
    *dominant = -1;
    TEXTLINE *h = nullptr, *v = nullptr;
    int32_t nh = 0, nv = 0;
    // A failed build counts as a direction without lines, so the other direction can still give a
    // result.
    if (BuildTextLines(false, cc, n, &h, &nh, rows, W, H) != 0) nh = 0;
    const std::unique_ptr<TEXTLINE[]> holdH(h);
    // The rows build leaves its members marked; without this reset the columns build would skip
    // them as seeds and neighbours.
    for (int32_t k = 0; k < n; ++k)
        cc[k].used = 0;
    if (BuildTextLines(true, cc, n, &v, &nv, rows, W, H) != 0) nv = 0;
    const std::unique_ptr<TEXTLINE[]> holdV(v);

    std::unique_ptr<zarn::MERGE_RECT[]> groups(new (std::nothrow)
                                                   zarn::MERGE_RECT[size_t(std::max(nh + nv, 1))]);
    if (groups == nullptr) return kLinesNoMemory;
    int32_t groupCount = 0;
    if (const int32_t status = zarn::hv_overlap_textline_detection(h, nh, v, nv, groups.get(), &groupCount);
        status != 0)
        return status;
    for (int32_t g = 0; g < groupCount; ++g) {
        const zarn::MERGE_RECT& group = groups[size_t(g)];
        // The direction with more core members wins the group; on equal sums the one with more
        // lines wins, and if those are equal too both are dropped. With 12 members each, three row
        // lines beat one column line.
        int64_t sh = 0, sv = 0;
        for (int32_t i = 0; i < group.hCount; ++i)
            sh += h[group.hLines[i]].grownCount;
        for (int32_t i = 0; i < group.vCount; ++i)
            sv += v[group.vLines[i]].grownCount;
        bool dropH = false, dropV = false;
        if (sv < sh)
            dropV = true;
        else if (sh < sv)
            dropH = true;
        else if (group.vCount < group.hCount)
            dropV = true;
        else if (group.hCount < group.vCount)
            dropH = true;
        else
            dropH = dropV = true;
        if (dropH)
            for (int32_t i = 0; i < group.hCount; ++i)
                h[group.hLines[i]].kept = 0;
        if (dropV)
            for (int32_t i = 0; i < group.vCount; ++i)
                v[group.vLines[i]].kept = 0;
    }
    // Summed after the groups are settled but before TidyLines, so lines dropped there still count
    // towards the dominant direction. Equal sums, including no lines at all, give -1.
    int64_t sh = 0, sv = 0;
    for (int32_t i = 0; i < nh; ++i)
        sh += h[i].kept ? h[i].grownCount : 0;
    for (int32_t i = 0; i < nv; ++i)
        sv += v[i].kept ? v[i].grownCount : 0;
    *dominant = sv < sh ? 0 : sh < sv ? 1 : -1;
    TidyLines(h, nh);
    TidyLines(v, nv);
    TEXTLINE *outH = nullptr, *outV = nullptr;
    int32_t countH = 0, countV = 0;
    // The outputs are set only once both copies exist, so the caller never receives one direction
    // without the other.
    if (CopyValid(h, nh, &outH, &countH) != 0) return kLinesNoMemory;
    if (CopyValid(v, nv, &outV, &countV) != 0) {
        delete[] outH;
        return kLinesNoMemory;
    }
    *hOut = outH;
    *nhOut = countH;
    *vOut = outV;
    *nvOut = countV;
    return 0;
}

} // namespace tryzarn
