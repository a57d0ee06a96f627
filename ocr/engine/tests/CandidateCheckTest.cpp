// Character candidates by recognition, with a scripted recogniser in place of the engine's area
// text recognition: shape-like characters, accepted distances, large components, boxes around
// characters and components inside a character.
#include "colour/textimage/CandidateCheck.h"
#include "LabelBoxTestUtil.h"
#include "colour/textimage/BitmapTextImage.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Code of one character in the recogniser's code: its CP932 bytes, two-byte codes as lead * 256 + trail.
uint16_t sjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    EXPECT_NE(cd, iconv_t(-1));
    char in[16] = {}, out[16] = {};
    std::copy(utf8.begin(), utf8.end(), in);
    char *ip = in, *op = out;
    size_t il = utf8.size(), ol = sizeof out;
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    iconv_close(cd);
    const size_t n = sizeof out - ol;
    return n == 1 ? uint8_t(out[0]) : uint16_t(uint8_t(out[0]) * 256 + uint8_t(out[1]));
}

// What the scripted recogniser reads, by the size of the component's image.
struct Script {
    std::map<std::pair<int, int>, std::vector<VUMOOCR_CAND>> reads;
    std::vector<std::pair<int, int>> asked;
    std::vector<VUMOOCR_CAND> pending;
};
Script* script = nullptr;

uint32_t recognise(const VUMOOCR_IMAGE* image, uint32_t option, uint16_t* count) {
    EXPECT_EQ(option, 0x1ffffu);
    EXPECT_EQ(image->area.left, 0);
    const std::pair<int, int> size{image->area.right + 1, image->area.bottom + 1};
    EXPECT_EQ(image->rowBytes, (size.first + 7) / 8);
    script->asked.push_back(size);
    const auto it = script->reads.find(size);
    if (it == script->reads.end()) return 1; // nothing readable
    script->pending = it->second;
    *count = uint16_t(script->pending.size());
    return 0;
}

uint32_t fetch(VUMOOCR_CHAR* chars, uint16_t count) {
    for (int i = 0; i < count; ++i)
        chars[i].cand[0] = script->pending[size_t(i)];
    return 0;
}

const CandidateRecogniser kScripted{recognise, fetch};

struct Bound {
    Script s;
    Bound() {
        script = &s;
        bindCandidateRecogniser(&kScripted);
    }
    ~Bound() {
        bindCandidateRecogniser(nullptr);
        script = nullptr;
    }
    int timesAsked(int w, int h) const {
        return int(std::count(s.asked.begin(), s.asked.end(), std::pair{w, h}));
    }
};

