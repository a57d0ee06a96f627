#pragma once

// The growing buffer one side of a page is read into. Its memory is handed to the caller, who
// releases it with free().

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv::device {

struct PageBuffer {
    // No scanner sends a page this large; a read that grows past it is given up on.
    static constexpr size_t kMaxBytes = size_t(512) << 20;
    static constexpr size_t kFirstCapacity = 65536;

    uint8_t* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;

    // False when the page would grow past the cap or memory runs out; the buffer is then unchanged.
    bool append(const uint8_t* p, size_t n) {
        if (n > kMaxBytes - size) return false;
        if (size + n > capacity) {
            size_t c = capacity ? capacity : kFirstCapacity;
            while (c < size + n)
                c *= 2;
            auto* q = static_cast<uint8_t*>(std::realloc(data, c));
            if (!q) return false;
            data = q;
            capacity = c;
        }
        if (n) std::memcpy(data + size, p, n);
        size += n;
        return true;
    }
    void release() {
        std::free(data);
        data = nullptr;
        size = capacity = 0;
    }
};

} // namespace qv::device
