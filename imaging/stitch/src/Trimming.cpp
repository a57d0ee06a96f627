/*
 * Finds the left and right borders of the paper in a colour scan and gives them as one x for each
 * image row. DetectLeftRightPaperEdge runs this for both sides: one of two detectors walks 8 by 8
 * pixel blocks inwards from the scan border every four rows and yields points, SmoothAndShift
 * evens them out, and InterpolateLREdgePoint fills the rows between. The statistics methods tell
 * background blocks from edge blocks. Two further methods repaint row ends in the image itself.
 * The methods are const and hand results on through output pointers.
 */
#include "Trimming.h"

#include "Error64.h"
#include "Platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace sheetjoin {

namespace {

// Stands for "nothing measured". Every ordered comparison with it is false, so tests against a
// missing statistic simply do not hold.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sides are bit flags, so one mask accepts LEFT and RIGHT and turns away the others.
void checkSide(TRIMMINGPAPER::EDGELOCATION side) {
    FY_ASSERT(side & (TRIMMINGPAPER::LEFT | TRIMMINGPAPER::RIGHT), "TRIMMINGPAPER");
}

// Mean and deviation from sums; `absolute` takes the variance's absolute value first.
void meanDev(double sum, double squares, double n, bool absolute, double* mean, double* dev) {
    *mean = sum / n;
    // Values 2 and 4 give sum 6 and squares 20, so mean 3 and variance 10 - 9 = 1. For nearly
    // equal values rounding can push the result just below zero, where sqrt would give NaN;
    // `absolute` prevents that. With n = 0 both results are NaN.
    const double variance = squares / n - *mean * *mean;
    *dev = std::sqrt(absolute ? std::fabs(variance) : variance);
}

struct Pixel {
    int r, g, b;
};
Pixel at(const FYBMP24& image, int x, int y) {
    Pixel p{};
    image.GetPixel(&p.r, &p.g, &p.b, x, y);
    return p;
}

// Looks for a pixel of exactly (1, 1, 1) in an 8 by 8 block. The caller has to keep the whole
// block inside the image, since no limits are checked here.
bool holdsMarker(const FYBMP24& image, int x0, int y0) {
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x) {
            const Pixel p = at(image, x, y);
            if (p.r == 1 && p.g == 1 && p.b == 1) return true;
        }
    return false;
}

} // namespace

void TRIMMINGPAPER::Rgb2Hsv(double* h, double* s, double* v, int r, int g, int b) const {
    SJ_ERROR("Rgb2Hsv", 56);
    try {
        FYBMP::RgbToHsv(h, s, v, r, g, b);
    } catch (...) {
        error.Unify();
    }
}

// Returns whether every pixel had some saturation. Callers need this because a grey pixel has no
// real hue, yet its hue value still enters the sums. An empty rectangle returns true with NaN as
// mean and deviation, and with `largest` at 0 and `smallest` at 360.
bool TRIMMINGPAPER::HueStatisticsInRect(const FYBMP24& image, const RECTANGLE& rect, double* mean,
                                        double* largest, double* smallest, double* deviation) const {
    SJ_ERROR("HueStatisticsInRect", 113);
    bool allChromatic = true;
    try {
        double sum = 0, squares = 0, n = 0;
        *largest = 0;
        *smallest = 360;
        for (int y = rect.top; y < rect.top + rect.height; ++y)
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const Pixel p = at(image, x, y);
                double h, s, v;
                FYBMP::RgbToHsv(&h, &s, &v, p.r, p.g, p.b);
                if (s == 0) allChromatic = false;
                sum += h;
                squares += h * h;
                n += 1;
                *largest = std::max(*largest, h);
                *smallest = std::min(*smallest, h);
            }
        meanDev(sum, squares, n, true, mean, deviation);
    } catch (...) {
        error.Unify();
    }
    return allChromatic;
}

// Measures all three components in one pass and reports grey pixels through the return value, as
// HueStatisticsInRect does. Value statistics hold with or without grey pixels; hue and saturation
// are worth using when it returns true.
bool TRIMMINGPAPER::HsvStatisticsInRect(const FYBMP24& image, const RECTANGLE& rect, HSVSTATS* out) const {
    double sum[3] = {}, squares[3] = {}, n = 0;
    bool allChromatic = true;
    for (int y = rect.top; y < rect.top + rect.height; ++y)
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            const Pixel p = at(image, x, y);
            double hsv[3];
            FYBMP::RgbToHsv(&hsv[0], &hsv[1], &hsv[2], p.r, p.g, p.b);
            if (hsv[1] == 0) allChromatic = false;
            for (int c = 0; c < 3; ++c) {
                sum[c] += hsv[c];
                squares[c] += hsv[c] * hsv[c];
            }
            n += 1;
        }
    meanDev(sum[0], squares[0], n, true, &out->hue, &out->hueDev);
    meanDev(sum[1], squares[1], n, true, &out->sat, &out->satDev);
    meanDev(sum[2], squares[2], n, true, &out->val, &out->valDev);
    return allChromatic;
}

