// Line cut-outs, their scaling and the placement of the network's window along a line.
#include "PatchPlace.h"

#include "ZarnLog.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace zarn {

namespace {

// The rectangle limited to a `width` × `height` image; false when nothing of it is inside.
bool Clamp(tagRECT& box, int64_t width, int64_t height) {
    // Right and bottom are inclusive, hence the -1. A box starting at column 120 of a 100 wide
    // image ends up with left 120 and right 99, which the final comparison rejects.
    box.left = std::max<int64_t>(box.left, 0);
    box.top = std::max<int64_t>(box.top, 0);
    box.right = std::min<int64_t>(box.right, width - 1);
    box.bottom = std::min<int64_t>(box.bottom, height - 1);
    return box.left <= box.right && box.top <= box.bottom;
}

// Null stands for an empty size as well as for failed memory, so a caller that must tell them
// apart has to look at the dimensions again.
uint8_t* Allocate(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return nullptr;
    uint8_t* out = new (std::nothrow) uint8_t[size_t(width) * size_t(height)];
    if (!out) ZarnLog(kLogError, "bad memory allocation");
    return out;
}

// Mode 0 placement: the qualifying component whose left edge is nearest to `target`.
void PlacePatch(uint8_t* image, int32_t width, int32_t height, int32_t target, int32_t& position) {
    // Setting the target first means that an early return or a line without a qualifying component
    // still leaves a defined position.
    position = target;
    if (!image || width <= 0 || height <= 0) return;
    // The window is 81 columns wide for 21 rows, scaled to the line's height: a 42 pixel high line
    // gives 162 columns.
    const int32_t patch = (81 * height) / 21;
    int64_t bestDistance = -1;
    for (const rect& box : ComponentBoxes(image, width, height)) {
        const int32_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
        // Specks are skipped, and so are components from which the window would run past the right
        // edge. At height 42 a component needs 7 columns and 14 rows, and a left edge below width
        // - 162.
        if (w < height / 6 || h < height / 3 || box.left + patch >= width) continue;
        const int64_t distance = std::llabs(int64_t(box.left) - target);
        // The strict comparison keeps the earlier component when two are equally near.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            position = box.left;
        }
    }
}

} // namespace

// `sourceStep` serves both as the row stride and as the width the box is limited to. A missing
// source or a box outside the image returns 0 with a null `out`, so the return value alone does
// not prove that there is an image.
int32_t ImgCrop(uint8_t*& out, int32_t& outWidth, int32_t& outHeight, const uint8_t* source,
                int32_t sourceStep, int32_t sourceHeight, tagRECT box, int32_t vertical) {
    out = nullptr;
    if (!source || !Clamp(box, sourceStep, sourceHeight)) {
        outWidth = outHeight = 0;
        return 0;
    }
    const int32_t cw = int32_t(box.right - box.left + 1), ch = int32_t(box.bottom - box.top + 1);
    if (vertical == 0) {
        outWidth = cw;
        outHeight = ch;
    } else if (vertical == 1) {
        outWidth = ch;
        outHeight = cw;
    }
    out = Allocate(outWidth, outHeight);
    // Only a null buffer with positive dimensions means that memory ran out.
    if (!out) return (outWidth > 0 && outHeight > 0) ? kPatchNoMemory : 0;
    if (vertical == 0) {
        for (int32_t r = 0; r < ch; ++r)
            std::copy_n(source + size_t(box.top + r) * size_t(sourceStep) + size_t(box.left), cw,
                        out + size_t(r) * size_t(cw));
    } else if (vertical == 1) {
        // Output row r is source column left + r read from the bottom up. A box 3 wide and 2 high
        // becomes 2 wide and 3 high, with its bottom left pixel first.
        for (int32_t r = 0; r < cw; ++r)
            for (int32_t k = 0; k < ch; ++k)
                out[size_t(r) * size_t(ch) + size_t(k)] =
                    source[size_t(box.bottom - k) * size_t(sourceStep) + size_t(box.left + r)];
    }
    return 0;
}

