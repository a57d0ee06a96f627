/*
 * Helpers shared by the store tests. A test opens a store through the store manager at a path
 * built on a temporary directory, turns a thrown store error into a value it can compare, and
 * counts rows. The dump goes around the store manager and reads the SQLite file directly, so it
 * shows what is on disk and not what a context holds.
 */
#pragma once

#include "QVDBManager/DataStackManager.h"

#include "qv/testing/TestEnv.h"

#include <sqlite3.h>

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace qvdbtest {

inline QString freshStorePath() {
    return QString::fromStdString(qv::testing::makeTempDir("store")) + "/Managed/QuvindraDazu.sqlite";
}

// The case of the store error `f` throws; `unknown` when it throws none. `payload` receives the
// error's value.
inline qv::db::ErrorKind::Case kindOf(const std::function<void()>& f, QVariant* payload = nullptr) {
    // Other exception types pass through to the test. A thrown error whose own case is `unknown`
    // gives the same result as no throw at all, and `payload` stays untouched when nothing is
    // thrown.
    try {
        f();
    } catch (const qv::db::QVCoreDataError& e) {
        if (payload) *payload = e.kind().value();
        return e.kind().kind();
    }
    return qv::db::ErrorKind::unknown;
}

inline qint64 count(qv::db::DataStackManager& s, qv::db::QVEntityName e, qv::db::PredicatePtr p = nullptr) {
    return s.fetchCount(qv::db::FetchRequest(e, std::move(p)));
}

inline std::unique_ptr<qv::db::DataStackManager> openStore(const QString& path = freshStorePath()) {
    return qv::db::DataStackManager::setUp(path);
}

// Every row of every table as text, to compare a file before and after.
inline std::string dumpStore(const QString& path) {
    sqlite3* db = nullptr;
    // Read-only, so dumping neither changes the file nor creates a missing one.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    auto rows = [&](const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
        std::vector<std::string> r;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const unsigned char* t = sqlite3_column_text(s, i);
                // SQL NULL has no text pointer and is written as a word; a row (1, NULL) becomes
                // "1|NULL|".
                line += (t ? reinterpret_cast<const char*>(t) : "NULL");
                line += "|";
            }
            r.push_back(line);
        }
        sqlite3_finalize(s);
        return r;
    };
    for (const auto& t : rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        // Each column, the last one included, ends in "|", which has to go before the name is used
        // in SQL.
        const std::string name = t.substr(0, t.size() - 1);
        out += "[" + name + "]\n";
        // Sorting by the leading columns keeps storage order from showing up as a difference
        // between two dumps.
        for (const auto& r : rows("SELECT * FROM \"" + name + "\" ORDER BY 1, 2"))
            out += r + "\n";
    }
    sqlite3_close(db);
    return out;
}

} // namespace qvdbtest
