// The clean-up of the receipt database and the one-time repair of recognition areas.

#include "convert/engine/QVRLog.h"
#include "convert/legacy/receipt/QVRCommon.h"
#include "convert/legacy/receipt/QVRDBManager.h"

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::convert::receipt {

namespace {

// The path stays empty while no database folder is set, and both flag functions below test for
// that before they touch the file.
QString settingsPath() {
    const QString folder = currentDBFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("receipt_settings.plist"));
}

} // namespace

void setDBRepairFlag(bool done) {
    const QString path = settingsPath();
    if (path.isEmpty()) return;
    // The whole map is read and written back so that other keys in the same plist, such as "DB
    // Upgrade", survive the change.
    QVariantMap settings = qv::plist::readPlist(path).toMap();
    settings.insert(QStringLiteral("DB Repair"), done);
    qv::plist::writePlist(path, settings, qv::plist::Format::Xml);
}

// A missing folder, file or key, or a value that does not convert to a bool, counts as not
// repaired, so repairAllReceipt goes ahead.
bool dbRepairFlag() {
    const QString path = settingsPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return false;
    return qv::plist::variantAsBool(qv::plist::readPlist(path).toMap().value(QStringLiteral("DB Repair")))
        .value_or(false);
}

// Yields a path only for an existing regular file named directly in the folder. Names taken from
// database rows pass through here before a file is deleted, so "../x" or "a/b" gives nothing.
std::optional<QString> fileInFolder(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty() || name.contains('/') || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return std::nullopt;
    const QFileInfo info(QDir(folder).filePath(name));
    // isFile() follows links and would accept a link to a file, so links need their own test.
    if (info.isSymLink() || !info.isFile()) return std::nullopt;
    return info.filePath();
}

// The files go first because their names are known only from the rows that removeObjects then
// deletes. The rows were marked earlier, for example by removeObject for a deleted receipt.
int QVRDBManager::deleteUnusedImage() {
    QVRDebugScope scope("-[QVRDBManager deleteUnusedImage]");
    const BoundSql marked{QStringLiteral(" DeleteTarget = ?"), {1}};
    const auto rows = getEntity("Image", marked, std::nullopt);
    const QString images = getImageFolderpath().value_or(QString());
    if (rows)
        for (const auto& row : *rows)
            if (const auto file = fileInFolder(images, row->value("ImageFile").toString()))
                QFile::remove(*file);
    return removeObjects("Image", marked);
}

int QVRDBManager::deleteUnusedInbox() {
    return removeObjects("Inbox", SQLFormater::createDeleteInboxDisuseSql());
}

int QVRDBManager::deleteUnusedFilter() {
    return removeObjects("Filter", BoundSql{QStringLiteral(" DeleteTarget = ?"), {1}});
}

// Drops rows that are neither presets nor counted as used. It trusts the stored RefCount, so the
// counts must be fresh. The first failing table ends the run.
int QVRDBManager::deleteUnusedOtherRecords() {
    for (const char* table : {"Vendor", "PaymentMethod", "CardType", "CardNumber", "CurrencySign", "Tag"})
        if (int s = removeObjects(table, BoundSql{QStringLiteral(" IsPreset = ? and ? = RefCount"), {0, 0}}))
            return s;
    // This has to follow the Vendor pass above, so that entries for vendors deleted a moment ago
    // are caught too.
    return removeObjects(
        "HideMaster",
        BoundSql{QStringLiteral(" ItemID not in ( select ID from Vendor ) and MasterType = ?"), {0}});
}

// The reference counts are recomputed before anything is deleted, since deleteUnusedOtherRecords
// decides by them. Each step runs only if the one before returned 0, and the first error code is
// handed back.
int QVRDBManager::clearDB() {
    QVRDebugScope scope("-[QVRDBManagerFun clearDB]");
    int s = dbStatus();
    if (s == 0) s = updateMasterRefCount();
    if (s == 0) s = deleteUnusedImage();
    if (s == 0) s = deleteUnusedInbox();
    if (s == 0) s = deleteUnusedFilter();
    if (s == 0) s = deleteUnusedOtherRecords();
    return s;
}