// The page is sampled directly, without cutting the box out first, so pixels just beyond the box
// can contribute to its last samples. A result of 0 comes with zero dimensions when the input is
// unusable.
float ResizeImgCrop(uint8_t*& out, int32_t& outWidth, int32_t& outHeight, const uint8_t* source,
                    int32_t sourceWidth, int32_t sourceHeight, tagRECT box, int32_t targetHeight,
                    int32_t vertical) {
    out = nullptr;
    if (!source || sourceWidth <= 0 || sourceHeight <= 0 || targetHeight <= 0 ||
        !Clamp(box, sourceWidth, sourceHeight)) {
        outWidth = outHeight = 0;
        return 0;
    }
    const int64_t cw = box.right - box.left + 1, ch = box.bottom - box.top + 1;
    float f = 0;
    outHeight = targetHeight;
    if (vertical == 0) {
        // One factor serves both directions and keeps the proportions: a box 300 wide and 40 high
        // scaled to 20 rows gives 0.5 and 150 columns.
        f = float(targetHeight) / float(ch);
        outWidth = int32_t(float(cw) * f);
    } else if (vertical == 1) {
        f = float(targetHeight) / float(cw);
        outWidth = int32_t(float(ch) * f);
    }
    // Truncation can reach 0 for a thin box: 1 column by 50 rows scaled to 20 rows gives 0.4,
    // which is raised to one column.
    if (outWidth <= 0) outWidth = 1;
    out = Allocate(outWidth, outHeight);
    if (!out) return 65535.0f;
    // The factor stays 0 when `vertical` is neither 0 nor 1. Returning a white image here also
    // keeps the division below from seeing 0.
    if (f == 0) {
        std::fill_n(out, size_t(outWidth) * size_t(outHeight), uint8_t(255));
        return f;
    }
    const float step = 1.0f / f;
    // Stopping two short of the size keeps the neighbour at +1 inside the image; for an image one
    // pixel wide or high the limit is 0 and `sample` repeats that pixel.
    const float maxX = float(std::max(sourceWidth - 2, 0)), maxY = float(std::max(sourceHeight - 2, 0));
    auto sample = [&](float x, float y) {
        const int x0 = int(x), y0 = int(y);
        const int x1 = std::min(x0 + 1, sourceWidth - 1), y1 = std::min(y0 + 1, sourceHeight - 1);
        const float dx = x - float(x0), dy = y - float(y0);
        const float w00 = (1 - dx) * (1 - dy), w10 = dx * (1 - dy), w01 = (1 - dx) * dy, w11 = dx * dy;
        const float v = w00 * source[size_t(y0) * size_t(sourceWidth) + size_t(x0)] +
                        w10 * source[size_t(y0) * size_t(sourceWidth) + size_t(x1)] +
                        w01 * source[size_t(y1) * size_t(sourceWidth) + size_t(x0)] +
                        w11 * source[size_t(y1) * size_t(sourceWidth) + size_t(x1)];
        // The weights add up to 1 only within rounding, so the division and the clamp keep the
        // value in range before it is cut to a byte.
        return uint8_t(std::clamp(v / (w00 + w10 + w01 + w11), 0.0f, 255.0f));
    };
    if (vertical == 0) {
        float y = float(box.top);
        for (int32_t r = 0; r < outHeight; ++r) {
            // The coordinate grows by repeated addition, so it is limited again before each row is
            // read. At factor 0.5 the step is 2 and the rows read are top, top + 2, top + 4.
            y = std::clamp(y, 0.0f, maxY);
            float x = float(box.left);
            for (int32_t c = 0; c < outWidth; ++c) {
                x = std::clamp(x, 0.0f, maxX);
                out[size_t(r) * size_t(outWidth) + size_t(c)] = sample(x, y);
                x += step;
            }
            y += step;
        }
    } else {
        float x = float(box.left);
        for (int32_t r = 0; r < outHeight; ++r) {
            x = std::clamp(x, 0.0f, maxX);
            // Each output row starts at the bottom and walks up, while the rows advance to the
            // right; this is the same clockwise turn as in ImgCrop.
            float y = float(box.bottom);
            for (int32_t c = 0; c < outWidth; ++c) {
                y = std::clamp(y, 0.0f, maxY);
                out[size_t(r) * size_t(outWidth) + size_t(c)] = sample(x, y);
                y -= step;
            }
            x += step;
        }
    }
    return f;
}

