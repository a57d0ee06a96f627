/*
 * Looks up and adds folder records in the database, and finds or creates the option records that
 * converted items refer to. Lookups run through syncSearchForUI on the shared data stack and hand
 * back DBFolder values instead of managed objects. Folder additions that open their own
 * transaction use performAndWait with two steps: the first creates the records, the second reads
 * the result from the save. Methods that take a TransactionContext work inside the caller's
 * transaction, and their objects belong to it. Missing folders are reported by exceptions, whereas
 * the option lookups log a failure and return null.
 */
#include "QVHCDBController.h"

#include "DBFolderHandle.h"
#include "QVHCError.h"

#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContextSearches.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/OptionOperations.h"
#include "QVDBManager/TransactionContext.h"
#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace qv::reg {

using namespace qv::db;
using DBFolder = QVHCDBController::DBFolder;

namespace {

PredicatePtr notInTrash() {
    return Predicate::equal(QStringLiteral("isInTrash"), false);
}

PredicatePtr withFolderId(const QString& id) {
    return Predicate::equal(QString::fromLatin1(ItemKey::Text::folderIdKey), id);
}

// Goes through the same fileURLForPath call as fillFromDisk, so the query has the form of the
// stored value. The path is cleaned first, which makes "/a/b/" and "/a/./b" find the same record;
// upper and lower case are not told apart.
PredicatePtr atPath(const QString& path) {
    return Predicate::compare(QStringLiteral("indexPath"), Op::Equal,
                              fileURLForPath(QDir::cleanPath(path), true), CaseInsensitive);
}

// Separates a missing or wrongly typed value from an empty string, which is returned as a present
// value.
std::optional<QString> text(const QVariantMap& dict, const char* key) {
    const QVariant v = dict.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// The first folder record the read gives, as a record; none without a store.
template <typename F> std::optional<DBFolder> readFirst(F&& fetch) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    // The record is turned into a DBFolder inside the read, so no managed object is carried out of
    // its context.
    return stack->syncSearchForUI([&](ObjectContext& c) -> std::optional<DBFolder> { return fetch(c); });
}

// No sort order is requested by the callers, so with several matches none of them should be relied
// on to come first.
std::optional<DBFolder> firstOf(const std::vector<std::shared_ptr<QVFolderMO>>& list) {
    if (list.empty()) return std::nullopt;
    return DBFolder(list.front().get());
}

// The one folder record that the save inserted under "Folder".
std::optional<DBFolder> insertedFolder(const QVariantMap& saved) {
    const QVariantList inserted =
        saved.value(QStringLiteral("Folder")).toMap().value(QStringLiteral("inserted")).toList();
    // Exactly one is required: with none or several there is no telling which folder the caller
    // asked for.
    if (inserted.size() != 1 || inserted.front().typeId() != QMetaType::QVariantMap) return std::nullopt;
    return DBFolder(inserted.front().toMap());
}

// A new folder record of the directory: its name, location and a fresh id; its file facts when the
// directory is there. False when nothing is at the path.
bool fillFromDisk(QVFolderMO& f, const QString& path) {
    // The path must come without a trailing slash, since QFileInfo would then give an empty name;
    // callers here clean it first. Name, location and id are set before the disk is looked at, so
    // they are present even when the method returns false.
    f.setValue("name", QFileInfo(path).fileName());
    f.setValue("indexPath", fileURLForPath(path, true));
    f.setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    struct stat st {};
    // lstat describes a link itself, so for a linked folder the number and date are those of the
    // link.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    f.setValue("fileSystemNumber", qlonglong(st.st_ino));
    // Seconds and nanoseconds are joined into milliseconds: 5 s and 250000000 ns give 5250. Finer
    // digits are cut off.
    f.setValue("modifiedDate", QDateTime::fromMSecsSinceEpoch(
                                   qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC));
    return true;
}

} // namespace

// A null record gives a DBFolder with every field empty.
DBFolder::DBFolder(const QVFolderMO* folder) {
    if (!folder) return;
    objectid = folder->stringObjectID();
    folderid = folder->stringValue(QStringLiteral("folderId"));
    name = folder->name();
    const QString url = folder->indexPath().toString();
    // An empty location leaves indexpath unset, so callers can test for its presence instead of
    // for an empty string.
    if (!url.isEmpty()) indexpath = QDir::cleanPath(pathForFileURL(url));
}

