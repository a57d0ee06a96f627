/*
 * Finds connected groups of set bits by linking the horizontal runs of each row to the touching
 * runs of the row above. getLabelData checks the arguments and sets up a Labeller, and labelCore
 * walks the rows, gathering runs into working labels that are joined by parent links. A blank row
 * or the end of the image closes a band, and finishBand then folds the working labels into output
 * records. Run lists pass from working label to output record to caller, and the Labeller's
 * destructor frees whatever has not been passed on when a step fails.
 */
#include "binarize/BinLabel.h"

#include "glyphread/Memory.h"

#include <cstring>

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFailed = 1;
// The value equals kBinUnfiltered but means something else: no labels or too many, with nothing
// returned.
constexpr int32_t kNothing = 8;
constexpr uint32_t kMaxRuns = 65535;

struct Work {
    int32_t parent; // -1 for a root; after the band, the output index
    uint16_t xmin, ymin, xmax, ymax;
    // Tells which meaning parent has: while 0 it links to another working label, once 1 it is an
    // index into the output array.
    uint16_t emitted;
    uint32_t runCount;
    uint32_t capacity;
    CLABEL_RUN* runs;
};

// The work index stays -1 until labelCore assigns a label. It may name a label that has since been
// joined to another, so unions go through root first.
struct Run {
    uint16_t xs, xe;
    int32_t work;
};

struct Labeller {
    // This flag and the limit have no default and must be set before labelCore runs, which sizes
    // its arrays from the limit.
    bool eight;
    uint32_t limit;
    CLABEL_REC* out = nullptr;
    uint32_t outCount = 0;
    Work* work = nullptr;
    uint32_t workCount = 0;
    uint32_t workCap = 0;
    int32_t* bandTable = nullptr;
    int32_t bandCount = 0;

    ~Labeller() {
        resetWork();
        GR_FREE(work);
        GR_FREE(bandTable);
        // On success getLabelData has already cleared this pointer, so the run lists now held by
        // the caller's records survive.
        if (out) {
            for (uint32_t i = 0; i < outCount; ++i)
                GR_FREE(out[i].runs);
            GR_FREE(out);
        }
    }

    void resetWork() {
        for (uint32_t i = 0; i < workCount; ++i)
            GR_FREE(work[i].runs);
        workCount = 0;
    }

    bool appendRun(Work& w, uint16_t y, uint16_t xs, uint16_t xe, int32_t index, int32_t* err) {
        if (w.runCount == w.capacity) {
            if (w.runCount >= kMaxRuns) {
                *err = kFailed;
                return false;
            }
            // Lists grow by one run with 8-connectivity and double with 4-connectivity. Doubling
            // 32768 would give 65536, so the cap brings it to 65535, the largest count the 16-bit
            // output field holds.
            uint32_t cap = eight ? w.capacity + 1 : (w.capacity ? w.capacity * 2 : 1);
            if (cap > kMaxRuns) cap = kMaxRuns;
            // The result goes to a separate pointer because a failed reallocation leaves the old
            // list allocated, and the label must still own it for cleanup.
            auto* grown = static_cast<CLABEL_RUN*>(GR_REALLOC(w.runs, cap * sizeof(CLABEL_RUN)));
            if (!grown) {
                *err = kFailed;
                return false;
            }
            w.runs = grown;
            w.capacity = cap;
        }
        w.runs[w.runCount++] = CLABEL_RUN{y, xs, xe, index};
        return true;
    }

    // A new working label holding one run; its index, or -1 with *err set.
    int32_t newLabel(uint16_t y, const Run& r, int32_t* err) {
        // Labels joined to another keep their slot until the band ends, so a band of intricate
        // shapes can fill the table with few real components.
        if (workCount >= workCap) {
            *err = kNothing;
            return -1;
        }
        Work& w = work[workCount];
        w = Work{-1, r.xs, y, r.xe, y, 0, 0, 0, nullptr};
        const auto index = static_cast<int32_t>(workCount);
        ++workCount;
        if (!appendRun(w, y, r.xs, r.xe, index, err)) return -1;
        return index;
    }

    int32_t root(int32_t i) const {
        // Links run from a higher index to a lower one, so the walk ends.
        while (work[i].parent >= 0)
            i = work[i].parent;
        return i;
    }

