#include "BinaryCheck.h"

#include <cstdint>
#include <vector>

namespace qv::plist::detail {

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kTrailer = 32;

bool readUint(const unsigned char* data, size_t size, uint64_t offset, unsigned width, uint64_t& out) {
    if (offset > size || width > size - offset) return false;
    out = 0;
    for (unsigned i = 0; i < width; ++i)
        out = (out << 8) | data[offset + i];
    return true;
}

bool validWidth(unsigned w) {
    // Writers use the smallest width that holds the largest offset, so 3, 5, 6 and 7 occur too.
    return w >= 1 && w <= 8;
}

} // namespace

bool checkBinaryPlist(const unsigned char* data, size_t size, std::string& error) {
    auto fail = [&](const char* why) {
        error = std::string("malformed binary property list: ") + why;
        return false;
    };
    if (size < kHeader + 1 + kTrailer) return fail("too short");
    const size_t t = size - kTrailer;
    const unsigned offsetWidth = data[t + 6];
    const unsigned refWidth = data[t + 7];
    uint64_t count = 0, top = 0, tableAt = 0;
    readUint(data, size, t + 8, 8, count);
    readUint(data, size, t + 16, 8, top);
    readUint(data, size, t + 24, 8, tableAt);
    if (!validWidth(offsetWidth) || !validWidth(refWidth)) return fail("bad trailer");
    if (count == 0 || top >= count) return fail("bad object count");
    if (tableAt < kHeader || tableAt > t || count > (t - tableAt) / offsetWidth)
        return fail("bad offset table");

    std::vector<uint64_t> offsets(count);
    for (uint64_t i = 0; i < count; ++i) {
        readUint(data, size, tableAt + i * offsetWidth, offsetWidth, offsets[i]);
        if (offsets[i] < kHeader || offsets[i] >= tableAt) return fail("object offset out of range");
    }

    // Children of a container object: their count and where their references start; false when
    // the object is not a container.
    auto container = [&](uint64_t index, uint64_t& refs, uint64_t& refsAt) -> int {
        const uint64_t at = offsets[index];
        const unsigned marker = data[at];
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) return 0;
        uint64_t n = marker & 0x0F;
        uint64_t pos = at + 1;
        if (n == 0x0F) {
            if (pos >= tableAt) return -1;
            const unsigned intMarker = data[pos];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return -1;
            const unsigned width = 1u << (intMarker & 0x0F);
            if (!readUint(data, tableAt, pos + 1, width, n)) return -1;
            pos += 1 + width;
        }
        if (kind == 0xD) {
            if (n > UINT64_MAX / 2) return -1;
            n *= 2;
        }
        if (pos > tableAt || n > (tableAt - pos) / refWidth) return -1;
        refs = n;
        refsAt = pos;
        return 1;
    };

    // The length of a string object and where its characters start; false when cut short.
    auto stringExtent = [&](uint64_t at, uint64_t unitBytes, uint64_t& n, uint64_t& pos) -> bool {
        n = data[at] & 0x0F;
        pos = at + 1;
        if (n == 0x0F) {
            if (pos >= tableAt) return false;
            const unsigned intMarker = data[pos];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return false;
            const unsigned width = 1u << (intMarker & 0x0F);
            if (!readUint(data, tableAt, pos + 1, width, n)) return false;
            pos += 1 + width;
        }
        return pos <= tableAt && n <= (tableAt - pos) / unitBytes;
    };

    // What the parser underneath would read wrongly instead of refusing: an ASCII string with a NUL
    // (read as its prefix), a UTF-16 string with a NUL or a lone surrogate, an integer of 16 bytes
    // beyond 64 unsigned bits (read as its low 8 bytes), or a wider one. Null when sound.
    auto scalarFault = [&](uint64_t index) -> const char* {
        const uint64_t at = offsets[index];
        const unsigned marker = data[at];
        switch (marker >> 4) {
        case 0x1: {
            const unsigned widthLog = marker & 0x0F;
            if (widthLog > 4) return "integer out of range";
            if (widthLog < 4) return nullptr;
            uint64_t high = 0, low = 0;
            if (!readUint(data, tableAt, at + 1, 8, high) || !readUint(data, tableAt, at + 9, 8, low))
                return "bad integer";
            // Writers use 16 bytes for unsigned values beyond the signed range; a value that needs
            // more than 64 bits is beyond what is read.
            return high == 0 ? nullptr : "integer out of range";
        }
        case 0x5: {
            uint64_t n = 0, pos = 0;
            if (!stringExtent(at, 1, n, pos)) return "bad ASCII string";
            for (uint64_t i = 0; i < n; ++i)
                if (data[pos + i] == 0) return "NUL inside a string";
            return nullptr;
        }
        case 0x6: {
            uint64_t n = 0, pos = 0;
            if (!stringExtent(at, 2, n, pos)) return "bad UTF-16 string";
            for (uint64_t i = 0; i < n; ++i) {
                const unsigned unit = (data[pos + 2 * i] << 8) | data[pos + 2 * i + 1];
                if (unit == 0) return "NUL inside a string";
                if (unit >= 0xDC00 && unit <= 0xDFFF) return "bad UTF-16 string";
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (i + 1 == n) return "bad UTF-16 string";
                    const unsigned low = (data[pos + 2 * i + 2] << 8) | data[pos + 2 * i + 3];
                    if (low < 0xDC00 || low > 0xDFFF) return "bad UTF-16 string";
                    ++i;
                }
            }
            return nullptr;
        }
        default:
            return nullptr;
        }
    };

    // Post-order walk with an explicit stack: height and expanded size of every container,
    // computed once per object; an object met again while still open is a cycle.
    enum : uint8_t { Unseen, Open, Done };
    std::vector<uint8_t> state(count, Unseen);
    std::vector<uint32_t> height(count, 0);
    std::vector<uint64_t> nodes(count, 1);
    struct Frame {
        uint64_t index;
        uint64_t refs;
        uint64_t refsAt;
        uint64_t next;
    };
    std::vector<Frame> stack;

    auto open = [&](uint64_t index) -> bool {
        uint64_t refs = 0, refsAt = 0;
        const int kind = container(index, refs, refsAt);
        if (kind < 0) return fail("bad container");
        if (kind == 0) {
            if (const char* fault = scalarFault(index)) return fail(fault);
            state[index] = Done;
            return true;
        }
        if (stack.size() >= kMaxBinaryDepth) return fail("nesting too deep");
        state[index] = Open;
        stack.push_back(Frame{index, refs, refsAt, 0});
        return true;
    };

    if (!open(top)) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.refs) {
            state[f.index] = Done;
            const uint64_t done = f.index;
            stack.pop_back();
            if (!stack.empty()) {
                const uint64_t parent = stack.back().index;
                if (height[done] + 1 > height[parent]) height[parent] = height[done] + 1;
                nodes[parent] += nodes[done];
                if (nodes[parent] > kMaxBinaryNodes) return fail("too many values");
            }
            continue;
        }
        uint64_t child = 0;
        readUint(data, size, f.refsAt + f.next * refWidth, refWidth, child);
        ++f.next;
        if (child >= count) return fail("object reference out of range");
        if (state[child] == Open) return fail("object refers to itself");
        if (state[child] == Done) {
            Frame& p = stack.back();
            if (height[child] + 1 > height[p.index]) height[p.index] = height[child] + 1;
            if (height[p.index] + stack.size() > kMaxBinaryDepth) return fail("nesting too deep");
            nodes[p.index] += nodes[child];
            if (nodes[p.index] > kMaxBinaryNodes) return fail("too many values");
            continue;
        }
        if (!open(child)) return false;
    }
    return true;
}

} // namespace qv::plist::detail
