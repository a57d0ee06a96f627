#pragma once

// The scan error window and its continue-scan presentation: the head line and message of the
// error, the last scanned page (front, and back in the double layouts) with an enlarged view, the
// sheets scanned and pages saved, the instruction panel of the error, and the answers Continue,
// Finish, Stop, Retry, Skip the back side and Merge, each handed to the scan through the host. Main
// thread only.

#include "ErrorMessageSelection.h"
#include "ErrorWindowLogic.h"
#include "QVMonitorWndController.h"

#include <QImage>

#include <optional>

class QCheckBox;
class QStackedWidget;
class QScrollArea;

namespace qv::resident::scan {

// What the window asks of the scan session and its coordinator. Every answer has a harmless default.
class ErrorWindowHost {
public:
    virtual ~ErrorWindowHost() = default;
    virtual int hardwareType() const { return 0; }
    virtual int connectedDeviceType() const { return hardwareType(); }
    virtual bool wifiConnected() const { return false; }
    // The window type the coordinator records (1 error, 5 continue-scan, 0 closed).
    virtual void windowTypeChanged(int) {}
    virtual void continueScanWindowShown(bool) {}
    // What the window answers to whether a scan may go on (see continueAnswer), each time that
    // changes; `continueWindow` tells the continue-scan window from the error window.
    virtual void continueAnswerChanged(bool continueWindow, int answer) {
        (void)continueWindow, (void)answer;
    }
    virtual bool deviceConnected() const { return true; }
    virtual DisconnectInputs disconnection() const { return {}; }
    virtual void openReplacementError(int32_t, int64_t) {}
    // True once when text recognition is asked for and its language package is missing: the
    // coordinator has shown that error instead.
    virtual bool languagePackageErrorShown() { return false; }
    // True when the coordinator waits for image processing (or opens a pending image or
    // registration error) instead of going on.
    virtual bool waitsForImageProcess(int32_t) { return false; }
    virtual bool openedPendingImageOrDBError() { return false; }
    virtual void continueScan(bool afterError) { (void)afterError; }
    virtual void markSheetsContinued() {}
    virtual void endScan(int32_t code, bool needDelete) { (void)code, (void)needDelete; }
    virtual void saveRetry() {}
    virtual void skipBackFace() {}
    virtual void openFrontBackMerge() {}
    virtual void sendEndInfoToMonitor() {}
    virtual void reportNoSheetScanned() {}
    virtual void cancelWifiRead() {}
    virtual bool registrationRunning() const { return true; }
    virtual bool imageProcessRunning() const { return true; }
    virtual uint32_t sessionPageCount() const { return 0; }
    virtual void setSessionPageCount(uint32_t) {}
    virtual int scannedPaperCount() const { return 0; }
    virtual bool needSaveMultiFeed() const { return false; }
    virtual bool needOpenMultiFeedWindow() const { return true; }
    virtual void setNeedSaveMultiFeed(bool) {}
    virtual void setNeedOpenMultiFeedWindow(bool) {}
    virtual void setRPPTemporaryDisabled(bool) {}
    virtual bool rppTemporaryDisabled() const { return false; }
    virtual void sendMultiFeedInfo(int sheets, int pageIndex, bool keep) {
        (void)sheets, (void)pageIndex, (void)keep;
    }
    virtual QString tempSavePath() const { return {}; }
    virtual void openHelpPage(const QString&) {}
    virtual void sendMobileJobEnd() {}
    // The answers of a panel model's multi-feed boxes and the paper-protection box, to the scanner.
    virtual void notifyMultiFeedSetting(bool noWindow, bool save) { (void)noWindow, (void)save; }
    virtual void setDisablePaperProtect(bool) {}
    virtual bool panelSaveMultiFeed() const { return false; }
    virtual void clearPanelSaveMultiFeed() {}
    virtual void clearMultiFeedState() {}
    virtual bool cropWindowOpenedBefore() const { return false; }
    virtual std::optional<int> lastPaperMode() const { return 0; }
    // Half of a carrier sheet of a mobile model waits for its other half.
    virtual bool finchA3Half() const { return false; }
    virtual void finishFinchA3Half() {}
    // The coordinator's side of the force-merge notice: whether the model unites halves at a fixed
    // position, the scan settings' unite mode and the server's automatic-merge answer (the window
    // fills in the code, the model and its own state); and whether the user merged by hand.
    virtual ForceMergeInputs forceMergeInputs() const { return {}; }
    virtual bool manualMerge() const { return false; }
    // Reset to 0 as the window closes.
    virtual void setDoA3AutoMerge(int) {}
    virtual bool waitsForBackFace() const { return false; }
    virtual bool skipBackFaceOffered() const { return false; }
    virtual int continueScanSetting() const { return 0; }
    virtual int continueScanMode() const { return 0; }
    // Which half of a mobile model's A3 carrier sheet is done (1 the first, 2 the second; 0 none).
    virtual int scanFinishFlag() const { return 0; }
    // The common setting "Show Progress Window" is 1, and the visible area of the screen the
    // progress window opens on (empty: unknown).
    virtual bool showProgressWindow() const { return false; }
    virtual QRect progressWindowScreenArea() const { return {}; }
};

class QVErrorMessageWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    // Places the window: with more than one screen and the progress window shown, on the progress
    // window's screen; otherwise centred.
    void setWindowRect();
    struct Names {
        QString modelName;             // of the scanner in use
        QString disconnectedModelName; // of the disconnected scanner (code 54)
    };
    explicit QVErrorMessageWndController(QWidget* parent = nullptr, ErrorWindowHost* host = nullptr,
                                         int windowMode = kModeError);
    ~QVErrorMessageWndController() override;

