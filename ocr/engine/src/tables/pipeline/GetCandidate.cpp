// The ruled-line candidates of one table image, per direction: the line image and the edge image of
// the prepared region, short runs removed, dark pixels labelled first and edge-only pixels second,
// and the labels refined by the width, flatness, support and merge steps. After both directions,
// short vertical strokes inside table rows are removed.
#include "tables/pipeline/GetCandidate.h"

#include "glyphread/Memory.h"
#include "tables/pipeline/CandMerge.h"
#include "tables/pipeline/Candidate.h"
#include "tables/pipeline/EkLabeling.h"
#include "tables/pipeline/EraseChar.h"
#include "tables/pipeline/FlatLabel.h"
#include "tables/pipeline/HrImageInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace glyphread::tables {

namespace {

// Finds the horizontal ruled-line candidates and then the vertical ones from one zeroed work
// block, so the vertical pass runs only when the horizontal one left at least two. EkGetCandidate
// builds the mask once for both passes, and getCandidateSub turns line and edge pixels into bits
// of cand: 4 for dark, 8 for edge, 16 for edge values with a low-nibble bit. Labelling then reads
// bit 4 first and bit 8 second into the same map. CandWork owns the block and its planes point
// into it, so it is passed by reference; a copy would free the block twice.
struct CandWork {
    int width = 0, height = 0, stride = 0;
    uint8_t* buffer = nullptr;
    uint8_t* cand = nullptr;
    uint8_t* edge = nullptr;
    uint8_t* mask = nullptr;
    int16_t* gradient = nullptr;
    int32_t* hist = nullptr;
    uint8_t* halfImage = nullptr;
    size_t planeBytes = 0, gradBytes = 0, histBytes = 0, halfBytes = 0;

