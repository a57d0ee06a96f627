#pragma once

// The mask laid over one view while something runs, and the main window's action lock.
//
// QVHMaskView fills itself with a background colour and draws an optional icon and text as one cell,
// aligned left, centred or right. It takes every click on itself, never takes the focus, and while
// it is up the widgets under it lose the focus and get no key presses. The cell's geometry is worked
// out in y-up coordinates (origin at the lower left) and flipped when painted.
//
// QVUtility runs tasks on the GUI thread and locks and unlocks the main window: a lock covers the
// whole main window with its cover, so that no click or key reaches it; both do nothing while the
// main window is not shown, and a second lock or unlock in a row does nothing.

#include "dazu/common/QVCoverView.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv::dazu {

class QVHMaskView : public QVInputCover {
    Q_OBJECT
public:
    enum class MaskViewTextAlignment { left = 0, center = 1, right = 2 };

    explicit QVHMaskView(const QRect& frame = {}, QWidget* parent = nullptr);

    // A mask with the frame, sized with the view it covers, with each given value in place of the
    // default.
    static QVHMaskView* maskView(const QRect& frame, std::optional<QColor> bgColor = {},
                                 std::optional<QColor> textColor = {}, std::optional<QFont> textFont = {},
                                 std::optional<QString> text = {}, std::optional<QImage> icon = {},
                                 std::optional<QSizeF> iconSize = {}, std::optional<qreal> spacing = {});

    QColor bgColor;   // the clear colour
    QColor textColor; // the palette's text colour when invalid
    QFont textFont;   // the application's font at 17
    std::optional<QString> text;
    std::optional<QImage> icon;
    QSizeF iconSize{18, 18};
    qreal spacing = 5;
    MaskViewTextAlignment textAlignment = MaskViewTextAlignment::center;
    // The mask grows and shrinks with the view it lies on (set by maskView()).
    bool autoresizes = false;

    // The size of the icon-and-text cell.
    QSizeF cellSize() const;
    // The measured text (the mask's size as the bound, wrapped); empty without a text.
    QSizeF textSize() const;
    // Where the cell, the icon and the text go (y-up), as drawing puts them.
    struct Layout {
        QRectF cell;
        std::optional<QRectF> icon;
        std::optional<QRectF> text;
    };
    Layout layout() const;
    // The text's rectangle inside a cell (y-up); none without a text.
    std::optional<QRectF> textRectIn(const QRectF& cell) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor effectiveTextColor() const;
};

// The first direct child of `view`, in stacking order, that is a mask; null when there is none.
QVHMaskView* qvhMaskView(const QWidget* view);
// Removes every direct child of `view` that is a mask, then redraws the whole view.
void enableView(QWidget* view);

class QVUtility {
public:
    // Runs `task` at once on the GUI thread, otherwise queues it there (in call order).
    static void runInMainThread(std::function<void()> task);
    static void disableAction();
    static void enableAction();

    // The main window the lock acts on: the application's main window by default.
    static std::function<QWidget*()>& lockedWindowProvider();
    // Locks (false) or unlocks (true) `window`; nothing while it is not shown or already so.
    static void setEnable(QWidget* window, bool bEnable);
    // `window` is locked now.
    static bool isLocked(const QWidget* window);
};

} // namespace qv::dazu
