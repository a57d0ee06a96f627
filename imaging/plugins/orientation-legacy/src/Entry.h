// The detector's process-wide state behind its three entries, reachable by the tests.
#pragma once

#include <cstdint>
#include <string>

namespace tryzarn {

// The folder of the library file holding the detector's code, without a trailing "/"; empty when the
// loader cannot tell.
std::string ModuleFolder();

// The entry's code for a detection status: 0 and 0xFFFE give 0, everything else 34.
int32_t EntryCode(int32_t detectionStatus);
// The script result: the horizontal class unless it is -1, else the vertical class.
int32_t ScriptResult(int32_t horizontalClass, int32_t verticalClass);

} // namespace tryzarn
