// Joining two colour images one above the other or side by side, with the join's shadow strips
// optionally painted or cut.
#include "Internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qvdcq {

namespace {

// Depths below 8 give 0 in the division, so the result is held at 1; 24 gives 3 and 8 gives 1.
int BytesPerPixel(const ZarnImageInfo& z) {
    return std::max(1, z.depth / 8);
}

// A record's pixels, owned here.
struct Owned {
    // May stay null, since free accepts null. MergeImage keeps its temporary copies in this type
    // so that its early returns release them too.
    uint8_t* data = nullptr;
    ~Owned() { std::free(data); }
};

} // namespace

// The pixels are shared, not copied, so work on the new record writes into the caller's image. One
// resolution is carried, the horizontal one.
void ConvertKELVAtoZARN(const KELVAIMG& in, ZarnImageInfo& out) {
    out = ZarnImageInfo{};
    out.infoSize = 40;
    out.depth = uint8_t(in.nDepth);
    out.reserved1 = 1;
    out.resolution = uint16_t(in.nXReso);
    out.width = in.nWidth;
    out.height = in.nHeight;
    out.rowbytes = in.nLineBytes;
    out.size = uint32_t(in.nImageSize);
    out.data = in.pData;
}

// The single resolution goes to both axes. Fields of the target without a counterpart here keep
// their values, so the caller has to set them.
void ConvertZARNtoKELVA(const ZarnImageInfo& in, KELVAIMG& out) {
    out.nDepth = in.depth;
    out.nXReso = in.resolution;
    out.nYReso = in.resolution;
    out.nWidth = in.width;
    out.nHeight = in.height;
    out.nLineBytes = in.rowbytes;
    out.nImageSize = int32_t(in.size);
    out.pData = in.data;
}

// Turns the image by 180 degrees in place: pixel (x, y) goes to (w - 1 - x, h - 1 - y). Depths
// other than 8 and 24 are left as they are and still return 0. Padding after the pixels of a row
// is not moved.
int FlipImage(ZarnImageInfo& image) {
    if (image.depth != 24 && image.depth != 8) return 0;
    const int bpp = BytesPerPixel(image), w = image.width, h = image.height;
    const size_t bytes = size_t(w) * bpp;
    uint8_t* row = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1)));
    if (row == nullptr) return kQvNoMemory;
    // Source and destination must be different buffers; reversing a row onto itself would
    // overwrite pixels not yet read.
    auto reversed = [&](const uint8_t* src, uint8_t* dst) {
        for (int x = 0; x < w; ++x)
            std::memcpy(dst + size_t(w - 1 - x) * bpp, src + size_t(x) * bpp, size_t(bpp));
    };
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = image.data + size_t(y) * image.rowbytes;
        uint8_t* b = image.data + size_t(h - 1 - y) * image.rowbytes;
        // The upper row is saved first because the next step overwrites it with the reversed lower
        // row.
        std::memcpy(row, a, bytes);
        reversed(b, a);
        reversed(row, b);
    }
    // The middle row of an odd height has no partner: with h = 5 the loop swaps rows 0 and 4, then
    // 1 and 3, and row 2 is reversed here through the buffer.
    if (h % 2 == 1) {
        uint8_t* m = image.data + size_t(h / 2) * image.rowbytes;
        std::memcpy(row, m, bytes);
        reversed(row, m);
    }
    std::free(row);
    return 0;
}

// The source lands in the left columns of a new buffer with the reference's width and row step;
// the columns to its right keep the fill. The reference must be at least as wide. The caller frees
// the buffer.
int MakeImageWider(const ZarnImageInfo& source, const ZarnImageInfo& reference, bool fill,
                   ZarnImageInfo* output) {
    *output = source;
    output->width = reference.width;
    output->rowbytes = reference.rowbytes;
    output->size = uint32_t(size_t(output->rowbytes) * size_t(source.height));
    output->data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(output->size, 1)));
    if (output->data == nullptr) return kQvNoMemory;
    std::memset(output->data, fill ? 0xFF : 0, output->size);
    const size_t bytes = size_t(source.width) * BytesPerPixel(source);
    for (int y = 0; y < source.height; ++y)
        std::memcpy(output->data + size_t(y) * output->rowbytes, source.data + size_t(y) * source.rowbytes,
                    bytes);
    return 0;
}

