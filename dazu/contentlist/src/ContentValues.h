#pragma once

// Typed reads of content dictionaries shared by the grouping, the items and the selection: a value of
// another type than asked reads as absent.

#include "QVDBManager/ItemKeys.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/state/Models.h"
#include "qv/plist/ReadAhead.h"

#include <functional>

#include <optional>

namespace qv::dazu::values {

inline std::optional<qint64> integerOf(const QVariant& v) {
    return asInteger(v);
}

inline std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    return integerOf(m.value(QLatin1String(key)));
}

// The content dictionary of a selection entry (or a page of a page list); empty for an entry of
// another type.
inline QVariantMap recordOf(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

inline QString textOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

inline std::optional<QString> stringOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

inline std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

inline std::optional<QVariantMap> mapOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

inline std::optional<QDateTime> dateOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid()) return std::nullopt;
    return v.toDateTime();
}

// The scan date under the scan information of a content.
inline std::optional<QDateTime> scanDateOf(const QVariantMap& m) {
    const QVariant info = m.value(QLatin1String(db::ItemKey::Text::scanInfoKey));
    if (info.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return dateOf(info.toMap().value(QLatin1String(db::ItemKey::Text::scanInfoCreateDateKey)));
}

// The object id key as a string made once: a lookup per content of a long list costs no conversion.
inline const QString& objectIdKeyString() {
    static const QString key = QLatin1String(db::ItemKey::Text::objectIdKey);
    return key;
}

// The value under the object id key; a dictionary is read in place, anything else as it converts.
inline QVariant objectIdValueOf(const QVariant& content) {
    if (content.typeId() == QMetaType::QVariantMap)
        return static_cast<const QVariantMap*>(content.constData())->value(objectIdKeyString());
    return content.toMap().value(objectIdKeyString());
}

inline std::optional<QString> objectIdOf(const QVariantMap& content) {
    const QVariant id = content.value(objectIdKeyString());
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    return id.toString();
}

// Reading ahead in a long list of records (see ReadAhead.h).
using plist::askForEntries;
using plist::askForPlace;
using plist::askForRecord;
using plist::askForTexts;
using plist::kReadAheadFar;
using plist::kReadAheadNear;
using plist::kReadAheadPlace;
using plist::kReadAheadTexts;

// A localised text by key: through `localize` when given, else the application's table, else the key.
inline QString localizedText(const std::function<QString(const QString&)>& localize, const char* key) {
    const QString k = QLatin1String(key);
    if (localize) return localize(k);
    const auto& table = routesLocalizer();
    return table ? table(k) : k;
}

inline std::optional<QString> objectIdOf(const QVariant& content) {
    const QVariant id = objectIdValueOf(content);
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    return id.toString();
}

// The page list of a JPEG collection; none for other contents and a collection without a list.
inline std::optional<QVariantList> pagesOf(const QVariantMap& record) {
    if (asInteger(record.value(QLatin1String(db::ItemKey::Text::fileTypeKey))) != kFileTypeJpegCollection)
        return std::nullopt;
    const QVariant pages = record.value(QLatin1String(db::ItemKey::Text::documentsKey));
    if (pages.typeId() != QMetaType::QVariantList) return std::nullopt;
    return pages.toList();
}

} // namespace qv::dazu::values
