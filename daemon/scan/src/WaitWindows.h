#pragma once

// The windows that show work done elsewhere: the progress status of a scan with its thumbnail
// rotation (kept for the whole process, so that it outlives a replaced window), the text of the
// cloud recognition's progress, and the indicator and retry question of a hand-over to the home
// application. Main thread only.

#include "QVMonitorWndController.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace qv::resident::scan {

class QVGuruImageView;

// A thumbnail of the progress window: the files still to show (front, then back) and its notice.
struct QVThumbnailInfo {
    QStringList imagePaths;
    int noticeID = -1;
};

struct ScanWindowStatus {
    int scannedSheets = -1;
    int processedPages = 0;
    int processedSheets = 0;
    int lastNotice = -1;
    bool needShow = true;
    bool scanComplete = false;
    bool imageStart = false;
    bool imageComplete = false;
    std::optional<QVThumbnailInfo> current;
    std::optional<QVThumbnailInfo> pending;

    // A progress notice of the image-processing server; true when a thumbnail change is due now
    // (no rotation runs).
    bool applyNotice(int pages, int sheets, int notice, const QString& front, const QString& back,
                     bool noShowImage, bool rotationRunning);
    // One step of the thumbnail rotation: true when the current thumbnail changed (its picture is
    // its first path); `again` says whether another step is due after half a second.
    bool changeThumbnail(bool* again);
};

// The process's status of the scan progress window.
ScanWindowStatus& scanWindowStatus();

struct AIOCRWindowStatus {
    int donePages = 0;
    int totalPages = 0;
    bool needShow = true;
};
AIOCRWindowStatus& aiOCRWindowStatus();

inline constexpr int64_t kWaitWindowNeverLoaded = -268435455;

// The text of the cloud recognition's progress: empty while there are no pages.
QString aiProgressText(int donePages, int totalPages, bool arabic);

// The progress window of a scan: sheets scanned, pages and sheets processed, the newest thumbnail.
class QVWaitForMacOCRWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVWaitForMacOCRWndController(QWidget* parent = nullptr);
    ~QVWaitForMacOCRWndController() override;
    // `onClose` runs when the user closes the window. 0, or the failure of the layout.
    int64_t openWindow(std::function<void()> onClose);
    int64_t closeWindow() override { return closeWindow(true); }
    int64_t closeWindow(bool savePosition);
    // A progress notice of the image-processing server.
    void setImagePageCount(int pages, int sheets, int notice, const QString& front, const QString& back,
                           bool noShowImage);
    void updateDisplay();
    void changeThumbnail();
    QString scanCountText() const;
    QString imageCountText() const;
    bool thumbnailShown() const;

protected:
    bool loadLayout(const QString& name) override;
    void reject() override;
    // The counts' texts widen the window as a scan goes on: it stays on its screen.
    void resizeEvent(QResizeEvent* event) override;

public:
    // Puts the window at its stored place, else in the corner of the main screen.
    void setWindowRect();

private:
    void saveWindowRect();
    std::function<void()> m_onClose;
    QTimer* m_thumbTimer = nullptr;
    QLabel* m_scanCount = nullptr;
    QLabel* m_imageCount = nullptr;
    QLabel* m_thumbnail = nullptr;
    QLabel* m_scanFinish = nullptr;
    QLabel* m_imageFinish = nullptr;
    QVGuruImageView* m_scanWait = nullptr;
    QVGuruImageView* m_imageWait = nullptr;
    QVGuruImageView* m_thumbWait = nullptr;
};

// The progress window of the cloud recognition that follows a scan.
class QVWaitForAIOCRWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVWaitForAIOCRWndController(QWidget* parent = nullptr);
    int64_t openWindow();
    int64_t closeWindow() override { return closeWindow(true); }
    int64_t closeWindow(bool savePosition);
    void updateDisplay();
    QString pageText() const;

protected:
    bool loadLayout(const QString& name) override;
    void reject() override { aiOCRWindowStatus().needShow = false; }

private:
    QLabel* m_pageCount = nullptr;
};

// The indicator shown while documents are handed to the home application.
class QVScanToDazuWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVScanToDazuWndController(std::function<void(int type)> windowType = {},
                                       QWidget* parent = nullptr);
    int64_t openWindow();
    int64_t closeWindow() override;
    QVGuruImageView* indicator() const { return m_indicator; }

protected:
    bool loadLayout(const QString& name) override;

private:
    std::function<void(int)> m_windowType;
    QVGuruImageView* m_indicator = nullptr;
};

// The question shown when the hand-over cannot start yet: Retry or Cancel; neither closes it.
class QVScanToDazuRetryWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVScanToDazuRetryWndController(std::function<void(int type)> windowType = {},
                                            QWidget* parent = nullptr);
    int64_t openWindow();
    int64_t closeWindow() override;
    void onClickRetryButton();
    void onClickCancelButton();
    std::function<void()> retryBlock;
    std::function<void()> cancelBlock;

protected:
    bool loadLayout(const QString& name) override;
    void reject() override { onClickCancelButton(); }

private:
    std::function<void(int)> m_windowType;
};

} // namespace qv::resident::scan
