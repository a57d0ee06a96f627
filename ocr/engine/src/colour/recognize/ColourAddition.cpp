// Colour addition inside layout-structure recognition: every element of the cell tree is sampled from
// the page, reconstructed, clustered and mapped onto the palette, and the table cells' colour result made.
#include "colour/recognize/CellLines.h"
#include "colour/recognize/ColourCluster.h"
#include "colour/recognize/ColourCornerPlanes.h"
#include "colour/recognize/ColourModel.h"
#include "colour/recognize/ColourReconstruct.h"
#include "colour/recognize/ColourSample.h"
#include "colour/recognize/LayoutRecognition.h"

namespace {

// An all-zero area marks a character without an image of its own, which CountAllYousoNum leaves
// out.
bool zeroArea(const VUMOOCR_AREA& a) {
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

} // namespace

extern "C" {

// Counts the coloured elements of a cell tree by recursion: the cell itself, each domain of kind 4
// or 5, characters with an image area, and table lines. It adds to *count, so the caller must
// start it at 0. A cell holding one table with 4 lines and 2 empty cells gives 1 + 4 + 2 = 7.
void CountAllYousoNum(const tagCellColor* cell, int* count) {
    if (!cell || !count) return;
    ++*count;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        const tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        if (domain->kind == 4 || domain->kind == 5) {
            ++*count;
        } else if (domain->kind == 0) {
            // A null row ends its inner loop at once, because the row pointer is part of the loop
            // condition.
            for (uint32_t r = 0; r < domain->rowCount; ++r)
                for (uint32_t c = 0; domain->rows[r] && c < domain->rows[r]->charCount; ++c)
                    if (domain->rows[r]->chars[c] && !zeroArea(domain->rows[r]->chars[c]->imageArea))
                        ++*count;
        } else if (domain->kind == 1) {
            for (uint32_t k = 0; k < domain->cornerCount; ++k) {
                const tagCornerColor* corner = domain->corners[k];
                if (!corner) continue;
                *count += int(corner->lineCount);
                for (uint32_t c = 0; c < corner->cellCount; ++c)
                    CountAllYousoNum(corner->cells[c], count);
            }
        }
    }
}

// Samples background and element colours, reconstructs them, then reduces them to the palette.
// Each step works on the colours the previous one left in the tree and palette, so the order is
// fixed. The first non-zero result ends the run and is returned; 14 stands for unusable arguments.
int ocr_add_color(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                  const VUMOOCR_IMAGE* textImage, const COLOUR_LAYOUT_PARAM* param, tagCharColor** chars,
                  uint32_t charCount, int charFlags, int anyMode, tagCellColor* cell, COLOR_PALETTE* palette,
                  OutAddColorInfo* info, CellLineInfo* lines) {
    if (!image || !param || !cell || !palette) return 14;
    // A one-bit page has no colours to sample, so sampling and clustering are skipped.
    // ChangeColorBW reports failure as non-zero, which becomes 1 here.
    if (image->biBitCount == 1) return ChangeColorBW(cell, palette) ? 1 : 0;
    int elements = 0;
    CountAllYousoNum(cell, &elements);
    // Partial mode needs the flags to be exactly 4; a further bit set beside it selects the full
    // background sampling.
    const int partial = param->layout_flags == 4 ? 1 : 0;
    const bool given = chars || charCount || charFlags;
    // Supplied characters are accepted only as a complete set of list, count and flags; a partly
    // filled set is refused rather than ignored.
    if (given && (!chars || !charFlags || charCount == 0)) return 14;
    if (const int r = partial ? GetPartAllHaikeiColor(image, textImage, lineImage, cell, palette)
                              : GetAllHaikeiColor(image, textImage, cell, palette))
        return r;
    if (const int r = GetHyouRectColor(image, lineImage, textImage, cell, palette, given ? 1 : 0)) return r;
    if (const int r = ColorReconstruction(image, cell, partial, palette)) return r;
    // This mode maps the reconstructed colours at once and leaves out all clustering, and with it
    // the table corner result.
    if (anyMode == 1) return ChangeColorAny(cell, palette);
    if (const int r = ColorClust(cell, elements, palette)) return r;
    (void)ChangeAchromaticColor(cell, palette);
    // Counted only now, because clustering and the achromatic step may change which palette
    // entries are still in use.
    int referred = 0;
    for (uint32_t i = 0; i < palette->count; ++i)
        if (palette->entries[i] && REFERRED_COLOR_IsReferred(palette->entries[i])) ++referred;
    if (const int r = IsNearReservedColor(cell, referred, 3, int(param->layout_flags), palette)) return r;
    if (const int r = ClustMaxColorNum(cell, int(param->layout_flags), palette)) return r;
    if (const int r = ChangeColorAny(cell, palette)) return r;
    // The corner result is made last, from the final colours, and only if the caller supplied both
    // output records.
    if (info && lines) return ChangeColorCorner(cell, palette, lines, info);
    return 0;
}

} // extern "C"

