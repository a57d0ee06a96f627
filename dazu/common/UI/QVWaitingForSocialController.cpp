/*
 * Shows a small waiting sheet over a parent window while a social request is under way, first with
 * a message about fetching server information and then, on request, with a browser prompt and a
 * cancel button. The widgets are built on first use and reused afterwards. Showing the sheet
 * returns an attempt number, which the caller passes back to close it, so a late close from an
 * earlier attempt leaves a newer sheet alone.
 */
#include "dazu/common/UI/QVWaitingForSocialController.h"

#include "../src/InputShield.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"

#include "QVLog/QVLog.h"

#include <QCoreApplication>
#include <QLabel>

namespace qv::dazu {

QVWaitingForSocialController& QVWaitingForSocialController::shared() {
    // Made once, even when first asked from two threads at once.
    static QVWaitingForSocialController* controller = new QVWaitingForSocialController;
    return *controller;
}

QVWaitingForSocialController::QVWaitingForSocialController() {
    // The first request may come from another thread; moving the object makes its queued slots run
    // on the application's thread.
    if (QCoreApplication* app = QCoreApplication::instance()) moveToThread(app->thread());
}

QVWaitingForSocialController::~QVWaitingForSocialController() {
    delete panel_;
}

// Builds the panel once; later calls return at once. panel_ is set before setViewInfo runs, so the
// load call in there does not recurse.
void QVWaitingForSocialController::load() {
    if (panel_) return;
    panel_ = new detail::SheetPanel;
    panel_->setFixedSize(420, 110);
    guru_ = new QVGuruImageForSocialView(panel_);
    guru_->setGeometry(20, 22, 32, 32);
    text_ = new QLabel(panel_);
    text_->setGeometry(64, 16, 336, 44);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cancel_ = new QVColorButton(panel_);
    cancel_->setGeometry(420 - 16 - 96, 110 - 14 - 28, 96, 28);
    cancel_->setCornerRadius(6);
    cancel_->makeCancelButton();
    cancel_->btnAction = [this](QVBaseButton*) { cancelButtonAction(); };
    // The sheet can also end without closeWaitingSheet, so the waiting state is reset here too;
    // otherwise the next show would be taken for one already running.
    connect(panel_, &QDialog::finished, this, [this] {
        waiting_ = false;
        if (guru_) guru_->stopWaitingAnimation();
    });
    connect(panel_, &QObject::destroyed, this, [this] { waiting_ = false; });
    // What the interface's loading sets up.
    setViewInfo(false);
    cancel_->setText(routesLocalizer()(QStringLiteral("IDS_TITLE_CANCEL")));
}

QWidget* QVWaitingForSocialController::window() {
    load();
    return panel_;
}
QVGuruImageForSocialView* QVWaitingForSocialController::imgViewGuru() {
    load();
    return guru_;
}
QLabel* QVWaitingForSocialController::txtUsebroswer() {
    load();
    return text_;
}
QVColorButton* QVWaitingForSocialController::btnCancel() {
    load();
    return cancel_;
}

void QVWaitingForSocialController::setViewInfo(bool bOpenURL) {
    load();
    if (bOpenURL) {
        text_->setText(routesLocalizer()(QStringLiteral("IDS_PLEASE_USE_BROSWER")));
        cancel_->show();
        cancel_->setFocus();
    } else {
        text_->setText(routesLocalizer()(QStringLiteral("IDS_SOCIAL_GET_SERVER_INFO")));
        cancel_->hide();
    }
}

// Returns 0 without a parent. While a sheet is up, a second call returns the running attempt's
// number and ignores the new parent.
quint64 QVWaitingForSocialController::showWaitingSheetOnParent(QWidget* wndParent) {
    if (!wndParent) {
        QV_LOG_ERROR("window is nil");
        return 0;
    }
    if (waiting_) return attempt_;
    load();
    setViewInfo(false);
    panel_->beginOn(wndParent);
    guru_->startWaitAnimation();
    waiting_ = true;
    return ++attempt_;
}

void QVWaitingForSocialController::closeWaitingSheet(quint64 attempt) {
    // Attempt 0 closes whichever sheet is up. With attempt 3 showing, closing 2 does nothing,
    // while 3 or 0 closes it.
    if (!waiting_ || (attempt != 0 && attempt != attempt_)) return;
    waiting_ = false;
    cancel_->setEnabled(true);
    guru_->stopWaitingAnimation();
    if (panel_->sheetParent()) panel_->endWith(0);
}

void QVWaitingForSocialController::cancelButtonAction() {
    setViewInfo(false);
    closeWaitingSheet(attempt_);
}

} // namespace qv::dazu
