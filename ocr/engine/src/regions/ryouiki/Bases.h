// The first level of layout elements: separator elements from the classified areas, bases from the
// merged label rectangles with link areas cut back at the separators, and characters made of bases.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "regions/ryouiki/Element.h"
#include "regions/ryouiki/RegionResults.h"

GR_BEGIN_C

GR_API int big2etc(const AreaSet* areas, const KeisenList* keisen, const LB* underlines,
                   uint16_t underlineCount, Elemset* separators, Elemset* figures, Elemset* tables,
                   Elemset* ruledLines, Elemset* frames, Elemset* underlineSet, int width, int height);
GR_API int lbl2base(const LB* labels, uint16_t count, int width, int height, const Elemset* separators,
                    Elemset* bases);
GR_API int lbl2base_memo(const LB* labels, uint16_t count, int width, int height, const Elemset* separators,
                         Elemset* bases);
GR_API void RestrictElement(Element* e, const Element* separator);
GR_API int base2moji(Elemset* bases, Elemset* characters);
GR_API int base2moji_tb(Elemset* bases, Elemset* characters, int16_t resolution);
GR_API int element_is_nearest(const Element* e, const Element* q, void* unused);

GR_END_C
