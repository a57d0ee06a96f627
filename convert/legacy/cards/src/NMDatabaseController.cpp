// The card store controller: the checks, the lock, the layout of a store folder, the copy it is
// upgraded in, and the engine's entry with its messages and progress window.

#include "convert/legacy/cards/NMDatabaseController.h"

#include "convert/legacy/cards/NMCommon.h"
#include "convert/legacy/cards/NMMessage.h"
#include "convert/legacy/cards/NMNetDBLockController.h"
#include "convert/legacy/receipt/QVRCommon.h"

#include "QVDispatch/SerialQueue.h"
#include "qv/defaults/Defaults.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::convert::cards {

namespace {

// Both managed contexts open this file, and an upgrade deletes it in the copy before filling it
// again, so nothing may be kept here alone.
const QString kWorkFile = QStringLiteral("Nomiro_Convert.sqldb");
const QString kLockFile = QStringLiteral(".NMLock.nmlk");

QString joined(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// Handles just "~" and a leading "~/": "~/Cards" becomes the home path plus "/Cards", since mid(1)
// keeps the slash. A form such as "~name/x" comes back unchanged.
QString expandTilde(const QString& path) {
    if (path == QLatin1String("~")) return QDir::homePath();
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

// Trailing slashes go first because QFileInfo sees an empty file name, and so no suffix, in
// "/a/Cards.nmdb/". That input gives "/a/Cards"; "/a/b.c.cxdb" loses just its last suffix and
// gives "/a/b.c". The size test keeps a bare "/" intact.
QString withoutExtension(QString path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const QString ext = QFileInfo(path).suffix();
    return ext.isEmpty() ? path : path.left(path.size() - ext.size() - 1);
}

// QFileInfo::exists follows links and answers false for a link whose target is gone, so the link
// itself is tested as well. Without that, a dangling link would count as a free name.
bool taken(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Copies a file to a name that must be free; false leaves nothing at `to`.
bool copyFile(const QString& from, const QString& to) {
    // This early return also protects the remove below: once past it, whatever lies at `to` after
    // a failed copy came from this call and not from an earlier file.
    if (taken(to)) return false;
    if (QFile::copy(from, to)) return true;
    QFile::remove(to);
    return false;
}

// The first free backup name of a SQLite file: "<file>_bak", then the numbered work-file names.
std::optional<QString> backupName(const QString& folder, const QString& file) {
    const QString first = joined(folder, file + QStringLiteral("_bak"));
    // For "Nomiro1.sqldb" the candidates are "Nomiro1.sqldb_bak", then
    // "Nomiro_Convert.sqldb_bak2", "_bak3" and so on. The name is only tested, not reserved, so
    // the copy that follows checks it again.
    if (!QFileInfo(first).isFile() && !taken(first)) return first;
    for (int n = 2; n <= 10000; ++n) {
        const QString c = QStringLiteral("%1/%2_bak%3").arg(folder, kWorkFile).arg(n);
        if (!taken(c)) return c;
    }
    return std::nullopt;
}

// Returns at once; the sheet appears when the main queue reaches the block. `skip` runs if the
// sheet answers 1 and may be empty. A caller that needs the answer has to wait by its own means.
void showMessage(int number, std::function<void()> skip) {
    qv::mainQueueAsync([number, skip] {
        if (NMMessage::ShowNMErrorMessageBySheet(nullptr, number) == 1 && skip) skip();
    });
}

// Runs `sql` on the open database; a failure is logged and answered as locked by another program.
void execOnOpenDB(sqlite3* db, const QString& sql, int* code) {
    // The error text doubles as the failure sign. SQLite allocates it, so it must go back through
    // sqlite3_free. On success `code` is not written, so the caller has to set it to 0 beforehand.
    char* message = nullptr;
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (message) {
        NMNSLog("sqlite3_exec error! SQL:[%s] error:[%s]", sql.toUtf8().constData(), message);
        sqlite3_free(message);
        if (code) *code = NMLockedByOther;
    }
}

} // namespace

// ---- Construction and accessors -------------------------------------------------------------

std::unique_ptr<NMDatabaseController> NMDatabaseController::initDBwithPath(const QString& path) {
    // A blank path is the one case that gives null. The card file's name is settled here once for
    // the life of the object; no connection is opened until a query or context needs one.
    if (NMChecker::isBlank(path)) return nullptr;
    std::unique_ptr<NMDatabaseController> c(new NMDatabaseController);
    c->_strDBFullPath = path;
    c->_strSqliteDBName = storeSqliteFileName(path);
    return c;
}

// Connections and contexts are closed before the lock is released, so no other program can obtain
// the lock while this object still has the files open.
NMDatabaseController::~NMDatabaseController() {
    closeDatabase();
    _unlock();
}

// An empty optional leaves the flag as it is, so "no answer" does not clear an earlier stop.
void NMDatabaseController::setStopRunning(std::optional<bool> stop) {
    if (stop) _isStopRunning = *stop;
}

// With progress shown, the window is asked first and this thread waits for it. A stop reported
// through the cancel action has then reached the flag before it is read. Without progress the flag
// alone decides.
bool NMDatabaseController::confirmCancelOperation() {
    if (_isShowProgress) {
        NMRunOnMainAndWait(
            [] { NMProgressWindowController::sharedController()->checkIsNeedToConfirmCancelOperation(); });
    }
    return isStopRunning();
}

void NMDatabaseController::refreshProgress(const QVariantMap& info) {
    if (!_isShowProgress) return;
    NMRunOnMainAndWait([info] { NMProgressWindowController::sharedController()->refreshProgress(info); });
}

QString NMDatabaseController::generateCardId() {
    return NMgetUUID();
}

int NMDatabaseController::removeItemAtFilePath(const QString& path, bool isDir) {
    const QFileInfo info(path);
    // `isDir` states which kind the caller expects. A missing item, or one of the other kind,
    // counts as success and stays untouched: a link to a folder is removed by neither form, while
    // a dangling link is removed as a file.
    const bool present =
        isDir ? (info.isDir() && !info.isSymLink()) : (info.exists() || info.isSymLink()) && !info.isDir();
    if (!present) return 0;
    const bool removed = isDir ? QDir(path).removeRecursively() : QFile::remove(path);
    if (removed) return 0;
    NMNSLog("Remove the filePath failure! Path:[%s]", path.toUtf8().constData());
    return NMRemoveFailed;
}

// Reads four hexadecimal digits from the low 16 bits. 0x1095 gives "Mac 10.9.5" and 0x1090 gives
// "Mac 10.9". A last digit of ten or more needs %d: 0x109A must read "Mac 10.9.10", where %x would
// print "a".
QString NMDatabaseController::productOSText(int v) {
    const int a = (v >> 12) & 0xF, b = (v >> 8) & 0xF, c = (v >> 4) & 0xF, d = v & 0xF;
    if (d >= 10) return QString::asprintf("Mac %x%x.%x.%d", a, b, c, d);
    if (d >= 1) return QString::asprintf("Mac %x%x.%x.%x", a, b, c, d);
    return QString::asprintf("Mac %x%x.%x", a, b, c);
}

// ---- SQLite queries ---------------------------------------------------------------------------

int NMDatabaseController::openSqlite3DB(bool readOnly) {
    // An open connection is reused in the mode it was opened with, so `readOnly` counts only when
    // this call does the opening. Close first to change the mode.
    if (_sqlite3DB) return 0;
    const QString file = joined(_strDBFullPath, _strSqliteDBName);
    // Testing for the file first separates a missing store from one SQLite cannot open; the two
    // get different codes. Neither set of flags contains SQLITE_OPEN_CREATE, so no empty database
    // can appear here.
    if (!QFileInfo(file).isFile()) {
        NMNSLog("Database file does not exist.[%s]", file.toUtf8().constData());
        return NMNotExist;
    }
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &_sqlite3DB, flags | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        NMNSLog("Open Database failed.[%s]", file.toUtf8().constData());
        // SQLite usually hands back a handle even when opening fails, and that handle must be
        // closed. Setting the member to null lets the next call try again instead of taking it for
        // an open connection.
        sqlite3_close(_sqlite3DB);
        _sqlite3DB = nullptr;
        return NMOpenFailed;
    }
    return 0;
}

int NMDatabaseController::openSqlite3DBWithDBPath(const QString& file) {
    // An empty path also answers 0 although nothing is opened, which is why
    // executeUpdateWithDBPath refuses it before calling.
    if (_sqlite3DB || file.isEmpty()) return 0;
    if (!QFileInfo(file).isFile()) {
        NMNSLog("Database file does not exist.[%s]", file.toUtf8().constData());
        return NMNotExist;
    }
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &_sqlite3DB,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        NMNSLog("Open Database failed.[%s]", file.toUtf8().constData());
        sqlite3_close(_sqlite3DB);
        _sqlite3DB = nullptr;
        return NMOpenFailed;
    }
    return 0;
}

int NMDatabaseController::closeSqlite3DB() {
    if (_sqlite3DB) sqlite3_close_v2(_sqlite3DB);
    _sqlite3DB = nullptr;
    return 0;
}

std::optional<QList<QMap<QString, QString>>> NMDatabaseController::executeQuery(const QString& sql,
                                                                                int* code) {
    // A blank statement returns nullopt without touching `code`. Elsewhere nullopt comes with an
    // error code, while a query that finds nothing returns an empty list and code 0.
    if (NMChecker::isBlank(sql)) return std::nullopt;
    // The store's own file is only read.
    const int opened = openSqlite3DB(true);
    if (opened != 0) {
        if (code) *code = opened;
        return std::nullopt;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(_sqlite3DB, sql.toUtf8().constData(), -1, &stmt, nullptr);
    QList<QMap<QString, QString>> rows;
    if (rc == SQLITE_OK && stmt) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Rows are keyed by column name, so two columns of the same name would collapse into
            // one; the queries here name computed columns with "as". SQL NULL is stored as an
            // empty string and cannot be told from empty text.
            QMap<QString, QString> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                           text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString(""));
            }
            rows.append(row);
        }
        // SQLITE_DONE is the normal end of stepping and is turned into success; another code that
        // ends the loop is kept as the error. A statement that yields no rows also ends this way.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    } else if (rc == SQLITE_OK) {
        // SQLite reports SQLITE_OK with a null statement for text that holds only spaces or
        // comments. Without this branch such text would pass for a successful query with no rows.
        rc = SQLITE_MISUSE; // no statement in the text
    }
    // The statement is finalized before its connection closes, and finalizing null does nothing.
    // The rows are copied text and outlive both. The connection closes after success and failure
    // alike, including one that an earlier update left open.
    sqlite3_finalize(stmt);
    closeSqlite3DB();
    if (rc != SQLITE_OK) {
        NMNSLog("sqlite3_get_table error! SQL:[%s] error code:[%d]", sql.toUtf8().constData(), rc);
        if (code) *code = NMQueryFailed;
        return std::nullopt;
    }
    if (code) *code = 0;
    return rows;
}

