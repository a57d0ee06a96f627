// Adjustment of a found document position into the rectangle to cut, and the cut itself: straight out
// of the page, or turned upright through the primitive library's rotation.
#include "CropLib.h"

#include "Crop.h"
#include "CropLog.h"
#include "CropRotate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace qvfw::crop {

// Turns four found corners into an upright rectangle and copies or rotates that part of the page
// into a cut. Corners arrive with y counted upward; GetAdjustPos flips them to page rows, so it
// must run once, and before CropImg2, which expects page coordinates. CropImg does the whole job
// on a copy of the position, while GetCropPrm2 sizes a cut whose buffer the caller provides for
// CropImg2. Skewed positions are squared up in a frame turned by the skew angle.
constinit thread_local int32_t g_GdpInfo = 0;

namespace {

constexpr double kPi = 3.141592654;
// Corners farther than this from the page are no document position of it.
constexpr int64_t kMaxCoordinate = int64_t(1) << 24;

int32_t MmToPixels(int32_t dpi, double mm) {
    return int32_t(dpi * mm / 25.4);
}

int64_t Distance(const tagPOINT& a, const tagPOINT& b) {
    return int64_t(std::hypot(double(a.x - b.x), double(a.y - b.y)));
}

// Treats the four corner members as one array, so they must lie next to each other in the order
// upper left, lower left, lower right, upper right, the order SortPoint4 produces.
tagPOINT* Corners(KELVADOCPOS* pos) {
    return &pos->ptUL;
}
const tagPOINT* Corners(const KELVADOCPOS* pos) {
    return &pos->ptUL;
}

void SetRect(KELVADOCPOS* pos, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    pos->ptUL = {left, top};
    pos->ptDL = {left, bottom};
    pos->ptDR = {right, bottom};
    pos->ptUR = {right, top};
}

// Takes the inner one of the two corners at each side, where Outer takes the outer and Mean the
// middle. Left corners at x 100 and 104 give 104, 100 and 102. All three need sorted corners.
void Inner(KELVADOCPOS* p) {
    SetRect(p, std::max(p->ptUL.x, p->ptDL.x), std::max(p->ptUL.y, p->ptUR.y), std::min(p->ptUR.x, p->ptDR.x),
            std::min(p->ptDL.y, p->ptDR.y));
}

void Outer(KELVADOCPOS* p) {
    SetRect(p, std::min(p->ptUL.x, p->ptDL.x), std::min(p->ptUL.y, p->ptUR.y), std::max(p->ptUR.x, p->ptDR.x),
            std::max(p->ptDL.y, p->ptDR.y));
}

void Mean(KELVADOCPOS* p) {
    SetRect(p, (p->ptUL.x + p->ptDL.x) >> 1, (p->ptUL.y + p->ptUR.y) >> 1, (p->ptUR.x + p->ptDR.x) >> 1,
            (p->ptDL.y + p->ptDR.y) >> 1);
}

void MoveOutward(KELVADOCPOS* p, int64_t d) {
    p->ptUL.x -= d;
    p->ptDL.x -= d;
    p->ptUL.y -= d;
    p->ptUR.y -= d;
    p->ptUR.x += d;
    p->ptDR.x += d;
    p->ptDL.y += d;
    p->ptDR.y += d;
}

bool Rotated(const KELVADOCPOS* pos, int32_t mode) {
    return pos->dSkew != 0.0 && (mode == KELVACRPPR_MOD_NORMAL || mode == KELVACRPPR_MOD_EXPAND);
}

// Rejects a skew that is not finite and far-off corners before they enter the integer arithmetic
// of the cut size.
bool SaneCorners(const KELVADOCPOS* pos) {
    if (!std::isfinite(pos->dSkew) || std::fabs(pos->dSkew) > 360) return false;
    const tagPOINT* pts = Corners(pos);
    for (int i = 0; i < 4; ++i)
        if (pts[i].x < -kMaxCoordinate || pts[i].x > kMaxCoordinate || pts[i].y < -kMaxCoordinate ||
            pts[i].y > kMaxCoordinate)
            return false;
    return true;
}

// Width and height of a cut whose rows fit a 32-bit byte size.
bool SaneCutSize(int64_t width, int64_t height, int32_t depth) {
    if (width <= 0 || height <= 0) return false;
    const int64_t rowBytes = width * (depth == 24 ? 3 : 1);
    return rowBytes <= std::numeric_limits<int32_t>::max() / height;
}

int32_t Rotate(const KELVAIMG* page, uint8_t* dst, int32_t dstStep, int32_t width, int32_t height,
               double skew, double xShift, double yShift) {
    return RotateIntoCut(page, dst, dstStep, width, height, skew, xShift, yShift) == 0 ? kKelvaNoErr
                                                                                       : kKelvaErrRotate;
}

// Step lines of the crop log at level 3 and above.
void Step(int32_t line, const char* tag, const char* message) {
    if (g_iLogMode > 2) LogWrite(tag, "CropAdjust.cpp", line, message);
}

void DumpCut(const KELVAIMG* img, const char* name) {
    if (g_iLogMode > 3) BmpWrite(img, (std::string(g_szLogPath) + name).c_str());
}

bool IsBlack(const uint8_t* px) {
    return px[0] == 0 && px[1] == 0 && px[2] == 0;
}

// Paints white the pure black runs that a rotation leaves in the corners of a 24-bit cut.
void FillBlackCorners(KELVAIMG* out) {
    // Each pass starts at one corner and goes row by row, whitening from the edge inward up to the
    // first pixel that is not pure black. It ends at the first row whose edge pixel is not black,
    // so black areas inside the picture are not reached.
    const int32_t w = out->nWidth, h = out->nHeight;
    auto pass = [&](bool downward, bool fromLeft) {
        for (int32_t i = 0; i < (downward ? h : h - 1); ++i) {
            uint8_t* row = out->pData + size_t(downward ? i : h - 1 - i) * out->nLineBytes;
            auto at = [&](int32_t k) { return row + 3 * size_t(fromLeft ? k : w - 1 - k); };
            if (!IsBlack(at(0))) return;
            for (int32_t k = 0; k < w - 1 && IsBlack(at(k)); ++k)
                std::memset(at(k), 255, 3);
        }
    };
    pass(true, true);
    pass(true, false);
    pass(false, true);
    pass(false, false);
}

} // namespace

