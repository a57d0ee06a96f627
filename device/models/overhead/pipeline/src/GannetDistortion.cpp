/*
 * Turns a few measured points of the optics into per-line tables of horizontal step and colour
 * offset, and resamples interleaved RGB chunks through them. The tables must be allocated first,
 * then filled by MakeHorizonDistortionValue; until then the line count is 0 and the correction
 * writes no rows yet reports success. CorrectionMargin reads the same offsets to tell how many
 * context rows neighbouring chunks need. The float-map remapping and the band extraction at the
 * end are free functions that share no state with the tables.
 */
#include "qv/device/GannetDistortion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace qv::device {

const uint8_t g_ShiftBit[17] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4};

namespace {

// A measured point of the optics' calibration curve.
struct Knot {
    double line;
    double value;
};

// Shape-preserving piecewise cubic through the knots: no value overshoots its neighbours, so the
// curve's extremes are the knots themselves.
class MonotoneCurve {
public:
    // Needs at least three knots with strictly increasing lines: the end slopes read two
    // intervals, and each slope divides by an interval's length. Fills one slope per knot in m_d,
    // which operator() then only reads.
    explicit MonotoneCurve(std::vector<Knot> k) : m_k(std::move(k)), m_d(m_k.size(), 0.0) {
        const size_t n = m_k.size();
        std::vector<double> h(n - 1), s(n - 1);
        for (size_t i = 0; i + 1 < n; ++i) {
            h[i] = m_k[i + 1].line - m_k[i].line;
            s[i] = (m_k[i + 1].value - m_k[i].value) / h[i];
        }
        for (size_t i = 1; i + 1 < n; ++i) {
            if (s[i - 1] * s[i] <= 0) continue;
            const double w1 = 2 * h[i] + h[i - 1], w2 = h[i] + 2 * h[i - 1];
            m_d[i] = (w1 + w2) / (w1 / s[i - 1] + w2 / s[i]);
        }
        m_d[0] = endSlope(h[0], h[1], s[0], s[1]);
        m_d[n - 1] = endSlope(h[n - 2], h[n - 3], s[n - 2], s[n - 3]);
    }
    double operator()(double x) const {
        size_t i = 0;
        // Stops at the last interval, so an x beyond the knots continues the nearest end's cubic
        // instead of reading past the array.
        while (i + 2 < m_k.size() && x > m_k[i + 1].line)
            ++i;
        const double h = m_k[i + 1].line - m_k[i].line, t = (x - m_k[i].line) / h;
        const double t2 = t * t, t3 = t2 * t;
        // Cubic Hermite form: t = 0 gives the left knot's value and t = 1 the right one's. The
        // slopes are per line while t runs from 0 to 1, hence the factor h.
        return (2 * t3 - 3 * t2 + 1) * m_k[i].value + (t3 - 2 * t2 + t) * h * m_d[i] +
               (-2 * t3 + 3 * t2) * m_k[i + 1].value + (t3 - t2) * h * m_d[i + 1];
    }

private:
    // Three-point estimate of the slope at an end knot, limited so that the first interval keeps
    // its direction. At the red offset's start the estimate is about -0.000251, but the next
    // interval rises, so it is cut to three times the interval's slope of -0.000008, about
    // -0.000024.
    static double endSlope(double h0, double h1, double s0, double s1) {
        double d = ((2 * h0 + h1) * s0 - h0 * s1) / (h0 + h1);
        if (d * s0 <= 0) return 0;
        if (s0 * s1 < 0 && std::fabs(d) > 3 * std::fabs(s0)) d = 3 * s0;
        return d;
    }
    // Must stay declared before m_d: members are initialised in declaration order, and m_d takes
    // its size from m_k.
    std::vector<Knot> m_k;
    std::vector<double> m_d;
};

// Calibration points of the optics (line, value). The optical path is shortest a little after the
// start of the sweep; from there the lines are imaged ever smaller and the colours drift apart.
std::array<GannetCorrectionRow, 4700> BuildCorrectionTable() {
    // The first and last knots are the table's first and last lines, so no table row is
    // extrapolated.
    const double L[] = {0, 250, 1000, 2000, 3000, 4000, 4699};
    const double columns[5][7] = {
        {0.702237, 0.700245, 1.422326, 3.802490, 7.927169, 13.858106, 19.097364},        // R offset
        {-0.710246, -0.707321, -1.414427, -3.786098, -7.919522, -13.887272, -19.174913}, // B offset
        {0.947287, 0.951000, 0.939134, 0.877615, 0.788110, 0.694816, 0.634484},          // R magn.
        {0.946667, 0.950380, 0.938525, 0.877083, 0.787681, 0.694482, 0.634206},          // G magn.
        {0.946048, 0.949760, 0.937917, 0.876552, 0.787252, 0.694149, 0.633928},          // B magn.
    };
    // Table column of each curve. Column 1, the green offset, is left out and stays 0 from the
    // table's initialisation: red and blue are placed relative to green.
    const int target[5] = {0, 2, 3, 4, 5};
    std::array<GannetCorrectionRow, 4700> table{};
    for (int c = 0; c < 5; ++c) {
        std::vector<Knot> knots;
        for (int i = 0; i < 7; ++i)
            knots.push_back({L[i], columns[c][i]});
        const MonotoneCurve curve(std::move(knots));
        for (int line = 0; line < 4700; ++line)
            table[size_t(line)][size_t(target[c])] = float(curve(line));
    }
    return table;
}

// Widens a fraction to the next whole line outwards, so 19.1 gives 20 and -19.2 gives -20; whole
// values stay as they are.
int32_t roundAwayFromZero(double v) {
    if (v == std::trunc(v)) return int32_t(v);
    return int32_t(v > 0 ? std::ceil(v) : std::floor(v));
}

} // namespace

