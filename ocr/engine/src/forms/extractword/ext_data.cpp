// Data extraction: occurrences of a data definition (dates, amounts, company names) among the
// characters of an area, by the date, number and company segmentation of the keyword module and
// the label steps here; and the two simple modes that take all characters of the area or a cell.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "forms/extractword/ExtData.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

bool overlapVertically(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.top <= b.bottom && b.top <= a.bottom;
}

template <typename T> T* allocArray(size_t n) {
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

void releaseOccurrences(EXT_DATA_DEF* def) {
    for (uint32_t e = 0; e < def->extractCount && def->extracts; ++e) {
        EXT_EXTRACT_INFO& x = def->extracts[e];
        GR_FREE(x.chars);
        GR_FREE(x.cand);
        GR_FREE(x.k_pat);
        GR_FREE(x.r_pat);
    }
    GR_FREE(def->extracts);
    def->extracts = nullptr;
    def->extractCount = 0;
}

// Releases owned character copies of whole-area occurrences, then the occurrences.
void releaseOwnedOccurrences(EXT_DATA_DEF* def) {
    for (uint32_t e = 0; e < def->extractCount && def->extracts; ++e)
        for (uint32_t i = 0; i < def->extracts[e].num && def->extracts[e].chars; ++i)
            GR_FREE(def->extracts[e].chars[i]);
    releaseOccurrences(def);
}

// The codes of a pattern's first blank-delimited token; "*" stays a wildcard (0).
std::vector<uint16_t> patternCodes(const char* pattern) {
    std::vector<uint16_t> out;
    if (!pattern) return out;
    char token[257] = {};
    size_t n = 0;
    const char* p = pattern;
    while (*p == ' ' || *p == '\t')
        ++p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && n < 256)
        token[n++] = *p++;
    uint16_t wide[257] = {};
    const size_t count = _mbstowcs(wide, token, 256);
    for (size_t i = 0; i < count; ++i)
        out.push_back(wide[i] == '*' ? uint16_t(0) : HalfToFull(ext_WideToCode(wide[i])));
    return out;
}

