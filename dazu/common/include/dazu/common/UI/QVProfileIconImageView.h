#pragma once

// A profile's icon on a coloured disc with an optional ring, the name field beside it, and a dashed
// outline. The icon view and the name field pass a control-click on to the collection item they
// sit in, so its context menu opens wherever in the item the user clicks.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QWidget>

#include <optional>

namespace qv::dazu {

class QVProfileIconImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVProfileIconImageView(QWidget* parent = nullptr);

    QImage image() const { return image_; }
    void setImage(const QImage& image);
    // No disc is drawn without a colour; no ring without a ring colour.
    std::optional<QColor> backColor;
    std::optional<QColor> circleColor;
    qreal circleLineWidth = 3;
    // The device types that show the image alone: 51 and 52 here, 51 only in the set-up wizard.
    int selDevType = -1;
    QList<int> imageOnlyDeviceTypes = {51, 52};

    QRectF discRect() const { return QRectF(rect()).adjusted(1, 1, -1, -1); }
    QRectF ringRect() const;
    bool drawsDisc() const { return !imageOnlyDeviceTypes.contains(selDevType); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

// A profile's name under its icon: one line, ending in an ellipsis where it is longer than the field
// (the text itself stays whole).
class QVProfileTextField : public QLabel {
    Q_OBJECT
public:
    explicit QVProfileTextField(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Opens the context menu of the collection item `view` sits in when `event` is a control-click;
// true when the event was one (it is then consumed).
bool forwardControlClick(QWidget* view, QMouseEvent* event);

class DashedRectangleView : public QWidget {
    Q_OBJECT
public:
    explicit DashedRectangleView(QWidget* parent = nullptr);
    // The outline's colour in the current appearance.
    static QColor strokeColor();
    // How far the outline sits inside the bounds (none here; 20 in the set-up wizard); an outline
    // of no size is not drawn.
    qreal inset = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::dazu