bool ValidPage(const KELVAIMG* page) {
    if (page == nullptr || page->pData == nullptr || (page->nDepth != 8 && page->nDepth != 24)) return false;
    if (page->nWidth <= 0 || page->nHeight <= 0 || page->nXReso <= 0 || page->nYReso <= 0) return false;
    const int64_t rowBytes = int64_t(page->nWidth) * (page->nDepth / 8);
    return page->nLineBytes >= rowBytes && int64_t(page->nLineBytes) * page->nHeight <= page->nImageSize;
}

// Sorts by x, then orders the left and the right pair by y, which grows downward here. The corners
// (10,5), (200,8), (12,300), (198,305) come out as (10,5), (12,300), (198,305), (200,8).
void SortPoint4(tagPOINT* pts) {
    std::stable_sort(pts, pts + 4, [](const tagPOINT& a, const tagPOINT& b) { return a.x < b.x; });
    if (pts[0].y > pts[1].y) std::swap(pts[0], pts[1]);
    // Right pair: the lower corner third, the upper one last.
    if (pts[2].y < pts[3].y) std::swap(pts[2], pts[3]);
}

int32_t ModOuterImgPnt(const KELVAIMG* page, tagPOINT* pts) {
    for (int i = 0; i < 4; ++i) {
        pts[i].x = std::clamp<int64_t>(pts[i].x, 0, page->nWidth - 1);
        pts[i].y = std::clamp<int64_t>(pts[i].y, 0, page->nHeight - 1);
    }
    return 0;
}

// Turns the points about the page origin, counterclockwise as seen on the page: 90 degrees takes
// (100,0) to (0,-100). Results can be negative and are rounded, so turning there and back may be a
// pixel off.
int32_t GetRotatePnt(tagPOINT* pts, double angle) {
    const double r = angle * kPi / 180.0, c = std::cos(r), s = std::sin(r);
    for (int i = 0; i < 4; ++i) {
        const double x = double(pts[i].x), y = -double(pts[i].y);
        pts[i].x = int64_t(std::round(x * c - y * s));
        pts[i].y = -int64_t(std::round(x * s + y * c));
    }
    return 0;
}

