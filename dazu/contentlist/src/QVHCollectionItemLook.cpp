// What a summary row of the collection view shows, from its presentation record: the fill of the
// content, the star by where the pointer is, and whether the star takes a click.
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"

#include <QWidget>

namespace qv::dazu {

// Computes the new presentation with the old one as input, then lets applyPointer settle the star
// and sync visibility for where the pointer is now. Without that last call a refilled row would
// keep whatever visibility the fill gave it, even under a resting pointer.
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

// Only the two hidden flags are taken from the computed result; anything else that mouseOver or
// mouseAway changes is dropped. Thumbnail tiles return at once, as tileHover handles their pointer
// state.
void QVHCollectionItemRenderer::applyPointer() {
    if (style() != QVHCollectionStyle::summary) return;
    const QVHSummaryItemPresentation shown = hovered ? QVHSummaryItemFill::mouseOver(presentation, modes)
                                                     : QVHSummaryItemFill::mouseAway(presentation, modes);
    presentation.favourite.hidden = shown.favourite.hidden;
    presentation.sync.hidden = shown.sync.hidden;
    favourite.hidden = shown.favourite.hidden;
}

// Each style keeps its star state in its own place, so callers must ask here and not read either
// field directly.
bool QVHCollectionItemRenderer::favouriteState() const {
    return style() == QVHCollectionStyle::summary ? presentation.bFav : thumbnail.bFavourite;
}

// The star's rectangle is relative to the item while the point shares the coordinates of frame.
// With the frame at (100, 200), a star at (5, 5) is tested at (105, 205). favouriteArmed is not
// consulted here.
bool QVHCollectionItemRenderer::favouriteTakesClick(const QPointF& point) const {
    return !favourite.hidden && favourite.enabled &&
           favouriteRect().translated(frame.topLeft()).contains(point);
}

void QVHCollectionItemRenderer::restAfterLayout() {
    const auto pointer = owner_->pointerInViewport();
    if (!pointer || !frame.contains(*pointer)) {
        restPointer_.reset();
        return;
    }
    // The offset is kept relative to the frame, so followRest sees a change when either the
    // pointer or the item moves.
    restPointer_ = QPointF(*pointer) - frame.topLeft();
    if (style() == QVHCollectionStyle::thumbnail) tile.rest(favourite, modes.isDataSync);
    owner_->viewport()->update(frame.toAlignedRect());
}

// True is returned just once, by the call that ends the rest. False means either that there was no
// rest or that it still holds. A pointer that has left the viewport also ends it.
bool QVHCollectionItemRenderer::followRest() {
    if (!restPointer_) return false;
    const auto pointer = owner_->pointerInViewport();
    if (pointer && QPointF(*pointer) - frame.topLeft() == *restPointer_) return false;
    restPointer_.reset();
    return true;
}

void QVHCollectionItemRenderer::tileHover(bool inside) {
    followRest();
    // The size bar floats over the grid: a pointer over it is over no tile.
    bool overBar = false;
    if (inside && tile.getSliderBarView && owner_->pointerSource) {
        const QWidget* bar = tile.getSliderBarView();
        if (bar && bar->isVisible() && bar->window()->windowHandle())
            overBar = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(owner_->pointerSource());
    }
    // The flag keeps the raw inside value, while hovered also turns false when the size bar covers
    // the pointer.
    tile._mouseNotExitedFlag = inside;
    hovered = inside && !overBar;
    // A tile that slid under a still pointer during layout stays in its resting look until the
    // pointer moves against it.
    if (!hovered || restingAfterLayout()) {
        tile.rest(favourite, modes.isDataSync);
    } else {
        tile.setIconButtonLocation(favourite, modes.isDataSync,
                                   QVHSummaryAndThumbnailEventView::isArabicLanguage(), frame.width());
        if (const auto pointer = owner_->pointerInViewport())
            tile.setButtonHighlights(favourite, QPointF(*pointer) - frame.topLeft(), itemBtnFocusColor);
    }
    owner_->viewport()->update(frame.toAlignedRect());
}

// False for the star leaves that click to the caller, so it is not handled twice.
bool QVHCollectionItemRenderer::tileButtonPressed(const QPointF& point) {
    if (style() != QVHCollectionStyle::thumbnail) return false;
    const QString id = tile.buttonAt(favourite, point - frame.topLeft());
    // The star goes the way of every item's star.
    if (id.isEmpty() || id == QLatin1String(ThumbnailButtonId::favourite)) return false;
    return tile.btnClick(id, true, favouriteArmed);
}

QRectF QVHCollectionItemRenderer::titleEditorRect(bool withList) const {
    const QRectF title = titleRect();
    if (!withList) return title;
    const bool arabic = QVHSummaryAndThumbnailEventView::isArabicLanguage();
    if (style() == QVHCollectionStyle::summary)
        return arabic
                   ? title
                   : QRectF(title.topLeft(), QSizeF(std::max<qreal>(0, title.width() - 15), title.height()));
    // The margins swap sides for Arabic: a frame 150 wide gives an editor from 4 to 134, or from
    // 16 to 146. Narrow frames stop at width 0 and never go negative.
    const QRectF frameUp(arabic ? 16 : 4, 4, std::max<qreal>(0, frame.width() - 20), 33);
    return QVHThumbnailTile::flipped(frameUp, frame.height());
}

QString QVHCollectionItemRenderer::toolTipAt(const QPointF& point) const {
    const QPointF at = point - frame.topLeft();
    auto text = [this](const char* key) {
        const QString k = QLatin1String(key);
        return modes.localize ? modes.localize(k) : k;
    };
    // The star is tested before the tile buttons and in both styles. A visible star has a tip even
    // when it is disabled.
    if (!favourite.hidden && favourite.frame.contains(at))
        return text(favouriteState() ? "IDS_ToBeNotFavorite_Button_Tooltip"
                                     : "IDS_ToBeFavorite_Button_Tooltip");
    if (style() != QVHCollectionStyle::thumbnail) return {};
    const std::pair<const QVHMouseOverButtonCell*, const char*> buttons[] = {
        {&tile.btnMail, "IDS_Button_Mail"},
        {&tile.btnMap, "IDS_Button_Poi"},
        {&tile.btnUrl, "IDS_Button_URL"}};
    for (const auto& [button, key] : buttons)
        if (!button->hidden && button->frame.contains(at)) return text(key);
    return {};
}

} // namespace qv::dazu
