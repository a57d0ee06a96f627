// Background analysis for the text sensitivity: edges of a sampled page are split into stroke edges
// and isolated edge pixels, their contrast histograms are compared, and an adjustment of 0..25 is
// derived for the binarisation's text sensitivity.
#include "Binarization.h"
#include "ZarnLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace zarn {

namespace {

// Samples the page on a coarse grid, marks edges where a Laplacian response changes sign, and
// sorts their contrasts into 64 bins of four grey levels. Edge pixels with no marked neighbour go
// into one histogram, the rest into another. The shape of each is measured, a series of rules
// decides how many background peaks to believe, and that count with both shapes gives the
// adjustment. The rules set a percentage as well, which can blend the adjustments for the count
// before and after them. The result array carries values in and out: [1] is read, [2] gets the
// adjustment, [3] may gain a flag.
constexpr int kBins = 64;
using Hist = std::array<int32_t, kBins>;

// Writes eight lines of eight bins. The format must take nine integers, the first bin's number and
// the counts.
void LogHist(const char* format, const Hist& h) {
    for (int i = 0; i < kBins; i += 8)
        ZarnLog(kLogHistogram, format, i, h[size_t(i)], h[size_t(i + 1)], h[size_t(i + 2)], h[size_t(i + 3)],
                h[size_t(i + 4)], h[size_t(i + 5)], h[size_t(i + 6)], h[size_t(i + 7)]);
}

void HistDeNoiseFilter(Hist& h) {
    // The copy keeps already smoothed bins out of their neighbours' sums. A lone 80 becomes 10,
    // 60, 10.
    const Hist o = h;
    for (int i = 0; i < 7; ++i)
        h[size_t(i)] = 0;
    // Accepted contrasts are above 28, so the lowest bin in use is 7 and there is nothing on its
    // left to draw on.
    h[7] = (6 * o[7] + o[8]) / 7;
    for (int i = 8; i <= 62; ++i)
        h[size_t(i)] = (o[size_t(i - 1)] + 6 * o[size_t(i)] + o[size_t(i + 1)]) / 8;
    h[63] = (o[62] + 6 * o[63]) / 8;
}

// Smooths h into s from bin 7 and finds its maximum and the maximum's first bin.
void histFilter(const Hist& h, Hist& s, int* maximum, int* at) {
    s.fill(0);
    // Starting from bin 7 itself avoids a false climb from 0, which would look like a rise towards
    // a peak.
    int64_t v = h[7];
    *maximum = -1;
    *at = 7;
    for (int i = 7; i < kBins; ++i) {
        const int64_t before = i == 7 ? h[7] : h[size_t(i - 1)];
        // The weights are about 0.6 for the running value and 0.2 each for this bin and the one
        // before.
        v = (614 * v + 204 * int64_t(h[size_t(i)]) + 204 * before) / 1024;
        s[size_t(i)] = int32_t(v);
        // The maximum comes from h, not from the smoothed s. An empty histogram gives 0 at bin 7.
        if (h[size_t(i)] > *maximum) {
            *maximum = h[size_t(i)];
            *at = i;
        }
    }
}

// Peaks of a smoothed histogram; pointFG is set when one lies within 3 bins of reference + 1.
std::vector<int> GethistpeackNu(const Hist& s, int reference, int* pointFG) {
    int d[kBins];
    for (int i = 0; i < kBins - 1; ++i)
        d[i] = s[size_t(i + 1)] - s[size_t(i)];
    d[kBins - 1] = 0;
    // Level steps take over the slope that follows them, so a flat top counts once, at its first
    // bin: 5, 9, 9, 4 has its peak at the first 9. The last slope is 0, so bin 63 cannot be a
    // peak.
    for (int i = kBins - 2; i >= 0; --i)
        if (d[i] == 0) d[i] = d[i + 1];
    std::vector<int> peaks;
    // The product is taken in 64 bits because two large slopes could overflow an int. pointFG is
    // only ever set here, so the caller clears it first.
    for (int j = 1; j < kBins; ++j)
        if (d[j - 1] > 0 && int64_t(d[j - 1]) * d[j] < 0) {
            peaks.push_back(j);
            if (std::abs(j - (reference + 1)) <= 3) *pointFG = 1;
        }
    return peaks;
}

// The format must take six integers. Peaks that do not exist are printed as 0.
void LogPeaks(const char* format, const std::vector<int>& p, int pointFG) {
    auto at = [&](size_t i) { return i < p.size() ? p[i] : 0; };
    ZarnLog(kLogTrace, format, int(p.size()), at(0), at(1), at(2), at(3), pointFG);
}

// Landmarks to the right of the isolated-edge peak. The Fg fields say whether a landmark was
// really found or only defaulted. PeakFG combines 1, 0x20 and the sign bit, and ZeroXp is 0 if no
// four empty bins follow one another.
struct IsoShape {
    int XX1, XX2, XX1Fg, XX2Fg, PeakFG, ZeroXp;
};

IsoShape AnalyisolatedHist(const Hist& h, int IsoMax, int IsoXp, int pointFG, int d) {
    IsoShape r{IsoXp, IsoXp, 0, 0, 0, 0};
    const int tol = std::max(1, int(IsoMax * 0.05));
    // The search covers up to 10 bins, and fewer, by at most 3, when no text peak lies near and
    // the two maxima are apart.
    const int e1 = std::min(IsoXp - (pointFG == 1 ? 0 : std::min(d, 3)) + 10, kBins);
    int run = 0;
    int prev = IsoMax;
    for (int j = IsoXp + 1; j < e1; ++j) {
        run = std::abs(h[size_t(j)] - prev) <= tol ? run + 1 : 0;
        prev = h[size_t(j)];
        if (run == 2) {
            const int hx = h[size_t(IsoXp)];
            r.XX1Fg = 1;
            // Extends the line from the peak to the point where the curve levels off down to zero.
            // A peak of 200 at bin 10 that levels at 50 in bin 14 gives 10 + 200 * 4 / 150 = 15.
            r.XX1 = hx != h[size_t(j)] ? IsoXp + hx * (j - IsoXp) / (hx - h[size_t(j)]) : j;
            break;
        }
    }
    // A gentle slope can reach zero beyond the histogram. Later scans start from XX1, so it falls
    // back to the peak and counts as not found.
    if (r.XX1 >= kBins) {
        r.XX1 = IsoXp;
        r.XX1Fg = 0;
    }
    // XX2 is the second of two bins in a row at or below 5% of the maximum; without such a pair it
    // stays at XX1.
    const int e2 = std::min(IsoXp - (pointFG == 1 ? 0 : std::min(d, 10)) + 20, kBins);
    r.XX2 = r.XX1;
    run = 0;
    for (int j = r.XX1 + 1; j < e2; ++j) {
        run = h[size_t(j)] <= tol ? run + 1 : 0;
        if (run == 2) {
            r.XX2 = j;
            r.XX2Fg = 1;
            break;
        }
    }
    r.XX2 = std::max(r.XX2, r.XX1);
    // A further peak is reported at the first bin that is above tol and climbs by more than tol2,
    // or at the fourth bin above tol even without a climb.
    const int tol2 = std::max(2, int(IsoMax * 0.002));
    int above = 0;
    for (int j = r.XX1 + 1; j < kBins; ++j) {
        if (h[size_t(j)] <= tol) continue;
        if (above >= 3 || h[size_t(j)] - h[size_t(j - 1)] > tol2) {
            r.PeakFG = 1;
            break;
        }
        ++above;
    }
    int zeros = 0;
    int runEnd = -1;
    for (int j = r.XX1 + 1; j < kBins; ++j) {
        zeros = h[size_t(j)] == 0 ? zeros + 1 : 0;
        // runEnd keeps the end of the first gap of three empty bins, while ZeroXp needs a fourth.
        // Four or more bins with counts beyond that gap also mean a further peak.
        if (zeros == 3 && runEnd < 0) runEnd = j;
        if (zeros == 4) {
            r.ZeroXp = j;
            break;
        }
    }
    if (r.PeakFG == 0 && runEnd >= 0) {
        int n = 0;
        for (int j = runEnd + 1; j < kBins; ++j)
            n += h[size_t(j)] > int(IsoMax * 0.005) ? 1 : 0;
        if (n >= 4) r.PeakFG = 1;
    }
    bool empty = true;
    for (int j = r.XX2 + 5; j < kBins; ++j)
        empty = empty && h[size_t(j)] == 0;
    // 0x20 records that all bins from XX2 + 5 on are empty, which also holds when that is past the
    // last bin.
    if (empty) r.PeakFG |= 0x20;
    int n = 0, last = r.XX2 + 1;
    for (int j = r.XX2 + 1; j < kBins; ++j)
        if (h[size_t(j)] > IsoMax * 0.002) {
            ++n;
            last = j;
        }
    if (r.XX2 >= kBins - 1) last = kBins;
    // A long, dense tail sets the sign bit, so callers test it with PeakFG < 0. With XX2 = 20 and
    // the last filled bin at 60, it takes more than 39 * 2 / 3 = 26 filled bins.
    if (n > 20 && last > 40 && n > (last - r.XX2 - 1) * 2 / 3)
        r.PeakFG = int(uint32_t(r.PeakFG) | 0x80000000u);
    ZarnLog(kLogTrace, "iDTC BkAna iSoHistAna [XX1=%d XX2=%d XX1Fg=%d XX2Fg=%d PeakFG=%d ZeroXp=%d]", r.XX1,
            r.XX2, r.XX1Fg, r.XX2Fg, r.PeakFG, r.ZeroXp);
    return r;
}

struct TextShape {
    int XX1, XX2, XX0MaxNuFLG;
};

// Measures the text peak much as AnalyisolatedHist does the isolated one, with XX1 held to at most
// 15 bins past the peak. The caller passes a maximum of at least 30, so tol is at least 1.
TextShape AnalyTextHist(const Hist& h, int TxtMax, int TxtXp) {
    TextShape r{TxtXp, TxtXp, 0};
    const int tol = int(TxtMax * 0.05);
    int run = 0, prev = TxtMax, found = -1;
    for (int j = TxtXp + 1; j < std::min(TxtXp + 10, kBins); ++j) {
        run = std::abs(h[size_t(j)] - prev) <= tol ? run + 1 : 0;
        prev = h[size_t(j)];
        if (run == 2) {
            found = j;
            const int k = j - TxtXp;
            r.XX1 = h[size_t(j)] == TxtMax ? j : TxtXp + (k * TxtMax) / (TxtMax - h[size_t(j)]);
            r.XX1 = std::min(r.XX1, TxtXp + 15);
            break;
        }
    }
    r.XX2 = r.XX1;
    run = 0;
    // This scan starts at the peak rather than at XX1 and runs to the last bin, so XX2 can lie to
    // the left of XX1.
    for (int j = TxtXp + 1; j < kBins; ++j) {
        run = h[size_t(j)] <= int(TxtMax * 0.02) ? run + 1 : 0;
        if (run == 2) {
            r.XX2 = j;
            break;
        }
    }
    // Bit 1 means the curve had dropped under half the maximum where it levelled off. If it did
    // not level off, the peak itself is compared and the bit stays clear. Adding 2 marks counts
    // left at XX2 + 3 or beyond.
    if (h[size_t(found >= 0 ? found : TxtXp)] < TxtMax / 2) r.XX0MaxNuFLG = 1;
    for (int j = r.XX2 + 3; j < kBins; ++j)
        if (h[size_t(j)] != 0) {
            r.XX0MaxNuFLG += 2;
            break;
        }
    ZarnLog(kLogTrace, "iDTC BkAna TxtHistAna [XX1=%d XX2=%d XX0MaxNuFLG=%d]", r.XX1, r.XX2, r.XX0MaxNuFLG);
    return r;
}

// Turns both shapes into an adjustment from 0 to 25. Every amount depends on P, and P needs a
// peakCount of exactly 1; with any other count K ends at -10 and the answer is 0. The code sum is
// only logged, but result[3] may change.
int CreateAdvancedCorValue(const IsoShape& iso, int IsoXp, int IsoMax, int peakCount, const TextShape& txt,
                           int TxtXp, int TxtMax, int PeakN, const int32_t* params, int options,
                           int32_t* result) {
    const int W = std::abs(TxtXp - IsoXp);
    int code = 0;
    if (std::abs(iso.XX2 - iso.XX1) < 3) code += 1;
    if (W <= 2) code += 2;
    if (txt.XX2 <= 26) code += 4;
    if (txt.XX2 - txt.XX1 <= 9) code += 8;
    if (result[1] < 0) code += 16;
    bool P = false;
    if (iso.XX2Fg == 1 && iso.XX1Fg == 1 && peakCount == 1) {
        const int F = (txt.XX0MaxNuFLG & 2) + (W <= 2 ? 4 : 0) + (std::abs(iso.XX2 - iso.XX1) < 3 ? 1 : 0) +
                      (txt.XX2 <= 26 ? 8 : 0) + (txt.XX2 - txt.XX1 <= 9 ? 16 : 0);
        // 63 means that all six conditions hold together. Such a histogram passes only when
        // result[1] is negative.
        P = (iso.PeakFG == 0 || iso.PeakFG == 0x20) && std::abs(txt.XX2 - iso.XX2) >= 6 &&
            (((iso.PeakFG & 0x20) | F) != 63 || result[1] < 0);
    }
    if (P) code += 32;
    int E = 0, G = 0, Hh = 0, B = 0;
    // At most one of E, G and Hh is filled: one text peak far from the isolated peak, one close to
    // it, or several with the main one close.
    if (PeakN == 1 && W >= 6 && P) {
        E = (TxtXp - iso.XX1) * 2 / 3;
        code += 64;
    }
    if (E < 0) code += 64;
    if (PeakN == 1 && W <= 5 && P) {
        G = (txt.XX1 - iso.XX1) * 2 / 3;
        code += 128;
    }
    if (G < 0) code += 256;
    if (PeakN >= 2 && (txt.XX0MaxNuFLG & ~2) == 1 && P && W < 6) {
        Hh = (txt.XX1 - iso.XX1) * 2 / 3;
        code += 512;
    }
    if (P) {
        // The point two thirds of the way from XX1 to XX2.
        B = (iso.XX1 + 2 * iso.XX2) / 3;
        code += 1024;
    }
    // Comes to twice the sum minus 20, and the 10 added below makes it minus 10: a sum of 14 gives
    // 18, and 18 or more reaches the limit of 25. The threshold is compared before those 10 are
    // added.
    int K = ((std::max(G, 0) + std::max(E, 0) + Hh + B) * 20 - 200) / 10;
    if ((options & 1) != 0 && K > params[kParamTsenThreshold] + 5) {
        result[3] |= 1;
        code += 2048;
    }
    K += 10;
    // Isolated edges nearly as frequent as text edges at much the same contrast replace the
    // computed value with one taken from XX1 alone.
    if (double(IsoMax) - 0.9 * double(TxtMax) > 0 && P && std::abs(IsoXp - TxtXp) <= 3) {
        K = iso.XX1 + 4;
        code += 4096;
    }
    const int adjustment = std::clamp(K, 0, 25);
    ZarnLog(kLogTrace, "iDTC BkAna LastJudge [Bk_AdjustValue=%d JudgeCode=%d]", adjustment, code);
    return adjustment;
}

} // namespace

