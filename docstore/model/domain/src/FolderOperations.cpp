/*
 * Trashes, restores, renames, moves and deletes folder trees by setting properties on QVFolderMO
 * objects. Each operation first refuses or returns on bad input, then walks the tree with
 * enumerateFolderTree and changes each visited folder or content in a callback. The index path is
 * a URL text that sub-folders repeat as a prefix, so a rename or move has to rewrite it for the
 * whole tree. The shared trashedDate ties together what was trashed in one go, and putBack relies
 * on it.
 */
#include "QVDBManager/FolderOperations.h"

#include <QUrl>

namespace qv::db {

namespace {
// Keeps "no path" apart from an empty path: a null value gives nullopt, while an empty text is
// returned as a value.
std::optional<QString> indexPathOf(const QVFolderMO& f) {
    const QVariant p = f.indexPath();
    if (p.isNull()) return std::nullopt;
    return p.toString();
}

// Rewrites a folder's index path when it begins with the old path.
void replacePrefix(QVFolderMO& f, const QString& oldPath, const QString& newPath) {
    const auto p = indexPathOf(f);
    // Every text starts with an empty prefix, so an empty old path would put the new path in front
    // of unrelated paths.
    if (!p || oldPath.isEmpty() || !p->startsWith(oldPath)) return;
    f.setValue("indexPath", newPath + p->mid(oldPath.size()));
}

// Two missing dates count as equal and one missing date as different, so a folder trashed without
// a date can still be matched in putBack.
bool sameDate(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.toDateTime() == b.toDateTime();
}

QString describe(const std::shared_ptr<QVFolderMO>& f) {
    if (!f) return QStringLiteral("(none)");
    return QStringLiteral("Folder \"%1\" at %2 (%3)")
        .arg(f->name(), indexPathOf(*f).value_or(QStringLiteral("no index path")), f->stringObjectID());
}

// Callers run this before their first setValue, so a refused name leaves the folder unchanged.
void requireName(const QString& name, const char* fn) {
    if (!FolderOperations::isValidName(name))
        throw QVDB_ERROR(ErrorKind::makeParam(QStringLiteral("Invalid folder name: ") + name),
                         QString::fromLatin1(fn));
}

bool isInTrash(QVFolderMO& f) {
    return f.isInTrash();
}
bool notInTrash(QVFolderMO& f) {
    return !f.isInTrash();
}
} // namespace

bool FolderOperations::isValidName(const QString& name) {
    return QVContentMO::isValidFileName(name);
}

std::optional<QString> FolderOperations::renamedIndexPath(const QString& folderURL, const QString& newName) {
    QUrl url(folderURL, QUrl::StrictMode);
    if (!url.isValid() || folderURL.isEmpty()) return std::nullopt;
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith('/') && path.size() > 1)
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    const QString parent = slash >= 0 ? path.left(slash + 1) : QStringLiteral("/");
    // The path was read fully decoded, so it must be set in decoded mode too; a percent sign in a
    // name is then taken literally and encoded once.
    url.setPath(parent + newName + "/", QUrl::DecodedMode);
    return QString::fromUtf8(url.toEncoded());
}

void FolderOperations::moveToTrash(QVFolderMO& folder, const QDateTime& date) {
    if (folder.isInTrash()) return;
    folder.enumerateFolderTree(
        true, isInTrash, isInTrash, [&](QVContentMO& c) { c.moveToTrash(date); },
        [&](QVFolderMO& f) {
            // A sub-folder trashed earlier keeps its own date, which lets putBack leave it in the
            // trash when this folder returns.
            if (!f.isInTrash()) {
                f.setValue("isInTrash", true);
                f.setValue("trashedDate", date);
            }
        });
}

void FolderOperations::putBack(QVFolderMO& folder, const std::optional<QString>& newName) {
    static const char* fn = "putBack(withNewName:)";
    if (!folder.isInTrash()) return;
    // A folder can't come back below a parent that is still trashed; the parent has to be restored
    // first.
    if (auto parent = folder.parentFolder(); parent && parent->isInTrash())
        throw QVDB_ERROR(ErrorKind::makeInTrash(indexPathOf(*parent).value_or(QString())),
                         QString::fromLatin1(fn));
    if (newName) requireName(*newName, fn);
    // Read before the walk, because the callback clears trashedDate on the folders it restores and
    // the later ones still need the date for comparison.
    const QVariant restore = folder.value("trashedDate");
    const auto oldPath = indexPathOf(folder);
    std::optional<QString> newPath;
    if (newName) {
        folder.setValue("name", *newName);
        if (oldPath) newPath = renamedIndexPath(*oldPath, *newName);
        if (newPath) folder.setValue("indexPath", *newPath);
    }
    folder.enumerateFolderTree(
        true, notInTrash, notInTrash,
        [&](QVContentMO& c) {
            c.putBack(restore.isNull() ? std::optional<QDateTime>() : std::optional(restore.toDateTime()));
        },
        [&](QVFolderMO& f) {
            // Restores just the folders trashed together with this one. If a sub-folder was
            // trashed at 09:00 and this folder at 10:00, the sub-folder stays in the trash.
            if (!f.isInTrash() || !sameDate(f.value("trashedDate"), restore)) return;
            f.setValue("isInTrash", false);
            f.setValue("trashedDate", QVariant());
        });
    // A new name moves the whole tree, including sub-folders that were trashed earlier and stay in
    // the trash: their paths must follow, or putting them back later would point at a gone folder.
    if (oldPath && newPath)
        folder.enumerateFolderTree(
            true, [](QVFolderMO&) { return true; }, nullptr, nullptr,
            [&](QVFolderMO& f) { replacePrefix(f, *oldPath, *newPath); });
}

