// The table module as linked here: the newer pipeline's entries are bound; the older recognizer's
// extraction entries still answer that the module found nothing.
#include "compat/NameTables.h"
#include "modules/LinkedModules.h"
#include "tables/TableSettings.h"
#include "tables/label/TableLabel.h"
#include "tables/pipeline/TableMain2.h"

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
    bindModuleFunction(Module::Table, "TableMain1", compat::toFarProc(nothingFound));
    bindModuleFunction(Module::Table, "FreeHYOUALL", compat::toFarProc(nothingToFree));
    bindModuleFunction(Module::Table, "TableMain2", compat::toFarProc(TableMain2));
    bindModuleFunction(Module::Table, "KeisenMain", compat::toFarProc(KeisenMain));
    bindModuleFunction(Module::Table, "FreeKeisen", compat::toFarProc(FreeKeisen));
    bindModuleFunction(Module::Table, "CellMain", compat::toFarProc(CellMain));
    bindModuleFunction(Module::Table, "FreeGrid", compat::toFarProc(FreeGrid));
    bindModuleFunction(Module::Table, "newlb_xy2_api", compat::toFarProc(newlb_xy2_api));
    tables::bindTableSettings();
}

void bindLinkedModules() {
    bindLanguageModule();
    bindBinarizationModule();
    bindTableModule();
}

} // namespace glyphread::modules
