// Small page corrections of the pipeline: the light smoothing of one model's pages and the removal of
// black margins through the crop plug-in.
#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "ImageLibs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qvfw {

// Softens the image in place: each channel value becomes a weighted mean of itself and its four
// direct neighbours. The neighbours must be unfiltered values, so rows are read from a ring of
// five copies while results go straight into the image.
int32_t DoUSM_Firm(KELVAIMG* img) {
    if (img == nullptr || img->pData == nullptr || img->nDepth != 24) return kQvErrKelvaParam;
    const int32_t w = img->nWidth, h = img->nHeight, bpl = img->nLineBytes;
    // The neighbours' weight depends on the horizontal resolution. The centre keeps 127 of 183
    // parts at 150 dpi, 127 of 175 at 200 and 127 of 191 otherwise.
    const int32_t side = img->nXReso == 150 ? 14 : img->nXReso == 200 ? 12 : 16;
    const int32_t total = 127 + 4 * side;
    // Five unfiltered rows with two pixels of the edge repeated on each side.
    const size_t padded = size_t(bpl) + 12;
    std::vector<uint8_t> rows;
    try {
        rows.assign(padded * 5, 0);
    } catch (const std::bad_alloc&) {
        return kQvFileErrMemFull;
    }
    auto load = [&](int slot, int32_t y) {
        // Rows above or below the page are replaced by the first or last row, so the filter needs
        // no special case there.
        const uint8_t* src = img->pData + size_t(std::clamp(y, 0, h - 1)) * bpl;
        uint8_t* dst = rows.data() + size_t(slot) * padded;
        std::memcpy(dst + 6, src, size_t(w) * 3);
        for (int c = 0; c < 3; ++c) {
            dst[c] = dst[3 + c] = src[c];
            dst[6 + w * 3 + c] = dst[9 + w * 3 + c] = src[(w - 1) * 3 + c];
        }
    };
    // Row k lives in slot (k + 2) % 5, which puts rows -2 to 2 into slots 0 to 4.
    for (int i = 0; i < 5; ++i)
        load(i, i - 2);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* up = rows.data() + size_t((y + 1) % 5) * padded + 6;
        const uint8_t* mid = rows.data() + size_t((y + 2) % 5) * padded + 6;
        const uint8_t* down = rows.data() + size_t((y + 3) % 5) * padded + 6;
        uint8_t* out = img->pData + size_t(y) * bpl;
        for (int32_t x = 0; x < w * 3; ++x) {
            // An offset of 3 bytes is the same channel of the next pixel; at the page edge it
            // lands in the repeated pixels.
            const int32_t sum = 127 * mid[x] + side * (up[x] + down[x] + mid[x - 3] + mid[x + 3]);
            // The weights add up to total, so the result stays within 0 to 255 and flat areas keep
            // their value. A 100 among zeros becomes 12700 / 191 = 66.
            out[x] = uint8_t(sum / total);
        }
        // Row y + 3 replaces row y - 2, which is no longer needed. It is copied before the loop
        // writes to it: after y = 0, row 3 goes into slot 0.
        load((y + 5) % 5, y + 3);
    }
    return 0;
}

// Nothing is copied back, so this relies on the view pointing at the image's own pixels.
int32_t ExtnXferQvImgUSMFirm(QVIMG* image, ImageDescriptionExHandle desc) {
    if (image == nullptr || image->pData == nullptr || image->nDepth != 24) return kQvErrKelvaParam;
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    return DoUSM_Firm(&view);
}

