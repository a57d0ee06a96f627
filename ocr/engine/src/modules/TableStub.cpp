// The table module as linked here: the older recognizer's requests and the newer pipeline's
// entries, bound into the module's name table.
#include "compat/NameTables.h"
#include "modules/LinkedModules.h"
#include "tables/TableSettings.h"
#include "tables/label/TableLabel.h"
#include "tables/pipeline/TableMain2.h"
#include "tables/sel/TableDriver.h"

#include <cstdint>

namespace glyphread::modules {

// Declared here because LinkedModules.h publishes bindLinkedModules only; the signatures and
// namespace must match the definitions, or the link fails.
void bindLanguageModule();
void bindBinarizationModule();

// Each quoted name is the key under which the function is later looked up, so renaming a C++
// function must leave its string alone. toFarProc erases the signature, so the compiler cannot
// warn when a caller's prototype no longer fits.
void bindTableModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    bindModuleFunction(Module::Table, "TableMain", compat::toFarProc(TableMain));
    bindModuleFunction(Module::Table, "TableMain1", compat::toFarProc(TableMain1));
    bindModuleFunction(Module::Table, "FreeHYOUALL", compat::toFarProc(FreeHYOUALL));
    bindModuleFunction(Module::Table, "TableMain2", compat::toFarProc(TableMain2));
    bindModuleFunction(Module::Table, "KeisenMain", compat::toFarProc(KeisenMain));
    bindModuleFunction(Module::Table, "FreeKeisen", compat::toFarProc(FreeKeisen));
    bindModuleFunction(Module::Table, "CellMain", compat::toFarProc(CellMain));
    bindModuleFunction(Module::Table, "FreeGrid", compat::toFarProc(FreeGrid));
    bindModuleFunction(Module::Table, "newlb_xy2_api", compat::toFarProc(newlb_xy2_api));
    tables::bindTableSettings();
}

// Language and table functions are bound under separate Module values, so their names do not share
// one table.
void bindLinkedModules() {
    bindLanguageModule();
    bindBinarizationModule();
    bindTableModule();
}

} // namespace glyphread::modules
