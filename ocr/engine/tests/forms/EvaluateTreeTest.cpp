// The logical tree of word evaluation: one node per occurrence, items first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/evaluate/EvaluateWord.h"
#include "forms/logstructure/LogicalApi.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

using formstest::sjis;

namespace {

// Gives the tree the string table of its nodes, as the exported entries do, and releases it.
void release(VUMOOCR_LOGICAL_TREE& tree) {
    std::vector<VUMOOCR_LOGICAL_STRING*> strings;
    // Null entries are skipped, since a tree whose construction failed partway is released here
    // too. Each node built in these tests has a single string, so strings[0] covers it.
    for (int32_t i = 0; i < tree.nodeCount; ++i)
        if (tree.nodes[i]) strings.push_back(tree.nodes[i]->strings[0]);
    // The extra element keeps the request above zero bytes when the tree has no nodes; stringCount
    // leaves it out.
    tree.strings = static_cast<VUMOOCR_LOGICAL_STRING**>(GR_CALLOC(strings.size() + 1, sizeof(void*)));
    std::copy(strings.begin(), strings.end(), tree.strings);
    tree.stringCount = uint32_t(strings.size());
    freeLogicalTree(&tree);
}

TEST(EvaluateTree, OneNodePerOccurrenceItemsFirst) {
    tagCharColor gou = formstest::charAt(formstest::code("合"), 0, 0, 40, 40);
    tagCharColor kei = formstest::charAt(formstest::code("額"), 150, 0, 190, 40);
    tagCharColor one = formstest::charAt('1', 0, 100, 20, 140);
    // A four-character keyword found at its first and last character.
    tagCharColor* itemSlots[4] = {&gou, nullptr, nullptr, &kei};
    tagCharColor* dataSlots[1] = {&one};
    EXT_EXTRACT_INFO itemX{}, dataX{};
    // The item area spans both found characters, 0 to 190, and the string is expected to take it
    // over. The two null slots add neither text nor characters, so the result is "合額" with a count
    // of 2.
    itemX.area = {0, 0, 190, 40};
    itemX.chars = itemSlots;
    itemX.num = 4;
    dataX.area = {0, 100, 20, 140};
    dataX.chars = dataSlots;
    dataX.num = 1;
    EXT_ITEM_DEF item{};
    item.extracts = &itemX;
    item.extractCount = 1;
    item.node_id = 7;
    EXT_DATA_DEF data{};
    data.extracts = &dataX;
    data.extractCount = 1;
    data.node_id = 9;
    EXT_KEYWORD items{&item, 1, nullptr, 0, {}}, datas{nullptr, 0, &data, 1, {}};

    VUMOOCR_LOGICAL_TREE tree{};
    ASSERT_EQ(ewe_SetLogicalTree(&datas, 1, &items, 1, &tree), 0); // data groups' items are not read
    EXPECT_EQ(tree.nodeCount, 0);
    ASSERT_EQ(ewe_SetLogicalTree(&items, 1, &datas, 1, &tree), 0);
    ASSERT_EQ(tree.nodeCount, 2);
    const VUMOOCR_LOGICAL_NODE& a = *tree.nodes[0];
    EXPECT_EQ(a.nodeType, 0u);
    EXPECT_EQ(a.metaNodeId, 7);
    ASSERT_EQ(a.candidateCount, 1);
    ASSERT_EQ(a.candidates[0]->stringCount, 1);
    const VUMOOCR_LOGICAL_STRING& s = *a.strings[0];
    // Candidate and node refer to the same string object, not to two copies.
    EXPECT_EQ(a.candidates[0]->strings[0], &s);
    EXPECT_EQ(std::string(s.text), sjis("合額"));
    EXPECT_EQ(s.charCount, 2);
    // The characters, by contrast, are copies, so the tree does not depend on the locals above.
    EXPECT_NE(s.chars[0], &gou);
    EXPECT_EQ(s.chars[1]->imageArea.left, 150);
    EXPECT_EQ(s.area.right, 190);
    EXPECT_EQ(s.areaFlag, 0u);
    EXPECT_EQ(tree.nodes[1]->nodeType, 1u);
    EXPECT_EQ(tree.nodes[1]->metaNodeId, 9);
    EXPECT_EQ(std::string(tree.nodes[1]->strings[0]->text), "1");
    release(tree);

    // Fails each allocation in turn until the tree is built completely, releasing the partial tree
    // after every error.
    for (int64_t n = 1;; ++n) {
        VUMOOCR_LOGICAL_TREE t{};
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = ewe_SetLogicalTree(&items, 1, &datas, 1, &t);
        // The failure must be off before release runs, because release allocates the string table
        // itself.
        glyphread::memctl::failNthAllocation(0);
        const bool done = r == 0;
        if (!done) EXPECT_EQ(r, 0x10001);
        release(t);
        if (done) break;
    }
}

} // namespace
