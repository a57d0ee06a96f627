/*
 * Sizes, places and colours the wizard's buttons from their titles and the current appearance, and
 * lays out indented text and the image and title of a button cell. Widths are measured in the
 * button's own font, so text and font must be set before a sizing call, and sizes must be final
 * before buttons are lined up. Colours are written into the buttons as values, so they have to be
 * applied again after an appearance change. The paragraph helpers only record runs, which html()
 * turns into markup.
 */
#include "qv/wizard/controls/ButtonStyling.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace qv::wizard {

namespace {

constexpr char kDefaultButtonProperty[] = "qvDefaultButton";

qreal titleWidth(const QAbstractButton* button) {
    return QFontMetricsF(button->font()).horizontalAdvance(button->text());
}

// The margin is the room for both sides of the title together: with a minimum of 100 and a margin
// of 20, a title 70 wide gives 100 and one 95 wide gives 115.
qreal wantedWidth(const QAbstractButton* button, qreal minWidth, qreal margin) {
    return std::max(minWidth, titleWidth(button) + margin);
}

struct Look {
    QColor background, pressed, hover;
};

// The look's three colours are the same in light and dark; the disabled and text colours depend on
// the appearance.
void colourChange(const QList<QVColorButton*>& buttons, const Look& look) {
    const bool dark = qv::appkit::isDarkModeOC();
    for (QVColorButton* button : buttons) {
        if (!button) continue;
        button->setBackgroundColor(look.background);
        button->mouseDownColor = look.pressed;
        button->hoverColor = look.hover;
        button->setCanHover(true);
        button->disabledColor = dark ? QColor(82, 82, 82) : QColor(179, 179, 179);
        button->setTextColor(dark ? QColor(232, 232, 232) : QColor(255, 255, 255));
        button->setDisabledTextColor(dark ? QColor(124, 124, 124) : QColor(242, 242, 242));
    }
}

const Look kGrey{QColor(136, 136, 136), QColor(174, 174, 174), QColor(153, 153, 153)};
const Look kBlue{QColor(0, 153, 204), QColor(0, 134, 179), QColor(115, 187, 217)};

} // namespace

void setQVColorButtonsMargin(const QList<QVColorButton*>& buttons, qreal minWidth, qreal height, qreal margin,
                             ButtonAlignment aligment) {
    for (QVColorButton* button : buttons) {
        if (!button) continue;
        const qreal wanted = wantedWidth(button, minWidth, margin);
        const QRect old = button->geometry();
        const int newWidth = int(std::ceil(wanted));
        const int newHeight = int(std::ceil(height));
        // Right alignment holds the right edge and lets the button grow to the left: at x 200 and
        // 80 wide, a wanted width of 100 moves it to x 180, so it still ends at 280.
        const int x =
            aligment == ButtonAlignment::right ? int(std::lround(old.x() - (wanted - old.width()))) : old.x();
        button->setGeometry(x, old.y(), newWidth, newHeight);
    }
}

void sortQVColorButtonsRightToLeft(QWidget* view, const QList<QVColorButton*>& buttons) {
    if (!view) return;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QVColorButton* button = buttons[i];
        if (!button) {
            QVLOG_ERROR("qvButtons sort error.");
            continue;
        }
        if (i == 0) {
            button->move(view->width() - button->width() - 15, 15);
        } else {
            // Each later button ends 20 points left of the one before: in a view 500 wide, three
            // buttons of 100 stand at x 385, 265 and 145.
            const QVColorButton* before = buttons[i - 1];
            button->move(before->x() - button->width() - 20, before->y());
        }
    }
}

void setQVColorButtonsPosition(QWidget* view, const QList<QVColorButton*>& buttons) {
    // Sizing has to come first, as the row is built from the final widths.
    setQVColorButtonsMargin(buttons, 100, 30, 20, ButtonAlignment::right);
    sortQVColorButtonsRightToLeft(view, buttons);
}

void setQVColorButtonsMarginForRED(const QList<QVColorButton*>& buttons, qreal minWidth, qreal height,
                                   qreal magrin, ButtonAlignment aligment) {
    for (QVColorButton* button : buttons) {
        if (!button) continue;
        const int width = int(std::lround(std::max(minWidth, titleWidth(button) + magrin)));
        button->resize(width, int(std::lround(height)));
        // The width is read after the resize, so the right edge falls on 719 with the size the
        // button really took.
        button->move(aligment == ButtonAlignment::left ? 15 : 719 - button->width(), button->y());
    }
}

