/*
 * Keeps the texts of contents in a SQLite database, finds the contents that hold given search
 * forms, completes word prefixes, and hands file name, receipt and card learning on to other
 * objects. The constructor opens the database in a fixed order: base tables, word table, text
 * index, and last a read-only connection. Writes run on db_ under mutex_, changing a text, its
 * index row and its words in one transaction so that they agree. getContentIdList searches on
 * readDb_ under readMutex_: the index narrows the rows, then the whole text decides.
 * m_initSuccess, wordsReady_ and textIndexReady_ record how far opening came, and the methods
 * leave out what is not ready.
 */
#include "AIController.h"

#include "DBContentHandle.h"
#include "LanguageCodes.h"
#include "NoticeFiles.h"
#include "NotificationController.h"
#include "Personalize/FileNameProposer.h"
#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace qv::reg {

QString AIController::databasePath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) +
           QStringLiteral("/Assistant/QVAssistant.sqlite");
}

// The instance is built on the first call, which also opens the database and may migrate it or
// rebuild its index, so that call can take long. C++ makes other threads wait until it is done.
AIController& AIController::shared() {
    static AIController instance;
    return instance;
}

namespace {

// Both limits count UTF-16 units, as QString::size does. A lone letter is dropped, while one
// character beyond the basic plane takes two units and passes the lower limit.
constexpr int kMinWordChars = 2;
constexpr int kMaxWordChars = 64;

// The words of a text: runs of letters and digits, keyed by their lower-case form, each with the
// form it first appears in.
QMap<QString, QString> wordsOf(const QString& text) {
    // For "Invoice 7, INVOICE no" the result is "invoice" with the form "Invoice" and "no" with
    // "no": "7" is too short, and the second spelling of a key is ignored. A start of -1 means
    // that no run is open.
    QMap<QString, QString> words;
    qsizetype start = -1;
    auto take = [&](qsizetype end) {
        if (start < 0) return;
        const QString form = text.mid(start, end - start);
        // Reset before the length test, so that a run turned down for its length does not stay
        // open and swallow the next one.
        start = -1;
        if (form.size() < kMinWordChars || form.size() > kMaxWordChars) return;
        const QString key = form.toLower();
        if (!words.contains(key)) words.insert(key, form);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Combining marks and both halves of a surrogate pair count as part of a word. Otherwise a
        // decomposed accent or a character beyond the basic plane would cut the word in two.
        const bool inWord = c.isLetterOrNumber() || c.isMark() || c.isSurrogate();
        if (inWord && start < 0) start = i;
        if (!inWord) take(i);
    }
    // A run that reaches the end of the text has no separator after it to close it.
    take(text.size());
    return words;
}

// Expects an extended result code. The low byte is the primary code that picks the case; only
// SQLITE_IOERR looks at the whole code, to tell reading from writing. SQLITE_IOERR_READ is 266,
// and 266 & 0xff is 10, SQLITE_IOERR; being a read code it gives readFailed, where another I/O
// code such as a failed sync gives writeFailed.
UpdateError::Kind kindOfSqliteError(int code) {
    using K = UpdateError::Kind;
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
        return K::fileNotExist;
    case SQLITE_MISUSE:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
        return K::parameter;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return K::corrupt;
    case SQLITE_IOERR:
        return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ ? K::readFailed : K::writeFailed;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return K::writeFailed;
    case SQLITE_FULL:
        return K::overDisk;
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_CONSTRAINT:
        return K::schema;
    case SQLITE_INTERRUPT:
    case SQLITE_ABORT:
        return K::interrupted;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return K::busy;
    default:
        return K::unknown;
    }
}

// The error text stays on the connection, so a caller that wants it must read sqlite3_errmsg
// before it runs anything else there.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Needs a statement that stands on a row. The byte count is passed along, so a text with a zero
// character in it is read whole, and a NULL column gives an empty string.
QString columnText(sqlite3_stmt* st, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                             sqlite3_column_bytes(st, column));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local array is gone
// when this returns, before the statement is stepped. A bound value stays through sqlite3_reset
// until it is bound again.
bool bindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// The learning texts' index: their case-folded text in runs of three characters, so that a search for a
// part of a word looks up the rows that hold it instead of reading every text. Its row numbers are those
// of LearningText.
// It keeps which rows hold a run, not where: a lookup finds the rows that hold every run of the form,
// and each is then tested whole.
constexpr const char* kTextIndexSql = "CREATE VIRTUAL TABLE LearningTextIndex USING fts5(text, tokenize = "
                                      "'trigram case_sensitive 1', detail = none)";
// The rows a text index is rebuilt with between progress lines in the log.
constexpr int kIndexProgressRows = 10000;

// What the index holds of a text, and of a searched form: the folding a case-insensitive match
// compares.
QString foldedForIndex(const QString& text) {
    // Stored texts and searched forms must both pass through here. The tokenizer is case
    // sensitive, so a change of folding on one side alone would make lookups miss rows.
    return text.toCaseFolded();
}

// A form the index can look up: three characters or more once folded (shorter runs are not in it).
bool indexable(const QString& form) {
    // Counted in code points, as the tokenizer counts characters, not in UTF-16 units: "vat" can
    // be looked up and "kg" cannot.
    return foldedForIndex(form).toUcs4().size() >= 3;
}

// The index's query for a form: every three-character run of it, each literal.
QString lookupOf(const QString& form) {
    // "total" becomes "tot" AND "ota" AND "tal". The form cannot be asked for as one string: that
    // would be a phrase of several tokens, which FTS5 refuses with detail = none. The query can
    // therefore name a row that has the three runs in different places, which is why the caller
    // tests the text again. The form must have passed indexable, or the query is empty.
    const QList<uint> characters = foldedForIndex(form).toUcs4();
    QStringList runs;
    for (qsizetype i = 0; i + 3 <= characters.size(); ++i) {
        QString run = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData() + i), 3);
        // Inside a quoted FTS5 string a quote is written twice. The quotes around the run keep
        // characters such as * or - from being read as query operators.
        run.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        run = QLatin1Char('"') + run + QLatin1Char('"');
        // Repeated runs add nothing to the condition: "aaaa" yields "aaa" once.
        if (!runs.contains(run)) runs << run;
    }
    return runs.join(QStringLiteral(" AND "));
}

