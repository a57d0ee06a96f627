/*
 * Makes the output page of one pass from the two sides of a carrier sheet. QvSvcUniteImages stores
 * the requested paper size in shared state, then QDUniteImages checks the arguments and converts
 * both images for kelvaunite_processCarrierSheetImage. That function chooses by size property,
 * joinSides and pass between joining both halves on one white canvas and centring one side's
 * content on a page. Both paths measure the sides, choose a paper size and then crop, in that
 * order, because each step reads the control records the earlier ones filled. The malloc'd result
 * is copied into a new QVIMG and freed.
 */
#include "UniteImages.h"

#include "CarrierSheet.h"
#include "Crop.h"
#include "ImageLibs.h"
#include "Internal.h"
#include "UniteCrop.h"
#include "UniteDrivers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qvfw::crop {

namespace {

// A small carrier sheet is never joined; its content is cut for both length classes.
constexpr int32_t g_A6CS_mode = 1;
// A bit mask read by kelvaunite_getSimplexImage: bit 0 switches the content cut on for sheet class
// 2, bit 1 for the other classes. The value 3 sets both.
constexpr int32_t g_ContentCutMode = 3;
constexpr int32_t kNoImage = -1; // internal: code 0 without an image
constexpr int32_t kLetter = 1033;

// Rounds up to a multiple of 8 for v of 0 or more: 1001 gives 1008, and 1000 stays 1000.
int32_t RoundUp8(int32_t v) {
    return (v + 7) / 8 * 8;
}

// The side's pixels as a bitmap the drivers read; it does not own them.
struct SideRecord {
    CABitmap bitmap;
    kelvaunite_Image image{};
    kelvaunite_ImageControlInf control{};
    bool inited = false;
    SideRecord(const KELVAIMG& img, int32_t face) {
        // image points at this record's own bitmap member, so the bitmap must be set up first and
        // the record must stay where it is. That is also why copying is deleted.
        changeCABitmap(&bitmap, img);
        image = kelvaunite_Image{&bitmap, face, 0};
    }
    int32_t init(int32_t kind) {
        // Set before the call, so the destructor also releases a control record whose
        // initialisation failed part way.
        inited = true;
        return init_kelvaunite_ImageControlInf(&control, kind);
    }
    ~SideRecord() {
        if (inited) free_kelvaunite_ImageControlInf(&control);
    }
    SideRecord(const SideRecord&) = delete;
    SideRecord& operator=(const SideRecord&) = delete;
};

// A white canvas of w x h pixels of the depth in a buffer of `bytes` bytes (at least its rows).
uint8_t* WhiteBuffer(size_t bytes) {
    // At least one byte is requested, because malloc(0) may return null and would then look like a
    // lack of memory. The caller releases the buffer with std::free.
    auto* p = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1)));
    if (p != nullptr) std::memset(p, 0xFF, bytes);
    return p;
}

// Fills the result record around pixels without copying them. The end coordinates are inclusive (w
// - 1, h - 1), and QDUniteImages adds 1 again when it builds its rectangle.
void Describe(KELVAIMG* result, uint8_t* pixels, int32_t w, int32_t h, int32_t depth, int32_t rowBytes,
              long xr, long yr) {
    *result = KELVAIMG{pixels,       depth,       depth == 32 ? 0 : 1, w, h, rowBytes,
                       rowBytes * h, int32_t(xr), int32_t(yr),         0, 0, w - 1,
                       h - 1};
}

// The plain difference of the two rows, without the + 1 that the simplex path uses. It reads only
// the left corners, so a slanted bottom edge is measured at its left end.
int32_t ContentHeight(const kelvaunite_Image4Coor& e) {
    return e.lowerLeft.y - e.upperLeft.y;
}

