// Mono image library: row geometry, bit access, area copies, scaling and rotation, dilation and erosion,
// the largest connected component and the bounding box of the significant black pixels.
#include "ImageLibs.h"

#include <qv/bitmap/Label.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The leftmost pixel is the highest bit of its byte and a set bit is black: x = 10 reads bit 0x20
// of byte 1. Nothing is range-checked, so callers must keep x and y inside the buffer.
inline bool Bit(const uint8_t* p, int32_t rowBytes, int32_t x, int32_t y) {
    return (p[static_cast<std::ptrdiff_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}
// Changes one bit and keeps the other seven of the byte, using the same bit order as Bit.
inline void SetBit(uint8_t* p, int32_t rowBytes, int32_t x, int32_t y, bool black) {
    uint8_t& byte = p[static_cast<std::ptrdiff_t>(y) * rowBytes + x / 8];
    const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
    byte = black ? (byte | mask) : (byte & ~mask);
}
// A bit on the pixel's own row (`row` points at the row's first byte).
inline bool RowBit(const uint8_t* row, int32_t x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Splits a coordinate into a lower index and a fraction for interpolation. Plain truncation would
// round negatives towards zero, so they are shifted first: -0.3 gives index -1 and fraction 0.7.
// Zero and negative whole numbers give the index below with fraction 1, so -2 becomes -3 plus 1,
// which still puts the full weight on pixel -2.
inline void Sample(float f, int32_t* index, float* fraction) {
    *index = f > 0 ? static_cast<int32_t>(f) : static_cast<int32_t>(f - 1);
    *fraction = f - static_cast<float>(*index);
}

using NeighbourTest = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  int32_t);

// Whole-frame bounding box of the destination into the four outputs (left untouched when none).
void FrameBox(const uint8_t* dst, int32_t rowBytes, int32_t width, int32_t height, int32_t* left,
              int32_t* top, int32_t* right, int32_t* bottom) {
    // Corners are inclusive, hence the minus one. The return code is dropped, so callers of the
    // drawing functions get success even when no box was found; one that needs to tell must preset
    // the outputs.
    img_mono_yuko_ara(dst, rowBytes, 0, 0, width - 1, height - 1, left, top, right, bottom);
}

// Shared frame of the centred scale and rotation functions. The source area is first centred in a
// scratch image with the destination's geometry, then `decide` is asked for each drawn destination
// pixel, with coordinates relative to the centre. Working backwards from the destination leaves no
// holes when enlarging or turning. `size` must cover rowBytes times height, because both buffers
// are addressed with it.
template <typename Decide>
int32_t DrawAboutCentre(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, uint8_t* dst, int32_t rowBytes, int32_t width, int32_t height,
                        int32_t size, bool clear, Decide decide) {
    auto* work = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    // Fails before the destination has been touched.
    if (work == nullptr) return -1;
    // The loop below does not reach the last column and row. For width 9, cx is 4 and x runs from
    // -4 to 3, which draws columns 0 to 7. Without `clear`, undrawn pixels keep what the
    // destination held before.
    if (clear) std::memset(dst, 0, static_cast<size_t>(size));
    // The copy clears the scratch image itself, so the uninitialised memory from malloc is not a
    // problem.
    img_mono_data_copy(src, srcRowBytes, x1, y1, x2, y2, work, rowBytes, width, height, size);
    const int32_t cx = (width - 1) / 2, cy = (height - 1) / 2;
    if (width >= 3 && height >= 3)
        for (int32_t r = -cy; r < cy; ++r)
            for (int32_t x = -cx; x < cx; ++x)
                SetBit(dst, rowBytes, x + cx, r + cy, decide(work, x, r, cx, cy));
    std::free(work);
    return 0;
}

// Coverage of the four work bits around a sampling point; 0 outside the drawn range.
float Coverage(const uint8_t* work, int32_t rowBytes, float u, float v, int32_t cx, int32_t cy) {
    // Interpolates between four neighbouring bits. The coordinates are relative to the centre, as
    // handed out by DrawAboutCentre, and `rowBytes` is that of the scratch image.
    int32_t iu, iv;
    float du, dv;
    Sample(u, &iu, &du);
    Sample(v, &iv, &dv);
    // Keeping iu below cx means the right neighbour is at most column 2 * cx, which is still
    // inside the frame; the same holds for the lower neighbour.
    if (iu < -cx || iu >= cx || iv < -cy || iv >= cy) return 0;
    // In the names the first digit is the row offset and the second the column offset.
    const float b00 = Bit(work, rowBytes, cx + iu, cy + iv), b01 = Bit(work, rowBytes, cx + iu + 1, cy + iv);
    const float b10 = Bit(work, rowBytes, cx + iu, cy + iv + 1),
                b11 = Bit(work, rowBytes, cx + iu + 1, cy + iv + 1);
    // Each bit weighs more the closer it is. With both left bits black, both right bits white, du
    // = 0.25 and dv = 0.5, the result is 0.75 * 0.5 + 0.75 * 0.5 = 0.75.
    return (b10 * (1 - du) + b11 * du) * dv + (b00 * (1 - du) + b01 * du) * (1 - dv);
}

// Copies the area to the target position; `value` gives each destination bit (nullopt: left as it is).
template <typename Value>
void CopyToPosition(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint8_t* dst, int32_t dstRowBytes, int32_t targetX, int32_t targetY, Value value) {
    // The source corner (x1, y1) lands on the target position: with x1 = 10 and targetX = 3,
    // column 12 goes to column 5. Nothing is clipped, so the whole area must fit in the
    // destination from there.
    for (int32_t y = y1; y <= y2; ++y) {
        const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
        for (int32_t x = x1; x <= x2; ++x)
            if (const std::optional<bool> bit = value(row, srcRowBytes, x, y))
                SetBit(dst, dstRowBytes, targetX + x - x1, targetY + y - y1, *bit);
    }
}

// Runs a neighbourhood test over the image once per pass and keeps the pixels for which it is
// non-zero. The first pass reads the source area and moves it to (0, 0); later passes read the
// previous result. The frame must therefore be at least as large as the area.
int32_t Morphology(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   float passes, uint8_t* dst, int32_t rowBytes, int32_t width, int32_t height, int32_t size,
                   int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, NeighbourTest test) {
    // The fraction is dropped, so 2.9 means two passes. The first pass is unconditional, so zero
    // or a negative count still gives one.
    const auto n = static_cast<int32_t>(passes);
    uint8_t* other = nullptr;
    // A second buffer is needed only from two passes on, since a pass cannot overwrite the pixels
    // its own test still has to read.
    if (n > 1) {
        other = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
        if (other == nullptr) return -1;
    }
    std::memset(dst, 0, static_cast<size_t>(size));
    // The passes alternate between the two buffers so that the last lands in the destination.
    uint8_t* current = (n > 1 && n % 2 == 0) ? other : dst;
    // Here the edges handed to the test are those of the source area, so black pixels just outside
    // it have no influence.
    for (int32_t y = y1; y <= y2; ++y) {
        const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
        for (int32_t x = x1; x <= x2; ++x)
            if (test(row, srcRowBytes, x1, y1, x2, y2, x, y) != 0)
                SetBit(current, rowBytes, x - x1, y - y1, true);
    }
    // With n = 4 the results go to other, dst, other, dst; with n = 3 to dst, other, dst.
    for (int32_t pass = 1; pass < n; ++pass) {
        uint8_t* next = current == dst ? other : dst;
        // A pass sets only black bits, so leftovers from two passes earlier must be cleared first.
        std::memset(next, 0, static_cast<size_t>(size));
        // From the second pass on, the edges are those of the whole frame. If the frame is larger
        // than the area, expansion can spread past the area's right and lower sides, and
        // contraction starts to eat into them.
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = current + static_cast<std::ptrdiff_t>(y) * rowBytes;
            for (int32_t x = 0; x < width; ++x)
                if (test(row, rowBytes, 0, 0, width - 1, height - 1, x, y) != 0)
                    SetBit(next, rowBytes, x, y, true);
        }
        current = next;
    }
    // After a single pass this is a null pointer, which free accepts.
    std::free(other);
    FrameBox(dst, rowBytes, width, height, left, top, right, bottom);
    return 0;
}

} // namespace

