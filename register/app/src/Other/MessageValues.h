#pragma once

// Typed reads of bus-message values: a value of another type counts as absent.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include "qv/plist/QtPlist.h"

#include <cstdint>
#include <optional>

namespace qv::reg {

// The integer at position i of a list (a replace option paired with an item by position); 0 when
// the list is shorter or the value is no number.
inline qint64 integerAt(const QVariantList& list, qsizetype i) {
    return i < list.size() ? qv::plist::variantAsInteger(list[i]).value_or(0) : 0;
}

inline std::optional<QString> stringValueOf(const QVariantMap& message, const char* key) {
    const QVariant v = message.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A plain number (no flag) as an integer; anything else counts as absent.
inline std::optional<int64_t> integerValueOf(const QVariantMap& message, const char* key) {
    const QVariant v = message.value(QLatin1String(key));
    if (!qv::plist::variantIsPlainNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}
template <typename T> void readIntegerValue(const QVariantMap& message, const char* key, T& field) {
    if (const auto v = integerValueOf(message, key)) field = *v;
}
inline void readStringValue(const QVariantMap& message, const char* key, QString& field) {
    if (const auto v = stringValueOf(message, key)) field = *v;
}

// A list whose elements are all dictionaries; anything else counts as absent.
inline std::optional<QVariantList> dictionaryListOf(const QVariantMap& message, const char* key) {
    const QVariant v = message.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    const QVariantList list = v.toList();
    for (const QVariant& e : list)
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

// A "yyyyMMdd" day as the start of that day; none for an empty or unreadable text.
inline std::optional<QDateTime> yyyyMMddDateOf(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QDate d = QLocale::c().toDate(text, QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return std::nullopt;
    return d.startOfDay();
}

// A list whose elements are all strings; anything else in it fails the whole list.
inline std::optional<QStringList> stringListOf(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : value.toList()) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out << e.toString();
    }
    return out;
}

// The case of an integer-backed enumeration with contiguous raw values first..last, or none.
template <typename E> std::optional<E> enumInRange(int64_t raw, int64_t first, int64_t last) {
    if (raw < first || raw > last) return std::nullopt;
    return static_cast<E>(raw);
}

} // namespace qv::reg
