#pragma once

// The base view of items in a collection view. It reacts only inside its rounded rectangle, tracks
// hover there, runs its own press, move and release handling, and splits clicks into four
// callbacks: a click on the item that is already the whole selection (delivered 0.2 s after the
// release, unless a double click cancels it), a click on another item, a double click and a request
// for a context menu. It draws nothing; subclasses draw from bHover, bMouseDown, isSelected, the
// enabled state and backgroundPath(). A disabled item ignores pointer input.

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVCollectionView.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace qv::dazu {

class QVCollectionItemBaseView : public QWidget {
    Q_OBJECT
public:
    explicit QVCollectionItemBaseView(QWidget* parent = nullptr);

    bool canHover() const { return canHover_; }
    // Installs (true) or removes hover tracking; false also clears bHover.
    void setCanHover(bool on);
    // Hover tracking is installed (it always covers the current bounds).
    bool hasTrackingArea() const { return hasMouseTracking(); }
    bool bMouseDown() const { return bMouseDown_; }
    void setBMouseDown(bool down);
    bool bHover() const { return bHover_; }
    void setBHover(bool hover);
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal r);
    // Whether the last single click selected a different item; read and cleared by a double click.
    bool bProfileChange = false;

    std::function<void()> clickSameCallBack;
    std::function<void(const QVIndexPathSet& mine)> clickOtherCallBack;
    std::function<QMenu*(const QVIndexPathSet& mine, const QVIndexPathSet& selection)> rightMouseDownCallBack;
    std::function<void(bool selectionChanged, const QVIndexPathSet& mine)> doubleClickCallBack;

    // The rounded rectangle of the bounds: the shape of every hit test.
    QPainterPath backgroundPath() const;
    // Re-evaluates bHover from where the pointer is now, enabled or not.
    void checkMouseLocation();
    bool checkPointInBackground(QPointF pointInView) const;
    // The click logic for a release inside, with the click count of its press.
    void performClick(int clickCount);
    void clickSameCallBackDelay();
    // The path of this view in `collection`; empty when it is not one of its items.
    QVIndexPathSet getIndexSet(const QVCollectionView* collection) const;
    // The context menu a right click gets; null for none.
    QMenu* menuForEvent();
    // A same-click is waiting for its delay.
    bool isSameClickPending() const { return sameClickPending_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void press(QMouseEvent* event, int clickCount);
    QVCollectionView* collectionView() const;
    bool canHover_ = false;
    bool bMouseDown_ = false;
    bool bHover_ = false;
    bool isSelected_ = false;
    qreal cornerRadius_ = 0;
    bool pressing_ = false;
    int clickCount_ = 0;
    bool sameClickPending_ = false;
    std::unique_ptr<ButtonTimer> sameClickTimer_;
};

} // namespace qv::dazu
