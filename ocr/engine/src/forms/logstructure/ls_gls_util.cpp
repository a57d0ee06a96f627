// Editing of version-2 templates and the relative cell positions learned from item/data pairs.
#include <cstring>

#include "api/Engine.h"
#include "forms/logstructure/MetaEdit.h"
#include "glyphread/Memory.h"
#include "logstructure/LsParams.h"
#include "logstructure/LsRoutines.h"

namespace {

// The code edits a tree of nodes, strings and candidates alongside two flat tables, one of nodes
// and one of strings, that refer into the same tree. Adding first links a new node into its
// parent, then enters it in the tables and fills in name, candidate and attributes, so that a
// half-filled node is still released with the tree. Deleting goes the other way and clears table
// entries before memory is freed. The second half measures how many cells lie between an item and
// its data by walking along shared ruled lines, and the result widens the ranges kept in the data
// node's attributes.
constexpr int32_t kNoMemory = 0x10001;
constexpr int32_t kAbsent = 0x10000;
constexpr int32_t kFar = 1000;      // a distance no walk reached
constexpr int32_t kStepCells = 100; // neighbours followed from one cell

using Node = VUMOOCR_META_LOGICAL_NODE;
using MString = VUMOOCR_META_LOGICAL_STRING;
using Structure = VUMOOCR_META_LOGICAL_STRUCTURE;

// Grows the list by one slot. If the reallocation fails, list and count are untouched and the
// entry still belongs to the caller.
template <typename T> int32_t append(T**& list, int32_t& count, T* entry) {
    auto* grown = static_cast<T**>(GR_REALLOC(list, size_t(count + 1) * sizeof(T*)));
    if (!grown) return kNoMemory;
    list = grown;
    list[count++] = entry;
    return 0;
}

// Variant for tables with an unsigned count; on failure the count is written back unchanged.
template <typename T> int32_t append(T**& list, uint32_t& count, T* entry) {
    int32_t n = int32_t(count);
    const int32_t r = append(list, n, entry);
    count = uint32_t(n);
    return r;
}

// Removes entry i; the last removal frees the list.
template <typename T, typename C> int32_t removeAt(T**& list, C& count, int32_t i) {
    // Needs 0 <= i < count. With four entries and i = 1, the two pointers behind it move down. The
    // entry itself is not freed, since the list only refers to it.
    std::memmove(list + i, list + i + 1, size_t(int32_t(count) - i - 1) * sizeof(T*));
    count = C(int32_t(count) - 1);
    // Handled apart because a reallocation to size zero has no portable result.
    if (count == 0) {
        GR_FREE(list);
        list = nullptr;
        return 0;
    }
    auto* shrunk = static_cast<T**>(GR_REALLOC(list, size_t(count) * sizeof(T*)));
    // The old block is still valid here and the entry is already out; only the spare slot at the
    // end remains.
    if (!shrunk) return kNoMemory;
    list = shrunk;
    return 0;
}

// Compares addresses, not contents, and gives the first match. A null list or an unknown pointer
// gives -1.
template <typename T, typename C> int32_t indexIn(T* const* list, C count, const void* p) {
    for (int32_t i = 0; list && i < int32_t(count); ++i)
        if (list[i] == p) return i;
    return -1;
}

// An entry that is not in the list counts as removed, so release code can call this for nodes and
// strings that were never entered in a table.
template <typename T, typename C> int32_t removeEntry(T**& list, C& count, const void* p) {
    const int32_t i = indexIn(list, count, p);
    return i < 0 ? 0 : removeAt(list, count, i);
}

int32_t copyText(const char* from, char** to) {
    *to = nullptr;
    // A null text is copied as null and counts as success, so optional names and patterns need no
    // test at the call.
    if (!from) return 0;
    const size_t n = std::strlen(from) + 1;
    *to = static_cast<char*>(GR_MALLOC(n));
    if (!*to) return kNoMemory;
    std::memcpy(*to, from, n);
    return 0;
}

// The target's old contents are not released here. Callers pass a zeroed attribute or call
// LS_Delete_Attribute on it first.
int32_t copyAttribute(VUMOOCR_META_ATTRIBUTE& to, const VUMOOCR_META_ATTRIBUTE& from) {
    return LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &from, &to);
}

// The first string of a recognised node: its area and text; null when it has none.
const LogicalString* firstLine(const LogicalNode* node) {
    if (!node || node->stringCount <= 0 || !node->strings) return nullptr;
    return node->strings[0];
}

// Does not stop at the first hit: if several nodes carry the same ID, the one furthest back in the
// table wins.
Node* findLast(const Structure* s, int32_t id) {
    Node* found = nullptr;
    for (int32_t i = 0; i < s->nodeCount && s->nodes; ++i)
        if (s->nodes[i] && s->nodes[i]->metaNodeId == id) found = s->nodes[i];
    return found;
}

int32_t nextId(const Structure* s) {
    int32_t id = 0;
    LS_FindMetaNodeID(s, &id);
    return id;
}

// Sets the parent pointer only. The caller still has to append the node to the parent's children
// and to the structure's table.
Node* newNode(uint32_t flags, uint32_t type, int32_t id, Node* parent) {
    auto* n = static_cast<Node*>(GR_CALLOC(1, sizeof(Node)));
    if (!n) return nullptr;
    n->flags = flags;
    n->nodeType = type;
    n->metaNodeId = id;
    n->parent = parent;
    return n;
}

// "Total" and "(Data)" give "Total(Data)" in 5 + 6 + 1 bytes; the suffix is copied with its
// terminator. A null base gives a null name and no error.
int32_t joinName(const char* base, const char* suffix, char** out) {
    *out = nullptr;
    if (!base) return 0;
    const size_t a = std::strlen(base), b = std::strlen(suffix);
    *out = static_cast<char*>(GR_MALLOC(a + b + 1));
    if (!*out) return kNoMemory;
    std::memcpy(*out, base, a);
    std::memcpy(*out + a, suffix, b + 1);
    return 0;
}