// Keeps the source's row step, so whole rows are copied, padding included, and the added rows
// below keep the fill. The reference must be at least as high. The caller frees the buffer.
int MakeImageLonger(const ZarnImageInfo& source, const ZarnImageInfo& reference, bool fill,
                    ZarnImageInfo* output) {
    *output = source;
    output->height = reference.height;
    output->size = uint32_t(size_t(output->rowbytes) * size_t(output->height));
    output->data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(output->size, 1)));
    if (output->data == nullptr) return kQvNoMemory;
    std::memset(output->data, fill ? 0xFF : 0, output->size);
    for (int y = 0; y < source.height; ++y)
        std::memcpy(output->data + size_t(y) * output->rowbytes, source.data + size_t(y) * source.rowbytes,
                    size_t(source.rowbytes));
    return 0;
}

void CutAutoMergeEdgeShadow(ZarnImageInfo& first, ZarnImageInfo& second, int mode, int length, bool fill) {
    if ((mode != 1 && mode != 2) || length <= 0) return;
    // At dots per inch, 2540 makes the length hundredths of a millimetre: 200 dpi and length 300
    // give 23.6, rounded to 24 rows.
    const int r1 = int(first.resolution * double(length) / 2540 + 0.5);
    const int r2 = int(second.resolution * double(length) / 2540 + 0.5);
    // Both strips must fit within a quarter of their image's height, or neither image is changed.
    if (r1 <= 0 || r2 <= 0 || r1 > first.height / 4 || r2 > second.height / 4) return;
    // Mode 1 paints the strips in the caller's own pixels and keeps both sizes.
    if (mode == 1) {
        const uint8_t v = fill ? 0xFF : 0;
        std::memset(first.data, v, size_t(r1) * first.rowbytes);
        std::memset(second.data + size_t(second.height - r2) * second.rowbytes, v,
                    size_t(r2) * second.rowbytes);
        return;
    }
    // Mode 2 writes no pixels: the first image starts r1 rows later and the second ends r2 rows
    // earlier. The moved pointer is no longer the start of its buffer and must not be freed.
    first.data += size_t(r1) * first.rowbytes;
    first.height -= r1;
    first.size = uint32_t(size_t(first.height) * first.rowbytes);
    second.height -= r2;
    second.size = uint32_t(size_t(second.height) * second.rowbytes);
}

int MergeImageCore(const ZarnImageInfo& first, const ZarnImageInfo& second, int type, ZarnImageInfo* output) {
    const bool stacked = type == kMergeFirstAbove || type == kMergeSecondAbove;
    output->depth = first.depth;
    output->resolution = first.resolution;
    if (stacked) {
        output->height = first.height + second.height;
        output->width = std::max(first.width, second.width);
        output->rowbytes = std::max(first.rowbytes, second.rowbytes);
    } else {
        // Side by side, both heights must already be equal, because this height drives the row
        // loop over both images; MergeImage sees to that.
        output->height = first.height;
        output->width = first.width + second.width;
        output->rowbytes = first.rowbytes + second.rowbytes;
    }
    output->size = uint32_t(size_t(output->height) * size_t(output->width) * 3);
    // Without an output buffer the call ends here, with the merged dimensions set for the caller
    // to allocate by.
    if (output->data == nullptr) return 0;
    const int bpp = BytesPerPixel(first);
    if (stacked) {
        const ZarnImageInfo& top = type == kMergeFirstAbove ? first : second;
        const ZarnImageInfo& bottom = type == kMergeFirstAbove ? second : first;
        // The write position runs on from the last row of the top image to the first row of the
        // bottom one.
        uint8_t* o = output->data;
        for (const ZarnImageInfo* part : {&top, &bottom})
            for (int y = 0; y < part->height; ++y, o += output->rowbytes)
                std::memcpy(o, part->data + size_t(y) * part->rowbytes, size_t(part->width) * bpp);
        return 0;
    }
    const ZarnImageInfo& left = type == kMergeFirstLeft ? first : second;
    const ZarnImageInfo& right = type == kMergeFirstLeft ? second : first;
    const size_t leftBytes = size_t(left.width) * bpp;
    for (int y = 0; y < output->height; ++y) {
        uint8_t* o = output->data + size_t(y) * output->rowbytes;
        // The right image's pixels follow directly on the left's, so any padding of both gathers
        // at the row's end: widths 101 and 50 with row steps 304 and 152 fill 453 of 456 bytes.
        std::memcpy(o, left.data + size_t(y) * left.rowbytes, leftBytes);
        std::memcpy(o + leftBytes, right.data + size_t(y) * right.rowbytes, size_t(right.width) * bpp);
    }
    return 0;
}

