/*
 * Holds the table module's process-wide settings with their starting values, and the C entry
 * points that overwrite them. Three of the setters are bound by name, so a caller that looks them
 * up through the module's name table writes the same globals as one that links to them directly.
 */
#include "tables/TableSettings.h"

#include "compat/NameTables.h"

namespace glyphread::tables {

int32_t iTbl_DefaultDpi = 200;
int32_t iTbl_NibArea = 5;
int32_t iTbl_NibKval = 0;
int32_t iTbl_DeltaMin = 10;
int32_t iTbl_RlMaxWidth = 12;
int32_t iTbl_RlShortLen = 20;
int32_t iTbl_RlLongLen = 100;
int32_t iTbl_CeMaxPoint = 8;
int32_t iTbl_CeMinWidth = 10;
int32_t iTbl_CeMinHeight = 10;
int32_t iTbl_ThreadMax = 0;
int32_t iTbl_LabelMaxCount = 0;

void bindTableSettings() {
    using compat::bindModuleFunction;
    using compat::Module;
    bindModuleFunction(Module::Table, "SetTableExtractParam", compat::toFarProc(SetTableExtractParam));
    bindModuleFunction(Module::Table, "SetTableEnableThread", compat::toFarProc(SetTableEnableThread));
    bindModuleFunction(Module::Table, "SetTableMaxLabel", compat::toFarProc(SetTableMaxLabel));
}

} // namespace glyphread::tables

using namespace glyphread::tables;

// Replaces nine settings in one go and stores each value as given, with no range check. The
// default resolution, thread count and label limit keep their values.
extern "C" void SetTableExtractParam(int32_t nibArea, int32_t nibKval, int32_t deltaMin, int32_t rlMaxWidth,
                                     int32_t rlShortLen, int32_t rlLongLen, int32_t ceMaxPoint,
                                     int32_t ceMinWidth, int32_t ceMinHeight) {
    iTbl_NibArea = nibArea;
    iTbl_NibKval = nibKval;
    iTbl_DeltaMin = deltaMin;
    iTbl_RlMaxWidth = rlMaxWidth;
    iTbl_RlShortLen = rlShortLen;
    iTbl_RlLongLen = rlLongLen;
    iTbl_CeMaxPoint = ceMaxPoint;
    iTbl_CeMinWidth = ceMinWidth;
    iTbl_CeMinHeight = ceMinHeight;
}

extern "C" void SetTableEnableThread(int32_t n) {
    // Values 2 to 7 pass through unchanged, so the stored count is never 1.
    if (n <= 0)
        iTbl_ThreadMax = 0;
    else if (n == 1)
        iTbl_ThreadMax = 2;
    else if (n >= 8)
        iTbl_ThreadMax = 8;
    else
        iTbl_ThreadMax = n;
}

extern "C" void SetTableMaxLabel(int32_t n) {
    iTbl_LabelMaxCount = n > 0 ? n : 0;
}

// These three do nothing and touch no setting.
extern "C" void M7awztbl_debug_init(void) {}
extern "C" void M7awztbl_debug_end(void) {}
extern "C" void M7awztbl_debug_set(void) {}
