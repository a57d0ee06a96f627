// The analysis region: bump-pointer blocks of at least 0x20000 bytes, freed in one sweep. Look-up
// results and the analyser's per-analysis records come from it.
#pragma once

#include <cstddef>

namespace glyphread::morph {

void* memalloc(size_t bytes);
void memfreeall();
size_t memallocsize();
size_t memblocksize();

} // namespace glyphread::morph