// Rows are rounded up to a multiple of 16 bytes: 100 pixels need 13 bytes and get 16, 130 pixels
// need 17 and get 32.
int32_t img_mono_cal_imginf(const int32_t* width, const int32_t* height, int32_t* rowBytes, int32_t* size) {
    *rowBytes = ((*width + 7) / 8 + 15) / 16 * 16;
    *size = *rowBytes * *height;
    return 0;
}

// Mind the argument order: y comes before x here and in img_mono_set_value, the reverse of the
// internal helpers.
int32_t img_mono_get_value(const uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x) {
    return Bit(pixels, rowBytes, x, y) ? 1 : 0;
}

// Any non-zero flag gives black.
int32_t img_mono_set_value(uint8_t* pixels, int32_t rowBytes, int32_t y, int32_t x, int32_t flag) {
    SetBit(pixels, rowBytes, x, y, flag != 0);
    return 0;
}

namespace {

// Both corners are inclusive, and a reversed rectangle paints nothing. The rectangle is not
// clipped to the image.
void Paint(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool black) {
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            SetBit(pixels, rowBytes, x, y, black);
}

} // namespace

// Clears the bits, which makes the rectangle white. img_mono_maxlabel_onlyone_2 erases the smaller
// components with it.
int32_t img_mono_paint_siro(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2) {
    Paint(pixels, rowBytes, x1, y1, x2, y2, false);
    return 0;
}

