// The framework's image records, pixel-order conversions and image-file readers.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <qv/pixel/RowBands.h>

#include <opencv2/imgcodecs.hpp>

#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qvfw {
namespace {

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16 and 17 gives 32. The sum is done in 64
// bits, so adding 15 cannot overflow for row lengths derived from 32-bit widths.
int32_t Round16(int64_t v) {
    return static_cast<int32_t>((v + 15) / 16 * 16);
}

// True for regular files only, so a directory named like an image is refused. stat follows
// symbolic links, so a link to a regular file passes.
bool FileExists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A dot before the last slash belongs to a folder, so "/a.b/file" has no extension, while
// "x.tar.jpg" gives "jpg". Letter case is kept, and the callers differ in how they compare it.
std::string Extension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

// Bytes 1, 2 and 3 of every 4-byte pixel into a new buffer of 3-byte pixels with 4-byte aligned rows;
// null when memory runs out.
uint8_t* PackRGB(const uint8_t* src, int32_t srcRowBytes, int32_t width, int32_t height, int32_t* rowBytes) {
    *rowBytes = (width * 3 + 3) / 4 * 4;
    // Zeroed memory keeps the padding defined: 5 pixels take 15 bytes in a 16-byte row, and the
    // last byte stays 0.
    auto* rgb = static_cast<uint8_t*>(std::calloc(size_t(*rowBytes) * height, 1));
    if (rgb == nullptr) return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = src + size_t(y) * srcRowBytes;
        uint8_t* to = rgb + size_t(y) * *rowBytes;
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(to + 3 * x, from + 4 * x + 1, 3);
    }
    return rgb;
}

// A depth-32 record to depth 24; false when memory runs out.
bool KelvaToRGB(KELVAIMG* img) {
    int32_t rowBytes = 0;
    uint8_t* rgb = PackRGB(img->pData, img->nLineBytes, img->nWidth, img->nHeight, &rowBytes);
    if (rgb == nullptr) return false;
    // The old pixels are freed only once the new buffer exists. On failure the record is therefore
    // unchanged and its owner still has to free pData.
    std::free(img->pData);
    img->pData = rgb;
    img->nDepth = 24;
    img->nLineBytes = rowBytes;
    img->nImageSize = rowBytes * img->nHeight;
    return true;
}

} // namespace

// An unknown depth or an empty rectangle returns 0, the same code as success, with *out set to
// null. Callers must test the pointer as well as the error. The right and bottom edges are
// exclusive here: left 0 and right 100 is a width of 100.
OSErr NewQVIMG(QVIMG** out, const QVRect* rect, uint8_t depth) {
    if (out == nullptr || rect == nullptr) return 0;
    *out = nullptr;
    const int64_t width = int64_t(rect->right) - rect->left;
    const int64_t height = int64_t(rect->bottom) - rect->top;
    int64_t rowBytes;
    // For a width of 100 the row is 16 bytes at depth 1 (13 rounded up), 112 at depths 8 and 40,
    // 300 at depth 24, which alone is not padded, and 400 at depth 32.
    switch (depth) {
    case 1:
        rowBytes = Round16((width + 7) / 8);
        break;
    case 8:
    case 40:
        rowBytes = Round16(width);
        break;
    case 24:
        rowBytes = width * 3;
        break;
    case 32:
        rowBytes = Round16(width * 4);
        break;
    default:
        return 0;
    }
    if (width <= 0 || height <= 0) return 0;
    // A picture of exactly kMaxPixels is already refused. The product is taken in 64 bits, after
    // the sign test and before anything is allocated.
    if (width * height >= kMaxPixels) return -108;
    // The page starts cleared, a large one in bands of rows side by side: on memory the allocator
    // keeps for reuse, and on fresh memory, most of the clearing is the first write to each page.
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(rowBytes * height)));
    if (pixels == nullptr) return -108;
    // A band runs from first up to but not including end, so neighbouring bands never write the
    // same byte and need no lock.
    qv::pixel::ForEachRowBand(int(height), size_t(rowBytes), [&](int first, int end) {
        std::memset(pixels + size_t(first) * size_t(rowBytes), 0, size_t(end - first) * size_t(rowBytes));
    });
    auto* image = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (image == nullptr) {
        std::free(pixels);
        return -108;
    }
    *image =
        QVIMG{pixels, depth, int32_t(width), int32_t(height), int32_t(rowBytes), int32_t(rowBytes * height)};
    *out = image;
    return 0;
}

