#pragma once

// What the device layer uses of the image framework: reading a band of a page's JPEG data, a grey
// copy, reading an image file and the carrier-sheet test. The scan daemon binds the framework;
// without it the carrier-sheet judgement reports an error and pages go on as plain pages.

#include "qv/device/QVDevTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::device {

// The image framework's image descriptor, as far as the device layer uses it: `height` rows of
// `rowBytes` bytes each from `pixels` (a row may end in padding after its pixels). Copies of the
// record share the pixels, which live until the last copy goes, so that an image the framework made
// is held where it lies instead of being copied.
struct QVIMG {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int xResolution = 0;
    int yResolution = 0;
    size_t rowBytes = 0;
    std::shared_ptr<const uint8_t> pixels;
    const uint8_t* row(int y) const { return pixels.get() + size_t(y) * rowBytes; }
};

class QVImageServices {
public:
    virtual ~QVImageServices() = default;
    // Reads `lineCount` lines from `firstLine` of the JPEG data into a new image.
    virtual uint32_t ReadJPEGForSubImage(const uint8_t* data, uint32_t length, uint32_t lineCount,
                                         uint32_t firstLine, const QV_A3_PAGE_SIZE_PROPERTY& a3PageSize,
                                         QVIMG* out) = 0;
    virtual uint32_t GetScaleCopy(const QVIMG& image, QVIMG* grey) = 0;
    virtual uint32_t ReadQVIMGFromPath(const std::string& path, QVIMG* out) = 0;
    // True when the page was scanned in a carrier sheet; fills the half code and the front type.
    virtual bool IsCarrierSheet(const QVIMG& grey, uint32_t pageLength, uint32_t readingMethod,
                                const QV_A3_PAGE_SIZE_PROPERTY& a3PageSize, uint32_t* halfCode,
                                uint32_t* frontType) = 0;
};

// Rewrites the image height in the frame header of JPEG data in place. The marker walk stays
// inside the data; a height of 0 or a header cut short is refused. 0 on success.
uint32_t ChangeJPEGHeight(uint8_t* data, uint32_t length, uint32_t height);

// Reads a JPEG file's pixel size and resolution (from its JFIF header; 72 dpi when absent).
struct JpegFacts {
    int width = 0;
    int height = 0;
    int xResolution = 0;
    int yResolution = 0;
};
bool ReadJpegFacts(const uint8_t* data, size_t length, JpegFacts* out);

// Writes one page file into <folder>/ScanFiles, named prefix + local time "%d%.2d%.2d%.2d%.2d%.2d" +
// a three-digit counter that makes the name unique + ".pdf" (kind 1) or ".jpg". Returns 0 and the
// path; 38 for a full disk or an input/output error, 152 for access denied, another errno-based
// code otherwise. A half-written file is removed.
uint32_t WriteScanTempFile(const uint8_t* data, uint32_t length, std::string* url, const std::string& folder,
                           const std::string& prefix, int kind);
// Tests make the n-th write fail with an errno (0 = no fault) through this hook.
void SetScanFileFaultHook(int (*hook)(const std::string& path));

} // namespace qv::device