// Builds the same value from the dictionary form that a save hands back. Values that are no
// strings leave their fields unset.
DBFolder::DBFolder(const QVariantMap& dict) {
    objectid = text(dict, ItemKey::Text::objectIdKey);
    folderid = text(dict, ItemKey::Text::folderIdKey);
    name = text(dict, "name");
    // A URL that yields no path is treated like a missing one.
    if (const auto url = text(dict, "indexPath"); url && !pathForFileURL(*url).isEmpty())
        indexpath = QDir::cleanPath(pathForFileURL(*url));
}

// Two outcomes have to be told apart: without a store the result is empty, while a store that
// lacks the folder gives a present DBFolder whose fields are all unset. Callers must therefore
// look at the fields and not just at the optional.
std::optional<DBFolder> QVHCDBController::getQVDazuFolder() {
    return readFirst([](ObjectContext& c) -> std::optional<DBFolder> {
        const auto list =
            c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
                {ContextSearches::predicateTopLevelFolderItems(), notInTrash(),
                 Predicate::equal(QStringLiteral("folderType"), int(FolderType::qvDazuFolder))})));
        return list.empty() ? DBFolder() : DBFolder(list.front().get());
    });
}

// Also finds folders in the trash, unlike findFolderAt and findFolderMO. A missing id is an error
// of the caller and throws before the store is asked; an unknown id just gives none.
std::optional<DBFolder> QVHCDBController::findFolder(const std::optional<QString>& folderId) {
    if (!folderId) throw QVHCError(ActErr_InfoError, QString());
    return readFirst([&](ObjectContext& c) {
        return firstOf(
            c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(withFolderId(*folderId))));
    });
}

// Leaves out folders in the trash, so a trashed record doesn't stand for a directory that is still
// in use.
std::optional<DBFolder> QVHCDBController::findFolderAt(const std::optional<QString>& path) {
    if (!path) throw QVHCError(ActErr_InfoError, QString());
    return readFirst([&](ObjectContext& c) {
        return firstOf(c.fetchObjects<QVFolderMO>(
            FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate({notInTrash(), atPath(*path)}))));
    });
}

std::optional<DBFolder> QVHCDBController::findFolderNamed(const QString& name, bool isTopLevel,
                                                          std::optional<FolderType> folderType) {
    return readFirst([&](ObjectContext& c) -> std::optional<DBFolder> {
        // The trash filter always applies; the other two conditions join it only when asked for,
        // so with false and no type every folder outside the trash is a candidate.
        std::vector<PredicatePtr> all{notInTrash()};
        if (isTopLevel) all.push_back(ContextSearches::predicateTopLevelFolderItems());
        if (folderType) all.push_back(Predicate::equal(QStringLiteral("folderType"), int(*folderType)));
        // The name is compared here and not in the query, which makes the match exact: "Scan"
        // doesn't find "scan". Records whose name is no string are passed over.
        for (const auto& f :
             c.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(all))))
            if (f->value(QStringLiteral("name")).typeId() == QMetaType::QString && f->name() == name)
                return DBFolder(f.get());
        return std::nullopt;
    });
}

// True when the record at the path has an object under folderAlias. Without a store, or without a
// record at the path, the answer is false.
bool QVHCDBController::isAllocationFolder(const QString& path) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return false;
    return stack->syncSearchForUI([&](ObjectContext& c) {
        const auto list = c.fetchObjects<QVFolderMO>(
            FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate({notInTrash(), atPath(path)})));
        return !list.empty() && list.front()->object(QStringLiteral("folderAlias")) != nullptr;
    });
}

int64_t QVHCDBController::countAllocationFolder() {
    DataStackManager* stack = DataStackManager::shared();
    // -1 keeps a missing store apart from a store with no alias folders, which gives 0.
    if (!stack) return -1;
    return stack->syncSearchForUI([&](ObjectContext& c) -> int64_t {
        return c.fetchCount(FetchRequest::forClass<QVFolderMO>(Predicate::andPredicate(
            {ContextSearches::predicateTopLevelFolderItems(), notInTrash(),
             Predicate::equal(QStringLiteral("folderType"), int(FolderType::folderAlias))})));
    });
}

