/*
 * Shows a small modal window with an animation and a Cancel button while raw data is being
 * deleted. Cancel dispatches a request and disables the button; the relay later calls
 * cancelFinished, which asks the store to close the window. prepareShowWindow must run for each
 * showing, because it enables the button again and registers the relay's handler.
 */
#include "qv/preferences/window/QVDelRawDataWindowController.h"

#include "CancelFinishRelay.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesRequests.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace qv::preferences {

using qv::strings::localizedString;

QVDelRawDataWindowController::QVDelRawDataWindowController(QWidget* parentWindow, QObject* parent)
    : QVProfileBaseWindowController(parent), window_(std::make_unique<QDialog>(parentWindow)) {
    window_->setObjectName(QStringLiteral("QVDelRawDataWnd"));
    window_->setWindowTitle(localizedString("IDS_TITLE_DELETE"));
    window_->setModal(true);
    // With customized hints and only a title asked for, the title bar has no close button, which
    // leaves Cancel as the visible way out.
    window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(window_.get());
    auto* row = new QHBoxLayout;
    imgViewGuru = new qv::dazu::QVGuruImageView(window_.get());
    imgViewGuru->setFixedSize(32, 32);
    txtChangingDes = new QLabel(localizedString("IDS_SETTING_RAWDATA_DELTING"), window_.get());
    row->addWidget(imgViewGuru);
    row->addWidget(txtChangingDes, 1);
    layout->addLayout(row);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), window_.get());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    window_->setFixedSize(380, 110);
    connect(btnCancel, &QPushButton::clicked, this, &QVDelRawDataWindowController::cancel);
    btnCancel->setFocus();
    // The relay gets its target as text, so a new name for cancelFinished has to be changed here
    // too; the compiler will not notice a mismatch.
    relay_ = std::make_unique<CancelFinishRelay>(this, "cancelFinished");
    windowDidLoad();
    btnCancel->setEnabled(true);
    startAnimation();
}

QVDelRawDataWindowController::~QVDelRawDataWindowController() {
    removeReduxListener();
}

void QVDelRawDataWindowController::startAnimation() {
    // The flag keeps start and stop in pairs. The constructor has already started the animation,
    // so the call from prepareShowWindow does nothing unless it was stopped in between.
    if (m_bSheetShowing) return;
    imgViewGuru->startWaitAnimation();
    m_bSheetShowing = true;
}

void QVDelRawDataWindowController::closeWaitingSheet() {
    if (!m_bSheetShowing) return;
    imgViewGuru->stopWaitingAnimation();
    m_bSheetShowing = false;
}

void QVDelRawDataWindowController::prepareShowWindow(const QVariant& /*param*/) {
    QPointer<QVDelRawDataWindowController> self(this);
    // Queued to this object's thread because the work touches widgets; the controller may be gone
    // by then, so self is tested first.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            self->btnCancel->setEnabled(true);
            self->startAnimation();
            self->btnCancel->setFocus();
            self->relay_->registerHandler();
        },
        Qt::QueuedConnection);
}

void QVDelRawDataWindowController::cancelFinished() {
    // The window is closed only when take() agrees, so a call the relay does not confirm has no
    // effect.
    if (relay_->take() && window()) endProgressWindow();
}

void QVDelRawDataWindowController::cancel() {
    // The button's state doubles as the mark of a request already made, so a second cancel sends
    // nothing.
    if (btnCancel->isEnabled()) cancelDelRawData();
}

void QVDelRawDataWindowController::cancelDelRawData() {
    if (const auto store = qv::profiles::ProfileStore::shared()) {
        try {
            store->dispatch(PreferencesMainActionCreator::cancelRawDataDel());
        } catch (const std::exception& e) {
            QVLOG_ERROR("the cancel of the raw-data deletion was not sent: %s", e.what());
        }
    }
    btnCancel->setEnabled(false);
}

// Closes nothing itself: it dispatches a close action that names this window and the preferences
// window before it, and leaves the rest to the store.
void QVDelRawDataWindowController::endProgressWindow() {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    PreWndActionParam p;
    p.windowID = PreferenceState::delRawDataWindow;
    p.beforeWindowID = PreferenceState::preferenceWindow;
    p.action = PreWndAction::close;
    p.modal = false;
    p.param = false;
    try {
        store->dispatch(PreferencesMainActionCreator::windowAction(p));
    } catch (const std::exception& e) {
        QVLOG_ERROR("the raw-data window was not closed: %s", e.what());
    }
}

} // namespace qv::preferences
