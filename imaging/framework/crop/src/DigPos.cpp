// Overhead position search: the chain from the scan to the corners of one flat document, on the whole
// scan or inside an area the user marked, and its entry points.
#include "CropLog.h"
#include "DigSearch.h"

#include <new>

namespace qvfw::dig {
namespace {

// Steps framed in the crop library's log at level 3 and above.
struct StepLog {
    // Holds the name of the entry point being served, so log lines from a search with an area and
    // one without can be told apart.
    const char* source;
    void line(const char* tag, const char* text) const {
        if (crop::g_iLogMode >= 3) crop::LogWrite(tag, source, __LINE__, text);
    }
};

// Runs one step and makes the enclosing function return the step's code as soon as it is nonzero,
// so later steps see only complete results. A failed step logs its error line but no End line. The
// name must be a string literal, because it is joined to the log text at compile time.
#define DIG_STEP(log, name, call)                                                                            \
    do {                                                                                                     \
        (log).line("[TIME_S1]", name " Start");                                                              \
        if (const int32_t rc_ = (call)) {                                                                    \
            (log).line("[ERROR]", "FUNC : " name);                                                           \
            return rc_;                                                                                      \
        }                                                                                                    \
        (log).line("[TIME_E1]", name " End");                                                                \
    } while (0)

// Ratio of scan pixels to pixels of the reduced image: 150 gives 3, 200 gives 4 and 300 gives 6,
// each a working resolution of 50. GetPointRectMain multiplies by the same factor to return to
// scan coordinates.
int32_t Factor(int32_t xres) {
    return xres <= 150 ? 3 : xres <= 200 ? 4 : 6;
}

int32_t Chain(const KELVAIMG& src, const KELVADIGPOS* area, KELVADIGPOS& pos) {
    const StepLog log{area != nullptr ? "KelvaDigGetPosArea" : "KelvaDigGetPos"};
    const int32_t factor = Factor(src.nXReso);
    DigImage base, edgeH, edgeV, labels;
    Lines linesH, linesV, labelLines;
    Rects rects;
    DIG_STEP(log, "KelvaGetBaseImageMain", KelvaGetBaseImageMain(src, base, factor, 9, 1.0));
    DIG_STEP(log, "KelvaGetEdgeMain", KelvaGetEdgeMain(base.img, edgeH, edgeV, area != nullptr ? 5 : 10));
    if (area != nullptr) {
        log.line("[TIME_S1]", "RmvEdgeArea Start");
        // The area is in scan pixels while the edge images are reduced, so the factor goes along.
        // Both directions are masked before any line is fitted, or lines outside the area could
        // still form rectangles.
        RmvEdgeArea(edgeH.img, *area, factor);
        RmvEdgeArea(edgeV.img, *area, factor);
        log.line("[TIME_E1]", "RmvEdgeArea End");
    }
    DIG_STEP(log, "KelvaGetLineMain", KelvaGetLineMain(edgeH.img, edgeV.img, linesH, linesV));
    // A rectangle takes two lines of each direction, so with fewer the costlier steps are skipped.
    if (linesH.size() < 2 || linesV.size() < 2) {
        log.line("[ERROR]", "Check Line Number");
        return kDigErrNotFound;
    }
    DIG_STEP(log, "KelvaGetCurveMain", KelvaGetCurveMain(edgeH.img, labels, labelLines));
    DIG_STEP(log, "KelvaRmvLineMain", KelvaRmvLineMain(edgeH.img, labels.img, labelLines, linesH));
    DIG_STEP(log, "GetRectLineMain", GetRectLineMain(base.img, edgeH.img, edgeV.img, linesH, linesV, rects));
    DIG_STEP(log, "GetAdjustLineMain", GetAdjustLineMain(edgeH.img, linesV, rects));
    // Collected apart from the output, so the caller's position stays untouched when the last step
    // fails.
    KELVADIGPOS found{};
    DIG_STEP(log, "GetPointRectMain", GetPointRectMain(base.img, labels.img, rects, factor, found));
    pos = found;
    return 0;
}

} // namespace

int32_t DigGetPos(const KELVAIMG& src, const KELVADIGPOS* area, KELVADIGPOS& pos) {
    try {
        return Chain(src, area, pos);
    } catch (const std::bad_alloc&) {
        // Running out of memory in a step becomes a return code here, before it can reach the C
        // entry points.
        return kKelvaErrMemory;
    }
}

} // namespace qvfw::dig

namespace {

bool Searchable(const KELVAIMG* src) {
    // Only 24-bit scans with pixels and a positive size enter the chain.
    return src != nullptr && src->pData != nullptr && src->nDepth == 24 && src->nWidth > 0 &&
           src->nHeight > 0;
}

} // namespace

extern "C" {

int32_t KelvaDigGetPos(KELVAIMG* src, KELVADIGPOS* pos) {
    if (!Searchable(src) || pos == nullptr) return kKelvaErrParam;
    return qvfw::dig::DigGetPos(*src, nullptr, *pos);
}

int32_t KelvaDigGetPosArea(KELVAIMG* src, KELVADIGPOS* area, KELVADIGPOS* pos) {
    if (!Searchable(src) || area == nullptr || pos == nullptr) return kKelvaErrParam;
    // An area without width or height, or one that misses the scan, has nothing to search.
    if (area->ptUR.x <= area->ptUL.x || area->ptDL.y <= area->ptUL.y || area->ptUR.x <= 0 ||
        area->ptDL.y <= 0 || area->ptUL.x >= src->nWidth || area->ptUL.y >= src->nHeight)
        return kKelvaErrParam;
    return qvfw::dig::DigGetPos(*src, area, *pos);
}

} // extern "C"
