// Layout-structure recognition: the input checks, the reduction of the page, its binary images, the
// table pass, the per-cell recognition, colours and table structure, and the layout handed back.
#include "colour/recognize/LayoutRecognition.h"

#include "api/EngineParams.h"
#include "api/RecogRegion.h"
#include "api/Results.h"
#include "api/tables/CellGridTables.h"
#include "colour/recognize/BinaryImages.h"
#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourCorners.h"
#include "colour/recognize/ColourModel.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/recognize/LayoutConversion.h"
#include "colour/recognize/RowDivision.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "tables/celllink/TableFrame4.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
// Turns a caller's bitmap into a layout structure of cells, colours and optional text regions. The
// exported calls at the end are thin wrappers that set up guards and pass their options to one
// entry function. That function validates a copy of the input, reduces the image, makes line and
// text images, builds the cell tree, colours it and converts it to the layout. A Pipeline record
// holds the working memory throughout, and ownership of the tree and images moves from it to the
// layout near the end. It has no destructor, so each exit after the excluded areas are copied must
// go through release.
LAYOUT_PROCESS_TIME processTime = {};
int32_t g_tb_not_subject_area_setting = 0;
}

namespace {

// A layout counts as full only when all of these bits are set in layout_flags: 0x200, 0x80, 0x40
// and the low three. A partial match gives 0.
constexpr uint32_t kFullLayout = 0x2C7;
constexpr int kRecordSize = 48;
// copyInputToWork accepts a caller's size of up to 48 and copyRecord copies that many bytes, so a
// smaller record here would be overrun.
static_assert(sizeof(LAYOUT_WORK_BITMAP) == kRecordSize, "the work bitmap record is 48 bytes");
static_assert(sizeof(COLOUR_LAYOUT_PARAM) == kRecordSize, "the work parameter record is 48 bytes");

// Joins an error class in the upper bits with a step's own code in the low 16: class 0x60000 and
// code 5 give 0x60005, code -1 gives 0x6FFFF. Code 0 stays 0, so success never picks up a class.
uint32_t withClass(uint32_t high, int code) {
    return code == 0 ? 0 : (high | uint32_t(code & 0xFFFF));
}

// A negative biHeight marks a bitmap stored top row first; its row count is the magnitude.
int absHeight(const BITMAPINFOHEADER& h) {
    return h.biHeight < 0 ? -h.biHeight : h.biHeight;
}

// Edges are inclusive, so an area with left equal to right is one pixel wide and passes, while an
// inverted one fails.
bool areaInside(const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
    return inner.left <= inner.right && inner.top <= inner.bottom && inner.left >= outer.left &&
           inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Rounds up, for right and bottom edges, while left and top are rounded down; a reduced area then
// still covers its last partial pixel. With f = 2, 7 becomes 4.
uint16_t ceilDiv(int value, int f) {
    return uint16_t((value + f - 1) / f);
}

// Both functions must resolve. The entry asks only for images deeper than one bit and refuses them
// with 0x20010 when either is absent.
bool binariserLoaded() {
    return GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast") != nullptr &&
           GetProcAddress(nullptr, "FreeBinImg") != nullptr;
}

// A probe only: the library is let go again before returning. When it fails, the entry skips the
// table pass instead of reporting an error.
bool tableModuleLoaded() {
    HMODULE module = LoadLibrary("libm7awztbl.a");
    const bool loaded = module && GetProcAddress(module, "TableMain") != nullptr;
    if (module) FreeLibrary(module);
    return loaded;
}

// Everything one call owns until the layout takes it over.
struct Pipeline {
    // work.areas first points at the caller's array and is replaced by an own copy early in the
    // entry; release frees it, so release must not run before that.
    LAYOUT_WORK_BITMAP work{};
    COLOUR_LAYOUT_PARAM param{};
    VUMOOCR_IMAGE lineImage{}, textImage{}, spareTable{}, contrastFree{}, subPixel{};
    TEXTIMG_PARA para{};
    BITMAPINFOHEADER* recog = nullptr;
    BITMAPINFO* stampFree = nullptr;
    tagCellColor* page = nullptr;
    int32_t* charFlags = nullptr;
    // A missing binariser makes release run before this list is initialised, so the destroy call
    // then gets the zeroed record.
    KK_CUTIMAGELIST cuts{};
    COLOR_PALETTE palette{};
    // The Made flags tell release which records were initialised. Code that destroys one of them
    // early must clear its flag, or it is destroyed twice.
    bool paletteMade = false;
    CellLineInfo lines{};
    bool linesMade = false;
    OutAddColorInfo addInfo{};
    ArrayList layers{};
    bool layersMade = false;
    VUMOOCR_AREA* stamps = nullptr;
    VUMOOCR_RECOG_REGION* regions = nullptr;
    uint32_t regionCount = 0;

    // Frees each region's contents before the array. Entries already moved to the caller were
    // zeroed at the move, so nothing of theirs is freed here. Clearing the pointer and the count
    // makes a second call harmless.
    void freeRegions() {
        for (uint32_t i = 0; regions && i < regionCount; ++i)
            freeRecogRegion(&regions[i]);
        if (regions) GR_FREE(regions);
        regions = nullptr;
        regionCount = 0;
    }

    // Releases the working records; the page cell only when no layout has taken it over.
    void release(bool pageOwned) {
        // Pointers are cleared as they are freed, because the entry gives up several of these
        // early and calls release again at its end.
        freeBinaryImage(&lineImage, &textImage);
        freeBinaryImage(&spareTable, &contrastFree);
        freeBinaryImage(&subPixel, nullptr);
        if (work.areas) GR_FREE(work.areas);
        work.areas = nullptr;
        freeDIB(recog);
        recog = nullptr;
        if (stampFree) freeDIB(&stampFree->bmiHeader);
        stampFree = nullptr;
        if (charFlags) GR_FREE(charFlags);
        charFlags = nullptr;
        KK_CUTIMAGELIST_destroy(&cuts);
        // The line records are released with the palette and the page as arguments, so this must
        // come before the palette is destroyed and the cell tree is freed.
        if (linesMade && pageOwned)
            CellLineInfo_FreeTableLines(&lines, paletteMade ? &palette : nullptr, page);
        // The third argument is 1 when the layout holds the tree, the same value the success path
        // passes once the conversion is done.
        if (linesMade)
            CellLineInfo_Release(&lines, paletteMade ? &palette : nullptr, pageOwned ? 0 : 1, page);
        linesMade = false;
        if (paletteMade) COLOR_PALETTE_destroy(&palette);
        paletteMade = false;
        freeOutAddColorInfo(&addInfo);
        if (layersMade) destroyTableColorLayers(&layers);
        layersMade = false;
        if (stamps) GR_FREE(stamps);
        stamps = nullptr;
        freeRegions();
        // With pageOwned false the tree belongs to the layout, and freeing it here would leave the
        // layout pointing at dead elements.
        if (pageOwned && page) ocr_free_cell_color(page, nullptr);
        page = nullptr;
    }
};

// Copies size bytes of a caller's record into a zeroed full-size record.
template <typename T> void copyRecord(T* out, const T* in) {
    std::memset(static_cast<void*>(out), 0, sizeof(T));
    // The size is the first four bytes of either record, and the caller must have checked it to be
    // 1 to 48. A 40-byte record leaves the last 8 bytes zero, so fields it does not reach read as
    // 0.
    const uint32_t size = *reinterpret_cast<const uint32_t*>(in);
    std::memcpy(static_cast<void*>(out), in, size);
    *reinterpret_cast<uint32_t*>(out) = kRecordSize;
}

// Multiplies a region's area and its words' areas by the reduction factor.
void scaleRegion(VUMOOCR_RECOG_REGION& r, int f) {
    // All four edges are multiplied alike, with no rounding back to the page edge: with f = 2 a
    // right edge of 100 becomes 200.
    r.left = uint16_t(r.left * f), r.top = uint16_t(r.top * f);
    r.right = uint16_t(r.right * f), r.bottom = uint16_t(r.bottom * f);
    for (int32_t w = 0; r.words && w < r.wordCount; ++w) {
        VUMOOCR_RECOG_WORD& word = r.words[w];
        word.left = uint16_t(word.left * f), word.top = uint16_t(word.top * f);
        word.right = uint16_t(word.right * f), word.bottom = uint16_t(word.bottom * f);
    }
}

} // namespace

extern "C" {

// Picks the divisor from colour depth and resolution; one-bit images are never reduced. In mode 0,
// 200 stays at 1, 300 gives 2 and 600 gives 3; a non-zero mode raises the first limit to 240, so
// 220 gives 1 instead of 2.
int layoutReductionFactor(int bitCount, int32_t resolution, int mode) {
    if (bitCount == 1) return 1;
    if (resolution <= (mode != 0 ? 240 : 200)) return 1;
    return resolution <= 400 ? 2 : 3;
}

// Copies both records and checks the copies, returning 0 or a small code that the entry joins to
// 0x20000, so 14 reaches the caller as 0x2000E. On success the area list in work is still the
// caller's array.
int copyInputToWork(const VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                    LAYOUT_WORK_BITMAP* work, COLOUR_LAYOUT_PARAM* workParam) {
    if (!input || !param || !input->bitmap) return 2;
    const VUMOOCR_BITMAP* b = input->bitmap;
    // Must come before the copies, since these sizes decide how many bytes are read and written.
    if (b->size < 1 || b->size > uint32_t(kRecordSize) || param->size < 1 || param->size > kRecordSize)
        return 14;
    copyRecord(work, b);
    copyRecord(workParam, param);
    const BITMAPINFOHEADER* h = work->bitmapInfo ? &work->bitmapInfo->bmiHeader : nullptr;
    if (!h || !isValidDIB(h) || work->resolution <= 0) return 8;
    const VUMOOCR_AREA& a = work->area;
    // Edges are inclusive: in a bitmap 100 pixels wide the largest right edge is 99.
    if (a.right < a.left || a.bottom < a.top || a.right >= h->biWidth || a.bottom >= absHeight(*h)) return 9;
    // Bit 15 set means a negative 16-bit count, such as -1, and is refused before the loop below
    // uses the count.
    if (uint16_t(work->areaCount) & 0x8000u) return 9;
    // A null area list is accepted only with a count of 0.
    for (int i = 0; i < work->areaCount; ++i)
        if (!work->areas || !areaInside(work->areas[i], a)) return 9;
    // At least one bit is needed from each of two groups, bits 16 to 18 here and bits 0 to 15 or
    // 19 below. 0x10000 alone passes this test and gives 12; 0x10001 passes both.
    if ((workParam->char_flags & 0x70000u) == 0) return 11;
    if ((workParam->char_flags & 0x8FFFFu) == 0) return 12;
    if (workParam->orientation > 5 || workParam->orientation == 3) return 10;
    // The reserved colours must fit in the palette.
    if (workParam->palette_max < workParam->reserved_count) return 14;
    if (workParam->percentage < 0) return 14;
    // One of the low three bits is required. A parameter record that ends before layout_flags
    // leaves the field zero and is refused here.
    if ((workParam->layout_flags & 7u) == 0) return 14;
    return 0;
}

// Runs the whole recognition. Returns 0 on success but also when progress was cancelled, in which
// case *layoutOut is null, so a caller must check the layout as well as the result. The reuse
// images count only when both are given and the image is not two-colour.
uint32_t ocr_recognize_layout_structure_entry(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                                              VUMOOCR_LAYOUT_STRUCTURE** layoutOut, int layout2, int mode,
                                              const VUMOOCR_IMAGE* reuseLine, const VUMOOCR_IMAGE* reuseText,
                                              VUMOOCR_RECOG_REGION** regionsOut, uint32_t* regionCountOut) {
    round_recogCell = 0;
    std::memset(&processTime, 0, sizeof processTime);
    const uint32_t start = GetTickCount();
    // Holds the start tick until the call succeeds and only then the elapsed time, so after a
    // failed or cancelled call this value is not a duration.
    processTime.values[kPtTotal] = start;
    // Outputs are cleared before any check, so a refused call does not leave old pointers behind.
    if (layoutOut) *layoutOut = nullptr;
    if (regionsOut && regionCountOut) *regionsOut = nullptr, *regionCountOut = 0;

    Pipeline p;
    // This return and the next two bypass release because the pipeline owns nothing yet and
    // work.areas is still the caller's.
    if (const int c = copyInputToWork(input, param, &p.work, &p.param)) return 0x20000u | uint32_t(c);
    if (!layoutOut) return 0x20002u;
    // The caller's excluded areas stay the caller's: the work record gets its own copy.
    if (p.work.areaCount > 0) {
        auto* copy = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * size_t(p.work.areaCount)));
        if (!copy) return 0x10001u;
        std::memcpy(copy, p.work.areas, sizeof(VUMOOCR_AREA) * size_t(p.work.areaCount));
        p.work.areas = copy;
    } else {
        p.work.areas = nullptr;
        p.work.areaCount = 0;
    }
    // For failures while the pipeline still owns the tree; once the layout exists, failLayout
    // takes its place.
    auto fail = [&](uint32_t word) {
        p.release(true);
        return word;
    };
    const BITMAPINFOHEADER& h = input->bitmap->bitmapInfo->bmiHeader;
    // The black-and-white and no-images switches are read from the caller's own record.
    const uint32_t callerFlags =
        param->size >= int32_t(offsetof(COLOUR_LAYOUT_PARAM, layout_flags) + 4) ? param->layout_flags : 0;
    // Full-size dimensions, kept for reducing the areas; the reduced image has its own header in
    // p.recog.
    const int width = h.biWidth, height = absHeight(h);
    const int32_t callerResolution = input->bitmap->resolution;

