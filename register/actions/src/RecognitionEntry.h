#pragma once

// The recognition request of one new or edited document, in the form the task managers collect.

#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace qv::reg {

// A document's entry: its id, the file its settings are made for, the language and the origin
// ("FromDazu", "FromUserFolder", ...).
QVariantMap recognitionEntry(const QString& contentID, const QString& file, int64_t language,
                             const char* source, bool isNew);

} // namespace qv::reg
