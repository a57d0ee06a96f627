/*
 * Points the data environment variables at fresh temporary folders before each test and routes log
 * output into a list shared by the whole process. Tests then check that list by line ending or by
 * substring, and read or write raw files through the static helpers. A separate SQLite connection
 * lets them query and alter the card database, reporting SQL errors as test failures.
 */
#pragma once
// Each test gets its own learning folder and machine-wide data folder, and the log lines it wrote.

#include "CardReceiptHints/Suggestion.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace crh::test {

// A static inside an inline function is one object for the whole program, so the sink and the
// fixture see the same list whichever source file uses them.
inline std::vector<std::pair<int, std::string>>& logLines() {
    static std::vector<std::pair<int, std::string>> lines;
    return lines;
}

inline void captureLog(int level, const char* line) {
    logLines().emplace_back(level, line);
}

class HintsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataHome = qv::testing::makeTempDir("data");
        dataDirs = qv::testing::makeTempDir("machine");
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
        // Debug lines too, so that tests can tell which dictionaries a call read.
        qv::paths::ensureDir(qv::paths::suiteSupportDir());
        qv::plist::writeFile(qv::paths::suiteSupportDir() + "/QVLog.plist",
                             qv::plist::Value(qv::plist::Dict{{"LogLevel", qv::plist::Value(5)}}),
                             qv::plist::Format::Binary);
        // Reset after the plist is written, so that a level cached earlier does not outlive the
        // new setting.
        qv::log::resetLogLevelCache();
        qv::log::setLogSink(captureLog, false);
        logLines().clear();
    }
    // Removes the sink but keeps the captured lines, which stay until the next SetUp clears them.
    void TearDown() override { qv::log::setLogSink(nullptr, false); }

    // True when a written line ends with `message`.
    static bool logged(const std::string& message) {
        // The size check must come first, because the unsigned subtraction would wrap for a line
        // shorter than the message.
        for (const auto& [level, line] : logLines())
            if (line.size() >= message.size() &&
                line.compare(line.size() - message.size(), message.size(), message) == 0)
                return true;
        return false;
    }
    static size_t loggedCount(const std::string& part) {
        size_t n = 0;
        // Adds one per matching line, however often the part occurs in it.
        for (const auto& [level, line] : logLines())
            n += line.find(part) != std::string::npos;
        return n;
    }

    static std::string learningDir() { return qv::paths::suiteSupportDir() + "/Managed/LightLearning"; }
    static std::string cardDbPath() { return learningDir() + "/CardDic/CardDic.db"; }

    // A file that cannot be opened reads as an empty string, the same as an empty file.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string dataHome, dataDirs;
};

// Reads the card database directly, beside the library's own connection.
class Db {
public:
    // Without the create flag, a wrong path does not leave a new empty database behind.
    explicit Db(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Db() { sqlite3_close(db_); }
    // The cells of every row, "|" between them; null reads "".
    std::vector<std::string> rows(const std::string& sql) const {
        std::vector<std::string> out;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql;
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // A row holding 1, null and x becomes "1||x", so null and empty text look alike.
            std::string row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (c) row += "|";
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row += text ? reinterpret_cast<const char*>(text) : "";
            }
            out.push_back(row);
        }
        sqlite3_finalize(stmt);
        return out;
    }
    std::string one(const std::string& sql) const {
        auto r = rows(sql);
        // The marker tells a query with no rows from one whose first cell is null or empty.
        return r.empty() ? "<none>" : r.front();
    }
    void exec(const std::string& sql) const {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << (error ? error : "?") << " in " << sql;
            sqlite3_free(error);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace crh::test
