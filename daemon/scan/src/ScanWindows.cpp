#include "ScanWindows.h"

#include "Alerts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::resident::scan {

QVMonitorWndController::QVMonitorWndController(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

QString QVMonitorWndController::text(const QString& key) {
    const QString t = localizedString(key);
    return t.isEmpty() ? key : t;
}

QVErrorMessageWndController::QVErrorMessageWndController(QWidget* parent)
    : QVMonitorWndController(parent), m_head(new QLabel(this)), m_message(new QLabel(this)),
      m_trouble(new QLabel(this)) {
    m_head->setObjectName(QStringLiteral("m_viewHeadMsg"));
    m_message->setObjectName(QStringLiteral("m_txtWndMessage"));
    m_trouble->setObjectName(QStringLiteral("m_txtTrouble"));
    m_message->setWordWrap(true);
    m_trouble->setTextFormat(Qt::RichText);
    m_trouble->hide();
    auto* layout = new QVBoxLayout(this);
    QFont bold = m_head->font();
    bold.setBold(true);
    m_head->setFont(bold);
    layout->addWidget(m_head);
    layout->addWidget(m_message);
    layout->addWidget(m_trouble, 0, Qt::AlignRight);
    auto* ok = new QPushButton(text(QStringLiteral("OK")), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

int QVErrorMessageWndController::onOpen(const ErrorKeyInputs& in, const Names& names) {
    m_keys = selectErrorKeys(in);
    QString head = text(m_keys.headKey);
    const QString u = QString::asprintf("0x%.8lx", static_cast<unsigned long>(in.secondary));
    switch (m_keys.headForm) {
    case HeadForm::Plain:
        break;
    case HeadForm::FormatCode:
        head = head.arg(in.code);
        break;
    case HeadForm::FormatSecondary:
        head = head.arg(in.secondary);
        break;
    case HeadForm::FormatModel:
        head = head.arg(names.modelName);
        break;
    case HeadForm::FormatDisconnectedModel:
        head = head.arg(names.disconnectedModelName);
        break;
    case HeadForm::TimeoutText:
        head = text(QStringLiteral("TIMEOUTHEAD")) + u + text(QStringLiteral("TIMEOUTTAIL"));
        break;
    case HeadForm::UnknownText:
        head = text(QStringLiteral("UNKNOWERRHEAD")) + u + text(QStringLiteral("UNKNOWERRTAIL"));
        break;
    }
    m_head->setText(head);
    if (in.code != 39) setWindowTitle(text(QStringLiteral("ErrTxtWndTitle")));
    m_message->setText(text(numericKey(m_keys.mainKey)));
    const QString trouble =
        m_keys.troubleText.isEmpty() ? text(QStringLiteral("ErrTxtTrouble")) : text(m_keys.troubleText);
    const QString target = m_keys.helpLinkIsText ? text(m_keys.helpLinkKey) : m_keys.helpLinkKey;
    m_trouble->setText(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), trouble.toHtmlEscaped()));
    m_trouble->setVisible(m_keys.troubleShown);
    return 0;
}

QString QVErrorMessageWndController::headLine() const {
    return m_head->text();
}
QString QVErrorMessageWndController::message() const {
    return m_message->text();
}
bool QVErrorMessageWndController::troubleLinkVisible() const {
    return !m_trouble->isHidden();
}

QVScanProgressWnd::QVScanProgressWnd(bool timedScan, StopHandler onStop, QWidget* parent)
    : QVMonitorWndController(parent), m_timed(timedScan), m_onStop(std::move(onStop)),
      m_pages(new QLabel(this)),
      m_cancel(new QPushButton(text(timedScan ? QStringLiteral("ContinueScanBtn") : QStringLiteral("Cancel")),
                               this)),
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
    m_pages->setText(text(QStringLiteral("PageText")).contains(QLatin1String("%1"))
                         ? text(QStringLiteral("PageText")).arg(pages)
                         : QString::number(pages));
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
