// The page features for pairing: the single-page test, the binarisation with vertical repair, and the
// block DCT and colour features of the strips along both paper edges.
#include "Engine.h"

#include "Error64.h"
#include "Niblack.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sheetjoin {

namespace {

// Describes an image to NiblackDeltaGNoiseRemove, which takes a header and a pixel pointer as
// separate arguments. The value-initialised struct leaves the fields not set here at zero, so no
// colour table is passed on.
BITMAPINFO HeaderOf(const FYBMP& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<uint16_t>(image.Depth());
    info.bmiHeader.biSizeImage = static_cast<uint64_t>(image.stride) * static_cast<uint64_t>(image.height);
    return info;
}

// The 1-bit result of the binarisation as an image of its own (set bits are print).
void TakeBits(FYBMP1* out, const uint8_t* bits, int stride, int width, int height) {
    out->AllocMemory(width, height);
    // The two buffers may pad their rows differently. The shorter stride keeps the read and the
    // write inside their own rows, and each row start is computed from its own stride.
    const int rowBytes = std::min(stride, out->stride);
    for (int y = 0; y < height; ++y)
        std::memcpy(out->pixels + static_cast<int64_t>(y) * out->stride,
                    bits + static_cast<int64_t>(y) * stride, static_cast<size_t>(rowBytes));
}

// The square is clipped to the image, so parts outside add nothing. A square that overhangs gives
// a lower count, while CalculateDCT_Gray still compares it with the full square's area.
int64_t SetPixels(const FYBMP1& image, int x0, int y0, int size) {
    int64_t n = 0;
    for (int y = std::max(y0, 0); y < std::min(y0 + size, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + size, image.width); ++x)
            n += image.GetPixel(x, y);
    return n;
}

// One histogram bin. The key travels with its count because sorting destroys the link between
// array position and key. COLORDIST::qsortFunc casts its void pointers to this type, so only
// arrays of it may be sorted that way.
struct HISTENTRY {
    int32_t key;
    int32_t count;
};

} // namespace

// Sorts by descending count, ties by descending key: with 40 pixels each, key 7 comes before key
// 3. The tie rule is needed because qsort promises no order for equal elements and
// GetSmallGrayImage sets many bins to the same count. Counts are pixel numbers and never negative,
// so the subtraction cannot overflow.
int COLORDIST::qsortFunc(const void* a, const void* b) {
    const auto* p = static_cast<const HISTENTRY*>(a);
    const auto* q = static_cast<const HISTENTRY*>(b);
    if (q->count != p->count) return q->count - p->count;
    return q->key - p->key;
}

// Binarises the window x0..x1, y0..y1, both ends included, then repairs it vertically. Pixel (0,
// 0) of the result is pixel (x0, y0) of the page, so callers subtract x0 from page columns. The
// repair works on whole bytes, eight columns at a time. With fewer than three rows neither loop
// runs.
void SHEETJOIN::NiblackAndDiEr(FYBMP1* out, const FYBMP& image, int x0, int y0, int x1, int y1) {
    SJ_ERROR("NiblackAndDiEr", 0x0501);
    uint8_t* bits = nullptr;
    try {
        error.CheckNull(out);
        const BITMAPINFO info = HeaderOf(image);
        int32_t stride = 0;
        // The library's colour images hold red, green, blue.
        const int32_t result = NiblackDeltaGNoiseRemove(
            &info, image.pixels, NIBLACK_DELTAG_WINDOW_SIZE, NIBLACK_DELTAG_EDGE_SUU, &bits, &stride,
            static_cast<float>(NIBLACK_DELTAG_PARAMETER), static_cast<float>(NIBLACK_DELTAG_HEIKIN_NOUDOSA),
            static_cast<float>(NIBLACK_DELTAG_HEIKIN_EDGE_TSUYOSA), x0, y0, x1, y1, true);
        error.Throw(result != 0 || bits == nullptr, ERROR64::STATUS_BINARIZATION_FAILED, 0);
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        out->AllocMemory(w, h);
        const int rowBytes = std::min(stride, out->stride);
        // Gap closing: a clear pixel between set pixels above and below is set; rows 0 and h - 1 stay clear.
        for (int y = 1; y <= h - 2; ++y) {
            uint8_t* row = bits + static_cast<int64_t>(y) * stride;
            const uint8_t* above = row - stride;
            const uint8_t* below = row + stride;
            uint8_t* o = out->pixels + static_cast<int64_t>(y) * out->stride;
            for (int i = 0; i < rowBytes; ++i) {
                // Working in place does not let a closed gap run on downwards: a bit is closed
                // only where the bit below is already set, so the next row gains nothing from it.
                row[i] = static_cast<uint8_t>(row[i] | (above[i] & below[i]));
                o[i] = row[i];
            }
        }
        // Vertical spreading of strokes that end within two rows.
        const int s = out->stride;
        // The bounds keep row y - 2 at 0 or above and row y + 2 at h - 1 or below. Rows are
        // changed in place from top to bottom. A lone pixel in row 5 sets rows 4 and 6; at row 6
        // the spread to row 7 is blocked because row 4 is now set. Isolated strokes of one or two
        // rows thus become three rows thick, and strokes of three or more rows keep their height.
        for (int y = 2; y <= h - 3; ++y) {
            uint8_t* row = out->pixels + static_cast<int64_t>(y) * s;
            for (int i = 0; i < rowBytes; ++i) {
                row[i - s] = static_cast<uint8_t>(row[i - s] | (row[i] & ~row[i + 2 * s]));
                row[i + s] = static_cast<uint8_t>(row[i + s] | (row[i] & ~row[i - 2 * s]));
            }
        }
    } catch (...) {
        error.Unify();
    }
    // Unify is noexcept, so this line is reached after a failure as well. The pointer starts as
    // null, and freeing null does nothing.
    std::free(bits);
}

