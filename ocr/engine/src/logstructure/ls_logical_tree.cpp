// Output logical trees: trees arrays, nodes, strings and candidate lists, and the copying of page
// characters into strings.
#include <cstring>

#include "forms/logstructure/LogicalApi.h"
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// Builds the output logical trees from decided node information and releases them again.
// LS_Push_LogicalTree makes the tree and LS_Push_LogicalNode descends through the node
// information, where pushDecided creates the strings of a node and fills them from its item and
// data sets. LS_Add_LogicalTree walks a finished tree later and gives strings only to nodes that
// have none. Nodes and strings are registered in flat arrays of the tree, while parents, candidate
// lists and nodes hold further pointers to the same objects. Allocation here is zeroed, so new
// counts start at 0 and new pointers at null.
template <typename T> T* newZero(size_t n = 1) {
    return static_cast<T*>(GR_CALLOC(n, sizeof(T)));
}

// Grows an engine-allocated array by one zero entry.
template <typename T> bool growByOne(T** array, int32_t count) {
    // The result goes to a separate pointer first, so a failed reallocation leaves the caller's
    // array and count usable. The count is not raised here: each caller writes the new last entry
    // and then increments its own count.
    auto* grown = static_cast<T*>(GR_REALLOC(*array, sizeof(T) * (size_t(count) + 1)));
    if (!grown) return false;
    *array = grown;
    return true;
}

// Null and empty input both give a null pointer with LS_OK, so callers test the pointer to learn
// whether there is text. The old value of the target is overwritten without being freed, which is
// why a caller that refills a field frees it first.
int32_t copyText(const char* from, char** to) {
    *to = nullptr;
    if (!from || !*from) return LS_OK;
    const size_t n = std::strlen(from) + 1;
    *to = newZero<char>(n);
    if (!*to) return LS_NO_MEMORY;
    std::memcpy(*to, from, n);
    return LS_OK;
}

// Characters of a Shift-JIS text: a lead byte 0x80-0xA0 or 0xE0-0xFF starts a two-byte one.
int32_t sjisLength(const char* text) {
    int32_t n = 0;
    // The test of p[1] keeps a lead byte at the very end from stepping over the terminator; it
    // counts as one character. The bytes 0x82 0xA0 0x41 give 2: the first two are taken together,
    // then the third alone.
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p, ++n)
        if (((*p >= 0x80 && *p <= 0xA0) || *p >= 0xE0) && p[1]) ++p;
    return n;
}

// Derives the number of entries from the size of the allocated block, for arrays stored without a
// count. It works only on blocks from the engine allocator, and a null array has 0 entries.
size_t entriesOf(void* array, size_t size) {
    return array ? GR_MSIZE(array) / size : 0;
}

// Area, character count, cells and text of a string from a version-1 occurrence.
template <typename Set> int32_t pushSetChars(LogicalString* s, Set* set, bool item) {
    if (!s || !set || !set->info) return LS_ABSENT;
    const auto* ext = static_cast<const EXT_EXTRACT_INFO*>(set->info);
    // Items and data share the extraction record but read different rectangles from it: e_area for
    // an item, area for data.
    s->area = item ? ext->e_area : ext->area;
    s->charCount = LS_String_CharCount(ext->num, ext->rate);
    if (set->cell_no > 0 && set->cell) {
        GR_FREE(s->cells);
        // The pointer array belongs to the string, the cells it points to do not:
        // LS_Free_LogicalString frees the array and leaves the cells alone. Null entries stay in
        // place, so indexes match those of the set.
        s->cells = newZero<tagCellColor*>(set->cell_no);
        if (!s->cells) return LS_NO_MEMORY;
        for (uint16_t i = 0; i < set->cell_no; ++i)
            s->cells[i] = set->cell[i] ? set->cell[i]->cell : nullptr;
    }
    s->cellCount = set->cell_no;
    if (item) {
        const auto* def = static_cast<const EXT_ITEM_DEF*>(set->kwd_string);
        GR_FREE(s->keyword);
        if (int32_t st = copyText(def ? def->keyword : nullptr, &s->keyword)) return st;
        // The keyword length is in characters, not bytes, so a two-byte character adds 1.
        s->keywordLength = s->keyword ? sjisLength(s->keyword) : 0;
    }
    // A string whose scaled count is 0 stops here: it gets no text and keeps the metaStringNo of
    // -1 set by LS_Make_LogicalString.
    if (s->charCount == 0) return LS_OK;
    // The text is built from the unscaled number of characters. With num 10 and rate 0.5,
    // charCount is 5 while up to 10 characters go into the text, so charCount must not be used as
    // the text length.
    if (int32_t st = LS_Push_Char(&s->text, ext->chars, int32_t(ext->num))) return st;
    s->metaStringNo = set->string_no;
    s->metaItemNo = set->piece_no;
    return LS_OK;
}