void NMDatabaseController::executeUpdate(const QString& sql, int* code) {
    if (NMChecker::isBlank(sql)) {
        if (code) *code = NMMissingArgument;
        return;
    }
    const int opened = openSqlite3DB(false);
    if (opened != 0) {
        if (code) *code = opened;
        return;
    }
    // The connection stays open afterwards, so a run of updates shares it. The next executeQuery,
    // closeDatabase or the destructor closes it.
    execOnOpenDB(_sqlite3DB, sql, code);
}

void NMDatabaseController::executeUpdateWithDBPath(const QString& file, const QString& sql, int* code) {
    if (file.isEmpty() || NMChecker::isBlank(sql)) {
        if (code) *code = NMMissingArgument;
        return;
    }
    const int opened = openSqlite3DBWithDBPath(file);
    if (opened != 0) {
        if (code) *code = opened;
        return;
    }
    execOnOpenDB(_sqlite3DB, sql, code);
}

// ---- Layout -----------------------------------------------------------------------------------

bool NMDatabaseController::isDatabaseV53(int* code) {
    // These stores have no version table to ask, so the answer is false and `code` keeps the
    // caller's value.
    if (!isCxdbFolder(_strDBFullPath) || _strSqliteDBName == QLatin1String("Nomiro.sqldb")) return false;
    const auto rows = executeQuery(QStringLiteral("select ZDATABASE_VERSION from ZVERSION;"), code);
    if (!rows || rows->isEmpty() || (code && *code != 0)) return false;
    const int v = rows->first().value(QStringLiteral("ZDATABASE_VERSION")).toInt();
    // In the version table 2 stands for layout 53 and 1 for layout 51. A value of 3 or more is
    // reported as too new and not merely as "no", so that databaseVersion stops probing.
    if (v == 2) return true;
    if (v >= 3 && code) *code = NMTooNew;
    return false;
}

