/*
 * Works out which formal paper sizes can hold the content of a carrier-sheet side, picks one for
 * the page, and supplies the side records and pixel conversions. The size table is built first. A
 * unite side then has each size laid on its content image and tested against the labels, while a
 * simplex side compares the box around its labels with each size. Both routes end in one flag per
 * table entry, and the final choice reads the flags of front and back. Table, corners and flags
 * share one index. The process-wide page-size record must be stored before the table is built.
 */
#include "UnitePaper.h"

#include "CarrierSheet.h"
#include "ImageLibs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace qvfw::crop {

namespace {

constexpr const char kComposite[] = "COMPOSITE_MODE";
constexpr const char kSimplex[] = "SIMPLEX_MODE";

// Zero until GetLocalPaperSizeParam stores a record, so custom sizes read before that are 0 by 0
// mm. Access takes no lock, so a store must not overlap a read in another thread.
kelvaunite_PaperSizeParam g_paperParam{};

// Label rectangles are inclusive, hence the added 1: rows 10 to 10 are one row high.
int32_t Height(const KRECT& r) {
    return int32_t(r.y2) - int32_t(r.y1) + 1;
}

int32_t LogMode() {
    return getPrivateProfileInt_UNITE(kComposite, "LOG_MODE", 0);
}

// One record of a unite label found outside paper entry j, for the debug log.
void LogOutside(const kelvaunite_ImageControlInf& c, int j, int32_t mw, int32_t mh, const KRECT& r) {
    // The level is read from the profile on each call, so nothing is opened below level 2. The log
    // is appended to in the current directory.
    if (LogMode() < 2) return;
    FILE* f = std::fopen("Quvindra_calcPaperSizeContentPutin.log", "a");
    if (f == nullptr) return;
    const kelvaunite_Image4Coor& e = c.cornerCoors[j];
    std::fprintf(f, "OUTSIDE_CONTENT\n");
    if (c.basePointPos == kBaseLeft) {
        std::fprintf(f, "controlInf->cornerCoors[%d].upperLeft.x : %d\n", j, e.upperLeft.x);
        std::fprintf(f, "controlInf->cornerCoors[%d].upperLeft.y : %d\n", j, e.upperLeft.y);
        std::fprintf(f, "controlInf->cornerCoors[%d].lowerRight.x + lblCheckRangeMarginWidth : %d\n", j,
                     e.lowerRight.x + mw);
    } else {
        std::fprintf(f, "controlInf->cornerCoors[%d].lowerLeft.x - lblCheckRangeMarginWidth : %d\n", j,
                     e.lowerLeft.x - mw);
        std::fprintf(f, "controlInf->cornerCoors[%d].upperLeft.y : %d\n", j, e.upperLeft.y);
        std::fprintf(f, "controlInf->cornerCoors[%d].lowerRight.x : %d\n", j, e.lowerRight.x);
    }
    std::fprintf(f, "controlInf->cornerCoors[%d].lowerRight.y + lblCheckRangeMarginHeight : %d\n", j,
                 e.lowerRight.y + mh);
    std::fprintf(f, ">>\n");
    std::fprintf(f, "rectPt->xmin : %d\nrectPt->ymin : %d\nrectPt->xmax : %d\nrectPt->ymax : %d\n", r.x1,
                 r.y1, r.x2, r.y2);
    std::fclose(f);
}

// Tests a label against one paper placement. The edge along the mark line and the top edge are
// strict; the far edge may be passed by mw and the bottom by mh, so the slack changes sides with
// pos. At 300 dpi the caller's 3 mm and 7 mm give 35 columns and 82 rows.
bool Inside(const kelvaunite_Image4Coor& e, int32_t pos, int32_t mw, int32_t mh, const KRECT& r) {
    const int32_t xmin = r.x1, ymin = r.y1, xmax = r.x2, ymax = r.y2;
    const bool top = e.upperLeft.y <= ymin && e.upperRight.y <= ymin;
    const bool bottom = ymax <= e.lowerLeft.y + mh && ymax <= e.lowerRight.y + mh;
    if (pos == kBaseLeft)
        return top && bottom && e.upperLeft.x <= xmin && e.lowerLeft.x <= xmin &&
               xmax <= e.upperRight.x + mw && xmax <= e.lowerRight.x + mw;
    return top && bottom && e.upperLeft.x - mw <= xmin && e.lowerLeft.x - mw <= xmin &&
           xmax <= e.upperRight.x && xmax <= e.lowerRight.x;
}

double Area(const kelvaunite_FormalPaperInf& p) {
    return p.width * p.height;
}

} // namespace

