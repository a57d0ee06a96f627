// Character types, unknown words and the sentence-begin and sentence-end morphemes. The literals of
// this unit are compiled to Shift-JIS.
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/SymbolTable.h"
#include "m7alocrl/ozne/Tables.h"
#include "m7alocrl/ozne/Warning.h"

#include <cstring>
#include <vector>

namespace glyphread::morph {

// These two codes are both the category of an unknown word or numeral and its row in
// undf_wrds_cnnctvty; init_undefined_word_process sets them.
int undefined_word_cat_code = 0;
int undefined_suushi_cat_code = 0;

namespace {

// The two tables cover each 16-bit value in this range, 31744 entries, whether or not Shift-JIS
// assigns it.
constexpr unsigned kFirst = 0x8100, kLast = 0xFCFF;
// Bit flags that may overlap. The low bits give the script; 0x0200 marks kana the cost functions
// look for at the ends of hiragana words, 0x0400 characters that do not open a run, and 0x0800 one
// that closes it.
uint16_t dbctype[kLast - kFirst + 1];
// One class per character, derived from the flags by init_dbccc; it selects the column of stt.
uint8_t dbccc[kLast - kFirst + 1];
// State machine for unknown words in a lattice. Columns 1 to 11 hold the next state for classes 0
// to 10, with 0 for no move. Column 12 names the ended state to use when the run is cut off.
// Column 13 is 1 if a word may end in this state, 2 if the run is already over, else 0. Column 14
// is the kind, 1 for numerals.
int32_t stt[11][15];
CONNECT_INFO undf_wrds_cnnctvty[kPosRows];

MORPH morph_bos, morph_eos;
LATTICE_WORD lowrecord_bos, lowrecord_eos;
bool bosEosRead = false;

// Flags are added, never replaced, so sets may overlap and the order of calls is free.
void set_character_class(unsigned first, unsigned last, uint16_t flags) {
    for (unsigned c = first; c <= last; ++c)
        if (c >= kFirst && c <= kLast) dbctype[c - kFirst] |= flags;
}

// Steps two bytes at a time, so s may hold double-byte characters only.
void set_character_class2(const char* s, uint16_t flags) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    for (; p[0] && p[1]; p += 2)
        set_character_class(c_code(p), c_code(p), flags);
}

// The lattice walk's entries: an edge, its parent entry and the state before the edge.
struct WalkEntry {
    DNODE* edge;
    // Set when the entry is expanded. It then stays on the stack below its children and is popped
    // when it reaches the top again.
    bool done;
    WalkEntry* parent;
    int state;
};

// Fills in connection codes, dictionary id and category; position, length and cost are left to the
// caller. init_undefined_word_process must have run.
void newUnknown(MORPH* m, bool numeral) {
    const CONNECT_INFO& u = undf_wrds_cnnctvty[undefined_word_cat_code];
    m->lc = u.lc;
    m->rc = u.rc;
    m->sc = u.sc;
    m->dict_id = kDictUnknown;
    m->category = undefined_word_cat_code;
    if (numeral) {
        const CONNECT_INFO& n = undf_wrds_cnnctvty[undefined_suushi_cat_code];
        m->lc = n.lc;
        m->rc = n.rc;
        m->sc = n.sc;
        m->dict_id = kDictNumeral;
        m->category = undefined_suushi_cat_code;
    }
}

// Links two calls for one position: luce_add_undefined_words clears it, a registered word sets it,
// and luce_add_undef_guardians reads it, so they must run in that order for the same p.
bool found_at_position = false;

} // namespace

unsigned c_code(const unsigned char* p) {
    return unsigned(p[0]) << 8 | p[1];
}

// A code outside the table looks like a character that belongs to no set, in line with class 10
// from char_class.
uint16_t char_flags(unsigned code) {
    return code >= kFirst && code <= kLast ? dbctype[code - kFirst] : 0x0040;
}

int char_class(unsigned code) {
    return code >= kFirst && code <= kLast ? dbccc[code - kFirst] : 10;
}