    // Turns the band's working labels into output labels, in index order.
    int32_t finishBand() {
        // Records where the band starts in the output before any of its labels are added.
        bandTable[bandCount++] = static_cast<int32_t>(outCount);
        for (uint32_t i = 0; i < workCount; ++i) {
            Work& w = work[i];
            if (w.parent < 0) {
                if (outCount >= limit) return kNothing;
                CLABEL_REC& o = out[outCount];
                o = CLABEL_REC{static_cast<uint16_t>(outCount + 1), w.xmin, w.ymin, w.xmax, w.ymax, 0,
                               static_cast<uint16_t>(w.runCount),   w.runs};
                // The output record owns the list now; without this, resetWork would free it as
                // well.
                w.runs = nullptr;
                w.parent = static_cast<int32_t>(outCount);
                w.emitted = 1;
                ++outCount;
                continue;
            }
            // A parent has a lower index and was therefore handled earlier in this loop, so its
            // parent field already holds an output index. If working label 0 became output 5,
            // label 2 linked to 0 is merged into output 5.
            int32_t p = w.parent;
            while (!work[p].emitted)
                p = work[p].parent;
            const int32_t target = work[p].parent;
            CLABEL_REC& o = out[target];
            if (w.xmin < o.xmin) o.xmin = w.xmin;
            if (w.ymin < o.ymin) o.ymin = w.ymin;
            if (w.xmax > o.xmax) o.xmax = w.xmax;
            if (w.ymax > o.ymax) o.ymax = w.ymax;
            // Summed in 32 bits because two lists can exceed the 16-bit count: 40000 + 30000 runs
            // is refused instead of wrapping.
            const uint32_t total = uint32_t(o.runCount) + w.runCount;
            if (total > kMaxRuns) return kFailed;
            auto* grown = static_cast<CLABEL_RUN*>(GR_REALLOC(o.runs, total * sizeof(CLABEL_RUN)));
            if (!grown) return kFailed;
            // Merged runs go after those already present, so the runs of a component built from
            // several labels need not be in row order.
            std::memcpy(grown + o.runCount, w.runs, w.runCount * sizeof(CLABEL_RUN));
            o.runs = grown;
            o.runCount = static_cast<uint16_t>(total);
            w.parent = target;
            w.emitted = 1;
        }
        resetWork();
        return kOk;
    }
};

// Runs of set bits of one masked row, in increasing x.
uint32_t rowRuns(const uint8_t* row, uint32_t bytes, Run* runs) {
    uint32_t n = 0;
    // Carries over from byte to byte, so a run crossing a boundary stays whole: the bytes 0x0F
    // 0xFF 0x80 give the single run 4 to 16.
    bool open = false;
    for (uint32_t b = 0; b < bytes; ++b) {
        const uint8_t v = row[b];
        if (v == 0) {
            open = false;
            continue;
        }
        if (v == 0xFF) {
            if (open) {
                runs[n - 1].xe = static_cast<uint16_t>(b * 8 + 7);
            } else {
                runs[n++] = Run{static_cast<uint16_t>(b * 8), static_cast<uint16_t>(b * 8 + 7), -1};
                open = true;
            }
            continue;
        }
        for (int bit = 0; bit < 8; ++bit) {
            const bool set = (v >> (7 - bit)) & 1;
            const auto x = static_cast<uint16_t>(b * 8 + bit);
            if (set) {
                if (open)
                    runs[n - 1].xe = x;
                else
                    runs[n++] = Run{x, x, -1};
                open = true;
            } else {
                open = false;
            }
        }
    }
    return n;
}

