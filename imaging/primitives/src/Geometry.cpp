// Rotation, deskew, quarter turns and resolution change.
#include "PageWarp.h"
#include "Records.h"
#include "Tools.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

using namespace Tools;

namespace {

constexpr OSErr kDepthErr = qvGeometryErr;
constexpr OSErr kAngleErr = qvAngleErr;
constexpr OSErr kUniteErr = qvUniteErr;
// Each side of a warp has to stay below this because OpenCV's warp keeps source coordinates in
// 16-bit integers. RotateModel falls back to banding when a region side reaches it.
constexpr int kWarpLimit = 32766;

// cv::warpAffine into `view` with bilinear interpolation and a constant border; pages turned by a few
// degrees in one pass.
void WarpInto(const cv::Mat& roi, cv::Mat& view, const cv::Mat& m, const cv::Scalar& fill) {
    // WarpPageLinear gets the matrix as a bare pointer to six doubles, so the elements must lie
    // contiguously. When it returns false, the general warp does the work. The view already has
    // the requested size, so OpenCV writes into the caller's memory instead of allocating.
    if (m.isContinuous() && WarpPageLinear(roi, view, m.ptr<double>(), fill)) return;
    cv::warpAffine(roi, view, m, view.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill);
}

bool RoiInside(IppiSize size, IppiRect roi) {
    // The sums are 64-bit so that an offset and a width near the int limit cannot wrap round and
    // pass the test.
    return roi.x >= 0 && roi.y >= 0 && roi.width >= 1 && roi.height >= 1 &&
           int64_t(roi.x) + roi.width <= size.width && int64_t(roi.y) + roi.height <= size.height;
}

// Rotation about the origin followed by a shift, the model of the IPP-style rotation: a source point s
// lands at R(angle) s + shift, positive angles turning counter-clockwise as displayed. The shifts are
// rounded to whole pixels. Every pixel of the destination region is written; pixels no source pixel maps
// to receive `fill`.
OSErr RotateModel(const uint8_t* src, IppiSize srcSize, int srcStep, IppiRect srcRoi, uint8_t* dst,
                  int dstStep, IppiRect dstRoi, double angle, double xShift, double yShift, int type,
                  const cv::Scalar& fill) {
    const int bpp = BytesPerPixel(type);
    if (src == nullptr || dst == nullptr || !RoiInside(srcSize, srcRoi)) return kParamErr;
    if (int64_t(srcStep) < int64_t(srcSize.width) * bpp) return kParamErr;
    // The destination comes without a total size, so only the row step can be checked here. The
    // caller must provide dstRoi.y + dstRoi.height rows.
    if (dstRoi.x < 0 || dstRoi.y < 0 || dstRoi.width < 1 || dstRoi.height < 1 ||
        int64_t(dstStep) < (int64_t(dstRoi.x) + dstRoi.width) * bpp)
        return kParamErr;
    if (!std::isfinite(angle) || !std::isfinite(xShift) || !std::isfinite(yShift)) return kParamErr;
    // The bound keeps the rounded shifts, and their negations below, within int range.
    if (std::abs(xShift) > 1e9 || std::abs(yShift) > 1e9) return kParamErr;

    // (ox, oy) is the point of the rotated plane that lands on the first pixel of the destination
    // region, hence the minus sign. A shift of 12.4 gives ox = -12, so the content moves 12 pixels
    // to the right.
    int ox = -int(std::round(xShift));
    int oy = -int(std::round(yShift));
    cv::Mat roi;
    if (OSErr err =
            CreateAndCutImageMat(roi, src, type, srcStep, srcRoi.x, srcRoi.y, srcRoi.width, srcRoi.height))
        return err;
    const double rad = angle * CV_PI / 180.0;
    const double a = std::cos(rad), sn = std::sin(rad);
    if (srcRoi.width < kWarpLimit && srcRoi.height < kWarpLimit && dstRoi.width < kWarpLimit &&
        dstRoi.height < kWarpLimit) {
        // Within the warp's size limit: map the region straight into the destination (the same result as
        // padding and cutting below, without the copies).
        uint8_t* origin = dst + ptrdiff_t(dstRoi.y) * dstStep + ptrdiff_t(dstRoi.x) * bpp;
        cv::Mat view(dstRoi.height, dstRoi.width, type, origin, size_t(dstStep));
        // This is the forward map from source to destination; warpAffine inverts it itself. With y
        // pointing down, an angle of 90 gives a = 0 and sn = 1, so (10, 0) goes to (0, -10) before
        // the shift, a counter-clockwise turn. Coordinates count from the corner of the source
        // region, not of the whole image.
        const cv::Mat m = (cv::Mat_<double>(2, 3) << a, sn, -ox, -sn, a, -oy);
        WarpInto(roi, view, m, fill);
        // OpenCV would give the view a new buffer if size or type did not match. The pixels would
        // then miss the caller's memory, and a changed data pointer reveals that.
        return view.data == origin ? kNoErr : kMemFullErr;
    }

    // Larger images: pad, then rotate in bands of rows that stay within the limit.
    int left = 0, top = 0;
    // A negative origin lies outside the source, so the image is padded on that side and the
    // origin becomes 0. The centre of rotation thereby moves from (0, 0) to (left, top), which the
    // band matrix below uses.
    if (ox < 0) {
        left = -ox;
        ox = 0;
    }
    if (oy < 0) {
        top = -oy;
        oy = 0;
    }
    // Right and bottom padding extend the image until it holds the whole cut-out. With a source
    // and a destination both 20000 wide and ox = 100, right is 100 and the padded width 20100.
    const int64_t right = std::max<int64_t>(0, int64_t(ox) + dstRoi.width - (int64_t(srcRoi.width) + left));
    const int64_t bottom = std::max<int64_t>(0, int64_t(oy) + dstRoi.height - (int64_t(srcRoi.height) + top));
    const int64_t paddedW = int64_t(srcRoi.width) + left + right;
    const int64_t paddedH = int64_t(srcRoi.height) + top + bottom;
    // Checked before the padded copy is allocated. The width bound also keeps a row of four-byte
    // pixels within int range.
    if (paddedW * paddedH > 4 * kMaxPixels || paddedW >= INT32_MAX / 4) return kParamErr;

    cv::Mat padded;
    cv::copyMakeBorder(roi, padded, top, int(bottom), left, int(right), cv::BORDER_CONSTANT, fill);
    if (padded.empty()) return kMemFullErr;

    // Each band is warped with `margin` extra rows above and below it: a turned row reaches that far
    // into the neighbouring bands.
    const int margin = int(std::floor(std::abs(sn) * double(padded.cols) + 10));
    const int bandStep = kWarpLimit - 2 * margin;
    // Steep angles on wide images leave no room for a band between its margins. At 60 degrees and
    // a width of 20000 the margin is 17330, twice that exceeds the limit, and the call is refused.
    if (bandStep < 1) return kParamErr;
    int rowsLeft = padded.rows, r = 0;
    int dstRow = 0, remaining = dstRoi.height, oyLeft = oy;
    while (rowsLeft > 0 && remaining > 0) {
        const int b = std::min(rowsLeft, bandStep);
        // The margins are clamped at the image edges. With 60000 padded rows, a margin of 707 and
        // a step of 31352, the first band covers rows 0 to 32059 and the second 30645 to 60000,
        // end rows excluded.
        const int r0 = std::max(0, r - margin), r1 = std::min(padded.rows, r + b + margin);
        cv::Mat band = padded.rowRange(r0, r1);
        // Rotation about (left, top - r0) in band coordinates.
        const double cy = double(top) - r0;
        // All bands turn about the same point of the padded image, expressed in the band's own
        // rows, so that their results join up. For later bands cy is usually negative: with top =
        // 0 and r0 = 30645 it is -30645.
        const cv::Mat m =
            (cv::Mat_<double>(2, 3) << a, sn, (1 - a) * left - sn * cy, -sn, a, sn * left + (1 - a) * cy);
        cv::Mat rotated;
        cv::warpAffine(band, rotated, m, band.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill);
        if (rotated.empty()) return kMemFullErr;
        // Skips bands that end above the first wanted row. Row r - r0 of the turned band is its
        // first row after the upper margin. The height passed is all that is still to fill, not
        // just this band's share; the next band starts b - consumed rows further down and
        // overwrites what was copied beyond that.
        if (oyLeft < r1 - r) {
            CopyImageMatData(rotated, {ox, r - r0 + oyLeft}, dst, dstStep, {dstRoi.x, dstRoi.y + dstRow},
                             {dstRoi.width, remaining});
        }
        // Rows above the cut-out use up oyLeft before destination rows are counted. With oy = 100
        // and b = 31352, the first band advances dstRow by 31252 and later bands by their full b.
        // If oyLeft is at least b, dstRow does not move.
        const int consumed = std::min(oyLeft, b);
        dstRow += b - consumed;
        remaining -= b - consumed;
        oyLeft -= consumed;
        rowsLeft -= b;
        r += b;
    }
    return kNoErr;
}

// Rotation of the source region about (xc, yc) into an image of the region's size, whose top-left part
// goes to the destination region.
OSErr RotateCenter(const uint8_t* src, IppiSize srcSize, int srcStep, IppiRect srcRoi, uint8_t* dst,
                   int dstStep, IppiRect dstRoi, double angle, double xc, double yc, int type,
                   const cv::Scalar& fill) {
    const int bpp = BytesPerPixel(type);
    if (src == nullptr || dst == nullptr || !RoiInside(srcSize, srcRoi)) return kParamErr;
    if (int64_t(srcStep) < int64_t(srcSize.width) * bpp || dstRoi.x < 0 || dstRoi.y < 0 ||
        int64_t(dstStep) < (int64_t(dstRoi.x) + dstRoi.width) * bpp)
        return kParamErr;
    if (!std::isfinite(angle)) return kParamErr;
    cv::Mat roi;
    if (OSErr err =
            CreateAndCutImageMat(roi, src, type, srcStep, srcRoi.x, srcRoi.y, srcRoi.width, srcRoi.height))
        return err;
    const double rad = angle * CV_PI / 180.0;
    const double a = std::cos(rad), s = std::sin(rad);
    // The translation is chosen so that (xc, yc) maps to itself: a * xc + s * yc + (1 - a) * xc -
    // s * yc = xc. The centre is relative to the source region, and unlike in RotateModel its
    // fractional part is kept.
    cv::Mat m = (cv::Mat_<double>(2, 3) << a, s, (1 - a) * xc - s * yc, -s, a, s * xc + (1 - a) * yc);
    if (dstRoi.width == srcRoi.width && dstRoi.height == srcRoi.height) {
        // The whole rotated image is kept: warp straight into the destination.
        uint8_t* origin = dst + ptrdiff_t(dstRoi.y) * dstStep + ptrdiff_t(dstRoi.x) * bpp;
        cv::Mat view(dstRoi.height, dstRoi.width, type, origin, size_t(dstStep));
        WarpInto(roi, view, m, fill);
        return view.data == origin ? kNoErr : kMemFullErr;
    }
    // With differing sizes the rotation is first made at the size of the source region and then
    // cut, so the destination size does not influence the scale or the centre.
    cv::Mat rotated;
    cv::warpAffine(roi, rotated, m, roi.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill);
    if (rotated.empty()) return kMemFullErr;
    CopyImageMatData(rotated, {0, 0}, dst, dstStep, {dstRoi.x, dstRoi.y}, {dstRoi.width, dstRoi.height});
    return kNoErr;
}

// Element type of a depth in the image-level operations, or -1.
int TypeOfDepth(int depth) {
    switch (depth) {
    case 8:
        return CV_8UC1;
    case 24:
        return CV_8UC3;
    case 32:
        return CV_8UC4;
    default:
        return -1;
    }
}

// The white fill applies to colour images only; grey images get 0.
cv::Scalar Background(int depth, bool white) {
    if (!white || depth == 8) return cv::Scalar::all(0);
    // Channel 0 stays 0 while the other three become 255, so a filled pixel is stored as the bytes
    // 0, 255, 255, 255.
    if (depth == 32) return cv::Scalar(0, 255, 255, 255);
    return cv::Scalar::all(255);
}

// The source record must hold the description's width x height at the given bytes a pixel.
bool SourceCovers(const QVIMG* src, int width, int height, int bpp) {
    // Each row, the last one included, must be present with its full padding. A 24-bit image 1001
    // pixels wide needs nBPL of at least 3003; with nBPL 3004 and 100 rows, nSize must reach
    // 300400.
    return src->pData != nullptr && width > 0 && height > 0 && int64_t(src->nBPL) >= int64_t(width) * bpp &&
           int64_t(src->nSize) >= int64_t(src->nBPL) * height;
}

// Filled by PrepareDeskew. The pointer d refers to the caller's description, not to a copy, so the
// handle must stay valid and unchanged until the operation ends.
struct DeskewSetup {
    const ImageDescriptionEx* d = nullptr;
    int type = -1;
    int bpp = 0;
};

// Shared entry checks, to be run before anything is allocated. *out is cleared first, so a caller
// sees null after a failure. Size and depth come from the description rather than from the image
// record, which is why the record's buffer is then tested against them.
OSErr PrepareDeskew(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, DeskewSetup& s) {
    if (out != nullptr) *out = nullptr;
    if (src == nullptr || desc == nullptr || *desc == nullptr || out == nullptr) return kParamErr;
    s.d = *desc;
    s.type = TypeOfDepth(s.d->depth);
    if (s.type < 0) return kDepthErr;
    s.bpp = BytesPerPixel(s.type);
    if (!SourceCovers(src, s.d->width, s.d->height, s.bpp)) return kParamErr;
    return kNoErr;
}

// Expects arguments already checked by PrepareDeskew and an output size of at least 1 x 1. The new
// image is handed over after a successful rotation; otherwise it is disposed of, and the specific
// error is replaced by kDepthErr.
OSErr DeskewWithShifts(QVIMG* src, const DeskewSetup& s, QVIMG** out, int32_t fill, int outW, int outH,
                       double angle, double xShift, double yShift) {
    QVRect r{0, 0, outH, outW};
    QVIMG* img = nullptr;
    if (OSErr err = CreateNewQVIMGPtr(&img, &r, s.d->depth)) return err;
    const cv::Scalar bg = Background(s.d->depth, fill != 0);
    const OSErr err = Guard([&] {
        return RotateModel(src->pData, {s.d->width, s.d->height}, src->nBPL, {0, 0, s.d->width, s.d->height},
                           img->pData, img->nBPL, {0, 0, outW, outH}, angle, xShift, yShift, s.type, bg);
    });
    if (err != kNoErr) {
        qvpixel::DisposeImage(img);
        return kDepthErr;
    }
    *out = img;
    return kNoErr;
}

} // namespace

