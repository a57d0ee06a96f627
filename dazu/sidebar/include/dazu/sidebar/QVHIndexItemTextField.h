#pragma once
// The title field of an index list's name item: a rounded, coloured label whose fill follows the
// item's hover state, with its text placed by the index text cell's rule. GUI thread only.

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace qv::dazu {

enum class IndexItemColorStatus { Usual, MouseOver, MouseDown };

// The fill of each hover state and the text colour.
const QColor& IndexItemColor();
const QColor& IndexItemFocusColor();
const QColor& IndexItemMouseDownColor();
const QColor& IndexTextColor();

// The text cell of the field: the title centred in height, 10 points in from the left.
struct QVHIndexItemTextCell {
    // For bounds `r`, the height `textHeight` of the title and the base cell's title rectangle
    // `base` for `r`.
    static QRectF titleRect(const QRectF& r, qreal textHeight, const QRectF& base);
};

class QVHIndexItemTextField : public QWidget {
    Q_OBJECT
public:
    // The font of the field and of the measure of a title: the system font of 15 points.
    static QFont titleFont();

    explicit QVHIndexItemTextField(QWidget* parent = nullptr);

    IndexItemColorStatus itemColorStatus = IndexItemColorStatus::Usual;

    QString stringValue() const { return text_; }
    void setStringValue(const QString& text);
    // Clipped (false) or cut in the middle with an ellipsis (true) when the title is too wide.
    bool truncatesInMiddle() const { return middle_; }
    void setTruncatesInMiddle(bool middle);

    // The fill of the current state.
    QColor fillColor() const;
    // The text as drawn in the current width.
    QString displayedText() const;
    // The first user-interface language begins with "ar".
    static bool isArabicLanguage();
    // Right in an Arabic interface, left otherwise.
    static Qt::Alignment textAlignment();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF titleRect() const;
    QString text_;
    bool middle_ = false;
};

} // namespace qv::dazu