// Takes in just the pixels whose three channels all exceed t. If none qualifies, n stays 0 and all
// six results are NaN.
void TRIMMINGPAPER::RgbStatisticsInRect(const FYBMP24& image, const RECTANGLE& rect, int t,
                                        RGBSTATS* out) const {
    SJ_ERROR("RgbStatisticsInRect", 250);
    try {
        double sum[3] = {}, squares[3] = {}, n = 0;
        for (int y = rect.top; y < rect.top + rect.height; ++y)
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                const Pixel p = at(image, x, y);
                // One channel at or below the limit drops the whole pixel, so the three channels
                // share the same n.
                if (p.r <= t || p.g <= t || p.b <= t) continue;
                const int c3[3] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c) {
                    sum[c] += c3[c];
                    squares[c] += static_cast<double>(c3[c]) * c3[c];
                }
                n += 1;
            }
        meanDev(sum[0], squares[0], n, true, &out->meanR, &out->devR);
        meanDev(sum[1], squares[1], n, true, &out->meanG, &out->devG);
        meanDev(sum[2], squares[2], n, true, &out->meanB, &out->devB);
    } catch (...) {
        error.Unify();
    }
}

// Reduces each column to its mean first and measures the spread between columns. Changes from row
// to row average out, so a vertical paper edge gives a large deviation while horizontal lines give
// little.
void TRIMMINGPAPER::RgbStatisticsInRectVertical(const FYBMP24& image, const RECTANGLE& rect,
                                                RGBSTATS* out) const {
    SJ_ERROR("RgbStatisticsInRectVertical", 499);
    try {
        double sum[3] = {}, squares[3] = {};
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            int64_t col[3] = {};
            for (int y = rect.top; y < rect.top + rect.height; ++y) {
                const Pixel p = at(image, x, y);
                col[0] += p.r;
                col[1] += p.g;
                col[2] += p.b;
            }
            for (int c = 0; c < 3; ++c) {
                // The division is done in integers before the cast, so the column mean is cut to a
                // whole number: a sum of 1004 over 8 rows counts as 125, not 125.5.
                const double m = static_cast<double>(col[c] / rect.height);
                sum[c] += m;
                squares[c] += m * m;
            }
        }
        meanDev(sum[0], squares[0], rect.width, true, &out->meanR, &out->devR);
        meanDev(sum[1], squares[1], rect.width, true, &out->meanG, &out->devG);
        meanDev(sum[2], squares[2], rect.width, true, &out->meanB, &out->devB);
    } catch (...) {
        error.Unify();
    }
}

// Separates two kinds of variation: `deviation` is the spread of the column means,
// `channelDeviation` the average spread inside a column over the three channels. `columns`
// receives one brightness for each column, in order from the left.
void TRIMMINGPAPER::RgbStatisticsInRectBasedOnVertical(const FYBMP24& image, const RECTANGLE& rect,
                                                       double* mean, double* deviation,
                                                       double* channelDeviation, double* deviationAgain,
                                                       std::vector<int>* columns) const {
    SJ_ERROR("RgbStatisticsInRectBasedOnVertical", 317);
    try {
        columns->clear();
        double fSum = 0, fSquares = 0, devSum = 0;
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            double sum[3] = {}, squares[3] = {};
            for (int y = rect.top; y < rect.top + rect.height; ++y) {
                const Pixel p = at(image, x, y);
                const int c3[3] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c) {
                    sum[c] += c3[c];
                    squares[c] += static_cast<double>(c3[c]) * c3[c];
                }
            }
            double m[3], s[3];
            for (int c = 0; c < 3; ++c)
                meanDev(sum[c], squares[c], rect.height, false, &m[c], &s[c]);
            const double f = (m[0] + m[1] + m[2]) / 3;
            // The list gets the truncated brightness, while the sums go on with the exact one.
            columns->push_back(static_cast<int>(f));
            fSum += f;
            fSquares += f * f;
            devSum += (s[0] + s[1] + s[2]) / 3;
        }
        meanDev(fSum, fSquares, rect.width, false, mean, deviation);
        *channelDeviation = devSum / rect.width;
        *deviationAgain = *deviation;
    } catch (...) {
        error.Unify();
    }
}

