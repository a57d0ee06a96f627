#pragma once

// The organizer's print settings window, opened through runSTPConfigForOrgainzer.

#include <QDialog>

#include <memory>

class QCheckBox;

namespace qv::sendto::print {

class STPPlistInfo;

class STPPrintConfigWndForOrganizerController : public QDialog {
public:
    explicit STPPrintConfigWndForOrganizerController(QWidget* parent = nullptr);
    ~STPPrintConfigWndForOrganizerController() override;

    void configOkButtonAction();
    void configCancelButtonAction();
    int closeMode() const { return closeMode_; }
    QCheckBox* keepFilesCheckBox() const { return keep_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(int code);
    std::unique_ptr<STPPlistInfo> info_;
    QCheckBox* keep_ = nullptr;
    int closeMode_ = 0;
};

} // namespace qv::sendto::print

// Opens the print settings window in organizer mode (launch mode 3) and hands the window back (the
// caller owns it); 0, or all bits set when no window could be made.
extern "C" __attribute__((visibility("default"))) unsigned runSTPConfigForOrgainzer(void** controller);