// The counterpart of img_mono_paint_siro: sets the bits to black.
int32_t img_mono_paint_kuro(uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2) {
    Paint(pixels, rowBytes, x1, y1, x2, y2, true);
    return 0;
}

// Places the area in the middle of a cleared destination. The area must not be larger than the
// destination, since the position is not clipped.
int32_t img_mono_data_copy(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth, int32_t dstHeight,
                           int32_t dstSize) {
    // Clearing comes before the check for an empty area, so an empty area yields a white image. It
    // also allows the loop to set black bits only.
    std::memset(dst, 0, static_cast<size_t>(dstSize));
    if (y2 < y1) return 0;
    // For a destination 100 wide and an area 20 wide this is 49 - 9 = 40, so the area fills
    // columns 40 to 59.
    const int32_t col = (dstWidth - 1) / 2 - (x2 - x1) / 2;
    const int32_t row = (dstHeight - 1) / 2 - (y2 - y1) / 2;
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (Bit(src, srcRowBytes, x, y)) SetBit(dst, dstRowBytes, col + x - x1, row + y - y1, true);
    return 0;
}

// Opaque copy: white source pixels overwrite black ones in the destination. The target pointers
// are read and must not be null, while the unnamed parameters are ignored, so callers here pass
// zeros and nulls for them.
int32_t img_mono_data_copy_1(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                             int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*) {
    CopyToPosition(
        src, srcRowBytes, x1, y1, x2, y2, dst, dstRowBytes, *targetX, *targetY,
        [](const uint8_t* row, int32_t, int32_t x, int32_t) { return std::optional<bool>(RowBit(row, x)); });
    return 0;
}

// Overlay copy: only black pixels are written, so the destination shows through where the source
// is white.
int32_t img_mono_data_copy_2(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                             int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*) {
    CopyToPosition(src, srcRowBytes, x1, y1, x2, y2, dst, dstRowBytes, *targetX, *targetY,
                   [](const uint8_t* row, int32_t, int32_t x, int32_t) {
                       return RowBit(row, x) ? std::optional<bool>(true) : std::nullopt;
                   });
    return 0;
}

int32_t img_mono_data_copy_11(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, float, float, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t,
                              int32_t, const int32_t* targetX, const int32_t* targetY, int32_t*, int32_t*) {
    CopyToPosition(src, srcRowBytes, x1, y1, x2, y2, dst, dstRowBytes, *targetX, *targetY,
                   [&](const uint8_t* row, int32_t rowBytes, int32_t x, int32_t y) {
                       // A black pixel survives only with at least two black direct neighbours
                       // inside the area. Others are written as white, which drops isolated dots
                       // and also the end pixels of thin lines.
                       return std::optional<bool>(RowBit(row, x) &&
                                                  ok_kuro_4kin(row, rowBytes, x1, y1, x2, y2, x, y) != 0);
                   });
    return 0;
}