const std::array<GannetCorrectionRow, 4700>& ImgCorrectionTable() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid; C++ makes this initialisation thread-safe.
    static const std::array<GannetCorrectionRow, 4700> table = BuildCorrectionTable();
    return table;
}

// Releases old tables first, then allocates zero-filled ones without throwing. Any failure
// releases what was already obtained, so there is never a partial set. The line count is 0
// afterwards.
bool GannetDistortion::Allocate() {
    Free();
    for (int c = 0; c < 3; ++c) {
        m_magnification[c].reset(new (std::nothrow) int32_t[kLines]());
        if (c != 1) m_offset[c].reset(new (std::nothrow) int32_t[kLines]());
        if (!m_magnification[c] || (c != 1 && !m_offset[c])) {
            Free();
            return false;
        }
    }
    return true;
}

void GannetDistortion::Free() {
    for (int c = 0; c < 3; ++c) {
        m_magnification[c].reset();
        m_offset[c].reset();
    }
    m_lineCount = 0;
}

bool GannetDistortion::AnyTable() const {
    for (int c = 0; c < 3; ++c)
        if (m_magnification[c] || m_offset[c]) return true;
    return false;
}

double GannetDistortion::AdjustmentPercent(uint8_t adjustment) {
    // The low seven bits reach at most 12.7 percent: byte 0x0F gives 1.5, byte 0x85 gives -0.5.
    const double m = (adjustment & 0x7F) / 10.0;
    return (adjustment & 0x80) ? -m : m;
}

