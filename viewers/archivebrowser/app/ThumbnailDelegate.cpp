/*
 * Paints a page thumbnail in three layers: the selection fill, then the standard item, then the
 * border. The owner sets the primary row and the dark flag beforehand, and paint only reads them.
 */
#include "ThumbnailDelegate.h"

#include <QPainter>
#include <QPainterPath>

namespace qv::archivebrowser {

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    QPainterPath path;
    // The inset of 1 leaves room for the outer half of the 2-wide border, which is centred on this
    // path.
    path.addRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 5, 5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) painter->fillPath(path, selectionFill(dark_));
    painter->restore();
    QStyleOptionViewItem plain = option;
    // With these bits left on, the base class would draw its own highlight and focus mark as well.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    plain.palette.setColor(QPalette::Text, dark_ ? Qt::white : Qt::darkGray);
    QStyledItemDelegate::paint(painter, plain, index);
    // The border goes over the thumbnail's edge.
    if (selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(index.row() == primaryRow_ ? primaryBorderColor() : secondaryBorderColor(), 2));
        painter->drawPath(path);
        painter->restore();
    }
}

} // namespace qv::archivebrowser