// On success *image is replaced by a new cropped image and the old one is disposed of, so callers
// must not keep the old pointer. On failure the pointer and the description stay as they were.
int32_t ExtnXferQvImgBlackCrop(QVIMG** image, ImageDescriptionExHandle desc) {
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr)
        return kQvSvcErrProcessStep;
    KELVAIMG view{};
    QVIMG2KELVAIMG(*image, desc, &view);
    static constexpr uint8_t kParam[8] = {0x0C, 0, 0, 0, 0, 1, 2, 0};
    uint64_t param = 0;
    // Copying the bytes keeps their order in memory as listed, whatever the byte order of the
    // machine.
    std::memcpy(&param, kParam, sizeof param);
    KELVAIMG* cropped = nullptr;
    // The address is tested first because the plug-in function may be absent at run time.
    if (&ZarnIpunitProcess_Crop == nullptr || ZarnIpunitProcess_Crop(&view, param, 0, &cropped) != 0 ||
        cropped == nullptr)
        return kQvSvcErrProcessStep;
    QVIMG* out = nullptr;
    const OSErr err = KELVAIMG2QVIMG(cropped, &out);
    if (err == 0 && out != nullptr) {
        ImageDescriptionEx& d = **desc;
        d.depth = int16_t(cropped->nDepth);
        d.width = cropped->nWidth;
        d.height = cropped->nHeight;
        d.hRes = cropped->nXReso;
        d.vRes = cropped->nYReso;
        d.dataSize = out->nSize;
        DisposeQVIMG(*image);
        *image = out;
    }
    // The plug-in's result belongs to this function and is released whether or not the conversion
    // worked, after its sizes have been read.
    std::free(cropped->pData);
    std::free(cropped);
    return err == 0 && out != nullptr ? 0 : kQvSvcErrProcessStep;
}

} // namespace qvfw

