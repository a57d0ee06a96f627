#pragma once

// What the conversion engine asks before it reads the earlier card product's store folder: the
// folder is checked and locked, its layout worked out, and a store of an older layout is copied to
// "<folder>_verup.cxdb" (then "_verup_1" ...) and upgraded there, under the modal progress window
// with its Cancel question, into the work file "Nomiro_Convert.sqldb" the engine reads. A store of
// the newest layout is read from a fresh copy of its file beside it. The store's own files are only
// read; a failure or a stop removes the copy.

#include "convert/legacy/cards/NMManagedContext.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
struct sqlite3;

namespace qv::convert::cards {

// Result codes of the store controller and its upgrade steps (0: success).
enum NMResult : int {
    NMMissingArgument = -1001,
    NMNotExist = -1004,
    NMLockedOrNotWritable = -1005,
    NMLockedByOther = -1006, // also: a statement failed
    NMPathTooLong = -1007,
    NMContextFailed = -1008,
    NMOpenFailed = -1009,
    NMLockFailed = -1010,
    NMUnlockFailed = -1011,
    NMSaveFailed = -1012,
    NMQueryFailed = -1013,
    NMNoFreeName = -1014, // also an exception in the upgrade, or a version record missing or not unique
    NMTooNew = -1015,
    NMBackupAttributes = -2001,
    NMNoCopyName = -2002,
    NMBackupParent = -2003,
    NMSizeUnknown = -2004,
    NMDiskShort = -2005,
    NMCopyFailed = -2006,
    NMCopyStopped = -2007,
    NMRestoreFailed = -3001,
    NMNoCards = -4001,
    NMStopped = -4002,
    NMNoCardId = -4003,
    NMRemoveFailed = -4007,
};

class NMDatabaseController {
public:
    // The engine's entry: true when *workDBFullPath names a folder whose "Nomiro_Convert.sqldb" holds
    // the cards in the newest layout (or an empty folder, a new store). Runs on the engine's worker
    // thread; `wait` blocks it until the main-thread work handed over has called skip or resume.
    static bool migrateDatabaseIfNeeded(bool showProgress, const QString& path, QString* workDBFullPath,
                                        std::function<void()> skip, std::function<void()> resume,
                                        std::function<void()> wait, QWidget* mainWin);

    // Nothing for a blank path; the store's SQLite file is "Nomiro1.sqldb" of a "cxdb" folder that
    // has it, else "Nomiro.sqldb".
    static std::unique_ptr<NMDatabaseController> initDBwithPath(const QString& path);
    ~NMDatabaseController();
    NMDatabaseController(const NMDatabaseController&) = delete;
    NMDatabaseController& operator=(const NMDatabaseController&) = delete;

    // The upgrade of this controller's folder; the result is also operationError().
    int migrateDatabase();
    int checkBeforeMigrateOperation();
    // 1, 5, 51 or 53 (1 also for a store too new, with *code -1015).
    int databaseVersion(int* code);
    static int latestDBVersion() { return 53; }
    bool isDatabaseV5(int* code);
    bool isDatabaseV51(int* code);
    bool isDatabaseV53(int* code);
    int numberOfCards(int* code);

    int backupTo(const QString& dest);
    int restore();
    int _lock();
    int _unlock();
    int closeDatabase();
    int save();
    bool checkDBBusy() const { return false; }
    std::optional<QString> _generateVersionUpDBPath() const;
    std::optional<QString> _generateWorkDBPath() const;

    NMManagedContext* managedObjectContext(int* code);
    NMManagedContext* managedObjectContextForOldModel(int* code);
    static std::optional<QList<NMObject>> fetchAllCardDatas(NMManagedContext* context);

    int openSqlite3DB(bool readOnly = true);
    int openSqlite3DBWithDBPath(const QString& file);
    int closeSqlite3DB();
    // One row per result row, column name to value text; nothing for a blank statement or a failure.
    std::optional<QList<QMap<QString, QString>>> executeQuery(const QString& sql, int* code);
    void executeUpdate(const QString& sql, int* code);
    void executeUpdateWithDBPath(const QString& file, const QString& sql, int* code);

    // The data steps of the upgrade.
    int migrateDatabaseToV5();
    int migrateCardDataToV5(NMObject* card);
    int saveOldDB();
    int migrateDatabaseToV51L10(const QString& message);
    int migrateDatabaseToV53(const QString& message, const QString& file);
    int insertFolderData();
    int insertCardBelongData(const NMObject& card, qint64 cardPk);
    int insertVersionData();
    int updateVersionData(const QString& file);
    static int replenishManagedObject(const NMObject* from, QVariantMap* to);

    QString databaseFilePath() const { return _strDBFullPath; }
    QString backupDBPath() const { return _strBackupDBPath; }
    QString workDBFullPath() const { return _strWorkDBFullPath; }
    void setWorkDBFullPath(const QString& path) { _strWorkDBFullPath = path; }
    bool isShowProgress() const { return _isShowProgress; }
    void setShowProgress(bool show) { _isShowProgress = show; }
    void setStopRunning(std::optional<bool> stop);
    bool isStopRunning() const { return _isStopRunning.load(); }
    int operationError() const { return _NMoperationError; }
    QString sqliteFileName() const { return _strSqliteDBName; }
    // Asks the progress window to handle a pending Cancel (waited for), then whether to stop.
    bool confirmCancelOperation();

    // A new UUID text (the earlier product also named a card by its object's identifier).
    static QString generateCardId();
    // 0 when nothing of the kind is at the path or it was removed; -4007 otherwise.
    static int removeItemAtFilePath(const QString& path, bool isDir);

    // The product version text, the database version and the system of the version record.
    static QString productOSText(int encodedSystemVersion);

private:
    NMDatabaseController() = default;
    void refreshProgress(const QVariantMap& info);
    int copyFolder(const QString& from, const QString& to);

    QString _strDBFullPath;
    QString _strBackupDBPath;
    int _ilockFile = -1;
    sqlite3* _sqlite3DB = nullptr;
    std::unique_ptr<NMManagedContext> _managedObjectContext;
    int _NMoperationError = 0;
    QString _strWorkDBFullPath;
    std::atomic<bool> _isStopRunning{false};
    bool _isShowProgress = false;
    std::unique_ptr<NMManagedContext> _managedObjectV5Context;
    QString _strAllFolderID, _strInboxFolderID;
    QString _strSqliteDBName;
    std::unique_ptr<NMManagedContext> _managedObjectOldContext;
    bool _bUseOldModelFlg = false;
};

} // namespace qv::convert::cards
