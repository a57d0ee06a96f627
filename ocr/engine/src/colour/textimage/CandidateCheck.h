// Character candidates chosen by recognition: each edge component is binarised alone, read as a small
// text area, and kept when it reads as one real character, dropped when it holds characters (a frame or
// a box around them) or is very large.
#pragma once

#include <cstdint>

#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"

// States of a component during the check.
enum CandidateState : uint32_t {
    kCandidateText = 100,       // kept
    kCandidateCharacter = 101,  // reads as a real character; kept
    kCandidateContainer = 102,  // holds characters, or too large; dropped
    kCandidateUndecided = 103,  // kept if it ends so
    kCandidateAlone = 104,      // neither inside nor around another component; kept unchecked
    kCandidateInCharacter = 105 // inside a component that reads as one character; kept
};

// The recogniser the check asks: reads a one-bit image as one text area (the request's resolution, row
// bytes, rows, bits and area are set, the rest 0) under the option word, and reports how many characters
// it found; fetch then hands out that many character records. Both answer 0 on success.
struct CandidateRecogniser {
    uint32_t (*recognise)(const VUMOOCR_IMAGE* image, uint32_t option, uint16_t* count);
    uint32_t (*fetch)(VUMOOCR_CHAR* chars, uint16_t count);
};

// The check asks the engine's area text recognition (vumo_ocr_text and vumo_ocr_result) unless another
// recogniser is bound here; binding null brings the engine's back.
void bindCandidateRecogniser(const CandidateRecogniser* recogniser);

extern "C" {
// 1 when the character code (one byte: its value; two bytes: lead * 256 + trail) is one of the
// shape-like characters that do not make a component a real character.
int isShapeLikeCharacter(uint16_t code);

// Recognises one component binarised from the grey image (check_text) or the three planes
// (check_textF03). hasReal: an accepted character outside the shape-like set; nChars: accepted
// characters (distance 2 to 1000). Returns 0 (also when recognition fails: both 0), the binarisation's
// code, or 0x10001 when the character buffer cannot be had.
int check_text(const uint8_t* grey, int w, int h, const LB* label, int f, int* hasReal, double ratio,
               double widthCoef, double k, int* nChars);
int check_textF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, int w, int h, const LB* label,
                  double ratio, double widthCoef, double k, int f, int* hasReal, int* nChars, float* timing);

// The flat check of the grey pipeline and the hierarchical one of the bitmap pipeline: the kept
// components renumbered from 1, and an image with the edge image's pixels inside their rectangles.
// Return 0, 1 when memory runs out, or a check's (or the containment's) code.
int excharlbl(const uint8_t* grey, const uint8_t* edge, int w, int h, LB* labels, int count, double ratio,
              double widthCoef, double k, int f, uint8_t** outBits, LB** outLabels, uint16_t* outCount);
int excharlblF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* edge, int w, int h,
                 double ratio, double widthCoef, double k, LB* labels, int count, int f, uint8_t** outBits,
                 LB** outLabels, uint16_t* outCount);
}
