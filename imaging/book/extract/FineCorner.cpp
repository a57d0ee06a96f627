// The fine corner records: search region, grey and edge patches, side-edge skew, candidate corner
// points along a stretch, and the measures that judge them.
#include "FineCorner.h"
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace dewarp {

namespace {

// The weights add up to 1024, so white stays 255 after the shift. They are the usual luma shares
// of blue, green and red in that byte order.
inline uint8_t greyOf(const unsigned char* p) {
    return uint8_t((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
}

} // namespace

// Fills the geometry that the later steps index by: the region, the path in image coordinates and
// the path relative to the region. Neither is_left nor skew is set here, though the patches and
// the measures depend on them.
int PathRegionRange(int W, int H, const tagPOINT* pts, int n, bool isTop, stParamPageCorner* rec) {
    LibdewarpProfile profile("PathRegionRange");
    if (pts == nullptr || rec == nullptr || n <= 0) DEWARP_PARAM_ERROR();
    // The points must run from left to right, since the first and the last one are taken as the
    // horizontal limits without a search.
    int left = int(pts[0].x), right = int(pts[n - 1].x);
    int top = int(pts[0].y), bottom = int(pts[0].y);
    for (int i = 1; i < n; ++i) {
        top = std::min(top, int(pts[i].y));
        bottom = std::max(bottom, int(pts[i].y));
    }
    // The stretch is widened at both ends by a share of its own length: from 100 to 500 with a
    // share of 0.1, d is 40 and the region spans 60 to 540 before the border limit.
    const int d = int(iniDouble("FINE_CORNER_HOR_DIV") * (right - left));
    const int border = iniInt("FINE_CORNER_BOUNDARY_SIZE");
    left = std::max(left - d, border);
    right = std::min(right + d, W - 1 - border);
    const int out = iniInt("FINE_CORNER_VER_EXT_OUT"), in = iniInt("FINE_CORNER_VER_EXT_IN");
    // Outside the page is up for a top edge and down for a bottom edge, so the two extensions
    // change places.
    if (isTop) {
        top -= out;
        bottom += in;
    } else {
        top -= in;
        bottom += out;
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, H - 1);
    if (left >= right || top >= bottom) DEWARP_THROW(kParameterError, "invalid path range");
    rec->region_left = left;
    rec->region_right = right;
    rec->region_top = top;
    rec->region_bottom = bottom;
    rec->region_width = right - left + 1;
    rec->region_height = bottom - top + 1;
    rec->region_area = rec->region_width * rec->region_height;
    rec->is_top = isTop;
    rec->point_count = n;
    rec->path_points.assign(pts, pts + n);
    rec->local_points.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        // Points left of or above the region are pulled to 0. The far sides are not limited here,
        // so code that indexes a patch from these points limits rows and columns itself.
        const int64_t x = pts[i].x - left, y = pts[i].y - top;
        rec->local_points[size_t(i)] = {x < 1 ? 0 : x, y < 1 ? 0 : y};
    }
    return kDone;
}

// The limits x1 and y1 are inclusive. The source is read as rows without padding, with three bytes
// per pixel when `colour` is set.
void CopyGrayPatch(const unsigned char* image, int W, int H, bool colour, int x0, int x1, int y0, int y1,
                   unsigned char* out) {
    if (image == nullptr || out == nullptr || W <= 0 || H <= 0 || x0 > x1 || y0 > y1 || x0 < 0 || y0 < 0 ||
        x1 >= W || y1 >= H)
        DEWARP_PARAM_ERROR();
    const int pw = x1 - x0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t i = size_t(y) * W + x;
            out[size_t(y - y0) * pw + (x - x0)] = colour ? greyOf(image + 3 * i) : image[i];
        }
}

// Averages down each column, then differentiates along the row, so it answers to upright edges.
// Strong edges come out dark; the two outermost rows and columns stay 255, as does an image of
// four rows or fewer.
void GradientVertical(int w, int h, const unsigned char* g, unsigned char* out) {
    if (w <= 0 || h <= 0 || g == nullptr || out == nullptr) DEWARP_PARAM_ERROR();
    std::memset(out, 255, size_t(w) * h);
    if (h <= 4) return;
    std::vector<int> s(static_cast<size_t>(w) * h, 0);
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 0; x < w; ++x) {
            auto G = [&](int dy) { return int(g[size_t(y + dy) * w + x]); };
            // The weights add up to 2 * (28 + 125) + 206 = 512, which the shift by 9 removes.
            s[size_t(y) * w + x] = (28 * (G(-2) + G(2)) + 125 * (G(-1) + G(1)) + 206 * G(0)) >> 9;
        }
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 2; x <= w - 3; ++x) {
            const int* r = &s[size_t(y) * w];
            // `a` answers to a thin line and `b` to a step. A one-pixel line of 100 on 0 gives a =
            // 100 and b = 0, while a step from 0 to 100 between x - 1 and x + 1 gives b = 100;
            // taking the larger one catches both.
            const int a = std::abs((2 * r[x] - r[x - 2] - r[x + 2]) >> 1);
            const int b = std::abs((79 * (r[x - 2] - r[x + 2]) + 177 * (r[x - 1] - r[x + 1])) >> 8);
            out[size_t(y) * w + x] = uint8_t(255 - std::min(255, std::max(a, b)));
        }
}

