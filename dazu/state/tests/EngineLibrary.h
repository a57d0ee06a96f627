#pragma once
// The home application's tests against the real engine: a library made in the suite's support folder, where
// the engine serves it, with folders below the library's own folder ("Fixture") and tags, the bus
// client connected and the engine started. The outcome is read with sqlite3 and on disk.

#include "dazu/QVCommunicationClient.h"

#include "qv/Paths.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace enginetest {

// Waits for the engine's work, generously bounded.
inline bool until(const std::function<bool()>& done) {
    return qv::testing::waitUntil(done, 30000);
}

class EngineLibrary {
public:
    // The engine's folder walks pass over hidden folders, and so over a library in the private
    // home's ".local/share": tests that have the engine walk the library keep the suite's data in a
    // visible folder of that home instead. Called before start().
    static void useVisibleDataHome() {
        const QString data = QDir::home().filePath(QStringLiteral("data"));
        QDir().mkpath(data);
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    }
    // Makes the library with the folders (paths below the library's folder, parents first) and
    // the tags, and starts the engine over it.
    void start(const QStringList& folderPaths, const QStringList& labelNames = {}) {
        QString error;
        // A test before this one in the same program may have left its library there.
        const QString suite = QString::fromStdString(qv::paths::suiteSupportDir());
        QDir(suite).removeRecursively();
        library = qv::testing::LibraryFixture::make(suite, &error);
        ASSERT_TRUE(library) << error.toStdString();
        folders = library->addFolders(folderPaths, &error);
        ASSERT_FALSE(folders.isEmpty()) << error.toStdString();
        labels = library->addLabels(labelNames);
        ASSERT_EQ(labels.size(), labelNames.size());
        home = library->libraryFolder();
        if (recognitionDone) {
            // The fixture's contents are left in the middle of their recognition, which the engine
            // takes up at its start and which changes their rows and files beside the test's work.
            const int code =
                QProcess::execute("sqlite3", {library->storePath(),
                                              "UPDATE Content SET processStatus = (processStatus & ~65535) | "
                                              "2147483648 WHERE processStatus & 65535 != 0;"});
            ASSERT_EQ(code, 0);
        }
        if (filesRecorded) {
            // The store knows each page file's size and date, as a registration records them
            // (dates in seconds since the first day of 2001).
            QStringList updates;
            for (const auto& c : library->contents()) {
                const QFileInfo file(c.fullPath);
                if (!file.isFile()) continue;
                updates << QStringLiteral(
                               "UPDATE Content SET fileSize = %1, fileModifiedDate = %2 WHERE Z_PK = %3;")
                               .arg(file.size())
                               .arg(file.lastModified().toMSecsSinceEpoch() / 1000.0 - 978307200.0, 0, 'f', 3)
                               .arg(rowOf(c.objectId));
            }
            ASSERT_EQ(QProcess::execute("sqlite3", {library->storePath(), updates.join(u' ')}), 0);
        }
        if (beforeEngine) beforeEngine(*library);
        static const bool connected = [] {
            int code = -1;
            qv::dazu::qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
            return code == 0;
        }();
        ASSERT_TRUE(connected);
        engine = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine->serving());
    }
    qint64 count(const QString& sql) const { return library->countWithSqlite(sql); }
    // The store's row number of an object id ("x-qvstore://…/Folder/p12" → "12").
    static QString rowOf(const QString& objectId) { return objectId.mid(objectId.lastIndexOf(u"/p") + 2); }
    // The contents the store keeps in a folder (by its path below the library's folder) outside the trash.
    qint64 contentsIn(const QString& folder) const {
        return count("select count(*) from Content where isInTrash = 0 and contentFolder = " +
                     rowOf(folders.value(folder)) + ";");
    }
    // Set before start(): the library starts with its recognition work done.
    bool recognitionDone = false;
    // Set before start(): the store records the size and date of each content's file.
    bool filesRecorded = false;
    // Set before start(): what the test adds to the library before the engine opens it.
    std::function<void(qv::testing::LibraryFixture&)> beforeEngine;
    std::unique_ptr<qv::testing::LibraryFixture> library;
    QMap<QString, QString> folders, labels; // object ids by path and by name
    QString home;                           // the library's folder on disk
    std::unique_ptr<qv::testing::RealEngine> engine;
};

} // namespace enginetest
