/*
 * Gives the converter's tests a fixture that starts the engine on its own user home, sends it a
 * batch of requests and hands back the replies. SetUp builds the earlier library, then waits until
 * the home folder is on the disk and in the store, so a test can use its ID at once. Requests come
 * from message, go through convert, and their error rows are read with lines. Tests that check the
 * final state call stopEngine first and then query with sql.
 */
#pragma once
// The converter's receiver through the real QvhRegister on the test's private bus: a scripted peer
// plays the converter, the earlier products' libraries come from the fixture, and what each request
// became is read from the store with sqlite3 and from the disk.
#include "../../app/tests/EngineProcess.h"

#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/EarlierLibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace qv::reg::testing {

using namespace qv::xpc;
using qv::testing::BusPeer;
using qv::testing::EarlierLibrary;
using qv::testing::waitUntil;

inline QVariantMap message(const char* action, const QString& session, QVariantMap keys) {
    keys.insert("ACTION", QString::fromLatin1(action));
    keys.insert("SESSIONID", session);
    return keys;
}

class ConvertProgram : public ::testing::Test {
protected:
    UserHome user;
    // Built from user, which must stay declared above it because members are initialized in that
    // order.
    QString home = user.documents + "/Quvindra Zove folder";
    std::unique_ptr<Engine> engine;
    std::unique_ptr<EarlierLibrary> old;

    void SetUp() override {
        QString error;
        old = EarlierLibrary::make(QString::fromStdString(qv::testing::makeTempDir("earlier")), &error);
        ASSERT_TRUE(old) << error.toStdString();
        start();
    }
    void start() {
        // The new Engine is constructed before the assignment destroys the old one, so a caller
        // that restarts has to stop the old one first.
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(home).isDir() && !homeFolderID().isEmpty(); }, 10000));
    }
    void stopEngine() {
        engine->terminate();
        EXPECT_EQ(engine->exitStatus(), 0);
    }
    // Sends the messages as the converter and gives the replies by session, once each has one.
    std::map<QString, QVariantMap> convert(const QVariantList& messages) {
        QStringList sessions;
        for (const QVariant& m : messages)
            sessions << m.toMap().value("SESSIONID").toString();
        BusPeer peer("QvhConverter",
                     QStringList{"--name", QVXPC_PROCESS_DATA_CONVERT, "--send-file",
                                 QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)},
                     QString());
        EXPECT_TRUE(peer.ready());
        std::map<QString, QVariantMap> out;
        const bool all = waitUntil(
            [&] {
                // Each poll reads the peer's records from the beginning, so the result of the
                // previous poll is dropped.
                out.clear();
                for (const QVariant& r : peer.records()) {
                    const QVariantMap m = r.toMap();
                    if (m.value("ACTION").toString().endsWith("_RE") &&
                        sessions.contains(m.value("SESSIONID").toString()))
                        out[m.value("SESSIONID").toString()] = m;
                }
                // Replies are keyed by session, so two messages with the same SESSIONID could not
                // reach this count and the wait would run its full 60 seconds.
                return out.size() == size_t(sessions.size());
            },
            60000);
        EXPECT_TRUE(all) << "waited for the replies of " << sessions.join(',').toStdString();
        return out;
    }
    QString sql(const QString& statement) const { return qv::reg::testing::sqlText(user.store, statement); }
    QString homeFolderID() const {
        return sql(
            "SELECT folderId FROM Folder WHERE parentFolder IS NULL AND folderType = 1 AND Z_ENT = 'Folder' "
            "LIMIT 1");
    }
    static QStringList lines(const QVariantMap& reply) {
        QStringList out;
        // Joins items 1 and 4 of an error row, the code and the text, as in "10 Receipt image not
        // exist."; a shorter row gives empty parts instead of failing.
        for (const QVariant& l : reply.value("QVHC_ERROR_STRINGS").toList())
            out << l.toStringList().value(1) + ' ' + l.toStringList().value(4);
        return out;
    }
};

} // namespace qv::reg::testing
