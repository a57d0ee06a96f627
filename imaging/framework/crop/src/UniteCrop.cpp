/*
 * Applies the geometry held in a control record to pixels: it whitens the printed header on a
 * 1-bit side and cuts the paper or content rectangle out of a scanned side. For the whitening,
 * eraseHLine works out for each column how far down to clear, and pasteWhiteColorForMONO then
 * clears it. Both crops turn the side through TurnSide first, so the base point and corners they
 * read must refer to the turned side. Each crop disposes the holder TurnSide hands back, and does
 * so after its copy because the turned pixels belong to that holder.
 */
#include "UniteCrop.h"

#include "ImageLibs.h"
#include "Internal.h"
#include "UniteRotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace qvfw::crop {

namespace {

constexpr int32_t kTurnRefused = -1003;

// The side turned by -skew degrees onto its turned bounding box: through the primitive library when it
// is loaded, else through the framework's own turn. On success *holder owns target's pixels.
int32_t TurnSide(const KELVAIMG& side, double skew, ABITMAP* target, QVIMG** holder) {
    *holder = nullptr;
    // Absolute values make the box right for either sign of the skew. A 1000 x 500 side at 2
    // degrees gives int(999.39 + 17.45) = 1016 by int(34.90 + 499.70) = 534.
    const double rad = skew * std::numbers::pi / 180.0;
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    const int32_t w = side.nWidth, h = side.nHeight;
    *target = ABITMAP{nullptr, 0, uint8_t(side.nDepth), 0, int32_t(c * w + s * h), int32_t(s * w + c * h), 0};
    // Rows are padded to 4 bytes: 1017 pixels at 24 bits need 3051 bytes and get 3052.
    target->rowbytes = (target->width * side.nDepth + 31) / 32 * 4;
    target->size = int64_t(target->rowbytes) * target->height;
    ABITMAP source{side.pData, int64_t(side.nLineBytes) * h, uint8_t(side.nDepth), 0, w, h, side.nLineBytes};
    // The two turns take the angle with opposite signs for the same direction, so the signs must
    // be changed together or not at all.
    const OSErr err = g_pIPPDylib != nullptr ? qvfw::ipplibRotateImage(target, &source, holder, -skew)
                                             : iplRotateImage(target, &source, skew, true, holder);
    // A turn without an error code but without a holder or pixels counts as failed too. The holder
    // is disposed here, so a caller has nothing to free after a failure.
    if (err != 0 || *holder == nullptr || target->data == nullptr) {
        if (*holder != nullptr) qvfw::DisposeQVIMG(*holder);
        *holder = nullptr;
        return kTurnRefused;
    }
    return kUniteOk;
}

} // namespace

// Zeroes both rows of each column; a negative count gives empty vectors. Running out of memory is
// turned into a return code and leaves both vectors empty.
int32_t init_eraseHLineInf(eraseHLineInf* info, int32_t columns) {
    try {
        info->start.assign(size_t(std::max(columns, 0)), 0);
        info->end.assign(size_t(std::max(columns, 0)), 0);
    } catch (const std::bad_alloc&) {
        info->start.clear();
        info->end.clear();
        return kUniteNoMemory;
    }
    return kUniteOk;
}

int32_t pasteWhiteColorForMONO(CABitmap& image, const eraseHLineInf& info) {
    // Columns and rows are clipped to the image, so the info may be wider or reach lower than the
    // bitmap.
    const int32_t columns = std::min<int32_t>(image.m_width, int32_t(info.start.size()));
    for (int32_t x = 0; x < columns; ++x) {
        const int32_t s = std::max(0, info.start[size_t(x)]);
        const int32_t e = std::min(image.m_height - 1, info.end[size_t(x)]);
        // The leftmost pixel is the top bit: column 10 lies in byte 1, and its mask is ~0x20 =
        // 0xDF.
        const uint8_t keep = uint8_t(~(0x80u >> (x & 7)));
        for (int32_t y = s; y <= e; ++y)
            image.m_data[size_t(y) * size_t(image.m_rowbytes) + size_t(x >> 3)] &= keep;
    }
    return kUniteOk;
}

