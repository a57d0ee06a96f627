#pragma once
// The intent journal of the engine's file changes, a table of its own in the store's SQLite file.
//
// An operation writes its plan as a row, in a store transaction of its own, before it touches the
// first file, and marks the row committed in the same store transaction as its store change; start-up
// recovery rolls every prepared row back and every committed row forward and deletes it. The table
// is made with every store this program opens (this library registers it with the store when it
// loads). Each journal write counts as one change for the file layer's fault hooks.

#include "QVDBManager/DataStackManager.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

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

    explicit FileJournal(db::DataStackManager& stack) : stack_(stack) {}
    db::DataStackManager& stack() const { return stack_; }

    // Writes a prepared row and commits it; its id, or nothing after a failure (errno-like code in
    // *err). `synced` false: the commit does not wait for the disk; the row is in the store's file
    // (a killed program's recovery reads it) and reaches the disk with commit(), which waits.
    std::optional<qint64> begin(const QString& operation, const QByteArray& plan, int* err = nullptr,
                                bool synced = true);
    // In one store transaction: `storeChange` (a throw rolls back), then the row marked committed.
    // `afterCommit` runs from the transaction's onCommit hook, only once the commit reached the file
    // (it cannot start a transaction). False when anything failed: nothing changed.
    bool commit(qint64 id, const std::function<void(db::TransactionContext&)>& storeChange,
                std::function<void()> afterCommit, int* err = nullptr);
    // Deletes the row once its file steps are done (or undone).
    bool close(qint64 id, int* err = nullptr);
    // Marks a row whose file steps are done for deletion without a store transaction of its own: it
    // goes in the transaction of the next row begun, or with flushClosed(). Until then a start-up
    // recovery finishes it once more, which changes nothing.
    void closeLater(qint64 id);
    // Deletes the rows marked by closeLater(); false when the store refused (they stay marked).
    bool flushClosed(int* err = nullptr);

    // The rows left, oldest first; nullopt when they cannot be read.
    std::optional<std::vector<Row>> pending(int* err = nullptr) const;

private:
    void forget(const std::vector<qint64>& deleted);

    db::DataStackManager& stack_;
    std::mutex closedMutex_;
    std::vector<qint64> closed_;
};

} // namespace qv::reg
