// Overhead search: the base image and the two cleaned edge images (horizontal and vertical edges)
// of an overhead scan, and the labelling helpers the later steps share.
#include "DigSearch.h"

#include "qv/bitmap/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qvfw::dig {

// Rows are packed without padding: a width of 10 takes 2 bytes at depth 1 and 30 at depth 24. The
// pixels start at zero, which the later steps rely on where they set single bits or leave the
// border unwritten. img.pData points into px, so the record is usable just as long as that buffer
// stays in place.
void DigImage::make(int32_t width, int32_t height, int32_t depth, int32_t xres, int32_t yres, int32_t order) {
    const int32_t rowBytes = depth == 1 ? (width + 7) / 8 : width * (depth / 8);
    px.assign(size_t(rowBytes) * size_t(std::max(height, 0)), 0);
    img = KELVAIMG{px.data(), depth, order, width, height,    rowBytes,  rowBytes * height,
                   xres,      yres,  0,     0,     width - 1, height - 1};
}

namespace {

// Later steps look for exactly 255, so 128 and 64 take a pixel out of the search while still
// showing that an edge was there. In the outline step 128 also marks finished work pixels and is
// the limit below which a neighbour counts as outside.
constexpr uint8_t kEdge = 255, kWeak = 128, kRemoved = 64;

inline uint8_t& At(const KELVAIMG& e, int32_t x, int32_t y) {
    return e.pData[ptrdiff_t(y) * e.nLineBytes + x];
}

void EdgeImageInit(const KELVAIMG& src, DigImage& out) {
    out.make(src.nWidth, src.nHeight, 8, src.nXReso, src.nYReso, src.bBGR);
}

// Packs the 255 pixels of an edge image and labels them; the label map has the image's size.
int32_t LabelEdges(const KELVAIMG& e, CLbl_data& data, CABitmap& map) {
    CABitmap bw;
    if (bw.alloc(e.nWidth, e.nHeight, 1, (e.nWidth + 7) / 8) != 0) return kKelvaErrMemory;
    for (int32_t y = 0; y < e.nHeight; ++y) {
        uint8_t* row = bw.row(y);
        for (int32_t x = 0; x < e.nWidth; ++x)
            if (At(e, x, y) == kEdge) row[x >> 3] |= uint8_t(0x80u >> (x & 7));
    }
    if (lbl_main3(bw, &data, map) != 0) return kKelvaErrMemory;
    return 0;
}

// The label map comes with 16-bit or 32-bit cells, so the depth must be checked before a cell is
// read.
inline uint32_t MapAt(const CABitmap& map, int32_t x, int32_t y) {
    if (map.m_depth == 16) return reinterpret_cast<const uint16_t*>(map.row(y))[x];
    return reinterpret_cast<const uint32_t*>(map.row(y))[x];
}

// Three-pixel differences across rows (H) or across columns (V).
int32_t GetEdge(const KELVAIMG& src, KELVAIMG& dst, int32_t threshold, bool acrossRows) {
    if ((src.nDepth != 8 && src.nDepth != 24) || dst.nDepth != 8) return kKelvaErrParam;
    const int32_t w = src.nWidth, h = src.nHeight, ch = src.nDepth / 8;
    // An image too small to have an inner pixel is left as it is and counts as success.
    if (w < 3 || h < 3) return 0;
    // The distance to the compared neighbours: a whole row finds horizontal edges, one pixel finds
    // vertical ones.
    const ptrdiff_t step = acrossRows ? src.nLineBytes : ch;
    for (int32_t y = 1; y < h - 1; ++y) {
        const uint8_t* c = src.pData + ptrdiff_t(y) * src.nLineBytes + ch;
        for (int32_t x = 1; x < w - 1; ++x, c += ch) {
            uint8_t v = 0;
            // One channel over the threshold is enough. With threshold 10 and values 50, 58, 62
            // the neighbouring steps of 8 and 4 do not count, but the outer difference of 12 makes
            // an edge, so soft transitions are found too.
            for (int32_t k = 0; k < ch && v == 0; ++k) {
                const int u = c[k - step], m = c[k], d = c[k + step];
                if (std::abs(u - d) > threshold || std::abs(m - u) > threshold || std::abs(m - d) > threshold)
                    v = kEdge;
            }
            At(dst, x, y) = v;
        }
        // The border has no neighbours to compare, so it repeats the nearest inner result. The
        // side columns are filled first, so that the row copies after the loop also give the
        // corners a value.
        At(dst, 0, y) = At(dst, 1, y);
        At(dst, w - 1, y) = At(dst, w - 2, y);
    }
    std::memcpy(dst.pData, dst.pData + dst.nLineBytes, size_t(w));
    std::memcpy(dst.pData + ptrdiff_t(h - 1) * dst.nLineBytes, dst.pData + ptrdiff_t(h - 2) * dst.nLineBytes,
                size_t(w));
    return 0;
}

// Gradient maxima across rows (H) or across columns (V).
int32_t GetEdge2(const KELVAIMG& src, KELVAIMG& dst, int32_t threshold, bool acrossRows) {
    if ((src.nDepth != 8 && src.nDepth != 24) || dst.nDepth != 8) return kKelvaErrParam;
    const int32_t w = src.nWidth, h = src.nHeight, ch = src.nDepth / 8;
    if (w < 3 || h < 3) return 0;
    // The work image holds the absolute differences per channel. They must be complete before the
    // second pass, because that pass compares a difference with those on both sides of it.
    DigImage work;
    work.make(w, h, src.nDepth, src.nXReso, src.nYReso, src.bBGR);
    const ptrdiff_t step = acrossRows ? src.nLineBytes : ch;
    const ptrdiff_t wstep = acrossRows ? work.img.nLineBytes : ch;
    for (int32_t y = 1; y < h - 1; ++y) {
        const uint8_t* c = src.pData + ptrdiff_t(y) * src.nLineBytes + ch;
        uint8_t* g = work.row(y) + ch;
        for (int32_t x = 1; x < w - 1; ++x, c += ch, g += ch)
            for (int32_t k = 0; k < ch; ++k)
                g[k] = uint8_t(std::abs(int(c[k - step]) - int(c[k + step])));
        uint8_t* r = work.row(y);
        // Border differences are copied from the nearest inner pixel so that the second pass has
        // values to compare with there; the border of dst itself is not written.
        std::memcpy(r, r + ch, size_t(ch));
        std::memcpy(r + (w - 1) * ch, r + (w - 2) * ch, size_t(ch));
    }
    const size_t rb = size_t(work.img.nLineBytes);
    std::memcpy(work.row(0), work.row(1), rb);
    std::memcpy(work.row(h - 1), work.row(h - 2), rb);
    for (int32_t y = 1; y < h - 1; ++y) {
        const uint8_t* g = work.row(y) + ch;
        for (int32_t x = 1; x < w - 1; ++x, g += ch) {
            uint8_t v = 0;
            for (int32_t k = 0; k < ch && v == 0; ++k)
                if (g[k] > threshold && g[k] > g[k - wstep] && g[k] >= g[k + wstep]) v = kEdge;
            At(dst, x, y) = v;
        }
    }
    return 0;
}

// Small components become 64; the image rectangle receives the box of the large ones.
int32_t RmvEdgeByLabel(KELVAIMG& e, int32_t extent) {
    CLbl_data data;
    CABitmap map;
    if (int32_t r = LabelEdges(e, data, map)) return r;
    // The box starts inverted so that the first large component sets it. If there is none it stays
    // inverted, and RmvEdgeByArea then clears the partner image completely.
    e.nStartX = e.nWidth;
    e.nStartY = e.nHeight;
    e.nEndX = e.nEndY = -1;
    for (int64_t i = 1; i <= data.count; ++i) {
        const KRECT& b = data.rects[i];
        // Enough extent in one direction keeps a component. The extent is last minus first: with a
        // limit of 40, columns 10 to 49 give 39, so that component is turned to 64 unless it is
        // tall enough.
        if (std::abs(int(b.y2) - int(b.y1)) >= extent || std::abs(int(b.x2) - int(b.x1)) >= extent) {
            e.nStartX = std::min<int32_t>(e.nStartX, b.x1);
            e.nStartY = std::min<int32_t>(e.nStartY, b.y1);
            e.nEndX = std::max<int32_t>(e.nEndX, b.x2);
            e.nEndY = std::max<int32_t>(e.nEndY, b.y2);
            continue;
        }
        // Boxes of different components can overlap, so the label is checked at each pixel before
        // it is changed.
        for (int32_t y = b.y1; y <= b.y2; ++y)
            for (int32_t x = b.x1; x <= b.x2; ++x)
                if (MapAt(map, x, y) == uint32_t(b.label)) At(e, x, y) = kRemoved;
    }
    return 0;
}

// Each image is limited to the box of the other one's large components. The margin of 10 mm
// applies above and below for H, and left and right for V: with V's box on rows 50 to 400 and a
// margin of 10 pixels, H keeps rows 40 to 410. Both boxes must have been set by RmvEdgeByLabel
// first.
void RmvEdgeByArea(KELVAIMG& H, KELVAIMG& V) {
    const int32_t m = Mm(H.nXReso, k10mm);
    const int32_t hl = H.nStartX, ht = H.nStartY, hr = H.nEndX, hb = H.nEndY;
    const int32_t vl = V.nStartX, vt = V.nStartY, vr = V.nEndX, vb = V.nEndY;
    for (int32_t y = 0; y < H.nHeight; ++y) {
        const bool row = y >= vt - m && y <= std::min(vb + m, H.nHeight - 1);
        for (int32_t x = 0; x < H.nWidth; ++x)
            if (!row || x < vl || x > vr) At(H, x, y) = 0;
    }
    for (int32_t y = 0; y < V.nHeight; ++y) {
        const bool row = y >= ht && y <= hb;
        for (int32_t x = 0; x < V.nWidth; ++x)
            if (!row || x < hl - m || x > std::min(hr + m, V.nWidth - 1)) At(V, x, y) = 0;
    }
}

// A pixel of the small image S stands for a 3 by 3 block of B: S (4, 2) covers columns 12 to 14
// and rows 6 to 8. Where S has no 255, edges in that block become v. Columns or rows of B left
// over from the division by three have no pixel in S and stay unchanged.
void RmvEdgeByMulti(const KELVAIMG& S, KELVAIMG& B, uint8_t v) {
    if (S.nDepth != 8) return;
    for (int32_t y = 0; y < S.nHeight; ++y)
        for (int32_t x = 0; x < S.nWidth; ++x) {
            if (At(S, x, y) == kEdge) continue;
            for (int32_t yy = 3 * y; yy < std::min(3 * y + 3, B.nHeight); ++yy)
                for (int32_t xx = 3 * x; xx < std::min(3 * x + 3, B.nWidth); ++xx)
                    if (At(B, xx, yy) == kEdge) At(B, xx, yy) = v;
        }
}

int32_t FillEdgeH(KELVAIMG& e) {
    if (e.nDepth != 8) return kKelvaErrParam;
    if (e.nHeight < 3 || e.nWidth < 9) return 0;
    for (int32_t y = 1; y < e.nHeight - 1; ++y)
        for (int32_t x = 0; x <= e.nWidth - 9; ++x) {
            // Filling starts just at the right end of a run of edge pixels.
            if (At(e, x, y) != kEdge || At(e, x + 1, y) == kEdge) continue;
            // Up to three missing pixels are bridged. With edges at columns 10 and 14 of one row
            // the match comes at d = 3, and columns 11 to 13 are set. The width limit of nine
            // keeps the look-ahead inside the row.
            for (int32_t d = 0; d <= 3; ++d) {
                const int32_t c = x + 1 + d;
                const bool same = At(e, c, y) == kEdge, up = At(e, c, y - 1) == kEdge,
                           down = At(e, c, y + 1) == kEdge;
                if (!same && !up && !down) continue;
                // A match in the same row, or both above and below, fills this row; a match on one
                // side fills that neighbouring row.
                const int32_t row = same || (up && down) ? y : up ? y - 1 : y + 1;
                for (int32_t k = 1; k <= d; ++k)
                    At(e, x + k, row) = kEdge;
                break;
            }
        }
    return 0;
}

// Each component becomes the outline of its shape closed over small gaps; its inside becomes 64.
int32_t RmvEdgeByLblOutLine(KELVAIMG& e) {
    CLbl_data data;
    CABitmap map;
    // Labels are taken once, before the image changes, so an outline written for one component
    // cannot alter the shape of the next.
    if (int32_t r = LabelEdges(e, data, map)) return r;
    const int32_t w = e.nWidth, h = e.nHeight;
    std::vector<uint8_t> W(size_t(w) * size_t(h), 0);
    auto at = [&](int32_t x, int32_t y) -> uint8_t& { return W[size_t(y) * size_t(w) + size_t(x)]; };
    for (int64_t i = 1; i <= data.count; ++i) {
        const KRECT& b = data.rects[i];
        const uint32_t label = uint32_t(b.label);
        // Growing reaches two pixels beyond the box; the third gives a ring of background from
        // which the shrinking can start. The range is cut at the image border.
        const int32_t x0 = std::max(0, b.x1 - 3), x1 = std::min(w - 1, b.x2 + 3);
        const int32_t y0 = std::max(0, b.y1 - 3), y1 = std::min(h - 1, b.y2 + 3);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                // Clears the 64 and 128 marks of earlier components. 255 is spared because the
                // growing below may already have written ahead of this scan.
                if (at(x, y) != 0 && at(x, y) != kEdge) at(x, y) = 0;
                if (MapAt(map, x, y) != label) continue;
                // Growing by two pixels and then shrinking by two closes gaps of up to four:
                // pixels at 10 and 15 grow to 8..12 and 13..17 and so join up.
                for (int32_t yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy)
                    for (int32_t xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx)
                        at(xx, yy) = kEdge;
            }
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                // Only zero counts as background. Pixels taken off become 64, so they do not start
                // further shrinking in the same pass.
                if (at(x, y) != 0) continue;
                for (int32_t yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy)
                    for (int32_t xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx)
                        if (at(xx, yy) == kEdge) at(xx, yy) = kRemoved;
            }
        for (int32_t y = b.y1; y <= b.y2; ++y)
            for (int32_t x = b.x1; x <= b.x2; ++x) {
                if (at(x, y) != kEdge) continue;
                // Outside means 0 or 64. Pixels already handled are 128 and still count as inside,
                // so the scan order does not create false outlines. The image border alone does
                // not make a pixel an outline.
                const bool outline = (x > 0 && at(x - 1, y) < kWeak) || (x < w - 1 && at(x + 1, y) < kWeak) ||
                                     (y > 0 && at(x, y - 1) < kWeak) || (y < h - 1 && at(x, y + 1) < kWeak);
                // An outline pixel is set even where the image had a closed gap; an inner pixel is
                // changed just if it was an edge.
                if (outline)
                    At(e, x, y) = kEdge;
                else if (At(e, x, y) == kEdge)
                    At(e, x, y) = kRemoved;
                at(x, y) = kWeak;
            }
    }
    return 0;
}

} // namespace

