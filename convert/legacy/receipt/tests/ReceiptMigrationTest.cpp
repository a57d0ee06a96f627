// The version check and the upgrade over databases the generator makes of each version the
// receipt product left, read back with the sqlite3 shell.
#include "ReceiptTestSupport.h"

#include "qv/testing/ReceiptDatabase.h"

#include <QDir>
#include <QFileInfo>

using namespace qv::convert::receipt;
using receipttest::sqlite;

namespace {

class ReceiptMigration : public receipttest::ReceiptDbTest {
protected:
    void make(const QString& version) {
        QDir(folder + "/qvrdat").removeRecursively();
        QString error;
        ASSERT_TRUE(qv::testing::makeReceiptDatabase(
            dbPath, version, qv::testing::standardReceiptContent(version), folder + "/qvrimg/body", &error))
            << error.toStdString();
    }
};

TEST_F(ReceiptMigration, VersionsCompareNumberByNumber) {
    struct Case {
        QString version;
        int status;
    };
    for (const Case& c : {Case{"", -71}, Case{"3.0.0", -71}, Case{"4.0.0", -71}, Case{"5.0.0", 0},
                          Case{"6.0.0", -72}, Case{"10.0.0", -72}}) {
        make(c.version);
        EXPECT_EQ(manager().checkDBVersion(), c.status) << c.version.toStdString();
    }
    QDir(folder + "/qvrdat").removeRecursively();
    EXPECT_EQ(manager().checkDBVersion(), 0) << "no database";
}

TEST_F(ReceiptMigration, EachOlderVersionIsUpgradedAndTheOldFileKept) {
    struct Case {
        QString version;
        bool areasConverted;
        QString currencies; // receipts 1 to 5
    };
    // "$" -> 1, "" -> 0, an unknown symbol added after the presets, "EUR" found, a missing id -> 1;
    // without a version and without a later backup every receipt has 1.
    for (const Case& c : {Case{"", true, "1,1,1,1,1"}, Case{"3.0.0", false, "1,0,12,3,1"},
                          Case{"4.0.0", false, "1,0,12,3,1"}}) {
        SCOPED_TRACE(c.version.toStdString());
        make(c.version);
        const QByteArray original = receipttest::digest(dbPath);
        ASSERT_EQ(manager().checkDBVersion(), -71);
        ASSERT_EQ(manager().updateDBData(), 0);
        EXPECT_EQ(receipttest::digest(folder + "/qvrdat/receipt.qvrd_bak"), original);
        EXPECT_FALSE(QFileInfo::exists(folder + "/qvrdat/receipt_copy.qvrd"));
        EXPECT_EQ(manager().checkDBVersion(), 0);
        manager().close();

        EXPECT_EQ(sqlite(dbPath, "select DBVersion from Version;"), "5.0.0");
        EXPECT_EQ(sqlite(dbPath, "select count(*) from sqlite_master where type='table';"), "18");
        EXPECT_EQ(sqlite(dbPath, "select count(*), sum(InTrashBox) from Receipt;"), "5|2");
        EXPECT_EQ(sqlite(dbPath, "select TaxType from Receipt where ReceiptID = 2;"), "99");
        EXPECT_EQ(sqlite(dbPath,
                         "select group_concat(CurrencySign, ',') from (select CurrencySign from Receipt "
                         "order by ReceiptID);"),
                  c.currencies);
        EXPECT_EQ(sqlite(dbPath,
                         "select Cond1_Pattern, Cond1_Right1, quote(Cond1_Right2) from Filter where FilterID "
                         "in (0, 1, 2, 3) order by FilterID;")
                      .toStdString(),
                  "100|True|NULL\n1600|abc|NULL\n800|2014/01/02|'2014/02/03'\n17|99|NULL");
        EXPECT_EQ(sqlite(dbPath, "select count(*) from QvRCategory;"), "380");
        EXPECT_EQ(sqlite(dbPath, "select Value from Category where ID = 3;"), "Fuel");
        EXPECT_EQ(sqlite(dbPath, "select RefCount from Vendor where ID = 1;"), "2");
        // The area on the quarter-turned first page is measured on the turned page; the one on the
        // unturned second page stays.
        const QString vendorRect = sqlite(dbPath, "select VendorRect from Receipt where ReceiptID = 1;");
        EXPECT_EQ(vendorRect != "1/10/20/110/60", c.areasConverted) << vendorRect.toStdString();
        EXPECT_EQ(sqlite(dbPath, "select AmountRect from Receipt where ReceiptID = 1;"), "2/5/5/50/25");
    }
}

TEST_F(ReceiptMigration, AStopOrTooLittleDiskLeavesTheDatabaseAsItWas) {
    make("4.0.0");
    const QByteArray original = receipttest::digest(dbPath);
    setFreeBytesOverrideForTests(1000);
    EXPECT_EQ(manager().updateDBData(), -17);
    EXPECT_EQ(receipttest::digest(dbPath), original);
    setFreeBytesOverrideForTests(std::nullopt);

    g_bStopDBMigration = true;
    EXPECT_EQ(manager().updateDBData(), -19);
    g_bStopDBMigration = false;
    EXPECT_EQ(receipttest::digest(dbPath), original);
    EXPECT_FALSE(QFileInfo::exists(folder + "/qvrdat/receipt_copy.qvrd"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/qvrdat/receipt.qvrd_bak"));
}

TEST_F(ReceiptMigration, AnInterruptedUpgradeIsRolledBackAtTheNextCheck) {
    make("4.0.0");
    const QByteArray original = receipttest::digest(dbPath);
    // The upgrade was cut off: the old file moved aside, a half-made file in its place.
    ASSERT_TRUE(QFile::rename(dbPath, folder + "/qvrdat/receipt_copy.qvrd"));
    QFile half(dbPath);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("half");
    half.close();
    EXPECT_EQ(manager().checkDBVersion(), -71);
    EXPECT_EQ(receipttest::digest(dbPath), original);
    EXPECT_FALSE(QFileInfo::exists(folder + "/qvrdat/receipt_copy.qvrd"));
    // What the recovery replaced is kept aside, not deleted.
    EXPECT_EQ(receipttest::digest(folder + "/qvrdat/.replaced/receipt.qvrd"),
              QCryptographicHash::hash("half", QCryptographicHash::Sha256));
}

// A finished upgrade whose copy was not yet renamed: the copy becomes the backup, and the backup it
// replaces is kept aside, under a free name when an earlier one is kept already.
TEST_F(ReceiptMigration, AFinishedUpgradeKeepsTheBackupItReplaces) {
    make("5.0.0");
    const QString data = folder + "/qvrdat/";
    for (const char* older : {"older backup 1", "older backup 2"}) {
        QFile backup(data + "receipt.qvrd_bak");
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(older);
        backup.close();
        ASSERT_TRUE(QFile::copy(dbPath, data + "receipt_copy.qvrd"));
        setDBUpgradeFlag(true);
        EXPECT_EQ(manager().checkDBVersion(), 0);
        EXPECT_FALSE(QFileInfo::exists(data + "receipt_copy.qvrd"));
        EXPECT_EQ(receipttest::digest(data + "receipt.qvrd_bak"), receipttest::digest(dbPath));
    }
    EXPECT_EQ(receipttest::digest(data + ".replaced/receipt.qvrd_bak"),
              QCryptographicHash::hash("older backup 1", QCryptographicHash::Sha256));
    EXPECT_EQ(receipttest::digest(data + ".replaced/receipt.qvrd_bak.1"),
              QCryptographicHash::hash("older backup 2", QCryptographicHash::Sha256));
}

} // namespace
