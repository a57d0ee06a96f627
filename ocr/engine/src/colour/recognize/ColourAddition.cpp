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

bool zeroArea(const VUMOOCR_AREA& a) {
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

} // namespace

extern "C" {

void CountAllYousoNum(const tagCellColor* cell, int* count) {
    if (!cell || !count) return;
    ++*count;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        const tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        if (domain->kind == 4 || domain->kind == 5) {
            ++*count;
        } else if (domain->kind == 0) {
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

int ocr_add_color(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                  const VUMOOCR_IMAGE* textImage, const COLOUR_LAYOUT_PARAM* param, tagCharColor** chars,
                  uint32_t charCount, int charFlags, int anyMode, tagCellColor* cell, COLOR_PALETTE* palette,
                  OutAddColorInfo* info, CellLineInfo* lines) {
    if (!image || !param || !cell || !palette) return 14;
    if (image->biBitCount == 1) return ChangeColorBW(cell, palette) ? 1 : 0;
    int elements = 0;
    CountAllYousoNum(cell, &elements);
    const int partial = param->layout_flags == 4 ? 1 : 0;
    const bool given = chars || charCount || charFlags;
    if (given && (!chars || !charFlags || charCount == 0)) return 14;
    if (const int r = partial ? GetPartAllHaikeiColor(image, textImage, lineImage, cell, palette)
                              : GetAllHaikeiColor(image, textImage, cell, palette))
        return r;
    if (const int r = GetHyouRectColor(image, lineImage, textImage, cell, palette, given ? 1 : 0)) return r;
    if (const int r = ColorReconstruction(image, cell, partial, palette)) return r;
    if (anyMode == 1) return ChangeColorAny(cell, palette);
    if (const int r = ColorClust(cell, elements, palette)) return r;
    (void)ChangeAchromaticColor(cell, palette);
    int referred = 0;
    for (uint32_t i = 0; i < palette->count; ++i)
        if (palette->entries[i] && REFERRED_COLOR_IsReferred(palette->entries[i])) ++referred;
    if (const int r = IsNearReservedColor(cell, referred, 3, int(param->layout_flags), palette)) return r;
    if (const int r = ClustMaxColorNum(cell, int(param->layout_flags), palette)) return r;
    if (const int r = ChangeColorAny(cell, palette)) return r;
    if (info && lines) return ChangeColorCorner(cell, palette, lines, info);
    return 0;
}

} // extern "C"
