/*
 * Builds and tears down the engine set from one dictionary folder. init_engine fills an EngineSet
 * part by part and, at the first failure, logs the step and returns null, so the set's destructor
 * frees what already exists. dic_init supplies the recognition engine by filling a record of
 * fixed-size name slots. A finished set goes back through release_engine, which ends in the same
 * destructor.
 */
#include "Engine.h"

#include "Texture.h" // TDInit

#include "TryLog.h"

#include <cstdio>
#include <new>

namespace tryzarn {

namespace {

// snprintf returns the length the whole text needs, so 255 characters fit beside the terminator,
// while 256 are cut short and reported as false.
bool Put(char (&slot)[256], const char* text) {
    const int n = std::snprintf(slot, sizeof slot, "%s", text);
    return n >= 0 && size_t(n) < sizeof slot;
}

} // namespace

// ocr is a raw pointer, so it needs this explicit release; a partly built set passes through here
// too, with ocr possibly still null.
EngineSet::~EngineSet() {
    lang.reset();
    dic_release(ocr);
    ocr = nullptr;
    td.reset();
}

ENGINEOBJ* dic_init(const std::string& folder) {
    DICINFO dic{};
    if (!Put(dic.folder, folder.c_str())) return nullptr;
    Put(dic.evec, "3all_reduceM.evc");
    Put(dic.dist, "3all_reduceM.cix");
    Put(dic.dic0, "3all_reduceM.dic");
    Put(dic.kanri0, "3all_reduceM.mag");
    Put(dic.dic1, "USER1.DIC");
    Put(dic.kanri1, "USER1.MAG");
    Put(dic.dic2, "USER2.DIC");
    Put(dic.kanri2, "USER2.MAG");
    return M7Init(dic);
}

uint32_t dic_release(ENGINEOBJ* engine) {
    return M7End(engine);
}

std::unique_ptr<EngineSet> init_engine(const std::string& folder) {
    constexpr const char* kName = "init_engine";
    std::unique_ptr<EngineSet> set(new (std::nothrow) EngineSet);
    if (set == nullptr) return nullptr;
    try {
        set->td = TDInit(folder);
        if (set->td == nullptr) {
            TryLog(kLogError, "%s Initialize Failed ( TDInit )", kName);
            return nullptr;
        }
        set->ocr = dic_init(folder);
        if (set->ocr == nullptr) {
            TryLog(kLogError, "%s Initialize Failed ( dic_init )", kName);
            return nullptr;
        }
        set->lang = LangInit(folder);
        if (set->lang == nullptr) {
            TryLog(kLogError, "%s Initialize Failed ( LangInit )", kName);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        TryLog(kLogError, "%s bad memory allocation", kName);
        return nullptr;
    }
    return set;
}

void release_engine(std::unique_ptr<EngineSet>& set) {
    set.reset();
}

} // namespace tryzarn