extern "C" {

// Computes shift = c - R(angle) c, the shift with which RotateModel leaves the centre c in place.
// For centre (100, 50) and 90 degrees, R c is (50, -100) and the shift is (50, 150).
void QVMac_ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
    if (xShift == nullptr || yShift == nullptr) return;
    const double rad = angle * CV_PI / 180.0;
    const double a = std::cos(rad), s = std::sin(rad);
    *xShift = xCenter - (xCenter * a + yCenter * s);
    *yShift = yCenter - (-xCenter * s + yCenter * a);
}

// The interpolation argument is ignored, as the rotation is bilinear in any case. Uncovered pixels
// turn white here even for grey images, unlike in the image-level functions that use Background.
OSErr QVMac_ippiRotate_8u_C1R(const uint8_t* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                              uint8_t* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                              double yShift, int /*interpolation*/) {
    return Guard([&] {
        return RotateModel(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, angle, xShift, yShift,
                           CV_8UC1, cv::Scalar::all(255));
    });
}

OSErr QVMac_ippiRotate_8u_C3R(const uint8_t* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                              uint8_t* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                              double yShift, int /*interpolation*/) {
    return Guard([&] {
        return RotateModel(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, angle, xShift, yShift,
                           CV_8UC3, cv::Scalar::all(255));
    });
}

