#pragma once
// Shared pieces of the route-wide helper tests: the application object, settings suites of the
// private home and slices of the shared store.

#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include "QVReduxKit/SharedStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

// Puts slices into the shared store through a reducer of the test, and waits for the store's queue.
inline void setSlices(const QVariantMap& slices) {
    static const bool installed = [] {
        auto reducer = qv::redux::Reducer<qv::redux::StateDict>::make(
            QString(),
            [](const std::optional<qv::redux::StateDict>& state,
               const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
                if (action.type() != QLatin1String("test/setSlices")) return state;
                qv::redux::StateDict next = state.value_or(qv::redux::StateDict());
                const QVariantMap slices = action.payload().toMap();
                for (auto it = slices.begin(); it != slices.end(); ++it)
                    next.insert(it.key(), it.value());
                return next;
            });
        return qv::redux::QVStore::shared()->replaceReducers({reducer});
    }();
    ASSERT_TRUE(installed);
    qv::redux::QVStore::shared()->dispatch(
        std::make_shared<qv::redux::BaseAction>(QStringLiteral("test/setSlices"), QString(), slices));
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
}

} // namespace routes_test
