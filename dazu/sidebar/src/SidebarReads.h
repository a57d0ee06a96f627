#pragma once
// Typed reads of the dictionaries the sidebar keeps in the user defaults and in its items: a value
// of another type reads as absent.

#include "dazu/sidebar/SidebarItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
namespace qv::dazu::sidebarreads {

inline QString key(const char* k) {
    return treeKey(k);
}

// The keys the sidebar reads of every row as it builds, plans and answers the views, made once and
// handed out by reference.
struct RowKeys {
    QString type = QLatin1String(QVSidebarItemKey::type);
    QString subItems = QLatin1String(QVSidebarItemKey::subItems);
    QString objectID = QLatin1String(QVSidebarItemKey::objectID);
    QString isFolderItem = QLatin1String(FolderKey::isFolderItem);
    QString isTopLevel = QLatin1String(FolderKey::isTopLevel);
    QString isSelectable = QLatin1String(SidebarItemKey::isSelectable);
};
inline const RowKeys& rowKeys() {
    static const RowKeys keys;
    return keys;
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
