#pragma once

// Two drawing classes of the quick menu: a flat determinate progress bar with a thin grey frame,
// mirrored in a right-to-left interface, and a view filled with the background colour of the light or
// dark appearance. Both read the direction and the appearance at every paint.

#include <QWidget>

namespace qv::quickmenu {

class QVHProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit QVHProgressIndicator(QWidget* parent = nullptr);
    void setMaxValue(double max);
    void setDoubleValue(double value);
    double maxValue() const { return max_; }
    double doubleValue() const { return value_; }
    // The width of the value's part of an inner width: whole points, never more than the width, and
    // nothing when the maximum is not above 0.
    static int fillWidth(double value, double max, double innerWidth);
    QSize sizeHint() const override { return {200, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0, max_ = 100;
};

class MultiColorView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::quickmenu
