// Confidentiality marks: a short word in a rectangular frame or on a dark ground, cut from the page,
// its frame and stray marks removed, read as a line and appended to the line result's characters.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

GR_BEGIN_C

#define SME_ERR_GEOMETRY 24
#define SME_ERR_MEMORY 1
#define SME_ERR_COPY 2

// The number of set bits of every byte value.
GR_API void PixNumTable(uint8_t table[256]);

// Erases the frame and the noise labels of a window (W x H pixels, rows of bytesPerRow bytes) and
// its label image; *found is 1 when a frame, or the shape of a mark, was found. 0 or 24.
GR_API int SMEFrameRemoval(int scale, const LB* labels, int count, uint16_t* labelImage, uint8_t* window,
                           int width, int height, int bytesPerRow, int* found);

// The score test of a read mark (first-candidate scores, lower better): the average below the
// reference plus 50, or the average without the first or without the last character below it.
GR_API int SMEScoreAccepted(tagCharColor* const* chars, uint32_t count, int32_t reference);

// Second candidates of the two well-known mark words: of text line `index` of the record, or of the
// record's own characters for a negative index. 2 for a null record, else 0.
GR_API int SMECheckCategory(int index, VUMOOCR_LAYOUT_STRUCTURE* record);

// The mark in rectangle (line-result coordinates, page pixel = coordinate x scale) of the page image
// of the line result: framed or reversed marks are read and, when their scores pass the reference
// score, appended to the line's characters (*found 1). 0 or an error code.
GR_API int SecurityMarkExtraction(int unused1, int markFlag, int referenceScore, int unused4,
                                  const VUMOOCR_RECOGNIZE_PARAM* param, int lineIndex, int scale,
                                  const VUMOOCR_AREA* rect, int unused9, int deleteEnglish, int* found,
                                  VUMOOCR_LAYOUT_STRUCTURE* line);

// The mark of a word image record (the word's bitmap, resolution and area): its text image at twice
// the size, cleaned of one-pixel strokes and specks, inverted when mostly black, its frame removed,
// read and appended to the line's characters (coordinates x scale / 2). 0, 1 or 2 without memory, 24
// for a scale below 1, or the error of a step.
GR_API int SecurityMarkExtraction2(const VUMOOCR_BITMAP* word, const VUMOOCR_RECOGNIZE_PARAM* param,
                                   int scale, int deleteEnglish, VUMOOCR_LAYOUT_STRUCTURE* line);

GR_END_C