// The default data candidate: one element "*", category 8, no codes, lengths 0.
int32_t defaultExpression(VUMOOCR_HIER_REGULAR_EXP** out) {
    auto* exp = static_cast<VUMOOCR_HIER_REGULAR_EXP*>(GR_CALLOC(1, sizeof(VUMOOCR_HIER_REGULAR_EXP)));
    if (!exp) return kNoMemory;
    *out = exp;
    // The expression is already stored in *out, so if a later allocation fails, the parts made so
    // far are released with the data candidate that holds it.
    exp->elements = static_cast<VUMOOCR_REGULAR_EXP*>(GR_CALLOC(1, sizeof(VUMOOCR_REGULAR_EXP)));
    if (!exp->elements) return kNoMemory;
    // Raised only once the array exists, because the release loop goes by this count.
    exp->elementCount = 1;
    if (int32_t r = copyText("*", &exp->elements[0].pattern)) return r;
    exp->elements[0].categories = static_cast<uint8_t*>(GR_CALLOC(1, 1));
    if (!exp->elements[0].categories) return kNoMemory;
    exp->elements[0].categories[0] = 8;
    exp->elements[0].categoryCount = 1;
    return 0;
}

// Copies in depth. A source without elements gives an empty expression and 0. After a failure *out
// holds the part copied so far, which LS_Delete_HierRegularExp can release.
int32_t copyExpression(const VUMOOCR_HIER_REGULAR_EXP& from, VUMOOCR_HIER_REGULAR_EXP** out) {
    auto* exp = static_cast<VUMOOCR_HIER_REGULAR_EXP*>(GR_CALLOC(1, sizeof(VUMOOCR_HIER_REGULAR_EXP)));
    if (!exp) return kNoMemory;
    *out = exp;
    if (from.elementCount <= 0 || !from.elements) return 0;
    exp->elements =
        static_cast<VUMOOCR_REGULAR_EXP*>(GR_CALLOC(size_t(from.elementCount), sizeof(VUMOOCR_REGULAR_EXP)));
    if (!exp->elements) return kNoMemory;
    // The full count can be set before the loop because calloc left the elements zeroed; those not
    // copied yet have only null pointers.
    exp->elementCount = from.elementCount;
    for (int32_t e = 0; e < from.elementCount; ++e) {
        const VUMOOCR_REGULAR_EXP& a = from.elements[e];
        VUMOOCR_REGULAR_EXP& b = exp->elements[e];
        b.minimum = a.minimum;
        b.maximum = a.maximum;
        if (int32_t r = copyText(a.pattern, &b.pattern)) return r;
        if (a.categoryCount > 0 && a.categories) {
            b.categories = static_cast<uint8_t*>(GR_MALLOC(size_t(a.categoryCount)));
            if (!b.categories) return kNoMemory;
            std::memcpy(b.categories, a.categories, size_t(a.categoryCount));
            // Set after the array is there, so a positive count is not left beside a null pointer
            // when memory runs out. The codes below follow the same order.
            b.categoryCount = a.categoryCount;
        }
        if (a.codeCount > 0 && a.codes) {
            b.codes = static_cast<uint16_t*>(GR_MALLOC(size_t(a.codeCount) * sizeof(uint16_t)));
            if (!b.codes) return kNoMemory;
            std::memcpy(b.codes, a.codes, size_t(a.codeCount) * sizeof(uint16_t));
            b.codeCount = a.codeCount;
        }
    }
    return 0;
}

// A new string of the node with one empty item or data slot.
MString* newString(int32_t charFlag, Node* owner) {
    // The string starts with both candidate arrays empty and is not yet in the owner's list;
    // callers append it and add the candidate themselves.
    auto* s = static_cast<MString*>(GR_CALLOC(1, sizeof(MString)));
    if (!s) return nullptr;
    s->charFlag = charFlag;
    s->node = owner;
    return s;
}

// Candidates are stored by value in one array, so growing it may move them and make earlier
// pointers invalid.
int32_t addItemCandidate(MString* s, const char* text) {
    auto* grown = static_cast<VUMOOCR_META_LOGICAL_ITEM*>(
        GR_REALLOC(s->itemCands, size_t(s->itemCandCount + 1) * sizeof(VUMOOCR_META_LOGICAL_ITEM)));
    if (!grown) return kNoMemory;
    s->itemCands = grown;
    // The count goes up before the text is copied. If the copy fails, the entry stays as a
    // candidate with null text and is released with the string.
    VUMOOCR_META_LOGICAL_ITEM& item = s->itemCands[s->itemCandCount++];
    // Reallocated memory is not cleared, and a stray pointer in the attribute would later be
    // released.
    std::memset(&item, 0, sizeof(item));
    item.owner = s;
    return copyText(text, &item.text);
}

// The pointer returned is good only until the next slot is added to the same string, because the
// array may move then. The expression of the new slot is null until the caller fills it.
VUMOOCR_META_LOGICAL_DATA* addDataSlot(MString* s) {
    auto* grown = static_cast<VUMOOCR_META_LOGICAL_DATA*>(
        GR_REALLOC(s->dataCands, size_t(s->dataCandCount + 1) * sizeof(VUMOOCR_META_LOGICAL_DATA)));
    if (!grown) return nullptr;
    s->dataCands = grown;
    VUMOOCR_META_LOGICAL_DATA& d = s->dataCands[s->dataCandCount++];
    std::memset(&d, 0, sizeof(d));
    d.owner = s;
    return &d;
}

// Widens [low, high] to take v.
void widen(int32_t& low, int32_t& high, int32_t v) {
    if (v < low) low = v;
    if (v > high) high = v;
}

// Stretches the relation ranges so that they cover this sample. Without a relation group there is
// nowhere to store it, and the call does nothing.
void learn(VUMOOCR_META_ATTRIBUTE& a, bool cells, int32_t rows, int32_t columns, const VUMOOCR_AREA& item,
           const VUMOOCR_AREA& data) {
    VUMOOCR_META_PARAM_RELATION* r = a.relation;
    if (!r) return;
    // Cell counts enter only when both cells were found. Columns go into the pair upward_bits and
    // h_cell_limit, rows into inverse_cell_limit and v_cell_limit.
    if (cells) {
        widen(r->upward_bits, r->h_cell_limit, columns);
        widen(r->inverse_cell_limit, r->v_cell_limit, rows);
    }
    // Reaches are measured from the item's upper left corner. An item at left 942, top 263 and
    // data spanning 1191 to 1313 across and 351 to 376 down give dl 249, dr 371, dt 88 and db 113.
    const int32_t dl = int32_t(data.left) - item.left, dr = int32_t(data.right) - item.left;
    const int32_t dt = int32_t(data.top) - item.top, db = int32_t(data.bottom) - item.top;
    if (dl < r->left_reach) r->left_reach = dl;
    if (dr > r->right_reach) r->right_reach = dr;
    if (dt < r->up_reach) r->up_reach = dt;
    if (db > r->down_reach) r->down_reach = db;
}

