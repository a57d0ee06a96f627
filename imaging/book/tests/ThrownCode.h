// The engine's code that a call throws, for the tests of the engine's inner functions.
#pragma once

#include "Frame.h"

#include <functional>

namespace booktest {

// The code of the engine exception `f` throws, or 0 when it returns.
inline int codeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (dewarp::BookException* e) {
        const int code = e->code;
        delete e;
        return code;
    }
    return 0;
}

} // namespace booktest
