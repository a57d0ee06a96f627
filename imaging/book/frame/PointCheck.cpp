// Whether a point the user drags may go where it is: inside the image, on no other point, on its side
// of its neighbours and of the opposite page edge.
#include "Frame.h"
#include "Model.h"

using namespace dewarp;

namespace {

int area(const int32_t* x, const int32_t* y, int p, int q, int r) {
    return SignedArea(x[p], y[p], x[q], y[q], x[r], y[r]);
}

bool checkXAxis(const tagINPUT_POINTS& p, int pageMode) {
    const int32_t* x = p.iPointX;
    const bool two = pageMode == 0;
    switch (p.iEditIndex) {
    case 0:
        return x[0] < x[1];
    case 1:
        return x[0] < x[1] && (!two || x[1] < x[2]);
    case 2:
        return !two || x[1] < x[2];
    case 3:
        return x[3] < x[4];
    case 4:
        return x[3] < x[4] && (!two || x[4] < x[5]);
    case 5:
        return !two || x[4] < x[5];
    default:
        return true;
    }
}

bool checkLeftRight(const tagINPUT_POINTS& p, int pageMode) {
    const int32_t* x = p.iPointX;
    const int32_t* y = p.iPointY;
    for (int i : {0, 3})
        if (!(area(x, y, i, 1, 4) > 0)) return false;
    for (int i : {1, 4}) {
        if (!(area(x, y, i, 0, 3) < 0)) return false;
        if (pageMode == 0 && !(area(x, y, i, 2, 5) > 0)) return false;
    }
    if (pageMode == 0)
        for (int i : {2, 5})
            if (!(area(x, y, i, 1, 4) < 0)) return false;
    return true;
}

// The point against an edge of the model: above (or below) it.
bool pointAgainstCurve(int px, int py, int n, const double* xs, const double* ys, bool above) {
    if (n < 1 || xs == nullptr || ys == nullptr) return false;
    const int x0 = int(xs[0]), x1 = int(xs[n - 1]);
    if (px < x0 || px > x1) {
        const int a = SignedArea(px, py, x0, int(ys[0]), x1, int(ys[n - 1]));
        return above ? a < 0 : a > 0;
    }
    for (int i = 0; i < n; ++i)
        if (xs[i] == px) return above ? py < ys[i] : py > ys[i];
    return false;
}

bool checkAboveCurve(const tagINPUT_POINTS& p, const tagBOOK_MODEL& m, int pageMode) {
    const int k = p.iEditIndex;
    const int px = p.iPointX[k >= 0 && k < 6 ? k : 0], py = p.iPointY[k >= 0 && k < 6 ? k : 0];
    auto against = [&](int curve, bool above) {
        return pointAgainstCurve(px, py, m.iCurveLen[curve], m.pCurveX[curve], m.pCurveY[curve], above);
    };
    const bool two = pageMode == 0;
    switch (k) {
    case 0:
        return against(2, true);
    case 1:
        return against(2, true) && (!two || against(3, true));
    case 2:
        return !two || against(3, true);
    case 3:
        return against(0, false);
    case 4:
        return against(0, false) && (!two || against(1, false));
    case 5:
        return !two || against(1, false);
    default:
        return true;
    }
}

bool checkValid(const tagINPUT_POINTS& p, const tagBOOK_MODEL& m, int width, int height, int pageMode) {
    const int k = p.iEditIndex;
    if (k < 0 || k > 5) return false;
    const int px = p.iPointX[k], py = p.iPointY[k];
    if (px < 0 || px >= width || py < 0 || py >= height) return false;
    if (!(pageMode == 1 && (k == 2 || k == 5)))
        for (int i = 0; i < 6; ++i) {
            if (i == k || (pageMode == 1 && (i == 2 || i == 5))) continue;
            if (p.iPointX[i] == px && p.iPointY[i] == py) return false;
        }
    return checkXAxis(p, pageMode) && checkLeftRight(p, pageMode) && checkAboveCurve(p, m, pageMode);
}

} // namespace

extern "C" int32_t CheckLibDewarpValid(tagINPUT_POINTS* pPoints, tagBOOK_MODEL* pModel, int32_t iWidth,
                                       int32_t iHeight, int32_t iResolution, int32_t iModeFlag) {
    static constexpr int kResolutions[] = {150, 200, 300, 400, 600, 1200};
    if (pPoints == nullptr || pModel == nullptr || iWidth < 1 || iHeight < 1 ||
        std::find(std::begin(kResolutions), std::end(kResolutions), iResolution) == std::end(kResolutions) ||
        (iModeFlag != 0 && iModeFlag != 1))
        return LIBDEWARP_BAD_PARAMETER;
    return guarded([&]() -> int32_t {
        LibdewarpProfile profile("CheckLibDewarpValid");
        return checkValid(*pPoints, *pModel, iWidth, iHeight, iModeFlag) ? LIBDEWARP_OK : LIBDEWARP_NOT_VALID;
    });
}
