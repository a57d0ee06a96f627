#pragma once

// The disk checks of listed contents, for views that must not touch the disk while they draw: the
// existence and access answers of each content are worked out on a worker thread and kept by
// content id; a change in the folder of a content's file (a file added, removed, renamed or its
// permissions changed) drops the answers of every content in that folder, and they are worked out
// again when next asked for. The folders of records with a "fullPath" are watched before their
// check starts, so a change during the check is never lost; a file found only through its bookmark
// is watched once its check has found it.

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace qv::dazu {

struct ContentCheck {
    bool exists = false;     // isContentFileExisted
    bool accessible = false; // isContentFileAccess
    bool operator==(const ContentCheck&) const = default;
};

class QVHContentCheckCache : public QObject {
    Q_OBJECT
public:
    explicit QVHContentCheckCache(QObject* parent = nullptr);
    ~QVHContentCheckCache() override;

    // The answers kept for a content; none until checked, or after a change dropped them. Never
    // touches the disk.
    std::optional<ContentCheck> cached(const QString& contentId) const;
    // Checks the contents that have no answers and are not being checked already, on the worker;
    // `checked` reports them once their answers are kept. Records without "contentID" are skipped.
    void request(const QList<QVariantMap>& contents);
    // Forgets everything (a new library, say).
    void clear();
    // Waits for the checks under way (tests and benchmarks).
    void waitForChecks();

signals:
    void checked(const QStringList& contentIds);
    // Answers dropped because their folder changed.
    void invalidated(const QStringList& contentIds);

private:
    using Epochs = QHash<QString, quint64>; // folder -> changes seen when the check started
    void store(quint64 generation, const QHash<QString, ContentCheck>& answers,
               const QHash<QString, QStringList>& foldersOf, const QHash<QString, Epochs>& started);
    void watch(const QStringList& folders);
    void folderChanged(const QString& folder);

    QThreadPool m_worker;
    QFileSystemWatcher m_watcher;
    QHash<QString, ContentCheck> m_answers;
    QSet<QString> m_pending;
    QHash<QString, QSet<QString>> m_contentsInFolder; // watched folder -> content ids
    QHash<QString, quint64> m_changes;                // watched folder -> changes seen
    quint64 m_generation = 0;                         // raised by clear(): late answers are dropped
    std::shared_ptr<bool> m_alive;
};

} // namespace qv::dazu
