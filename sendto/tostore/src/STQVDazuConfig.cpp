// STQVDazuConfig: the settings bundle of the send-to-store program. A host loads it by path, calls
// runSTQVDazuConfig with the address of its controller slot and runs the window modally; the window
// reports its close through the send-to programs' close report.

#include "sendto/shared/SendKitShared.h"
#include "sendto/tostore/STQVDazuRecords.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv::sendto::tostore {

namespace {

QString text(const char* key) {
    return strings::localizedString(key);
}

// One settings_ object serves the whole life of the dialog: the constructor reads it, OK writes
// and saves it, and closeEvent takes the launch mode from it. Every way out ends in closeEvent, so
// a new button has to set m_nCloseMode_ and call close() rather than call done() itself.
class ScanToQVDazuSettingWinCtl : public QDialog {
public:
    ScanToQVDazuSettingWinCtl() {
        setObjectName(QStringLiteral("ScanToQVDazuSetting"));
        setWindowTitle(text("STO_DIALOG_TITLE"));
        if (!settings_.readSettingPlistConfig()) settings_.resetSettingPlistConfig();
        ShowQuvindraDazuWindow_Setting_ = new QRadioButton(text("STO_MSG_SHOW_WITH_QUVINDRA_DAZU"), this);
        ShowQuvindraDazuWindow_Setting_->setObjectName(QStringLiteral("ShowQuvindraDazuWindow_Setting"));
        DoNotShowTheDialogAgain_Setting_ = new QRadioButton(text("STO_MSG_DO_NOT_SHOW_WINDOW"), this);
        DoNotShowTheDialogAgain_Setting_->setObjectName(QStringLiteral("DoNotShowTheDialogAgain_Setting"));
        // A key that is missing or holds no number counts as 0 and leaves its button unchecked;
        // other numbers check it, so 1 and 2 look the same here.
        const auto state = [this](const char* key) {
            return plist::variantAsInteger(settings_.getConfigForKey(QLatin1String(key))).value_or(0) != 0;
        };
        ShowQuvindraDazuWindow_Setting_->setChecked(state("QVDazuWndDisplay"));
        DoNotShowTheDialogAgain_Setting_->setChecked(state("STQVDazuDialogDisPlay"));
        auto* cancel = new QPushButton(text("CANCEL_BUTTON"), this);
        cancel->setObjectName(QStringLiteral("cancelCWnd"));
        auto* ok = new QPushButton(text("OK_BUTTON"), this);
        ok->setObjectName(QStringLiteral("okCWnd"));
        // Enter presses OK, and the focus set at the end of the constructor lets Space do so too.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { okCWndAction(); });
        connect(cancel, &QPushButton::clicked, this, [this] { cancelCWndAction(); });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        auto* all = new QVBoxLayout(this);
        all->addWidget(ShowQuvindraDazuWindow_Setting_);
        all->addWidget(DoNotShowTheDialogAgain_Setting_);
        all->addLayout(buttons);
        ok->setFocus();
    }

private:
    // Both switches are saved to the file before close(), so the new values are already on disk
    // when closeEvent hands over the file's path.
    void okCWndAction() {
        settings_.setSettingPlistConfig(ShowQuvindraDazuWindow_Setting_->isChecked() ? 1 : 0,
                                        QStringLiteral("QVDazuWndDisplay"));
        settings_.setSettingPlistConfig(DoNotShowTheDialogAgain_Setting_->isChecked() ? 1 : 0,
                                        QStringLiteral("STQVDazuDialogDisPlay"));
        settings_.saveSettingPlistConfig();
        // The mode has to be set before close(), because closeEvent passes it on both in the
        // report and as the dialog's result.
        m_nCloseMode_ = 1;
        close();
    }

    // Nothing is written here, so the settings file keeps what it held when the dialog opened.
    void cancelCWndAction() {
        m_nCloseMode_ = 2;
        close();
    }

    // Every close (OK, Cancel, the close box) reports once and ends the host's modal loop.
    void closeEvent(QCloseEvent* event) override {
        if (!reported_) {
            // The flag goes up before the report and done(), so a close event that arrives while
            // they run is accepted without a second report.
            reported_ = true;
            const int launchMode = int(
                plist::variantAsInteger(settings_.getConfigForKey(QStringLiteral("LaunchMode"))).value_or(0));
            // A nonzero code is only logged. done() still runs, otherwise the host would stay in
            // its modal loop after a failed report.
            const int32_t code =
                sendkit::STOHandleCloseSetting(STQVDazuPlistInfo::infoPlistPath(), launchMode, m_nCloseMode_);
            QVLOG_INFO("windowShouldClose : %d", launchMode);
            if (code != 0)
                QVLOG_ERROR("STQVDazu_SettingClose, STOHandleCloseSetting failed. errCode:[%d]", int(code));
            done(m_nCloseMode_);
        }
        event->accept();
    }

    // Escape reaches a dialog through reject(), which by default hides it without this report.
    // Sending it through Cancel makes it end with mode 2 like the button.
    void reject() override { cancelCWndAction(); }

    STQVDazuPlistInfo settings_;
    QRadioButton* ShowQuvindraDazuWindow_Setting_ = nullptr;
    QRadioButton* DoNotShowTheDialogAgain_Setting_ = nullptr;
    // Starting at 2 makes the close box count as Cancel, since that path reaches closeEvent
    // without passing through either button's handler.
    int m_nCloseMode_ = 2;
    bool reported_ = false;
};

} // namespace

} // namespace qv::sendto::tostore

// The call returns as soon as the window is shown, and the window lives on the heap beyond it.
// With a null slot the window still opens, but the caller gets no pointer to it.
extern "C" __attribute__((visibility("default"))) int runSTQVDazuConfig(void** controller) {
    QVLOG_INFO("STQVDazuConfig Setting Open");
    auto* window = new qv::sendto::tostore::ScanToQVDazuSettingWinCtl;
    // The size must be settled before the frame is measured, or the window would be centred by its
    // old size.
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    if (controller) *controller = window;
    QVLOG_INFO("STQVDazuConfig Setting Open success");
    return 0;
}
