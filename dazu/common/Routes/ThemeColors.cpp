#include "dazu/common/Routes/ThemeColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace qv::dazu {

namespace {

// The platform's named system colours.
QColor systemColor(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (n == QLatin1String("darkGrayColor")) return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
    if (n == QLatin1String("lightGrayColor")) return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
    if (n == QLatin1String("grayColor")) return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    if (n == QLatin1String("whiteColor")) return QColor(Qt::white);
    const QPalette palette = QGuiApplication::palette();
    if (n == QLatin1String("controlColor")) return palette.color(QPalette::Active, QPalette::Button);
    if (n == QLatin1String("controlHighlightColor"))
        return palette.color(QPalette::Active, QPalette::Midlight);
    return palette.color(QPalette::Disabled, QPalette::ButtonText); // disabledControlTextColor
}

} // namespace

#define QV_THEME_COLOR_RGB(name, r, g, b)                                                                    \
    const QColor& name() {                                                                                   \
        static const QColor color = QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);              \
        return color;                                                                                        \
    }
#define QV_THEME_COLOR_SYS(name, system)                                                                     \
    const QColor& name() {                                                                                   \
        static const QColor color = systemColor(#system);                                                    \
        return color;                                                                                        \
    }
#define QV_THEME_COLOR_ALIAS(name, other)                                                                    \
    const QColor& name() {                                                                                   \
        return other();                                                                                      \
    }
QV_THEME_COLOR_TABLE(QV_THEME_COLOR_RGB, QV_THEME_COLOR_SYS, QV_THEME_COLOR_ALIAS)
#undef QV_THEME_COLOR_RGB
#undef QV_THEME_COLOR_SYS
#undef QV_THEME_COLOR_ALIAS

std::span<const ThemeColorEntry> themeColorTable() {
#define QV_THEME_COLOR_STORED(name, ...) {#name, &name, true},
#define QV_THEME_COLOR_OTHER(name, ...) {#name, &name, false},
    static const ThemeColorEntry table[] = {
        QV_THEME_COLOR_TABLE(QV_THEME_COLOR_STORED, QV_THEME_COLOR_OTHER, QV_THEME_COLOR_OTHER)};
#undef QV_THEME_COLOR_STORED
#undef QV_THEME_COLOR_OTHER
    return table;
}

} // namespace qv::dazu