// Every group must be met, and one form is enough to meet a group. With the groups {"cafe",
// "café"} and {"bill"}, "Café bill" matches and "Café menu" does not. This is the test that
// decides a search, whether or not the index narrowed the rows first.
bool textHoldsForms(const QString& text, const std::vector<QStringList>& conversions) {
    for (const QStringList& group : conversions) {
        bool any = false;
        for (const QString& form : group)
            any = any || (!form.isEmpty() && text.contains(form, Qt::CaseInsensitive));
        // A group without forms, or with empty ones only, ends here, so it makes the whole search
        // match nothing.
        if (!any) return false;
    }
    // Without this a search with no groups would match every text.
    return !conversions.empty();
}

// Run at each opening, hence IF NOT EXISTS. The TEXT primary key leaves LearningText its implicit
// rowid, which the text index uses as its own row number; WITHOUT ROWID here would break that
// link.
constexpr const char* kTablesSql =
    "CREATE TABLE IF NOT EXISTS LearningText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, "
    "languageCode INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS MetaInfoText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, "
    "languageCode INTEGER NOT NULL);";
// Made by the migration to version 1: without IF NOT EXISTS, a table of that name that is not ours
// fails the migration instead of being taken for it.
constexpr const char* kWordTableSql =
    "CREATE TABLE Word(contentId TEXT NOT NULL, source INTEGER NOT NULL, key TEXT NOT NULL, "
    "form TEXT NOT NULL, PRIMARY KEY(contentId, source, key)) WITHOUT ROWID;"
    "CREATE INDEX WordByKey ON Word(key, contentId);";

} // namespace

// An early return skips the setting of m_initSuccess, which the text methods check before they
// touch the database. The later steps may fail singly: without the word table there are no
// candidate words, without the text index searches read every text, and without readDb_ they run
// on db_.
AIController::AIController() {
    const QString path = databasePath();
    if (!QDir().mkpath(QFileInfo(path).path())) return;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, and it carries the message; it is
        // null only when memory ran out. The destructor closes it.
        QVLOG_ERROR("assistant database %s: %s", qUtf8Printable(path),
                    db_ ? sqlite3_errmsg(db_) : "no memory");
        return;
    }
    // A statement that meets another connection's lock retries for up to 200 milliseconds before
    // it fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 200);
    // Opening is lazy: a first statement shows whether the file is a database.
    sqlite3_stmt* st = nullptr;
    // Stays -1 if the query below fails. A new file reports 0, so a negative value means that the
    // file could not be read as a database.
    int version = -1;
    // Both must be read before kTablesSql runs: afterwards LearningText exists in any case, and an
    // old database could no longer be told from a new one.
    bool hasTexts = false, hasWords = false;
    // In write-ahead mode a reader on one connection and a writer on another do not block each
    // other, which the separate reading connection relies on.
    if (exec(db_, "PRAGMA journal_mode=WAL") &&
        sqlite3_prepare_v2(
            db_,
            "SELECT (SELECT user_version FROM pragma_user_version), EXISTS(SELECT 1 FROM "
            "sqlite_master WHERE type = 'table' AND name = 'LearningText'), EXISTS(SELECT 1 FROM "
            "sqlite_master WHERE type = 'table' AND name = 'Word')",
            -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        version = sqlite3_column_int(st, 0);
        hasTexts = sqlite3_column_int(st, 1) != 0;
        hasWords = sqlite3_column_int(st, 2) != 0;
    }
    sqlite3_finalize(st);
    char* error = nullptr;
    // With a negative version the tables are not attempted and error stays null, so the log line
    // takes the connection's own message instead.
    if (version < 0 || sqlite3_exec(db_, kTablesSql, nullptr, nullptr, &error) != SQLITE_OK) {
        QVLOG_ERROR("assistant database %s: %s", qUtf8Printable(path), error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        return;
    }
    // Set before the migration, so texts are still stored and searched when the word table cannot
    // be made. The larger of the two versions is passed on so that a database of a newer engine
    // that lacks only its Word table keeps its higher number.
    m_initSuccess = true;
    // A database of this or a newer engine is used as it is; one without its word index gets it.
    wordsReady_ =
        (version >= kSchemaVersion && hasWords) || migrate(!hasTexts, std::max(version, kSchemaVersion));
    // Comes after the base tables, which the index is compared with and built from. The reading
    // connection follows last, since a read-only open cannot create the file.
    textIndexReady_ = openTextIndex();
    if (sqlite3_open_v2(path.toUtf8().constData(), &readDb_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX,
                        nullptr) == SQLITE_OK)
        sqlite3_busy_timeout(readDb_, 200);
    else {
        QVLOG_ERROR("assistant database %s: no reading connection: %s", qUtf8Printable(path),
                    readDb_ ? sqlite3_errmsg(readDb_) : "no memory");
        // The handle of a failed open still has to be closed, and closing a null one does nothing.
        // The null readDb_ then tells getContentIdList to use db_ and mutex_.
        sqlite3_close(readDb_);
        readDb_ = nullptr;
    }
}

bool AIController::openTextIndex() {
    // The index is current when it is of this engine's form and holds as many rows as the texts, up to
    // the same last row: a text written without it (by an engine before it, or a tool) changes one of
    // the two.
    sqlite3_stmt* st = nullptr;
    bool current = false;
    // The table's stored CREATE statement is compared with kTextIndexSql as text, so an edit to
    // that constant, such as another tokenizer option, makes the next opening rebuild the index.
    if (sqlite3_prepare_v2(
            db_,
            "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE name = 'LearningTextIndex' AND sql = ?1), "
            "(SELECT count(*) FROM LearningText), (SELECT ifnull(max(rowid), 0) FROM LearningText)",
            -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, kTextIndexSql, -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 0) {
        // Taken out before the statement is finalized, after which its columns can no longer be
        // read.
        const qint64 rows = sqlite3_column_int64(st, 1), last = sqlite3_column_int64(st, 2);
        sqlite3_finalize(st);
        st = nullptr;
        // A statement of its own, because preparing one that names LearningTextIndex fails when
        // the table does not exist. With 40 texts up to row 52, the index must also hold 40 rows
        // up to row 52; an index with 39 is rebuilt.
        current = sqlite3_prepare_v2(db_, "SELECT count(*), ifnull(max(rowid), 0) FROM LearningTextIndex", -1,
                                     &st, nullptr) == SQLITE_OK &&
                  sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) == rows &&
                  sqlite3_column_int64(st, 1) == last;
    }
    sqlite3_finalize(st);
    return current || buildTextIndex();
}

// Drops, creates and fills the index in one transaction, so no connection sees it half filled and
// a failure brings back what was there. Returns whether the index may be used; on false the
// searches and writes go on without it.
bool AIController::buildTextIndex() {
    // The total serves only the log lines. If counting fails it stays 0 and the build goes on.
    sqlite3_stmt* count = nullptr;
    qint64 total = 0;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM LearningText", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        total = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    QVLOG_NOTICE("search assistant database: building the text index of %lld texts",
                 static_cast<long long>(total));
    // BEGIN IMMEDIATE takes the write lock at once, so the texts cannot change between being read
    // and being indexed. With an SQLite that has no FTS5 the chain ends at the CREATE statement.
    bool ok = exec(db_, "BEGIN IMMEDIATE") && exec(db_, "DROP TABLE IF EXISTS LearningTextIndex") &&
              exec(db_, kTextIndexSql);
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db_, "SELECT rowid, text FROM LearningText", -1, &read, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "INSERT INTO LearningTextIndex(rowid, text) VALUES(?1, ?2)", -1, &write,
                            nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    qint64 done = 0;
    while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        // The index row gets the row number of its text. This is what lets a search go from a hit
        // back to LearningText.
        ok = sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0)) == SQLITE_OK &&
             bindText(write, 2, foldedForIndex(columnText(read, 1))) && sqlite3_step(write) == SQLITE_DONE;
        // A stepped statement must be reset before new values can be bound for the next text.
        sqlite3_reset(write);
        if (++done % kIndexProgressRows == 0)
            QVLOG_NOTICE("search assistant database: text index, %lld of %lld texts",
                         static_cast<long long>(done), static_cast<long long>(total));
    }
    // The loop also ends on a read error, with rc neither a row nor done. Without this test an
    // index missing the rest of the texts would be committed.
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    ok = ok && exec(db_, "COMMIT");
    if (ok) {
        QVLOG_NOTICE("search assistant database: text index built");
        return true;
    }
    // Without the index the searches read every text, as before it: nothing is lost.
    QVLOG_ERROR("search assistant database: the text index could not be built: %s", sqlite3_errmsg(db_));
    // The message is logged before this, because ROLLBACK replaces the connection's last error.
    // Autocommit is already on when BEGIN failed or SQLite rolled back by itself, and then there
    // is nothing to undo.
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return false;
}