// A grey page with a dark outline for every box (so each binarises to something).
struct Page {
    int w, h;
    Bytes grey, edge;
    Page(int w_, int h_, const std::vector<LB>& boxes) : w(w_), h(h_), grey(size_t(w_) * h_, 220) {
        edge.assign(size_t((w + 7) / 8) * h, 0);
        for (const LB& b : boxes)
            for (int y = b.ys; y <= b.ye; ++y)
                for (int x = b.xs; x <= b.xe; ++x)
                    if (x == b.xs || x == b.xe || y == b.ys || y == b.ye) {
                        grey[size_t(y) * w + x] = 30;
                        edge[size_t(y) * ((w + 7) / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
                    }
    }
};

std::pair<int, int> sizeOf(const LB& l) {
    return {l.xe - l.xs + 1, l.ye - l.ys + 1};
}

} // namespace

TEST(CandidateCheck, ShapeLikeCharacters) {
    EXPECT_EQ(sjis("口"), 0x8CFB);
    struct Row {
        const char* text;
        int shape;
    } rows[] = {{"口", 1}, {"□", 1},  {"一", 1}, {"ー", 1}, {"１", 1}, {"A", 1}, {"I", 1}, {"C", 0},
                {"語", 0}, {"あ", 0}, {"亘", 1}, {"ｱ", 0},  {"ﾄ", 1},  {"Ⅱ", 1}, {"Ⅳ", 0}, {"路", 1}};
    for (const Row& r : rows)
        EXPECT_EQ(isShapeLikeCharacter(sjis(r.text)), r.shape) << r.text;
    EXPECT_EQ(isShapeLikeCharacter(0xC4DE), 1); // a half-width kana with its voicing mark
    EXPECT_EQ(isShapeLikeCharacter(0xC4DF), 0);
}

TEST(CandidateCheck, AcceptedDistancesAndRealCharacters) {
    Bound b;
    const LB l = glyphtest::labelBox(2, 2, 21, 17);
    Page p(30, 24, {l});
    const auto size = sizeOf(l);
    struct Row {
        std::vector<VUMOOCR_CAND> reads;
        int hasReal, nChars;
    } rows[] = {
        {{{sjis("語"), 1}, {sjis("語"), 1001}}, 0, 0}, // distance 1 and above 1000 are ignored
        {{{sjis("語"), 2}, {sjis("口"), 1000}}, 1, 2},
        {{{sjis("口"), 40}}, 0, 1}, // a shape-like character is not a real one
        {{}, 0, 0},
    };
    for (const Row& r : rows) {
        b.s.reads[size] = r.reads;
        int hasReal = -1, nChars = -1;
        ASSERT_EQ(check_text(p.grey.data(), p.w, p.h, &l, 1, &hasReal, 0.75, 1.0, -0.1, &nChars), 0);
        EXPECT_EQ(hasReal, r.hasReal);
        EXPECT_EQ(nChars, r.nChars);
        ASSERT_EQ(check_textF03(p.grey.data(), p.grey.data(), p.grey.data(), p.w, p.h, &l, 0.75, 1.0, -0.1, 1,
                                &hasReal, &nChars, nullptr),
                  0);
        EXPECT_EQ(hasReal, r.hasReal);
        EXPECT_EQ(nChars, r.nChars);
    }
    b.s.reads.clear(); // recognition fails: no character, no error
    int hasReal = -1, nChars = -1;
    ASSERT_EQ(check_text(p.grey.data(), p.w, p.h, &l, 1, &hasReal, 0.75, 1.0, -0.1, &nChars), 0);
    EXPECT_EQ(hasReal + nChars, 0);
}

// Flat form: a box around two characters goes, the characters stay; a box around 口 stays; 301 wide is
// dropped without being read, 300 wide is read.
TEST(CandidateCheck, FlatCheckDropsBoxesAndLargeComponents) {
    Bound b;
    const LB box1 = glyphtest::labelBox(5, 5, 60, 40), a = glyphtest::labelBox(10, 10, 25, 35),
             c = glyphtest::labelBox(30, 10, 46, 35);
    const LB box2 = glyphtest::labelBox(70, 5, 110, 40), square = glyphtest::labelBox(78, 10, 102, 35);
    const LB wide = glyphtest::labelBox(5, 50, 305, 59), wide300 = glyphtest::labelBox(5, 62, 304, 71);
    std::vector<LB> labels = {box1, a, c, box2, square, wide, wide300};
    Page p(320, 80, labels);
    b.s.reads[sizeOf(a)] = {{sjis("語"), 50}};
    b.s.reads[sizeOf(c)] = {{sjis("語"), 60}};
    b.s.reads[sizeOf(box1)] = {{sjis("語"), 500}, {sjis("口"), 600}};
    b.s.reads[sizeOf(square)] = {{sjis("口"), 30}};
    uint8_t* bits = nullptr;
    LB* kept = nullptr;
    uint16_t n = 0;
    ASSERT_EQ(excharlbl(p.grey.data(), p.edge.data(), p.w, p.h, labels.data(), int(labels.size()), 0.75, 1.0,
                        -0.1, 1, &bits, &kept, &n),
              0);
    const uint32_t expected[] = {102, 100, 100, 100, 100, 102, 100};
    for (size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].value, expected[i]) << i;
    EXPECT_EQ(b.timesAsked(301, 10), 0);
    EXPECT_EQ(b.timesAsked(300, 10), 1);
    EXPECT_EQ(b.timesAsked(sizeOf(a).first, sizeOf(a).second), 1); // each component read once
    ASSERT_EQ(n, 5);
    EXPECT_EQ(kept[0].xs, a.xs);
    EXPECT_EQ(kept[0].number, 1);
    EXPECT_EQ(kept[4].number, 5);
    const int stride = (p.w + 7) / 8;
    auto at = [&](int x, int y) { return (bits[y * stride + x / 8] & (0x80 >> (x % 8))) != 0; };
    EXPECT_TRUE(at(10, 10));
    EXPECT_FALSE(at(5, 5)); // the dropped box's edge pixels are not kept
    EXPECT_TRUE(at(70, 5));
    GR_FREE(bits);
    GR_FREE(kept);
}