// Whether the back shows nothing below the header and above the bottom margin: 1 blank, 0 not, or the
// judgement's code.
int32_t BackIsBlank(const KELVAIMG& back) {
    const int32_t r = back.nYReso;
    // The tested area spans the full width, from 45 mm below the top to 40.3 mm above the bottom,
    // so marks and text outside it do not affect the answer.
    const ::ARECT2 area{0, UniteMm(45.00, r), back.nWidth - 1, back.nHeight - UniteMm(40.30, r) - 1};
    CABitmap grey;
    // Any failure of the grey conversion is reported as kUniteNoMemory, which the caller tests for
    // separately from the judgement's own codes.
    if (UniteGrey(back, area, &grey) != 0) return kUniteNoMemory;
    KELVAIMG view{};
    changeKELVAIMG(&view, grey);
    const int32_t level = 0;
    return KelvaJugWhitePaper(&view, &level, nullptr);
}

} // namespace

// Numbers in the gaps between the ranges, such as 24 to 29, give -1, and QDUniteImages refuses
// them as a parameter error. Type 21 gives mode 1 and type 31 gives mode 2.
int32_t UniteModeOf(int32_t t) {
    if ((t >= 0 && t <= 2) || (t >= 10 && t <= 19) || t == 32 || t == 33 || (t >= 50 && t <= 52)) return 0;
    if (t >= 20 && t <= 23) return 1;
    if (t == 30 || t == 31) return 2;
    return -1;
}

// Each axis is handled by itself, so content may be cut in height and centred in width. The canvas
// must have the content's depth, since the pixel size is taken from the content alone.
int32_t pasteCropImageSimplex(CABitmap& canvas, const CABitmap& content) {
    if (content.m_depth != 24 && content.m_depth != 32) return kUniteNotServed;
    const int bpp = content.m_depth / 8;
    // Half the size difference serves as the source offset when the content is larger and as the
    // target offset when it is smaller. With a canvas 1000 rows high, content of 1200 rows is read
    // from row 100 on, and content of 800 rows is written from row 100 on.
    const int32_t dy = std::abs(canvas.m_height - content.m_height) / 2,
                  dx = std::abs(canvas.m_width - content.m_width) / 2;
    const bool tall = content.m_height > canvas.m_height, wide = content.m_width > canvas.m_width;
    // The smaller of the two sizes bounds the copy, so neither bitmap is read or written outside
    // its rows. Canvas pixels around smaller content keep their white.
    const int32_t rows = std::min(canvas.m_height, content.m_height),
                  cols = std::min(canvas.m_width, content.m_width);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* s = content.row(y + (tall ? dy : 0)) + size_t(wide ? dx : 0) * bpp;
        uint8_t* d = canvas.row(y + (tall ? 0 : dy)) + size_t(wide ? 0 : dx) * bpp;
        std::memcpy(d, s, size_t(cols) * bpp);
    }
    return kUniteOk;
}

