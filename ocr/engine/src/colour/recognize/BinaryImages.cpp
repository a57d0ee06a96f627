// Binarisation of the recognition image.
#include "colour/recognize/BinaryImages.h"

#include "api/EngineParams.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/textimage/BitmapTextImage.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

using NiblackFn = int32_t (*)(const BITMAPINFOHEADER*, const uint8_t*, int32_t, int32_t, uint8_t**, int32_t*,
                              float, float, float, int32_t, int32_t, int32_t, int32_t);
using FreeBinImgFn = void (*)(uint8_t*);

constexpr unsigned kTextFlags = 16;

// Width is used as stored, while the height below drops its sign, because a DIB header may carry a
// negative height for top-down rows.
int32_t widthOf(const BITMAPINFOHEADER* image) {
    return image->biWidth;
}
int32_t heightOf(const BITMAPINFOHEADER* image) {
    return std::abs(image->biHeight);
}
// Whole-image buffers pack eight pixels to a byte and pad rows to a full byte only: 17 pixels take
// (17 + 7) / 8 = 3 bytes.
int32_t rowBytesOf(int32_t width) {
    return (width + 7) / 8;
}
// Text-image rows are padded to 32 bits instead: 17 pixels take 48 / 32 * 4 = 4 bytes, 33 take 8.
// The two row sizes differ, so a buffer must be pasted with the one it was allocated with.
int32_t textRowBytes(int32_t width) {
    return (width + 31) / 32 * 4;
}

