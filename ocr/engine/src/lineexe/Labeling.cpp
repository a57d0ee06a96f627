// Connected-component labelling. Each row is cut into runs of black pixels; runs of consecutive rows
// are joined through a union-find over provisional components; the provisional components of a band
// (consecutive non-empty rows) are resolved into labels as soon as the band ends. The 32-bit path,
// the 16-bit labeller and the extended 16-bit labeller share this core and differ in capacity,
// band recording and options.
#include "glyphread/Label.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Run_byte: per byte value the run count, leftmost and rightmost pixel flags and up to four
// (start, end) pairs of pixel positions from the left; unused pairs hold 0xFF 0xFF.
struct RunByteTable {
    // Eleven bytes are three summary values plus four pairs; eight pixels cannot hold more than
    // four separate runs.
    uint8_t v[256][11];
    constexpr RunByteTable() : v() {
        for (int b = 0; b < 256; ++b) {
            for (int i = 3; i < 11; ++i)
                v[b][i] = 0xFF;
            int n = 0;
            int p = 0;
            while (p < 8) {
                // The highest bit is the leftmost pixel, so position p is tested with 0x80 >> p.
                if (b & (0x80 >> p)) {
                    int s = p;
                    while (p < 8 && (b & (0x80 >> p)))
                        ++p;
                    v[b][3 + 2 * n] = static_cast<uint8_t>(s);
                    v[b][4 + 2 * n] = static_cast<uint8_t>(p - 1);
                    ++n;
                } else {
                    ++p;
                }
            }
            v[b][0] = static_cast<uint8_t>(n);
            v[b][1] = (b & 0x80) ? 1 : 0;
            v[b][2] = (b & 0x01) ? 1 : 0;
        }
    }
};
constexpr RunByteTable Run_byte;
// Checked while compiling: 0xA5 is 10100101 in binary, which gives four one-pixel runs at
// positions 0, 2, 5 and 7.
static_assert(Run_byte.v[0xA5][0] == 4 && Run_byte.v[0xA5][3] == 0 && Run_byte.v[0xA5][5] == 2 &&
              Run_byte.v[0xA5][7] == 5 && Run_byte.v[0xA5][9] == 7);

// Marks an item without a parent; other parent values are indices into the items of the current
// band.
constexpr uint32_t kRoot = 0xFFFFFFFFu;
constexpr int64_t kUnlimited = -1;

// A horizontal stretch of black pixels in one row. comp is valid only within the current band,
// because the items are cleared when the band ends.
struct Run {
    uint32_t start;
    uint32_t end;  // inclusive
    uint32_t comp; // provisional index
};

// A provisional component. Its box covers only the runs attached to this very item; boxes of
// joined items are brought together later, in endBand.
struct Item {
    uint32_t parent; // kRoot for a root
    uint32_t xs, ys, xe, ye;
    int64_t label; // final label index once resolved, -1 when dropped
    bool resolved;
};

// comp changes meaning on the way: a provisional index while the band is open, a final label index
// once endBand has copied the run to the output.
struct PaintRun {
    uint32_t row, start, end, comp;
};

struct Options {
    // When off, a component that consists of a single pixel gets no label.
    bool keep1x1 = false;
    // When on, runs must share a column to be joined; otherwise touching at a corner is enough.
    bool fourConnected = false;
    bool recordEmptyBands = false; // the 16-bit labellers record every band
    int64_t capacity = kUnlimited; // label-table capacity of the 16-bit labellers
    bool paint = false;            // keep runs for a label image
};

struct Output {
    std::vector<LB32> labels;
    // Starts only, in ascending order; the closing total is added by handOutBands.
    std::vector<int32_t> bands;    // first label index of each band
    std::vector<PaintRun> painted; // runs with final label index in `comp`, when painting
};

// Meant for one run over one image. Results pile up in the caller's Output, while the runs of two
// rows and the items of the open band are working state. Items exist exactly while a band is open,
// which run uses to see whether a band has to be closed.
class Labeller {
public:
    Labeller(const uint8_t* image, uint32_t width, uint32_t height, uint32_t rowBytes, const LB_CLIP32* clip,
             const Options& opt, Output& out)
        : image_(image), width_(width), height_(height), rowBytes_(rowBytes), clip_(clip), opt_(opt),
          out_(out) {}