void setBTButtonsMargin(const QList<QAbstractButton*>& buttons, qreal minWidth, qreal height, qreal margin,
                        qreal containerWidth) {
    for (QAbstractButton* button : buttons) {
        if (!button) continue;
        const qreal wanted = wantedWidth(button, minWidth, margin);
        button->setGeometry(int(std::lround((containerWidth - wanted) * 0.5)), button->y(),
                            int(std::lround(wanted)), int(std::lround(height)));
    }
}

void makeDefaultButton(QAbstractButton* button, bool isDefault) {
    if (!button) return;
    if (auto* colour = qobject_cast<QVColorButton*>(button)) {
        const Look& look = isDefault ? kBlue : kGrey;
        colour->setBackgroundColor(look.background);
        colour->hoverColor = look.hover;
        colour->mouseDownColor = look.pressed;
    }
    button->setProperty(kDefaultButtonProperty, isDefault);
    // Qt's setText replaces a button's shortcut, so the title must be set before this call;
    // otherwise Return no longer presses the button, though isDefaultButton still says true.
    button->setShortcut(isDefault ? QKeySequence(Qt::Key_Return) : QKeySequence());
}

bool isDefaultButton(const QAbstractButton* button) {
    return button && button->property(kDefaultButtonProperty).toBool();
}

void garyColorChange(const QList<QVColorButton*>& buttons) {
    colourChange(buttons, kGrey);
}

void blueColorChange(const QList<QVColorButton*>& buttons) {
    colourChange(buttons, kBlue);
}

void imageButtonChange(const QList<QVColorImageButton*>& buttons) {
    const bool dark = qv::appkit::isDarkModeOC();
    for (QVColorImageButton* button : buttons) {
        if (!button) continue;
        button->setStateOnColor(dark ? QColor(5, 75, 160) : QColor(192, 217, 244));
        button->setStateOffColor(dark ? QColor(50, 52, 54) : QColor(Qt::white));
        button->hoverColor = dark ? QColor(82, 87, 91) : QColor(220, 234, 247);
    }
}

QString IndentedText::html() const {
    QString out;
    for (const Run& run : runs) {
        // Escaping comes before the line breaks are replaced, or the break tags would be shown as
        // text.
        QString part = text.mid(run.start, run.length).toHtmlEscaped();
        part.replace(u'\n', QStringLiteral("<br>"));
        out += QStringLiteral("<p style=\"margin:0; margin-left:%1px; text-indent:%2px\">%3</p>")
                   .arg(run.indent.head)
                   .arg(run.indent.firstLine - run.indent.head)
                   .arg(part);
    }
    return out;
}

IndentedText setContentTextAttribute(const QString& text) {
    const QString last = text.section(u'\n', -1);
    QString head = text;
    if (!last.isEmpty()) head.remove(last);
    IndentedText out{text, {}};
    out.runs.append({0, int(head.size()), {0, 17}});
    out.runs.append({int(head.size()), int(last.size()), {17, 17}});
    return out;
}

IndentedText setParagraphHeadIndent(const QString& text, qreal indent) {
    return {text, {{0, int(text.size()), {0, indent}}}};
}

QRectF CustomButtonCell::imageRect(const QRectF& bounds, const QRectF& r, qreal titleWidth, bool arabic) {
    const qreal group = r.width() + titleWidth + 8;
    // With bounds of 200, an image of 18 and a title of 74, the group is 100 wide and starts at
    // 50; in Arabic the image starts at 132 and ends at 150, the mirrored place.
    const qreal x0 = (bounds.width() - group) * 0.5;
    QRectF out = r;
    out.moveLeft(arabic ? bounds.width() - std::ceil(x0) - 18 : std::ceil(x0));
    return out;
}

QRectF CustomButtonCell::titleRect(const QRectF& bounds, const QRectF& r, qreal imageWidth, qreal titleWidth,
                                   bool arabic) {
    // For the same sizes the title starts at 75, after the image that ends at 68; in Arabic it
    // runs from 49 to 123, before the image at 132. Left to right, a fixed 22 stands for the image
    // and imageWidth is not read.
    const qreal W = bounds.width();
    QRectF out = r;
    if (!arabic)
        out.moveLeft(std::ceil((W - (titleWidth + 22 + 8)) * 0.5 + 27));
    else
        out.moveLeft(std::ceil(W + (W - (imageWidth + titleWidth + 8)) * -0.5 - 25 - titleWidth - 2));
    return out;
}

} // namespace qv::wizard