// Must run before init_dbccc, which reads these flags. Entries start at 0x0040 and the calls below
// only add bits, so a plain kanji ends as 0x0041 and 一 as 0x0049.
int dbctype_table_initialize() {
    for (auto& e : dbctype)
        e = 0x0040;
    set_character_class(0x889F, 0xEAA2, 0x0001);
    set_character_class2("仝々〆", 0x0001);
    set_character_class(0x829F, 0x82F1, 0x0002);
    set_character_class2("゛゜ヽヾゝゞ", 0x0002);
    set_character_class(0x8340, 0x8396, 0x0004);
    set_character_class2("゛゜ー", 0x0004);
    set_character_class2("一二三四五六七八九十百千万億兆京垓", 0x0008);
    set_character_class2("壱弐参拾", 0x0008);
    set_character_class2("○〇◯・", 0x0008);
    set_character_class(0x8260, 0x829A, 0x0010);
    set_character_class(0x824F, 0x8258, 0x0020);
    set_character_class(0x815B, 0x815B, 0x0100);
    set_character_class2("がはにをでとへもかよねの", 0x0200);
    set_character_class2("ぁぃぅぇぉっゃゅょゎをんァィゥェォッャュョヮヲヵヶンー々゛゜", 0x0400);
    set_character_class2("…・！？）］｝】〕」』。、％／“”「『゛゜ヽヾゝゞ―　", 0x0400);
    set_character_class(0x82F0, 0x82F0, 0x0800);
    set_character_class(0x815C, 0x815C, 0x1000);
    set_character_class(0x817C, 0x817C, 0x1000);
    return 0;
}

// The order of the tests settles overlapping flags: 一 (0x0049) becomes 4, not 1, because the
// numeral test precedes the kanji test. 0x0040 is compared with the whole value, as that bit stays
// set on members of the other sets too.
int init_dbccc() {
    for (unsigned i = 0; i <= kLast - kFirst; ++i) {
        const uint16_t f = dbctype[i];
        int c = 10;
        if (f == 0x0040)
            c = 10;
        else if (f & 0x0008)
            c = 4;
        else if (f & 0x0001)
            c = 1;
        else if (f & 0x0002)
            c = 2;
        else if (f & 0x0004)
            c = 3;
        else if (f & 0x0010)
            c = 5;
        else if (f & 0x0020)
            c = 6;
        else if (f & 0x1000)
            c = 7;
        dbccc[i] = uint8_t(c);
    }
    // Set after the loop, which has put the first code in class 7 and the other two in class 10.
    // Classes 8 and 9 let a digit run take them in, and class 8 can also open one.
    dbccc[0x817C - kFirst] = 8;
    dbccc[0x8143 - kFirst] = 9;
    dbccc[0x8144 - kFirst] = 9;
    return 0;
}

// From the start state, classes 0, 7, 9 and 10 have no move, so no run begins with them.
void init_uwstt() {
    std::memset(stt, 0, sizeof(stt));
    auto to = [](int s, int cls, int next) { stt[s][cls + 1] = next; };
    // 1: start
    to(1, 1, 2);
    to(1, 2, 3);
    to(1, 3, 4);
    to(1, 4, 5);
    to(1, 5, 7);
    to(1, 6, 9);
    to(1, 8, 9);
    // 2 kanji, 3 hiragana, 4 katakana runs
    to(2, 1, 2);
    // A kanji run takes in kanji numerals, while a numeral run (state 5) ends at an ordinary
    // kanji.
    to(2, 4, 2);
    // Runs in states 2 to 4 may end after any edge, so their prefixes are offered as words too.
    // They need no ended state: another class simply has no move.
    stt[2][13] = 1;
    to(3, 2, 3);
    stt[3][13] = 1;
    to(4, 3, 4);
    stt[4][13] = 1;
    // 5 kanji numeral run, 6 ended
    for (int c = 0; c <= 10; ++c)
        to(5, c, c == 4 ? 5 : 6);
    // States 5, 7 and 9 give a word only once the run is over. A class that does not fit moves to
    // the ended state, and column 12 names that same state for the end of the lattice or a cut.
    stt[5][12] = 6;
    stt[5][14] = 1;
    stt[6][13] = 2;
    stt[6][14] = 1;
    // 7 alphanumeric run, 8 ended
    for (int c = 0; c <= 10; ++c)
        to(7, c, (c >= 5 && c <= 8) ? 7 : 8);
    stt[7][12] = 8;
    stt[8][13] = 2;
    // 9 digit run, 10 ended
    for (int c = 0; c <= 10; ++c)
        to(9, c, (c >= 6 && c <= 9) ? 9 : 10);
    // Classes 6 to 9 keep this run going, so １２，３４ stays in state 9 up to its last digit.
    stt[9][12] = 10;
    stt[9][14] = 1;
    stt[10][13] = 2;
    stt[10][14] = 1;
}

