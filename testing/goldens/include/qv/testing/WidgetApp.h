#pragma once
// The application object of a widget test program and the window palette its pictures are taken in.

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace qv::testing {

// The program's application object, made on first use (after the virtual display, when there is
// one); it lives to the end of the program.
inline QApplication& testApp(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The light or dark window and window-text colours; tests add the roles their widgets read.
inline QPalette windowPalette(bool dark, const QColor& lightWindow = QColor(236, 236, 236),
                              const QColor& darkWindow = QColor(50, 52, 54)) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? darkWindow : lightWindow);
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    return palette;
}

} // namespace qv::testing