bool NMDatabaseController::isDatabaseV51(int* code) {
    if (!isCxdbFolder(_strDBFullPath) || _strSqliteDBName == QLatin1String("Nomiro.sqldb")) return false;
    const auto rows = executeQuery(QStringLiteral("select ZDATABASE_VERSION from ZVERSION;"), code);
    if (!rows || rows->isEmpty() || (code && *code != 0)) return false;
    const int v = rows->first().value(QStringLiteral("ZDATABASE_VERSION")).toInt();
    if (v == 1) return true;
    // databaseVersion asks isDatabaseV53 first, which has by then accepted 2 and refused anything
    // higher, so in that order this line is a second guard.
    if (v >= 2 && code) *code = NMTooNew;
    return false;
}

bool NMDatabaseController::isDatabaseV5(int* code) {
    QString folder = _strDBFullPath;
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    // Returns false without a query and leaves `code` alone; databaseVersion then falls through to
    // 1.
    if (QFileInfo(folder).suffix().toLower() == QLatin1String("nmdb")) return false;
    const auto rows = executeQuery(
        QStringLiteral("select ZFLAG1 as FLAG, count(Z_PK) as NUM from ZCARD group by ZFLAG1;"), code);
    if (!rows) return false;
    // A store without cards gives no groups and counts as layout 5.
    if (rows->isEmpty()) return true;
    qint64 marked = 0, all = 0;
    for (const auto& row : *rows) {
        const qint64 n = row.value(QStringLiteral("NUM")).toLongLong();
        all += n;
        if (row.value(QStringLiteral("FLAG")) == QLatin1String("1")) marked = n;
    }
    // The store is layout 5 when the whole card count carries flag 1. Groups of 5 with "1" and 2
    // with "0" give marked 5 against all 7, so false; a single group of 7 with "1" gives true.
    // Cards with a NULL flag count towards `all` as well.
    return marked == all;
}

