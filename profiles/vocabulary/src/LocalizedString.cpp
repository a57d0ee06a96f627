#include "qv/profiles/LocalizedString.h"

#include "qv/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

#include <memory>

namespace qv::profiles {

namespace {

constexpr const char kContext[] = "Localizable";
constexpr const char kResourceComponent[] = "QuvindraDazuMain";

struct Loaded {
    QMutex mutex;
    std::unique_ptr<QTranslator> translator;
    QString language;
};

Loaded& loaded() {
    static Loaded* l = new Loaded; // lives to the end of the process, like the application's tables
    return *l;
}

} // namespace

QString localizedString(const char* key) {
    if (!key) return {};
    // translate() gives the source text back when no translator has the key.
    return QCoreApplication::translate(kContext, key);
}

QString localizedString(const QString& key) {
    const QByteArray utf8 = key.toUtf8();
    return localizedString(utf8.constData());
}

QString stringTableFolder() {
    return QString::fromStdString(qv::paths::resourceDir(kResourceComponent));
}

bool loadStringTable(const QString& language) {
    auto translator = std::make_unique<QTranslator>();
    const QString file = stringTableFolder() + "/Localizable_" + language + ".qm";
    if (!QFileInfo::exists(file) || !translator->load(file)) return false;
    Loaded& l = loaded();
    QMutexLocker lock(&l.mutex);
    if (l.translator) QCoreApplication::removeTranslator(l.translator.get());
    QCoreApplication::installTranslator(translator.get());
    l.translator = std::move(translator);
    l.language = language;
    return true;
}

void loadPreferredStringTable() {
    for (const QString& ui : QLocale().uiLanguages()) {
        QString language = ui;
        // Chinese tables are named by script; every other language by its two-letter code.
        if (language.startsWith("zh")) {
            const QLocale locale(ui);
            language = locale.script() == QLocale::TraditionalChineseScript ? "zh-Hant" : "zh-Hans";
        } else {
            language = language.section('-', 0, 0);
        }
        if (loadStringTable(language)) return;
    }
    loadStringTable(QStringLiteral("en"));
}

QString firstPreferredLocalization() {
    Loaded& l = loaded();
    QMutexLocker lock(&l.mutex);
    return l.translator ? l.language : QStringLiteral("en");
}

} // namespace qv::profiles
