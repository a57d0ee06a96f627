// Version-2 templates made from version-1 templates: every node, string and candidate carries a
// complete attribute set of its own.
#include <cstring>
#include <type_traits>

#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace {

// A count of zero is raised to one, so the request is not for zero bytes. The rest of the code
// relies on the memory being zeroed: counts start at 0 and pointers at null, which lets a
// half-built record be freed like a finished one.
template <typename T> T* newZero(size_t n = 1) {
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

// The target is set to null before anything can fail, so it ends up holding either null or a
// string of its own. A null source counts as success, while an empty string gets a one-byte copy.
int32_t copyText(const char* from, char** to) {
    *to = nullptr;
    if (!from) return LS_OK;
    // The length includes the terminating zero, so "ab" allocates and copies 3 bytes.
    const size_t n = std::strlen(from) + 1;
    *to = newZero<char>(n);
    if (!*to) return LS_NO_MEMORY;
    std::memcpy(*to, from, n);
    return LS_OK;
}

// The elements are copied byte for byte, so T must be trivially copyable. If T is a pointer type,
// the array is new but its entries still refer to the same objects. A null or empty source gives
// null and success, so callers have to bring their stored count into line themselves.
template <typename T> int32_t copyArray(const T* from, int32_t count, T** to) {
    *to = nullptr;
    if (!from || count <= 0) return LS_OK;
    *to = newZero<T>(size_t(count));
    if (!*to) return LS_NO_MEMORY;
    std::memcpy(*to, from, sizeof(T) * size_t(count));
    return LS_OK;
}

// Deep copy of a pattern: every piece's text, type bytes, codes and its two words.
int32_t copyPattern(const VUMOOCR_HIER_REGULAR_EXP& from, VUMOOCR_HIER_REGULAR_EXP** to) {
    *to = newZero<VUMOOCR_HIER_REGULAR_EXP>();
    if (!*to) return LS_NO_MEMORY;
    // An empty pattern still yields an allocated object with no elements, so a null result from a
    // successful call does not occur.
    if (from.elementCount <= 0 || !from.elements) return LS_OK;
    (*to)->elements = newZero<VUMOOCR_REGULAR_EXP>(size_t(from.elementCount));
    if (!(*to)->elements) return LS_NO_MEMORY;
    (*to)->elementCount = from.elementCount;
    // The element count is already set here and the elements are zeroed. If a copy fails partway,
    // freePattern can walk the full count and meet null pointers in the pieces not yet filled. The
    // failing path frees nothing itself: the partial pattern stays in the caller's slot.
    for (int32_t i = 0; i < from.elementCount; ++i) {
        const VUMOOCR_REGULAR_EXP& f = from.elements[i];
        VUMOOCR_REGULAR_EXP& t = (*to)->elements[i];
        t.minimum = f.minimum;
        t.maximum = f.maximum;
        if (int32_t st = copyText(f.pattern, &t.pattern)) return st;
        if (int32_t st = copyArray(f.categories, f.categoryCount, &t.categories)) return st;
        // The count follows the copied array, not the source. A source with a count of 3 but a
        // null array ends up with a count of 0, so no loop over the copy reads through null.
        t.categoryCount = t.categories ? f.categoryCount : 0;
        if (int32_t st = copyArray(f.codes, f.codeCount, &t.codes)) return st;
        t.codeCount = t.codes ? f.codeCount : 0;
    }
    return LS_OK;
}

void freePattern(VUMOOCR_HIER_REGULAR_EXP* p) {
    if (!p) return;
    for (int32_t i = 0; i < p->elementCount && p->elements; ++i) {
        GR_FREE(p->elements[i].pattern);
        GR_FREE(p->elements[i].categories);
        GR_FREE(p->elements[i].codes);
    }
    GR_FREE(p->elements);
    GR_FREE(p);
}

// Position of a version-1 record in its table (the last equal entry), or -1.
template <typename T> int32_t indexOf(T* const* table, int32_t count, const T* record) {
    // The scan does not stop at the first match. In a table {A, B, A}, looking up A gives 2, so
    // links to a record listed twice go to the copy made for its last position. A null table gives
    // -1.
    int32_t found = -1;
    for (int32_t i = 0; i < count && table; ++i)
        if (table[i] == record) found = i;
    return found;
}

// Replaces a relation list by the version-2 nodes of the same index as the version-1 entries.
int32_t mapNodeList(const MetaLogicalTree2* tree, const MetaLogicalTree* v1, MetaLogicalNode* const* from,
                    int32_t count, VUMOOCR_META_LOGICAL_NODE*** to, int32_t* toCount) {
    // Only the pointer array is released here, since the nodes belong to the tree. The old list
    // must be owned by this attribute set, which holds because the set was filled by the deep copy
    // beforehand.
    GR_FREE(*to);
    *to = nullptr;
    *toCount = 0;
    if (count <= 0) return LS_OK;
    // A positive count with no list is treated as a broken template, unlike a count of zero, which
    // leaves an empty list.
    if (!from) return LS_ABSENT;
    *to = newZero<VUMOOCR_META_LOGICAL_NODE*>(size_t(count));
    if (!*to) return LS_NO_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = indexOf(v1->nodes, v1->nodeCount, from[i]);
        if (k < 0 || k >= tree->nodeCount) return LS_ABSENT;
        (*to)[i] = tree->nodes[k];
        // The count grows with each entry written, so after a failure it covers just the entries
        // that were resolved.
        ++*toCount;
    }
    return LS_OK;
}

