// Connected-component labelling: one run-based pass with 32-bit provisional labels and a union-find
// equivalence table whose roots are always the smallest label of their class, so that resolving the
// table in label order numbers the components by their first pixel in raster order.

#include "qv/bitmap/Label.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Run {
    int32_t s, e; // inclusive, absolute columns
    uint32_t label;
};

// Keeps a run with its row until the whole area is scanned, because a lower row may still merge
// its provisional label into a smaller one.
struct PaintRun {
    int32_t y, s, e;
    uint32_t label;
};

// Finds the black runs of one masked row held as big-endian 64-bit words (bit 63 of word 0 = column
// `origin`), the last word being a zero sentinel.
void findRuns(const uint64_t* words, int nwords, int32_t origin, std::vector<Run>& runs) {
    runs.clear();
    int idx = 0;
    uint64_t w = words[0];
    const int last = nwords - 1; // sentinel
    while (true) {
        while (w == 0) {
            if (++idx >= last) return;
            w = words[idx];
        }
        const int s = idx * 64 + __builtin_clzll(w);
        // Look for the first white bit at or after s.
        int sBit = s & 63;
        // Bits left of s are masked out so that white pixels before the run are not taken for its
        // end. With columns 3 to 5 set, s is 3, the first white bit left is 6, and the run is
        // stored as 3 to 5.
        uint64_t inv = ~words[idx] & (sBit ? (~0ULL >> sBit) : ~0ULL);
        // A run may span several words. The zero sentinel inverts to all ones, so this loop stops
        // there at the latest.
        while (inv == 0)
            inv = ~words[++idx];
        const int e = idx * 64 + __builtin_clzll(inv); // exclusive
        runs.push_back(Run{origin + s, origin + e - 1, 0});
        if (idx >= last) return;
        const int eBit = e & 63;
        w = words[idx] & (eBit ? (~0ULL >> eBit) : ~0ULL);
    }
}

// Call run() once, then resolve(). m_parent and m_boxes grow together and are both indexed by
// provisional label; slot 0 is filler, because label 0 means "none yet". The bitmap is held by
// reference and must outlive the object.
class Labeller {
public:
    Labeller(const CABitmap& bmp, const ARECT2& a, bool keepRuns)
        : m_bmp(bmp), m_a(a), m_keepRuns(keepRuns) {}

    void run() {
        const int b0 = m_a.x1 >> 3, b1 = m_a.x2 >> 3;
        const int nb = b1 - b0 + 1;
        // Data bytes rounded up to whole words, plus the sentinel: columns 5 to 70 cover 9 bytes,
        // so 2 + 1 = 3 words.
        const int nwords = (nb + 7) / 8 + 1;
        std::vector<uint8_t> bytes(static_cast<size_t>(nwords) * 8, 0);
        std::vector<uint64_t> words(static_cast<size_t>(nwords), 0);
        // The masks drop pixels outside the area that share its edge bytes. For columns 5 to 70
        // they are 0x07 and 0xFE. If the area fits in one byte, both apply to it.
        const uint8_t firstMask = static_cast<uint8_t>(0xFF >> (m_a.x1 & 7));
        const uint8_t lastMask = static_cast<uint8_t>(~(0xFF >> ((m_a.x2 & 7) + 1)));
        std::vector<Run> prev, cur;
        m_parent.assign(1, 0);
        m_boxes.assign(1, {0, 0, 0, 0});
        const int32_t origin = b0 * 8;

        for (int y = m_a.y1; y <= m_a.y2; ++y) {
            const uint8_t* src = m_bmp.row(y) + b0;
            // Only nb bytes are overwritten per row, so the padding up to the word boundary keeps
            // its initial zeros and reads as white.
            std::memcpy(bytes.data(), src, static_cast<size_t>(nb));
            bytes[0] &= firstMask;
            bytes[nb - 1] &= lastMask;
            bool any = false;
            for (int i = 0; i < nwords - 1; ++i) {
                uint64_t v;
                std::memcpy(&v, bytes.data() + static_cast<size_t>(i) * 8, 8);
                // On a little-endian host the swap moves the leftmost byte to the top, so
                // leading-zero counts become column offsets.
                words[i] = __builtin_bswap64(v);
                any |= v != 0;
            }
            if (!any) {
                // Without this, the next black row would be joined to runs it does not touch.
                prev.clear();
                continue;
            }
            findRuns(words.data(), nwords, origin, cur);
            size_t j = 0;
            for (Run& r : cur) {
                // Diagonal contact counts: for a run starting at column 10, a previous run ending
                // at 9 is kept and one ending at 8 is skipped. j stays on the first candidate
                // while k walks on, since one previous run can touch several current ones.
                while (j < prev.size() && prev[j].e < r.s - 1)
                    ++j;
                uint32_t label = 0;
                for (size_t k = j; k < prev.size() && prev[k].s <= r.e + 1; ++k) {
                    if (label == 0)
                        label = prev[k].label;
                    else
                        unite(label, prev[k].label);
                }
                if (label == 0) {
                    label = static_cast<uint32_t>(m_parent.size());
                    m_parent.push_back(label);
                    m_boxes.push_back({r.s, y, r.e, y});
                } else {
                    auto& b = m_boxes[label];
                    b[0] = std::min(b[0], r.s);
                    b[2] = std::max(b[2], r.e);
                    // Rows arrive top to bottom, so the top set at creation stays right. The box
                    // covers this provisional label alone; lbl_kousin_structRECT later joins the
                    // boxes of merged labels.
                    b[3] = y;
                }
                r.label = label;
                if (m_keepRuns) m_paint.push_back(PaintRun{y, r.s, r.e, label});
            }
            std::swap(prev, cur);
        }
    }

