/*
 * Draws label text wrapped, centred vertically and cut with an ellipsis when it runs out of
 * height. A cell first measures the text against the control to get a rectangle, then the shared
 * layout code breaks the text into lines inside it and paints them one by one. The cell variants
 * differ in where that rectangle sits, in colour and in how they shorten several paragraphs. The
 * label keeps one cell and hands it a fresh snapshot of its text, font, colour and alignment on
 * each paint, so cells need no state of their own.
 */
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include "qv/appkit/Appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace qv::dazu {

namespace {

constexpr qreal kSideInset = 4; // W is the bounds' width less this
// Rounding room when deciding whether one more line fits.
constexpr qreal kFitSlack = 0.01;
const QColor kOutlineBand(225, 225, 225);
const QColor kOutlineText(106, 106, 106);

// The size of the text drawn on one line per paragraph.
QSizeF textSize(const QString& text, const QFont& font) {
    // Empty text is measured as a space, so the height is still that of one line rather than zero.
    return QFontMetricsF(font).size(0, text.isEmpty() ? QStringLiteral(" ") : text);
}

// The line count is the text width divided by W, rounded up and capped by what the height can
// hold. With a control 104 wide and 40 high, text 250 wide and 16 high gives W = 100, ceil(2.5) =
// 3 lines, capped at floor(40 / 16) = 2, so h = 32 and the top is at 4. A control no wider than
// the inset gets zero lines.
QRectF centredRect(const QWidget* control, const CellText& cell, qreal x) {
    const qreal W = control->width() - kSideInset;
    const QSizeF size = textSize(cell.text, cell.font);
    const qreal lineHeight = size.height();
    const qreal maxLines = lineHeight > 0 ? std::floor(control->height() / lineHeight) : 0;
    const qreal lines = W > 0 ? std::min(std::ceil(size.width() / W), maxLines) : 0;
    const qreal h = std::max<qreal>(0, lines) * lineHeight;
    return QRectF(x, (control->height() - h) * 0.5, W, h);
}

} // namespace

// Returns one entry per visible line, each with its own rectangle, stacked from the top of rect.
// Empty text or a rect without width gives no lines. The first line is returned even when rect is
// too low for it.
std::vector<DrawnLine> layoutTruncatedText(const QRectF& rect, const QString& text, const QFont& font,
                                           Qt::Alignment alignment) {
    std::vector<DrawnLine> out;
    if (rect.width() <= 0 || text.isEmpty()) return out;
    const QFontMetricsF metrics(font);
    QString flat = text;
    // QTextLayout breaks at a line separator, not at a newline. The swap is one character for one,
    // so line offsets still index flat.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Lines are stacked by the font's line height, as the cell measured them.
    const qreal lh = metrics.height();
    qreal y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the line's start and length are read, as it decides where
        // the line breaks.
        line.setLineWidth(rect.width());
        // A line that does not fit ends the text, except the first one.
        if (!out.empty() && y + lh > rect.height() + kFitSlack) break;
        const bool more = line.textStart() + line.textLength() < flat.size();
        // True when no further line fits below this one. With lh = 16 and a height of 32, the line
        // at y = 0 needs 32 for itself and the next and passes; the line at y = 16 would need 48,
        // so it is the last.
        const bool lastFits = y + 2 * lh > rect.height() + kFitSlack;
        QString shown = flat.mid(line.textStart(), line.textLength());
        if (more && lastFits) {
            // The last visible line is elided from all the remaining text, not just its own words,
            // so the ellipsis appears whenever something is left out. Separators become spaces
            // because later paragraphs now run on along this one line.
            QString rest = flat.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            shown = metrics.elidedText(rest, Qt::ElideRight, rect.width());
        }
        shown.remove(QChar::LineSeparator);
        out.push_back({shown.trimmed(), QRectF(rect.x(), rect.y() + y, rect.width(), lh)});
        y += lh;
        if (more && lastFits) break;
    }
    layout.endLayout();
    return out;
}

void drawTruncatedText(QPainter& p, const QRectF& rect, const CellText& cell) {
    const std::vector<DrawnLine> lines = layoutTruncatedText(rect, cell.text, cell.font, cell.alignment);
    if (lines.empty()) return;
    p.save();
    p.setFont(cell.font);
    // Without a colour the painter's current pen is used.
    if (cell.color) p.setPen(*cell.color);
    // Only the horizontal alignment is taken from the cell; vertical placement is already settled
    // by the rectangles.
    const Qt::Alignment horizontal = cell.alignment & Qt::AlignHorizontal_Mask;
    for (const DrawnLine& line : lines)
        p.drawText(line.rect, int(horizontal | Qt::AlignVCenter), line.text);
    p.restore();
}

// ---- cells --------------------------------------------------------------------------------

