// Grey-level morphology by the van Herk / Gil-Werman scheme: per block of 2r + 1 samples a running
// extreme to each side of its centre, so the cost per pixel does not depend on the radius.
#include "GrayMorph.h"
#include "Frame.h"

#include <algorithm>
#include <cstring>

namespace dewarp {

// Replaces each pixel by the smallest or largest value within r samples of it. gray copies the
// image into a white padded buffer, runs a row pass, a column pass or both, and cuts the result
// out again; the wrappers only fix which extreme is taken. A pass copies each line into scratch
// memory and writes whole blocks starting at sample r, so samples at both ends stay untouched.
int erode_gray(bool minimum, const unsigned char* src, unsigned char* dst, int width, int height, int r,
               unsigned char* line, unsigned char* block, bool rowPass, const unsigned char* mask) {
    LibdewarpProfile profile("erode_gray");
    const int n = rowPass ? width : height, lines = rowPass ? height : width, w = 2 * r + 1;
    auto at = [&](int l, int i) { return rowPass ? size_t(l) * width + i : size_t(i) * width + l; };
    auto pick = [minimum](unsigned char a, unsigned char b) {
        return minimum ? std::min(a, b) : std::max(a, b);
    };
    unsigned char* left = block;              // left[k]: extreme of m - k .. m
    unsigned char* right = block + r * 2 + 1; // right[k]: extreme of m .. m + k (block holds 4r + 2 bytes)
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i)
            line[i] = src[at(l, i)];
        // Counts only blocks whose reads stay inside the line: n = 21 and r = 2 give 3, centred at
        // 4, 9 and 14, the last reading up to sample 18.
        const int blocks = (n - 2 * r) / w;
        for (int j = 0; j < blocks; ++j) {
            const int m = j * w + 2 * r;
            if (mask != nullptr && mask[at(l, m)] == 255) continue;
            left[0] = right[0] = line[m];
            for (int k = 1; k <= 2 * r; ++k) {
                left[k] = pick(left[k - 1], line[m - k]);
                right[k] = pick(right[k - 1], line[m + k]);
            }
            // The window around m - r + t runs from m - 2r + t to m + t and always contains m, so
            // one value from each side covers it.
            for (int t = 0; t <= 2 * r; ++t)
                dst[at(l, m - r + t)] = pick(left[2 * r - t], right[t]);
        }
    }
    return kDone;
}

int erode_gray_low(const unsigned char* src, unsigned char* dst, int width, int height, int r,
                   unsigned char* line, unsigned char* block, bool rowPass, const unsigned char* mask) {
    return erode_gray(true, src, dst, width, height, r, line, block, rowPass, mask);
}

int erode_gray_high(const unsigned char* src, unsigned char* dst, int width, int height, int r,
                    unsigned char* line, unsigned char* block, bool rowPass, const unsigned char* mask) {
    return erode_gray(false, src, dst, width, height, r, line, block, rowPass, mask);
}

int gray(bool minimum, const unsigned char* src, unsigned char* dst, int W, int H, int r, int type,
         const unsigned char* /*mask*/) {
    LibdewarpProfile profile("gray");
    if (src == nullptr || dst == nullptr || W <= 0 || H <= 0 || r <= 0 || type < 0 || type > 2)
        DEWARP_PARAM_ERROR();
    // The extra width lets whole blocks reach the last image pixel: W = 10 and r = 2 give pw = 21,
    // where a pass writes 2 to 16 and the image lies at 3 to 12.
    const int pw = W + 4 * r + 3, ph = H + 4 * r + 3;
    const int64_t area = int64_t(pw) * ph;
    LibDewarpHeapMemory first = DEWARP_HEAP(area), second = DEWARP_HEAP(area);
    LibDewarpHeapMemory line = DEWARP_HEAP(std::max(pw, ph)), block = DEWARP_HEAP(4 * int64_t(r) + 2);
    // White padding never changes a minimum but wins every maximum, so the latter whitens pixels
    // within r of the border.
    std::memset(first.data(), 255, size_t(area));
    std::memset(second.data(), 255, size_t(area));
    for (int y = 0; y < H; ++y)
        std::memcpy(first.data() + size_t(y + r + 1) * pw + r + 1, src + size_t(y) * W, size_t(W));
    unsigned char* result = second.data();
    if (type == 1 || type == 0)
        erode_gray(minimum, first.data(), second.data(), pw, ph, r, line.data(), block.data(), true, nullptr);
    if (type == 2)
        erode_gray(minimum, first.data(), second.data(), pw, ph, r, line.data(), block.data(), false,
                   nullptr);
    // A square window splits into rows, then columns of the row results; the padded source is free
    // to be overwritten by now.
    if (type == 0) {
        erode_gray(minimum, second.data(), first.data(), pw, ph, r, line.data(), block.data(), false,
                   nullptr);
        result = first.data();
    }
    // dst is first written here, after all of src was copied, so the two may be the same buffer.
    for (int y = 0; y < H; ++y)
        std::memcpy(dst + size_t(y) * W, result + size_t(y + r + 1) * pw + r + 1, size_t(W));
    return kDone;
}

int dilate_gray(const unsigned char* src, unsigned char* dst, int W, int H, int r, int type,
                const unsigned char* mask) {
    return gray(true, src, dst, W, H, r, type, mask);
}

int erode_gray(const unsigned char* src, unsigned char* dst, int W, int H, int r, int type,
               const unsigned char* mask) {
    return gray(false, src, dst, W, H, r, type, mask);
}

} // namespace dewarp
