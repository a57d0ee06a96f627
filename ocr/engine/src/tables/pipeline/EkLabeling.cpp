// Label maps of the ruled-line stages. Joins are recorded in the label table while a map is built
// and written back to the map once per maintenance pass, only for cells whose value can have changed.
#include "tables/pipeline/EkLabeling.h"

#include "glyphread/Memory.h"
#include "tables/TableSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Capacity of the first table. Later growth doubles it, so the sizes run 500, 1000, 2000 unless a
// larger id is asked for.
constexpr int32_t kFirstCapacity = 500;

// Visits every map cell inside the area.
template <class F> void forAreaCells(EK_LABEL_INFO* info, F f) {
    // f gets a reference to the cell, so the passes below rewrite ids in place. Right and bottom
    // are inclusive and cut to the map size; cells outside the area keep their value.
    if (!info->map) return;
    const VUMOOCR_AREA_SEL& a = info->area;
    const int x1 = std::min<int>(a.right, info->width - 1), y1 = std::min<int>(a.bottom, info->height - 1);
    for (int y = a.top; y <= y1; ++y) {
        int32_t* row = info->map + ptrdiff_t(y) * info->width;
        for (int x = a.left; x <= x1; ++x)
            f(row[x]);
    }
}

// Ids count from 1 and id v lives in labels[v - 1]. Unlabelled cells (0) and excluded cells (-1)
// both fail here, so callers can index the table straight after the test.
bool validId(const EK_LABEL_INFO* info, int32_t v) {
    return v > 0 && v <= info->count && v <= info->capacity;
}

// Recounts a label's pixels and box from the map. It scans only the old box, so the box can shrink
// but not grow, and the stored box must already cover all the label's cells.
void resetLabelArea(EK_LABEL_INFO* info, int32_t id) {
    EK_LABEL& l = info->labels[id - 1];
    if (l.pixels <= 0 || !info->map) return;
    int n = 0, x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    const int bx0 = std::max(l.x0, 0), by0 = std::max(l.y0, 0);
    const int bx1 = std::min(l.x1, info->width - 1), by1 = std::min(l.y1, info->height - 1);
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x)
            if (info->map[ptrdiff_t(y) * info->width + x] == id) {
                if (n == 0) {
                    x0 = x1 = x;
                    y0 = y1 = y;
                } else {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
                ++n;
            }
    l.pixels = n;
    // With no cell left the count becomes 0 and the old box stays as it was.
    if (n > 0) {
        l.x0 = x0;
        l.y0 = y0;
        l.x1 = x1;
        l.y1 = y1;
    }
}

int32_t growTable(EK_LABEL_INFO* info, int32_t id) {
    const int32_t grown = info->capacity == 0 ? kFirstCapacity : 2 * info->capacity;
    // A capacity of 500 becomes 1000 when id 501 arrives, but 1200 when id 1200 does.
    const int32_t cap = std::max(id, grown);
    const int32_t limit = glyphread::tables::iTbl_LabelMaxCount;
    // A limit of zero or less means no limit. The test is made on the new capacity, before the
    // table is touched.
    if (limit > 0 && limit < cap) return 8;
    // The result goes to a local first: when memory runs out the old table is still valid and
    // still owned by info.
    auto* p = static_cast<EK_LABEL*>(GR_REALLOC(info->labels, sizeof(EK_LABEL) * size_t(cap)));
    if (!p) return 1;
    // The added records must be zero, because EkAddLabelId takes a pixel count of 0 as the sign of
    // a new label.
    std::memset(p + info->capacity, 0, sizeof(EK_LABEL) * size_t(cap - info->capacity));
    info->labels = p;
    info->capacity = cap;
    return 0;
}

// The root a record's id leads to (a value that names itself, or one that is not positive).
int32_t rootOf(const EK_LABEL_INFO* info, int32_t v) {
    // With record 5 naming 3 and record 3 naming itself, id 5 leads to 3. A negative id ends the
    // walk and is returned, so a label joined to a deleted one counts as deleted too. The guard
    // ends the walk if the records form a loop.
    for (int guard = 0; v > 0 && v <= info->capacity && guard <= info->capacity; ++guard) {
        const int32_t next = info->labels[v - 1].id;
        if (next == v) return v;
        v = next;
    }
    return v;
}

} // namespace

