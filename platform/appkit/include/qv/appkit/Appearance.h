#pragma once

// Appearance and writing direction for the suite's self-drawn controls: the Arabic (right-to-left)
// interface test, the dark appearance test, theme-change observation and the Escape key equivalent.
//
// The toolkit has no colour scheme of its own here: the appearance is dark when the application's
// window palette is dark. A palette change of the application is turned into doThemeChange() on
// every registered observer, on the GUI thread.

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#define QV_APPKIT_EXPORT __attribute__((visibility("default")))

class QAbstractButton;

namespace qv::appkit {

// The language subtag of the first user-interface language is "ar" ("ar", "ar-EG", "ar_SA"; not
// "bar"). Read anew at each call.
QV_APPKIT_EXPORT bool isArabicOC();
// The same test over a given list of user-interface languages.
QV_APPKIT_EXPORT bool isArabicLanguageList(const QStringList& uiLanguages);
// The first user-interface language of the current locale ("AppleLanguages"[0]); empty when none.
QV_APPKIT_EXPORT QString firstPreferredLanguage();

// The application's window palette is a dark one (light text on a dark window). False without a
// GUI application.
QV_APPKIT_EXPORT bool isDarkModeOC();

// A copy of `image` whose whole area is painted with `colour` over the image (source-atop): the
// image's opaque shape in that colour, its transparency kept. The image itself when either is
// missing (a null image, an invalid colour). Tints the light appearance's icons for the dark one.
QV_APPKIT_EXPORT QImage changeImageColorForDarkMode(const QImage& image, const QColor& colour);

// A number in the digits of the current locale (Eastern Arabic digits in an Arabic locale), without
// grouping.
QV_APPKIT_EXPORT QString arabicNumberToIndiaNumber(qint64 value);

// An object that recolours itself when the appearance changes.
class QV_APPKIT_EXPORT ThemeObserver {
public:
    virtual ~ThemeObserver();
    // Called on the GUI thread after the application's palette changed; does nothing by default.
    virtual void doThemeChange() {}
};

// Registers `observer` for theme changes, replacing an earlier registration of it. An observer is
// removed when it is destroyed.
QV_APPKIT_EXPORT void addObserverForThemeChange(ThemeObserver* observer);
QV_APPKIT_EXPORT void removeObserverForThemeChange(ThemeObserver* observer);

// Makes Escape press `button` while its window is active (its key equivalent).
QV_APPKIT_EXPORT void setEscKeyEquivalent(QAbstractButton* button);

} // namespace qv::appkit
