// The entries the older engine build has beyond the engine's interface (glyphread/VumoOcr.h).
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

GR_BEGIN_C

// Non-zero lets the text entry hand its lines to a character-cutting library; zero at load, and
// nothing in the suite sets it.
GR_API extern uint8_t M7CUFOOT_FLAG;

// Recognises the text of image.area; line orientation 2 lets the engine decide the lines' direction.
// codes (count entries, may be null) restrict the candidates. 0, or an error word; 0xFFFFFF9C when the
// reading of vertical lines failed. The characters are fetched with vumo_ocr_result.
GR_API uint32_t vumo_ocr_text3_auto_orientation(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes,
                                                int32_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);

GR_END_C
