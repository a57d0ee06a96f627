/*
 * Checks the JPEG header reader on byte streams assembled by hand. Small builders make one segment
 * each, join() puts the start marker in front, and walk() runs the reader on a private copy and
 * gathers status, header, comment and end offset. The reader's limit is the index of the last
 * valid byte on entry and the offset after the scan header on return. Later tests cover its marker
 * and word primitives, the mode that changes the data, and damaged input.
 */
#include "qv/preview/JpegHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The length field counts its own two bytes but not the marker, so a payload of 6 bytes is written
// as 00 08. A payload above 65533 bytes would not fit the field.
Bytes segment(uint8_t marker, const Bytes& payload) {
    Bytes out{0xFF, marker, uint8_t((payload.size() + 2) >> 8), uint8_t((payload.size() + 2) & 0xFF)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The payload is 14 bytes, giving the usual length of 16. The two closing zeros say that no
// thumbnail follows.
Bytes jfif(uint8_t major, uint8_t minor, uint8_t units, uint16_t x, uint16_t y) {
    return segment(0xE0, {'J', 'F', 'I', 'F', 0, major, minor, units, uint8_t(x >> 8), uint8_t(x),
                          uint8_t(y >> 8), uint8_t(y), 0, 0});
}

// The frame header stores height before width, and three bytes for each component: with 3
// components the payload is 6 + 9 = 15 bytes.
Bytes sof(uint16_t w, uint16_t h, uint8_t components) {
    Bytes p{8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), components};
    for (int i = 0; i < components; ++i)
        p.insert(p.end(), {uint8_t(i + 1), 0x11, 0});
    return segment(0xC0, p);
}

Bytes comment(const std::string& text) {
    return segment(0xFE, Bytes(text.begin(), text.end()));
}

Bytes sos() {
    return segment(0xDA, {1, 1, 0, 0, 63, 0});
}

// Only the start marker is added. A test that needs an end marker passes it as one of the parts.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out{0xFF, 0xD8};
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Walk {
    int16_t status = 0;
    QTJPEGHeader header{};
    std::string comment;
    bool hasComment = false;
    // Goes in as the last valid index, comes back as the offset the reader stopped at.
    uint32_t limit = 0;
};

// Taken by value on purpose: the reader gets a writable buffer, and the copy is allocated for just
// these bytes, which lets the sanitizer notice a read past them. The data must not be empty, or
// size - 1 would wrap.
Walk walk(Bytes data) {
    Walk w;
    QTJPEGHeader* handle = &w.header;
    w.limit = uint32_t(data.size() - 1);
    char* text = nullptr;
    w.status = QTJPEG_ReadJPEGHeader(data.data(), &w.limit, &handle, 0, &text);
    if (text) {
        w.hasComment = true;
        w.comment = text;
        // The reader allocates the comment and the caller frees it, so the text is copied into the
        // Walk first.
        std::free(text);
    }
    return w;
}

} // namespace

TEST(JpegHeader, ResolutionsDepthsAndStatuses) {
    struct Case {
        const char* name;
        Bytes data;
        int16_t status;
        int32_t hRes, width, height;
        int16_t depth;
    };
    // Resolutions are 16.16 fixed point: 300 dpi is 300 << 16 = 0x012C0000. Dots per cm are
    // multiplied by 166461, which is 2.54 * 65536. Without a real unit 72 dpi is assumed, and an
    // unknown unit passes the raw 5 through. Depth is 40 for one component, 32 for three or four.
    // A refused version or component count gives -50 but keeps the fields read so far, and a zero
    // width clears the height and depth too.
    const Case cases[] = {
        {"dpi", join({jfif(1, 2, 1, 300, 300), sof(640, 480, 3), sos()}), 0, 0x012C0000, 640, 480, 32},
        {"dots per cm", join({jfif(1, 1, 2, 118, 118), sof(10, 10, 1), sos()}), 0, int32_t(118 * 166461), 10,
         10, 40},
        {"aspect only", join({jfif(1, 1, 0, 1, 1), sof(10, 10, 3), sos()}), 0, 72 << 16, 10, 10, 32},
        {"other units", join({jfif(1, 1, 7, 5, 5), sof(10, 10, 4), sos()}), 0, 5, 10, 10, 32},
        {"version 0.9", join({sof(10, 10, 3), jfif(0, 9, 1, 300, 300), sos()}), -50, 0x012C0000, 10, 10, 32},
        {"two components", join({jfif(1, 1, 1, 300, 300), sof(33, 44, 2), sos()}), -50, 0x012C0000, 33, 44,
         0},
        {"zero width", join({jfif(1, 1, 1, 300, 300), sof(0, 44, 3), sos()}), 0, 0x012C0000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Walk w = walk(c.data);
        EXPECT_EQ(w.status, c.status) << c.name;
        EXPECT_EQ(w.header.hRes, c.hRes) << c.name;
        // One expected value serves both directions because each case uses the same x and y
        // density.
        EXPECT_EQ(w.header.vRes, c.hRes) << c.name;
        EXPECT_EQ(w.header.width, c.width) << c.name;
        EXPECT_EQ(w.header.height, c.height) << c.name;
        EXPECT_EQ(w.header.depth, c.depth) << c.name;
    }
    EXPECT_NEAR((118 * 166461) / 65536.0, 299.72, 0.01);
}

TEST(JpegHeader, ExtensionThumbnailsAreSkippedAndUnknownCodesRefused) {
    const Bytes jfxx10 = segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes jfxx12 = segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x12, 0, 0, 0, 0, 0, 0, 0, 0});
    // The thumbnail's own frame header lies inside the extension; its end marker clears the flag.
    Walk w =
        walk(join({jfif(1, 1, 1, 300, 300), jfxx10, sof(16, 12, 3), {0xFF, 0xD9}, sof(800, 600, 1), sos()}));
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.header.width, 800);
    EXPECT_EQ(w.header.height, 600);
    EXPECT_EQ(w.header.depth, 40);
    w = walk(join({jfif(1, 1, 1, 300, 300), jfxx12, {0xFF, 0xD9}, sos()}));
    EXPECT_EQ(w.status, -50);
}

