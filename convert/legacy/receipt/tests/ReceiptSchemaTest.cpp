// A new receipt database read back with the sqlite3 shell, the records' keys and rules, and the
// statements the builders give.
#include "ReceiptTestSupport.h"

#include "convert/legacy/receipt/EntityBase.h"
#include "convert/legacy/receipt/SQLFormater.h"

using namespace qv::convert::receipt;
using receipttest::sqlite;

namespace {

// Checks the layers under the manager: the tables and preset rows of a new file, the rules of the
// record classes, and the SQL text the builders return. The first test creates a database, closes
// it and reads it with the sqlite3 shell, then runs the creation statements again to show that
// they can be repeated. The record and statement tests need no database and work on entities in
// memory. The key lists tie the layers together, since the same names in the same order appear as
// table columns and in the built statements.
class ReceiptSchema : public receipttest::ReceiptDbTest {};

TEST_F(ReceiptSchema, ANewFileHasEveryTableTheFixedRowsAndThePresets) {
    ASSERT_EQ(manager().open(), 0);
    manager().close();
    EXPECT_EQ(sqlite(dbPath, "select count(*) from sqlite_master where type='table';"), "18");
    // Both sides are joined in order, so a key added or moved in the record without the same
    // change in the table definition fails here.
    EXPECT_EQ(sqlite(dbPath, "select group_concat(name, ',') from pragma_table_info('Receipt');"),
              Receipt().attributeKeys().join(','));
    EXPECT_EQ(Receipt().attributeKeys().size(), 29);
    EXPECT_EQ(sqlite(dbPath, "select count(*) from QvRCategory;"), "380");
    EXPECT_EQ(sqlite(dbPath, "select count(*) from QBCategory;"), "190");
    // An id is the language number times 1000 plus the place in the list, so the 38 categories of
    // language 7 run from 7001 to 7038.
    EXPECT_EQ(sqlite(dbPath, "select min(ID), max(ID), count(*) from QvRCategory where LanguageType = 7;"),
              "7001|7038|38");
    // The apostrophes in these names have to come through the preset statements as single
    // characters.
    EXPECT_EQ(sqlite(dbPath, "select Value from QvRCategory where ID in (3012, 3028) order by ID;"),
              "Articoli per l'ufficio\nArticoli per l'infanzia");
    EXPECT_EQ(sqlite(dbPath, "select Value from QBCategory where ID = 3005;"), "Articoli per l'ufficio");
    // quote() puts marks around the text, which makes the blank at its end visible; that blank is
    // part of the stored preset.
    EXPECT_EQ(sqlite(dbPath, "select quote(Value) from QBCategory where ID in (2001, 3018) order by ID;"),
              "'Werbung und Verkaufsförderung '\n'Mobili e attrezzature '");
    EXPECT_EQ(sqlite(dbPath, "select ParentCategory from QvRCategory where ID = 1002;"), "1001");
    EXPECT_EQ(sqlite(dbPath, "select DBVersion from Version;"), "5.0.0");
    EXPECT_EQ(sqlite(dbPath, "select count(*) from CurrencySign;"), "12");
    EXPECT_EQ(sqlite(dbPath, "select Name, Cond1_Left, Cond1_Pattern, Cond1_Right1 from Filter;"),
              "Unchecked|100|100|True");
    // The categories of the running language (English in the tests) are the file's own.
    EXPECT_EQ(sqlite(dbPath, "select count(*), max(ID) from Category where ID > 0;"), "38|38");
    // SQLite keeps the text of a CREATE TABLE statement, so even the blanks before the commas
    // count in this comparison.
    EXPECT_EQ(
        sqlite(dbPath, "select sql from sqlite_master where name = 'Category';"),
        "CREATE TABLE Category(ID INTEGER PRIMARY KEY , Sequence INTEGER NOT NULL , ParentCategory INTEGER "
        "DEFAULT 0 , Value TEXT , RefCount INTEGER DEFAULT 1)");

    // The master text a second time changes nothing, and an older version row stays.
    const QByteArray before = receipttest::digest(dbPath);
    // The digest covers every byte of the file, so a statement that rewrote the same rows could
    // show up as a change.
    ASSERT_EQ(manager().exeDDL(), 0);
    ASSERT_EQ(manager().exeSQL(SQLFormater::createMasterTableSQLStatement()), 0);
    manager().close();
    EXPECT_EQ(receipttest::digest(dbPath), before);
}

TEST(ReceiptRecords, KeysDefaultsAndAreas) {
    EXPECT_EQ(entityClass("Filter")->keys.size(), 20);
    // HideMaster has no single key column, so its pk is empty, whereas Linkage is keyed by
    // ReceiptID.
    EXPECT_TRUE(entityClass("HideMaster")->pk.isEmpty());
    EXPECT_EQ(entityClass("HideMaster")->keys, (QStringList{"MasterType", "ItemID"}));
    EXPECT_EQ(entityClass("Linkage")->pk, "ReceiptID");
    EXPECT_EQ(entityClass("Inbox")->keys,
              (QStringList{"InboxID", "Name", "InTrashBox", "IsPreset", "Sequence"}));
    // Class names are matched with their case: "receipt" finds nothing.
    EXPECT_FALSE(entityClass("receipt"));

    auto image = makeEntity("Image");
    // An unset key and an unknown key both read as an invalid value; imageRotateType() turns the
    // unset one into 0.
    EXPECT_FALSE(image->value("RotateType").isValid());
    EXPECT_EQ(imageRotateType(*image), 0);
    EXPECT_FALSE(image->value("NoSuchKey").isValid());

    Receipt r;
    EXPECT_EQ(r.value("OCRPageNumber"), qint64(1));
    EXPECT_EQ(r.value("Unchecked"), qint64(1));
    // The setters treat blanks differently: a blank amount becomes "0", while a blank date is kept
    // and only an empty one is replaced, by a text of 19 characters, the length of "2014-03-09
    // 17:05:00".
    r.setAmount("   ");
    EXPECT_EQ(r.value("Amount"), "0");
    r.setReceiptDate("   ");
    EXPECT_EQ(r.value("ReceiptDate"), "   ");
    r.setReceiptDate("");
    EXPECT_EQ(r.value("ReceiptDate").toString().size(), 19);
    r.setValue("VendorRect", "2/10/10/50/20");
    r.setValue("TaxRect", "1/5/5/9/9");
    r.setValue("CurrencySignRect", "1/1/1/2/2");
    // The currency area belongs to tag 16, so clearing tag 12 leaves it alone.
    r.clearOcrAreaByTag(12);
    EXPECT_TRUE(r.value("CurrencySignRect").isValid());
    r.clearOcrAreaByTag(16);
    EXPECT_FALSE(r.value("CurrencySignRect").isValid());
    // Clears the areas whose first number is the page: "2/10/10/50/20" goes and "1/5/5/9/9" stays.
    // The result tells whether anything was cleared, hence false once all areas are gone.
    EXPECT_TRUE(r.clearOcrAreaByPage(2));
    EXPECT_FALSE(r.value("VendorRect").isValid());
    EXPECT_TRUE(r.value("TaxRect").isValid());
    r.clearAllOcrArea();
    EXPECT_FALSE(r.clearOcrAreaByPage(1));

    auto category = makeEntity("Category");
    category->setValue("ID", qint64(4));
    category->setValue("Value", "Fuel");
    category->setValue("RefCount", qint64(2));
    // Values are carried over by key name. Category has no IsPreset, so that key stays unset in
    // the new vendor.
    const auto vendor = EntityBase::copyData(*entityClass("Vendor"), category.get());
    EXPECT_EQ(vendor->value("ID"), qint64(4));
    EXPECT_EQ(vendor->value("Value"), "Fuel");
    EXPECT_FALSE(vendor->value("IsPreset").isValid());

    Receipt source;
    source.EntityVendor->setValue("Value", "Bakery");
    source.EntityInbox->setValue("Name", "Box");
    source.EntityImage = QList<std::shared_ptr<EntityBase>>{std::shared_ptr<EntityBase>(makeEntity("Image"))};
    // The copy gets a vendor object of its own, so changing one receipt does not alter the other.
    // The image list is carried over, but the inbox name is not.
    const auto copy = Receipt::copyData(&source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->EntityVendor->value("Value"), "Bakery");
    EXPECT_NE(copy->EntityVendor.get(), source.EntityVendor.get());
    EXPECT_FALSE(copy->EntityInbox->value("Name").isValid());
    ASSERT_TRUE(copy->EntityImage);
    EXPECT_EQ(copy->EntityImage->size(), 1);
}

TEST(ReceiptStatements, BuildersKeepValuesOutOfTheText) {
    auto vendor = makeEntity("Vendor");
    vendor->setValue("ID", qint64(5));
    vendor->setValue("Value", "  Joe's  ");
    vendor->setValue("IsPreset", qint64(0));
    vendor->setValue("RefCount", qint64(1));
    const auto insert = SQLFormater::createInsertSql(*vendor);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->text,
              " insert or replace into Vendor ( ID, Value, IsPreset, RefCount ) values ( ?, ?, ?, ? );");
    // The values travel as arguments, so the quote in "Joe's" needs no doubling. The blanks around
    // a vendor's Value are trimmed, but those around a filter's SearchText are kept.
    EXPECT_EQ(insert->args, (QVariantList{qint64(5), "Joe's", qint64(0), qint64(1)}));
    auto filter = makeEntity("Filter");
    filter->setValue("SearchText", "  Joe's  ");
    EXPECT_TRUE(SQLFormater::createInsertSql(*filter)->args.contains("  Joe's  "));