int32_t UniteNoiseSize(const char* section, int32_t xReso) {
    // The setting is in hundredths of a millimetre: the default 100 is 1 mm, or 11 pixels at 300
    // dpi. A negative setting becomes 0, and then no well-formed label counts as noise.
    const double mm = std::max(0.0, getPrivateProfileInt_UNITE(section, "NOISE_SIZE", 100) / 100.0);
    return int32_t(mm * xReso / 25.4);
}

// The record takes the bitmap's own pixel pointer, so the bitmap must outlive it and keep its
// buffer. Fractional resolutions are cut to whole numbers.
void changeKELVAIMG(KELVAIMG* img, const CABitmap& b) {
    *img = KELVAIMG{b.m_data,
                    b.m_depth,
                    b.m_depth == 32 ? 0 : 1,
                    b.m_width,
                    b.m_height,
                    b.m_rowbytes,
                    b.m_rowbytes * b.m_height,
                    int32_t(b.m_xres),
                    int32_t(b.m_yres),
                    0,
                    0,
                    b.m_width - 1,
                    b.m_height - 1};
}

void changeCABitmap(CABitmap* bitmap, const KELVAIMG& img) {
    bitmap->set(img.nWidth, img.nHeight, uint8_t(img.nDepth), img.nLineBytes, img.pData);
    bitmap->m_xres = img.nXReso;
    bitmap->m_yres = img.nYReso;
}

int32_t UniteGrey(const KELVAIMG& src, const ::ARECT2& rect, CABitmap* grey) {
    if (src.nDepth != 24 && src.nDepth != 32) return kUniteNotServed;
    const int32_t w = rect.x2 - rect.x1 + 1, h = rect.y2 - rect.y1 + 1;
    // The bounds are checked before alloc runs, so grey is left alone for a bad rectangle. A
    // rectangle outside the side and a failed allocation return the same code.
    if (w < 1 || h < 1 || rect.x1 < 0 || rect.y1 < 0 || rect.x2 >= src.nWidth || rect.y2 >= src.nHeight ||
        grey->alloc(w, h, 8, 0) != 0)
        return kUniteNoMemory;
    grey->m_xres = src.nXReso;
    grey->m_yres = src.nYReso;
    // A 32-bit pixel carries its colour in its last three bytes, so reading starts one byte in.
    const int bpp = src.nDepth / 8, first = src.nDepth == 32 ? 1 : 0;
    // Channel order 0: R, G, B; otherwise B, G, R.
    const int r = src.bBGR == 0 ? 0 : 2, b = 2 - r;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s =
            src.pData + size_t(rect.y1 + y) * size_t(src.nLineBytes) + size_t(rect.x1) * bpp + first;
        uint8_t* d = grey->row(y);
        // The weights 77, 150 and 29 add up to 256, so the shift by 8 keeps the full range: white
        // gives 255 * 256 >> 8 = 255.
        for (int32_t x = 0; x < w; ++x, s += bpp)
            d[x] = uint8_t((77 * s[r] + 150 * s[1] + 29 * s[b]) >> 8);
    }
    return kUniteOk;
}

