/*
 * Keeps a table of child widget rectangles in y-up coordinates, measured from the view's bottom
 * edge, and converts them to and from Qt's y-down geometry. adoptChildren fills the table from the
 * widgets as they stand, the setters and placeBelow change the table alone, and apply writes it to
 * the widgets, so a layout shows nothing until then. Both conversions use the view's height, so
 * the view must have its intended size first.
 */
#include "qv/profiles/detail/PaneGeometry.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <cmath>

namespace qv::profiles {

double PaneGeometry::viewWidth() const {
    return view_ ? view_->width() : 0;
}
double PaneGeometry::viewHeight() const {
    return view_ ? view_->height() : 0;
}

void PaneGeometry::adoptChildren() {
    if (!view_) return;
    const double h = viewHeight();
    for (QWidget* c : view_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = c->geometry();
        // In a view 549 high, a child at y 65 with height 380 gets the y-up bottom 549 - 65 - 380
        // = 104.
        frames_.insert(c, QRectF(g.x(), h - g.y() - g.height(), g.width(), g.height()));
    }
}

QRectF PaneGeometry::frame(const QWidget* w) const {
    if (!w) return {};
    const auto it = frames_.constFind(w);
    if (it != frames_.constEnd()) return *it;
    const QRect g = w->geometry();
    return QRectF(g.x(), viewHeight() - g.y() - g.height(), g.width(), g.height());
}

void PaneGeometry::setFrame(QWidget* w, const QRectF& yUp) {
    if (w) frames_.insert(w, yUp);
}

void PaneGeometry::setOrigin(QWidget* w, double x, double y) {
    QRectF f = frame(w);
    f.moveTo(x, y);
    setFrame(w, f);
}

void PaneGeometry::setSize(QWidget* w, double width, double height) {
    QRectF f = frame(w);
    f.setSize(QSizeF(width, height));
    setFrame(w, f);
}

void PaneGeometry::placeBelow(QWidget* w, double x, const QWidget* ref, double distance) {
    setOrigin(w, x, y(ref) - distance - height(w));
}

void PaneGeometry::apply(bool rightToLeft) {
    if (!view_) return;
    const double vw = viewWidth(), vh = viewHeight();
    for (auto it = frames_.constBegin(); it != frames_.constEnd(); ++it) {
        auto* w = const_cast<QWidget*>(it.key());
        // A frame is relative to view_, so it would be wrong for a widget under another parent.
        if (w->parentWidget() != view_) continue;
        const QRectF f = *it;
        // In a view 600 wide, x 25 with width 100 mirrors to 475.
        const double x = rightToLeft ? vw - f.x() - f.width() : f.x();
        w->setGeometry(int(std::lround(x)), int(std::lround(vh - f.y() - f.height())),
                       int(std::lround(f.width())), int(std::lround(f.height())));
    }
}

QSizeF fittingSize(const QWidget* w, double width) {
    QString text;
    double extra = 0;
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        text = l->text();
    } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
        extra = 24; // the box or radio mark and its gap
    }
    const QFontMetrics fm(w->font());
    // Without a positive width the text is measured unwrapped, by its widest line and its line
    // count.
    if (width <= 0) {
        QSizeF s(0, 0);
        for (const QString& line : text.split('\n'))
            s.setWidth(std::max(s.width(), double(fm.horizontalAdvance(line))));
        s.setHeight(std::max(1, int(text.count('\n') + 1)) * fm.height() + 2);
        return QSizeF(s.width() + extra + 4, s.height());
    }
    const QRect r = fm.boundingRect(QRect(0, 0, int(width - extra), 10000), Qt::TextWordWrap, text);
    return QSizeF(width, r.height() + 2);
}

} // namespace qv::profiles
