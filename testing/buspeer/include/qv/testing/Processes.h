#pragma once

// The running processes of one program that a test started: told apart by an entry of their
// environment from those that another test program, running beside it, started of the same program.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <sys/types.h>

namespace qv::testing {

// The processes running `executable` whose environment holds `entry` ("NAME=value").
inline QList<pid_t> processesOf(const QString& executable, const QByteArray& entry) {
    QList<pid_t> pids;
    const QString program = QFileInfo(executable).canonicalFilePath();
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(entry))
            pids << pid;
    }
    return pids;
}

} // namespace qv::testing