int32_t labelCore(Labeller& L, const uint8_t* image, uint16_t width, int32_t height, uint16_t stride,
                  const CLABEL_CLIP* clip) {
    const uint32_t bytes = (uint32_t(width) + 7) / 8;
    // A byte holds at most four separate runs, as in 0xAA.
    const uint32_t maxRuns = bytes * 4 + 1;
    auto* prev = static_cast<Run*>(GR_MALLOC(maxRuns * sizeof(Run)));
    auto* cur = static_cast<Run*>(GR_MALLOC(maxRuns * sizeof(Run)));
    auto* row = static_cast<uint8_t*>(GR_MALLOC(bytes ? bytes : 1));
    // With 8-connectivity and a width of 800 this gives 4 * 100 + 2 * 1000 = 2400 working labels
    // per band.
    L.workCap = 4 * bytes + 2 * L.limit;
    L.work = static_cast<Work*>(GR_MALLOC(L.workCap * sizeof(Work)));
    // Bands are separated by blank rows, so 5 rows hold at most 3; the extra 8 bytes leave room
    // for the closing total.
    L.bandTable =
        static_cast<int32_t*>(GR_MALLOC((static_cast<size_t>(height) + 1) / 2 * sizeof(int32_t) + 8));
    struct Buffers {
        Run *a, *b;
        uint8_t* r;
        ~Buffers() {
            GR_FREE(a);
            GR_FREE(b);
            GR_FREE(r);
        }
    } buffers{prev, cur, row};
    if (!prev || !cur || !row || !L.work || !L.bandTable) return kFailed;

    // Masks of the first and last byte: the clip, then the image width.
    uint32_t xLeft = 0, xRight = uint32_t(width) - 1;
    if (clip) {
        xLeft = clip->left;
        if (clip->right < xRight) xRight = clip->right;
    }
    uint32_t prevCount = 0;
    for (int32_t y = 0; y < height; ++y) {
        // Masking works on a copy, leaving the caller's image unchanged.
        std::memcpy(row, image + static_cast<size_t>(y) * stride, bytes);
        bool white = true;
        for (uint32_t b = 0; b < bytes; ++b) {
            const uint32_t first = b * 8, last = b * 8 + 7;
            if (last < xLeft || first > xRight) {
                row[b] = 0;
                continue;
            }
            // With xLeft 10, byte 1 starts at column 8 and is masked with 0x3F, keeping columns 10
            // to 15.
            if (first < xLeft) row[b] &= static_cast<uint8_t>(0xFF >> (xLeft - first));
            // With xRight 12, byte 1 is masked with 0xF8, keeping columns 8 to 12. This also drops
            // padding bits beyond the image width.
            if (last > xRight) row[b] &= static_cast<uint8_t>(0xFF << (last - xRight));
            if (row[b]) white = false;
        }
        const auto uy = static_cast<uint16_t>(y);
        if (white) {
            if (L.workCount)
                if (const int32_t rc = L.finishBand()) return rc;
            // The previous runs refer to working labels that finishBand has just discarded, so
            // they must not be matched again.
            prevCount = 0;
            continue;
        }
        const uint32_t curCount = rowRuns(row, bytes, cur);
        int32_t err = kOk;
        // Lets diagonal neighbours touch: a run ending at column 5 meets one starting at 6 only
        // when the reach is 1.
        const int32_t reach = L.eight ? 1 : 0;
        uint32_t p = 0;
        for (uint32_t r = 0; r < curCount; ++r) {
            Run& R = cur[r];
            // Both rows are sorted by column, so a previous run ending left of this one cannot
            // touch a later one either.
            while (p < prevCount && int32_t(prev[p].xe) + reach < int32_t(R.xs))
                ++p;
            bool joined = false;
            uint32_t q = p;
            while (q < prevCount && int32_t(prev[q].xs) <= int32_t(R.xe) + reach) {
                const Run& P = prev[q];
                if (!joined) {
                    // Only the touched label's own box grows, even if it is already linked to
                    // another; finishBand combines the boxes.
                    Work& w = L.work[P.work];
                    if (R.xs < w.xmin) w.xmin = R.xs;
                    if (R.xe > w.xmax) w.xmax = R.xe;
                    w.ymax = uy;
                    if (!L.appendRun(w, uy, R.xs, R.xe, P.work, &err)) return err;
                    R.work = P.work;
                    joined = true;
                } else {
                    // A further touching run means two labels meet, as at the bottom of a U. The
                    // lower root wins, which keeps the index order finishBand relies on.
                    const int32_t a = L.root(P.work), b = L.root(R.work);
                    if (a < b)
                        L.work[b].parent = a;
                    else if (b < a)
                        L.work[a].parent = b;
                }
                // A previous run reaching past this run may touch the next one too.
                if (int32_t(P.xe) > int32_t(R.xe)) break;
                // This previous run can be dropped: if the current run ends at 5, the next starts
                // at 7 or later, out of even diagonal reach.
                ++q;
            }
            p = q;
            if (!joined) {
                const int32_t index = L.newLabel(uy, R, &err);
                if (index < 0) return err;
                R.work = index;
            }
        }
        Run* t = prev;
        prev = cur;
        cur = t;
        buffers.a = prev;
        buffers.b = cur;
        prevCount = curCount;
    }
    // A band touching the last row has no blank row below to close it.
    if (L.workCount)
        if (const int32_t rc = L.finishBand()) return rc;
    // With the total as last entry, the labels of band i run from entry i up to, but not
    // including, entry i + 1.
    L.bandTable[L.bandCount] = static_cast<int32_t>(L.outCount);
    return kOk;
}

