/*
 * Turns a rectangle of a packed one-bit page into a label map with component records, then
 * measures, filters and peels those components. NewGetLabelData2 runs the labeller and returns
 * boxes in page coordinates, while its map starts at the rectangle's corner. The border and ring
 * routines index the map directly with the box values, so normalize has to shift the boxes first
 * unless the rectangle starts at 0,0. Component arrays count from 1, whereas the CONN and DIST
 * sets built from them count from 0. A second group of helpers works on the packed bits without
 * any labels.
 */
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TextureRecords.h"
#include "tables/label/TableLabel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using LabelFn = int32_t (*)(const uint8_t*, int32_t*, void*, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t*, LB32*);

// The leftmost pixel of a byte is its highest bit, so x = 10 reads mask 0x20 of byte 1.
bool bitAt(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void setBit(uint8_t* row, int x) {
    row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

bool holds(const uint16_t* map, int mapWidth, int x, int y, uint16_t label) {
    return map[size_t(y) * size_t(mapWidth) + size_t(x)] == label;
}

} // namespace

GR_BEGIN_C

void FreeCONN(CONN_SET* set) {
    // Frees what the set holds and leaves the struct itself to the caller, emptied so that no
    // stale pointer stays in it.
    if (!set) return;
    for (int i = 0; set->items && i < set->count; ++i)
        freeEx(set->items[i].points);
    freeEx(set->items);
    set->items = nullptr;
    set->count = 0;
}

// Unlike the set functions this releases the struct too, so points has to go first, while config
// can still be read.
void FreeCONFIG(CONFIG* config) {
    if (!config) return;
    freeEx(config->points);
    freeEx(config);
}

void FreeDIST(DIST_SET* set) {
    if (!set) return;
    // A component without a ring has a null config, which FreeCONFIG skips.
    for (int i = 0; set->items && i < set->count; ++i)
        FreeCONFIG(set->items[i].config);
    freeEx(set->items);
    set->items = nullptr;
    set->count = 0;
}

// The array is released along with its members, and the caller's own pointer is not reset, so it
// must not be used afterwards.
void FreeGroups(TEXTURE_GROUP* groups, int32_t count) {
    for (int i = 0; groups && i < count; ++i)
        freeEx(groups[i].members);
    freeEx(groups);
}

// Orders by left edge, then top, right, bottom and pixel count. The label is not compared, so two
// records that differ only in label count as equal.
int compare_xaxis(const void* pa, const void* pb) {
    const auto* a = static_cast<const TEXTURE_COMP*>(pa);
    const auto* b = static_cast<const TEXTURE_COMP*>(pb);
    const int ka[] = {a->xs, a->ys, a->xe, a->ye, a->pixels};
    const int kb[] = {b->xs, b->ys, b->xe, b->ye, b->pixels};
    for (int i = 0; i < 5; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    return 0;
}

// Looks the labeller up by name at each call. When the library or its entry point is missing, it
// returns before count is written; with no component found, count is set and the result is
// LB_NOLABEL.
int texture_label(const uint8_t* bits, int width, void*, int32_t* map, void* work, int* count, LB32* table,
                  const TEXTURE_RECT* rect) {
    HMODULE module = LoadLibrary("libm7awztbl.a");
    const auto label =
        module ? glyphread::compat::fromFarProc<LabelFn>(GetProcAddress(module, "newlb_xy2_api")) : nullptr;
    if (module) FreeLibrary(module);
    if (!label) return TEXTURE_ERR_LABELLER;
    int32_t n = 0;
    label(bits, map, work, width, rect->xs, rect->ys, rect->xe, rect->ye, &n, table);
    *count = n;
    return n <= 0 ? LB_NOLABEL : 0;
}

// Outputs are cleared first and set only at the end, so every failure leaves null pointers and a
// zero count. On success the caller owns the map and the records and releases them with freeEx.
int NewGetLabelData2(const uint8_t* bits, int width, int rows, int, const TEXTURE_RECT* rect, uint16_t** map,
                     TEXTURE_COMP** comps, int* count) {
    *map = nullptr;
    *comps = nullptr;
    *count = 0;
    // The rectangle's ends are inclusive, hence xe equal to width is already outside.
    if (!bits || rect->xs > rect->xe || rect->ys > rect->ye || rect->xe >= width || rect->ye >= rows)
        return LB_NOLABEL;
    const size_t w = size_t(rect->xe - rect->xs + 1), h = size_t(rect->ye - rect->ys + 1);
    auto* table = static_cast<LB32*>(GR_CALLOC(glyphread::tables::kLbTableRecords + 1, sizeof(LB32)));
    auto* wide = static_cast<int32_t*>(GR_CALLOC((w + 80) * (h + 10), sizeof(int32_t)));
    void* work = GR_CALLOC(glyphread::tables::kLbWorkBytes, 1);
    // The scratch blocks come from GR_CALLOC and go back through GR_FREE, while the returned ones
    // belong to callocEx and freeEx; the two pairs must not be mixed.
    auto release = [&] {
        GR_FREE(table);
        GR_FREE(wide);
        GR_FREE(work);
    };
    if (!table || !wide || !work) {
        release();
        return LB_NOMEMORY;
    }
    int n = 0;
    int rc = texture_label(bits, width, nullptr, wide, work, &n, table, rect);
    // Labels are narrowed to 16 bits below, so a larger count is refused. The caller sees the same
    // code as for a rectangle without components.
    if (rc == 0 && n > 0xFFFD) rc = LB_NOLABEL;
    if (rc) {
        release();
        return rc;
    }
    auto* labels = static_cast<uint16_t*>(callocEx(w * h, sizeof(uint16_t)));
    // One record more than n, because entry 0 stays unused and the labels start at 1.
    auto* records = static_cast<TEXTURE_COMP*>(callocEx(size_t(n) + 1, sizeof(TEXTURE_COMP)));
    if (!labels || !records) {
        freeEx(labels);
        freeEx(records);
        release();
        return LB_NOMEMORY;
    }
    // Only the first w * h cells of the larger scratch map are taken, as rows of exactly w cells.
    for (size_t i = 0; i < w * h; ++i)
        labels[i] = uint16_t(wide[i]);
    for (int i = 1; i <= n; ++i)
        records[i] = TEXTURE_COMP{uint16_t(table[i].number), uint16_t(table[i].xs), uint16_t(table[i].ys),
                                  uint16_t(table[i].xe),     uint16_t(table[i].ye), 0};
    release();
    // The record boxes still hold page coordinates here, which is what computepixel expects.
    computepixel(labels, records, n, rect);
    *map = labels;
    *comps = records;
    *count = n;
    return 0;
}

int NewGetLabelData(const uint8_t* bits, int width, int rows, const TEXTURE_RECT* rect, uint16_t** map,
                    TEXTURE_COMP** comps, int* count) {
    return NewGetLabelData2(bits, width, rows, (width + 7) / 8, rect, map, comps, count);
}

// Fills pixels by scanning each box for the component's own label, so pixels of a neighbour
// reaching into the box are not counted. Boxes are in page coordinates and are shifted by the
// rectangle's corner for the map lookup; running this after normalize would shift them twice.
void computepixel(const uint16_t* map, TEXTURE_COMP* comps, int count, const TEXTURE_RECT* rect) {
    const int w = rect->xe - rect->xs + 1;
    for (int i = 1; i <= count; ++i) {
        TEXTURE_COMP& c = comps[i];
        int32_t n = 0;
        for (int y = c.ys; y <= c.ye; ++y)
            for (int x = c.xs; x <= c.xe; ++x)
                n += holds(map, w, x - rect->xs, y - rect->ys, c.label);
        c.pixels = n;
    }
}

// Moves the boxes to an origin at xs, ys. Applied a second time it would shift again, and a box
// left of or above the origin would wrap around in 16 bits.
void normalize(TEXTURE_COMP* comps, int count, int xs, int ys) {
    for (int i = 1; i <= count; ++i) {
        comps[i].xs = uint16_t(comps[i].xs - xs);
        comps[i].xe = uint16_t(comps[i].xe - xs);
        comps[i].ys = uint16_t(comps[i].ys - ys);
        comps[i].ye = uint16_t(comps[i].ye - ys);
    }
}

// The start values are the extremes of a 16-bit coordinate, so any component replaces them. With
// no components the result stays inverted, with minimum 0xFFFF and maximum 0.
void EvaluateSize(const TEXTURE_COMP* comps, int count, int* xmin, int* ymin, int* xmax, int* ymax) {
    *xmin = *ymin = 0xFFFF;
    *xmax = *ymax = 0;
    for (int i = 1; i <= count; ++i) {
        *xmin = std::min<int>(*xmin, comps[i].xs);
        *ymin = std::min<int>(*ymin, comps[i].ys);
        *xmax = std::max<int>(*xmax, comps[i].xe);
        *ymax = std::max<int>(*ymax, comps[i].ye);
    }
}

// Drops the components near the two long sides of the line, then applies the size window to the
// rest. If the second step runs out of memory, comps and count still describe the valid list left
// by the first.
int RestrictBySize2(TEXTURE_COMP** comps, int* count, int t, int vertical, int xmin, int ymin, int xmax,
                    int ymax) {
    if (!comps || !*comps || !count) return 0;
    auto* inside = static_cast<TEXTURE_COMP*>(callocEx(size_t(*count) + 1, sizeof(TEXTURE_COMP)));
    if (!inside) return TEXTURE_ERR_MEMORY;
    int n = 0;
    for (int i = 1; i <= *count; ++i) {
        const TEXTURE_COMP& c = (*comps)[i];
        // With xmin 10 and xmax 50 a component on a vertical line has to lie within 12..48.
        const bool in = vertical ? xmin + 1 < c.xs && c.xe < xmax - 1 : ymin + 1 < c.ys && c.ye < ymax - 1;
        if (in) inside[++n] = c;
    }
    freeEx(*comps);
    *comps = inside;
    *count = n;
    return RestrictBySize(comps, count, t, vertical);
}

// Tells whether a pixel of the component is on its border, looking at the four direct neighbours.
// The caller must have checked that x, y carries the label.
int investigate4new(const uint16_t* map, int mapWidth, const TEXTURE_COMP* box, int x, int y) {
    // Pixels on the box edge are border by definition, and returning here also keeps the neighbour
    // lookups below inside the box.
    if (x == box->xs || x == box->xe || y == box->ys || y == box->ye) return 1;
    const uint16_t l = box->label;
    return !holds(map, mapWidth, x, y - 1, l) || !holds(map, mapWidth, x, y + 1, l) ||
           !holds(map, mapWidth, x - 1, y, l) || !holds(map, mapWidth, x + 1, y, l);
}

// Lists each component's pixels row by row and counts those on the border; a solid 3 x 3 block
// gives 9 pixels and 8 border pixels. The set is handed over only when complete, so on failure out
// stays empty.
int DistanceTransformation2(const uint16_t* map, int mapWidth, const TEXTURE_COMP* comps, int count,
                            CONN_SET* out) {
    out->count = 0;
    out->items = nullptr;
    if (count <= 0) return 0;
    auto* items = static_cast<CONN*>(callocEx(size_t(count), sizeof(CONN)));
    if (!items) return TEXTURE_ERR_MEMORY;
    CONN_SET set{count, items};
    for (int i = 0; i < count; ++i) {
        const TEXTURE_COMP& c = comps[i + 1];
        CONN& k = items[i];
        k.label = c.label;
        // Counting comes first so that the point list can be allocated at its exact size. The sum
        // starts from the zeroes of the fresh block.
        for (int y = c.ys; y <= c.ye; ++y)
            for (int x = c.xs; x <= c.xe; ++x)
                k.pixels += holds(map, mapWidth, x, y, c.label);
        if (k.pixels &&
            !(k.points = static_cast<TEXTURE_POINT*>(callocEx(size_t(k.pixels), sizeof(TEXTURE_POINT))))) {
            // Entries not reached yet are still zero, so the partly built set can be released as a
            // whole.
            FreeCONN(&set);
            return TEXTURE_ERR_MEMORY;
        }
        int n = 0;
        for (int y = c.ys; y <= c.ye; ++y)
            for (int x = c.xs; x <= c.xe; ++x)
                if (holds(map, mapWidth, x, y, c.label)) {
                    k.points[n++] = TEXTURE_POINT{x, y};
                    k.border += investigate4new(map, mapWidth, &c, x, y);
                }
    }
    *out = set;
    return 0;
}

// Collects for each component the pixels around it that lie within its box. A solid 3 x 3 block
// has none, a 3 x 3 frame has its one hole pixel.
int ImageExpansion(const uint16_t* map, int mapWidth, const TEXTURE_COMP* comps, int count, DIST_SET* out) {
    out->count = 0;
    out->items = nullptr;
    if (count <= 0) return 0;
    auto* items = static_cast<DIST*>(callocEx(size_t(count), sizeof(DIST)));
    if (!items) return TEXTURE_ERR_MEMORY;
    DIST_SET set{count, items};
    for (int i = 0; i < count; ++i) {
        const TEXTURE_COMP& c = comps[i + 1];
        // True for a pixel not in the component that touches it on any of eight sides, diagonals
        // included. Neighbours outside the box are ignored, which keeps the lookups within the
        // map.
        auto ring = [&](int x, int y) {
            if (holds(map, mapWidth, x, y, c.label)) return false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx || dy) && nx >= c.xs && nx <= c.xe && ny >= c.ys && ny <= c.ye &&
                        holds(map, mapWidth, nx, ny, c.label))
                        return true;
                }
            return false;
        };
        int n = 0;
        for (int y = c.ys; y <= c.ye; ++y)
            for (int x = c.xs; x <= c.xe; ++x)
                n += ring(x, y);
        // Such a component keeps a null config and a zero lists, so readers of the set must allow
        // for that.
        if (n == 0) continue;
        auto* config = static_cast<CONFIG*>(callocEx(1, sizeof(CONFIG)));
        auto* points =
            config ? static_cast<TEXTURE_POINT*>(callocEx(size_t(n), sizeof(TEXTURE_POINT))) : nullptr;
        if (!points) {
            // The new config is not in the set yet, so FreeDIST would not reach it.
            freeEx(config);
            FreeDIST(&set);
            return TEXTURE_ERR_MEMORY;
        }
        config->points = points;
        for (int y = c.ys; y <= c.ye; ++y)
            for (int x = c.xs; x <= c.xe; ++x)
                if (ring(x, y)) points[config->count++] = TEXTURE_POINT{x, y};
        items[i].config = config;
        items[i].lists = 1;
    }
    *out = set;
    return 0;
}

