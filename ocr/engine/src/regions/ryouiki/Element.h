// Layout elements of the bottom-up page segmentation (bases, characters, lines, blocks and the
// non-text areas that limit linking) and the element sets that gather them.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

// Element kinds.
#define ELEM_BASE 1
#define ELEM_MOJI 2
#define ELEM_GYOU 3
#define ELEM_DAN 4
#define ELEM_HANDWRITTEN 5
#define ELEM_TABLE 16
#define ELEM_FIGURE 32
#define ELEM_FRAME 48 // OR-ed with the frame's side mask
#define ELEM_RULE_H 64
#define ELEM_RULE_V 80
#define ELEM_UNDERLINE 96

// Link states.
#define ELEM_FREE 1
#define ELEM_FIXED 2
#define ELEM_ASSUMED 3

GR_BEGIN_C

struct tagElement;

// A growable array of element pointers. Level sets own their elements; every other set refers only.
typedef struct tagElemset {
    uint16_t count;
    struct tagElement** items; // tracked-allocator block, null when never filled
} Elemset;

typedef struct tagElement {
    uint32_t id;
    uint16_t kind;
    uint16_t state;
    struct tagElement* parent;
    Elemset child;
    uint16_t xs, ys, xe, ye;
    uint16_t link_xs, link_ys, link_xe, link_ye;
    uint16_t link_valid;
    uint16_t open_xs, open_ys, open_xe, open_ye;
    uint16_t open_valid;
    uint16_t dir;
    uint16_t order;
    uint16_t pitch;
    uint16_t pitch_x;
    uint16_t pitch_y;
    uint16_t size;
    struct tagElement* link_h;
    struct tagElement* link_v;
    struct tagElement* link_back;
    Elemset contact;
    Elemset owner;
    struct tagElement* near_gyou_v[4];
    struct tagElement* near_gyou_h[4];
    int16_t flag;
} Element;

GR_API Element* CreateElement(uint16_t kind, uint16_t state, uint16_t dir);
GR_API Element* CreateElementRect(uint16_t kind, uint16_t state, uint16_t dir, uint16_t xs, uint16_t ys,
                                  uint16_t xe, uint16_t ye);
GR_API void DelElement(Element* e);

GR_API void InitElemset(Elemset* set);
GR_API void ZeroElemset(Elemset* set);
GR_API void DelElemset(Elemset* set);
GR_API void DelElemsetList(Elemset* first, int n);
GR_API int AddElemset(Elemset* set, Element* e);
GR_API int AddElemset2(Elemset* set, Element* e);
GR_API int MergeElemset(const Elemset* source, Elemset* destination);
GR_API int CopyElemset(const Elemset* source, Elemset* destination);
GR_API int CopyElemsetEntity(const Elemset* source, Elemset* destination);
GR_API int SubElemset(Elemset* set, const Element* e);
GR_API int SubElemsetByFlag(Elemset* set, int16_t value);
GR_API int DelElemsetByFlag(Elemset* set, int16_t value);

GR_API void CopyElementArea(const Element* source, Element* destination);
GR_API int CheckIntegAreaElemset(const Element* a, const Element* b, const Elemset* set);
GR_API int CheckIntegAreaElemset2(const Element* a, const Element* b, const Elemset* set);
GR_API int SemiContainElement(const Element* a, const Element* b);
GR_API int DistanceElement(const Element* a, const Element* b);
GR_API Element* NearestNoncreatedElement(const Element* e, const Elemset* set);

GR_API int FeatureElemset(Elemset* set);
GR_API int AreaElemset(Elemset* set);
GR_API int LinkAreaElemset(void* unused, Elemset* set);
GR_API int LinkAreaElemset2(Elemset* set);

GR_API int sort_dan(Elemset* blocks);
GR_API void SortElemsetByXPosition(Elemset* set);
GR_API void SortElemsetByYPosition(Elemset* set);
// Standard-sort orders over arrays of element pointers.
GR_API int comp_x_position(const void* lhs, const void* rhs);
GR_API int comp_y_position(const void* lhs, const void* rhs);
GR_API int comp_agree(const void* lhs, const void* rhs);

// Debug hooks of the segmentation; they do nothing.
GR_API void touch_elemset(const Elemset* set);
GR_API void DebugInt(const char* label, int value);
GR_API void DebugFloat(const char* label, float value);
GR_API void DebugDouble(const char* label, double value);
GR_API void seg_DebugStr(const char* text);

GR_END_C
