// The automatic tone curve: histogram percentiles pulled towards target levels give the curve's
// end points and gamma.
#include <qv/autolut/AutoLUT.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// -1 marks a level not found yet. Search replaces every -1, and what it returns has black below
// white and mid between the two.
struct Levels {
    int bottom = -1, black = -1, mid = -1, white = -1, top = -1;
};

// One pass over the levels with running sums; each search starts one level after the previous ended.
Levels Search(const uint64_t hist[256], const double logs[256], double logTotal, uint64_t pixels, bool byLog,
              double blackPct, double midPct, double whitePct) {
    Levels L;
    uint64_t count = 0;
    double logSum = 0;
    for (int i = 0; i < 256; ++i) {
        count += hist[i];
        logSum += logs[i];
        if (L.bottom < 0) {
            if (hist[i] > 0) L.bottom = i;
            continue;
        }
        // Top is where the running count equals the pixel total. A count that never equals it
        // leaves top at -1, which becomes 255 below.
        if (count == pixels) L.top = i;
        // When no level holds more than one pixel, every logarithm is 0 and 0 / 0 gives NaN; the
        // comparisons below are then false and the fallbacks after the loop take over.
        const double measure = byLog ? logSum / (logTotal / 100) : double(count) / (double(pixels) / 100);
        if (L.black < 0) {
            if (measure >= blackPct) L.black = i;
        } else if (L.mid < 0) {
            if (measure >= midPct) L.mid = i;
        } else if (L.white < 0) {
            if (measure >= whitePct) L.white = i;
        }
        if (L.top >= 0) break;
    }
    // Levels the pass left undefined: the page's own extent, with white kept above black.
    if (L.bottom < 0) L.bottom = 0;
    if (L.top < 0) L.top = 255;
    if (L.black < 0) L.black = L.bottom;
    // black + 1 reaches 256 when black is 255; the next two lines bring the pair back to 254 and
    // 255. White above black keeps the gamma's divisor from being 0.
    if (L.white < 0) L.white = std::max(L.top, L.black + 1);
    if (L.white > 255) L.white = 255;
    if (L.black >= L.white) L.black = L.white - 1;
    if (L.mid < 0 || L.mid < L.black || L.mid > L.white) L.mid = (L.black + L.white) / 2;
    return L;
}

} // namespace

