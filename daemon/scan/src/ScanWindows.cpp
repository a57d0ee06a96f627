#include "ScanWindows.h"

#include "Alerts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::resident::scan {

QVScanProgressWnd::QVScanProgressWnd(bool timedScan, StopHandler onStop, QWidget* parent)
    : QVMonitorWndController(parent), m_timed(timedScan), m_onStop(std::move(onStop)),
      m_pages(new QLabel(this)),
      m_cancel(new QPushButton(
          text(timedScan ? QStringLiteral("ContinueScanBtn") : QStringLiteral("ScanCancelBtn")), this)),
      m_pause(new QPushButton(text(QStringLiteral("Pause")), this)) {
    m_cancel->setObjectName(QStringLiteral("m_btnScanCancel"));
    m_pause->setObjectName(QStringLiteral("m_btnPause"));
    m_pause->setVisible(timedScan);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pause);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { stop(StopAction::Cancel); });
    connect(m_pause, &QPushButton::clicked, this, [this] { stop(StopAction::Pause); });
    setPageCount(0);
}

void QVScanProgressWnd::setPageCount(int pages) {
    m_pages->setText(text(QStringLiteral("ScanWindowPageCount")).contains(QLatin1String("%1"))
                         ? text(QStringLiteral("ScanWindowPageCount")).arg(pages)
                         : QString::number(pages));
}

int64_t QVScanProgressWnd::openWindow() {
    setWindowTitle(text(QStringLiteral("ScanWindowTitle")));
    setScanWindowScanCancelStatus(false);
    show();
    repositionWindow(nullptr);
    setWindowOpened(true);
    return 0;
}

int64_t QVScanProgressWnd::closeWindow() {
    setWindowOpened(false);
    done(QDialog::Accepted);
    return 0;
}

void QVScanProgressWnd::setScanWindowScanCancelStatus(bool disabled) {
    m_cancel->setEnabled(!disabled);
    m_pause->setEnabled(!disabled);
}

QString QVScanProgressWnd::pageText() const {
    return m_pages->text();
}

void QVScanProgressWnd::stop(StopAction action) {
    if (m_onStop) m_onStop(action, stopFlagAfter(action, m_timed));
}

void QVScanProgressWnd::closeEvent(QCloseEvent* event) {
    // The close box stops the scan; the window itself is closed when the session ends.
    stop(StopAction::CloseBox);
    event->ignore();
}

} // namespace qv::resident::scan
