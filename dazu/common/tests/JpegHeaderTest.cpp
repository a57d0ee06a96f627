// The JPEG header reader over hand-built marker sequences.
#include "dazu/common/QTReadWriteJPEG.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The length counts its own two bytes but not the marker, high byte first: a payload of 14 bytes
// gives 16, written 00 10. A payload above 65533 bytes would not fit the field.
Bytes segment(uint8_t marker, const Bytes& payload) {
    const size_t length = payload.size() + 2;
    Bytes out{0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
// The two zeros at the end are the thumbnail's width and height, so no thumbnail data follows.
Bytes jfif(uint8_t major, uint8_t minor, uint8_t unit, uint16_t h, uint16_t v) {
    return segment(0xE0, {'J', 'F', 'I', 'F', 0, major, minor, unit, uint8_t(h >> 8), uint8_t(h),
                          uint8_t(v >> 8), uint8_t(v), 0, 0});
}
// Height comes before width, in the arguments as in the segment. Each component adds three bytes,
// so three of them give a payload of 15 and a length of 17.
Bytes frame(uint16_t height, uint16_t width, uint8_t components) {
    Bytes p{8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width), components};
    for (int i = 0; i < components; ++i)
        p.insert(p.end(), {uint8_t(i + 1), 0x11, 0});
    return segment(0xC0, p);
}
// The text goes in without a terminating zero, so the reader has to add one before read() can take
// the result as a C string.
Bytes comment(const std::string& text) {
    return segment(0xFE, Bytes(text.begin(), text.end()));
}
Bytes scan() {
    return segment(0xDA, {1, 1, 0, 0, 0x3F, 0});
}
// Puts the start-of-image marker in front, so the result is a whole file. A test that appends it
// to other bytes has to skip those first two.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out{0xFF, 0xD8};
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Result {
    int16_t code;
    JPEGHeaderInfo info;
    uint32_t position;
    std::string comment;
    bool hasComment;
};

// Needs at least one byte, because size() - 1 would wrap for an empty file. limit goes in as the
// last index and comes back as the position reached. The comment is a malloc'd string freed here,
// and its pointer is checked before copying so that an empty comment differs from none.
Result read(const Bytes& bytes) {
    Result r{};
    std::memset(&r.info, 0x55, sizeof r.info); // unwritten fields keep this
    JPEGHeaderInfo* handle = &r.info;
    char* text = nullptr;
    uint32_t limit = static_cast<uint32_t>(bytes.size() - 1);
    r.code =
        QTJPEG_ReadJPEGHeader({bytes.data(), static_cast<uint32_t>(bytes.size())}, &limit, &handle, &text);
    r.position = limit;
    r.hasComment = text != nullptr;
    if (text) r.comment = text;
    std::free(text);
    return r;
}

// Four fill bytes read as one 32-bit field. A field that still holds this value was not written,
// which a zero could not show.
constexpr int32_t kUnset = 0x55555555;

} // namespace

TEST(JpegHeader, JfifResolutionsAndFrame) {
    const Bytes header = join({jfif(1, 1, 1, 300, 300), frame(200, 100, 3), scan()});
    const Bytes file = [&] {
        Bytes f = header;
        f.insert(f.end(), {0x12, 0x34, 0xFF, 0xD9});
        return f;
    }();
    const Result r = read(file);
    EXPECT_EQ(r.code, 0);
    // Resolutions are fixed-point numbers with 16 fraction bits, so 300 dots per inch is 300 <<
    // 16.
    EXPECT_EQ(r.info.hRes, 300 << 16);
    EXPECT_EQ(r.info.vRes, 300 << 16);
    EXPECT_EQ(r.info.width, 100);
    EXPECT_EQ(r.info.height, 200);
    EXPECT_EQ(r.info.depth, 32);
    EXPECT_EQ(r.info.dataSize, file.size() - 1);
    EXPECT_EQ(r.position, header.size()); // the byte after the scan header
    EXPECT_FALSE(r.hasComment);
}

TEST(JpegHeader, ResolutionUnits) {
    struct Case {
        uint8_t unit;
        uint16_t density;
        int32_t expected;
    };
    // Unit 0 multiplies by 72, unit 1 is taken as inches, and unit 2 converts centimetres with
    // 0x28A3D, which is 2.54 in 16.16. Another unit stores the density unshifted, so 300 stays
    // 300. With unit 0 a density of 456 gives 2151677952, above the 32-bit limit, and is held at
    // INT32_MAX; 455 would still fit.
    const Case cases[] = {
        {0, 1, 72 << 16}, {1, 150, 150 << 16}, {2, 118, 118 * 0x28A3D}, {7, 300, 300}, {0, 456, INT32_MAX},
    };
    for (const Case& c : cases) {
        const Result r = read(join({jfif(1, 2, c.unit, c.density, c.density), scan()}));
        EXPECT_EQ(r.info.hRes, c.expected) << int(c.unit) << " " << c.density;
        EXPECT_EQ(r.info.vRes, c.expected);
    }
}