// Takes its input from the action's "_inDSTFolderID" and "_inFolderName" and leaves the answer in
// "_outFolder". The parent is given by its object id, not by the folderId that addLinkFolder
// expects.
void QVHCDBController::addFolder(ActionInfo& info, bool isExpanded) {
    QVLOG_INFO("addFolder Start");
    const QVariant parentID = info.value("_inDSTFolderID");
    const QVariant name = info.value("_inFolderName");
    if (parentID.typeId() != QMetaType::QString || name.typeId() != QMetaType::QString ||
        !QUrl(parentID.toString()).isValid())
        throw QVHCError(ActErr_InfoError, QString());
    DataStackManager* stack = DataStackManager::shared();
    // Without a store the method returns quietly and "_outFolder" is not set, so callers can't
    // take a normal return as proof of a new record.
    if (!stack) return;
    stack->performAndWait(
        [&](TransactionContext& t) {
            const auto id = stack->managedObjectID(parentID.toString());
            const auto parent = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
            const QString parentPath = parent ? pathForFileURL(parent->indexPath().toString()) : QString();
            // One test covers three cases: an id the store can't resolve, a record that is gone
            // and a parent without a location.
            if (parentPath.isEmpty()) throw DBFolderError(QStringLiteral("DB Error"), 11);
            const QString path = QDir::cleanPath(parentPath + u'/' + name.toString());
            // fillFromDisk runs inside the create callback, so its answer is carried out through
            // this variable and judged after the record is made.
            bool found = false;
            t.create<QVFolderMO>([&](QVFolderMO& f) {
                found = fillFromDisk(f, path);
                // The new folder takes over its parent's type, so a folder below a network folder
                // is a network folder too.
                f.setValue("folderType", parent->folderType());
                f.setValue("isExpanded", isExpanded);
                f.setObject("parentFolder", parent);
            });
            if (!found) throw QVHCError(ActErr_FolderNotExist, QString());
        },
        [&](TransactionContext&, const SaveInfo& saved) {
            // Filled in the second step because the dictionary is made from the save's own
            // information, which the first step doesn't have.
            info.set("_outFolder", DictionaryForm::asDictionaryForUI(&saved));
        });
    QVLOG_INFO("addFolder End");
}

// Creates the record in the caller's transaction, so several folders can be added in one save. The
// parent is looked up by folderId, in the trash as well. The path is used as given and should
// already be clean, as linkFolder makes it.
std::shared_ptr<QVFolderMO> QVHCDBController::addLinkFolder(TransactionContext& t, const QString& parentId,
                                                            const QString& folderPath) {
    const auto parents =
        t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(withFolderId(parentId)));
    if (parents.empty()) {
        QVLOG_ERROR("ActErr_DBFolderNotExist:failed to fetch parent folder in database. parentId=%s path=%s",
                    qUtf8Printable(parentId), qUtf8Printable(folderPath));
        throw QVHCError(ActErr_DBFolderNotExist, QString());
    }
    const auto parent = parents.front();
    bool found = false;
    const auto folder = t.create<QVFolderMO>([&](QVFolderMO& f) {
        found = fillFromDisk(f, folderPath);
        f.setValue("folderType", parent->folderType());
        f.setValue("isExpanded", false);
        f.setObject("parentFolder", parent);
    });
    // Thrown out of the caller's transaction step, so one missing directory ends that step and not
    // only this folder.
    if (!found) {
        QVLOG_ERROR("ActErr_FolderNotExist:parent folder not exists in pc. path=%s",
                    qUtf8Printable(folderPath));
        throw QVHCError(ActErr_FolderNotExist, QString());
    }
    return folder;
}

