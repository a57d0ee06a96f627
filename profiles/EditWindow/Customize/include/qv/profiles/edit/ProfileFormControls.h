#pragma once

// Small controls both profile windows share: form controls that scroll themselves into view when
// they take the keyboard focus, the cover that swallows every click, key and wheel turn over a
// region, and the holder of the two windows' action creators.

#include "qv/profiles/edit/AddEditActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <optional>

namespace qv::profiles {

// Scrolls the scroll area `control` sits in so that the control is visible.
void scrollControlToVisible(QWidget* control);

class QVTextfieldForProfile : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class QVPopupButtonForProfile : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

class QVCheckButtonForProfile : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A translucent cover with a line of text at 70 % of its height; the controls under it get nothing.
class DisableCoverView : public QWidget {
    Q_OBJECT
public:
    explicit DisableCoverView(QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    std::optional<QString> textInfo;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* label_;
};

// The creators through which controls of both windows change the profile being edited.
class AddEditBaseAction {
public:
    static const AddProfileActionCreator& addActionCreator();
    static const EditProfileActionCreator& editActionCreator();
    // The edit window's for EditProfile, the add window's for any other window.
    static const AddEditActionCreator& creatorFor(QVProfileWndID id);
};

} // namespace qv::profiles
