// The organizer's print settings window (launch mode 3): whether the scanned files are left after
// printing, in the organizer's settings file, which is written with LaunchMode 3 as soon as the
// window opens.
#include "sendto/print/STPrintBundle.h"

#include "QVLog/QVLog.h"
#include "qv/strings/LocalizedString.h"
#include "sendto/print/STPPlistInfo.h"
#include "sendto/shared/SendKitShared.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::sendto::print {

STPPrintConfigWndForOrganizerController::STPPrintConfigWndForOrganizerController(QWidget* parent)
    : QDialog(parent), info_(std::make_unique<STPPlistInfo>()) {
    setObjectName(QStringLiteral("STPConfigMenuForOrganizer"));
    setWindowTitle(strings::localizedString("STP_CONFIG_TITLE"));
    // Settings that cannot be read are replaced by the defaults, and the save follows in both
    // cases, so cancelling later does not undo this first write.
    if (!info_->readSettingPlistConfig()) info_->resetSettingPlistConfig();
    info_->saveSettingPlistConfig();
    keep_ = new QCheckBox(strings::localizedString("STP_CONFIG_KEEP_FILES"), this);
    keep_->setObjectName(QStringLiteral("fileDataCheckBox"));
    // A missing key counts as 1, so the box starts ticked; any value other than 0 ticks it.
    keep_->setChecked(info_->intForKey(kSTPSaveFile, 1) != 0);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(strings::localizedString("OK_BUTTON"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(strings::localizedString("CANCEL_BUTTON"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] { configOkButtonAction(); });
    connect(cancel, &QPushButton::clicked, this, [this] { configCancelButtonAction(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keep_);
    layout->addWidget(buttons);
}

STPPrintConfigWndForOrganizerController::~STPPrintConfigWndForOrganizerController() = default;

// The choice is saved before finish, which closes the dialog and reports the settings path to the
// send kit.
void STPPrintConfigWndForOrganizerController::configOkButtonAction() {
    info_->setPlistConfig(keep_->isChecked() ? 1 : 0, kSTPSaveFile);
    info_->saveSettingPlistConfig();
    finish(1);
}

// Leaves the box's state unsaved and closes with code 2.
void STPPrintConfigWndForOrganizerController::configCancelButtonAction() {
    finish(2);
}

// Only the first answer counts: closeMode_ stays 0 until then, and later calls return at once, so
// the close is reported once. Code 1 accepts the dialog, any other rejects it. The report follows
// done(), so a failure is logged but does not keep the window open.
void STPPrintConfigWndForOrganizerController::finish(int code) {
    if (closeMode_ != 0) return;
    closeMode_ = code;
    done(code == 1 ? Accepted : Rejected);
    const int32_t rc = sendkit::STOHandleCloseSetting(printInfoPlistPath(), launchMode(), code);
    if (rc != 0)
        printLog(QVLOG_LEVEL_NOTICE, __FILE__, "PrintSendExtras", __LINE__,
                 "STP_SettingClose, STOHandleCloseSetting failed. errCode:[%d]", rc);
}

// Escape is taken over here because QDialog would call reject() directly, bypassing finish and its
// report.
void STPPrintConfigWndForOrganizerController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        configCancelButtonAction();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv::sendto::print

// The launch mode is set before the window is built, as the constructor already saves the settings
// and finish later passes the mode on. The call returns 0 without waiting for an answer.
// controller may be null; otherwise it receives the window as a void pointer, to be cast back to
// the same class.
unsigned runSTPConfigForOrgainzer(void** controller) {
    qv::sendto::print::setLaunchMode(3);
    auto* window = new qv::sendto::print::STPPrintConfigWndForOrganizerController;
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    if (controller) *controller = window;
    return 0;
}
