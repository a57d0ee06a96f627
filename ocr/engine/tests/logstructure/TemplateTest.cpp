// Version-2 templates from version-1 templates, and the deep attribute copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"
#include "memctl/AllocFailHook.h"

namespace {

// A version-1 template: a root, an item node with a keyword string and two extra-string entries,
// and its data child with a pattern string and a class.
struct V1 {
    // The members of this fixture point at one another, so it must not be copied or moved; each
    // test builds its own and changes it freely.
    char kw[16] = "\x90\xBF\x8B\x81";
    char* itemTexts[1] = {kw};
    char pieceText[4] = "*";
    uint8_t types[2] = {8, 1};
    uint16_t codes[1] = {0x824F};
    VUMOOCR_REGULAR_EXP pieces[1]{};
    VUMOOCR_HIER_REGULAR_EXP pattern{};
    MetaLogicalString itemString{}, dataString{};
    // The order in this table gives the index of a string. A node's string pointer is resolved by
    // its place here, and the converted string stands at the same index.
    MetaLogicalString* strings[2] = {&itemString, &dataString};
    char className[8] = "amount";
    MetaLogicalClass cls{};
    MetaLogicalClass* classes[1] = {&cls};
    char rootName[8] = "root", itemName[8] = "invoice", dataName[8] = "number";
    MetaLogicalNode root{}, item{}, data{};
    // Parent, child and list pointers are resolved through this table in the same way, so each
    // node that is referred to has to be in it.
    MetaLogicalNode* nodes[3] = {&root, &item, &data};
    MetaLogicalNode* rootChildren[1] = {&item};
    MetaLogicalNode* itemChildren[1] = {&data};
    MetaLogicalString* itemStrings[1] = {&itemString};
    MetaLogicalString* dataStrings[1] = {&dataString};
    MetaLogicalNode* foreside[1] = {&data};
    char w1[4] = "x", w2[4] = "y";
    char* words1[1] = {w1};
    char* words2[1] = {w2};
    VUMOOCR_META_GROUP_STRING g1{words1, 1}, g2{words2, 1};
    VUMOOCR_META_GROUP_STRING* groups1[1] = {&g1};
    VUMOOCR_META_GROUP_STRING* groups2[1] = {&g2};
    MetaLogicalExtraString extra[2]{};
    MetaLogicalTree tree{};

