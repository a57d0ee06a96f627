// Noise estimate of a page before it is converted: a histogram of block signal-to-noise levels chooses
// the median pre-filter level and a threshold correction.
#include "Binarization.h"
#include "Binding.h"

#include <qv/bitmap/Label.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace zarn {

// Nearest-neighbour scaling by one factor on both axes. Rows are packed on both sides, so the
// widths also serve as row steps. Returns -1 when the library entry is not bound, otherwise the
// library's own status.
int ippiResizeFunction(const uint8_t* src, int height, int width, uint8_t* dst, int newHeight, int newWidth,
                       double factor) {
    const PrimitiveTable& p = primitives();
    if (p.OPCV_ippiResizeSqrPixel_8u_C1R == nullptr) return -1;
    return p.OPCV_ippiResizeSqrPixel_8u_C1R(
        src, IppiSize{width, height}, width, IppiRect{0, 0, width, height}, dst, newWidth,
        IppiRect{0, 0, newWidth, newHeight}, factor, factor, 0.0, 0.0, IPPI_INTER_NN);
}

// x is the histogram's maximum and a its bin. A peak is a rise followed by no further rise, where
// that step or the one before exceeds 2% of x; a valley mirrors this with 1%. Both are looked for
// only from bin 27 on.
void GetHistPeackFunction(const double* v, int n, double x, int a, int* peaks, int* peakCount, int* valleys,
                          int* valleyCount) {
    *peakCount = *valleyCount = 0;
    double p = 0;
    for (int k = 1; k <= n - 2; ++k) {
        const double d = v[k] - v[k - 1];
        if (k >= 27 && v[k + 1] <= v[k] && d > 0 && (d > 0.02 * x || p > 0.02 * x)) peaks[(*peakCount)++] = k;
        if (k >= 27 && v[k + 1] >= v[k] && d < 0 && (std::fabs(d) > 0.01 * x || p > 0.01 * x))
            valleys[(*valleyCount)++] = k;
        p = std::fabs(d);
    }
    // The maximum itself joins the list unless a peak lies within two bins of it. It is appended
    // last, so peaks may be out of order, and this is the one way a bin below 27 can get in.
    if (x > 0) {
        bool near = false;
        for (int i = 0; i < *peakCount; ++i)
            near = near || std::abs(peaks[i] - a) <= 2;
        if (!near) peaks[(*peakCount)++] = a;
    }
}

