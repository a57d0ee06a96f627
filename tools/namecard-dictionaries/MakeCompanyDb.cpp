// Generator of the Japanese company library's piece database yomi_sys.dic (SQLite, table comNames) from
// IPADIC's sources (EUC-JP): organisation names (Noun.org.csv), common nouns (Noun.csv) and, so that
// every segment's first character has a reading, the pieces of its other sources; plus the legal-form
// words of company names. Where IPADIC lists a surface several times, the reading of its lowest cost
// wins. The same sources give the same bytes.
//
//   qvcompanydb <IPADIC folder> <yomi_sys.dic>
#include <iconv.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts one EUC-JP line. An unavailable converter or an invalid byte sequence gives an empty
// string, which main then drops because it splits into fewer than 12 fields.
std::string toUtf8(const std::string& euc) {
    iconv_t cd = iconv_open("UTF-8", "EUC-JP");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Twice the input is enough room: a two-byte EUC-JP kanji becomes three bytes in UTF-8.
    std::string out(euc.size() * 2 + 8, '\0');
    char* in = const_cast<char*>(euc.data());
    size_t inLeft = euc.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return {};
    // outLeft counts the unwritten bytes. Two kanji are 4 bytes in, so the buffer is 16; 6 get
    // written, 10 remain and the size becomes 6.
    out.resize(out.size() - outLeft);
    return out;
}

// Abbreviated forms carry the reading of the full word, so ㈱, （株） and 株式会社 all read the same.
const std::pair<const char*, const char*> kLegalForms[] = {
    {"株式会社", "カブシキガイシャ"},
    {"有限会社", "ユウゲンガイシャ"},
    {"合同会社", "ゴウドウガイシャ"},
    {"合資会社", "ゴウシガイシャ"},
    {"合名会社", "ゴウメイガイシャ"},
    {"一般社団法人", "イッパンシャダンホウジン"},
    {"一般財団法人", "イッパンザイダンホウジン"},
    {"公益社団法人", "コウエキシャダンホウジン"},
    {"公益財団法人", "コウエキザイダンホウジン"},
    {"特定非営利活動法人", "トクテイヒエイリカツドウホウジン"},
    {"医療法人", "イリョウホウジン"},
    {"学校法人", "ガッコウホウジン"},
    {"社会福祉法人", "シャカイフクシホウジン"},
    {"（株）", "カブシキガイシャ"},
    {"（有）", "ユウゲンガイシャ"},
    {"㈱", "カブシキガイシャ"},
    {"㈲", "ユウゲンガイシャ"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qvcompanydb <IPADIC folder> <yomi_sys.dic>\n";
        return 2;
    }
    struct Best {
        long cost;
        std::string reading;
    };
    std::map<std::string, Best> pieces;
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.path().extension() == ".csv") sources.push_back(entry.path());
    // Directory order is unspecified, and between equal costs the first one read stays, so sorting
    // keeps the result reproducible.
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::cerr << "qvcompanydb: no IPADIC sources in " << argv[1] << "\n";
        return 1;
    }
    for (const std::filesystem::path& source : sources) {
        std::ifstream in(source, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> f;
            std::string field;
            for (std::istringstream s(toUtf8(line)); std::getline(s, field, ',');)
                f.push_back(field);
            // Field 0 is the surface, 3 the cost and 11 the reading; "*" there means that no
            // reading is given.
            if (f.size() < 12 || f[0].empty() || f[11].empty() || f[11] == "*") continue;
            const long cost = std::stol(f[3]);
            auto it = pieces.find(f[0]);
            // With costs 5000, 3000 and 3000 for one surface, the second entry wins; the strict
            // comparison keeps the third from replacing it.
            if (it == pieces.end() || cost < it->second.cost) pieces[f[0]] = {cost, f[11]};
        }
    }
    // Runs after the sources are read, so these readings replace IPADIC's for the same surface.
    for (const auto& [moji, yomi] : kLegalForms)
        pieces[moji] = {-1000000, yomi};

    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out.parent_path());
    const std::string temporary = out.string() + ".part";
    // A leftover from an aborted run would already hold the table, and CREATE TABLE would fail.
    std::filesystem::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) return 1;
    // One transaction spans all inserts. Without a journal nothing can be rolled back, but a
    // failed run spoils only the temporary file.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; BEGIN; CREATE TABLE comNames (moji TEXT PRIMARY KEY, yomi TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO comNames (moji, yomi) VALUES (?, ?)", -1, &insert, nullptr);
    // The map yields unique keys in byte order, which satisfies the primary key and fixes the row
    // order.
    for (const auto& [moji, best] : pieces) {
        sqlite3_bind_text(insert, 1, moji.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, best.reading.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::cerr << "qvcompanydb: " << sqlite3_errmsg(db) << "\n";
            return 1;
        }
        // A stepped statement must be reset before new values can be bound.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const bool ok = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) return 1;
    // Replaces the target only after a successful commit and close, so earlier failures leave an
    // existing dictionary untouched.
    std::filesystem::rename(temporary, out);
    std::cout << "yomi_sys.dic: " << pieces.size() << " pieces\n";
    return 0;
}
