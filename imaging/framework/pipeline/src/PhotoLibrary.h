// The photo library's objects, reached through the factories the framework bound when it loaded the
// library; each is null when the library or its factory is missing, or once it has been released.
#pragma once

#include "Internal.h"

#include <qv/photoupright/PhotoUpright.h>

namespace qvfw {

inline PhotoUpright* PhotoDetector() {
    using Factory = PhotoUpright* (*)();
    auto factory = reinterpret_cast<Factory>(state().photoEntries[0]);
    return factory != nullptr ? factory() : nullptr;
}

inline CPhotoCorrection* PhotoCorrector() {
    using Factory = CPhotoCorrection* (*)();
    auto factory = reinterpret_cast<Factory>(state().photoEntries[2]);
    return factory != nullptr ? factory() : nullptr;
}

// Whether the library offers its date-imprint analyser.
inline bool PhotoDateAnalyserPresent() {
    return state().photoEntries[4] != nullptr;
}

} // namespace qvfw
