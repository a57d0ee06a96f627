// The recognised-seed text-block tree of one area: blocks grown from seeds that recognition confirms
// as printed type, their lines, division and union of the blocks, and hand-written lines set apart.
#pragma once

#include "glyphread/GrExport.h"
#include "regions/ryouiki/PrintedType.h"
#include "regions/ryouiki/TextBlockLines.h"

#include <stdint.h>

GR_BEGIN_C

// What one text-block tree call reads besides its sets.
typedef struct tagTbCall {
    TbArea area;          // the area image, its place in the page and the recognition source
    TbParams params;      // the tuning values of this call
    uint8_t direction;    // 0 horizontal only, 1 vertical only, other: both
    int englishOnly;      // text of the area is Latin only: rows only
    int useHandTypeCheck; // the engine setting that asks for the hand-written check
    int outputHandText;   // the engine setting that keeps hand-written lines as blocks
} TbCall;

// One recognised character of a text recognition: code, distance and rectangle.
typedef struct tagTbTextResult {
    VUMOOCR_CHAR* chars;
    uint16_t count;
} TbTextResult;

GR_API uint32_t RecogTextBlockChar(const VUMOOCR_IMAGE* source, int scale, const Element* e,
                                   TbTextResult* result, const TbArea* context);
GR_API void FreeTextResult(TbTextResult* result);

GR_API int CreateFirstMoji(Element* seed, Elemset* bases, const Elemset* separators,
                           const VUMOOCR_IMAGE* source, int scale, VUMOOCR_CAND* best, const TbArea* context);

// How the seed stages read one character: RecogChar's arguments and result.
typedef uint32_t (*TbCharRecogniser)(const VUMOOCR_IMAGE* source, int scale, const Element* e,
                                     VUMOOCR_ONECHAR* candidates, const TbArea* context);
// The seed stages of CreateFirstMoji with the character reader given.
GR_API int CreateFirstMojiWith(Element* seed, Elemset* bases, const Elemset* separators,
                               const VUMOOCR_IMAGE* source, int scale, VUMOOCR_CAND* best,
                               const TbArea* context, TbCharRecogniser recognise);
GR_API int CreateFirstMoji_TB(Element* seed, Elemset* bases, Elemset* remaining, const Elemset* separators,
                              const VUMOOCR_IMAGE* source, int scale, const TbArea* context,
                              const TbParams* params, VUMOOCR_CAND* best);
GR_API int CreateDanset(Elemset* blocks, Elemset* bases, const Elemset* separators,
                        const VUMOOCR_IMAGE* source, int scale, const TbArea* context,
                        const TbParams* params);

GR_API int CreateAgain_Gyou(Elemset* blocks, Element* d, Elemset* bases, uint8_t direction,
                            const TbArea* context, const TbParams* params);
GR_API int CreateAgain_DanGyou(Elemset* blocks, Element* e, Elemset* bases, const Elemset* separators,
                               uint8_t direction, const TbArea* context, const TbParams* params);
GR_API int CreateAgain_Dan(Elemset* blocks, Element* e, Elemset* bases, const Elemset* separators,
                           const TbArea* context, const TbParams* params);
GR_API int DividedDan_CreateAgainDanGyou(Elemset* blocks, Elemset* bases, int index, int oldCount,
                                         const Elemset* separators, uint8_t direction, const TbArea* context,
                                         const TbParams* params);
// As DividedDan_CreateAgainDanGyou, but the divided block and every piece are rebuilt as blocks from
// their bases, without lines.
GR_API int DividedDan_CreateAgainDan(Elemset* blocks, Elemset* bases, int index, int oldCount,
                                     const Elemset* separators, const TbArea* context,
                                     const TbParams* params);
GR_API int UniteOrDivideDanset(Elemset* blocks, Elemset* bases, const Elemset* separators, uint8_t direction,
                               const TbArea* context, const TbParams* params);

// Lines in which no character is printed type leave their blocks as kind-5 elements.
GR_API int DistinctionHandOrType(Elemset* blocks, Elemset* handwritten, Elemset* bases,
                                 const TbArea* context);

// The tree pass of one area: 0, 1 when memory runs out, or a failed recognition's status. All six
// sets and the image null: 0 and nothing done. On failure the blocks, lines and characters made are
// freed and their sets left empty.
GR_API int tree_extract4(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                         Elemset* separators, const uint8_t* pixels, const TbCall* call);

GR_END_C
