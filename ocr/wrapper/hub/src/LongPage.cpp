// Long pages: the tests that send a page to resampling, the binding of the primitive library's
// resize operations, the resampler and the mapping of results back to the caller's pixels.
#include "Internal.h"

#include "qv/Paths.h"
#include "qv/pixel/Primitives.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace ocrhub {

namespace {

// The primitives bound by IPPModuleLoadForLong; null while unbound. Process-wide, under g_resizeLock;
// the library stays mapped once opened, so a resampling that took the functions before another thread
// freed the module still runs its code.
struct ResizePrimitives {
    // Owned handle from dlopen: FreeLocked closes it and clears the whole record, so a null handle
    // goes together with null functions.
    void* library = nullptr;
    // Resamples 24-bit pages. The decltype gives the slot the signature of the declared function,
    // so calls through it are type-checked although dlsym yields only an address.
    decltype(&::IPPMini_ippiResize_8u_C3R) resizeColour = nullptr;
    // Last step for 1-bit pages: packs the resampled grey bytes back into bits. spreadBits is the
    // first step, one byte per pixel.
    decltype(&::IPPShare_ippiReduceBits_8u1u_C1R) reduceBits = nullptr;
    decltype(&::IPPShare_ippiConvert_1u8u_C1R) spreadBits = nullptr;
    // Serves 8-bit pages directly and 1-bit pages once they are spread to bytes.
    decltype(&::OPCV_ippiResizeSqrPixel_8u_C1R) resizeGrey = nullptr;
};
ResizePrimitives g_resize;
// Not recursive: code that already holds it must call FreeLocked, not IPPModuleFreeForLong.
std::mutex g_resizeLock;

// The caller holds g_resizeLock and has checked that the library is open, because dlsym can give a
// null handle a meaning of its own and search elsewhere.
template <typename Fn> bool Bind(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(dlsym(g_resize.library, name));
    return slot != nullptr;
}

// The functions count only as a set: the loader uses this to skip a second load, the resampler to
// refuse to start.
bool Bound(const ResizePrimitives& r) {
    return r.resizeColour != nullptr && r.reduceBits != nullptr && r.spreadBits != nullptr &&
           r.resizeGrey != nullptr;
}

// Call with g_resizeLock held. A second call finds a null handle and does nothing more than clear
// the record again.
void FreeLocked() {
    if (g_resize.library != nullptr) dlclose(g_resize.library);
    g_resize = ResizePrimitives{};
}

// Rounds up so that a positive size never shrinks to zero: 3 pixels at 0.5 give 2, and 1 pixel at
// 0.1 still gives 1.
int32_t CeilScaled(int32_t v, double k) {
    return int32_t(std::ceil(double(v) * k));
}

// The scaled coordinate, truncated toward zero.
int32_t Scaled(int32_t v, double d) {
    return int32_t(std::trunc(double(v) * d));
}

// Scales the edges one by one, not a corner and a size, so a narrow rectangle can collapse: left
// 10 and right 11 at 0.5 both become 5.
_OcrRect ScaledRect(const _OcrRect& r, double d) {
    return _OcrRect{Scaled(r.left, d), Scaled(r.top, d), Scaled(r.right, d), Scaled(r.bottom, d)};
}

// Edges are inclusive pixel positions, so the largest is size minus one: in an image 1000 wide,
// 1000 becomes 999. Only the upper side is limited; negative values pass unchanged.
void ClampToImage(_OcrRect& r, const _KELVAIMG& image) {
    auto x = [&](int32_t& v) { v = v >= image.nWidth ? image.nWidth - 1 : v; };
    auto y = [&](int32_t& v) { v = v >= image.nHeight ? image.nHeight - 1 : v; };
    x(r.left);
    x(r.right);
    y(r.top);
    y(r.bottom);
}

// The bounds must already be in the target's pixels. A rectangle wholly outside them collapses
// onto the nearest edge instead of being dropped.
void ClampInto(_OcrRect& r, const _OcrRect& bounds) {
    r.left = std::min(std::max(r.left, bounds.left), bounds.right);
    r.right = std::min(std::max(r.right, bounds.left), bounds.right);
    r.top = std::min(std::max(r.top, bounds.top), bounds.bottom);
    r.bottom = std::min(std::max(r.bottom, bounds.top), bounds.bottom);
}

// The line's rectangle must be scaled before this runs, because each character is clamped into it;
// in the old scale it would cut the characters wrongly.
void ConvertCharacters(_OcrLineResults& line, double d) {
    if (line.arrayCharResults == nullptr) return;
    for (int32_t c = 0; c < line.charCount; ++c) {
        _OcrCharResults& ch = line.arrayCharResults[c];
        ch.rect = ScaledRect(ch.rect, d);
        ClampInto(ch.rect, line.rect);
        // The baseline is scaled as an unsigned number and cut toward zero: 301 at 0.5 gives 150.
        ch.baseline = int32_t(uint32_t(std::trunc(double(uint32_t(ch.baseline)) * d)));
    }
}

// Also unbinds the primitives, so after a failed mapping IPPModuleLoadForLong has to run again
// before the next resampling.
int ConversionFailed() {
    ErrorLog("ConversionForLong", 0, "failed - ConversionForLong()");
    IPPModuleFreeForLong();
    return -1;
}

// Maps a whole page, or a single line when page is null; with both given, the line is ignored. The
// resolution must not be zero, since the factor divides by it. For results read at 200 and an
// image at 400 the factor is 2, and x = 150 becomes 300.
int Convert(_OcrPageResults* page, _OcrLineResults* line, const _KELVAIMG* image, int32_t fromResolution) {
    if (image == nullptr || (page == nullptr && line == nullptr)) return ConversionFailed();
    const double d = double(image->nXReso) / double(fromResolution);
    if (page == nullptr) {
        // There is no page or block to clamp a lone line to, so only its characters are limited,
        // to the line itself.
        line->rect = ScaledRect(line->rect, d);
        ConvertCharacters(*line, d);
        return 0;
    }
    // Resolution 0 makes the image's size the target, and source and destination are the same
    // record, so the picture is replaced in place. This needs the primitives still bound.
    if (page->analyzeImage != nullptr)
        ResizepbyImg(page->analyzeImage, page->analyzeImage, 0, image); // a failure keeps the mapping going
    page->rect = ScaledRect(page->rect, d);
    ClampToImage(page->rect, *image);
    // The factor comes from the argument and not from this field, so mapping the same page twice
    // would scale its coordinates twice.
    page->resolution = image->nXReso;
    if (page->arrayBlockResults == nullptr) return 0;
    for (uint32_t b = 0; b < page->blockCount; ++b) {
        _OcrBlockResults& block = page->arrayBlockResults[b];
        // Outer rectangles come first: lines are clamped into the finished block, and characters
        // into the finished line.
        block.rect = ScaledRect(block.rect, d);
        ClampToImage(block.rect, *image);
        // A first block whose right and bottom are 0 after scaling has no usable extent. Clamping
        // into it would squash its lines to nothing, so they are limited by the image instead.
        const bool toImage = b == 0 && block.rect.right == 0 && block.rect.bottom == 0;
        if (block.arrayLineResults == nullptr) continue;
        for (int32_t l = 0; l < block.lineCount; ++l) {
            _OcrLineResults& ln = block.arrayLineResults[l];
            ln.rect = ScaledRect(ln.rect, d);
            if (toImage)
                ClampToImage(ln.rect, *image);
            else
                ClampInto(ln.rect, block.rect);
            ConvertCharacters(ln, d);
        }
    }
    return 0;
}

// Releases what a failed resampling holds; a 1-bit destination is left without pixels but with the
// target's size fields, as callers of the resampler expect.
int ResizeFailed(const _KELVAIMG* source, std::initializer_list<void*> buffers) {
    // The source may be null here, as the parameter check also ends in this function; it then gets
    // the message for colour and grey.
    const bool mono = source != nullptr && source->nDepth == 1;
    ErrorLog("ResizepbyImg", 0, mono ? "failed - ResizepbyImg()BW" : "Failed - ResizepbyImg()");
    IPPModuleFreeForLong();
    // Freeing null does nothing, so callers can list buffers whose allocation failed.
    for (void* b : buffers)
        std::free(b);
    return -1;
}

// Frees the destination's old pixels, unless they are a distinct source's.
void ReleasePixels(const _KELVAIMG* source, _KELVAIMG* destination) {
    // Two records may share one buffer; it then belongs to the source and must survive. In place,
    // the buffer is freed, so this may run only when the old pixels are no longer read. The
    // destination's pointer must be null or come from the malloc family.
    if (destination == source || destination->pData != source->pData) std::free(destination->pData);
    destination->pData = nullptr;
}

} // namespace

