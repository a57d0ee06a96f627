/*
 * Prepares a page for the line search and scores the lines found on it.
 * texture_background_detection reduces and binarises the page, measures how busy the result is
 * and, above the limit, smooths the page and binarises it again. TextureAnalysis takes lines in
 * reduced coordinates, multiplies their boxes by the factor, cuts each one from the full page and
 * stores the detector's figures in the line itself. Nothing is kept between calls: buffers, factor
 * and loaded detector all pass through the caller.
 */
#include "Texture.h"

#include <cstdio>
#include <fstream>

#include "Binarization.h"
#include "PagePrep.h"
#include "PatchPlace.h"
#include "TryLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tryzarn {

namespace {

constexpr const char* kTexture = "texture_background_detection";

// The buffers come from malloc and end up with a caller who uses free(), so their owner here must
// call free() as well, not delete.
struct Freed {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, Freed>;

} // namespace

// Adding 749 rounds the division up, which brings the shorter side to 750 pixels or fewer unless
// the cap applies. A 2480 x 3508 page gives 3229 / 750 = 4, kept at 300 dpi and lowered to 3 at
// 200.
int32_t ReductionFactor(int32_t resolution, int32_t width, int32_t height) {
    const int32_t f = (std::min(width, height) + 749) / 750;
    return std::min(f, resolution > 200 ? 4 : 3);
}

// The comparison is strict, so a page exactly at the limit counts as plain.
bool IsTextured(float density) {
    return density > kTextureDensity;
}

int32_t texture_background_detection(uint8_t* page, uint8_t* working, int32_t W, int32_t H,
                                     int32_t resolution, int32_t rowBytes, int8_t* textured, int32_t* factor,
                                     uint8_t** reduced, uint8_t** binary) {
    *textured = 0;
    *reduced = *binary = nullptr;
    // A page with an empty side gives a factor of 0, and the divisions below need at least 1.
    const int32_t f = std::max(ReductionFactor(resolution, W, H), 1);
    *factor = f;
    const int32_t w = W / f, h = H / f;
    const size_t bytes = size_t(w) * size_t(h);
    // At least one byte is asked for, because malloc(0) may return null, which would be taken for
    // a lack of memory.
    Buffer G(static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1))));
    Buffer B(static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1))));
    // The buffers are handed over only at the very end, so on every error return their owners free
    // them and both outputs stay null.
    if (G == nullptr || B == nullptr) {
        TryLog(kLogError, "%s bad memory allocation", kTexture);
        return kTextureNoMemory;
    }
    zarn::img_decimate_integer_fast_padding(page, working, W, H, rowBytes, G.get(), w, h, false);
    if (zarn::AdaptiveSauvola_parallel(w, h, G.get(), B.get(), 15, 0.1, 64) != 0) {
        TryLog(kLogError, "%s bad memory allocation", kTexture);
        return kTextureNoMemory;
    }
    float density = 0;
    zarn::texture_background_detection_density(B.get(), nullptr, w, h, &density);
    TryLog(kLogSummary, "%s rate=%d density=%f", kTexture, f, double(density));
    if (IsTextured(density)) {
        *textured = 1;
        // The smoothed page goes back into the page buffer in rows of W bytes; its border keeps the
        // working copy's pixels.
        std::memcpy(page, working, size_t(W) * size_t(H));
        if (f == 4)
            zarn::smoothing_5(page, working, W, H);
        else
            zarn::smoothing(page, working, W, H);
        // The page's rows are now W bytes apart whatever `rowBytes` was, so W is the stride here;
        // the old one would skew a page with padded rows.
        zarn::img_decimate_integer_fast_padding(page, working, W, H, W, G.get(), w, h, false);
        int32_t params[zarn::kParamCount] = {};
        params[2] = 25;
        params[8] = 5;
        params[9] = 4;
        params[11] = 1;
        params[13] = 10;
        params[14] = 50;
        params[15] = 50;
        int32_t status[zarn::kStatusCount] = {};
        // The binarisation may use its input as scratch: the reduced page stays the caller's.
        std::vector<uint8_t> scratch;
        try {
            scratch.assign(G.get(), G.get() + bytes);
        } catch (const std::bad_alloc&) {
            // By this point the page already holds its smoothed copy and `textured` is 1, although
            // no buffer is handed out.
            TryLog(kLogError, "%s bad memory allocation", kTexture);
            return kTextureNoMemory;
        }
        // Height comes before width in this call, the reverse of the calls above. B is written
        // anew, replacing the first binarisation.
        zarn::TBinaryOrientation(scratch.data(), B.get(), h, w, 4, params, 7, status);
        // Negating as a byte leaves 0 alone and turns 1 into 255.
        for (size_t i = 0; i < bytes; ++i)
            B.get()[i] = uint8_t(-B.get()[i]);
    }
    *reduced = G.release();
    *binary = B.release();
    return 0;
}

