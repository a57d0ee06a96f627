#pragma once

// Flat pop-up buttons: a rectangle with a thin border, a filled body and a drawn chevron at the
// trailing side instead of the style's arrow, in light and dark, mirrored for an Arabic interface.
// A cell is a proxy style given to a combo box (install()); it draws the combo box's bezel and
// title. The feed-list cell shows the selected item's identifier (its Qt::UserRole data) instead
// of its title. The radio cell centres a radio button's indicator on its title.

#include <QColor>
#include <QLineF>
#include <QProxyStyle>
#include <QRectF>

#include <array>

class QComboBox;

namespace qv::dazu {

// The bezel of a pop-up cell frame `frame` in a control `controlWidth` wide (y-down).
struct PopUpBezel {
    QRectF body;
    QRectF chevronBox;
    std::array<QPointF, 3> chevron;
};
PopUpBezel popUpBezel(const QRectF& frame, qreal borderWidth, qreal arrowSize, bool arabic,
                      qreal controlWidth);

class QVPopUpButtonCell : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr qreal arrowContentSize = 16;
    static constexpr qreal arrowSize = 10;

    QVPopUpButtonCell();
    // Makes `combo` draw through this cell; the combo box owns the cell from then on.
    void install(QComboBox* combo);

    qreal borderWidth = 0.5;
    QColor borderColor = QColor(142, 142, 147);
    // A text shown in its own colour while no item is chosen (none by default; the set-up wizard's
    // scanner choice has one), 8 points from the leading edge.
    QString placeholder;
    QColor placeholderColor = QColor(192, 192, 192);

    // The title's rectangle from the base style's one: narrower by the chevron's strip, which sits
    // on the left in an Arabic interface.
    QRectF titleRect(const QRectF& baseTitleRect) const;
    // What the bezel is drawn with now.
    virtual QColor strokeColor() const;
    virtual qreal strokeWidth() const;
    virtual QColor bodyColor(bool isHighlighted, bool enabled) const;
    // The title colour, given the control's own.
    virtual QColor titleColor(bool isHighlighted, const QColor& own) const;
    // The text a closed button shows for `combo`.
    virtual QString titleText(const QComboBox* combo, const QString& title) const;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                         const QWidget* widget = nullptr) const override;

protected:
    // The vertical shift and height change of the title's frame.
    virtual QRectF titleFrame(const QRectF& rect) const { return rect; }
};

// The light-only variant of the scan window.
class QVPopUpButtonCellForScanView : public QVPopUpButtonCell {
    Q_OBJECT
public:
    QColor strokeColor() const override { return borderColor; }
    qreal strokeWidth() const override { return borderWidth; }
    QColor bodyColor(bool isHighlighted, bool enabled) const override;
    QColor titleColor(bool isHighlighted, const QColor& own) const override;
};

class QVFeedListButtonCell : public QVPopUpButtonCell {
    Q_OBJECT
public:
    QString titleText(const QComboBox* combo, const QString& title) const override;

protected:
    QRectF titleFrame(const QRectF& rect) const override { return rect.adjusted(0, 3, 0, 2); }
};

class QVExpImpRadioButtonCell : public QProxyStyle {
    Q_OBJECT
public:
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};

} // namespace qv::dazu
