// Bitmap text images: planes from every depth, the entries' checks, small-label removal over three
// planes, enlargement of the reduced candidates, a corpus of mutated headers, and the quality of the
// text image against the ink of generated colour pages.
#include "colour/textimage/BitmapTextImage.h"
#include "LabelBoxTestUtil.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "memctl/AllocFailHook.h"
#include "qv/pagegen/ColourPage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A DIB in one block: header, palette, then (for convenience) nothing; the bits live apart.
struct Dib {
    // Header and palette share one block because header() is a cast of its first byte and
    // palette() writes from offset 40. Code that replaces the block, as the corpus test does, has
    // to keep that layout.
    Bytes block;
    Bytes bits;
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(block.data()); }
    // The palette size is the explicit count when one is given. Otherwise it is clrUsed, or the
    // full 1 << depth when clrUsed is 0, and no palette above 8 bits. An 8-bit image with clrUsed
    // 16 gets a block of 40 + 4 * 16 = 104 bytes.
    Dib(int w, int h, int depth, uint32_t clrUsed = 0, int paletteEntries = -1) {
        const int entries =
            paletteEntries >= 0 ? paletteEntries : (depth <= 8 ? (clrUsed ? int(clrUsed) : 1 << depth) : 0);
        block.assign(40 + 4 * size_t(entries), 0);
        BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = WORD(depth);
        hd.biClrUsed = clrUsed;
        std::memcpy(block.data(), &hd, sizeof hd);
        // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, which round up to three
        // words, or 12 bytes. A negative width counts as 0, and the buffer keeps at least 4 bytes
        // so that bits.data() has something to point at.
        const size_t stride = ((size_t(std::max(w, 0)) * depth + 31) / 32) * 4;
        bits.assign(std::max<size_t>(stride * size_t(std::abs(h)), 4), 0);
    }
    size_t stride() { return ((size_t(header()->biWidth) * header()->biBitCount + 31) / 32) * 4; }
    // Palette entries are stored blue, green, red, and the fourth byte keeps the zero it was
    // assigned. The index is not checked, so it must stay below the entry count chosen in the
    // constructor.
    void palette(int i, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* q = block.data() + 40 + 4 * i;
        q[0] = b;
        q[1] = g;
        q[2] = r;
    }
    // Valid for 24-bit images only, since it steps three bytes per pixel. Row y is counted from
    // the start of the buffer, and the planes are expected to come out in that same row order.
    void rgb(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* q = bits.data() + size_t(y) * stride() + 3 * size_t(x);
        q[0] = b;
        q[1] = g;
        q[2] = r;
    }
};

struct Planes {
    int w, h;
    Bytes p[3];
    // The planes start at zero, so a plane that a conversion leaves alone still reads 0
    // afterwards. The palette checks below depend on this.
    Planes(int w_, int h_) : w(w_), h(h_) {
        for (auto& q : p)
            q.assign(size_t(w) * h, 0);
    }
    uint32_t make(Dib& d) {
        uint8_t* ptr[3] = {p[0].data(), p[1].data(), p[2].data()};
        return MakeTextImagePlanes(d.header(), d.bits.data(), ptr);
    }
    int at(int plane, int x, int y) const { return p[plane][size_t(y) * w + x]; }
};

// Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void function.
// The byte count goes out through size, which callers use to allocate the text image; the width
// and height are dropped.
TEXTIMG_PARA paraFor(unsigned dpi, int w, int h, size_t* size) {
    TEXTIMG_PARA p{};
    unsigned W = 0, H = 0, n = 0;
    EXPECT_EQ(vumo_ocr_ExtractTextPara(dpi, w, int(h), &p, &W, &H, &n), 0);
    *size = n;
    return p;
}

// A 24-bit page of dark-blue glyph-like bars on a cream ground.
Dib drawnPage(int w, int h) {
    Dib d(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each 12 x 20 cell holds ink in columns 3 to 8 and rows 5 to 14, cut down to a stem
            // of columns 3 and 4 and a top bar of rows 5 and 6. That makes 20 + 12 - 4 = 28 ink
            // pixels per full cell.
            const bool ink =
                y % 20 >= 5 && y % 20 < 15 && x % 12 >= 3 && x % 12 < 9 && (x % 12 < 5 || y % 20 < 7);
            if (ink)
                d.rgb(x, y, 20, 30, 120);
            else
                d.rgb(x, y, 250, 245, 225);
        }
    return d;
}

} // namespace

