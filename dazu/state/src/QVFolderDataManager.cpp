#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/QVFolder.h"

#include "qv/Clock.h"

#include <QCollator>
#include <QLocale>

namespace qv::dazu {

double systemUptime() {
    return Clock::shared()->now();
}

QVFolderDataManager& QVFolderDataManager::shared() {
    static QVFolderDataManager manager;
    return manager;
}

std::function<QString(const QString&)>& QVFolderDataManager::localizer() {
    static std::function<QString(const QString&)> localize = [](const QString& key) { return key; };
    return localize;
}

QVFolderDataManager::QVFolderDataManager()
    : thisPCFolder(std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
          {QLatin1String(QVSidebarItemKey::name), localizer()(QLatin1String(kThisPCNameKey))},
          {QLatin1String(QVSidebarItemKey::objectID), QString()},
          {QLatin1String(QVSidebarItemKey::type), qlonglong(6)},
          {QLatin1String(FolderKey::isSelectable), true},
          {QLatin1String(QVSidebarItemKey::isExpanded), true},
          {QLatin1String(FolderKey::hasIcon), true},
      })) {}

SidebarNode QVFolderDataManager::_getSidebarInfoItem(const SidebarNode& with) {
    if (!with) return nullptr;
    // Asked for every node of each tree pass: the keys are made once.
    static const QString isFolderKey = QLatin1String(FolderKey::isFolderItem);
    static const QString objectIDKey = QLatin1String(QVSidebarItemKey::objectID);
    std::lock_guard guard(lock);
    const QVariant isFolder = with->value(isFolderKey);
    if (isFolder.typeId() != QMetaType::Bool || !isFolder.toBool()) return with;
    const QVariant id = with->value(objectIDKey);
    if (id.typeId() != QMetaType::QString) return nullptr;
    return dicFolderMap.value(id.toString());
}

QCollatorSortKey QVFolderDataManager::nameSortKey(const QString& objectID, const QString& name) {
    std::lock_guard guard(lock);
    static QCollator collator = [] {
        // The file-name order in every locale: the C locale compares code points and knows no
        // numbers, so it collates as the root locale does.
        const QLocale system = QLocale::system();
        QCollator c(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    NameKey& cached = nameKeys_[objectID];
    if (!cached.key || cached.name != name) {
        cached.name = name;
        cached.key = collator.sortKey(name);
    }
    return *cached.key;
}

std::optional<QCollatorSortKey> QVFolderDataManager::cachedNameSortKey(const QString& objectID) {
    std::lock_guard guard(lock);
    const auto found = nameKeys_.constFind(objectID);
    if (found == nameKeys_.constEnd()) return std::nullopt;
    return found->key;
}

void QVFolderDataManager::forgetNameSortKey(const QString& objectID) {
    std::lock_guard guard(lock);
    nameKeys_.remove(objectID);
}

void QVFolderDataManager::clearTables() {
    std::lock_guard guard(lock);
    dicFolderMap.clear();
    dicRelativeFolderMap.clear();
    nameKeys_.clear();
}

} // namespace qv::dazu
