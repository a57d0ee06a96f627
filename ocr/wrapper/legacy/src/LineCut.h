// Line cutting through a character-cutting library: the older build's vumo_ocr_cut_and_recog.
#pragma once

// The engine's header declares the newer build's forms of the two entries; this build's differ.
// Include this header before any other header of the engine.
#define vumo_ocr_cut_and_recog vumo_ocr_cut_and_recog_of_the_newer_build
#define vumo_ocr_LineCutMemoryFree vumo_ocr_LineCutMemoryFree_of_the_newer_build
#include "glyphread/VumoOcr.h"
#undef vumo_ocr_cut_and_recog
#undef vumo_ocr_LineCutMemoryFree

#include "glyphreadlegacy/CharCut.h"
#include "lineexe/LineRecords.h"

// Cuts every horizontal line of lines with the attached library and recognises each character with
// the one-character recogniser. 1 when the lines' characters and candidates were replaced; else 0
// with the reason in *code (0x3FFFF no library or a direction it does not take, 0x30003 no lines,
// 0x30001 memory exhausted, or the library's or the recogniser's own code) and the lines as they
// were. The line records and line images go to lineCut, on every exit.
extern "C" GR_API int32_t vumo_ocr_cut_and_recog(TEXT_LINE* lines, int32_t direction, const uint8_t* pageBits,
                                                 int32_t pageWidth, int32_t pageHeight, int32_t pageRowBytes,
                                                 VUMOOCR_IMAGE image, VUMOOCR_PARAM param,
                                                 const VUMOOCR_SUBENGINE_PARAM* subEngine,
                                                 LEGACY_LINECUT_RECORD* lineCut, uint32_t* code);