    EXPECT_EQ(SQLFormater::createSelectSql("Vendor", std::nullopt, std::nullopt).text,
              " select ID, Value, IsPreset, RefCount from Vendor;");
    // A name the builder has no columns for gives an empty text here, while the table builder
    // below still returns the bare opening of the statement.
    EXPECT_TRUE(SQLFormater::createSelectSql("Tax", std::nullopt, std::nullopt).text.isEmpty());
    EXPECT_EQ(SQLFormater::createTableSQLStatement("receipt"), "CREATE TABLE IF NOT EXISTS receipt");
    // Categories are listed by their stored Sequence, vendors by name without regard to case.
    EXPECT_TRUE(SQLFormater::createDistinctSql("Category", "Value", std::nullopt)
                    ->text.contains("order by Sequence asc"));
    EXPECT_TRUE(
        SQLFormater::createDistinctSql("Vendor", "Value", std::nullopt)->text.contains("upper(Value) asc"));
    // 4 still gives a statement, while 5 and -1 give none.
    EXPECT_FALSE(SQLFormater::kouhoListSQLStatement(5));
    EXPECT_FALSE(SQLFormater::kouhoListSQLStatement(-1));
    EXPECT_TRUE(SQLFormater::kouhoListSQLStatement(4)->text.contains("from CurrencySign m"));
    const QString main = SQLFormater::createMainSql();
    const QStringList columns =
        main.section(" from ", 0, 0).mid(QString(" select distinct ").size()).split(", ");
    // The count is asserted first because the next check picks columns by position: the five
    // Subcategory columns start at index 43.
    ASSERT_EQ(columns.size(), 64);
    EXPECT_EQ(columns.mid(43, 5),
              (QStringList{"Subcategory.ID", "Subcategory.Sequence", "Subcategory.ParentCategory",
                           "Subcategory.Value", "Subcategory.RefCount"}));
    // Languages 0 and 42 give the same preset text.
    EXPECT_EQ(SQLFormater::createPreSetQvRCategory(0), SQLFormater::createPreSetQvRCategory(42));
}

} // namespace
