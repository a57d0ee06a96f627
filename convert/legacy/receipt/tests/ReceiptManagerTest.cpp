// The database manager on its own folder: a new file made whole or not at all, id sequences,
// find-or-insert, default names and the renaming of user records that carry a preset's name.
#include "ReceiptTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include "qv/testing/ReceiptDatabase.h"

using namespace qv::convert::receipt;
using receipttest::sqlite;

namespace {

// Exercises the database manager directly on a temporary folder: opening, numbering,
// find-or-insert, removal, naming, clean-up and repair. The tests write through the manager, close
// it, and then read the file back with the sqlite3 shell, so they judge what reached the disk and
// not what the manager remembers. Within a test the steps build on one another: ids, default names
// and reference counts depend on the rows stored before. The second fixture starts from a
// generated 5.0.0 database with rows added for the clean-up to find.
class ReceiptManager : public receipttest::ReceiptDbTest {};

TEST_F(ReceiptManager, AFailedFirstOpenLeavesNoFile) {
    // SQLite cannot make its journal beside the file, so the first write fails.
    ASSERT_TRUE(QDir().mkpath(dbPath + "-journal"));
    // A folder stands where the journal should go, so open() reports -12 and must also take away
    // the file it had begun.
    EXPECT_EQ(manager().open(), -12);
    EXPECT_FALSE(QFileInfo::exists(dbPath));
    QDir(dbPath + "-journal").removeRecursively();
    // The same manager opens normally once the obstacle is gone, so a failed open leaves no state
    // that blocks a later one.
    EXPECT_EQ(manager().open(), 0);
    EXPECT_TRUE(QFileInfo(dbPath).isFile());
}

TEST_F(ReceiptManager, SequencesAndFindOrInsert) {
    ASSERT_EQ(manager().open(), 0);
    // Gives the next free id, or -1 for a table that does not exist. Vendor already holds its
    // fixed row with ID 0, so its next id is 1 as well.
    EXPECT_EQ(manager().getIdSequence("Tag", "ID"), 1);
    EXPECT_EQ(manager().getIdSequence("NoTable", "ID"), -1);
    EXPECT_EQ(manager().getIdSequence("Vendor", "ID"), 1);
    EXPECT_FALSE(manager().getEntity("Vendor", -1));

    // The cases run in order on one table, and each expected id counts the rows inserted before
    // it.
    struct Case {
        QVariant value;
        bool inserted;
        qint64 id;
    };
    // A blank text finds the fixed empty row; a quote is matched as it is, never as statement text.
    for (const Case& c :
         {Case{"  ", false, 0}, Case{QVariant(), false, 0}, Case{"Joe's", true, 1}, Case{" Joe's ", false, 1},
          Case{"x' or '1'='1", true, 2}, Case{"Joe''s", true, 3}}) {
        auto vendor = makeEntity("Vendor");
        vendor->setValue("Value", c.value);
        bool inserted = false;
        // Looks for a row with the same Value first and inserts only when none is found; either
        // way the row's ID is put into the entity. " Joe's " is trimmed, so it finds row 1.
        ASSERT_EQ(manager().insertObject(*vendor, "Value", &inserted), 0);
        EXPECT_EQ(inserted, c.inserted) << c.value.toString().toStdString();
        EXPECT_EQ(vendor->value("ID").toLongLong(), c.id) << c.value.toString().toStdString();
    }
    manager().close();
    // Joe's was asked for twice and its RefCount is still 1: finding a row does not raise the
    // count.
    EXPECT_EQ(sqlite(dbPath, "select ID, Value, IsPreset, RefCount from Vendor order by ID;"),
              "0||1|0\n1|Joe's|0|1\n2|x' or '1'='1|0|1\n3|Joe''s|0|1");

    // A receipt written with no master ids has 0 in each of them; removing it marks its images.
    ASSERT_EQ(manager().exeDDL(), 0);
    Receipt receipt;
    receipt.setValue("ReceiptID", qint64(7));
    receipt.setValue("CreatedDate", "2014-03-09 17:05:00");
    receipt.setValue("ModifiedDate", "2014-03-09 17:05:00");
    ASSERT_EQ(manager().insertOrReplaceObject(receipt), 0);
    auto image = makeEntity("Image");
    image->setValue("ReceiptID", qint64(7));
    image->setValue("ImageFile", "a.jpg");
    ASSERT_EQ(manager().insertObject(*image), 0);
    // The receipt's row is deleted, but its image row stays with DeleteTarget set to 1.
    ASSERT_EQ(manager().removeObject(receipt), 0);
    manager().close();
    EXPECT_EQ(sqlite(dbPath, "select count(*) from Receipt;"), "0");
    EXPECT_EQ(sqlite(dbPath, "select ImageID, DeleteTarget from Image;"), "1|1");
}

TEST_F(ReceiptManager, DefaultNamesAndPresetNameClashes) {
    ASSERT_EQ(manager().open(), 0);
    for (int i = 1; i <= 6; ++i) {
        auto inbox = makeEntity("Inbox");
        ASSERT_EQ(manager().createReceiptInbox(*inbox), 0);
        EXPECT_EQ(inbox->value("Name").toString(), QStringLiteral("Inbox%1").arg(i, 2, 10, QLatin1Char('0')));
        // The inbox has to be stored before the next turn, because the next default name depends
        // on the names already in the table.
        ASSERT_EQ(manager().insertOrReplaceObject(*inbox), 0);
    }
    // A user filter named like the preset in other case, and a second one with the same name;
    // only the first is renamed, and the preset never.
    for (int id : {1, 2}) {
        auto filter = makeEntity("Filter");
        for (const auto& [k, v] : {std::pair<const char*, QVariant>{"FilterID", id},
                                   {"Sequence", id + 1},
                                   {"Name", "UNCHECKED"},
                                   {"FilterType", 0},
                                   {"IsPreset", 0}})
            filter->setValue(k, v);
        ASSERT_EQ(manager().insertOrReplaceObject(*filter), 0);
    }
    ASSERT_EQ(manager().updateUniqueMasterData(), 0);
    ASSERT_EQ(manager().uniqueData().size(), 1);
    EXPECT_EQ(manager().uniqueData().first().value("EntityName"), "Filter");
    // OldName carries the preset's spelling, "Unchecked", and not the user's "UNCHECKED"; the new
    // name is built from it by adding "(1)".
    EXPECT_EQ(manager().uniqueData().first().value("OldName"), "Unchecked");
    EXPECT_EQ(manager().uniqueData().first().value("NewName"), "Unchecked(1)");
    manager().close();
    EXPECT_EQ(sqlite(dbPath, "select FilterID, Name from Filter order by FilterID;"),
              "0|Unchecked\n1|Unchecked(1)\n2|UNCHECKED");
}

} // namespace

