// Show-through removal: picks the blank candidate of a sheet's two sides and paints over the print of
// the other side that shows through it, mirrored as seen through the paper.
#include "BlankPage.h"

#include <Binarization.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace blank {

namespace {

using zarn::MarginXY;

// Butterworth low-pass of order 2, run forward and backward.
constexpr double kSmoothB[3] = {0.131106439916626, 0.262212879833252, 0.131106439916626};
// Both coefficient sets sum to about 0.5244, so a constant input keeps its height, and the
// backward run cancels the shift of the forward one. The histogram peak therefore stays at its
// grey level.
constexpr double kSmoothA[3] = {1, -0.747789178258503, 0.272214937925007};

// Working state of one side. The masks hold 0 for dark and 1 for light; q8 and q3 are the mask
// after stain removal at sizes 8 and 3. `black8`, `edge` and `rate` come from q8, `black3` from
// q3, and `peak` is the paper's grey.
struct Side {
    const ZarnImageInfo* image = nullptr;
    int w = 0, h = 0;
    std::vector<uint8_t> mask, q8, q3;
    int peak = 0, black8 = 0, black3 = 0, edge = 0, rate = 0;
};

int CountZeros(const std::vector<uint8_t>& mask) {
    return int(std::count(mask.begin(), mask.end(), uint8_t(0)));
}

// Truncates, so 1234 marks in 100000 pixels give 12; an empty area gives 0 instead of a division
// by zero.
int PerMille(double count, double area) {
    return area > 0 ? int(count / area * 1000) : 0;
}

// Binarises the side and finds its background grey; false when it cannot be binarised.
bool Binarise(Side& s, uint8_t fill) {
    s.w = s.image->width;
    s.h = s.image->height;
    // The pixels are read as w * h consecutive bytes, so the rows must follow each other without
    // padding.
    const size_t n = size_t(s.w) * size_t(s.h);
    // The binariser works on a copy, which leaves the page's own pixels untouched.
    std::vector<uint8_t> grey(n, fill);
    s.mask.assign(n, fill);
    std::copy_n(s.image->data, n, grey.begin());
    int32_t params[zarn::kParamCount] = {0, 0, 0, 5, -5, 0, 0, 0, 5, 4, 0, 1, 0, 10, 50, 50};
    int32_t status[zarn::kStatusCount] = {};
    if (zarn::TBinaryOrientation(grey.data(), s.mask.data(), s.h, s.w, 0, params, 0, status) != 0)
        return false;
    double hist[256] = {}, smooth[256] = {};
    // Counting the light pixels alone keeps print out of the histogram, so its peak is the paper's
    // grey.
    for (size_t i = 0; i < n; ++i)
        if (s.mask[i] == 1) hist[s.image->data[i]] += 1;
    // The unsmoothed histogram stands in when the filter reports an error.
    if (zarn::DigfiltfilterF(hist, smooth, 256, kSmoothA, kSmoothB, 3) != 0) std::copy_n(hist, 256, smooth);
    // On equal heights the lowest grey wins; with no light pixel at all the peak is 0.
    s.peak = int(std::max_element(smooth, smooth + 256) - smooth);
    return true;
}

int RemoveStains(const std::vector<uint8_t>& mask, std::vector<uint8_t>& out, int h, int w, int stain) {
    out.assign(mask.size(), 1);
    return zarn::RemoveStainNew(mask.data(), out.data(), h, w, stain, MarginXY{});
}

} // namespace

