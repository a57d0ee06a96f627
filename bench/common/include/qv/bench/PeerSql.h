#pragma once
// For benchmarks whose plain peer writes its copy of the store with sqlite3 (after
// EngineClient.h's failRun): a statement run on the peer's connection, a failure ending the run.

#include "qv/bench/EngineClient.h"

#include <sqlite3.h>

#include <QString>

namespace qv::bench {

inline void execSql(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        failRun(QStringLiteral("sqlite3: ") + QString::fromUtf8(error ? error : "?"));
}

} // namespace qv::bench