// Returns 0 with the adjustment in result[2], or -1 with result[2] untouched when the page is too
// small, memory runs out or there are too few edges. The image is 8-bit grey with rows exactly
// width bytes apart.
int advancedprocess(const uint8_t* image, int height, int width, int divisor, const int32_t* params,
                    int32_t* result, int options) {
    // Sampling.
    const int m = std::min(height, width);
    // Larger pages lose a 50-pixel border on each side. For height 1000, width 800 and divisor 100
    // the step is 700 / 100 = 7, which gives 128 by 100 samples.
    const int u = m >= 200 ? 100 : 0, o = m >= 200 ? 50 : 0;
    const int t = std::max(1, (m - u) / std::max(divisor, 1));
    const int subH = (height - u) / t, subW = (width - u) / t;
    ZarnLog(kLogTrace, "iDTC AdvProcess SubImage [H=%d W=%d SubH=%d SubW=%d]", height, width, subH, subW);
    if (subH <= 0 || subW <= 0) return -1;
    const size_t n = size_t(subH) * size_t(subW);
    std::vector<int16_t> sub, logResponse;
    std::vector<uint8_t> flag, contrast;
    try {
        sub.assign(n, 0);
        logResponse.assign(n, 0);
        flag.assign(n, 0);
        contrast.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int y = 0; y < subH; ++y)
        for (int x = 0; x < subW; ++x)
            sub[size_t(y) * size_t(subW) + size_t(x)] =
                image[size_t(o + y * t) * size_t(width) + size_t(o + x * t)];
    // The weights add up to 0, so an even tone gives no response whatever its grey level.
    static const int32_t kKernel[25] = {4,   7, 8, 7, 4,   7, 2, -15, 2, 7, 8, -15, -52,
                                        -15, 8, 7, 2, -15, 2, 7, 4,   7, 8, 7, 4};
    FilterGaussLaplacianIpp(sub.data(), logResponse.data(), kKernel, subH, subW);

    // Edges by zero crossings of the response.
    constexpr int kEdge = 28;
    auto L = [&](int x, int y) { return logResponse[size_t(y) * size_t(subW) + size_t(x)]; };
    auto Gv = [&](int x, int y) { return int(sub[size_t(y) * size_t(subW) + size_t(x)]); };
    // The two outer rows and columns are left out, as the 5 x 5 kernel does not fit there.
    for (int y = 2; y < subH - 2; ++y)
        for (int x = 2; x < subW - 2; ++x) {
            const int l = L(x, y);
            // Skipping positive responses marks an edge from one side only, so it is not counted
            // twice.
            if (l > 0) continue;
            int sum = 0, count = 0;
            // Differences of 28 or less are ignored and do not pull the mean down: 40, 60 and 20
            // give 50, which falls into bin 12.
            auto add = [&](int c) {
                if (c > kEdge) {
                    sum += c;
                    ++count;
                }
            };
            if (l < 0) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx != 0 || dy != 0) && L(x + dx, y + dy) > 0)
                            add(std::abs(Gv(x, y) - Gv(x + dx, y + dy)));
            } else {
                // A response of exactly 0 lies on the crossing itself, so the pixels on opposite
                // sides are compared along four directions. In an even area both sides are 0 and
                // nothing is added.
                static const int kLines[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
                for (const auto& d : kLines) {
                    const int a = L(x - d[0], y - d[1]), b = L(x + d[0], y + d[1]);
                    if ((a < 0 && b > 0) || (a > 0 && b < 0))
                        add(std::abs(Gv(x - d[0], y - d[1]) - Gv(x + d[0], y + d[1])));
                }
            }
            if (count > 0) {
                flag[size_t(y) * size_t(subW) + size_t(x)] = 1;
                contrast[size_t(y) * size_t(subW) + size_t(x)] = uint8_t(std::min(255, sum / count));
            }
        }

    // Stroke and isolated edge histograms.
    Hist text{}, iso{};
    for (int y = 1; y < subH - 1; ++y)
        for (int x = 1; x < subW - 1; ++x) {
            const size_t i = size_t(y) * size_t(subW) + size_t(x);
            if (flag[i] == 0) continue;
            const int bin = contrast[i] >> 2;
            ++text[size_t(bin)];
            int around = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    around += flag[size_t(y + dy) * size_t(subW) + size_t(x + dx)];
            // The pixel counts itself, so 1 means that no neighbour is marked.
            if (around == 1) ++iso[size_t(bin)];
        }
    // The first histogram counted all edges. Taking out the isolated ones has to happen on the raw
    // counts, before either is smoothed.
    for (int i = 0; i < kBins; ++i)
        text[size_t(i)] -= iso[size_t(i)];
    LogHist("iDTC BkAna TextHist [%d] [%d,%d,%d,%d,%d,%d,%d,%d]", text);
    LogHist("iDTC BkAna Iso Hist [%d] [%d,%d,%d,%d,%d,%d,%d,%d]", iso);
    HistDeNoiseFilter(text);
    HistDeNoiseFilter(iso);
    LogHist("iDTC BkAna TextHistL[%d] [%d,%d,%d,%d,%d,%d,%d,%d]", text);
    LogHist("iDTC BkAna Iso HistL[%d] [%d,%d,%d,%d,%d,%d,%d,%d]", iso);

    Hist scratch{};
    int IsoMax = 0, IsoXp = 7;
    histFilter(iso, scratch, &IsoMax, &IsoXp);
    // Too few isolated edges to judge a background by. The same holds for text edges below 30
    // further on.
    if (IsoMax < 5) return -1;
    LogHist("iDTC BkAna IsoLHist [%d] [%d,%d,%d,%d,%d,%d,%d,%d]", scratch);
    int pointFG = 0;
    const std::vector<int> isoPeaks = GethistpeackNu(scratch, 7, &pointFG);
    int PkNo = int(isoPeaks.size());
    LogPeaks("iDTC BkAna Iso HistPeak [PkNo=%d Pk0=%d Pk1=%d Pk2=%d Pk3=%d pointFG=%d]", isoPeaks, pointFG);
    int TxtMax = 0, TxtXp = 7;
    histFilter(text, scratch, &TxtMax, &TxtXp);
    if (TxtMax < 30) return -1;
    LogHist("iDTC BkAna TxtLHist [%d] [%d,%d,%d,%d,%d,%d,%d,%d]", scratch);
    // The flag from the isolated peaks was only for the log. From here it tells whether a text
    // peak lies 2 to 8 bins below the isolated maximum, because the reference is IsoXp - 6.
    pointFG = 0;
    std::vector<int> txtPeaks = GethistpeackNu(scratch, IsoXp - 6, &pointFG);
    const int PeakN = int(txtPeaks.size());
    LogPeaks("iDTC BkAna Txt HistPeak [PkNo=%d Pk0=%d Pk1=%d Pk2=%d Pk3=%d pointFG=%d]", txtPeaks, pointFG);
    // Sorts the peaks by height, tallest first, so the search for the nearest one below settles
    // ties in favour of the taller.
    for (size_t i = 0; i < txtPeaks.size(); ++i)
        for (size_t j = i + 1; j < txtPeaks.size(); ++j)
            if (text[size_t(txtPeaks[j])] > text[size_t(txtPeaks[i])]) std::swap(txtPeaks[i], txtPeaks[j]);

    const int D = std::abs(TxtXp - IsoXp);
    const IsoShape shape = AnalyisolatedHist(iso, IsoMax, IsoXp, pointFG, D);
    const TextShape tshape = AnalyTextHist(text, TxtMax, TxtXp);

    // How many background peaks there really are.
    const int Before = PkNo;
    int Adjust = 100, code = 0;
    const int IsoMx = iso[size_t(IsoXp)], TxtMx = text[size_t(TxtXp)];
    auto frac = [&](double f) { return int(f * TxtMx); };
    if ((std::abs(shape.ZeroXp - shape.XX1) < 10 || result[1] < 1) && PkNo > 1 &&
        (shape.PeakFG == 0 || shape.PeakFG == 0x20)) {
        PkNo = 1;
        Adjust = 0;
        code = 1;
    } else if (shape.PeakFG < 0 && IsoMx < frac(0.3) && D < 4) {
        PkNo = 0;
        Adjust = 0;
        code = 2;
    }
    if (shape.ZeroXp > 30 && IsoMx < frac(0.2) && D < 5 && PeakN == 1) {
        PkNo = 0;
        Adjust = 0;
        code |= 4;
    }
    if (tshape.XX2 < 25 && IsoMx > 0.1 * TxtMx && IsoMx < frac(0.2) &&
        std::abs(tshape.XX2 - shape.XX2) < 10) {
        PkNo = 0;
        Adjust = 0;
        code |= 8;
    }
    int S = Adjust;
    // Rises from 0 to 100 as the isolated peak grows from lo to hi of the text peak. With a text
    // peak of 1000, an isolated peak of 100 and limits 0.05 and 0.15 it gives 50. A very low text
    // peak can make both limits equal, hence the test for 0.
    auto ramp = [&](double lo, double hi) {
        const int den = frac(hi) - frac(lo);
        return den != 0 ? std::max(0, (IsoMx - frac(lo)) * 100 / den) : 0;
    };
    if (IsoMx < frac(0.15) && D < 3 && PkNo < 2 && PeakN < 2) {
        PkNo = 0;
        S = std::min(S, ramp(0.05, 0.15));
        code |= 0x10;
    }
    if (shape.ZeroXp < kBins) {
        int count = 0;
        bool advanced = false;
        for (int j = shape.ZeroXp; j < kBins; ++j) {
            // A filled bin right after a counted one is not counted, so a run of three filled bins
            // counts as two and a single bin as one.
            const bool step = iso[size_t(j)] != 0 && !advanced;
            if (step) ++count;
            advanced = step;
        }
        if (count > 1 && IsoMx < frac(0.25) && D < 4 && PeakN < 3) {
            PkNo = 0;
            S = std::min({100, S, ramp(0.15, 0.25)});
            code |= 0x20;
        }
    }
    int64_t Sum = 0;
    for (int i = 0; i < kBins; ++i)
        Sum += text[size_t(i)] + iso[size_t(i)];
    // A tenth of the samples; with fewer edges than that the page counts as sparse.
    const int SumSlc = int(double(subH) * subW * 0.1);
    if (Sum < SumSlc && PeakN < 3 && D < 5 && IsoMx < 0.3 * TxtMx) {
        PkNo = 0;
        S = std::min({100, S, ramp(0.2, 0.3)});
        code |= 0x40;
        ZarnLog(
            kLogTrace,
            "iDTC BkAna JudgePeak Code64 [Sum=%d SumSlc=%d IsoXp=%d TxtXp=%d PeakN=%d IsoMx=%d TxtMx/5=%d]",
            int(Sum), SumSlc, IsoXp, TxtXp, PeakN, IsoMx, TxtMx / 5);
    }
    // Looks for the text peak nearest to the isolated one among those over half the main height.
    // If there is none, -100 stays and is too far away to pass the distance tests below.
    int nearest = -100;
    for (int p : txtPeaks)
        if (text[size_t(p)] > 0.5 * TxtMx &&
            (nearest == -100 || std::abs(p - IsoXp) < std::abs(nearest - IsoXp)))
            nearest = p;
    if (Sum < SumSlc && PeakN >= 2 && PeakN <= 4 && std::abs(IsoXp - nearest) < 5 && IsoMx < frac(0.4)) {
        PkNo = 0;
        S = 0;
        code |= 0x80;
    }
    if (Sum < int(double(subH) * subW * 0.05) && PeakN <= 4 && std::abs(IsoXp - nearest) <= 2 &&
        IsoMx < frac(0.3)) {
        PkNo = 0;
        Adjust = 0;
        code |= 0x100;
    } else {
        // The percentages gathered in S take effect only here, so the rule for very sparse pages
        // overrides them with 0.
        Adjust = S;
    }

    int value = CreateAdvancedCorValue(shape, IsoXp, IsoMax, PkNo, tshape, TxtXp, TxtMax, PeakN, params,
                                       options, result);
    // Between 1 and 99 the two answers are mixed by percentage and rounded. With Adjust 40, 20 for
    // the earlier count and 0 for the new one, the result is (800 + 50) / 100 = 8. At 0 and 100
    // the new count's answer stands alone.
    if (Adjust >= 1 && Adjust <= 99) {
        const int before = CreateAdvancedCorValue(shape, IsoXp, IsoMax, Before, tshape, TxtXp, TxtMax, PeakN,
                                                  params, options, result);
        value = (before * Adjust + value * (100 - Adjust) + 50) / 100;
    }
    result[2] = value;
    ZarnLog(kLogTrace, "iDTC BkAna JudgePeakNumber [Before=%d After=%d Adjust=%d JudgeCode=%d TextSens=%d]",
            Before, PkNo, Adjust, code, value);
    return 0;
}

} // namespace zarn
