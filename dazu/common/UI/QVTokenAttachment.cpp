/*
 * Measures and paints the tokens of a text field and turns mouse gestures on them into messages to
 * the view. One measurement serves both the reported cell size and the painted image, so the two
 * agree. Geometry is computed with y pointing up and flipped when painted, and it is mirrored
 * where isArabicOC() holds. A gesture runs through beginTracking, trackDrag and endTracking, and
 * the release decides whether the token is deleted, selected or reported as double-clicked.
 */
#include "dazu/common/UI/QVTokenAttachment.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVTokenTextView.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/PopupFillers.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextOption>
#include <QtMath>

#include <algorithm>

namespace qv::dazu {

namespace {

// The first range holds embeddings, overrides and their terminator, the second the isolates and
// theirs.
bool isDirectionControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The title as drawn: direction overrides and embeddings are kept inside an isolate, so they cannot
// reach the colon or the neighbouring tokens.
QString drawnTitle(const QString& title) {
    if (std::none_of(title.begin(), title.end(), [](QChar c) { return isDirectionControl(c.unicode()); }))
        return title;
    // U+2068 opens an isolate that takes its direction from its first strong character; U+2069
    // closes it.
    return QChar(0x2068) + title + QChar(0x2069);
}

// The title's measured width and height, and the sizes that follow from them.
struct Metrics {
    // sw is the full title width and w the same capped at tokenStringMaxWidth; t is the line
    // height; W and H are the size of the whole token.
    qreal sw = 0, t = 0, w = 0, W = 0, H = 0;
};

Metrics measure(const QVTokenFieldAttachmentCell& c) {
    const QFontMetricsF fm(c.font.value_or(QApplication::font()));
    Metrics m;
    // Measures the same string that is painted, including any isolate marks.
    m.sw = fm.horizontalAdvance(drawnTitle(c.stringValue()));
    m.t = fm.height();
    m.w = std::min(c.tokenStringMaxWidth, m.sw);
    m.W = m.w + c.tokenHPadding + c.tokenImageSize + c.colonSize + c.closeSize + m.t + 4;
    m.H = m.t + c.tokenVPadding;
    return m;
}

QImage tagImage() {
    const QImage tag = qv::profiles::namedImage(QStringLiteral("icn_tag"));
    // A missing image stays null; painting then skips the icon, but its space is still reserved.
    return tag.isNull() ? QImage() : qv::profiles::tintedImage(tag, Qt::white);
}

} // namespace

QVTokenFieldAttachmentCell::QVTokenFieldAttachmentCell(const QString& text)
    : disableColor(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)),
      tokenImage(tagImage()), text_(text) {}

QSizeF QVTokenFieldAttachmentCell::cellSize() const {
    const Metrics m = measure(*this);
    // Rounded up like the image in tokenBackImage, so a width of 150.2 takes 151 and nothing is
    // cut off.
    return {qreal(qCeil(m.W)), qreal(qCeil(m.H))};
}

QPointF QVTokenFieldAttachmentCell::cellBaselineOffset() const {
    if (!font) return {0, 0};
    // Lowers the cell by the font's descent: a descent of 4 gives -4.
    return {0, -QFontMetricsF(*font).descent()};
}

void QVTokenFieldAttachmentCell::recordCellFrame(QPointF glyphPosition, QSizeF size) {
    // In the mirrored case the glyph position is the right edge: position 200 and width 60 give a
    // frame starting at 140.
    const qreal x = qv::appkit::isArabicOC() ? glyphPosition.x() - size.width() : glyphPosition.x();
    cellFrame = QRectF(QPointF(x, glyphPosition.y()), size);
}

void QVTokenFieldAttachmentCell::updateForDrawing(const QVTokenTextView* view, qsizetype characterIndex) {
    // While the window is inactive the token keeps the states it last had.
    if (!view || !view->window() || !view->window()->isActiveWindow()) return;
    enabled_ = true;
    isSelected = view->selectedRange().contains(characterIndex);
}

// The area is 6 wider than the close mark and lies at the trailing end. With closeSize 8 and a
// frame ending at 200 it covers 186 to 200.
QRectF QVTokenFieldAttachmentCell::closeAreaOf(const QRectF& frame) const {
    const qreal width = closeSize + 6;
    const qreal x = qv::appkit::isArabicOC() ? frame.left() : frame.right() - width;
    return {x, frame.top(), width, frame.height()};
}