TEST(BitmapTextImage, PlanesOfEveryDepth) {
    Dib c(3, 2, 24);
    c.rgb(0, 0, 10, 200, 250);
    c.rgb(2, 1, 255, 0, 0);
    c.rgb(1, 1, 0, 255, 255);
    Planes p(3, 2);
    ASSERT_EQ(p.make(c), 0u);
    // The colour (10, 200, 250) tells the three planes apart. Plane 0 is a weighted grey, about
    // 2.99 + 117.4 + 28.5 = 148.9. Plane 1 fits half of red minus blue plus 128, so -120 + 128 =
    // 8. Plane 2 fits half of green minus blue, so -25 + 128 = 103.
    EXPECT_EQ(p.at(0, 0, 0), 149);
    EXPECT_EQ(p.at(1, 0, 0), 8);
    EXPECT_EQ(p.at(2, 0, 0), 103);
    EXPECT_EQ(p.at(1, 2, 1), 255); // 255 / 2 + 128
    EXPECT_EQ(p.at(1, 1, 1), 1);   // -255 / 2 + 128, truncated toward zero
    EXPECT_EQ(p.at(2, 1, 1), 128);

    // Sixteen palette entries in an 8-bit image: the other indices read 255; no colour planes.
    Dib pal(256, 1, 8, 16);
    for (int i = 0; i < 16; ++i)
        pal.palette(i, uint8_t(i * 10), uint8_t(i * 10), uint8_t(i * 10));
    for (int x = 0; x < 256; ++x)
        pal.bits[size_t(x)] = uint8_t(x);
    Planes q(256, 1);
    q.p[1].assign(256, 0);
    ASSERT_EQ(q.make(pal), 0u);
    for (int x = 0; x < 256; ++x) {
        // For a grey entry the weights add up to 1024, so the rounding shift gives the value back:
        // index 7 has grey 70, and (71680 + 512) >> 10 is 70 again. From index 16 on, the pixel
        // lies beyond clrUsed and reads 255.
        EXPECT_EQ(q.at(0, x, 0), x < 16 ? (1024 * x * 10 + 512) >> 10 : 255) << x;
        EXPECT_EQ(q.at(1, x, 0) | q.at(2, x, 0), 0);
    }
    // One and four bits: the index per pixel, most significant first.
    Dib one(10, 1, 1), four(3, 1, 4);
    one.palette(0, 0, 0, 0);
    one.palette(1, 255, 255, 255);
    // 0x81 sets pixels 0 and 7. The 0x40 in the second byte sets pixel 9, which shows that the bit
    // order starts afresh in each byte.
    one.bits[0] = 0x81;
    one.bits[1] = 0x40;
    Planes o(10, 1);
    ASSERT_EQ(o.make(one), 0u);
    EXPECT_EQ(o.at(0, 0, 0), 255);
    EXPECT_EQ(o.at(0, 1, 0), 0);
    EXPECT_EQ(o.at(0, 7, 0), 255);
    EXPECT_EQ(o.at(0, 9, 0), 255);
    for (int i = 0; i < 16; ++i)
        four.palette(i, uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17));
    // The high nibble comes first: 0x1F holds indices 1 and 15 and 0x20 starts with index 2, hence
    // the greys 17, 255 and 34.
    four.bits[0] = 0x1F;
    four.bits[1] = 0x20;
    Planes f(3, 1);
    ASSERT_EQ(f.make(four), 0u);
    EXPECT_EQ(f.at(0, 0, 0), 17);
    EXPECT_EQ(f.at(0, 1, 0), 255);
    EXPECT_EQ(f.at(0, 2, 0), 34);
}

