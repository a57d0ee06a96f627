// The book raw data of an overhead book scan given up: the page lists turned into the cut-paper
// form, then the raw-data records, raw page images and book model files removed together.

#include "ScanContentOperate.h"

#include "DBController.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>

#include <optional>

namespace qv::reg {

namespace {

constexpr int kCutPaper = 5;

// The page list rewritten into the cut-paper form; the former "Crop Mode" into `cropMode` when it
// had one. False when it is no book page list or cannot be written.
bool toCutPaper(const QString& path, int n, std::optional<QVariant>& cropMode) {
    const QVariant read = qv::plist::readPlist(path);
    if (read.typeId() != QMetaType::QVariantMap) return false;
    QVariantMap page = read.toMap();
    const QVariantList book = page.value(QStringLiteral("Book Image Info")).toList();
    if (book.isEmpty() || book.front().typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap first = book.front().toMap();
    QVariantMap cut{{QStringLiteral("Image Index"), qint64(n)}};
    for (const char* key : {"Has Nomiro Big Page", "Preview Image Path", "Result File Path"})
        if (first.contains(QLatin1String(key)))
            cut.insert(QLatin1String(key), first.value(QLatin1String(key)));
    if (page.contains(QStringLiteral("Crop Mode"))) cropMode = page.value(QStringLiteral("Crop Mode"));
    page.insert(QStringLiteral("Cut Image Info"), QVariantList{cut});
    page.insert(QStringLiteral("Crop Mode"), qint64(kCutPaper));
    // A new file in place of the old name: a copy's linked page list keeps its own bytes.
    return qv::plist::writePlist(path, page, qv::plist::Format::Xml);
}

} // namespace

ActionErr ContentOperate::deleteBookRawData(ActionInfo& actionInfo) {
    const QVariant objID = actionInfo.value("_inObjectID");
    if (objID.typeId() != QMetaType::QString || objID.toString().isEmpty()) return ActErr_InfoError;
    const auto contentID = DBController::getContentIDByObjID(objID.toString(), false);
    if (!contentID || !FileUtility::isValidContentID(*contentID)) return ActErr_DBCoreDataError;
    FileJournal* journal = engineJournal();
    if (!journal) return ActErr_DBCoreDataError;
    const QString raw = QDir::cleanPath(FileUtility::getRawManagedFolderPath(*contentID));
    if (!isRealFolder(raw) || !isRegularFile(raw + QStringLiteral("/1.dat"))) {
        QVLOG_ERROR("このコンテンツはブックモードではない");
        return ActErr_OK;
    }
    QVariantMap rollback;
    for (int n = 1;; ++n) {
        const QString name = QString::number(n) + QStringLiteral(".plist");
        const QString path = raw + u'/' + name;
        if (!isRegularFile(path)) break;
        std::optional<QVariant> cropMode;
        if (!toCutPaper(path, n, cropMode)) {
            QVLOG_ERROR("%s: no book page list, or it cannot be written", qUtf8Printable(path));
            RollbackOperate::rollbackDeleteBookRawData(rollback, raw);
            return FileHandler::getActionErr(
                FileError{FileError::Domain::FileAccess, int(ActErr_FileNotExist), path});
        }
        if (cropMode) rollback.insert(name, *cropMode);
    }
    // The records and the files go together; the lists stay in the cut-paper form.
    FileTransaction files(*journal, QStringLiteral("book raw data delete"));
    for (const QFileInfo& fi : QDir(raw).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString suffix = fi.suffix();
        if ((suffix == u"raw" || suffix == u"dat") && isRegularFile(fi.filePath()))
            files.remove(fi.filePath());
    }
    QVariantMap saved;
    const ActionErr code = files.run(
        [&](db::TransactionContext& t) { DBController::deleteRawDataByContentID(t, *contentID, saved); });
    if (code != ActErr_OK) {
        QVLOG_ERROR("book raw data not deleted: %lld", qlonglong(code));
        RollbackOperate::rollbackDeleteBookRawData(rollback, raw);
        return code;
    }
    actionInfo.set("_outFile", saved);
    return ActErr_OK;
}

void RollbackOperate::rollbackDeleteBookRawData(const QVariantMap& plistInfoDics,
                                                const QString& rawFolderPath) {
    for (auto it = plistInfoDics.begin(); it != plistInfoDics.end(); ++it) {
        const auto path = checkedJoin(rawFolderPath, it.key());
        if (!path) continue;
        const QVariant read = qv::plist::readPlist(*path);
        if (read.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap page = read.toMap();
        page.insert(QStringLiteral("Cut Image Info"), QVariantList());
        page.insert(QStringLiteral("Crop Mode"), it.value().toLongLong());
        qv::plist::writePlist(*path, page, qv::plist::Format::Xml);
    }
}

} // namespace qv::reg