// The score of a cell for a rectangle: the overlap's share of the cell times its share of the
// rectangle, less the parts of the rectangle inside the cell's inner rectangles.
int64_t cellScore(const tagCellColor& cell, const VUMOOCR_AREA& rect) {
    uint16_t u = 0, v = 0;
    LS_Calculate_BookingArea(LS_Pack_Area(rect), LS_Pack_Area(cell.area), &u, &v);
    // Widened before multiplying, since the product of two 16-bit values can exceed a signed
    // 32-bit integer.
    int64_t score = int64_t(v) * u;
    for (int16_t i = 0; i < cell.excludedCount && cell.excluded; ++i) {
        uint16_t w = 0, x = 0;
        LS_Calculate_BookingArea(LS_Pack_Area(rect), LS_Pack_Area(cell.excluded[i]), &w, &x);
        // With the same factor v, the sum comes to v * (u - all w). For u = 80, v = 50 and a
        // single w = 30 this is 4000 - 1500 = 2500. The result can fall below zero.
        score -= int64_t(v) * w;
    }
    return score;
}

// Entry 0 is passed over. Since the score must be strictly greater, a cell without overlap is not
// chosen, and among equal scores the first in the table wins. The result is null if nothing scores
// above zero.
const tagCellColor* bestCell(const VUMOOCR_LAYOUT_STRUCTURE* t, const VUMOOCR_AREA& rect) {
    const tagCellColor* best = nullptr;
    int64_t bestScore = 0;
    for (uint32_t i = 1; t && i < t->cellCount && t->cells; ++i) {
        if (!t->cells[i]) continue;
        const int64_t s = cellScore(*t->cells[i], rect);
        if (s > bestScore) {
            bestScore = s;
            best = t->cells[i];
        }
    }
    return best;
}

// Up goes from a cell's top line to the cells whose bottom line is that line; Left does the same
// with the left and right lines.
enum class Walk { Up, Left };

// Depth-first search from start towards target, keeping the smallest number of steps in *best. Two
// cells are neighbours only if they refer to the same ruled line object; lines at equal
// coordinates do not count. Since a walk has to stay below *best, that bound also ends walks that
// would go round in circles.
void walk(const VUMOOCR_LAYOUT_STRUCTURE* t, const tagCellColor* target, const tagCellColor* start,
          int32_t depth, int32_t* best, Walk dir) {
    if (start == target) {
        if (depth < *best) *best = depth;
        return;
    }
    if (depth + 1 >= *best || !t || !t->cells) return; // no shorter walk lies ahead
    const tagRuledLineColor* edge = dir == Walk::Up ? start->topLine : start->leftLine;
    if (!edge) return;
    // This array sits in the frame of each recursion level, so raising kStepCells or kFar also
    // raises the stack a long walk can take.
    const tagCellColor* next[kStepCells];
    int n = 0;
    // The first pass takes neighbours that share a side line with the current cell, so the walk
    // stays in its column or row. Only if there are none does the second pass accept cells that
    // merely overlap it.
    for (int pass = 0; pass < 2 && n == 0; ++pass) {
        for (uint32_t i = 1; i < t->cellCount && n < kStepCells; ++i) {
            const tagCellColor* c = t->cells[i];
            if (!c || c == start) continue;
            if ((dir == Walk::Up ? c->bottomLine : c->rightLine) != edge) continue;
            bool fits;
            if (pass == 0) {
                fits = dir == Walk::Up ? (c->leftLine == start->leftLine || c->rightLine == start->rightLine)
                                       : (c->topLine == start->topLine || c->bottomLine == start->bottomLine);
            } else {
                // The comparisons are strict, so cells that only touch do not overlap: a cell from
                // 200 to 300 does not fit below one from 100 to 200.
                fits = dir == Walk::Up
                           ? (c->area.left < start->area.right && start->area.left < c->area.right)
                           : (c->area.top < start->area.bottom && start->area.top < c->area.bottom);
            }
            if (fits) next[n++] = c;
        }
    }
    // A target found through one neighbour lowers *best, and that cuts the search through the
    // remaining ones.
    for (int i = 0; i < n; ++i)
        walk(t, target, next[i], depth + 1, best, dir);
}

// Counts the steps from start up or left to target: 0 if they are the same cell, kFar if the
// target is not reached.
int32_t walkDistance(const VUMOOCR_LAYOUT_STRUCTURE* t, const tagCellColor* target, const tagCellColor* start,
                     Walk dir) {
    int32_t best = kFar;
    walk(t, target, start, 0, &best, dir);
    return best;
}

} // namespace