    int run() {
        if (width_ == 0 || height_ == 0 || !image_) return LB_NOLABEL;
        // Only the bytes that hold pixels are looked at; rowBytes serves just to step from row to
        // row.
        const uint32_t used = (width_ + 7) / 8;
        row_.assign(used, 0);
        // Four runs per byte is the maximum, so these lists do not grow while rows are scanned.
        runs_[0].reserve(4 * used);
        runs_[1].reserve(4 * used);
        bool previousNonEmpty = false;
        for (uint32_t y = 0; y < height_; ++y) {
            // Works on a copy, since the clip masks change bytes and the image is read-only.
            std::memcpy(row_.data(), image_ + static_cast<size_t>(y) * rowBytes_, used);
            if (clip_) {
                // The clip trims only the first and last byte, by bit position. With left 3 the
                // first mask is 0x1F; with right 12, r is 5 and the last mask is 0xF8. Its top and
                // bottom are not used here.
                row_[0] &= static_cast<uint8_t>(0xFF >> (clip_->left % 8));
                const uint32_t r = (clip_->right + 1) % 8;
                row_[used - 1] &= r == 0 ? 0xFF : static_cast<uint8_t>((0xFF << (8 - r)) & 0xFF);
            }
            const bool empty = std::all_of(row_.begin(), row_.end(), [](uint8_t b) { return b == 0; });
            if (empty) {
                // An empty row separates everything above from everything below, so the band can
                // be settled now.
                if (!items_.empty()) {
                    if (int e = endBand()) return e;
                }
                previousNonEmpty = false;
                continue;
            }
            // Limits the work on very noisy bands: with a capacity of 100, a band that already has
            // 201 provisional components stops the labelling at its next row.
            if (opt_.capacity != kUnlimited && static_cast<int64_t>(items_.size()) > 2 * opt_.capacity)
                return LB_NOLABEL;
            // Odd and even rows use different lists, so the runs of the row above survive while
            // the current ones are filled.
            std::vector<Run>& cur = runs_[y & 1];
            std::vector<Run>& prev = runs_[(y & 1) ^ 1];
            extractRuns(cur);
            // After an empty row prev still holds runs of an older band, so it must not be joined
            // against.
            if (!previousNonEmpty)
                for (Run& c : cur)
                    newComponent(c, y);
            else
                join(prev, cur, y);
            // The final labels are unknown until the band ends, so its runs are kept with their
            // provisional indices.
            if (opt_.paint)
                for (const Run& c : cur)
                    bandRuns_.push_back({y, c.start, c.end, c.comp});
            previousNonEmpty = true;
        }
        // A band that reaches the bottom edge has no empty row behind it to close it.
        if (!items_.empty()) {
            if (int e = endBand()) return e;
        }
        return out_.labels.empty() ? LB_NOLABEL : LB_OK;
    }

private:
    void extractRuns(std::vector<Run>& runs) {
        runs.clear();
        // True while the last run touches the right edge of the previous byte and may go on. The
        // bytes 0x0F 0xFF 0xC0 thus give one run from 4 to 17 rather than three.
        bool open = false;
        for (uint32_t i = 0; i < row_.size(); ++i) {
            const uint32_t x = i * 8;
            const uint8_t b = row_[i];
            if (b == 0xFF) {
                if (!open) runs.push_back({x, x + 7, 0});
                runs.back().end = x + 7;
                open = true;
                continue;
            }
            if (b == 0x00) {
                open = false;
                continue;
            }
            const uint8_t* t = Run_byte.v[b];
            int pair = 0;
            // The first pair of this byte continues the open run, so only its end moves and the
            // pair is not added again.
            if (open && t[1]) {
                runs.back().end = x + t[4];
                pair = 1;
            }
            for (; pair < t[0]; ++pair)
                runs.push_back({x + t[3 + 2 * pair], x + t[4 + 2 * pair], 0});
            open = t[2] != 0;
        }
    }

