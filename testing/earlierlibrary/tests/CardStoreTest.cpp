// The card product's store folders the generator makes, read back with the sqlite3 shell and
// poppler's pdfinfo.
#include "qv/testing/CardStore.h"
#include "qv/testing/TestEnv.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Waits up to 60 seconds and returns the trimmed standard output. A non-zero exit code marks the
// test as failed, with the program's error output as the message, but the function still returns,
// since ASSERT cannot be used where a value is returned.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Opened read-only, so a check cannot alter the store it inspects. The shell separates columns
// with a bar, which is why the expected texts below look like 6|1.
QString sqlite(const QString& db, const QString& sql) {
    return run("sqlite3", {"-batch", "-readonly", db, sql});
}

// Takes what follows the six characters of "Pages:", so "Pages:   2" gives 2. Without such a line
// the result is -1, which matches no expected count.
int pdfPages(const QString& path) {
    for (const QString& line : run("pdfinfo", {path}).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Each layout's file, tables, columns, version row, converted marks and card files.
TEST(CardStore, EachLayoutHasItsFileTablesAndRows) {
    struct Case {
        int layout;
        const char* folderName;
        const char* file;
        int cardColumns;
        const char* version; // empty: no version table
        const char* marked;  // cards with ZFLAG1 "1"
        int memberships;
    };
    // The first two layouts share a file name and have no version table or memberships. The last
    // two differ in the column count and the version number.
    for (const Case& c : {Case{1, "cards.nmdb", "Nomiro.sqldb", 71, "", "0", 0},
                          Case{5, "cards5", "Nomiro.sqldb", 71, "", "6", 0},
                          Case{51, "cards.cxdb", "Nomiro1.sqldb", 71, "1", "6", 7},
                          Case{53, "cards.cxdb", "Nomiro1.sqldb", 74, "2", "6", 7}}) {
        SCOPED_TRACE(c.layout);
        const QString folder = QString::fromStdString(qv::testing::makeTempDir("cards")) + '/' + c.folderName;
        QString error;
        // ASSERT ends the test here, since the checks below all read the store this call makes.
        ASSERT_TRUE(
            qv::testing::makeCardStore(folder, c.layout, qv::testing::standardCardContent(c.layout), &error))
            << error.toStdString();
        const QString db = folder + '/' + c.file;
        ASSERT_TRUE(QFileInfo(db).isFile());
        EXPECT_EQ(qv::testing::cardStoreFileName(c.layout), QString(c.file));
        EXPECT_EQ(sqlite(db, "select count(*) from pragma_table_info('ZCARD');").toInt(), c.cardColumns);
        // The column list the generator reports has to agree with the table actually created,
        // counted just above.
        EXPECT_EQ(qv::testing::cardStoreColumns("ZCARD", c.layout).size(), c.cardColumns);
        const bool hasVersion = QByteArray(c.version).size() > 0;
        EXPECT_EQ(sqlite(db, "select count(*) from sqlite_master where name='ZVERSION';") == "1", hasVersion);
        if (hasVersion) {
            EXPECT_EQ(sqlite(db, "select ZDATABASE_VERSION from ZVERSION;"), QString(c.version));
        }
        EXPECT_EQ(sqlite(db, "select count(*) from ZCARD where ZFLAG1 = '1';"), QString(c.marked));
        EXPECT_EQ(sqlite(db, "select count(*), sum(ZDELETEDFLAG) from ZCARD;"), "6|1");
        // Values of the wrong kind keep their storage class.
        EXPECT_EQ(sqlite(db, "select typeof(ZCHECK), typeof(ZACCEPT_DATE), quote(ZCOMPANY) from "
                             "ZCARD where ZCARDID='C002';"),
                  "text|integer|NULL");
        // The key table must keep step with the six cards counted above.
        EXPECT_EQ(sqlite(db, "select Z_MAX from Z_PRIMARYKEY where Z_NAME='Card';"), "6");
        if (c.memberships > 0) {
            // The doubled apostrophe is SQL escaping: the folder ID looked up is F'A.
            EXPECT_EQ(sqlite(db, "select count(*) from ZCARDBELONG;").toInt(), c.memberships);
            EXPECT_EQ(sqlite(db, "select ZFOLDER_NAME from ZFOLDER where ZFOLDER_ID='F''A';"), "Clients 'A'");
        }
        EXPECT_EQ(pdfPages(folder + "/Images/C001_N1.pdf"), 1);
        // Layout 1 keeps two pages of C002 in one PDF and has no N2 file. The others have a single
        // page in N1 and a separate N2 file.
        EXPECT_EQ(pdfPages(folder + "/Images/C002_N1.pdf"), c.layout == 1 ? 2 : 1);
        EXPECT_EQ(QFileInfo::exists(folder + "/Images/C002_N2.pdf"), c.layout != 1);
        EXPECT_TRUE(run("pdfinfo", {folder + "/Images/C001_N1.pdf"}).contains("Quvindra Nomiro"));
    }
}

TEST(CardStore, RefusesWhatTheLayoutDoesNotHave) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("cards"));
    QString error;
    // Memberships belong to the newer layouts; a layout the product never had; a folder in use.
    qv::testing::CardStoreContent content;
    content.rows.append({"ZCARDBELONG", {{"Z_PK", 1}, {"ZCARDID", "C001"}}});
    EXPECT_FALSE(qv::testing::makeCardStore(root + "/a.nmdb", 1, content, &error));
    // The message has to name the table, so a refusal for some other reason does not pass.
    EXPECT_TRUE(error.contains("ZCARDBELONG")) << error.toStdString();
    EXPECT_FALSE(qv::testing::makeCardStore(root + "/b", 2, {}, &error));
    content.rows = {{"ZCARD", {{"Z_PK", 1}, {"ZINPUT_TYPE", 0}}}};
    EXPECT_FALSE(qv::testing::makeCardStore(root + "/c.cxdb", 51, content, &error));
    // This first call must succeed, or the refusal of the same folder below would prove nothing
    // about a folder in use.
    ASSERT_TRUE(qv::testing::makeCardStore(root + "/d.cxdb", 53, {}, &error)) << error.toStdString();
    EXPECT_FALSE(qv::testing::makeCardStore(root + "/d.cxdb", 53, {}, &error));
    // A version number given for the oldest layout needs a version table it does not have.
    content = {};
    // Replaces the version number the layout writes by itself; for layout 53 the test above finds
    // 2.
    content.databaseVersion = 3;
    EXPECT_FALSE(qv::testing::makeCardStore(root + "/e", 5, content, &error));
    // The same content is accepted by a layout with a version table, which shows that the refusal
    // above depends on the layout.
    ASSERT_TRUE(qv::testing::makeCardStore(root + "/f.cxdb", 53, content, &error)) << error.toStdString();
    EXPECT_EQ(sqlite(root + "/f.cxdb/Nomiro1.sqldb", "select ZDATABASE_VERSION from ZVERSION;"), "3");
}

} // namespace