// Builds the string table with the candidates' contents. The attribute sets stay empty here,
// because they are derived from the node that uses the string and nodes do not exist yet.
int32_t makeStrings(const MetaLogicalTree* v1, MetaLogicalTree2* t) {
    if (v1->stringCount <= 0) return LS_OK;
    if (!v1->strings) return LS_ABSENT;
    t->strings = newZero<MetaLogicalString2*>(size_t(v1->stringCount));
    if (!t->strings) return LS_NO_MEMORY;
    for (int32_t i = 0; i < v1->stringCount; ++i) {
        const MetaLogicalString* f = v1->strings[i];
        if (!f) return LS_ABSENT;
        auto* s = newZero<MetaLogicalString2>();
        if (!s) return LS_NO_MEMORY;
        // The record is stored and counted before its contents are filled, so an error return
        // below leaves it reachable for LS_Free_Extend_Meta_Logical_Tree. Moving these two lines
        // to the end of the loop would leak it on failure.
        t->strings[i] = s;
        t->stringCount = uint32_t(i + 1);
        s->charFlag = f->flag;
        if (f->dataCandCount > 0 && f->dataCands) {
            s->dataCands = newZero<VUMOOCR_META_LOGICAL_DATA>(size_t(f->dataCandCount));
            if (!s->dataCands) return LS_NO_MEMORY;
            for (int32_t k = 0; k < f->dataCandCount; ++k) {
                // The candidate points back to the string that holds it. This is a plain back
                // reference and is not followed when the tree is freed.
                s->dataCands[k].owner = s;
                // Counted before the pattern copy for the same reason as the string itself: a
                // partly copied pattern must be within the range that the freeing loop visits.
                ++s->dataCandCount;
                if (int32_t st = copyPattern(f->dataCands[k], &s->dataCands[k].exp)) return st;
            }
        }
        if (f->itemCandCount > 0 && f->itemCands) {
            s->itemCands = newZero<VUMOOCR_META_LOGICAL_ITEM>(size_t(f->itemCandCount));
            if (!s->itemCands) return LS_NO_MEMORY;
            for (int32_t k = 0; k < f->itemCandCount; ++k) {
                s->itemCands[k].owner = s;
                ++s->itemCandCount;
                if (int32_t st = copyText(f->itemCands[k], &s->itemCands[k].text)) return st;
            }
        }
    }
    return LS_OK;
}

// Follows the same store, count, then fill order as makeStrings. It must run before makeNodes,
// which turns each node's class into a pointer into this table.
int32_t makeClasses(const MetaLogicalTree* v1, MetaLogicalTree2* t) {
    if (v1->classCount <= 0) return LS_OK;
    if (!v1->classes) return LS_ABSENT;
    t->classes = newZero<MetaLogicalClass2*>(size_t(v1->classCount));
    if (!t->classes) return LS_NO_MEMORY;
    for (int32_t i = 0; i < v1->classCount; ++i) {
        const MetaLogicalClass* f = v1->classes[i];
        if (!f) return LS_ABSENT;
        auto* c = newZero<MetaLogicalClass2>();
        if (!c) return LS_NO_MEMORY;
        t->classes[i] = c;
        t->classCount = uint32_t(i + 1);
        c->flag = f->id;
        c->charFlag = f->flags;
        if (int32_t st = copyText(f->name, &c->name)) return st;
        if (f->dataCandCount > 0 && f->dataCands) {
            c->dataCands = newZero<VUMOOCR_META_LOGICAL_DATA>(size_t(f->dataCandCount));
            if (!c->dataCands) return LS_NO_MEMORY;
            for (int32_t k = 0; k < f->dataCandCount; ++k) {
                ++c->dataCandCount;
                if (int32_t st = copyPattern(f->dataCands[k], &c->dataCands[k].exp)) return st;
            }
        }
    }
    return LS_OK;
}

