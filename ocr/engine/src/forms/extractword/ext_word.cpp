// The word-extraction driver: area selection, the per-item pipeline with its horizontal and
// vertical passes, occurrence writing, the walk over keyword groups and the removal of
// re-recognised characters that no item uses.
#include <cstring>
#include <string>
#include <vector>

#include "forms/evaluate/EvaluateVerify.h"
#include "forms/extractword/ExtWord.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;
// Bounds the conversion in keywordCodes; the buffer there has one element more, so a text of full
// length still ends in a zero.
constexpr size_t kMaxKeyword = 256;

// Asks for at least one element, so a null return means a failed allocation and not an empty
// request.
template <typename T> T* allocArray(size_t n) {
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

// Takes the pointer by reference and clears it, so that a later release or kw_FreeMatchInfo
// doesn't free the same block again.
template <typename T> void release(T*& p) {
    GR_FREE(p);
    p = nullptr;
}

// The whole character has to lie within the area, and a shared border still counts as inside.
bool inside(const VUMOOCR_AREA& a, const VUMOOCR_AREA& area) {
    return a.left >= area.left && a.top >= area.top && a.right <= area.right && a.bottom <= area.bottom;
}

// Overlapping or sharing an edge.
bool touches(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// The codes of a keyword text, at most kMaxKeyword, not yet widened.
std::vector<uint16_t> keywordCodes(const char* text) {
    std::vector<uint16_t> out;
    if (!text) return out;
    uint16_t wide[kMaxKeyword + 1] = {};
    const size_t n = _mbstowcs(wide, text, kMaxKeyword);
    for (size_t i = 0; i < n && i < kMaxKeyword; ++i)
        out.push_back(ext_WideToCode(wide[i]));
    return out;
}

// The first blank-delimited token of a text.
std::string firstToken(const char* text) {
    std::string token;
    if (!text) return token;
    const char* p = text;
    // Leading blanks are skipped, so "  ab cd" gives "ab". A text of blanks alone gives an empty
    // token, which ext_SetKeyWord turns into a match without positions.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
        token.push_back(*p++);
    return token;
}

// A global tuning value set for a scope and put back when it ends.
class ScopedValue {
public:
    // The old value is read even when inactive, but written back only when active, so an inactive
    // object never touches the global.
    ScopedValue(double& value, double during, bool active) : v(value), old(value), on(active) {
        if (on) v = during;
    }
    ~ScopedValue() {
        if (on) v = old;
    }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    double& v;
    double old;
    bool on;
};

// The result's character count for a scope.
class CountGuard {
public:
    // Dereferences result at once, so callers must rule out null first. extract_word needs it
    // because it lowers the count midway and can leave its loops on an error.
    explicit CountGuard(VUMOOCR_LAYOUT_STRUCTURE* result) : r(result), old(result->charCount) {}
    ~CountGuard() { r->charCount = old; }
    CountGuard(const CountGuard&) = delete;
    CountGuard& operator=(const CountGuard&) = delete;

private:
    VUMOOCR_LAYOUT_STRUCTURE* r;
    uint32_t old;
};

// A match record released when the scope ends.
struct MatchScope {
    // Starts zeroed, so the destructor hands over a well-defined record even when no keyword
    // position was ever allocated.
    KW_MATCH_INFO m{};
    MatchScope() = default;
    ~MatchScope() { kw_FreeMatchInfo(&m); }
    MatchScope(const MatchScope&) = delete;
    MatchScope& operator=(const MatchScope&) = delete;
};

// Drops the answers of a pass and keeps the matches (labels) for the next one.
void discardAnswers(KW_MATCH_INFO& w) {
    release(w.cand_status);
    release(w.cand_score);
    for (int32_t*& a : w.cand_work)
        release(a);
    release(w.cand_area);
    release(w.cand_kw_area);
    // The position array and its codes stay; only the answers chosen for each position go.
    for (int32_t p = 0; p < w.pos_no && w.pos; ++p) {
        release(w.pos[p].chosen_label);
        release(w.pos[p].chosen_cand);
    }
    // The counts must fall together with the arrays, or a loop over cand_no would index released
    // memory.
    w.best_size = 0;
    w.cand_no = 0;
}

// The cell numbers of the area characters and the cell table both reading directions use.
struct Cells {
    std::vector<int32_t> cell;
    std::vector<const tagCellColor*> domains;
    std::vector<int32_t> tables;
    // Both directions write their numbers into this one buffer, so each step that needs the
    // horizontal numbers has to run before tate().
    std::vector<int32_t> reading;
    int32_t tableCount = 0;

    // SetCellNo has to run first, because the number of cells it reports sets the size of the two
    // tables SetTableNo fills. The extra element keeps the buffers non-empty when there are no
    // characters.
    Cells(const VUMOOCR_LAYOUT_STRUCTURE* result, uint32_t count) : cell(size_t(count) + 1, 0) {
        int32_t cells = 0;
        SetCellNo(result, result->root, cell.data(), &cells);
        tableCount = cells + 1;
        domains.assign(size_t(tableCount), nullptr);
        tables.assign(size_t(tableCount), 0);
        int32_t counter = 0, tableCounter = 0;
        SetTableNo(result->root, domains.data(), tables.data(), &counter, &tableCounter);
        reading.assign(size_t(count) + 1, 0);
    }
    int32_t yoko(uint32_t count, int32_t resolution) {
        return SetCellNoYoko(cell.data(), int32_t(count), domains.data(), tables.data(), tableCount,
                             resolution, reading.data());
    }
    int32_t tate(uint32_t count, int32_t resolution) {
        return SetCellNoTate(cell.data(), int32_t(count), domains.data(), tables.data(), tableCount,
                             resolution, reading.data());
    }
};

// With kind 0 the labels are set directly. Other kinds first collect the left and right neighbours
// of each character, starting at -1, since CutLabelKeyWord needs both these and the finished
// labels.
int32_t labels(VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* match, int32_t kind, const int32_t* cells) {
    if (kind == 0) return SetLabelKeyWord(result, match, 1, 0);
    std::vector<int32_t> before(size_t(result->charCount) + 1, -1), after(size_t(result->charCount) + 1, -1);
    int32_t r = SetLeftRightLabel(result, before.data(), after.data(), int32_t(match->label_option));
    if (!r) r = SetLabelKeyWord(result, match, 1, kind);
    if (!r) r = CutLabelKeyWord(result, match, 1, before.data(), after.data(), cells);
    return r;
}

// Labels the characters and then narrows the candidates step by step; the first error skips the
// rest. The multi variant omits the character layout check and ends with an area check instead of
// extending the keyword area.
int32_t yokoPass(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* match,
                 const int32_t* cells, int32_t multi, int32_t estimation, int32_t answer, int32_t kind) {
    int32_t r = labels(result, match, kind, cells);
    if (!r && multi) r = ConsistencyEstimationMulti(result, resolution, match, 1, cells, 0, estimation);
    if (!r && !multi) {
        r = ConsistencyEstimation(result, resolution, match, 1, cells, 0, estimation);
        if (!r) r = CheckCharacterLayout(result, resolution, match, 1);
    }
    if (!r) r = CheckUnnecessaryCharacter(result, match, 1, multi, kind);
    if (!r) r = CheckAnswerNum(match, 1, 1, answer);
    if (!r) r = SetKeyWordArea(match, 1, result);
    if (!r) r = CheckCongruentKeyWordArea(result, match, 1);
    if (!r)
        r = multi ? CheckUnnecessaryCharacterArea(result, match, 1)
                  : SetKeyWordAreaExtend(match, 1, result, cells);
    return r;
}

// Sets no labels itself, so it must follow a horizontal pass on the same match record, whose
// labels it reuses.
int32_t tatePass(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* match,
                 const int32_t* cells, int32_t multi, int32_t estimation, int32_t answer) {
    // Destroys the horizontal answers, so callers must first copy them out with
    // ext_SetItemExtractInfo.
    discardAnswers(*match);
    int32_t r = 0;
    if (multi) {
        r = ConsistencyEstimationMulti(result, resolution, match, 1, cells, 1, estimation);
    } else {
        r = ConsistencyEstimation(result, resolution, match, 1, cells, 1, estimation);
        if (!r) r = CheckCharacterLayoutTate(result, resolution, match, 1);
    }
    if (!r) r = CheckUnnecessaryCharacterTate(result, match, 1, multi);
    if (!r) r = CheckAnswerNum(match, 1, 1, answer);
    if (!r) r = SetKeyWordArea(match, 1, result);
    if (!r) r = CheckCongruentKeyWordArea(result, match, 1);
    if (!r)
        r = multi ? CheckUnnecessaryCharacterArea(result, match, 1)
                  : SetKeyWordAreaExtendTate(match, 1, result, cells);
    return r;
}

// Frees the four arrays of an occurrence but not the characters they point at, which belong to the
// layout result.
void releaseOccurrence(EXT_EXTRACT_INFO& x) {
    GR_FREE(x.chars);
    GR_FREE(x.cand);
    GR_FREE(x.k_pat);
    GR_FREE(x.r_pat);
}

// Compares pointers, not codes or areas, so it holds only while the occurrences refer to the same
// character objects as the result. Data definitions are not consulted.
bool usedByItems(const tagCharColor* c, const EXT_KEYWORD* groups, int32_t groupCount) {
    for (int32_t g = 0; g < groupCount && groups; ++g)
        for (int32_t i = 0; i < groups[g].itemCount && groups[g].items; ++i) {
            const EXT_ITEM_DEF& item = groups[g].items[i];
            for (uint32_t e = 0; e < item.extractCount && item.extracts; ++e)
                for (uint32_t s = 0; s < item.extracts[e].num && item.extracts[e].chars; ++s)
                    if (item.extracts[e].chars[s] == c) return true;
        }
    return false;
}

} // namespace

extern "C" {

// Returns a new array of borrowed pointers: the caller frees the array and never the characters.
// An empty result gives a null list, count 0 and success.
int32_t ext_ExtractAreaCharacter(VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                 const VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor*** list,
                                 uint32_t* count) {
    *list = nullptr;
    *count = 0;
    if (!result || result->charCount == 0 || !result->chars) return 0;
    auto* out = allocArray<tagCharColor*>(result->charCount);
    if (!out) return kNoMemory;
    uint32_t n = 0;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        tagCharColor* c = result->chars[i];
        // A character crossing the area's border is left out, as are empty slots and blanks.
        if (!c || !inside(c->imageArea, area) || ext_IsBlankCode(c->code)) continue;
        bool excluded = false;
        for (int32_t e = 0; e < exclusionCount && exclusions && !excluded; ++e)
            excluded = touches(c->imageArea, exclusions[e]);
        if (!excluded) out[n++] = c;
    }
    *list = out;
    *count = n;
    return 0;
}

// Only the first token of the keyword is searched for. The record is overwritten without being
// released, so it must be a fresh one. No usable code leaves pos_no at 0, on which the callers
// return without searching.
int32_t ext_SetKeyWord(const EXT_ITEM_DEF* item, KW_MATCH_INFO* match) {
    *match = KW_MATCH_INFO{};
    const std::string token = firstToken(item->keyword);
    const std::vector<uint16_t> codes = keywordCodes(token.c_str());
    match->label_option = uint32_t(item->label_option);
    if (codes.empty()) return 0;
    match->pos = allocArray<KW_MATCH_POSITION>(codes.size());
    if (!match->pos) return kNoMemory;
    match->pos_no = int32_t(codes.size());
    // Each code passes through HalfToFull, so the half-width and full-width spelling of a letter
    // give the same keyword position.
    for (size_t i = 0; i < codes.size(); ++i)
        match->pos[i].code = int16_t(HalfToFull(codes[i]));
    return 0;
}

// Appends the candidates with a positive score of matches[m] to items[m]; the two arrays run in
// parallel. Existing occurrences are kept, which lets the vertical pass add to the horizontal one.
int32_t ext_SetItemExtractInfo(tagCharColor** chars, uint32_t count, const KW_MATCH_INFO* matches,
                               int32_t matchCount, EXT_ITEM_DEF* items, uint32_t direction) {
    for (int32_t m = 0; m < matchCount; ++m) {
        const KW_MATCH_INFO& w = matches[m];
        EXT_ITEM_DEF& item = items[m];
        uint32_t live = 0;
        for (int32_t l = 0; l < w.cand_no && w.cand_score; ++l)
            if (w.cand_score[l] > 0) ++live;
        // Leaves the definition untouched when nothing scored. It also guarantees that cand_score
        // is not null in the loop below.
        if (live == 0) continue;
        const uint32_t len = uint32_t(w.pos_no);
        // New occurrences are gathered here first, so a failed allocation leaves this definition
        // as it was; definitions handled earlier in the loop keep their additions.
        std::vector<EXT_EXTRACT_INFO> made;
        bool ok = true;
        for (int32_t l = 0; ok && l < w.cand_no; ++l) {
            if (w.cand_score[l] <= 0) continue;
            EXT_EXTRACT_INFO x{};
            x.area = w.cand_area ? w.cand_area[l] : VUMOOCR_AREA{};
            x.e_area = w.cand_kw_area ? w.cand_kw_area[l] : x.area;
            x.chars = allocArray<tagCharColor*>(len);
            x.cand = allocArray<int32_t>(len);
            x.k_pat = allocArray<int32_t>(len);
            x.r_pat = allocArray<int32_t>(len);
            if (!x.chars || !x.cand || !x.k_pat || !x.r_pat) {
                // This occurrence is not in made yet, so the clean-up further down would miss its
                // arrays.
                releaseOccurrence(x);
                ok = false;
                break;
            }
            x.num = x.k_pat_len = x.r_pat_len = len;
            for (uint32_t p = 0; p < len; ++p) {
                // The label is an index into chars, so the same list must have been used for
                // matching. A position without a valid label keeps a null character and a 0 in
                // both patterns.
                const int32_t c = w.pos[p].chosen_label ? w.pos[p].chosen_label[l] : -1;
                if (c < 0 || uint32_t(c) >= count) continue;
                x.chars[p] = chars[c];
                x.cand[p] = w.pos[p].chosen_cand ? w.pos[p].chosen_cand[l] : 0;
                x.k_pat[p] = x.r_pat[p] = 1;
            }
            // Score over keyword length: a score of 3 for 4 positions gives 0.75.
            x.rate = len ? float(w.cand_score[l]) / float(len) : 0.0f;
            // The span runs from the first matched position to the last one.
            int64_t first = -1, last = -1;
            for (uint32_t p = 0; p < len; ++p)
                if (x.k_pat[p] == 1) {
                    if (first < 0) first = p;
                    last = p;
                }
            // Relates the score to the matched span only. With 5 positions, matches at 1 and 3 and
            // a score of 2, the span is 3 and the density 0.67, while the rate is 0.4. Without any
            // match it is 1.
            x.density = first < 0 ? 1.0f : float(w.cand_score[l]) / float(last - first + 1);
            x.lineage = w.cand_status ? w.cand_status[l] : 0;
            x.cell_no = 1;
            // The callers pass 0 for the horizontal pass and 1 for the vertical one.
            x.tate = direction;
            made.push_back(x);
        }
        EXT_EXTRACT_INFO* grown =
            ok ? allocArray<EXT_EXTRACT_INFO>(item.extractCount + made.size()) : nullptr;
        if (!grown) {
            for (EXT_EXTRACT_INFO& x : made)
                releaseOccurrence(x);
            return kNoMemory;
        }
        if (item.extractCount && item.extracts)
            std::memcpy(grown, item.extracts, item.extractCount * sizeof(EXT_EXTRACT_INFO));
        std::memcpy(grown + item.extractCount, made.data(), made.size() * sizeof(EXT_EXTRACT_INFO));
        // The copied records took over the inner arrays, so only the old block is freed. Pointers
        // to old occurrences, such as those in tuples, end here.
        GR_FREE(item.extracts);
        item.extracts = grown;
        item.extractCount += uint32_t(made.size());
    }
    return 0;
}

// Sets kind 0 as soon as one Japanese character is found and 4 otherwise, also for an empty
// keyword. It looks at the whole text, not just the first token, and must run before extract_word,
// which reads kind.
int32_t ext_SetItemModeLanguage(EXT_ITEM_DEF* items, int32_t count) {
    for (int32_t i = 0; i < count && items; ++i) {
        items[i].kind = 4;
        for (uint16_t code : keywordCodes(items[i].keyword))
            if (ext_CheckJapaneseCode(HalfToFull(code))) {
                items[i].kind = 0;
                break;
            }
    }
    return 0;
}

// Runs the horizontal pass, stores its occurrences, and for tate_flag 1 repeats the evaluation
// vertically on the same labels. An empty keyword is a success without occurrences.
int32_t sub_extract_item(int32_t resolution, tagCharColor** chars, uint32_t count,
                         VUMOOCR_LAYOUT_STRUCTURE* result, EXT_ITEM_DEF* item, int32_t kind) {
    MatchScope match;
    if (int32_t r = ext_SetKeyWord(item, &match.m)) return r;
    if (match.m.pos_no == 0) return 0;
    // The labels are made from result but are later used as indexes into chars, so the swap must
    // hold until the last occurrence is stored.
    ExtCharacterSwap swap(result, chars, count);
    Cells cells(result, count);
    int32_t r = cells.yoko(count, resolution);
    if (!r)
        r = yokoPass(resolution, result, &match.m, cells.reading.data(), item->multi_flag, item->clique_rate,
                     item->answer_rate, kind);
    if (!r) r = ext_SetItemExtractInfo(chars, count, &match.m, 1, item, 0);
    if (!r && item->tate_flag == 1) {
        r = cells.tate(count, resolution);
        if (!r)
            r = tatePass(resolution, result, &match.m, cells.reading.data(), item->multi_flag,
                         item->clique_rate, item->answer_rate);
        if (!r) r = ext_SetItemExtractInfo(chars, count, &match.m, 1, item, 1);
    }
    return r;
}

// Spells out the steps of yokoPass instead of calling it, because it must save the scores between
// them: candidates dropped by the layout checks get a second chance through verification.
int32_t sub_extract_verify_item(int32_t resolution, tagCharColor** chars, uint32_t count,
                                VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_RECOGNIZE_PARAM* param,
                                const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                tagCharColor* const* textChars, int32_t textCount, EXT_ITEM_DEF* item,
                                int32_t kind) {
    MatchScope match;
    if (int32_t r = ext_SetKeyWord(item, &match.m)) return r;
    if (match.m.pos_no == 0) return 0;
    ExtCharacterSwap swap(result, chars, count);
    Cells cells(result, count);
    KW_MATCH_INFO* m = &match.m;
    const int32_t multi = item->multi_flag;
    const int32_t* reading = cells.reading.data();
    std::vector<int32_t> kept;
    int32_t r = cells.yoko(count, resolution);
    if (!r) r = labels(result, m, kind, reading);
    if (!r)
        r = multi ? ConsistencyEstimationMulti(result, resolution, m, 1, reading, 0, item->clique_rate)
                  : ConsistencyEstimation(result, resolution, m, 1, reading, 0, item->clique_rate);
    if (!r) {
        // The scores of the accepted candidates before the layout checks drop any of them.
        kept.assign(size_t(std::max(m->cand_no, 0)), 0);
        // Only candidates with status 1 are remembered; the others stay 0 and can't be brought
        // back below.
        for (int32_t l = 0; l < m->cand_no; ++l)
            if (m->cand_status && m->cand_status[l] == 1 && m->cand_score) kept[size_t(l)] = m->cand_score[l];
        if (!multi) r = CheckCharacterLayout(result, resolution, m, 1);
    }
    if (!r) r = CheckUnnecessaryCharacter(result, m, 1, multi, kind);
    std::vector<int32_t> flags(kept.size(), 0);
    // Revives a candidate whose score the checks set to 0. With 4 saved and 0 now, the score
    // becomes 4 again and the flag 4; a candidate that passed keeps flag 0. This comes before
    // CheckAnswerNum so that revived candidates take part in it.
    if (!r)
        for (int32_t l = 0; l < m->cand_no; ++l)
            if (kept[size_t(l)] >= 1 && m->cand_score && m->cand_score[l] == 0) {
                m->cand_score[l] = kept[size_t(l)];
                flags[size_t(l)] = kept[size_t(l)];
            }
    if (!r) r = CheckAnswerNum(m, 1, 1, item->answer_rate);
    if (!r) r = SetKeyWordArea(m, 1, result);
    if (!r) r = CheckCongruentKeyWordArea(result, m, 1);
    if (!r)
        r = multi ? CheckUnnecessaryCharacterArea(result, m, 1) : SetKeyWordAreaExtend(m, 1, result, reading);
    // Marks where this pass's occurrences will begin, since the definition may already hold some.
    const uint32_t before = item->extractCount;
    if (!r) r = ext_SetItemExtractInfo(chars, count, m, 1, item, 0);
    if (!r) {
        // One flag per occurrence of the definition: earlier ones are not offered.
        std::vector<int32_t> offered(size_t(item->extractCount) + 1, 0);
        // Walks the candidates with the same order and condition as ext_SetItemExtractInfo, so
        // each flag lands on its own occurrence. With 2 earlier occurrences, scores 3, 0, 4 and
        // flags 0, 0, 4, the offered flags become 0, 0, 0, 4 and a spare 0.
        uint32_t o = before;
        for (int32_t l = 0; l < m->cand_no && o < item->extractCount; ++l)
            if (m->cand_score && m->cand_score[l] > 0) offered[o++] = flags[size_t(l)];
        r = ewe_VerifyItemAreaFlag(param, result, textChars, textCount, exclusions, exclusionCount, item,
                                   offered.data(), 0, reading);
        // Uses the flags as verification left them, so it has to come second.
        if (!r) r = ewe_DeleteItemExtractInfoFlag(item, offered.data());
    }
    // Vertical occurrences are added after verification and are not verified. From here on the
    // buffer behind reading is refilled.
    if (!r && item->tate_flag == 1) {
        r = cells.tate(count, resolution);
        if (!r)
            r = tatePass(resolution, result, m, cells.reading.data(), multi, item->clique_rate,
                         item->answer_rate);
        if (!r) r = ext_SetItemExtractInfo(chars, count, m, 1, item, 1);
    }
    return r;
}

// Items are searched among all characters of the area, data only among those that have an owner.
// The first error stops the walk, and occurrences stored up to then stay in the groups.
int32_t extract_word(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                     int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups,
                     int32_t groupCount, uint32_t firstAdded) {
    if (!result) return 0;
    CountGuard countBack(result);
    tagCharColor** all = nullptr;
    uint32_t allCount = 0;
    // Collected once with the full character count, before the loop lowers it, so the items of
    // later groups still see the added characters.
    int32_t error = ext_ExtractAreaCharacter(area, exclusions, exclusionCount, result, &all, &allCount);
    std::vector<tagCharColor*> first;
    if (!error)
        for (uint32_t i = 0; i < allCount; ++i)
            if (all[i]->owner) first.push_back(all[i]);
    for (int32_t g = 0; g < groupCount && groups && !error; ++g) {
        EXT_KEYWORD& group = groups[g];
        for (int32_t i = 0; i < group.itemCount && group.items && !error; ++i) {
            EXT_ITEM_DEF& item = group.items[i];
            // Widens the interval margin to 3.0 for kind 4, the keywords without Japanese
            // characters, and restores it before the next item.
            ScopedValue margin(g_word_character_interval_margin, 3.0, item.kind == 4);
            error = sub_extract_item(resolution, all, allCount, result, &item, item.kind);
        }
        // Stays lowered for the remaining groups too; CountGuard puts the full count back on
        // return.
        result->charCount = firstAdded;
        for (int32_t d = 0; d < group.dataCount && group.datas && !error; ++d)
            error =
                sub_extract_data(resolution, first.data(), uint32_t(first.size()), result, &group.datas[d]);
    }
    GR_FREE(all);
    return error;
}

int32_t extract_item(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                     int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_ITEM_DEF* item) {
    tagCharColor** list = nullptr;
    uint32_t count = 0;
    int32_t r = ext_ExtractAreaCharacter(area, exclusions, exclusionCount, result, &list, &count);
    // Passes kind 0 whatever item->kind says, so the labels are never cut here, and the interval
    // margin is left alone.
    if (!r) r = sub_extract_item(resolution, list, count, result, item, 0);
    GR_FREE(list);
    return r;
}

int32_t extract_data(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                     int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_DATA_DEF* data) {
    tagCharColor** list = nullptr;
    uint32_t count = 0;
    int32_t r = ext_ExtractAreaCharacter(area, exclusions, exclusionCount, result, &list, &count);
    // Takes all characters of the area, including those without an owner, which extract_word keeps
    // away from its data search.
    if (!r) r = sub_extract_data(resolution, list, count, result, data);
    GR_FREE(list);
    return r;
}

// The exported entry points from here on hand their arguments through unchanged, so their
// ownership and error rules are those of the functions they call.
int32_t vumo_ocr_extract_word(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                              int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups,
                              int32_t groupCount, uint32_t firstAdded) {
    return extract_word(resolution, area, exclusions, exclusionCount, result, groups, groupCount, firstAdded);
}

int32_t vumo_ocr_extract_item(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                              int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_ITEM_DEF* item) {
    return extract_item(resolution, area, exclusions, exclusionCount, result, item);
}

int32_t vumo_ocr_extract_data(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                              int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, EXT_DATA_DEF* data) {
    return extract_data(resolution, area, exclusions, exclusionCount, result, data);
}

int32_t vumo_ocr_set_extract_word_param(const char* name, const char* value) {
    return set_extract_word_param(name, value);
}

// Must run while the item occurrences still hold their characters, since these decide what
// survives. Characters before firstAdded are never touched, and the same result is returned.
VUMOOCR_LAYOUT_STRUCTURE* ext_cut_chars(VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD* groups,
                                        int32_t groupCount, uint32_t firstAdded) {
    if (!result || !result->chars || firstAdded >= result->charCount) return result;
    // Never runs ahead of i, so no unread slot is overwritten. With firstAdded 100, 104 characters
    // and items using 101 and 103, those two move to 100 and 101 and the count becomes 102.
    uint32_t next = firstAdded;
    for (uint32_t i = firstAdded; i < result->charCount; ++i) {
        tagCharColor* c = result->chars[i];
        // Cleared before the decision, so neither a freed nor a moved character leaves a stale
        // pointer behind the new count.
        result->chars[i] = nullptr;
        if (c && usedByItems(c, groups, groupCount))
            result->chars[next++] = c;
        else
            GR_FREE(c);
    }
    result->charCount = next;
    return result;
}

} // extern "C"
