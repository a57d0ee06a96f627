// Per-thread registry of every block the texture extraction allocates, so that a failed extraction
// can release all of it at once. The registry lives in the calling thread's shared data.
#pragma once

#include "glyphread/GrExport.h"

#include <stddef.h>

GR_BEGIN_C

#define TEXTURE_PAGE_SLOTS 4096

// One page of the registry.
typedef struct TEXTURE_PAGE {
    struct TEXTURE_PAGE* prev;
    struct TEXTURE_PAGE* next;
    int count;
    void* slots[TEXTURE_PAGE_SLOTS];
} TEXTURE_PAGE;

// Empties the registry without releasing anything.
GR_API void allocInit(void);
// Releases every registered block and every page, then empties the registry.
GR_API void allocTerm(void);
// A zeroed, registered block; null without thread data or memory.
GR_API void* callocEx(size_t count, size_t size);
GR_API void* mallocEx(size_t size);
// Unregisters and releases a block (an unregistered one is released all the same).
GR_API void freeEx(void* block);
// Number of pages in use (for checks).
GR_API int texture_page_count(void);

GR_END_C
