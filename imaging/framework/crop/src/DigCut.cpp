// Overhead crop: the upright cut of a found or placed document, turned about its upper-left corner so
// that its top edge becomes the cut's first row.
#include "CropLog.h"
#include "CropRotate.h"
#include "DigSearch.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both entry points put their images through this test, so KelvaDigCrop needs a destination that
// already has its pixel buffer, while KelvaDigGetPrm hands back a record without one.
bool Deep(const KELVAIMG* img) {
    return img != nullptr && img->pData != nullptr && img->nDepth == 24;
}

void Log(const char* tag, const char* text) {
    if (qvfw::crop::g_iLogMode >= 3) qvfw::crop::LogWrite(tag, "KelvaDigGetCrop", __LINE__, text);
}

// Angle in degrees of the top edge from UL to UR, rows growing downward.
double TopEdgeAngle(const KELVADIGPOS& p) {
    const double dx = double(p.ptUR.x - p.ptUL.x), dy = double(p.ptUR.y - p.ptUL.y);
    if (dx > 0) return std::atan(dy / dx) * 180 / kPi;
    if (dx == 0) return dy > 0 ? 90 : -90;
    // With dx -100 and dy 100 the slope angle is 45 and the result 135; with dy -100 they are -45
    // and -135.
    const double a = std::atan(dy / -dx) * 180 / kPi;
    return dy > 0 ? 180 - a : -180 - a;
}

} // namespace

extern "C" {

int32_t KelvaDigGetPrm(KELVAIMG* src, KELVAIMG* dst, KELVADIGPOS* pos) {
    if (!Deep(src) || dst == nullptr || pos == nullptr) return kKelvaErrParam;
    Log("[TIME_S1]", "DigGetPrmMainIpp Start");
    const KELVADIGPOS& p = *pos;
    // One is added to both differences before the length is taken, and the fraction is dropped: a
    // level edge from x 0 to 99 gives hypot(100, 1), so a width of 100.
    const int32_t w = int32_t(std::hypot(double(p.ptUR.x - p.ptUL.x + 1), double(p.ptUR.y - p.ptUL.y + 1)));
    const int32_t h = int32_t(std::hypot(double(p.ptDL.x - p.ptUL.x + 1), double(p.ptDL.y - p.ptUL.y + 1)));
    *dst = KELVAIMG{nullptr,     24,          src->bBGR, w, h,     3 * w, 3 * w * h,
                    src->nXReso, src->nYReso, 0,         0, w - 1, h - 1};
    Log("[TIME_E1]", "DigGetPrmMainIpp End");
    return 0;
}

int32_t KelvaDigCrop(KELVAIMG* src, KELVAIMG* dst, KELVADIGPOS* pos) {
    if (!Deep(src) || !Deep(dst) || pos == nullptr) return kKelvaErrParam;
    Log("[TIME_S1]", "DigCropMainIpp Start");
    // White stays wherever the turn writes nothing. The buffer must hold nImageSize bytes.
    std::memset(dst->pData, 255, size_t(dst->nImageSize));
    const double angle = TopEdgeAngle(*pos);
    double xShift = 0, yShift = 0;
    qvfw::crop::RotateShift(double(pos->ptUL.x), double(pos->ptUL.y), angle, &xShift, &yShift);
    // Up to here the shift keeps UL at its place on the page; taking off its coordinates moves it
    // to (0, 0) of the cut.
    xShift -= double(pos->ptUL.x);
    yShift -= double(pos->ptUL.y);
    const int32_t r = qvfw::crop::RotateIntoCut(src, dst->pData, dst->nLineBytes, dst->nWidth, dst->nHeight,
                                                angle, xShift, yShift);
    // The low 16 bits alone decide failure.
    if ((r & 0xffff) != 0) {
        Log("[ERROR]", "FUNC : DigCropMainIpp");
        return kKelvaErrParam;
    }
    Log("[TIME_E1]", "DigCropMainIpp End");
    return 0;
}

} // extern "C"
