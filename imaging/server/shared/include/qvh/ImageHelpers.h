#pragma once

// Output-file helpers of the server and the worker: free names in a job's "ResultFiles" folder,
// free disk space, and writing a new result file whole (temporary file, then a rename that never
// replaces) with mode 0600.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace qvh {

// Who asks: the worker puts its own pid in front of the time-based base name.
enum class NameStyle { Server, Worker };

// A free name "<folder>/ResultFiles/<base><ext>", or with a three-digit counter after the base when
// that name is taken; the folder is made when missing. Empty when it cannot be made, or when the
// name would be longer than kMaxPathLength.
QString getFileName(const QString& folder, const QString& extension, NameStyle style);

// Bytes available to this user on the volume that holds `path`; nullopt when unknown.
std::optional<uint64_t> GetVolumeInfo(const QString& path);

// Writes `data` as the new file `path` (mode 0600): a temporary file beside it, flushed, then moved
// to the name without replacing anything. False (and nothing left behind) on failure; *diskFull is
// set when the disk ran out of space.
bool writeNewFile(const QString& path, const QByteArray& data, bool* diskFull = nullptr);

} // namespace qvh
