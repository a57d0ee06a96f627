#include "dazu/common/Routes/QVHContentCheckCache.h"

#include "dazu/common/Routes/ContentFileChecks.h"

#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>

namespace qv::dazu {

namespace {

const QString kContentId = QStringLiteral("contentID");
const QString kFullPath = QStringLiteral("fullPath");
const QString kDocuments = QStringLiteral("documents");

// The records that name the content's files: the content itself, or each page of a collection.
QVariantList fileRecords(const QVariantMap& content) {
    const QVariantList documents = content.value(kDocuments).toList();
    return documents.isEmpty() ? QVariantList{content} : documents;
}

// The folder of a file's path, by its text alone, the same for the folders watched and the folders
// whose changes are looked up.
void addFolderOf(const QString& path, QStringList* folders) {
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    if (slash < 0) return;
    const QString folder = slash == 0 ? QStringLiteral("/") : clean.left(slash);
    if (!folders->contains(folder)) *folders << folder;
}

// The folders named by "fullPath", known without touching the disk (asked on the GUI thread for
// every listed content, so kept to plain text work).
QStringList statedFolders(const QVariantMap& content) {
    QStringList folders;
    auto add = [&](const QString& path) {
        if (!path.isEmpty()) addFolderOf(path, &folders);
    };
    const auto documents = content.constFind(kDocuments);
    if (documents == content.constEnd() || documents->toList().isEmpty()) {
        add(content.value(kFullPath).toString());
        return folders;
    }
    for (const QVariant& record : documents->toList())
        add(record.toMap().value(kFullPath).toString());
    return folders;
}

// Every folder whose changes can change the answers, bookmarks resolved (on the worker).
QStringList allFolders(const QVariantMap& content) {
    QStringList folders;
    for (const QVariant& record : fileRecords(content))
        if (const auto path = contentFilePath(record.toMap())) addFolderOf(*path, &folders);
    return folders;
}

} // namespace

QVHContentCheckCache::QVHContentCheckCache(QObject* parent)
    : QObject(parent), m_alive(std::make_shared<bool>(true)) {
    m_worker.setMaxThreadCount(1);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &QVHContentCheckCache::folderChanged);
}

QVHContentCheckCache::~QVHContentCheckCache() {
    *m_alive = false;
    m_worker.clear();
    m_worker.waitForDone();
}

std::optional<ContentCheck> QVHContentCheckCache::cached(const QString& contentId) const {
    const auto it = m_answers.constFind(contentId);
    if (it == m_answers.constEnd()) return std::nullopt;
    return *it;
}

void QVHContentCheckCache::watch(const QStringList& folders) {
    QStringList fresh;
    for (const QString& folder : folders)
        // A share's changes made elsewhere raise no event here, and a dead server would hold the
        // watch: its answers stay until clear().
        if (!m_changes.contains(folder) && !qv::volumes::isOnNetworkVolume(folder.toStdString())) {
            m_changes.insert(folder, 0);
            fresh << folder;
        }
    // A folder that does not exist cannot be watched; its contents stay "missing" until clear().
    if (!fresh.isEmpty()) m_watcher.addPaths(fresh);
}

void QVHContentCheckCache::request(const QList<QVariantMap>& contents) {
    QList<QVariantMap> toCheck;
    QHash<QString, Epochs> started;
    Epochs snapshot;
    for (const QVariantMap& content : contents) {
        QString id = content.value(kContentId).toString();
        if (id.isEmpty() || m_answers.contains(id) || m_pending.contains(id)) continue;
        const QStringList folders = statedFolders(content);
        Epochs epochs;
        for (const QString& folder : folders) {
            auto known = snapshot.constFind(folder);
            if (known == snapshot.constEnd()) {
                watch({folder});
                known = snapshot.insert(folder, m_changes.value(folder));
            }
            epochs.insert(folder, *known);
        }
        started.insert(id, epochs);
        m_pending.insert(std::move(id));
        toCheck << content;
    }
    if (toCheck.isEmpty()) return;
    const quint64 generation = m_generation;
    QPointer<QVHContentCheckCache> self(this);
    std::shared_ptr<bool> alive = m_alive;
    m_worker.start([self, alive, generation, toCheck, started] {
        // The answers go to the GUI thread in batches, so that taking them never holds it long.
        constexpr qsizetype kBatch = 256;
        QHash<QString, ContentCheck> answers;
        QHash<QString, QStringList> folders;
        auto hand = [&] {
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, answers, folders, started] {
                    if (self) self->store(generation, answers, folders, started);
                },
                Qt::QueuedConnection);
            answers.clear();
            folders.clear();
        };
        for (const QVariantMap& content : toCheck) {
            if (!*alive) return;
            const QString id = content.value(kContentId).toString();
            const bool exists = isContentFileExisted(content);
            answers.insert(id, {exists, exists && isContentFileAccess(content)});
            folders.insert(id, allFolders(content));
            if (answers.size() == kBatch) hand();
        }
        if (*alive && !answers.isEmpty()) hand();
    });
}

void QVHContentCheckCache::store(quint64 generation, const QHash<QString, ContentCheck>& answers,
                                 const QHash<QString, QStringList>& foldersOf,
                                 const QHash<QString, Epochs>& started) {
    if (generation != m_generation) return;
    QStringList kept;
    QStringList stale;
    for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
        const QString& id = it.key();
        if (!m_pending.remove(id)) continue;
        const Epochs epochs = started.value(id);
        const bool changed = std::any_of(epochs.keyBegin(), epochs.keyEnd(), [&](const QString& folder) {
            return m_changes.value(folder) != epochs.value(folder);
        });
        if (changed) {
            stale << id; // its folder changed while it was checked
            continue;
        }
        const QStringList folders = foldersOf.value(id);
        watch(folders);
        for (const QString& folder : folders)
            m_contentsInFolder[folder].insert(id);
        m_answers.insert(id, it.value());
        kept << id;
    }
    if (!kept.isEmpty()) emit checked(kept);
    if (!stale.isEmpty()) emit invalidated(stale);
}

void QVHContentCheckCache::folderChanged(const QString& folder) {
    ++m_changes[folder];
    QStringList dropped;
    for (const QString& id : m_contentsInFolder.take(folder))
        if (m_answers.remove(id)) dropped << id;
    if (!dropped.isEmpty()) emit invalidated(dropped);
}

void QVHContentCheckCache::clear() {
    ++m_generation;
    m_answers.clear();
    m_pending.clear();
    m_contentsInFolder.clear();
    m_changes.clear();
    const QStringList watched = m_watcher.directories();
    if (!watched.isEmpty()) m_watcher.removePaths(watched);
}

void QVHContentCheckCache::waitForChecks() {
    m_worker.waitForDone();
}

} // namespace qv::dazu
