// Messages of the profile side through the application's alert presenter.
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/profiles/LocalizedString.h"

#include <QFileInfo>

namespace qv::profiles {

using qv::appkit::Alert;
using qv::appkit::AlertPresenter;

// Used by showMessage when its caller passes no delegate of its own. The value is copied when the
// alert is built, so a later change does not reach an alert that is already open.
QVProfileMessage::AlertDelegate QVProfileMessage::alertDelegate;

namespace {

using PE = QVProfileError;

// The key stays the untranslated id while the message is its localized text with the arguments
// filled in. Empty titles are skipped, so a button's index is its place among the titles present:
// with an empty first title, the second one gets index 0 and answers 1000.
Alert alertOf(const MessageMode& mode, const QVariantList& arguments, QVProfileMessage::AlertStyle style) {
    Alert alert;
    alert.key = mode.strInfo;
    alert.message = formatMessage(localizedString(mode.strInfo), arguments);
    alert.style = int(style);
    // The presenter shows its single default button when the record names none.
    for (const QString& title : {mode.strFirstButton, mode.strSecondButton, mode.strThirdButton})
        if (!title.isEmpty()) alert.buttons << title;
    return alert;
}

// The answer as the callers compare it: 1000 + the button's position; the help button is -1.
int answerOf(int index) {
    return index < 0 ? index : kAlertFirstButtonReturn + index;
}

// With a window, the presenter's sheet takes over `done`. Without one, runModal's result goes
// straight into `done`, so the callback has run before this function returns.
void present(QWidget* window, const Alert& alert, std::function<void(int)> done) {
    if (window)
        AlertPresenter::current().showSheet(window, alert, std::move(done));
    else
        done(AlertPresenter::current().runModal(alert));
}

} // namespace

// A registry entry alone is not enough: the file it names must also be executable, so an entry
// whose program has been deleted gives false.
bool QVProfileMessage::isOnlineUpdaterInstalled() {
    const auto program = qv::launch::Registry::shared().program(QLatin1String(kOnlineUpdaterBundleID));
    return program && QFileInfo(program->executable).isExecutable();
}

// The error supplies the texts and the help topic through its message mode, and the answer comes
// back through `callback`, not as a return value. A null window makes the alert modal, and the
// callback then runs before this method returns.
void QVProfileMessage::showMessage(QWidget* window, const QVProfileError& error,
                                   const QVariantList& arguments, AlertStyle alertStyle, Callback callback,
                                   QWidget* linkView, AlertDelegate msgDelegate) {
    const MessageMode mode = error.generateMsgMode();
    Alert alert = alertOf(mode, arguments, alertStyle);
    // get_if gives null when the error holds another kind of code, so the updater check below
    // applies to setting errors alone.
    const auto* setting = std::get_if<PE::QVSettingErrorCode>(&error.value);
    // Index 0 is the first title only if that title is not empty, because alertOf skips empty
    // ones. Without this test, index 0 could disable the second button instead.
    if (setting &&
        (*setting == PE::QVSettingErrorCode::basePackageError ||
         *setting == PE::QVSettingErrorCode::baseAndLanguagePackageError) &&
        !mode.strFirstButton.isEmpty() && !isOnlineUpdaterInstalled())
        alert.disabledButtons << 0;
    // Stays default-constructed when the mode shows no help.
    QVAlert target;
    if (mode.showHelp) {
        alert.helpAnchor = mode.topic;
        target = QVAlert{mode.topic, mode.detailId, mode.showScannerType};
    }
    if (linkView) {
        alert.accessory = linkView;
        alert.linkAccessory = true;
    }
    AlertDelegate delegate = msgDelegate ? std::move(msgDelegate) : alertDelegate;
    if (mode.showHelp) {
        // The help button leaves the alert open and goes to the delegate.
        alert.showsHelp = true;
        // Captures copies, since a sheet can still be open after this method's locals are gone.
        alert.onHelp = [delegate, target] {
            if (delegate) delegate(target);
        };
    }
    // A negative index goes to the delegate and ends there, without calling `callback`. Other
    // indexes are translated first, so index 1 reaches the caller as 1001.
    present(window, alert, [callback = std::move(callback), delegate, target](int index) {
        if (index < 0) {
            if (delegate) delegate(target);
            return;
        }
        if (callback) callback(answerOf(index));
    });
}

void QVProfileMessage::showVersionMessage(QWidget* window) {
    const MessageMode mode = PE::generateMsgMode(PE::QVManagerErrorCode::smErrDazuVersionLow);
    Alert alert = alertOf(mode, {}, AlertStyle::Warning);
    // Replaces the titles alertOf gathered, so the first title holds index 0 even when empty and a
    // third is dropped. The comparison in the sheet's handler relies on that position.
    alert.buttons = QStringList{mode.strFirstButton, mode.strSecondButton};
    if (!window) {
        AlertPresenter::current().runModal(alert);
        return;
    }
    AlertPresenter::current().showSheet(window, alert, [](int index) {
        if (answerOf(index) == kAlertFirstButtonReturn) launchOnlineUpdateApplication();
    });
}

namespace {

// A one-button alert of a finished text.
Alert plainAlert(const QString& info, QVProfileMessage::AlertStyle style, const QString& title) {
    // The text arrives already localized, so it serves as both key and message, and no arguments
    // are filled in.
    Alert alert;
    alert.key = info;
    alert.message = info;
    alert.title = title;
    alert.style = int(style);
    alert.buttons = QStringList{localizedString("IDS_TITLE_OK")};
    return alert;
}

} // namespace

// Manager codes take the text of their message mode, and platform codes put their number into a
// common text. Any other kind leaves the switch and gets the fixed English sentence.
QString QVProfileMessage::errorText(const WndActionError& error, const QString& formatArgument) {
    switch (error.kind) {
    case WndActionError::Kind::manager: {
        const auto code = static_cast<QVProfileError::QVManagerErrorCode>(error.code);
        const QString text = localizedString(QVProfileError::generateMsgMode(code).strInfo);
        // Only the in-use message names the model, and only where its text has the place for it.
        const bool named = code == QVProfileError::QVManagerErrorCode::resetScannerOCCUPIED &&
                           text.contains(QLatin1String("%1"));
        // QString::arg prints a run-time warning when the text has no place marker, so a text
        // without one is returned unchanged.
        return named ? text.arg(formatArgument) : text;
    }
    case WndActionError::Kind::platform:
        return localizedString("IDS_MSG_ERROR_COMMON").arg(error.code);
    case WndActionError::Kind::other:
        break;
    }
    return QStringLiteral("no error description");
}

// Blocks until the alert is answered. The one OK button has index 0, so pressing it returns 1000.
int QVProfileMessage::showAlertMessage(const QString& info, AlertStyle alertStyle, const QString& title) {
    return answerOf(AlertPresenter::current().runModal(plainAlert(info, alertStyle, title)));
}

// The answer arrives through `completion`, which may be empty.
void QVProfileMessage::showModalAlertMessage(const QString& info, AlertStyle alertStyle, const QString& title,
                                             QWidget* parent, Callback completion) {
    AlertPresenter::current().showApplicationModal(parent, plainAlert(info, alertStyle, title),
                                                   [completion = std::move(completion)](int index) {
                                                       if (completion) completion(answerOf(index));
                                                   });
}

// A null `linkView` leaves a plain one-button alert.
int QVProfileMessage::showAlertMessageWithLink(const QString& info, AlertStyle alertStyle,
                                               QWidget* linkView) {
    Alert alert = plainAlert(info, alertStyle, QString());
    if (linkView) {
        alert.accessory = linkView;
        alert.linkAccessory = true;
    }
    return answerOf(AlertPresenter::current().runModal(alert));
}

// A null `sheetWindow` turns the sheet into a modal alert, and `completion` then runs before this
// method returns.
void QVProfileMessage::showAlertSheetMessage(const QString& info, AlertStyle alertStyle, const QString& title,
                                             QWidget* sheetWindow, Callback completion) {
    present(sheetWindow, plainAlert(info, alertStyle, title),
            [completion = std::move(completion)](int index) {
                if (completion) completion(answerOf(index));
            });
}

void QVProfileMessage::launchOnlineUpdateApplication() {
    const auto program = qv::launch::Registry::shared().program(QLatin1String(kOnlineUpdaterBundleID));
    // Starts as the not-found text and changes once an executable has been found but launch gives
    // no positive result, so the user learns which step failed.
    const char* failure = "IDS_Error_OnlineUpdateAppNotFound";
    if (program && QFileInfo(program->executable).isExecutable()) {
        if (qv::launch::launch(*program) > 0) return;
        failure = "IDS_Error_OnlineUpdateAppOpenFailed";
    }
    showAlertMessage(localizedString(failure), AlertStyle::Warning, QString());
}

} // namespace qv::profiles