// Separates the sparse dark tail of a gradient image from its bulk. The cut follows the histogram,
// so it adapts to the contrast of the patch.
void ImageThresholding(int w, int h, const unsigned char* image, double ratio, unsigned char* out) {
    if (!(ratio > 0 && ratio <= 1) || w <= 0 || h <= 0 || image == nullptr || out == nullptr)
        DEWARP_PARAM_ERROR();
    const size_t n = size_t(w) * h;
    int64_t hist[256] = {};
    for (size_t i = 0; i < n; ++i)
        ++hist[image[i]];
    int peak = 0;
    // Value 0 takes part only as the starting state, so the peak is the most frequent value above
    // 0, and the lowest one on a tie. For an all-zero image it stays 0 and every pixel becomes
    // 255.
    for (int v = 1; v < 256; ++v)
        if (hist[v] > 0 && (peak == 0 || hist[v] > hist[peak])) peak = v;
    int k = peak;
    const int64_t limit = int64_t(double(w) * double(h) * ratio);
    // Walks down from the peak to the first bin below the limit. With 10000 pixels and ratio 0.01
    // the limit is 100; if 255 down to 241 hold at least that and 240 holds 60, the cut is 240 and
    // 239 is the brightest value marked 0. Without such a bin the peak itself is the cut.
    for (int v = peak; v >= 1; --v)
        if (hist[v] < limit) {
            k = v;
            break;
        }
    for (size_t i = 0; i < n; ++i)
        out[i] = image[i] >= k ? 255 : 0;
}

// Keeps a mark only if the five pixels beside it, in the next column on `side`, are marked too.
// For a left corner a stripe on columns 10 and 11 loses column 10 and keeps 11, while a one-pixel
// line vanishes. Marks in the two-pixel frame are not tested.
void RemoveNoise(const unsigned char* copy, int w, int h, bool isLeft, unsigned char* out) {
    if (copy == nullptr || out == nullptr || w <= 0 || h <= 0) DEWARP_PARAM_ERROR();
    std::memcpy(out, copy, size_t(w) * h);
    if (h <= 4 || w <= 4) return;
    const int side = isLeft ? -1 : 1;
    for (int y = 2; y <= h - 3; ++y)
        for (int x = 2; x <= w - 3; ++x) {
            if (copy[size_t(y) * w + x] != 0) continue;
            bool column = true;
            // Tests `copy`, not `out`, so a mark erased earlier in the scan does not take its
            // neighbours with it. The two buffers must therefore be different.
            for (int k = -2; k <= 2 && column; ++k)
                column = copy[size_t(y + k) * w + x + side] == 0;
            if (!column) out[size_t(y) * w + x] = 255;
        }
}

void GrayBinaryErosion(int w, int h, const unsigned char* gradient, bool isLeft, double ratio,
                       unsigned char* out) {
    if (!(ratio > 0 && ratio <= 1) || w <= 0 || h <= 0 || gradient == nullptr || out == nullptr)
        DEWARP_PARAM_ERROR();
    std::vector<unsigned char> map(static_cast<size_t>(w) * h);
    ImageThresholding(w, h, gradient, ratio, map.data());
    RemoveNoise(map.data(), w, h, isLeft, out);
}

