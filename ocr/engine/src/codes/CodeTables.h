// Code tables of the classifier: vertical-writing forms, the JIS X 0201 half-width table, the
// character-class transition weights of the bigram path search; the distance total of a result and
// the diagnostic writers.
#pragma once

#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

struct TEXT_LINE;

// Vertical form and its ordinary (horizontal) code.
struct TcdRow {
    uint16_t vertical;
    uint16_t horizontal;
};
extern const TcdRow TcdTb[33];

// Half-width code, kind (1 one byte, 2 kana with a voicing mark), first and second JIS X 0201
// bytes, JIS X 0208 code of the full-width form.
struct HcdRow {
    uint16_t half;
    uint16_t kind;
    uint16_t first;
    uint16_t second;
    uint16_t full;
};
extern const HcdRow HcdTb[180];

extern const int32_t chrcls_bigram_weight[5][5];

extern "C" {

uint16_t tcd2ycd(uint16_t code);
uint16_t hcd2zcd(uint16_t code);
int32_t getChrClsWeight(int32_t previous, int32_t current);

// Sum of the first-candidate distances of the result's characters, control codes and spaces left out.
uint32_t FirstTotalDistance(const VUMOOCR_RESULT* result);

// Diagnostic writers: 0 when the file cannot be opened, else the result of closing it.
int write_image_bmp(const uint8_t* bits, int32_t width, int32_t height, const char* path);
int write_label(const LB* labels, int32_t count, int32_t scale, const char* path);
int write_label2(const LB* labels, int32_t count, int32_t scale, const char* path);
int write_line(const TEXT_LINE* lines, int32_t count, int32_t scale, const char* path);
int write_line_label(const TEXT_LINE* lines, int32_t count, int32_t scale, const char* path);
}
