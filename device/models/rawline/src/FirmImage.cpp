#include "qv/device/FirmImage.h"

#include "qv/device/WrenRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv::device {

// Only the ten-byte head is declared. CreateJpegStream reads the two tables directly behind it, so
// a pointer of this type has to refer to a block that goes on with both tables.
struct Quillon_SEND_JPEGQ_DATA {
    uint8_t bytes[10];
};

namespace {

constexpr uint32_t kScanWidth = 10368; // 1/1200 inch

uint32_t bytesPerPixel(const _quillon_image_info& i) {
    return i.colourMode == 5 ? 3 : 1;
}

// Rounds towards zero, so -1.9 becomes -1, whereas the right shifts in ExtractValidArea round
// negative offsets down.
int32_t trunc32(double v) {
    return int32_t(std::trunc(v));
}

// The products of the reference colour, from tables as the filter runs on every strip.
struct Products {
    int by85[256], by171[256], by192[256], by32[256];
    Products() {
        for (int i = 0; i < 256; ++i) {
            by85[i] = i * 85;
            by171[i] = i * 171;
            by192[i] = i * 192;
            by32[i] = i * 32;
        }
    }
};
// The tables are built on the first call. The language makes a second thread wait for that
// initialisation, so the imaging threads of both sides can share them.
const Products& products() {
    static const Products p;
    return p;
}

// Gives 0 for grey up to 256 for full saturation. The divisor cannot be 0: equal channels have
// returned already, and otherwise the sum lies between 1 and 509. For (200, 100, 100) the sum is
// 300, so 100 * 256 / 210 gives 121.
int saturationOf(int r, int g, int b) {
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    if (mx == mn) return 0;
    const int sum = mx + mn;
    return ((mx - mn) * 256) / (sum < 258 ? sum : 510 - sum);
}

} // namespace

// Distances are copied unscaled, so the offsets and paper sizes stay in the window's 1/1200 inch.
// ExecImageProc adds a step record's xOffset to a pixel position, so there it must already be in
// output pixels.
void ConvertWinInfo2QlnImgInfo(const Wren_WINDOW_INFO* w, _quillon_image_info* info) {
    if (!w || !info) return;
    info->colourMode = w->composition;
    info->xResolution = w->xResolution;
    info->yResolution = w->yResolution;
    info->width = w->pixelsPerLine;
    info->length = w->lines;
    info->xOffset = w->upperLeftX;
    info->yOffset = w->upperLeftY;
    info->paperWidth = w->paperWidth;
    info->paperLength = w->paperLength;
    info->bitsPerSample = 8;
    info->bytesPerLine = w->bytesPerLine;
    info->skipLines = w->linesToSkip;
    info->imageBytes = w->bytesPerLine * w->linesToSkip;
}

FirmImage::FirmImage() = default;

FirmImage::~FirmImage() {
    EndConverters();
    std::free(m_jpeg[0]);
    std::free(m_jpeg[1]);
}

uint32_t FirmImage::FinalPageLength() {
    std::lock_guard<std::mutex> lock(m_finalLock);
    return m_finalPageLength;
}

// Test and assignment share one lock, so when both sides report at once the first length stays. A
// length of 0 counts as not set.
void FirmImage::SetFinalPageLengthOnce(uint32_t lines) {
    std::lock_guard<std::mutex> lock(m_finalLock);
    if (m_finalPageLength == 0) m_finalPageLength = lines;
}

void FirmImage::ResetFinalPageLength() {
    std::lock_guard<std::mutex> lock(m_finalLock);
    m_finalPageLength = 0;
}

// Clearing the pointers lets a second call, or the destructor after it, find nothing to end. No
// lock guards m_converter and this touches both sides, so no imaging thread may be inside
// ExecImageProc meanwhile.
void FirmImage::EndConverters() {
    for (FIJPGCONV_CONTEXT*& c : m_converter) {
        int32_t error = 0;
        if (c) fiJpgConvTerm(c, &error);
        c = nullptr;
    }
}

