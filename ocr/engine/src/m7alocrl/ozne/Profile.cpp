/*
 * Keeps the analyser's settings as a linked list of key and value strings, and hands out numbered
 * handles for open dictionaries. Settings are layered: the built-in defaults go in first, a
 * profile file then replaces values by key, and set_parameters last turns the numeric ones into
 * ozne_parameters. A later change to the list therefore leaves the numbers alone until
 * set_parameters runs again. Dictionaries come from a comma-separated list, are looked up along a
 * search path and are opened into two linked slot tables. All of this is process-wide state
 * without locking.
 */
#include "m7alocrl/ozne/Profile.h"

#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/ozne/Warning.h"

#include "glyphread/Memory.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "ProfileDefaults.inc"

namespace glyphread::morph {

// Head of the cell list. A cell with a null key is the blank one made by profile_initialize;
// lookups and the dump skip it, and the first new key fills it.
PROFILE_CELL* profile_info = nullptr;
OzneParameters ozne_parameters{};

namespace {

// "(default)" or the source name of the last profile read to its end. It is owned here and handed
// out as is by profile_source, so that pointer goes stale when the source changes.
char* profile_source_name = nullptr;

char* strduplicate(const char* s) {
    size_t n = std::strlen(s);
    auto* c = static_cast<char*>(GR_MALLOC(n + 1));
    if (!c) {
        warning("strduplicate: 文字列用のメモリが足りません");
        return nullptr;
    }
    std::memcpy(c, s, n + 1);
    return c;
}

// The copy is made before the old name is freed, so a failed allocation leaves the old name in
// place.
bool setSource(const char* name) {
    char* copy = strduplicate(name);
    if (!copy) return false;
    GR_FREE(profile_source_name);
    profile_source_name = copy;
    return true;
}

bool regularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Maps a public dictionary number to the low slot that holds the real handle. The name is an owned
// copy of the path, and low has a meaning only while opened is set.
struct DictSlot {
    int opened;
    char* name;
    int low;
};

DictSlot ozne_dict_var_dict[kDictSlots];
// Doubles as the next number to hand out, because slots fill in order and are emptied only all
// together by dict_end.
int dict_opened_count = 0;
TP* low_dict_file_info[kLowDictSlots];

} // namespace

// Does nothing when a list already exists, so calling it again loses no values.
int profile_initialize() {
    if (profile_info) return 0;
    profile_info = static_cast<PROFILE_CELL*>(GR_CALLOC(1, sizeof(PROFILE_CELL)));
    if (!profile_info) {
        warning("profile_initialize: プロファイル・セルが確保できませんでした");
        return 1;
    }
    return setSource("(default)") ? 0 : 1;
}

// Pointers obtained earlier from get_field_value or profile_source are invalid after this. The
// numbers in ozne_parameters stay as they were.
void profile_free() {
    for (PROFILE_CELL* c = profile_info; c;) {
        PROFILE_CELL* n = c->next;
        GR_FREE(c->key);
        GR_FREE(c->value);
        GR_FREE(c);
        c = n;
    }
    profile_info = nullptr;
    GR_FREE(profile_source_name);
    profile_source_name = nullptr;
}

// Replaces the value of a known key or appends a new cell, so a key occurs once and the list keeps
// the order of first entry. Both strings are copied. When memory runs out the result is 1 and the
// values set before are still there.
int set_field_value(const char* key, const char* value) {
    if (!profile_info && profile_initialize()) return 1;
    PROFILE_CELL* last = nullptr;
    for (PROFILE_CELL* c = profile_info; c; c = c->next) {
        if (c->key && !std::strcmp(c->key, key)) {
            // Copying before freeing keeps the old value on failure, and lets the caller pass the
            // string that this cell already holds.
            char* v = strduplicate(value);
            if (!v) {
                warning("set_field_value: 内部パラメータ設定のためのメモリが足りません");
                return 1;
            }
            GR_FREE(c->value);
            c->value = v;
            return 0;
        }
        last = c;
    }
    PROFILE_CELL* cell =
        profile_info->key ? static_cast<PROFILE_CELL*>(GR_CALLOC(1, sizeof(PROFILE_CELL))) : profile_info;
    char* k = cell ? strduplicate(key) : nullptr;
    char* v = k ? strduplicate(value) : nullptr;
    // Each allocation is tried only if the one before succeeded, so a null v covers all failures.
    // The head cell must survive this path because profile_info still points at it.
    if (!v) {
        GR_FREE(k);
        if (cell && cell != profile_info) GR_FREE(cell);
        warning("set_field_value: 内部パラメータ設定のためのメモリが足りません");
        return 1;
    }
    cell->key = k;
    cell->value = v;
    if (cell != profile_info) last->next = cell;
    return 0;
}

// The string belongs to the list and lasts until the key is set again or the profile is freed.
// Null means the key is absent; a key set without text gives an empty string.
const char* get_field_value(const char* key) {
    for (PROFILE_CELL* c = profile_info; c; c = c->next)
        if (c->key && !std::strcmp(c->key, key)) return c->value;
    return nullptr;
}

const char* profile_source() {
    return profile_source_name;
}

// Overwrites values already set under the same keys, so it has to run before a profile file is
// read, not after.
int set_default_parameters() {
    if (profile_initialize()) return 1;
    for (const char* line : param_pairs) {
        const char* tab = std::strchr(line, '\t');
        if (!tab) continue;
        std::string key(line, size_t(tab - line));
        if (set_field_value(key.c_str(), tab + 1)) return 1;
    }
    return 0;
}

// The output has the form profile_read accepts: the heading starts with # and is skipped there,
// and the rest are "key: value" lines.
void dump_field_value(FILE* out) {
    std::fprintf(out, "%c 内部パラメータの初期化元は: %s\n", '#',
                 profile_source_name ? profile_source_name : "");
    for (PROFILE_CELL* c = profile_info; c; c = c->next)
        if (c->key) std::fprintf(out, "%s: %s\n", c->key, c->value);
}

// Later lines win over earlier ones with the same key. A line without a colon is reported and
// skipped, while a failure to store a value ends the reading with 1.
int profile_read(FILE* file, const char* source) {
    if (!profile_info && profile_initialize()) return 1;
    std::string line;
    int number = 0;
    for (;;) {
        line.clear();
        int ch;
        // Either line-end character closes a line, so a CR LF pair yields one more, empty line,
        // which is skipped below.
        while ((ch = std::fgetc(file)) != EOF && ch != '\n' && ch != '\r')
            line.push_back(char(ch));
        // A last line without a line end is still handled; the loop stops on the next round, when
        // nothing is left.
        if (ch == EOF && line.empty()) break;
        ++number;
        size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line[b] == '#') continue;
        size_t e = line.find_last_not_of(" \t");
        std::string trimmed = line.substr(0, e + 1);
        // The first colon splits the line, so a value may contain colons itself. Second bytes of
        // Shift-JIS characters start at 0x40, so this byte search cannot match half a character.
        size_t colon = trimmed.find(':');
        if (colon == std::string::npos) {
            warning("profile_read: %s: %d: `:' が見つかりません", source, number);
            continue;
        }
        // The key keeps whatever blanks surround it; the value is trimmed.
        std::string key = trimmed.substr(0, colon), value = trimmed.substr(colon + 1);
        size_t vb = value.find_first_not_of(" \t");
        value = vb == std::string::npos ? std::string()
                                        : value.substr(vb, value.find_last_not_of(" \t") - vb + 1);
        if (set_field_value(key.c_str(), value.c_str())) return 1;
    }
    return setSource(source) ? 0 : 1;
}

