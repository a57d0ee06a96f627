// Release, deep copy and pointer look-ups of logical trees, and the recognition entries that
// hand the work to the recogniser of the template's version.
#include <cstring>
#include <unordered_map>

#include "api/Engine.h"
#include "colour/recognize/DataArea.h"
#include "forms/logstructure/LogicalApi.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"
#include "logstructure/LsRoutines.h"

namespace glyphread::forms {

// The table is built on first use, shared by the whole process and handed out as a mutable
// reference, so other code can set or replace entries. Entries not named below, such as those for
// recognition, partial recognition, rearrangement and evaluation, rely on the value initialisation
// to start out null. The entry functions further down test their route before calling it and
// answer kAbsent when it is null.
LsRecognitionRoutes& lsRecognitionRoutes() {
    static LsRecognitionRoutes routes = [] {
        LsRecognitionRoutes r{};
        r.verifyV1 = vda_VerifyDataArea;
        r.verifyV2 = vda_VerifyDataArea_ver2;
        r.dataAreaV1 = vumo_ocr_recognize_data_area;
        // The version 2 routine takes the template body, not the wrapper, so this adapter unpacks
        // it and keeps the route's signature in line with what
        // vumo_ocr_extended_recognize_data_area passes. A null wrapper goes on as a null body.
        r.dataAreaV2 = [](VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                          VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree** trees, int32_t count,
                          ExtendMetaLogicalTree* tmpl) {
            return vumo_ocr_recognize_data_area_ver2(bitmap, param, layout, trees, count,
                                                     tmpl ? tmpl->v2 : nullptr);
        };
        return r;
    }();
    return routes;
}

} // namespace glyphread::forms