// JPEG lengths are cut down to a multiple of 8, 1003 becoming 1000. Plain output, the Finch, and
// length detection together with over-scan keep the exact count.
uint32_t FirmImage::RoundLines(uint32_t lines, bool jpeg) const {
    if (!jpeg || m_bFinch || (m_bLengthDetect && m_bOverScan)) return lines;
    return lines / 8 * 8;
}

// The result is the number of raw lines per output line. With 600-dpi input, 300-dpi output and a
// first magnification of 2, it is 1.001 * 2 = 2.002 if the other corrections are 0. Reading,
// resampling and releasing must all use this same factor, or consecutive strips would no longer
// meet.
double FirmImage::VerticalFactor(int side, const _quillon_image_info& input, const _quillon_image_info& step,
                                 const Wren_PARA_FROM_EEPROM& e) const {
    const int8_t y1 = side ? e.mb1 : e.mf1, y2 = side ? e.mb2 : e.mf2, y3 = side ? e.mb3 : e.mf3;
    double h = (1 + y1 / 2000.0) * (double(input.yResolution) / step.yResolution);
    if (m_bFinch || m_hardwareType == 22 || m_hardwareType == 23) h *= 1 + y2 / 1000.0;
    return h * (1 + y3 / 2000.0);
}

double FirmImage::HorizontalFactor(int side, const _quillon_image_info& input,
                                   const _quillon_image_info& step, const Wren_PARA_FROM_EEPROM& e) const {
    const int8_t h = side ? e.backMainMag : e.frontMainMag;
    return (1 + h / 1000.0) * (double(input.xResolution) / step.xResolution);
}

// ---- colour ----------------------------------------------------------------------------------------------

void FirmImage::RGB2HLS_INT(const int* rgb, int* hls) {
    const int r = rgb[0], g = rgb[1], b = rgb[2];
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    hls[1] = (mx + mn) >> 1;
    if (mx == mn) {
        hls[0] = hls[2] = 0;
        return;
    }
    hls[2] = saturationOf(r, g, b);
    const int d = mx - mn;
    int h = r == mx ? ((g - b) * 256) / d : g == mx ? ((b - r) * 256) / d + 512 : ((r - g) * 256) / d + 1024;
    if (h < 0) h += 1536;
    hls[0] = h;
}

void FirmImage::RGB2HLS_S_INT(const int* rgb, int* hls) {
    hls[2] = saturationOf(rgb[0], rgb[1], rgb[2]);
}

// m2 and m1 are the highest and lowest channel, scaled by 256. Each channel reads the same curve
// (rising, high, falling, low) at its own hue shift of a third of the circle. Integer rounding
// makes the round trip inexact: (0, 0, 255) becomes hue 1024, lightness 127, saturation 256, and
// comes back as (0, 0, 254).
void FirmImage::HLS2RGB_INT(const int* hls, int* rgb) {
    const int h = hls[0], l = hls[1], s = hls[2];
    if (s == 0) {
        rgb[0] = rgb[1] = rgb[2] = std::clamp(l, 0, 255);
        return;
    }
    int m2, m1;
    if (l <= 128) {
        m2 = l * (256 + s);
        m1 = l * (256 - s);
    } else {
        m2 = l * (256 - s) + 256 * s;
        m1 = 512 * l - m2;
    }
    const int d = m2 - m1;
    auto value = [&](int x) {
        if (x < 256) return m1 + ((x * d) >> 8);
        if (x < 768) return m2;
        if (x <= 1023) return m1 + (((1024 - x) * d) >> 8);
        return m1;
    };
    rgb[0] = value(h < 1024 ? h + 512 : h - 1024) >> 8;
    rgb[1] = value(h) >> 8;
    rgb[2] = value(h >= 512 ? h - 512 : h + 1024) >> 8;
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(rgb[i], 0, 255);
}