int isLongPaper(const _KELVAIMG* image) {
    if (image == nullptr) {
        ErrorLog("isLongPaper", 0, "Param Error");
        return 0;
    }
    // Either side may be the long one, so a page lying sideways counts too. Below a resolution of
    // 290 no size makes a page long.
    if (image->nXReso >= 290 && (image->nHeight >= kLongPageSide || image->nWidth >= kLongPageSide)) {
        SystemLog("isLongPaper YES");
        return 1;
    }
    return 0;
}

// Goes by pixels alone, without a resolution, and starts one pixel later than isLongPaper: a side
// of exactly kLongPageSide is not yet long here.
int IsLongPaper_Camera(int height, int width) {
    if (height >= kLongPageSide + 1 || width >= kLongPageSide + 1) {
        SystemLog("IsLongPaper_Camera YES");
        return 1;
    }
    return 0;
}

// Allows 10 either way around each scanner resolution: 300 covers 290 to 310, while 250 matches
// none. Only the horizontal resolution is looked at.
bool IsScanImageData(const _KELVAIMG* image) {
    if (image == nullptr) return false;
    static const int32_t kScannerResolutions[] = {150, 200, 300, 400, 600};
    return std::any_of(std::begin(kScannerResolutions), std::end(kScannerResolutions),
                       [&](int32_t r) { return image->nXReso >= r - 10 && image->nXReso <= r + 10; });
}

