// The engine's character-code filter for recognised characters.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

// -1 for line feed, form feed and the layout end 0xFFFE; 1 for a character proper (codes above 15
// and below 0xFFF0 other than the space and the full-width space 0x8140); 0 otherwise.
GR_API int check_code(uint16_t code);

GR_END_C