// Lines must be packed at width * 3 bytes, because bytesPerLine is not consulted; ExtractValidArea
// delivers them so. On success the old buffer is freed and *strip points to a new one, so the
// strip must come from malloc or calloc and other copies of the pointer become stale. The first
// and last line lack a neighbour and are copied unchanged, as is a strip of fewer than three
// lines.
bool FirmImage::AdjustSAT_2(uint8_t** strip, const _quillon_image_info* info, int side) {
    (void)side;
    if (!strip || !*strip || !info) return false;
    const uint32_t w = info->width, n = info->length;
    const size_t bytes = size_t(w) * n * 3;
    // At least one byte is requested because malloc(0) may return null, which would look like lack
    // of memory.
    auto* out = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1)));
    if (!out) return false;
    std::memcpy(out, *strip, bytes);
    if (n >= 3) {
        // Holds hue, lightness and the possibly lowered saturation of each pixel for the second
        // pass. The first and last line are never filled, so both passes must cover the same rows.
        auto* kept = static_cast<int*>(std::malloc(std::max<size_t>(bytes * sizeof(int), 1)));
        if (!kept) {
            std::free(out);
            return false;
        }
        const Products& t = products();
        const uint8_t* in = *strip;
        const size_t line = size_t(w) * 3;
        for (uint32_t y = 1; y + 1 < n; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const size_t at = y * line + x * 3;
                const uint8_t* u = in + at - line;
                const uint8_t* p = in + at;
                const uint8_t* d = in + at + line;
                // The weights of each channel add up to 256. A pixel (200, 100, 100) between grey
                // lines of 100 gets the reference (175, 100, 100) with saturation 81, below its
                // own 121, and is rewritten as (183, 116, 116). This pass reads the untouched
                // input and writes to `out`, so corrected lines do not affect later ones.
                const int reference[3] = {(t.by32[u[0]] + t.by192[p[0]] + t.by32[d[0]]) >> 8,
                                          (t.by85[u[1]] + t.by171[p[1]]) >> 8,
                                          (t.by85[d[2]] + t.by171[p[2]]) >> 8};
                int refHls[3] = {0, 0, 0};
                RGB2HLS_S_INT(reference, refHls);
                const int own[3] = {p[0], p[1], p[2]};
                int hls[3];
                RGB2HLS_INT(own, hls);
                if (refHls[2] < hls[2]) {
                    hls[2] = refHls[2];
                    int rgb[3];
                    HLS2RGB_INT(hls, rgb);
                    for (int c = 0; c < 3; ++c)
                        out[at + c] = uint8_t(rgb[c]);
                }
                std::memcpy(kept + at, hls, sizeof hls);
            }
        // At low resolutions, once more against the three-line average (in place, top to bottom).
        if (info->xResolution <= 299)
            for (uint32_t y = 1; y + 1 < n; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    // Here the line above has already been through this pass and the line below
                    // only through the first, so the result depends on the row order. Hue and
                    // lightness come from `kept` rather than from the rounded output pixel.
                    const size_t at = y * line + x * 3;
                    int avg[3];
                    for (int c = 0; c < 3; ++c)
                        avg[c] = (out[at - line + c] + out[at + c] + out[at + line + c]) / 3;
                    const int v = saturationOf(avg[0], avg[1], avg[2]);
                    if (v < kept[at + 2]) {
                        const int hls[3] = {kept[at], kept[at + 1], v};
                        int rgb[3];
                        HLS2RGB_INT(hls, rgb);
                        for (int c = 0; c < 3; ++c)
                            out[at + c] = uint8_t(rgb[c]);
                    }
                }
        std::free(kept);
    }
    std::free(*strip);
    *strip = out;
    return true;
}

// ---- geometry ------------------------------------------------------------------------------------------

