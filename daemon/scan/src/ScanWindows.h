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

namespace qv::resident {
class QVMonitorConfig;
}

namespace qv::resident::scan {

class QVScanWindowScrollerViewGannet;

// A scan window with a preview grid: numeric-pad keys that are not one character are swallowed,
// and the arrow keys move the grid's selection before the window handles them as usual.
class QVScanWindow : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVScanWindow(QWidget* parent = nullptr, const QString& layoutName = {});
    QVScanWindowScrollerViewGannet* m_viewScrollView = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The scan progress window: Cancel, Pause (timed scans) and the close box, each leaving its stop
// flag for the timed scan, and a page counter.
class QVScanWndControllerBracken : public QVScanWindow {
    Q_OBJECT
public:
    using StopHandler = std::function<void(StopAction action, int stopFlag)>;
    QVScanWndControllerBracken(bool timedScan, StopHandler onStop, QWidget* parent = nullptr);
    void setPageCount(int pages);
    QString pageText() const;
    // Whether the window goes on screen when it opens for a scan (a hidden one still counts the pages
    // and takes the stop requests).
    void setShowScanWnd(bool show) { m_showScanWnd = show; }
    bool showScanWnd() const { return m_showScanWnd; }
    // Opens the window for a scan, on screen when the show flag is set: 0.
    int64_t openWindow();
    int64_t closeWindow() override;
    // true disables Cancel and Pause (a stop is on its way), false enables them.
    void setScanWindowScanCancelStatus(bool disabled);
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* pauseButton() const { return m_pause; }
    // Lays the window out for a scan on a scanner of this type: its captions and Pause.
    void layoutForScan(int hardwareType);
    // The scan's status notices: only "ScanPaperOver" (the last sheet has left the scanner) changes
    // the window.
    void updateStatus(const QString& status, const PaperOverInputs& in);
    // The countdown of a timed scan: below 1 the scanning text shows instead.
    void showSeconds(int seconds);
    // A countdown tick: the countdown tile and the seconds text.
    void drawCountdownAnimation(double remaining);
    // The preview tile of a timed scan's countdown of n seconds (a scanning tile below 1), and of
    // the overhead scanner's wait; each replaces the last tile.
    void createAndSetNewScanPreviewForCountdown(int seconds);
    void createAndSetNewScanPreviewForClass1();
    // Whether the scan uses long pages (the scanning tile's frames).
    void setLongPage(bool on) { m_longPage = on; }
    // Escape stops nothing: its button is only enabled and disabled.
    void reject() override {}
    QVScanWindowScrollerViewGannet* previewGrid() const { return m_viewScanWindowScrollerView; }
    QPushButton* escapeButton() const { return m_btnESCButton; }
    QString secondsText() const;
    bool secondsShown() const;
    bool scanningTextShown() const;
    // Keeps the window's place in the main configuration (the continue page opens there).
    int saveConfig() override;
    void setMainConfig(QVMonitorConfig* config) { m_config = config; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void stop(StopAction action);
    bool m_timed;
    bool m_longPage = false;
    bool m_showScanWnd = true;
    int m_hardwareType = 0;
    StopHandler m_onStop;
    QVMonitorConfig* m_config = nullptr;
    QLabel* m_title;
    QLabel* m_scanning;
    QLabel* m_seconds;
    QLabel* m_pages;
    QPushButton* m_cancel;
    QPushButton* m_pause;
    QPushButton* m_btnESCButton;
    QVScanWindowScrollerViewGannet* m_viewScanWindowScrollerView;
};

} // namespace qv::resident::scan
