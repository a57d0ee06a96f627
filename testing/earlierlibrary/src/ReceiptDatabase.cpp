/*
 * Builds receipt databases for tests: an SQLite file with the tables of a chosen product version,
 * filled with rows, and JPEG pictures to go with them. One function decides which tables a version
 * has, and both the standard content and the writer ask it, so the rows offered and the tables
 * created agree. The writer makes the tables from fixed column texts and inserts the rows inside
 * one transaction, then draws the pictures after the commit. Failures come back as false with a
 * message in an optional error string.
 */
#include "qv/testing/ReceiptDatabase.h"

#include "qv/pagegen/PageGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <map>
#include <memory>

namespace qv::testing {

namespace {

// The column texts the receipt product created its tables with.
const std::map<QString, const char*>& columnTexts() {
    // The keys must cover each name receiptDbTables can return, because the writer looks them up
    // with at(), which throws for a missing key. Each text starts at the opening parenthesis, so
    // it can be put straight after the table name.
    static const std::map<QString, const char*> texts{
        {"Receipt",
         "(ReceiptID INTEGER PRIMARY KEY ,InboxID INTEGER DEFAULT 1 ,InTrashBox INTEGER DEFAULT 0 ,Unchecked "
         "INTEGER DEFAULT 1 ,Vendor INTEGER DEFAULT 0 ,TaxType INTEGER DEFAULT 0 ,Category INTEGER DEFAULT 0 "
         ",Subcategory INTEGER DEFAULT 0 ,TaxCategory INTEGER DEFAULT 0 ,ReceiptDate TEXT ,CreatedDate TEXT "
         "NOT "
         "NULL ,ModifiedDate TEXT NOT NULL ,Tax TEXT ,Amount TEXT ,PaymentMethod INTEGER DEFAULT 0 ,CardType "
         "INTEGER DEFAULT 0 ,CardNumber INTEGER DEFAULT 0 ,Tags TEXT ,Comments TEXT ,CurrencySign INTEGER "
         "DEFAULT 0 ,OCRPageNumber INTEGER DEFAULT 0 ,VendorRect TEXT ,ReceiptDateRect TEXT ,TaxRect TEXT "
         ",AmountRect TEXT ,PaymentMethodRect TEXT ,CardTypeRect TEXT ,CardNumberRect TEXT ,CurrencySignRect "
         "TEXT);"},
        {"Inbox",
         "(InboxID INTEGER PRIMARY KEY ,Name TEXT ,InTrashBox INTEGER DEFAULT 0 ,IsPreset INTEGER DEFAULT 0 "
         ",Sequence INTEGER);"},
        {"Image",
         "(ImageID INTEGER PRIMARY KEY ,ReceiptID INTEGER DEFAULT 0 ,DeleteTarget INTEGER DEFAULT 0 "
         ",PageNumber INTEGER DEFAULT 1 ,RotateType INTEGER DEFAULT 0 ,SkewAngle REAL DEFAULT 0.0 ,ImageFile "
         "TEXT NOT NULL);"},
        {"Vendor", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount INTEGER "
                   "DEFAULT 1);"},
        {"PaymentMethod", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                          "INTEGER DEFAULT 1);"},
        {"CardNumber", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                       "INTEGER DEFAULT 1);"},
        {"CardType", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                     "INTEGER DEFAULT 1);"},
        {"Tag", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount INTEGER "
                "DEFAULT 1);"},
        {"CurrencySign", "(ID INTEGER PRIMARY KEY ,Value TEXT UNIQUE ,IsPreset INTEGER DEFAULT 0 ,RefCount "
                         "INTEGER DEFAULT 1);"},
        {"Category", "(ID INTEGER PRIMARY KEY , Sequence INTEGER NOT NULL , ParentCategory INTEGER DEFAULT 0 "
                     ", Value TEXT "
                     ", RefCount INTEGER DEFAULT 1);"},
        {"Filter",
         "(FilterID INTEGER PRIMARY KEY ,Sequence INTEGER NOT NULL ,ParentFolder INTEGER DEFAULT 0 "
         ",DeleteTarget INTEGER DEFAULT 0 ,IsPreset INTEGER DEFAULT 0 ,Name TEXT NOT NULL ,FilterType "
         "INTEGER "
         "DEFAULT 0 ,SearchText TEXT DEFAULT NULL ,Cond1_Left INTEGER DEFAULT NULL ,Cond1_Pattern INTEGER "
         "DEFAULT NULL ,Cond1_Right1 TEXT DEFAULT NULL ,Cond1_Right2 TEXT DEFAULT NULL ,Cond2_Left INTEGER "
         "DEFAULT NULL ,Cond2_Pattern INTEGER DEFAULT NULL ,Cond2_Right1 TEXT DEFAULT NULL ,Cond2_Right2 "
         "TEXT "
         "DEFAULT NULL ,Cond3_Left INTEGER DEFAULT NULL ,Cond3_Pattern INTEGER DEFAULT NULL ,Cond3_Right1 "
         "TEXT "
         "DEFAULT NULL ,Cond3_Right2 TEXT DEFAULT NULL);"},
        {"Version", "(ID INTEGER PRIMARY KEY ,DBVersion TEXT NOT NULL);"},
        {"Linkage", "(ReceiptID INTEGER ,AppType INTEGER,PRIMARY KEY(ReceiptID ,AppType));"},
        {"QBMapping",
         "(ID INTEGER PRIMARY KEY ,CompanyID INTEGER DEFAULT 0 ,ItemType INTEGER DEFAULT 0 ,ItemID INTEGER "
         "DEFAULT 0 ,QBValue TEXT NOT NULL);"},
        {"QBCompany", "(CompanyID INTEGER PRIMARY KEY ,Name TEXT UNIQUE,FilePath TEXT);"},
        {"QvRCategory", "(ID INTEGER PRIMARY KEY ,Sequence INTEGER NOT NULL ,ParentCategory INTEGER DEFAULT "
                        "0 ,Value TEXT NOT "
                        "NULL ,LanguageType INTEGER NOT NULL);"},
        {"QBCategory", "(ID INTEGER PRIMARY KEY ,Sequence INTEGER NOT NULL ,ParentCategory INTEGER DEFAULT 0 "
                       ",Value TEXT NOT "
                       "NULL ,LanguageType INTEGER NOT NULL);"},
        {"HideMaster", "(MasterType INTEGER NOT NULL,ItemID INTEGER NOT NULL);"},
    };
    return texts;
}

// Closing a connection with an open transaction rolls it back, which is how an early return in
// makeReceiptDatabase drops half-written tables. sqlite3_close refuses while statements are still
// alive, so they have to be finalized first.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
// Keeps a prepared statement from outliving its connection on the early returns of the insert
// loop.
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Returns false so that a caller can store the message and leave in a single return statement. A
// null error pointer means the caller does not want the text.
bool fail(QString* error, const QString& what) {
    if (error) *error = what;
    return false;
}

// Chooses the SQLite storage class from the type held in the variant, so a test controls what is
// handed to the column. Positions count from 1, as SQLite's parameters do.
bool bindValue(sqlite3_stmt* stmt, int position, const QVariant& v) {
    // Only a missing value becomes NULL. An empty string goes on to the default case and is stored
    // as text of length zero, which the currency row with ID 2 needs to differ from the row with
    // ID 0.
    if (!v.isValid() || v.isNull()) return sqlite3_bind_null(stmt, position) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, position, v.toDouble()) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        // The integer types share one 64-bit binding; a bool is stored as 0 or 1.
        return sqlite3_bind_int64(stmt, position, v.toLongLong()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once. The local array is gone when this
        // function returns, before the statement is stepped.
        return sqlite3_bind_blob(stmt, position, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // Strings and types not listed above are stored as UTF-8 text in the form toString gives them.
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, position, t.constData(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

// Runs SQL that needs no parameters and returns no rows: the transaction statements and the table
// creation. Rows go through prepared statements instead.
bool exec(sqlite3* db, const QString& sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied into a QString before the buffer is released, since SQLite allocated
        // it and sqlite3_free must give it back. Freeing a null message does nothing.
        const QString why = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        // Both texts go into one arg call, so a percent sign with a digit inside the SQL is not
        // taken for a place marker.
        return fail(error, QStringLiteral("The statement %1 failed: %2").arg(sql, why));
    }
    return true;
}

// Column names are the generator's own (from the rows the tests give), quoted as identifiers.
QString identifier(const QString& name) {
    QString quoted = name;
    // A quote inside the name is doubled, so a"b becomes "a""b" and stays one identifier.
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

} // namespace

// The list grows in steps: 11 tables for an empty version, 13 for 3.0.0, 14 for 4.0.0 and 18 for
// any other text. An unknown version is therefore not refused but gets the full set.
QStringList receiptDbTables(const QString& version) {
    QStringList tables{"Receipt",  "Inbox", "Image",    "Vendor", "PaymentMethod", "CardNumber",
                       "CardType", "Tag",   "Category", "Filter", "QvRCategory"};
    // The empty version stands for a database without a Version table, so there is no place in it
    // to record a version.
    if (version.isEmpty()) return tables;
    tables << "CurrencySign"
           << "Version";
    if (version == QLatin1String("3.0.0")) return tables;
    tables << "HideMaster";
    if (version == QLatin1String("4.0.0")) return tables;
    tables << "Linkage"
           << "QBMapping"
           << "QBCompany"
           << "QBCategory";
    return tables;
}

// Gives rows whose references mostly point at each other by ID, so a change to one ID has to be
// followed through the receipts, images and categories below.
ReceiptDbContent standardReceiptContent(const QString& version) {
    ReceiptDbContent c;
    const QStringList tables = receiptDbTables(version);
    // Rows for a table the version lacks are dropped silently here, because makeReceiptDatabase
    // refuses them. One list of calls can thus serve each version.
    auto add = [&](const QString& table, const QVariantMap& values) {
        if (tables.contains(table)) c.rows.append({table, values});
    };
    // An invalid variant, which bindValue writes as SQL NULL.
    const QVariant null;
    add("Inbox", {{"InboxID", 0}, {"Name", "My Inbox"}, {"InTrashBox", 0}, {"IsPreset", 1}, {"Sequence", 0}});
    // The apostrophes need no escaping, as values are bound and not pasted into the statement.
    add("Inbox",
        {{"InboxID", 1}, {"Name", "Trip 'North'"}, {"InTrashBox", 0}, {"IsPreset", 0}, {"Sequence", 1}});
    add("Inbox", {{"InboxID", 2}, {"Name", "Old box"}, {"InTrashBox", 1}, {"IsPreset", 0}, {"Sequence", 2}});
    // Receipts that have no vendor point at ID 0, so the row exists with a NULL value. The other
    // lookup tables with an ID 0 row follow the same pattern.
    add("Vendor", {{"ID", 0}, {"Value", null}, {"IsPreset", 1}, {"RefCount", 0}});
    // The RefCount of 2 matches receipts 1 and 2, which the loop below gives this vendor.
    add("Vendor", {{"ID", 1}, {"Value", "Corner Bakery"}, {"IsPreset", 0}, {"RefCount", 2}});
    add("PaymentMethod", {{"ID", 0}, {"Value", null}, {"IsPreset", 1}, {"RefCount", 0}});
    add("PaymentMethod", {{"ID", 1}, {"Value", "CARD"}, {"IsPreset", 1}, {"RefCount", 0}});
    add("PaymentMethod", {{"ID", 2}, {"Value", "CASH"}, {"IsPreset", 1}, {"RefCount", 0}});
    add("CardType", {{"ID", 0}, {"Value", null}, {"IsPreset", 1}, {"RefCount", 0}});
    add("CardNumber", {{"ID", 0}, {"Value", null}, {"IsPreset", 1}, {"RefCount", 0}});
    add("Tag", {{"ID", 1}, {"Value", "travel"}, {"IsPreset", 0}, {"RefCount", 1}});
    add("Category", {{"ID", 0}, {"Sequence", 0}, {"ParentCategory", 0}, {"Value", null}, {"RefCount", 0}});
    add("Category",
        {{"ID", 1}, {"Sequence", 1}, {"ParentCategory", 0}, {"Value", "Transport"}, {"RefCount", 1}});
    // Fuel lies under Transport through ParentCategory 1, and receipt 1 uses the pair as Category
    // 1 and Subcategory 3. ID 2 is left out, so the IDs have a gap.
    add("Category", {{"ID", 3}, {"Sequence", 3}, {"ParentCategory", 1}, {"Value", "Fuel"}, {"RefCount", 1}});
    // Old currency rows: "$" (the dollar of the earlier versions), an empty one and a symbol the
    // current presets do not know.
    add("CurrencySign", {{"ID", 0}, {"Value", null}, {"IsPreset", 1}, {"RefCount", 0}});
    add("CurrencySign", {{"ID", 1}, {"Value", "$"}, {"IsPreset", 1}, {"RefCount", 1}});
    add("CurrencySign", {{"ID", 2}, {"Value", ""}, {"IsPreset", 1}, {"RefCount", 1}});
    add("CurrencySign", {{"ID", 3}, {"Value", "ZZD"}, {"IsPreset", 0}, {"RefCount", 1}});
    add("CurrencySign", {{"ID", 4}, {"Value", "EUR"}, {"IsPreset", 1}, {"RefCount", 1}});
    add("HideMaster", {{"MasterType", 0}, {"ItemID", 1}});
    const char* created = "2014-03-09 17:05:00";
    // Receipts 1 to 3 lie in inbox 0, while 4 and 5 lie in inbox 1 and are in the trash. Odd
    // numbers are unchecked, and amounts run from 10.50 to 50.50. Receipts 1 to 4 use the currency
    // row of their own number, but receipt 5 uses 7, which has no row. The date pattern has room
    // for one digit, so it holds only up to receipt 9.
    for (int i = 1; i <= 5; ++i) {
        QVariantMap r{{"ReceiptID", i},
                      {"InboxID", i <= 3 ? 0 : 1},
                      {"InTrashBox", i >= 4 ? 1 : 0},
                      {"Unchecked", i % 2},
                      {"Vendor", i <= 2 ? 1 : 0},
                      {"TaxType", i == 2 ? 2 : 0},
                      {"Category", i == 1 ? 1 : 0},
                      {"Subcategory", i == 1 ? 3 : 0},
                      {"TaxCategory", 0},
                      {"ReceiptDate", QStringLiteral("2014-03-0%1 12:00:00").arg(i)},
                      {"CreatedDate", created},
                      {"ModifiedDate", created},
                      {"Tax", "0"},
                      {"Amount", QString::number(10 * i) + ".50"},
                      {"PaymentMethod", i == 3 ? 2 : 0},
                      {"CardType", 0},
                      {"CardNumber", 0},
                      {"Tags", i == 1 ? QVariant("travel") : null},
                      {"Comments", null},
                      {"CurrencySign", i <= 4 ? i : 7},
                      {"OCRPageNumber", 1}};
        // The other receipts leave the rectangle columns out of their rows, so those columns stay
        // NULL.
        if (i == 1) {
            r["VendorRect"] = "1/10/20/110/60";
            r["AmountRect"] = "2/5/5/50/25";
        }
        add("Receipt", r);
    }
    // Receipt 1: two pages, the first turned a quarter; receipt 2 one page and one image marked
    // for deletion.
    add("Image", {{"ImageID", 1},
                  {"ReceiptID", 1},
                  {"DeleteTarget", 0},
                  {"PageNumber", 1},
                  {"RotateType", 1},
                  {"SkewAngle", 0.0},
                  {"ImageFile", "r1p1.jpg"}});
    add("Image", {{"ImageID", 2},
                  {"ReceiptID", 1},
                  {"DeleteTarget", 0},
                  {"PageNumber", 2},
                  {"RotateType", 0},
                  {"SkewAngle", 0.0},
                  {"ImageFile", "r1p2.jpg"}});
    add("Image", {{"ImageID", 3},
                  {"ReceiptID", 2},
                  {"DeleteTarget", 0},
                  {"PageNumber", 1},
                  {"RotateType", 0},
                  {"SkewAngle", 0.0},
                  {"ImageFile", "r2p1.jpg"}});
    add("Image", {{"ImageID", 4},
                  {"ReceiptID", 2},
                  {"DeleteTarget", 1},
                  {"PageNumber", 2},
                  {"RotateType", 0},
                  {"SkewAngle", 0.0},
                  {"ImageFile", "r2gone.jpg"}});
    // The names repeat the ImageFile values above and have to change with them, as the writer does
    // not compare the two. The image marked for deletion gets a picture too.
    c.pictures = {
        {"r1p1.jpg", 400, 600}, {"r1p2.jpg", 400, 600}, {"r2p1.jpg", 400, 600}, {"r2gone.jpg", 400, 600}};
    // Fills only the first condition; the columns of the second and third are omitted and take
    // their NULL default. IsPreset is different: an explicit NULL is written for filters 1 to 3,
    // which overrides the column default of 0.
    auto filter = [&](int id, int left, int pattern, const QVariant& r1, const QVariant& r2) {
        add("Filter", {{"FilterID", id},
                       {"Sequence", id + 1},
                       {"ParentFolder", 0},
                       {"DeleteTarget", 0},
                       {"IsPreset", id == 0 ? QVariant(1) : null},
                       {"Name", id == 0 ? QStringLiteral("Unchecked") : QStringLiteral("Filter %1").arg(id)},
                       {"FilterType", 0},
                       {"Cond1_Left", left},
                       {"Cond1_Pattern", pattern},
                       {"Cond1_Right1", r1},
                       {"Cond1_Right2", r2}});
    };
    filter(0, 100, 0, "1", null);
    filter(1, 300, 5, "abc", null);
    // The one filter that uses both right-hand values, here a pair of dates.
    filter(2, 900, 9, "2014-01-02", "2014-02-03");
    filter(3, 1400, 17, "2", null);
    return c;
}

// Works only on a path that does not exist yet. The pictures come after the commit, so a failure
// while drawing returns false although the database is already complete on disk.
bool makeReceiptDatabase(const QString& path, const QString& version, const ReceiptDbContent& content,
                         const QString& imageFolder, QString* error) {
    // Tables are created with IF NOT EXISTS, so an old file would otherwise be accepted and its
    // rows mixed with the new ones.
    if (QFileInfo::exists(path)) return fail(error, QStringLiteral("The file %1 exists already.").arg(path));
    // SQLite creates the file but not its folder. mkpath also succeeds when the folder is already
    // there.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return fail(error, QStringLiteral("The folder of %1 cannot be made.").arg(path));
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Ownership is taken before the result is checked, because SQLite usually hands out a handle
    // even when opening fails, and that handle must be closed as well.
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) return fail(error, QStringLiteral("The database %1 cannot be made.").arg(path));

    const QStringList tables = receiptDbTables(version);
    // One transaction covers tables and rows: any return before the COMMIT leaves neither in the
    // database, and the inserts need no separate sync each.
    if (!exec(db.get(), "BEGIN", error)) return false;
    for (const QString& table : tables)
        if (!exec(db.get(),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table +
                      QString::fromUtf8(columnTexts().at(table)),
                  error))
            return false;

    // A copy, since the rows added below must not change the caller's content. With languageType 2
    // the categories get IDs 2001 to 2003, the last two under 2001. A caller's row that repeats
    // one of these IDs breaks the primary key and fails the call.
    QList<ReceiptDbRow> rows = content.rows;
    // The version row comes from the parameter, so content should not bring its own row with ID 0.
    if (tables.contains("Version")) rows.append({"Version", {{"ID", 0}, {"DBVersion", version}}});
    // A few preset receipt categories of the language, enough for the language to be read back.
    for (int seq = 1; seq <= 3; ++seq)
        rows.append({"QvRCategory",
                     {{"ID", content.languageType * 1000 + seq},
                      {"Sequence", seq},
                      {"ParentCategory", seq == 1 ? 0 : content.languageType * 1000 + 1},
                      {"Value", QStringLiteral("Category %1").arg(seq)},
                      {"LanguageType", content.languageType}}});

    for (const ReceiptDbRow& row : rows) {
        // Checked ahead of the SQL so that the message names both the version and the table.
        if (!tables.contains(row.table))
            return fail(
                error,
                QStringLiteral("A database of version \"%1\" has no table %2.").arg(version, row.table));
        QStringList names, marks;
        // QVariantMap iterates in key order, here and in the binding loop below, so the n-th
        // question mark receives the value of the n-th name.
        for (auto it = row.values.begin(); it != row.values.end(); ++it) {
            names << identifier(it.key());
            marks << QStringLiteral("?");
        }
        // A Vendor row gives INSERT INTO "Vendor"("ID","IsPreset","RefCount","Value")
        // VALUES(?,?,?,?). A row without values gives empty lists, which SQLite rejects when
        // preparing.
        const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                .arg(identifier(row.table), names.join(','), marks.join(','));
        sqlite3_stmt* rawStmt = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.toUtf8().constData(), -1, &rawStmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(rawStmt);
            return fail(error, QStringLiteral("The row of %1 cannot be prepared: %2")
                                   .arg(row.table, QString::fromUtf8(sqlite3_errmsg(db.get()))));
        }
        // Prepared anew for each row because the rows name different columns. It is finalized at
        // the end of each pass, and so before the connection closes.
        std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(rawStmt);
        int position = 1;
        for (const QVariant& v : row.values)
            if (!bindValue(stmt.get(), position++, v))
                return fail(error, QStringLiteral("A value of %1 cannot be bound.").arg(row.table));
        // An INSERT yields no rows, so SQLITE_DONE is its only success. Broken constraints, such
        // as a repeated ID or a missing NOT NULL value, show up here.
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            return fail(error, QStringLiteral("The row of %1 cannot be written: %2")
                                   .arg(row.table, QString::fromUtf8(sqlite3_errmsg(db.get()))));
    }
    if (!exec(db.get(), "COMMIT", error)) return false;

    // An empty folder name means no pictures are wanted; content.pictures is then ignored.
    if (!imageFolder.isEmpty()) {
        if (!QDir().mkpath(imageFolder))
            return fail(error, QStringLiteral("The image folder %1 cannot be made.").arg(imageFolder));
        for (const auto& picture : content.pictures) {
            qv::pagegen::PageLayout layout;
            // At 72 dpi a point equals a pixel, so the 12 point font comes to 12 pixels and the
            // half-inch margin to 36.
            layout.dpi = 72;
            layout.widthPx = picture.width;
            layout.heightPx = picture.height;
            layout.fontPt = 12;
            layout.marginInch = 0.5;
            layout.lineCount = 3;
            // Derived from the name, so a picture gets the same seed on each run with the same Qt,
            // while different names normally get different seeds.
            layout.seed = uint32_t(qHash(picture.name));
            // The file name is given as a line of the page, so that a picture can be told from the
            // others by its content.
            layout.givenLines = {"Receipt", picture.name.toStdString()};
            std::string why;
            const auto page = qv::pagegen::render(layout, &why);
            if (!page || !qv::pagegen::writeJpeg(
                             *page, QFile::encodeName(imageFolder + '/' + picture.name).toStdString()))
                return fail(error, QStringLiteral("The picture %1 cannot be drawn.").arg(picture.name));
        }
    }
    return true;
}

} // namespace qv::testing