// ---- Colours of a layout the caller has ------------------------------------------------------------

#include "api/EngineParams.h"
#include "colour/recognize/BinaryImages.h"
#include "colour/recognize/ColourUtil.h"
#include "colour/recognize/LayoutConversion.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A negative height marks a top-down bitmap; only the number of rows matters here.
int imageHeight(const BITMAPINFOHEADER* h) {
    return h->biHeight < 0 ? -h->biHeight : h->biHeight;
}

// Rounds left and top down and right and bottom up, so the reduced area never loses pixels of the
// original: with f = 2, 5..9 becomes 2..5.
VUMOOCR_AREA reducedArea(const VUMOOCR_AREA& a, int f) {
    if (f <= 1) return a;
    return VUMOOCR_AREA{uint16_t(a.left / f), uint16_t(a.top / f), uint16_t((a.right + f - 1) / f),
                        uint16_t((a.bottom + f - 1) / f)};
}

// Endpoints may come in either order, so each side is sorted out separately.
VUMOOCR_AREA lineArea(const tagRuledLineColor* l) {
    return VUMOOCR_AREA{std::min(l->x1, l->x2), std::min(l->y1, l->y2), std::max(l->x1, l->x2),
                        std::max(l->y1, l->y2)};
}

// The three bytes are in bitmap order, blue first, as GetRectColorAreaLimit and
// ColorReconstructionLimit write them.
void setGiven(COLOR_REF* slot, const uint8_t colour[3]) {
    slot->given_R = colour[2];
    slot->given_G = colour[1];
    slot->given_B = colour[0];
}

// Samples one average colour through the binary image. On failure it returns 8 and leaves the
// colour bytes as they were.
int GetRectColorAreaLimit(const VUMOOCR_IMAGE* binary, const BITMAPINFOHEADER* image, const VUMOOCR_AREA* a,
                          uint8_t colour[3], int mode) {
    int red = 0, green = 0, blue = 0, failed = 0;
    GetRectColor(binary, image, a->left, a->top, a->right, a->bottom, &red, &green, &blue, mode, &failed);
    if (failed) return 8;
    colour[0] = uint8_t(blue), colour[1] = uint8_t(green), colour[2] = uint8_t(red);
    return 0;
}

// Refines a sampled colour by weighting the pixels around the area and estimating the ink in each
// plane. Kinds 3 and 11 use text weights, 2 and 12 do not, and any other kind returns 0 with the
// colour untouched.
int ColorReconstructionLimit(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* area, int kind,
                             uint8_t colour[3]) {
    int textWeights = 0;
    if (kind == 3 || kind == 11)
        textWeights = 1;
    else if (kind != 2 && kind != 12)
        return 0;
    // Turns pixels per metre into dots per inch: 11811 gives 300. The margin is then 300 / 40 = 7
    // pixels on each side.
    const int resolution = int((image->biXPelsPerMeter + 0.5) * 2.54 / 100);
    const int margin = resolution / 40;
    const int width = image->biWidth, height = imageHeight(image);
    VUMOOCR_AREA a = *area;
    // The margin is cut at the image border before the values go back into 16 bits, where a
    // negative one would wrap round.
    a.left = uint16_t(std::max(0, a.left - margin));
    a.top = uint16_t(std::max(0, a.top - margin));
    a.right = uint16_t(std::min(width - 1, a.right + margin));
    a.bottom = uint16_t(std::min(height - 1, a.bottom + margin));
    if (a.right < a.left || a.bottom < a.top) return 0;
    const int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    // Bitmap rows are padded to 4 bytes: 5 pixels need 15 bytes and take 16.
    const size_t stride = size_t((w * 3 + 3) / 4 * 4);
    // 40 bytes for the header, with the pixel rows directly behind it.
    auto* plane = static_cast<BITMAPINFOHEADER*>(GR_CALLOC(40 + stride * size_t(h), 1));
    auto* weights = static_cast<float*>(GR_CALLOC(size_t(w) * size_t(h), sizeof(float)));
    // Both allocations are checked at once; if either failed, the result is 1 and the frees below
    // release whichever exists.
    int rc = plane && weights ? make_weight_plane_inner(image, &a, plane, weights, textWeights) : 1;
    if (rc == 0) {
        const VUMOOCR_AREA whole{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        int ink = 0, background = 0;
        calc_gbgw_inner(plane, weights, &whole, &ink, &background, 0);
        // Planes 0, 1 and 2 go to bytes 2, 1 and 0, since the colour is stored blue first. The
        // clamp keeps an estimate outside 0..255 from wrapping in the byte.
        colour[2] = uint8_t(std::clamp(ink, 0, 255));
        calc_gbgw_inner(plane, weights, &whole, &ink, &background, 1);
        colour[1] = uint8_t(std::clamp(ink, 0, 255));
        calc_gbgw_inner(plane, weights, &whole, &ink, &background, 2);
        colour[0] = uint8_t(std::clamp(ink, 0, 255));
    } else if (rc == COLOUR_PLANE_NO_STROKE) {
        rc = 0; // nothing usable: the sampled colour stays
    }
    if (plane) GR_FREE(plane);
    if (weights) GR_FREE(weights);
    return rc;
}

} // namespace