    void newComponent(Run& c, uint32_t y) {
        c.comp = static_cast<uint32_t>(items_.size());
        items_.push_back({kRoot, c.start, y, c.end, y, -1, false});
    }

    // Ends because join always hangs the larger root under the smaller one, so indices fall with
    // every step.
    uint32_t find(uint32_t i) const {
        while (items_[i].parent != kRoot)
            i = items_[i].parent;
        return i;
    }

    // Walks both rows from left to right at once, each index moving only forward. attached tells
    // whether the current run already belongs to a component.
    void join(const std::vector<Run>& prev, std::vector<Run>& cur, uint32_t y) {
        const bool four = opt_.fourConnected;
        size_t i = 0, j = 0;
        bool attached = false;
        while (i < prev.size() && j < cur.size()) {
            const Run& P = prev[i];
            Run& C = cur[j];
            // The run above ends too far left to touch. If it ends at 4 and the current one starts
            // at 5, they meet at a corner: joined with eight neighbours, skipped with four.
            if (four ? P.end < C.start : P.end + 1 < C.start) {
                ++i;
                continue;
            }
            // The current run lies wholly left of the run above, so no later run above can touch
            // it either. Without a contact so far it starts a component.
            if (four ? P.start > C.end : P.start > C.end + 1) {
                if (!attached) newComponent(C, y);
                ++j;
                attached = false;
                continue;
            }
            // The first contact passes on the index of the run above, not its root, and widens
            // that item's box. No search is needed for the common case.
            if (!attached) {
                C.comp = P.comp;
                Item& it = items_[P.comp];
                it.xs = std::min(it.xs, C.start);
                it.xe = std::max(it.xe, C.end);
                it.ye = y;
                attached = true;
            } else if (P.comp != C.comp) {
                const uint32_t a = find(P.comp), b = find(C.comp);
                if (a != b) items_[std::max(a, b)].parent = std::min(a, b);
            }
            // The run that ends first is finished. Runs within a row are at least one white pixel
            // apart, so the next run of the other row starts too far right to touch it.
            if (P.end < C.end) {
                ++i;
            } else {
                ++j;
                attached = false;
            }
        }
        // The row above ran out while the current run was attached; it must be passed over, or it
        // would get a second component.
        if (j < cur.size() && attached) ++j;
        for (; j < cur.size(); ++j)
            newComponent(cur[j], y);
    }

    static bool isDot(const LB32& l) { return l.xs == l.xe && l.ys == l.ye; }

    // Resolves the band's provisional components into labels.
    int endBand() {
        // Labels from this index on belong to the current band; those of earlier bands are left
        // alone.
        const size_t first = out_.labels.size();
        int64_t lastRoot = -1; // provisional index whose label was created last in this band
        // Removes the newest label if it is a single pixel. Doing this before the next label is
        // made, and once more at the end, means only the last entry is ever removed, so the
        // numbers stay without gaps: if label 2 is a dot, the next root becomes label 2.
        auto dropLastDot = [&] {
            if (opt_.keep1x1 || lastRoot < 0 || out_.labels.size() <= first) return;
            if (!isDot(out_.labels.back())) return;
            out_.labels.pop_back();
            items_[static_cast<size_t>(lastRoot)].label = -1;
            lastRoot = -1;
        };
        // One pass in index order is enough, because a parent has a smaller index than its
        // children and is already settled when they are reached.
        for (size_t j = 0; j < items_.size(); ++j) {
            Item& it = items_[j];
            if (it.parent == kRoot) {
                // Checked before each new label, so the result fits the caller's table when
                // label16 copies it.
                if (opt_.capacity != kUnlimited && static_cast<int64_t>(out_.labels.size()) >= opt_.capacity)
                    return LB_NOLABEL;
                dropLastDot();
                // Must be taken after the dot was dropped, since that frees the last index.
                const uint32_t index = static_cast<uint32_t>(out_.labels.size());
                out_.labels.push_back({index + 1, it.xs, it.ys, it.xe, it.ye, 0, 0});
                it.label = index;
                it.resolved = true;
                lastRoot = static_cast<int64_t>(j);
            } else {
                uint32_t r = it.parent;
                while (!items_[r].resolved)
                    r = items_[r].parent;
                it.label = items_[r].label;
                it.resolved = true;
                // Joining changed only the parent link, so the box of each child is merged into
                // its root's label here. A child of a dropped label has nothing to extend.
                if (it.label >= 0) {
                    LB32& l = out_.labels[static_cast<size_t>(it.label)];
                    l.xs = std::min(l.xs, it.xs);
                    l.ys = std::min(l.ys, it.ys);
                    l.xe = std::max(l.xe, it.xe);
                    l.ye = std::max(l.ye, it.ye);
                }
            }
        }
        dropLastDot();
        // A band made only of dots adds no labels. When such bands are recorded, its start equals
        // that of the following band or the total.
        if (out_.labels.size() > first || opt_.recordEmptyBands)
            out_.bands.push_back(static_cast<int32_t>(first));
        if (opt_.paint) {
            // Now the provisional indices can be replaced by label indices; runs of dropped dots
            // are left out and stay unpainted.
            for (const PaintRun& r : bandRuns_) {
                const int64_t label = items_[r.comp].label;
                if (label >= 0) out_.painted.push_back({r.row, r.start, r.end, static_cast<uint32_t>(label)});
            }
            bandRuns_.clear();
        }
        // Provisional indices start at 0 again in the next band, so everything that refers to them
        // must be finished before this line.
        items_.clear();
        return LB_OK;
    }