TEST(JpegHeader, CommentsAndTheScanEnd) {
    // The bare comment segment claims a length of 1, less than the length field itself. The walk
    // must get past it and reach the next comment, and the last comment wins.
    Bytes data = join({jfif(1, 1, 1, 72, 72),
                       comment("first"),
                       {0xFF, 0xFE, 0x00, 0x01},
                       comment("second"),
                       sof(8, 8, 3),
                       sos()});
    const size_t scanEnd = data.size();
    // Four bytes after the scan header make its end differ from the end of the data, so the check
    // on limit can tell the two apart.
    data.insert(data.end(), {0x12, 0x34, 0xFF, 0xD9});
    const Walk w = walk(data);
    EXPECT_EQ(w.status, 0);
    ASSERT_TRUE(w.hasComment);
    EXPECT_EQ(w.comment, "second");
    EXPECT_EQ(w.limit, scanEnd) << "the offset just after the scan header";
}

TEST(JpegHeader, MarkerSearchAndPrimitives) {
    // A repeated FF is filling before the marker code. The position ends just after the code, here
    // 4.
    uint8_t a[] = {0x12, 0xFF, 0xFF, 0xD8};
    uint32_t pos = 0;
    EXPECT_EQ(QTJPEG_FindNextMarker(a, &pos, sizeof a - 1), 0xD8);
    EXPECT_EQ(pos, 4u);
    // FF 00 is a stuffed data byte and not a marker, so the search goes on to FF D9.
    uint8_t b[] = {0xFF, 0x00, 0x12, 0xFF, 0xD9};
    pos = 0;
    EXPECT_EQ(QTJPEG_FindNextMarker(b, &pos, sizeof b - 1), 0xD9);
    EXPECT_EQ(pos, 5u);
    uint8_t c[] = {0x12, 0x34, 0xFF};
    pos = 0;
    EXPECT_EQ(QTJPEG_FindNextMarker(c, &pos, sizeof c - 1), 0);
    EXPECT_GT(pos, uint32_t(sizeof c - 1)) << "no marker: past the end";

    uint8_t w[4] = {};
    pos = 1;
    QTJPEG_WriteWord(w, &pos, 0x1234);
    EXPECT_EQ(pos, 3u);
    pos = 1;
    EXPECT_EQ(QTJPEG_ReadWord(w, &pos), 0x1234);
    uint8_t shortLength[] = {0x00, 0x01};
    pos = 0;
    // A length of 1 less its own two bytes wraps in 16 bits to 65535; added to position 2 this
    // gives 65537. Callers have to compare the result with their limit before they read there.
    EXPECT_EQ(QTJPEG_SkipLength(shortLength, &pos), 65537u);

    unsigned char* pascal = ConvertCToPascalString("abc");
    ASSERT_NE(pascal, nullptr);
    // The first byte is the length and the characters follow from index 1. The caller frees the
    // block.
    EXPECT_EQ(pascal[0], 3);
    EXPECT_EQ(pascal[1], 'a');
    EXPECT_EQ(pascal[3], 'c');
    std::free(pascal);
}

TEST(JpegHeader, HalvedWidthIsWrittenBack) {
    Bytes data = join({sof(640, 480, 3), sos()});
    QTJPEGHeader header{};
    QTJPEGHeader* handle = &header;
    uint32_t limit = uint32_t(data.size() - 1);
    EXPECT_EQ(QTJPEG_ReadJPEGHeader(data.data(), &limit, &handle, 1, nullptr), 0);
    EXPECT_EQ(header.width, 320);
    // With the halving argument set, 640 becomes 320 in the header and in the data itself. The
    // width sits at offsets 9 and 10: two bytes of start marker, two of frame marker, two of
    // length, one of precision, two of height.
    EXPECT_EQ((data[9] << 8) | data[10], 320);
}

// Every prefix and a corpus of mutations of a header: the walk ends without reading past the data
// (the sanitizer build catches a read beyond a copy sized exactly).
TEST(JpegHeader, DamagedAndTruncatedDataNeverReadPastTheEnd) {
    const Bytes good = join({jfif(1, 1, 1, 300, 300), comment("Quvindra Zove"), sof(640, 480, 3), sos()});
    // Starts at 1 because walk() can't take empty data.
    for (size_t n = 1; n <= good.size(); ++n) {
        Bytes prefix(good.begin(), good.begin() + long(n));
        walk(prefix);
    }
    std::mt19937 random(20261230);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = good;
        const int changes = 1 + int(random() % 4);
        for (int k = 0; k < changes; ++k)
            damaged[random() % damaged.size()] = uint8_t(random());
        // The new length runs from 1 to the old size. The shrunk vector keeps its larger
        // allocation, so it is the copy made by walk() that ends exactly at the last byte.
        damaged.resize(1 + random() % damaged.size());
        walk(damaged);
    }
    // No status is compared, since damaged headers may give different ones; a failure here is a
    // crash or a sanitizer report.
    SUCCEED();
}
