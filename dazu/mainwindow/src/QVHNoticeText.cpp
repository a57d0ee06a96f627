/*
 * Measures and paints the texts of the notice list with QTextLayout. Measuring and painting both
 * run through layOut, so a wrapped text breaks into the same lines in paint as in layoutHeight.
 * heightWithLineSpacing works differently: it derives the spacing from the height of one sample
 * line and needs no finished text object. A text that truncates its tail takes one line.
 */
#include "dazu/mainwindow/QVHNoticeText.h"

#include "qv/appkit/Appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace qv::dazu {

namespace {

constexpr qreal kUnlimited = 10000;

QFont fontOf(const QVHNoticeText& text) {
    QFont font = text.font;
    font.setUnderline(text.underline);
    return font;
}

Qt::Alignment alignmentOf(const QVHNoticeText& text) {
    if (text.alignment) return *text.alignment;
    return qv::appkit::isArabicOC() ? Qt::AlignRight : Qt::AlignLeft;
}

// Lays the text out in `layout` from y 0 at `width`, every further line `spacing` lower; the height.
qreal layOut(QTextLayout& layout, qreal width, qreal spacing, Qt::Alignment alignment) {
    QTextOption option(alignment);
    // A word wider than the line breaks inside itself instead of running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it has to be set before the height is
        // read.
        line.setLineWidth(width);
        // Two lines of 16 with a spacing of 10 start at 0 and 26 and give 42; nothing is added
        // after the last.
        if (!first) y += spacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

} // namespace

qreal lineHeightOf(const QFont& font) {
    QTextLayout layout(QStringLiteral("testString"), font);
    return layOut(layout, kUnlimited, 0, Qt::AlignLeft);
}

qreal heightWithLineSpacing(const QString& text, const QFont& font, qreal width, qreal lineSpacing) {
    const qreal line = lineHeightOf(font);
    QTextLayout layout(text, font);
    const qreal height = layOut(layout, width, 0, Qt::AlignLeft);
    // height / line stands for the line count: three lines of 16 with a spacing of 10 give (48 /
    // 16 - 1) * 10 + 48 = 68.
    if (line < height) return std::ceil((height / line - 1) * lineSpacing + height);
    return std::ceil(line);
}

QVHNoticeText makeNoticeText(const QString& string, const QFont& font, qreal limitWidth,
                             const QColor& textColor, qreal lineSpacing,
                             std::optional<Qt::Alignment> alignment) {
    QVHNoticeText text(string, font, limitWidth, textColor);
    text.alignment = alignment;
    QTextLayout layout(string, font);
    // The spacing only when the text wraps at its width.
    if (lineHeightOf(font) < layOut(layout, limitWidth, 0, Qt::AlignLeft)) text.lineSpacing = lineSpacing;
    return text;
}

qreal QVHNoticeText::layoutHeight() const {
    if (truncatesTail) return lineHeightOf(fontOf(*this));
    QTextLayout layout(string, fontOf(*this));
    return layOut(layout, limitWidth, lineSpacing, alignmentOf(*this));
}

qreal QVHNoticeText::singleLineWidth() const {
    return QFontMetricsF(fontOf(*this)).horizontalAdvance(string);
}

void QVHNoticeText::paint(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(textColor);
    const QFont font = fontOf(*this);
    if (truncatesTail) {
        const QString shown = QFontMetricsF(font).elidedText(string, Qt::ElideRight, rect.width());
        QTextLayout layout(shown, font);
        layOut(layout, rect.width(), 0, alignmentOf(*this));
        layout.draw(&painter, rect.topLeft());
    } else {
        QTextLayout layout(string, font);
        // Wraps at limitWidth, not at the rect's width, to match layoutHeight; the clip cuts what
        // falls outside the rect.
        layOut(layout, limitWidth, lineSpacing, alignmentOf(*this));
        layout.draw(&painter, rect.topLeft());
    }
    painter.restore();
}

} // namespace qv::dazu
