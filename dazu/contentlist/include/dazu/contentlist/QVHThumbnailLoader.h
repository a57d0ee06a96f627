#pragma once

// Page thumbnails for the collection views, decoded off the GUI thread: each picture is decoded
// scaled to the tile's size on a worker of the loader's own thread pool, the newest request first
// (prefetches after everything visible), with a pixel cap for formats that cannot decode scaled.
// Results are kept in a cache bounded by bytes, keyed by path, modification time, size and the
// decoded size, and handed back on the GUI thread. A request that is cancelled before its worker
// starts is skipped; a result whose receiver is gone is dropped. Broken, unreadable, looping or
// oversized files give a null picture (the tile keeps its placeholder).

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace qv::dazu {

class QVHThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // About 256 MB of decoded pictures.
    static constexpr qint64 kDefaultCacheBytes = 256ll * 1024 * 1024;
    // Pictures larger than this are decoded only where the format can decode scaled.
    static constexpr qint64 kDefaultPixelCap = 40ll * 1000 * 1000;

    explicit QVHThumbnailLoader(QObject* parent = nullptr);
    ~QVHThumbnailLoader() override;

    // The loader the collection views share.
    static QVHThumbnailLoader& shared();

    // The cache key of a file decoded to fit `target`; empty when the file cannot be read as one.
    static QString keyFor(const QString& path, const QSize& target);
    // The decoding a worker does (usable on any thread): scaled to fit `target`, null on failure.
    static QImage decodeScaled(const QString& path, const QSize& target, qint64 pixelCap = kDefaultPixelCap);

    // The cached picture under `key`, if any.
    std::optional<QImage> cached(const QString& key) const;
    // Asks for the picture of `path` fitted into `target`; `done` runs on the GUI thread with the
    // picture (null on failure) unless `receiver` is gone or the request was cancelled. A cached
    // picture is handed over at once. Answers the key.
    using Done = std::function<void(const QString& key, const QImage& image)>;
    QString request(const QString& path, const QSize& target, bool prefetch, QObject* receiver, Done done);
    // The same with the key already made by keyFor().
    void requestKey(const QString& key, const QString& path, const QSize& target, bool prefetch,
                    QObject* receiver, Done done);
    // Cancels every pending request of `receiver` whose key is not in `keep`.
    void cancelExcept(QObject* receiver, const QSet<QString>& keep);
    void cancelAll(QObject* receiver);

    void setCacheBytes(qint64 bytes) { cache_.setMaxCost(bytes); }
    void setPixelCap(qint64 pixels) { pixelCap_ = pixels; }
    qint64 cacheBytes() const { return cache_.totalCost(); }
    int pendingCount() const { return int(pending_.size()); }
    // Cancels everything pending and waits for the workers.
    void stopAll();
    // Waits for the workers (tests, benchmarks).
    bool waitForDone(int msecs = -1) { return pool_.waitForDone(msecs); }

private:
    struct Job {
        QString key, path;
        QSize target;
        std::atomic<bool> cancelled{false};
        QPointer<QObject> receiver;
        // Everyone waiting for this picture (tiles may share one).
        std::vector<Done> dones;
    };
    void finished(const std::shared_ptr<Job>& job, const QImage& image);

    QThreadPool pool_;
    QCache<QString, QImage> cache_;
    // Pending jobs by receiver, then key.
    QHash<QObject*, QHash<QString, std::shared_ptr<Job>>> pending_;
    qint64 pixelCap_ = kDefaultPixelCap;
    int sequence_ = 0;
};

} // namespace qv::dazu