    VUMOOCR_AREA& area = p.work.area;
    // Must be worked out before the area is reduced below, since it compares against full-size
    // dimensions.
    const bool wholePage =
        area.left == 0 && area.top == 0 && area.right + 1 == width && area.bottom + 1 == height;

    const int f = layoutReductionFactor(h.biBitCount, p.work.resolution, mode);
    if (h.biBitCount != 1 && !binariserLoaded()) return fail(0x20010u);
    if (f > 1) {
        const int rw = (width + f - 1) / f, rh = (height + f - 1) / f;
        p.work.resolution /= f;
        // The clamps matter because edges are rounded up: with width 1000 and f = 2 the reduced
        // width is 500, and a right edge of 999 becomes 500, one past the last column, so it is
        // held at 499.
        area.left = uint16_t(std::min(area.left / f, rw - 1));
        area.top = uint16_t(std::min(area.top / f, rh - 1));
        area.right = uint16_t(std::min<int>(ceilDiv(area.right, f), rw - 1));
        area.bottom = uint16_t(std::min<int>(ceilDiv(area.bottom, f), rh - 1));
        for (int i = 0; i < p.work.areaCount; ++i)
            reduceArea(&p.work.areas[i], f, width, height);
    }

    KK_CUTIMAGELIST_initialize(&p.cuts);
    p.recog = extractRecogImage(&input->bitmap->bitmapInfo->bmiHeader, f);
    if (!p.recog) return fail(0x10001u);
    const bool twoColour = getPaletteNum(p.recog) == 2;
    const uint32_t flags = p.param.layout_flags;
    const int fullLayout = (flags & kFullLayout) == kFullLayout ? 1 : 0;
    int partFlag = 0;

