#pragma once

// Absolute placement for the detail window's panes. The layout rules are written with y upwards
// (origin at the bottom left of the pane's view); PaneGeometry keeps each placed control's
// left-to-right frame in those numbers and writes Qt's y-down geometry. Mirroring for a right-to-left
// interface is computed from the kept left-to-right frames on every pass, so a second layout pass
// leaves every control where the first put it and a control no step places never flips.

#include <QHash>
#include <QPointer>
#include <QRectF>

class QWidget;

namespace qv::profiles {

class PaneGeometry {
public:
    explicit PaneGeometry(QWidget* view) : view_(view) {}

    // Remembers the current frames of the view's children as their left-to-right frames.
    void adoptChildren();

    // The kept left-to-right frame, y up.
    QRectF frame(const QWidget* w) const;
    double x(const QWidget* w) const { return frame(w).x(); }
    double y(const QWidget* w) const { return frame(w).y(); }
    double width(const QWidget* w) const { return frame(w).width(); }
    double height(const QWidget* w) const { return frame(w).height(); }
    double right(const QWidget* w) const { return frame(w).right(); }

    void setFrame(QWidget* w, const QRectF& yUp);
    void setOrigin(QWidget* w, double x, double y);
    void setSize(QWidget* w, double width, double height);
    // Origin at x, `distance` below `ref` (its bottom edge minus the distance minus w's height).
    void placeBelow(QWidget* w, double x, const QWidget* ref, double distance);

    // Writes every child's geometry: the kept frames as they are, or mirrored inside the view.
    void apply(bool rightToLeft);

    double viewWidth() const;
    double viewHeight() const;

private:
    QPointer<QWidget> view_;
    QHash<const QWidget*, QRectF> frames_;
};

// The size a label's or button's text wants: in one line, or wrapped within `width` when given.
QSizeF fittingSize(const QWidget* w, double width = 0);

} // namespace qv::profiles