// The suite ships the open-source primitive library on every processor, so the one library of the
// suite's library folder serves all four operations.
int IPPModuleLoadForLong() {
    // The lock is held until the last function is bound, so another thread sees either the full
    // set or none.
    std::lock_guard<std::mutex> g(g_resizeLock);
    if (Bound(g_resize)) return 0;
    FreeLocked();
    const std::string path = qv::paths::joinPath(LibraryDir(), "libpixelopencv.so");
    // RTLD_NOW makes unresolved symbols fail here, where it can be reported, and not in the middle
    // of a resampling. RTLD_LOCAL keeps the library's names from serving lookups by others.
    g_resize.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // The order matters: the handle is tested before the first Bind uses it, and the first missing
    // function ends the chain and undoes the load.
    if (g_resize.library == nullptr || !Bind(g_resize.resizeColour, "IPPMini_ippiResize_8u_C3R") ||
        !Bind(g_resize.reduceBits, "IPPShare_ippiReduceBits_8u1u_C1R") ||
        !Bind(g_resize.spreadBits, "IPPShare_ippiConvert_1u8u_C1R") ||
        !Bind(g_resize.resizeGrey, "OPCV_ippiResizeSqrPixel_8u_C1R")) {
        ErrorLog("IPPModuleLoadForLong", 0, "failed - IPPModuleLoadForLong()");
        FreeLocked();
        return -1;
    }
    return 0;
}

void IPPModuleFreeForLong() {
    std::lock_guard<std::mutex> g(g_resizeLock);
    FreeLocked();
}

