/*
 * Joins text area rectangles that belong together, in two separate stages, and rescales pixel
 * images. Both stages mark an absorbed piece with index -1 and skip it from then on, and copyLive
 * then moves the remaining pieces to new arrays that the caller owns. Sizes run in a parallel
 * array, so a piece and its size must stay at the same position. The first stage grows pieces
 * inside the caller's own input array, while the second works on copies and repeats until a pass
 * merges nothing. norm2 shares no state with the joining.
 */
#include "glyphread/Memory.h"
#include "regions/ryouiki/TextAreas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Sets the outputs only on success, so after a false return the caller has nothing to free. With
// renumber the index becomes the new array position; without it the input's index survives and may
// have holes.
bool copyLive(const TextAreaRec* areas, int count, const int32_t* sizes, TextAreaRec** outAreas,
              int* outCount, int32_t** outSizes, bool renumber) {
    int live = 0;
    for (int i = 0; i < count; ++i)
        if (areas[i].index >= 0) ++live;
    // Room for at least one element, so that an input without live pieces still gives real buffers
    // and a count of 0 instead of looking like a failed allocation.
    auto* a = static_cast<TextAreaRec*>(GR_MALLOC(sizeof(TextAreaRec) * (live > 0 ? live : 1)));
    auto* s = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * (live > 0 ? live : 1)));
    if (!a || !s) {
        GR_FREE(a);
        GR_FREE(s);
        return false;
    }
    int k = 0;
    for (int i = 0; i < count; ++i) {
        if (areas[i].index < 0) continue;
        a[k] = areas[i];
        if (renumber) a[k].index = k;
        s[k] = sizes[i];
        ++k;
    }
    *outAreas = a;
    *outSizes = s;
    *outCount = live;
    return true;
}

// Widens the rectangle only; index and direction stay those of the receiving piece.
void unite(TextAreaRec& into, const TextAreaRec& other) {
    into.xs = std::min(into.xs, other.xs);
    into.ys = std::min(into.ys, other.ys);
    into.xe = std::max(into.xe, other.xe);
    into.ye = std::max(into.ye, other.ye);
}

bool overlapX(const TextAreaRec& a, const TextAreaRec& b) {
    return a.xs < b.xe && b.xs < a.xe;
}
bool overlapY(const TextAreaRec& a, const TextAreaRec& b) {
    return a.ys < b.ye && b.ys < a.ye;
}

// Pieces overlapping on both axes are near whatever t is. With overlap on one axis the distance
// along the other must be below t: an end at 100 and a start at 105 pass for t = 6 but not for t =
// 5. Pieces that lie diagonally to each other are never near.
bool near(const TextAreaRec& k, const TextAreaRec& l, int t) {
    const bool ox = overlapX(k, l), oy = overlapY(k, l);
    if (ox && oy) return true;
    if (oy) {
        if (l.xs > k.xe) return l.xs - k.xe < t;
        if (l.xe < k.xs) return k.xs - l.xe < t;
    }
    if (ox) {
        if (l.ys > k.ye) return l.ys - k.ye < t;
        if (l.ye < k.ys) return k.ys - l.ye < t;
    }
    return false;
}

// One pass of the second stage; true when a piece was merged away.
bool joinPass(TextAreaRec* a, int32_t* s, int n) {
    bool merged = false;
    for (int k = 0; k < n; ++k) {
        if (a[k].index < 0) continue;
        // The index test ends the loop once k itself was absorbed by a lower-numbered l; its stale
        // rectangle must not take part in further merges.
        for (int l = 0; l < n && a[k].index >= 0; ++l) {
            if (l == k || a[l].index < 0) continue;
            // The smaller size decides. Sizes 20 and 28 give t = 6 and a difference of 8, below
            // half of 20, so they are similar; 20 and 30 are not, as 10 is not below 10. A piece
            // of size 0 is never similar and can only merge by containment.
            const int t = std::min(static_cast<int>(0.3 * s[k]), static_cast<int>(0.3 * s[l]));
            const int smaller = std::min(s[k], s[l]);
            const bool similar = std::abs(s[l] - s[k]) < static_cast<int>(0.5 * smaller);
            const int lo = std::min(k, l), hi = std::max(k, l);
            if (near(a[k], a[l], t) && similar) {
                const int h = (s[k] + s[l]) / 2;
                TextAreaRec u = a[k];
                unite(u, a[l]);
                bool blocked = false;
                // A third piece under the joined rectangle vetoes the merge when its size is far
                // from the mean h. For h = 24 a size of 50 blocks (24 < 26), and so does 10 (10 <
                // 14), but 40 does not (24 < 16 fails).
                for (int m = 0; m < n && !blocked; ++m) {
                    if (m == k || m == l || a[m].index < 0) continue;
                    if (overlapX(a[m], u) && overlapY(a[m], u) && std::min(h, s[m]) < std::abs(s[m] - h))
                        blocked = true;
                }
                if (blocked) continue;
                // The lower position survives whichever of the two was k, so later passes see the
                // pieces in a stable order.
                a[lo].xs = u.xs, a[lo].ys = u.ys, a[lo].xe = u.xe, a[lo].ye = u.ye;
                s[lo] = h;
                a[hi].index = -1;
                merged = true;
            } else if (a[l].xs >= a[k].xs && a[l].xe <= a[k].xe && a[l].ys >= a[k].ys && a[l].ye <= a[k].ye) {
                // Piece l lies wholly inside k, so sizes are not compared. The survivor takes the
                // outer rectangle but keeps its own size.
                unite(a[lo], a[hi]);
                a[hi].index = -1;
                merged = true;
            }
        }
    }
    return merged;
}

} // namespace