// A name starting with "/" is tried as it stands first. An empty search path means the bare name
// only, and a null one means the current directory. With the path "dic;/opt/dic" and the name
// "a.dic", the candidates are "dic/a.dic" and then "/opt/dic/a.dic".
int search_file(const char* name, const char* searchPath, char* out, size_t outSize) {
    if (outSize) out[0] = 0;
    if (!name || !*name) return 1;
    auto found = [&](const std::string& p) {
        // A path that does not fit in the buffer with its NUL counts as not found, and the search
        // goes on.
        if (!regularFile(p) || p.size() + 1 > outSize) return false;
        std::memcpy(out, p.c_str(), p.size() + 1);
        return true;
    };
    if (name[0] == '/' && found(name)) return 0;
    if (searchPath && !*searchPath) return found(name) ? 0 : 1;
    std::string path = searchPath ? searchPath : ".";
    size_t start = 0;
    for (;;) {
        size_t end = path.find(';', start);
        std::string element = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (found(element + "/" + name)) return 0;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (outSize) out[0] = 0;
    return 1;
}

// The search path is itself a profile value, so the defaults must be in the list by now; without
// that key only the current directory is searched.
int read_ozne_profile(const char* name) {
    char path[4096];
    if (search_file(name, get_field_value("プロファイル検索パス"), path, sizeof(path))) {
        warning("read_ozne_profile: %s: ファイルがオープンできません", name);
        return 1;
    }
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        warning("read_ozne_profile: %s: ファイルがオープンできません", name);
        return 1;
    }
    int rc = profile_read(f, path);
    std::fclose(f);
    return rc;
}

