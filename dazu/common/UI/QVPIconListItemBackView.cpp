/*
 * Paints a list tile with a round tinted icon, and a button that composes a disc and a picture
 * over its background image. setBSelect reads the colour through the replaceable commonColor
 * provider at the time of the call and pushes image, disc, ring and geometry into the child view,
 * which draws them. The tile's own fill is worked out later, in paintEvent, from the selection and
 * hover flags.
 */
#include "dazu/common/UI/QVPIconListItemBackView.h"

#include "qv/appkit/Appearance.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/UserColors.h"

#include <QPainter>

#include <optional>

namespace qv::dazu {

namespace {
// An empty provider counts as 1. Values outside 1 to 9, such as 0 or 10, give nullopt, and
// setBSelect then clears the image, disc and ring.
std::optional<qv::profiles::UserColor> userColor() {
    const qint64 raw = QVPIconListItemBackView::commonColor() ? QVPIconListItemBackView::commonColor()() : 1;
    if (raw < 1 || raw > 9) return std::nullopt;
    return static_cast<qv::profiles::UserColor>(raw);
}
} // namespace

// Hands out a reference to one shared function, so assigning to it changes the colour source for
// every tile from its next setBSelect on.
std::function<qint64()>& QVPIconListItemBackView::commonColor() {
    static std::function<qint64()> provider = [] { return qint64(1); };
    return provider;
}

QVPIconListItemBackView::QVPIconListItemBackView(QWidget* parent)
    : QWidget(parent), imageView_(new QVProfileIconImageView(this)) {
    placeIcon();
}

void QVPIconListItemBackView::setBSelect(bool on) {
    bSelect_ = on;
    const std::optional<qv::profiles::UserColor> color = userColor();
    const QImage glyph = QVColorImageButton::imageNamed()(iconName);
    if (color && !glyph.isNull())
        imageView_->setImage(qv::profiles::tintedImage(glyph, qv::profiles::colorTamarack(*color, !on)));
    else
        imageView_->setImage(QImage());
    // Selecting swaps two shades: the glyph is tinted with !on, the disc with on. The ring repeats
    // the glyph's shade.
    imageView_->backColor =
        color ? std::optional<QColor>(qv::profiles::colorTamarack(*color, on)) : std::optional<QColor>();
    imageView_->circleColor = color && on ? std::optional<QColor>(qv::profiles::colorTamarack(*color, false))
                                          : std::optional<QColor>();
    imageView_->circleLineWidth = 2;
    placeIcon();
    imageView_->update();
    update();
}

void QVPIconListItemBackView::placeIcon() {
    // Both squares share the centre 34.5 (11 + 47 / 2 and 12 + 45 / 2), so a selected icon grows
    // by one on each side without moving.
    imageView_->setGeometry(bSelect_ ? QRect(11, 11, 47, 47) : QRect(12, 12, 45, 45));
}

void QVPIconListItemBackView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hover is tracked from the first showing on; a later window gets no second tracking.
    if (trackingAreas_ == 0) ++trackingAreas_;
}

void QVPIconListItemBackView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (trackingAreas_ == 0 || qv::profiles::isViewModaled(this)) return;
    bHover_ = true;
    update();
}

void QVPIconListItemBackView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Cleared without the modal check of enterEvent, so a hover begun before a modal state still
    // ends.
    bHover_ = false;
    update();
}

QColor QVPIconListItemBackView::fillColor() const {
    const bool dark = qv::appkit::isDarkModeOC();
    if (bSelect_) return dark ? QColor(0, 96, 128) : QColor(177, 212, 235);
    if (bHover_) return dark ? QColor(125, 133, 140) : QColor(226, 239, 248);
    return dark ? QColor(30, 31, 34) : QColor(Qt::white);
}

void QVPIconListItemBackView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), fillColor());
}

// ---- QVBtnUserIcon ------------------------------------------------------------------------

QVBtnUserIcon::QVBtnUserIcon(QWidget* parent) : QVColorButton(parent) {}

void QVBtnUserIcon::setBackColor(const QColor& c) {
    backColor_ = c;
    update();
}

QRectF QVBtnUserIcon::imageRect() const {
    return QRectF((width() - 45) / 2.0, (height() - 45) / 2.0, 45, 45);
}

QRectF QVBtnUserIcon::discRect() const {
    const QRectF r = imageRect();
    return QRectF(r.x() + 1, r.y() + 1, 43, 43);
}

QImage QVBtnUserIcon::backgroundImage() const {
    QImage out = QVColorButton::backgroundImage();
    if (out.isNull()) return out;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(highlighted(QColor(142, 142, 147), 0.5), 1));
    p.setBrush(Qt::NoBrush);
    // Moved in by half a unit, the one-wide pen covers the outermost pixels instead of being cut
    // at the edge.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(backColor_);
    p.drawEllipse(discRect());
    if (!image.isNull()) p.drawImage(imageRect(), image);
    return out;
}

} // namespace qv::dazu