// Matches the malloc and calloc used here for records and pixels, including the buffers the
// conversions below put in place of the first one.
void DisposeQVIMG(QVIMG* image) {
    if (image == nullptr) return;
    std::free(image->pData);
    std::free(image);
}

// Works on the record in place and does nothing if it is already depth 24. Each error return
// leaves the record as it was, because the fields change only after the new buffer is complete.
OSErr ConvertARGB2RGB(QVIMG* image) {
    if (image == nullptr || image->pData == nullptr) {
        QVFW_LOG("ConvertARGB2RGB", -50, "The ConvertARGB2RGB() param error!");
        return -50;
    }
    if (image->nDepth == 24) return 0;
    if (image->nDepth != 32 || image->nBPL < image->nWidth * 4) {
        QVFW_LOG("ConvertARGB2RGB", -50, "The ConvertARGB2RGB() param error!");
        return -50;
    }
    int32_t rowBytes = 0;
    uint8_t* rgb = PackRGB(image->pData, image->nBPL, image->nWidth, image->nHeight, &rowBytes);
    if (rgb == nullptr) {
        QVFW_LOG("ConvertARGB2RGB", -108, "The ConvertARGB2RGB() pRGBData create error!");
        return -108;
    }
    // From here on, copies of the old pData pointer are dangling, such as the one
    // readBitmapInfoByDepth puts into a BitmapInfo. Such a structure has to be filled again after
    // a conversion.
    std::free(image->pData);
    image->pData = rgb;
    image->nDepth = 24;
    image->nBPL = rowBytes;
    image->nSize = rowBytes * image->nHeight;
    return 0;
}

OSErr ConvertRGB2ARGB(QVIMG* image) {
    if (image == nullptr || image->pData == nullptr) {
        QVFW_LOG("ConvertRGB2ARGB", -50, "The ConvertRGB2ARGB() param error!");
        return -50;
    }
    if (image->nDepth == 32) return 0;
    if (image->nDepth != 24 || image->nBPL < image->nWidth * 3) {
        QVFW_LOG("ConvertRGB2ARGB", -50, "The ConvertRGB2ARGB() param error!");
        return -50;
    }
    // Rows are aligned to 16 bytes here, not to 4 as in PackRGB: 5 pixels need 20 bytes and get
    // 32.
    const int32_t rowBytes = Round16(int64_t(image->nWidth) * 4);
    auto* argb = static_cast<uint8_t*>(std::calloc(size_t(rowBytes) * image->nHeight, 1));
    if (argb == nullptr) {
        QVFW_LOG("ConvertRGB2ARGB", -108, "The ConvertRGB2ARGB() pARGBData create error!");
        return -108;
    }
    for (int32_t y = 0; y < image->nHeight; ++y) {
        const uint8_t* src = image->pData + size_t(y) * image->nBPL;
        uint8_t* dst = argb + size_t(y) * rowBytes;
        for (int32_t x = 0; x < image->nWidth; ++x) {
            // The first byte is filled with 255 and the colour bytes follow in unchanged order. A
            // trip to depth 24 and back thus keeps the colours but not the original first bytes.
            dst[4 * x] = 255;
            std::memcpy(dst + 4 * x + 1, src + 3 * x, 3);
        }
    }
    std::free(image->pData);
    image->pData = argb;
    image->nDepth = 32;
    image->nBPL = rowBytes;
    image->nSize = rowBytes * image->nHeight;
    return 0;
}

