// Generator of the pinyin library's database CNPinyinDB.db from Unihan's readings (unicode-data's
// Unihan_Readings.txt.bz2). Every ideograph from U+4E00 to U+9FA5 gets one row, its caption three
// readings "taiwan;mainland;mainland with tone marks":
//   - mainland: the first kMandarin value, else the first kHanyuPinyin reading;
//   - taiwan: the second kMandarin value where Unihan gives one, else the mainland reading;
//   - the first two without tone marks (ü stays); a character without any reading gets "?".
// The same source gives the same bytes.
//
//   qvpinyindb <Unihan_Readings.txt.bz2> <CNPinyinDB.db>
#include <bzlib.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Readings {
    std::vector<std::string> mandarin;
    std::string hanyu;
};

bool readBz2(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    int error = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&error, f, 0, 0, nullptr, 0);
    char buffer[1 << 16];
    while (error == BZ_OK) {
        const int n = BZ2_bzRead(&error, bz, buffer, sizeof(buffer));
        if (n > 0) out.append(buffer, n);
    }
    BZ2_bzReadClose(&error, bz);
    std::fclose(f);
    return !out.empty();
}

// Tone-marked vowels (UTF-8) and their plain forms.
const std::pair<const char*, const char*> kTones[] = {
    {"ā", "a"}, {"á", "a"}, {"ǎ", "a"}, {"à", "a"}, {"ē", "e"}, {"é", "e"}, {"ě", "e"},
    {"è", "e"}, {"ī", "i"}, {"í", "i"}, {"ǐ", "i"}, {"ì", "i"}, {"ō", "o"}, {"ó", "o"},
    {"ǒ", "o"}, {"ò", "o"}, {"ū", "u"}, {"ú", "u"}, {"ǔ", "u"}, {"ù", "u"}, {"ǖ", "ü"},
    {"ǘ", "ü"}, {"ǚ", "ü"}, {"ǜ", "ü"}, {"ń", "n"}, {"ň", "n"}, {"ǹ", "n"}, {"ḿ", "m"},
    {"m̀", "m"}, {"ê̄", "ê"}, {"ế", "ê"}, {"ê̌", "ê"}, {"ề", "ê"},
};

std::string toneless(std::string text) {
    for (const auto& [marked, plain] : kTones)
        for (size_t at; (at = text.find(marked)) != std::string::npos;)
            text.replace(at, std::string(marked).size(), plain);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qvpinyindb <Unihan_Readings.txt.bz2> <CNPinyinDB.db>\n";
        return 2;
    }
    std::string text;
    if (!readBz2(argv[1], text)) {
        std::cerr << "qvpinyindb: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::map<unsigned long, Readings> readings;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("U+", 0) != 0) continue;
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const unsigned long code = std::strtoul(line.c_str() + 2, nullptr, 16);
        if (code < 0x4E00 || code > 0x9FA5) continue;
        const std::string field = line.substr(tab1 + 1, tab2 - tab1 - 1), value = line.substr(tab2 + 1);
        if (field == "kMandarin") {
            std::istringstream values(value);
            for (std::string v; values >> v;)
                readings[code].mandarin.push_back(v);
        } else if (field == "kHanyuPinyin") {
            // "10028.100:zhōng,zhòng 10029.010:...": the first reading of the first entry.
            const size_t colon = value.find(':');
            if (colon != std::string::npos)
                readings[code].hanyu = value.substr(colon + 1, value.find_first_of(", ", colon) - colon - 1);
        }
    }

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
            mainland.empty() ? "?" : toneless(taiwan) + ";" + toneless(mainland) + ";" + mainland;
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
