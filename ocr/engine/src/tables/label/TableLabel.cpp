/*
 * Finds the 8-connected black components of a bitmap rectangle in two passes: a raster scan hands
 * out provisional labels and links those that meet, then the links are resolved into consecutive
 * numbers with united boxes. The scan needs a white border, so newlb_xy2 and lbefs_xy2 first copy
 * the rectangle into a Framed image, and partlb packs it into the caller's buffer; the boxes found
 * are then shifted back to page coordinates. To label an image in place, initlb3_xy saves and
 * whitens the border, newlb_xy runs, and rstrlb puts the border back from the same geometry.
 */
#include "tables/label/TableLabel.h"

#include "glyphread/Memory.h"
#include "tables/label/LabelBits.h"
#include "tables/label/LabelNest.h"
#include "tables/label/Lbefs.h"

#include <cstring>

using namespace glyphread::tables;

namespace {

// Box of one provisional label, inclusive on all sides. Coordinates are 16-bit, so the rows and
// columns given to newlb_xy must not exceed 32767.
struct ProvisionalBox {
    int16_t x1, y1, x2, y2;
};

// The leftmost pixel of a byte is its highest bit: x = 13 reads byte 1 shifted right by 2.
bool bit(const uint8_t* row, int32_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// A 0 entry marks a root. Links run from a larger root to a smaller one, so the walk goes strictly
// downwards and cannot loop.
int32_t rootOf(const int32_t* parent, int32_t p) {
    while (parent[p])
        p = parent[p];
    return p;
}

} // namespace

// On failure neither *count nor the table has been written, but the label image and the work area
// may already hold partial results.
extern "C" int32_t newlb_xy(const uint8_t* image, int32_t* labelimg, void* work, int32_t rowbits, int32_t xs,
                            int32_t ys, int32_t xe, int32_t ye, int32_t* count, LB32* table) {
    auto* parent = static_cast<int32_t*>(work);
    // The boxes follow the parent links directly. Moving the pointer back by kLbFirstProvisional
    // lets one label index both arrays, the first box being boxes[0x80000].
    auto* boxes = reinterpret_cast<ProvisionalBox*>(parent + kLbLastLabel + 1) - kLbFirstProvisional;
    parent[0] = 0;
    const int32_t rowBytes = rowbits / 8, w = xe - xs + 1, h = ye - ys + 1;
    auto* flags = static_cast<int32_t*>(GR_MALLOC(static_cast<size_t>(h) * sizeof(int32_t)));
    if (!flags) return -1;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* row = image + static_cast<size_t>(ys + r) * rowBytes;
        flags[r] = 0;
        for (int32_t b = xs / 8; b <= xe / 8 && !flags[r]; ++b)
            flags[r] = row[b] != 0;
    }
    // Row ys is the frame row: its pixels are not labelled, and the scan starts below it against a
    // row of zero labels.
    flags[0] = 0;
    std::memset(labelimg, 0, static_cast<size_t>(w) * sizeof(int32_t));
    int32_t next = kLbFirstProvisional;
    // Two new labels cannot be side by side, so a row adds at most half its width, rounded up.
    // Checking after a row therefore leaves room for the next one: with w = 101 the limit is
    // 1048527, and 51 more labels reach 1048578, which is kLbLastLabel.
    const int32_t limit = 1048577 - w / 2;
    for (int32_t r = 0; r + 1 < h; ++r) {
        int32_t* cur = labelimg + static_cast<size_t>(r + 1) * w;
        std::memset(cur, 0, static_cast<size_t>(w) * sizeof(int32_t));
        if (!flags[r] && !flags[r + 1]) continue;
        const int32_t* up = labelimg + static_cast<size_t>(r) * w;
        const uint8_t* row = image + static_cast<size_t>(ys + r + 1) * rowBytes;
        const int16_t y = static_cast<int16_t>(ys + r + 1);
        for (int32_t i = 0; i < w; ++i) {
            // White bytes are passed whole; their labels are already 0.
            if (((xs + i) & 7) == 0 && i + 8 <= w && row[(xs + i) >> 3] == 0) {
                // The loop's own increment adds the eighth column.
                i += 7;
                continue;
            }
            if (!bit(row, xs + i)) continue;
            // Neighbours already labelled: left, upper-left, upper, upper-right.
            const int32_t near[4] = {i > 0 ? cur[i - 1] : 0, i > 0 ? up[i - 1] : 0, up[i],
                                     i + 1 < w ? up[i + 1] : 0};
            // The pixel takes the first labelled neighbour's label as it stands, not its root. Any
            // different neighbour has its root joined to the smaller of the two roots, so a root
            // is the earliest label of its component; the final numbering depends on that.
            int32_t label = 0;
            for (int32_t n : near) {
                if (!n) continue;
                if (!label) {
                    label = n;
                    continue;
                }
                if (n == label) continue;
                const int32_t a = rootOf(parent, label), b = rootOf(parent, n);
                if (a < b)
                    parent[b] = a;
                else if (b < a)
                    parent[a] = b;
            }
            const int16_t x = static_cast<int16_t>(xs + i);
            if (!label) {
                label = next++;
                parent[label] = 0;
                boxes[label] = ProvisionalBox{x, y, x, y};
            } else {
                // Just the label's own box grows here, even if the label has been joined to
                // another; the last pass unites the boxes. y1 needs no update because rows are
                // visited downwards.
                ProvisionalBox& bx = boxes[label];
                if (x < bx.x1) bx.x1 = x;
                if (x > bx.x2) bx.x2 = x;
                if (y > bx.y2) bx.y2 = y;
            }
            cur[i] = label;
        }
        if (next - 1 > limit) {
            GR_FREE(flags);
            return -1;
        }
    }
    // Final numbers in the order of the provisional ones; a joined label widens its root's record.
    int32_t n = 0;
    // Ascending order matters: a parent is smaller than its child, so its entry is already a
    // negated final number when the child is reached. If 0x80002 was joined to 0x80000 and 0x80001
    // stands alone, the three become 1, 2 and 1.
    for (int32_t p = kLbFirstProvisional; p < next; ++p) {
        const ProvisionalBox& bx = boxes[p];
        if (parent[p] == 0) {
            parent[p] = -(++n);
            LB32& rec = table[n];
            rec.xs = static_cast<uint32_t>(bx.x1);
            rec.ys = static_cast<uint32_t>(bx.y1);
            rec.xe = static_cast<uint32_t>(bx.x2);
            rec.ye = static_cast<uint32_t>(bx.y2);
        } else {
            const int32_t f = -parent[parent[p]];
            parent[p] = -f;
            LB32& rec = table[f];
            if (bx.x1 < lbX1(rec)) rec.xs = static_cast<uint32_t>(bx.x1);
            if (bx.y1 < lbY1(rec)) rec.ys = static_cast<uint32_t>(bx.y1);
            if (bx.x2 > lbX2(rec)) rec.xe = static_cast<uint32_t>(bx.x2);
            if (bx.y2 > lbY2(rec)) rec.ye = static_cast<uint32_t>(bx.y2);
        }
    }
    // The parent entries of the labels in use now hold negated final numbers, so one lookup
    // converts a pixel.
    for (size_t i = 0, total = static_cast<size_t>(w) * h; i < total; ++i)
        if (labelimg[i]) labelimg[i] = -parent[labelimg[i]];
    // Record 0 stands for the background and gets nothing but its number.
    for (int32_t k = 0; k <= n; ++k)
        table[k].number = static_cast<uint32_t>(k);
    GR_FREE(flags);
    if (count) *count = n;
    return n;
}