// A nonzero flag only brings a warning: no macros are expanded, and the file is read like any
// other profile.
int read_ozne_profile_thrucpp(const char* name, int flag) {
    if (flag) warning("read_ozne_profile_thrucpp: %s: マクロは無視されました", name);
    return read_ozne_profile(name);
}

// Rewrites each bound field on every call. A missing key or a text without a leading number gives
// 0, not the former value.
void set_parameters() {
    struct Binding {
        const char* key;
        int OzneParameters::*field;
        int scale;
    };
    static const Binding bindings[] = {
        {"形態素コスト重み", &OzneParameters::morpheme_weight, 1},
        {"連接コスト重み", &OzneParameters::connect_weight, 1},
        {"認識コスト重み", &OzneParameters::recog_weight, 1},
        {"長い未登録語コスト係数", &OzneParameters::long_undef_factor, 1},
        {"再解析方法", &OzneParameters::retry_method, 1},
        {"一文字未登録語抽出", &OzneParameters::one_char_undef, 1},
        {"未登録語抽出時登録語チェック", &OzneParameters::undef_check, 1},
        {"複数解出力", &OzneParameters::multiple_solutions, 1},
        {"文頭禁止品詞コスト", &OzneParameters::sentence_initial_cost, 1},
        {"一文字形容動詞コスト", &OzneParameters::one_char_nadj_cost, 1},
        {"一文字固有名詞コスト", &OzneParameters::one_char_proper_cost, 1},
        {"一文字普通名詞コスト", &OzneParameters::one_char_noun_cost, 1},
        {"一文字接尾語コスト", &OzneParameters::one_char_suffix_cost, 1},
        {"一文字後置助数詞コスト", &OzneParameters::one_char_counter_cost, 1},
        {"一文字形容詞的接頭語コスト", &OzneParameters::one_char_adj_prefix_cost, 1},
        {"一文字連体詞的接頭語コスト", &OzneParameters::one_char_rnt_prefix_cost, 1},
        {"一文字アルファベット語コスト", &OzneParameters::one_char_alpha_cost, 1},
        {"一文字片仮名未登録語コスト", &OzneParameters::one_char_katakana_undef_cost, 1},
        {"先頭含助詞平仮名語コスト", &OzneParameters::hiragana_one_end_cost, 1},
        {"末尾含助詞平仮名語コスト", &OzneParameters::hiragana_both_ends_cost, 1},
        {"長い登録語コスト", &OzneParameters::long_word_cost, 1},
        {"未登録語コスト", &OzneParameters::undef_cost, 1},
        {"長い未登録語コスト", &OzneParameters::long_undef_cost, 1},
        {"長い片仮名未登録語コスト", &OzneParameters::long_katakana_undef_cost, 1},
        {"未登録語連接コスト", &OzneParameters::undef_connect_cost, 1},
        {"自立語連接コスト", &OzneParameters::content_connect_cost, 1},
        {"付属語連接コスト", &OzneParameters::function_connect_cost, 1},
        {"デフォルト連接コスト", &OzneParameters::default_connect_cost, 1},
        {"接続不可連接コスト", &OzneParameters::unconnectable_cost, 1},
        {"ｓｃ連接コスト", &OzneParameters::sc_connect_cost, 1},
        {"デフォルト一文字形態素連接コスト", &OzneParameters::default_one_char_connect_cost, 1},
        {"長い未登録語長さ", &OzneParameters::long_undef_length, 2},
        {"長い登録語長さ", &OzneParameters::long_word_length, 2},
        {"長い片仮名未登録語長さ", &OzneParameters::long_katakana_undef_length, 2},
        {"無条件抽出ひらがな未登録語長さ", &OzneParameters::free_hiragana_length, 2},
        {"再解析時無条件抽出ひらがな未登録語長さ", &OzneParameters::retry_free_hiragana_length, 2},
        {"最大ひらがな未登録語長さ", &OzneParameters::max_hiragana_length, 2},
    };
    for (const Binding& b : bindings) {
        const char* v = get_field_value(b.key);
        // Scale 2 turns characters into bytes: a length of "8" is stored as 16, while a cost of
        // "8" stays 8.
        ozne_parameters.*b.field = (v ? int(std::strtol(v, nullptr, 10)) : 0) * b.scale;
    }
}

