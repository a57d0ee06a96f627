/*
 * Holds the state of one thumbnail tile's overlay: card buttons, sync button and recognition mark.
 * fill() copies an item in and hides the buttons; setIconButtonLocation() then decides which are
 * shown and enabled, and rest() hides them again. Highlighting, hit testing and clicks rely on the
 * hidden and enabled flags and frames left by those calls. The favourite star belongs to the
 * caller and is passed in each time. Button frames are measured from the image area's top left
 * corner, not the tile's.
 */
#include "dazu/contentlist/QVHThumbnailTile.h"

#include "QVDBManager/Entities.h"
#include "dazu/common/Routes/NumberHelpers.h"

#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

namespace {

// The values index the image array in glyph(), so a new one needs a larger array there as well as
// a case in the switch.
enum class Glyph { mail, map, url, sync };

// The small pictures of the card and data-sync buttons, drawn once each.
QImage glyph(Glyph kind) {
    static QImage images[4];
    QImage& image = images[int(kind)];
    if (!image.isNull()) return image;
    image = QImage(36, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Glyph::mail:
        p.drawRect(QRectF(4, 9, 28, 19));
        p.drawPolyline(QPolygonF{{4, 9}, {18, 20}, {32, 9}});
        break;
    case Glyph::map: {
        QPainterPath pin;
        pin.moveTo(18, 33);
        pin.cubicTo(8, 20, 6, 15, 6, 13);
        // Runs clockwise over the top from (6, 13), where the left curve ends, to (30, 13), where
        // the right one starts.
        pin.arcTo(QRectF(6, 2, 24, 22), 180, -180);
        pin.cubicTo(30, 15, 28, 20, 18, 33);
        p.drawPath(pin);
        p.drawEllipse(QPointF(18, 13), 4, 4);
        break;
    }
    case Glyph::url:
        p.drawEllipse(QRectF(4, 4, 28, 28));
        p.drawEllipse(QRectF(11, 4, 14, 28));
        p.drawLine(QPointF(4, 18), QPointF(32, 18));
        break;
    case Glyph::sync:
        // Qt counts arcs in sixteenths of a degree: this starts at 30 and covers 300, leaving a
        // 60-degree gap on the right.
        p.drawArc(QRectF(6, 6, 24, 24), 30 * 16, 300 * 16);
        break;
    }
    return image;
}

} // namespace

QRectF QVHThumbnailTile::imageAreaFrame(qreal width) {
    return QRectF(0, kTitleBand, width, width);
}

QRectF QVHThumbnailTile::titleFrame(qreal width) {
    // The text is inset by 4 on each side, so a width of 100 leaves 92; below 8 the width stays at
    // 0 rather than going negative.
    return QRectF(4, 4, std::max<qreal>(0, width - 8), 33);
}

// Converts between top-down and bottom-up coordinates. In a height of 100, a frame at y 10 with
// height 20 moves to y 70; a second call brings it back.
QRectF QVHThumbnailTile::flipped(const QRectF& frame, qreal height) {
    return QRectF(frame.x(), height - frame.bottom(), frame.width(), frame.height());
}

// Returned by reference, so assigning to it changes what the links of all tiles do. btnClick()
// accepts an empty function here.
std::function<void(const QString&, const QString&)>& QVHThumbnailTile::linkOpener() {
    static std::function<void(const QString&, const QString&)> opener = [](const QString& id,
                                                                           const QString& value) {
        if (id == QLatin1String(ThumbnailButtonId::mail))
            openmail(value);
        else if (id == QLatin1String(ThumbnailButtonId::map))
            openmap(value);
        else if (id == QLatin1String(ThumbnailButtonId::url))
            openurl(value);
    };
    return opener;
}