// Works on a float copy of the rows: choose the source, measure the offset range, apply the
// adjustment to the magnifications, then convert to fixed point. Without magnification tables it
// returns early, with the range already cleared and the mode already mapped.
void GannetDistortion::MakeHorizonDistortionValue(int, int, uint8_t magnificationAdjustment) {
    m_offsetRange[0] = m_offsetRange[1] = 0;
    m_offsetMagnitude = 0;
    // No external table file is configured: its modes read the built-in table.
    if (m_mode == 1) m_mode = 4;
    if (m_mode == 3) m_mode = 5;
    if (!m_magnification[0] || !m_magnification[1] || !m_magnification[2]) return;
    std::vector<GannetCorrectionRow> rows(kLines);
    if (m_mode == 2) {
        // The tables as they are, back in float.
        for (int i = 0; i < m_lineCount; ++i)
            for (int c = 0; c < 3; ++c) {
                // The fixed-point values lie far below 2^24, so float holds them exactly and a
                // rebuild with adjustment 0 gives the same tables. Any other adjustment applies on
                // top of what the tables already hold.
                rows[size_t(i)][size_t(c)] =
                    m_offset[c] ? float(m_offset[c][i] / double(1 << kOffsetBits)) : 0.0f;
                rows[size_t(i)][size_t(3 + c)] =
                    float(m_magnification[c][i] / double(1 << kMagnificationBits));
            }
    } else {
        const auto& table = ImgCorrectionTable();
        std::copy(table.begin(), table.end(), rows.begin());
        m_lineCount = kLines;
    }
    m_lineCount = std::clamp(m_lineCount, 0, kLines);
    bool any = false;
    for (int i = 0; i < m_lineCount; ++i)
        for (int c = 0; c < 3; ++c) {
            const int32_t r = roundAwayFromZero(rows[size_t(i)][size_t(c)]);
            // The first value seeds both ends, so the range is not forced to include 0. The
            // built-in table gives -20 to 20, from blue's -19.17 and red's 19.10.
            m_offsetRange[0] = any ? std::min(m_offsetRange[0], r) : r;
            m_offsetRange[1] = any ? std::max(m_offsetRange[1], r) : r;
            any = true;
        }
    m_offsetMagnitude = std::max(std::abs(m_offsetRange[0]), std::abs(m_offsetRange[1]));

    m_horizontalMagnification = AdjustmentPercent(magnificationAdjustment);
    m_afterMagnification = 0;
    if (m_horizontalMagnification != 0) {
        // A positive percentage shortens the source step and so widens the image: at 1.0 percent a
        // step of 0.951 becomes about 0.9416.
        const double divisor = std::max(0.5, 1 + m_horizontalMagnification / 100);
        for (int i = 0; i < m_lineCount; ++i)
            for (int c = 3; c < 6; ++c) {
                float& v = rows[size_t(i)][size_t(c)];
                v = float(std::min(1.8, v / divisor));
            }
    }
    float largest = 0;
    for (int i = 0; i < m_lineCount; ++i)
        for (int c = 3; c < 6; ++c)
            largest = std::max(largest, rows[size_t(i)][size_t(c)]);
    m_largestMagnification = m_lineCount > 0 ? largest : 1.0f;

    for (int i = 0; i < m_lineCount; ++i)
        for (int c = 0; c < 3; ++c) {
            // The conversion truncates: a magnification of 0.951 times 524288 is stored as 498597.
            m_magnification[c][i] =
                int32_t(double(rows[size_t(i)][size_t(3 + c)]) * (1 << kMagnificationBits));
            if (m_offset[c])
                m_offset[c][i] = int32_t(double(rows[size_t(i)][size_t(c)]) * (1 << kOffsetBits));
        }
}

// Rounds each offset up to whole rows, halving it first at 150 dpi and below as the correction
// does. The built-in table's largest, 78540 / 4096 = 19.17, gives 20 and a margin of 21; halved it
// gives 10 and a margin of 11. Without offsets the result is 1.
int GannetDistortion::CorrectionMargin(int resolution) const {
    int32_t largest = 0;
    for (int c : {0, 2}) {
        if (!m_offset[c]) continue;
        for (int i = 0; i < m_lineCount; ++i) {
            int64_t o = std::abs(int64_t(m_offset[c][i]));
            if (resolution <= 150) o /= 2;
            largest = std::max(largest, int32_t((o + (1 << kOffsetBits) - 1) >> kOffsetBits));
        }
    }
    return 1 + largest;
}