namespace {
// Goes through an 8-bit grey copy of the whole side. The depth must match exactly, which keeps
// each public entry to its own pixel layout.
int32_t ColourToMono(const KELVAIMG* src, KELVAIMG* dst, int32_t depth) {
    if (src == nullptr || dst == nullptr || src->pData == nullptr || src->nDepth != depth) return -2;
    CABitmap grey;
    if (UniteGrey(*src, ::ARECT2{0, 0, src->nWidth - 1, src->nHeight - 1}, &grey) != 0) return -2;
    KELVAIMG view{};
    // The view borrows the pixels of grey, so grey has to stay in scope until the binarisation
    // returns.
    changeKELVAIMG(&view, grey);
    const int32_t params[2] = {0, 0};
    if (Kelva_gray2mono(&view, params, dst) != 0) return -2;
    // The grey view was marked with channel order 1, so the source's own order is put on the
    // result.
    dst->bBGR = src->bBGR;
    return 0;
}
} // namespace

int32_t pv_ColorToMono(const KELVAIMG* src, KELVAIMG* dst) {
    return ColourToMono(src, dst, 32);
}

int32_t pv_ColorToMono_24(const KELVAIMG* src, KELVAIMG* dst) {
    return ColourToMono(src, dst, 24);
}

// Overwrites the record without freeing what it held, so an image in use must go through
// free_kelvaunite_Image first.
int32_t init_kelvaunite_Image(kelvaunite_Image* image) {
    *image = kelvaunite_Image{new CABitmap, 0, 1};
    return kUniteOk;
}

int32_t free_kelvaunite_Image(kelvaunite_Image* image) {
    // A borrowed bitmap is left to its owner. After an owned one is freed the pointer is null, so
    // a second call does nothing.
    if (image == nullptr || image->ownsBitmap != 1) return kUniteOk;
    delete image->bitmap; // frees the pixels it owns
    image->bitmap = nullptr;
    return kUniteOk;
}

int32_t init_kelvaunite_ImageControlInf(kelvaunite_ImageControlInf* control, int32_t kindOfProc) {
    *control = kelvaunite_ImageControlInf{};
    control->kindOfProc = kindOfProc;
    // The zeroed arrays matter: a flag of 0 means the size does not hold the content, and sides
    // without content rely on that start value.
    control->cornerCoors =
        static_cast<kelvaunite_Image4Coor*>(std::calloc(kFormalPaperCount, sizeof(kelvaunite_Image4Coor)));
    control->contentPutinPaper = static_cast<uint8_t*>(std::calloc(kFormalPaperCount, 1));
    if (control->cornerCoors == nullptr || control->contentPutinPaper == nullptr) {
        // One of the two allocations may have succeeded; the release copes with the null one and
        // leaves both pointers null.
        free_kelvaunite_ImageControlInf(control);
        return kUniteNoMemory;
    }
    return kUniteOk;
}

int32_t free_kelvaunite_ImageControlInf(kelvaunite_ImageControlInf* control) {
    if (control == nullptr) return kUniteOk;
    std::free(control->cornerCoors);
    std::free(control->contentPutinPaper);
    control->cornerCoors = nullptr;
    control->contentPutinPaper = nullptr;
    return kUniteOk;
}

int32_t getShadowPos(int32_t uniteMode, int32_t face, int32_t* out) {
    if (out == nullptr) return kUniteNotServed;
    *out = uniteMode == 2 || (uniteMode == 1 && face == 1) ? 1 : 2;
    return kUniteOk;
}

int32_t GetLocalPaperSizeParam(const kelvaunite_PaperSizeParam& params) {
    g_paperParam = params;
    return params.sizeProperty;
}

// Returns the live record, not a copy, so later stores show through the reference.
const kelvaunite_PaperSizeParam& localPaperSizeParam() {
    return g_paperParam;
}

void setLocalPaperSizeNumber(int32_t number) {
    g_paperParam.localPaperSize = number;
}

void changeLocalPaperSizeParam(int32_t* out) {
    if (out != nullptr) *out = g_paperParam.localPaperSize;
}