    V1() {
        pieces[0].pattern = pieceText;
        pieces[0].categories = types;
        pieces[0].categoryCount = 2;
        pieces[0].codes = codes;
        pieces[0].codeCount = 1;
        pieces[0].minimum = 3;
        pieces[0].maximum = 9;
        // The string and the class below share this one pattern. The conversion must give each a
        // candidate of its own, as they differ in owner and attributes.
        pattern.elements = pieces;
        pattern.elementCount = 1;
        itemString.itemCands = itemTexts;
        itemString.itemCandCount = 1;
        itemString.node = &item;
        itemString.max_char_no = 12;
        itemString.prior = 300;
        dataString.dataCands = &pattern;
        dataString.dataCandCount = 1;
        dataString.node = &data;
        dataString.flag = 0x20;
        cls.id = 5;
        cls.name = className;
        // Bit 32 is set, so the value would become 0 if the flags passed through 32 bits on the
        // way.
        cls.flags = 0x100000000ull;
        cls.dataCands = &pattern;
        cls.dataCandCount = 1;
        root.name = rootName;
        root.childCount = 1;
        root.children = rootChildren;
        item.id = 1;
        item.name = itemName;
        item.parent = &root;
        item.childCount = 1;
        item.children = itemChildren;
        item.stringCount = 1;
        item.strings = itemStrings;
        item.max_str_no = 2;
        item.foreside = foreside;
        item.foresideCount = 1;
        item.upper = &root;
        item.clique_flag = 1;
        extra[0].prohibit = groups1;
        extra[0].prohibitCount = 1;
        extra[1].prohibit = groups2;
        extra[1].prohibitCount = 1;
        item.extra = extra;
        item.extraCount = 2;
        data.id = 2;
        data.nodeType = 1;
        data.name = dataName;
        data.parent = &item;
        data.dataClass = &cls;
        data.stringCount = 1;
        data.strings = dataStrings;
        data.independent_flag = 2;
        tree.strings = strings;
        tree.stringCount = 2;
        tree.nodes = nodes;
        tree.nodeCount = 3;
        tree.classes = classes;
        tree.classCount = 1;
    }
};

// Releases the template even when the maker has failed, so a half-built tree has to be in a state
// the release can take. The null start value tells the maker to create a new tree.
struct Handle {
    ExtendMetaLogicalTree* h = nullptr;
    ~Handle() { LS_Free_Extend_Meta_Logical_Tree(&h); }
};

// Compares the converted tree with its source in two ways: links must lead to nodes, strings and
// classes of the new tree, and texts must be equal in content but lie at other addresses, so that
// the new tree does not depend on the old one.
TEST(TemplateTest, ConvertsNodesStringsClassesAndAttributes) {
    V1 v1;
    Handle h;
    ASSERT_EQ(LS_Make_Extend_Meta_Logical_Tree(&v1.tree, &h.h), LS_OK);
    EXPECT_EQ(h.h->version, 2);
    EXPECT_EQ(h.h->v1, nullptr);
    const MetaLogicalTree2& t = *h.h->v2;
    ASSERT_EQ(t.nodeCount, 3);
    ASSERT_EQ(t.stringCount, 2u);
    ASSERT_EQ(t.classCount, 1u);
    EXPECT_EQ(t.root, t.nodes[0]);
    const MetaLogicalNode2 *root = t.nodes[0], *item = t.nodes[1], *data = t.nodes[2];
    EXPECT_EQ(item->parent, root);
    EXPECT_EQ(data->parent, item);
    ASSERT_EQ(item->childCount, 1);
    EXPECT_EQ(item->children[0], data);
    EXPECT_STREQ(item->name, "invoice");
    // Equal text at a different address shows that the name was copied and not borrowed from the
    // source.
    EXPECT_NE(item->name, v1.itemName);
    EXPECT_EQ(data->nodeType, 1u);
    EXPECT_EQ(data->metaNodeId, 2);
    EXPECT_EQ(data->dataClass, t.classes[0]); // the class of the same index
    EXPECT_EQ(item->dataClass, nullptr);

    ASSERT_EQ(item->stringCount, 1);
    const MetaLogicalString2* is = item->strings[0];
    EXPECT_EQ(is, t.strings[0]);
    EXPECT_EQ(is->node, item);
    ASSERT_EQ(is->itemCandCount, 1);
    EXPECT_STREQ(is->itemCands[0].text, v1.kw);
    // A candidate of a string points back to that string; candidates of a class have no owner.
    EXPECT_EQ(is->itemCands[0].owner, is);
    const MetaLogicalString2* ds = data->strings[0];
    EXPECT_EQ(ds->charFlag, 0x20);
    ASSERT_EQ(ds->dataCandCount, 1);
    const VUMOOCR_REGULAR_EXP& piece = ds->dataCands[0].exp->elements[0];
    EXPECT_STREQ(piece.pattern, "*");
    EXPECT_NE(piece.pattern, v1.pieceText);
    ASSERT_EQ(piece.categoryCount, 2);
    EXPECT_EQ(piece.categories[0], 8);
    EXPECT_EQ(piece.codes[0], 0x824F);
    EXPECT_EQ(piece.maximum, 9);

    const MetaLogicalClass2* c = t.classes[0];
    EXPECT_EQ(c->flag, 5);
    EXPECT_STREQ(c->name, "amount");
    EXPECT_EQ(c->charFlag, 0x100000000ull);
    ASSERT_EQ(c->dataCandCount, 1);
    EXPECT_EQ(c->dataCands[0].owner, nullptr);
    EXPECT_EQ(c->dataCands[0].attribute.barcode, nullptr); // class candidates carry no set

    // Node attributes over the defaults, passed on to strings and candidates.
    const VUMOOCR_META_ATTRIBUTE& ia = item->attribute;
    ASSERT_NE(ia.barcode, nullptr);
    // The node has its own copy of the table and not a pointer to the defaults, so changing or
    // releasing one leaves the other alone.
    EXPECT_NE(ia.barcode->bar_chars, t.defaultAttribute.barcode->bar_chars);
    // Takes exactly two bytes from the entry, so the comparison does not depend on what follows
    // them.
    EXPECT_EQ(std::string(ia.barcode->bar_chars[13], 2), "\x82\x68");
    EXPECT_EQ(ia.count->max_str_no, 2);
    EXPECT_EQ(ia.relation->clique_flag, 1);
    ASSERT_EQ(ia.relation->foreside_no, 1);
    // The list holds the converted node, not the address stored in the source.
    EXPECT_EQ(ia.relation->foreside[0], data);
    EXPECT_EQ(ia.relation->upper, root);
    // Only the first extra-string entry is used.
    ASSERT_EQ(ia.string->prohibit_word_count, 1);
    EXPECT_STREQ(ia.string->prohibit_words[0]->words[0], "x");
    EXPECT_NE(ia.string->prohibit_words[0]->words[0], v1.w1);
    // Limits set on the string show up at the string and are passed down to its candidates, but do
    // not go back up: the node's own max_char_no stays 0.
    EXPECT_EQ(is->attribute.string->max_char_no, 12);
    EXPECT_EQ(is->attribute.string->prior, 300);
    EXPECT_EQ(ia.string->max_char_no, 0);
    EXPECT_EQ(is->itemCands[0].attribute.string->prior, 300);
    EXPECT_STREQ(is->itemCands[0].attribute.string->prohibit_words[0]->words[0], "x");
    // independent_flag 2: one ancestor level for the node, its strings and candidates.
    EXPECT_EQ(item->attribute.relation->max_hierarchy, 2);
    EXPECT_EQ(data->attribute.relation->max_hierarchy, 1);
    EXPECT_EQ(ds->attribute.relation->max_hierarchy, 1);
    EXPECT_EQ(ds->dataCands[0].attribute.relation->max_hierarchy, 1);
}

TEST(TemplateTest, PartsAlreadyPresentAreKept) {
    V1 v1;
    {
        // No string table: string count 0.
        v1.tree.strings = nullptr;
        v1.tree.stringCount = 0;
        // The nodes' counts must be 0 as well, since a node that still names a string while the
        // table is empty makes the conversion return LS_ABSENT.
        v1.item.stringCount = v1.data.stringCount = 0;
        Handle h;
        ASSERT_EQ(LS_Make_Extend_Meta_Logical_Tree(&v1.tree, &h.h), LS_OK);
        EXPECT_EQ(h.h->v2->stringCount, 0u);
        EXPECT_EQ(h.h->v2->nodeCount, 3);
    }
    V1 full;
    Handle h;
    ASSERT_EQ(LS_Make_Extend_Meta_Logical_Tree(&full.tree, &h.h), LS_OK);
    // The second call gets the filled handle and must leave its nodes alone: same address, still 3
    // of them, and max_str_no still 2 although the source now says 9.
    MetaLogicalNode2* before = h.h->v2->nodes[1];
    full.item.max_str_no = 9;
    ASSERT_EQ(LS_Make_Extend_Meta_Logical_Tree(&full.tree, &h.h), LS_OK);
    EXPECT_EQ(h.h->v2->nodes[1], before);
    EXPECT_EQ(before->attribute.count->max_str_no, 2);
    EXPECT_EQ(h.h->v2->nodeCount, 3);
}

// Each case breaks one reference of an otherwise complete template. The conversion looks pointers
// up in the tables, and one it cannot find must end in LS_ABSENT.
TEST(TemplateTest, IndicesThatPointNowhereGiveAbsent) {
    struct Case {
        const char* name;
        void (*spoil)(V1&);
    };
    // Static, so that the lambdas can use them without a capture; a lambda with captures would not
    // convert to the plain function pointer in Case.
    static MetaLogicalNode stranger{};
    static MetaLogicalString strangeString{};
    const Case cases[] = {
        {"unknown parent", [](V1& v) { v.data.parent = &stranger; }},
        {"unknown child", [](V1& v) { v.itemChildren[0] = &stranger; }},
        {"unknown string", [](V1& v) { v.dataStrings[0] = &strangeString; }},
        {"string while the table is empty",
         [](V1& v) {
             v.tree.strings = nullptr;
             v.tree.stringCount = 0;
         }},
        {"unknown list entry", [](V1& v) { v.foreside[0] = &stranger; }},
        {"unknown class", [](V1& v) { v.tree.classCount = 0; }},
    };
    for (const Case& c : cases) {
        V1 v1;
        c.spoil(v1);
        Handle h;
        EXPECT_EQ(LS_Make_Extend_Meta_Logical_Tree(&v1.tree, &h.h), LS_ABSENT) << c.name;
    }
}

// Copies from one filled parameter set over another, then changes and releases parts of the
// source. A list shared by both would show the change or be released twice at the end.
TEST(TemplateTest, DeepCopyOwnsEverythingAndReleasesTheOldGroups) {
    MetaLogicalParams src{}, dst{};
    ASSERT_EQ(LS2_Make_MetaLogicalParams(&src), LS_OK);
    ASSERT_EQ(LS2_Make_MetaLogicalParams(&dst), LS_OK); // old groups: released by the copy
    V1 v1;
    // The words are copied into the source because its groups are released at the end, while the
    // fixture's arrays are not heap memory.
    ASSERT_EQ(LS_Copy_WordLists(v1.groups1, 1, &src.string->prohibit_words), LS_OK);
    src.string->prohibit_word_count = 1;
    VUMOOCR_META_LOGICAL_NODE node{};
    // The array is owned, the nodes in it are not. The copy must therefore get a new array with
    // the same entries, and the release must leave the local node alone.
    src.relation->near_nodes = static_cast<VUMOOCR_META_LOGICAL_NODE**>(GR_CALLOC(1, sizeof(void*)));
    src.relation->near_nodes[0] = &node;
    src.relation->near_no = 1;
    ASSERT_EQ(LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &src, &dst), LS_OK);
    // Change the source's lists: the copy keeps its own.
    src.string->prohibit_words[0]->words[0][0] = 'z';
    // Releases a whole list of the source while the target still has its own to give back later.
    LS_Free_WordLists(&src.string->essential_words, &src.string->essential_word_count);
    src.string->separators[1][0] = ';';
    EXPECT_STREQ(dst.string->prohibit_words[0]->words[0], "x");
    EXPECT_EQ(dst.string->separators[1][0], '.');
    ASSERT_EQ(dst.relation->near_no, 1);
    EXPECT_NE(dst.relation->near_nodes, src.relation->near_nodes);
    EXPECT_EQ(dst.relation->near_nodes[0], &node);
    EXPECT_EQ(dst.string->clique_rate, 1000);
    EXPECT_EQ(LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &src, nullptr), LS_ABSENT);
    LS2_Free_MetaLogicalParams_Groups(&src);
    LS2_Free_MetaLogicalParams_Groups(&dst);
}