extern "C" {

// ---- Freeing ----------------------------------------------------------------------------------

int32_t LS_Delete_Attribute(VUMOOCR_META_ATTRIBUTE* attribute) {
    LS2_Free_MetaLogicalParams_Groups(attribute);
    return 0;
}

// Frees the words and their array and resets both fields, so a later call on the same group finds
// nothing left.
int32_t LS_Delete_MetaLogicalGroupString(VUMOOCR_META_GROUP_STRING* group) {
    if (!group) return 0;
    for (int32_t i = 0; i < group->wordCount && group->words; ++i)
        GR_FREE(group->words[i]);
    GR_FREE(group->words);
    group->words = nullptr;
    group->wordCount = 0;
    return 0;
}

int32_t LS_Delete_RegularExp(VUMOOCR_REGULAR_EXP* exp) {
    if (!exp) return 0;
    GR_FREE(exp->pattern);
    GR_FREE(exp->categories);
    GR_FREE(exp->codes);
    exp->pattern = nullptr;
    exp->categories = nullptr;
    exp->codes = nullptr;
    exp->categoryCount = exp->codeCount = 0;
    return 0;
}

int32_t LS_Delete_HierRegularExp(VUMOOCR_HIER_REGULAR_EXP* exp) {
    if (!exp) return 0;
    for (int32_t e = 0; e < exp->elementCount && exp->elements; ++e)
        LS_Delete_RegularExp(&exp->elements[e]);
    GR_FREE(exp->elements);
    exp->elements = nullptr;
    exp->elementCount = 0;
    return 0;
}

// The expression is released in two steps because LS_Delete_HierRegularExp frees its contents but
// not its record.
int32_t LS_Delete_MetaLogicalData(VUMOOCR_META_LOGICAL_DATA* data) {
    if (!data) return 0;
    data->owner = nullptr;
    LS_Delete_HierRegularExp(data->exp);
    GR_FREE(data->exp);
    data->exp = nullptr;
    LS_Delete_Attribute(&data->attribute);
    return 0;
}

int32_t LS_Delete_MetaLogicalItem(VUMOOCR_META_LOGICAL_ITEM* item) {
    if (!item) return 0;
    item->owner = nullptr;
    GR_FREE(item->text);
    item->text = nullptr;
    LS_Delete_Attribute(&item->attribute);
    return 0;
}

// The candidates lie by value in the two arrays, so what they own is released first and the arrays
// after that.
int32_t LS_Delete_MetaLogicalString(VUMOOCR_META_LOGICAL_STRING* string) {
    if (!string) return 0;
    for (int32_t i = 0; i < string->dataCandCount && string->dataCands; ++i)
        LS_Delete_MetaLogicalData(&string->dataCands[i]);
    for (int32_t i = 0; i < string->itemCandCount && string->itemCands; ++i)
        LS_Delete_MetaLogicalItem(&string->itemCands[i]);
    GR_FREE(string->dataCands);
    GR_FREE(string->itemCands);
    string->dataCands = nullptr;
    string->itemCands = nullptr;
    string->dataCandCount = string->itemCandCount = 0;
    LS_Delete_Attribute(&string->attribute);
    return 0;
}

// Releases the subtree and what the node owns, but not the node's own record or the references to
// it. With a structure given, descendants and strings are also taken out of its tables. A null
// structure is for nodes that are not in those tables, or whose tables are dropped separately.
int32_t LS_Delete_MetaLogicalNode(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                  VUMOOCR_META_LOGICAL_NODE* node) {
    if (!node) return 0;
    // Works from the front: the first child is emptied, taken out of the table and freed, then the
    // others move down. The table shrinks meanwhile, so a caller looping over it must look up its
    // position again.
    while (node->childCount > 0 && node->children) {
        Node* child = node->children[0];
        LS_Delete_MetaLogicalNode(structure, child);
        if (structure) removeEntry(structure->nodes, structure->nodeCount, child);
        GR_FREE(child);
        std::memmove(node->children, node->children + 1, size_t(node->childCount - 1) * sizeof(Node*));
        --node->childCount;
    }
    GR_FREE(node->children);
    node->children = nullptr;
    node->childCount = 0;
    for (int32_t i = 0; i < node->stringCount && node->strings; ++i) {
        MString* s = node->strings[i];
        LS_Delete_MetaLogicalString(s);
        // The table entry goes before the memory, so the string table does not keep a pointer to a
        // freed string.
        if (structure) removeEntry(structure->strings, structure->stringCount, s);
        GR_FREE(s);
    }
    GR_FREE(node->strings);
    node->strings = nullptr;
    node->stringCount = 0;
    LS_Delete_Attribute(&node->attribute);
    GR_FREE(node->name);
    node->name = nullptr;
    return 0;
}

int32_t LS_Delete_MetaLogicalStructure(VUMOOCR_META_LOGICAL_STRUCTURE* structure) {
    if (!structure) return 0;
    // Nodes and strings are released through the tree. The two tables below hold only references,
    // so freeing their arrays is enough.
    if (structure->root) {
        LS_Delete_MetaLogicalNode(structure, structure->root);
        GR_FREE(structure->root);
    }
    GR_FREE(structure->nodes);
    GR_FREE(structure->strings);
    // Classes belong to the structure and not to the nodes that refer to them, so they are
    // released here, after the tree.
    for (uint32_t i = 0; i < structure->classCount && structure->classes; ++i) {
        VUMOOCR_META_LOGICAL_CLASS* c = structure->classes[i];
        if (!c) continue;
        for (int32_t d = 0; d < c->dataCandCount && c->dataCands; ++d)
            LS_Delete_MetaLogicalData(&c->dataCands[d]);
        GR_FREE(c->dataCands);
        GR_FREE(c->name);
        GR_FREE(c);
    }
    GR_FREE(structure->classes);
    LS_Delete_Attribute(&structure->defaultAttribute);
    GR_FREE(structure);
    return 0;
}

// ---- Structure, strings and candidates ------------------------------------------------------

int32_t LS_FindMetaNodeID(const VUMOOCR_META_LOGICAL_STRUCTURE* structure, int32_t* id) {
    if (!id) return kAbsent;
    uint32_t largest = 0;
    for (int32_t i = 0; structure && i < structure->nodeCount && structure->nodes; ++i) {
        const Node* n = structure->nodes[i];
        if (n && n->flags == 0 && n->nodeType == 0 && uint32_t(n->metaNodeId) > largest)
            largest = uint32_t(n->metaNodeId);
    }
    *id = int32_t(largest / 10 * 10 + 10);
    return 0;
}

// Builds the record, then a root named "root" with ID 0 as the first table entry. The template is
// handed out before it is complete, so that after a failure the caller can release what exists.
int32_t vumo_ocr_meta_logical_structure_make_root_node(VUMOOCR_META_LOGICAL_STRUCTURE** out,
                                                       const VUMOOCR_META_ATTRIBUTE* attribute) {
    // The locked entries call the LS_ routines and helpers, not each other, so the mutex is taken
    // once per call.
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!out) return kAbsent;
    *out = nullptr;
    auto* s = static_cast<Structure*>(GR_CALLOC(1, sizeof(Structure)));
    if (!s) return kNoMemory;
    *out = s;
    Node* root = newNode(0, 0, 0, nullptr);
    if (!root) return kNoMemory;
    s->root = root;
    if (int32_t r = copyText("root", &root->name)) return r;
    if (int32_t r = append(s->nodes, s->nodeCount, root)) return r;
    if (!attribute) return 0;
    // The attribute is stored twice: as the default that later nodes are given, and as the root's
    // own.
    if (int32_t r = copyAttribute(s->defaultAttribute, *attribute)) return r;
    return copyAttribute(root->attribute, *attribute);
}