// Gives every component an empty config with no points, so here config is never null after
// success, unlike in ImageExpansion.
int ZeroMETA(int count, DIST_SET* out) {
    out->count = 0;
    out->items = nullptr;
    if (count <= 0) return 0;
    auto* items = static_cast<DIST*>(callocEx(size_t(count), sizeof(DIST)));
    if (!items) return TEXTURE_ERR_MEMORY;
    DIST_SET set{count, items};
    for (int i = 0; i < count; ++i)
        if (!(items[i].config = static_cast<CONFIG*>(callocEx(1, sizeof(CONFIG))))) {
            FreeDIST(&set);
            return TEXTURE_ERR_MEMORY;
        }
    *out = set;
    return 0;
}

// Peels one border layer off the component: returns its pixels as a list and clears them in the
// map. A solid 3 x 3 block yields 8, then 1, then 0 on repeated calls with the same box. Out of
// memory gives -1 with the map untouched. The caller owns the list.
int search_border(uint16_t* map, int mapWidth, const TEXTURE_COMP* c, TEXTURE_POINT** points) {
    *points = nullptr;
    int n = 0;
    for (int y = c->ys; y <= c->ye; ++y)
        for (int x = c->xs; x <= c->xe; ++x)
            n += holds(map, mapWidth, x, y, c->label) && investigate4new(map, mapWidth, c, x, y);
    if (n == 0) return 0;
    auto* list = static_cast<TEXTURE_POINT*>(callocEx(size_t(n), sizeof(TEXTURE_POINT)));
    if (!list) return -1;
    int k = 0;
    for (int y = c->ys; y <= c->ye; ++y)
        for (int x = c->xs; x <= c->xe; ++x)
            if (holds(map, mapWidth, x, y, c->label) && investigate4new(map, mapWidth, c, x, y))
                list[k++] = TEXTURE_POINT{x, y};
    // Clearing waits until the scans are done; done during them, it would turn inner pixels into
    // border pixels.
    for (int i = 0; i < k; ++i)
        map[size_t(list[i].y) * size_t(mapWidth) + size_t(list[i].x)] = 0;
    *points = list;
    return k;
}

