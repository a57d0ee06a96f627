#pragma once

// The home application's self-drawn buttons. QVBaseButton reacts only inside its rounded body,
// tracks hover, runs its own press, move and release handling (a press dragged out shows released,
// dragged back in shows pressed, and clicks only when released inside), delivers a click through a
// callback and ignores presses for 0.1 s after it, and can repeat a second callback while held (the
// long click: 0.5 s after the press, then every 0.1 s; a press that long-clicked never clicks).
// QVColorButton draws a rounded body in the colour of its state, a border, an image and a one-line
// title, with colour schemes for the light and dark appearance. QVColorImageButton,
// QVIconButton and QVSegmentButton draw choice, icon and segment buttons over it.
//
// The drawing arithmetic works in y-up coordinates of the button image (origin at the lower left);
// flipY() turns a rectangle into the painter's y-down coordinates at paint time. The buttons mirror
// their own geometry for an Arabic interface, so they are kept out of the layout's mirroring.

#include "qv/appkit/Appearance.h"
#include "qv/profiles/QVEnumBase.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QVariant>

#include <functional>
#include <memory>

namespace qv::dazu {

// Ends a running press without a click at its next pointer event (process-wide).
extern bool g_cancelMouseDown;

// The timers of the buttons (the long-click repeats and the click guard); tests install a clock of
// their own.
class ButtonTimer {
public:
    virtual ~ButtonTimer() = default;
    // Calls `fire` once after `ms`; a new start replaces the pending one.
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};
using ButtonTimerFactory = std::function<std::unique_ptr<ButtonTimer>(QObject* owner)>;
// The factory in use; GUI-thread single-shot timers by default.
ButtonTimerFactory& buttonTimerFactory();

// A rectangle of the y-up image coordinates in the painter's y-down ones, for an image `height` high.
QRectF flipY(const QRectF& r, qreal height);
// `c` blended half-way (by `level`) towards white, as a highlighted colour.
QColor highlighted(const QColor& c, qreal level);
// A colour is unset when it is the clear colour.
bool isClear(const QColor& c);
// Grey n: all three components n/255, alpha 1.
QColor grey(int n);

enum class QVButtonStyle { noStyle = 0, customButton = 1, okButton = 2, cancelButton = 3 };

class QVBaseButton : public QAbstractButton, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    using Callback = std::function<void(QVBaseButton*)>;
    explicit QVBaseButton(QWidget* parent = nullptr);
    ~QVBaseButton() override;

    bool canHover() const { return canHover_; }
    void setCanHover(bool on);
    bool bMouseDown() const { return bMouseDown_; }
    virtual void setBMouseDown(bool down);
    bool bHover() const { return bHover_; }
    void setBHover(bool hover);
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal r);
    Callback btnAction;
    Callback btnLongAction;
    bool allowLongClick = false;
    // Presses are ignored for 0.1 s after a click (on by default; the set-up wizard's buttons click
    // at every press).
    bool clickGuard = true;
    bool hasLongClicked() const { return hasLongClicked_; }
    bool bActionIn() const { return bActionIn_; }
    // The platform border flag (off after construction).
    bool isBordered() const { return bordered_; }
    void setBordered(bool on);

    // The rounded body of the bounds.
    QPainterPath backgroundPath() const;
    void checkMouseLocation();
    // Delivers a click: the callback, then presses are ignored for 0.1 s.
    virtual void performClick();
    void resetAtionStatus() { bActionIn_ = false; }
    // A press is running (from press to release or cancellation).
    bool isPressing() const { return pressing_; }

protected:
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Enabling recomputes hover from the pointer (with or without canHover); disabling clears it.
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
    virtual void doAction();
    // Ends the running press; clicks when asked and allowed.
    void endPress(bool releasedInside);

private:
    void scheduleLongClick(int ms);
    bool canHover_ = false;
    bool bMouseDown_ = false;
    bool bHover_ = false;
    qreal cornerRadius_ = 0;
    bool hasLongClicked_ = false;
    bool bActionIn_ = false;
    bool bordered_ = false;
    bool pressing_ = false;
    std::unique_ptr<ButtonTimer> longTimer_;
    std::unique_ptr<ButtonTimer> actionTimer_;
};

class QVColorButton : public QVBaseButton {
    Q_OBJECT
public:
    explicit QVColorButton(QWidget* parent = nullptr);

    QColor backgroundColor = Qt::transparent;
    QColor borderColor = Qt::transparent;
    QColor selectColor = Qt::transparent;
    QColor hoverColor = Qt::transparent;
    QColor mouseDownColor = Qt::transparent;
    QColor disabledColor = Qt::transparent;
    QColor textColor = Qt::white;
    std::optional<QColor> disabledTextColor;
    QImage alterImage;
    qreal iconTextMargin = 7.5;
    qreal borderWidth = 1.6;
    bool bSelect = false;
    bool isUserCustomFocusRing = true;
    // Under the pointer the hover colour wins over the selected one (the set-up wizard's order);
    // by default a selected button keeps its selection colour.
    bool hoverOverSelection = false;
    QVButtonStyle style = QVButtonStyle::noStyle;