    const uint8_t* image_;
    uint32_t width_, height_, rowBytes_;
    const LB_CLIP32* clip_;
    Options opt_;
    Output& out_;
    std::vector<uint8_t> row_;
    std::vector<Run> runs_[2];
    std::vector<Item> items_;
    std::vector<PaintRun> bandRuns_;
};

int label(const uint8_t* image, uint32_t width, uint32_t height, uint32_t rowBytes, const LB_CLIP32* clip,
          const Options& opt, Output& out) {
    // Keeps allocation failures of the vectors from leaving through the C functions; they turn
    // into a return code.
    try {
        Labeller l(image, width, height, rowBytes, clip, opt, out);
        return l.run();
    } catch (const std::bad_alloc&) {
        return LB_NOMEMORY;
    }
}

// Keeps the N labels with the largest boxes, in number order, and renumbers them 1..N.
void countCut(Output& out, uint32_t limit) {
    const size_t n = out.labels.size();
    // The box area, not the number of black pixels, decides the ranking, and it remains in sum for
    // the kept labels.
    for (LB32& l : out.labels)
        l.sum = (l.xe - l.xs + 1) * (l.ye - l.ys + 1);
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = static_cast<uint32_t>(i);
    // Only splits the labels into the largest ones and the rest, without a full sort; which of
    // several equal areas falls on which side is open. Needs limit not above n, which the caller
    // checks.
    std::nth_element(order.begin(), order.begin() + limit, order.end(),
                     [&](uint32_t a, uint32_t b) { return out.labels[a].sum > out.labels[b].sum; });
    // Flags by old index bring back the original order, which the split has destroyed.
    std::vector<uint8_t> keep(n, 0);
    for (size_t i = 0; i < limit; ++i)
        keep[order[i]] = 1;
    std::vector<int64_t> newIndex(n, -1);
    // Translates band starts. If labels 0, 3 and 4 of five are kept, the counts are 0 1 1 1 2 3,
    // and band starts 0, 1, 3 become 0, 1, 1, stored as 0, 1.
    std::vector<uint32_t> keptBefore(n + 1, 0); // kept labels among the first i labels
    std::vector<LB32> kept;
    kept.reserve(limit);
    for (size_t i = 0; i < n; ++i) {
        keptBefore[i + 1] = keptBefore[i] + keep[i];
        if (keep[i]) {
            newIndex[i] = static_cast<int64_t>(kept.size());
            kept.push_back(out.labels[i]);
            kept.back().number = static_cast<uint32_t>(kept.size());
        }
    }
    std::vector<int32_t> bands;
    for (int32_t f : out.bands) {
        const int32_t g = static_cast<int32_t>(keptBefore[static_cast<size_t>(f)]);
        if (bands.empty() || bands.back() != g) bands.push_back(g);
    }
    // A band whose labels were all cut merges with the next; a trailing one vanishes.
    if (!bands.empty() && bands.back() == static_cast<int32_t>(kept.size())) bands.pop_back();
    out.bands = std::move(bands);
    std::vector<PaintRun> painted;
    // Runs of labels that were cut disappear; the others follow their label to its new index.
    for (const PaintRun& r : out.painted)
        if (newIndex[r.comp] >= 0)
            painted.push_back({r.row, r.start, r.end, static_cast<uint32_t>(newIndex[r.comp])});
    out.painted = std::move(painted);
    out.labels = std::move(kept);
}