TEST(JpegHeader, ResultCodesOfTheLastSegment) {
    // JFIF 0.9 refuses, a later accepted frame clears it; a two-component frame refuses after storing
    // its size; a zero width stores nothing.
    EXPECT_EQ(read(join({jfif(0, 9, 1, 1, 1), scan()})).code, -50);
    EXPECT_EQ(read(join({jfif(0, 9, 1, 1, 1), frame(10, 10, 1), scan()})).code, 0);
    const Result two = read(join({frame(10, 20, 2), scan()}));
    EXPECT_EQ(two.code, -50);
    EXPECT_EQ(two.info.width, 20);
    // The depth is set only for an accepted component count, so it still holds the fill. It is a
    // 16-bit field, hence 0x5555 and not kUnset.
    EXPECT_EQ(two.info.depth, static_cast<int16_t>(0x5555));
    const Result zero = read(join({frame(10, 0, 3), scan()}));
    EXPECT_EQ(zero.code, 0);
    EXPECT_EQ(zero.info.width, kUnset);
    const Result grey = read(join({frame(40000, 33000, 1), scan()}));
    EXPECT_EQ(grey.info.depth, 40);
    EXPECT_EQ(grey.info.width, 33000 - 65536); // the field is read as signed
}

TEST(JpegHeader, ExifAndThumbnails) {
    // An APP1 segment is skipped and sets nothing.
    const Bytes exif =
        segment(0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0xFF, 0xC0});
    // The payload ends in FF C0, the bytes of a frame marker. Searching through the segment
    // instead of skipping it by its length would take them for a frame.
    const Result r = read(join({exif, frame(5, 6, 3), scan()}));
    EXPECT_EQ(r.info.hRes, kUnset);
    EXPECT_EQ(r.info.width, 6);
    // A JFXX thumbnail: its frame is skipped until its end of image, the main frame counts.
    const Bytes jfxx{0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'X', 'X', 0, 0x10};
    const Bytes thumb = join({jfxx, frame(1, 2, 3), {0xFF, 0xD9}, frame(30, 40, 3), scan()});
    const Result t = read(thumb);
    EXPECT_EQ(t.code, 0);
    EXPECT_EQ(t.info.width, 40);
    // Extension 0x12 refuses.
    Bytes bad = jfxx;
    // The last byte is the extension code, changed here from 0x10 to 0x12.
    bad.back() = 0x12;
    EXPECT_EQ(read(join({bad, {0xFF, 0xD9}, scan()})).code, -50);
}

TEST(JpegHeader, CommentsAndMarkerSearch) {
    // Stuffed zeros and fill bytes are passed over; the last comment wins; length 2 is empty.
    const Bytes noise{0x01, 0xFF, 0x00, 0x02, 0xFF, 0xFF, 0xFF};
    Bytes file = join({comment("first"), noise});
    const Bytes rest = comment("made by Quvindra");
    // Drops the FF of the comment's own marker; the last fill byte takes its place.
    file.insert(file.end(), rest.begin() + 1, rest.end()); // the fill bytes above lead into its marker
    const Bytes tail = join({scan()});
    // Leaves out the start-of-image marker that join() puts in front, as the file already has one.
    file.insert(file.end(), tail.begin() + 2, tail.end());
    const Result r = read(file);
    EXPECT_EQ(r.comment, "made by Quvindra");
    EXPECT_EQ(read(join({comment(""), scan()})).comment, "");
    EXPECT_TRUE(read(join({comment(""), scan()})).hasComment);
}

TEST(JpegHeader, TruncatedFilesStopAtTheirEnd) {
    const Bytes full = join({jfif(1, 1, 1, 72, 72), frame(10, 10, 3), scan()});
    for (size_t length = 1; length < full.size(); ++length) {
        // Copying into a vector of exactly this length puts the end of the allocation at the cut,
        // so the sanitizer notices a read of even one byte too many.
        Bytes cut(full.begin(), full.begin() + length);
        const Result r = read(cut); // never reads past the buffer (checked under the sanitizer)
        EXPECT_GE(r.position, length - 1) << length;
    }
    // An application segment's length of 0 still moves on; a table's skips 64 KiB.
    EXPECT_EQ(read(join({{0xFF, 0xE1, 0x00, 0x00}, frame(3, 4, 3), scan()})).info.width, 4);
    // The skip runs past the end of this short file, so the frame is not reached and the width
    // stays unset.
    EXPECT_EQ(read(join({{0xFF, 0xDB, 0x00, 0x00}, frame(3, 4, 3), scan()})).info.width, kUnset);
}

TEST(JpegHeader, WordsAndSkip) {
    uint8_t buffer[4] = {};
    uint32_t pos = 0;
    // Only the low 16 bits are written, high byte first: 0x12345 becomes 23 45.
    QTJPEG_WriteWord(buffer, 4, &pos, 0x12345);
    EXPECT_EQ(buffer[0], 0x23);
    EXPECT_EQ(buffer[1], 0x45);
    const QTJPEGBuffer b{buffer, 4};
    pos = 0;
    EXPECT_EQ(QTJPEG_ReadWord(b, &pos), 0x2345);
    EXPECT_EQ(pos, 2u);
    const uint8_t zeroLength[2] = {0, 0};
    pos = 0;
    // A stored length of 0 comes out as 65536, the 64 KiB jump that hides the frame in the test
    // above.
    EXPECT_EQ(QTJPEG_SkipLength({zeroLength, 2}, &pos), 65536u);
}