namespace {

// The rectangle's bytes copied into a zero-framed working image: one white row above and below,
// one white byte on the right; s = x1 mod 8 is the area's first column in it.
struct Framed {
    uint8_t* image = nullptr;
    int32_t rowBytes = 0, s = 0, w = 0, h = 0;
    ~Framed() { GR_FREE(image); }
    // Whole bytes are copied, so the area keeps its bit offset and no pixel shifting is needed.
    // For x1 = 13 and x2 = 30, bytes 1 to 3 are copied, rowBytes is 4, s is 5 and w is 18.
    bool make(const uint8_t* page, int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        const int32_t pageBytes = (width + 7) / 8;
        rowBytes = x2 / 8 - x1 / 8 + 2;
        s = x1 % 8;
        w = x2 - x1 + 1;
        h = y2 - y1 + 1;
        image = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(rowBytes) * (h + 2), 1));
        if (!image) return false;
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(image + static_cast<size_t>(y + 1) * rowBytes,
                        page + static_cast<size_t>(y1 + y) * pageBytes + x1 / 8,
                        static_cast<size_t>(x2 / 8 - x1 / 8 + 1));
        // Clears the neighbouring page pixels that came along in the edge bytes. Column w + s is
        // the white guard; when it is a multiple of 8 it falls into the extra byte on the right.
        initlb4_xy(image, rowBytes * 8, s, 0, w + s, h + 1);
        return true;
    }
};

// The page height is not known here, so the caller has to keep y2 inside the page.
bool validRect(int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x1 >= 0 && y1 >= 0 && x2 >= x1 && y2 >= y1 && x2 < width;
}