// Follows the paper edge down the strip and returns true when the binarised pixel on it has the
// same value in every row, so that nothing printed starts or stops there. CheckSinglePage needs
// true from both sides before it rejects a page.
bool SHEETJOIN::CheckSiglePageEach(const FYBMP& image, int x0, int x1, bool rightSide,
                                   const PAPEREDGEINFO& edges) {
    SJ_ERROR("CheckSiglePageEach", 0x0502);
    bool same = false;
    uint8_t* bits = nullptr;
    try {
        FYBMP1 strip;
        // A 1-bit page needs no binarisation and is wrapped at its full width, ignoring x0 and x1.
        // For other depths the strip holds just the columns x0 to x1.
        if (image.Depth() == 1) {
            strip.GenerateWrapper(image.width, image.height, image.stride, image.pixels);
        } else {
            const BITMAPINFO info = HeaderOf(image);
            int32_t stride = 0;
            const int32_t result = NiblackDeltaGNoiseRemove(&info, image.pixels, 7, 6, &bits, &stride, -0.1f,
                                                            8.0f, 8.0f, x0, 0, x1, image.height - 1, true);
            error.Throw(result != 0 || bits == nullptr, ERROR64::STATUS_BINARIZATION_FAILED, 0);
            TakeBits(&strip, bits, stride, x1 - x0 + 1, image.height);
        }
        const std::vector<int32_t>& edge = rightSide ? edges.vEdgeRight : edges.vEdgeLeft;
        same = true;
        // With fewer edge entries than rows the comparison is skipped and the side counts as
        // uniform.
        if (edge.size() >= static_cast<size_t>(strip.height)) {
            // Turns a page column into a strip column. The left strip must start at column 0 and
            // the right one must end at the last page column. With a page 1000 wide and a right
            // strip from 900 to 999, edge 950 becomes 100 - 1000 + 950 = 50. For a wrapped 1-bit
            // page the widths are equal and the column is unchanged.
            auto column = [&](int y) {
                const int x = rightSide ? strip.width - image.width + edge[static_cast<size_t>(y)]
                                        : edge[static_cast<size_t>(y)];
                // An edge outside the strip is a fault of the edge list: it decides nothing.
                error.Throw(x < 0 || x >= strip.width, ERROR64::STATUS_INVALID_ARGUMENT,
                            ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
                return x;
            };
            const int first = strip.height > 0 ? strip.GetPixel(column(0), 0) : 0;
            for (int y = 1; y < strip.height && same; ++y)
                same = strip.GetPixel(column(y), y) == first;
        }
        LogImage(strip, rightSide ? "CheckSiglePageEachRight" : "CheckSiglePageEachLeft");
    } catch (...) {
        // A failed test answers "not uniform", so a failure here cannot by itself lead
        // CheckSinglePage to raise the single-page status.
        same = false;
        error.Unify();
    }
    std::free(bits);
    return same;
}

// Tests the left side first and leaves as soon as one side shows a change along its edge. Two
// uniform sides raise STATUS_NOT_JOINABLE.
void SHEETJOIN::CheckSinglePage(const FYBMP& image, int dpi, const PAPEREDGEINFO& edges) {
    // No handler of its own: the raise ends the caller's step.
    ERROR64 error("CheckSinglePage", __LINE__);
    const int W = image.width;
    // The setting is in millimetres, and 25.4 mm make an inch: a setting of 10 at 300 dpi would
    // give floor(118.11) = 118 pixels.
    const int w = static_cast<int>(std::floor(dpi * WIDTH_TO_CHECK_EXISTENCE_OF_PRINT_ELEMENT / 25.4));
    int maxLeft = 0;
    for (int32_t x : edges.vEdgeLeft)
        maxLeft = std::max(maxLeft, x);
    // The strip runs from the page border to w columns past the innermost left edge position, so
    // even the most indented row has its edge inside it.
    if (!CheckSiglePageEach(image, 0, std::min(maxLeft + w, W - 1), false, edges)) return;
    int minRight = W;
    for (int32_t x : edges.vEdgeRight)
        minRight = std::min(minRight, x);
    const int n = w + W - minRight;
    // Rounds the strip width up to the next multiple of 7, the value CheckSiglePageEach passes as
    // window size. With W = 1000, minRight = 950 and w = 30, n is 80 and x0 is 1000 - 77 - 7 =
    // 916, a strip of 84 columns. On a narrow page x0 stops at 0 and the width need not be such a
    // multiple.
    const int x0 = std::max(0, W - 7 * (n / 7) - 7);
    if (CheckSiglePageEach(image, x0, W - 1, true, edges))
        error.Throw(ERROR64::STATUS_NOT_JOINABLE, ERROR64::Detail(ERROR64::DETAIL_SINGLE_PAGE));
}

// Needs page->dpi, page->paperEdge and page->heightSmallImage filled in beforehand;
// ExtractImageFeatureForConcat sets the last two. It then computes the block features of both
// edges and derives from their spread which side carries print.
void SHEETJOIN::ExtractImageFeatureForPairing(EACHPAGE* page, const FYBMP& image) {
    SJ_ERROR("ExtractImageFeatureForPairing", 0x0503);
    try {
        FYTIMER timer(L"ExtractImageFeatureForPairing");
        timer.Start();
        error.CheckNull(page);
        // For a page with two uniform edges this raises, and control goes to the handler before
        // any block feature is computed.
        CheckSinglePage(image, page->dpi, page->paperEdge);
        const int H = page->heightSmallImage;
        error.Throw(H <= 0 || image.height <= 0, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));
        // Rounds to the nearest column: a page of 1000 by 1500 with H = 400 gives 266.67, so 267.
        const int w =
            static_cast<int>(std::floor(image.width * (static_cast<double>(H) / image.height) + 0.5));
        PAPEREDGEINFO small;
        PAPEREDGEINFO::ContractForLREdge(&small.vEdgeLeft, w, H, page->paperEdge.vEdgeLeft, image.width);
        PAPEREDGEINFO::ContractForLREdge(&small.vEdgeRight, w, H, page->paperEdge.vEdgeRight, image.width);
        timer.Write(L"ContractForLREdge");
        IMAGEFEATURE& f = page->imageFeature;
        if (image.Depth() == 1) {
            // A page with fewer rows than the small image has no pairing features.
            error.Throw(image.height < H, ERROR64::STATUS_INVALID_ARGUMENT,
                        ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));
            int maxLeft = 0, minRight = image.width;
            for (int32_t x : small.vEdgeLeft)
                maxLeft = std::max(maxLeft, x);
            for (int32_t x : small.vEdgeRight)
                minRight = std::min(minRight, x);
            // Stays DCT_SIZE + 1 columns away from the innermost edge on both sides. With maxLeft
            // 10, minRight 260 and DCT_SIZE 8 it starts at 19 and is 260 - 16 - 10 - 2 = 232 wide,
            // ending just before column 251.
            const FYRECT skip{maxLeft + DCT_SIZE + 1, -1, minRight - 2 * DCT_SIZE - maxLeft - 2, -1};
            FYBMP8 grey;
            static_cast<const FYBMP1&>(image).BwToGray(&grey, w, H, &skip);
            timer.Write(L"BwToGray");
            CalculateDCT_Gray(&f.vdct2Left, &f.sigmaBiasLeft, &f.vdct2Right, &f.sigmaBiasRight,
                              &f.edgePixelCountDist, grey, small);
        } else {
            // The full-size page goes in together with the contracted edges; CalculateDCT_Gray
            // works out the scale between them itself.
            CalculateDCT_Gray(&f.vdct2Left, &f.sigmaBiasLeft, &f.vdct2Right, &f.sigmaBiasRight,
                              &f.edgePixelCountDist, image, small);
        }
        timer.Write(L"CalculateDCT_Gray");
        const double t = THRE_SIGMA_SIDE_WITH_SOME_DRAWINGS;
        // The sigma values are variances of the blocks' logarithmic DC power. Evenly filled
        // margins give about the same value in each block and so a small variance, while print
        // next to blank paper gives a large one.
        const bool left = f.sigmaBiasLeft >= t, right = f.sigmaBiasRight >= t;
        if (!left && !right) {
            f.cutoff = IMAGEFEATURE::SINGLE;
            LogText("ExtractImageFeatureForPairing SINGLE");
            // With merging switched on, a page with two quiet sides is not labelled SINGLE but
            // UNKNOWN, the same label as a page with two busy sides.
            if (MERGE_LEVEL != 0) {
                f.cutoff = IMAGEFEATURE::UNKNOWN;
                LogText("ExtractImageFeatureForPairing SINGLE -> UNKNOWN");
            }
        } else if (left && !right) {
            f.cutoff = IMAGEFEATURE::LEFT;
            LogText("ExtractImageFeatureForPairing LEFT");
        } else if (right && !left) {
            f.cutoff = IMAGEFEATURE::RIGHT;
            LogText("ExtractImageFeatureForPairing RIGHT");
        } else {
            f.cutoff = IMAGEFEATURE::UNKNOWN;
            LogText("ExtractImageFeatureForPairing UNKNOWN");
        }
        LogText("sigmaBiasLeft " + ToString(f.sigmaBiasLeft));
        LogText("sigmaBiasRight " + ToString(f.sigmaBiasRight));
        LogText("cutoff " + ToString(static_cast<int32_t>(f.cutoff)));
        auto hues = [&](std::string title, const std::vector<std::string>& list) {
            // Tested before the loop so that the string is not built when nothing will be logged.
            if (!TextLogOn()) return;
            for (size_t i = 0; i < list.size(); ++i)
                title += list[i] + "(" + ToString(static_cast<int64_t>(i)) + "),\n";
            LogText(title);
        };
        hues("edgePixelCountDist.left.vMajorHue \n", f.edgePixelCountDist.left.vMajorHue);
        LogText("edgePixelCountDist.left.vbWhiteBlock \n", f.edgePixelCountDist.left.vbWhiteBlock);
        hues("edgePixelCountDist.right.vMajorHue \n", f.edgePixelCountDist.right.vMajorHue);
        LogText("edgePixelCountDist.right.vbWhiteBlock \n", f.edgePixelCountDist.right.vbWhiteBlock);
    } catch (...) {
        error.Unify();
    }
}

