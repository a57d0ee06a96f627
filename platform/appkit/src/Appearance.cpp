/*
 * Answers questions about language and light or dark colours, recolours images, and tells
 * registered observers when the application palette changes. Language and digits come from the
 * default QLocale, darkness from the current palette. The observer functions share one ThemeWatch,
 * which filters the application's events and passes a palette change on through the event queue.
 * An observer leaves the list in its destructor.
 */
#include "qv/appkit/Appearance.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QShortcut>
#include <QThread>

#include <algorithm>
#include <vector>

namespace qv::appkit {

bool isArabicLanguageList(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) return false;
    // The language is the part before the first "-" or "_" (rows ask this as they paint).
    const QStringView first = uiLanguages.first();
    qsizetype end = 0;
    while (end < first.size() && first[end] != u'-' && first[end] != u'_')
        ++end;
    // The whole part must match: "ar-EG" gives "ar" and counts, "arn" does not.
    return first.left(end).compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0;
}

QString firstPreferredLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

bool isArabicOC() {
    return isArabicLanguageList(QLocale().uiLanguages());
}

bool isDarkModeOC() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QPalette palette = QGuiApplication::palette();
    // Dark means that the background is darker than its text: lightness 32 under text of 255 is
    // dark, 240 under 0 is not.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QImage changeImageColorForDarkMode(const QImage& image, const QColor& colour) {
    if (image.isNull() || !colour.isValid()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return image;
    QPainter p(&out);
    // SourceAtop keeps the image's own alpha, so the shape and its soft edges stay and only the
    // colour changes; a translucent colour blends with what was there.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(out.rect(), colour);
    p.end();
    return out;
}

QString arabicNumberToIndiaNumber(qint64 value) {
    QLocale locale;
    // Digits are those of the default locale. Grouping is turned off, so 1234567 gets no
    // separators.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

namespace {

// Watches the application object for palette changes and tells the observers on its thread.
class ThemeWatch : public QObject {
public:
    static ThemeWatch& shared() {
        // Never destroyed, so an observer that dies during program exit can still remove itself.
        static ThemeWatch* watch = new ThemeWatch; // lives for the whole run
        return *watch;
    }
    void add(ThemeObserver* observer) {
        // Removed first, so an observer registered twice is told once.
        remove(observer);
        observers_.push_back(observer);
        install();
    }
    void remove(ThemeObserver* observer) { std::erase(observers_, observer); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            QMetaObject::invokeMethod(
                this, [this] { notify(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void install() {
        QCoreApplication* app = QCoreApplication::instance();
        // installedOn_ clears itself when the application object goes, so an add() under a new one
        // installs the filter again.
        if (!app || installedOn_ == app) return;
        moveToThread(app->thread());
        app->installEventFilter(this);
        installedOn_ = app;
    }
    void notify() {
        // A copy: an observer may register or remove others while it recolours.
        const std::vector<ThemeObserver*> observers = observers_;
        for (ThemeObserver* observer : observers)
            if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
                observer->doThemeChange();
    }
    std::vector<ThemeObserver*> observers_;
    QPointer<QCoreApplication> installedOn_;
};

} // namespace

ThemeObserver::~ThemeObserver() {
    removeObserverForThemeChange(this);
}

void addObserverForThemeChange(ThemeObserver* observer) {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    if (observer) ThemeWatch::shared().add(observer);
}

void removeObserverForThemeChange(ThemeObserver* observer) {
    ThemeWatch::shared().remove(observer);
}

void setEscKeyEquivalent(QAbstractButton* button) {
    if (!button) return;
    // Call this for one button in a window only: with two active Escape shortcuts Qt reports the
    // key as ambiguous and activated() is not emitted.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible()) button->click();
    });
}

} // namespace qv::appkit