TEST(BitmapTextImage, RefusedInputAndDepths) {
    size_t size = 0;
    const TEXTIMG_PARA para = paraFor(200, 20, 10, &size);
    Bytes out(size, 0xFF);
    Dib d(20, 10, 24);
    // A missing header counts as a bad argument, while missing bits or a missing output buffer
    // share a separate null code.
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(nullptr, d.bits.data(), 0, out.data(), para),
              VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(d.header(), nullptr, 0, out.data(), para), VUMOOCR_ERR_TEXTIMG_NULL);
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(d.header(), d.bits.data(), 0, nullptr, para),
              VUMOOCR_ERR_TEXTIMG_NULL);
    // The recognition check is reachable from here: a flat page has no candidate to read.
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(d.header(), d.bits.data(), 1, out.data(), para), 0u);
    TEXTIMG_PARA bad = para;
    // The corpus test below draws its expand values from 1 to 3; 4 has to be turned away.
    bad.expand = 4;
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(d.header(), d.bits.data(), 0, out.data(), bad),
              VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    for (int depth : {16, 32}) {
        SCOPED_TRACE(depth);
        Dib x(20, 10, depth);
        // The output is filled with 0xFF first so that the zero count proves the call cleared it.
        // An unsupported depth therefore returns an error and still leaves a white image behind.
        std::fill(out.begin(), out.end(), 0xFF);
        EXPECT_EQ(vumo_ocr_BitmapToTextImg(x.header(), x.bits.data(), 0, out.data(), para),
                  VUMOOCR_ERR_TEXTIMG_DEPTH);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), long(out.size()));
        // With the grey route flag the same bitmap fails with a different code, so the error for a
        // depth depends on the route taken.
        EXPECT_EQ(
            vumo_ocr_BitmapToTextImg(x.header(), x.bits.data(), VUMOOCR_TEXTIMG_GREY_ROUTE, out.data(), para),
            14u);
    }
    // One entry more than the depth can index is refused: 17 for 4 bits here and 257 for 8 bits
    // below. Dib allocates as many entries as clrUsed says, so the refusal is about the count and
    // not about a short block.
    Dib big(20, 10, 4, 17);
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(big.header(), big.bits.data(), 0, out.data(), para),
              VUMOOCR_ERR_TEXTIMG_ARGUMENT);
    Dib huge(20, 10, 8, 257);
    EXPECT_EQ(vumo_ocr_BitmapToTextImg(huge.header(), huge.bits.data(), 0, out.data(), para),
              VUMOOCR_ERR_TEXTIMG_ARGUMENT);
}

TEST(BitmapTextImage, FlatPageGivesAWhiteImage) {
    for (int depth : {1, 8, 24}) {
        SCOPED_TRACE(depth);
        size_t size = 0;
        const TEXTIMG_PARA para = paraFor(150, 64, 40, &size);
        Dib d(64, 40, depth);
        // Bytes of 0xFF give the same value to each pixel at these three depths, so the page has
        // no edge. Only the 1-bit palette needs its white entry set; the 8-bit palette stays zero,
        // which makes that page flat without being white.
        std::fill(d.bits.begin(), d.bits.end(), 0xFF);
        if (depth == 1) d.palette(1, 255, 255, 255);
        // The 0xAA fill makes untouched output visible, as a clear bit means white and the whole
        // image has to come back as zero bytes.
        Bytes out(size, 0xAA);
        ASSERT_EQ(BitmapToTextImg(d.header(), d.bits.data(), nullptr, 0, out.data(), 1, para, 1), 0u);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), long(size));
        std::fill(out.begin(), out.end(), 0xAA);
        ASSERT_EQ(BitmapToTextImg2(d.header(), d.bits.data(), 0, out.data(), 1, 0, para, 1), 0u);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), long(size));
    }
}

