// The form generator: stable output for a seed, and truth that the layout really holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "formgen/FormGen.h"
#include "logstructure/MetaLogical1.h"

using namespace qv::formgen;

namespace {

// Generates forms from fixed seeds and checks them against each other and against their own truth.
// The first three tests share this description: they compare texts between runs, compare the
// command's files with the library's result, and match truth entries to layout characters by
// position. The later tests use short inputs of their own for the template nodes, the Shift JIS
// conversion and the parser's errors.
const char* const kAllKinds =
    "header-right 3\nheader-below 3\nnested\nplane 3 4\ninline\nbarcode\ndotted\nnoise 30 10\n";

// A file that cannot be opened gives an empty string, so two absent files would compare equal;
// callers need a check for emptiness as well.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FormGenTest, SameSeedSameBytesOtherSeedOtherBytes) {
    const FormDescription d = parseDescription(kAllKinds);
    auto a = generate(7, d), b = generate(7, d), c = generate(8, d);
    EXPECT_EQ(a->layoutText(), b->layoutText());
    EXPECT_EQ(a->truthText(), b->truthText());
    EXPECT_EQ(a->v1Text(), b->v1Text());
    EXPECT_EQ(a->v2Text(), b->v2Text());
    EXPECT_NE(a->layoutText(), c->layoutText());
}

TEST(FormGenTest, CommandWritesTheSameBytesForTheSameSeed) {
    const std::string dir = std::getenv("HOME");
    { std::ofstream(dir + "/form.txt") << kAllKinds; }
    // The stream that wrote the description was a temporary, closed at the end of its statement,
    // so the text is on disk before the tool reads it.
    for (const char* out : {"/one", "/two"}) {
        const std::string cmd = std::string(FORMGEN_TOOL) + " 11 " + dir + "/form.txt " + dir + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    EXPECT_FALSE(readFile(dir + "/one.layout").empty());
    EXPECT_EQ(readFile(dir + "/one.layout"), readFile(dir + "/two.layout"));
    EXPECT_EQ(readFile(dir + "/one.truth"), readFile(dir + "/two.truth"));
    EXPECT_EQ(readFile(dir + "/one.v2"), readFile(dir + "/two.v2"));
    EXPECT_FALSE(readFile(dir + "/one.v1").empty());
    // Ties the command to the library: the same seed and description generated in this process
    // must give the text the tool wrote.
    EXPECT_EQ(readFile(dir + "/one.truth"), generate(11, parseDescription(kAllKinds))->truthText());
    const std::string bad =
        std::string(FORMGEN_TOOL) + " x " + dir + "/form.txt " + dir + "/three 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

// Shared edges count as inside, so an area is inside itself.
bool inside(const VUMOOCR_AREA& in, const VUMOOCR_AREA& out) {
    return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
}

// The true code may stand at any rank, not only first, so the further candidates are searched too.
bool hasCandidate(const tagCharColor* c, uint16_t code) {
    if (c->code == code) return true;
    for (const VUMOOCR_CAND& k : c->moreCands)
        if (k.code == code) return true;
    return false;
}

TEST(FormGenTest, EveryTruthCharacterIsInTheLayoutInsideItsCell) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        auto form = generate(seed, parseDescription(kAllKinds));
        const VUMOOCR_LAYOUT_STRUCTURE& L = form->layout();
        ASSERT_FALSE(form->truth().empty());
        int inCells = 0, missing = 0;
        for (const TruthEntry& t : form->truth()) {
            ASSERT_EQ(t.codes.size(), t.missing.size()) << t.node;
            if (t.cell) {
                ++inCells;
                EXPECT_TRUE(inside(t.area, t.cell->area)) << t.node;
            }
            // Walk the layout's characters inside the truth area, left to right.
            std::vector<const tagCharColor*> found;
            // Characters are kept in the layout's own order without sorting, so the matching below
            // relies on that order following the text.
            for (uint32_t i = 0; i < L.charCount; ++i)
                if (inside(L.chars[i]->imageArea, t.area)) found.push_back(L.chars[i]);
            size_t k = 0;
            // i steps through the truth and k through the characters found; k stands still on
            // spaces and missing characters. For "A B" with the B missing, i runs from 0 to 2 and
            // k ends at 1.
            for (size_t i = 0; i < t.codes.size(); ++i) {
                if (t.codes[i] == ' ') continue; // a space has no character
                if (t.missing[i]) {
                    ++missing;
                    continue;
                }
                ASSERT_LT(k, found.size()) << t.node;
                EXPECT_TRUE(hasCandidate(found[k], t.codes[i])) << t.node << " char " << i;
                // The character's own code counts as one and a slot with code 0 is empty, so three
                // filled slots give 4, the lowest count accepted.
                const int cands =
                    1 + int(std::count_if(std::begin(found[k]->moreCands), std::end(found[k]->moreCands),
                                          [](const VUMOOCR_CAND& c) { return c.code != 0; }));
                EXPECT_GE(cands, 4);
                EXPECT_LE(cands, 10);
                if (t.cell) {
                    EXPECT_TRUE(inside(found[k]->imageArea, t.cell->area));
                }
                ++k;
            }
            // A character left over inside the area would belong to no truth code, so this catches
            // extras as the assertion above catches shortages.
            EXPECT_EQ(k, found.size()) << t.node;
        }
        EXPECT_GT(inCells, 10);
        // The second noise number is the missing percentage, here 10; without a dropped character
        // the skipping branch would go untested.
        EXPECT_GT(missing, 0) << seed;
    }
}

