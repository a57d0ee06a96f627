#pragma once

// Distortion correction of the overhead scanner. Towards the far end of the camera's sweep every scan
// line is imaged smaller, and the red, green and blue sensor lines look at slightly different lines
// of the page. A per-line table gives for each colour a horizontal source step (magnification) and a
// vertical source offset; the correction stage resamples each chunk of lines through it in integer
// fixed point. Also the plain bilinear remapping of the output stage.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv::device {

// The image record the pipeline's stages read and write.
struct KELVAIMG {
    uint8_t* pixels = nullptr;
    int32_t bitsPerSample = 8;
    int32_t width = 0; // pixels
    int32_t lines = 0;
    int32_t rowBytes = 0;
    int32_t size = 0; // bytes
    int32_t spare = 0;
    int32_t resolution = 300;
    int32_t xResolution = 300;
    int32_t yResolution = 300;
};

// floor(log2 n) for n = 1..16, 0 for n = 0: the shift a shift index selects.
extern const uint8_t g_ShiftBit[17];

// The built-in calibration of the camera optics, one row per scan line at 300 dpi: R, G, B line
// offsets, then R, G, B magnifications (source pixels per output pixel).
using GannetCorrectionRow = std::array<float, 6>;
const std::array<GannetCorrectionRow, 4700>& ImgCorrectionTable();

class GannetDistortion {
public:
    static constexpr int kLines = 4700;
    static constexpr int kMagnificationBits = 19;
    static constexpr int kOffsetBits = 12;

    // (Re)allocates the three magnification and the red and blue offset tables (green has none);
    // false when memory is short (the tables are then absent).
    bool Allocate();
    void Free();

    // Builds the tables from the distortion mode's source and the device's magnification adjustment
    // byte (bits 0 to 6 tenths of a percent, bit 7 the sign). Width and resolution do not change the
    // result.
    void MakeHorizonDistortionValue(int width, int resolution, uint8_t magnificationAdjustment);

    // Corrects one chunk of `in` into `out` (a pixel buffer of the input's size). Rows are computed
    // from 0 (first) or the correction's own margin up to the end (last) or that margin before it,
    // and never past the table's end. A colour whose source line falls outside the chunk leaves that
    // colour of the output row unwritten. False when a magnification table is missing or the records
    // do not fit.
    bool ImageCorrection6(const KELVAIMG& in, KELVAIMG& out, int shiftIndex, int linesDone, int passMargin,
                          int passLineLimit, bool first, bool last) const;
    bool ImageCorrection2(const KELVAIMG& in, KELVAIMG& out, int linesDone, int passMargin, int passLineLimit,
                          bool first, bool last) const {
        return ImageCorrection6(in, out, 0, linesDone, passMargin, passLineLimit, first, last);
    }

    // The context rows the correction needs at a resolution: 1 + the largest whole offset.
    int CorrectionMargin(int resolution) const;

    bool AnyTable() const;
    int32_t LineCount() const { return m_lineCount; }
    const int32_t* Magnification(int colour) const { return m_magnification[colour].get(); }
    const int32_t* Offset(int colour) const { return m_offset[colour].get(); }
    int32_t OffsetMin() const { return m_offsetRange[0]; }
    int32_t OffsetMax() const { return m_offsetRange[1]; }
    int32_t OffsetMagnitude() const { return m_offsetMagnitude; }
    int16_t Mode() const { return m_mode; }
    void SetMode(int16_t mode) { m_mode = mode; }
    double HorizontalMagnification() const { return m_horizontalMagnification; }
    double AfterMagnification() const { return m_afterMagnification; }
    float LargestMagnification() const { return m_largestMagnification; }
    // The percentage a magnification adjustment byte gives.
    static double AdjustmentPercent(uint8_t adjustment);

private:
    std::unique_ptr<int32_t[]> m_magnification[3];
    std::unique_ptr<int32_t[]> m_offset[3]; // green stays null
    int32_t m_lineCount = 0;
    int32_t m_offsetRange[2] = {0, 0};
    int32_t m_offsetMagnitude = 0;
    int16_t m_mode = 4;
    double m_horizontalMagnification = 0;
    double m_afterMagnification = 0;
    float m_largestMagnification = 1.0f;
};

// Image geometry for the remapping functions.
struct GannetRemapSize {
    int32_t width;
    int32_t height;
};
struct GannetRemapRect {
    int32_t x, y, width, height;
};

// Bilinear remapping: for destination pixel (x, y) the maps (float, row bytes given) hold the source
// position relative to the source rectangle's corner. Neighbours whose weight is at most 0.000001 are
// not read; positions outside the rectangle take its nearest edge. Sums are truncated. 0, or -50 for a
// null pointer or a size or row-byte count that is not positive.
int DoRemap_8u_C1R_Linear(const uint8_t* src, GannetRemapSize srcSize, int srcStep, GannetRemapRect srcRect,
                          const float* xMap, int xMapStep, const float* yMap, int yMapStep, uint8_t* dst,
                          int dstStep, GannetRemapSize dstSize);
int DoRemap_8u_C3R_Linear(const uint8_t* src, GannetRemapSize srcSize, int srcStep, GannetRemapRect srcRect,
                          const float* xMap, int xMapStep, const float* yMap, int yMapStep, uint8_t* dst,
                          int dstStep, GannetRemapSize dstSize);

// The line format of a remapped image: colour mode (2 grey, otherwise 24-bit colour), width, lines.
struct GannetRemapInfo {
    uint8_t colourMode = 5;
    int32_t width = 0;
    int32_t lines = 0;
    int32_t rowBytes = 0; // of the source; 0 means packed
};

// A new zero-filled image of the output's width x lines, remapped from `src` through maps of the
// output's size (row bytes = output width floats). Empty on failure.
std::vector<uint8_t> RemapImg(const uint8_t* src, const GannetRemapInfo& srcInfo, const float* xMap,
                              const float* yMap, const GannetRemapInfo& outInfo);

// A band cut from `src` and widened by a side's calibration: the width grows by the magnification
// byte (thousandths), the rows start at the offset byte (600 dpi pixels, scaled to `resolution`)
// less half the growth; pixels before the row's start repeat its first pixel, pixels after its end
// its last. The new band's width in pixels goes to `width`. Empty when memory is short.
std::vector<uint8_t> ExtractValidArea(const uint8_t* src, const GannetRemapInfo& info, int resolution,
                                      int8_t offset, int8_t magnification, int32_t* width);

} // namespace qv::device
