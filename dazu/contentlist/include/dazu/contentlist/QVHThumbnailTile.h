#pragma once

// What a thumbnail tile of the collection view shows over its picture besides the title: the
// favourite star, the business card's mail, map and web-site buttons and the data-sync button, in
// their rest and pointer-over states, where the card buttons stand, and what a click on each does.
// The tile's frames follow the item views' convention (y grows from the bottom edge); `flipped`
// turns one into the painter's. The tile changes no data: a click goes out through its callbacks.
// GUI thread only.

#include "dazu/contentlist/QVHContentItemChoice.h"
#include "dazu/contentlist/QVHMouseOverButtonCell.h"
#include "dazu/itemviews/QVHSummaryAndThumbnailBaseView.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace qv::dazu {

// Identifiers of the tile's buttons.
namespace ThumbnailButtonId {
inline constexpr char favourite[] = "FAVOURATE";
inline constexpr char mail[] = "MAIL";
inline constexpr char map[] = "MAP";
inline constexpr char url[] = "URL";
inline constexpr char sync[] = "SYNC";
} // namespace ThumbnailButtonId

class QVHThumbnailTile {
public:
    // The band under the picture that holds the title.
    static constexpr qreal kTitleBand = 41;
    // Side of a card button and the step between two of them.
    static constexpr qreal kCardButtonSide = 18;
    static constexpr qreal kCardButtonStep = 20;

    // Frames in a tile `width` wide and width + 41 high, y from the bottom edge.
    static QRectF imageAreaFrame(qreal width);
    static QRectF titleFrame(qreal width);
    // A frame with y from the bottom edge of a box `height` high, with y from its top, and back.
    static QRectF flipped(const QRectF& frame, qreal height);

    // The card buttons and the data-sync button, in the image area's coordinates (y from the top;
    // the image area is the top of the tile, so these are the tile's coordinates too).
    QVHMouseOverButtonCell btnMail, btnMap, btnUrl, btnSync;

    int fileDocType = 1;
    bool bFavourite = false;
    bool isFileFavouriteActive = true;
    bool isBussinessCardActive = false;
    qint64 dataSyncStatus = 0;
    QString strObjectId, strMail, strAddress, strUrl;
    QVariantMap _dicFileInfo;
    // The AI OCR mark: shown, and whether it tells of a recognition running (else of its error).
    bool aiOcrShown = false;
    bool aiOcrExtracting = false;
    // The pointer is over the tile (from enter to exit).
    bool _mouseNotExitedFlag = false;

    // The size bar that floats over the grid; a pointer over it is over no tile.
    std::function<QWidget*()> getSliderBarView;
    // Asks the owner for a data sync of the content.
    std::function<void(const QVariantMap&)> isContentDataSync;
    // Asks the owner to flip the favourite mark.
    std::function<void(const collectionItemFavoriteKey&)> isfavorite;

    // Where the card links go (the shared mail, map and browser openers unless a test sets another).
    static std::function<void(const QString& identifier, const QString& value)>& linkOpener();

    // Takes what a fill chose for the content, for a tile whose image area is `areaWidth` wide.
    void fill(const QVHThumbnailItem& item, qreal areaWidth);
    // The rest state: the star only on a favourite (never in the data-sync view), the other buttons
    // hidden.
    void rest(QVHMouseOverButtonCell& star, bool dataSync);
    // The pointer-over state: shows, enables and places the buttons.
    void setIconButtonLocation(QVHMouseOverButtonCell& star, bool dataSync, bool arabic, qreal areaWidth);
    // Highlights the shown and enabled buttons the pointer (image-area coordinates) is on.
    void setButtonHighlights(QVHMouseOverButtonCell& star, const QPointF& pointer, const QColor& focus);
    // The shown button that takes a click at `point` (tile coordinates); empty for none.
    QString buttonAt(const QVHMouseOverButtonCell& star, const QPointF& point) const;
    // The action of every button: `inside` whether the click's event lies inside the sender. Returns
    // whether the click was taken. A favourite click disarms the star until the tile is filled again.
    bool btnClick(const QString& identifier, bool inside, bool& starArmed);

    // Draws the AI OCR mark and the card and data-sync buttons at the tile's origin.
    void paint(QPainter& painter) const;

private:
    qreal areaWidth_ = 0;
};

} // namespace qv::dazu
