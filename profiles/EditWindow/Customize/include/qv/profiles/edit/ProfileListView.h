#pragma once

// The edit window's strip of profile tiles: the tile view (icon above name, selected, hovered and
// normal looks in the standard and the Tamarack style), the list view that pages by arrow keys and
// accumulated wheel movement and keeps its tiles' selection flags in step, and the clip and scroll
// views around it. The tiles are made and placed by the owner.

#include "qv/profiles/Identifiers.h"

#include "dazu/common/UI/QVCollectionView.h"
#include "dazu/common/UI/QVProfileIconImageView.h"

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace qv::profiles {

using qv::dazu::QVIndexPath;
using qv::dazu::QVIndexPathSet;

// A page request of the strip: an arrow key or the accumulated wheel movement. A wheel event of
// subtype 0 (a mouse wheel) moves vertically, of subtype 1 (a touch pad) horizontally.
struct ListPageEvent {
    enum class Kind { wheel, key } kind = Kind::key;
    int subtype = 0;
    qreal deltaX = 0, deltaY = 0;
    int keyCode = 0; // the event key code: 123 left arrow, 124 right arrow
};

// The look of a tile in its state, the colours of its parts; derived when the selection changes.
struct TileLook {
    QColor fill;            // invalid: the tile paints the background gradient (Tamarack) or nothing
    bool gradient = false;  // the background gradient is painted
    bool highlight = false; // the Tamarack selection highlight around the icon
    QColor nameColor;
    std::optional<QColor> backColor;
    std::optional<QColor> circleColor;
    std::optional<qreal> circleLineWidth; // none: left as it is
};

// The tile style of a device type: Tamarack for 51 and 52, standard for every other value.
bool isTamarackStyle(qint64 deviceType);
// The parts of a tile's look that depend on its state and colour (a colour outside 1-9 is none).
TileLook tileLook(qint64 deviceType, bool bSelect, bool bHover, const QString& iconName, qint64 iconColor,
                  bool dark);

class QVEditProfileListItemBackView : public QWidget {
    Q_OBJECT
public:
    using RightMouseDown = std::function<void(const QPoint& globalPos, const QVIndexPathSet& paths)>;
    // The tinting functions the selection refresh uses; painting never calls them.
    using Tint = std::function<std::optional<QImage>(UserColor, const QString& name, bool isSelect)>;
    static Tint& tintFunction();
    static Tint& tintTamarackFunction();

    explicit QVEditProfileListItemBackView(QWidget* parent = nullptr);

    qv::dazu::QVProfileIconImageView* imageView() const { return imageView_; }
    qv::dazu::QVProfileTextField* textField() const { return textField_; }
    RightMouseDown rightMouseDownCallBack;
    bool bHover = false;
    QString iconName;
    qint64 iconColor = 0;
    bool bSelect() const { return bSelect_; }
    // Every assignment, also of the same value, refreshes the icon and the colours.
    void setBSelect(bool select);
    // The look in force (the last refresh, with the hover state of now).
    TileLook look() const;
    // The one path of this tile in `view`; empty when no item's view is this tile.
    QVIndexPathSet getIndexSet(const qv::dazu::QVCollectionView* view) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void layoutParts();
    bool shutOut() const;
    qv::dazu::QVProfileIconImageView* imageView_;
    qv::dazu::QVProfileTextField* textField_;
    bool bSelect_ = false;
};

class ProfileListView : public qv::dazu::QVCollectionView {
    Q_OBJECT
public:
    explicit ProfileListView(QWidget* parent = nullptr);

    std::function<void(QKeyEvent*)> keyDownAction;
    std::function<void(const ListPageEvent&)> changeCollectionPage;
    QVEditProfileListItemBackView::RightMouseDown selectItemsRightMouseDown;
    qint64 selDevType = -1;
    qreal scrollPosition = 0;

    // Selects `paths` and sets every tile's flag and right-click callback.
    void selectItems(const QVIndexPathSet& paths);
    // The wheel step as the list sees it (tests feed events through here too).
    void scrollWheelEvent(int subtype, qreal deltaX, qreal deltaY);
    // A click on item `item`: the delegate decides, as for a click of the user.
    void userSelect(int item);
    int itemAt(const QPoint& pos) const;

    // Drag reordering, driven by the mouse over the tiles: the owner's writer gives the private drag
    // data or nothing to forbid the drag; moves and the end are reported with item numbers.
    std::function<bool(int item, Qt::KeyboardModifiers modifiers)> beginDrag;
    std::function<void(int proposedItem)> dragMoved;
    std::function<void()> dragEnded;
    bool isDragging() const { return dragging_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint pressPos_;
    int pressItem_ = -1;
    bool dragging_ = false;
};

// The scroll area of the strip: it passes on only vertical wheel movement.
class QVProfileContentScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    qint64 selDevType = -1;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace qv::profiles
