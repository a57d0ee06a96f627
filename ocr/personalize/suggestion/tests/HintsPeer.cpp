// The other process of the card and receipt hints tests.
//   hints_peer hold-card-lock <database> <milliseconds>
//       takes the database's write lock, prints "locked", holds it, commits and prints "committed"
//   hints_peer replace-receipt <country> <phone key> <count>
//       replaces the phone key's user receipt dictionary <count> times, alternating two whole files
#include "CardReceiptHints/ReceiptDictionary.h"
#include "PeerRecords.h"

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

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "hold-card-lock") == 0)
        return holdCardLock(argv[2], std::atoi(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "replace-receipt") == 0) {
        crh::UserReceiptDictionary user;
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            user.Write(argv[2], argv[3], crh::test::peerRecords(i % 2, argv[3]));
        return 0;
    }
    std::fprintf(stderr, "usage: hold-card-lock <db> <ms> | replace-receipt <country> <key> <count>\n");
    return 1;
}
