// Node information of version-1 recognition: making, linking with per-layer matrices, decisions
// and release; the reset of version-2 decision state; release of keyword groups for recognition.
#include <cstring>

#include "forms/logstructure/NodeInfo.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;
// Start value of matrix cells that have no result yet. LS_Make_NodeInfo2 gives the same value to
// t_matrix in version 2 items.
constexpr float kUnset = 1000000.0f;

// Grows the list by one entry for each call. The list and count change only after the reallocation
// has succeeded, so on failure the old list is intact and still owned by the caller. The first
// entry relies on GR_REALLOC accepting a null list.
template <typename T> int32_t append(T**& list, uint16_t& count, T* entry) {
    auto* grown = static_cast<T**>(GR_REALLOC(list, (size_t(count) + 1) * sizeof(T*)));
    if (!grown) return kNoMemory;
    list = grown;
    list[count++] = entry;
    return 0;
}

// All rows share one block that starts at m[0], so two releases cover the matrix whatever its
// height. The reference is cleared, which LS_Init_NodeInfo2 needs to see that a new matrix must be
// made.
void freeMatrix(float**& m) {
    if (!m) return;
    GR_FREE(m[0]);
    GR_FREE(m);
    m = nullptr;
}

// rows x columns floats in one block with a row-pointer array; the last row and column hold the
// no-string values.
float** newMatrix(int32_t rows, int32_t columns) {
    auto** m = static_cast<float**>(GR_CALLOC(size_t(rows), sizeof(float*)));
    auto* block = static_cast<float*>(GR_CALLOC(size_t(rows) * size_t(columns), sizeof(float)));
    // Either allocation may have failed, so both are released; the row pointers have not been set
    // yet and nothing else is lost.
    if (!m || !block) {
        GR_FREE(m);
        GR_FREE(block);
        return nullptr;
    }
    for (int32_t r = 0; r < rows; ++r)
        m[r] = block + size_t(r) * size_t(columns);
    // With rows = 3 and columns = 4, R is 2 and K is 3. Cells [0..1][0..2] become kUnset,
    // [0..1][3] become 2.5, [2][0..2] become (3 + 1) * 2.5 = 10, and the corner [2][3] becomes
    // 0.6666667. Both dimensions must be at least 1, which callers ensure by adding 1 to their
    // counts.
    const int32_t R = rows - 1, K = columns - 1;
    for (int32_t r = 0; r < R; ++r) {
        for (int32_t j = 0; j < K; ++j)
            m[r][j] = kUnset;
        m[r][K] = 2.5f;
    }
    for (int32_t j = 0; j < K; ++j)
        m[R][j] = float(K + 1) * 2.5f;
    m[R][K] = 0.6666667f;
    return m;
}

// Item sets and data sets share one index range in the matrices, so their sum gives the dimension
// before the extra no-string line.
uint16_t setCount(const LS_NODE_INFO* n) {
    return uint16_t(n->item_set_no + n->data_set_no);
}

// Releases the pointer array alone. The entries are borrowed from elsewhere and stay alive.
template <typename T> void dropList(T**& list, uint16_t& count) {
    GR_FREE(list);
    list = nullptr;
    count = 0;
}

} // namespace