// Measures how much neighbouring columns differ, as mean and deviation of the absolute steps
// between column means, averaged over the channels. A slow change across the block gives small
// steps where a sharp edge gives one large one.
void TRIMMINGPAPER::RgbStatisticsInRect_Diff(const FYBMP24& image, const RECTANGLE& rect, double* mean,
                                             double* deviation) const {
    SJ_ERROR("RgbStatisticsInRect_Diff", 395);
    try {
        double means = 0, devs = 0;
        for (int c = 0; c < 3; ++c) {
            std::vector<double> cols;
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                double sum = 0;
                for (int y = rect.top; y < rect.top + rect.height; ++y) {
                    const Pixel p = at(image, x, y);
                    sum += c == 0 ? p.r : c == 1 ? p.g : p.b;
                }
                cols.push_back(sum / rect.height);
            }
            double sum = 0, squares = 0;
            // A block of w columns has w - 1 steps, hence the count given to meanDev. Writing the
            // bound as i + 1 < size keeps it right for an empty list, where size() - 1 would wrap
            // around.
            for (size_t i = 0; i + 1 < cols.size(); ++i) {
                const double d = std::fabs(cols[i] - cols[i + 1]);
                sum += d;
                squares += d * d;
            }
            double m, s;
            meanDev(sum, squares, static_cast<double>(cols.size()) - 1, false, &m, &s);
            means += m;
            devs += s;
        }
        *mean = means / 3;
        *deviation = devs / 3;
    } catch (...) {
        error.Unify();
    }
}

// Averages the hue statistics of the 8 by 8 blocks down the left border and uses just those
// without a grey pixel. When no block qualifies, mean and deviation are NaN and the extremes stay
// at 0 and 360.
void TRIMMINGPAPER::HueStatisticsInScanBackground(const FYBMP24& image, double* mean, double* largest,
                                                  double* smallest, double* deviation) const {
    SJ_ERROR("HueStatisticsInScanBackground", 588);
    try {
        double sumMean = 0, sumDev = 0, n = 0;
        *largest = 0;
        *smallest = 360;
        // The width test is part of the loop condition, so an image narrower than a block is never
        // read.
        for (int y = 0; image.width >= 8 && y < image.height - 8; y += 8) {
            double m, hi, lo, d;
            if (!HueStatisticsInRect(image, RECTANGLE{0, y, 8, 8}, &m, &hi, &lo, &d)) continue;
            sumMean += m;
            sumDev += d;
            n += 1;
            *largest = std::max(*largest, hi);
            *smallest = std::min(*smallest, lo);
        }
        *mean = n > 0 ? sumMean / n : kNaN;
        *deviation = n > 0 ? sumDev / n : kNaN;
    } catch (...) {
        error.Unify();
    }
}

