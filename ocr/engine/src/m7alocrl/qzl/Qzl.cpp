// The word analyser's flat interface. The literals of this unit are compiled to Shift-JIS.
#include "m7alocrl/qzl/Qzl.h"

#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/SymbolTable.h"
#include "m7alocrl/ozne/Tables.h"
#include "m7alocrl/ozne/Warning.h"

#include "glyphread/Memory.h"

#include <cstring>

namespace glyphread::morph {

// The dictionary id of the first user dictionary: the number of system dictionaries open.
int usrdict_id = 0;

namespace {

// Field names under which the setters store the lists and qzl_load_dictionary reads them back, so
// both sides must use the same bytes.
constexpr const char* kDictionaryList = "辞書ファイル名";
constexpr const char* kUserDictionaryList = "ユーザ辞書ファイル名";

// Records the error on the handle and returns 1, so callers can write return fail(...). The hook
// is cleared after its call and must be set again to hear of a later error.
int fail(QZL_HANDLE* h, int code) {
    if (h) {
        if (h->error_hook) h->error_hook(h->error_code);
        h->error_flag = 1;
        h->error_code = code;
        h->error_hook = nullptr;
    }
    return 1;
}

// The copy belongs to the caller, who releases it with GR_FREE; null means no memory.
char* copy(const char* s) {
    const size_t n = std::strlen(s) + 1;
    auto* c = static_cast<char*>(GR_MALLOC(n));
    if (c) std::memcpy(c, s, n);
    return c;
}

int setKey(QZL_HANDLE* h, const char* key, const char* value) {
    if (set_field_value(key, value ? value : "")) return fail(h, 1);
    return 0;
}

int getKey(const char* key, const char** out) {
    *out = get_field_value(key);
    return 0;
}

// Travels through the parser as the void pointer given to the hooks. A hook cannot stop the parse
// with an error, so it sets failed, and later calls then add nothing.
struct ListHeader {
    MORPH_OUT* first;
    MORPH_OUT* last;
    int failed;
};

// Adds at the tail, so the list keeps the order in which the parser reports morphemes.
void append(ListHeader* list, MORPH_OUT* node) {
    node->next = nullptr;
    node->marker = kMorphAlive;
    if (list->last)
        list->last->next = node;
    else
        list->first = node;
    list->last = node;
}

// Hook for plain text. It drops the special morphemes and leaves node->morph null, so the
// accessors that read morph do not apply to these lists.
int stringHook(MORPH* m, void* header, int) {
    auto* list = static_cast<ListHeader*>(header);
    if (m->dict_id == kDictSpecial || list->failed) return 0;
    // Taken with GR_MALLOC one by one, which is why the caller has to hand the list to
    // qzl_free_morph_list.
    auto* node = static_cast<MORPH_OUT*>(GR_MALLOC(sizeof(MORPH_OUT)));
    if (!node) {
        list->failed = 1;
        return 0;
    }
    std::memset(node, 0, sizeof(MORPH_OUT));
    // Parsed positions are mapped back to the real text, and the length is the byte distance
    // between the two mapped pointers. The text is not copied, so the node is usable only as long
    // as that buffer.
    const unsigned char* start = real_position(parsed_x_pos + m->position - 1);
    const unsigned char* end = real_position(parsed_x_pos + m->position + m->length);
    node->category_or_path = m->category;
    node->length = int32_t(end - start);
    node->text = start;
    append(list, node);
    return 0;
}

// Hook for lattices. It keeps special morphemes, stores the path number where stringHook stores
// the category, and leaves text null.
int latticeHook(MORPH* m, void* header, int pathInfo) {
    auto* list = static_cast<ListHeader*>(header);
    if (list->failed) return 0;
    // These nodes come from memalloc, not GR_MALLOC, so they must not go to qzl_free_morph_list.
    // The user-dictionary look-ups call memfreeall, so finish with a list before making one.
    auto* node = static_cast<MORPH_OUT*>(memalloc(sizeof(MORPH_OUT)));
    if (!node) {
        list->failed = 1;
        return 0;
    }
    std::memset(node, 0, sizeof(MORPH_OUT));
    node->category_or_path = pathInfo;
    node->morph = m;
    append(list, node);
    return 0;
}

// In n-best mode the sentence begin repeats the path number of the morpheme after it.
void fixBeginPath(ListHeader* list) {
    MORPH_OUT* first = list->first;
    if (first && first->next && first->morph && first->morph->dict_id == kDictSpecial)
        first->category_or_path = first->next->category_or_path;
}

// Null for a missing morpheme or a category outside 0 to kPosRows - 1, which keeps the callers
// from indexing beyond pos_tbl.
const POS_ENTRY* rowOf(const MORPH* m) {
    return m && m->category >= 0 && m->category < kPosRows ? &pos_tbl[m->category] : nullptr;
}

} // namespace

// If memory runs out, out stays null. If only the default parameters fail, the handle is already
// handed out, so the caller can read error 9 and must still destroy it.
int qzl_create(QZL_HANDLE** out) {
    *out = nullptr;
    auto* h = static_cast<QZL_HANDLE*>(GR_CALLOC(1, sizeof(QZL_HANDLE)));
    if (!h) return 1;
    h->profile_filename = copy(".tovra_profile");
    if (!h->profile_filename) {
        GR_FREE(h);
        return 1;
    }
    h->state = kMorphAlive;
    *out = h;
    if (set_default_parameters()) return fail(h, 9);
    return 0;
}

// Releases the analyser's tables, dictionaries and pools. They are shared by the whole process and
// not tied to a handle.
void ozne_end() {
    memfreeall();
    luce_memfreeall();
    internal_line_buffer_free();
    ict_free();
    connect_table_free();
    analyser_free();
    pos_table_free();
    dict_end();
    symbol_table_free();
    profile_free();
}

// Because ozne_end tears down the shared state, destroying one handle also ends the analysis for
// any other. A null handle is accepted and changes nothing.
int qzl_destroy(QZL_HANDLE* h) {
    if (!h) return 0;
    GR_FREE(h->profile_filename);
    h->profile_filename = nullptr;
    ozne_end();
    h->state = kMorphFreed;
    GR_FREE(h);
    return 0;
}

int qzl_set_parameter(QZL_HANDLE* h, const char* key, const char* value) {
    return setKey(h, key, value);
}

int qzl_get_parameter(QZL_HANDLE*, const char* key, const char** value) {
    return getKey(key, value);
}

int qzl_set_profile_filename(QZL_HANDLE* h, const char* name) {
    // The new name is copied before the old one is freed, so a failure keeps the old name, and
    // passing in the pointer from qzl_get_profile_filename works.
    char* c = copy(name ? name : "");
    if (!c) return fail(h, 1);
    GR_FREE(h->profile_filename);
    h->profile_filename = c;
    return 0;
}

// The handle keeps ownership; the pointer is good until the name is set again or the handle
// destroyed.
int qzl_get_profile_filename(QZL_HANDLE* h, const char** name) {
    *name = h->profile_filename;
    return 0;
}

int qzl_load_profile(QZL_HANDLE* h) {
    if (read_ozne_profile(h->profile_filename)) return fail(h, 2);
    return 0;
}

int qzl_set_dictionary_list(QZL_HANDLE* h, const char* list) {
    return setKey(h, kDictionaryList, list);
}

int qzl_get_dictionary_list(QZL_HANDLE*, const char** list) {
    return getKey(kDictionaryList, list);
}

int qzl_add_dictionary_list(QZL_HANDLE* h, const char* name) {
    const char* old = get_field_value(kDictionaryList);
    const size_t a = old ? std::strlen(old) : 0, b = std::strlen(name);
    // Room for both names, the comma and the final zero: "a.dic" and "b.dic" need 5 + 5 + 2 = 12
    // bytes.
    auto* joined = static_cast<char*>(GR_MALLOC(a + b + 2));
    if (!joined) return fail(h, 1);
    if (a) std::memcpy(joined, old, a);
    joined[a] = ',';
    std::memcpy(joined + a + 1, name, b + 1);
    const int rc = set_field_value(kDictionaryList, joined) ? 1 : 0;
    // The joined string is freed whether or not it could be stored.
    GR_FREE(joined);
    return rc;
}

int qzl_set_usrdictionary_list(QZL_HANDLE* h, const char* list) {
    return setKey(h, kUserDictionaryList, list);
}

int qzl_set_pos_definition_filename(QZL_HANDLE* h, const char* name) {
    return setKey(h, "品詞定義ファイル名", name);
}
int qzl_get_pos_definition_filename(QZL_HANDLE*, const char** name) {
    return getKey("品詞定義ファイル名", name);
}
int qzl_set_concat_table_filename(QZL_HANDLE* h, const char* name) {
    return setKey(h, "接続表ファイル名", name);
}
int qzl_get_concat_table_filename(QZL_HANDLE*, const char** name) {
    return getKey("接続表ファイル名", name);
}
int qzl_set_concat_table_modif_filename(QZL_HANDLE* h, const char* name) {
    return setKey(h, "接続表修正情報ファイル名", name);
}
int qzl_get_concat_table_modif_filename(QZL_HANDLE*, const char** name) {
    return getKey("接続表修正情報ファイル名", name);
}
int qzl_set_symbol_table_filename(QZL_HANDLE* h, const char* name) {
    return setKey(h, "記号表ファイル名", name);
}
int qzl_get_symbol_table_filename(QZL_HANDLE*, const char** name) {
    return getKey("記号表ファイル名", name);
}

// System dictionaries must be opened first: their count becomes usrdict_id, and the user
// dictionaries get the ids from there on.
int qzl_load_dictionary(QZL_HANDLE* h) {
    dict_start();
    const char* path = get_field_value("辞書検索パス");
    if (open_dicts(get_field_value(kDictionaryList), path ? path : "", "r")) return fail(h, 3);
    const int system = dict_count();
    usrdict_id = system;
    // At least one system dictionary is required, even if user dictionaries are configured.
    if (system == 0) return fail(h, 3);
    const char* users = get_field_value(kUserDictionaryList);
    // User dictionaries are opened for update because words are registered in and removed from
    // them.
    if (open_dicts(users, path ? path : "", "r+")) return fail(h, 3);
    // An empty user list is fine, but a list that was given and opened nothing is an error.
    if (users && *users && dict_count() == system) return fail(h, 3);
    return 0;
}

int qzl_load_symbol_table(QZL_HANDLE* h) {
    if (symbol_table_initialize()) return fail(h, 5);
    return 0;
}

int qzl_load_pos_definition(QZL_HANDLE* h) {
    if (pos_table_initialize()) return fail(h, 4);
    return 0;
}

// Dictionary names and other settings must be in place before this call, since the loaders read
// them from the fields. The first failure ends the sequence; what was loaded by then is released
// by qzl_destroy.
int qzl_initialize(QZL_HANDLE* h) {
    // Each loader has already recorded its own code (3, 5 or 4), so 1 is returned without another
    // fail, which would replace it.
    if (qzl_load_dictionary(h) || qzl_load_symbol_table(h) || qzl_load_pos_definition(h)) return 1;
    set_parameters();
    dbctype_table_initialize();
    init_dbccc();
    if (init_undefined_word_process()) return fail(h, 6);
    init_uwstt();
    if (connect_table_initialize() || ict_initialize()) return fail(h, 7);
    if (internal_line_buffer_initialize()) return fail(h, 8);
    return 0;
}

int qzl_get_error_message(QZL_HANDLE* h, int* code) {
    if (!h) return 1;
    *code = h->error_code;
    return 0;
}

// Empties the lattice pool, so call it before building the next lattice and not between building
// and analysing one.
int qzl_parse_initialize(QZL_HANDLE* h) {
    luce_memfreeall();
    // A one-byte request shows early, as error 1, that the pool cannot supply memory.
    void* probe = luce_memalloc(1);
    if (!probe) return fail(h, 1);
    return 0;
}

// Fewer than one byte gives success and a null list. On failure out still receives the nodes made
// so far, so the caller has to free the list in that case too.
int qzl_analyze_string(QZL_HANDLE* h, const unsigned char* text, int bytes, MORPH_OUT** out) {
    *out = nullptr;
    if (bytes < 1) return 0;
    ListHeader list{nullptr, nullptr, 0};
    const int rc = parse_buffer(text, bytes, stringHook, &list);
    *out = list.first;
    if (rc == 1) return fail(h, 10);
    // Is 1 when stringHook ran out of memory, although the parse itself went through.
    return list.failed;
}

// An empty lattice succeeds with a null list.
int qzl_analyze_luce(QZL_HANDLE* h, LUCE* lattice, int length, MORPH_OUT** out) {
    *out = nullptr;
    if (!lattice || lattice->node_count == 0) return 0;
    if (luce_init_for_parse(lattice)) return fail(h, 10);
    ListHeader list{nullptr, nullptr, 0};
    const int rc = parse_luce(lattice, length, latticeHook, &list);
    if (ozne_parameters.multiple_solutions) fixBeginPath(&list);
    *out = list.first;
    if (rc == 1) return fail(h, 10);
    // Passed on without recording an error, because qzl_analyze_luce_with_retry takes 2 as the
    // signal to try again with other parameters.
    if (rc == 2) return 2;
    return list.failed;
}

// Repeats an analysis that gave 2 with loosened parameters, as retry_method says; a method other
// than 2, 3 or 4 leaves the 2 standing. The parameters are global, so nothing else may parse
// meanwhile.
int qzl_analyze_luce_with_retry(QZL_HANDLE* h, LUCE* lattice, int length, MORPH_OUT** out) {
    int rc = qzl_analyze_luce(h, lattice, length, out);
    if (rc != 2) return rc;
    // A full copy, from which both the retry values and the final restore are taken.
    OzneParameters saved = ozne_parameters;
    const int method = ozne_parameters.retry_method;
    if (method == 4) {
        ozne_parameters.one_char_undef = 1;
        rc = qzl_analyze_luce(h, lattice, length, out);
    } else if (method == 3) {
        ozne_parameters.free_hiragana_length = saved.retry_free_hiragana_length;
        rc = qzl_analyze_luce(h, lattice, length, out);
        if (rc == 2) {
            // One above the default connection cost: a default of 10000 gives 10001.
            ozne_parameters.unconnectable_cost = saved.default_connect_cost + 1;
            rc = qzl_analyze_luce(h, lattice, length, out);
        }
    } else if (method == 2) {
        ozne_parameters.free_hiragana_length = saved.retry_free_hiragana_length;
        ozne_parameters.unconnectable_cost = saved.default_connect_cost + 1;
        rc = qzl_analyze_luce(h, lattice, length, out);
    }
    // Reached after every retry, successful or not, so the next analysis starts from the
    // configured values.
    ozne_parameters = saved;
    return rc;
}

// Each call builds a new list for one more answer. A result of -1 from the search is passed on in
// status while the function itself returns 0, so callers must check status as well.
int qzl_nbest_get_next_answer(QZL_HANDLE* h, MORPH_OUT** out, int* status) {
    *out = nullptr;
    ListHeader list{nullptr, nullptr, 0};
    const int r = A_star_next(latticeHook, &list);
    fixBeginPath(&list);
    *out = list.first;
    if (r == 1 || list.failed) {
        *status = 1;
        return fail(h, 1);
    }
    *status = r == -1 ? -1 : 0;
    return 0;
}

int qzl_get_first_morph(QZL_HANDLE*, MORPH_OUT* list, MORPH_OUT** node) {
    *node = list;
    return 0;
}

int qzl_get_next_morph(QZL_HANDLE*, MORPH_OUT* node, MORPH_OUT** next) {
    *next = node ? node->next : nullptr;
    return 0;
}

// Only for lists from qzl_analyze_string. The next pointer is read before its node is freed, and a
// null list is accepted.
int qzl_free_morph_list(QZL_HANDLE*, MORPH_OUT* list) {
    while (list) {
        MORPH_OUT* next = list->next;
        list->marker = kMorphFreed;
        GR_FREE(list);
        list = next;
    }
    return 0;
}

// Reads a single global value, so fetch it before another parse.
int qzl_get_accumulated_cost(int32_t* cost) {
    *cost = g_minimum_accumulated_cost;
    return 0;
}

// The buffer must hold node->length + 1 bytes. Only nodes from qzl_analyze_string carry text.
int qzl_morph_lex(MORPH_OUT* node, char* buffer) {
    std::memcpy(buffer, node->text, size_t(node->length));
    buffer[node->length] = 0;
    return 0;
}

// Gives the text without copying it; it is not terminated, so use it together with length.
int qzl_morph_lex2(MORPH_OUT* node, const unsigned char** text, int* length) {
    *text = node->text;
    *length = node->length;
    return 0;
}

// Valid for lists from qzl_analyze_string; in lattice lists the same field holds the path number
// and would select an unrelated row.
int qzl_morph_major_pos_name(MORPH_OUT* node, const char** name) {
    const int c = node->category_or_path;
    *name = c >= 0 && c < kPosRows ? pos_tbl[c].major : nullptr;
    return 0;
}

int qzl_morph_minor_pos_name(MORPH_OUT* node, const char** name) {
    const int c = node->category_or_path;
    *name = c >= 0 && c < kPosRows ? pos_tbl[c].minor : nullptr;
    return 0;
}

// This and the following accessors read node->morph, which only the lattice analyses fill in.
int qzl_morph_get_lc(MORPH_OUT* node, int* value) {
    *value = node->morph->lc;
    return 0;
}
int qzl_morph_get_rc(MORPH_OUT* node, int* value) {
    *value = node->morph->rc;
    return 0;
}
int qzl_morph_get_sc(MORPH_OUT* node, int* value) {
    *value = node->morph->sc;
    return 0;
}
int qzl_morph_get_cat_code(MORPH_OUT* node, int* value) {
    *value = node->morph->category;
    return 0;
}
int qzl_morph_is_special(MORPH_OUT* node, int* value) {
    *value = node->morph->dict_id == kDictSpecial ? 1 : 0;
    return 0;
}
int qzl_morph_is_content(MORPH_OUT* node, int* value) {
    // Special morphemes are excluded before their category is looked at, so they always give 0, as
    // does a category without a row.
    const POS_ENTRY* r = node->morph->dict_id == kDictSpecial ? nullptr : rowOf(node->morph);
    *value = r ? r->content : 0;
    return 0;
}
int qzl_morph_is_needed(MORPH_OUT* node, int* value) {
    const POS_ENTRY* r = node->morph->dict_id == kDictSpecial ? nullptr : rowOf(node->morph);
    *value = r ? r->needed : 0;
    return 0;
}
int qzl_morph_get_formatted_pos_name(MORPH_OUT* node, const char** name) {
    const POS_ENTRY* r = rowOf(node->morph);
    *name = r ? r->formatted : nullptr;
    return 0;
}
// Takes the cost of the first left path; a morpheme with no left path gives 0.
int qzl_morph_get_connect_cost(MORPH_OUT* node, int* value) {
    *value = node->morph->left_count > 0 ? node->morph->left_path[0].cost : 0;
    return 0;
}

// ids needs one element more than the word has edges, for the closing 0: edges with ids 7, 9, 4
// give 7, 9, 4, 0 and a count of 3. A morpheme without a lattice word gives just the 0.
int qzl_morph_get_appid(QZL_HANDLE*, LUCE*, MORPH_OUT* node, uint16_t* ids, uint16_t* count) {
    const LATTICE_WORD* w = node->morph->word;
    const int n = w ? w->edge_count : 0;
    for (int i = 0; i < n; ++i)
        ids[i] = w->edges[i]->appid;
    ids[n] = 0;
    *count = uint16_t(n);
    return 0;
}

// Edges from node 0 to 2 and from 2 to 5 give start 0, end 5 and sources 0, 2. The sources have no
// end mark, so take their number from qzl_morph_get_appid; without a lattice word start and end
// are both 0.
int qzl_morph_get_node(QZL_HANDLE*, LUCE*, MORPH_OUT* node, uint16_t* start, uint16_t* end,
                       uint16_t* sources) {
    const LATTICE_WORD* w = node->morph->word;
    const int n = w ? w->edge_count : 0;
    *start = n ? w->edges[0]->source : 0;
    for (int i = 0; i < n; ++i)
        sources[i] = w->edges[i]->source;
    *end = n ? w->edges[n - 1]->target->index : 0;
    return 0;
}

int qzl_luce_sprint_mcode(QZL_HANDLE*, MORPH_OUT* node, unsigned char* buffer, unsigned char** end) {
    *end = luce_sprint_mcode(node->morph, buffer);
    return 0;
}

} // namespace glyphread::morph
