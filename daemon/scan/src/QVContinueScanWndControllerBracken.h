#pragma once

// The continue page of the scan window: after a batch of sheets it tells the user how to go on,
// shows the last scanned page (enlarged on a click), and turns the choice into a continue, finish or
// cancel of the scan through its host. Main thread only.

#include "ContinuePageLogic.h"
#include "QVMonitorWndController.h"
#include "ScanPreviewTile.h"

#include "QVDispatch/NotificationCenter.h"

#include <QVariantMap>

class QScrollArea;
class QStackedWidget;

namespace qv::resident::scan {

class QVLastPageView;

// The scan-cancel code of the continue page.
inline constexpr int32_t kContinuePageCancelCode = 39;

// What the page asks of the scan session, the coordinator and the scan window. No window of the
// daemon opens this page: each pause of a scan opens the error and continue window, which asks the
// user the same question, and a second window for the same pause would ask it twice. So nothing in
// the daemon implements this host, and its answers below are those of a page opened without a scan
// (the page's tests give their own).
class ContinuePageHost {
public:
    virtual ~ContinuePageHost() = default;
    virtual int scanFinishFlag() const { return 0; }
    virtual int deviceListType() const { return 0; }
    virtual QString modelName() const { return {}; }
    virtual bool isTimerScan() const { return false; }
    virtual bool isFinchA3Half() const { return false; }
    virtual bool cameraDetect() const { return false; }
    virtual bool wifiConnected() const { return false; } // connect status 2
    // The scan window is shown (its Pause takes the continue while it is).
    virtual bool scanWindowShown() const { return false; }
    virtual void pauseTimerScanAction() {}
    virtual void setScanWindowScanCancelStatus(bool) {}
    virtual void setScanWindowStatus(int) {}
    virtual void setScanControllerContinueScanWindow(bool) {}
    virtual void windowTypeChanged(int) {} // 7 while a carrier sheet's half waits, 0 closed
    virtual void bringApplicationToFront() {}
    // True when a pending engine or server error opened its window instead of going on.
    virtual bool checkAndOpenImageOrDBErrorWindow() { return false; }
    virtual void setSheetIMGStatusWhenContinueScan() {}
    virtual void endMonitorStatus() {}
    virtual bool activeDeviceExists() const { return true; }
    virtual bool activeDeviceConnected() const { return true; }
    virtual void openErrorWindowWhenSleepOrPowerOff() {}
    virtual void continueScan() {}
    virtual void cancelReadForRobinWifi() {}
    virtual void sendEndInfoToMonitor(bool) {}
    virtual void doWithScanCancel(bool needDelete, int32_t code) { (void)needDelete, (void)code; }
    virtual void setQuvindraWindowEnable(int, bool) {}
    virtual void scanWindowSaveConfig() {}
    virtual void sentJobEndCommandForFinch() {}
    virtual void openHelpPage(const QString&) {}
    // The remembered place of the scan windows ("Status window left" and "top"); false when the
    // configuration cannot be opened.
    virtual bool statusWindowPosition(int* x, int* y) const {
        (void)x, (void)y;
        return false;
    }
};

class QVContinueScanWndControllerBracken : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVContinueScanWndControllerBracken(ContinuePageHost* host, QWidget* parent = nullptr);
    ~QVContinueScanWndControllerBracken() override;

    void setErrorWindowMembers(int32_t errorCode, uint32_t allPages, int32_t sheets, int64_t unknownCode,
                               const QString& thumbnail);
    void setScanningSettings(const QVariantMap& settings) { m_ScanningSettings = settings; }
    void setHardwareType(int hardwareType) { m_hardwareType = hardwareType; }
    // Lays the page out for the batch and shows it: 0, or the failure of building it.
    int64_t openContinueScanWindow();
    int readConfig() override;
    void continueScan();
    void updateLayout(bool finished);
    void updateLayoutForDeviceChange();
    void drawLastScanned();
    int64_t closeWindow() override;
    // The close box and Escape: asks whether the pages are kept.
    bool windowShouldClose();
    void exchangeLastPageNotification();
    void resumeAction();
    void stopAction();
    void cancelAction();
    void helpAction();
    void sheetWindowAction(QVSheetWndController* sheet, int button, uint32_t sheetId);

    // ---- state read by tests
    QString title() const;
    QString message() const;
    int continueScanWndMode() const { return m_iContinueScanWndMode; }
    bool closedByPage() const { return m_bClosed; }
    bool escapeEnabled() const { return m_bESCEnabled; }
    bool largePageShown() const;
    bool noImageShown() const;
    QPushButton* continueButton() const { return m_btnContinue; }
    QPushButton* finishButton() const { return m_btnFinish; }
    QPushButton* stopButton() const { return m_btnStop; }
    QPushButton* helpButton() const { return m_btnHelp; }
    QWidget* firstResponder() const { return m_first; }
    QVSheetWndController* sheet() const { return m_sheet; }
    QString pageCountText() const;
    QString sheetCountText() const;
    QVContinueScanInfoView* infoView() const { return m_viewSingleDeviceDetailInfoView; }

protected:
    bool loadLayout(const QString& name) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString modelText(const char* key) const;
    void setFirstResponder(QWidget* w);

    ContinuePageHost* m_host;
    ContinuePageHost m_noHost;
    int32_t m_lErrorCode = 0;
    int32_t m_siScanCnt = -1;
    uint32_t m_u32AllPages = 0;
    int64_t m_uiUnkErr = 0;
    bool m_bClosed = false;
    bool m_bESCEnabled = true;
    int32_t m_iContinueScanWndMode = 0;
    int m_hardwareType = 0;
    QString m_strContinueMsg, m_strContinueBtnTitle;
    QVariantMap m_ScanningSettings;
    QString m_urlThumbNai;
    qv::ObserverToken m_exchangeObserver = 0;
    QVSheetWndController* m_sheet = nullptr;
    QWidget* m_first = nullptr;

    QLabel* m_viewContinueWndTitle = nullptr;
    QLabel* m_txtContinueMsg = nullptr;
    QLabel* m_txtFinishTitle = nullptr;
    QLabel* m_txtFinishMsg = nullptr;
    QLabel* m_txtPageCount = nullptr;
    QLabel* m_txtSheetCount = nullptr;
    QLabel* m_viewLastScan = nullptr;
    QLabel* m_txtNoImg = nullptr;
    QLabel* m_txtEnlargePrompt = nullptr;
    QWidget* m_viewContinueScanInfoBaseView = nullptr;
    QVContinueScanInfoView* m_viewSingleDeviceDetailInfoView = nullptr;
    QStackedWidget* m_viewBasicView = nullptr;
    QScrollArea* m_viewScrollView = nullptr;
    QVLastPageView* m_viewImage = nullptr;
    QPushButton* m_btnContinue = nullptr;
    QPushButton* m_btnFinish = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QPushButton* m_btnFirstResponder = nullptr;
};

} // namespace qv::resident::scan