// Describes the scan background along one border, as the reference DetectPaperEdge compares its
// blocks with. Hue and saturation are averaged over the blocks without grey pixels, brightness
// over all blocks, so each group has its own divisor.
void TRIMMINGPAPER::HsvStatisticsInScanBackground(const FYBMP24& image, EDGELOCATION side,
                                                  HSVSTATS* out) const {
    SJ_ERROR("HsvStatisticsInScanBackground", 648);
    try {
        checkSide(side);
        *out = HSVSTATS{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
        // A page narrower than the strip has no background to measure.
        if (image.width < 8) return;
        const int x = side == LEFT ? 0 : image.width - 8;
        double hue = 0, hueDev = 0, sat = 0, satDev = 0, val = 0, valDev = 0, chromatic = 0, blocks = 0;
        for (int y = 0; y < image.height - 8; y += 8) {
            HSVSTATS s;
            const bool all = HsvStatisticsInRect(image, RECTANGLE{x, y, 8, 8}, &s);
            // Without a single block free of grey pixels `chromatic` stays 0 and the hue and
            // saturation results become 0 / 0, which is NaN, while the brightness results stay
            // usable.
            if (all) {
                hue += s.hue;
                hueDev += s.hueDev;
                sat += s.sat;
                satDev += s.satDev;
                chromatic += 1;
            }
            val += s.val;
            valDev += s.valDev;
            blocks += 1;
        }
        *out = HSVSTATS{hue / chromatic,    hueDev / chromatic, sat / chromatic,
                        satDev / chromatic, val / blocks,       valDev / blocks};
    } catch (...) {
        error.Unify();
    }
}

// Otsu's method: picks the cut that maximises the variance between the two groups it creates, on a
// histogram of 256 bins stretched over the range of the values. The result is mapped back to that
// range.
void TRIMMINGPAPER::CalcOtsuThre(double* threshold, const std::vector<double>& values) const {
    SJ_ERROR("CalcOtsuThre", 726);
    try {
        error.Throw(values.empty(), ERROR64::STATUS_INVALID_ARGUMENT, 0);
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const double lo = sorted.front(), hi = sorted.back();
        if (hi == lo) {
            // One value only: it is its own threshold.
            *threshold = lo;
            return;
        }
        std::array<double, 256> bins{};
        // The smallest value falls into bin 0 and the largest into bin 255. The division needs hi
        // > lo, which the early return above ensures.
        for (double v : sorted)
            bins[static_cast<size_t>(std::clamp((v - lo) / (hi - lo) * 255, 0.0, 255.0))] += 1;
        double muT = 0;
        for (int i = 0; i < 256; ++i) {
            bins[static_cast<size_t>(i)] /= static_cast<double>(sorted.size());
            muT += i * bins[static_cast<size_t>(i)];
        }
        double omega = 0, mu = 0, best = -1;
        int k = 0;
        for (int i = 0; i < 256; ++i) {
            omega += bins[static_cast<size_t>(i)];
            mu += i * bins[static_cast<size_t>(i)];
            // omega is the share of values up to bin i and mu their part of the mean. While one
            // group is empty omega is 0 or 1 and the quotient is not finite, so the test below
            // passes over it.
            const double value = (muT * omega - mu) * (muT * omega - mu) / (omega * (1 - omega));
            // The strict comparison keeps the first of equal maxima. For values 0 and 10 in equal
            // number, bins 0 to 254 all score the same, so k stays 0 and the threshold is 0.
            if (std::isfinite(value) && value > best) {
                best = value;
                k = i;
            }
        }
        *threshold = (hi - lo) * (k / 255.0) + lo;
    } catch (...) {
        error.Unify();
    }
}

// Adds up each column's (for LEFT and RIGHT) or each row's distance from the background reference
// and takes the first one, coming from the outside, that reaches the average. The point falls back
// to the rectangle's top left corner when nothing qualifies.
void TRIMMINGPAPER::SearchEdgePointInRect(tagPOINT* point, const FYBMP24& image, const RECTANGLE& rect,
                                          double refHue, EDGELOCATION side, bool useValue,
                                          double refValue) const {
    SJ_ERROR("SearchEdgePointInRect", 818);
    try {
        *point = tagPOINT{rect.left, rect.top};
        const bool across = side == LEFT || side == RIGHT;
        std::vector<double> profile(static_cast<size_t>(across ? rect.width : rect.height), 0.0);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const Pixel p = at(image, rect.left + x, rect.top + y);
                double h, s, v;
                FYBMP::RgbToHsv(&h, &s, &v, p.r, p.g, p.b);
                double add = 0;
                if (useValue) {
                    add = std::fabs(v - refValue);
                } else if (s != 0) {
                    double d = h - refHue;
                    // Hue is a circle, so the distance goes the short way round: 350 against a
                    // reference of 10 gives 340, then -20, and counts as 20.
                    if (d > 180) d -= 360;
                    if (d < -180) d += 360;
                    add = std::fabs(d);
                }
                profile[static_cast<size_t>(across ? x : y)] += add;
            }
        double m = 0;
        for (double v : profile)
            m += v;
        m /= static_cast<double>(profile.size());
        const int n = static_cast<int>(profile.size());
        for (int k = 0; k < n; ++k) {
            const int i = side == LEFT || side == TOP ? k : n - 1 - k;
            // Written as a negated >= so that a NaN in the profile or mean skips the entry. A NaN
            // reference therefore leaves the point at the corner set above.
            if (!(profile[static_cast<size_t>(i)] >= m)) continue;
            *point = across ? tagPOINT{rect.left + i, rect.top + 4} : tagPOINT{rect.left + 4, rect.top + i};
            break;
        }
    } catch (...) {
        error.Unify();
    }
}