// Bands as handed out: the band starts and one more entry, the total label count.
int32_t* handOutBands(const Output& out) {
    // With the total as last entry, band i covers the labels from bands[i] up to but not including
    // bands[i + 1], also for the last band. The reported band count leaves this entry out.
    auto* bands = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * (out.bands.size() + 1)));
    if (!bands) return nullptr;
    std::copy(out.bands.begin(), out.bands.end(), bands);
    bands[out.bands.size()] = static_cast<int32_t>(out.labels.size());
    return bands;
}

// Coordinates are narrowed to 16 bits, while an area above 65535 is held at 65535 instead of
// wrapping round.
LB toLB(const LB32& l, uint32_t number) {
    LB r{};
    r.number = static_cast<uint16_t>(number);
    r.xs = static_cast<uint16_t>(l.xs);
    r.ys = static_cast<uint16_t>(l.ys);
    r.xe = static_cast<uint16_t>(l.xe);
    r.ye = static_cast<uint16_t>(l.ye);
    r.area = static_cast<uint16_t>(std::min<uint32_t>(l.sum, 65535));
    r.value = l.value;
    return r;
}

LB_CLIP32 widen(const LB_CLIP* c) {
    return LB_CLIP32{c->left, c->top, c->right, c->bottom};
}

// The 16-bit labellers over a caller's table of `capacity` records.
int label16(const uint8_t* image, int width, int height, int rowBytes, int64_t capacity, LB* table,
            int64_t* labelCount, int* bandCount, int** bands, const LB_CLIP* clip, bool keep1x1) {
    if (bandCount) *bandCount = 0;
    if (bands) *bands = nullptr;
    *labelCount = 0;
    Options opt;
    opt.keep1x1 = keep1x1;
    opt.recordEmptyBands = true;
    opt.capacity = capacity;
    Output out;
    LB_CLIP32 c32{};
    if (clip) c32 = widen(clip);
    // Sizes are reduced to 16 bits before labelling: a width of 65536 becomes 0 and ends as
    // LB_NOLABEL.
    int rc = label(image, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                   static_cast<uint16_t>(rowBytes), clip ? &c32 : nullptr, opt, out);
    if (rc != LB_OK) return rc;
    for (size_t i = 0; i < out.labels.size(); ++i)
        table[i] = toLB(out.labels[i], static_cast<uint32_t>(i + 1));
    // The band count is filled in only together with the band array; asking for the count alone
    // leaves it 0.
    if (bands) {
        int32_t* b = handOutBands(out);
        if (!b) return LB_NOMEMORY;
        *bands = b;
        if (bandCount) *bandCount = static_cast<int>(out.bands.size());
    }
    *labelCount = static_cast<int64_t>(out.labels.size());
    return LB_OK;
}

