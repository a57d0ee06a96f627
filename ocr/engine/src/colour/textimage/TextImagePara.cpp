/*
 * Works out how far an image is enlarged before text extraction and how large the one-bit result
 * will be, so a caller can allocate the output first. The exported entry only adds the engine lock
 * around the unlocked function, which does all the arithmetic.
 */
#include "glyphread/TextImage.h"

#include "api/Engine.h"
#include "colour/textimage/BitmapTextImage.h"

#include <cstdint>

int vumo_ocr_ExtractTextPara(unsigned resolution, int width, unsigned height, TEXTIMG_PARA* para,
                             unsigned* outWidth, unsigned* outHeight, unsigned* outSize) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ExtractTextParaUnlocked(resolution, width, height, para, outWidth, outHeight, outSize);
}

int ExtractTextParaUnlocked(unsigned resolution, int width, unsigned height, TEXTIMG_PARA* para,
                            unsigned* outWidth, unsigned* outHeight, unsigned* outSize) {
    // Cleared before any check, so a refused call leaves zeros in whichever outputs were given.
    if (outWidth) *outWidth = 0;
    if (outHeight) *outHeight = 0;
    if (outSize) *outSize = 0;
    if (!para || !outWidth || !outHeight || !outSize) return static_cast<int>(VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    // Resolutions up to 125 give 3, 126 to 275 give 2, and 276 upwards 1.
    const int32_t f = resolution < 126 ? 3 : resolution < 276 ? 2 : 1;
    para->expand = f;
    para->width_coef = 1.0;
    para->niblack_k = -0.1;
    if (width < 1 || height < 1) return static_cast<int>(VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    // 64-bit arithmetic: callers allocate this many bytes and the entries clear and write them.
    const uint64_t w = static_cast<uint64_t>(f) * (static_cast<uint64_t>(width) - 1) + 1;
    // Enlarging keeps the end pixels and fills the gaps between them: 100 rows at factor 3 become
    // 3 * 99 + 1 = 298.
    const uint64_t h = static_cast<uint64_t>(f) * (static_cast<uint64_t>(height) - 1) + 1;
    // Rows of w bits are padded to whole 32-bit words: w = 298 gives 329 >> 3 = 41, masked down to
    // 40 bytes.
    const uint64_t stride = ((w + 31) >> 3) & ~uint64_t{3};
    const uint64_t size = stride * h;
    if (size > VUMOOCR_TEXTIMG_MAX_BYTES || size > UINT32_MAX)
        return static_cast<int>(VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    *outWidth = static_cast<unsigned>(w);
    *outHeight = static_cast<unsigned>(h);
    *outSize = static_cast<unsigned>(size);
    return 0;
}
