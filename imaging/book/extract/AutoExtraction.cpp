// The automatic model extractions: a photograph of an opened book in, a book model out, the whole image
// as one flat page when nothing better is found.
#include "Extract.h"
#include "Frame.h"
#include "Model.h"

#include <cstdio>
#include <thread>

using namespace dewarp;

namespace {

std::string ptr(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

void apiLine(const char* name, unsigned char* img, int w, int h, int ws, int depth, int res,
             const void* points, const void* model, const void* prm) {
    if (!traceOn("LOG_API_FNC_PRM")) return;
    writeApiParameter(name, " pbyiImg=" + ptr(img) + " iWidth=" + std::to_string(w) +
                                " iHeight=" + std::to_string(h) + " iWidthstep=" + std::to_string(ws) +
                                " depth=" + std::to_string(depth) + " iResolution=" + std::to_string(res) +
                                " pPoints=" + ptr(points) + " pModel=" + ptr(model) + " pPrm=" + ptr(prm));
}

// Corners run top left, top right, bottom left, bottom right, in inclusive pixel positions: a 4000
// x 3000 image ends at (3999, 2999).
void fullImageModel(int w, int h, tagBOOK_MODEL* model) {
    const tagPOINT full[4] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    init_book_model_from_4_corner(w, h, full, model);
}

bool validModel(const tagBOOK_MODEL& m, int w, int h) {
    if (!pointsInside(m, w, h)) return false;
    for (int k = 0; k < 4; ++k)
        if (!CheckCurveV2(h, m.iCurveLen[k], m.pCurveY[k])) return false;
    return true;
}

int32_t translate(int status) {
    switch (status) {
    case kDone:
        return LIBDEWARP_OK;
    case kParameterError:
        return LIBDEWARP_BAD_PARAMETER;
    case kMemoryExhausted:
        return LIBDEWARP_NO_MEMORY;
    // kDone is a code other than 0, so 0, -2 and -3 are separate outcomes handed on unchanged; a
    // code not named in this switch becomes LIBDEWARP_NO_RESULT.
    case 0:
    case -2:
    case -3:
        return status;
    default:
        return LIBDEWARP_NO_RESULT;
    }
}

// The coarse search and the shape model, with their own exceptions caught as warnings.
struct ShapeTask {
    // extraction() fills these by position, so their order must match the braces there.
    const unsigned char* image;
    int width, height;
    tagPOINT corners[4];
    int background[3];
    tagBOOK_MODEL* model;
    tagBOK_CRR_PRM* prm;
    // run() replaces this on a normal return, a BookException or std::bad_alloc; other exceptions
    // pass through to the caller.
    int result = kDone;

    void run() {
        try {
            // The setting is scaled as a double and cut to int last: 2.6 gives 10.4 and so 10,
            // where cutting first would give 8.
            result = get_shape_model(image, width, height, true, corners, background, iniInt("AT_MXWH_PT"),
                                     model, prm, int(iniDouble("AT_BND_MS_WI_AT") * 12 / 3));
        } catch (BookException* e) {
            logException("WARNING ", *e);
            result = e->code;
            // Exceptions are thrown as pointers, so the handler that ends one frees it, after
            // reading its code.
            delete e;
        } catch (const std::bad_alloc&) {
            result = kMemoryExhausted;
        }
    }
};

// Turns a BookException into its code as ShapeTask::run does, but lets std::bad_alloc out to the
// guarded() call in extraction.
int coarse(const unsigned char* image, int w, int h, tagPOINT corners[4], int background[3]) {
    try {
        return get_coarse_corner(image, w, h, true, iniInt("AT_MXWH_CN"), corners, background);
    } catch (BookException* e) {
        logException("WARNING ", *e);
        const int code = e->code;
        delete e;
        return code;
    }
}

int32_t extraction(const char* name, bool lines, unsigned char* img, int32_t w, int32_t h, int32_t ws,
                   int32_t depth, int32_t res, tagINPUT_POINTS* points, tagBOOK_MODEL* model,
                   tagBOK_CRR_PRM* prm) {
    // The profile starts before the checks, so a refused call still leaves its timing line.
    LibdewarpProfile profile(name);
    if (!validImage(img, w, h, ws, depth) || model == nullptr) return LIBDEWARP_BAD_PARAMETER;
    if (lines && (prm == nullptr || (prm->iContentMode != 0 && prm->iContentMode != 1)))
        return LIBDEWARP_BAD_PARAMETER;
    for (int k = 0; k < 4; ++k)
        if (model->pCurveX[k] == nullptr || model->pCurveY[k] == nullptr) return LIBDEWARP_BAD_PARAMETER;
    int status = kDone;
    const int32_t framed = guarded([&]() -> int32_t {
        apiLine(name, img, w, h, ws, depth, res, points, model, prm);
        writeImageTrace(name, "original", w, h, ws, img);
        if (points != nullptr) saveInputPoints(name, points);
        if (prm != nullptr) saveCorrectionParameter(name, prm);
        // The flat page goes in before any search, so an image of unsuitable size or a failed
        // coarse search still leaves it in the model.
        fullImageModel(w, h, model);
        // Both limits are included: 100 and 8000 are searched, while 99 or 8001 in either
        // direction returns success with the flat page.
        if (w < 100 || w > 8000 || h < 100 || h > 8000) return LIBDEWARP_OK;
        // The searches are given a width and height but no row step or depth, so they read the
        // pixels through this object, which took both.
        PackedInput input(img, w, h, ws, depth);
        tagPOINT corners[4] = {};
        int background[3] = {};
        // Content mode 1 runs neither search. prm can be read here because the line variant
        // refused a null one above.
        if (lines && prm->iContentMode == 1) {
            InitCutPaperModel(w, h, model);
            model->stLineInfo.iLineNum[0] = model->stLineInfo.iLineNum[1] = 2;
            status = kDone; // the sheet's text lines are traced by the content correction
        } else {
            status = coarse(input.data(), w, h, corners, background);
            // Set whatever the coarse search returned, because the common fill below is skipped
            // when a line extraction fails.
            if (lines) model->stLineInfo.iLineNum[0] = model->stLineInfo.iLineNum[1] = 2;
            if (status == kDone) {
                ShapeTask task{input.data(),
                               w,
                               h,
                               {corners[0], corners[1], corners[2], corners[3]},
                               {background[0], background[1], background[2]},
                               model,
                               prm};
                task.run();
                status = task.result;
            }
        }
        input.restore();
        saveBookModel(name, model);
        // saveBookModel has already been handed the model as found; from here a rejected one is
        // replaced by the flat page and its status is no longer kDone.
        if (status == kDone && !validModel(*model, w, h)) {
            fullImageModel(w, h, model);
            status = kModelRejected;
        }
        // Without lines this runs after failures too; with lines it needs a model that was found
        // and accepted.
        if (!lines || status == kDone) {
            model->stLineInfo.iLineNum[0] = model->stLineInfo.iLineNum[1] = 2;
            FillBookBBLine(model);
        }
        return translate(status);
    });
    return framed;
}

} // namespace

// pPrm may be null here: extraction() demands it, and looks at iContentMode, only for the line
// variant.
extern "C" int32_t AutoModelExtraction(unsigned char* pbyiImg, int32_t iWidth, int32_t iHeight,
                                       int32_t iWidthstep, int32_t depth, int32_t iResolution,
                                       tagINPUT_POINTS* pPoints, tagBOOK_MODEL* pModel,
                                       tagBOK_CRR_PRM* pPrm) {
    return extraction("AutoModelExtraction", false, pbyiImg, iWidth, iHeight, iWidthstep, depth, iResolution,
                      pPoints, pModel, pPrm);
}

extern "C" int32_t AutoBBLINEModelExtraction(unsigned char* pbyiImg, int32_t iWidth, int32_t iHeight,
                                             int32_t iWidthstep, int32_t depth, int32_t iResolution,
                                             tagINPUT_POINTS* pPoints, tagBOOK_MODEL* pModel,
                                             tagBOK_CRR_PRM* pPrm) {
    return extraction("AutoBBLINEModelExtraction", true, pbyiImg, iWidth, iHeight, iWidthstep, depth,
                      iResolution, pPoints, pModel, pPrm);
}
