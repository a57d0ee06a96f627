/*
 * Draws a combo box as a bordered body with a stroked chevron by standing in for parts of the Qt
 * style. Qt asks for the frame through drawComplexControl and for the icon, title or placeholder
 * through drawControl; both take their colours from small functions that the variants near the end
 * replace one at a time. Right-to-left is done by arithmetic on the rectangles, with the combo box
 * itself held left to right, so a new element has to be mirrored by hand. The last class is
 * separate and moves a radio indicator.
 */
#include "dazu/common/UI/QVPopUpButtonCell.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>

namespace qv::dazu {

// For a frame of 100 by 30 at the origin, border 1 and arrow 8, the body is (3, 1, 94, 28). The
// square at its end starts at 94 - 28 = 66, and an inset of (28 - 8) / 2 = 10 leaves the chevron
// box (76, 11, 8, 8).
PopUpBezel popUpBezel(const QRectF& frame, qreal borderWidth, qreal arrowSize, bool arabic,
                      qreal controlWidth) {
    PopUpBezel out;
    const QRectF r = frame.adjusted(3, borderWidth, -3, -borderWidth);
    out.body = r;
    const qreal inset = (r.height() - arrowSize) * 0.5;
    const QRectF box =
        QRectF(r.width() - r.height(), r.y(), r.height(), r.height()).adjusted(inset, inset, -inset, -inset);
    qreal ax = box.x();
    const qreal ay = box.y() + arrowSize / 3;
    // Mirrors the box across the control: in the example with a control width of 100, 76 becomes
    // 100 - 76 - 8 = 16.
    if (arabic) ax = controlWidth - box.x() - box.width();
    out.chevronBox = QRectF(ax, box.y(), box.width(), box.height());
    const qreal aw = box.width(), ah = box.height();
    // The points run right, bottom, left, and drawComplexControl joins them in this order into an
    // open V.
    out.chevron = {QPointF(ax + aw, ay), QPointF(ax + aw / 2, ay + ah / 2), QPointF(ax, ay)};
    return out;
}

// ---- QVPopUpButtonCell --------------------------------------------------------------------

QVPopUpButtonCell::QVPopUpButtonCell() = default;

// QWidget::setStyle does not take ownership, so the parent link is what frees the cell along with
// its combo box. Use a separate cell for each combo box. A null combo is ignored.
void QVPopUpButtonCell::install(QComboBox* combo) {
    if (!combo) return;
    setParent(combo);
    combo->setStyle(this);
    // The cell mirrors its own drawing.
    combo->setLayoutDirection(Qt::LeftToRight);
}

// Frees arrowContentSize on the chevron's side. With a base from 0 to 100 and a size of 20, the
// title runs from 0 to 80, or from 20 to 100 in right-to-left.
QRectF QVPopUpButtonCell::titleRect(const QRectF& baseTitleRect) const {
    QRectF r = baseTitleRect.adjusted(0, 0, -arrowContentSize, 0);
    if (qv::appkit::isArabicOC()) r.translate(arrowContentSize, 0);
    return r;
}

QColor QVPopUpButtonCell::strokeColor() const {
    return qv::appkit::isDarkModeOC() ? grey(0x66) : borderColor;
}

// Affects the pen alone. The bezel is inset by borderWidth in both modes, so the body keeps its
// place when the appearance changes.
qreal QVPopUpButtonCell::strokeWidth() const {
    return qv::appkit::isDarkModeOC() ? 1 : borderWidth;
}

QColor QVPopUpButtonCell::bodyColor(bool isHighlighted, bool enabled) const {
    // Highlight is tested first, so an open or pressed box looks the same in light and dark,
    // enabled or not.
    if (isHighlighted) return highlighted(grey(128), 0.8);
    if (qv::appkit::isDarkModeOC()) return enabled ? QColor(48, 50, 52) : grey(80);
    return Qt::white;
}

QColor QVPopUpButtonCell::titleColor(bool isHighlighted, const QColor& own) const {
    if (!isHighlighted) return own;
    return qv::appkit::isDarkModeOC() ? QColor(Qt::white) : QColor(Qt::black);
}

// Hook for variants that show something other than the combo box's current text. The combo
// argument is null when the painted widget is not a QComboBox.
QString QVPopUpButtonCell::titleText(const QComboBox*, const QString& title) const {
    return title;
}

void QVPopUpButtonCell::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const {
    if (control != CC_ComboBox) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Qt sets State_On while the popup is open and State_Sunken while the arrow is pressed.
    const bool isHighlighted = option->state & (State_On | State_Sunken);
    const bool enabled = option->state & State_Enabled;
    const qreal controlWidth = widget ? widget->width() : option->rect.width();
    const PopUpBezel bezel =
        popUpBezel(QRectF(option->rect), borderWidth, arrowSize, qv::appkit::isArabicOC(), controlWidth);
    if (bezel.body.width() <= 0 || bezel.body.height() <= 0) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor stroke = strokeColor();
    painter->strokePath(
        [&] {
            QPainterPath path;
            path.addRect(bezel.body);
            return path;
        }(),
        QPen(stroke, strokeWidth()));
    // Filled after the border is stroked: an opaque fill hides the inner half of the stroke and
    // leaves the outer half showing. In the other order the line would look twice as wide.
    painter->fillRect(bezel.body, bodyColor(isHighlighted, enabled));
    QPainterPath chevron(bezel.chevron[0]);
    chevron.lineTo(bezel.chevron[1]);
    chevron.lineTo(bezel.chevron[2]);
    painter->strokePath(chevron, QPen(stroke, 2));
    painter->restore();
}

void QVPopUpButtonCell::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // The cast gives null for options of another kind, so those elements go to the base style as
    // well.
    if (element != CE_ComboBoxLabel || !combo)
        return QProxyStyle::drawControl(element, option, painter, widget);
    const bool isHighlighted = option->state & (State_On | State_Sunken);
    // The edit field comes from the override below, so the chevron's room is already taken off
    // before titleFrame is applied.
    const QRectF frame = titleFrame(QRectF(subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget)));
    if (frame.width() <= 0 || frame.height() <= 0) return;
    QRectF textRect = frame;
    painter->save();
    if (!combo->currentIcon.isNull()) {
        const QSize size = combo->iconSize;
        // In right-to-left the chevron is on the left, so the image goes to the right.
        const bool right = qv::appkit::isArabicOC();
        const QRectF iconRect(right ? frame.right() - size.width() : frame.left(),
                              frame.center().y() - size.height() / 2.0, size.width(), size.height());
        painter->drawPixmap(iconRect.toRect(), combo->currentIcon.pixmap(size));
        // The text gives up the icon's width plus a gap of 4 on the icon's side: a 16-wide icon
        // moves the text's start by 20.
        textRect.adjust(right ? 0 : size.width() + 4, 0, right ? -size.width() - 4 : 0, 0);
    }
    const auto* box = qobject_cast<const QComboBox*>(widget);
    // The placeholder needs a real combo box with no current item. It is placed from the whole
    // option rectangle, not from the title frame, and replaces the title.
    if (!placeholder.isEmpty() && box && box->currentIndex() == -1) {
        const QRectF whole(option->rect);
        const bool rightToLeft = qv::appkit::isArabicOC();
        // In right-to-left the left edge comes to -8, so the right edge, where the text is
        // aligned, lies 8 inside the box.
        const QRectF place(rightToLeft ? whole.width() - 8 - whole.width() : 8, 5, whole.width(),
                           whole.height());
        painter->setPen(placeholderColor);
        painter->drawText(place, int((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop),
                          painter->fontMetrics().elidedText(placeholder, Qt::ElideRight, int(place.width())));
        painter->restore();
        return;
    }
    const QString text = titleText(box, combo->currentText);
    painter->setPen(titleColor(isHighlighted, option->palette.color(QPalette::ButtonText)));
    const Qt::Alignment align = qv::appkit::isArabicOC() ? Qt::AlignRight : Qt::AlignLeft;
    painter->drawText(textRect, int(align | Qt::AlignVCenter),
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, int(textRect.width())));
    painter->restore();
}