// The allocation that fails moves on by one per round until the conversion gets through. A fresh
// handle in each round matters, because parts already present in a used one would be kept and
// fewer allocations made.
TEST(TemplateTest, EveryFailedAllocationReportsAndLeavesNothing) {
    V1 v1;
    bool succeeded = false;
    for (int64_t n = 1; n < 3000 && !succeeded; ++n) {
        Handle h;
        glyphread::memctl::failNthAllocation(n);
        const int32_t st = LS_Make_Extend_Meta_Logical_Tree(&v1.tree, &h.h);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st == LS_OK || st == LS_NO_MEMORY) << n;
        succeeded = st == LS_OK;
    }
    EXPECT_TRUE(succeeded);
    // The parameter makers too: each failure leaves groups the releaser takes back.
    for (int64_t n = 1; n < 200; ++n) {
        // The three makers run in turn with the same n, and each result is released whatever the
        // status was, so a partial set must suit its releaser.
        MetaLogicalParams p{};
        glyphread::memctl::failNthAllocation(n);
        const int32_t st = LS2_Make_MetaLogicalParams(&p);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st == LS_OK || st == LS_NO_MEMORY) << n;
        LS2_Free_MetaLogicalParams_Groups(&p);
        // Allocated before the hook is set, so this record does not count towards n.
        auto* old = static_cast<OldMetaLogicalParams*>(GR_CALLOC(1, sizeof(OldMetaLogicalParams)));
        glyphread::memctl::failNthAllocation(n);
        const int32_t st1 = LS2_Make_OldMetaLogicalParams(old);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st1 == LS_OK || st1 == LS_NO_MEMORY) << n;
        LS2_FREE_OldMetaLogicalParams(old);
        LogicalParams* lp = nullptr;
        glyphread::memctl::failNthAllocation(n);
        const int32_t st2 = LS2_Make_LogicalParams(&lp);
        glyphread::memctl::failNthAllocation(0);
        ASSERT_TRUE(st2 == LS_OK || st2 == LS_NO_MEMORY) << n;
        LS2_FREE_LogicalParams(lp);
        // Stops once n lies beyond the allocations of all three makers; larger values would just
        // repeat the successful run.
        if (st == LS_OK && st1 == LS_OK && st2 == LS_OK) break;
    }
}

} // namespace
