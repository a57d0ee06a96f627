/*
 * Joins a line edit and a drop-down button into one cell whose choices appear in a list window
 * that serves one cell at a time. Values leave through callbacks keyed by rowKey. itemShowValue
 * holds the last value settled, and comparing the field's text with it decides whether an edit is
 * reported, so the several events that can end one edit report it once. The focus stays in the
 * line edit while its event filter steers the list by keyboard; Escape on an open list brings
 * itemInitialValue back.
 */
#include "dazu/meta/QVHComboboxTableCellView.h"

#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "qv/appkit/Appearance.h"

#include <QKeyEvent>

namespace qv::dazu {

QVHComboboxTableCellView::QVHComboboxTableCellView(QWidget* parent, bool clearable) : QWidget(parent) {
    label = clearable ? new QVHMetaInfoEditTextField(this) : new QLineEdit(this);
    label->setFrame(false);
    textField = label;
    dropDownBtn = new QToolButton(this);
    dropDownBtn->setArrowType(Qt::DownArrow);
    dropDownBtn->setAutoRaise(true);
    // A click on the button must not take the focus, since that would end the editing in the
    // field.
    dropDownBtn->setFocusPolicy(Qt::NoFocus);
    connect(dropDownBtn, &QToolButton::clicked, this, [this] { openWindow(); });
    label->installEventFilter(this);
    connect(label, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    connect(label, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The first typing in the user-item mode opens the list; typing filters it.
        if (!isShowDeleteBtn) return;
        if (!isListShown()) openItemsListWindow();
        // The state is asked again because opening does nothing for a cell that has no surrounding
        // window.
        if (isListShown()) comBoboxWc->matchItem(text);
    });
    setArrdatasource({});
}

// An open list is not enough: it may belong to another cell.
bool QVHComboboxTableCellView::isListShown() const {
    return comBoboxWc->isShowInParentWindow && comBoboxWc->cellView() == this;
}

void QVHComboboxTableCellView::setArrdatasource(const QVariantList& items) {
    arrdatasource_ = items;
    // With the delete mode on, the button and the field's margin stay as they are, even for an
    // empty list.
    if (isShowDeleteBtn) return;
    const bool any = !items.isEmpty();
    dropDownBtn->setEnabled(any);
    dropDownBtn->setVisible(any);
    labelRigthtSpace = any ? 19 : 2;
    // Only the margin changed and not the size, so the layout is run by hand; the handler does not
    // use its event.
    resizeEvent(nullptr);
}

void QVHComboboxTableCellView::resizeEvent(QResizeEvent*) {
    const bool rtl = qv::appkit::isArabicOC();
    const int w = width(), h = height();
    // With items and a width of 120 the field is 120 - 19 - 2 = 99 wide from x = 2, and the button
    // starts at 103. In Arabic the button starts at 0 and the field at 19.
    const int field = std::max(0, w - labelRigthtSpace - 2);
    label->setGeometry(rtl ? labelRigthtSpace : 2, 0, field, h);
    dropDownBtn->setGeometry(rtl ? 0 : w - 17, (h - 17) / 2, 17, 17);
}

void QVHComboboxTableCellView::settextaction() {
    // A second connection would run textEndEdit twice for one Return, and the second run, finding
    // the text already settled, would call resttext.
    if (actionSet_) return;
    actionSet_ = true;
    connect(label, &QLineEdit::returnPressed, this, [this] { textEndEdit(label); });
}

void QVHComboboxTableCellView::textEndEdit(QLineEdit* sender) {
    if (!sender) return;
    const QString text = sender->text();
    if (text == itemShowValue) {
        if (resttext) resttext(rowKey);
    } else {
        if (setcomboxvalue) setcomboxvalue(rowKey, text);
        if (isCategoryCell && updateSubcategory) updateSubcategory(rowKey, text);
    }
    itemShowValue = text;
}

void QVHComboboxTableCellView::textcommit() {
    // Does nothing until settextaction has been called.
    if (actionSet_) textEndEdit(label);
}

void QVHComboboxTableCellView::cancelOperation() {
    if (resttext) resttext(rowKey);
}

void QVHComboboxTableCellView::openWindow() {
    if (arrdatasource_.isEmpty()) return;
    // Closed with false, so the close callback of the cell that had the list open does not run.
    if (comBoboxWc->isShowInParentWindow) comBoboxWc->closeWindow(false);
    openItemsListWindow();
    comBoboxWc->selectItem(label->text());
}

void QVHComboboxTableCellView::openItemsListWindow() {
    // The list keeps these callbacks and may outlive the cell, so each one checks the pointer
    // first.
    QPointer<QVHComboboxTableCellView> self(this);
    comBoboxWc->openWindow(
        this, arrdatasource_, label->text(), isShowDeleteBtn,
        [self](const QVariantMap& item) {
            if (!self) return;
            // Kept before itemShowValue is overwritten: picking the same value again still calls
            // setcomboxvalue, but leaves the subcategory alone.
            const QString previous = self->itemShowValue;
            if (self->isShowDeleteBtn) {
                const QVariant value = item.value(QStringLiteral("value"));
                if (value.typeId() != QMetaType::QString) return;
                self->label->setText(value.toString());
                self->itemShowValue = value.toString();
                if (self->setcomboxvalue) self->setcomboxvalue(self->rowKey, value.toString());
                if (value.toString() != previous && self->isCategoryCell && self->updateSubcategory)
                    self->updateSubcategory(self->rowKey, value.toString());
            } else {
                const QVariant title = item.value(QStringLiteral("title"));
                if (title.typeId() != QMetaType::QString) return;
                if (self->setcomboxvalue) self->setcomboxvalue(self->rowKey, title.toString());
                if (title.toString() != previous && self->isCategoryCell && self->updateSubcategory)
                    self->updateSubcategory(self->rowKey, title.toString());
                self->label->setText(title.toString());
                self->itemShowValue = title.toString();
            }
        },
        [self] {
            if (!self) return;
            if (self->isKeyboardESC) {
                if (self->resttext) self->resttext(self->rowKey);
                // Cleared here so that the next close commits the text again instead of restoring
                // the initial value.
                self->isKeyboardESC = false;
                self->label->setText(self->itemInitialValue);
                self->itemShowValue = self->label->text();
                return;
            }
            // After a pick the text already equals itemShowValue, so this reports nothing a second
            // time.
            self->commitIfChanged();
        },
        [self](const QVariantMap& item) {
            if (self && self->deleteitemvalue) self->deleteitemvalue(item);
        });
    comBoboxWc->isMouseMove = true;
}

// May be called repeatedly. When "A" was edited to "B", the first call reports "B" and stores it,
// and a second call finds them equal and returns.
void QVHComboboxTableCellView::commitIfChanged() {
    const QString text = label->text();
    if (text == itemShowValue) return;
    if (setcomboxvalue) setcomboxvalue(rowKey, text);
    if (isCategoryCell && updateSubcategory) updateSubcategory(rowKey, text);
    itemShowValue = text;
}

void QVHComboboxTableCellView::returnValue(const QString& name, bool isupdateSubcategory) {
    if (setcomboxvalue) setcomboxvalue(rowKey, name);
    if (isupdateSubcategory && isCategoryCell && updateSubcategory) updateSubcategory(rowKey, name);
}

void QVHComboboxTableCellView::isEditWithCell(bool isEdit) {
    textField->setReadOnly(!isEdit);
    label->setReadOnly(!isEdit);
    dropDownBtn->setEnabled(isEdit);
    textField->setEnabled(isEdit);
}

QWidget* QVHComboboxTableCellView::modifyKeyViewChainAndGetLastControl() {
    return label;
}

void QVHComboboxTableCellView::controlTextDidEndEditing() {
    // Closing runs the close callback, which already commits the text; the commit at the end then
    // finds nothing new.
    if (isListShown()) comBoboxWc->closeWindow(true);
    if (isKeyboardESC) {
        label->setText(itemInitialValue);
        return;
    }
    commitIfChanged();
}

// Returning true keeps the key from the line edit. Down on a closed list opens it and still passes
// the key on.
bool QVHComboboxTableCellView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != label || event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool shown = isListShown();
    switch (key) {
    case Qt::Key_Up:
        if (shown) comBoboxWc->moveUp();
        return shown;
    case Qt::Key_Down:
        if (shown) {
            comBoboxWc->moveDown();
            return true;
        }
        openWindow();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // This picks the row but does not close the list. The key goes on to the line edit, whose
        // editingFinished signal then closes it.
        if (shown) comBoboxWc->SelectedItemByEnter();
        return false;
    case Qt::Key_Escape:
        if (shown) {
            // Set before closing, because closeWindow runs the close callback at once and that
            // reads the flag.
            isKeyboardESC = true;
            comBoboxWc->closeWindow(true);
            return true;
        }
        cancelOperation();
        return true;
    default:
        return false;
    }
}

} // namespace qv::dazu
