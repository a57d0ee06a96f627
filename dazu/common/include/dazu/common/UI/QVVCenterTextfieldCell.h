#pragma once

// Text cells that centre wrapped text vertically in their control, and the label built on the
// first of them. A cell does not own text: its control hands it the text, font, colour and
// alignment when it draws. Text wraps at word boundaries and the last line that fits ends in an
// ellipsis when more text follows.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPainter;

namespace qv::dazu {

// What a control gives its cell to draw.
struct CellText {
    QString text;
    QFont font;
    std::optional<QColor> color; // none: the painter's pen colour
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The lines `text` takes when wrapped by word into `rect` (as many as fit in its height, at least
// one), the last one cut with an ellipsis when more text follows, as drawn at their positions.
struct DrawnLine {
    QString text;
    QRectF rect;
};
std::vector<DrawnLine> layoutTruncatedText(const QRectF& rect, const QString& text, const QFont& font,
                                           Qt::Alignment alignment);
void drawTruncatedText(QPainter& p, const QRectF& rect, const CellText& cell);

class QVVCenterTextfieldCell {
public:
    virtual ~QVVCenterTextfieldCell() = default;
    // The rectangle the text is drawn in for `controlView` (y-down; the cell frame is not used).
    virtual QRectF textRect(const QWidget* controlView, const CellText& text) const;
    virtual void drawInterior(QPainter& p, const QRectF& cellFrame, const QWidget* controlView,
                              const CellText& text) const;
};

// For rows of outline views: a light grey band and grey text from x 10; no right-to-left variant.
class QVVCenterTextfieldCellForOutLine : public QVVCenterTextfieldCell {
public:
    QRectF textRect(const QWidget* controlView, const CellText& text) const override;
    void drawInterior(QPainter& p, const QRectF& cellFrame, const QWidget* controlView,
                      const CellText& text) const override;
};

// At most two paragraphs: when the text takes more than two lines and its first paragraph fits one,
// the first two paragraphs are drawn with "..." after the second.
class QVVCenterTextfieldTwoLinesCell : public QVVCenterTextfieldCell {
public:
    // The text drawn and its rectangle.
    struct Layout {
        QString text;
        QRectF rect;
    };
    Layout twoLineLayout(const QWidget* controlView, const CellText& text) const;
    QRectF textRect(const QWidget* controlView, const CellText& text) const override;
    void drawInterior(QPainter& p, const QRectF& cellFrame, const QWidget* controlView,
                      const CellText& text) const override;
};

// A label whose text is centred vertically by its cell: not editable, no border, black text,
// wrapped by word.
class QVLabel : public QLabel {
    Q_OBJECT
public:
    explicit QVLabel(QWidget* parent = nullptr);
    explicit QVLabel(const QString& text, QWidget* parent = nullptr);

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& c);
    const QVVCenterTextfieldCell& cell() const { return *cell_; }
    void setCell(std::unique_ptr<QVVCenterTextfieldCell> cell);
    CellText cellText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void commonInit();
    std::unique_ptr<QVVCenterTextfieldCell> cell_;
    QColor textColor_ = Qt::black;
};

} // namespace qv::dazu