    void setErrorWindowMembers(int32_t code, uint32_t allPages, int32_t sheets, int64_t secondary,
                               const QString& thumbnail, const QString& thumbnailBack);
    void setKeyInputs(const ErrorKeyInputs& in, const Names& names = {});
    int64_t openErrorWindow();
    int64_t openContinueScanWindow();
    int64_t closeWindow() override;
    // The scanner's button while the window is open.
    void continueScan();

    // Fills the texts for the error; 0.
    int onOpen(const ErrorKeyInputs& in, const Names& names = {});
    QString headLine() const;
    QString message() const;
    QString helpLinkKey() const { return m_keys.helpLinkKey; }
    bool troubleLinkVisible() const;
    const ErrorKeys& keys() const { return m_keys; }

    bool canContinueScan() const { return m_continueEnabled; }
    // 0 closed; 2 the continue-scan window open without a sheet; 3 the error window open, letting
    // the scan go on, without a sheet; 1 otherwise.
    int continueAnswer() const;
    bool bContinueScan();
    bool bImgErr() const { return isImageServerError(m_code); }
    bool bDBErr() const { return isRegistrationError(m_code); }
    bool bOCRErr() const { return isOcrError(m_code); }
    int32_t getErrorCode() const { return m_code; }
    // The pictures of the page the window shows (front, back).
    QString thumbnail(bool back) const { return back ? m_thumbBack : m_thumb; }
    int windowMode() const { return m_mode; }
    ViewMode viewMode() const { return m_viewMode; }
    bool isScanAllWhitePage(uint32_t pages, const QString& front, const QString& back) const;
    void sendMFInfoByAction(bool byAction) { m_sendMFInfoByAction = byAction; }
    bool allWhitePages() const { return m_allWhitePages; }
    void setAllWhitePages(bool on) { m_allWhitePages = on; }
    int forceMergeState() const { return m_forceMergeState; }
    void setForceMergeState(int s) { m_forceMergeState = s; }
    bool enlargedShown() const;

    // Button actions, as the layout sends them.
    void resumeAction();
    void saveAction();
    void stopAction();
    void saveRetryAction();
    void skipScanBackFace();
    void frontBackMergeAction();
    void helpAction();
    void escapeAction();
    void exchangeLastPage(bool back);
    // The scanner's own buttons: a confirmation sheet on the window takes the answer of its button
    // in that slot; without a sheet the scanner's cancel drops the pages and ends the scan.
    bool sheetAttached() const;
    void sheetAction(int slot);
    void cancelScanForFalcon();
    QVSheetWndController* sheet() const { return m_sheet; }
    QPushButton* buttonNamed(const char* name) const;
    QCheckBox* multiFeedSaveBox() const { return m_multiFeedSave; }

protected:
    bool loadLayout(const QString& name) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

public:
    // A dismissal from outside (the daemon's terminate signal) ends the scan keeping its pages.
    void reject() override;

private:
    // What both presentations set before their own texts.
    void prepareOpen(const QString& finishKey);
    void doStop();
    void onSheetAnswer(int slot);
    void reportContinueAnswer() { m_host->continueAnswerChanged(m_isContinueWindow, continueAnswer()); }
    void updateErrorInfoView();
    void drawLastScanned(bool back);
    void sendMFInfo(bool closing, bool byAction);
    void afterContinue();
    // The force-merge notice of the continue-scan window, when due, and the state it leaves.
    void showForceMergeNotice(bool due, int hardwareType, bool bothSides);
    bool showSheet(const QString& message, const uint32_t ids[3], int defaultSlot, int cancelSlot);
    int64_t failOpen(const char* message, int64_t code);
    int hw() const { return m_host ? m_host->hardwareType() : m_in.hardwareType; }

    ErrorWindowHost* m_host;
    ErrorWindowHost m_noHost;
    int m_mode;
    ViewMode m_viewMode = ViewMode::ContinueFinish;
    int32_t m_code = 0;
    int32_t m_sheets = -1;
    uint32_t m_allPages = 0;
    int64_t m_secondary = 0;
    QString m_thumb, m_thumbBack;
    ErrorKeyInputs m_in;
    Names m_names;
    bool m_inputsGiven = false;
    bool m_escEnabled = true;
    bool m_closed = false;
    bool m_continuePresentation = false;
    bool m_continueEnabled = false;
    bool m_isContinueWindow = false; // opened as the continue-scan window
    bool m_sendMFInfoByAction = true;
    int m_forceMergeState = 0;
    bool m_allWhitePages = false;
    ErrorKeys m_keys;
    QVSheetWndController* m_sheet;

    QLabel* m_head = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_trouble = nullptr;
    QLabel* m_panelMessage = nullptr;
    QLabel* m_forceMergeContent = nullptr;
    QLabel* m_sheetCount = nullptr;
    QLabel* m_thumbView[2] = {nullptr, nullptr};
    QLabel* m_prompt[2] = {nullptr, nullptr};
    QLabel* m_noImg[2] = {nullptr, nullptr};
    QLabel* m_side[2] = {nullptr, nullptr};
    QLabel* m_large = nullptr;
    QScrollArea* m_largeScroll = nullptr;
    QStackedWidget* m_content = nullptr;
    QLabel* m_instruction = nullptr;
    QCheckBox* m_multiFeedOpen = nullptr;
    QCheckBox* m_multiFeedSave = nullptr;
    QCheckBox* m_rppTemporary = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_skipBack = nullptr;
    QPushButton* m_merge = nullptr;
    QImage m_pages[2];
};

} // namespace qv::resident::scan
