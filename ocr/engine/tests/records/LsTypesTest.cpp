#include "logstructure/LsTypes.h"

#include "RecordLayout.h"

#include <cstring>
#include <type_traits>

using glyphread::records::expectLayout;

static_assert(std::is_same_v<LS_TABLE, SubTable>);
static_assert(std::is_same_v<NodeInfo, LS_NODE_INFO>);
static_assert(std::is_same_v<NodeAttribute, LS_NODE_ATTRIBUTE>);
static_assert(std::is_same_v<LOGICAL_WORK_TREE, LogicalWorkTree>);
static_assert(std::is_same_v<LOGICAL_WORK_NODE, LogicalWorkNode>);
static_assert(std::is_same_v<LOGICAL_WORK_CANDIDATE, LogicalWorkCandidate>);
static_assert(std::is_same_v<LOGICAL_WORK_CLASS, LogicalWorkClass>);
static_assert(std::is_same_v<LOGICAL_WORK_EXTRACT_INFO, LogicalWorkExtractInfo>);
static_assert(std::is_same_v<LOGICAL_WORK_EXTRACT_INFO_SET, LogicalWorkExtractInfoSet>);
static_assert(std::is_same_v<MARGINAL_EXTRACT_INFO, LogicalMarginalInfo>);
static_assert(std::is_same_v<LOGICAL_EXTRACT_INFO, LogicalExtractInfo>);