// Each output row picks its table line by page position, and each colour is then sampled on its
// own. `out` must not share pixels with `in`: negative offsets read rows above the current one,
// which would already be overwritten.
bool GannetDistortion::ImageCorrection6(const KELVAIMG& in, KELVAIMG& out, int shiftIndex, int linesDone,
                                        int passMargin, int passLineLimit, bool first, bool last) const {
    if (!m_magnification[0] || !m_magnification[1] || !m_magnification[2]) return false;
    const int W = in.width, H = in.lines;
    if (!in.pixels || !out.pixels || W <= 0 || H <= 0 || linesDone < 0 || in.rowBytes < 3 * W ||
        out.rowBytes < 3 * W || out.lines < H || out.width < W)
        return false;
    const int shift = g_ShiftBit[std::clamp(shiftIndex, 0, 16)];
    // Only the part of the margin beyond passLineLimit is left out, so a limit at or above the
    // margin leaves out nothing. The result is never negative.
    const int m = (passMargin - std::min(passMargin, passLineLimit)) >> shift;
    const int rowStart = first ? 0 : m;
    int rowEnd = last ? H : H - m;
    // Keeps table indexes in range. With shift 1, linesDone 2300 and 100 rows, 4800 exceeds 4700,
    // so rowEnd becomes 2350 - 2300 = 50. It can turn negative, and then no row is computed.
    if (m_lineCount < ((linesDone + rowEnd) << shift)) rowEnd = (m_lineCount >> shift) - linesDone;
    const bool lowRes = in.resolution <= 150;
    constexpr int64_t kOne = int64_t(1) << kMagnificationBits;
    const int64_t half = W / 2;
    for (int i = rowStart; i < rowEnd; ++i) {
        const int64_t line = int64_t(lowRes ? 2 * (linesDone + i) : linesDone + i) << shift;
        // At low resolution two table lines go by per row: the table ends sooner than the rows.
        if (line >= m_lineCount) break;
        uint8_t* dst = out.pixels + size_t(i) * size_t(out.rowBytes);
        for (int c = 0; c < 3; ++c) {
            int32_t o = m_offset[c] ? m_offset[c][line] : 0;
            if (lowRes) o /= 2;
            o >>= shift;
            // Source row in 1/4096 of a row. Row 100 with an offset of -2909 gives 406691, which
            // is row 99 with fraction 1187, a blend of rows 99 and 100. On the page's first row
            // the same offset falls below 0 and the colour is skipped.
            const int64_t t = int64_t(i) * 4096 + o;
            if (t < 0 || t / 4096 >= H) continue;
            const int sy = int(t >> 12), fy = int(t & 4095);
            // On the chunk's last row there is no row below to blend with, so it is sampled
            // horizontally only.
            const bool vertical = fy != 0 && sy < H - 1;
            const uint8_t* p0 = in.pixels + size_t(sy) * size_t(in.rowBytes) + size_t(c);
            const uint8_t* p1 = vertical ? p0 + in.rowBytes : p0;
            const int64_t u = m_magnification[c][line];
            // Places pixel centres so that scaling keeps the middle of the line fixed; a step of
            // exactly 1 gives s = x. For W = 100 and a step of 0.5, pixel 0 reads position 24.75
            // and pixel 99 reads 74.25. 64 bits are needed, as half * kOne passes the 32-bit range
            // from a width of 8192.
            int64_t s = (0 - half) * u + u / 2 + half * kOne - kOne / 2;
            for (int x = 0; x < W; ++x, s += u) {
                // Positions outside the line take its edge pixel.
                const int64_t whole = s >> kMagnificationBits;
                const int x0 = int(std::clamp<int64_t>(whole, 0, W - 1));
                const int x1 = int(std::clamp<int64_t>(whole + 1, 0, W - 1));
                const int64_t p = p0[size_t(x0) * 3], pr = p0[size_t(x1) * 3];
                int64_t v;
                if (vertical) {
                    const int64_t q = p1[size_t(x0) * 3], qr = p1[size_t(x1) * 3];
                    // Cuts the 19 fraction bits to 12, so the two weights multiply to 2^24, which
                    // the shift by 24 removes. At 255 that product already exceeds a signed 32-bit
                    // integer.
                    const int64_t fx = (s >> 7) & 4095;
                    v = ((p * (4096 - fy) + q * fy) * (4096 - fx) + (pr * (4096 - fy) + qr * fy) * fx) >> 24;
                } else {
                    const int64_t f = s & (kOne - 1);
                    v = (p * (kOne - f) + pr * f) >> kMagnificationBits;
                }
                dst[size_t(x) * 3 + size_t(c)] = uint8_t(std::clamp<int64_t>(v, 0, 255));
            }
        }
    }
    return true;
}