// Enters a node, its strings and its descendants in the tables. Entries already present are
// skipped, so repeating the call adds no duplicates. When memory runs out it stops, and what was
// entered before stays.
int32_t LS_Add_SubTree_MetaLogicalNodeTable(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                            VUMOOCR_META_LOGICAL_NODE* node) {
    if (!structure || !node) return 0;
    if (indexIn(structure->nodes, structure->nodeCount, node) < 0)
        if (int32_t r = append(structure->nodes, structure->nodeCount, node)) return r;
    for (int32_t i = 0; i < node->stringCount && node->strings; ++i)
        if (indexIn(structure->strings, structure->stringCount, node->strings[i]) < 0)
            if (int32_t r = append(structure->strings, structure->stringCount, node->strings[i])) return r;
    int32_t r = 0;
    for (int32_t i = 0; i < node->childCount && node->children; ++i) {
        r = LS_Add_SubTree_MetaLogicalNodeTable(structure, node->children[i]);
        if (r == kNoMemory) return r;
    }
    return r;
}

int32_t vumo_ocr_meta_logical_structure_add_subtree(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                    VUMOOCR_META_LOGICAL_STRUCTURE* second, int32_t nodeId) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!structure || !second) return kAbsent;
    Node* target = findLast(structure, nodeId);
    if (!target) return kAbsent; // nothing to graft onto: both structures stay as they are
    // Taken before the graft, because the moved nodes would raise it. Since the base is a multiple
    // of ten, item and data IDs keep their spacing: with base 30, nodes 10 and 11 become 40 and
    // 41. Entry 0, where make_root_node puts the root, is not renumbered.
    const int32_t base = nextId(structure);
    for (int32_t i = 1; i < second->nodeCount && second->nodes; ++i)
        if (second->nodes[i]) second->nodes[i]->metaNodeId += base;
    Node* root = second->root;
    int32_t r = 0;
    for (int32_t i = 0; root && i < root->childCount && root->children && !r; ++i) {
        Node* child = root->children[i];
        if (!child) continue;
        // The child is moved, not copied: it gets its new parent and is then entered in the first
        // structure's tables with its whole subtree.
        child->parent = target;
        r = append(target->children, target->childCount, child);
        if (!r) r = LS_Add_SubTree_MetaLogicalNodeTable(structure, child);
    }
    if (r == kNoMemory) return r;
    // The grafted nodes lose their references to the second structure's classes, which go.
    for (int32_t i = 1; i < second->nodeCount && second->nodes; ++i) {
        Node* n = second->nodes[i];
        if (n && n->dataClass && indexIn(second->classes, second->classCount, n->dataClass) >= 0)
            n->dataClass = nullptr;
    }
    // The child array must be emptied before the root is released; otherwise the recursive release
    // would free the nodes just grafted. The structure argument is null because second's tables
    // are dropped as a whole below.
    if (root) {
        GR_FREE(root->children);
        root->children = nullptr;
        root->childCount = 0;
        LS_Delete_MetaLogicalNode(nullptr, root);
        GR_FREE(root);
    }
    // Only the arrays go; the nodes and strings they listed now belong to the first structure.
    GR_FREE(second->nodes);
    GR_FREE(second->strings);
    second->root = nullptr;
    second->nodes = nullptr;
    second->strings = nullptr;
    second->nodeCount = 0;
    second->stringCount = 0;
    for (uint32_t i = 0; i < second->classCount && second->classes; ++i) {
        VUMOOCR_META_LOGICAL_CLASS* c = second->classes[i];
        if (!c) continue;
        for (int32_t d = 0; d < c->dataCandCount && c->dataCands; ++d)
            LS_Delete_MetaLogicalData(&c->dataCands[d]);
        GR_FREE(c->dataCands);
        GR_FREE(c->name);
        GR_FREE(c);
    }
    // The fields are reset because the record of second is not freed here and the caller can still
    // release it in the normal way.
    GR_FREE(second->classes);
    second->classes = nullptr;
    second->classCount = 0;
    LS_Delete_Attribute(&second->defaultAttribute);
    return 0;
}

// The node's list comes first because it owns the string. If the second append fails, the string
// is still released with its node.
int32_t vumo_ocr_meta_logical_structure_add_string(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                   VUMOOCR_META_LOGICAL_NODE* node,
                                                   VUMOOCR_META_LOGICAL_STRING* string) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!structure || !node || !string) return kAbsent;
    if (int32_t r = append(node->strings, node->stringCount, string)) return r;
    return append(structure->strings, structure->stringCount, string);
}

int32_t vumo_ocr_meta_logical_structure_delete_string(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                      VUMOOCR_META_LOGICAL_NODE* node,
                                                      VUMOOCR_META_LOGICAL_STRING* string) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!structure || !node || !string) return kAbsent;
    // The string must belong to this very node. Otherwise nothing is changed, and the record is
    // not freed while another node refers to it.
    if (indexIn(node->strings, node->stringCount, string) < 0) return kAbsent;
    // Both references are removed before the string is emptied and freed.
    if (int32_t r = removeEntry(node->strings, node->stringCount, string)) return r;
    if (int32_t r = removeEntry(structure->strings, structure->stringCount, string)) return r;
    LS_Delete_MetaLogicalString(string);
    GR_FREE(string);
    return 0;
}

int32_t vumo_ocr_meta_logical_structure_add_logical_item(VUMOOCR_META_LOGICAL_STRING* string,
                                                         const char* text) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!string || !text) return kAbsent;
    return addItemCandidate(string, text);
}

int32_t vumo_ocr_meta_logical_structure_add_logical_data(VUMOOCR_META_LOGICAL_STRING* string,
                                                         const VUMOOCR_HIER_REGULAR_EXP* exp) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!string || !exp) return kAbsent;
    // The slot is counted before it is filled, so a partly copied expression stays attached to the
    // string and is released with it.
    VUMOOCR_META_LOGICAL_DATA* d = addDataSlot(string);
    if (!d) return kNoMemory;
    return copyExpression(*exp, &d->exp);
}

// Makes one edit entry per record type. The old groups are released before the copy, because the
// copy would overwrite their pointers. The source must therefore not be the target's own
// attribute, whose groups are gone by then.
#define QV_EDIT_ATTRIBUTE(name, Type, member)                                                                \
    int32_t name(Type* target, const VUMOOCR_META_ATTRIBUTE* attribute) {                                    \
        glyphread::EntryLock lock(glyphread::engineMutex());                                                 \
        if (!target || !attribute) return kAbsent;                                                           \
        LS_Delete_Attribute(&target->member);                                                                \
        return copyAttribute(target->member, *attribute);                                                    \
    }
QV_EDIT_ATTRIBUTE(vumo_ocr_meta_logical_structure_edit_default_attribute, VUMOOCR_META_LOGICAL_STRUCTURE,
                  defaultAttribute)
