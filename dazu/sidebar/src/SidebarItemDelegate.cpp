/*
 * Paints sidebar rows and runs the in-place edit of a row's name. createEditor ties a line edit to
 * the row's index and setEditorData fills it. Both the field's own editingFinished signal and
 * setModelData end in textDidEndEditing, which posts the new text as a notification instead of
 * writing it to the model. Painting and editor placement both start from cellViewFrame, so the
 * field lies over the drawn row.
 */
#include "dazu/sidebar/SidebarItemDelegate.h"

#include "dazu/sidebar/SidebarControls.h"
#include "dazu/sidebar/SidebarModel.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/Appearance.h"

#include <QKeyEvent>
#include <QPainter>

namespace qv::dazu {

QVHFolderListTextField::QVHFolderListTextField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    connect(this, &QLineEdit::editingFinished, this, &QVHFolderListTextField::textDidEndEditing);
}

void QVHFolderListTextField::textDidEndEditing() {
    if (ended_) return;
    // Set before the post: the signal can come again when focus leaves, even while observers run,
    // and one edit must post one name.
    ended_ = true;
    setReadOnly(true);
    if (!cellView.isValid()) return;
    NotificationCenter::defaultCenter().post(
        QLatin1String(CellNotification::UpdateFolderName), this,
        {{QLatin1String(CellNotification::EditCellView), QVariant::fromValue(cellView)},
         {QLatin1String(CellNotification::EditedName), text()}});
}

// The Return that ends the edit stays with the field: passed on to the sidebar, it would open the
// row's name for editing again.
void QVHFolderListTextField::keyPressEvent(QKeyEvent* event) {
    // The base class goes first because it emits editingFinished on Return; accepting afterwards
    // overrides whatever it left on the event.
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
}

QColor SidebarItemDelegate::separatorColor(bool dark) {
    return dark ? QColor(102, 102, 102) : QColor(212, 212, 212);
}

void SidebarItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    QStyleOptionViewItem moved = option;
    moved.rect = cellViewFrame(option.rect);
    QStyledItemDelegate::updateEditorGeometry(editor, moved, index);
}

void SidebarItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& base,
                                const QModelIndex& index) const {
    QStyleOptionViewItem option = base;
    option.rect = cellViewFrame(base.rect);
    const int kind = index.data(SidebarModel::KindRole).toInt();
    if (kind == int(QVSidebarItemType::separator)) {
        const int y = option.rect.center().y();
        // One pixel high and 20 pixels longer than the frame: a frame 200 wide gets a line of 220.
        painter->fillRect(QRect(option.rect.left(), y, option.rect.width() + 20, 1),
                          separatorColor(appkit::isDarkModeOC()));
        return;
    }
    // Filled before the base class paints, so the text lands on top. Separators have already
    // returned and get no fill.
    if (index.data(SidebarModel::IsGroupRole).toBool()) painter->fillRect(option.rect, QColor(225, 225, 225));
    if (kind == int(QVSidebarItemType::loading)) {
        // The text follows the spinner the view shows at the row's leading edge.
        QStyleOptionViewItem shifted = option;
        // Only the leading edge moves, so the text area narrows by kLoadingTextIndent and the far
        // edge stays in place.
        if (appkit::isArabicOC())
            shifted.rect.setRight(shifted.rect.right() - kLoadingTextIndent);
        else
            shifted.rect.setLeft(shifted.rect.left() + kLoadingTextIndent);
        QStyledItemDelegate::paint(painter, shifted, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget* SidebarItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    auto* field = new QVHFolderListTextField(parent);
    // Without a valid index here, textDidEndEditing would end the edit and post nothing.
    field->cellView = index;
    // The limit is in place before setEditorData runs, so a longer tag name is cut to it when the
    // field is filled.
    if (index.data(SidebarModel::KindRole).toInt() == int(QVSidebarItemType::tag))
        field->setMaxLength(kTagNameMaxLength);
    return field;
}

void SidebarItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* field = qobject_cast<QLineEdit*>(editor)) field->setText(index.data(Qt::EditRole).toString());
}

void SidebarItemDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const {
    // The model argument goes unused; if the signal has already ended the edit, this call does
    // nothing.
    if (auto* field = qobject_cast<QVHFolderListTextField*>(editor)) field->textDidEndEditing();
}

} // namespace qv::dazu
