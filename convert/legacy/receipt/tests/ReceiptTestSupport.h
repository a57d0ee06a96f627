/*
 * Lets a test drive the shared database manager and then judge the files on disk without it. The
 * fixture points process-wide state at a new folder and undoes that afterwards, so one test's
 * settings do not reach the next. The query helper reads through a separate read-only process, and
 * the digest shows whether a file's bytes changed.
 */
#pragma once
// What the receipt database tests share: a database folder of their own and the sqlite3 shell.

#include "convert/legacy/receipt/QVRCommon.h"
#include "convert/legacy/receipt/QVRDBManager.h"

#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace receipttest {

inline QString sqlite(const QString& db, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-batch", "-readonly", db, sql});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline QByteArray digest(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty digest, so two missing files compare equal.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A fresh database folder made current, the manager closed before and after.
class ReceiptDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = QString::fromStdString(qv::testing::makeTempDir("receiptdb"));
        qv::convert::receipt::setCurrentDBFolder(folder);
        manager().close();
        QDir().mkpath(folder + "/qvrdat");
        // Only the folder is made; the database file itself is left to the test.
        dbPath = folder + "/qvrdat/receipt.qvrd";
    }
    void TearDown() override {
        manager().close();
        qv::convert::receipt::setCurrentDBFolder({});
        qv::convert::receipt::setFreeBytesOverrideForTests(std::nullopt);
        qv::convert::receipt::g_bStopDBMigration = false;
    }
    static qv::convert::receipt::QVRDBManager& manager() {
        return qv::convert::receipt::QVRDBManager::sharedDBManager();
    }
    QString folder;
    QString dbPath;
};

} // namespace receipttest