// Strings of a node from the decided sets of its node information: items first, then data.
int32_t pushDecided(LogicalTree* tree, LogicalNode* node, NodeInfo* info, bool markCells) {
    const int32_t n = int32_t(info->decided_item_no) + int32_t(info->decided_data_no);
    // Bit 0x02 of the decision flags suppresses all strings of the node, even when sets were
    // decided. That counts as success, and the node simply stays without strings.
    if ((info->decision_flags & 0x02) || n == 0) return LS_OK;
    if (int32_t st = LS_Make_LogicalString(tree, &node->candidates, &node->candidateCount, &node->strings,
                                           &node->stringCount, n))
        return st;
    // Owners are set for all strings before any characters are copied, so a failure further down
    // still leaves each string linked to its node.
    for (int32_t i = 0; i < n; ++i) {
        LogicalString* s = node->strings[i];
        s->owners = newZero<LogicalNode*>();
        if (!s->owners) return LS_NO_MEMORY;
        s->owners[0] = node;
        s->ownerCount = 1;
    }
    for (uint16_t i = 0; i < info->decided_item_no; ++i) {
        ItemSet* set = info->decided_items[i];
        if (int32_t st = LS_Push_ItemChar(node->strings[i], set)) return st;
        // Only LS_Add_LogicalNode can ask for this mark, and items and data use different tests
        // for it: char_no for items, decision_case_flag for data.
        if (markCells && set->char_no == 1) node->strings[i]->areaFlag = 1;
    }
    for (uint16_t i = 0; i < info->decided_data_no; ++i) {
        DataSet* set = info->decided_datas[i];
        // Data strings follow the item strings in one array. With 2 items, the first data set
        // fills strings[2].
        LogicalString* s = node->strings[info->decided_item_no + i];
        if (int32_t st = LS_Push_DataChar(s, set)) return st;
        if (markCells && set->decision_case_flag == 1) s->areaFlag = 1;
    }
    return LS_OK;
}

} // namespace

