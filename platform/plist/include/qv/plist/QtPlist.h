#pragma once

// QVariant <-> property-list adapter for programs, on top of the Qt-free core in Plist.h.
//
//   Bool -> bool, Integer -> qint64 (qulonglong beyond it), Real -> double, String -> QString,
//   Data -> QByteArray, Date -> QDateTime (UTC), Array -> QVariantList, Dict -> QVariantMap.

#include "qv/plist/Plist.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

namespace qv::plist {

QV_PLIST_EXPORT QVariant toVariant(const Value& value);
// Also accepts QStringList, QVariantHash, every integer type (unsigned ones up to 2^64 - 1), float and
// QDate (midnight UTC). Anything else (an invalid or null QVariant, an unsupported type, an invalid
// date) gives nullopt and a message naming where it is.
QV_PLIST_EXPORT std::optional<Value> fromVariant(const QVariant& variant, QString* error = nullptr);

// An invalid QVariant on error.
QV_PLIST_EXPORT QVariant readPlist(const QString& path, QString* error = nullptr);
QV_PLIST_EXPORT bool writePlist(const QString& path, const QVariant& value, Format format,
                                QString* error = nullptr);
QV_PLIST_EXPORT QByteArray toPlistData(const QVariant& value, Format format, bool* ok = nullptr);
QV_PLIST_EXPORT QVariant fromPlistData(const QByteArray& data, QString* error = nullptr);

// Number bridging of QVariant reads: a bool reads as 0/1, a number as a bool (non-zero is true), an
// integer as a real and a real with an integral value in range as an integer (truncated toward zero).
// Strings, lists and everything else are absent.
QV_PLIST_EXPORT std::optional<bool> variantAsBool(const QVariant& value);
QV_PLIST_EXPORT std::optional<qint64> variantAsInteger(const QVariant& value);
QV_PLIST_EXPORT std::optional<double> variantAsReal(const QVariant& value);

// The number test of the bridging, the one test for "is this QVariant a number": a bool or any
// integer or real type, the values the reads above take.
QV_PLIST_EXPORT bool variantIsNumber(const QVariant& value);
// A number that is not a bool: any integer or real type. For values whose reader takes a count, a size
// or a code and treats a stored flag as not given.
QV_PLIST_EXPORT bool variantIsPlainNumber(const QVariant& value);
// A number that is neither a bool nor a real: any integer type.
QV_PLIST_EXPORT bool variantIsInteger(const QVariant& value);

} // namespace qv::plist
