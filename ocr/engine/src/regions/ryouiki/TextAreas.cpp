/*
 * Splits a text area of a page bitmap into smaller rectangles and gives each a character size. The
 * area's pixels are labelled into components, whose typical width and height decide whether a
 * split is worthwhile. If so, the components are projected on the x and y axes, the projections
 * become bands, and similar bands become groups. Each crossing of a column group with a row group
 * that holds components forms a cell, and cells are divided again recursively, with their sibling
 * cells as neighbours. An area that cannot be split comes back whole, as a single piece.
 */
#include "regions/ryouiki/TextAreas.h"

#include "api/Results.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Width to height ratios between these two bounds count as roughly square; the second is 1 / 1.45,
// so wide and tall shapes are treated alike.
constexpr double kAspect = 1.45;
constexpr double kAspectInverse = 0.6896551724137931;

// The memory is zeroed, and the code relies on it: counters start at 0 and pointers inside bands
// and groups start as null, which lets half-filled structures be released. A length of 0 still
// allocates one element.
template <typename T> T* grArray(size_t n) {
    return static_cast<T*>(GR_CALLOC(n > 0 ? n : 1, sizeof(T)));
}

// The leftmost pixel of a byte is its highest bit.
bool black(const uint8_t* bits, int pitch, int x, int y) {
    return (bits[static_cast<size_t>(y) * pitch + x / 8] >> (7 - x % 8)) & 1;
}

// Axis 0 is x and yields columns; any other axis is y and yields rows.
int lowOf(const LB& c, int axis) {
    return axis == 0 ? c.xs : c.ys;
}
int highOf(const LB& c, int axis) {
    return axis == 0 ? c.xe : c.ye;
}

// A gap counts both bordering positions: an end at 10 and a start at 14 give 5, although 3
// positions lie between. The value is -1 where there is no neighbour. Must run again after bands
// are dropped or joined, since indices and gaps then change.
void computeGaps(TextAxisBand* bands, int n) {
    for (int i = 0; i < n; ++i) {
        bands[i].index = i;
        bands[i].extent = bands[i].end - bands[i].start + 1;
        bands[i].gapBefore = i > 0 ? bands[i].start - bands[i - 1].end + 1 : -1;
        bands[i].gapAfter = i + 1 < n ? bands[i + 1].start - bands[i].end + 1 : -1;
    }
}

// Appends the bands of group j to group i and marks j merged away.
void absorbGroup(TextAxisGroup& i, TextAxisGroup& j) {
    // Cannot overrun: a band belongs to one group at a time, and every group's array has room for
    // all bands. Start, end and meanExtent of the receiving group are left alone here.
    for (int k = 0; k < j.bandCount; ++k)
        i.bands[i.bandCount++] = j.bands[k];
    j.bandCount = 0;
    j.index = -1;
}

// Closes the holes left by absorbGroup and frees the arrays of the groups merged away. Slots
// behind the new groupCount may still hold old pointers, so nothing may read beyond the count.
void renumber(TextAxisGroups* g) {
    int kept = 0;
    for (int i = 0; i < g->groupCount; ++i) {
        if (g->groups[i].index < 0) {
            GR_FREE(g->groups[i].bands);
            continue;
        }
        g->groups[kept] = g->groups[i];
        g->groups[kept].index = kept;
        ++kept;
    }
    g->groupCount = kept;
}

