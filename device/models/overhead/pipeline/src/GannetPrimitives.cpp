/*
 * Binds image routines from a dynamically loaded library and builds three in-place corrections on
 * them: a median over the two chroma planes, a vertical flicker filter and a sharpening whose
 * strength depends on page line and brightness. Bind fills a table of function pointers; each
 * correction checks that its own stage is present before calling through it. Blocks are packed
 * 3-byte pixels without row padding, and filters read from copies or scratch planes so that their
 * results do not feed back into their input. Borders without enough context are left unfiltered,
 * and a block too small for the filter is not an error.
 */
#include "qv/device/GannetPrimitives.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace qv::device {

// A null library gives the default table, and a name that dlsym cannot find is stored as null, so
// the symbols present decide which stages can run. The pointers are valid while the library stays
// loaded. dlsym carries no type information, so each cast has to match the routine's real
// parameter list.
GannetPrimitives GannetPrimitives::Bind(void* library) {
    GannetPrimitives p;
    if (!library) return p;
    auto sym = [&](const char* name) { return ::dlsym(library, name); };
    p.rgbToYuvIrozure = reinterpret_cast<RGBToYUV>(sym("IPPMini_ippiRGBToYUV_8u_C3P3R"));
    p.yuvToRgb = reinterpret_cast<YUVToRGB>(sym("IPPMini_ippiYUVToRGB_8u_P3C3R"));
    p.median = reinterpret_cast<Median>(sym("IPPMini_ippiFilterMedian_8u_C1R"));
    p.filter32f = reinterpret_cast<Filter32f>(sym("IPPMini_ippiFilter32f_8u_C3R"));
    p.rgbToYuvFlicker = reinterpret_cast<RGBToYUV>(sym("IPPMini_ippiRGBToYUV_8u_C3P3R"));
    p.filterMin = reinterpret_cast<Median>(sym("IPPMini_ippiFilterMin_8u_C1R"));
    p.filterMax = reinterpret_cast<Median>(sym("IPPMini_ippiFilterMax_8u_C1R"));
    p.imageMalloc = reinterpret_cast<ImageMalloc>(sym("IPPMini_ippiMalloc_8u_C3"));
    p.imageFree = reinterpret_cast<ImageFree>(sym("IPPMini_ippiFree"));
    p.splitPlanes = reinterpret_cast<RGBToYUV>(sym("IPPMini_ippiCopy_8u_C3P3R"));
    p.mergePlanes = reinterpret_cast<YUVToRGB>(sym("IPPMini_ippiCopy_8u_P3C3R"));
    p.bilateral = reinterpret_cast<Bilateral>(sym("OPCV_ippiFilterBilateral_8u_C1R"));
    return p;
}

// hw and hh are half sizes: 2 and 1 give a 5 x 3 window anchored at its centre. Luma goes through
// unfiltered, which keeps detail while colour noise is smoothed. The last conversion is what
// writes rows, so a failure in an earlier step leaves the block as it was.
bool AndOnIrozureHosei(const GannetPrimitives& p, uint8_t* rows, int width, int height, int hw, int hh) {
    if (!p.HasColourStage() || !rows || width <= 0 || height <= 0) return false;
    const size_t plane = size_t(width) * size_t(height);
    std::vector<uint8_t> yuv(plane * 3), filtered(plane * 2);
    uint8_t* planes[3] = {yuv.data(), yuv.data() + plane, yuv.data() + 2 * plane};
    const GannetIppiSize all{width, height};
    if (p.rgbToYuvIrozure(rows, width * 3, planes, width, all) != 0) return false;
    // Outside the filtered region the planes keep their values.
    std::memcpy(filtered.data(), planes[1], plane * 2);
    // With a width of 100 and hw of 2, 96 columns have full context, starting at column 2.
    const int iw = width - 2 * hw, ih = height - 2 * hh;
    if (iw > 0 && ih > 0) {
        const size_t offset = size_t(hh) * size_t(width) + size_t(hw);
        for (int k = 0; k < 2; ++k) {
            const uint8_t* src = planes[1 + k] + offset;
            uint8_t* dst = filtered.data() + size_t(k) * plane + offset;
            if (p.median(src, width, dst, width, {iw, ih}, {2 * hw + 1, 2 * hh + 1}, {hw, hh}) != 0)
                return false;
        }
    }
    const uint8_t* back[3] = {planes[0], filtered.data(), filtered.data() + plane};
    return p.yuvToRgb(back, width, rows, width * 3, all) == 0;
}

