/*
 * Turns button titles and texts into a sheet alert on a window and reports the pressed button to a
 * callback. MessageMode::make fills in the buttons, help and style; strTxt and strInfo are left
 * for the caller to set before showComfirmMessage reads them.
 */
#include "qv/wizard/Messages.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"

namespace qv::wizard {

namespace {

QString title(const char* key) {
    return key && *key ? qv::strings::localizedString(key) : QString();
}

} // namespace

MessageMode MessageMode::make(const char* first, const char* second, const char* third, const char* forth,
                              bool showHelp, helpIconButtonTopic helpTopic, QWidget* accessoryView,
                              AlertStyle alertStyle) {
    MessageMode mode;
    mode.strFirstButton = title(first);
    mode.strSecondButton = title(second);
    mode.strThirdButton = title(third);
    mode.strForthButton = title(forth);
    mode.showHelp = showHelp;
    mode.helpIconTopic = helpTopic;
    mode.accessoryView = accessoryView;
    mode.alertStyle = alertStyle;
    return mode;
}

void showComfirmMessage(QObject* delegate, QWidget* window, const MessageMode& mode,
                        std::function<void(qint64 response)> callback) {
    // Without a window the callback is not called, so a caller must not count on it for clean-up.
    if (!window) {
        QVLOG_ERROR("window is nil");
        return;
    }
    qv::appkit::Alert alert;
    alert.key = mode.strTxt;
    alert.message = mode.strTxt;
    alert.informative = mode.strInfo;
    alert.style = int(mode.alertStyle);
    if (mode.showHelp) {
        alert.showsHelp = true;
        // QPointer turns null when the delegate is destroyed, so a later help click does nothing.
        // The topic is copied because mode may be gone by then.
        QPointer<QObject> target = delegate;
        const QVAlert shown{mode.helpIconTopic};
        if (dynamic_cast<QVAlertDelegate*>(delegate))
            alert.onHelp = [target, shown] {
                if (auto* d = dynamic_cast<QVAlertDelegate*>(target.data())) d->alertShowHelp(shown);
            };
    }
    // Empty titles are skipped and the response counts the buttons that are left: with "A", an
    // empty title and "B", B has index 1 and reports kAlertFirstButtonReturn + 1.
    for (const QString& button :
         {mode.strFirstButton, mode.strSecondButton, mode.strThirdButton, mode.strForthButton})
        if (!button.isEmpty()) alert.buttons << button;
    // Without a title the alert has the one default button.
    if (alert.buttons.isEmpty()) alert.buttons << qv::strings::localizedString("IDS_BTN_OK");
    alert.defaultButton = 0;
    alert.accessory = mode.accessoryView;
    // A negative index ends the sheet without a call to the callback.
    qv::appkit::AlertPresenter::current().showSheet(window, alert, [callback](int button) {
        if (callback && button >= 0) callback(kAlertFirstButtonReturn + button);
    });
}

} // namespace qv::wizard
