// Rendered blocks read by the block recogniser with the full generated dictionary set: Japanese
// rows and columns in a training and a held-out font, Latin rows, the bigram path against the plain
// one, and the callback, origin and allocation-failure paths.
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"
#include "TouchingRow.h"

#include "api/Engine.h"
#include "api/LangModule.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "block/Block.h"
#include "block/LangPath.h"
#include "codes/CodeTables.h"
#include "compat/NameTables.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "segment/SearchPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Renders text to bitmaps with known wording, reads them through rec_block2 or rec_block5sp, and
// compares the result with the truth, mostly as character error rates. In the fixture, page()
// renders and sets the category mask, a Block is built from the page, run() or paramsFor() sizes
// the counters, and textOf() turns the lines the recogniser filled into text. A fresh Block is
// built for each read, because the reading is written into its lines. The category mask, option
// word, engine parameters and loaded models outlive a single read, so the tests or TearDown put
// them back.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new linestest::FullSet);

constexpr const char* kTrainingFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kHeldOutFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Goes into the category mask for Latin text; page() sets it for Kind::Latin, while the tests that
// render with touchingRow() set it themselves.
constexpr uint32_t kLatinCategories = 0x1380;

enum class Kind { Rows, Columns, Latin };
const char* name(Kind k) {
    return k == Kind::Rows ? "Japanese rows" : k == Kind::Columns ? "Japanese columns" : "Latin rows";
}

// The page number n drives both the seed and the choice of phrases, so the same arguments give the
// same layout.
qv::pagegen::PageLayout layoutOf(Kind kind, double pt, int dpi, const char* font, int lines, int n) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    // Multiplying before dividing keeps the hundredths of an inch in integer arithmetic: at 300
    // dpi the width is 300 * 827 / 100 = 2481 px and the height 3507 / 2 = 1753 px, the upper half
    // of an A4 sheet.
    layout.widthPx = dpi * 827 / 100;
    layout.heightPx = dpi * 1169 / 100 / 2;
    layout.marginInch = 0.3;
    layout.fontPt = pt;
    layout.fontFile = font;
    layout.vertical = layout.shapeVertical = kind == Kind::Columns;
    layout.lineCount = lines;
    layout.seed = uint32_t(n + 1);
    // Latin pages return here without given lines; the phrases below are Japanese only.
    if (kind == Kind::Latin) {
        layout.script = qv::pagegen::Script::Latin;
        return layout;
    }
    layout.script = qv::pagegen::Script::Cjk;
    // Held-out phrases short enough for a column of the half page.
    static const std::vector<std::string> fitting = [] {
        // Filtered once, on the first Japanese layout, and shared by the later ones. The limit of
        // 14 applies to the decoded phrase, not to its bytes.
        std::vector<std::string> v;
        for (const std::string& p : blocktest::givenJapaneseLines(100000))
            if (blocktest::decode(p).size() <= 14) v.push_back(p);
        return v;
    }();
    // Each page number starts 20 phrases further on, so pages of 10 lines share none until the
    // index wraps: n = 3 takes phrases 60 to 69. With no fitting phrase the loop is skipped, which
    // also avoids a modulo by zero.
    for (size_t i = 0; i < size_t(lines) && !fitting.empty(); ++i)
        layout.givenLines.push_back(fitting[(size_t(n) * 20 + i) % fitting.size()]);
    return layout;
}

using blocktest::Block;

// Latin text keeps its case: only full-width forms become ASCII.
std::u32string strictLatin(const std::u32string& s) {
    std::u32string out;
    // The full-width block lies 0xFEE0 above ASCII, so U+FF21 becomes U+0041, a capital A.
    // Characters outside the range, the ideographic space U+3000 included, pass unchanged.
    for (char32_t u : s)
        out.push_back(u >= 0xFF01 && u <= 0xFF5E ? u - 0xFEE0 : u);
    return out;
}

