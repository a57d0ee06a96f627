// Working images of the table pipeline made from page images, and its results in the older
// recognizer's forms: result lines, one appended table with cells, lines and frames, and result
// lines read back into the pipeline.
#pragma once

#include "glyphread/WinTypes.h"
#include "tables/TableResult.h"
#include "tables/pipeline/ExtractCell.h"
#include "tables/sel/HyouRecords.h"

extern "C" {
void CpColor2Full(const BITMAPINFOHEADER* srcHeader, const uint8_t* srcBits, BITMAPINFOHEADER* outHeader,
                  uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t step);
void CpColorImageArea(const BITMAPINFO* src, const VUMOOCR_AREA_SEL* area, int32_t dstX, int32_t dstY,
                      BITMAPINFOHEADER* outHeader, uint8_t* dst, int32_t dstWidth, int32_t dstHeight,
                      int32_t step);
void CpMono2Full(const uint8_t* src, uint16_t srcWidth, uint16_t srcHeight, BITMAPINFOHEADER* outHeader,
                 uint8_t* dst, int32_t dstWidth, int32_t dstHeight, uint32_t step, int32_t black);
// 1 on success, 0 when the source is missing or not 24-bit.
int32_t CpFullColor2Gray(const BITMAPINFOHEADER* srcHeader, const uint8_t* srcBits,
                         BITMAPINFOHEADER* outHeader, uint8_t* dst, int32_t step);
void CpMonoReduce(const uint8_t* src, uint16_t srcWidth, uint32_t srcHeight, uint8_t* dst, uint32_t dstWidth,
                  uint32_t dstHeight, uint32_t step);

// Kinds between the pipeline's scale and the reported one.
int32_t HrReadKind(uint32_t reported);
uint32_t HrWriteKind(int32_t kind);

int32_t MakeKeisenResult(int32_t* outHorzCount, NKR_RULEDLINE_SEL** outHorz, int32_t* outVertCount,
                         NKR_RULEDLINE_SEL** outVert, uint32_t horzCount, const HR_RULEDLINE* horz,
                         uint32_t vertCount, const HR_RULEDLINE* vert, uint32_t scale);
void FreeKeisenResult(NKR_RULEDLINE_SEL* lines);
int32_t MakeHyouResult(HYOUALL* result, int32_t cellCount, const HR_CELL* cells, uint32_t horzCount,
                       HR_RULEDLINE* horz, int32_t vertCount, HR_RULEDLINE* vert, int32_t cornerCount,
                       const NKR_CORNER_SEL* corners, CELL_GRID_INFO* grid, uint32_t scale);
int32_t ConvertRuledLineRev(int32_t horzCount, const NKR_RULEDLINE_SEL* horz, int32_t vertCount,
                            const NKR_RULEDLINE_SEL* vert, uint32_t* outHorzCount, HR_RULEDLINE** outHorz,
                            uint32_t* outVertCount, HR_RULEDLINE** outVert);
void FreeHyouResult(HYOUALL* result);
// One result line as a pipeline line; the width rounded (or truncated) to at least 1.
HR_RULEDLINE HrLineFromResult(const NKR_RULEDLINE_SEL& line, bool roundWidth);
// Moves line ends onto the cell edges and grid positions within the tolerance, where a frame covers
// the line. 0, or 1 when a work array cannot be allocated.
int32_t AdjustKeisen(int32_t horzCount, HR_RULEDLINE* horz, int32_t vertCount, HR_RULEDLINE* vert,
                     int32_t cellCount, const HR_CELL* cells, int32_t cornerCount,
                     const NKR_CORNER_SEL* corners, const CELL_GRID_INFO* grid, int32_t tolerance);
}
