#pragma once
// For benchmarks whose plain peer writes its copy of the store with sqlite3 (after
// EngineClient.h's failRun): a statement run on the peer's connection, a failure ending the run.

#include "qv/bench/EngineClient.h"

#include <sqlite3.h>

#include <QString>
#include <QStringList>

namespace qv::bench {

// Every column of the content table but its key, in table order.
inline QStringList contentColumns(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA table_info(Content)", -1, &st, nullptr);
    QStringList columns;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (name != QStringLiteral("Z_PK")) columns << name;
    }
    sqlite3_finalize(st);
    return columns;
}

inline void execSql(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        failRun(QStringLiteral("sqlite3: ") + QString::fromUtf8(error ? error : "?"));
}

} // namespace qv::bench
