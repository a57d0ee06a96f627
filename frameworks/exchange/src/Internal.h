#pragma once

// Helpers shared by the framework's sources.

#include "QVHExchangeData/QVHContentInfo.h"
#include "QVHExchangeData/QVHExchangeDataError.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <string>
#include <sys/stat.h>

namespace qvh::detail {

// One diagnostic line; nothing reads these back.
void diagnostic(const QString& text);

std::string nativePath(const QString& path);

// stat() of a path; errno is kept on failure.
bool statPath(const QString& path, struct stat* st);
QDateTime modificationDate(const struct stat& st);

std::optional<QString> stringValue(const QVariant& value);
std::optional<qint64> integerValue(const QVariant& value);
QDateTime dateValue(const QVariant& value);

// A description of any payload or record for diagnostics.
QString describe(const QVariant& value);

// A record read back by its initWithCoder from an archive tagged `type`; null when the data is no
// such archive or any of its fields fails to decode.
template <class Record> auto unarchiveRecord(const QByteArray& data, const QString& type) {
    QVHKeyedUnarchiver coder;
    const std::optional<QVariantMap> root = coder.decodeRoot(data, type);
    using Ref = decltype(Record::initWithCoder(coder, *root));
    if (!root) return Ref();
    Ref record = Record::initWithCoder(coder, *root);
    return coder.failed() ? Ref() : record;
}

[[noreturn]] void raise(QVHExchangeDataError::Kind kind, const QVariant& payload, const char* file,
                        const char* function, int line);

} // namespace qvh::detail

#define QVH_RAISE(kind, payload, file, function)                                                             \
    ::qvh::detail::raise(QVHExchangeDataError::Kind::kind, (payload), (file), (function), __LINE__)
