#include "qv/firmware/FirmImage.h"

#include <algorithm>
#include <cstring>

namespace qv::firmware {

namespace {

int hexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

uint32_t hexOrZero(const char* s, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v << 4 | uint32_t(std::max(0, hexValue(uint8_t(s[i]))));
    return v;
}

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

BinSection slotSection(const uint8_t* descriptor) {
    BinSection s;
    std::memcpy(s.subVersion, descriptor, 8);
    s.address = le32(descriptor + 16);
    s.length = le32(descriptor + 24);
    s.offset = le32(descriptor + 32);
    return s;
}

} // namespace

uint16_t convertCharcterToNumber(const char version[4]) {
    const uint8_t c1 = uint8_t(version[1]);
    const bool letter = (c1 >= 'A' && c1 <= 'Z') || (c1 >= 'a' && c1 <= 'z');
    if (!letter) return uint16_t(hexOrZero(version, 4));
    const int place = (c1 | 0x20) - 'a' + 1; // 1 ... 26
    const uint16_t high = uint16_t((place / 10) << 4 | place % 10);
    return uint16_t(high << 8 | hexOrZero(version + 2, 2));
}

uint32_t blockSum32(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
        sum += le32(data + i);
    if (i < size) {
        uint8_t tail[4] = {0, 0, 0, 0};
        std::memcpy(tail, data + i, size - i);
        sum += le32(tail);
    }
    return sum;
}

uint16_t blockChecksum(const uint8_t* data, size_t size) {
    const uint32_t s = blockSum32(data, size);
    return uint16_t(s + (s >> 16));
}

bool parseBinHeader(const uint8_t* data, size_t size, BinImageHeader* out) {
    if (!data || !out || size < BinImageHeader::kSize) return false;
    *out = BinImageHeader();
    out->load.address = le32(data + 72);
    out->load.length = le32(data + 80);
    out->load.offset = le32(data + 88);
    for (int k = 0; k < 8; ++k)
        out->section[k] = slotSection(data + 112 + 64 * k);
    return true;
}

bool checkBinLayout(const BinImageHeader& header, size_t fileSize, std::string* why) {
    static const char* const kNames[] = {"load information", "SCF boot",  "SCF main",
                                         "ACF boot",         "ACF image", "ACF root"};
    const BinSection* parts[] = {&header.load,
                                 &header.section[kScfBoot],
                                 &header.section[kScfMain],
                                 &header.section[kAcfBoot],
                                 &header.section[kAcfImage],
                                 &header.section[kAcfRoot]};
    uint64_t next = 0; // where the next present section's data must start (0: anywhere after the header)
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        const BinSection& s = *parts[i];
        if (s.length == 0) continue;
        if (s.offset < BinImageHeader::kSize) {
            if (why) *why = std::string("the ") + kNames[i] + " data overlaps the header";
            return false;
        }
        if (any && s.offset != next) {
            if (why) *why = std::string("the ") + kNames[i] + " data does not follow the section before it";
            return false;
        }
        next = uint64_t(s.offset) + s.length;
        if (next > fileSize) {
            if (why) *why = std::string("the ") + kNames[i] + " data runs past the end of the file";
            return false;
        }
        any = true;
    }
    if (!any) {
        if (why) *why = "the image holds no section";
        return false;
    }
    if (next != fileSize) {
        if (why) *why = "the last section does not run to the end of the file";
        return false;
    }
    return true;
}

bool rangeInsideBlocks(const FLASHADDRSOC& blocks, uint32_t address, uint32_t length) {
    if (length == 0) return true;
    const uint64_t end = uint64_t(address) + length; // one past
    uint64_t at = address;
    const size_t count = std::min<size_t>(blocks.count, kMaxFlashBlocks);
    while (at < end) {
        bool found = false;
        for (size_t i = 0; i < count; ++i) {
            const FlashAddrEntry& b = blocks.blocks[i];
            if (b.last < b.first) continue;
            if (at >= b.first && at <= b.last) {
                at = uint64_t(b.last) + 1;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

int ConvertMotorolaRecordToBinary(const uint8_t* loaded, size_t size, size_t offset, MotRecord* out) {
    if (!loaded || !out || offset >= size) return kMotDecodeFailed;
    *out = MotRecord();
    size_t s = offset;
    while (s < size && loaded[s] != 'S')
        ++s;
    if (s >= size) return kMotDecodeFailed;
    const size_t left = size - s; // characters from the "S" on
    if (left < 4) return kMotDecodeFailed;
    const int type = hexValue(loaded[s + 1]);
    if (type < 0 || type > 9 || type == 4 || type == 5 || type == 6) return kMotDecodeFailed;
    const int countHigh = hexValue(loaded[s + 2]), countLow = hexValue(loaded[s + 3]);
    if (countHigh < 0 || countLow < 0) return kMotDecodeFailed;
    const uint32_t count = uint32_t(countHigh << 4 | countLow);
    if (count == 0) return kMotDecodeFailed;
    const size_t cr = 4 + 2 * size_t(count);
    if (left < cr + 2 || loaded[s + cr] != '\r' || loaded[s + cr + 1] != '\n') return kMotDecodeFailed;
    uint8_t bytes[255];
    uint32_t sum = count;
    for (uint32_t i = 0; i < count; ++i) {
        const int hi = hexValue(loaded[s + 4 + 2 * i]), lo = hexValue(loaded[s + 5 + 2 * i]);
        if (hi < 0 || lo < 0) return kMotDecodeFailed;
        bytes[i] = uint8_t(hi << 4 | lo);
        sum += bytes[i];
    }
    if ((sum & 0xFF) != 0xFF) return kMotDecodeFailed;
    uint32_t addressBytes = 2;
    if (type == 2 || type == 8) addressBytes = 3;
    if (type == 3 || type == 7) addressBytes = 4;
    if (count < addressBytes + 1) return kMotDecodeFailed;
    for (uint32_t i = 0; i < addressBytes; ++i)
        out->address = out->address << 8 | bytes[i];
    out->dataLength = count - addressBytes - 1;
    std::memcpy(out->data, bytes + addressBytes, out->dataLength);
    out->type = type;
    out->skipped = uint32_t(s - offset);
    out->consumed = uint32_t(s - offset + cr + 2);
    return type;
}

int GetOneRecodeDataMot(const uint8_t* loaded, size_t size, size_t offset, MotRecord* out) {
    return ConvertMotorolaRecordToBinary(loaded, size, offset, out);
}

namespace {
bool onlyLineEnds(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != '\r' && p[i] != '\n') return false;
    return true;
}
} // namespace

bool checkMotImage(const uint8_t* loaded, size_t size, std::string* why) {
    size_t at = 0;
    size_t line = 0;
    while (at < size) {
        MotRecord rec;
        ++line;
        if (ConvertMotorolaRecordToBinary(loaded, size, at, &rec) < 0) {
            if (why) *why = "line " + std::to_string(line) + " is no valid S-record";
            return false;
        }
        if (!onlyLineEnds(loaded + at, rec.skipped)) {
            if (why) *why = "text before line " + std::to_string(line) + " is no S-record";
            return false;
        }
        at += rec.consumed;
        if (rec.type >= 7) {
            if (!onlyLineEnds(loaded + at, size - at)) {
                if (why) *why = "text follows the end record";
                return false;
            }
            return true;
        }
    }
    if (why) *why = "the image has no end record";
    return false;
}

} // namespace qv::firmware