// Has to run while the text's row still exists, because the index row is found through the rowid
// of that contentId. After a delete or replace the old number is lost and its index row would stay
// behind. With the index off it returns true, so the callers' chains go on.
bool AIController::unindexLearningText(const QString& contentId) {
    return !textIndexReady_ ||
           runOnContents("DELETE FROM LearningTextIndex WHERE rowid IN (SELECT rowid FROM LearningText "
                         "WHERE contentId = ?1)",
                         contentId);
}

// Counterpart of unindexLearningText, run after the text is written. It reads the row back instead
// of taking the text from the caller, since the rowid is known only then. An index row with the
// same number must already be gone, or the insert fails.
bool AIController::indexLearningText(const QString& contentId) {
    if (!textIndexReady_) return true;
    sqlite3_stmt* read = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "SELECT rowid, text FROM LearningText WHERE contentId = ?1", -1, &read,
                                 nullptr) == SQLITE_OK &&
              bindText(read, 1, contentId);
    int rc = ok ? sqlite3_step(read) : SQLITE_ERROR;
    if (rc == SQLITE_ROW) {
        sqlite3_stmt* write = nullptr;
        ok = sqlite3_prepare_v2(db_, "INSERT INTO LearningTextIndex(rowid, text) VALUES(?1, ?2)", -1, &write,
                                nullptr) == SQLITE_OK &&
             sqlite3_bind_int64(write, 1, sqlite3_column_int64(read, 0)) == SQLITE_OK &&
             bindText(write, 2, foldedForIndex(columnText(read, 1))) && sqlite3_step(write) == SQLITE_DONE;
        sqlite3_finalize(write);
    } else {
        // A contentId without a text is no failure: there is simply nothing to index.
        ok = ok && rc == SQLITE_DONE;
    }
    sqlite3_finalize(read);
    return ok;
}

// Returns, in rising order and without repeats, the rows that may match. No value means that the
// index cannot narrow the search and every text must be read; an empty list means that nothing can
// match. If one group's forms are found in rows 3, 7 and 9 and another's in 7 and 12, the result
// is row 7.
std::optional<std::vector<qint64>>
AIController::indexedCandidates(sqlite3* db, const std::vector<QStringList>& conversions) {
    if (!textIndexReady_) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid FROM LearningTextIndex WHERE LearningTextIndex MATCH ?1", -1,
                           &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    // Has no value until the first group is looked up. That group sets the list and later ones can
    // only shorten it.
    std::optional<std::vector<qint64>> out;
    bool failed = false;
    for (const QStringList& group : conversions) {
        // An empty form matches nothing; a group of only short forms cannot be looked up.
        bool lookedUp = true;
        for (const QString& form : group)
            lookedUp = lookedUp && (form.isEmpty() || indexable(form));
        // One short form is enough to leave the whole group out. For {"vat", "kg"} the rows with
        // "kg" are unknown, and narrowing by "vat" alone would lose them. The group still counts,
        // because the caller tests each text against all groups.
        if (!lookedUp) continue;
        std::vector<qint64> rows;
        for (const QString& form : group) {
            if (form.isEmpty()) continue;
            // rc starts as SQLITE_ROW only to enter the loop. If binding fails, the loop is
            // skipped and the form counts as failed below.
            int rc = bindText(st, 1, lookupOf(form)) ? SQLITE_ROW : SQLITE_ERROR;
            while (rc == SQLITE_ROW && (rc = sqlite3_step(st)) == SQLITE_ROW)
                rows.push_back(sqlite3_column_int64(st, 0));
            // Needed before the next form is bound, as SQLite refuses to bind to a statement that
            // is still running.
            sqlite3_reset(st);
            failed = failed || rc != SQLITE_DONE;
        }
        // Two forms of a group can hit the same row, and set_intersection needs sorted input.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        if (out) {
            std::vector<qint64> both;
            std::set_intersection(out->begin(), out->end(), rows.begin(), rows.end(),
                                  std::back_inserter(both));
            out = std::move(both);
        } else {
            out = std::move(rows);
        }
    }
    sqlite3_finalize(st);
    // After a failure the rows found may be too few, so none are returned and the caller reads
    // every text instead.
    if (failed) {
        QVLOG_ERROR("SearchAssistant text index: %s", sqlite3_errmsg(db));
        return std::nullopt;
    }
    return out;
}