int32_t GetAdjustPos(const KELVAIMG* page, KELVADOCPOS* pos, int32_t mode, bool check, int32_t adjust) {
    tagPOINT* pts = Corners(pos);
    for (int i = 0; i < 4; ++i)
        pts[i].y = -pts[i].y;
    const bool skewed = pos->dSkew != 0.0;
    static const char* const kModeNames[4] = {"AdjustModeNormal", "AdjustModeExpand", "AdjustModeNoDeskew",
                                              "AdjustModeOverwrite"};
    if (mode >= 0 && mode < 4) Step(__LINE__, "[INFO]", kModeNames[mode]);
    switch (mode) {
    case KELVACRPPR_MOD_NORMAL:
    case KELVACRPPR_MOD_EXPAND:
        if (!skewed) {
            ModOuterImgPnt(page, pts);
            SortPoint4(pts);
        } else {
            SortPoint4(pts);
            // In the turned frame the document stands upright, so its sides can be squared. The
            // turn can change which corners are leftmost, hence the second sort.
            GetRotatePnt(pts, pos->dSkew);
            SortPoint4(pts);
        }
        mode == KELVACRPPR_MOD_NORMAL ? Inner(pos) : Outer(pos);
        break;
    case KELVACRPPR_MOD_NO_DESKEW:
    case KELVACRPPR_MOD_OVERWRITE:
        if (!skewed) {
            ModOuterImgPnt(page, pts);
            SortPoint4(pts);
            Outer(pos);
        } else {
            SortPoint4(pts);
            mode == KELVACRPPR_MOD_NO_DESKEW ? Outer(pos) : Mean(pos);
            ModOuterImgPnt(page, pts);
            if (mode == KELVACRPPR_MOD_NO_DESKEW) pos->dSkew = 0.0;
        }
        break;
    default:
        break;
    }
    // Without check the corners of a rotated cut stay in the turned frame, as CropImg wants them.
    // With check they are turned back to page coordinates below, as CropImg2 wants them.
    if (!check) return kKelvaNoErr;

    if (Rotated(pos, mode)) GetRotatePnt(pts, -pos->dSkew);
    if (Distance(pos->ptUL, pos->ptUR) < MmToPixels(page->nXReso, 20) ||
        Distance(pos->ptUL, pos->ptDL) < MmToPixels(page->nYReso, 20))
        return kKelvaErrFewEdges;

    if (adjust != 0) {
        // adjust counts tenths of a millimetre: 10 at 300 dpi is 11 pixels on each side, and a
        // negative value shrinks the rectangle.
        const int64_t d = int32_t(page->nXReso * (adjust / 10.0 / 25.4));
        SortPoint4(pts);
        if (pos->dSkew == 0.0) {
            MoveOutward(pos, d);
        } else {
            GetRotatePnt(pts, pos->dSkew);
            SortPoint4(pts);
            MoveOutward(pos, d);
            GetRotatePnt(pts, -pos->dSkew);
        }
    }
    return kKelvaNoErr;
}

// Fills in the description of the cut but not pData; the caller provides nImageSize bytes before
// CropImg2. Rows carry no padding.
int32_t GetCropPrm2(const KELVAIMG* page, KELVAIMG* out, const KELVADOCPOS* pos) {
    if (!SaneCorners(pos)) return kKelvaErrParam;
    const int64_t width = Distance(pos->ptUL, pos->ptUR), height = Distance(pos->ptUL, pos->ptDL);
    if (!SaneCutSize(width, height, page->nDepth)) return kKelvaErrParam;
    out->nDepth = page->nDepth;
    out->bBGR = page->bBGR;
    out->nWidth = int32_t(width);
    out->nHeight = int32_t(height);
    out->nLineBytes = out->nWidth * (page->nDepth == 24 ? 3 : 1);
    out->nImageSize = out->nLineBytes * out->nHeight;
    out->nXReso = page->nXReso;
    out->nYReso = page->nYReso;
    out->nStartX = 0;
    out->nStartY = 0;
    out->nEndX = out->nWidth - 1;
    out->nEndY = out->nHeight - 1;
    return kKelvaNoErr;
}

int32_t CropImg2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out) {
    if (!SaneCorners(pos) || out->pData == nullptr || out->nDepth != page->nDepth || out->nWidth <= 0 ||
        out->nHeight <= 0 || int64_t(out->nLineBytes) < int64_t(out->nWidth) * (out->nDepth / 8) ||
        int64_t(out->nLineBytes) * out->nHeight > out->nImageSize)
        return kKelvaErrParam;
    double xShift = 0, yShift = 0;
    // The shift is worked out for the upper left corner, and taking off that corner's position
    // makes the cut begin there.
    RotateShift(double(pos->ptUL.x), double(pos->ptUL.y), pos->dSkew, &xShift, &yShift);
    xShift -= double(pos->ptUL.x);
    yShift -= double(pos->ptUL.y);

    const tagPOINT* pts = Corners(pos);
    // With a corner outside the page or within 3 pixels of its edge the rotation may find no
    // source for some pixels, so the buffer is made white beforehand.
    for (int i = 0; i < 4; ++i)
        if (pts[i].x < 3 || pts[i].x >= page->nWidth - 3 || pts[i].y < 3 || pts[i].y >= page->nHeight - 3) {
            std::memset(out->pData, 0xFF, size_t(out->nImageSize));
            break;
        }
    if (g_iLogMode > 2) IPP_LogWrite(pos->dSkew, xShift, yShift, out->nWidth, out->nHeight);
    Step(__LINE__, "[TIME_S]", "CropImg2 IPP START");
    const int32_t r =
        Rotate(page, out->pData, out->nLineBytes, out->nWidth, out->nHeight, pos->dSkew, xShift, yShift);
    Step(__LINE__, "[TIME_E]", "CropImg2 IPP END");
    DumpCut(out, "ST03_Cropped.bmp");
    return r;
}

