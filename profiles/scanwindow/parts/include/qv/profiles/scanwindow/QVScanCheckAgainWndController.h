#pragma once

// The check-again sheet: the scanner asks its user to admit this computer; the sheet tells the user
// to press the scanner's button, with a picture of it, and lets the user cancel the admission.
// Opened from the scan window, its Cancel posts "QVEndREDWndSheet", on which the scan window ends
// it; opened from the preferences, Cancel closes it through the preferences and posts
// "QVResetIPAddressWnd".

#include <QDialog>
#include <QVariant>

#include <functional>

class QLabel;
class QPushButton;

namespace qv::profiles::scanwindow {

class QVScanCheckAgainWndController : public QDialog {
    Q_OBJECT
public:
    explicit QVScanCheckAgainWndController(QWidget* parent = nullptr);

    // [device type (integer), scanner name (string), opened from the preferences (Bool)]; anything
    // else leaves the sheet as it was.
    void prepareShowWindow(const QVariant& param);
    // Tells the daemon that the admission is cancelled, then ends the sheet as its opener wants.
    void cancelAction();
    void doThemeChange();

    // How the preferences close the sheet (their window action); set by the preferences window.
    std::function<void()> closeFromPreferences;

    bool bFromPre = false;
    QLabel* txtCheckLabel() const { return txtCheckLabel_; }
    QLabel* imageScanner() const { return imageScanner_; }
    QPushButton* btnCancel() const { return btnCancel_; }

protected:
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* txtCheckLabel_ = nullptr;
    QLabel* imageScanner_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    bool cancelling_ = false;
};

} // namespace qv::profiles::scanwindow
