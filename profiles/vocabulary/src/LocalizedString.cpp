/*
 * Forwards text and language lookups to the shared strings library, adding just a rule for titles
 * that may be either a key or finished text.
 */
#include "qv/profiles/LocalizedString.h"

#include "qv/strings/LocalizedString.h"

namespace qv::profiles {

QString localizedString(const char* key) {
    return qv::strings::localizedString(key);
}

QString localizedString(const QString& key) {
    return qv::strings::localizedString(key);
}

// Text starting with IDS_ is looked up even if the table lacks it; other text is looked up only
// when the table knows it, and is otherwise shown as it stands.
QString titleText(const char* title) {
    const QString text = QString::fromUtf8(title);
    if (text.startsWith(QLatin1String("IDS_")) || qv::strings::hasLocalizedString(text))
        return qv::strings::localizedString(text);
    return text;
}

QString firstPreferredLocalization() {
    return qv::strings::currentLanguage();
}

} // namespace qv::profiles