// Pools errors and characters over the lines added, so long lines weigh more than short ones: one
// error in 20 characters and none in 180 give 0.5 %, not the 2.5 % mean of the two lines. The
// folding is one to one, so the length of the raw truth is the right divisor.
struct StrictTally {
    int lines = 0;
    size_t errors = 0, chars = 0;
    void add(const std::u32string& truth, const std::u32string& read) {
        ++lines;
        errors += linestest::editDistance(strictLatin(truth), strictLatin(read));
        chars += truth.size();
    }
    // An empty tally reports 0 instead of dividing by zero. Extra characters in the reading count
    // as errors too, so the rate can exceed 100 %.
    double cer() const { return chars ? 100.0 * double(errors) / double(chars) : 0; }
};

struct BlockLines : ::testing::Test {
    void SetUp() override {
        // The skip returns from SetUp with work still null; TearDown runs all the same.
        if (!linestest::FullSet::ready)
            GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
        work = InitGlobalData();
        ASSERT_NE(work, nullptr);
        // Kept so that page() can widen the mask again after a Latin page and TearDown can restore
        // it.
        allCategories = work->thread->categoryMask;
    }
    void TearDown() override {
        vumo_ocr_set_engine_param("UseBigramForStringRecogDp", "");
        // Null when SetUp skipped or InitGlobalData failed. The parameter call above does not take
        // work, so it comes before this check.
        if (!work) return;
        work->thread->categoryMask = allCategories;
        EndGlobalData(work);
    }
    // Renders one page and leaves the matching category mask on work, where it stays until the
    // next change. Call it before the reads of that page. A failed rendering is only a non-fatal
    // failure here and gives null, so callers assert the pointer before using it.
    std::unique_ptr<blocktest::BlockPage> page(Kind kind, double pt, int dpi, const char* font, int n,
                                               int lines = 10) {
        std::string error;
        auto p = blocktest::renderBlock(layoutOf(kind, pt, dpi, font, lines, n), cp932, &error);
        EXPECT_TRUE(p) << error;
        work->thread->categoryMask = kind == Kind::Latin ? kLatinCategories : allCategories;
        return p;
    }
    // Reads the block with rec_block2 and returns its result, which the tests take as the number
    // of characters read. The text itself lands in the lines of b.
    int16_t run(Block& b, const blocktest::BlockPage& p, int32_t* error, BlockCallback callback = nullptr,
                int32_t origin = 0, uint32_t labelSwitch = 0) {
        // Sized by the longer side plus 16 so that one buffer serves rows and columns, and zeroed
        // anew for each read.
        counters.assign(size_t(std::max(p.page.width, p.page.height)) + 16, 0);
        // The direction follows the first line of the block: 2 for columns, otherwise 1, also when
        // the block has no line.
        const int32_t direction = b.first() && b.first()->direction == 2 ? 2 : 1;
        return rec_block2(b.first(), direction, p.bits.data(), p.imageWidth(), p.page.height, 10,
                          counters.data(), error, callback, origin, 0, 0, nullptr, nullptr, labelSwitch,
                          work);
    }
    // The parameters point into the page's bitmap, so the page must outlive them. The call also
    // sizes and clears the counters that callers then hand to rec_block5sp, so it has to come
    // before that call.
    LangPathParam paramsFor(const blocktest::BlockPage& p) {
        LangPathParam params{};
        params.evaluate = 1;
        params.image = p.bits.data();
        // The narrowing holds for these layouts: the widest, at 400 dpi, is 400 * 827 / 100 = 3308
        // px.
        params.imageWidth = int16_t(p.imageWidth());
        params.imageHeight = int16_t(p.page.height);
        counters.assign(size_t(std::max(p.page.width, p.page.height)) + 16, 0);
        return params;
    }
    std::u32string textOf(const TEXT_LINE& l) { return blocktest::firstCandidatesText(l, cp932); }
    GlobalData* work = nullptr;
    uint32_t allCategories = 0;
    blocktest::Cp932 cp932;
    std::vector<uint16_t> counters;
};

