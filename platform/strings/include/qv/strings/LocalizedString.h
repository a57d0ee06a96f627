#pragma once

// The programs' user-visible texts, looked up by key in per-language string tables. English is built
// into the library; the table of the user's language (QLocale::uiLanguages(), first match) is read
// from the install's share folder and English fills the keys it lacks.

#include <QString>
#include <QStringList>

#define QV_STRINGS_EXPORT __attribute__((visibility("default")))

namespace qv::strings {

// The text of `key` in the chosen language, else in English. A key no table has a text for is
// logged once and gives an empty string: the key itself is never shown to the user.
QV_STRINGS_EXPORT QString localizedString(const QString& key);
QV_STRINGS_EXPORT QString localizedString(const char* key);

// Whether some table has a text for `key` (nothing is logged).
QV_STRINGS_EXPORT bool hasLocalizedString(const QString& key);

// Picks the table again from the given preferred languages ("ja-JP", "en-US", ...), as start-up does
// from QLocale::uiLanguages(); English when none is shipped. A shipped table that is missing or
// damaged is logged once and English is used. Returns the language picked.
QV_STRINGS_EXPORT QString selectLanguage(const QStringList& uiLanguages);

// The language of the table in use ("en", "ja").
QV_STRINGS_EXPORT QString currentLanguage();

// The languages shipped besides English, and the folder their compiled tables are read from.
QV_STRINGS_EXPORT QStringList shippedLanguages();
QV_STRINGS_EXPORT QString tableFolder();

} // namespace qv::strings