    int allocate(const HR_IMAGE_INFO& in) {
        width = in.width;
        height = in.height;
        stride = in.grayLineBytes;
        planeBytes = size_t(stride) * height;
        const size_t hw = size_t(in.halfWidth), hh = size_t(in.halfHeight);
        // Rounded up to four bytes so that the 32-bit histogram behind it stays aligned: 15
        // half-size pixels take 30 bytes and reserve 32.
        gradBytes = (sizeof(int16_t) * hw * hh + 3) & ~size_t(3);
        histBytes = sizeof(int32_t) * (size_t(std::max(in.halfWidth, in.halfHeight)) + 1);
        halfBytes = size_t((in.halfWidth + 3) & ~3) * hh;
        buffer = static_cast<uint8_t*>(GR_CALLOC(3 * planeBytes + gradBytes + histBytes + halfBytes, 1));
        if (!buffer) return 1;
        cand = buffer;
        edge = cand + planeBytes;
        mask = edge + planeBytes;
        gradient = reinterpret_cast<int16_t*>(mask + planeBytes);
        hist = reinterpret_cast<int32_t*>(mask + planeBytes + gradBytes);
        halfImage = mask + planeBytes + gradBytes + histBytes;
        return 0;
    }
    // The mask is left alone because EkGetCandidate fills it once and the vertical pass still
    // needs it.
    void clearTemp() {
        std::memset(cand, 0, planeBytes);
        std::memset(edge, 0, planeBytes);
        std::memset(gradient, 0, gradBytes);
        std::memset(hist, 0, histBytes);
    }
    ~CandWork() {
        if (buffer) GR_FREE(buffer);
    }
};

// Clears the edges beside the long dark runs, where a thick line's own sides would show.
void suppressEdgesBesideRuns(const CandWork& w, const CandRect& r, const EK_CAND_PARAM& p, int d) {
    // Here a runs along the line and c across it: for direction 1 a is x and c is y, otherwise the
    // two swap.
    const int a0 = d == 1 ? r.left : r.top, a1 = d == 1 ? r.right : r.bottom;
    const int c0 = d == 1 ? r.top : r.left, c1 = d == 1 ? r.bottom : r.right;
    const int acrossMax = (d == 1 ? w.height : w.width) - 1;
    auto at = [&](uint8_t* plane, int a, int c) -> uint8_t& {
        return d == 1 ? plane[std::ptrdiff_t(c) * w.stride + a] : plane[std::ptrdiff_t(a) * w.stride + c];
    };
    for (int c = c0; c <= c1; ++c) {
        int start = -1;
        // The loop goes one step past the end so that a run touching the border is closed and
        // measured as well.
        for (int a = a0; a <= a1 + 1; ++a) {
            const bool on = a <= a1 && at(w.cand, a, c) != 0;
            if (on) {
                if (start < 0) start = a;
                continue;
            }
            // With edgeRunLen 20, a run over 10..29 closes at a = 30 with length 20 and qualifies.
            // Edges are then cleared from 10 to 30 and, for maxWidth 5 and c = 40, across 34..46.
            if (start >= 0 && a - start >= p.edgeRunLen) {
                const int end = a <= a1 ? a : a1;
                for (int q = std::max(c - 1 - p.maxWidth, 0); q <= std::min(c + 1 + p.maxWidth, acrossMax);
                     ++q)
                    for (int s = start; s <= end; ++s)
                        at(w.edge, s, q) = 0;
            }
            start = -1;
        }
    }
}

// Rewrites cand in place from plain on/off values to bits, so steps that need the plain line image
// must come before it. An edge value of 0x10 gives 8, 0x01 gives 24, and 0x01 on a dark pixel
// gives 28. Pixels outside the rectangle become 0.
void combine(const CandWork& w, const CandRect& r) {
    for (int y = 0; y < w.height; ++y)
        for (int x = 0; x < w.width; ++x) {
            uint8_t& c = w.cand[std::ptrdiff_t(y) * w.stride + x];
            if (x < r.left || x > r.right || y < r.top || y > r.bottom) {
                c = 0;
                continue;
            }
            const uint8_t e = w.edge[std::ptrdiff_t(y) * w.stride + x];
            c = uint8_t((e ? ((e & 0x0F) ? 8 | 16 : 8) : 0) | (c ? 4 : 0));
        }
}

// Fills one-pixel gaps across between dark candidate pixels.
void bridgeAcross(const CandWork& w, const CandRect& r, int d) {
    // The edge plane serves as scratch here, its content having already gone into cand. Collecting
    // the fills apart keeps a new pixel from starting further fills in the same pass.
    std::memset(w.edge, 0, w.planeBytes);
    // The limits keep the reads two pixels across inside the image.
    const int y0 = std::max(r.top, d == 1 ? 2 : 1), y1 = std::min(w.height - (d == 1 ? 3 : 2), r.bottom);
    const int x0 = std::max(r.left, d == 1 ? 1 : 2), x1 = std::min(w.width - (d == 1 ? 2 : 3), r.right);
    auto px = [&](uint8_t* plane, int x, int y) -> uint8_t& {
        return plane[std::ptrdiff_t(y) * w.stride + x];
    };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // A fill starts only from a pixel that is dark and has no edge bit; the pixel on the
            // far side needs just the dark bit. Dark rows 10 and 12 thus fill row 11 in direction
            // 1.
            if ((px(w.cand, x, y) & 12) != 4) continue;
            if (d == 1) {
                if (px(w.cand, x, y - 2) & 4) px(w.edge, x, y - 1) = 4;
                if (px(w.cand, x, y + 2) & 4) px(w.edge, x, y + 1) = 4;
            } else {
                if (px(w.cand, x - 2, y) & 4) px(w.edge, x - 1, y) = 4;
                if (px(w.cand, x + 2, y) & 4) px(w.edge, x + 1, y) = 4;
            }
        }
    // Merging with OR keeps edge bits already present, so an edge pixel of 8 becomes 12. Fills
    // that fell just outside the range are dropped.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            px(w.cand, x, y) |= px(w.edge, x, y);
}

