/*
 * Turns a rectangle of an 8- or 24-bit bitmap into an enlarged 1-bit image, and can take the place
 * of the linked binarisation functions. Binding registers the conversion and its release function
 * together, since the image comes from calloc and has to go back through free. A successful
 * conversion hands that image to the caller, while a failing one leaves the output arguments
 * untouched.
 */
#include "qv/testing/FixedThresholdBinariser.h"

#include "compat/NameTables.h"
#include "modules/LinkedModules.h"

#include <cstdlib>
#include <cstring>

namespace qv::testing {

int32_t fixedThresholdSubPixel(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t, int32_t,
                               int32_t factor, uint8_t** image, float, float, float, float, float, float,
                               int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                               int32_t right, int32_t bottom) {
    if (!header || !pixels || !image || !outW || !outH || !outStride || factor < 1) return 14;
    const int bits = header->biBitCount;
    const int width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // right and bottom are inclusive, so they must stay below the width and height, and a
    // one-pixel area has left == right.
    if ((bits != 24 && bits != 8) || left < 0 || top < 0 || right >= width || bottom >= height ||
        right < left || bottom < top)
        return 14;
    // Stored rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    const size_t inStride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const int w = (right - left + 1) * factor, h = (bottom - top + 1) * factor;
    const int stride = ((w + 31) / 32) * 4;
    auto* out = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * h, 1));
    if (!out) return 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint8_t* p = pixels + inStride * y + static_cast<size_t>(x) * (bits / 8);
            // The weights add up to 1000, so white stays 255; 8-bit values are used directly,
            // without a palette lookup.
            const int grey = bits == 8 ? p[0] : (299 * p[2] + 587 * p[1] + 114 * p[0]) / 1000;
            if (grey >= kFixedBinariserThreshold) continue;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx) {
                    const int ox = (x - left) * factor + sx, oy = (y - top) * factor + sy;
                    // With x - left = 3, factor 3 and sx = 1, ox is 10: byte 1, mask 0x20.
                    out[static_cast<size_t>(oy) * stride + ox / 8] |= static_cast<uint8_t>(0x80 >> (ox % 8));
                }
        }
    *image = out;
    *outW = w;
    *outH = h;
    *outStride = stride;
    return 0;
}

void releaseFixedThresholdImage(uint8_t* image) {
    std::free(image);
}

void bindFixedThresholdBinariser(bool standIn) {
    using glyphread::compat::bindModuleFunction;
    using glyphread::compat::Module;
    using glyphread::compat::toFarProc;
    if (!standIn) {
        glyphread::modules::bindLinkedModules();
        return;
    }
    bindModuleFunction(Module::Binarization, "NDG_SPNibFast", toFarProc(fixedThresholdSubPixel));
    bindModuleFunction(Module::Binarization, "FreeBinImg", toFarProc(releaseFixedThresholdImage));
}

} // namespace qv::testing