// Walks down each paper edge in steps of DCT_BLOCK_STEP edge rows and turns the square next to it
// into one DCT2 record: entries 0 to n - 1 hold the ring profile, entry n the logarithmic DC
// power, and entry n + 1 the flag for a nearly blank or nearly full block. Each sigma receives the
// variance of the DC powers of its side.
void SHEETJOIN::CalculateDCT_Gray(std::vector<DCT2>* vdct2Left, double* sigmaBiasLeft,
                                  std::vector<DCT2>* vdct2Right, double* sigmaBiasRight,
                                  EDGEPIXELCOUNTDIST* dist, const FYBMP& image, const PAPEREDGEINFO& edges) {
    SJ_ERROR("CalculateDCT_Gray", 0x0504);
    try {
        // GetSmallGrayImage takes only 8 and 24 bits, so the pairing step converts 1-bit pages to
        // grey first.
        error.Throw(image.Depth() == 1, ERROR64::STATUS_IMAGE_FORMAT, 0);
        // Only the two transform sizes exist; a block step below 1 would never advance.
        error.Throw((DCT_SIZE != 8 && DCT_SIZE != 16) || DCT_BLOCK_STEP < 1, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_UNKNOWN_KEY));
        // Without the primitive library's transform there are no block features.
        error.Throw(BoundDdct() == nullptr, ERROR64::STATUS_FILE_OPEN_FAILED, 0);
        vdct2Left->clear();
        vdct2Right->clear();
        const size_t N = edges.vEdgeLeft.size();
        // Without left edge rows both record lists are left empty, and the sigma values and the
        // distribution keep what they held.
        if (N == 0) return;
        const int n = DCT_SIZE, s = DCT_BLOCK_STEP, m = PAPER_SHADOW_MARGIN_FOR_DCT;
        const int H = image.height, imageW = image.width;
        // Image rows per edge row: 3500 image rows and 700 edge entries give 5. Multiplying by g
        // turns edge columns, edge rows and block sizes into image pixels.
        const double g = static_cast<double>(H) / static_cast<double>(N);
        // Counts the blocks that fit completely: N = 100, n = 16, s = 8 gives 84 / 8 + 1 = 11, the
        // last covering edge rows 80 to 95. The test on N comes first because N - n is unsigned
        // and would wrap round for a short list.
        const int B = N >= static_cast<size_t>(n) ? static_cast<int>((N - n) / s + 1) : 0;
        const double r = THRE_DCT_WB_PIXEL_RATIO_FOR_VALID_BLOCK;
        double values[16][16];
        double* rows[16];
        for (int i = 0; i < 16; ++i)
            rows[i] = values[i];

        auto side = [&](bool right, COLORDIST* col, std::vector<DCT2>* out, double* sigma) {
            const std::vector<int32_t>& edge = right ? edges.vEdgeRight : edges.vEdgeLeft;
            int X = 0, x1 = 0;
            if (!right) {
                const int maxL = *std::max_element(edge.begin(), edge.end());
                x1 = static_cast<int>(maxL * g + 0.5) + static_cast<int>(n * g + 0.5) + m;
            } else {
                const int minR = *std::min_element(edge.begin(), edge.end());
                X = static_cast<int>(minR * g + 0.5) - (m + static_cast<int>(n * g + 0.5));
                x1 = imageW - 1;
            }
            // X is limited first because it is the lower bound for x1; std::clamp requires the
            // lower bound not to exceed the upper one.
            X = std::clamp(X, 0, imageW - 1);
            x1 = std::clamp(x1, X, imageW - 1);
            // Sized in advance, since the loop writes the entries by block index and hands
            // GetSmallGrayImage pointers into these vectors.
            col->vMajorHue.assign(static_cast<size_t>(B), std::string());
            col->vbWhiteBlock.assign(static_cast<size_t>(B), 0);
            col->vRectBlock.assign(static_cast<size_t>(B), FYRECT{});
            FYBMP1 strip;
            NiblackAndDiEr(&strip, image, X, 0, x1, H - 1);
            if ((DEBUG_FLAG & 2) != 0) col->bmp1Bin = strip;
            double sum = 0, squares = 0;
            int count = 0;
            const int size = static_cast<int>(n * g);
            for (int k = 0; k < B; ++k) {
                const size_t w = static_cast<size_t>(k) * static_cast<size_t>(s);
                // Takes the innermost edge position over the block's rows, the largest on the left
                // and the smallest on the right, so that a slanted or ragged edge does not bring
                // background into the square.
                int D = edge[0];
                for (size_t i = w; i < w + static_cast<size_t>(n); ++i)
                    D = right ? std::min(D, edge[i]) : std::max(D, edge[i]);
                // The square lies m pixels inside the edge. With g = 5, n = 8 and m = 10 its size
                // is 40: a left edge at 12 gives columns 70 to 109, a right edge at 300 gives 1450
                // to 1489.
                int x = right ? static_cast<int>(D * g) - (m + size) : static_cast<int>(D * g) + m;
                const int y = static_cast<int>(static_cast<double>(w) * g);
                // The square stays inside the page.
                x = std::clamp(x, 0, std::max(0, imageW - size));
                // The strip begins at page column X, hence x - X. The count is taken from the
                // repaired binarisation, not from the grey values.
                const int64_t T = SetPixels(strip, x - X, y, size);
                GetSmallGrayImage(rows, &col->vMajorHue[static_cast<size_t>(k)],
                                  &col->vbWhiteBlock[static_cast<size_t>(k)], image, x, y, size);
                col->vRectBlock[static_cast<size_t>(k)] = FYRECT{x, y, size, size};
                // The transform works in place through the row pointers, so the grey block written
                // by GetSmallGrayImage is replaced by its coefficients.
                if (n == 16)
                    ddct16x16s(1, rows);
                else
                    ddct8x8s(1, rows);
                // The rows of values are 16 doubles apart even when n is 8, whereas the two
                // functions below index their input as a * n + b without gaps.
                double flat[256];
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        flat[i * n + j] = values[i][j];
                double P = 0;
                GetPowerSpectrumNormalizeByPower(flat, n, &P);
                DCT2 record{};
                GetPowerByWaveLengthOfDCT(record.data(), static_cast<size_t>(n) * n * sizeof(double), flat,
                                          n);
                // Entries n and n + 1 must be written after GetPowerByWaveLengthOfDCT, which
                // zeroes the first n * n entries of the record.
                record[static_cast<size_t>(n)] = P;
                const double area = static_cast<double>(size) * size;
                // Marks blocks with too little or too much print. With a ratio of 0.02 and a size
                // of 40 the area is 1600, and the flag is set below 32 or above 1568 set pixels.
                record[static_cast<size_t>(n) + 1] = (T < r * area || T > (1 - r) * area) ? 1.0 : 0.0;
                out->push_back(record);
                // Running sums for the variance, taken as the mean of the squares minus the square
                // of the mean: powers 2 and 4 give 10 - 9 = 1.
                sum += P;
                squares += P * P;
                ++count;
            }
            *sigma = squares / count - (sum / count) * (sum / count);
        };
        side(false, &dist->left, vdct2Left, sigmaBiasLeft);
        if (edges.vEdgeRight.empty()) return;
        side(true, &dist->right, vdct2Right, sigmaBiasRight);
    } catch (...) {
        error.Unify();
    }
}

