#pragma once
// Shared pieces of the route-wide helper tests: the application object and settings suites of the
// private home.

#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace routes_test {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "qvdazucommon_routes_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Writes a whole suite file as another program would (not through this process's defaults object).
inline void writeSuite(const char* suite, const QVariant& root) {
    const QString path = qv::Defaults(QLatin1String(suite)).filePath();
    QDir().mkpath(QFileInfo(path).path());
    const QString temp = path + QStringLiteral(".new");
    qv::plist::writePlist(temp, root, qv::plist::Format::Xml);
    QFile::remove(path);
    QFile::rename(temp, path);
}

inline void writeRawSuite(const char* suite, const QByteArray& bytes) {
    const QString path = qv::Defaults(QLatin1String(suite)).filePath();
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

inline void removeSuite(const char* suite) {
    QFile::remove(qv::Defaults(QLatin1String(suite)).filePath());
}

} // namespace routes_test
