/*
 * Supplies the toolbar's pictures and paints its scan button, badges, framed containers and hover
 * buttons. toolbarPicture asks the image source of QVColorImageButton first, draws a simple glyph
 * itself when that gives a null image, and caches the result. The badges and containers redraw
 * from their stored settings at each paint. The hover buttons keep a background colour which
 * pointer entry and exit change, as can a move or resize; paintEvent then lays it under the
 * button's own contents.
 */
#include "dazu/mainwindow/QVHToolbarViews.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

namespace {

// The picture of one glyph, drawn in `ink` on a transparent 30 × 30 image.
void drawGlyph(QPainter& p, const QString& name, const QColor& ink) {
    QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Names are matched by substring, case-sensitively, and the first hit wins, so a new key that
    // also occurs inside other names has to come after their branches. A name that matches nothing
    // leaves the image transparent.
    auto is = [&](const char* base) { return name.contains(QLatin1String(base)); };
    if (is("ThisPC")) {
        p.drawRoundedRect(QRectF(8, 9, 14, 10), 1, 1);
        p.drawLine(QPointF(12, 22), QPointF(18, 22));
    } else if (is("QuvindraCloud")) {
        QPainterPath path;
        path.moveTo(10, 20);
        path.arcTo(QRectF(7, 14, 7, 6), 270, -180);
        path.arcTo(QRectF(11, 9, 9, 9), 160, -160);
        path.arcTo(QRectF(17, 13, 7, 7), 90, -180);
        path.closeSubpath();
        p.drawPath(path);
    } else if (is("cloudSync")) {
        p.drawArc(QRectF(9, 9, 12, 12), 30 * 16, 150 * 16);
        p.drawArc(QRectF(9, 9, 12, 12), 210 * 16, 150 * 16);
        p.drawLine(QPointF(20, 10), QPointF(20.5, 13.5));
        p.drawLine(QPointF(10, 20), QPointF(9.5, 16.5));
    } else if (is("star")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart alternate between radius 7 and 3. For i = 0 the angle is
            // 90 degrees and the point is (15, 8), the top tip; the sine is subtracted because y
            // grows downwards.
            const double r = i % 2 ? 3 : 7, a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(15 + r * std::cos(a), 15 - r * std::sin(a));
        }
        if (is("star_on")) p.setBrush(QColor(255, 190, 0));
        p.drawPolygon(star);
    } else if (is("sort_arrow")) {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{QPointF(12, 13), QPointF(18, 13), QPointF(15, 17)});
    } else if (is("btn_sort")) {
        // Ascending puts the arrow head at y = 9 with bars of length 2, 4 and 6 from the top;
        // otherwise the head is at y = 21 and the lengths are 6, 4 and 2. "descending" does not
        // contain "ascending", so the test tells them apart.
        const bool up = is("ascending");
        p.drawLine(QPointF(12, 9), QPointF(12, 21));
        p.drawLine(QPointF(12, up ? 9 : 21), QPointF(9, up ? 12 : 18));
        p.drawLine(QPointF(12, up ? 9 : 21), QPointF(15, up ? 12 : 18));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(17, 10 + 5 * i), QPointF(17 + (up ? 2 + 2 * i : 6 - 2 * i), 10 + 5 * i));
    } else if (is("view_summary")) {
        p.drawRect(QRectF(8, 9, 5, 5));
        p.drawRect(QRectF(8, 17, 5, 5));
        p.drawLine(QPointF(15, 10), QPointF(22, 10));
        p.drawLine(QPointF(15, 13), QPointF(20, 13));
        p.drawLine(QPointF(15, 18), QPointF(22, 18));
        p.drawLine(QPointF(15, 21), QPointF(20, 21));
    } else if (is("view_data")) {
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(8, 9 + 4 * i), QPointF(22, 9 + 4 * i));
    } else if (is("view_thumbnail")) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawRect(QRectF(8 + 8 * i, 8 + 8 * j, 6, 6));
    } else if (is("contentsview")) {
        p.drawRect(QRectF(7, 8, 16, 14));
        p.drawLine(QPointF(17, 8), QPointF(17, 22));
    } else if (is("notice")) {
        QPainterPath bell;
        bell.moveTo(9, 19);
        bell.cubicTo(11, 17, 10, 9, 15, 9);
        bell.cubicTo(20, 9, 19, 17, 21, 19);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(14, 21.5), QPointF(16, 21.5));
    } else if (is("refresh")) {
        p.drawArc(QRectF(9, 9, 12, 12), 60 * 16, 300 * 16);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF{QPointF(18, 7), QPointF(21.5, 10.5), QPointF(17, 12)});
    } else if (is("search")) {
        p.drawEllipse(QRectF(9, 9, 9, 9));
        p.drawLine(QPointF(17, 17), QPointF(21, 21));
    } else if (is("drag")) {
        p.drawLine(QPointF(13, 10), QPointF(13, 20));
        p.drawLine(QPointF(17, 10), QPointF(17, 20));
    }
}

