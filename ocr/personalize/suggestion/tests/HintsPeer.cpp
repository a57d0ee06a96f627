// The other process of the card and receipt hints tests.
//   hints_peer hold-card-lock <database> <milliseconds>
//       takes the database's write lock, prints "locked", holds it, commits and prints "committed"
//   hints_peer replace-receipt <country> <phone key> <count>
//       replaces the phone key's user receipt dictionary <count> times, alternating two whole files
//   hints_peer read-receipt <path>
//       prints "records <n>" or "error <domain> <code>" for the user dictionary file
//   hints_peer learn-receipt <phone> <content id> | learn-card
//       learns one correction (Japan) and prints "result true" or "result false"
// Every log line is printed too, as "log: <line>".
#include "CardReceiptHints/ReceiptDictionary.h"
#include "CardReceiptHints/Suggestion.h"
#include "PeerRecords.h"

#include "QVLog/QVLog.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int holdCardLock(const char* path, int milliseconds) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO Config (Key, Value) VALUES ('Holder', 'peer');",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 3;
    std::printf("locked\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    int rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    std::printf("committed\n");
    std::fflush(stdout);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 4;
}

} // namespace

void printLine(int, const char* line) {
    std::printf("log: %s\n", line);
}

std::shared_ptr<crh::Receipt> receipt(const char* phone, const char* content, const char* vendor) {
    auto r = std::make_shared<crh::Receipt>();
    r->setReceiptPhoneNumber(phone);
    r->setContentID(content);
    r->setVendor(vendor);
    return r;
}

std::shared_ptr<crh::BusinessCard> card(const char* company) {
    auto c = std::make_shared<crh::BusinessCard>();
    c->ContentID = "c1";
    c->ZipCode = "100-0001";
    c->Company = company;
    return c;
}

int main(int argc, char** argv) {
    qv::log::setLogSink(printLine, false);
    if (argc == 3 && std::strcmp(argv[1], "read-receipt") == 0) {
        try {
            std::printf("records %zu\n", crh::UserReceiptDictionary().Read(argv[2]).size());
        } catch (const crh::HintsError& error) {
            std::printf("error %s %d\n", error.domain().c_str(), error.code());
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "learn-receipt") == 0) {
        bool ok = crh::Suggestion().UpdateReceiptMetaInfo(receipt(argv[2], argv[3], "Before"),
                                                          receipt(argv[2], argv[3], "After"), 7);
        std::printf("result %s\n", ok ? "true" : "false");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "learn-card") == 0) {
        bool ok = crh::Suggestion().AddCardModifiedInfo(card("Acme"), card("Acme Group"));
        std::printf("result %s\n", ok ? "true" : "false");
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "hold-card-lock") == 0)
        return holdCardLock(argv[2], std::atoi(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "replace-receipt") == 0) {
        crh::UserReceiptDictionary user;
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            user.Write(argv[2], argv[3], crh::test::peerRecords(i % 2, argv[3]));
        return 0;
    }
    std::fprintf(stderr,
                 "usage: hold-card-lock <db> <ms> | replace-receipt <country> <key> <count> | read-receipt "
                 "<path> | learn-receipt <phone> <content> | learn-card\n");
    return 1;
}