extern "C" {

// First stage: each live piece of direction 0 or 1 collects the pieces that follow it like further
// lines of one block. The input rectangles are widened and marked in place, so the caller must not
// expect them unchanged. Returns 8 for bad arguments and 1 when out of memory.
int integ_adjacent_area(TextAreaRec* areas, int count, const int32_t* sizes, TextAreaRec** outAreas,
                        int* outCount, int32_t** outSizes) {
    if (count > 0 && (!areas || !sizes)) return 8;
    if (!outAreas || !outCount || !outSizes) return 8;
    for (int i = 0; i < count; ++i) {
        TextAreaRec& p = areas[i];
        if (p.index < 0 || p.direction > 1) continue;
        const bool horizontal = p.direction == 0;
        const int across = horizontal ? p.xe - p.xs + 1 : p.ye - p.ys + 1;
        // The far ends of lines may differ more than their starts: a width of 300 allows 30, a
        // width of 50 still allows 10.
        const int tol = std::max(10, static_cast<int>(0.1 * across));
        const int s = sizes[i];
        // Horizontal: bottom, left and right; vertical: right, top and bottom.
        int edge = horizontal ? p.ye : p.xe;
        int first = horizontal ? p.xs : p.ys;
        int last = horizontal ? p.xe : p.ye;
        for (int j = 0; j < count; ++j) {
            if (j == i || areas[j].index < 0) continue;
            const TextAreaRec& q = areas[j];
            const int qLead = horizontal ? q.ys : q.xs;
            const int qFirst = horizontal ? q.xs : q.ys;
            const int qLast = horizontal ? q.xe : q.ye;
            // The piece must begin beyond the current edge by less than one size, start within one
            // size of the same position and end within tol.
            if (qLead > edge && qLead - edge < s && std::abs(qFirst - first) < s &&
                std::abs(qLast - last) < tol) {
                unite(p, q);
                areas[j].index = -1;
                // Edge and ends move on to the piece just taken, so the next one is compared with
                // its direct predecessor and not with the united rectangle.
                edge = horizontal ? q.ye : q.xe;
                first = qFirst;
                last = qLast;
            }
        }
    }
    return copyLive(areas, count, sizes, outAreas, outCount, outSizes, false) ? 0 : 1;
}

// Second stage: merges near pieces of similar size, and contained ones, in any direction. The
// input is left unchanged, and negative input indices are not skipped, because every piece gets a
// fresh number first.
int integ_adjacent_area2(const TextAreaRec* areas, int count, const int32_t* sizes, TextAreaRec** outAreas,
                         int* outCount, int32_t** outSizes) {
    if (count > 0 && (!areas || !sizes)) return 8;
    if (!outAreas || !outCount || !outSizes) return 8;
    TextAreaRec* a = nullptr;
    int32_t* s = nullptr;
    int n = 0;
    // The copies are numbered 0, 1, ... whatever the input's indices.
    auto* numbered = static_cast<TextAreaRec*>(GR_MALLOC(sizeof(TextAreaRec) * (count > 0 ? count : 1)));
    if (!numbered) return 1;
    for (int i = 0; i < count; ++i) {
        numbered[i] = areas[i];
        numbered[i].index = i;
    }
    const bool copied = copyLive(numbered, count, sizes, &a, &n, &s, true);
    GR_FREE(numbered);
    if (!copied) return 1;
    // A merged rectangle can come near a piece that was tested before, hence another pass. The
    // loop ends because each pass that returns true has removed at least one piece.
    while (joinPass(a, s, n)) {
        TextAreaRec* na = nullptr;
        int32_t* ns = nullptr;
        int nn = 0;
        const bool ok = copyLive(a, n, s, &na, &nn, &ns, true);
        GR_FREE(a);
        GR_FREE(s);
        if (!ok) return 1;
        a = na, s = ns, n = nn;
    }
    *outAreas = a;
    *outSizes = s;
    *outCount = n;
    return 0;
}

int leftup_sort(const void* lhs, const void* rhs) {
    const auto* a = static_cast<const TextAreaRec*>(lhs);
    const auto* b = static_cast<const TextAreaRec*>(rhs);
    if (a->xs != b->xs) return a->xs > b->xs ? 1 : 0;
    if (a->ys != b->ys) return a->ys > b->ys ? 1 : 0;
    return -1;
}

// Scales an image to dstWidth by dstHeight. Kind 1 is one bit per pixel with the leftmost pixel in
// the top bit and rows padded to bytes; other kinds use one byte per pixel. Returns dstHeight, or
// 0 on bad arguments or lack of memory, with dst then untouched.
int norm2(const uint8_t* src, int srcWidth, int srcHeight, int srcKind, uint8_t* dst, int dstWidth,
          float threshold, int dstHeight, int dstKind) {
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return 0;
    const float sy = static_cast<float>(srcHeight) / static_cast<float>(dstHeight);
    const float sx = static_cast<float>(srcWidth) / static_cast<float>(dstWidth);
    const size_t srcPitch = srcKind == 1 ? (srcWidth + 7) / 8 : srcWidth;
    const size_t dstPitch = dstKind == 1 ? (dstWidth + 7) / 8 : dstWidth;
    // Each target pixel covers the source block x0..x1, y0..y1 (both ends inclusive, so neighbouring
    // blocks share their border pixels). Per target row the black pixels of the block's source rows are
    // summed per column and then along the row, so every source pixel is read about once per target
    // row that covers it, not once per target pixel.
    auto* x0 = static_cast<int*>(GR_MALLOC(sizeof(int) * size_t(dstWidth)));
    auto* x1 = static_cast<int*>(GR_MALLOC(sizeof(int) * size_t(dstWidth)));
    auto* prefix = static_cast<int*>(GR_MALLOC(sizeof(int) * (size_t(srcWidth) + 1)));
    if (!x0 || !x1 || !prefix) {
        GR_FREE(x0);
        GR_FREE(x1);
        GR_FREE(prefix);
        return 0;
    }
    // The loops below write black pixels only, so white has to be there beforehand.
    std::memset(dst, 0, dstPitch * dstHeight);
    for (int j = 0; j < dstWidth; ++j) {
        x0[j] = static_cast<int>(j * sx);
        // From 100 to 50 pixels, sx is 2: target 0 covers 0..2, target 1 covers 2..4, and the last
        // is cut from 98..100 to 98..99 to stay inside the row.
        x1[j] = std::min(static_cast<int>((j + 1) * sx), srcWidth - 1);
    }
    for (int i = 0; i < dstHeight; ++i) {
        const int y0 = static_cast<int>(i * sy);
        const int y1 = std::min(static_cast<int>((i + 1) * sy), srcHeight - 1);
        if (y1 < y0) continue;
        // prefix[x + 1] - prefix[x] = black pixels of column x in rows y0..y1.
        std::memset(prefix, 0, sizeof(int) * (size_t(srcWidth) + 1));
        for (int y = y0; y <= y1; ++y) {
            const uint8_t* row = src + y * srcPitch;
            if (srcKind == 1) {
                for (int b = 0; b < int(srcPitch); ++b) {
                    const uint8_t v = row[b];
                    if (!v) continue;
                    // Leaves out the padding bits of the last byte, which would otherwise be
                    // counted past the end of prefix: at width 12 the second byte supplies 4
                    // pixels.
                    const int last = std::min(8, srcWidth - 8 * b);
                    for (int k = 0; k < last; ++k)
                        prefix[8 * b + k + 1] += (v >> (7 - k)) & 1;
                }
            } else {
                // The signed comparison counts byte values 1 to 127 as black; 0 and 128 to 255 are
                // white.
                for (int x = 0; x < srcWidth; ++x)
                    prefix[x + 1] += static_cast<int8_t>(row[x]) > 0;
            }
        }
        for (int x = 0; x < srcWidth; ++x)
            prefix[x + 1] += prefix[x];
        const int rows = y1 - y0 + 1;
        uint8_t* out = dst + i * dstPitch;
        for (int j = 0; j < dstWidth; ++j) {
            if (x1[j] < x0[j]) continue;
            const int blackCount = prefix[x1[j] + 1] - prefix[x0[j]];
            const int all = rows * (x1[j] - x0[j] + 1);
            // The share must exceed the threshold: in a 3 by 3 block at 0.5, five black pixels set
            // the target (0.56) and four do not (0.44).
            if (!(static_cast<float>(blackCount) / static_cast<float>(all) > threshold)) continue;
            if (dstKind == 1)
                out[j / 8] |= static_cast<uint8_t>(0x80u >> (j % 8));
            else
                out[j] = 1;
        }
    }
    GR_FREE(x0);
    GR_FREE(x1);
    GR_FREE(prefix);
    return dstHeight;
}

} // extern "C"