namespace {

// Shared body of both remapping entry points; Channels is the interleaved bytes per pixel. The
// steps count bytes, also for the float maps, which is why rows are addressed through byte
// pointers.
template <int Channels>
int remapLinear(const uint8_t* src, GannetRemapSize srcSize, int srcStep, GannetRemapRect rect,
                const float* xMap, int xMapStep, const float* yMap, int yMapStep, uint8_t* dst, int dstStep,
                GannetRemapSize dstSize) {
    if (!src || !xMap || !yMap || !dst) return -50;
    if (srcSize.width <= 0 || srcSize.height <= 0 || srcStep <= 0 || xMapStep <= 0 || yMapStep <= 0 ||
        dstStep <= 0 || dstSize.width <= 0 || dstSize.height <= 0 || rect.width <= 0 || rect.height <= 0)
        return -50;
    // The rectangle, kept inside the source.
    const int rx = std::clamp(rect.x, 0, srcSize.width - 1), ry = std::clamp(rect.y, 0, srcSize.height - 1);
    // At least 1 each, since the corner was clamped inside the source; the clamps to rw - 1 and rh
    // - 1 below rely on it.
    const int rw = std::min(rect.width, srcSize.width - rx), rh = std::min(rect.height, srcSize.height - ry);
    constexpr double kNone = 0.000001;
    for (int y = 0; y < dstSize.height; ++y) {
        const float* xm = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(xMap) +
                                                         size_t(y) * size_t(xMapStep));
        const float* ym = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(yMap) +
                                                         size_t(y) * size_t(yMapStep));
        uint8_t* out = dst + size_t(y) * size_t(dstStep);
        for (int x = 0; x < dstSize.width; ++x) {
            const double xs = std::clamp(double(xm[x]), 0.0, double(rw - 1));
            const double ys = std::clamp(double(ym[x]), 0.0, double(rh - 1));
            const int x0 = int(xs), y0 = int(ys);
            const double fx = xs - x0, fy = ys - y0;
            const int x1 = std::min(x0 + 1, rw - 1), y1 = std::min(y0 + 1, rh - 1);
            // Weights of the four neighbours, in the order of px and py. Position (2.25, 0.5)
            // gives 0.375, 0.125, 0.375 and 0.125; a whole position gives one weight of 1 and
            // copies that pixel unchanged.
            const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const int px[4] = {x0, x1, x0, x1}, py[4] = {y0, y0, y1, y1};
            for (int c = 0; c < Channels; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) {
                    if (w[k] <= kNone) continue;
                    sum +=
                        w[k] *
                        src[size_t(ry + py[k]) * size_t(srcStep) + size_t(rx + px[k]) * Channels + size_t(c)];
                }
                out[size_t(x) * Channels + size_t(c)] = uint8_t(std::clamp(int(sum), 0, 255));
            }
        }
    }
    return 0;
}

} // namespace

int DoRemap_8u_C1R_Linear(const uint8_t* src, GannetRemapSize srcSize, int srcStep, GannetRemapRect srcRect,
                          const float* xMap, int xMapStep, const float* yMap, int yMapStep, uint8_t* dst,
                          int dstStep, GannetRemapSize dstSize) {
    return remapLinear<1>(src, srcSize, srcStep, srcRect, xMap, xMapStep, yMap, yMapStep, dst, dstStep,
                          dstSize);
}

