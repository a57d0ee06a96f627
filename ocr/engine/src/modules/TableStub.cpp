// The table and binarisation modules as linked here: their entries exist so that the engine binds
// them, and every extraction answers that the module found nothing.
#include "compat/NameTables.h"
#include "modules/LinkedModules.h"

#include <cstdint>
#include <initializer_list>

namespace {

constexpr int32_t kNothingFound = 8;

int32_t tableMain(void*, void*, int32_t, int32_t, int32_t, int32_t, void** result, int32_t, void*, void*,
                  const char*, int32_t, int32_t, int32_t, int32_t) {
    if (result) *result = nullptr;
    return kNothingFound;
}

int32_t nothingFound(void) {
    return kNothingFound;
}

void nothingToFree(void) {}

int32_t settingAccepted(void) {
    return 0;
}

} // namespace

namespace glyphread::modules {

void bindLanguageModule();

void bindTableModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    bindModuleFunction(Module::Table, "TableMain", compat::toFarProc(tableMain));
    for (const char* name : {"TableMain1", "TableMain2", "KeisenMain", "CellMain", "newlb_xy2_api"})
        bindModuleFunction(Module::Table, name, compat::toFarProc(nothingFound));
    for (const char* name : {"FreeHYOUALL", "FreeKeisen", "FreeGrid"})
        bindModuleFunction(Module::Table, name, compat::toFarProc(nothingToFree));
    for (const char* name : {"SetTableExtractParam", "SetTableEnableThread", "SetTableMaxLabel"})
        bindModuleFunction(Module::Table, name, compat::toFarProc(settingAccepted));
}

void bindBinarizationModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    for (const char* name :
         {"Niblack_DeltaG_NoizeRemove_fast", "Niblack_DeltaG_NoizeRemove_Tensen_fast", "NDG_SPNibFast"})
        bindModuleFunction(Module::Binarization, name, compat::toFarProc(nothingFound));
    bindModuleFunction(Module::Binarization, "FreeBinImg", compat::toFarProc(nothingToFree));
}

void bindLinkedModules() {
    bindLanguageModule();
    bindBinarizationModule();
    bindTableModule();
}

} // namespace glyphread::modules