// Scales about the centre into a frame of fixed size, so whatever grows beyond the frame is lost.
// Undrawn edge pixels are not cleared, and they count in the bounding box.
int32_t img_mono_scale(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, float sx, float sy, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                       int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                       int32_t* bottom) {
    const int32_t err =
        DrawAboutCentre(src, srcRowBytes, x1, y1, x2, y2, dst, dstRowBytes, dstWidth, dstHeight, dstSize,
                        false, [&](const uint8_t* work, int32_t x, int32_t r, int32_t cx, int32_t cy) {
                            // Dividing by the scale finds the source point for a destination
                            // pixel: with sx = 2, offset 10 reads offset 5. Neither factor may be
                            // zero. The 0.45 limit leans towards black, so a point halfway between
                            // black and white turns black.
                            return Coverage(work, dstRowBytes, static_cast<float>(x) / sx,
                                            static_cast<float>(r) / sy, cx, cy) >= 0.45f;
                        });
    if (err == 0) FrameBox(dst, dstRowBytes, dstWidth, dstHeight, left, top, right, bottom);
    return err;
}

// Unlike img_mono_scale this works from the upper left corner and allocates an image of the scaled
// size. On success the caller owns *outPixels, which comes from calloc and must be released with
// free; on failure it is null.
int32_t img_mono_scale_1(const uint8_t* src, int32_t srcRowBytes, int32_t, int32_t, int32_t, int32_t x1,
                         int32_t y1, int32_t x2, int32_t y2, float sx, float sy, uint8_t** outPixels,
                         int32_t* outRowBytes, int32_t* outWidth, int32_t* outHeight, int32_t* outSize,
                         int32_t* ox1, int32_t* oy1, int32_t* ox2, int32_t* oy2) {
    *outPixels = nullptr;
    // The corners are inclusive, so columns 10 to 19 make a width of 10.
    const int32_t aw = x2 - x1 + 1, ah = y2 - y1 + 1;
    int32_t workRow, workSize;
    img_mono_cal_imginf(&aw, &ah, &workRow, &workSize);
    std::vector<uint8_t> work;
    try {
        // At least one byte is allocated, so the vector is not empty even if the computed size is
        // zero.
        work.assign(static_cast<size_t>(std::max(workSize, 1)), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int32_t zero = 0;
    // Moves the area to (0, 0) of its own buffer, so the sampling below can ignore x1 and y1.
    img_mono_data_copy_1(src, srcRowBytes, x1, y1, x2, y2, 0, 0, work.data(), workRow, 0, 0, 0, &zero, &zero,
                         nullptr, nullptr);
    // Truncates: a width of 101 at factor 1.5 gives 151.
    const auto W = static_cast<int32_t>(static_cast<double>(sx) * aw);
    const auto H = static_cast<int32_t>(static_cast<double>(sy) * ah);
    *ox1 = 0, *oy1 = 0, *ox2 = W - 1, *oy2 = H - 1;
    // Results under three pixels either way are refused. The box outputs have already been set by
    // then, but the size outputs have not.
    if (W < 3 || H < 3) return -1;
    img_mono_cal_imginf(&W, &H, outRowBytes, outSize);
    *outWidth = W, *outHeight = H;
    // The zeroed memory is an all-white image, so the loop has to write black pixels only.
    auto* out = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(*outSize), 1));
    if (out == nullptr) return -1;
    const uint8_t* w = work.data();
    for (int32_t j = 0; j < H; ++j) {
        const float fy = static_cast<float>(j) / sy;
        const auto J = static_cast<int32_t>(fy);
        for (int32_t k = 0; k < W; ++k) {
            const float fx = static_cast<float>(k) / sx;
            const auto K = static_cast<int32_t>(fx);
            bool black;
            // The last source column and row have no further neighbour to blend with, so the pixel
            // is taken as it is. With a width of 100 and sx = 2, k = 198 gives K = 99 and ends up
            // here.
            if (J >= y2 - y1 || K >= x2 - x1) {
                black = Bit(w, workRow, K, J);
            } else {
                const float du = fx - static_cast<float>(K), dv = fy - static_cast<float>(J);
                // The same weighting and limit as Coverage with img_mono_scale, but counted from
                // the corner; the indices cannot be negative, so plain truncation is enough.
                const float c =
                    (Bit(w, workRow, K, J + 1) * (1 - du) + Bit(w, workRow, K + 1, J + 1) * du) * dv +
                    (Bit(w, workRow, K, J) * (1 - du) + Bit(w, workRow, K + 1, J) * du) * (1 - dv);
                black = c >= 0.45f;
            }
            if (black) SetBit(out, *outRowBytes, k, j, true);
        }
    }
    *outPixels = out;
    return 0;
}