// Hierarchical form: inside a single real character the contents end in 105; a box around two
// characters goes once one of them reads as a real character, and the other, now top-level and alone,
// is kept unread; lone components are kept unread.
TEST(CandidateCheck, HierarchicalCheckFollowsTheInclusions) {
    Bound b;
    const LB ch = glyphtest::labelBox(5, 5, 40, 40), dot = glyphtest::labelBox(15, 15, 22, 22);
    const LB frame = glyphtest::labelBox(50, 5, 120, 45), a = glyphtest::labelBox(55, 10, 80, 40),
             c = glyphtest::labelBox(85, 10, 115, 40);
    const LB lone = glyphtest::labelBox(130, 5, 150, 30), huge = glyphtest::labelBox(2, 50, 305, 60);
    std::vector<LB> labels = {ch, dot, frame, a, c, lone, huge};
    Page p(320, 70, labels);
    b.s.reads[sizeOf(ch)] = {{sjis("語"), 40}};
    b.s.reads[sizeOf(frame)] = {{sjis("語"), 300}, {sjis("語"), 300}};
    b.s.reads[sizeOf(a)] = {{sjis("語"), 40}};
    b.s.reads[sizeOf(c)] = {{sjis("口"), 40}};
    uint8_t* bits = nullptr;
    LB* kept = nullptr;
    uint16_t n = 0;
    ASSERT_EQ(excharlblF03(p.grey.data(), p.grey.data(), p.grey.data(), p.edge.data(), p.w, p.h, 0.75, 1.0,
                           -0.1, labels.data(), int(labels.size()), 1, &bits, &kept, &n),
              0);
    ASSERT_EQ(n, 5); // the huge one is left out at once, the frame is dropped
    const uint32_t states[] = {101, 105, 101, 104, 104};
    const LB* expect[] = {&ch, &dot, &a, &c, &lone};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(kept[i].xs, expect[i]->xs) << i;
        EXPECT_EQ(kept[i].value, states[i]) << i;
    }
    EXPECT_EQ(b.timesAsked(sizeOf(dot).first, sizeOf(dot).second), 0);
    EXPECT_EQ(b.timesAsked(sizeOf(lone).first, sizeOf(lone).second), 0);
    EXPECT_EQ(b.timesAsked(sizeOf(a).first, sizeOf(a).second), 1);
    EXPECT_EQ(b.timesAsked(sizeOf(c).first, sizeOf(c).second), 0);
    GR_FREE(bits);
    GR_FREE(kept);
}

// Flag 0x01 of the grey entry: candidates by recognition; with the engine not started nothing reads and
// the components stay.
TEST(CandidateCheck, GreyEntryChoosesCandidatesByRecognition) {
    const int w = 120, h = 60;
    Bytes grey(size_t(w) * h, 230);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 100; ++x)
            if (x % 15 < 3 || y % 15 < 2) grey[size_t(y) * w + x] = 20;
    TEXTIMG_PARA para{};
    unsigned W = 0, H = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(200, w, h, &para, &W, &H, &size), 0);
    Bytes text(size);
    auto setBits = [&] {
        long n = 0;
        for (uint8_t v : text)
            n += __builtin_popcount(v);
        return n;
    };
    ASSERT_EQ(vumo_ocr_GrayToTextImg(grey.data(), w, h, VUMOOCR_TEXTIMG_RECOG_CHECK, text.data(), para), 0u);
    EXPECT_GT(setBits(), 500);
    Bound b;
    ASSERT_EQ(vumo_ocr_GrayToTextImg(grey.data(), w, h, VUMOOCR_TEXTIMG_RECOG_CHECK, text.data(), para), 0u);
    EXPECT_FALSE(b.s.asked.empty());
    long set = 0;
    for (uint8_t v : text)
        set += __builtin_popcount(v);
    EXPECT_GT(set, 500); // nothing read: every component under 300 stays
}