// Creates the Word table, fills it from both text tables unless the database is fresh, and sets
// the version, all in one transaction: a later opening finds either the finished table or none.
// MetaInfoText can be read here even in an old database, because the constructor has created the
// missing base tables already.
bool AIController::migrate(bool fresh, int toVersion) {
    if (!fresh) QVLOG_NOTICE("search assistant database: migration to version %d", kSchemaVersion);
    bool ok = exec(db_, "BEGIN IMMEDIATE") && exec(db_, kWordTableSql);
    // The words of every text learned so far.
    for (int source = 0; ok && source < 2 && !fresh; ++source) {
        // Source 0 stands for LearningText and 1 for MetaInfoText. storeLearningText and
        // copyLearningText use the same numbers, and they are stored in the rows, so they cannot
        // be changed on one side.
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db_,
                                source == 0 ? "SELECT contentId, text FROM LearningText"
                                            : "SELECT contentId, text FROM MetaInfoText",
                                -1, &st, nullptr) == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
            ok = replaceWords(columnText(st, 0), source, columnText(st, 1));
        ok = ok && rc == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    ok = ok && exec(db_, QByteArray("PRAGMA user_version = " + QByteArray::number(toVersion)).constData());
    ok = ok && exec(db_, "COMMIT");
    if (ok) return true;
    // Code and message are saved first, since the ROLLBACK below replaces both. The extended code
    // is needed for kindOfSqliteError to tell read from write failures.
    const int code = sqlite3_extended_errcode(db_);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    const QByteArray log = QStringLiteral("Search assistant database migration to version %1 failed.\n"
                                          "Database: %2\nSQLite error %3: %4\n")
                               .arg(kSchemaVersion)
                               .arg(databasePath())
                               .arg(code)
                               .arg(message)
                               .toUtf8();
    migrationFailed(UpdateError{kindOfSqliteError(code), writeOcrErrorLog(log)});
    return false;
}

// Several kinds share one reported type. Interrupted and busy are passed on as unknown; the exact
// kind appears only in the log line of migrationFailed.
ErrorType AIController::convertUpdateErrorToErrorType(const UpdateError& errorCode) {
    using K = UpdateError::Kind;
    switch (errorCode.kind) {
    case K::fileNotExist:
        return ErrorType::AIFileNotExistError;
    case K::parameter:
        return ErrorType::AIParameterError;
    case K::corrupt:
    case K::readFailed:
    case K::writeFailed:
    case K::schema:
        return ErrorType::AIDBError;
    case K::overDisk:
        return ErrorType::AIOverDiskError;
    case K::interrupted:
    case K::busy:
    case K::unknown:
        break;
    }
    return ErrorType::AIUnKnownError;
}

QString AIController::getLogPath(const UpdateError& errorCode) {
    return errorCode.logPath.value_or(QString());
}

// The notice is written before the message goes out, because the message carries only an action
// name and the error type and log path are in the notice. If the notice cannot be written, no
// message is sent.
void AIController::migrationFailed(const UpdateError& errorCode) {
    QVLOG_ERROR("SearchAssistant migration failed: kind %d, log %s", int(errorCode.kind),
                qUtf8Printable(getLogPath(errorCode)));
    const QVariantMap notice{
        {QStringLiteral("AssistantDB_Migration_Error"),
         QVariantMap{{QStringLiteral("ErrorType"), qint64(convertUpdateErrorToErrorType(errorCode))},
                     {QStringLiteral("logPath"), getLogPath(errorCode)}}}};
    if (!writeNoticeErrorPlist(notice)) return;
    NotificationController::sendMessage(
        {QString::fromLatin1(qv::xpc::QVXPC_PROCESS_DAZU)},
        {{QStringLiteral("ACTION"), QStringLiteral("ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR")}});
}

// Deletes the words of one content and source and inserts those of the new text; an empty text
// therefore just clears them. It opens no transaction: migrate and storeLearningText call it
// inside theirs, so a failure halfway is undone there. wordsOf yields a key once, which the
// table's primary key requires.
bool AIController::replaceWords(const QString& contentId, int source, const QString& text) {
    sqlite3_stmt* del = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "DELETE FROM Word WHERE contentId = ?1 AND source = ?2", -1, &del,
                                 nullptr) == SQLITE_OK &&
              bindText(del, 1, contentId) && sqlite3_bind_int(del, 2, source) == SQLITE_OK &&
              sqlite3_step(del) == SQLITE_DONE;
    sqlite3_finalize(del);
    if (!ok) return false;
    sqlite3_stmt* ins = nullptr;
    ok = sqlite3_prepare_v2(db_, "INSERT INTO Word(contentId, source, key, form) VALUES(?1, ?2, ?3, ?4)", -1,
                            &ins, nullptr) == SQLITE_OK &&
         bindText(ins, 1, contentId) && sqlite3_bind_int(ins, 2, source) == SQLITE_OK;
    // The content and source are bound once above and survive sqlite3_reset, so the loop binds
    // only the key and the form.
    const QMap<QString, QString> words = wordsOf(text);
    for (auto it = words.cbegin(); ok && it != words.cend(); ++it) {
        ok = bindText(ins, 3, it.key()) && bindText(ins, 4, it.value()) && sqlite3_step(ins) == SQLITE_DONE;
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    return ok;
}

