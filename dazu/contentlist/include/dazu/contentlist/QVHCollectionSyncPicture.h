#pragma once

// The pictures of the data-sync view's items: a content whose thumbnail is not on this computer is
// asked of the data-sync thumbnail loader, which downloads it (or answers with the file type's icon);
// the answer is shown only while the item still shows that content. A thumbnail that is on this
// computer goes through the collection view's scaled loader like any other. GUI thread only.

#include "dazu/common/Routes/QVHSyncImage.h"

#include <QObject>

namespace qv::dazu {

class QVHCollectionItemRenderer;

class QVHCollectionSyncPicture : public QObject, public QVHSyncImageDelegate {
    Q_OBJECT
public:
    // The item's receiver, made on first use; it lives as long as the item.
    static QVHCollectionSyncPicture& of(QVHCollectionItemRenderer& item);
    // Asks the data-sync loader for the item's picture unless its thumbnail file is on this computer
    // (`evenIfLocal`: also then, after that file failed to decode). Whether it was asked; the item
    // shows the placeholder until the answer.
    static bool request(QVHCollectionItemRenderer& item, bool evenIfLocal = false);

    void syncRetGetimage(const std::optional<QImage>& img, const QString& contentId, bool bdefault) override;

private:
    explicit QVHCollectionSyncPicture(QVHCollectionItemRenderer* item);
    QVHCollectionItemRenderer* item_;
};

} // namespace qv::dazu
