// Output trees: strings and candidate lists, node building from decided node information, the
// text of page characters and the release of everything a tree owns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"
#include "memctl/AllocFailHook.h"

namespace {

tagCharColor charOf(uint16_t code) {
    tagCharColor c{};
    c.code = code;
    c.imageArea = VUMOOCR_AREA{1, 1, 5, 5};
    return c;
}

// A small version-1 decision: a root item node with one decided item (two strings in the
// template), one data child decided with one data set, and a second child whose decision is
// switched off by bit 0x02 but which has a grandchild.
struct Decisions {
    tagCellColor layoutCell{};
    SubCell subCell{};
    SubCell* subCells[1] = {&subCell};
    tagCharColor chars[4] = {charOf('N'), charOf('o'), charOf(0x82A0), charOf('7')};
    tagCharColor* itemChars[3] = {&chars[0], nullptr, &chars[1]};
    tagCharColor* dataChars[2] = {&chars[2], &chars[3]};
    EXT_EXTRACT_INFO itemExt{}, dataExt{};
    char keyword[8] = "No\x82\xA0";
    EXT_ITEM_DEF def{.keyword = keyword};
    ItemSet item{};
    DataSet data{};
    ItemSet* items[1] = {&item};
    DataSet* datas[1] = {&data};
    MetaLogicalClass cls{5, const_cast<char*>("amount"), 0, nullptr, 0};
    NodeAttribute attrs[4]{};
    NodeInfo root{}, dataNode{}, off{}, grandchild{};
    NodeInfo* rootChildren[2] = {&dataNode, &off};
    NodeInfo* offChildren[1] = {&grandchild};
    SubTable table{};
    NodeInfo* infos[4] = {&root, &dataNode, &off, &grandchild};

    Decisions() {
        itemExt.e_area = VUMOOCR_AREA{10, 20, 30, 40};
        itemExt.area = VUMOOCR_AREA{11, 21, 31, 41};
        itemExt.chars = itemChars;
        itemExt.num = 3;
        itemExt.rate = 1.0f;
        dataExt.area = VUMOOCR_AREA{50, 20, 90, 40};
        dataExt.e_area = dataExt.area;
        dataExt.chars = dataChars;
        dataExt.num = 2;
        dataExt.rate = 1.0f;
        item.info = &itemExt;
        item.kwd_string = &def;
        item.string_no = 1;
        item.piece_no = 4;
        item.cell_no = 1;
        item.cell = subCells;
        subCell.cell = &layoutCell;
        data.info = &dataExt;
        for (uint16_t i = 0; i < 4; ++i) {
            attrs[i].node_id = uint16_t(100 + i);
            attrs[i].node_no = i;
            attrs[i].node_type = i == 1 ? 1 : 0;
            std::snprintf(attrs[i].name, sizeof attrs[i].name, "node%u", unsigned(i));
        }
        attrs[1].meta_class = &cls;
        root.attribute = &attrs[0];
        root.decided_item_no = 1;
        root.decided_items = items;
        root.child_no = 2;
        root.children = rootChildren;
        dataNode.next = &root;
        dataNode.attribute = &attrs[1];
        dataNode.decided_data_no = 1;
        dataNode.decided_datas = datas;
        off.next = &root;
        off.attribute = &attrs[2];
        off.decision_flags = 0x02;
        off.decided_item_no = 1;
        off.decided_items = items;
        off.child_no = 1;
        off.children = offChildren;
        grandchild.next = &off;
        grandchild.attribute = &attrs[3];
        table.node_no = 4;
        table.node_infos = infos;
    }
};

struct Tree {
    LogicalTree* tree = nullptr;
    ~Tree() { LS_Free_LogicalTree(&tree); }
};

TEST(LogicalTreeTest, PushBuildsNodesStringsAndSubtrees) {
    Decisions d;
    Tree t;
    ASSERT_EQ(LS_Push_LogicalTree(&t.tree, &d.table), LS_OK);
    LogicalTree& tree = *t.tree;
    ASSERT_EQ(tree.nodeCount, 4);
    EXPECT_EQ(tree.stringCount, 2u);
    LogicalNode* root = tree.root;
    ASSERT_EQ(root, tree.nodes[0]);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->metaNodeId, 100);
    EXPECT_STREQ(root->name, "node0");
    EXPECT_EQ(root->classFlag, -1);
    ASSERT_EQ(root->stringCount, 1);
    const LogicalString* s = root->strings[0];
    EXPECT_STREQ(s->text, "No"); // the missing keyword character leaves no byte
    EXPECT_STREQ(s->keyword, "No\x82\xA0");
    EXPECT_EQ(s->keywordLength, 3);
    EXPECT_EQ(s->area.left, 10); // items take the keyword area
    EXPECT_EQ(s->charCount, 3);
    EXPECT_EQ(s->metaStringNo, 1);
    EXPECT_EQ(s->metaItemNo, 4);
    ASSERT_EQ(s->cellCount, 1u);
    EXPECT_EQ(s->cells[0], &d.layoutCell);
    ASSERT_EQ(s->ownerCount, 1);
    EXPECT_EQ(s->owners[0], root);
    // The node's strings are its own array, not the candidate list's.
    ASSERT_EQ(root->candidateCount, 1);
    EXPECT_NE(root->strings, root->candidates[0]->strings);
    EXPECT_EQ(root->candidates[0]->strings[0], s);