QV_EDIT_ATTRIBUTE(vumo_ocr_meta_logical_structure_edit_node_attribute, VUMOOCR_META_LOGICAL_NODE, attribute)
QV_EDIT_ATTRIBUTE(vumo_ocr_meta_logical_structure_edit_string_attribute, VUMOOCR_META_LOGICAL_STRING,
                  attribute)
QV_EDIT_ATTRIBUTE(vumo_ocr_meta_logical_structure_edit_logical_item_attribute, VUMOOCR_META_LOGICAL_ITEM,
                  attribute)
QV_EDIT_ATTRIBUTE(vumo_ocr_meta_logical_structure_edit_logical_data_attribute, VUMOOCR_META_LOGICAL_DATA,
                  attribute)
#undef QV_EDIT_ATTRIBUTE

// ---- Partial adding ---------------------------------------------------------------------------

int32_t LS_Add_MetaLogicalNode_OneNode(VUMOOCR_META_LOGICAL_STRUCTURE* structure, const LogicalNode* logical,
                                       VUMOOCR_META_LOGICAL_NODE** added, int32_t parentId, uint32_t flags,
                                       uint32_t nodeType) {
    if (added) *added = nullptr;
    if (!structure || !logical) return 0;
    Node* parent = findLast(structure, parentId);
    if (!parent) return kAbsent; // the parent ID names no node
    const LogicalString* line = firstLine(logical);
    const char* text = line ? line->text : nullptr;
    // An item node needs text for its name and its candidate. A data node does without, since its
    // name comes from the parent and its candidate is the default expression.
    if (nodeType == 0 && !text) return kAbsent;
    const int32_t id = nextId(structure);
    // With 30 as the next ID, an item node gets 30 and a data node 31.
    Node* node = newNode(flags, nodeType, nodeType != 0 ? id + 1 : id, parent);
    if (!node) return kNoMemory;
    // Here the string of a data node gets charFlag 0, while LS_Add_MetaLogicalNode_Tuple gives its
    // data string 1.
    MString* s = newString(nodeType != 0 ? 0 : 1, node);
    int32_t r = s ? 0 : kNoMemory;
    if (!r) r = append(node->strings, node->stringCount, s);
    if (r) {
        GR_FREE(s);
        GR_FREE(node);
        return r;
    }
    // From here on the node is linked first, so whatever fails later stays releasable with it.
    r = append(parent->children, parent->childCount, node);
    if (r) {
        // The node already owns its string, so this releases both; the structure is null because
        // neither is in the tables yet.
        LS_Delete_MetaLogicalNode(nullptr, node);
        GR_FREE(node);
        return r;
    }
    if (!r) r = append(structure->nodes, structure->nodeCount, node);
    if (!r) r = append(structure->strings, structure->stringCount, s);
    if (!r) r = nodeType != 0 ? joinName(parent->name, "(Data)", &node->name) : copyText(text, &node->name);
    // Points to a data or an item candidate depending on nodeType; the cast further down must use
    // the same test.
    void* candidate = nullptr;
    if (!r && nodeType != 0) {
        VUMOOCR_META_LOGICAL_DATA* d = addDataSlot(s);
        r = d ? defaultExpression(&d->exp) : kNoMemory;
        candidate = d;
    } else if (!r) {
        r = addItemCandidate(s, text);
        candidate = s->itemCands;
    }
    // Node, string and candidate each get their own copy of the default attribute, so a later
    // change of the default does not reach them.
    if (!r) r = copyAttribute(node->attribute, structure->defaultAttribute);
    if (!r) r = copyAttribute(s->attribute, structure->defaultAttribute);
    if (!r && candidate)
        r = copyAttribute(nodeType != 0 ? static_cast<VUMOOCR_META_LOGICAL_DATA*>(candidate)->attribute
                                        : static_cast<VUMOOCR_META_LOGICAL_ITEM*>(candidate)->attribute,
                          structure->defaultAttribute);
    // Set even when a late step failed: the node is linked by then and belongs to the template, so
    // the caller must not free it.
    if (added) *added = node;
    return r;
}

// Adds an item node and a data node below it as one unit. The data node becomes a child of the
// item node, not of the node with parentId. If an input is null, the result is 0 and both outputs
// are null.
int32_t LS_Add_MetaLogicalNode_Tuple(VUMOOCR_META_LOGICAL_STRUCTURE* structure, const LogicalNode* item,
                                     const LogicalNode* data, VUMOOCR_META_LOGICAL_NODE** itemOut,
                                     VUMOOCR_META_LOGICAL_NODE** dataOut, int32_t parentId) {
    if (itemOut) *itemOut = nullptr;
    if (dataOut) *dataOut = nullptr;
    if (!structure || !item || !data) return 0;
    Node* parent = findLast(structure, parentId);
    if (!parent) return kAbsent;
    const LogicalString* line = firstLine(item);
    const char* text = line ? line->text : nullptr;
    if (!text) return kAbsent;
    const int32_t id = nextId(structure);
    // The four records are made without a check in between; a failure in one of them is caught by
    // the single test that follows.
    Node* itemNode = newNode(0, 0, id, parent);
    Node* dataNode = newNode(0, 1, id + 1, itemNode);
    MString* itemString = newString(1, itemNode);
    MString* dataString = newString(1, dataNode);
    int32_t r = itemNode && dataNode && itemString && dataString ? 0 : kNoMemory;
    if (!r) r = append(itemNode->children, itemNode->childCount, dataNode);
    if (!r) r = append(itemNode->strings, itemNode->stringCount, itemString);
    if (!r) r = append(dataNode->strings, dataNode->stringCount, dataString);
    // Linking to the parent comes last, so up to this point an error can be undone without
    // touching the template.
    if (!r) r = append(parent->children, parent->childCount, itemNode);
    if (r) {
        // Nothing is linked into the structure yet: give back what was made. The item node's
        // release takes the data node and the strings already linked to their nodes.
        const bool dataLinked = itemNode && indexIn(itemNode->children, itemNode->childCount, dataNode) >= 0;
        // A string already in its node's list is freed with the node. Clearing the local pointer
        // keeps it from being freed again below; the data string is handled in the same way.
        if (itemNode && indexIn(itemNode->strings, itemNode->stringCount, itemString) >= 0)
            itemString = nullptr;
        if (dataNode && indexIn(dataNode->strings, dataNode->stringCount, dataString) >= 0)
            dataString = nullptr;
        if (itemNode) LS_Delete_MetaLogicalNode(nullptr, itemNode);
        if (dataNode && !dataLinked) {
            LS_Delete_MetaLogicalNode(nullptr, dataNode);
            GR_FREE(dataNode);
        }
        GR_FREE(itemNode);
        GR_FREE(itemString);
        GR_FREE(dataString);
        return r;
    }
    // From here on the parent owns both nodes. A later failure is returned as it is, and the
    // partly filled nodes stay in the template and are also passed to the caller.
    r = append(structure->nodes, structure->nodeCount, itemNode);
    if (!r) r = append(structure->nodes, structure->nodeCount, dataNode);
    if (!r) r = append(structure->strings, structure->stringCount, itemString);
    if (!r) r = append(structure->strings, structure->stringCount, dataString);
    if (!r) r = copyText(text, &itemNode->name);
    if (!r) r = joinName(text, "(Data)", &dataNode->name);
    if (!r) r = addItemCandidate(itemString, text);
    VUMOOCR_META_LOGICAL_DATA* d = nullptr;
    if (!r) {
        d = addDataSlot(dataString);
        r = d ? defaultExpression(&d->exp) : kNoMemory;
    }
    // The default attribute is copied into six records: the two nodes, their strings and their
    // candidates.
    const VUMOOCR_META_ATTRIBUTE& def = structure->defaultAttribute;
    if (!r) r = copyAttribute(itemNode->attribute, def);
    if (!r) r = copyAttribute(dataNode->attribute, def);
    if (!r) r = copyAttribute(itemString->attribute, def);
    if (!r) r = copyAttribute(dataString->attribute, def);
    if (!r) r = copyAttribute(itemString->itemCands[0].attribute, def);
    if (!r) r = copyAttribute(d->attribute, def);
    if (itemOut) *itemOut = itemNode;
    if (dataOut) *dataOut = dataNode;
    return r;
}