bool setWordCodes(KW_MATCH_INFO& w, const std::vector<uint16_t>& codes) {
    kw_FreeMatchInfo(&w);
    if (codes.empty()) return true;
    w.pos = allocArray<KW_MATCH_POSITION>(codes.size());
    if (!w.pos) return false;
    w.pos_no = int32_t(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        w.pos[i].code = int16_t(codes[i]);
    return true;
}

bool setCondition(KW_KEYWORD& cond, const EXT_REGULAR_EXP& part) {
    for (int32_t i = 0; i < part.categoryCount && part.categories; ++i) {
        static const int32_t kClass[8] = {KW_CLASS_NUM, KW_CLASS_ALP, KW_CLASS_PER, KW_CLASS_HYP,
                                          KW_CLASS_HRG, KW_CLASS_KTK, KW_CLASS_KJI, -1};
        const uint8_t c = part.categories[i];
        if (c < 1 || c > 8) continue;
        if (c == 8)
            cond.accept_all[0] = cond.accept_all[1] = 1;
        else
            cond.flags[kClass[c - 1]][0] = cond.flags[kClass[c - 1]][1] = 1;
    }
    GR_FREE(cond.extra_codes);
    cond.extra_codes = nullptr;
    cond.extra_count = 0;
    if (part.codeCount > 0 && part.codes) {
        cond.extra_codes = allocArray<uint16_t>(size_t(part.codeCount));
        if (!cond.extra_codes) return false;
        std::memcpy(cond.extra_codes, part.codes, size_t(part.codeCount) * sizeof(uint16_t));
        cond.extra_count = part.codeCount;
    }
    return true;
}

// One occurrence over the given characters (copies), as the whole-area modes make them.
bool wholeOccurrence(EXT_EXTRACT_INFO& x, const std::vector<tagCharColor*>& chars) {
    x = EXT_EXTRACT_INFO{};
    x.chars = allocArray<tagCharColor*>(chars.size());
    x.k_pat = allocArray<int32_t>(1);
    x.r_pat = allocArray<int32_t>(chars.size());
    if (!x.chars || !x.k_pat || !x.r_pat) return false;
    x.k_pat_len = 1;
    x.k_pat[0] = chars.empty() ? 0 : 2;
    for (size_t i = 0; i < chars.size(); ++i) {
        x.chars[i] = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
        if (!x.chars[i]) return false;
        std::memcpy(x.chars[i], chars[i], sizeof(tagCharColor));
        x.num = uint32_t(i + 1);
        x.r_pat[i] = 2;
        const VUMOOCR_AREA& a = chars[i]->imageArea;
        x.area = i == 0 ? a
                        : VUMOOCR_AREA{std::min(x.area.left, a.left), std::min(x.area.top, a.top),
                                       std::max(x.area.right, a.right), std::max(x.area.bottom, a.bottom)};
    }
    x.r_pat_len = x.num;
    x.e_area = x.area;
    x.rate = 1.0f;
    x.density = 1.0f;
    x.w_num = int32_t(x.num);
    return true;
}

// Occurrence list of whole-area occurrences, one per character group; replaces the old list.
int32_t writeWholeOccurrences(EXT_DATA_DEF* def, const std::vector<std::vector<tagCharColor*>>& groups) {
    auto* list = allocArray<EXT_EXTRACT_INFO>(groups.size());
    if (!list) return kNoMemory;
    EXT_DATA_DEF made{};
    made.extracts = list;
    for (const auto& g : groups) {
        if (!wholeOccurrence(list[made.extractCount++], g)) {
            releaseOwnedOccurrences(&made);
            return kNoMemory;
        }
    }
    releaseOwnedOccurrences(def);
    def->extracts = list;
    def->extractCount = made.extractCount;
    return 0;
}

// Puts a selection of characters in place of the result's list for the length of a scope.
using CharacterSwap = ExtCharacterSwap;

// The work set of one structured extraction, released on every path.
struct WorkSet {
    KW_KEYWORD wholeCond{};
    KW_SEGMENT_TABLE whole{};
    KW_MATCH_INFO wholeWord{};
    std::vector<KW_KEYWORD> partCond;
    std::vector<KW_SEGMENT_TABLE> parts;
    std::vector<KW_MATCH_INFO> partWords;
    int32_t* starts = nullptr;
    int32_t* ends = nullptr;
    explicit WorkSet(size_t n) : partCond(n), parts(n), partWords(n) {
        for (size_t i = 0; i < n; ++i) {
            parts[i].words = &partWords[i];
            parts[i].word_count = 1;
        }
        whole.words = &wholeWord;
        whole.word_count = 1;
    }
    ~WorkSet() {
        releaseKeyword(wholeCond);
        releaseTable(whole);
        for (size_t i = 0; i < parts.size(); ++i) {
            releaseKeyword(partCond[i]);
            releaseTable(parts[i]);
        }
        GR_FREE(starts);
        GR_FREE(ends);
    }
    static void releaseKeyword(KW_KEYWORD& k) { GR_FREE(k.extra_codes); }
    static void releaseTable(KW_SEGMENT_TABLE& t) {
        for (int32_t w = 0; w < t.word_count; ++w)
            kw_FreeMatchInfo(&t.words[w]);
        GR_FREE(t.labels);
        FreeNumberTbl(&t.number[0]);
        FreeNumberTbl(&t.number[1]);
    }
};

} // namespace

