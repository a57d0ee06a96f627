// Text forming of an area: the recognised lines of a block become one sequence of character records
// in reading order, with blank lines, spaces for the gaps inside lines, a line feed after each line,
// aligned indentation and an end record.
#pragma once

#include "block/LangPath.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {
// area: left, top, right, bottom relative to the area; direction 1 horizontal, 2 vertical; spaceFlag 1
// writes every space as 0x20, 0 writes full-width spaces where the gap is a character wide. 0; 1 (no
// memory or no space threshold); 3 (the area holds only one empty line); 8 (more than 65535 lines or
// records). On failure the result holds no records.
int32_t apiform_area(TEXT_LINE* lines, FormResult* out, const int16_t* area, int32_t direction,
                     int32_t height, int32_t width, int32_t unused, int32_t spaceFlag, int32_t englishWord);
}