extern "C" {

int32_t EkInitLabelInfo(EK_LABEL_INFO* info, int32_t width, int32_t height, const VUMOOCR_AREA_SEL* area) {
    if (!info) return 2;
    // The old buffers are released before the size is checked, so a rejected size also leaves an
    // empty record. The pointers in info must therefore be null or owned by it on entry.
    EkFreeLabelInfo(info);
    if (width <= 0 || height <= 0) return 2;
    info->width = width;
    info->height = height;
    info->map = static_cast<int32_t*>(GR_CALLOC(size_t(width) * height, sizeof(int32_t)));
    if (!info->map) {
        std::memset(info, 0, sizeof *info);
        return 1;
    }
    if (!area) {
        info->area = {0, 0, uint16_t(width - 1), uint16_t(height - 1)};
        return 0;
    }
    VUMOOCR_AREA_SEL a = *area;
    a.right = uint16_t(std::min<int>(a.right, width - 1));
    a.bottom = uint16_t(std::min<int>(a.bottom, height - 1));
    info->area = a;
    // Cells inside stay 0 from the zeroed allocation, which means free to label; -1 is neither
    // free nor an id.
    for (int y = 0; y < height; ++y) {
        int32_t* row = info->map + ptrdiff_t(y) * width;
        for (int x = 0; x < width; ++x)
            if (y < a.top || y > a.bottom || x < a.left || x > a.right) row[x] = -1;
    }
    return 0;
}

void EkFreeLabelInfo(EK_LABEL_INFO* info) {
    if (!info) return;
    if (info->map) GR_FREE(info->map);
    if (info->labels) GR_FREE(info->labels);
    // Clearing the pointers makes a second call harmless.
    std::memset(info, 0, sizeof *info);
}

int32_t EkAddLabelId(EK_LABEL_INFO* info, int32_t* cell, int32_t x, int32_t y, int32_t /*ignored*/,
                     int32_t id, int32_t cls, int32_t recount) {
    if (!info || !cell) return 2;
    const int32_t old = *cell;
    if (old == id) return 0;
    *cell = id;
    // The cell already holds the new id when the table grows. After a failure it may name an id
    // with no record, which is why EkLabelingBin frees the whole record then.
    if (id > info->capacity) {
        const int32_t rc = growTable(info, id);
        if (rc != 0) return rc;
    }
    // count is the highest id used, not the number of live labels; gaps remain until EkGcLabelId
    // closes them.
    info->count = std::max(info->count, id);
    if (id > 0) {
        EK_LABEL& l = info->labels[id - 1];
        // Only the first pixel sets class and id. Later pixels leave both alone, so a join already
        // written into id survives.
        if (l.pixels++ == 0) {
            l.x0 = l.x1 = x;
            l.y0 = l.y1 = y;
            l.cls = cls;
            l.id = id;
        } else {
            l.x0 = std::min(l.x0, x);
            l.x1 = std::max(l.x1, x);
            l.y0 = std::min(l.y0, y);
            l.y1 = std::max(l.y1, y);
        }
    }
    // The pixel leaves its former label. Without recount only the pixel count drops and the box
    // may stay too wide; with it, the box is measured again, and the cell no longer counts because
    // it was overwritten above.
    if (old > 0 && old <= info->capacity) {
        EK_LABEL& o = info->labels[old - 1];
        if (o.pixels > 1) {
            --o.pixels;
            if (recount) resetLabelArea(info, old);
        } else {
            o.pixels = 0;
        }
        // An emptied record gets id 0, which EkGcLabelId treats as dropped.
        if (o.pixels <= 0) o = EK_LABEL{};
    }
    return 0;
}

// Resolves each record to its root, rewrites the map, then folds the joined records into their
// roots. If 3 names 2 and 2 names 1, cells of 2 and 3 become 1, and record 1 takes their pixels
// and the union of the boxes.
void EkMergeLabelId(EK_LABEL_INFO* info) {
    if (!info || !info->labels) return;
    const int n = info->count;
    int d = -1;
    for (int i = 0; i < n; ++i) {
        EK_LABEL& l = info->labels[i];
        l.id = rootOf(info, l.id);
        // d is the index of the first record that does not name itself. With d = 2 that is id 3,
        // so cells holding 1 or 2 need no lookup.
        if (d < 0 && l.id != i + 1) d = i;
    }
    if (d < 0) return;
    forAreaCells(info, [&](int32_t& v) {
        if (v > d && v <= n) {
            const int32_t to = info->labels[v - 1].id;
            // Cells of deleted labels keep their id here; EkGcLabelId sets them to 0.
            if (to > 0) v = to;
        }
    });
    for (int i = 0; i < n; ++i) {
        EK_LABEL& l = info->labels[i];
        if (l.id > 0 && l.id != i + 1 && l.id <= n) {
            EK_LABEL& r = info->labels[l.id - 1];
            r.pixels += l.pixels;
            r.x0 = std::min(r.x0, l.x0);
            r.y0 = std::min(r.y0, l.y0);
            r.x1 = std::max(r.x1, l.x1);
            r.y1 = std::max(r.y1, l.y1);
            l = EK_LABEL{};
        }
    }
}

// Closes the gaps in the numbering: with id 2 dropped, ids 1, 3, 4 become 1, 2, 3. Joins must be
// resolved first, because any positive id counts as live and is overwritten with the new number.
void EkGcLabelId(EK_LABEL_INFO* info) {
    if (!info || !info->labels) return;
    const int n = info->count;
    int live = 0, p = -1;
    for (int i = 0; i < n; ++i) {
        EK_LABEL& l = info->labels[i];
        if (l.id > 0)
            l.id = ++live;
        else if (p < 0)
            p = i;
    }
    if (p < 0) return;
    // The map is rewritten while the records still sit at their old positions, since the lookup
    // goes by old id.
    forAreaCells(info, [&](int32_t& v) {
        if (v > p && v <= n) {
            const int32_t to = info->labels[v - 1].id;
            v = to > 0 ? to : 0;
        }
    });
    for (int i = 0; i < n; ++i) {
        EK_LABEL& l = info->labels[i];
        if (l.id > 0 && l.id != i + 1) {
            // The new number is never above the old one, so the target slot has already been moved
            // or cleared. Going upwards therefore overwrites no live record.
            info->labels[l.id - 1] = l;
            l = EK_LABEL{};
        } else if (l.id <= 0) {
            l = EK_LABEL{};
        }
    }
    for (int i = live; i < n; ++i)
        info->labels[i] = EK_LABEL{};
    info->count = live;
}

void EkResetLabelId(EK_LABEL_INFO* info) {
    if (!info || !info->labels) return;
    // The map and the table must agree on ids first, since only cells equal to the record's number
    // are counted.
    for (int id = 1; id <= info->count; ++id)
        resetLabelArea(info, id);
}

// Sorts the records, then renumbers cells and records by the new order. The table should have no
// gaps or open joins: each id is read as the record's own old number, and cells take positions
// while records take a running count. A null compare keeps the order.
int32_t EkSortLabel(EK_LABEL_INFO* info, EK_LABEL_COMPARE compare) {
    if (!info) return 2;
    if (!info->labels || info->count == 0) return 0;
    const int n = info->count;
    if (compare) std::qsort(info->labels, size_t(n), sizeof(EK_LABEL), compare);
    auto* table = static_cast<int32_t*>(GR_CALLOC(size_t(info->capacity) + 1, sizeof(int32_t)));
    if (!table) return 1;
    for (int i = 0; i < n; ++i) {
        const int32_t old = info->labels[i].id;
        // If the record with id 3 sorts first, table[3] is 1 and cells holding 3 become 1. The
        // extra entry lets ids index the table directly.
        if (old > 0 && old <= info->capacity) table[old] = i + 1;
    }
    forAreaCells(info, [&](int32_t& v) {
        if (v > 0) v = v <= info->capacity ? table[v] : 0;
    });
    GR_FREE(table);
    int live = 0;
    for (int i = 0; i < info->capacity; ++i)
        if (info->labels[i].id > 0) info->labels[i].id = ++live;
    return 0;
}

// Writes the roots into the map, then drops each record that is not its own root. Unlike
// EkMergeLabelId, it does not add the pixels and boxes of joined records to the root.
void EkAlignLabelId(EK_LABEL_INFO* info) {
    if (!info || !info->labels) return;
    const int n = info->count;
    int p = -1;
    for (int i = 0; i < n; ++i) {
        EK_LABEL& l = info->labels[i];
        if (l.id == i + 1) continue;
        if (p < 0) p = i;
        const int32_t root = rootOf(info, l.id);
        // Every record on the way takes the chain's end.
        for (int32_t v = l.id, guard = 0; v > 0 && v <= info->capacity && v != root && guard <= n; ++guard) {
            const int32_t next = info->labels[v - 1].id;
            info->labels[v - 1].id = root;
            v = next;
        }
        l.id = root;
    }
    if (p < 0) return;
    forAreaCells(info, [&](int32_t& v) {
        if (v > p && v <= n) {
            const int32_t to = info->labels[v - 1].id;
            v = to > 0 ? to : 0;
        }
    });
    // This has to follow the map pass, which still reads the roots from these ids. The -1 makes
    // EkGcLabelId drop the joined records and renumber the rest.
    for (int i = 0; i < n; ++i)
        if (info->labels[i].id != i + 1) info->labels[i].id = -1;
    EkGcLabelId(info);
}

int32_t EkGetNbrLabelId(EK_LABEL_INFO* info, const int32_t* cell, int32_t /*x*/, int32_t /*y*/, int32_t cls,
                        int32_t cls2, int32_t* flags, int32_t fourConnected, int32_t causal) {
    if (!info || !cell || !info->map || info->count == 0 || !info->labels) return 0;
    // The position comes from the pointer, so cell must point into info->map.
    const ptrdiff_t pos = cell - info->map;
    const int w = info->width;
    const int cx = int(pos % w), cy = int(pos / w);
    // Both tables are in row order, so their first half holds the neighbours above and to the
    // left, which a row-by-row scan has already labelled.
    static const int k8[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    static const int k4[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    const int total = fourConnected ? 4 : 8;
    const int stop = fourConnected ? 2 : 4; // the causal visit ends at the cell itself
    int32_t r = 0, f = 0;
    for (int i = 0; i < (causal ? stop : total); ++i) {
        const int dx = fourConnected ? k4[i][0] : k8[i][0], dy = fourConnected ? k4[i][1] : k8[i][1];
        const int nx = cx + dx, ny = cy + dy;
        // Without the column test a neighbour past the right edge would be read from the next row.
        if (nx < 0 || ny < 0 || nx >= w || ny >= info->height) continue;
        const int32_t v = info->map[ptrdiff_t(ny) * w + nx];
        if (!validId(info, v)) continue;
        EK_LABEL& l = info->labels[v - 1];
        const bool own = l.cls == cls;
        if (!own) {
            // A neighbour of class cls2 is accepted and its whole label changes to cls. With cls2
            // = 0 only labels of class cls count.
            if (cls2 == 0 || l.cls != cls2) continue;
            l.cls = cls;
            f |= 2;
        }
        if (r == 0) {
            r = v;
        } else if (v != r) {
            const int32_t lo = std::min(r, v), hi = std::max(r, v);
            // The id recorded for the lower label is used, not its number. If r is 5, v is 3 and
            // record 3 names 2, the result becomes 2.
            const int32_t m = info->labels[lo - 1].id;
            if (own || v < r) info->labels[hi - 1].id = m;
            r = m;
            f |= 1;
        }
    }
    // After a join r can be an id that no neighbour cell holds, so its class is set here.
    if ((f & 2) && validId(info, r)) info->labels[r - 1].cls = cls;
    if (flags) *flags = f;
    return r;
}

void EkSetNbrLabelCls(EK_LABEL_INFO* info, const int32_t* cell, int32_t /*x*/, int32_t /*y*/, int32_t cls,
                      int32_t cls2) {
    if (!info || !cell || !info->map || !info->labels) return;
    const ptrdiff_t pos = cell - info->map;
    const int w = info->width;
    const int cx = int(pos % w), cy = int(pos / w);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = cx + dx, ny = cy + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= info->height) continue;
            const int32_t v = info->map[ptrdiff_t(ny) * w + nx];
            if (!validId(info, v)) continue;
            EK_LABEL& l = info->labels[v - 1];
            // The class belongs to the record, so the change reaches the label's every pixel, not
            // just the neighbour.
            if (l.cls == cls || (cls2 != 0 && l.cls == cls2)) l.cls = cls;
        }
}

int32_t EkLabelingBin(EK_LABEL_INFO* info, int32_t width, int32_t height, const uint8_t* bits,
                      int32_t rowBytes, const VUMOOCR_AREA_SEL* area, const uint8_t* mask, uint32_t dropBits,
                      uint32_t keepBits, int32_t fourConnected, int32_t dropIsolated) {
    if (!info || !bits || width <= 0 || height <= 0) return 2;
    const VUMOOCR_AREA_SEL a =
        area ? *area : VUMOOCR_AREA_SEL{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    // The frame keeps each neighbour read below inside the image: for width 10, x runs from 1 to
    // 8.
    const int x0 = std::max<int>(a.left, 1), x1 = std::min<int>(a.right, width - 2);
    const int y0 = std::max<int>(a.top, 1), y1 = std::min<int>(a.bottom, height - 2);
    // An area less than two pixels wide or high after the cut returns before EkInitLabelInfo, so
    // info keeps what it held.
    if (x0 >= x1 || y0 >= y1) return 0;
    const VUMOOCR_AREA_SEL work{uint16_t(x0), uint16_t(y0), uint16_t(x1), uint16_t(y1)};
    int32_t rc = EkInitLabelInfo(info, width, height, &work);
    if (rc != 0) return rc;
    int32_t* map = info->map;
    if (mask) {
        // Mask values are bytes, so only the low byte of dropBits can match; when it is 0, 0x11 is
        // used.
        const uint32_t drop = (dropBits & 0xFF) == 0 ? 0x11 : dropBits;
        // Mask rows are padded to four bytes: width 10 gives 12.
        const int ms = (width + 3) / 4 * 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int32_t& c = map[ptrdiff_t(y) * width + x];
                const uint8_t m = mask[ptrdiff_t(y) * ms + x];
                if (c != -1 && (m & keepBits) == 0 && (m & drop) != 0) c = -1;
            }
    }
    // For x = 10 this reads byte 1 and shifts by 5, the third bit from the left.
    auto colour = [&](int x, int y) { return (bits[ptrdiff_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
    int32_t next = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int32_t* cell = map + ptrdiff_t(y) * width + x;
            if (*cell != 0) continue;
            const int c = colour(x, y);
            // Applies to both colours. The neighbours' colours come from the image, so masked
            // pixels count as well.
            if (dropIsolated && colour(x - 1, y) != c && colour(x + 1, y) != c && colour(x, y - 1) != c &&
                colour(x, y + 1) != c) {
                *cell = -1;
                continue;
            }
            // Just the neighbours already visited. Excluded cells hold -1 and are skipped below.
            const int32_t nb[4] = {cell[-1], cell[-width], fourConnected ? 0 : cell[-width - 1],
                                   fourConnected ? 0 : cell[-width + 1]};
            int32_t b = 0;
            for (int32_t k : nb) {
                if (k <= 0 || k > info->count || info->labels[k - 1].cls != c) continue;
                const int32_t rk = rootOf(info, k);
                if (b == 0) {
                    b = rk;
                } else if (rk != b) {
                    // Roots are joined, so no earlier join is lost.
                    const int32_t lo = std::min(b, rk), hi = std::max(b, rk);
                    // The higher root always names the lower one, so chains run downwards and
                    // cannot form a loop.
                    info->labels[hi - 1].id = lo;
                    b = lo;
                }
            }
            if (b == 0) b = ++next;
            rc = EkAddLabelId(info, cell, x, y, 0, b, c, 1);
            if (rc != 0) {
                EkFreeLabelInfo(info);
                return rc;
            }
        }
    // Merging empties the joined records and the second pass closes their gaps, so ids end as 1 to
    // count and match the record positions.
    EkMergeLabelId(info);
    EkGcLabelId(info);
    for (int i = 0; i < info->count; ++i) {
        EK_LABEL& l = info->labels[i];
        int n = 0;
        for (int y = l.y0; y <= l.y1; ++y)
            for (int x = l.x0; x <= l.x1; ++x)
                n += map[ptrdiff_t(y) * width + x] == l.id;
        l.pixels = n;
    }
    return 0;
}

namespace {
// The first differing key decides. Equal boxes put the larger pixel count first, and the id
// settles the rest, because qsort does not keep the order of equal records.
int compareKeys(const EK_LABEL& a, const EK_LABEL& b, const int32_t EK_LABEL::*const keys[4]) {
    for (int i = 0; i < 4; ++i)
        if (a.*keys[i] != b.*keys[i]) return a.*keys[i] < b.*keys[i] ? -1 : 1;
    if (a.pixels != b.pixels) return a.pixels > b.pixels ? -1 : 1;
    return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}
} // namespace

int EkCompareHorzLabel(const void* a, const void* b) {
    // Pieces with the same top and bottom come out from left to right.
    static const int32_t EK_LABEL::*const keys[4] = {&EK_LABEL::y0, &EK_LABEL::y1, &EK_LABEL::x0,
                                                     &EK_LABEL::x1};
    return compareKeys(*static_cast<const EK_LABEL*>(a), *static_cast<const EK_LABEL*>(b), keys);
}

int EkCompareVertLabel(const void* a, const void* b) {
    static const int32_t EK_LABEL::*const keys[4] = {&EK_LABEL::x0, &EK_LABEL::x1, &EK_LABEL::y0,
                                                     &EK_LABEL::y1};
    return compareKeys(*static_cast<const EK_LABEL*>(a), *static_cast<const EK_LABEL*>(b), keys);
}

} // extern "C"
