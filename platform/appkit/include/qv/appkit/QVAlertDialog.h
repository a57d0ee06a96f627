#pragma once

// The suite's alert window: an icon by style, the message in bold with the secondary text below, an
// optional accessory view, the buttons in a row with the first one rightmost (Return presses the
// default one, Escape the Cancel one) and an optional Help button on the left. Help and buttons
// marked keep-open run their action and leave the alert open; any other button ends it with its index
// (0 for the first), which finished() carries.

#include "qv/appkit/AppKit.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace qv::appkit {

class QV_APPKIT_EXPORT QVAlertDialog : public QDialog {
    Q_OBJECT
public:
    explicit QVAlertDialog(const Alert& alert, QWidget* parent = nullptr);
    ~QVAlertDialog() override;

    // The pressed button's index, -1 while none was pressed (Escape without a Cancel button).
    int pressedButton() const { return pressed_; }
    QPushButton* button(int index) const;
    QPushButton* helpButton() const { return help_; }
    QLabel* messageLabel() const { return message_; }
    QLabel* informativeLabel() const { return informative_; }
    QWidget* accessory() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(int index);
    Alert alert_;
    QList<QPushButton*> buttons_;
    QPushButton* help_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* informative_ = nullptr;
    int pressed_ = -1;
};

} // namespace qv::appkit