TEST_F(BlockLines, ReadingBlocks) {
    struct Page {
        Kind kind;
        const char* font;
        const char* fontName;
        bool heldOut;
    };
    const Page pages[] = {{Kind::Rows, kTrainingFont, "Noto Sans CJK", false},
                          {Kind::Rows, kHeldOutFont, "IPAex Mincho", true},
                          {Kind::Columns, kTrainingFont, "Noto Sans CJK", false},
                          {Kind::Columns, kHeldOutFont, "IPAex Mincho", true},
                          {Kind::Latin, kLatinFont, "DejaVu Sans", false}};
    const std::tuple<double, int> sizes[] = {{8.0, 300}, {10.5, 300}, {14.0, 300}, {10.5, 400}, {14.0, 400}};
    int n = 0;
    // Each page is read as a plain request and, as a Japanese request for all categories asks, with
    // the label switch (kerned pairs divided, segments read on their own pixels, Japanese lines along
    // the bigram-weighted path), the bigram model loaded as the engine's loader does.
    const char* model = std::getenv("GLYPHREAD_BIGRAM_MODEL");
    // The environment variable of the same name overrides the model path compiled in.
    ASSERT_EQ(vumo_ocr_init_bigram(model ? model : GLYPHREAD_BIGRAM_MODEL, nullptr, nullptr), 0u);
    for (const Page& pg : pages) {
        // Index 0 collects the plain readings and index 1 those with the label switch, over the
        // sizes that count towards the goal.
        linestest::Tally fromTen[2];
        StrictTally latinFromTen[2];
        for (const auto& [pt, dpi] : sizes) {
            // n runs on over all faces and sizes, 0 to 24, so no two pages share a seed.
            auto p = page(pg.kind, pt, dpi, pg.font, n++);
            ASSERT_TRUE(p);
            double cer[2] = {};
            int lines = 0;
            // Both readings use the same rendering, so a difference between the two rates comes
            // from the switch and not from the page.
            for (uint32_t on = 0; on < 2; ++on) {
                Block b(*p);
                // Starts at -1 so that the check for 0 also proves that the recogniser wrote the
                // error.
                int32_t error = -1;
                const int16_t chars = run(b, *p, &error, nullptr, 0, on);
                EXPECT_EQ(error, 0);
                EXPECT_GT(chars, 0);
                linestest::Tally t;
                StrictTally strict;
                // Lines are paired with the truth by index, which relies on the block keeping the
                // order of the rendered page.
                for (size_t i = 0; i < b.lines.size(); ++i) {
                    const std::u32string read = textOf(*b.lines[i]);
                    t.add(p->lines[i].text, read);
                    strict.add(p->lines[i].text, read);
                    // 8 pt is printed but kept out of the goal. 10.5 is exact in binary, so the
                    // comparison is reliable for the 10.5 pt entries.
                    if (pt >= 10.5)
                        fromTen[on].add(p->lines[i].text, read), latinFromTen[on].add(p->lines[i].text, read);
                }
                cer[on] = pg.kind == Kind::Latin ? strict.cer() : t.cer();
                lines = t.lines;
            }
            std::printf("%-16s %-13s %4.1f pt %d dpi: %2d lines, CER %5.2f %%, label switch on %5.2f %%\n",
                        name(pg.kind), pg.fontName, pt, dpi, lines, cer[0], cer[1]);
        }
        // Ceilings in per cent over the pooled sizes: 3 for Latin, 5 for the held-out Japanese
        // font and 2 for the training font.
        const double goal = pg.kind == Kind::Latin ? 3.0 : pg.heldOut ? 5.0 : 2.0;
        double cer[2];
        for (int on = 0; on < 2; ++on)
            cer[on] = pg.kind == Kind::Latin ? latinFromTen[on].cer() : fromTen[on].cer();
        std::printf("%-16s %-13s from 10.5 pt: CER %5.2f %%, label switch on %5.2f %% (goal %.0f %%)\n",
                    name(pg.kind), pg.fontName, cer[0], cer[1], goal);
        for (int on = 0; on < 2; ++on)
            EXPECT_LE(cer[on], goal) << name(pg.kind) << " " << pg.fontName
                                     << (on ? ", label switch on" : "");
    }
    vumo_ocr_end_bigram();
}

