/*
 * Fills the picture of a data-sync item in two steps. A request blanks the picture, marks it as
 * the default one and asks the shared image loader; the answer comes back to syncRetGetimage,
 * which stores the image in the item and repaints it. Each item owns its receiver as a child
 * object.
 */
#include "dazu/contentlist/QVHCollectionSyncPicture.h"

#include "ContentValues.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "QVDBManager/ItemKeys.h"

#include <QFileInfo>

namespace qv::dazu {

namespace K = db::ItemKey::Text;

QVHCollectionSyncPicture::QVHCollectionSyncPicture(QVHCollectionItemRenderer* item)
    : QObject(item), item_(item) {
    setObjectName(QStringLiteral("syncPicture"));
}

QVHCollectionSyncPicture& QVHCollectionSyncPicture::of(QVHCollectionItemRenderer& item) {
    // The empty name matches on type alone, so later requests for an item reuse its first
    // receiver.
    if (auto* found = item.findChild<QVHCollectionSyncPicture*>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new QVHCollectionSyncPicture(&item);
}

bool QVHCollectionSyncPicture::request(QVHCollectionItemRenderer& item, bool evenIfLocal) {
    const QVariantMap& content = item.thumbnail.fileInfo;
    const QString path = values::textOf(content, K::thumbnailKey);
    // False means that the thumbnail file is on disk: nothing is requested and the picture stays
    // as it was.
    if (!evenIfLocal && !path.isEmpty() && QFileInfo(path).isFile()) return false;
    // The placeholder until the loader answers.
    item.picture.image = QImage();
    item.picture.defaultTag = true;
    QVHSyncImage::shared().getThumbnail(content, &of(item));
    return true;
}

void QVHCollectionSyncPicture::syncRetGetimage(const std::optional<QImage>& img, const QString& contentId,
                                               bool bdefault) {
    // Only the data-sync view shows these, and only for the content the item shows now.
    if (!item_->modes.isDataSync || !img || img->isNull()) return;
    const QVariant shown = item_->thumbnail.fileInfo.value(QLatin1String(K::contentIdKey));
    // Drops a late answer when the item has since been given other content.
    if (shown.typeId() != QMetaType::QString || shown.toString() != contentId) return;
    // Kept at the size it is drawn at.
    const QSize target = item_->pictureRect().size().toSize();
    QImage picture = *img;
    // Only shrinks: 400x200 for a 100x100 target becomes 100x50.
    if (!target.isEmpty() && (picture.width() > target.width() || picture.height() > target.height()))
        picture = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    item_->picture.image = picture;
    item_->picture.defaultTag = bdefault;
    if (auto* view = qobject_cast<QVHSummaryAndThumbnailEventView*>(item_->parent()))
        view->viewport()->update(item_->frame.toAlignedRect());
}

} // namespace qv::dazu
