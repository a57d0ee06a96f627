// The fine corner search: per side of the book a search over the candidates of its top and bottom
// stretches (cover check, validation, inside-corner test, side-edge tracking, pairing by the side
// edge's direction), the two sides on two threads.
#include "CornerSearch.h"
#include "FineCorner.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace dewarp {

// ---- Side edge tracking ----

int EnhanceInsideGrad(unsigned char* cost, int w, int h, bool left) {
    // Turns the gradient in cost into a price per pixel, in place, where a low price means a
    // likely side edge. A marked pixel is cheap when the marks around it lie mostly towards the
    // outside of the book; all others cost the full 255, which draws the path of FindBoundary to
    // the place where a busy outside meets an empty inside.
    LibdewarpProfile profile("EnhanceInsideGrad");
    const int win = iniInt("FINE_CORNER_SIDE_ENHANCE_GRAD_WIN");
    const double ratio = iniDouble("FINE_CORNER_SIDE_ENHNCE_RATIO");
    std::vector<unsigned char> map(static_cast<size_t>(w) * h);
    GrayBinaryErosion(w, h, cost, left, iniDouble("FINE_CORNER_SIDE_ENHNCE_THRESH"), map.data());
    // The gradient is already condensed into map, so its buffer can take the result. Columns
    // within win of either border are not visited below and keep 255.
    std::memset(cost, 255, size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = &map[size_t(y) * w];
        // The bounds keep x - k and x + k inside the row for k up to win.
        for (int x = win; x <= w - win - 1; ++x) {
            if (row[x] != 0) continue;
            int before = 0, after = 0;
            for (int k = 1; k <= win; ++k) {
                before += row[x - k] == 0;
                after += row[x + k] == 0;
            }
            // Outside means smaller x on the left side of the book and larger x on the right side.
            const int outer = left ? before : after, inner = left ? after : before;
            // With a ratio of 0.5, 8 outer and 2 inner marks pass as 2 < 4 and cost int(63.75) =
            // 63. With no outer marks the test reads 0 < 0 at best and fails, so the division
            // never meets a zero.
            if (inner < int(ratio * outer)) cost[size_t(y) * w + x] = uint8_t(int(inner * 255.0 / outer));
        }
    }
    return kDone;
}

// Sets the column window for up to L rows from p onwards, centred on the line through p with the
// given slope. TrackBoundary calls it once before the first piece and again after each piece, so
// the window follows the edge as its direction changes.
int GetTrackRange(int w, int h, tagPOINT p, double slope, int L, bool down, std::vector<int>& lo,
                  std::vector<int>& hi) {
    const int win = iniInt("FINE_CORNER_SIDE_PROCGRAD_WIN");
    const int y = int(p.y), r0 = down ? y : std::max(y - L, 0), r1 = down ? std::min(y + L, h - 1) : y;
    for (int r = std::max(r0, 0); r <= std::min(r1, h - 1); ++r) {
        // The bracket is the line's x at row 0. For p = (50, 100) and slope 0.5 it is 0, so row
        // 120 gets column 60.
        const int col = int(r * slope + (double(p.x) - y * slope));
        // Where the line has left the picture, the row keeps the window it had before.
        if (col >= 0 && col < w) {
            lo[size_t(r)] = std::max(col - win, 0);
            hi[size_t(r)] = std::min(col + win, w - 1);
        }
    }
    return kDone;
}

// Finds the cheapest path between the start point and any column of row ty by dynamic programming.
// Costs are summed from ty towards the start row, and the path is then read back from the start,
// so the start is fixed and the far end is free. Rows the path doesn't cover hold {-1, -1} in
// trace.
int FindBoundary(const unsigned char* cost, int w, int h, tagPOINT start, int ty, const std::vector<int>& lo,
                 const std::vector<int>& hi, std::vector<tagPOINT>& trace) {
    LibdewarpProfile profile("FindBoundary");
    const int sy = int(start.y), Q = iniInt("FINE_CORNER_SIDE_DP_PENALTY");
    trace.assign(size_t(h), tagPOINT{-1, -1});
    // With nothing to travel, the path is the start point alone; the loops below rely on two
    // different rows.
    if (ty == sy) {
        trace[size_t(sy)] = start;
        return kDone;
    }
    // acc is filled only inside each row's window; its zeros elsewhere are not real sums, so reads
    // must stay between the row's lo and hi.
    std::vector<int64_t> acc(static_cast<size_t>(w) * h, 0);
    std::vector<int> pred(static_cast<size_t>(w) * h, 0);
    for (int x = lo[size_t(ty)]; x <= hi[size_t(ty)]; ++x) {
        acc[size_t(ty) * w + x] = cost[size_t(ty) * w + x];
        pred[size_t(ty) * w + x] = x;
    }
    // Rows are taken from ty towards the start row, whichever lies higher.
    const int step = ty < sy ? 1 : -1;
    for (int r = ty + step; r != sy + step; r += step) {
        const int pr = r - step, l2 = lo[size_t(pr)], h2 = hi[size_t(pr)];
        auto prevAt = [&](int x) { return acc[size_t(pr) * w + x]; };
        for (int x = lo[size_t(r)]; x <= hi[size_t(r)]; ++x) {
            int64_t best;
            int from;
            // The windows of neighbouring rows can be shifted against each other. A column outside
            // the previous window continues from that window's nearest end, without the sideways
            // penalty.
            if (x < l2) {
                best = prevAt(l2);
                from = l2;
            } else if (x > h2) {
                best = prevAt(h2);
                from = h2;
            } else {
                best = prevAt(x);
                from = x;
                // A sideways step costs Q extra and must be strictly cheaper, so on a tie the path
                // goes straight on. With sums of 100 straight above and 80 beside it, a Q of 15
                // gives 95 and the step is taken, while a Q of 20 gives 100 and it isn't.
                if (x > l2 && prevAt(x - 1) + Q < best) best = prevAt(x - 1) + Q, from = x - 1;
                if (x < h2 - 1 && prevAt(x + 1) + Q < best) best = prevAt(x + 1) + Q, from = x + 1;
            }
            acc[size_t(r) * w + x] = best + cost[size_t(r) * w + x];
            pred[size_t(r) * w + x] = from;
        }
    }
    // pred holds, for each cell, the column in the next row towards ty, so following it from the
    // start yields the path in order.
    int x = int(start.x);
    for (int r = sy;; r -= step) {
        trace[size_t(r)] = {x, r};
        // Row ty must be stored before leaving; its pred entries only point at themselves.
        if (r == ty) break;
        x = pred[size_t(r) * w + std::clamp(x, 0, w - 1)];
    }
    return kDone;
}