extern "C" {

// Picks the binary image and sampling mode by kind, then refines the result. Kinds 3 and 11 sample
// through the text image, 2 and 12 through the line image, 0 and 1 through the caller's mask.
// Returns 8 if the area is missing, too small, of unknown kind or yields no colour.
int ocr_add_color_limit(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                        const VUMOOCR_IMAGE* textImage, const VUMOOCR_IMAGE* mask, const VUMOOCR_AREA* area,
                        int kind, uint8_t colour[3]) {
    if (!image || !area) return 8;
    const VUMOOCR_AREA& a = *area;
    // Both sides must be tiny to be refused, so a long thin line passes: 200 by 1 is sampled, 2 by
    // 2 is not.
    if ((a.right - a.left <= 2 && a.bottom - a.top <= 2) ||
        (a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0))
        return 8;
    int rc = 8;
    switch (kind) {
    case 3:
    case 11:
        rc = GetRectColorAreaLimit(textImage, image, area, colour, 1);
        break;
    case 12:
        rc = GetRectColorAreaLimit(lineImage, image, area, colour, 3);
        break;
    case 2:
        rc = GetRectColorAreaLimit(lineImage, image, area, colour, 1);
        break;
    case 0:
    case 1:
        // Background colours end here, as the ink estimate below applies to strokes only.
        return GetRectColorAreaLimit(mask, image, area, colour, 0);
    default:
        return 8;
    }
    if (rc) return rc;
    return ColorReconstructionLimit(image, area, kind, colour);
}

// Fills the given colours of a layout in four passes: domains, cells, ruled lines, rows. Layout
// areas are in full-size coordinates and are reduced by f before each use. The first non-zero
// result stops the work, and colours set up to then stay in the layout.
int call_add_color_limit(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                         const VUMOOCR_IMAGE* textImage, VUMOOCR_LAYOUT_STRUCTURE* layout, int f) {
    const int width = image->biWidth, height = imageHeight(image);
    // One mask plane is allocated for all cells and wiped for each, so it must be released through
    // finish on every way out.
    BITMAPINFO* plane = CreatePlaneBinaryDIB(width, height, 0xFFFFFF, 0);
    if (!plane) return 1;
    const size_t planeBytes = size_t(GetImageWidthByte(plane)) * size_t(height);
    auto finish = [&](int rc) {
        FreeBITMAPINFOUtilBuffer(plane);
        return rc;
    };
    uint8_t colour[3] = {0, 0, 0};
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        tagDomainColor* d = layout->domains[i];
        if (!d) continue;
        // Text domains are sampled as kind 3 and kinds 4 and 5 as kind 12. Everything else, tables
        // included, gets 0 and is passed over.
        const int kind = d->kind == 0 ? 3 : (d->kind == 4 || d->kind == 5) ? 12 : 0;
        if (kind == 0) continue;
        const VUMOOCR_AREA a = reducedArea(d->area, f);
        if (const int rc = ocr_add_color_limit(image, lineImage, textImage, nullptr, &a, kind, colour))
            return finish(rc);
        setGiven(&d->charColor, colour);
    }
    const int planeRow = GetImageWidthByte(plane);
    for (uint32_t i = 0; i < layout->cellCount; ++i) {
        tagCellColor* cell = layout->cells[i];
        if (!cell) continue;
        const VUMOOCR_AREA cellArea = reducedArea(cell->area, f);
        // Without this the marks of the previous cell would still hide parts of this one.
        std::memset(GetBitPointer(plane), 0, planeBytes);
        // Tables, ruled lines and text rows are marked in turn, so that what stays unmarked in the
        // cell is its background.
        for (uint32_t k = 0; k < layout->domainCount; ++k) {
            const tagDomainColor* d = layout->domains[k];
            if (!d || d->kind != 1) continue;
            const VUMOOCR_AREA a = reducedArea(d->area, f);
            if (!fillAreaMask(plane, &a, &cellArea)) return finish(1);
        }
        for (uint32_t k = 0; k < layout->lineCount; ++k) {
            if (!layout->lines[k]) continue;
            const VUMOOCR_AREA a = reducedArea(lineArea(layout->lines[k]), f);
            if (!fillAreaMask(plane, &a, &cellArea)) return finish(1);
        }
        for (uint32_t k = 0; k < layout->rowCount; ++k) {
            if (!layout->rows[k]) continue;
            const VUMOOCR_AREA a = reducedArea(layout->rows[k]->area, f);
            if (!fillAreaMask(plane, &a, &cellArea)) return finish(1);
        }
        // The row size has to fit the 16-bit field of the mask record, so wider planes are
        // refused.
        if (planeRow > 0x7FFF) return finish(1);
        // The mask is a separate buffer, freed at the end of each round, while the plane itself is
        // kept for the next cell.
        uint8_t* bits = CloneDIBBuffer(plane, 1);
        if (!bits) return finish(1);
        VUMOOCR_IMAGE mask{};
        mask.resolution = lineImage ? lineImage->resolution : 0;
        mask.rowBytes = uint16_t(planeRow);
        mask.rows = uint16_t(height);
        mask.bits = bits;
        mask.area =
            lineImage ? lineImage->area : VUMOOCR_AREA{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
        int rc = ocr_add_color_limit(image, lineImage, textImage, &mask, &cellArea, 1, colour);
        if (rc == 8) {
            // The marks left no background: the cell is sampled again over its whole area.
            std::memset(bits, 0, size_t(planeRow) * size_t(height));
            rc = ocr_add_color_limit(image, lineImage, textImage, &mask, &cellArea, 1, colour);
            // Set only if the second, unmasked sampling gave the colour, which sets these cells
            // apart from those with a true background sample.
            if (rc == 0) cell->fill.color_set = 1;
        }
        GR_FREE(bits);
        if (rc) return finish(rc);
        setGiven(&cell->fill, colour);
    }
    for (uint32_t k = 0; k < layout->lineCount; ++k) {
        tagRuledLineColor* l = layout->lines[k];
        if (!l) continue;
        const VUMOOCR_AREA a = reducedArea(lineArea(l), f);
        if (const int rc = ocr_add_color_limit(image, lineImage, textImage, nullptr, &a, 2, colour))
            return finish(rc);
        setGiven(&l->color, colour);
    }
    for (uint32_t k = 0; k < layout->rowCount; ++k) {
        tagRowColor* row = layout->rows[k];
        if (!row) continue;
        const VUMOOCR_AREA a = reducedArea(row->area, f);
        if (const int rc = ocr_add_color_limit(image, lineImage, textImage, nullptr, &a, 11, colour))
            return finish(rc);
        setGiven(&row->charColor, colour);
    }
    return finish(0);
}

// Checks the input, reduces the page, makes the line and text images and has the layout's colours
// filled in. The high half of the result tells the stage: 0x20000 for unusable input, 0x10000 for
// lack of memory, 0x60000 for a failed recognition step, whose own word is in the low half.
uint32_t ocr_add_color_entry(VUMOOCR_LAYOUT_INPUT* input, const COLOUR_LAYOUT_PARAM* param, void* /*unused*/,
                             VUMOOCR_LAYOUT_STRUCTURE* layout) {
    round_recogCell = 0;
    LAYOUT_WORK_BITMAP work{};
    COLOUR_LAYOUT_PARAM workParam{};
    if (const int c = copyInputToWork(input, param, &work, &workParam)) return 0x20000u | uint32_t(c);
    if (!layout) return 0x20002u;
    const BITMAPINFOHEADER& h = input->bitmap->bitmapInfo->bmiHeader;
    if (h.biBitCount != 24) return 0x20008u;
    // Looks up the two binarisation functions first, so that their absence is reported before any
    // memory is taken.
    if (!GetProcAddress(nullptr, "Niblack_DeltaG_NoizeRemove_fast") || !GetProcAddress(nullptr, "FreeBinImg"))
        return 0x20010u;
    const int width = h.biWidth, height = imageHeight(&h);
    const int f = layoutReductionFactor(24, work.resolution, 0);
    // The work record gets its own excluded areas, reduced with the page.
    VUMOOCR_AREA* areas = nullptr;
    if (work.areaCount > 0) {
        areas = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * size_t(work.areaCount)));
        if (!areas) return 0x10001u;
        // Copied because reduceArea changes the entries in place, and the list in the work record
        // must not be altered for its owner.
        std::memcpy(areas, work.areas, sizeof(VUMOOCR_AREA) * size_t(work.areaCount));
    }
    work.areas = areas;
    if (f > 1) {
        const int rw = (width + f - 1) / f, rh = (height + f - 1) / f;
        work.resolution /= f;
        VUMOOCR_AREA& a = work.area;
        // Rounding right and bottom up can step past the reduced page: width 8 with f = 4 gives 2
        // columns, and right = 7 becomes 2, which is cut back to 1.
        a.left = uint16_t(std::min(a.left / f, rw - 1));
        a.top = uint16_t(std::min(a.top / f, rh - 1));
        a.right = uint16_t(std::min((a.right + f - 1) / f, rw - 1));
        a.bottom = uint16_t(std::min((a.bottom + f - 1) / f, rh - 1));
        for (int i = 0; i < work.areaCount; ++i)
            reduceArea(&work.areas[i], f, width, height);
    }
    BITMAPINFOHEADER* recog = extractRecogImage(&input->bitmap->bitmapInfo->bmiHeader, f);
    VUMOOCR_IMAGE lineImage{}, textImage{};
    TEXTIMG_PARA para{};
    COLOR_PALETTE palette{};
    bool paletteMade = false;
    // Common exit once the images exist. The palette has a flag of its own, because it may be
    // destroyed only after it was initialised.
    auto done = [&](uint32_t word) {
        freeBinaryImage(&lineImage, &textImage);
        if (paletteMade) COLOR_PALETTE_destroy(&palette);
        freeDIB(recog);
        if (areas) GR_FREE(areas);
        return word;
    };
    if (!recog) return done(0x10001u);
    const int fullLayout = (workParam.layout_flags & 0x2C7u) == 0x2C7u ? 1 : 0;
    int partFlag = 0;
    if (const int r = convertToBinaryImage(&work, recog, f, &lineImage, &textImage, &para, &partFlag, nullptr,
                                           0, fullLayout, &input->bitmap->bitmapInfo->bmiHeader,
                                           input->bitmap->resolution, 0))
        return done(0x60000u | uint32_t(r & 0xFFFF));
    if (!COLOR_PALETTE_initialize(&palette, int(workParam.palette_max), int(workParam.reserved_count),
                                  workParam.reserved_colors))
        return done(0x10001u);
    paletteMade = true;
    // Dots per inch to pixels per metre: 300 becomes 11811. ColorReconstructionLimit takes its
    // margin from this field, so it must be set before the call below.
    const int32_t ppm = int32_t(double(input->bitmap->resolution) * 100.0 / 2.54);
    recog->biXPelsPerMeter = ppm;
    recog->biYPelsPerMeter = ppm;
    if (const int r = call_add_color_limit(recog, &lineImage, &textImage, layout, f))
        return done(0x60000u | uint32_t(r & 0xFFFF));
    if (palette.count > 0) {
        RGBHSI** colours = nullptr;
        uint32_t count = 0;
        // The new colours are fetched before the old ones are freed, so a failure here leaves the
        // layout's list intact.
        if (!COLOR_PALETTE_getOutputColorPalette(&palette, &colours, &count)) return done(0x10001u);
        for (uint32_t k = 0; k < layout->colorCount; ++k)
            if (layout->colors && layout->colors[k]) GR_FREE(layout->colors[k]);
        if (layout->colors) GR_FREE(layout->colors);
        // The layout owns the new list from here on; the palette itself is destroyed in done.
        layout->colors = colours;
        layout->colorCount = count;
    }
    return done(0);
}

} // extern "C"
