/*
 * Shows a notice with a help link and a "show again" box, then lets the caller go on. openWindow
 * keeps the caller's callback and shows the window; the close button and Escape both lead to
 * closeWindow, which runs that callback. The box writes its setting on each click, so closing has
 * nothing left to save. The host also hears a window type of 14 on opening and 0 on closing.
 */
#include "QVEScanMessageWndController.h"

#include "DaemonControls.h"
#include "QVLog/QVLog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::resident::scan {

QVEScanMessageWndController::QVEScanMessageWndController(DaemonWindowSettings* settings, QWidget* parent)
    : QVMonitorWndController(parent, QStringLiteral("EScanMessageWindow")),
      m_settings(settings ? settings : &m_none) {}

bool QVEScanMessageWndController::loadLayout(const QString& name) {
    if (name != QLatin1String("EScanMessageWindow")) return false;
    auto* manager = new QLabel(this);
    manager->setObjectName(QStringLiteral("m_imgViewIconManager"));
    manager->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto* caution = new QLabel(this);
    caution->setObjectName(QStringLiteral("m_imgViewIconCaution"));
    caution->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    auto* title = new QLabel(text(QStringLiteral("EScanAbout_Title")), this);
    title->setObjectName(QStringLiteral("m_txtTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* message = new QLabel(text(QStringLiteral("EScanAbout_Content_No_Blank_Excluded")), this);
    message->setObjectName(QStringLiteral("m_txtMessage"));
    message->setWordWrap(true);
    message->setMinimumWidth(320);
    auto* notice = new QLabel(text(QStringLiteral("EScanAbout_Content_Notice")), this);
    notice->setObjectName(QStringLiteral("m_txtNotice"));
    notice->setWordWrap(true);
    // Copied from the title's font, so the notice is bold as well, at a fixed 11 pixels.
    QFont small = bold;
    small.setPixelSize(11);
    notice->setFont(small);
    auto* help = new QVErrorMessageHelpTextField(
        [this](const QString& page) { m_settings->openHelpPage(page); }, this);
    help->setObjectName(QStringLiteral("m_txtHelp"));
    // The text is escaped because it is placed inside markup; a "<" or "&" in a translation would
    // otherwise be read as a tag or an entity.
    help->setText(QStringLiteral("<u>%1</u>").arg(text(QStringLiteral("EScanAbout_Help")).toHtmlEscaped()));
    help->setHelpLink(QStringLiteral("DlgEScanMessageURL"));
    m_help = help;
    m_check = new QCheckBox(text(QStringLiteral("EScanAbout_Show_Again")), this);
    m_check->setObjectName(QStringLiteral("m_chkShowMessage"));
    // clicked is emitted for the user's clicks but not for setChecked, so filling the box in
    // openWindow does not write the setting back.
    connect(m_check, &QCheckBox::clicked, this, &QVEScanMessageWndController::chkButtonAction);
    auto* close = new QPushButton(text(QStringLiteral("ErrBtnQuit")), this);
    close->setObjectName(QStringLiteral("m_btnClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QVEScanMessageWndController::okAction);
    auto* grid = new QGridLayout(this);
    grid->addWidget(manager, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(message, 1, 1);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->addWidget(caution, 0, Qt::AlignTop);
    noticeRow->addWidget(notice, 1);
    grid->addLayout(noticeRow, 2, 1);
    grid->addWidget(help, 3, 1, Qt::AlignRight);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_check);
    bottom->addStretch();
    bottom->addWidget(close);
    grid->addLayout(bottom, 4, 0, 1, 2);
    return true;
}

// On failure the callback is neither kept nor run, so the caller has to go on by itself when the
// result is not 0.
int64_t QVEScanMessageWndController::openWindow(std::function<void()> done) {
    const int64_t rc = openLayout();
    if (rc != 0) {
        QVLOG_WARN("Escan setting Window Failed to Open!");
        return rc;
    }
    m_done = std::move(done);
    setWindowTitle(text(QStringLiteral("EScanAbout_Window_Title")));
    // The box says "show again": on while the setting is on.
    m_check->setChecked(m_settings->showEScanMessage());
    repositionWindow(nullptr);
    show();
    m_settings->windowTypeChanged(14);
    setWindowOpened(true);
    return 0;
}

void QVEScanMessageWndController::chkButtonAction() {
    m_settings->setShowEScanMessage(m_check->isChecked());
}

int64_t QVEScanMessageWndController::closeWindow() {
    // Covers a close during done and a close of a notice that is not open; without it the host
    // would get a second window type 0.
    if (m_closing || !isWindowOpenning()) return 0;
    m_closing = true;
    setWindowOpened(false);
    m_settings->windowTypeChanged(0);
    done(QDialog::Accepted);
    m_closing = false;
    // The callback is moved out first and m_closing is already off, so it may open this notice
    // again with a new callback. No member is touched after the call.
    if (std::function<void()> then = std::move(m_done)) then();
    return 0;
}

} // namespace qv::resident::scan
