// Process-wide settings of the table module and their setters. Entries run under the engine's
// entry lock, which covers these settings.
#pragma once

#include <cstdint>

namespace glyphread::tables {

extern int32_t iTbl_DefaultDpi;
extern int32_t iTbl_NibArea;
extern int32_t iTbl_NibKval;
extern int32_t iTbl_DeltaMin;
extern int32_t iTbl_RlMaxWidth;
extern int32_t iTbl_RlShortLen;
extern int32_t iTbl_RlLongLen;
extern int32_t iTbl_CeMaxPoint;
extern int32_t iTbl_CeMinWidth;
extern int32_t iTbl_CeMinHeight;
extern int32_t iTbl_ThreadMax;
extern int32_t iTbl_LabelMaxCount;

// Binds the setters and the debug hooks' names into the table module's name table.
void bindTableSettings();

} // namespace glyphread::tables

extern "C" {
void SetTableExtractParam(int32_t nibArea, int32_t nibKval, int32_t deltaMin, int32_t rlMaxWidth,
                          int32_t rlShortLen, int32_t rlLongLen, int32_t ceMaxPoint, int32_t ceMinWidth,
                          int32_t ceMinHeight);
// Worker threads of the newer pipeline: below 1 gives 0, 1 gives 2, 8 and above give 8.
void SetTableEnableThread(int32_t n);
// The largest label count of the newer pipeline; 0 (no limit) for n <= 0.
void SetTableMaxLabel(int32_t n);
void M7awztbl_debug_init(void);
void M7awztbl_debug_end(void);
void M7awztbl_debug_set(void);
}
