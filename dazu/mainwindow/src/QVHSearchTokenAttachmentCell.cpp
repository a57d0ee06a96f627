/*
 * Measures, draws and hit-tests one search token, a blue pill with a kind icon, its text and a
 * delete cross. cellSize has to run first, since it stores the text size that the later geometry
 * is built on. draw then fills the two halves of the pill and, on the way, records the rectangle
 * of the delete side. press, drag and release use that rectangle to decide whether a click asks
 * for deletion. At the end stands the rounded background of the suggestion panel.
 */
#include "dazu/mainwindow/QVHSearchTokenAttachmentCell.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace qv::dazu {

// Used for the title side, and for the delete side as long as that has no valid colour of its own.
QColor searchTokenBlue() {
    return QColor(0, 134, 179);
}

QVHSearchTokenAttachmentCell::QVHSearchTokenAttachmentCell(QVHSearchToken token, QFont font)
    : token_(std::move(token)), font_(std::move(font)) {}

// Measures the text in the cell's font. The font height serves as a lower limit, so a token with
// empty text still gets the height of a line.
QSizeF QVHSearchTokenAttachmentCell::cellSize() {
    const QFontMetricsF metrics(font_);
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 200, 16), Qt::TextSingleLine, token_.text);
    return cellSize(QSizeF(bounds.width(), std::max(bounds.height(), metrics.height())));
}

// Stores the text size and adds the fixed parts around it. titleRect, kindIconX and deleteMarkX
// rely on the stored size, so they give wrong places if this has not run for the current text.
// Rounding up, 83.2 to 84 for instance, avoids a cell smaller than its content.
QSizeF QVHSearchTokenAttachmentCell::cellSize(QSizeF measuredTextSize) {
    textSize_ = measuredTextSize;
    const double m = tokenAttachmentTokenMargin, M = tokenAttachmentTitleMargin;
    const double r = SearchDefaults::searchTokenCornerRadius;
    const double width =
        2 * m + 2 * M + 2 * r + textSize_.width() + contentTypeImageWidth + colonWidth + deleteImageWidth;
    return QSizeF(std::ceil(width), std::ceil(textSize_.height()));
}

// The rectangle is wider than the text by the colon width and one margin; draw uses only its
// origin and the measured text size.
QRectF QVHSearchTokenAttachmentCell::titleRect(const QRectF& bounds) const {
    const double r = SearchDefaults::searchTokenCornerRadius;
    return QRectF(
        bounds.x() + r + contentTypeImageWidth + tokenAttachmentTitleMargin + tokenAttachmentTokenMargin,
        bounds.y(), textSize_.width() + colonWidth + tokenAttachmentTitleMargin, textSize_.height());
}

