// The flat view of a version-1 template that version-1 recognition works on.
#include <cstring>

#include "forms/logstructure/NodeInfo.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

// Finds a node by address and gives the first match. A null node gives -1, as does one that is not
// in the template, so callers need no separate test for a missing parent.
int32_t positionOf(const VUMOOCR_KEYWORD* t, const MetaLogicalNode* n) {
    for (int32_t i = 0; n && i < t->nodeCount; ++i)
        if (t->nodes[i] == n) return i;
    return -1;
}

// The relation list as pointers to the attribute records of the same nodes.
bool relationList(const VUMOOCR_KEYWORD* t, MetaLogicalNode* const* from, int32_t count,
                  LS_NODE_ATTRIBUTE* records, uint16_t* outCount, LS_NODE_ATTRIBUTE*** out) {
    *out = nullptr;
    *outCount = 0;
    // No relations is a success with a null list and a count of 0.
    if (count <= 0 || !from) return true;
    *out = static_cast<LS_NODE_ATTRIBUTE**>(GR_CALLOC(size_t(count), sizeof(LS_NODE_ATTRIBUTE*)));
    if (!*out) return false;
    *outCount = uint16_t(count);
    // A node outside the template keeps its place as a null entry and is still counted, so readers
    // of the list must test the entries. The other pointers lead into the records array and stay
    // valid only as long as that array.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = positionOf(t, from[i]);
        (*out)[i] = k >= 0 ? &records[k] : nullptr;
    }
    return true;
}

} // namespace

