#pragma once

// The one line a start logs (and prints, as the application prints its launch's steps) when the
// content list has drawn its first rows: how long a large library takes to open is read from it.

#include "QVLog/QVLog.h"

#include <cstdio>

namespace qv::dazu {

// Called by the content views at the end of a paint that drew rows; the first time only (GUI thread).
inline void noteFirstRowsPainted() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    QVLOG_NOTICE("the content list painted its first rows");
    std::printf("the content list painted its first rows\n");
    std::fflush(stdout);
}

} // namespace qv::dazu
