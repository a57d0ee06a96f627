// The layout step that runs the colour table and figure pass with the cell-grid extraction on, whose
// tables come to the layout through appendTableByCellGridResult (colour/recognize/TableFrames.h).
#pragma once

#include "colour/recognize/ColourRecognize.h"
#include "glyphread/LayoutStructure.h"
#include "tables/celllink/TableFrame4.h"

extern "C" {

// image: the page's binary image, whose area and white-out areas are replaced by the layout cell's;
// progress replaces the parameter record's. 0, or the pass's word for a failure other than "nothing
// found". The cancel flag is set from the progress callback when the pass left it clear.
uint32_t CallNewTableExtract(const BITMAPINFO* colour, const VUMOOCR_IMAGE* image, VUMOOCR_PROGRESS progress,
                             tagCellColor* layout, int32_t* cancel, KK_CUTIMAGELIST* cutImages,
                             const COLOUR_LAYOUT_PARAM* options, VUMOOCR_AREA** stamps);
}
