// New folders from the sidebar: a free name in the parent's directory and among its children, the
// new child found after the parent's reload, and a row's name opened for editing in place.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarReads.h"

#include "dazu/sidebar/SidebarItemDelegate.h"

#include "QVDispatch/Assert.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace qv::dazu {

namespace {

namespace Key = QVSidebarItemKey;
using sidebarreads::key;

// Something, even a dangling link, is at the path; a path that cannot be checked counts as taken.
bool entryExists(const QString& path) {
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

// Object ids in the user's collation with numbers by value (p9 before p10).
QCollator idCollator() {
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    return collator;
}

} // namespace

std::optional<QString> QVHSidebarViewCtl::newFolderName(const SidebarNode& folder,
                                                        const std::optional<QString>& proposal,
                                                        int formatNumber) {
    QV_ASSERT_GUI_THREAD();
    const QString defaultName = localized(QStringLiteral("IDS_SidebarItem_Name_DefaultFolder"));
    const SidebarNode record = model_->recordOf(folder);
    if (!record) return std::nullopt;
    const auto fullPath = itemString(record, Key::fullPath);
    if (!fullPath) return std::nullopt;
    const QUrl url(*fullPath, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    const QDir directory(url.toLocalFile());
    const SidebarNodeList children = itemChildren(folder).value_or(SidebarNodeList());
    auto taken = [&](const QString& name) {
        if (entryExists(directory.filePath(name))) return true;
        return std::any_of(children.cbegin(), children.cend(), [&](const SidebarNode& c) {
            return itemString(model_->recordOf(c), Key::name) == name;
        });
    };
    QString candidate = proposal.value_or(defaultName);
    for (int number = std::max(formatNumber, 0);; ++number) {
        if (!taken(candidate)) return candidate;
        if (number > kMaxFolderNameNumber) return std::nullopt;
        candidate = defaultName + QLatin1Char(' ') + QString::number(number);
    }
}

namespace {

// The new child among the reloaded parent's children: the last one, when it answers the command
// the user started on this parent.
SidebarNode pickNewChild(QVHSidebarViewCtl& ctl, const SidebarNode& updateFolder,
                         const SidebarNodeList& children) {
    const SidebarNode last = children.isEmpty() ? nullptr : children.last();
    const SidebarNode pending = ctl.selectedItemForAction;
    const auto pendingID = itemString(pending, Key::objectID);
    const auto pendingIndex = itemInteger(pending, FolderKey::index);
    const auto updatedID = itemString(updateFolder, Key::objectID);
    const auto updatedIndex = itemInteger(updateFolder, FolderKey::index);
    if (!pending || !pendingID || !pendingIndex || !updatedID || !updatedIndex) return last;
    if (*pendingID != *updatedID || *pendingIndex != *updatedIndex) return nullptr;
    if (!last || !ctl.isHasEditItem) return nullptr;
    // One edit per create command: later reloads of the parent open nothing.
    ctl.isHasEditItem = false;
    ctl._editItem = last;
    return last;
}

} // namespace

SidebarNode QVHSidebarViewCtl::newAddFolder(const SidebarNode& updateFolder) {
    const auto children = itemChildren(updateFolder);
    if (!children) return nullptr;
    SidebarNodeList sorted = *children;
    const QCollator collator = idCollator();
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const SidebarNode& a, const SidebarNode& b) {
        const auto x = itemString(a, Key::objectID);
        const auto y = itemString(b, Key::objectID);
        if (!x || !y) return false;
        return collator.compare(*x, *y) < 0;
    });
    return pickNewChild(*this, updateFolder, sorted);
}

SidebarNode QVHSidebarViewCtl::newUserFolder(const SidebarNode& updateFolder) {
    const auto children = itemChildren(updateFolder);
    if (!children) return nullptr;
    return pickNewChild(*this, updateFolder, *children);
}

void QVHSidebarViewCtl::editSidebarItem(const SidebarNode& editSidebarItem, int editRow) {
    QV_ASSERT_GUI_THREAD();
    if (editRow == -1 || !editSidebarItem) return;
    const QModelIndexList indexes = model_->indexesOf(editSidebarItem);
    if (indexes.isEmpty()) return;
    const QModelIndex index = indexes.first();
    const QModelIndex parent = index.parent();
    // Top-level rows are not edited in place.
    if (!parent.isValid() || !model_->elementAt(parent)) return;
    if (!view_->isExpanded(parent)) {
        const bool was = view_->isAnimated();
        view_->setAnimated(animatesExpansion);
        view_->expand(parent);
        view_->setAnimated(was);
    }
    view_->scrollTo(index);
    originFolderName = index.data(Qt::DisplayRole).toString();
    // The edit starts once the opening has been laid out, with the whole name selected.
    const QPersistentModelIndex row(index);
    QPointer<QVHFolderListOutlineView> view = view_;
    QTimer::singleShot(0, this, [view, row] {
        if (!view || !row.isValid()) return;
        view->edit(row);
        for (auto* field : view->findChildren<QVHFolderListTextField*>())
            if (field->cellView == row) field->selectAll();
    });
}

} // namespace qv::dazu
