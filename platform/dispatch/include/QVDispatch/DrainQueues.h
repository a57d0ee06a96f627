#pragma once

#include "QVDispatch/Export.h"

#include <chrono>

namespace qv {

// Waits until every serial queue of the process has run the blocks given to it so far, and those
// they give each other meanwhile, at most `bound`; false when some are still busy then. A program
// calls it before it returns from main, so that no worker still runs while static objects go.
QV_DISPATCH_EXPORT bool drainSerialQueues(std::chrono::milliseconds bound);

} // namespace qv
