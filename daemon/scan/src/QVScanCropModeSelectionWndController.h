#pragma once

// The choice of page handling after a scan whose profile leaves it to the user: the scanned pages
// as thumbnails and two ways to cut them, multi-crop (several documents on one page) or book
// correction (a spread corrected and split). Correct opens the correction program for the chosen
// mode, Finish goes on with it directly, and closing asks whether the scan is kept. The window only
// records the mode and starts the next steps, through its host. Main thread only.

#include "QVMonitorWndController.h"

#include <QVariantMap>

#include <functional>

class QListWidget;
class QListWidgetItem;

namespace qv::resident::scan {

class QVErrorMessageHelpTextField;
class QVErrorMessageWndTitleView;

inline constexpr int kCropModeMultiCrop = 0, kCropModeBook = 1;
// The session's result when the correction program cannot be started.
inline constexpr uint32_t kImgConfirmLaunchFailed = 0xB001FFFFu;

// The window's frame from the stored geometry (-1 = absent): at least the minimum size, and a
// negative x or y keeps the current one.
QRect cropModeWindowFrame(int width, int height, int x, int y, const QSize& minimum, const QRect& current);

// What the window asks of the scan session and the coordinator.
class CropModeSelectionHost {
public:
    virtual ~CropModeSelectionHost() = default;
    // The pages of a mode (file paths) and its page count.
    virtual QStringList pagesOfMode(int mode) const {
        (void)mode;
        return {};
    }
    virtual int pageCountOfMode(int mode) const {
        (void)mode;
        return 0;
    }
    virtual int scannedSheetCount() const { return 0; }
    // The profile's "EScanMode" for its document type (1: the correction program is not offered).
    virtual int eScanMode() const { return 0; }
    // The coordinator's crop-information plists.
    virtual QStringList cropInfoPlists() const { return {}; }
    virtual void setCropModeForQVCrop(int mode) { (void)mode; }
    virtual void setPlistByModeForCrop(int value) { (void)value; }
    // Starts the correction program with the plists ("1" multi-crop, "2" book): false when it cannot.
    virtual bool launchImgConfirm(const QStringList& plists, const QString& confirmType) {
        (void)plists, (void)confirmType;
        return false;
    }
    virtual void setLastResult(uint32_t code) { (void)code; }
    // A result that may be negative (a combine failure kept as reported).
    virtual void setLastResultCode(int64_t code) { setLastResult(uint32_t(code)); }
    // The session's error path (the internal "OcurError").
    virtual void postOcurError() {}
    // The steps after Finish or the keep answer, run off the main thread.
    virtual void launchOCRProcessAfterImgConfirm() {}
    // Runs those steps off the main thread (on the global thread pool unless the host keeps a
    // thread of its own for them).
    virtual void runOffMainThread(std::function<void()> steps);
    virtual void sendCropInfoToQvhImgMonitor() {}
    virtual void sendEndInfoToMonitor(bool cancelled) { (void)cancelled; }
    virtual void doWithScanCancel(bool needDelete, int32_t code) { (void)needDelete, (void)code; }
    virtual void windowTypeChanged(int) {} // 0 when the window closes
    virtual void openHelpPage(const QString&) {}
    // The main configuration's values for the window's geometry (-1 when absent).
    virtual int mainConfigValue(const QString& key) const {
        (void)key;
        return -1;
    }
    virtual void setMainConfigValue(const QString& key, int value) { (void)key, (void)value; }
};

// One of the two choices: its picture, its caption, selected and focus states.
class QVScanCropModeSelectItemView : public QWidget {
    Q_OBJECT
public:
    explicit QVScanCropModeSelectItemView(QWidget* parent = nullptr);
    // "PaperType" (caption), "PaperTypeIcon" (picture name), "CropMode" (mode as a string).
    void setViewInfo(const QVariantMap& info);
    QVariantMap viewInfo() const { return m_dictInfo; }
    void setViewSelected(bool selected);
    bool isSelected() const { return m_bSelected; }
    bool isKeyWindow() const { return m_bKeyView; }
    void setKeyWindow(bool on);
    int cropMode() const { return m_dictInfo.value(QStringLiteral("CropMode")).toString().toInt(); }
    QString caption() const { return m_dictInfo.value(QStringLiteral("PaperType")).toString(); }

signals:
    void clicked(QVScanCropModeSelectItemView* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QSize sizeHint() const override { return {220, 56}; }

private:
    QVariantMap m_dictInfo;
    bool m_bSelected = false;
    bool m_bKeyView = false;
};

class QVScanCropModeSelectionWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVScanCropModeSelectionWndController(CropModeSelectionHost* host, QWidget* parent = nullptr);
    ~QVScanCropModeSelectionWndController() override;

