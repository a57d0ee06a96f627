/*
 * Sorts one character code into three classes by its value alone.
 */
#include "regions/texture/CheckCode.h"

GR_BEGIN_C

int check_code(uint16_t code) {
    if (code == 10 || code == 12 || code == 0xFFFE) return -1;
    if (code > 15 && code < 0xFFF0 && code != 0x20 && code != 0x8140) return 1;
    return 0;
}

GR_END_C
