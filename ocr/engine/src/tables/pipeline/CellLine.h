// Cell lines: candidate labels cut at their crossings into pieces, each piece judged (ruled line,
// double line, area border or nothing) and measured, and the pieces joined and merged again.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// 0, or 1 when memory runs out (the lists keep what was appended; EkFreeCellLine releases it).
int32_t EkGetCellLine(const HR_IMAGE_INFO* info, EK_CELL_LINE_INFO* horizontal, EK_CELL_LINE_INFO* vertical,
                      const EK_TRIM_EDGE_MASK_INFO* mask, const EK_CAND_PARAM* param);
void EkFreeCellLine(EK_CELL_LINE_INFO* list);
}

namespace glyphread::tables {

// The candidate parameters under the names the cell-line stage uses.
struct CellLineParams {
    int nibWindow, minContrast, longLen, minCutLen, maxWidth, nearGap, borderEndTol, cutMargin, cornerReach,
        centreStep, bandPad, binPad, segLen, minTrimmedLen, maxTrim;
    explicit CellLineParams(const EK_CAND_PARAM& p);
};

constexpr int kCellLineGrowth = 20;

// Appends one record, growing the array by kCellLineGrowth; 1 when that fails.
int addCellLine(EK_CELL_LINE_INFO* list, const EK_CELL_LINE& line);
int divLabel(const EK_LABEL_INFO* self, int index, const EK_LABEL_INFO* across, int direction,
             const CellLineParams& p, EK_CELL_LINE_INFO* out);
void setCellLineProperty(const HR_IMAGE_INFO* info, uint8_t* work, EK_CELL_LINE_INFO* list,
                         const EK_TRIM_EDGE_MASK_INFO* mask, const CellLineParams& p, int direction);
void integrateCellLine(EK_CELL_LINE_INFO* list, const CellLineParams& p, int direction);
int isIntegCellLine(const EK_CELL_LINE& a, const EK_CELL_LINE& b, int tolerance, int gap, int sameLabel,
                    int gapTest);
void integCellLine(EK_CELL_LINE& a, EK_CELL_LINE& b, int joinMode, int keepKind);

} // namespace glyphread::tables
