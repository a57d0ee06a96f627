/*
 * Shows one shared waiting sheet over a parent window, first without a Cancel button and then,
 * after setViewInfo(true), with a text about the browser and Cancel focused. b_socialWaiting is
 * raised when the sheet goes up and dropped when it comes down, so a repeated show or close does
 * nothing. Cancel, Escape and the close button meet in cancelButtonAction(), which takes the sheet
 * down before it calls backtoLocalMode.
 */
#include "qv/profiles/scanwindow/QVWaitingForTokenController.h"

#include "qv/profiles/LocalizedString.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVWaitingController.h"
#include "qv/appkit/AppKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::profiles::scanwindow {

QVWaitingForTokenController* QVWaitingForTokenController::shared() {
    // A QPointer turns null when the dialog is destroyed, for instance along with the window it
    // was parented to; the next call then builds a new dialog.
    static QPointer<QVWaitingForTokenController> instance;
    if (!instance) instance = new QVWaitingForTokenController();
    return instance;
}

QVWaitingForTokenController::QVWaitingForTokenController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVWaitingForTokenWnd"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    imgViewGuru_ = new qv::dazu::QVGuruImageView(this);
    imgViewGuru_->setFixedSize(32, 32);
    auto* column = new QVBoxLayout;
    txtUsebroswer_ = new QLabel(this);
    txtUsebroswer_->setObjectName(QStringLiteral("txtUsebroswer"));
    txtUsebroswer_->setWordWrap(true);
    txtUsebroswer_->setMinimumWidth(300);
    btnCancel_ = new QPushButton(localizedString(QStringLiteral("IDS_TITLE_CANCEL")), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel_, &QPushButton::clicked, this, &QVWaitingForTokenController::cancelButtonAction);
    column->addWidget(txtUsebroswer_);
    column->addWidget(btnCancel_, 0, Qt::AlignRight);
    row->addWidget(imgViewGuru_, 0, Qt::AlignTop);
    row->addLayout(column);
    setViewInfo(false);
}

void QVWaitingForTokenController::showWaitingSheetOnParent(QWidget* parent) {
    if (!parent) {
        QV_LOG_ERROR(QStringLiteral("window is nil"));
        return;
    }
    if (b_socialWaiting) return;
    // Passing the flags on keeps the dialog a window of its own; setParent() with the parent alone
    // would turn it into an embedded child.
    if (parentWidget() != parent) setParent(parent, windowFlags());
    qv::appkit::SheetRegistry::shared().beginSheet(parent, this);
    setViewInfo(false);
    imgViewGuru_->startWaitAnimation();
    b_socialWaiting = true;
}

void QVWaitingForTokenController::setViewInfo(bool openURL) {
    txtUsebroswer_->setText(localizedString(openURL ? QStringLiteral("IDS_PLEASE_USE_BROSWER")
                                                    : QStringLiteral("IDS_SOCIAL_GET_SERVER_INFO")));
    btnCancel_->setVisible(openURL);
    if (openURL) btnCancel_->setFocus();
}

void QVWaitingForTokenController::closeWaitingSheet() {
    if (!b_socialWaiting) return;
    // Dropped before done(), whose signals run at once, so that their handlers find the wait
    // already over.
    b_socialWaiting = false;
    btnCancel_->setEnabled(true);
    imgViewGuru_->stopWaitingAnimation();
    if (isVisible()) QDialog::done(QDialog::Rejected);
}

void QVWaitingForTokenController::cancelButtonAction() {
    if (!btnCancel_->isEnabled()) return;
    setViewInfo(false);
    closeWaitingSheet();
    if (backtoLocalMode) backtoLocalMode();
}

void QVWaitingForTokenController::reject() {
    // Escape and the close button cancel only while Cancel could.
    if (b_socialWaiting && btnCancel_->isVisible()) cancelButtonAction();
}

} // namespace qv::profiles::scanwindow