// Reduces one square of the page to an n by n grey block for the transform, a string describing
// its main colours, and a white flag. The square must lie completely inside the image.
void SHEETJOIN::GetSmallGrayImage(double** block, std::string* majorHue, int32_t* whiteBlock,
                                  const FYBMP& image, int x, int y, int size) {
    SJ_ERROR("GetSmallGrayImage", 0x0505);
    try {
        const int depth = image.Depth();
        error.Throw(depth != 8 && depth != 24, ERROR64::STATUS_IMAGE_FORMAT, 0);
        error.Throw(size <= 0 || x < 0 || y < 0 || x + size > image.width || y + size > image.height,
                    ERROR64::STATUS_INVALID_ARGUMENT, ERROR64::Detail(ERROR64::DETAIL_INDEX_RANGE));
        const int n = DCT_SIZE;
        const int64_t A = static_cast<int64_t>(size) * size;
        // Keys 0 to 35 are hues in steps of 10 degrees and keys 36 to 71 are brightness levels of
        // colourless pixels. Grey images use only keys 0 to 35, for brightness.
        HISTENTRY hist[72];
        int keys = 0;
        FYBMP8 small;
        double sumS = 0, sumV = 0;
        if (depth == 24) {
            const auto& colour = static_cast<const FYBMP24&>(image);
            FYBMP24 window;
            colour.GenerateWindow(&window, x, y, size, size);
            FYBMP8 grey;
            window.RgbToGray(&grey, 0.333, 0.333, 0.333);
            grey.ResizeImage(&small, n, n);
            keys = 72;
            for (int k = 0; k < keys; ++k)
                hist[k] = {k, 0};
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i) {
                    double h, sat, v;
                    window.GetHsv(&h, &sat, &v, i, j);
                    // Hue 47 gives 5.2, so key 5; hues from 355 up wrap round to key 0 together
                    // with those below 5. Weakly coloured or dark pixels are sorted by brightness
                    // instead. The small subtraction keeps v = 1 at key 71 instead of 72, and v =
                    // 0 still gives 36.
                    int key;
                    if (sat >= THRESHOLD_PAIRING_MIN_SATURATION_TO_USE_HUE &&
                        v >= THRESHOLD_PAIRING_MIN_VALUE_TO_USE_HUE)
                        key = (h >= 355 || (h >= 0 && h < 5)) ? 0 : static_cast<int>(h / 10 + 0.5);
                    else
                        key = 36 + static_cast<int>(36 * v - 0.00001);
                    ++hist[std::clamp(key, 0, 71)].count;
                    sumS += sat;
                    sumV += v;
                }
        } else {
            const auto& grey = static_cast<const FYBMP8&>(image);
            FYBMP8 window;
            grey.GenerateWindow(&window, x, y, size, size);
            window.ResizeImage(&small, n, n);
            keys = 36;
            for (int k = 0; k < keys; ++k)
                hist[k] = {k, 0};
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i) {
                    const int v = window.GetPixel(i, j);
                    // The divisor is 256 / 36, so value 255 falls into key 35, the last one in
                    // use.
                    ++hist[static_cast<int>(v / 7.111111111111111)].count;
                    sumV += v;
                }
        }
        // Bins holding less than 5 percent of the square are levelled to 1, empty ones too, so
        // that scattered pixels do not affect the order. The key then decides among them.
        for (int k = 0; k < keys; ++k)
            if (hist[k].count < 0.05 * static_cast<double>(A)) hist[k].count = 1;
        std::qsort(hist, static_cast<size_t>(keys), sizeof(HISTENTRY), COLORDIST::qsortFunc);
        majorHue->clear();
        for (int e = 0; e < 10 && e < keys; ++e) {
            // Whole tenths of the square become repeated characters. With A = 1600, 960 pixels of
            // key 3 give 9605 / 1600 = 6 and 400 of key 40 give 4005 / 1600 = 2, so the string is
            // "333333XX". The first bin with no full tenth ends the loop, as the later ones are no
            // larger. A lone 0xFF byte marks a square without a dominant bin.
            const int64_t v = (10 * static_cast<int64_t>(hist[e].count) + 5) / A;
            if (v < 1) {
                if (majorHue->empty()) majorHue->push_back(static_cast<char>(0xFF));
                break;
            }
            majorHue->append(static_cast<size_t>(v), static_cast<char>('0' + hist[e].key));
        }
        if (depth == 24)
            *whiteBlock = (sumS / static_cast<double>(A) <= THRE_MAX_SATURATION_TO_JUDGE_WHITE_BLOCK &&
                           sumV / static_cast<double>(A) >= THRE_MIN_VALUE_TO_JUDGE_WHITE_BLOCK)
                              ? 1
                              : 0;
        else
            *whiteBlock = sumV / static_cast<double>(A) >= THRE_MIN_VALUE_TO_JUDGE_WHITE_BLOCK ? 1 : 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                block[i][j] = small.GetPixel(j, i);
    } catch (...) {
        error.Unify();
    }
}