extern "C" {

// ---- Label steps ---------------------------------------------------------------------------

int32_t ext_ReduceLabelExtractWord(const EXT_LABEL* labels, int32_t, int32_t resolution, KW_MATCH_INFO* words,
                                   int32_t word_count) {
    const int32_t reach = resolution * 250 / 400, band = (resolution * g_word_margin / 400) * 2;
    for (int32_t wi = 0; wi < word_count; ++wi) {
        KW_MATCH_INFO& w = words[wi];
        int32_t literal = 0;
        for (int32_t p = 0; p < w.pos_no; ++p)
            literal += w.pos[p].code != 0;
        if (literal <= 1) continue;
        std::vector<std::vector<int32_t>> support(static_cast<size_t>(w.pos_no));
        for (int32_t p = 0; p < w.pos_no; ++p)
            support[size_t(p)].assign(w.pos[p].label_no, 0);
        for (int32_t j = 0; j < w.pos_no; ++j)
            for (uint16_t x = 0; x < w.pos[j].label_no; ++x)
                for (int32_t l = j + 1; l < w.pos_no; ++l)
                    for (uint16_t y = 0; y < w.pos[l].label_no; ++y) {
                        const VUMOOCR_AREA &A = labels[w.pos[j].label[x]].rect,
                                           &B = labels[w.pos[l].label[y]].rect;
                        if (B.left < A.right) continue;
                        if (l == j + 1 && B.left > A.right + reach) continue;
                        if (std::abs((A.top + A.bottom) - (B.top + B.bottom)) >= band) continue;
                        ++support[size_t(j)][x];
                        ++support[size_t(l)][y];
                    }
        int32_t kept = 0;
        for (int32_t p = 0; p < w.pos_no; ++p) {
            KW_MATCH_POSITION& pos = w.pos[p];
            std::vector<uint16_t> keep;
            std::vector<int32_t> keepCand;
            for (uint16_t i = 0; i < pos.label_no; ++i)
                if (support[size_t(p)][i] != 0) {
                    keep.push_back(pos.label[i]);
                    keepCand.push_back(pos.label_cand ? pos.label_cand[i] : 0);
                }
            kept += int32_t(keep.size());
            if (keep.size() == pos.label_no) continue;
            uint16_t* list = nullptr;
            int32_t* cands = nullptr;
            if (!keep.empty()) {
                list = allocArray<uint16_t>(keep.size());
                cands = allocArray<int32_t>(keep.size());
                if (!list || !cands) {
                    GR_FREE(list);
                    GR_FREE(cands);
                    return kNoMemory;
                }
                std::copy(keep.begin(), keep.end(), list);
                std::copy(keepCand.begin(), keepCand.end(), cands);
            }
            GR_FREE(pos.label);
            GR_FREE(pos.label_cand);
            pos.label = list;
            pos.label_cand = cands;
            pos.label_no = uint16_t(keep.size());
        }
        if (kept != w.label_total && kw_RebuildMatches(&w) != 0) return kNoMemory;
    }
    return 0;
}

int32_t ext_ExtractWordStartEnd(int32_t** starts, int32_t** ends, int32_t first_label,
                                const int32_t* part_positions, const int32_t* part_labels,
                                int32_t part_count) {
    int32_t total = 0;
    for (int32_t i = 0; i < part_count; ++i)
        total += part_positions[i];
    *starts = allocArray<int32_t>(size_t(total));
    *ends = allocArray<int32_t>(size_t(total));
    if (!*starts || !*ends) {
        GR_FREE(*starts);
        GR_FREE(*ends);
        *starts = *ends = nullptr;
        return kNoMemory;
    }
    int32_t k = 0, start = first_label;
    for (int32_t i = 0; i < part_count; ++i) {
        for (int32_t p = 0; p < part_positions[i]; ++p, ++k) {
            (*starts)[k] = start;
            (*ends)[k] = start + part_labels[i] - 1;
        }
        start += part_labels[i];
    }
    return 0;
}

int32_t ext_AddKeyWordNumber(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels, int32_t,
                             int32_t resolution, const int32_t* starts, const int32_t* ends) {
    const int32_t G = resolution * 250 / 400;
    for (int32_t wi = 0; wi < word_count; ++wi) {
        KW_MATCH_INFO& w = words[wi];
        for (int32_t a = 0; a < w.cand_no; ++a) {
            if (w.cand_score[a] < 1) continue;
            int32_t E = -1;
            std::vector<int32_t> run;
            bool failed = false;
            const auto qualifies = [&](int32_t l, int32_t p) {
                return l >= starts[p] && l <= ends[p] && labels[l].kind == 1;
            };
            for (int32_t p = 0; p < w.pos_no && !failed; ++p) {
                const int32_t R = w.pos[p].chosen_label[a];
                if (R < 0) {
                    if (w.pos[p].code == 0) run.push_back(p);
                    continue;
                }
                int32_t anchor = R;
                for (auto it = run.rbegin(); it != run.rend() && !failed; ++it) {
                    const int32_t q = *it;
                    if (ends[q] < starts[q]) {
                        failed = true;
                        break;
                    }
                    const VUMOOCR_AREA& an = labels[anchor].rect;
                    int32_t best = -1, bestGap = G;
                    for (int32_t l = starts[q]; l <= ends[q]; ++l) {
                        if (!qualifies(l, q)) continue;
                        const VUMOOCR_AREA& la = labels[l].rect;
                        if (!overlapVertically(la, an) || la.right > an.left) continue;
                        if (E >= 0 && la.left < labels[E].rect.right) continue;
                        if (an.left - la.right < bestGap) {
                            best = l;
                            bestGap = an.left - la.right;
                        }
                    }
                    if (best < 0)
                        failed = true;
                    else {
                        w.pos[q].chosen_label[a] = best;
                        anchor = best;
                    }
                }
                run.clear();
                E = R;
            }
            if (!failed && !run.empty() && E >= 0) {
                int32_t anchor = E;
                for (int32_t q : run) {
                    if (ends[q] < starts[q]) {
                        failed = true;
                        break;
                    }
                    const VUMOOCR_AREA& an = labels[anchor].rect;
                    int32_t best = -1, bestGap = G;
                    for (int32_t l = starts[q]; l <= ends[q]; ++l) {
                        if (!qualifies(l, q)) continue;
                        const VUMOOCR_AREA& la = labels[l].rect;
                        if (!overlapVertically(la, an) || la.left < an.right) continue;
                        if (la.left - an.right < bestGap) {
                            best = l;
                            bestGap = la.left - an.right;
                        }
                    }
                    if (best < 0) {
                        failed = true;
                        break;
                    }
                    w.pos[q].chosen_label[a] = best;
                    anchor = best;
                }
            }
            if (failed) w.cand_score[a] = -1;
        }
    }
    return 0;
}

int32_t ext_AddKeyWordOnlyNumber(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels, int32_t,
                                 int32_t resolution, const int32_t* starts, const int32_t* ends) {
    const int32_t G = resolution * 250 / 400;
    int32_t offset = 0; // positions of the words before, in the start and end lists
    for (int32_t wi = 0; wi < word_count; offset += words[wi].pos_no, ++wi) {
        KW_MATCH_INFO& w = words[wi];
        if (w.pos_no < 1 || w.cand_no > 0) continue;
        bool allWild = true;
        for (int32_t p = 0; p < w.pos_no; ++p)
            allWild = allWild && w.pos[p].code == 0;
        if (!allWild) continue;
        const int32_t s0 = starts[offset], e0 = ends[offset];
        std::vector<int32_t> firsts;
        for (int32_t l = s0; l <= e0; ++l)
            if (labels[l].kind == 1) firsts.push_back(l);
        if (firsts.empty()) continue;
        if (kw_AllocAnswers(&w, int32_t(firsts.size())) != 0) return kNoMemory;
        for (size_t c = 0; c < firsts.size(); ++c) {
            const int32_t a = int32_t(c);
            w.cand_score[a] = 1;
            w.pos[0].chosen_label[a] = firsts[c];
            int32_t prev = firsts[c];
            for (int32_t p = 1; p < w.pos_no; ++p) {
                const int32_t s = starts[offset + p], e = ends[offset + p];
                int32_t best = -1, bestGap = G;
                for (int32_t l = s; l <= e; ++l) {
                    const VUMOOCR_AREA &la = labels[l].rect, &pa = labels[prev].rect;
                    if (labels[l].kind != 1 || !overlapVertically(la, pa) || la.left < pa.right) continue;
                    if (la.left - pa.right < bestGap) {
                        best = l;
                        bestGap = la.left - pa.right;
                    }
                }
                if (best < 0) {
                    w.cand_score[a] = -1;
                    break;
                }
                w.pos[p].chosen_label[a] = best;
                prev = best;
            }
        }
    }
    return 0;
}

int32_t ext_DeleteDistantChar(int32_t resolution, KW_MATCH_INFO* words, int32_t word_count,
                              const EXT_LABEL* labels, int32_t, int32_t margin) {
    const int64_t T = int64_t(uint32_t(resolution) * uint32_t(margin) / 400u);
    for (int32_t wi = 0; wi < word_count; ++wi) {
        KW_MATCH_INFO& w = words[wi];
        for (int32_t a = 0; a < w.cand_no; ++a) {
            if (w.cand_score[a] <= 0) continue;
            int32_t last = -1, d = 0;
            for (int32_t p = 0; p < w.pos_no; ++p) {
                const int32_t B = w.pos[p].chosen_label[a];
                if (B < 0) {
                    ++d;
                    continue;
                }
                if (last >= 0 &&
                    int64_t(labels[B].rect.left) - int64_t(labels[last].rect.right) > T * (2 * d + 1)) {
                    w.cand_score[a] = -1;
                    break;
                }
                d = 0;
                last = B;
            }
        }
    }
    return 0;
}

// ---- Data extraction -----------------------------------------------------------------------

int32_t ext_MakeTrueLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* t,
                         const int32_t* cell_no, int32_t one_cell, int32_t margin) {
    const int32_t n = t->node_no;
    for (int32_t** a : {&t->next, &t->prev, &t->chain_no, &t->chain_head}) {
        GR_FREE(*a);
        *a = allocArray<int32_t>(size_t(n));
    }
    t->chain_count = 0;
    if (!t->next || !t->prev || !t->chain_no || !t->chain_head) return kNoMemory;
    for (int32_t i = 0; i < n; ++i)
        t->next[i] = t->prev[i] = t->chain_no[i] = t->chain_head[i] = -1;
    const int32_t T = (2 * resolution * margin) / 400, G = (resolution * margin) / 400;
    std::vector<int32_t> nodeOf(result->charCount, -1);
    for (int32_t i = n - 1; i >= 0; --i)
        nodeOf[t->char_index[i]] = i;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t v = t->char_index[j];
        const VUMOOCR_AREA& a = result->chars[v]->imageArea;
        for (int32_t side = 0; side < 2; ++side) {
            int32_t best = -1, bestDistance = T;
            for (uint32_t k = 0; k < result->charCount; ++k) {
                if (int32_t(k) == v || (one_cell && cell_no && cell_no[k] != cell_no[v])) continue;
                const VUMOOCR_AREA& b = result->chars[k]->imageArea;
                if (!(a.top <= b.bottom && a.bottom >= b.top)) continue;
                int32_t distance;
                if (side == 0) {
                    if (!(b.left >= a.right && b.left <= a.right + G)) continue;
                    distance = nodeOf[k] >= 0 ? b.left - a.right : b.right - a.right;
                } else {
                    if (!(a.left >= b.right && a.left <= b.right + G)) continue;
                    distance = nodeOf[k] >= 0 ? a.left - b.right : a.left - b.left;
                }
                if (distance < bestDistance) {
                    best = int32_t(k);
                    bestDistance = distance;
                }
            }
            (side == 0 ? t->next : t->prev)[j] = best >= 0 ? nodeOf[size_t(best)] : -1;
        }
    }
    for (int32_t l = 0; l < n; ++l) {
        if (t->next[l] >= 0 && t->prev[t->next[l]] != l) t->next[l] = -1;
        if (t->prev[l] >= 0 && t->next[t->prev[l]] != l) t->prev[l] = -1;
    }
    for (int32_t m = 0; m < n; ++m) {
        if (t->chain_no[m] >= 0) continue;
        const int32_t c = t->chain_count;
        // Backwards to the head, then forwards; a node met twice breaks that link.
        int32_t k = m, head = m;
        while (k >= 0) {
            t->chain_no[k] = c;
            head = k;
            const int32_t p = t->prev[k];
            if (p >= 0 && t->chain_no[p] == c) {
                t->prev[k] = -1;
                t->next[p] = -1;
                break;
            }
            k = p;
        }
        k = m;
        while (k >= 0) {
            t->chain_no[k] = c;
            const int32_t x = t->next[k];
            if (x >= 0 && t->chain_no[x] == c) {
                t->next[k] = -1;
                t->prev[x] = -1;
                break;
            }
            k = x;
        }
        t->chain_head[c] = head;
        ++t->chain_count;
    }
    return 0;
}