// Needs the region from PathRegionRange and a valid is_left, which picks the side RemoveNoise
// looks at. It leaves gray_patch for the intensity measures and edge_patch, with 0 for an edge,
// for the counting ones.
int GrayToBinary(const unsigned char* image, int W, int H, bool colour, stParamPageCorner* rec) {
    LibdewarpProfile profile("GrayToBinary");
    rec->gray_patch.assign(size_t(rec->region_area), 0);
    rec->edge_patch.assign(size_t(rec->region_area), 255);
    CopyGrayPatch(image, W, H, colour, rec->region_left, rec->region_right, rec->region_top,
                  rec->region_bottom, rec->gray_patch.data());
    std::vector<unsigned char> gradient(static_cast<size_t>(rec->region_area));
    GradientVertical(rec->region_width, rec->region_height, rec->gray_patch.data(), gradient.data());
    GrayBinaryErosion(rec->region_width, rec->region_height, gradient.data(), rec->is_left,
                      iniDouble("FINE_CORNER_BINARY_THRESH"), rec->edge_patch.data());
    return kDone;
}

int EvaluateSkew(int w, int h, const unsigned char* map, bool horizontal, double* angle) {
    LibdewarpProfile profile("EvaluateSkew");
    return entropySkew(w, h, map, horizontal, iniInt("FINE_CORNER_ANGLE_RANGE"),
                       iniInt("FINE_CORNER_ANGLE_STEP"), angle);
}

// Measures the slant of the page's side in a strip around the outer end of the path and stores it
// as columns per row, which the later steps use to follow the side edge.
int ImageEdgeSkew(const unsigned char* image, int W, int H, bool colour, stParamPageCorner* rec) {
    LibdewarpProfile profile("ImageEdgeSkew");
    const tagPOINT& a = rec->path_points.front();
    const tagPOINT& b = rec->path_points.back();
    const int xa = int(a.x), xb = int(b.x), ya = int(a.y), yb = int(b.y), span = xb - xa;
    const double in = iniDouble("FINE_CORNER_ANGLE_HORIN"), out = iniDouble("FINE_CORNER_ANGLE_HOROUT");
    int c0, c1;
    // The strip reaches `out` beyond the end and `in` towards the page. With an end at 100, a span
    // of 400, out 0.1 and in 0.25, it covers columns 60 to 200; a right corner is the mirror
    // image.
    if (rec->is_left) {
        c0 = std::max(xa - int(out * span), 0);
        c1 = std::min(xa + int(in * span), W - 1);
    } else {
        c0 = std::max(xb - int(in * span), 0);
        c1 = std::min(xb + int(out * span), W - 1);
    }
    const int v = int(iniDouble("FINE_CORNER_ANGLE_VER") * H);
    int r0, r1;
    // The strip starts at whichever path end lies further into the page and extends inwards, which
    // keeps most of the top or bottom edge itself out of the measurement.
    if (rec->is_top) {
        r0 = std::max(ya, yb);
        r1 = std::min(r0 + v, H - 1);
    } else {
        r1 = std::min(ya, yb);
        r0 = std::max(r1 - v, 0);
    }
    // When the strip is empty the angle stays 0, so the side is taken as upright.
    double angle = 0;
    if (c0 < c1 && r0 < r1) {
        const int pw = c1 - c0 + 1, ph = r1 - r0 + 1;
        std::vector<unsigned char> grey(static_cast<size_t>(pw) * ph), gradient(grey.size()),
            map(grey.size());
        CopyGrayPatch(image, W, H, colour, c0, c1, r0, r1, grey.data());
        GradientVertical(pw, ph, grey.data(), gradient.data());
        GrayBinaryErosion(pw, ph, gradient.data(), rec->is_left, iniDouble("FINE_CORNER_BINARY_THRESH"),
                          map.data());
        EvaluateSkew(pw, ph, map.data(), false, &angle);
    }
    rec->skew = std::tan(angle);
    return kDone;
}

// Two corners on one side should lean alike. If they differ too much, the one further from the
// reference is replaced by it: with top 0.10, bottom 0.02, reference 0.03 and a limit of 0.05, top
// becomes 0.03. On a tie the top one gives way.
int ValidateSkew(double* top, double* bottom, double reference) {
    if (std::fabs(*top - *bottom) > iniDouble("FINE_CORNER_ANGLE_DIFMAX")) {
        if (std::fabs(*bottom - reference) > std::fabs(*top - reference))
            *bottom = reference;
        else
            *top = reference;
    }
    return kDone;
}