// With a positive resolution the factor is that value over the source's: 400 to 200 halves a width
// of 3000 to 1500. With 0 the reference's size is the target. The destination may be the source
// itself. IPPModuleLoadForLong must have succeeded before, and a failure here unbinds the
// primitives again.
int ResizepbyImg(_KELVAIMG* source, _KELVAIMG* destination, int resolution, const _KELVAIMG* reference) {
    ResizePrimitives primitives;
    {
        std::lock_guard<std::mutex> g(g_resizeLock);
        // Works on a copy so that the lock is not held during the slow resampling.
        primitives = g_resize;
    }
    if (source == nullptr || destination == nullptr || !Bound(primitives) || resolution < 0 ||
        (resolution == 0 && reference == nullptr) || (resolution > 0 && source->nXReso <= 0))
        return ResizeFailed(source, {});
    // A copy, because source and destination may be one record whose fields are overwritten below
    // while the old sizes and pointer are still needed.
    const _KELVAIMG s = *source;
    // A 1-bit page counts as one byte per pixel, as it is resampled in that form; the size limit
    // below thus covers its working buffer too.
    const int bytesPerPixel = s.nDepth == 24 ? 3 : 1;
    if ((s.nDepth != 1 && s.nDepth != 8 && s.nDepth != 24) ||
        !RowsFit(&s, s.nDepth == 1 ? (int64_t(s.nWidth) + 7) / 8 : int64_t(s.nWidth) * bytesPerPixel))
        return ResizeFailed(source, {});
    double k = 0;
    int32_t tw = 0, th = 0;
    if (resolution > 0) {
        k = double(resolution) / double(s.nXReso);
        tw = CeilScaled(s.nWidth, k);
        th = CeilScaled(s.nHeight, k);
    } else {
        // The factor comes from the widths alone and is applied to both axes, so the reference
        // should have the source's proportions.
        tw = reference->nWidth;
        th = reference->nHeight;
        k = double(tw) / double(s.nWidth);
    }
    // Multiplied in 64 bits so the test itself cannot overflow: 30000 by 30000 in colour needs 2.7
    // billion bytes, more than nImageSize can hold, and is refused.
    if (tw < 1 || th < 1 || int64_t(tw) * th * bytesPerPixel > int64_t(INT32_MAX))
        return ResizeFailed(source, {});
    // The region starts at the area's corner and runs to the image's edges.
    const int32_t left = std::clamp(s.nStartX, 0, s.nWidth - 1),
                  top = std::clamp(s.nStartY, 0, s.nHeight - 1);
    const IppiSize size{s.nWidth, s.nHeight};
    // The clamped corner leaves at least one row and column. The area's end is not used: a width
    // of 1000 with a start of 100 gives a region 900 wide.
    const IppiRect region{left, top, s.nWidth - left, s.nHeight - top};
    const IppiRect target{0, 0, tw, th};
    uint8_t* pixels = nullptr;
    int32_t rowLength = 0;
    if (s.nDepth == 24) {
        rowLength = 3 * tw;
        pixels = static_cast<uint8_t*>(std::calloc(size_t(rowLength) * th, 1));
        if (pixels == nullptr ||
            primitives.resizeColour(s.pData, size, s.nLineBytes, region, pixels, rowLength, IppiSize{tw, th},
                                    k, k, IPPI_INTER_LINEAR) != ippStsNoErr)
            return ResizeFailed(source, {pixels});
    } else if (s.nDepth == 8) {
        rowLength = tw;
        pixels = static_cast<uint8_t*>(std::malloc(size_t(rowLength) * th));
        if (pixels != nullptr) std::memset(pixels, 255, size_t(rowLength) * th); // white past the edges
        if (pixels == nullptr || primitives.resizeGrey(s.pData, size, s.nLineBytes, region, pixels, rowLength,
                                                       target, k, k, 0, 0, IPPI_INTER_LINEAR) != ippStsNoErr)
            return ResizeFailed(source, {pixels});
    } else {
        // A 1-bit page goes through three buffers: spread at the source's size, resized at the
        // target's size, and pixels packed at the target's size.
        rowLength = MonoBytesPerLine(tw);
        auto* spread = static_cast<uint8_t*>(std::malloc(size_t(s.nWidth) * s.nHeight));
        auto* resized = static_cast<uint8_t*>(std::calloc(size_t(tw) * th, 1));
        pixels = static_cast<uint8_t*>(std::calloc(size_t(rowLength) * th, 1));
        // Allocations are tested before the first call, and each step reads what the one before
        // wrote, so the order is fixed.
        if (spread == nullptr || resized == nullptr || pixels == nullptr ||
            primitives.spreadBits(s.pData, s.nLineBytes, 0, spread, s.nWidth, size) != ippStsNoErr ||
            primitives.resizeGrey(spread, size, s.nWidth, region, resized, tw, target, k, k, 0, 0,
                                  IPPI_INTER_LINEAR) != ippStsNoErr ||
            primitives.reduceBits(resized, tw, pixels, rowLength, 0, IppiSize{tw, th}, 0, 0, 0, 127) !=
                ippStsNoErr) {
            // Unlike the colour and grey paths, which leave the destination alone on failure, this
            // one drops its pixels; in place, that means the source's own.
            ReleasePixels(source, destination);
            destination->nWidth = tw;
            destination->nHeight = th;
            destination->nLineBytes = rowLength;
            destination->nImageSize = rowLength * th;
            return ResizeFailed(source, {spread, resized, pixels});
        }
        std::free(spread);
        std::free(resized);
    }
    // Only now, with the new pixels complete, may the old ones go: in place they were the input
    // until here.
    ReleasePixels(source, destination);
    *destination = s;
    // Must follow the copy of the record, which brought back the source's pointer; in place that
    // buffer has just been freed.
    destination->pData = pixels;
    destination->nWidth = tw;
    destination->nHeight = th;
    destination->nLineBytes = rowLength;
    destination->nImageSize = rowLength * th;
    destination->nStartX = CeilScaled(s.nStartX, k);
    destination->nStartY = CeilScaled(s.nStartY, k);
    destination->nEndX = CeilScaled(s.nEndX, k);
    destination->nEndY = CeilScaled(s.nEndY, k);
    // A requested resolution is stored exactly. With a reference, the source's value is scaled by
    // the same factor as the width: 200 at a factor of 2 becomes 400.
    destination->nXReso = resolution > 0 ? resolution : CeilScaled(s.nXReso, k);
    destination->nYReso = resolution > 0 ? resolution : CeilScaled(s.nYReso, k);
    return 0;
}