void dict_start() {
    dict_end();
}

// Takes the lowest free slot. The result is -1 both when the file does not open and when no slot
// is free.
int low_dict_open(const char* path, const char* mode) {
    for (int i = 0; i < kLowDictSlots; ++i)
        if (!low_dict_file_info[i]) {
            TP* tp = opent(path, nullptr, mode);
            if (!tp) return -1;
            low_dict_file_info[i] = tp;
            return i;
        }
    return -1;
}

void low_dict_close(int index) {
    if (index < 0 || index >= kLowDictSlots || !low_dict_file_info[index]) return;
    closet(low_dict_file_info[index]);
    low_dict_file_info[index] = nullptr;
}

// Returns the dictionary number, which need not equal the low slot, since low slots can also be
// taken directly through low_dict_open.
int dict_open(const char* path, const char* mode) {
    if (dict_opened_count >= kDictSlots) {
        warning("dict_open: %s: 辞書ファイルがオープンできません", path);
        return -1;
    }
    int low = low_dict_open(path, mode);
    if (low < 0) {
        warning("dict_open: %s: 辞書ファイルがオープンできません", path);
        return -1;
    }
    char* name = strduplicate(path);
    if (!name) {
        // Without this the handle would keep its low slot with no dictionary number leading to it.
        low_dict_close(low);
        return -1;
    }
    const int id = dict_opened_count++;
    ozne_dict_var_dict[id] = {1, name, low};
    return id;
}

// Closes the dictionaries opened through dict_open and restarts the numbering at 0. Low slots
// opened directly are left to low_dict_close.
void dict_end() {
    for (int i = 0; i < kDictSlots; ++i) {
        if (ozne_dict_var_dict[i].opened) low_dict_close(ozne_dict_var_dict[i].low);
        GR_FREE(ozne_dict_var_dict[i].name);
        ozne_dict_var_dict[i] = {0, nullptr, 0};
    }
    dict_opened_count = 0;
}

int dict_is_opened(int slot) {
    return slot >= 0 && slot < kDictSlots && ozne_dict_var_dict[slot].opened;
}

int dict_count() {
    return dict_opened_count;
}

// Goes from number to low slot to handle, and gives null for a number out of range or not open.
TP* dict_handle(int slot) {
    return dict_is_opened(slot) ? low_dict_file_info[ozne_dict_var_dict[slot].low] : nullptr;
}

void dict_set_userdeffunc(TrieUserFunc hook) {
    for (int i = 0; i < dict_opened_count && i < kLowDictSlots; ++i)
        if (low_dict_file_info[i]) low_dict_file_info[i]->user_def_func = hook;
}

// Skips leading separators, copies one token and returns the position just after it. From
// ",a.dic,b.dic" it yields "a.dic" and returns a pointer to ",b.dic". outSize must be at least 1.
const char* strtoken(const char* text, const char* separators, char* out, size_t outSize) {
    text += std::strspn(text, separators);
    size_t n = std::strcspn(text, separators);
    // A token that is too long is cut to outSize - 1 bytes, yet the returned position lies past
    // the whole token, so its tail is not read as another one.
    size_t copy = n < outSize ? n : outSize - 1;
    std::memcpy(out, text, copy);
    out[copy] = 0;
    return text + n;
}

// A dictionary that cannot be found or opened is reported and passed over, and the result is still
// 0. Numbers go to successes only: if the first of two fails on an empty table, the second becomes
// number 0.
int open_dicts(const char* list, const char* searchPath, const char* mode) {
    if (!list) return 0;
    const char* p = list;
    while (*p) {
        char name[1024];
        p = strtoken(p, ",", name, sizeof(name));
        // Reached when only separators remain, as after a trailing comma.
        if (!name[0]) break;
        char path[4096];
        if (search_file(name, searchPath, path, sizeof(path)) || dict_open(path, mode) < 0)
            warning("open_dicts: %s: 辞書がオープンできませんでした", name);
    }
    return 0;
}

} // namespace glyphread::morph