    uint32_t provisional() const { return static_cast<uint32_t>(m_parent.size() - 1); }

    // Resolved component number of every provisional label (index 0 unused); returns the count.
    uint32_t resolve(std::vector<uint32_t>& table) const {
        const uint32_t n = provisional();
        table.assign(n + 1, 0);
        for (uint32_t l = 1; l <= n; ++l)
            table[l] = m_parent[l] == l ? 0 : m_parent[l];
        return count_actLabel(table.data(), n);
    }

    const std::vector<std::array<int32_t, 4>>& boxes() const { return m_boxes; }
    const std::vector<PaintRun>& paint() const { return m_paint; }

private:
    uint32_t find(uint32_t l) {
        uint32_t r = l;
        while (m_parent[r] != r)
            r = m_parent[r];
        while (m_parent[l] != r) {
            const uint32_t next = m_parent[l];
            m_parent[l] = r;
            l = next;
        }
        return r;
    }
    // The larger root goes under the smaller, so a parent is never greater than its label. The
    // single upward pass in count_actLabel depends on this.
    void unite(uint32_t a, uint32_t b) {
        a = find(a);
        b = find(b);
        if (a < b)
            m_parent[b] = a;
        else if (b < a)
            m_parent[a] = b;
    }

    const CABitmap& m_bmp;
    ARECT2 m_a;
    bool m_keepRuns;
    std::vector<uint32_t> m_parent;
    std::vector<std::array<int32_t, 4>> m_boxes;
    std::vector<PaintRun> m_paint;
};

// Accepts 1-bit bitmaps only. The limit on x2 and y2 matters because the table stores corners in
// 16 bits.
bool prepareArea(const CABitmap& bmp, const ARECT2& area, ARECT2& out) {
    if (bmp.m_depth != 1 || !bmp.clipChecked(out, area)) return false;
    return out.x2 <= kAbmpMaxSide && out.y2 <= kAbmpMaxSide;
}

KRECT* buildTable(const Labeller& lab, const std::vector<uint32_t>& resolved, uint32_t count) {
    // Component numbers start at 1, hence the extra entry, which also gives a blank area a
    // non-null table. lbl_free2 releases it with std::free, so it must come from calloc or its
    // family.
    auto* rects = static_cast<KRECT*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(KRECT)));
    if (!rects) return nullptr;
    const auto& boxes = lab.boxes();
    lbl_kousin_structRECT(resolved.data(), reinterpret_cast<const int32_t(*)[4]>(boxes.data()),
                          lab.provisional(), rects, count, 1);
    std::memset(&rects[0], 0, sizeof(KRECT));
    return rects;
}

} // namespace

// Releases the table, not the LBL_DATA itself. Zeroing the struct makes a second call on it
// harmless, as std::free then gets null.
extern "C" int lbl_free2(LBL_DATA* data) {
    if (!data) return 0;
    std::free(data->rects);
    std::memset(data, 0, sizeof(LBL_DATA));
    return 0;
}

