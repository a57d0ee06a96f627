// The table module as linked here: its extraction entries exist so that the engine binds them, and
// every extraction answers that the module found nothing.
#include "compat/NameTables.h"
#include "modules/LinkedModules.h"
#include "tables/TableSettings.h"
#include "tables/label/TableLabel.h"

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

} // namespace

namespace glyphread::modules {

void bindLanguageModule();
void bindBinarizationModule();

void bindTableModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    bindModuleFunction(Module::Table, "TableMain", compat::toFarProc(tableMain));
    for (const char* name : {"TableMain1", "TableMain2", "KeisenMain", "CellMain"})
        bindModuleFunction(Module::Table, name, compat::toFarProc(nothingFound));
    for (const char* name : {"FreeHYOUALL", "FreeKeisen", "FreeGrid"})
        bindModuleFunction(Module::Table, name, compat::toFarProc(nothingToFree));
    bindModuleFunction(Module::Table, "newlb_xy2_api", compat::toFarProc(newlb_xy2_api));
    tables::bindTableSettings();
}

void bindLinkedModules() {
    bindLanguageModule();
    bindBinarizationModule();
    bindTableModule();
}

} // namespace glyphread::modules
