// Tone-histogram analysis: proposes the tone curve's contrast point, contrast and gamma and a
// histogram class from a page's grey histogram.
#include "Binarization.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace zarn {

// Works on the page histogram at three scales: 256 tones, 64 coarse bins of four tones, and a
// smoothed copy of those bins. The fine and coarse scales give the contrast point, contrast and
// gamma; the smoothed one gives the class. Contrast is settled first, because the last step, for
// mode 0 only, may cancel it using the class and the main peak's width. Results go into the status
// array s, which also supplies two inputs, kStatusNar0 and kStatusPreFilter. Peaks are searched
// here by a rise steeper than a limit, ended by the first bin not followed by a higher one.
std::vector<int> RisePeaks(const double* f, int from, int to, double rise) {
    std::vector<int> out;
    bool up = false;
    for (int l = from; l <= to; ++l) {
        if (l > from) {
            const double d = f[l] - f[l - 1];
            if (d > rise)
                up = true;
            else if (d <= 0)
                up = false;
        }
        const bool fallsAfter = l == to || f[l + 1] <= f[l];
        if (up && fallsAfter) {
            out.push_back(l);
            up = false;
        }
    }
    return out;
}

namespace {

// Mirror of RisePeaks. A drop steeper than fall arms the search, smaller drops keep it armed, and
// a flat or rising step disarms it. A flat bottom is reported at its first bin, and the last bin
// counts as an end, so f[to + 1] is not read.
std::vector<int> FallValleys(const double* f, int from, int to, double fall) {
    std::vector<int> out;
    bool down = false;
    for (int l = from; l <= to; ++l) {
        if (l > from) {
            const double d = f[l - 1] - f[l];
            if (d > fall)
                down = true;
            else if (d <= 0)
                down = false;
        }
        const bool risesAfter = l == to || f[l + 1] >= f[l];
        if (down && risesAfter) {
            out.push_back(l);
            down = false;
        }
    }
    return out;
}

} // namespace