// Works in two passes. The first creates every node at its version-1 index; the second links them,
// since a parent or child may stand later in the table than the node that refers to it. Strings
// and classes must already be built.
int32_t makeNodes(const MetaLogicalTree* v1, MetaLogicalTree2* t) {
    if (v1->nodeCount <= 0) return LS_OK;
    if (!v1->nodes) return LS_ABSENT;
    t->nodes = newZero<MetaLogicalNode2*>(size_t(v1->nodeCount));
    if (!t->nodes) return LS_NO_MEMORY;
    for (int32_t i = 0; i < v1->nodeCount; ++i) {
        const MetaLogicalNode* f = v1->nodes[i];
        if (!f) return LS_ABSENT;
        auto* n = newZero<MetaLogicalNode2>();
        if (!n) return LS_NO_MEMORY;
        t->nodes[i] = n;
        t->nodeCount = i + 1;
        n->flags = uint32_t(f->record_flag);
        n->nodeType = uint32_t(f->nodeType);
        n->metaNodeId = f->id;
        if (int32_t st = copyText(f->name, &n->name)) return st;
    }
    // The node at index 0 is taken as the root. Its parent stays null, while every later node must
    // have a parent that is found in the version-1 table, or the build fails.
    t->root = t->nodes[0];
    for (int32_t i = 0; i < v1->nodeCount; ++i) {
        const MetaLogicalNode* f = v1->nodes[i];
        MetaLogicalNode2* n = t->nodes[i];
        if (i > 0) {
            const int32_t p = indexOf(v1->nodes, v1->nodeCount, f->parent);
            if (p < 0) return LS_ABSENT;
            n->parent = t->nodes[p];
        }
        if (f->dataClass) {
            const int32_t c = indexOf(v1->classes, v1->classCount, f->dataClass);
            // The index is also checked against the number of classes actually built, because it
            // comes from the version-1 table but is used on the version-2 one.
            if (c < 0 || c >= int32_t(t->classCount)) return LS_ABSENT;
            n->dataClass = t->classes[c];
        }
        if (f->childCount > 0) {
            if (!f->children) return LS_ABSENT;
            n->children = newZero<MetaLogicalNode2*>(size_t(f->childCount));
            if (!n->children) return LS_NO_MEMORY;
            for (int32_t k = 0; k < f->childCount; ++k) {
                const int32_t c = indexOf(v1->nodes, v1->nodeCount, f->children[k]);
                if (c < 0) return LS_ABSENT;
                n->children[k] = t->nodes[c];
                // The child array has room for all children from the start, and the count rises as
                // links are resolved, so it does not cover unset slots.
                ++n->childCount;
            }
        }
        if (f->stringCount > 0) {
            if (!f->strings) return LS_ABSENT;
            n->strings = newZero<MetaLogicalString2*>(size_t(f->stringCount));
            if (!n->strings) return LS_NO_MEMORY;
            for (int32_t k = 0; k < f->stringCount; ++k) {
                const int32_t s = indexOf(v1->strings, v1->stringCount, f->strings[k]);
                if (s < 0 || s >= int32_t(t->stringCount) || !t->strings[s]) return LS_ABSENT;
                n->strings[k] = t->strings[s];
                ++n->stringCount;
                // Gives the string its using node, which later decides which kind of candidate
                // receives attributes. If several nodes list the same string, the last one
                // processed is kept.
                t->strings[s]->node = n;
            }
        }
    }
    return LS_OK;
}

void freeAttribute(VUMOOCR_META_ATTRIBUTE& a) {
    LS2_Free_MetaLogicalParams_Groups(&a);
}

} // namespace

