#pragma once

// The single access object of the earlier receipt product's database: it opens (and if need be
// creates) the file, creates its tables, seeds the fixed rows, reads rows into records and writes
// records back, keeps the reference counts, checks the version and upgrades an older database in
// its folder. The converter points it at a working copy, never at the user's own folder.
//
// Statuses: 0 success; -1 an object cannot be made; -2 a parameter is missing; -4 an image file is
// missing; -8 no database file; -10 not writable; -11 no open connection; -12 SQLite failed; -13 a
// statement came out empty; -16 the upgrade failed; -17 too little disk; -19 stopped by the user;
// -26 a file cannot be moved back; -34 an image cannot be read; -65 no free name; -71 older or no
// version; -72 newer.

#include "convert/legacy/receipt/EntityBase.h"
#include "convert/legacy/receipt/SQLFormater.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>

struct sqlite3;

namespace qv::convert::receipt {

using EntityList = QList<std::shared_ptr<EntityBase>>;

// The user's stop request for the upgrade: set on the main thread, read by the worker.
extern std::atomic<bool> g_bStopDBMigration;

class QVRDBManager {
public:
    static QVRDBManager& sharedDBManager();
    static int getLastSqliteErr();

    // Connection.
    int open();
    int exeDDL();
    void close();
    int dbStatus() const;
    QString strDBPath() const { return m_strDBPath; }
    void setStrDBPath(const QString& path) { m_strDBPath = path; }
    sqlite3* db() const { return m_db; }
    bool bNewDB = false;
    bool bBackUpIsFromHighVersion = false;

    // Statements and transactions.
    int doBegin();
    int doCommit();
    int doRollBack();
    int exeSQL(const QString& sql);
    int updateMasterRefCount();
    int updateCategoryRefCount();

    // Master data.
    int initMasterDB(bool forMigration, const QString& sourcePath);
    int updateMasterDBFromLocalstring();
    int updateUniqueMasterData();
    // The duplicate-name list: {"EntityName", "OldName", "NewName"} per renamed record.
    QList<QVariantMap> uniqueData() const { return m_uniqueData; }
    std::optional<QString> getNameByEntity(const QString& entity, const QString& defaultName,
                                           const std::optional<BoundSql>& condition, Qt::CaseSensitivity cs);
    QString getNameByEntityForChangeLang(const QString& entity, const QString& defaultName,
                                         const std::optional<BoundSql>& condition, Qt::CaseSensitivity cs);
    int createReceiptInbox(EntityBase& inbox);
    int createReceiptFilter(EntityBase& filter);

    // Reading.
    std::shared_ptr<EntityBase> getEntity(const QString& entity, qint64 id);
    std::optional<EntityList> getEntity(const QString& entity, const std::optional<BoundSql>& condition,
                                        const std::optional<QString>& sort, sqlite3* db);
    std::optional<EntityList> getEntity(const QString& entity, const std::optional<BoundSql>& condition,
                                        const std::optional<QString>& sort);
    std::optional<QList<std::shared_ptr<Receipt>>> getReceiptDatas(const std::optional<BoundSql>& condition,
                                                                   const std::optional<QString>& sort,
                                                                   int offset, int limit, sqlite3* db);
    std::optional<EntityList> createImageArrayById(qint64 receiptId, sqlite3* db);
    qint64 getRecordCount(const QString& entity, const std::optional<BoundSql>& condition);
    // Largest value + 1 (1 on an empty table); -1 on failure.
    qint64 getIdSequence(const QString& table, const QString& column,
                         const std::optional<BoundSql>& condition = std::nullopt);
    static BoundSql createPK(const EntityClass& cls, qint64 id);

    // Writing.
    int insertObject(EntityBase& record);
    int insertOrReplaceObject(EntityBase& record);
    int updateObject(EntityBase& record) { return insertOrReplaceObject(record); }
    int updateObjects(const EntityList& records);
    int insertObject(EntityBase& record, const QString& checkColumn, bool* isInsert = nullptr);
    int removeObject(EntityBase& record);
    int removeObjects(const QString& entity, const std::optional<BoundSql>& condition);

    // Maintenance: the clean-up of rows marked for deletion and unused master rows, and the one-time
    // repair of recognition areas that point to missing pages ("RepairID.csv" in the data folder).
    int clearDB();
    int deleteUnusedImage();
    int deleteUnusedInbox();
    int deleteUnusedFilter();
    int deleteUnusedOtherRecords();
    int repairAllReceipt();
    int repairReceiptData(Receipt& receipt, bool* changed);
    static bool checkImage(const EntityList& images, qint64 pageNumber);
    static void createRepairIdCSV(int count, const QList<qint64>& ids);

    // Version and upgrade of the database in the current database folder.
    int checkDBVersion();
    // The version text of the database file; nothing without one.
    std::optional<QString> getDBVersion(const QString& path);
    void checkBackUpDBFile(const QString& path);
    int updateDBData();
    int migrationDataBase(const QString& sourcePath);
    std::optional<EntityList> DBUpdateGetData(const QString& path, const QString& table,
                                              const std::optional<BoundSql>& condition);
    int getMigrationLanguageType(const QString& path);
    QVariant convertCurrencyOnMigration(const QVariant& oldId, const EntityList& oldCurrencies);
    static void filterDBMigrationPreset(EntityBase& filter);
    static void filterDBMigrationRightValue(EntityBase& filter);
    static void filterDBMigrationMidValue(EntityBase& filter);
    int convertReceiptOcrRect(Receipt& receipt);
    int convertOcrRect(const EntityBase& image, QString& area, const std::optional<QString>& imageFolder);

private:
    QVRDBManager();
    bool fillFromRow(EntityBase& record, void* stmt, int& column) const;
    int stepWrite(const BoundSql& sql, const char* what, const QString& entity);
    int execScript(const QString& sql, const char* failureLine);

    QString m_strDBPath;
    sqlite3* m_db = nullptr;
    QList<QVariantMap> m_uniqueData;
    bool m_sourceHasVersion = false;
};

// The texts the settings flag "DB Upgrade" stands for: whether the last upgrade finished.
void setDBUpgradeFlag(bool done);
bool dbUpgradeFlag();
// The flag "DB Repair": whether the repair of recognition areas has run.
void setDBRepairFlag(bool done);
bool dbRepairFlag();
// The file of a name read from the database inside `folder`: a bare name of a regular file, not
// a link; nothing for any other name.
std::optional<QString> fileInFolder(const QString& folder, const QString& name);

} // namespace qv::convert::receipt
