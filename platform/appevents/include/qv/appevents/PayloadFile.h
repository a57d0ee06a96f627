#pragma once

// Large payloads travel beside an event as files in the per-user runtime folder: each one a new
// file made with O_EXCL and mode 0600 under a unique name, read once by the receiver and removed.
// A receiver takes only files directly inside the payload folder, owned by this user.

#include <QByteArray>
#include <QString>

#include <optional>

#define QV_PAYLOAD_EXPORT __attribute__((visibility("default")))

namespace qv::appevents {

// Largest payload file a receiver reads.
inline constexpr qint64 kDefaultMaxPayloadFileSize = 512LL * 1024 * 1024;

// <runtime folder>/QuvindraXPC (created 0700 on demand). Empty when it cannot be made.
QV_PAYLOAD_EXPORT QString payloadDir();

// Writes `data` to a new file whose name starts with `hint` (letters, digits and '_' kept, at most
// 40 of them); returns its path, empty with `error` on failure (nothing is left behind).
QV_PAYLOAD_EXPORT QString writePayloadFile(const QByteArray& data, const QString& hint,
                                           QString* error = nullptr);

// Whether `path` names a file directly inside payloadDir() (by its text; nothing is opened).
QV_PAYLOAD_EXPORT bool isPayloadPath(const QString& path);

// Reads a payload file and removes it. Refuses paths outside the folder, symbolic links, anything
// but a regular file of this user, and files larger than `maxSize`.
QV_PAYLOAD_EXPORT std::optional<QByteArray>
takePayloadFile(const QString& path, qint64 maxSize = kDefaultMaxPayloadFileSize, QString* error = nullptr);

// Removes a payload file without reading it (only inside the folder). True when it is gone.
QV_PAYLOAD_EXPORT bool removePayloadFile(const QString& path);

} // namespace qv::appevents
