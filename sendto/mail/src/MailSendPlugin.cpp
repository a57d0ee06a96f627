/*
 * Decides what a mail launch does: open the settings window, refuse the files, show the mail
 * window or send at once. The hand-over record must reach setContentInfo before initial runs,
 * because initial passes it to the controller it creates. The limits are checked before the
 * preview setting is read, so refused files get to neither runWindow nor processMailAtchment.
 */
#include "sendto/mail/MailSendPlugin.h"

#include "STMMainController.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "sendto/mail/STMConfigWindowController.h"
#include "sendto/mail/STMMailHandOff.h"
#include "sendto/mail/STMMailRules.h"
#include "sendto/mail/STMPlistInfo.h"

#include <QCoreApplication>
#include <QDateTime>

namespace qv::sendto::mail {

namespace {

int alertWithNumber(const char* key, int number) {
    appkit::Alert alert;
    alert.key = QString::fromLatin1(key);
    alert.title = strings::localizedString("STM_MSG_TITLE");
    alert.message = strings::localizedString("STM_MSG_TITLE");
    alert.informative = strings::localizedString(key).arg(number);
    alert.buttons = {strings::localizedString("YES_BUTTON")};
    return appkit::AlertPresenter::current().runModal(alert);
}

} // namespace

MailSendPlugin::MailSendPlugin() = default;
// Defined here because the header only forward-declares the two controllers, and unique_ptr needs
// their complete types to delete them.
MailSendPlugin::~MailSendPlugin() = default;

int MailSendPlugin::setContentInfo(const QVariantMap& contentInfo) {
    contentInfo_ = contentInfo;
    return 0;
}

int MailSendPlugin::setFiles(const QStringList& files) {
    files_ = files;
    return 0;
}

// The window is built once and kept in config_. A later call only brings it forward and returns
// kResultNoFiles, so that code does not always mean that files were missing.
int MailSendPlugin::runSTMConfig() {
    if (config_) {
        config_->show();
        config_->raise();
        return int(kResultNoFiles);
    }
    config_ = std::make_unique<STMConfigWindowController>();
    config_->setModal(true);
    config_->show();
    config_->raise();
    config_->activateWindow();
    return 0;
}

bool MailSendPlugin::checkFileValid() {
    const LimitCheck check = checkFileLimits(files_);
    if (check == LimitCheck::Within) return true;
    if (check == LimitCheck::TooMany)
        alertWithNumber("MAILSENDLAUNCHER_FILE_TOO_MANY", kMaxFileCount);
    else
        alertWithNumber("MAILSENDLAUNCHER_FILE_TOO_LAGER", kMaxTotalMiB);
    // main_ must exist by now, which is why initial creates the controller before it calls this
    // check.
    main_->showDeleteFileMessageInLaunching();
    return false;
}

int MailSendPlugin::initial(const QStringList& files, int openWindow, const QString&, int mode) {
    // Set before any settings window is built, since its constructor chooses the settings class by
    // launch mode.
    setLaunchMode(mode);
    deleteTempFiles2DaysBefore(mailCopyRoot(), QDateTime::currentDateTimeUtc());
    if (openWindow == 0) return runSTMConfig();
    if (openWindow != 1) return 0;
    if (files.isEmpty()) {
        appkit::Alert alert;
        alert.key = QStringLiteral("STM_MSG_NO_FILES_GIVEN");
        alert.title = strings::localizedString("STM_MSG_TITLE");
        alert.message = strings::localizedString("STM_MSG_TITLE");
        alert.informative = strings::localizedString("STM_MSG_NO_FILES_GIVEN");
        alert.buttons = {strings::localizedString("OK_BUTTON")};
        appkit::AlertPresenter::current().runModal(alert);
        QCoreApplication::exit(0);
        return int(kResultNoFiles);
    }
    setFiles(files);
    main_ = std::make_unique<STMMainController>(files_, contentInfo_);
    main_->openSettingBundle = [] {
        STMConfigWindowController window;
        window.exec();
        return 0;
    };
    if (!checkFileValid()) return kResultOverLimits;
    // A missing or non-numeric STMPreview counts as 1, so the mail window is skipped only when the
    // setting is 0.
    if (main_->settings().intForKey(kSTMPreview, 1) != 0) return main_->runWindow() ? 1 : 0;
    main_->processMailAtchment();
    return 0;
}

} // namespace qv::sendto::mail

extern "C" __attribute__((visibility("default"))) qv::sendto::SendPlugin* QVSendPrincipalClass() {
    return new qv::sendto::mail::MailSendPlugin;
}

long runSTMConfigForCarbon(void** controller) {
    auto* window = new qv::sendto::mail::STMConfigWindowController;
    window->show();
    if (controller) *controller = window;
    return 0;
}
