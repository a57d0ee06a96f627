#include "DBFolderHandle.h"

#include "DBContextMethod.h"
#include "DBFolderFrame.h"
#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/FolderOperations.h"
#include "QVDBManager/Predicate.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include <sys/stat.h>

namespace qv::reg {

using namespace qv::db;
using folderframe::folderOf;
using folderframe::transact;

namespace {

std::optional<QVariantList> fetchedList(const QVariantMap& answer) {
    const QVariant v = answer.value(kFetchedResultsKey);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}

} // namespace

void DBFolderHandle::initFolder(ActionInfo& info) {
    QVLOG_INFO("initFolder Start");
    DataStackManager* stack = DataStackManager::shared();
    const auto list = stack ? fetchedList(StackSearches::searchAllTopLevelItems(*stack, true)) : std::nullopt;
    if (list)
        info.set("_outFolders", *list);
    else
        info.fields.remove(QStringLiteral("_outFolders"));
    QVLOG_INFO("initFolder End");
}

void DBFolderHandle::searchFolder(ActionInfo& info) {
    QVLOG_INFO("searchFolder Start");
    DataStackManager* stack = DataStackManager::shared();
    const auto id = stack ? stack->managedObjectID(info.value("_inObjectID").toString()) : std::nullopt;
    if (id)
        if (const auto list = fetchedList(StackSearches::searchSubFolders(*stack, *id)))
            info.set("_outFolders", *list);
    QVLOG_INFO("searchFolder End");
}

void DBFolderHandle::orderFolder(ActionInfo& info) {
    const QVariant ids = info.value("_inFolderID");
    if (ids.typeId() != QMetaType::QVariantList && ids.typeId() != QMetaType::QStringList) {
        QVLOG_INFO("orderFolder Start");
        QVLOG_INFO("orderFolder End");
        return;
    }
    const QStringList list = ids.toStringList();
    transact("orderFolder", [&](TransactionContext& t, DataStackManager& s) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto folder = folderOf(t, s, list[i]);
            if (folder->integerValue(QStringLiteral("sortIndex")) == i) continue;
            folder->setValue("sortIndex", qlonglong(i));
            if (const ObjectPtr alias = folder->object(QStringLiteral("folderAlias")))
                alias->setValue("sortIndex", qlonglong(i));
        }
    });
}

void DBFolderHandle::unwrapFolder(ActionInfo& info) {
    transact("unwrapFolder", [&](TransactionContext& t, DataStackManager& s) {
        folderOf(t, s, info.value("_inObjectID").toString())
            ->setValue("isExpanded", qv::plist::variantAsBool(info.value("_inUnwrapState")).value_or(false));
    });
}

void DBFolderHandle::addFolder(ActionInfo& info) {
    // The directory's facts are read before the store is touched.
    transact(
        "addFolder",
        [&](TransactionContext& t, DataStackManager& s) {
            const auto parent = folderOf(t, s, info.value("_inDSTFolderID").toString());
            const QString parentPath = pathForFileURL(parent->indexPath().toString());
            if (parentPath.isEmpty()) throw DBFolderError(QStringLiteral("DB Error"), 11);
            const QString path = QDir::cleanPath(parentPath + u'/' + info.value("_inFolderName").toString());
            struct stat st {};
            const bool isDir = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
            t.create<QVFolderMO>([&](QVFolderMO& f) {
                f.setValue("name", path.mid(path.lastIndexOf(u'/') + 1));
                f.setValue("indexPath", DBContextMethod::folderURLOf(path));
                f.setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                f.setValue("folderType", parent->folderType());
                f.setValue("isExpanded", parent->boolValue(QStringLiteral("isExpanded")));
                f.setObject("parentFolder", parent);
                if (isDir) {
                    f.setValue("fileSystemNumber", qlonglong(st.st_ino));
                    f.setValue("modifiedDate", QFileInfo(path).lastModified().toUTC());
                }
            });
        },
        &info);
}

void DBFolderHandle::renameFolder(ActionInfo& info) {
    transact(
        "renameFolder",
        [&](TransactionContext& t, DataStackManager& s) {
            const auto folder = folderOf(t, s, info.value("_inFolderID").toString());
            const QVariant name = info.value("_inFolderName");
            if (folder->folderType() == 4) {
                folder->setValue("name", name.typeId() == QMetaType::QString ? name : QVariant());
                return;
            }
            const QString oldURL = folder->indexPath().toString();
            const QString oldPath = QDir::cleanPath(pathForFileURL(oldURL));
            const QString newPath =
                QDir::cleanPath(oldPath.left(oldPath.lastIndexOf(u'/')) + u'/' + name.toString());
            const QString newURL = DBContextMethod::folderURLOf(newPath);
            QString oldPrefix = oldURL;
            if (!oldPrefix.endsWith(u'/')) oldPrefix += u'/';
            // Every folder below, by whole components of the old location ("Docs/" never "Docs2/").
            const auto below = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                Predicate::beginsWith(QStringLiteral("indexPath"), oldPrefix)));
            for (const auto& f : below) {
                const QString url = f->indexPath().toString();
                if (f.get() == folder.get() || !url.startsWith(oldPrefix)) continue;
                f->setValue("indexPath", newURL + url.mid(oldPrefix.size()));
            }
            folder->setValue("name", name.toString());
            folder->setValue("indexPath", newURL);
        },
        &info);
}

QList<std::pair<QString, QString>>
DBFolderHandle::moveFolder(ActionInfo& info, const std::optional<MergeList>& items, bool isCaseSensitive) {
    QList<std::pair<QString, QString>> pairs;
    const QString folderID = info.value("_inFolderID").toString();
    transact(
        "moveFolder",
        [&](TransactionContext& t, DataStackManager&) {
            pairs = DBContextMethod::moveSubItems(folderID, info.value("_inDSTFolderID").toString(), t, items,
                                                  isCaseSensitive);
            // A merged folder is gone: its aliases went with it.
            if (pairs.isEmpty()) DBContextMethod::deleteAliasInFolder(t, folderID);
        },
        &info);
    return pairs;
}

QStringList DBFolderHandle::removeEmptyFolder(ActionInfo& info) {
    QStringList ids;
    transact(
        "removeFolderToTrash",
        [&](TransactionContext& t, DataStackManager& s) {
            const auto folder = folderOf(t, s, info.value("_inFolderID").toString());
            if (!folder->parentFolder() || folder->boolValue(QStringLiteral("isTopLevel")))
                throw DBFolderError(QStringLiteral("DB folder no found"), 11);
            QString prefix = folder->indexPath().toString();
            if (!prefix.endsWith(u'/')) prefix += u'/';
            // Only the deleted tree, by whole components and exact case: a sibling that differs in
            // letter case keeps its learned rules.
            const auto below = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                Predicate::beginsWith(QStringLiteral("indexPath"), prefix)));
            for (const auto& f : below)
                if (f && f->indexPath().toString().startsWith(prefix))
                    ids << f->stringValue(QStringLiteral("folderId"));
            if (!ids.contains(folder->stringValue(QStringLiteral("folderId"))))
                ids.prepend(folder->stringValue(QStringLiteral("folderId")));
            DBContextMethod::deleteAliasInFolder(t, info.value("_inFolderID").toString());
            FolderOperations::deleteFolder(*folder, t);
        },
        &info);
    return ids;
}

} // namespace qv::reg