int DoRemap_8u_C3R_Linear(const uint8_t* src, GannetRemapSize srcSize, int srcStep, GannetRemapRect srcRect,
                          const float* xMap, int xMapStep, const float* yMap, int yMapStep, uint8_t* dst,
                          int dstStep, GannetRemapSize dstSize) {
    return remapLinear<3>(src, srcSize, srcStep, srcRect, xMap, xMapStep, yMap, yMapStep, dst, dstStep,
                          dstSize);
}

std::vector<uint8_t> RemapImg(const uint8_t* src, const GannetRemapInfo& srcInfo, const float* xMap,
                              const float* yMap, const GannetRemapInfo& outInfo) {
    // The source's colour mode alone decides the channels of both images; the one in outInfo is
    // not read.
    const bool grey = srcInfo.colourMode == 2;
    const int channels = grey ? 1 : 3;
    if (outInfo.width <= 0 || outInfo.lines <= 0) return {};
    std::vector<uint8_t> out;
    try {
        out.assign(size_t(outInfo.width) * size_t(outInfo.lines) * size_t(channels), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const int srcStep = srcInfo.rowBytes > 0 ? srcInfo.rowBytes : srcInfo.width * channels;
    const int mapStep = outInfo.width * int(sizeof(float));
    const GannetRemapSize size{srcInfo.width, srcInfo.lines}, dstSize{outInfo.width, outInfo.lines};
    const GannetRemapRect rect{0, 0, srcInfo.width, srcInfo.lines};
    const int rc = grey ? DoRemap_8u_C1R_Linear(src, size, srcStep, rect, xMap, mapStep, yMap, mapStep,
                                                out.data(), outInfo.width, dstSize)
                        : DoRemap_8u_C3R_Linear(src, size, srcStep, rect, xMap, mapStep, yMap, mapStep,
                                                out.data(), outInfo.width * 3, dstSize);
    // Null pointers and sizes that are not positive are caught by the remapping call, so they too
    // end in an empty result.
    if (rc != 0) return {};
    return out;
}

std::vector<uint8_t> ExtractValidArea(const uint8_t* src, const GannetRemapInfo& info, int resolution,
                                      int8_t offset, int8_t magnification, int32_t* width) {
    // Three bytes a pixel for mode 5 only, one for every other mode.
    const int w = info.width, pixel = info.colourMode == 5 ? 3 : 1;
    if (!src || w <= 0 || info.lines <= 0) return {};
    // Rounded up, so a width of 2550 with magnification 5 gives 2562.75 and thus 2563. A negative
    // magnification narrows the band.
    const int wide = int(std::ceil(w * (1 + magnification / 1000.0)));
    int e = offset;
    if (resolution <= 150)
        e /= 4;
    else if (resolution <= 225)
        e = e * 225 / 600;
    else if (resolution <= 300)
        e /= 2;
    // Half the growth goes to the left, centring the widening. With width 2550, magnification 5
    // and offset 40 at 300 dpi, e is 20 - 6 = 14. Output pixel 0 then reads source pixel 14, and
    // those from 2536 on repeat pixel 2549.
    e -= magnification * w / 2000;
    const int srcStep = info.rowBytes > 0 ? info.rowBytes : w * pixel;
    std::vector<uint8_t> out;
    try {
        out.resize(size_t(std::max(wide, 0)) * size_t(pixel) * size_t(info.lines));
    } catch (const std::bad_alloc&) {
        return {};
    }
    for (int y = 0; y < info.lines; ++y) {
        const uint8_t* row = src + size_t(y) * size_t(srcStep);
        uint8_t* o = out.data() + size_t(y) * size_t(wide) * size_t(pixel);
        for (int x = 0; x < wide; ++x) {
            const int sx = std::clamp(x + e, 0, w - 1);
            std::memcpy(o + size_t(x) * size_t(pixel), row + size_t(sx) * size_t(pixel), size_t(pixel));
        }
    }
    // Set on success only; on an empty result the caller's value is unchanged.
    if (width) *width = wide;
    return out;
}

} // namespace qv::device
