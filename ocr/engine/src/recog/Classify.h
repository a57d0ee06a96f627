// Classification of one rectangle of a one-bit image (normalisation, features, projection,
// matching) and of the segment hypotheses of a text line, with their space areas; the small-
// character test and the Japanese character-set step of a request.
#pragma once

#include "glyphread/Label.h"
#include "lineexe/LineRecords.h"
#include "match/Match.h"

#include <cstdint>

struct GlobalData;
struct CategoryCodes;

// Distance of a rejected rectangle.
constexpr int32_t kRejectDistance = 3000;

extern "C" {

// Recognises rect (left, top, right, bottom) of image (width pixels per row) into row (70 words,
// code in the low half, distance in the high half): the best distance, 3000 for a rejected
// rectangle (row[0] = 0xFFFD, distance 0xFFFF), 0 with *error set when matching fails, 1 with
// *error = 1 when normalisation runs out of memory. status receives the normaliser's status
// (5: the first pass is final); pass 1 re-uses the status of an earlier pass.
int32_t get_result2(const int16_t* rect, uint32_t* row, int32_t direction, const uint8_t* image,
                    int32_t width, int32_t n, int32_t unused, int32_t size, const MatchParam* matchParams,
                    int32_t* error, const CategoryCodes* categoryCodes, int32_t pass, int32_t* status,
                    MatchingInfo* extra, GlobalData* work);

// Copies the calling thread's match settings into params; returns params.
MatchParam* setDefaultMatchParam(GlobalData* work, MatchParam* params);

int32_t get_result_all2(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                        const uint8_t* image, int32_t width, int32_t sizeHint, int32_t size,
                        const MatchParam* matchParams, const CategoryCodes* categoryCodes, GlobalData* work);
int32_t get_result_all2_yoko(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                             const uint8_t* image, int32_t width, int32_t sizeHint, int32_t size,
                             const MatchParam* matchParams, const CategoryCodes* categoryCodes,
                             GlobalData* work);

// Space area of a segment: left, top, right, bottom into area.
int32_t getspacearea(const SEGINFO* segment, int16_t* area, const TEXT_LINE* line, int32_t unused,
                     int32_t size);

// The feature-only half of get_result2: 0 with the 288 feature bytes in features, 1 when
// normalisation runs out of memory, 3000 with *status = -3 for a rejected rectangle.
int32_t bin_feat_ext(const int16_t* rect, int32_t* status, const uint8_t* image, int32_t width, int32_t size,
                     int32_t* error, int32_t pass, int32_t* normStatus, uint8_t* features, GlobalData* work);

// Order of candidate words: ascending distance, ties by ascending code.
int sortdistance(const void* a, const void* b);

// 1 when rect is small against its reference box (mode 0 both directions, 1 width, 2 height).
int32_t check_small_char(const int16_t* rect, const int16_t* reference, int32_t mode, double threshold);
// The GBK form (plain single-precision tests); check_small_char hands over to it under GBK.
int32_t check_small_char_gbk(const int16_t* rect, const int16_t* reference, int32_t mode, double threshold);

// The conversion mask of a request: for horizontal text (direction 1) the other width of every
// class that the requested category word asks for in one width only. 1, or 0 without a thread
// record.
int32_t trick(int32_t direction);
int32_t trick_gbk(int32_t direction);

// Classification after the separation of touching alphanumerics: segments marked 255 are
// classified as get_result_all2 does (the category codes reach both passes, small characters keep
// their distances); every other segment takes over the reference box, row and mark of the segment
// of savedList (linked by next) with the same left and right edge, its distance being the row's
// best (3000 above 9999). A segment without such a match is classified afresh.
int32_t get_result_all2_saibunri(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                                 const uint8_t* image, int32_t width, int32_t sizeHint, int32_t size,
                                 const SEGINFO* savedList, const MatchParam* matchParams,
                                 const CategoryCodes* categoryCodes, GlobalData* work);

// Recognition of a line's segments after the division of kerned pairs: a segment carrying labels
// is recognised on its own image (makeKLabelImage) of the page (width x height pixels), the others
// on the page. Default match parameters when none are given; a small segment's score above 1500
// is halved with its candidates' distances.
int32_t get_result_all2_lfE(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line, int32_t count,
                            const uint8_t* image, int32_t width, int32_t height, int32_t sizeHint,
                            int32_t size, const MatchParam* matchParams, MatchingInfo* aux,
                            const uint16_t* labelMap, const LB* boxes, int32_t boxCount, GlobalData* work);
// The same after a re-separation, without halving: only the segments marked 255 are recognised;
// the others take over from the segment of `earlier` (linked by next) with the same left and right
// edge (a segment without one is recognised afresh).
int32_t get_result_all2_saibunri_lfE(SEGINFO* segments, int32_t n, uint32_t* rows, TEXT_LINE* line,
                                     int32_t count, const uint8_t* image, int32_t width, int32_t height,
                                     int32_t sizeHint, int32_t size, const SEGINFO* earlier,
                                     const MatchParam* matchParams, MatchingInfo* aux,
                                     const uint16_t* labelMap, const LB* boxes, int32_t boxCount,
                                     GlobalData* work);
}