// Measures the curve, or takes it from result in mode 3, then maps the bytes through one table.
// Input and output may share a buffer, as each byte is read before the same position is written.
// Of output only data is used, and it must hold as many bytes as the input size.
extern "C" int ZarnAutoLUT(ZarnImageInfo* input, AutoLUTParam* param, ZarnImageInfo* output,
                           AutoLUTResult* result) {
    if (input == nullptr || param == nullptr || output == nullptr || result == nullptr)
        return kAutoLUTBadArgument;
    int mode = param->nMode;
    if (mode < 1 || mode > 4) mode = 0;
    if (input->depth != 8 && input->depth != 24) return kAutoLUTBadArgument;
    const int channels = input->depth / 8;
    const uint32_t size = input->size - input->size % uint32_t(channels);
    if (mode != 2 && size > 0 && (input->data == nullptr || output->data == nullptr))
        return kAutoLUTBadArgument;

    double defaults[6] = {85, 55, 5, 215, 1.9, 15};
    if (param->dWhitePercent != 0) {
        defaults[0] = param->dWhitePercent;
        defaults[1] = param->dMidPercent;
        defaults[2] = param->dBlackPercent;
        defaults[3] = param->dWhiteTarget;
        defaults[4] = param->dGammaBase;
        defaults[5] = param->dBlackTarget;
    }
    const double whitePct = defaults[0], midPct = defaults[1], blackPct = defaults[2];
    double Ew = defaults[3], g0 = defaults[4], Eb = defaults[5];
    // The negated tests catch NaN too. A rejected black target becomes 18, not the 15 of the plain
    // defaults.
    if (!(Ew >= 0 && Ew <= 255)) Ew = 215;
    if (!(Eb >= 0 && Eb <= 255)) Eb = 18;
    if (!(Eb < Ew)) {
        Ew = 215;
        Eb = 18;
    }
    if (!(g0 >= 0 && g0 <= 10)) g0 = 1.9;

    int Wp = 0, Bp = 0;
    double g = 1;
    if (mode == 3) {
        Wp = result->nWhitePoint;
        Bp = result->nBlackPoint;
        g = result->dGamma;
    } else {
        if (input->data == nullptr && size > 0) return kAutoLUTBadArgument;
        uint64_t hist[3][256] = {};
        for (uint32_t j = 0; j < size; ++j)
            ++hist[j % channels][input->data[j]];
        const uint64_t pixels = uint64_t(uint32_t(input->width)) * uint64_t(uint32_t(input->height));
        const bool byLog = mode == 0 || mode == 2;
        Levels L[3];
        for (int c = 0; c < channels; ++c) {
            double logs[256], total = 0;
            for (int i = 0; i < 256; ++i) {
                logs[i] = hist[c][i] > 0 ? std::log10(double(hist[c][i])) : 0;
                total += logs[i];
            }
            L[c] = Search(hist[c], logs, total, pixels, byLog, blackPct, midPct, whitePct);
        }
        int B = L[0].black, W = L[0].white, F = L[0].bottom, T = L[0].top;
        double Bm = 0, Mm = 0, Wm = 0;
        for (int c = 0; c < channels; ++c) {
            B = std::min(B, L[c].black);
            W = std::max(W, L[c].white);
            F = std::min(F, L[c].bottom);
            T = std::max(T, L[c].top);
            Bm += L[c].black;
            Mm += L[c].mid;
            Wm += L[c].white;
        }
        Bm /= channels;
        Mm /= channels;
        Wm /= channels;
        const double A = param->dAdjust;
        // Halfway between target and measured level: 215 + (94 - 215) / 2 + 0.5 gives 155. A
        // positive dAdjust lowers both end points and raises the gamma; the floor of 20 lets it
        // act even when the page already sits on the target.
        Wp = int(Ew + (W - Ew) / 2 - 0.5 * A * std::max(20.0, std::fabs(W - Ew)) + 0.5);
        Wp = std::min(Wp, 255);
        Bp = int(Eb + (B - Eb) / 2 - 0.5 * A * std::max(8.0, std::fabs(B - Eb)) + 0.5);
        Bp = std::max(Bp, 0);
        // The mid level's place between black and white sets the gamma; at 0.65 it is the base
        // itself. Levels 14, 64 and 94 give 50 / 80 = 0.625, so 1.9 + 0.075 = 1.975.
        g = std::max(0.5, A + g0 - 3 * ((Mm - Bm) / (Wm - Bm) - 0.65));
        if (!std::isfinite(g)) g = g0 > 0 ? g0 : 1.9;
        result->nWhitePoint = Wp;
        result->nBlackPoint = Bp;
        result->dTopLevel = T;
        result->dBottomLevel = F;
        result->dGamma = g;
        // Each deviation has its own scale: 1 stands for 40 levels of white, 5 of black or 0.3 of
        // gamma.
        result->dWhiteDeviation = std::fabs((Wp - Ew) / 40);
        result->dBlackDeviation = std::fabs((Bp - Eb) / 5);
        result->dGammaDeviation = std::fabs((g - g0) / 0.3);
        result->dScore =
            std::max({result->dWhiteDeviation, result->dBlackDeviation, result->dGammaDeviation});
        result->bWithinLimit = result->dScore <= param->dLimit ? 1 : 0;
        if (mode == 2) return kAutoLUTOk;
    }

    // A curve needs its white point above its black point and a positive gamma.
    if (Wp <= Bp) {
        // Stopping black at 254 leaves 255 for white. The result record keeps the values from
        // before this step.
        Bp = std::clamp(Bp, 0, 254);
        Wp = Bp + 1;
    }
    if (!(g > 0) || !std::isfinite(g)) g = 1;
    uint8_t table[256];
    const double denominator = std::pow(double(Wp - Bp), 1 / g);
    for (int i = 0; i < 256; ++i) {
        // Levels up to black use base 0, as a negative base would give NaN. With black 50, white
        // 200 and gamma 1, level 125 gives 127.5 and is cut to 127.
        const double y = 255 * std::pow(double(std::max(0, i - Bp)), 1 / g) / denominator;
        table[i] = y > 255 ? 255 : !(y > 0) ? 0 : uint8_t(y);
    }
    for (uint32_t j = 0; j < size; ++j)
        output->data[j] = table[input->data[j]];
    return kAutoLUTOk;
}