// Counts the black pixels inside the component boxes per position of the axis and turns the dense
// stretches into bands. Pixels outside every box are ignored, and a pixel in two overlapping boxes
// counts twice.
int profileBands(const LB* comps, int count, const uint8_t* bits, int pitch, int axis, TextAxisGroups* out) {
    int lo = 0x7FFFFFFF, hi = -1;
    for (int i = 0; i < count; ++i) {
        lo = std::min(lo, lowOf(comps[i], axis));
        hi = std::max(hi, highOf(comps[i], axis));
    }
    // Only reached without components, since lo and hi then keep their start values.
    if (hi < lo) return kTextAxisNoBand;
    const int len = hi - lo + 1;
    auto* profile = grArray<uint16_t>(len);
    if (!profile) return 1;
    for (int i = 0; i < count; ++i) {
        const LB& c = comps[i];
        for (int y = c.ys; y <= c.ye; ++y)
            for (int x = c.xs; x <= c.xe; ++x)
                if (black(bits, pitch, x, y)) ++profile[(axis == 0 ? x : y) - lo];
    }
    int top = 0;
    for (int p = 0; p < len; ++p)
        top = std::max<int>(top, profile[p]);
    // Positions with at most 5 percent of the peak are background: a peak of 200 needs 11 pixels
    // or more. Below a peak of 20 the threshold is 0 and a single pixel is enough.
    const int threshold = static_cast<int>(0.05 * top);
    // Two bands have at least one background position between them, so len / 2 + 1 is the most
    // there can be: 3 for a length of 5.
    auto* bands = grArray<TextAxisBand>(len / 2 + 1);
    if (!bands) {
        GR_FREE(profile);
        return 1;
    }
    int n = 0;
    for (int p = 0; p < len;) {
        if (profile[p] <= threshold) {
            ++p;
            continue;
        }
        int q = p;
        while (q + 1 < len && profile[q + 1] > threshold)
            ++q;
        bands[n].start = lo + p;
        bands[n].end = lo + q;
        ++n;
        p = q + 1;
    }
    GR_FREE(profile);
    computeGaps(bands, n);
    int kept = 0;
    // Stretches of one or two positions are dropped before gaps are judged, otherwise such specks
    // would split a wide gap into small ones.
    for (int i = 0; i < n; ++i)
        if (bands[i].extent >= 3) bands[kept++] = bands[i];
    n = kept;
    computeGaps(bands, n);
    // Close small gaps: a chain of them becomes one band.
    kept = 0;
    for (int i = 0; i < n; ++i) {
        // The gap value of 9 stands for up to 7 empty positions. Extending the last kept band, and
        // not band i - 1, lets a whole chain collapse into one.
        if (i > 0 && bands[i].gapBefore >= 0 && bands[i].gapBefore <= 9) {
            bands[kept - 1].end = bands[i].end;
            continue;
        }
        bands[kept++] = bands[i];
    }
    n = kept;
    computeGaps(bands, n);
    // The bands are handed over even when none is left, so the caller has to release them in that
    // case too.
    out->bands = bands;
    out->bandCount = n;
    return n == 0 ? kTextAxisNoBand : 0;
}

} // namespace

// Works on a partly built structure as well, because the counts cover just what was allocated. The
// final reset makes a second call do nothing.
void freeTextAxisGroups(TextAxisGroups* g) {
    if (!g) return;
    for (int i = 0; i < g->bandCount; ++i)
        GR_FREE(g->bands[i].members);
    for (int i = 0; i < g->groupCount; ++i)
        GR_FREE(g->groups[i].bands);
    GR_FREE(g->bands);
    GR_FREE(g->groups);
    *g = TextAxisGroups{};
}

