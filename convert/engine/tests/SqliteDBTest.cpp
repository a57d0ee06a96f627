// The converter's SQLite layer over a small database made with the sqlite3 shell.
#include "convert/engine/SqliteDB.h"

#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace qv::convert;

namespace {

// Needs the sqlite3 program on the path. Each call makes its own temporary folder, so two
// databases in one test do not collide.
QString makeDb(const char* sql) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("sqlite")) + "/s.db";
    QProcess p;
    p.start("sqlite3", {"-batch", path, sql});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return path;
}

// The first row has one value of each storage class, with the doubled quote standing for a single
// one: x'y. The second row is there for its empty blob.
const char* kFixture = "create table t(i integer, r real, s text, b blob, n);"
                       "insert into t values(7, 2.5, 'x''y', x'00ff10', null);"
                       "insert into t values(-3, 1.0, '42', x'', null);";

class SqliteDBTest : public ::testing::Test {
protected:
    // Without the release, a later open() would keep using the database of the test before.
    void TearDown() override { SqliteDB::release(); }
};

TEST_F(SqliteDBTest, ColumnsReadByTheirClassOrTheRequestedOne) {
    SqliteDB::open(makeDb(kFixture));
    auto r = SqliteDB::shared()->execute("select i, r, s, b, n from t order by rowid");
    ASSERT_TRUE(r);
    struct Case {
        int column;
        std::optional<int> type;
        QVariant expected;
    };
    // Covers own class, requested class and no value. Column 4 is NULL and stays empty even when
    // an integer is asked for; column 2 holds text and gives no float; column 0 turns 7 into "7"
    // or 7.0; column 1 cuts 2.5 to 2; column 9 is past the last column, 4. The blob's length is
    // given because it starts with a zero byte.
    for (const Case& c :
         {Case{0, {}, QVariant(qint32(7))}, Case{1, {}, QVariant(2.5)}, Case{2, {}, QVariant(QString("x'y"))},
          Case{3, {}, QVariant(QByteArray("\0\xff\x10", 3))}, Case{4, {}, QVariant()},
          Case{4, kSqliteInteger, QVariant()}, Case{2, kSqliteFloat, QVariant()},
          Case{0, kSqliteText, QVariant(QString("7"))}, Case{0, kSqliteFloat, QVariant(7.0)},
          Case{1, kSqliteInteger, QVariant(qint32(2))}, Case{9, {}, QVariant()}}) {
        SCOPED_TRACE(c.column);
        const QVariant v = r->fieldValue(c.column, c.type);
        // QVariant can find an int and a double of equal value the same, so the types are compared
        // on their own.
        EXPECT_EQ(v.typeId(), c.expected.typeId());
        EXPECT_EQ(v, c.expected);
    }
    ASSERT_EQ(r->moveNext(), DBResult::DB_SUCCESS);
    EXPECT_FALSE(r->fieldValue(3).isValid()) << "an empty blob is nothing";
    EXPECT_EQ(r->moveNext(), DBResult::DB_NO_DATA);
    r->finalize();
    // Once finalized, the result has no statement left, which is an error and not the end of data
    // seen just before.
    EXPECT_EQ(r->moveNext(), DBResult::DB_ERROR);
    EXPECT_EQ(r->dbresult, DBResult::DB_ERROR);
}

TEST_F(SqliteDBTest, NoRowGivesNothingAndAFailedPrepareThrows) {
    SqliteDB::open(makeDb(kFixture));
    const auto db = SqliteDB::shared();
    // A query without rows gives a null pointer, so count(*), which returns a row even for a count
    // of 0, is the way to tell how many there are.
    EXPECT_FALSE(db->execute("select i from t where i = 1000"));
    auto count = db->execute("select count(*) from t");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->fieldValue(0).typeId(), QMetaType::Int);
    EXPECT_EQ(count->fieldValue(0).toInt(), 2);
    count->finalize();
    // The last two texts are valid for SQLite but hold no statement, and they fail like the
    // unknown table does.
    for (const char* bad : {"select nothing from nowhere", "", "-- only a comment"}) {
        try {
            db->execute(bad);
            ADD_FAILURE() << bad;
        } catch (const SqliteException& e) {
            EXPECT_EQ(e.error, SqliteError::PrepareFailed);
            EXPECT_STREQ(e.what(), "PrepareFailed");
        }
    }
    // A bound text holding a quote matches exactly and changes nothing of the statement.
    sqlite3_stmt* stmt = db->prepareStatement("select i from t where s = ?");
    ASSERT_TRUE(SqliteDB::bindText(stmt, 1, "x'y"));
    auto bound = db->executeStatement(stmt);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->fieldValue(0).toInt(), 7);
    bound->finalize();
    stmt = db->prepareStatement("select i from t where s = ?");
    // Bound text is compared as a whole and not parsed as SQL, so it matches no row.
    // executeStatement() finalizes the statement itself in that case.
    SqliteDB::bindText(stmt, 1, "x' or '1'='1");
    EXPECT_FALSE(db->executeStatement(stmt));
}

TEST_F(SqliteDBTest, TheFirstOpenHoldsUntilReleasedAndNothingIsWritten) {
    const QString first = makeDb("create table a(x); insert into a values(1);");
    const QString second = makeDb("create table b(x); insert into b values(2);");
    SqliteDB::open(first);
    SqliteDB::open(second);
    // Table a exists in the first file only, so finding it proves that the second open() changed
    // nothing. The unnamed result is finalized at the end of this statement, before the release.
    EXPECT_TRUE(SqliteDB::shared()->execute("select x from a"));
    SqliteDB::release();
    EXPECT_FALSE(SqliteDB::locker());
    SqliteDB::open(second);
    EXPECT_TRUE(SqliteDB::locker());
    auto r = SqliteDB::shared()->execute("select x from b");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fieldValue(0).toInt(), 2);
    r->finalize();
    // The source is only read: a write steps to no row and leaves the table as it was.
    EXPECT_FALSE(SqliteDB::shared()->execute("insert into b values(3)"));
    auto count = SqliteDB::shared()->execute("select count(*) from b");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->fieldValue(0).toInt(), 1);
    count->finalize();
    SqliteDB::release();

    // The bytes are taken after the connection is released and compared again at the end, once the
    // failed opens are done.
    const QByteArray before = [&] {
        QFile f(second);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // One path lies in a folder that does not exist, the other in an existing folder where a file
    // could have been created.
    for (const QString& missing :
         {QString("/nonexistent-folder/x.db"), QFileInfo(second).path() + "/absent.db"}) {
        try {
            SqliteDB::open(missing);
            ADD_FAILURE() << missing.toStdString();
        } catch (const SqliteException& e) {
            EXPECT_EQ(e.error, SqliteError::CannotOpenDB);
        }
        // A failed open leaves the shared object in place with a null connection, so it is
        // released before the next path is tried.
        EXPECT_FALSE(SqliteDB::shared()->db);
        SqliteDB::release();
    }
    EXPECT_FALSE(QFile::exists(QFileInfo(second).path() + "/absent.db"));
    QFile f(second);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(DBResult, RawValues) {
    // 0 and 2 are the two ends of the valid range, 3 and -1 the nearest numbers outside it.
    EXPECT_EQ(dbResultFromRaw(0), DBResult::DB_SUCCESS);
    EXPECT_EQ(dbResultFromRaw(2), DBResult::DB_ERROR);
    EXPECT_FALSE(dbResultFromRaw(3));
    EXPECT_FALSE(dbResultFromRaw(-1));
}

} // namespace
