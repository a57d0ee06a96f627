#pragma once

// Image operations the direction entries share: the colour-to-grey conversion before an engine
// run on a colour page, a device-independent bitmap block, a fixed test area, and the debug writers
// of a direction run.

#include "qv/pixel/ImageRecords.h"

#include <cstdint>

extern "C" {
// 8-bit grey copy of a 24-bit page (rows rounded up to 4 bytes); 0, or -1002 when memory runs out
// (the target then holds no pixels). The caller frees target->pData with free().
int32_t ConvRGB2GrayN(const KELVAIMG* source, KELVAIMG* target);
// Information header, palette and bottom-up pixels in one block freed with free(); null when
// memory runs out or the depth is not 1, 8 or 24.
void* ConvertDIB(const KELVAIMG* image);
void select_area(const KELVAIMG* image, int64_t* width, int64_t* height, int64_t* rowbytes, uint8_t** first,
                 int32_t* unused);
// 0; -1 memory, -2 depth 32 (or any depth but 1, 8, 24), -3 when the file cannot be made.
int32_t CreateBMPFile(const char* path, const uint8_t* firstPixel, int32_t depth, int32_t width,
                      int32_t height, int32_t rowbytes, int32_t dpi);
void outKELVAIMG(KELVAIMG image, const char* path);
int32_t SaveDbgImageList(const KELVAIMG* tiles, int32_t unused);
int32_t write_rtn_value(int32_t page, int32_t direction, int32_t step, int32_t step2, int32_t position,
                        uint32_t value);
}
