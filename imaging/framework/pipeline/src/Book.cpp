// Small page corrections of the pipeline: the light smoothing of one model's pages and the removal of
// black margins through the crop plug-in.
#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "ImageLibs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qvfw {

int32_t DoUSM_Firm(KELVAIMG* img) {
    if (img == nullptr || img->pData == nullptr || img->nDepth != 24) return kQvErrKelvaParam;
    const int32_t w = img->nWidth, h = img->nHeight, bpl = img->nLineBytes;
    const int32_t side = img->nXReso == 150 ? 14 : img->nXReso == 200 ? 12 : 16;
    const int32_t total = 127 + 4 * side;
    // Five unfiltered rows with two pixels of the edge repeated on each side.
    const size_t padded = size_t(bpl) + 12;
    std::vector<uint8_t> rows;
    try {
        rows.assign(padded * 5, 0);
    } catch (const std::bad_alloc&) {
        return kQvFileErrMemFull;
    }
    auto load = [&](int slot, int32_t y) {
        const uint8_t* src = img->pData + size_t(std::clamp(y, 0, h - 1)) * bpl;
        uint8_t* dst = rows.data() + size_t(slot) * padded;
        std::memcpy(dst + 6, src, size_t(w) * 3);
        for (int c = 0; c < 3; ++c) {
            dst[c] = dst[3 + c] = src[c];
            dst[6 + w * 3 + c] = dst[9 + w * 3 + c] = src[(w - 1) * 3 + c];
        }
    };
    for (int i = 0; i < 5; ++i)
        load(i, i - 2);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* up = rows.data() + size_t((y + 1) % 5) * padded + 6;
        const uint8_t* mid = rows.data() + size_t((y + 2) % 5) * padded + 6;
        const uint8_t* down = rows.data() + size_t((y + 3) % 5) * padded + 6;
        uint8_t* out = img->pData + size_t(y) * bpl;
        for (int32_t x = 0; x < w * 3; ++x) {
            const int32_t sum = 127 * mid[x] + side * (up[x] + down[x] + mid[x - 3] + mid[x + 3]);
            out[x] = uint8_t(sum / total);
        }
        load((y + 5) % 5, y + 3);
    }
    return 0;
}

int32_t ExtnXferQvImgUSMFirm(QVIMG* image, ImageDescriptionExHandle desc) {
    if (image == nullptr || image->pData == nullptr || image->nDepth != 24) return kQvErrKelvaParam;
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    return DoUSM_Firm(&view);
}

int32_t ExtnXferQvImgBlackCrop(QVIMG** image, ImageDescriptionExHandle desc) {
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr)
        return kQvSvcErrProcessStep;
    KELVAIMG view{};
    QVIMG2KELVAIMG(*image, desc, &view);
    static constexpr uint8_t kParam[8] = {0x0C, 0, 0, 0, 0, 1, 2, 0};
    uint64_t param = 0;
    std::memcpy(&param, kParam, sizeof param);
    KELVAIMG* cropped = nullptr;
    if (&ZarnIpunitProcess_Crop == nullptr || ZarnIpunitProcess_Crop(&view, param, 0, &cropped) != 0 ||
        cropped == nullptr)
        return kQvSvcErrProcessStep;
    QVIMG* out = nullptr;
    const OSErr err = KELVAIMG2QVIMG(cropped, &out);
    if (err == 0 && out != nullptr) {
        ImageDescriptionEx& d = **desc;
        d.depth = int16_t(cropped->nDepth);
        d.width = cropped->nWidth;
        d.height = cropped->nHeight;
        d.hRes = cropped->nXReso;
        d.vRes = cropped->nYReso;
        d.dataSize = out->nSize;
        DisposeQVIMG(*image);
        *image = out;
    }
    std::free(cropped->pData);
    std::free(cropped);
    return err == 0 && out != nullptr ? 0 : kQvSvcErrProcessStep;
}

} // namespace qvfw