namespace {

// Result of an entry function whose route is not set. It has to differ from 0, which the extended
// entries return for a null template or one whose version has no body.
constexpr int32_t kAbsent = 0x10000;

using glyphread::forms::lsRecognitionRoutes;

// The zeroed memory matters to the clone: a record abandoned halfway has null pointers and zero
// counts for everything not yet reached, which lets freeLogicalTree release it.
template <typename T> T* newRecord() {
    return static_cast<T*>(GR_CALLOC(1, sizeof(T)));
}

// Null comes back for n <= 0 as well as for a failed allocation. Callers therefore check that the
// count is positive first and can then read null as lack of memory.
template <typename T> T** newArray(int64_t n) {
    return n > 0 ? static_cast<T**>(GR_CALLOC(size_t(n), sizeof(T*))) : nullptr;
}

// A null text is valid input and gives a null copy with result true; false means that the
// allocation failed.
bool copyText(const char* from, char** to) {
    *to = nullptr;
    if (!from) return true;
    // The terminator is counted in, so "ab" takes 3 bytes and the memcpy carries the closing zero
    // along.
    const size_t n = std::strlen(from) + 1;
    *to = static_cast<char*>(GR_MALLOC(n));
    if (!*to) return false;
    std::memcpy(*to, from, n);
    return true;
}

// Positions of the entries of one table, first occurrence winning.
class Positions {
public:
    template <typename T> Positions(T* const* entries, int64_t n) {
        // Walking backwards lets the lowest position overwrite higher ones. For the entries {A, B,
        // A} the map first holds A at 2, then B at 1, and ends with A at 0. Null entries and a
        // null table add nothing, so looking them up gives -1.
        for (int64_t i = n - 1; i >= 0; --i)
            if (entries && entries[i]) index_[entries[i]] = int32_t(i);
    }
    // -1 for a pointer that is not an entry.
    int32_t of(const void* p) const {
        auto it = index_.find(p);
        return it == index_.end() ? -1 : it->second;
    }

private:
    std::unordered_map<const void*, int32_t> index_;
};

// Copies a pointer list by position: null entries stay null, a pointer outside the table fails.
template <typename T> bool mapList(T* const* from, int64_t n, T** copies, const Positions& pos, T*** out) {
    *out = nullptr;
    // An absent or empty list is a success with a null result; callers set the count to match.
    if (n <= 0 || !from) return true;
    *out = newArray<T>(n);
    // From here on the array already hangs on the copy through out. A later failure needs no
    // clean-up in this function, because the half-filled array goes when the owner is released.
    if (!*out) return false;
    for (int64_t i = 0; i < n; ++i) {
        if (!from[i]) continue;
        const int32_t k = pos.of(from[i]);
        if (k < 0) return false;
        (*out)[i] = copies[k];
    }
    return true;
}

// The row link is left null on purpose: it must point to a row of the copied string, and those
// rows do not exist yet when characters are copied. cloneString sets it once they do. A null
// source gives a null copy and true.
bool cloneChar(const tagCharColor* from, tagCharColor** out) {
    *out = nullptr;
    if (!from) return true;
    auto* c = newRecord<tagCharColor>();
    if (!c) return false;
    c->orientation = from->orientation;
    c->code = from->code;
    c->real = from->real;
    // The candidates are held inside the record, so copying the bytes of the array copies them
    // all.
    std::memcpy(c->moreCands, from->moreCands, sizeof(c->moreCands));
    c->attribute = from->attribute;
    c->imageArea = from->imageArea;
    c->recogArea = from->recogArea;
    c->reserved = from->reserved;
    c->charSize = from->charSize;
    *out = c;
    return true;
}

// Fills a zeroed string record that makeCloneTree has already put in the table. The order is fixed
// by the references: characters first, then rows that list those characters, then the links from
// characters back to rows. Owners are nodes of the tree and are translated through the node table.
// On false the record stays partly filled and the caller discards the whole tree.
bool cloneString(const LogicalString* from, LogicalString* to, const Positions& nodes,
                 LogicalNode** nodeCopies) {
    to->areaFlag = from->areaFlag;
    to->area = from->area;
    if (!copyText(from->text, &to->text)) return false;
    if (from->charCount > 0 && from->chars) {
        to->chars = newArray<tagCharColor>(from->charCount);
        if (!to->chars) return false;
        // The count is set as soon as the array exists and before it is filled; entries not
        // reached yet are null. If the source has a count but no array, the copy keeps a count of
        // 0.
        to->charCount = from->charCount;
        for (int32_t i = 0; i < from->charCount; ++i)
            if (!cloneChar(from->chars[i], &to->chars[i])) return false;
    }
    if (from->rowCount > 0 && from->rows) {
        // Rows refer to characters of the same string, so this table is local to the string.
        // Without a character array it is empty, and a row that still names a character makes the
        // copy fail.
        const Positions chars(from->chars, from->chars ? from->charCount : 0);
        to->rows = newArray<LogicalRow>(from->rowCount);
        if (!to->rows) return false;
        to->rowCount = from->rowCount;
        for (int32_t r = 0; r < from->rowCount; ++r) {
            const LogicalRow* src = from->rows[r];
            if (!src) continue;
            LogicalRow* row = newRecord<LogicalRow>();
            if (!row) return false;
            // The row is attached before its fields are filled, so that it belongs to the string
            // if mapList fails below.
            to->rows[r] = row;
            row->flag = src->flag;
            row->area = src->area;
            row->last = src->last;
            // The row gets its own pointer array, but the pointers in it lead to the characters
            // copied above. If a row lists the source characters at positions 2 and 0, the copy
            // lists to->chars[2] and to->chars[0].
            if (!mapList(src->chars, src->charCount, to->chars, chars, &row->chars)) return false;
            row->charCount = src->chars ? src->charCount : 0;
        }
        // A character's row link refers to one of the same string's rows.
        const Positions rows(from->rows, from->rowCount);
        // Running up to the copy's count keeps this loop empty when the source has no character
        // array, so from->chars is not read in that case. A non-null source character has a
        // non-null copy here, since cloneChar would have failed otherwise.
        for (int32_t i = 0; i < to->charCount; ++i) {
            const tagCharColor* src = from->chars[i];
            if (!src || !src->row) continue;
            const int32_t k = rows.of(src->row);
            if (k < 0) return false;
            // The link field is declared with another row type than the rows array, hence the
            // cast; the source link was looked up among LogicalRow pointers in the same way.
            to->chars[i]->row = reinterpret_cast<tagRowColor*>(to->rows[k]);
        }
    }
    if (!copyText(from->keyword, &to->keyword)) return false;
    to->keywordLength = from->keywordLength;
    // Owners may name nodes that cloneNode has filled or not; only the addresses are needed, and
    // those are fixed before any content is copied.
    if (!mapList(from->owners, from->ownerCount, nodeCopies, nodes, &to->owners)) return false;
    to->ownerCount = from->owners ? from->ownerCount : 0;
    to->reservedHalf = from->reservedHalf;
    to->metaStringNo = from->metaStringNo;
    to->metaItemNo = from->metaItemNo;
    return true;
}

// Fills one preallocated node. Parent, children and strings are references into the tree's two
// tables and are translated by position, while the candidates, name and class name belong to the
// node and are copied. A reference that leads outside the tables fails the whole clone, so the
// result cannot point back into the source tree.
bool cloneNode(const LogicalNode* from, LogicalNode* to, const Positions& nodes, LogicalNode** nodeCopies,
               const Positions& strings, LogicalString** stringCopies) {
    to->flags = from->flags;
    to->nodeType = from->nodeType;
    if (from->parent) {
        // With the parent at position 3 of the source table, the copy's parent is nodeCopies[3],
        // even if that node has not been filled yet.
        const int32_t k = nodes.of(from->parent);
        if (k < 0) return false;
        to->parent = nodeCopies[k];
    }
    if (!mapList(from->children, from->childCount, nodeCopies, nodes, &to->children)) return false;
    to->childCount = from->children ? from->childCount : 0;
    if (!mapList(from->strings, from->stringCount, stringCopies, strings, &to->strings)) return false;
    to->stringCount = from->strings ? from->stringCount : 0;
    if (from->candidateCount > 0 && from->candidates) {
        to->candidates = newArray<LogicalCandidate>(from->candidateCount);
        if (!to->candidates) return false;
        // Set before the loop so that freeLogicalTree visits the candidates made so far; it skips
        // the entries that are still null.
        to->candidateCount = from->candidateCount;
        for (int32_t c = 0; c < from->candidateCount; ++c) {
            const LogicalCandidate* src = from->candidates[c];
            if (!src) continue;
            LogicalCandidate* cand = newRecord<LogicalCandidate>();
            if (!cand) return false;
            to->candidates[c] = cand;
            // Candidates have lists of their own but share the tree's strings, so one string copy
            // can be reached from a node and from several candidates.
            if (!mapList(src->strings, src->stringCount, stringCopies, strings, &cand->strings)) return false;
            cand->stringCount = src->strings ? src->stringCount : 0;
        }
    }
    to->nodeId = from->nodeId;
    to->metaNodeId = from->metaNodeId;
    if (!copyText(from->name, &to->name) || !copyText(from->className, &to->className)) return false;
    to->classFlag = from->classFlag;
    return true;
}

// A linear search by address, not by content. A null pointer gives -1 even when the table has null
// entries, and a duplicate gives its first position, the same choice Positions makes.
template <typename T> int32_t firstIndex(T* const* entries, int64_t n, const void* p) {
    if (!entries || !p) return -1;
    for (int64_t i = 0; i < n; ++i)
        if (entries[i] == p) return int32_t(i);
    return -1;
}

} // namespace