int ImageNoiseFilterAnalyzeFunction(const uint8_t* grey, int H, int W, int nar[6]) {
    if (H <= 0 || W <= 0) return -1;
    // Brings the shorter side down to 640 but does not enlarge: 1280 x 1920 gives s = 0.5 and 640
    // x 960.
    const double s = std::min(1.0, 640.0 / double(std::min(H, W)));
    const int nh = int(std::ceil(H * s)), nw = int(std::ceil(W * s));
    std::vector<uint8_t> resized, M1, M;
    try {
        if (s < 1.0) resized.resize(size_t(nh) * size_t(nw));
        M1.resize(size_t(nh) * size_t(nw));
        M.resize(M1.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const uint8_t* R = grey;
    if (s < 1.0) {
        if (ippiResizeFunction(grey, H, W, resized.data(), nh, nw, s) != 0) return -1;
        R = resized.data();
    }
    // The twice-filtered M stands for the page without noise, so R - M below is taken as the
    // noise.
    FilterMedianIpp(R, M1.data(), nh, nw, 5, 1);
    FilterMedianIpp(M1.data(), M.data(), nh, nw, 5, 1);

    constexpr int kLevels = 133;
    double count[kLevels] = {}, err[kLevels] = {};
    int bestLevel = -1, bestX = 0, bestY = 0;
    if (nh >= 30 && nw >= 30) {
        for (int y = 4; y == 4 || y < nh - 25; y += 20) {
            if (y + 20 > nh) break;
            for (int x = 4; x < nw - 25; x += 20) {
                double S = 0, E = 0;
                for (int yy = y; yy < y + 20; ++yy)
                    for (int xx = x; xx < x + 20; ++xx) {
                        const size_t i = size_t(yy) * size_t(nw) + size_t(xx);
                        const double r = R[i], e = double(R[i]) - double(M[i]);
                        S += r * r;
                        E += e * e;
                    }
                if (S == 0) continue;
                // A block equal to its filtered copy would divide by zero; the tiny value sends it
                // to the top bin instead.
                const double Ep = E == 0 ? 1e-10 : E;
                // A signal 10 times the noise energy gives level 45, 100 times gives 90, and
                // anything from about 665 times up shares bin 127.
                const int level = int(std::floor(45.0 * std::log10(S / Ep)));
                if (level > bestLevel) {
                    bestLevel = level;
                    bestX = x;
                    bestY = y;
                }
                if (level > 9) {
                    const int bin = std::min(level, 127);
                    count[bin] += 1;
                    err[bin] += Ep;
                }
            }
        }
    }
    const int c127 = int(count[127]);
    // The tail falls off in steps, 80 blocks in bin 127 giving 70, 60, 40, 30 and 20, so the
    // capped bin can form a peak with a right slope instead of ending at the array's edge.
    count[128] = c127 * 7 / 8;
    count[129] = c127 * 6 / 8;
    count[130] = c127 / 2;
    count[131] = c127 * 3 / 8;
    count[132] = c127 / 4;
    int u = 0;
    for (int i = 1; i < 128; ++i)
        if (count[i] > count[u]) u = i;
    const double Cmax = count[u];
    int v = 127;
    for (int i = 127; i >= 0; --i)
        if (count[i] > 0.005 * Cmax) {
            v = i;
            break;
        }
    double f[kLevels];
    if (DigfiltfilterF(count, f, kLevels, kLowPassA, kLowPassB, 3) != 0) std::copy(count, count + kLevels, f);
    for (double& x : f)
        if (x < 1) x = 0;
    int w = 0;
    for (int i = 1; i < kLevels; ++i)
        if (f[i] > f[w]) w = i;
    const double A = f[w];

    std::vector<int> peaks = RisePeaks(f, 0, kLevels - 1, 0.005 * Cmax);
    peaks.erase(std::remove_if(peaks.begin(), peaks.end(), [](int m) { return m < 1 || m > 131; }),
                peaks.end());
    // Adding the raw mode u guarantees at least one entry, which front() and back() below depend
    // on.
    if (std::none_of(peaks.begin(), peaks.end(), [&](int m) { return std::abs(m - u) <= 3; }))
        peaks.push_back(u);
    std::sort(peaks.begin(), peaks.end());

    const double E20 = 0.2 * Cmax;
    bool two = false;
    int second = w;
    // Picks the tallest accepted peak, or -1. Peaks up to w must exceed a quarter of Cmax; those
    // right of it may be lower.
    auto bestPeak = [&](auto accept) {
        int best = -1;
        for (int m : peaks)
            if (accept(m) && (f[m] > 0.25 * Cmax || m > w) && (best < 0 || f[m] > f[best])) best = m;
        return best;
    };
    // A second peak counts only when a bin under E20 separates it from w. The right side is tried
    // first, using the deepest valley; the left side uses the first bin under E20 met when walking
    // down from w.
    if (peaks.size() >= 2 && w <= 129) {
        if (peaks.back() >= w) {
            int G = w;
            for (int i = w; i <= peaks.back(); ++i)
                if (f[i] < f[G]) G = i;
            if (f[G] < E20) {
                const int b = bestPeak([&](int m) { return m >= G; });
                if (b >= 0 && b != w) {
                    two = true;
                    second = b;
                }
            }
        }
        if (!two && peaks.front() <= w) {
            int G = -1;
            for (int i = w - 1; i >= peaks.front(); --i)
                if (f[i] < E20) {
                    G = i;
                    break;
                }
            if (G >= 0) {
                const int b = bestPeak([&](int m) { return m <= G; });
                if (b >= 0) {
                    two = true;
                    second = b;
                }
            }
        }
    }
    const int low = two ? std::min(w, second) : w, high = two ? std::max(w, second) : w;
    auto firstLeft = [&](int from, double limit) {
        for (int i = from - 1; i >= 0; --i)
            if (f[i] < limit) return i;
        return 0;
    };
    auto firstRight = [&](int from, double limit) {
        for (int i = from + 1; i < kLevels; ++i)
            if (f[i] < limit) return i;
        return kLevels - 1;
    };
    const int Gl = firstLeft(w, E20), Gr = firstRight(w, E20);
    // N1 and O1 are the feet of the lower peak, measured against A, the main peak's height; mass
    // is the part of the histogram between them.
    const int N1 = firstLeft(low, 0.2 * A), O1 = firstRight(low, 0.2 * A);
    double mass = 0, total = 0;
    for (int i = 0; i < kLevels; ++i) {
        total += std::floor(f[i]);
        if (i >= N1 && i <= O1) mass += std::floor(f[i]);
    }
    const int R1 = firstRight(low, 0.2 * f[low]);
    const int S = high;
    int P = S;
    bool wide = false;
    // wide means that more than half the bins between the two peaks are nearly empty. P, the bin
    // whose noise is judged, moves to the lower peak when that has over 60% of the upper one's
    // height.
    if (two) {
        int flat = 0;
        for (int i = low; i < high; ++i)
            flat += f[i] < 0.1 * A ? 1 : 0;
        wide = flat > (S - low) / 2;
        if (f[low] > 0.6 * f[S]) P = low;
    }
    if (P >= 2 && count[P - 1] > count[P]) P = P - 1;
    // A block has 400 pixels, so 10000 is a mean squared difference of 25 per pixel, or about 5
    // grey levels. Tail bins have no error sum and yield false.
    const bool highErr = count[P] > 0 && std::floor(err[P] / count[P]) > 10000;
    const int U = S + v;
    const double greater = std::max(f[low], f[high]);
    const double V = !two ? 1e6 : greater == 0 ? 1.0 : std::min(f[low], f[high]) / greater;
    const bool F3 = u <= 99 && ((V < 0.2 && two) || !two);
    const bool F4 = V > 0.2;
    const bool Fr = V <= 0.2 && S > 117 && highErr;
    // Weighs the lower peak's right foot against twice the top bin: R1 = 60 gives 314 / 3 = 104,
    // which below can mean level 1 with correction 104 - 118 = -14.
    const int baseY = (R1 + 254) / 3;
    int Yalt = U / 2;
    bool Fw = false;
    if (two && std::abs(S - w) >= 6 && U >= 238 && Gr - Gl >= 16 && highErr && f[S] < 0.5 * A) {
        Yalt = (2 * u + v) / 3;
        Fw = true;
    }
    // A peak 30 bins wide that holds 75% of the mass gives 2 * 30 * 0.25 = 15; if Z holds and the
    // level is 2, the correction becomes -15.
    const int T2 = total > 0 ? int(std::floor(2.0 * (O1 - N1) * (mass / total - 0.5))) : 0;
    const bool Z = mass > 0.5 * total && low <= 107 && S > 109 && wide && O1 - N1 > 25;
    int level = 0, correction = 0;
    const bool stop = !(Z || F3) && !two;
    const int Y = (Z || F3) ? baseY : Yalt;
    if (!stop && (two || F3 || Z) && (Fr || Fw || Z || (F4 && U < 236 && highErr))) {
        // The correction is the distance to the top of the band, and from 118 up level and
        // correction stay 0. Only the lowest band is open downwards, so the -20 cap acts there: Y
        // = 40 gives -30, cut to -20.
        if (Y < 70) {
            level = 4;
            correction = Y - 70;
        } else if (Y < 85) {
            level = 3;
            correction = Y - 85;
        } else if (Y < 100) {
            level = 2;
            correction = Y - 100;
        } else if (Y < 118) {
            level = 1;
            correction = Y - 118;
        }
        correction = std::max(correction, -20);
        if (Z) correction = -(T2 * level) / 2;
    }
    int above = 0;
    for (int i = 0; i <= 117; ++i)
        above += f[i] > 0.15 * A ? 1 : 0;
    nar[0] = above < 3 ? 1 : 0;
    nar[1] = std::clamp(correction, -30, 0);
    nar[2] = level;
    nar[4] = int(bestX / s);
    // Dividing by s returns the cleanest block's corner in input pixels. nar[3] is not written.
    nar[5] = int(bestY / s);
    return 0;
}

namespace {

constexpr int kStrengthBins = 64;

// Binarises a grey image as the stain analysis does; false when the conversion failed.
bool StainBinary(const uint8_t* grey, int height, int width, const int32_t* params, const int32_t* record,
                 std::vector<uint8_t>* out, std::vector<uint8_t>* strength) {
    out->assign(size_t(height) * size_t(width), 1);
    strength->assign(out->size(), 0);
    // The conversion gets a copy, so what it writes to its status does not reach the caller's
    // record.
    int32_t status[kStatusCount] = {};
    std::copy(record, record + 4, status);
    return Gray2BinImageForNoiseF(grey, out->data(), strength->data(), height, width, 0,
                                  params[kParamBackground], params[kParamTextWide],
                                  params[kParamBackGroundStep], 0, status) == 0;
}

// Smooths a strength histogram, clearing what is left of an empty one.
void SmoothStrengths(const double* h, double* f) {
    if (DigfiltfilterF(h, f, kStrengthBins, kLowPassA, kLowPassB, 3) != 0) std::copy(h, h + kStrengthBins, f);
    // Exact zeros matter: the caller compares maxA with 0 to recognise an empty histogram.
    for (int i = 0; i < kStrengthBins; ++i)
        if (std::fabs(f[i]) < 1e-4) f[i] = 0;
}

} // namespace

int intelligenceStainNoiseAnalyzeFunction(const uint8_t* grey, int H, int W, int t, const int32_t* params,
                                          int32_t* q, int32_t*) {
    if (H <= 0 || W <= 0) return -1;
    // This also enlarges, unlike the noise estimate: a shorter side of 320 gives s = 2.
    const double s = 640.0 / double(std::min(H, W));
    const int nh = int(std::ceil(H * s)), nw = int(std::ceil(W * s));
    std::vector<uint8_t> resized, bin, strength;
    double A[kStrengthBins] = {}, B[kStrengthBins] = {};
    int cx = W / 2, cy = H / 2;
    try {
        resized.resize(size_t(nh) * size_t(nw));
        if (ippiResizeFunction(grey, H, W, resized.data(), nh, nw, s) != 0) return -1;
        if (!StainBinary(resized.data(), nh, nw, params, q, &bin, &strength)) return -1;
        for (uint8_t v : strength)
            if (v >= 1 && v < kStrengthBins) A[v] += 1;
        CLbl_data labels;
        if (!LabelBlack(bin.data(), nw, nh, &labels)) return -1;
        if (nh > 160) {
            // Starting from -1 lets the first tile win even when no component matches. Tiles of
            // 150 pixels advance by 100, so neighbours overlap.
            int best = -1;
            for (int y = 5; y < nh - 155; y += 100)
                for (int x = 5; x < nw - 155; x += 100) {
                    int n = 0;
                    for (int64_t i = 1; i <= labels.count; ++i) {
                        const KRECT& r = labels.rects[i];
                        const int side = std::max(r.x2 - r.x1, r.y2 - r.y1) + 1;
                        n += (r.x1 >= x && r.x2 < x + 150 && r.y1 >= y && r.y2 < y + 150 && side >= 7 &&
                              side <= 39);
                    }
                    if (n > best) {
                        best = n;
                        cx = int((x + 75) / s);
                        cy = int((y + 75) / s);
                    }
                }
        }
        // The window around the centre, in input pixels.
        const int half = int(std::min(150.0 / s, 400.0)) / 2;
        // The window side is 150 working pixels in input units, at most 400: s = 0.5 gives 300.
        // The page edges may cut it further.
        const int x0 = std::max(0, cx - half), x1 = std::min(W, cx + half);
        const int y0 = std::max(0, cy - half), y1 = std::min(H, cy + half);
        const int ww = x1 - x0, wh = y1 - y0;
        if (ww <= 0 || wh <= 0) return -1;
        std::vector<uint8_t> window(size_t(ww) * size_t(wh)), thick(window.size());
        for (int y = 0; y < wh; ++y)
            std::copy(grey + size_t(y0 + y) * size_t(W) + size_t(x0),
                      grey + size_t(y0 + y) * size_t(W) + size_t(x1),
                      window.begin() + std::ptrdiff_t(size_t(y) * size_t(ww)));
        if (!StainBinary(window.data(), wh, ww, params, q, &bin, &strength)) return -1;
        LineFilterIpp(bin.data(), thick.data(), wh, ww, 4);
        CLbl_data small;
        if (!LabelBlack(thick.data(), ww, wh, &small)) return -1;
        for (int64_t i = 1; i <= small.count; ++i) {
            const KRECT& r = small.rects[i];
            // Keeps specks of at most 6 pixels that stay clear of the window's edge, where a
            // larger shape could have been cut.
            if (std::max(r.x2 - r.x1, r.y2 - r.y1) + 1 > 6 || r.x1 <= 7 || r.y1 <= 7 || r.x2 >= ww - 7 ||
                r.y2 >= wh - 7)
                continue;
            for (int y = r.y1; y <= r.y2; ++y)
                for (int x = r.x1; x <= r.x2; ++x) {
                    const uint8_t v = strength[size_t(y) * size_t(ww) + size_t(x)];
                    if (thick[size_t(y) * size_t(ww) + size_t(x)] == 0 && v >= 1 && v < kStrengthBins)
                        B[v] += 1;
                }
        }
        // Written only once nothing more can fail, so a -1 return leaves q as it was.
        q[5] = cx;
        q[6] = cy;
        q[7] = ww;
        q[8] = wh;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int Hb = 0;
    for (int i = 1; i < kStrengthBins; ++i)
        if (B[i] > B[Hb]) Hb = i;
    const double maxB = B[Hb];
    int r = Hb;
    // The + 1 ends the walk at once for an empty histogram; a maximum of 100 stops it at the first
    // count below 31.
    while (r < kStrengthBins - 1 && !(B[r] < 0.3 * maxB + 1))
        ++r;
    double fa[kStrengthBins], fb[kStrengthBins];
    SmoothStrengths(A, fa);
    SmoothStrengths(B, fb);
    double maxA = 0, maxFb = 0;
    int argA = 0, argFb = 0;
    for (int i = 0; i < kStrengthBins; ++i) {
        if (fa[i] > maxA) {
            maxA = fa[i];
            argA = i;
        }
        if (fb[i] > maxFb) {
            maxFb = fb[i];
            argFb = i;
        }
    }
    int peaksA[kStrengthBins + 1], peaksB[kStrengthBins + 1], valleys[kStrengthBins + 1], npA = 0, npB = 0,
                                                                                          nv = 0;
    GetHistPeackFunction(fa, kStrengthBins, maxA, argA, peaksA, &npA, valleys, &nv);
    GetHistPeackFunction(fb, kStrengthBins, maxFb, argFb, peaksB, &npB, valleys, &nv);
    int cb = Hb;
    while (cb < kStrengthBins - 1 && !(fb[cb] < 0.3 * maxFb))
        ++cb;
    // Two estimates more than 20 bins apart are averaged. With B empty, r = 0 and cb = 63, giving
    // 31.
    if (std::abs(cb - r) > 20) cb = (cb + r) / 2;
    if (maxA == 0 && maxB == 0) cb = 26 - t;
    int P = 26 - t;
    if (npA > 0) {
        const int lowest = *std::min_element(peaksA, peaksA + npA);
        if (fa[lowest] > maxA / 2) P = lowest;
    }
    // A P below 26 wins over cb. With t = 3 and no usable peak in A, q[11] is 23; with t = 0 it is
    // cb.
    q[11] = P < 26 ? P : cb;
    return 0;
}

} // namespace zarn