// Replaces each coefficient c by ln(c * c + 1), so 3 becomes ln 10 = 2.303, and scales the results
// to a sum of 1. The DC value is stored before the scaling because the absolute level is lost
// afterwards. The return value is the energy of the original coefficients. A block of zeros stays
// as it is.
double SHEETJOIN::GetPowerSpectrumNormalizeByPower(double* c, int n, double* dcLogPower) {
    double energy = 0, total = 0;
    const int count = n * n;
    for (int i = 0; i < count; ++i)
        if (c[i] != 0) {
            energy += c[i] * c[i];
            c[i] = std::log(c[i] * c[i] + 1);
        }
    for (int i = 0; i < count; ++i)
        total += c[i];
    *dcLogPower = c[0];
    if (total != 0)
        for (int i = 0; i < count; ++i)
            c[i] /= total;
    return energy;
}

// Condenses the n by n spectrum into n values by distance from the DC corner. The whole of
// byteCount is cleared in the profile, so the buffer must be that large, not just n doubles long;
// n may be at most 16.
void SHEETJOIN::GetPowerByWaveLengthOfDCT(double* profile, size_t byteCount, const double* c, int n) {
    double S[16] = {}, K[16] = {};
    auto R = [](int j) { return 1.414 * j; };
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const double v = c[a * n + b];
            const double d = std::sqrt(static_cast<double>(a * a + b * b));
            int i = 0;
            for (int j = 0; j <= n - 2; ++j)
                if (d < R(j + 1)) {
                    // Picks the nearer of the two ring radii around d, the outer one on a tie. For
                    // a = 1, b = 2, d is 2.236: 0.822 from ring 1 at 1.414 but 0.592 from ring 2
                    // at 2.828, so ring 2 takes it.
                    i = d - R(j) < R(j + 1) - d ? j : j + 1;
                    break;
                }
            S[i] += v;
            ++K[i];
            // The value is also added to both neighbouring rings, which smooths the profile. K
            // counts these additions too, so the later division gives a true mean per ring.
            if (i > 0) S[i - 1] += v, ++K[i - 1];
            if (i + 1 < n) S[i + 1] += v, ++K[i + 1];
        }
    double total = 0;
    for (int j = 0; j < n; ++j) {
        if (K[j] != 0) S[j] /= K[j];
        total += S[j];
    }
    for (int j = 0; j < n; ++j)
        S[j] /= total;
    std::memset(profile, 0, byteCount);
    for (int j = 0; j < n; ++j)
        profile[j] = S[j];
}

} // namespace sheetjoin