TEST_F(BlockLines, BigramPathOffAndOn) {
    const char* model = std::getenv("GLYPHREAD_BIGRAM_MODEL");
    ASSERT_EQ(vumo_ocr_init_bigram(model ? model : GLYPHREAD_BIGRAM_MODEL, nullptr, nullptr), 0u);
    int differing = 0;
    // The 10.5 pt pages as the block figures; at 8 pt the two paths read some lines differently.
    for (const auto& [pt, first] : {std::pair{10.5, 50}, std::pair{8.0, 60}})
        for (Kind kind : {Kind::Rows, Kind::Columns})
            for (const char* font : {kTrainingFont, kHeldOutFont}) {
                // Gives each combination its own page: at 10.5 pt the rows are 50 and 51 and the
                // columns 52 and 53, at 8 pt 60 to 63. Comparing font pointers works because the
                // loop iterates over these very constants.
                const int n = first + (kind == Kind::Columns ? 2 : 0) + (font == kHeldOutFont ? 1 : 0);
                auto p = page(kind, pt, 300, font, n);
                ASSERT_TRUE(p);
                // Parameter off and on, plain; then both again with the label switch, which takes the
                // bigram-weighted path whatever the parameter says.
                linestest::Tally tallies[4];
                std::vector<std::u32string> texts[4];
                // The low bit of run_ is the parameter and the upper half the label switch: 0 off,
                // 1 on, 2 off with switch, 3 on with switch.
                for (int run_ = 0; run_ < 4; ++run_) {
                    const bool on = run_ % 2 == 1;
                    vumo_ocr_set_engine_param("UseBigramForStringRecogDp", on ? "true" : "false");
                    Block b(*p);
                    int32_t error = -1;
                    run(b, *p, &error, nullptr, 0, run_ >= 2 ? 1 : 0);
                    EXPECT_EQ(error, 0);
                    for (size_t i = 0; i < b.lines.size(); ++i) {
                        texts[run_].push_back(textOf(*b.lines[i]));
                        tallies[run_].add(p->lines[i].text, texts[run_].back());
                    }
                }
                // Compares whole vectors, so the number of lines must agree as well as their text.
                // This is also why only run 2 is printed below.
                EXPECT_EQ(texts[2], texts[3]) << "the label switch reads along the bigram-weighted path";
                // Counts lines whose text differs between the two plain runs, summed over the
                // eight pages. The final check needs at least one, otherwise the parameter could
                // have no effect and go unnoticed.
                for (size_t i = 0; i < texts[0].size() && i < texts[1].size(); ++i)
                    differing += texts[0][i] != texts[1][i];
                std::printf("%-16s %-13s %4.1f pt: CER bigram path off %5.2f %%, on %5.2f %%; label switch "
                            "(bigram path) %5.2f %%\n",
                            name(kind), font == kTrainingFont ? "Noto Sans CJK" : "IPAex Mincho", pt,
                            tallies[0].cer(), tallies[1].cer(), tallies[2].cer());
            }
    // The pages are ones on which the two paths read some line differently.
    EXPECT_GT(differing, 0);
    vumo_ocr_end_bigram();
}

