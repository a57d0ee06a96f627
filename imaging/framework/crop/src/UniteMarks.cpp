/*
 * Finds the printed marks of a carrier sheet: where the sheet starts in the scan, its horizontal
 * line, its skew, and the base point given by the horizontal and vertical lines. The offset
 * searches work on grey or colour pixels, the others on 1-bit images. Where a line's shape
 * matters, only the widest connected black component is kept, in a copy. calcInsideYCoorBlackHLine
 * must run before calcXCoorBlackVLine, which places its search strip by the basePoint.y already in
 * the control record.
 */
#include "UniteMarks.h"

#include "CarrierSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace qvfw::crop {

namespace {

int32_t LogMode() {
    return getPrivateProfileInt_UNITE("COMMON", "LOG_MODE", 0);
}

// Bytes of a pixel that take part in a comparison: all of a grey or 24-bit pixel, the last three of a
// 32-bit one.
bool Channels(int32_t depth, int& first, int& count, int& step) {
    switch (depth) {
    case 8:
        first = 0, count = 1, step = 1;
        return true;
    case 24:
        first = 0, count = 3, step = 3;
        return true;
    case 32:
        first = 1, count = 3, step = 4;
        return true;
    default:
        return false;
    }
}

// The first row among the first `rows` with two pixels two apart differing by more than 50 in a
// channel, or -1.
int32_t FirstContrastRow(const KELVAIMG* img, int32_t rows) {
    int first = 0, count = 0, step = 0;
    if (img == nullptr || img->pData == nullptr || !Channels(img->nDepth, first, count, step)) return -1;
    // An image with fewer rows than asked for is not searched at all and counts as having no
    // contrast.
    if (img->nHeight < rows) return -1;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = img->pData + size_t(y) * size_t(img->nLineBytes);
        // Comparing pixels two apart also catches a soft edge: 200, 170, 140 has steps of only 30,
        // but the outer two differ by 60 and pass the limit of 50.
        for (int32_t k = 0; k + 2 < img->nWidth; ++k) {
            const uint8_t* a = row + size_t(k) * step + first;
            const uint8_t* b = a + 2 * step;
            for (int c = 0; c < count; ++c)
                if (std::abs(int(a[c]) - int(b[c])) > 50) return y;
        }
    }
    return -1;
}

// A copy of `src` in which every labelled component but the widest is whitened; false on a failure.
bool KeepWidest(const CABitmap& src, const ::ARECT2& area, CABitmap& copy) {
    CLbl_data labels;
    if (lbl_main2(src, &labels, area) < 0) return false;
    if (copy.duplicate(src) < 0) return false;
    int64_t widest = 0;
    // Component numbers start at 1, so widest = 0 means none chosen yet. The comparison is strict,
    // and of equally wide components the first is kept.
    for (int64_t k = 1; k <= labels.count; ++k)
        if (widest == 0 ||
            labels.rects[k].x2 - labels.rects[k].x1 > labels.rects[widest].x2 - labels.rects[widest].x1)
            widest = k;
    for (int64_t k = 1; k <= labels.count; ++k) {
        if (k == widest) continue;
        // A component is whitened by its whole rectangle, not pixel by pixel.
        const KRECT& r = labels.rects[k];
        copy.clear(::ARECT2{r.x1, r.y1, r.x2, r.y2});
    }
    return true;
}

} // namespace

// Offset 0 stands both for contrast in the very first row and for none within 15 mm, and the
// return code does not tell them apart.
int32_t calcCarrierSheetOffset(int32_t* outOffset, const KELVAIMG* band) {
    const int32_t row = band == nullptr ? -1 : FirstContrastRow(band, UniteMm(15, band->nXReso));
    *outOffset = std::max(row, 0);
    return kUniteOk;
}