// Wraps addLinkFolder in a transaction of its own. A missing parent or directory throws, while an
// empty result means no store or a save that didn't insert exactly one folder.
std::optional<DBFolder> QVHCDBController::linkFolder(const QString& folderPath, const QString& parentId) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    std::optional<DBFolder> result;
    stack->performAndWait(
        [&](TransactionContext& t) { addLinkFolder(t, parentId, QDir::cleanPath(folderPath)); },
        [&](TransactionContext&, const SaveInfo& saved) {
            result = insertedFolder(DictionaryForm::asDictionaryForUI(&saved));
        });
    return result;
}

// Registers a directory as a pair of records: a folder that holds the location and an alias that
// stands for it at the top level under a name of its own.
std::optional<DBFolder> QVHCDBController::linkAliasFolder(const QString& folderPath,
                                                          const QString& aliasName) {
    const QString path = QDir::cleanPath(folderPath);
    // Decided from the path alone, and stored as the type of the folder record.
    const FolderType type =
        FileUtility::isNetWorkPath(path) ? FolderType::networkFolder : FolderType::userFolder;
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return std::nullopt;
    std::optional<DBFolder> result;
    stack->performAndWait(
        [&](TransactionContext& t) {
            // Both records take the place after every top-level item, the trash's included.
            const qlonglong n =
                qlonglong(t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                                                         ContextSearches::predicateTopLevelFolderItems()))
                              .size());
            // The folder itself is kept off the top level, where its alias takes its place. The
            // answer of fillFromDisk isn't used: when nothing is at the path, the record is still
            // made, without file number and date. With five top-level items, folder and alias both
            // get sort index 5.
            const auto folder = t.create<QVFolderMO>([&](QVFolderMO& f) {
                fillFromDisk(f, path);
                f.setValue("folderType", int(type));
                f.setValue("isExpanded", true);
                f.setValue("isTopLevel", false);
                f.setValue("sortIndex", n);
            });
            // Comes second because it refers to the folder just created.
            t.create<QVFolderAliasMO>([&](QVFolderAliasMO& a) {
                a.setValue("name", aliasName);
                a.setValue("isTopLevel", true);
                a.setObject("originalFolder", folder);
                a.setValue("sortIndex", n);
            });
        },
        [&](TransactionContext&, const SaveInfo& saved) {
            // Describes the folder record; the alias isn't part of the result.
            result = insertedFolder(DictionaryForm::asDictionaryForUI(&saved));
        });
    return result;
}

// Finds or creates the region option with this text. No value gives null without touching the
// database, and a failure is logged and gives null too, so the caller's item can go on without a
// region.
std::shared_ptr<ManagedObject> QVHCDBController::addRegionMO(const std::optional<QString>& value,
                                                             TransactionContext& t) {
    QVLOG_INFO("addRegionMO Start");
    std::shared_ptr<ManagedObject> region;
    if (value) {
        try {
            region = std::dynamic_pointer_cast<QVRegionMO>(
                OptionOperations::createOptionIfNotExists(t, QStringLiteral("Region"), *value));
            // Thrown to reach the handler below, so a record of the wrong class is logged like any
            // database error.
            if (!region) throw QVHCError(ActErr_DBCoreDataError, QStringLiteral("not a region"));
            // Set for found and new options alike, so an option hidden earlier shows up again once
            // a converted item uses it.
            region->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
            region->setValue("isHidden", false);
        } catch (const std::exception& e) {
            QVLOG_ERROR("addRegionMO catch exception. %s", e.what());
            // The variable may already hold the option when a later setValue throws; clearing it
            // keeps a half-updated option from being returned.
            region.reset();
        }
    }
    QVLOG_INFO("addRegionMO End");
    return region;
}