// Learns from one sample where the data lies relative to its item. The best cell is found for each
// area, the cells' distance is measured, and the ranges of the data node are widened. A missing
// first string on either side gives kAbsent before anything is changed.
int32_t LS_Compare_Attribute_MetaLogicalNode_Tuple(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                   VUMOOCR_META_LOGICAL_NODE* dataNode,
                                                   const LogicalNode* item, const LogicalNode* data) {
    const LogicalString* i = firstLine(item);
    const LogicalString* d = firstLine(data);
    if (!i || !d) return kAbsent;
    if (!dataNode) return 0;
    VUMOOCR_CELL_COLOR *itemCell = nullptr, *dataCell = nullptr;
    LS_Search_VUMOOCR_CELL_COLOR(cells, i->area, &itemCell);
    LS_Search_VUMOOCR_CELL_COLOR(cells, d->area, &dataCell);
    int32_t rows = 0, columns = 0, relation = 0;
    LS_Position_VUMOOCR_CELL_COLOR(cells, itemCell, dataCell, &rows, &columns, &relation);
    // Relations 4 and 8 mean that both areas were found in cells. Otherwise the row and column
    // counts are left out and only the reaches in coordinates are learned.
    const bool inCells = relation == 4 || relation == 8;
    learn(dataNode->attribute, inCells, rows, columns, i->area, d->area);
    // The same sample goes into the node, its first string and that string's first candidate,
    // since each holds its own attribute.
    if (dataNode->stringCount > 0 && dataNode->strings && dataNode->strings[0]) {
        MString* s = dataNode->strings[0];
        learn(s->attribute, inCells, rows, columns, i->area, d->area);
        if (s->dataCandCount > 0 && s->dataCands)
            learn(s->dataCands[0].attribute, inCells, rows, columns, i->area, d->area);
    }
    return 0;
}

// Runs adding and learning with a fixed item and data area. The logical nodes can live on the
// stack because the template copies the text and keeps only numbers from the areas.
int32_t LS_Test_Add_MetaLogicalNode_Tuple(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                          const VUMOOCR_LAYOUT_STRUCTURE* cells, int32_t parentId) {
    char text[] = "test";
    LogicalString itemLine{}, dataLine{};
    itemLine.area = {942, 263, 1034, 315};
    itemLine.text = text;
    dataLine.area = {1191, 351, 1313, 376};
    LogicalString* itemStrings[1] = {&itemLine};
    LogicalString* dataStrings[1] = {&dataLine};
    LogicalNode item{}, data{};
    item.strings = itemStrings;
    item.stringCount = 1;
    data.strings = dataStrings;
    data.stringCount = 1;
    Node* dataNode = nullptr;
    int32_t r = LS_Add_MetaLogicalNode_Tuple(structure, &item, &data, nullptr, &dataNode, parentId);
    if (r) return r;
    return LS_Compare_Attribute_MetaLogicalNode_Tuple(cells, dataNode, &item, &data);
}

int32_t vumo_ocr_meta_logical_structure_partial_adding_one_node(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                                const LogicalNode* node, int32_t parentId,
                                                                uint32_t flags, uint32_t nodeType) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    Node* discarded = nullptr;
    return LS_Add_MetaLogicalNode_OneNode(structure, node, &discarded, parentId, flags, nodeType);
}

int32_t vumo_ocr_meta_logical_structure_partial_adding_tuple(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                             VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                             const LogicalNode* item, const LogicalNode* data,
                                                             int32_t parentId) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    Node* dataNode = nullptr;
    int32_t r = LS_Add_MetaLogicalNode_Tuple(structure, item, data, nullptr, &dataNode, parentId);
    // A null data node with result 0 means that an input was null, so there is nothing to learn
    // from.
    if (r || !dataNode) return r;
    return LS_Compare_Attribute_MetaLogicalNode_Tuple(cells, dataNode, item, data);
}

// The loop goes through the whole table, so further nodes with the same ID are deleted too. No
// match also returns 0.
int32_t vumo_ocr_meta_logical_structure_partial_delete_node(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                            int32_t nodeId) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!structure) return kAbsent;
    for (int32_t i = 0; i < structure->nodeCount && structure->nodes; ++i) {
        Node* n = structure->nodes[i];
        if (!n || n->metaNodeId != nodeId) continue;
        // The contents go first, while the node is still in its parent's list and in the table.
        // Its parent pointer survives this call and is needed on the next line.
        LS_Delete_MetaLogicalNode(structure, n);
        if (n->parent) removeEntry(n->parent->children, n->parent->childCount, n);
        // Without this, a deleted root would be released a second time by
        // LS_Delete_MetaLogicalStructure.
        if (structure->root == n) structure->root = nullptr;
        // The node's descendants left the table in front of or behind it; find it again.
        const int32_t at = indexIn(structure->nodes, structure->nodeCount, n);
        if (at >= 0) removeAt(structure->nodes, structure->nodeCount, at);
        GR_FREE(n);
        i = at >= 0 ? at : i; // the node that moved into its place is not examined in this pass
    }
    return 0;
}