TEST(BitmapTextImage, SmallLabelRemovalOverThreePlanes) {
    const int w = 16, h = 14;
    const int stride = (w + 7) / 8;
    Bytes bits(size_t(stride) * h, 0);
    auto set = [&](int x, int y) { bits[size_t(y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8)); };
    auto at = [&](const uint8_t* b, int x, int y) {
        return (b[size_t(y) * stride + x / 8] & (0x80 >> (x % 8))) != 0;
    };
    set(14, 1); // one pixel
    int black = 0;
    // 33 positions in the 10 x 10 square satisfy the modulus, and the counter stops at 30. The
    // label thus has a known ink count spread over its whole box.
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            if ((x + y) % 3 == 0 && black < 30) set(x, y), ++black;
    ASSERT_EQ(black, 30);
    Bytes p0(size_t(w) * h, 100), p1(size_t(w) * h, 100), p2(size_t(w) * h, 100);
    p0[size_t(5) * w + 5] = 160; // ranges 60, 20 and 5 inside the 10 x 10 label
    p1[size_t(6) * w + 6] = 120;
    p2[size_t(7) * w + 7] = 105;
    // The widest range among the three planes decides, here 60 from plane 0. A limit of 60 removes
    // the label and 59 keeps it, so the range must exceed the limit. At 50 the label also stays,
    // although planes 1 and 2 only reach 20 and 5.
    struct Row {
        int rangeLimit;
        bool kept;
    } rows[] = {{70, false}, {60, false}, {59, true}, {50, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rangeLimit);
        // The labels are rebuilt for each limit because the call writes its result into them:
        // value becomes 0 for a dropped label and the new number for a kept one.
        LB labels[] = {glyphtest::labelBox(14, 1, 14, 1), glyphtest::labelBox(2, 2, 11, 11)};
        uint8_t* out = nullptr;
        LB* kept = nullptr;
        // Starts at 9 so that a count of 0 has to come from the call.
        uint16_t n = 9;
        ASSERT_EQ(rmsmllblF03(p0.data(), p1.data(), p2.data(), bits.data(), w, h, labels, 2, 100,
                              r.rangeLimit, &out, &kept, &n, 0),
                  0);
        EXPECT_TRUE(at(out, 14, 1)); // the pixel stays, its label goes
        EXPECT_EQ(labels[0].value, 0u);
        EXPECT_EQ(n, r.kept ? 1 : 0);
        EXPECT_EQ(labels[1].value, r.kept ? 1u : 0u);
        int left = 0;
        for (int y = 2; y < 12; ++y)
            for (int x = 2; x < 12; ++x)
                left += at(out, x, y);
        EXPECT_EQ(left, r.kept ? 30 : 0);
        if (r.kept) {
            EXPECT_EQ(kept[0].number, 1);
            EXPECT_EQ(kept[0].xs, 2);
        }
        // Both results are allocated by the call and belong to the caller, also when no label was
        // kept.
        GR_FREE(out);
        GR_FREE(kept);
    }
}

TEST(BitmapTextImage, ReducedCandidatesComeBackToFullSize) {
    // Odd width: the reduced width is (W + 1) / 2 and the enlarged labels stop at W - 1.
    const int w = 9, h = 7, sw = 5;
    LB labels[] = {glyphtest::labelBox(4, 3, 4, 3), glyphtest::labelBox(0, 0, 1, 1)};
    // Each end coordinate becomes 2 * v + 1 and is then limited to the image. For the first label
    // xe would be 9 and ye 7, and they stop at 8 and 6; the second label ends at 3 with no limit
    // needed.
    ExpandEdgeLabel(labels, 2, w, h, 2);
    EXPECT_EQ(labels[0].xs, 8);
    EXPECT_EQ(labels[0].xe, 8);
    EXPECT_EQ(labels[0].ys, 6);
    EXPECT_EQ(labels[0].ye, 6);
    EXPECT_EQ(labels[1].xe, 3);
    EXPECT_EQ(labels[1].ye, 3);
    // The image must come from the GR allocator: ExpandEdgeImage takes the address of the pointer,
    // and what it holds afterwards is the full-size image, freed below with GR_FREE. The four
    // bytes are four reduced rows of one byte each.
    auto* small = static_cast<uint8_t*>(GR_CALLOC(4, 1));
    small[0] = 0x88; // (0, 0) and (4, 0)
    small[3] = 0x40; // (1, 3)
    ASSERT_EQ(ExpandEdgeImage(&small, sw, 2, w, h), 0);
    // From here on the pointer is read with the stride of the full width, 2 bytes, not the single
    // byte of the reduced row.
    const int stride = (w + 7) / 8;
    auto at = [&](int x, int y) { return (small[y * stride + x / 8] & (0x80 >> (x % 8))) != 0; };
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += at(x, y);
    EXPECT_EQ(n, 4 + 2 + 2); // (0..1, 0..1), (8, 0..1), (2..3, 6)
    EXPECT_TRUE(at(1, 1) && at(8, 1) && at(3, 6) && !at(7, 0));
    GR_FREE(small);

    // The whole entry with reduction 2 on an odd-width page finds the same text.
    const Dib d0 = drawnPage(301, 120);
    Dib d = d0;
    size_t size = 0;
    const TEXTIMG_PARA para = paraFor(200, 301, 120, &size);
    Bytes full(size), reduced(size);
    ASSERT_EQ(BitmapToTextImg(d.header(), d.bits.data(), nullptr, 0, full.data(), 1, para, 1), 0u);
    ASSERT_EQ(BitmapToTextImg(d.header(), d.bits.data(), nullptr, 0, reduced.data(), 2, para, 2), 0u);
    // The overlap is compared with both totals. Against the full image alone, an all-black reduced
    // result would pass; against the reduced one alone, a nearly empty result would. The floor of
    // 1000 keeps two blank images from agreeing.
    long a = 0, b = 0, both = 0;
    for (size_t i = 0; i < size; ++i) {
        a += __builtin_popcount(full[i]);
        b += __builtin_popcount(reduced[i]);
        both += __builtin_popcount(full[i] & reduced[i]);
    }
    EXPECT_GT(a, 1000);
    EXPECT_GE(both, a * 9 / 10);
    EXPECT_GE(both, b * 9 / 10);
}