// The Niblack binarisation of an area (inclusive) pasted into target's whole-image buffer at the
// area's corner. 0, 8 when the binariser is missing or fails, 1 when the paste fails.
int niblackInto(const BITMAPINFOHEADER* image, uint8_t* target, const VUMOOCR_AREA& a) {
    // The binariser is looked up by name at run time, so its absence shows up here as an error
    // code and not when linking.
    const auto binarise =
        glyphread::compat::fromFarProc<NiblackFn>(GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast"));
    const auto release = glyphread::compat::fromFarProc<FreeBinImgFn>(GetProcAddress(nullptr, "FreeBinImg"));
    // Both entry points are needed before the first call, since the bitmap the binariser hands out
    // goes back through FreeBinImg.
    if (!binarise || !release) return BINARY_IMAGE_BINARISER_FAILED;
    uint8_t* out = nullptr;
    int32_t stride = 0;
    // In a packed DIB the pixels follow the header and a palette of four bytes per entry.
    const uint8_t* pixels =
        reinterpret_cast<const uint8_t*>(image) + image->biSize + 4 * getPaletteNum(image);
    if (binarise(image, pixels, 5, 6, &out, &stride, -0.1f, 8.0f, 8.0f, a.left, a.top, a.right, a.bottom) !=
            0 ||
        !out) {
        // A failing call may still have set out, so the bitmap is released on this path too.
        if (out) release(out);
        return BINARY_IMAGE_BINARISER_FAILED;
    }
    const int32_t width = widthOf(image), height = heightOf(image);
    // The corners are inclusive, hence the + 1: left 10 and right 19 are 10 columns. The source
    // keeps the binariser's own stride, the target uses byte-padded rows of the whole image.
    const bool pasted = PasteBits(out, a.right - a.left + 1, a.bottom - a.top + 1, stride, 1, target, width,
                                  height, rowBytesOf(width), a.left, a.top, 0) != 0;
    release(out);
    return pasted ? 0 : BINARY_IMAGE_FAILED;
}

// The text-image binarisation of an area (inclusive) at para.expand, pasted into a buffer of
// destWidth x destHeight pixels with rows of destRow bytes at expand times the area's corner.
int textBinariseInto(const BITMAPINFOHEADER* image, const VUMOOCR_AREA& a, TEXTIMG_PARA para, int fullLayout,
                     int edgeOption, unsigned flags, uint8_t* dest, int32_t destWidth, int32_t destHeight,
                     int32_t destRow) {
    // RECT excludes its right and bottom edges while the area includes them, so both grow by one.
    const RECT rect = {a.left, a.top, LONG(a.right) + 1, LONG(a.bottom) + 1};
    BITMAPINFO* cut =
        CutBITMAPINFO_SpecifyOrigin(reinterpret_cast<const BITMAPINFO*>(image), &rect, GR_CUT_MEMORY);
    if (!cut) return BINARY_IMAGE_BINARISER_FAILED;
    const int32_t w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    // Enlarging keeps the first and last pixels as end points and fills the gaps between them: 100
    // pixels at expand 2 become 2 * 99 + 1 = 199. The layout code must use the same formula for
    // the pasted area to fit.
    const int32_t ew = para.expand * (w - 1) + 1, eh = para.expand * (h - 1) + 1;
    const int32_t row = textRowBytes(ew);
    // The buffer starts zeroed and has exactly the row padding and height computed above; it is
    // separate from dest, so a failed binarisation leaves dest unchanged.
    auto* buffer = static_cast<uint8_t*>(GR_CALLOC(size_t(row) * size_t(eh), 1));
    if (!buffer) {
        FreeBITMAPINFOUtilBuffer(cut);
        return BINARY_IMAGE_BINARISER_FAILED;
    }
    const uint32_t rc =
        BitmapToTextImg2(&cut->bmiHeader, GetBitPointer(cut), flags, buffer, fullLayout, 0, para, edgeOption);
    // The cut is no longer needed whatever the result, so it is released before the result is
    // tested. The routine's own error code is not passed on; callers see 8.
    FreeBITMAPINFOUtilBuffer(cut);
    if (rc != 0) {
        GR_FREE(buffer);
        return BINARY_IMAGE_BINARISER_FAILED;
    }
    // The corner is scaled like the pixels: with left 10, right 19 and expand 2 the 19 columns
    // land on 20 to 38, and 38 is again twice the right edge.
    const bool pasted = PasteBits(buffer, ew, eh, row, 1, dest, destWidth, destHeight, destRow,
                                  para.expand * a.left, para.expand * a.top, 0) != 0;
    GR_FREE(buffer);
    return pasted ? 0 : BINARY_IMAGE_FAILED;
}

// After this call the record holds bits, so error paths release the record and no longer free the
// pointer themselves. Dimensions are those of the whole image, not of the work area.
void fillWhole(VUMOOCR_IMAGE* out, uint8_t* bits, const BITMAPINFOHEADER* image, int32_t resolution) {
    out->bits = bits;
    out->rowBytes = uint16_t(rowBytesOf(widthOf(image)));
    out->rows = uint16_t(heightOf(image));
    out->resolution = uint16_t(resolution);
}

// Zeroed, so pixels outside the pasted area stay 0. At least one byte is requested, which keeps an
// empty image from being mistaken for lack of memory.
uint8_t* wholeBuffer(const BITMAPINFOHEADER* image) {
    return static_cast<uint8_t*>(
        GR_CALLOC(std::max<size_t>(size_t(rowBytesOf(widthOf(image))) * size_t(heightOf(image)), 1), 1));
}

} // namespace