int32_t ext_CheckLinkNum(KW_NUMBER_TBL* t, int32_t minimum, int32_t maximum) {
    int32_t kept = 0;
    for (int32_t c = 0; c < t->chain_count; ++c) {
        const int32_t head = t->chain_head[c];
        if (head < 0) {
            if (minimum <= 0) t->chain_head[kept++] = -1;
            continue;
        }
        int32_t length = 0;
        for (int32_t k = head; k >= 0 && length <= t->node_no; k = t->next[k])
            ++length;
        if (length < minimum || (maximum > 0 && length > maximum)) {
            for (int32_t k = head, s = 0; k >= 0 && s <= t->node_no; ++s) {
                const int32_t x = t->next[k];
                t->next[k] = t->prev[k] = t->chain_no[k] = -1;
                k = x;
            }
            continue;
        }
        for (int32_t k = head, s = 0; k >= 0 && s <= t->node_no; k = t->next[k], ++s)
            t->chain_no[k] = kept;
        t->chain_head[kept++] = head;
    }
    t->chain_count = kept;
    return 0;
}

int32_t ext_HierToOne(KW_NUMBER_TBL* whole, const KW_SEGMENT_TABLE* parts, int32_t part_count) {
    FreeNumberTbl(whole);
    int32_t nodes = 0, chains = 0;
    for (int32_t p = 0; p < part_count; ++p) {
        nodes += parts[p].number[0].node_no;
        chains += parts[p].number[0].chain_count;
    }
    if (part_count <= 0) return 0;
    whole->char_index = allocArray<uint16_t>(size_t(nodes));
    whole->cand_index = allocArray<uint16_t>(size_t(nodes));
    whole->next = allocArray<int32_t>(size_t(nodes));
    whole->prev = allocArray<int32_t>(size_t(nodes));
    whole->chain_no = allocArray<int32_t>(size_t(nodes));
    whole->chain_head = allocArray<int32_t>(size_t(chains));
    whole->boxes = allocArray<VUMOOCR_AREA*>(size_t(chains));
    whole->box_count = allocArray<int32_t>(size_t(chains));
    whole->paired_label = allocArray<int32_t>(size_t(chains));
    bool ok = whole->char_index && whole->cand_index && whole->next && whole->prev && whole->chain_no &&
              whole->chain_head && whole->boxes && whole->box_count && whole->paired_label;
    int32_t n0 = 0, c0 = 0;
    for (int32_t p = 0; ok && p < part_count; ++p) {
        const KW_NUMBER_TBL& t = parts[p].number[0];
        const auto shift = [](int32_t v, int32_t by) { return v < 0 ? v : v + by; };
        for (int32_t i = 0; i < t.node_no; ++i) {
            whole->char_index[n0 + i] = t.char_index[i];
            whole->cand_index[n0 + i] = t.cand_index[i];
            whole->next[n0 + i] = shift(t.next[i], n0);
            whole->prev[n0 + i] = shift(t.prev[i], n0);
            whole->chain_no[n0 + i] = shift(t.chain_no[i], c0);
        }
        for (int32_t c = 0; c < t.chain_count; ++c) {
            whole->chain_head[c0 + c] = shift(t.chain_head[c], n0);
            const int32_t boxes = t.box_count ? t.box_count[c] : 0;
            whole->boxes[c0 + c] = allocArray<VUMOOCR_AREA>(size_t(boxes));
            if (!(ok = whole->boxes[c0 + c] != nullptr)) break;
            whole->chain_count = c0 + c + 1;
            if (boxes > 0)
                std::memcpy(whole->boxes[c0 + c], t.boxes[c], size_t(boxes) * sizeof(VUMOOCR_AREA));
            whole->box_count[c0 + c] = boxes;
            whole->paired_label[c0 + c] = t.paired_label ? t.paired_label[c] : -1;
        }
        n0 += t.node_no;
        c0 += t.chain_count;
    }
    if (!ok) {
        FreeNumberTbl(whole);
        return kNoMemory;
    }
    whole->node_no = nodes;
    whole->chain_count = chains;
    return 0;
}

