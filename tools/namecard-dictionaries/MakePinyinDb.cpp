// Generator of the pinyin library's database CNPinyinDB.db from Unihan's readings (unicode-data's
// Unihan_Readings.txt.bz2). Every ideograph from U+4E00 to U+9FA5 gets one row, its caption three
// readings "taiwan;mainland;mainland with tone marks":
//   - mainland: the first kMandarin value, else the first kHanyuPinyin reading;
//   - taiwan: the second kMandarin value where Unihan gives one, else the mainland reading;
//   - the first two without tone marks (ü stays); a character without any reading gets "?".
// The same source gives the same bytes.
//
//   qvpinyindb <Unihan_Readings.txt.bz2> <CNPinyinDB.db>
#include "Unihan.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qvpinyindb <Unihan_Readings.txt.bz2> <CNPinyinDB.db>\n";
        return 2;
    }
    std::string text;
    if (!unihan::readBz2(argv[1], text)) {
        std::cerr << "qvpinyindb: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::map<unsigned long, unihan::Readings> readings = unihan::readingsOf(text);

    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out.parent_path());
    const std::string temporary = out.string() + ".part";
    std::filesystem::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) {
        std::cerr << "qvpinyindb: cannot create " << temporary << "\n";
        return 1;
    }
    sqlite3_exec(
        db, "PRAGMA journal_mode=OFF; BEGIN; CREATE TABLE T_CNPinyin (id TEXT PRIMARY KEY, caption TEXT);",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T_CNPinyin (id, caption) VALUES (?, ?)", -1, &insert, nullptr);
    int withReading = 0;
    for (unsigned long code = 0x4E00; code <= 0x9FA5; ++code) {
        const auto it = readings.find(code);
        std::string mainland, taiwan;
        if (it != readings.end()) {
            mainland = !it->second.mandarin.empty() ? it->second.mandarin[0] : it->second.hanyu;
            taiwan = it->second.mandarin.size() > 1 ? it->second.mandarin[1] : mainland;
        }
        const std::string caption =
            mainland.empty() ? "?"
                             : unihan::toneless(taiwan) + ";" + unihan::toneless(mainland) + ";" + mainland;
        withReading += !mainland.empty();
        char id[32];
        std::snprintf(id, sizeof(id), "ID_CJK_%lx", code);
        sqlite3_bind_text(insert, 1, id, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, caption.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::cerr << "qvpinyindb: " << sqlite3_errmsg(db) << "\n";
            return 1;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) return 1;
    std::filesystem::rename(temporary, out);
    std::cout << "CNPinyinDB.db: " << (0x9FA5 - 0x4E00 + 1) << " ideographs, " << withReading
              << " with a reading\n";
    return 0;
}