TEST(BitmapTextImage, MergedImages) {
    const Bytes a = {0xF0, 0x01}, b = {0x0C, 0x10}, c = {0x03, 0x80}, d = {0xFF, 0x00};
    uint8_t* out = nullptr;
    // Three images are joined by OR: 0x01 | 0x10 | 0x80 is 0x91. Nine pixels need only one bit of
    // the second byte, yet the other bits come through as well, so whole bytes are merged.
    ASSERT_EQ(mergepbm3(a.data(), b.data(), c.data(), 9, 1, &out), 0);
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x91);
    GR_FREE(out);
    // Both expected bytes fit (~a & (b | c)) ^ d. In the second byte 0xFE & 0x90 is 0x90, and the
    // zero from d leaves it unchanged.
    ASSERT_EQ(mergepbm4(a.data(), b.data(), c.data(), d.data(), 9, 1, &out), 0);
    EXPECT_EQ(out[0], 0xF0); // (0x0F & 0x0F) ^ 0xFF
    EXPECT_EQ(out[1], 0x90);
    GR_FREE(out);
}

TEST(BitmapTextImage, MemoryFailuresAreReported) {
    Dib d = drawnPage(90, 60);
    size_t size = 0;
    const TEXTIMG_PARA para = paraFor(200, 90, 60, &size);
    Bytes out(size);
    for (unsigned flags : {0u, 0x80u | 0x10u, unsigned(VUMOOCR_TEXTIMG_GREY_ROUTE)})
        for (int reduction : {1, 2}) {
            SCOPED_TRACE(testing::Message() << flags << " " << reduction);
            // This first run is armed with a count far too high to be reached, so it succeeds and
            // only measures how many allocations the settings need. The loop then fails each of
            // them in turn, which relies on the run making the same allocations again.
            glyphread::memctl::failNthAllocation(1 << 30);
            ASSERT_EQ(
                BitmapToTextImg(d.header(), d.bits.data(), nullptr, flags, out.data(), reduction, para, 1),
                0u);
            const int64_t n = glyphread::memctl::allocationsSinceArmed();
            glyphread::memctl::failNthAllocation(0);
            for (int64_t i = 1; i <= n; ++i) {
                glyphread::memctl::failNthAllocation(i);
                const uint32_t r = BitmapToTextImg(d.header(), d.bits.data(), nullptr, flags, out.data(),
                                                   reduction, para, 1);
                // Disarmed before the result is checked, so that a failure still pending cannot
                // strike outside the call under test.
                glyphread::memctl::failNthAllocation(0);
                EXPECT_NE(r, 0u) << i;
            }
        }
}