// Turns the area about the centre of the frame by an angle in degrees, with interpolation. The
// destination is cleared first, and points whose source lies outside the drawn range become white.
int32_t img_mono_rotation(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, float angle, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                          int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                          int32_t* bottom) {
    const double theta = angle * 3.141592 / 180;
    const auto s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    const int32_t err =
        DrawAboutCentre(src, srcRowBytes, x1, y1, x2, y2, dst, dstRowBytes, dstWidth, dstHeight, dstSize,
                        true, [&](const uint8_t* work, int32_t x, int32_t r, int32_t cx, int32_t cy) {
                            // Looks up the source point for each destination pixel. At 90 degrees,
                            // (1, 0) reads (0, 1), so what was below the centre appears to its
                            // right: with rows counted downwards, the content turns anticlockwise.
                            const float u = x * c - r * s, v = x * s + r * c;
                            return Coverage(work, dstRowBytes, u, v, cx, cy) >= 0.45f;
                        });
    if (err == 0) FrameBox(dst, dstRowBytes, dstWidth, dstHeight, left, top, right, bottom);
    return err;
}

// The same turn as img_mono_rotation, but each pixel takes the nearest source bit instead of a
// blend of four.
int32_t img_mono_rotation_1(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, float angle, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                            int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                            int32_t* bottom) {
    const double theta = angle * 3.141592 / 180;
    const auto s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
    const int32_t err = DrawAboutCentre(
        src, srcRowBytes, x1, y1, x2, y2, dst, dstRowBytes, dstWidth, dstHeight, dstSize, true,
        [&](const uint8_t* work, int32_t x, int32_t r, int32_t cx, int32_t cy) {
            const float u = x * c - r * s, v = x * s + r * c;
            int32_t iu, iv;
            float du, dv;
            Sample(u, &iu, &du);
            Sample(v, &iv, &dv);
            // The same limits as in Coverage; they keep the possible step to the next column or
            // row below inside the scratch image.
            if (iu < -cx || iu >= cx || iv < -cy || iv >= cy) return false;
            // A fraction above one half moves to the next pixel, and exactly one half stays. This
            // also corrects the whole negative numbers from Sample: -2 arrives as -3 with fraction
            // 1 and is stepped back to -2.
            return Bit(work, dstRowBytes, cx + iu + (du > 0.5f ? 1 : 0), cy + iv + (dv > 0.5f ? 1 : 0));
        });
    if (err == 0) FrameBox(dst, dstRowBytes, dstWidth, dstHeight, left, top, right, bottom);
    return err;
}

// Dilation test: 1 if the pixel or any of its eight neighbours inside the area is black. As in the
// other neighbour tests, `row` is the start of the pixel's own row, and rows above and below are
// reached through rowBytes.
int32_t ok_kuro_gain(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y) {
    for (int32_t dy = -1; dy <= 1; ++dy) {
        // Rows outside the area are skipped before they are read, as they may lie outside the
        // buffer.
        if (y + dy < y1 || y + dy > y2) continue;
        const uint8_t* r = row + static_cast<std::ptrdiff_t>(dy) * rowBytes;
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (x + dx >= x1 && x + dx <= x2 && RowBit(r, x + dx)) return 1;
    }
    return 0;
}

// Erosion test: a black pixel stays only if its four direct neighbours are black too. Diagonals
// are not looked at, whereas ok_kuro_gain does count them, so a contraction does not exactly undo
// an expansion.
int32_t ok_kuro_lose(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y) {
    // Neighbours beyond the area's edge count as black.
    if (!RowBit(row, x)) return 0;
    // The edge comparison must stay in front of the read, here and in the next three lines, so
    // that nothing beyond the area is accessed.
    if (x > x1 && !RowBit(row, x - 1)) return 0;
    if (x < x2 && !RowBit(row, x + 1)) return 0;
    if (y > y1 && !RowBit(row - rowBytes, x)) return 0;
    if (y < y2 && !RowBit(row + rowBytes, x)) return 0;
    return 1;
}

