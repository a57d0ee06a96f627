#pragma once

// The file facts a new content record takes from its file, and those of a scan's page files read
// before the files move.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::reg {

// The file-system attributes a content record keeps of its file.
struct ContentFileAttributes {
    int64_t fileSize = 0;
    int64_t fileSystemNumber = 0;
    std::optional<QDateTime> fileCreateDate;
    std::optional<QDateTime> fileModifiedDate;
    std::optional<QString> uniformTypeId;
};

// The attributes of the page files of a scan, read before the files move, one for each page entry
// that names a file (none for a file that was not there).
using ScanPageAttributes = std::vector<std::optional<ContentFileAttributes>>;

} // namespace qv::reg
