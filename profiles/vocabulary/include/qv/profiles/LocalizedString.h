#pragma once

// Text of a text key: the key looked up in the home application's string table "Localizable"
// (QCoreApplication::translate over the loaded .qm files); a key without a translation gives the key
// itself. Nothing is cached: a change of the loaded translation shows at the next lookup.

#include <QString>

namespace qv::profiles {

QString localizedString(const char* key);
QString localizedString(const QString& key);

// Loads the string table of `language` ("en", "ja", "zh-Hans" ...) from the home application's
// resources (Localizable_<language>.qm), replacing the one loaded before. False when there is none.
bool loadStringTable(const QString& language);
// Loads the string table of the first of the user's UI languages that has one; "en" when none has.
void loadPreferredStringTable();
// The language of the loaded string table, "en" when none is loaded.
QString firstPreferredLocalization();
// The folder the string tables are read from.
QString stringTableFolder();

} // namespace qv::profiles