// The number of labels is not known in advance, so they go into a large work table first and are
// then copied to one of exactly the right size, which the caller owns.
int extension(LB** table, int* count, const uint8_t* image, int width, int height, int rowBytes,
              int* bandCount, int** bands, const LB_CLIP* clip, bool keep1x1) {
    if (!table || !count) return LB_NOMEMORY;
    *table = nullptr;
    *count = 0;
    if (bandCount) *bandCount = 0;
    if (bands) *bands = nullptr;
    int capacity = 0x60000;
    auto* work = static_cast<LB*>(GR_MALLOC(sizeof(LB) * static_cast<size_t>(capacity)));
    if (!work) return LB_NOMEMORY;
    // capacity goes in as the size of the work table and comes back as the number of labels.
    int rc =
        lbefsINTextension(image, width, height, rowBytes, &capacity, work, bandCount, bands, clip, keep1x1);
    if (rc != LB_OK) {
        GR_FREE(work);
        return rc;
    }
    auto* exact = static_cast<LB*>(GR_MALLOC(sizeof(LB) * static_cast<size_t>(capacity)));
    if (!exact) {
        GR_FREE(work);
        // The bands were already handed out, so they are taken back; the caller gets either
        // everything or nothing.
        if (bands) {
            GR_FREE(*bands);
            *bands = nullptr;
        }
        if (bandCount) *bandCount = 0;
        return LB_NOMEMORY;
    }
    std::memcpy(exact, work, sizeof(LB) * static_cast<size_t>(capacity));
    GR_FREE(work);
    *table = exact;
    *count = capacity;
    return LB_OK;
}

} // namespace

extern "C" {

// Labels, optionally cuts to the limitN largest, then copies the results into memory the caller
// owns. The table and count are set last, so they stay null and 0 on every failure.
int GetLabelData32(LB32** table, uint32_t* count, const uint8_t* image, int width, int height, int rowBytes,
                   uint32_t* bandCount, int** bands, const LB_CLIP32* clip, int keep1x1, int fourConnected,
                   uint32_t limitN, LB_IMAGE32* labelImage) {
    if (!table || !count) return LB_NOMEMORY;
    *table = nullptr;
    *count = 0;
    if (bandCount) *bandCount = 0;
    if (bands) *bands = nullptr;
    // Rows shorter than the width needs are refused, as reading one would run into the next.
    if (width <= 0 || height <= 0 || rowBytes < (width + 7) / 8) return LB_NOLABEL;
    Options opt;
    opt.keep1x1 = keep1x1 != 0;
    opt.fourConnected = fourConnected != 0;
    opt.paint = labelImage && labelImage->pixels;
    Output out;
    int rc = label(image, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                   static_cast<uint32_t>(rowBytes), clip, opt, out);
    if (rc != LB_OK) return rc;
    try {
        // A limitN of 0 means no limit.
        if (limitN != 0 && out.labels.size() > limitN) countCut(out, limitN);
    } catch (const std::bad_alloc&) {
        return LB_NOMEMORY;
    }
    // The size cannot be 0 here, because a run without labels has already returned LB_NOLABEL.
    auto* t = static_cast<LB32*>(GR_MALLOC(sizeof(LB32) * out.labels.size()));
    if (!t) return LB_NOMEMORY;
    std::copy(out.labels.begin(), out.labels.end(), t);
    if (bands) {
        int32_t* b = handOutBands(out);
        if (!b) {
            GR_FREE(t);
            return LB_NOMEMORY;
        }
        *bands = b;
        if (bandCount) *bandCount = static_cast<uint32_t>(out.bands.size());
    }
    // Only pixels of labelled runs are written, with the label's number; the background keeps what
    // the caller had there. Runs beyond the label image's own width or height are clipped.
    if (opt.paint) {
        const size_t w = labelImage->width;
        for (const PaintRun& r : out.painted) {
            if (r.row >= labelImage->height) continue;
            uint32_t* row = labelImage->pixels + static_cast<size_t>(r.row) * w;
            for (uint32_t x = r.start; x <= r.end && x < w; ++x)
                row[x] = r.comp + 1;
        }
    }
    *table = t;
    *count = static_cast<uint32_t>(out.labels.size());
    return LB_OK;
}

// Runs the 32-bit labeller and narrows its table, and if wanted its label image, to 16 bits.
// Temporary 32-bit copies are freed on every path.
int GetLabelDataLabelImage(LB** table, uint16_t* count, const uint8_t* image, int width, int height,
                           int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip,
                           uint16_t** labelImage, int keep1x1, int fourConnected) {
    if (!table || !count) return LB_NOMEMORY;
    *table = nullptr;
    *count = 0;
    // Bands are delivered only when the caller passes both pointers.
    const bool wantBands = bandCount && bands;
    if (bandCount) *bandCount = 0;
    if (bands) *bands = nullptr;
    if (labelImage) *labelImage = nullptr;
    width = static_cast<uint16_t>(width);
    height = static_cast<uint16_t>(height);
    rowBytes = static_cast<uint16_t>(rowBytes);

    LB_IMAGE32 image32{nullptr, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (labelImage && pixels) {
        // Must start zeroed, since the labeller leaves background pixels unwritten.
        image32.pixels = static_cast<uint32_t*>(GR_CALLOC(pixels, sizeof(uint32_t)));
        if (!image32.pixels) return LB_NOMEMORY;
    }
    LB_CLIP32 c32{};
    if (clip) c32 = widen(clip);
    LB32* t32 = nullptr;
    uint32_t n = 0, nb = 0;
    int* b = nullptr;
    // The label limit keeps every number within 16 bits, so the narrowing of table and image below
    // loses nothing.
    int rc = GetLabelData32(&t32, &n, image, width, height, rowBytes, wantBands ? &nb : nullptr,
                            wantBands ? &b : nullptr, clip ? &c32 : nullptr, keep1x1, fourConnected,
                            keep1x1 ? 65535u : 32767u, labelImage ? &image32 : nullptr);
    if (rc != LB_OK) {
        GR_FREE(image32.pixels);
        return rc;
    }
    auto* t = static_cast<LB*>(GR_MALLOC(sizeof(LB) * n));
    uint16_t* img16 = nullptr;
    if (t && labelImage) img16 = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * (pixels ? pixels : 1)));
    if (!t || (labelImage && !img16)) {
        GR_FREE(t);
        GR_FREE(t32);
        GR_FREE(b);
        GR_FREE(image32.pixels);
        return LB_NOMEMORY;
    }
    for (uint32_t i = 0; i < n; ++i)
        t[i] = toLB(t32[i], t32[i].number);
    GR_FREE(t32);
    if (img16) {
        for (size_t i = 0; i < pixels; ++i)
            img16[i] = static_cast<uint16_t>(image32.pixels[i]);
        *labelImage = img16;
    }
    GR_FREE(image32.pixels);
    *table = t;
    *count = static_cast<uint16_t>(n);
    if (wantBands) {
        *bands = b;
        *bandCount = static_cast<int>(nb);
    }
    return LB_OK;
}