IppStatus IPPShare_ippiRotate_8u_C1R(const uint8_t* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                     uint8_t* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                                     double yShift, int interpolation) {
    return OSErrToIppStatus(QVMac_ippiRotate_8u_C1R(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi,
                                                    angle, xShift, yShift, interpolation));
}

IppStatus IPPShare_ippiRotate_8u_C3R(const uint8_t* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                     uint8_t* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                                     double yShift, int interpolation) {
    return OSErrToIppStatus(QVMac_ippiRotate_8u_C3R(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi,
                                                    angle, xShift, yShift, interpolation));
}

OSErr DeskewImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t /*interpolation*/,
                         int32_t fill, double angle) {
    DeskewSetup s;
    if (OSErr err = PrepareDeskew(src, desc, out, s)) return err;
    const int w = s.d->width, h = s.d->height;
    QVRect r{0, 0, h, w};
    QVIMG* img = nullptr;
    if (OSErr err = CreateNewQVIMGPtr(&img, &r, s.d->depth)) return err;
    const cv::Scalar bg = Background(s.d->depth, fill != 0);
    const OSErr err = Guard([&] {
        // The centre (w - 1) / 2 is the middle of the pixel grid: for w = 5 it is column 2. The
        // output keeps the source's size, so corners turned beyond the frame are lost.
        return RotateCenter(src->pData, {w, h}, src->nBPL, {0, 0, w, h}, img->pData, img->nBPL, {0, 0, w, h},
                            angle, (w - 1) / 2.0, (h - 1) / 2.0, s.type, bg);
    });
    if (err != kNoErr) {
        qvpixel::DisposeImage(img);
        return kDepthErr;
    }
    *out = img;
    return kNoErr;
}