extern "C" {

// The result is at least 1, also without meta or relation, so layer 0 exists in every node.
// Making, linking and releasing must be given the same meta, because this number is the length of
// the per-layer arrays.
int32_t LS_Layer_Count(const OldMetaLogicalParams* meta) {
    const int32_t l = meta && meta->relation ? meta->relation->level_count : 1;
    return l < 1 ? 1 : l;
}

// Makes empty records: no sets, no links, and per-layer arrays whose matrices are still null. The
// sets have to be entered before LS_Init_NodeInfo, which takes the matrix dimensions from their
// counts. On a failure the table is left partly built, to be released by LS_Free_TBLNodeInfo.
int32_t LS_Make_NodeInfo(const OldMetaLogicalParams* meta, LogicalParams*, LS_TABLE* table,
                         LS_NODE_ATTRIBUTE* attributes, int32_t nodeCount) {
    if (!table) return 0x10000;
    if (nodeCount <= 0) return 0;
    const int32_t layers = LS_Layer_Count(meta);
    table->node_infos = static_cast<LS_NODE_INFO**>(GR_CALLOC(size_t(nodeCount), sizeof(LS_NODE_INFO*)));
    if (!table->node_infos) return kNoMemory;
    // Set before the loop so that the release also covers a table abandoned halfway; records not
    // reached are null and skipped.
    table->node_no = uint16_t(nodeCount);
    for (int32_t i = 0; i < nodeCount; ++i) {
        auto* info = static_cast<LS_NODE_INFO*>(GR_CALLOC(1, sizeof(LS_NODE_INFO)));
        if (!info) return kNoMemory;
        table->node_infos[i] = info;
        // Points into the caller's attribute array, which must outlive the table; it is not
        // released with it.
        info->attribute = attributes ? &attributes[i] : nullptr;
        info->pending = 1;
        info->columns = static_cast<int32_t*>(GR_CALLOC(size_t(layers), sizeof(int32_t)));
        info->rows = static_cast<uint32_t*>(GR_CALLOC(size_t(layers), sizeof(uint32_t)));
        info->matrices = static_cast<float***>(GR_CALLOC(size_t(layers), sizeof(float**)));
        if (!info->columns || !info->rows || !info->matrices) return kNoMemory;
    }
    return 0;
}

// Prepares the matrix between a node and one ancestor: rows stand for the ancestor's sets, columns
// for the node's, plus one line each for no string. The matrix is stored in the lower node under
// its layer. The caller must keep layer below the count the arrays were made for.
int32_t LS_Init_NodeInfo2(LS_NODE_INFO* ancestor, LS_NODE_INFO* node, int32_t rows, int32_t columns,
                          int32_t layer) {
    if (!ancestor || !node || !node->matrices || !node->rows || !node->columns || layer < 0) return 0x10000;
    float**& m = node->matrices[layer];
    const uint32_t height = uint32_t(rows + 1);
    const int32_t width = columns + 1;
    // A matrix of other dimensions is made anew: resetting it in place would run past its block.
    if (m && (node->rows[layer] != height || node->columns[layer] != width)) freeMatrix(m);
    // Remembered because a new matrix already has its start values, while a reused one still needs
    // the reset below.
    const bool made = m == nullptr;
    if (made) {
        m = newMatrix(int32_t(height), width);
        if (!m) return kNoMemory;
    }
    node->rows[layer] = height;
    node->columns[layer] = width;
    // Layers above 0 only need their matrix. The child list describes direct parenthood, so a
    // grandparent does not get the node as a child.
    if (layer != 0) return 0;
    if (int32_t r = append(ancestor->children, ancestor->child_no, node)) return r;
    // Covers just the real sets. The last row and column are outside these bounds and keep the
    // no-string values from newMatrix.
    for (int32_t r = 0; r < rows && !made; ++r)
        for (int32_t j = 0; j < columns; ++j)
            m[r][j] = kUnset;
    return 0;
}

// Links the nodes in two passes. The first takes the parent and child index pairs, as made by
// LS_Read_NodeAttribute, and sets up layer 0; the second climbs the links to give every further
// layer its matrix. A parent with 2 item sets and 1 data set over a child with 3 sets gives a
// matrix of 4 by 4.
int32_t LS_Init_NodeInfo(const OldMetaLogicalParams* meta, LogicalParams*, LS_TABLE* table, int32_t nodeCount,
                         int32_t pairCount, const uint16_t* parents, const uint16_t* children) {
    if (!table || !table->node_infos) return 0x10000;
    const int32_t n = nodeCount < table->node_no ? nodeCount : table->node_no;
    for (int32_t p = 0; p < pairCount && parents && children; ++p) {
        if (parents[p] >= n || children[p] >= n) continue; // the parent is not in the template
        LS_NODE_INFO* parent = table->node_infos[parents[p]];
        LS_NODE_INFO* child = table->node_infos[children[p]];
        if (!parent || !child) continue;
        // Despite its name, next leads up to the parent. The second pass depends on it, so all
        // pairs must be done before it starts.
        child->next = parent;
        if (int32_t r = LS_Init_NodeInfo2(parent, child, setCount(parent), setCount(child), 0)) return r;
    }
    const int32_t layers = LS_Layer_Count(meta);
    for (int32_t j = 0; layers > 1 && j < n; ++j) {
        LS_NODE_INFO* node = table->node_infos[j];
        if (!node || !node->next) continue;
        // Layer 1 belongs to the grandparent, layer 2 to the node above it, and so on. In a chain
        // A, B, C with three layers, C gets layer 0 with B and layer 1 with A, and its layer 2
        // stays null because A has no parent.
        LS_NODE_INFO* ancestor = node->next->next;
        // Rows count only the ancestor's item sets here, whereas layer 0 also counts its data
        // sets.
        for (int32_t k = 1; ancestor && k < layers; ++k, ancestor = ancestor->next)
            if (int32_t r = LS_Init_NodeInfo2(ancestor, node, ancestor->item_set_no, setCount(node), k))
                return r;
    }
    return 0;
}

// Records a decision by adding the set to the decided list. The pointer is borrowed from
// item_sets, so it must not be released through the decided list. An index outside the sets
// changes nothing and returns 0x10000.
int32_t LS_Make_NodeInfo_DecisionItemSet(LS_NODE_INFO* info, int32_t index) {
    if (!info || index < 0 || index >= info->item_set_no || !info->item_sets) return 0x10000;
    return append(info->decided_items, info->decided_item_no, info->item_sets[index]);
}

int32_t LS_Make_NodeInfo_DecisionDataSet(LS_NODE_INFO* info, int32_t index) {
    if (!info || index < 0 || index >= info->data_set_no || !info->data_sets) return 0x10000;
    return append(info->decided_datas, info->decided_data_no, info->data_sets[index]);
}

// Releases the records together with their matrices and lists, but not the sets, attributes or
// child nodes the lists point to. The meta must give the same layer count as when the table was
// made. It also accepts a table that LS_Make_NodeInfo left incomplete.
int32_t LS_Free_TBLNodeInfo(const OldMetaLogicalParams* meta, LogicalParams*, LS_TABLE* table) {
    if (!table || !table->node_infos) return 0;
    const int32_t layers = LS_Layer_Count(meta);
    for (int32_t i = 0; i < table->node_no; ++i) {
        LS_NODE_INFO* info = table->node_infos[i];
        if (!info) continue;
        for (int32_t l = 0; info->matrices && l < layers; ++l)
            freeMatrix(info->matrices[l]);
        GR_FREE(info->matrices);
        dropList(info->children, info->child_no);
        GR_FREE(info->columns);
        GR_FREE(info->rows);
        dropList(info->decided_datas, info->decided_data_no);
        dropList(info->decided_items, info->decided_item_no);
        dropList(info->data_sets, info->data_set_no);
        dropList(info->item_sets, info->item_set_no);
        GR_FREE(info);
        table->node_infos[i] = nullptr;
    }
    GR_FREE(table->node_infos);
    table->node_infos = nullptr;
    table->node_no = 0;
    return 0;
}

// Puts the decision state of the work tree back to its start before a run. The pointers are
// cleared and not freed, so lists that the node still owns have to be released beforehand. If
// template and tree differ in node count, the smaller count is used.
int32_t LS_Make_NodeInfo2(const MetaLogicalTree2* tmpl, LogicalParams*, LogicalWorkTree* tree) {
    if (!tmpl || !tree || !tree->nodes) return 0;
    const int32_t n = tmpl->nodeCount < tree->node_no ? tmpl->nodeCount : tree->node_no;
    for (int32_t i = 0; i < n; ++i) {
        LogicalWorkNode* node = tree->nodes[i];
        if (!node) continue;
        LSNodeInfo& s = node->node_info;
        s.decision_mark = 0;
        s.first_link = nullptr;
        s.second_no = 0;
        s.second_list = nullptr;
        s.third_no = 0;
        s.third_list = nullptr;
        s.decision_case_flag = 0;
        s.forward_prob = s.backward_prob = s.posterior_prob = 0.0f;
        s.booking_item_no = 0;
        s.booking_item = nullptr;
        s.booking_data_no = 0;
        s.booking_data = nullptr;
        s.decided_candidate = nullptr;
        s.decision_list = nullptr;
        s.decision_no = 0;
        // The state kept in the items themselves is reset as well, down through levels, candidates
        // and sets, with null entries skipped at each step.
        for (int32_t l = 0; l < node->level_no && node->levels; ++l) {
            LogicalWorkCandidate* cand = node->levels[l];
            for (int32_t k = 0; cand && k < cand->set_no && cand->sets; ++k) {
                LogicalWorkExtractInfoSet* set = cand->sets[k];
                for (int32_t e = 0; set && e < set->item_no && set->items; ++e) {
                    if (!set->items[e]) continue;
                    set->items[e]->t_matrix = kUnset;
                    set->items[e]->t_flaglineage = 0;
                }
            }
        }
    }
    return 0;
}

// The list arrives by value, so the caller's own pointer keeps the old address; the zeroed count
// is what shows that the list is gone.
int32_t LS_Free_ItemDataSet_CorrespondingItem(uint16_t* count, void** list) {
    GR_FREE(list);
    if (count) *count = 0;
    return 0;
}

int32_t LS_Free_ItemDataSet_CorrespondingData(uint16_t* count, void** list) {
    GR_FREE(list);
    if (count) *count = 0;
    return 0;
}

int32_t LS_ext_FreeChar(tagCharColor** ch) {
    if (!ch) return 0;
    GR_FREE(*ch);
    *ch = nullptr;
    return 0;
}

// The record is embedded in an array of its owner, so only its contents are released. Clearing the
// pointers and lengths makes a repeated call harmless.
int32_t LS_ext_FreeCharInfo(EXT_EXTRACT_INFO* info) {
    if (!info) return 0;
    GR_FREE(info->chars);
    info->chars = nullptr;
    info->num = 0;
    GR_FREE(info->k_pat);
    info->k_pat = nullptr;
    info->k_pat_len = 0;
    GR_FREE(info->r_pat);
    info->r_pat = nullptr;
    info->r_pat_len = 0;
    GR_FREE(info->cand);
    info->cand = nullptr;
    return 0;
}

// The extracts are emptied before their array goes, since the array holds the records themselves.
// The item is also an array element and is not freed.
int32_t LS_ext_FreeItem(EXT_ITEM_DEF* item) {
    if (!item) return 0;
    for (uint32_t e = 0; e < item->extractCount && item->extracts; ++e)
        LS_ext_FreeCharInfo(&item->extracts[e]);
    GR_FREE(item->extracts);
    item->extracts = nullptr;
    item->extractCount = 0;
    GR_FREE(item->keyword);
    item->keyword = nullptr;
    return 0;
}

int32_t LS_ext_FreeData(EXT_DATA_DEF* data) {
    if (!data) return 0;
    for (uint32_t e = 0; e < data->extractCount && data->extracts; ++e)
        LS_ext_FreeCharInfo(&data->extracts[e]);
    GR_FREE(data->extracts);
    data->extracts = nullptr;
    data->extractCount = 0;
    // Parts lie in one array too, so their three buffers are released one part at a time before
    // the array.
    for (uint32_t p = 0; p < data->partCount && data->parts; ++p) {
        EXT_REGULAR_EXP& part = data->parts[p];
        GR_FREE(part.categories);
        part.categories = nullptr;
        part.categoryCount = 0;
        GR_FREE(part.codes); // parts own their codes too
        part.codes = nullptr;
        part.codeCount = 0;
        GR_FREE(part.pattern);
        part.pattern = nullptr;
    }
    GR_FREE(data->parts);
    data->parts = nullptr;
    data->partCount = 0;
    return 0;
}

// Empties one group but leaves the group record to its owner. A null group answers 2, the one
// non-zero result among the release functions here.
int32_t LS_ext_FreeOneKeyWord(EXT_KEYWORD* group) {
    if (!group) return 2;
    for (int32_t i = 0; i < group->itemCount && group->items; ++i)
        LS_ext_FreeItem(&group->items[i]);
    for (int32_t i = 0; i < group->dataCount && group->datas; ++i)
        LS_ext_FreeData(&group->datas[i]);
    // The definition arrays go with their definitions: nothing else releases them.
    GR_FREE(group->items);
    GR_FREE(group->datas);
    group->items = nullptr;
    group->datas = nullptr;
    group->itemCount = group->dataCount = 0;
    return 0;
}

// Neither the groups array nor its records are freed, only what they hold, so the caller still has
// to release the array.
int32_t LS_ext_FreeKeyWord(EXT_KEYWORD* groups, int32_t count) {
    for (int32_t g = 0; g < count && groups; ++g)
        LS_ext_FreeOneKeyWord(&groups[g]);
    return 0;
}

} // extern "C"