extern "C" {

// Releases what the tree holds but not the tree record itself, which the caller frees. It also
// takes trees that makeCloneTree left half built: null arrays and null entries are skipped.
// Pointers and counts are reset at the end, so a second call on the same record finds nothing to
// release.
void freeLogicalTree(LogicalTree* tree) {
    if (!tree) return;
    for (int32_t i = 0; i < tree->nodeCount && tree->nodes; ++i) {
        LogicalNode* node = tree->nodes[i];
        if (!node) continue;
        // Just the pointer array goes here; the child nodes are table entries and are released by
        // this same loop, without recursion.
        GR_FREE(node->children);
        for (int32_t c = 0; c < node->candidateCount && node->candidates; ++c) {
            if (!node->candidates[c]) continue;
            // A candidate owns its list but not the strings in it, which are released once through
            // the tree's table below.
            GR_FREE(node->candidates[c]->strings);
            GR_FREE(node->candidates[c]);
        }
        GR_FREE(node->candidates);
        GR_FREE(node->strings); // always the node's own array
        GR_FREE(node->name);
        GR_FREE(node->className);
        GR_FREE(node);
        tree->nodes[i] = nullptr;
    }
    GR_FREE(tree->nodes);
    tree->nodes = nullptr;
    tree->nodeCount = 0;
    // The root is one of the nodes released above, so it is cleared and not freed.
    tree->root = nullptr;
    // Strings follow the nodes. Nothing in the node loop looks into a string, so the shared
    // references cause no double release.
    for (uint32_t i = 0; i < tree->stringCount && tree->strings; ++i) {
        LS_Free_LogicalString(tree->strings[i]);
        tree->strings[i] = nullptr;
    }
    GR_FREE(tree->strings);
    tree->strings = nullptr;
    tree->stringCount = 0;
}

// Takes over the whole result of a recognition: the contents of the trees, their records and the
// pointer array. The caller's array pointer is dead afterwards. With a count of 0 or less just the
// array is released, and a null array is accepted.
int32_t vumo_ocr_free_logical_tree(LogicalTree** trees, int32_t count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!trees) return 0;
    for (int32_t i = 0; i < count; ++i) {
        freeLogicalTree(trees[i]);
        GR_FREE(trees[i]);
        trees[i] = nullptr;
    }
    GR_FREE(trees);
    return 0;
}