// db_ may be a handle from a failed open, which has to be closed as well.
AIController::~AIController() {
    if (readDb_) sqlite3_close(readDb_);
    if (db_) sqlite3_close(db_);
}

// The shared write path of the add, update and import methods; the caller holds mutex_ and has
// checked m_initSuccess. Without replace, a contentId that is already stored fails on the primary
// key, and the rollback leaves the old text as it was. With replace, a missing one is simply
// added. metaInfo selects the other table, which has words but no text index. The operation name
// is used only in the log.
bool AIController::storeLearningText(const char* operation, const std::optional<QString>& contentID,
                                     const std::optional<QString>& text, int64_t languageCode, bool replace,
                                     bool metaInfo) {
    if (!contentID || contentID->isEmpty()) return false;
    // Table names cannot be bound as parameters, so the statement is put together from fixed
    // pieces and only the values are bound.
    const QByteArray statement = QByteArray(replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ") +
                                 (metaInfo ? "MetaInfoText" : "LearningText") +
                                 "(contentId, text, languageCode) VALUES(?1, ?2, ?3)";
    // The text and its words together, or neither.
    bool ok = exec(db_, "BEGIN IMMEDIATE") && (metaInfo || !replace || unindexLearningText(*contentID));
    sqlite3_stmt* st = nullptr;
    // A missing text is stored as an empty string, because the column does not accept NULL. The
    // index row has already been removed at this point: INSERT OR REPLACE deletes the old row and
    // gives the new one another rowid.
    ok = ok && sqlite3_prepare_v2(db_, statement.constData(), -1, &st, nullptr) == SQLITE_OK &&
         bindText(st, 1, *contentID) && bindText(st, 2, text.value_or(QString())) &&
         sqlite3_bind_int64(st, 3, languageCode) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    ok = ok && (metaInfo || indexLearningText(*contentID));
    ok = ok && (!wordsReady_ || replaceWords(*contentID, metaInfo ? 1 : 0, text.value_or(QString())));
    ok = ok && exec(db_, "COMMIT");
    if (!ok) {
        QVLOG_ERROR("SearchAssistant %s exception:%s", operation, sqlite3_errmsg(db_));
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    }
    return ok;
}

// A second add for the same contentID keeps the stored text. The caller is not told; the failure
// is only logged.
void AIController::addLearningText(const std::optional<QString>& contentID,
                                   const std::optional<QString>& text, int64_t languageCode) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.addLearningText begin");
    if (m_initSuccess) storeLearningText("AddLearningText", contentID, text, languageCode, false);
    QVLOG_INFO("AIController.addLearningText end");
}

// Also stores a text for a contentID that has none yet, so no add has to come first.
void AIController::updateLearningText(const std::optional<QString>& contentID,
                                      const std::optional<QString>& text, int64_t languageCode) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.updateLearningText begin");
    if (m_initSuccess) storeLearningText("UpdateLearningText", contentID, text, languageCode, true);
    QVLOG_INFO("AIController.updateLearningText end");
}

// Runs one statement that returns no rows: a row counts as failure, while a DELETE that finds
// nothing succeeds. The second value is bound only if the statement has a second parameter,
// because binding past the last one is an error.
bool AIController::runOnContents(const char* sql, const QString& first, const QString& second) {
    sqlite3_stmt* st = nullptr;
    const QByteArray a = first.toUtf8(), b = second.toUtf8();
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    if (ok && sqlite3_bind_parameter_count(st) > 1)
        ok = sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

void AIController::removeLearningText(const std::optional<QString>& contentID) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.removeLearningText begin");
    if (m_initSuccess && contentID) {
        // The index row goes first, while the text's row can still supply its number. Removing an
        // id that was never stored succeeds and changes nothing.
        const bool ok =
            exec(db_, "BEGIN IMMEDIATE") && unindexLearningText(*contentID) &&
            runOnContents("DELETE FROM LearningText WHERE contentId = ?1", *contentID) &&
            runOnContents("DELETE FROM MetaInfoText WHERE contentId = ?1", *contentID) &&
            (!wordsReady_ || runOnContents("DELETE FROM Word WHERE contentId = ?1", *contentID)) &&
            exec(db_, "COMMIT");
        if (!ok) {
            QVLOG_ERROR("SearchAssistant RemoveLearningText exception:%s", sqlite3_errmsg(db_));
            if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        }
    }
    QVLOG_INFO("AIController.removeLearningText end");
}

// Tries a plain insert first and replaces when it fails for whatever reason, so a repeated id
// leaves an error line in the log even though its text is then stored. One lock covers both
// attempts, so no other write on this object comes between them.
void AIController::addLearningTextForAIOCR(const std::optional<QString>& contentID,
                                           const std::optional<QString>& text, int64_t languageCode) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.addLearningText begin");
    if (m_initSuccess && !storeLearningText("AddLearningText", contentID, text, languageCode, false))
        storeLearningText("UpdateLearningText", contentID, text, languageCode, true);
    QVLOG_INFO("AIController.addLearningText end");
}