// Fills kFormalPaperCount entries, which the caller must provide room for. Each entry's number
// equals its index; the choice of size returns an index as the number, so the order of the entries
// must not change.
void createFormalPaperInf(kelvaunite_FormalPaperInf* table, int32_t selection) {
    static constexpr kelvaunite_FormalPaperInf kFixed[20] = {
        {105, 148, 0, 2},    {148, 210, 1, 2},  {210, 297, 2, 2},   {297, 420, 3, 3},   {128, 182, 4, 2},
        {182, 257, 5, 2},    {257, 364, 6, 3},  {216, 279.4, 7, 2}, {279.4, 432, 8, 3}, {216, 355.6, 9, 0},
        {355.6, 432, 10, 0}, {100, 148, 11, 2}, {55, 90, 12, 2},    {90, 55, 13, 2},    {83, 117, 14, 2},
        {117, 83, 15, 2},    {89, 127, 16, 2},  {127, 89, 17, 2},   {127, 178, 18, 2},  {178, 127, 19, 2},
    };
    std::copy(std::begin(kFixed), std::end(kFixed), table);
    // Only a fixed selection can replace entry 8. The settings are in tenths of a millimetre, and
    // the defaults 4320 and 2794 give 279.4 by 432 mm, the same as the fixed entry. If either
    // value is out of range the entry stays as it is.
    if (selection != kPaperAuto &&
        getPrivateProfileInt_UNITE("COMPOSITE_SPECIAL_MODE", "SPECIAL_CUSTOM_MODE", 0) == 1) {
        const int32_t w = getPrivateProfileInt_UNITE("COMPOSITE_SPECIAL_MODE", "SPECIAL_CUSTOM_WIDTH", 4320);
        const int32_t h = getPrivateProfileInt_UNITE("COMPOSITE_SPECIAL_MODE", "SPECIAL_CUSTOM_HEIGHT", 2794);
        // The entry lies across the sheet: its width is the setting's height.
        if (w >= 1016 && w <= 4320 && h >= 508 && h <= 2970) {
            table[8].width = h / 10.0;
            table[8].height = w / 10.0;
        }
    }
    // Takes the custom sizes from the stored page-size record, so a later change there needs a new
    // table.
    for (int i = 0; i < 5; ++i)
        table[20 + i] = {g_paperParam.custom[i].width, g_paperParam.custom[i].height, 20 + i, 2};
    // A fixed selection overrides the kinds: the entry with that number becomes 1 and the others
    // 0. A selection matching no number, such as kPaperContentSize, leaves them all 0.
    if (selection != kPaperAuto)
        for (int i = 0; i < kFormalPaperCount; ++i)
            table[i].kind = table[i].number == selection ? 1 : 0;
}

// Lays each size against the mark-line side with its top on row 0; basePointPos must be known by
// then. For a right base, a 2400-pixel-wide content image and entry 2 at 200 dpi (1653 pixels
// wide), the paper spans columns 747 to 2399. A size wider than the image gets a negative left
// edge.
int32_t calc4CoorsFormalPaper(kelvaunite_ImageControlInf* control, const kelvaunite_FormalPaperInf* table,
                              const UniteContent& content) {
    const int32_t pos = control->basePointPos;
    if (pos != kBaseLeft && pos != kBaseRight) return kUniteMarkNotFound;
    for (int i = 0; i < kFormalPaperCount; ++i) {
        const int32_t pw = UniteMm(table[i].width, content.xReso),
                      ph = UniteMm(table[i].height, content.yReso);
        const int32_t left = pos == kBaseLeft ? 0 : content.width - pw;
        const int32_t right = pos == kBaseLeft ? pw - 1 : content.width - 1;
        control->cornerCoors[i] = {{left, 0}, {right, 0}, {left, ph - 1}, {right, ph - 1}};
    }
    return kUniteOk;
}

