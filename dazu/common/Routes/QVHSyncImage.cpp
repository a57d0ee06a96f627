/*
 * Gives views the thumbnail and preview pictures of contents, and passes upload progress to the
 * views registered for it. A request is answered at once when its picture loads from the local
 * disk. Otherwise it joins one of two job queues, which ask the cloud service or the engine and
 * answer with a picture or, when the fetch fails and the content's type is known, a file-type
 * icon. Both queues remember which content a view asked for last, so a job skips views that have
 * since moved on. The progress registry is separate state keyed by content id, and its lock is
 * released before a view is called.
 */
#include "dazu/common/Routes/QVHSyncImage.h"

#include "dazu/common/Routes/DataSyncServices.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "dazu/QVCommunicationClient.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <deque>
#include <functional>
#include <vector>

namespace qv::dazu {

namespace {

namespace IK = qv::db::ItemKey;

// The value must be stored as a QString: a number is not converted and gives nullopt, like a
// missing key. An empty string still counts as a value, so callers that mind must test for it.
std::optional<QString> textAt(const QVariantMap& m, const QString& key) {
    const QVariant v = m.value(key);
    if (v.metaType().id() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A missing id becomes the empty string; the fetch functions stop later on contents without an id.
QString contentIdOf(const QVariantMap& m) {
    return textAt(m, IK::contentIdKey.key()).value_or(QString());
}

// Runs `call` with the delegate on the GUI thread: now when already there, else queued; skipped when
// the delegate is gone or is not a thumbnail delegate.
void deliverImage(const QPointer<QObject>& delegate, std::function<void(QVHSyncImageDelegate&)> call) {
    // Everything is captured by value because the call may run after the caller has returned. The
    // delegate is tested inside the lambda, not before queuing, since the view can be destroyed in
    // between.
    auto run = [delegate, call = std::move(call)] {
        if (!delegate) return;
        if (auto* d = dynamic_cast<QVHSyncImageDelegate*>(delegate.data())) call(*d);
    };
    if (qv::isMainThread())
        run();
    else
        qv::mainQueueAsync(std::move(run));
}

// The icon is made on the GUI thread, where the icon theme may be used.
void deliverIcon(const QPointer<QObject>& delegate, const QString& contentId, const QString& uniformTypeId) {
    deliverImage(delegate, [contentId, uniformTypeId](QVHSyncImageDelegate& d) {
        d.syncRetGetimage(QVHSyncImage::fileTypeIcon(uniformTypeId), contentId, true);
    });
}

void deliverPicture(const QPointer<QObject>& delegate, const QString& contentId, const QImage& image) {
    // The id travels with the picture because the view may have asked for another content while
    // the fetch ran. Copying the QImage into the lambda shares its pixels.
    deliverImage(delegate,
                 [contentId, image](QVHSyncImageDelegate& d) { d.syncRetGetimage(image, contentId, false); });
}

// Stored type identifiers and the MIME types of their icons.
QString mimeTypeOf(const QString& uniformTypeId) {
    static const QHash<QString, QString> table{
        {QStringLiteral("com.adobe.pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("public.jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("public.png"), QStringLiteral("image/png")},
        {QStringLiteral("public.tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral("public.heic"), QStringLiteral("image/heic")},
        {QStringLiteral("public.plain-text"), QStringLiteral("text/plain")},
        {QStringLiteral("public.folder"), QStringLiteral("inode/directory")},
    };
    // A type outside the table still gets a valid MIME name, so the icon lookup needs no special
    // case for it.
    return table.value(uniformTypeId, QStringLiteral("application/octet-stream"));
}

// A plain page with a folded corner, for types the icon theme has nothing for.
QImage builtInPageIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For a side of 128 the page is 89.6 by 115.2, starts at (19.2, 6.4) and has a fold of 26.88.
    const qreal w = side * 0.7, h = side * 0.9, x = (side - w) / 2, y = (side - h) / 2, fold = w * 0.3;
    QPainterPath page;
    page.moveTo(x, y);
    // The top edge stops one fold short of the right side, and the next segment cuts the corner
    // diagonally.
    page.lineTo(x + w - fold, y);
    page.lineTo(x + w, y + fold);
    page.lineTo(x + w, y + h);
    page.lineTo(x, y + h);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(x + w - fold, y), QPointF(x + w - fold, y + fold));
    p.drawLine(QPointF(x + w - fold, y + fold), QPointF(x + w, y + fold));
    return image;
}

} // namespace

// One serial queue of fetches: the newest request first, one job per content, a view in at most one
// job, a bounded number of jobs.
struct QVHSyncImage::Queue {
    using Fetch =
        std::function<void(const QVariantMap& content, const std::vector<QPointer<QObject>>& delegates)>;
    struct Job {
        QString contentId;
        // The record given by the first request; later requests for the same content add only
        // their view.
        QVariantMap content;
        std::vector<QPointer<QObject>> delegates;
    };

    Queue(const char* label, Fetch fetch) : queue(label), fetch(std::move(fetch)) {}

    // Moves the asking view to the job for its content, puts that job in front and schedules one
    // run. Example: view A asks for content 1 and B for 2, so the jobs are 2, 1. If A then asks
    // for 2, job 1 loses its last view and is removed, and job 2 serves B and A. Of the three
    // scheduled runs, the first takes job 2 and the others find nothing to do.
    void add(const QString& contentId, const QVariantMap& content, QObject* delegate) {
        {
            std::lock_guard guard(mutex);
            const QPointer<QObject> asker(delegate);
            // A view reused for another content no longer waits for the one before.
            for (Job& job : jobs)
                std::erase_if(job.delegates, [&](const QPointer<QObject>& d) { return !d || d == asker; });
            // The job for this same content is spared even when empty: its only view may be the
            // asker, which was just removed and is added again below.
            std::erase_if(
                jobs, [&](const Job& job) { return job.delegates.empty() && job.contentId != contentId; });
            // Also affects a job already taken from the list, because current() compares against
            // this value.
            latest[delegate] = contentId;
            auto same = std::find_if(jobs.begin(), jobs.end(),
                                     [&](const Job& j) { return j.contentId == contentId; });
            Job job;
            if (same != jobs.end()) {
                // Moved out before the erase, which destroys the element and invalidates the
                // iterator.
                job = std::move(*same);
                jobs.erase(same);
            } else {
                job.contentId = contentId;
                job.content = content;
            }
            job.delegates.push_back(asker);
            jobs.push_front(std::move(job));
            // Beyond the bound, the jobs asked for longest ago go first; their views get no answer
            // until they ask again.
            while (jobs.size() > size_t(kSyncImageMaxPendingFetches))
                jobs.pop_back();
        }
        queue.async([this] { runOne(); });
    }

    // Takes whichever job is in front when the run starts, not the one that scheduled it; this is
    // what puts the newest request first. Merged or dropped jobs leave surplus runs, hence the
    // empty check.
    void runOne() {
        Job job;
        {
            std::lock_guard guard(mutex);
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // Called without the mutex, so add() does not wait for a slow fetch. The list may be empty
        // by now, and both fetch functions return early in that case.
        fetch(job.content, current(job));
    }

    // The delegates of a job that still wait for its content.
    std::vector<QPointer<QObject>> current(const Job& job) {
        std::lock_guard guard(mutex);
        std::vector<QPointer<QObject>> out;
        for (const QPointer<QObject>& d : job.delegates)
            if (d && latest.value(d.data()) == job.contentId) out.push_back(d);
        return out;
    }

    // An empty entry matches no job that has an id, so current() leaves this view out of jobs
    // still waiting.
    void forget(QObject* delegate) {
        std::lock_guard guard(mutex);
        latest[delegate] = QString();
    }

    qv::SerialQueue queue;
    Fetch fetch;
    // Guards jobs and latest, which are used by the requesting threads and by the queue.
    std::mutex mutex;
    std::deque<Job> jobs;
    // The key serves only as an address and is not dereferenced, so it may outlive its view.
    QHash<QObject*, QString> latest; // the content each view asked for last
};

QVHSyncImage& QVHSyncImage::shared() {
    static QVHSyncImage* instance = new QVHSyncImage(); // lives for the whole run
    return *instance;
}

QVHSyncImage::QVHSyncImage() {
    // This fetch completes within its job, so thumbnails are fetched one at a time. The path,
    // content id and sync id must all be strings; without one of them not even an icon is sent.
    thumbnails_ = std::make_unique<Queue>(
        "com.Queue.QVHCloudService",
        [](const QVariantMap& content, const std::vector<QPointer<QObject>>& delegates) {
            const auto thumbnail = textAt(content, IK::thumbnailKey.key());
            const auto contentId = textAt(content, IK::contentIdKey.key());
            const auto syncId = textAt(content, QLatin1String(DataSyncKey::syncdata_id));
            if (!thumbnail || !contentId || !syncId || delegates.empty()) return;
            // The cloud writes only into the data-sync folder.
            std::optional<QImage> image;
            // The order matters: the path is checked before the cloud is asked to use it. A file
            // that arrives but cannot be decoded leaves the image empty and leads to the icon.
            if (isInsideFolder(*thumbnail, SYNCDATA_MANAGED_FOLDER_HEAD()) &&
                cloudServices()->getThumbnail(*thumbnail, *syncId))
                image = loadImage(*thumbnail);
            if (image) {
                for (const auto& d : delegates)
                    deliverPicture(d, *contentId, *image);
                return;
            }
            const auto type = textAt(content, IK::uniformTypeIdKey.key());
            if (!type) return;
            for (const auto& d : delegates)
                deliverIcon(d, *contentId, *type);
        });
    // Here the answer arrives through callbacks, so they hold copies of the path, content and
    // delegates instead of references into the job.
    previews_ = std::make_unique<Queue>(
        "com.Queue.QVHCloudServiceForMeta",
        [](const QVariantMap& content, const std::vector<QPointer<QObject>>& delegates) {
            const auto contentId = textAt(content, IK::contentIdKey.key());
            // The id becomes a folder name below, so it must be a single path component; an id
            // such as "a/b" ends the fetch.
            if (!contentId || delegates.empty() || !isSafeContentId(*contentId)) return;
            const QString imagePath = textAt(content, IK::fullPathKey.key()).value_or(QString());
            const QString folder =
                QStringLiteral("%1/%2").arg(SYNCDATA_MANAGED_FOLDER_HEAD_PREVIEW(), *contentId);
            // Shared by the reply and error handlers; without a stored type there is no icon to
            // choose and nothing is sent.
            auto failed = [content, delegates] {
                const auto id = textAt(content, IK::contentIdKey.key());
                const auto type = textAt(content, IK::uniformTypeIdKey.key());
                if (!id || !type) return;
                for (const auto& d : delegates)
                    deliverIcon(d, *id, *type);
            };
            qvCommunicateClient().saveSyncFilePreview(
                content, folder,
                [imagePath, contentId = *contentId, delegates, failed](const QVariantMap& reply) {
                    const QVariant code = reply.value(QStringLiteral("ERROR_CODE"));
                    // A missing code, or one of a type that cannot become a number, gets neither
                    // picture nor icon. Zero means success.
                    if (!code.isValid() || !code.canConvert<qint64>()) return;
                    if (code.toLongLong() != 0) {
                        failed();
                        return;
                    }
                    // The engine saves previews only into the data-sync folder.
                    if (!isInsideFolder(imagePath, SYNCDATA_MANAGED_FOLDER_HEAD())) return;
                    const auto image = loadImage(imagePath);
                    if (!image) {
                        failed(); // a corrupt preview shows the icon, not an empty pane
                        return;
                    }
                    for (const auto& d : delegates)
                        deliverPicture(d, contentId, *image);
                },
                {},
                [failed](const QVXPCError& error) {
                    // An error with code zero does not count as a failure, so no icon follows it.
                    if (error.code != 0) failed();
                });
        });
}

// Defined here because unique_ptr needs the complete Queue type to destroy it.
QVHSyncImage::~QVHSyncImage() = default;

// Tries the local file first, on the caller's thread. A file that exists but does not decode is
// queued just like a missing one.
void QVHSyncImage::getThumbnail(const QVariantMap& content, QObject* delegate) {
    const auto thumbnail = textAt(content, IK::thumbnailKey.key());
    const auto contentId = textAt(content, IK::contentIdKey.key());
    const bool isDelegate = dynamic_cast<QVHSyncImageDelegate*>(delegate) != nullptr;
    if (thumbnail && contentId && isDelegate && QFileInfo(*thumbnail).isFile()) {
        if (const auto image = loadImage(*thumbnail)) {
            // Without this, a job still waiting for the view could later replace this picture with
            // that of an earlier content.
            thumbnails_->forget(delegate);
            deliverPicture(delegate, *contentId, *image);
            return;
        }
    }
    if (!isDelegate) return;
    thumbnails_->add(contentIdOf(content), content, delegate);
}

void QVHSyncImage::getThumbnailForMeta(const QVariantMap& content, QObject* delegate) {
    QString imagePath = textAt(content, IK::fullPathKey.key()).value_or(QString());
    // For this file type the picture is that of the first entry in the documents list, and the
    // record's own path is ignored. An empty list leaves no path, so only an icon can be given.
    if (content.value(IK::fileTypeKey.key()).toLongLong() == 3) {
        imagePath.clear();
        const QVariantList documents = content.value(IK::documentsKey.key()).toList();
        if (!documents.isEmpty())
            imagePath = textAt(documents.first().toMap(), IK::fullPathKey.key()).value_or(QString());
    }
    const auto contentId = textAt(content, IK::contentIdKey.key());
    const bool isDelegate = dynamic_cast<QVHSyncImageDelegate*>(delegate) != nullptr;
    // Without a path there is nothing to load or fetch, so the icon is the final answer.
    if (imagePath.isEmpty()) {
        const auto type = textAt(content, IK::uniformTypeIdKey.key());
        if (contentId && type && isDelegate) {
            previews_->forget(delegate);
            deliverIcon(delegate, *contentId, *type);
        }
        return;
    }
    if (contentId && isDelegate && QFileInfo(imagePath).isFile()) {
        if (const auto image = loadImage(imagePath)) {
            previews_->forget(delegate);
            deliverPicture(delegate, *contentId, *image);
            return;
        }
    }
    if (!isDelegate) return;
    // The fetch reads its path from the record, so the path chosen above is written into a copy.
    QVariantMap withPath = content;
    withPath.insert(IK::fullPathKey.key(), imagePath);
    previews_->add(contentIdOf(content), withPath, delegate);
}

// An empty task run synchronously on a serial queue returns only after the tasks before it.
// Deliveries already queued to the GUI thread may still be waiting then.
void QVHSyncImage::waitForQueues() {
    thumbnails_->queue.sync([] {});
    previews_->queue.sync([] {});
}

std::optional<QImage> QVHSyncImage::loadImage(const QString& path) {
    QImageReader reader(path);
    // An image needing more memory than this fails to read and gives nullopt. The setting is
    // static in QImageReader, so it applies to the whole process.
    reader.setAllocationLimit(kSyncImageAllocationLimitMB);
    // Applies the orientation stored in the file, so rotated photos come out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

// Tries the type's own icon, then its generic one, then draws a page, so the result is an image
// even without an icon theme. For "com.adobe.pdf" the MIME type is application/pdf. Uses QPixmap,
// hence the GUI thread.
QImage QVHSyncImage::fileTypeIcon(const QString& uniformTypeId) {
    constexpr int kSide = 128;
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeTypeOf(uniformTypeId));
    for (const QString& name : {mime.iconName(), mime.genericIconName()}) {
        if (name.isEmpty() || !QIcon::hasThemeIcon(name)) continue;
        const QImage image = QIcon::fromTheme(name).pixmap(kSide, kSide).toImage();
        if (!image.isNull()) return image;
    }
    return builtInPageIcon(kSide);
}

// Accepts an id only if it can serve as one folder name. The length limit counts UTF-16 units, not
// bytes.
bool QVHSyncImage::isSafeContentId(const QString& contentId) {
    return !contentId.isEmpty() && contentId != QLatin1String(".") && contentId != QLatin1String("..") &&
           !contentId.contains(u'/') && !contentId.contains(u'\\') && !contentId.contains(QChar(0)) &&
           contentId.size() <= 255;
}

// Compares both paths with links resolved, so a link inside the folder that leads elsewhere counts
// as elsewhere. The folder itself is not inside itself. Relative paths are refused.
bool QVHSyncImage::isInsideFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    auto resolved = [](const QString& p) {
        // The longest existing ancestor with its links resolved, and the rest as written.
        QString head = QDir::cleanPath(p), tail;
        // Each turn moves the last component from head to tail. For "/data/sync/a/b.png" with only
        // "/data/sync" existing, head ends as "/data/sync" and tail as "/a/b.png".
        while (!head.isEmpty() && !QFileInfo::exists(head)) {
            const qsizetype slash = head.lastIndexOf(u'/');
            if (slash <= 0) return QDir::cleanPath(p);
            tail = head.mid(slash) + tail;
            head = head.left(slash);
        }
        const QString canonical = QFileInfo(head).canonicalFilePath();
        return (canonical.isEmpty() ? head : canonical) + tail;
    };
    const QString root = resolved(folder);
    const QString inner = resolved(path);
    // The added slash keeps "/data/sync2/x" from passing as inside "/data/sync".
    return inner.startsWith(root + u'/');
}

// ---- the upload-progress registry ----

QVHDataSyncRespond& QVHDataSyncRespond::shared() {
    static QVHDataSyncRespond* instance = new QVHDataSyncRespond(); // lives for the whole run
    return *instance;
}

// On the GUI thread the delegate is called directly, so callers release the registry lock first;
// the delegate may then use the registry itself.
void QVHDataSyncRespond::deliverProgress(const QPointer<QObject>& delegate, const QVariantMap& info,
                                         const QString& id) {
    auto run = [delegate, info, id] {
        if (!delegate) return;
        if (auto* d = dynamic_cast<QVHDataSyncRespondDelegate*>(delegate.data()))
            d->syncRetProgress(info, id);
    };
    if (qv::isMainThread())
        run();
    else
        qv::mainQueueAsync(std::move(run));
}

// Replaces the view for this content but keeps the last known progress and hands it to the new
// view at once. A null delegate is allowed and leaves an entry that only holds progress.
void QVHDataSyncRespond::registerContent(const QString& contentid, QObject* delegate) {
    Entry entry;
    std::optional<QVariantMap> earlier;
    {
        std::lock_guard guard(lock);
        const auto it = _dictDelegate.constFind(contentid);
        if (it != _dictDelegate.constEnd() && it->info) earlier = it->info;
        entry.info = earlier;
        // Stays true after the view is destroyed, which tells such an entry from one that never
        // had a view.
        entry.hasDelegate = delegate != nullptr;
        entry.delegate = delegate;
        _dictDelegate.insert(contentid, entry);
    }
    if (earlier) deliverProgress(entry.delegate, *earlier, contentid);
}

// Drops the stored progress too, so a later registration starts without any.
void QVHDataSyncRespond::unregister(const QString& contentid) {
    std::lock_guard guard(lock);
    _dictDelegate.remove(contentid);
}

// Removes the entry only while it still belongs to this view: if A registered and B then took over
// the same content, a late call from A leaves B's entry alone.
void QVHDataSyncRespond::unregister(const QString& contentid, const QObject* delegate) {
    std::lock_guard guard(lock);
    const auto it = _dictDelegate.find(contentid);
    if (it != _dictDelegate.end() && it->hasDelegate && it->delegate.data() == delegate)
        _dictDelegate.erase(it);
}

// Progress is stored only for a content with a living progress delegate; otherwise it is dropped,
// unlike in applyLaunchReply().
void QVHDataSyncRespond::update(const QVariantMap& info) {
    const auto id = textAt(info, IK::contentIdKey.key());
    if (!id) return;
    QPointer<QObject> delegate;
    {
        std::lock_guard guard(lock);
        const auto it = _dictDelegate.find(*id);
        if (it == _dictDelegate.end() || !it->delegate ||
            !dynamic_cast<QVHDataSyncRespondDelegate*>(it->delegate.data()))
            return;
        delegate = it->delegate;
        it->info = info;
    }
    deliverProgress(delegate, info, *id);
}

// Only floating-point progress is accepted; an integer value gives nullopt, as does a content
// without stored progress.
std::optional<double> QVHDataSyncRespond::getCurrentProcess(const QString& contentId) const {
    std::lock_guard guard(lock);
    const auto it = _dictDelegate.constFind(contentId);
    if (it == _dictDelegate.constEnd() || !it->info) return std::nullopt;
    const QVariant p = it->info->value(QStringLiteral("Progress"));
    const int type = p.metaType().id();
    if (type != QMetaType::Double && type != QMetaType::Float) return std::nullopt;
    return p.toDouble();
}

void QVHDataSyncRespond::getUploadProgressForAppLaunch() {
    // Taken before the request is sent, so that the reply can be compared with the moment of
    // asking.
    const qint64 requestTime = QDateTime::currentMSecsSinceEpoch();
    qvCommunicateClient().dataSyncUploadProgress(
        [this, requestTime](const QVariantMap& reply) { applyLaunchReply(reply, requestTime); }, {}, {});
}

void QVHDataSyncRespond::applyLaunchReply(const QVariantMap& reply, qint64 requestTime) {
    const QVariant all = reply.value(QStringLiteral("INFO"));
    if (all.metaType().id() != QMetaType::QVariantMap) return;
    // Every content of the reply, not only the first.
    const QVariantMap records = all.toMap();
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        if (it.value().metaType().id() != QMetaType::QVariantMap) continue;
        const QVariantMap record = it.value().toMap();
        const QVariant date = record.value(QStringLiteral("last_updated_date"));
        if (date.metaType().id() != QMetaType::QDateTime) continue;
        // Only records updated strictly before the request are applied: for a request at 1000 ms,
        // one from 999 is used and one from 1000 is skipped.
        if (!(date.toDateTime().toMSecsSinceEpoch() < requestTime)) continue;
        const QVariant progress = record.value(QStringLiteral("Progress"));
        if (progress.metaType().id() != QMetaType::Double && progress.metaType().id() != QMetaType::Float)
            continue;
        const QString id = it.key();
        const QVariantMap info{{IK::contentIdKey.key(), id},
                               {QStringLiteral("Progress"), progress.toDouble()}};
        QPointer<QObject> delegate;
        {
            // Locked anew for each record, so the lock is free while the delegate is called below.
            std::lock_guard guard(lock);
            auto entry = _dictDelegate.find(id);
            if (entry != _dictDelegate.end() && entry->hasDelegate && entry->delegate) {
                delegate = entry->delegate;
                entry->info = info;
            } else {
                // With no living view the progress is still kept, and registerContent() hands it
                // to the view that comes later.
                Entry fresh;
                fresh.info = info;
                _dictDelegate.insert(id, fresh);
            }
        }
        if (delegate) deliverProgress(delegate, info, id);
    }
}

QVHDataSyncRespond::EntryView QVHDataSyncRespond::entry(const QString& contentId) const {
    std::lock_guard guard(lock);
    const auto it = _dictDelegate.constFind(contentId);
    if (it == _dictDelegate.constEnd()) return {};
    // The second value is true only while the view still exists, not merely because one was
    // registered.
    return {true, it->hasDelegate && it->delegate, it->info};
}

void QVHDataSyncRespond::clear() {
    std::lock_guard guard(lock);
    _dictDelegate.clear();
}

} // namespace qv::dazu
