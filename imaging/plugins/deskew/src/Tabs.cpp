// Edge lines pushed outward past index tabs and onto sides the vote did not see, each by a
// bisection of its offset, and the request's fixed edge offsets.
#include "CropEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarncrop {

namespace {

// Pushes the four edge lines of a page outward to the outermost place where a profile still meets
// the document, and shifts them by fixed amounts. WorkingRect puts the lines into the slots left,
// bottom, right, top, MoveSL4Tab bisects one side at a time, and TakeMoved returns the results in
// input order. Sides move in parallel, so the slope is kept and only the position changes. The
// profile buffers and the grey zone in state() are shared by all sides.
double Position(const _STRTLINE& l) {
    return l.bVertical ? l.dblX : l.dblB;
}

void SetPosition(_STRTLINE& l, double v) {
    (l.bVertical ? l.dblX : l.dblB) = v;
}

double SignedDistance(const _STRTLINE& l) {
    const double d = l.bVertical ? std::fabs(l.dblX) : GetDistance(tagPOINT{0, 0}, l);
    return (!l.bVertical && l.dblA < 0 && l.dblB > 0) ? -d : d;
}

bool* DoubtFlag(int slot) {
    EngineState& s = state();
    switch (slot) {
    case 0:
        return &s.gbDoubtL;
    case 1:
        return &s.gbDoubtB;
    case 2:
        return &s.gbDoubtR;
    default:
        return &s.gbDoubtT;
    }
}

// The working rectangle (the input lines in slot order) and the map from slot to input index.
void WorkingRect(const _STRTLINE lines[4], _STRTLINE rect[4], int map[4]) {
    _STRTLINE sorted[4];
    std::copy(lines, lines + 4, sorted);
    MakeRect(sorted);
    MakeConvList(lines, sorted, map);
    // Takes the untouched input lines and uses the sorted copy only to find the order.
    for (int slot = 0; slot < 4; ++slot)
        rect[slot] = lines[map[slot]];
}

bool TakeMoved(const _STRTLINE moved[4], const _STRTLINE unmoved[4], const int map[4], _STRTLINE* aux) {
    bool changed = false;
    for (int slot = 0; slot < 4; ++slot) {
        // A shift of 2 mm or less is dropped and the old line kept. Either way all four output
        // lines are written.
        if (std::fabs(SignedDistance(moved[slot]) - SignedDistance(unmoved[slot])) > 2 * state().gd1mm) {
            aux[map[slot]] = moved[slot];
            changed = true;
        } else {
            aux[map[slot]] = unmoved[slot];
        }
    }
    return changed;
}

} // namespace

void MoveSL4Tab(const KelvaImage* image, _STRTLINE rect[4], int slot, uint32_t* a, int32_t* g, int length) {
    const bool colour = image->nDepth == 24;
    const size_t count = size_t(length) * (colour ? 3 : 1);
    auto clear = [&] {
        std::memset(a, 0, count * sizeof(uint32_t));
        std::memset(g, 0, count * sizeof(int32_t));
    };
    clear();
    _STRTLINE& side = rect[slot];
    const double W1 = image->nWidth - 1.0, H1 = image->nHeight - 1.0, A = side.dblA;
    double o;
    // The outer limit `o` is the position at which a line of this slope touches the image corner
    // on its side. For the bottom with W1 = 1000, H1 = 1999 and A = 0.1 it is -2099, which puts
    // the line at y = 1999 when x = 1000.
    switch (slot) {
    case 0:
        o = side.bVertical ? 0 : (A > 0 ? 0 : -H1);
        break;
    case 1:
        o = A >= 0 ? -H1 - W1 * A : -H1;
        break;
    case 2:
        o = side.bVertical ? W1 : (A > 0 ? -W1 * A - H1 : -W1 * A);
        break;
    default:
        o = A >= 0 ? 0 : -W1 * A;
        break;
    }
    const bool leftRight = slot == 0 || slot == 2;
    const _STRTLINE& n1 = leftRight ? rect[3] : rect[0];
    const _STRTLINE& n2 = leftRight ? rect[1] : rect[2];
    // `q` is the innermost position, where the side stands now, and `o` the outermost. Each round
    // halves the gap until it is below 1.
    double q = Position(side), previous = std::nan("");
    while (std::fabs(o - q) >= 1) {
        const double m = (o + q) / 2;
        // Ends the loop if rounding makes the midpoint repeat, since the gap would then stop
        // shrinking.
        if (leftRight && !side.bVertical && m == previous) break;
        previous = m;
        _STRTLINE probe = side;
        SetPosition(probe, m);
        _ACCPT x1, x2;
        GetXPt(probe, n1, &x1);
        GetXPt(probe, n2, &x2);
        // Crossing points have y pointing up, so the sign is turned to get image rows.
        double first = leftRight ? -x1.dblY : x1.dblX, second = leftRight ? -x2.dblY : x2.dblX;
        // A neighbour parallel to the probe gives no finite crossing, and the side stays where it
        // is.
        if (!std::isfinite(first) || !std::isfinite(second)) break;
        // Limits the values before the cast to int, which is undefined for a double out of range.
        first = std::clamp(first, -1e6, 1e6);
        second = std::clamp(second, -1e6, 1e6);
        int start, end;
        if (first < second) {
            start = int(first) - 16;
            end = int(second) + 16;
        } else {
            start = int(first) + 16;
            end = int(second) - 16;
        }
        start = std::clamp(start, 0, length - 1);
        end = std::clamp(end, 0, length - 1);
        GetAveOnSL(image, probe, 3, &start, &end, a);
        // A probe wholly outside the usable area has met no document, so it counts like solid
        // backing.
        if (start < 0) {
            o = m;
        } else {
            GetGrad(a, length, colour, g);
            if (IsSolid(a, g, colour, length, start, end)) {
                o = m;
            } else {
                // Document was met, so this probe becomes the side and the search goes on further
                // out.
                q = m;
                side = probe;
            }
        }
        // GetAveOnSL writes only the run it covers, and leftovers of this probe would distort the
        // next one's gradient.
        clear();
    }
}

