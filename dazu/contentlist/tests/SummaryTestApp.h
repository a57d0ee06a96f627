#pragma once
// The one application of the summary item test program (both its files make sure of it).

#include <QApplication>

inline QCoreApplication* summaryTestApp() {
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_summaryitem_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    return QCoreApplication::instance();
}
