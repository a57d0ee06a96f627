// The version check of the receipt database in the current database folder and the upgrade of an
// older one: the old file moved aside, a fresh current database built at its path, every old row
// carried over with the conversions its version needs, and the old file kept as the backup.

#include "convert/legacy/receipt/QVRDBManager.h"

#include "convert/engine/QVRLog.h"
#include "convert/legacy/receipt/QVRCommon.h"

#include "qv/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QTransform>

#include <sqlite3.h>

#include <cmath>

namespace qv::convert::receipt {

namespace {

const QString kDBName = QStringLiteral("receipt.qvrd");
// The old database bears this name from the moment updateDBData moves it aside until the upgrade
// succeeds or is rolled back. Finding it in checkDBVersion therefore means that an upgrade's last
// steps are still owed.
const QString kCopyName = QStringLiteral("receipt_copy.qvrd");
const QString kBackupName = QStringLiteral("receipt.qvrd_bak");
const QString kCurrentVersion = QStringLiteral("5.0.0");

// A second database, opened read-only for as long as the object lives.
struct SourceDb {
    explicit SourceDb(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails, and it still has to be
            // closed. A null db then tells callers that nothing can be read.
            sqlite3_close(db);
            db = nullptr;
            QVRLog("Failed to init restore database, please check...");
        }
    }
    ~SourceDb() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

// The version-number order of two version texts: <0, 0, >0.
int versionOrder(const QString& a, const QString& b) {
    // Parts compare as numbers, so "10.0.0" comes after "5.0.0", which a text comparison would
    // reverse. A missing part counts as 0, making "3.0" equal to "3.0.0".
    const QStringList pa = a.split('.'), pb = b.split('.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const int x = i < pa.size() ? Str2Int(pa[i], 0) : 0, y = i < pb.size() ? Str2Int(pb[i], 0) : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The folder below the data folder where the recovery of an interrupted upgrade keeps the files it
// replaces. Hidden, so that neither the recovery nor the upgrade ever takes its files for their own.
const QString kKeptFolder = QStringLiteral(".replaced");

// Moves the file `name` of the data folder into the kept folder, under its own name or the first
// free "<name>.1", "<name>.2", ...; never over anything.
bool keepAside(const QString& data, const QString& name) {
    const QString kept = QDir(data).filePath(kKeptFolder);
    if (createFolder(kept) != 0) return false;
    const QString from = QDir(data).filePath(name);
    for (int n = 0; n < 10000; ++n) {
        const QString to = QDir(kept).filePath(n == 0 ? name : QStringLiteral("%1.%2").arg(name).arg(n));
        // exists() follows links and is false for one whose target is gone, so without the second
        // test such a name would look free.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) continue;
        return renameFile(from, to, 1, 0);
    }
    return false;
}

bool stopped() {
    return g_bStopDBMigration.load();
}

// The bounding box of a rectangle turned by `degrees` about `centre`.
QRectF turned(const QRectF& rect, double degrees, const QPointF& centre) {
    QTransform t;
    // The calls apply in reverse: the centre is shifted to the origin, the turn is made, then the
    // shift is undone. A 100 by 200 rectangle at the origin turned by 90 about (0, 0) gives x -200
    // to 0 and y 0 to 100.
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t.mapRect(rect);
}

} // namespace

// Gives no value when the file cannot be opened, lacks a Version table or holds no text version.
// checkDBVersion and migrationDataBase both treat that as an old database.
std::optional<QString> QVRDBManager::getDBVersion(const QString& path) {
    QVRDebugScope scope("-[QVRDBManager getDBVersion:]");
    SourceDb source(path);
    if (!source.db) return std::nullopt;
    sqlite3_stmt* stmt = nullptr;
    std::optional<QString> version;
    // max() over an empty table still returns one row, holding NULL, so the column type has to be
    // tested as well.
    if (sqlite3_prepare_v2(source.db, "select max(DBVersion) from Version", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
        version = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return version;
}

// Records whether the existing backup is of version 3.0.0 or later, which decides how
// migrationDataBase treats the currencies of an older source. Without a backup file the flag keeps
// its earlier value.
void QVRDBManager::checkBackUpDBFile(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    const auto version = getDBVersion(path);
    bBackUpIsFromHighVersion = version && versionOrder(*version, "3.0.0") >= 0;
}

// Recovers a cut-off upgrade first, then compares versions. Returns 0 for a current database or
// none at all, -71 for one that needs updateDBData, -72 for one newer than kCurrentVersion, and
// -26 when the old file cannot be put back.
int QVRDBManager::checkDBVersion() {
    QVRDebugScope scope("-[QVRDBManager checkDBVersion]");
    const QString data = getSqliteFolderPath().value_or(QString());
    m_strDBPath = data + kDBName;
    const QString copy = data + kCopyName, backup = data + kBackupName;
    if (QFileInfo::exists(copy)) {
        // With the database present and the flag set, only the copy's renaming to the backup is
        // still owed. Otherwise the copy holds the old data and has to return to the database
        // path.
        if (QFileInfo::exists(m_strDBPath) && dbUpgradeFlag()) {
            // The older backup is kept aside rather than deleted before the copy takes its name.
            if (QFileInfo(backup).isFile() && !keepAside(data, kBackupName))
                QVRLog("%s move file failed", "-[QVRDBManager checkDBVersion]");
            else
                renameFile(copy, backup);
        } else {
            // The other files of the cut-off upgrade (a half-made database among them) are kept aside.
            const QDir folder(data);
            // entryList gives a finished list, so moving files does not disturb the loop. Side
            // files such as a rollback journal have to go too, since SQLite would match them by
            // name to the restored database.
            for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
                if (name != kCopyName && name != kBackupName && !name.startsWith('.') &&
                    !keepAside(data, name))
                    QVRLog("%s move file failed", "-[QVRDBManager checkDBVersion]");
            // Without this return the empty database path would give 0 below, and the stranded
            // copy would pass for a folder with no database.
            if (!renameFile(copy, m_strDBPath)) {
                QVRLog("%s move file failed", "-[QVRDBManager checkDBVersion]");
                return -26;
            }
        }
    }
    if (!QFileInfo::exists(m_strDBPath)) return 0;
    const auto version = getDBVersion(m_strDBPath);
    if (!version) return -71;
    const int order = versionOrder(*version, kCurrentVersion);
    if (order > 0) return -72;
    if (order < 0) return -71;
    return 0;
}

// The old file is duplicated for reading, moved aside, and ends up either as the backup or back in
// its place. Returns 0, -19 when stopped, -17 for a full disk and -16 for other failures.
// checkDBVersion has to run first, because a copy left by a cut-off upgrade is deleted below.
int QVRDBManager::updateDBData() {
    QVRDebugScope scope("-[QVRDBManager updateDBData]");
    const QString data = getSqliteFolderPath().value_or(QString());
    m_strDBPath = data + kDBName;
    const QString copy = data + kCopyName, backup = data + kBackupName;
    checkBackUpDBFile(backup);

    const QString dbFolder = currentDBFolder();
    // Until the old file is renamed the database is still in its place, so the early returns have
    // at most the work folder to clear.
    if (!isDiskHaveFreeSize(m_strDBPath, dbFolder, 50000000.0, 4.5f)) {
        QVRLog("%s disk full", "-[QVRDBManager updateDBData]");
        return -17;
    }
    const QString stamp = QLocale(QLocale::English, QLocale::UnitedStates)
                              .toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMddHHmmss"));
    const QString work =
        QString::fromStdString(qv::paths::makeTempDir(qv::paths::workDir(), stamp.toStdString() + "-"));
    if (work.isEmpty() || createFolder(work + "/DB") != 0) {
        QVRLog("%s err param", "-[QVRDBManager updateDBData]");
        return -16;
    }
    const QString source = work + "/DB/" + kDBName;
    auto removeWork = [&] { QDir(work).removeRecursively(); };
    if (!QFile::copy(m_strDBPath, source)) {
        QVRLog("%s err param", "-[QVRDBManager updateDBData]");
        removeWork();
        return -16;
    }
    QFile::remove(copy);
    if (!renameFile(m_strDBPath, copy, 1, 0)) {
        QVRLog("%s err param", "-[QVRDBManager updateDBData]");
        removeWork();
        return -16;
    }
    // Cleared before the new database is built: if the program ends after this, checkDBVersion
    // finds the copy with the flag unset and restores the old data instead of accepting a partly
    // filled database.
    setDBUpgradeFlag(false);

    int status = 0;
    // Each step runs only while status is 0, so the first failure or stop skips the rest and
    // reaches the rollback.
    if (stopped()) status = -19;
    if (status == 0 && exeDDL() != 0) status = -16;
    if (status == 0 && stopped()) status = -19;
    if (status == 0 && initMasterDB(true, source) != 0) status = -16;
    if (status == 0) status = migrationDataBase(source);
    close();
    if (status == 0) {
        if (QFileInfo::exists(backup)) QFile::remove(backup);
        renameFile(copy, backup, 1, 0);
        // If the renaming above failed, the leftover copy together with this flag lets the next
        // checkDBVersion finish it.
        setDBUpgradeFlag(true);
        removeWork();
        return 0;
    }
    if (status != -19 && status != -17) status = -16;
    // The new file is deleted only when the copy exists to replace it, so the rollback cannot
    // leave the folder without both.
    if (QFileInfo::exists(copy)) {
        QFile::remove(m_strDBPath);
        if (!renameFile(copy, m_strDBPath, 1, 0))
            QVRLog("%s move file failed", "-[QVRDBManager updateDBData]");
    }
    removeWork();
    return status;
}

std::optional<EntityList> QVRDBManager::DBUpdateGetData(const QString& path, const QString& table,
                                                        const std::optional<BoundSql>& condition) {
    SourceDb source(path);
    // A source that cannot be opened gives empty tables; one that breaks while read gives nothing.
    if (!source.db) return EntityList();
    return getEntity(table, condition, std::nullopt, source.db);
}

int QVRDBManager::getMigrationLanguageType(const QString& path) {
    SourceDb source(path);
    if (!source.db) return 0;
    sqlite3_stmt* stmt = nullptr;
    int language = 0;
    // When categories carry several languages the last row read decides. The result is 0 if no
    // integer is found or the table cannot be queried.
    if (sqlite3_prepare_v2(source.db, "select distinct LanguageType from QvRCategory;", -1, &stmt, nullptr) ==
        SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) language = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return language;
}

// Finds the old currency by ID and returns the id to use in the new database. An empty sign gives
// 0 and "$" gives 1. Another sign is inserted: for an old row 7 with "€", the receipt gets the ID
// that the new entity holds after insertion. An unknown or invalid id, or a failed insert, gives
// 1.
QVariant QVRDBManager::convertCurrencyOnMigration(const QVariant& oldId, const EntityList& oldCurrencies) {
    for (const auto& row : oldCurrencies) {
        if (row->value("ID").toLongLong() != oldId.toLongLong() || !oldId.isValid()) continue;
        const QString value = row->value("Value").toString();
        if (value.isEmpty()) return qint64(0);
        if (value == QLatin1String("$")) return qint64(1);
        auto currency = makeEntity("CurrencySign");
        currency->setValue("Value", value);
        if (insertObject(*currency, "Value") != 0) return qint64(1);
        return currency->value("ID");
    }
    return qint64(1);
}

void QVRDBManager::filterDBMigrationPreset(EntityBase& filter) {
    if (!filter.value("IsPreset").isValid()) filter.setValue("IsPreset", qint64(0));
}

// Rewrites operands according to the left code of the same condition: under 100, "0" and "1"
// become "False" and "True"; under 1400, "2" becomes "99". Comparing as text treats a number 0 and
// a text "0" alike.
void QVRDBManager::filterDBMigrationRightValue(EntityBase& filter) {
    for (int c = 1; c <= 3; ++c) {
        const QString left = QStringLiteral("Cond%1_Left").arg(c),
                      right = QStringLiteral("Cond%1_Right1").arg(c);
        if (filter.value(left).toLongLong() == 100 && filter.value(left).isValid()) {
            if (filter.value(right).toString() == QLatin1String("0"))
                filter.setValue(right, QStringLiteral("False"));
            else if (filter.value(right).toString() == QLatin1String("1"))
                filter.setValue(right, QStringLiteral("True"));
        }
    }
    for (int c = 1; c <= 3; ++c) {
        const QString left = QStringLiteral("Cond%1_Left").arg(c),
                      right = QStringLiteral("Cond%1_Right1").arg(c);
        if (filter.value(left).isValid() && filter.value(left).toLongLong() == 1400 &&
            filter.value(right).toString() == QLatin1String("2"))
            filter.setValue(right, QStringLiteral("99"));
    }
}

// Renumbers patterns 0 to 16 into hundreds: 0 becomes 100, 5 becomes 1600, 6 becomes 100, 7
// becomes 600 and 16 becomes 1500. The results all lie above 16, so an already converted filter
// counts as unknown and is kept. That matters because migrationDataBase calls this for every
// source version.
void QVRDBManager::filterDBMigrationMidValue(EntityBase& filter) {
    for (int c = 1; c <= 3; ++c) {
        const QString key = QStringLiteral("Cond%1_Pattern").arg(c);
        const QVariant v = filter.value(key);
        if (!v.isValid()) continue;
        const qint64 p = v.toLongLong();
        qint64 renumbered;
        bool slashes = false;
        if (p >= 0 && p <= 4)
            renumbered = (p + 1) * 100;
        else if (p == 5)
            renumbered = 1600;
        else if (p == 6)
            renumbered = 100;
        else if (p == 7 || p == 8)
            renumbered = (p - 1) * 100;
        else if (p >= 9 && p <= 16) {
            renumbered = (p - 1) * 100;
            slashes = true;
        } else
            return; // an unknown pattern leaves it and the conditions after it
        filter.setValue(key, renumbered);
        if (slashes)
            for (const QString& r :
                 {QStringLiteral("Cond%1_Right1").arg(c), QStringLiteral("Cond%1_Right2").arg(c)}) {
                const QVariant text = filter.value(r);
                // Turns "2012-03-04" into "2012/03/04". Only real strings are rewritten, since
                // toString() would replace a null with an empty text.
                if (text.typeId() == QMetaType::QString)
                    filter.setValue(r, text.toString().replace('-', '/'));
            }
    }
}

// Carries an area from the coordinates of the rotated page to those of the image as stored. With
// no rotation or an all-zero rectangle it returns 0, and there as on an error the area stays
// untouched.
int QVRDBManager::convertOcrRect(const EntityBase& image, QString& area,
                                 const std::optional<QString>& imageFolder) {
    if (area.isEmpty() || imageRotateType(image) == 0) return 0;
    QRectF rect;
    int page = 0;
    if (int s = convertString2PageAndRect(area, &rect, &page)) {
        QVRLog("%s convert ocr rect failed.", "-[QVRDBManager convertOcrRect:ocrRect:imageFolder:]");
        return s;
    }
    if (rect.x() == 0 && rect.y() == 0 && rect.width() == 0 && rect.height() == 0) return 0;
    // The file named by the row must lie inside the image folder: a bare name, no link.
    const QString folder = imageFolder.value_or(getImageFolderpath().value_or(QString()));
    const QString name = image.value("ImageFile").toString();
    if (folder.isEmpty() || name.isEmpty() || name.contains('/') || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return -4;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile() || file.isSymLink()) return -4;
    QImageReader reader(file.filePath());
    const QSize size = reader.size();
    if (!size.isValid()) {
        QVRLog("Wrong image format: %s", QFile::encodeName(file.filePath()).constData());
        return -34;
    }
    // Each rotate step counts as 90 degrees, less the skew: type 1 with a skew of 2 gives 88.
    const float a = float(imageRotateType(image) * 90 - image.value("SkewAngle").toDouble());
    const double w0 = size.width(), h0 = size.height();
    const QRectF rotatedPage = turned(QRectF(0, 0, w0, h0), -a, QPointF(0, 0));
    const double w1 = rotatedPage.width(), h1 = rotatedPage.height();
    // The turn is made about the centre of the rotated page, and this shift moves the result to
    // the centre of the stored one. A 100 by 200 image at 90 degrees has a rotated page of 200 by
    // 100, so dx is 50 and dy is -50.
    const float s = std::fabs(std::sin(a * float(M_PI) / 180.0f));
    const float dx = s * float(w1 - h1) / 2.0f, dy = s * float(h1 - w1) / 2.0f;
    // The y axis is mirrored against the rotated height before the turn and against the stored
    // height after it. In the same example an area at (10, 20), 30 by 40, is mirrored to y 40,
    // turned to (70, -40), shifted to (20, 10) as 40 by 30, and ends at (20, 160).
    const QRectF flipped(rect.x(), h1 - (rect.y() + rect.height()), rect.width(), rect.height());
    QRectF box = turned(flipped, a, QPointF(w1 / 2, h1 / 2)).translated(-dx, -dy);
    box = QRectF(box.x(), h0 - (box.y() + box.height()), box.width(), box.height());
    area = convertPageAndRect2String(page, box);
    return 0;
}

// Needs EntityImage to be loaded. The first image with an area's page number supplies the
// rotation. An area that cannot be parsed or converted keeps its text and the result is still 0,
// so one bad entry does not end the upgrade.
int QVRDBManager::convertReceiptOcrRect(Receipt& receipt) {
    if (!receipt.EntityImage || receipt.EntityImage->isEmpty()) return 0;
    for (const QString& key : receiptAreaKeys()) {
        QString area = receipt.value(key).toString();
        if (area.isEmpty()) continue;
        QRectF rect;
        int page = 0;
        if (convertString2PageAndRect(area, &rect, &page) != 0) continue;
        for (const auto& image : *receipt.EntityImage) {
            if (image->value("PageNumber").toLongLong() != page) continue;
            if (imageRotateType(*image) != 0 && convertOcrRect(*image, area, std::nullopt) == 0)
                receipt.setValue(key, area);
            break;
        }
    }
    return 0;
}

// Sources fall into three groups: before 3.0.0 or without a version, exactly 3.0.0 or 4.0.0, and
// the rest. A 4.1.0 source is in the last group: its CurrencySign rows are copied and its receipts
// keep their currency ids.
int QVRDBManager::migrationDataBase(const QString& sourcePath) {
    QVRDebugScope scope("-[QVRDBManager migrationDataBase:]");
    const auto version = getDBVersion(sourcePath);
    const bool before3 = !version || versionOrder(*version, "3.0.0") < 0;
    const bool converted =
        version && (*version == QLatin1String("3.0.0") || *version == QLatin1String("4.0.0"));
    QStringList tables{"Receipt",    "CardType", "Inbox", "Tag",      "PaymentMethod",
                       "CardNumber", "Vendor",   "Image", "Category", "Filter"};
    if (version && *version == QLatin1String("4.0.0")) {
        tables << "HideMaster";
    } else if (version && !before3 && !converted) {
        tables = {"Receipt", "CardType", "Inbox",    "Tag",          "PaymentMethod", "CardNumber",
                  "Vendor",  "Image",    "Category", "CurrencySign", "Filter",        "HideMaster"};
    }
    const auto currencies = DBUpdateGetData(sourcePath, "CurrencySign", std::nullopt);
    if (!currencies) return -16;
    const EntityList oldCurrencies = *currencies;
    int status = 0;
    for (const QString& table : tables) {
        if (stopped()) {
            status = -19;
            break;
        }
        const auto read = DBUpdateGetData(sourcePath, table, std::nullopt);
        if (!read) return -16; // a damaged source: the upgrade fails and the old file comes back
        for (const auto& row : *read) {
            // This break leaves only the row loop; the status test after that loop ends the table
            // loop.
            if (stopped()) {
                status = -19;
                break;
            }
            if (table == QLatin1String("Receipt")) {
                auto& receipt = static_cast<Receipt&>(*row);
                if (receipt.value("TaxType").toLongLong() == 2) receipt.setValue("TaxType", qint64(99));
                // Only a source without a version has its areas converted, which needs the
                // receipt's own image rows. If they cannot be read, the empty list makes the
                // conversion do nothing.
                if (!version) {
                    receipt.EntityImage = DBUpdateGetData(sourcePath, "Image",
                                                          BoundSql{" ReceiptID = ? and DeleteTarget = ?",
                                                                   {receipt.value("ReceiptID"), 0}})
                                              .value_or(EntityList());
                    convertReceiptOcrRect(receipt);
                }
                const QVariant currency = receipt.value("CurrencySign");
                // Ids from 3.0.0 and 4.0.0 are translated one by one. Older ones are translated
                // only if the backup was of 3.0.0 or later; otherwise each receipt gets 1, the id
                // also used for "$".
                if (converted)
                    receipt.setValue("CurrencySign", convertCurrencyOnMigration(currency, oldCurrencies));
                else if (before3)
                    receipt.setValue("CurrencySign", bBackUpIsFromHighVersion
                                                         ? convertCurrencyOnMigration(currency, oldCurrencies)
                                                         : QVariant(qint64(1)));
            } else if (table == QLatin1String("Filter")) {
                filterDBMigrationPreset(*row);
                filterDBMigrationRightValue(*row);
                filterDBMigrationMidValue(*row);
            }
            // A failed row ends the copying at once; updateDBData then discards the new database
            // with the rows already written.
            if (int s = updateObject(*row)) return s;
        }
        if (status) break;
    }
    updateMasterRefCount();
    return status;
}

} // namespace qv::convert::receipt
