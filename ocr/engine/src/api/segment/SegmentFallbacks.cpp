// Fallbacks of the library for the page-region units the segmentation entries call that are not
// part of it yet: the extraction of characters from a figure's background extracts nothing.
#include "api/segment/TableFigure.h"

extern "C" {

__attribute__((weak)) int ExtractCharacters(const uint8_t*, int, int, int, int, int, int, uint8_t** out, int,
                                            int32_t* components) {
    if (out) *out = nullptr;
    if (components) *components = 0;
    return 8;
}

__attribute__((weak)) int ExtractCharacters2(const uint8_t*, int, int, int, int, int, int, uint8_t** out, int,
                                             int32_t* components) {
    if (out) *out = nullptr;
    if (components) *components = 0;
    return 8;
}

} // extern "C"
