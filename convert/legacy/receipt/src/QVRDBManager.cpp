/*
 * Holds the connection to the receipt database and does its reading and writing. open() creates
 * the tables, seeds the master data and renames user entries that clash with localized preset
 * names; the other methods then work on the shared m_db. Queries take their text from SQLFormater
 * or build it here, pass through prepare() with bound values, and become records in fillFromRow().
 * Writes end in stepWrite() or a plain script. Methods returning int give 0 for success and a
 * negative code otherwise, while the SQLite code behind a failure is kept in g_SqlErr.
 */
#include "convert/legacy/receipt/QVRDBManager.h"

#include "convert/engine/QVRLog.h"
#include "convert/legacy/receipt/QVRCommon.h"

#include "qv/plist/QtPlist.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace qv::convert::receipt {

std::atomic<bool> g_bStopDBMigration{false};

namespace {

// Shared by the whole process, not kept per connection. Successful calls do not reset it, so it is
// meaningful only right after a failure.
std::atomic<int> g_SqlErr{0};

const char* kDBName = "receipt.qvrd";

// The result is a temporary: a pointer from utf8(x).constData() is valid only until the end of the
// full expression, which is enough for passing it straight to an SQLite call.
QByteArray utf8(const QString& s) {
    return s.toUtf8();
}

// Owns one prepared statement and finalizes it on each way out of a scope; finalizing null does
// nothing. It must not be copied, or the same statement would be finalized twice.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// Binds the arguments in list order to the question marks of the statement. SQLite numbers
// parameters from 1, hence i + 1. Invalid or null values become NULL, and types other than
// floating point and QString go in as 64-bit integers.
bool bindAll(sqlite3_stmt* stmt, const QVariantList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& v = args[i];
        int rc;
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because t is
            // destroyed at the end of this block, before the statement is stepped.
            rc = sqlite3_bind_text(stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

// Prepares and binds; false (the error code kept) when SQLite refuses.
bool prepare(sqlite3* db, const BoundSql& sql, Statement& out) {
    // Without a connection there is no SQLite error to read, so g_SqlErr keeps its former value.
    if (!db) return false;
    // Only the first statement in the text is compiled. Blank text succeeds but leaves a null
    // statement, which is why the pointer is tested as well.
    if (sqlite3_prepare_v2(db, utf8(sql.text).constData(), -1, &out.stmt, nullptr) != SQLITE_OK ||
        !out.stmt) {
        g_SqlErr = sqlite3_errcode(db);
        return false;
    }
    // The statement already belongs to out at this point, so a failed bind needs no clean-up here.
    if (!bindAll(out.stmt, sql.args)) {
        g_SqlErr = sqlite3_errcode(db);
        return false;
    }
    return true;
}

// A column by its storage class: integer, real or text; nothing for NULL and blobs.
QVariant columnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const unsigned char* t = sqlite3_column_text(stmt, column);
        // The text pointer belongs to SQLite and lasts only until the next step or finalize;
        // fromUtf8 copies it in time.
        return QVariant(t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString(""));
    }
    default:
        return {};
    }
}

// Whether the last failure of the connection says the file is damaged or no database.
bool damaged(sqlite3* db) {
    if (!db) return false;
    // The low byte is the primary code, so extended codes match as well: SQLITE_IOERR_READ is 266,
    // and 266 & 0xff is 10, which is SQLITE_IOERR. Call this straight after the failure, because
    // another call on the connection can replace the code.
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_IOERR;
}

QString dataFolder() {
    return getSqliteFolderPath().value_or(QString());
}

QString settingsPath() {
    const QString folder = currentDBFolder();
    if (folder.isEmpty()) return {};
    return QDir(folder).filePath(QStringLiteral("receipt_settings.plist"));
}

} // namespace

void setDBUpgradeFlag(bool done) {
    const QString path = settingsPath();
    if (path.isEmpty()) return;
    // "DB Repair" is kept in the same plist, so the existing map is loaded and extended, not
    // replaced.
    QVariantMap settings = qv::plist::readPlist(path).toMap();
    settings.insert(QStringLiteral("DB Upgrade"), done);
    qv::plist::writePlist(path, settings, qv::plist::Format::Xml);
}

// Anything short of a stored value that converts to true reads as false, including a missing
// folder, file or key.
bool dbUpgradeFlag() {
    const QString path = settingsPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return qv::plist::variantAsBool(qv::plist::readPlist(path).toMap().value(QStringLiteral("DB Upgrade")))
        .value_or(false);
}

// The single instance is built on the first call, and C++ guarantees that this happens once even
// with several threads. Construction only works out the path; a connection exists after open().
QVRDBManager& QVRDBManager::sharedDBManager() {
    static QVRDBManager manager;
    return manager;
}

int QVRDBManager::getLastSqliteErr() {
    return g_SqlErr.load();
}