// For each path point, counts the edge marks in a slanted band that starts `o` rows inside the
// path and is 2 * ww + 1 columns wide. A high count means that a side edge leaves the path there.
int PathPntHist(int ww, int wh, int o, const stParamPageCorner& rec, int* counts) {
    LibdewarpProfile profile("PathPntHist");
    if (rec.local_points.empty() || rec.point_count <= 0 || rec.edge_patch.empty() || counts == nullptr)
        DEWARP_PARAM_ERROR();
    // L is cut to the room of the tightest path point, so all points are counted over the same
    // height and their counts can be compared.
    int L = wh;
    for (int i = 0; i < rec.point_count; ++i) {
        const int y = int(rec.local_points[size_t(i)].y);
        L = std::min(L, rec.is_top ? rec.region_height - y - o : y - o);
    }
    const int half = L / 2;
    for (int i = 0; i < rec.point_count; ++i) {
        const int x = int(rec.local_points[size_t(i)].x), y = int(rec.local_points[size_t(i)].y);
        // Chosen so that r * skew + base is x at row y: the band's centre line passes through the
        // path point.
        const double base = x - y * rec.skew;
        int sum = 0;
        const int start = rec.is_top ? std::min(y + o, rec.region_height - 1) : std::max(y - o, 0);
        const int end = rec.is_top ? std::min(y + L, rec.region_height - 1) : std::max(y - L, 0);
        // An empty band, for example when L is smaller than o, counts as 0.
        if (rec.is_top ? start > end : start < end) {
            counts[i] = 0;
            continue;
        }
        const int step = rec.is_top ? 1 : -1;
        bool rejected = false;
        for (int r = start; rec.is_top ? r <= end : r >= end; r += step) {
            const int cx = int(r * rec.skew + base);
            for (int c = std::max(cx - ww, 0); c <= std::min(cx + ww, rec.region_width - 1); ++c)
                if (rec.edge_patch[size_t(r) * rec.region_width + c] == 0) ++sum;
            // Half-way along the band there must already be more marks than rows passed, otherwise
            // the point gets 0. With L = 20 it needs at least 11 marks by the tenth row, which
            // drops edges that begin only further away.
            if (std::abs(r - y) == half && sum <= half) {
                rejected = true;
                break;
            }
        }
        counts[i] = rejected ? 0 : sum;
    }
    return kDone;
}

int CalHistThresh(const int* counts, int n, int* threshold) {
    if (counts == nullptr || n <= 0 || threshold == nullptr) DEWARP_PARAM_ERROR();
    // Enough points with marks allow a threshold relative to the strongest one, such as 20 for a
    // largest count of 40 and a share of 0.5. With few of them the threshold is 1 and each marked
    // point remains a candidate.
    int positive = 0, largest = 0;
    for (int i = 0; i < n; ++i) {
        if (counts[i] > 0) ++positive;
        largest = std::max(largest, counts[i]);
    }
    *threshold = positive > iniInt("FINE_CORNER_CANDIDATE_NUM_MIN")
                     ? int(iniDouble("FINE_CORNER_HIST_THRESH_DIV") * largest)
                     : 1;
    return kDone;
}

// Stores path indices from the inner end to the outer one, whichever side the corner is on. Later
// code relies on this order: the entry at candidate_count - 1 is the outermost candidate. The
// vector keeps n entries, of which only the first candidate_count count.
int PathCandidatePoint(const int* counts, int n, int threshold, stParamPageCorner* rec) {
    if (counts == nullptr || n <= 0) DEWARP_PARAM_ERROR();
    rec->candidates.assign(size_t(n), 0);
    int k = 0;
    if (rec->is_left) {
        for (int i = n - 1; i >= 0; --i)
            if (counts[i] >= threshold) rec->candidates[size_t(k++)] = i;
    } else {
        for (int i = 0; i < n; ++i)
            if (counts[i] >= threshold) rec->candidates[size_t(k++)] = i;
    }
    rec->candidate_count = k;
    return kDone;
}

int DetectCandidateCorner(int ww, int wh, int o, stParamPageCorner* rec) {
    LibdewarpProfile profile("DetectCandidateCorner");
    if (rec == nullptr || rec->local_points.empty() || rec->point_count <= 0 || rec->edge_patch.empty())
        DEWARP_PARAM_ERROR();
    std::vector<int> counts(static_cast<size_t>(rec->point_count));
    PathPntHist(ww, wh, o, *rec, counts.data());
    int threshold = 1;
    CalHistThresh(counts.data(), rec->point_count, &threshold);
    rec->candidate_count = 0;
    return PathCandidatePoint(counts.data(), rec->point_count, threshold, rec);
}

