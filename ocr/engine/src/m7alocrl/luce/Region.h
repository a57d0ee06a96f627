// The analysis region: bump-pointer blocks of at least 0x20000 bytes, freed in one sweep. Look-up
// results and the analyser's per-analysis records come from it.
#pragma once

#include <cstddef>

namespace glyphread::morph {

void* memalloc(size_t bytes);
void memfreeall();
size_t memallocsize();
size_t memblocksize();
// The size of the block requests are carved from now (0 before the first).
size_t current_block_size();

} // namespace glyphread::morph