// ---- Cell positions ---------------------------------------------------------------------------

int32_t LS_Search_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells, VUMOOCR_AREA rect,
                                     VUMOOCR_CELL_COLOR** cell) {
    if (!cell) return kAbsent;
    *cell = const_cast<VUMOOCR_CELL_COLOR*>(bestCell(cells, rect));
    return 0;
}

// The caller sets *best to its upper bound, for instance 1000, and reads the shortest step count
// from it. If it is unchanged, no shorter walk was found. A depth above 0 counts steps already
// taken.
int32_t LS_Position_Top_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                           const VUMOOCR_CELL_COLOR* target, const VUMOOCR_CELL_COLOR* start,
                                           int32_t depth, int32_t* best) {
    if (!best || !start) return kAbsent;
    walk(cells, target, start, depth, best, Walk::Up);
    return 0;
}

// Same contract as the upward version, with steps going through left lines.
int32_t LS_Position_Left_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                            const VUMOOCR_CELL_COLOR* target, const VUMOOCR_CELL_COLOR* start,
                                            int32_t depth, int32_t* best) {
    if (!best || !start) return kAbsent;
    walk(cells, target, start, depth, best, Walk::Left);
    return 0;
}

// Measures the distance between two cells that lie diagonally, by way of the cell at either corner
// between them. For each corner the row and column steps are counted separately, and the route
// with fewer steps in total is kept.
int32_t LS_Position_UpperLeft_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                 const VUMOOCR_CELL_COLOR* a, const VUMOOCR_CELL_COLOR* b,
                                                 int32_t* rows, int32_t* columns) {
    if (!rows || !columns) return kAbsent;
    *rows = *columns = kFar;
    // Entry 0 is not searched, so a table with fewer than two entries has no corner cell to offer
    // and both outputs stay at kFar.
    if (!cells || cells->cellCount < 2 || !a || !b) return 0;
    // q is looked up at a's columns and b's rows, r at b's columns and a's rows. Either can be
    // null where the table has no cell; its distances then stay at 1000 each and add up to 2000,
    // so a route that was reached wins.
    const tagCellColor* q = bestCell(cells, {a->area.left, b->area.top, a->area.right, b->area.bottom});
    const tagCellColor* r = bestCell(cells, {b->area.left, a->area.top, b->area.right, a->area.bottom});
    int32_t rowsQ = kFar, colsQ = kFar, rowsR = kFar, colsR = kFar;
    if (q) {
        rowsQ = a->area.top < q->area.bottom ? walkDistance(cells, a, q, Walk::Up)
                                             : -walkDistance(cells, q, a, Walk::Up);
        colsQ = b->area.left < q->area.right ? -walkDistance(cells, b, q, Walk::Left)
                                             : walkDistance(cells, q, b, Walk::Left);
    }
    if (r) {
        rowsR = b->area.top < r->area.bottom ? walkDistance(cells, b, r, Walk::Up)
                                             : -walkDistance(cells, r, b, Walk::Up);
        colsR = a->area.left < r->area.right ? -walkDistance(cells, a, r, Walk::Left)
                                             : walkDistance(cells, r, a, Walk::Left);
    }
    auto abs32 = [](int32_t v) { return v < 0 ? -v : v; };
    // Direction is carried in the sign, so the lengths are compared by absolute value. On a tie,
    // rows and columns each take the larger value on their own and may come from different routes.
    const int32_t e = abs32(colsQ) + abs32(rowsQ), f = abs32(colsR) + abs32(rowsR);
    if (e < f) {
        *rows = rowsQ;
        *columns = colsQ;
    } else if (e > f) {
        *rows = rowsR;
        *columns = colsR;
    } else {
        *rows = rowsQ > rowsR ? rowsQ : rowsR;
        *columns = colsQ > colsR ? colsQ : colsR;
    }
    return 0;
}

// Sorts the pair into a relation and, for two different cells, picks the way to measure. In the
// direct cases rows are positive when b lies below a, and columns are positive when b lies to the
// right. A direct walk that finds no way gives 1000 or -1000, with the relation still 8.
int32_t LS_Position_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells, const VUMOOCR_CELL_COLOR* a,
                                       const VUMOOCR_CELL_COLOR* b, int32_t* rows, int32_t* columns,
                                       int32_t* relation) {
    if (!rows || !columns || !relation) return kAbsent;
    *rows = *columns = 0;
    if (!a && !b) return *relation = 0, 0;
    if (!a) return *relation = 1, 0;
    if (!b) return *relation = 2, 0;
    // One shared cell leaves rows and columns at 0, which is a valid sample for learning, unlike
    // the 0 returned when a cell is missing.
    if (a == b) return *relation = 4, 0;
    *relation = 8;
    const VUMOOCR_AREA &A = a->area, &B = b->area;
    // The order of the cases matters. First comes a lower right corner of b inside a, which counts
    // as 1 and 1. Next come overlapping columns, measured upwards with columns 0: two cells
    // further down gives rows 2. What is left has no common columns, so it is either diagonal or
    // side by side in common rows.
    if (B.right < A.right && A.left < B.right && B.bottom < A.bottom && A.top < B.bottom) {
        *rows = *columns = 1;
    } else if (B.left < A.right && A.left < B.right) {
        *columns = 0;
        *rows = B.top < A.bottom ? -walkDistance(cells, b, a, Walk::Up) : walkDistance(cells, a, b, Walk::Up);
    } else if (B.top >= A.bottom || A.top >= B.bottom) {
        // Reached only when neither columns nor rows overlap, so neither a purely upward nor a
        // purely leftward walk is tried and the corner cells are used.
        LS_Position_UpperLeft_VUMOOCR_CELL_COLOR(cells, a, b, rows, columns);
    } else {
        *rows = 0;
        *columns =
            B.left < A.right ? -walkDistance(cells, b, a, Walk::Left) : walkDistance(cells, a, b, Walk::Left);
    }
    return 0;
}

} // extern "C"