void FolderOperations::rename(QVFolderMO& folder, const QString& newName) {
    requireName(newName, "rename(to:)");
    folder.setValue("name", newName);
    // The old path is taken before it is overwritten, since the sub-folders are matched against
    // it. Without an index path only the name changes.
    const auto oldPath = indexPathOf(folder);
    if (!oldPath) return;
    const auto newPath = renamedIndexPath(*oldPath, newName);
    if (!newPath) return;
    folder.setValue("indexPath", *newPath);
    folder.enumerateFolderTree(
        true, [](QVFolderMO&) { return true; }, nullptr, nullptr,
        [&](QVFolderMO& f) { replacePrefix(f, *oldPath, *newPath); });
}

void FolderOperations::move(QVFolderMO& folder, QVFolderMO& target, const std::optional<qint64>& toIndex) {
    static const QString fn = QStringLiteral("move(into:toIndex:)");
    // Into itself or anywhere below itself: the tree would close into a ring.
    if (&target == &folder) throw QVDB_ERROR(ErrorKind::make(ErrorKind::moveIntoSelf), fn);
    // Climbs from the target to the top; meeting the folder on the way means the target lies
    // inside it.
    for (auto up = target.parentFolder(); up; up = up->parentFolder())
        if (up.get() == &folder) throw QVDB_ERROR(ErrorKind::make(ErrorKind::moveIntoSelf), fn);
    const auto parent = folder.parentFolder();
    if (!parent)
        throw QVDB_ERROR(ErrorKind::makeNotAllowToMoveTopLevelFolder(indexPathOf(folder).value_or(QString())),
                         fn);
    const auto parentPath = indexPathOf(*parent);
    const auto targetPath = indexPathOf(target);
    if (!parentPath || !targetPath) {
        auto self = std::dynamic_pointer_cast<QVFolderMO>(target.shared_from_this());
        throw QVDB_ERROR(
            ErrorKind::makeParam(QStringLiteral("No indexPath! ") + describe(parent) + ", " + describe(self)),
            fn);
    }
    const qint64 type = target.folderType();
    folder.enumerateFolderTree(
        false, [](QVFolderMO&) { return true; }, nullptr, nullptr,
        [&](QVFolderMO& f) {
            f.setValue("folderType", qlonglong(type));
            replacePrefix(f, *parentPath, *targetPath);
        });
    const ObjectPtr self = folder.shared_from_this();
    std::vector<ObjectPtr> list = target.objects("subFolders");
    const auto it = std::find(list.begin(), list.end(), self);
    const qint64 n = qint64(list.size());
    if (!toIndex) {
        if (it == list.end()) list.push_back(self);
    } else if (it == list.end()) {
        // A negative or too large index means the end. Here n itself is allowed, because the list
        // grows by one.
        const qint64 at = (*toIndex < 0 || *toIndex > n) ? n : *toIndex;
        list.insert(list.begin() + at, self);
    } else {
        // The folder is already in the list, so the last position is n - 1. It trades places with
        // the entry there: moving A to 2 in A, B, C gives C, B, A.
        const qint64 at = (*toIndex < 0 || *toIndex > n - 1) ? n - 1 : *toIndex;
        std::iter_swap(it, list.begin() + at);
    }
    target.setObjects("subFolders", list);
}

// Contents go to the trash under one common date, while the folders and their aliases are deleted.
void FolderOperations::deleteFolder(QVFolderMO& folder, TransactionContext& t) {
    const QDateTime date = QDateTime::currentDateTimeUtc();
    std::vector<ObjectPtr> folders, aliases;
    folder.enumerateFolderTree(
        true, isInTrash, isInTrash, [&](QVContentMO& c) { c.moveToTrash(date); },
        [&](QVFolderMO& f) {
            folders.push_back(f.shared_from_this());
            if (auto alias = f.object("folderAlias")) aliases.push_back(alias);
        });
    // Deletion waits until the walk is over, so the tree isn't taken apart while it is being
    // enumerated.
    t.deleteObjects(folders);
    t.deleteObjects(aliases);
}

} // namespace qv::db
