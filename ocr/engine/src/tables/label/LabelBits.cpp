/*
 * Cuts single labels out of a page or a label image as packed bit images and edits those images
 * rectangle by rectangle. On the main path get_lbl_bit copies the label's rectangle from the page;
 * for a piled label del_img_bit then walks the record's items, clearing foreign parts, bringing
 * regions back from the page and removing referenced labels with the help of del_label_bit. Items
 * must be applied in their stored order, since a later one may lie inside an earlier one and
 * override it. Rectangles stay in page coordinates, and the copying and clearing helpers subtract
 * the origin of the image they touch.
 */
#include "tables/label/LabelBits.h"

#include "tables/label/TableLabel.h"
#include "tables/sel/HyouRecords.h"

#include <algorithm>

#include <cstring>

using namespace glyphread::tables;

namespace {

// Rounds the width up to whole bytes: columns 3 to 10 give 15 / 8 = 1, columns 3 to 11 give 16 / 8
// = 2.
int32_t outRowBytes(int32_t x1, int32_t x2) {
    return (x2 - x1 + 8) / 8;
}

// x = 10 reads byte 1 and shifts it right by 5. The coordinates are relative to the image and must
// lie inside it.
bool bitAt(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y) {
    return (image[static_cast<size_t>(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void putBit(uint8_t* image, int32_t rowBytes, int32_t x, int32_t y, bool on) {
    uint8_t& b = image[static_cast<size_t>(y) * rowBytes + (x >> 3)];
    const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
    b = on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

} // namespace

namespace {

void packLabel(const int32_t* labelimg, int32_t rowPixels, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               int32_t no, uint8_t* out) {
    const int32_t rb = outRowBytes(x1, x2);
    std::memset(out, 0, static_cast<size_t>(rb) * (y2 - y1 + 1));
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (labelimg[static_cast<size_t>(y) * rowPixels + x] == no) putBit(out, rb, x - x1, y - y1, true);
}

// The overlap of two inclusive rectangles; false when empty.
bool intersect(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
               int32_t by2, int32_t* r) {
    // r is written even when the overlap is empty, so it may be used only after a true result.
    r[0] = std::max(ax1, bx1), r[1] = std::max(ay1, by1);
    r[2] = std::min(ax2, bx2), r[3] = std::min(ay2, by2);
    return r[0] <= r[2] && r[1] <= r[3];
}

// Null stands for a label without a pile record; hasPart accepts it and answers that there are no
// parts.
const PRECT2* recordOf(const PRECT2* prect2, int32_t pileCount, int32_t label) {
    for (int32_t i = 0; i < pileCount; ++i)
        if (prect2[i].no == label) return &prect2[i];
    return nullptr;
}

bool hasPart(const PRECT2* record) {
    for (const PRECT2_ITEM* it = record ? record->items : nullptr; it && it->kind != kLblItemKindEnd; ++it)
        if (it->kind == kLblItemKindPart) return true;
    return false;
}

} // namespace

extern "C" void get_lbl_bit_lbimg(const int32_t* labelimg, int32_t rowPixels, const LB32* record,
                                  uint8_t* out) {
    packLabel(labelimg, rowPixels, lbX1(*record), lbY1(*record), lbX2(*record), lbY2(*record), lbNo(*record),
              out);
}

extern "C" void img_set(const int32_t* labelimg, int32_t rowPixels, const KKRECTS* rect, int32_t label,
                        uint8_t* out) {
    packLabel(labelimg, rowPixels, rect->x1, rect->y1, rect->x2, rect->y2, label, out);
}

extern "C" void get_img_bit(const uint8_t* page, int32_t rowbits, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, uint8_t* out) {
    const int32_t rb = outRowBytes(x1, x2);
    // The copy below stops at x2, so this clearing is what leaves the padding bits of the last
    // byte at 0.
    std::memset(out, 0, static_cast<size_t>(rb) * (y2 - y1 + 1));
    // The page starts at (0, 0) and out at (x1, y1): with x1 = 13, page column 15 lands in output
    // column 2.
    get_bit(out, rb, x1, y1, page, rowbits / 8, 0, 0, x1, y1, x2, y2);
}

extern "C" void get_bit(uint8_t* dst, int32_t dstRowBytes, int32_t dstX, int32_t dstY, const uint8_t* src,
                        int32_t srcRowBytes, int32_t srcX, int32_t srcY, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) {
    // Zeros are copied as well as ones, so the rectangle is replaced and not merged. Going bit by
    // bit allows the two images to have different alignments within a byte.
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            putBit(dst, dstRowBytes, x - dstX, y - dstY, bitAt(src, srcRowBytes, x - srcX, y - srcY));
}

extern "C" void del_bit(uint8_t* dst, int32_t rowBytes, int32_t originX, int32_t originY, int32_t x1,
                        int32_t y1, int32_t x2, int32_t y2) {
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            putBit(dst, rowBytes, x - originX, y - originY, false);
}

extern "C" int32_t check_img_bit(const int32_t* labelimg, int32_t rowPixels, const uint8_t* bits,
                                 int32_t label, const LB32* record, FILE* stream) {
    const int32_t x1 = lbX1(*record), y1 = lbY1(*record), x2 = lbX2(*record), y2 = lbY2(*record);
    const int32_t rb = outRowBytes(x1, x2);
    int32_t differing = 0;
    for (int32_t i = 0; i <= y2 - y1; ++i)
        for (int32_t j = 0; j <= x2 - x1; ++j) {
            const int32_t l = labelimg[static_cast<size_t>(y1 + i) * rowPixels + x1 + j];
            const bool set = bitAt(bits, rb, j, i);
            // A pixel agrees when it carries the label and its bit is set, or when neither holds;
            // pixels of other labels must therefore be clear.
            if ((l == label) == set) continue;
            ++differing;
            if (!stream) continue;
            std::fprintf(stream, "error: label number = %d\n", label);
            std::fprintf(stream, "xmin = %d, ymin = %d, xmax = %d ymax = %d\n", x1, y1, x2, y2);
            std::fprintf(stream, "i = %d, j = %d, *jm_buf = %d, lbl = %d\n", i, j,
                         bits[static_cast<size_t>(i) * rb + (j >> 3)], l);
        }
    return differing;
}

extern "C" void del_label_bit(uint8_t* out, const uint8_t* save, int32_t originX, int32_t originY,
                              int32_t rightEdge, int32_t ix1, int32_t iy1, int32_t ix2, int32_t iy2,
                              const PRECT2* record) {
    // Both row lengths are derived again from the columns with which the caller laid out the two
    // images; a different rightEdge or ix2 would shear the rows.
    const int32_t ob = outRowBytes(originX, rightEdge), sb = outRowBytes(ix1, ix2);
    for (const PRECT2_ITEM* it = record->items; it && it->kind != kLblItemKindEnd; ++it) {
        // A reference holds a label number in its words instead of a rectangle, so there is
        // nothing to intersect.
        if (it->kind == kLblItemKindRef) continue;
        int32_t j[4];
        if (!intersect(it->w[0], it->w[1], it->w[2], it->w[3], ix1, iy1, ix2, iy2, j)) continue;
        // The roles are reversed against del_img_bit: the record describes the label being
        // removed, so its foreign parts return from save while its own regions are cleared.
        if (it->kind == kLblItemKindPart)
            get_bit(out, ob, originX, originY, save, sb, ix1, iy1, j[0], j[1], j[2], j[3]);
        else
            del_bit(out, ob, originX, originY, j[0], j[1], j[2], j[3]);
    }
}

extern "C" int32_t del_img_bit(uint8_t* out, const uint8_t* page, uint8_t* save, int32_t rowbits, int32_t x1,
                               int32_t y1, int32_t x2, int32_t y2, const PRECT2* prect2, int32_t pileCount,
                               const PRECT2* record, const KKRECTS* kkrects) {
    const int32_t ob = outRowBytes(x1, x2);
    for (const PRECT2_ITEM* it = record->items; it && it->kind != kLblItemKindEnd; ++it) {
        int32_t r[4];
        // A part clears its rectangle, a region inside it then gets the page's pixels back, and a
        // deeper part clears again within that region. Any other order would undo the finer items.
        if (it->kind == kLblItemKindPart || it->kind == kLblItemKindRegion) {
            if (!intersect(it->w[0], it->w[1], it->w[2], it->w[3], x1, y1, x2, y2, r)) continue;
            if (it->kind == kLblItemKindPart)
                del_bit(out, ob, x1, y1, r[0], r[1], r[2], r[3]);
            else
                get_bit(out, ob, x1, y1, page, rowbits / 8, 0, 0, r[0], r[1], r[2], r[3]);
            continue;
        }
        if (it->kind != kLblItemKindRef) continue;
        const int32_t label = lblItemLabel(*it);
        const KKRECTS& m = kkrects[label];
        if (!intersect(m.x1, m.y1, m.x2, m.y2, x1, y1, x2, y2, r)) continue;
        const PRECT2* other = recordOf(prect2, pileCount, label);
        if (hasPart(other)) {
            // The parts of the other label that are not it come back as they were in the output.
            get_bit(save, outRowBytes(r[0], r[2]), r[0], r[1], out, ob, x1, y1, r[0], r[1], r[2], r[3]);
            // The saved copy has to be taken before this clearing, because del_label_bit restores
            // from it.
            del_bit(out, ob, x1, y1, r[0], r[1], r[2], r[3]);
            del_label_bit(out, save, x1, y1, x2, r[0], r[1], r[2], r[3], other);
        } else {
            del_bit(out, ob, x1, y1, r[0], r[1], r[2], r[3]);
        }
    }
    return 0;
}

extern "C" int32_t get_lbl_bit(const uint8_t* page, int32_t rowbits, const KKRECTS* kkrects,
                               const PRECT2* prect2, const LBSINGLE* singles, const void*,
                               int32_t singleCount, int32_t pileCount, uint8_t* out, uint8_t* save,
                               int32_t label) {
    // A single meets no other label's rectangle, so copying the page is enough and the pile
    // records are not consulted.
    for (int32_t i = 0; i < singleCount; ++i)
        if (singles[i].no == label) {
            get_img_bit(page, rowbits, singles[i].x1, singles[i].y1, singles[i].x2, singles[i].y2, out);
            return 0;
        }
    const PRECT2* record = recordOf(prect2, pileCount, label);
    if (!record) return -1;
    get_img_bit(page, rowbits, record->x1, record->y1, record->x2, record->y2, out);
    // Without items there is nothing to separate, and the copied rectangle is already the result.
    if (!record->items) return 0;
    return del_img_bit(out, page, save, rowbits, record->x1, record->y1, record->x2, record->y2, prect2,
                       pileCount, record, kkrects);
}

extern "C" int32_t mem_count(const PRECT2* prect2, int32_t n) {
    int32_t items = 0;
    for (int32_t i = 0; i < n; ++i)
        for (const PRECT2_ITEM* it = prect2[i].items; it; ++it) {
            // The closing item is counted too. Two records, each with two items of nonzero first
            // word and a closing one, need 24 * 2 + 12 * 6 = 120 bytes.
            ++items;
            if (it->w[0] == 0) break;
        }
    return 24 * n + 12 * items;
}

extern "C" int32_t S_nexttop(const YOKO_LINE* lines, int32_t start, int32_t end, int32_t lineCount,
                             int32_t* out) {
    if (start > end) return -1;
    // Orders are tried upwards over the whole line array, so the lowest one wins wherever its line
    // is stored: with usable lines of order 7 and 5 and a range of 4 to 9 the result is 5.
    for (int32_t k = start; k <= end; ++k)
        for (int32_t i = 0; i < lineCount; ++i) {
            const YOKO_LINE& l = lines[i];
            if (l.state != -1 && l.order == k &&
                (l.pair_state == 1 || l.pair_state == 2 || l.pair_state == 4)) {
                *out = k;
                return k;
            }
        }
    *out = -1;
    return -1;
}
