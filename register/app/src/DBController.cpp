/*
 * Answers questions about the home folder, user folders, contents and trash from the shared store,
 * and writes the home folder record. Each call fetches the shared stack anew and keeps no state;
 * reads run inside syncSearchForUI, the one write inside performAndWait. A missing stack or a
 * caught exception becomes none or false, so a caller cannot tell a failure from a plain negative
 * answer; only the log shows the exception.
 */
#include "DBController.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QUuid>

#include <exception>

namespace qv::reg {

using namespace qv::db;

namespace {
constexpr int kDazuFolderType = int(FolderType::qvDazuFolder);

PredicatePtr homeFolderPredicate() {
    return Predicate::equal(QStringLiteral("folderType"), kDazuFolderType);
}
} // namespace

// The first home-type record that has no parent and a non-empty location wins. The request names
// no sort order, so with several such records the choice is left to the store.
std::optional<QString> DBController::getDazuFolderPath() {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        return stack->syncSearchForUI([](ObjectContext& c) -> std::optional<QString> {
            const auto folders =
                c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(homeFolderPredicate()));
            for (const auto& f : folders) {
                if (f->parentFolder()) continue;
                const QString url = f->indexPath().toString();
                if (url.isEmpty()) continue;
                QString path = pathForFileURL(url);
                // Trailing slashes go so that callers can compare and join paths:
                // "/Users/a/Dazu//" becomes "/Users/a/Dazu". The size check keeps the root "/"
                // from becoming empty.
                while (path.size() > 1 && path.endsWith(u'/'))
                    path.chop(1);
                return path;
            }
            return std::nullopt;
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("home folder look-up failed: %s", e.what());
        return std::nullopt;
    }
}

// Adds a record without looking for an existing one, so the caller has to ask getDazuFolderPath()
// first.
bool DBController::createDazuFolder(const QString& path) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return false;
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    try {
        stack->performAndWait([&](TransactionContext& t) {
            auto f = t.create<QVFolderMO>();
            // The name is the last path component: in "/Users/a/Dazu" the last slash is at 8, so
            // the text from 9 on, "Dazu", is taken. With a trailing slash left on, the name would
            // be empty.
            f->setValue("name", trimmed.mid(trimmed.lastIndexOf(u'/') + 1));
            f->setValue("indexPath", fileURLForPath(trimmed, true));
            f->setValue("folderType", kDazuFolderType);
            // The sidebar lists it at the top level, opened; learned rules are kept by its id.
            f->setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            f->setValue("isExpanded", true);
            f->setValue("isTopLevel", true);
        });
        return true;
    } catch (const std::exception& e) {
        QVLOG_ERROR("home folder record failed: %s", e.what());
        return false;
    }
}

// Text that yields no object id answers false before the store is searched. The trash flag is not
// consulted, so a trashed content still counts.
bool DBController::isContentObjID(const QString& objID) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return false;
    try {
        const auto id = stack->managedObjectID(objID);
        if (!id) return false;
        return stack->syncSearchForUI(
            [&](ObjectContext& c) { return c.fetchExistingObject<QVContentMO>(*id) != nullptr; });
    } catch (const std::exception& e) {
        QVLOG_ERROR("content look-up failed: %s", e.what());
        return false;
    }
}

bool DBController::isUserFolderAdded(const QString& folderPath) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return false;
    QString trimmed = folderPath;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    try {
        return stack->syncSearchForUI([&](ObjectContext& c) {
            // The location is matched in both forms fileURLForPath can give, since the record may
            // hold either. The type condition keeps the home folder from counting as a user
            // folder.
            const auto predicate = Predicate::andPredicate(
                {Predicate::equal(QStringLiteral("folderType"), int(FolderType::userFolder)),
                 Predicate::in(QStringLiteral("indexPath"),
                               {fileURLForPath(trimmed, true), fileURLForPath(trimmed, false)})});
            return !c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(predicate)).empty();
        });
    } catch (const std::exception& e) {
        QVLOG_ERROR("user folder look-up failed: %s", e.what());
        return false;
    }
}

std::optional<QStringList> DBController::getAllObjIDsInTrash() {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    try {
        // The identifiers are copied out as strings inside the search, so no managed object is
        // used after the store access ends.
        const QStringList ids = stack->syncSearchForUI([](ObjectContext& c) {
            QStringList out;
            const auto predicate =
                Predicate::andPredicate({Predicate::equal(QStringLiteral("isInTrash"), true),
                                         Predicate::isNull(QStringLiteral("docCollection"))});
            for (const auto& content :
                 c.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(predicate)))
                out << content->stringObjectID();
            return out;
        });
        // An empty trash answers none, the same as a failed look-up; a returned list therefore has
        // at least one entry.
        if (ids.isEmpty()) return std::nullopt;
        return ids;
    } catch (const std::exception& e) {
        QVLOG_ERROR("trash look-up failed: %s", e.what());
        return std::nullopt;
    }
}

} // namespace qv::reg