// On success out owns new pixels from calloc, except in overwrite mode, where it points into the
// page's own buffer and the page's pixels are overwritten. The page's size fields are not updated.
int32_t CropImg(KELVAIMG* page, const KELVACRPINFO* info, KELVAIMG* out) {
    KELVADOCPOS pos = info->stDocPos;
    if (!SaneCorners(&pos)) return kKelvaErrParam;
    const auto mode = int32_t(info->ulCropMode);
    Step(__LINE__, "[TIME_S]", "CropImg GetAdjustPos START");
    const int32_t err = GetAdjustPos(page, &pos, mode, false, 0);
    Step(__LINE__, "[TIME_E]", "CropImg GetAdjustPos END");
    if (err != kKelvaNoErr) return err;

    const bool rotated = Rotated(&pos, mode);
    const int64_t left = pos.ptUL.x, top = pos.ptUL.y;
    // A straight cut includes both border pixels, so left 10 and right 109 make 100 columns. A
    // rotated cut takes the plain distance.
    const int64_t width = pos.ptUR.x - left + (rotated ? 0 : 1),
                  height = pos.ptDL.y - top + (rotated ? 0 : 1);
    if (!SaneCutSize(width, height, page->nDepth)) return kKelvaErrFewEdges;
    if (width < MmToPixels(page->nXReso, 20) || height < MmToPixels(page->nYReso, 20))
        return kKelvaErrFewEdges;
    const int32_t bpp = page->nDepth == 24 ? 3 : 1;
    // A straight cut copies page pixels: the rectangle must lie on the page.
    if (!rotated && (left < 0 || top < 0 || left + width > page->nWidth || top + height > page->nHeight))
        return kKelvaErrParam;

    KELVAIMG cut = *page;
    cut.nWidth = int32_t(width);
    cut.nHeight = int32_t(height);
    cut.nLineBytes = cut.nWidth * bpp;
    cut.nImageSize = cut.nLineBytes * cut.nHeight;
    cut.nStartX = 0;
    cut.nStartY = 0;
    cut.nEndX = cut.nWidth - 1;
    cut.nEndY = cut.nHeight - 1;
    const bool shared = mode == KELVACRPPR_MOD_OVERWRITE;
    if (!shared) {
        cut.pData = static_cast<uint8_t*>(std::calloc(size_t(cut.nImageSize), 1));
        if (cut.pData == nullptr) return kKelvaErrMemory;
    }

    if (rotated) {
        if (g_iLogMode > 2) IPP_LogWrite(pos.dSkew, -double(left), -double(top), cut.nWidth, cut.nHeight);
        Step(__LINE__, "[TIME_S]", "CropImg IPP START");
        const int32_t r = Rotate(page, cut.pData, cut.nLineBytes, cut.nWidth, cut.nHeight, pos.dSkew,
                                 -double(left), -double(top));
        Step(__LINE__, "[TIME_E]", "CropImg IPP END");
        if (r != kKelvaNoErr) {
            // Overwrite mode is never rotated, so this buffer is the one allocated above and not
            // the page's.
            std::free(cut.pData);
            return r;
        }
    } else {
        Step(__LINE__, "[TIME_S]", "CropImg MyCropping START");
        // In the shared buffer every row moves toward the start, so rows go in order.
        for (int32_t j = 0; j < cut.nHeight; ++j)
            std::memmove(cut.pData + size_t(j) * cut.nLineBytes,
                         page->pData + size_t(top + j) * page->nLineBytes + size_t(left) * bpp,
                         size_t(cut.nLineBytes));
    }
    if (!rotated) Step(__LINE__, "[TIME_E]", "CropImg MyCropping END");
    DumpCut(&cut, "ST03_Cropped.bmp");
    if (cut.nDepth == 24) {
        FillBlackCorners(&cut);
        DumpCut(&cut, "ST03_Filled.bmp");
    }
    *out = cut;
    return kKelvaNoErr;
}

} // namespace qvfw::crop
