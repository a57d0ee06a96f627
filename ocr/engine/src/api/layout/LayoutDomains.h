// The domain-tree phase of layout analysis: components spread over the background bases, the text
// structure rebuilt inside each base with its white space as separators, and the domain records of
// the layout structure with their kinds, orientations and colours.
#pragma once

#include "api/layout/LayoutMeasures.h"
#include "glyphread/LayoutStructure.h"

GR_BEGIN_C

// Copies each element into the set of every base j that holds it and none of j's contained bases.
// 0, 1 when memory runs out, or the code of the set append.
GR_API int layout_add_contained_baseset(const Elemset* elements, int baseCount, const LB* bases,
                                        const BaseContain* contain, Elemset* baseSets);
// Per figure, a new set with copies of the components inside it (3 pixels of tolerance). 0 or 1.
GR_API int GetZuBaseSetOut(int figureCount, Element* const* figures, const Elemset* components,
                           Elemset** sets, int* setCount);
// The blocks of every non-empty base, extracted with the white space between its contents as
// separators, merged into output. 0 or the code of the first failing step.
GR_API int layout_tree_extract(const Elemset* elements, Elemset* baseSets, int baseCount, const LB* bases,
                               const BaseContain* contain, Elemset* output);
// One domain record per element: a new array (Create) or appended to the existing one (Add). 0, or
// 1 when memory runs out (the existing array unchanged).
GR_API int Create_domain_color(int count, Element* const* elements, tagDomainColor*** domains,
                               uint32_t* domainCount);
GR_API int Add_domain_color(int count, Element* const* elements, tagDomainColor*** domains,
                            uint32_t* domainCount);
// Character and background colours of the text domains from the ring just outside each.
GR_API void getDomainCharaColor(const uint8_t* page, int width, int height, int rowBytes,
                                tagDomainColor* const* domains, uint32_t count);

GR_END_C
