// Release of text-line chains and rectangle-list arrays.
#include "lineexe/LineRecords.h"

#include "glyphread/Memory.h"

namespace {

// A block pointer whose allocation is smaller than one line record holds no line.
bool holdsLines(TEXT_LINE* first) {
    return GR_MSIZE(first) >= sizeof(TEXT_LINE);
}

} // namespace

extern "C" {

void free_rects(RECT_NODE*) {}

void Free_Line(TEXT_LINE* first) {
    if (!first) return;
    if (holdsLines(first)) {
        for (TEXT_LINE* line = first; line; line = line->next) {
            GR_FREE(line->rects);
            line->rects = nullptr;
        }
    }
    GR_FREE(first);
}

void Free_Line2_Element(TEXT_LINE* line) {
    if (!line) return;
    GR_FREE(line->rects);
    GR_FREE(line->cands);
    GR_FREE(line->owned[0]);
    GR_FREE(line->owned[1]);
    line->rects = nullptr;
    line->cands = nullptr;
    line->owned[0] = line->owned[1] = nullptr;
}

void Free_Line2(TEXT_LINE* first) {
    if (!first) return;
    if (holdsLines(first))
        for (TEXT_LINE* line = first; line; line = line->next)
            Free_Line2_Element(line);
    GR_FREE(first);
}

void Free_LB_INTEG(LB_INTEG* lists, int32_t count) {
    if (!lists) return;
    for (int32_t i = 0; i < count; ++i)
        free_rects(lists[i].rects);
    GR_FREE(lists);
}

} // extern "C"
