// Whether a content's files still are what the store recorded, and the record of a PDF brought up
// to date with its file.

#include "DBController.h"

#include "FileAttributes.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QFileInfo>

#include <exception>

namespace qv::reg {

using namespace qv::db;

namespace {

struct FileRecord {
    QString path;
    std::optional<QDateTime> modified;
    int64_t size = 0;
};

std::optional<FileRecord> recordOf(const QVContentMO& c) {
    QString path = ContentProperties::fullPath(c).value_or(QString());
    if (path.isEmpty()) path = c.stringValue(QStringLiteral("bookmarkPath"));
    if (path.isEmpty()) return std::nullopt;
    const QVariant date = c.value(QStringLiteral("fileModifiedDate"));
    FileRecord r{path, std::nullopt, c.integerValue(QStringLiteral("fileSize"))};
    if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid()) r.modified = date.toDateTime();
    return r;
}

} // namespace

bool DBController::fileBeEdited(const std::optional<QString>& fileID) {
    QVLOG_INFO("fileBeEdited Start");
    std::vector<FileRecord> records;
    DataStackManager* stack = DataStackManager::shared();
    const auto id = stack && fileID ? stack->managedObjectID(*fileID) : std::nullopt;
    if (id) {
        try {
            stack->syncSearchForUI([&](ObjectContext& c) {
                const auto content = c.fetchExistingObject<QVContentMO>(*id);
                if (!content) return;
                for (const auto& page : content->documents())
                    if (page)
                        if (auto r = recordOf(*page)) records.push_back(*r);
                if (records.empty())
                    if (auto r = recordOf(*content)) records.push_back(*r);
            });
        } catch (const std::exception& e) {
            QVLOG_ERROR("fileBeEdited catch exception. %s", e.what());
        }
    }
    // The files are read after the store, outside any transaction.
    bool edited = false;
    for (FileRecord& r : records) {
        if (QFileInfo(r.path).suffix().toLower() == QLatin1String("bookmark"))
            if (const auto resolved = FileHandler::getFileFromBookmark(r.path)) r.path = *resolved;
        if (!QFileInfo::exists(r.path)) continue;
        const auto size = FileUtility::getFileSize(r.path);
        const auto modified = FileUtility::getModifyDate(r.path);
        // A record without a date never counts as changed.
        if (!size || !modified || !r.modified) continue;
        if (*size != r.size || *modified != *r.modified) edited = true;
    }
    QVLOG_INFO("fileBeEdited End");
    return edited;
}

int DBController::editPDFContent(const QString& contentID, const QString& pdfFilePath) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return 0;
    // The file's facts are read before the store change begins.
    const bool exists = QFileInfo(pdfFilePath).isFile();
    const int64_t newSize = exists ? FileUtility::getFileSize(pdfFilePath).value_or(0) : 0;
    const std::optional<QDateTime> newDate = exists ? FileUtility::getModifyDate(pdfFilePath) : std::nullopt;
    const int64_t pages = exists ? getPDFPageCount(pdfFilePath) : 0;
    int result = 0;
    try {
        stack->performAndWait([&](TransactionContext& t) {
            const auto found = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(ItemKey::contentIdKey.key(), contentID)));
            if (found.empty() || !found.front()) return;
            const auto& content = found.front();
            if (content->integerValue(QStringLiteral("fileType")) != 1 || !exists) {
                result = -1;
                return;
            }
            const QVariant recorded = content->value(QStringLiteral("fileModifiedDate"));
            const std::optional<QDateTime> oldDate =
                recorded.typeId() == QMetaType::QDateTime && recorded.toDateTime().isValid()
                    ? std::optional(recorded.toDateTime())
                    : std::nullopt;
            if (newSize == content->integerValue(QStringLiteral("fileSize")) && newDate == oldDate) return;
            t.update<QVContentMO>(std::static_pointer_cast<ManagedObject>(content), [&](QVContentMO& m) {
                m.setValue(QStringLiteral("fileSize"), qint64(newSize));
                m.setValue(QStringLiteral("fileModifiedDate"), newDate ? QVariant(*newDate) : QVariant());
                m.setValue(QStringLiteral("totalPages"), qint64(pages));
            });
            result = 1;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("editPDFContent catch exception. %s", e.what());
        return -1;
    }
    return result;
}

} // namespace qv::reg
