// Content look-ups of the facade: one identifier or attribute of a content from another, on the
// store's read-only connection.

#include "DBController.h"

#include "register/files/FileHandler.h"

#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <exception>
#include <functional>

namespace qv::reg {

using namespace qv::db;

namespace {

// Runs `read` on the content the object id names; false when none or the store cannot be read.
template <typename F> bool withContentObj(const QString& objID, const char* label, F&& read) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack || objID.isEmpty()) return false;
    try {
        const auto id = stack->managedObjectID(objID);
        if (!id) return false;
        return stack->syncSearchForUI([&](ObjectContext& c) {
            const auto content = c.fetchExistingObject<QVContentMO>(*id);
            if (!content) return false;
            read(*content);
            return true;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", label, e.what());
        return false;
    }
}

// Runs `read` on the first object of the class whose key equals the value; false when none.
template <typename T, typename F>
bool withFirst(const char* key, const QString& value, const char* label, F&& read) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack || value.isEmpty()) return false;
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            const auto found =
                c.fetchObjects<T>(FetchRequest::forClass<T>(Predicate::equal(QLatin1String(key), value)));
            if (found.empty() || !found.front()) return false;
            read(*found.front());
            return true;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s %s", label, e.what());
        return false;
    }
}

std::optional<QString> fileOf(const QVContentMO& c) {
    if (const auto path = ContentProperties::fullPath(c)) return *path;
    const QString bookmark = c.stringValue(QStringLiteral("bookmarkPath"));
    if (bookmark.isEmpty()) return std::nullopt;
    return FileHandler::getFileFromBookmark(bookmark).value_or(QString());
}

std::optional<int64_t> caseOf(int64_t stored) {
    if (stored < 1 || stored > 4) return std::nullopt;
    return stored;
}

} // namespace

QStringList DBController::getAllFilesInMO(const QVContentMO& contentMO) {
    QStringList out;
    const auto pages = contentMO.documents();
    if (!pages.empty()) {
        for (const auto& page : pages)
            if (page)
                if (const auto f = fileOf(*page)) out << *f;
        return out;
    }
    if (const auto f = fileOf(contentMO)) out << *f;
    return out;
}

std::optional<QString> DBController::getContentIDByObjID(const QString& objID, bool isIgnoreTrash) {
    std::optional<QString> out;
    const bool found = withContentObj(objID, "getContentIDByObjID", [&](const QVContentMO& c) {
        const QString id = c.stringValue(QStringLiteral("contentId"));
        if (!id.isEmpty() && !(isIgnoreTrash && c.isInTrash())) out = id;
    });
    if (!found && !objID.isEmpty()) QVLOG_ERROR("getContentIDByObjID catch exception. DB File no found (12)");
    return out;
}

std::optional<QString> DBController::getObjIDByContentID(const QString& contentID) {
    std::optional<QString> out;
    withFirst<QVContentMO>("contentId", contentID, "getObjIDByContentID",
                           [&](const QVContentMO& c) { out = c.stringObjectID(); });
    return out;
}

std::optional<QString> DBController::getObjIDByFolderID(const QString& folderID) {
    std::optional<QString> out;
    withFirst<QVFolderMO>("folderId", folderID, "getObjIDByFolderID",
                          [&](const QVFolderMO& f) { out = f.stringObjectID(); });
    return out;
}

std::optional<QStringList> DBController::getContentFullPathsByObjID(const QString& objID) {
    QStringList out;
    withContentObj(objID, "getContentFullPathsByObjID",
                   [&](const QVContentMO& c) { out = getAllFilesInMO(c); });
    if (out.isEmpty()) return std::nullopt;
    return out;
}

std::optional<std::pair<QStringList, QVariantMap>>
DBController::getContentFilesAndDicInfoByObjID(const QString& objID) {
    std::optional<std::pair<QStringList, QVariantMap>> out;
    if (!withContentObj(objID, "checkContentFilesExist", [&](const QVContentMO& c) {
            out.emplace(getAllFilesInMO(c), DictionaryForm::asDictionaryForUI(c));
        }))
        QVLOG_WARN("DB file no exist");
    return out;
}

std::optional<QStringList> DBController::getFileNamesByContentID(const QString& contentID) {
    std::optional<QStringList> out;
    withFirst<QVContentMO>("contentId", contentID, "getFileNamesByContentID catch exception.",
                           [&](const QVContentMO& c) {
                               QStringList names;
                               const auto pages = c.documents();
                               if (pages.empty()) names << c.stringValue(QStringLiteral("fileName"));
                               for (const auto& p : pages)
                                   names << (p ? p->stringValue(QStringLiteral("fileName")) : QString());
                               out = names;
                           });
    return out;
}

std::optional<QVariantMap> DBController::getDicInfoByContentID(const QString& contentID) {
    std::optional<QVariantMap> out;
    withFirst<QVContentMO>("contentId", contentID, "getDicInfoByContentID",
                           [&](const QVContentMO& c) { out = DictionaryForm::asDictionaryForUI(c); });
    return out;
}

std::optional<int64_t> DBController::getContentTypeByContentID(const QString& contentID) {
    std::optional<int64_t> out;
    withFirst<QVContentMO>("contentId", contentID, "getContentTypeByContentID",
                           [&](const QVContentMO& c) { out = caseOf(c.docType()); });
    return out;
}

std::optional<int64_t> DBController::getContentFileTypeByContentID(const QString& contentID) {
    std::optional<int64_t> out;
    withFirst<QVContentMO>(
        "contentId", contentID, "getContentFileTypeByContentID",
        [&](const QVContentMO& c) { out = caseOf(c.integerValue(QStringLiteral("fileType"))); });
    return out;
}

int64_t DBController::getDocTypeStatusByContentID(const QString& contentID) {
    int64_t out = 0;
    withFirst<QVContentMO>("contentId", contentID, "getDocTypeStatusByContentID", [&](const QVContentMO& c) {
        out = c.integerValue(QStringLiteral("reserveInteger0"));
    });
    return out;
}

std::pair<std::optional<int64_t>, std::optional<QString>>
DBController::getContentInfoByObjID(const std::optional<QString>& objID) {
    std::pair<std::optional<int64_t>, std::optional<QString>> out;
    if (!objID) return out;
    withContentObj(*objID, "getContentInfoByObjID", [&](const QVContentMO& c) {
        out.first = c.docType();
        const QString id = c.stringValue(QStringLiteral("contentId"));
        if (!id.isEmpty()) out.second = id;
    });
    return out;
}

QStringList DBController::getContentObjIDsByDicInfo(const QVariantMap& dic) {
    QStringList out;
    const QVariant content = dic.value(QStringLiteral("Content"));
    if (content.typeId() != QMetaType::QVariantMap) return out;
    const QVariant inserted = content.toMap().value(QStringLiteral("inserted"));
    if (inserted.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& v : inserted.toList()) {
        const QVariantMap m = v.toMap();
        if (m.value(QStringLiteral("docCollection")).typeId() == QMetaType::QString) continue;
        const QVariant id = m.value(QStringLiteral("objectId"));
        if (id.typeId() == QMetaType::QString) out << id.toString();
    }
    return out;
}

} // namespace qv::reg