// On entry 0 marks a root and any other value is a smaller label of the same class. Going upward,
// the entry referred to is already final: 0, 0, 1, 2 for labels 1 to 4 becomes 1, 2, 1, 2, and the
// count is 2.
uint32_t count_actLabel(uint32_t* table, uint32_t n) {
    uint32_t count = 0;
    for (uint32_t l = 1; l <= n; ++l)
        table[l] = table[l] == 0 ? ++count : table[table[l]];
    return count;
}

void lbl_kousin_structRECT(const uint32_t* resolved, const int32_t (*boxes)[4], uint32_t n, KRECT* rects,
                           int64_t count, int64_t first) {
    for (int64_t i = 1; i <= count; ++i) {
        // Corners start inverted so that the first box merged replaces them, which requires left
        // and top values of at most 0x7FFF. Component i is numbered first + i - 1.
        rects[i] = KRECT{0x7FFF, 0x7FFF, 0, 0, first + i - 1, 0, 0, 0};
    }
    for (uint32_t l = 1; l <= n; ++l) {
        KRECT& r = rects[resolved[l]];
        r.x1 = static_cast<uint16_t>(std::min<int32_t>(r.x1, boxes[l][0]));
        r.y1 = static_cast<uint16_t>(std::min<int32_t>(r.y1, boxes[l][1]));
        r.x2 = static_cast<uint16_t>(std::max<int32_t>(r.x2, boxes[l][2]));
        r.y2 = static_cast<uint16_t>(std::max<int32_t>(r.y2, boxes[l][3]));
    }
}

// Gives the largest byte size of a component box stored as 1-bit rows padded to whole bytes.
// Columns 3 to 12 need (9 + 8) / 8 = 2 bytes, so five rows make 10. Without components the result
// is 0.
int64_t c_max_rect(const KRECT* rects, int64_t count) {
    int64_t best = 0;
    for (int64_t i = 1; i <= count; ++i) {
        const int64_t b =
            static_cast<int64_t>(rects[i].y2 - rects[i].y1 + 1) * ((rects[i].x2 - rects[i].x1 + 8) / 8);
        best = std::max(best, b);
    }
    return best;
}

// Tests whole bytes, so black pixels beside the range but in its edge bytes also set the flag.
// flags is indexed by absolute y, and nothing is clipped, so the coordinates must lie inside the
// bitmap.
void lbl_touei(const CABitmap& bmp, uint16_t* flags, int x1, int x2, int y1, int y2) {
    const int b0 = x1 / 8, b1 = std::max(x1 / 8, x2 / 8);
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* r = bmp.row(y);
        uint16_t f = 0;
        for (int b = b0; b <= b1 && !f; ++b)
            f = r[b] != 0;
        flags[y] = f;
    }
}

// Clears the pixels beside the rectangle that share its edge bytes, after saving those bytes for
// mizo_umeru. save needs two bytes per row, all left ones first, then all right ones. For x1 = 10
// and x2 = 21 the masks are 0x3F and 0xFC.
void mizo_horu(const CABitmap& bmp, int x1, int y1, int x2, int y2, uint8_t* save) {
    const int rows = y2 - y1 + 1;
    const uint8_t left = static_cast<uint8_t>(0xFF >> (x1 & 7));
    const uint8_t right = static_cast<uint8_t>(~(0xFF >> ((x2 & 7) + 1)));
    for (int j = 0; j < rows; ++j) {
        uint8_t* r = bmp.row(y1 + j);
        save[j] = r[x1 >> 3];
        save[rows + j] = r[x2 >> 3];
        r[x1 >> 3] &= left;
        r[x2 >> 3] &= right;
    }
}

// Needs the same rectangle as mizo_horu. Whole bytes come back, so changes made in between to the
// edge bytes are undone, even inside the rectangle.
void mizo_umeru(const CABitmap& bmp, int x1, int y1, int x2, int y2, const uint8_t* save) {
    const int rows = y2 - y1 + 1;
    for (int j = 0; j < rows; ++j) {
        uint8_t* r = bmp.row(y1 + j);
        // Right byte first: when both edges share a byte, the left save holds the original value.
        r[x2 >> 3] = save[rows + j];
        r[x1 >> 3] = save[j];
    }
}

