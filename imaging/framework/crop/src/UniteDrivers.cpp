/*
 * Works out where the paper or content lies on a colour scan of a carrier sheet and leaves the
 * answer in the control record. calcPICI serves a side with a vertical line and calcPICIForSimplex
 * one without. Both call MeasureSide, which finds skew and base point on a band at the top and
 * deskews a 1-bit copy of the side; the header is then erased, the content cut out and its black
 * areas labelled. In calcPICI a correction may rebuild the deskewed image and change skew and base
 * point with it, so later steps must read these afterwards. Corners count from the cut-out
 * content, not from the side.
 */
#include "UniteDrivers.h"

#include "CarrierSheet.h"
#include "ImageLibs.h"
#include "UniteCrop.h"
#include "UniteMarks.h"
#include "UniteShadow.h"

#include <qv/bitmap/Skew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

namespace qvfw::crop {

namespace {

constexpr const char kComposite[] = "COMPOSITE_MODE";
constexpr const char kSimplex[] = "SIMPLEX_MODE";
constexpr double kMaxSkew = 5.3;

double Rad(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Millimetre distances are converted with the bitmap's own resolution, so new bitmaps get it set
// before they are measured.
void SetReso(CABitmap& b, long xr, long yr) {
    b.m_xres = xr;
    b.m_yres = yr;
}

// dst = src turned by degrees (a plain copy for 0), with src's resolution.
int Turn(CABitmap& dst, const CABitmap& src, double degrees) {
    const int err = degrees == 0 ? dst.duplicate(src) : dst.rotate(src, degrees);
    SetReso(dst, src.m_xres, src.m_yres);
    return err;
}

// The labels of the inclusive area of a 1-bit image; false when the labelling fails.
bool Label(const CABitmap& image, CLbl_data& labels, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The old labels go first, so an area that is empty after clipping succeeds and leaves no
    // labels from an earlier call.
    labels.Free();
    x2 = std::min(x2, image.m_width - 1);
    y2 = std::min(y2, image.m_height - 1);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    if (x1 > x2 || y1 > y2) return true;
    return lbl_main2(image, &labels, ::ARECT2{x1, y1, x2, y2}) >= 0;
}

// The non-noise label with the greatest ymax (the first on a tie), or 0.
int64_t Lowest(const LBL_DATA& labels, int32_t noise) {
    // Labels count from 1 up to and including count, which leaves 0 free to mean that none was
    // found.
    int64_t best = 0;
    for (int64_t k = 1; labels.rects != nullptr && k <= labels.count; ++k)
        if (!UniteNoise(labels.rects[k], noise) && (best == 0 || labels.rects[k].y2 > labels.rects[best].y2))
            best = k;
    return best;
}

// The 1-bit image of a colour side, in a bitmap of its own with the side's resolution.
int32_t SideMono(const CABitmap& side, CABitmap& mono) {
    if (side.m_depth != 24 && side.m_depth != 32) return kUniteNotServed;
    KELVAIMG colour{}, bits{};
    changeKELVAIMG(&colour, side);
    const int32_t err =
        side.m_depth == 32 ? pv_ColorToMono(&colour, &bits) : pv_ColorToMono_24(&colour, &bits);
    if (err != 0) return kUniteNoMemory;
    int32_t result = kUniteOk;
    if (mono.alloc(bits.nWidth, bits.nHeight, 1, 0) != 0) {
        result = kUniteNoMemory;
    } else {
        // The two bitmaps may pad their rows differently, so rows are copied one by one with the
        // shorter length.
        const size_t bytes = size_t(std::min(mono.m_rowbytes, bits.nLineBytes));
        for (int32_t y = 0; y < bits.nHeight; ++y)
            std::memcpy(mono.row(y), bits.pData + size_t(y) * size_t(bits.nLineBytes), bytes);
        SetReso(mono, side.m_xres, side.m_yres);
    }
    // Reached after a failed allocation as well, since the converter's buffer has to be released
    // on both paths.
    Kelva_gray2mono_free(0, 0, &bits.pData);
    return result;
}

// What the three drivers measure on the top 41 mm of a side: the sheet's offset, the line's top and
// skew, and the inside row below the line (with the vertical line for a unite half).
struct MarkBand {
    CABitmap band;   // 1-bit, as binarised
    CABitmap turned; // deskewed
    int32_t offset = 0;
};

// Measures in a fixed order: the sheet's offset on the smoothed colour band, the line's top on the
// binarised band, the skew on a strip around that line, and last the line's inside row on the band
// turned straight. Each step narrows the search of the next one.
int32_t MeasureBand(kelvaunite_ImageControlInf* control, const CABitmap& side, int32_t face,
                    const char* threshold, bool verticalLine, MarkBand& m) {
    const long xr = side.m_xres, yr = side.m_yres;
    const int32_t rows = UniteMm(41, yr), w = side.m_width;
    if (side.m_depth != 24 && side.m_depth != 32) return kUniteNotServed;
    // A side shorter than the band is refused, as is a resolution too low to give two rows.
    if (rows < 2 || rows > side.m_height) return kUniteNotServed;
    KELVAIMG colour{}, smooth{};
    changeKELVAIMG(&colour, side);
    const SmoothBand area{0, rows - 1, 0, w - 1};
    if (int32_t err = getSmoothImage(&colour, &smooth, &area)) return err;
    calcCarrierSheetOffset(&m.offset, &smooth);
    if (m.band.alloc(w, rows, 1, 0) != 0) {
        freeSmoothImage(&smooth);
        return kUniteNoMemory;
    }
    SetReso(m.band, xr, yr);
    // The threshold comes from the settings under the name the caller passes, so unite and simplex
    // sides can be tuned separately; 128 is used when it is not set.
    const int32_t t = getPrivateProfileInt_UNITE("COMMON", threshold, 128);
    if (smooth.nDepth == 32)
        simple_RGBToMonoImg2(smooth.pData, w, rows, smooth.nLineBytes, t, m.band.m_data, m.band.m_rowbytes);
    else if (smooth.bBGR != 0)
        simple_BGRToMonoImg(smooth.pData, w, rows, smooth.nLineBytes, t, m.band.m_data, m.band.m_rowbytes);
    else
        simple_RGBToMonoImg2_24(smooth.pData, w, rows, smooth.nLineBytes, t, m.band.m_data,
                                m.band.m_rowbytes);
    // Offset and binarised band are both taken from the smoothed image, so it can be freed only
    // here.
    freeSmoothImage(&smooth);

    int32_t lineTop = 0;
    if (int32_t err = calcBlackHLineOffset(m.band, m.offset, &lineTop)) return err;
    // The strip leaves out about 15 mm at both ends of the line; at 300 dpi this is int(177.17 -
    // 1) = 176 columns.
    const int32_t mx = int32_t(15 * xr / 25.4 - 1);
    int32_t y0, y1;
    // A line top of 0 means that no line was located. The strip then runs from about 14 mm to the
    // band's end instead of 3 mm either side of the line.
    if (lineTop != 0) {
        y0 = lineTop - UniteMm(3, yr), y1 = lineTop + UniteMm(3, yr);
    } else {
        y0 = int32_t(14 * yr / 25.4 - 1), y1 = rows;
    }
    y0 = std::max(0, y0);
    y1 = std::min(rows - 1, y1);
    CABitmap strip;
    if (y0 > y1 || strip.copy(m.band, ::ARECT2{mx, y0, std::min(w - 1, w - mx), y1}) != 0)
        return kUniteNoMemory;
    SetReso(strip, xr, yr);
    double skew = 0;
    const int32_t measured = calcCarrierSheetSkew(&skew, strip);
    if (measured == kUniteNoMemory) return kUniteNoMemory;
    // Result 1 hands the measurement over to the general skew detection, which works on the same
    // strip.
    if (measured == 1 && abmp_skew(strip, int(strip.m_xres), skew, 0, "KELVAUNITE.INI", 10) != 0)
        return kUniteNoMemory;
    // A larger angle is taken for a wrong measurement, and the side is then treated as straight.
    if (std::fabs(skew) > kMaxSkew) skew = 0;
    control->carrierSheetSkew = skew;

    if (Turn(m.turned, m.band, -skew) != 0) return kUniteNoMemory;
    const int32_t B = m.turned.m_width, Hb = m.turned.m_height, Hm = Hb / 2;
    const double r = yr / 25.4;
    int32_t top, bottom;
    if (lineTop != 0) {
        // The turned band is taller but keeps its centre, so the line's distance from the centre
        // is carried over. With 484 rows, a line at 200 and a turned height of 600, G = 200 + 300
        // - 242 = 258.
        const int32_t G = lineTop + Hm - rows / 2;
        // The margin grows with the skew: at 300 dpi and 2 degrees it is 11 + 35 = 46 rows, so the
        // search covers rows 212 to 304 around G = 258.
        const int32_t h = int32_t(std::fabs(skew) * 0.5 * r) + int32_t(3 * r);
        top = G - h, bottom = G + h;
    } else {
        // Without a line the window starts 14 mm below the sheet's offset. Its end is the 20 mm
        // row turned about the centre, plus what the slant adds over half the width.
        top = m.offset + int32_t(14 * r - 1);
        bottom = int32_t(Hm + (m.offset + int32_t(20 * r - 1) - Hm) * std::cos(Rad(skew)) +
                         std::fabs(std::sin(Rad(skew)) * -(B / 2)));
    }
    // The window has to begin inside the upper half of the turned band and end on one of its rows.
    if (top < 0) top = 0;
    if (top > Hm) top = Hm - 1;
    bottom = std::min(bottom, Hb - 1);
    const kelvaunite_Image turned{&m.turned, face, 0};
    if (int32_t err = calcInsideYCoorBlackHLine(control, turned, Coor{0, top}, Coor{B - 1, bottom}, false))
        return err;
    // The vertical line is searched last, with the control record that the horizontal line's
    // search has already filled in.
    if (verticalLine)
        if (int32_t err = calcXCoorBlackVLine(control, turned)) return err;
    return kUniteOk;
}

// Where the turn of a w x h bitmap by degrees (CABitmap::rotate) puts the source's origin.
Coor TurnOrigin(int32_t w, int32_t h, double degrees) {
    if (degrees == 0) return Coor{0, 0};
    const double c = std::cos(Rad(degrees)), s = std::sin(Rad(degrees));
    // Starting at 0 is right because the source's origin itself turns onto 0, 0, so the minimum
    // can never be positive.
    double mnx = 0, mny = 0;
    for (const auto [x, y] :
         {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
        mnx = std::min(mnx, x * c - y * s);
        mny = std::min(mny, x * s + y * c);
    }
    // The fraction is cut off and one pixel added on a negative side. A 1001 x 501 bitmap turned
    // by 2 degrees has its least x at -17.45 and its least y at 0, which puts the origin at 18, 0;
    // turned by -2 degrees it is at 0, 35.
    const int mx = int(mnx), my = int(mny);
    return Coor{-mx + (mx < 0 ? 1 : 0), -my + (my < 0 ? 1 : 0)};
}

// The marks of a side, and its 1-bit image before and after the deskew by the measured skew. The
// base point is measured on the turned mark band; the turned side puts the origin elsewhere when it is
// taller (a line rising to the right moves it right by the extra height times the sine), so the point
// is carried into the turned side's frame.
int32_t MeasureSide(kelvaunite_ImageControlInf* control, const kelvaunite_Image& image, const char* threshold,
                    bool verticalLine, CABitmap& mono, CABitmap& deskewed) {
    MarkBand marks;
    if (int32_t err = MeasureBand(control, *image.bitmap, image.face, threshold, verticalLine, marks))
        return err;
    if (int32_t err = SideMono(*image.bitmap, mono)) return err;
    const double turn = -control->carrierSheetSkew;
    if (Turn(deskewed, mono, turn) != 0) return kUniteNoMemory;
    const Coor band = TurnOrigin(marks.band.m_width, marks.band.m_height, turn),
               side = TurnOrigin(mono.m_width, mono.m_height, turn);
    // For a turn of 2 degrees at 1001 columns, a band of 201 rows has its origin at x = 7 and a
    // side of 501 rows at x = 18, so the base point moves 11 to the right.
    control->basePoint.x += side.x - band.x;
    control->basePoint.y += side.y - band.y;
    return kUniteOk;
}

// Corners are inclusive pixel positions, hence the last column and row rather than width and
// height.
void WholeContent(kelvaunite_ImageControlInf* control, const CABitmap& content) {
    const int32_t w = content.m_width - 1, h = content.m_height - 1;
    control->cornerCoors[0] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
}

// The strip around the vertical line below the mark, at the target's x resolution.
bool LineStrip(const CABitmap& target, const kelvaunite_ImageControlInf& c, CLbl_data& labels) {
    const long xr = target.m_xres;
    return Label(
        target, labels, std::max(0, c.basePoint.x - UniteMm(10, xr)), c.basePoint.y + UniteMm(10, xr),
        std::min(target.m_width - 1, c.basePoint.x + UniteMm(10, xr)), c.basePoint.y + UniteMm(287, xr));
}

// Rebuilds the target from the source turned by -skew, and erases the header on it.
int32_t Rebuild(const kelvaunite_Image& source, kelvaunite_Image* target,
                const kelvaunite_ImageControlInf& c) {
    CABitmap turned;
    if (Turn(turned, *source.bitmap, -c.carrierSheetSkew) != 0) return kUniteNoMemory;
    if (target->bitmap->duplicate(turned) != 0) return kUniteNoMemory;
    SetReso(*target->bitmap, source.bitmap->m_xres, source.bitmap->m_yres);
    target->face = source.face;
    return eraseHLine(*target, c);
}

} // namespace

// Looks for black that reaches beyond the vertical line, which the cut at the base point would
// lose. A small excess just moves the base point outwards; a larger one is taken as a wrong skew,
// which is reduced before the target is rebuilt.
int32_t correctMissingImage(kelvaunite_Image source, kelvaunite_Image* target,
                            kelvaunite_ImageControlInf* c) {
    if (source.bitmap == nullptr || target == nullptr || target->bitmap == nullptr ||
        source.bitmap->m_depth != 1 || target->bitmap->m_depth != 1)
        return kUniteNotServed;
    const CABitmap& t = *target->bitmap;
    const long xr = t.m_xres;
    const int32_t noise = UniteNoiseSize(kComposite, int32_t(xr));
    CLbl_data labels;
    if (!LineStrip(t, *c, labels)) return kUniteNoMemory;
    if (labels.count <= 0) return kUniteOk;
    const int32_t X = c->basePoint.x, Y = c->basePoint.y;
    int64_t pick = 0;
    for (int64_t k = 1; k <= labels.count; ++k) {
        const KRECT& r = labels.rects[k];
        if (UniteNoise(r, noise)) continue;
        // The outermost label decides: the smallest left edge for a line at the left, the greatest
        // right edge for one at the right. At the left, a label that starts in the last column is
        // ignored.
        if (c->basePointPos == kBaseLeft) {
            if (int32_t(r.x1) < t.m_width - 1 && (pick == 0 || r.x1 < labels.rects[pick].x1)) pick = k;
        } else if (pick == 0 || r.x2 > labels.rects[pick].x2) {
            pick = k;
        }
    }
    if (pick == 0) return kUniteOk;
    const KRECT& p = labels.rects[pick];
    const bool left = c->basePointPos == kBaseLeft;
    const int32_t v = left ? p.x1 : p.x2, yb = p.y2;
    // Nothing lies beyond the line, so skew, base point and target stay as they are.
    if (left ? v >= X : X >= v) return kUniteOk;
    // The excess is compared in hundredths of a millimetre. At 300 dpi, 11 pixels give 93 and just
    // move the base point, while 12 give 101 and lead to a new turn.
    if (std::abs(v - X) * 2540 / xr <= 99) {
        c->basePoint.x = v;
        return kUniteOk;
    }
    // The angle under which the label's foot is seen from the base point; 30 columns over 1000
    // rows give about 1.72 degrees. The strip starts below Y, so the divisor is positive.
    const double theta = std::atan(double(std::abs(v - X)) / double(yb - Y)) * 180.0 / std::numbers::pi;
    const double s0 = c->carrierSheetSkew, a = Rad(-s0), th = Rad(theta);
    const double Ht = t.m_height, Wt = t.m_width;
    double skew, x, y;
    // The skew is reduced by theta but never past zero. At the left, -3 degrees with theta 1.72
    // leaves -1.28, while -1 degree becomes 0; at the right the signs are mirrored.
    if (left) {
        // Takes out the sideways shift that the first turn gave the origin, so that the point can
        // be turned back about the origin.
        const double N1 = X - Ht * std::sin(a);
        if (theta > -s0) {
            skew = 0;
            x = std::cos(a) * N1 + std::sin(a) * Y;
            y = -std::sin(a) * N1 + std::cos(a) * Y;
        } else {
            skew = s0 + theta;
            // A skew remains, so the point is turned back by theta alone and then given the shift
            // that the new, smaller turn causes. With skew 0 it goes all the way back to the
            // source's frame.
            x = Ht * std::sin(Rad(-skew)) + std::cos(th) * N1 + std::sin(th) * Y;
            y = -std::sin(th) * N1 + std::cos(th) * Y;
        }
    } else {
        // For a positive skew the first turn shifted the origin down instead of sideways, so here
        // the row is corrected.
        const double M = Wt * std::sin(a) + Y;
        if (theta > s0) {
            skew = 0;
            x = std::cos(a) * X + std::sin(a) * M;
            y = -std::sin(a) * X + std::cos(a) * M;
        } else {
            skew = s0 - theta;
            x = std::cos(-th) * X + std::sin(-th) * M;
            y = Wt * std::sin(Rad(skew)) - std::sin(-th) * X + std::cos(-th) * M;
        }
    }
    c->carrierSheetSkew = skew;
    c->basePoint = Coor{int32_t(x), int32_t(y)};
    return Rebuild(source, target, *c);
}

// Gives up the deskew: the target becomes the source as scanned, and the base point is turned back
// to match. The vertical line may then stand at a slant, so the base point is moved out to the
// furthest black in the strip beside it.
int32_t correctCompositeImage(kelvaunite_Image source, kelvaunite_Image* target,
                              kelvaunite_ImageControlInf* c) {
    if (source.bitmap == nullptr || target == nullptr || target->bitmap == nullptr ||
        source.bitmap->m_depth != 1 || target->bitmap->m_depth != 1)
        return kUniteNotServed;
    const double s0 = c->carrierSheetSkew, t = std::sin(Rad(s0)), k = std::cos(Rad(s0));
    const double X = c->basePoint.x, Y = c->basePoint.y;
    const double Ws = source.bitmap->m_width, Hs = source.bitmap->m_height;
    // The deskew shifted the origin sideways for a negative skew and down for a positive one, so
    // just that coordinate is corrected before the point is turned back.
    const double Xp = s0 < 0 ? X - Hs * std::sin(Rad(-s0)) : X, Yp = s0 < 0 ? Y : Y - Ws * t;
    // In these two cases the copy has to start lower. The offset is the rise of the slant over 217
    // mm: 2 degrees at 300 dpi give int(89.45) = 89 rows, which cropImageForColor adds to its
    // first row. In other cases the field is left alone.
    if ((s0 < 0 && c->basePointPos == kBaseRight) || (s0 >= 0 && c->basePointPos == kBaseLeft))
        c->markYCopyOffset = int32_t(std::fabs(t) * double(target->bitmap->m_xres) / 25.4 * 217);
    c->carrierSheetSkew = 0;
    // With a skew of 2 degrees, a source 1001 wide and a base point of 1000, 300, Yp is 265.07 and
    // the point becomes 990, 299.
    c->basePoint = Coor{int32_t(k * Xp - t * Yp), int32_t(t * Xp + k * Yp)};
    if (int32_t err = Rebuild(source, target, *c)) return err;
    const CABitmap& tb = *target->bitmap;
    CLbl_data labels;
    if (!LineStrip(tb, *c, labels)) return kUniteNoMemory;
    const int32_t noise = UniteNoiseSize(kComposite, int32_t(tb.m_xres)), half = UniteMm(0.5, tb.m_xres);
    if (c->basePointPos != kBaseLeft && c->basePointPos != kBaseRight) return kUniteBadBasePos;
    if (labels.count <= 0) return kUniteOk;
    if (c->basePointPos == kBaseRight) {
        // The start value lets a strip holding nothing but noise leave the base point where it is;
        // the same goes for the last column in the other branch.
        int32_t g = 0;
        for (int64_t i = 1; i <= labels.count; ++i)
            if (!UniteNoise(labels.rects[i], noise)) g = std::max<int32_t>(g, labels.rects[i].x2);
        // The base point can move outwards but not inwards, and it stops half a millimetre short
        // of the outermost black.
        c->basePoint.x = std::max(c->basePoint.x, g - half);
    } else {
        int32_t g = tb.m_width - 1;
        for (int64_t i = 1; i <= labels.count; ++i)
            if (!UniteNoise(labels.rects[i], noise)) g = std::min<int32_t>(g, labels.rects[i].x1);
        c->basePoint.x = std::min(c->basePoint.x, g + half);
    }
    return kUniteOk;
}

// Runs from measuring over correction and content to the paper corners, then adjusts the lower
// edges for a shadow and the widths to whole bytes. The steps share the control record, so their
// order matters. The colour side is just read; erasing and turning happen on 1-bit copies.
int32_t calcPICI(kelvaunite_ImageControlInf* control, kelvaunite_Image* image,
                 const kelvaunite_FormalPaperInf* table, int32_t selection, void*, int32_t shadowPos,
                 int32_t uniteMode) {
    if (control == nullptr || image == nullptr || image->bitmap == nullptr) return kUniteNotServed;
    const CABitmap& side = *image->bitmap;
    const long xr = side.m_xres, yr = side.m_yres;
    CABitmap mono, deskewed;
    if (int32_t err = MeasureSide(control, *image, "BWThreshold", true, mono, deskewed)) return err;
    // Leaves out the lowest 16.8 mm; at 300 dpi this is int(198.43 - 1) = 197 rows.
    control->paperHeightMaxCoor = deskewed.m_height - int32_t(16.8 * yr / 25.4 - 1);
    // The target points at the local deskewed bitmap, so a rebuild in a correction shows in every
    // later use of it.
    kelvaunite_Image target{&deskewed, image->face, 0};
    if (int32_t err = eraseHLine(target, *control)) return err;
    const kelvaunite_Image source{&mono, image->face, 0};
    // Value 1 chooses the correction by uniteMode, 2 and 3 force one of them, and other values
    // skip the correction.
    const int32_t quality = getPrivateProfileInt_UNITE(kComposite, "QUALITY_FLAG", 1);
    int32_t err = kUniteOk;
    if (quality == 1)
        err = uniteMode != 0 ? correctCompositeImage(source, &target, control)
                             : correctMissingImage(source, &target, control);
    else if (quality == 2)
        err = correctMissingImage(source, &target, control);
    else if (quality == 3)
        err = correctCompositeImage(source, &target, control);
    if (err != 0) return err;

    // Read after the correction, which may have moved it.
    const Coor bp = control->basePoint;
    ::ARECT2 area;
    if (control->basePointPos == kBaseLeft)
        area = ::ARECT2{bp.x, bp.y, deskewed.m_width - 1, control->paperHeightMaxCoor};
    else if (control->basePointPos == kBaseRight)
        area = ::ARECT2{0, bp.y, bp.x, control->paperHeightMaxCoor};
    else
        return kUniteBadBasePos;
    CABitmap content;
    if (content.copy(deskewed, area) != 0) return kUniteNoMemory;
    SetReso(content, deskewed.m_xres, deskewed.m_yres);
    // Here the content's own size is the answer, so paper table, shadow and rounding are passed
    // over.
    if (selection == kPaperContentSize) {
        WholeContent(control, content);
        return kUniteOk;
    }
    const UniteContent geometry{content.m_width, content.m_height, int32_t(content.m_xres),
                                int32_t(content.m_yres)};
    if (calc4CoorsFormalPaper(control, table, geometry) != 0) return kUniteBadBasePos;
    // Labelling starts 2 mm down, so that remains of the erased line do not count as content.
    const int32_t labelTop = UniteMm(2, yr), noise = UniteNoiseSize(kComposite, int32_t(xr));
    CLbl_data labels;
    if (!Label(content, labels, 0, labelTop, content.m_width - 1, content.m_height - 1))
        return kUniteNoMemory;

    const bool eraseOn = getPrivateProfileInt_UNITE(kComposite, "ERASE_SHADOW", 1) != 0;
    bool tried = false;
    KRECT first{}, second{};
    if (shadowPos == 2 && labels.count > 0) {
        // With the shadow expected at the bottom, the lowest black area is the candidate.
        const int64_t f = Lowest(labels, noise);
        if (f != 0) first = labels.rects[f];
        // A candidate ending within the first 10 mm is left alone.
        if (eraseOn && f != 0 && int32_t(first.y2) > UniteMm(10, yr) + 1) {
            KELVAIMG view{};
            // The view shares the content's pixels, so the erasing changes content and the labels
            // have to be made anew.
            changeKELVAIMG(&view, content);
            if (eraseShadow(&view, kShadowTop, first.y2) == kUniteNoMemory) return kUniteNoMemory;
            tried = true;
            if (!Label(content, labels, 0, labelTop, content.m_width - 1, content.m_height - 1))
                return kUniteNoMemory;
            const int64_t s = Lowest(labels, noise);
            if (s != 0) second = labels.rects[s];
            // The erasing counts as successful when the lowest area has vanished or its rectangle
            // has changed. An unchanged rectangle means that it was no shadow.
            if (s == 0 || second.x1 != first.x1 || second.y1 != first.y1 || second.x2 != first.x2 ||
                second.y2 != first.y2) {
                control->foundShadow = 1;
                // A candidate less than 5 mm high is a shadow from its top; of a higher one just
                // the last 5 mm are taken, as the rest may be content joined to it.
                const int32_t five = UniteMm(5, yr);
                control->shadowUpperCoorY =
                    int32_t(first.y2) - int32_t(first.y1) + 1 < five ? first.y1 : int32_t(first.y2) - five;
            }
        }
    }
    calcPaperSizeContentsPutin(control, labels, int32_t(content.m_xres), int32_t(content.m_yres));

    kelvaunite_Image4Coor* cc = control->cornerCoors;
    const bool selected = selection >= 0 && selection < kFormalPaperCount;
    // Gives all papers the same lower edge, so the later choice of a paper does not matter for the
    // height.
    auto setLower = [&](int32_t e) {
        for (int i = 0; i < kFormalPaperCount; ++i)
            cc[i].lowerLeft.y = cc[i].lowerRight.y = e;
    };
    if (shadowPos == 2) {
        if (eraseOn && control->foundShadow != 0) {
            // The new edge lies just above the shadow when the remaining content ends before it,
            // else just below the content. A shadow from row 3000 over content ending at 2500
            // gives 2999 and position 1; content ending at 3100 gives 3101 and position 2.
            const int32_t newMax = second.y2;
            const int32_t E = int32_t(first.y1) > newMax + 1 ? int32_t(first.y1) - 1 : newMax + 1;
            // With a chosen paper the edge may only move up, so the paper is never made longer
            // than its format.
            if (selection == kPaperAuto || (selected && E < cc[selection].lowerLeft.y)) {
                setLower(E);
                control->pastePosition = E == int32_t(first.y1) - 1 ? 1 : 2;
            }
        } else if (tried) {
            // Nothing was erased, so the lowest area is content and the paper ends right below it,
            // at most at the content's last row.
            const int32_t lowest = int32_t(first.y2) + 1;
            const int32_t E = std::min(lowest, content.m_height - 1);
            if ((selection == kPaperAuto || (selected && lowest < cc[selection].lowerLeft.y)) && E > 0) {
                setLower(E);
                control->pastePosition = 2;
            }
        }
        // The configured cut comes off after the shadow handling, whether or not that moved the
        // edge.
        const int32_t cut = getPrivateProfileInt_UNITE(kComposite, "LENGTH_CUT_IMAGE_LOWER_END", 0);
        for (int i = 0; i < kFormalPaperCount; ++i)
            cc[i].lowerLeft.y -= cut, cc[i].lowerRight.y -= cut;
    }
    // Whole bytes across.
    for (int i = 0; i < kFormalPaperCount; ++i) {
        kelvaunite_Image4Coor& e = cc[i];
        // With corners at 0 and 2480 the width is 2481, so w8 is 2488 and d8 is 2480. The wider
        // one is used if it fits in the content, giving a right corner of 2487, else 2479.
        const int32_t w8 = (e.upperRight.x - e.upperLeft.x + 8) / 8 * 8,
                      d8 = (e.upperRight.x - e.upperLeft.x + 1) / 8 * 8;
        // The edge away from the vertical line moves, so the edge at the base point stays in
        // place.
        if (control->basePointPos == kBaseLeft) {
            e.upperRight.x = e.lowerRight.x =
                e.upperLeft.x + w8 < content.m_width ? e.upperLeft.x + w8 - 1 : e.upperLeft.x + d8 - 1;
        } else {
            e.upperLeft.x = e.lowerLeft.x =
                e.upperRight.x - w8 >= 0 ? e.upperRight.x - w8 + 1 : e.upperRight.x - d8 + 1;
        }
    }
    return kUniteOk;
}

// Follows calcPICI without vertical line, correction and rounding: the content spans the full
// width, and its size is derived from the labels at the end.
int32_t calcPICIForSimplex(kelvaunite_ImageControlInf* control, kelvaunite_Image* image,
                           const kelvaunite_FormalPaperInf* table, int32_t selection, void*,
                           int32_t shadowPos) {
    if (control == nullptr || image == nullptr || image->bitmap == nullptr) return kUniteNotServed;
    const CABitmap& side = *image->bitmap;
    const long xr = side.m_xres, yr = side.m_yres;
    CABitmap mono, deskewed;
    if (int32_t err = MeasureSide(control, *image, "BWThresholdS", false, mono, deskewed)) return err;
    const double S = yr / 25.4;
    const int32_t H = deskewed.m_height;
    // A side lower than 176.5 mm loses just 7.5 mm at the bottom. At 300 dpi, 2000 rows give 2000
    // - 87 = 1913 and 3507 rows give 3507 - 197 = 3310.
    control->paperHeightMaxCoor = H - int32_t(S * (H < int32_t(176.5 * S) ? 7.5 : 16.8) - 1);
    kelvaunite_Image target{&deskewed, image->face, 0};
    if (int32_t err = eraseHLine(target, *control)) return err;
    CABitmap content;
    // Starting at column 0 keeps content columns equal to side columns, which
    // cropImageForColorSimplex relies on.
    if (content.copy(deskewed, ::ARECT2{0, control->basePoint.y, deskewed.m_width - 1,
                                        control->paperHeightMaxCoor}) != 0)
        return kUniteNoMemory;
    SetReso(content, deskewed.m_xres, deskewed.m_yres);
    if (selection == kPaperContentSize) {
        WholeContent(control, content);
        return kUniteOk;
    }
    const int32_t labelTop = UniteMm(2, yr), one = UniteMm(1, xr);
    // One millimetre is left out of the labelling at the right edge for face 1 and at the left
    // edge otherwise, so black along that edge does not widen the content.
    const int32_t x1 = image->face == 1 ? 0 : one,
                  x2 = image->face == 1 ? content.m_width - 1 - one : content.m_width - 1;
    CLbl_data labels;
    if (!Label(content, labels, x1, labelTop, x2, content.m_height - 1)) return kUniteNoMemory;
    if (shadowPos == 2 && getPrivateProfileInt_UNITE(kSimplex, "ERASE_SHADOW", 1) != 0 && labels.count > 0) {
        const int64_t f = Lowest(labels, UniteNoiseSize(kSimplex, int32_t(xr)));
        if (f != 0 && int32_t(labels.rects[f].y2) > UniteMm(10, yr) + 1) {
            KELVAIMG view{};
            changeKELVAIMG(&view, content);
            if (eraseShadow(&view, kShadowTop, labels.rects[f].y2) == kUniteNoMemory) return kUniteNoMemory;
            // The labels still describe the pixels before the erasing, and the content size must
            // not include the shadow.
            if (!Label(content, labels, x1, labelTop, x2, content.m_height - 1)) return kUniteNoMemory;
        }
    }
    const UniteContent geometry{content.m_width, content.m_height, int32_t(content.m_xres),
                                int32_t(content.m_yres)};
    return calcContentSize(control, labels, table, geometry);
}

} // namespace qvfw::crop
