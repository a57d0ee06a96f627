// The book-correction editor's edge image: strokes bridged, then the inverted gradient, on four bands.
#include "BookGradient.h"
#include "Frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace dewarp {

// With height 10 the quarter is 2 and the bands are 0-2, 2-4, 4-6 and 6-10, ends excluded; under 4
// rows the first three are empty and the last takes the whole image.
void CGradient::bandRows(int band, int* first, int* end) const {
    const int quarter = iHeight / 4;
    *first = band * quarter;
    *end = band == 3 ? iHeight : (band + 1) * quarter;
}

template <class F> void CGradient::onBands(F&& work) {
    // Each band on a thread of its own; a band whose thread cannot be had runs here. A band's failure
    // is kept and raised once all have ended.
    Band args[4] = {{this, 0}, {this, 1}, {this, 2}, {this, 3}};
    // One slot per band, so the threads write without a lock. This array and args outlive the
    // threads because the joins come before the return.
    BookException* failures[4] = {};
    // Catches everything, because an exception that escapes a thread's function ends the program.
    const auto run = [&](int i) {
        try {
            work(&args[i]);
        } catch (BookException* e) {
            failures[i] = e;
        } catch (...) {
            failures[i] =
                new BookException(kDetectionFailed, "unexpected error ", __LINE__, __func__, __FILE__);
        }
    };
    std::vector<std::thread> threads;
    const bool threaded = iniInt("ENB_MLT_THR") == 1;
    for (int i = 0; i < 4; ++i) {
        if (threaded) {
            try {
                threads.emplace_back(run, i);
                continue;
            } catch (const std::system_error&) {
            }
        }
        run(i);
    }
    for (std::thread& t : threads)
        t.join();
    // The failure of the lowest-numbered band is thrown on; the others are freed here, since no
    // handler will receive them.
    BookException* first = nullptr;
    for (BookException* e : failures) {
        if (e == nullptr) continue;
        if (first == nullptr)
            first = e;
        else
            delete e;
    }
    if (first != nullptr) throw first;
}

void CGradient::ColorToGradient(unsigned char* gradient) {
    LibdewarpProfile profile("ColorToGradient");
    pbyGrad = gradient;
    if (gradient == nullptr || pbyColor == nullptr || iWidth < 1 || iHeight < 1) DEWARP_PARAM_ERROR();
    const size_t W = size_t(iWidth), H = size_t(iHeight);
    LibDewarpHeapMemory work = DEWARP_HEAP(int64_t(W * H * 3));
    std::memcpy(work.data(), pbyColor, W * H * 3);
    // The buffer belongs to the local `work`, so the member is cleared on both ways out and does
    // not outlast it.
    pbyWork = work.data();
    try {
        // Must finish on all bands before the gradient starts, which reads up to two rows into
        // neighbouring bands. onBands gives that order by joining its threads before it returns.
        RemoveDrawings();
        for (int row : {0, 1, iHeight - 2, iHeight - 1})
            if (row >= 0 && row < iHeight) std::memset(gradient + size_t(row) * W, 255, W);
        onBands(executeColorToGradient);
    } catch (...) {
        pbyWork = nullptr;
        throw;
    }
    pbyWork = nullptr;
}

void CGradient::RemoveDrawings() {
    LibdewarpProfile profile("RemoveDrawings");
    if (pbyWork == nullptr || iWidth < 1 || iHeight < 1) DEWARP_PARAM_ERROR();
    onBands(executeRemoveDrawings);
}

// A pixel is compared only with others in its own row, so the bands can rewrite the shared copy at
// once without touching each other's rows.
void CGradient::remove_drawing_impl(int band) {
    LibdewarpProfile profile("remove_drawing_impl");
    const double q = iniDouble("GRD_RMV_REG_RAT");
    const int T = iniInt("GRD_RMV_LIN_THR");
    // The limits keep x - 7 and x + 7 inside the row. Width 1000 with a ratio of 0.1 scans columns
    // 100 to 899.
    const int x1 = std::max(int(iWidth * q), 7), x2 = std::min(iWidth - 8, int(iWidth * (1 - q)));
    int first = 0, end = 0;
    bandRows(band, &first, &end);
    for (int y = first; y < end; ++y) {
        unsigned char* row = pbyWork + size_t(y) * size_t(iWidth) * 3;
        for (int x = x1; x < x2;) {
            const unsigned char* L = row + size_t(x - 7) * 3;
            const unsigned char* P = row + size_t(x) * 3;
            const unsigned char* R = row + size_t(x + 7) * 3;
            // All three channels must be darker than both side pixels by more than T: with T at
            // 20, left 200, centre 150 and right 190 pass, but a right of 165 fails.
            bool stroke = true;
            for (int c = 0; c < 3 && stroke; ++c)
                stroke = L[c] - P[c] > T && R[c] - P[c] > T;
            if (!stroke) {
                ++x;
                continue;
            }
            // A straight colour ramp from the pixel 7 to the left to the one 7 to the right.
            const unsigned char l[3] = {L[0], L[1], L[2]}, r[3] = {R[0], R[1], R[2]};
            for (int j = 0; j <= 14; ++j)
                for (int c = 0; c < 3; ++c)
                    row[size_t(x - 7 + j) * 3 + size_t(c)] = uint8_t(((14 - j) * l[c] + j * r[c]) / 14);
            // The ramp ends at x + 7, so the scan resumes on the first pixel it did not write.
            x += 8;
        }
    }
}

