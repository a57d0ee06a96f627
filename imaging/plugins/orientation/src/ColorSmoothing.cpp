/*
 * Samples a page on a coarse grid, splits the samples by blue, each blue cluster by green and each
 * green cluster by red, and turns the final groups into RGB boxes with a mean. Every split runs
 * the chain in Clusters: smooth the histogram, mark and thin peaks, grow them to valleys, repair
 * the ranges. ColorSmoothing drives this and ends in one of two writers: DefaultOutput replaces
 * fitting pixels by cluster colours, while AlternativeOutput median-filters the page and restores
 * the pixels its mask protects. Levels above zero widen ranges inside Clusters; levels below zero
 * narrow the finished boxes.
 */
#include "ColorSmoothing.h"

#include "Binding.h"
#include "ZarnLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zarn {

namespace {

struct Sample {
    int x, y;
};
using Buckets = std::array<std::vector<Sample>, 256>;

inline int Clip(int i) {
    return std::clamp(i, 0, 255);
}

// Mean of levels i - r ... i + r (indexes clipped), rounded.
int Mean(const int h[256], int i, int r) {
    int sum = 0;
    for (int k = -r; k <= r; ++k)
        sum += h[Clip(i + k)];
    const int n = 2 * r + 1;
    return int(std::lround(double(sum) / n));
}

// Walks down from a peak while the histogram does not rise. Four equal steps in a row also end the
// walk, so a long flat floor does not stretch the cluster: with 5 at level 100 and 3 from 99
// downward, it stops at 95.
int ValleyDown(const int h[256], int g) {
    int i = g, equal = 0;
    while (i > 0) {
        if (h[i - 1] > h[i]) break;
        equal = h[i - 1] == h[i] ? equal + 1 : 0;
        --i;
        if (equal == 4) break;
    }
    return i;
}

int ValleyUp(const int h[256], int g) {
    int i = g, equal = 0;
    while (i < 255) {
        if (h[i + 1] > h[i]) break;
        equal = h[i + 1] == h[i] ? equal + 1 : 0;
        ++i;
        if (equal == 4) break;
    }
    return i;
}

// Settings for one run of Clusters. The color field only affects log text; the histogram passed in
// decides which channel is analysed.
struct Analysis {
    int level;
    bool alternative;
    int color; // 0 red, 1 green, 2 blue: the channel analysed
};

// Clusters of one channel over `samples`: smoothing, peaks, the clusters above the threshold and
// their repair.
std::vector<CLUSTERINFO> Clusters(const int hist[256], int count, double factor, bool main, const Analysis& a,
                                  int smoothed[256]) {
    SmoothHistogram(hist, smoothed);
    unsigned char flags[256];
    MarkPeaks(smoothed, 256, flags);
    MergePeaks(flags, 256);
    // The height a peak needs grows with the sample count: 10000 samples at factor 0.75 give 39 *
    // 0.75 + 0.5, cut to 29. Below 256 samples it is 0 and any marked peak passes.
    const int threshold = int((count >> 8) * factor + 0.5);
    std::vector<CLUSTERINFO> out;
    for (int g = 0; g < 256; ++g) {
        if (flags[g] == 0 || smoothed[g] < threshold) continue;
        CLUSTERINFO c;
        c.rpr = g;
        const int low = ValleyDown(smoothed, g), high = ValleyUp(smoothed, g);
        // The alternative mode keeps the valley levels, so neighbours can share one until
        // BorderClusters splits them. The other mode leaves the valley out, except at 0 and 255.
        if (a.alternative) {
            c.min = low;
            c.max = high;
        } else {
            c.min = low != 0 ? low + 1 : 0;
            c.max = high != 255 ? high - 1 : 255;
        }
        if (a.level > 0) ModifyClusterInfo(c, a.level);
        ZarnLog(kLogTrace, "ColorSmoothing [%s] : (density[n]=%d min=%d rpr=%d max=%d)",
                main ? "main" : (a.color == 1 ? "sub1" : "sub2"), smoothed[g], c.min, c.rpr, c.max);
        out.push_back(c);
        // Resumes above the finished cluster, so a smaller peak inside its range does not open a
        // second one.
        g = std::max(g, c.max);
    }
    auto log = [&](const char* step) {
        for (size_t i = 0; i < out.size(); ++i)
            ZarnLog(kLogTrace, "ColorSmoothing [color=%d No%d] %s : (min=%d rpr=%d max=%d)", a.color, int(i),
                    step, out[i].min, out[i].rpr, out[i].max);
    };
    if (a.level > 0) log("Modify");
    if (!a.alternative) {
        RepairBrokenClusters(out);
        if (a.level >= 1) MergeClusters(out);
        log("Repair");
    } else {
        RepairBrokenClustersIdtc2(out, smoothed, a.level);
        log("Repair");
        // Widening can make neighbours overlap. Sub-channel clusters are joined first in that
        // case; BorderClusters then separates what still overlaps.
        if (!main && a.level > 0) MergeClusters(out);
        BorderClusters(out, smoothed);
        log("Border");
    }
    return out;
}

void Bucket(const ZarnImageInfo& src, const std::vector<Sample>& samples, int channel, Buckets& out) {
    for (auto& b : out)
        b.clear();
    for (const Sample& s : samples)
        out[src.data[size_t(s.y) * size_t(src.rowbytes) + size_t(s.x) * 3 + size_t(channel)]].push_back(s);
}

std::vector<Sample> Gather(const Buckets& b, const CLUSTERINFO& c) {
    std::vector<Sample> out;
    for (int l = std::max(0, c.min); l <= std::min(255, c.max); ++l)
        out.insert(out.end(), b[l].begin(), b[l].end());
    return out;
}

void Histogram(const Buckets& b, int hist[256]) {
    for (int l = 0; l < 256; ++l)
        hist[l] = int(b[l].size());
}

// With no samples the limits stay reversed, 255 to 0, so the box as built here holds no pixel; n
// becomes 1 to keep the division defined. FLG stays -1 until AlternativeOutput decides it.
CLUSTERINFORGB GetClusterInfoRGB(const ZarnImageInfo& src, const std::vector<Sample>& samples) {
    CLUSTERINFORGB c;
    int mn[3] = {255, 255, 255}, mx[3] = {0, 0, 0};
    double sum[3] = {0, 0, 0};
    for (const Sample& s : samples) {
        const uint8_t* p = src.data + size_t(s.y) * size_t(src.rowbytes) + size_t(s.x) * 3;
        for (int k = 0; k < 3; ++k) {
            mn[k] = std::min(mn[k], int(p[k]));
            mx[k] = std::max(mx[k], int(p[k]));
            sum[k] += p[k];
        }
    }
    const double n = samples.empty() ? 1.0 : double(samples.size());
    int mean[3];
    for (int k = 0; k < 3; ++k)
        mean[k] = int(std::lround(sum[k] / n));
    c.rmin = mn[0], c.rmax = mx[0], c.rmean = mean[0];
    c.gmin = mn[1], c.gmax = mx[1], c.gmean = mean[1];
    c.bmin = mn[2], c.bmax = mx[2], c.bmean = mean[2];
    c.count = int(samples.size());
    // Yrpr is the brightness of the mean colour and Srpr the distance between its strongest and
    // weakest channel: a mean of 200, 150, 100 gives 159 and 100.
    c.Yrpr = int(0.299 * mean[0] + 0.587 * mean[1] + 0.114 * mean[2]);
    c.Srpr = *std::max_element(mean, mean + 3) - *std::min_element(mean, mean + 3);
    c.Ymin = int(0.299 * mn[0] + 0.587 * mn[1] + 0.114 * mn[2]);
    c.Smin = *std::max_element(mn, mn + 3) - *std::min_element(mn, mn + 3);
    c.FLG = -1;
    return c;
}

bool InBox(const uint8_t* p, const CLUSTERINFORGB& c) {
    return p[0] >= c.rmin && p[0] <= c.rmax && p[1] >= c.gmin && p[1] <= c.gmax && p[2] >= c.bmin &&
           p[2] <= c.bmax;
}

void Narrow(CLUSTERINFORGB& c, int level) {
    CLUSTERINFO r{c.rmin, c.rmax, c.rmean}, g{c.gmin, c.gmax, c.gmean}, b{c.bmin, c.bmax, c.bmean};
    ModifyClusterInfo(r, level);
    ModifyClusterInfo(g, level);
    ModifyClusterInfo(b, level);
    c.rmin = r.min, c.rmax = r.max, c.gmin = g.min, c.gmax = g.max, c.bmin = b.min, c.bmax = b.max;
}

void LogSummary(const char* what, const std::vector<CLUSTERINFO>& list) {
    ZarnLog(kLogSummary, "ColorSmoothing Number of %s Clusters: %d", what, int(list.size()));
    for (const CLUSTERINFO& c : list)
        ZarnLog(kLogSummary, "ColorSmoothing %s Cluster: (min=%d rpr=%d max=%d)", what, c.min, c.rpr, c.max);
}

// A pixel starts as a copy of the source and changes only if its value, its neighbours and its
// channel order all fit a cluster; the first fit wins. The tests read src, so with separate
// buffers earlier replacements do not influence later pixels.
void DefaultOutput(const ZarnImageInfo& src, const std::vector<CLUSTERINFORGB>& colours, size_t largest,
                   bool whiten, ZarnImageInfo& dst) {
    const int w = src.width, h = src.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src.data + size_t(y) * size_t(src.rowbytes) + size_t(x) * 3;
            uint8_t* q = dst.data + size_t(y) * size_t(dst.rowbytes) + size_t(x) * 3;
            q[0] = p[0], q[1] = p[1], q[2] = p[2];
            for (size_t i = 0; i < colours.size(); ++i) {
                const CLUSTERINFORGB& c = colours[i];
                if (!InBox(p, c) || !CheckNeighborColor(src.data, x, y, w, h, c) || !IsSimilarColor(p, c))
                    continue;
                if (whiten && i == largest)
                    q[0] = q[1] = q[2] = 255;
                else
                    q[0] = uint8_t(c.rmean), q[1] = uint8_t(c.gmean), q[2] = uint8_t(c.bmean);
                break;
            }
        }
    }
}

