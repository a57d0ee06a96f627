// The pinyin library NMlibCNPinyin: readings of Chinese text, character by character, from the SQLite
// database beside the library.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#define NMCN_EXPORT __attribute__((visibility("default")))

struct sqlite3;

enum enum_StringTable { kStringTablePinyin = 0, kStringTableHangul = 1, kStringTableUniHan = 2 };

// Access to one reading database; one shared instance per loaded library.
class NMCN_EXPORT CNPinYinDBAccess {
public:
    using Row = std::map<std::string, std::string>;
    // The shared instance, created at the first call that can open library folder + name; later calls
    // return it whatever name they give; null while it cannot be created.
    static CNPinYinDBAccess* defaultDBAccess(const std::string& name);
    // Null for an empty path or a file that does not exist.
    static std::unique_ptr<CNPinYinDBAccess> initWith(const std::string& path);
    ~CNPinYinDBAccess();
    void setDBFullPath(const std::string& path) { _dbFullPath = path; }
    const std::string& dbFullPath() const { return _dbFullPath; }
    // 0 when open (or already open); -1 when the file is absent; otherwise SQLite's open result.
    int openDatabase();
    // All rows of the query with its values bound in order; empty when it fails or has no row.
    std::vector<Row> executeQuery(const std::string& sql, const std::vector<std::string>& values = {});

private:
    std::string _dbFullPath;
    sqlite3* _sqlite3DB = nullptr;
};

// The caption of a character in a string table, or null.
NMCN_EXPORT std::unique_ptr<std::string> searchFromStringTable(int table, unsigned int code);
// The caption as wide text into out: 0, -1 for a null out or a size below 1, -2 without a caption.
NMCN_EXPORT int LoadString(int table, unsigned int code, wchar_t* out, int size);
// Trims and joins runs of U+0020 and U+3000 when the separator is one of them.
NMCN_EXPORT void DeleteRepeatSpaceChar(std::wstring& text, const wchar_t* separator);

extern "C" {
// The reading of name into out (1024 characters): 1 when written, 0 otherwise. Mode 0, 1 or 2 picks
// the first, second or third reading of each character.
NMCN_EXPORT int GetCNPinYin(const wchar_t* name, wchar_t* out, const wchar_t* separator, int mode);
}
