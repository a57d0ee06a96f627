/*
 * Edits two mail settings, the size limit and the preview switch, and tells the host how the
 * window ended. Typed text and the arrow buttons both go through setNumber, which keeps accepted_
 * as the last valid value from 1 to 10 to fall back on. OK and Cancel set closeMode_ and then call
 * done, the one place that reports to the host. The launch mode has to be set before construction,
 * because the constructor picks the settings class from it.
 */
#include "sendto/mail/STMConfigWindowController.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "sendto/shared/SendKitShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::sendto::mail {

namespace {

QString text(const char* key) {
    return strings::localizedString(key);
}

// Digits are checked one by one because toInt alone would also take a sign or surrounding spaces,
// as in "+5". Empty text fails, and so does a number too large for int.
bool isAsciiNumber(const QString& typed, int* value) {
    if (typed.isEmpty()) return false;
    for (const QChar c : typed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    bool ok = false;
    *value = typed.toInt(&ok);
    return ok;
}

} // namespace

STMConfigWindowController::STMConfigWindowController(QWidget* parent, bool saveAtOpen) : QDialog(parent) {
    setObjectName(QStringLiteral("STMConfigWindow"));
    setWindowTitle(text("STM_CONFIG_TITLE"));
    info_ =
        launchMode() == 3 ? std::make_unique<STMPlistInfoForOrganizer>() : std::make_unique<STMPlistInfo>();
    // When the file cannot be read, the values are reset in memory; they reach the disk here only
    // with saveAtOpen, otherwise not before OK.
    if (!info_->readSettingPlistConfig()) info_->resetSettingPlistConfig();
    if (saveAtOpen) info_->saveSettingPlistConfig();

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("filesizeEditBox"));
    field_->setMaxLength(2);
    field_->setFixedWidth(48);
    field_->setAlignment(Qt::AlignRight);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    up_->setObjectName(QStringLiteral("filesizeStepperUp"));
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setObjectName(QStringLiteral("filesizeStepperDown"));
    connect(up_, &QToolButton::clicked, this, [this] { filesizeStepperAction(1); });
    connect(down_, &QToolButton::clicked, this, [this] { filesizeStepperAction(-1); });
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& typed) { textDidChange(typed); });

    const int stored = info_->intForKey(kSTMMaxFileSize, 3);
    // No usable entry gives 3, but a stored number outside 1 to 10 gives 1, not the nearest bound:
    // 25 becomes 1.
    setNumber(stored >= 1 && stored <= 10 ? stored : 1);

    preview_ = new QCheckBox(text("STM_CONFIG_SHOW_PREVIEW"), this);
    preview_->setObjectName(QStringLiteral("previewCheckBox"));
    preview_->setChecked(info_->intForKey(kSTMPreview, 1) != 0);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text("OK_BUTTON"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(text("CANCEL_BUTTON"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, [this] { okCWndAction(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelCWndAction(); });

    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    stepper->addWidget(up_);
    stepper->addWidget(down_);
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(text("STM_CONFIG_SIZE_LABEL"), this));
    size->addWidget(field_);
    size->addLayout(stepper);
    size->addWidget(new QLabel(text("STM_CONFIG_SIZE_UNIT"), this));
    size->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(size);
    layout->addWidget(preview_);
    layout->addWidget(buttons);
}

// setText does not emit textEdited, so changing the field here does not call textDidChange again.
void STMConfigWindowController::setNumber(int value) {
    accepted_ = value;
    field_->setText(QString::number(value));
}

// Runs on each user edit, so unfinished input is judged too. With 1 accepted, adding 0 gives 10
// and passes, while adding 2 gives 12, which beeps and restores 1; so does emptying the field. A
// leading zero is dropped: 05 becomes 5.
void STMConfigWindowController::textDidChange(const QString& typed) {
    int value = 0;
    if (!isAsciiNumber(typed, &value) || value < 1 || value > 10) {
        QApplication::beep();
        field_->setText(QString::number(accepted_));
        return;
    }
    setNumber(value);
}

void STMConfigWindowController::filesizeStepperAction(int step) {
    // Steps from the last valid value and stops at the ends: 10 + 1 stays 10 and 1 - 1 stays 1.
    setNumber(std::clamp(accepted_ + step, 1, 10));
}

void STMConfigWindowController::okCWndAction() {
    int value = 0;
    if (!isAsciiNumber(field_->text(), &value) || value < 1 || value > 10) {
        appkit::Alert alert;
        alert.key = QStringLiteral("STM_MSG_FIlESIZEINFO");
        alert.title = text("STM_MSG_TITLE");
        alert.message = text("STM_MSG_TITLE");
        alert.informative = text("STM_MSG_FIlESIZEINFO");
        alert.buttons = {text("OK_BUTTON")};
        appkit::AlertPresenter::current().runModal(alert);
        field_->setText(QString::number(accepted_));
        // The window stays open and nothing has been saved or reported.
        return;
    }
    info_->setPlistConfig(value, kSTMMaxFileSize);
    info_->setPlistConfig(preview_->isChecked() ? 1 : 0, kSTMPreview);
    info_->savePlistConfig();
    info_->saveSettingPlistConfig();
    closeMode_ = 1;
    done(QDialog::Accepted);
}

void STMConfigWindowController::cancelCWndAction() {
    closeMode_ = 2;
    done(QDialog::Rejected);
}

// The title bar's close button also ends here, through QDialog's reject, and is reported as Cancel
// because closeMode_ starts as 2. reported_ stops a repeated close from reporting again.
void STMConfigWindowController::done(int result) {
    QDialog::done(result);
    if (reported_) return;
    reported_ = true;
    // A launch mode found in the settings wins over that of the running send, which is only the
    // default.
    const int mode = info_->intForKey(kLaunchMode, launchMode());
    const int32_t rc = sendkit::STOHandleCloseSetting(mailInfoPlistPath(), mode, closeMode_);
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "MailSendPlugin", __LINE__, "windowShouldClose : %d", mode);
    if (rc != 0)
        printLog(QVLOG_LEVEL_NOTICE, __FILE__, "MailSendPlugin", __LINE__,
                 "STM_SettingClose, STOHandleCloseSetting failed. errCode:[%d]", rc);
}

void STMConfigWindowController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancelCWndAction(); // close code stays 2
        return;
    }
    QDialog::keyPressEvent(event);
}

bool STMConfigWindowController::event(QEvent* event) {
    // Every key equivalent is handled here: no menu shortcut (quit among them) reaches the application.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press
            // instead of matching it against shortcuts.
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

} // namespace qv::sendto::mail

unsigned runConfigSettingWndForOrganizer(void** controller) {
    // Must come before the constructor, which uses STMPlistInfoForOrganizer only when the mode is
    // already 3.
    qv::sendto::mail::setLaunchMode(3);
    auto* window = new qv::sendto::mail::STMConfigWindowController(nullptr, true);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    if (controller) *controller = window;
    return 0;
}