// Header fields mutated one at a time, and a few together, over bits sized for what the header says:
// every bitmap entry answers, none reads or writes outside its buffers (checked by the sanitizer build).
TEST(BitmapTextImage, MutatedHeaderCorpus) {
    // The fixed seed makes a failing round repeatable. Adding or moving a draw changes the headers
    // of the rounds that follow.
    std::mt19937 rng(7);
    const int32_t sizes[] = {0, 1, 2, 3, 7, 33, -1, -5, 70000, INT32_MIN};
    const WORD depths[] = {0, 1, 2, 4, 8, 15, 16, 24, 32, 64};
    const uint32_t used[] = {0, 1, 2, 15, 16, 17, 255, 256, 257, 0xFFFFFFFFu};
    int answered = 0;
    for (int round = 0; round < 300; ++round) {
        // One round in three draws its width from the awkward sizes and one its height; the third
        // kind keeps both ordinary and varies only depth and palette count.
        const int32_t w = round % 3 == 0 ? sizes[rng() % 10] : int32_t(1 + rng() % 40);
        const int32_t h = round % 3 == 1 ? sizes[rng() % 10] : int32_t(1 + rng() % 30);
        const WORD depth = depths[rng() % 10];
        const uint32_t clr = used[rng() % 10];
        // INT32_MIN has no positive counterpart in 32 bits. It is given height 0 here, so its bits
        // are a single byte and the entries have to refuse the header before reading pixels.
        const int64_t absH = h == INT32_MIN ? 0 : std::abs(int64_t(h));
        const int64_t stride = ((int64_t(std::max(w, 0)) * depth + 31) / 32) * 4;
        if (w > 4096 || absH > 4096) continue; // refused by size before the bits are read
        // Palette depths get 256 entries whatever clrUsed claims, so an index taken from the
        // random bits stays inside the block. For counts such as 257 or 0xFFFFFFFF the entries
        // must not trust the header.
        const int entries = depth <= 8 ? 256 : 0;
        Dib d(1, 1, 8);
        d.block.assign(40 + 4 * size_t(entries), 0x5A);
        BITMAPINFOHEADER hd{};
        hd.biSize = 40;
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = depth;
        hd.biClrUsed = clr;
        std::memcpy(d.block.data(), &hd, sizeof hd);
        Bytes bits(size_t(std::max<int64_t>(stride * absH, 1)));
        for (auto& v : bits)
            v = uint8_t(rng());
        const int fw = std::max(w, 1), fh = int(std::max<int64_t>(absH, 1));
        // Sized for the largest expand drawn below, 3. A 40 x 30 page gives (3 * 39 + 32) / 32 = 4
        // words, or 16 bytes, for each of 3 * 29 + 1 = 88 rows, 1408 bytes in total.
        const size_t out = size_t((3 * (fw - 1) + 32) / 32) * 4 * size_t(3 * (fh - 1) + 1);
        Bytes text(out);
        TEXTIMG_PARA para{int32_t(1 + rng() % 3), 1.0, -0.1};
        // The mask clears bit 0, the flag that asks for the recognition check, so the corpus runs
        // without it.
        const unsigned flags = unsigned(rng() & 0x1FE);
        (void)vumo_ocr_BitmapToTextImg(d.header(), bits.data(), int(flags), text.data(), para);
        // Grey rows are padded to 32 bytes: a width of 33 takes 64.
        Bytes grey(size_t(fh) * ((size_t(fw) + 31) & ~size_t{31}));
        (void)vumo_ocr_BitmapToGrayImg(d.header(), bits.data(), grey.data());
        GRAYBIN_PARA bin{};
        unsigned bw = 0, bh = 0, bsize = 0;
        if (vumo_ocr_GrayToBinImgPara(150 + 50 * (rng() % 4), fw, unsigned(fh), &bin, &bw, &bh, &bsize) ==
            0) {
            Bytes binary(bsize);
            (void)vumo_ocr_BitmapToBinImg(d.header(), bits.data(), binary.data(), bin);
        }
        ++answered;
    }
    // Guards against a corpus that skips most of its rounds and then passes without having tested
    // much.
    EXPECT_GT(answered, 150);
}

