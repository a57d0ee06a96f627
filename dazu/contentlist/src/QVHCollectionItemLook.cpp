// What a summary row of the collection view shows, from its presentation record: the fill of the
// content, the star by where the pointer is, and whether the star takes a click.
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"

namespace qv::dazu {

void QVHCollectionItemRenderer::applyPresentation() {
    const QVariantMap& d = thumbnail.fileInfo;
    const QVHSummaryItemPresentation previous = presentation;
    presentation = QVHSummaryItemFill::fill(QVHSummaryItemFill::kindOf(d), d, folderType, modes, &previous);
    processing = !presentation.processing.hidden;
    // A fill re-arms the star: a click whose reply never came is not stuck for good.
    favouriteArmed = true;
    favourite.enabled = presentation.favourite.enabled;
    applyPointer();
}

void QVHCollectionItemRenderer::applyPointer() {
    if (style() != QVHCollectionStyle::summary) return;
    const QVHSummaryItemPresentation shown = hovered ? QVHSummaryItemFill::mouseOver(presentation, modes)
                                                     : QVHSummaryItemFill::mouseAway(presentation, modes);
    presentation.favourite.hidden = shown.favourite.hidden;
    presentation.sync.hidden = shown.sync.hidden;
    favourite.hidden = shown.favourite.hidden;
}

bool QVHCollectionItemRenderer::favouriteState() const {
    return style() == QVHCollectionStyle::summary ? presentation.bFav : thumbnail.bFavourite;
}

bool QVHCollectionItemRenderer::favouriteTakesClick(const QPointF& point) const {
    return !favourite.hidden && favourite.enabled &&
           favouriteRect().translated(frame.topLeft()).contains(point);
}

} // namespace qv::dazu