    // Reused images still need the text parameters, and the text image needs para.expand, so those
    // are computed between the two conversions.
    if (reuseLine && reuseText && !twoColour) {
        if (convertReusedBinaryImage(&p.work, p.recog, 1, reuseLine, &p.lineImage)) return fail(0x60001u);
        unsigned tw = 0, th = 0, ts = 0;
        if (const int r = vumo_ocr_ExtractTextPara(unsigned(p.work.resolution), p.recog->biWidth,
                                                   unsigned(absHeight(*p.recog)), &p.para, &tw, &th, &ts))
            return fail(withClass(0x60000u, r));
        if (convertReusedBinaryImage(&p.work, p.recog, p.para.expand, reuseText, &p.textImage))
            return fail(0x60001u);
        // The line, text and parameter outputs are null here because they exist already; this run
        // supplies only partFlag and the contrast-free image.
        if (const int r = convertToBinaryImage(&p.work, p.recog, f, nullptr, nullptr, nullptr, &partFlag,
                                               &p.contrastFree, 0, 0, &input->bitmap->bitmapInfo->bmiHeader,
                                               callerResolution, mode))
            return fail(withClass(0x60000u, r));
    } else if (const int r =
                   convertToBinaryImage(&p.work, p.recog, f, &p.lineImage, &p.textImage, &p.para, &partFlag,
                                        &p.contrastFree, (flags & 0x200u) ? 1 : 0, fullLayout,
                                        &input->bitmap->bitmapInfo->bmiHeader, callerResolution, mode)) {
        return fail(withClass(0x60000u, r));
    }
    int subFactor = 0;
    if (flags & 0x200u) {
        if (const int r = convertToSubPixelBinaryImage(&p.work, p.recog, &p.subPixel, &subFactor, fullLayout,
                                                       flags, mode))
            return fail(withClass(0x60000u, r));
    }

