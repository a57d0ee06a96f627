#include "api/RegionPlugin.h"

#include "api/Engine.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

constexpr uint32_t kNotBound = 0x20019u;

struct Binding {
    void* handle = nullptr;
    void* fn[12] = {};
};
Binding gPlugin;

// In the order of the binding; required ones must be exported by the plug-in.
constexpr struct {
    const char* name;
    bool required;
} kNames[12] = {
    {"region_recog_init_extOcr", true}, {"region_recog_end_extOcr", false}, {"region_recog_recWord", true},
    {"region_recog_getEngine", false},  {"region_recog_freeWord", true},    {"region_recog_initPage", true},
    {"region_recog_endPage", false},    {"region_recog_addWordArea", true}, {"region_recog_recPage", false},
    {"region_recog_getWord", true},     {"region_recog_setParam", true},    {"region_recog_getParam", true},
};
enum { kInit = 0, kEnd = 1, kGetParam = 11 };

template <typename F> F fn(int i) {
    return reinterpret_cast<F>(gPlugin.fn[i]);
}

void unload() {
    if (gPlugin.handle) dlclose(gPlugin.handle);
    gPlugin = Binding{};
}

// The folder of the engine library itself, with a trailing '/'; empty when it cannot be told.
std::string engineFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&vumo_ocr_region_recog_init), &info) || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

} // namespace

extern "C" {

uint32_t vumo_ocr_region_recog_init(const VUMOOCR_REGION_RECOG_INIT* init) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!init || !init->fileName || !init->context) return VUMOOCR_ERR_ARGUMENT;
    if (gPlugin.handle) return VUMOOCR_ERR_ALREADY;
    const std::string folder = engineFolder();
    if (folder.empty()) return kNotBound;
    const std::string path = folder + init->fileName;
    if (path.size() >= PATH_MAX) return kNotBound;
    gPlugin.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gPlugin.handle) return kNotBound;
    for (int i = 0; i < 12; ++i) {
        gPlugin.fn[i] = dlsym(gPlugin.handle, kNames[i].name);
        if (!gPlugin.fn[i] && kNames[i].required) {
            unload();
            return kNotBound;
        }
    }
    if (const int32_t k = fn<RegionInitFn>(kInit)(init)) {
        unload();
        return static_cast<uint32_t>(k) | VUMOOCR_ERR_REQUEST;
    }
    return 0;
}

uint32_t vumo_ocr_region_recog_end(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (gPlugin.handle && gPlugin.fn[kEnd]) fn<RegionEndFn>(kEnd)();
    unload();
    return 0;
}

int32_t regionPluginLoaded(void) {
    return gPlugin.handle ? 1 : 0;
}

int32_t regionPluginParam(int32_t id, int32_t* value) {
    if (!value) return 0;
    if (!gPlugin.handle || !gPlugin.fn[kGetParam]) {
        *value = 0;
        return 0;
    }
    return fn<RegionGetParamFn>(kGetParam)(id, value);
}

uint32_t checkRegionResultbySize(int32_t resolution, int32_t mode, VUMOOCR_RECOG_REGION* regions,
                                 int32_t count) {
    if (!regions) return 0;
    const int32_t minimum = mode == 1 ? resolution / 25 : 16 * resolution / 200;
    for (int32_t r = 0; r < count; ++r) {
        VUMOOCR_RECOG_REGION& g = regions[r];
        if (!g.words || g.wordCount <= 0) continue;
        auto* kept = static_cast<VUMOOCR_RECOG_WORD*>(
            GR_MALLOC(sizeof(VUMOOCR_RECOG_WORD) * static_cast<size_t>(g.wordCount)));
        if (!kept) return 0x60001u;
        int32_t n = 0;
        for (int32_t w = 0; w < g.wordCount; ++w)
            if (g.words[w].bottom - g.words[w].top >= minimum) kept[n++] = g.words[w];
        GR_FREE(g.words);
        g.words = n ? kept : nullptr;
        if (!n) GR_FREE(kept);
        g.wordCount = n;
    }
    return 0;
}

int32_t rgnrec_getRegionCharIdx(const VUMOOCR_RECOG_WORD* words, int32_t count, const uint16_t* rect) {
    if (!words || count <= 0 || !rect) return -1;
    int32_t from = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        if (words[i].charCount > 0) {
            from = i;
            break;
        }
    const int32_t cx = (rect[0] + rect[2]) / 2, cy = (rect[1] + rect[3]) / 2;
    for (int32_t i = from; i < count; ++i)
        if (words[i].left <= cx && cx <= words[i].right && words[i].top <= cy && cy <= words[i].bottom)
            return i;
    return -1;
}

void freeRecogRegionAll(VUMOOCR_RECOG_REGION* regions, int32_t count) {
    if (!regions) return;
    for (int32_t i = 0; i < count; ++i)
        freeRecogRegion(&regions[i]);
    GR_FREE(regions);
}

} // extern "C"
