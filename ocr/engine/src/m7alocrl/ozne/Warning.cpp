/*
 * Formats a message into a bounded local buffer that is discarded when the function returns.
 */
#include "m7alocrl/ozne/Warning.h"

#include <cstdarg>
#include <cstdio>

namespace glyphread::morph {

void warning(const char* format, ...) {
    char buffer[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof(buffer), format, ap);
    va_end(ap);
}

} // namespace glyphread::morph
