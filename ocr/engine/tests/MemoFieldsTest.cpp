// Memo strings on generated fields: printed lines, whose boxes come from rendered glyphs and whose
// candidates from the engine's one-character recognition, read as regular text; rows of scribbles
// read as handwritten notes.
#include "DictTestUtil.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/PageGen.h"
#include "qv/testing/TestEnv.h"
#include "recog/Classify.h"
#include "recog/MemoExtract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The text goes to the page generator, the code into the dictionary entry.
struct Glyph {
    const char* text;
    uint16_t code;
};

// Kanji, then hiragana, then katakana, so that each category is one range of the dictionary.
const Glyph kGlyphs[] = {{"日", 0x93FA}, {"本", 0x967B}, {"語", 0x8CEA}, {"文", 0x95B6}, {"字", 0x8E9A},
                         {"認", 0x9446}, {"識", 0x8EAF}, {"あ", 0x82A0}, {"い", 0x82A2}, {"か", 0x82A9},
                         {"の", 0x82CC}, {"は", 0x82CD}, {"テ", 0x8365}, {"ス", 0x8358}, {"ト", 0x8367}};
// These must match the order and the number of glyphs in the table above, 7 + 5 + 3 = 15, because
// the dictionary ranges are computed from them.
constexpr int kKanji = 7, kHiragana = 5, kKatakana = 3;
constexpr uint32_t kDetailOnlyAllCategories = 0x3009FFFF;
constexpr int kDpi = 300;

// A 1-bit image with the image record the recogniser reads.
struct Bitmap {
    std::vector<uint8_t> bits;
    int rowBytes = 0, width = 0, height = 0;

    explicit Bitmap(const qv::pagegen::Page& page) : width(page.width), height(page.height) {
        bits = page.bits(&rowBytes);
    }
    // The leftmost pixel is the highest bit of a byte: x = 10 is byte 1, shifted right by 5. The
    // caller keeps x and y inside the image.
    bool ink(int x, int y) const {
        return (bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    // The ink box of the whole image; right < left when there is none.
    std::array<int, 4> inkBox() const {
        // Starts inverted, so the first ink pixel sets all four sides and an empty image keeps
        // right = -1.
        std::array<int, 4> box = {width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink(x, y))
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x),
                           std::max(box[3], y)};
        return box;
    }
    // The recogniser's search area: the box widened by 2 pixels.
    VUMOOCR_IMAGE image(const std::array<int, 4>& box) const {
        // The record points into this bitmap's own bits without copying them, so the bitmap has to
        // outlive it.
        VUMOOCR_IMAGE im{};
        im.resolution = kDpi;
        im.rowBytes = uint16_t(rowBytes);
        im.rows = uint16_t(height);
        im.bits = const_cast<uint8_t*>(bits.data());
        // Clamped to the image, since ink at an edge would otherwise give a negative value that
        // wraps in uint16_t. The corners are inclusive, so the last valid ones are width - 1 and
        // height - 1.
        im.area = {uint16_t(std::max(0, box[0] - 2)), uint16_t(std::max(0, box[1] - 2)),
                   uint16_t(std::min(width - 1, box[2] + 2)), uint16_t(std::min(height - 1, box[3] + 2))};
        return im;
    }
};

// One glyph set alone at the start of a line: its ink box is where it sits on a line of that size.
Bitmap renderGlyph(const char* text, double pt) {
    qv::pagegen::PageLayout layout;
    layout.dpi = kDpi;
    layout.marginInch = 0.1;
    // Four ems plus the two margins of 30 pixels (0.1 inch at 300 dpi) and 8 spare: 20 pt gives
    // 333 + 60 + 8 = 401.
    layout.widthPx = int(pt * kDpi / 72 * 4) + 2 * 30 + 8; // the page generator wants four ems of room
    layout.heightPx = layout.widthPx;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = pt;
    layout.lineCount = 1;
    layout.givenLines = {text};
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    // A failed rendering is reported above and yields a bitmap of an empty page, so the null page
    // is not dereferenced.
    return page ? Bitmap(*page) : Bitmap(qv::pagegen::Page{});
}