// Moves boxes 1 to n; record 0 has no box and is left alone.
void shift(LB32* table, int32_t n, int32_t dx, int32_t dy) {
    for (int32_t k = 1; k <= n; ++k) {
        table[k].xs = static_cast<uint32_t>(lbX1(table[k]) + dx);
        table[k].xe = static_cast<uint32_t>(lbX2(table[k]) + dx);
        table[k].ys = static_cast<uint32_t>(lbY1(table[k]) + dy);
        table[k].ye = static_cast<uint32_t>(lbY2(table[k]) + dy);
    }
}

} // namespace

extern "C" int32_t newlb_xy2(const uint8_t* image, int32_t* labelimg, void* work, int32_t width, int32_t x1,
                             int32_t y1, int32_t x2, int32_t y2, int32_t* count, LB32* table) {
    if (!validRect(width, x1, y1, x2, y2)) return -1;
    Framed f;
    if (!f.make(image, width, x1, y1, x2, y2)) return -1;
    // newlb_xy counts the guard column as part of its area, so its label rows are one entry longer
    // than those handed back to the caller.
    const int32_t lw = f.w + 1; // the area and its guard column
    auto* labels = static_cast<int32_t*>(GR_MALLOC(static_cast<size_t>(lw) * (f.h + 2) * sizeof(int32_t)));
    if (!labels) return -1;
    const int32_t n =
        newlb_xy(f.image, labels, work, f.rowBytes * 8, f.s, 0, f.w + f.s, f.h + 1, count, table);
    if (n >= 0) {
        // Frame column s is page column x1 and frame row 1 is page row y1, hence the two offsets.
        shift(table, n, x1 - f.s, y1 - 1);
        for (int32_t y = 0; y < f.h; ++y)
            std::memcpy(labelimg + static_cast<size_t>(y) * f.w, labels + static_cast<size_t>(y + 1) * lw,
                        static_cast<size_t>(f.w) * sizeof(int32_t));
    }
    GR_FREE(labels);
    return n;
}

extern "C" int32_t newlb_xy2_api(const uint8_t* image, int32_t* labelimg, void* work, int32_t width,
                                 int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* count,
                                 LB32* table) {
    return newlb_xy2(image, labelimg, work, width, x1, y1, x2, y2, count, table);
}

// The Framed copy supplies what lbefs_xy requires: a blank first row, clear bits outside the area
// in the edge bytes and a width that is a multiple of 8. The second argument is not used.
extern "C" int32_t lbefs_xy2(const uint8_t* image, void*, void* work, int32_t width, int32_t x1, int32_t y1,
                             int32_t x2, int32_t y2, int32_t* count, LB32* table, int32_t* err) {
    *err = 0;
    if (!validRect(width, x1, y1, x2, y2)) {
        *err = kLbefsErrLabels;
        return -1;
    }
    Framed f;
    if (!f.make(image, width, x1, y1, x2, y2)) {
        *err = kLbefsErrMemory;
        return -1;
    }
    // Two label rows of the full frame width, 8 * rowBytes entries each, zeroed as lbefs_xy
    // expects.
    auto* rows = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(2) * 8 * f.rowBytes, sizeof(int32_t)));
    if (!rows) {
        *err = kLbefsErrMemory;
        return -1;
    }
    const int32_t n = lbefs_xy(f.image, rows, static_cast<uint8_t*>(work), f.rowBytes * 8, f.s, 0, f.w + f.s,
                               f.h + 1, count, table, err);
    GR_FREE(rows);
    if (n < 0) return -1;
    shift(table, n, x1 - f.s, y1 - 1);
    return n;
}

// During labelling labelimg holds the framed area, so it needs room for (w + 1) x (h + 2) entries,
// more than the final w x h: an 18 x 10 rectangle takes 228 entries first and 180 afterwards.
extern "C" int32_t partlb(const uint8_t* image, int32_t width, uint8_t* buf, int32_t* labelimg, void* work,
                          int32_t* count, LB32* table, const KKRECTS* rect) {
    const int32_t x1 = rect->x1, y1 = rect->y1, x2 = rect->x2, y2 = rect->y2;
    if (!validRect(width, x1, y1, x2, y2)) return -1;
    // Enough bytes for w pixels plus one white byte on either side.
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1, rowBytes = (x2 - x1 + 8) / 8 + 2;
    std::memset(buf, 0, static_cast<size_t>(rowBytes) * (h + 2));
    // Column x1 goes to column 8, row y1 to row 1.
    get_bit(buf, rowBytes, x1 - 8, y1 - 1, image, (width + 7) / 8, 0, 0, x1, y1, x2, y2);
    // A local count keeps the caller's *count untouched when labelling fails.
    int32_t n = 0;
    if (newlb_xy(buf, labelimg, work, rowBytes * 8, 8, 0, 8 + w, h + 1, &n, table) < 0) return -1;
    // Source and target share the buffer. Going from the top row down, a target row ends before
    // the next source row begins, so no label is overwritten before it is moved.
    for (int32_t y = 0; y < h; ++y)
        std::memmove(labelimg + static_cast<size_t>(y) * w, labelimg + static_cast<size_t>(y + 1) * (w + 1),
                     static_cast<size_t>(w) * sizeof(int32_t));
    shift(table, n, x1 - 8, y1 - 1);
    if (count) *count = n;
    return n;
}

