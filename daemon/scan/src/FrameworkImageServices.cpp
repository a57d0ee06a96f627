#include "FrameworkImageServices.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace qv::resident::scan {

namespace {

// The bytes of a row's pixels, without padding.
size_t packedRowBytes(const device::QVIMG& image) {
    return image.bitsPerPixel == 1 ? (size_t(image.width) + 7) / 8
                                   : size_t(image.width) * size_t(image.bitsPerPixel / 8);
}

// Hands a framework image (and its description's resolution, when there is one) to the device
// layer's record, which holds the framework's pixels until its last copy goes; the description is
// released.
void takeImage(QVIMG* image, ImageDescriptionExHandle desc, device::QVIMG* out) {
    out->width = image->nWidth;
    out->height = image->nHeight;
    // The framework gives a grey JPEG's pixels depth 40 (grey levels, one byte a pixel).
    const int depth = image->nDepth == 40 ? 8 : image->nDepth;
    out->bitsPerPixel = depth;
    out->xResolution = desc && *desc ? (*desc)->hRes : 0;
    out->yResolution = desc && *desc ? (*desc)->vRes : 0;
    if (desc) QvSvcDisposeHandle(desc);
    out->pixels.reset();
    out->rowBytes = 0;
    if (!image->pData || image->nBPL < int32_t(packedRowBytes(*out)) || image->nHeight <= 0) {
        QvSvcDisposeQVIMG(image);
        return;
    }
    out->rowBytes = size_t(image->nBPL);
    out->pixels =
        std::shared_ptr<const uint8_t>(image->pData, [image](const uint8_t*) { QvSvcDisposeQVIMG(image); });
}

// The end of a framework read: the image moved into `out` (0), or both released and the failure
// code given.
uint32_t finishRead(int32_t rc, QVIMG* image, ImageDescriptionExHandle desc, device::QVIMG* out) {
    if (rc == kQvSvcNoErr && image) {
        takeImage(image, desc, out);
        return 0;
    }
    if (image) QvSvcDisposeQVIMG(image);
    if (desc) QvSvcDisposeHandle(desc);
    return rc != kQvSvcNoErr ? uint32_t(rc) : uint32_t(kQvSvcErrFailed);
}

} // namespace

uint32_t FrameworkImageServices::ReadJPEGForSubImage(const uint8_t* data, uint32_t length, uint32_t lineCount,
                                                     uint32_t firstLine,
                                                     const device::QV_A3_PAGE_SIZE_PROPERTY& /*a3PageSize*/,
                                                     device::QVIMG* out) {
    if (!data || length == 0 || !out) return kQvSvcErrParam;
    constexpr uint32_t kMax = uint32_t(std::numeric_limits<int32_t>::max());
    // Out-of-range bands read the whole page, as the framework does for a band outside it.
    const int32_t height = lineCount > kMax ? 0 : int32_t(lineCount);
    const int32_t top = firstLine > kMax ? -1 : int32_t(firstLine);
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    const int32_t rc = QvSvcReadJPEGForSubImage(data, length, &desc, &image, height, top);
    return finishRead(rc, image, desc, out);
}

uint32_t FrameworkImageServices::GetScaleCopy(const device::QVIMG& image, device::QVIMG* grey) {
    if (!grey || image.width <= 0 || image.height <= 0) return kQvSvcErrParam;
    const int bytesPerPixel = image.bitsPerPixel / 8;
    if (bytesPerPixel != 1 && bytesPerPixel != 3 && bytesPerPixel != 4) return kQvSvcErrParam;
    if (!image.pixels || image.rowBytes < packedRowBytes(image)) return kQvSvcErrParam;
    if (bytesPerPixel == 1) { // already grey
        *grey = image;
        return 0;
    }
    // The framework reads the record without changing it.
    QVIMG view{const_cast<uint8_t*>(image.pixels.get()),
               image.bitsPerPixel,
               image.width,
               image.height,
               int32_t(image.rowBytes),
               int32_t(image.rowBytes * size_t(image.height))};
    QVIMG* out = nullptr;
    const int32_t status = QvSvcGetScaleCopy(&view, &out, nullptr);
    if (const uint32_t rc = finishRead(status, out, nullptr, grey)) return rc;
    grey->xResolution = image.xResolution;
    grey->yResolution = image.yResolution;
    return 0;
}

uint32_t FrameworkImageServices::ReadQVIMGFromPath(const std::string& path, device::QVIMG* out) {
    if (!out || path.empty()) return kQvSvcErrParam;
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    const int32_t status = QvSvcReadQVIMGFromPath(&image, &desc, path.c_str());
    if (finishRead(status, image, desc, out) == 0) return 0;
    // Without the primitive library loaded the framework reads no files: its own decoder reads the
    // file's JPEG data then.
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() > uint32_t(std::numeric_limits<int32_t>::max())) return kQvSvcErrFailed;
    image = nullptr;
    desc = nullptr;
    const int32_t rc = QvSvcReadJPEG(bytes.data(), uint32_t(bytes.size()), &desc, &image, 0);
    return finishRead(rc, image, desc, out);
}

bool FrameworkImageServices::IsCarrierSheet(const device::QVIMG& grey, uint32_t pageLength,
                                            uint32_t readingMethod,
                                            const device::QV_A3_PAGE_SIZE_PROPERTY& a3PageSize,
                                            uint32_t* halfCode, uint32_t* frontType) {
    if (!halfCode || !frontType || grey.bitsPerPixel != 8 || grey.width <= 0 || grey.height <= 0)
        return false;
    if (!grey.pixels || grey.rowBytes < packedRowBytes(grey)) return false;
    constexpr uint32_t kMax = uint32_t(std::numeric_limits<int32_t>::max());
    // The framework turns a copy when it must; it reads the caller's rows without changing them.
    QVIMG view{
        const_cast<uint8_t*>(grey.pixels.get()),     8, grey.width, grey.height, int32_t(grey.rowBytes),
        int32_t(grey.rowBytes * size_t(grey.height))};
    auto desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    if (!desc || !*desc) {
        if (desc) QvSvcDisposeHandle(desc);
        return false;
    }
    **desc = ImageDescriptionEx{
        grey.width, grey.height, int32_t(grey.xResolution), int32_t(grey.yResolution), view.nSize, 8, 0};
    int32_t processMode = a3PageSize.procType;
    int32_t size = 0, side = 0, type = 0;
    const bool carrier =
        QvSvcIsCarrierSheet(&view, desc, pageLength > kMax ? int32_t(kMax) : int32_t(pageLength),
                            readingMethod == 1 ? 1 : 0, &processMode, &size, 0, &side, &type);
    QvSvcDisposeHandle(desc);
    if (!carrier) return false;
    *halfCode = uint32_t(side);
    *frontType = uint32_t(type);
    return true;
}

} // namespace qv::resident::scan
