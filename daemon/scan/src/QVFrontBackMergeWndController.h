#pragma once

// The window in which the user joins the front and back of the last sheet into one page by hand:
// both sides, four arrangements, quarter turns and a preview of the result; OK asks the
// image-processing server to merge, Cancel returns to the continue-scan window. Main thread only.

#include "MergeWindowLogic.h"
#include "QVMonitorWndController.h"

#include <QImage>

class QRadioButton;
class QStackedWidget;

namespace qv::resident::scan {

class MergeWindowHost {
public:
    virtual ~MergeWindowHost() = default;
    virtual void setStopScanForForceMerge(bool) {}
    virtual void windowTypeChanged(int) {}
    // Sends a message through the daemon's send table.
    virtual void send(int row, const QVariantMap& message) { (void)row, (void)message; }
    virtual void waitImageProcessComplete(int) {}
    virtual void openContinueScanWindow(int32_t code, int64_t secondary) { (void)code, (void)secondary; }
    virtual int scannerStatus() const { return 0; }
    virtual void setDoA3AutoMerge(int) {}
};

class QVFrontBackMergeWndController : public QVMonitorWndController {
    Q_OBJECT
public:
    explicit QVFrontBackMergeWndController(MergeWindowHost* host, QWidget* parent = nullptr);
    // The two thumbnails and the server's rotation codes of each.
    void setWindowMembers(const QString& front, const QString& back, int rotateFront, int rotateBack);
    int64_t openWindow();
    int64_t closeWindow() override;

    void okAction();
    void cancelAction();
    void imageLeftRotateAction();
    void imageRightRotateAction();
    void selectArrangement(int arrangement);
    void exchangeLastPage();

    int degree() const { return m_degree; }
    int arrangement() const { return m_arrangement; }
    bool highQuality() const { return m_highQuality; }
    bool imgMergeHandling() const { return m_handling; }
    bool enlargedShown() const;
    // The picture of a side (0 front, 1 back) the window was given.
    QString sideUrl(int side) const { return m_url[side == 1 ? 1 : 0]; }
    // The merged page as previewed, with the user's turn.
    QImage previewImage() const { return m_preview; }
    QRadioButton* radio(int arrangement) const;
    QPushButton* rotateButton(bool right) const { return right ? m_right : m_left; }

protected:
    bool loadLayout(const QString& name) override;
    void reject() override;

private:
    void drawThumbnails();
    void drawMergedPreview();
    void showPreview();
    QImage sidePage(int side) const;

    MergeWindowHost* m_host;
    MergeWindowHost m_noHost;
    QString m_url[2];
    int m_rotation[2] = {0, 0};
    int m_arrangement = kMergeLeft1Right2;
    int m_degree = 0;
    bool m_highQuality = true;
    bool m_handling = false;
    bool m_closing = false;
    QImage m_original;
    QImage m_preview;
    QStackedWidget* m_content = nullptr;
    QLabel* m_thumb[2] = {nullptr, nullptr};
    QLabel* m_merged = nullptr;
    QLabel* m_large = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_overlay = nullptr;
    QRadioButton* m_radios[4] = {nullptr, nullptr, nullptr, nullptr};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_right = nullptr;
};

} // namespace qv::resident::scan