// A page counts as present only if a row has that page number and its image file exists on disk.
bool QVRDBManager::checkImage(const EntityList& images, qint64 pageNumber) {
    const QString folder = getImageFolderpath().value_or(QString());
    for (const auto& image : images)
        if (image->value("PageNumber").toLongLong() == pageNumber &&
            fileInFolder(folder, image->value("ImageFile").toString()))
            return true;
    return false;
}

// Sets changed as soon as a repair is needed, before the write, so it is true even when
// updateObject fails.
int QVRDBManager::repairReceiptData(Receipt& receipt, bool* changed) {
    QVRDebugScope scope("-[QVRDBManager repairReceiptData:withTag:]");
    bool dirty = false;
    // The images are queried on first need and then reused, so a receipt with no area to check
    // costs no query.
    std::optional<EntityList> images;
    auto pageImages = [&]() -> const EntityList& {
        if (!images)
            images =
                getEntity("Image", BoundSql{QStringLiteral("ReceiptID = ?"), {receipt.value("ReceiptID")}},
                          std::nullopt)
                    .value_or(EntityList());
        return *images;
    };
    for (const QString& key : receiptAreaKeys()) {
        const QString area = receipt.value(key).toString();
        if (area.isEmpty()) continue;
        QRectF rect;
        int page = 0;
        const bool parsed = convertString2PageAndRect(area, &rect, &page) == 0;
        // An area with a null rectangle is accepted whatever its page, without looking at the
        // images.
        if (!parsed || (!rect.isNull() && !checkImage(pageImages(), page))) {
            receipt.setValue(key, QStringLiteral("1/0/0/0/0"));
            dirty = true;
        }
    }
    if (changed) *changed = false;
    const qint64 ocrPage = receipt.value("OCRPageNumber").toLongLong();
    // Pages 0 and 1 are not checked. With images for pages 1 and 2 only, a stored 3 becomes 1.
    // This one write also saves any areas reset above.
    if (ocrPage > 1 && !checkImage(pageImages(), ocrPage)) {
        receipt.setValue("OCRPageNumber", qint64(1));
        if (changed) *changed = true;
        return updateObject(receipt);
    }
    if (!dirty) return 0;
    if (changed) *changed = true;
    return updateObject(receipt);
}

// Appends a block per run: the number of receipts that needed repair, then the ids actually saved.
// With three repairs and one failed write it holds "Count=3" and two ids.
void QVRDBManager::createRepairIdCSV(int count, const QList<qint64>& ids) {
    const QString path = getSqliteFolderPath().value_or(QString()) + QStringLiteral("RepairID.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        QVRLog("Can not get file handle for the file:%s", QFile::encodeName(path).constData());
        return;
    }
    QByteArray text = "Count=" + QByteArray::number(count) + '\n';
    for (qint64 id : ids)
        text += QByteArray::number(id) + '\n';
    file.write(text);
}

int QVRDBManager::repairAllReceipt() {
    QVRDebugScope scope("-[QVRDBManager repairAllReceipt]");
    if (dbRepairFlag()) return 0;
    if (int s = dbStatus()) return s;
    const EntityList receipts = getEntity("Receipt", std::nullopt, std::nullopt).value_or(EntityList());
    int failed = 0;
    int count = 0;
    QList<qint64> ids;
    for (const auto& r : receipts) {
        bool changed = false;
        // The unchecked cast relies on getEntity building Receipt objects for this entity name.
        const int s = repairReceiptData(static_cast<Receipt&>(*r), &changed);
        if (!changed) continue;
        ++count;
        if (s != 0)
            failed = s;
        else
            ids << r->value("ReceiptID").toLongLong();
    }
    if (count > 0) createRepairIdCSV(count, ids);
    // The flag is set only after a run without write errors, so a failed run is repeated on the
    // next call.
    if (failed == 0) setDBRepairFlag(true);
    return failed;
}

} // namespace qv::convert::receipt
