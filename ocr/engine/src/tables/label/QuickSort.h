// The table module's quicksort: pivot at the middle index, both indices move past the pivot key and
// swap when they have not crossed; the shorter part recurses, the longer one loops. Results for equal
// keys depend on this scheme, so every label and line sort of the module uses it.
#pragma once

#include <cstdint>

namespace glyphread::tables {

template <typename Key> void moduleQuickSort(int32_t first, int32_t last, int32_t* list, const Key& key) {
    while (first < last) {
        const auto pivot = key(list[(first + last) / 2]);
        int32_t i = first, j = last;
        while (i <= j) {
            while (key(list[i]) < pivot)
                ++i;
            while (key(list[j]) > pivot)
                --j;
            if (i <= j) {
                const int32_t swap = list[i];
                list[i] = list[j];
                list[j] = swap;
                ++i;
                --j;
            }
        }
        if (j - first < last - i) {
            moduleQuickSort(first, j, list, key);
            first = i;
        } else {
            moduleQuickSort(i, last, list, key);
            last = j;
        }
    }
}

} // namespace glyphread::tables