// Works like addRegionMO, with an optional parent category. The parent is settled first because
// the category is looked up or created below it; if that fails, the category is given up as well
// and null is returned.
std::shared_ptr<ManagedObject> QVHCDBController::addCategoryMO(const std::optional<QString>& value,
                                                               const std::optional<QString>& under,
                                                               TransactionContext& t) {
    QVLOG_INFO("addCategoryMO Start");
    std::shared_ptr<ManagedObject> category;
    if (value) {
        try {
            ObjectPtr parent;
            if (under) {
                parent = std::dynamic_pointer_cast<QVCategoryMO>(
                    OptionOperations::createOptionIfNotExists(t, QStringLiteral("Category"), *under));
                if (!parent) throw QVHCError(ActErr_DBCoreDataError, QStringLiteral("not a category"));
            }
            category = std::dynamic_pointer_cast<QVCategoryMO>(
                OptionOperations::createOptionIfNotExists(t, QStringLiteral("Category"), *value, parent));
            if (!category) throw QVHCError(ActErr_DBCoreDataError, QStringLiteral("not a category"));
            // Only the category itself is dated and shown again; the parent's fields aren't
            // touched here.
            category->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
            category->setValue("isHidden", false);
        } catch (const std::exception& e) {
            QVLOG_ERROR("addCategoryMO catch exception. %s", e.what());
            // Drops a category that was found but couldn't be updated completely.
            category.reset();
        }
    }
    QVLOG_INFO("addCategoryMO End");
    return category;
}

namespace {

// The first option of the entity with the code, shown again when it was hidden.
std::shared_ptr<ManagedObject> optionByCode(TransactionContext& t, const QString& entity, int code,
                                            const char* failure, const QString& name) {
    // Only looks up and never creates: a code without a record gives null with no log line, while
    // an exception is logged with the given text and name.
    try {
        const auto found = t.fetchObjects<ManagedObject>(
            FetchRequest(entity, Predicate::equal(QStringLiteral("code"), code)));
        if (found.empty()) return nullptr;
        const auto o = found.front();
        // The query doesn't filter on isHidden, so hidden options are found. The date changes only
        // when the option is really shown again, in contrast to addRegionMO, which sets it on each
        // use.
        if (o->boolValue(QStringLiteral("isHidden"))) {
            o->setValue("isHidden", false);
            o->setValue("modifiedDate", QDateTime::currentDateTimeUtc());
        }
        return o;
    } catch (const std::exception&) {
        QVLOG_ERROR("%s%s", failure, qUtf8Printable(name));
        return nullptr;
    }
}

} // namespace

// Maps the receipt's number to an option: 0 is personal, 1 is business, and 99 or no number is
// other. Any further number, such as 5, keeps the default type. The query uses the enum's value as
// code, not the receipt's number.
std::shared_ptr<ManagedObject> QVHCDBController::findTaxType(TransactionContext& t,
                                                             std::optional<int32_t> n) {
    TaxType type = defaultTaxTypeValue();
    if (!n || *n == 99)
        type = TaxType::other;
    else if (*n == 0)
        type = TaxType::personal;
    else if (*n == 1)
        type = TaxType::business;
    return optionByCode(t, QStringLiteral("TaxType"), int(type),
                        "failure: fetch QVTaxTypeMO taxType=", description(type));
}

// Same scheme as findTaxType with other numbers: none or 0 is unknown, 1 is deduction, 2 is
// notDeduction, and a number like 3 falls back to the default category.
std::shared_ptr<ManagedObject> QVHCDBController::findTaxCatetory(TransactionContext& t,
                                                                 std::optional<int32_t> n) {
    TaxCategory category = defaultTaxCategoryValue();
    if (!n || *n == 0)
        category = TaxCategory::unknown;
    else if (*n == 1)
        category = TaxCategory::deduction;
    else if (*n == 2)
        category = TaxCategory::notDeduction;
    return optionByCode(t, QStringLiteral("TaxCategory"), int(category),
                        "failure: fetch QVTaxCategoryMO taxCategory=", description(category));
}

// Gives a managed object of the caller's transaction, fit to be linked to other records there.
// Only a unique match outside the trash counts: if two folders share the id, the result is null
// rather than an arbitrary one of them. Errors are logged and give null as well.
std::shared_ptr<QVFolderMO> QVHCDBController::findFolderMO(const std::optional<QString>& folderId,
                                                           TransactionContext& t) {
    if (!folderId) return nullptr;
    try {
        const auto list = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
            Predicate::andPredicate({notInTrash(), withFolderId(*folderId)})));
        return list.size() == 1 ? list.front() : nullptr;
    } catch (const std::exception&) {
        QVLOG_ERROR("failure: fetch QVFolderMO folderID=%s", qUtf8Printable(*folderId));
        return nullptr;
    }
}

} // namespace qv::reg
