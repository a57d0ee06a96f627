#include "Driver.h"

namespace tryzarn {

int32_t auto_page_direction_detection_Helvo1(EngineSet* engines, uint8_t* page, const uint8_t*, int32_t width,
                                             int32_t height, int32_t, int32_t, int32_t* direction,
                                             int32_t* bestScore, float* bestMargin, uint32_t*, const char*,
                                             const char*, int32_t* horizontalClass, int32_t* verticalClass) {
    if (direction != nullptr) *direction = -1;
    if (bestScore != nullptr) *bestScore = 10000;
    if (bestMargin != nullptr) *bestMargin = -1.0f;
    if (horizontalClass != nullptr) *horizontalClass = -1;
    if (verticalClass != nullptr) *verticalClass = -1;
    if (engines == nullptr || page == nullptr || width < 1 || height < 1) return -1;
    // The line finding and reading passes are not part of this build yet: every page stays undecided.
    return 0;
}

} // namespace tryzarn
