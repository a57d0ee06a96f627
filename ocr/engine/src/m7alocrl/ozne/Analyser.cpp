// The morpheme lattice of a text or recognition lattice, its best path and the n-best search. The
// literals of this unit are compiled to Shift-JIS.
#include "m7alocrl/ozne/Analyser.h"

#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/Tables.h"
#include "m7alocrl/ozne/Warning.h"

#include "glyphread/Memory.h"

#include <climits>
#include <cstring>

namespace glyphread::morph {

// Cost of the cheapest path of the latest analysis that reached an ending; an analysis that finds
// no path leaves the old value in place.
int32_t g_minimum_accumulated_cost = 0;
// Offset, in internal characters, at which the current pass of parse_buffer starts.
int parsed_x_pos = 0;

namespace {

// CYK table: order x (order + 1) / 2 list heads; row x has order - x columns.
CONS** cyk_table_body_p = nullptr;
// Capacities count entries, not bytes, and only grow until cyk_table_free. Row 0 is special: its
// column i lists the connected morphemes that end at position i. Row p from 1 up lists the
// morphemes that start at p, with the column being their length minus one.
size_t cyk_body_capacity = 0;
int* cyk_table_access_vector = nullptr;
int cyk_access_capacity = 0;
int cyk_order = 0;
// Largest column filled through cyk_table_append_checking_max_y. It limits how far back
// make_morph_lattice_aux looks for starts, so a longer morpheme added with plain cyk_table_append
// could be missed.
int cyk_max_y = 0;

// Internal text.
unsigned char* internal_buffer = nullptr;
size_t internal_capacity = 0;
// One pointer into the caller's text for each internal character, plus one for the end of the
// text.
const unsigned char** real_pos = nullptr;
size_t real_pos_capacity = 0;

// The n-best search.
struct A_NODE {
    A_NODE* next;
    MORPH* morph;
    // The search runs from the end of the sentence to its start, so the parent is the morpheme to
    // the right.
    A_NODE* parent;
    // Cost of everything to the right of this morpheme, including the connection to it but not its
    // own cost, which is already in morph->accumulated.
    int32_t g;
    // Which left_path entry of the parent's morpheme led here.
    int32_t index;
};
// Open nodes, sorted by g plus accumulated cost, cheapest first.
A_NODE* A_OPEN = nullptr;
bool nbestValid = false;

// Filled from the last morpheme to the first, so popping gives reading order.
CONS* morph_stack = nullptr;

int32_t addChecked(int64_t a, bool* overflow) {
    // 0x7FFFFFFF itself counts as overflow, because new_morph uses it for a morpheme that has no
    // path yet. The flag is only ever set here, so the caller must clear it first.
    if (a > 0x7FFFFFFE || a < INT32_MIN) {
        *overflow = true;
        return 0x7FFFFFFF;
    }
    return int32_t(a);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CYK table.

int cyk_table_initialize(int order) {
    if (order < 1) return 1;
    const size_t heads = size_t(order) * size_t(order + 1) / 2;
    // The old contents needn't survive growth, since all heads in use are cleared below. On
    // failure the old block and its capacity stay valid.
    if (heads > cyk_body_capacity) {
        auto* b = static_cast<CONS**>(GR_REALLOC(cyk_table_body_p, heads * sizeof(CONS*)));
        if (!b) {
            warning(cyk_table_body_p ? "cyk_table_initialize: CYK表のためのメモリを拡大できません"
                                     : "cyk_table_initialize: CYK表のためのメモリが確保できません");
            return 1;
        }
        cyk_table_body_p = b;
        cyk_body_capacity = heads;
    }
    // At least 2048 rows are reserved, so shorter texts never have to enlarge this vector again.
    const int rows = order < 2048 ? 2048 : order;
    if (rows > cyk_access_capacity) {
        auto* v = static_cast<int*>(GR_REALLOC(cyk_table_access_vector, size_t(rows) * sizeof(int)));
        if (!v) {
            warning("cyk_table_access_vector_initialize: CYK表のアクセスベクタのメモリが\n"
                    "cyk_table_access_vector_initialize: 確保できません");
            return 1;
        }
        cyk_table_access_vector = v;
        cyk_access_capacity = rows;
    }
    // Row x holds order - x columns. For order 4 the rows start at 0, 4, 7 and 9, and the table
    // has 10 heads.
    int at = 0;
    for (int x = 0; x < order; ++x) {
        cyk_table_access_vector[x] = at;
        at += order - x;
    }
    // Only the heads that this order uses are cleared, which also drops the lists of the previous
    // analysis.
    std::memset(cyk_table_body_p, 0, heads * sizeof(CONS*));
    cyk_order = order;
    cyk_max_y = 0;
    return 0;
}

void cyk_table_free() {
    GR_FREE(cyk_table_body_p);
    GR_FREE(cyk_table_access_vector);
    cyk_table_body_p = nullptr;
    cyk_table_access_vector = nullptr;
    cyk_body_capacity = 0;
    cyk_access_capacity = 0;
    cyk_order = 0;
    cyk_max_y = 0;
}

int cyk_table_order() {
    return cyk_order;
}

int cyk_table_max_y() {
    return cyk_max_y;
}

CONS* cyk_table_get(int row, int column) {
    // Outside the triangle the answer is the same as for an empty cell, so callers can't tell the
    // two apart.
    if (row < 0 || row >= cyk_order || column < 0 || column >= cyk_order - row) return nullptr;
    return cyk_table_body_p[cyk_table_access_vector[row] + column];
}

// Cells come from memalloc and are not freed one by one; both analyses call memfreeall before they
// build new ones.
CONS* cons(void* value, CONS* next) {
    auto* c = static_cast<CONS*>(memalloc(sizeof(CONS)));
    if (!c) {
        warning("cons: cons セルが確保できません");
        return nullptr;
    }
    c->value = value;
    c->next = next;
    return c;
}

int cyk_table_append(int row, int column, void* value) {
    if (row < 0 || row >= cyk_order || column < 0 || column >= cyk_order - row) return 1;
    CONS*& head = cyk_table_body_p[cyk_table_access_vector[row] + column];
    // New values go to the front, so a list runs from the latest to the earliest. That order
    // decides which of several equal candidates is met first.
    CONS* c = cons(value, head);
    if (!c) return 1;
    head = c;
    return 0;
}

int cyk_table_append_checking_max_y(int row, int column, void* value) {
    if (cyk_table_append(row, column, value)) return 1;
    if (column > cyk_max_y) cyk_max_y = column;
    return 0;
}

MORPH* new_morph() {
    auto* m = static_cast<MORPH*>(memalloc(sizeof(MORPH)));
    if (!m) {
        warning("new_morph: 形態素構造体が確保できません");
        return nullptr;
    }
    // Zeroing leaves left_count at 0, which the path walks read as the start of a sentence, and
    // word at null, which marks a morpheme without a lattice word.
    std::memset(m, 0, sizeof(MORPH));
    m->accumulated = 0x7FFFFFFF;
    // With a single solution only the best left neighbour is kept, in slot 0. Otherwise eight
    // slots are a starting size that make_morph_lattice_aux doubles when they are full.
    m->left_capacity = ozne_parameters.multiple_solutions ? 8 : 1;
    m->left_path = static_cast<LEFT_PATH*>(memalloc(sizeof(LEFT_PATH) * size_t(m->left_capacity)));
    if (!m->left_path) {
        warning("new_morph: 形態素構造体用left_path[]が確保できません");
        return nullptr;
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Costs.

namespace {

// The connection cost of two morphemes whose pair cost is known.
int32_t connectingCost(const MORPH* left, const MORPH* right, int32_t pair) {
    const OzneParameters& p = ozne_parameters;
    // The right-hand morpheme alone decides between the content and the function cost; a category
    // outside the table counts as function.
    const bool content =
        right->category >= 0 && right->category < kPosRows && pos_tbl[right->category].content;
    int64_t c = content ? p.content_connect_cost : p.function_connect_cost;
    if (left->dict_id == kDictUnknown || right->dict_id == kDictUnknown) c += p.undef_connect_cost;
    c += pair;
    // The character pair cost applies only between two one-character lattice words, neither of
    // them from kDictSpecial. A morpheme without a lattice word never gets it.
    if (left->word && right->word && left->word->char_count == 1 && right->word->char_count == 1 &&
        left->dict_id != kDictSpecial && right->dict_id != kDictSpecial)
        c += ict_pair_cost(left->rc, left->sc, right->lc);
    // The weight scales the whole sum, including the pair cost. The product is formed in 64 bits
    // and then clamped to the 32-bit range.
    c *= p.connect_weight;
    if (c > INT32_MAX) return INT32_MAX;
    if (c < INT32_MIN) return INT32_MIN;
    return int32_t(c);
}

} // namespace

int32_t eval_connecting_cost(const MORPH* left, const MORPH* right) {
    // Looks up the pair cost itself. The lattice pass calls connectingCost directly, as it already
    // has the pair cost from its connectability test.
    return connectingCost(left, right, connect_pair_cost(left->rc, left->sc, right->lc));
}

namespace {

int32_t definedCost(const MORPH* m, int chars, unsigned firstCode, int position) {
    const OzneParameters& p = ozne_parameters;
    const POS_ENTRY* row = m->category >= 0 && m->category < kPosRows ? &pos_tbl[m->category] : nullptr;
    const int internal = row ? row->internal : 0;
    int32_t c = 0;
    if (chars == 1) {
        // The character flags come before the part of speech, so a single character with either
        // flag gets the alpha cost even when it is a noun.
        if (char_flags(firstCode) & (0x0010 | 0x0004)) {
            c = p.one_char_alpha_cost;
        } else {
            switch (internal) {
            case 1:
                c = p.one_char_noun_cost;
                break;
            case 2:
                c = p.one_char_proper_cost;
                break;
            case 8:
                c = p.one_char_nadj_cost;
                break;
            case 14:
                c = p.one_char_adj_prefix_cost;
                break;
            case 16:
                c = p.one_char_rnt_prefix_cost;
                break;
            case 19:
                c = p.one_char_suffix_cost;
                break;
            case 21:
                c = p.one_char_counter_cost;
                break;
            default:
                c = 0;
            }
        }
    } else if (2 * chars >= p.long_word_length) {
        // Length is measured in bytes of two-byte characters, and the cost grows by 2 with each
        // further character. With long_word_length 10 and long_word_cost 3, six characters cost 12
        // + 3 - 10 = 5.
        c = 2 * chars + p.long_word_cost - p.long_word_length;
    }
    // Added on top of the length cost, and only for a morpheme at position 1, the first character
    // of the current pass.
    if (position == 1 && (internal == 20 || internal == 31 || (row && row->sentence_initial)))
        c += p.sentence_initial_cost;
    return c;
}

} // namespace

int32_t morph_eval_mcost_of_defined_word(const MORPH* m, const unsigned char* text, int position) {
    // Positions count from 1 and length is the character count minus one, hence the two
    // corrections.
    return definedCost(m, m->length + 1, c_code(text + 2 * (position - 1)), position);
}

int32_t luce_morph_eval_mcost_of_defined_word(const MORPH* m, int position) {
    unsigned first = 0;
    const LATTICE_WORD* w = m->word;
    // Edges may carry no codes, so the first one with a code supplies the character. If there is
    // none, first stays 0.
    for (int i = 0; w && i < w->edge_count && !first; ++i)
        if (luce_dn_get_codelen(w->edges[i]) > 0) first = luce_dn_get_code(w->edges[i])[0];
    return definedCost(m, w ? w->char_count : 0, first, position);
}

// ---------------------------------------------------------------------------------------------
// Text conversion.

namespace {

// Full-width forms of the ASCII codes (Shift-JIS).
unsigned ascii2z(unsigned char c) {
    static const char* const printable = "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？"
                                         "＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿"
                                         "‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
    // Control codes, the space and everything from 0x7F up become the full-width space. The rest
    // index the table by two bytes each: 'A' (0x41) is at byte 2 * 33 = 66.
    if (c <= 0x20 || c >= 0x7F) return 0x8140;
    const auto* p = reinterpret_cast<const unsigned char*>(printable) + 2 * (c - 0x20);
    return c_code(p);
}

unsigned hk2zk(unsigned char x) {
    static const char* const kana =
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
        "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    // Valid input is 0xA0 to 0xDF; the table starts at 0xA1 and has 63 entries, so a value outside
    // that range would read beyond it.
    if (x == 0xA0) return 0x8140;
    const auto* p = reinterpret_cast<const unsigned char*>(kana) + 2 * (x - 0xA1);
    return c_code(p);
}

// Voiced (dakuten) and semi-voiced forms of a half-width katakana, 0 when it has none.
unsigned voiced(unsigned char x, bool semi) {
    if (semi) {
        // In Shift-JIS the voiced form directly follows the plain one and the semi-voiced form
        // comes after that: ハ is 0x836E, バ 0x836F and パ 0x8370. Only the ハ row has the third form.
        if (x >= 0xCA && x <= 0xCE) return hk2zk(x) + 2;
        return 0;
    }
    // ヴ doesn't stand next to ウ in the code table, so it can't be reached by adding 1.
    if (x == 0xB3) return 0x8394; // ヴ
    if ((x >= 0xB6 && x <= 0xC4) || (x >= 0xCA && x <= 0xCE)) return hk2zk(x) + 1;
    return 0;
}

bool growInternal(size_t chars) {
    // Two bytes per character plus a two-byte terminator. The 4095 characters asked for at
    // start-up come to exactly 8192 bytes and 4096 positions, the initial sizes used here.
    const size_t bytes = 2 * chars + 2;
    if (bytes > internal_capacity) {
        size_t n = internal_capacity ? internal_capacity : 8192;
        while (n < bytes)
            n *= 2;
        auto* b = static_cast<unsigned char*>(GR_REALLOC(internal_buffer, n));
        if (!b) return false;
        // Each buffer is stored with its capacity as soon as it has grown, so a failure of the
        // second one leaves the first consistent.
        internal_buffer = b;
        internal_capacity = n;
    }
    if (chars + 1 > real_pos_capacity) {
        size_t n = real_pos_capacity ? real_pos_capacity : 4096;
        while (n < chars + 1)
            n *= 2;
        auto* r = static_cast<const unsigned char**>(GR_REALLOC(real_pos, n * sizeof(*real_pos)));
        if (!r) return false;
        real_pos = r;
        real_pos_capacity = n;
    }
    return true;
}

} // namespace

int internal_line_buffer_initialize() {
    if (!growInternal(4095)) {
        warning("internal_line_buffer_initialize: 内部バッファのメモリが確保できません");
        internal_line_buffer_free();
        return 1;
    }
    return 0;
}

void internal_line_buffer_free() {
    GR_FREE(internal_buffer);
    GR_FREE(real_pos);
    internal_buffer = nullptr;
    real_pos = nullptr;
    internal_capacity = 0;
    real_pos_capacity = 0;
}

const unsigned char* filter_buffer(const unsigned char* text, int bytes, int* internalBytes) {
    size_t chars = 0;
    // Every character uses up at least one input byte, so the byte count is an upper limit for the
    // characters. The result lies in the shared buffer and is overwritten by the next call.
    if (!growInternal(size_t(bytes))) {
        warning("filter_buffer: %d: 内部バッファを拡大できません", bytes);
        internal_line_buffer_free();
        return nullptr;
    }
    for (int i = 0; i < bytes;) {
        const unsigned char c = text[i];
        unsigned code = 0;
        int used = 1;
        if (c < 0x80) {
            code = ascii2z(c);
        } else if (c == 0x8E && i + 1 < bytes && text[i + 1] >= 0xA0 && text[i + 1] <= 0xE1) {
            const unsigned char x = text[i + 1];
            used = 2;
            // 0xE0 and 0xE1 pass the test above but lie beyond the kana table, so they become
            // spaces.
            code = x <= 0xDF ? hk2zk(x) : 0x8140;
            // A following voicing mark is merged into the kana: 8E B6 8E DE becomes the one
            // character ガ (0x834B) and uses four bytes. When the kana has no such form, the mark
            // is left for the next round and converted alone.
            if (i + 3 < bytes && text[i + 2] == 0x8E && (text[i + 3] == 0xDE || text[i + 3] == 0xDF)) {
                const unsigned v = voiced(x, text[i + 3] == 0xDF);
                if (v) {
                    code = v;
                    used = 4;
                }
            }
        } else if (i + 1 < bytes) {
            code = unsigned(c) << 8 | text[i + 1];
            used = 2;
        } else {
            code = 0x8140; // a lone lead byte at the end
        }
        internal_buffer[2 * chars] = uint8_t(code >> 8);
        internal_buffer[2 * chars + 1] = uint8_t(code & 0xFF);
        // Points to the first input byte of the character, even when several bytes were merged
        // into it.
        real_pos[chars] = text + i;
        ++chars;
        i += used;
    }
    // The extra entry lets real_position take the character count as an index and return the end
    // of the text.
    real_pos[chars] = text + bytes;
    internal_buffer[2 * chars] = 0;
    internal_buffer[2 * chars + 1] = 0;
    *internalBytes = int(2 * chars);
    return internal_buffer;
}

const unsigned char* real_position(int index) {
    // The index counts from the start of the whole text, not of the current pass, and isn't
    // checked. The pointer leads into the caller's text, so that text must still exist.
    return real_pos[index];
}

// ---------------------------------------------------------------------------------------------
// Look-up.

namespace {

void* pretty_up_record(const unsigned char* keyStart, const void* keyEnd, const void* record, int length) {
    // Called back by the dictionary search for its matches. The hit only points at the key and
    // record, and a failed allocation gives a null value, which lookup_and_fill_cyk skips.
    auto* h = static_cast<DICT_HIT*>(memalloc(sizeof(DICT_HIT)));
    if (!h) return nullptr;
    h->start = keyStart;
    h->bytes = int32_t(static_cast<const unsigned char*>(keyEnd) - keyStart);
    h->data = static_cast<const unsigned char*>(record);
    h->data_length = length;
    return h;
}

void* luce_pretty_up_record(const unsigned char*, const void* keyEnd, const void* record, int length) {
    // In a lattice search the key end is no text pointer but the last step of the trail, whose
    // from links lead back to the first edge.
    const auto* last = static_cast<const LuceTrailEntry*>(keyEnd);
    int k = 0, c = 0;
    int32_t cost = 0;
    for (const LuceTrailEntry* e = last; e; e = e->from) {
        ++k;
        c += luce_dn_get_codelen(e->edge);
        cost += luce_dn_get_cost(e->edge);
    }
    auto* w = static_cast<LATTICE_WORD*>(memalloc(sizeof(LATTICE_WORD)));
    auto** edges = static_cast<DNODE**>(memalloc(sizeof(DNODE*) * size_t(k)));
    if (!w || !edges) return nullptr;
    // The trail runs backwards, so the array is filled from its end to give the edges in reading
    // order.
    int i = k - 1;
    for (const LuceTrailEntry* e = last; e; e = e->from)
        edges[i--] = e->edge;
    *w = {edges,       last->edge->target->topo,
          uint16_t(k), uint16_t(c),
          cost,        static_cast<const unsigned char*>(record),
          length};
    return w;
}

void setRecord(MORPH* m, const unsigned char* data, int length) {
    // The record starts with lc, rc, sc and category, one byte each, then the attribute with its
    // high byte first: 12 34 gives 0x1234. Fields beyond the record's length become 0.
    m->lc = length > 0 ? data[0] : 0;
    m->rc = length > 1 ? data[1] : 0;
    m->sc = length > 2 ? data[2] : 0;
    m->category = length > 3 ? data[3] : 0;
    m->attribute = length > 5 ? uint32_t(data[4] << 8 | data[5]) : 0;
}

int lookup_and_fill_cyk(const unsigned char* text, int order) {
    dict_set_userdeffunc(pretty_up_record);
    // The order is the character count plus 2. Characters take positions 1 to order - 2, and
    // positions 0 and order - 1 are left for the sentence boundaries.
    for (int p = 1; p <= order - 2; ++p) {
        const unsigned char* at = text + 2 * (p - 1);
        for (int d = 0; d < dict_count(); ++d) {
            TP* tp = dict_handle(d);
            if (!tp) continue;
            tp->user_def_func = pretty_up_record;
            ZL* hits = tp->trie_info.index_type == 8 ? getli(tp, at, 4) : getdi(tp, at, 4);
            for (ZL* z = hits; z; z = z->next) {
                const auto* h = static_cast<const DICT_HIT*>(z->value);
                // A usable hit covers whole two-byte characters, at least one of them, and its
                // record reaches as far as the category.
                if (!h || h->bytes < 2 || (h->bytes & 1) || h->data_length < 4) continue;
                // A hit of 6 bytes has three characters, so y is 2 and the morpheme covers p to p
                // + 2.
                const int y = h->bytes / 2 - 1;
                if (p + y > order - 2) continue;
                MORPH* m = new_morph();
                if (!m) return 1;
                setRecord(m, h->data, h->data_length);
                m->dict_id = d;
                m->position = p;
                m->length = y;
                m->cost = morph_eval_mcost_of_defined_word(m, text, p) * ozne_parameters.morpheme_weight;
                if (cyk_table_append_checking_max_y(p, y, m)) return 1;
            }
        }
        // Runs for every position, even one where dictionary words were found.
        if (add_undefined_words(text, p, order - 1)) return 1;
    }
    // The loop above starts at position 1 and leaves cell (0, 0) alone, yet the connection pass
    // reads that cell as the left side of every morpheme at position 1. This call must therefore
    // come before it.
    return cyk_table_append_bos_and_eos(0, order - 1);
}

int luce_lookup_and_fill_cyk(LUCE* l, int order) {
    for (int p = 1; p <= order - 2; ++p) {
        // Lattice positions also count from 1, while the node array starts at 0.
        LCNODE* node = l->order[p - 1];
        if (!node) continue;
        for (int d = 0; d < dict_count(); ++d) {
            TP* tp = dict_handle(d);
            if (!tp) continue;
            tp->user_def_func = luce_pretty_up_record;
            ZL* hits = tp->trie_info.index_type == 8 ? luce_getli(tp, l, node->index, 4)
                                                     : luce_getdi(tp, l, node->index, 4);
            for (ZL* z = hits; z; z = z->next) {
                auto* w = static_cast<LATTICE_WORD*>(z->value);
                if (!w || w->data_length < 4) continue;
                // The length here counts lattice positions, not characters. A word that starts at
                // position 3 and has end 5 gets y = 2 and covers positions 3 to 5.
                const int y = w->end - p;
                if (y < 0 || p + y > order - 2) continue;
                MORPH* m = new_morph();
                if (!m) return 1;
                setRecord(m, w->data, w->data_length);
                m->word = w;
                m->dict_id = d;
                m->position = p;
                m->length = y;
                // The word cost and the recognition cost of the edges have separate weights, so
                // the parameters can shift the balance between dictionary and recogniser.
                m->cost = luce_morph_eval_mcost_of_defined_word(m, p) * ozne_parameters.morpheme_weight +
                          ozne_parameters.recog_weight * w->recog_cost;
                if (cyk_table_append_checking_max_y(p, y, m)) return 1;
            }
        }
        if (luce_add_undefined_words(l, p, order - 1)) return 1;
        if (luce_add_undef_guardians(l, p, order - 1)) return 1;
    }
    return cyk_table_append_bos_and_eos(0, order - 1);
}

// ---------------------------------------------------------------------------------------------
// Connection.

bool better(int32_t total, const MORPH* cand, int32_t bestTotal, const MORPH* best) {
    if (!best) return true;
    if (total != bestTotal) return total < bestTotal;
    // Equal totals go to the higher dictionary number; if that is equal too, the candidate met
    // first stays.
    return cand->dict_id > best->dict_id;
}

int make_morph_lattice_aux(int order, int* last, bool nbest) {
    *last = 0;
    // Goes through the end positions from left to right. A morpheme starting at s takes its left
    // neighbours from cell (0, s - 1), which is complete by then because s - 1 is less than i.
    // Once connected, it joins cell (0, i) and can itself be a left neighbour.
    for (int i = 1; i <= order - 1; ++i) {
        // No morpheme is longer than cyk_max_y + 1, so earlier starts can be skipped: with i = 10
        // and cyk_max_y = 3, only starts 7 to 10 are tried.
        const int from = i - cyk_max_y > 1 ? i - cyk_max_y : 1;
        for (int s = from; s <= i; ++s) {
            for (CONS* qc = cyk_table_get(s, i - s); qc; qc = qc->next) {
                MORPH* q = static_cast<MORPH*>(qc->value);
                MORPH* best = nullptr;
                int32_t bestTotal = 0, bestConnect = 0;
                for (CONS* pc = cyk_table_get(0, s - 1); pc; pc = pc->next) {
                    MORPH* p = static_cast<MORPH*>(pc->value);
                    const int32_t pair = connect_pair_cost(p->rc, p->sc, q->lc);
                    if (!connect_pair_connectable(pair)) continue;
                    const int32_t connect = connectingCost(p, q, pair);
                    // Added in 64 bits, so that an overflow is detected instead of wrapping to a
                    // cheap-looking total.
                    const int64_t sum = int64_t(q->cost) + int64_t(p->accumulated) + int64_t(connect);
                    bool overflow = false;
                    const int32_t total = addChecked(sum, &overflow);
                    if (overflow) {
                        warning("make_morph_lattice: コストが、表現できる最大値を越えました");
                        return 1;
                    }
                    if (nbest) {
                        // The full array is copied to one of twice the size; the old one stays
                        // allocated until memfreeall.
                        if (q->left_count == q->left_capacity) {
                            auto* grown = static_cast<LEFT_PATH*>(
                                memalloc(sizeof(LEFT_PATH) * size_t(q->left_capacity) * 2));
                            if (!grown) {
                                warning(
                                    "make_morph_lattice: 形態素用left_path[]用メモリの再確保に失敗しました");
                                return 1;
                            }
                            std::memcpy(grown, q->left_path, sizeof(LEFT_PATH) * size_t(q->left_count));
                            q->left_path = grown;
                            q->left_capacity *= 2;
                        }
                        // The n-best search needs every connectable neighbour, not only the
                        // cheapest.
                        q->left_path[q->left_count++] = {p, connect};
                    }
                    if (better(total, p, bestTotal, best)) {
                        best = p;
                        bestTotal = total;
                        bestConnect = connect;
                    }
                }
                // A morpheme without a left neighbour never enters row 0, so nothing can follow
                // it. It stays in its own cell, where longestAtFirst can still find it.
                if (!best) continue;
                if (!nbest) {
                    q->left_path[0] = {best, bestConnect};
                    q->left_count = 1;
                }
                q->accumulated = bestTotal;
                if (cyk_table_append(0, i, q)) return 1;
            }
        }
        // Ends up as the furthest position any connected path reaches, or 0 when nothing connects.
        // The value order - 1 means that the path includes the closing boundary.
        if (cyk_table_get(0, i)) *last = i;
    }
    return 0;
}

int morph_stack_push(MORPH* m) {
    CONS* c = cons(m, morph_stack);
    if (!c) {
        warning("morph_stack_push: 形態素構造体のためのメモリが足りません");
        return 1;
    }
    morph_stack = c;
    return 0;
}

MORPH* morph_stack_pop() {
    if (!morph_stack) return nullptr;
    MORPH* m = static_cast<MORPH*>(morph_stack->value);
    morph_stack = morph_stack->next;
    return m;
}

int find_best_path(CONS* list) {
    MORPH* best = nullptr;
    for (CONS* c = list; c; c = c->next) {
        MORPH* m = static_cast<MORPH*>(c->value);
        // On equal cost the ending nearest the front of the list wins.
        if (!best || m->accumulated < best->accumulated) best = m;
    }
    // Cleared before the empty-list return, so that outputStack then has nothing to output.
    morph_stack = nullptr;
    if (!best) return 0;
    g_minimum_accumulated_cost = best->accumulated;
    for (MORPH* m = best; m;) {
        if (morph_stack_push(m)) return 1;
        // Only the morpheme that opens the sentence has no left path, so the walk ends here.
        if (m->left_count == 0) break;
        int k = 0;
        for (int j = 1; j < m->left_count; ++j) {
            const LEFT_PATH& a = m->left_path[j];
            const LEFT_PATH& b = m->left_path[k];
            // The morpheme's own cost is the same for all its left paths and is left out. A
            // neighbour with 42 + 2 = 44 beats one with 40 + 5 = 45, and ties are settled by
            // dictionary number as in better.
            const int64_t ta = int64_t(a.left->accumulated) + a.cost,
                          tb = int64_t(b.left->accumulated) + b.cost;
            if (ta < tb || (ta == tb && a.left->dict_id > b.left->dict_id)) k = j;
        }
        m = m->left_path[k].left;
    }
    return 0;
}

int outputStack(OutputHook hook, void* header) {
    for (MORPH* m = morph_stack_pop(); m; m = morph_stack_pop())
        if (hook(m, header, 0)) return 1;
    return 0;
}

// The longest morpheme that starts at position 1.
MORPH* longestAtFirst(int order) {
    // Starts with the longest morpheme that ends at the last character, position order - 2. Within
    // a cell it takes the morpheme added last.
    for (int y = order - 3; y >= 0; --y)
        if (CONS* c = cyk_table_get(1, y)) return static_cast<MORPH*>(c->value);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// n-best.

int A_add_and_sort(MORPH* m, A_NODE* parent, int32_t g, int32_t index) {
    auto* n = static_cast<A_NODE*>(memalloc(sizeof(A_NODE)));
    if (!n) {
        warning("A_add_and_sort: %s: %d: A_NODE用メモリが確保できません", __FILE__, __LINE__);
        return 1;
    }
    *n = {nullptr, m, parent, g, index};
    // The accumulated cost is the true minimum from the sentence start through m, so the key is
    // the exact cost of the best full path through this node. That is why complete paths come out
    // cheapest first.
    const int64_t key = int64_t(g) + m->accumulated;
    A_NODE** at = &A_OPEN;
    // A new node goes behind those of equal cost, so ties are handled in the order they were
    // added.
    while (*at && int64_t((*at)->g) + (*at)->morph->accumulated <= key)
        at = &(*at)->next;
    n->next = *at;
    *at = n;
    return 0;
}

// Expands the head until a goal is at the head: 0 goal found, -1 none, 1 memory failure.
int A_search(OutputHook hook, void* header) {
    while (A_OPEN) {
        A_NODE* head = A_OPEN;
        // The goal stays at the head of the list, and A_star_next removes it before searching on.
        if (head->morph->left_count == 0) {
            int info = head->index;
            // The head is the first morpheme and the parents lead to the right, so the hook gets
            // the path in reading order. Each later morpheme is passed the left_path index that
            // leads to the one just output.
            for (A_NODE* n = head; n; n = n->parent) {
                if (hook(n->morph, header, info)) return 1;
                info = n->index;
            }
            return 0;
        }
        // The node leaves the list but must not be freed, since its children refer to it as
        // parent.
        A_OPEN = head->next;
        for (int k = 0; k < head->morph->left_count; ++k) {
            const LEFT_PATH& lp = head->morph->left_path[k];
            // Moves the head's own cost and the connection into the right-hand part: g 10, cost 5
            // and connection 3 give 18. With a neighbour accumulated at 20, the node is sorted by
            // 38.
            const int64_t g = int64_t(lp.cost) + head->g + head->morph->cost;
            if (A_add_and_sort(lp.left, head, int32_t(g > INT32_MAX ? INT32_MAX : g), k)) return 1;
        }
    }
    return -1;
}

int A_star(CONS* list, OutputHook hook, void* header) {
    A_OPEN = nullptr;
    nbestValid = true;
    if (!list) return 0;
    // Any ending can close a path, so all of them enter the list, with nothing to their right yet.
    for (CONS* c = list; c; c = c->next)
        if (A_add_and_sort(static_cast<MORPH*>(c->value), nullptr, 0, 0)) return 1;
    const int r = A_search(hook, header);
    // Finding no path counts as success here; only a memory or hook failure is passed on.
    return r == 1 ? 1 : 0;
}

} // namespace

int A_star_next(OutputHook hook, void* header) {
    // Returns 0 when another path was output, -1 when there is none and 1 on failure. It works on
    // the lattice of the last parse_luce, so it must be called before another analysis releases
    // that memory.
    if (!nbestValid || !A_OPEN) return -1;
    A_NODE* head = A_OPEN;
    A_OPEN = head->next;
    // After a successful search the head is a finished path without left neighbours, so this loop
    // adds nothing and the search goes on with the next node.
    for (int k = 0; k < head->morph->left_count; ++k) {
        const LEFT_PATH& lp = head->morph->left_path[k];
        const int64_t g = int64_t(lp.cost) + head->g + head->morph->cost;
        if (A_add_and_sort(lp.left, head, int32_t(g > INT32_MAX ? INT32_MAX : g), k)) return 1;
    }
    return A_search(hook, header);
}

// ---------------------------------------------------------------------------------------------
// Analyses.

int parse_buffer(const unsigned char* text, int bytes, OutputHook hook, void* header) {
    int internalBytes = 0;
    const unsigned char* internal = filter_buffer(text, bytes, &internalBytes);
    if (!internal) return 1;
    const int chars = internalBytes / 2;
    parsed_x_pos = 0;
    int result = 0;
    // The open nodes lie in memory that memfreeall is about to release, and the flag keeps
    // A_star_next away from them.
    nbestValid = false;
    // Each pass analyses the rest of the text. If a pass connects only the first 6 of 10
    // characters, those are output, the next pass starts at the seventh and the result becomes 2.
    // A text finished in one pass returns 0.
    while (parsed_x_pos < chars) {
        const int rest = chars - parsed_x_pos;
        const int order = rest + 2;
        if (cyk_table_initialize(order)) return 1;
        memfreeall();
        morph_stack = nullptr;
        const unsigned char* at = internal + 2 * parsed_x_pos;
        if (lookup_and_fill_cyk(at, order)) return 1;
        int last = 0;
        if (make_morph_lattice_aux(order, &last, false)) return 1;
        int consumed = 0;
        if (last > 0) {
            if (find_best_path(cyk_table_get(0, last))) return 1;
            if (outputStack(hook, header)) return 1;
            consumed = last;
        } else {
            // Nothing connected, so the longest morpheme at the start is output alone to get past
            // this place. If there is none, the analysis fails.
            MORPH* m = longestAtFirst(order);
            if (!m) return 1;
            if (hook(m, header, 0)) return 1;
            consumed = m->length + 1;
        }
        // A complete path also counts the closing boundary, one more than the characters left.
        if (consumed > rest) consumed = rest;
        // Without progress the loop would never end.
        if (consumed <= 0) return 1;
        if (consumed >= rest) break;
        parsed_x_pos += consumed;
        result = 2;
    }
    return result;
}

int parse_luce(LUCE* l, int positions, OutputHook hook, void* header) {
    memfreeall();
    morph_stack = nullptr;
    nbestValid = false;
    // Unlike parse_buffer, this makes a single pass: a path that stops early is output as it is
    // and 2 is returned, with no new start behind it.
    const int order = positions + 2;
    if (cyk_table_initialize(order)) return 1;
    if (luce_lookup_and_fill_cyk(l, order)) return 1;
    int last = 0;
    const bool nbest = ozne_parameters.multiple_solutions != 0;
    if (make_morph_lattice_aux(order, &last, nbest)) return 1;
    if (last > 0) {
        CONS* ending = cyk_table_get(0, last);
        if (nbest) {
            // The single best cost, then the paths from the search.
            MORPH* best = nullptr;
            for (CONS* c = ending; c; c = c->next) {
                MORPH* m = static_cast<MORPH*>(c->value);
                if (!best || m->accumulated < best->accumulated) best = m;
            }
            // The search doesn't set the global cost, so it is taken from the endings here.
            if (best) g_minimum_accumulated_cost = best->accumulated;
            if (A_star(ending, hook, header)) return 1;
        } else {
            if (find_best_path(ending)) return 1;
            if (outputStack(hook, header)) return 1;
        }
        return last == order - 1 ? 0 : 2;
    }
    // Nothing connected, so the longest morpheme at the start stands in for a path. If there is
    // none either, the hook isn't called and the result is still 2.
    MORPH* m = longestAtFirst(order);
    if (m && hook(m, header, 0)) return 1;
    return 2;
}

unsigned char* luce_sprint_mcode(const MORPH* m, unsigned char* buffer) {
    const LATTICE_WORD* w = m->word;
    for (int i = 0; w && i < w->edge_count; ++i)
        buffer = sprint_dnode(buffer, w->edges[i]);
    return buffer;
}

unsigned char* luce_morph_get_code_to_string(const MORPH* m, unsigned char* buffer) {
    buffer = luce_sprint_mcode(m, buffer);
    *buffer = 0;
    // Points behind the terminator, so several strings can be written one after another. The
    // caller must provide enough room.
    return buffer + 1;
}

void analyser_free() {
    cyk_table_free();
    internal_line_buffer_free();
    // The nodes and the stack are only forgotten, not freed; clearing the flag makes A_star_next
    // return -1 until a new n-best analysis has run.
    A_OPEN = nullptr;
    nbestValid = false;
    morph_stack = nullptr;
    reset_bos_and_eos();
}

} // namespace glyphread::morph
