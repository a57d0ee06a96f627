#pragma once
// What the PDF document's sources share.
#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::pageviewer {

// The page number of a page entry.
uint64_t pageNumberOfEntry(const QVariantMap& entry);
// A string of a PDF file's document information, or a null string.
QString infoStringOf(const QString& path, const char* key);

} // namespace qv::pageviewer
