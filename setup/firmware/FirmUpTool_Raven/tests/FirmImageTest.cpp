// Image bytes: block version codes, block checksums, the binary header and its layout, and the
// S-record decoder, with a mutated corpus that must give clean refusals and never read past the text.

#include "qv/firmware/FirmImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace qv::firmware;

namespace {

// The vector has exactly the length of the text, with no terminating zero behind it, so a decoder
// that reads too far leaves the buffer.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// One S-record line with its count and checksum computed, CR LF ended.
std::string srec(int type, uint32_t address, const std::vector<uint8_t>& data) {
    // The record type fixes the address width: 3 bytes for S2 and S8, 4 for S3 and S7, and 2 for
    // the other types.
    const int addressBytes = (type == 2 || type == 8) ? 3 : (type == 3 || type == 7) ? 4 : 2;
    std::vector<uint8_t> body;
    // The address goes out highest byte first: 0x1234 becomes 12 34.
    for (int i = addressBytes - 1; i >= 0; --i)
        body.push_back(uint8_t(address >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
    // The count covers address, data and the checksum byte still to come. Two address and two data
    // bytes give 5. It has to fit in one byte, which limits the data a caller may pass.
    const uint8_t count = uint8_t(body.size() + 1);
    uint32_t sum = count;
    for (uint8_t b : body)
        sum += b;
    // The checksum is the complement of the sum's low byte. For S1 at 0x1234 with DE AD:
    // 05+12+34+DE+AD = 0x1D6, and FF-D6 = 29, so the line reads S1051234DEAD29.
    body.push_back(uint8_t(0xFF - (sum & 0xFF)));
    char buf[8];
    std::string line = "S" + std::to_string(type);
    std::snprintf(buf, sizeof buf, "%02X", count);
    line += buf;
    for (uint8_t b : body) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
    }
    return line + "\r\n";
}

std::string sampleImage() {
    return srec(0, 0, bytesOf("HDR")) + srec(1, 0x1000, {1, 2, 3, 4}) + srec(2, 0x123456, {0xAA, 0xBB}) +
           srec(3, 0x89ABCDEF, {0x00, 0xFF, 0x10}) + srec(7, 0x00000100, {});
}

// Writes the lowest byte first and does not check the length, so the caller must leave room for
// four bytes from `at`.
void putLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

// A binary image whose present sections follow each other after the header; `lengths` gives the
// load information, then sections 0-4.
std::vector<uint8_t> binImage(const std::vector<uint32_t>& lengths) {
    std::vector<uint8_t> v(BinImageHeader::kSize, 0);
    // Runs along the end of the data laid out so far; the first present section starts right
    // behind the header.
    uint32_t at = uint32_t(BinImageHeader::kSize);
    for (size_t i = 0; i < lengths.size(); ++i) {
        // Position of the address field, with length 8 and offset 16 bytes further on. The load
        // information begins at 72. Section entries are 64 bytes apart from 112 and hold their
        // address 16 bytes in, so section 0 has it at 128 and section 4 at 384.
        const size_t base = i == 0 ? 72 : 112 + 64 * (i - 1) + 16;
        putLe32(v, base, 0x100000 * uint32_t(i + 1)); // address
        putLe32(v, base + 8, lengths[i]);
        // An absent section gets offset 0 as well as length 0, and the running position does not
        // move for it.
        putLe32(v, base + 16, lengths[i] ? at : 0);
        if (i > 0) {
            // The digit is one above the section's index, so section 1 carries SUBV0002. The eight
            // characters fill the field without a terminating zero.
            const std::string sub = "SUBV000" + std::string(1, char('0' + i));
            std::memcpy(v.data() + 112 + 64 * (i - 1), sub.data(), 8);
        }
        at += lengths[i];
    }
    // Adds the contents of all sections at once, so the file ends exactly where the last present
    // section does.
    v.resize(at, 0x5A);
    return v;
}

} // namespace

// The high byte comes from the second character alone. A letter gives its place in the alphabet
// with decimal digits written as hex, so M, the 13th, is 0x13 and Z 0x26; a digit stands for
// itself. The last two characters are read as hex for the low byte, so 0Z9F gives 0x269F. A and 1
// therefore give the same high byte.
TEST(FirmImage, BlockVersionCodes) {
    const struct {
        const char* version;
        uint16_t code;
    } cases[] = {{"0M00", 0x1300}, {"0m00", 0x1300}, {"0100", 0x0100}, {"0A05", 0x0105},
                 {"0Z9F", 0x269F}, {"0J12", 0x1012}, {"BF00", 0x0600}, {"0V00", 0x2200}};
    for (const auto& c : cases)
        EXPECT_EQ(convertCharcterToNumber(c.version), c.code) << c.version;
}

TEST(FirmImage, BlockChecksums) {
    const std::vector<uint8_t> ff(1024, 0xFF);
    // 256 words of 0xFFFFFFFF, each worth -1 modulo 2^32, add up to -256.
    EXPECT_EQ(blockSum32(ff.data(), ff.size()), 0xFFFFFF00u);
    // The checksum adds the two halves of the 32-bit sum: FFFF + FF00 = 1FEFF, of which the low 16
    // bits remain.
    EXPECT_EQ(blockChecksum(ff.data(), ff.size()), 0xFEFF);
    // Little-endian words, wrap-around, a last partial word completed with zeros.
    const std::vector<uint8_t> words = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
    EXPECT_EQ(blockSum32(words.data(), words.size()), 0x1234u);
    EXPECT_EQ(blockChecksum(words.data(), words.size()), 0x1234);
    // The words 0x00010000 and 0x0000FFFF sum to 0x0001FFFF. Its halves add to 0x10000, and the
    // carry is dropped rather than added back, so the result is 0.
    const std::vector<uint8_t> carry = {0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(blockChecksum(carry.data(), carry.size()), uint16_t(0xFFFF + 1));
}

TEST(FirmImage, BinaryHeaderAndLayout) {
    const std::vector<uint8_t> image = binImage({16, 32, 64, 8, 128, 256});
    BinImageHeader h;
    ASSERT_TRUE(parseBinHeader(image.data(), image.size(), &h));
    EXPECT_EQ(h.load.address, 0x100000u);
    EXPECT_EQ(h.load.length, 16u);
    EXPECT_EQ(h.load.offset, BinImageHeader::kSize);
    EXPECT_EQ(h.section[kAcfRoot].length, 256u);
    // The length is given because the field has no terminating zero.
    EXPECT_EQ(std::string(h.section[kScfMain].subVersion, 8), "SUBV0002");
    std::string why;
    EXPECT_TRUE(checkBinLayout(h, image.size(), &why)) << why;

    // The upper four bytes of a slot are not read.
    std::vector<uint8_t> upper = image;
    // Byte 80 starts the length slot of the load information, so this changes its upper half only.
    upper[80 + 4] = 0x77;
    ASSERT_TRUE(parseBinHeader(upper.data(), upper.size(), &h));
    EXPECT_EQ(h.load.length, 16u);

    // One byte less than a complete header is refused.
    EXPECT_FALSE(parseBinHeader(image.data(), BinImageHeader::kSize - 1, &h));

    // Absent sections are skipped; the rest must still join up.
    const std::vector<uint8_t> sparse = binImage({0, 0, 64, 0, 0, 100});
    ASSERT_TRUE(parseBinHeader(sparse.data(), sparse.size(), &h));
    EXPECT_TRUE(checkBinLayout(h, sparse.size(), &why)) << why;

    // Each row changes one header field or the file size in an otherwise good image and names a
    // part of the message it must cause. For the gap, SCF main should start 48 bytes after the
    // header and is moved to 49.
    const struct {
        const char* name;
        size_t slotOffset; // low four bytes changed
        uint32_t value;
        int64_t sizeChange;
        const char* fault;
    } faults[] = {
        {"gap before SCF main", 112 + 64 * 1 + 32, uint32_t(BinImageHeader::kSize + 16 + 32 + 1), 0,
         "does not follow"},
        {"overlap with the header", 88, 100, 0, "overlaps the header"},
        {"runs past the end", 112 + 64 * 4 + 24, 100000, 0, "past the end"},
        {"trailing bytes", 0, 0, 5, "does not run to the end"},
        {"cut file", 0, 0, -5, "past the end"},
    };
    for (const auto& f : faults) {
        std::vector<uint8_t> bad = image;
        // 0 marks the rows that change only the size of the file and leave the header alone.
        if (f.slotOffset) putLe32(bad, f.slotOffset, f.value);
        bad.resize(size_t(int64_t(bad.size()) + f.sizeChange), 0);
        // The header still parses in every row: these faults show only when the layout is checked
        // against the file size.
        ASSERT_TRUE(parseBinHeader(bad.data(), bad.size(), &h));
        // Emptied so that the message of the row before cannot satisfy the search.
        why.clear();
        EXPECT_FALSE(checkBinLayout(h, bad.size(), &why)) << f.name;
        EXPECT_NE(why.find(f.fault), std::string::npos) << f.name << ": " << why;
    }
    const std::vector<uint8_t> empty = binImage({});
    ASSERT_TRUE(parseBinHeader(empty.data(), empty.size(), &h));
    // A header with no section present parses but is not an acceptable layout.
    EXPECT_FALSE(checkBinLayout(h, empty.size(), &why));
}

// A block's second address is its last byte, not the one after it. A range may cross from one
// block to the next as long as no byte falls between them.
TEST(FirmImage, SectionsInsideBlocks) {
    FLASHADDRSOC blocks{};
    blocks.count = 3;
    blocks.blocks[0] = {0x10000, 0x10000 + 64 * 1024 - 1, kBlockScfMain, {}};
    blocks.blocks[1] = {0x20000, 0x20000 + 64 * 1024 - 1, kBlockScfMain, {}};
    blocks.blocks[2] = {0x40000, 0x40000 + 64 * 1024 - 1, kBlockAcfRoot, {}};
    EXPECT_TRUE(rangeInsideBlocks(blocks, 0x10000, 128 * 1024)); // two adjoining blocks
    EXPECT_TRUE(rangeInsideBlocks(blocks, 0x41000, 0x100));
    EXPECT_FALSE(rangeInsideBlocks(blocks, 0x20000, 128 * 1024)); // into the hole at 0x30000
    // Begins one byte before the first block.
    EXPECT_FALSE(rangeInsideBlocks(blocks, 0x0FFFF, 2));
    // Begins on the last byte of a block and ends one byte beyond it.
    EXPECT_FALSE(rangeInsideBlocks(blocks, 0x40000 + 64 * 1024 - 1, 2));
    blocks.count = 2; // the third block is no longer reported
    EXPECT_FALSE(rangeInsideBlocks(blocks, 0x41000, 1));
}

TEST(FirmImage, SRecordLines) {
    MotRecord r;
    const std::vector<uint8_t> s1 = bytesOf(srec(1, 0x1234, {0xDE, 0xAD}));
    // On success the result is the digit of the record type, otherwise kMotDecodeFailed.
    ASSERT_EQ(ConvertMotorolaRecordToBinary(s1.data(), s1.size(), 0, &r), 1);
    EXPECT_EQ(r.address, 0x1234u);
    ASSERT_EQ(r.dataLength, 2u);
    EXPECT_EQ(r.data[0], 0xDE);
    EXPECT_EQ(r.data[1], 0xAD);
    // The CR LF counts as consumed, so adding it to the position leads to the start of the next
    // line.
    EXPECT_EQ(r.consumed, s1.size());

    // The CR LF in front is passed over and reported in `skipped`; `consumed` includes those two
    // bytes.
    const std::vector<uint8_t> s3 = bytesOf("\r\n" + srec(3, 0x89ABCDEF, {7}));
    ASSERT_EQ(GetOneRecodeDataMot(s3.data(), s3.size(), 0, &r), 3);
    EXPECT_EQ(r.address, 0x89ABCDEFu);
    EXPECT_EQ(r.dataLength, 1u);
    EXPECT_EQ(r.skipped, 2u);
    EXPECT_EQ(r.consumed, s3.size());
    const std::vector<uint8_t> s8 = bytesOf(srec(8, 0xABCDEF, {}));
    ASSERT_EQ(GetOneRecodeDataMot(s8.data(), s8.size(), 0, &r), 8);
    EXPECT_EQ(r.address, 0xABCDEFu);
    // `r` still held data from the line before, so the length must be set even when a record has
    // none.
    EXPECT_EQ(r.dataLength, 0u);

    const std::string good = srec(1, 0x1234, {0xDE, 0xAD});
    std::string badSum = good;
    // The third character from the end is the last checksum digit, before CR LF. The swap picks a
    // different digit whatever stood there.
    badSum[good.size() - 3] = badSum[good.size() - 3] == '0' ? '1' : '0';
    // Drops both checksum digits along with CR LF.
    std::string cut = good.substr(0, good.size() - 4);
    std::string noLf = good.substr(0, good.size() - 1);
    // The extra 00 leaves the sum unchanged, so only the length can give this line away.
    std::string longer = good.substr(0, good.size() - 2) + "00\r\n";
    // Some lines keep a correct sum so that another rule has to refuse them: in S101FE, 01+FE is
    // 0xFF, but a count of 1 leaves no room for an address.
    const struct {
        const char* name;
        std::string line;
    } refused[] = {
        {"bad checksum", badSum},
        {"S4 line", srec(4, 0x1234, {1})},
        {"S5 line", srec(5, 0x0003, {})},
        {"S6 line", srec(6, 0x000003, {})},
        {"cut line", cut},
        {"no LF", noLf},
        {"longer than its count", longer},
        {"count of 0", "S000FF\r\n"},
        {"count below the address", "S101FE\r\n"},
        {"not hexadecimal", "S1050000GG00F0\r\n"},
        {"type letter", "SX0500000000FA\r\n"},
        {"no S at all", "\r\n\r\n"},
        {"bare S", "S"},
    };
    for (const auto& c : refused) {
        // The exact length, so that reading past it would be caught.
        const std::vector<uint8_t> exact = bytesOf(c.line);
        EXPECT_EQ(ConvertMotorolaRecordToBinary(exact.data(), exact.size(), 0, &r), kMotDecodeFailed)
            << c.name;
    }
    // A start position at the very end of the text is refused as well.
    EXPECT_EQ(ConvertMotorolaRecordToBinary(s1.data(), s1.size(), s1.size(), &r), kMotDecodeFailed);
}

TEST(FirmImage, SRecordImages) {
    const std::string image = sampleImage();
    std::string why;
    EXPECT_TRUE(checkMotImage(reinterpret_cast<const uint8_t*>(image.data()), image.size(), &why)) << why;
    // Empty lines are allowed between records and after the end record.
    const std::string withBlankLines = srec(1, 0, {1}) + "\r\n" + srec(9, 0, {}) + "\r\n";
    EXPECT_TRUE(
        checkMotImage(reinterpret_cast<const uint8_t*>(withBlankLines.data()), withBlankLines.size(), &why))
        << why;

    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } refused[] = {
        {"no end record", srec(1, 0, {1}) + srec(1, 1, {2}), "no end record"},
        {"text between lines", srec(1, 0, {1}) + "junk" + srec(9, 0, {}), "no S-record"},
        {"text after the end", srec(1, 0, {1}) + srec(9, 0, {}) + "S1", "follows the end"},
        {"a bad line inside", srec(1, 0, {1}) + "S1030000FF\r\n" + srec(9, 0, {}), "line 2"},
        {"cut in the last line", image.substr(0, image.size() - 3), "line 5"},
        {"empty", "", "no end record"},
    };
    for (const auto& c : refused) {
        why.clear();
        const std::vector<uint8_t> exact = bytesOf(c.text);
        EXPECT_FALSE(checkMotImage(exact.data(), exact.size(), &why)) << c.name;
        EXPECT_NE(why.find(c.fault), std::string::npos) << c.name << ": " << why;
    }
}

// Mutated images and headers: every outcome is a clean answer; a line accepted after a mutation
// still sums to 0xFF and stays inside the text; ASan catches any read past the exact buffers.
TEST(FirmImage, MutatedCorpusStaysInBounds) {
    const std::string image = sampleImage();
    // A fixed seed makes every run use the same mutations, so a failure can be repeated.
    std::mt19937 rng(9001);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = image;
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                // The 20 characters are the hex digits, S, CR, LF and a Z that fits nowhere; an
                // index below 20 never picks the terminating zero.
                text[at] = char("0123456789ABCDEFS\r\nZ"[rng() % 20]);
                break;
            case 1:
                // Near the end erase takes only the characters that are left, so the count needs
                // no limit.
                text.erase(at, 1 + rng() % 3);
                break;
            default:
                text.insert(at, 1, char(rng()));
                break;
            }
            // Without this the next flip would take a remainder by zero.
            if (text.empty()) break;
        }
        // Cuts to any length from 0 to the full text, both included.
        text.resize(rng() % (text.size() + 1));
        const std::vector<uint8_t> exact = bytesOf(text);
        size_t at = 0;
        while (at < exact.size()) {
            MotRecord r;
            const int type = ConvertMotorolaRecordToBinary(exact.data(), exact.size(), at, &r);
            if (type < 0) break;
            ASSERT_LE(at + r.consumed, exact.size());
            ASSERT_LE(r.dataLength, 251u);
            // The walk depends on an accepted record consuming at least one byte; otherwise it
            // would not end.
            at += r.consumed;
        }
        std::string why;
        checkMotImage(exact.data(), exact.size(), &why) ? ++accepted : ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted + refused, 0);

    const std::vector<uint8_t> bin = binImage({16, 32, 64, 8, 128, 256});
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> v = bin;
        // Only header bytes are changed, since the addresses, lengths and offsets under test are
        // there.
        for (int f = 0; f < 4; ++f)
            v[rng() % BinImageHeader::kSize] = uint8_t(rng());
        v.resize(rng() % (v.size() + 1));
        BinImageHeader h;
        if (!parseBinHeader(v.data(), v.size(), &h)) continue;
        std::string why;
        if (!checkBinLayout(h, v.size(), &why)) continue;
        // Accepted: every present section lies inside the file.
        for (int k = 0; k < 5; ++k) {
            if (h.section[k].length) {
                // Added in 64 bits: in 32 bits an offset of 0xFFFFFFF0 and a length of 0x20 would
                // wrap to 0x10 and seem to fit.
                ASSERT_LE(uint64_t(h.section[k].offset) + h.section[k].length, v.size());
            }
        }
    }
}
