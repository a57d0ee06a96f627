// Pinyin readings of Chinese text from CNPinyinDB.db.
#include "Pinyin.h"

#include "qv/Paths.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace {

// Turns text into readings one ideograph at a time. GetCNPinYin cuts the name into single
// ideographs and runs of other text, fetches each ideograph's caption through LoadString and
// searchFromStringTable, picks one of the readings in it and joins the pieces with the separator.
// Every lookup uses one shared read-only SQLite connection, opened at the first call that needs it
// and kept by defaultDBAccess. A lookup that fails adds an empty piece and does not stop the
// conversion.
struct StringTable {
    const char* file;
    const char* table;
};
// Indexed by enum_StringTable, so the rows must keep that order, and searchFromStringTable's range
// check must follow their number.
constexpr StringTable kStringTables[] = {
    {"/CNPinyinDB.db", "T_CNPinyin"},
    {"Kr/Lib/KRHangulDB.db", "T_KRHangul"},
    {"UniHanMapping.db", "T_UniHanMapping"},
};

// With the closing zero this fills the 1024 characters that a caller of GetCNPinYin provides.
constexpr size_t kResultLength = 1023;
constexpr int kCaptionLength = 64; // 63 characters and a zero

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

std::string libraryFolder() {
    return qv::paths::resourceDir("NMlibCNPinyin");
}

// Leaves one slash at the joint whichever side brings it: "/a/" with "/b" and "/a" with "b" both
// give "/a/b".
std::string joinComponent(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (!path.empty() && path.back() == '/') path.pop_back();
    return path + (name.empty() || name.front() == '/' ? "" : "/") + name;
}

// Ideographs outside this range are handled like letters and digits: copied to the result without
// a lookup.
bool isIdeograph(wchar_t c) {
    return c >= 0x4E00 && c <= 0x9FA5;
}

bool isSpace(wchar_t c) {
    return c == L' ' || c == L'\u3000';
}

// The lead byte gives the sequence length n, and 0x7F >> n masks its payload bits. For E4 B8 80, n
// is 3 and the value grows 0x4, 0x138, 0x4E00. A sequence cut off by the end of the text yields
// what its bytes give so far.
std::wstring fromUtf8(const std::string& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < text.size(); ++k)
            c = (c << 6) | (text[i + k] & 0x3F);
        out.push_back(static_cast<wchar_t>(c));
        i += n;
    }
    return out;
}

} // namespace

CNPinYinDBAccess* CNPinYinDBAccess::defaultDBAccess(const std::string& name) {
    static std::unique_ptr<CNPinYinDBAccess> shared;
    // A failed attempt leaves the pointer empty, so the next call tries again. The static keeps
    // ownership; callers must not delete what they get.
    if (!shared) shared = initWith(joinComponent(libraryFolder(), name));
    return shared.get();
}

std::unique_ptr<CNPinYinDBAccess> CNPinYinDBAccess::initWith(const std::string& path) {
    if (path.empty()) return nullptr;
    std::unique_ptr<CNPinYinDBAccess> access(new CNPinYinDBAccess);
    access->setDBFullPath(path);
    // Only an absent file is refused here. After another open error the object exists without a
    // handle, and its queries return no rows.
    if (access->openDatabase() == -1) return nullptr;
    return access;
}

CNPinYinDBAccess::~CNPinYinDBAccess() {
    if (_sqlite3DB != nullptr) sqlite3_close(_sqlite3DB);
}

int CNPinYinDBAccess::openDatabase() {
    if (_sqlite3DB != nullptr) return 0;
    struct stat st {};
    if (stat(_dbFullPath.c_str(), &st) != 0) {
        NSLog("Database file does not exist.[%s]", _dbFullPath.c_str());
        return -1;
    }
    const int rc = sqlite3_open_v2(_dbFullPath.c_str(), &_sqlite3DB, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        NSLog("Open Database failed.[%s]", _dbFullPath.c_str());
        // SQLite can hand back a handle even when opening fails, and it must be closed. Resetting
        // the pointer keeps the destructor from closing it twice and lets a later call try again.
        sqlite3_close(_sqlite3DB);
        _sqlite3DB = nullptr;
    }
    return rc;
}

