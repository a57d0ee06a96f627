// The receipt product's databases the generator makes, read back with the sqlite3 shell.
#include "qv/testing/ReceiptDatabase.h"
#include "qv/testing/TestEnv.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString sqlite(const QString& db, const QString& sql) {
    QProcess p;
    p.start("sqlite3", {"-batch", "-readonly", db, sql});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Each version's tables, its version row and its rows, and the pictures of the image rows.
TEST(ReceiptDatabase, EachVersionHasItsTablesAndRows) {
    struct Case {
        QString version;
        int tables;
        QString versionRow; // empty: no Version table
    };
    for (const Case& c : {Case{"", 11, ""}, Case{"3.0.0", 13, "3.0.0"}, Case{"4.0.0", 14, "4.0.0"},
                          Case{"5.0.0", 18, "5.0.0"}, Case{"6.0.0", 18, "6.0.0"}}) {
        SCOPED_TRACE(c.version.toStdString());
        const QString root = QString::fromStdString(qv::testing::makeTempDir("rdb"));
        const QString db = root + "/qvrdat/receipt.qvrd";
        QString error;
        ASSERT_TRUE(qv::testing::makeReceiptDatabase(
            db, c.version, qv::testing::standardReceiptContent(c.version), root + "/qvrimg/body", &error))
            << error.toStdString();
        EXPECT_EQ(sqlite(db, "select count(*) from sqlite_master where type='table';").toInt(), c.tables);
        EXPECT_EQ(sqlite(db, "select count(*) from sqlite_master where name='Version';") == "1",
                  !c.versionRow.isEmpty());
        if (!c.versionRow.isEmpty()) {
            EXPECT_EQ(sqlite(db, "select max(DBVersion) from Version;"), c.versionRow);
        }
        EXPECT_EQ(sqlite(db, "select count(*), sum(InTrashBox) from Receipt;"), "5|2");
        EXPECT_EQ(sqlite(db, "select quote(Cond1_Right1) from Filter where FilterID=2;"), "'2014-01-02'");
        EXPECT_EQ(sqlite(db, "select Name from Inbox where InboxID=1;"), "Trip 'North'");
        EXPECT_EQ(sqlite(db, "select count(*) from QvRCategory where LanguageType=0;"), "3");
        EXPECT_TRUE(QFileInfo(root + "/qvrimg/body/r1p1.jpg").size() > 0);
        // A second make over the same file is refused; the file stays.
        EXPECT_FALSE(qv::testing::makeReceiptDatabase(db, c.version, {}, {}, &error));
        EXPECT_EQ(sqlite(db, "select count(*) from Receipt;"), "5");
    }
}

} // namespace