// Finds the line from the black count of each band row, then follows it column by column, so a
// line that is slanted or uneven is still whitened down to its own lower edge.
int32_t eraseHLine(kelvaunite_Image& image, kelvaunite_ImageControlInf control) {
    if (image.bitmap == nullptr || image.bitmap->m_depth != 1) return kUniteNotServed;
    const bool unite = control.kindOfProc == kProcUnite;
    if (!unite && control.kindOfProc != kProcSimplex) return kUniteNotServed;
    if (unite && control.basePointPos != kBaseLeft && control.basePointPos != kBaseRight)
        return kUniteNotServed;
    CABitmap& side = *image.bitmap;
    const long xr = side.m_xres, yr = side.m_yres;
    // Rows found in the band count from this top and are shifted back to side rows before the
    // whitening.
    const int32_t top = std::max(0, control.basePoint.y - UniteMm(12, yr));
    const int32_t bottom = std::min(side.m_height - 1, UniteMm(51, yr));
    CABitmap band;
    if (top > bottom || band.copy(side, ::ARECT2{0, top, side.m_width - 1, bottom}) < 0)
        return kUniteNoMemory;
    const int32_t W = band.m_width, H = band.m_height;
    std::vector<unsigned long> count(static_cast<size_t>(H));
    for (int32_t y = 0; y < H; ++y)
        count[size_t(y)] = band.CountBit(::ARECT2{0, y, W - 1, y});

    // The first row that is at least 40% black marks where the dense part begins.
    int32_t j0 = -1;
    for (int32_t y = 0; y < H && j0 < 0; ++y)
        if (double(count[size_t(y)]) >= 0.4 * W) j0 = y;
    if (j0 < 0) return kUniteWrongDepth;
    // A fuller row must follow further down; of equally full rows the upper one is kept. Without
    // one there is no line to erase.
    int32_t m = -1;
    for (int32_t y = j0; y < H; ++y)
        if (count[size_t(y)] > count[size_t(j0)] && (m < 0 || count[size_t(y)] > count[size_t(m)])) m = y;
    if (m < 0) return kUniteWrongDepth;
    // The emptiest row between the two separates them, and the column search starts just below it
    // so that it does not catch what is printed above.
    int32_t o = j0;
    for (int32_t y = j0; y < m; ++y)
        if (count[size_t(y)] < count[size_t(o)]) o = y;
    const int32_t S = o + UniteMm(0.5, yr);

    eraseHLineInf info;
    if (init_eraseHLineInf(&info, W) != 0) return kUniteNoMemory;
    const int32_t thin = UniteMm(3, yr), thick = UniteMm(6, yr), into = UniteMm(4, yr),
                  zone = UniteMm(14, xr);
    const bool leftZone = !unite || control.basePointPos == kBaseLeft;
    const bool rightZone = !unite || control.basePointPos == kBaseRight;
    // The last column is not searched. It keeps end 0, as does a column without a line, and is
    // therefore whitened just down to the band's top row.
    for (int32_t x = 0; x + 1 < W; ++x) {
        int32_t y = S;
        while (y < H) {
            while (y < H && !MonoBit(band, x, y))
                ++y;
            if (y >= H) break;
            const int32_t l = y;
            int32_t e = l;
            while (e + 1 < H && MonoBit(band, x, e + 1))
                ++e;
            if (e == H - 1) break; // a run down to the band's end is no line
            const int32_t h = e - l + 1;
            if (h < thin) {
                // Fewer rows remain than the thinnest line needs, so the search of this column can
                // stop.
                if (H - 1 - e < thin) break;
                y = e + 1;
                continue;
            }
            const bool inZone = (leftZone && x <= zone) || (rightZone && x >= W - zone);
            // A run thicker than a line has probably merged with content below, so only its first
            // 4 mm go. Near the vertical line's side the whole run is removed whatever its
            // thickness.
            info.end[size_t(x)] = h - 1 < thick || inZone ? e : l + into;
            break;
        }
    }
    for (int32_t x = 0; x < W; ++x) {
        info.start[size_t(x)] = 0;
        info.end[size_t(x)] += top;
    }
    return pasteWhiteColorForMONO(side, info);
}

