/*
 * Shortens rectangles too long for one character and adds rectangles for the parts cut off.
 * divide_contact works on its own sorted copy of the line's records, projects the ink of a
 * selected rectangle into `counters`, has cut points searched and passes them to cut_long_rect.
 * That function shortens the record in place and writes the further parts to a side array, so
 * indexes into the line's array stay valid during the loop. The two arrays are merged and sorted
 * only afterwards.
 */
#include "segment/Cutting.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "segment/CutPoints.h"

#include <algorithm>
#include <cstring>

namespace {

// Work arrays of one call, released together.
struct Work {
    int16_t* boxes = nullptr;
    int16_t* indexes = nullptr;
    SepPoint* points = nullptr;
    RECT_NODE* pieces = nullptr;
    int16_t* arrays[4] = {};
    ~Work() {
        GR_FREE(boxes);
        GR_FREE(indexes);
        GR_FREE(points);
        GR_FREE(pieces);
        for (int16_t* a : arrays)
            GR_FREE(a);
    }
};

// A count of zero still requests one element, so callers can read null as out of memory.
template <typename T> T* allocate(int64_t n) {
    return static_cast<T*>(GR_CALLOC(static_cast<size_t>(std::max<int64_t>(n, 1)), sizeof(T)));
}

// Copies `count` records into a new array sorted along the line and linked in order.
RECT_NODE* sortedCopy(const RECT_NODE* a, int32_t na, const RECT_NODE* b, int32_t nb, bool vertical) {
    RECT_NODE* out = allocate<RECT_NODE>(na + nb);
    if (!out) return nullptr;
    if (na > 0) std::memcpy(out, a, sizeof(RECT_NODE) * static_cast<size_t>(na));
    if (nb > 0) std::memcpy(out + na, b, sizeof(RECT_NODE) * static_cast<size_t>(nb));
    int32_t error = 0;
    sort_rects_kai(out, vertical ? 1 : 0, na + nb, &error);
    return out;
}

int32_t listCount(const RECT_NODE* r) {
    int32_t n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

} // namespace

extern "C" {

int32_t new_yzahyou(const uint8_t* image, int32_t width, int32_t y, int32_t h, int32_t* topOffset,
                    int32_t* bottomOffset, const RECT_NODE* rect) {
    *topOffset = 0;
    *bottomOffset = 0;
    // An empty range or rectangle is a success with both offsets zero, so trimming leaves its rows
    // as they are.
    if (h <= 0 || rect->width <= 0) return 0;
    auto* rows = allocate<uint16_t>(h);
    if (!rows) return 1;
    PixelHistY(image, width, y + h, (width + 7) / 8, rect->x, y, rect->x + rect->width - 1, y + h - 1, rows);
    int32_t first = 0;
    while (first < h && rows[first] == 0)
        ++first;
    if (first < h) {
        // An inked row is known to exist here, so the backward scan needs no lower bound. With h =
        // 10 and ink in rows 2 to 6 the offsets become 2 and 3.
        int32_t last = h - 1;
        while (rows[last] == 0)
            --last;
        *topOffset = first;
        *bottomOffset = h - 1 - last;
    }
    GR_FREE(rows);
    return 0;
}

int32_t cut_long_rect(RECT_NODE* longRect, const SepPoint* points, int32_t count, int32_t vertical,
                      RECT_NODE* pieces, int32_t room, const uint8_t* image, int32_t width) {
    const bool v = vertical != 0;
    auto position = [v](const SepPoint& p) { return v ? p.b : p.a; };
    // Kept from before the first cut: trim changes y and height of a part, yet the next part has
    // to be measured over the full original rows.
    const int32_t y0 = longRect->y;
    const int32_t h0 = longRect->height;
    RECT_NODE* cut = longRect;
    auto trim = [&](RECT_NODE* r) {
        int32_t top = 0, bottom = 0;
        if (new_yzahyou(image, width, y0, h0, &top, &bottom, r)) return false;
        r->y = static_cast<int16_t>(y0 + top);
        r->height = static_cast<int16_t>(h0 - bottom - top);
        return true;
    };
    int32_t made = 0;
    for (int32_t p = 0; p < count && made < room; ++p) {
        const int32_t t = position(points[p]);
        RECT_NODE& piece = pieces[made];
        piece = RECT_NODE{};
        if (v) {
            // Position t stays with the part before the cut. For y = 10, height = 60 and t = 39,
            // rest is 30: the part keeps rows 10 to 39 and the piece gets rows 40 to 69.
            const int32_t rest = cut->y + cut->height - 1 - t;
            if (rest <= 0) break;
            cut->height = static_cast<int16_t>(t - cut->y + 1);
            piece.x = cut->x;
            piece.width = cut->width;
            piece.y = static_cast<int16_t>(t + 1);
            piece.height = static_cast<int16_t>(rest);
        } else {
            const int32_t rest = cut->x + cut->width - t - 1;
            if (rest <= 0) break;
            cut->width = static_cast<int16_t>(t + 1 - cut->x);
            piece.x = static_cast<int16_t>(t + 1);
            piece.width = static_cast<int16_t>(rest);
            piece.y = cut->y;
            piece.height = cut->height;
            piece.labelCount = cut->labelCount;
            std::copy(cut->labels, cut->labels + 4, piece.labels);
            piece.extra = cut->extra;
            // The part left of the cut has its final width only now, so its ink can be measured.
            // The new piece waits until the next cut, or the end, settles its width.
            if (!trim(cut)) return -1;
        }
        ++made;
        cut = &piece;
    }
    // The last part has no following cut that would trim it. A rectangle that was not cut keeps
    // its rows.
    if (!v && cut != longRect && !trim(cut)) return -1;
    return made;
}

int32_t divide_contact(TEXT_LINE* line, int32_t vertical, int32_t, const int16_t* heights, int32_t group,
                       const uint8_t* image, int32_t width, int32_t height, uint16_t* counters) {
    const bool v = vertical != 0;
    const int32_t c = std::max<int32_t>(heights[group], 5);
    const int32_t lineLength = v ? line->bottom - line->top + 1 : line->right - line->left + 1;
    const int32_t count = listCount(line->rects);
    const int32_t minPiece = c - 5 * c / 77 - 3;
    // Sizes the selection arrays from the line's length. With c = 40, minPiece is 40 - 2 - 3 = 35,
    // so a line of 700 pixels with 12 rectangles gets 20 + 12 + 1 = 33 entries.
    const int64_t room = static_cast<int64_t>(std::max(lineLength, 0)) / std::max(minPiece, 1) + count + 1;
    const int32_t pieceRoom = std::max(lineLength, 1);
    Work w;
    w.boxes = allocate<int16_t>(4 * room);
    w.indexes = allocate<int16_t>(room);
    w.points = allocate<SepPoint>(std::max<int64_t>(room, kMaxSepPoints));
    w.pieces = allocate<RECT_NODE>(pieceRoom);
    for (int16_t*& a : w.arrays)
        a = allocate<int16_t>(count);
    if (!w.boxes || !w.indexes || !w.points || !w.pieces || !w.arrays[0] || !w.arrays[1] || !w.arrays[2] ||
        !w.arrays[3])
        return 1;

    // The line's own records, sorted along the line.
    RECT_NODE* rects = allocate<RECT_NODE>(count);
    if (!rects) return 1;
    int32_t i = 0;
    for (const RECT_NODE* r = line->rects; r; r = r->next)
        rects[i++] = *r;
    // The head is freed as one block, so the incoming records must lie in one array that starts at
    // it. They have been copied by now.
    GR_FREE(line->rects);
    int32_t error = 0;
    // Records are reached below as rects[index] with indexes in line order, so the array itself
    // has to be sorted, not just its links.
    line->rects = sort_rects_kai(rects, v ? 1 : 0, count, &error);
    line->count = static_cast<int16_t>(count);

    int16_t* end = w.arrays[0];
    int16_t* crossStart = w.arrays[1];
    int16_t* length = w.arrays[2];
    int16_t* crossEnd = w.arrays[3];
    // Filled before any cut, so while a later rectangle is searched the arrays still give the
    // original extents of those already shortened.
    if (v)
        keep_lower_line(line, end, crossStart, length, crossEnd);
    else
        keep_left_line(line, end, crossStart, length, crossEnd);
    const int32_t longCount =
        v ? select_long_rect(line, c, w.boxes, w.indexes) : select_long_rect_H(line, c, w.boxes, w.indexes);
    const int16_t noKnownStarts[1] = {0};
    int32_t pieces = 0;
    for (int32_t n = 0; n < longCount; ++n) {
        RECT_NODE& longRect = rects[w.indexes[n]];
        const int32_t along = v ? longRect.height : longRect.width;
        std::fill(counters, counters + std::max(along, 0), 0);
        const int16_t* box = w.boxes + 4 * n;
        if (v)
            PixelHistY(image, width, height, (width + 7) / 8, box[0], box[1], box[2], box[3], counters);
        else
            PixelHistX(image, width, height, (width + 7) / 8, box[0], box[1], box[2], box[3], counters);
        const int32_t found = v ? discv_sep_point1(line, counters, w.points, w.indexes[n], c, count, end,
                                                   crossStart, length, crossEnd, noKnownStarts)
                                : discv_sep_point1_H(line, counters, w.points, w.indexes[n], c, count, end,
                                                     crossStart, length, crossEnd, noKnownStarts);
        auto position = [v](const SepPoint& p) { return v ? p.b : p.a; };
        // cut_long_rect walks the points away from the rectangle's start and needs them ascending
        // along the line.
        std::sort(w.points, w.points + found,
                  [&](const SepPoint& a, const SepPoint& b) { return position(a) < position(b); });
        const int32_t made = cut_long_rect(&longRect, w.points, found, v ? 1 : 0, w.pieces + pieces,
                                           pieceRoom - pieces, image, width);
        if (made < 0) return 1;
        pieces += made;
    }

    RECT_NODE* all = sortedCopy(rects, count, w.pieces, pieces, v);
    if (!all) return 1;
    GR_FREE(line->rects);
    line->rects = all;
    line->count = static_cast<int16_t>(count + pieces);
    return 0;
}
}