namespace {

// The points of trace rows a..b fitted as x = slope * y + intercept.
int32_t fitRows(const std::vector<tagPOINT>& trace, int a, int b, double line[2], int* n) {
    // x is fitted over y because a side edge is near upright, where a slope of y over x would grow
    // without bound. Rows with y = -1 carry no path point and are left out.
    std::vector<int32_t> xs, ys;
    for (int r = std::min(a, b); r <= std::max(a, b); ++r)
        if (trace[size_t(r)].y >= 0) {
            xs.push_back(int32_t(trace[size_t(r)].x));
            ys.push_back(int32_t(trace[size_t(r)].y));
        }
    *n = int(xs.size());
    // Without points no fit is made: the result is 0 inliers and line keeps the caller's values.
    int32_t inliers = 0;
    if (!xs.empty()) FitLineRANSAC(xs.data(), ys.data(), int(xs.size()), false, line, &inliers);
    return inliers;
}

} // namespace

// Follows the side edge away from start in N pieces, each a FindBoundary path with its own fitted
// line. A piece that fails one of the three tests ends the tracking with *ok false and line
// untouched. When all pieces pass, line is fitted to the last piece, the one farthest from start,
// since that is where the opposite corner is looked for.
int TrackBoundary(const unsigned char* cost, int w, int h, tagPOINT start, bool down, double s0, bool* ok,
                  double line[2]) {
    LibdewarpProfile profile("TrackBoundary");
    *ok = false;
    const int N = iniInt("FINE_CORNER_SIDE_LINE_NUM"), P = h / N;
    const double slopeDiff = iniDouble("FINE_CORNER_SIDE_SLOPE_DIF"),
                 pass = iniDouble("FINE_CORNER_SIDE_LINE_PASPNT_RATIO");
    const int pieceDist = iniInt("FINE_CORNER_SIDE_PIECE_DIST");
    // Rows start with nearly the full width; GetTrackRange narrows them piece by piece.
    // FindBoundary needs valid bounds in each row it visits, also where the expected line leaves
    // the picture.
    std::vector<int> lo(static_cast<size_t>(h), 1), hi(static_cast<size_t>(h), w - 1);
    GetTrackRange(w, h, start, s0, P, down, lo, hi);
    std::vector<tagPOINT> trace, all(static_cast<size_t>(h), tagPOINT{-1, -1});
    tagPOINT pieceStart = start;
    double reference = s0;
    int previousEnd = int(start.y), lastEnd = int(start.y);
    for (int i = 0; i < N; ++i) {
        // Ends are counted from start, not from the previous piece, and are held inside the patch.
        const int end =
            down ? std::min(int(start.y) + (i + 1) * P, h - 1) : std::max(int(start.y) - (i + 1) * P, 0);
        FindBoundary(cost, w, h, pieceStart, end, lo, hi, trace);
        for (int r = std::min(int(pieceStart.y), end); r <= std::max(int(pieceStart.y), end); ++r)
            all[size_t(r)] = trace[size_t(r)];
        double piece[2] = {0, 0};
        int n = 0;
        const int32_t inliers = fitRows(trace, int(pieceStart.y), end, piece, &n);
        // At least one inlier more than the rounded-down share is needed: for 41 points and a
        // share of 0.5 that is more than 20, so 21. A piece without points fails too, as 0 > 0 is
        // false.
        if (!(inliers > int(pass * n))) return kDone;
        // The comparison is with the piece before, and with the expected slope for the first one.
        // A gentle bend over several pieces passes; a sudden turn onto another edge doesn't.
        if (std::fabs(piece[0] - reference) > slopeDiff) return kDone;
        // Perpendicular distance of the piece's start from its own line. A large value means the
        // path jumped away from where the last piece ended.
        if (std::fabs(double(pieceStart.x) - piece[0] * double(pieceStart.y) - piece[1]) /
                std::sqrt(piece[0] * piece[0] + 1) >
            pieceDist)
            return kDone;
        reference = piece[0];
        // These two rows end up enclosing the last piece. With h = 90, N = 3 and a start at row 0
        // going down, the ends are 30, 60 and 89, so the final fit takes rows 60 to 89.
        previousEnd = lastEnd;
        lastEnd = end;
        // The next piece starts on the point where this one ended, so the pieces join into one
        // path.
        pieceStart = trace[size_t(end)];
        GetTrackRange(w, h, pieceStart, piece[0], P, down, lo, hi);
    }
    int n = 0;
    // Fitting into a copy that starts with the caller's values keeps line meaningful if the range
    // has no points.
    double fit[2] = {line[0], line[1]};
    const int32_t inliers = fitRows(all, previousEnd, lastEnd, fit, &n);
    line[0] = fit[0];
    line[1] = fit[1];
    *ok = inliers >= int(pass * n);
    return kDone;
}