OSErr DeskewImageWithIPPEx(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t /*interpolation*/,
                           int32_t fill, QVRect* rect, double angle) {
    // Cleared here as well, because the rect test returns before PrepareDeskew runs.
    if (out != nullptr) *out = nullptr;
    if (rect == nullptr) return kParamErr;
    DeskewSetup s;
    if (OSErr err = PrepareDeskew(src, desc, out, s)) return err;
    const int64_t outW = int64_t(rect->right) - rect->left, outH = int64_t(rect->bottom) - rect->top;
    if (outW < 1 || outH < 1 || outW * outH > kMaxPixels) return kParamErr;
    // The shift needs the rectangle's position as passed in, so it is saved before the rectangle
    // is moved.
    const int entryLeft = rect->left, entryTop = rect->top;
    // The caller gets the rectangle back moved to a non-negative origin with its size unchanged:
    // top -20 and bottom 100 become 0 and 120. This happens even if the rotation then fails.
    if (rect->top < 0) {
        rect->bottom -= rect->top;
        rect->top = 0;
    }
    if (rect->left < 0) {
        rect->right -= rect->left;
        rect->left = 0;
    }
    double xs = 0, ys = 0;
    QVMac_ippiGetRotateShift((s.d->width - 1) / 2.0, (s.d->height - 1) / 2.0, angle, &xs, &ys);
    // Subtracting the entry position makes output pixel (0, 0) show the point (entryLeft,
    // entryTop) of the image turned about its centre. A left of -20 thus moves the content 20
    // pixels to the right.
    return DeskewWithShifts(src, s, out, fill, int(outW), int(outH), angle, xs - entryLeft, ys - entryTop);
}