    ASSERT_EQ(root->childCount, 2);
    const LogicalNode* data = root->children[0];
    EXPECT_EQ(data->parent, root);
    EXPECT_EQ(data->nodeType, 1u);
    EXPECT_EQ(data->classFlag, 5);
    EXPECT_STREQ(data->className, "amount");
    ASSERT_EQ(data->stringCount, 1);
    EXPECT_STREQ(data->strings[0]->text, "\x82\xA0"
                                         "7");
    EXPECT_EQ(data->strings[0]->area.left, 50);
    EXPECT_EQ(data->strings[0]->keyword, nullptr);
    // Bit 0x02: no strings, but the whole subtree.
    const LogicalNode* off = root->children[1];
    EXPECT_EQ(off->stringCount, 0);
    EXPECT_EQ(off->candidateCount, 0);
    ASSERT_EQ(off->childCount, 1);
    EXPECT_EQ(off->children[0]->metaNodeId, 103);
    EXPECT_EQ(off->children[0]->parent, off);
}

TEST(LogicalTreeTest, AddFillsOnlyNodesWithoutStrings) {
    Decisions d;
    Tree t;
    d.root.decided_item_no = 0;
    ASSERT_EQ(LS_Push_LogicalTree(&t.tree, &d.table), LS_OK);
    EXPECT_EQ(t.tree->root->stringCount, 0);
    EXPECT_EQ(t.tree->root->children[0]->stringCount, 1);
    // A second table decides the root as dataless (mark 8, the item's state word 1) and the data again.
    d.root.decided_item_no = 1;
    d.root.decision_mark = 8;
    d.item.char_no = 1;
    ASSERT_EQ(LS_Add_LogicalTree(t.tree, &d.table), LS_OK);
    ASSERT_EQ(t.tree->root->stringCount, 1);
    EXPECT_EQ(t.tree->root->strings[0]->areaFlag, 1u);
    EXPECT_EQ(t.tree->root->children[0]->stringCount, 1); // already had one: unchanged
    EXPECT_EQ(t.tree->root->children[0]->candidateCount, 1);
    EXPECT_EQ(t.tree->stringCount, 2u);
    EXPECT_EQ(LS_Add_LogicalTree(nullptr, &d.table), LS_ABSENT);
}