QRectF QVVCenterTextfieldCell::textRect(const QWidget* controlView, const CellText& text) const {
    QRectF r = centredRect(controlView, text, 2);
    if (qv::appkit::isArabicOC()) r.moveLeft(controlView->width() - 2 - r.width());
    return r;
}

void QVVCenterTextfieldCell::drawInterior(QPainter& p, const QRectF&, const QWidget* controlView,
                                          const CellText& text) const {
    drawTruncatedText(p, textRect(controlView, text), text);
}

QRectF QVVCenterTextfieldCellForOutLine::textRect(const QWidget* controlView, const CellText& text) const {
    return centredRect(controlView, text, 10);
}

// The band fills the cell frame before the text goes on top. The grey is set on a copy, so it
// replaces the caller's colour for this drawing only.
void QVVCenterTextfieldCellForOutLine::drawInterior(QPainter& p, const QRectF& cellFrame,
                                                    const QWidget* controlView, const CellText& text) const {
    p.fillRect(cellFrame, kOutlineBand);
    CellText grey = text;
    grey.color = kOutlineText;
    drawTruncatedText(p, textRect(controlView, grey), grey);
}

// Counts wrapped lines paragraph by paragraph, an empty paragraph counting as one. If the total
// exceeds two and the first paragraph takes a single line, the text is reduced to the first two
// paragraphs plus dots: "A\nB\nC" becomes "A\nB...". If the first paragraph itself wraps, the text
// stays whole and is cut while drawing.
QVVCenterTextfieldTwoLinesCell::Layout
QVVCenterTextfieldTwoLinesCell::twoLineLayout(const QWidget* controlView, const CellText& text) const {
    const qreal W = controlView->width() - kSideInset;
    // QFont reports a pixel size of -1 when it was set in points, hence the fallback.
    const qreal pointSize = text.font.pixelSize() > 0 ? text.font.pixelSize() : text.font.pointSizeF();
    const qreal lineHeight = pointSize + 4;
    const QStringList paragraphs = text.text.split(QLatin1Char('\n'));
    int total = 0;
    int firstLines = 0;
    for (int i = 0; i < paragraphs.size(); ++i) {
        int n = W > 0 ? int(std::ceil(textSize(paragraphs[i], text.font).width() / W)) : 1;
        if (paragraphs[i].isEmpty() || n <= 0) n = 1;
        if (i == 0) firstLines = n;
        total += n;
    }
    Layout out;
    out.text = text.text;
    if (total > 2 && paragraphs.size() > 1 && firstLines == 1)
        out.text = paragraphs[0] + QLatin1Char('\n') + paragraphs[1] + QStringLiteral("...");
    const qreal fit = lineHeight > 0 ? std::floor(controlView->height() / lineHeight) : 0;
    // With a size of 12 the line height is 16, so a control 40 high holds two lines and three
    // counted lines still give h = 32.
    const qreal h = std::min<qreal>(total, fit) * lineHeight;
    out.rect = QRectF(2, (controlView->height() - h) * 0.5, W, h);
    return out;
}

QRectF QVVCenterTextfieldTwoLinesCell::textRect(const QWidget* controlView, const CellText& text) const {
    return twoLineLayout(controlView, text).rect;
}

void QVVCenterTextfieldTwoLinesCell::drawInterior(QPainter& p, const QRectF&, const QWidget* controlView,
                                                  const CellText& text) const {
    // Text and rectangle come from the same layout pass, so the shortened text is drawn in the
    // rectangle computed with it.
    const Layout layout = twoLineLayout(controlView, text);
    CellText shown = text;
    shown.text = layout.text;
    drawTruncatedText(p, layout.rect, shown);
}

// ---- QVLabel ------------------------------------------------------------------------------

QVLabel::QVLabel(QWidget* parent) : QLabel(parent) {
    commonInit();
}

QVLabel::QVLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    commonInit();
}

void QVLabel::commonInit() {
    cell_ = std::make_unique<QVVCenterTextfieldCell>();
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(true);
    textColor_ = Qt::black;
}

void QVLabel::setTextColor(const QColor& c) {
    textColor_ = c;
    update();
}

// Takes ownership and destroys the previous cell. Null is ignored, which keeps cell_ valid for
// paintEvent, where it is used unchecked.
void QVLabel::setCell(std::unique_ptr<QVVCenterTextfieldCell> cell) {
    if (!cell) return;
    cell_ = std::move(cell);
    update();
}

CellText QVLabel::cellText() const {
    return CellText{text(), font(), textColor_, alignment()};
}

// QLabel's own painting is not called, so the cell alone decides what appears.
void QVLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    cell_->drawInterior(p, QRectF(rect()), this, cellText());
}

} // namespace qv::dazu
