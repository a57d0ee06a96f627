#include "M7Wrapper.h"

#include "TryLog.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace tryzarn {

namespace {

constexpr const char* kInit = "M7Wrapper::M7Init";

template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    if (slot == nullptr) TryLog(kLogError, "%s entry %s is missing", kInit, name);
    return slot != nullptr;
}

// One 256-byte path of the engine's dictionary set: folder + "/" + name.
struct PathSet {
    char paths[8][256] = {};
    bool Fill(const DICINFO& dic) {
        const char* const names[8] = {dic.evec, dic.dist,   dic.dic0, dic.kanri0,
                                      dic.dic1, dic.kanri1, dic.dic2, dic.kanri2};
        for (int i = 0; i < 8; ++i) {
            const int n = std::snprintf(paths[i], sizeof paths[i], "%s/%s", dic.folder, names[i]);
            if (n < 0 || size_t(n) >= sizeof paths[i]) return false;
        }
        return true;
    }
};

} // namespace

ENGINEOBJ* M7Init(const DICINFO& dic) {
    PathSet set;
    if (!set.Fill(dic)) {
        TryLog(kLogError, "%s dictionary path too long (%s)", kInit, dic.folder);
        return nullptr;
    }
    auto* engine = new (std::nothrow) ENGINEOBJ{};
    if (engine == nullptr) return nullptr;
    const std::string library = std::string(dic.folder) + "/" + kEngineLibrary;
    engine->handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (engine->handle == nullptr) {
        TryLog(kLogError, "%s cannot open %s", kInit, library.c_str());
        delete engine;
        return nullptr;
    }
    void* h = engine->handle;
    const bool found = Find(h, "vumo_ocr_init", engine->init) & Find(h, "vumo_ocr_end", engine->end) &
                       Find(h, "vumo_ocr_text3_auto_orientation", engine->text3AutoOrientation) &
                       Find(h, "vumo_ocr_char", engine->recogChar) &
                       Find(h, "vumo_ocr_result", engine->result) &
                       Find(h, "vumo_ocr_ExtractTextPara", engine->extractTextPara) &
                       Find(h, "vumo_ocr_GrayToTextImg", engine->grayToTextImg) &
                       Find(h, "vumo_ocr_BitmapToTextImg", engine->bitmapToTextImg);
    if (!found) {
        dlclose(h);
        delete engine;
        return nullptr;
    }
    VUMOOCR_DICINFO files{};
    files.EVEC_FILE = set.paths[0];
    files.DIST_FILE = set.paths[1];
    files.DIC_FILE0 = set.paths[2];
    files.KANRI_FILE0 = set.paths[3];
    files.DIC_FILE1 = set.paths[4];
    files.KANRI_FILE1 = set.paths[5];
    files.DIC_FILE2 = set.paths[6];
    files.KANRI_FILE2 = set.paths[7];
    if (const uint32_t status = engine->init(0, files); status != 0) {
        // A refused dictionary set leaves nothing to read with; the end entry releases whatever the
        // start took before it failed.
        TryLog(kLogError, "%s vumo_ocr_init=0x%X", kInit, status);
        engine->end();
        dlclose(h);
        delete engine;
        return nullptr;
    }
    return engine;
}

uint32_t M7End(ENGINEOBJ* engine) {
    if (engine == nullptr) return 0;
    const uint32_t status = engine->end();
    dlclose(engine->handle);
    delete engine;
    return status;
}

} // namespace tryzarn
