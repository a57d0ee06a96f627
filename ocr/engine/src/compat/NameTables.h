// Name tables of the linked sub-modules (language, binarisation, table). Each module's functions
// are bound into its table when that module is built into the library; until then a name is
// known but maps to no function.
#pragma once

#include "glyphread/WinTypes.h"

namespace glyphread::compat {

// GreyClassifier and GreyImage are the optional outside modules of the grey one-character recogniser.
enum class Module { Own, Language, Binarization, Table, GreyClassifier, GreyImage };

// Binds a function to a name of the given module's table; false when the table has no such name.
bool bindModuleFunction(Module module, const char* name, FARPROC function);

// Clears every binding made with bindModuleFunction.
void clearModuleBindings();

// Withholding, for tests of the paths a missing sub-module takes: a withheld module cannot be
// opened (LoadLibrary of its file yields no handle) and none of its names resolves; a withheld
// name resolves to no function whatever is bound to it. Bindings stay as they are; false undoes
// the withholding. withholdModuleFunction is false when the table has no such name.
void withholdModule(Module module, bool withhold);
bool withholdModuleFunction(Module module, const char* name, bool withhold);
// True when path names the file of a withheld module.
bool moduleWithheld(const char* path);

// A module function as the name tables hold it, and back as the caller's type.
template <typename F> FARPROC toFarProc(F function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}
template <typename F> F fromFarProc(FARPROC function) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(function));
}

} // namespace glyphread::compat
