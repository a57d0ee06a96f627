// The pipeline twin behind vumo_ocr_text3_auto_orientation and its test seams.
#pragma once

#include "LineCut.h"

#include <cstdint>

extern "C" uint32_t ocr_text_entry3_auto_orientation(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes,
                                                     uint16_t count, VUMOOCR_SUBENGINE_PARAM* subEngine,
                                                     VUMOOCR_IMAGE image, VUMOOCR_PARAM param,
                                                     LEGACY_LINECUT_RECORD* lineCut);

namespace glyphreadlegacy {

// How many sub-engine records the text entry has built in this process.
int64_t subEngineRecordsBuilt();

// Tests change the count the reading of lines gives (null: no change).
void setVerticalCountHookForTests(int32_t (*hook)(int32_t count, int direction));

} // namespace glyphreadlegacy