TEST_F(BlockLines, TouchingLettersAndDigitsOffAndOn) {
    // Marked pairs touch, set in the training font. The matcher's distances make 200 a threshold of
    // 300 on this code page.
    const char* const rows[] = {"ba[rn] [cl]ip 20[11] mo[rn]ing", "[rn]ew mo[de]l [ol]d [11]30",
                                "ca[rt] fi[rm] 4[07] wa[rm]", "[cl]ear bu[rn] [mi]nd 1[98]6"};
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "200");
    // Saved because the loop rewrites bit 0x0100 for each reading; the other bits stay as they
    // were.
    const uint16_t options = work->thread->optionWord;
    StrictTally tallies[3]; // off, on, on with the label switch
    for (const char* row : rows) {
        std::string error;
        auto p = blocktest::touchingRow(row, kTrainingFont, 14, cp932, &error);
        ASSERT_TRUE(p) << error;
        ASSERT_EQ(p->lines.size(), 1u);
        work->thread->categoryMask = kLatinCategories;
        for (int on = 0; on < 3; ++on) {
            // The bit is forced both ways, so the off reading does not depend on what the option
            // word held at the start.
            work->thread->optionWord = uint16_t(on ? options | 0x0100 : options & ~0x0100);
            Block b(*p);
            int32_t error2 = -1;
            EXPECT_GT(run(b, *p, &error2, nullptr, 0, on == 2), 0);
            EXPECT_EQ(error2, 0);
            tallies[on].add(p->lines[0].text, textOf(*b.lines[0]));
            if (std::getenv("BLOCKS4_DUMP"))
                std::printf("  %s: %s\n",
                            on == 2 ? "labels"
                            : on    ? "on "
                                    : "off",
                            linestest::utf8(textOf(*b.lines[0])).c_str());
        }
    }
    // Put back before the expectations below. TearDown restores neither this word nor the distance
    // threshold.
    work->thread->optionWord = options;
    vumo_ocr_set_engine_param("DivTouchDistanceTh", "");
    std::printf(
        "Latin rows with touching pairs, 14 pt: CER separation off %5.2f %%, on %5.2f %%, on with the "
        "label switch %5.2f %%\n",
        tallies[0].cer(), tallies[1].cer(), tallies[2].cer());
    // Raw error counts can be compared because all three tallies cover the same rows. The strict
    // comparison also requires the plain reading to make at least one error, so rows that read
    // perfectly without separation would fail the test.
    EXPECT_LT(tallies[1].errors, tallies[0].errors);
    EXPECT_LT(tallies[2].errors, tallies[0].errors);
}

// The language module linked into the engine, bound as the engine's initialisation binds it for
// Shift JIS.
struct LinkedLanguage {
    // The comma operator fixes the order: the functions are bound first, then LoadLangDLL picks
    // them up, and ok is true only if it returns 0.
    bool ok = (glyphread::modules::bindLinkedModules(), LoadLangDLL("", QV_MORPH_DICTIONARY, nullptr) == 0);
    ~LinkedLanguage() { FreeLangDLL(); }
};

TEST_F(BlockLines, LanguagePathRecogniserReadsAsTheBlockRecogniser) {
    // The linked language module scores every prepared path with its analyser: the language passes
    // write the lines, and they read no worse than the block recogniser.
    LinkedLanguage linked;
    ASSERT_TRUE(linked.ok);
    int n = 120;
    for (Kind kind : {Kind::Rows, Kind::Columns, Kind::Latin}) {
        auto p = page(kind, 10.5, 300, kind == Kind::Latin ? kLatinFont : kTrainingFont, n++);
        ASSERT_TRUE(p);
        linestest::Tally two, five;
        {
            // The baseline reading has its own scope and Block, so rec_block5sp below starts from
            // lines that rec_block2 has not filled.
            Block b(*p);
            int32_t error = -1;
            run(b, *p, &error);
            EXPECT_EQ(error, 0);
            for (size_t i = 0; i < b.lines.size(); ++i)
                two.add(p->lines[i].text, textOf(*b.lines[i]));
        }
        Block b(*p);
        LangPathParam params = paramsFor(*p);
        int32_t error = -1;
        // The direction is passed outright here, whereas run() takes it from the block's first
        // line.
        const int16_t written = rec_block5sp(b.first(), kind == Kind::Columns ? 2 : 1, 10, counters.data(),
                                             &error, 0, 0, 0, &params, nullptr, work);
        EXPECT_EQ(error, 0);
        EXPECT_GT(written, 0);
        for (size_t i = 0; i < b.lines.size(); ++i)
            five.add(p->lines[i].text, textOf(*b.lines[i]));
        std::printf("%-16s 10.5 pt: CER rec_block2 %5.2f %%, rec_block5sp %5.2f %%\n", name(kind), two.cer(),
                    five.cer());
        // The margin is one percentage point, not one per cent of the rate: a baseline of 1.5 %
        // allows up to 2.5 %.
        EXPECT_LE(five.cer(), two.cer() + 1.0) << name(kind);
    }
}

