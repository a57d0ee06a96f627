#pragma once

// The sheet the scan window shows while a social sign-in runs in the browser: a turning wait image,
// first "fetching the server information", then "continue in the browser" with Cancel. Cancel
// closes it and takes the scanner back to local mode. One shared sheet for the application.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace qv::dazu {
class QVGuruImageView;
}

namespace qv::profiles::scanwindow {

class QVWaitingForTokenController : public QDialog {
    Q_OBJECT
public:
    static QVWaitingForTokenController* shared();
    explicit QVWaitingForTokenController(QWidget* parent = nullptr);

    // Nothing without a parent window (logged) or while the sheet is up.
    void showWaitingSheetOnParent(QWidget* parent);
    // true: the browser page is open, Cancel shows; false: the server information is fetched.
    void setViewInfo(bool openURL);
    void closeWaitingSheet();
    void cancelButtonAction();

    // What Cancel does after the sheet has closed: the scan window's fall back to local mode.
    std::function<void()> backtoLocalMode;

    bool b_socialWaiting = false;
    QLabel* txtUsebroswer() const { return txtUsebroswer_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    qv::dazu::QVGuruImageView* imgViewGuru() const { return imgViewGuru_; }

protected:
    void reject() override;

private:
    qv::dazu::QVGuruImageView* imgViewGuru_ = nullptr;
    QLabel* txtUsebroswer_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace qv::profiles::scanwindow
