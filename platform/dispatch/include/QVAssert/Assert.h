#pragma once

// Preconditions and thread rules in code.
//
//   QV_ASSERT(cond)            aborts with the condition, file, line and function when `cond` is false
//   QV_ASSERT(cond, "text")    the same, with a word on what went wrong
//
// The checks run in debug builds and in the sanitizer builds (-DASAN=ON, -DTSAN=ON), where the build
// defines QV_ASSERTS_ENABLED=1. Elsewhere they compile to nothing and the condition is not evaluated,
// so it must have no side effects. Header-only and dependency-free, so compute libraries use it too.
// QV_ASSERT_GUI_THREAD() is in QVDispatch/Assert.h.

#include <cstdio>
#include <cstdlib>

#ifndef QV_ASSERTS_ENABLED
#define QV_ASSERTS_ENABLED 0
#endif

namespace qv::detail {

[[noreturn]] inline void assertionFailed(const char* condition, const char* file, int line,
                                         const char* function, const char* text = nullptr) {
    std::fprintf(stderr, "%s:%d: %s: assertion failed: %s%s%s\n", file, line, function, condition,
                 text ? ": " : "", text ? text : "");
    std::fflush(stderr);
    std::abort();
}

} // namespace qv::detail

#if QV_ASSERTS_ENABLED
#define QV_ASSERT(cond, ...)                                                                                 \
    ((cond) ? static_cast<void>(0)                                                                           \
            : ::qv::detail::assertionFailed(#cond, __FILE__, __LINE__, __func__ __VA_OPT__(, ) __VA_ARGS__))
#else
#define QV_ASSERT(cond, ...) static_cast<void>(sizeof(!(cond)))
#endif