// Probes from newest to oldest. 1 is the oldest layout but also the answer on failure, so the
// caller has to look at `code` before trusting it. A null `code` gives 1 without reading the
// store.
int NMDatabaseController::databaseVersion(int* code) {
    if (!code) return 1;
    if (isDatabaseV53(code) && *code == 0) return 53;
    if (*code == NMTooNew) return 1;
    if (isDatabaseV51(code) && *code == 0) return 51;
    if (*code == NMTooNew) return 1;
    // The two probes above leave a query error in `code` when the version table is missing. A
    // successful query here sets it back to 0, so such a store is still recognised as 5 or 1.
    if (isDatabaseV5(code) && *code == 0) return 5;
    return 1;
}

// 0 can mean an empty store or a failed query; `code` tells them apart. migrateDatabase ignores
// the number and uses the call to find out whether the card table can be read.
int NMDatabaseController::numberOfCards(int* code) {
    int c = 0;
    const auto rows = executeQuery(QStringLiteral("select count(Z_PK) as NUM from ZCARD"), &c);
    if (code) *code = c;
    if (c != 0 || !rows || rows->size() != 1) return 0;
    return rows->first().value(QStringLiteral("NUM")).toInt();
}

// ---- Lock and checks --------------------------------------------------------------------------

int NMDatabaseController::_lock() {
    NMNSLog("[SRT] NMDatabaseController:_lock.[%s]", _strDBFullPath.toUtf8().constData());
    int result = 0;
    if (!QFileInfo(_strDBFullPath).isDir()) {
        result = NMNotExist;
    } else {
        // Unlinking works even while another process holds a lock on the file, so the caller must
        // have asked NMCheckDBFileLocked first. O_EXCL then demands a new file, O_NOFOLLOW refuses
        // a link, and O_CLOEXEC keeps the descriptor, and with it the lock, out of programs
        // started later.
        const QByteArray lock = QFile::encodeName(joined(_strDBFullPath, kLockFile));
        ::unlink(lock.constData());
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
        // The umask trims the mode given to open, so fchmod sets the wide one afterwards. LOCK_NB
        // makes a held lock fail at once instead of blocking the upgrade. The descriptor is kept
        // on success because closing it would drop the lock.
        if (fd < 0 || ::fchmod(fd, 0777) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0) ::close(fd);
            result = NMLockFailed;
        } else {
            _ilockFile = fd;
        }
    }
    NMNSLog("[END] NMDatabaseController:_lock.");
    return result;
}

int NMDatabaseController::_unlock() {
    NMNSLog("[SRT] NMDatabaseController:_unlock.[%s]", _strDBFullPath.toUtf8().constData());
    // -1 means no lock is held, which makes repeated calls harmless. After a normal release the
    // lock file stays in the folder; it is deleted only when unlocking or closing failed.
    if (_ilockFile < 0) return 0;
    const bool released = ::flock(_ilockFile, LOCK_UN) == 0;
    const bool closed = ::close(_ilockFile) == 0;
    _ilockFile = -1;
    int result = 0;
    if (!released || !closed) {
        QFile::remove(joined(_strDBFullPath, kLockFile));
        result = NMUnlockFailed;
    }
    NMNSLog("[END] NMDatabaseController:_unlock.");
    return result;
}

int NMDatabaseController::checkBeforeMigrateOperation() {
    if (NMChecker::isBlank(_strDBFullPath)) return NMMissingArgument;
    // The tilde is expanded for the length test alone, so the limit applies to the full path of
    // the card file and not to its short form.
    const QString sqlite = expandTilde(joined(_strDBFullPath, _strSqliteDBName));
    if (!NMChecker::isValidPathLength(sqlite, 504)) return NMPathTooLong;
    if (!NMChecker::isPathExists(_strDBFullPath, 2)) return NMNotExist;
    const int attributes = NMcheckDBAttributes(_strDBFullPath);
    if (attributes == 1) return NMNotExist;
    if (attributes != 0) return NMLockedOrNotWritable;
    // migrateDatabase calls this again on an object that migrateDatabaseIfNeeded has already
    // checked. Returning here keeps the object from meeting its own lock in the probe below.
    if (_ilockFile >= 0) return 0;
    if (NMCheckDBFileLocked(joined(_strDBFullPath, kLockFile))) return NMLockedByOther;
    _lock();
    return 0;
}

// ---- Copy, backup and names -------------------------------------------------------------------