QImage drawnPicture(const QString& name) {
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (name == QLatin1String("btn_scan")) return image;
    // Dark names end in _d or carry _d_ inside. The _disable part does not count as dark, because
    // the letter after its _d is an i.
    const bool dark = name.endsWith(QLatin1String("_d")) || name.contains(QLatin1String("_d_"));
    const bool selected = name.contains(QLatin1String("_selected")) || name.endsWith(QLatin1String("_Click"));
    QColor ink = dark ? grey(230) : grey(85);
    if (selected) ink = QColor(0, 153, 204);
    // Comes last so that it overrides both the dark tone and the selected blue.
    if (name.contains(QLatin1String("_disable"))) ink = grey(184);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Mirrors the glyph: x becomes 30 - x, so a point at 9 lands at 21. The translation must come
    // before the scale; the other way round would push the drawing off the image.
    if (name.contains(QLatin1String("_arabic"))) {
        p.translate(30, 0);
        p.scale(-1, 1);
    }
    drawGlyph(p, name, ink);
    return image;
}

} // namespace

QImage toolbarPicture(QVHToolbarImageName name) {
    // There is no lock, so calls must stay on one thread. The first result for a name lasts as
    // long as the process: if the image source changes later, names already asked for keep their
    // old picture.
    static QHash<int, QImage> cache;
    const auto it = cache.constFind(int(name));
    if (it != cache.constEnd()) return *it;
    const QString raw = rawValue(name);
    QImage image = QVColorImageButton::imageNamed()(raw);
    if (image.isNull()) image = drawnPicture(raw);
    cache.insert(int(name), image);
    return image;
}

// Full opacity means no effect at all, so 1 or more removes and deletes whatever graphics effect
// the widget has. Below 1 an existing opacity effect is reused, while one of another kind is
// replaced, since a widget holds one effect at a time.
void setAlphaValue(QWidget* widget, double alpha) {
    if (!widget) return;
    if (alpha >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

double alphaValue(const QWidget* widget) {
    auto* effect = widget ? qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1;
}

// ---- Scan button ----

QVHToolbarScanButton::QVHToolbarScanButton(QWidget* parent) : QVBaseButton(parent) {
    setObjectName(QStringLiteral("scanButton"));
}

// The order sets the priority: disabled beats pressed, and pressed beats hover, since the pointer
// is usually still over a button that is held down.
QColor QVHToolbarScanButton::backFillColor() const {
    if (!isEnabled()) return disabledColor;
    if (bMouseDown()) return mouseDownColor;
    if (bHover()) return hoverColor;
    return backgroundColor;
}

QImage QVHToolbarScanButton::drawnImage() {
    shadowColor = QVHCommon::isDarkMode() ? grey(85) : grey(197);
    QImage out(size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // A button with no width or height gives a null image, on which a painter cannot start.
    if (out.isNull()) return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width(), height());
    const qreal r = cornerRadius();
    // In these states one colour fills the whole shape, so the shadow strip of the resting button
    // disappears.
    if (!isEnabled() || bHover() || bMouseDown()) {
        QPainterPath path;
        path.addRoundedRect(bounds, r, r);
        p.fillPath(path, backFillColor());
    } else {
        QPainterPath shadow;
        shadow.addRoundedRect(bounds, r, r);
        p.fillPath(shadow, shadowColor);
        // The face leaves a 2-point strip of the shadow along the bottom edge.
        QPainterPath face;
        face.addRoundedRect(QRectF(0, 0, width(), height() - 2), 4, 4);
        p.fillPath(face, backgroundColor);
    }
    if (attributedStringForTitle) {
        QFont font = p.font();
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // The box is 18 high around the vertical middle: in a button 30 high it spans 6 to 24.
        const QRectF textRect(0, height() * 0.5 - 9, width(), 18);
        const QString shown =
            QFontMetrics(font).elidedText(*attributedStringForTitle, Qt::ElideMiddle, width());
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, shown);
    }
    return out;
}

void QVHToolbarScanButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, drawnImage());
}

