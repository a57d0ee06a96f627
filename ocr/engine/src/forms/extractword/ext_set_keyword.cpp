// Keyword groups from form templates of both versions, and the codes of their item texts.
#include <cstring>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

// The first blank-delimited word of text, in a buffer of the text's length + 1; null for no text.
int32_t firstWord(const char* text, char** out) {
    *out = nullptr;
    if (!text) return 0;
    const size_t n = std::strlen(text);
    auto* w = static_cast<char*>(GR_CALLOC(n + 1, 1));
    if (!w) return kNoMemory;
    size_t i = 0;
    while (text[i] == ' ')
        ++i;
    size_t k = 0;
    while (text[i] && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
        w[k++] = text[i++];
    *out = w;
    return 0;
}

// What a converter takes from a string or class for the data definitions it makes.
struct DataSource {
    uint32_t charFlag;
    int32_t margin;
};

// One definition per element of the expression.
int32_t makeData(const VUMOOCR_HIER_REGULAR_EXP& exp, const DataSource& src, int32_t nodeId,
                 EXT_DATA_DEF& d) {
    d.company_ratio = 500;
    d.node_id = nodeId;
    if (src.charFlag & 0x01) d.one_cell = 1;
    if (src.charFlag & 0x04) d.mode = 1;
    if (src.charFlag & 0x08) d.mode = 2;
    if (exp.elementCount <= 0 || !exp.elements) return 0;
    d.parts = static_cast<EXT_REGULAR_EXP*>(GR_CALLOC(size_t(exp.elementCount), sizeof(EXT_REGULAR_EXP)));
    if (!d.parts) return kNoMemory;
    d.partCount = uint32_t(exp.elementCount);
    for (int32_t e = 0; e < exp.elementCount; ++e) {
        const VUMOOCR_REGULAR_EXP& from = exp.elements[e];
        EXT_REGULAR_EXP& to = d.parts[e];
        to.minimum = from.minimum;
        to.maximum = from.maximum;
        if (from.pattern) {
            if (int32_t r = firstWord(from.pattern, &to.pattern)) return r;
            d.distance_margin = src.margin < 1 ? 100 : src.margin;
        }
        if (from.categoryCount > 0 && from.categories) {
            to.categories = static_cast<uint8_t*>(GR_CALLOC(size_t(from.categoryCount), 1));
            if (!to.categories) return kNoMemory;
            std::memcpy(to.categories, from.categories, size_t(from.categoryCount));
            to.categoryCount = from.categoryCount;
        }
        if (from.codeCount > 0 && from.codes) {
            to.codes = static_cast<uint16_t*>(GR_CALLOC(size_t(from.codeCount), sizeof(uint16_t)));
            if (!to.codes) return kNoMemory;
            for (int32_t c = 0; c < from.codeCount; ++c)
                to.codes[c] = from.codes[c] == 0x2A ? uint16_t(0x2A) : HalfToFull(from.codes[c]);
            to.codeCount = from.codeCount;
        }
    }
    return 0;
}

int32_t makeItem(const char* text, uint32_t charFlag, int32_t nodeId, EXT_ITEM_DEF& item) {
    item.tate_flag = (charFlag & 0x02) ? 1 : 0;
    item.multi_flag = (charFlag & 0x10) ? 1 : 0;
    item.clique_rate = 1000;
    item.answer_rate = 500;
    item.node_id = nodeId;
    return firstWord(text, &item.keyword);
}

template <typename Group> int32_t allocate(Group& g, int32_t items, int32_t datas) {
    if (items > 0) {
        g.items = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(size_t(items), sizeof(EXT_ITEM_DEF)));
        if (!g.items) return kNoMemory;
        g.itemCount = items;
    }
    if (datas > 0) {
        g.datas = static_cast<EXT_DATA_DEF*>(GR_CALLOC(size_t(datas), sizeof(EXT_DATA_DEF)));
        if (!g.datas) return kNoMemory;
        g.dataCount = datas;
    }
    return 0;
}

// Version-1 classes keep their char flag in the low byte and the margin in the high word of the
// 64-bit flag field; version-2 classes the flag in the low and the margin in the high word.
DataSource classSource(uint64_t flags, uint32_t flagMask) {
    return {uint32_t(flags) & flagMask, int32_t(uint32_t(flags >> 32))};
}