// Copies the rectangle as whole bytes without shifting, so page column x is found at x - 8 * (xs /
// 8) in the buffer. The rectangle must lie within the page, as nothing is checked here.
uint8_t* BuffRectangle(const uint8_t* bits, int width, int xs, int ys, int xe, int ye) {
    const int pageBytes = (width + 7) / 8, first = xs / 8, bytes = xe / 8 - first + 1, h = ye - ys + 1;
    auto* buffer = static_cast<uint8_t*>(callocEx(size_t(bytes) * size_t(h), 1));
    if (!buffer) return nullptr;
    // For xs = 10 and xe = 20 the two bytes get the masks 0x3F and 0xF8. When the row is a single
    // byte, both masks apply to it.
    const uint8_t head = uint8_t(0xFF >> (xs % 8)), tail = uint8_t(0xFF << (7 - xe % 8));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = buffer + size_t(y) * size_t(bytes);
        std::memcpy(row, bits + size_t(ys + y) * size_t(pageBytes) + first, size_t(bytes));
        row[0] &= head;
        row[bytes - 1] &= tail;
    }
    return buffer;
}

// Shrinks the black area by one pixel when mode is nonzero and grows it when mode is 0, using the
// four direct neighbours. Works in place and changes only bits within the rectangle.
int Contraction(uint8_t* buffer, int rowBytes, int xs, int ys, int xe, int ye, int mode) {
    if (xs > xe || ys > ye) return 0;
    const size_t rows = size_t(ye + 1);
    // Neighbours must be read from an unchanged copy, or pixels already rewritten would spread
    // their result along the scan.
    auto* source = static_cast<uint8_t*>(callocEx(rows * size_t(rowBytes), 1));
    if (!source) return TEXTURE_ERR_MEMORY;
    std::memcpy(source, buffer, rows * size_t(rowBytes));
    auto at = [&](int x, int y) {
        // Outside the rectangle the nearest edge pixel is repeated, so a fully black rectangle
        // does not shrink from its sides.
        x = std::clamp(x, xs, xe);
        y = std::clamp(y, ys, ye);
        return bitAt(source + size_t(y) * size_t(rowBytes), x);
    };
    for (int y = ys; y <= ye; ++y) {
        uint8_t* row = buffer + size_t(y) * size_t(rowBytes);
        for (int x = xs; x <= xe; ++x) {
            const bool c = at(x, y), u = at(x, y - 1), d = at(x, y + 1), l = at(x - 1, y), r = at(x + 1, y);
            const bool black = mode ? c && u && d && l && r : c || u || d || l || r;
            if (black)
                setBit(row, x);
            else
                row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
        }
    }
    freeEx(source);
    return 0;
}

