#pragma once
// One small library per test program (the store stays open for the program's life), and a fresh
// registered folder of it for each test.
#include "DBController.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "qv/Paths.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace qv::reg::testing {

struct SendToLibrary {
    QString suite, store, library;
    QString base; // where the tests' folders go: no hidden folder on the way, unlike the data home
};

inline const SendToLibrary& sendToLibrary() {
    static const SendToLibrary made = [] {
        SendToLibrary l;
        l.suite = QString::fromStdString(qv::paths::suiteSupportDir());
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(l.suite, &error);
        if (!fixture) throw std::runtime_error(error.toStdString());
        l.store = fixture->storePath();
        l.library = fixture->libraryFolder();
        fixture.reset();
        l.base = QString::fromStdString(qv::testing::makeTempDir("sendto"));
        DBController::installStoreNameLookups();
        return l;
    }();
    return made;
}

// A new folder on disk, registered as a root folder of the store; its path.
inline QString newRegisteredFolder(const QString& name) {
    const QString path = sendToLibrary().base + '/' + name;
    EXPECT_TRUE(QDir().mkpath(path));
    db::DataStackManager::shared()->performAndWait([&](db::TransactionContext& t) {
        auto d = t.create<db::QVFolderMO>();
        d->setValue("name", name);
        d->setValue("folderType", 1);
        d->setValue("indexPath", db::fileURLForPath(path, true));
    });
    return path;
}

} // namespace qv::reg::testing