// Needs the profile and the "pos" symbol table. The codes are range-checked because they index
// undf_wrds_cnnctvty. A failure returns 1 and may leave some settings already changed.
int init_undefined_word_process() {
    std::memset(undf_wrds_cnnctvty, 0, sizeof(undf_wrds_cnnctvty));
    const char* numCode = get_field_value("未登録数詞コード");
    if (!numCode) {
        warning("init_undefined_word_process: 未登録数詞の品詞コードが指定されていません");
        return 1;
    }
    int32_t v = 0;
    if (symbol_table_find_key("pos", numCode, &v) || v < 0 || v >= kPosRows) {
        warning("init_undefined_word_process: %s: 未登録数詞の品詞のコードが見つかりません", numCode);
        return 1;
    }
    undefined_suushi_cat_code = v;
    const char* wordCode = get_field_value("未登録語コード");
    if (!wordCode) {
        warning("init_undefined_word_process: 未登録語の品詞コードが指定されていません");
        return 1;
    }
    if (symbol_table_find_key("pos", wordCode, &v) || v < 0 || v >= kPosRows) {
        warning("init_undefined_word_process: %s: 未登録語の品詞のコードが見つかりません", wordCode);
        return 1;
    }
    undefined_word_cat_code = v;
    const char* wordInfo = get_field_value("未登録語接続情報");
    CONNECT_INFO* c = wordInfo ? str2connect_info(wordInfo) : nullptr;
    if (!c) {
        warning("init_undefined_word_process: 未登録語の接続情報が指定されていません");
        return 1;
    }
    undf_wrds_cnnctvty[undefined_word_cat_code] = *c;
    const char* numInfo = get_field_value("未登録数詞接続情報");
    c = numInfo ? str2connect_info(numInfo) : nullptr;
    if (!c) {
        warning("init_undefined_word_process: 未登録数詞の接続情報が指定されていません");
        return 1;
    }
    // Written last, so if both categories share one code, the numeral's connection info holds for
    // both.
    undf_wrds_cnnctvty[undefined_suushi_cat_code] = *c;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Costs.

int32_t morph_eval_mcost_of_undefined_word(const MORPH* m, const unsigned char* text, int position) {
    // position counts from 1 and length is the character count less one: position 4 with length 2
    // means three characters from byte 6. The limits are in bytes, hence L. The first test that
    // matches decides the cost.
    const OzneParameters& p = ozne_parameters;
    const unsigned char* first = text + 2 * (position - 1);
    const int n = m->length + 1;
    const int L = 2 * n;
    const uint16_t F = char_flags(c_code(first));
    const uint16_t Z = char_flags(c_code(first + 2 * (n - 1)));
    if (F & 0x0002) {
        const bool head = (F & 0x0200) || (n >= 2 && std::memcmp(first, "から", 4) == 0);
        const bool tail = Z & 0x0200;
        if (head && tail) return p.hiragana_both_ends_cost;
        if (head || tail) return p.hiragana_one_end_cost;
    }
    // Hiragana words with neither end marked reach this test as well. Katakana has its own limit
    // below, and words starting with a letter or digit get undef_cost at any length.
    if (!(F & (0x0004 | 0x0010 | 0x0020)) && L >= p.long_undef_length) return p.long_undef_cost;
    if (F & 0x0004) {
        // The cost rises by one per byte past the limit: with a limit of 10, seven characters give
        // L = 14 and long_katakana_undef_cost + 4.
        if (L >= p.long_katakana_undef_length)
            return L + p.long_katakana_undef_cost - p.long_katakana_undef_length;
        if (n == 1) return p.one_char_katakana_undef_cost;
    }
    return p.undef_cost;
}

namespace {

// The first and last codes of a lattice word (0 when it has none).
void wordEnds(const LATTICE_WORD* w, unsigned* first, unsigned* last) {
    *first = *last = 0;
    // Edges without codes are stepped over, from the front for the first code and from the back
    // for the last.
    for (int i = 0; i < w->edge_count && !*first; ++i)
        if (luce_dn_get_codelen(w->edges[i]) > 0) *first = luce_dn_get_code(w->edges[i])[0];
    for (int i = w->edge_count - 1; i >= 0 && !*last; --i) {
        const int n = luce_dn_get_codelen(w->edges[i]);
        if (n > 0) *last = luce_dn_get_code(w->edges[i])[n - 1];
    }
}

} // namespace

// Lattice counterpart of the function above, measuring the word's edges instead of a text. A
// missing word or one without characters costs 0.
int32_t luce_morph_eval_mcost_of_undefined_word(const MORPH* m) {
    const OzneParameters& p = ozne_parameters;
    const LATTICE_WORD* w = m->word;
    const int n = w ? w->char_count : 0;
    if (n == 0) return 0;
    const int L = 2 * n;
    unsigned first = 0, last = 0;
    wordEnds(w, &first, &last);
    const uint16_t F = char_flags(first), Z = char_flags(last);
    if (F & 0x0002) {
        const bool head = F & 0x0200, tail = Z & 0x0200;
        if (head && tail) return p.hiragana_both_ends_cost;
        if (head || tail) return p.hiragana_one_end_cost;
    }
    if (F & 0x0004) {
        if (L >= p.long_katakana_undef_length)
            return L + p.long_katakana_undef_cost - p.long_katakana_undef_length;
        if (n == 1) return p.one_char_katakana_undef_cost;
        return p.undef_cost;
    }
    if (F & (0x0010 | 0x0020)) return p.undef_cost;
    if (L < p.long_undef_length) return p.undef_cost;
    // Here, unlike in string mode, the cost grows with length: with a long_undef_length of 8, six
    // characters give L = 12 and add 4 * long_undef_factor.
    return (L - p.long_undef_length) * p.long_undef_factor + p.long_undef_cost;
}

// Looks at the last edge that has characters and returns 0 if its first code is one of the three
// below. Everything else gives 1, including a missing word or one of empty edges only.
int chck_num(const MORPH* m) {
    const LATTICE_WORD* w = m->word;
    if (!w) return 1;
    for (int i = w->edge_count - 1; i >= 0; --i) {
        if (luce_dn_get_codelen(w->edges[i]) == 0) continue;
        const unsigned c = luce_dn_get_code(w->edges[i])[0];
        return (c == 0x8143 || c == 0x817B || c == 0x817C) ? 0 : 1;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// String mode.

int add_undefined_words(const unsigned char* text, int p, int last) {
    // last is exclusive, so n characters remain from p. The loop tries prefixes of growing length,
    // where j is the length less one and also the second index of the cyk table; a prefix gets a
    // word only if its cell is empty.
    const unsigned char* at = text + 2 * (p - 1);
    const uint16_t F = char_flags(c_code(at));
    const uint16_t P = p > 1 ? char_flags(c_code(at - 2)) : 0x0040;
    const int n = last - p;
    const int weight = ozne_parameters.morpheme_weight;
    if (!(F & 0x0400) && p < last) {
        int counted = 0;
        for (int j = 0;; ++j) {
            const uint16_t C = char_flags(c_code(at + 2 * j));
            const uint16_t N = j + 1 < n ? char_flags(c_code(at + 2 * (j + 1))) : 0x0040;
            if (C & 0x0800) {
                if (cyk_table_get(p, j)) ++counted;
                break;
            }
            if (!cyk_table_get(p, j)) {
                // Letter runs are taken whole: no word starts on a letter that follows a letter,
                // and none is added while letters or digits go on. For ＡＢＣ from its first letter
                // only j = 2 gives a word.
                const bool skip = ((P & 0x0010) && (F & 0x0010)) ||
                                  ((F & 0x0010) && !(F & 0x0008) && (C & 0x0030) && (N & 0x0030));
                if (!skip) {
                    // A long vowel mark after a dictionary word extends that word: the first
                    // morpheme of the cell one character shorter is copied with the new length and
                    // keeps its dictionary id, codes and cost.
                    CONS* prev = j >= 2 ? cyk_table_get(p, j - 1) : nullptr;
                    const MORPH* pm = prev ? static_cast<const MORPH*>(prev->value) : nullptr;
                    if ((C & 0x0104) == 0x0104 && j >= 2 && pm && pm->dict_id != kDictUnknown) {
                        MORPH* m = new_morph();
                        if (!m) return 1;
                        // Set aside because the struct copy would replace the new morpheme's own
                        // buffer with the one of pm, and both would then write to the same paths.
                        LEFT_PATH* lp = m->left_path;
                        const int cap = m->left_capacity;
                        *m = *pm;
                        m->left_path = lp;
                        m->left_capacity = cap;
                        m->left_count = 0;
                        m->accumulated = 0x7FFFFFFF;
                        m->length = j;
                        if (cyk_table_append_checking_max_y(p, j, m)) return 1;
                    } else {
                        MORPH* m = new_morph();
                        if (!m) return 1;
                        // The first and current characters must share the kanji numeral flag or
                        // the digit flag. Numerals are priced as defined words although they are
                        // made here.
                        const bool numeral = (F & C & 0x0008) || (F & C & 0x0020);
                        newUnknown(m, numeral);
                        m->position = p;
                        m->length = j;
                        m->cost = (numeral ? morph_eval_mcost_of_defined_word(m, text, p)
                                           : morph_eval_mcost_of_undefined_word(m, text, p)) *
                                  weight;
                        if (cyk_table_append_checking_max_y(p, j, m)) return 1;
                    }
                }
            }
            // Skipped prefixes count too, so a position inside a letter run returns without a word
            // added here and does not fall through to the one-character word below.
            ++counted;
            if (j + 1 >= n) break;
            bool together = (C & 0x007F) == (N & 0x007F) || ((C & 0x0008) && (N & 0x0008)) ||
                            ((C & 0x0001) && (N & 0x0001)) || ((C & 0x0030) && (N & (0x0030 | 0x1000))) ||
                            ((C & 0x1000) && (N & 0x0030));
            // A run that opens with a digit or a kanji numeral takes in nothing else. 人 (0x0041)
            // followed by 一 (0x0049) goes on through the shared 0x0001, but 一 followed by 人 stops.
            if ((F & 0x0020) && !(N & 0x0020)) together = false;
            if ((F & 0x0008) && !(N & 0x0008)) together = false;
            if (!together) break;
        }
        if (counted) return 0;
    }
    // Reached when the first character may not open a run. If no word of any length starts at p, a
    // one-character unknown word is added so that the analysis can get past this position.
    if (cyk_table_get(p, 0)) return 0;
    for (int y = 1; y <= cyk_table_max_y(); ++y)
        if (p + y < cyk_table_order() && cyk_table_get(p, y)) return 0;
    MORPH* m = new_morph();
    if (!m) return 1;
    newUnknown(m, false);
    m->position = p;
    m->length = 0;
    m->cost = morph_eval_mcost_of_undefined_word(m, text, p) * weight;
    return cyk_table_append_checking_max_y(p, 0, m);
}

// ---------------------------------------------------------------------------------------------
// Lattice mode.

int luce_init_for_parse(LUCE* l) {
    if (!l || !l->node_count) return kLuceBadArgument;
    int rc = luce_linearize(l);
    if (rc) return rc;
    const size_t nodes = l->node_count;
    l->trail = static_cast<unsigned char*>(luce_memalloc(40 * (size_t(l->edge_count) + 1)));
    // One 16-bit mask per node, indexed by node->index: a bit per state in the first two, a bit
    // per character class in ccbit.
    l->state1 = static_cast<uint16_t*>(luce_memalloc(sizeof(uint16_t) * nodes));
    l->state2 = static_cast<uint16_t*>(luce_memalloc(sizeof(uint16_t) * nodes));
    l->ccbit = static_cast<uint16_t*>(luce_memalloc(sizeof(uint16_t) * nodes));
    if (!l->trail || !l->state1 || !l->state2 || !l->ccbit) return kLuceNoMemory;
    std::memset(l->state1, 0, sizeof(uint16_t) * nodes);
    std::memset(l->state2, 0, sizeof(uint16_t) * nodes);
    // Must be zero before luce_calc_ccbit, which only ORs bits in.
    std::memset(l->ccbit, 0, sizeof(uint16_t) * nodes);
    luce_calc_ccbit(l);
    return 0;
}

// Collects for each node the classes of the characters leading into it, which
// luce_add_undefined_words uses to tell whether a run may start there. It relies on l->order being
// topological: an edge without codes passes on its source's mask, which has to be complete by
// then.
void luce_calc_ccbit(LUCE* l) {
    const int n = l->node_count;
    if (n <= 0 || !l->order) return;
    // Nothing precedes the first node, so all bits are set and any run may start there.
    l->ccbit[l->order[0]->index] = 0xFFFF;
    for (int t = 0; t < n; ++t) {
        LCNODE* node = l->order[t];
        if (!node) continue;
        for (DNODE* d = node->first; d; d = d->next) {
            const int k = luce_dn_get_codelen(d);
            uint16_t bits = 0;
            if (k == 0) {
                bits = l->ccbit[node->index];
            } else {
                const uint16_t* codes = luce_dn_get_code(d);
                const int c0 = char_class(codes[0]);
                bool same = true;
                for (int i = 1; i < k; ++i)
                    same = same && char_class(codes[i]) == c0;
                // An edge of two digits gives 1 << 6; one of mixed classes gives the bit of class
                // 10.
                bits = same ? uint16_t(1u << c0) : uint16_t(0x400);
            }
            l->ccbit[d->target->index] |= bits;
        }
    }
}

namespace {

// The word of the chain of edges that ends with `entry`, registered at (p, end - p).
void luce_register_undefined_word(int p, int kind, WalkEntry* entry, int state) {
    // The parent links lead from the last edge back to the first; c counts characters and k edges.
    int c = 0, k = 0;
    for (WalkEntry* e = entry; e; e = e->parent) {
        c += luce_dn_get_codelen(e->edge);
        ++k;
    }
    if (c >= 64) return;
    if (kind == 1 && c == 1) return;
    const int end = entry->edge->target->topo;
    const int y = end - p;
    if (y < 0 || p + y >= cyk_table_order()) return;
    const OzneParameters& prm = ozne_parameters;
    bool checked = false;
    // Hiragana runs are judged by size in bytes. With free_hiragana_length 4 and
    // max_hiragana_length 12, two characters skip the duplicate check, seven are dropped, and
    // sizes between go through the check below.
    if (kind == 0 && state == 3) {
        if (2 * c <= prm.free_hiragana_length)
            checked = true;
        else if (2 * c > prm.max_hiragana_length)
            return;
    }
    if (kind == 0 && !checked) {
        CONS* at = cyk_table_get(p, y);
        // With undef_check 0 any word already in the cell wins. With 1 only a word through the
        // same nodes does, so words along other paths between the same ends can coexist. Numerals
        // are not checked.
        if (prm.undef_check == 0 && at) return;
        if (prm.undef_check == 1) {
            for (CONS* q = at; q; q = q->next) {
                const MORPH* m = static_cast<const MORPH*>(q->value);
                const LATTICE_WORD* w = m->word;
                if (!w) continue;
                // Words in this cell share start and end, so two single edges need no comparison
                // of nodes.
                if (w->edge_count == 1 && k == 1) return;
                if (w->edge_count == k) {
                    bool same = true;
                    int i = k - 1;
                    for (WalkEntry* e = entry; e && same; e = e->parent, --i)
                        same = w->edges[i]->target == e->edge->target;
                    if (same) return;
                }
            }
        }
    }
    MORPH* m = new_morph();
    if (!m) return;
    auto* w = static_cast<LATTICE_WORD*>(memalloc(sizeof(LATTICE_WORD)));
    auto** edges = static_cast<DNODE**>(memalloc(sizeof(DNODE*) * size_t(k)));
    if (!w || !edges) return;
    int i = k - 1;
    int32_t recog = 0;
    for (WalkEntry* e = entry; e; e = e->parent, --i) {
        edges[i] = e->edge;
        recog += luce_dn_get_cost(e->edge);
    }
    *w = {edges, uint16_t(end), uint16_t(k), uint16_t(c), recog, nullptr, 0};
    newUnknown(m, kind == 1);
    m->word = w;
    m->position = p;
    m->length = y;
    const int32_t base =
        kind == 1 ? luce_morph_eval_mcost_of_defined_word(m, p) : luce_morph_eval_mcost_of_undefined_word(m);
    // The recognition cost summed over the edges has its own weight, apart from the morpheme cost.
    m->cost = base * prm.morpheme_weight + prm.recog_weight * recog;
    if (cyk_table_append_checking_max_y(p, y, m)) return;
    found_at_position = true;
}

} // namespace

int luce_add_undefined_words(LUCE* l, int p, int) {
    // Walks depth-first over the edges leaving the node of p and runs their characters through
    // stt, registering a word wherever the state allows one.
    found_at_position = false;
    LCNODE* start = l->order[p - 1];
    if (!start) return 0;
    const int nodes = l->node_count;
    std::memset(l->state1, 0, sizeof(uint16_t) * size_t(nodes));
    std::memset(l->state2, 0, sizeof(uint16_t) * size_t(nodes));
    // The walk's entries come from the analysis region; each (end node, state) is expanded once.
    std::vector<WalkEntry*> stack;
    bool exhausted = false;
    // Edges are pushed in reverse so that the first is taken first. The order matters: since a
    // node and state are expanded once, the first path to reach them supplies the word.
    auto push = [&](LCNODE* node, WalkEntry* parent, int state) {
        std::vector<DNODE*> list;
        for (DNODE* d = node->first; d; d = d->next)
            list.push_back(d);
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            auto* e = static_cast<WalkEntry*>(memalloc(sizeof(WalkEntry)));
            if (!e) {
                exhausted = true;
                return;
            }
            *e = {*it, false, parent, state};
            stack.push_back(e);
        }
    };
    auto endState = [](int e) { return stt[e][12]; };
    // Registers the word that was complete before this edge, using the chain up to the parent.
    // Several following edges can end the same run, and the bit in state2 keeps it from being
    // added again.
    auto registerAtParent = [&](WalkEntry* entry, int state) {
        if (!entry->parent) return;
        LCNODE* endNode = entry->parent->edge->target;
        if (l->state2[endNode->index] & (1u << state)) return;
        l->state2[endNode->index] |= uint16_t(1u << state);
        luce_register_undefined_word(p, stt[state][14], entry->parent, state);
        // The class 10 bit lets a later run of the same class start at this node, where the
        // present one was cut.
        l->ccbit[endNode->index] |= 0x400;
    };
    // Total of characters read on edges past the start state, over the whole walk; it is not given
    // back when the walk returns to a shorter path.
    int budget = 0;
    push(start, nullptr, 1);
    while (!stack.empty() && !exhausted) {
        WalkEntry* entry = stack.back();
        if (entry->done) {
            stack.pop_back();
            continue;
        }
        entry->done = true;
        const int d = entry->state;
        int e = d;
        const int n = luce_dn_get_codelen(entry->edge);
        const uint16_t* codes = luce_dn_get_code(entry->edge);
        if (d != 1) budget += n;
        bool stop = false;
        for (int i = 0; i < n && !stop; ++i) {
            const uint16_t F = char_flags(codes[i]);
            const int cls = char_class(codes[i]);
            if (e != 1) {
                // The character marked 0x0800 or a spent budget closes the run. States 2 to 4 have
                // no ended state, and their words have been registered edge by edge already.
                if ((F & 0x0800) || budget >= 30) {
                    const int es = endState(e);
                    if (d != 1 && es && stt[es][13] == 2) registerAtParent(entry, es);
                    stop = true;
                    break;
                }
            } else if (F & 0x0400) {
                stop = true;
                break;
            }
            const int ne = stt[e][cls + 1];
            if (ne == 0) {
                stop = true;
                break;
            }
            // This character no longer belongs to the run, so the word ends with the previous
            // edge. If the run began within this very edge there is no such word, and the edge is
            // given up.
            if (stt[ne][13] == 2) {
                if (d != 1) registerAtParent(entry, ne);
                stop = true;
                break;
            }
            // States 5, 7 and 9 must not start in the middle of a run. For a digit reached only by
            // digits the mask is 0x40; without the digit's own bit nothing remains, so the edge is
            // dropped.
            if (stt[ne][13] == 0 && i == 0 && d == 1 && !(l->ccbit[start->index] & ~(1u << cls) & 0x7FF)) {
                stop = true;
                break;
            }
            e = ne;
        }
        if (stop) continue;
        LCNODE* endNode = entry->edge->target;
        if (l->state1[endNode->index] & (1u << e)) continue;
        l->state1[endNode->index] |= uint16_t(1u << e);
        if (stt[e][13] == 1) luce_register_undefined_word(p, stt[e][14], entry, e);
        if (!endNode->first) {
            // No character follows to close the run, so column 12 supplies the ended state, and
            // the word includes this edge.
            const int es = endState(e);
            if (es && stt[es][13] == 2) luce_register_undefined_word(p, stt[es][14], entry, es);
            continue;
        }
        push(endNode, entry, e);
    }
    // Words the region had no room for are dropped; the one-edge guards still close the lattice.
    return 0;
}

int luce_add_undef_guardians(LUCE* l, int p, int) {
    // Adds, if needed, an unknown word over the first edge so that some word leaves this node. It
    // judges by the cells filled so far, so the other words at p must be in the table already.
    LCNODE* start = l->order[p - 1];
    if (!start || !start->first) return 0;
    DNODE* first = start->first;
    bool need;
    // With 1 the guard is left out only if such a one-edge unknown word exists and the walk
    // registered something at p. With other values any word starting at p is enough.
    if (ozne_parameters.one_char_undef == 1) {
        bool spans = false;
        const int y = first->target->topo - p;
        for (CONS* q = y >= 0 ? cyk_table_get(p, y) : nullptr; q; q = q->next) {
            const MORPH* m = static_cast<const MORPH*>(q->value);
            if (m->dict_id == kDictUnknown && m->word && m->word->edge_count == 1 &&
                m->word->edges[0] == first)
                spans = true;
        }
        need = !(spans && found_at_position);
    } else {
        bool any = false;
        for (int y = 0; y <= cyk_table_max_y() && !any; ++y)
            if (p + y < cyk_table_order() && cyk_table_get(p, y)) any = true;
        need = !any;
    }
    if (!need) return 0;
    const int y = first->target->topo - p;
    if (y < 0 || p + y >= cyk_table_order()) return 0;
    MORPH* m = new_morph();
    auto* w = static_cast<LATTICE_WORD*>(memalloc(sizeof(LATTICE_WORD)));
    auto** edges = static_cast<DNODE**>(memalloc(sizeof(DNODE*)));
    if (!m || !w || !edges) return 1;
    edges[0] = first;
    *w = {
        edges, first->target->topo, 1, uint16_t(luce_dn_get_codelen(first)), luce_dn_get_cost(first), nullptr,
        0};
    newUnknown(m, false);
    m->word = w;
    m->position = p;
    m->length = y;
    m->cost = luce_morph_eval_mcost_of_undefined_word(m) * ozne_parameters.morpheme_weight +
              ozne_parameters.recog_weight * w->recog_cost;
    return cyk_table_append_checking_max_y(p, y, m);
}

// ---------------------------------------------------------------------------------------------
// Sentence begin and end.

void reset_bos_and_eos() {
    // Makes the next cyk_table_append_bos_and_eos take the connection info from the profile again.
    bosEosRead = false;
}

int cyk_table_append_bos_and_eos(int first, int last) {
    // The flag is set only after both strings have parsed, so a failed attempt is repeated on the
    // next call.
    if (!bosEosRead) {
        const char* b = get_field_value("文頭接続情報");
        CONNECT_INFO* c = b ? str2connect_info(b) : nullptr;
        if (!c) {
            warning("cyk_table_append_bos_and_eos: 仮想形態素文頭が設定できません");
            return 1;
        }
        morph_bos = {};
        morph_bos.lc = c->lc;
        morph_bos.rc = c->rc;
        morph_bos.sc = c->sc;
        const char* e = get_field_value("文末接続情報");
        c = e ? str2connect_info(e) : nullptr;
        if (!c) {
            warning("cyk_table_append_bos_and_eos: 仮想形態素文末が設定できません");
            return 1;
        }
        morph_eos = {};
        morph_eos.lc = c->lc;
        morph_eos.rc = c->rc;
        morph_eos.sc = c->sc;
        lowrecord_bos = {};
        lowrecord_eos = {};
        // An empty lattice word lets code that reads m->word find zero edges instead of null.
        morph_bos.word = &lowrecord_bos;
        morph_eos.word = &lowrecord_eos;
        bosEosRead = true;
    }
    const int cap = ozne_parameters.multiple_solutions ? 8 : 1;
    MORPH* both[2] = {&morph_bos, &morph_eos};
    const int at[2] = {first, last};
    for (int i = 0; i < 2; ++i) {
        MORPH* m = both[i];
        m->cost = 0;
        // Paths start from 0 at the sentence begin. The loop gives both morphemes this value, so
        // the one for the sentence end is replaced afterwards.
        m->accumulated = 0;
        m->length = 0;
        m->dict_id = kDictSpecial;
        m->category = 0;
        m->position = at[i];
        m->left_count = 0;
        m->left_capacity = cap;
        // The two morphemes are static, but this buffer comes from the analysis region and is
        // therefore taken anew on each call.
        m->left_path = static_cast<LEFT_PATH*>(memalloc(sizeof(LEFT_PATH) * size_t(cap)));
        if (!m->left_path) {
            warning(i ? "cyk_table_append_bos_and_eos: 仮想形態素文末用left_path[]が確保できません"
                      : "cyk_table_append_bos_and_eos: 仮想形態素文頭用left_path[]が確保できません");
            return 1;
        }
    }
    // The sentence end is connected like any morpheme; its accumulated cost starts unreached.
    morph_eos.accumulated = 0x7FFFFFFF;
    if (cyk_table_append(first, 0, &morph_bos)) return 1;
    return cyk_table_append(last, 0, &morph_eos);
}

} // namespace glyphread::morph