// ---- Measures ----

int CheckInsideLine(const stParamPageCorner& rec, int p, double* share, double line[2]) {
    LibdewarpProfile profile("CheckInsideLine");
    // The share is taken of m, not of the points found. With n = 100 and m = 30, a left corner at
    // p = 80 has only 20 points and cannot exceed 20 / 30, so a point too near the inner end
    // scores low by itself.
    const int n = rec.point_count, m = int(iniDouble("FINE_CORNER_VALID_FITLINE_RATIO") * n);
    *share = 0;
    const int a = rec.is_left ? p : std::max(p - m + 1, 0);
    const int b = rec.is_left ? std::min(p + m, n) - 1 : p;
    // Leaves the share at 0 and `line` as the caller set it, so the caller has to look at the
    // share before using the line.
    if (b - a + 1 < 2 || m < 1) return kDone;
    std::vector<int32_t> xs, ys;
    for (int i = a; i <= b; ++i) {
        xs.push_back(int32_t(rec.local_points[size_t(i)].x));
        ys.push_back(int32_t(rec.local_points[size_t(i)].y));
    }
    int32_t inliers = 0;
    FitLineRANSAC(xs.data(), ys.data(), int(xs.size()), true, line, &inliers);
    *share = double(inliers) / m;
    return kDone;
}

// Tells how far the path outside p bends away from the straight line inside it. It stays 0 when
// the inside is not straight enough to compare with.
int CalBotAngleMeasure(const stParamPageCorner& rec, int p, double* departure) {
    LibdewarpProfile profile("CalBotAngleMeasure");
    *departure = 0;
    double share = 0, line[2] = {0, 0};
    CheckInsideLine(rec, p, &share, line);
    if (share < iniDouble("FINE_CORNER_VALID_LINE_THRESH")) return kDone;
    const int L = iniInt("FINE_CORNER_ANGLE_LENOUT"), n = rec.point_count;
    // p itself is left out for a left corner and included for a right one. The sum is divided by
    // the full L even if the path ends sooner: with a level line, 5 points 4 pixels off and L = 20
    // give 1.0.
    const int a = rec.is_left ? std::max(p - L, 0) : p, b = rec.is_left ? p - 1 : std::min(p + L, n) - 1;
    double sum = 0;
    for (int i = a; i <= b; ++i) {
        const tagPOINT& q = rec.local_points[size_t(i)];
        sum += std::fabs(line[0] * double(q.x) - double(q.y) + line[1]);
    }
    *departure = sum / (std::sqrt(line[0] * line[0] + 1) * L);
    return kDone;
}

int CheckInsideCorner(const stParamPageCorner& rec, int p, bool* inside) {
    LibdewarpProfile profile("CheckInsideCorner");
    if (p < 0 || p >= rec.point_count || rec.candidate_count < 1) DEWARP_PARAM_ERROR();
    *inside = false;
    const int last = rec.candidates[size_t(rec.candidate_count - 1)];
    // Distances here are counts of path points, and `room` is the stretch from the outermost
    // candidate to the inner end.
    const int d = std::abs(last - p), k = rec.candidate_count;
    const int room = rec.is_left ? rec.point_count - last : last;
    // Accepts p when it is close to the outermost candidate, or when candidates are dense and p is
    // still in the outer half of the room: 30 candidates with d = 39 give 30 / 40 = 0.75, and 40
    // must be less than half of the room.
    if (d < iniInt("FINE_CORNER_VALID_DIST") ||
        (double(k) / (d + 1) >= iniDouble("FINE_CORNER_VALID_RATIO") && d + 1 < int(room * 0.5)))
        *inside = true;
    // A bottom corner far from the outermost candidate gets another chance, because a path that
    // bends away outside p speaks for a corner there.
    if (!rec.is_top && d + 1 >= iniInt("FINE_CORNER_MAX_XDIST")) {
        double departure = 0;
        CalBotAngleMeasure(rec, p, &departure);
        if (departure >= iniDouble("FINE_CORNER_ANGLE_MSUOUT")) *inside = true;
    }
    return kDone;
}