extern "C" {

// Releases a string with everything it owns. Cells and owners are freed as pointer arrays only,
// because the cells and nodes behind them belong elsewhere.
void LS_Free_LogicalString(LogicalString* s) {
    if (!s) return;
    GR_FREE(s->text);
    // No count is stored for the copied characters, so the loop takes it from the block size; this
    // matches the exact-size array that LS_Push_CharColor allocates.
    for (size_t i = 0, n = entriesOf(s->chars, sizeof(tagCharColor*)); i < n; ++i)
        GR_FREE(s->chars[i]);
    GR_FREE(s->chars);
    for (int32_t i = 0; i < s->rowCount && s->rows; ++i) {
        if (!s->rows[i]) continue;
        // For a row only the array of characters is freed, not the characters it points to.
        GR_FREE(s->rows[i]->chars);
        GR_FREE(s->rows[i]);
    }
    GR_FREE(s->rows);
    GR_FREE(s->keyword);
    GR_FREE(s->cells);
    GR_FREE(s->owners);
    GR_FREE(s);
}

int32_t LS_String_CharCount(uint32_t count, float rate) {
    // The added 0.01 keeps a product just below a whole number from being cut down by the
    // conversion. For 3 characters at rate 0.3333 the product is about 0.9999, and the result is 1
    // instead of 0.
    return int32_t(float(count) * rate + 0.01f);
}

int32_t LS_Make_LogicalTrees(LogicalTree*** trees, int32_t* count) {
    if (!trees || !count) return LS_ABSENT;
    // A count of zero or less starts a new array with one null slot and overwrites the old pointer
    // without freeing it. Otherwise one null slot is appended. The slot is filled later, for
    // instance by LS_Push_LogicalTree.
    if (*count <= 0) {
        auto* fresh = newZero<LogicalTree*>();
        if (!fresh) return LS_NO_MEMORY;
        *trees = fresh;
        *count = 1;
        return LS_OK;
    }
    if (!growByOne(trees, *count)) return LS_NO_MEMORY;
    (*trees)[(*count)++] = nullptr;
    return LS_OK;
}

int32_t LS_Make_LogicalTree(LogicalTree** slot) {
    if (!slot) return LS_ABSENT;
    *slot = newZero<LogicalTree>();
    return *slot ? LS_OK : LS_NO_MEMORY;
}

int32_t LS_Make_LogicalNode(LogicalTree* tree, LogicalNode** slot) {
    if (!tree || !slot) return LS_ABSENT;
    // The array grows before the node is allocated, but nodeCount rises only when the node is
    // stored. A failure in between leaves a spare slot that the count does not cover.
    if (!growByOne(&tree->nodes, tree->nodeCount)) return LS_NO_MEMORY;
    tree->nodes[tree->nodeCount] = nullptr;
    LogicalNode* node = newZero<LogicalNode>();
    if (!node) return LS_NO_MEMORY;
    // 0xFFFF and -1 stand until LS_Push_LogicalNode finds an attribute to replace them. The node
    // id is likewise provisional, the index in the tree's array.
    node->flags = 0xFFFF;
    node->nodeType = 0xFFFF;
    node->nodeId = uint32_t(tree->nodeCount);
    node->classFlag = -1;
    tree->nodes[tree->nodeCount++] = node;
    *slot = node;
    return LS_OK;
}

// Adds one candidate list of n new strings and makes those strings the current ones of the caller.
// The same string objects are reached from the tree, the candidate and the caller's array; only
// the pointer arrays are separate.
int32_t LS_Make_LogicalString(LogicalTree* tree, LogicalCandidate*** candidates, int32_t* candidateCount,
                              LogicalString*** strings, int32_t* stringCount, int32_t n) {
    if (n <= 0) return LS_OK;
    if (!tree || !candidates || !candidateCount || !strings || !stringCount) return LS_ABSENT;
    // Room for all n strings is reserved at once, so the loop below can append without a further
    // growth step that might fail. stringCount still covers only the strings really made.
    auto* grown = static_cast<LogicalString**>(
        GR_REALLOC(tree->strings, sizeof(LogicalString*) * (size_t(tree->stringCount) + size_t(n))));
    if (!grown) return LS_NO_MEMORY;
    // Stored at once because the old block may have moved; the early returns below must not leave
    // the tree with a stale pointer.
    tree->strings = grown;
    LogicalCandidate* cand = newZero<LogicalCandidate>();
    if (!cand) return LS_NO_MEMORY;
    cand->strings = newZero<LogicalString*>(size_t(n));
    LogicalString** own = newZero<LogicalString*>(size_t(n));
    if (!cand->strings || !own || !growByOne(candidates, *candidateCount)) {
        GR_FREE(own);
        GR_FREE(cand->strings);
        GR_FREE(cand);
        return LS_NO_MEMORY;
    }
    // The new list goes first; the strings join the tree as they are made.
    std::memmove(*candidates + 1, *candidates, sizeof(LogicalCandidate*) * size_t(*candidateCount));
    (*candidates)[0] = cand;
    ++*candidateCount;
    for (int32_t i = 0; i < n; ++i) {
        LogicalString* s = newZero<LogicalString>();
        // Strings made before the failure are already listed in the tree and in the candidate, so
        // only the unpublished array is released.
        if (!s) {
            GR_FREE(own);
            return LS_NO_MEMORY;
        }
        s->metaStringNo = -1;
        tree->strings[tree->stringCount++] = s;
        cand->strings[cand->stringCount++] = s;
        own[i] = s;
    }
    // Only the previous pointer array is freed. The strings it listed remain in the tree and in
    // the older candidate, which now comes after the new one.
    GR_FREE(*strings);
    *strings = own;
    *stringCount = n;
    return LS_OK;
}

int32_t LS_Push_Char(char** text, tagCharColor* const* chars, int32_t count) {
    if (!text) return LS_ABSENT;
    size_t bytes = 0;
    // A first pass adds up the bytes, so the buffer is allocated once at its exact size plus a
    // terminator. Null characters are skipped in both passes.
    for (int32_t i = 0; i < count && chars; ++i)
        if (chars[i]) bytes += chars[i]->code >= 256 ? 2 : 1;
    // Without any character the existing text is kept, not cleared.
    if (bytes == 0) return LS_OK;
    char* t = newZero<char>(bytes + 1);
    if (!t) return LS_NO_MEMORY;
    size_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!chars[i]) continue;
        const uint16_t code = chars[i]->code;
        // Codes from 256 up are written high byte first: 0x8145 becomes 0x81 and then 0x45.
        if (code >= 256) t[k++] = char(code >> 8);
        t[k++] = char(code & 0xFF);
    }
    // The old text is freed only once the new one is complete, so running out of memory leaves the
    // string unchanged.
    GR_FREE(*text);
    *text = t;
    return LS_OK;
}