// Adds up the darkness (255 minus the grey value) of each row, or of each column for direction 1,
// then looks inwards from both sides for the first one above the mean. `step` serves both as the
// distance between rows and as the page width for clipping.
int32_t GetCentLine(const uint8_t* page, int32_t step, int32_t height, const zarn::tagRECT& in,
                    zarn::tagRECT& out, int32_t direction) {
    if (direction != 0 && direction != 1) return -1;
    zarn::tagRECT box = in;
    box.left = std::max<int64_t>(box.left, 0);
    box.top = std::max<int64_t>(box.top, 0);
    box.right = std::min<int64_t>(box.right, step - 1);
    box.bottom = std::min<int64_t>(box.bottom, height - 1);
    // Only the two edges across the line are replaced later; the other two stay as given,
    // unclipped. A null page or a box wholly off the page returns the input box with status 0.
    out = in;
    if (page == nullptr || box.left > box.right || box.top > box.bottom) return 0;
    const bool columns = direction == 1;
    const int64_t start = columns ? box.left : box.top, end = columns ? box.right : box.bottom;
    const int64_t n = end - start + 1;
    std::vector<int64_t> profile;
    try {
        profile.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    int64_t total = 0;
    for (int64_t y = box.top; y <= box.bottom; ++y)
        for (int64_t x = box.left; x <= box.right; ++x) {
            const int64_t v = 255 - page[size_t(y) * size_t(step) + size_t(x)];
            profile[size_t((columns ? x : y) - start)] += v;
            total += v;
        }
    const int64_t mean = total / n, d = n / 6;
    // These edges hold when the search finds nothing. A box over rows 100 to 123 has n = 24 and d
    // = 4: rows 100 to 104 and 123 to 119 are tried, and failing those the band is 105 to 118.
    int64_t first = start + d + 1, last = end - d - 1;
    for (int64_t p = start; p <= start + d && p <= end; ++p)
        if (profile[size_t(p - start)] > mean) {
            first = p;
            break;
        }
    for (int64_t p = end; p >= end - d && p >= start; --p)
        if (profile[size_t(p - start)] > mean) {
            last = p;
            break;
        }
    if (columns) {
        out.left = first;
        out.right = last;
    } else {
        out.top = first;
        out.bottom = last;
    }
    return 0;
}

// Rows 40 to 59 are 20 thick and become 35 to 64. A thickness below 4 gives a quarter of 0, so
// only the clamping applies. Directions other than 1 are treated as rows.
zarn::tagRECT WidenAcross(zarn::tagRECT crop, int32_t W, int32_t H, int32_t direction) {
    if (direction == 1) {
        const int64_t q = (crop.right - crop.left + 1) / 4;
        crop.left = std::max<int64_t>(crop.left - q, 0);
        crop.right = std::min<int64_t>(crop.right + q, W - 1);
    } else {
        const int64_t q = (crop.bottom - crop.top + 1) / 4;
        crop.top = std::max<int64_t>(crop.top - q, 0);
        crop.bottom = std::min<int64_t>(crop.bottom + q, H - 1);
    }
    return crop;
}

int32_t TextureAnalysis(const zarn::STRONGCLASSIFIER& detector, const uint8_t* page, int32_t W, int32_t H,
                        zarn::TEXTLINE* const* lines, int32_t count, int32_t f, int32_t direction) {
    for (int32_t i = 0; i < count; ++i) {
        zarn::TEXTLINE& line = *lines[i];
        zarn::tagRECT crop{line.box.left * f, line.box.top * f, line.box.right * f, line.box.bottom * f};
        zarn::tagRECT centre{};
        // A direction other than 0 or 1 ends the run here at the first line; with no lines at all
        // the result is 0 whatever the direction.
        if (const int32_t s = tryzarn::GetCentLine(page, W, H, crop, centre, direction); s != 0) return s;
        crop = WidenAcross(crop, W, H, direction);
        uint8_t* cut = nullptr;
        int32_t w = 0, h = 0;
        const float scale = zarn::ResizeImgCrop(cut, w, h, page, W, H, crop, 18, direction);
        // Ownership is taken before the scale is checked, so the strip is released on the error
        // return as well as at the end of each round.
        const std::unique_ptr<uint8_t[]> hold(cut);
        // The scale and the error codes share one return value, hence the comparison with the
        // memory status as a float.
        if (scale < 0 || scale == float(zarn::kPatchNoMemory)) {
            TryLog(kLogError, "TextureAnalysis line %d cannot be cut", i);
            return -1;
        }
        int32_t windows = 0;
        float contrast = 0;
        const std::vector<zarn::TDWindow> results =
            cut != nullptr ? TryTextDetection(detector, cut, w, h, windows, contrast)
                           : std::vector<zarn::TDWindow>{};
        float sum = 0;
        int32_t strong = 0;
        for (const zarn::TDWindow& r : results) {
            sum += r.score;
            strong += r.score > 0.5f ? 1 : 0;
        }
        // The sum is divided by the detector's own window count, and a line without windows scores
        // 0 rather than dividing by zero. Scores 0.9, 0.6 and 0.3 with a count of 3 give a mean of
        // 0.6 and 2 hits.
        line.textureScore = windows > 0 ? sum / float(windows) : 0.0f;
        line.textureHits = float(strong);
        line.textureCount = windows;
        line.textureValue = contrast;
    }
    return 0;
}

// Tries each split into bins 0 to t and t + 1 to 255 and keeps the one with the largest spread
// between the classes relative to the spread inside them. Ties keep the lowest t: 50 samples in
// bin 10 and 50 in bin 200 give an infinite criterion from 10 to 199, and the answer is 10.
int32_t GlobalOtsu_hist(double* histogram, double total) {
    // Written as a negation so that a NaN total is turned away too, before the histogram is
    // divided by it.
    if (!(total > 0)) return 0;
    for (int i = 0; i < 256; ++i)
        histogram[i] /= total;
    double best = -1e10;
    int32_t threshold = 0;
    double cumulative = 0;
    for (int t = 0; t <= 254; ++t) {
        cumulative += histogram[t];
        // Both weights are divisors below, so a split that leaves one class empty is passed over.
        // Bin 0 is not offered as a threshold, which leaves 0 free to mean that no split was
        // found.
        if (t == 0 || !(cumulative > 0 && cumulative < 1)) continue;
        const double w0 = cumulative, w1 = 1 - w0;
        double mu0 = 0, mu1 = 0;
        for (int i = 0; i <= t; ++i)
            mu0 += i * histogram[i];
        for (int i = t + 1; i < 256; ++i)
            mu1 += i * histogram[i];
        mu0 /= w0;
        mu1 /= w1;
        double q0 = 0, q1 = 0;
        for (int i = 0; i <= t; ++i)
            q0 += (i - mu0) * (i - mu0) * histogram[i];
        for (int i = t + 1; i < 256; ++i)
            q1 += (i - mu1) * (i - mu1) * histogram[i];
        q0 /= w0;
        q1 /= w1;
        // Two classes of one value each split the histogram best of all (an infinite criterion).
        const double criterion = w0 * w1 * (mu0 - mu1) * (mu0 - mu1) / (q1 * w1 + q0 * w0);
        if (criterion > best) {
            best = criterion;
            threshold = t;
        }
    }
    return threshold;
}

std::vector<zarn::TDWindow> TryTextDetection(const zarn::STRONGCLASSIFIER& model, const uint8_t* pixels,
                                             int32_t width, int32_t height, int32_t& count,
                                             float& meanContrast) {
    // The count is cleared first because callers divide by it. `meanContrast` is not touched for a
    // small strip, so the caller must set it beforehand, as TextureAnalysis does.
    count = 0;
    if (width < 5 || height < 5) {
        std::puts("!!!");
        return {};
    }
    return zarn::TextDetection(model, pixels, width, height, count, meanContrast);
}

std::unique_ptr<zarn::STRONGCLASSIFIER> TDInit(const std::string& folder) {
    // The stream only probes whether the file opens; the loader is given the folder and not this
    // stream.
    if (!std::ifstream(folder + "/model.dat", std::ios::binary)) return nullptr;
    return zarn::LoadTextDetector(folder);
}

} // namespace tryzarn