std::vector<CNPinYinDBAccess::Row> CNPinYinDBAccess::executeQuery(const std::string& sql,
                                                                  const std::vector<std::string>& values) {
    std::vector<Row> rows;
    if (_sqlite3DB == nullptr || sql.size() > 999) return rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_sqlite3DB, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK)
        return rows;
    // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, so the binding
    // does not depend on the lifetime of values.
    for (size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(statement, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // A NULL column comes back as a null pointer, which a std::string cannot be built
            // from; it is stored as empty text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            row[sqlite3_column_name(statement, c)] = text != nullptr ? text : "";
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    // The loop also ends on an error, so rows read before one are dropped and callers never see a
    // partial result.
    if (rc != SQLITE_DONE) rows.clear();
    return rows;
}

std::unique_ptr<std::string> searchFromStringTable(int table, unsigned int code) {
    if (table < 0 || table > 2) return nullptr;
    char id[32];
    // Ids hold the code in lowercase hex without padding: U+4E00 is looked up as "ID_CJK_4e00".
    std::snprintf(id, sizeof(id), "ID_CJK_%x", code);
    CNPinYinDBAccess* access = CNPinYinDBAccess::defaultDBAccess(kStringTables[table].file);
    if (access == nullptr) return nullptr;
    // A table name cannot be a bound parameter, so it is joined into the SQL from the constant
    // array; the id is bound.
    const auto rows = access->executeQuery(
        std::string("SELECT caption FROM ") + kStringTables[table].table + " WHERE id = ?", {id});
    // An id found twice counts as not found, just like a missing one.
    if (rows.size() != 1) return nullptr;
    const auto it = rows[0].find("caption");
    return it != rows[0].end() ? std::make_unique<std::string>(it->second) : nullptr;
}

int LoadString(int table, unsigned int code, wchar_t* out, int size) {
    if (out == nullptr || size < 1) return -1;
    out[0] = 0;
    const auto caption = searchFromStringTable(table, code);
    if (!caption) return -2;
    const std::wstring text = fromUtf8(*caption);
    // Longer captions are cut to leave room for the zero: a size of 64 keeps 63 characters.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::wmemcpy(out, text.data(), n);
    out[n] = 0;
    return 0;
}

void DeleteRepeatSpaceChar(std::wstring& text, const wchar_t* separator) {
    if (separator == nullptr || separator[0] == 0 || separator[1] != 0 || !isSpace(separator[0])) return;
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The first space of a run survives, so a U+0020 followed by a U+3000 stays a U+0020. With
        // the trimming below, "  A  B " becomes "A B".
        if (isSpace(text[i]) && i > 0 && isSpace(text[i - 1])) continue;
        out.push_back(text[i]);
    }
    const size_t first = out.find_first_not_of(L" \u3000");
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    const size_t last = out.find_last_not_of(L" \u3000");
    text = out.substr(first, last - first + 1);
}

extern "C" int GetCNPinYin(const wchar_t* name, wchar_t* out, const wchar_t* separator, int mode) {
    if (out == nullptr || name == nullptr || separator == nullptr) return 0;
    if (CNPinYinDBAccess::defaultDBAccess(kStringTables[kStringTablePinyin].file) == nullptr) return 0;
    if (mode < 0 || mode > 2) return 0;
    const std::wstring sep = separator;
    std::wstring result;
    const size_t length = std::wcslen(name);
    for (size_t i = 0; i < length;) {
        const size_t at = i;
        std::wstring piece;
        if (isIdeograph(name[i])) {
            wchar_t caption[kCaptionLength];
            if (LoadString(kStringTablePinyin, static_cast<unsigned int>(name[i]), caption, kCaptionLength) !=
                0)
                caption[0] = 0;
            piece = caption;
            const size_t first = piece.find(L';');
            // A caption lists its readings between semicolons. From "a;b;c" modes 0, 1 and 2 take
            // a, b and c; from "a;b" mode 2 falls back to b; a caption without a semicolon is used
            // whole in every mode.
            if (piece != L"?" && first != std::wstring::npos) {
                const size_t second = piece.find(L';', first + 1);
                if (mode == 0)
                    piece = piece.substr(0, first);
                else if (mode == 1)
                    piece = piece.substr(first + 1, second == std::wstring::npos ? std::wstring::npos
                                                                                 : second - first - 1);
                else
                    piece = piece.substr((second == std::wstring::npos ? first : second) + 1);
            }
            ++i;
        } else {
            size_t end = i;
            while (end < length && !isIdeograph(name[end]))
                ++end;
            piece.assign(name + i, name + end);
            DeleteRepeatSpaceChar(piece, separator);
            i = end;
        }
        // No separator goes before the first piece or after a result that already ends in one. An
        // ideograph without a caption between two others therefore leaves a single separator, not
        // two.
        if (at != 0 && !result.empty() && !sep.empty() &&
            result.compare(result.size() >= sep.size() ? result.size() - sep.size() : 0, sep.size(), sep) !=
                0)
            result += sep;
        result += piece;
    }
    if (result.size() > kResultLength) result.resize(kResultLength);
    std::wmemcpy(out, result.c_str(), result.size() + 1);
    return 1;
}
