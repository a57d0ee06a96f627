/*
 * Moves pixels between image records and OpenCV matrices. Both directions first check the record's
 * geometry and then copy row by row, because a record's rows may be padded beyond their pixels.
 * Matrices made here own their pixels, so later changes reach the record only when they are
 * written back.
 */
#include "FormConverter.h"

#include <qv/photoupright/PhotoUpright.h>

#include <opencv2/imgproc.hpp>

#include <cstring>

namespace photo {

bool IsReadableImage(const KELVAIMG* image) {
    if (image == nullptr || image->pData == nullptr || image->nWidth <= 0 || image->nHeight <= 0)
        return false;
    int64_t rowBits;
    switch (image->nDepth) {
    case 1:
    case 8:
    case 24:
    case 32:
        rowBits = int64_t(image->nWidth) * image->nDepth;
        break;
    default:
        return false;
    }
    // Rounds up to whole bytes: 10 pixels of 1 bit need 2 bytes. A negative line size also fails
    // the comparison below.
    const int64_t rowBytes = (rowBits + 7) / 8;
    if (image->nLineBytes < rowBytes) return false;
    const int64_t size = int64_t(image->nLineBytes) * int64_t(image->nHeight);
    // Records that carry their size must hold every row.
    if (image->nImageSize != 0 && int64_t(image->nImageSize) < size) return false;
    return size <= int64_t(SIZE_MAX / 2);
}

int32_t ImageFormConverter::KELVAMGToCVMat(const KELVAIMG* image, cv::Mat& out) {
    // The depth is tested separately because IsReadableImage also accepts 32 bits, which has no
    // conversion here.
    if (image == nullptr || (image->nDepth != 1 && image->nDepth != 8 && image->nDepth != 24) ||
        !IsReadableImage(image))
        return kPhotoBadImage;
    const int w = image->nWidth, h = image->nHeight;
    const uint8_t* base = image->pData;
    const int64_t stride = image->nLineBytes;
    if (image->nDepth == 1) {
        cv::Mat m(h, w, CV_8UC1);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = base + stride * y;
            uint8_t* dst = m.ptr<uint8_t>(y);
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
            for (int x = 0; x < w; ++x)
                dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
        }
        out = m;
    } else if (image->nDepth == 8) {
        cv::Mat m(h, w, CV_8UC1);
        for (int y = 0; y < h; ++y)
            std::memcpy(m.ptr<uint8_t>(y), base + stride * y, size_t(w));
        out = m;
    } else {
        cv::Mat m(h, w, CV_8UC3);
        for (int y = 0; y < h; ++y)
            std::memcpy(m.ptr<uint8_t>(y), base + stride * y, size_t(w) * 3);
        if (image->bBGR == 0) cv::cvtColor(m, m, cv::COLOR_RGB2BGR);
        out = m;
    }
    return kPhotoOk;
}

int32_t ImageFormConverter::CVMatToKELVAMG(cv::Mat& matrix, KELVAIMG* image) {
    if (image == nullptr || image->nDepth != 24 || !IsReadableImage(image)) return kPhotoBadImage;
    if (matrix.type() != CV_8UC3 || matrix.cols > image->nWidth || matrix.rows > image->nHeight)
        return kPhotoBadImage;
    // This works in the caller's own matrix, which is left in red-green-blue order afterwards.
    if (image->bBGR == 0) cv::cvtColor(matrix, matrix, cv::COLOR_BGR2RGB);
    // A matrix smaller than the image fills its top left corner; the other pixels and the row
    // padding stay as they were.
    for (int y = 0; y < matrix.rows; ++y)
        std::memcpy(image->pData + int64_t(image->nLineBytes) * y, matrix.ptr<uint8_t>(y),
                    size_t(matrix.cols) * 3);
    return kPhotoOk;
}

void ImageFormConverter::ConvertToColorImage(cv::Mat* matrix) {
    if (matrix == nullptr || matrix->channels() != 1) return;
    cv::Mat colour;
    cv::cvtColor(*matrix, colour, cv::COLOR_GRAY2BGR);
    *matrix = colour;
}

} // namespace photo