// Returns 1 when the pixel has the given value and a direct neighbour differs. Positions outside
// the image are skipped, so the image edge alone does not make a border, in contrast to
// investigate4new.
int look_around(const uint8_t* bits, int bytesPerRow, int rows, int value, int x, int y) {
    // The row width is taken from the bytes, so padding bits at the row end take part as pixels.
    const int width = bytesPerRow * 8;
    auto pixel = [&](int px, int py) { return int(bitAt(bits + size_t(py) * size_t(bytesPerRow), px)); };
    if (pixel(x, y) != value) return 0;
    const int dx[] = {0, 0, -1, 1}, dy[] = {-1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (nx >= 0 && nx < width && ny >= 0 && ny < rows && pixel(nx, ny) != value) return 1;
    }
    return 0;
}

int shirokuro(const uint8_t* bits, int bytesPerRow, int x, int y) {
    return bitAt(bits + size_t(y) * size_t(bytesPerRow), x);
}

// Splits a byte into two four-bit indexes: a gathers bits 7, 6, 3 and 2, b gathers bits 5, 4, 1
// and 0. For 0x84 a gets 6 and b gets 0. Both arrays need 256 entries.
void tx_mk_table(uint8_t* a, uint8_t* b) {
    for (int i = 0; i < 256; ++i) {
        a[i] = uint8_t((i & 8) | ((i >> 5) & 4) | ((i >> 6) & 1) | ((i >> 1) & 2));
        b[i] = uint8_t(((i >> 3) & 4) | ((i >> 4) & 1) | ((i & 1) << 1) | ((i << 2) & 8));
    }
    // These bytes get codes from 16 up in a, beyond the 0..15 of the loop, so they stay
    // distinguishable. They must be written after the loop, which would overwrite them.
    const int fixed[][2] = {{0, 16},   {255, 17}, {127, 18}, {63, 19},  {31, 20}, {15, 21}, {7, 22},
                            {240, 23}, {136, 24}, {204, 25}, {238, 26}, {17, 27}, {51, 28}, {119, 29}};
    for (const auto& f : fixed)
        a[f[0]] = uint8_t(f[1]);
}

GR_END_C
