// The older build orders a colour page's domains by kind and position instead of reading order.
#include "DomainOrder.h"

#include "api/page/PageRecognition.h"
#include "glyphreadlegacy/PlatformSupport.h"

namespace {

// Kind, then top edge, then left edge, each ascending.
int compareKind_pos(const void* a, const void* b) {
    const tagDomainColor* x = *static_cast<tagDomainColor* const*>(a);
    const tagDomainColor* y = *static_cast<tagDomainColor* const*>(b);
    if (x->kind != y->kind) return x->kind < y->kind ? -1 : 1;
    if (x->area.top != y->area.top) return int(x->area.top) - int(y->area.top);
    return int(x->area.left) - int(y->area.left);
}

const bool gRegistered = [] {
    glyphread::gColourDomainOrder = glyphreadlegacy::orderDomainsByKindAndPosition;
    return true;
}();

} // namespace

namespace glyphreadlegacy {

uint32_t orderDomainsByKindAndPosition(tagDomainColor** domains, uint32_t count) {
    if (!domains || count < 2) return 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!domains[i]) return 14;
    qsort_win(domains, count, sizeof *domains, compareKind_pos);
    return 0;
}

} // namespace glyphreadlegacy