// For results read on a page resampled to kLongPageResolution; another resolution needs the
// overload that takes it.
int ConversionForLong(_OcrPageResults* page, _OcrLineResults* line, const _KELVAIMG* image) {
    return Convert(page, line, image, kLongPageResolution);
}

int ConversionForLong(_OcrPageResults* page, _OcrLineResults* line, const _KELVAIMG* image,
                      int resizedResolution) {
    if (image == nullptr) {
        ErrorLog("ConversionForLong", 0, "Param Error");
        return ConversionFailed();
    }
    // The value becomes a divisor in Convert, so zero and negative values stop here.
    if (resizedResolution <= 0) {
        ErrorLog(
            "ConversionForLong", 0,
            "The\u00A0resizedReso\u00A0is\u00A0not\u00A0safety\u00A0value\u00A0in\u00A0ConversionForLong().");
        return ConversionFailed();
    }
    return Convert(page, line, image, resizedResolution);
}

namespace {

// A piece of the source: its depth, colour order, resolutions; rows of rowLength bytes.
_KELVAIMG Piece(const _KELVAIMG& source, uint8_t* pixels, int32_t width, int32_t height, int32_t rowLength) {
    // Copies the record, not the pixels: whether the piece owns its buffer depends on the pointer
    // passed in.
    _KELVAIMG p = source;
    p.pData = pixels;
    p.nWidth = width;
    p.nHeight = height;
    p.nLineBytes = rowLength;
    p.nImageSize = rowLength * height;
    // The area is reset to the whole piece, with inclusive ends: a width of 100 ends at 99. The
    // source's area would refer to other coordinates.
    p.nStartX = p.nStartY = 0;
    p.nEndX = width - 1;
    p.nEndY = height - 1;
    return p;
}

} // namespace

// Returns 1 for a page to cut across its height, 2 for one to cut across its width, 0 for no cut.
// Height is tested first, so a page too large both ways gives 1.
int isLongCJKPaper(const _KELVAIMG* image, int engine) {
    if (image == nullptr) {
        ErrorLog("isLongCJKPaper", 0, "Param Error");
        return 0;
    }
    if (engine != kEngineOwn || image->nXReso <= 0) return 0;
    // Sizes are compared as they would be at 400: 3000 rows at 200 count as 6000. The horizontal
    // resolution serves both axes.
    const double f = 400.0 / image->nXReso;
    if (int64_t(image->nHeight * f) >= kPieceSide) {
        SystemLog("isLongCJKPaper Long Paper");
        return 1;
    }
    if (int64_t(image->nWidth * f) >= kPieceSide) {
        SystemLog("isLongCJKPaper Wide Paper");
        return 2;
    }
    return 0;
}