int32_t GetReduceImage(const KELVAIMG& src, DigImage& dst, int32_t factor) {
    if ((src.nDepth != 8 && src.nDepth != 24) || factor < 1) return kKelvaErrParam;
    // Remaining columns and rows are dropped: a width of 100 with factor 3 gives 33. The
    // resolution is divided too, so that lengths in millimetres still fit the smaller image.
    const int32_t ch = src.nDepth / 8, w = src.nWidth / factor, h = src.nHeight / factor;
    dst.make(w, h, src.nDepth, src.nXReso / factor, src.nYReso / factor, src.bBGR);
    const int32_t n = factor * factor;
    std::vector<int32_t> sums(size_t(w) * size_t(ch));
    for (int32_t y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t yy = y * factor; yy < (y + 1) * factor; ++yy) {
            const uint8_t* s = src.pData + ptrdiff_t(yy) * src.nLineBytes;
            for (int32_t x = 0; x < w; ++x)
                for (int32_t xx = 0; xx < factor; ++xx)
                    for (int32_t k = 0; k < ch; ++k)
                        sums[size_t(x * ch + k)] += s[(x * factor + xx) * ch + k];
        }
        uint8_t* d = dst.row(y);
        // The mean is cut to a whole number: a sum of 1000 over nine pixels gives 111.
        for (size_t i = 0; i < sums.size(); ++i)
            d[i] = uint8_t(sums[i] / n);
    }
    return 0;
}

