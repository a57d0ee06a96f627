#pragma once

// What the home application hands the viewer: the stored content's folder and the results folder.

#include "qv/archivebrowser/OVChecker.h"

#include <QString>

#include <optional>
#include <sys/types.h>

namespace qv::archivebrowser {

struct HandOver {
    QString contentFolder;
    QString resultsFolder;
};

// The send-info archive at `archivePath` read: only a private file of this user inside the home
// application's editor folder, naming a content; absent otherwise.
std::optional<HandOver> readHandOver(const QString& archivePath);

// The program that started the viewer and its process (0 when unknown).
struct Launcher {
    LauncherKind kind = LauncherKind::Other;
    pid_t pid = 0;
};
// The parent process, known by its executable through the launch registry; the home application
// starts its editors detached, so a start whose parent is gone counts as the home application's when
// it carries a hand-over archive of the home application's editor folder and the home application runs.
Launcher launcherOf(const QString& archivePath);

} // namespace qv::archivebrowser
