#include "AIController.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace qv::reg {

QString AIController::databasePath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) +
           QStringLiteral("/Assistant/QVAssistant.sqlite");
}

AIController& AIController::shared() {
    static AIController instance;
    return instance;
}

AIController::AIController() {
    const QString path = databasePath();
    if (!QDir().mkpath(QFileInfo(path).path())) return;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        QVLOG_ERROR("assistant database %s: %s", qUtf8Printable(path),
                    db_ ? sqlite3_errmsg(db_) : "no memory");
        return;
    }
    // Opening is lazy: a first statement shows whether the file is a database.
    char* error = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA user_version;", nullptr, nullptr, &error) !=
        SQLITE_OK) {
        QVLOG_ERROR("assistant database %s: %s", qUtf8Printable(path), error ? error : "");
        sqlite3_free(error);
        return;
    }
    m_initSuccess = true;
}

AIController::~AIController() {
    if (db_) sqlite3_close(db_);
}

} // namespace qv::reg