void CGradient::color_to_gradient_impl(int band) {
    LibdewarpProfile profile("color_to_gradient_impl");
    // The bands are shifted down two rows to meet without overlap between the white edge rows:
    // height 100 gives 2-27, 27-52, 52-77 and 77-98, ends excluded.
    const int quarter = iHeight / 4;
    const int first = std::max(band * quarter + 2, 2);
    const int end = std::min(band == 3 ? iHeight - 2 : (band + 1) * quarter + 2, iHeight - 2);
    const size_t W = size_t(iWidth);
    const auto I = [&](int x, int y, int c) {
        return int(pbyWork[(size_t(y) * W + size_t(x)) * 3 + size_t(c)]);
    };
    for (int y = first; y < end; ++y) {
        unsigned char* out = pbyGrad + size_t(y) * W;
        // The two columns at either end stay white, as do whole rows when the image is narrower
        // than 5.
        std::memset(out, 255, W);
        if (iWidth < 5) continue;
        for (int x = 2; x <= iWidth - 3; ++x) {
            int m = 0;
            for (int c = 0; c < 3; ++c) {
                // Two pixels against two differ by at most 510, so half the largest difference
                // fits a byte: 100 gives 205 and 510 gives 0.
                const int gx = I(x - 1, y, c) + I(x - 2, y, c) - I(x + 1, y, c) - I(x + 2, y, c);
                const int gy = I(x, y - 1, c) + I(x, y - 2, c) - I(x, y + 1, c) - I(x, y + 2, c);
                m = std::max({m, std::abs(gx), std::abs(gy)});
            }
            out[x] = uint8_t(255 - m / 2);
        }
    }
}

void* CGradient::executeRemoveDrawings(Band* arg) {
    arg->object->remove_drawing_impl(arg->band);
    return nullptr;
}

void* CGradient::executeColorToGradient(Band* arg) {
    arg->object->color_to_gradient_impl(arg->band);
    return nullptr;
}

void* CGradient::remove_drawings(CGradient* object, Band* arg) {
    object->remove_drawing_impl(arg->band);
    return nullptr;
}

void* CGradient::color_to_gradient(CGradient* object, Band* arg) {
    object->color_to_gradient_impl(arg->band);
    return nullptr;
}

void CGradient::ColorToGray(int width, int height, int stride, const unsigned char* colour,
                            unsigned char* grey) {
    LibdewarpProfile profile("ColorToGray");
    if (width <= 0 || height <= 0 || colour == nullptr || grey == nullptr || stride < 3 * width)
        DEWARP_PARAM_ERROR();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = colour + size_t(y) * size_t(stride) + size_t(x) * 3;
            grey[size_t(y) * size_t(width) + size_t(x)] = uint8_t((p[0] + p[1] + p[2]) / 3);
        }
}

// Two passes share one scratch image: smoothed down the columns for differences along the row,
// then smoothed along the rows for differences down the column. The darker result is kept at each
// pixel.
int CGradient::GrayToGradient(int width, int height, const unsigned char* grey, unsigned char* gradient) {
    LibdewarpProfile profile("GrayToGradient");
    if (width <= 0 || height <= 0 || grey == nullptr || gradient == nullptr) DEWARP_PARAM_ERROR();
    const size_t W = size_t(width), n = W * size_t(height);
    std::memset(gradient, 255, n);
    LibDewarpHeapMemory scratch = DEWARP_HEAP(int64_t(n));
    unsigned char* s = scratch.data();
    std::memcpy(s, grey, n);
    const auto G = [&](int x, int y) { return int(grey[size_t(y) * W + size_t(x)]); };
    const auto S = [&](int x, int y) { return int(s[size_t(y) * W + size_t(x)]); };
    // The weights sum to 512, so the shift by 9 keeps a flat 100 at 100. Reading grey, not s,
    // keeps smoothed values out of the neighbouring sums.
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 0; x < width; ++x)
            s[size_t(y) * W + size_t(x)] = uint8_t(
                (28 * (G(x, y - 2) + G(x, y + 2)) + 125 * (G(x, y - 1) + G(x, y + 1)) + 206 * G(x, y)) >> 9);
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            // 79 and 177 sum to 256: two pixels of 200 on the left and two of 100 on the right
            // give dx 100.
            const int dx = (79 * (S(x - 2, y) - S(x + 2, y)) + 177 * (S(x - 1, y) - S(x + 1, y))) >> 8;
            // Catches a thin line, where dx cancels out: 60 between two 200s gives -140, so the
            // pixel becomes 115.
            const int second = (2 * S(x, y) - S(x - 2, y) - S(x + 2, y)) >> 1;
            gradient[size_t(y) * W + size_t(x)] =
                uint8_t(std::clamp(255 - std::max(std::abs(dx), std::abs(second)), 0, 255));
        }
    std::memcpy(s, grey, n);
    // The first and last two rows are smoothed as well, because dy reads two rows up and down.
    for (int y = 0; y < height; ++y)
        for (int x = 2; x <= width - 3; ++x)
            s[size_t(y) * W + size_t(x)] = uint8_t(
                (28 * (G(x - 2, y) + G(x + 2, y)) + 125 * (G(x - 1, y) + G(x + 1, y)) + 206 * G(x, y)) >> 9);
    for (int y = 2; y <= height - 3; ++y)
        for (int x = 2; x <= width - 3; ++x) {
            const int dy = (79 * (S(x, y - 2) - S(x, y + 2)) + 177 * (S(x, y - 1) - S(x, y + 1))) >> 8;
            const int v = std::clamp(255 - std::abs(dy), 0, 255);
            unsigned char& d = gradient[size_t(y) * W + size_t(x)];
            if (v < d) d = uint8_t(v);
        }
    return kDone;
}

} // namespace dewarp