bool QVTokenFieldAttachmentCell::checkMouseHover(QPointF windowPoint) const {
    // The recorded frame is in document coordinates and the pointer in window coordinates. Without
    // a delegate the frame is empty and contains no point.
    const QRectF frame = delegate ? delegate->documentToWindow(cellFrame) : QRectF();
    return frame.contains(windowPoint) && pathForCloseArea(closeAreaOf(frame)).contains(windowPoint);
}

// Left to right, the icon begins half the body height inside the body, clear of the rounded end.
QRectF QVTokenFieldAttachmentCell::rectForTokenImage(const QRectF& body) const {
    const qreal t = body.height();
    const qreal y = body.top() + (t - tokenImageSize) / 2; // y-up: top() is the bottom edge
    const qreal x = qv::appkit::isArabicOC() ? body.width() - (t / 2 + tokenHPadding - 8) - tokenImageSize
                                             : t / 2 + tokenHPadding - 2;
    return {x, y, tokenImageSize, tokenImageSize};
}

// A rectangle joined with a disc as high as the area, which rounds the outer end. For 20 by 16,
// left to right, the rectangle covers 0 to 12 and the disc 4 to 20.
QPainterPath QVTokenFieldAttachmentCell::pathForCloseArea(const QRectF& r) const {
    const qreal rho = r.height() / 2;
    QPainterPath square;
    QPainterPath disc;
    if (qv::appkit::isArabicOC()) {
        square.addRect(QRectF(r.left() + rho, r.top(), r.width() - rho, r.height()));
        disc.addEllipse(QRectF(r.left(), r.top(), 2 * rho, 2 * rho));
    } else {
        square.addRect(QRectF(r.left(), r.top(), r.width() - rho, r.height()));
        disc.addEllipse(QRectF(r.right() - 2 * rho, r.top(), 2 * rho, 2 * rho));
    }
    return square.united(disc);
}

QPainterPath QVTokenFieldAttachmentCell::pathForClose(const QRectF& r) const {
    QPainterPath path;
    path.addEllipse(r);
    // The cross is inset by 3 on each side, so in a mark of 12 it runs from 3 to 9.
    const QRectF in = r.adjusted(3, 3, -3, -3);
    path.moveTo(in.bottomLeft());
    path.lineTo(in.topRight());
    path.moveTo(in.bottomRight());
    path.lineTo(in.topLeft());
    return path;
}

QImage QVTokenFieldAttachmentCell::tokenBackImage(bool rounded) const {
    const bool rtl = qv::appkit::isArabicOC();
    const Metrics m = measure(*this);
    const QFont f = font.value_or(QApplication::font());
    const QFontMetricsF fm(f);
    const qreal H = m.H;
    const qreal t = m.t;

    QImage image(qCeil(m.W), qCeil(m.H), QImage::Format_ARGB32_Premultiplied);
    // The corners outside the rounded body get the palette's base colour instead of staying unset.
    image.fill(QApplication::palette().color(QPalette::Base));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps y to height - y: in an image 20 high, 4 becomes 16. Paths go through this transform,
    // rectangles through flipY.
    const QTransform flip(1, 0, 0, -1, 0, image.height());

    // The body: 4 points free at the leading side, 2 at the trailing side.
    const QRectF body(rtl ? 2 : tokenHPadding - 2, tokenVPadding / 2, m.W - tokenHPadding, H - tokenVPadding);
    const qreal radius = rounded ? std::min(H / 2, body.height() / 2) : 0;
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, radius, radius);
    // The disabled colour takes precedence over the selection.
    const QColor fill = enabled_ ? (isSelected ? selectColor : color) : disableColor;
    p.fillPath(flip.map(bodyPath), fill);

    const QRectF icon = rectForTokenImage(body);
    if (!tokenImage.isNull()) p.drawImage(flipY(icon, image.height()), tokenImage);

    p.setFont(f);
    p.setPen(enabled_ && isSelected ? textSelectColor : textcolor);
    // The colon is centred by its ascent alone, the title by ascent plus descent. With H 20,
    // ascent 12 and descent 4 the bottoms are 4 and 2, so the colon sits 2 higher.
    const qreal colonBottom = (H - fm.ascent()) / 2;
    const qreal titleBottom = (H - std::floor(fm.ascent() + fm.descent())) / 2;
    const QString colon = QStringLiteral(":");
    const qreal cw = fm.horizontalAdvance(colon);
    const QRectF colonRect(rtl ? icon.left() - 3 - cw : icon.right() + 3, colonBottom, cw, t);
    p.drawText(flipY(colonRect, image.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, colon);
    const QRectF titleRect(rtl ? colonRect.left() - 4 - m.w : colonRect.right() + 4, titleBottom, m.w, t);
    // Shortened in the middle when wider than the cap. The extra 0.5 keeps rounding from
    // shortening a title that just fits.
    const QString title = drawnTitle(stringValue());
    p.drawText(flipY(titleRect, image.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               fm.elidedText(title, Qt::ElideMiddle, m.w + 0.5));

    const QRectF closeArea(rtl ? body.left() : body.right() - closeSize - 6, body.top(), closeSize + 6,
                           body.height());
    // A selected token shows no highlight here, and the pressed colour wins over the hover colour.
    if (!isSelected && (isMouseDown || isHover))
        p.fillPath(flip.map(pathForCloseArea(closeArea)), isMouseDown ? mouseDownColor : hoverColor);

    // The mark keeps 4 from the outer end of the body and 2 from the inner edge of the close area.
    const QRectF mark(rtl ? body.left() + 4 : body.right() - closeSize - 4, body.top() + (t - closeSize) / 2,
                      closeSize, closeSize);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1));
    p.drawPath(flip.map(pathForClose(mark)));
    p.end();
    return image;
}