int MergeImage(ZarnImageInfo first, ZarnImageInfo second, int type, bool turn, bool whiteFill,
               ZarnImageInfo* output) {
    // Both copies must outlive MergeImageCore, which reads from them; they are freed when this
    // function returns.
    Owned turned, widened;
    // The second image turns in a copy of its own, and only for the call that fills the output.
    if (turn && output->data != nullptr) {
        // Turning comes before growing, so that the fill added below stays at the right or bottom
        // and is not turned to the left or top.
        const size_t bytes = size_t(second.rowbytes) * size_t(second.height);
        turned.data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1)));
        if (turned.data == nullptr) return kQvNoMemory;
        std::memcpy(turned.data, second.data, bytes);
        second.data = turned.data;
        if (FlipImage(second) != 0) return kQvNoMemory;
    }
    // The smaller image grows to the other's width (stacked) or height (side by side), in a copy.
    const bool stacked = type == kMergeFirstAbove || type == kMergeSecondAbove;
    const bool firstSmaller = stacked ? first.width < second.width : first.height < second.height;
    if (stacked ? first.width != second.width : first.height != second.height) {
        // A reference to the local record, so assigning the copy to it later redirects the merge
        // to the grown pixels. Stacking widths 800 and 1000 gives the first image 200 fill columns
        // on its right.
        ZarnImageInfo& small = firstSmaller ? first : second;
        const ZarnImageInfo& large = firstSmaller ? second : first;
        ZarnImageInfo copy{};
        const int rc = stacked ? MakeImageWider(small, large, whiteFill, &copy)
                               : MakeImageLonger(small, large, whiteFill, &copy);
        if (rc != 0) return kQvNoMemory;
        widened.data = copy.data;
        small = copy;
    }
    return MergeImageCore(first, second, type, output);
}

} // namespace qvdcq

extern "C" int MergeImageAPI(KELVAIMG* output, int type, bool turnSecond, KELVAIMG first, KELVAIMG second) {
    using namespace qvdcq;
    // Both inputs must be 24-bit with rows long enough for their pixels, as the row copies further
    // down rely on it.
    for (const KELVAIMG* k : {&first, &second})
        if (k->nDepth != 24 || k->nImageSize == 0 || k->pData == nullptr || k->nWidth <= 0 ||
            k->nHeight <= 0 || int64_t(k->nLineBytes) < int64_t(k->nWidth) * 3)
            return kQvBadArgument;
    if (output == nullptr || type < kMergeFirstAbove || type > kMergeSecondLeft) return kQvBadArgument;
    ZarnImageInfo a{}, b{}, out{};
    ConvertKELVAtoZARN(first, a);
    ConvertKELVAtoZARN(second, b);
    // The output's incoming pixel pointer decides between a size query and a real merge.
    ConvertKELVAtoZARN(*output, out);
    const Settings& s = settings();
    // Runs for the size query too, so that rows cut in mode 2 are already missing from the
    // reported size.
    CutAutoMergeEdgeShadow(a, b, s.mergeShadowCutMode, s.mergeShadowCutLength, true);
    const int rc = MergeImage(a, b, type, turnSecond, true, &out);
    ConvertZARNtoKELVA(out, *output);
    // The conversion does not touch the end fields, so they are set here, also when the merge
    // failed.
    output->nEndX = -1;
    output->nEndY = -1;
    return rc;
}
