#pragma once

// The multi-feed review window: after the scanner fed two sheets together or marked sheets as
// scanned again, the sheets scanned so far as a strip of thumbnails, the last sheet enlarged, the
// choice to drop the multi-fed sheet or the repeated sheets, and Continue or Finish. The window
// edits the scan's sheet list and counters (MultiFeedReview) and reports through its host. Main
// thread only.

#include "MultiFeedReview.h"
#include "QVMonitorWndController.h"

#include "QVDispatch/NotificationCenter.h"

#include <QImage>

class QButtonGroup;
class QCheckBox;
class QScrollArea;
class QStackedWidget;

namespace qv::resident::scan {

// Posted by a page view on a click: the window that shows both pages swaps them.
inline constexpr char kExchangeLastPageNotification[] = "QV_EXCHANGE_LASTPAGEVIEW_NOTIFICATION";
// Failures of opening the window.
inline constexpr int64_t kMultiFeedHelpTextFailed = -108;
// The scan-cancel code of the review.
inline constexpr int32_t kMultiFeedCancelCode = 42;

// The last scanned page enlarged, fitted to the width of its scroll view; a click posts the
// exchange notification.
class QVLastPageView : public QWidget {
    Q_OBJECT
public:
    explicit QVLastPageView(QWidget* parent = nullptr);
    void setLastPage(const QString& path);     // an empty path is ignored
    void setLastPageBack(const QString& path); // likewise
    void displayFaceOrBack(int faceOrBack) { m_iFaceOrBack = faceOrBack; }
    int faceOrBack() const { return m_iFaceOrBack; }
    void setMouseEventAndDisplayRect(const QRect& rect);
    void setMouseEventAndDisplayRectInScrollView(QScrollArea* scroll);
    QRect displayRect() const { return m_rectMouseEventAndDisplayRect; }
    const QImage& picture(int faceOrBack) const {
        return faceOrBack == 1 ? m_imgLastPageBack : m_imgLastPage;
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QImage m_imgLastPage, m_imgLastPageBack;
    int m_iFaceOrBack = 0;
    QRect m_rectMouseEventAndDisplayRect;
    QRect m_rectDefaultRect;
    bool m_legacyScroller = true;
};

// The enlarged page of the review: grey around the page, the blank text for a missing side, and a
// veil with the delete mark while the sheet is marked for deletion.
class QVMultiFeedLargeImageView : public QVLastPageView {
    Q_OBJECT
public:
    using QVLastPageView::QVLastPageView;
    void drawDeleteIcon(bool on) { m_bDeleteIcon = on; }
    bool deleteIcon() const { return m_bDeleteIcon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bDeleteIcon = false;
};

class QVMultiFeedWndController;

// The strip of thumbnails, one slot per sheet shown, with page numbers, the marks of the multi-fed
// and repeated sheets and the deletion panel of the multi-fed sheet.
class QVMultiFeedImageListView : public QWidget {
    Q_OBJECT
public:
    // The geometry of one slot, as the window's template views give it.
    static constexpr int kSlotWidth = 150, kSlotHeight = 250;
    static QRect pageTemplate() { return {15, 30, 120, 160}; }
    static QRect deletePanelTemplate() { return {0, 30, 300, 160}; } // beside the multi-fed page
    static QRect keepRegion() { return {20, 20, 260, 50}; }          // inside the panel
    static QRect deleteRegion() { return {20, 90, 260, 50}; }

    explicit QVMultiFeedImageListView(QWidget* parent = nullptr);
    // Builds the thumbnails from the window's sheet list (the mark and the face return to 0).
    void setController(QVMultiFeedWndController* controller);
    void displayFaceOrBack(int faceOrBack);
    void setMultiDelete(bool on) { m_bMultiDelete = on; }
    bool multiDelete() const { return m_bMultiDelete; }
    bool multiFeedMode() const;
    int thumbnailCount() const { return int(m_arrImgList.size()); }
    int startDrawImage() const { return m_nStartDrawImage; }
    int singleOrDouble() const { return m_nSingleOrDouble; }
    int slotCount() const;
    // The numbers shown under the thumbnails (0 = the delete mark) and the denominator.
    StripNumbers numbers() const;
    // The first scroll of the strip, in points: x and width (0 = none).
    QRect firstScroll() const;
    // The deletion panel of the multi-fed thumbnail in strip coordinates (empty without one).
    QRect deleteBackground() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QVMultiFeedWndController* m_controller = nullptr;
    std::vector<MultiFeedSheet> m_arrImgList;
    int m_nFrontOrBack = 0;
    int m_nSingleOrDouble = 0;
    int m_nIMFRNoneCount = 0;
    int m_nStartDrawImage = 0;
    bool m_bMultiDelete = false;
};

// What the review asks of the scan and its coordinator. Every answer has a harmless default.
class MultiFeedWindowHost {
public:
    virtual ~MultiFeedWindowHost() = default;
    virtual bool isNeedOpenMultiFeedWindow() const { return true; }
    virtual void setNeedOpenMultiFeedWindow(bool) {}
    virtual void setMultiFeedNeedDeleteFile(int) {}
    // The setting "Multifeed Delete Scanned File" (1: drop the multi-fed sheet).
    virtual int multifeedDeleteScannedFile() const { return 0; }
    virtual void setMultifeedDeleteScannedFile(int) {}
    // The scanner is connected (the Continue button follows it).
    virtual bool isDeviceConnected() const { return true; }
    // The active scanner exists and is awake.
    virtual bool activeDeviceAwake() const { return true; }
    // An engine or server error waits to be shown instead of going on.
    virtual bool hasPendingImageOrDBError() const { return false; }
    virtual void checkAndOpenImageOrDBErrorWindow() {}
    virtual void setDeviceFedSheetCount(int) {}
    virtual void addScannedPaperCount() {}
    virtual void openErrorWindowWhenSleepOrPowerOff() {}
    virtual void continueScan() {}
    virtual void sendEndInfoToMonitor(bool) {}
    virtual void doWithScanCancel(bool needDelete, int32_t code) { (void)needDelete, (void)code; }
    // The coordinator closes the window (and reports a pending image-saving error).
    virtual void closeMultiFeedWindow() {}
    virtual void windowTypeChanged(int) {} // 9 open, 0 closed
    virtual void updateMonitorStatus() {}
    virtual void openHelpPage(const QString&) {}
};

class QVMultiFeedWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVMultiFeedWndController(MultiFeedWindowHost* host, QWidget* parent = nullptr);
    ~QVMultiFeedWndController() override;

