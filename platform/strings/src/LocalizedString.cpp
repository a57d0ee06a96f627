/*
 * Looks up texts by key, first in the table of the chosen language and then in the built-in
 * English one. The first lookup picks the language from the system's preferences unless
 * selectLanguage() has already done so. Tables, choice and the record of reported faults form one
 * shared state under a mutex: the public functions that use it take the lock, and the helpers
 * given a Tables& rely on it being held. Those helpers must not call back into a locking function,
 * because the mutex is not recursive.
 */
#include "qv/strings/LocalizedString.h"

#include "qv/LogSink.h"
#include "qv/Paths.h"

#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QTranslator>

#include <memory>

namespace qv::strings {

namespace {

constexpr const char kContext[] = "Localizable";
constexpr const char kComponent[] = "QvStrings";
constexpr const char kBuiltInEnglish[] = ":/qv/strings/Localizable_en.qm";

struct Tables {
    QMutex mutex;
    bool selected = false;
    std::unique_ptr<QTranslator> english;
    std::unique_ptr<QTranslator> chosen; // null when English is the language
    QString language = QStringLiteral("en");
    QSet<QString> reportedTables;
    QSet<QString> reportedKeys;
};

Tables& tables() {
    static Tables* t = new Tables; // lives to the end of the process: texts are looked up until exit
    return *t;
}

// The name a table is shipped under: Chinese by script, every other language by its two-letter code.
QString tableLanguage(const QString& uiLanguage) {
    // "zh-TW" and "zh-HK" give zh-Hant, "zh-CN" gives zh-Hans.
    if (uiLanguage.startsWith(QLatin1String("zh"))) {
        const QLocale locale(uiLanguage);
        return locale.script() == QLocale::TraditionalChineseScript ||
                       locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong
                   ? QStringLiteral("zh-Hant")
                   : QStringLiteral("zh-Hans");
    }
    // Cuts at either separator: "ja-JP" and "ja_JP" both give "ja".
    return uiLanguage.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

// Each table is reported once for each of its faults, however often the language is picked again.
void reportTableOnce(Tables& t, const QString& path, const char* fault) {
    const QString token = path + u'\n' + QLatin1String(fault);
    if (t.reportedTables.contains(token)) return;
    t.reportedTables.insert(token);
    QV_PLATFORM_LOG_ERROR("the string table %s is %s; the English texts are used.", qPrintable(path), fault);
}

void loadEnglish(Tables& t) {
    if (t.english) return;
    // Stays set even when loading fails: lookUp() uses the pointer unchecked, and the load is not
    // tried again.
    t.english = std::make_unique<QTranslator>();
    if (!t.english->load(QString::fromLatin1(kBuiltInEnglish)))
        reportTableOnce(t, QString::fromLatin1(kBuiltInEnglish), "damaged");
}

QString pick(Tables& t, const QStringList& uiLanguages) {
    loadEnglish(t);
    t.selected = true;
    // Back to English first, so each early way out of the loop below leaves a consistent state.
    t.chosen.reset();
    t.language = QStringLiteral("en");
    const QStringList shipped = shippedLanguages();
    for (const QString& ui : uiLanguages) {
        const QString language = tableLanguage(ui);
        // English stops the search, because it is always available. With only "ja" shipped, the
        // list fr, en, ja passes over fr and ends at English; ja is not reached.
        if (language == QLatin1String("en")) break;
        if (!shipped.contains(language)) continue;
        const QString path =
            tableFolder() + QStringLiteral("/Localizable_") + language + QStringLiteral(".qm");
        auto translator = std::make_unique<QTranslator>();
        // A shipped language whose table cannot be used ends the search too: English is used, not
        // the next preferred language.
        if (!QFileInfo::exists(path)) {
            reportTableOnce(t, path, "missing");
            break;
        }
        if (!translator->load(path) || translator->isEmpty()) {
            reportTableOnce(t, path, "damaged");
            break;
        }
        t.chosen = std::move(translator);
        t.language = language;
        break;
    }
    return t.language;
}

void ensureSelected(Tables& t) {
    if (!t.selected) pick(t, QLocale().uiLanguages());
}

QString lookUp(Tables& t, const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    if (t.chosen) {
        QString text = t.chosen->translate(kContext, utf8.constData());
        // translate() gives an empty string for a key the table lacks, and that is what lets
        // English fill the gap.
        if (!text.isEmpty()) return text;
    }
    return t.english->translate(kContext, utf8.constData());
}

} // namespace

QString localizedString(const QString& key) {
    if (key.isEmpty()) return {};
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    ensureSelected(t);
    QString text = lookUp(t, key);
    // The key is remembered under the same lock as the lookup, so two threads asking for it at
    // once log it only once.
    if (text.isEmpty() && !t.reportedKeys.contains(key)) {
        t.reportedKeys.insert(key);
        QV_PLATFORM_LOG_WARN("no text for the key %s.", qPrintable(key));
    }
    return text;
}

QString localizedString(const char* key) {
    return key ? localizedString(QString::fromUtf8(key)) : QString();
}

bool hasLocalizedString(const QString& key) {
    if (key.isEmpty()) return false;
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    ensureSelected(t);
    return !lookUp(t, key).isEmpty();
}

QString selectLanguage(const QStringList& uiLanguages) {
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    // Picks anew even when a language is already in use. Strings handed out earlier keep their old
    // text, so callers have to fetch them again.
    return pick(t, uiLanguages);
}

QString currentLanguage() {
    Tables& t = tables();
    QMutexLocker lock(&t.mutex);
    ensureSelected(t);
    return t.language;
}

QStringList shippedLanguages() {
    // Skipping empty parts makes an empty setting mean no languages, not one with an empty name.
    return QString::fromLatin1(QV_STRINGS_LANGUAGES).split(u';', Qt::SkipEmptyParts);
}

QString tableFolder() {
    return QString::fromStdString(qv::paths::resourceDir(kComponent));
}

} // namespace qv::strings