OSErr DeskewImageWithIPPExWithShirftPoint(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out,
                                          int32_t /*interpolation*/, int32_t fill, QVRect* rect,
                                          int64_t shiftX, int64_t shiftY, double angle) {
    if (out != nullptr) *out = nullptr;
    if (rect == nullptr) return kParamErr;
    DeskewSetup s;
    if (OSErr err = PrepareDeskew(src, desc, out, s)) return err;
    const int64_t outW = int64_t(rect->right) - rect->left, outH = int64_t(rect->bottom) - rect->top;
    if (outW < 1 || outH < 1 || outW * outH > kMaxPixels) return kParamErr;
    const double rad = angle * CV_PI / 180.0;
    const double a = std::cos(rad), sn = std::sin(rad);
    const double sx = double(shiftX), sy = double(shiftY);
    // The shift is -R(angle) (shiftX, shiftY), which puts that source point at the output's
    // top-left corner. At angle 0 and point (30, 40) the shift is (-30, -40). The rectangle
    // supplies just the output size and is not modified.
    return DeskewWithShifts(src, s, out, fill, int(outW), int(outH), angle, -(sx * a + sy * sn),
                            sx * sn - sy * a);
}

OSErr RotateImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t /*interpolation*/,
                         double angle) {
    DeskewSetup s;
    if (OSErr err = PrepareDeskew(src, desc, out, s)) return err;
    // The range test comes first because converting a non-finite or huge double to int is
    // undefined.
    if (!std::isfinite(angle) || std::abs(angle) > 1e6) return kAngleErr;
    // The fraction is cut off, so 90.9 counts as 90 while 89.9 becomes 89 and is refused. Angles
    // of 0 and 360 are refused too. Positive angles turn clockwise here, the reverse of the deskew
    // functions.
    const int turn = int(angle);
    int code;
    bool swap = true;
    if (turn == 90 || turn == -270) {
        code = cv::ROTATE_90_CLOCKWISE;
    } else if (turn == 180 || turn == -180) {
        code = cv::ROTATE_180;
        swap = false;
    } else if (turn == 270 || turn == -90) {
        code = cv::ROTATE_90_COUNTERCLOCKWISE;
    } else {
        return kAngleErr;
    }
    const int w = s.d->width, h = s.d->height;
    const int ow = swap ? h : w, oh = swap ? w : h;
    QVRect r{0, 0, oh, ow};
    QVIMG* img = nullptr;
    if (OSErr err = CreateNewQVIMGPtr(&img, &r, s.d->depth)) return err;
    const OSErr err = Guard([&]() -> OSErr {
        cv::Mat in(h, w, s.type, src->pData, size_t(src->nBPL));
        cv::Mat result(oh, ow, s.type, img->pData, size_t(img->nBPL));
        cv::rotate(in, result, code);
        return result.data == img->pData ? kNoErr : kMemFullErr;
    });
    if (err != kNoErr) {
        qvpixel::DisposeImage(img);
        return kDepthErr;
    }
    *out = img;
    return kNoErr;
}

