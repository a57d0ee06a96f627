#pragma once

// The notice after a scan whose pages could not be cropped to the document: the application icon,
// the notice, a help button and a box that turns the notice off for later scans. Main thread only.

#include "QVMonitorWndController.h"

class QCheckBox;

namespace qv::resident::scan {

inline constexpr int64_t kWindowPictureMissing = -4960;

// What the notice asks of the scan session. The daemon opens no such notice: the pages are cropped
// by the image server, whose page reports carry no crop result, so no scan of the daemon learns that
// a crop failed. Nothing in the daemon implements this host; its answers are those of a notice
// opened without a scan (the notice's tests give their own).
class CropMessageHost {
public:
    virtual ~CropMessageHost() = default;
    // The box was on at OK: the session's crop report is turned off.
    virtual void turnCropReportOff() {}
    // The window closed: the coordinator stores the setting and ends the scan's bookkeeping.
    virtual void cropMsgWindowCloseCallBack() {}
    virtual void openHelpPage(const QString&) {}
};

class QVCropMessageWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVCropMessageWndController(CropMessageHost* host, QWidget* parent = nullptr);
    // 0, or the failure: -4960 without the icon, 0xF0000001 without the notice, or that of open.
    int64_t openWindow();
    // 0, or -50 when the notice has no text.
    int onOpen();
    // 0, or 0xF0000001 when the window was never built (the coordinator then hears nothing).
    int64_t closeWindow() override;
    void okAction();
    void helpAction();
    QCheckBox* checkBox() const { return m_check; }
    QString messageText() const;

protected:
    bool loadLayout(const QString& name) override;
    // Escape and the close box close the notice as OK does, leaving the box's setting alone.
    void reject() override;

private:
    CropMessageHost* m_host;
    CropMessageHost m_noHost;
    QCheckBox* m_check = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_icon = nullptr;
    bool m_closing = false;
};

} // namespace qv::resident::scan
