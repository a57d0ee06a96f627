// What the passes of the recognised-seed text-block tree share: the exported tuning variables and
// the parameter block copied from them per call, the area context, and the small operations on the
// tree (noise bases, freeing, flags and parents, contacts, character identity, line and block
// parameters) with their sort orders.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/Element.h"

#include <stdint.h>

GR_BEGIN_C

GR_API extern double g_tb_moji_pitch_max;
GR_API extern double g_tb_gyou_pitch_max;
GR_API extern double g_tb_dan_base_margin;
GR_API extern double g_tb_pitch_move_margin;
GR_API extern double g_tb_dan_moji_size_margin;
GR_API extern double g_tb_dan_moji_pitch_margin;
GR_API extern double g_tb_gyou_hist_waku_margin;
GR_API extern double g_tb_gyou_size_margin;
GR_API extern double g_tb_gyou_mojipitch_margin;
GR_API extern double g_tb_comb_gyou_size_margin;
GR_API extern double g_tb_comb_gyou_pitch_margin;
GR_API extern double g_tb_comb_dan_size_margin;
GR_API extern int g_tb_remove_noise_size;
GR_API extern int g_tb_remove_noise_ratio;
GR_API extern int g_tb_remove_contact_frame_noise_size;
GR_API extern int g_tb_remove_contact_frame_noise_distance;
GR_API extern int g_tb_max_danset_num;
GR_API extern int g_tb_max_type_distance;
GR_API extern int g_tb_min_hand_distance;
GR_API extern int g_tb_use_handtype_check;
GR_API extern int g_tb_use_histogram_moji_num;
GR_API extern int g_tb_only_horizon_line;

// The parameter block of one text-block call, in the order of the variables.
typedef struct tagTbParams {
    double moji_pitch_max;
    double gyou_pitch_max;
    double dan_base_margin;
    double pitch_move_margin;
    double dan_moji_size_margin;
    double dan_moji_pitch_margin;
    double gyou_hist_waku_margin;
    double gyou_size_margin;
    double gyou_mojipitch_margin;
    double comb_gyou_size_margin;
    double comb_gyou_pitch_margin;
    double comb_dan_size_margin;
    int remove_noise_size;
    int remove_noise_ratio;
    int remove_contact_frame_noise_size;
    int remove_contact_frame_noise_distance;
    int max_danset_num;
    int max_type_distance;
    int min_hand_distance;
    int use_handtype_check;
    int use_histogram_moji_num;
    int32_t reserved[3];
} TbParams;

typedef struct tagTbRect {
    uint16_t xs, ys, xe, ye;
} TbRect;

// The area a text-block pass works in.
typedef struct tagTbArea {
    VUMOOCR_IMAGE image;         // the area image; element rectangles index it directly
    TbRect area;                 // the area within the page
    const VUMOOCR_IMAGE* source; // the page image recognition reads, or null
    int scale;                   // area pixels to source pixels; 0: recognise in the area image
    int latinOnly;               // the area holds Latin letters and digits only: proportional type
} TbArea;

// The parameter block with the current values of the variables.
GR_API TbParams GetTbParams(void);

GR_API int IsErrorNoise(const Element* e, const TbRect* innerFrame, const TbParams* params);
GR_API int IsContactWakuArea(const Element* e, const TbRect* frame);
GR_API int RemoveNoiseBase(Elemset* bases, const TbRect* area, const TbParams* params);
GR_API void FreeElemsetMemory(Elemset* set, int keepKind);
GR_API void FreeElementMemory(Element* e, int keepKind);
GR_API void InitElemsetFlag(Elemset* set, int16_t value);
// Takes out of the set, in place and without allocating, every element the other set also holds.
GR_API void DropSharedElems(Elemset* set, const Elemset* other);
GR_API int SetElemsetParent(Elemset* set, Element* parent);
GR_API int IsContactArea(TbRect a, TbRect b);
GR_API TbRect GetContactArea(TbRect a, TbRect b);
GR_API int IsSameMoji(const Element* a, const Element* b);
GR_API void SetDanParam(Element* block, int direction);
GR_API int GetMojiPitch(Element* line);

GR_API int Compare_LeftUp(const void* lhs, const void* rhs);
GR_API int Compare_Left(const void* lhs, const void* rhs);
GR_API int Compare_Up(const void* lhs, const void* rhs);
GR_API int Compare_Area(const void* lhs, const void* rhs);
GR_API int Compare_Num(const void* lhs, const void* rhs);

// The rectangle in recognition-source pixels: 0, or 1 when it falls outside the source (no
// recognition can be asked for it). Without a source or scale the rectangle is kept.
GR_API int MapToRecognitionSource(const TbArea* context, TbRect rect, TbRect* mapped);

GR_END_C

GR_BEGIN_C

// Division and union of the text-block tree. Axis 1 compares rows, any other value columns; modes
// 0 and 3 keep the children ending at or before the cut, 1 and 2 those starting at or after it.
// A division that cannot be made cleanly leaves the element as it was and returns 0.
GR_API int DivideElem_EachLowElem(Elemset* set, Element* e, int cut, int axis, int mode, int cutChildren,
                                  Elemset* bases);
GR_API int DivideElem_Each2LowElem(Elemset* blocks, Element* e, int cut, int axis, int mode);
GR_API int DivideContactElem_EachLowElem(Elemset* set, Element* e, const Element* r);
GR_API int DivideContactElem_Each2LowElem(Elemset* blocks, Element* e, const Element* r);
GR_API int DivideContactDan_EachGyou(Elemset* set, Element* e, const Element* r);
GR_API int DivideContactDan_EachMoji(Elemset* blocks, Element* e, Element* r);
GR_API int AnalyzeMojiToBase(Element* line, Element* character);
GR_API int UniteMojiset(Elemset* source, Elemset* destination);
GR_API int UniteElem_UniteLowElem(Element* d, Elemset* blocks, int index, const Elemset* separators);
GR_API int UniteElem_NotUniteLowElem(Element* d, Elemset* blocks, int index, const Elemset* separators);
GR_API int CheckIntegAreaElement(const Element* line, const Element* character, const Element* r);
GR_API int IsOverlap(const Element* a, const Element* b, double margin);

GR_END_C
