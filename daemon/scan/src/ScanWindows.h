#pragma once

// The scan windows that the run opens: the error and continue-scan window, the crop message and
// merge windows, and the scan progress window. Their choices come from ErrorMessageSelection and
// ScanWindowLogic; the widgets only show them. Main thread only.

#include "QVCropMessageWndController.h"
#include "QVErrorMessageWndController.h"
#include "QVFrontBackMergeWndController.h"
#include "QVMonitorWndController.h"
#include "ScanWindowLogic.h"

#include <functional>

class QLabel;
class QPushButton;

namespace qv::resident::scan {

// The scan progress window: Cancel, Pause (timed scans) and the close box, each leaving its stop
// flag for the timed scan, and a page counter.
class QVScanProgressWnd : public QVMonitorWndController {
    Q_OBJECT
public:
    using StopHandler = std::function<void(StopAction action, int stopFlag)>;
    QVScanProgressWnd(bool timedScan, StopHandler onStop, QWidget* parent = nullptr);
    void setPageCount(int pages);
    QString pageText() const;
    // Shows the window for a scan: 0.
    int64_t openWindow();
    int64_t closeWindow() override;
    // true disables Cancel and Pause (a stop is on its way), false enables them.
    void setScanWindowScanCancelStatus(bool disabled);
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* pauseButton() const { return m_pause; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void stop(StopAction action);
    bool m_timed;
    StopHandler m_onStop;
    QLabel* m_pages;
    QPushButton* m_cancel;
    QPushButton* m_pause;
};

} // namespace qv::resident::scan
