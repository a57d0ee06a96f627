#pragma once

// The device layer's image services over the image service framework: a band of a page's JPEG
// data, its grey copy, an image file read into the device layer's image record and the carrier-sheet
// test of a page's top.

#include "qv/device/QVImageServices.h"

namespace qv::resident::scan {

class FrameworkImageServices final : public device::QVImageServices {
public:
    uint32_t ReadJPEGForSubImage(const uint8_t* data, uint32_t length, uint32_t lineCount, uint32_t firstLine,
                                 const device::QV_A3_PAGE_SIZE_PROPERTY& a3PageSize,
                                 device::QVIMG* out) override;
    uint32_t GetScaleCopy(const device::QVIMG& image, device::QVIMG* grey) override;
    uint32_t ReadQVIMGFromPath(const std::string& path, device::QVIMG* out) override;
    bool IsCarrierSheet(const device::QVIMG& grey, uint32_t pageLength, uint32_t readingMethod,
                        const device::QV_A3_PAGE_SIZE_PROPERTY& a3PageSize, uint32_t* halfCode,
                        uint32_t* frontType) override;
};

} // namespace qv::resident::scan
