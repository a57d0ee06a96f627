#include "glyphread/LogicalTree.h"

#include "RecordLayout.h"

#include <cstring>
#include <type_traits>

using glyphread::records::expectLayout;

static_assert(std::is_same_v<LogicalTree, VUMOOCR_LOGICAL_TREE>);
static_assert(std::is_same_v<LogicalNode, VUMOOCR_LOGICAL_NODE>);
static_assert(std::is_same_v<LogicalCandidate, VUMOOCR_LOGICAL_CANDIDATE>);
static_assert(std::is_same_v<LogicalString, VUMOOCR_LOGICAL_STRING>);
static_assert(std::is_same_v<LogicalRow, VUMOOCR_LOGICAL_ROW>);

// Counts keep their documented signedness whatever the other reading says.
static_assert(std::is_same_v<decltype(LogicalTree::nodeCount), int32_t>);
static_assert(std::is_same_v<decltype(LogicalTree::stringCount), uint32_t>);
static_assert(std::is_same_v<decltype(LogicalNode::flags), uint32_t>);
static_assert(std::is_same_v<decltype(LogicalNode::nodeId), uint32_t>);
static_assert(std::is_same_v<decltype(LogicalString::areaFlag), uint32_t>);
static_assert(std::is_same_v<decltype(LogicalString::cellCount), uint32_t>);
static_assert(std::is_same_v<decltype(LogicalString::reservedHalf), int16_t>);

namespace {

constexpr size_t P = sizeof(void*);

TEST(LogicalTreeRecords, FieldsInDocumentedOrderAndWidth) {
    expectLayout("tree", sizeof(LogicalTree),
                 {QV_FIELD(LogicalTree, root, P), QV_FIELD(LogicalTree, reserved, 4),
                  QV_FIELD(LogicalTree, nodes, P), QV_FIELD(LogicalTree, nodeCount, 4),
                  QV_FIELD(LogicalTree, strings, P), QV_FIELD(LogicalTree, stringCount, 4)});
    expectLayout("node", sizeof(LogicalNode),
                 {QV_FIELD(LogicalNode, flags, 4), QV_FIELD(LogicalNode, nodeType, 4),
                  QV_FIELD(LogicalNode, parent, P), QV_FIELD(LogicalNode, children, P),
                  QV_FIELD(LogicalNode, childCount, 4), QV_FIELD(LogicalNode, candidates, P),
                  QV_FIELD(LogicalNode, candidateCount, 4), QV_FIELD(LogicalNode, strings, P),
                  QV_FIELD(LogicalNode, stringCount, 4), QV_FIELD(LogicalNode, nodeId, 4),
                  QV_FIELD(LogicalNode, metaNodeId, 4), QV_FIELD(LogicalNode, name, P),
                  QV_FIELD(LogicalNode, classFlag, 4), QV_FIELD(LogicalNode, className, P),
                  QV_FIELD(LogicalNode, rebuild, 4)});
    expectLayout("candidate", sizeof(LogicalCandidate),
                 {QV_FIELD(LogicalCandidate, strings, P), QV_FIELD(LogicalCandidate, stringCount, 4)});
    expectLayout("string", sizeof(LogicalString),
                 {QV_FIELD(LogicalString, areaFlag, 4), QV_FIELD(LogicalString, area, 8),
                  QV_FIELD(LogicalString, text, P), QV_FIELD(LogicalString, chars, P),
                  QV_FIELD(LogicalString, charCount, 4), QV_FIELD(LogicalString, rows, P),
                  QV_FIELD(LogicalString, rowCount, 4), QV_FIELD(LogicalString, keyword, P),
                  QV_FIELD(LogicalString, keywordLength, 4), QV_FIELD(LogicalString, cells, P),
                  QV_FIELD(LogicalString, cellCount, 4), QV_FIELD(LogicalString, owners, P),
                  QV_FIELD(LogicalString, ownerCount, 4), QV_FIELD(LogicalString, reservedHalf, 2),
                  QV_FIELD(LogicalString, metaStringNo, 4), QV_FIELD(LogicalString, metaItemNo, 4),
                  QV_FIELD(LogicalString, sourceWord, 4)});
    expectLayout("row", sizeof(LogicalRow),
                 {QV_FIELD(LogicalRow, reserved, P), QV_FIELD(LogicalRow, flag, 1),
                  QV_FIELD(LogicalRow, reservedByte, 1), QV_FIELD(LogicalRow, area, 8),
                  QV_FIELD(LogicalRow, chars, P), QV_FIELD(LogicalRow, charCount, 4),
                  QV_FIELD(LogicalRow, reservedWords, 8), QV_FIELD(LogicalRow, last, 8)});
}

// The other reading of the string gives the reserved word before meta_st_no 32 bits; ours 16. Both
// readers must find meta_st_no, meta_id_no and the last word at the same bytes, so the half word and
// its padding take exactly four bytes and the reserved word of the other reading is the source word.
TEST(LogicalTreeRecords, StringReservedHalfWordTakesFourBytesBeforeMetaStringNo) {
    EXPECT_EQ(offsetof(LogicalString, metaStringNo) - offsetof(LogicalString, reservedHalf), 4u);
    EXPECT_EQ(offsetof(LogicalString, reservedHalf) % 4, 0u);
    EXPECT_EQ(offsetof(LogicalString, metaItemNo), offsetof(LogicalString, metaStringNo) + 4);
    EXPECT_EQ(offsetof(LogicalString, sourceWord), offsetof(LogicalString, metaItemNo) + 4);

    // Bytes written through the 32-bit reading of that word hold the half word in its low half.
    LogicalString s;
    std::memset(&s, 0xAB, sizeof s);
    const int32_t wide = 0x00000007;
    std::memcpy(reinterpret_cast<char*>(&s) + offsetof(LogicalString, reservedHalf), &wide, sizeof wide);
    EXPECT_EQ(s.reservedHalf, 7);
    EXPECT_EQ(static_cast<uint32_t>(s.metaStringNo), 0xABABABABu);
}

// A zero-filled tree is the empty tree: no root, both tables null with count 0.
TEST(LogicalTreeRecords, ZeroFilledTreeIsEmpty) {
    VUMOOCR_LOGICAL_TREE tree;
    std::memset(&tree, 0, sizeof tree);
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_EQ(tree.nodes, nullptr);
    EXPECT_EQ(tree.nodeCount, 0);
    EXPECT_EQ(tree.strings, nullptr);
    EXPECT_EQ(tree.stringCount, 0u);
}

} // namespace