extern "C" {

// Releases everything LS_Read_NodeAttribute made and clears the caller's pointers. Each argument
// may be null or point to null, which lets the reading call it after a failure at any point. The
// template must be the one that was read and still have its nodes, because its node count bounds
// the walks through the inner lists.
int32_t LS_Free_NodeAttribute(const VUMOOCR_KEYWORD* tmpl, uint16_t** parents, uint16_t** children,
                              LS_NODE_ATTRIBUTE** attributes, LS_STRING_ATTRIBUTE** strings,
                              uint16_t** conversion, LS_NODE_STRINGS** nodeStrings) {
    const int32_t n = tmpl && tmpl->nodes ? tmpl->nodeCount : 0;
    if (parents) {
        GR_FREE(*parents);
        *parents = nullptr;
    }
    if (children) {
        GR_FREE(*children);
        *children = nullptr;
    }
    if (attributes && *attributes) {
        for (int32_t i = 0; i < n; ++i) {
            LS_NODE_ATTRIBUTE& a = (*attributes)[i];
            // The four relation lists are separate arrays, but their entries point into the
            // attribute array itself, so only the lists are released here.
            GR_FREE(a.backside_cllique);
            GR_FREE(a.foreside_cllique);
            GR_FREE(a.elimination_node);
            GR_FREE(a.near_node);
        }
        GR_FREE(*attributes);
        *attributes = nullptr;
    }
    if (strings) {
        GR_FREE(*strings);
        *strings = nullptr;
    }
    if (conversion) {
        GR_FREE(*conversion);
        *conversion = nullptr;
    }
    if (nodeStrings && *nodeStrings) {
        for (int32_t i = 0; i < n; ++i) {
            LS_NODE_STRINGS& s = (*nodeStrings)[i];
            // The work table has three levels: one entry per item string entry, under it one per
            // node, and then the buffers. The reading leaves it null, so this walk does something
            // only after later steps have filled it in.
            for (int32_t w = 0; s.work && w < s.item_string_no; ++w) {
                for (int32_t k = 0; s.work[w] && k < n; ++k)
                    GR_FREE(s.work[w][k]);
                GR_FREE(s.work[w]);
            }
            GR_FREE(s.work);
            GR_FREE(s.item_strings);
            GR_FREE(s.data_strings);
        }
        GR_FREE(*nodeStrings);
        *nodeStrings = nullptr;
    }
    return 0;
}

// Builds the flat arrays in stages: it counts the strings and allocates, sizes the candidate lists
// of the nodes, fills the records, translates the relations and finally writes the parent and
// child pairs for LS_Init_NodeInfo. The caller releases the result with LS_Free_NodeAttribute,
// using the same template. On failure all outputs are null again and pairCount is 0.
int32_t LS_Read_NodeAttribute(const VUMOOCR_KEYWORD* t, uint16_t** parents, uint16_t** children,
                              LS_NODE_ATTRIBUTE** attributes, LS_STRING_ATTRIBUTE** strings,
                              uint16_t** conversion, LS_NODE_STRINGS** nodeStrings, int32_t* pairCount) {
    *parents = *children = *conversion = nullptr;
    *attributes = nullptr;
    *strings = nullptr;
    *nodeStrings = nullptr;
    if (pairCount) *pairCount = 0;
    const int32_t n = t && t->nodes ? t->nodeCount : 0;
    // Works from any stage because the outputs were cleared at the start and calloc leaves inner
    // lists null until they are made.
    auto fail = [&]() {
        LS_Free_NodeAttribute(t, parents, children, attributes, strings, conversion, nodeStrings);
        return kNoMemory;
    };
    if (n <= 0) return kNoMemory; // a template without nodes cannot be recognised
    // The sum of the string counts is an upper bound for the records needed, since null strings
    // are counted here but skipped when the records are filled.
    int32_t s = 0;
    for (int32_t i = 0; i < n; ++i)
        if (t->nodes[i]) s += t->nodes[i]->stringCount;
    *attributes = static_cast<LS_NODE_ATTRIBUTE*>(GR_CALLOC(size_t(n), sizeof(LS_NODE_ATTRIBUTE)));
    *strings =
        static_cast<LS_STRING_ATTRIBUTE*>(GR_CALLOC(size_t(s > 0 ? s : 1), sizeof(LS_STRING_ATTRIBUTE)));
    *conversion = static_cast<uint16_t*>(GR_CALLOC(size_t(n), sizeof(uint16_t)));
    *nodeStrings = static_cast<LS_NODE_STRINGS*>(GR_CALLOC(size_t(n), sizeof(LS_NODE_STRINGS)));
    // The string array is given at least one element, so a template without strings does not look
    // like a failed allocation in this test.
    if (!*attributes || !*strings || !*conversion || !*nodeStrings) return fail();
    for (int32_t i = 0; i < n; ++i) {
        const MetaLogicalNode* node = t->nodes[i];
        // Only types 0 and 1 have a list: type 0 counts item candidates, type 1 data candidates.
        // Other nodes keep both lists null.
        if (!node || (node->nodeType != 0 && node->nodeType != 1)) continue;
        int32_t entries = 0;
        for (int32_t k = 0; k < node->stringCount && node->strings; ++k)
            if (node->strings[k])
                entries +=
                    node->nodeType == 0 ? node->strings[k]->itemCandCount : node->strings[k]->dataCandCount;
        if (entries <= 0) continue;
        // The size is the sum of the candidate counts, exactly what the filling loop below writes,
        // so both loops must use the same counts and skip the same strings.
        auto* list = static_cast<uint16_t*>(GR_CALLOC(size_t(entries), sizeof(uint16_t)));
        if (!list) return fail();
        (node->nodeType == 0 ? (*nodeStrings)[i].item_strings : (*nodeStrings)[i].data_strings) = list;
    }
    // Runs on across all nodes: string records are packed in node order without gaps, and node_no
    // and string_no in the record tell where it came from.
    int32_t next = 0;
    for (int32_t i = 0; i < n; ++i) {
        (*conversion)[i] = uint16_t(i);
        LS_NODE_ATTRIBUTE& a = (*attributes)[i];
        a.node_no = uint16_t(i);
        const MetaLogicalNode* node = t->nodes[i];
        if (!node) continue;
        a.node_id = uint16_t(node->id);
        a.record_flag = uint32_t(node->record_flag);
        a.node_type = uint32_t(node->nodeType);
        a.max_str_no = uint16_t(node->max_str_no);
        a.clique_flag = uint16_t(node->clique_flag);
        a.matrix_flag = uint16_t(node->matrix_flag);
        a.upper_item = int16_t(node->upper_item);
        a.position_flag = node->position_flag;
        a.independent_flag = node->independent_flag;
        a.meta_node = const_cast<MetaLogicalNode*>(node);
        a.meta_class = node->dataClass;
        LS_NODE_STRINGS& ns = (*nodeStrings)[i];
        for (int32_t k = 0; k < node->stringCount && node->strings; ++k) {
            const MetaLogicalString* str = node->strings[k];
            if (!str) continue;
            // The record index and the string number k can differ. If string 0 of the first node
            // is null, its string 1 is placed in record 0 with string_no 1.
            LS_STRING_ATTRIBUTE& r = (*strings)[next++];
            r.node_no = uint16_t(i);
            r.string_no = uint16_t(k);
            r.max_char_no = uint16_t(str->max_char_no);
            r.min_char_no = uint16_t(str->min_char_no);
            r.fix_char_no = uint16_t(str->fix_char_no);
            r.kind = str->flag;
            r.second_param = str->prior;
            r.first_param = str->data_merge_param;
            // The string number is repeated once per candidate, so a candidate's position leads to
            // its string. Item candidate counts of 2, 0 and 3 give the list 0, 0, 2, 2, 2 and an
            // item_string_no of 5.
            if (node->nodeType == 0 && ns.item_strings)
                for (int32_t c = 0; c < str->itemCandCount; ++c)
                    ns.item_strings[ns.item_string_no++] = uint16_t(k);
            if (node->nodeType == 1 && ns.data_strings)
                for (int32_t c = 0; c < str->dataCandCount; ++c)
                    ns.data_strings[ns.data_string_no++] = uint16_t(k);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const MetaLogicalNode* node = t->nodes[i];
        LS_NODE_ATTRIBUTE& a = (*attributes)[i];
        if (!node) continue;
        if (!relationList(t, node->backward, node->backwardCount, *attributes, &a.backside_cllique_no,
                          &a.backside_cllique) ||
            !relationList(t, node->foreside, node->foresideCount, *attributes, &a.foreside_cllique_no,
                          &a.foreside_cllique) ||
            !relationList(t, node->eliminate, node->eliminateCount, *attributes, &a.elimination_node_no,
                          &a.elimination_node) ||
            !relationList(t, node->nearNodes, node->nearCount, *attributes, &a.near_no, &a.near_node))
            return fail();
        // Names that are too long are cut to fit the fixed field; strncpy does not end a cut text
        // itself, so the last byte is set to zero.
        if (node->name) {
            std::strncpy(a.name, node->name, sizeof(a.name) - 1);
            a.name[sizeof(a.name) - 1] = '\0';
        }
    }
    // A template with one node has no pairs: both arrays stay null and the pair count becomes 0,
    // which LS_Init_NodeInfo accepts.
    if (n > 1) {
        *parents = static_cast<uint16_t*>(GR_CALLOC(size_t(n - 1), sizeof(uint16_t)));
        *children = static_cast<uint16_t*>(GR_CALLOC(size_t(n - 1), sizeof(uint16_t)));
        if (!*parents || !*children) return fail();
        // Node 0 is not entered as a child, so the pair at index i - 1 belongs to node i. For
        // nodes R, A under R and B under A, children is 1, 2 and parents is 0, 1.
        for (int32_t i = 1; i < n; ++i) {
            (*children)[i - 1] = uint16_t(i);
            // A missing parent is written as n, one past the last node. LS_Init_NodeInfo skips
            // indices that are not below the node count, so such a node gets no link.
            const int32_t p = t->nodes[i] ? positionOf(t, t->nodes[i]->parent) : -1;
            (*parents)[i - 1] = uint16_t(p >= 0 ? p : n);
        }
    }
    if (pairCount) *pairCount = n - 1;
    return 0;
}

} // extern "C"
