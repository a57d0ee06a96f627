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
    uint16_t* frequentHeight; // receives the most frequent label height; may be null
    VUMOOCR_IMAGE image;      // resolution, area rectangle and excluded areas
    int textBlock;            // 0: line-mode tree; otherwise the recognised-seed text-block pass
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
GR_API void Free_doc_analyze(void* b1, void* b2, void* b3, void* p, KeisenList* keisen, AreaSet* areas, void* q);

GR_END_C
