#pragma once

// A benchmark program's own home and XDG folders below `root`, so that it never reads or writes the
// user's settings, data or runtime files. Call before anything reads them.

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace qv::bench {

inline void setPrivateHome(const QString& root) {
    for (const char* dir : {"home", "config", "data", "cache", "state", "runtime"})
        QDir().mkpath(root + "/" + dir);
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", (root + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + "/cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (root + "/state").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toLocal8Bit());
}

} // namespace qv::bench