// The ten candidates of the ink inside an area.
std::vector<VUMOOCR_CAND> recognise(const Bitmap& bitmap, const std::array<int, 4>& box) {
    std::vector<VUMOOCR_CAND> cands(MEMO_CANDIDATES);
    // The result writes into the vector's storage, which is sized to the number of candidates
    // announced here.
    VUMOOCR_ONECHAR result{MEMO_CANDIDATES, cands.data(), 0, {}, {}};
    const VUMOOCR_PARAM param{0, kDetailOnlyAllCategories, 0, nullptr};
    EXPECT_EQ(vumo_ocr_char(nullptr, &result, bitmap.image(box), param), 0u);
    return cands;
}

MEMO_ELEMENT element(int number, const std::array<int, 4>& box, const std::vector<VUMOOCR_CAND>& cands) {
    MEMO_ELEMENT e{};
    e.number = uint16_t(number);
    e.string = number;
    e.x1 = uint16_t(box[0]), e.y1 = uint16_t(box[1]), e.x2 = uint16_t(box[2]), e.y2 = uint16_t(box[3]);
    // The vector must not hold more than e.cand has room for; recognise returns exactly
    // MEMO_CANDIDATES.
    std::copy(cands.begin(), cands.end(), e.cand);
    return e;
}

// MEMO_IRREGULAR when any string of the field is judged irregular (the field then goes to the
// handwriting reader), else MEMO_REGULAR; -1 when the judgement fails.
int judgeField(std::vector<MEMO_ELEMENT>& elements) {
    MEMO_STRING* strings = nullptr;
    int count = 0;
    if (memo_extract(int(elements.size()) - 1, elements.data(), &strings, &count) != MEMO_OK) return -1;
    // One irregular string decides for the whole field. A field without strings stays regular.
    int judge = MEMO_REGULAR;
    for (int s = 0; s < count; ++s)
        if (strings[s].judge == MEMO_IRREGULAR) judge = MEMO_IRREGULAR;
    GR_FREE(strings);
    return judge;
}

// The dictionary is built once for the suite and shared through set_, while the engine is started
// and ended around each test.
class GlyphreadMemoFields : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_ = new TestDictionarySet;
        // Each glyph gives two consecutive entries, one for each size, so glyph i owns entries 2i
        // and 2i + 1. The lines in the test use other sizes, so their glyphs are not the ones
        // stored here.
        for (const Glyph& g : kGlyphs)
            for (double pt : {20.0, 32.0}) {
                const Bitmap b = renderGlyph(g.text, pt);
                const auto box = b.inkBox();
                TestEntry e;
                e.code = g.code;
                const int16_t rect[4] = {int16_t(box[0]), int16_t(box[1]), int16_t(box[2]), int16_t(box[3])};
                int32_t status = 0, error = 0, norm = 0;
                // The stride is passed in bits. The height box[3] - box[1] + 5 is the ink height
                // plus 4, matching the two-pixel margin above and below that image() adds.
                EXPECT_EQ(bin_feat_ext(rect, &status, b.bits.data(), b.rowBytes * 8, box[3] - box[1] + 5,
                                       &error, 0, &norm, e.detail.data(), nullptr),
                          0)
                    << g.text;
                set_->entries[0].push_back(e);
            }
        const int n = int(set_->entries[0].size());
        // Positions are doubled because of the two entries per glyph, and the end is exclusive:
        // KANJI 0 14, HIRAGANA_F 14 24, KATAKANA_F 24 30.
        auto range = [](const char* key, int from, int count) {
            return std::string(key) + " " + std::to_string(2 * from) + " " +
                   std::to_string(2 * (from + count));
        };
        set_->kanriLines[0] = {
            "MOJI_NUM " + std::to_string(n),        "YOKO_ALL 0 " + std::to_string(n),
            "TATE_ALL 0 " + std::to_string(n),      range("KANJI", 0, kKanji),
            range("HIRAGANA_F", kKanji, kHiragana), range("KATAKANA_F", kKanji + kHiragana, kKatakana)};
        set_->withFilter = false;
        set_->withProjection = false;
        // Has to come last, after the entries and the description lines are complete.
        set_->write(qv::testing::makeTempDir("memofields"));
    }
    static void TearDownTestSuite() {
        delete set_;
        set_ = nullptr;
    }
    void SetUp() override {
        const auto* p = set_->cpaths;
        ASSERT_EQ(vumo_ocr_init(0, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], nullptr, nullptr}), 0u);
    }
    void TearDown() override { vumo_ocr_end(); }

    static TestDictionarySet* set_;
};
TestDictionarySet* GlyphreadMemoFields::set_ = nullptr;

