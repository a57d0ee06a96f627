/*
 * Separates two neighbouring characters whose boxes overlap along x although their ink does not
 * touch, and later builds character images without the neighbour's ink. divide_contact_Label
 * labels the components of one long rectangle at a time, replaces a kerned pair's rectangle by
 * two, and records the pair in the label map and the box list under the same line-wide numbers.
 * makeKLabelImage uses the map, the boxes and the label ids of a segment together, so the three
 * must come from the same division.
 */
#include "segment/Kerning.h"

#include "glyphread/Memory.h"
#include "segment/CutPoints.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Work arrays of one division, released together on every return path.
struct LabelWork {
    int16_t* boxes = nullptr;
    int16_t* indexes = nullptr;
    RECT_NODE* added = nullptr; // rectangles of the second and further components
    LB* out = nullptr;          // component boxes handed to the caller
    LB* labels = nullptr;
    uint16_t* map = nullptr;
    LB* pair = nullptr;
    // Runs after a labelled rectangle is done and again from the destructor. The pointers are
    // reset so that nothing is freed twice and the next labelling starts from null.
    void releaseLabelling() {
        GR_FREE(labels);
        GR_FREE(map);
        GR_FREE(pair);
        labels = nullptr;
        map = nullptr;
        pair = nullptr;
    }
    ~LabelWork() {
        releaseLabelling();
        GR_FREE(boxes);
        GR_FREE(indexes);
        GR_FREE(added);
        GR_FREE(out);
    }
};

int32_t listCount(const RECT_NODE* r) {
    int32_t n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

void clearLabels(RECT_NODE& r) {
    r.labelCount = 0;
    std::fill(r.labels, r.labels + 4, 0);
    r.extra = 0;
}

} // namespace

