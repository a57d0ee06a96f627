// The coarse corners: the photograph reduced to the target size, the book segmented from its mat, its
// edges added to the book, the mask read as four corners and mapped back to the full image.
#include "CornerSearch.h"
#include "Extract.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dewarp {

// Finds the four corners of a book on a reduced copy of the photograph. get_coarse_corner shrinks
// the picture, has it segmented into a mask, zeroes the mask at the strong edges get_binary_map
// marks, and reads the corners from the result. check_corner_valid judges them in working-image
// coordinates, before they are scaled to the full image. Its `valid` flag is the verdict: corners
// inside the frame with poor proportions still return kDone.
int check_corner_valid(const tagPOINT c[4], int width, int height, bool* valid) {
    LibdewarpProfile profile("check_corner_valid");
    *valid = true;
    for (int i = 0; i < 4; ++i)
        if (c[i].x < 0 || c[i].x >= width || c[i].y < 0 || c[i].y >= height) {
            *valid = false;
            return kInvalidCorners;
        }
    auto len = [&](int a, int b) { return int(EuclideanDistance(c[a], c[b])); };
    const int L = len(0, 2), R = len(1, 3), T = len(0, 1), B = len(2, 3);
    const double ratio = iniDouble("COARSE_CORNER_BOOKRATIO_MIN");
    if (!(double((R + L) / 2) / height > ratio && double((T + B) / 2) / width > ratio)) *valid = false;
    // Two zero sides are caught first, since 0/0 is NaN and its comparison would let them pass.
    if (std::max(L, R) == 0 ||
        double(std::min(L, R)) / std::max(L, R) < iniDouble("COARSE_CORNER_HRATIO_MIN"))
        *valid = false;
    return kDone;
}

// Writes 0 at strong edges and 255 elsewhere, because the gradient is inverted and flat ground
// lies near 255. The gradient's two-pixel border is 255 and so always reads as flat.
void get_binary_map(const unsigned char* image, int width, int height, bool colour, unsigned char* map) {
    LibdewarpProfile profile("get_binary_map");
    if (image == nullptr || map == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    const int64_t n = int64_t(width) * height;
    LibDewarpHeapMemory grey = DEWARP_HEAP(n), gradient = DEWARP_HEAP(n);
    if (colour)
        rgb2gray(image, grey.data(), width, height);
    else
        std::memcpy(grey.data(), image, size_t(n));
    cal_gray_gradient(width, height, grey.data(), gradient.data());
    int64_t hist[256] = {};
    for (int64_t i = 0; i < n; ++i)
        ++hist[gradient.data()[i]];
    int peak = 0;
    for (int v = 1; v < 256; ++v)
        if (peak == 0 || hist[v] > hist[peak]) peak = v;
    int threshold = peak;
    const int64_t limit = int64_t(iniDouble("COARSE_CORNER_GRAD_THRESH") * double(width) * double(height));
    // Walks down from the commonest level to the first one rarer than the limit. With peak 250,
    // limit 100 and counts of 500 at 249 and 80 at 248, the threshold is 248; if no level is that
    // rare, it stays at the peak.
    for (int k = peak; k >= 1; --k)
        if (hist[k] < limit) {
            threshold = k;
            break;
        }
    for (int64_t i = 0; i < n; ++i)
        map[i] = gradient.data()[i] >= threshold ? 255 : 0;
}

int get_coarse_corner(const unsigned char* image, int width, int height, bool colour, int targetSize,
                      tagPOINT corners[4], int background[3], bool maskOnly, bool /*unused*/) {
    LibdewarpProfile profile("get_coarse_corner");
    if (image == nullptr || corners == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    const float s = float(targetSize) / float(std::max(width, height));
    int w = width, h = height;
    // Only shrinks: 4000 x 3000 with target 800 becomes 800 x 600, while a smaller picture keeps
    // its size.
    if (s < 1) {
        w = int(float(width) * s);
        h = int(float(height) * s);
    }
    if (w < 50 || h < 50) return kImageTooSmall;
    // The working image is always a copy: the segmentation smooths it, and the caller's picture is
    // still to be searched at full size afterwards.
    const int bpp = colour ? 3 : 1;
    LibDewarpHeapMemory work = DEWARP_HEAP(int64_t(w) * h * bpp);
    scale_image(image, width, height, colour, work.data(), w, h);
    LibDewarpHeapMemory maskBuffer = DEWARP_HEAP(int64_t(w) * h);
    unsigned char* mask = maskBuffer.data();
    std::memset(mask, 0, size_t(w) * h);
    const int result = colour ? fastseg_rgb(work.data(), w, h, mask, background, false)
                              : fastseg_gray(work.data(), w, h, mask);
    // `corners` are left unwritten on this path.
    if (maskOnly) return result;
    LibDewarpHeapMemory edges = DEWARP_HEAP(int64_t(w) * h);
    get_binary_map(work.data(), w, h, colour, edges.data());
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
        if (edges.data()[i] == 0) mask[i] = 0;
    tagPOINT found[4] = {};
    refine_book_mask(mask, w, h, found);
    bool valid = false;
    // The return code can be dropped, as every failure also clears `valid`.
    check_corner_valid(found, w, h, &valid);
    if (!valid) DEWARP_THROW(kDetectionFailed, "invalid coarse corner");
    scale_points(w, h, width, height, found, 4);
    std::copy(found, found + 4, corners);
    return result;
}

} // namespace dewarp
