// Folder trees rearranged inside a transaction: a folder moved below another or merged into the
// one of its name there, the renames the disk made on the way, and the sidebar aliases that point
// into a folder that moves or goes.
#include "DBContextMethod.h"
#include "DBFolderHandle.h"

#include "EngineTypes.h"
#include "FileNames.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/FolderOperations.h"
#include "QVDBManager/Predicate.h"
#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

namespace qv::reg {

using namespace qv::db;

namespace {

std::shared_ptr<QVFolderMO> resolveFolder(TransactionContext& t, const QString& objID, const char* domain,
                                          int code) {
    DataStackManager* s = DataStackManager::shared();
    const auto id = s ? s->managedObjectID(objID) : std::nullopt;
    const auto folder = id ? t.fetchExistingObject<QVFolderMO>(*id) : nullptr;
    if (!folder) throw DBFolderError(QString::fromLatin1(domain), code);
    return folder;
}

QString pathOf(const QVFolderMO& f) {
    return QDir::cleanPath(pathForFileURL(f.indexPath().toString()));
}

bool sameName(const QString& a, const QString& b, bool isCaseSensitive) {
    return isCaseSensitive ? a == b : a.toLower() == b.toLower();
}

bool inside(const QString& folder, const QString& path) {
    return getFolderRelationShip(folder, path) == FolderRelationShip::ParentToChild;
}

} // namespace

void DBContextMethod::moveFolder_ChangeFileName(TransactionContext&, QVContentMO& fileMO,
                                                const std::optional<MergeList>& items) {
    if (!items) return;
    const auto rename = [&](QVContentMO& c, const QString& fullPath) {
        const QString p = QDir::cleanPath(fullPath);
        for (const auto& r : *items) {
            if (!r->isNameChanged || QDir::cleanPath(r->srcFullPath) != p) continue;
            c.setValue("fileName", r->desFullPath.mid(r->desFullPath.lastIndexOf(u'/') + 1));
            c.setValue("modifiedDate", QDateTime::currentDateTimeUtc());
            return;
        }
    };
    try {
        const auto pages = fileMO.documents();
        if (!pages.empty()) {
            for (const auto& page : pages) {
                if (!page) continue;
                const auto full = ContentProperties::fullPath(*page);
                if (!full) throw DBFolderError(QStringLiteral("DB file error"), 12);
                rename(*page, *full);
            }
        } else if (const auto full = ContentProperties::fullPath(fileMO)) {
            rename(fileMO, *full);
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("moveFolder_ChangeFileName catch exception. %s", e.what());
        throw;
    }
}

std::pair<std::vector<std::shared_ptr<QVContentMO>>, std::vector<std::shared_ptr<QVFolderMO>>>
DBContextMethod::enumerateFolderMO(QVFolderMO& parent, const std::vector<std::shared_ptr<QVFolderMO>>& skip) {
    const auto skipped = [&](QVFolderMO& f) {
        return std::any_of(skip.begin(), skip.end(), [&](const auto& s) {
            if (!s) return false;
            const QString id = s->stringValue(QStringLiteral("folderId"));
            return id.isEmpty() ? s->stringObjectID() == f.stringObjectID()
                                : id == f.stringValue(QStringLiteral("folderId"));
        });
    };
    std::pair<std::vector<std::shared_ptr<QVContentMO>>, std::vector<std::shared_ptr<QVFolderMO>>> out;
    if (skipped(parent)) return out;
    for (const auto& sub : parent.subFolders()) {
        if (!sub || skipped(*sub)) continue;
        out.second.push_back(sub);
        auto below = enumerateFolderMO(*sub, skip);
        out.first.insert(out.first.end(), below.first.begin(), below.first.end());
        out.second.insert(out.second.end(), below.second.begin(), below.second.end());
    }
    for (const auto& c : parent.contents())
        if (c) out.first.push_back(c);
    return out;
}

QList<std::pair<QString, QString>>
DBContextMethod::moveSubItems(const QString& srcObjID, const QString& dstObjID, TransactionContext& t,
                              const std::optional<MergeList>& items, bool isCaseSensitive) {
    std::shared_ptr<QVFolderMO> S, D;
    try {
        S = resolveFolder(t, srcObjID, "DB Folder ID Error", 13);
        D = resolveFolder(t, dstObjID, "DB Folder ID Error", 13);
    } catch (const std::exception& e) {
        QVLOG_ERROR("moveSubItems catch exception. %s", e.what());
        throw;
    }
    return moveSubItems(S, D, t, items, isCaseSensitive);
}

QList<std::pair<QString, QString>> DBContextMethod::moveSubItems(const std::shared_ptr<QVFolderMO>& S,
                                                                 const std::shared_ptr<QVFolderMO>& D,
                                                                 TransactionContext& t,
                                                                 const std::optional<MergeList>& items,
                                                                 bool isCaseSensitive) {
    QList<std::pair<QString, QString>> pairs;
    try {
        std::shared_ptr<QVFolderMO> M;
        for (const auto& sub : D->subFolders())
            if (sub && sub != S && !sub->isInTrash() && sameName(sub->name(), S->name(), isCaseSensitive))
                M = sub;
        const QString sPath = pathOf(*S);
        if (!M && items) {
            MergeList files, folders;
            for (const auto& r : *items)
                if (r->isNameChanged && inside(sPath, r->srcFullPath)) (r->isFolder ? folders : files) << r;
            if (!files.isEmpty() || !folders.isEmpty()) {
                auto [contents, below] = enumerateFolderMO(*S);
                if (!files.isEmpty())
                    for (const auto& c : contents)
                        moveFolder_ChangeFileName(t, *c, files);
                // The deepest first, so that a rename never changes a path still to be compared.
                std::vector<std::pair<std::shared_ptr<QVFolderMO>, QString>> renames;
                for (const auto& f : below)
                    for (const auto& r : folders)
                        if (QDir::cleanPath(r->srcFullPath) == pathOf(*f))
                            renames.emplace_back(f, r->desName);
                std::sort(renames.begin(), renames.end(), [](const auto& a, const auto& b) {
                    return pathOf(*a.first).size() > pathOf(*b.first).size();
                });
                for (const auto& [f, name] : renames)
                    FolderOperations::rename(*f, name);
            }
        }
        std::optional<QString> ownName;
        if (items)
            for (const auto& r : *items)
                if (r->isFolder && r->isNameChanged && QDir::cleanPath(r->srcFullPath) == sPath) {
                    ownName = r->desName;
                    break;
                }
        if (ownName) {
            FolderOperations::rename(*S, *ownName);
        } else if (M) {
            const auto subs = S->subFolders();
            for (const auto& sub : subs)
                if (sub) pairs << moveSubItems(sub, M, t, items, isCaseSensitive);
            const auto contents = S->contents();
            for (const auto& c : contents) {
                if (!c) continue;
                moveFolder_ChangeFileName(t, *c, items);
                c->move(M);
            }
            pairs << std::pair{S->stringValue(QStringLiteral("folderId")),
                               M->stringValue(QStringLiteral("folderId"))};
            t.deleteObject(S);
            return pairs;
        }
        FolderOperations::move(*S, *D);
    } catch (const std::exception& e) {
        QVLOG_ERROR("moveSubItems catch exception. %s", e.what());
        throw;
    }
    return pairs;
}

void DBContextMethod::deleteAliasInFolder(TransactionContext& t, const QString& objectID) {
    try {
        const auto F = resolveFolder(t, objectID, "DB folder no found", 13);
        const QString fPath = pathOf(*F);
        auto top = t.fetchObjects<QVFolderMO>(
            FetchRequest::forClass<QVFolderMO>(Predicate::equal(QStringLiteral("isTopLevel"), true)));
        std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
            return a->integerValue(QStringLiteral("sortIndex")) <
                   b->integerValue(QStringLiteral("sortIndex"));
        });
        QStringList gone;
        std::vector<std::shared_ptr<QVFolderAliasMO>> kept;
        for (const auto& item : top) {
            const auto alias = std::dynamic_pointer_cast<QVFolderAliasMO>(item);
            const auto original = alias ? alias->originalFolder() : nullptr;
            if (!original) continue;
            const auto rel = getFolderRelationShip(pathOf(*original), fPath);
            if (rel == FolderRelationShip::ChildToParent || rel == FolderRelationShip::Equal) {
                gone << original->stringValue(QStringLiteral("folderId"));
                t.deleteObject(alias);
            } else {
                kept.push_back(alias);
            }
        }
        qlonglong counter = 1;
        for (const auto& alias : kept) {
            const auto original = alias->originalFolder();
            if (gone.contains(original->stringValue(QStringLiteral("folderId")))) continue;
            original->setValue("sortIndex", counter);
            alias->setValue("sortIndex", counter);
            ++counter;
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("deleteAliasInFolder catch exception. %s", e.what());
    }
}

} // namespace qv::reg