    p.page = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
    if (!p.page) return fail(0x10001u);
    uint16_t excludedCount = 0;
    if (!copyAreaInfo(&p.work, &p.page->area, &p.page->excluded, &excludedCount)) return fail(0x10001u);
    p.page->excludedCount = int16_t(excludedCount);

    const VUMOOCR_AREA& la = p.lineImage.area;
    // Adds edge areas to the excluded list, for whole pages only. At the minimum of 32 pixels two
    // 16-pixel corner squares just fit side by side: 0 to 15 and 16 to 31.
    if (la.right - la.left + 1 >= 32 && la.bottom - la.top + 1 >= 32 && wholePage &&
        (!layout2 || g_tb_not_subject_area_setting == 1)) {
        const int n = p.page->excludedCount;
        auto* grown = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * size_t(n + 6)));
        if (!grown) return fail(0x10001u);
        if (n > 0) std::memcpy(grown, p.page->excluded, sizeof(VUMOOCR_AREA) * size_t(n));
        const uint16_t L = la.left, T = la.top, R = la.right, B = la.bottom;
        // Four 16 by 16 corner squares, then two strips 11 pixels wide down the full left and
        // right edges, in line-image coordinates.
        const VUMOOCR_AREA borders[6] = {
            {L, T, uint16_t(L + 15), uint16_t(T + 15)},
            {uint16_t(R - 15), T, R, uint16_t(T + 15)},
            {L, uint16_t(B - 15), uint16_t(L + 15), B},
            {uint16_t(R - 15), uint16_t(B - 15), R, B},
            {L, T, uint16_t(L + 10), B},
            {uint16_t(R - 10), T, R, B},
        };
        std::memcpy(grown + n, borders, sizeof borders);
        // The old list is freed only after its entries were copied into the larger one, and the
        // page then owns the new list.
        if (p.page->excluded) GR_FREE(p.page->excluded);
        p.page->excluded = grown;
        p.page->excludedCount = int16_t(n + 6);
    }

    tagCharColor** chars = input->chars;
    const uint32_t charCount = input->charCount;
    if (chars && charCount > 0) {
        // Brings the character areas to the reduced image's coordinates, writing into the caller's
        // own records. With f = 2 a left edge of 5 becomes 2 and a right edge of 9 becomes 5; with
        // f = 1 nothing changes.
        for (uint32_t i = 0; i < charCount; ++i) {
            VUMOOCR_AREA& c = chars[i]->imageArea;
            c.left = uint16_t(c.left / f), c.top = uint16_t(c.top / f);
            c.right = ceilDiv(c.right, f), c.bottom = ceilDiv(c.bottom, f);
        }
        p.charFlags = static_cast<int32_t*>(GR_CALLOC(charCount, sizeof(int32_t)));
        if (!p.charFlags) return fail(0x10001u);
    }

    int32_t cancel = 0;
    auto* recogInfo = reinterpret_cast<BITMAPINFO*>(p.recog);
    if ((flags & 0x40u) && tableModuleLoaded()) {
        const uint32_t r = CallNewTableExtract(recogInfo, &p.lineImage, p.param.progress, p.page, &cancel,
                                               &p.cuts, &p.param, &p.stamps);
        // Cancelling takes precedence over an error code and ends the call with 0 and no layout.
        if (r != 0 || cancel) return fail(cancel ? 0 : r);
    }
    // The result is ignored on purpose: a failure here does not stop the recognition.
    if (!twoColour && (flags & 0x200u) && ENGPRM_isNewTBEveryCells())
        (void)eachCellBinarize(p.recog, p.work.resolution,
                               ENGPRM_isUseContrastFreeWithNewTB() ? &p.contrastFree : &p.lineImage,
                               &p.subPixel, p.page, fullLayout);

    cancel = 0;
    processTime.values[kPtCells] = GetTickCount();
    CELL_RECOG_CONTEXT ctx{};
    // The context carries both the reduced image and the full-size page; factor relates the two,
    // and resolution is that of the full-size page.
    ctx.recogImage = recogInfo;
    ctx.pageImage = input->bitmap->bitmapInfo;
    ctx.imageRecord = input->bitmap;
    ctx.resolution = callerResolution;
    ctx.lineImage = &p.lineImage;
    ctx.textImage = &p.textImage;
    ctx.textPara = &p.para;
    ctx.chars = chars;
    ctx.charCount = charCount;
    ctx.charFlags = p.charFlags;
    ctx.cancel = &cancel;
    ctx.cutImages = &p.cuts;
    ctx.partBinarize = partFlag;
    ctx.spareTable = &p.spareTable;
    ctx.factor = f;
    ctx.stamps = &p.stamps;
    ctx.layout2 = layout2;
    ctx.stampFreeOut = &p.stampFree;
    ctx.contrastFree = &p.contrastFree;
    ctx.subPixel = &p.subPixel;
    ctx.subPixelFactor = subFactor;
    const bool wantRegions = regionsOut && regionCountOut;
    // Null pointers tell recognizeCell that the caller wants no regions; both outputs must be
    // given for them to be collected.
    ctx.regions = wantRegions ? &p.regions : nullptr;
    ctx.regionCount = wantRegions ? &p.regionCount : nullptr;
    if (const uint32_t r = recognizeCell(&ctx, &p.param, p.page, 1)) return fail(r);
    // Must come before textScale is computed: with expand 2 and f = 2, expand becomes 4 and
    // textScale 2 instead of 1.
    if (partFlag && ENGPRM_isUseOriginalForPartBinarize()) p.para.expand *= f;

    // ctx still points at the images and stamps freed here, so it must not be used beyond this
    // point.
    freeBinaryImage(&p.spareTable, &p.contrastFree);
    freeBinaryImage(&p.subPixel, nullptr);
    if (p.stamps) GR_FREE(p.stamps);
    p.stamps = nullptr;
    processTime.values[kPtCells] = GetTickCount() - processTime.values[kPtCells];
    if (cancel) return fail(0);

    if (chars && charCount > 0) {
        if (const int r = checklist_emf_color(chars, charCount, p.charFlags, p.page))
            return fail(withClass(0x20000u, r));
        GR_FREE(p.charFlags);
        p.charFlags = nullptr;
    }
    if (!COLOR_PALETTE_initialize(&p.palette, int(p.param.palette_max), int(p.param.reserved_count),
                                  p.param.reserved_colors))
        return fail(0x10001u);
    p.paletteMade = true;

    // Runs in the black-and-white case too, so the conversion and the release below always get an
    // initialised record.
    CellLineInfo_Init(&p.lines);
    p.linesMade = true;
    // Black-and-white output skips line division, colouring, layers and joining altogether.
    if (callerFlags & 0x8u) {
        if (ChangeColorBW(p.page, &p.palette)) return fail(0x10001u);
    } else {
        // Lines are divided before colouring, which takes the divided lines, and joined only
        // afterwards, when the layers exist.
        if (!divideCellLines(p.page, &p.lines, p.work.resolution)) return fail(0x60001u);
        // Dots per inch to pixels per metre, the unit of the bitmap header: 300 gives 11811 after
        // truncation.
        const int32_t ppm = int32_t(double(callerResolution) * 100.0 / 2.54);
        p.recog->biXPelsPerMeter = ppm;
        p.recog->biYPelsPerMeter = ppm;
        processTime.values[kPtColour] = GetTickCount();
        if (const int r =
                ocr_add_color(p.recog, &p.lineImage, &p.textImage, &p.param, chars, charCount,
                              chars && charCount > 0 ? 1 : 0, 0, p.page, &p.palette, &p.addInfo, &p.lines))
            return fail(withClass(0x60000u, r));
        processTime.values[kPtColour] = GetTickCount() - processTime.values[kPtColour];
        initTableColorLayers(&p.layers);
        p.layersMade = true;
        // The steps run left to right and stop at the first failure. The layers are built first
        // from addInfo because the joining and the last corner step read them.
        if (!createTableColorLayers(&p.layers, p.page, &p.addInfo) ||
            !joinCellLines(p.page, &p.lines, &p.palette, &p.layers) || !divideRows(p.page, &p.palette) ||
            !createCornerByMennuriCells(p.page, &p.palette) ||
            !createCornerBySameColorRuledLines(p.page, &p.palette, &p.lines, &p.layers))
            return fail(0x10001u);
        freeOutAddColorInfo(&p.addInfo);
        destroyTableColorLayers(&p.layers);
        p.layersMade = false;
    }
    // Only the layout2 entry points fill in touch lines, and this happens while the pipeline still
    // holds the tree.
    if (layout2 && !copyTouchLineInfo(p.page)) return fail(0x10001u);

    VUMOOCR_LAYOUT_STRUCTURE* layout = convertCellResultToLayoutStructure(p.page, f, &p.lines);
    if (!layout) return fail(0x10001u);
    *layoutOut = layout;
    // Done by hand with the argument for a tree owned by the layout; clearing linesMade keeps
    // release from repeating it.
    CellLineInfo_Release(&p.lines, &p.palette, 1, p.page);
    p.linesMade = false;
    p.page = nullptr; // the layout holds the tree now
    // Frees the tree through the layout, then the rest through release(false), so the tree is not
    // freed twice. Images already attached go with the layout, as the pipeline's records of them
    // were zeroed.
    auto failLayout = [&](uint32_t word) {
        ocr_free_document_structure(layout, nullptr);
        *layoutOut = nullptr;
        p.release(false);
        return word;
    };

    if (wantRegions) {
        // Regions go back to page pixels first, because they are matched below with the layout's
        // domains by exact edges.
        for (uint32_t i = 0; i < p.regionCount; ++i)
            scaleRegion(p.regions[i], f);
        if (layout->domainCount > 0) {
            // One slot per domain, so slot d belongs to layout->domains[d]; a domain with no
            // matching region keeps a zeroed slot. With no domains the outputs stay null and 0.
            auto* slots = static_cast<VUMOOCR_RECOG_REGION*>(
                GR_CALLOC(layout->domainCount, sizeof(VUMOOCR_RECOG_REGION)));
            if (!slots) return failLayout(0x20001u);
            for (uint32_t d = 0; d < layout->domainCount; ++d) {
                const tagDomainColor* domain = layout->domains[d];
                if (!domain || domain->kind != 0) continue;
                const VUMOOCR_AREA& a = domain->area;
                for (uint32_t r = 0; r < p.regionCount; ++r) {
                    VUMOOCR_RECOG_REGION& src = p.regions[r];
                    if (src.kind != 0 || src.left != a.left || src.top != a.top || src.right != a.right ||
                        src.bottom != a.bottom)
                        continue;
                    // The search goes on after a match, so a later region with the same edges
                    // replaces an earlier one, whose contents are freed first.
                    freeRecogRegion(&slots[d]);
                    slots[d] = src;
                    // The copy above shares the source's pointers; zeroing the source leaves the
                    // slot as sole owner before freeRegions runs.
                    std::memset(&src, 0, sizeof src);
                }
            }
            *regionsOut = slots;
            *regionCountOut = layout->domainCount;
        }
        p.freeRegions();
    }

    // The colours must be taken from the palette before it is destroyed just below.
    if (p.palette.count > 0 &&
        !COLOR_PALETTE_getOutputColorPalette(&p.palette, &layout->colors, &layout->colorCount))
        return failLayout(0x10001u);
    COLOR_PALETTE_destroy(&p.palette);
    p.paletteMade = false;
    KK_CUTIMAGELIST_destroy(&p.cuts);

    if (callerFlags & 0x100u) {
        freeBinaryImage(&p.lineImage, &p.textImage);
    } else {
        layout->lineImage = static_cast<VUMOOCR_IMAGE*>(GR_MALLOC(sizeof(VUMOOCR_IMAGE)));
        if (!layout->lineImage) return failLayout(0x10001u);
        *layout->lineImage = p.lineImage;
        // The pixels now belong to the layout; without this, release would free them underneath
        // it.
        std::memset(&p.lineImage, 0, sizeof p.lineImage);
        layout->textImage = static_cast<VUMOOCR_IMAGE*>(GR_MALLOC(sizeof(VUMOOCR_IMAGE)));
        if (!layout->textImage) return failLayout(0x10001u);
        *layout->textImage = p.textImage;
        std::memset(&p.textImage, 0, sizeof p.textImage);
        layout->textImageParam = static_cast<TEXTIMG_PARA*>(GR_MALLOC(sizeof(TEXTIMG_PARA)));
        if (!layout->textImageParam) return failLayout(0x10001u);
        *layout->textImageParam = p.para;
        layout->reduction = uint32_t(f);
        // The ratio of the text image's expansion to the reduction: expand 2 with f = 2 gives 1.0,
        // with f = 1 it gives 2.0.
        layout->textScale = double(p.para.expand) / double(f);
        // The stamp-free image is preferred when recognition made one. The layout gets a copy
        // because release frees both sources.
        const BITMAPINFOHEADER* shown = p.stampFree ? &p.stampFree->bmiHeader : p.recog;
        BITMAPINFOHEADER* copy = copyDIB(shown);
        if (!copy) return failLayout(0x10001u);
        layout->bitmap = copy;
    }
    for (uint32_t i = 0; i < layout->cornerCount; ++i)
        if (layout->corners[i] && layout->corners[i]->owner == nullptr) layout->corners[i]->attribute = 0;
    p.release(false);
    processTime.values[kPtTotal] = GetTickCount() - start;
    return 0;
}

} // extern "C"