// Mode 1 places the window as mode 0 does; no caller uses another placement.
void GetPatchPos(uint8_t* image, int32_t width, int32_t height, int32_t& position, int32_t) {
    // Half of the leftover width centres the window: width 400 and height 21 give (400 - 81) / 2 =
    // 159. On a line narrower than the window the target is negative, -10 for width 60, and it is
    // returned when no component qualifies.
    PlacePatch(image, width, height, (width - (81 * height) / 21) / 2, position);
}

// Subtracting half a window puts its middle, not its start, at a sixth of the line: 66 - 40 = 26
// for width 400 and height 21.
void GetPatchPos_left(uint8_t* image, int32_t width, int32_t height, int32_t& position, int32_t) {
    PlacePatch(image, width, height, width / 6 - (81 * height) / 42, position);
}

// The middle of the window goes to two thirds of the line, so the same 400 by 21 line gives 266 -
// 40 = 226.
void GetPatchPos_right(uint8_t* image, int32_t width, int32_t height, int32_t& position, int32_t) {
    PlacePatch(image, width, height, (2 * width) / 3 - (81 * height) / 42, position);
}

// The median height to width ratio and the mean squared distance from it decide. Ratios 3, 3.4 and
// 3.8 have median 3.4 and a spread of about 0.11, so the result is 3.4 / 1.7 = 2. A taller median
// tolerates a wider spread.
float checkratio(uint8_t* image, int32_t width, int32_t height) {
    if (!image || width <= 0 || height <= 0) return 1.0f;
    std::vector<float> ratios;
    for (const rect& box : ComponentBoxes(image, width, height)) {
        const int32_t w = box.right - box.left + 1, h = box.bottom - box.top + 1;
        if (w >= height / 8 && h >= height / 3) ratios.push_back(float(h) / float(w));
    }
    if (ratios.empty()) return 1.0f;
    std::sort(ratios.begin(), ratios.end());
    // For an even number of ratios this is the upper of the two middle ones.
    const float g = ratios[ratios.size() / 2];
    float v = 0;
    for (float r : ratios)
        v += (r - g) * (r - g);
    v /= float(ratios.size());
    if ((g > 2.0f && v < 1.2f) || (g > 3.2f && v < 2.0f)) return g / 1.7f;
    return 1.0f;
}

int32_t GetBaseLine(const uint8_t* grey, int32_t step, int32_t height, tagRECT in, tagRECT& out,
                    int32_t vertical) {
    // The input box is handed back unchanged when there is nothing to measure; once clamped, `out`
    // holds the clamped box, also if memory fails.
    out = in;
    if (!grey || (vertical != 0 && vertical != 1)) return 0;
    tagRECT box = in;
    if (!Clamp(box, step, height)) return 0;
    out = box;
    const bool rows = vertical == 0;
    const int64_t count = rows ? box.bottom - box.top + 1 : box.right - box.left + 1;
    std::vector<int64_t> ink;
    try {
        ink.assign(size_t(count), 0);
    } catch (const std::bad_alloc&) {
        ZarnLog(kLogError, "bad memory allocation");
        return kPatchNoMemory;
    }
    int64_t total = 0;
    for (int64_t y = box.top; y <= box.bottom; ++y)
        for (int64_t x = box.left; x <= box.right; ++x) {
            // Darkness is summed per row for horizontal text and per column for vertical text, so
            // the profile runs across the text direction.
            const int64_t v = 255 - grey[size_t(y) * size_t(step) + size_t(x)];
            ink[size_t(rows ? y - box.top : x - box.left)] += v;
            total += v;
        }
    const int64_t mean = total / count, g = count / 3;
    int64_t first = 0, last = count - 1;
    // Each side moves in past entries no darker than the mean, by at most g + 1 steps. With 30
    // rows g is 10, so 11 rows can go at either end and rows 11 to 18 are kept in any case.
    for (int64_t i = 0; i <= g && first < count - 1 && ink[size_t(first)] <= mean; ++i)
        ++first;
    for (int64_t i = 0; i <= g && last > 0 && ink[size_t(last)] <= mean; ++i)
        --last;
    if (rows) {
        out.top = box.top + first;
        out.bottom = box.top + last;
    } else {
        out.left = box.left + first;
        out.right = box.left + last;
    }
    return 0;
}

} // namespace zarn
