// Equal-pitch lines: the comb model that cuts a horizontal line into equal cells found from its
// column projection, the choice and refinement of a line's combs, cutting and merging by a comb, the
// joins of narrow end cells, and the regularity check and duplicate removal of the checking
// recogniser; and the two block recognisers built from them with their services.
#pragma once

#include "glyphread/VumoOcr.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

struct GlobalData;

// One comb. An empty slot has mean 255, pitch 255, phase 255 (0 in a driver's table), no cells.
struct PitchCandidate {
    float mean; // mean projection at the cut columns
    float pitch;
    int32_t phase;
    int32_t cells;
    int32_t chosen; // characters chosen with the comb (checking recogniser)
};

constexpr int kPitchCheckCells = 31;
constexpr int kCombsPerLine = 6;

struct PitchCell {
    int16_t x, y, width, height;
    int16_t work;
};

// One comb's cells and regularity record in the checking recogniser.
struct PitchCheck {
    PitchCell cells[kPitchCheckCells]; // ends at the first all-zero cell
    PitchCandidate comb;
    uint8_t state; // 0 not examined, 1 to be recognised, 255 skipped
    int16_t halfMeanHeight;
};

// Called once per finished line with its characters; 0 stops the block.
typedef int32_t (*EqPitchCallback)(VUMOOCR_CHAR* chars, int32_t count);

extern "C" {

// Column projection of the line box: black pixels per column, index 0 at the line's left edge.
// 14 without an output array.
int32_t make_hist_line_H(const TEXT_LINE* line, const uint8_t* image, int32_t width, uint16_t* hist);

float make_avekushi(const uint16_t* projection, int32_t length, int32_t phase, int32_t* cells, float pitch);
// The combs of a line by cell count, sorted by mean (caller frees); *count entries.
PitchCandidate* make_sep(const TEXT_LINE* line, const uint16_t* projection, int32_t h, int32_t* count,
                         int32_t* error);
void make_sep_saikyu(const TEXT_LINE* line, const uint16_t* projection, PitchCandidate* candidate);
int compsep(const void* a, const void* b);

RECT_NODE* div_rects(const TEXT_LINE* line, int32_t phase, float pitch, int32_t* error);
RECT_NODE* com_rects(TEXT_LINE* line, RECT_NODE* pieces, int32_t phase, float pitch, int32_t* error);
RECT_NODE* make_hashi_data(const RECT_NODE* first, const RECT_NODE* second, int32_t* error);
// Frees a list made by div_rects.
void free_pieces(RECT_NODE* pieces);

// The regularity check of the checking recogniser: the number of combs marked for recognition.
// A cell's work value comes in as its comb slot (0 for all: consecutive slots); two cells slots
// apart (a word space between) have their centres' distance taken per slot.
int32_t before_recogCheck(PitchCheck* checks, int32_t count);
void DubleRecogloopcut(PitchCheck* checks, int32_t count);
}

extern "C" {

// The block recognisers of horizontal equal-pitch lines: the number of characters of the block, 0
// with *error set on failure (1 memory, 8 a line that cannot be read this way, 14 or a recognition
// error) or with *error 0 when the callback stopped the block. The image's rows are padded to whole
// bytes; the origin holds the block's x offset in its low and y offset in its high 16 bits.
uint16_t rec_block3(TEXT_LINE* first, int32_t direction, const uint8_t* image, int16_t width, int32_t unused,
                    int32_t n, void* unusedBuffer, int32_t* error, EqPitchCallback callback, int32_t origin,
                    GlobalData* work);
uint16_t rec_block4(TEXT_LINE* first, int32_t direction, const uint8_t* image, int16_t width, int32_t unused,
                    int32_t n, void* unusedBuffer, int32_t* error, EqPitchCallback callback, int32_t origin,
                    GlobalData* work);

// Merges a block of one-rectangle lines whose union is about square into its first line.
void lineRectsChange(TEXT_LINE* first);
// Saves every rectangle's reference box and puts its own box there; Reload puts the saved ones back.
void boxInformationChange(TEXT_LINE* first, int16_t (*saved)[4]);
void boxInformationReload(TEXT_LINE* first, int16_t (*saved)[4]);

// One segment per cell, then the joins of a narrow end cell (narrower than 0.2 x h) with its
// neighbour; their number (the array has room for two more than the cells). 0 with error 1 when
// memory runs out.
int32_t eqpitch_segments(const RECT_NODE* cells, int32_t h, SEGINFO* segments, int32_t* error);

// Links the destination array in order and copies geometry and cell number of the source list.
void cpyrects(RECT_NODE* destination, const RECT_NODE* source, int32_t count);
// One linked rectangle per path segment with its box (and reference box); null on memory failure.
RECT_NODE* pseg2rects(const SEGINFO* path, int32_t* count, int32_t* error);
}

namespace glyphread::eqpitch {
// Test-only: the combs the calling thread has recognised so far (the shared library does not
// export it).
int64_t combReadingsForTests();
} // namespace glyphread::eqpitch