    int64_t openWndNibFile() { return openLayout(); }
    // Fills and shows the window: 0, or the failure of building it.
    int64_t openWnd();
    void updatePreviewImages();
    int readConfig() override;
    int saveConfig() override;
    void okAction();
    void finishAction();
    void helpAction();
    void escBtnClickedAction();
    // The close box: always asks (or shows the failure); never closes by itself.
    bool windowShouldClose();
    void sheetWindowAction(QVSheetWndController* sheet, int button, uint32_t sheetId);
    void closeWindowNow();
    int64_t closeWindow() override;
    void setCropMode(int mode);
    int cropMode() const { return m_nCropMode; }
    int tmpCropMode() const { return m_nTmpCropMode; }
    bool isSameCropModeSelected() const { return m_nCropMode == m_nTmpCropMode; }
    void updateLayoutByCropMode();
    void rebuildNextKeyViewConnection();
    void removeFrameOfSubviews();
    void selectScannedImage(int index);

    // ---- state read by tests
    QVScanCropModeSelectItemView* item(int mode) const {
        return mode == kCropModeBook ? m_CropSelectItemCurveMend : m_CropSelectItemMultiCrop;
    }
    QListWidget* thumbnails() const { return m_qvWndScrollerView; }
    QPushButton* okButton() const { return m_btnOk; }
    QPushButton* finishButton() const { return m_btnFinish; }
    QVSheetWndController* sheet() const { return m_pSheetWndCtl; }
    QString pageCountText() const;
    QString sheetCountText() const;
    QString methodText() const;
    // The focus loop as the Tab key walks it, from the first responder.
    QList<QWidget*> keyViewLoop() const { return m_keyLoop; }
    int previewReloads() const { return m_previewReloads; }

protected:
    bool loadLayout(const QString& name) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void itemClicked(QVScanCropModeSelectItemView* item);
    void runAfterSelection(bool endScanNormally);

    CropModeSelectionHost* m_host;
    CropModeSelectionHost m_noHost;
    QVErrorMessageWndTitleView* m_errorMsgTitleView = nullptr;
    QListWidget* m_qvWndScrollerView = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnFinish = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QLabel* m_txtPagesCount = nullptr;
    QLabel* m_txtSheetsCount = nullptr;
    QLabel* m_txtCropModeMsg = nullptr;
    QLabel* m_txtDoCropDetail = nullptr;
    QLabel* m_imgCropMode = nullptr;
    QVErrorMessageHelpTextField* m_txtTroubleHelp = nullptr;
    QVScanCropModeSelectItemView* m_CropSelectItemMultiCrop = nullptr;
    QVScanCropModeSelectItemView* m_CropSelectItemCurveMend = nullptr;
    QVSheetWndController* m_pSheetWndCtl = nullptr;
    int m_nCropMode = kCropModeMultiCrop;
    int m_nTmpCropMode = kCropModeMultiCrop;
    QList<QWidget*> m_keyLoop;
    int m_previewReloads = 0;
    bool m_closing = false;
};

} // namespace qv::resident::scan