namespace {

class ReceiptMaintenance : public receipttest::ReceiptDbTest {};

TEST_F(ReceiptMaintenance, CleanUpAndRepairTouchOnlyWhatTheyShould) {
    auto content = qv::testing::standardReceiptContent("5.0.0");
    // The first number of an area is its page, so receipt 3 now has a vendor area on page 3. The
    // repair is expected to reset it to "1/0/0/0/0".
    for (auto& row : content.rows)
        if (row.table == "Receipt" && row.values.value("ReceiptID").toInt() == 3)
            row.values["VendorRect"] = "3/1/1/5/5";
    // A vendor with no references and a hidden entry for item 9 are added as rows that must be
    // gone at the end, while vendor 1 and hidden item 1 stay.
    content.rows.append({"Vendor", {{"ID", 2}, {"Value", "Unused"}, {"IsPreset", 0}, {"RefCount", 0}}});
    content.rows.append({"HideMaster", {{"MasterType", 0}, {"ItemID", 9}}});
    QDir(folder + "/qvrdat").removeRecursively();
    QString error;
    ASSERT_TRUE(qv::testing::makeReceiptDatabase(dbPath, "5.0.0", content, folder + "/qvrimg/body", &error))
        << error.toStdString();
    ASSERT_EQ(manager().exeDDL(), 0);

    // Clean-up works on the image folder too: r2gone.jpg is deleted from disk, and the three
    // images still in use are kept.
    ASSERT_EQ(manager().clearDB(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "/qvrimg/body/r2gone.jpg"));
    for (const char* live : {"r1p1.jpg", "r1p2.jpg", "r2p1.jpg"})
        EXPECT_TRUE(QFileInfo::exists(folder + "/qvrimg/body/" + live)) << live;

    ASSERT_EQ(manager().repairAllReceipt(), 0);
    // The flag records that the repair has been done, which is why the second call returns 0
    // without working again.
    EXPECT_TRUE(dbRepairFlag());
    ASSERT_EQ(manager().repairAllReceipt(), 0) << "a second run does nothing";
    manager().close();
    EXPECT_EQ(sqlite(dbPath, "select ImageFile from Image order by ImageID;"),
              "r1p1.jpg\nr1p2.jpg\nr2p1.jpg");
    EXPECT_EQ(sqlite(dbPath, "select ID from Vendor order by ID;"), "0\n1");
    EXPECT_EQ(sqlite(dbPath, "select ItemID from HideMaster;"), "1");
    EXPECT_EQ(sqlite(dbPath, "select VendorRect from Receipt where ReceiptID = 3;"), "1/0/0/0/0");
    EXPECT_EQ(sqlite(dbPath, "select VendorRect from Receipt where ReceiptID = 1;"), "1/10/20/110/60");
    QFile csv(folder + "/qvrdat/RepairID.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The report holds the number of repaired receipts and then their ids. Receipt 1 had a valid
    // area and is not listed.
    EXPECT_EQ(csv.readAll(), "Count=1\n3\n");
}

} // namespace