// Copies in two passes. All node and string records are made first, so that each position has an
// address; only then are the contents filled in, which lets parents, children, owners and strings
// refer to one another in any order, cycles included. The result shares no pointer from the copied
// lists with the source, and it is released with freeLogicalTree followed by GR_FREE. Null is
// returned for an empty tree, a root outside the node table, a reference outside the tables or
// lack of memory.
LogicalTree* makeCloneTree(const LogicalTree* src) {
    if (!src || src->nodeCount <= 0 || !src->nodes) return nullptr;
    const Positions nodes(src->nodes, src->nodeCount);
    const Positions strings(src->strings, src->strings ? src->stringCount : 0);
    // Checked before anything is allocated, so a null or foreign root costs no clean-up.
    const int32_t rootAt = nodes.of(src->root);
    if (rootAt < 0) return nullptr;
    LogicalTree* copy = newRecord<LogicalTree>();
    if (!copy) return nullptr;
    bool ok = true;
    copy->nodes = newArray<LogicalNode>(src->nodeCount);
    ok = copy->nodes != nullptr;
    // The counts are set only once their array exists, which keeps the partial tree in a state
    // that freeLogicalTree can walk.
    if (ok) copy->nodeCount = src->nodeCount;
    // A record is made for null source entries too; it stays zeroed, because the filling loops
    // skip those positions.
    for (int32_t i = 0; ok && i < src->nodeCount; ++i)
        ok = (copy->nodes[i] = newRecord<LogicalNode>()) != nullptr;
    if (ok && src->stringCount > 0 && src->strings) {
        copy->strings = newArray<LogicalString>(src->stringCount);
        ok = copy->strings != nullptr;
        if (ok) copy->stringCount = src->stringCount;
        for (uint32_t i = 0; ok && i < src->stringCount; ++i)
            ok = (copy->strings[i] = newRecord<LogicalString>()) != nullptr;
    }
    if (ok) {
        copy->root = copy->nodes[rootAt];
        copy->reserved = src->reserved;
    }
    for (int32_t i = 0; ok && i < src->nodeCount; ++i)
        if (src->nodes[i])
            ok = cloneNode(src->nodes[i], copy->nodes[i], nodes, copy->nodes, strings, copy->strings);
    // The copy's count bounds the loop: it is 0 when the source has no string array, so
    // src->strings is not read then.
    for (uint32_t i = 0; ok && i < copy->stringCount; ++i)
        if (src->strings[i]) ok = cloneString(src->strings[i], copy->strings[i], nodes, copy->nodes);
    if (ok) return copy;
    // One exit handles all failures, since ok stops every later loop and the pieces made so far
    // are attached to the copy.
    freeLogicalTree(copy);
    GR_FREE(copy);
    return nullptr;
}

// These four look-ups turn a pointer into a position that stays valid across makeCloneTree,
// because a clone keeps the order of its source. A null container, or an entry that is not in it,
// gives -1.
int32_t indexOfNode(const LogicalTree* tree, const LogicalNode* node) {
    return tree ? firstIndex(tree->nodes, tree->nodeCount, node) : -1;
}

int32_t indexOfString(const LogicalTree* tree, const LogicalString* string) {
    return tree ? firstIndex(tree->strings, tree->stringCount, string) : -1;
}

int32_t indexOfChar(const LogicalString* string, const tagCharColor* ch) {
    return string ? firstIndex(string->chars, string->charCount, ch) : -1;
}

int32_t indexOfRow(const LogicalString* string, const LogicalRow* row) {
    return string ? firstIndex(string->rows, string->rowCount, row) : -1;
}

// The outputs are cleared before the route is tested, so a caller that gets kAbsent sees a null
// tree list and a count of 0. Both output pointers may be null here.
int32_t vumo_ocr_recognize_logical_tree(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                        VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree*** trees,
                                        int32_t* count, VUMOOCR_KEYWORD* tmpl) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (trees) *trees = nullptr;
    if (count) *count = 0;
    auto* recognize = lsRecognitionRoutes().recognizeV1;
    return recognize ? recognize(bitmap, param, layout, tmpl, trees, count) : kAbsent;
}

// A version number counts only together with its own body: version 2 with a null v2 returns 0
// without calling a route, as does any other version.
int32_t vumo_ocr_extended_recognize_logical_tree(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                                 VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree*** trees,
                                                 int32_t* count, ExtendMetaLogicalTree* tmpl) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!tmpl) return 0;
    // The call takes the engine lock again while it is held here, so the lock has to be
    // re-entrant.
    if (tmpl->version == 1 && tmpl->v1)
        return vumo_ocr_recognize_logical_tree(bitmap, param, layout, trees, count, tmpl->v1);
    if (tmpl->version == 2 && tmpl->v2) {
        auto* recognize = lsRecognitionRoutes().recognizeV2;
        // Version 2 receives the whole wrapper, not just its body. The three trailing arguments
        // are fixed to null and zero at this entry.
        return recognize ? recognize(bitmap, param, layout, tmpl, trees, count, nullptr, 0, 0) : kAbsent;
    }
    return 0;
}