extern "C" {

// Makes dst an independent copy of src in two steps: each group is first copied by value, then the
// lists inside the groups are duplicated. Copying a set onto itself does nothing, which matters
// because dst's groups are released before src is read. A null src just empties dst.
int32_t LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(void*, const MetaLogicalParams* src,
                                                        MetaLogicalParams* dst) {
    if (!dst) return LS_ABSENT;
    if (src == dst) return LS_OK;
    LS2_Free_MetaLogicalParams_Groups(dst);
    if (!src) return LS_OK;
    // Copies one group by value and reports whether it succeeded; an absent group counts as
    // success and stays absent. Lists inside the new group are still those of the source at this
    // point.
    const auto dup = [](const auto* from, auto** to) {
        using T = std::remove_cv_t<std::remove_pointer_t<decltype(from)>>;
        *to = nullptr;
        if (!from) return true;
        *to = newZero<T>();
        if (!*to) return false;
        **to = *from;
        return true;
    };
    if (!dup(src->barcode, &dst->barcode) || !dup(src->switches, &dst->switches) ||
        !dup(src->string, &dst->string) || !dup(src->area, &dst->area) ||
        !dup(src->relation, &dst->relation) || !dup(src->count, &dst->count) ||
        !dup(src->extra, &dst->extra)) {
        // Groups copied by value still point at the source's lists: drop those pointers first.
        if (dst->barcode) dst->barcode->bar_chars = nullptr;
        if (dst->string) {
            dst->string->separators = dst->string->unit_chars = nullptr;
            dst->string->prohibit_words = dst->string->essential_words = nullptr;
        }
        if (dst->relation)
            dst->relation->foreside = dst->relation->backward = dst->relation->eliminate =
                dst->relation->near_nodes = nullptr;
        LS2_Free_MetaLogicalParams_Groups(dst);
        return LS_NO_MEMORY;
    }
    // Every list is the copy's own; clear the borrowed pointers before filling them.
    int32_t st = LS_OK;
    // The source's pointer is saved and cleared even when an earlier copy has failed; the status
    // is tested only around the copying. That way an error return cannot leave dst holding a list
    // that belongs to src, which would later be freed twice.
    if (VUMOOCR_META_PARAM_BARCODE* b = dst->barcode) {
        char** from = b->bar_chars;
        b->bar_chars = nullptr;
        if (st == LS_OK) st = LS_Copy_CharList(from, b->bar_char_count, &b->bar_chars);
    }
    if (VUMOOCR_META_PARAM_STRING* s = dst->string) {
        char** seps = s->separators;
        char** units = s->unit_chars;
        VUMOOCR_META_GROUP_STRING** prohibit = s->prohibit_words;
        VUMOOCR_META_GROUP_STRING** essential = s->essential_words;
        s->separators = s->unit_chars = nullptr;
        s->prohibit_words = s->essential_words = nullptr;
        if (st == LS_OK) st = LS_Copy_CharList(seps, s->separator_count, &s->separators);
        if (st == LS_OK) st = LS_Copy_CharList(units, s->unit_count, &s->unit_chars);
        if (st == LS_OK) st = LS_Copy_WordLists(prohibit, s->prohibit_word_count, &s->prohibit_words);
        if (st == LS_OK) st = LS_Copy_WordLists(essential, s->essential_word_count, &s->essential_words);
    }
    // The four arrays become the copy's own, but their entries keep naming the same nodes, since
    // relations refer to nodes without owning them. The single upper pointer was already carried
    // over by the value copy.
    if (VUMOOCR_META_PARAM_RELATION* r = dst->relation) {
        VUMOOCR_META_LOGICAL_NODE** lists[4] = {r->foreside, r->backward, r->eliminate, r->near_nodes};
        const int32_t counts[4] = {r->foreside_no, r->backward_no, r->eliminate_no, r->near_no};
        VUMOOCR_META_LOGICAL_NODE*** to[4] = {&r->foreside, &r->backward, &r->eliminate, &r->near_nodes};
        for (int i = 0; i < 4; ++i)
            *to[i] = nullptr;
        for (int i = 0; i < 4 && st == LS_OK; ++i)
            if (counts[i] > 0 && lists[i]) st = copyArray(lists[i], counts[i], to[i]);
    }
    return st;
}

// Puts the string's own limits over the attributes it took from its node, then hands the finished
// set to its candidates. The string group must therefore exist already, and the candidates must be
// filled last or they would miss these values.
int32_t LS_Make_Extend_Meta_Logical_Tree_String_Attribute_Change(void*, void*, void*, MetaLogicalString2* s,
                                                                 const MetaLogicalString* f) {
    if (!s || !f || !s->attribute.string) return LS_ABSENT;
    VUMOOCR_META_PARAM_STRING* g = s->attribute.string;
    g->max_char_no = f->max_char_no;
    g->min_char_no = f->min_char_no;
    g->fix_char_no = f->fix_char_no;
    g->data_merge_param = f->data_merge_param;
    g->prior = f->prior;
    // Strings of a node of type 0 pass their attributes to the item candidates; all others,
    // including strings without a node, pass them to the data candidates. The other kind is left
    // untouched.
    const bool items = s->node && s->node->nodeType == 0;
    if (items) {
        for (int32_t i = 0; i < s->itemCandCount; ++i)
            if (int32_t st = LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &s->attribute,
                                                                             &s->itemCands[i].attribute))
                return st;
    } else {
        for (int32_t i = 0; i < s->dataCandCount; ++i)
            if (int32_t st = LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &s->attribute,
                                                                             &s->dataCands[i].attribute))
                return st;
    }
    return LS_OK;
}