// Builds a mask of pixels to protect, filters the page, then restores the source around them. A
// mark of 1 means the channel spread is below the limit for that brightness, so the pixel or its
// cluster is close to grey.
int AlternativeOutput(const ZarnImageInfo& src, std::vector<CLUSTERINFORGB>& colours, int adjustment,
                      ZarnImageInfo& dst) {
    int samples = 0, yminMin = 255, yrprMin = 255, yrprMax = 0;
    for (const CLUSTERINFORGB& c : colours) {
        samples += c.count;
        yminMin = std::min(yminMin, c.Ymin);
        yrprMin = std::min(yrprMin, c.Yrpr);
        yrprMax = std::max(yrprMax, c.Yrpr);
    }
    ZarnLog(kLogTrace, "ColorSmoothing Separation Clusters[samples=%d |Ymin min=%d |Yrpr min=%d max=%d]",
            samples, yminMin, yrprMin, yrprMax);
    // Positive adjustments are halved and negative ones divided by eight, so raising acts more
    // strongly: 20 becomes 10, -40 becomes -5.
    double a = std::clamp(adjustment, -50, 50);
    a = a > 0 ? a / 2 : a / 8;
    // With yrprMax 200 and a at 10, T is 180, A and ytop are 189, span is 132 and stop is 13. The
    // two formulas for T nearly meet at the switch: 140 gives 120 and 141 gives 121.
    const int T = yrprMax < 141 ? int(yrprMax * 0.5 + 50) : yrprMax - 20;
    const int A = int((a + 200) * T / 200);
    const int ytop = std::clamp(A, 32, 255);
    const int span = A < 129 ? 2 * ytop : 2 * (255 - ytop);
    const int stop = int(span * 0.1);
    double b0 = 0.15, b128 = 0.4;
    // A dark cluster lowers both factors. There is no jump at the switch, since yminMin 64 gives
    // 0.15 and 0.4 again.
    if (yminMin < 65) {
        b0 = 0.1 + yminMin / 64.0 * 0.05;
        b128 = 0.35 + yminMin / 64.0 * 0.05;
    }
    const int s0 = int(255 * (a / 1000 + b0)), s128 = int(255 * (a / 250 + b128));
    ZarnLog(kLogTrace, "ColorSmoothing Separation Consts  [Ytop=%d S0=%d S128=%d Stop=%d]", ytop, s0, s128,
            stop);
    // Spread limit per brightness: a line from s0 at 0 to s128 at 128, another from there to stop
    // at ytop, and 0 above ytop. With s0 40, s128 112, ytop 189 and stop 13, level 160 gets 61. A
    // limit of 0 marks nothing, as a spread is not negative.
    int limit[256];
    for (int l = 0; l < 256; ++l) {
        if (l > ytop)
            limit[l] = 0;
        else if (l <= 128)
            limit[l] = (s0 * (128 - l) + s128 * l) / 128;
        else
            limit[l] = s128 + (stop - s128) * (l - 128) / std::max(1, ytop - 128);
    }
    for (CLUSTERINFORGB& c : colours)
        c.FLG = c.Srpr < limit[std::clamp(c.Yrpr, 0, 255)] ? 1 : 0;

    const int w = src.width, h = src.height, mw = w + 4;
    // Pixels are stored two cells in, so cells x to x + 4 and y to y + 4 form the window centred
    // on pixel x, y.
    std::vector<uint8_t> mask(size_t(w + 4) * size_t(h + 4), 0);
    if (colours.size() < 2)
        ZarnLog(kLogTrace, "ColorSmoothing Clusters number=%d [By pixel mode on]", int(colours.size()));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = src.data + size_t(y) * size_t(src.rowbytes) + size_t(x) * 3;
            int value = -1;
            // Cluster flags count only when there are at least two clusters. Otherwise, and for a
            // pixel outside all boxes, value stays -1 and the pixel is judged by its own spread.
            if (colours.size() >= 2) {
                for (const CLUSTERINFORGB& c : colours) {
                    if (c.count != 0 && InBox(p, c)) {
                        value = c.FLG;
                        break;
                    }
                }
            }
            if (value < 0) {
                const int s = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
                value = s < limit[(299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000] ? 1 : 0;
            }
            mask[size_t(y + 2) * size_t(mw) + size_t(x + 2)] = uint8_t(value);
        }
    }
    // The destination starts as the source: a primitive that refuses the 5 x 5 window (its status is
    // not examined) then leaves the page unsmoothed instead of leaving the caller's bytes behind.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.data + size_t(y) * size_t(dst.rowbytes), src.data + size_t(y) * size_t(src.rowbytes),
                    size_t(w) * 3);
    // Starting two rows and two pixels in, with an area four smaller each way, keeps the 5 x 5
    // window inside the source. Without the primitive, or with a side of 4 pixels or less, the
    // plain copy stands.
    const PrimitiveTable& prim = primitives();
    if (prim.IPPShare_ippiFilterMedianColor_8u_C3R != nullptr && w > 4 && h > 4)
        prim.IPPShare_ippiFilterMedianColor_8u_C3R(src.data + size_t(2) * size_t(src.rowbytes) + 6,
                                                   src.rowbytes,
                                                   dst.data + size_t(2) * size_t(dst.rowbytes) + 6,
                                                   dst.rowbytes, IppiSize{w - 4, h - 4}, ippMskSize5x5);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // One marked pixel in the window restores the source here, because the median may have
            // drawn on it. The two-pixel rim lies outside the filtered area and is kept as well.
            bool keep = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            for (int dy = 0; dy < 5 && !keep; ++dy)
                for (int dx = 0; dx < 5 && !keep; ++dx)
                    keep = mask[size_t(y + dy) * size_t(mw) + size_t(x + dx)] != 0;
            if (keep)
                std::memcpy(dst.data + size_t(y) * size_t(dst.rowbytes) + size_t(x) * 3,
                            src.data + size_t(y) * size_t(src.rowbytes) + size_t(x) * 3, 3);
        }
    }
    return 0;
}

} // namespace