int32_t KelvaGetBaseImageMain(const KELVAIMG& src, DigImage& dst, int32_t factor, int32_t cell,
                              double gamma) {
    DigImage reduced;
    if (int32_t r = GetReduceImage(src, reduced, factor)) return r;
    const KELVAIMG& s = reduced.img;
    // Both sides are rounded up to whole cells: a width of 130 with cell 16 becomes 144. The added
    // columns repeat the last pixel and the added rows the last row, so the padding brings in no
    // new edge.
    const int32_t w = (s.nWidth + cell - 1) / cell * cell, h = (s.nHeight + cell - 1) / cell * cell;
    const int32_t ch = s.nDepth / 8;
    dst.make(w, h, s.nDepth, s.nXReso, s.nYReso, s.bBGR);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* d = dst.row(y);
        if (y >= s.nHeight) {
            std::memcpy(d, dst.row(y - 1), size_t(dst.img.nLineBytes));
            continue;
        }
        std::memcpy(d, reduced.row(y), size_t(s.nWidth * ch));
        for (int32_t x = s.nWidth; x < w && s.nWidth > 0; ++x)
            std::memcpy(d + x * ch, d + (s.nWidth - 1) * ch, size_t(ch));
    }
    // Grey images pass the reduction but are refused here; dst already holds the padded image by
    // then.
    if (dst.img.nDepth != 24) return kKelvaErrParam;
    uint8_t table[256];
    // A gamma above 1 brightens the middle tones and leaves 0 and 255 in place: with gamma 2 the
    // value 64 becomes 127.
    for (int k = 0; k < 256; ++k)
        table[k] = uint8_t(std::clamp(int(255.0 * std::pow(k / 255.0, 1.0 / gamma)), 0, 255));
    for (uint8_t& v : dst.px)
        v = table[v];
    return 0;
}

