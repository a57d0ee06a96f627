// Run-time binding of the helper library and the image primitive library, looked up by name when the
// plug-in initialises and valid until it finalises.
#pragma once

#include <qv/pixel/Primitives.h>

#include <string>

namespace zarn {

struct HelperTable {
    void* handle = nullptr;
    void* SumFilter8u = nullptr;
    void* BinarizeTo8u = nullptr;
    void* BinarizeTo8uCombined = nullptr;
    void* GetEdgeThreshold16s8u = nullptr;
    void* GetEdgeThreshold8u8u = nullptr;
    void* SumFilter8u16s = nullptr;
    bool (*InitIPP)() = nullptr;
    void (*FreeIPP)() = nullptr;
};

struct PrimitiveTable {
    void* handle = nullptr;
#define ZARN_PRIMITIVE(name) decltype(&::name) name = nullptr;
#include "PrimitiveNames.inc"
#undef ZARN_PRIMITIVE
};

HelperTable& helpers();
PrimitiveTable& primitives();

bool IsNative();
bool IsArm();

// The folder the primitive library is loaded from: $QV_LIBRARY_DIR when set, else `pluginFolder`.
std::string LibraryFolder(const std::string& pluginFolder);

// Opens the helper library at `path` and finds its eight functions named with `prefix`; 0, 55 when it
// does not open, 129 when a name is missing (the library is closed again).
int OpenHelper(const std::string& path, const char* prefix);

// Binds the helper library of `pluginFolder`, then the primitive library; 0, 55, 129 or -1.
int BindLibraries(const std::string& pluginFolder);
// Closes both libraries (the helper after its FreeIPP) and clears their tables.
void UnbindLibraries();

} // namespace zarn
