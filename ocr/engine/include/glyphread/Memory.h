// The engine's tracked allocator and its growable array of fixed-size elements.
// Every block records its requested size, so msize__ and realloc__ know how large it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "glyphread/GrExport.h"

GR_BEGIN_C

// file and line name the caller's source position; they are accepted for diagnostics only.
GR_API void* malloc__(size_t size, const char* file, int line);
GR_API void* calloc__(size_t count, size_t size, const char* file, int line);
GR_API void* realloc__(void* block, size_t newSize, const char* file, int line);
GR_API size_t msize__(void* block, const char* file, int line);
GR_API void free__(void* block, const char* file, int line);
GR_API void* _aligned_malloc__(size_t size, size_t alignment, const char* file, int line);
GR_API void* _aligned_calloc__(size_t count, size_t size, size_t alignment, const char* file, int line);
GR_API void _aligned_free__(void* block, const char* file, int line);
GR_API void mm_init(void);
GR_API void mm_end(void);

typedef struct tagArrayList {
    void* buffer;
    int32_t elementSize;
    int32_t count;
    int32_t capacity;
} ArrayList;

GR_API void ArrayList_Init(ArrayList* list, int32_t elementSize);
GR_API void ArrayList_Release(ArrayList* list);
GR_API int32_t ArrayList_AllocBuffer(ArrayList* list);
GR_API int32_t ArrayList_Add(ArrayList* list, const void* element);
GR_API int32_t ArrayList_InsertAt(ArrayList* list, int32_t index, const void* element);
GR_API void ArrayList_RemoveAt(ArrayList* list, int32_t index);
GR_API void ArrayList_Remove(ArrayList* list, const void* element);
GR_API void* ArrayList_Get(ArrayList* list, int32_t index);
GR_API int32_t ArrayList_Contains(ArrayList* list, const void* element);
GR_API void ArrayList_Clear(ArrayList* list);
GR_API void ArrayList_Sort(ArrayList* list, int (*compare)(const void*, const void*));

GR_END_C

#ifdef __cplusplus
// A class kept for the engine's C++ units; it holds nothing.
class GR_API M7memctlWrapper {
public:
    M7memctlWrapper() = default;
    virtual ~M7memctlWrapper();
};
#endif

#define GR_MALLOC(n) malloc__((n), __FILE__, __LINE__)
#define GR_CALLOC(n, s) calloc__((n), (s), __FILE__, __LINE__)
#define GR_REALLOC(p, n) realloc__((p), (n), __FILE__, __LINE__)
#define GR_MSIZE(p) msize__((p), __FILE__, __LINE__)
#define GR_FREE(p) free__((p), __FILE__, __LINE__)
#define GR_ALIGNED_MALLOC(n, a) _aligned_malloc__((n), (a), __FILE__, __LINE__)
#define GR_ALIGNED_CALLOC(n, s, a) _aligned_calloc__((n), (s), (a), __FILE__, __LINE__)
#define GR_ALIGNED_FREE(p) _aligned_free__((p), __FILE__, __LINE__)