// Two passes, with wider windows at higher levels; stage keeps the second pass from reading
// half-finished values. Below 32 the centre weighs half: a lone 80 at level 10 becomes 40 with 10
// on the two levels either side, and the second pass leaves 25 at the centre.
void SmoothHistogram(const int in[256], int out[256]) {
    int stage[256];
    for (int i = 0; i < 256; ++i) {
        if (i < 32)
            stage[i] =
                (in[Clip(i - 2)] + in[Clip(i - 1)] + 4 * in[i] + in[Clip(i + 1)] + in[Clip(i + 2)]) >> 3;
        else if (i < 64)
            stage[i] = Mean(in, i, 2);
        else
            stage[i] = Mean(in, i, 3);
    }
    for (int i = 0; i < 256; ++i) {
        if (i < 32)
            out[i] = (stage[Clip(i - 1)] + 2 * stage[i] + stage[Clip(i + 1)]) >> 2;
        else if (i < 64)
            out[i] = Mean(stage, i, 1);
        else
            out[i] = Mean(stage, i, 2);
    }
}

// Flags a whole plateau that is lower on both sides, the ends of the range counting as lower. A
// completely flat histogram gives no peak, so an empty sample set yields no cluster. For 0, 3, 3,
// 1 levels 1 and 2 are flagged.
void MarkPeaks(const int hist[256], int count, unsigned char flags[256]) {
    std::memset(flags, 0, 256);
    int i = 0;
    while (i < count) {
        int end = i; // the plateau i ... end - 1
        while (end < count && hist[end] == hist[i])
            ++end;
        const bool lowerLeft = i == 0 || hist[i - 1] < hist[i];
        const bool lowerRight = end == count || hist[end] < hist[i];
        const bool flatFromZero = i == 0 && end == count;
        if (lowerLeft && lowerRight && !flatFromZero)
            for (int k = i; k < end; ++k)
                flags[k] = 1;
        i = end;
    }
}