uint8_t* FirmImage::ExtractValidArea(int side, const uint8_t* raw, _quillon_image_info rawInfo,
                                     const Wren_PARA_FROM_EEPROM* eeprom, _quillon_image_info* area) const {
    // Makes each line wider or narrower by the main magnification, centred, without scaling it;
    // the scaling follows when ExecImageProc divides by HorizontalFactor, which holds the same
    // magnification. With a width of 1250 and a magnification of 10 the line becomes 1263 pixels
    // and starts 6 further left, and 1263 / 1.01 leads back to 1250. The caller frees the returned
    // block, and `area` describes it with packed lines.
    if (!raw || !eeprom || !area) return nullptr;
    const uint32_t bpp = bytesPerPixel(rawInfo);
    const int h = side ? eeprom->backMainMag : eeprom->frontMainMag;
    const uint32_t g = uint32_t(std::ceil((1 + h / 1000.0) * rawInfo.width));
    *area = rawInfo;
    area->width = g;
    area->bytesPerLine = g * bpp;
    auto* out = static_cast<uint8_t*>(std::calloc(std::max<size_t>(size_t(g) * bpp * rawInfo.length, 1), 1));
    if (!out) return nullptr;
    const int b = side ? eeprom->backMainOffset : eeprom->frontMainOffset;
    int left;
    // The stored offset counts 600-dpi pixels and is scaled to the raw resolution: 40 becomes 10
    // up to 150 dpi, 15 up to 225, 20 up to 300 and stays 40 above.
    const uint16_t x = rawInfo.xResolution;
    if (x <= 150)
        left = b >> 2;
    else if (x <= 225)
        left = trunc32(b * 225.0 / 600.0);
    else if (x <= 300)
        left = b >> 1;
    else
        left = b;
    const int off = left - trunc32(double(h) * rawInfo.width / 2000.0);
    const int last = int(rawInfo.width) - 1;
    for (uint32_t y = 0; y < rawInfo.length; ++y) {
        const uint8_t* src = raw + size_t(y) * rawInfo.bytesPerLine;
        uint8_t* dst = out + size_t(y) * g * bpp;
        for (uint32_t k = 0; k < g; ++k) {
            // Positions outside the raw line repeat its first or last pixel, so the widened
            // margins never read beyond the line.
            const int from = std::clamp(off + int(k), 0, std::max(last, 0));
            std::memcpy(dst + k * bpp, src + size_t(from) * bpp, bpp);
        }
    }
    return out;
}

// Bilinear resampling: the maps give, for each target pixel, its position in the source. At x =
// 1.25 on a whole row the result is 0.75 of column 1 plus 0.25 of column 2, with the fraction cut
// off. Both maps need target width * length entries, and positions must not be negative. The
// caller frees the result; null means a bad argument or no memory.
uint8_t* FirmImage::RemapImg(const uint8_t* source, _quillon_image_info s, const float* xMap,
                             const float* yMap, _quillon_image_info t) {
    if (!source || !xMap || !yMap || s.width < 1 || s.length < 1 || t.width < 1 || t.length < 1 ||
        s.bytesPerLine < 1 || t.bytesPerLine < 1)
        return nullptr;
    auto* out = static_cast<uint8_t*>(std::calloc(size_t(t.length) * t.bytesPerLine, 1));
    if (!out) return nullptr;
    const int channels = s.colourMode == 2 ? 1 : 3;
    const int lastColumn = int(s.width) - 1, lastRow = int(s.length) - 1;
    for (uint32_t i = 0; i < t.length; ++i)
        for (uint32_t j = 0; j < t.width; ++j) {
            const float y = yMap[size_t(i) * t.width + j], x = xMap[size_t(i) * t.width + j];
            const int m = int(std::trunc(y)), o = int(std::trunc(x));
            const float fy = y - float(m), fx = x - float(o);
            const struct {
                int row, column;
                float a, b;
            } n[4] = {{m, o, 1 - fy, 1 - fx},
                      {m, o + 1, 1 - fy, fx},
                      {m + 1, o, fy, 1 - fx},
                      {m + 1, o + 1, fy, fx}};
            for (int c = 0; c < channels; ++c) {
                float sum = 0;
                for (const auto& q : n) {
                    // Neighbours with practically no weight are skipped, and the rest are clamped
                    // to the image, so a position on the last row or column uses that edge again.
                    if (!(q.a > 0.000001f && q.b > 0.000001f)) continue;
                    const int row = std::clamp(q.row, 0, lastRow),
                              column = std::clamp(q.column, 0, lastColumn);
                    sum += q.a * q.b * source[size_t(row) * s.bytesPerLine + size_t(column) * channels + c];
                }
                out[size_t(i) * t.bytesPerLine + size_t(j) * channels + c] =
                    uint8_t(std::min(255.0f, std::trunc(sum)));
            }
        }
    return out;
}

