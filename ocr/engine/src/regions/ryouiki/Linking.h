// The bottom-up linking passes: characters into line hypotheses, lines grown and joined, lines into
// blocks, and the contact passes that merge, absorb, fuse and cut after each linking step. Each
// linking pass only sets links; the extend and resolve passes turn them into elements.
#pragma once

#include "glyphread/GrExport.h"
#include "regions/ryouiki/Element.h"

#include <stdint.h>

GR_BEGIN_C

// Characters and line hypotheses.
GR_API int link_same_moji(Elemset* characters);
GR_API int link_same_moji_tb(Elemset* characters);
GR_API int MojiMojiHVCheck(const Element* a, const Element* b, int mode);
GR_API int link_skewed_neighbor(Elemset* set);
GR_API int assume_by_neighbor(Elemset* characters, Elemset* lines);
GR_API int assume_by_neighbor_line_mode(Elemset* characters, Elemset* lines, int mode);
GR_API int resolve_by_neighbor(Elemset* characters, Elemset* lines, int dpi);
GR_API int resolve_by_neighbor2(Elemset* characters, Elemset* lines);
GR_API int resolve_by_neighbor3(Elemset* characters, Elemset* lines, int dpi);

// Lines.
GR_API int link_moji2gyou(Elemset* characters, Elemset* lines);
GR_API int link_moji2gyou_tb(Elemset* characters, Elemset* lines);
GR_API int link_moji2gyou_orient_tb(Elemset* characters, Elemset* lines);
GR_API int GyouMojiHVCheck(const Element* line, const Element* character);
GR_API int extend_moji2gyou(Elemset* characters, Elemset* lines, unsigned* error);
GR_API int extend_moji2gyou_tb(Elemset* characters, Elemset* lines, unsigned* error);
GR_API int link_same_gyou(Elemset* lines);
GR_API int link_same_gyou_tb(Elemset* lines);
GR_API int link_same_gyou_tb2(Elemset* lines);
GR_API int link_same_gyou_orient_tb(Elemset* lines);
GR_API int GyouGyouHVCheck(const Element* e, const Element* n);
GR_API int GyouGyouHVCheck3(const Element* e, const Element* n);
GR_API int GyouGyouHVCheck2(const Element* e, const Element* n, const Elemset* lines);
GR_API int extend_same_gyou(Elemset* lines, unsigned* error);
GR_API int extend_same_gyou_tb(Elemset* lines, unsigned* error);
GR_API int check_same_gyou_tb(Elemset* lines, unsigned* error);
GR_API int moji2gyou(Elemset* characters, Elemset* lines);
GR_API int moji2gyou_tb(Elemset* characters, Elemset* lines, int defaultDirection);

// Blocks.
GR_API int gyou2dan(Elemset* lines, Elemset* blocks, int dpi);
GR_API int link_same_dan(Elemset* blocks);
GR_API int link_same_dan_tb(Elemset* blocks);
GR_API int link_same_dan2(Elemset* blocks);
GR_API void link_same_dan2_tb(Elemset* blocks);
GR_API int link_near_dan(Elemset* blocks);
GR_API int link_near_dan_tb(Elemset* blocks);
GR_API int DanDanHVCheck(const Element* b1, const Element* b2, int mode);
GR_API int extend_same_dan(Elemset* blocks, unsigned* error);
GR_API int absorb_small_dan(Elemset* blocks, unsigned* error);
GR_API int DanIsSmall(const Element* block);
GR_API int DanIsSmallest(const Element* block);
GR_API void link_small_dan(Elemset* blocks);
GR_API void link_small_dan2(Elemset* blocks);
GR_API void link_small_dan2_tb(Elemset* blocks);
GR_API int link_small_dan_tb(Elemset* set);
GR_API void link_h_near_gyou(Elemset* set);
GR_API void link_v_near_gyou(Elemset* set);
GR_API void extract_link_set(void);
GR_API void extract_dan_set(void);
GR_API void select_opt_dan_set(void);
// Rotates a one-bit image (rows of (width + 7) / 8 bytes) by a slant into *destination, which is
// replaced; *newHeight receives its rows. 1 when memory runs out or the result would pass 65,535 rows.
GR_API int SlantImageCal(const uint8_t* source, uint32_t width, uint32_t height, uint8_t** destination,
                         uint16_t* newHeight, int mode, double slope);

// Contacts.
GR_API int check_contact(Elemset* set, unsigned* error);
GR_API int check_contact3(Elemset* set, unsigned* error);
GR_API int resolve_contact(Elemset* set);
GR_API int resolve_contact3(Elemset* set);
GR_API int assume_between_contact(Elemset* characters, Elemset* lines);
GR_API int assume_between_contact3(Elemset* characters, Elemset* lines);
GR_API int resolve_between_contact(Elemset* characters, Elemset* lines);
GR_API int integrate_by_upper(Elemset* lower, Elemset* upper);
GR_API int divide_by_contact(void* unused, Elemset* blocks, const Elemset* obstacles);

GR_END_C
