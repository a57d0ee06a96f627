// Front ends of the element-based page segmentation of one page area: the text-block segmentation,
// its label filters and the release of a cycle's work buffers.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/Element.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

GR_BEGIN_C

// The sets and inputs of one text-block analysis. The non-text sets stay empty.
typedef struct tagDocAnalyzeTb {
    int16_t resolution;
    Elemset* bases;
    Elemset* characters;
    Elemset* lines;
    Elemset* blocks;
    Elemset* figures;
    Elemset* tables;
    Elemset* ruledLines;
    Elemset* frames;
    Elemset* underlines;
    uint16_t* frequentHeight;    // receives the most frequent label height; may be null
    VUMOOCR_IMAGE image;         // resolution, area rectangle and excluded areas
    int textBlock;               // 0: line-mode tree; otherwise the recognised-seed text-block pass
    const VUMOOCR_IMAGE* source; // recognition source, or null for the area image
    int scale;                   // area pixels to source pixels; 0 recognises in the area image
} DocAnalyzeTb;

// Text blocks of the area into the result list: 0, 1 when memory ran out, 8 when no label is left,
// 14 when the regions overflow the list, or the status of the tree pass. Every set is deleted.
GR_API int doc_segment_tb(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                          const LB* labels, uint16_t labelCount, int16_t resolution, uint16_t* frequentHeight,
                          VUMOOCR_IMAGE imageRecord, int unused, int withChildren, int textBlock,
                          const VUMOOCR_IMAGE* source, int scale);
GR_API int doc_analyze_tb(const uint8_t* image, int width, int height, uint8_t direction, const LB* labels,
                          uint16_t labelCount, DocAnalyzeTb* call);
// 1 when the label is a long thin line or matches an excluded area of the record.
GR_API int remove_line_noise(const LB* label, const VUMOOCR_IMAGE* imageRecord);
// Copies the labels wider or higher than the threshold (raised for crowded lists) to output.
GR_API int setLabelDataNoiseRemoved(const LB* labels, int count, LB* output, int minimum, int limit);
GR_API void Free_Ryou_New(AreaSet* areas);
GR_API void Free_doc_analyze(void* b1, void* b2, void* b3, void* p, KeisenList* keisen, AreaSet* areas,
                             void* q);

GR_END_C

GR_BEGIN_C

// The page front ends: tables, figures, frames, photographs and rules apart from the text, which
// becomes blocks of lines. Each returns 0 or the analysis's status and deletes its sets.
GR_API int doc_segment(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                       const LB* labels, VUMOOCR_IMAGE imageRecord, uint16_t labelCount, int16_t resolution,
                       uint16_t* frequentHeight);
// The line-based segmentation of modes 0 (horizontal), 1 (vertical) and 2 (orientation decided): text
// lines straight from the component rectangles, grouped into blocks, with the tables, figures,
// frames, photographs and rules apart; frames are segmented again. 0 or a status (8: nothing found).
GR_API int doc_segment_org(const uint8_t* image, int width, int height, uint8_t mode, RyouikiList* list,
                           const LB* labels, uint16_t labelCount, int16_t resolution,
                           uint16_t* frequentHeight);
// Text blocks from the labels alone (the image and its size are not read): lines built as the
// line-based segmentation builds them in mode 0 (horizontal), 1 (vertical) or 2 (decided; only the
// low byte of `mode` counts), tidied and grouped; on success *blocks receives a new array (engine
// allocator, the caller releases it) of one text record a block, leading and trailing single lines one
// record each, with the orientation (0 horizontal, 1 vertical) and 15 as attributes, and *blockCount
// its length. 0; 1 when memory runs out (*blockCount may hold the count); 8 when no line is found or
// none is left after tidying; or a step's status. With lines that form no block it returns 0 and
// leaves both outputs as they were.
GR_API int32_t dankumi_segment(const uint8_t* image, int width, int height, int mode, RyouikiResult** blocks,
                               int32_t* blockCount, const LB* labels, uint16_t labelCount);