// Exchanges the outer bytes of each pixel in place, so a second call restores the first order.
// Nothing in the record notes which order is current; the caller has to keep track.
OSErr ConvertRGB2BGR(QVIMG* image) {
    if (image == nullptr || image->pData == nullptr) return -1001;
    if (image->nDepth != 24 || image->nBPL < image->nWidth * 3) return -1001;
    for (int32_t y = 0; y < image->nHeight; ++y) {
        uint8_t* row = image->pData + size_t(y) * image->nBPL;
        for (int32_t x = 0; x < image->nWidth; ++x)
            std::swap(row[3 * x], row[3 * x + 2]);
    }
    return 0;
}

// The depth argument decides the format values, not image->nDepth. Depth 40 is reported as 8 bits
// a pixel (40 - 32), in line with its one-byte rows in NewQVIMG. The pixels are borrowed, so the
// image must outlive the info.
int32_t readBitmapInfoByDepth(const QVIMG* image, BitmapInfo* info, int32_t depth) {
    if (image == nullptr || info == nullptr) return -50;
    *info = BitmapInfo{image->nWidth,         image->nHeight,
                       depth == 1 ? 1 : 8,    depth == 1 ? 1 : (depth > 32 ? depth - 32 : depth),
                       image->nBPL,           image->nSize,
                       depth == 32 ? 6u : 0u, nullptr,
                       image->pData,          nullptr};
    return 0;
}

// Depth 1 gets a whole byte for each pixel and is recorded as depth 8, unlike in NewQVIMG, where
// eight pixels share a byte. Depth 24 is refused.
BitmapContext* CreateBitmapContext(int32_t width, int32_t height, int32_t depth) {
    if (width <= 0 || height <= 0 || int64_t(width) * height >= kMaxPixels) return nullptr;
    int64_t rowBytes;
    if (depth == 1 || depth == 8 || depth == 40)
        rowBytes = Round16(width);
    else if (depth == 32)
        rowBytes = Round16(int64_t(width) * 4);
    else
        return nullptr;
    auto* context = new (std::nothrow) BitmapContext;
    if (context == nullptr) return nullptr;
    // This memory is not cleared, in contrast to NewQVIMG, so pixels have to be written before
    // they are read.
    context->data = static_cast<uint8_t*>(std::malloc(size_t(rowBytes * height)));
    if (context->data == nullptr) {
        delete context;
        return nullptr;
    }
    context->width = width;
    context->height = height;
    context->rowBytes = int32_t(rowBytes);
    context->depth = depth == 32 ? 32 : 8;
    return context;
}

void ReleaseBitmapContext(BitmapContext* context) {
    if (context == nullptr) return;
    // The data came from malloc and the context from new, so each needs its own way of release.
    std::free(context->data);
    delete context;
}

OSErr ReadToQVIMG(QVIMG** outImage, ImageDescriptionExHandle* outDesc, const char* path) {
    if (outDesc == nullptr || path == nullptr || outImage == nullptr) return -43;
    if (!FileExists(path) || g_pIPPDylib == nullptr) return -43;
    const std::string ext = Extension(path);
    // The comparison is case-sensitive: "JPG" is refused here, while ReadKELVAIMGFromFile accepts
    // it. A "raw" file takes the same JPEG path as "jpg".
    if (ext != "jpg" && ext != "raw") return -43;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -43;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(file);
    // The reader below takes the length as int32_t, so anything larger has to stop here.
    if (data.empty() || data.size() > 0x7FFFFFFF) return -50;
    return ReadJPEGWithIPP(data.data(), int32_t(data.size()), outDesc, outImage, 0);
}

// Success is judged by the two results, not by the error code. The early returns of ReadToQVIMG
// leave both untouched, so the caller must set them to null beforehand.
int ReadQVIMGFromPath(QVIMG** outImage, ImageDescriptionExHandle* outDesc, const char* path) {
    ReadToQVIMG(outImage, outDesc, path);
    return outImage != nullptr && *outImage != nullptr && outDesc != nullptr && *outDesc != nullptr ? 0 : -1;
}