int32_t GetBwImage(const KELVAIMG& edge, DigImage& bw) {
    bw.make(edge.nWidth, edge.nHeight, 1, edge.nXReso, edge.nYReso, edge.bBGR);
    for (int32_t y = 0; y < edge.nHeight; ++y) {
        uint8_t* row = bw.row(y);
        // Pixels of 128 and 64 are left out. The leftmost pixel is the highest bit: column 10 goes
        // to byte 1 as 0x20.
        for (int32_t x = 0; x < edge.nWidth; ++x)
            if (At(edge, x, y) == kEdge) row[x >> 3] |= uint8_t(0x80u >> (x & 7));
    }
    return 0;
}

int32_t calcLabeling(const KELVAIMG& bw, DigImage& labels, LabelList& list) {
    CABitmap b;
    b.set(bw.nWidth, bw.nHeight, 1, bw.nLineBytes, bw.pData);
    CLbl_data data;
    CABitmap map;
    // A 16-bit map is required because LabelInfo and the copied label image hold 16-bit labels.
    if (lbl_main3(b, &data, map) != 0 || map.m_depth != 16) return kKelvaErrMemory;
    const int32_t min = Mm(bw.nXReso, k10mm);
    for (int64_t i = 1; i <= data.count; ++i) {
        const KRECT& r = data.rects[i];
        // Width alone decides whether a component is listed; narrower ones are missing from the
        // list but keep their labels in the image. The list is added to, not emptied.
        if (std::abs(int(r.x2) - int(r.x1)) + 1 >= min)
            list.push_back(
                LabelInfo{int16_t(r.label), int16_t(r.x1), int16_t(r.y1), int16_t(r.x2), int16_t(r.y2)});
    }
    labels.make(map.m_width, map.m_height, 16, bw.nXReso, bw.nYReso, 0);
    // Copied by rows, since the map's row length may differ from the packed one of the label
    // image.
    for (int32_t y = 0; y < map.m_height; ++y)
        std::memcpy(labels.row(y), map.row(y), size_t(map.m_width) * 2);
    return 0;
}