// A return of 0 covers both "nothing found" and "painted", so `indicator` must be read to tell
// them apart. With `copy` the result goes to a malloc'd buffer that `out` hands over; without it
// the white page is changed in place and `out` is left alone.
int ShowThroughDelBlankPage(ZarnImageInfo* face, ZarnImageInfo* back, ZarnImageInfo* out, bool copy,
                            int reference, int filterSize, int* indicator) {
    *indicator = 0;
    if (face == nullptr || back == nullptr || face->data == nullptr || back->data == nullptr) return 0;
    // Pages too small for the binariser hold no white page.
    if (face->width <= 8 || face->height <= 8 || back->width <= 8 || back->height <= 8) return 0;
    try {
        Side F, B;
        F.image = face;
        B.image = back;
        // 25.4 / 5.08 is 5, so the border band is about 5 mm wide, e.g. 39 pixels at 200 dpi.
        int g = int(face->resolution / 5.08);
        const int minH = std::min(face->height, back->height), minW = std::min(face->width, back->width);
        // A band of half the page would leave no centre to compare. At a height of 60 pixels, 39
        // >= 30 and the band becomes 15.
        if (g >= minH / 2) g = minH / 4;
        if (g >= minW / 2) g = minW / 4;
        // Marks of one side; false when it is mostly dark or cannot be binarised.
        auto measure = [&](Side& side, uint8_t fill, int number) {
            if (!Binarise(side, fill)) return false;
            RemoveStains(side.mask, side.q8, side.h, side.w, 8);
            side.black8 = CountZeros(side.q8);
            side.edge = Count_Page_Edge_Black(side.q8.data(), g, side.h, side.w);
            side.rate = PerMille(side.black8, double(side.w) * side.h);
            // Over 35 percent dark is a picture or a dark page, and this ends the whole removal,
            // not just this side.
            if (side.rate > 350) {
                BlankPageLog(
                    kLogTrace,
                    "Blank:ShowTH:Judge1 [detect BLKarea] WhitePage[0/1/2]=%d Image%d=BLK AreaSLC=%d Rate=%d",
                    0, number, 350, side.rate);
                return false;
            }
            RemoveStains(side.mask, side.q3, side.h, side.w, 3);
            side.black3 = CountZeros(side.q3);
            return true;
        };
        if (!measure(F, 0, 1) || !measure(B, 205, 2)) return 0;

        // Both counts are divisors below, so a side without marks counts as one.
        F.black8 = std::max(F.black8, 1);
        B.black8 = std::max(B.black8, 1);
        // The 64-bit product matters: above 2147483 dark pixels, times 1000 no longer fits an int.
        const int betaF = int(int64_t(F.black3) * 1000 / F.black8),
                  betaB = int(int64_t(B.black3) * 1000 / B.black8);
        // With over 10 percent dark on both sides and hardly any marks lost between the two stain
        // sizes, both sides carry real content.
        if (F.rate > 100 && B.rate > 100 && (betaF > 950 || betaB > 950)) {
            BlankPageLog(kLogTrace,
                         "Blank:ShowTH:Judge2 [detect Content] WhitePage[0/1/2]=%d AreaSLC=%d{1=%d/2=%d} "
                         "BetaSLC=%d{1=%d/2=%d}",
                         0, 100, F.rate, B.rate, 950, betaF, betaB);
            return 0;
        }
        // Marks in the border band, such as scan shadows, are left out of the comparison. The side
        // with fewer centre marks is the candidate, and a tie goes to the back.
        const int centreF = F.black8 - F.edge, centreB = B.black8 - B.edge;
        const int found = centreF < centreB ? 1 : 2;
        BlankPageLog(kLogTrace,
                     "Blank:ShowTH:Judge3 [              ] WhitePage[0/1/2]=%d AreaSLC=%d{1=%d/2=%d} "
                     "BetaSLC=%d{1=%d/2=%d}",
                     found, 100, F.rate, B.rate, 950, betaF, betaB);
        BlankPageLog(kLogTrace,
                     "Blank:ShowTH:Judge3d[              ] WhitePage[0/1/2]=%d BlackCount All[1=%d/2=%d] "
                     "Center[1=%d/2=%d]",
                     found, F.black8, B.black8, centreF, centreB);
        // P is the presumed white page and T the content page for the rest of the function.
        Side& P = found == 1 ? F : B;
        Side& T = found == 1 ? B : F;
        const uint8_t fill = uint8_t(P.peak);
        BlankPageLog(kLogTrace, "Blank:ShowTH [MaxXp B:%d F:%d]", F.peak, B.peak);

        // Spread the content page's print.
        const int e1 = int(std::floor(14.0 * filterSize / 100.0 * reference / 200.0 + 0.5));
        // Dark is 0, so eroding the mask spreads the print. Show-through is blurred and the sides
        // may be slightly shifted, hence the wide reach: e1 is 14 for a filterSize of 100 and a
        // reference of 200.
        std::vector<uint8_t> D(T.q3.size(), 1);
        zarn::imageErodeFIpp(T.q3.data(), D.data(), T.h, T.w, e1);
        const int bk = CountZeros(D);
        const double areaT = double(T.w) * T.h;
        const int rate = PerMille(bk, areaT), base = PerMille(T.black3, areaT);
        const int ratio = base < 1 ? 0 : int(double(rate) / base * 100);
        // Once spread print covers over three quarters of the page, almost any mark would overlap
        // it and the overlap would prove nothing.
        const int slc = int(std::floor(0.75 * areaT));
        if (bk > slc) {
            BlankPageLog(kLogTrace,
                         "Blank:ShowTH:Judge4 [NotBleedTrough] Detect F:BG_Texture Slc=%d BK=%d Rate=%d/1000 "
                         "BK0=(%d/1000) RR[%d/100]",
                         slc, bk, rate, base, ratio);
            return 0;
        }
        BlankPageLog(kLogTrace,
                     "Blank:ShowTH:Judge4 [   BleedTrough] Front DilateRate BK Slc=%d BK=%d Rate=%d/1000 "
                     "BK0=(%d/1000) RR[%d/100]",
                     slc, bk, rate, base, ratio);

        // Overlap of the white page's marks with the mirrored content.
        BlankPageLog(kLogTrace, "Blank:ShowTH W&H [Content/Blank/Lap] W: %d/%d/%d H: %d/%d/%d]", T.w, P.w,
                     minW, T.h, P.h, minH);
        // The shared window is centred in both pages. With widths 1000 for T and 980 for P, xT is
        // 10 and xP is 0.
        const int xT = std::max(0, (T.w - minW) / 2), yT = std::max(0, (T.h - minH) / 2);
        const int xP = std::max(0, (P.w - minW) / 2), yP = std::max(0, (P.h - minH) / 2);
        BlankPageLog(kLogTrace, "Blank:ShowTH Offset [Content/Blank] X: %d/%d Y: %d/%d]", xT, xP, yT, yP);
        std::vector<uint8_t> O(size_t(minW) * size_t(minH), 1);
        // Columns of T run backwards because its print is seen through the paper: in the example
        // above u = 0 reads column 989 and u = 979 reads column 10.
        for (int v = 0; v < minH; ++v)
            for (int u = 0; u < minW; ++u)
                if (P.q3[size_t(yP + v) * P.w + xP + u] == 0 &&
                    D[size_t(yT + v) * T.w + xT + minW - 1 - u] == 0)
                    O[size_t(v) * minW + u] = 0;
        const int lap = CountZeros(O);
        // At least 30 percent of the white page's marks must lie on spread print, e.g. 300 of
        // 1000. A page without marks has 0 against 0, so it passes and is reported with nothing to
        // paint.
        const int slc2 = int(std::floor(0.3 * P.black3));
        const int lapRate = P.black3 < 1 ? 0 : PerMille(lap, P.black3);
        if (lap < slc2) {
            BlankPageLog(
                kLogTrace,
                "Blank:ShowTH:Judge5 [NotBleedTrough] WhitePage[0/1/2]=%d Slc=%d Lap=%d Rate=%d/1000", 0,
                slc2, lap, lapRate);
            return 0;
        }
        BlankPageLog(kLogTrace,
                     "Blank:ShowTH:Judge5 [   BleedTrough] WhitePage[0/1/2]=%d Slc=%d Lap=%d Rate=%d/1000",
                     found, slc2, lap, lapRate);
        const int e2 = int(std::floor(10.0 * filterSize / 100.0 * reference / 200.0 + 0.5));
        // The overlap is spread once more so that the soft rims of the marks are painted too; e2
        // is 10 where e1 is 14.
        std::vector<uint8_t> E2(O.size(), 1);
        zarn::imageErodeFIpp(O.data(), E2.data(), minH, minW, e2);

        const ZarnImageInfo& white = *P.image;
        uint8_t* target = white.data;
        if (copy) {
            const size_t n = size_t(P.w) * size_t(P.h);
            // Taken after the last vector is built, so a bad_alloc from one of them cannot leak
            // it.
            uint8_t* pixels = static_cast<uint8_t*>(std::malloc(n));
            if (pixels == nullptr) return -1;
            std::copy_n(white.data, n, pixels);
            *out = white;
            // The other fields were copied from the white page; its pointer must be replaced or
            // `out` would share its pixels.
            out->data = pixels;
            target = pixels;
        }
        // Painting stays inside the shared window and uses the paper's own grey, so the spots
        // blend in.
        for (int v = 0; v < minH; ++v)
            for (int u = 0; u < minW; ++u)
                if (E2[size_t(v) * minW + u] == 0) target[size_t(yP + v) * P.w + xP + u] = fill;
        *indicator = found;
        return 0;
    } catch (const std::bad_alloc&) {
        *indicator = 0;
        // The vectors are built before any pixel is painted, so the input pages are unchanged
        // here.
        return -1;
    }
}

} // namespace blank