// ---- the strip ------------------------------------------------------------------------------------------

int FirmImage::CreateJpegStream(int side, const uint8_t* lines, const Wren_CONTROL_PARA* control,
                                _quillon_image_info* local, _quillon_image_info* step,
                                _quillon_image_info* page, bool last, const Quillon_SEND_JPEGQ_DATA* tables,
                                uint32_t* jpegLength) {
    *jpegLength = 0;
    uint32_t stripLines = 0, mode = 0;
    if (step->yOffset == 0) {
        page->length = RoundLines(page->length, true);
        // A converter can be left over from a page that ended early, for instance by a cancel, and
        // is ended before the new page gets its own.
        if (m_converter[side]) {
            int32_t error = 0;
            fiJpgConvTerm(m_converter[side], &error);
            m_converter[side] = nullptr;
        }
        FIJPGCONV_PARAM p;
        p.qualityLevel = control->bytes[2];
        if (p.qualityLevel == 8 && tables) {
            const uint8_t* b = tables->bytes;
            const uint16_t first = uint16_t(b[4] | b[5] << 8), second = uint16_t(b[6] | b[7] << 8);
            p.luminance = b + 10;
            p.luminanceLength = first;
            p.chrominance = b + 10 + first;
            p.chrominanceLength = second;
        }
        int32_t error = 0;
        m_converter[side] = fiJpgConvInit(&p, 1, &error);
        if (!m_converter[side]) return error == kJpgConvNoMemory ? kFirmNoMemory : kFirmFailed;
        // Without this check the subtraction below would wrap round to a huge line count.
        if (local->length == 0) return kFirmFailed;
        stripLines = local->length - 1;
        mode = last ? kJpgStripWhole : kJpgStripFirst;
        if (last) stripLines = RoundLines(stripLines, true);
    } else {
        if (local->length < 2) return kFirmFailed;
        if (!last) {
            // A middle strip of 66 lines gives 64. ExecImageProc releases raw lines for the full
            // requested count, so outside the Finch, step lengths for JPEG should be multiples of
            // 8, or lines would be lost between strips.
            stripLines = m_bFinch ? local->length - 2 : (local->length - 2) / 8 * 8;
            mode = kJpgStripMiddle;
        } else {
            stripLines = RoundLines(local->length - 2, true);
            mode = kJpgStripLast;
        }
    }
    // The side's buffer grows to hold the strip, never shrinks.
    const uint32_t need = step->width * std::max(stripLines, step->length) * 3 + 4096;
    if (m_jpegCapacity[side] < need) {
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated, and m_jpeg must go on owning it.
        auto* grown = static_cast<uint8_t*>(std::realloc(m_jpeg[side], need));
        if (!grown) return kFirmNoMemory;
        m_jpeg[side] = grown;
        m_jpegCapacity[side] = need;
    }
    // Reports the number of lines really encoded back to the caller, which may be fewer than it
    // asked for.
    step->length = stripLines;
    if (!m_converter[side]) return kFirmFailed;
    const JpgRect rect{0, 0, int32_t(std::max(stripLines, 1u)), int32_t(local->width)};
    uint32_t written = 0;
    int32_t error = 0;
    if (!fiJpgConvExec(m_converter[side], page->length, local->width, stripLines, mode, lines, rect,
                       m_jpeg[side], m_jpegCapacity[side], &written, &error, nullptr, 0))
        return error == kJpgConvNoMemory || error == -5 ? kFirmNoMemory : kFirmFailed;
    if (mode == kJpgStripLast || mode == kJpgStripWhole) {
        int32_t ignored = 0;
        fiJpgConvTerm(m_converter[side], &ignored);
        m_converter[side] = nullptr;
    }
    *jpegLength = written;
    return kFirmStripDone;
}