// Makes a separate copy of each character record, and null entries stay null so positions are
// kept. The array is handed to the caller before it is filled, so after a failure the caller holds
// the copies made so far and must free them. A previous array in the target is not freed.
int32_t LS_Push_CharColor(tagCharColor*** copies, tagCharColor* const* chars, int32_t count) {
    if (!copies) return LS_ABSENT;
    if (count <= 0) {
        *copies = nullptr;
        return LS_OK;
    }
    auto* array = newZero<tagCharColor*>(size_t(count));
    if (!array) return LS_NO_MEMORY;
    *copies = array;
    for (int32_t i = 0; i < count; ++i) {
        if (!chars || !chars[i]) continue;
        array[i] = newZero<tagCharColor>();
        if (!array[i]) return LS_NO_MEMORY;
        *array[i] = *chars[i];
    }
    return LS_OK;
}

int32_t LS_Push_ItemChar(LogicalString* s, ItemSet* set) {
    return pushSetChars(s, set, true);
}
int32_t LS_Push_DataChar(LogicalString* s, DataSet* set) {
    return pushSetChars(s, set, false);
}

int32_t LS_Push_WorkInfoChar(LogicalString* s, LogicalExtractInfo* ext) {
    if (!s || !ext) return LS_ABSENT;
    s->area = ext->area;
    // A negative number is raised to 0 before the unsigned conversion; otherwise -1 would turn
    // into 4294967295.
    s->charCount = LS_String_CharCount(uint32_t(ext->num < 0 ? 0 : ext->num), ext->rate);
    // The cells are reset to none before the new array is requested, so a failed allocation leaves
    // a count of 0 with a null pointer.
    s->cellCount = 0;
    GR_FREE(s->cells);
    s->cells = nullptr;
    if (ext->out_cell_no > 0 && ext->out_cell) {
        s->cells = newZero<tagCellColor*>(size_t(ext->out_cell_no));
        if (!s->cells) return LS_NO_MEMORY;
        std::memcpy(s->cells, ext->out_cell, sizeof(tagCellColor*) * size_t(ext->out_cell_no));
        s->cellCount = uint32_t(ext->out_cell_no);
    }
    if (s->charCount == 0) return LS_OK;
    return LS_Push_Char(&s->text, ext->chars, ext->num);
}