QVRDBManager::QVRDBManager() {
    m_strDBPath = dataFolder() + kDBName;
}

// Opens the file and creates the tables. It sets bNewDB and m_db, on which initMasterDB and the
// rest of open() depend.
int QVRDBManager::exeDDL() {
    QVRDebugScope scope("-[QVRDBManager exeDDL]");
    // This must be asked before opening, because SQLITE_OPEN_CREATE makes the file and the answer
    // would then be true for a new database too.
    bNewDB = !QFileInfo::exists(m_strDBPath);
    sqlite3* handle = nullptr;
    // The connection is opened with its own full mutex, so no reinitialisation of the library is
    // needed for serialized use.
    if (sqlite3_open_v2(utf8(m_strDBPath).constData(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The error is read from it
        // first and then it is closed; closing null is harmless.
        g_SqlErr = handle ? sqlite3_errcode(handle) : SQLITE_CANTOPEN;
        sqlite3_close(handle);
        QVRLog("Failed to init database, please check...");
        return -12;
    }
    m_db = handle;
    const std::pair<const char*, const char*> tables[] = {{"Receipt", "ENTITY_RECEIPT"},
                                                          {"Inbox", "ENTITY_INBOX"},
                                                          {"Image", "ENTITY_IMAGE"},
                                                          {"Vendor", "ENTITY_VENDOR"},
                                                          {"Category", "ENTITY_CATEGORY"},
                                                          {"PaymentMethod", "ENTITY_PAYMENTMETHOD"},
                                                          {"CardNumber", "ENTITY_CARDNUMBER"},
                                                          {"CardType", "ENTITY_CARDTYPE"},
                                                          {"Tag", "ENTITY_TAG"},
                                                          {"CurrencySign", "ENTITY_CURRENCYSIGN"},
                                                          {"Filter", "ENTITY_FILTER"},
                                                          {"Version", "ENTITY_VERSION"},
                                                          {"Linkage", "ENTITY_LINKAGE"},
                                                          {"QBMapping", "ENTITY_QBMAPPING"},
                                                          {"QBCompany", "ENTITY_QBCOMPANY"},
                                                          {"QvRCategory", "ENTITY_QVRCATEGORY"},
                                                          {"QBCategory", "ENTITY_QBCATEGORY"},
                                                          {"HideMaster", "ENTITY_HIDEMASTER"}};
    for (const auto& [table, line] : tables) {
        char* message = nullptr;
        // A table that fails is logged by its line name and the loop goes on with the next one.
        if (sqlite3_exec(m_db, utf8(SQLFormater::createTableSQLStatement(table)).constData(), nullptr,
                         nullptr, &message) != SQLITE_OK) {
            g_SqlErr = sqlite3_errcode(m_db);
            QVRLog("sqlite3_exec createTableSQLStatement:%s error...%s", line, message ? message : "");
        }
        // message stays null on success, and freeing null is allowed, so this can stand outside
        // the error branch.
        sqlite3_free(message);
    }
    QVRDebugLog("init database success!");
    return 0;
}

int QVRDBManager::open() {
    QVRDebugScope scope("-[QVRDBManager open]");
    // The path is worked out again because the data folder may have changed since the constructor
    // ran.
    m_strDBPath = dataFolder() + kDBName;
    int status = exeDDL();
    // The order matters: exeDDL supplies the connection and bNewDB, initMasterDB fills the tables,
    // and only then can the localized names be compared with the stored rows. Each step is skipped
    // once one has failed.
    if (status == 0) status = initMasterDB(false, {});
    if (status == 0) status = updateUniqueMasterData();
    if (status == 0) status = updateMasterDBFromLocalstring();
    // A new file that was only partly filled is removed. Left in place, it would count as existing
    // on the next open, and initMasterDB would skip its presets. A file that existed before is
    // never deleted here.
    if (bNewDB && status != 0) {
        close();
        QFile::remove(m_strDBPath);
    }
    return status;
}

void QVRDBManager::close() {
    QVRDebugScope scope("-[QVRDBManager close]");
    if (!m_db) return;
    // sqlite3_close_v2 accepts statements that are still open and releases the connection once the
    // last of them is finalized. Clearing m_db afterwards makes a second close() do nothing.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Tells whether the database can be used for writing: -11 means no connection, -2 no folder, -8 a
// missing folder or file, -10 something not writable. The checks go from the connection outward,
// so the first problem found decides the code.
int QVRDBManager::dbStatus() const {
    if (!m_db) return -11;
    const QString folder = currentDBFolder();
    if (folder.isEmpty()) return -2;
    const QString data = dataFolder();
    if (!QFileInfo(folder).isDir() || !QFileInfo(data).isDir() || !QFileInfo(data + kDBName).isFile()) {
        QVRLog("%s err db file not exit.", "QVRcheckDBAttributes");
        return -8;
    }
    for (const QString& p : {folder, data, data + kDBName})
        if (!QFileInfo(p).isWritable()) return -10;
    const QString images = getImageFolderpath().value_or(QString());
    // The image folder may be absent; only one that exists has to be writable.
    if (QFileInfo(images).isDir() && !QFileInfo(images).isWritable()) return -10;
    return 0;
}

// Runs one or more statements without bound values. failureLine is used as a printf format and
// must contain exactly one %s, which receives SQLite's message. Returns -11 without a connection
// and -12 when SQLite reports an error.
int QVRDBManager::execScript(const QString& sql, const char* failureLine) {
    if (!m_db) return -11;
    char* message = nullptr;
    if (sqlite3_exec(m_db, utf8(sql).constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        g_SqlErr = sqlite3_errcode(m_db);
        QVRLog(failureLine, message ? message : "");
        sqlite3_free(message);
        return -12;
    }
    return 0;
}

// SQLite transactions started with begin do not nest, so a second doBegin before doCommit or
// doRollBack fails with -12.
int QVRDBManager::doBegin() {
    return execScript("begin;", "sqlite3_exec BEGIN_SQL error...%s");
}
int QVRDBManager::doCommit() {
    return execScript("commit;", "sqlite3_exec COMMIT_SQL error...%s");
}
int QVRDBManager::doRollBack() {
    return execScript("rollback;", "sqlite3_exec ROLLBACK_SQL error...%s");
}

// Does the same as execScript but puts the SQL text in the log as well. Nothing is bound, so
// values must already be part of the text.
int QVRDBManager::exeSQL(const QString& sql) {
    if (!m_db) return -11;
    char* message = nullptr;
    if (sqlite3_exec(m_db, utf8(sql).constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        g_SqlErr = sqlite3_errcode(m_db);
        QVRLog("sqlite3_exec sql[%s] error...%s", utf8(sql).constData(), message ? message : "");
        sqlite3_free(message);
        return -12;
    }
    return 0;
}

// Recomputes the stored counts from the data. clearDB runs it before deleting by RefCount, and
// updateObjects runs it after writing receipts.
int QVRDBManager::updateMasterRefCount() {
    QVRDebugScope scope("-[QVRDBManager updateMasterRefCount]");
    return execScript(SQLFormater::createUpdateRefcountSQLStatement(),
                      "sqlite3_exec update master DB refcount error...%s");
}

// A category's count is the receipts using it as Category plus those using it as Subcategory: 3
// and 2 give 5. A receipt naming the same category in both fields counts twice.
int QVRDBManager::updateCategoryRefCount() {
    return execScript(
        "UPDATE CATEGORY SET REFCOUNT = (SELECT COUNT (1) FROM RECEIPT R1 WHERE R1.CATEGORY = "
        "CATEGORY.ID) +  (SELECT COUNT (1) FROM RECEIPT R2 WHERE R2.SUBCATEGORY = CATEGORY.ID);",
        "update category refcount error, error...%s");
}

// Runs the master script on each call, but adds presets only to a database that exeDDL has just
// created. The language comes from the source database when migrating and from the current setting
// otherwise.
int QVRDBManager::initMasterDB(bool forMigration, const QString& sourcePath) {
    QVRDebugScope scope("-[QVRDBManager initMasterDB:dbPath:]");
    const QString master = SQLFormater::createMasterTableSQLStatement();
    if (master.isEmpty()) {
        QVRLog("%s createMasterTableSQLStatement failed.", "-[QVRDBManager initMasterDB:dbPath:]");
        return -13;
    }
    if (int s = execScript(master, "sqlite3_exec create master DB error...%s")) return s;
    if (!bNewDB) return 0;
    const int language = forMigration ? getMigrationLanguageType(sourcePath) : getLanguageType();
    const QString receiptPresets = SQLFormater::createPreSetQvRCategory(language);
    const QString expensePresets = SQLFormater::createPreSetQBCategory(language);
    if (receiptPresets.isEmpty() || expensePresets.isEmpty()) {
        QVRLog("%s createPreSetQBCategory failed.", "-[QVRDBManager initMasterDB:dbPath:]");
        return -13;
    }
    if (int s = execScript(receiptPresets, "sqlite3_exec create master DB error...%s")) return s;
    if (int s = execScript(expensePresets, "sqlite3_exec create master DB error...%s")) return s;
    // For a migration the preset tables are enough; the Category table is not filled from them
    // here.
    if (forMigration) return 0;
    const auto presets = getEntity("QvRCategory", BoundSql{"LanguageType = ?", {language}}, std::nullopt);
    if (!presets) return 0;
    for (const auto& row : *presets) {
        auto category = makeEntity("Category");
        if (!category) {
            QVRLog("%s alloc error.", "-[QVRDBManager initMasterDB:dbPath:]");
            return -1;
        }
        // The ID is copied along with ParentCategory, so the links between parent and child
        // categories still hold in the Category table.
        for (const char* key : {"ID", "Sequence", "ParentCategory", "Value"})
            category->setValue(key, row->value(key));
        category->setValue("RefCount", qint64(0));
        if (updateObject(*category) != 0) {
            QVRLog("%s update DB error.", "-[QVRDBManager initMasterDB:dbPath:]");
            return -12;
        }
    }
    return 0;
}

int QVRDBManager::updateMasterDBFromLocalstring() {
    QVRDebugScope scope("-[QVRDBManager updateMasterDBFromLocalstring]");
    const QList<BoundSql> statements = SQLFormater::updateMasterTableSQLStatement();
    if (statements.isEmpty()) {
        QVRLog("%s updateMasterTableSQLStatement failed.", "-[QVRDBManager updateMasterDBFromLocalstring]");
        return -13;
    }
    // No transaction is opened here, so statements that ran before a failing one keep their effect
    // when open() calls this. Each statement is finalized at the end of its pass.
    for (const BoundSql& sql : statements) {
        Statement st;
        if (!prepare(m_db, sql, st) || sqlite3_step(st.stmt) != SQLITE_DONE) {
            g_SqlErr = m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
            QVRLog("sqlite3_exec update master DB error...%s", m_db ? sqlite3_errmsg(m_db) : "");
            return -12;
        }
    }
    return 0;
}

// Finds the lowest free numbered name among the rows that match the condition. With "Box01" and
// "Box03" taken, "Box" gives "Box02". Numbers have at least two digits, so 7 becomes "07" and 123
// stays "123". If 1 to 999 are all taken there is no result, which the callers below turn into
// -65.
std::optional<QString> QVRDBManager::getNameByEntity(const QString& entity, const QString& defaultName,
                                                     const std::optional<BoundSql>& condition,
                                                     Qt::CaseSensitivity cs) {
    QVRDebugScope scope("-[QVRDBManager getNameByEntity:defalutName:condition:searchOption:]");
    const QString field =
        entity == QLatin1String("Category") ? QStringLiteral("Value") : QStringLiteral("Name");
    const auto rows = getEntity(entity, condition, std::nullopt);
    QStringList taken;
    if (rows)
        for (const auto& r : *rows)
            taken << r->value(field).toString();
    // With no matching rows nothing can clash, so the first number is free.
    if (taken.isEmpty()) return defaultName + QStringLiteral("01");
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = defaultName + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        if (!std::any_of(taken.begin(), taken.end(),
                         [&](const QString& t) { return t.compare(candidate, cs) == 0; }))
            return candidate;
    }
    return std::nullopt;
}

// Builds a name of the form "Cash(1)" that no row matching the condition uses, comparing with the
// given case sensitivity. If "Cash" and "Cash(1)" exist, the result is "Cash(2)".
QString QVRDBManager::getNameByEntityForChangeLang(const QString& entity, const QString& defaultName,
                                                   const std::optional<BoundSql>& condition,
                                                   Qt::CaseSensitivity cs) {
    QVRDebugScope scope("-[QVRDBManager getNameByEntityForChangeLang:defalutName:condition:searchOption:]");
    const bool payment = entity == QLatin1String("PaymentMethod");
    const QString field = payment ? QStringLiteral("Value") : QStringLiteral("Name");
    const int longest = payment ? 40 : 255;
    const auto rows = getEntity(entity, condition, std::nullopt);
    QStringList taken;
    if (rows)
        for (const auto& r : *rows)
            taken << r->value(field).toString();
    if (taken.isEmpty()) return defaultName + QStringLiteral("(1)");
    qint64 counter = 0;
    while (true) {
        const QString next = QString::number(counter + 1);
        QString suffix;
        // The 2 stands for the brackets. A payment method name of 36 characters leaves room for
        // two digits: 36 + 2 + 2 is 40, while the number 100 would make 41, so a piece of a UUID
        // is used instead.
        if (defaultName.size() + next.size() + 2 <= longest) {
            counter += 1;
            suffix = next;
        } else {
            suffix = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            const qsizetype room = std::max<qsizetype>(0, longest - defaultName.size() - 2);
            if (suffix.size() > room) suffix = suffix.left(room);
        }
        // The two-argument arg() fills both places in one pass, so a "%2" inside the default name
        // is not taken for a placeholder.
        const QString candidate = QStringLiteral("%1(%2)").arg(defaultName, suffix);
        if (!std::any_of(taken.begin(), taken.end(),
                         [&](const QString& t) { return t.compare(candidate, cs) == 0; }))
            return candidate;
    }
}

// Renames user rows that bear the localized name of a built-in entry, and notes each old and new
// name in m_uniqueData. All renames share one transaction, so a failed update takes back the
// earlier ones in the database.
int QVRDBManager::updateUniqueMasterData() {
    QVRDebugScope scope("-[QVRDBManager updateUniqueMasterData]");
    m_uniqueData.clear();
    if (int s = doBegin()) {
        doRollBack();
        return s;
    }
    const std::pair<const char*, const char*> pairs[] = {{"IDS_NAME_ALL_RECEIPTS", "Inbox"},
                                                         {"IDS_NAME_MYINBOX", "Inbox"},
                                                         {"IDS_NAME_NO_FILTER", "Filter"},
                                                         {"IDS_NAME_UNCHECKED", "Filter"},
                                                         {"IDS_PAYMENT_METHOD_CARD", "PaymentMethod"},
                                                         {"IDS_PAYMENT_METHOD_CASH", "PaymentMethod"}};
    for (const auto& [key, entity] : pairs) {
        const QString text = QVRgetLocalString(key);
        const QString e = QString::fromLatin1(entity);
        BoundSql exact, prefix;
        QString field = QStringLiteral("Name");
        if (e == QLatin1String("Inbox")) {
            // Two conditions are built per entry: exact finds a clashing row, and prefix collects
            // the names starting with the same text, from which the free number is chosen.
            // IsPreset = 0 keeps the built-in rows out of both.
            exact = {"upper(Name) = upper(?) and IsPreset = ?", {text, 0}};
            prefix = {"upper(Name) like upper(? || '%') and IsPreset = ?", {text, 0}};
        } else if (e == QLatin1String("Filter")) {
            exact = {"upper(Name) = upper(?) and FilterType = ? and IsPreset = ?", {text, 0, 0}};
            prefix = {"upper(Name) like upper(? || '%') and FilterType = ? and IsPreset = ?", {text, 0, 0}};
        } else {
            field = QStringLiteral("Value");
            // Payment methods are compared exactly as written, without upper(), and keep their
            // text in Value, not in Name.
            exact = {"Value = ? and IsPreset = ?", {text, 0}};
            prefix = {"Value like ? || '%' and IsPreset = ?", {text, 0}};
        }
        const auto rows = getEntity(e, exact, std::nullopt);
        // No clash means nothing to rename, so the entry is left out of m_uniqueData.
        if (!rows || rows->isEmpty()) continue;
        const QString newName = getNameByEntityForChangeLang(e, text, prefix, Qt::CaseInsensitive);
        m_uniqueData.append({{"EntityName", e}, {"OldName", text}, {"NewName", newName}});
        rows->first()->setValue(field, newName);
        if (int s = updateObject(*rows->first())) {
            doRollBack();
            return s;
        }
    }
    return doCommit();
}

// Only fills the record; writing it is left to the caller. The numbers are not reserved, so a
// second call before the first record is stored gives the same InboxID, Sequence and name.
int QVRDBManager::createReceiptInbox(EntityBase& inbox) {
    if (int s = dbStatus()) return s;
    inbox.setValue("InboxID", getIdSequence("Inbox", "InboxID"));
    inbox.setValue("Sequence", getIdSequence("Inbox", "Sequence"));
    const QString name = QVRgetLocalString("IDS_INBOX_DEFAULT_NAME");
    // Only inboxes outside the trash block a name, so the name of a trashed inbox can be given
    // again.
    const auto free = getNameByEntity(
        "Inbox", name, BoundSql{"Name like ? || '%' and InTrashBox = ?", {name, 0}}, Qt::CaseInsensitive);
    if (!free) return -65;
    inbox.setValue("Name", *free);
    inbox.setValue("InTrashBox", qint64(0));
    inbox.setValue("IsPreset", qint64(0));
    return 0;
}

// Prepares a user filter without storing it. The name is settled first, so when none is free the
// record comes back untouched with -65. Filters marked for deletion do not block a name.
int QVRDBManager::createReceiptFilter(EntityBase& filter) {
    if (int s = dbStatus()) return s;
    const QString name = QVRgetLocalString("IDS_FILTER_DEFAULT_NAME");
    const auto free = getNameByEntity(
        "Filter", name, BoundSql{"Name like ? || '%' and FilterType = ? and DeleteTarget = ?", {name, 0, 0}},
        Qt::CaseInsensitive);
    if (!free) return -65;
    filter.setValue("Name", *free);
    filter.setValue("Sequence", getIdSequence("Filter", "Sequence"));
    filter.setValue("FilterID", getIdSequence("Filter", "FilterID"));
    for (const char* key : {"FilterType", "DeleteTarget", "IsPreset"})
        filter.setValue(key, qint64(0));
    return 0;
}

// Reads one record's attributes from consecutive columns, starting at column and leaving it just
// past the last one read. The SELECT must therefore list its columns in the order of
// attributeKeys(), as nothing is matched by name.
bool QVRDBManager::fillFromRow(EntityBase& record, void* rawStmt, int& column) const {
    auto* stmt = static_cast<sqlite3_stmt*>(rawStmt);
    for (const QString& key : record.attributeKeys()) {
        const QVariant v = columnValue(stmt, column++);
        // NULL and blob columns leave the record's present value alone, but the column counter has
        // already moved on, so later attributes stay aligned.
        if (v.isValid()) record.setValue(key, v);
    }
    return true;
}

BoundSql QVRDBManager::createPK(const EntityClass& cls, qint64 id) {
    // A column name cannot be bound as a parameter, so the key goes into the text and only the id
    // is bound.
    return {QStringLiteral(" %1  = ?").arg(cls.pk), {id}};
}

// Returns null for id -1, for an entity that is unknown or has no primary key, and for an id
// without a row. A read error also gives null, so the caller cannot tell it from a missing row.
std::shared_ptr<EntityBase> QVRDBManager::getEntity(const QString& entity, qint64 id) {
    QVRDebugScope scope("-[QVRDBManager getEntity:byId:]");
    const EntityClass* cls = entityClass(entity);
    if (id == -1 || !cls || cls->pk.isEmpty()) return nullptr;
    const BoundSql sql = SQLFormater::createSelectSql(entity, createPK(*cls, id), std::nullopt);
    if (sql.isEmpty()) {
        QVRLog("%s select sql create failed", "-[QVRDBManager getEntity:byId:]");
        return nullptr;
    }
    Statement st;
    if (!prepare(m_db, sql, st) || sqlite3_step(st.stmt) != SQLITE_ROW) return nullptr;
    std::shared_ptr<EntityBase> record = makeEntity(entity);
    int column = 0;
    fillFromRow(*record, st.stmt, column);
    return record;
}

// Takes the connection as a parameter so that records can be read from a database other than m_db.
// A null connection reads as an empty list.
std::optional<EntityList> QVRDBManager::getEntity(const QString& entity,
                                                  const std::optional<BoundSql>& condition,
                                                  const std::optional<QString>& sort, sqlite3* db) {
    QVRDebugScope scope("-[QVRDBManager getEntity:condition:sort:db:]");
    if (entity.isEmpty()) {
        QVRLog("%s param err.", "-[QVRDBManager getEntity:condition:sort:db:]");
        return std::nullopt;
    }
    const BoundSql sql = SQLFormater::createSelectSql(entity, condition, sort);
    if (sql.isEmpty()) {
        QVRLog("%s select sql create failed", "-[QVRDBManager getEntity:condition:sort:db:]");
        return std::nullopt;
    }
    EntityList list;
    Statement st;
    // A table the file lacks reads as empty; a damaged file is a failure, never a short list.
    if (!prepare(db, sql, st)) return damaged(db) ? std::nullopt : std::optional<EntityList>(list);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        std::shared_ptr<EntityBase> record = makeEntity(entity);
        int column = 0;
        fillFromRow(*record, st.stmt, column);
        list.append(record);
    }
    // The loop also ends on errors. Rows gathered before one are dropped, so a caller never takes
    // part of a table for the whole.
    if (rc != SQLITE_DONE) {
        g_SqlErr = sqlite3_errcode(db);
        QVRLog("%s read error...%s", "-[QVRDBManager getEntity:condition:sort:db:]", sqlite3_errmsg(db));
        return std::nullopt;
    }
    return list;
}

std::optional<EntityList> QVRDBManager::getEntity(const QString& entity,
                                                  const std::optional<BoundSql>& condition,
                                                  const std::optional<QString>& sort) {
    return getEntity(entity, condition, sort, m_db);
}

// Leaves out images marked by removeObject, so they vanish from a receipt before deleteUnusedImage
// removes the rows and files.
std::optional<EntityList> QVRDBManager::createImageArrayById(qint64 receiptId, sqlite3* db) {
    return getEntity("Image", BoundSql{" ReceiptID = ? And DeleteTarget = 0", {receiptId}},
                     QStringLiteral(" PageNumber asc"), db);
}

// Loads receipts with their linked records from one joined query. The sort text goes into the SQL
// as it is, so it must come from code and not from user input.
std::optional<QList<std::shared_ptr<Receipt>>>
QVRDBManager::getReceiptDatas(const std::optional<BoundSql>& condition, const std::optional<QString>& sort,
                              int offset, int limit, sqlite3* db) {
    QVRDebugScope scope("-[QVRDBManager getReceiptDatasByCondition:sort:offset:limit:db:]");
    BoundSql sql{SQLFormater::createMainSql(), {}};
    if (condition) {
        sql.text += QStringLiteral(" Where ");
        sql += *condition;
    }
    if (sort) sql.text += QStringLiteral(" order by %1").arg(*sort);
    // A value of -1 for either number turns paging off. SQLite reads "limit ?, ?" as offset, then
    // count, so 40 and 20 give rows 41 to 60. These arguments are added after those of the
    // condition, because binding follows the order of the question marks.
    if (offset != -1 && limit != -1) {
        sql.text += QStringLiteral(" limit ?, ?");
        sql.args << offset << limit;
    }
    sql.text += QStringLiteral(" ;");
    QList<std::shared_ptr<Receipt>> list;
    Statement st;
    if (!prepare(db, sql, st))
        return damaged(db) ? std::nullopt : std::optional<QList<std::shared_ptr<Receipt>>>(list);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        auto receipt = std::make_shared<Receipt>();
        int column = 0;
        fillFromRow(*receipt, st.stmt, column);
        // One running column counter serves the receipt and then the eight linked records. This
        // list must keep the order in which createMainSql selects them, or values would land in
        // the wrong record.
        for (auto* linked :
             {&receipt->EntityInbox, &receipt->EntityVendor, &receipt->EntityCategory,
              &receipt->EntitySubcategory, &receipt->EntityPaymentMethod, &receipt->EntityCardType,
              &receipt->EntityCardNumber, &receipt->EntityCurrencySign})
            fillFromRow(**linked, st.stmt, column);
        // Images are attached only when reading from another database. For m_db the list stays as
        // the Receipt was constructed, and createImageArrayById can fetch the images when needed.
        if (db != m_db) {
            const auto images = createImageArrayById(receipt->value("ReceiptID").toLongLong(), db);
            if (!images) return std::nullopt;
            receipt->EntityImage = *images;
        }
        list.append(receipt);
    }
    if (rc != SQLITE_DONE) return std::nullopt;
    return list;
}

// Returns -1 for failure, so that it can be told from a real count of 0.
qint64 QVRDBManager::getRecordCount(const QString& entity, const std::optional<BoundSql>& condition) {
    const auto sql = SQLFormater::createCountSql(entity, condition);
    if (!sql) {
        QVRLog("%s error, please checking...", "-[QVRDBManager getRecordCount:condition:]");
        return -1;
    }
    Statement st;
    if (!prepare(m_db, *sql, st)) {
        QVRLog("select count %s error, please checking...", utf8(entity).constData());
        return -1;
    }
    if (sqlite3_step(st.stmt) != SQLITE_ROW) return -1;
    return sqlite3_column_int64(st.stmt, 0);
}

// Gives the highest stored value plus one: 1, 2 and 7 lead to 8. Gaps are not filled, but if the
// row with 7 is deleted, the next number is 3. Returns -1 for unknown names or a failed query.
qint64 QVRDBManager::getIdSequence(const QString& table, const QString& column,
                                   const std::optional<BoundSql>& condition) {
    QVRDebugScope scope("-[QVRDBManager getIdSequence:byColumn:condition:]");
    // Table and column are names of this code's own classes, never outside text.
    if (table.isEmpty() || column.isEmpty() || !entityClass(table) ||
        !(entityClass(table)->keys.contains(column))) {
        QVRLog("%s err param.", "-[QVRDBManager getIdSequence:byColumn:condition:]");
        return -1;
    }
    BoundSql sql{QStringLiteral("select max(%1) from %2 ").arg(column, table), {}};
    if (condition) {
        sql.text += QStringLiteral(" where ");
        sql += *condition;
    }
    sql.text += QStringLiteral(" ;");
    Statement st;
    if (!prepare(m_db, sql, st) || sqlite3_step(st.stmt) != SQLITE_ROW) return -1;
    // On an empty table max() is NULL, which SQLite reads as 0, so numbering starts at 1.
    return sqlite3_column_int64(st.stmt, 0) + 1;
}

// Runs a statement that should return no rows; anything but SQLITE_DONE counts as failure. A
// delete that matches nothing still succeeds with 0.
int QVRDBManager::stepWrite(const BoundSql& sql, const char* what, const QString& entity) {
    Statement st;
    if (!prepare(m_db, sql, st) || sqlite3_step(st.stmt) != SQLITE_DONE) {
        g_SqlErr = m_db ? sqlite3_errcode(m_db) : SQLITE_MISUSE;
        QVRLog("%s %s error, please checking...", what, utf8(entity).constData());
        QVRLog("SQL:%s,errcode = %d", utf8(sql.text).constData(), g_SqlErr.load());
        return -12;
    }
    return 0;
}

// Replaces whatever primary key the record holds with the next free one, except for HideMaster,
// which keeps its values. To store a record under its own key, call insertOrReplaceObject
// directly.
int QVRDBManager::insertObject(EntityBase& record) {
    QVRDebugScope scope("-[QVRDBManager insertObject:]");
    if (record.className() != QLatin1String("HideMaster"))
        record.setValue(record.pk(), getIdSequence(record.className(), record.pk()));
    return insertOrReplaceObject(record);
}

int QVRDBManager::insertOrReplaceObject(EntityBase& record) {
    QVRDebugScope scope("-[QVRDBManager insertOrReplaceObject:]");
    if (!m_db) return -11;
    if (record.className() == QLatin1String("Receipt"))
        for (const char* key :
             {"CardNumber", "CardType", "CurrencySign", "PaymentMethod", "Vendor", "Category", "Subcategory"})
            if (!record.value(key).isValid()) record.setValue(key, qint64(0));
    const auto sql = SQLFormater::createInsertSql(record);
    if (!sql) {
        QVRLog("insert %s error, please checking...", utf8(record.className()).constData());
        return -13;
    }
    return stepWrite(*sql, "insert", record.className());
}

// Stops at the first failure; records written before it stay written unless the caller has opened
// a transaction.
int QVRDBManager::updateObjects(const EntityList& records) {
    for (const auto& r : records)
        if (int s = updateObject(*r)) return s;
    // The counts are recomputed once for the whole list, not per receipt. Only the last record's
    // class is looked at, so a list should hold a single kind of record.
    if (!records.isEmpty() && records.last()->className() == QLatin1String("Receipt"))
        return updateMasterRefCount();
    return 0;
}

// Finds a row by the value of one column or inserts the record if there is none. When a row is
// found, the record is filled from it, so the caller gets the stored id either way, and isInsert
// tells the two cases apart.
int QVRDBManager::insertObject(EntityBase& record, const QString& checkColumn, bool* isInsert) {
    QVRDebugScope scope("-[QVRDBManager insertObject:checkColumn:isInsert:]");
    if (isInsert) *isInsert = false;
    const QVariant v = record.value(checkColumn);
    // checkColumn becomes part of the SQL text below, so it must be one of the record's own
    // attributes.
    if (!record.attributeKeys().contains(checkColumn)) return -2;
    BoundSql condition{QStringLiteral(" %1").arg(checkColumn), {}};
    const bool blank = !v.isValid() || (v.typeId() == QMetaType::QString && isEmptyString(v.toString()));
    if (blank) {
        // In SQL "= NULL" matches nothing, so a blank value needs its own form of condition.
        condition.text += QStringLiteral(" is NULL");
    } else {
        condition.text += QStringLiteral(" = ?");
        condition.args << (v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
    }
    if (!blank && record.className() == QLatin1String("Category")) {
        const QVariant parent = record.value("ParentCategory");
        // The same category name may occur under different parents, so the parent joins the
        // condition. Sequence is numbered within that parent: with 1 to 4 there, the new category
        // gets 5.
        if (parent.isValid()) {
            const BoundSql parentCondition{QStringLiteral(" ParentCategory = ?"), {parent}};
            record.setValue("Sequence", getIdSequence("Category", "Sequence", parentCondition));
            condition.text += QStringLiteral(" and");
            condition += parentCondition;
        } else {
            record.setValue("Sequence", qint64(0));
        }
    }
    const BoundSql sql = SQLFormater::createSelectSql(record.className(), condition, std::nullopt);
    if (sql.isEmpty()) {
        QVRLog("%s select sql create failed", "-[QVRDBManager insertObject:checkColumn:isInsert:]");
        return -2;
    }
    Statement st;
    if (!prepare(m_db, sql, st)) return -12;
    if (sqlite3_step(st.stmt) == SQLITE_ROW) {
        int column = 0;
        fillFromRow(record, st.stmt, column);
        return 0;
    }
    // A row added this way is never a preset and starts with one use, so it does not look unused
    // to deleteUnusedOtherRecords before the counts are next recomputed. Classes without these
    // attributes are left alone.
    if (record.attributeKeys().contains("IsPreset")) record.setValue("IsPreset", qint64(0));
    if (record.attributeKeys().contains("RefCount")) record.setValue("RefCount", qint64(1));
    if (int s = insertObject(record)) return s;
    if (isInsert) *isInsert = true;
    return 0;
}

// Deletes the record's own row at once. A receipt's images are only marked here; their rows and
// files remain until deleteUnusedImage runs.
int QVRDBManager::removeObject(EntityBase& record) {
    QVRDebugScope scope("-[QVRDBManager removeObject:]");
    if (record.className() == QLatin1String("Receipt")) {
        const auto images =
            getEntity("Image", BoundSql{" ReceiptID = ?", {record.value("ReceiptID")}}, std::nullopt);
        if (images)
            for (const auto& image : *images) {
                image->setValue("DeleteTarget", qint64(1));
                updateObject(*image);
            }
    }
    if (record.pk().isEmpty()) return -2;
    return removeObjects(record.className(),
                         BoundSql{QStringLiteral(" %1 = ?").arg(record.pk()), {record.value(record.pk())}});
}

// Deletes all rows that meet the condition in a single statement and returns 0 even if there were
// none. The clean-up methods and removeObject both end here.
int QVRDBManager::removeObjects(const QString& entity, const std::optional<BoundSql>& condition) {
    const auto sql = SQLFormater::createDeleteSql(entity, condition);
    if (!sql) {
        QVRLog("removeObject %s error, please checking...", utf8(entity).constData());
        return -2;
    }
    return stepWrite(*sql, "delete", entity);
}

} // namespace qv::convert::receipt