// Flag 0x01 of the bitmap entries goes through the hierarchical check on the planes.
TEST(CandidateCheck, BitmapEntriesChooseCandidatesByRecognition) {
    const int w = 120, h = 60;
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t{3};
    Bytes bits(stride * h, 230);
    // A frame around separate bars: the frame has contents, so it is read.
    for (int y = 4; y < 56; ++y)
        for (int x = 4; x < 116; ++x) {
            const bool frame = x < 6 || x >= 114 || y < 6 || y >= 54;
            const bool bar = y >= 14 && y < 46 && x >= 12 && x < 108 && x % 12 < 3;
            if (frame || bar)
                for (int c = 0; c < 3; ++c)
                    bits[size_t(y) * stride + 3 * size_t(x) + c] = uint8_t(20 + 30 * c);
        }
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biBitCount = 24;
    TEXTIMG_PARA para{};
    unsigned W = 0, H = 0, size = 0;
    ASSERT_EQ(vumo_ocr_ExtractTextPara(200, w, h, &para, &W, &H, &size), 0);
    Bytes text(size);
    ASSERT_EQ(BitmapToTextImg2(&header, bits.data(), 1, text.data(), 1, 0, para, 1), 0u);
    ASSERT_EQ(vumo_ocr_BitmapToTextImg(&header, bits.data(), 1, text.data(), para), 0u);
    Bound b;
    for (int reduction : {1, 2}) {
        ASSERT_EQ(BitmapToTextImg(&header, bits.data(), nullptr, 1, text.data(), reduction, para, 1), 0u);
        long set = 0;
        for (uint8_t v : text)
            set += __builtin_popcount(v);
        EXPECT_GT(set, 500) << reduction;
        EXPECT_FALSE(b.s.asked.empty()) << reduction;
        b.s.asked.clear();
    }
    ASSERT_EQ(BitmapToTextImg2(&header, bits.data(), 1, text.data(), 1, 0, para, 1), 0u);
    EXPECT_FALSE(b.s.asked.empty());
}

// Every allocation of both checks failing in turn gives an error (the character buffer's 0x10001
// included), never a state taken for a result or a leak.
TEST(CandidateCheck, MemoryFailuresAreErrors) {
    Bound b;
    const LB frame = glyphtest::labelBox(50, 5, 120, 45), a = glyphtest::labelBox(55, 10, 80, 40),
             c = glyphtest::labelBox(85, 10, 115, 40);
    const std::vector<LB> labels = {frame, a, c, glyphtest::labelBox(130, 5, 150, 30)};
    Page p(160, 50, labels);
    b.s.reads[sizeOf(frame)] = {{sjis("語"), 300}, {sjis("語"), 300}};
    b.s.reads[sizeOf(a)] = {{sjis("語"), 40}};
    for (bool hierarchical : {false, true}) {
        SCOPED_TRACE(hierarchical);
        auto run = [&] {
            std::vector<LB> l = labels;
            uint8_t* bits = nullptr;
            LB* kept = nullptr;
            uint16_t n = 0;
            const int r = hierarchical ? excharlblF03(p.grey.data(), p.grey.data(), p.grey.data(),
                                                      p.edge.data(), p.w, p.h, 0.75, 1.0, -0.1, l.data(),
                                                      int(l.size()), 2, &bits, &kept, &n)
                                       : excharlbl(p.grey.data(), p.edge.data(), p.w, p.h, l.data(),
                                                   int(l.size()), 0.75, 1.0, -0.1, 2, &bits, &kept, &n);
            if (bits) GR_FREE(bits);
            if (kept) GR_FREE(kept);
            return r;
        };
        glyphread::memctl::failNthAllocation(1 << 30);
        ASSERT_EQ(run(), 0);
        const int64_t total = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        for (int64_t i = 1; i <= total; ++i) {
            glyphread::memctl::failNthAllocation(i);
            const int r = run();
            glyphread::memctl::failNthAllocation(0);
            EXPECT_NE(r, 0) << i;
        }
    }
}