int CalCandPntDist(const tagPOINT* points, int count, const int32_t* candidates, int k, int* gaps) {
    if (points == nullptr || count <= 0 || candidates == nullptr || k == 0 || gaps == nullptr)
        DEWARP_PARAM_ERROR();
    // The first candidate has no predecessor, and the last is set to 0 as well, so a run in
    // SelValidCandidate is not broken at the final entry. The other gaps are the larger of the x
    // and y steps from the previous candidate.
    gaps[0] = gaps[k - 1] = 0;
    for (int i = 1; i <= k - 2; ++i) {
        const tagPOINT& a = points[candidates[i]];
        const tagPOINT& b = points[candidates[i - 1]];
        gaps[i] = int(std::max(std::llabs(a.x - b.x), std::llabs(a.y - b.y)));
    }
    return kDone;
}

// The number of candidates outside candidate i, per pixel, within a window that ends at the
// outermost candidate at the latest. With i at x = 200, a window of 50 and the outermost at 100,
// the limit is 150, and 20 candidates there give 0.4.
int CalEdgePointRatio(const stParamPageCorner& rec, int i, double* density) {
    const int W = iniInt("FINE_CORNER_EDGEPNT_WIN");
    const int k = rec.candidate_count;
    auto xOf = [&](int position) {
        return int(rec.local_points[size_t(rec.candidates[size_t(position)])].x);
    };
    const int xi = xOf(i), xLast = xOf(k - 1);
    int limit, span, h = k - 1;
    if (rec.is_left) {
        limit = std::max(xLast, xi - W);
        span = xi - limit;
        while (h > i && xOf(h) < limit)
            --h;
    } else {
        limit = std::min(xLast, xi + W);
        span = limit - xi;
        while (h > i && xOf(h) > limit)
            --h;
    }
    *density = span != 0 ? double(h - i) / span : 0;
    return 0;
}

int CalLineSmooth(const tagPOINT* points, int first, int last, double* residual) {
    const int a = std::min(first, last), b = std::max(first, last), n = b - a + 1;
    std::vector<int32_t> xs, ys;
    for (int i = a; i <= b; ++i) {
        xs.push_back(int32_t(points[i].x));
        ys.push_back(int32_t(points[i].y));
    }
    double line[2] = {0, 0};
    // A failed fit or an infinite slope leaves the caller's residual as it was; ValidCornerProb
    // starts it at 0 and so treats that stretch as smooth.
    if (FitLineMSE(xs.data(), ys.data(), n, line) != 0 || !std::isfinite(line[0])) return kDone;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs(ys[size_t(i)] - line[0] * xs[size_t(i)] - line[1]);
    *residual = sum / (n * std::sqrt(line[0] * line[0] + 1));
    return kDone;
}

// The typical brightness just inside a stretch of the path: samples go W rows into the page along
// the slanted side, and the fullest bin gives the answer. A few dark letters or spots thus do not
// shift it as they would a plain mean.
int PathRegionIntensity(const stParamPageCorner& rec, int s, int e, int W, int B, int* brightness) {
    if (B < 2 || B > 255) DEWARP_PARAM_ERROR();
    const int binWidth = 256 / B;
    std::vector<int64_t> count(static_cast<size_t>(B), 0), sum(static_cast<size_t>(B), 0);
    for (int i = s; i <= e; ++i) {
        const double x = double(rec.local_points[size_t(i)].x), y = double(rec.local_points[size_t(i)].y);
        for (int k = 0; k < W; ++k) {
            const int row =
                rec.is_top ? std::min(int(y) + k, rec.region_height - 1) : std::max(int(y) - k, 0);
            const int col = std::clamp(int(x - y * rec.skew + row * rec.skew), 0, rec.region_width - 1);
            const int v = rec.gray_patch[size_t(row) * rec.region_width + col];
            // 256 / B is rounded down, so the top values can fall past the last bin: with B = 10
            // the width is 25 and 255 / 25 = 10 is put into bin 9.
            const int bin = std::min(v / binWidth, B - 1);
            ++count[size_t(bin)];
            sum[size_t(bin)] += v;
        }
    }
    // On a tie the darker bin wins, as max_element returns the first one. The mean is taken within
    // that bin and rounded.
    const size_t best = size_t(std::max_element(count.begin(), count.end()) - count.begin());
    if (count[best] > 0) *brightness = int(double(sum[best]) / double(count[best]) + 0.5);
    return kDone;
}