// Whitens rows ys and ye over the whole bytes b0 to b1, and in the rows between them the bits left
// of xs and from xe on. With xs = 5 and xe = 23 the masks are 0x07 and 0xFE, which keeps columns 5
// to 22. If both edges share a byte, both masks apply to it.
extern "C" void initlb4_xy(uint8_t* image, int32_t rowbits, int32_t xs, int32_t ys, int32_t xe, int32_t ye) {
    const int32_t rowBytes = rowbits / 8, b0 = xs / 8, b1 = xe / 8;
    std::memset(image + static_cast<size_t>(ys) * rowBytes + b0, 0, static_cast<size_t>(b1 - b0 + 1));
    std::memset(image + static_cast<size_t>(ye) * rowBytes + b0, 0, static_cast<size_t>(b1 - b0 + 1));
    const auto left = static_cast<uint8_t>(0xFF >> (xs & 7));     // keeps columns from xs on
    const auto right = static_cast<uint8_t>(~(0xFF >> (xe & 7))); // keeps columns before xe
    for (int32_t y = ys + 1; y < ye; ++y) {
        uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
        row[b0] &= left;
        row[b1] &= right;
    }
}

// Frames a whole image instead of a rectangle: first row, last row and the last pixel of each row.
extern "C" void initlb2_xy(uint8_t* image, int32_t rowbits, int32_t rows) {
    const int32_t rowBytes = rowbits / 8;
    if (rows <= 0 || rowBytes <= 0) return;
    std::memset(image, 0, static_cast<size_t>(rowBytes));
    std::memset(image + static_cast<size_t>(rows - 1) * rowBytes, 0, static_cast<size_t>(rowBytes));
    for (int32_t y = 0; y < rows; ++y)
        image[static_cast<size_t>(y) * rowBytes + rowBytes - 1] &= 0xFE;
}

// save receives the top row, the bottom row, then two edge bytes per row between, 2 * span + 2 *
// (ye - ys - 1) bytes. With xs = 5, xe = 23, ys = 0 and ye = 11 that is 6 + 20 = 26. The copy must
// come before initlb4_xy clears those bytes.
extern "C" void initlb3_xy(uint8_t* image, int32_t rowbits, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                           uint8_t* save) {
    const int32_t rowBytes = rowbits / 8, b0 = xs / 8, b1 = xe / 8, span = b1 - b0 + 1;
    std::memcpy(save, image + static_cast<size_t>(ys) * rowBytes + b0, static_cast<size_t>(span));
    std::memcpy(save + span, image + static_cast<size_t>(ye) * rowBytes + b0, static_cast<size_t>(span));
    uint8_t* p = save + 2 * span;
    for (int32_t y = ys + 1; y < ye; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
        *p++ = row[b0];
        *p++ = row[b1];
    }
    initlb4_xy(image, rowbits, xs, ys, xe, ye);
}

// Reads save in the layout initlb3_xy wrote, so the geometry must be the same in both calls.
extern "C" void rstrlb(uint8_t* image, int32_t rowbits, int32_t xs, int32_t ys, int32_t xe, int32_t ye,
                       const uint8_t* save) {
    const int32_t rowBytes = rowbits / 8, b0 = xs / 8, b1 = xe / 8, span = b1 - b0 + 1;
    std::memcpy(image + static_cast<size_t>(ys) * rowBytes + b0, save, static_cast<size_t>(span));
    std::memcpy(image + static_cast<size_t>(ye) * rowBytes + b0, save + span, static_cast<size_t>(span));
    const uint8_t* p = save + 2 * span;
    for (int32_t y = ys + 1; y < ye; ++y, p += 2) {
        uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
        row[b1] = p[1];
        row[b0] = p[0]; // one byte wide: the byte saved first
    }
}
