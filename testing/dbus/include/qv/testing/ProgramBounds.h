#pragma once

// The bounds of a program test's waits for the programs it runs. Under a sanitizer the programs run
// several times slower (the image work of the server's workers some ten times under
// ThreadSanitizer): the build sets its tree's factor (QV_CHECKER_SLOWDOWN), by which it grows the
// tests' time-outs too, and every wait of a program test on a program (its start, an answer, a line
// of its output, its end) takes its bound through programBoundMs.

namespace qv::testing {

#if defined(QV_CHECKER_SLOWDOWN)
inline constexpr int kCheckerSlowdown = QV_CHECKER_SLOWDOWN;
#else
inline constexpr int kCheckerSlowdown = 1;
#endif

// The bound of a plain build, in milliseconds, as the tree's programs need it.
constexpr int programBoundMs(int ms) {
    return ms * kCheckerSlowdown;
}

} // namespace qv::testing