// Handles the end of the raw data. When the remaining lines still cover the strip, nothing
// changes; when they cover less, the strip is shortened; below four output lines the page is
// closed at once and ExecImageProc stops. If 100 raw lines are left at a factor of 2, e is 50, so
// a later strip wanting 66 lines with its overlap shrinks to 49, of which 47 are delivered.
int FirmImage::TransEndImage(int side, QVDevCtlWren_AutoBuffer* output, uint32_t bytes,
                             const _quillon_image_info& input, double h, _quillon_image_info* local,
                             _quillon_image_info* step, const Wren_CONTROL_PARA* control,
                             _quillon_image_info* page, const Quillon_SEND_JPEGQ_DATA* tables,
                             const uint8_t* raw) {
    (void)raw;
    const uint32_t e = uint32_t(std::trunc((bytes / input.bytesPerLine) / h));
    if (e >= local->length) return kFirmStripDone;
    if (e >= 4) {
        step->length = e - 3;
        local->length = e - 1;
        return kFirmStripDone;
    }
    step->length = local->length = 0;
    page->length = step->yOffset;
    const bool jpeg = control->bytes[1] & 0x80;
    uint32_t result = QV_BUF_OK;
    if (jpeg) {
        uint32_t length = 0;
        if (step->yOffset == 0) {
            // Nothing was delivered: the page is one white line.
            std::vector<uint8_t> white(size_t(std::max(step->width, 1u)) * 3, 0xFF);
            local->width = std::max(step->width, 1u);
            local->length = 2;
            if (CreateJpegStream(side, white.data(), control, local, step, page, true, tables, &length) != 0)
                return kFirmFailed;
        } else {
            // Two overlap lines and nothing between them: the strip count becomes 0, so this call
            // only closes the JPEG already begun.
            local->length = 2;
            const uint8_t none[3] = {0, 0, 0};
            if (CreateJpegStream(side, none, control, local, step, page, true, tables, &length) != 0)
                return kFirmFailed;
        }
        result = output->WriteBuffer(reinterpret_cast<const char*>(m_jpeg[side]), length, true);
    } else {
        const char none = 0;
        result = output->WriteBuffer(&none, 0, true);
    }
    // A cancelled write also counts as a finished page, since no more output is expected from this
    // side.
    return result == QV_BUF_OK || result == QV_BUF_CANCELLED ? kFirmPageFinished : kFirmFailed;
}