// Global because the callback receives only the characters and their count, with no pointer for a
// caller's state. The test resets it before the read.
int gCalls = 0;
std::vector<VUMOOCR_CHAR> gFirst;
// Returning 1 lets the reading go on and 0 stops it, here on the second call. The first line's
// characters are copied so that the test can compare them after the read.
int32_t stopOnSecond(VUMOOCR_CHAR* chars, int32_t count) {
    if (++gCalls == 1) gFirst.assign(chars, chars + count);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_NE(chars[i].cand[0].code, 0xFFFF);
        EXPECT_NE(chars[i].cand[0].code, 0xFFFD);
        EXPECT_LE(chars[i].certainty, 1000);
    }
    return gCalls == 2 ? 0 : 1;
}

// A language module of the test's own: its evaluation scores a prepared text by the number of its
// characters (more is better) and hands the characters back unchanged.
struct ScriptedLanguage {
    // Static because the bound functions are plain pointers without an object; the counts carry
    // over between instances, so a test zeroes them first.
    static inline int evaluations = 0;
    static inline int withContext = 0; // texts holding more than one line
    // The cost is the negated character count, so the longest text is the cheapest: 12 characters
    // cost -12 and beat 11 at -11.
    static int32_t evaluate(int32_t* cost, LangWork* work, LangParam, LangInData in) {
        ++evaluations;
        int32_t chars = 0, lineEnds = 0;
        for (int i = 0; i < in.count; ++i) {
            const uint16_t c = in.elements[i].cand[0].code;
            // Code 10 separates the lines of a prepared text. Spaces, 0x20 and the Shift JIS
            // full-width 0x8140, are left out so that a path cannot win by spacing alone.
            if (c == 10)
                ++lineEnds;
            else if (c != 0xFFFE && c != 0x20 && c != 0x8140)
                ++chars;
        }
        // Adds at most 1 per evaluation however many line ends there are, so equality with
        // evaluations means that each text had context.
        withContext += lineEnds > 0;
        *cost = -chars;
        work->buffer = in.elements;
        work->count = in.count;
        return 0;
    }
    static int32_t init(LangParam*, LangWork* work) {
        *work = LangWork{};
        return 0;
    }
    static int32_t destroy(LangWork* work, LangParam*) {
        *work = LangWork{};
        return 0;
    }
    // Frees whatever module is loaded, then binds the three functions before loading, since the
    // load has to find the test's functions instead of the linked ones.
    ScriptedLanguage() {
        using namespace glyphread::compat;
        FreeLangDLL();
        bindModuleFunction(Module::Language, "vumo_ocr_lang_evaluate", toFarProc(evaluate));
        bindModuleFunction(Module::Language, "vumo_ocr_lang_destroy", toFarProc(destroy));
        bindModuleFunction(Module::Language, "vumo_ocr_lang_init", toFarProc(init));
        ok = LoadLangDLL("", QV_MORPH_DICTIONARY, nullptr) == 0;
    }
    // Binds the linked functions again so that later users do not reach the scripted ones; loading
    // them is left to LinkedLanguage.
    ~ScriptedLanguage() {
        FreeLangDLL();
        glyphread::modules::bindLinkedModules();
    }
    bool ok = false;
};

TEST_F(BlockLines, LanguageModuleChoosesAmongTheKeptPaths) {
    // The text of each kept path is formed by the engine's text forming with the neighbouring lines,
    // scored by the module, and the best-scored path is written: here the one of most characters.
    ScriptedLanguage module;
    ASSERT_TRUE(module.ok);
    ScriptedLanguage::evaluations = ScriptedLanguage::withContext = 0;
    auto p = page(Kind::Rows, 10.5, 300, kTrainingFont, 130, 3);
    ASSERT_TRUE(p);
    // Character counts from rec_block2, the baseline that the module's preference for longer texts
    // must reach on each line.
    std::vector<int> firstCounts;
    {
        Block b(*p);
        int32_t error = -1;
        run(b, *p, &error);
        ASSERT_EQ(error, 0);
        for (const TEXT_LINE* l : b.lines)
            firstCounts.push_back(l->count);
    }
    Block b(*p);
    LangPathParam params = paramsFor(*p);
    int32_t error = -1;
    const int16_t written =
        rec_block5sp(b.first(), 1, 10, counters.data(), &error, 0, 0, 0, &params, nullptr, work);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(b.lines.size(), firstCounts.size());
    int total = 0, longer = 0;
    for (size_t i = 0; i < b.lines.size(); ++i) {
        total += b.lines[i]->count;
        longer += b.lines[i]->count > firstCounts[i];
        EXPECT_GE(b.lines[i]->count, firstCounts[i]) << i;
    }
    EXPECT_EQ(written, total);
    // Without one line that grew, the checks above would also pass if the module's scores were
    // ignored.
    EXPECT_GT(longer, 0);
    // Up to four paths a line, each with its neighbours as context.
    EXPECT_GE(ScriptedLanguage::evaluations, int(b.lines.size()));
    // For the three lines rendered here the bounds are 3 and 12 evaluations.
    EXPECT_LE(ScriptedLanguage::evaluations, 4 * int(b.lines.size()));
    EXPECT_EQ(ScriptedLanguage::withContext, ScriptedLanguage::evaluations);
    std::printf("rec_block5sp with a module preferring more characters: %d of %zu lines longer, %d "
                "evaluations\n",
                longer, b.lines.size(), ScriptedLanguage::evaluations);
}