int NMDatabaseController::copyFolder(const QString& from, const QString& to) {
    // mkdir fails if the folder exists, so a copy is never merged into one. On a later failure the
    // partial copy is left for the caller; backupTo removes it.
    if (!QDir().mkdir(to)) return NMCopyFailed;
    const QDir source(from);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString item = it.next();
        // The copy asks before each item whether the user stopped.
        if (confirmCancelOperation()) return NMCopyStopped;
        // The link test must come first because isDir follows links. Making `target` relies on the
        // iterator giving a folder before its contents. symLinkTarget is an absolute path, so a
        // copied link points at the original target even if it was written as a relative one.
        const QFileInfo info = it.fileInfo();
        const QString target = QDir(to).filePath(source.relativeFilePath(item));
        bool ok = false;
        if (info.isSymLink())
            ok = QFile::link(info.symLinkTarget(), target);
        else if (info.isDir())
            ok = QDir().mkdir(target);
        else
            ok = copyFile(item, target);
        if (!ok) return NMCopyFailed;
    }
    return 0;
}

int NMDatabaseController::backupTo(const QString& dest) {
    if (NMChecker::isBlank(dest)) return NMMissingArgument;
    const QString source = _strDBFullPath;
    const bool same = QFileInfo(dest).absoluteFilePath() == QFileInfo(source).absoluteFilePath();
    // Recorded before anything is created, so cleanUp deletes only a destination this call made,
    // never the store itself or a folder that was there before.
    const bool existed = taken(dest);
    auto cleanUp = [&](int code) {
        if (!same && !existed) cleanFolder(dest);
        return code;
    };
    if (NMcheckDBAttributes(source) != 0) return cleanUp(NMBackupAttributes);
    const QString parent = QFileInfo(dest).absolutePath();
    if (!QFileInfo(parent).isDir() || !isWritableItem(parent)) return cleanUp(NMBackupParent);
    const QString sqlite = joined(source, _strSqliteDBName);
    qint64 need = 0;
    int error = 0;
    if (same) {
        need = getSizeWithPath(sqlite, &error);
    } else {
        need = getSizeWithPath(source, &error);
        if (error != 0) return cleanUp(NMSizeUnknown);
        const qint64 file = getSizeWithPath(sqlite, &error);
        // The copy needs the whole folder, the card file a second time and a fixed margin: a
        // folder of 10000000 with a card file of 4000000 asks for 14524288. An unreadable card
        // file size counts as 0, whereas an unreadable folder size stops the backup.
        need += 524288 + (error == 0 ? file : 0);
    }
    if (receipt::QVRcheckDiskSize(parent, need)) return cleanUp(NMDiskShort);
    if (!same) {
        if (existed) return NMCopyFailed; // never into a folder that is there already
        const int copied = copyFolder(source, dest);
        if (copied != 0) return cleanUp(copied);
    }
    // restore reads this path, so it is set only after the checks and the copy have succeeded.
    _strBackupDBPath = dest;
    return 0;
}

int NMDatabaseController::restore() {
    // Without a recorded backup there is nothing to put back, and that counts as success.
    if (NMChecker::isBlank(_strDBFullPath) || NMChecker::isBlank(_strBackupDBPath)) return 0;
    const QString parent = QFileInfo(_strDBFullPath).absolutePath();
    // The order matters: cleanFolder empties the way for the rename by deleting the store, so the
    // parent and the backup are proved usable first. The || chain stops at the first failure.
    if (!QFileInfo(parent).isDir() || !isWritableItem(parent) || !QFileInfo(_strBackupDBPath).isDir() ||
        NMcheckDBAttributes(_strBackupDBPath) != 0 || !cleanFolder(_strDBFullPath) ||
        !receipt::renameFile(_strBackupDBPath, _strDBFullPath, 1, 0))
        return NMRestoreFailed;
    return 0;
}

// "/a/Cards.nmdb" gives "/a/Cards_verup.cxdb", then "/a/Cards_verup_1.cxdb" up to 9999. The name
// is not reserved; backupTo refuses it if something has taken it since.
std::optional<QString> NMDatabaseController::_generateVersionUpDBPath() const {
    if (NMChecker::isBlank(_strDBFullPath)) return std::nullopt;
    // Every older store is upgraded in a copy beside it, a "cxdb" one too.
    const QString base = withoutExtension(_strDBFullPath) + QStringLiteral("_verup");
    const QString first = base + QStringLiteral(".cxdb");
    if (!taken(first)) return first;
    for (int n = 1; n <= 9999; ++n) {
        const QString c = QStringLiteral("%1_%2.cxdb").arg(base).arg(n);
        if (!taken(c)) return c;
    }
    return std::nullopt;
}

