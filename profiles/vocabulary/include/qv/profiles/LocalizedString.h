#pragma once

// Text of a text key in the suite's string tables (the user's language, English for what it lacks);
// a key without any text gives an empty string and is logged once.

#include <QString>

namespace qv::profiles {

QString localizedString(const char* key);
QString localizedString(const QString& key);

// A title of the code tables: the text of a text key, or a fixed name (a title that is no key of the
// string tables, such as "Word(*.docx)") as it stands.
QString titleText(const char* title);

// The language of the string table in use ("en", "ja").
QString firstPreferredLocalization();

} // namespace qv::profiles