int AnalyHist(const uint32_t* h, int N, int32_t* s, int mode) {
    int64_t sum = 0;
    uint32_t gmax = 0;
    int g = 0, nonEmpty = 0;
    for (int i = 0; i < N; ++i) {
        sum += h[i];
        nonEmpty += h[i] != 0;
        if (h[i] > gmax) gmax = h[i], g = i;
    }
    // Too few pixels give neutral values and -1, with gamma and class left as they were. Past this
    // point sum is at least 2500, so nonEmpty cannot be 0 in the division below.
    if (N < 1 || sum < 2500 || N != 256) {
        s[kStatusContrastPoint] = 127;
        s[kStatusContrast] = 0;
        return -1;
    }
    // m becomes the median tone, the last one with less than half of the pixels below it. With
    // 1000 pixels each at 10, 20 and 30, half is 1500 and m is 20.
    int m = 0;
    for (int64_t run = 0, l = 0; l < N; ++l) {
        if (run < sum / 2) m = int(l);
        run += h[l];
    }
    // Tones count as used above 5% of the mean filled bin, plus 1. A mean of 200 gives 11, and o
    // and z are the first and last tones with more than that.
    const int F = int(float(double(sum) / nonEmpty) * 0.05 + 1);
    int o = 0, z = N - 1;
    for (int i = 0; i < N; ++i)
        if (int64_t(h[i]) > F) {
            o = i;
            break;
        }
    for (int i = N - 1; i >= 0; --i)
        if (int64_t(h[i]) > F) {
            z = i;
            break;
        }

    // Coarse histogram and its slope.
    int64_t hc[64];
    int64_t d[64];
    for (int l = 0; l < 64; ++l)
        hc[l] = int64_t(h[4 * l]) + h[4 * l + 1] + h[4 * l + 2] + h[4 * l + 3];
    double absSum = 0;
    for (int l = 0; l < 64; ++l) {
        const int64_t prev = l > 0 ? hc[l - 1] : hc[0];
        const int64_t dPrev = l > 0 ? d[l - 1] : 0;
        // Recursive smoothing with weights of about 0.8 and 0.6. A step of 1000 followed by level
        // bins gives 799, then 479, so single-bin jitter rarely changes the sign.
        d[l] = ((hc[l] - prev) * 819 + dPrev * 614) / 1024;
        absSum += double(std::llabs(d[l]));
    }
    const float e = float(0.4 * absSum / 64);
    std::vector<int> peaks;
    // A peak is where the slope turns from rising to falling by more than e, 40% of the mean
    // absolute slope. The loop stops at 61 because it looks two bins ahead; the two tests after it
    // cover the bright end.
    for (int l = 0; l <= 61; ++l)
        if (d[l] >= 0 && d[l + 1] <= 0 && d[l + 2] < 0 &&
            std::abs(double(d[l] - std::min(d[l + 1], d[l + 2]))) > e)
            peaks.push_back(l);
    if (d[62] >= 0 && 0 > d[63] && std::abs(double(d[62] - d[63])) > e) peaks.push_back(62);
    if ((peaks.empty() || peaks.back() < 57) && 0 < d[62] && d[62] < d[63] && d[61] > 0 &&
        std::abs(double(d[62] - d[63])) > e)
        peaks.push_back(63);
    // The list must not stay empty, as front() and back() are used below. The fullest tone's
    // coarse bin stands in.
    if (peaks.empty()) peaks.push_back(g / 4);

    int u = 0;
    for (int l = 1; l < 64; ++l)
        if (hc[l] > hc[u]) u = l;
    const int64_t cmax = hc[u];
    int k = u;
    if (u >= 1) {
        // k is the left foot of the highest coarse bin: the nearest bin below it with under a
        // tenth of its count, or 0 if there is none.
        k = 0;
        for (int l = u; l >= 0; --l)
            if (double(hc[l]) < 0.1 * double(cmax) + 1) {
                k = l;
                break;
            }
    }

    int B = o / 4, T = z / 4;
    if (peaks.size() == 1) {
        T = peaks[0];
    } else {
        int widest = -1;
        for (size_t i = 0; i + 1 < peaks.size(); ++i)
            if (peaks[i + 1] - peaks[i] > widest)
                widest = peaks[i + 1] - peaks[i], B = peaks[i], T = peaks[i + 1];
    }
    // A single peak puts the point 16 tones below its left foot. Otherwise it lies 4 tones below
    // the middle of the widest gap: peaks 10 and 50 give 2 * 60 - 4 = 116.
    s[kStatusContrastPoint] = std::clamp(peaks.size() == 1 ? 4 * k - 16 : 2 * (B + T) - 4, 20, 240);

    const int D = z - o;
    int E = int(0.1 * D);
    if (E < 5) E = 4;
    const double low = 0.2 * gmax;
    bool mountain = false;
    int i1 = o, i2 = z;
    // Walks out from each peak until E bins in a row are under 20% of the maximum, and stops at
    // the first peak that spans 30% of the tone range with at least one such end. If none
    // qualifies, i1 and i2 keep the last peak's extent, which is used below.
    for (size_t pi = 0; pi < peaks.size() && !mountain; ++pi) {
        const int start = peaks.size() == 1 ? g : std::min(N - 1, 4 * peaks[pi]);
        i1 = o, i2 = z;
        bool bounded = false;
        for (int j = start - 1, run = 0; j >= 0; --j) {
            run = double(h[j]) < low ? run + 1 : 0;
            if (run == E) {
                // The run covers j to j + E - 1, so this steps back to the bin where the walk was
                // last not low.
                i1 = j + E;
                bounded = true;
                break;
            }
        }
        for (int j = start + 1, run = 0; j < N; ++j) {
            run = double(h[j]) < low ? run + 1 : 0;
            if (run == E) {
                i2 = j - E;
                bounded = true;
                break;
            }
        }
        if (i2 - i1 >= int(0.3 * D) && bounded) mountain = true;
    }
    // Wider peaks lower the contrast more: a width of 85 gives -35, and 150 reaches the limit of
    // -50.
    const int Cm = std::clamp(int((i2 - i1 - 20) * -30 / 130.0 - 20), -50, -10);
    const int w = 400 - 40 * (peaks.back() - peaks.front());
    const int Cg = w < -2364 ? 15 : 25 + std::min(0, w / 215);
    // Both count low peaks: weak those under about 5% of the highest bin, fair those under about
    // 20%, so fair includes the weak ones.
    int weak = 0, fair = 0;
    for (int p : peaks) {
        weak += double(hc[p]) < std::floor(0.05 * double(cmax)) + 1;
        fair += double(hc[p]) < std::floor(0.2 * double(cmax)) + 1;
    }
    const int count = int(peaks.size());
    const bool flat =
        (peaks.back() - peaks.front() < 10 && fair == 0) || ((!mountain || D < 120) && count == 1) ||
        ((fair == 0 || count == weak + 1) && count > 2) || (count > 2 && std::abs(u - peaks.front()) < 5);
    if (mountain) {
        s[kStatusContrast] = Cm;
    } else {
        int64_t inside = 0;
        for (int l = std::max(0, i1); l <= std::min(N - 1, i2); ++l)
            inside += h[l];
        // When a narrow extent holds over 60% of the pixels, contrast is raised only if the two
        // chosen peaks are at most 25 coarse bins apart.
        const bool cond = double(inside) > 0.6 * double(sum) && i2 - i1 < int(0.15 * D)
                              ? (4 * T - 4 * B < 101 && !flat)
                              : !flat;
        s[kStatusContrast] = cond ? Cg : 0;
    }
    const int t3 = int(std::floor((z - g - 5) * 3 / 7.0));
    // Three terms that are never negative, capped at 25. With m = 220, z = 250 and g = 240 they
    // are 7, 10 and 2, so gamma is 19.
    s[kStatusGamma] =
        std::min(25, std::max(0, int(std::floor((208 - m) * 5 / 27.0 + 10))) +
                         std::max(0, int(std::floor((z - m - 5) * 3 / 7.0))) + (t3 >= 1 ? t3 : 0));

    // Smoothed coarse histogram and the extents of its main peak.
    double raw[64], f[64];
    for (int l = 0; l < 64; ++l)
        raw[l] = double(hc[l]);
    // If the filter fails, the unsmoothed bins are used, so the class is still set.
    if (DigfiltfilterF(raw, f, 64, kLowPassA, kLowPassB, 3) != 0) std::copy(raw, raw + 64, f);
    for (double& v : f)
        if (v < 1) v = 0;
    int J = 0;
    for (int l = 1; l < 64; ++l)
        if (f[l] > f[J]) J = l;
    const double K = f[J];
    auto firstAbove = [&](double level) {
        for (int l = 0; l < J; ++l)
            if (f[l] > level) return l;
        return J;
    };
    auto lastAbove = [&](double level) {
        for (int l = 63; l > J; --l)
            if (f[l] > level) return l;
        return J;
    };
    auto leftEnd = [&](double level) {
        for (int l = J; l >= 0; --l)
            if (f[l] <= level) return l + 1;
        return 0;
    };
    auto rightEnd = [&](double level) {
        for (int l = J; l < 64; ++l)
            if (f[l] <= level) return l - 1;
        return 63;
    };
    // aP and bR are the outermost bins above 20% of the peak, gaps included; aT and dR end the
    // unbroken stretch around J. A separate bump at 10 beside a main peak over 40 to 50 gives aP =
    // 10 but aT = 40.
    const int aP = firstAbove(0.2 * K), bR = lastAbove(0.2 * K), aT = leftEnd(0.2 * K),
              dR = rightEnd(0.2 * K);
    const int c1 = firstAbove(0.1 * K), c2 = lastAbove(0.1 * K);
    const int P5 = leftEnd(0.05 * K), Q5 = rightEnd(0.05 * K);
    std::vector<int> fp = RisePeaks(f, 0, 63, 0.01 * K);
    // The main peak has to be in the list even if its rise was too gentle for RisePeaks.
    if (std::none_of(fp.begin(), fp.end(), [&](int p) { return std::abs(p - J) <= 2; })) fp.push_back(J);
    std::sort(fp.begin(), fp.end());
    std::vector<int> strong;
    for (int p : fp)
        if (f[p] > 0.4 * K) strong.push_back(p);
    const int U = int(strong.size());
    bool simple = U < 3 && !((U == 2 && bR - aP > 40) || (U == 1 && bR - aP > 30) ||
                             (U == 1 && Q5 - P5 > 25 && dR - aT > 10));
    if (c2 - c1 > 40) simple = simple && s[kStatusNar0] != 0;

    int a0 = 0, nb = 0;
    bool deep = false, peaksBelow = false;
    if (J >= 31) {
        // Looks for the highest bin at least 31 bins darker than the main peak, then measures how
        // clearly a valley parts the two.
        const int V = J - 30;
        for (int l = 1; l < V; ++l)
            if (f[l] > f[a0]) a0 = l;
        const double W = f[a0];
        if (J > 31 && V > 2) {
            const std::vector<int> below = RisePeaks(f, 1, V - 1, 0.01 * W);
            peaksBelow = !below.empty();
            for (int p : below)
                if (p != a0 && f[p] >= f[a0]) a0 = p;
        }
        for (int l = a0; l < J; ++l)
            nb += f[l] > 0.2 * W && f[l] <= 0.8 * W;
        for (int v : FallValleys(f, a0 + 1, J - 1, 0.01 * W))
            deep = deep || f[v] <= 0.8 * W;
    }
    int Y = simple ? 1 : 0;
    if (U == 2) {
        // Class 2 needs two strong peaks under 20 bins apart with two neighbouring bins between
        // them at or below 20% of the maximum. Without such a gap the pair loses class 1.
        bool gap = false;
        for (int l = strong[0] + 1; l + 1 < strong[1]; ++l)
            gap = gap || (f[l] <= 0.2 * K && f[l + 1] <= 0.2 * K);
        if (gap && strong[1] - strong[0] < 20) Y = 2;
        if (!gap && Y == 1) Y = 0;
    }
    const bool single = !deep && ((J - a0) / 2 >= nb || J < 31 || !peaksBelow);
    if (!single && dR - aT > 12 && Q5 - P5 > 20 && f[a0] <= 0.2 * K && Y == 1) Y = 0;
    s[kStatusHistClass] = Y;

    // Only mode 0 takes proposals back. The last case drops just the contrast and keeps the gamma.
    if (mode == 0) {
        if (s[kStatusContrast] >= 0 && single) {
            s[kStatusContrast] = s[kStatusGamma] = 0;
            return 0;
        }
        if (s[kStatusContrast] < 0 && s[kStatusNar0] == 1 && Y == 2 && dR - aT <= 19) {
            s[kStatusContrast] = s[kStatusGamma] = 0;
        } else if (s[kStatusContrast] < 0 && s[kStatusPreFilter] > 0 && s[kStatusGamma] > 15 &&
                   dR - aT < 25) {
            s[kStatusContrast] = 0;
        }
    }
    return 0;
}

} // namespace zarn
