#pragma once
// The base of the item views of the content collection views and the index lists. An item is a
// controller over one view (it does not draw itself): it keeps the item colours for the light and
// the dark appearance, one hover tracking area over its view renewed at every layout and show
// (with an immediate entered or exited call, so that the hover look is right before the pointer
// moves), and paints the selected background as soon as a selected item is shown. Subclasses
// decide what to paint when, through the mouse handlers and the colours.
//
// The item watches its view: a resize of the view is its layout (viewDidLayout()), a show its
// appearance (viewDidAppear()), a press its mouseDown(). GUI thread only.

#include <QAbstractButton>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QMouseEvent;

namespace qv::dazu {

// The argument of an item's rename callback.
struct collectionItemRenameKey {
    QString renameString;
    QString objectId;
};

// The argument of an item's favourite callback.
struct collectionItemFavoriteKey {
    bool bFavorite = false;
    QString objectId;
};

class QVHSummaryAndThumbnailBaseView;

// A rectangle of a view in which the pointer's entering, leaving and moving are reported to an
// owner. It is a child of the view and filters the view's events; removing it from the view
// deletes it.
class QVHTrackingArea : public QObject {
    Q_OBJECT
public:
    enum Option : unsigned {
        mouseEnteredAndExited = 0x01,
        mouseMoved = 0x02,
        activeAlways = 0x80,
        inVisibleRect = 0x200,
    };

    QVHTrackingArea(QWidget* view, const QRect& rect, unsigned options,
                    QVHSummaryAndThumbnailBaseView* owner);
    ~QVHTrackingArea() override;

    QRect rect() const { return rect_; }
    unsigned options() const { return options_; }
    QVHSummaryAndThumbnailBaseView* owner() const { return owner_; }
    QWidget* view() const;

    // The tracking areas installed on `view`.
    static QList<QVHTrackingArea*> areas(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect rect_;
    unsigned options_;
    QPointer<QVHSummaryAndThumbnailBaseView> owner_;
};

class QVHSummaryAndThumbnailBaseView : public QObject {
    Q_OBJECT
public:
    // Entered and exited, moved, active always, in the visible rectangle.
    static constexpr unsigned kTrackingOptions = QVHTrackingArea::mouseEnteredAndExited |
                                                 QVHTrackingArea::mouseMoved | QVHTrackingArea::activeAlways |
                                                 QVHTrackingArea::inVisibleRect;

    // Light colours, no tracking area, no view.
    explicit QVHSummaryAndThumbnailBaseView(QObject* parent = nullptr);
    ~QVHSummaryAndThumbnailBaseView() override;

    // The item's view; the item watches it from now on (and stops watching the one before).
    QWidget* view() const { return view_; }
    void setView(QWidget* view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }

    // The tracking area currently installed on the view; null before the first layout.
    QVHTrackingArea* trackingArea() const { return trackingArea_; }

    // Buttons of the subclasses that have them.
    QPointer<QAbstractButton> btnFav;
    QPointer<QAbstractButton> typeChangeBtn;
    // Set by the subclasses when their view is shown: start and end editing the title in place.
    std::function<void()> titleEdit;
    std::function<void()> titleEditEnd;

    QColor itemBgColor;
    QColor itemFocusColor;
    QColor itemSelectedColor;
    QColor itemTxtTitleColor;
    QColor itemTxtContentsColor;
    QColor itemTxtOcrProcessColor;
    QColor itemBtnFocusColor;

    // The seven colours of each appearance, in field order.
    struct ItemColors {
        QColor bg, focus, selected, txtTitle, txtContents, txtOcrProcess, btnFocus;
    };
    static ItemColors lightColors();
    static ItemColors darkColors();

    // Brings the colours in line with the appearance; only the background colour is compared, and
    // all seven switch together. Repaints nothing.
    virtual void setItemColor();
    // Replaces the tracking area by a new one over the view's bounds and, when the view is in a
    // window, calls mouseEntered() or mouseExited() by where the pointer is now.
    void updateItemTrackingArea();

    // The view was laid out: the tracking area, then the colours.
    virtual void viewDidLayout();
    // The view appeared: the tracking area; a selected item fills its view with itemSelectedColor.
    virtual void viewDidAppear();

    // The tracking area's events and the immediate calls of updateItemTrackingArea(); the base does
    // nothing.
    virtual void mouseEntered(QEvent* event);
    virtual void mouseExited(QEvent* event);
    virtual void mouseMoved(QMouseEvent* event);
    // A press on the view; the base does nothing and leaves the event to the view.
    virtual void mouseDown(QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors(const ItemColors& colors);
    void removeTrackingArea();

    QPointer<QWidget> view_;
    QPointer<QVHTrackingArea> trackingArea_;
    bool selected_ = false;
};

} // namespace qv::dazu