// Keeps one flag per run so that Clusters gets a single rpr for a plateau. Flags on 1 and 2 leave
// 2, from (1 + 3) / 2, as end lies one past the run.
void MergePeaks(unsigned char flags[256], int count) {
    int i = 0;
    while (i < count) {
        if (flags[i] == 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < count && flags[end] != 0)
            ++end;
        const int middle = (i + end) / 2;
        for (int k = i; k < end; ++k)
            flags[k] = k == middle ? 1 : 0;
        i = end;
    }
}

// One level widens each end by 1 but narrows it by 5. The limits afterwards keep rpr inside: 100
// to 140 around 120 at level -5 would cross over, and becomes 119 to 121.
void ModifyClusterInfo(CLUSTERINFO& c, int level) {
    if (level > 0) {
        c.min -= level;
        c.max += level;
    } else if (level < 0) {
        c.min += 5 * -level;
        c.max -= 5 * -level;
    }
    c.min = std::max(0, std::min(c.min, c.rpr - 1));
    c.max = std::min(255, std::max(c.max, c.rpr + 1));
}

// Joins a cluster whose peak is at most 5 above the previous upper end: 40 to 60, followed by peak
// 64 and max 70, becomes 40 to 70 with the first rpr. The index stays put after an erase so that
// the grown cluster meets its next neighbour.
void RepairBrokenClusters(std::vector<CLUSTERINFO>& clusters) {
    for (size_t i = 1; i < clusters.size();) {
        CLUSTERINFO& prev = clusters[i - 1];
        if (clusters[i].rpr <= prev.max + 5 && prev.min >= 32) {
            prev.max = std::max(prev.max, clusters[i].max);
            clusters.erase(clusters.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

// Joins ranges that share a level when the lower peak is at 64 or above. Relies on the rising
// order in which Clusters builds the list.
void MergeClusters(std::vector<CLUSTERINFO>& clusters) {
    for (size_t i = 1; i < clusters.size();) {
        CLUSTERINFO& prev = clusters[i - 1];
        if (prev.rpr >= 64 && prev.max >= clusters[i].min) {
            prev.max = std::max(prev.max, clusters[i].max);
            clusters.erase(clusters.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

// Closes small gaps between a peak and the end of the cluster below. The allowed gap shrinks by
// the level that already widened the ranges: level 3 allows 5.
void RepairBrokenClustersIdtc2(std::vector<CLUSTERINFO>& clusters, const int smoothed[256], int level) {
    const int gap = level > 0 ? 8 - level : 8;
    auto merge = [&](size_t lower, size_t upper) {
        CLUSTERINFO& lo = clusters[lower];
        const CLUSTERINFO& up = clusters[upper];
        lo.min = std::min(lo.min, up.min);
        lo.max = std::max(lo.max, up.max);
        if (smoothed[Clip(up.rpr)] > smoothed[Clip(lo.rpr)]) lo.rpr = up.rpr;
        clusters.erase(clusters.begin() + std::ptrdiff_t(upper));
    };
    for (size_t i = 1; i < clusters.size();) {
        const int measured = clusters[i].rpr - clusters[i - 1].max;
        if (measured > gap) {
            ++i;
            continue;
        }
        const bool last = i + 1 == clusters.size();
        // Joins with the nearer side. With the previous end at 90, the peak at 96 and the next
        // start at 99, the distances are 6 and 3, so the upper pair is joined and then measured
        // again.
        if (last || clusters[i + 1].min - clusters[i].rpr >= measured)
            merge(i - 1, i);
        else
            merge(i, i + 1);
    }
}

// Splits overlapping neighbours at the lowest level between their peaks, taking the highest such
// level on a tie. An overlap of 115 to 120 with its low at 118 ends the lower cluster at 118 and
// starts the upper one at 119.
void BorderClusters(std::vector<CLUSTERINFO>& clusters, const int smoothed[256]) {
    for (size_t i = 1; i < clusters.size(); ++i) {
        CLUSTERINFO& prev = clusters[i - 1];
        CLUSTERINFO& cur = clusters[i];
        if (cur.min > prev.max) continue;
        const int from = std::max(prev.rpr, cur.min), to = std::min(prev.max, cur.rpr);
        int v = from;
        for (int l = from; l <= to; ++l)
            if (smoothed[Clip(l)] <= smoothed[Clip(v)]) v = l;
        // Starting cur at v + 1 would leave it empty or beyond 255 here, so cur takes the valley
        // level itself.
        if (v == cur.max || v == 255) {
            prev.max = v - 1;
            cur.min = v;
        } else {
            prev.max = v;
            cur.min = v + 1;
        }
    }
}

// Tests only the surrounding pixels, as DefaultOutput has already tested the centre. Positions off
// the page are skipped, so a corner needs three matches; a single misfit refuses the pixel.
bool CheckNeighborColor(const unsigned char* image, int x, int y, int width, int height,
                        const CLUSTERINFORGB& c) {
    const size_t row = size_t(width) * 3;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
            if (!InBox(image + size_t(ny) * row + size_t(nx) * 3, c)) return false;
        }
    }
    return true;
}

// The pixel must rank its channels as the cluster mean does, but only where neighbouring means
// differ by 9 or more. Means of 200, 150, 145 require red to be at least green and leave green
// against blue open.
bool IsSimilarColor(const unsigned char* pixel, const CLUSTERINFORGB& c) {
    std::array<int, 3> order{0, 1, 2};
    const int mean[3] = {c.rmean, c.gmean, c.bmean};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return mean[a] > mean[b]; });
    const int X = order[0], Y = order[1], Z = order[2];
    if (mean[X] - mean[Y] >= 9 && pixel[X] < pixel[Y]) return false;
    if (mean[Y] - mean[Z] >= 9 && pixel[Y] < pixel[Z]) return false;
    return true;
}

int ColorSmoothing(const ZarnImageInfo* source, int level, bool whitenBackground, bool alternative,
                   int adjustment, ZarnImageInfo* destination) {
    try {
        const ZarnImageInfo& src = *source;
        // At 300 dpi every 8th pixel is sampled both ways. 38 dpi gives 1 and 37 gives 0, with
        // which the loops below would not advance.
        const int step = src.resolution * 8 / 300;
        if (step < 1) return kZarnSmoothBadArgument;
        std::vector<Sample> all;
        for (int y = src.height - 1; y >= 0; y -= step)
            for (int x = 0; x < src.width; x += step)
                all.push_back({x, y});
        Buckets main;
        Bucket(src, all, 2, main);
        // The blue, green and red stages all reuse these arrays. An inner stage may overwrite them
        // because Clusters returns its own list and the buckets are separate.
        int hist[256], smoothed[256];
        Histogram(main, hist);
        if (alternative)
            ZarnLog(kLogSummary, "ColorSmoothing Sampling [main] : (Stp=%d samples=%d peakslice=%d)", step,
                    int(all.size()), int((int(all.size()) >> 8) * 0.52 + 0.5));
        const Analysis blue{level, alternative, 2};
        std::vector<CLUSTERINFO> mains =
            Clusters(hist, int(all.size()), alternative ? 0.52 : 0.75, true, blue, smoothed);
        LogSummary("Main Color", mains);
        if (mains.empty()) return kZarnSmoothNoColour;

        std::vector<CLUSTERINFORGB> colours;
        bool lastEmpty = false;
        // Negative levels become 0 for green and red, since narrowing is applied once, to the
        // finished boxes further down.
        const Analysis subLevel{level > 0 ? level : 0, alternative, 1};
        for (const CLUSTERINFO& m : mains) {
            ZarnLog(kLogTrace, "ColorSmoothing Main Color Cluster: (min=%d rpr=%d max=%d)", m.min, m.rpr,
                    m.max);
            const std::vector<Sample> inMain = Gather(main, m);
            Buckets green;
            Bucket(src, inMain, 1, green);
            Histogram(green, hist);
            if (alternative)
                ZarnLog(kLogSummary, "ColorSmoothing [sub%d] : (samples=%d)", 1, int(inMain.size()));
            std::vector<CLUSTERINFO> greens =
                Clusters(hist, int(inMain.size()), 0.75, false, subLevel, smoothed);
            LogSummary("Sub Color#1", greens);
            if (greens.empty()) {
                ZarnLog(kLogTrace, "ColorSmoothing No Sub Color#1 Cluster");
                lastEmpty = true;
                continue;
            }
            for (const CLUSTERINFO& g : greens) {
                const std::vector<Sample> inGreen = Gather(green, g);
                Buckets red;
                Bucket(src, inGreen, 0, red);
                Histogram(red, hist);
                if (alternative)
                    ZarnLog(kLogSummary, "ColorSmoothing [sub%d] : (samples=%d)", 2, int(inGreen.size()));
                const Analysis redLevel{subLevel.level, alternative, 0};
                std::vector<CLUSTERINFO> reds =
                    Clusters(hist, int(inGreen.size()), 0.75, false, redLevel, smoothed);
                LogSummary("Sub Color#2", reds);
                lastEmpty = reds.empty();
                if (reds.empty()) ZarnLog(kLogTrace, "ColorSmoothing No Sub Color#2 Cluster");
                for (const CLUSTERINFO& r : reds)
                    colours.push_back(GetClusterInfoRGB(src, Gather(red, r)));
            }
        }
        if (colours.empty() || lastEmpty) return kZarnSmoothNoColour;

        size_t largest = 0;
        for (size_t i = 1; i < colours.size(); ++i)
            if (colours[i].count > colours[largest].count) largest = i;
        if (level < 0) {
            // Narrows all clusters but the largest, and that one too if none of its channel maxima
            // exceeds 95, that is, if it is dark.
            for (size_t i = 0; i < colours.size(); ++i) {
                const CLUSTERINFORGB& c = colours[i];
                if (i != largest || (c.rmax <= 95 && c.gmax <= 95 && c.bmax <= 95)) Narrow(colours[i], level);
            }
        }
        for (size_t i = 0; i < colours.size(); ++i) {
            const CLUSTERINFORGB& c = colours[i];
            ZarnLog(kLogTrace,
                    "ColorSmoothing Cluster[ ]: (No=%d elements=%d Ymin=%d Smin=%d Yrpr=%d Srpr=%d FLG=%d)",
                    int(i), c.count, c.Ymin, c.Smin, c.Yrpr, c.Srpr, c.FLG);
            ZarnLog(kLogTrace, "ColorSmoothing Cluster[R]: (min=%d rpr=%d max=%d)", c.rmin, c.rmean, c.rmax);
            ZarnLog(kLogTrace, "ColorSmoothing Cluster[G]: (min=%d rpr=%d max=%d)", c.gmin, c.gmean, c.gmax);
            ZarnLog(kLogTrace, "ColorSmoothing Cluster[B]: (min=%d rpr=%d max=%d)", c.bmin, c.bmean, c.bmax);
        }
        if (alternative) return AlternativeOutput(src, colours, adjustment, *destination);
        DefaultOutput(src, colours, largest, whitenBackground, *destination);
        return kZarnSmoothDone;
    } catch (const std::bad_alloc&) {
        return kZarnSmoothNoMemory;
    }
}

} // namespace zarn
