#pragma once
// The cells of the sidebar's rows as one delegate that switches on the row's kind: the separator
// line, the group rows, and the name field that a rename edits in place. Editing is started only
// by the controller (the view's edit triggers are off).

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace qv::dazu {

namespace CellNotification {
inline constexpr char UpdateFolderName[] = "UpdateFolderNameNotification";
// The user-info key of the row whose name was edited (a persistent index).
inline constexpr char EditCellView[] = "EditCellView";
// The text the field held when the edit ended.
inline constexpr char EditedName[] = "EditedName";
} // namespace CellNotification

// The name field of a row: when an edit ends, it stops being editable and, when it edits a row,
// posts "UpdateFolderNameNotification" with that row; a field of no row only ends its editing.
class QVHFolderListTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QVHFolderListTextField(QWidget* parent = nullptr);
    // The row the field edits (invalid: none).
    QPersistentModelIndex cellView;
    // Ends the edit (once).
    void textDidEndEditing();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ended_ = false;
};

// How far a "Loading" row's text stands from the row's leading edge (after its spinner).
inline constexpr int kLoadingTextIndent = 20;

class SidebarItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The model is never written: the end of the edit is the field's notification.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The separator's colour in the light and the dark appearance.
    static QColor separatorColor(bool dark);
    // Where a row's cell lies: the view's frame for it moved 2 points right, in every language;
    // its painting, its editor and the hit area of a rename all use it.
    static QRect cellViewFrame(const QRect& base) { return base.translated(2, 0); }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

} // namespace qv::dazu