    // Opens the review of the scan's sheets: 0, -50 when the layout cannot be built, -108 when the
    // help text cannot be made. Window type 9 is reported in every case.
    int64_t openWnd(int32_t status, MultiFeedScanState& sheets);
    int64_t closeWindow() override;
    // Save and the close box: whether the window may close.
    bool windowShouldClose();
    bool saveSheetImg(QVSheetWndController* sheet);

    void faceOrBackAction(int faceOrBack);
    void deleteAction(bool on);
    void helpAction();
    void helpTextAction();
    void saveAction();
    void continueScanAction();
    void closeWndAction();
    void needOpenWindowAction(int value);
    void setMultiPageDelete(bool on);
    void setNeedOpenMultiFeedWindow(bool on);
    void setMultiFeedOpenButtonEnable(bool on);
    void setFileNeedDelete(int32_t value);
    void setContinueBtnEnabled(bool);
    void exchangeLastPageNotification();
    void sheetWindowAction(QVSheetWndController* sheet, int button, uint32_t sheetId);

    // ---- state read by the strip and by tests
    MultiFeedScanState* sheets() const { return m_arrImageList; }
    bool repeatDelete() const { return m_bRepeatDelete; }
    int32_t fileNeedDelete() const { return m_iFileNeedDelete; }
    bool multiFeedMode() const { return m_multiFeedMode; }
    bool largePageShown() const;
    QVMultiFeedImageListView* strip() const { return m_viewImageList; }
    QVMultiFeedLargeImageView* largeImage() const { return m_viewImage2; }
    QVSheetWndController* sheet() const { return m_sheetWndController; }
    QPushButton* saveButton() const { return m_btnSave; }
    QPushButton* continueButton() const { return m_btnContinueScanning; }
    QCheckBox* deleteCheckBox() const { return m_btnCheckDelete; }
    QCheckBox* needOpenCheckBox(int page) const {
        return page == 0 ? m_chkNeedOpenWindow : m_chkNeedOpenWindow2;
    }
    QString messageText() const;
    QString detailText() const;

protected:
    bool loadLayout(const QString& name) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeThroughCoordinator();
    void stopObservingExchange();
    bool showSheet(uint32_t id, const QString& message, bool okOnly);
    void refreshLargePage();

    MultiFeedWindowHost* m_host;
    MultiFeedWindowHost m_noHost;
    int32_t m_iFileNeedDelete = 0;
    bool m_bRepeatDelete = false;
    bool m_multiFeedMode = false;
    MultiFeedScanState* m_arrImageList = nullptr;
    int32_t m_nStatus = 0;
    QVSheetWndController* m_sheetWndController = nullptr;
    qv::ObserverToken m_exchangeObserver = 0;

    QLabel* m_imgStop = nullptr;
    QLabel* m_txtMessage = nullptr;
    QLabel* m_txtDetailMessage = nullptr;
    QStackedWidget* m_viewBasicView = nullptr;
    QScrollArea* m_stripScroll = nullptr;
    QVMultiFeedImageListView* m_viewImageList = nullptr;
    QScrollArea* m_viewScrollView = nullptr;
    QVMultiFeedLargeImageView* m_viewImage2 = nullptr;
    QButtonGroup* m_btnFaceOrBack = nullptr;
    QButtonGroup* m_btnFaceOrBack2 = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnContinueScanning = nullptr;
    QPushButton* m_btnDelete2 = nullptr;   // the enlarged page's "delete" region
    QPushButton* m_btnUnDelete2 = nullptr; // and its "keep" region
    QCheckBox* m_btnCheckDelete = nullptr;
    QCheckBox* m_chkNeedOpenWindow = nullptr;
    QCheckBox* m_chkNeedOpenWindow2 = nullptr;
    QLabel* m_txtHelp = nullptr;
    QLabel* m_txtHelpInLargeView = nullptr;
};

} // namespace qv::resident::scan
