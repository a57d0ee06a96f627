// Tuples of items and data, the flat item tree and the debug writers.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "KeywordPage.h"
#include "forms/extractword/ExtTuples.h"
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"
#include "qv/testing/TestEnv.h"

using formstest::KeywordPage;

namespace {

// A group of item and data definitions with occurrences at the given rectangles.
struct Group {
    // A deque leaves its elements in place when another is appended, so the extracts pointers held
    // by earlier definitions stay valid as the group grows.
    std::deque<std::vector<EXT_EXTRACT_INFO>> store;
    std::vector<EXT_ITEM_DEF> items;
    std::vector<EXT_DATA_DEF> datas;
    std::string text = "total";
    EXT_KEYWORD g{};
    // Adds one definition with one occurrence per rectangle, everything but the area left zero.
    // The vector is filled completely before its data pointer is taken, since a later push_back
    // could move the buffer. An empty list gives a definition with extractCount 0.
    void item(const std::vector<VUMOOCR_AREA>& at) {
        store.emplace_back();
        for (const auto& a : at) {
            EXT_EXTRACT_INFO x{};
            x.area = a;
            store.back().push_back(x);
        }
        EXT_ITEM_DEF d{};
        // Each item points at the same text member, which lets a test recognise the keyword by its
        // address.
        d.keyword = text.data();
        d.extracts = store.back().data();
        d.extractCount = uint32_t(at.size());
        items.push_back(d);
    }
    void data(const std::vector<VUMOOCR_AREA>& at) {
        store.emplace_back();
        for (const auto& a : at) {
            EXT_EXTRACT_INFO x{};
            x.area = a;
            store.back().push_back(x);
        }
        EXT_DATA_DEF d{};
        d.extracts = store.back().data();
        d.extractCount = uint32_t(at.size());
        datas.push_back(d);
    }
    // Binds the arrays only now, because items and datas may move while definitions are added.
    // Call it after the last item or data call. The pointer returned leads into this Group, which
    // must outlive its use.
    EXT_KEYWORD* get() {
        g.items = items.data();
        g.itemCount = int32_t(items.size());
        g.datas = datas.data();
        g.dataCount = int32_t(datas.size());
        return &g;
    }
};

TEST(Tuples, ItemsWithTheirValues) {
    const struct {
        const char* name;
        std::string between;                     // a character between the first item and the value
        std::vector<std::pair<int, int>> tuples; // item occurrence, data occurrence (of definition 0)
    } cases[] = {
        {"right of one, below the other", "", {{0, 0}, {1, 0}}},
        {"a colon between", "：", {{0, 0}, {1, 0}}},
        {"a bracket between", "「", {{0, 0}, {1, 0}}},
        {"a letter between", "Ｘ", {{1, 0}}},
    };
    for (const auto& c : cases) {
        KeywordPage page;
        // The character at 200 to 220 falls in the gap between the first item's right edge, 180,
        // and the value's left edge, 300.
        if (!c.between.empty()) page.add(c.between, 200, 100, 220, 140);
        Group g;
        // The first occurrence shares the value's row, 100 to 140. The second spans the value's
        // columns, 300 to 400, and ends at 80, just above it. A letter in the row therefore breaks
        // only the first pair and leaves {1, 0}.
        g.item({{100, 100, 180, 140}, {300, 40, 400, 80}});
        g.data({{300, 100, 400, 140}});
        // The list array is the caller's, released with the tuples.
        auto* lists = static_cast<EXT_TUPLE_LIST*>(GR_CALLOC(1, sizeof(EXT_TUPLE_LIST)));
        EXT_TUPLE_LIST& list = lists[0];
        ASSERT_EQ(get_tuples(&page.layout, g.get(), 1, lists), 0) << c.name;
        std::vector<std::pair<int, int>> got;
        for (int32_t t = 0; t < list.count; ++t) {
            // A tuple's extracts pointer leads into the definition's own array, so subtracting the
            // array's start gives the occurrence index.
            got.push_back({int(list.tuples[t]->item->extracts - g.items[0].extracts),
                           int(list.tuples[t]->data->extracts - g.datas[0].extracts)});
            EXPECT_EQ(list.tuples[t]->item->keyword, g.text.data());
            // The tuple's item stands for a single occurrence, although its definition has two.
            EXPECT_EQ(list.tuples[t]->item->extractCount, 1u);
        }
        EXPECT_EQ(got, c.tuples) << c.name;
        ext_FreeTuple(lists, 1);
    }
}

TEST(Tuples, OneSidedAndEmptyGroups) {
    KeywordPage page;
    Group items, datas, none;
    items.item({{0, 0, 10, 10}, {20, 0, 30, 10}});
    datas.data({{0, 0, 10, 10}});
    // These are shallow copies whose pointers still lead into the three Groups, which live to the
    // end of the test.
    EXT_KEYWORD groups[] = {*items.get(), *datas.get(), *none.get()};
    auto* lists = static_cast<EXT_TUPLE_LIST*>(GR_CALLOC(3, sizeof(EXT_TUPLE_LIST)));
    ASSERT_EQ(get_tuples(&page.layout, groups, 3, lists), 0);
    // Without data each item occurrence becomes a tuple of its own with a null data side; the
    // second group shows the reverse.
    ASSERT_EQ(lists[0].count, 2);
    EXPECT_EQ(lists[0].tuples[1]->data, nullptr);
    ASSERT_EQ(lists[1].count, 1);
    EXPECT_EQ(lists[1].tuples[0]->item, nullptr);
    EXPECT_EQ(lists[2].count, 0);
    EXPECT_EQ(lists[2].tuples, nullptr);
    ext_FreeTuple(lists, 3);
}

TEST(Tuples, FlatItemTree) {
    Group g;
    g.item({{100, 100, 181, 141}});
    g.item({{300, 40, 401, 81}});
    LogicalTree** trees = nullptr;
    int32_t count = 0;
    ASSERT_EQ(ext_SetItemLogicalTree(g.items.data(), 2, 2, &trees, &count), 0);
    ASSERT_EQ(count, 1);
    const LogicalTree* t = trees[0];
    ASSERT_EQ(t->stringCount, 2u);
    ASSERT_EQ(t->root->childCount, 2);
    const VUMOOCR_LOGICAL_NODE* second = t->root->children[1];
    ASSERT_EQ(second->stringCount, 1);
    // The node and the tree must share one string object, not hold equal copies, and the string's
    // owner must lead back to that node.
    EXPECT_EQ(second->strings[0], t->strings[1]);
    EXPECT_EQ(t->strings[1]->owners[0], second);
    // Coordinates are halved and rounded down: the right edge 401 becomes 200, and the bottom edge
    // 141 of the first item becomes 70. The odd edges are there to show the rounding.
    EXPECT_EQ(t->strings[1]->area.right, 200);
    EXPECT_EQ(t->strings[0]->area.bottom, 70);
    LS_Free_LogicalTrees(&trees, count);

    Group empty;
    // One definition without occurrences: the call still succeeds but builds no tree, so there is
    // nothing to free.
    empty.item({});
    trees = nullptr;
    count = 0;
    ASSERT_EQ(ext_SetItemLogicalTree(empty.items.data(), 1, 1, &trees, &count), 0);
    EXPECT_EQ(count, 0);
}

// Opens in binary so that line ends are compared exactly. A file that cannot be opened reads as an
// empty string, which then fails the comparison.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Tuples, DebugWriters) {
    const std::string dir = qv::testing::makeTempDir("extdebug");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The writers use bare file names, so the test moves into its own folder to catch the output
    // there.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    KeywordPage page;
    page.add("合", 100, 1230, 140, 1260);
    EXPECT_EQ(print_char(&page.layout), 0);
    EXPECT_EQ(slurp("ResultChar.txt"), "   i   xs   ys   xe   ye    code    code\n");
    page.add("計", 1374, 1230, 1400, 1260, "言");
    // The page now holds both characters, but only the one at 1374 is listed, with index 1 and its
    // second candidate. The single header shows that the file is rewritten, not appended to.
    EXPECT_EQ(print_char(&page.layout), 0);
    EXPECT_EQ(slurp("ResultChar.txt"), "   i   xs   ys   xe   ye    code    code\n"
                                       "   1 1374 1230 1400 1260 8C76 " +
                                           formstest::sjis("計") + " 8CBE " + formstest::sjis("言") + "\n");
    Group g;
    g.item({{10, 20, 110, 45}});
    tagCharColor c = formstest::charAt(formstest::code("合"), 10, 20, 40, 45);
    // The null second slot is counted in num but must add nothing to the printed text.
    tagCharColor* slots[] = {&c, nullptr};
    // The item's extracts already point at this element, so changes made after the item call still
    // reach the writer.
    g.store.front()[0].chars = slots;
    g.store.front()[0].num = 2;
    EXPECT_EQ(ext_print_extract(g.get(), 1), 0);
    const std::string extract = slurp("extract.txt");
    // The rectangle printed is the occurrence's, ending at 110, not the character's, which ends at
    // 40.
    EXPECT_NE(extract.find("\n1 1 ITEM total " + formstest::sjis("合") + " 1 (10,20)-(110,45)\n"),
              std::string::npos);
    // The checks since the first chdir are non-fatal, so a failed one still lets the test get back
    // to the old folder.
    ASSERT_EQ(chdir(old), 0);
}

} // namespace
