// Block recognition: the text lines of one block become recognised characters, each line cut into
// hypotheses, classified, read along its cheapest path and reported to the caller's callback; over
// the block the baselines, case, small kana and context substitutions follow.
#pragma once

#include "api/RecogRegion.h"
#include "api/ThreadData.h"
#include "glyphread/VumoOcr.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

struct CategoryCodes;

typedef int32_t (*BlockCallback)(VUMOOCR_CHAR* chars, int32_t count);

extern "C" {
// heights, widths: one u16 per group; groups: two u16 per line, the second the line's group.
int32_t calc_block_freq(const TEXT_LINE* lines, int32_t vertical, uint16_t** widths, uint16_t** heights,
                        uint16_t** groups);
int32_t set_block_freq(const TEXT_LINE* lines, int32_t vertical, uint16_t** widths, uint16_t** heights,
                       uint16_t** groups, int16_t heightHint, int16_t widthHint);
void free_block_freq(uint16_t* heights, uint16_t* widths, uint16_t* groups);
void crfree_(void* a, void* b, void* c, void* d, void* e, void* f, void* g, void* h, void* i);
// Histogram of the gaps between consecutive rectangles (maxGap + 1 entries); null without memory.
int32_t* make_space_hist(const TEXT_LINE* line, int32_t* maxGap, int32_t* maxCount);

// The character size of a vertical line w + 1 wide (right - left = w) in a group of width W whose
// tallest rectangle is maxH: narrow lines of tall pieces take the wider of the two widths.
int32_t vertical_char_size(int32_t w, int32_t W, int32_t maxH);

// Characters recognised in the block, 0 on failure or when the callback stopped (error 0).
int16_t rec_block2(TEXT_LINE* lines, int32_t direction, const uint8_t* image, int32_t width, int32_t height,
                   int32_t n, uint16_t* counters, int32_t* error, BlockCallback callback, int32_t origin,
                   int16_t heightHint, int16_t widthHint, const CategoryCodes* categoryCodes,
                   VUMOOCR_RECOG_REGION* regions, uint32_t labelSwitch, GlobalData* work);

// The variant for lines the line-cutting service has cut and recognised: each line's candidate
// array holds n words per rectangle; its characters are chosen in place.
int16_t rec_block2_yoko(TEXT_LINE* lines, int32_t direction, const uint8_t* image, int32_t width,
                        int32_t height, int32_t n, void* unused, int32_t* error, BlockCallback callback,
                        int32_t origin, int16_t heightHint, int16_t widthHint,
                        const CategoryCodes* categoryCodes, GlobalData* work);

// Counters of the alphanumeric and ANKS sub-engines: the lines' characters.
int16_t rec_block2_alpha_numeric(TEXT_LINE* lines, int32_t* error);
int16_t rec_block2_ANKS(TEXT_LINE* lines, int32_t* error);
int32_t get_result_all2_alphaNumeric(void);
int32_t get_result_all2_ANKS(void);
}

struct LangPathParam;

extern "C" {
// Records in the language-segment list (LangSeg, LangSegCand).
extern int32_t LangSegTotal;

// Writes the path into the line (the first n words of each row); with language segmentation the
// whole lattice is appended to the language-segment list first. counter (may be null) counts the
// characters written.
void copy_LangSeg2Line(SEGINFO* lattice, SEGINFO* path, int32_t count, int32_t n, int32_t* error,
                       TEXT_LINE* line, const LangPathParam* params, int16_t* counter, GlobalData* work);
int32_t copyStringCandRects(const TEXT_LINE* line, TEXT_LINE* copy);
void tmpresPre_Free(uint32_t** a, uint32_t** b, uint32_t** c, uint32_t** d);
// Decides the target line a second time by the language model with its neighbours as context; the
// chosen path, or null (the line keeps its first path).
SEGINFO* search_path_lang(const TEXT_LINE* before, TEXT_LINE* target, const TEXT_LINE* after,
                          SEGINFO* lattice, int32_t count, int32_t n, int32_t vertical, LangPathParam* params,
                          int32_t* error, int16_t* counter, GlobalData* work);
// Block recognition with the language path: characters written by the language passes.
int16_t rec_block5sp(TEXT_LINE* lines, int32_t direction, int32_t n, uint16_t* counters, int32_t* error,
                     int32_t origin, int16_t heightHint, int16_t widthHint, LangPathParam* params,
                     VUMOOCR_RECOG_REGION* regions, GlobalData* work);
}
