#pragma once

// Texts of the notice rows, measured and painted by one layout: a text wraps at its width, and
// every line after the first lies `lineSpacing` points below the one before it. The height a text
// is measured with is the height it is painted in.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>

class QPainter;

namespace qv::dazu {

struct QVHNoticeText {
    QVHNoticeText() = default;
    QVHNoticeText(QString text, QFont textFont, qreal width = 10000, QColor color = Qt::black,
                  qreal spacing = 0)
        : string(std::move(text)), font(std::move(textFont)), limitWidth(width), textColor(std::move(color)),
          lineSpacing(spacing) {}

    QString string;
    QFont font;
    qreal limitWidth = 10000;
    QColor textColor = Qt::black;
    qreal lineSpacing = 0;
    // Left, or right under an Arabic user interface, when none is given.
    std::optional<Qt::Alignment> alignment;
    // One line cut at the tail with an ellipsis, instead of wrapping.
    bool truncatesTail = false;
    bool underline = false;

    // The height of the laid-out lines with the spacing between them (no rounding).
    qreal layoutHeight() const;
    // The width of the text on one line.
    qreal singleLineWidth() const;
    // Paints the text from the top left of `rect`, clipped to it.
    void paint(QPainter& painter, const QRectF& rect) const;
};

// The height of one line of `font`: the layout of "testString".
qreal lineHeightOf(const QFont& font);
// The height of `text` in `font` at `width`: one line's height, or the wrapped height plus
// `lineSpacing` for every further line (counted as height / line height - 1); rounded up.
qreal heightWithLineSpacing(const QString& text, const QFont& font, qreal width, qreal lineSpacing);

// A text whose spacing applies only when it wraps at its width (as the rows build their labels).
QVHNoticeText makeNoticeText(const QString& string, const QFont& font, qreal limitWidth,
                             const QColor& textColor, qreal lineSpacing,
                             std::optional<Qt::Alignment> alignment = std::nullopt);

} // namespace qv::dazu
