#pragma once

// What the home application hands the viewer: the stored content's folder and the results folder.

#include <QString>

#include <optional>

namespace qv::archivebrowser {

struct HandOver {
    QString contentFolder;
    QString resultsFolder;
};

// The send-info archive at `archivePath` read: only a private file of this user inside the home
// application's editor folder, naming a content; absent otherwise.
std::optional<HandOver> readHandOver(const QString& archivePath);

} // namespace qv::archivebrowser