// Overwrites the state of the previous item, with one exception: a card whose item gives no active
// state keeps the one the tile already had. Tiles of other types are always set to inactive.
void QVHThumbnailTile::fill(const QVHThumbnailItem& item, qreal areaWidth) {
    fileDocType = item.docType;
    bFavourite = item.bFavourite;
    isFileFavouriteActive = item.isFileFavouriteActive;
    // Only a business card takes the card buttons' state.
    isBussinessCardActive = fileDocType == int(db::DocType::bussinessCard) &&
                            item.isBussinessCardActive.value_or(isBussinessCardActive);
    dataSyncStatus = item.dataSyncStatus;
    strObjectId = item.strObjectId;
    strMail = item.strMail;
    strAddress = item.strAddress;
    strUrl = item.strUrl;
    _dicFileInfo = item.fileInfo;
    aiOcrShown = item.aiOcrStateShown || item.aiOcrImageShown;
    // If both flags are set, the mark shows recognition in progress rather than an error.
    aiOcrExtracting = item.aiOcrStateShown;
    areaWidth_ = areaWidth;
    // One row along the bottom of the image area; the mail button's place is fixed, the map and
    // web-site buttons are placed when shown.
    const qreal y = areaWidth - 2 - kCardButtonSide;
    // Assigning a fresh button clears the highlight and enabled state left by the previous item.
    btnMail = {};
    btnMail.frame = QRectF(2, y, kCardButtonSide, kCardButtonSide);
    btnMail.image = glyph(Glyph::mail);
    btnMap = {};
    btnMap.frame = QRectF(22, y, kCardButtonSide, kCardButtonSide);
    btnMap.image = glyph(Glyph::map);
    btnUrl = {};
    btnUrl.frame = QRectF(42, y, kCardButtonSide, kCardButtonSide);
    btnUrl.image = glyph(Glyph::url);
    btnSync = {};
    btnSync.frame = QRectF(6, 6, 22, 22);
    btnSync.image = glyph(Glyph::sync);
    for (QVHMouseOverButtonCell* b : {&btnMail, &btnMap, &btnUrl, &btnSync})
        b->hidden = true;
}

// Returns the tile to its look without interaction: the star remains only as a sign of a
// favourite, and hidden buttons can no longer be hit by buttonAt().
void QVHThumbnailTile::rest(QVHMouseOverButtonCell& star, bool dataSync) {
    star.hidden = !bFavourite || dataSync;
    star.highlight.reset();
    for (QVHMouseOverButtonCell* button : {&btnMail, &btnMap, &btnUrl, &btnSync}) {
        button->hidden = true;
        button->highlight.reset();
    }
}

// Picks one of three states: data sync, active, or passive. Data sync comes first and wins over an
// active favourite.
void QVHThumbnailTile::setIconButtonLocation(QVHMouseOverButtonCell& star, bool dataSync, bool arabic,
                                             qreal areaWidth) {
    const bool card = fileDocType == int(db::DocType::bussinessCard);
    btnSync.hidden = true;
    auto place = [&](bool enabled) {
        // Mail, map, web site in this order, each shown when its field is not empty.
        int shown = 0;
        btnMail.hidden = strMail.isEmpty();
        btnMail.frame.moveLeft(arabic ? areaWidth - kCardButtonStep : 2);
        if (!btnMail.hidden) ++shown;
        btnMap.hidden = strAddress.isEmpty();
        if (!btnMap.hidden) {
            // Packs the row without gaps. Left to right with no mail address, the map takes the
            // mail button's place at 2; in Arabic the row is mirrored and grows leftwards from the
            // right edge.
            btnMap.frame.moveLeft(arabic ? areaWidth - kCardButtonStep * (btnMail.hidden ? 1 : 2)
                                         : (btnMail.hidden ? 2 : 22));
            ++shown;
        }
        btnUrl.hidden = strUrl.isEmpty();
        // shown counts the buttons already placed. In Arabic with both others shown, this one
        // starts three steps from the right edge.
        if (!btnUrl.hidden)
            btnUrl.frame.moveLeft(arabic ? areaWidth - (kCardButtonStep + kCardButtonStep * shown)
                                         : 2 + kCardButtonStep * shown);
        for (QVHMouseOverButtonCell* b : {&btnMail, &btnMap, &btnUrl}) {
            b->enabled = enabled;
            // A disabled button shows no highlight.
            if (!enabled) b->highlight.reset();
        }
    };
    if (dataSync) {
        star.hidden = true;
        // Hidden first so that a tile that is not a card shows none; for a card, place() decides
        // again, and the buttons are enabled whatever isBussinessCardActive says.
        btnMail.hidden = btnMap.hidden = btnUrl.hidden = true;
        if (card) place(true);
        return;
    }
    if (isFileFavouriteActive) {
        // The star appears even on a tile that is not a favourite, so that it can be made one.
        star.hidden = false;
        star.enabled = true;
        if (card) place(isBussinessCardActive);
        return;
    }
    // Here the star is only a mark: buttonAt() passes over disabled buttons.
    star.enabled = false;
    star.highlight.reset();
    star.hidden = !bFavourite;
    btnMail.hidden = btnMap.hidden = btnUrl.hidden = true;
}

