// Line creation in the blocks of the text-block tree: rows or columns from black-pixel profiles or
// from the characters' own extents, the characters distributed over them, and the divisions of
// blocks whose lines differ in size, gap or character pitch.
#pragma once

#include "glyphread/GrExport.h"
#include "regions/ryouiki/TextBlockShared.h"

#include <stdint.h>

GR_BEGIN_C

// One line candidate along an axis: start and end rows, or start and end columns.
typedef struct tagTbSpan {
    int32_t start, end;
} TbSpan;

GR_API int CreateGyouset(Elemset* blocks, Elemset* bases, uint8_t direction, const TbArea* context,
                         const TbParams* params);
GR_API int CreateGyou(Elemset* blocks, Element* block, Elemset* bases, uint8_t direction,
                      const TbArea* context, const TbParams* params);
GR_API int GetAverageMoji(const Element* block, const Element** character);
// columnCount and rowCount hold the capacities on entry and the counts on return.
GR_API int GetHistgram(const Element* block, TbSpan* columns, int* columnCount, TbSpan* rows, int* rowCount,
                       double margin, const VUMOOCR_IMAGE* image);
GR_API int GetProjection(Element* block, TbSpan* columns, int* columnCount, TbSpan* rows, int* rowCount);
GR_API void GetMojiCount(Element* block, int* columns, int* rows);
GR_API int IsHistogramInMargin(const TbSpan* spans, int count, int size, double margin);
GR_API int GetGyouList(int origin, const int32_t* profile, int length, TbSpan* spans, int capacity, int size,
                       double margin, int minimumLength);
GR_API int CreateGyouUniteMoji(Element* block, Elemset* blocks, Elemset* bases, const TbSpan* spans,
                               int count, int direction);
GR_API int DivideMoji_OnMultiGyou(Element* block, Elemset* blocks, Elemset* bases, const TbSpan* spans,
                                  int count, int direction);
GR_API int DivideDan_DifferentGyouSize(Elemset* blocks, Element* block, const TbSpan* spans, int count,
                                       int axis, double margin);
GR_API int DivideDan_DifferentGyouPitch(Elemset* blocks, Element* block, double margin);
GR_API int DivideDan_DifferentMojiPitch(Elemset* blocks, Element* block, double margin);
GR_API int DivideGyou_DifferentMojiPitch(Elemset* blocks, Element* block, double margin);

GR_END_C

GR_BEGIN_C

// The union passes over the blocks after line creation.
GR_API int IsCombinationDan(const Element* a, const Element* b, const Elemset* separators, int pitchTest,
                            const TbParams* params);
GR_API int GetGyouPitch(Element* k, Element* l, int unused);
GR_API int DivideDanset_OverlapEtcset(Elemset* blocks, Element* d, const Elemset* obstacles);
GR_API int DivideDanset_OverlapDanset(Elemset* blocks, Element* d, const Elemset* separators,
                                      const TbParams* params);
GR_API int UniteDanset_NearDan(Elemset* blocks, Element* d, const Elemset* separators,
                               const TbParams* params);
GR_API int UniteDanset_SingleDan(Elemset* blocks, Element* d, const Elemset* separators, uint8_t direction,
                                 const TbParams* params);
GR_API int UniteDanset_NotUniteGyou(Element* d, Elemset* blocks, const Elemset* separators,
                                    const TbParams* params);
GR_API int MergeDanset(Elemset* blocks, const Elemset* separators, const TbParams* params);

GR_END_C

GR_BEGIN_C

// Consolidation of the candidate blocks of the growth step into disjoint one-line blocks.
GR_API int UniteDanset(Elemset* blocks, const TbParams* params);
GR_API int DivideConntactDan_DifferentMojiPitch(Elemset* blocks, const TbParams* params);
GR_API int GetDansetTruePitch(const Elemset* group, int* pitchX, int* pitchY, double margin);
GR_API int DivideDanset_DifferentMojiPitch(Elemset* blocks, const Elemset* group, double margin);
GR_API int DivideDanset_DifferentMojiSize(Element* block, int* width, int* height, double margin);
GR_API int UniteConntactMojiInDan(Element* block, int width, int height);
GR_API int DivideDanset_OverlapEtcsetOrOtherDan(Elemset* blocks, const Elemset* separators);
GR_API int DivideDanOverlapOtherElem(Elemset* blocks, int index, const Element* obstacle);
GR_API void SetDivideOrOverlapIndex(const Elemset* blocks, int i, int j, int* divided, int* obstacle);

GR_END_C

GR_BEGIN_C

// Growth of a block from its seed character, base by base, in the four directions.
#define TB_UP 0
#define TB_DOWN 1
#define TB_RIGHT 2
#define TB_LEFT 3
#define TB_CENTRE 5

GR_API Element* CreateSingleDanFromBase(Element* base);
GR_API Element* CreateSingleDanFromMoji(const Element* character);
GR_API int GetElemInterval(const Element* a, const Element* b, int direction);
GR_API int IsInclude(const Element* window, const Element* e, int direction, double margin);
GR_API int GetNearElemIndex(const Element* e, const Elemset* set, int direction);
GR_API int GetNearElemDirection(const Element* block, const Elemset* bases, int* horizontal, int* vertical);
GR_API int AddBaseToDanAsMoji(Element* block, const Elemset* set, int index, const Elemset* separators);
GR_API int AddBaseToDanAsBase(Element* block, int character, const Elemset* set, int index,
                              const Elemset* separators);
GR_API int AreaElement(Element* e);
GR_API int IsSingleElemset(const Element* e);
GR_API int CopyDanset(Element** copy, const Element* block);
GR_API int CreateDanSingleDirection(int character, Element* block, Elemset* bases, const Elemset* separators,
                                    uint16_t* pitch, int direction, const TbParams* params);
GR_API int CreateDan(Element* block, Elemset* bases, const Elemset* separators, const TbParams* params);

GR_END_C

#ifdef __cplusplus
namespace ryouiki {
// Whether the white space from a to b in the direction (up, down, right, left) is more than twice
// the larger extent of the two along it: text does not run on across white space that wide (the
// gutter between columns).
bool whiteTooWide(const Element* a, const Element* b, int direction);
// Whether a is smaller than b in both extents beyond the tolerance m of the standard character
// size: a punctuation mark or a small kana beside a full-sized character. Such a character sits in
// a corner of its em box, so the distance to its centre is no pitch.
bool smallBeside(const Element* a, const Element* b, double m);
// What a seed's reading says of the area's script: Latin letters and digits (half or full width),
// kana, kanji and the other letters of the code set, or neither (marks and punctuation).
enum class SeedScript { Latin, Other, Neither };
SeedScript seedScript(uint32_t code);
// The growth of CreateDan and CreateDanSingleDirection; with latin set, with the steps of Latin
// print (see createDanSingleDirection).
int createDan(Element* block, Elemset* bases, const Elemset* separators, const TbParams* params, bool latin);
// The final union of MergeDanset and UniteDanset_NotUniteGyou; with latin set, for the blocks of a
// Latin-only area (see uniteDansetNotUniteGyou).
int mergeDanset(Elemset* blocks, const Elemset* separators, const TbParams* params, bool latin);
int uniteDansetNotUniteGyou(Element* d, Elemset* blocks, const Elemset* separators, const TbParams* params,
                            bool latin);
int createDanSingleDirection(int character, Element* block, Elemset* bases, const Elemset* separators,
                             uint16_t* pitch, int direction, const TbParams* params, bool latin);
} // namespace ryouiki
#endif
