// The receipt database's queries and records over databases the generator makes.
#include "convert/engine/QVHCReceiptDB.h"

#include "qv/testing/ReceiptDatabase.h"
#include "qv/testing/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace qv::convert;
using R = QVHCReceiptEntity::CodingKeys;
using I = QVHCReceiptImageEntity::CodingKeys;

namespace {

// The standard rows, with an inbox without a name holding receipt 6, a second inbox named like the
// first, and image rows with a NULL, an integer and an endless skew.
QString makeDb() {
    auto content = qv::testing::standardReceiptContent("5.0.0");
    auto& rows = content.rows;
    rows.append({"Inbox", {{"InboxID", 3}, {"Name", QVariant()}, {"InTrashBox", 0}, {"Sequence", 3}}});
    rows.append({"Inbox", {{"InboxID", 4}, {"Name", "My Inbox"}, {"InTrashBox", 0}, {"Sequence", 4}}});
    // Adds a receipt with only these columns, so vendor, category and comments are left unset. The
    // arguments are the receipt id, the inbox id, the trash flag and the card type.
    auto receipt = [&](int id, int inbox, int trash, int cardType) {
        rows.append({"Receipt",
                     {{"ReceiptID", id},
                      {"InboxID", inbox},
                      {"InTrashBox", trash},
                      {"CardType", cardType},
                      {"CurrencySign", 1},
                      {"CreatedDate", "2015-01-01 00:00:00"},
                      {"ModifiedDate", "2015-01-01 00:00:00"},
                      {"Amount", "1,234.50"}}});
    };
    // Receipt 6 goes to the nameless inbox 3, and 7 to inbox 4, which shares its name with inbox
    // 0.
    receipt(6, 3, 0, 0);
    receipt(7, 4, 0, 0);
    receipt(8, 0, 0, 9); // a card type no row holds
    receipt(9, 2, 0, 0); // in an inbox in the trash box
    rows.append(
        {"Image", {{"ImageID", 10}, {"ReceiptID", 6}, {"SkewAngle", QVariant()}, {"ImageFile", "a.jpg"}}});
    // The skew is given as the integer 2, to show further down that it is read back as a double.
    rows.append({"Image", {{"ImageID", 11}, {"ReceiptID", 6}, {"SkewAngle", 2}, {"ImageFile", "b.jpg"}}});
    rows.append({"Image",
                 {{"ImageID", 12},
                  {"ReceiptID", 7},
                  {"SkewAngle", std::numeric_limits<double>::infinity()},
                  {"ImageFile", "c.jpg"}}});
    const QString path =
        QString::fromStdString(qv::testing::makeTempDir("receiptreader")) + "/qvrdat/receipt.qvrd";
    QString error;
    EXPECT_TRUE(qv::testing::makeReceiptDatabase(path, "5.0.0", content, {}, &error)) << error.toStdString();
    return path;
}

// Takes over the cursor and collects its ids. The cursor arrives on its first row, hence the
// do-while; a plain while on moveNext() would lose that row. An id that cannot be read shows up as
// -1.
QList<int> receiptIds(std::unique_ptr<SqliteResult> r) {
    QList<int> ids;
    if (!r) return ids;
    do {
        ids << QVHCReceiptEntity(r.get()).integer(R::ReceiptID).value_or(-1);
    } while (r->moveNext() == DBResult::DB_SUCCESS);
    r->finalize();
    return ids;
}

class ReceiptReader : public ::testing::Test {
protected:
    // open() keeps the first connection until it is released, so without this the next test would
    // go on reading this test's database.
    void TearDown() override { SqliteDB::release(); }
};

TEST_F(ReceiptReader, ReceiptsByInboxNameAndTrash) {
    QVHCReceiptDB db;
    db.open(makeDb());
    // The totals can exceed the rows the queries return: the trash counts 2 here, yet the trash
    // case below lists receipt 4 alone.
    EXPECT_EQ(db.getTotalCount(false), 9);
    EXPECT_EQ(db.getTotalCount(true), 2);
    struct Case {
        std::optional<QString> name;
        // With true the name plays no part, as the "ignored" case shows.
        bool trash;
        QList<int> ids;
    };
    // Receipt 5's currency and receipt 8's card type have no row: no query returns them.
    for (const Case& c :
         {Case{"My Inbox", false, {1, 2, 3, 7}}, Case{"Trip 'North'", false, {}},
          Case{std::nullopt, false, {6}}, Case{"Old box", false, {9}}, Case{"My Inbox' or '1'='1", false, {}},
          Case{"", false, {}}, Case{"ignored", true, {4}}}) {
        SCOPED_TRACE(c.name.value_or("(none)").toStdString());
        EXPECT_EQ(receiptIds(db.getReceiptData(c.name, c.trash)), c.ids);
    }

    // The inbox query leaves out inboxes in the trash box.
    auto inboxes = SqliteDB::shared()->execute(QVHCReceiptDB::inboxQuery());
    ASSERT_TRUE(inboxes);
    QList<int> ids;
    QStringList names;
    do {
        const QVHCReceiptFolderEntity inbox(inboxes.get());
        ids << inbox.integer(QVHCReceiptFolderEntity::CodingKeys::InboxID).value_or(-1);
        // The "(absent)" mark keeps a NULL name apart from an empty one.
        names << inbox.text(QVHCReceiptFolderEntity::CodingKeys::Name).value_or("(absent)");
    } while (inboxes->moveNext() == DBResult::DB_SUCCESS);
    inboxes->finalize();
    // Inbox 2 is the one missing, and both inboxes named "My Inbox" are listed separately.
    EXPECT_EQ(ids, (QList<int>{0, 1, 3, 4}));
    EXPECT_EQ(names, (QStringList{"My Inbox", "Trip 'North'", "(absent)", "My Inbox"}));
}

TEST_F(ReceiptReader, RecordsAndTheirJson) {
    QVHCReceiptDB db;
    db.open(makeDb());
    auto r = db.getReceiptData(QString("My Inbox"), false);
    ASSERT_TRUE(r);
    // The record holds its own values: it is checked below after the cursor has moved on and been
    // finalized.
    const QVHCReceiptEntity first(r.get());
    // Two steps from the first row lead to the third, receipt 3.
    ASSERT_EQ(r->moveNext(), DBResult::DB_SUCCESS);
    ASSERT_EQ(r->moveNext(), DBResult::DB_SUCCESS);
    const QVHCReceiptEntity third(r.get());
    r->finalize();
    EXPECT_EQ(first.text(R::Vendor_Name), "Corner Bakery");
    EXPECT_EQ(first.text(R::Category_Name), "Transport");
    EXPECT_EQ(first.text(R::Subcategory_Name), "Fuel");
    EXPECT_EQ(first.text(R::VendorRect), "1/10/20/110/60");
    EXPECT_EQ(first.text(R::CurrencySign_Value), "$");
    EXPECT_EQ(first.text(R::Inbox_Name), "My Inbox");
    // Vendor 0 is returned, with no Vendor_Name.
    EXPECT_EQ(third.integer(R::Vendor), 0);
    const auto json = third.toJsonString();
    ASSERT_TRUE(json);
    const QJsonObject o = QJsonDocument::fromJson(json->toUtf8()).object();
    EXPECT_FALSE(o.contains("Vendor_Name"));
    EXPECT_FALSE(o.contains("Comments"));
    // The fallback -1 tells a stored 0 from a key that is not there.
    EXPECT_EQ(o.value("Vendor").toInt(-1), 0);
    EXPECT_EQ(o.value("Amount").toString(), "30.50");
    EXPECT_EQ(o.value("PaymentMethod_Value").toString(), "CASH");
    const auto back = QVHCReceiptEntity::fromJsonString(*json);
    ASSERT_TRUE(back);
    // The cast needs the keys to be numbered from 0 without gaps up to kFieldCount. Absent fields
    // are compared as well, so a field missing from the JSON must come back as an invalid value.
    for (int i = 0; i < QVHCReceiptEntity::kFieldCount; ++i)
        EXPECT_EQ(back->value(R(i)), third.value(R(i))) << i;

    // A thousands separator stays as the text it is.
    auto seven = db.getReceiptData(std::nullopt, false);
    ASSERT_TRUE(seven);
    EXPECT_EQ(QVHCReceiptEntity(seven.get()).text(R::Amount), "1,234.50");
    seven->finalize();
}

TEST_F(ReceiptReader, ImageRows) {
    QVHCReceiptDB db;
    db.open(makeDb());
    // Receipt 3 has no image rows, and that gives a null cursor, not an empty one.
    EXPECT_FALSE(db.getImages(3));
    auto two = db.getImages(1);
    ASSERT_TRUE(two);
    const QVHCReceiptImageEntity page1(two.get());
    // The skew is a real 0.0 and present, unlike the NULL skew of image 10 further down.
    EXPECT_EQ(page1.real(I::SkewAngle), 0.0);
    EXPECT_EQ(page1.text(I::ImageFile), "r1p1.jpg");
    EXPECT_EQ(page1.integer(I::RotateType), 1);
    ASSERT_EQ(two->moveNext(), DBResult::DB_SUCCESS);
    EXPECT_EQ(QVHCReceiptImageEntity(two.get()).integer(I::ImageID), 2);
    EXPECT_EQ(two->moveNext(), DBResult::DB_NO_DATA);
    two->finalize();
    // Marked images come too.
    auto marked = db.getImages(2);
    ASSERT_TRUE(marked);
    ASSERT_EQ(marked->moveNext(), DBResult::DB_SUCCESS);
    EXPECT_EQ(QVHCReceiptImageEntity(marked.get()).integer(I::DeleteTarget), 1);
    marked->finalize();

    auto six = db.getImages(6);
    ASSERT_TRUE(six);
    // Image 10 with the NULL skew is read first, then image 11 with the integer one. Both records
    // outlive the cursor.
    const QVHCReceiptImageEntity nullSkew(six.get());
    ASSERT_EQ(six->moveNext(), DBResult::DB_SUCCESS);
    const QVHCReceiptImageEntity intSkew(six.get());
    six->finalize();
    // A NULL leaves its key out of the JSON altogether, so a reader sees no "SkewAngle" instead of
    // a null.
    EXPECT_FALSE(QJsonDocument::fromJson(nullSkew.toJsonString()->toUtf8()).object().contains("SkewAngle"));
    EXPECT_EQ(intSkew.value(I::SkewAngle), QVariant(2.0));
    auto seven = db.getImages(7);
    ASSERT_TRUE(seven);
    const QVHCReceiptImageEntity endless(seven.get());
    seven->finalize();
    // JSON has no number for infinity, so the whole record gives no text instead of losing just
    // that field.
    EXPECT_FALSE(endless.toJsonString());
    // Keys may be missing from the text: decoding succeeds and the fields not named stay invalid.
    const auto decoded = QVHCReceiptImageEntity::fromJsonString(R"({"ImageID": 3, "SkewAngle": 1.5})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->real(I::SkewAngle), 1.5);
    EXPECT_FALSE(decoded->value(I::ImageFile).isValid());
}

} // namespace