// Joins fragments stacked across whose along extents barely differ from their overlap.
void joinStacked(EK_LABEL_INFO* map, const EK_CAND_PARAM& p, int d) {
    for (int i = 0; i < map->count; ++i) {
        EK_LABEL& A = map->labels[i];
        // A label stands for itself while its id is its index plus one; joined or deleted labels
        // fail this test and are skipped.
        if (A.id != i + 1) continue;
        for (int j = i + 1; j < map->count; ++j) {
            EK_LABEL& B = map->labels[j];
            if (B.id != j + 1) continue;
            // The extents are read afresh for each j because A grows with every join.
            const int alo = d == 1 ? A.x0 : A.y0, ahi = d == 1 ? A.x1 : A.y1;
            const int blo = d == 1 ? B.x0 : B.y0, bhi = d == 1 ? B.x1 : B.y1;
            const int aclo = d == 1 ? A.y0 : A.x0, achi = d == 1 ? A.y1 : A.x1;
            const int bclo = d == 1 ? B.y0 : B.x0, bchi = d == 1 ? B.y1 : B.x1;
            const int mA = (aclo + achi + 1) / 2, mB = (bclo + bchi + 1) / 2;
            const int ov = std::min(ahi, bhi) - std::max(alo, blo);
            // The middle of one box must lie within the across extent of the other.
            if (!((mB >= aclo && mB <= achi) || (mA >= bclo && mA <= bchi))) continue;
            // One of the two may exceed the overlap by less than nbrGap. With a gap of 10,
            // 100..200 and 105..190 overlap by 85, and the second, 85 long, passes 85 < 95.
            if (!(ahi - alo < p.nbrGap + ov || bhi - blo < p.nbrGap + ov)) continue;
            A.x0 = std::min(A.x0, B.x0), A.y0 = std::min(A.y0, B.y0);
            A.x1 = std::max(A.x1, B.x1), A.y1 = std::max(A.y1, B.y1);
            A.pixels += B.pixels;
            // Only the id is redirected here; the pixel map is untouched, and EkAlignLabelId runs
            // right after this function.
            B.id = A.id;
        }
    }
}

int getCandidateSub(HR_IMAGE_INFO& in, const EK_LABEL_INFO* chars, EK_LABEL_INFO* map,
                    const HR_RULEDLINE* lines, int count, const EK_CAND_PARAM& p, CandWork& w, int d) {
    const int t = p.window, h = t / 2;
    const VUMOOCR_AREA_SEL& a = in.area;
    // The area is widened by a full window but kept half a window from the image borders. With
    // window 16, a left edge of 10 gives max(-6, 8) = 8.
    const CandRect r{std::max(a.left - t, h), std::max(a.top - t, h), std::min(a.right + t, in.width - h - 1),
                     std::min(a.bottom + t, in.height - h - 1)};
    // An image too small for the window is no error: the map stays as it was passed in.
    if (r.left > r.right || r.top > r.bottom) return 0;
    const VUMOOCR_AREA_SEL ra{uint16_t(r.left), uint16_t(r.top), uint16_t(r.right), uint16_t(r.bottom)};
    int rc = HrBinarizeNiblackForRuledLine(&in, &ra, p.rlNibSize, p.sideWindow, p.rlNibCount, w.mask,
                                           uint32_t(d), &w.cand);
    if (rc != 0) return rc;
    delShortRun(w.cand, w.stride, r, p.shortLen, false, d);
    // Both sides must be short: with edgeRunLen 20, an area 30 wide and 10 high still takes the
    // edge path.
    if (a.right - a.left + 1 < p.edgeRunLen && a.bottom - a.top + 1 < p.edgeRunLen) {
        // Small tables: dark pixels only.
        std::memset(w.edge, 0, w.planeBytes);
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                uint8_t& c = w.cand[std::ptrdiff_t(y) * w.stride + x];
                c = (x < r.left || x > r.right || y < r.top || y > r.bottom) ? 0 : c ? 4 : 0;
            }
    } else {
        HrCannyForRuledLine(&in, &ra, p.edgeRunLen / 2, p.edgeSmooth, w.mask, w.gradient, w.hist, w.halfImage,
                            d, w.edge);
        removeDottedLineEdges(w.edge, w.stride, w.width, w.height, lines, count, p, d);
        delShortRun(w.edge, w.stride, r, p.edgeRunLen, true, d);
        // Has to run before combine, while cand still holds the plain line image whose runs are
        // measured.
        suppressEdgesBesideRuns(w, r, p, d);
        combine(w, r);
    }
    bridgeAcross(w, r, d);
    rc = labelCandImage(w.cand, w.stride, r, map, p, 4, d);
    if (rc != 0) return rc;
    rc = adjustCandWidth(in, map, d);
    if (rc != 0) return rc;
    joinStacked(map, p, d);
    EkAlignLabelId(map);
    chkFlatLabel(in, map, map->count, 0, p, d, 4);
    // The second labelling adds to the map that already holds the refined dark labels, and the
    // steps below work on both kinds together.
    rc = labelCandImage(w.cand, w.stride, r, map, p, 8, d);
    if (rc != 0 || !map->map || map->count == 0) return rc;
    chkVarLabel(in, map, chars, p, d);
    shrinkCandLabel(map, (p.edgeSmooth + 1) / 2, d);
    if (map->count > 0) chkFlatLabel(in, map, map->count, 0, p, d, 8);
    mergeNbrLabel(map, p, 4, d);
    mergeNbrLabel(map, p, 0, d);
    chkEdgeLabelAfterMerge(in, map, p, d);
    // The width is adjusted again because merging has changed the labels since the first time.
    rc = adjustCandWidth(in, map, d);
    if (rc != 0) return rc;
    mergeParallelLabel(in, map, p, d);
    return 0;
}

} // namespace

} // namespace glyphread::tables