int32_t ext_SetDataExtractInfo(tagCharColor** chars, uint32_t count, const int32_t* cell_no,
                               const KW_SEGMENT_TABLE* whole, EXT_DATA_DEF* def) {
    const KW_MATCH_INFO& w = whole->words[0];
    std::vector<int32_t> live;
    for (int32_t a = 0; a < w.cand_no; ++a)
        if (w.cand_score[a] >= 1) live.push_back(a);
    auto* list = allocArray<EXT_EXTRACT_INFO>(live.size());
    if (!list) return kNoMemory;
    EXT_DATA_DEF made{};
    made.extracts = list;
    const KW_NUMBER_TBL& t = whole->number[0];
    for (int32_t a : live) {
        EXT_EXTRACT_INFO& x = list[made.extractCount++];
        struct Slot {
            int32_t character, cand, status;
        };
        std::vector<Slot> slots;
        std::vector<int32_t> kpat(static_cast<size_t>(w.pos_no), 0);
        int32_t direct = 0, literal = 0, first = -1, lastDirect = -1;
        for (int32_t p = 0; p < w.pos_no; ++p) {
            literal += w.pos[p].code != 0;
            const int32_t l = w.pos[p].chosen_label[a];
            if (l < 0) continue;
            const EXT_LABEL& lab = whole->labels[l];
            if (lab.kind == 1) {
                kpat[size_t(p)] = 2;
                for (int32_t k = lab.index, s = 0; k >= 0 && s <= t.node_no; k = t.next[k], ++s)
                    slots.push_back({t.char_index[k], t.cand_index[k], 2});
            } else {
                kpat[size_t(p)] = 1;
                slots.push_back({lab.index, lab.cand_index, 1});
                ++direct;
                if (first < 0) first = p;
                lastDirect = p;
            }
        }
        x.area = x.e_area = w.cand_area ? w.cand_area[a] : VUMOOCR_AREA{};
        x.chars = allocArray<tagCharColor*>(slots.size());
        x.cand = allocArray<int32_t>(slots.size());
        x.r_pat = allocArray<int32_t>(slots.size());
        x.k_pat = allocArray<int32_t>(kpat.size());
        if (!x.chars || !x.cand || !x.r_pat || !x.k_pat) {
            releaseOccurrences(&made); // slots point to the area's characters
            return kNoMemory;
        }
        std::set<int32_t> cells;
        for (size_t s = 0; s < slots.size(); ++s) {
            const int32_t c = slots[s].character;
            x.chars[s] = (c >= 0 && uint32_t(c) < count) ? chars[c] : nullptr;
            x.cand[s] = slots[s].cand;
            x.r_pat[s] = slots[s].status;
            if (c >= 0 && cell_no) cells.insert(cell_no[c]);
        }
        std::copy(kpat.begin(), kpat.end(), x.k_pat);
        x.num = x.r_pat_len = uint32_t(slots.size());
        x.k_pat_len = uint32_t(kpat.size());
        x.rate = literal ? float(direct) / float(literal) : 1.0f;
        int32_t unmatched = 0;
        for (int32_t p = first; first >= 0 && p <= lastDirect; ++p)
            unmatched += w.pos[p].code != 0 && kpat[size_t(p)] == 0;
        x.density = direct ? float(direct) / float(direct + unmatched) : 1.0f;
        x.w_num = int32_t(slots.size()) - direct;
        x.lineage = 1;
        x.tate = 0;
        x.cell_no = int32_t(cells.size());
    }
    releaseOccurrences(def);
    def->extracts = list;
    def->extractCount = made.extractCount;
    return 0;
}

