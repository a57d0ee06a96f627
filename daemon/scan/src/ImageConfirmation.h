#pragma once

// The image-confirmation program after a multi-crop or book scan: the daemon starts it as its
// child with the scan's crop-information plists, watches it every 2 seconds until it has quit, and
// then finishes the scan, runs the program again in another mode, or opens the crop-mode
// selection, from what the program reported when it quit ("RtnCode" and "Modified"). Main thread.

#include "QVScanCropModeSelectionWndController.h"

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace qv::resident::scan {

// The answer of a refused start.
inline constexpr uint32_t kImgConfirmRefused = 0xF0000001u;
// The coordinator's window type while the program runs (kWindowTypeImageConfirm).
inline constexpr int kImgConfirmWindowType = 13;

// The scan error of a crop error the program reported: below 8 the code with 0xB0010000's bits
// set, else 0xB0011000 plus the code's low 12 bits.
uint32_t cropErrorScanCode(int64_t rtnCode);
// The scan error of a failed combine of crop files: 0xB0020000 plus the low 16 bits; a result that
// arrived by notification from -50010 to -50003 (other than -50005 and -50004) is kept unchanged.
int64_t combineErrorScanCode(int64_t result, bool byNotification);
// How the pages of a scan are handled after it, from the crop paper type: 1 the crop-mode
// selection, 2 the program in multi-crop mode ("1"), 3 in book mode ("2"); 0 for no crop type.
int imageHandleMethod(int paperType);

class QVImageConfirmation final : public QObject {
public:
    // What the program is started with besides the plists and the type.
    struct Launch {
        QString program;
        int ocrLanguageId = 0;
        int ocrOpenMode = 0;
        bool hasSSE2 = false;
    };
    // `host` carries the scan's steps (the crop-mode selection's host); `openMultiCropMode` opens
    // the crop-mode selection window (its result, 0 opened).
    QVImageConfirmation(CropModeSelectionHost& host, std::function<Launch()> launch,
                        std::function<int()> imageHandleMethod, std::function<int64_t()> openMultiCropMode);
    ~QVImageConfirmation() override;

    // 0 when the program runs, kImgConfirmRefused otherwise (no plists, still running, missing,
    // not started within 5 seconds).
    uint32_t launchImgConfirm(const QStringList& plists, const QString& confirmType);
    bool isImageConfirmRunning() const;
    // The 2-second check: finishes once the program has quit.
    void timeActionForCheckmageConfirm();
    void finishScanAfterImageConfirmClosed();
    // What the program reported as it quit.
    void setCropModifiedStatus(int status) { m_iCropModifiedStatus = status; }
    void setCropErrorCode(int64_t code) { m_iCropErrorCode = code; }
    // The end of a combine of crop files ("Osprey Finish Combine Files"): null when it carried no
    // user information.
    void finishImageCombine(const QVariantMap* userInfo);
    qint64 processId() const;

private:
    void relaunch(const QString& confirmType);

    CropModeSelectionHost& m_host;
    std::function<Launch()> m_launch;
    std::function<int()> m_imageHandleMethod;
    std::function<int64_t()> m_openMultiCropMode;
    std::unique_ptr<QProcess> m_taskImageConfirm;
    std::unique_ptr<QTimer> m_timerCheckImageConfirmRunning;
    int m_iCropModifiedStatus = 0;
    int64_t m_iCropErrorCode = 0;
    bool m_bDoYobikesiFromMultiCrop = false;
};

} // namespace qv::resident::scan