// Overlays one node's version-1 settings on the defaults already copied into it, then passes the
// result down to its strings. The count, relation and string groups must be present, and all nodes
// must exist, because relations may name any of them.
int32_t LS_Make_Extend_Meta_Logical_Tree_Node_Attribute_Change(MetaLogicalTree2* t, const MetaLogicalTree* v1,
                                                               MetaLogicalNode2* n,
                                                               const MetaLogicalNode* f) {
    if (!t || !v1 || !n || !f) return LS_ABSENT;
    VUMOOCR_META_ATTRIBUTE& a = n->attribute;
    if (!a.count || !a.relation || !a.string) return LS_ABSENT;
    a.count->max_str_no = f->max_str_no;
    VUMOOCR_META_PARAM_RELATION* r = a.relation;
    r->clique_flag = f->clique_flag;
    r->matrix_flag = f->matrix_flag;
    r->upper_item = f->upper_item;
    r->position_flag = f->position_flag;
    r->independent_flag = f->independent_flag;
    // A value of 2 also limits the hierarchy to 1; any other value keeps the max_hierarchy
    // inherited from the defaults.
    if (f->independent_flag == 2) r->max_hierarchy = 1;
    if (int32_t st = mapNodeList(t, v1, f->foreside, f->foresideCount, &r->foreside, &r->foreside_no))
        return st;
    if (int32_t st = mapNodeList(t, v1, f->backward, f->backwardCount, &r->backward, &r->backward_no))
        return st;
    if (int32_t st = mapNodeList(t, v1, f->eliminate, f->eliminateCount, &r->eliminate, &r->eliminate_no))
        return st;
    if (int32_t st = mapNodeList(t, v1, f->nearNodes, f->nearCount, &r->near_nodes, &r->near_no)) return st;
    // An upper node that is missing from the table simply becomes null, whereas an unresolved
    // entry in the four lists above makes the whole call fail.
    const int32_t up = f->upper ? indexOf(v1->nodes, v1->nodeCount, f->upper) : -1;
    r->upper = up >= 0 && up < t->nodeCount ? t->nodes[up] : nullptr;
    if (f->extraCount > 0 && f->extra) {
        VUMOOCR_META_PARAM_STRING* s = a.string;
        // The word lists inherited from the defaults are replaced, not extended, and have to be
        // released before their pointers are overwritten. Just the first extra entry is used; with
        // none, the inherited lists stay.
        LS_Free_WordLists(&s->prohibit_words, &s->prohibit_word_count);
        LS_Free_WordLists(&s->essential_words, &s->essential_word_count);
        const MetaLogicalExtraString& e = f->extra[0];
        if (int32_t st = LS_Copy_WordLists(e.prohibit, e.prohibitCount, &s->prohibit_words)) return st;
        // The count is taken over only if a list was really produced, so a null list goes with a
        // count of 0.
        s->prohibit_word_count = s->prohibit_words ? e.prohibitCount : 0;
        if (int32_t st = LS_Copy_WordLists(e.essential, e.essentialCount, &s->essential_words)) return st;
        s->essential_word_count = s->essential_words ? e.essentialCount : 0;
    }
    for (int32_t i = 0; i < n->stringCount; ++i) {
        if (i >= f->stringCount || !f->strings) return LS_ABSENT;
        // Runs after all node changes so that the string inherits them, and before the string's
        // own change, which this copy would otherwise overwrite. For example, a max_char_no set
        // from the version-1 string would fall back to the node's value if the two calls were
        // swapped.
        if (int32_t st =
                LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &a, &n->strings[i]->attribute))
            return st;
        if (int32_t st = LS_Make_Extend_Meta_Logical_Tree_String_Attribute_Change(
                nullptr, nullptr, nullptr, n->strings[i], f->strings[i]))
            return st;
    }
    return LS_OK;
}

