#pragma once

// Keyed archives: a record stored as a binary property list of its type tag and its dictionary
// form. Decoding accepts only the type tags the caller allows, so stored data never chooses what
// kind of object the program builds from it.

#include "qv/plist/Plist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qv::plist {

// Empty when the dictionary holds something a property list cannot (see fromVariant).
QV_PLIST_EXPORT QByteArray archiveRecord(const QString& typeTag, const QVariantMap& dictForm);

// The record's dictionary form, or nullopt when the data is not an archive or its type tag is not
// in `allowedTypes`. *typeTagOut gets the stored tag whenever one was read.
QV_PLIST_EXPORT std::optional<QVariantMap>
unarchiveRecord(const QByteArray& data, const QStringList& allowedTypes, QString* typeTagOut = nullptr);

} // namespace qv::plist