extern "C" {

// Builds the wanted images in a fixed order: the line image first, because the contrast-free image
// may be a copy of it, and the text image last, for which only the buffer and geometry are
// prepared.
int convertToBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFOHEADER* image, int factor,
                         VUMOOCR_IMAGE* lineImage, VUMOOCR_IMAGE* textImage, TEXTIMG_PARA* para,
                         int* partFlag, VUMOOCR_IMAGE* contrastFree, int newTb, int fullLayout,
                         const BITMAPINFOHEADER* callerBitmap, int32_t callerResolution, int mode) {
    // The records are cleared before anything can fail, so the release on failure meets either
    // null pointers or buffers made during this call.
    for (VUMOOCR_IMAGE* r : {lineImage, textImage, contrastFree})
        if (r) std::memset(r, 0, sizeof(*r));
    if (para) std::memset(para, 0, sizeof(*para));
    if (partFlag) *partFlag = 0;
    // Two palette entries mean the image is already black and white, so each wanted record
    // receives a copy and no binariser runs. partFlag stays 0 because the text image then has its
    // pixels already.
    if (getPaletteNum(image) == 2) {
        VUMOOCR_IMAGE* copies[3] = {lineImage, textImage, contrastFree};
        for (VUMOOCR_IMAGE* r : copies)
            if (r && !copyToBinaryImage(work, image, r)) {
                freeBinaryImage(lineImage, textImage);
                freeBinaryImage(contrastFree, nullptr);
                return BINARY_IMAGE_FAILED;
            }
        // The copies have the scale of the source, which expand 1 tells the caller.
        if (para) para->expand = 1;
        return 0;
    }
    // Mode 2 passes 0 as the edge option; every other mode passes 1.
    const int edgeOption = mode == 2 ? 0 : 1;
    const VUMOOCR_AREA& area = work->area;
    auto failAll = [&](int code) {
        freeBinaryImage(lineImage, textImage);
        freeBinaryImage(contrastFree, nullptr);
        return code;
    };
    bool haveLine = false;
    if (lineImage) {
        uint8_t* bits = wholeBuffer(image);
        if (!bits) return BINARY_IMAGE_FAILED;
        // The buffer is not in the record yet and no other image exists, so freeing it here is
        // enough; later failures go through failAll.
        if (const int rc = niblackInto(image, bits, area)) {
            GR_FREE(bits);
            return rc;
        }
        fillWhole(lineImage, bits, image, work->resolution);
        if (!copyAreaInfo(work, &lineImage->area, &lineImage->outAreas, &lineImage->outAreaCount))
            return failAll(BINARY_IMAGE_FAILED);
        haveLine = true;
    }
    if (newTb && contrastFree) {
        // The text-image binariser runs when the setting asks for it or when there is no line
        // image to copy from.
        if (ENGPRM_isUseContrastFreeWithNewTB() || !haveLine) {
            TEXTIMG_PARA p;
            unsigned w = 0, h = 0, size = 0;
            if (const int rc = vumo_ocr_ExtractTextPara(unsigned(work->resolution), widthOf(image),
                                                        unsigned(heightOf(image)), &p, &w, &h, &size))
                return failAll(rc);
            // Forcing expand to 1 gives this image the size of the source, so the w, h and size
            // returned for the enlarged layout are not used here.
            p.expand = 1;
            uint8_t* bits = wholeBuffer(image);
            if (!bits) return failAll(BINARY_IMAGE_FAILED);
            const int32_t width = widthOf(image);
            if (const int rc = textBinariseInto(image, area, p, fullLayout, edgeOption, kTextFlags, bits,
                                                width, heightOf(image), rowBytesOf(width))) {
                GR_FREE(bits);
                return failAll(rc);
            }
            fillWhole(contrastFree, bits, image, work->resolution);
            if (!copyAreaInfo(work, &contrastFree->area, &contrastFree->outAreas,
                              &contrastFree->outAreaCount))
                return failAll(BINARY_IMAGE_FAILED);
        } else {
            // Without that setting the contrast-free image equals the line image. It gets its own
            // buffer because the two records are released separately.
            const size_t size = size_t(lineImage->rowBytes) * lineImage->rows;
            auto* bits = static_cast<uint8_t*>(GR_MALLOC(std::max<size_t>(size, 1)));
            if (!bits) return failAll(BINARY_IMAGE_FAILED);
            std::memcpy(bits, lineImage->bits, size);
            fillWhole(contrastFree, bits, image, work->resolution);
            if (!copyAreaInfo(work, &contrastFree->area, &contrastFree->outAreas,
                              &contrastFree->outAreaCount))
                return failAll(BINARY_IMAGE_FAILED);
        }
    }
    // Only the layout is made: the buffer stays zeroed, and partFlag tells the caller that the
    // cells still have to be binarised into it.
    if (textImage) {
        // The layout can be based on the caller's bitmap in place of the working image;
        // resolution, width and height must then all come from the same source.
        const bool original = ENGPRM_isUseOriginalForPartBinarize() != 0 && callerBitmap;
        const int32_t baseResolution = original ? callerResolution : work->resolution;
        const int32_t baseWidth = original ? callerBitmap->biWidth : widthOf(image);
        const int32_t baseHeight = original ? std::abs(callerBitmap->biHeight) : heightOf(image);
        TEXTIMG_PARA p;
        unsigned w = 0, h = 0, size = 0;
        if (const int rc = vumo_ocr_ExtractTextPara(unsigned(baseResolution), baseWidth, unsigned(baseHeight),
                                                    &p, &w, &h, &size))
            return failAll(rc);
        if (para) *para = p;
        auto* bits = static_cast<uint8_t*>(GR_CALLOC(std::max<size_t>(size, 1), 1));
        if (!bits) return failAll(BINARY_IMAGE_FAILED);
        textImage->bits = bits;
        textImage->rows = uint16_t(h);
        // The row size is recovered from the total size, with a guard for a height of 0.
        textImage->rowBytes = uint16_t(h ? size / h : 0);
        textImage->resolution = uint16_t(baseResolution * p.expand);
        if (partFlag) *partFlag = 1;
        // The work area is in working-image coordinates, so for the caller's bitmap factor comes
        // on top of the enlargement: expand 2 and factor 3 give scale 6.
        const int scale = p.expand * (original ? factor : 1);
        if (!copyAreaInfoTextBinImage(work, scale, &textImage->area, &textImage->outAreas,
                                      &textImage->outAreaCount))
            return failAll(BINARY_IMAGE_FAILED);
    }
    return 0;
}