// Sets a size's flag when each label that counts lies inside its placement, so the corners must be
// calculated first. With no labels, or just noise, flags and hasContent keep their earlier values.
int32_t calcPaperSizeContentsPutin(kelvaunite_ImageControlInf* control, const LBL_DATA& labels,
                                   int32_t xResolution, int32_t yResolution) {
    if (labels.count <= 0 || labels.rects == nullptr) return kUniteOk;
    const int32_t noise = UniteNoiseSize(kComposite, xResolution);
    const bool eraseOverlap = getPrivateProfileInt_UNITE(kComposite, "ERASE_OVERLAP_SHADOW", 1) == 1;
    // Height below which a label may be an overlap shadow. The setting is in hundredths of a
    // millimetre, 1 mm by default, and is capped at 3 mm.
    const int32_t thin =
        std::min(int32_t(getPrivateProfileInt_UNITE(kComposite, "OVERLAP_SHADOW_HEIGHT", 100) / 100.0 *
                         yResolution / 25.4),
                 UniteMm(3, yResolution));
    const int32_t mw = UniteMm(3, xResolution), mh = UniteMm(7, yResolution), three = UniteMm(3, yResolution);
    const int32_t pos = control->basePointPos;
    for (int j = 0; j < kFormalPaperCount; ++j) {
        // Labels are numbered from 1; rects[0] is not read.
        for (int64_t k = 1; k <= labels.count; ++k) {
            const KRECT& r = labels.rects[k];
            if (UniteNoise(r, noise)) continue;
            // Set before the shadow test, so a side whose labels are all dropped as shadow still
            // counts as having content.
            control->hasContent = 1;
            // Skips thin labels near or below the shadow's upper row. At 300 dpi with that row at
            // 3400, a label 8 rows high starting at row 3370 is skipped, since 8 < 11 and 3370 >
            // 3365.
            if (eraseOverlap && control->shadowUpperCoorY >= three && Height(r) < thin &&
                int32_t(r.y1) > control->shadowUpperCoorY - three)
                continue;
            if (pos != kBaseLeft && pos != kBaseRight) continue;
            if (Inside(control->cornerCoors[j], pos, mw, mh, r)) {
                control->contentPutinPaper[j] = 1;
                continue;
            }
            // One label outside settles the size; the flag may already be 1 from an earlier label,
            // so it is cleared before leaving the loop.
            control->contentPutinPaper[j] = 0;
            LogOutside(*control, j, mw, mh, r);
            break;
        }
    }
    return kUniteOk;
}

// Compares sizes only, not positions: the box around all labels that are not noise is measured
// against each paper. The box itself goes into cornerCoors[0], not into a paper placement.
int32_t calcContentSize(kelvaunite_ImageControlInf* control, const LBL_DATA& labels,
                        const kelvaunite_FormalPaperInf* table, const UniteContent& content) {
    const int32_t margin = getPrivateProfileInt_UNITE("CS_MARGIN", "MARGIN", 0);
    const int32_t noise = UniteNoiseSize(kSimplex, content.xReso);
    const int32_t lowerCut = getPrivateProfileInt_UNITE(kSimplex, "LENGTH_CUT_IMAGE_LOWER_END", 0);
    bool any = false;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int64_t k = 1; labels.rects != nullptr && k <= labels.count; ++k) {
        const KRECT& r = labels.rects[k];
        if (UniteNoise(r, noise)) continue;
        if (!any) {
            minX = r.x1, minY = r.y1, maxX = r.x2, maxY = r.y2;
            any = true;
            continue;
        }
        minX = std::min<int32_t>(minX, r.x1);
        minY = std::min<int32_t>(minY, r.y1);
        maxX = std::max<int32_t>(maxX, r.x2);
        maxY = std::max<int32_t>(maxY, r.y2);
    }
    // A side without content keeps its corners and no size holds it.
    if (!any) return kUniteOk;
    const int32_t left = minX;
    // The box is raised by 2 mm, but not above row 0, and this extra height counts in the
    // comparison below.
    const int32_t top = std::max(0, minY - UniteMm(2, content.yReso));
    const int32_t right = maxX < content.width ? maxX : content.width - 1;
    const int32_t bottom = maxY < content.height ? maxY : content.height - 1;
    // The lower-end cut shortens only the stored corners; the height compared with the papers uses
    // the uncut bottom.
    control->cornerCoors[0] = {
        {left, top}, {right, top}, {left, bottom - lowerCut}, {right, bottom - lowerCut}};
    const int32_t cw = right - left + 1, ch = bottom - top + 1;
    for (int i = 0; i < kFormalPaperCount; ++i) {
        const int32_t pw = UniteMm(table[i].width, content.xReso) + 1,
                      ph = UniteMm(table[i].height, content.yReso) + 1;
        // The paper is allowed 2% of the content width and 1% of its height, then 1 mm and 2 mm
        // more. At 300 dpi entry 2 is 2481 pixels wide: content 2541 wide gives 2531 + 11 = 2542
        // and fits, while 2542 does not because the comparison is strict.
        int32_t ew = int32_t(pw + 0.02 * cw), eh = int32_t(ph + 0.01 * ch);
        // Entry 5 must hold the content without allowance unless a margin is set; entry 18 gets
        // the percentages but not the millimetres. Both are table indices, so they depend on the
        // table's order.
        if (i == 5 && margin == 0) {
            ew = pw, eh = ph;
        } else if (i != 18) {
            ew += UniteMm(1, content.xReso);
            eh += UniteMm(2, content.yReso);
        }
        control->contentPutinPaper[i] = ew > cw && eh > ch ? 1 : 0;
    }
    return kUniteOk;
}