namespace {
// A rectangle from x1 to x2 over the frame's height with the corners on one side rounded.
QPainterPath sidePath(double x1, double x2, const QRectF& frame, double r, bool roundLeft, bool roundRight) {
    // The outline runs clockwise from the top left, so the arcs sweep by -90 degrees. With x2 = 50
    // and r = 4, the top edge stops at 46 and the arc in the box from 42 to 50 ends at x = 50, 4
    // below the top. The frame should be at least 2 * r high, or the corner boxes overlap.
    QPainterPath path;
    const double top = frame.top(), bottom = frame.bottom();
    if (roundLeft) {
        path.moveTo(x1 + r, top);
    } else {
        path.moveTo(x1, top);
    }
    if (roundRight) {
        path.lineTo(x2 - r, top);
        path.arcTo(QRectF(x2 - 2 * r, top, 2 * r, 2 * r), 90, -90);
        path.lineTo(x2, bottom - r);
        path.arcTo(QRectF(x2 - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);
    } else {
        path.lineTo(x2, top);
        path.lineTo(x2, bottom);
    }
    if (roundLeft) {
        path.lineTo(x1 + r, bottom);
        path.arcTo(QRectF(x1, bottom - 2 * r, 2 * r, 2 * r), 270, -90);
        path.lineTo(x1, top + r);
        path.arcTo(QRectF(x1, top, 2 * r, 2 * r), 180, -90);
    } else {
        path.lineTo(x1, bottom);
    }
    path.closeSubpath();
    return path;
}
} // namespace

// Returns the delete side of the pill and also sets deleteImageBtnRect_, the area press tests. The
// clickable area is therefore that of the latest drawing.
QPainterPath QVHSearchTokenAttachmentCell::deleteImageBtnPath(const QRectF& frame, bool rightToLeft) {
    const double r = SearchDefaults::searchTokenCornerRadius, m = tokenAttachmentTokenMargin;
    const double W = deleteImageWidth, M = tokenAttachmentTitleMargin;
    const double L = frame.x() + m + r, R = frame.x() + frame.width() - m - r;
    const bool empty = token_.text.isEmpty();
    if (!rightToLeft) {
        // With text, the area reaches from the border with the title to the outer edge: for R =
        // 100, W = 12, M = 4 and r = 3 it starts at 84 and is 19 wide, ending at 103. With empty
        // text it ends at R + 5 instead.
        deleteImageBtnRect_ = QRectF(R - W - M, frame.y(), empty ? M + W + 5 : r + W + M, frame.height());
        // An empty token gets square corners here, drawn 5 past R to match the rectangle above.
        if (empty) return sidePath(R - W - M, R + 5, frame, r, false, false);
        return sidePath(R - W - M, R + r, frame, r, false, true);
    }
    deleteImageBtnRect_ = QRectF(L - r, frame.y(), empty ? M + W + 5 : r + W + M, frame.height());
    if (empty) return sidePath(L - r, L + W + M + r, frame, r, false, false);
    return sidePath(L - r, L + W + M, frame, r, true, false);
}

// The other half of the pill. It must use the same border as deleteImageBtnPath, or a gap or
// overlap would show between the two fills; only its outer side is rounded.
QPainterPath QVHSearchTokenAttachmentCell::titleAndSearchTypeImageBtnPath(const QRectF& frame,
                                                                          bool rightToLeft) const {
    const double r = SearchDefaults::searchTokenCornerRadius, m = tokenAttachmentTokenMargin;
    const double W = deleteImageWidth, M = tokenAttachmentTitleMargin;
    const double L = frame.x() + m + r, R = frame.x() + frame.width() - m - r;
    if (!rightToLeft) return sidePath(L - r, R - W - M, frame, r, true, false);
    // For empty text in right-to-left layout the delete side reaches r further, so this side
    // starts that much later.
    const double start = token_.text.isEmpty() ? L + W + M + r : L + W + M;
    return sidePath(start, R + r, frame, r, false, true);
}

// Icon and cross trade places with the direction: kindIconX and deleteMarkX use the same near and
// far offsets with the test reversed. The far one depends on the measured text, not on the frame
// width.
double QVHSearchTokenAttachmentCell::kindIconX(const QRectF& frame, bool rightToLeft) const {
    const double r = SearchDefaults::searchTokenCornerRadius, m = tokenAttachmentTokenMargin;
    if (!rightToLeft) return frame.x() + r + m;
    return frame.x() + r + contentTypeImageWidth + colonWidth + textSize_.width() +
           2 * tokenAttachmentTitleMargin + m;
}

double QVHSearchTokenAttachmentCell::deleteMarkX(const QRectF& frame, bool rightToLeft) const {
    const double r = SearchDefaults::searchTokenCornerRadius, m = tokenAttachmentTokenMargin;
    if (rightToLeft) return frame.x() + r + m;
    return frame.x() + r + contentTypeImageWidth + colonWidth + textSize_.width() +
           2 * tokenAttachmentTitleMargin + m;
}

// Draws the token into the frame. It is not a pure paint call: it keeps the frame, fills in a
// missing delete colour and renews the click area, so press has nothing valid to test before the
// first drawing.
void QVHSearchTokenAttachmentCell::draw(QPainter& painter, const QRectF& frame, bool rightToLeft) {
    cellRect_ = frame;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!deleteImageBtnBackgroundColor_.isValid()) deleteImageBtnBackgroundColor_ = searchTokenBlue();
    // The fills come first, because text, icon and cross are drawn on top of them in white.
    const QPainterPath deletePath = deleteImageBtnPath(frame, rightToLeft);
    const QPainterPath titlePath = titleAndSearchTypeImageBtnPath(frame, rightToLeft);
    painter.fillPath(deletePath, deleteImageBtnBackgroundColor_);
    painter.fillPath(titlePath, searchTokenBlue());