// The first byte holds the length and no terminating zero follows: "abc" becomes 3, 'a', 'b', 'c'.
// The caller releases the result with std::free.
unsigned char* ConvertCToPascalString(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto* out = static_cast<unsigned char*>(std::malloc(length + 1));
    if (out == nullptr) return nullptr;
    out[0] = static_cast<unsigned char>(length % 256);
    std::memcpy(out + 1, text, length);
    return out;
}

// Reads a JPEG file into a depth-32 record (unused byte first), with the file's orientation applied.
int readJPGToColorImg(KELVAIMG* out, const char* path) {
    // Cleared first, so that every failure below leaves an empty record with a null pixel pointer.
    std::memset(out, 0, sizeof *out);
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        data.insert(data.end(), buffer, buffer + n);
    std::fclose(file);
    if (data.size() < 4 || data.size() > 0x7FFFFFFF) {
        QVFW_LOG("readJPGToColorImg", -1, "Invalid JPEG File.");
        return -1;
    }
    // Size and density from the stream's own headers, before anything is decoded.
    ImageDescriptionExHandle desc = NewDescHandle();
    if (desc == nullptr) return -1;
    uint32_t headerLength = uint32_t(data.size());
    // The header reader gets a copy, so whatever it does to its buffer cannot reach the bytes
    // decoded later.
    std::vector<uint8_t> copy = data;
    const OSErr headerErr = QTJPEG_ReadJPEGHeader(copy.data(), &headerLength, desc, false);
    const int32_t width = (*desc)->width, height = (*desc)->height;
    // Each direction falls back to 72 on its own when the header gives no positive density. The
    // values are taken before the handle is disposed, since they are in its block.
    const int32_t hRes = (*desc)->hRes > 0 ? (*desc)->hRes : 72,
                  vRes = (*desc)->vRes > 0 ? (*desc)->vRes : 72;
    DisposeHandle(desc);
    if (headerErr != 0 || width <= 0 || height <= 0) {
        QVFW_LOG("readJPGToColorImg", -1, "Invalid JPEG File.");
        return -1;
    }
    // Tested on the header's dimensions, so an oversized picture is refused before the decoder
    // allocates memory for it.
    if (int64_t(width) * height >= kMaxPixels) {
        QVFW_LOG("readJPGToColorImg", -1, "JPEG File Size Too Big.");
        return -1;
    }
    cv::Mat bgr;
    if (!cvdecode::Decode(data.data(), data.size(), cv::IMREAD_COLOR, bgr)) {
        QVFW_LOG("readJPGToColorImg", -1, "Invalid JPEG File.");
        return -1;
    }
    const int32_t w = bgr.cols, h = bgr.rows; // the orientation may exchange the two
    // Rows are exactly w * 4 bytes with no padding, which the nLineBytes and nImageSize stored
    // below rely on.
    auto* pixels = static_cast<uint8_t*>(std::malloc(size_t(w) * 4 * h));
    if (pixels == nullptr) return -1;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = bgr.ptr<uint8_t>(y);
        uint8_t* dst = pixels + size_t(y) * w * 4;
        for (int32_t x = 0; x < w; ++x) {
            dst[4 * x] = 255;
            // OpenCV delivers blue first; reading the source bytes backwards gives 255, red,
            // green, blue.
            dst[4 * x + 1] = src[3 * x + 2];
            dst[4 * x + 2] = src[3 * x + 1];
            dst[4 * x + 3] = src[3 * x];
        }
    }
    *out = KELVAIMG{pixels, 32, 0, w, h, w * 4, w * 4 * h, hRes, vRes, 0, 0, w - 1, h - 1};
    return 0;
}