namespace {

constexpr size_t P = sizeof(void*);

TEST(LsTypesRecords, SubTableFamilyInDocumentedOrderAndWidth) {
    using T = SubTable;
    expectLayout(
        "sub-table", sizeof(T),
        {QV_FIELD(T, start_col, 2),    QV_FIELD(T, start_row, 2),      QV_FIELD(T, end_col, 2),
         QV_FIELD(T, end_row, 2),      QV_FIELD(T, edge_no_x, 2),      QV_FIELD(T, edge_no_y, 2),
         QV_FIELD(T, edge_pos_x, P),   QV_FIELD(T, edge_pos_y, P),     QV_FIELD(T, junctions, P),
         QV_FIELD(T, corner_no, 2),    QV_FIELD(T, corner_cell_no, P), QV_FIELD(T, normal, 2),
         QV_FIELD(T, corner_cells, P), QV_FIELD(T, added, 2),          QV_FIELD(T, added_cells, P),
         QV_FIELD(T, grid_no, 2),      QV_FIELD(T, grid_cells, P),     QV_FIELD(T, grid, P),
         QV_FIELD(T, item_set_no, 2),  QV_FIELD(T, item_set, P),       QV_FIELD(T, data_set_no, 2),
         QV_FIELD(T, data_set, P),     QV_FIELD(T, class_set_no, 2),   QV_FIELD(T, class_sets, P),
         QV_FIELD(T, node_no, 2),      QV_FIELD(T, node_infos, P),     QV_FIELD(T, attribute_no, 2)});
    // The six leading 16-bit words are the 12 leading bytes the version-1 reading names.
    EXPECT_EQ(offsetof(T, edge_pos_x), 16u);
    using C = SubCell;
    expectLayout("sub-cell", sizeof(C),
                 {QV_FIELD(C, corner_index, 2), QV_FIELD(C, cell_index, 2),   QV_FIELD(C, flag, 2),
                  QV_FIELD(C, cell_no, 2),      QV_FIELD(C, x0, 2),           QV_FIELD(C, y0, 2),
                  QV_FIELD(C, x1, 2),           QV_FIELD(C, y1, 2),           QV_FIELD(C, inner_x0, 2),
                  QV_FIELD(C, inner_y0, 2),     QV_FIELD(C, inner_x1, 2),     QV_FIELD(C, inner_y1, 2),
                  QV_FIELD(C, cell, P),         QV_FIELD(C, merged_into, P),  QV_FIELD(C, item_no, 2),
                  QV_FIELD(C, item_sets, P),    QV_FIELD(C, item_entries, P), QV_FIELD(C, data_no, 2),
                  QV_FIELD(C, data_sets, P),    QV_FIELD(C, data_entries, P), QV_FIELD(C, node_marks_a, P),
                  QV_FIELD(C, node_marks_b, P), QV_FIELD(C, node_marks_no, 2)});
    expectLayout("grid cell", sizeof(GridCell),
                 {QV_FIELD(GridCell, owner, P), QV_FIELD(GridCell, grid_index, 2),
                  QV_FIELD(GridCell, grid_marks_a, P), QV_FIELD(GridCell, grid_marks_b, P),
                  QV_FIELD(GridCell, grid_marks_no, 2)});
    expectLayout("junction", sizeof(Junction),
                 {QV_FIELD(Junction, line_flags, 2), QV_FIELD(Junction, v_line, P),
                  QV_FIELD(Junction, h_line, P), QV_FIELD(Junction, v_max, 2), QV_FIELD(Junction, v_min, 2),
                  QV_FIELD(Junction, h_max, 2), QV_FIELD(Junction, h_min, 2)});
    using R = RQSUBCELL;
    expectLayout("capture cell", sizeof(R),
                 {QV_FIELD(R, x0, 2),        QV_FIELD(R, y0, 2),          QV_FIELD(R, x1, 2),
                  QV_FIELD(R, y1, 2),        QV_FIELD(R, item_no, 4),     QV_FIELD(R, items, P),
                  QV_FIELD(R, data_no, 4),   QV_FIELD(R, datas, P),       QV_FIELD(R, string_no, 4),
                  QV_FIELD(R, strings, P),   QV_FIELD(R, cell_status, 4), QV_FIELD(R, grid_extent, 16),
                  QV_FIELD(R, cell_kind, 4), QV_FIELD(R, cap_x0, 2),      QV_FIELD(R, cap_y0, 2),
                  QV_FIELD(R, cap_x1, 2),    QV_FIELD(R, cap_y1, 2),      QV_FIELD(R, cell, P),
                  QV_FIELD(R, node_hits, P), QV_FIELD(R, has_chars, 2),   QV_FIELD(R, data_direction, 2)});
    using D = CaptureData;
    expectLayout("capture data", sizeof(D),
                 {QV_FIELD(D, x0, 2), QV_FIELD(D, y0, 2), QV_FIELD(D, x1, 2), QV_FIELD(D, y1, 2),
                  QV_FIELD(D, row_no, 4), QV_FIELD(D, col_no, 4), QV_FIELD(D, rqsubcells_a, P),
                  QV_FIELD(D, rqsubcells, P), QV_FIELD(D, cell_map, P), QV_FIELD(D, capture_no, 4),
                  QV_FIELD(D, captures_a, P), QV_FIELD(D, captures, P)});
    using O = CaptureDataOld;
    expectLayout("capture data (version 1)", sizeof(O),
                 {QV_FIELD(O, x0, 2), QV_FIELD(O, y0, 2), QV_FIELD(O, x1, 2), QV_FIELD(O, y1, 2),
                  QV_FIELD(O, row_no, 4), QV_FIELD(O, col_no, 4), QV_FIELD(O, rqsubcells, P),
                  QV_FIELD(O, cell_map, P), QV_FIELD(O, capture_no, 4), QV_FIELD(O, captures, P)});
}

// A zero-filled sub-table is the empty one: no edges, cells, grid, sets or node information.
TEST(LsTypesRecords, ZeroFilledSubTableIsEmpty) {
    SubTable t;
    std::memset(&t, 0, sizeof t);
    EXPECT_EQ(t.edge_no_x + t.edge_no_y + t.corner_no + t.added + t.grid_no, 0);
    EXPECT_EQ(t.item_set_no + t.data_set_no + t.class_set_no + t.node_no + t.attribute_no, 0);
    EXPECT_EQ(t.edge_pos_x, nullptr);
    EXPECT_EQ(t.junctions, nullptr);
    EXPECT_EQ(t.corner_cells, nullptr);
    EXPECT_EQ(t.grid, nullptr);
    EXPECT_EQ(t.item_set, nullptr);
    EXPECT_EQ(t.node_infos, nullptr);
}

// Item and data sets agree field for field except char_no, which only the item set has: the fields
// before it sit at the same offsets, and the data set has nothing between the sub-cell array and
// the decision word.
TEST(LsTypesRecords, ItemAndDataSetsDifferOnlyByCharNo) {
    using I = ItemSet;
    using D = DataSet;
    struct Row {
        const char* name;
        size_t item, data;
    } const head[] = {
        {"set_flag", offsetof(I, set_flag), offsetof(D, set_flag)},
        {"kwd_string", offsetof(I, kwd_string), offsetof(D, kwd_string)},
        {"string_no", offsetof(I, string_no), offsetof(D, string_no)},
        {"kwd", offsetof(I, kwd), offsetof(D, kwd)},
        {"node_no", offsetof(I, node_no), offsetof(D, node_no)},
        {"info", offsetof(I, info), offsetof(D, info)},
        {"extract_no", offsetof(I, extract_no), offsetof(D, extract_no)},
        {"piece_no", offsetof(I, piece_no), offsetof(D, piece_no)},
        {"node_info", offsetof(I, node_info), offsetof(D, node_info)},
        {"cell_no", offsetof(I, cell_no), offsetof(D, cell_no)},
        {"cell", offsetof(I, cell), offsetof(D, cell)},
    };
    for (const Row& r : head)
        EXPECT_EQ(r.item, r.data) << r.name;
    EXPECT_EQ(offsetof(I, char_no), offsetof(I, cell) + P);
    // Without char_no the data set's decision word follows its sub-cell array directly.
    EXPECT_EQ(offsetof(D, decision_case_flag), offsetof(D, cell) + P);
    expectLayout("item set", sizeof(I),
                 {QV_FIELD(I, set_flag, 2),
                  QV_FIELD(I, kwd_string, P),
                  QV_FIELD(I, string_no, 2),
                  QV_FIELD(I, kwd, P),
                  QV_FIELD(I, node_no, 2),
                  QV_FIELD(I, info, P),
                  QV_FIELD(I, extract_no, 2),
                  QV_FIELD(I, piece_no, 2),
                  QV_FIELD(I, node_info, P),
                  QV_FIELD(I, cell_no, 2),
                  QV_FIELD(I, cell, P),
                  QV_FIELD(I, char_no, 2),
                  QV_FIELD(I, decision_case_flag, 4),
                  QV_FIELD(I, forward_prob, 4),
                  QV_FIELD(I, backward_prob, 4),
                  QV_FIELD(I, posterior_prob, 4),
                  QV_FIELD(I, booking_item_no, 2),
                  QV_FIELD(I, booking_item, P),
                  QV_FIELD(I, booking_data_no, 2),
                  QV_FIELD(I, booking_data, P),
                  QV_FIELD(I, rate, 4),
                  QV_FIELD(I, recount_factor, 4),
                  QV_FIELD(I, attr, P),
                  QV_FIELD(I, base_rate, 4),
                  QV_FIELD(I, char_gap, 4)});
    expectLayout(
        "class set", sizeof(ClassSet),
        {QV_FIELD(ClassSet, meta_class, P), QV_FIELD(ClassSet, member_no, 2), QV_FIELD(ClassSet, member, P)});
}

TEST(LsTypesRecords, NodeInformationAndAttributeInDocumentedOrder) {
    using A = LS_NODE_ATTRIBUTE;
    expectLayout("node attribute", sizeof(A),
                 {QV_FIELD(A, node_id, 2),
                  QV_FIELD(A, node_no, 2),
                  QV_FIELD(A, record_flag, 4),
                  QV_FIELD(A, node_type, 4),
                  QV_FIELD(A, backside_cllique_no, 2),
                  QV_FIELD(A, backside_cllique, P),
                  QV_FIELD(A, foreside_cllique_no, 2),
                  QV_FIELD(A, foreside_cllique, P),
                  QV_FIELD(A, elimination_node_no, 2),
                  QV_FIELD(A, elimination_node, P),
                  QV_FIELD(A, near_no, 2),
                  QV_FIELD(A, near_node, P),
                  QV_FIELD(A, relation_target, P),
                  QV_FIELD(A, max_str_no, 2),
                  QV_FIELD(A, clique_flag, 2),
                  QV_FIELD(A, matrix_flag, 2),
                  QV_FIELD(A, upper_item, 2),
                  QV_FIELD(A, position_flag, 4),
                  QV_FIELD(A, independent_flag, 4),
                  QV_FIELD(A, meta_node, P),
                  QV_FIELD(A, meta_class, P),
                  QV_FIELD(A, name, 256)});
    // The four 16-bit extras follow the relation target without a gap and the 8-byte value after them.
    EXPECT_EQ(offsetof(A, upper_item), offsetof(A, max_str_no) + 6);
    EXPECT_EQ(offsetof(A, position_flag), offsetof(A, max_str_no) + 8);

    using N = LS_NODE_INFO;
    expectLayout("node information", sizeof(N),
                 {QV_FIELD(N, next, P),
                  QV_FIELD(N, child_no, 2),
                  QV_FIELD(N, children, P),
                  QV_FIELD(N, item_set_no, 2),
                  QV_FIELD(N, item_sets, P),
                  QV_FIELD(N, data_set_no, 2),
                  QV_FIELD(N, data_sets, P),
                  QV_FIELD(N, decision_flags, 2),
                  QV_FIELD(N, decision_posterior, 4),
                  QV_FIELD(N, decision_weight, 4),
                  QV_FIELD(N, decided_item_no, 2),
                  QV_FIELD(N, decided_items, P),
                  QV_FIELD(N, decided_data_no, 2),
                  QV_FIELD(N, decided_datas, P),
                  QV_FIELD(N, decision_mark, 2),
                  QV_FIELD(N, attribute, P),
                  QV_FIELD(N, no_item_belief, 4),
                  QV_FIELD(N, no_item_backward, 4),
                  QV_FIELD(N, no_item_value, 4),
                  QV_FIELD(N, pending, 2),
                  QV_FIELD(N, columns, P),
                  QV_FIELD(N, rows, P),
                  QV_FIELD(N, matrices, P)});
    // The two no-item floats are the one 64-bit word of the other reading: eight aligned bytes.
    EXPECT_EQ(offsetof(N, no_item_belief) % 8, 0u);
    EXPECT_EQ(offsetof(N, no_item_backward), offsetof(N, no_item_belief) + 4);
}

TEST(LsTypesRecords, WorkTreeRecordsInDocumentedOrder) {
    using X = LogicalExtractInfo;
    expectLayout(
        "extract", sizeof(X),
        {QV_FIELD(X, data_entry, P),  QV_FIELD(X, item_entry, P),    QV_FIELD(X, area, 8),
         QV_FIELD(X, e_area, 8),      QV_FIELD(X, chars, P),         QV_FIELD(X, cand, P),
         QV_FIELD(X, num, 4),         QV_FIELD(X, w_num, 4),         QV_FIELD(X, k_pat, P),
         QV_FIELD(X, k_pat_len, 4),   QV_FIELD(X, r_pat, P),         QV_FIELD(X, r_pat_len, 4),
         QV_FIELD(X, rate, 4),        QV_FIELD(X, lineage, 4),       QV_FIELD(X, cell_no, 4),
         QV_FIELD(X, tate, 4),        QV_FIELD(X, out_flag, 4),      QV_FIELD(X, out_tbl, P),
         QV_FIELD(X, out_group, P),   QV_FIELD(X, out_cell, P),      QV_FIELD(X, sub_cells, P),
         QV_FIELD(X, out_cell_no, 4), QV_FIELD(X, out_outer_flg, 4), QV_FIELD(X, out_no_char_entry, 4)});
    using I = LSNodeInfo;
    expectLayout("work node information", sizeof(I),
                 {QV_FIELD(I, exclusion_flag, 4), QV_FIELD(I, decision_mark, 2),
                  QV_FIELD(I, first_link, P),     QV_FIELD(I, second_no, 2),
                  QV_FIELD(I, second_list, P),    QV_FIELD(I, third_no, 2),
                  QV_FIELD(I, third_list, P),     QV_FIELD(I, cand_itemset_no, 2),
                  QV_FIELD(I, cand_itemset, P),   QV_FIELD(I, cand_dataset_no, 2),
                  QV_FIELD(I, cand_dataset, P),   QV_FIELD(I, decision_case_flag, 2),
                  QV_FIELD(I, forward_prob, 4),   QV_FIELD(I, backward_prob, 4),
                  QV_FIELD(I, posterior_prob, 4), QV_FIELD(I, booking_item_no, 2),
                  QV_FIELD(I, booking_item, P),   QV_FIELD(I, booking_data_no, 2),
                  QV_FIELD(I, booking_data, P),   QV_FIELD(I, decided_candidate, P),
                  QV_FIELD(I, decision_list, P),  QV_FIELD(I, decision_no, 4),
                  QV_FIELD(I, booking_rate, 4),   QV_FIELD(I, words, 8),
                  QV_FIELD(I, counters, P),       QV_FIELD(I, backward_connection_no, 4),
                  QV_FIELD(I, connection_no, 4)});
    expectLayout("work tree", sizeof(LogicalWorkTree),
                 {QV_FIELD(LogicalWorkTree, root, P), QV_FIELD(LogicalWorkTree, nodes, P),
                  QV_FIELD(LogicalWorkTree, node_no, 4), QV_FIELD(LogicalWorkTree, classes, P),
                  QV_FIELD(LogicalWorkTree, class_no, 4), QV_FIELD(LogicalWorkTree, params, P)});
    expectLayout("work node", sizeof(LogicalWorkNode),
                 {QV_FIELD(LogicalWorkNode, parent, P), QV_FIELD(LogicalWorkNode, children, P),
                  QV_FIELD(LogicalWorkNode, child_no, 4), QV_FIELD(LogicalWorkNode, levels, P),
                  QV_FIELD(LogicalWorkNode, level_no, 4), QV_FIELD(LogicalWorkNode, meta_node, P),
                  QV_FIELD(LogicalWorkNode, keyword, P),
                  QV_FIELD(LogicalWorkNode, node_info, sizeof(LSNodeInfo))});
    expectLayout("work candidate", sizeof(LogicalWorkCandidate),
                 {QV_FIELD(LogicalWorkCandidate, owner, P), QV_FIELD(LogicalWorkCandidate, sets, P),
                  QV_FIELD(LogicalWorkCandidate, set_no, 4), QV_FIELD(LogicalWorkCandidate, candidates, P),
                  QV_FIELD(LogicalWorkCandidate, candidate_no, 4)});
    expectLayout("marginal", sizeof(LogicalMarginalInfo),
                 {QV_FIELD(LogicalMarginalInfo, owner, P), QV_FIELD(LogicalMarginalInfo, info, P),
                  QV_FIELD(LogicalMarginalInfo, original_info, P),
                  QV_FIELD(LogicalMarginalInfo, node_info, sizeof(LSNodeInfo))});
    expectLayout(
        "extract set", sizeof(LogicalWorkExtractInfoSet),
        {QV_FIELD(LogicalWorkExtractInfoSet, owner, P), QV_FIELD(LogicalWorkExtractInfoSet, items, P),
         QV_FIELD(LogicalWorkExtractInfoSet, item_no, 4), QV_FIELD(LogicalWorkExtractInfoSet, ancestor, P)});
    expectLayout(
        "work extract", sizeof(LogicalWorkExtractInfo),
        {QV_FIELD(LogicalWorkExtractInfo, owner, P), QV_FIELD(LogicalWorkExtractInfo, info, P),
         QV_FIELD(LogicalWorkExtractInfo, candidate, P), QV_FIELD(LogicalWorkExtractInfo, backward_tmp, 4),
         QV_FIELD(LogicalWorkExtractInfo, forward_tmp, 4), QV_FIELD(LogicalWorkExtractInfo, t_matrix, 4),
         QV_FIELD(LogicalWorkExtractInfo, t_flaglineage, 4)});
    expectLayout("work class", sizeof(LogicalWorkClass),
                 {QV_FIELD(LogicalWorkClass, items, P), QV_FIELD(LogicalWorkClass, item_no, 4),
                  QV_FIELD(LogicalWorkClass, meta_class, P), QV_FIELD(LogicalWorkClass, keyword, P)});
    expectLayout("keyword result", sizeof(LogicalKeyword),
                 {QV_FIELD(LogicalKeyword, data_sets, P), QV_FIELD(LogicalKeyword, data_no, 4),
                  QV_FIELD(LogicalKeyword, item_sets, P), QV_FIELD(LogicalKeyword, item_no, 4),
                  QV_FIELD(LogicalKeyword, extracts, P), QV_FIELD(LogicalKeyword, extract_no, 4)});
    using F = DecisionFlagEntry;
    expectLayout(
        "flag-stack entry", sizeof(F),
        {QV_FIELD(F, flags, 2), QV_FIELD(F, posterior, 4), QV_FIELD(F, weight, 4), QV_FIELD(F, mark, 2),
         QV_FIELD(F, pending, 2), QV_FIELD(F, item_count, 2), QV_FIELD(F, item_flags, P),
         QV_FIELD(F, item_rates, P), QV_FIELD(F, item_recount_factors, P), QV_FIELD(F, data_count, 2),
         QV_FIELD(F, data_flags, P), QV_FIELD(F, data_rates, P), QV_FIELD(F, data_recount_factors, P)});
}

} // namespace