    const QRectF title = titleRect(frame);
    painter.setFont(font_);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font_);
    // The extra unit of width keeps rounding from eliding a text that was measured at exactly this
    // size.
    painter.drawText(QRectF(title.x(), title.y(), textSize_.width() + 1, textSize_.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(token_.text, Qt::ElideRight, textSize_.width() + 1));

    // The kind icon: a small outline glyph standing for the kind's image; the delete mark: a cross.
    const double iconY = frame.y() + 2, iconH = frame.height() - 4;
    const QRectF icon(kindIconX(frame, rightToLeft), iconY, contentTypeImageWidth, iconH);
    // Only tests whether the kind has an image name; the name itself is not loaded. An unknown
    // content type thus gets no icon.
    if (!searchContentImageName(token_.contentType, invoiceLayout).isEmpty()) {
        QPen pen(Qt::white, 1.2);
        painter.setPen(pen);
        const double side = std::min(icon.width(), icon.height()) - 2;
        const QRectF glyph(icon.center().x() - side / 2, icon.center().y() - side / 2, side, side);
        painter.drawRoundedRect(glyph, 1.5, 1.5);
        painter.drawLine(QPointF(glyph.left() + 2, glyph.center().y()),
                         QPointF(glyph.right() - 2, glyph.center().y()));
    }
    const QRectF mark(deleteMarkX(frame, rightToLeft), iconY, deleteImageWidth, iconH);
    // Half the length of the cross on each axis, leaving 3 free on every side: a 14 by 14 area
    // gives 4, so the cross spans 8 by 8.
    const double half = std::min(mark.width(), mark.height()) / 2 - 3;
    QPen cross(Qt::white, 1.5);
    painter.setPen(cross);
    painter.drawLine(mark.center() + QPointF(-half, -half), mark.center() + QPointF(half, half));
    painter.drawLine(mark.center() + QPointF(-half, half), mark.center() + QPointF(half, -half));
    painter.restore();
}

// Arms deletion on a single click inside the delete side. The flag is assigned rather than only
// set, so the second press of a double click or a press elsewhere disarms it.
void QVHSearchTokenAttachmentCell::press(QPointF point, int clickCount) {
    armed_ = clickCount == 1 && deleteImageBtnRect_.contains(point);
}

void QVHSearchTokenAttachmentCell::drag() {
    // Moving the mouse while pressed turns the click into a drag, and the release that follows
    // must not delete.
    armed_ = false;
}

// Tells the caller whether to delete the token; the cell does not remove anything itself. Clearing
// the flag means one press can report this once.
bool QVHSearchTokenAttachmentCell::release() {
    const bool deletes = armed_;
    armed_ = false;
    return deletes;
}

// Maps a raw content type to an image name, or to an empty string if the type is unknown. draw
// treats the empty string as "no icon".
QString QVHSearchTokenAttachmentCell::searchContentImageName(const QString& contentType, bool invoiceLayout) {
    const auto type = searchTypeFromRaw(contentType);
    if (!type) return {};
    switch (*type) {
    case SearchType::keyword:
        return QStringLiteral("icn_classification_keyword");
    case SearchType::title:
        return QStringLiteral("icn_classification_title");
    case SearchType::date:
        return QStringLiteral("icn_classification_date");
    case SearchType::label:
        return QStringLiteral("icn_classification_tag");
    case SearchType::companyName:
        return QStringLiteral("icn_classification_company");
    case SearchType::personName:
        return QStringLiteral("icn_classification_name");
    case SearchType::vendorName:
        return QStringLiteral("icn_classification_shop");
    case SearchType::document:
        return QStringLiteral("icn_documenttype_doc");
    case SearchType::card:
        return QStringLiteral("icn_documenttype_card");
    case SearchType::receipt:
        // The layout flag affects the general receipt kind only; the receipt and invoice subkinds
        // below keep fixed images.
        return invoiceLayout ? QStringLiteral("icn_documenttype_receipt_invoice")
                             : QStringLiteral("icn_documenttype_rec");
    case SearchType::receipt_Receipt:
        return QStringLiteral("icn_documenttype_rec");
    case SearchType::photo:
        return QStringLiteral("icn_documenttype_ph");
    case SearchType::receipt_Invoice:
        return QStringLiteral("icn_documenttype_invo");
    }
    return {};
}

QColor QVHSearchSuggestListBackgroundView::fillColor(bool dark) {
    return dark ? QColor(50, 52, 54) : QColor(Qt::white);
}

void QVHSearchSuggestListBackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The area outside the rounded corners is left unpainted. layoutSuggestions uses the same
    // radius as its margin, so changing it also moves the rows.
    path.addRoundedRect(QRectF(rect()), rcvCornerRadius, rcvCornerRadius);
    painter.fillPath(path, fillColor(isDark()));
}

} // namespace qv::dazu