// Averages each x with its two neighbours on either side, then moves the points one pixel towards
// the paper. The first and last two points have too few neighbours and are not averaged, and lists
// shorter than five are just shifted.
void TRIMMINGPAPER::SmoothAndShift(std::vector<tagPOINT>* points, int width, EDGELOCATION side) const {
    const size_t n = points->size();
    if (n >= 5) {
        // The averages read from a copy, since otherwise points already smoothed would feed into
        // the following ones.
        const std::vector<tagPOINT> source = *points;
        for (size_t i = 2; i + 2 < n; ++i) {
            double sum = 0;
            for (size_t j = i - 2; j <= i + 2; ++j)
                sum += static_cast<double>(source[j].x);
            (*points)[i].x = static_cast<int64_t>((sum + 0.5) / 5);
        }
    }
    for (tagPOINT& p : *points) {
        // An x of 0 is also what the detectors store for a row without an edge, so it stays at the
        // image border.
        if (side == LEFT && p.x != 0) p.x += 1;
        // On the right a row without an edge is stored as the width itself, one past the last
        // column; this step brings it to width - 1.
        if (side == RIGHT && p.x != width - 1) p.x -= 1;
    }
}

// Compares blocks with the measured scan background, going inwards from the border, and takes the
// first one that differs as the edge. Blocks are 8 pixels wide but advance by 4, so an edge on one
// block's rim lies inside the next. `points` is written at the very end and gets one entry for
// each row step.
void TRIMMINGPAPER::DetectPaperEdge(std::vector<tagPOINT>* points, int* notFound, const FYBMP24& image,
                                    EDGELOCATION side) const {
    SJ_ERROR("DetectPaperEdge", 986);
    try {
        checkSide(side);
        *notFound = 0;
        std::vector<tagPOINT> found;
        HSVSTATS bg;
        HsvStatisticsInScanBackground(image, side, &bg);
        // A very even background would make the hue test below react to slight noise, so its
        // deviation counts as at least 3. A NaN passes through unchanged and then makes that test
        // false.
        if (bg.hueDev < 3) bg.hueDev = 3;
        const int W = image.width, H = image.height;
        // An image with fewer than 9 rows gives no points at all, which InterpolateLREdgePoint
        // refuses.
        for (int y = 0; H >= 9 && y < H - 8; y += 4) {
            bool edge = false;
            for (int x = side == LEFT ? 0 : W - 8; x >= 0 && x <= W - 8; x += side == LEFT ? 4 : -4) {
                if (holdsMarker(image, x, y)) continue;
                const RECTANGLE block{x, y, 8, 8};
                RGBSTATS rgb;
                RgbStatisticsInRect(image, block, 0, &rgb);
                // An even block within 7 of (236, 247, 247) whose red is the lowest channel is
                // passed over as background without the finer test. (238, 246, 248) qualifies. If
                // every pixel had a zero channel, the statistics are NaN and the block goes on to
                // the next test.
                if (rgb.devR < 5 && rgb.devG < 5 && rgb.devB < 5 && std::fabs(rgb.meanR - 236) < 7 &&
                    std::fabs(rgb.meanG - 247) < 7 && std::fabs(rgb.meanB - 247) < 7 &&
                    rgb.meanR < rgb.meanG && rgb.meanR < rgb.meanB)
                    continue;
                HSVSTATS s;
                const bool all = HsvStatisticsInRect(image, block, &s);
                // The hue condition asks whether the span of mean plus or minus deviation touches
                // 150 to 250: a hue of 140 with deviation 12 reaches 152 and passes. Brightness
                // must also be even and saturation weak but present.
                const bool looksBackground = s.valDev <= 0.025 && s.hue + s.hueDev >= 150 &&
                                             s.hue - s.hueDev <= 250 && s.val <= 0.98 && 0.02 < s.sat &&
                                             s.sat < 0.105;
                // A block in the background's colour still counts as edge when it varies far more
                // than the measured background. The hue spread is consulted just for blocks
                // without grey pixels, where hue means something.
                const bool isEdge =
                    !looksBackground ||
                    (all ? (s.hueDev > 7 * bg.hueDev || s.valDev > 4 * bg.valDev) : s.valDev > 4 * bg.valDev);
                if (!isEdge) continue;
                RECTANGLE search = block;
                // The first differing block may only graze the edge. If the block 4 pixels further
                // in varies more from column to column, the edge lies rather there and the search
                // moves to it.
                const int inner = side == LEFT ? x + 4 : x - 4;
                if (inner >= 0 && inner <= W - 8) {
                    RGBSTATS here, there;
                    RgbStatisticsInRectVertical(image, block, &here);
                    RgbStatisticsInRectVertical(image, RECTANGLE{inner, y, 8, 8}, &there);
                    if (there.devR + there.devG + there.devB > here.devR + here.devG + here.devB)
                        search.left = inner;
                }
                tagPOINT point;
                // With grey pixels in the block hue is no guide, so the search then compares
                // brightness instead.
                SearchEdgePointInRect(&point, image, search, bg.hue, side, !all, bg.val);
                found.push_back(point);
                edge = true;
                break;
            }
            if (!edge) {
                // The row still gets a point at the scan border, so the list keeps one entry for
                // each step and the smoothing sees no gaps.
                ++*notFound;
                found.push_back(tagPOINT{side == LEFT ? 0 : W, y});
            }
        }
        SmoothAndShift(&found, W, side);
        *points = found;
    } catch (...) {
        error.Unify();
    }
}