// Tells whether at least two of the four direct neighbours are black. The pixel itself is not
// tested, so callers combine this with RowBit. In a line one pixel thick, an inner pixel has two
// and passes, while an end pixel has one and fails.
int32_t ok_kuro_4kin(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y) {
    int count = 0;
    if (x > x1 && RowBit(row, x - 1)) ++count;
    if (x < x2 && RowBit(row, x + 1)) ++count;
    if (y > y1 && RowBit(row - rowBytes, x)) ++count;
    if (y < y2 && RowBit(row + rowBytes, x)) ++count;
    return count >= 2 ? 1 : 0;
}

// The wider variant: at least three of the eight surrounding pixels must be black. The pixel
// itself is left out of the count, and neighbours outside the area count as white.
int32_t ok_kuro_8kin(const uint8_t* row, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t x, int32_t y) {
    int count = 0;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        if (y + dy < y1 || y + dy > y2) continue;
        const uint8_t* r = row + static_cast<std::ptrdiff_t>(dy) * rowBytes;
        for (int32_t dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && x + dx >= x1 && x + dx <= x2 && RowBit(r, x + dx)) ++count;
    }
    return count >= 3 ? 1 : 0;
}

// Each pass blackens the pixels that touch a black one, diagonals included. The first pass tests
// only pixels inside the area, so a single pass does not grow beyond it.
int32_t img_mono_expand(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2, float passes, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                        int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                        int32_t* bottom) {
    return Morphology(src, srcRowBytes, x1, y1, x2, y2, passes, dst, dstRowBytes, dstWidth, dstHeight,
                      dstSize, left, top, right, bottom, ok_kuro_gain);
}

// Erodes by the given number of passes and delivers the area moved to (0, 0), together with its
// bounding box.
int32_t img_mono_contract_aa(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                             int32_t y2, float passes, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                             int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top, int32_t* right,
                             int32_t* bottom) {
    return Morphology(src, srcRowBytes, x1, y1, x2, y2, passes, dst, dstRowBytes, dstWidth, dstHeight,
                      dstSize, left, top, right, bottom, ok_kuro_lose);
}

// A single erosion that keeps the coordinates and reports no box. It starts from a full copy and
// clears the edge pixels, so both images need the same row length and size, and the buffers must
// not overlap.
int32_t img_mono_contract(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t, int32_t, int32_t size) {
    std::memcpy(dst, src, static_cast<size_t>(size));
    // Areas are walked from their own corner; only areas starting at (0, 0) are meaningful here.
    for (int32_t y = y1; y <= y2; ++y) {
        const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * srcRowBytes;
        for (int32_t x = x1; x <= x2; ++x) {
            // Shortcut for eight white pixels at once, taken only when the whole byte lies inside
            // the area. The loop's own increment supplies the eighth step.
            if (x % 8 == 0 && x + 7 <= x2 && row[x / 8] == 0) {
                x += 7;
                continue;
            }
            if (!RowBit(row, x)) continue;
            // Neighbours are read from the source, not from the copy, so pixels already cleared do
            // not cause further ones to go.
            const bool clear = (x > x1 && !RowBit(row, x - 1)) || (x < x2 && !RowBit(row, x + 1)) ||
                               (y > y1 && !RowBit(row - srcRowBytes, x)) ||
                               (y < y2 && !RowBit(row + srcRowBytes, x));
            if (clear) SetBit(dst, dstRowBytes, x, y, false);
        }
    }
    return 0;
}