// Picks the corner on one edge by tracking the side edge from the first candidate of the other:
// from A towards B when down is true, from B towards A otherwise. The result is a point index in
// the target record, or -1 when the tracking fails, which makes SameSideCorner fall back to
// pairing by slope.
int DetectImageBound(const unsigned char* image, int width, int height, bool colour, stParamPageCorner A,
                     stParamPageCorner B, bool down, int* result) {
    LibdewarpProfile profile("DetectImageBound");
    *result = -1;
    const stParamPageCorner& anchor = down ? A : B;
    const stParamPageCorner& target = down ? B : A;
    if (A.candidate_count < 1 || B.candidate_count < 1 || A.point_count < 1 || B.point_count < 1)
        DEWARP_PARAM_ERROR();
    // The patch: both records' candidates, widened sideways.
    int box[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (const stParamPageCorner* r : {&A, &B})
        for (int i = 0; i < r->candidate_count; ++i) {
            // Candidates are point indices, hence the double lookup; the region's origin turns the
            // local position into page pixels, the one system both records share.
            const tagPOINT& q = r->local_points[size_t(r->candidates[size_t(i)])];
            box[0] = std::min(box[0], int(q.x) + r->region_left);
            box[1] = std::max(box[1], int(q.x) + r->region_left);
            box[2] = std::min(box[2], int(q.y) + r->region_top);
            box[3] = std::max(box[3], int(q.y) + r->region_top);
        }
    // Only the sides are widened. The patch's height runs from the highest to the lowest
    // candidate, so tracking covers just the rows between the two edges.
    const int ext = iniInt("FINE_CORNER_SIDE_HOREXT");
    const int left = std::max(box[0] - ext, 0), right = std::min(box[1] + ext, width - 1);
    const int top = std::max(box[2], 0), bottom = std::min(box[3], height - 1);
    if (left >= right || top >= bottom) DEWARP_PARAM_ERROR();
    const int w = right - left + 1, h = bottom - top + 1;
    std::vector<unsigned char> grey(static_cast<size_t>(w) * h), cost(grey.size());
    CopyGrayPatch(image, width, height, colour, left, right, top, bottom, grey.data());
    GradientVertical(w, h, grey.data(), cost.data());
    // Both records belong to the same side of the book, so A's is_left serves for both.
    EnhanceInsideGrad(cost.data(), w, h, A.is_left);
    const tagPOINT& a = anchor.local_points[size_t(anchor.candidates[0])];
    // Page position made relative to the patch. The clamp keeps the start a valid array index
    // where the patch was cut at the picture's border.
    const tagPOINT start = {std::clamp<int64_t>(a.x + anchor.region_left - left, 0, w - 1),
                            std::clamp<int64_t>(a.y + anchor.region_top - top, 0, h - 1)};
    bool ok = false;
    // A vertical line through the start, in the form x = line[0] * y + line[1] that TrackBoundary
    // fills in.
    double line[2] = {0, double(start.x)};
    // The skew is a change of x per row, so moving the origin to the patch needs no correction.
    TrackBoundary(cost.data(), w, h, start, down, anchor.skew, &ok, line);
    if (!ok) return kDone;
    // A starting bound meant to be larger than real distances; a candidate must be strictly nearer
    // than this to be taken.
    double best = double(target.region_right - target.region_left) * double(bottom - top);
    for (int i = 0; i < target.candidate_count; ++i) {
        const int p = target.candidates[size_t(i)];
        const double x = double(target.region_left + target.local_points[size_t(p)].x - left);
        const double y = double(target.region_top + target.local_points[size_t(p)].y - top);
        // Perpendicular distance from the candidate to the tracked line; on a tie the earlier
        // candidate stays.
        const double d = std::fabs(x - line[0] * y - line[1]) / std::sqrt(line[0] * line[0] + 1);
        if (d < best) {
            best = d;
            *result = p;
        }
    }
    return kDone;
}

// ---- Cover check and pairing ----

int CountLineRgnPixels(const unsigned char* map, int width, int height, tagPOINT point, double skew,
                       bool isLeft, const stParamPageCorner& other, double densities[2]) {
    // Measures how densely marked pixels, those with value 0, lie just outside and just inside the
    // expected side edge through point. The edge is followed from point to the opposite edge given
    // by other; densities[0] is the outside share and densities[1] the inside share.
    LibdewarpProfile profile("CountLineRgnPixels");
    if (map == nullptr || width <= 0 || height <= 0 || point.x <= 0 || point.y <= 0) DEWARP_PARAM_ERROR();
    // The rows should stop before the opposite edge: at the lowest point of a top edge, or the
    // highest point of a bottom edge.
    int64_t ymin = INT64_MAX, ymax = INT64_MIN;
    for (const tagPOINT& q : other.path_points) {
        ymin = std::min(ymin, q.y);
        ymax = std::max(ymax, q.y);
    }
    // Points come in page pixels but map is the reduced picture, so rows and the line's offset are
    // scaled. The skew is a ratio and stays as it is.
    const double s = other.cover_scale;
    const int r0 = other.is_top ? int(double(ymax) * s) : int(double(point.y) * s);
    const int r1 = other.is_top ? int(double(point.y) * s) : int(double(ymin) * s);
    const int n = r1 - r0;
    densities[0] = densities[1] = 0;
    // When the scaled rows run the wrong way, both shares stay at 0, unlike the -1 for no rows.
    if (n <= 0) {
        if (n == 0) densities[0] = densities[1] = -1; // no rows: takes part in no comparison
        return kDone;
    }
    const int outWin = iniInt("FINE_CORNER_COVER_OUTSIDEWIN"), inWin = iniInt("FINE_CORNER_COVER_INSIDEWIN"),
              inOffset = iniInt("FINE_CORNER_COVER_INSIDEOFFSET");
    int64_t outside = 0, inside = 0;
    for (int r = r0; r < r1; ++r) {
        // Skipped rows still count in n, as do columns cut off at the border, so parts outside the
        // picture lower the share as if they were empty.
        if (r < 0 || r >= height) continue;
        // With a scale of 0.5, point (100, 200) and skew 0.25, the offset is 50 * 0.5 = 25. Row
        // 100 then gives 25 + 25 = 50, which is the point's own x at half size.
        const int col =
            std::clamp(int(r * skew + (double(point.x) - double(point.y) * skew) * s), 0, width - 1);
        const unsigned char* row = map + size_t(r) * width;
        int o0, o1, i0, i1;
        // The inside band begins inOffset columns away from the line, so that marks of the edge
        // itself aren't counted as page content. On the right side the two bands swap sides.
        if (isLeft) {
            o0 = std::max(col - outWin, 0), o1 = col - 1;
            const int p = std::min(col + inOffset, width - 1);
            i0 = p, i1 = std::min(p + inWin, width - 1) - 1;
        } else {
            o0 = col, o1 = std::min(col + outWin, width - 1) - 1;
            const int q = std::max(col - inOffset, 0);
            i0 = std::max(q - inWin, 0), i1 = q - 1;
        }
        for (int c = o0; c <= o1; ++c)
            outside += row[c] == 0;
        for (int c = i0; c <= i1; ++c)
            inside += row[c] == 0;
    }
    densities[0] = double(outside) / double(outWin * n);
    densities[1] = double(inside) / double((2 * inWin + 1) * n);
    return kDone;
}

int CheckCover(const unsigned char* image, int width, int height, bool colour, stParamPageCorner* A,
               stParamPageCorner* B, bool* cover, int indices[2]) {
    // Looks for a book cover showing beyond the page, which yields candidates on the cover's edge
    // as well as on the page's. If the evidence holds, *cover is true and indices name the corner
    // pair. Otherwise indices are untouched, yet the candidate lists may have lost their first
    // entry, and the later steps work on those shorter lists.
    LibdewarpProfile profile("CheckCover");
    if (image == nullptr || width <= 0 || height <= 0 || A->candidate_count < 1 || B->candidate_count < 1)
        DEWARP_PARAM_ERROR();
    *cover = false;
    // Gap between the first and last candidate, relative to the rest of the stretch beyond the
    // last one. On a left side with 200 points and candidates from 20 to 60 this is 40 / 140,
    // about 0.29. A zero remainder gives 0, which avoids the division.
    auto spread = [](const stParamPageCorner& r) {
        const int last = r.candidates[size_t(r.candidate_count - 1)];
        const int d = r.is_left ? std::abs(r.point_count - last) : last;
        return d > 0 ? std::abs(r.candidates[0] - last) / double(d) : 0.0;
    };
    const double limit = iniDouble("FINE_CORNER_COVER_DISTRAITO");
    // Candidates close together on both edges leave no room for a second edge, so the costly
    // picture work is skipped.
    if (!(spread(*A) > limit || spread(*B) > limit)) return kDone;
    const int size = iniInt("FINE_CORNER_COVER_IMGSIZE");
    double scale = 1;
    int w = width, h = height;
    // Only wider pictures are reduced; the others are used at full size with a scale of 1.
    if (size < width) {
        scale = double(size) / width;
        w = size;
        h = int(height * scale);
    }
    std::vector<unsigned char> grey(static_cast<size_t>(w) * h), map(grey.size());
    if (scale < 1) {
        // Nearest-neighbour reduction of the grey picture.
        const float factor = std::max(float(w) / width, float(h) / height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The min calls hold the source position inside the picture when the division
                // lands past the last row or column.
                const size_t i = size_t(std::min(int(y / factor), height - 1)) * width +
                                 std::min(int(x / factor), width - 1);
                // The three weights add up to 1024, so the shift by 10 brings the sum back to
                // 0..255.
                grey[size_t(y) * w + x] =
                    colour ? uint8_t((117 * image[3 * i] + 601 * image[3 * i + 1] + 306 * image[3 * i + 2]) >>
                                     10)
                           : image[i];
            }
    } else if (colour) {
        rgb2gray(image, grey.data(), w, h);
    } else {
        std::memcpy(grey.data(), image, grey.size());
    }
    // Must be set before CountLineRgnPixels runs, which takes the scale from the record passed as
    // other.
    A->cover_scale = B->cover_scale = scale;
    std::vector<unsigned char> gradient(grey.size());
    GradientVertical(w, h, grey.data(), gradient.data());
    ImageThresholding(w, h, gradient.data(), iniDouble("FINE_CORNER_COVER_GRADTHRESH"), map.data());
    double dA[2] = {}, dB[2] = {};
    // Each first candidate is measured along its own skew up to the opposite edge, so dA describes
    // A's line and dB describes B's.
    CountLineRgnPixels(map.data(), w, h, A->path_points[size_t(A->candidates[0])], A->skew, A->is_left, *B,
                       dA);
    CountLineRgnPixels(map.data(), w, h, B->path_points[size_t(B->candidates[0])], B->skew, B->is_left, *A,
                       dB);
    const double minEdge = iniDouble("FINE_CORNER_COVER_MINEDGETHRESH");
    auto dropFirst = [](stParamPageCorner* r) {
        // The last remaining candidate is never dropped, since later code reads candidates[0]
        // without a check.
        if (r->candidate_count < 2) return;
        std::copy(r->candidates.begin() + 1, r->candidates.begin() + r->candidate_count,
                  r->candidates.begin());
        --r->candidate_count;
    };
    // Too few marks outside the line speak against this first candidate, so the next one moves up.
    // A share of -1 means nothing was measured and drops nothing.
    if (dA[0] >= 0 && dA[0] < minEdge) dropFirst(A);
    if (dB[0] >= 0 && dB[0] < minEdge) dropFirst(B);
    const int64_t xa = A->path_points[size_t(A->candidates[0])].x,
                  xb = B->path_points[size_t(B->candidates[0])].x;
    // The record whose first candidate lies further into the book is taken as the page's; a cover
    // would stick out beyond it. With equal x this is B.
    const bool aInward = A->is_left ? xb < xa : xa < xb;
    const stParamPageCorner& in = aInward ? *A : *B;
    const stParamPageCorner& other = aInward ? *B : *A;
    const double* d = aInward ? dA : dB;
    // A cover needs many marks outside the inner line and few inside it. The test against 0 keeps
    // out a share of -1, which would otherwise slip under the inside limit.
    if (!(d[0] >= iniDouble("FINE_CORNER_COVER_EDGELINETHRESH") && d[0] >= 0 && d[1] >= 0 &&
          d[1] <= iniDouble("FINE_CORNER_COVER_INSIDETHRESH")))
        return kDone;
    const tagPOINT& p = in.path_points[size_t(in.candidates[0])];
    double best = double(width) * height;
    int nearest = -1;
    // The partner is the candidate on the other edge that lies nearest to the line through p with
    // the inner record's skew.
    for (int i = 0; i < other.candidate_count; ++i) {
        const tagPOINT& q = other.path_points[size_t(other.candidates[size_t(i)])];
        const double dist =
            std::fabs(double(q.x - p.x) - in.skew * double(q.y - p.y)) / std::sqrt(in.skew * in.skew + 1);
        if (dist < best) {
            best = dist;
            nearest = other.candidates[size_t(i)];
        }
    }
    if (nearest < 0) return kDone;
    // Index 0 belongs to A and index 1 to B, whichever of them was the inner one.
    indices[aInward ? 0 : 1] = in.candidates[0];
    indices[aInward ? 1 : 0] = nearest;
    *cover = true;
    return kDone;
}

int SelSameSideCorner(const stParamPageCorner& A, const stParamPageCorner& B, double k, int mode,
                      int indices[2]) {
    // Takes the first pair whose joining line is close enough to upright, not the best one. A's
    // candidates form the outer loop, so an earlier top candidate wins over an earlier bottom one.
    LibdewarpProfile profile("SelSameSideCorner");
    const double t = iniDouble("FINE_CORNER_SAMESIDE_SLOPE_RANGE");
    const int tops = mode == 0 ? std::min(1, A.candidate_count) : A.candidate_count;
    const int bottoms = mode == 1 ? std::min(1, B.candidate_count) : B.candidate_count;
    for (int i = 0; i < tops; ++i)
        for (int j = 0; j < bottoms; ++j) {
            const tagPOINT& a = A.path_points[size_t(A.candidates[size_t(i)])];
            const tagPOINT& b = B.path_points[size_t(B.candidates[size_t(j)])];
            // On equal rows a divisor of 1 makes the slope the plain x distance, which only a tiny
            // offset could bring inside the range.
            const double dy = a.y == b.y ? 1.0 : double(a.y - b.y);
            const double slope = double(a.x - b.x) / dy;
            // For a = (120, 50) and b = (100, 1050) the slope is 20 / -1000 = -0.02. With k = 0.01
            // and t = 0.02 the range is -0.03 to 0.03, so the pair is taken.
            if (-k - t < slope && slope < k + t) {
                indices[0] = A.candidates[size_t(i)];
                indices[1] = B.candidates[size_t(j)];
                return kDone;
            }
        }
    return kDone;
}

int CndSlope(const stParamPageCorner& rec, tagPOINT anchor, std::vector<double>& slopes) {
    // For each candidate, the dx/dy slope of the line joining it to the anchor, the corner already
    // settled on the opposite edge. On equal rows the x distance itself stands in for the slope.
    LibdewarpProfile profile("CndSlope");
    slopes.assign(size_t(rec.candidate_count), 0);
    for (int i = 0; i < rec.candidate_count; ++i) {
        const tagPOINT& q = rec.path_points[size_t(rec.candidates[size_t(i)])];
        slopes[size_t(i)] =
            q.y == anchor.y ? double(q.x - anchor.x) : double(q.x - anchor.x) / double(q.y - anchor.y);
    }
    return kDone;
}

int DelCndByForeNum(stParamPageCorner* rec, const std::vector<double>& slopes) {
    // Keeps the candidates whose line towards the settled opposite corner has enough edge pixels
    // beside it. If none passes, the list stays as it was, so a record never runs empty here.
    LibdewarpProfile profile("DelCndByForeNum");
    const int k = rec->candidate_count;
    if (k < 2) return 0;
    const int64_t xLast = rec->local_points[size_t(rec->candidates[size_t(k - 1)])].x;
    const int maxDist = iniInt("FINE_CORNER_MAX_XDIST");
    int p = -1;
    // Finds the last candidate worth testing, measured by its x distance from the final one.
    // Candidates after p aren't tested and disappear as soon as one up to p is kept.
    for (int q = k - 2; q >= 0; --q) {
        const bool far =
            std::llabs(rec->local_points[size_t(rec->candidates[size_t(q)])].x - xLast) >= maxDist;
        if (rec->is_top ? far : !far) {
            p = q;
            break;
        }
    }
    if (p < 0) return 0;
    const int W = iniInt("FINE_CORNER_CHECK_WINW"), H = iniInt("FINE_CORNER_CHECK_WINH");
    const double need = iniDouble("FINE_CORNER_CHECK_THRESH");
    // A strip of H rows at the region's end facing the opposite edge, 10 rows short of the border:
    // near the bottom for a top edge, near the top for a bottom edge. There the side edge is clear
    // of the traced edge.
    const int r0 = rec->is_top ? rec->region_height - H - 10 : 10,
              r1 = rec->is_top ? rec->region_height - 10 : H + 10;
    std::vector<int32_t> kept;
    for (int i = 0; i <= p; ++i) {
        const tagPOINT& q = rec->local_points[size_t(rec->candidates[size_t(i)])];
        const double slope = slopes[size_t(i)];
        int64_t count = 0;
        for (int r = std::max(r0, 0); r < std::min(r1, rec->region_height); ++r) {
            // The candidate's line at row r in local pixels; the added 0.5 rounds to the nearest
            // column.
            const int col = int(double(q.x) - double(q.y) * slope + r * slope + 0.5);
            // Guarantees that W columns fit on either side. Rows left out still count in W * H
            // below, so a line that leaves the patch scores lower.
            if (!(W < col && col < rec->region_width - W)) continue;
            // The counted columns lie on the outer side of the line: left of it on a left side,
            // right of it otherwise.
            const int c0 = rec->is_left ? col - W : col;
            for (int c = c0; c < c0 + W; ++c)
                count += rec->edge_patch[size_t(r) * rec->region_width + c] == 0;
        }
        // With W = 5 and H = 20 the full strip has 100 pixels, so 40 marked ones give 0.4.
        if (double(count) / double(W * H) > need) kept.push_back(rec->candidates[size_t(i)]);
    }
    if (!kept.empty()) {
        // Survivors keep their order, so the first of them becomes the preferred corner.
        std::copy(kept.begin(), kept.end(), rec->candidates.begin());
        rec->candidate_count = int(kept.size());
    }
    return kDone;
}

int CosineAngle(tagPOINT at, tagPOINT a, tagPOINT b, double* cosine) {
    // Cosine of the angle at the middle point between its two arms: a straight run gives -1 and a
    // right angle 0, so larger values mean a sharper bend. Arms of length 1 or less give -1 and so
    // read as straight.
    const double ax = double(a.x - at.x), ay = double(a.y - at.y), bx = double(b.x - at.x),
                 by = double(b.y - at.y);
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    *cosine = la <= 1 || lb <= 1 ? -1 : (ax * bx + ay * by) / (la * lb);
    return kDone;
}

namespace {

// Searches the bottom edge inwards from the first candidate for a bend that lies on the given line
// while the points outside it leave that line. The best such bend becomes the new first candidate.
// Here the line has the form y = line[0] * x + line[1], unlike the side edge lines.
int DetectCndPntLargeDist(stParamPageCorner* rec, const double line[2], bool* added) {
    const int n = rec->point_count, f = rec->candidates[0], a = iniInt("FINE_CORNER_ANGLE_LEN");
    const int omit = iniInt("FINE_CORNER_ANGLE_OMILEN"), lenOut = iniInt("FINE_CORNER_ANGLE_LENOUT");
    // Inwards is a rising index on a left side and a falling one on a right side. The omitted
    // points keep the search from finding the first candidate again.
    const int from = rec->is_left ? f + omit : a + 1, to = rec->is_left ? n - a - 1 : f - omit;
    const double norm = std::sqrt(line[0] * line[0] + 1), thresh = iniDouble("FINE_CORNER_ANGLE_CANDTHRESH");
    const int toLine = iniInt("FINE_CORNER_ANGLE_DISTTOLINE");
    const std::vector<tagPOINT>& P = rec->local_points;
    auto dist = [&](const tagPOINT& q) {
        return std::fabs(double(q.x) * line[0] - double(q.y) + line[1]) / norm;
    };
    int bestBend = -1;
    double bestDeparture = -1;
    // The tighter limits keep both arm ends, i - a and i + a, inside the path.
    for (int i = std::max(from, a); i <= std::min(to, n - a - 1); ++i) {
        double c = -1;
        CosineAngle(P[size_t(i)], P[size_t(i - a)], P[size_t(i + a)], &c);
        // Only a bend that is sharp enough and still near the inside line can be the page's
        // corner.
        if (c < thresh || dist(P[size_t(i)]) >= toLine) continue;
        // Up to lenOut points on the outer side of the bend, cut at the end of the path. The mean
        // below still divides by lenOut, so a short run scores lower.
        const int s = rec->is_left ? std::max(i - lenOut, 0) : i,
                  e = rec->is_left ? i - 1 : std::min(i + lenOut, n) - 1;
        double sum = 0;
        for (int j = s; j <= e; ++j)
            sum += std::fabs(double(P[size_t(j)].x) * line[0] - double(P[size_t(j)].y) + line[1]);
        const double departure = sum / (lenOut * norm);
        if (departure > bestDeparture) {
            bestDeparture = departure;
            bestBend = i;
        }
    }
    // Besides a clear departure, the vector must have a spare entry.
    if (bestBend >= 0 && bestDeparture > iniDouble("FINE_CORNER_ANGLE_MSUOUT") &&
        rec->candidate_count < int(rec->candidates.size())) {
        // Inserting in front and removing one entry at the end keeps the vector's size, which is
        // its capacity limit here.
        rec->candidates.insert(rec->candidates.begin(), bestBend);
        rec->candidates.pop_back();
        ++rec->candidate_count;
        *added = true;
    }
    return kDone;
}

} // namespace

int AddBotCandCorner(stParamPageCorner* B, bool* added) {
    LibdewarpProfile profile("AddBotCandCorner");
    *added = false;
    // The line comes from the inside of the first candidate. It is only trusted as a reference for
    // bends when a large enough share of points supports it.
    double share = 0, line[2] = {0, 0};
    CheckInsideLine(*B, B->candidates[0], &share, line);
    if (share >= iniDouble("FINE_CORNER_VALID_LINE_THRESH")) DetectCndPntLargeDist(B, line, added);
    return kDone;
}

// ---- The search ----

int SameSideCorner(const unsigned char* image, int width, int height, bool colour, const tagPOINT* top,
                   int topCount, const tagPOINT* bottom, int bottomCount, bool left, int indices[2],
                   bool found[2]) {
    // Settles the top and bottom corner of one side. On entry indices hold the reference points
    // within the two stretches, on return the chosen points. Paths that settle nothing leave the
    // reference points in place. found is only written by the optional rejection check, so the
    // caller must preset it.
    LibdewarpProfile profile("SameSideCorner");
    stParamPageCorner A, B;
    A.is_left = B.is_left = left;
    // Each record is prepared in the same order, region, patches, skew; the candidate search
    // further down needs both records complete and their skews reconciled.
    PathRegionRange(width, height, top, topCount, true, &A);
    GrayToBinary(image, width, height, colour, &A);
    ImageEdgeSkew(image, width, height, colour, &A);
    PathRegionRange(width, height, bottom, bottomCount, false, &B);
    GrayToBinary(image, width, height, colour, &B);
    ImageEdgeSkew(image, width, height, colour, &B);
    // The reference indices are read here before anything overwrites them; the clamp guards the
    // lookup.
    const tagPOINT& ra = A.path_points[size_t(std::clamp(indices[0], 0, topCount - 1))];
    const tagPOINT& rb = B.path_points[size_t(std::clamp(indices[1], 0, bottomCount - 1))];
    if (ra.y != rb.y) ValidateSkew(&A.skew, &B.skew, double(ra.x - rb.x) / double(ra.y - rb.y));
    const int ww = iniInt("FINE_CORNER_CANDIDATE_WIN_W"), wh = iniInt("FINE_CORNER_CANDIDATE_WIN_H"),
              offset = iniInt("FINE_CORNER_WID_OFFSET");
    const bool reject = iniInt("FINE_CORNER_REJCT_FLAG") == 1, track = iniInt("FINE_CORNER_DP_FLAG") == 1,
               coverCheck = iniInt("FINE_CORNER_COVER_FLAG") == 1;
    DetectCandidateCorner(ww, wh, offset, &A);
    // Returning here keeps the reference corners, and found as the caller set it.
    if (A.candidate_count == 0 || A.candidate_count > A.point_count) return kDone;
    DetectCandidateCorner(ww, wh, offset, &B);
    if (B.candidate_count == 0 || B.candidate_count >= B.point_count) return kDone;
    bool added = false;
    // Done before the cover check, so an added bend takes part in it as B's first candidate.
    AddBotCandCorner(&B, &added);
    // Runs on the lists before SelValidCandidate thins them out, since it judges by the spread of
    // the candidates. A cover ends the search, because its pair is already matched along the side
    // edge.
    if (coverCheck) {
        bool cover = false;
        CheckCover(image, width, height, colour, &A, &B, &cover, indices);
        if (cover) {
            if (reject) {
                CheckCornerCorrect(A, indices[0], &found[0]);
                CheckCornerCorrect(B, indices[1], &found[1]);
            }
            return kDone;
        }
    }
    SelValidCandidate(&B);
    SelValidCandidate(&A);
    bool insideBottom = false, insideTop = false;
    CheckInsideCorner(B, B.candidates[0], &insideBottom);
    CheckInsideCorner(A, A.candidates[0], &insideTop);
    // The steeper of the two skews sets how far a pair's joining line may lean in
    // SelSameSideCorner.
    const double limit = std::max(std::fabs(A.skew), std::fabs(B.skew));
    // Both first candidates pass on their own, so neither needs the other's help.
    if (insideBottom && insideTop) {
        indices[0] = A.candidates[0];
        indices[1] = B.candidates[0];
        return kDone;
    }
    if (insideBottom) {
        // The bottom corner is settled and serves as the anchor for the top one; -1 marks the top
        // as still open.
        indices[0] = -1;
        indices[1] = B.candidates[0];
        // Tracks upwards from the bottom corner. After an added bend this is skipped and the
        // pairing by slope decides.
        if (track && !added) DetectImageBound(image, width, height, colour, A, B, false, &indices[0]);
        if (indices[0] == -1) {
            std::vector<double> slopes;
            CndSlope(A, B.path_points[size_t(B.candidates[0])], slopes);
            DelCndByForeNum(&A, slopes);
            // Set as the fallback, because SelSameSideCorner leaves indices alone when no pair
            // fits. This must follow DelCndByForeNum, which can change the first entry.
            indices[0] = A.candidates[0];
            indices[1] = B.candidates[0];
            SelSameSideCorner(A, B, limit, 1, indices);
        }
        // Only the top is checked; the bottom corner has already passed the inside test.
        if (reject) CheckCornerCorrect(A, indices[0], &found[0]);
        return kDone;
    }
    if (insideTop) {
        // The mirrored case: the top corner is the anchor and the tracking runs downwards.
        indices[0] = A.candidates[0];
        indices[1] = -1;
        if (track) DetectImageBound(image, width, height, colour, A, B, true, &indices[1]);
        if (indices[1] == -1) {
            std::vector<double> slopes;
            CndSlope(B, A.path_points[size_t(A.candidates[0])], slopes);
            DelCndByForeNum(&B, slopes);
            indices[0] = A.candidates[0];
            indices[1] = B.candidates[0];
            SelSameSideCorner(A, B, limit, 0, indices);
        }
        if (reject) CheckCornerCorrect(B, indices[1], &found[1]);
        return kDone;
    }
    // No anchor on either edge, so all pairs are tried; if none fits, the reference points remain.
    SelSameSideCorner(A, B, limit, 2, indices);
    if (reject) {
        CheckCornerCorrect(A, indices[0], &found[0]);
        CheckCornerCorrect(B, indices[1], &found[1]);
    }
    return kDone;
}

int BoundPntIntersect(const tagPOINT* path, int count, tagPOINT point, int* index) {
    *index = -1;
    // The point count doubles as the distance limit: on a path of 800 points, a corner 900 pixels
    // away finds nothing and index stays -1. Among equally near points the first one wins.
    double best = count;
    for (int i = 0; i < count; ++i) {
        const double d = EuclideanDistance(path[i], point);
        if (d < best) {
            best = d;
            *index = i;
        }
    }
    return kDone;
}

int FourCornerRef(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount,
                  const tagPOINT corners[4], int refs[4]) {
    // Corners 0 and 1 belong to the top edge, 2 and 3 to the bottom edge; fine_corner relies on
    // this order.
    BoundPntIntersect(top, topCount, corners[0], &refs[0]);
    BoundPntIntersect(top, topCount, corners[1], &refs[1]);
    BoundPntIntersect(bottom, bottomCount, corners[2], &refs[2]);
    BoundPntIntersect(bottom, bottomCount, corners[3], &refs[3]);
    return kDone;
}

namespace {

// Input and output of one side's search. The pointers refer to the caller's data, so the struct
// must not outlive fine_corner's call. indices and found carry values both ways and count from the
// start of the stretch.
struct stSameSideCornerArg {
    const unsigned char* image;
    int width, height;
    bool colour;
    const tagPOINT* top;
    int topCount;
    const tagPOINT* bottom;
    int bottomCount;
    bool left;
    int indices[2];
    bool found[2];
    bool ownThread;
    int errorCode = kDone;
    // Set when the search failed; fine_corner then throws it on or deletes it.
    BookException* error = nullptr;
};

// Runs one side and stores any failure in the argument. Nothing may escape, since an exception
// leaving a thread's function ends the whole program.
void SameSideCornerLocal(stSameSideCornerArg* a) {
    try {
        SameSideCorner(a->image, a->width, a->height, a->colour, a->top, a->topCount, a->bottom,
                       a->bottomCount, a->left, a->indices, a->found);
    } catch (BookException* e) {
        a->errorCode = e->code;
        a->error = e;
    } catch (const std::bad_alloc&) {
        a->errorCode = kMemoryExhausted;
        a->error =
            new (std::nothrow) BookException(kMemoryExhausted, "memory error ", __LINE__, __func__, __FILE__);
    } catch (...) {
        a->errorCode = kDetectionFailed;
        a->error = new (std::nothrow)
            BookException(kDetectionFailed, "fine corner failed ", __LINE__, __func__, __FILE__);
    }
}

} // namespace

int fine_corner(const unsigned char* image, int width, int height, bool colour, const tagPOINT* top, int nt,
                const tagPOINT* bottom, int nb, tagPOINT corners[4], bool found[4]) {
    // Cuts a stretch around each reference corner, searches the two sides, then maps the results
    // back to page points. A corner whose found ends up false keeps the position it came in with.
    LibdewarpProfile profile("fine_corner");
    if (image == nullptr || top == nullptr || bottom == nullptr || corners == nullptr || found == nullptr ||
        width < 1 || height < 1 || nt < 1 || nb < 1)
        DEWARP_PARAM_ERROR();
    for (int i = 0; i < 4; ++i)
        if (corners[i].x < 0 || corners[i].x >= width || corners[i].y < 0 || corners[i].y >= height)
            DEWARP_PARAM_ERROR();
    std::fill(found, found + 4, true);
    int r[4];
    FourCornerRef(top, nt, bottom, nb, corners, r);
    // One corner too far from its edge spoils the stretch lengths, which are taken from pairs of
    // references, so all four are given up.
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0) {
        std::fill(found, found + 4, false);
        return kDone;
    }
    const int e = iniInt("FINE_CORNER_PATH_EXT");
    const double q = iniDouble("FINE_CORNER_PATH_LEN_DIV");
    // Each stretch reaches e points outwards and a share of the edge inwards. With r[0] = 40, r[1]
    // = 1039, q = 0.25 and e = 30, wt is 250: the left stretch is 10..290 with reference 30. With
    // r[0] = 10 it would start at 0 with reference 10, which is what the min is for.
    const int wt = int((r[1] - r[0] + 1) * q), wb = int((r[3] - r[2] + 1) * q);
    // Stretch ranges: first index, last index, reference index within the stretch.
    const int range[4][3] = {{std::max(r[0] - e, 0), std::min(r[0] + wt, nt - 1), std::min(r[0], e)},
                             {std::max(r[1] - wt, 0), std::min(r[1] + e, nt - 1), std::min(r[1], wt)},
                             {std::max(r[2] - e, 0), std::min(r[2] + wb, nb - 1), std::min(r[2], e)},
                             {std::max(r[3] - wb, 0), std::min(r[3] + e, nb - 1), std::min(r[3], wb)}};
    stSameSideCornerArg sides[2];
    for (int s = 0; s < 2; ++s) {
        const int t = s, b = 2 + s; // top-left/bottom-left, then top-right/bottom-right
        // The pointers are moved to the start of each stretch, so the search sees it as a path of
        // its own counting from 0.
        sides[s] = stSameSideCornerArg{image,
                                       width,
                                       height,
                                       colour,
                                       top + range[t][0],
                                       range[t][1] - range[t][0] + 1,
                                       bottom + range[b][0],
                                       range[b][1] - range[b][0] + 1,
                                       s == 0,
                                       {range[t][2], range[b][2]},
                                       {true, true},
                                       false};
    }
    if (iniInt("ENB_MLT_THR") == 1) {
        // Both threads only read the shared picture and paths, and each writes to its own entry of
        // sides.
        std::thread workers[2];
        for (int s = 0; s < 2; ++s) {
            sides[s].ownThread = true;
            try {
                workers[s] = std::thread(SameSideCornerLocal, &sides[s]);
            } catch (const std::system_error&) {
                // No thread to be had: this side runs here.
                sides[s].ownThread = false;
                SameSideCornerLocal(&sides[s]);
            }
        }
        // Must come before sides is read and before any throw: a thread still joinable when
        // destroyed ends the program.
        for (std::thread& w : workers)
            if (w.joinable()) w.join();
        BookException* first = sides[0].error != nullptr ? sides[0].error : sides[1].error;
        // Only one error can be thrown, the left side's if both failed, so the other is released
        // here.
        if (sides[0].error != nullptr && sides[1].error != nullptr) delete sides[1].error;
        if (first != nullptr) throw first;
    } else {
        for (stSameSideCornerArg& side : sides) {
            SameSideCornerLocal(&side);
            // Here a failure on the left side means the right side isn't searched at all.
            if (side.error != nullptr) throw side.error;
        }
    }
    for (int s = 0; s < 2; ++s) {
        const int t = s, b = 2 + s;
        const tagPOINT* paths[2] = {top, bottom};
        const int corner[2] = {t, b};
        for (int k = 0; k < 2; ++k) {
            const int index = sides[s].indices[k];
            // A rejected corner or a negative index counts as not found.
            const bool ok = sides[s].found[k] && index >= 0;
            const int cornerIndex = corner[k];
            const int base = range[cornerIndex][0];
            const int limit = range[cornerIndex][1];
            // Turns the index within the stretch into one on the whole edge: with base 10, index
            // 35 is point 45. An index past the stretch's last point is refused.
            if (ok && base + index <= limit)
                corners[cornerIndex] = paths[k][base + index];
            else
                found[cornerIndex] = false;
        }
    }
    return kDone;
}

} // namespace dewarp