// Smooths a pixel vertically where it differs from both the row above and the row below, with a
// weaker kernel the more contrast its surroundings have. All reads come from the copy, so rows
// already corrected do not influence later ones.
bool FlickerFilter7(const GannetPrimitives& p, uint8_t* rows, int width, int height) {
    constexpr int e = 5, u = 210, t = 1, v = 25, rw = 30, ra = 35, rb = 20, rc = 23;
    if (!p.HasFlickerStage() || !rows) return false;
    const int R = height, W = width;
    if (R < 2 * e + 1 || W <= 0) return true; // too few rows: unchanged
    const std::vector<uint8_t> in(rows, rows + size_t(W) * size_t(R) * 3);
    std::vector<uint8_t> Y(size_t(W) * size_t(R));
    for (size_t i = 0; i < Y.size(); ++i) {
        const uint8_t* q = in.data() + i * 3;
        // Luma in 16-bit fixed point: the weights add up to 65535 and 32768 rounds, so white gives
        // 16744193 >> 16 = 255 and cannot overflow the byte.
        Y[i] = uint8_t((19589 * q[0] + 38444 * q[1] + 7502 * q[2] + 32768) >> 16);
    }
    // Vertical minima and maxima over 9 and 11 rows, for the rows with that much context.
    const int inner = R - 2 * e;
    std::vector<uint8_t> min9(size_t(W) * size_t(R)), max9(min9.size()), min11(min9.size()),
        max11(min9.size());
    const size_t at = size_t(e) * size_t(W);
    if (p.filterMin(Y.data() + at, W, min9.data() + at, W, {W, inner}, {1, 9}, {0, 4}) != 0 ||
        p.filterMax(Y.data() + at, W, max9.data() + at, W, {W, inner}, {1, 9}, {0, 4}) != 0 ||
        p.filterMin(Y.data() + at, W, min11.data() + at, W, {W, inner}, {1, 11}, {0, 5}) != 0 ||
        p.filterMax(Y.data() + at, W, max11.data() + at, W, {W, inner}, {1, 11}, {0, 5}) != 0)
        return false;
    auto px = [&](int r, int x, int c) {
        return int(in[(size_t(r) * size_t(W) + size_t(x)) * 3 + size_t(c)]);
    };
    // Squared colour distance between two rows. One channel off by 1 gives 1, which is not above
    // the threshold; two channels off by 1 give 2, which is.
    auto edge = [&](int r1, int r2, int x) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += (px(r1, x, c) - px(r2, x, c)) * (px(r1, x, c) - px(r2, x, c));
        return d > t * t;
    };
    for (int r = e; r <= R - e - 1; ++r)
        for (int x = 0; x < W; ++x) {
            if (!edge(r - 1, r, x) || !edge(r, r + 1, x)) continue;
            const size_t i = size_t(r) * size_t(W) + size_t(x);
            const int lo11 = min11[i], hi11 = max11[i], lo9 = min9[i], hi9 = max9[i];
            uint8_t* o = rows + i * 3;
            for (int c = 0; c < 3; ++c) {
                int s;
                // The weights add up to 8 in each of the three kernels, hence the shift by 3. Very
                // bright, very dark or nearly flat surroundings take the mean of eight neighbours
                // without the centre. An 11-row range of 40 with a 9-row range of 30 falls through
                // to the third, narrowest kernel; a 9-row range of 35 or more there leaves the
                // pixel alone.
                if (lo11 > u || hi11 < v || hi11 - lo11 < rb) {
                    s = 0;
                    for (int k = 1; k <= 4; ++k)
                        s += px(r - k, x, c) + px(r + k, x, c);
                } else if (hi11 - lo11 < rw || hi9 - lo9 < rc) {
                    s = 2 * px(r, x, c);
                    for (int k = 1; k <= 3; ++k)
                        s += px(r - k, x, c) + px(r + k, x, c);
                } else if (hi9 - lo9 < ra) {
                    s = 2 * (px(r - 1, x, c) + px(r, x, c) + px(r + 1, x, c)) + px(r - 2, x, c) +
                        px(r + 2, x, c);
                } else {
                    continue;
                }
                o[c] = uint8_t(std::clamp(s >> 3, 0, 255));
            }
        }
    return true;
}

