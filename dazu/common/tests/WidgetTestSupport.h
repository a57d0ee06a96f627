#pragma once
// Shared pieces of the widget tests: the application object and the appearance.

#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QPalette>

namespace widget_test {

// The program's application object, made on first use; it lives to the end of the program.
inline QApplication& app(const char* name) {
    return qv::testing::testApp(name);
}

// A light or dark window palette: the appearance the controls test when they draw.
inline void setAppearance(bool dark, const QColor& lightWindow = Qt::white,
                          const QColor& darkWindow = QColor(30, 32, 34)) {
    QPalette palette = qv::testing::windowPalette(dark, lightWindow, darkWindow);
    palette.setColor(QPalette::Text, dark ? QColor(232, 232, 232) : QColor(Qt::black));
    palette.setColor(QPalette::ButtonText, dark ? QColor(232, 232, 232) : QColor(Qt::black));
    QApplication::setPalette(palette);
}

} // namespace widget_test