// Eight neighbours, single pixels dropped, no label image.
int GetLabelData(LB** table, uint16_t* count, const uint8_t* image, int width, int height, int rowBytes,
                 int* bandCount, int** bands, const LB_CLIP* clip) {
    return GetLabelDataLabelImage(table, count, image, width, height, rowBytes, bandCount, bands, clip,
                                  nullptr, 0, 0);
}

// As GetLabelData, but single pixels keep their labels and the label limit is the higher one.
int GetLabelDataKeep1x1(LB** table, uint16_t* count, const uint8_t* image, int width, int height,
                        int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip) {
    return GetLabelDataLabelImage(table, count, image, width, height, rowBytes, bandCount, bands, clip,
                                  nullptr, 1, 0);
}

// Labels first, then drops small labels, and paints the image last, so that it carries the final
// numbers.
int GetLabelDataLabelImageForQuvindra(LB** table, uint16_t* count, const uint8_t* image, int width,
                                      int height, int rowBytes, int* bandCount, int** bands,
                                      const LB_CLIP* clip, uint16_t** labelImage, int keep1x1, int minSize) {
    if (labelImage) *labelImage = nullptr;
    int rc = GetLabelDataLabelImage(table, count, image, width, height, rowBytes, bandCount, bands, clip,
                                    nullptr, keep1x1, 0);
    if (rc != LB_OK) return rc;
    LB* t = *table;
    uint16_t n = *count;
    if (minSize > 0) {
        uint16_t kept = 0;
        for (uint16_t i = 0; i < n; ++i) {
            const int w = t[i].xe - t[i].xs + 1, h = t[i].ye - t[i].ys + 1;
            // A label goes only if both sides are too small: with minSize 5 a box of 3 by 10 stays
            // and one of 4 by 4 goes.
            if (w < minSize && h < minSize) continue;
            // Kept records move forward in place; kept is never ahead of i, so no unread record is
            // overwritten.
            t[kept] = t[i];
            t[kept].number = static_cast<uint16_t>(kept + 1);
            ++kept;
        }
        n = kept;
        *count = n;
    }
    if (!labelImage) return LB_OK;
    width = static_cast<uint16_t>(width);
    height = static_cast<uint16_t>(height);
    rowBytes = static_cast<uint16_t>(rowBytes);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* img = static_cast<uint16_t*>(GR_CALLOC(pixels ? pixels : 1, sizeof(uint16_t)));
    if (!img) {
        // The labelling had succeeded, so its table and bands are released and the outputs reset
        // before the failure is reported.
        GR_FREE(*table);
        *table = nullptr;
        *count = 0;
        if (bands && *bands) {
            GR_FREE(*bands);
            *bands = nullptr;
        }
        if (bandCount) *bandCount = 0;
        return LB_NOMEMORY;
    }
    // Paints by box rather than by run: each black pixel inside a label's box takes its number.
    // Where boxes overlap the later label wins, and black pixels outside all kept boxes stay 0.
    for (uint16_t i = 0; i < n; ++i) {
        for (uint32_t y = t[i].ys; y <= t[i].ye && y < static_cast<uint32_t>(height); ++y) {
            const uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
            // The leftmost pixel is the highest bit, so x = 10 is read from byte 1 with a shift of
            // 5.
            for (uint32_t x = t[i].xs; x <= t[i].xe && x < static_cast<uint32_t>(width); ++x)
                if ((row[x / 8] >> (7 - x % 8)) & 1) img[static_cast<size_t>(y) * width + x] = t[i].number;
        }
    }
    *labelImage = img;
    return LB_OK;
}

