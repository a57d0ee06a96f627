// The countdown of a timer scan: the scan starts by itself when the countdown ends, and the
// scanner's light blinks during its last three seconds.

#include "QVScanController.h"
#include "QVUIController.h"

#include <QTimer>

namespace qv::resident {

namespace {
// The countdown is drawn in tenths of a second; a tick every 100 ms is as fine as it is shown.
constexpr int kCountdownTickMs = 100;
// Tenths of a second before the end at which the light starts to blink.
constexpr int kQuickLedTenths = 30;

// Stops the timer at once; the object goes once a tick that may be running has returned.
void dropTimer(std::unique_ptr<QTimer>& timer) {
    if (!timer) return;
    timer->stop();
    timer.release()->deleteLater();
}
} // namespace

void QVUIController::timerScanCountdownStart() {
    if (m_iTimerScanInterval < 0 && m_pScanController)
        m_iTimerScanInterval = m_pScanController->m_iContinueScanTime;
    countDownStartWithSecounds(m_iTimerScanInterval);
}

void QVUIController::GannetScanCountdownStart() {
    countDownStartWithSecounds(m_pScanController ? m_pScanController->m_iStartScanTime : 0);
}

void QVUIController::countDownStartWithSecounds(int seconds) {
    m_iTimerScanCountdownTime = seconds * 10;
    dropTimer(m_timerScanCountDown);
    m_bTimerFireQuickLED = false;
    m_dTimerStart = m_clock->nowMicros();
    m_timerScanCountDown = std::make_unique<QTimer>();
    m_timerScanCountDown->setInterval(kCountdownTickMs);
    QObject::connect(m_timerScanCountDown.get(), &QTimer::timeout, m_timerScanCountDown.get(),
                     [this] { timerFireMethod(); });
    m_timerScanCountDown->start();
    if (QVScanSession* session = m_pScanController ? m_pScanController->scanSession() : nullptr)
        session->timerScanCountdownStarted(seconds);
}

void QVUIController::timerFireMethod() {
    if (!m_timerScanCountDown) return;
    const double elapsedTenths = double(m_clock->nowMicros() - m_dTimerStart) / 1e5;
    if (elapsedTenths >= m_iTimerScanCountdownTime) {
        m_bTimerFireQuickLED = false;
        timerScanStopTimer();
        if (m_pScanController) m_pScanController->setTimerScanFlagAsScanStartFlag();
        return;
    }
    if (m_iTimerScanCountdownTime - elapsedTenths <= kQuickLedTenths && !m_bTimerFireQuickLED) {
        if (m_pScanController) m_pScanController->setTimerScanFlagAsLightFlag();
        m_bTimerFireQuickLED = true;
    }
    if (QVScanSession* session = m_pScanController ? m_pScanController->scanSession() : nullptr)
        session->timerScanCountdownTick((m_iTimerScanCountdownTime - elapsedTenths) / 10);
}

void QVUIController::timerScanStopTimer() {
    m_dTimerStart = 0;
    dropTimer(m_timerScanCountDown);
    dropTimer(m_timerLightCountDown);
}

void QVUIController::cancelTimerScan() {
    timerScanStopTimer();
    if (!m_pScanController) return;
    m_pScanController->setTimerScanStopFlag(2);
    m_pScanController->cancelScan();
}

bool QVUIController::isTimerScan() const {
    return m_pScanController && m_pScanController->isTimerScan();
}

void QVUIController::setTimerScanStopFlag(int flag) {
    if (m_pScanController) m_pScanController->setTimerScanStopFlag(flag);
}

bool QVUIController::timerScanCountdownRunning() const {
    return m_timerScanCountDown && m_timerScanCountDown->isActive();
}

} // namespace qv::resident