namespace {

// The caller's bitmap of another depth than 1 or 24 is converted for the call and put back after it.
struct DepthGuard {
    VUMOOCR_BITMAP* record = nullptr;
    BITMAPINFO* own = nullptr;
    BITMAPINFO* converted = nullptr;
    explicit DepthGuard(VUMOOCR_LAYOUT_INPUT* input) {
        // Missing input is left untouched for the entry to report.
        if (!input || !input->bitmap || !input->bitmap->bitmapInfo) return;
        const int bits = input->bitmap->bitmapInfo->bmiHeader.biBitCount;
        if (bits == 1 || bits == 24) return;
        record = input->bitmap;
        own = record->bitmapInfo;
        // An invalid bitmap or a failed conversion leaves null in the record, which
        // copyInputToWork answers with code 8 once the sizes pass.
        converted = isValidDIB(&own->bmiHeader) ? ConvertToFullColorImage(own) : nullptr;
        record->bitmapInfo = converted;
    }
    // Runs when the wrapper returns, on success or failure, so the caller gets its own bitmap
    // pointer back. The record is altered meanwhile and must not be shared with another call.
    ~DepthGuard() {
        if (!record) return;
        record->bitmapInfo = own;
        if (converted) FreeBITMAPINFOUtilBuffer(converted);
    }
};

// Holds both height limits at 20 for a call; restores the caller's values afterwards.
struct HeightLimits {
    int32_t keisen, separator;
    // The current values are read here, before the body overwrites them. They are engine-wide
    // settings, so other work in the same process sees 20 during the call.
    HeightLimits() : keisen(ENGPRM_getKeisenHeightMax()), separator(ENGPRM_getSeparatorHeightMax()) {
        vumo_ocr_set_engine_param("KeisenHeightMax", "20");
        vumo_ocr_set_engine_param("SeparatorHeightMax", "20");
    }
    ~HeightLimits() {
        // Room for the longest 32-bit value, -2147483648, which takes 12 characters with its
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", keisen);
        vumo_ocr_set_engine_param("KeisenHeightMax", text);
        std::snprintf(text, sizeof text, "%d", separator);
        vumo_ocr_set_engine_param("SeparatorHeightMax", text);
    }
};

} // namespace