// ---- badges ----

QVHToolbarNoticeBtnBadgeView::QVHToolbarNoticeBtnBadgeView(const QRect& frame, const QString& t,
                                                           QWidget* parent)
    : QWidget(parent), text(t) {
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF QVHToolbarNoticeBtnBadgeView::textRect() const {
    if (!text) return QRectF();
    QFont font;
    font.setPixelSize(9);
    const QFontMetricsF m(font);
    const qreal tw = m.horizontalAdvance(*text), th = m.height();
    const QRectF b = rect();
    // Centres by the measured text: in a left-to-right layout, a text 6 wide in a badge 16 wide
    // starts at x = 5. The font size must match the one in paintEvent, or the text is placed by
    // the wrong measure.
    const qreal offset = (b.width() - tw) / 2;
    const qreal x = isArabic() ? b.x() - offset : b.x() + offset;
    return QRectF(x, b.y() + (b.height() - th) / 2, b.width(), b.height());
}

void QVHToolbarNoticeBtnBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // Radii of half the width and half the height make a full ellipse: a circle for a square
    // badge, an oval for 20 × 10, not a bar with straight sides.
    pill.addRoundedRect(rect(), width() / 2.0, height() / 2.0);
    p.fillPath(pill, QColor(252, 96, 91));
    if (!text) return;
    QFont font;
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF r = textRect();
    p.drawText(
        QRectF(r.x(), r.y(), QFontMetricsF(font).horizontalAdvance(*text) + 1, QFontMetricsF(font).height()),
        Qt::AlignLeft | Qt::AlignTop, *text);
}

QVHCloudIconBadgeView::QVHCloudIconBadgeView(const QRect& frame, const QColor& color, const QImage& image,
                                             QWidget* parent)
    : QWidget(parent), backgroundColor(color), backgroundImage(image) {
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QVHCloudIconBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (backgroundColor) {
        QPainterPath pill;
        pill.addRoundedRect(rect(), width() / 2.0, height() / 2.0);
        p.fillPath(pill, *backgroundColor);
    }
    // The image is scaled to the badge less 2 on each side, so a 16 × 16 badge shows it at 12 ×
    // 12.
    if (!backgroundImage.isNull()) p.drawImage(QRectF(2, 2, width() - 4, height() - 4), backgroundImage);
}

QVHToolbarDataSyncBtnBadgeView::QVHToolbarDataSyncBtnBadgeView(const QRect& frame, const QColor& color,
                                                               QWidget* parent)
    : QWidget(parent), backgroundColor(color) {
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QVHToolbarDataSyncBtnBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(rect(), width() / 2.0, height() / 2.0);
    p.fillPath(pill, backgroundColor);
}

// ---- containers ----

void QVHToolbarNoticeBtnContainerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QVHCommon::isDarkMode() ? QColor(50, 52, 54) : grey(241));
    // A one-pixel outline reaches one pixel beyond the rect's size, so without the -1 its right
    // and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QVHRefreshBtnContainerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey(184), borderWidth));
    // A pen is centred on its path, so pulling the outline in by half its width keeps the whole
    // stroke inside the widget.
    const qreal half = borderWidth / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
}

QVHModeSwitchContainerView::QVHModeSwitchContainerView(const QRect& frame, qreal r, QList<qreal> xs, qreal w,
                                                       QWidget* parent)
    : QWidget(parent), radius(r), lineXs(std::move(xs)), lineWidth(w) {
    setGeometry(frame);
}

// Takes the current height at each call, so the lines follow a change of height, while their x
// positions stay fixed. At height 24 and lineWidth 1 a line runs from y = 1 to 23.
QList<QLineF> QVHModeSwitchContainerView::dividers() const {
    QList<QLineF> lines;
    for (qreal x : lineXs)
        lines << QLineF(x, lineWidth, x, height() - lineWidth);
    return lines;
}

void QVHModeSwitchContainerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grey(184), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(grey(184), lineWidth));
    for (const QLineF& line : dividers())
        p.drawLine(line);
}

// ---- hover buttons ----

namespace {

constexpr int kAlwaysActiveTracking = 131;

// Replaces the button's hover area; true when the pointer is outside the button now.
template <class Button> bool replaceTrackingArea(Button* b) {
    b->trackingArea = TrackingArea{b->visibleRegion().boundingRect(), kAlwaysActiveTracking};
    ++b->trackingAreasInstalled;
    if (!b->window()) return false;
    return !b->rect().contains(b->mapFromGlobal(QCursor::pos()));
}

// The painter ends with this function, before the caller goes on to the base class paintEvent; two
// painters cannot be active on one widget at once.
void paintLayer(QWidget* w, const QVHHoverBackground& layer) {
    if (isClear(layer.layerBackground)) return;
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(w->rect(), layer.layerCornerRadius, layer.layerCornerRadius);
    p.fillPath(path, layer.layerBackground);
}

} // namespace

QVHToolbarButton::QVHToolbarButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
}

QVHToolbarButton::~QVHToolbarButton() {
    trackingArea.reset();
}

// When a button moves away from a still pointer, this drops the hover colour without waiting for a
// leave event. A button that slides under the pointer is not lit here; that is left to its enter
// event.
void QVHToolbarButton::updateTrackingAreas() {
    if (replaceTrackingArea(this)) mouseExited();
}

// A disabled button does not light up, yet mouseExited has no such test, so one that is disabled
// while lit still clears on exit.
void QVHToolbarButton::mouseEntered() {
    if (!isEnabled()) return;
    layerCornerRadius = 2;
    layerBackground = grey(213);
    update();
}

void QVHToolbarButton::mouseExited() {
    layerBackground = Qt::transparent;
    update();
}

void QVHToolbarButton::enterEvent(QEnterEvent* event) {
    mouseEntered();
    QPushButton::enterEvent(event);
}

void QVHToolbarButton::leaveEvent(QEvent* event) {
    mouseExited();
    QPushButton::leaveEvent(event);
}

void QVHToolbarButton::paintEvent(QPaintEvent* event) {
    paintLayer(this, *this);
    QPushButton::paintEvent(event);
}

void QVHToolbarButton::moveEvent(QMoveEvent* event) {
    QPushButton::moveEvent(event);
    updateTrackingAreas();
}

void QVHToolbarButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    updateTrackingAreas();
}

QVCToolbarButton::QVCToolbarButton(QWidget* parent) : QVColorButton(parent) {}

QVCToolbarButton::~QVCToolbarButton() {
    trackingArea.reset();
}

void QVCToolbarButton::updateTrackingAreas() {
    if (replaceTrackingArea(this)) mouseExited();
}

void QVCToolbarButton::mouseEntered() {
    layerBackground = grey(213);
    update();
}

// The resting colour depends on the stored view mode: the button whose tag equals it turns
// grey(197), another turns clear. The integer check matters because a missing value converts to 0
// and would mark a button with tag 0. Nothing here watches the setting, so a mode change shows
// only once this runs again.
void QVCToolbarButton::mouseExited() {
    const QVariant mode = Defaults::standard()->value(QStringLiteral("currentViewModeTag"));
    const bool current = qv::plist::variantIsInteger(mode) && mode.toLongLong() == tag;
    layerBackground = current ? grey(197) : QColor(Qt::transparent);
    update();
}

// The event ends here; unlike in QVHToolbarButton, the base class handler is not called.
void QVCToolbarButton::enterEvent(QEnterEvent*) {
    mouseEntered();
}

void QVCToolbarButton::leaveEvent(QEvent*) {
    mouseExited();
}

void QVCToolbarButton::paintEvent(QPaintEvent* event) {
    paintLayer(this, *this);
    QVColorButton::paintEvent(event);
}

void QVCToolbarButton::moveEvent(QMoveEvent* event) {
    QVColorButton::moveEvent(event);
    updateTrackingAreas();
}

void QVCToolbarButton::resizeEvent(QResizeEvent* event) {
    QVColorButton::resizeEvent(event);
    updateTrackingAreas();
}

} // namespace qv::dazu