namespace sheetjoin {

// Prepares the features for joining at the seam, which is the left edge of a right page and the
// right edge of a left page. It also stores the small height and the detected paper edges in the
// page, which ExtractImageFeatureForPairing reads.
void SHEETJOIN::ExtractImageFeatureForConcat(EACHPAGE* page, const FYBMP& image, bool, bool isRightPage,
                                             int smallHeight) {
    SJ_ERROR("ExtractImageFeatureForConcat", 0x0506);
    try {
        FYTIMER timer(L"ExtractImageFeatureForConcat");
        timer.Start();
        error.CheckNull(page);
        const int W = image.width, H = smallHeight;
        error.Throw(H <= 0 || image.height <= 0, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));
        page->heightSmallImage = H;
        const int w = static_cast<int>(H * (static_cast<double>(W) / image.height));
        const int m = std::max({MAXLENGTH_OF_HORIZONTAL_LONG_STROKE, MAXLENGTH_OF_HORIZONTAL_LONG_BACKGROUND,
                                LENGTH_OF_TRACE_HORIZONTAL_LONG_BACKGROUND});
        const int strip = LONGLINE_OFFSET_TO_START_TRACE + 8 * m;
        // Both strip borders fall on multiples of 8 so that the 1-bit rows can be copied as whole
        // bytes. The left width is rounded up and the right start rounded down, so neither strip
        // gets narrower than required: w = 270 and strip = 50 give m8 = 56 and v = 216.
        const int m8 = 8 * ((strip + 7) / 8);
        const int v = 8 * ((w - strip) / 8);
        // Both seam strips must fit into the small image side by side.
        error.Throw(m < 0 || strip < 0 || v < m8, ERROR64::STATUS_INVALID_ARGUMENT,
                    ERROR64::Detail(ERROR64::DETAIL_SIZE_LIMITS));

        FYBMP24 smallColour;
        FYBMP8 grey;
        const int depth = image.Depth();
        if (depth == 1) {
            static_cast<const FYBMP1&>(image).BwToGray(&grey, w, H);
        } else if (depth == 8) {
            static_cast<const FYBMP8&>(image).ResizeImage(&grey, w, H);
        } else {
            static_cast<const FYBMP24&>(image).ResizeImage(&smallColour, w, H);
            smallColour.RgbToGray(&grey, 0.3, 0.3, 0.3);
        }
        timer.Write(L"Create Small size image");

        FYBMP1 left, right;
        NiblackAndDiEr(&left, grey, 0, 0, m8 - 1, H - 1);
        NiblackAndDiEr(&right, grey, v, 0, w - 1, H - 1);
        // NiblackAndDiEr handles its own failures, so a missing pixel buffer is tested for here
        // before the rows are copied.
        error.Throw(left.pixels == nullptr || right.pixels == nullptr, ERROR64::STATUS_BINARIZATION_FAILED,
                    0);
        // Made as wide as the whole small image so that strip pixels keep their columns and match
        // the contracted paper edges without an offset.
        FYBMP1 seams;
        seams.AllocMemory(w, H);
        for (int y = 0; y < H; ++y) {
            uint8_t* row = seams.pixels + static_cast<int64_t>(y) * seams.stride;
            std::memcpy(row, left.pixels + static_cast<int64_t>(y) * left.stride,
                        static_cast<size_t>(m8 / 8));
            std::memcpy(row + v / 8, right.pixels + static_cast<int64_t>(y) * right.stride,
                        static_cast<size_t>((w - v) / 8));
        }
        timer.Write(L"NiblackAndDiEr");

        // The edges are detected on the full-size page and only then contracted to the small size,
        // so the page keeps them at full resolution.
        DetectPaperEdge(&page->paperEdge, &image);
        PAPEREDGEINFO small;
        PAPEREDGEINFO::ContractForLREdge(&small.vEdgeLeft, w, H, page->paperEdge.vEdgeLeft, W);
        PAPEREDGEINFO::ContractForLREdge(&small.vEdgeRight, w, H, page->paperEdge.vEdgeRight, W);
        timer.Write(L"ContractForLREdge");

        const FYRECT interior{m8, -1, v - m8 + 2, -1};
        const FYBMP& orientImage = depth == 24 ? static_cast<const FYBMP&>(smallColour) : grey;
        const size_t s = isRightPage ? 0 : 1;
        std::vector<EDGEFEATURE> strokes, orientations;
        DetectHorizontalLongStroke(&strokes, seams, small, !isRightPage);
        DetectHorizontalEdgeOrientation(&orientations, orientImage,
                                        isRightPage ? small.vEdgeLeft : small.vEdgeRight, isRightPage,
                                        interior);
        std::vector<std::vector<EDGEFEATURE>>& lists = page->imageFeature.vvEdgeFeature;
        // The caller must have given vvEdgeFeature a list for this side; otherwise the features
        // just computed are dropped without an error.
        if (lists.size() <= s) return;
        std::vector<EDGEFEATURE>& out = lists[s];
        // There is one entry per stroke, preset to the default. Entries beyond the end of
        // orientations keep that default.
        out.assign(strokes.size(), EDGEFEATURE{});
        for (size_t j = 0; j < strokes.size() && j < orientations.size(); ++j) {
            const int f = strokes[j].type, g = orientations[j].type;
            // An orientation with bit 0x20 or 0x40 replaces a stroke that has any of the bits
            // 0x01, 0x08 and 0x10. Otherwise the stroke stays if it has neither 0x08 nor 0x10. For
            // example g = 0x20 with f = 0x08 takes the orientation, g = 0 with f = 0x01 the
            // stroke, and g = 0 with f = 0x10 leaves the default entry.
            if ((g & 0x60) != 0 && (f & 0x19) != 0)
                out[j] = orientations[j];
            else if ((f & 0x18) == 0)
                out[j] = strokes[j];
        }
    } catch (...) {
        error.Unify();
    }
}

} // namespace sheetjoin