// Builds the bands of one axis and gathers them into groups, first from neighbour to neighbour and
// then in three merge rounds. On any nonzero result out has already been emptied. kTextAxisNoBand
// and kTextAxisSingleMembers mean that this axis offers nothing to split by; 1 means out of
// memory.
int textAreaAxisGroups(const LB* comps, int count, const uint8_t* bits, int pitch, int axis, int areaSize,
                       TextAxisGroups* out) {
    *out = TextAxisGroups{};
    int rc = profileBands(comps, count, bits, pitch, axis, out);
    if (rc != 0) {
        freeTextAxisGroups(out);
        return rc;
    }
    TextAxisBand* bands = out->bands;
    const int nb = out->bandCount;
    bool allSingle = true;
    for (int b = 0; b < nb; ++b) {
        TextAxisBand& band = bands[b];
        band.members = grArray<int>(count);
        if (!band.members) {
            freeTextAxisGroups(out);
            return 1;
        }
        long sum = 0;
        for (int i = 0; i < count; ++i) {
            // Every band that a component touches lists it, so one large component can be a member
            // of several bands.
            if (highOf(comps[i], axis) >= band.start && band.end >= lowOf(comps[i], axis)) {
                band.members[band.memberCount++] = i;
                sum += std::max(comps[i].xe - comps[i].xs + 1, comps[i].ye - comps[i].ys + 1);
            }
        }
        band.meanSize = band.memberCount > 0 ? static_cast<int>(sum / band.memberCount) : 0;
        allSingle = allSingle && band.memberCount == 1;
    }
    // With one component in every band there is no line or column structure to group.
    if (allSingle) {
        freeTextAxisGroups(out);
        return kTextAxisSingleMembers;
    }
    long extentSum = 0, gapSum = 0, gapCount = 0;
    for (int b = 0; b < nb; ++b) {
        extentSum += bands[b].extent;
        if (bands[b].gapAfter > 0) gapSum += bands[b].gapAfter, ++gapCount;
    }
    // Mean extent and mean gap of all bands serve as the usual values below. G is -1 when there is
    // a single band and thus no gap.
    const int E = static_cast<int>(extentSum / nb);
    const int G = gapCount > 0 ? static_cast<int>(gapSum / gapCount) : -1;
    // The first band sets the tolerance for the whole axis: an extent of 30 allows differences
    // below 15, one of 12 still allows differences below 10.
    const int tol = std::max(10, static_cast<int>(0.5 * bands[0].extent));

    out->groups = grArray<TextAxisGroup>(nb);
    if (!out->groups) {
        freeTextAxisGroups(out);
        return 1;
    }
    TextAxisGroup* groups = out->groups;
    // Starts a group with one band. The group is counted only after its allocation succeeded, so a
    // failure leaves nothing half-made for the cleanup.
    auto open = [&](int band) {
        TextAxisGroup& g = groups[out->groupCount];
        g.index = out->groupCount;
        g.bands = grArray<int>(nb);
        if (!g.bands) return false;
        g.bands[g.bandCount++] = band;
        ++out->groupCount;
        return true;
    };
    if (!open(0)) {
        freeTextAxisGroups(out);
        return 1;
    }
    // f and Z are the extent and gap that the current group expects of its next band.
    int f = bands[0].extent, Z = G;
    for (int i = 1; i < nb; ++i) {
        const TextAxisBand& b = bands[i];
        // One fitting side is enough, so the last band before a wide gap still joins its group.
        const bool gapFits = (b.gapBefore >= 0 && std::abs(b.gapBefore - Z) < tol) ||
                             (b.gapAfter >= 0 && std::abs(b.gapAfter - Z) < tol);
        if (std::abs(b.extent - f) < tol && gapFits && std::abs(b.extent - b.meanSize) <= 49) {
            TextAxisGroup& g = groups[out->groupCount - 1];
            g.bands[g.bandCount++] = i;
            continue;
        }
        if (!open(i)) {
            freeTextAxisGroups(out);
            return 1;
        }
        // A band of usual extent starts its group with the averages. An unusual one sets its own
        // standard: its extent, and the mean of its gaps, or the one gap it has, or failing both
        // its extent again.
        if (std::abs(b.extent - E) < tol) {
            f = E;
            Z = G;
        } else {
            f = b.extent;
            if (b.gapBefore >= 0 && b.gapAfter >= 0)
                Z = (b.gapBefore + b.gapAfter) / 2;
            else if (b.gapBefore >= 0)
                Z = b.gapBefore;
            else if (b.gapAfter >= 0)
                Z = b.gapAfter;
            else
                Z = b.extent;
        }
    }
    // The span and mean must be complete for all groups before the merge rounds compare them.
    for (int k = 0; k < out->groupCount; ++k) {
        TextAxisGroup& g = groups[k];
        g.start = bands[g.bands[0]].start;
        g.end = bands[g.bands[0]].end;
        long sum = 0;
        for (int m = 0; m < g.bandCount; ++m) {
            g.start = std::min(g.start, bands[g.bands[m]].start);
            g.end = std::max(g.end, bands[g.bands[m]].end);
            sum += bands[g.bands[m]].extent;
        }
        g.meanExtent = static_cast<int>(sum / g.bandCount);
    }
    // Groups of similar bands at the usual spacing, one group apart.
    for (int i = 0; i < out->groupCount; ++i) {
        if (groups[i].index < 0) continue;
        // Starts two groups on, which lets groups unite across a different one between them. With
        // E = 20, G = 15 and tol = 10, a distance of 22 passes: it is below 40 and only 7 away
        // from G.
        for (int j = i + 2; j < out->groupCount; ++j) {
            if (groups[j].index < 0) continue;
            const int s = groups[j].start - groups[i].end + 1;
            if (s < 2 * E && std::abs(groups[i].meanExtent - groups[j].meanExtent) < tol &&
                std::abs(s - G) < tol)
                absorbGroup(groups[i], groups[j]);
        }
    }
    renumber(out);
    for (int i = 0; i < out->groupCount; ++i) {
        if (groups[i].index < 0) continue;
        // A group lying wholly within the span of an earlier one is taken into it.
        for (int j = i + 1; j < out->groupCount; ++j)
            if (groups[j].index >= 0 && groups[j].start >= groups[i].start && groups[i].end >= groups[j].end)
                absorbGroup(groups[i], groups[j]);
    }
    renumber(out);
    // The last round joins by distance alone. For an areaSize of 30 the limit is 18, so a group
    // ending at 100 takes in one starting at 115.
    const int P = static_cast<int>(0.6 * areaSize);
    for (int i = 0; i < out->groupCount; ++i) {
        if (groups[i].index < 0) continue;
        for (int j = i + 1; j < out->groupCount; ++j) {
            if (groups[j].index < 0 || std::abs(groups[i].end - groups[j].start) >= P) continue;
            // The span is widened at once, so the next j is measured from the new end and a chain
            // of close groups ends up as one.
            groups[i].start = std::min(groups[i].start, groups[j].start);
            groups[i].end = std::max(groups[i].end, groups[j].end);
            absorbGroup(groups[i], groups[j]);
        }
    }
    renumber(out);
    return 0;
}

