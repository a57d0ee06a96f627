// Entries of the table pipeline: one page region to tables (TableMain2), and the two-stage entries
// ruled lines (KeisenMain / FreeKeisen) and cells from given lines (CellMain / FreeGrid).
#pragma once

#include "glyphread/WinTypes.h"
#include "tables/pipeline/PipelineResult.h"

extern "C" {
// The region packed as four u16 from the low end: left, top, right, bottom.
inline uint64_t HrPackArea(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    return uint64_t(left) | uint64_t(top) << 16 | uint64_t(right) << 32 | uint64_t(bottom) << 48;
}
// The lines of every table the older recognizer finds, in one pair of arrays (freed with
// FreeHrRuledLine). Its code unchanged, 1 on memory, else 0.
int32_t ExtractOldKeisen(const uint8_t* image, uint8_t* image2, uint16_t sizeX, uint16_t sizeY,
                         uint16_t ignored, int16_t dpi, int32_t flag, const void* colourHeader,
                         const void* colourBits, const void* image3, uint16_t c1, uint16_t c2, int16_t c3,
                         int32_t mode, int32_t* horzCount, HR_RULEDLINE** horz, int32_t* vertCount,
                         HR_RULEDLINE** vert);
// Reduction factor of the main mode for a page resolution.
int32_t HrReductionOf(int32_t dpi);

int32_t TableMain2(uint8_t* oldImage, uint8_t* mono, int32_t sizeX, int32_t sizeY, int32_t ignored,
                   int32_t dpi, HYOUALL* result, int32_t flag, const BITMAPINFOHEADER* colourHeader,
                   const uint8_t* colourBits, uint8_t* image3, int32_t c1, int32_t c2, int32_t c3,
                   int32_t mode, CELL_GRID_INFO* grid, const BITMAPINFO* colourPage, uint64_t region,
                   int32_t ox, int32_t oy);
int32_t KeisenMain(uint8_t* mono, int32_t width, int32_t height, int32_t dpi,
                   const BITMAPINFOHEADER* colourHeader, const uint8_t* colourBits, int32_t mode,
                   const BITMAPINFO* pageHeader, uint64_t area, int32_t ox, int32_t oy,
                   NKR_RULEDLINE_SEL** horz, int32_t* horzCount, NKR_RULEDLINE_SEL** vert,
                   int32_t* vertCount);
void FreeKeisen(NKR_RULEDLINE_SEL* lines);
int32_t CellMain(const NKR_RULEDLINE_SEL* horz, int32_t horzCount, const NKR_RULEDLINE_SEL* vert,
                 int32_t vertCount, HYOUALL* result, CELL_GRID_INFO* grid);
void FreeGrid(CELL_GRID_INFO* grid);
}
