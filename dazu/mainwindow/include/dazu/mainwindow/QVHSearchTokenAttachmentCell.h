#pragma once

// A token of the search field: a blue pill with its kind's icon, the text in white and a delete mark,
// mirrored under an Arabic interface. The cell sizes the pill from its text, draws it into a frame
// (remembering the frame and the delete mark's hit area), and tracks a press: a single press inside
// the hit area deletes the token at the next release wherever it lands; a drag, a press outside or
// the second press of a double click delete nothing.
//
// Also the rounded background of the pop-ups that drop down below the field.

#include "dazu/mainwindow/QVHSearchTokens.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;

namespace qv::dazu {

namespace SearchDefaults {
inline constexpr double searchTokenCornerRadius = 5;
} // namespace SearchDefaults

QColor searchTokenBlue();

class QVHSearchTokenAttachmentCell {
public:
    explicit QVHSearchTokenAttachmentCell(QVHSearchToken token, QFont font = QFont());

    const QVHSearchToken& token() const { return token_; }
    QString stringValue() const { return token_.text; }

    // Measures the text in the cell's font (within 200 x 16) and answers the pill's size: the text
    // width + 52 by the text height, rounded up.
    QSizeF cellSize();
    // Takes a text size measured elsewhere (the field lays out with the size it measured).
    QSizeF cellSize(QSizeF measuredTextSize);
    QRectF titleRect(const QRectF& bounds) const;
    // The delete region's outline for the frame; rewrites the hit area.
    QPainterPath deleteImageBtnPath(const QRectF& frame, bool rightToLeft);
    QPainterPath titleAndSearchTypeImageBtnPath(const QRectF& frame, bool rightToLeft) const;
    // The x positions of the kind icon and the delete mark.
    double kindIconX(const QRectF& frame, bool rightToLeft) const;
    double deleteMarkX(const QRectF& frame, bool rightToLeft) const;
    void draw(QPainter& painter, const QRectF& frame, bool rightToLeft);

    QRectF deleteImageBtnRect() const { return deleteImageBtnRect_; }
    QRectF cellRect() const { return cellRect_; }
    QSizeF textSize() const { return textSize_; }

    // Press tracking: true from release() when the token is to be deleted.
    void press(QPointF point, int clickCount);
    void drag();
    bool release();

    // The image name of a kind's icon; empty for no kind. `invoiceLayout` picks the receipt-and-
    // invoice icon for "Receipt".
    static QString searchContentImageName(const QString& contentType, bool invoiceLayout);

    double tokenAttachmentTitleMargin = 5;
    double tokenAttachmentTokenMargin = 4;
    double contentTypeImageWidth = 12;
    double deleteImageWidth = 12;
    double colonWidth = 0;
    bool invoiceLayout = false;

private:
    QVHSearchToken token_;
    QFont font_;
    QSizeF textSize_;
    QRectF deleteImageBtnRect_;
    QRectF cellRect_;
    QColor deleteImageBtnBackgroundColor_;
    bool armed_ = false;
};

// The rounded background (radius 4) of the suggestion list and the calendar pop-up: white, or the
// dark sub-background colour in the dark appearance.
class QVHSearchSuggestListBackgroundView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    double rcvCornerRadius = 4;
    static QColor fillColor(bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv::dazu
