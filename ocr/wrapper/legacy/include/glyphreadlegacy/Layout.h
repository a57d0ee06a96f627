// The layout-structure entries the older build has beyond the engine's interface.
#pragma once

#include "colour/recognize/LayoutRecognition.h"
#include "glyphread/GrExport.h"

GR_BEGIN_C

// The layout recognition that reuses the caller's two 1-bit images (either may be null); the
// structure goes to *layout. The code of the recognition.
GR_API uint32_t vumo_ocr_recognize_layout_structure_for_Quvindra(VUMOOCR_LAYOUT_INPUT* page,
                                                                 const COLOUR_LAYOUT_PARAM* param,
                                                                 const VUMOOCR_IMAGE* reuseLine,
                                                                 const VUMOOCR_IMAGE* reuseText,
                                                                 VUMOOCR_LAYOUT_STRUCTURE** layout);
// The layout recognition with no region list.
GR_API uint32_t vumo_ocr_recognize_layout_structure2(VUMOOCR_LAYOUT_INPUT* page,
                                                     const COLOUR_LAYOUT_PARAM* param,
                                                     VUMOOCR_LAYOUT_STRUCTURE** layout);

GR_END_C
