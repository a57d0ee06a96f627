#pragma once

// The icon grid: square entry buttons of 148, 98 or 73 points in a scroll view that moves by whole
// rows, each with a settings balloon that slides out below it while the pointer rests on it; and
// the small controls (the three-stop slider, the arrow-key button). The quick menu's window lists
// its entries with the collection views; the grid is a component of its own, spoken to through
// QQMButtonController.

#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVariantMap>

#include <functional>

namespace qv::quickmenu {

class QQMButtonView;

// What a host of the grid answers.
class QQMButtonController {
public:
    virtual ~QQMButtonController() = default;
    virtual void buttonAction(QQMButtonView* button) = 0;
    virtual void buttonFavoriteAction(QQMButtonView* button) = 0;
    virtual void buttonSettingAction(QQMButtonView* button) = 0;
    virtual void checkMouseInside() {}
    virtual void checkRightButtonOv() {}
};

// The height of the balloon of a button size (59 for 148, 37 for 98 and 73), 0 for any other size:
// those get none.
int balloonHeightFor(int buttonSize);
// The icon's top-left corner in a button of that size (laid out from the top).
QPoint iconOriginFor(int buttonSize, int iconSize);
// The side of the "new" badge of a button size.
int badgeSideFor(int buttonSize);

// The settings balloon below a button.
class QQMToolView : public QWidget {
    Q_OBJECT
public:
    QQMToolView(QQMButtonView* button, QWidget* parent);
    int iButtonStatus() const { return status_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QQMButtonView* button_;
    int status_ = 1; // 1 normal, 2 hover, 4 pressed
};

class QQMButtonView : public QToolButton {
    Q_OBJECT
public:
    using Scheduler = std::function<void(int ms, std::function<void()> work)>;

    QQMButtonView(const QVariantMap& buttonInfo, int buttonSize, int iconSize,
                  QQMButtonController* controller, QWidget* parent);
    const QVariantMap& getButtonInfo() const { return buttonInfo_; }
    int buttonSize() const { return buttonSize_; }
    int getButtonIndex() const { return buttonIndex_; }
    void setbuttonIndex(int i) { buttonIndex_ = i; }
    bool isMouseOver() const { return mouseOver_; }
    bool getHasToolTips() const { return hasToolTips_; }
    QQMButtonController* controller() const { return controller_; }
    // The balloon, null while none is open.
    QQMToolView* toolView() const { return toolView_; }
    bool isToolViewShown() const { return toolView_ && toolView_->isVisible(); }
    void setScheduler(Scheduler s) { scheduler_ = std::move(s); }

    // The pointer left the balloon: the balloon closes unless the pointer is back over the button.
    void pointerLeftBalloon();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refreshButton();
    void showToolView();
    void hideToolView();
    bool pointerOverButtonOrBalloon() const;

    QVariantMap buttonInfo_;
    int buttonSize_, iconSize_;
    int buttonIndex_ = 0;
    bool mouseOver_ = false;
    bool hasToolTips_ = false;
    quint64 hoverToken_ = 0;
    QQMButtonController* controller_;
    QPointer<QQMToolView> toolView_;
    Scheduler scheduler_;
};

// The grid's scroll view: positions snap to whole rows and the arrow keys move the focus by one
// button or one row.
class QQMScrollView : public QScrollArea {
    Q_OBJECT
public:
    using QScrollArea::QScrollArea;
    // The snapped position for a requested one: unchanged (`now`) when it is less than 0.7 of a row
    // away (and not 0), else whole rows.
    static int snappedPosition(qreal requested, qreal now, qreal rowHeight);
    // The button the arrow key moves to from `count` of `n` in rows of `columns`; `count` when none.
    static int nextIndex(int count, int n, int columns, int key);
};

// A slider with the stops 0, 1 and 2, chosen by where the pointer is; mirrored in Arabic.
class QQMCursorSlider : public QSlider {
    Q_OBJECT
public:
    explicit QQMCursorSlider(QWidget* parent = nullptr);
    // The stop of a pointer x over a slider of `width`.
    static int stopFor(qreal x, qreal width, bool arabic);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyPointer(qreal x);
};

// A button that acts on the arrow keys its mask names (left 1, right 2, up 4, down 16) and passes
// the others on; the key is in `keyChar()` while its action runs.
class QQMKeyButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    void setKeyBtnType(int mask) { keyType_ = mask; }
    char16_t keyChar() const { return keyChar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int keyType_ = 0;
    char16_t keyChar_ = 0;
};

} // namespace qv::quickmenu