using namespace glyphread::tables;

extern "C" int32_t EkGetCandidate(HR_IMAGE_INFO* info, const EK_LABEL_INFO* chars, EK_LABEL_INFO* horz,
                                  EK_LABEL_INFO* vert, const HR_RULEDLINE* hLines, int32_t hCount,
                                  const HR_RULEDLINE* vLines, int32_t vCount, const EK_CAND_PARAM* param,
                                  const EK_TRIM_EDGE_MASK_INFO* area, const uint8_t* zone, void* /*unused*/,
                                  int32_t /*unused*/) {
    if (!info || !horz || !vert || !param || !info->grayImage) return 2;
    const EK_CAND_PARAM& p = *param;
    HR_IMAGE_INFO& in = *info;
    int32_t rc = EkInitLabelInfo(horz, in.width, in.height, &in.area);
    if (rc == 0) rc = EkInitLabelInfo(vert, in.width, in.height, &in.area);
    // From here on every error exit frees both maps; the argument check above returns 2 without
    // touching them.
    auto fail = [&](int32_t code) {
        EkFreeLabelInfo(horz);
        EkFreeLabelInfo(vert);
        return code;
    };
    if (rc != 0) return fail(rc);
    CandWork w;
    if (w.allocate(in) != 0) return fail(1);
    // The block starts zeroed, so every mask byte becomes 7; the exclusions below set bytes back
    // to 0.
    for (size_t i = 0; i < w.planeBytes; ++i)
        w.mask[i] |= 7;
    if (chars && chars->labels && zone) {
        for (int i = 0; i < chars->count; ++i) {
            const EK_LABEL& c = chars->labels[i];
            // Only classes 2 and 3 count, and both sides must exceed charMinSize: with 10, a box
            // over 5..15 is skipped and 5..16 is used.
            if ((c.cls & ~1) != 2 || c.x1 - c.x0 <= p.charMinSize || c.y1 - c.y0 <= p.charMinSize) continue;
            for (int y = std::max(c.y0 - 1, 0); y <= std::min(c.y1 + 1, in.height - 1); ++y)
                for (int x = std::max(c.x0 - 1, 0); x <= std::min(c.x1 + 1, in.width - 1); ++x) {
                    const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                    const std::ptrdiff_t o = std::ptrdiff_t(y) * w.stride + x;
                    // The box itself is always masked out, but its one-pixel rim stays open where
                    // zone marks a line, so a rule touching a character survives. The zone plane
                    // must use the grey image's row stride.
                    if (inside || !(zone[o] & (kZoneHorzLine | kZoneVertLine))) w.mask[o] = 0;
                }
        }
    }
    if (area && area->rects)
        for (int i = 0; i < area->count; ++i) {
            const EK_RECT& r = area->rects[i];
            for (int y = std::max(r.y0, 0); y <= std::min(r.y1, in.height - 1); ++y)
                for (int x = std::max(r.x0, 0); x <= std::min(r.x1, in.width - 1); ++x)
                    w.mask[std::ptrdiff_t(y) * w.stride + x] = 0;
        }
    rc = getCandidateSub(in, chars, horz, hLines, hCount, p, w, 1);
    if (rc != 0) return fail(rc);
    // Only the horizontal map is released; the vertical one keeps the state its initialisation
    // gave it.
    if (horz->count < 2) {
        EkFreeLabelInfo(horz);
        return 0;
    }
    w.clearTemp();
    rc = getCandidateSub(in, chars, vert, vLines, vCount, p, w, 2);
    if (rc != 0) return fail(rc);
    // Uses the error path for its cleanup but reports success.
    if (vert->count < 2) return fail(0);
    rc = delNoiseByKeisenPair(in, horz, vert, hLines, hCount, p);
    if (rc != 0) return fail(rc);
    return 0;
}