// Compares the brightness on the two sides of p; both stretches include p. W serves as their
// length along the path and as the sampling depth. With fewer than two points on either side
// `change` keeps the caller's value.
int CalIntensityDif(const stParamPageCorner& rec, int p, double* change) {
    const int W = iniInt("FINE_CORNER_INTENSITY_WIN"), B = iniInt("FINE_CORNER_INTENSITY_BIN"),
              n = rec.point_count;
    int ia, ib, oa, ob;
    const int right0 = std::max(p - W, 0), right1 = p;
    const int left0 = p, left1 = p + W < n ? p + W : n - 1;
    if (rec.is_left) {
        ia = left0, ib = left1, oa = right0, ob = right1;
    } else {
        ia = right0, ib = right1, oa = left0, ob = left1;
    }
    if (ib - ia + 1 < 2) return kDone;
    int vi = 0, vo = 0;
    PathRegionIntensity(rec, ia, ib, W, B, &vi);
    if (ob - oa + 1 < 2) return 0;
    PathRegionIntensity(rec, oa, ob, W, B, &vo);
    *change = std::abs(vi - vo) / 255.0;
    return kDone;
}

int ValidCornerProb(const stParamPageCorner& rec, int i, bool* valid) {
    LibdewarpProfile profile("ValidCornerProb");
    *valid = true;
    const int p = rec.candidates[size_t(i)];
    const int last = rec.candidates[size_t(rec.candidate_count - 1)];
    // Candidates near the outermost one are kept without measuring, which also covers the
    // outermost itself when the distance limit is positive.
    if (std::llabs(rec.local_points[size_t(p)].x - rec.local_points[size_t(last)].x) <
        iniInt("FINE_CORNER_MAX_XDIST"))
        return kDone;
    double e = 0, r = 0;
    CalEdgePointRatio(rec, i, &e);
    const int len = iniInt("FINE_CORNER_LINE_SMOOTH_LEN");
    CalLineSmooth(rec.local_points.data(), std::max(p - len, 0), std::min(p + len, rec.point_count - 1), &r);
    const double gMax = iniDouble("FINE_CORNER_INTENSITY_DIF_MAX"),
                 gMin = iniDouble("FINE_CORNER_INTENSITY_DIF_MIN");
    // The midpoint is neither above gMax nor below gMin when the limits are in order, so a corner
    // whose brightness cannot be compared is not rejected on that account.
    double g = (gMax + gMin) * 0.5;
    CalIntensityDif(rec, p, &g);
    const double percent = iniDouble("FINE_CORNER_EDGEPNT_PERCENT");
    // A rejection needs few candidates further out and a smooth path through p. On top of that
    // comes either a strong brightness change or, under the separate MIN limit for smoothness,
    // hardly any.
    if ((r < iniDouble("FINE_CORNER_LINE_SMOOTH_THRESH") && e < percent && g > gMax) ||
        (e < percent && r < iniDouble("FINE_CORNER_LINE_SMOOTH_MIN") && g < gMin))
        *valid = false;
    return kDone;
}

int SelValidCandidate(stParamPageCorner* rec) {
    LibdewarpProfile profile("SelValidCandidate");
    if (rec->point_count <= 0 || rec->candidate_count <= 0) DEWARP_PARAM_ERROR();
    const int k = rec->candidate_count;
    std::vector<int> gaps(static_cast<size_t>(k));
    // Computed before the loop from the full list. The list is rewritten only after the loop,
    // because ValidCornerProb keeps reading it by index.
    CalCandPntDist(rec->local_points.data(), rec->point_count, rec->candidates.data(), k, gaps.data());
    const int t = iniInt("FINE_CORNER_CANDDIST_THRESH");
    std::vector<int32_t> kept;
    for (int i = 0; i < k;) {
        bool valid = true;
        ValidCornerProb(*rec, i, &valid);
        if (valid) {
            kept.push_back(rec->candidates[size_t(i)]);
            ++i;
            continue;
        }
        // A rejected candidate takes along the closely spaced ones that follow it. If the run
        // reaches the end of the list only this candidate is dropped, and the next one gets its
        // own test.
        int j = i + 1;
        while (j < k && gaps[size_t(j)] < t)
            ++j;
        i = j < k ? j + 1 : i + 1;
    }
    // If nothing was kept the old list stands, so the count does not fall to 0 and later steps
    // still have an outermost candidate. The order is preserved.
    if (!kept.empty() && int(kept.size()) < k) {
        std::copy(kept.begin(), kept.end(), rec->candidates.begin());
        rec->candidate_count = int(kept.size());
    }
    return kDone;
}

