/*
 * Answers single questions about a stored content, identified by its contentId: its file paths,
 * scan details, title, dates, status values and page count. Each public method sets a default,
 * then passes a small reader to withContent, which finds the first matching content and runs the
 * reader on the read connection. An unknown id, an empty id, a closed store and a store error
 * therefore all leave the default in place. The methods do not tell these cases apart and throw no
 * store error.
 */
#include "DBController.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <exception>
#include <functional>

namespace qv::reg {

using namespace qv::db;

namespace {

// Runs `read` on the content with the identifier on a read-only connection; false when there is
// none or the store cannot be read.
bool withContent(const QString& contentID, const std::function<void(const QVContentMO&)>& read) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack || contentID.isEmpty()) return false;
    try {
        // The reader runs inside the search, while the content is attached to its context. Readers
        // copy plain values out and keep no reference to the object.
        return stack->syncSearchForUI([&](ObjectContext& c) {
            const auto found = c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                Predicate::equal(QStringLiteral("contentId"), contentID)));
            if (found.empty() || !found.front()) return false;
            read(*found.front());
            return true;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("content look-up failed: %s", e.what());
        return false;
    }
}

// Shared by the two scan path getters. A content without a scanInfo object, a value that is not a
// string and an empty string all give nullopt, so a returned text is never empty.
std::optional<QString> scanInfoText(const QString& contentID, const char* key) {
    std::optional<QString> out;
    withContent(contentID, [&](const QVContentMO& c) {
        if (const ObjectPtr scanInfo = c.object(QStringLiteral("scanInfo"))) {
            const QVariant v = scanInfo->value(QLatin1String(key));
            if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) out = v.toString();
        }
    });
    return out;
}

} // namespace

QStringList DBController::getFullPathsByContentID(const QString& contentID) {
    QStringList out;
    withContent(contentID, [&](const QVContentMO& c) {
        // Page files come first, in the order documents() gives them, and pages without a path are
        // skipped. The content's own path is used only when no page supplied one, so the two kinds
        // are never mixed.
        for (const auto& page : c.documents())
            if (const auto path = page ? ContentProperties::fullPath(*page) : std::nullopt) out << *path;
        if (!out.isEmpty()) return;
        if (const auto path = ContentProperties::fullPath(c)) out << *path;
    });
    return out;
}

std::optional<QString> DBController::getScanDataPathByContentID(const QString& contentID) {
    return scanInfoText(contentID, "scanDataPath");
}

std::optional<QString> DBController::getExtAppPathByContentID(const QString& contentID) {
    return scanInfoText(contentID, "extAppPath");
}

std::optional<QString> DBController::getOcrLangInDB(const QString& contentID) {
    std::optional<QString> out;
    withContent(contentID, [&](const QVContentMO& c) {
        const QVariant v = c.value(QStringLiteral("ocrLanguage"));
        // An empty language counts as not set, so callers need to test only for nullopt.
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) out = v.toString();
    });
    return out;
}

std::optional<QDateTime> DBController::getScanDateByContentID(const QString& contentID) {
    std::optional<QDateTime> out;
    withContent(contentID, [&](const QVContentMO& c) {
        const QVariant v = c.value(QStringLiteral("createDate"));
        // The type is checked before use because QVariant would otherwise convert other types,
        // such as text, into a date.
        if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) out = v.toDateTime();
    });
    return out;
}

std::optional<QString> DBController::getTitleByContentID(const QString& contentID) {
    std::optional<QString> out;
    withContent(contentID, [&](const QVContentMO& c) {
        const QVariant v = c.value(QStringLiteral("title"));
        // Unlike the language, an empty title is returned as an empty string; nullopt means no
        // content or no text value.
        if (v.typeId() == QMetaType::QString) out = v.toString();
    });
    return out;
}

std::optional<int64_t> DBController::getProcessStatusByContentID(const QString& contentID) {
    std::optional<int64_t> out;
    withContent(contentID, [&](const QVContentMO& c) {
        const QVariant v = c.value(QStringLiteral("processStatus"));
        // Null is kept apart from 0, so a status of 0 can be told from a missing one. The integer
        // getters below return 0 in both cases.
        if (!v.isNull()) out = v.toLongLong();
    });
    return out;
}

// Read from reserveInteger2, the same attribute that holds the cloud recognition flags changed by
// the reset methods of DBController.
int64_t DBController::getContentAIStatus(const QString& contentID) {
    int64_t out = 0;
    withContent(contentID,
                [&](const QVContentMO& c) { out = c.integerValue(QStringLiteral("reserveInteger2")); });
    return out;
}

// Kept in reserveInteger1; getOCRInfoByObjID treats any non-zero value there as data sync being
// on.
int64_t DBController::getDataSyncStatus(const QString& contentID) {
    int64_t out = 0;
    withContent(contentID,
                [&](const QVContentMO& c) { out = c.integerValue(QStringLiteral("reserveInteger1")); });
    return out;
}

int64_t DBController::getTotalPagesByContentID(const QString& contentID) {
    int64_t out = 0;
    withContent(contentID,
                [&](const QVContentMO& c) { out = c.value(QStringLiteral("totalPages")).toLongLong(); });
    return out;
}

} // namespace qv::reg
