/*
 * Lets the appkit layer report what the content views show, although they paint their items
 * instead of using child widgets. describeContentViews registers two functions that take a widget:
 * one returns its texts, the other a JSON object for each item in sight. For a widget that is not
 * a QVHSummaryAndThumbnailEventView both return an empty list.
 */
#include "dazu/mainwindow/VisibleTexts.h"

#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include <QJsonObject>

namespace qv::dazu {

namespace {

using qv::appkit::onScreenRect;

// The home window's content views draw their contents: their headers' and items' titles, and the
// items in sight with where their parts lie.
QStringList contentTexts(const QWidget* widget) {
    QStringList texts;
    const auto* contents = qobject_cast<const QVHSummaryAndThumbnailEventView*>(widget);
    if (!contents) return texts;
    for (const auto& header : contents->visibleHeaders())
        texts << header.title;
    for (const QVHCollectionItemRenderer* item : contents->visibleItems()) {
        texts << item->title();
        if (item->style() == QVHCollectionStyle::summary) texts << item->dateAndPages();
    }
    return texts;
}

QJsonArray contentItems(const QWidget* widget) {
    QJsonArray items;
    const auto* contents = qobject_cast<const QVHSummaryAndThumbnailEventView*>(widget);
    if (!contents) return items;
    const QWidget* viewport = contents->viewport();
    const QRectF sight = viewport->rect();
    const QList<QVHIndexPath> selected = contents->selectionIndexPaths();
    for (const QVHCollectionItemRenderer* item : contents->visibleItems()) {
        if (!item->frame.intersects(sight)) continue;
        // The part rects are relative to the item's frame, so they are shifted by its corner: with
        // a frame at (100, 50), a title at (10, 80) lies at (110, 130). Only the item's own rect
        // is clipped to the viewport; the part rects can reach beyond it.
        const QPointF at = item->frame.topLeft();
        items.append(QJsonObject{
            {"view", contents->objectName()},
            {"text", item->title()},
            {"line", item->style() == QVHCollectionStyle::summary ? item->dateAndPages() : QString()},
            {"picture", !item->picture.image.isNull() && !item->picture.defaultTag},
            {"favourite", item->favouriteState()},
            {"selected", selected.contains(item->indexPath)},
            {"rect", onScreenRect(viewport, item->frame.intersected(sight))},
            {"pictureRect", onScreenRect(viewport, item->pictureRect().translated(at))},
            {"titleRect", onScreenRect(viewport, item->titleRect().translated(at))},
            {"favouriteRect", onScreenRect(viewport, item->favouriteRect().translated(at))}});
    }
    return items;
}

} // namespace

void describeContentViews() {
    // A static local is initialised once, so repeated calls do not register the describer again.
    static const bool added = [] {
        qv::appkit::addViewDescriber({&contentTexts, &contentItems});
        return true;
    }();
    (void)added;
}

} // namespace qv::dazu
