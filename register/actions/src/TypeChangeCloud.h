#pragma once

// How much of the cloud service the recognition of a type change's new content takes: the pages
// it counts, and whether it runs at all. `wanted` is what the new content's settings ask for,
// `current` what the old content already had, `changeCount` how many changes in a row named the
// old content (when the task manager counted them), `contentType` the new kind's change code
// (1 document).

#include "EngineTypes.h"

#include <cstdint>
#include <optional>

namespace qv::reg {

struct CloudPageUse {
    int64_t pageConsume = 1;
    bool needAIOCR = true;
};

CloudPageUse cloudPageUse(AIType wanted, AIType current, std::optional<int64_t> changeCount,
                          int64_t contentType);

} // namespace qv::reg
