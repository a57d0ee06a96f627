// Finishing the dotted lines of the dotted-line search: their ends, the regularity of their dots, and
// the removal of dotted lines that overlap one another.
#pragma once

#include <cstdint>

extern "C" {

typedef struct tagTENSEN_DOT {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
} TENSEN_DOT;

// First and last dot index of one dotted line.
typedef struct tagTENSEN_RANGE {
    int32_t first;
    int32_t last;
} TENSEN_RANGE;

typedef struct tagTENSEN_TATE {
    int32_t left;
    int32_t right;
    int32_t work0;
    int32_t work1;
    int32_t number;
    int32_t state; // -1 removed
    int32_t top;
    int32_t bottom;
    int32_t spare0;
    int32_t spare1;
    int32_t extra;
} TENSEN_TATE;

typedef struct tagTENSEN_YOKO {
    int32_t work0;
    int32_t work1;
    int32_t top;
    int32_t work2;
    int32_t bottom;
    int32_t number;
    int32_t right;
    int32_t left;
    int32_t spare0;
    int32_t spare1;
    int32_t state; // -1 removed
    void* link;
} TENSEN_YOKO;

// Regularity results of tensen_tate_stability_check.
#define TENSEN_REGULAR 0
#define TENSEN_FEW_DOTS 1
#define TENSEN_IRREGULAR 2

// Moves each vertical dotted line's top and bottom to the nearest ink within twice its end dot's height.
void tensen_tate_edge(const uint8_t* image, int width, int height, const TENSEN_DOT* dots, TENSEN_TATE* lines,
                      int count, const TENSEN_RANGE* ranges);
void tensen_tate_stability_check(const TENSEN_DOT* dots, const TENSEN_RANGE* ranges, int count,
                                 int32_t* results);
// Remove dotted lines that overlap others; *count becomes the number kept, flags and ranges follow.
void SEL_tate_tensen_itvl(TENSEN_TATE* lines, int* count, uint8_t* flags, TENSEN_RANGE* ranges, int dpi);
void SEL_yoko_tensen_itvl(TENSEN_YOKO* lines, int* count, uint8_t* flags, TENSEN_RANGE* ranges, int dpi);
}
