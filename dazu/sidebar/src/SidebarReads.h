#pragma once
// Typed reads of the dictionaries the sidebar keeps in the user defaults and in its items: a value
// of another type reads as absent.

#include "dazu/sidebar/SidebarItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <unordered_map>

namespace qv::dazu::sidebarreads {

// The text of a key constant, made once per constant and thread (rows, their layout and every
// tree pass read keys of each item).
inline QString key(const char* k) {
    // Kept by the constant's address (a text at an address that held another is made again);
    // handed out as a shared copy, no allocation.
    thread_local std::unordered_map<const void*, QString> texts;
    QString& text = texts[k];
    if (text.isNull() || text != QLatin1String(k)) text = QLatin1String(k);
    return text;
}

inline std::optional<int> intOf(const QVariantMap& map, const char* k) {
    const auto v = integerValue(map.value(key(k)));
    if (!v) return std::nullopt;
    return int(*v);
}

inline std::optional<QString> stringOf(const QVariantMap& map, const char* k) {
    const QVariant v = map.value(key(k));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

inline std::optional<bool> boolOf(const QVariantMap& map, const char* k) {
    const QVariant v = map.value(key(k));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// An array whose every element is a dictionary.
inline std::optional<QList<QVariantMap>> dictionaryList(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant& v : value.toList()) {
        if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
        out << v.toMap();
    }
    return out;
}

inline QVariantList variantList(const QList<QVariantMap>& maps) {
    QVariantList out;
    for (const QVariantMap& m : maps)
        out << m;
    return out;
}

} // namespace qv::dazu::sidebarreads
