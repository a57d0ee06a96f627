// The domain order of the older build's colour segmentation.
#pragma once

#include "glyphread/LayoutStructure.h"

#include <cstdint>

namespace glyphreadlegacy {

// Sorts the domains by kind, then top, then left (the platform's quicksort, not stable). 0, or 14 for
// a missing domain.
uint32_t orderDomainsByKindAndPosition(tagDomainColor** domains, uint32_t count);

} // namespace glyphreadlegacy