QRect QVPopUpButtonCell::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                        SubControl sc, const QWidget* widget) const {
    const QRect base = QProxyStyle::subControlRect(control, option, sc, widget);
    if (control != CC_ComboBox || sc != SC_ComboBoxEditField) return base;
    return titleRect(QRectF(base)).toRect();
}

// ---- variants -----------------------------------------------------------------------------

QColor QVPopUpButtonCellForScanView::bodyColor(bool isHighlighted, bool) const {
    // The body stays white in dark mode, which is why titleColor below turns the text black there.
    return isHighlighted ? highlighted(grey(128), 0.8) : QColor(Qt::white);
}

QColor QVPopUpButtonCellForScanView::titleColor(bool isHighlighted, const QColor& own) const {
    return isHighlighted || qv::appkit::isDarkModeOC() ? QColor(Qt::black) : own;
}

// Shows the item's UserRole data in place of its title. Without a current item, or when that data
// is missing or empty, the title stands.
QString QVFeedListButtonCell::titleText(const QComboBox* combo, const QString& title) const {
    if (!combo || combo->currentIndex() < 0) return title;
    const QVariant identifier = combo->currentData(Qt::UserRole);
    return identifier.isValid() && !identifier.toString().isEmpty() ? identifier.toString() : title;
}

QRect QVExpImpRadioButtonCell::subElementRect(SubElement element, const QStyleOption* option,
                                              const QWidget* widget) const {
    const QRect base = QProxyStyle::subElementRect(element, option, widget);
    if (element != SE_RadioButtonIndicator) return base;
    const QRect title = QProxyStyle::subElementRect(SE_RadioButtonContents, option, widget);
    // Centres the indicator on the label and keeps its x. With a label at y 2, 30 high, and an
    // indicator at y 0, 16 high, the shift is 2 + 7 - 0 = 9.
    return base.translated(0, title.y() + (title.height() - base.height()) / 2 - base.y());
}

} // namespace qv::dazu
