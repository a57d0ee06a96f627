#include "glyphread/MetaLogical.h"

#include "RecordLayout.h"

#include <cstring>
#include <type_traits>

using glyphread::records::expectLayout;

static_assert(std::is_same_v<MetaLogicalTree2, VUMOOCR_META_LOGICAL_STRUCTURE>);
static_assert(std::is_same_v<MetaLogicalNode2, VUMOOCR_META_LOGICAL_NODE>);
static_assert(std::is_same_v<MetaLogicalString2, VUMOOCR_META_LOGICAL_STRING>);
static_assert(std::is_same_v<MetaLogicalClass2, VUMOOCR_META_LOGICAL_CLASS>);
static_assert(std::is_same_v<MetaLogicalPattern, VUMOOCR_HIER_REGULAR_EXP>);
static_assert(std::is_same_v<MetaLogicalPiece, VUMOOCR_REGULAR_EXP>);
static_assert(std::is_same_v<MetaLogicalParams, VUMOOCR_META_ATTRIBUTE>);
static_assert(std::is_same_v<ExtendMetaLogicalTree, VUMOOCR_EXTENDED_META_LOGICAL_STRUCTURE>);
static_assert(std::is_same_v<MetaLogicalTree, VUMOOCR_KEYWORD>);

// Widths the template's own description gives win over the other reading.
static_assert(std::is_same_v<decltype(MetaLogicalTree2::stringCount), uint32_t>);
static_assert(std::is_same_v<decltype(MetaLogicalTree2::nodeCount), int32_t>);
static_assert(std::is_same_v<decltype(MetaLogicalTree2::classCount), uint32_t>);
static_assert(std::is_same_v<decltype(MetaLogicalClass2::charFlag), uint64_t>);

