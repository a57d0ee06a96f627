#pragma once

// The one line a start logs when the content list has drawn its first rows: how long a large library
// takes to open is read from it.

#include "QVLog/QVLog.h"

namespace qv::dazu {

// Called by the content views at the end of a paint that drew rows; logs the first time only (GUI thread).
inline void noteFirstRowsPainted() {
    static bool noted = false;
    if (noted) return;
    noted = true;
    QVLOG_NOTICE("the content list painted its first rows");
}

} // namespace qv::dazu