// A "cxdb" folder serves as its own work folder. For another store a free sibling name is sought:
// "/a/Cards.nmdb" gives "/a/Cards.cxdb", then "/a/Cards_1.cxdb".
std::optional<QString> NMDatabaseController::_generateWorkDBPath() const {
    if (NMChecker::isBlank(_strDBFullPath)) return std::nullopt;
    if (isCxdbFolder(_strDBFullPath)) return _strDBFullPath;
    const QString base = withoutExtension(_strDBFullPath);
    if (!taken(base + QStringLiteral(".cxdb"))) return base + QStringLiteral(".cxdb");
    for (int n = 1; n <= 9999; ++n) {
        const QString c = QStringLiteral("%1_%2.cxdb").arg(base).arg(n);
        if (!taken(c)) return c;
    }
    return std::nullopt;
}

// ---- Contexts ---------------------------------------------------------------------------------

NMManagedContext* NMDatabaseController::managedObjectContext(int* code) {
    // The context is opened on first use and kept; the returned pointer belongs to this object and
    // dies with closeDatabase. A failed opening is not remembered, so the next call tries again.
    int c = 0;
    if (!_managedObjectContext) {
        if (!NMChecker::isBlank(_strDBFullPath))
            _managedObjectContext =
                NMManagedContext::open(joined(_strDBFullPath, kWorkFile), NMModel::Merged);
        c = _managedObjectContext ? 0 : NMContextFailed;
        NMNSLog("Init ManagedObjectContext. ErrCode:[%d]", c);
    }
    if (code) *code = c;
    return _managedObjectContext.get();
}

// Opens the same work file through the older card model and keeps it apart from the merged
// context, with the same ownership and retry rules.
NMManagedContext* NMDatabaseController::managedObjectContextForOldModel(int* code) {
    int c = 0;
    if (!_managedObjectOldContext) {
        if (!NMChecker::isBlank(_strDBFullPath))
            _managedObjectOldContext =
                NMManagedContext::open(joined(_strDBFullPath, kWorkFile), NMModel::CardData);
        c = _managedObjectOldContext ? 0 : NMContextFailed;
        NMNSLog("Init managedObjectContextForOldModel. ErrCode:[%d]", c);
    }
    if (code) *code = c;
    return _managedObjectOldContext.get();
}

std::optional<QList<NMObject>> NMDatabaseController::fetchAllCardDatas(NMManagedContext* context) {
    if (!context) return std::nullopt;
    auto cards = context->fetchAll(QStringLiteral("Card"));
    if (!cards) NMNSLog("fetchRequest failure!");
    return cards;
}

int NMDatabaseController::save() {
    int code = 0;
    // This opens the work file if no context exists yet. The final save of an upgrade therefore
    // also proves that the finished file opens under the merged model.
    NMManagedContext* ctx = managedObjectContext(&code);
    if (!ctx) return NMMissingArgument;
    return ctx->save() ? 0 : NMSaveFailed;
}

// Invalidates context pointers handed out earlier, so save comes first. The folder lock is not
// released here; it lasts until the object is destroyed.
int NMDatabaseController::closeDatabase() {
    closeSqlite3DB();
    _managedObjectContext.reset();
    _managedObjectV5Context.reset();
    _managedObjectOldContext.reset();
    return 0;
}

// ---- The upgrade ------------------------------------------------------------------------------