extern "C" {

// The plain variant: no touch lines, no height limits, and edge areas are excluded on whole pages.
uint32_t ocr_recognize_layout_structure(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                                        VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount,
                                        VUMOOCR_LAYOUT_STRUCTURE** layout) {
    DepthGuard depth(input);
    return ocr_recognize_layout_structure_entry(input, param, layout, 0, 0, nullptr, nullptr, regions,
                                                regionCount);
}

// Passes layout2 as 1, so touch lines are filled in, and edge areas are excluded only when
// g_tb_not_subject_area_setting is 1.
uint32_t ocr_recognize_layout_structure2(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param,
                                         VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount,
                                         VUMOOCR_LAYOUT_STRUCTURE** layout) {
    DepthGuard depth(input);
    HeightLimits limits;
    return ocr_recognize_layout_structure_entry(input, param, layout, 1, 0, nullptr, nullptr, regions,
                                                regionCount);
}

// Like the layout2 call, but starting from line and text images made earlier. If either is null,
// or the image is two-colour, both are made afresh.
uint32_t ocr_recognize_layout_structure2_binReuse(VUMOOCR_LAYOUT_INPUT* input,
                                                  const COLOUR_LAYOUT_PARAM* param,
                                                  const VUMOOCR_IMAGE* reuseLine,
                                                  const VUMOOCR_IMAGE* reuseText,
                                                  VUMOOCR_RECOG_REGION** regions, uint32_t* regionCount,
                                                  VUMOOCR_LAYOUT_STRUCTURE** layout) {
    DepthGuard depth(input);
    HeightLimits limits;
    return ocr_recognize_layout_structure_entry(input, param, layout, 1, 0, reuseLine, reuseText, regions,
                                                regionCount);
}

// Returns no regions and passes mode on; a non-zero mode keeps images of up to 240 at full size
// instead of 200.
uint32_t ocr_recognize_layout_structure_for_DRAV(VUMOOCR_LAYOUT_INPUT* input,
                                                 const COLOUR_LAYOUT_PARAM* param,
                                                 VUMOOCR_LAYOUT_STRUCTURE** layout, int mode) {
    DepthGuard depth(input);
    HeightLimits limits;
    return ocr_recognize_layout_structure_entry(input, param, layout, 1, mode, nullptr, nullptr, nullptr,
                                                nullptr);
}

// Copies the record of the latest call, in GetTickCount milliseconds. A null record is ignored and
// the result is still 0.
uint32_t vumo_ocr_debug_get_layout_structure_process_time(LAYOUT_PROCESS_TIME* record) {
    if (record) *record = processTime;
    return 0;
}

} // extern "C"
