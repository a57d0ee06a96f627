// Conversion between the imaging record KELVAIMG and OpenCV matrices (blue-green-red order).
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <opencv2/core.hpp>

#include <cstdint>

namespace photo {

// Whether the record can be read at its depth: pixels present, positive sizes, row bytes holding a
// row of its width, the whole image size computed in 64 bits.
bool IsReadableImage(const KELVAIMG* image);

class ImageFormConverter {
public:
    // 1-bit (a set bit is black), 8-bit and 24-bit images; 87 for any other depth or a record that
    // cannot be read, the matrix then untouched.
    static int32_t KELVAMGToCVMat(const KELVAIMG* image, cv::Mat& out);
    // Into a 24-bit image of at least the matrix's size; the matrix's channels are exchanged first
    // when the image is in red-green-blue order. 87 otherwise.
    static int32_t CVMatToKELVAMG(cv::Mat& matrix, KELVAIMG* image);
    // A one-channel matrix becomes its three-channel grey copy.
    static void ConvertToColorImage(cv::Mat* matrix);
};

} // namespace photo
