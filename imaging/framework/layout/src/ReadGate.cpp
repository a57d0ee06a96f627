// Binding of the outside OCR-control library: one handle for the life of the process and its five
// entries, all or none.
#include "qv/layout/ReadGate.h"

#include <dlfcn.h>

#include <string>

namespace qv::layout::readgate {

// Loads the control library at run time and publishes its entry points as function pointers, which
// bind sets together once it has found all five. bind returns 0 or -1004, and bound tells whether
// the set is complete. The handle and pointers are shared without a lock, so bind has to finish
// before other threads call through them.
RGInitEngineFn funcInitEngine = nullptr;
RGExecMukiFn funcExecMuki = nullptr;
RGExecMukiOneCharFn funcExecMuki2 = nullptr;
RGSetLangAndEngineFn funcSetLangAndEngine = nullptr;
RGFreeEngineFn funcFreeEngine = nullptr;

namespace {
void* g_handle = nullptr; // opened once; stays open
}

int32_t bind(const char* libraryFolder) {
    // Once a handle exists the folder is ignored: a later call, even with null, only looks the
    // entries up again in the library already loaded.
    if (!g_handle) {
        if (!libraryFolder || !*libraryFolder) return -1004;
        const std::string path = std::string(libraryFolder) + "/" + kLibraryName;
        g_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!g_handle) return -1004;
    }
    // The position in found, in names and in the assignments below must stay the same for each
    // entry.
    void* found[5] = {};
    const char* const names[5] = {"InitEngine", "ExecMuki_Layout_analisys", "ExecMuki_OneChar",
                                  "SetLangAndEngine", "FreeEngine"};
    for (int i = 0; i < 5; ++i)
        if (!(found[i] = ::dlsym(g_handle, names[i]))) {
            // Clears pointers left by an earlier bind but keeps the handle, so the next attempt
            // skips dlopen.
            forgetForTesting();
            return -1004;
        }
    funcInitEngine = reinterpret_cast<RGInitEngineFn>(found[0]);
    funcExecMuki = reinterpret_cast<RGExecMukiFn>(found[1]);
    funcExecMuki2 = reinterpret_cast<RGExecMukiOneCharFn>(found[2]);
    funcSetLangAndEngine = reinterpret_cast<RGSetLangAndEngineFn>(found[3]);
    funcFreeEngine = reinterpret_cast<RGFreeEngineFn>(found[4]);
    return 0;
}

bool bound() {
    return funcInitEngine && funcExecMuki && funcExecMuki2 && funcSetLangAndEngine && funcFreeEngine;
}

void forgetForTesting() {
    funcInitEngine = nullptr;
    funcExecMuki = nullptr;
    funcExecMuki2 = nullptr;
    funcSetLangAndEngine = nullptr;
    funcFreeEngine = nullptr;
}

} // namespace qv::layout::readgate