TEST_F(BlockLines, CallbackStopsOnTheSecondLineWithOriginOffsets) {
    auto p = page(Kind::Rows, 10.5, 300, kTrainingFont, 80, 4);
    ASSERT_TRUE(p);
    Block b(*p);
    gCalls = 0;
    int32_t error = -1;
    const int32_t ox = 100, oy = 2000;
    // The origin packs y into the high 16 bits and x into the low ones: 2000 << 16 | 100 is
    // 131072100. A stop by the callback returns 0 characters without being an error.
    EXPECT_EQ(run(b, *p, &error, stopOnSecond, oy << 16 | ox), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(gCalls, 2);
    // The first line keeps its characters; the callback saw them in caller coordinates.
    ASSERT_GT(b.lines[0]->count, 0);
    ASSERT_EQ(gFirst.size(), size_t(b.lines[0]->count));
    for (size_t i = 0; i < gFirst.size(); ++i) {
        const RECT_NODE& r = b.lines[0]->rects[i];
        EXPECT_EQ(gFirst[i].rect.left, r.x + ox);
        EXPECT_EQ(gFirst[i].rect.top, r.y + oy);
        // Right and bottom are inclusive, hence the -1: a box at x = 40 with width 20 ends at 59,
        // or 159 with the offset.
        EXPECT_EQ(gFirst[i].rect.right, r.x + r.width - 1 + ox);
        EXPECT_EQ(gFirst[i].rect.bottom, r.y + r.height - 1 + oy);
        // Candidates lie in one array with kLineCandidates slots per character, so character i has
        // its first choice at i * kLineCandidates.
        EXPECT_EQ(gFirst[i].cand[0].code, candCode(b.lines[0]->cands[i * kLineCandidates]));
    }
    EXPECT_FALSE(textOf(*b.lines[0]).empty());
    // The third line was never reached, so no candidates were allocated for it.
    EXPECT_EQ(b.lines[2]->cands, nullptr);
}

TEST_F(BlockLines, KernedPairsOffAndOn) {
    // Set with the bold face's own kerning: T and o, A and V overlap along the row without
    // touching, so line extraction gives each pair one rectangle.
    const char* const rows[] = {"han To dim rug", "AV han dug", "hum AV Ta"};
    constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    StrictTally tallies[2];
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        std::string error;
        auto p = blocktest::touchingRow(row, kBold, 14, cp932, &error);
        ASSERT_TRUE(p) << error;
        ASSERT_EQ(p->lines.size(), 1u);
        work->thread->categoryMask = kLatinCategories;
        for (uint32_t on = 0; on < 2; ++on) {
            Block b(*p);
            int32_t error2 = -1;
            EXPECT_GT(run(b, *p, &error2, nullptr, 0, on), 0);
            EXPECT_EQ(error2, 0);
            const std::u32string read = textOf(*b.lines[0]);
            tallies[on].add(p->lines[0].text, read);
            // With the switch on the row must read exactly, not just better; the truth is plain
            // ASCII and needs no folding.
            if (on) EXPECT_EQ(strictLatin(read), p->lines[0].text);
            if (std::getenv("BLOCKS4_DUMP"))
                std::printf("  %s: %s\n", on ? "on " : "off", linestest::utf8(read).c_str());
        }
    }
    std::printf("Latin rows with kerned pairs, 14 pt: CER label switch off %5.2f %%, on %5.2f %%\n",
                tallies[0].cer(), tallies[1].cer());
    EXPECT_LT(tallies[1].errors, tallies[0].errors);
}