// Searches 15 mm plus the shift and reports the row relative to the shift. At 300 dpi a shift of 2
// mm is 23 rows and the search covers 200, so contrast at row 100 gives 77. A row at or above the
// shift gives 0.
int32_t calcCarrierSheetOffsetForEScan(int32_t* outOffset, const KELVAIMG* img, double shiftMm) {
    *outOffset = 0;
    if (img == nullptr || (img->nDepth != 24 && img->nDepth != 32)) return kUniteOk;
    const int32_t row = FirstContrastRow(img, int32_t((15 + shiftMm) * img->nXReso / 25.4));
    const int32_t shift = int32_t(shiftMm * img->nXReso / 25.4);
    if (row > shift) *outOffset = row - shift;
    return kUniteOk;
}

// Looks for the line between 6 mm above and 27 mm below the sheet's offset, clamped to the band.
// The result is a row of the band itself, not relative to the offset.
int32_t calcBlackHLineOffset(const CABitmap& band, int32_t offset, int32_t* outLineTop) {
    if (outLineTop == nullptr || band.m_depth != 1) return kUniteNotServed;
    const ::ARECT2 area{0, std::max(0, offset - UniteMm(6, band.m_yres)), band.m_width - 1,
                        std::min(band.m_height - 1, offset + UniteMm(27, band.m_yres))};
    CABitmap copy;
    if (!KeepWidest(band, area, copy)) return kUniteNoMemory;
    // 15 mm at either side are left out of the measurement, and the scan down each column starts 6
    // mm below the offset, so black above that is passed over.
    const int32_t g = UniteMm(15, band.m_xres);
    const int32_t start = std::max(0, offset + UniteMm(6, band.m_yres));
    int64_t sum = 0, columns = 0;
    for (int32_t x = g - 1; x <= band.m_width - g - 1; ++x, ++columns) {
        for (int32_t y = start; y < copy.m_height; ++y)
            if (MonoBit(copy, x, y)) {
                sum += y;
                break;
            }
    }
    *outLineTop = band.m_width - 2 * g <= 0 || columns == 0 ? 0 : int32_t(sum / columns);
    if (LogMode() >= 2) copy.write_file("plotImage.bmp");
    return kUniteOk;
}