int32_t cropImageForColor(CABitmap& page, KELVAIMG side, kelvaunite_ImageControlInf control, int32_t number) {
    // Rows are copied byte for byte without conversion, hence the equal depths.
    if ((page.m_depth != 24 && page.m_depth != 32) || page.m_depth != side.nDepth) return kUniteNotServed;
    const int32_t pos = control.basePointPos;
    if (pos != kBaseLeft && pos != kBaseRight) return kUniteNotServed;
    if (number < 0 || number >= kFormalPaperCount) return kUniteNotServed;
    ABITMAP turned{};
    QVIMG* holder = nullptr;
    if (TurnSide(side, control.carrierSheetSkew, &turned, &holder) != 0) return kTurnRefused;
    const kelvaunite_Image4Coor& e = control.cornerCoors[number];
    const int32_t X = control.basePoint.x, Y = control.basePoint.y, o = control.markYCopyOffset;
    int32_t x0, x1, y1;
    // The base point is the paper's upper corner on the side of the vertical line, and the paper
    // extends away from it. At the left, X = 100 with corners at 0 and 799 gives columns 100 to
    // 899.
    if (pos == kBaseLeft) {
        x0 = std::max(0, X);
        x1 = std::min(X + e.upperRight.x - e.upperLeft.x, turned.width - 1);
        y1 = std::min(Y + e.lowerLeft.y - e.upperLeft.y, turned.height - 1);
    } else {
        x0 = std::max(0, X - e.upperRight.x + e.upperLeft.x);
        x1 = std::min(X, turned.width - 1);
        y1 = std::min(Y + e.lowerRight.y - e.upperRight.y, turned.height - 1);
    }
    // The offset moves the first copied row but not the last, so a positive one shortens the copy
    // from above.
    const int32_t y0 = std::max(0, Y + o);
    const int bpp = page.m_depth / 8;
    // Never more than the page row holds.
    const int32_t bytes = std::min((x1 - x0 + 1) * bpp, page.m_rowbytes);
    // A rectangle wholly outside the turned side gives no bytes or no rows; the page then stays as
    // it was and the result is still success.
    for (int32_t y = y0; bytes > 0 && y <= y1 && y - y0 < page.m_height; ++y) {
        const uint8_t* s = turned.data + size_t(y) * size_t(turned.rowbytes) + size_t(x0) * bpp;
        uint8_t* d = page.row(y - y0) + (pos == kBaseLeft ? page.m_rowbytes - bytes : 0);
        std::memcpy(d, s, size_t(bytes));
    }
    qvfw::DisposeQVIMG(holder);
    return kUniteOk;
}

int32_t cropImageForColorSimplex(CABitmap& page, const KELVAIMG* side, kelvaunite_ImageControlInf control,
                                 void*) {
    ABITMAP turned{};
    QVIMG* holder = nullptr;
    if (TurnSide(*side, control.carrierSheetSkew + control.contentSkew, &turned, &holder) != 0)
        return kTurnRefused;
    CABitmap view;
    view.set(turned);
    const kelvaunite_Image4Coor& e = control.cornerCoors[0];
    // Corner rows count from the base point, but corner columns are already side columns, because
    // calcPICIForSimplex cuts its content from column 0.
    const int32_t Y = control.basePoint.y;
    const int err =
        page.copy(view, ::ARECT2{e.upperLeft.x, Y + e.upperLeft.y, e.lowerRight.x, Y + e.lowerRight.y});
    qvfw::DisposeQVIMG(holder);
    if (err != 0) return kUniteNoMemory;
    page.m_xres = side->nXReso;
    page.m_yres = side->nYReso;
    return kUniteOk;
}

} // namespace qvfw::crop
