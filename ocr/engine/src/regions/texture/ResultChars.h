// The characters of a recognition result as character records of the colour document tree.
#pragma once

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

// The characters proper of `result` (check_code 1), each a newly allocated record with its
// candidates, certainty, image box and recognition box, in a newly allocated list: 0, or
// `memoryError` when a record or the list could not be allocated (nothing is left allocated then).
// Without characters, `*list` stays null and `*count` 0.
int32_t charColorsOfResult(const VUMOOCR_RESULT& result, tagCharColor*** list, uint32_t* count,
                           int32_t memoryError);
