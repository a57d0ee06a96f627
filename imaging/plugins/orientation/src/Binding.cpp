#include "Binding.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace zarn {

HelperTable& helpers() {
    static HelperTable table;
    return table;
}

PrimitiveTable& primitives() {
    static PrimitiveTable table;
    return table;
}

// One build runs natively everywhere; the primitive library is always the open one.
bool IsNative() {
    return true;
}

bool IsArm() {
    return IsNative();
}

std::string LibraryFolder(const std::string& pluginFolder) {
    if (const char* dir = std::getenv("QV_LIBRARY_DIR"); dir != nullptr && *dir != '\0') return dir;
    return pluginFolder;
}

namespace {

void CloseHelper() {
    HelperTable& h = helpers();
    if (h.handle != nullptr) {
        if (h.FreeIPP != nullptr) h.FreeIPP();
        dlclose(h.handle);
    }
    h = HelperTable{};
}

void ClosePrimitives() {
    PrimitiveTable& p = primitives();
    if (p.handle != nullptr) dlclose(p.handle);
    p = PrimitiveTable{};
}

template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    return slot != nullptr;
}

} // namespace

int BindLibraries(const std::string& pluginFolder) {
    HelperTable& h = helpers();
    const std::string helperPath = pluginFolder + "/libZarnHelper.so";
    h.handle = dlopen(helperPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h.handle == nullptr) return 55;
    const bool found = Find(h.handle, "zarnHelper_SumFilter8u", h.SumFilter8u) &&
                       Find(h.handle, "zarnHelper_BinarizeTo8u", h.BinarizeTo8u) &&
                       Find(h.handle, "zarnHelper_BinarizeTo8uCombined", h.BinarizeTo8uCombined) &&
                       Find(h.handle, "zarnHelper_GetEdgeThreshold16s8u", h.GetEdgeThreshold16s8u) &&
                       Find(h.handle, "zarnHelper_GetEdgeThreshold8u8u", h.GetEdgeThreshold8u8u) &&
                       Find(h.handle, "zarnHelper_SumFilter8u16s", h.SumFilter8u16s) &&
                       Find(h.handle, "zarnHelper_InitIPP", h.InitIPP) &&
                       Find(h.handle, "zarnHelper_FreeIPP", h.FreeIPP);
    if (!found) {
        dlclose(h.handle);
        h = HelperTable{};
        return 129;
    }
    if (!h.InitIPP()) return -1; // the caller unbinds

    PrimitiveTable& p = primitives();
    const std::string primitivePath = LibraryFolder(pluginFolder) + "/libpixelopencv.so";
    p.handle = dlopen(primitivePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr) return -1;
    bool all = true;
#define ZARN_PRIMITIVE(name) all = Find(p.handle, #name, p.name) && all;
#include "PrimitiveNames.inc"
#undef ZARN_PRIMITIVE
    if (!all) {
        ClosePrimitives();
        return -1;
    }
    return 0;
}

void UnbindLibraries() {
    ClosePrimitives();
    CloseHelper();
}

} // namespace zarn
