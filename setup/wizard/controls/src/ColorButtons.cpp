/*
 * Decides how the wizard's buttons look in each state: image buttons compose a picture of fill,
 * title and icon, while picture buttons draw a named image picked from their press, hover and
 * selection flags. The shared paintEvent of the picture buttons asks the concrete class for
 * pictureName() at each paint, so a state change needs only a repaint to show.
 */
#include "qv/wizard/controls/ColorButtons.h"

#include "qv/appkit/Appearance.h"
#include "qv/wizard/WizardTypes.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv::wizard {

using qv::dazu::flipY;
using qv::dazu::isClear;

QVColorButton::QVColorButton(QWidget* parent) : qv::dazu::QVColorButton(parent) {
    clickGuard = false;
    hoverOverSelection = true;
    textColor = Qt::black;
}

QVColorImageButton::QVColorImageButton(QWidget* parent) : QVColorButton(parent) {}

void QVColorImageButton::setStateOnColor(const QColor& c) {
    stateOnColor = c;
    update();
}

void QVColorImageButton::setStateOffColor(const QColor& c) {
    stateOffColor = c;
    update();
}

QColor QVColorImageButton::backFillColor() const {
    if (bMouseDown() && !isClear(mouseDownColor)) return mouseDownColor;
    // Under the pointer only state 1 keeps the on colour; a state that is neither 0 nor 1 takes
    // the hover colour and goes back to the on colour when the pointer leaves.
    if (bHover()) return bstate == 1 ? stateOnColor : hoverColor;
    return bstate != 0 ? stateOnColor : stateOffColor;
}

QColor QVColorImageButton::titleColor() const {
    return qv::appkit::isDarkModeOC() ? QColor(Qt::white) : QColor(Qt::black);
}

QImage QVColorImageButton::backgroundImage() const {
    QImage canvas = newImage();
    if (canvas.isNull()) return canvas;
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, 0.8, borderWidth, borderColor);
    const qreal W = width(), H = height();
    const QFontMetricsF metrics(font());
    // Limiting the width to the button's is what makes elidedText shorten a title that is too
    // long.
    const qreal tw = std::min(metrics.horizontalAdvance(text()), W), th = metrics.height();
    if (!text().isEmpty()) {
        p.setFont(font());
        p.setPen(titleColor());
        p.drawText(flipY(QRectF((W - tw) / 2, 7.5, tw, th), H), Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(text(), Qt::ElideRight, tw));
    }
    const QImage& icon = bstate != 0 ? alternateImage : image;
    if (!icon.isNull()) {
        const QSizeF is = icon.deviceIndependentSize();
        // Centred in the space above the title, with heights counted from the bottom: at height
        // 100, a title 15 high and an icon of 40, the icon starts at 41.25, which leaves 18.75 on
        // either side between 22.5 and 100.
        p.drawImage(
            flipY(QRectF((W - is.width()) / 2, (th + 7.5 + H - is.height()) / 2, is.width(), is.height()), H),
            icon);
    }
    return canvas;
}

QVPictureButton::QVPictureButton(QWidget* parent) : QVBaseButton(parent) {
    clickGuard = false;
}

void QVPictureButton::paintEvent(QPaintEvent*) {
    const QImage picture = wizardImage(pictureName());
    if (picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 40 by 20 picture in a 60 by 60 button grows to 60 by 30 and is drawn 15 from the top.
    const QSizeF fit = picture.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit), picture);
}

QString QVVideoTutorialButton::pictureName() const {
    if (bMouseDown()) return QStringLiteral("movie_down");
    return bHover() ? QStringLiteral("movie_over") : QStringLiteral("movie_nomal");
}

QString QVRightTriangleButton::pictureName() const {
    const bool lit = bHover() || bMouseDown();
    if (qv::appkit::isArabicOC()) return lit ? QStringLiteral("left_h") : QStringLiteral("left");
    return lit ? QStringLiteral("right_h") : QStringLiteral("right");
}

QString QVLeftTriangleButton::pictureName() const {
    const bool lit = bHover() || bMouseDown();
    if (qv::appkit::isArabicOC()) return lit ? QStringLiteral("right_h") : QStringLiteral("right");
    return lit ? QStringLiteral("left_h") : QStringLiteral("left");
}

QString QVRoundButton::pictureName() const {
    return bHover() || bMouseDown() || bSelected ? QStringLiteral("dot_h") : QStringLiteral("dot");
}

} // namespace qv::wizard
