#pragma once

// Which process runs which of the suite's programs: a process's executable from /proc, the folders
// the suite's programs run from, and the pid the bus's name table holds for a register name.
//
// The name table is a defaults suite shared by all of the user's programs, so anyone of this user
// can write it: an entry counts for a program only while its pid runs that program from one of the
// suite's program folders, never a copy of it elsewhere under the same file name.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <sys/types.h>

#define QV_PROCESSES_EXPORT __attribute__((visibility("default")))

namespace qv::launch {

// The full path of a process's executable (from /proc/<pid>/exe), empty when unknown.
QV_PROCESSES_EXPORT QString executablePathOfPid(pid_t pid);
// The file name of a process's executable, empty when unknown.
QV_PROCESSES_EXPORT QString processNameOfPid(pid_t pid);
// The last running process of this user and of this process's session whose executable has this
// name (started on its session bus, or registered in its name table), 0 when none. A process without a
// session bus cannot tell sessions apart and takes the last of any of this user's.
QV_PROCESSES_EXPORT pid_t findProcessID(const QString& processName);
// Whether a process was started on this process's own session bus (read from its environment);
// false when either has none.
QV_PROCESSES_EXPORT bool runsOnOwnSessionBus(pid_t pid);

// The folders the suite's programs run from: this program's own folder, the build's and the
// install's program folders, and the absolute folders QV_PROGRAM_DIRS names, separated by ':'.
QV_PROCESSES_EXPORT QStringList programFolders();
// Whether `pid` runs an executable named `fileName` from one of the program folders.
QV_PROCESSES_EXPORT bool runsSuiteProgram(pid_t pid, const QString& fileName);

// The defaults suite of the name table ("<suite prefix>.QuvindraXPCService").
QV_PROCESSES_EXPORT QString nameTableSuiteName();
// The pid a name-table entry holds, 0 when it holds none.
QV_PROCESSES_EXPORT pid_t nameTableEntryPid(const QVariant& entry);
// The pid the name table holds for `registerName`, whether or not it still runs; 0 when none.
QV_PROCESSES_EXPORT pid_t nameTablePid(const QString& registerName);

} // namespace qv::launch