int32_t convertV1(const VUMOOCR_KEYWORD* t, EXT_KEYWORD** out, int32_t* nodeCount, int32_t* classCount,
                  bool withClasses) {
    if (!out) return 0x10000;
    *out = nullptr;
    if (nodeCount) *nodeCount = 0;
    if (classCount) *classCount = 0;
    if (!t) return 0x10000;
    const int32_t n = t->nodes ? t->nodeCount : 0;
    const int32_t k = withClasses && t->classes ? t->classCount : 0;
    if (n + k <= 0) return 0;
    auto* groups = static_cast<EXT_KEYWORD*>(GR_CALLOC(size_t(n + k), sizeof(EXT_KEYWORD)));
    if (!groups) return kNoMemory;
    *out = groups;
    if (nodeCount) *nodeCount = n;
    if (classCount) *classCount = k;
    for (int32_t i = 0; i < n; ++i) {
        const MetaLogicalNode* node = t->nodes[i];
        if (!node || (node->nodeType != 0 && node->nodeType != 1)) continue;
        int32_t total = 0;
        for (int32_t j = 0; j < node->stringCount && node->strings; ++j)
            if (node->strings[j])
                total +=
                    node->nodeType == 0 ? node->strings[j]->itemCandCount : node->strings[j]->dataCandCount;
        if (int32_t r = allocate(groups[i], node->nodeType == 0 ? total : 0, node->nodeType == 1 ? total : 0))
            return r;
        int32_t next = 0;
        for (int32_t j = 0; j < node->stringCount && node->strings; ++j) {
            const MetaLogicalString* s = node->strings[j];
            if (!s) continue;
            if (node->nodeType == 0) {
                for (int32_t c = 0; c < s->itemCandCount; ++c)
                    if (int32_t r =
                            makeItem(s->itemCands[c], uint32_t(s->flag), node->id, groups[i].items[next++]))
                        return r;
            } else {
                const DataSource src{uint32_t(s->flag), s->data_merge_param};
                for (int32_t c = 0; c < s->dataCandCount; ++c)
                    if (int32_t r = makeData(s->dataCands[c], src, node->id, groups[i].datas[next++]))
                        return r;
            }
        }
    }
    for (int32_t c = 0; c < k; ++c) {
        const MetaLogicalClass* cls = t->classes[c];
        if (!cls) continue;
        if (int32_t r = allocate(groups[n + c], 0, cls->dataCandCount)) return r;
        const DataSource src = classSource(cls->flags, 0xFF);
        for (int32_t d = 0; d < cls->dataCandCount; ++d)
            if (int32_t r = makeData(cls->dataCands[d], src, 0, groups[n + c].datas[d])) return r;
    }
    return 0;
}

// Both version-2 converters; extended = the shorter records with thresholds from the attributes.
template <typename Group>
int32_t convertV2(const VUMOOCR_META_LOGICAL_STRUCTURE* t, Group** out, int32_t* nodeCount,
                  int32_t* classCount, bool extended) {
    if (!out) return 0x10000;
    *out = nullptr;
    if (nodeCount) *nodeCount = 0;
    if (classCount) *classCount = 0;
    if (!t) return 0x10000;
    const int32_t n = t->nodes ? t->nodeCount : 0;
    const int32_t k = t->classes ? int32_t(t->classCount) : 0;
    if (n + k <= 0) return 0;
    auto* groups = static_cast<Group*>(GR_CALLOC(size_t(n + k), sizeof(Group)));
    if (!groups) return kNoMemory;
    *out = groups;
    if (nodeCount) *nodeCount = n;
    if (classCount) *classCount = k;
    for (int32_t i = 0; i < n; ++i) {
        const VUMOOCR_META_LOGICAL_NODE* node = t->nodes[i];
        if (!node || (node->nodeType != 0 && node->nodeType != 1)) continue;
        int32_t total = 0;
        for (int32_t j = 0; j < node->stringCount && node->strings; ++j)
            if (node->strings[j])
                total +=
                    node->nodeType == 0 ? node->strings[j]->itemCandCount : node->strings[j]->dataCandCount;
        if (int32_t r = allocate(groups[i], node->nodeType == 0 ? total : 0, node->nodeType == 1 ? total : 0))
            return r;
        int32_t next = 0;
        for (int32_t j = 0; j < node->stringCount && node->strings; ++j) {
            const VUMOOCR_META_LOGICAL_STRING* s = node->strings[j];
            if (!s) continue;
            if (node->nodeType == 0) {
                for (int32_t c = 0; c < s->itemCandCount; ++c) {
                    const VUMOOCR_META_LOGICAL_ITEM& cand = s->itemCands[c];
                    EXT_ITEM_DEF& item = groups[i].items[next++];
                    if (int32_t r = makeItem(cand.text, uint32_t(s->charFlag), node->metaNodeId, item))
                        return r;
                    if (!extended) continue;
                    if (const VUMOOCR_META_PARAM_STRING* p = cand.attribute.string) {
                        item.clique_rate = p->clique_rate;
                        item.answer_rate = p->clique_rate_min;
                    }
                    if (const VUMOOCR_META_PARAM_RELATION* rel = cand.attribute.relation)
                        item.kind = rel->keyword;
                    item.extracts = nullptr;
                    item.extractCount = 0;
                }
            } else {
                const DataSource src{uint32_t(s->charFlag),
                                     s->attribute.string ? s->attribute.string->data_merge_param : 0};
                for (int32_t c = 0; c < s->dataCandCount; ++c) {
                    const VUMOOCR_META_LOGICAL_DATA& cand = s->dataCands[c];
                    EXT_DATA_DEF& d = groups[i].datas[next++];
                    if (cand.exp)
                        if (int32_t r = makeData(*cand.exp, src, node->metaNodeId, d)) return r;
                    if (!cand.exp) {
                        d.company_ratio = 500;
                        d.node_id = node->metaNodeId;
                    }
                    if (!extended) continue;
                    if (cand.attribute.string) d.company_ratio = cand.attribute.string->clique_rate_min;
                    if (cand.attribute.relation) d.keyword_flag = cand.attribute.relation->keyword;
                }
            }
        }
    }
    for (int32_t c = 0; c < k; ++c) {
        const VUMOOCR_META_LOGICAL_CLASS* cls = t->classes[c];
        if (!cls) continue;
        if (int32_t r = allocate(groups[n + c], 0, cls->dataCandCount)) return r;
        const DataSource src = classSource(cls->charFlag, 0xFFFFFFFFu);
        for (int32_t d = 0; d < cls->dataCandCount; ++d) {
            EXT_DATA_DEF& def = groups[n + c].datas[d];
            if (cls->dataCands[d].exp) {
                if (int32_t r = makeData(*cls->dataCands[d].exp, src, 0, def)) return r;
            } else {
                def.company_ratio = 500;
            }
        }
    }
    return 0;
}

} // namespace

