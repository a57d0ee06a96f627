#pragma once

// A single-choice group of check buttons, like radio buttons drawn as check boxes. A click or an
// arrow key turns exactly one button on and all others off and sends that button's action; the
// choice happens on the press. Keyboard focus enters the group on its selected button, and Tab
// from a button of the group goes on to nextView.

#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qv::dazu {

class QVCheckButtonGroupBase;

class QVCheckButton : public QCheckBox {
    Q_OBJECT
public:
    explicit QVCheckButton(QWidget* parent = nullptr);
    explicit QVCheckButton(const QString& text, QWidget* parent = nullptr);

    // The group (not owned); a button without delegate ignores clicks and arrow keys.
    QVKeyBtnDelegate* delegate = nullptr;
    // Sent with this button when the group turns it on (or again at the end of an arrow move).
    std::function<void(QVCheckButton*)> action;

    bool isOn() const { return checkState() == Qt::Checked; }
    void setOn(bool on) { setCheckState(on ? Qt::Checked : Qt::Unchecked); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

class QVCheckButtonGroupBase : public QWidget, public QVKeyBtnDelegate {
    Q_OBJECT
public:
    enum class ToMask { next = 0, pre = 1, up = 2, down = 3 };

    explicit QVCheckButtonGroupBase(QWidget* parent = nullptr);
    ~QVCheckButtonGroupBase() override;

    // The buttons of the group that still exist, in order.
    std::vector<QVCheckButton*> arrCheckBtns() const;
    // Every button gets the group as its delegate.
    void setArrCheckBtns(const std::vector<QVCheckButton*>& buttons);
    int lineCount() const { return lineCount_; }
    // Buttons per row for up and down; 0 or less counts as 1.
    void setLineCount(int count) { lineCount_ = count; }
    QPointer<QWidget> nextView;

    // The first button that is on; null when none is.
    QVCheckButton* selectCheckBtn() const;
    // One of the buttons has the keyboard focus.
    bool isFirstResponder() const;
    // Hands the focus to the selected button.
    bool becomeFirstResponder();

    bool respondsTo(Method method) const override;
    void clickBtn(QWidget* sender) override;
    void nextBtn(QWidget* sender) override;
    void preBtn(QWidget* sender) override;
    void upBtn(QWidget* sender) override;
    void downBtn(QWidget* sender) override;

    // Moves the focus out of the group from one of its buttons; false when there is nowhere to go.
    bool leaveGroup(bool forward);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QVCheckButton* toNextCheckBtn(QVCheckButton* button, ToMask toMask) const;
    void move(QWidget* sender, ToMask toMask);
    void turnOn(QVCheckButton* button);
    bool contains(const QWidget* w) const;
    std::vector<QPointer<QVCheckButton>> buttons_;
    int lineCount_ = 1;
};

} // namespace qv::dazu
