// Fallbacks of the library for the units the variant-4 segmentation calls that are not part of it
// yet: cell tagging leaves the cells untagged.
#include "tables/celllink/TableFrame4.h"

extern "C" {

__attribute__((weak)) int32_t CellTagging(const uint8_t*, int32_t, int32_t, TABLEFRAME4*, int32_t) {
    return 0;
}

__attribute__((weak)) int32_t appendRowColumn(TABLEFRAME4*, int32_t) {
    return 0;
}

} // extern "C"
