/*
 * Paints one index title as a rounded, coloured box with white text. Each paint works out the fill
 * from itemColorStatus, and the title rectangle and the shortened text from the current size and
 * font. The setters here ask for a repaint themselves, but code that writes itemColorStatus
 * directly must call update() afterwards.
 */
#include "dazu/sidebar/QVHIndexItemTextField.h"

#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

const QColor& IndexItemColor() {
    static const QColor c(40, 158, 178);
    return c;
}
const QColor& IndexItemFocusColor() {
    static const QColor c(52, 210, 226);
    return c;
}
const QColor& IndexItemMouseDownColor() {
    static const QColor c(33, 132, 137);
    return c;
}
const QColor& IndexTextColor() {
    static const QColor c(255, 255, 255);
    return c;
}

// Centres the text vertically, then lifts it by 1.5, with 10 free on either side. A box 30 high
// with text 18 high starts the title at 4.5 and leaves it 25.5 of height.
QRectF QVHIndexItemTextCell::titleRect(const QRectF& r, qreal textHeight, const QRectF& base) {
    const qreal y = r.y() + (r.height() - textHeight) * 0.5 - 1.5;
    return QRectF(r.x() + 10, y, base.width() - 20, base.height() - (y - r.y()));
}

QFont QVHIndexItemTextField::titleFont() {
    QFont font = QApplication::font();
    font.setPixelSize(15);
    return font;
}

QVHIndexItemTextField::QVHIndexItemTextField(QWidget* parent) : QWidget(parent) {
    setFont(titleFont());
}

void QVHIndexItemTextField::setStringValue(const QString& text) {
    text_ = text;
    update();
}

void QVHIndexItemTextField::setTruncatesInMiddle(bool middle) {
    middle_ = middle;
    update();
}

QColor QVHIndexItemTextField::fillColor() const {
    switch (itemColorStatus) {
    case IndexItemColorStatus::MouseOver:
        return IndexItemFocusColor();
    case IndexItemColorStatus::MouseDown:
        return IndexItemMouseDownColor();
    case IndexItemColorStatus::Usual:
        break;
    }
    return IndexItemColor();
}

// The prefix test takes in regional forms such as ar-EG.
bool QVHIndexItemTextField::isArabicLanguage() {
    return qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
}

Qt::Alignment QVHIndexItemTextField::textAlignment() {
    return isArabicLanguage() ? Qt::AlignRight : Qt::AlignLeft;
}

QRectF QVHIndexItemTextField::titleRect() const {
    // The base cell's title rectangle is the bounds themselves (no bezel inset of its own).
    const QRectF bounds = rect();
    return QVHIndexItemTextCell::titleRect(bounds, QFontMetricsF(font()).height(), bounds);
}

QString QVHIndexItemTextField::displayedText() const {
    // Without middle truncation the whole text is returned, and the clip set in paintEvent cuts
    // off what does not fit.
    if (!middle_) return text_;
    return QFontMetricsF(font()).elidedText(text_, Qt::ElideMiddle, titleRect().width());
}

void QVHIndexItemTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(path, fillColor());
    painter.setPen(IndexTextColor());
    painter.setFont(font());
    const QRectF title = titleRect();
    painter.setClipRect(title);
    // Aligned to the top because titleRect already contains the vertical offset.
    painter.drawText(title, int(textAlignment() | Qt::AlignTop | Qt::TextSingleLine), displayedText());
}

} // namespace qv::dazu
