#pragma once

// Thumbnails and previews of the contents of the data-sync view, and the registry of the views that
// show their upload progress.
//
// QVHSyncImage loads a content's thumbnail (for the list's item views) or larger preview (for the
// information pane): from the local file when it is there, else from the cloud service (thumbnails)
// or from a preview the registration engine saves (previews), else the file-type icon. Cloud and
// engine fetches run one at a time on a serial queue each, newest request first, one per content;
// a view that asks for another content drops its earlier request, and only the newest requests are
// kept when many wait.
//
// QVHDataSyncRespond keeps, per content id, the view that shows the content's upload progress and the
// last progress known, fed by the engine's upload broadcasts and by one request at launch.
//
// Delegates are QObjects living on the GUI thread, held weakly: every callback runs on the GUI thread
// (at once when the call is made there, else queued), and a delegate that is gone or does not
// implement the delegate interface is skipped.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace qv::dazu {

class QVHSyncImageDelegate {
public:
    virtual ~QVHSyncImageDelegate() = default;
    // `bdefault`: the image is the file type's icon, not the content's own picture.
    virtual void syncRetGetimage(const std::optional<QImage>& img, const QString& contentId,
                                 bool bdefault) = 0;
};

class QVHDataSyncRespondDelegate {
public:
    virtual ~QVHDataSyncRespondDelegate() = default;
    virtual void syncRetProgress(const QVariantMap& info, const QString& contentId) = 0;
};

// Decoding limit of a thumbnail or preview file, in megabytes of image memory.
inline constexpr int kSyncImageAllocationLimitMB = 128;
// Cloud or engine fetches kept waiting per queue; older ones are dropped.
inline constexpr int kSyncImageMaxPendingFetches = 256;

class QVHSyncImage {
public:
    static QVHSyncImage& shared();
    ~QVHSyncImage();

    void getThumbnail(const QVariantMap& content, QObject* delegate);
    void getThumbnailForMeta(const QVariantMap& content, QObject* delegate);

    // Waits until both queues have run what was queued before (tests).
    void waitForQueues();

    // The image decoded from a file within the allocation limit; none when it does not decode.
    static std::optional<QImage> loadImage(const QString& path);
    // The icon of a stored type identifier (GUI thread): the icon theme's, else a built-in page.
    static QImage fileTypeIcon(const QString& uniformTypeId);
    // A content id that can name a file: not empty, no separator, not "." or "..".
    static bool isSafeContentId(const QString& contentId);
    // `path` lies inside `folder` (whole components, after resolving "..", links of existing parts).
    static bool isInsideFolder(const QString& path, const QString& folder);

private:
    QVHSyncImage();
    struct Queue;
    std::unique_ptr<Queue> thumbnails_;
    std::unique_ptr<Queue> previews_;
};

class QVHDataSyncRespond {
public:
    static QVHDataSyncRespond& shared();

    // (`register` is a keyword here.)
    void registerContent(const QString& contentid, QObject* delegate);
    void unregister(const QString& contentid);
    // Removes the entry only while `delegate` is the one registered under it (a reused view giving
    // up a content that another view may have taken since).
    void unregister(const QString& contentid, const QObject* delegate);
    void update(const QVariantMap& info);
    std::optional<double> getCurrentProcess(const QString& contentId) const;
    void getUploadProgressForAppLaunch();

    // What the registry holds for a content: whether there is an entry, its delegate and info.
    struct EntryView {
        bool exists = false;
        bool hasDelegate = false;
        std::optional<QVariantMap> info;
    };
    EntryView entry(const QString& contentId) const;
    // Empties the registry (tests).
    void clear();

    // Applies one launch-time reply sent at `requestTime` (ms since the epoch).
    void applyLaunchReply(const QVariantMap& reply, qint64 requestTime);

private:
    QVHDataSyncRespond() = default;
    struct Entry {
        bool hasDelegate = false;
        QPointer<QObject> delegate;
        std::optional<QVariantMap> info;
    };
    void deliverProgress(const QPointer<QObject>& delegate, const QVariantMap& info, const QString& id);

    mutable std::mutex lock;
    QHash<QString, Entry> _dictDelegate;
};

} // namespace qv::dazu
