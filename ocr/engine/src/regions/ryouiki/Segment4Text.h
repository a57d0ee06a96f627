// Text blocks of a page area built from characters already recognised: each character becomes a
// base, the tree extraction makes characters, lines and blocks of them, overlapping rectangles are
// cut apart, every block is put into reading order and turned into text domains with spaces and
// line feeds inserted, and characters no block took become domains of their own.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/Element.h"

#include <stdint.h>

struct TEXT_LINE;
struct FormResult;

// Kind of the groups the reading-order division makes.
#define ELEM_GROUP4 48

GR_BEGIN_C

// ---- Blocks from characters --------------------------------------------------------------------------

// imagePosition and mode are not read. 0 or an error code; on failure the result is freed and zero.
int32_t doc_segment_tb_emf(const uint8_t* imagePosition, uint16_t rowLength, uint16_t height,
                           const VUMOOCR_CHAR* chars, uint16_t count, int32_t mode,
                           VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE area);
int32_t lbl2base_emf(const VUMOOCR_CHAR* chars, uint16_t count, uint16_t rowLength, uint16_t height,
                     const VUMOOCR_IMAGE* area, const Elemset* exclusions, Elemset* bases);
// 1 when the fitted rectangle differs from the given one.
int32_t adjust_area_fit_to_image_emf(const VUMOOCR_IMAGE* area, const VUMOOCR_AREA* rect,
                                     VUMOOCR_AREA* fitted);
int tree_extract2_emf(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                      Elemset* exclusions);
int32_t recover_moji_not_recognized_emf(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                                        int32_t* found);
int32_t segment_textblock_emf(const Element* block, const VUMOOCR_CHAR* chars, int32_t unused,
                              uint16_t originX, uint16_t originY, VUMOOCR_DOMAIN4** domains, uint16_t* count);

// ---- Overlaps and reading order ----------------------------------------------------------------------

typedef struct tagOV_INFO_EMF {
    uint16_t xs, ys, xe, ye; // the common rectangle
    uint16_t cx, cy;
    Element* partner;
    double area; // exclusive sizes
} OV_INFO_EMF;

int32_t adjust_overlapping_area_emf(Elemset* set);
int32_t find_overlapped_element_emf(const Element* e, Element** rest, int32_t count, int32_t* found);
int32_t adjust_each_overlapped_elem_area_emf(Element* e, Element** rest, int32_t count, int32_t found);
int32_t set_ov_info_emf(OV_INFO_EMF* info, const Element* a, Element* b);
void adjust_ov_area_emf(Element* a, Element* b);
int32_t sort_elemset_by_reading_order_emf(Elemset* set, int32_t dir);
int32_t divide_elemset_by_reading_order_emf(const Elemset* set, Elemset* groups, int32_t dir);
void add_element_area_emf(Element* out, const Element* a, const Element* b);
int32_t SameElement(const Element* a, const Element* b);
int comp_element_by_xs_and_ys_emf(const void* lhs, const void* rhs);

// ---- Domains ------------------------------------------------------------------------------------------

int32_t make_domain4_emf(const Elemset* groups, const VUMOOCR_CHAR* chars, int32_t dir, uint16_t originX,
                         uint16_t originY, VUMOOCR_DOMAIN4** domains, uint16_t* count);
int32_t make_string_emf(struct TEXT_LINE** first, const Element* group, int32_t dir,
                        const VUMOOCR_CHAR* chars);
void free_string_emf(struct TEXT_LINE* first);
int32_t set_spacearea_emf(struct TEXT_LINE* first);
int32_t get_string_inserted_spaces_emf(struct FormResult* out, struct TEXT_LINE* first, const Element* group,
                                       int32_t dir);
int32_t add_base_elem_to_dan_set_emf(Element* base, Elemset* characters, Elemset* lines, Elemset* blocks);
int32_t add_element_having_element_as_children_emf(Elemset* set, Element* e, uint16_t kind, uint16_t state,
                                                   uint16_t dir, Element** created);
int32_t guess_element_contained_emf(const Element* block, const Element* line);
// Marks the spaces used and turns every other unused character into a one-character domain appended
// to the result, in input order; 0, 1 (memory), 8 (more than 32,767 of them) or 14.
int32_t check_list_emf(const VUMOOCR_CHAR* chars, int32_t count, int32_t* marks,
                       VUMOOCR_SEGMENT4_RESULT* result);

GR_END_C
