// The table module as linked here: the older recognizer's requests run; the newer pipeline's entries
// exist so that the engine binds them and answer that the module found nothing.
#include "compat/NameTables.h"
#include "modules/LinkedModules.h"
#include "tables/TableSettings.h"
#include "tables/label/TableLabel.h"
#include "tables/sel/TableDriver.h"

#include <cstdint>
#include <initializer_list>

namespace {

constexpr int32_t kNothingFound = 8;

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
    bindModuleFunction(Module::Table, "TableMain", compat::toFarProc(TableMain));
    bindModuleFunction(Module::Table, "TableMain1", compat::toFarProc(TableMain1));
    bindModuleFunction(Module::Table, "FreeHYOUALL", compat::toFarProc(FreeHYOUALL));
    for (const char* name : {"TableMain2", "KeisenMain", "CellMain"})
        bindModuleFunction(Module::Table, name, compat::toFarProc(nothingFound));
    for (const char* name : {"FreeKeisen", "FreeGrid"})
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