int32_t ext_SetAllData(tagCharColor** chars, uint32_t count, EXT_DATA_DEF* def) {
    if (count == 0) return 0;
    std::vector<tagCharColor*> kept;
    for (uint32_t i = 0; i < count; ++i)
        if (!ext_IsBlankCode(chars[i]->code)) kept.push_back(chars[i]);
    return writeWholeOccurrences(def, {kept});
}

int32_t ext_SetAllDataCell(VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor** chars, uint32_t count,
                           EXT_DATA_DEF* def) {
    if (count == 0) {
        releaseOwnedOccurrences(def);
        return 0;
    }
    std::vector<int32_t> cell(static_cast<size_t>(count), 0);
    int32_t cells = 0;
    {
        CharacterSwap swap(result, chars, count);
        SetCellNo(result, result->root, cell.data(), &cells);
    }
    std::vector<std::vector<tagCharColor*>> groups;
    for (int32_t c = 1; c <= cells; ++c) {
        std::vector<tagCharColor*> g;
        for (uint32_t i = 0; i < count; ++i)
            if (cell[i] == c && !ext_IsBlankCode(chars[i]->code)) g.push_back(chars[i]);
        if (!g.empty()) groups.push_back(std::move(g));
    }
    return writeWholeOccurrences(def, groups);
}