    // Setters of the drawing fields that redraw.
    void setBackgroundColor(const QColor& c);
    void setBorderColor(const QColor& c);
    void setSelectColor(const QColor& c);
    void setTextColor(const QColor& c);
    void setDisabledTextColor(const std::optional<QColor>& c);
    void setAlterImage(const QImage& image);
    void setBSelect(bool on);

    // The fill of the current state.
    virtual QColor backFillColor() const;
    // The title colour of the current state.
    virtual QColor titleColor() const;
    // The whole button drawn into an image of the bounds' size (empty for a zero size).
    virtual QImage backgroundImage() const;
    // Applies the colour scheme of `style` for the current appearance.
    void doThemeChange() override;
    void makeCancelButton();

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new transparent image of the bounds' size with a painter over it in y-up arithmetic; none
    // for a zero or negative size.
    QImage newImage() const;
    void fillBackground(QPainter& p, qreal inset, qreal lineWidth, const QColor& stroke) const;
};

// Geometry of the image button in y-up coordinates of a W × H image.
struct ImageButtonGeometry {
    QRectF iconRect;
    qreal textX = 0;
    qreal textWidth = 0;
};
ImageButtonGeometry imageButtonGeometry(QSizeF bounds, qreal iconSize, qreal iconMarginLeft,
                                        qreal iconMarginText, qreal textMarginRight, bool arabic);

class QVColorImageButton : public QVColorButton {
    Q_OBJECT
public:
    enum class TextLayoutMode { normal = 0, withDescription = 1 };
    explicit QVColorImageButton(QWidget* parent = nullptr);

    int controlID() const { return controlID_; }
    // Also returns the button to the normal layout.
    void setControlID(int id);
    const QVariant& btnInfo() const { return btnInfo_; }
    // A UIInfo sets the tag, title, icon and description it has; any other value changes nothing.
    void setBtnInfo(const QVariant& info);
    int tag() const { return tag_; }
    const QImage& icon() const { return icon_; }
    void setIcon(const QImage& image);
    std::optional<QColor> iconBackColor;
    qreal iconSize() const { return iconSize_; }
    void setIconSize(qreal side);
    qreal iconMarginLeft = 9;
    qreal iconMarginText = 9;
    qreal textMarginRight = 15;
    qreal descTitleMarginTop = 4;
    TextLayoutMode textLayout = TextLayoutMode::normal;
    QString descText;
    qreal selectIconBorder = 0;
    QColor selectIconBorderColor = Qt::transparent;
    QColor selectTitleColor = Qt::black;

    ImageButtonGeometry geometry() const;
    QImage backgroundImage() const override;
    // The application's images by name (for btnInfo's icon names).
    static std::function<QImage(const QString&)>& imageNamed();

private:
    void drawText(QPainter& p, qreal H, const ImageButtonGeometry& g) const;
    int controlID_ = 0;
    QVariant btnInfo_;
    int tag_ = 0;
    QImage icon_;
    qreal iconSize_ = 52;
};

class QVIconButton : public QVColorButton {
    Q_OBJECT
public:
    explicit QVIconButton(QWidget* parent = nullptr);
    bool isBackByImage() const { return isBackByImage_; }
    // Also sets isUserCustomFocusRing to the negation.
    void setIsBackByImage(bool on);
    // The drawing size of the image; the zero size draws it at its own size. (QAbstractButton's
    // icon size, zero after construction.)
    QImage image;
    QImage hoverImage;
    QImage mouseDownImage;
    QImage backgroundImage() const override;

private:
    bool isBackByImage_ = false;
};

// The optional key callbacks of buttons; an implementer says which it handles.
class QVKeyBtnDelegate {
public:
    enum class Method { nextBtn, preBtn, downBtn, upBtn, clickBtn };
    virtual ~QVKeyBtnDelegate() = default;
    virtual bool respondsTo(Method method) const = 0;
    virtual void nextBtn(QWidget*) {}
    virtual void preBtn(QWidget*) {}
    virtual void downBtn(QWidget*) {}
    virtual void upBtn(QWidget*) {}
    virtual void clickBtn(QWidget*) {}
};

class QVSegmentButton : public QVColorButton {
    Q_OBJECT
public:
    explicit QVSegmentButton(QWidget* parent = nullptr);
    QColor onStateColor() const { return onStateColor_; }
    void setOnStateColor(const QColor& c);
    QColor onStateBorderColor() const { return onStateBorderColor_; }
    void setOnStateBorderColor(const QColor& c);
    QImage icon;
    QImage onIcon;
    QColor textOnStateColor = Qt::white;
    QColor textBackgroudColor = Qt::white;
    // Qt::Checked is on, Qt::Unchecked off, Qt::PartiallyChecked mixed.
    int segState() const { return segState_; }
    void setSegState(int state);
    std::shared_ptr<QVKeyBtnDelegate> keyDelegate;
    // The platform button's tag (a tab button's segments carry their index).
    int tag = 0;
    bool isIconAndTitle = false;
    bool isScanView = false;

    QColor backFillColor() const override;
    QColor titleColor() const override;
    QImage backgroundImage() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isOn() const { return segState_ == Qt::Checked; }
    QColor onStateColor_ = Qt::transparent;
    QColor onStateBorderColor_ = Qt::transparent;
    int segState_ = Qt::Unchecked;
};

} // namespace qv::dazu