// Measures both sides, evens out their content bottoms, and copies both crops onto one canvas.
// result and *handleOut are written only on success, and on failure the buffer is already freed.
int32_t kelvaunite_getUniteFBImage(KELVAIMG* result, uint8_t** handleOut, const KELVAIMG* front,
                                   const KELVAIMG* back, int32_t, int32_t uniteMode, int16_t languageId) {
    if (front == nullptr || back == nullptr || front->pData == nullptr || back->pData == nullptr ||
        front->nDepth != back->nDepth || (front->nDepth != 24 && front->nDepth != 32))
        return kUniteNotServed;
    const int32_t selection = localPaperSizeParam().localPaperSize;
    kelvaunite_FormalPaperInf table[kFormalPaperCount];
    createFormalPaperInf(table, selection);
    // Each side holds half of the page.
    for (kelvaunite_FormalPaperInf& e : table) {
        // The entry is turned and halved: 297 wide by 420 high becomes 210 wide by 297 high. The
        // old width is saved first because the next line overwrites it.
        const double width = e.width;
        e.width = e.height * 0.5;
        e.height = width;
    }
    int32_t frontShadow = 2, backShadow = 2;
    getShadowPos(uniteMode, 1, &frontShadow);
    getShadowPos(uniteMode, 2, &backShadow);
    SideRecord f(*front, 1), b(*back, 2);
    if (f.init(kProcUnite) != 0 || b.init(kProcUnite) != 0) return kUniteNoMemory;
    if (int32_t err = calcPICI(&f.control, &f.image, table, selection, nullptr, frontShadow, uniteMode)) {
        QVFW_LOG("kelvaunite_getUniteFBImage", uint32_t(err), "[ERROR]calcPICI FACE");
        return err;
    }
    if (int32_t err = calcPICI(&b.control, &b.image, table, selection, nullptr, backShadow, uniteMode)) {
        QVFW_LOG("kelvaunite_getUniteFBImage", uint32_t(err), "[ERROR]calcPICI BACK");
        return err;
    }
    kelvaunite_ImageControlInf &fc = f.control, &bc = b.control;
    // The two halves must have their vertical mark line on opposite sides. With the same position
    // on both there is no left and right half to join.
    if (fc.basePointPos == bc.basePointPos) {
        QVFW_LOG("kelvaunite_getUniteFBImage", uint32_t(kUniteSameSide), "[ERROR]CarrierSheet Mark Check");
        return kUniteSameSide;
    }
    // For the content size no paper is looked up, and index 0 then selects the first set of
    // corners in both records.
    int32_t index = 0;
    if (selection != kPaperContentSize) {
        if (calcFittestPaperSize(&index, fc, bc, table, selection, uint16_t(languageId)) == kUniteNotServed)
            return kUniteNoSize;
        // index is used below on both the paper table and cornerCoors, so a number outside the
        // table must stop here.
        if (index < 0 || index >= kFormalPaperCount) return kUniteNoSize;
    }
    kelvaunite_Image4Coor &fe = fc.cornerCoors[index], &be = bc.cornerCoors[index];
    const long fyr = front->nYReso;
    // Millimetres to pixels, cut to a whole number: 297 mm at 300 dpi is 3507. Each side uses its
    // own vertical resolution.
    int32_t Hf = int32_t(table[index].height * fyr / 25.4),
            Hb = int32_t(table[index].height * back->nYReso / 25.4);
    // For the content size the table gives no target height, so the measured content heights take
    // its place.
    if (selection == kPaperContentSize) Hf = ContentHeight(fe), Hb = ContentHeight(be);

    const int32_t autoImage = getPrivateProfileInt_UNITE("COMPOSITE_MODE", "PAPER_SIZE_AUTO_IMAGE_MODE", 0);
    if (fc.foundShadow != 0 && bc.foundShadow != 0) {
        // With a shadow found on both sides the measured bottoms stand. Only the automatic size,
        // with the image mode setting at 0, pulls a bottom up to the paper height, and content
        // shorter than the paper is left alone.
        if (autoImage == 0 && selection == kPaperAuto) {
            for (auto [e, H] : {std::pair{&fe, Hf}, std::pair{&be, Hb}})
                if (e->upperLeft.y + H < e->lowerLeft.y)
                    e->lowerLeft.y = e->lowerRight.y = e->upperLeft.y + H;
        }
    } else if (fc.foundShadow == 0 && bc.foundShadow == 0) {
        // Without a shadow on either side the measured bottom is not used, and the paper height
        // below the top edge replaces it at both corners.
        for (auto [e, H] : {std::pair{&fe, Hf}, std::pair{&be, Hb}}) {
            e->lowerLeft.y = e->upperLeft.y + H;
            e->lowerRight.y = e->upperRight.y + H;
        }
    } else {
        // Only one side has a shadow, and its height can be lent to the other side. This needs
        // heights within 5 mm of each other (59 pixels at 300 dpi), SHADOW_MODE at 1 and a paste
        // position of 0 or 1; otherwise both sides keep their own bottoms.
        const bool frontHas = fc.foundShadow != 0;
        kelvaunite_Image4Coor& with = frontHas ? fe : be;
        kelvaunite_Image4Coor& without = frontHas ? be : fe;
        const int32_t pastePos = frontHas ? fc.pastePosition : bc.pastePosition;
        if (std::abs(ContentHeight(fe) - ContentHeight(be)) <= int32_t(fyr * 0.1968503937007874) &&
            getPrivateProfileInt_UNITE("COMPOSITE_MODE", "SHADOW_MODE", 1) == 1 &&
            (pastePos == 0 || pastePos == 1)) {
            const int32_t h = ContentHeight(with);
            without.lowerLeft.y = without.upperLeft.y + h;
            without.lowerRight.y = without.upperRight.y + h;
        }
    }
    // 10 mm in pixels, 118 at 300 dpi. Bottoms farther apart than this are both moved to the lower
    // one, so the longer half loses nothing. Left and right corners are compared separately, and
    // smaller differences stay.
    const int32_t T = int32_t(fyr * 0.3937007874015748);
    if (std::abs(fe.lowerLeft.y - be.lowerLeft.y) > T)
        fe.lowerLeft.y = be.lowerLeft.y = std::max(fe.lowerLeft.y, be.lowerLeft.y);
    if (std::abs(fe.lowerRight.y - be.lowerRight.y) > T)
        fe.lowerRight.y = be.lowerRight.y = std::max(fe.lowerRight.y, be.lowerRight.y);

    // The canvas takes the tallest of the paper and content heights of both sides. The corners
    // have to be final by now, because the content heights are read from them.
    const int32_t H = RoundUp8(std::max(std::max(Hf, ContentHeight(fe)), std::max(Hb, ContentHeight(be))));
    // The corners are inclusive, so each side adds 1 pixel, which makes the + 2. Two sides from x
    // = 0 to 1239 give 1239 + 1239 + 2 = 2480.
    const int32_t W = RoundUp8(fe.upperRight.x + be.upperRight.x - fe.upperLeft.x - be.upperLeft.x + 2);
    const int bpp = front->nDepth / 8;
    if (W < 1 || H < 1) return kUniteNoSize;
    const size_t bytes = size_t(W) * size_t(H) * bpp;
    // The buffer has 262144 bytes beyond the canvas rows, whitened as well. This function owns it
    // until *handleOut takes it over, so each failure below has to free it.
    uint8_t* pixels = WhiteBuffer(bytes + 262144);
    if (pixels == nullptr) return kUniteNoMemory;
    CABitmap canvas;
    canvas.set(W, H, uint8_t(front->nDepth), W * bpp, pixels);
    // Both crops have to use the same offset, and the larger one is taken for both. This must
    // happen before the first crop.
    fc.markYCopyOffset = bc.markYCopyOffset = std::max(fc.markYCopyOffset, bc.markYCopyOffset);
    // Both crops write into the same canvas. A front failure is returned as kUniteNoSize whatever
    // its code, while a back failure keeps its own code.
    if (int32_t err = cropImageForColor(canvas, *front, fc, index)) {
        QVFW_LOG("kelvaunite_getUniteFBImage", uint32_t(err), "[ERROR]cropImageForColor FACE");
        std::free(pixels);
        return kUniteNoSize;
    }
    if (int32_t err = cropImageForColor(canvas, *back, bc, index)) {
        QVFW_LOG("kelvaunite_getUniteFBImage", uint32_t(err), "[ERROR]cropImageForColor BACK");
        std::free(pixels);
        return err;
    }
    Describe(result, pixels, W, H, front->nDepth, W * bpp, front->nXReso, front->nYReso);
    *handleOut = pixels;
    return kUniteOk;
}