namespace {

constexpr size_t P = sizeof(void*);
constexpr size_t A = sizeof(VUMOOCR_META_ATTRIBUTE);

TEST(MetaLogicalRecords, TemplateFieldsInDocumentedOrderAndWidth) {
    using T = VUMOOCR_META_LOGICAL_STRUCTURE;
    expectLayout("template", sizeof(T),
                 {QV_FIELD(T, root, P), QV_FIELD(T, strings, P), QV_FIELD(T, stringCount, 4),
                  QV_FIELD(T, nodes, P), QV_FIELD(T, nodeCount, 4), QV_FIELD(T, classes, P),
                  QV_FIELD(T, classCount, 4), QV_FIELD(T, defaultAttribute, A)});
    using N = VUMOOCR_META_LOGICAL_NODE;
    expectLayout("node", sizeof(N),
                 {QV_FIELD(N, flags, 4), QV_FIELD(N, nodeType, 4), QV_FIELD(N, metaNodeId, 4),
                  QV_FIELD(N, name, P), QV_FIELD(N, dataClass, P), QV_FIELD(N, parent, P),
                  QV_FIELD(N, children, P), QV_FIELD(N, childCount, 4), QV_FIELD(N, strings, P),
                  QV_FIELD(N, stringCount, 4), QV_FIELD(N, attribute, A)});
    using S = VUMOOCR_META_LOGICAL_STRING;
    expectLayout("string", sizeof(S),
                 {QV_FIELD(S, charFlag, 4), QV_FIELD(S, node, P), QV_FIELD(S, dataCands, P),
                  QV_FIELD(S, dataCandCount, 4), QV_FIELD(S, itemCands, P), QV_FIELD(S, itemCandCount, 4),
                  QV_FIELD(S, attribute, A)});
    using R = VUMOOCR_REGULAR_EXP;
    expectLayout("regular expression", sizeof(R),
                 {QV_FIELD(R, pattern, P), QV_FIELD(R, categories, P), QV_FIELD(R, categoryCount, 4),
                  QV_FIELD(R, codes, P), QV_FIELD(R, codeCount, 4), QV_FIELD(R, minimum, 4),
                  QV_FIELD(R, maximum, 4)});
    using H = VUMOOCR_HIER_REGULAR_EXP;
    expectLayout("hierarchical expression", sizeof(H),
                 {QV_FIELD(H, elements, P), QV_FIELD(H, elementCount, 4)});
    using E = VUMOOCR_EXTENDED_META_LOGICAL_STRUCTURE;
    expectLayout("extended handle", sizeof(E),
                 {QV_FIELD(E, version, 4), QV_FIELD(E, v1, P), QV_FIELD(E, v2, P)});
    using G = VUMOOCR_META_GROUP_STRING;
    expectLayout("word list", sizeof(G), {QV_FIELD(G, words, P), QV_FIELD(G, wordCount, 4)});
}

// The class keeps the order flag, name, char flag, candidate array, count, with a 64-bit char
// flag: the other reading's count-before-array order must not creep in.
TEST(MetaLogicalRecords, ClassKeepsFlagNameCharFlagArrayCount) {
    using C = VUMOOCR_META_LOGICAL_CLASS;
    expectLayout("class", sizeof(C),
                 {QV_FIELD(C, flag, 4), QV_FIELD(C, name, P), QV_FIELD(C, charFlag, 8),
                  QV_FIELD(C, dataCands, P), QV_FIELD(C, dataCandCount, 4)});
    EXPECT_LT(offsetof(C, dataCands), offsetof(C, dataCandCount));
}

// Item candidates, data candidates and the one candidate record of the internal code lie the same
// way: owner, text or pattern pointer, attribute set, and the same size (they sit in arrays).
TEST(MetaLogicalRecords, ItemDataAndCandidateRecordsShareOneLayout) {
    using I = VUMOOCR_META_LOGICAL_ITEM;
    using D = VUMOOCR_META_LOGICAL_DATA;
    using K = MetaLogicalCandidate2;
    struct Row {
        const char* name;
        size_t owner, pointer, attribute, size;
    } const rows[] = {
        {"item", offsetof(I, owner), offsetof(I, text), offsetof(I, attribute), sizeof(I)},
        {"data", offsetof(D, owner), offsetof(D, exp), offsetof(D, attribute), sizeof(D)},
        {"candidate (keyword)", offsetof(K, owner), offsetof(K, u.keyword), offsetof(K, attribute),
         sizeof(K)},
        {"candidate (pattern)", offsetof(K, owner), offsetof(K, u.pattern), offsetof(K, attribute),
         sizeof(K)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.owner, 0u);
        EXPECT_EQ(r.pointer, P);
        EXPECT_EQ(r.attribute, 2 * P);
        EXPECT_EQ(r.size, 2 * P + A);
    }
    EXPECT_EQ(sizeof(K::u), P);
}

TEST(MetaLogicalRecords, AttributeIsSevenBlocksInGroupOrder) {
    using M = VUMOOCR_META_ATTRIBUTE;
    expectLayout("attribute", sizeof(M),
                 {QV_FIELD(M, barcode, P), QV_FIELD(M, switches, P), QV_FIELD(M, string, P),
                  QV_FIELD(M, area, P), QV_FIELD(M, relation, P), QV_FIELD(M, count, P),
                  QV_FIELD(M, extra, P)});
    EXPECT_EQ(sizeof(M), 7 * P);

    // The groups' 32-bit words by position, as the stages that read unnamed values by position see them.
    EXPECT_EQ(sizeof(VUMOOCR_META_PARAM_SWITCH), 16u);
    EXPECT_EQ(sizeof(VUMOOCR_META_PARAM_AREA), 15 * 4u);
    EXPECT_EQ(sizeof(VUMOOCR_META_PARAM_COUNT), 11 * 4u);
    EXPECT_EQ(sizeof(VUMOOCR_META_PARAM_EXTRA), 6 * 4u);
    EXPECT_EQ(offsetof(VUMOOCR_META_PARAM_AREA, row_merge_distance), 9 * 4u);
    EXPECT_EQ(offsetof(VUMOOCR_META_PARAM_STRING, prior), 6 * 4u);
    EXPECT_EQ(offsetof(VUMOOCR_META_PARAM_BARCODE, bar_chars) % P, 0u);

    // The learned position ranges are eight consecutive words, the flag keyword two words later.
    using Rel = VUMOOCR_META_PARAM_RELATION;
    const size_t ranges[] = {offsetof(Rel, left_reach),   offsetof(Rel, up_reach),
                             offsetof(Rel, right_reach),  offsetof(Rel, down_reach),
                             offsetof(Rel, upward_bits),  offsetof(Rel, inverse_cell_limit),
                             offsetof(Rel, h_cell_limit), offsetof(Rel, v_cell_limit)};
    for (size_t i = 1; i < 8; ++i)
        EXPECT_EQ(ranges[i], ranges[0] + 4 * i) << i;
    EXPECT_EQ(offsetof(Rel, keyword), ranges[7] + 8);
    EXPECT_EQ(offsetof(Rel, independent_flag) + 4, offsetof(Rel, cell_margin));
    EXPECT_EQ(offsetof(Rel, clique_flag), offsetof(Rel, upper) + P);
}

// Zero-filled records are the empty records: a template with no root, null tables and an empty
// default attribute; an attribute with seven null blocks.
TEST(MetaLogicalRecords, ZeroFilledTemplateAndAttributeAreEmpty) {
    VUMOOCR_META_LOGICAL_STRUCTURE t;
    std::memset(&t, 0, sizeof t);
    EXPECT_EQ(t.root, nullptr);
    EXPECT_EQ(t.strings, nullptr);
    EXPECT_EQ(t.stringCount, 0u);
    EXPECT_EQ(t.nodes, nullptr);
    EXPECT_EQ(t.nodeCount, 0);
    EXPECT_EQ(t.classes, nullptr);
    EXPECT_EQ(t.classCount, 0u);
    const VUMOOCR_META_ATTRIBUTE& a = t.defaultAttribute;
    for (const void* block : {static_cast<const void*>(a.barcode), static_cast<const void*>(a.switches),
                              static_cast<const void*>(a.string), static_cast<const void*>(a.area),
                              static_cast<const void*>(a.relation), static_cast<const void*>(a.count),
                              static_cast<const void*>(a.extra)})
        EXPECT_EQ(block, nullptr);
}

} // namespace
