/*
 * Paints a table of names with its own selection band, check image and title band. The table
 * installs a delegate for its cells and a header of its own; while painting, the delegate reads
 * focus, highlight style and row state back from the table through option.widget, so nothing has
 * to be pushed to it. Colours are chosen from the dark-mode query during painting, so a repaint is
 * enough to follow a change of appearance. Selection from code goes through selectRowIndexes,
 * which updates the selection model and then asks the viewport to repaint.
 */
#include "dazu/common/Common/QVScanerListView.h"

#include "qv/appkit/Appearance.h"
#include "qv/profiles/LocalizedString.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv::dazu {

namespace {
const QColor kBandDark(45, 45, 45);
const QColor kBandLight(208, 227, 247);
// The platform's system grey.
const QColor kSystemGrey(142, 142, 147);

QColor calibratedWhite(qreal w) {
    return QColor::fromRgbF(float(w), float(w), float(w));
}
} // namespace

// ---- rows ---------------------------------------------------------------------------------

QVScannerListRowView::SelectionLook QVScannerListRowView::selectionLook(HighlightStyle style, bool selected,
                                                                        bool emphasized, bool dark) {
    SelectionLook look;
    // A row that is not selected, or a table with another highlight style, gets the look with its
    // defaults untouched; drawSelection then goes by its draws flag.
    if (style != HighlightStyle::regular || !selected) return look;
    look.draws = true;
    if (emphasized) {
        look.fill = dark ? QColor(0, 88, 208) : QColor(200, 245, 255);
    } else {
        look.fill = dark ? QColor(70, 70, 70) : calibratedWhite(0.82);
        look.stroke = dark ? QColor(57, 58, 61) : calibratedWhite(0.65);
    }
    return look;
}

void QVScannerListRowView::drawSelection(QPainter& p, const QRectF& rowRect, const SelectionLook& look) {
    if (!look.draws) return;
    // The save and restore keep the pen and brush set here from leaking into the check image and
    // name that the delegate paints next with the same painter.
    p.save();
    p.fillRect(rowRect, look.fill);
    if (look.stroke) p.setPen(QPen(*look.stroke, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset centres a line of width 1 on the outermost pixels inside the row. For a
    // row of 100 by 20 the line runs from 0.5 to 99.5 across and from 0.5 to 19.5 down, so it does
    // not spill into the neighbouring rows.
    p.drawRect(rowRect.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// ---- cells --------------------------------------------------------------------------------

QFont QVScannerListCellView::nameFont(const QFont& base, bool bSelect) {
    QFont font = base;
    font.setBold(bSelect);
    return font;
}

QColor QVScannerListCellView::nameColor(bool bSelect) {
    if (qv::appkit::isDarkModeOC()) return QColor(225, 225, 225);
    return bSelect ? QColor::fromRgbF(1 / 255.0f, 1 / 255.0f, 1 / 255.0f) : QColor(Qt::black);
}

void QVScannerListCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // option.widget is the view being painted. When it is not this table the cast gives null, and
    // the cell falls back to the regular style, no emphasis and a plain name.
    const auto* table = qobject_cast<const QVScanerListView*>(option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    // Emphasis needs both the keyboard focus and an active window, so the band turns grey as soon
    // as the user moves to another window.
    const bool emphasized = table && table->hasFocus() && table->isActiveWindow();
    const auto style = table ? table->selectionHighlightStyle : QVScannerListRowView::HighlightStyle::regular;
    // Painted before the check image and the name, which would otherwise be covered by the fill.
    QVScannerListRowView::drawSelection(
        *painter, QRectF(option.rect),
        QVScannerListRowView::selectionLook(style, selected, emphasized, qv::appkit::isDarkModeOC()));
    // Separate from State_Selected above: the view's selection decides the band, while the table's
    // bSelect decides the bold font and the colour of the name.
    const bool bSelect = table && table->bSelect(index.row());
    QRect area = option.rect.adjusted(6, 0, -6, 0);
    painter->save();
    if (index.data(CheckRole).toBool() && !checkImage.isNull()) {
        // The size in logical pixels, so an image made for a high-density screen is not drawn at
        // twice its intended size.
        const QSize size = checkImage.deviceIndependentSize().toSize();
        painter->drawImage(QRect(QPoint(area.left(), area.center().y() - size.height() / 2), size),
                           checkImage);
    }
    // These 22 pixels are kept free whether or not a check was drawn, so the names line up. In a
    // cell 200 wide starting at 0, the name begins at 28 and has 166 pixels left.
    area.setLeft(area.left() + 22);
    const QFont font = nameFont(option.font, bSelect);
    painter->setFont(font);
    painter->setPen(nameColor(bSelect));
    // Measured with the font just set, since bold text is wider and would otherwise be cut instead
    // of elided. In a cell narrower than 34 pixels the width left is negative, hence the lower
    // bound of 0.
    painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeading,
                      QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    std::max(0, area.width())));
    painter->restore();
}

QSize QVScannerListCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Only the width depends on the content; the height is the one the table also gives its
    // vertical header sections.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kCellHeight);
}

// ---- header -------------------------------------------------------------------------------

QVScannerHeaderView::QVScannerHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setFixedHeight(26);
    title_ = new QLabel(this);
    title_->setAutoFillBackground(false);
    title_->setTextInteractionFlags(Qt::NoTextInteraction);
    title_->setText(qv::profiles::localizedString("IDS_ACCOUNT_DEVICE_SELECTION_LIST_TITLE"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    // Lets mouse events pass through the label to the header beneath it.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeTitle();
}

QColor QVScannerHeaderView::bandColor() {
    return qv::appkit::isDarkModeOC() ? kBandDark : kBandLight;
}

void QVScannerHeaderView::placeTitle() {
    const QSize size = title_->sizeHint();
    // Centres the label vertically and rounds up: in the 26 pixel header a label 17 high gives 4.5
    // and is put at 5. It has to run again after a resize, because nothing else moves the label.
    title_->setGeometry(16, int(std::ceil((height() - size.height()) / 2.0)), size.width(), size.height());
}

void QVScannerHeaderView::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    placeTitle();
}

void QVScannerHeaderView::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    const QColor text = qv::appkit::isDarkModeOC() ? QColor(Qt::white) : QColor(Qt::black);
    // The palette is set only when the colour differs, because setting it makes the label repaint
    // and doing so on each paint would keep requesting further ones.
    if (title_->palette().color(QPalette::WindowText) != text) {
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, text);
        title_->setPalette(p);
    }
    // One band over the section cells; it reaches past the sides, so only its top and bottom lines show.
    QPainter painter(viewport());
    // For a viewport 200 wide the band spans -1 to 201, which puts its side lines at -0.5 and
    // 200.5, outside the visible part.
    const QRectF band(-1, 0, viewport()->width() + 2, height());
    painter.fillRect(band, bandColor());
    painter.setPen(QPen(kSystemGrey, 1));
    painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- corner -------------------------------------------------------------------------------

void QVCornerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = qv::appkit::isDarkModeOC();
    // The second fill starts one pixel further in, so what remains of this grey is a line along
    // the top and left edges.
    p.fillRect(QRectF(0, 0, width() - 1, height() - 1), dark ? QColor(96, 96, 96) : QColor(197, 197, 197));
    p.fillRect(QRectF(rect()).adjusted(1, 1, -1, -1), dark ? kBandDark : kBandLight);
}

// ---- table --------------------------------------------------------------------------------

QVScanerListView::QVScanerListView(QWidget* parent)
    : QTableView(parent), cells_(new QVScannerListCellView(this)) {
    // The view does not take ownership of a delegate; the table owns it as its parent, through the
    // constructor argument.
    setItemDelegate(cells_);
    setHorizontalHeader(new QVScannerHeaderView(this));
    verticalHeader()->hide();
    // Fixed sections keep the rows at the default height set below, so neither the user nor the
    // content can change it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QVScannerListCellView::kCellHeight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    horizontalHeader()->setStretchLastSection(true);
}

QColor QVScanerListView::backgroundColor() {
    return qv::appkit::isDarkModeOC() ? QColor(30, 32, 34) : QColor(Qt::white);
}

void QVScanerListView::selectRowIndexes(const QList<int>& rows, bool byExtendingSelection) {
    QItemSelection selection;
    // Rows outside the model are left out of the selection: with three rows, {1, 7} selects row 1.
    // Without a model nothing is added.
    for (int row : rows)
        if (model() && row >= 0 && row < model()->rowCount())
            selection.select(model()->index(row, 0),
                             model()->index(row, std::max(0, model()->columnCount() - 1)));
    // With ClearAndSelect an empty list clears the selection; when extending, it leaves the
    // present one alone.
    if (selectionModel())
        selectionModel()->select(selection, (byExtendingSelection ? QItemSelectionModel::Select
                                                                  : QItemSelectionModel::ClearAndSelect) |
                                                QItemSelectionModel::Rows);
    selectedRow_ = rows.isEmpty() ? -1 : *std::min_element(rows.begin(), rows.end());
    viewport()->update();
}

QRect QVScanerListView::frameOfCell(int column, int row) const {
    if (!model()) return QRect();
    // The parameters come column first, while the model wants the row first. The result is in
    // viewport coordinates, two pixels larger on each side than the cell.
    return visualRect(model()->index(row, column)).adjusted(-2, -2, 2, 2);
}

void QVScanerListView::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class opens its own on the same
        // viewport, as a widget allows one active painter at a time. The background has to come
        // first, under the cells.
        QPainter p(viewport());
        p.fillRect(event->rect(), backgroundColor());
    }
    QTableView::paintEvent(event);
}

} // namespace qv::dazu