// The most frequent size among `rects` (by the label histogram, else by the rectangle histogram) into
// *value (0 without one): 0, or the histogram's status.
GR_API int most_frequent_size(const LB* rects, uint16_t count, int labelHistogram, int* value);
// Releases the five groups of an area set and the record itself.
GR_API void Free_Ryou(AreaSet* areas);
// The non-text regions only; on success *baseSet receives the bases (the caller deletes them and
// frees the record). 0x10001 when the base set cannot be allocated.
GR_API int doc_segment_baseset_out(const uint8_t* image, int width, int height, uint8_t direction,
                                   RyouikiList* list, const LB* labels, uint16_t labelCount,
                                   int16_t resolution, uint16_t* frequentHeight, Elemset** baseSet);
// As above with the separators added to the caller's set and the two options of the layout entry.
GR_API int doc_segment_out(const uint8_t* image, int width, int height, uint8_t direction, RyouikiList* list,
                           const LB* labels, uint16_t labelCount, int16_t resolution,
                           uint16_t* frequentHeight, Elemset** baseSet, Elemset* separators, int optionA,
                           int optionB);

// The sets of one page analysis; separators is the caller's set for the variants that hand it out.
typedef struct tagDocAnalyzeSets {
    Elemset* bases;
    Elemset* characters;
    Elemset* lines;
    Elemset* blocks;
    Elemset* figures;
    Elemset* tables;
    Elemset* ruledLines;
    Elemset* frames;
    Elemset* underlines;
    uint16_t* frequentHeight;
    Elemset* separators;
} DocAnalyzeSets;

GR_API int doc_analyze(const uint8_t* image, int width, int height, uint8_t direction, const LB* labels,
                       uint16_t labelCount, int16_t resolution, DocAnalyzeSets* sets);
GR_API int doc_analyze_no_tree_extract(const uint8_t* image, int width, int height, uint8_t direction,
                                       const LB* labels, uint16_t labelCount, int16_t resolution,
                                       DocAnalyzeSets* sets);
GR_API int doc_analyze_etc_out(const uint8_t* image, int width, int height, uint8_t direction,
                               const LB* labels, uint16_t labelCount, int16_t resolution,
                               DocAnalyzeSets* sets);
GR_API int doc_analyze_no_tree_extract_etc_out(const uint8_t* image, int width, int height, uint8_t direction,
                                               const LB* labels, uint16_t labelCount, int16_t resolution,
                                               DocAnalyzeSets* sets, int optionA, int optionB);

GR_END_C

#ifdef __cplusplus
namespace ryouiki {

// The separation steps a page analysis runs in every cycle: the text/figure separation (with and
// without table detection) and the frame/figure discrimination. The defaults are the engine's
// entries; tests script them to reach the cycle rules.
struct SeparationSteps {
    int (*textFigure)(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount,
                      const uint8_t* image, int width, KeisenList* keisen, AreaSet* areas, int height,
                      int resolution, int* frequentSize);
    int (*textFigureNoTable)(const LB* labels, uint16_t labelCount, LB* rects, uint16_t rectCount,
                             const uint8_t* image, int width, KeisenList* keisen, AreaSet* areas, int height,
                             int resolution, int* frequentSize, int tableMode, int fallbackSize);
    int (*frameFigure)(const LB* components, uint16_t componentCount, AreaSet* areas, LB* innerRects,
                       uint16_t* innerCount, int mode, int resolution, int width, int height, int nestLimit);
};

// Replaces the steps (null restores the defaults) and returns the previous ones.
SeparationSteps setSeparationSteps(const SeparationSteps* steps);
// The steps in force.
const SeparationSteps& separationSteps();

// Cycles of one page analysis at most: the nesting limit of the frame/figure discrimination.
inline constexpr int kMaxAnalysisCycles = 30;

} // namespace ryouiki
#endif