// capacity is the size of the caller's table on entry and the number of labels on return, 0 after
// a failure in labelling.
int lbefs4(const uint8_t* image, int width, int height, int rowBytes, uint16_t* capacity, LB* table,
           int* bandCount, int** bands, const LB_CLIP* clip) {
    if (!capacity || !table) return LB_NOMEMORY;
    int64_t n = 0;
    int rc = label16(image, width, height, rowBytes, *capacity, table, &n, bandCount, bands, clip, false);
    *capacity = static_cast<uint16_t>(rc == LB_OK ? n : 0);
    return rc;
}

int lbefsINTextension(const uint8_t* image, int width, int height, int rowBytes, int* capacity, LB* table,
                      int* bandCount, int** bands, const LB_CLIP* clip, int keep1x1) {
    // A negative capacity must be refused here, because -1 would be taken as unlimited and the
    // table could overflow.
    if (!capacity || !table || *capacity < 0) return LB_NOMEMORY;
    int64_t n = 0;
    int rc =
        label16(image, width, height, rowBytes, *capacity, table, &n, bandCount, bands, clip, keep1x1 != 0);
    *capacity = rc == LB_OK ? static_cast<int>(n) : 0;
    return rc;
}

int GetLabelDataINTextension(LB** table, int* count, const uint8_t* image, int width, int height,
                             int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip) {
    return extension(table, count, image, width, height, rowBytes, bandCount, bands, clip, false);
}

int GetLabelDataINTextensionKeep1x1(LB** table, int* count, const uint8_t* image, int width, int height,
                                    int rowBytes, int* bandCount, int** bands, const LB_CLIP* clip) {
    return extension(table, count, image, width, height, rowBytes, bandCount, bands, clip, true);
}

void sortLB_SCAN(LB_SCAN* events, int n) {
    if (!events || n < 2) return;
    // Events at the same position are ordered by kind; those equal in both may come out in any
    // order.
    std::sort(events, events + n, [](const LB_SCAN& a, const LB_SCAN& b) {
        return a.position != b.position ? a.position < b.position : a.kind < b.kind;
    });
}

void sortLB_SCAN2(LB_SCAN2* events, int n) {
    if (!events || n < 2) return;
    // Here set decides between events that agree in position and kind.
    std::sort(events, events + n, [](const LB_SCAN2& a, const LB_SCAN2& b) {
        if (a.position != b.position) return a.position < b.position;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.set < b.set;
    });
}

} // extern "C"
