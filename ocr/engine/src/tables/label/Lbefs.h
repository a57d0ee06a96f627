// Labelling of the black components of a rectangle of a 1-bit image, one scan over two-row strips,
// with the bounding box of every component.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

// Sizes of the caller-owned working memory.
constexpr uint32_t kLbefsTableBytes = 0xC00000; // links, then provisional boxes from 0x400000
constexpr uint32_t kLbefsMaxRecords = 0x80000;  // result records the callers provide
constexpr int32_t kLbefsErrMemory = 10;
constexpr int32_t kLbefsErrLabels = 20;

extern "C" {
// image: 1 bit a pixel, width / 8 bytes per row (width a multiple of 8). rowLabels: 2 x width int32,
// zero. labelTable: kLbefsTableBytes. The first row of the range must be blank, and the bits of the
// two edge bytes outside [firstX, lastX] clear. Returns the component count, or -1 with *error 10
// (memory) or 20 (too many labels, or a range outside the image's width or 16-bit coordinates).
// Component k (from 1) is written to records[k]; records[0] carries only its number 0.
int lbefs_xy(const uint8_t* image, int32_t* rowLabels, uint8_t* labelTable, int width, int firstX, int firstY,
             int lastX, int lastY, int32_t* count, LB32* records, int32_t* error);
}