// The foreground F-measure of the text image, sampled at the source pixels, against the ink mask.
TEST(BitmapTextImage, ColourPagesMatchTheirInk) {
    using qv::pagegen::ColourPageLayout;
    struct Row {
        const char* name;
        qv::pagegen::Rgb ink, ground;
        double blur;
        int noise;
        double least; // smallest F-measure accepted
    } rows[] = {
        {"black on white", {0, 0, 0}, {255, 255, 255}, 0.0, 0, 0.95},
        {"red on white", {200, 20, 20}, {255, 255, 255}, 0.0, 4, 0.95},
        {"blue on cream", {20, 40, 170}, {250, 240, 210}, 0.0, 6, 0.95},
        {"green on pink tint", {10, 120, 40}, {250, 215, 220}, 0.0, 3, 0.95},
        {"white on dark blue", {250, 250, 250}, {20, 30, 110}, 0.0, 3, 0.95},
        {"yellow on black", {240, 220, 40}, {10, 10, 10}, 0.0, 0, 0.95},
        // Blurred strokes and low contrast: the ink mask's edge is less certain.
        {"blurred blue on cream", {20, 40, 170}, {250, 240, 210}, 0.6, 6, 0.92},
        {"blurred yellow on black", {240, 220, 40}, {10, 10, 10}, 0.5, 0, 0.92},
        {"low-contrast grey", {120, 120, 120}, {180, 180, 180}, 0.0, 2, 0.92},
    };
    for (int dpi : {150, 200, 300})
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << " at " << dpi);
            ColourPageLayout layout;
            layout.dpi = dpi;
            // The page is 3 by 1.5 inches at each resolution, for instance 600 x 300 pixels at 200
            // dpi.
            layout.widthPx = dpi * 3;
            layout.heightPx = dpi * 3 / 2;
            layout.ink = r.ink;
            layout.ground = r.ground;
            layout.blurSigma = r.blur;
            layout.noise = r.noise;
            std::string err;
            const auto page = qv::pagegen::renderColourPage(layout, &err);
            ASSERT_TRUE(page) << err;
            ASSERT_GT(page->inkPixels(), 1000);
            Dib d(page->width, page->height, 24);
            d.bits = qv::pagegen::dib24Rows(*page);
            size_t size = 0;
            const TEXTIMG_PARA para = paraFor(unsigned(dpi), page->width, page->height, &size);
            Bytes out(size);
            ASSERT_EQ(vumo_ocr_BitmapToTextImg(d.header(), d.bits.data(), 0, out.data(), para), 0u);
            const int f = para.expand;
            // The byte count covers f * (height - 1) + 1 rows, so dividing by that gives the row
            // stride. With f = 2 and 300 source rows there are 599 output rows.
            const size_t stride = size / size_t(f * (page->height - 1) + 1);
            long tp = 0, fp = 0, fn = 0;
            for (int y = 0; y < page->height; ++y)
                for (int x = 0; x < page->width; ++x) {
                    // Source pixel (x, y) lands on (f * x, f * y). The output pixels between those
                    // points are not scored.
                    const int X = f * x, Y = f * y;
                    const bool set = out[size_t(Y) * stride + X / 8] & (0x80 >> (X % 8));
                    const bool ink = page->mask[size_t(y) * page->width + x];
                    tp += set && ink;
                    fp += set && !ink;
                    fn += !set && ink;
                }
            // With 900 hits, 50 false and 50 missed pixels this is 1800 / 1900 = 0.947, which
            // passes the blurred rows' 0.92 but not 0.95. Blank paper found as blank does not
            // enter the measure.
            const double fm = 2.0 * tp / double(2 * tp + fp + fn);
            RecordProperty(std::string(r.name) + " " + std::to_string(dpi), std::to_string(fm));
            std::printf("%-24s %3d dpi  F %.4f\n", r.name, dpi, fm);
            EXPECT_GE(fm, r.least) << "tp " << tp << " fp " << fp << " fn " << fn;
        }
}

// The second form: border painting and the edge mask with stroke emphasis (the criterion mode) on a
// drawn page, the background test switched off by its library switch.
TEST(BitmapTextImage, SecondFormOnADrawnPage) {
    Dib d = drawnPage(200, 120);
    size_t size = 0;
    const TEXTIMG_PARA para = paraFor(200, 200, 120, &size);
    Bytes first(size), second(size);
    ASSERT_EQ(BitmapToTextImg(d.header(), d.bits.data(), nullptr, 0, first.data(), 1, para, 1), 0u);
    // Only the number of set bits is compared between the two forms, not their positions, so the
    // check catches lost text but not misplaced text.
    auto bitsOf = [](const Bytes& t) {
        long n = 0;
        for (uint8_t v : t)
            n += __builtin_popcount(v);
        return n;
    };
    for (int edgeMask : {0, 1})
        for (int paint : {0, 1}) {
            SCOPED_TRACE(testing::Message() << edgeMask << " " << paint);
            ASSERT_EQ(BitmapToTextImg2(d.header(), d.bits.data(), 0, second.data(), edgeMask, 0, para, paint),
                      0u);
            EXPECT_GT(bitsOf(second), bitsOf(first) / 2);
        }
    // The switch is a global and holds for each later call until it is set back to 0.
    g_tb_off_background_distinction = 1;
    ASSERT_EQ(BitmapToTextImg2(d.header(), d.bits.data(), 0, second.data(), 0, 0, para, 0), 0u);
    g_tb_off_background_distinction = 0;
    EXPECT_GT(bitsOf(second), bitsOf(first) / 2);
}
