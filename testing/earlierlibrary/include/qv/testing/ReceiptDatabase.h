#pragma once
// Databases of the earlier receipt product as its versions left them, for the tests of the
// converter's version check, upgrade and readers. The generator writes the tables each version had
// (with the column texts that version created them with) and the rows it is given, with bound
// values only, and makes the page images the image rows name in the image folder.
//
// Layouts by version text:
//   ""       no Version table: Receipt, Inbox, Image, Vendor, PaymentMethod, CardNumber, CardType,
//            Tag, Category, Filter, QvRCategory
//   "3.0.0"  the same, with CurrencySign and Version
//   "4.0.0"  the same, with HideMaster
//   any other text: every table of the current layout (18), Version holding the text

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::testing {

// One row: the table and its column values (a null QVariant is written as NULL).
struct ReceiptDbRow {
    QString table;
    QVariantMap values;
};

struct ReceiptDbContent {
    QList<ReceiptDbRow> rows;
    int languageType = 0; // the language of the QvRCategory rows written
    // The image files to draw below the image folder (names as ImageFile holds them), with their
    // size in pixels.
    struct Picture {
        QString name;
        int width = 400;
        int height = 600;
    };
    QList<Picture> pictures;
};

// The tables a database of the version has, in creation order.
QStringList receiptDbTables(const QString& version);

// A standard set of rows for the version: five receipts (two in the trash; one of TaxType 2; one
// with a recognition area on a quarter-turned page), three inboxes, currencies "$", "" and an
// unknown symbol (where the version has the table), filters with the patterns 5, 9 (with hyphens in
// its values) and 17 and a check-mark condition on field 100, and the images of the receipts.
ReceiptDbContent standardReceiptContent(const QString& version);

// Writes the database file at `path` (which must not exist) and, when `imageFolder` is given, the
// pictures below it. False with a message in *error.
bool makeReceiptDatabase(const QString& path, const QString& version, const ReceiptDbContent& content,
                         const QString& imageFolder = {}, QString* error = nullptr);

} // namespace qv::testing