// Builds the version-2 tree beside the version-1 one, creating the handle if the caller passes an
// empty one. On an error the partial tree stays in the handle, so the caller still has to release
// it with LS_Free_Extend_Meta_Logical_Tree.
int32_t LS_Make_Extend_Meta_Logical_Tree(const MetaLogicalTree* v1, ExtendMetaLogicalTree** handle) {
    if (!v1 || !handle) return LS_ABSENT;
    if (!*handle) {
        *handle = newZero<ExtendMetaLogicalTree>();
        if (!*handle) return LS_NO_MEMORY;
    }
    ExtendMetaLogicalTree* h = *handle;
    h->version = 2;
    if (!h->v2) {
        h->v2 = newZero<MetaLogicalTree2>();
        if (!h->v2) return LS_NO_MEMORY;
        // The default set is made once, together with the tree, and serves as the starting point
        // for every node's attributes.
        if (int32_t st = LS2_Make_MetaLogicalParams(&h->v2->defaultAttribute)) return st;
    }
    MetaLogicalTree2* t = h->v2;
    if (!t->strings)
        if (int32_t st = makeStrings(v1, t)) return st;
    if (!t->classes)
        if (int32_t st = makeClasses(v1, t)) return st;
    // A tree that already has nodes is returned as it stands, so a repeated call neither rebuilds
    // it nor resets attributes changed since.
    if (t->nodes && t->nodeCount > 0) return LS_OK;
    if (int32_t st = makeNodes(v1, t)) return st;
    // Index i names the same node in both tables, because makeNodes keeps the order. Attributes
    // flow from the defaults to the node, then to its strings, then to their candidates, each
    // level holding its own copy.
    for (int32_t i = 0; i < t->nodeCount; ++i) {
        if (int32_t st = LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(nullptr, &t->defaultAttribute,
                                                                         &t->nodes[i]->attribute))
            return st;
        if (int32_t st =
                LS_Make_Extend_Meta_Logical_Tree_Node_Attribute_Change(t, v1, t->nodes[i], v1->nodes[i]))
            return st;
    }
    return LS_OK;
}

// Accepts a null or empty handle and a tree whose build stopped early, since counts cover just the
// records that were stored. The handle is set to null at the end, so a second call does nothing.
void LS_Free_Extend_Meta_Logical_Tree(ExtendMetaLogicalTree** handle) {
    if (!handle || !*handle) return;
    if (MetaLogicalTree2* t = (*handle)->v2) {
        for (uint32_t i = 0; i < t->stringCount && t->strings; ++i) {
            MetaLogicalString2* s = t->strings[i];
            if (!s) continue;
            for (int32_t k = 0; k < s->dataCandCount; ++k) {
                freePattern(s->dataCands[k].exp);
                freeAttribute(s->dataCands[k].attribute);
            }
            GR_FREE(s->dataCands);
            for (int32_t k = 0; k < s->itemCandCount; ++k) {
                GR_FREE(s->itemCands[k].text);
                freeAttribute(s->itemCands[k].attribute);
            }
            GR_FREE(s->itemCands);
            freeAttribute(s->attribute);
            GR_FREE(s);
        }
        GR_FREE(t->strings);
        for (uint32_t i = 0; i < t->classCount && t->classes; ++i) {
            MetaLogicalClass2* c = t->classes[i];
            if (!c) continue;
            // Class candidates were given a pattern and nothing else, so there is no attribute set
            // to release here.
            for (int32_t k = 0; k < c->dataCandCount; ++k)
                freePattern(c->dataCands[k].exp);
            GR_FREE(c->dataCands);
            GR_FREE(c->name);
            GR_FREE(c);
        }
        GR_FREE(t->classes);
        for (int32_t i = 0; i < t->nodeCount && t->nodes; ++i) {
            MetaLogicalNode2* n = t->nodes[i];
            if (!n) continue;
            GR_FREE(n->name);
            // Just the arrays of links are freed. The child nodes are released through the tree's
            // node table and the strings were released through theirs, so following these links
            // would free them twice.
            GR_FREE(n->children);
            GR_FREE(n->strings);
            freeAttribute(n->attribute);
            GR_FREE(n);
        }
        GR_FREE(t->nodes);
        freeAttribute(t->defaultAttribute);
        GR_FREE(t);
    }
    GR_FREE(*handle);
    *handle = nullptr;
}

} // extern "C"