// Copies text, meta text and words from one content to another. A text that the source lacks
// leaves the destination's own text, index row and words in place.
void AIController::copyLearningText(const QString& srcContentId, const QString& dstContentId) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.copyLearningText begin");
    // sqlite3_changes must directly follow the LearningText insert: 0 means the source had no
    // text, so the destination kept its index row and indexing it again would collide. With the
    // index off, a SELECT that yields no row, since both ids are bound as text, holds the place of
    // the delete. The destination's old words are deleted before the copies come in, because equal
    // keys would break the primary key.
    if (m_initSuccess) {
        // One transaction: the copy gets both texts or neither.
        const bool ok =
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
            // The destination's text leaves the index only when the source's replaces it.
            runOnContents(textIndexReady_ ? "DELETE FROM LearningTextIndex WHERE rowid IN (SELECT rowid FROM "
                                            "LearningText WHERE contentId = ?2) AND EXISTS(SELECT 1 FROM "
                                            "LearningText WHERE contentId = ?1)"
                                          : "SELECT 1 WHERE ?1 IS NULL AND ?2 IS NULL",
                          srcContentId, dstContentId) &&
            runOnContents("INSERT OR REPLACE INTO LearningText(contentId, text, languageCode) "
                          "SELECT ?2, text, languageCode FROM LearningText WHERE contentId = ?1",
                          srcContentId, dstContentId) &&
            (!sqlite3_changes(db_) || indexLearningText(dstContentId)) &&
            runOnContents("INSERT OR REPLACE INTO MetaInfoText(contentId, text, languageCode) "
                          "SELECT ?2, text, languageCode FROM MetaInfoText WHERE contentId = ?1",
                          srcContentId, dstContentId) &&
            (!wordsReady_ ||
             // The destination's words of each text the source has go with that text.
             (runOnContents("DELETE FROM Word WHERE contentId = ?2 AND ((source = 0 AND EXISTS(SELECT 1 FROM "
                            "LearningText WHERE contentId = ?1)) OR (source = 1 AND EXISTS(SELECT 1 FROM "
                            "MetaInfoText WHERE contentId = ?1)))",
                            srcContentId, dstContentId) &&
              runOnContents("INSERT INTO Word(contentId, source, key, form) "
                            "SELECT ?2, source, key, form FROM Word WHERE contentId = ?1",
                            srcContentId, dstContentId))) &&
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            QVLOG_ERROR("SearchAssistant copyLearningText exception:%s", sqlite3_errmsg(db_));
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    QVLOG_INFO("AIController.copyLearningText end");
}

