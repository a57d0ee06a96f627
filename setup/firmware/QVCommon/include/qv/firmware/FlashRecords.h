#pragma once

// The records through which flash contents are described: the flash information records the
// scanner reports and receives (exchanged as they stand in memory), the flash version record, the
// flash address and checksum records, the block kinds and the block work buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qv::firmware {

inline constexpr size_t kMaxFlashBlocks = 1084;
inline constexpr size_t kFlashEntrySize = 16;

// Block kinds of an information entry.
enum BlockKind : uint8_t {
    kBlockScfMain = 0x00,
    kBlockAcfRoot = 0x01,
    kBlockAcfImage = 0x02,
    kBlockLoadInfo = 0x10,
    kBlockBootArea = 0x80,
    kBlockAcfBoot = 0x81,
    kBlockFirmUpRoot = 0x82,
};

// One 16-byte entry, as the scanner reports it (multi-byte fields big-endian) or as the tool sends
// it (version, checksum, check word, eight zero bytes).
struct FlashEntry {
    uint8_t b[kFlashEntrySize];

    uint16_t version() const { return uint16_t(b[0] << 8 | b[1]); }
    uint16_t checksum() const { return uint16_t(b[2] << 8 | b[3]); }
    uint32_t address() const {
        return uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
    }
    uint8_t sizeKiB() const { return b[8]; }
    uint8_t kind() const { return b[9]; }
    const uint8_t* checkWord() const { return b + 10; }
    // The first eight bytes all 0xFF: the block's information is cleared.
    bool cleared() const {
        for (int i = 0; i < 8; ++i)
            if (b[i] != 0xFF) return false;
        return true;
    }
};
static_assert(sizeof(FlashEntry) == 16);

// A flash information record: a 2-byte head, a u16 count (big-endian as it arrives, host order
// once read and when sent) and the entries.
#pragma pack(push, 1)
template <size_t Capacity> struct FlashInfoRecord {
    static constexpr size_t kCapacity = Capacity;
    uint8_t head[2];
    uint16_t count;
    FlashEntry entries[Capacity];
};
#pragma pack(pop)

using FLASHDATASOC = FlashInfoRecord<1084>;
using FLASHDATASOC_KESTREL = FlashInfoRecord<158>;
using FLASHDATASOCEX = FlashInfoRecord<148>;
using FLASHDATASOC_FALCON = FlashInfoRecord<512>;
using FLASHDATASOC_PLOVER = FlashInfoRecord<256>;
using FLASHDATASOC_SNAPSHOT = FlashInfoRecord<256>;
static_assert(offsetof(FLASHDATASOC, count) == 2 && offsetof(FLASHDATASOC, entries) == 4);
static_assert(sizeof(FLASHDATASOC) == 4 + 1084 * 16);
static_assert(sizeof(FLASHDATASOCEX) == 4 + 148 * 16);

// The information record of the overhead scanner's command set: a one-byte count at offset 1 (both
// head bytes are overwritten when it is sent), room for 160 entries; 2,386 bytes cross the wire.
#pragma pack(push, 1)
struct FLASHDATA {
    static constexpr size_t kCapacity = 160;
    static constexpr size_t kWireSize = 2386;
    uint8_t head;
    uint8_t count;
    FlashEntry entries[kCapacity];
};
#pragma pack(pop)
static_assert(offsetof(FLASHDATA, entries) == 2 && sizeof(FLASHDATA) >= FLASHDATA::kWireSize);

// Sub-version slots of the version record.
enum SubVersionSlot {
    kSubScfBoot = 0,
    kSubScfMain = 1,
    kSubAcfBoot = 2,
    kSubAcfImage = 3,
    kSubAcfRoot = 4,
    kSubFalconExtra = 5,
    kSubFirmUpRoot = 6,
    kSubSnapshotHigh = 7,
    kSubSnapshot = 8,
    kSubFpgaProgram = 9,
};

// The flash version record (memory only). The main version reads as text up to its first zero
// byte, so the block versions that follow it start with a zero byte when it is shown.
struct FLASHVERSIONSOC {
    char mainVersion[4];
    uint16_t blockVersion[kMaxFlashBlocks];
    uint8_t reserved[28];
    char subVersion[10][8];
};

// The flash address record (memory only): the blocks as the scanner reported them, and the
// sub-versions copied from the image file.
struct FlashAddrEntry {
    uint32_t first;
    uint32_t last; // first + size in KiB x 1024 - 1
    uint8_t kind;
    uint8_t reserved[7];
};
struct FLASHADDRSOC {
    uint16_t count;
    FlashAddrEntry blocks[kMaxFlashBlocks];
    uint8_t reserved[31];
    char subVersion[8][8];
};

// The checksum record (memory only).
struct FLASHCHECKSUMSOC {
    uint16_t checksum[kMaxFlashBlocks];
    uint8_t reserved[4];
    uint8_t checkWord[4][kMaxFlashBlocks];
    uint8_t newData[kMaxFlashBlocks]; // kNewData: the block receives data from the image file
};
inline constexpr uint8_t kNewData = 0x80;

// The block work buffers: one per block of the flash address record. Buffer i holds 8 bytes of room
// for the flash write command's header (never sent), the block's data, and one spare byte. Every
// buffer is freed with the table, on every path out of an update.
class BlockWorkBuffers {
public:
    static constexpr size_t kHeader = 8;

    // A buffer for block i of `dataSize` bytes, filled with `fill`; null when i is out of range.
    uint8_t* allocate(size_t i, size_t dataSize, uint8_t fill = 0xFF) {
        if (i >= kMaxFlashBlocks) return nullptr;
        m_buffers[i].assign(kHeader + dataSize + 1, fill);
        return m_buffers[i].data();
    }
    bool present(size_t i) const { return i < kMaxFlashBlocks && !m_buffers[i].empty(); }
    uint8_t* buffer(size_t i) { return present(i) ? m_buffers[i].data() : nullptr; }
    uint8_t* data(size_t i) { return present(i) ? m_buffers[i].data() + kHeader : nullptr; }
    size_t dataSize(size_t i) const { return present(i) ? m_buffers[i].size() - kHeader - 1 : 0; }
    void release(size_t i) {
        if (i < kMaxFlashBlocks) std::vector<uint8_t>().swap(m_buffers[i]);
    }
    void releaseAll() {
        for (size_t i = 0; i < kMaxFlashBlocks; ++i)
            release(i);
    }

private:
    std::vector<uint8_t> m_buffers[kMaxFlashBlocks];
};

// Section presence flags: set when the program starts, cleared by a sequence for a section the
// image does not carry.
struct SectionWriteFlags {
    bool scfBoot = true, scfMain = true, acfBoot = true, acfImage = true, acfRoot = true, loadInf = true;
};

} // namespace qv::firmware
