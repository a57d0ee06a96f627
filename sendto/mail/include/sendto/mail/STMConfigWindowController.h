#pragma once

// The mail settings window: the attachment size above which the mail window asks first (1 to 10 MB,
// typed or stepped) and whether the mail window is shown before sending. Closing it reports OK (1) or
// Cancel (2) to the host through STOHandleCloseSetting, once, however it closes.

#include "sendto/mail/STMPlistInfo.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace qv::sendto::mail {

class STMConfigWindowController : public QDialog {
public:
    // `saveAtOpen`: the settings file is written at once with the values read or reset (the
    // organizer's window, so that the file exists whatever the user does).
    explicit STMConfigWindowController(QWidget* parent = nullptr, bool saveAtOpen = false);

    int closeMode() const { return closeMode_; }
    int acceptedNumber() const { return accepted_; }
    QLineEdit* sizeField() const { return field_; }
    QCheckBox* previewCheckBox() const { return preview_; }

    void okCWndAction();
    void cancelCWndAction();
    void filesizeStepperAction(int step);

    // The window is asked to close: reports once.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void textDidChange(const QString& text);
    void setNumber(int value);

    std::unique_ptr<STMPlistInfo> info_;
    QLineEdit* field_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QCheckBox* preview_ = nullptr;
    int closeMode_ = 2;
    int accepted_ = 1;
    bool reported_ = false;
};

} // namespace qv::sendto::mail

// The organizer's entry: opens the mail settings window in organizer mode (launch mode 3) and hands
// the window back (the caller owns it); 0, or all bits set when no window could be made.
extern "C" __attribute__((visibility("default"))) unsigned runConfigSettingWndForOrganizer(void** controller);
