/*
 * Small conversions that the framework's other sources lean on: paths to native bytes, stat
 * results to dates, loosely typed QVariant values to typed ones, and error details to a thrown
 * exception. No state is kept between calls. The value readers test the stored type first and
 * yield nothing on a mismatch, so a caller picks its own default.
 */
#include "Internal.h"

#include "QVLog/QVLog.h"

#include <QDebug>
#include <QFile>
#include <QTimeZone>

#include <limits>

namespace qvh::detail {

void diagnostic(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QVLOG_NOTICE("%s", bytes.constData());
}

std::string nativePath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool statPath(const QString& path, struct stat* st) {
    // An empty path fails here with ENOENT, so callers find errno set just as after a failed
    // stat().
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    return ::stat(nativePath(path).c_str(), st) == 0;
}

QDateTime modificationDate(const struct stat& st) {
    // Nanoseconds are cut to whole milliseconds: 1 s and 234567890 ns give 1234. checkFileStatus()
    // compares dates made this way, so stored and fresh dates must be cut alike.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + qint64(st.st_mtim.tv_nsec) / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::optional<QString> stringValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) return value.toString();
    return std::nullopt;
}

std::optional<qint64> integerValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(v);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The negated test also rejects NaN, and the limits lie inside the qint64 range because
        // converting a larger double is undefined. 3.9 becomes 3.
        if (!(d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
        return qint64(d);
    }
    default:
        return std::nullopt;
    }
}

QDateTime dateValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        if (d.isValid()) return d;
    }
    return {};
}

QString describe(const QVariant& value) {
    QString text;
    QDebug(&text).noquote() << value;
    return text;
}

void raise(QVHExchangeDataError::Kind kind, const QVariant& payload, const char* file, const char* function,
           int line) {
    throw QVHExchangeDataError(kind, payload, QString::fromUtf8(file), QString::fromUtf8(function), line);
}

} // namespace qvh::detail
