/*
 * Shows errors from the shared store as alerts. QVHErrorRegister listens to the store, drops
 * changes that need no message and queues the rest to the main queue, where show creates a
 * QVHCommonMessage and picks the sheet for the main or the import and export window. The message
 * closes progress windows in the way, adds link and help button, chooses the default button and
 * presents the alert. The chosen button's index then drives the error's recovery. The answer
 * callback owns the message, so it outlives the function that showed it.
 */
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/common/QVHAlertLinkViewCtl.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NotificationInfo.h"
#include "dazu/common/UI/QVButtons.h"

#include "dazu/state/SmallSlices.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"

#include <QApplication>
#include <QDialog>
#include <QThread>

namespace qv::dazu {

namespace {

using C = QVHErrorCode;

QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// The messages with the link line; the first three also get the Help button.
constexpr const char* kHelpKeys[] = {"IDS_Error_LocalFileNotExist", "IDS_Menu_SaveImage_ErrMsg_localIllegal",
                                     "IDS_Error_TskErr_AccessError_LocalFolder"};
// Messages that get the link line without the Help button; checkMsgIsNeedLink tests both lists,
// needsHelpButton just the first.
constexpr const char* kLinkOnlyKeys[] = {"IDS_Error_TskErr_DBProcess", "IDS_Error_TskErr_FolderAccessError",
                                         "IDS_Error_TskErr_AccessError_NetFolder",
                                         "IDS_UserData_ImExport_Decompression_Error_Message",
                                         "IDS_Error_TskErr_FileAccessError"};

template <size_t N> bool keyIn(const QString& key, const char* const (&keys)[N]) {
    for (const char* k : keys)
        if (key == QLatin1String(k)) return true;
    return false;
}
// Compares with the translated texts, for errors that carry a description but no code. It matches
// only if the description came from the same localization.
template <size_t N> bool textIn(const QString& text, const char* const (&keys)[N]) {
    for (const char* k : keys)
        if (text == localized(k)) return true;
    return false;
}

// A null window is controlled by nothing, so callers need no test of their own.
bool controlledBy(const QWidget* window, const char* controller) {
    return window && window->property(kWindowControllerProperty).toString() == QLatin1String(controller);
}

QDialog* sharedProgressSheet() {
    QVProgressWndCtl* ctl = QVProgressWndCtl::shareWndCtl();
    return ctl->window();
}

// Closes a progress window from code: its buttons first, so that nothing is pressed on the way out.
void closeProgressWindow(QWidget* window) {
    if (!window) return;
    // The shared sheet's buttons belong to its controller, while in any other progress window the
    // cancel button is found by its object name.
    if (window == sharedProgressSheet()) {
        QVProgressWndCtl* ctl = QVProgressWndCtl::shareWndCtl();
        if (ctl->btnCancel) ctl->btnCancel->setEnabled(false);
        ctl->setCloseButtonEnabled(false);
    } else if (auto* cancel = window->findChild<QWidget*>(QStringLiteral("btnCancel"))) {
        cancel->setEnabled(false);
    }
    // A dialog is rejected so that it ends with a result, as code waiting for that result expects;
    // a plain widget can only be closed.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// Builds the alert from the error's user info and ignores entries of the wrong type. The order of
// the buttons must be kept, because the index of the pressed one is passed on as the recovery
// option.
qv::appkit::Alert alertFromError(const QVHError& error, std::optional<QString> description) {
    qv::appkit::Alert alert{};
    alert.title = localized("IDS_Default_Window_Name");
    alert.message = description.value_or(QString());
    const QVariant suggestion = error.userInfo().value(QLatin1String(kNSLocalizedRecoverySuggestionErrorKey));
    if (suggestion.typeId() == QMetaType::QString) alert.informative = suggestion.toString();
    const QVariant options =
        error.userInfo().value(QLatin1String(ErrorInfoKey::NSLocalizedRecoveryOptionsErrorKey));
    if (options.typeId() == QMetaType::QStringList) alert.buttons = options.toStringList();
    // The task errors name their buttons by their keys; a title given as text stays as it is.
    for (QString& title : alert.buttons)
        if (title.startsWith(QLatin1String("IDS_"))) title = routesLocalizer()(title);
    // Without titles the platform gives one OK button.
    if (alert.buttons.isEmpty()) alert.buttons = {localized("IDS_Title_Button_OK")};
    return alert;
}

} // namespace

// ---- the message ----

std::shared_ptr<QVHCommonMessage> QVHCommonMessage::create(QWidget* parentwindow, const QVHError& err,
                                                           const QString& sessionID,
                                                           std::optional<int> errorCode) {
    // A message must be owned by a shared pointer, because present calls shared_from_this, which
    // needs an existing owner.
    return std::shared_ptr<QVHCommonMessage>(new QVHCommonMessage(parentwindow, err, sessionID, errorCode));
}

QVHCommonMessage::QVHCommonMessage(QWidget* parentwindow, const QVHError& err, const QString& sessionID,
                                   std::optional<int> errorCode)
    : parentWindow_(parentwindow), error_(err), strsessionID_(sessionID),
      messageHelp_(AlertofHelp::create()) {
    // Code 0 reports success and names no message.
    if (errorCode && *errorCode != 0) code_ = errorCodeFromRaw(*errorCode);
    alertMessage_ = alertFromError(err, description());
    const QVariant key = err.userInfo().value(QStringLiteral("key"));
    // The key comes from the first source available: the code, then a string under "key" in the
    // user info, then the description. It identifies the alert and appears in the log line of
    // present.
    key_ = code_                                ? errorMessageKey(*code_)
           : key.typeId() == QMetaType::QString ? key.toString()
                                                : description().value_or(QString());
    alertMessage_->key = key_;
}

// The request to open the folder settings waits until the message is destroyed. The answer
// callback holds a reference, so this can't happen while the presenter still keeps that callback.
QVHCommonMessage::~QVHCommonMessage() {
    if (!error_) return;
    const QVariant suggestion =
        error_->userInfo().value(QLatin1String(kNSLocalizedRecoverySuggestionErrorKey));
    if (suggestion.typeId() == QMetaType::QString &&
        suggestion.toString() == localized("IDS_Error_TskErr_UserFolder_Exist"))
        NotificationCenter::defaultCenter().post(
            QLatin1String(NotificationName::shouldOpenUserFolderSettingWnd));
}

// Nullopt means that the error has no text, which is different from an empty text: decorate and
// the notifications after recovery are skipped only for the former.
std::optional<QString> QVHCommonMessage::description() const {
    if (!error_) return std::nullopt;
    const QVariant v = error_->userInfo().value(QLatin1String(ErrorInfoKey::NSLocalizedDescriptionKey));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A code is compared by message key, which does not depend on the language; the translated text is
// the fallback for errors without a code.
bool QVHCommonMessage::checkMsgIsNeedLink() const {
    if (code_) {
        const QString key = errorMessageKey(*code_);
        return keyIn(key, kHelpKeys) || keyIn(key, kLinkOnlyKeys);
    }
    const auto text = description();
    return text && (textIn(*text, kHelpKeys) || textIn(*text, kLinkOnlyKeys));
}

bool QVHCommonMessage::needsHelpButton() const {
    if (code_) return keyIn(errorMessageKey(*code_), kHelpKeys);
    const auto text = description();
    return text && textIn(*text, kHelpKeys);
}

// The link view comes from one shared controller, so it is updated before it is placed in this
// alert.
void QVHCommonMessage::attachLink() {
    QVHAlertLinkViewCtl::shared().updateViewCTL();
    alertMessage_->accessory = QVHAlertLinkViewCtl::shared().view();
}

void QVHCommonMessage::attachHelpButton() {
    messageHelp_->attachHelp(*alertMessage_, QLatin1String(kTopicContentsFileNotFound));
}

// An error without a description gets neither link nor Help button, even if its code is in the
// lists.
void QVHCommonMessage::decorate() {
    if (!description()) return;
    if (checkMsgIsNeedLink()) attachLink();
    if (needsHelpButton()) attachHelpButton();
}

void QVHCommonMessage::_makeDefaultButton() {
    makeDefaultButton(*alertMessage_);
}

// Prefers Continue, then a new export or import, then OK. Titles New Export and Continue in that
// order give index 1, because each search covers all the titles before the next one starts.
// Without a match the default stays as it was.
void QVHCommonMessage::_makeDefaultButtonForImExMessage() {
    const QStringList& titles = alertMessage_->buttons;
    // Returns the first title that matches any of the given keys, so within one group the position
    // of the button decides, not the order of the keys.
    auto first = [&](std::initializer_list<const char*> keys) {
        for (int i = 0; i < titles.size(); ++i)
            for (const char* k : keys)
                if (titles[i] == localized(k)) return i;
        return -1;
    };
    int index = first({"IDS_UserData_ImExport_Continue_Button_Title"});
    if (index < 0)
        index = first(
            {"IDS_UserData_ImExport_NewExport_Button_Title", "IDS_UserData_ImExport_NewImport_Button_Title"});
    if (index < 0) index = first({"IDS_Title_Button_OK"});
    if (index >= 0) alertMessage_->defaultButton = index;
}

// Closes the parent only if it is itself the progress window of the given kind; any other parent
// stays open. Sheets of both kinds on the target are closed afterwards.
void QVHCommonMessage::takeDownProgress(QWidget* target, bool imExport) {
    if (imExport) {
        if (controlledBy(parentWindow_, kImExportProgressWindowController))
            closeProgressWindow(parentWindow_);
    } else if (parentWindow_ && parentWindow_ == sharedProgressSheet()) {
        closeProgressWindow(parentWindow_);
    }
    if (!target) return;
    // A progress sheet still standing on the window would keep the alert behind it.
    for (QDialog* sheet : qv::appkit::SheetRegistry::shared().sheets(target))
        if (sheet == sharedProgressSheet() || controlledBy(sheet, kImExportProgressWindowController))
            closeProgressWindow(sheet);
}

// Shows a sheet if there is a target window. Without one the alert is still shown, modal to the
// application, so that done gets its answer and recovery is not lost.
void QVHCommonMessage::present(QWidget* target, const char* what, std::function<void(int)> done) {
    // The answer keeps the message alive.
    auto answer = [self = shared_from_this(), done = std::move(done)](int index) { done(index); };
    if (target)
        return qv::appkit::AlertPresenter::current().showSheet(target, *alertMessage_, std::move(answer));
    // This may be null if no window of the application is active.
    QWidget* active = QApplication::activeWindow();
    QVLOG_INFO("no %s for the alert %s: shown on its own", what, qPrintable(key_));
    qv::appkit::AlertPresenter::current().showApplicationModal(active, *alertMessage_, std::move(answer));
}

// Only the indexes 0 to 2 are passed on; another answer leaves the error without recovery.
void QVHCommonMessage::runRecovery(int index) const {
    if (!error_ || index < 0 || index > 2) return;
    error_->attemptRecovery(index, strsessionID_);
}

void QVHCommonMessage::showSheetModalDialogWith(AlertStyle iAlertStyle) {
    QWidget* main = findContentMainWindow();
    // Progress windows must go before the alert is presented on the same window.
    takeDownProgress(main, false);
    alertMessage_->style = int(iAlertStyle);
    decorate();
    _makeDefaultButton();
    present(main, "main window", [this](int index) {
        // Recovery runs before the notifications, so their receivers see the state it leaves
        // behind. Using this in the callback relies on the reference that present stores beside
        // it.
        runRecovery(index);
        const auto text = description();
        const QVariant attempters =
            error_->userInfo().value(QLatin1String(ErrorInfoKey::NSRecoveryAttempterErrorKey));
        // Errors with another kind of attempter, or without a description, end after recovery and
        // post nothing.
        if (attempters.metaType() != QMetaType::fromType<QVHRecoveryAttempters>() || !text) return;
        // The failed request's session tells a rename's failure from any other error.
        QVariantMap info;
        if (strsessionID_) info.insert(QLatin1String(ReplyKey::SessionID), *strsessionID_);
        NotificationCenter::defaultCenter().post(rawValue(NotificationInfo::TitleChangeFail), nullptr, info);
        const bool noScanHistory = code_ ? *code_ == C::QVH_Cloud_NoScanHistory
                                         : *text == localized("IDS_Error_Cloud_NoScanHistory");
        // The notification follows the first button only, so the other answers leave the selection
        // alone.
        if (noScanHistory && index == 0)
            NotificationCenter::defaultCenter().post(
                QLatin1String(NotificationName::ShouldSelectQCloudNotification));
    });
}

// Follows the same steps as the main window version, but on the import and export window, with its
// own order of default buttons and without notifications afterwards.
void QVHCommonMessage::showImExSheetModalDialogWith(AlertStyle iAlertStyle) {
    QWidget* window = importAndExportDataWindow();
    takeDownProgress(window, true);
    alertMessage_->style = int(iAlertStyle);
    decorate();
    _makeDefaultButtonForImExMessage();
    present(window, "export/import window", [this](int index) { runRecovery(index); });
}

// Leaves progress windows open and does not run the error's recovery: the two callbacks replace
// it. Button 0 calls the first and button 1 the second; an empty callback or a higher index does
// nothing.
void QVHCommonMessage::showhelpSheetModalDialogWith(AlertStyle iAlertStyle,
                                                    std::function<void()> firstResponse,
                                                    std::function<void()> secondResponse) {
    QWidget* main = findContentMainWindow();
    alertMessage_->style = int(iAlertStyle);
    decorate();
    present(main, "main window", [firstResponse, secondResponse](int index) {
        if (index == 0 && firstResponse) firstResponse();
        if (index == 1 && secondResponse) secondResponse();
    });
}

// Attaches the link whatever the error is, adds no Help button, and moves the default to the
// cancel button only on request.
void QVHCommonMessage::showhelpSheetModalDialogWithPath(AlertStyle iAlertStyle, bool bChangeDefBtn,
                                                        std::function<void()> firstResponse,
                                                        std::function<void()> secondResponse) {
    QWidget* main = findContentMainWindow();
    alertMessage_->style = int(iAlertStyle);
    if (bChangeDefBtn) makeDefaultButton(*alertMessage_);
    attachLink();
    present(main, "main window", [firstResponse, secondResponse](int index) {
        if (index == 0 && firstResponse) firstResponse();
        if (index == 1 && secondResponse) secondResponse();
    });
}

// ---- the presenter ----

std::function<QWidget*()>& QVHErrorRegister::mainWindowLookup() {
    // Returns a reference so that the lookup can be replaced; show calls it when it has no main
    // window yet.
    static std::function<QWidget*()> lookup = [] { return findContentMainWindow(); };
    return lookup;
}

QVHErrorRegister::QVHErrorRegister() : QVHErrorRegister(redux::QVStore::shared()) {}

// The texts are installed even without a store, since other users of the provider need them too;
// then no subscription is made.
QVHErrorRegister::QVHErrorRegister(const redux::StorePtr<redux::StateDict>& store) {
    installTaskErrorMessages();
    if (!store) return;
    // The selector reduces both states to a pair of error records, and handleChange receives that
    // pair. The listener holds a bare this, so the subscription must end before the presenter
    // does.
    unSubscriber = store->subscribe(redux::makeListener(
        [this](const QVariant& oldValue, const QVariant& newValue) { handleChange(oldValue, newValue); },
        [](const QVariant& oldState,
           const QVariant& newState) -> std::optional<std::pair<QVariant, QVariant>> {
            return QVHErrorSelector({asStringMap(oldState), asStringMap(newState)});
        }));
}

// Ends the subscription so that the store can't call a destroyed presenter.
QVHErrorRegister::~QVHErrorRegister() {
    if (unSubscriber) unSubscriber->unsubscribe();
}

void QVHErrorRegister::handleChange(const QVariant& oldValue, const QVariant& newValue) {
    const auto type = QMetaType::fromType<QVHErrorInfo>();
    // Both sides must be error records, or the types could not be compared and the change is
    // ignored.
    if (oldValue.metaType() != type || newValue.metaType() != type) return;
    const QVHErrorInfo previous = oldValue.value<QVHErrorInfo>();
    const QVHErrorInfo info = newValue.value<QVHErrorInfo>();
    if (!info.error) return;
    const QVariant text =
        info.error->userInfo().value(QLatin1String(ErrorInfoKey::NSLocalizedDescriptionKey));
    if (text.typeId() != QMetaType::QString) return;
    // This message is never shown: known by its code, or by its text when the record has no code.
    if (info.errorCode != 0 ? info.errorCode == rawValue(C::TskErr_NoHandleObject)
                            : text.toString() == localized("IDS_Error_TskErr_NoHandleObject"))
        return;
    // An unrelated change of state can deliver the same error again; comparing the error objects
    // keeps it from being shown twice.
    if (previous.error && previous.error->isSameObject(*info.error)) return;
    // The queued call may run after the presenter is gone. The weak pointer then fails to lock and
    // nothing is shown; info is captured by value, so later store changes do not affect it.
    std::weak_ptr<QVHErrorRegister*> alive = self_;
    mainQueueAsync([alive, info] {
        if (auto self = alive.lock()) (*self)->show(info);
    });
}

// Prefers the window named in the record, and its controller class decides between the two kinds
// of sheet. If that window is gone or is not a widget, the main window is used.
void QVHErrorRegister::show(const QVHErrorInfo& info) {
    const AlertStyle style = AlertStyle(int(info.alertStyle));
    // Code 0 becomes nullopt, so the message falls back to comparing texts.
    const std::optional<int> code = info.errorCode ? std::optional<int>(info.errorCode) : std::nullopt;
    if (auto* window = qobject_cast<QWidget*>(info.parwindow.data())) {
        auto message = QVHCommonMessage::create(window, *info.error, info.sessionID, code);
        if (controlledBy(window, kImExportProgressWindowController))
            message->showImExSheetModalDialogWith(style);
        else
            message->showSheetModalDialogWith(style);
        return;
    }
    // A window once found is reused; the lookup is repeated only while this is null.
    if (!errMainwindow_) errMainwindow_ = mainWindowLookup()();
    // Without a main window the message still shows, on its own, so that its recovery runs.
    auto message = QVHCommonMessage::create(errMainwindow_, *info.error, info.sessionID, code);
    message->showSheetModalDialogWith(style);
}

// Makes the engine's error texts available to the task errors through their provider; calling it
// again just sets the same function.
void installTaskErrorMessages() {
    taskErrorMessageProvider() = [](int errcode) { return engineErrorText(errcode); };
}

} // namespace qv::dazu