// `step` and `page` are both read and updated: `step` returns the lines delivered, `page` the
// corrected page length. A call handles one strip and blocks in the ring until its raw lines or
// the end of the data arrive. Apart from a page closed in TransEndImage, the output is written
// before the raw lines are released.
int FirmImage::ExecImageProc(int side, QVDevCtlWren_LoopBuffer* ring, _quillon_image_info* input,
                             const Wren_PARA_FROM_EEPROM* eeprom, QVDevCtlWren_AutoBuffer* output,
                             uint32_t count, _quillon_image_info* step, const Wren_CONTROL_PARA* control,
                             uint8_t unused, _quillon_image_info* page, const Quillon_SEND_JPEGQ_DATA* tables,
                             bool last) {
    (void)count, (void)unused;
    if (!input || !eeprom || !step || !ring || !output || !control || !page || side < 0 || side > 1 ||
        input->bytesPerLine == 0 || step->yResolution == 0 || step->xResolution == 0)
        return kFirmBadArgument;
    side &= 1;
    const bool jpeg = control->bytes[1] & 0x80;
    const double h = VerticalFactor(side, *input, *step, *eeprom);
    const double xf = HorizontalFactor(side, *input, *step, *eeprom);
    const uint32_t s = step->yOffset;
    _quillon_image_info local = *step;
    // Later strips also ask for the output line before them, and all strips for one after them.
    // These give the filter and the interpolation real neighbours at the seams and are dropped
    // before output.
    if (s > 0) {
        local.yOffset = s - 1;
        local.length = step->length + 2;
    } else {
        local.length = step->length + 1;
    }
    // The raw lines the strip's output lines reach, with one more for the interpolation.
    uint32_t rawLines = uint32_t(std::ceil(local.length * h)) + 1;
    const uint32_t bpl = input->bytesPerLine;
    const size_t slack = input->colourMode == 5 ? 33 : 11;
    auto* raw = static_cast<uint8_t*>(std::calloc(size_t(rawLines) * (bpl + slack), 1));
    if (!raw) return kFirmNoMemory;
    struct Free {
        uint8_t* p;
        ~Free() { std::free(p); }
    } freeRaw{raw};
    uint32_t got = 0;
    bool end = false;
    // The read leaves the bytes in the ring; only FinishReadBuf at the end consumes them. A
    // 64-line first strip at a factor of 2 needs 65 * 2 + 1 = 131 raw lines.
    const uint32_t rc =
        ring->ReadBuffer(reinterpret_cast<char*>(raw), rawLines * bpl, &got, &end, kBufWaitForever);
    if (rc == QV_BUF_CANCELLED) return kFirmCancelled;
    if (rc != QV_BUF_OK) return kFirmFailed;
    if (end) {
        const int t = TransEndImage(side, output, got, *input, h, &local, step, control, page, tables, raw);
        if (t == kFirmPageFinished) return kFirmPageFinished;
        if (t < 0) return kFirmFailed;
        rawLines = got / bpl;
        // The end of the data makes this the last strip, whatever the caller passed.
        last = true;
    } else if (got < rawLines * bpl) {
        return kFirmFailed;
    }
    if (rawLines == 0 || local.length < 2) return kFirmFailed;

    _quillon_image_info rawInfo = *input;
    rawInfo.colourMode = step->colourMode;
    rawInfo.length = rawLines;
    _quillon_image_info area;
    uint8_t* areaData = ExtractValidArea(side, raw, rawInfo, eeprom, &area);
    if (!areaData) return kFirmNoMemory;
    // Holds the address of the pointer rather than its value, because AdjustSAT_2 replaces the
    // buffer and the new one must be freed.
    struct FreeArea {
        uint8_t** p;
        ~FreeArea() { std::free(*p); }
    } freeArea{&areaData};
    const uint32_t bpp = bytesPerPixel(area);
    if (bpp == 3 && !AdjustSAT_2(&areaData, &area, side)) return kFirmNoMemory;

    uint32_t n = local.length;
    const uint32_t v = uint32_t(std::trunc(area.width / xf));
    if (v == 0) return kFirmFailed;
    std::vector<float> xMap(size_t(v) * n), yMap(size_t(v) * n);
    const double base = std::trunc(local.yOffset * h);
    double shift = 0;
    if (m_bFinch && input->xResolution == 300)
        shift = step->xResolution == 150 ? 0.5 : step->xResolution == 200 ? 0.7 : 0;
    for (uint32_t i = 0; i < n; ++i) {
        // The last strip may have fewer raw lines than its output lines reach, so positions stop
        // at the final row.
        const float y = std::min(float((local.yOffset + i) * h - base), float(area.length - 1));
        for (uint32_t x = 0; x < v; ++x) {
            xMap[size_t(i) * v + x] =
                shift ? float(std::min(x * xf + shift, double(area.width - 1))) : float(x * xf);
            yMap[size_t(i) * v + x] = y;
        }
    }
    _quillon_image_info target = area;
    target.width = v;
    target.length = n;
    target.bytesPerLine = v * bpp;
    uint8_t* remapped = RemapImg(areaData, area, xMap.data(), yMap.data(), target);
    if (!remapped) return kFirmNoMemory;
    struct FreeRemapped {
        uint8_t* p;
        ~FreeRemapped() { std::free(p); }
    } freeRemapped{remapped};

    // The other side finished first: this page is padded or cut to its length.
    const uint32_t f = FinalPageLength();
    uint32_t extra = 0;
    const uint32_t z = RoundLines(s == 0 ? n - 1 : n - 2, jpeg);
    const uint32_t p = s + z;
    if (f != 0) {
        if (p < f && last) extra = f - p;
        // Chosen so that `taken` becomes f - s: at s = 960 and f = 1000, n drops from 66 to 42 and
        // 40 lines remain.
        if (p > f) n = s > 0 ? f - s + 2 : f + 1;
    }

    // The requested window: the paper is fed centred in the scan width.
    const uint32_t left =
        m_bFinch
            ? (m_bOverScan ? 0 : uint32_t(std::trunc(step->xResolution * 1.68 / 25.4))) + step->xOffset
            : uint32_t(std::trunc(step->xResolution *
                                  ((kScanWidth - std::min(step->paperWidth, kScanWidth)) / 2.0) / 1200.0)) +
                  step->xOffset;
    const uint32_t outLine = step->bytesPerLine;
    const uint32_t firstLine = s == 0 ? 0 : 1;
    const uint32_t taken = n > firstLine + 1 ? n - firstLine - 1 : 0;
    const uint32_t linesOut = taken + extra;
    // Starts as zeros, so any part of the window that lies beyond the resampled line comes out
    // black.
    std::vector<uint8_t> lines(size_t(std::max(linesOut, 1u)) * outLine, 0);
    for (uint32_t i = 0; i < taken; ++i) {
        const uint8_t* from = remapped + size_t(firstLine + i) * target.bytesPerLine;
        const size_t start = size_t(left) * bpp;
        const size_t copy =
            start < target.bytesPerLine ? std::min<size_t>(outLine, target.bytesPerLine - start) : 0;
        if (copy) std::memcpy(lines.data() + size_t(i) * outLine, from + start, copy);
    }
    // Padding repeats the last delivered line.
    for (uint32_t i = 0; i < extra; ++i)
        std::memcpy(lines.data() + size_t(taken + i) * outLine,
                    taken ? lines.data() + size_t(taken - 1) * outLine : lines.data(), outLine);

    // Shortens the page to the lines that really came. This must precede CreateJpegStream, as a
    // page made of a single strip puts this length into its JPEG header.
    if (last) {
        if (s > 0 && s + n - 2 < page->length)
            page->length = s + extra + n - 2;
        else if (s == 0 && n <= page->length)
            page->length = extra + n - 1;
        page->length = RoundLines(page->length, jpeg);
    }

    if (jpeg) {
        local.length = n + extra;
        uint32_t length = 0;
        if (const int r =
                CreateJpegStream(side, lines.data(), control, &local, step, page, last, tables, &length);
            r != kFirmStripDone)
            return r;
        const uint32_t w = output->WriteBuffer(reinterpret_cast<const char*>(m_jpeg[side]), length, last);
        if (w == QV_BUF_CANCELLED) return kFirmCancelled;
        if (w != QV_BUF_OK) return kFirmFailed;
    } else {
        step->length = linesOut;
        const uint32_t w =
            output->WriteBuffer(reinterpret_cast<const char*>(lines.data()), linesOut * outLine, last);
        if (w == QV_BUF_CANCELLED) return kFirmCancelled;
        if (w != QV_BUF_OK) return kFirmFailed;
    }

    // Release the raw lines the next strip no longer reaches.
    uint32_t release;
    // Releases up to the raw line at which the next strip's overlap begins. At a factor of 2 the
    // first 64 lines release 126, and the next 64 release 254 - 126 = 128. Subtracting truncated
    // positions, instead of truncating each strip's length, keeps rounding errors from adding up
    // over the page.
    if (!last)
        release = s == 0 ? uint32_t(std::trunc((n - 2) * h))
                         : uint32_t(std::trunc((s + n - 3) * h) - std::trunc((s - 1) * h));
    else
        release = std::min(n, rawLines >= 2 ? rawLines - 2 : 0);
    if (ring->FinishReadBuf(release * bpl) != QV_BUF_OK) return kFirmFailed;
    return last ? kFirmPageFinished : kFirmStripDone;
}

} // namespace qv::device
