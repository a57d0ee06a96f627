#pragma once

// The error alert of a failed document task, and the main window's error presenter.
//
// QVHCommonMessage turns an error (message, button titles and one recovery action per button) into
// an alert on the window it belongs to: it first takes down a progress sheet still standing there,
// adds the link line and the Help button for the messages that need them (chosen by the error's
// code; by its message only for an error without a code), makes Cancel (or Continue, for the
// export/import window) the default, and runs the recovery action of the pressed button with the
// operation's session id. Without the window it belongs to, the alert shows application-modal on the
// active window, or on none, so that its recovery still runs.
//
// QVHErrorRegister shows each new error of the store's Error slice through a QVHCommonMessage, on
// the GUI thread, once per error object.

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/QVErrorDefine.h"

#include "dazu/state/Models.h"

#include "QVReduxKit/Listener.h"
#include "QVReduxKit/Store.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

// The error's secondary text (read at release, see below).
inline constexpr char kNSLocalizedRecoverySuggestionErrorKey[] = "localizedRecoverySuggestion";
// The controller property value of the export/import progress window.
inline constexpr char kImExportProgressWindowController[] = "QVProgressForImExportWndCtl";

class QVHCommonMessage : public std::enable_shared_from_this<QVHCommonMessage> {
public:
    // `errorCode`: the task error code the error was made from, when it has one.
    static std::shared_ptr<QVHCommonMessage> create(QWidget* parentwindow, const QVHError& err,
                                                    const QString& sessionID,
                                                    std::optional<int> errorCode = std::nullopt);
    // Posts shouldOpenUserFolderSettingWnd when the error suggests the user-folder settings.
    ~QVHCommonMessage();

    // On the main window: the recovery actions answer.
    void showSheetModalDialogWith(AlertStyle iAlertStyle);
    // On the export/import window: the recovery actions answer, no notification.
    void showImExSheetModalDialogWith(AlertStyle iAlertStyle);
    // On the main window: the two callbacks answer instead of the recovery actions.
    void showhelpSheetModalDialogWith(AlertStyle iAlertStyle, std::function<void()> firstResponse,
                                      std::function<void()> secondResponse);
    // As above, with the link line always and never the Help button; Cancel becomes the default when
    // asked.
    void showhelpSheetModalDialogWithPath(AlertStyle iAlertStyle, bool bChangeDefBtn,
                                          std::function<void()> firstResponse,
                                          std::function<void()> secondResponse);

    const std::optional<qv::appkit::Alert>& alertMessage() const { return alertMessage_; }
    QWidget* parentWindow() const { return parentWindow_; }
    const std::optional<QVHError>& error() const { return error_; }
    const std::optional<QString>& strsessionID() const { return strsessionID_; }
    const std::shared_ptr<AlertofHelp>& messageHelp() const { return messageHelp_; }

    // The message of the error needs the link line, and the Help button.
    bool checkMsgIsNeedLink() const;
    bool needsHelpButton() const;

private:
    QVHCommonMessage(QWidget* parentwindow, const QVHError& err, const QString& sessionID,
                     std::optional<int> errorCode);
    // The error's description when it is text.
    std::optional<QString> description() const;
    void attachLink();
    void attachHelpButton();
    void decorate();
    void _makeDefaultButton();
    void _makeDefaultButtonForImExMessage();
    // Takes down the shared progress sheet (or the export/import progress window) when it is the
    // parent window or stands on `target`.
    void takeDownProgress(QWidget* target, bool imExport);
    // Shows the alert on `target`, or application-modal when there is none; `done` gets the index of
    // the pressed button.
    void present(QWidget* target, const char* what, std::function<void(int)> done);
    void runRecovery(int index) const;

    std::optional<qv::appkit::Alert> alertMessage_;
    QPointer<QWidget> parentWindow_;
    std::optional<QVHError> error_;
    std::optional<QString> strsessionID_;
    std::shared_ptr<AlertofHelp> messageHelp_;
    std::optional<QVHErrorCode> code_;
    // The message key the alert is recorded under.
    QString key_;
};

class QVHErrorRegister {
public:
    // Subscribes to the shared store (nothing without one).
    QVHErrorRegister();
    // Subscribes to `store`; a null store leaves it unsubscribed.
    explicit QVHErrorRegister(const redux::StorePtr<redux::StateDict>& store);
    ~QVHErrorRegister();
    QVHErrorRegister(const QVHErrorRegister&) = delete;
    QVHErrorRegister& operator=(const QVHErrorRegister&) = delete;

    // The listener's handler with the Error slice's old and new values; from any thread.
    void handleChange(const QVariant& oldValue, const QVariant& newValue);

    bool isSubscribed() const { return unSubscriber != nullptr; }
    QWidget* errMainwindow() const { return errMainwindow_; }

    // The main window when an error names none; findContentMainWindow() by default.
    static std::function<QWidget*()>& mainWindowLookup();

private:
    // GUI thread.
    void show(const QVHErrorInfo& info);
    QPointer<QWidget> errMainwindow_;
    redux::UnsubscriberPtr unSubscriber;
    // Lets a queued show find out that the presenter is gone.
    std::shared_ptr<QVHErrorRegister*> self_ = std::make_shared<QVHErrorRegister*>(this);
};

// Makes the task errors of the state layer carry the localised messages of their codes.
void installTaskErrorMessages();

} // namespace qv::dazu
