#pragma once
// The intent journal of the engine's file changes, a table of its own in the store's SQLite file.
//
// An operation writes its plan as a row before it touches the first file and marks the row committed
// in the same transaction as the store change; start-up recovery rolls every prepared row back and
// every committed row forward and deletes it. Each journal write is one BEGIN IMMEDIATE transaction on
// this object's own connection (WAL, synchronous FULL, the same busy timeout as the store's writer)
// and counts as one change for the file layer's fault hooks.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace qv::reg {

class FileJournal {
public:
    enum class State { Prepared = 1, Committed = 2 };

    struct Row {
        qint64 id = 0;
        State state = State::Prepared;
        QString operation;
        QByteArray plan; // JSON
    };

    // Opens (and creates when missing) the journal table in the SQLite file at `storePath`.
    static std::unique_ptr<FileJournal> open(const QString& storePath, QString* error = nullptr);
    ~FileJournal();
    FileJournal(const FileJournal&) = delete;
    FileJournal& operator=(const FileJournal&) = delete;

    // Writes a prepared row; its id, or nothing after a failure (errno-like code in *err).
    std::optional<qint64> begin(const QString& operation, const QByteArray& plan, int* err = nullptr);
    // In one write transaction: `storeChange` (statements on the same file, through `db`; false or a
    // throw rolls back), then the row marked committed. False when anything failed: nothing changed.
    bool commit(qint64 id, const std::function<bool(sqlite3* db)>& storeChange, int* err = nullptr);
    // Deletes the row once its file steps are done (or undone).
    bool close(qint64 id, int* err = nullptr);

    std::vector<Row> pending() const;
    sqlite3* handle() const { return db_; }

private:
    explicit FileJournal(sqlite3* db) : db_(db) {}
    bool exec(const char* sql, int* err);
    sqlite3* db_ = nullptr;
};

} // namespace qv::reg