int32_t getLabelData(bool eight, CLABEL_REC** labels, uint16_t* count, const uint8_t* image, uint16_t width,
                     int32_t height, uint16_t stride, int32_t* bandCount, int32_t** bands,
                     const CLABEL_CLIP* clip) {
    if (labels) *labels = nullptr;
    if (count) *count = 0;
    if (bandCount) *bandCount = 0;
    if (bands) *bands = nullptr;
    if (!labels || !count || !bandCount || !bands || !image) return kFailed;
    if (width == 0 || height <= 0) return kNothing;
    // Coordinates are stored in 16 bits, and a row must hold at least width bits.
    if (height > 65535 || uint32_t(stride) * 8 < width) return kFailed;
    Labeller L;
    L.eight = eight;
    L.limit = eight ? 1000 : 60000;
    L.out = static_cast<CLABEL_REC*>(GR_CALLOC(L.limit, sizeof(CLABEL_REC)));
    if (!L.out) return kFailed;
    if (const int32_t rc = labelCore(L, image, width, height, stride, clip)) return rc;
    if (L.outCount == 0) return kNothing;
    auto* exact = static_cast<CLABEL_REC*>(GR_MALLOC(L.outCount * sizeof(CLABEL_REC)));
    auto* table = static_cast<int32_t*>(GR_MALLOC((L.bandCount + 1) * sizeof(int32_t)));
    if (!exact || !table) {
        GR_FREE(exact);
        GR_FREE(table);
        return kFailed;
    }
    std::memcpy(exact, L.out, L.outCount * sizeof(CLABEL_REC));
    std::memcpy(table, L.bandTable, (L.bandCount + 1) * sizeof(int32_t));
    // Frees the array alone; the run lists now belong to the records copied into the exact-sized
    // array.
    GR_FREE(L.out);
    L.out = nullptr;
    *labels = exact;
    *count = static_cast<uint16_t>(L.outCount);
    *bandCount = L.bandCount;
    *bands = table;
    return kOk;
}

} // namespace

extern "C" int32_t GetLabelData4(CLABEL_REC** labels, uint16_t* count, const uint8_t* image, uint16_t width,
                                 int32_t height, uint16_t stride, int32_t* bandCount, int32_t** bands,
                                 const CLABEL_CLIP* clip) {
    return getLabelData(false, labels, count, image, width, height, stride, bandCount, bands, clip);
}

// Two pixels touching only at a corner form one label here and two in GetLabelData4.
extern "C" int32_t GetLabelData8(CLABEL_REC** labels, uint16_t* count, const uint8_t* image, uint16_t width,
                                 int32_t height, uint16_t stride, int32_t* bandCount, int32_t** bands,
                                 const CLABEL_CLIP* clip) {
    return getLabelData(true, labels, count, image, width, height, stride, bandCount, bands, clip);
}

namespace glyphread::binarize {

void freeLabelData(CLABEL_REC* labels, uint16_t count, int32_t* bands) {
    if (labels) {
        // The run lists go first because their pointers are stored in the array freed next.
        for (uint16_t i = 0; i < count; ++i)
            GR_FREE(labels[i].runs);
        GR_FREE(labels);
    }
    GR_FREE(bands);
}

} // namespace glyphread::binarize
