// The book model correction: flattens the pages of a model into the top-left of an output image of the
// input's size and gives the model points' places there.
#include "Dewarp.h"
#include "Frame.h"
#include "Model.h"

#include <cstdio>
#include <cstring>
#include <memory>

using namespace dewarp;

namespace {

// Gives the corners of an uncorrected image, the top row in entries 0 to 2 and the bottom row in 3
// to 5, each from left to right with the middle at half the width. For 100 by 50 the x values are
// 0, 50 and 99, and the y values 0 and 49.
void fullImageCorners(tagOUTPUT_CORNERS* c, int width, int height) {
    const int32_t xs[6] = {0, width >> 1, width - 1, 0, width >> 1, width - 1};
    const int32_t ys[6] = {0, 0, 0, height - 1, height - 1, height - 1};
    std::memcpy(c->iPointX, xs, sizeof xs);
    std::memcpy(c->iPointY, ys, sizeof ys);
}

std::string pointerText(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

} // namespace

// A model can be turned down in two ways. One that fails the plausibility checks is no error: the
// output becomes a copy of the input and the result is OK. One that check_bookmodel or the engine
// refuses gives LIBDEWARP_BAD_PARAMETER. pPrm may be null; the other pointers may not.
extern "C" int32_t BookModelCorrection(unsigned char* pbyiImg, int32_t iWidth, int32_t iHeight,
                                       int32_t iWidthstep, int32_t depth, int32_t iResolution,
                                       tagBOOK_MODEL* pModel, unsigned char* poImg,
                                       tagOUTPUT_CORNERS* pCorners, tagBOK_CRR_PRM* pPrm) {
    if (!validImage(pbyiImg, iWidth, iHeight, iWidthstep, depth) || pModel == nullptr || poImg == nullptr ||
        pCorners == nullptr)
        return LIBDEWARP_BAD_PARAMETER;
    static constexpr const char* kName = "BookModelCorrection";
    return guarded([&]() -> int32_t {
        LibdewarpProfile profile(kName);
        if (traceOn("LOG_API_FNC_PRM"))
            writeApiParameter(kName, " piImg=" + pointerText(pbyiImg) + " iWidth=" + std::to_string(iWidth) +
                                         " iHeight=" + std::to_string(iHeight) + " iWidthstep=" +
                                         std::to_string(iWidthstep) + " depth=" + std::to_string(depth) +
                                         " iResolution=" + std::to_string(iResolution) +
                                         " pModel=" + pointerText(pModel) + " poImg=" + pointerText(poImg) +
                                         " pCorners=" + pointerText(pCorners) + " pPrm=" + pointerText(pPrm));
        writeImageTrace(kName, "original", iWidth, iHeight, iWidthstep, pbyiImg);
        saveBookModel(kName, pModel);
        if (pPrm != nullptr) saveCorrectionParameter(kName, pPrm);

        const int pageMode = pPrm != nullptr ? pPrm->iPageMode : 0;
        // Models the records cannot carry are refused before anything is written.
        for (int k = 0; k < 4; ++k)
            if (pModel->iCurveLen[k] < 0 || pModel->iCurveLen[k] > LIBDEWARP_MAX_SAMPLES ||
                (pModel->iCurveLen[k] > 0 &&
                 (pModel->pCurveX[k] == nullptr || pModel->pCurveY[k] == nullptr)))
                return LIBDEWARP_BAD_PARAMETER;
        // Curves 0 and 1 are laid end to end in one record further down, and 2 and 3 in another,
        // so each pair has to fit together and not just each curve alone.
        if (int64_t(pModel->iCurveLen[0]) + pModel->iCurveLen[1] > LIBDEWARP_MAX_SAMPLES ||
            int64_t(pModel->iCurveLen[2]) + pModel->iCurveLen[3] > LIBDEWARP_MAX_SAMPLES)
            return LIBDEWARP_BAD_PARAMETER;

        PackedInput input(pbyiImg, iWidth, iHeight, iWidthstep, depth);
        // The engine writes three bytes per pixel. At depth 24 it writes straight into poImg and
        // no work buffer is needed. The product is taken in 64 bits because 30000 by 30000 pixels
        // already need 2,700,000,000 bytes.
        LibDewarpHeapMemory outWork = DEWARP_HEAP(depth == 24 ? 0 : 3 * int64_t(iWidth) * iHeight);
        unsigned char* packedOut = depth == 24 ? poImg : outWork.data();
        // Shared by the two paths that return OK; the refusals further down call just
        // input.restore(). pCorners must be filled before this runs, since it is saved here.
        auto handBack = [&] {
            if (depth == 24)
                GetAlignedColorData(poImg, iWidth, iHeight, iWidthstep, depth, nullptr);
            else
                ColorImage2InFormat(packedOut, iWidth, iHeight, iWidthstep, depth, poImg);
            input.restore();
            writeImageTrace(kName, "dewarped", iWidth, iHeight, iWidthstep, poImg);
            saveOutputCorners(kName, pCorners);
        };

        // These checks are chained so that the first failure skips the rest.
        bool accepted = pointsInside(*pModel, iWidth, iHeight);
        for (int k = 0; k < 4 && accepted; ++k)
            accepted = CheckCurve(iHeight, pModel->iCurveLen[k], pModel->pCurveY[k]);
        accepted = accepted && lengthsAgree(*pModel, pageMode);
        if (!accepted) {
            std::memcpy(packedOut, input.data(), 3 * size_t(iWidth) * size_t(iHeight));
            fullImageCorners(pCorners, iWidth, iHeight);
            handBack();
            return LIBDEWARP_OK;
        }
        if (!check_bookmodel(pModel, iWidth, iHeight, iResolution, pageMode)) {
            input.restore();
            return LIBDEWARP_BAD_PARAMETER;
        }

        auto dw = std::make_unique<DEWARP>();
        for (int i = 0; i < 6; ++i) {
            dw->x[i] = pModel->iPointX[i];
            dw->y[i] = pModel->iPointY[i];
        }
        // The lengths of the left parts are the offsets of the right ones: with 300 and 200
        // samples the first curve fills top[0] to top[299] and the second top[300] to top[499]. A
        // curve of length 0 may have a null pointer, so its copy is skipped.
        const size_t t0 = size_t(pModel->iCurveLen[0]), b0 = size_t(pModel->iCurveLen[2]);
        if (t0 > 0) std::memcpy(dw->top, pModel->pCurveY[0], t0 * sizeof(double));
        if (pModel->iCurveLen[1] > 0)
            std::memcpy(dw->top + t0, pModel->pCurveY[1], size_t(pModel->iCurveLen[1]) * sizeof(double));
        if (b0 > 0) std::memcpy(dw->bottom, pModel->pCurveY[2], b0 * sizeof(double));
        if (pModel->iCurveLen[3] > 0)
            std::memcpy(dw->bottom + b0, pModel->pCurveY[3], size_t(pModel->iCurveLen[3]) * sizeof(double));
        // A one-page model ends at the spine: the right page's edges are the spine itself.
        if (pageMode == 1) {
            // Changes the copy in dw alone; the caller's model keeps its points.
            dw->x[2] = dw->x[1];
            dw->y[2] = dw->y[1];
            dw->x[5] = dw->x[4];
            dw->y[5] = dw->y[4];
        }

        CDewarp engine;
        if (engine.DewarpBook(*dw, iWidth, iHeight, input.data(), packedOut, true) != kDone) {
            input.restore();
            return LIBDEWARP_BAD_PARAMETER;
        }
        *pCorners = dw->corners;
        handBack();
        return LIBDEWARP_OK;
    });
}