TEST_F(GlyphreadMemoFields, PrintedLinesReadAsTextAndScribblesAsNotes) {
    constexpr int kFields = 200;
    // A fixed seed, so that a given standard library draws the same fields in every run.
    std::mt19937 rng(1234);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    // Each glyph at each size is rendered and recognised once; a line sets them one em apart.
    struct Set {
        std::array<int, 4> box;
        std::vector<VUMOOCR_CAND> cands;
    };
    // Keyed by glyph and size, which limits the costly rendering and recognition to 15 x 4 = 60
    // pairs, however many fields are drawn.
    std::map<std::pair<int, int>, Set> sets;
    const int sizes[] = {18, 22, 26, 30};
    int regular = 0, failed = 0;
    for (int field = 0; field < kFields; ++field) {
        const int pt = sizes[pick(0, 3)];
        // Whole pixels, rounded down: 18 pt gives 75 and 22 pt gives 91.
        const int em = pt * kDpi / 72;
        const int tracking = pick(0, em / 10);
        const int count = pick(5, 12);
        std::vector<MEMO_ELEMENT> elements(1);
        for (int k = 0; k < count; ++k) {
            const int g = pick(0, int(std::size(kGlyphs)) - 1);
            auto it = sets.find({g, pt});
            if (it == sets.end()) {
                const Bitmap b = renderGlyph(kGlyphs[g].text, pt);
                const auto box = b.inkBox();
                it = sets.emplace(std::make_pair(g, pt), Set{box, recognise(b, box)}).first;
            }
            // A copy, so the cached box stays at the line start. Only x is shifted; the rendered y
            // keeps the glyph's natural height on the line. With an em of 75 and tracking of 5,
            // the third glyph moves by 160.
            std::array<int, 4> box = it->second.box;
            box[0] += k * (em + tracking);
            box[2] += k * (em + tracking);
            elements.push_back(element(k + 1, box, it->second.cands));
        }
        const int judge = judgeField(elements);
        // A failed judgement is -1 and counts as neither regular nor irregular, so it is tallied
        // separately.
        regular += judge == MEMO_REGULAR;
        failed += judge < 0;
    }
    EXPECT_EQ(failed, 0);
    // At least 190 of the 200 lines; a few misjudged ones are tolerated.
    EXPECT_GE(regular, kFields * 95 / 100);

    int notes = 0;
    failed = 0;
    for (int field = 0; field < kFields; ++field) {
        qv::pagegen::ScribbleLayout layout;
        layout.dpi = kDpi;
        layout.count = pick(5, 12);
        layout.markHeightPx = pick(60, 120);
        // The seed runs from 1 to 200, giving each field its own.
        layout.seed = uint32_t(field + 1);
        std::string error;
        const auto row = qv::pagegen::renderScribbles(layout, &error);
        ASSERT_TRUE(row) << error;
        const Bitmap b(row->page);
        std::vector<MEMO_ELEMENT> elements(1);
        // The size before the push is the next free index, so numbering starts at 1. Each mark is
        // recognised afresh, inside its own box on the shared page.
        for (const auto& box : row->boxes)
            elements.push_back(element(int(elements.size()), box, recognise(b, box)));
        const int judge = judgeField(elements);
        notes += judge == MEMO_IRREGULAR;
        failed += judge < 0;
    }
    EXPECT_EQ(failed, 0);
    // At least 180 of 200, a looser bound than for printed lines.
    EXPECT_GE(notes, kFields * 90 / 100);
    printf("printed lines read as text: %d of %d; scribbles read as notes: %d of %d\n", regular, kFields,
           notes, kFields);
}

} // namespace
