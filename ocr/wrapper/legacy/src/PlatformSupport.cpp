// Windows-named support functions of the older engine build and bit access to 1-bit images.
#include "glyphreadlegacy/PlatformSupport.h"

#include <dlfcn.h>

#include <array>
#include <cstring>

namespace {

// The index of the lowest set bit of each byte value (0 for 0, which is never looked up).
constexpr std::array<uint8_t, 256> kLowestBit = [] {
    std::array<uint8_t, 256> t{};
    // Starts at 1 because 0 has no set bit and the inner loop would never end on it.
    for (int v = 1; v < 256; ++v) {
        int i = 0;
        while (!(v & (1 << i)))
            ++i;
        t[v] = static_cast<uint8_t>(i);
    }
    return t;
}();

// Exchanges two elements byte by byte, which works for any width and asks nothing of their
// alignment.
void swapElements(char* a, char* b, size_t width) {
    if (a == b) return;
    while (width--) {
        const char c = *a;
        *a++ = *b;
        *b++ = c;
    }
}

// Repeated selection: the last maximum found from the front goes to the end.
void shortSort(char* lo, char* hi, size_t width, int (*compare)(const void*, const void*)) {
    // Both ends are inclusive. On equal elements the earlier maximum is kept, so the order of
    // equals can change: the sort is not stable.
    while (hi > lo) {
        char* max = lo;
        for (char* p = lo + width; p <= hi; p += width)
            if (compare(p, max) > 0) max = p;
        swapElements(max, hi, width);
        hi -= width;
    }
}

} // namespace

extern "C" {

// Looks up its own address with dladdr, so the result is the directory of the module this code is
// linked into; the first argument is ignored. The trailing slash is kept: "/opt/a/libx.so" gives
// "/opt/a/", 7 characters, so size must be at least 8. On -1 the output is untouched.
int32_t getModulePath(const char*, char* path, size_t size) {
    if (!path || size == 0) return -1;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || !info.dli_fname) return -1;
    const char* slash = std::strrchr(info.dli_fname, '/');
    if (!slash) return -1;
    const size_t length = static_cast<size_t>(slash - info.dli_fname) + 1;
    if (length + 1 > size) return -1;
    std::memcpy(path, info.dli_fname, length);
    path[length] = '\0';
    return 0;
}

// Finds the first non-zero byte from the low end, then its lowest bit from the table. For 0x0A00
// the byte at shift 8 is 0x0A, whose lowest bit is 1, so the index is 9. A zero mask returns 0 and
// leaves *index as it was.
uint8_t _BitScanForward(uint32_t* index, uint32_t mask) {
    if (mask == 0) return 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t byte = (mask >> shift) & 0xFFu;
        if (byte) {
            if (index) *index = shift + kLowestBit[byte];
            return 1;
        }
    }
    return 0;
}

// The base argument is ignored and the output is decimal. At most 7 characters, sign included, are
// written plus the terminator, so the buffer needs 8 bytes: -12345678 becomes "-123456".
char* itoa(int32_t value, char* buffer, int32_t) {
    if (!buffer) return buffer;
    char text[16];
    int n = 0;
    // Negating in unsigned arithmetic keeps INT32_MIN defined, as its magnitude does not fit an
    // int32_t.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[12];
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) text[n++] = '-';
    // The digits were collected lowest first, so they are copied out backwards.
    while (d)
        text[n++] = digits[--d];
    const int kept = n < 7 ? n : 7;
    std::memcpy(buffer, text, static_cast<size_t>(kept));
    buffer[kept] = '\0';
    return buffer;
}

int32_t UnionRectLng(RECTLNG* out, const RECTLNG* a, const RECTLNG* b) {
    // The result is complete before it is stored, so out may be the same rectangle as a or b.
    // Empty rectangles get no special treatment.
    const RECTLNG r{a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
                    a->right > b->right ? a->right : b->right, a->bottom > b->bottom ? a->bottom : b->bottom};
    *out = r;
    return 1;
}

int32_t bit_on(uint8_t* bits, int32_t x, int32_t y, int32_t stride) {
    // The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
    // x must not be negative, and y is widened first so that the row offset does not overflow 32
    // bits.
    bits[static_cast<ptrdiff_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    return 1;
}

int32_t bit_off(uint8_t* bits, int32_t x, int32_t y, int32_t stride) {
    bits[static_cast<ptrdiff_t>(y) * stride + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
    return 1;
}

int32_t bit_check(const uint8_t* bits, int32_t x, int32_t y, int32_t stride) {
    return (bits[static_cast<ptrdiff_t>(y) * stride + x / 8] & (0x80u >> (x % 8))) ? 1 : 0;
}

// Quicksort with an explicit stack instead of recursion, handing ranges of 8 or fewer elements to
// shortSort. Equal elements may change places, so their final order depends on the exact sequence
// of compares and swaps here; changing a step can change the output.
void qsort_win(void* base, size_t count, size_t width, int (*compare)(const void*, const void*)) {
    if (count < 2 || !base || width == 0 || !compare) return;
    // Enough for any count: the larger part is stacked and work goes on in the smaller, so the
    // range at least halves with each stacked entry.
    constexpr int kStack = 62;
    char* lowStack[kStack];
    char* highStack[kStack];
    int depth = 0;
    char* lo = static_cast<char*>(base);
    char* hi = lo + width * (count - 1);
    for (;;) {
        const size_t size = static_cast<size_t>(hi - lo) / width + 1;
        if (size <= 8) {
            shortSort(lo, hi, width, compare);
        } else {
            char* mid = lo + (size / 2) * width;
            // The median of the first, middle and last elements goes to the middle.
            if (compare(lo, mid) > 0) swapElements(lo, mid, width);
            if (compare(lo, hi) > 0) swapElements(lo, hi, width);
            if (compare(mid, hi) > 0) swapElements(mid, hi, width);
            char* low = lo;
            char* high = hi;
            for (;;) {
                // The upward scan is split at mid so that the middle element is not compared with
                // itself.
                if (mid > low) {
                    do {
                        low += width;
                    } while (low < mid && compare(low, mid) <= 0);
                }
                if (mid <= low) {
                    do {
                        low += width;
                    } while (low <= hi && compare(low, mid) <= 0);
                }
                do {
                    high -= width;
                } while (high > mid && compare(high, mid) > 0);
                // The scans have crossed: what starts at low is greater than the middle element,
                // what ends at high is not.
                if (high < low) break;
                swapElements(low, high, width);
                if (mid == high) mid = low; // the middle element moved: follow it
            }
            // Elements equal to the middle one stay out of both partitions.
            high += width;
            if (mid < high) {
                do {
                    high -= width;
                } while (high > mid && compare(high, mid) == 0);
            }
            if (mid >= high) {
                do {
                    high -= width;
                } while (high > lo && compare(high, mid) == 0);
            }
            // The smaller partition is sorted next, the larger waits on the stack.
            if (high - lo >= hi - low) {
                if (lo < high) {
                    lowStack[depth] = lo;
                    highStack[depth] = high;
                    ++depth;
                }
                if (low < hi) {
                    lo = low;
                    continue;
                }
            } else {
                if (low < hi) {
                    lowStack[depth] = low;
                    highStack[depth] = hi;
                    ++depth;
                }
                if (lo < high) {
                    hi = high;
                    continue;
                }
            }
        }
        // This range is done; take the latest waiting one, or finish when none is left.
        if (--depth < 0) return;
        lo = lowStack[depth];
        hi = highStack[depth];
    }
}

} // extern "C"
