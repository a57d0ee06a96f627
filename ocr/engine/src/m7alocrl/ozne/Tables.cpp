/*
 * Parses the category table, the connection cost table and the one-character cost table from
 * null-terminated line arrays into globals that the analyser's cost look-ups read. Both cost
 * tables are built alike: readSquare makes a table from a size line and its rows, then readTriples
 * overwrites single cells, each with a function that turns a written value into a stored cost.
 * Cells are addressed as [rc][lc], the left morpheme's rc picking the row. The symbol table and
 * profile must be loaded first, and the connection table before the one-character corrections,
 * whose bounds depend on its size.
 */
#include "m7alocrl/ozne/Tables.h"

#include "m7alocrl/ozne/BuiltinTables.h"
#include "m7alocrl/ozne/Profile.h"
#include "m7alocrl/ozne/SymbolTable.h"
#include "m7alocrl/ozne/Warning.h"

#include "glyphread/Memory.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace glyphread::morph {

// Indexed by the value the "pos" symbol table gives a category name.
POS_ENTRY pos_tbl[kPosRows];
int32_t** connect_table_access_vector = nullptr;
int connect_table_lc_size = 0;
int connect_table_rc_size = 0;
int32_t** ict_access_vector = nullptr;

namespace {

int ict_lc_size = 0;
int ict_rc_size = 0;

// Works on a copy because strtok_r writes into its input; the copy holds 255 bytes, so the rest of
// a longer line is dropped. Space, tab and comma lie below 0x40, where Shift-JIS second bytes
// begin, so a separator cannot match half a character.
std::vector<std::string> tokens(const char* line, const char* separators) {
    std::vector<std::string> out;
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s", line);
    char* save = nullptr;
    for (char* t = strtok_r(buffer, separators, &save); t; t = strtok_r(nullptr, separators, &save))
        out.push_back(t);
    return out;
}

bool skipLine(const char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    return !*line || *line == '#' || *line == '\n' || *line == '\r';
}

// The whole token must be a decimal number: "12" gives 12, while "12a" fails although *out is
// already 12. A trailing newline fails too, so lines that end in a number must come without one.
bool integer(const std::string& s, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    *out = std::strtol(s.c_str(), &end, 10);
    return *end == 0;
}

char* copyText(const std::string& s) {
    auto* c = static_cast<char*>(GR_MALLOC(s.size() + 1));
    if (c) std::memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

// The rows own their two texts, so these are released before the row is cleared. A category
// without a line keeps needed at 1.
void resetPos() {
    for (POS_ENTRY& e : pos_tbl) {
        GR_FREE(e.major);
        GR_FREE(e.minor);
        e = {};
        e.needed = 1;
    }
}

// The fallback serves a missing key only; text that does not start with a number yields 0.
int profileInt(const char* key, int fallback) {
    const char* v = get_field_value(key);
    return v ? int(std::strtol(v, nullptr, 10)) : fallback;
}

// A table of rc rows by lc columns in one block; 0 or 1.
int32_t** newTable(int lcSize, int rcSize) {
    // The row pointers lead into one zeroed body: with lcSize 3, table[1][2] is body[5]. rows[0]
    // is the start of the body, which is how freeTable finds it, so rcSize must be at least 1.
    auto** rows = static_cast<int32_t**>(GR_MALLOC(sizeof(int32_t*) * size_t(rcSize)));
    auto* body = static_cast<int32_t*>(GR_CALLOC(size_t(lcSize) * size_t(rcSize), sizeof(int32_t)));
    if (!rows || !body) {
        GR_FREE(rows);
        GR_FREE(body);
        return nullptr;
    }
    for (int y = 0; y < rcSize; ++y)
        rows[y] = body + size_t(y) * size_t(lcSize);
    return rows;
}

// The body goes first because its address is read from t[0]. The reference lets the global itself
// become null, which the readers and look-ups test.
void freeTable(int32_t**& t) {
    if (t) {
        GR_FREE(t[0]);
        GR_FREE(t);
    }
    t = nullptr;
}

// Reads "x y" and y rows of x values; `store` maps a value to what the table keeps.
int readSquare(const char* const* lines, const char* name, const char* prefix, int32_t**& table, int& lcSize,
               int& rcSize, int32_t (*store)(long)) {
    int i = 0;
    while (lines[i] && skipLine(lines[i]))
        ++i;
    if (!lines[i]) {
        warning("%s: %s: 接続表の x (前接コード) のサイズが得られませんでした", prefix, name);
        return 1;
    }
    // Width (lc count) comes before height (rc count): after "3 2" follow two rows of three
    // values, and the last one goes to table[1][2].
    std::vector<std::string> sizes = tokens(lines[i], " \t");
    long x = 0, y = 0;
    if (sizes.empty() || !integer(sizes[0], &x)) {
        warning("%s: %s: 接続表の x (前接コード) のサイズが得られませんでした", prefix, name);
        return 1;
    }
    if (sizes.size() < 2 || !integer(sizes[1], &y)) {
        warning("%s: %s: 接続表の y (後接コード) のサイズが得られませんでした", prefix, name);
        return 1;
    }
    // Keeps the table at no more than 16777216 cells and rules out one without rows.
    if (x <= 0 || y <= 0 || x > 4096 || y > 4096) {
        warning("%s: %s: 接続表のサイズ指定が異常です", prefix, name);
        return 1;
    }
    // Failures above leave an earlier table in place; failures below end with a null table.
    freeTable(table);
    table = newTable(int(x), int(y));
    if (!table) {
        warning("%s: %s: 接続表のためのメモリが確保できませんでした", prefix, name);
        return 1;
    }
    lcSize = int(x);
    rcSize = int(y);
    int row = 0;
    // Reading stops after y rows, so further lines are ignored, as are values past the x-th in a
    // row.
    for (++i; lines[i] && row < y; ++i) {
        if (skipLine(lines[i])) continue;
        // Rows may be longer than one line buffer; they are read whole.
        std::vector<std::string> values;
        {
            std::string copy = lines[i];
            char* save = nullptr;
            for (char* t = strtok_r(copy.data(), " \t", &save); t; t = strtok_r(nullptr, " \t", &save))
                values.push_back(t);
        }
        if (long(values.size()) < x) {
            warning("%s: %s: %d: 接続表の x 軸方向の要素が足りません", prefix, name, i + 1);
            freeTable(table);
            return 1;
        }
        for (long c = 0; c < x; ++c) {
            long v = 0;
            if (!integer(values[size_t(c)], &v)) {
                warning("%s: %s: %d: 接続表の x 軸方向の要素が足りません", prefix, name, i + 1);
                freeTable(table);
                return 1;
            }
            table[row][c] = store(v);
        }
        ++row;
    }
    if (row < y) {
        warning("%s: %s: 接続表の行数が足りません", prefix, name);
        freeTable(table);
        return 1;
    }
    return 0;
}

// The store functions are plain function pointers and cannot capture, so they take the defaults
// from here. read_connect_table and read_ict set them from the profile before any value is
// converted.
int32_t defaultConnectCost = 10000;
int32_t defaultOneCharCost = 5;

// A numeric token is the code itself; other tokens are looked up as names, where a nonzero result
// means not found.
bool code(const std::string& token, const char* table, long* out) {
    if (integer(token, out)) return true;
    int32_t v = 0;
    if (symbol_table_find_key(table, token.c_str(), &v)) return false;
    *out = v;
    return true;
}

// lc rc value lines applied to a table in line order.
int readTriples(const char* const* lines, const char* prefix, int32_t** table, int lcSize, int rcSize,
                int32_t (*store)(long)) {
    // The line "3 5 1" sets table[5][3], since lc comes first in the text but second in the index.
    // A bad line ends the reading with earlier lines already applied, so the initialisers then
    // free the whole table.
    for (int i = 0; lines[i]; ++i) {
        if (skipLine(lines[i])) continue;
        std::vector<std::string> t = tokens(lines[i], " \t,");
        long lc = 0, rc = 0, value = 0;
        if (t.size() < 3 || !code(t[0], "lc", &lc) || !code(t[1], "rc", &rc) || !integer(t[2], &value)) {
            warning("%s: %s: 書式エラー", prefix, lines[i]);
            return 1;
        }
        if (lc < 0 || rc < 0 || lc >= lcSize || rc >= rcSize) {
            warning("%s: %d %d %d: 接続表のサイズをはみ出しています", prefix, int(lc), int(rc), int(value));
            return 1;
        }
        table[rc][lc] = store(value);
    }
    return 0;
}

} // namespace

// A line holds a category name, an internal category name, two texts and four integers. A faulty
// line is reported and the rest still loads; a missing symbol table or lack of memory returns 1.
int pos_table_read(const char* const* lines, const char* name) {
    resetPos();
    if (!symbol_table_get_table("内部品詞")) {
        warning("pos_table_read_aux: [%s]: 内部品詞の定義が見つかりません", name);
        return 1;
    }
    if (!symbol_table_get_table("pos")) {
        warning("pos_table_read_aux: [%s]: 品詞の定義が見つかりません", name);
        return 1;
    }
    for (int i = 0; lines[i]; ++i) {
        if (skipLine(lines[i])) continue;
        std::vector<std::string> t = tokens(lines[i], " \t,");
        if (t.size() < 4) {
            warning("%s: %d: 書式エラー", name, i + 1);
            continue;
        }
        int32_t row = 0, internal = 0;
        if (symbol_table_find_key("pos", t[0].c_str(), &row)) {
            warning("%s: %d: %s: 定義が見つかりません", name, i + 1, t[0].c_str());
            continue;
        }
        if (row < 0 || row >= kPosRows) {
            warning("%s: %d: %s: Value is too large.", name, i + 1, t[0].c_str());
            continue;
        }
        if (symbol_table_find_key("内部品詞", t[1].c_str(), &internal)) {
            warning("%s: %d: %s: Definition not found.", name, i + 1, t[1].c_str());
            continue;
        }
        POS_ENTRY& e = pos_tbl[row];
        GR_FREE(e.major);
        GR_FREE(e.minor);
        e.internal = internal;
        e.major = copyText(t[2]);
        e.minor = copyText(t[3]);
        if (!e.major || !e.minor) return 1;
        // Eight bytes, a space, fourteen bytes and a space make 24, which with the final zero
        // fills formatted exactly. The widths count bytes, so at most four and seven double-byte
        // characters appear.
        std::snprintf(e.formatted, sizeof(e.formatted), "%-8.8s %-14.14s ", e.major, e.minor);
        long flags[4] = {0, 0, 0, 1};
        size_t n = 0;
        // The four flags are stored only if all parse. A line that falls short keeps its texts and
        // internal code, and the row's flags stay as they were.
        for (; n < 4 && 4 + n < t.size() && integer(t[4 + n], &flags[n]); ++n) {
        }
        if (n < 4) {
            warning("%s: %d: 書式エラー", name, i + 1);
            continue;
        }
        e.sentence_initial = int(flags[0]);
        e.content = int(flags[1]);
        e.third = int(flags[2]);
        e.needed = int(flags[3]);
    }
    return 0;
}

void pos_table_free() {
    resetPos();
}

// The lines only say whether a pair connects: nonzero becomes cost 0, zero the default cost. That
// default is fetched first because the conversion uses it, here and later in
// read_supplementary_connect_table.
int read_connect_table(const char* const* lines, const char* name) {
    defaultConnectCost = profileInt("デフォルト連接コスト", 10000);
    return readSquare(lines, name, "read_connect_table", connect_table_access_vector, connect_table_lc_size,
                      connect_table_rc_size, [](long v) -> int32_t { return v ? 0 : defaultConnectCost; });
}

int read_supplementary_connect_table(const char* const* lines, const char*) {
    if (!connect_table_access_vector) return 1;
    return readTriples(lines, "read_supplementary_connect_table", connect_table_access_vector,
                       connect_table_lc_size, connect_table_rc_size,
                       [](long v) -> int32_t { return v ? 0 : defaultConnectCost; });
}

// Stores costs as written, overriding what the two flag-based readers put in the same cells, so it
// runs after them.
int read_cct(const char* const* lines, const char*) {
    if (!connect_table_access_vector) return 1;
    return readTriples(lines, "read_cct", connect_table_access_vector, connect_table_lc_size,
                       connect_table_rc_size, [](long v) -> int32_t { return int32_t(v); });
}

void connect_table_free() {
    freeTable(connect_table_access_vector);
    connect_table_lc_size = connect_table_rc_size = 0;
}

void dump_connect_table(FILE* out) {
    std::fprintf(out, "%c 接続表\n%c x (lc) のサイズ y (rc) のサイズ (接続表のサイズ)\n", '#', '#');
    std::fprintf(out, "%d %d\n", connect_table_lc_size, connect_table_rc_size);
    for (int y = 0; y < connect_table_rc_size; ++y) {
        std::fprintf(out, "%c y = %d\n", '#', y);
        for (int x = 0; x < connect_table_lc_size; ++x)
            std::fprintf(out, "%d ", connect_table_access_vector[y][x]);
        std::fprintf(out, "\n");
    }
}

// Zero stands for the default cost here, while corrections from read_supplementary_ict are stored
// as written, zero included.
int read_ict(const char* const* lines, const char* name) {
    defaultOneCharCost = profileInt("デフォルト一文字形態素連接コスト", 5);
    return readSquare(lines, name, "read_ict", ict_access_vector, ict_lc_size, ict_rc_size,
                      [](long v) -> int32_t { return v ? int32_t(v) : defaultOneCharCost; });
}

int read_supplementary_ict(const char* const* lines, const char*) {
    if (!ict_access_vector) return 1;
    // Corrections are checked against the connection table's size.
    const int lc = connect_table_lc_size < ict_lc_size ? connect_table_lc_size : ict_lc_size;
    // The smaller size also keeps writes inside the one-character table. If no connection table
    // was ever loaded the bounds are 0, and the first correction line is rejected.
    const int rc = connect_table_rc_size < ict_rc_size ? connect_table_rc_size : ict_rc_size;
    return readTriples(lines, "read_supplementary_ict", ict_access_vector, lc, rc,
                       [](long v) -> int32_t { return int32_t(v); });
}

void ict_free() {
    freeTable(ict_access_vector);
    ict_lc_size = ict_rc_size = 0;
}

// The left word's code picks the row. Codes outside the table cost the default, whereas
// ict_pair_cost gives 0 for them.
int32_t ict_connectable(int left, int right) {
    if (!ict_access_vector || left < 0 || right < 0 || left >= ict_rc_size || right >= ict_lc_size)
        return defaultOneCharCost;
    return ict_access_vector[left][right];
}

int32_t ict_pair_cost(int leftRc, int leftSc, int rightLc) {
    if (rightLc == leftSc || !ict_access_vector || leftRc < 0 || rightLc < 0 || rightLc >= ict_lc_size ||
        leftRc >= ict_rc_size)
        return 0;
    return ict_access_vector[leftRc][rightLc];
}

namespace {

const char* tableName(const char* key, const char* fallback) {
    const char* v = get_field_value(key);
    return v ? v : fallback;
}

} // namespace

int pos_table_initialize() {
    return pos_table_read(bi_pos, tableName("品詞定義ファイル名", "tovra.pos"));
}

// Flags, flag corrections and explicit costs are applied in this order, since later steps
// overwrite earlier cells. If a correction step fails the table is freed, so no half-corrected
// table stays in use.
int connect_table_initialize() {
    if (read_connect_table(bi_ctb, tableName("接続表ファイル名", "tovra.ctb"))) return 1;
    if (read_supplementary_connect_table(bi_sct, tableName("接続表修正情報ファイル名", "tovra.sct")) ||
        read_cct(bi_cct, tableName("連接コスト表ファイル名", "tovra.cct"))) {
        connect_table_free();
        return 1;
    }
    return 0;
}

// Runs after connect_table_initialize, whose table size bounds the corrections.
int ict_initialize() {
    if (read_ict(bi_ict, tableName("一文字形態素連接コスト表ファイル名", "tovra.ict"))) return 1;
    if (read_supplementary_ict(bi_ics,
                               tableName("一文字形態素連接コスト表修正情報ファイル名", "tovra.ics"))) {
        ict_free();
        return 1;
    }
    return 0;
}

void dump_ict(FILE* out) {
    std::fprintf(out,
                 "%c 一文字形態素連接コスト表\n%c x (lc) のサイズ y (rc) のサイズ "
                 "(一文字形態素連接コスト表のサイズ)\n",
                 '#', '#');
    std::fprintf(out, "%d %d\n", ict_lc_size, ict_rc_size);
    for (int y = 0; y < ict_rc_size; ++y) {
        std::fprintf(out, "%c y = %d\n", '#', y);
        for (int x = 0; x < ict_lc_size; ++x)
            std::fprintf(out, "%d ", ict_access_vector[y][x]);
        std::fprintf(out, "\n");
    }
}

} // namespace glyphread::morph