// Works on one existing tree passed by the caller instead of returning a new list, so there are no
// outputs to clear.
int32_t vumo_ocr_extended_partial_recognize_logical_tree(VUMOOCR_BITMAP** bitmap,
                                                         VUMOOCR_RECOGNIZE_PARAM* param,
                                                         VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree* tree,
                                                         ExtendMetaLogicalTree* tmpl) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!tmpl) return 0;
    if (tmpl->version == 1 && tmpl->v1) return kAbsent; // no partial recognition for version 1
    if (tmpl->version == 2 && tmpl->v2) {
        auto* partial = lsRecognitionRoutes().partialV2;
        return partial ? partial(bitmap, param, layout, tmpl, tree, nullptr, 0, 0) : kAbsent;
    }
    return 0;
}

int32_t vumo_ocr_extended_recognize_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                              VUMOOCR_LAYOUT_STRUCTURE* layout, LogicalTree** trees,
                                              int32_t count, ExtendMetaLogicalTree* tmpl) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!tmpl) return 0;
    const auto& r = lsRecognitionRoutes();
    if (tmpl->version == 1 && tmpl->v1)
        return r.dataAreaV1 ? r.dataAreaV1(bitmap, param, layout, trees, count, tmpl->v1) : kAbsent;
    // The wrapper is passed whole because the default route unpacks v2 itself; a replacement route
    // must expect the wrapper too.
    if (tmpl->version == 2 && tmpl->v2)
        return r.dataAreaV2 ? r.dataAreaV2(bitmap, param, layout, trees, count, tmpl) : kAbsent;
    return 0;
}

// The two versions differ in what they are given: version 1 gets its body, version 2 the wrapper.
// No bitmap is involved, as the trees already exist.
int32_t vumo_ocr_extended_rearrange_logical_tree(ExtendMetaLogicalTree* tmpl, int32_t mode,
                                                 LogicalTree** trees, int32_t count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!tmpl) return 0;
    const auto& r = lsRecognitionRoutes();
    if (tmpl->version == 1 && tmpl->v1)
        return r.rearrangeV1 ? r.rearrangeV1(tmpl->v1, mode, trees, count) : kAbsent;
    if (tmpl->version == 2 && tmpl->v2)
        return r.rearrangeV2 ? r.rearrangeV2(tmpl, mode, trees, count) : kAbsent;
    return 0;
}

int32_t vumo_ocr_extended_verify_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                           VUMOOCR_LAYOUT_STRUCTURE* layout, ExtendMetaLogicalTree* tmpl,
                                           void* nodeSet, LogicalNode** nodes, int32_t nodeCount) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!tmpl) return 0;
    const auto& r = lsRecognitionRoutes();
    if (tmpl->version == 1 && tmpl->v1)
        return r.verifyV1 ? r.verifyV1(bitmap, param, layout, tmpl->v1, nodeSet, nodes, nodeCount) : kAbsent;
    // Unlike the data area and rearrangement routes, this one takes the version 2 body directly,
    // matching vda_VerifyDataArea_ver2.
    if (tmpl->version == 2 && tmpl->v2)
        return r.verifyV2 ? r.verifyV2(bitmap, param, layout, tmpl->v2, nodeSet, nodes, nodeCount) : kAbsent;
    return 0;
}

// Both versions get their template body. The out pointer is not touched here, so what it holds
// after kAbsent or 0 is what the caller put there.
int32_t vumo_ocr_extended_extract_word_evaluate(VUMOOCR_BITMAP** bitmap, void* evaluateParam,
                                                VUMOOCR_LAYOUT_STRUCTURE* layout, ExtendMetaLogicalTree* tmpl,
                                                LogicalTree* answer, LogicalTree** out) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!tmpl) return 0;
    const auto& r = lsRecognitionRoutes();
    if (tmpl->version == 1 && tmpl->v1)
        return r.evaluateV1 ? r.evaluateV1(bitmap, evaluateParam, layout, tmpl->v1, answer, out) : kAbsent;
    if (tmpl->version == 2 && tmpl->v2)
        return r.evaluateV2 ? r.evaluateV2(bitmap, evaluateParam, layout, tmpl->v2, answer, out) : kAbsent;
    return 0;
}

} // extern "C"
