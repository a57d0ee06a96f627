/*
 * Opens the helper and primitive shared libraries with dlopen and keeps the function pointers
 * found in them in two process-wide tables. BindLibraries fills the helper table, runs its
 * InitIPP, then fills the primitive table; UnbindLibraries undoes this in reverse. Pointers copied
 * out of a table must not be used after unbinding, and the tables carry no lock of their own.
 */
#include "Binding.h"

#include <qv/TestSwitches.h>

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
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    return pluginFolder;
}

namespace {

// FreeIPP lives inside the library, so it must run before dlclose, which may unload it. Resetting
// the table makes a second call do nothing.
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

int OpenHelper(const std::string& path, const char* prefix) {
    HelperTable& h = helpers();
    // RTLD_NOW resolves the library's own symbols at once, so an unresolved one fails here as 55
    // and not in a later call.
    h.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h.handle == nullptr) return 55;
    auto name = [&](const char* function) { return std::string(prefix) + function; };
    const bool found = Find(h.handle, name("SumFilter8u").c_str(), h.SumFilter8u) &&
                       Find(h.handle, name("BinarizeTo8u").c_str(), h.BinarizeTo8u) &&
                       Find(h.handle, name("BinarizeTo8uCombined").c_str(), h.BinarizeTo8uCombined) &&
                       Find(h.handle, name("GetEdgeThreshold16s8u").c_str(), h.GetEdgeThreshold16s8u) &&
                       Find(h.handle, name("GetEdgeThreshold8u8u").c_str(), h.GetEdgeThreshold8u8u) &&
                       Find(h.handle, name("SumFilter8u16s").c_str(), h.SumFilter8u16s) &&
                       Find(h.handle, name("InitIPP").c_str(), h.InitIPP) &&
                       Find(h.handle, name("FreeIPP").c_str(), h.FreeIPP);
    if (!found) {
        dlclose(h.handle);
        h = HelperTable{};
        return 129;
    }
    return 0;
}

int BindLibraries(const std::string& pluginFolder) {
    HelperTable& h = helpers();
    if (const int rc = OpenHelper(pluginFolder + "/libZarnHelper.so", "zarnHelper_"); rc != 0) return rc;
    if (!h.InitIPP()) return -1; // the caller unbinds

    PrimitiveTable& p = primitives();
    const std::string primitivePath = LibraryFolder(pluginFolder) + "/libpixelopencv.so";
    p.handle = dlopen(primitivePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr) return -1;
    bool all = true;
// Find stands left of &&, so the remaining names are still looked up after one is missing.
#define ZARN_PRIMITIVE(name) all = Find(p.handle, #name, p.name) && all;
#include "PrimitiveNames.inc"
#undef ZARN_PRIMITIVE
    // Only the primitive library is closed here; the helper stays open until UnbindLibraries.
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