// Works through FileNameProposer alone, without mutex_ or the database. A failure reaches the log
// but not the caller.
void AIController::mergeFolders(const QList<std::pair<QString, QString>>& folderIds) {
    QVLOG_INFO("AIController.mergeFolders begin");
    QList<Personalize::FileNameProposer::FolderPair> pairs;
    for (const auto& [from, to] : folderIds)
        pairs.push_back({from, to});
    if (const auto done = Personalize::FileNameProposer::mergeFolders(pairs); !done)
        QVLOG_ERROR("FileNameProposer mergeFolders exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(done.error())));
    QVLOG_INFO("AIController.mergeFolders end");
}

void AIController::removeFolders(const QStringList& folderIds) {
    QVLOG_INFO("AIController.removeFolders begin");
    if (const auto done = Personalize::FileNameProposer::removeFolders(folderIds); !done)
        QVLOG_ERROR("FileNameProposer removeFolders exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(done.error())));
    QVLOG_INFO("AIController.removeFolders end");
}

// No value means that the database is not open, reading failed or the search was cancelled; an
// empty list means that no text matched. The cancel function is called with the lock held, so it
// must not start another search on this object.
std::optional<QStringList> AIController::getContentIdList(const std::vector<QStringList>& conversions,
                                                          const std::function<bool()>& cancelled) {
    // On the reading connection: a search never waits for a write, nor a write for a search.
    std::unique_lock lock(readDb_ ? readMutex_ : mutex_);
    sqlite3* const db = readDb_ ? readDb_ : db_;
    QVLOG_INFO("AIController.getContentIdList begin");
    std::optional<QStringList> out;
    if (m_initSuccess) {
        // The index names the rows that may match; each is then tested as every text is without it,
        // so the answer is the same either way, in the texts' order. One reading transaction: the
        // index and the texts are read as of one moment.
        const bool snapshot = db == readDb_ && exec(db, "BEGIN");
        // A plain BEGIN fixes its view at the first read, which is normally this lookup, so the
        // row numbers found here still fit the texts read below. On db_ no transaction is opened,
        // because mutex_ already keeps this object's writes out.
        const auto candidates = indexedCandidates(db, conversions);
        sqlite3_stmt* st = nullptr;
        const char* sql = candidates ? "SELECT contentId, text FROM LearningText WHERE rowid = ?1"
                                     : "SELECT contentId, text FROM LearningText";
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            QStringList ids;
            int rc = SQLITE_DONE;
            // The cancel is looked at every few hundred texts.
            qint64 read = 0;
            bool stopped = false;
            // Needs st to stand on a row. cancelled is asked after texts 256, 512 and so on, so a
            // search over 200 texts runs through without asking; once stopped, it is not asked
            // again.
            const auto take = [&] {
                if (textHoldsForms(columnText(st, 1), conversions)) ids << columnText(st, 0);
                stopped = stopped || (++read % 256 == 0 && cancelled && cancelled());
            };
            if (candidates) {
                // SQLITE_DONE for a candidate means that no text has that number. It is skipped,
                // and only a real error ends the loop.
                for (size_t i = 0;
                     i < candidates->size() && !stopped && (rc == SQLITE_DONE || rc == SQLITE_ROW); ++i) {
                    sqlite3_bind_int64(st, 1, (*candidates)[i]);
                    if ((rc = sqlite3_step(st)) == SQLITE_ROW) take();
                    sqlite3_reset(st);
                }
                // A last candidate that was found leaves rc at SQLITE_ROW, which would look like a
                // failure to the test below.
                if (rc == SQLITE_ROW) rc = SQLITE_DONE;
            } else {
                while (!stopped && (rc = sqlite3_step(st)) == SQLITE_ROW)
                    take();
                if (stopped) rc = SQLITE_DONE;
            }
            // The ids found so far are dropped, so a caller cannot take a partial list for the
            // full answer. The statement and the snapshot are ended here because the normal way
            // out is skipped.
            if (stopped) {
                QVLOG_INFO("AIController.getContentIdList cancelled");
                sqlite3_finalize(st);
                if (snapshot) exec(db, "COMMIT");
                return std::nullopt;
            }
            // A read error partway through also yields no list instead of a shortened one.
            if (rc == SQLITE_DONE) out = ids;
        }
        if (!out) QVLOG_ERROR("SearchAssistant getContentIdList exception:%s", sqlite3_errmsg(db));
        sqlite3_finalize(st);
        // Ends the snapshot. An open reading transaction would keep the write-ahead log from being
        // folded back completely into the database.
        if (snapshot) exec(db, "COMMIT");
    }
    QVLOG_INFO("AIController.getContentIdList end");
    return out;
}

// Completes a prefix with stored words, those in the most contents first. For the prefix "In" and
// the keywords {"Index"}, with "invoice" in 12 contents and "index" in 5, the result is "invoice"
// with 12. A word found in both texts of a content counts once for it. The result is empty when
// the word table is not ready.
QList<QVariantMap> AIController::getCandidateWords(const QString& targetKeyword, const QStringList& keywords,
                                                   int64_t maxNumberOfCandidateWords) {
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.getCandidateWords begin");
    QList<QVariantMap> candidates;
    // The keys are stored in lower case by wordsOf, so the prefix and the keywords are lowered the
    // same way before they are compared.
    const QString prefix = targetKeyword.toLower();
    if (m_initSuccess && wordsReady_ && !prefix.isEmpty() && maxNumberOfCandidateWords > 0) {
        QStringList left;
        for (const QString& k : keywords)
            left << k.toLower();
        // Keys from the prefix up to the prefix followed by the last code point: the index's range.
        sqlite3_stmt* st = nullptr;
        bool ok = sqlite3_prepare_v2(
                      db_,
                      // Each word as most contents write it; of equally common forms, the one with the
                      // fewest capitals.
                      "SELECT key, (SELECT form FROM Word AS f WHERE f.key = w.key GROUP BY form "
                      "ORDER BY count(*) DESC, form DESC LIMIT 1), count(DISTINCT contentId) AS n "
                      "FROM Word AS w WHERE key >= ?1 AND key < ?2 GROUP BY key ORDER BY n DESC, key",
                      -1, &st, nullptr) == SQLITE_OK &&
                  bindText(st, 1, prefix) && bindText(st, 2, prefix + QString::fromUcs4(U"\U0010FFFF"));
        int rc = SQLITE_DONE;
        // The size is tested before the next step, so a full list ends the loop with rc still at
        // SQLITE_ROW; the check below accepts that as success. Words skipped as keywords do not
        // count towards the limit.
        while (ok && candidates.size() < maxNumberOfCandidateWords && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (left.contains(columnText(st, 0))) continue;
            candidates << QVariantMap{
                {QString::fromLatin1(CandidateKey::word), columnText(st, 1)},
                {QString::fromLatin1(CandidateKey::count), qint64(sqlite3_column_int64(st, 2))}};
        }
        if (!ok || (rc != SQLITE_ROW && rc != SQLITE_DONE)) {
            QVLOG_ERROR("SearchAssistant GetCandidateWords exception:%s", sqlite3_errmsg(db_));
            // After an error nothing is returned, not the words read so far.
            candidates.clear();
        }
        sqlite3_finalize(st);
    }
    QVLOG_INFO("AIController.getCandidateWords end");
    return candidates;
}

std::optional<QString> AIController::generateSummary(const QString&, const QString&, int64_t) {
    QVLOG_INFO("AIController.generateSummary begin");
    QVLOG_INFO("AIController.generateSummary end");
    return std::nullopt;
}

void AIController::prepareForExportLearningText() {
    QVLOG_INFO("AIController.prepareForExportLearningText");
}

void AIController::finishExportLearningText() {
    QVLOG_INFO("AIController.finishExportLearningText");
}

// Yields the two entries that importLearningText reads back. Meta text is not part of it, and
// words need not be, since storing a text makes them anew. An unknown id and a failed read both
// give no value.
std::optional<QVariantMap> AIController::exportLearningText(const QString& contentId) {
    std::lock_guard lock(mutex_);
    if (!m_initSuccess || contentId.isEmpty()) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    const QByteArray id = contentId.toUtf8();
    std::optional<QVariantMap> out;
    if (sqlite3_prepare_v2(db_, "SELECT text, languageCode FROM LearningText WHERE contentId = ?1", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        out =
            QVariantMap{{"Text", QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                                   sqlite3_column_bytes(st, 0))},
                        {"LanguageCode", qint64(sqlite3_column_int64(st, 1))}};
    }
    sqlite3_finalize(st);
    return out;
}

void AIController::importLearningText(const QString& contentId, const QVariantMap& contentInfo) {
    const QVariant text = contentInfo.value(QStringLiteral("Text"));
    // Only a value that is a string already is taken. A number or a missing entry stops the
    // import, so it cannot replace a stored text with an empty one.
    if (text.typeId() != QMetaType::QString) {
        QVLOG_WARN("AIController.importLearningText: no text for %s", qUtf8Printable(contentId));
        return;
    }
    // A missing or unusable language becomes 0 and the text is stored all the same. An existing
    // text for the content is replaced.
    const QVariant language = contentInfo.value(QStringLiteral("LanguageCode"));
    std::lock_guard lock(mutex_);
    if (m_initSuccess)
        storeLearningText("ImportLearningText", contentId, text.toString(),
                          language.canConvert<qlonglong>() ? language.toLongLong() : 0, true);
}

// Builds a proposer for the folder on each call and uses neither mutex_ nor the database. No value
// means failure, so a count of 0 is still a result.
std::optional<int64_t> AIController::analyzeFileNames(const QString& folderId,
                                                      const Personalize::DocumentInfo& document) {
    QVLOG_INFO("AIController.analyzeFileNames begin");
    std::optional<int64_t> count;
    Personalize::FileNameProposer proposer(folderId);
    const auto learned = proposer.analyzeFileName(document);
    if (learned) {
        count = *learned;
        QVLOG_INFO("AIController.analyzeFileNames result: %lld", static_cast<long long>(*learned));
    } else {
        QVLOG_ERROR("FileNameProposer analyzeFileNames exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(learned.error())));
    }
    QVLOG_INFO("AIController.analyzeFileNames end");
    return count;
}

// No value means that proposing failed, which differs from an empty list of names.
std::optional<QStringList> AIController::getProposedFileNames(const QString& folderId,
                                                              const Personalize::DocumentInfo& docInfo) {
    QVLOG_INFO("AIController.getProposedFileNames begin");
    std::optional<QStringList> names;
    Personalize::FileNameProposer proposer(folderId);
    const auto proposed = proposer.getProposedFileNames(docInfo);
    if (proposed)
        names = *proposed;
    else
        QVLOG_ERROR("FileNameProposer getProposedFileNames exception:%s",
                    qUtf8Printable(Personalize::FileNameProposer::describe(proposed.error())));
    QVLOG_INFO("AIController.getProposedFileNames end");
    return names;
}

// This and the three methods after it hand their work to m_suggestion. They take no lock and do
// not look at m_initSuccess, so they are not held back when the database failed to open.
bool AIController::updateReceiptMetaInfo(const std::shared_ptr<crh::Receipt>& receiptBefore,
                                         const std::shared_ptr<crh::Receipt>& receiptAfter,
                                         int32_t countryId) {
    QVLOG_INFO("AIController.updateReceiptMetaInfo begin");
    const bool learned = m_suggestion.UpdateReceiptMetaInfo(receiptBefore, receiptAfter, countryId);
    QVLOG_INFO("AIController.updateReceiptMetaInfo end");
    return learned;
}

bool AIController::addCardModifiedInfo(const std::shared_ptr<crh::BusinessCard>& cardBefore,
                                       const std::shared_ptr<crh::BusinessCard>& cardAfter, int32_t) {
    // The library learns card corrections without the region.
    QVLOG_INFO("AIController.addCardModifiedInfo begin");
    const bool learned = m_suggestion.AddCardModifiedInfo(cardBefore, cardAfter);
    QVLOG_INFO("AIController.addCardModifiedInfo end");
    return learned;
}

std::shared_ptr<crh::Receipt>
AIController::getSuggestedReceiptInfo(const std::shared_ptr<crh::Receipt>& receiptIn, int32_t countryId) {
    QVLOG_INFO("AIController.getSuggestedReceiptInfo begin");
    auto suggested = m_suggestion.GetSuggestedReceiptInfo(receiptIn, countryId);
    QVLOG_INFO("AIController.getSuggestedReceiptInfo end");
    return suggested;
}

std::shared_ptr<crh::BusinessCard>
AIController::getSuggestedCardInfo(const std::shared_ptr<crh::BusinessCard>& cardIn, int32_t) {
    // The library suggests from the card alone.
    QVLOG_INFO("AIController.getSuggestedCardInfo begin");
    auto suggested = m_suggestion.GetSuggestedCardInfo(cardIn);
    QVLOG_INFO("AIController.getSuggestedCardInfo end");
    return suggested;
}

// A language code of 0 ends the call before the lock, with nothing stored or logged;
// addLearningText has no such rule. Meta text takes part in getCandidateWords but not in
// getContentIdList, which reads LearningText only.
void AIController::addMetaInfoText(const std::optional<QString>& contentId,
                                   const std::optional<QString>& text, int64_t languageCode) {
    if (languageCode == 0) return;
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.addMetaInfoText begin");
    if (m_initSuccess) storeLearningText("AddMetaInfoText", contentId, text, languageCode, false, true);
    QVLOG_INFO("AIController.addMetaInfoText end");
}

// Replaces the meta text or adds a missing one. With a code of 0 the stored text stays as it is.
void AIController::updateMetaInfoText(const std::optional<QString>& contentId,
                                      const std::optional<QString>& text, int64_t languageCode) {
    if (languageCode == 0) return;
    std::lock_guard lock(mutex_);
    QVLOG_INFO("AIController.updateMetaInfoText begin");
    if (m_initSuccess) storeLearningText("UpdateMetaInfoText", contentId, text, languageCode, true, true);
    QVLOG_INFO("AIController.updateMetaInfoText end");
}

namespace {
// Declared ahead because the two functions below call it before its definition. Both unnamed
// namespaces in this file are the same one, so this is the function defined further down.
void addOrUpdateMetaInfo(int64_t contentType, const QString& objID, bool bAdd);
}

void updateMetaInfo(int64_t contentType, const QString& objID) {
    addOrUpdateMetaInfo(contentType, objID, false);
}

// Takes a content id, unlike updateMetaInfo and the lower-case function, which take an object id.
// If no object belongs to the content, nothing happens.
void AddOrUpdateMetaInfo(int64_t contentType, const QString& contentID, bool bAdd) {
    if (const auto objID = DBContentHandle::getObjIDByContentID(contentID))
        addOrUpdateMetaInfo(contentType, *objID, bAdd);
}

namespace {
void addOrUpdateMetaInfo(int64_t contentType, const QString& objID, bool bAdd) {
    // Types outside 1 to 4 are ignored before any lookup is made.
    if (contentType < 1 || contentType > 4) return;
    const DBContentHandle::MetaInfoText info = DBContentHandle::getMetaInfo(objID);
    // If the language, the text or the content id is missing, nothing is written, and an earlier
    // meta text stays.
    if (!info.ocrLanguage || info.ocrLanguage->isEmpty() || !info.text || !info.contentId) return;
    // Takes the digits up to the first other character: "12-3" gives 12, while a value that starts
    // with a letter gives an empty string and so the code 0.
    const QString digits = info.ocrLanguage->section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0);
    const int64_t ocrCode = digits.toLongLong();
    // 9999 is tested first, so it means the local language for receipts (type 3) too; only other
    // codes go through the receipt or the general conversion.
    const int64_t languageCode = ocrCode == 9999    ? getAILangCodeFromLocalLanguage()
                                 : contentType == 3 ? convertReceiptOCRCodeToAILangCode(ocrCode)
                                                    : convertOCRCodeToAILangCode(ocrCode);
    if (bAdd)
        AIController::shared().addMetaInfoText(info.contentId, info.text, languageCode);
    else
        AIController::shared().updateMetaInfoText(info.contentId, info.text, languageCode);
}
} // namespace

} // namespace qv::reg