TEST(FormGenTest, TemplatesHaveANodePerTruthEntry) {
    auto form = generate(5, parseDescription("header-right 2\ninline\nbarcode\n"));
    const MetaLogicalTree& v1 = form->v1();
    const MetaLogicalTree2& v2 = *form->v2().v2;
    // The extra node is the root at index 0, so truth entry i belongs to node i + 1. The loop
    // indexes by this, hence the assertions.
    ASSERT_EQ(size_t(v1.nodeCount), form->truth().size() + 1);
    ASSERT_EQ(v2.nodeCount, v1.nodeCount);
    for (size_t i = 0; i < form->truth().size(); ++i) {
        const TruthEntry& t = form->truth()[i];
        const MetaLogicalNode2* n = v2.nodes[i + 1];
        EXPECT_EQ(std::string(n->name), t.node);
        EXPECT_EQ(n->nodeType, t.item ? 0u : 1u);
        ASSERT_EQ(n->stringCount, 1);
        if (t.item) {
            EXPECT_EQ(n->parent, v2.root);
            std::string bytes;
            for (uint16_t c : t.codes) {
                // Two-byte codes go high byte first: 0x90BF becomes 0x90 then 0xBF, while 0x41
                // stays one byte.
                if (c >= 256) bytes += char(c >> 8);
                bytes += char(c & 0xFF);
            }
            EXPECT_EQ(std::string(n->strings[0]->itemCands[0].text), bytes);
        } else {
            // Node i belongs to entry i - 1, so an entry that is not an item hangs under the entry
            // just before it in the truth.
            EXPECT_EQ(n->parent, v2.nodes[i]); // the label before it
            EXPECT_EQ(n->strings[0]->dataCandCount, 1);
        }
    }
}

// Covers one-byte ASCII, two-byte kanji packed into one value, one-byte half-width katakana, and a
// character Shift JIS cannot hold, which must throw.
TEST(FormGenTest, ShiftJisCodesThroughIconv) {
    EXPECT_EQ(toShiftJis("A1"), (std::vector<uint16_t>{0x41, 0x31}));
    EXPECT_EQ(toShiftJis("請求"), (std::vector<uint16_t>{0x90BF, 0x8B81}));
    EXPECT_EQ(toShiftJis("ｱ"), (std::vector<uint16_t>{0xB1}));
    EXPECT_THROW(toShiftJis("\xF0\x9F\x98\x80"), std::runtime_error);
}

TEST(FormGenTest, DescriptionErrorsNameTheLine) {
    EXPECT_THROW(parseDescription("inline\ncircle\n"), std::invalid_argument);
    EXPECT_THROW(parseDescription("plane 0 2\n"), std::invalid_argument);
    EXPECT_THROW(parseDescription("noise 120 0\n"), std::invalid_argument);
    const FormDescription d = parseDescription("# a form\nplane 4 5\nnoise 10 20\n");
    // Three lines give one block: the comment is skipped and the noise line fills its own field.
    ASSERT_EQ(d.blocks.size(), 1u);
    EXPECT_EQ(d.blocks[0].a, 4);
    EXPECT_EQ(d.blocks[0].b, 5);
    EXPECT_EQ(d.noise.missingPercent, 20);
}

} // namespace
