/*
 * Checks the image file readers, two bit helpers and the release of line records. The reader tests
 * write small files into a temporary directory, read them back and compare size, pixel bytes and
 * failure results; a returned buffer belongs to the caller, who frees it with GR_FREE. The record
 * test builds heap structures and hands them to the free functions, where the result is mainly
 * that no memory error occurs.
 */
#include "glyphread/Memory.h"
#include "lineexe/ImageReaders.h"
#include "lineexe/LineRecords.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a reader opens the path.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    // Low byte first, as BMP headers store numbers: 62 becomes 3E 00 00 00.
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

// A bottom-up one-bit BMP whose file rows are `rows` (last row of the picture first in the file).
std::string oneBitBmp(int width, const std::vector<std::string>& fileRows) {
    // The 62 is the offset of the pixel rows: 14 bytes of file header, 40 of info header and 8 of
    // palette.
    std::string header = "BM" + le32(0) + le32(0) + le32(62) + le32(40) + le32(static_cast<uint32_t>(width)) +
                         le32(static_cast<uint32_t>(fileRows.size()));
    // One plane and one bit per pixel. The length is given because the literal contains zero
    // bytes, where a plain conversion would stop.
    header += std::string("\x01\x00\x01\x00", 4) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0);
    header += std::string(8, '\0');
    for (const std::string& r : fileRows)
        header += r;
    return header;
}

} // namespace

TEST(GlyphreadImageReaders, BmpRowsComeTopFirstWithoutPadding) {
    const std::string dir = qv::testing::makeTempDir("rd");
    const std::string path = dir + "/a.bmp";
    // 33 pixels wide: 8 bytes per file row, 5 kept.
    writeFile(path, oneBitBmp(33, {"\x01\x02\x03\x04\x05PAD", "\x11\x12\x13\x14\x15pad"}));
    uint16_t w = 0, h = 0;
    int32_t err = -1;
    uint8_t* rows = read_image_bmp(path.c_str(), &w, &h, &err);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(GR_MSIZE(rows) >= 10, true);
    EXPECT_EQ(std::memcmp(rows, "\x11\x12\x13\x14\x15\x01\x02\x03\x04\x05", 10), 0);
    GR_FREE(rows);

    // Too short for its rows, missing, or with a nonsense size: an error and no buffer.
    std::string shortFile = oneBitBmp(33, {"12345678"});
    // Offset 22 is the height field. 1000 rows of 8 bytes would need 8000 bytes, and the file has
    // 8.
    shortFile.replace(22, 4, le32(1000));
    writeFile(path, shortFile);
    EXPECT_EQ(read_image_bmp(path.c_str(), &w, &h, &err), nullptr);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(read_image_bmp((dir + "/none.bmp").c_str(), &w, &h, &err), nullptr);
    EXPECT_EQ(err, 4);
    std::string negative = oneBitBmp(33, {"12345678"});
    negative.replace(22, 4, le32(static_cast<uint32_t>(-2)));
    writeFile(path, negative);
    EXPECT_EQ(read_image_bmp(path.c_str(), &w, &h, &err), nullptr);
    EXPECT_EQ(err, 5);
}

TEST(GlyphreadImageReaders, PbmWithCommentAndRawWithSideFile) {
    const std::string dir = qv::testing::makeTempDir("rp");
    const std::string pbm = dir + "/a.pbm";
    // Sixteen pixels take 2 bytes per row, so the two rows are the last 4 of the 27 bytes.
    writeFile(pbm, std::string("P4\n# made by hand\n16 2\n\xAA\x55\x0F\xF0", 27));
    uint16_t w = 0, h = 0;
    uint8_t* rows = read_image_pbm(pbm.c_str(), &w, &h);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::memcmp(rows, "\xAA\x55\x0F\xF0", 4), 0);
    GR_FREE(rows);
    writeFile(pbm, std::string("P4\n16 2\n\xAA\x55\x0F", 11)); // one byte short
    EXPECT_EQ(read_image_pbm(pbm.c_str(), &w, &h), nullptr);
    writeFile(pbm, "P4\n16 x\n");
    EXPECT_EQ(read_image_pbm(pbm.c_str(), &w, &h), nullptr);

    const std::string raw = dir + "/r";
    writeFile(raw, "\x01\x02\x03");
    // The raw file has no header, so its size comes from this side file. Nine pixels need 2 bytes,
    // which makes the second byte part of the row.
    writeFile(raw + ".pix", "9x1\n");
    int32_t rw = 0, rh = 0;
    rows = read_image(raw.c_str(), &rw, &rh);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rw, 9);
    EXPECT_EQ(rh, 1);
    EXPECT_EQ(rows[1], 0x02);
    GR_FREE(rows);
    std::string longName = dir + "/" + std::string(60, 'n');
    EXPECT_EQ(read_image(longName.c_str(), &rw, &rh), nullptr);
}

TEST(GlyphreadImageReaders, BitHelpers) {
    uint8_t rows[4] = {0x0F, 0xF0, 0x00, 0xFF};
    // Width 9 rounds up to 2 bytes per row, so all four bytes are inverted, padding bits included.
    hanten(rows, 9, 2);
    EXPECT_EQ(rows[0], 0xF0);
    EXPECT_EQ(rows[3], 0x00);
    hanten(rows, 0, 2);
    EXPECT_EQ(rows[0], 0xF0);
    uint32_t v = 0x11223344;
    EXPECT_EQ(byteswap_long(&v), 0x44332211u);
    EXPECT_EQ(v, 0x44332211u);
}

TEST(GlyphreadLineRecords, ChainsAreFreedWholeAndSmallBlocksAsTheyAre) {
    auto* block = static_cast<TEXT_LINE*>(GR_CALLOC(2, sizeof(TEXT_LINE)));
    block[0].next = &block[1];
    for (TEXT_LINE* l : {&block[0], &block[1]}) {
        l->rects = static_cast<RECT_NODE*>(GR_CALLOC(3, sizeof(RECT_NODE)));
        l->cands = static_cast<uint32_t*>(GR_CALLOC(3 * kLineCandidates, sizeof(uint32_t)));
    }
    // Only the second line has this block, so releasing it takes both following the chain and
    // visiting the owned pointers.
    block[1].owned[0] = GR_MALLOC(8);
    Free_Line2(block); // every array of both lines (checked by the sanitiser build)

    // One byte short of a line record and uninitialised, so Free_Line must go by the block size
    // and not read a next pointer from it.
    void* small = GR_MALLOC(sizeof(TEXT_LINE) - 1);
    Free_Line(static_cast<TEXT_LINE*>(small)); // no chain is walked

    block = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
    block->rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
    Free_Line(block);

    // A record on the stack: the call may release what it holds, but not the record itself.
    TEXT_LINE lone{};
    Free_Line2_Element(&lone);
    Free_Line2_Element(nullptr);

    auto* lists = static_cast<LB_INTEG*>(GR_CALLOC(2, sizeof(LB_INTEG)));
    Free_LB_INTEG(lists, 2);
    // The second argument sits in the upper 16 bits: 77 is 4D, so the value is 4D8260 in hex.
    EXPECT_EQ(makeCand(0x8260, 77) >> 16, 77u);
    EXPECT_EQ(candCode(makeCand(0x8260, 77)), 0x8260);
}