int32_t KelvaGetEdgeMain(const KELVAIMG& src, DigImage& edgeH, DigImage& edgeV, int32_t threshold) {
    // After a failure both outputs are empty, so a caller cannot pick up half-cleaned edges.
    auto fail = [&](int32_t r) {
        edgeH = DigImage{};
        edgeV = DigImage{};
        return r;
    };
    // F is the scan at a third of its size and G at a ninth. Edges must show up in the small
    // images to survive in the large one, which removes fine texture and noise.
    DigImage F, G, FH, FV, GH, GV;
    if (int32_t r = GetReduceImage(src, F, 3)) return fail(r);
    if (int32_t r = GetReduceImage(F.img, G, 3)) return fail(r);
    EdgeImageInit(src, edgeH);
    EdgeImageInit(src, edgeV);
    EdgeImageInit(F.img, FH);
    EdgeImageInit(F.img, FV);
    EdgeImageInit(G.img, GH);
    EdgeImageInit(G.img, GV);
    if (GetEdge(G.img, GH.img, threshold, true) || GetEdge(G.img, GV.img, threshold, false) ||
        GetEdge(F.img, FH.img, threshold, true) || GetEdge(F.img, FV.img, threshold, false))
        return fail(kKelvaErrParam);
    if (int32_t r = GetEdge2(src, edgeH.img, threshold, true)) return fail(r);
    if (int32_t r = GetEdge2(src, edgeV.img, threshold, false)) return fail(r);
    for (auto [a, b] : {std::pair{&GH, &GV}, std::pair{&FH, &FV}, std::pair{&edgeH, &edgeV}}) {
        // The limit of 10 mm is worked out from the resolution of the image at hand, so it means
        // the same length at all three sizes.
        if (int32_t r = RmvEdgeByLabel(a->img, Mm(a->img.nXReso, k10mm))) return fail(r);
        if (int32_t r = RmvEdgeByLabel(b->img, Mm(b->img.nXReso, k10mm))) return fail(r);
        if (a != &edgeH) RmvEdgeByArea(a->img, b->img);
    }
    // Coarse to fine: G must thin out F before F is used on the full-size edges. At full size the
    // rejected pixels stay as 128 instead of 0.
    RmvEdgeByMulti(GH.img, FH.img, 0);
    RmvEdgeByMulti(FH.img, edgeH.img, kWeak);
    RmvEdgeByMulti(GV.img, FV.img, 0);
    RmvEdgeByMulti(FV.img, edgeV.img, kWeak);
    // Gaps are filled before labelling, so that broken pieces of a horizontal edge become one
    // component for the outline step.
    if (FillEdgeH(edgeH.img)) return fail(kKelvaErrParam);
    if (int32_t r = RmvEdgeByLblOutLine(edgeH.img)) return fail(r);
    if (int32_t r = RmvEdgeByLblOutLine(edgeV.img)) return fail(r);
    return 0;
}

// Keeps an upright area given in unreduced coordinates. The far bounds are excluded: x from 300 to
// 900 with factor 3 keeps columns 100 to 299. Bounds outside the image are moved to its first or
// last index.
void RmvEdgeArea(KELVAIMG& edge, const KELVADIGPOS& area, int32_t factor) {
    const int32_t w = edge.nWidth, h = edge.nHeight;
    auto clamp = [](int64_t v, int32_t size) { return v <= 0 ? 0 : v >= size ? size - 1 : int32_t(v); };
    const int32_t left = clamp(area.ptUL.x / factor, w), right = clamp(area.ptUR.x / factor, w);
    const int32_t top = clamp(area.ptUL.y / factor, h), bottom = clamp(area.ptDL.y / factor, h);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = edge.pData + ptrdiff_t(y) * edge.nLineBytes;
        if (y < top || y >= bottom) {
            std::memset(row, 0, size_t(w));
            continue;
        }
        std::memset(row, 0, size_t(left));
        if (right < w) std::memset(row + right, 0, size_t(w - right));
    }
}

} // namespace qvfw::dig