// Returns a fixed selection unchanged without consulting the flags. In the simplex case *outNumber
// is left untouched when no size fits, though the result is kUniteOk, so the caller must preset
// it.
int32_t calcFittestPaperSize(int32_t* outNumber, const kelvaunite_ImageControlInf& front,
                             const kelvaunite_ImageControlInf& back, const kelvaunite_FormalPaperInf* table,
                             int32_t selection, uint16_t languageId) {
    const int32_t ft = front.kindOfProc, bt = back.kindOfProc;
    if (ft == 0 || (ft == kProcUnite && bt != kProcUnite)) return kUniteNotServed;
    if (selection != kPaperAuto) {
        *outNumber = selection;
        return kUniteOk;
    }
    const bool letter = languageId == 1033;
    // The smallest candidate of the given kinds whose flags allow, below `limit` when one is given.
    auto smallest = [&](int32_t kindA, int32_t kindB, bool needFront, bool needBack, int from) {
        // An index passed in as from stays unless a strictly smaller candidate is found. On equal
        // areas the earlier entry wins: 12 and 13 both cover 4950 square mm, so 12 is taken if
        // both fit.
        int best = from;
        for (int i = 0; i < kFormalPaperCandidates; ++i) {
            if (table[i].kind != kindA && table[i].kind != kindB) continue;
            if ((needFront && front.contentPutinPaper[i] == 0) ||
                (needBack && back.contentPutinPaper[i] == 0))
                continue;
            if (best < 0 || Area(table[i]) < Area(table[best])) best = i;
        }
        return best;
    };
    // The back's flags count only when it has an image.
    if (ft == kProcSimplex && (bt == kProcSimplexNoImage || bt == kProcSimplex)) {
        const int found = smallest(1, 2, true, bt == kProcSimplex, -1);
        if (found == 0) {
            const int32_t p = g_paperParam.sizeProperty;
            *outNumber = p == 2 || p == 3 ? 11 : 0;
        } else if (found > 0) {
            *outNumber = found;
        }
        return kUniteOk;
    }
    if (ft == kProcUnite && bt == kProcUnite) {
        int found = smallest(1, 3, true, true, -1);
        const auto both = [&](int i) {
            return front.contentPutinPaper[i] != 0 && back.contentPutinPaper[i] != 0;
        };
        // By area entry 8 (120700.8 square mm) would beat entry 3 (124740), so when both hold both
        // sides the language decides instead. A smaller result such as entry 6 is kept.
        if (both(3) && both(8) && (found == 3 || found == 8)) found = letter ? 8 : 3;
        // A side without content still has its initial zero flags, so the joint search finds
        // nothing. The search is repeated on the other side's flags alone; if that fails too, the
        // language picks 8 or 3.
        if (front.hasContent != 0 && back.hasContent == 0)
            found = smallest(1, 3, true, false, found);
        else if (back.hasContent != 0 && front.hasContent == 0)
            found = smallest(1, 3, false, true, found);
        *outNumber = found >= 0 ? found : (letter ? 8 : 3);
        return kUniteOk;
    }
    return kUniteNotServed;
}

} // namespace qvfw::crop