bool QVTokenFieldAttachmentCell::beginTracking(QVTokenTextView* controlView, QVTokenAttachment* attachment,
                                               const QRectF& frame, QPointF windowPoint, int clickCount) {
    if (!controlView || !controlView->window() || !attachment) return false;
    // The frame is kept for the whole gesture, so drag and release are tested against the place
    // where the press happened.
    trackFrame_ = frame;
    clickCount_ = clickCount;
    tracking_ = controlView;
    trackedAttachment_ = attachment;
    isMouseDown = pathForCloseArea(closeAreaOf(frame)).contains(windowPoint);
    controlView->viewport()->update();
    return true;
}

void QVTokenFieldAttachmentCell::trackDrag(QPointF windowPoint) {
    if (!tracking_) return;
    // Leaving the close area drops the highlight and coming back restores it, wherever the press
    // began.
    const bool inside = pathForCloseArea(closeAreaOf(trackFrame_)).contains(windowPoint);
    isHover = inside;
    isMouseDown = inside;
    tracking_->viewport()->update();
}

void QVTokenFieldAttachmentCell::endTracking(QPointF windowPoint) {
    // Copied to locals because the members are reset before the message is sent.
    QPointer<QVTokenTextView> view = tracking_;
    QVTokenAttachment* attachment = trackedAttachment_;
    tracking_ = nullptr;
    trackedAttachment_ = nullptr;
    // The message may rebuild the content and end this cell, so the states are cleared first.
    isHover = false;
    isMouseDown = false;
    if (!view) return;
    view->viewport()->update();
    if (!trackFrame_.contains(windowPoint)) return;
    using M = QVTokenAttachmentDelegate::Method;
    // The release point decides: on the close area the token is deleted, elsewhere the click count
    // counts. Counts 1 and 3 select, 2 reports a double click. No member is used after the
    // message, as the cell may be gone by then.
    if (pathForCloseArea(closeAreaOf(trackFrame_)).contains(windowPoint)) {
        if (view->respondsTo(M::deleteAttachment)) view->attachmentDeleteAttachment(view, attachment);
    } else if (clickCount_ % 2 == 1) {
        if (view->respondsTo(M::selectAttachment)) view->attachmentSelectAttachment(view, attachment);
    } else if (view->respondsTo(M::doubleClickedAttachment)) {
        view->attachmentDoubleClickedAttachment(view, attachment);
    }
}

QVTokenAttachment::QVTokenAttachment(const QString& title, QVTokenTextView* textView)
    : title(title), cell_(title) {
    cell_.delegate = textView;
    // With a font set here, cellBaselineOffset returns a real descent instead of its zero
    // fallback.
    cell_.font = QApplication::font();
}

} // namespace qv::dazu