// Sides are updated in place, so each later side is measured between neighbours that may already
// have moved.
void MoveSLs4Tab2(const KelvaImage* image, _STRTLINE rect[4], uint32_t* a, int32_t* g, int length) {
    for (int slot : {0, 2, 3, 1})
        MoveSL4Tab(image, rect, slot, a, g, length);
}

bool CheckTabs(const KelvaImage* image, _CHKTABPRM* prm) {
    _STRTLINE rect[4], unmoved[4];
    int map[4];
    WorkingRect(prm->pLines, rect, map);
    std::copy(rect, rect + 4, unmoved);
    const EngineState& s = state();
    MoveSLs4Tab2(image, rect, prm->puAve, prm->pnGrad, prm->nLength);
    // One doubtful side is enough for a second round over all four, now starting from the moved
    // lines.
    if (s.gbDoubtL || s.gbDoubtB || s.gbDoubtR || s.gbDoubtT)
        MoveSLs4Tab2(image, rect, prm->puAve, prm->pnGrad, prm->nLength);
    return TakeMoved(rect, unmoved, map, prm->pAuxLines);
}

bool MoveAUXLines(const KelvaImage* image, _CHKTABPRM* prm, int voted, bool allSides) {
    _STRTLINE rect[4], unmoved[4];
    int map[4];
    WorkingRect(prm->pLines, rect, map);
    std::copy(rect, rect + 4, unmoved);
    EngineState& s = state();
    for (int slot = 0; slot < 4; ++slot) {
        // Input lines from index `voted` on were not found by the vote. They are always moved, the
        // others only with allSides.
        const bool seed = map[slot] >= voted;
        if (!seed && !allSides) continue;
        const double zone = s.gdblGrayZone;
        // Without a grey zone the probes reach to within a pixel or two of the border. The zone is
        // shared state, so it is put back right after this side.
        if (seed && *DoubtFlag(slot)) s.gdblGrayZone = 0;
        MoveSL4Tab(image, rect, slot, prm->puAve, prm->pnGrad, prm->nLength);
        s.gdblGrayZone = zone;
    }
    return TakeMoved(rect, unmoved, map, prm->pAuxLines);
}

void MoveSLsInward(_STRTLINE lines[4], const double k[4]) {
    for (int slot = 0; slot < 4; ++slot) {
        _STRTLINE& l = lines[slot];
        if (l.bVertical) {
            l.dblX += slot == 0 ? k[slot] : -k[slot];
        } else if (l.dblA == 0) {
            l.dblB += slot == 1 ? k[slot] : -k[slot];
        } else {
            // Turns a distance at right angles to the line into a change of dblB. With a slope of
            // 0.75 and k = 40 the sine is 0.8 and e is 50.
            const double e = k[slot] / std::sin(kPi / 2 - std::fabs(std::atan(l.dblA)));
            // The signs chosen from the whole part rely on left and right lines being steep, with
            // |dblA| of at least 1.
            const int whole = int(l.dblA);
            switch (slot) {
            case 0:
                l.dblB += whole <= 0 ? e : -e;
                break;
            case 1:
                l.dblB += e;
                break;
            case 2:
                l.dblB += whole > 0 ? e : -e;
                break;
            default:
                l.dblB -= e;
                break;
            }
        }
    }
}

void MoveSLs4FHK(_STRTLINE lines[4], WOLM_CRP_S_OFFSET_VALUE offset, double dpi) {
    double k[4];
    for (int slot = 0; slot < 4; ++slot)
        k[slot] = offset.offsets[slot] * dpi / 254.0;
    MoveSLsInward(lines, k);
}

} // namespace zarncrop