// Makes the page from one side, the back for pass 1 and otherwise the front. The other side is
// still measured when present, because the shadow test and the choice of paper size use both
// records.
int32_t kelvaunite_getSimplexImage(KELVAIMG* result, uint8_t** handleOut, const KELVAIMG* front,
                                   const KELVAIMG* back, int32_t, int32_t pass, int32_t uniteMode,
                                   int16_t languageId, int32_t frontClass, int32_t backClass) {
    const bool backHasPixels = back != nullptr && back->pData != nullptr;
    if (front == nullptr || front->pData == nullptr || (front->nDepth != 24 && front->nDepth != 32) ||
        (pass == 1 && !backHasPixels))
        return kUniteBadSides;
    // Class 2 is tested against bit 0 of the mask and any other class against bit 1. The content
    // size switches the cut off.
    auto cuts = [&](int32_t cls) {
        return ((g_ContentCutMode >> (cls == 2 ? 0 : 1)) & 1) != 0 &&
               localPaperSizeParam().localPaperSize != kPaperContentSize;
    };
    const bool cutFront = cuts(frontClass), cutBack = cuts(backClass);
    // Both cut flags must be worked out before this, because they test the selection that is
    // replaced here. The table and selection below must be read after it, so that they see the
    // automatic size.
    if ((pass == 0 && cutFront) || (pass == 1 && cutBack)) setLocalPaperSizeNumber(kPaperAuto);
    const int32_t selection = localPaperSizeParam().localPaperSize;
    kelvaunite_FormalPaperInf table[kFormalPaperCount];
    createFormalPaperInf(table, selection);
    int32_t frontShadow = 2, backShadow = 2;
    getShadowPos(uniteMode, 1, &frontShadow);
    getShadowPos(uniteMode, 2, &backShadow);
    // A missing back is given an empty image and the no-image kind, so that calcFittestPaperSize
    // can still be handed two initialised records.
    SideRecord f(*front, 1), b(backHasPixels ? *back : KELVAIMG{}, 2);
    if (f.init(kProcSimplex) != 0 || b.init(backHasPixels ? kProcSimplex : kProcSimplexNoImage) != 0)
        return kUniteNoMemory;
    if (int32_t err = calcPICIForSimplex(&f.control, &f.image, table, selection, nullptr, frontShadow)) {
        QVFW_LOG("kelvaunite_getSimplexImage", uint32_t(err), "[ERROR]calcPICIForSimplex Face");
        return err;
    }
    if (backHasPixels)
        if (int32_t err = calcPICIForSimplex(&b.control, &b.image, table, selection, nullptr, backShadow)) {
            QVFW_LOG("kelvaunite_getSimplexImage", uint32_t(err), "[ERROR]calcPICIForSimplex Back");
            return err;
        }
    // A thin strip that lines up with the other side's bottom is the shadow of the sheet, not content.
    kelvaunite_ImageControlInf &fc = f.control, &bc = b.control;
    // S is the height below which a side counts as a thin strip, about 5 mm. At 300 dpi a is 11
    // and twoMm is 23, so S is 11 + 46 = 57 rows.
    const int32_t a = int32_t(front->nYReso / 25.4), twoMm = int32_t(2 * front->nYReso / 25.4),
                  S = a + 2 * twoMm;
    auto height = [](const kelvaunite_Image4Coor& e) { return e.lowerLeft.y - e.upperLeft.y + 1; };
    kelvaunite_Image4Coor &fe = fc.cornerCoors[0], &be = bc.cornerCoors[0];
    // Without a back there is no bottom to compare with, so height alone decides, and a thin front
    // strip has its corners zeroed. This comes before the paper choice, which gets the changed
    // record.
    if (fc.kindOfProc != 0 && bc.kindOfProc == kProcSimplexNoImage) {
        if (height(fe) < S) fe = kelvaunite_Image4Coor{};
    } else if (fc.kindOfProc != 0 && bc.kindOfProc != 0) {
        // With both sides present only the side of this pass may be cleared. A thin strip goes
        // when its bottom right corner is within 2 mm of the other side's, or when it starts below
        // 287 mm.
        const KELVAIMG& mine = pass == 1 ? *back : *front;
        kelvaunite_Image4Coor& e = pass == 1 ? be : fe;
        const kelvaunite_Image4Coor& other = pass == 1 ? fe : be;
        if (height(e) < S &&
            (std::abs(e.lowerRight.y - other.lowerRight.y) < int32_t(2 * mine.nYReso / 25.4) ||
             e.upperLeft.y > UniteMm(287, mine.nYReso)))
            e = kelvaunite_Image4Coor{};
    }
    // -99 means that no number was assigned. It is handled below like the content-size answer, and
    // only kUniteNotServed ends the call.
    int32_t number = -99;
    if (calcFittestPaperSize(&number, fc, bc, table, selection, uint16_t(languageId)) == kUniteNotServed) {
        QVFW_LOG("kelvaunite_getSimplexImage", uint32_t(kUniteNotServed), "[ERROR]calcFittestPaperSize");
        return kUniteNotServed;
    }
    const KELVAIMG& side = pass == 1 ? *back : *front;
    CABitmap content;
    if (int32_t err = cropImageForColorSimplex(content, &side, pass == 1 ? bc : fc, nullptr)) {
        QVFW_LOG("kelvaunite_getSimplexImage", uint32_t(err), "[ERROR]cropImageForColorSimplex");
        return err;
    }
    // For pass 0 the flag alone decides. Otherwise the cut also needs a chosen number other than
    // the content size.
    const bool cut = pass == 0 ? cutFront : (cutBack && number != kPaperContentSize);
    int32_t W, H;
    if (cut) {
        // The resolution in dots per inch is also the pixel count of one inch, so a cut page is at
        // least one inch each way. A strip 200 pixels wide at 300 dpi gets 300, then 304 after
        // rounding.
        W = std::max(content.m_width, front->nXReso);
        H = std::max(content.m_height, front->nYReso);
    } else if (number == kPaperContentSize || number == -99) {
        // The corners are inclusive, hence the + 1. A side cleared above has all corners at zero
        // and gives 1 by 1, which becomes 8 by 8.
        if (selection == kPaperContentSize) {
            const kelvaunite_Image4Coor& e = pass == 1 ? be : fe;
            W = e.upperRight.x - e.upperLeft.x + 1;
            H = e.lowerLeft.y - e.upperLeft.y + 1;
        } else {
            // No paper was matched although one was asked for, so the language picks a default:
            // entry 7 for kLetter, entry 2 for the others.
            const kelvaunite_FormalPaperInf& p = table[languageId == kLetter ? 7 : 2];
            W = int32_t(p.width * front->nXReso / 25.4);
            H = int32_t(p.height * front->nYReso / 25.4);
        }
    } else {
        const KELVAIMG& r = pass == 1 ? *back : *front;
        // The clamp keeps a number outside the table from reading past its ends.
        const kelvaunite_FormalPaperInf& p = table[std::clamp(number, 0, kFormalPaperCount - 1)];
        W = int32_t(p.width * r.nXReso / 25.4);
        H = int32_t(p.height * r.nYReso / 25.4);
    }
    W = RoundUp8(W), H = RoundUp8(H);
    if (W < 1 || H < 1) return kUniteNotServed;
    const int depth = front->nDepth, bpp = depth / 8;
    // Rows are padded to a multiple of 4 bytes, and at 24 bits one extra pixel is counted in. W =
    // 1000 gives 3004 bytes at 24 bits and 4000 at 32 bits.
    const int32_t rowBytes = ((W + 31 / depth) * depth + 31) / 32 * 4;
    // The buffer has room for a page about 1.2 times as wide and 1.1 times as high. The maximum
    // below guarantees that it is never smaller than the rows in use.
    const size_t spare = size_t((int32_t(1.2 * W) + 3) / 4 * 4) * bpp * size_t(1.1 * H);
    uint8_t* pixels = WhiteBuffer(std::max(spare, size_t(rowBytes) * H));
    if (pixels == nullptr) return kUniteNoMemory;
    CABitmap canvas;
    canvas.set(W, H, uint8_t(depth), rowBytes, pixels);
    if (pasteCropImageSimplex(canvas, content) != 0) {
        std::free(pixels);
        return kUniteNotServed;
    }
    Describe(result, pixels, W, H, depth, rowBytes, content.m_xres, content.m_yres);
    *handleOut = pixels;
    return kUniteOk;
}