namespace {
// The 5 x 5 kernels by level: corner, border next to the corner, border middle, inner diagonal,
// inner axis, centre.
constexpr float kKernel55[7][6] = {
    {-0.036382f, -0.054734f, -0.072754f, 0.044403f, 0.248006f, 0.704784f},
    {-0.057234f, -0.080707f, -0.104130f, 0.043928f, 0.305395f, 0.893822f},
    {-0.078349f, -0.107004f, -0.135900f, 0.043446f, 0.363502f, 1.085237f},
    {-0.099585f, -0.133448f, -0.167850f, 0.042960f, 0.421936f, 1.277735f},
    {-0.120886f, -0.159971f, -0.199896f, 0.042473f, 0.480547f, 1.470817f},
    {-0.142226f, -0.186542f, -0.231999f, 0.041985f, 0.539263f, 1.664250f},
    {-0.163592f, -0.213144f, -0.264141f, 0.041496f, 0.598047f, 1.857910f},
};
} // namespace

// A gain of 128 means the full correction. It stays level down to 47% of 4464 lines, then doubles
// towards the end, capped at 255. Samples from 155 upwards get less: 205 has half the gain and 255
// none, so paper white is not sharpened.
GannetSharpness::GannetSharpness() : m_gain(size_t(kLines) * 256) {
    SetFuncDeosSub(45);
    for (int i = 0; i < kLines; ++i) {
        const double x = i < 4464 ? (i + 1) / 4464.0 * 100 : 100;
        const double B = x < 47 ? 100 : (x - 47) / 53 * 100 + 100;
        for (int j = 0; j < 256; ++j) {
            const double A = j < 155 ? 100 : 100 - (j - 155);
            m_gain[size_t(i) * 256 + size_t(j)] = uint8_t(std::clamp(int(A * B * 128 / 10000), 0, 255));
        }
    }
}

// Values up to 14 are taken as a level directly, larger ones in steps of 5 from 15: 30 gives level
// 3 and 45 level 6. Levels are held to 0..6, the rows of the kernel table.
void GannetSharpness::SetFuncDeosSub(int strength) {
    const int level = std::min(strength <= 14 ? strength : (strength - 15) / 5, 6);
    const float* k = kKernel55[std::max(level, 0)];
    const float rows[5][5] = {{k[0], k[1], k[2], k[1], k[0]},
                              {k[1], k[3], k[4], k[3], k[1]},
                              {k[2], k[4], k[5], k[4], k[2]},
                              {k[1], k[3], k[4], k[3], k[1]},
                              {k[0], k[1], k[2], k[1], k[0]}};
    std::memcpy(m_kernel, rows, sizeof m_kernel);
}

bool GannetSharpness::Apply(const GannetPrimitives& p, uint8_t* rows, int width, int height,
                            int firstLine) const {
    constexpr int r = 2;
    if (!p.HasSharpnessStage() || !rows) return false;
    const int iw = width - 2 * r, ih = height - 2 * r - 1;
    if (iw <= 0 || ih <= 0) return true; // too few rows for the kernel: unchanged
    // Starting from a copy makes the difference zero in the unfiltered border, which therefore
    // stays unchanged.
    std::vector<uint8_t> conv(rows, rows + size_t(width) * size_t(height) * 3);
    const size_t offset = (size_t(r) * size_t(width) + size_t(r)) * 3;
    if (p.filter32f(rows + offset, width * 3, conv.data() + offset, width * 3, {iw, ih}, m_kernel, {5, 5},
                    {r, r}) != 0)
        return false;
    for (int y = 0; y < height; ++y) {
        const int line = std::max(0, firstLine + y);
        uint8_t* s = rows + size_t(y) * size_t(width) * 3;
        const uint8_t* o = conv.data() + size_t(y) * size_t(width) * 3;
        for (int i = 0; i < width * 3; ++i) {
            // Part of the filter's change is added: sample 100 filtered to 120 becomes 120 at gain
            // 128 and 110 at gain 64.
            const int g = Gain(line, s[i]);
            s[i] = uint8_t(std::clamp(s[i] + (((o[i] - s[i]) * g) >> 7), 0, 255));
        }
    }
    return true;
}

} // namespace qv::device
