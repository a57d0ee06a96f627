#include "WaitWindows.h"

#include "DaemonControls.h"
#include "QVLog/QVLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::resident::scan {

bool ScanWindowStatus::applyNotice(int pages, int sheets, int notice, const QString& front,
                                   const QString& back, bool noShowImage, bool rotationRunning) {
    if (notice > lastNotice) {
        lastNotice = notice;
        processedPages = pages;
        processedSheets = sheets;
    }
    if (!noShowImage && front.isEmpty() && back.isEmpty()) return false;
    if ((current && current->noticeID >= notice) || (pending && pending->noticeID >= notice)) return false;
    QVThumbnailInfo thumb;
    thumb.noticeID = notice;
    if (!noShowImage) {
        if (!front.isEmpty()) thumb.imagePaths << front;
        if (!back.isEmpty()) thumb.imagePaths << back;
    }
    pending = thumb;
    return !rotationRunning;
}

bool ScanWindowStatus::changeThumbnail(bool* again) {
    *again = false;
    if (!current) {
        if (!pending) return false;
        current = std::move(pending);
        pending.reset();
    } else if (pending) {
        current = std::move(pending);
        pending.reset();
        if (current->imagePaths.size() > 1) current->imagePaths.removeFirst();
    } else {
        if (current->imagePaths.size() < 2) return false;
        current->imagePaths.removeFirst();
    }
    *again = current->imagePaths.size() > 1;
    return true;
}

ScanWindowStatus& scanWindowStatus() {
    static ScanWindowStatus status;
    return status;
}

QString aiProgressText(int done, int total, bool arabic) {
    if (total < 1) return {};
    const QString format = QVMonitorWndController::text(QStringLiteral("WaitWindowAIGuLuCount1"));
    QString line;
    if (arabic) {
        const QLocale l(QLocale::Arabic);
        line = format.arg(l.toString(total), l.toString(done));
    } else {
        line = format.arg(done).arg(total);
    }
    return line + QLatin1Char('\n') + QVMonitorWndController::text(QStringLiteral("WaitWindowAIGuLuCount2"));
}

QVScanToDazuWndController::QVScanToDazuWndController(std::function<void(int)> windowType, QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("ScanToDazuWindow")),
      m_windowType(std::move(windowType)) {}

bool QVScanToDazuWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("ScanToDazuWindow")) return false;
    m_indicator = new QVGuruImageView(this);
    m_indicator->setObjectName(QStringLiteral("m_piProgress"));
    m_indicator->setFixedSize(32, 32);
    auto* message = new QLabel(text(QStringLiteral("ScanToDazuWindowMsg")), this);
    message->setObjectName(QStringLiteral("m_txtMsg"));
    message->setWordWrap(true);
    message->setMinimumWidth(260);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_indicator);
    layout->addWidget(message, 1);
    return true;
}

int64_t QVScanToDazuWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_ERROR("Scan to Zove Window Failed to Open!");
        return rc;
    }
    setWindowTitle(text(QStringLiteral("ErrTxtWndTitle")));
    m_indicator->startWaitAnimation();
    repositionWindow(nullptr);
    show();
    if (m_windowType) m_windowType(16);
    setWindowOpened(true);
    return 0;
}

int64_t QVScanToDazuWndController::closeWindow() {
    if (!isWindowOpenning()) return 0;
    setWindowOpened(false);
    if (m_windowType) m_windowType(0);
    m_indicator->stopWaitingAnimation();
    done(QDialog::Accepted);
    return 0;
}

QVScanToDazuRetryWndController::QVScanToDazuRetryWndController(std::function<void(int)> windowType,
                                                               QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("ScanToDazuRetryWindow")),
      m_windowType(std::move(windowType)) {}

bool QVScanToDazuRetryWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("ScanToDazuRetryWindow")) return false;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("m_imgIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto* content = new QLabel(text(QStringLiteral("ErrTxtRetryMsg")), this);
    content->setObjectName(QStringLiteral("m_txtContent"));
    content->setWordWrap(true);
    content->setMinimumWidth(280);
    auto* cancel = new QPushButton(text(QStringLiteral("SheetWindowCancelText")), this);
    cancel->setObjectName(QStringLiteral("m_btnCancel"));
    cancel->setAutoDefault(false);
    auto* retry = new QPushButton(text(QStringLiteral("ErrTxtRetryBtn")), this);
    retry->setObjectName(QStringLiteral("m_btnRetry"));
    retry->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QVScanToDazuRetryWndController::onClickCancelButton);
    connect(retry, &QPushButton::clicked, this, &QVScanToDazuRetryWndController::onClickRetryButton);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(content, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(retry);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    return true;
}

int64_t QVScanToDazuRetryWndController::openWindow() {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_ERROR("Scan to Zove retry Window Failed to Open!");
        return rc;
    }
    setWindowTitle(text(QStringLiteral("ErrTxtWndTitle")));
    repositionWindow(nullptr);
    show();
    if (m_windowType) m_windowType(17);
    setWindowOpened(true);
    return 0;
}

void QVScanToDazuRetryWndController::onClickRetryButton() {
    if (retryBlock) retryBlock();
}

void QVScanToDazuRetryWndController::onClickCancelButton() {
    if (cancelBlock) cancelBlock();
}

int64_t QVScanToDazuRetryWndController::closeWindow() {
    if (!isWindowOpenning()) return 0;
    setWindowOpened(false);
    if (m_windowType) m_windowType(0);
    done(QDialog::Accepted);
    return 0;
}

} // namespace qv::resident::scan