namespace {
// Writes every pixel's final label into `labels` (16 bits a pixel, 32 beyond 65535 labels).
int paintLabels(const Labeller& lab, const std::vector<uint32_t>& resolved, uint32_t count, const ARECT2& a,
                CABitmap& labels) {
    const bool wide = count > 0xFFFF;
    const int r = labels.alloc(a.x2 - a.x1 + 1, a.y2 - a.y1 + 1, wide ? 32 : 16, 0);
    if (r != 0) return r;
    for (const PaintRun& p : lab.paint()) {
        const uint32_t n = resolved[p.label];
        // Runs carry bitmap coordinates, while the label image begins at the area's top left
        // corner.
        uint8_t* row = labels.row(p.y - a.y1);
        if (wide) {
            auto* d = reinterpret_cast<uint32_t*>(row);
            std::fill(d + (p.s - a.x1), d + (p.e - a.x1) + 1, n);
        } else {
            auto* d = reinterpret_cast<uint16_t*>(row);
            std::fill(d + (p.s - a.x1), d + (p.e - a.x1) + 1, static_cast<uint16_t>(n));
        }
    }
    return 0;
}

// Labels the area into `out`, and into the label image when `labels` is given; on failure `out` is
// left empty and the label image freed.
int labelArea(const CABitmap& bmp, LBL_DATA* out, const ARECT2& area, CABitmap* labels) {
    if (!out) return -1;
    std::memset(out, 0, sizeof(LBL_DATA));
    ARECT2 a;
    if (!prepareArea(bmp, area, a)) return -1;
    try {
        Labeller lab(bmp, a, labels != nullptr);
        lab.run();
        std::vector<uint32_t> resolved;
        const uint32_t count = lab.resolve(resolved);
        if (labels) {
            const int r = paintLabels(lab, resolved, count, a, *labels);
            if (r != 0) return r;
        }
        KRECT* rects = buildTable(lab, resolved, count);
        if (!rects) {
            if (labels) labels->Free();
            return -1;
        }
        // out is filled only after the last step that can fail. From here it owns rects, which
        // lbl_free2 releases.
        out->area = a;
        out->rects = rects;
        out->count = count;
        out->maxbytes = c_max_rect(rects, count);
        return 0;
    } catch (const std::bad_alloc&) {
        std::memset(out, 0, sizeof(LBL_DATA));
        if (labels) labels->Free();
        return -1;
    }
}
} // namespace

int lbl_main2(const CABitmap& bmp, LBL_DATA* out, const ARECT2& area) {
    return labelArea(bmp, out, area, nullptr);
}

int lbl_main2(const CABitmap& bmp, LBL_DATA* out) {
    return lbl_main2(bmp, out, bmp.whole());
}

namespace {
ARECT2 flatArea(const CABitmap& b, const ARECT* area) {
    if (!area) return b.whole();
    // Size becomes inclusive corners: x = 10 and w = 5 give 14. The 64-bit sum keeps x + w from
    // overflowing before 1 is subtracted.
    return ARECT2{area->x, area->y, static_cast<int32_t>(static_cast<int64_t>(area->x) + area->w - 1),
                  static_cast<int32_t>(static_cast<int64_t>(area->y) + area->h - 1)};
}
} // namespace

int lbl_main2(const ABITMAP* bmp, const ARECT* area, LBL_DATA* out) {
    if (!bmp) {
        if (out) std::memset(out, 0, sizeof(LBL_DATA));
        return -1;
    }
    CABitmap b;
    b.set(*bmp);
    return lbl_main2(b, out, flatArea(b, area));
}

int lbl_main3(const CABitmap& bmp, LBL_DATA* out, CABitmap& labels, const ARECT2& area) {
    return labelArea(bmp, out, area, &labels);
}

int lbl_main3(const CABitmap& bmp, LBL_DATA* out, CABitmap& labels) {
    return lbl_main3(bmp, out, labels, bmp.whole());
}

int lbl_main3(const ABITMAP* bmp, const ARECT* area, void*, LBL_DATA* out) {
    if (!bmp) {
        if (out) std::memset(out, 0, sizeof(LBL_DATA));
        return -1;
    }
    CABitmap b;
    b.set(*bmp);
    CABitmap labels;
    return lbl_main3(b, out, labels, flatArea(b, area));
}
