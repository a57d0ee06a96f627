// Result records of the recognition entries: filling, truncating hand-out, linking, offsets,
// release, and the merge of segmentation results.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

// The return value is what withClass in LayoutAnalysis.cpp hands on; it passes the address of its
// own by-value parameter, so a write through the pointer stops there.
uint32_t MakeErrCode(int32_t* code, uint32_t category);

int32_t AllocResultBuffer(const VUMOOCR_RESULT_SIZE* size, VUMOOCR_RESULT* result);
int32_t InitResultBuffer(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, uint16_t word, uint8_t selector,
                         uint16_t count);

// The held records are const and their count comes by value, so the four hand-out functions can
// report only through out and count.
void GetDomainResult(VUMOOCR_DOMAIN* out, uint16_t* count, const VUMOOCR_DOMAIN* held, uint16_t heldCount);
void GetCharResult(VUMOOCR_CHAR* out, uint16_t* count, const VUMOOCR_CHAR* held, uint16_t heldCount);
void GetCellResult(VUMOOCR_CELL* out, uint16_t* count, const VUMOOCR_CELL* held, uint16_t heldCount);
void GetLineResult(VUMOOCR_RULEDLINE* out, uint16_t* count, const VUMOOCR_RULEDLINE* held,
                   uint16_t heldCount);

void SetTableResultPointer(VUMOOCR_RESULT* result);
void SetTextsResultPointer(VUMOOCR_RESULT* result);
void SetAllResultPointer(VUMOOCR_RESULT* result);
void SetTableFigurePointer(VUMOOCR_RESULT* result);

// The [6] is a plain pointer to the compiler and no length is checked, so the caller must supply
// six counters itself.
void SetDomainResult(VUMOOCR_DOMAIN* out, uint16_t count, const VUMOOCR_SEG_DOMAIN* source,
                     const void* unused, int32_t counters[6], int32_t dx, int32_t dy);

// The offsets are signed, so an area can be moved left or up as well as right or down.
void OffsetArea(VUMOOCR_AREA* area, int32_t dx, int32_t dy);
void OffsetLine(VUMOOCR_RULEDLINE* line, int32_t dx, int32_t dy);
// Both corners belong to the area where the layout code builds one: a page 800 wide and 600 high
// runs from 0, 0 to 799, 599.
void SetArea(VUMOOCR_AREA* area, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
void SetLine(VUMOOCR_RULEDLINE* line, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
int32_t IsAreaEmpty(const VUMOOCR_AREA* area);
int32_t IsLineEmpty(const VUMOOCR_RULEDLINE* line);
void VUMOOCR_CELL2toVUMOOCR_CELL(VUMOOCR_CELL* cell, const VUMOOCR_CELL2* cell2);
void VUMOOCR_RULEDLINE2toVUMOOCR_RULEDLINE(VUMOOCR_RULEDLINE* line, const VUMOOCR_RULEDLINE2* line2);

// Arrays and counts go in together. The segmentation code calls this before it stores a new
// result, and ThreadDestructor before it wipes the record that holds both.
void Free_Recog_Result(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size);
// The pointer comes by value, so the caller's own copy keeps the old address after the call and
// must not be used again.
void Free_Cell2(VUMOOCR_CELL2* cells, int32_t count);
void Free_Segment_Result(VUMOOCR_SEGMENT_RESULT* result);
void Free_Segment2Work(VUMOOCR_SEGMENT_RESULT* a, VUMOOCR_SEGMENT_RESULT* b, int32_t n, VUMOOCR_CELL2* cells1,
                       int32_t count1, VUMOOCR_CELL2* cells2, int32_t count2, void* cutImages);

int32_t mergeRecursiveResult(VUMOOCR_SEGMENT_RESULT* out, const VUMOOCR_SEGMENT_RESULT* a,
                             const VUMOOCR_SEGMENT_RESULT* b, int32_t n);
int32_t appendDomain2(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* source,
                      int32_t cellBase, int32_t lineBase, int32_t cornerBase);
int32_t appendCell2(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* source);
int32_t appendRuledLine2(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* source);
int32_t appendCorner(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* source);

// Destroys a cut-image list of the table-frame unit.
void KK_CUTIMAGELIST_destroy(void* list);
}

// Held cells mark "no text" and "no line" with this slot value.
#define GR_HELD_NONE (reinterpret_cast<void*>(static_cast<intptr_t>(-1)))