namespace {

// Result rectangles in page coordinates with their sizes at the same positions. There is no
// destructor: the arrays must be released or handed on explicitly, and a plain copy shares them.
struct Pieces {
    int count = 0;
    VUMOOCR_AREA* rects = nullptr;
    int32_t* sizes = nullptr;
    void release() {
        GR_FREE(rects);
        GR_FREE(sizes);
        *this = Pieces{};
    }
};

// The answer for an area that is not split: its own rectangle as the single piece.
int wholeArea(const TextAreaRec& a, int size, Pieces* out) {
    out->rects = grArray<VUMOOCR_AREA>(1);
    out->sizes = grArray<int32_t>(1);
    if (!out->rects || !out->sizes) {
        out->release();
        return 1;
    }
    out->rects[0] = VUMOOCR_AREA{a.xs, a.ys, a.xe, a.ye};
    out->sizes[0] = size;
    out->count = 1;
    return 0;
}

// Copies the contents, so from stays with its owner. On failure the count is unchanged and to can
// still be released.
int appendPieces(Pieces* to, const Pieces& from) {
    auto* rects =
        static_cast<VUMOOCR_AREA*>(GR_REALLOC(to->rects, sizeof(VUMOOCR_AREA) * (to->count + from.count)));
    if (!rects) return 1;
    // Stored at once, because the old block is gone after a successful realloc even if the second
    // one fails.
    to->rects = rects;
    auto* sizes = static_cast<int32_t*>(GR_REALLOC(to->sizes, sizeof(int32_t) * (to->count + from.count)));
    if (!sizes) return 1;
    to->sizes = sizes;
    std::memcpy(to->rects + to->count, from.rects, sizeof(VUMOOCR_AREA) * from.count);
    std::memcpy(to->sizes + to->count, from.sizes, sizeof(int32_t) * from.count);
    to->count += from.count;
    return 0;
}

// Takes the common component size out of a histogram. The callers use selector 1 for the height
// and 2 for the width.
int frequentSize(const LB* comps, uint16_t n, int selector, int* size) {
    uint16_t* hist = nullptr;
    int largest = 0, peak = 0, lower = 0, upper = 0, error = 0;
    const int rc = size_histo(comps, n, &hist, &largest, &peak, selector);
    if (rc != 0) return rc;
    *size = most_freq3(hist, largest, peak, &lower, &upper, &error);
    GR_FREE(hist);
    return error;
}

// Decides whether splitting is worth trying, with e as the typical component width and g as the
// height. A neighbour closer than one component, beside or above or below the area, is reason
// enough.
bool needsDivision(const TextAreaRec* areas, int count, int which, int e, int g) {
    const TextAreaRec& a = areas[which];
    for (int k = 0; k < count; ++k) {
        if (k == which) continue;
        const TextAreaRec& b = areas[k];
        if (a.ys < b.ye && b.ys < a.ye &&
            ((a.xe < b.xs && b.xs - a.xe < e) || (b.xe < a.xs && a.xs - b.xe < e)))
            return true;
        if (a.xs < b.xe && b.xs < a.xe &&
            ((a.ye < b.ys && b.ys - a.ye < g) || (b.ye < a.ys && a.ys - b.ye < g)))
            return true;
    }
    // Without such a neighbour, an area about one component high or wide is a single line or
    // column and stays whole: at g = 30 a height of 36 differs by just 6. Both dimensions must
    // differ by more than 9.
    return std::abs(a.ye - a.ys + 1 - g) > 9 && std::abs(a.xe - a.xs + 1 - e) > 9;
}

// The cells of the area from its column and row groups; rc 0 with cells.count 0 when it stays whole.
int divideIntoPieces(const TextAreaRec* areas, int count, int which, const VUMOOCR_IMAGE& image, Pieces* out);

// Crosses the column and row groups and makes one cell of the components they share, with a tight
// box around them. The caller owns the two arrays when cellCount is above 0; otherwise they are
// freed here.
int cellsOf(const LB* comps, int n, const TextAxisGroups& cols, const TextAxisGroups& rows, int e, int g,
            int offsetX, int offsetY, TextAreaRec** cellsOut, int32_t** sizesOut, int* cellCount) {
    const int X = cols.groupCount, Y = rows.groupCount;
    *cellCount = 0;
    // One column and one row would only reproduce the area.
    if (X * Y == 1) return 0;
    auto* colOf = grArray<int>(n);
    auto* rowOf = grArray<int>(n);
    auto* cells = grArray<TextAreaRec>(X * Y);
    auto* sizes = grArray<int32_t>(X * Y);
    auto* sumW = grArray<long>(X * Y);
    auto* sumH = grArray<long>(X * Y);
    auto* members = grArray<int>(X * Y);
    int rc = colOf && rowOf && cells && sizes && sumW && sumH && members ? 0 : 1;
    if (rc == 0) {
        std::fill(colOf, colOf + n, -1);
        std::fill(rowOf, rowOf + n, -1);
        // A component listed in several groups ends up with the last one that names it. One that
        // met no band, for example as a dropped speck, keeps -1 and is left out of the cells.
        for (int k = 0; k < X; ++k)
            for (int m = 0; m < cols.groups[k].bandCount; ++m) {
                const TextAxisBand& b = cols.bands[cols.groups[k].bands[m]];
                for (int c = 0; c < b.memberCount; ++c)
                    colOf[b.members[c]] = k;
            }
        for (int k = 0; k < Y; ++k)
            for (int m = 0; m < rows.groups[k].bandCount; ++m) {
                const TextAxisBand& b = rows.bands[rows.groups[k].bands[m]];
                for (int c = 0; c < b.memberCount; ++c)
                    rowOf[b.members[c]] = k;
            }
        for (int i = 0; i < n; ++i) {
            if (colOf[i] < 0 || rowOf[i] < 0) continue;
            // Cells are numbered down each column first: with 3 rows, column 1 and row 2 give cell
            // 5.
            const int cell = Y * colOf[i] + rowOf[i];
            TextAreaRec& r = cells[cell];
            if (members[cell] == 0) {
                r.xs = comps[i].xs, r.ys = comps[i].ys, r.xe = comps[i].xe, r.ye = comps[i].ye;
            } else {
                r.xs = std::min(r.xs, comps[i].xs), r.ys = std::min(r.ys, comps[i].ys);
                r.xe = std::max(r.xe, comps[i].xe), r.ye = std::max(r.ye, comps[i].ye);
            }
            ++members[cell];
            sumW[cell] += comps[i].xe - comps[i].xs + 1;
            sumH[cell] += comps[i].ye - comps[i].ys + 1;
        }
        int kept = 0;
        // Moves the used cells to the front in place, which works because kept never passes c.
        // Component coordinates are relative to the cut-out and become page coordinates here.
        for (int c = 0; c < X * Y; ++c) {
            if (members[c] == 0) continue;
            const long mw = sumW[c] / members[c], mh = sumH[c] / members[c];
            const double ratio = mh > 0 ? static_cast<double>(mw) / static_cast<double>(mh) : 0.0;
            TextAreaRec r = cells[c];
            r.index = 0;
            // Cells are treated as horizontal when they are divided again, so their size there is
            // the component height.
            r.direction = 0;
            r.carried = 0;
            r.xs = static_cast<uint16_t>(r.xs + offsetX), r.xe = static_cast<uint16_t>(r.xe + offsetX);
            r.ys = static_cast<uint16_t>(r.ys + offsetY), r.ye = static_cast<uint16_t>(r.ye + offsetY);
            cells[kept] = r;
            // For clearly oblong components the size is the mean width if e < g, else the mean
            // height: means of 10 and 30 with e < g give 10. Roughly square ones get 0.
            sizes[kept] =
                (ratio > kAspect || ratio < kAspectInverse) ? static_cast<int32_t>(e < g ? mw : mh) : 0;
            ++kept;
        }
        *cellCount = kept;
    }
    GR_FREE(colOf);
    GR_FREE(rowOf);
    GR_FREE(sumW);
    GR_FREE(sumH);
    GR_FREE(members);
    if (rc != 0 || *cellCount == 0) {
        GR_FREE(cells);
        GR_FREE(sizes);
        return rc;
    }
    *cellsOut = cells;
    *sizesOut = sizes;
    return 0;
}

// Labels the area, measures its components and either returns it whole or divides it and every
// resulting cell in turn. Sets out only on success.
int divideIntoPieces(const TextAreaRec* areas, int count, int which, const VUMOOCR_IMAGE& page, Pieces* out) {
    const TextAreaRec& area = areas[which];
    // The cut-out has to begin on a byte, so component coordinates count from left and not from
    // area.xs. For xs = 13 that is 8, and with xe = 30 the width is 24, covering 8 to 31.
    const int left = area.xs / 8 * 8;
    const uint8_t* cut = page.bits + static_cast<size_t>(area.ys) * page.rowBytes + area.xs / 8;
    const int width = (area.xe / 8 - area.xs / 8 + 1) * 8;
    const int rows = area.ye - area.ys + 1;
    LB* labels = nullptr;
    uint16_t n = 0;
    int bandCount = 0;
    int* labelBands = nullptr;
    int rc = GetLabelData(&labels, &n, cut, width, rows, page.rowBytes, &bandCount, &labelBands, nullptr);
    GR_FREE(labelBands);
    // An area without components is no error; it is returned whole with size 0.
    if (rc == LB_NOLABEL || (rc == 0 && n == 0)) {
        GR_FREE(labels);
        return wholeArea(area, 0, out);
    }
    if (rc != 0) {
        GR_FREE(labels);
        int32_t code = rc;
        return static_cast<int>(MakeErrCode(&code, 0x20000));
    }
    // n entries are reserved as the output of nest2d, which replaces the raw labels from here on.
    LB* comps = static_cast<LB*>(GR_MALLOC(sizeof(LB) * n));
    if (!comps) {
        GR_FREE(labels);
        return 0x10001;
    }
    uint16_t nc = 0;
    rc = nest2d(labels, n, comps, &nc);
    GR_FREE(labels);
    int H = 0, W = 0;
    if (rc == 0) rc = frequentSize(comps, nc, 1, &H);
    if (rc == 0) rc = frequentSize(comps, nc, 2, &W);
    if (rc != 0 || nc == 0) {
        GR_FREE(comps);
        return rc != 0 ? rc : wholeArea(area, 0, out);
    }
    long sw = 0, sh = 0;
    for (int i = 0; i < nc; ++i) {
        sw += comps[i].xe - comps[i].xs + 1;
        sh += comps[i].ye - comps[i].ys + 1;
    }
    // The larger of the most frequent and the mean value is used, so many small marks do not pull
    // the size down: a frequent height of 20 with a mean of 26 gives 26.
    const int g = std::max<int>(H, static_cast<int>(sh / nc));
    const int e = std::max<int>(W, static_cast<int>(sw / nc));
    int d;
    if (area.direction == 0) {
        d = g;
    } else if (area.direction == 1) {
        d = e;
    } else {
        // Without a known direction, e = 30 and g = 20 give 1.5, clearly oblong, so d is the
        // smaller value 20; 24 and 20 give 1.2 and d is the mean 22.
        const double ratio = static_cast<double>(static_cast<float>(e) / static_cast<float>(g));
        d = (ratio > kAspect || ratio < kAspectInverse) ? std::min(e, g) : (e + g) / 2;
    }
    if (!needsDivision(areas, count, which, e, g)) {
        GR_FREE(comps);
        return wholeArea(area, d, out);
    }
    const uint8_t* rowBase = page.bits + static_cast<size_t>(area.ys) * page.rowBytes + area.xs / 8;
    TextAxisGroups cols, rowsAxis;
    rc = textAreaAxisGroups(comps, nc, rowBase, page.rowBytes, 0, d, &cols);
    // The row pass is skipped if the columns failed. rowsAxis is then still empty and can be freed
    // like cols below.
    if (rc == 0) rc = textAreaAxisGroups(comps, nc, rowBase, page.rowBytes, 1, d, &rowsAxis);
    TextAreaRec* cells = nullptr;
    int32_t* cellSizes = nullptr;
    int cellCount = 0;
    if (rc == 0) rc = cellsOf(comps, nc, cols, rowsAxis, e, g, left, area.ys, &cells, &cellSizes, &cellCount);
    freeTextAxisGroups(&cols);
    freeTextAxisGroups(&rowsAxis);
    GR_FREE(comps);
    // Axes without a usable structure are a normal outcome, so these codes turn into the whole
    // area and do not reach the caller.
    if (rc == kTextAxisNoBand || rc == kTextAxisSingleMembers || (rc == 0 && cellCount == 0))
        return wholeArea(area, d, out);
    if (rc != 0) return rc;
    Pieces all;
    for (int c = 0; c < cellCount && rc == 0; ++c) {
        const TextAreaRec& cell = cells[c];
        Pieces part;
        // A cell equal to the area shows no progress, and dividing it again would meet the same
        // rectangle once more. It is taken as finished.
        if (cell.xs == area.xs && cell.ys == area.ys && cell.xe == area.xe && cell.ye == area.ye)
            rc = wholeArea(cell, cellSizes[c], &part);
        else
            rc = divideIntoPieces(cells, cellCount, c, page, &part);
        // appendPieces copies, so part is released in every round, also after a failure. The loop
        // condition then stops the remaining cells.
        if (rc == 0) rc = appendPieces(&all, part);
        part.release();
    }
    GR_FREE(cells);
    GR_FREE(cellSizes);
    if (rc != 0) {
        all.release();
        return rc;
    }
    if (all.count == 0) return wholeArea(area, d, out);
    *out = all;
    return 0;
}

} // namespace

extern "C" {

// Entry point for dividing areas[which]; the other areas only serve as neighbours. On 0 the caller
// owns both arrays, which have outCount entries each; on any other result the outputs are not
// written.
int divide_textarea2(const TextAreaRec* areas, int count, int which, int* outCount, VUMOOCR_AREA** outRects,
                     int32_t** outSizes, VUMOOCR_IMAGE image) {
    if (!areas || which < 0 || which >= count || !outCount || !outRects || !outSizes || !image.bits) return 8;
    const TextAreaRec& a = areas[which];
    // Coordinates are inclusive, so the last row and column must lie inside the bitmap; the pixel
    // access further down has no bounds check of its own.
    if (a.xe < a.xs || a.ye < a.ys || a.ye >= image.rows || a.xe >= image.rowBytes * 8) return 8;
    Pieces pieces;
    const int rc = divideIntoPieces(areas, count, which, image, &pieces);
    if (rc != 0) return rc;
    *outCount = pieces.count;
    *outRects = pieces.rects;
    *outSizes = pieces.sizes;
    return 0;
}

} // extern "C"
