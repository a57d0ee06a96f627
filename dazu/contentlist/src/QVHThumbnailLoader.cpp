/*
 * Turns picture files into scaled thumbnails on a thread pool and hands them to callbacks on the
 * main queue. A request is answered at once from the cache when possible; otherwise it joins or
 * starts a job in pending_, which a worker decodes and finished() stores and delivers. Workers
 * touch neither the cache nor pending_, so the methods using them take no lock and belong on the
 * main thread. A cancelled job leaves pending_, and its callbacks are not called.
 */
#include "dazu/contentlist/QVHThumbnailLoader.h"
#include "QVDispatch/SerialQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRunnable>
#include <QSet>
#include <QThread>

namespace qv::dazu {

namespace {

// A JPEG without its end-of-image marker near the end was cut off.
bool jpegLooksTruncated(const QString& path, const QByteArray& format) {
    if (format != "jpeg" && format != "jpg") return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const qint64 size = f.size();
    if (size < 4) return true;
    // Only the last 64 bytes are searched, which allows a little padding after the marker without
    // reading the whole file.
    f.seek(std::max<qint64>(0, size - 64));
    return !f.readAll().contains(QByteArray("\xFF\xD9", 2));
}

} // namespace

QVHThumbnailLoader::QVHThumbnailLoader(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2));
    cache_.setMaxCost(kDefaultCacheBytes);
}

QVHThumbnailLoader::~QVHThumbnailLoader() {
    stopAll();
}

QVHThumbnailLoader& QVHThumbnailLoader::shared() {
    // The object is never deleted, so the connection below, not the destructor, stops the workers
    // at exit.
    static auto* loader = [] {
        auto* l = new QVHThumbnailLoader;
        // No worker outlives the application object it hands its pictures to.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, l, [l] { l->stopAll(); });
        return l;
    }();
    return *loader;
}

void QVHThumbnailLoader::stopAll() {
    for (auto& jobs : pending_)
        for (auto& job : jobs)
            job->cancelled = true;
    pending_.clear();
    // Drops jobs that have not started, then blocks until the running ones return; a decode under
    // way is not interrupted.
    pool_.clear();
    pool_.waitForDone();
}

// Modification time and size are in the key, so an edited file misses the cache instead of showing
// its old picture. An empty key means no such file.
QString QVHThumbnailLoader::keyFor(const QString& path, const QSize& target) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return {};
    return QStringLiteral("%1\n%2\n%3\n%4x%5")
        .arg(info.absoluteFilePath())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size())
        .arg(target.width())
        .arg(target.height());
}

QImage QVHThumbnailLoader::decodeScaled(const QString& path, const QSize& target, qint64 pixelCap) {
    // isFile() follows links and is false for a loop or a dangling link.
    if (target.isEmpty() || !QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return {};
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return {};
    // size() ignores the turn, and the 90-degree bit is also set for 270. A 4000x3000 picture
    // stored on its side counts as 3000x4000, so a 160x160 target gives 120x160 and the reader is
    // asked for 160x120.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    if (jpegLooksTruncated(path, reader.format())) return {};
    const bool scalesWhileDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    // Such a reader must hold the full picture in memory, hence the cap; qint64 keeps the product
    // from overflowing.
    if (!scalesWhileDecoding && qint64(size.width()) * size.height() > pixelCap) return {};
    QSize scaled = size.scaled(target, Qt::KeepAspectRatio);
    // A 10000x10 strip in a 160x160 target would otherwise come out as 160x0.
    scaled = scaled.expandedTo(QSize(1, 1));
    if (scalesWhileDecoding && scaled.width() < size.width()) {
        // The reader scales before it turns the picture.
        QSize decode = scaled;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) decode.transpose();
        reader.setScaledSize(decode);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Only shrinks; a picture smaller than the target keeps its own size.
    if (image.size() != scaled && (image.width() > scaled.width() || image.height() > scaled.height()))
        image = image.scaled(scaled, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QImage> QVHThumbnailLoader::cached(const QString& key) const {
    if (const QImage* image = cache_.object(key)) return *image;
    return std::nullopt;
}

QString QVHThumbnailLoader::request(const QString& path, const QSize& target, bool prefetch,
                                    QObject* receiver, Done done) {
    const QString key = keyFor(path, target);
    requestKey(key, path, target, prefetch, receiver, std::move(done));
    return key;
}

void QVHThumbnailLoader::requestKey(const QString& key, const QString& path, const QSize& target,
                                    bool prefetch, QObject* receiver, Done done) {
    if (key.isEmpty()) {
        // Runs done before request() has returned the key, as a cache hit does too.
        if (done) done(key, QImage());
        return;
    }
    if (const auto image = cached(key)) {
        if (done) done(key, *image);
        return;
    }
    // Jobs are grouped by receiver, so cancelling for one leaves another's job for the same key
    // alone.
    auto& mine = pending_[receiver];
    if (auto it = mine.find(key); it != mine.end()) {
        if (done) (*it)->dones.push_back(std::move(done));
        return;
    }
    auto job = std::make_shared<Job>();
    job->key = key;
    job->path = path;
    job->target = target;
    job->receiver = receiver;
    if (done) job->dones.push_back(std::move(done));
    mine.insert(key, job);
    const qint64 cap = pixelCap_;
    QPointer<QVHThumbnailLoader> self(this);
    // The newest request first; prefetches after every visible request.
    ++sequence_;
    // Higher numbers run first: at sequence 5 a visible request gets 5, a prefetch -16777211.
    const int priority = prefetch ? sequence_ - (1 << 24) : sequence_;
    pool_.start(QRunnable::create([job, cap, self] {
                    if (job->cancelled) return;
                    const QImage image = decodeScaled(job->path, job->target, cap);
                    QCoreApplication* app = QCoreApplication::instance();
                    if (job->cancelled || !app) return;
                    qv::mainQueueAsync([job, image, self] {
                        if (self) self->finished(job, image);
                    });
                }),
                priority);
}

void QVHThumbnailLoader::finished(const std::shared_ptr<Job>& job, const QImage& image) {
    // Kept even if the job was cancelled, as the decoding is already done. Failures are not
    // cached, so a later request tries again.
    if (!image.isNull()) cache_.insert(job->key, new QImage(image), image.sizeInBytes());
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        auto found = it->find(job->key);
        // After a cancel, the same key may already belong to a newer job, which must stay.
        if (found != it->end() && *found == job) {
            it->erase(found);
            if (it->isEmpty()) pending_.erase(it);
            break;
        }
    }
    if (job->cancelled || !job->receiver) return;
    for (const Done& done : job->dones)
        done(job->key, image);
}

void QVHThumbnailLoader::cancelExcept(QObject* receiver, const QSet<QString>& keep) {
    auto it = pending_.find(receiver);
    if (it == pending_.end()) return;
    for (auto j = it->begin(); j != it->end();) {
        if (keep.contains(j.key())) {
            ++j;
        } else {
            (*j)->cancelled = true;
            j = it->erase(j);
        }
    }
    if (it->isEmpty()) pending_.erase(it);
}

void QVHThumbnailLoader::cancelAll(QObject* receiver) {
    cancelExcept(receiver, {});
}

} // namespace qv::dazu