int NMDatabaseController::migrateDatabase() {
    // Cleared at the start because migrateDatabaseIfNeeded reads the outcome from this member: the
    // progress window's closure drops the return value.
    _NMoperationError = 0;
    auto* progress = _isShowProgress ? NMProgressWindowController::sharedController() : nullptr;
    const bool cxdb = isCxdbFolder(_strDBFullPath);
    if (progress) {
        const QString message = NMgetLocalString(cxdb ? QStringLiteral("IDS_MSG_InitDatabaseIsPreparing")
                                                      : QStringLiteral("IDS_MSG_MigrateDatabaseIsPreparing"))
                                    .value_or(QString());
        NMRunOnMainAndWait([progress, message] {
            progress->startIndicator(
                {{kNMProgressIndicatorIsDeterminate, false}, {kNMProgressMessage, message}});
        });
    }
    std::unique_ptr<NMDatabaseController> inner;
    auto finish = [&](int code) {
        // The cancel action holds a raw pointer to the inner controller, so it is pointed back at
        // this object before the reset that follows. The code is stored before the window's modal
        // state ends, since the caller reads it right after.
        if (inner && progress)
            NMRunOnMainAndWait([this, progress] {
                progress->setDidCancelAction([this](bool stop) { setStopRunning(stop); });
            });
        inner.reset();
        _NMoperationError = code;
        if (progress)
            NMRunOnMainAndWait([progress] {
                progress->stopIndicator({});
                progress->endModalIndicator();
            });
        return code;
    };
    try {
        int code = checkBeforeMigrateOperation();
        if (code == 0) numberOfCards(&code);
        if (code != 0) return finish(code);
        const auto target = _generateVersionUpDBPath();
        if (!target) return finish(NMNoCopyName);
        code = backupTo(*target);
        if (code != 0) return finish(code);
        NMNetDBLockController::LockDBForNet(*target);
        // The original's connections are closed because the work goes on in the copy. Its folder
        // lock stays, so other programs that honour the lock keep out until this object goes.
        closeDatabase();

        inner = initDBwithPath(*target);
        if (!inner) return finish(NMMissingArgument);
        inner->setShowProgress(_isShowProgress);
        NMDatabaseController* innerRaw = inner.get();
        // From here a stop has to reach the inner controller, which does the remaining work and
        // checks its own flag.
        if (progress)
            NMRunOnMainAndWait([progress, innerRaw] {
                progress->setDidCancelAction([innerRaw](bool stop) { innerRaw->setStopRunning(stop); });
            });
        // The hidden lock file was copied with the folder, but a lock does not travel with a copy.
        // The inner controller replaces that file and takes its own lock on the copy.
        code = inner->checkBeforeMigrateOperation();
        if (code != 0) return finish(code); // the copy stays, as the product left it
        const QString message = NMgetLocalString(cxdb ? QStringLiteral("IDS_MSG_InitDatabaseIsRunning")
                                                      : QStringLiteral("IDS_MSG_MigrateDatabaseIsRunning"))
                                    .value_or(QString());
        if (progress)
            NMRunOnMainAndWait([progress, message] {
                progress->stopIndicator({});
                progress->startIndicator(
                    {{kNMProgressIndicatorIsDeterminate, true}, {kNMProgressMessage, message}});
            });

        int versionCode = 0;
        const int v = inner->databaseVersion(&versionCode);
        const QString folder = *target;
        const QString work = joined(folder, kWorkFile);
        // The copy's work file is the one an earlier run left in the store: it is rebuilt.
        std::optional<QString> backup;
        code = removeItemAtFilePath(work, false);
        // Each branch prepares what the shared stages below expect. Here the old file is
        // converted, saved and then renamed to "Nomiro_bk.sqldb", which leaves no file under the
        // store's previous name.
        if (code == 0 && v <= 1) {
            code = inner->migrateDatabaseToV5();
            if (code == 0) code = inner->saveOldDB();
            if (code == 0 && !receipt::renameFile(joined(folder, inner->sqliteFileName()),
                                                  joined(folder, "Nomiro_bk.sqldb"), 1, 0))
                code = NMCopyFailed;
        } else if (code == 0 && v == 5) {
            // A "cxdb" store without a version table keeps its cards in its own file name.
            backup = backupName(folder, inner->sqliteFileName());
            if (!backup)
                code = NMNoFreeName;
            else if (!copyFile(joined(folder, inner->sqliteFileName()), *backup) ||
                     !copyFile(*backup, joined(folder, "Nomiro_bk.sqldb")))
                code = NMCopyFailed;
        } else if (code == 0 && v == 51) {
            // Layout 51 keeps its cards in "Nomiro1.sqldb"; the work file starts as a copy of it,
            // which the stage to 53 then changes.
            if (!copyFile(joined(folder, "Nomiro1.sqldb"), work)) code = NMCopyFailed;
        } else if (code == 0 && v >= 53) {
            if (!copyFile(joined(folder, "Nomiro1.sqldb"), work)) code = NMCopyFailed;
        }
        // The stages build on one another: layout 1 runs through V5, V51L10 and V53, layout 5
        // through V51L10 and V53, layout 51 through V53 alone, and 53 through none. A non-zero
        // code skips all that follow.
        if (code == 0 && (v <= 1 || v == 5)) code = inner->migrateDatabaseToV51L10(message);
        if (code == 0 && v < 53) code = inner->migrateDatabaseToV53(message, work);
        if (code == 0 && v == 51) {
            backup = backupName(folder, QStringLiteral("Nomiro1.sqldb"));
            // This extra copy is optional: if no name is free or copying fails, the upgrade still
            // succeeds and there is simply nothing to delete later.
            if (backup && !copyFile(joined(folder, "Nomiro1.sqldb"), *backup)) backup.reset();
        }
        if (code == 0) code = inner->save();
        inner->closeDatabase();
        if (code == 0) {
            // Set only on success. A non-empty value is how migrateDatabaseIfNeeded knows that the
            // caller must be given the copy's path.
            _strWorkDBFullPath = folder;
            if (backup) removeItemAtFilePath(*backup, false);
            return finish(0);
        }
        // The copy holds nothing the store needs: it goes as a whole.
        inner.reset();
        // The inner controller is gone by now, so its lock and open files are released before the
        // folder under them is deleted. The original store is left in place.
        cleanFolder(folder);
        return finish(code);
    } catch (...) {
        // Exceptions are turned into an error code, because this runs inside the progress window's
        // closure. The folder name is copied out before the controller that owns it is destroyed.
        if (inner) {
            const QString folder = inner->databaseFilePath();
            inner.reset();
            cleanFolder(folder);
        }
        return finish(NMNoFreeName);
    }
}