bool ReadKELVAIMGFromJPGPath(KELVAIMG* out, const char* path) {
    if (readJPGToColorImg(out, path) != 0) return false;
    if (out->nDepth == 32 && !KelvaToRGB(out)) {
        // The depth-32 pixels are still owned by the record when the conversion fails, so they are
        // freed and the record cleared, leaving no stale pointer.
        std::free(out->pData);
        std::memset(out, 0, sizeof *out);
        return false;
    }
    return true;
}

// Pages count from 1 here and from 0 in the acquire call, so page 1 is passed as 0. If the
// document does not open or the page is past the end, out is left untouched; it is cleared only
// after those tests.
bool ReadKELVAIMGFromPDFPath(KELVAIMG* out, const char* path, int32_t page) {
    if (out == nullptr || path == nullptr || page < 1) return false;
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(path, nullptr);
    if (doc == nullptr) return false;
    bool ok = false;
    if (page <= QvPDFDocumentGetNumberOfPages(doc)) {
        ImageDescriptionHandle_QueltPDFLib desc = nullptr;
        std::memset(out, 0, sizeof *out);
        if (QvSvcPDFAcquireColorBitmapWithQuartz(doc, page - 1, out, &desc, 0, 0) == 0 &&
            out->pData != nullptr) {
            // The horizontal resolution is used for both directions, in the record and in the
            // description alike.
            out->nYReso = out->nXReso;
            if (desc != nullptr && *desc != nullptr) (*desc)->vRes = (*desc)->hRes;
            // Only depth 32 needs the conversion; other depths are passed on as they came.
            ok = out->nDepth != 32 || KelvaToRGB(out);
            if (!ok) {
                std::free(out->pData);
                std::memset(out, 0, sizeof *out);
            }
        }
        // Runs whether or not the page was acquired, and the document is released after it, so
        // both are given up on each path that opened the document.
        QvSvcPDFDisposeImageDescription(desc);
    }
    QvPDFDocumentRelease(doc);
    return ok;
}

// Chooses the reader by extension alone, ignoring case; "jpeg" is not accepted. The page number
// matters only for PDF. On success the caller owns out->pData and frees it with std::free.
bool ReadKELVAIMGFromFile(const char* path, int32_t page, KELVAIMG* out) {
    if (path == nullptr || out == nullptr) {
        QVFW_LOG("ReadKELVAIMGFromFile", -1, "ReadKELVAIMGFromFile: Param is NULL.");
        return false;
    }
    if (!FileExists(path)) {
        QVFW_LOG("ReadKELVAIMGFromFile", -1, "ReadKELVAIMGFromFile: Image File is not exist.");
        return false;
    }
    const std::string ext = Extension(path);
    if (strcasecmp(ext.c_str(), "jpg") == 0) return ReadKELVAIMGFromJPGPath(out, path);
    if (strcasecmp(ext.c_str(), "pdf") == 0) return ReadKELVAIMGFromPDFPath(out, path, page);
    QVFW_LOG("ReadKELVAIMGFromFile", -1, "ReadKELVAIMGFromFile: File Format Is Wrong(not PDF and JPG).");
    return false;
}

} // namespace qvfw

extern "C" {

// As with NewQVIMG, a return of 0 does not prove that a record was made; the pointer has to be
// tested too.
OSErr CreateNewQVIMGPtr(QVIMG** out, const QVRect* rect, uint8_t depth) {
    return qvfw::NewQVIMG(out, rect, depth);
}

int32_t QvSvcConvertARGB2RGB(QVIMG* image) {
    return qvfw::ConvertARGB2RGB(image);
}

int32_t QvSvcConvertRGB2ARGB(QVIMG* image) {
    return qvfw::ConvertRGB2ARGB(image);
}

// Returns 0 or -1 only; the detailed codes of ReadToQVIMG do not get through. Both out pointers
// must be null on entry.
int32_t QvSvcReadQVIMGFromPath(QVIMG** outImage, ImageDescriptionExHandle* outDesc, const char* path) {
    return qvfw::ReadQVIMGFromPath(outImage, outDesc, path);
}

} // extern "C"