OSErr UniteImageIplRotateImage(ABITMAP* canvas, ABITMAP* source, QVIMG** out, double angle) {
    if (out != nullptr) *out = nullptr;
    if (canvas == nullptr || source == nullptr || out == nullptr || source->data == nullptr) return kUniteErr;
    const int depth = canvas->depth;
    const int type = TypeOfDepth(depth);
    if (type < 0 || source->depth != canvas->depth) return kUniteErr;
    const int bpp = BytesPerPixel(type);
    if (source->width < 1 || source->height < 1 || int64_t(source->rowbytes) < int64_t(source->width) * bpp)
        return kUniteErr;
    QVRect r{0, 0, canvas->height, canvas->width};
    QVIMG* img = nullptr;
    if (CreateNewQVIMGPtrForUnite(&img, &r, depth) != kNoErr) return kUniteErr;
    // The rotation writes through the canvas's row bytes, which must fit the new image's rows.
    if (canvas->rowbytes < int64_t(canvas->width) * bpp || canvas->rowbytes > img->nBPL) {
        qvpixel::DisposeImage(img);
        return kUniteErr;
    }
    // Angles above 180 are replaced by their negative equivalents, then the sign is flipped
    // because positive means clockwise here and counter-clockwise in RotateModel. For example, 270
    // becomes -90 and then 90, a quarter turn counter-clockwise.
    if (angle > 180) angle -= 360;
    angle = -angle;
    double xs = 0, ys = 0;
    // Integer halves keep the centres on whole pixels. The first shift holds the source's centre
    // in place, the next two lines move it to the canvas's centre. A source 101 wide on a canvas
    // 200 wide adds 100 - 50 = 50.
    QVMac_ippiGetRotateShift(source->width / 2, source->height / 2, angle, &xs, &ys);
    xs += canvas->width / 2 - source->width / 2;
    ys += canvas->height / 2 - source->height / 2;
    const OSErr err = Guard([&] {
        return RotateModel(source->data, {source->width, source->height}, source->rowbytes,
                           {0, 0, source->width, source->height}, img->pData, canvas->rowbytes,
                           {0, 0, canvas->width, canvas->height}, angle, xs, ys, type,
                           Background(depth, true));
    });
    if (err != kNoErr) {
        qvpixel::DisposeImage(img);
        return kUniteErr;
    }
    // The canvas now shares the pixels of the returned image, so it must not be used after that
    // image is disposed of. Its previous data pointer is overwritten without being freed here.
    canvas->data = img->pData;
    *out = img;
    return kNoErr;
}

