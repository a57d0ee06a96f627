// The catch-all of every entry point.
#pragma once

#include <new>

namespace dewarp {

template <class F>
int32_t guarded(F&& body) noexcept {
    try {
        try {
            return body();
        } catch (BookException* e) {
            const int code = e->code;
            logException("ERROR ", *e);
            delete e;
            return mapException(code);
        }
    } catch (const std::bad_alloc&) {
        return LIBDEWARP_NO_MEMORY;
    } catch (...) {
        return LIBDEWARP_FAILED;
    }
}

} // namespace dewarp