TEST(LogicalTreeTest, RecordEdgeCases) {
    struct Case {
        const char* name;
        void (*run)();
    };
    const Case cases[] = {
        {"n = 0 changes nothing",
         [] {
             Tree t;
             ASSERT_EQ(LS_Make_LogicalTree(&t.tree), LS_OK);
             LogicalNode* node = nullptr;
             ASSERT_EQ(LS_Make_LogicalNode(t.tree, &node), LS_OK);
             EXPECT_EQ(LS_Make_LogicalString(t.tree, &node->candidates, &node->candidateCount, &node->strings,
                                             &node->stringCount, 0),
                       LS_OK);
             EXPECT_EQ(node->candidateCount, 0);
             EXPECT_EQ(t.tree->stringCount, 0u);
             EXPECT_EQ(node->flags, 0xFFFFu);
             EXPECT_EQ(node->classFlag, -1);
         }},
        {"newest list first, strings follow the first list",
         [] {
             Tree t;
             ASSERT_EQ(LS_Make_LogicalTree(&t.tree), LS_OK);
             LogicalNode* node = nullptr;
             ASSERT_EQ(LS_Make_LogicalNode(t.tree, &node), LS_OK);
             ASSERT_EQ(LS_Make_LogicalString(t.tree, &node->candidates, &node->candidateCount, &node->strings,
                                             &node->stringCount, 1),
                       LS_OK);
             LogicalString* first = node->strings[0];
             ASSERT_EQ(LS_Make_LogicalString(t.tree, &node->candidates, &node->candidateCount, &node->strings,
                                             &node->stringCount, 2),
                       LS_OK);
             ASSERT_EQ(node->candidateCount, 2);
             EXPECT_EQ(node->candidates[0]->stringCount, 2);
             EXPECT_EQ(node->candidates[1]->strings[0], first);
             EXPECT_EQ(node->stringCount, 2);
             EXPECT_EQ(node->strings[0], node->candidates[0]->strings[0]);
             EXPECT_EQ(t.tree->stringCount, 3u);
             EXPECT_EQ(node->strings[1]->metaStringNo, -1);
         }},
        {"only null records leave the text null",
         [] {
             tagCharColor* none[2] = {nullptr, nullptr};
             char* text = nullptr;
             EXPECT_EQ(LS_Push_Char(&text, none, 2), LS_OK);
             EXPECT_EQ(text, nullptr);
             tagCharColor** copies = reinterpret_cast<tagCharColor**>(1);
             EXPECT_EQ(LS_Push_CharColor(&copies, none, 0), LS_OK);
             EXPECT_EQ(copies, nullptr);
         }},
        {"two-byte codes high byte first",
         [] {
             tagCharColor a = charOf('A'), k = charOf(0x82A0);
             tagCharColor* list[3] = {&a, nullptr, &k};
             char* text = nullptr;
             ASSERT_EQ(LS_Push_Char(&text, list, 3), LS_OK);
             EXPECT_EQ(std::string(text), "A\x82\xA0");
             GR_FREE(text);
             tagCharColor** copies = nullptr;
             ASSERT_EQ(LS_Push_CharColor(&copies, list, 3), LS_OK);
             EXPECT_EQ(copies[0]->code, 'A');
             EXPECT_NE(copies[0], &a);
             EXPECT_EQ(copies[1], nullptr);
             for (int i = 0; i < 3; ++i)
                 GR_FREE(copies[i]);
             GR_FREE(copies);
         }},
        {"character count 0 keeps meta_st_no -1 and no text",
         [] {
             Decisions d;
             d.itemExt.rate = 0.3f; // 3 x 0.3 + 0.01 < 1
             LogicalString s{};
             s.metaStringNo = -1;
             ASSERT_EQ(LS_Push_ItemChar(&s, &d.item), LS_OK);
             EXPECT_EQ(s.charCount, 0);
             EXPECT_EQ(s.metaStringNo, -1);
             EXPECT_EQ(s.text, nullptr);
             GR_FREE(s.cells);
             GR_FREE(s.keyword);
         }},
        {"count x rate + 0.01 truncated",
         [] {
             EXPECT_EQ(LS_String_CharCount(4, 0.75f), 3);
             EXPECT_EQ(LS_String_CharCount(3, 1.0f / 3.0f), 1); // 0.99999994 + 0.01
             EXPECT_EQ(LS_String_CharCount(0, 1.0f), 0);
             tagCharColor a = charOf('1');
             tagCharColor* list[4] = {&a, &a, &a, &a};
             tagCellColor cell{};
             tagCellColor* cells[1] = {&cell};
             LogicalExtractInfo ext{};
             ext.chars = list;
             ext.num = 4;
             ext.rate = 0.75f;
             ext.area = VUMOOCR_AREA{1, 2, 3, 4};
             ext.out_cell = cells;
             ext.out_cell_no = 1;
             LogicalString s{};
             s.metaStringNo = -1;
             ASSERT_EQ(LS_Push_WorkInfoChar(&s, &ext), LS_OK);
             EXPECT_EQ(s.charCount, 3);
             EXPECT_STREQ(s.text, "1111");
             EXPECT_EQ(s.metaStringNo, -1);
             ASSERT_EQ(s.cellCount, 1u);
             EXPECT_EQ(s.cells[0], &cell);
             EXPECT_NE(s.cells, ext.out_cell);
             GR_FREE(s.text);
             GR_FREE(s.cells);
         }},
        {"null records give 0x10000",
         [] {
             SubTable st{};
             EXPECT_EQ(LS_Add_LogicalTree(nullptr, &st), LS_ABSENT);
             EXPECT_EQ(LS_Push_ItemChar(nullptr, nullptr), LS_ABSENT);
             EXPECT_EQ(LS_Free_LogicalTree(nullptr), LS_OK);
             LogicalTree** none = nullptr;
             EXPECT_EQ(LS_Free_LogicalTrees(&none, 3), LS_OK);
         }},
        {"trees array grows by null slots",
         [] {
             LogicalTree** trees = nullptr;
             int32_t count = 0;
             ASSERT_EQ(LS_Make_LogicalTrees(&trees, &count), LS_OK);
             ASSERT_EQ(LS_Make_LogicalTree(&trees[0]), LS_OK);
             ASSERT_EQ(LS_Make_LogicalTrees(&trees, &count), LS_OK);
             EXPECT_EQ(count, 2);
             EXPECT_NE(trees[0], nullptr);
             EXPECT_EQ(trees[1], nullptr);
             EXPECT_EQ(LS_Free_LogicalTrees(&trees, count), LS_OK);
             EXPECT_EQ(trees, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(LogicalTreeTest, StringOwnedRecordsAreReleasedWithTheTree) {
    Tree t;
    ASSERT_EQ(LS_Make_LogicalTree(&t.tree), LS_OK);
    LogicalNode* node = nullptr;
    ASSERT_EQ(LS_Make_LogicalNode(t.tree, &node), LS_OK);
    ASSERT_EQ(LS_Make_LogicalString(t.tree, &node->candidates, &node->candidateCount, &node->strings,
                                    &node->stringCount, 1),
              LS_OK);
    LogicalString* s = node->strings[0];
    tagCharColor a = charOf('x');
    tagCharColor* list[2] = {&a, &a};
    ASSERT_EQ(LS_Push_CharColor(&s->chars, list, 2), LS_OK);
    s->charCount = 1; // the count of read characters, not of copies: all copies go with the tree
    s->rows = static_cast<LogicalRow**>(GR_CALLOC(1, sizeof(LogicalRow*)));
    s->rows[0] = static_cast<LogicalRow*>(GR_CALLOC(1, sizeof(LogicalRow)));
    s->rows[0]->chars = static_cast<tagCharColor**>(GR_CALLOC(2, sizeof(tagCharColor*)));
    s->rowCount = 1;
} // released by Tree; LSan reports anything left

TEST(LogicalTreeTest, EveryFailedAllocationReportsAndLeavesNothing) {
    Decisions d;
    bool succeeded = false;
    for (int64_t n = 1; n < 500 && !succeeded; ++n) {
        for (const bool add : {false, true}) {
            Tree t;
            if (add) {
                d.root.decided_item_no = 0;
                ASSERT_EQ(LS_Push_LogicalTree(&t.tree, &d.table), LS_OK);
                d.root.decided_item_no = 1;
            }
            glyphread::memctl::failNthAllocation(n);
            const int32_t st =
                add ? LS_Add_LogicalTree(t.tree, &d.table) : LS_Push_LogicalTree(&t.tree, &d.table);
            glyphread::memctl::failNthAllocation(0);
            ASSERT_TRUE(st == LS_OK || st == LS_NO_MEMORY) << n;
            if (st == LS_OK && !add) succeeded = true;
        }
    }
    EXPECT_TRUE(succeeded);
    // Trees arrays and character copies.
    for (int64_t n = 1; n < 10; ++n) {
        LogicalTree** trees = nullptr;
        int32_t count = 0;
        tagCharColor a = charOf('a');
        tagCharColor* list[2] = {&a, &a};
        tagCharColor** copies = nullptr;
        glyphread::memctl::failNthAllocation(n);
        int32_t st = LS_Make_LogicalTrees(&trees, &count);
        if (st == LS_OK) st = LS_Make_LogicalTrees(&trees, &count);
        const int32_t st2 = LS_Push_CharColor(&copies, list, 2);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st == LS_OK || st == LS_NO_MEMORY) << n;
        ASSERT_TRUE(st2 == LS_OK || st2 == LS_NO_MEMORY) << n;
        LS_Free_LogicalTrees(&trees, count);
        for (int i = 0; copies && i < 2; ++i)
            GR_FREE(copies[i]);
        GR_FREE(copies);
    }
}

} // namespace
