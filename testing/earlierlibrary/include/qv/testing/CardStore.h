#pragma once
// Store folders of the earlier business-card product in each layout it left, for the tests of the
// converter's layout check, upgrade and card readers. The generator writes the SQLite file the
// layout keeps (tables named as the product's object store names them: "Z" and the entity in
// capitals, columns "Z" and the attribute in capitals), the rows it is given with bound values
// only, and the card PDFs the rows name in the folder's Images subfolder, drawn from generated
// pages.
//
// Layouts:
//   1   "Nomiro.sqldb": ZCARD without the three newest columns, and the store's key and metadata
//       tables; the cards carry no converted mark
//   5   the same file with every card's ZFLAG1 "1"
//   51  "Nomiro1.sqldb": ZCARD, ZFOLDER, ZCARDBELONG and ZVERSION holding 1
//   53  the same with the columns ZINPUT_TYPE, ZFIXED_FLAG and ZPREVIOUS_CREATOR, ZVERSION holding 2

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qv::testing {

// One row: the table and its column values by column name (a null QVariant is written as NULL).
// Z_ENT and Z_OPT are filled in when the row leaves them out.
struct CardStoreRow {
    QString table;
    QVariantMap values;
};

struct CardStoreContent {
    QList<CardStoreRow> rows;
    // The ZDATABASE_VERSION of the version row (layouts 51 and 53: 1 and 2 when not given); no
    // version row is written for layouts 1 and 5 unless a number is given here.
    std::optional<int> databaseVersion;
    // The card PDFs to draw in Images: the file name, its number of pages (image pages) and the
    // creator its information dictionary names (empty: no information dictionary), as the
    // scanner suite's card scans carry it.
    struct Picture {
        QString name;
        int pages = 1;
        QString creator = QStringLiteral("Quvindra Nomiro");
    };
    QList<Picture> pictures;
};

// The SQLite file of the layout: "Nomiro.sqldb" (1, 5) or "Nomiro1.sqldb" (51, 53).
QString cardStoreFileName(int layout);
// The tables of the layout, in creation order.
QStringList cardStoreTables(int layout);
// The columns of one table in the layout, in the table's order.
QStringList cardStoreColumns(const QString& table, int layout);

// A standard set of rows for the layout: six cards, of which one is deleted with two memberships,
// one belongs to two folders (one membership names the card by its key), one has no membership,
// one has a NULL company, a text in an integer column and a date stored as an integer; for layouts 51 and 53
// the "All data" and "Inbox" folders and two user folders, one of whose id holds a quote. Layout 1 gives card
// C002 a two-page face file and no back.
CardStoreContent standardCardContent(int layout);

// Writes the store folder `folder` (which must not exist or be empty) in the layout. False with a
// message in *error.
bool makeCardStore(const QString& folder, int layout, const CardStoreContent& content,
                   QString* error = nullptr);

} // namespace qv::testing