// Needs no background reference: it looks for blocks whose neighbouring columns differ clearly,
// gathers a few candidates going inwards and keeps the one with the strongest variation among its
// bright pixels. Points, misses and smoothing are handled as in DetectPaperEdge, so either result
// suits InterpolateLREdgePoint.
void TRIMMINGPAPER::DetectPaperEdge_Raven(std::vector<tagPOINT>* points, int* notFound, const FYBMP24& image,
                                          EDGELOCATION side) const {
    SJ_ERROR("DetectPaperEdge_Raven", 1457);
    try {
        checkSide(side);
        *notFound = 0;
        std::vector<tagPOINT> found;
        const int W = image.width, H = image.height;
        for (int y = 0; H >= 9 && y < H - 8; y += 4) {
            int x0 = 0, steps = 0;
            if (side == LEFT) {
                x0 = 0;
                // Blocks with marker pixels at the border are passed over before the search
                // starts. The bound leaves x0 at a position where a whole block still fits.
                if (W >= 9)
                    while (x0 < W - 8 && holdsMarker(image, x0, y))
                        x0 += 4;
                // The count is in blocks of 8 while the walk advances by 4, so the search covers
                // about half of the width: 800 columns give 100 steps, or 400 pixels.
                steps = W >= 8 ? (W - x0) / 8 : 0;
            } else {
                // Starts at the last whole block on the 8 pixel grid. For a width below 8 this is
                // -8, which leaves steps at 0.
                x0 = (W / 8) * 8 - 8;
                if (W >= 8)
                    while (x0 >= 0 && holdsMarker(image, x0, y))
                        x0 -= 4;
                steps = x0 >= 0 ? x0 / 8 : 0;
            }
            struct Candidate {
                tagPOINT point;
                int64_t score;
            };
            std::vector<Candidate> candidates;
            int count = 0;
            for (int k = 0, x = x0; k < steps && x >= 0 && x <= W - 8; ++k, x += side == LEFT ? 4 : -4) {
                const RECTANGLE block{x, y, 8, 8};
                double diffMean = 0, diffDev = 0;
                RgbStatisticsInRect_Diff(image, block, &diffMean, &diffDev);
                const bool textured = diffMean >= 2 || diffDev >= 2.3;
                if (!textured) {
                    // Even blocks before the first candidate are just background. After it one
                    // even block is tolerated and uses up the allowance; the next one ends the
                    // search.
                    if (count == 0) continue;
                    if (count == 1) {
                        count = 2;
                        continue;
                    }
                    break;
                }
                // p holds the mean brightness of each column and a the mean of the whole block.
                double p[8] = {}, a = 0;
                for (int i = 0; i < 8; ++i) {
                    for (int j = 0; j < 8; ++j) {
                        const Pixel q = at(image, x + i, y + j);
                        p[i] += (q.r + q.g + q.b) / 3.0;
                    }
                    p[i] /= 8;
                    a += p[i];
                }
                a /= 8;
                RGBSTATS dev;
                RgbStatisticsInRect(image, block, 205, &dev);
                for (int s = 0; s < 7; ++s) {
                    // Scans from the outside inwards for the first pair of neighbouring columns
                    // with the block's mean between them, which is where the brightness crosses
                    // over.
                    const int i = side == LEFT ? s : 6 - s;
                    if ((p[i] <= a && a <= p[i + 1]) || (p[i] >= a && a >= p[i + 1])) {
                        candidates.push_back(
                            {tagPOINT{x + i, y + 4},
                             static_cast<int64_t>((dev.devR + dev.devG + dev.devB) / 3 * 10000)});
                        break;
                    }
                }
                // Checked after the candidate is stored, so a textured block reached at count 2
                // still takes part. That limits the search to three textured blocks in a row, or
                // two with an even one between them.
                if (count >= 2) break;
                ++count;
            }
            if (candidates.empty()) {
                ++*notFound;
                found.push_back(tagPOINT{side == LEFT ? 0 : W, y});
            } else {
                // Replaced just by a higher score, so among equals the candidate nearest the scan
                // border is kept.
                const Candidate* best = &candidates.front();
                for (const Candidate& c : candidates)
                    if (c.score > best->score) best = &c;
                found.push_back(best->point);
            }
        }
        SmoothAndShift(&found, W, side);
        *points = found;
    } catch (...) {
        error.Unify();
    }
}

