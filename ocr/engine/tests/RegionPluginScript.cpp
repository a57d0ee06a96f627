// A region-recognition plug-in for tests: it starts unless its context asks it to refuse and answers
// parameter 1 with the value its context holds. Built without getParam it lacks a required name.
#include "api/RecogRegion.h"
#include "glyphread/LayoutStructure.h"

#include <cstdint>
#include <cstdlib>

namespace {
struct Init {
    const char* fileName;
    void* context;
};
int32_t gParam = 0;
} // namespace

extern "C" {
__attribute__((visibility("default"))) int32_t region_recog_init_extOcr(const Init* init) {
    const int32_t asked = *static_cast<const int32_t*>(init->context);
    if (asked < 0) return 5;
    gParam = asked;
    return 0;
}
__attribute__((visibility("default"))) int32_t region_recog_end_extOcr(void) {
    return 0;
}
#define QV_PLUGIN_STUB(name)                                                                                 \
    __attribute__((visibility("default"))) int32_t name(void) {                                              \
        return 0;                                                                                            \
    }
// One character a word, its code 0x8250 + the word's index and its box the word's; parameter 1 set to
// 7 makes the reading fail with 9.
__attribute__((visibility("default"))) int32_t region_recog_recWord(const void*, const void*, const void*,
                                                                    const uint16_t*, int32_t, int32_t,
                                                                    VUMOOCR_RECOG_REGION* region,
                                                                    tagCharColor** chars, int32_t* count) {
    if (gParam == 7) return 9;
    auto* out = static_cast<tagCharColor*>(std::calloc(size_t(region->wordCount), sizeof(tagCharColor)));
    for (int32_t i = 0; i < region->wordCount; ++i) {
        const VUMOOCR_RECOG_WORD& w = region->words[i];
        out[i].code = uint16_t(0x8250 + i);
        out[i].real = 1;
        out[i].imageArea = {w.left, w.top, w.right, w.bottom};
    }
    *chars = out;
    *count = region->wordCount;
    return 0;
}
__attribute__((visibility("default"))) int32_t region_recog_freeWord(tagCharColor* chars) {
    std::free(chars);
    return 0;
}
QV_PLUGIN_STUB(region_recog_initPage)
QV_PLUGIN_STUB(region_recog_addWordArea)
QV_PLUGIN_STUB(region_recog_getWord)
QV_PLUGIN_STUB(region_recog_setParam)
#ifndef PLUGIN_WITHOUT_GETPARAM
__attribute__((visibility("default"))) int32_t region_recog_getParam(int32_t id, int32_t* value) {
    *value = id == 1 ? gParam : 0;
    return 0;
}
#endif
}
