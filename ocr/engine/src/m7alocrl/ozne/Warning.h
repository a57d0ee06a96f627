// The analyser's warning reporter: its messages are formatted and dropped, so recognition never
// writes anything.
#pragma once

namespace glyphread::morph {

void warning(const char* format, ...);

} // namespace glyphread::morph