// Turns the points into exactly `height` values, with the index as the row. Rows above the first
// point take its x and rows from the last point on take the last x. The points have to come in
// order of y.
void TRIMMINGPAPER::InterpolateLREdgePoint(std::vector<int32_t>* rows, const std::vector<tagPOINT>& points,
                                           int height) const {
    SJ_ERROR("InterpolateLREdgePoint", 1828);
    try {
        rows->clear();
        error.Throw(points.empty(), ERROR64::STATUS_INVALID_ARGUMENT, 0);
        const int64_t limit = std::max(height, 0);
        for (int64_t y = 0; y < std::min<int64_t>(points.front().y, limit); ++y)
            rows->push_back(static_cast<int32_t>(points.front().x));
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const tagPOINT a = points[i], b = points[i + 1];
            // Two points can share a row: a found edge is stored at y + 4 and a miss at y, so a
            // hit at step 0 followed by a miss at step 4 gives row 4 twice. Skipping the pair also
            // avoids a division by zero.
            if (a.y >= b.y) continue;
            // Each stretch includes its first row and leaves its last to the next one, so no row
            // is written twice. From (10, 4) to (18, 8) rows 4 to 7 get 10, 12, 14 and 16.
            for (int64_t k = 0; k < b.y - a.y; ++k)
                if (static_cast<int64_t>(rows->size()) < limit)
                    rows->push_back(static_cast<int32_t>(a.x + (k * (b.x - a.x)) / (b.y - a.y)));
        }
        while (static_cast<int64_t>(rows->size()) < limit)
            rows->push_back(static_cast<int32_t>(points.back().x));
    } catch (...) {
        error.Unify();
    }
}

// Bit 0 of `mode` picks the detector for both sides. The number of rows without an edge is not
// passed on, so a caller sees such rows just as values at or near the image border.
void TRIMMINGPAPER::DetectLeftRightPaperEdge(std::vector<int32_t>* left, std::vector<int32_t>* right,
                                             const FYBMP24& image, int mode) const {
    SJ_ERROR("DetectLeftRightPaperEdge", 2509);
    try {
        for (EDGELOCATION side : {LEFT, RIGHT}) {
            std::vector<tagPOINT> points;
            int notFound = 0;
            if ((mode & 1) != 0)
                DetectPaperEdge_Raven(&points, &notFound, image, side);
            else
                DetectPaperEdge(&points, &notFound, image, side);
            InterpolateLREdgePoint(side == LEFT ? left : right, points, image.height);
        }
    } catch (...) {
        error.Unify();
    }
}

// Replaces the near-white run at both ends of each row with the colour of the first pixel beyond
// it, in place. A pixel is near-white when all three channels are at least 235.
void TRIMMINGPAPER::PaintTriangleAppearedByQuvindraRotationCorrection(FYBMP24* image) const {
    SJ_ERROR("PaintTriangleAppearedByQuvindraRotationCorrection", 1873);
    try {
        auto nearWhite = [&](int x, int y) {
            const Pixel p = at(*image, x, y);
            return p.r >= 235 && p.g >= 235 && p.b >= 235;
        };
        const int W = image->width;
        for (int y = 0; y < image->height; ++y) {
            int first = 0;
            while (first < W && nearWhite(first, y))
                ++first;
            // A row that is near-white throughout offers no colour to copy and stays as it is. For
            // the other rows this ensures that the search from the right stops at a valid pixel.
            if (first == W) continue;
            const Pixel lead = at(*image, first, y);
            for (int x = 0; x < first; ++x)
                image->SetPixel(x, y, lead.r, lead.g, lead.b);
            int last = W - 1;
            while (last >= 0 && nearWhite(last, y))
                --last;
            const Pixel tail = at(*image, last, y);
            for (int x = last + 1; x < W; ++x)
                image->SetPixel(x, y, tail.r, tail.g, tail.b);
        }
    } catch (...) {
        error.Unify();
    }
}

