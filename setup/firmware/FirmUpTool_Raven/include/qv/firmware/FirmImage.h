#pragma once

// The bytes of firmware image files: the binary image's header and the layout of its sections, the
// Motorola S-record lines of the overhead scanner's images, the block version code and the 16-bit
// block checksum. Nothing here touches a scanner; the update sequences check an image with these
// functions before their first write.

#include "qv/firmware/FlashRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::firmware {

// Block version code of a four-character firmware version: with a letter as second character, the
// letter's place in the alphabet written as two decimal digits and read back as hexadecimal, then
// the last two characters as hexadecimal ("0M00" and "0m00" give 0x1300); otherwise the four
// characters as one hexadecimal number ("0100" gives 0x0100). Characters that are no hexadecimal
// digit count as 0.
uint16_t convertCharcterToNumber(const char version[4]);

// The 16-bit checksum of a block: its data as little-endian 32-bit words (a last partial word
// completed with zero bytes) added with wrap-around into S, then the low 16 bits of S + (S >> 16).
uint32_t blockSum32(const uint8_t* data, size_t size);
uint16_t blockChecksum(const uint8_t* data, size_t size);

// --- binary image (".bin")

enum BinSectionIndex { kScfBoot = 0, kScfMain = 1, kAcfBoot = 2, kAcfImage = 3, kAcfRoot = 4 };

struct BinSection {
    uint32_t address = 0;
    uint32_t length = 0; // 0: absent
    uint32_t offset = 0; // of its data in the file
    char subVersion[8] = {};
};

struct BinImageHeader {
    static constexpr size_t kSize = 112 + 8 * 64;
    BinSection load;       // the load information (no sub-version)
    BinSection section[8]; // 0-4 the sections; of 6 and 7 only the sub-versions count
};

// Reads the header of a binary image; false when the file is shorter than the header.
bool parseBinHeader(const uint8_t* data, size_t size, BinImageHeader* out);

// Whether the data of the load information and of sections 0-4 that are present follow each other in
// this order after the header, without gaps or overlaps, and the last runs to the end of the file.
// `why` names the first fault.
bool checkBinLayout(const BinImageHeader& header, size_t fileSize, std::string* why);

// Whether every byte of [address, address + length) lies in a block of the flash address record.
bool rangeInsideBlocks(const FLASHADDRSOC& blocks, uint32_t address, uint32_t length);

// --- Motorola S-record image (".MOT")

inline constexpr int kMotDecodeFailed = -4;

struct MotRecord {
    int type = -1;        // 0-9
    uint32_t address = 0; // big-endian in the line
    uint8_t data[255] = {};
    uint32_t dataLength = 0;
    uint32_t consumed = 0; // characters from the offset up to and including the line's LF
    uint32_t skipped = 0;  // characters before the line's "S"
};

// Decodes the line at `offset` of the loaded text: characters up to the first "S" are skipped; the
// type digit, the count (not 0), the line's CR at 4 + 2 x count and its LF after it, the bytes
// after the type adding up to 0xFF. S4, S5 and S6 are refused. Answers the type, or
// kMotDecodeFailed; never reads past `size`.
int ConvertMotorolaRecordToBinary(const uint8_t* loaded, size_t size, size_t offset, MotRecord* out);
// The line decoder the overhead scanner's sequence reads an image with (the same rules).
int GetOneRecodeDataMot(const uint8_t* loaded, size_t size, size_t offset, MotRecord* out);

// Whether the whole text is an S-record image: every line decodes, only line ends lie between the
// lines, and an end record (S7, S8 or S9) ends it with nothing but line ends after it.
bool checkMotImage(const uint8_t* loaded, size_t size, std::string* why);

// --- eMMC images

inline constexpr size_t kMinEmmcImageSize = 768;

} // namespace qv::firmware