// ---- The entry --------------------------------------------------------------------------------

bool NMDatabaseController::migrateDatabaseIfNeeded(bool showProgress, const QString& path,
                                                   QString* workDBFullPath, std::function<void()> skip,
                                                   std::function<void()> resume, std::function<void()> wait,
                                                   QWidget* mainWin) {
    if (!workDBFullPath || NMChecker::isBlank(path)) return false;
    *workDBFullPath = path;
    auto* progress = NMProgressWindowController::sharedController();
    qv::mainQueueAsync(progress, [progress] { progress->set_isUserCancel(false); });

    bool result = false, savePath = false;
    int message = 0;
    std::unique_ptr<NMDatabaseController> ctl;
    const QFileInfo info(path);
    // A writable, readable folder with no entries is a new store and needs no upgrade. Hidden
    // entries count, so a folder with just a leftover lock file goes through the checks below
    // instead.
    if (info.isDir() && isWritableItem(path) && info.isReadable() &&
        QDir(path)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty()) {
        // A new store.
        NMNetDBLockController::LockDBForNet(path);
        NMNetDBLockController::setDbOpenMode(2);
        result = savePath = true;
    } else if ((ctl = initDBwithPath(path))) {
        // On success `ctl` holds the store's lock until this function returns, so it covers the
        // version query and the whole upgrade.
        int err = ctl->checkBeforeMigrateOperation();
        if (err != 0) {
            message = err == NMPathTooLong ? 222 : err == NMLockedByOther ? 17 : 12;
        } else {
            const int v = ctl->databaseVersion(&err);
            if (err != 0) {
                // The comma in the next condition runs setDbOpenMode before the versions are
                // compared, and only when the version could be read.
                message = err == NMTooNew ? 216 : 12;
            } else if (NMNetDBLockController::setDbOpenMode(2), v >= latestDBVersion()) {
                NMNetDBLockController::setUpdateDateInVerTable(path, QDateTime::currentDateTime());
                const QString work = joined(path, kWorkFile);
                // A store of the current layout gets its work file rebuilt from "Nomiro1.sqldb" on
                // each pass. The old one must go first, because copyFile refuses a name that is
                // taken.
                if (removeItemAtFilePath(work, false) == 0 && copyFile(joined(path, "Nomiro1.sqldb"), work))
                    result = savePath = true;
                else
                    message = 12;
            } else {
                ctl->setShowProgress(showProgress);
                bool userCancel = false;
                if (showProgress) {
                    // The queued block uses this pointer after the call that queued it has
                    // returned, so wait() must hold this function until the block has called
                    // resume or skip. The QPointer turns null if the window is destroyed before
                    // the block runs.
                    NMDatabaseController* raw = ctl.get();
                    QPointer<QWidget> window = mainWin;
                    qv::mainQueueAsync([raw, window, skip, resume] {
                        NMProgressWindowController::sharedController()->startModalIndicatorForWindow(
                            window, [raw] { raw->migrateDatabase(); },
                            [raw](bool stop) { raw->setStopRunning(stop); });
                        // Both callbacks are called untested, so with progress shown neither may
                        // be empty.
                        if (raw->operationError() == 0)
                            resume();
                        else
                            skip();
                    });
                    wait();
                    userCancel = progress->_isUserCancel();
                } else {
                    ctl->migrateDatabase();
                }
                err = ctl->operationError();
                // A cancel by the user ends quietly: no message, no saved path, and the caller
                // keeps the original path.
                if (userCancel) return false;
                if (err == 0) {
                    NMNetDBLockController::setUpdateDateInVerTable(ctl->workDBFullPath(),
                                                                   QDateTime::currentDateTime());
                    result = savePath = true;
                } else {
                    message = err == NMDiskShort ? 11 : err == NMBackupParent ? 136 : 135;
                }
            }
        }
    }
    if (message != 0) {
        // The sheet is only queued here; wait() then holds this function until the callbacks let
        // it go on.
        showMessage(message, skip);
        wait();
    }
    if (ctl && !ctl->workDBFullPath().isEmpty()) *workDBFullPath = ctl->workDBFullPath();
    // The path is remembered only for a store that can be used. Failing to write the preference is
    // logged and does not change the result.
    if (savePath && !workDBFullPath->isEmpty() &&
        !qv::Defaults::standard()->setValue(QStringLiteral("DB path"), *workDBFullPath))
        NMNSLog("Failure to save the current DB Path into preference file. DB Path:[%s]",
                workDBFullPath->toUtf8().constData());
    return result;
}

} // namespace qv::convert::cards