void QVHThumbnailTile::setButtonHighlights(QVHMouseOverButtonCell& star, const QPointF& pointer,
                                           const QColor& focus) {
    for (QVHMouseOverButtonCell* button : {&star, &btnMail, &btnMap, &btnUrl}) {
        // Skipped buttons keep their highlight as it is; clearing it is left to the methods that
        // hide or disable them.
        if (button->hidden || !button->enabled) continue;
        if (button->frame.contains(pointer))
            button->highlight = focus;
        else
            button->highlight.reset();
    }
}

// Gives the identifier that btnClick() expects, or an empty string when nothing is hit. The star
// is tested first and wins where frames overlap.
QString QVHThumbnailTile::buttonAt(const QVHMouseOverButtonCell& star, const QPointF& point) const {
    const std::pair<const QVHMouseOverButtonCell*, const char*> buttons[] = {
        {&star, ThumbnailButtonId::favourite},
        {&btnMail, ThumbnailButtonId::mail},
        {&btnMap, ThumbnailButtonId::map},
        {&btnUrl, ThumbnailButtonId::url},
        {&btnSync, ThumbnailButtonId::sync}};
    for (const auto& [button, id] : buttons)
        if (!button->hidden && button->enabled && button->frame.contains(point)) return QLatin1String(id);
    return {};
}

// The result tells whether the identifier is known, not whether anything happened: a star click
// outside the button still gives true. Only the star and sync branches look at inside.
bool QVHThumbnailTile::btnClick(const QString& identifier, bool inside, bool& starArmed) {
    namespace B = ThumbnailButtonId;
    if (identifier == QLatin1String(B::favourite)) {
        if (!inside || !starArmed) return true;
        // One flip until the tile is filled again.
        starArmed = false;
        // Passes the state before the flip; bFavourite itself is not changed here.
        if (isfavorite) isfavorite({bFavourite, strObjectId});
        return true;
    }
    const auto& open = linkOpener();
    if (identifier == QLatin1String(B::mail)) {
        if (open) open(identifier, strMail);
        return true;
    }
    if (identifier == QLatin1String(B::url)) {
        if (open) open(identifier, strUrl);
        return true;
    }
    if (identifier == QLatin1String(B::map)) {
        if (open) open(identifier, strAddress);
        return true;
    }
    if (identifier == QLatin1String(B::sync)) {
        // Nothing while the content is being sent or has been sent.
        if (dataSyncStatus != 1 && dataSyncStatus != 2 && inside && isContentDataSync)
            isContentDataSync(_dicFileInfo);
        return true;
    }
    return false;
}

void QVHThumbnailTile::paint(QPainter& painter) const {
    if (aiOcrShown) {
        // A caution mark in the image area's lower right corner: amber while recognising, red on error.
        const QRectF mark(areaWidth_ - 22, areaWidth_ - 22, 18, 18);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(aiOcrExtracting ? QColor(240, 170, 0) : QColor(220, 50, 40));
        painter.drawPolygon(
            QPolygonF{{mark.center().x(), mark.top()}, mark.bottomRight(), mark.bottomLeft()});
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(mark.center().x(), mark.top() + 6),
                         QPointF(mark.center().x(), mark.bottom() - 6));
        painter.drawPoint(QPointF(mark.center().x(), mark.bottom() - 3));
        painter.restore();
    }
    // Drawn at no offset, so the painter must already have its origin at the image area's corner.
    for (const QVHMouseOverButtonCell* b : {&btnMail, &btnMap, &btnUrl, &btnSync})
        b->paint(painter, QPointF(0, 0));
}

} // namespace qv::dazu
