/*
 * Runs a separate program on a scan's plists and turns the way it ended into the scan's next step.
 * launchImgConfirm starts the process and a repeating timer; when a check finds the process gone,
 * finishScanAfterImageConfirmClosed drops both and acts on the status and error code stored by the
 * setters, which must therefore be called before that check. The outcome is another run through
 * relaunch, the crop-mode selection, or the scan's end through the host. Combine results take a
 * separate path through finishImageCombine.
 */
#include "ImageConfirmation.h"

#include "QVLog/QVLog.h"

#include <QFileInfo>

namespace qv::resident::scan {

namespace {

constexpr int kCheckIntervalMs = 2000;
constexpr int kStartChecks = 5;
constexpr int kStartCheckMs = 1000;
// What the program reports in "Modified": the user asked for the crop-mode choice (2), or for
// the book correction of a multi-crop result (3).
constexpr int kModifiedBackToChoice = 2;
constexpr int kModifiedToBook = 3;
constexpr char kCombineErrorKey[] = "CombineFilesErrorCode";

} // namespace

uint32_t cropErrorScanCode(int64_t rtnCode) {
    // For example, 7 gives 0xB0010007 and 8 gives 0xB0011008.
    if (rtnCode < 8) return uint32_t(rtnCode) | 0xB0010000u;
    return 0xB0011000u + (uint32_t(rtnCode) & 0xFFFu);
}

int64_t combineErrorScanCode(int64_t result, bool byNotification) {
    // By notification -50003 comes back as it is, while -50004, whose low 16 bits are 0x3CAC,
    // becomes 0xB0023CAC.
    if (byNotification && result >= -50010 && result <= -50003 && result != -50005 && result != -50004)
        return result;
    return int64_t(0xB0020000u + (uint32_t(result) & 0xFFFFu));
}

int imageHandleMethod(int paperType) {
    return paperType >= 0 && paperType <= 2 ? paperType + 1 : 0;
}

QVImageConfirmation::QVImageConfirmation(CropModeSelectionHost& host, std::function<Launch()> launch,
                                         std::function<int()> imageHandleMethod,
                                         std::function<int64_t()> openMultiCropMode)
    : m_host(host), m_launch(std::move(launch)), m_imageHandleMethod(std::move(imageHandleMethod)),
      m_openMultiCropMode(std::move(openMultiCropMode)) {}

// The daemon's end ends a program still open: it belongs to the scan that ends with it.
QVImageConfirmation::~QVImageConfirmation() {
    m_timerCheckImageConfirmRunning.reset();
    if (m_taskImageConfirm) m_taskImageConfirm->disconnect();
}

uint32_t QVImageConfirmation::launchImgConfirm(const QStringList& plists, const QString& confirmType) {
    if (plists.isEmpty()) {
        QVLOG_WARN("arrCropPlist is nil.");
        return kImgConfirmRefused;
    }
    // A process that is still starting also counts as running here.
    if (m_taskImageConfirm && m_taskImageConfirm->state() != QProcess::NotRunning) {
        QVLOG_WARN("ImgConfirm is Running.");
        return kImgConfirmRefused;
    }
    m_taskImageConfirm.reset();
    const Launch how = m_launch();
    if (!QFileInfo(how.program).isExecutable()) {
        QVLOG_WARN("ImageConfirm.app in not exist.");
        return kImgConfirmRefused;
    }
    m_taskImageConfirm = std::make_unique<QProcess>();
    m_taskImageConfirm->setProcessChannelMode(QProcess::ForwardedChannels);
    // The plists come first and four fixed arguments follow, so with two plists the type is the
    // third of six.
    m_taskImageConfirm->start(how.program,
                              plists + QStringList{confirmType, QString::number(how.ocrLanguageId),
                                                   QString::number(how.ocrOpenMode),
                                                   how.hasSSE2 ? QStringLiteral("1") : QStringLiteral("0")});
    // Up to five checks, a second apart: a program that runs only later counts as failed.
    bool running = false;
    // Each wait blocks the calling thread but returns as soon as the program runs, so the full
    // five seconds pass only when the start hangs.
    for (int i = 0; i < kStartChecks && !running; ++i)
        running = m_taskImageConfirm->waitForStarted(kStartCheckMs);
    if (!running) {
        QVLOG_WARN("Fail to launch ImageConfirm.app.");
        m_taskImageConfirm->kill();
        m_taskImageConfirm->waitForFinished(1000);
        m_taskImageConfirm.reset();
        return kImgConfirmRefused;
    }
    // Made only after a successful start, so a refused one leaves the window type as it was.
    m_timerCheckImageConfirmRunning = std::make_unique<QTimer>();
    m_timerCheckImageConfirmRunning->setInterval(kCheckIntervalMs);
    QObject::connect(m_timerCheckImageConfirmRunning.get(), &QTimer::timeout, this,
                     [this] { timeActionForCheckmageConfirm(); });
    m_timerCheckImageConfirmRunning->start();
    m_host.windowTypeChanged(kImgConfirmWindowType);
    return 0;
}

bool QVImageConfirmation::isImageConfirmRunning() const {
    return m_taskImageConfirm && m_taskImageConfirm->state() != QProcess::NotRunning;
}

qint64 QVImageConfirmation::processId() const {
    return m_taskImageConfirm ? m_taskImageConfirm->processId() : 0;
}

void QVImageConfirmation::timeActionForCheckmageConfirm() {
    if (m_taskImageConfirm && !isImageConfirmRunning()) finishScanAfterImageConfirmClosed();
}

void QVImageConfirmation::finishScanAfterImageConfirmClosed() {
    // Once the process is released below, a second call returns here, so one run of the program is
    // finished once.
    if (!m_taskImageConfirm || isImageConfirmRunning()) return;
    m_timerCheckImageConfirmRunning.reset();
    // Deleted later: this may run from the process's own signal.
    m_taskImageConfirm.release()->deleteLater();
    m_host.windowTypeChanged(0);

    const int status = m_iCropModifiedStatus;
    // A book run asked for from multi-crop goes back this way: status 3 sets the flag and starts
    // type "2"; if that run reports 2, the flag is cleared and type "3" starts. Without the flag,
    // status 2 opens the selection for method 1, and for other methods falls through to the scan's
    // end.
    if (status == kModifiedBackToChoice) {
        if (m_bDoYobikesiFromMultiCrop) {
            m_bDoYobikesiFromMultiCrop = false;
            relaunch(QStringLiteral("3"));
            return;
        }
        if (m_imageHandleMethod() == 1) {
            m_openMultiCropMode();
            m_bDoYobikesiFromMultiCrop = false;
            m_iCropModifiedStatus = 0;
            return;
        }
    } else if (status == kModifiedToBook) {
        m_bDoYobikesiFromMultiCrop = true;
        relaunch(QStringLiteral("2"));
        return;
    }

    if (m_iCropErrorCode != 0) {
        const uint32_t code = cropErrorScanCode(m_iCropErrorCode);
        m_host.setLastResult(code);
        QVLOG_WARN("Error occurred when do MultiCrop or CurveMend. (0x%08lX)",
                   static_cast<unsigned long>(code));
        m_host.postOcurError();
    } else {
        // The task captures the host pointer instead of this, so it does not touch the members
        // reset below; the host must outlive it.
        CropModeSelectionHost* host = &m_host;
        host->runOffMainThread([host] {
            host->launchOCRProcessAfterImgConfirm();
            host->sendCropInfoToQvhImgMonitor();
            host->sendEndInfoToMonitor(false);
        });
    }
    m_bDoYobikesiFromMultiCrop = false;
    m_iCropModifiedStatus = 0;
}

void QVImageConfirmation::relaunch(const QString& confirmType) {
    // Must come before cropInfoPlists is read for the new run.
    m_host.setPlistByModeForCrop(0);
    if (launchImgConfirm(m_host.cropInfoPlists(), confirmType) != 0) {
        m_host.setLastResult(kImgConfirmLaunchFailed);
        m_host.postOcurError();
        m_bDoYobikesiFromMultiCrop = false;
    }
    // Cleared after success too, so a program that quits without reporting a status ends the scan
    // instead of repeating the last request.
    m_iCropModifiedStatus = 0;
}

void QVImageConfirmation::finishImageCombine(const QVariantMap* userInfo) {
    if (!userInfo) {
        QVLOG_WARN("dicUserInfo is nil.");
        m_host.sendEndInfoToMonitor(false);
        return;
    }
    // A missing key or a value that is no number reads as 0 and so counts as success.
    const int64_t result = userInfo->value(QLatin1String(kCombineErrorKey)).toLongLong();
    if (result == 0) {
        m_host.sendEndInfoToMonitor(false);
        return;
    }
    m_host.setLastResultCode(combineErrorScanCode(result, true));
    m_host.postOcurError();
    QVLOG_WARN("Error occurred when do combine files. (0x%08lX)", static_cast<unsigned long>(result));
}

} // namespace qv::resident::scan