int32_t kelvaunite_processCarrierSheetImage(KELVAIMG* result, uint8_t** handleOut, int32_t* kindOut,
                                            int32_t pass, int32_t joinSides, int32_t reserved, KELVAIMG front,
                                            KELVAIMG back, int32_t uniteMode, int16_t languageId,
                                            int32_t* frontClassOut, int32_t* backClassOut) {
    // front and back are this function's own records, passed by value, so a change made here
    // reaches the drivers but not the caller's records. A missing back has class 0.
    const int32_t frontClass = changeCSPaperSize(&front);
    const int32_t backClass = back.pData != nullptr ? changeCSPaperSize(&back) : 0;
    // Written before any branch is taken, so the caller receives the classes even when the call
    // then fails or makes no image.
    if (frontClassOut != nullptr) *frontClassOut = frontClass;
    if (backClassOut != nullptr) *backClassOut = backClass;
    auto single = [&](int32_t kind) {
        *kindOut = kind;
        return kelvaunite_getSimplexImage(result, handleOut, &front, &back, reserved, pass, uniteMode,
                                          languageId, frontClass, backClass);
    };
    auto join = [&] {
        *kindOut = kOutJoined;
        return kelvaunite_getUniteFBImage(result, handleOut, &front, &back, reserved, uniteMode, languageId);
    };
    const int32_t p = localPaperSizeParam().sizeProperty;
    // Properties 0 and 1 both land in case 0, 2 in case 1 and 3 in case 2. Anything above 3 is
    // refused.
    switch (std::max(p - 1, 0)) {
    case 0:
        if (joinSides == 0) return single(kOutSingle);
        if (joinSides != 1) return kNoImage;
        // Joining needs class 1 on both sides. A missing back has class 0 and is refused here too,
        // before join could look at it.
        if ((frontClass != 1 || backClass != 1) && g_A6CS_mode == 1) {
            *kindOut = kOutNone;
            return kUniteSmallSheet;
        }
        return join();
    case 1:
        return single(kOutSingle);
    case 2: {
        // Sides that are not to be joined give one page from pass 0, and pass 1 then ends without
        // an image and without an error.
        if (joinSides == 0) return pass == 1 ? kNoImage : single(pass == 0 ? kOutSingle : kOutNone);
        if (back.pData == nullptr) return kUniteBadSides;
        // The back decides: if it is blank the side of this pass is cut out alone, and if it has
        // content the two halves are joined.
        const int32_t blank = BackIsBlank(back);
        if (blank == 1) return single(pass == 0 ? kOutSingle : kOutNone);
        if (blank == 0) return join();
        if (blank == kUniteNoMemory) return kUniteNoMemory;
        // These two judgement codes count as failures. Any other code that remains ends as
        // kNoImage, which the caller reports as success without an image.
        if (blank == -1003 || blank == -1001) return kUniteNoSize;
        return kNoImage;
    }
    default:
        return kUniteBadSizeProperty;
    }
}