OSErr ResizeImageWithIPPEx(QVIMG* src, QVIMG** out, int32_t /*interpolation*/, int32_t fromResolution,
                           int32_t toResolution) {
    if (out != nullptr) *out = nullptr;
    if (src == nullptr || out == nullptr || fromResolution <= 0 || toResolution <= 0) return kParamErr;
    const int type = TypeOfDepth(src->nDepth);
    if (type < 0) return kDepthErr;
    if (!SourceCovers(src, src->nWidth, src->nHeight, BytesPerPixel(type))) return kParamErr;
    const double factor = double(toResolution) / double(fromResolution);
    // Sizes are rounded down: 1001 pixels going from 300 to 200 become 667. They stay doubles
    // until the limits are checked, so a large ratio cannot overflow an int.
    const double ow = std::floor(src->nWidth * factor), oh = std::floor(src->nHeight * factor);
    if (ow < 1 || oh < 1 || ow * oh > double(kMaxPixels)) return kParamErr;
    QVRect r{0, 0, int(oh), int(ow)};
    QVIMG* img = nullptr;
    if (OSErr err = CreateNewQVIMGPtr(&img, &r, src->nDepth)) return err;
    const OSErr err = Guard([&]() -> OSErr {
        cv::Mat in(src->nHeight, src->nWidth, type, src->pData, size_t(src->nBPL));
        cv::Mat result(img->nHeight, img->nWidth, type, img->pData, size_t(img->nBPL));
        // With zero factors OpenCV derives the scale from the two sizes, so the source fills the
        // rounded output exactly and the scale can differ slightly from `factor`.
        cv::resize(in, result, result.size(), 0, 0, cv::INTER_LINEAR);
        return result.data == img->pData ? kNoErr : kMemFullErr;
    });
    if (err != kNoErr) {
        qvpixel::DisposeImage(img);
        return kDepthErr;
    }
    *out = img;
    return kNoErr;
}

} // extern "C"