// Unlike the text image above, this one is filled at once for the work area. If the parameters
// cannot be worked out, subImage and *factor are left as they were.
int convertToSubPixelBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFOHEADER* image,
                                 VUMOOCR_IMAGE* subImage, int* factor, int fullLayout, unsigned flags,
                                 int mode) {
    TEXTIMG_PARA p;
    unsigned w = 0, h = 0, size = 0;
    if (const int rc = vumo_ocr_ExtractTextPara(unsigned(work->resolution), widthOf(image),
                                                unsigned(heightOf(image)), &p, &w, &h, &size))
        return rc;
    // A requested factor replaces the suggested one, and the size must follow it: width 100 at
    // factor 3 gives 3 * 99 + 1 = 298. The returned size no longer matches then, so the allocation
    // uses row and h.
    if (*factor != 0 && *factor != p.expand) {
        p.expand = *factor;
        w = unsigned(*factor * (widthOf(image) - 1) + 1);
        h = unsigned(*factor * (heightOf(image) - 1) + 1);
    }
    std::memset(subImage, 0, sizeof(*subImage));
    // For 298 pixels this is 329 / 32 * 4 = 40 bytes.
    const int32_t row = textRowBytes(int32_t(w));
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(std::max<size_t>(size_t(row) * h, 1), 1));
    if (!bits) return BINARY_IMAGE_FAILED;
    if (const int rc = textBinariseInto(image, work->area, p, fullLayout, mode == 2 ? 0 : 1,
                                        flags | kTextFlags, bits, int32_t(w), int32_t(h), row)) {
        // subImage is still all zero here, so only the local buffer needs freeing.
        GR_FREE(bits);
        return rc;
    }
    *factor = p.expand;
    subImage->bits = bits;
    subImage->rowBytes = uint16_t(row);
    subImage->rows = uint16_t(h);
    subImage->resolution = uint16_t(p.expand * work->resolution);
    // The area is copied in source coordinates and then scaled, so it describes the enlarged
    // pixels.
    subImage->area = work->area;
    adjustArea(&subImage->area, p.expand);
    return 0;
}