extern "C" {

int compbyx(const void* a, const void* b) {
    const LB& p = *static_cast<const LB*>(a);
    const LB& q = *static_cast<const LB*>(b);
    if (p.xs != q.xs) return p.xs < q.xs ? -1 : 1;
    if (p.xe != q.xe) return p.xe < q.xe ? -1 : 1;
    return 0;
}

int32_t check_kerning(const LB* boxes, int32_t count) {
    if (!boxes || count != 2) return 0;
    // Edges are inclusive, so o = 0 already means one shared column and the overlap is o + 1
    // columns. Boxes 10..29 and 25..44 give o = 4, and 5 of 20 columns is 0.25 for both: a pair. A
    // box 15..24 inside 10..29 shares 10 of its own 10 columns and is refused.
    const int32_t o =
        std::min<int32_t>(boxes[0].xe, boxes[1].xe) - std::max<int32_t>(boxes[0].xs, boxes[1].xs);
    if (o < 0) return 0;
    for (int i = 0; i < 2; ++i) {
        const float w = static_cast<float>(boxes[i].xe - boxes[i].xs + 1);
        if (static_cast<float>(o + 1) / w > 0.5f) return 0;
    }
    return 1;
}

int32_t check_kerning_out(const LB* boxes, int32_t count, int32_t* flag, LB** pair, int32_t* pairCount) {
    *flag = 0;
    // Without a pair the result is still 0 and `pair` and `pairCount` are not written, so the
    // caller has to initialise them or test the flag.
    if (!check_kerning(boxes, count)) return 0;
    auto* copy = static_cast<LB*>(GR_MALLOC(2 * sizeof(LB)));
    if (!copy) return 1;
    std::memcpy(copy, boxes, 2 * sizeof(LB));
    *pair = copy;
    *pairCount = 2;
    *flag = 1;
    return 0;
}

int32_t divide_contact_Label(TEXT_LINE* line, int32_t vertical, const uint8_t* image, int32_t imageWidth,
                             int32_t imageHeight, int32_t base, uint16_t* labelMap, LB** boxesOut,
                             int32_t* boxCountOut) {
    if (boxesOut) *boxesOut = nullptr;
    if (boxCountOut) *boxCountOut = 0;
    if (!line) return 0;
    // Done before the test for vertical lines, so these lose stale label data too although they
    // are not divided.
    for (RECT_NODE* r = line->rects; r; r = r->next)
        clearLabels(*r);
    if (vertical) return 0;

    // The inner division is an integer one: base 200 gives 10 and then t0 = 5, and base 230 gives
    // 11, 5.5 and again 5. Rectangles up to t0 wide are left out of the mean, so that specks do
    // not pull the standard width down.
    const int32_t t0 = static_cast<int32_t>((base / 20) * 0.5);
    int64_t sum = 0;
    int32_t wide = 0;
    for (const RECT_NODE* r = line->rects; r; r = r->next)
        if (r->width > t0) {
            sum += r->width;
            ++wide;
        }
    // Widths 3, 30 and 42 with t0 = 5 give (30 + 42) / 2 = 36. If no rectangle is wider than t0,
    // twice t0 stands in.
    const int32_t standard = wide > 0 ? static_cast<int32_t>(sum / wide) : 2 * t0;

    const int32_t count = listCount(line->rects);
    LabelWork w;
    w.boxes = static_cast<int16_t*>(GR_CALLOC(static_cast<size_t>(std::max(count, 1)) * 4, sizeof(int16_t)));
    w.indexes = static_cast<int16_t*>(GR_CALLOC(static_cast<size_t>(std::max(count, 1)), sizeof(int16_t)));
    if (!w.boxes || !w.indexes) return 1;
    const int32_t longCount = select_long_rect_H(line, standard, w.boxes, w.indexes);
    if (longCount == 0) return 0;

    // The line's records by index, so that the selection's indexes reach them.
    auto* byIndex = static_cast<RECT_NODE**>(GR_MALLOC(sizeof(RECT_NODE*) * static_cast<size_t>(count)));
    if (!byIndex) return 1;
    {
        int32_t i = 0;
        for (RECT_NODE* r = line->rects; r; r = r->next)
            byIndex[i++] = r;
    }
    // Frees the pointer table on every return below; the records it points to belong to the line.
    struct Holder {
        RECT_NODE** p;
        ~Holder() { GR_FREE(p); }
    } holdIndex{byIndex};

    const int32_t rowBytes = (imageWidth + 7) / 8;
    int32_t total = 0; // component boxes handed out so far
    int32_t added = 0;
    for (int32_t n = 0; n < longCount; ++n) {
        // The rectangle, clipped to the image and the label map.
        const int32_t x1 = std::max<int32_t>(w.boxes[4 * n], 0);
        const int32_t y1 = std::max<int32_t>(w.boxes[4 * n + 1], 0);
        const int32_t x2 = std::min<int32_t>(w.boxes[4 * n + 2], imageWidth - 1);
        const int32_t y2 = std::min<int32_t>(w.boxes[4 * n + 3], imageHeight - 1);
        if (x1 > x2 || y1 > y2) continue;
        // Labelling starts on a byte boundary of the page. For x1 = 13 and x2 = 30, byte0 is 1,
        // subWidth is 24, and the rectangle occupies columns 5 to 22 of the sub-image.
        const int32_t byte0 = x1 / 8;
        const int32_t subWidth = (x2 / 8 - byte0 + 1) * 8;
        const int32_t subHeight = y2 - y1 + 1;
        // Only the rectangle's own columns take part: the bytes at both ends may hold ink of the
        // neighbours.
        const LB_CLIP clip{static_cast<uint16_t>(x1 - 8 * byte0), 0, static_cast<uint16_t>(x2 - 8 * byte0),
                           static_cast<uint16_t>(subHeight - 1)};
        uint16_t labelCount = 0;
        const int rc =
            GetLabelDataLabelImage(&w.labels, &labelCount, image + static_cast<size_t>(y1) * rowBytes + byte0,
                                   subWidth, subHeight, rowBytes, nullptr, nullptr, &clip, &w.map, 0, 0);
        if (rc != LB_OK) return rc;
        // The order decides which component takes over the existing record below: the one further
        // left.
        std::qsort(w.labels, labelCount, sizeof(LB), compbyx);
        if (!check_kerning(w.labels, labelCount)) {
            w.releaseLabelling();
            continue;
        }
        // From sub-image to page coordinates; with byte0 = 1, column 5 becomes 13 again.
        for (int32_t i = 0; i < labelCount; ++i) {
            w.labels[i].xs = static_cast<uint16_t>(w.labels[i].xs + 8 * byte0);
            w.labels[i].xe = static_cast<uint16_t>(w.labels[i].xe + 8 * byte0);
            w.labels[i].ys = static_cast<uint16_t>(w.labels[i].ys + y1);
            w.labels[i].ye = static_cast<uint16_t>(w.labels[i].ye + y1);
        }
        int32_t flag = 0, pairCount = 0;
        if (check_kerning_out(w.labels, labelCount, &flag, &w.pair, &pairCount)) return 1;
        // Label numbers unique over the line.
        for (int32_t i = 0; i < pairCount; ++i)
            w.pair[i].number = static_cast<uint16_t>(w.pair[i].number + total);
        for (int32_t y = 0; y < subHeight; ++y) {
            const uint16_t* from = w.map + static_cast<size_t>(y) * subWidth;
            uint16_t* to = labelMap + static_cast<size_t>(y1 + y) * imageWidth;
            // Only the rectangle's own columns are written, so entries of a neighbour sharing the
            // end bytes survive. Zero stays zero because it marks background.
            for (int32_t x = x1; x <= x2; ++x) {
                const uint16_t v = from[x - 8 * byte0];
                to[x] = v ? static_cast<uint16_t>(v + total) : 0;
            }
        }
        // The result goes to a separate pointer first: if growing fails, w.out still owns the old
        // block and the destructor frees it.
        auto* grown =
            static_cast<LB*>(GR_REALLOC(w.out, sizeof(LB) * static_cast<size_t>(total + pairCount)));
        if (!grown) return 1;
        w.out = grown;
        std::memcpy(w.out + total, w.pair, sizeof(LB) * static_cast<size_t>(pairCount));

        // One entry fewer than components, since the first component reuses the line's existing
        // record.
        auto* more = static_cast<RECT_NODE*>(
            GR_REALLOC(w.added, sizeof(RECT_NODE) * static_cast<size_t>(added + pairCount - 1)));
        if (!more) return 1;
        w.added = more;
        auto place = [](RECT_NODE& r, const LB& b) {
            r.x = static_cast<int16_t>(b.xs);
            r.y = static_cast<int16_t>(b.ys);
            r.width = static_cast<int16_t>(b.xe - b.xs + 1);
            r.height = static_cast<int16_t>(b.ye - b.ys + 1);
            r.labelCount = 1;
            r.labels[0] = b.number;
        };
        place(*byIndex[w.indexes[n]], w.pair[0]);
        for (int32_t i = 1; i < pairCount; ++i) {
            RECT_NODE& r = w.added[added++];
            r = RECT_NODE{};
            place(r, w.pair[i]);
        }
        total += pairCount;
        w.releaseLabelling();
    }

    // The line's records and the new ones in one array, sorted by x and linked.
    auto* all = static_cast<RECT_NODE*>(
        GR_CALLOC(static_cast<size_t>(std::max(count + added, 1)), sizeof(RECT_NODE)));
    if (!all) return 1;
    // byIndex points into the line's old array, so the records must be copied before that array is
    // freed. Their copied links are stale until the sort has linked the new array.
    for (int32_t i = 0; i < count; ++i)
        all[i] = *byIndex[i];
    if (added > 0) std::memcpy(all + count, w.added, sizeof(RECT_NODE) * static_cast<size_t>(added));
    int32_t error = 0;
    sort_rects_kai(all, 0, count + added, &error);
    GR_FREE(line->rects);
    line->rects = all;
    line->count = static_cast<int16_t>(count + added);
    if (boxesOut && total > 0) {
        *boxesOut = w.out;
        // Ownership passes to the caller; without the reset the destructor would free the boxes
        // just handed out.
        w.out = nullptr;
    }
    if (boxCountOut) *boxCountOut = total;
    return 0;
}

int32_t makeKLabelImage(const SEGINFO* segment, const uint8_t* image, int32_t imageWidth, int32_t imageHeight,
                        const uint16_t* labelMap, const LB* boxes, int32_t boxCount, uint8_t* buffer,
                        int32_t bytesPerRow, int32_t rows) {
    if (!segment || !image || !buffer || bytesPerRow <= 0 || rows <= 0) return 0;
    const int32_t rowBytes = (imageWidth + 7) / 8;
    // The image is copied by whole bytes, without shifting. A segment with left = 13 starts at
    // byte 1, so its first column is bit position 5 of each buffer row.
    const int32_t byte0 = segment->left / 8;
    // Bytes that fall outside the page are skipped in the copy and keep this zero, which means no
    // ink.
    std::memset(buffer, 0, static_cast<size_t>(bytesPerRow) * rows);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = segment->top + r;
        if (y < 0 || y >= imageHeight) continue;
        for (int32_t b = 0; b < bytesPerRow; ++b) {
            const int32_t src = byte0 + b;
            if (src >= 0 && src < rowBytes)
                buffer[static_cast<size_t>(r) * bytesPerRow + b] =
                    image[static_cast<size_t>(y) * rowBytes + src];
        }
    }
    // Without label data the plain copy of the page bytes is the result.
    if (!labelMap || !boxes) return 0;
    // The part of the page that both the buffer and the segment's box cover.
    const int32_t bx1 = std::max<int32_t>({segment->left, 8 * byte0, 0});
    const int32_t bx2 = std::min<int32_t>({segment->right, 8 * (byte0 + bytesPerRow) - 1, imageWidth - 1});
    const int32_t by1 = std::max<int32_t>(segment->top, 0);
    const int32_t by2 = std::min<int32_t>({segment->bottom, segment->top + rows - 1, imageHeight - 1});
    // labelIds is searched over at most four entries, whatever the stored label count says.
    const int32_t* ownFirst = segment->labelIds;
    const int32_t* ownLast = segment->labelIds + std::clamp<int32_t>(segment->labels, 0, 4);
    auto own = [&](int32_t label) { return std::find(ownFirst, ownLast, label) != ownLast; };
    // Inside the boxes of the segment's own components a pixel is black exactly when the label map
    // gives it one of those components: a kerned neighbour's ink there goes, and the ink of one
    // own component is never wiped by the box of another.
    for (int32_t i = 0; i < boxCount; ++i) {
        const LB& c = boxes[i];
        if (!own(c.number)) continue;
        const int32_t x1 = std::max<int32_t>(bx1, c.xs), x2 = std::min<int32_t>(bx2, c.xe);
        const int32_t y1 = std::max<int32_t>(by1, c.ys), y2 = std::min<int32_t>(by2, c.ye);
        for (int32_t y = y1; y <= y2; ++y) {
            // Buffer rows count from the segment's top, while the label map is indexed by page row
            // and column.
            uint8_t* out = buffer + static_cast<size_t>(y - segment->top) * bytesPerRow;
            const uint16_t* map = labelMap + static_cast<size_t>(y) * imageWidth;
            for (int32_t x = x1; x <= x2; ++x) {
                const int32_t bx = x - 8 * byte0;
                // The leftmost pixel is the highest bit: x = 13 with byte0 = 1 gives bx = 5 and
                // the mask 0x04 in byte 0.
                const auto bit = static_cast<uint8_t>(0x80 >> (bx % 8));
                // The test for zero keeps background from matching if a label id of the segment is
                // 0.
                if (map[x] != 0 && own(map[x]))
                    out[bx / 8] |= bit;
                else
                    out[bx / 8] &= static_cast<uint8_t>(~bit);
            }
        }
    }
    return 0;
}
}
