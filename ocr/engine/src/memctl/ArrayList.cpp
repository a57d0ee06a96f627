// Growable array of fixed-size elements, compared bytewise; grows by 20 elements at a time.
#include "glyphread/Memory.h"

#include <cstdlib>
#include <cstring>

namespace {
// Keeps elements by value in one contiguous buffer, with count never above capacity.
// ArrayList_Init must run first; adding and inserting then go through ArrayList_AllocBuffer, which
// secures one free slot, and return 0 if it cannot. Growth moves the buffer, and inserting,
// removing or sorting shifts elements, so a pointer from ArrayList_Get holds only until the next
// change.
constexpr int32_t kGrowth = 20;

char* at(ArrayList* list, int32_t index) {
    return static_cast<char*>(list->buffer) + static_cast<size_t>(index) * list->elementSize;
}
} // namespace

extern "C" {

void ArrayList_Init(ArrayList* list, int32_t elementSize) {
    list->buffer = nullptr;
    list->elementSize = elementSize;
    list->count = 0;
    list->capacity = 0;
}

// Keeps elementSize, so the list can be filled again without another ArrayList_Init.
void ArrayList_Release(ArrayList* list) {
    GR_FREE(list->buffer);
    list->buffer = nullptr;
    list->count = 0;
    list->capacity = 0;
}

// Copies into the new buffer before freeing the old one, so a failed allocation leaves the list
// intact. Capacity goes 0, 20, 40.
int32_t ArrayList_AllocBuffer(ArrayList* list) {
    if (list->count < list->capacity) return 1;
    if (list->elementSize <= 0) return 0;
    void* grown =
        GR_CALLOC(static_cast<size_t>(list->capacity) + kGrowth, static_cast<size_t>(list->elementSize));
    if (!grown) return 0;
    if (list->count > 0)
        std::memcpy(grown, list->buffer, static_cast<size_t>(list->count) * list->elementSize);
    GR_FREE(list->buffer);
    list->buffer = grown;
    list->capacity += kGrowth;
    return 1;
}

// element must not point into this list, because growth frees the old buffer before the copy.
int32_t ArrayList_Add(ArrayList* list, const void* element) {
    if (!ArrayList_AllocBuffer(list)) return 0;
    std::memcpy(at(list, list->count), element, static_cast<size_t>(list->elementSize));
    list->count++;
    return 1;
}

// An index at or past the end appends. With 5 elements and index 2, three move up by one; memmove
// is needed because the ranges overlap.
int32_t ArrayList_InsertAt(ArrayList* list, int32_t index, const void* element) {
    if (index >= list->count) return ArrayList_Add(list, element);
    if (!ArrayList_AllocBuffer(list)) return 0;
    std::memmove(at(list, index + 1), at(list, index),
                 static_cast<size_t>(list->count - index) * list->elementSize);
    std::memcpy(at(list, index), element, static_cast<size_t>(list->elementSize));
    list->count++;
    return 1;
}

void ArrayList_RemoveAt(ArrayList* list, int32_t index) {
    if (index < 0 || index >= list->count) return;
    std::memmove(at(list, index), at(list, index + 1),
                 static_cast<size_t>(list->count - index - 1) * list->elementSize);
    list->count--;
}

// Removes the first match only. The comparison includes padding bytes, so structs must have theirs
// set consistently.
void ArrayList_Remove(ArrayList* list, const void* element) {
    for (int32_t i = 0; i < list->count; ++i) {
        if (std::memcmp(at(list, i), element, static_cast<size_t>(list->elementSize)) == 0) {
            ArrayList_RemoveAt(list, i);
            return;
        }
    }
}

void* ArrayList_Get(ArrayList* list, int32_t index) {
    if (index < 0 || index >= list->count) return nullptr;
    return at(list, index);
}

int32_t ArrayList_Contains(ArrayList* list, const void* element) {
    for (int32_t i = 0; i < list->count; ++i)
        if (std::memcmp(at(list, i), element, static_cast<size_t>(list->elementSize)) == 0) return 1;
    return 0;
}

// Keeps the buffer and its capacity for reuse; ArrayList_Release is what frees it.
void ArrayList_Clear(ArrayList* list) {
    list->count = 0;
}

// qsort is not stable, so elements that compare equal may end up in either order.
void ArrayList_Sort(ArrayList* list, int (*compare)(const void*, const void*)) {
    if (list->count > 1)
        std::qsort(list->buffer, static_cast<size_t>(list->count), list->elementSize, compare);
}

} // extern "C"
