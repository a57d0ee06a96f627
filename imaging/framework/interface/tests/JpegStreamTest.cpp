/*
 * Builds small JPEG streams byte by byte and checks the code that walks, edits, splits and saves
 * them. The builders write one segment each and are joined into a stream that has headers and
 * restart intervals but no quantisation or Huffman tables, so it suits marker handling and not
 * decoding. The tests then read headers, search for markers, change the height, divide the
 * intervals over two halves and add a comment while saving. Randomly damaged streams go through
 * the same functions to check their bounds, and a last test covers copying part of an image.
 */
#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes ints and keeps the low byte, so callers can write shifted values without a cast.
void Append(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes)
        out.push_back(uint8_t(b));
}

// The declared length of 16 counts its own two bytes but not the marker, so the segment takes 18
// bytes. Version 0x0102 is written as 1 and 2.
Bytes App0(int version, int unit, int x, int y) {
    Bytes s;
    Append(s, {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, version >> 8, version & 0xFF, unit, x >> 8, x & 0xFF,
               y >> 8, y & 0xFF, 0, 0});
    return s;
}

// Height comes before width, as the format demands. The length is 8 + 3 per component: 17 for
// three, or 19 bytes with the marker.
Bytes Sof(int width, int height, int components) {
    Bytes s;
    Append(s, {0xFF, 0xC0, 0, 8 + 3 * components, 8, height >> 8, height & 0xFF, width >> 8, width & 0xFF,
               components});
    for (int c = 0; c < components; ++c)
        Append(s, {c + 1, 0x11, 0});
    return s;
}

// SOI, APP0, SOF0 and SOS headers, then `intervals` entropy-coded intervals (interval k holds the
// bytes 0x10 + k, with a stuffed 0xFF 0x00 in the middle) separated by restart markers, then EOI.
Bytes Stream(int width, int intervals, Bytes app0 = App0(0x0101, 1, 300, 300)) {
    // With the default APP0 the headers take 2 + 18 + 19 + 14 = 53 bytes. Several expected offsets
    // below rest on this.
    Bytes s;
    Append(s, {0xFF, 0xD8});
    s.insert(s.end(), app0.begin(), app0.end());
    const Bytes sof = Sof(width, 16, 3);
    s.insert(s.end(), sof.begin(), sof.end());
    Append(s, {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 63, 0});
    for (int k = 0; k < intervals; ++k) {
        Append(s, {0x10 + k, 0xFF, 0x00, 0x10 + k});
        // Restart markers count from 0xD0 to 0xD7 and start over. None follows the last interval,
        // where EOI comes directly.
        if (k + 1 < intervals) Append(s, {0xFF, 0xD0 + k % 8});
    }
    Append(s, {0xFF, 0xD9});
    return s;
}

// Owns one descriptor handle for the length of a scope. It must not be copied, since both copies
// would dispose of the same handle.
struct Desc {
    ImageDescriptionExHandle h = qvfw::NewDescHandle();
    ~Desc() { qvfw::DisposeHandle(h); }
    ImageDescriptionEx* operator->() { return *h; }
};

TEST(JpegHeader, JfifDensitiesBecomePlainDotsPerInch) {
    // Unit 2 is dots per centimetre and is converted, and unit 1 is taken as it is. Unit 0 gives
    // only a ratio, so 1 to 2 becomes 72 and 144. An unknown unit such as 7 passes its numbers
    // through.
    struct Case {
        int unit, x, y, hRes, vRes;
    };
    // 118 dots per centimetre is 299.72 dpi, held as 300.
    for (const Case& c : {Case{2, 118, 118, 300, 300}, Case{1, 200, 150, 200, 150}, Case{0, 1, 2, 72, 144},
                          Case{7, 5, 6, 5, 6}}) {
        Bytes s = Stream(64, 1, App0(0x0102, c.unit, c.x, c.y));
        Desc d;
        // Goes in as the size of the data and comes back as the offset of the first entropy-coded
        // byte.
        uint32_t length = uint32_t(s.size());
        ASSERT_EQ(qvfw::QTJPEG_ReadJPEGHeader(s.data(), &length, d.h, false), 0);
        EXPECT_EQ(d->hRes, c.hRes) << c.unit;
        EXPECT_EQ(d->vRes, c.vRes) << c.unit;
        EXPECT_EQ(d->width, 64);
        EXPECT_EQ(d->height, 16);
        EXPECT_EQ(d->depth, 32);
        EXPECT_EQ(d->dataSize, int32_t(s.size()));
        // One interval of 4 bytes and the EOI of 2 follow the headers: 59 - 6 = 53.
        EXPECT_EQ(length, s.size() - 4 - 2); // after the scan header
    }
}