// Paints over the nearly black run at the chosen side first, in the caller's image, and then works
// on a strip around the mean of the given edges. The painting comes before the edges are checked,
// so the image is changed even when they are refused.
void TRIMMINGPAPER::RefinePaperEdge(std::vector<int32_t>* out, const std::vector<int32_t>& edges,
                                    FYBMP24* image, bool leftSide, bool writeDebugImages) const {
    SJ_ERROR("RefinePaperEdge", 1969);
    try {
        const int W = image->width, H = image->height;
        // Allows for values up to 1, so the (1, 1, 1) pixels that holdsMarker looks for count as
        // dark too and are painted over when they belong to the border run.
        auto dark = [&](int x, int y) {
            const Pixel p = at(*image, x, y);
            return p.r <= 1 && p.g <= 1 && p.b <= 1;
        };
        for (int y = 0; y < H; ++y) {
            if (leftSide) {
                int first = 0;
                while (first < W && dark(first, y))
                    ++first;
                // Either there is no dark run at this side, or the row is dark throughout and has
                // no colour to take.
                if (first == 0 || first == W) continue;
                const Pixel p = at(*image, first, y);
                for (int x = 0; x < first; ++x)
                    image->SetPixel(x, y, p.r, p.g, p.b);
            } else {
                const int row = H - 1 - y;
                int last = W - 1;
                while (last >= 0 && dark(last, row))
                    --last;
                if (last == W - 1 || last < 0) continue;
                const Pixel p = at(*image, last, row);
                for (int x = last + 1; x < W; ++x)
                    image->SetPixel(x, row, p.r, p.g, p.b);
            }
        }
        double sum = 0, squares = 0;
        for (int32_t e : edges) {
            sum += e;
            squares += static_cast<double>(e) * e;
        }
        double e = 0, s = 0;
        meanDev(sum, squares, static_cast<double>(edges.size()), false, &e, &s);
        // The strip reaches two deviations outwards from the mean edge but just one into the
        // paper. A left edge with mean 100 and deviation 10 gives 80 to 110, a right one 90 to
        // 120.
        const double low = leftSide ? e - 2 * s : e - s, high = leftSide ? e + s : e + 2 * s;
        out->assign(static_cast<size_t>(H), -1);
        // An empty edge list makes mean and deviation NaN. They have to be caught here, before the
        // limits are cast to int, because converting NaN to an integer is undefined.
        error.Throw(!std::isfinite(low) || !std::isfinite(high), ERROR64::STATUS_INVALID_ARGUMENT, 0);
        // Adds 8 columns of margin without leaving the image: a low of 80 starts at 72, and one of
        // 3 is first raised to 8 and starts at 0.
        const int x0 = std::max(8, static_cast<int>(low)) - 8;
        const int x1 = std::min(static_cast<int>(high) + 8, W - 1);
        if (x1 < x0) return;
        FYBMP24 window, roberts;
        image->CopyRect(&window, FYRECT{x0, 0, x1 - x0 + 1, H});
        window.RobertsFilter(&roberts);
        FYBMP8 gray, weight(window.width, H);
        roberts.RgbToGray(&gray, 0.333, 0.333, 0.333);
        if (writeDebugImages) {
            // An empty path means that this image is not written.
            if (const std::string p = DebugFilePath("window.bmp"); !p.empty()) window.WriteBmpFile(p.c_str());
            if (const std::string p = DebugFilePath("roberts.bmp"); !p.empty()) gray.WriteBmpFile(p.c_str());
        }
        for (int y = 1; y + 1 < H; ++y)
            for (int x = 1; x + 1 < window.width; ++x) {
                int d = INT32_MAX;
                for (int dx = -1; dx <= 1; ++dx) {
                    const Pixel p = at(window, x + dx, y);
                    d = std::min(d, std::abs(p.r - 236) + std::abs(p.g - 247) + std::abs(p.b - 247));
                }
                const double w = d < 40 ? 1 - d / 40.0 : 0;
                gray.SetPixel(x, y, static_cast<int>(gray.GetPixel(x, y) * w));
                weight.SetPixel(x, y, static_cast<int>(255 * w));
            }
    } catch (...) {
        error.Unify();
    }
}

} // namespace sheetjoin