namespace qvfw {
namespace {

// Hue runs from 0 to 1535 with 256 steps per sixth of the circle, lightness from 0 to 255 and
// saturation from 0 to 256.
struct Hls {
    int32_t h, l, s;
};

Hls ToHls(int32_t r, int32_t g, int32_t b) {
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hls out{0, (mx + mn) / 2, 0};
    // Greys leave here with hue and saturation 0; further down diff would be a zero divisor.
    if (mx == mn) return out;
    const int32_t sum = mx + mn, diff = mx - mn;
    // For (200, 100, 50) the sum is 250 and diff 150, so s = 38400 / 250 = 153, with l = 125 and h
    // = 85.
    out.s = diff * 256 / (sum < 258 ? sum : 510 - mx - mn);
    int32_t h;
    if (r == mx)
        h = (g - b) * 256 / diff;
    else if (g == mx)
        h = (b - r) * 256 / diff + 512;
    else
        h = (r - g) * 256 / diff + 1024;
    // Hues just below the first channel's come out negative and wrap: (200, 50, 100) gives -85,
    // stored as 1451.
    if (h < 0) h += 1536;
    out.h = h;
    return out;
}

int32_t Saturation(int32_t r, int32_t g, int32_t b) {
    return ToHls(r, g, b).s;
}

// Turns a value scaled by 256 into a byte. The limits matter because 65536, reached at full
// saturation, would otherwise wrap to 0.
uint8_t Channel(int64_t v) {
    return v < 256 ? 0 : v > 65279 ? 255 : uint8_t(v >> 8);
}

// Rebuilds a colour of hue h and lightness l with saturation t; maxPlusMin chooses the two levels.
void FromHls(int32_t h, int32_t l, int32_t t, int32_t maxPlusMin, uint8_t* out) {
    if (t == 0) {
        out[0] = out[1] = out[2] = Channel(int64_t(l) * 256);
        return;
    }
    int64_t m1, m2;
    // The same boundary as in ToHls, so a colour is rebuilt with the formula it was taken apart
    // with. In both branches m1 and m2 lie equally far from l.
    if (maxPlusMin <= 257) {
        m2 = int64_t(l) * (256 + t);
        m1 = int64_t(l) * (256 - t);
    } else {
        m2 = int64_t(l) * (256 - t) + 256 * t;
        m1 = int64_t(l) * (256 + t) - 256 * t;
    }
    // One channel's level around the hue circle: rising, high for two sixths, falling, then low.
    auto f = [&](int32_t x) -> int64_t {
        if (x < 256) return m1 + (m2 - m1) * x / 256;
        if (x < 768) return m2;
        if (x <= 1023) return m1 + (m2 - m1) * (1024 - x) / 256;
        return m1;
    };
    // The channels read the same curve a third of the circle, 512 steps, apart. With h = 85, l =
    // 125 and t = 153 the result is (199, 99, 50), close to the (200, 100, 50) it came from.
    out[0] = Channel(f(h >= 1024 ? h - 1024 : h + 512));
    out[1] = Channel(f(h));
    out[2] = Channel(f(h < 512 ? h + 1024 : h - 512));
}

} // namespace

// Lowers saturation where mixing a pixel with the rows above and below gives a less colourful
// result, keeping hue and lightness. The source is left unchanged; dst must hold nImageSize bytes,
// and its first and last rows stay plain copies.
int32_t AdjustSATForOssian(const KELVAIMG* img, uint8_t* dst) {
    if (dst == nullptr || img == nullptr || img->pData == nullptr) return kQvErrKelvaParam;
    const int32_t w = img->nWidth, h = img->nHeight, bpl = img->nLineBytes;
    const uint8_t* src = img->pData;
    std::memcpy(dst, src, size_t(img->nImageSize));
    if (h < 3) return 0;
    // Saturation recorded per pixel (own or limited), with hue and lightness, for the second pass.
    std::vector<Hls> recorded;
    const bool second = img->nXReso < 300;
    if (second) {
        try {
            // If memory runs out the vector stays empty, which skips the second pass and still
            // returns 0.
            recorded.resize(size_t(w) * h);
        } catch (const std::bad_alloc&) {
        }
    }
    for (int32_t y = 1; y < h - 1; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* u = src + size_t(y - 1) * bpl + x * 3;
            const uint8_t* m = src + size_t(y) * bpl + x * 3;
            const uint8_t* d = src + size_t(y + 1) * bpl + x * 3;
            // Each channel mixes the rows differently: the first uses both neighbours, the second
            // the row above, the third the row below. Each set of weights adds up to 256.
            const int32_t c0 = (32 * (u[0] + d[0]) + 192 * m[0]) >> 8;
            const int32_t c1 = (85 * u[1] + 171 * m[1]) >> 8;
            const int32_t c2 = (85 * d[2] + 171 * m[2]) >> 8;
            const int32_t t = Saturation(c0, c1, c2);
            Hls own = ToHls(m[0], m[1], m[2]);
            const int32_t maxPlusMin = std::max({m[0], m[1], m[2]}) + std::min({m[0], m[1], m[2]});
            uint8_t* out = dst + size_t(y) * bpl + x * 3;
            // Saturation can go down but not up; pixels that are not limited keep the copied
            // bytes.
            if (t < own.s) {
                FromHls(own.h, own.l, t, maxPlusMin, out);
                own.s = t;
            }
            if (!recorded.empty()) recorded[size_t(y) * w + x] = own;
        }
    }
    if (!recorded.empty()) {
        // This pass works within dst from top to bottom, so the row above already has its final
        // values while the row below has those of the first pass.
        for (int32_t y = 1; y < h - 1; ++y)
            for (int32_t x = 0; x < w; ++x) {
                int32_t avg[3];
                for (int c = 0; c < 3; ++c)
                    avg[c] = (dst[size_t(y - 1) * bpl + x * 3 + c] + dst[size_t(y) * bpl + x * 3 + c] +
                              dst[size_t(y + 1) * bpl + x * 3 + c]) /
                             3;
                const int32_t s = Saturation(avg[0], avg[1], avg[2]);
                const Hls& rec = recorded[size_t(y) * w + x];
                if (s < rec.s) {
                    uint8_t* out = dst + size_t(y) * bpl + x * 3;
                    const int32_t maxPlusMin =
                        std::max({out[0], out[1], out[2]}) + std::min({out[0], out[1], out[2]});
                    // Hue and lightness come from the source pixel, so the first pass's rounding
                    // does not add up.
                    FromHls(rec.h, rec.l, s, maxPlusMin, out);
                }
            }
    }
    return 0;
}

int32_t ExtnXferQvImgEraseColorBorderHawthorn(QVIMG* image, ImageDescriptionExHandle desc) {
    if (image == nullptr || image->pData == nullptr || image->nDepth != 24) return kQvErrKelvaParam;
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    // A separate buffer is needed because the filter reads source rows next to the one it writes.
    // The image is overwritten only after success.
    uint8_t* dst = static_cast<uint8_t*>(PipelineCalloc(size_t(std::max(image->nSize, 1)), 1));
    if (dst == nullptr) return kQvErrKelvaMemory;
    const int32_t err = AdjustSATForOssian(&view, dst);
    if (err == 0) std::memcpy(image->pData, dst, size_t(image->nSize));
    std::free(dst);
    return err;
}

} // namespace qvfw
