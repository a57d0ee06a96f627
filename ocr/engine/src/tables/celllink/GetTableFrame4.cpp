// The table frames of one candidate area of a page, for the variant-4 segmentation. Kept in a file
// of its own so that a test can put a scripted extraction in its place.
#include "glyphread/Memory.h"
#include "tables/celllink/CellLink4.h"
#include "tables/celllink/TableFrame4.h"

#include <algorithm>

extern "C" {

// On success the caller owns the frames, which are in coordinates of the given page bitmap;
// originX and originY affect only where the cut image is recorded.
int32_t GetTableFrame4(const uint8_t* page, int32_t pageWidth, int32_t pageHeight, int32_t resolution,
                       VUMOOCR_AREA area, int32_t* count, TABLEFRAME4** frames, int32_t judge,
                       int32_t originX, int32_t originY, KK_CUTIMAGELIST* cuts) {
    *count = 0;
    *frames = nullptr;
    area.right = uint16_t(std::min<int32_t>(area.right, pageWidth - 1));
    area.bottom = uint16_t(std::min<int32_t>(area.bottom, pageHeight - 1));
    // Widens the area to whole bytes: left 13 and right 30 give left8 = 8 and width (22 & ~7) + 8
    // = 24, so columns 8 to 31 are covered.
    const int32_t left8 = area.left & ~7;
    const int32_t width = ((area.right - left8) & ~7) + 8, height = area.bottom - area.top + 1;
    const size_t rowBytes = size_t((pageWidth + 7) / 8);
    NKRHYOUALL4 wrapper{};
    KK4_IMAGE image{};
    const uint32_t rc = kkcallsub4_SEL_kkcall(page + size_t(area.top) * rowBytes + area.left / 8, pageWidth,
                                              height, width, resolution, &wrapper, 1, &image);
    if (rc != 0) return int32_t(rc);
    // The list keeps its own copy, so image.rows is freed on either outcome.
    if (cuts && !KK_CUTIMAGELIST_addImage(cuts, image.rows, image.rowBytes, image.rowCount,
                                          area.left / 8 + originX / 8, area.top + originY)) {
        GR_FREE(image.rows);
        FreeHYOUALL4WRAP(&wrapper);
        return 1;
    }
    GR_FREE(image.rows);
    const int32_t ok = SetTableFrame4(count, frames, area, judge, &wrapper);
    FreeHYOUALL4WRAP(&wrapper);
    if (!ok) return 1;
    // The frames count from the cut-out's corner. They are shifted by left8, not area.left,
    // because the cut-out starts on a byte boundary, and before CellTagging, which gets the whole
    // page.
    MoveTableFrame4(*frames, *count, left8, area.top);
    if (const int32_t tagged = CellTagging(page, pageWidth, pageHeight, *frames, *count)) {
        // Clearing both outputs after the release keeps the caller from freeing the frames again.
        FreeTableFrame4(*count, *frames);
        *count = 0;
        *frames = nullptr;
        return tagged;
    }
    if (appendRowColumn(*frames, *count) == 0) {
        FreeTableFrame4(*count, *frames);
        *count = 0;
        *frames = nullptr;
        return 1;
    }
    return 0;
}

} // extern "C"
