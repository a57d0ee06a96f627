// A region-recognition plug-in for tests: it starts unless its context asks it to refuse and answers
// parameter 1 with the value its context holds. Built without getParam it lacks a required name.
#include <cstdint>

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
QV_PLUGIN_STUB(region_recog_recWord)
QV_PLUGIN_STUB(region_recog_freeWord)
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