// Samples the lower edge of the widest component at up to ten columns and takes the angle, in
// degrees, between two samples far apart. It returns 1 and leaves *outSkew untouched when the
// samples do not form a usable line.
int32_t calcCarrierSheetSkew(double* outSkew, const CABitmap& image) {
    CABitmap copy;
    if (!KeepWidest(image, image.whole(), copy)) return kUniteNoMemory;
    const int32_t w = copy.m_width, h = copy.m_height;
    int32_t left = -1, right = -1;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
            if (MonoBit(copy, x, y)) {
                if (left < 0) left = x;
                right = x;
                break;
            }
    // Without any black the whole width is taken; no samples are then found and the function
    // returns 1.
    if (left < 0) left = 0, right = w - 1;

    // A top row that is black over more than a short run is trimmed from the side its black is
    // farther from.
    const double enough = double(image.m_xres) * 0.02 - 1;
    int32_t firstBlack = -1, lastBlack = -1, count = 0;
    for (int32_t x = left; x <= right && h > 0; ++x) {
        if (!MonoBit(copy, x, 0)) continue;
        if (firstBlack < 0) firstBlack = x;
        // At 300 dpi enough is 5, so the sixth black pixel in the top row starts the trimming.
        // Fewer are ignored.
        if (++count > enough) {
            for (int32_t r = right; r >= left; --r)
                if (MonoBit(copy, r, 0)) {
                    lastBlack = r;
                    break;
                }
            // The black in the top row lies nearer to one end, and that end is moved past it. With
            // left 0, right 1000 and black from 0 to 100, dl is 0 and dr is 900, so left becomes
            // 100. Equal distances change nothing.
            const int32_t span = right - left;
            const int32_t dl = firstBlack >= 0 ? firstBlack - left : span;
            const int32_t dr = lastBlack >= 0 ? right - lastBlack : span;
            if (dl < dr)
                left = lastBlack;
            else if (dl > dr)
                right = firstBlack;
            break;
        }
    }
    if (right - left < 10) return 1;

    struct Sample {
        int32_t x, y;
    };
    std::vector<Sample> samples;
    // The span divided by 10, rounded up, so there are never more than ten columns: a span of 1001
    // gives step 101 and columns at 0 to 909. The span is at least 10 here, so the step cannot be
    // 0.
    const uint32_t step = uint32_t(right - left + 9) / 10;
    for (int32_t x = left; x < right; x += int32_t(step)) {
        for (int32_t y = 0; y < h; ++y) {
            if (!MonoBit(copy, x, y)) continue;
            // Takes the last row of the first black run in the column. The test for the bottom row
            // comes first, so the row below the image is never read.
            if (y == h - 1 || MonoBit(copy, x, y + 1)) {
                samples.push_back({x, y});
                break;
            }
        }
    }
    const size_t n = samples.size();
    if (n < 2 || n > 11) return 1;
    std::vector<double> angle(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
        angle[i] =
            std::atan2(double(samples[i + 1].y - samples[i].y), double(samples[i + 1].x - samples[i].x)) *
            180 / M_PI;
    const int32_t tolerance = getPrivateProfileInt_UNITE("KELVAUNITE_CALC_CS_SKEW", "ADMIT_ERROR_PIXCEL",
                                                         image.m_yres < 300 ? 5 : 3);
    // A slope that changes sign is accepted as noise while the second step stays within the
    // tolerance. Rows 100, 104, 98 turn back by 6, which exceeds the default of 5 used below 300
    // dpi, so the line is rejected.
    for (size_t i = 0; i + 2 < n; ++i)
        if (angle[i] * angle[i + 1] < 0 && std::abs(samples[i + 1].y - samples[i + 2].y) > tolerance)
            return 1;
    *outSkew = std::atan2(double(samples[n - 2].y - samples[0].y), double(samples[n - 2].x - samples[0].x)) *
               180 / M_PI;
    return kUniteOk;
}

// Finds the horizontal line as the row where black rises most sharply, and sets basePoint.y 4 mm
// below it.
int32_t calcInsideYCoorBlackHLine(kelvaunite_ImageControlInf* control, const kelvaunite_Image& image,
                                  Coor upperLeft, Coor lowerRight, bool booklet) {
    const CABitmap& b = *image.bitmap;
    if (b.m_depth != 1) return kUniteWrongDepth;
    CABitmap area;
    if (area.copy(b, ::ARECT2{upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y}) < 0)
        return kUniteNoMemory;
    const int32_t rows = area.m_height;
    std::vector<unsigned long> count(size_t(std::max(rows, 0)));
    for (int32_t y = 0; y < rows; ++y)
        count[size_t(y)] = area.CountBit(::ARECT2{0, y, area.m_width - 1, y});
    // A row belongs to the line only if its black adds up to 151.9 mm, or 105 mm for a booklet:
    // 1794 pixels at 300 dpi for the former.
    const unsigned long threshold = (unsigned long)(double(b.m_xres) / 25.4 * (booklet ? 105 : 151.9));
    bool reached = false;
    int32_t chosen = 0;
    long best = 0;
    // Starts at 1 because each row is compared with the one above. Inside a thick line the count
    // hardly grows, so the largest jump marks its top, and of equal jumps the first wins.
    for (int32_t j = 1; j < rows; ++j) {
        if (count[size_t(j)] < threshold) continue;
        reached = true;
        const long jump = long(count[size_t(j)]) - long(count[size_t(j - 1)]);
        if (jump > best) best = jump, chosen = j;
    }
    if (!reached) return kUniteMarkNotFound;
    // chosen counts from the top of the cut-out area, so upperLeft.y is added to return to the
    // coordinates of the whole image.
    control->basePoint.y = upperLeft.y + chosen + UniteMm(4, b.m_yres);
    return kUniteOk;
}

// First decides which side the vertical line is on, then follows it down the rows. control is
// changed only when the line is found.
int32_t calcXCoorBlackVLine(kelvaunite_ImageControlInf* control, const kelvaunite_Image& image) {
    const CABitmap& b = *image.bitmap;
    if (b.m_depth != 1) return kUniteWrongDepth;
    const int32_t w = b.m_width, h = b.m_height;
    // basePoint.y lies 4 mm below the horizontal line, so this strip covers the 3 mm from just
    // above that line down to it. The side with more black within 40 mm of its edge has the
    // vertical line.
    const int32_t stripTop = std::max(0, control->basePoint.y - UniteMm(7, b.m_yres));
    const int32_t stripBottom = std::min(h - 1, control->basePoint.y - UniteMm(4, b.m_yres));
    const int32_t reach = UniteMm(5, b.m_xres) + UniteMm(35, b.m_xres);
    unsigned long leftBlack = 0, rightBlack = 0;
    if (stripTop <= stripBottom) {
        leftBlack = b.CountBit(::ARECT2{0, stripTop, std::min(reach, w - 1), stripBottom});
        rightBlack = b.CountBit(::ARECT2{std::max(0, w - 1 - reach), stripTop, w - 1, stripBottom});
    }
    // Equal counts, including none on both sides or a strip outside the image, leave the side
    // undecided.
    if (leftBlack == rightBlack) return kUniteMarkNotFound;
    const bool left = leftBlack > rightBlack;

    // A run counts as the vertical line when it lies within 35 mm of the edge, is at least 3 mm
    // long and stays below 7 mm. This shuts out thin specks and wide black areas.
    const int32_t zone = UniteMm(35, b.m_xres), shortest = UniteMm(3, b.m_xres),
                  tooLong = UniteMm(7, b.m_xres);
    const int32_t lastRow = std::min(h - 1, int32_t(32.5 * b.m_yres / 25.4) - 2);
    const int32_t needed = UniteMm(6, b.m_yres);
    std::vector<int32_t> columns;
    for (int32_t y = 0; y <= lastRow; ++y) {
        int32_t found = -1;
        if (left) {
            for (int32_t x = 0; x < zone - 1 && found < 0; ++x) {
                if (!MonoBit(b, x, y)) continue;
                int32_t e = x;
                while (e + 1 < w && MonoBit(b, e + 1, y))
                    ++e;
                const int32_t len = e - x + 1;
                if (e < zone - 1 && len >= shortest && len + 1 < tooLong) found = x;
                x = e;
            }
        } else {
            const int32_t end = w - 1 - zone;
            // The search from the right starts 1 mm inside the image, so black in the outermost
            // columns alone does not start a run. found is the run's outer end here too.
            for (int32_t x = w - 1 - UniteMm(1, b.m_xres); x > end && found < 0; --x) {
                if (!MonoBit(b, x, y)) continue;
                int32_t s = x;
                while (s - 1 >= 0 && MonoBit(b, s - 1, y))
                    --s;
                const int32_t len = x - s + 1;
                if (s > end && len >= shortest && len + 1 < tooLong) found = x;
                x = s;
            }
        }
        // One row without a fitting run starts the count again, so the line must show in more than
        // 6 mm of consecutive rows.
        if (found < 0) {
            columns.clear();
            continue;
        }
        columns.push_back(found);
        if (int32_t(columns.size()) > needed) {
            long sum = 0;
            for (int32_t c : columns)
                sum += c;
            const int32_t mean = int32_t(sum / long(columns.size()));
            // The averaged outer edge is moved one pixel inwards: a mean of 120 gives 121 on the
            // left and 119 on the right.
            if (left) {
                control->basePoint.x = mean < -1 ? 0 : mean + 1;
                control->basePointPos = kBaseLeft;
            } else {
                control->basePoint.x = mean > w ? w - 1 : mean - 1;
                control->basePointPos = kBaseRight;
            }
            return kUniteOk;
        }
    }
    return kUniteMarkNotFound;
}

} // namespace qvfw::crop
