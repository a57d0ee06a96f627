#pragma once

// The pages' button rows and text styles: buttons sized to their titles and lined up from the right,
// the default (blue, Return) and ordinary (grey) looks in both appearances, the on/off tiles' colours,
// hanging indents for explanatory texts, and the centred image-and-title cell.

#include "qv/wizard/WizardTypes.h"
#include "qv/wizard/controls/ColorButtons.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextDocument>

class QAbstractButton;
class QWidget;

namespace qv::wizard {

// Sizes each button to its title: the larger of minWidth and title width + margin, rounded up; with
// right alignment the right edge stays.
void setQVColorButtonsMargin(const QList<QVColorButton*>& buttons, qreal minWidth = 100, qreal height = 30,
                             qreal margin = 20, ButtonAlignment aligment = ButtonAlignment::right);
// Sizes the buttons and lines them up from the right edge of `view` (the first rightmost, 15 points
// from the right and the top, 20 points between neighbours).
void setQVColorButtonsPosition(QWidget* view, const QList<QVColorButton*>& buttons);
void sortQVColorButtonsRightToLeft(QWidget* view, const QList<QVColorButton*>& buttons);
// The RED pages' row: sized without rounding, at x 15 (left) or with the right edge at 719 (right).
void setQVColorButtonsMarginForRED(const QList<QVColorButton*>& buttons, qreal minWidth = 100,
                                   qreal height = 30, qreal magrin = 20,
                                   ButtonAlignment aligment = ButtonAlignment::right);
// Sizes plain buttons to their titles and centres them in a container `containerWidth` wide.
void setBTButtonsMargin(const QList<QAbstractButton*>& buttons, qreal minWidth, qreal height, qreal margin,
                        qreal containerWidth);

// The default button gets the blue colours and Return, an ordinary one the grey colours and no key;
// a button that is no QVColorButton only gets (or loses) Return.
void makeDefaultButton(QAbstractButton* button, bool isDefault);
// Whether `button` is a page's default button (presses on Return).
bool isDefaultButton(const QAbstractButton* button);
void garyColorChange(const QList<QVColorButton*>& buttons);
void blueColorChange(const QList<QVColorButton*>& buttons);
void imageButtonChange(const QList<QVColorImageButton*>& buttons);

// A paragraph's indents, in points.
struct ParagraphIndent {
    qreal firstLine = 0;
    qreal head = 0;
};
// The text with its last line indented by 17 and the lines before it hanging by 17: the styles and
// the UTF-16 ranges they cover.
struct IndentedText {
    QString text;
    struct Run {
        int start = 0;
        int length = 0;
        ParagraphIndent indent;
    };
    QList<Run> runs;
    // The text as a document with those indents, for a label.
    QString html() const;
};
IndentedText setContentTextAttribute(const QString& text);
IndentedText setParagraphHeadIndent(const QString& text, qreal indent);

// The image-and-title cell: image and title as one centred group, turned round for Arabic.
struct CustomButtonCell {
    // `imageRect` and `titleRect` are the plain cell's rectangles, `titleWidth` the title's width.
    static QRectF imageRect(const QRectF& bounds, const QRectF& imageRect, qreal titleWidth, bool arabic);
    static QRectF titleRect(const QRectF& bounds, const QRectF& titleRect, qreal imageWidth, qreal titleWidth,
                            bool arabic);
};

} // namespace qv::wizard