TEST(JpegHeader, BadVersionsComponentsAndShortSegments) {
    Desc d;
    // The major version is 0 here, which the header reader refuses.
    Bytes old = Stream(64, 1, App0(0x0001, 1, 300, 300));
    uint32_t length = uint32_t(old.size());
    EXPECT_EQ(qvfw::QTJPEG_ReadJPEGHeader(old.data(), &length, d.h, false), -50);

    // An APP0 of length 15 or less is passed over.
    Bytes shortApp;
    Append(shortApp, {0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'});
    Bytes s = Stream(64, 1, shortApp);
    length = uint32_t(s.size());
    // A marked value: it is still 11 afterwards because the short segment supplies no density.
    d->hRes = 11;
    EXPECT_EQ(qvfw::QTJPEG_ReadJPEGHeader(s.data(), &length, d.h, false), 0);
    EXPECT_EQ(d->hRes, 11);

    Bytes two = Sof(64, 16, 2);
    // The handler expects the cursor on the length field, just past the two marker bytes.
    uint32_t cursor = 2;
    EXPECT_EQ(qvfw::QTJPEG_HandleSOFMarker(two.data(), &cursor, uint32_t(two.size()), d.h, false, false),
              -50);
    Bytes zero = Sof(0, 16, 3);
    // A width of zero is no error, but the descriptor keeps what it had, so 5 must survive.
    d->width = 5;
    cursor = 2;
    EXPECT_EQ(qvfw::QTJPEG_HandleSOFMarker(zero.data(), &cursor, uint32_t(zero.size()), d.h, false, false),
              0);
    EXPECT_EQ(d->width, 5);
}

TEST(JpegHeader, MutatedStreamsNeverReadPastTheirEnd) {
    // Lengths that point backwards, past the end or nowhere: every walk stops inside the data.
    const Bytes bases[2] = {Stream(2001, 6), qvfwtest::MakeJpeg(40, 24)};
    // The fixed seed repeats the same edits on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        Bytes s = bases[round % 2];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e)
            s[rng() % s.size()] = uint8_t(rng());
        // Leaves between one byte and the full size, never an empty stream.
        s.resize(1 + rng() % s.size());
        // An exact-size heap copy lets ASan see any read past the end.
        auto* heap = static_cast<uint8_t*>(std::malloc(s.size()));
        std::memcpy(heap, s.data(), s.size());
        Desc d;
        uint32_t length = uint32_t(s.size());
        qvfw::QTJPEG_ReadJPEGHeader(heap, &length, d.h, round % 3 == 0);
        // Holds whether or not the header was accepted. The results of these calls are ignored,
        // since damaged data may fail in many ways and only the bounds count.
        EXPECT_LE(length, s.size());
        uint32_t position = 0, segment = 0;
        qvfw::QTJPEG_FindJPEGMarker(0xFE, heap, uint32_t(s.size()), &position, &segment);
        qvfw::QTJPEG_ChangeHeight(heap, uint32_t(s.size()), 99);
        uint32_t splitLength = uint32_t(s.size());
        uint8_t* second = nullptr;
        uint32_t secondLength = 0;
        ImageDescriptionExHandle splitDesc = nullptr;
        if (qvfw::QTJPEG_SplitJPEG(&heap, &second, &splitLength, &secondLength, &splitDesc) == 0) {
            EXPECT_LE(splitLength, s.size());
            EXPECT_LE(secondLength, s.size());
        }
        // The split may fail before it makes a second half, and then this frees null. The first
        // buffer stays with the test in either case.
        std::free(second);
        qvfw::DisposeHandle(splitDesc);
        std::free(heap);
    }
}

TEST(JpegSplit, AlternateIntervalsGoToTheTwoHalves) {
    Bytes s = Stream(2001, 6);
    auto* first = static_cast<uint8_t*>(std::malloc(s.size()));
    std::memcpy(first, s.data(), s.size());
    uint32_t length = uint32_t(s.size()), secondLength = 0;
    uint8_t* second = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    ASSERT_EQ(qvfw::QTJPEG_SplitJPEG(&first, &second, &length, &secondLength, &desc), 0);
    ASSERT_NE(desc, nullptr);
    // An odd width is rounded down: 2001 / 2 = 1000 for both halves.
    EXPECT_EQ((*desc)->width, 1000);
    // What follows the headers is six intervals of 4 bytes, five restart markers of 2 and the EOI:
    // 36 of 89 bytes, which leaves 53.
    const size_t header = s.size() - (6 * 4 + 5 * 2 + 2);
    auto body = [&](const uint8_t* p, uint32_t n) { return Bytes(p + header, p + n); };
    // Intervals 0, 2 and 4 stay in the first half and 1, 3 and 5 go to the second. The markers are
    // numbered anew from 0xD0 in each, since a decoder expects them in sequence, and each half
    // ends with its own EOI.
    EXPECT_EQ(body(first, length), (Bytes{0x10, 0xFF, 0, 0x10, 0xFF, 0xD0, 0x12, 0xFF, 0, 0x12, 0xFF, 0xD1,
                                          0x14, 0xFF, 0, 0x14, 0xFF, 0xD9}));
    EXPECT_EQ(body(second, secondLength), (Bytes{0x11, 0xFF, 0, 0x11, 0xFF, 0xD0, 0x13, 0xFF, 0, 0x13, 0xFF,
                                                 0xD1, 0x15, 0xFF, 0, 0x15, 0xFF, 0xD9}));
    for (const uint8_t* half : {first, second}) {
        Desc d;
        // Only the 53 header bytes are offered, so each half must carry complete headers of its
        // own.
        uint32_t n = uint32_t(header);
        ASSERT_EQ(qvfw::QTJPEG_ReadJPEGHeader(const_cast<uint8_t*>(half), &n, d.h, false), 0);
        EXPECT_EQ(d->width, 1000);
    }
    std::free(first);
    std::free(second);
    qvfw::DisposeHandle(desc);
}

TEST(JpegMarkers, FindMarkerStopsAtTheScanAndHeightChanges) {
    Bytes s = Stream(64, 2);
    uint32_t position = 1, segment = 1;
    ASSERT_EQ(qvfw::QTJPEG_FindJPEGMarker(0xC0, s.data(), uint32_t(s.size()), &position, &segment), 0);
    // SOI, APP0 and the two marker bytes come first, so the position is that of the length field
    // and not of the marker.
    EXPECT_EQ(position, 2u + 18 + 2);
    EXPECT_EQ(segment, 17u);
    // A comment after the scan header is not found.
    Bytes late = s;
    late.insert(late.end() - 2, {0xFF, 0xFE, 0, 4, 'h', 'i'});
    ASSERT_EQ(qvfw::QTJPEG_FindJPEGMarker(0xFE, late.data(), uint32_t(late.size()), &position, &segment), 0);
    // A marker that is not found still returns 0. Position 0 is the sign of it, so callers have to
    // test that.
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(qvfw::QTJPEG_FindJPEGMarker(0xFE, nullptr, 0, &position, &segment), -50);

    // The two bytes differ, so writing them in the wrong order would show.
    ASSERT_EQ(qvfw::QTJPEG_ChangeHeight(s.data(), uint32_t(s.size()), 0x1234), 0);
    Desc d;
    uint32_t length = uint32_t(s.size());
    ASSERT_EQ(qvfw::QTJPEG_ReadJPEGHeader(s.data(), &length, d.h, false), 0);
    EXPECT_EQ(d->height, 0x1234);
}

class SaveFile : public testing::Test {
protected:
    void SetUp() override { dir_ = qv::paths::makeTempDir(qv::paths::cacheHome(), "jpegsave"); }
    // The save call gets the address of the URL and can replace it with the name it really used.
    // That name is copied out before the URL is freed.
    OSErr Save(const std::string& name, Bytes data, std::string* written) {
        char** stream = qvfw::NewHandle(data.size());
        std::memcpy(*stream, data.data(), data.size());
        char* url = qvfw::NewURL(dir_ + "/" + name);
        const OSErr err = qvfw::QTJPEG_SaveImgFile(&stream, uint32_t(data.size()), 0, &url, "Quvindra Zove");
        if (written != nullptr) *written = url;
        std::free(url);
        qvfw::DisposeHandle(stream);
        return err;
    }
    std::string dir_;
};

TEST_F(SaveFile, FreeNamesAndTheCreatorComment) {
    Bytes s = Stream(64, 1);
    std::string path;
    ASSERT_EQ(Save("scan.jpg", s, &path), 0);
    EXPECT_EQ(path, dir_ + "/scan.jpg");
    ASSERT_EQ(Save("scan.jpg", s, &path), 0);
    // A name already taken gets a three-digit counter before the extension, starting at 000.
    EXPECT_EQ(path, dir_ + "/scan000.jpg");
    ASSERT_EQ(Save("scan.jpg", s, &path), 0);
    EXPECT_EQ(path, dir_ + "/scan001.jpg");

    FILE* f = std::fopen((dir_ + "/scan.jpg").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Bytes got(4096);
    got.resize(std::fread(got.data(), 1, got.size(), f));
    std::fclose(f);
    uint32_t position = 0, segment = 0;
    ASSERT_EQ(qvfw::QTJPEG_FindJPEGMarker(0xFE, got.data(), uint32_t(got.size()), &position, &segment), 0);
    // The segment length counts its own two bytes and the 13 characters of the creator name, so
    // the text starts 2 bytes after the position.
    ASSERT_EQ(segment, 13u + 2);
    EXPECT_EQ(std::string(got.begin() + position + 2, got.begin() + position + segment), "Quvindra Zove");
    // The file grows by the marker and the length, 2 bytes each, plus the 13 characters.
    EXPECT_EQ(got.size(), s.size() + 4 + 13);
    EXPECT_EQ(got[0], 0xFF);
    EXPECT_EQ(got[1], 0xD8);

    // An existing comment is replaced, not kept beside the new one.
    ASSERT_EQ(Save("again.jpg", got, &path), 0);
    EXPECT_EQ(qvfwtest::FileExists(path), true);
    f = std::fopen(path.c_str(), "rb");
    Bytes again(4096);
    again.resize(std::fread(again.data(), 1, again.size(), f));
    std::fclose(f);
    EXPECT_EQ(again, got);
}

TEST_F(SaveFile, NoFreeNameAfterTheLastCounter) {
    Bytes s = Stream(64, 1);
    ASSERT_TRUE(qvfwtest::WriteFile(dir_ + "/full.jpg", s));
    // Takes the counters 000 to 254 as well as the plain name, after which the search gives up
    // with -37.
    for (int i = 0; i < 255; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/full%.3d.jpg", i);
        ASSERT_TRUE(qvfwtest::WriteFile(dir_ + name, s));
    }
    EXPECT_EQ(Save("full.jpg", s, nullptr), -37);
    // A folder that does not exist gives another code than a folder with no free name.
    EXPECT_EQ(Save("absent/full.jpg", s, nullptr), -43);
}

TEST(AutoSize, CopiesTheRectangleOrTheWholeImage) {
    QVIMG* src =
        qvfwtest::MakeImage(8, 6, 24, [](int x, int y, int c) { return uint8_t(16 * y + 2 * x + c); });
    int32_t size[2] = {};
    QVIMG* copy = nullptr;
    // Two corners of zero ask for the whole image, and the size comes back as width, then height.
    const int32_t corner[2] = {0, 0};
    ASSERT_EQ(qvfw::AutoSize(src, size, corner, corner, 0, &copy), 0);
    EXPECT_EQ(size[0], 8);
    EXPECT_EQ(size[1], 6);
    EXPECT_EQ(std::memcmp(copy->pData, src->pData, size_t(src->nSize)), 0);
    QvSvcDisposeQVIMG(copy);

    // Corners are given row first and the lower right one is excluded: rows 2 to 4 and columns 3
    // to 6 make 4 x 3 pixels.
    const int32_t topLeft[2] = {2, 3}, bottomRight[2] = {5, 7};
    ASSERT_EQ(qvfw::AutoSize(src, size, topLeft, bottomRight, 0, &copy), 0);
    EXPECT_EQ(copy->nWidth, 4);
    EXPECT_EQ(copy->nHeight, 3);
    // Row 1, pixel 1 of the copy is row 3, column 4 of the source.
    EXPECT_EQ(copy->pData[copy->nBPL + 3], 16 * 3 + 2 * 4);
    QvSvcDisposeQVIMG(copy);
    // Column 20 lies beyond the width of 8. The rectangle is refused, not clipped, and the output
    // is null.
    const int32_t outside[2] = {5, 20};
    EXPECT_EQ(qvfw::AutoSize(src, size, topLeft, outside, 0, &copy), -50);
    EXPECT_EQ(copy, nullptr);
    QvSvcDisposeQVIMG(src);
}

} // namespace
