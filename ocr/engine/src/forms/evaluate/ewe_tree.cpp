// The logical tree of word evaluation: one node per found item and data occurrence.
#include <string>

#include "forms/evaluate/EvaluateWord.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

// The array comes back zero-filled. A count of 0 still asks for one element, so a null return
// means that memory ran out and never that the request was empty.
template <typename T> T* allocArray(size_t n) {
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

// The string of one occurrence; null when memory runs out (nothing left).
VUMOOCR_LOGICAL_STRING* makeString(const EXT_EXTRACT_INFO& x) {
    auto* s = allocArray<VUMOOCR_LOGICAL_STRING>(1);
    if (!s) return nullptr;
    s->area = x.area;
    // Each character takes at most two bytes and the zero fill supplies the terminator, so 3
    // characters get 7 bytes.
    s->text = allocArray<char>(size_t(x.num) * 2 + 1);
    s->chars = allocArray<tagCharColor*>(x.num);
    bool ok = s->text && s->chars;
    size_t t = 0;
    for (uint32_t i = 0; ok && i < x.num; ++i) {
        const tagCharColor* c = x.chars ? x.chars[i] : nullptr;
        if (!c) continue;
        // Codes from 256 up are written high byte first, so 0x8140 becomes 0x81 then 0x40. Smaller
        // codes take one byte.
        if (c->code >= 256) s->text[t++] = char(c->code >> 8);
        s->text[t++] = char(c->code & 0xFF);
        tagCharColor* copy = allocArray<tagCharColor>(1);
        ok = copy != nullptr;
        if (ok) {
            *copy = *c;
            // The count grows only after a copy exists, so the clean-up below frees exactly the
            // copies made. Null entries of x.chars are skipped without a gap, which can leave
            // charCount below x.num.
            s->chars[s->charCount++] = copy;
        }
    }
    if (!ok) {
        for (int32_t i = 0; i < s->charCount; ++i)
            GR_FREE(s->chars[i]);
        GR_FREE(s->chars);
        GR_FREE(s->text);
        GR_FREE(s);
        return nullptr;
    }
    return s;
}

// A node of one occurrence; null when memory runs out (nothing left).
VUMOOCR_LOGICAL_NODE* makeNode(const EXT_EXTRACT_INFO& x, uint32_t type, int32_t metaNodeId) {
    auto* node = allocArray<VUMOOCR_LOGICAL_NODE>(1);
    auto* cand = allocArray<VUMOOCR_LOGICAL_CANDIDATE>(1);
    auto** cands = allocArray<VUMOOCR_LOGICAL_CANDIDATE*>(1);
    auto** candStrings = allocArray<VUMOOCR_LOGICAL_STRING*>(1);
    auto** nodeStrings = allocArray<VUMOOCR_LOGICAL_STRING*>(1);
    // The string is built last, once the five shells exist, so the failure branch has only those
    // shells to release.
    VUMOOCR_LOGICAL_STRING* s = node && cand && cands && candStrings && nodeStrings ? makeString(x) : nullptr;
    if (!s) {
        GR_FREE(node);
        GR_FREE(cand);
        GR_FREE(cands);
        GR_FREE(candStrings);
        GR_FREE(nodeStrings);
        return nullptr;
    }
    // Candidate and node point to the same string object, so whoever releases the tree must free
    // it only once.
    candStrings[0] = nodeStrings[0] = s;
    cand->strings = candStrings;
    cand->stringCount = 1;
    cands[0] = cand;
    node->nodeType = type;
    node->metaNodeId = metaNodeId;
    node->candidates = cands;
    node->candidateCount = 1;
    node->strings = nodeStrings;
    node->stringCount = 1;
    return node;
}

} // namespace

extern "C" {

// Counts all occurrences first, then fills one array in the same order, items before datas. Two
// item occurrences and one data occurrence give nodes 0 and 1 of type 0 and node 2 of type 1. With
// no occurrences the tree is left untouched. Both passes must keep the same loop conditions, or
// the fill would not agree with the array size.
int32_t ewe_SetLogicalTree(const EXT_KEYWORD* items, int32_t itemGroups, const EXT_KEYWORD* datas,
                           int32_t dataGroups, VUMOOCR_LOGICAL_TREE* tree) {
    int64_t total = 0;
    for (int32_t g = 0; g < itemGroups && items; ++g)
        for (int32_t i = 0; i < items[g].itemCount && items[g].items; ++i)
            total += items[g].items[i].extractCount;
    for (int32_t g = 0; g < dataGroups && datas; ++g)
        for (int32_t i = 0; i < datas[g].dataCount && datas[g].datas; ++i)
            total += datas[g].datas[i].extractCount;
    if (total == 0) return 0;
    auto** nodes = allocArray<VUMOOCR_LOGICAL_NODE*>(size_t(total));
    if (!nodes) return kNoMemory;
    // The tree takes the array before it is filled, so after a failure the caller still holds the
    // nodes made so far. The remaining entries are null although nodeCount covers them.
    tree->nodes = nodes;
    tree->nodeCount = int32_t(total);
    int32_t n = 0;
    auto add = [&](const EXT_EXTRACT_INFO& x, uint32_t type, int32_t id) {
        nodes[n] = makeNode(x, type, id);
        return nodes[n++] != nullptr;
    };
    for (int32_t g = 0; g < itemGroups && items; ++g)
        for (int32_t i = 0; i < items[g].itemCount && items[g].items; ++i)
            for (uint32_t e = 0; e < items[g].items[i].extractCount; ++e)
                if (!add(items[g].items[i].extracts[e], 0, items[g].items[i].node_id)) return kNoMemory;
    for (int32_t g = 0; g < dataGroups && datas; ++g)
        for (int32_t i = 0; i < datas[g].dataCount && datas[g].datas; ++i)
            for (uint32_t e = 0; e < datas[g].datas[i].extractCount; ++e)
                if (!add(datas[g].datas[i].extracts[e], 1, datas[g].datas[i].node_id)) return kNoMemory;
    return 0;
}

} // extern "C"
