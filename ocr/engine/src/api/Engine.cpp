/*
 * Defines the process-wide engine state, zeroed at start, and its lazily built lock.
 */
#include "api/Engine.h"

namespace glyphread {

ProcessRecord gPsd{};
uint32_t gCharSet = 0;
GrayRecognition gGrayRecognition{};

std::recursive_mutex& engineMutex() {
    static std::recursive_mutex m;
    return m;
}

} // namespace glyphread