extern "C" {

int32_t ext_set_VUMOOCR_KEYWORD(const VUMOOCR_KEYWORD* tmpl, EXT_KEYWORD** groups, int32_t* nodeCount) {
    return convertV1(tmpl, groups, nodeCount, nullptr, false);
}

int32_t ext_set_VUMOOCR_KEYWORD2(const VUMOOCR_KEYWORD* tmpl, EXT_KEYWORD** groups, int32_t* nodeCount,
                                 int32_t* classCount) {
    return convertV1(tmpl, groups, nodeCount, classCount, true);
}

int32_t ext_set_VUMOOCR_KEYWORD2_ver2(const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl, EXT_KEYWORD** groups,
                                      int32_t* nodeCount, int32_t* classCount) {
    return convertV2(tmpl, groups, nodeCount, classCount, false);
}

int32_t ext_set_VUMOOCR_EX_KEYWORD2_ver2(const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl, EXT_EX_KEYWORD** groups,
                                         int32_t* nodeCount, int32_t* classCount, void*) {
    return convertV2(tmpl, groups, nodeCount, classCount, true);
}

int32_t ext_MakeCategory(const EXT_KEYWORD* groups, int32_t count, uint16_t** codes, int32_t* codeCount) {
    if (!codes || !codeCount) return 0x10000;
    *codes = nullptr;
    *codeCount = 0;
    size_t total = 0;
    for (int32_t g = 0; g < count && groups; ++g)
        for (int32_t i = 0; i < groups[g].itemCount && groups[g].items; ++i)
            if (groups[g].items[i].keyword) total += std::strlen(groups[g].items[i].keyword);
    auto* out = static_cast<uint16_t*>(GR_CALLOC(total ? total : 1, sizeof(uint16_t)));
    if (!out) return 0x10001;
    int32_t n = 0;
    uint16_t wide[257];
    for (int32_t g = 0; g < count && groups; ++g) {
        for (int32_t i = 0; i < groups[g].itemCount && groups[g].items; ++i) {
            const size_t got = _mbstowcs(wide, groups[g].items[i].keyword, 256);
            for (size_t w = 0; w < got && w < 256; ++w) {
                const uint16_t code = ext_WideToCode(wide[w]);
                bool seen = false;
                for (int32_t k = 0; k < n && !seen; ++k)
                    seen = out[k] == code;
                if (!seen) out[n++] = code;
            }
        }
    }
    *codes = out;
    *codeCount = n;
    return 0;
}

int32_t LS_ext_Free_Ex_Keyword(EXT_EX_KEYWORD* groups, int32_t count) {
    for (int32_t g = 0; g < count && groups; ++g) {
        ext_FreeCharInfo(groups[g].items, groups[g].itemCount, groups[g].datas, groups[g].dataCount);
        ext_FreeItem(groups[g].items, groups[g].itemCount);
        ext_FreeData(groups[g].datas, groups[g].dataCount);
    }
    GR_FREE(groups);
    return 0;
}

int32_t ext_MakeDataDefinition(const VUMOOCR_HIER_REGULAR_EXP* exp, uint32_t charFlag, int32_t margin,
                               int32_t nodeId, EXT_DATA_DEF* def) {
    if (!exp || !def) return 0;
    return makeData(*exp, DataSource{charFlag, margin}, nodeId, *def);
}

} // extern "C"