int SeparateImgForLong_Long(const _KELVAIMG* source, _KELVAIMG* top, _KELVAIMG* bottom) {
    if (source == nullptr || top == nullptr || bottom == nullptr) {
        ErrorLog("SeparateImgForLong_Long", 0, "param error!");
        return 0;
    }
    // A cut between rows needs no copying, so both pieces point into the source's buffer: they
    // must not be freed, and the source must outlive them. With 1001 rows the bottom piece starts
    // at row 500 and has 501; the top one has 500 plus the overlap. Adding 500 maps a bottom row
    // back to the source.
    const int32_t h = source->nHeight, half = h / 2;
    // The top piece never runs past the source's last row.
    *top =
        Piece(*source, source->pData, source->nWidth, std::min(half + kPieceOverlap, h), source->nLineBytes);
    *bottom = Piece(*source, source->pData + size_t(half) * source->nLineBytes, source->nWidth, h - half,
                    source->nLineBytes);
    return 0;
}

// A cut inside the rows gives each piece a packed buffer of its own, which the caller has to free.
// Both outputs are written only on success, when 0 is returned.
int SeparateImgForLong_Wide(const _KELVAIMG* source, _KELVAIMG* left, _KELVAIMG* right) {
    if (source == nullptr || left == nullptr || right == nullptr) {
        ErrorLog("SeparateImgForLong_Wide", 0, "pParam is NULL.");
        return 1;
    }
    // The cut is rounded down to a multiple of 8 so that it falls on a byte at 1 bit per pixel
    // too: a width of 1005 gives 502, then 496, leaving 509 for the right piece.
    const int32_t w = source->nWidth, e = w / 2 / 8 * 8, bits = source->nDepth;
    const int32_t leftWidth = e + kPieceOverlap, rightWidth = w - e;
    // Rows hold every pixel of the piece: a 1-bit right piece whose width is not a multiple of 8 ends
    // in a part byte (whole bytes would drop its last pixels and leave the record wider than its rows).
    const int32_t leftRow = int32_t((int64_t(leftWidth) * bits + 7) / 8),
                  rightRow = int32_t((int64_t(rightWidth) * bits + 7) / 8);
    // The overlap must lie inside the source, and the source hold every row it claims.
    if ((bits != 1 && bits != 8 && bits != 24) || leftWidth > w ||
        !RowsFit(source, (int64_t(w) * bits + 7) / 8)) {
        ErrorLog("SeparateImgForLong_Wide", 0, "pParam is NULL.");
        return 1;
    }
    const int32_t h = source->nHeight;
    auto* leftPixels = static_cast<uint8_t*>(std::calloc(size_t(leftRow) * h, 1));
    if (leftPixels == nullptr) {
        ErrorLog("SeparateImgForLong_Wide", 0, "error - calloc for pLeftImage->pbyImg.");
        return 1;
    }
    auto* rightPixels = static_cast<uint8_t*>(std::calloc(size_t(rightRow) * h, 1));
    if (rightPixels == nullptr) {
        ErrorLog("SeparateImgForLong_Wide", 0, "error - calloc for pRightImage->pbyImg.");
        std::free(leftPixels);
        return 1;
    }
    // Exact at each accepted depth because e is a multiple of 8: 496 pixels are 62 bytes at 1 bit
    // and 1488 at 24.
    const size_t from = size_t(e) * bits / 8;
    for (int32_t y = 0; y < h; ++y) {
        // The source advances by its own row length, which may include padding; the pieces are
        // written without it.
        const uint8_t* row = source->pData + size_t(y) * source->nLineBytes;
        std::memcpy(leftPixels + size_t(y) * leftRow, row, size_t(leftRow));
        std::memcpy(rightPixels + size_t(y) * rightRow, row + from, size_t(rightRow));
    }
    *left = Piece(*source, leftPixels, leftWidth, h, leftRow);
    *right = Piece(*source, rightPixels, rightWidth, h, rightRow);
    return 0;
}

} // namespace ocrhub
