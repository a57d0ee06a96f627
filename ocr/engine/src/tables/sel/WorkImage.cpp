/*
 * Reduces a one-bit page image by an integer factor chosen from its dpi, and cleans a full-size
 * page copy before reducing it again. DelNoise labels the copy, erases small components by their
 * boxes, then passes it to S_Make100DPIImage. The dotted lines arrive in reduced pixels and are
 * scaled up by the global STR_SIZE, so that scale and the page size and dpi globals must already
 * describe this page. SIZEX and SIZEY change only once the new image exists.
 */
#include "tables/sel/WorkImage.h"

#include "glyphread/Memory.h"
#include "tables/label/Lbefs.h"
#include "tables/label/TableLabel.h"

#include <cstring>

namespace {

// The reduction factor and the reduced dpi of a page resolution.
void reductionOf(int dpi, int* factor, int* outDpi) {
    // The upper bounds are inclusive: 100 dpi is copied unchanged, 300 gives factor 2 and 150 dpi,
    // 800 gives factor 8 and 100 dpi.
    if (dpi <= 100) {
        *factor = 1, *outDpi = dpi;
    } else if (dpi <= 400) {
        *factor = 2, *outDpi = dpi / 2;
    } else if (dpi <= 600) {
        *factor = 2, *outDpi = 200;
    } else {
        *factor = 8, *outDpi = dpi / 8;
    }
}

bool black(const uint8_t* row, int x) {
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// Both corners are inclusive. The whole box is cleared, so ink of another component that reaches
// into it goes too.
void eraseBox(uint8_t* image, int rowBytes, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y) {
        uint8_t* row = image + size_t(y) * rowBytes;
        for (int x = x1; x <= x2; ++x)
            row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    }
}

} // namespace

int S_Make100DPIImage(const STRETCH_IMG_DESC* desc, int* outWidth, int* outHeight, uint8_t** outPixels,
                      int* outDpi, int* outScale, int) {
    const int h = desc->height, b = desc->bytes_per_row;
    int f = 1, dpi = desc->dpi;
    reductionOf(desc->dpi, &f, &dpi);
    // Rounding up keeps a partial last block: 101 rows at factor 2 give 51.
    const int outRows = (h + f - 1) / f;
    const int inBits = 8 * b;
    // Rounded up to pixels, then to bytes: 13 input bytes at factor 8 are 104 pixels, hence 13
    // output pixels in 2 bytes.
    const int outBytes = ((inBits + f - 1) / f + 7) / 8;
    const size_t size = size_t(outRows) * size_t(outBytes);
    // One byte is requested for an empty image, so a null pointer means only that memory ran out.
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size ? size : 1, 1));
    if (!out) return kHyouErrMemory;
    if (f == 1) {
        if (size) std::memcpy(out, desc->pixels, size);
    } else {
        // An output pixel is black when any pixel of its f x f block is; the last block of a row or
        // column takes what the image has.
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = desc->pixels + size_t(y) * b;
            uint8_t* row = out + size_t(y / f) * outBytes;
            for (int byte = 0; byte < b; ++byte) {
                // The output starts zeroed, so white bytes need no work.
                if (!in[byte]) continue;
                for (int x = byte * 8; x < byte * 8 + 8; ++x)
                    if (black(in, x)) row[(x / f) >> 3] |= uint8_t(0x80 >> ((x / f) & 7));
            }
        }
    }
    *outPixels = out;
    *outWidth = 8 * outBytes;
    *outHeight = outRows;
    *outDpi = dpi;
    *outScale = f;
    return 0;
}

int DelNoise(uint8_t* pageCopy, int tateCount, int yokoCount, const TATE_LINE* tate, const YOKO_LINE* yoko,
             uint8_t** outImage, int workDpi, int32_t* rowLabels, uint8_t* labelTable) {
    const int rowBytes = (SIZEX_ORG + 7) / 8;
    auto* labels = static_cast<LB32*>(GR_CALLOC(kLbefsMaxRecords, sizeof(LB32)));
    if (!labels) return kHyouErrMemory;
    int32_t count = 0, error = 0;
    (void)rowLabels; // the two-row labeller frames the page itself
    if (lbefs_xy2(pageCopy, nullptr, labelTable, rowBytes * 8, 0, 0, SIZEX_ORG - 1, SIZEY_ORG - 1, &count,
                  labels, &error) < 0) {
        GR_FREE(labels);
        return error ? error : kHyouErrLimit;
    }
    const int s = STR_SIZE;
    // Records are read from index 1 to count inclusive.
    for (int32_t k = 1; k <= count; ++k) {
        const int x1 = int(labels[k].xs), y1 = int(labels[k].ys), x2 = int(labels[k].xe),
                  y2 = int(labels[k].ye);
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        // Specks go wherever they lie; larger components must also lie inside a given line.
        if (w <= 3 && h <= 3) {
            eraseBox(pageCopy, rowBytes, x1, y1, x2, y2);
            continue;
        }
        if (w * s > 50 || h * s > 25) continue;
        bool inside = false;
        for (int i = 0; i < tateCount && !inside; ++i) {
            const TATE_LINE& t = tate[i];
            // Reduced pixel p covers page pixels s*p to s*(p+1)-1. At scale 2, columns 10 to 11
            // accept x from 20 to 23. Along the line the start is the last page pixel of the first
            // reduced one, so y_top 10 accepts y from 21.
            inside = s * t.xmin <= x1 && x2 < s * (t.xmax + 1) && s * (t.y_top + 1) - 1 <= y1 &&
                     y2 < s * (t.y_bottom + 1);
        }
        for (int i = 0; i < yokoCount && !inside; ++i) {
            const YOKO_LINE& l = yoko[i];
            inside = s * (l.x_left + 1) - 1 <= x1 && x2 < s * (l.x_right + 1) && s * l.ymin <= y1 &&
                     y2 < s * (l.ymax + 1);
        }
        if (inside) eraseBox(pageCopy, rowBytes, x1, y1, x2, y2);
    }
    GR_FREE(labels);

    // The page dpi gives the second reduction the first one's factor; the working dpi times the
    // scale can fall into another band (101 dpi halved to 50, then 100: a copy).
    STRETCH_IMG_DESC desc{};
    desc.width = int16_t(SIZEX_ORG);
    desc.height = int16_t(SIZEY_ORG);
    desc.bytes_per_row = int16_t(rowBytes);
    desc.dpi = int16_t(DPI_ORG > 0 ? DPI_ORG : workDpi * s);
    desc.pixels = pageCopy;
    int width = 0, height = 0, dpi = 0, scale = 0;
    uint8_t* image = nullptr;
    const int rc = S_Make100DPIImage(&desc, &width, &height, &image, &dpi, &scale, 200);
    if (rc != 0) return rc;
    *outImage = image;
    SIZEX = width;
    SIZEY = height;
    return 0;
}
