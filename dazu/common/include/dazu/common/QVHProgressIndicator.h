#pragma once

// The bar of the progress sheet. It draws itself: a grey rounded frame inset by 2.5 points and,
// inside it, the value's share of the maximum in blue from the left edge. Under an Arabic interface
// the whole bar is filled blue and the value's share is drawn in the background colour instead, so
// the caller gives it the remaining share (total - done) and the blue grows from the right. It
// mirrors nothing else: it is kept out of the layout's mirroring.

#include <QWidget>

namespace qv::dazu {

class QVHProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit QVHProgressIndicator(QWidget* parent = nullptr);

    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    double doubleValue() const { return doubleValue_; }
    void setDoubleValue(double value);

    // The fill and background colours for the current appearance.
    static QColor barColor();
    static QColor backgroundColor();

    QSize sizeHint() const override { return {240, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The value's share of the maximum, 0 to 1 (0 for a maximum of 0 or less).
    double share() const;
    double maxValue_ = 0;
    double doubleValue_ = 0;
};

} // namespace qv::dazu
