#pragma once

// A message value as text with its property-list type, so that tests comparing what a peer
// recorded tell 1, true and "1" apart: "i:1", "b:true", "s:1", "[...]" and "{key=...}".

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qv::testing {

inline QString typedText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "b:true" : "b:false";
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return "i:" + QString::number(v.toLongLong());
    case QMetaType::Double:
        return "r:" + QString::number(v.toDouble());
    case QMetaType::QString:
        return "s:" + v.toString();
    case QMetaType::QDateTime:
        return "d:" + v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QVariant& e : v.toList())
            parts << typedText(e);
        return "[" + parts.join(",") + "]";
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap m = v.toMap();
        for (auto it = m.constBegin(); it != m.constEnd(); ++it)
            parts << it.key() + "=" + typedText(it.value());
        return "{" + parts.join(",") + "}";
    }
    default:
        return QString("?") + v.typeName();
    }
}

} // namespace qv::testing
