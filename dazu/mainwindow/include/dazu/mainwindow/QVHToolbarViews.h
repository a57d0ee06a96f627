#pragma once

// The pieces the main window's toolbars draw themselves: the blue Scan button, the notice badge,
// the cloud warning badge and the data-sync dot, the holders of the notice and refresh buttons and
// of the segmented switches, the two hover buttons, and the toolbar's pictures by name.

#include "dazu/common/UI/QVButtons.h"
#include "dazu/mainwindow/QVHToolbarState.h"

#include <QImage>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include <optional>

namespace qv::dazu {

// The picture of a toolbar image name: the program's own image of that name when it has one, else
// the toolbar's drawn picture of the name (its base glyph, dark, selected, mirrored or disabled as
// the name's parts say), 30 by 30 points.
QImage toolbarPicture(QVHToolbarImageName name);
// Sets the widget's opacity (1 removes the effect).
void setAlphaValue(QWidget* widget, double alpha);
double alphaValue(const QWidget* widget);

// A hover area: the rectangle it covers and its options, replaced at each update.
struct TrackingArea {
    QRect rect;
    int options = 0;
};

class QVHToolbarScanButton : public QVBaseButton {
    Q_OBJECT
public:
    explicit QVHToolbarScanButton(QWidget* parent = nullptr);

    QColor hoverColor{115, 187, 217};
    QColor mouseDownColor{0, 134, 179};
    QColor backgroundColor{0, 153, 204};
    QColor disabledColor = grey(179);
    QColor shadowColor = grey(197);
    // The title as drawn: text, bold 12-point font, white, centred and elided in the middle.
    std::optional<QString> attributedStringForTitle;
    QColor backFillColor() const;
    // The button drawn into an image of its size (the shadow colour is set first).
    QImage drawnImage();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVHToolbarNoticeBtnBadgeView : public QWidget {
    Q_OBJECT
public:
    explicit QVHToolbarNoticeBtnBadgeView(const QRect& frame, const QString& text, QWidget* parent = nullptr);
    std::optional<QString> text;
    // Where the text is drawn, in the badge's coordinates.
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVHCloudIconBadgeView : public QWidget {
    Q_OBJECT
public:
    QVHCloudIconBadgeView(const QRect& frame, const QColor& color, const QImage& image,
                          QWidget* parent = nullptr);
    std::optional<QColor> backgroundColor;
    QImage backgroundImage;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVHToolbarDataSyncBtnBadgeView : public QWidget {
    Q_OBJECT
public:
    QVHToolbarDataSyncBtnBadgeView(const QRect& frame, const QColor& color, QWidget* parent = nullptr);
    QColor backgroundColor;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVHToolbarNoticeBtnContainerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVHRefreshBtnContainerView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    qreal radius = 2;
    qreal borderWidth = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVHModeSwitchContainerView : public QWidget {
    Q_OBJECT
public:
    QVHModeSwitchContainerView(const QRect& frame, qreal radius, QList<qreal> lineXs, qreal lineWidth,
                               QWidget* parent = nullptr);
    qreal radius = 2;
    QList<qreal> lineXs;
    qreal lineWidth = 1;
    // The dividers as drawn: from (x, lineWidth) to (x, height - lineWidth).
    QList<QLineF> dividers() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The hover background of the two buttons below, kept apart from their own drawing.
class QVHHoverBackground {
public:
    QColor layerBackground = Qt::transparent;
    qreal layerCornerRadius = 0;
    std::optional<TrackingArea> trackingArea;
    // Tracking areas installed over the button's life (one at a time).
    int trackingAreasInstalled = 0;
};

// The cloud toolbar's notice button: a rounded light grey under the mouse while enabled.
class QVHToolbarButton : public QPushButton, public QVHHoverBackground {
    Q_OBJECT
public:
    explicit QVHToolbarButton(QWidget* parent = nullptr);
    ~QVHToolbarButton() override;
    // Replaces the hover area; a button no longer under the pointer loses its hover look.
    void updateTrackingAreas();
    void mouseEntered();
    void mouseExited();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A button whose tag is a view mode: light grey under the mouse (enabled or not), a darker grey
// after it leaves while its mode is the current one ("currentViewModeTag").
class QVCToolbarButton : public QVColorButton, public QVHHoverBackground {
    Q_OBJECT
public:
    explicit QVCToolbarButton(QWidget* parent = nullptr);
    ~QVCToolbarButton() override;
    int tag = 0;
    void updateTrackingAreas();
    void mouseEntered();
    void mouseExited();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qv::dazu
