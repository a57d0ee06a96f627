#pragma once

// The value cell for fields that take their value from a list (vendor, categories, currency,
// payment and card fields): an editable text and a drop-down button; the list is the shared item
// list. The cell never talks to the store: it hands committed values, deleted list items and
// requests to restore its text to callbacks its pane sets.
//
// Fixed items (isShowDeleteBtn false) show their "title" and a button only when there are items;
// user items show their "value" with a delete button, open as soon as the user types and are
// filtered while typing.

#include "dazu/meta/QVHDeleteItemComBoboxWc.h"
#include "dazu/meta/QVHMetaInfoStack.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVariantList>
#include <QWidget>

#include <functional>

namespace qv::dazu {

class QVHComboboxTableCellView : public QWidget, public KeyViewChainModifierDelegate {
    Q_OBJECT
public:
    // A clearable cell's field shows the clear button while it may be edited (the title).
    explicit QVHComboboxTableCellView(QWidget* parent = nullptr, bool clearable = false);

    QVHDeleteItemComBoboxWc* comBoboxWc = &QVHDeleteItemComBoboxWc::share();
    QLineEdit* label = nullptr;
    QLineEdit* textField = nullptr; // the same field as label
    QToolButton* dropDownBtn = nullptr;
    // The space between the label's trailing edge and the cell's.
    int labelRigthtSpace = 19;
    // The row the cell edits; every callback names it.
    QString rowKey;
    QString itemInitialValue;
    QString itemShowValue;
    std::function<void(const QString& rowKey, const QString& value)> setcomboxvalue;
    std::function<void(const QString& rowKey, const QString& value)> updateSubcategory;
    std::function<void(const QVariantMap&)> deleteitemvalue;
    std::function<void(const QString& rowKey)> resttext;
    bool isCategoryCell = false;
    bool isShowDeleteBtn = false;
    bool isKeyboardESC = false;

    const QVariantList& arrdatasource() const { return arrdatasource_; }
    void setArrdatasource(const QVariantList& items);

    void settextaction();
    void textEndEdit(QLineEdit* sender);
    void textcommit();
    void cancelOperation();
    void openWindow();
    void openItemsListWindow();
    void returnValue(const QString& name, bool isupdateSubcategory);
    void isEditWithCell(bool isEdit);
    QWidget* modifyKeyViewChainAndGetLastControl() override;
    void controlTextDidEndEditing();
    // The list is open for this cell.
    bool isListShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commitIfChanged();
    QVariantList arrdatasource_;
    bool actionSet_ = false;
};

} // namespace qv::dazu
