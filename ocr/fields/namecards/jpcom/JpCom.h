// The Japanese company library NMlibJpCom: katakana readings of company names from the piece database
// yomi_sys.dic in its resource folder.
#pragma once

#include <string>

#define NMJC_EXPORT __attribute__((visibility("default")))

struct sqlite3;
struct sqlite3_stmt;

// The reading database of company-name pieces; one shared instance serves all calls.
class NMJC_EXPORT NMJpComYomi {
public:
    NMJpComYomi();
    ~NMJpComYomi();
    NMJpComYomi(const NMJpComYomi&) = delete;
    NMJpComYomi& operator=(const NMJpComYomi&) = delete;
    void loadDBYomi();
    bool isOpen() const { return _dbYomi != nullptr; }
    // 0, -50 for an empty name, -1 without a database, -2 when a segment's first character is unknown.
    int searchCompanyYomi(const std::u16string& name, std::u16string& reading);
    // The reading of a piece, or false.
    bool executeSQLite(const std::u16string& piece, std::u16string& reading);

private:
    sqlite3* _dbYomi = nullptr;
    // The piece lookup, prepared once per connection (a name costs many lookups).
    sqlite3_stmt* _lookup = nullptr;
};

extern "C" {
NMJC_EXPORT int initLibrary();
NMJC_EXPORT int freeLibrary();
// The full-width reading of name (a new UTF-16 string, free() it; set only when not empty).
NMJC_EXPORT int cname_search_cname2cyomi(const char16_t* name, char16_t** reading);
NMJC_EXPORT int convertDBC2SBC(const char16_t* in, char16_t* out);
}