// Allocates nothing for target: target->bits must already hold a whole image with byte-padded rows
// of this width and height. Only the cell's rectangle is pasted, so cells done earlier keep their
// pixels.
int partConvertToBinaryImage(int32_t resolution, const BITMAPINFOHEADER* image, VUMOOCR_IMAGE* target,
                             const VUMOOCR_AREA* cellArea, int contrastFreeMode, int fullLayout) {
    const int32_t width = widthOf(image), height = heightOf(image);
    if (contrastFreeMode) {
        TEXTIMG_PARA p;
        unsigned w = 0, h = 0, size = 0;
        if (const int rc =
                vumo_ocr_ExtractTextPara(unsigned(resolution), width, unsigned(height), &p, &w, &h, &size))
            return rc;
        // The target has the scale of the source, so the suggested enlargement is dropped.
        p.expand = 1;
        if (const int rc = textBinariseInto(image, *cellArea, p, fullLayout, 1, kTextFlags, target->bits,
                                            width, height, rowBytesOf(width)))
            return rc;
    } else if (const int rc = niblackInto(image, target->bits, *cellArea)) {
        return rc;
    }
    target->rowBytes = uint16_t(rowBytesOf(width));
    target->rows = uint16_t(height);
    target->resolution = uint16_t(resolution);
    return 0;
}

// The enlargement is worked out again from resolution and image size and is not read from
// subImage, so both must match the values subImage was laid out with.
int partConvertToSubPixelBinaryImage(int32_t resolution, const BITMAPINFOHEADER* image,
                                     VUMOOCR_IMAGE* subImage, const VUMOOCR_AREA* cellArea, int fullLayout) {
    TEXTIMG_PARA p;
    unsigned w = 0, h = 0, size = 0;
    if (const int rc = vumo_ocr_ExtractTextPara(unsigned(resolution), widthOf(image),
                                                unsigned(heightOf(image)), &p, &w, &h, &size)) {
        // A failure at this point releases the image itself; a failure of the binarisation below
        // leaves its buffer in place.
        freeBinaryImage(subImage, nullptr);
        return rc;
    }
    // The width handed over is the row size in pixels, padding included, because the record does
    // not store the exact width.
    return textBinariseInto(image, *cellArea, p, fullLayout, 1, kTextFlags, subImage->bits,
                            int32_t(subImage->rowBytes) * 8, subImage->rows, subImage->rowBytes);
}

// Walks domains, corners and cells depth first and stops at the first error, leaving the cells
// already pasted as they are. Any null argument counts as nothing to do and gives 0.
int eachCellBinarize(const BITMAPINFOHEADER* image, int32_t resolution, VUMOOCR_IMAGE* target,
                     VUMOOCR_IMAGE* subImage, const tagCellColor* cell, int fullLayout) {
    if (!image || !target || !subImage || !cell) return 0;
    const bool contrastFree = ENGPRM_isUseContrastFreeWithNewTB() != 0;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        const tagDomainColor* domain = cell->domains[d];
        // Only domains of kind 1 are walked; the others are skipped with everything below them.
        if (!domain || domain->kind != 1) continue;
        for (uint32_t c = 0; c < domain->cornerCount; ++c) {
            const tagCornerColor* corner = domain->corners[c];
            for (uint32_t k = 0; corner && k < corner->cellCount; ++k) {
                const tagCellColor* inner = corner->cells[k];
                // Corners are inclusive, so equal edges mean a cell one pixel wide or high. It is
                // skipped together with any tables nested in it.
                if (!inner || inner->area.left == inner->area.right || inner->area.top == inner->area.bottom)
                    continue;
                if (const int rc = partConvertToBinaryImage(resolution, image, target, &inner->area,
                                                            contrastFree, fullLayout))
                    return rc;
                if (contrastFree) {
                    if (const int rc = partConvertToSubPixelBinaryImage(resolution, image, subImage,
                                                                        &inner->area, fullLayout))
                        return rc;
                }
                // Nested cells come after the enclosing cell, so their own binarisation is pasted
                // later than the one made for the larger area.
                if (const int rc = eachCellBinarize(image, resolution, target, subImage, inner, fullLayout))
                    return rc;
            }
        }
    }
    return 0;
}
}