TEST_F(BlockLines, EveryFailedAllocationIsReported) {
    auto p = page(Kind::Rows, 10.5, 300, kTrainingFont, 90, 2);
    ASSERT_TRUE(p);
    int64_t n = 1;
    for (;; ++n) {
        Block b(*p);
        int32_t error = -1;
        // Armed after the Block is built, so the count covers the reading and not the test's own
        // set-up.
        glyphread::memctl::failNthAllocation(n);
        const int16_t chars = run(b, *p, &error);
        // If fewer than n allocations took place, the n-th never failed and the reading was
        // complete. With 40 allocations, rounds 1 to 40 fail and round 41 succeeds and ends the
        // loop, hence n - 1 in the message.
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        // Disarmed before any check, so that reporting a failure cannot run into the hook.
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_GT(chars, 0);
            EXPECT_EQ(error, 0);
            break;
        }
        // Fatal on purpose: a wrong result at one n stops the loop instead of repeating for the
        // rest.
        ASSERT_EQ(chars, 0) << n;
        ASSERT_EQ(error, 1) << n;
    }
    std::printf("rec_block2: each of %lld allocations failed in turn\n", static_cast<long long>(n - 1));
    // With the label switch: the label maps, the kerned-pair division and its boxes as well.
    std::string why;
    auto kerned = blocktest::touchingRow(
        "han To dim rug", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 14, cp932, &why);
    ASSERT_TRUE(kerned) << why;
    for (n = 1;; ++n) {
        Block b(*kerned);
        int32_t error = -1;
        glyphread::memctl::failNthAllocation(n);
        const int16_t chars = run(b, *kerned, &error, nullptr, 0, 1);
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_GT(chars, 0);
            EXPECT_EQ(error, 0);
            break;
        }
        ASSERT_EQ(chars, 0) << n;
        ASSERT_EQ(error, 1) << n;
    }
    std::printf("rec_block2 with the label switch: each of %lld allocations failed in turn\n",
                static_cast<long long>(n - 1));
    // The language-path recogniser with the linked language module, whose copies of the prepared
    // texts and whose analyser's lattices are allocations too.
    // The analyser recovers from some failed allocations by analysing again: a line read all the same
    // must read as without the failure.
    LinkedLanguage linked;
    ASSERT_TRUE(linked.ok);
    // Sizes the counters for p again, after the kerned row used them at its own size.
    LangPathParam params = paramsFor(*p);
    std::u32string reference;
    {
        // A reading with no failure armed gives the text that recovered readings are measured
        // against.
        Block b(*p);
        int32_t error = -1;
        rec_block5sp(b.first(), 1, 10, counters.data(), &error, 0, 0, 0, &params, nullptr, work);
        ASSERT_EQ(error, 0);
        reference = textOf(*b.lines[0]);
    }
    for (n = 1;; ++n) {
        Block b(*p);
        int32_t error = -1;
        glyphread::memctl::failNthAllocation(n);
        rec_block5sp(b.first(), 1, 10, counters.data(), &error, 0, 0, 0, &params, nullptr, work);
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(error, 0);
            EXPECT_GT(b.lines[0]->count, 0);
            break;
        }
        // A failed allocation may end in two ways: recovered, with error 0 and the first line as
        // in the reference, or reported as error 1. A silently altered first line fails the test.
        if (error == 0) {
            ASSERT_EQ(textOf(*b.lines[0]), reference) << n;
            continue;
        }
        ASSERT_EQ(error, 1) << n;
    }
    std::printf("rec_block5sp: each of %lld allocations failed in turn\n", static_cast<long long>(n - 1));
}

} // namespace