int32_t LS_Push_LogicalNode(LogicalTree* tree, LogicalNode* parent, LogicalNode** slot, NodeInfo* info) {
    if (!tree || !slot || !info) return LS_ABSENT;
    if (int32_t st = LS_Make_LogicalNode(tree, slot)) return st;
    LogicalNode* node = *slot;
    // The parent link is set only when the node information has a next entry; otherwise it stays
    // null, even for a node reached through its parent's children.
    node->parent = info->next ? parent : nullptr;
    if (const NodeAttribute* a = info->attribute) {
        node->metaNodeId = a->node_id;
        node->flags = a->record_flag;
        node->nodeType = a->node_type;
        node->nodeId = a->node_no;
        if (a->name[0])
            if (int32_t st = copyText(a->name, &node->name)) return st;
        if (const auto* cls = static_cast<const MetaLogicalClass*>(a->meta_class)) {
            node->classFlag = cls->id;
            if (int32_t st = copyText(cls->name, &node->className)) return st;
        }
    }
    if (int32_t st = pushDecided(tree, node, info, false)) return st;
    if (info->child_no == 0) return LS_OK;
    // The zeroed array and its count are set before the descent, so a failure halfway leaves null
    // slots, not undefined ones.
    node->children = newZero<LogicalNode*>(info->child_no);
    if (!node->children) return LS_NO_MEMORY;
    node->childCount = info->child_no;
    // The child slot's address stays valid during the recursion: growing tree->nodes moves only
    // its pointer array, never the nodes. Since a node is registered before its children, the root
    // is always nodes[0]. A null child information returns LS_ABSENT and ends the whole build.
    for (uint16_t i = 0; i < info->child_no; ++i)
        if (int32_t st = LS_Push_LogicalNode(tree, node, &node->children[i], info->children[i])) return st;
    return LS_OK;
}

int32_t LS_Add_LogicalNode(LogicalTree* tree, LogicalNode* node, NodeInfo* info) {
    if (!tree || !node || !info) return LS_ABSENT;
    // Nodes that already have strings keep them, but their children are still visited. Area flags
    // are marked only when decision_mark is 8.
    if (node->stringCount == 0)
        if (int32_t st = pushDecided(tree, node, info, info->decision_mark == 8)) return st;
    // Children are paired by index and the shorter list ends the walk, so both trees must have
    // their children in the same order.
    for (int32_t i = 0; i < node->childCount && i < info->child_no; ++i)
        if (int32_t st = LS_Add_LogicalNode(tree, node->children[i], info->children[i])) return st;
    return LS_OK;
}

int32_t LS_Push_LogicalTree(LogicalTree** slot, SubTable* table) {
    if (!slot || !table) return LS_ABSENT;
    if (int32_t st = LS_Make_LogicalTree(slot)) return st;
    // The empty tree already exists in the slot at this point, so a caller that receives LS_ABSENT
    // for an empty table still has to free it.
    if (table->node_no == 0 || !table->node_infos || !table->node_infos[0]) return LS_ABSENT;
    return LS_Push_LogicalNode(*slot, nullptr, &(*slot)->root, table->node_infos[0]);
}

int32_t LS_Add_LogicalTree(LogicalTree* tree, SubTable* table) {
    if (!tree || !table) return LS_ABSENT;
    // Relies on nodes[0] being the root, which holds for trees built by LS_Push_LogicalTree.
    if (tree->nodeCount == 0 || !table->node_infos || !table->node_infos[0]) return LS_ABSENT;
    return LS_Add_LogicalNode(tree, tree->nodes[0], table->node_infos[0]);
}

int32_t LS_Free_LogicalTree(LogicalTree** slot) {
    if (!slot || !*slot) return LS_OK;
    freeLogicalTree(*slot);
    GR_FREE(*slot);
    *slot = nullptr;
    return LS_OK;
}

int32_t LS_Free_LogicalTrees(LogicalTree*** trees, int32_t count) {
    if (!trees || !*trees) return LS_OK;
    for (int32_t i = 0; i < count; ++i)
        LS_Free_LogicalTree(&(*trees)[i]);
    GR_FREE(*trees);
    *trees = nullptr;
    return LS_OK;
}

} // extern "C"
