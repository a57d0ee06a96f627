/*
 * Builds a card store on disk: an SQLite file in one of four numbered layouts (1, 5, 51, 53) and,
 * beside it, an Images folder of small generated PDFs. standardCardContent supplies rows and
 * pictures for a layout; makeCardStore turns such content into files and refuses rows that do not
 * fit the layout. The column lists near the top feed both the CREATE TABLE statements and the
 * column check in insertRow, so the two stay in step. The key table is filled after the rows
 * because it records their highest keys, and the pictures are drawn after the commit.
 */
#include "qv/testing/CardStore.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/pagegen/PageGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <map>
#include <memory>

namespace qv::testing {

namespace {

// `declared` turns a kind into the SQL type word of its column. In SQLite that word decides how a
// value is converted when it is stored; it does not stop a value of another type from being
// stored.
enum class Kind { Integer, Date, Text };

// The name points at a string literal, so the struct can be copied freely and owns nothing.
struct Column {
    const char* name;
    Kind kind;
};

// The card table's columns as the store orders them: keys, numbers, dates, then texts, each group
// by name. The three layout-53 columns are marked by `newest`.
struct CardColumn {
    const char* name;
    Kind kind;
    // True for a column that exists from layout 53 on. cardStoreColumns and makeCardStore both
    // test it in the same way; if one of them changed alone, insertRow would accept a column the
    // table lacks, or refuse one it has.
    bool newest;
};

// Built once, on the first call, and shared afterwards. The order of this vector is the column
// order of the created table, after Z_PK, Z_ENT and Z_OPT.
const std::vector<CardColumn>& cardColumns() {
    static const std::vector<CardColumn> columns = [] {
        std::vector<CardColumn> c;
        // The names are compared as QByteArray because == on two const char* would compare
        // addresses, not text.
        for (const char* n :
             {"ZBACK_IMAGE_PAGE", "ZCHECK", "ZCONNECTED", "ZCOUNTRYID", "ZDELETEDFLAG", "ZFACE_IMAGE_PAGE",
              "ZFIXED_FLAG", "ZINPUT_TYPE", "ZOTHER_IMAGE_PAGE", "ZSCANNOW", "ZSELECT", "ZSTATUS"})
            c.push_back({n, Kind::Integer, QByteArray(n) == "ZFIXED_FLAG" || QByteArray(n) == "ZINPUT_TYPE"});
        for (const char* n : {"ZACCEPT_DATE", "ZREGISTER_DATE", "ZUPDATE_DATE"})
            c.push_back({n, Kind::Date, false});
        for (const char* n : {"ZADDRESS",
                              "ZADDRESS_XY",
                              "ZBACK_IMAGE_FILE",
                              "ZCARDID",
                              "ZCITY",
                              "ZCOMPANY",
                              "ZCOMPANY_KANA",
                              "ZCOMPANY_XY",
                              "ZCOUNTRY",
                              "ZDEPARTMENT",
                              "ZDEPARTMENT_XY",
                              "ZE_MAIL",
                              "ZE_MAIL_XY",
                              "ZFACE_IMAGE_FILE",
                              "ZFAMILY_NAME",
                              "ZFAMILY_NAME_KANA",
                              "ZFAX_NUMBER",
                              "ZFAX_NUMBER_XY",
                              "ZFIRST_NAME",
                              "ZFIRST_NAME_KANA",
                              "ZFLAG1",
                              "ZFLAG2",
                              "ZFULL_NAME",
                              "ZFULL_NAME_KANA",
                              "ZFULL_NAME_XY",
                              "ZGROUPID",
                              "ZJOB_TITLE",
                              "ZJOB_TITLE_XY",
                              "ZMEMO",
                              "ZMEMO_XY",
                              "ZMIDDLE_NAME",
                              "ZMIDDLE_NAME_KANA",
                              "ZMOBILE_NUMBER",
                              "ZMOBILE_NUMBER_XY",
                              "ZOTHER_IMAGE_FILE",
                              "ZPREFIX_NAME",
                              "ZPREFIX_NAME_KANA",
                              "ZPREVIOUS_CREATOR",
                              "ZSHORT_CUT",
                              "ZSTATE",
                              "ZSTREET",
                              "ZSUFFIX_NAME",
                              "ZSUFFIX_NAME_KANA",
                              "ZSYNCID",
                              "ZSYNC_EMAIL",
                              "ZSYNC_PHONE_FAX",
                              "ZSYNC_PHONE_MOBILE",
                              "ZSYNC_PHONE_WORK",
                              "ZSYNC_STREET",
                              "ZSYNC_URL",
                              "ZTELEPHONE_NUMBER",
                              "ZTELEPHONE_NUMBER_XY",
                              "ZWEB_PAGE_ADDRESS",
                              "ZWEB_PAGE_ADDRESS_XY",
                              "ZZIP_POSTALCODE",
                              "ZZIP_POSTALCODE_XY"})
            c.push_back({n, Kind::Text, QByteArray(n) == "ZPREVIOUS_CREATOR"});
        return c;
    }();
    return columns;
}

// The data tables besides ZCARD, with the same columns in layouts 51 and 53. Z_PK, Z_ENT and Z_OPT
// are not listed, as both users of this map put them in front themselves. A table added to
// cardStoreTables needs an entry here too, or the `at` call in makeCardStore throws.
const std::map<QString, std::vector<Column>>& otherTables() {
    static const std::map<QString, std::vector<Column>> tables{
        {"ZFOLDER",
         {{"ZFOLDER_ATTRIBUTE", Kind::Integer},
          {"ZFOLDER_LEVEL", Kind::Integer},
          {"ZFOLDER_TYPE", Kind::Integer},
          {"ZCREATE_DATE", Kind::Date},
          {"ZUPDATE_DATE", Kind::Date},
          {"ZFOLDER_ID", Kind::Text},
          {"ZFOLDER_NAME", Kind::Text},
          {"ZFOLDER_PARENT", Kind::Text},
          {"ZSMART_CONDITION", Kind::Text}}},
        {"ZCARDBELONG",
         {{"ZTOCARDRELATION", Kind::Integer},
          {"ZCARDID", Kind::Text},
          {"ZFOLDER1_NAME", Kind::Text},
          {"ZFOLDER2_NAME", Kind::Text},
          {"ZFOLDER_ID", Kind::Text}}},
        {"ZVERSION",
         {{"ZDATABASE_VERSION", Kind::Integer},
          {"ZCREATE_DATE", Kind::Date},
          {"ZUPDATE_DATE", Kind::Date},
          {"ZDATABASE_NAME", Kind::Text},
          {"ZPRODUCT_OS", Kind::Text},
          {"ZPRODUCT_VL", Kind::Text}}},
    };
    return tables;
}

// The entity numbers of the store's key table, by table.
int entityOf(const QString& table) {
    static const std::map<QString, int> numbers{
        {"ZCARD", 1}, {"ZCARDBELONG", 2}, {"ZFOLDER", 3}, {"ZVERSION", 4}};
    const auto it = numbers.find(table);
    // 0 marks the two bookkeeping tables, Z_PRIMARYKEY and Z_METADATA: insertRow adds no Z_ENT or
    // Z_OPT to their rows, and makeCardStore writes no key row for them. A new data table needs
    // its own number above to get these.
    return it == numbers.end() ? 0 : it->second;
}

// SQLite derives the column's affinity from these words: INTEGER gives integer, VARCHAR gives
// text, and TIMESTAMP matches none of the named rules and so becomes numeric. A date bound as
// 590000000.0 is therefore stored as the integer 590000000, while 600000001.5 stays a
// floating-point value.
const char* declared(Kind kind) {
    switch (kind) {
    case Kind::Integer:
        return "INTEGER";
    case Kind::Date:
        return "TIMESTAMP";
    case Kind::Text:
        return "VARCHAR";
    }
    return "";
}

// Closing a connection whose transaction is still open rolls it back, which is how the early
// returns of makeCardStore drop a half-written store. sqlite3_close refuses to close while
// statements are unfinalized, so insertRow must finalize its own before it returns.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// Returns false so that a caller can write `return fail(...)`. A null `error` is allowed and drops
// the message.
bool fail(QString* error, const QString& what) {
    if (error) *error = what;
    return false;
}

// Binds by the type the QVariant holds, not by the kind of the column, so a row can put text into
// an integer column. Positions count from 1, as SQLite's parameters do.
bool bindValue(sqlite3_stmt* stmt, int position, const QVariant& v) {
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
        return sqlite3_bind_int64(stmt, position, v.toLongLong()) == SQLITE_OK;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // The byte array is a local that is gone before the statement is stepped, so SQLite has to
        // take its own copy: SQLITE_TRANSIENT. The text branch below needs it for the same reason.
        return sqlite3_bind_blob(stmt, position, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    // String literals in the row maps arrive here, as QVariant holds them as QString. Other types
    // not listed above are stored as the text QVariant converts them to.
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text(stmt, position, t.constData(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

bool exec(sqlite3* db, const QString& sql, QString* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message belongs to SQLite, so it is copied into a QString before sqlite3_free
        // releases it.
        const QString why = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        return fail(error, QStringLiteral("The statement %1 failed: %2").arg(sql, why));
    }
    return true;
}

// Names cannot be bound as parameters, so they are quoted into the SQL text: an inner double quote
// is doubled, and a"b becomes "a""b".
QString identifier(const QString& name) {
    QString quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// A PDF of `pages` image pages drawn from generated pages by the suite's PDF maker, the size of a
// card (91 mm x 55 mm at 150 dpi: 537 x 325 pixels on a page of 257.76 x 156 points).
bool cardPdf(const QString& path, int pages, const QString& creator, QString* error) {
    QvPDFContextRef handle = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &handle) != 0)
        return fail(error, QStringLiteral("The PDF %1 cannot be started.").arg(path));
    // An empty creator skips the call and leaves the attribute unset. `ok` then carries a failure
    // forward: the page loop does not start, but the save below still runs.
    bool ok = creator.isEmpty() ||
              QvSvcPDFSetPDFAttributeWithQuartz(handle, "Creator", creator.toUtf8().constData()) == 0;
    for (int n = 1; n <= pages && ok; ++n) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 150;
        layout.widthPx = 537;
        layout.heightPx = 325;
        layout.fontPt = 10;
        layout.marginInch = 0.2;
        layout.lineCount = 3;
        // The page number is added so that the pages of one file have different seeds.
        layout.seed = uint32_t(qHash(path) + uint32_t(n));
        layout.givenLines = {QFileInfo(path).completeBaseName().toStdString(), "Side " + std::to_string(n)};
        std::string why;
        const auto page = qv::pagegen::render(layout, &why);
        // The page goes through a temporary JPEG next to the PDF, for example
        // C001_N1.pdf.page.jpg. It is removed at the end of each round, on failure too, so that it
        // does not stay in the Images folder.
        const QString scratch = path + QStringLiteral(".page.jpg");
        ok = page && qv::pagegen::writeJpeg(*page, QFile::encodeName(scratch).toStdString());
        QvImageRef image = ok ? QvImageCreateWithJPEGFile(QFile::encodeName(scratch).constData()) : nullptr;
        // The rectangle is in points: pixels times 72, divided by the 150 dpi the page was drawn
        // at. It must change together with widthPx, heightPx and dpi above.
        ok = image && QvSvcPDFAddImageWithQuartz(handle, image, nullptr, 10, 150, 150,
                                                 QvRect{0, 0, 537 * 72.0 / 150, 325 * 72.0 / 150}) == 0;
        if (image) QvImageRelease(image);
        QFile::remove(scratch);
    }
    // The save stands first in the condition so that it runs even when a page has failed; with the
    // operands swapped, a failed page would leave the handle unfinished.
    if (QvSvcPDFSavePDFWithQuartzStatus(&handle, nullptr) != 0 || !ok)
        return fail(error, QStringLiteral("The PDF %1 cannot be written.").arg(path));
    return true;
}

// Writes one row with bound values. The column names are checked against `columns` first, so a row
// made for a newer layout fails with a clear message: a ZCARD row of standardCardContent(53) put
// into layout 51 stops at ZFIXED_FLAG.
bool insertRow(sqlite3* db, const CardStoreRow& row, const QStringList& columns, QString* error) {
    QVariantMap values = row.values;
    if (entityOf(row.table) != 0) {
        // Values the caller gave win; the entity number and the Z_OPT of 1 merely fill gaps.
        if (!values.contains("Z_ENT")) values.insert("Z_ENT", entityOf(row.table));
        if (!values.contains("Z_OPT")) values.insert("Z_OPT", 1);
    }
    QStringList names, marks;
    // The map iterates in key order, here and in the binding loop below, so the nth name, the nth
    // question mark and the nth bound value belong together. `values` must not change between the
    // two loops.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!columns.contains(it.key()))
            return fail(
                error,
                QStringLiteral("The table %1 has no column %2 in this layout.").arg(row.table, it.key()));
        names << identifier(it.key());
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                            .arg(identifier(row.table), names.join(','), marks.join(','));
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &rawStmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(rawStmt);
        return fail(error, QStringLiteral("The row of %1 cannot be prepared: %2")
                               .arg(row.table, QString::fromUtf8(sqlite3_errmsg(db))));
    }
    // Owned from here on, so the returns below finalize the statement. The error text is read from
    // the connection before that happens.
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(rawStmt);
    int position = 1;
    for (const QVariant& v : values)
        if (!bindValue(stmt.get(), position++, v))
            return fail(error, QStringLiteral("A value of %1 cannot be bound.").arg(row.table));
    if (sqlite3_step(stmt.get()) != SQLITE_DONE)
        return fail(error, QStringLiteral("The row of %1 cannot be written: %2")
                               .arg(row.table, QString::fromUtf8(sqlite3_errmsg(db))));
    return true;
}

// makeCardStore asks this before it touches the disk. The other functions do not:
// cardStoreFileName(52), for example, returns a name although no such layout can be made.
bool validLayout(int layout) {
    return layout == 1 || layout == 5 || layout == 51 || layout == 53;
}

} // namespace

// Layouts 1 and 5 share one name, and 51 and 53 the other, so the file name alone does not tell
// the layout.
QString cardStoreFileName(int layout) {
    return layout >= 51 ? QStringLiteral("Nomiro1.sqldb") : QStringLiteral("Nomiro.sqldb");
}

// makeCardStore creates the tables in this order. Folders, memberships and the version table come
// with layout 51.
QStringList cardStoreTables(int layout) {
    if (layout >= 51) return {"ZCARD", "ZCARDBELONG", "ZFOLDER", "ZVERSION", "Z_PRIMARYKEY", "Z_METADATA"};
    return {"ZCARD", "Z_PRIMARYKEY", "Z_METADATA"};
}

// The column names in creation order. The layout matters for ZCARD alone; ZFOLDER gets its columns
// even for layout 1, which has no such table, so callers check cardStoreTables first. A table
// unknown to both lists gives an empty list.
QStringList cardStoreColumns(const QString& table, int layout) {
    if (table == QLatin1String("Z_PRIMARYKEY")) return {"Z_ENT", "Z_NAME", "Z_SUPER", "Z_MAX"};
    if (table == QLatin1String("Z_METADATA")) return {"Z_VERSION", "Z_UUID", "Z_PLIST"};
    QStringList columns{"Z_PK", "Z_ENT", "Z_OPT"};
    if (table == QLatin1String("ZCARD")) {
        for (const CardColumn& c : cardColumns())
            if (!c.newest || layout >= 53) columns << QString::fromLatin1(c.name);
        return columns;
    }
    const auto it = otherTables().find(table);
    if (it == otherTables().end()) return {};
    for (const Column& c : it->second)
        columns << QString::fromLatin1(c.name);
    return columns;
}

// Six cards for any layout and, from layout 51 on, four folders and seven memberships. The version
// row is not among them: makeCardStore adds it.
CardStoreContent standardCardContent(int layout) {
    CardStoreContent c;
    const QVariant null;
    const bool folders = layout >= 51;
    // Layout 1 leaves the string null, which makes ZFLAG1 NULL below; the other layouts store the
    // text "1".
    const QString mark = layout == 1 ? QString() : QStringLiteral("1");
    // Adds one card and its pictures. The defaults vary with the key: card 1 gets ZCONNECTED 1 and
    // ZREGISTER_DATE 600000001.5, card 2 gets 0 and 600000002.5.
    auto card = [&](int pk, const QString& id, const QVariant& company, int deleted, QVariantMap more = {}) {
        QVariantMap v{{"Z_PK", pk},
                      {"ZCARDID", id},
                      {"ZCOMPANY", company},
                      {"ZFULL_NAME", QStringLiteral("Person %1").arg(pk)},
                      {"ZDELETEDFLAG", deleted},
                      {"ZCONNECTED", pk % 2},
                      {"ZSCANNOW", 0},
                      {"ZSTATUS", 1},
                      {"ZREGISTER_DATE", 600000000.5 + pk},
                      {"ZUPDATE_DATE", 600000100.25 + pk},
                      {"ZFACE_IMAGE_FILE", id + QStringLiteral("_N1.pdf")},
                      {"ZFACE_IMAGE_PAGE", 1},
                      {"ZBACK_IMAGE_FILE", id + QStringLiteral("_N2.pdf")},
                      {"ZBACK_IMAGE_PAGE", 1},
                      {"ZFLAG1", mark.isNull() ? null : QVariant(mark)}};
        if (layout >= 53) {
            v.insert("ZINPUT_TYPE", 0);
            v.insert("ZFIXED_FLAG", 0);
        }
        // Inserting an existing key replaces its value, so `more` overrides the defaults. The
        // pictures are taken from the merged map afterwards; an image name overridden with an
        // empty one therefore yields no picture, as for the back of C002 in layout 1.
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        c.rows.append({"ZCARD", v});
        if (!v.value("ZFACE_IMAGE_FILE").toString().isEmpty())
            c.pictures.append({v.value("ZFACE_IMAGE_FILE").toString(), 1});
        if (!v.value("ZBACK_IMAGE_FILE").toString().isEmpty())
            c.pictures.append({v.value("ZBACK_IMAGE_FILE").toString(), 1});
    };
    card(1, "C001", "Alpha & Sons", 0, {{"ZADDRESS", "1-2-3 Hill Road"}, {"ZE_MAIL", "a@example.com"}});
    // A NULL company, text in an integer column, a date as an integer. (A text column cannot hold a
    // number: its declared type makes SQLite store the number's text.)
    card(2, "C002", null, 0,
         {{"ZCHECK", "yes"},
          {"ZACCEPT_DATE", 599000000},
          {"ZBACK_IMAGE_FILE", layout == 1 ? QVariant(QString()) : QVariant("C002_N2.pdf")}});
    // Flagged as deleted, yet with layout 51 or 53 it still has two memberships, in the inbox and
    // in B.
    card(3, "C003", "Gone Ltd", 1);
    card(4, "C004", "Loose Inc", 0);
    card(5, "C005", "Unfiled Co", 0);
    // The full name replaces "Person 6" with half-width kana, where the voicing marks are
    // characters of their own: nine characters including the space, against six in full-width
    // form.
    card(6, "C006", "Quote 'n' Co", 0, {{"ZFULL_NAME", "ｶﾞｲﾄﾞ ﾊﾟﾝ"}});
    if (layout == 1) {
        // The earliest product kept a two-sided card as one two-page face file.
        for (auto& p : c.pictures)
            if (p.name == QLatin1String("C002_N1.pdf")) p.pages = 2;
    }
    if (folders) {
        // The parent is given by ZFOLDER_ID, not by key. F-ALL is the root at level 1, and the
        // other three folders hang below it at level 2.
        auto folder = [&](int pk, const QString& id, int type, int level, const QVariant& parent,
                          const QString& name) {
            c.rows.append({"ZFOLDER",
                           {{"Z_PK", pk},
                            {"ZFOLDER_ID", id},
                            {"ZFOLDER_TYPE", type},
                            {"ZFOLDER_LEVEL", level},
                            {"ZFOLDER_PARENT", parent},
                            {"ZFOLDER_NAME", name},
                            {"ZFOLDER_ATTRIBUTE", 0},
                            {"ZCREATE_DATE", 590000000.0},
                            {"ZUPDATE_DATE", 590000001.0}}});
        };
        folder(1, "F-ALL", 1, 1, "", "All data");
        folder(2, "F-INBOX", 2, 2, "F-ALL", "Inbox");
        // Both the id and the name hold apostrophes, which would end an SQL string literal if they
        // were pasted into a statement unescaped.
        folder(3, "F'A", 3, 2, "F-ALL", "Clients 'A'");
        folder(4, "F-B", 3, 2, "F-ALL", "B");
        int pk = 0;
        // `cardRef` goes into ZCARDID and `cardPk` into ZTOCARDRELATION, so a membership points at
        // its card twice. The keys count up from 1 in call order.
        auto belong = [&](const QVariant& cardRef, int cardPk, const QVariant& folderId) {
            c.rows.append({"ZCARDBELONG",
                           {{"Z_PK", ++pk},
                            {"ZCARDID", cardRef},
                            {"ZTOCARDRELATION", cardPk},
                            {"ZFOLDER_ID", folderId}}});
        };
        belong("C001", 1, "F'A");
        belong("1", 1, "F-B"); // by the card's key
        belong("C002", 2, "F-INBOX");
        belong("C003", 3, "F-INBOX");
        belong("C003", 3, "F-B");
        // A membership row without a folder: C005 has an entry here but is in no folder, unlike
        // C004, which has no entry.
        belong("C005", 5, null);
        belong("C006", 6, "F'A");
        // C004 has no membership.
    }
    return c;
}

// Makes the store, then its pictures, and stops at the first failure. What is on disk by then
// stays there, the Images folder included, so another try needs an empty folder again.
bool makeCardStore(const QString& folder, int layout, const CardStoreContent& content, QString* error) {
    if (!validLayout(layout))
        return fail(error, QStringLiteral("There is no card store layout %1.").arg(layout));
    const QDir dir(folder);
    // A folder that does not exist yet is fine, as mkpath below makes it along with Images. Hidden
    // entries count as content.
    if (dir.exists() && !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        return fail(error, QStringLiteral("The folder %1 is not empty.").arg(folder));
    if (!QDir().mkpath(folder + QStringLiteral("/Images")))
        return fail(error, QStringLiteral("The folder %1 cannot be made.").arg(folder));
    const QString path = folder + '/' + cardStoreFileName(layout);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // sqlite3_open_v2 usually hands out a connection even when it fails, and that must be closed
    // too; so ownership is taken before `rc` is looked at.
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) return fail(error, QStringLiteral("The store %1 cannot be made.").arg(path));

    // Tables and rows share one transaction, so a failure before COMMIT leaves no partly filled
    // tables behind.
    if (!exec(db.get(), "BEGIN", error)) return false;
    const QStringList tables = cardStoreTables(layout);
    for (const QString& table : tables) {
        QString sql;
        if (table == QLatin1String("Z_PRIMARYKEY"))
            sql = "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, "
                  "Z_MAX "
                  "INTEGER)";
        else if (table == QLatin1String("Z_METADATA"))
            sql =
                "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB)";
        else {
            // These three lead each data table, as in cardStoreColumns. Declared INTEGER PRIMARY
            // KEY, Z_PK is the row id, so two rows of a table with the same key make the insert
            // fail.
            QStringList defs{"Z_PK INTEGER PRIMARY KEY", "Z_ENT INTEGER", "Z_OPT INTEGER"};
            if (table == QLatin1String("ZCARD")) {
                for (const CardColumn& c : cardColumns())
                    if (!c.newest || layout >= 53)
                        defs << QString::fromLatin1(c.name) + ' ' + QString::fromLatin1(declared(c.kind));
            } else {
                for (const Column& c : otherTables().at(table))
                    defs << QString::fromLatin1(c.name) + ' ' + QString::fromLatin1(declared(c.kind));
            }
            sql = QStringLiteral("CREATE TABLE %1 ( %2 )").arg(table, defs.join(QStringLiteral(", ")));
        }
        if (!exec(db.get(), sql, error)) return false;
    }

    QList<CardStoreRow> rows = content.rows;
    std::optional<int> version = content.databaseVersion;
    // A version given in the content wins; otherwise layout 53 gets 2 and layout 51 gets 1.
    // Layouts 1 and 5 get no version row, and asking for one is an error, as they have no table
    // for it.
    if (!version && layout >= 51) version = layout == 53 ? 2 : 1;
    if (version) {
        if (!tables.contains("ZVERSION"))
            return fail(error, QStringLiteral("A store of layout %1 has no version table.").arg(layout));
        // Added with key 1, so content for layout 51 or 53 must not bring a ZVERSION row with that
        // key of its own.
        rows.append({"ZVERSION",
                     {{"Z_PK", 1},
                      {"ZDATABASE_VERSION", *version},
                      {"ZDATABASE_NAME", "cxdb"},
                      {"ZPRODUCT_VL", "V51L10"},
                      {"ZPRODUCT_OS", "Mac 10.6.8"},
                      {"ZCREATE_DATE", 580000000.0},
                      {"ZUPDATE_DATE", 580000000.0}}});
    }
    // The highest Z_PK given per table, which becomes Z_MAX below. With the standard content of
    // layout 51 that is 6 for cards, 7 for memberships, 4 for folders and 1 for the version. A row
    // without a Z_PK counts as 0.
    std::map<QString, int> maxKey;
    for (const CardStoreRow& row : rows) {
        if (!tables.contains(row.table))
            return fail(error,
                        QStringLiteral("A store of layout %1 has no table %2.").arg(layout).arg(row.table));
        if (!insertRow(db.get(), row, cardStoreColumns(row.table, layout), error)) return false;
        maxKey[row.table] = std::max(maxKey[row.table], row.values.value("Z_PK").toInt());
    }
    for (const QString& table : tables) {
        const int entity = entityOf(table);
        if (entity == 0) continue;
        // Turns the table name into the entity name: ZFOLDER loses its Z, becomes "folder", then
        // "Folder". ZCARDBELONG would come out as "Cardbelong", hence the exception below.
        QString name = table.mid(1).toLower();
        name[0] = name[0].toUpper();
        if (table == QLatin1String("ZCARDBELONG")) name = QStringLiteral("CardBelong");
        // A table without rows still gets its key row, with a Z_MAX of 0, because maxKey[table]
        // creates a zero entry.
        if (!insertRow(db.get(),
                       {"Z_PRIMARYKEY",
                        {{"Z_ENT", entity}, {"Z_NAME", name}, {"Z_SUPER", 0}, {"Z_MAX", maxKey[table]}}},
                       cardStoreColumns("Z_PRIMARYKEY", layout), error))
            return false;
    }
    // The UUID is new on every call, so two stores made from the same content are not identical
    // byte for byte.
    if (!insertRow(db.get(),
                   {"Z_METADATA",
                    {{"Z_VERSION", 1},
                     {"Z_UUID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                     {"Z_PLIST", QByteArray()}}},
                   cardStoreColumns("Z_METADATA", layout), error))
        return false;
    if (!exec(db.get(), "COMMIT", error)) return false;

    // Drawn after the commit, so a failure here leaves a complete store with some pictures
    // lacking. Names with a slash are refused, since the name is appended to the Images path as it
    // stands.
    for (const auto& picture : content.pictures) {
        if (picture.name.isEmpty() || picture.name.contains('/'))
            return fail(error,
                        QStringLiteral("The picture name %1 is not a bare file name.").arg(picture.name));
        if (!cardPdf(folder + QStringLiteral("/Images/") + picture.name, picture.pages, picture.creator,
                     error))
            return false;
    }
    return true;
}

} // namespace qv::testing