int32_t ext_SetDateItem(const EXT_DATA_DEF* def, KW_KEYWORD* cond, KW_MATCH_INFO* word) {
    std::vector<uint16_t> codes;
    for (uint32_t i = 0; i < def->partCount; ++i) {
        const auto part = patternCodes(def->parts[i].pattern);
        codes.insert(codes.end(), part.begin(), part.end());
    }
    if (!setWordCodes(*word, codes)) return kNoMemory;
    return def->partCount > 0 && !setCondition(*cond, def->parts[0]) ? kNoMemory : 0;
}

int32_t ext_SetDateItemHier(const EXT_DATA_DEF* def, KW_KEYWORD* cond, KW_SEGMENT_TABLE* seg, int32_t part) {
    if (!setWordCodes(seg->words[0], patternCodes(def->parts[part].pattern))) return kNoMemory;
    return setCondition(*cond, def->parts[part]) ? 0 : kNoMemory;
}

int32_t sub_extract_data(int32_t resolution, tagCharColor** chars, uint32_t count,
                         VUMOOCR_LAYOUT_STRUCTURE* result, EXT_DATA_DEF* def) {
    if (def->mode == 2) return ext_SetAllDataCell(result, chars, count, def);
    if (def->mode == 1) return ext_SetAllData(chars, count, def);
    if (def->partCount == 0 || !def->parts) return 0;
    const int32_t margin = def->distance_margin == 0 ? 100 : def->distance_margin;
    WorkSet work(def->partCount);
    if (int32_t r = ext_SetDateItem(def, &work.wholeCond, &work.wholeWord)) return r;
    CharacterSwap swap(result, chars, count);
    std::vector<int32_t> cell(static_cast<size_t>(count) + 1, 0);
    int32_t cells = 0;
    SetCellNo(result, result->root, cell.data(), &cells);
    KW_SEGMENT_TABLE& whole = work.whole;
    int32_t r = 0;
    if ((r = ExtractDate(resolution, result, &whole, &whole.number[1].char_index, &whole.number[1].cand_index,
                         &whole.number[1].node_no)) ||
        (r = MakeExtractWord(result, &whole)) ||
        (r = SetLabelExtractWord(whole.labels, whole.label_count, whole.words, 1)) ||
        (r = ext_ReduceLabelExtractWord(whole.labels, whole.label_count, resolution, whole.words, 1)) ||
        (r = ConsistencyEstimationCompany(whole.labels, whole.label_count, resolution, whole.words, 1,
                                          def->company_ratio)))
        return r;
    std::vector<int32_t> positions, labelsPerPart;
    for (uint32_t i = 0; i < def->partCount; ++i) {
        KW_SEGMENT_TABLE& part = work.parts[i];
        KW_NUMBER_TBL& t = part.number[0];
        if ((r = ext_SetDateItemHier(def, &work.partCond[i], &part, int32_t(i))) ||
            (r = ExtractNumber(resolution, result, &work.partCond[i], &t, 1, whole.labels, whole.label_count,
                               whole.words, 1)) ||
            (r = ext_MakeTrueLink(resolution, result, &t, cell.data(), def->one_cell, margin)) ||
            (r = ext_CheckLinkNum(&t, def->parts[i].minimum, def->parts[i].maximum)) ||
            (r = SetNumberTblArea(result, &t)))
            return r;
        positions.push_back(part.words[0].pos_no);
        labelsPerPart.push_back(t.chain_count);
    }
    const int32_t firstLabel = whole.label_count;
    if ((r = ext_HierToOne(&whole.number[0], work.parts.data(), int32_t(def->partCount))) ||
        (r = ext_ExtractWordStartEnd(&work.starts, &work.ends, firstLabel, positions.data(),
                                     labelsPerPart.data(), int32_t(def->partCount))) ||
        (r = AddExtractWordNumber(result, &whole)) ||
        (r = ext_AddKeyWordNumber(whole.words, 1, whole.labels, whole.label_count, resolution, work.starts,
                                  work.ends)) ||
        (r = ext_AddKeyWordOnlyNumber(whole.words, 1, whole.labels, whole.label_count, resolution,
                                      work.starts, work.ends)) ||
        (r = ext_DeleteDistantChar(resolution, whole.words, 1, whole.labels, whole.label_count, margin)))
        return r;
    if (def->one_cell == 1 &&
        (r = DeleteDifferentCellDate(result, whole.words, 1, whole.labels, whole.label_count,
                                     whole.number[0].char_index, cell.data())))
        return r;
    if ((r = SetKeyWordAreaDate(whole.words, 1, whole.labels, whole.label_count))) return r;
    return ext_SetDataExtractInfo(chars, count, cell.data(), &whole, def);
}

} // extern "C"
