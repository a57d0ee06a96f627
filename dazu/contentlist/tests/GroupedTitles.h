#pragma once
// The titles of grouped contents, section by section, for comparing groupings.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QStringList>

inline QList<QStringList> titlesOf(const qv::dazu::QVHGroupedList& grouped) {
    QList<QStringList> out;
    for (const QVariantList& section : grouped) {
        QStringList s;
        for (const QVariant& v : section)
            s << v.toMap().value("title").toString();
        out << s;
    }
    return out;
}