// The share of edge marks in a box just inside the corner. A page margin is nearly empty, so a
// high share speaks against p.
int PathUniformMeasure(const stParamPageCorner& rec, int p, const double line[2], double* share) {
    LibdewarpProfile profile("PathUniformMeasure");
    if (p < 0 || p >= rec.point_count) DEWARP_PARAM_ERROR();
    *share = 1;
    const int offset = iniInt("FINE_CORNER_VALID_OFFSET"), rw = iniInt("FINE_CORNER_VALID_RGNW"),
              rh = iniInt("FINE_CORNER_VALID_RGNH");
    const int xp = int(rec.local_points[size_t(p)].x);
    int c0, c1;
    // The box begins `offset` columns inwards from p but not beyond the path's inner end, and is
    // then cut at the patch border.
    if (rec.is_left) {
        c0 = std::min(xp + offset, int(rec.local_points.back().x));
        c1 = std::min(c0 + rw, rec.region_width - 1);
    } else {
        c1 = std::max(xp - offset, int(rec.local_points.front().x));
        c0 = std::max(c1 - rw, 0);
    }
    // With no columns to look at the share stays 1, the worst value.
    if (c0 >= c1) return kDone;
    int64_t marked = 0, samples = 0;
    for (int col = c0; col <= c1; ++col) {
        int y = int(line[0] * col + line[1]);
        if (y < 1) y = 0;
        if (y > rec.region_height) y = rec.region_height - 1;
        int r0, r1;
        if (rec.is_top) {
            r0 = std::min(y + offset, rec.region_height - 1);
            r1 = std::min(r0 + rh, rec.region_height - 1);
        } else {
            r1 = std::max(y - offset, 0);
            r0 = std::max(r1 - rh, 0);
        }
        for (int r = r0; r <= r1; ++r) {
            // Shifts the column with the slant of the side, so the box is a parallelogram whose
            // upright sides run along the page's side.
            const int c = std::clamp(int(col + (r - y) * rec.skew + 0.5), 0, rec.region_width - 1);
            ++samples;
            if (rec.edge_patch[size_t(r) * rec.region_width + c] == 0) ++marked;
        }
    }
    *share = double(1 + marked) / double(1 + samples);
    return kDone;
}

// A corner needs a straight path inside it and a clean box beside it. The straightness test comes
// first because the box is placed along the fitted line, which means nothing when the share is
// low.
int CheckCornerCorrect(const stParamPageCorner& rec, int p, bool* ok) {
    LibdewarpProfile profile("CheckCornerCorrect");
    *ok = true;
    double share = 0, line[2] = {0, 0};
    CheckInsideLine(rec, p, &share, line);
    if (share < iniDouble("FINE_CORNER_VALID_LINE_THRESH")) {
        *ok = false;
        return kDone;
    }
    double uniform = 1;
    PathUniformMeasure(rec, p, line, &uniform);
    if (uniform >= iniDouble("FINE_CORNER_VALID_UNIFORM")) *ok = false;
    return kDone;
}

// The path length inside p relative to that inside the outermost candidate. For a left corner with
// n = 500, last = 20 and p = 140 it is 360 / 480 = 0.75; it falls as p moves inwards.
int CheckCornerPos(const stParamPageCorner& rec, int p, double* ratio) {
    const int last = rec.candidates[size_t(rec.candidate_count - 1)], n = rec.point_count;
    const int divisor = rec.is_left ? n - last : last;
    *ratio = divisor < 1 ? 1 : double(rec.is_left ? n - p : p) / divisor;
    return kDone;
}

int CheckOutSideCndPntRatio(const stParamPageCorner& rec, int p, double* ratio) {
    const int last = rec.candidates[size_t(rec.candidate_count - 1)];
    if (std::abs(p - last) <= 1) {
        *ratio = 1;
        return kDone;
    }
    int n = 0;
    // Counts the candidates from p outwards, p included, per path point of distance. With p = 60,
    // last = 20 and 10 of them the ratio is 0.25; an unbroken run gives 41 / 40, slightly more
    // than 1.
    for (int i = 0; i < rec.candidate_count; ++i)
        if (rec.is_left ? rec.candidates[size_t(i)] <= p : rec.candidates[size_t(i)] >= p) ++n;
    *ratio = double(n) / std::abs(p - last);
    return kDone;
}

} // namespace dewarp
