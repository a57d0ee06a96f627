/*
 * Runs a one-message dialog and passes the user's answer to a host. openWindow loads the layout,
 * adds the icon and the text, and shows the dialog when all three steps worked. OK, Escape and the
 * close box all end in closeWindow, which tells the host that an open notice has gone. A null host
 * is replaced by m_noHost, so m_host is called without a check.
 */
#include "QVCropMessageWndController.h"

#include "Alerts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::resident::scan {

QVCropMessageWndController::QVCropMessageWndController(CropMessageHost* host, QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("CropMessageWindow")), m_host(host ? host : &m_noHost) {}

bool QVCropMessageWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("CropMessageWindow")) return false;
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("m_viewImageIcon"));
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("m_txtMessage"));
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(320);
    m_check = new QCheckBox(text(QStringLiteral("CropMsgCheck")), this);
    m_check->setObjectName(QStringLiteral("m_btnChk"));
    auto* help = new QPushButton(QStringLiteral("?"), this);
    help->setObjectName(QStringLiteral("m_btnHelp"));
    help->setAutoDefault(false);
    auto* ok = new QPushButton(text(QStringLiteral("SheetWindowOkText")), this);
    ok->setObjectName(QStringLiteral("m_btnOK"));
    // Enter presses OK; the help button gives up autoDefault so that focus on it does not take
    // that role away.
    ok->setDefault(true);
    connect(help, &QPushButton::clicked, this, &QVCropMessageWndController::helpAction);
    connect(ok, &QPushButton::clicked, this, &QVCropMessageWndController::okAction);
    auto* top = new QHBoxLayout;
    top->addWidget(m_icon, 0, Qt::AlignTop);
    top->addWidget(m_message, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(help);
    bottom->addWidget(m_check);
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    return true;
}

int QVCropMessageWndController::onOpen() {
    const QString notice = tableText(QStringLiteral("CropMsg"));
    // m_message stays null until loadLayout has run, so a call before openLayout fails here too.
    if (notice.isEmpty() || !m_message) return int(kWindowOpenFailed);
    m_message->setText(notice);
    return 0;
}

int64_t QVCropMessageWndController::openWindow() {
    int64_t rc = openLayout();
    if (rc == 0) {
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
        if (icon.isNull())
            rc = kWindowPictureMissing;
        else
            m_icon->setPixmap(icon.pixmap(64, 64));
    }
    // Whatever code onOpen returns, the caller of openWindow gets kSheetTextsMissing.
    if (rc == 0 && onOpen() != 0) rc = kSheetTextsMissing;
    if (rc != 0) {
        MsgAlert(QStringLiteral("Crop Message Window Failed to Open!"),
                 QStringLiteral("System Error Occured!"), rc);
        return rc;
    }
    repositionWindow(nullptr);
    show();
    setWindowOpened(true);
    return 0;
}

int64_t QVCropMessageWndController::closeWindow() {
    if (!layoutLoaded()) return kSheetTextsMissing;
    // A call that comes back here while done is running returns at once.
    if (m_closing) return 0;
    m_closing = true;
    const bool wasOpen = isWindowOpenning();
    setWindowOpened(false);
    done(QDialog::Accepted);
    m_closing = false;
    // wasOpen was read before the flag was cleared, so closing twice, or closing a notice that was
    // built but not shown, does not call the host.
    if (wasOpen) m_host->cropMsgWindowCloseCallBack();
    return 0;
}

void QVCropMessageWndController::reject() {
    closeWindow();
}

void QVCropMessageWndController::okAction() {
    // The setting must change before closeWindow, whose callback is where the host stores it.
    if (m_check && m_check->isChecked()) m_host->turnCropReportOff();
    closeWindow();
}

void QVCropMessageWndController::helpAction() {
    m_host->openHelpPage(text(QStringLiteral("DlgCropURL")));
}

QString QVCropMessageWndController::messageText() const {
    return m_message ? m_message->text() : QString();
}

} // namespace qv::resident::scan