// Works in place on `dst`; the unnamed source parameters are ignored. The four box pointers are
// input here: they give the inclusive area to label and are not updated. Returns the number of
// components found, or 0 if labelling fails or finds none.
int32_t img_mono_maxlabel_onlyone_2(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t* dst,
                                    int32_t dstRowBytes, int32_t dstWidth, int32_t dstHeight, int32_t dstSize,
                                    int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    ABITMAP bmp{dst, dstSize, 1, 0, dstWidth, dstHeight, dstRowBytes};
    // The area record takes width and height, so the inclusive corners are converted: 10 to 19
    // becomes 10.
    ARECT area{*left, *top, *right - *left + 1, *bottom - *top + 1};
    CLbl_data labels;
    if (lbl_main2(&bmp, &area, &labels) != 0 || labels.count <= 0 || labels.rects == nullptr) return 0;
    const auto count = static_cast<int32_t>(labels.count);
    if (count >= 2) {
        std::vector<const KRECT*> order;
        // The label rectangles are numbered from 1, so the loop runs up to and including the
        // count.
        for (int64_t i = 1; i <= labels.count; ++i)
            order.push_back(&labels.rects[i]);
        // Size means the area of the bounding box, not the number of black pixels: a sparse 10 by
        // 10 box (100) beats a solid 3 by 30 one (90). The 64-bit product avoids overflow.
        auto key = [](const KRECT* r) { return int64_t(r->x2 - r->x1 + 1) * int64_t(r->y2 - r->y1 + 1); };
        // The stable sort makes ties predictable: of equally large boxes the one with the lowest
        // label is kept.
        std::stable_sort(order.begin(), order.end(),
                         [&](const KRECT* a, const KRECT* b) { return key(a) > key(b); });
        // Starts at 1 because entry 0 is the largest and stays. The others are erased by their
        // whole rectangle.
        for (size_t i = 1; i < order.size(); ++i)
            img_mono_paint_siro(dst, dstRowBytes, order[i]->x1, order[i]->y1, order[i]->x2, order[i]->y2);
    }
    return count;
}

// Copies the area into a cleared destination and leaves the largest component there. On return the
// box outputs hold the requested area, not the box of the component that was kept.
int32_t img_mono_maxlabel_onlyone(const uint8_t* src, int32_t srcRowBytes, int32_t x1, int32_t y1, int32_t x2,
                                  int32_t y2, uint8_t* dst, int32_t dstRowBytes, int32_t dstWidth,
                                  int32_t dstHeight, int32_t dstSize, int32_t* left, int32_t* top,
                                  int32_t* right, int32_t* bottom) {
    std::memset(dst, 0, static_cast<size_t>(dstSize));
    *left = x1, *top = y1, *right = x2, *bottom = y2;
    // The target is (x1, y1) itself, so pixels keep their coordinates and the destination must be
    // large enough to reach x2 and y2.
    img_mono_data_copy_1(src, srcRowBytes, x1, y1, x2, y2, 0, 0, dst, dstRowBytes, 0, 0, 0, &x1, &y1, nullptr,
                         nullptr);
    return img_mono_maxlabel_onlyone_2(nullptr, 0, 0, 0, 0, 0, dst, dstRowBytes, dstWidth, dstHeight, dstSize,
                                       left, top, right, bottom);
}

// Finds the bounding box of black pixels that have at least two black direct neighbours, so stray
// dots do not widen it. Rows are narrowed from the top and bottom first, then columns within the
// rows that remain.
int32_t img_mono_yuko_ara(const uint8_t* pixels, int32_t rowBytes, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (y2 < y1) return -1;
    auto significant = [&](int32_t x, int32_t y) {
        const uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * rowBytes;
        return RowBit(row, x) && ok_kuro_4kin(row, rowBytes, x1, y1, x2, y2, x, y) != 0;
    };
    auto rowHas = [&](int32_t y) {
        for (int32_t x = x1; x <= x2; ++x)
            if (significant(x, y)) return true;
        return false;
    };
    int32_t t = y1;
    while (t <= y2 && !rowHas(t))
        ++t;
    // No significant pixel at all: the outputs keep their previous values.
    if (t > y2) return -1;
    int32_t b = y2;
    // Row t is known to qualify, so the search can stop there without testing it again.
    while (b > t && !rowHas(b))
        --b;
    // Starts with the limits crossed over, so the first hit sets both; row t guarantees at least
    // one.
    int32_t l = x2, r = x1;
    for (int32_t y = t; y <= b; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (significant(x, y)) l = std::min(l, x), r = std::max(r, x);
    *left = l, *top = t, *right = r, *bottom = b;
    // A box only one pixel wide or high also returns -1, although the outputs have been filled in.
    // A vertical line of three pixels is such a case: only its middle pixel is significant.
    return l < r && t < b ? 0 : -1;
}