// A return of 0 does not promise an image: *out stays null when this pass makes none, so the
// caller has to test it as well.
OSErr QDUniteImages(QVIMG** out, QVIMG* front, ImageDescriptionExHandle frontDesc, QVIMG* back,
                    ImageDescriptionExHandle backDesc, int32_t pass, int32_t joinSides, int32_t reserved,
                    void* context, uint8_t eScan, int32_t scannerType, int16_t languageId,
                    int32_t* frontClassOut, int32_t* backClassOut) {
    constexpr OSErr kParamErr = -50;
    if (out == nullptr) return kParamErr;
    *out = nullptr;
    const int32_t uniteMode = UniteModeOf(scannerType);
    // context only has to be non-null; its content is not used here.
    if (front == nullptr || frontDesc == nullptr || *frontDesc == nullptr || context == nullptr ||
        eScan != 0 || uniteMode < 0)
        return kParamErr;
    if (pass != 0 && (back == nullptr || backDesc == nullptr || *backDesc == nullptr)) return kParamErr;
    KELVAIMG f{}, b{};
    QVIMG2KELVAIMG(front, frontDesc, &f);
    // For pass 0 the back is optional. The zeroed record then keeps a null pData, which is how the
    // drivers recognise a missing side.
    if (back != nullptr && backDesc != nullptr && *backDesc != nullptr) QVIMG2KELVAIMG(back, backDesc, &b);
    KELVAIMG result{};
    uint8_t* pixels = nullptr;
    int32_t kind = kOutNone;
    const int32_t code =
        kelvaunite_processCarrierSheetImage(&result, &pixels, &kind, pass, joinSides, reserved, f, b,
                                            uniteMode, languageId, frontClassOut, backClassOut);
    // kNoImage has to be caught before the general test for a non-zero code, which would turn it
    // into an error.
    if (code == kNoImage || (code == 0 && pixels == nullptr)) return 0;
    // Every driver failure reaches the caller as the same parameter error, and the log alone keeps
    // the specific code.
    if (code != 0) {
        std::free(pixels);
        QVFW_LOG("QDUniteImages", uint32_t(code), "kelvaunite_processCarrierSheetImage failed");
        return kParamErr;
    }
    // QVRect ends one past the last pixel while the result's ends are inclusive, hence the + 1 on
    // both.
    const QVRect rect{result.nStartY, result.nStartX, result.nEndY + 1, result.nEndX + 1};
    OSErr err = NewQVIMG(out, &rect, uint8_t(result.nDepth));
    // A call that reports success but delivers no image is treated as a lack of memory, so the
    // code below can rely on *out.
    if (err == 0 && *out == nullptr) err = -108;
    if (err != 0) {
        std::free(pixels);
        *out = nullptr;
        return err;
    }
    QVIMG* o = *out;
    // One block copy is right only when both row lengths agree. Otherwise the rows are copied one
    // by one with the shorter length, so neither buffer is overrun.
    if (o->nBPL == result.nLineBytes) {
        std::memcpy(o->pData, result.pData, size_t(o->nBPL) * size_t(o->nHeight));
    } else {
        const size_t bytes = size_t(std::min(o->nBPL, result.nLineBytes));
        for (int32_t y = 0; y < o->nHeight; ++y)
            std::memcpy(o->pData + size_t(y) * o->nBPL, result.pData + size_t(y) * result.nLineBytes, bytes);
    }
    auto describe = [&](ImageDescriptionExHandle d) {
        (*d)->width = o->nWidth;
        (*d)->height = o->nHeight;
        (*d)->dataSize = o->nSize;
    };
    // A joined page, or one of kind kOutNone, updates only the back's description when there is
    // one, and the front's keeps its values. A single page updates both.
    if (backDesc != nullptr && *backDesc != nullptr && kind != kOutSingle) {
        describe(backDesc);
    } else {
        describe(frontDesc);
        if (backDesc != nullptr && *backDesc != nullptr) describe(backDesc);
    }
    std::free(pixels);
    return 0;
}

} // namespace qvfw::crop

OSErr QvSvcUniteImages(QVIMG** out, QVIMG* front, ImageDescriptionExHandle frontDesc, QVIMG* back,
                       ImageDescriptionExHandle backDesc, int32_t pass, int32_t joinSides, int32_t reserved,
                       void* context, uint8_t eScan, QvSvcUnitePaperSize pageSize, int32_t scannerType,
                       int16_t languageId, int32_t* frontClassOut, int32_t* backClassOut) {
    // This must come first, because the drivers read the paper size and size property from the
    // shared parameters and not from an argument.
    qvfw::crop::GetLocalPaperSizeParam(pageSize);
    return qvfw::crop::QDUniteImages(out, front, frontDesc, back, backDesc, pass, joinSides, reserved,
                                     context, eScan, scannerType, languageId, frontClassOut, backClassOut);
}
