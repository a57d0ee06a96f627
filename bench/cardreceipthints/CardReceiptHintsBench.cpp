// Card search against the bare SQLite query of the same zip code: a card dictionary with 200 corrected
// cards under one zip code, none of which agrees with the searched card, so the search reads them all
// and compares every field (with the revision walk of each). The peer opens the file, runs the same
// join for the zip code, reads every column of every row and closes the file, as the search does.
// The search runs one more statement per entry (the walk back over the corrections into the entry's
// company, which the schema does not index), so the ratio is the price of that walk.
//
// Receipt lookup against a plain read and split of the same file: a user receipt dictionary file of
// 2,000 records under one five-digit prefix; ours is UserReceiptDictionary::Search, the peer reads the
// bytes, unscrambles them, splits lines and tabs and finds the key.
//
// Ours and the peer run alternately (the order swapped each repetition); each line prints both medians
// with the range of the repetitions and the ratio ours / peer.
//
// cardreceipthints_bench [repetitions]   (default 9, at least 5)

#include "CardReceiptHints/CardDictionary.h"
#include "CardReceiptHints/ReceiptDictionary.h"
#include "CardReceiptHints/Suggestion.h"

#include "qv/Paths.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double median = 0, low = 0, high = 0;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    return {n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2, ms.front(), ms.back()};
}

double timeMs(const std::function<void()>& work, int rounds) {
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

void compare(const char* name, int repetitions, int rounds, const std::function<void()>& ours,
             const std::function<void()>& peer) {
    ours();
    peer();
    std::vector<double> a, b;
    for (int r = 0; r < repetitions; ++r) {
        if (r % 2) {
            b.push_back(timeMs(peer, rounds));
            a.push_back(timeMs(ours, rounds));
        } else {
            a.push_back(timeMs(ours, rounds));
            b.push_back(timeMs(peer, rounds));
        }
    }
    Figures o = figuresOf(a), p = figuresOf(b);
    std::printf("%-34s ours %8.3f ms [%.3f-%.3f]  peer %8.3f ms [%.3f-%.3f]  ratio %5.2f\n", name, o.median,
                o.low, o.high, p.median, p.low, p.high, o.median / p.median);
    std::fflush(stdout);
}

std::shared_ptr<crh::BusinessCard> card(const std::string& id, const std::string& company) {
    auto c = std::make_shared<crh::BusinessCard>();
    c->ContentID = id;
    c->ZipCode = "100-0001";
    c->Company = company;
    c->CardAddress = "1-2-3 Chiyoda, Chiyoda-ku, Tokyo";
    c->Website = "www.company" + id + ".example";
    c->Email = "someone@company" + id + ".example";
    return c;
}

const char* kPeerQuery = "SELECT card.*, com.Value AS comV, com.NormalizedValue AS comNV, kana.Value AS "
                         "kanaV, kana.NormalizedValue AS "
                         "kanaNV, adr.Value AS adrV, adr.NormalizedValue AS adrNV, web.Value AS webV, "
                         "web.NormalizedValue AS webNV, "
                         "mail.Value AS mailV, mail.NormalizedValue AS mailNV FROM ModifiedCardInfo card "
                         "INNER JOIN Company com ON com.Id "
                         "= card.CompanyId INNER JOIN CompanyKana kana ON kana.Id = card.CompanyKanaId INNER "
                         "JOIN Address adr ON adr.Id "
                         "= card.AddressId INNER JOIN Website web ON web.Id = card.WebsiteId INNER JOIN "
                         "EmailDomain mail ON mail.Id = "
                         "card.EmailDomainId WHERE card.ZipCode = ? ORDER BY card.LastUpdateDate DESC";

} // namespace

int main(int argc, char** argv) {
    int repetitions = argc > 1 ? std::max(5, std::atoi(argv[1])) : 9;
    std::string root = std::filesystem::temp_directory_path() / ("crh-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root + "/machine").c_str(), 1);

    crh::Suggestion suggestion;
    for (int i = 0; i < 200; ++i) {
        std::string id = std::to_string(1000 + i);
        suggestion.AddCardModifiedInfo(card(id, "Recognised Company " + id),
                                       card(id, "Corrected Company " + id));
    }
    auto searched = card("new", "Entirely Different Trading");
    std::string dbPath = qv::paths::suiteSupportDir() + "/Managed/LightLearning/CardDic/CardDic.db";
    compare(
        "card search, 200 entries", repetitions, 20,
        [&] {
            if (suggestion.GetSuggestedCardInfo(searched) != searched) std::abort();
        },
        [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, kPeerQuery, -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, "100-0001", -1, SQLITE_STATIC);
            size_t bytes = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const unsigned char* text = sqlite3_column_text(stmt, c);
                    bytes += text ? std::string(reinterpret_cast<const char*>(text)).size() : 0;
                }
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            if (bytes == 0) std::abort();
        });

    crh::UserReceiptDictionary user;
    crh::ReceiptRecords records;
    for (int i = 0; i < 2000; ++i)
        records.push_back({"03123" + std::to_string(10000 + i), "東京都港区芝公園" + std::to_string(i),
                           "店舗" + std::to_string(i), "テンポ"});
    user.Write("Japan", "0312310000", records);
    const std::string key = "0312311999";
    std::string path = user.GetReceiptDictionaryPath("Japan", key);
    compare(
        "receipt lookup, 2000 records", repetitions, 50,
        [&] {
            if (user.Search("Japan", key).index < 0) std::abort();
        },
        [&] {
            std::ifstream in(path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            std::string text = s.str();
            crh::Utility::Xor(text);
            std::vector<std::vector<std::string>> rows;
            std::istringstream lines(text);
            std::string line;
            while (std::getline(lines, line, '\n')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::vector<std::string> fields;
                std::istringstream cells(line);
                std::string cell;
                while (std::getline(cells, cell, '\t'))
                    fields.push_back(cell);
                rows.push_back(std::move(fields));
            }
            if (std::none_of(rows.begin(), rows.end(),
                             [&](const auto& r) { return !r.empty() && r[0] == key; }))
                std::abort();
        });
    std::filesystem::remove_all(root);
    return 0;
}
