// DIB helpers, selection cut-outs and grouping of related items.
#include "colour/recognize/ColourUtil.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 1-bit DIB 13 pixels wide and 2 high with palette black, white.
std::vector<uint8_t> twoColourDib() {
    // The block is a 40-byte header, 8 bytes of palette and two rows of 4 bytes, since 13 pixels
    // need 2 bytes and DIB rows are padded to a multiple of 4. The pixels therefore start at byte
    // 48.
    std::vector<uint8_t> dib(40 + 8 + 2 * 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = 40;
    h->biWidth = 13;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = 1;
    dib[40 + 4] = dib[40 + 5] = dib[40 + 6] = 255; // entry 1 white
    dib[48] = 0xA5;
    dib[49] = 0x30; // bits past pixel 12 already clear
    return dib;
}

TEST(ColourUtil, DibGeometryAndReverseBitsKeepsPaddingClear) {
    auto dib = twoColourDib();
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    EXPECT_TRUE(isValidDIB(h));
    EXPECT_EQ(getPaletteNum(h), 2);
    EXPECT_EQ(getWidthByte(h), 4);
    EXPECT_EQ(getBitBufferSize(h), 8u);
    EXPECT_EQ(getBitBuffer(h), dib.data() + 48);
    // Pixels are inverted and the palette entries exchanged together, so each pixel keeps its
    // displayed colour. The byte 0x30 inverts to 0xCF, and clearing its three padding bits leaves
    // 0xC8.
    reverseBits(h);
    EXPECT_EQ(dib[48], 0x5A);
    EXPECT_EQ(dib[49], 0xC8); // 13 pixels: the last three bits of the second byte stay 0
    EXPECT_EQ(dib[50] | dib[51], 0);
    EXPECT_EQ(dib[52], 0xFF);
    EXPECT_EQ(dib[53], 0xF8);
    EXPECT_EQ(dib[54] | dib[55], 0);
    EXPECT_EQ(dib[40], 255); // palette swapped
    EXPECT_EQ(dib[44], 0);

    h->biBitCount = 24;
    EXPECT_EQ(getPaletteNum(h), 0);
    // For 8 bits a non-zero biClrUsed sets the palette size, so 17 is returned and not 256.
    h->biBitCount = 8;
    h->biClrUsed = 17;
    EXPECT_EQ(getPaletteNum(h), 17);
    EXPECT_FALSE(isValidDIB(nullptr));
    EXPECT_EQ(getWidthByte(nullptr), 0);
}

TEST(ColourUtil, SwapAndCopy) {
    auto dib = twoColourDib();
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    BITMAPINFOHEADER* copy = copyDIB(h);
    ASSERT_NE(copy, nullptr);
    // The flip exchanges the two rows: the one starting with 0xA5 moves to offset 4 and the zero
    // row to offset 0.
    ASSERT_EQ(swapUpsideDown(copy), 1);
    const uint8_t* bits = getBitBuffer(copy);
    EXPECT_EQ(bits[0], 0);
    EXPECT_EQ(bits[4], 0xA5);
    freeDIB(copy);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(copyDIB(h), nullptr);
    glyphread::memctl::failNthAllocation(0);
}

TEST(ColourUtil, CutOutWithMargins) {
    const int w = 40, h = 20;
    std::vector<uint8_t> bits(size_t(w / 8) * h, 0);
    bits[size_t(3) * 5 + 1] = 0x80; // pixel (8, 3)
    uint8_t* out = nullptr;
    int ow = 0, oh = 0;
    // The selection covers columns 8 to 17 and rows 3 to 7, so the black pixel is its top-left
    // corner and lands at column 67, row 64 of the output. A width of 144 gives rows of 18 bytes,
    // which puts the pixel in byte 8 of its row under mask 0x10.
    ASSERT_EQ(CutOutBinImgInSelectionArea(bits.data(), w, h, &out, &ow, &oh, 8, 3, 17, 7, 64, 67, 64), 0);
    EXPECT_EQ(ow, 144);
    EXPECT_EQ(oh, 136);
    EXPECT_TRUE(out[size_t(64) * 18 + 67 / 8] & (0x80 >> (67 % 8)));
    GR_FREE(out);
    glyphread::memctl::failNthAllocation(1);
    // A failed allocation is reported as 1 and must leave the output pointer null, so the caller
    // has nothing to release.
    EXPECT_EQ(CutOutBinImgInSelectionArea(bits.data(), w, h, &out, &ow, &oh, 8, 3, 17, 7, 64, 67, 64), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(out, nullptr);
}

TEST(ColourUtil, GroupsAreTransitive) {
    // Bit k of a row, counted from the lowest, relates the item to item k. In the chain, 0x03
    // names items 0 and 1, 0x06 items 1 and 2, 0x0C items 2 and 3, so 0 and 3 meet only through
    // the others. A relation stated in one of the two rows is enough.
    struct Case {
        std::vector<uint8_t> rows; // one byte per item
        std::vector<std::vector<int>> groups;
    } cases[] = {
        {{0x05, 0x02, 0x05}, {{0, 2}, {1}}},        // only 0 and 2 related
        {{0x03, 0x06, 0x0C, 0x08}, {{0, 1, 2, 3}}}, // a chain
        {{0x01, 0x02, 0x04}, {{0}, {1}, {2}}},
    };
    for (const Case& c : cases) {
        std::vector<const uint8_t*> rows;
        for (const uint8_t& r : c.rows)
            rows.push_back(&r);
        ITEM_GROUP* groups = nullptr;
        int n = 0;
        ASSERT_EQ(MakeGroup(rows.data(), int(rows.size()), &groups, &n), 0);
        ASSERT_EQ(n, int(c.groups.size()));
        for (int g = 0; g < n; ++g)
            EXPECT_EQ(std::vector<int>(groups[g].members, groups[g].members + groups[g].count), c.groups[g]);
        FreeGroup(groups, n);
    }
    const uint8_t r[3] = {0x05, 0x02, 0x05};
    const uint8_t* rows[3] = {&r[0], &r[1], &r[2]};
    // Each of the first five allocations fails in turn, which stops the grouping at different
    // stages; every time the result is 1 and no partial list is handed back.
    for (int k = 1; k <= 5; ++k) {
        ITEM_GROUP* groups = nullptr;
        int n = 0;
        glyphread::memctl::failNthAllocation(k);
        EXPECT_EQ(MakeGroup(rows, 3, &groups, &n), 1) << k;
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(groups, nullptr);
    }
}

} // namespace

namespace {

TEST(ColourUtil, RecognitionImageRowsComeTopFirst) {
    // 24-bit, 1 x 3: rows hold 10, 20, 30 in memory order.
    std::vector<uint8_t> dib(40 + 3 * 4, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = 40;
    h->biWidth = 1;
    h->biPlanes = 1;
    h->biBitCount = 24;
    for (int r = 0; r < 3; ++r)
        dib[40 + 4 * r] = uint8_t(10 * (r + 1));
    struct Case {
        int height;
        uint8_t first, last;
    } cases[] = {{-3, 10, 30}, {3, 30, 10}};
    // A negative height means that the first row in memory is the top one, so 10 stays first. A
    // positive height means bottom-up rows, which have to be flipped, so 30 comes first. Rows are
    // 4 bytes apart, hence byte 8 for the third.
    for (const Case& c : cases) {
        h->biHeight = c.height;
        BITMAPINFOHEADER* image = extractRecogImage(h, 1);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->biHeight, 3);
        const uint8_t* bits = getBitBuffer(image);
        EXPECT_EQ(bits[0], c.first) << c.height;
        EXPECT_EQ(bits[8], c.last) << c.height;
        freeDIB(image);
    }
    // The header still has height 3 from the last case, so the flip is needed and its allocation
    // is reached.
    glyphread::memctl::failNthAllocation(2); // the scratch row of the flip
    EXPECT_EQ(extractRecogImage(h, 1), nullptr);
    glyphread::memctl::failNthAllocation(0);
}

} // namespace

namespace {
// The progress function receives no context pointer, so the count and a copy of the last report
// are kept at namespace scope.
int calls = 0;
VUMOOCR_PROCESS_INFO last{};
int32_t goOn(VUMOOCR_PROCESS_INFO* info) {
    ++calls;
    last = *info;
    return 1;
}
int32_t stop(VUMOOCR_PROCESS_INFO* info) {
    ++calls;
    last = *info;
    return 0;
}
} // namespace

// The three reports carry their kind and data; an answer of 0 asks the callers to stop, and without a
// progress function they never stop.
TEST(ColourUtil, ProgressCallbacks) {
    // The cell pointer is just an address to compare; it does not point to a real cell and must
    // not be dereferenced.
    tagCellColor* cell = reinterpret_cast<tagCellColor*>(&calls);
    int chars[3] = {};
    struct Row {
        VUMOOCR_PROGRESS fn;
        int stops;
    } rows[] = {{goOn, 0}, {stop, 1}};
    for (const Row& r : rows) {
        calls = 0;
        EXPECT_EQ(callbackTableFigure(r.fn, cell), r.stops);
        EXPECT_EQ(last.kind, 1);
        EXPECT_EQ(last.cell, cell);
        EXPECT_EQ(callbackTextBlock(r.fn, cell), r.stops);
        EXPECT_EQ(last.kind, 2);
        EXPECT_EQ(last.chars, nullptr);
        EXPECT_EQ(callbackText(r.fn, chars, 3), r.stops);
        EXPECT_EQ(last.kind, 0);
        EXPECT_EQ(last.chars, chars);
        EXPECT_EQ(last.count, 3);
        EXPECT_EQ(last.cell, nullptr);
        // Pointer and count go together: if either is empty, the report carries a null pointer and
        // a count of 0.
        EXPECT_EQ(callbackText(r.fn, chars, 0), r.stops);
        EXPECT_EQ(last.chars, nullptr);
        EXPECT_EQ(last.count, 0);
        EXPECT_EQ(callbackText(r.fn, nullptr, 3), r.stops);
        EXPECT_EQ(last.count, 0);
        EXPECT_EQ(calls, 5);
    }
    EXPECT_EQ(callbackTableFigure(nullptr, cell), 0);
    EXPECT_EQ(callbackTextBlock(nullptr, cell), 0);
    EXPECT_EQ(callbackText(nullptr, chars, 3), 0);
}
