/*
 * Authorises an outside service through the user's browser. A one-time nonce is requested from the
 * cloud, added to the service's page address and registered in the shared redirect waiting before
 * the browser opens, so the way back finds the flow that started it. One controller runs this
 * behind a small handling sheet or with no sheet at all, and ends by asking the cloud for the
 * service list or by reading the returned address. The other dialogs show the waiting themselves
 * and compare the returned address with the expected redirect. Requests leave from the account
 * pages' queue, and their replies are handled on the main thread.
 */
#include "qv/cloud/dialogs/QVMCAuthorization.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QCloudController.h"
#include "qv/cloud/account/QVDazuQCloudAccountPage.h"
#include "qv/cloud/account/QVMCCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace qv::cloud::dialogs {

namespace {

namespace acc = qv::cloud::account;
constexpr char kFile[] = "QVMCAuthorization";
constexpr int64_t kPostNow = 1;
// The queue number of the authorisation's requests.
constexpr int64_t kAuthQueue = 9;
constexpr char kMailService[] = "Quvindra Mail";

QString text(const char* key) {
    return *acc::QVMCLocalizedString(QString::fromLatin1(key));
}

// The name must match exactly, including case. No service, or one without a name, is not mail, so
// callers may pass an empty optional.
bool isMail(const std::optional<acc::QCExternalService>& service) {
    return service && service->name.value_or(QString()) == QLatin1String(kMailService);
}

// Sends a request of the bridge's client from the account pages' queue (a request may look the
// region up first, which is not done on the window's thread); `refused` runs on the main thread
// when the client did not send it.
void sendFromQueue(std::function<uint64_t(qv::cloud::QVDazuQCloudController&)> send,
                   std::function<void()> refused) {
    // Both functions are moved into the job because it runs after this call has returned. Whatever
    // they capture must therefore outlive the caller or be held through a QPointer.
    acc::accountPageQueue().async([send = std::move(send), refused = std::move(refused)] {
        std::shared_ptr<qv::cloud::QVDazuQCloudController> client =
            acc::QCloudController::shared().qvhQCManager;
        // The bridge's own client comes first; the shared one stands in while the bridge has none.
        if (!client) client = qv::cloud::QVDazuQCloudController::qCloudShareManager();
        // A result of 0 means the request was sent, and its reply callback takes over from there.
        // No client at all counts as refused, just like a non-zero result.
        if (client && send(*client) == 0) return;
        acc::PerformOnMainThreadAsync(refused);
    });
}

} // namespace

// One instance serves the whole process. Its `wait` and `cancel` functions may be unset, which is
// why each use in this code tests them first.
RedirectWaiting& redirectWaiting() {
    static RedirectWaiting waiting;
    return waiting;
}

// Removes the nonce this code added, so that the address can be compared with the redirect the
// service was set up with. For example "app:done?a=1&nonce=N" becomes "app:done?a=1".
QString redirectWithoutNonce(const QString& text) {
    QUrl url(text);
    // An address without a query is returned exactly as it came, with no new encoding that could
    // spoil a later comparison.
    if (!url.hasQuery()) return text;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("nonce"));
    // A null query also removes the question mark: "app:done?nonce=N" becomes "app:done", while an
    // empty but non-null query would leave "app:done?".
    url.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded));
    return url.toString(QUrl::FullyEncoded);
}

// ---- the handling sheets

QVMCHandlingWindow::QVMCHandlingWindow(QWidget* parent, const QString& objectName) : QDialog(parent) {
    setObjectName(objectName);
    setWindowFlags(windowFlags() | Qt::Sheet);
    // With a parent the sheet blocks only that window; without one it blocks the whole
    // application.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (qv::appkit::isArabicOC()) setLayoutDirection(Qt::RightToLeft);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    imgViewGuru = new qv::dazu::QVGuruImageView(this);
    imgViewGuru->setFixedSize(32, 32);
    button = new qv::dazu::QVColorButton(this);
    button->setObjectName(QStringLiteral("button"));
    button->makeCancelButton();
    auto* row = new QHBoxLayout;
    row->addWidget(imgViewGuru);
    row->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addLayout(buttons);
    resize(380, 110);
    connect(button, &QPushButton::clicked, this, [this] { okAction(); });
}

namespace {
// Shared by both sheet classes so that each factory returns its own type. The handler is stored
// before the sheet opens, so no ending can come too early for it. The button starts hidden, and
// until it is shown Escape does nothing either.
template <class Window>
Window* beginHandling(Window* window, QWidget* parent, const QString& title, const QString& buttonTitle,
                      QVMCHandlingWindow::EndHandler handler) {
    window->windowEndHandler = std::move(handler);
    window->title->setText(title);
    window->setWindowTitle(title);
    window->button->setText(buttonTitle);
    // The text gets 28 pixels of room but the button is never narrower than 96: a text of 60 gives
    // 96, a text of 100 gives 128.
    window->button->setFixedSize(
        std::max(96, window->button->fontMetrics().horizontalAdvance(buttonTitle) + 28), 28);
    window->button->hide();
    window->open();
    window->imgViewGuru->startWaitAnimation();
    Q_UNUSED(parent);
    return window;
}
} // namespace

// Without a parent no sheet is made and the result is null; the handler is then dropped without
// being called. The sheet deletes itself once it has ended, so a caller should not keep a plain
// pointer to it beyond its handler.
QVMCHandlingWindow* QVMCHandlingWindow::createAndBeginHandlingWindow(QWidget* parent, const QString& title,
                                                                     const QString& buttonTitle,
                                                                     EndHandler handler) {
    if (!parent) return nullptr;
    return beginHandling(new QVMCHandlingWindow(parent), parent, title, buttonTitle, std::move(handler));
}

QVMCHandlingWindowForEu::QVMCHandlingWindowForEu(QWidget* parent)
    : QVMCHandlingWindow(parent, QStringLiteral("QVMCHandlingWindowForEu")) {}

QVMCHandlingWindowForEu* QVMCHandlingWindowForEu::createAndBeginHandlingWindow(QWidget* parent,
                                                                               const QString& title,
                                                                               const QString& buttonTitle,
                                                                               EndHandler handler) {
    if (!parent) return nullptr;
    return beginHandling(new QVMCHandlingWindowForEu(parent), parent, title, buttonTitle, std::move(handler));
}

// Offers the button while the work still runs, so the user can cancel. The animation goes on,
// unlike in stopHandleingWithTitle.
void QVMCHandlingWindow::makeButtonVisable() {
    button->setEnabled(true);
    button->show();
    button->setFocus(Qt::OtherFocusReason);
    // Escape presses the button (the dialog's reject).
}

// Leaves the sheet open with a final text. The handler has not run yet: it does so when the user
// presses the button, and then with kHandlingFailed.
void QVMCHandlingWindow::stopHandleingWithTitle(const QString& text) {
    title->setText(text);
    button->show();
    button->setEnabled(true);
    imgViewGuru->stopWaitingAnimation();
}

// The button stands for giving up, so it reports the failed code whatever the title says at that
// moment.
void QVMCHandlingWindow::okAction() {
    handleWindowEnd(kHandlingFailed);
}

void QVMCHandlingWindow::endHandleWindow() {
    handleWindowEnd(kHandlingSucceeded);
}

void QVMCHandlingWindow::endHandleWindowWithReturnCode(int returnCode) {
    handleWindowEnd(returnCode);
}

void QVMCHandlingWindow::reject() {
    // Escape counts only while the button is offered.
    if (button->isVisible() && button->isEnabled()) okAction();
}

// The one way out of the sheet, whether by button, Escape or the controller.
void QVMCHandlingWindow::handleWindowEnd(int returnCode) {
    // Later calls do nothing, so the handler runs at most once even when a cancel and a reply from
    // the cloud come close together.
    if (ended_) return;
    ended_ = true;
    imgViewGuru->stopWaitingAnimation();
    done(returnCode);
    hide();
    // The handler is moved out and the member cleared before the call, so nothing it captured
    // stays with the sheet while it waits to be deleted.
    EndHandler handler = std::move(windowEndHandler);
    windowEndHandler = nullptr;
    if (handler) handler(returnCode);
    // Deletion is put off because this may be running inside the button's own clicked signal;
    // deleting here would destroy the sender during its call.
    deleteLater();
}

// ---- the browser flow's controller

QVMCOAuth2WndController::QVMCOAuth2WndController(QObject* parent) : QObject(parent) {}

// Gives up the wait so the browser's return no longer looks for this controller. The sheets are
// deleted without being ended, so their handlers do not run and endAction is not called.
QVMCOAuth2WndController::~QVMCOAuth2WndController() {
    if (!waitingNonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(waitingNonce_);
    if (handlingWnd) handlingWnd->deleteLater();
    if (handlingWndForEu) handlingWndForEu->deleteLater();
}

// The reply goes to the bridge and not to this object, so it captures only the bridge and stays
// valid if the controller is destroyed meanwhile. With `closeAuthenticationOnError`, the
// notification that closes the window is posted before the bridge hears of the error.
void QVMCOAuth2WndController::requestNonce(bool bQM, bool closeAuthenticationOnError) {
    acc::QCloudController* bridge = &acc::QCloudController::shared();
    const qv::cloud::ReplyCallback reply = [bridge, closeAuthenticationOnError](const qv::Notification& n,
                                                                                bool ok, int) {
        acc::PerformOnMainThreadAsync([bridge, closeAuthenticationOnError, n, ok] {
            if (ok) return bridge->didSuccessfullReceiveDataNotification(n);
            if (closeAuthenticationOnError)
                qv::NotificationCenter::defaultCenter().post(QStringLiteral("CloseAuthenticationWindow"));
            bridge->didReceiveErrorNotification(n);
        });
    };
    sendFromQueue(
        [bQM, reply](qv::cloud::QVDazuQCloudController& c) {
            return c.getNonceReply(kAuthQueue, bQM, reply, kPostNow);
        },
        [] {
            qv::logError(kFile, "requestNonce", __LINE__,
                         std::string("Request Error at getExternalServiceListReply."));
        });
}

// Runs the flow with a sheet on `window`. `action` is called with true on success and false on
// failure or cancel; without an action nothing is started and the state of an earlier flow is left
// alone.
void QVMCOAuth2WndController::authorizesExternalService(const Service& service, QWidget* window,
                                                        EndAction action) {
    if (!action) {
        qv::logError(kFile, "authorizesExternalService", __LINE__,
                     std::string("authorizesWithendAction, reply is nil"));
        return;
    }
    // The service is rebuilt from its original dictionary, so the flow works on its own object
    // rather than on the caller's reference.
    authorizingService = Service(service.originalDictionary());
    endAction = std::move(action);
    parentWindow = window;
    dataSync_ = false;
    if (isMail(authorizingService))
        beginAgreeForEuWnd();
    else
        beginAuthoirzationWnd();
    // The awaited request type is set before the request goes out, so that an error reported for
    // it passes checkFuncType.
    opeFuncType = kFuncTypeNonce;
    requestNonce(false, false);
}

// The same flow without a sheet. There is no handling window to end on an error, so the request
// asks for the notification that closes the authentication window.
void QVMCOAuth2WndController::authorizesExternalServiceForMetaInfo(const std::optional<Service>& service) {
    if (!service) {
        qv::logError(kFile, "authorizesExternalServiceForMetaInfo", __LINE__,
                     std::string("authorizesExternalServiceForMetaInfo, service is nil"));
        return;
    }
    authorizingService = Service(service->originalDictionary());
    opeFuncType = kFuncTypeNonce;
    dataSync_ = false;
    requestNonce(false, true);
}

void QVMCOAuth2WndController::authorizesExternalServiceForDataSync(const std::optional<Service>& service) {
    if (!service) {
        qv::logError(kFile, "authorizesExternalServiceForDataSync", __LINE__,
                     std::string("authorizesExternalServiceForMetaInfo, service is nil"));
        return;
    }
    authorizingService = Service(service->originalDictionary());
    opeFuncType = kFuncTypeNonce;
    // Decides where the browser's return goes: with this flag it only posts the login
    // notification, and the service list is not read.
    dataSync_ = true;
    requestNonce(true, true);
}

// The sheet's end is turned into endAction here. The controller is held by a QPointer because it
// can be destroyed while the sheet is open, or between the handler and the call it posts; both
// places check it.
void QVMCOAuth2WndController::beginAuthoirzationWnd() {
    const QPointer<QVMCOAuth2WndController> self(this);
    handlingWnd = QVMCHandlingWindow::createAndBeginHandlingWindow(
        parentWindow, text("AuthHandleWindowTitle"), text("QVMC_ALERT_CANCEL_BUTTON"), [self](int code) {
            if (!self) return;
            // Cleared at once, so later replies and errors see that no sheet is open and do not
            // try to end it again.
            self->handlingWnd = nullptr;
            acc::PerformOnMainThreadAsync([self, code] {
                if (!self || !self->endAction) return;
                if (code == kHandlingFailed) self->endAction(false);
                if (code == kHandlingSucceeded) self->endAction(true);
            });
        });
    // Cancel is offered from the start, since the user may never come back from the browser.
    if (handlingWnd) handlingWnd->makeButtonVisable();
}

// The counterpart of beginAuthoirzationWnd for the mail service. It fills `handlingWndForEu`
// instead, and that is what later makes the browser's return be read as an answer to the policy.
void QVMCOAuth2WndController::beginAgreeForEuWnd() {
    const QPointer<QVMCOAuth2WndController> self(this);
    handlingWndForEu = QVMCHandlingWindowForEu::createAndBeginHandlingWindow(
        parentWindow, text("IDS_TITLE_MSG_FORGURUGURUWND"), text("QVMC_ALERT_CANCEL_BUTTON"),
        [self](int code) {
            if (!self) return;
            self->handlingWndForEu = nullptr;
            acc::PerformOnMainThreadAsync([self, code] {
                if (!self || !self->endAction) return;
                if (code == kHandlingFailed) self->endAction(false);
                if (code == kHandlingSucceeded) self->endAction(true);
            });
        });
    if (handlingWndForEu) handlingWndForEu->makeButtonVisable();
}

// Ends whichever sheet is open, which leads to endAction(false). In the flows without a sheet it
// does nothing.
void QVMCOAuth2WndController::flowFailed() {
    if (handlingWnd) handlingWnd->endHandleWindowWithReturnCode(kHandlingFailed);
    if (handlingWndForEu) handlingWndForEu->endHandleWindowWithReturnCode(kHandlingFailed);
}

// Second step of the flow, once the nonce is known. A missing or empty nonce, or no service being
// authorised, ends the flow as failed.
void QVMCOAuth2WndController::setNonce(const std::optional<QString>& nonce) {
    finalAuthorizeURL.reset();
    // The nonce request is over, so a late error for it no longer matches in checkFuncType and
    // cannot end the sheet.
    opeFuncType = -1;
    if (!nonce || nonce->isEmpty() || !authorizingService) return flowFailed();
    const QString base = isMail(authorizingService) ? acc::getQuvindraMailAgrUrl()
                                                    : authorizingService->authorizeURI.value_or(QString());
    // The nonce is joined with "&", so the base address must already carry a query: "page?x=1"
    // becomes "page?x=1&nonce=N". Both values go into one arg call, because with two calls a "%2F"
    // in the base would be taken for the second placeholder.
    finalAuthorizeURL = QStringLiteral("%1&nonce=%2").arg(base, *nonce);
    // The browser's way back reaches this controller only, by the nonce.
    if (!waitingNonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(waitingNonce_);
    waitingNonce_ = *nonce;
    // The wait is registered before doAuthorize opens the browser, otherwise a quick return could
    // arrive with nobody waiting for it.
    if (redirectWaiting().wait) {
        const QPointer<QVMCOAuth2WndController> self(this);
        redirectWaiting().wait(*nonce, [self](const QString& url) {
            acc::PerformOnMainThreadAsync([self, url] {
                if (!self) return;
                // The nonce has served its purpose; clearing it keeps the destructor and the next
                // setNonce from cancelling it again.
                self->waitingNonce_.clear();
                if (self->dataSync_)
                    self->receivedCompletionRedirectURLForDataSync(QUrl(url));
                else
                    self->receivedCompletionRedirectURL(QUrl(url));
            });
        });
    }
    doAuthorize();
}

// When the browser does not open, no redirect can follow, so the wait is taken back before the
// sheet is ended as failed.
void QVMCOAuth2WndController::doAuthorize() {
    if (finalAuthorizeURL && acc::OpenURLInBrowser(*finalAuthorizeURL)) return;
    qv::logError(kFile, "doAuthorize", __LINE__, std::string("doAuthorize, Open url in browser failure."));
    if (!waitingNonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(waitingNonce_);
    waitingNonce_.clear();
    flowFailed();
}

// The open sheet decides what the return means. With the authorisation sheet the address itself
// proves nothing, and the service list is fetched again to see whether the service is now
// authorised. With the policy sheet the address holds the answer. With no sheet the progress
// display ends and the document list is told to update.
void QVMCOAuth2WndController::receivedCompletionRedirectURL(const QUrl& url) {
    if (handlingWnd) {
        opeFuncType = kFuncTypeExternalServiceList;
        const QPointer<QVMCOAuth2WndController> self(this);
        acc::QCloudController* bridge = &acc::QCloudController::shared();
        const qv::cloud::ReplyCallback reply = [self, bridge](const qv::Notification& n, bool ok, int) {
            acc::PerformOnMainThreadAsync([self, bridge, n, ok] {
                if (!ok) {
                    bridge->didReceiveErrorNotification(n);
                    if (self) self->endAuthorization(false);
                    return;
                }
                // The bridge takes in the reply first, because the list read on the next line is
                // the bridge's own.
                bridge->didSuccessfullReceiveDataNotification(n);
                if (self) self->receivedExternalServiceList(bridge->arrExService);
            });
        };
        sendFromQueue(
            [reply](qv::cloud::QVDazuQCloudController& c) {
                return c.getExternalServicesListReply(kAuthQueue, 0, false, reply, kPostNow);
            },
            [] {
                qv::logError(kFile, "receivedCompletionRedirectURL", __LINE__,
                             std::string("Request Error at getExternalServiceListReply."));
            });
        return;
    }
    if (handlingWndForEu) return receivedServiceAgreeUsePolicy(url);
    qv::dazu::QVHSpinProgressIndicator::shared().endProgress(spinProgressToken);
    spinProgressToken = 0;
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("UpdateCloudDocList"));
}

void QVMCOAuth2WndController::receivedCompletionRedirectURLForDataSync(const QUrl&) {
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("LoginGoogleDriveSuccess"));
}

// Success means that the fresh list holds a service of the same name with its authorised flag set.
// If the name is gone from the list, `authorizingService` stays empty and the result is false; of
// several equal names the first one counts.
void QVMCOAuth2WndController::receivedExternalServiceList(const QList<Service>& list) {
    opeFuncType = -1;
    const QString name = authorizingService ? authorizingService->name.value_or(QString()) : QString();
    authorizingService.reset();
    for (const Service& service : list)
        if (service.name.value_or(QString()) == name) {
            authorizingService = service;
            break;
        }
    endAuthorization(authorizingService && authorizingService->authorized);
}

void QVMCOAuth2WndController::receivedServiceAgreeUsePolicy(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    // The comparison respects case: "agree_use_policy=True" is agreement, while
    // "agree_use_policy=true" or a missing value is taken as refusal.
    const bool agreed = address.contains(QLatin1String("agree_use_policy=True"));
    if (!agreed)
        qv::logError(kFile, "receivedServiceAgreeUsePolicy", __LINE__,
                     // The address is logged without its query, which may hold the nonce.
                     "url error: " + url.adjusted(QUrl::RemoveQuery).toString().toStdString() + ".");
    endAgreeUsePolicy(agreed);
}

void QVMCOAuth2WndController::receivedError(const QVariantMap& error) {
    // Errors of other requests are ignored, so an unrelated failure does not end a running
    // authorisation.
    if (!checkFuncType(acc::integerReading(error.value(QC_RestFunc_Type)))) return;
    if (isMail(authorizingService))
        endAgreeUsePolicy(false);
    else
        endAuthorization(false);
}

// True only for the two request types this flow sends, and of those only for the one now awaited.
// Between requests `opeFuncType` is -1.
bool QVMCOAuth2WndController::checkFuncType(int64_t type) const {
    return (type == kFuncTypeNonce || type == kFuncTypeExternalServiceList) && type == opeFuncType;
}

void QVMCOAuth2WndController::stopAuthoirzation() {
    endAuthorization(false);
}

void QVMCOAuth2WndController::endAuthorization(bool success) {
    // Adding 1 for success relies on kHandlingSucceeded directly following kHandlingFailed. Keep
    // the two codes adjacent, or the sheet's handler will not recognise the result.
    if (handlingWnd) handlingWnd->endHandleWindowWithReturnCode(kHandlingFailed + (success ? 1 : 0));
}

void QVMCOAuth2WndController::endAgreeUsePolicy(bool success) {
    if (handlingWndForEu)
        handlingWndForEu->endHandleWindowWithReturnCode(kHandlingFailed + (success ? 1 : 0));
}

// ---- the waiting sheets

QVMCAuthorizeWndController::QVMCAuthorizeWndController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVMCAuthorizeWindow"));
    setWindowFlags(windowFlags() | Qt::Sheet);
    pageField = new QLabel(this);
    pageField->setObjectName(QStringLiteral("pageField"));
    pageField->setWordWrap(true);
    pageField->setText(text("AuthHandleWindowTitle"));
    prgsIndicator = new QProgressBar(this);
    prgsIndicator->setObjectName(QStringLiteral("prgsIndicator"));
    prgsIndicator->setTextVisible(false);
    prgsIndicator->hide();
    errMsgTextField = new QLabel(this);
    errMsgTextField->setObjectName(QStringLiteral("errMsgTextField"));
    errMsgTextField->setWordWrap(true);
    cancelButton = new qv::dazu::QVColorButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setText(text("IDS_AUTH_CANCEL_BTN"));
    cancelButton->makeCancelButton();
    cancelButton->setFixedSize(
        std::max(96, cancelButton->fontMetrics().horizontalAdvance(cancelButton->text()) + 28), 28);
    if (qv::appkit::isArabicOC()) {
        setLayoutDirection(Qt::RightToLeft);
        errMsgTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(errMsgTextField, 1);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(pageField);
    column->addWidget(prgsIndicator);
    column->addLayout(buttons);
    resize(460, 140);
    connect(cancelButton, &QPushButton::clicked, this, [this] { closeAuthorizeWindowAction(); });
}

// Drops the pending wait, so a browser return after this point is not delivered to a destroyed
// dialog.
QVMCAuthorizeWndController::~QVMCAuthorizeWndController() {
    if (!nonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(nonce_);
    authorizingServiceName.clear();
    reply = nullptr;
    authorizeService.reset();
}

// Shows the dialog, which can be shown again after it has closed. While it is visible the call is
// ignored and `completed` is dropped, so the first caller keeps its answer.
void QVMCAuthorizeWndController::showOnParent(QWidget* parent, Reply completed) {
    if (isVisible()) return;
    reply = std::move(completed);
    // setParent replaces the window flags, so they are passed again with the sheet flag. This and
    // the modality are set before open(), since a change of modality has no effect on a visible
    // window.
    if (parent && parentWidget() != parent) setParent(parent, windowFlags() | Qt::Sheet);
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Lifts the mark left by the last closing; without this the dialog could not be closed again
    // and nonce replies would be dropped.
    closing_ = false;
    open();
}

// Passing no service only clears the stored one; a page already being opened goes on.
void QVMCAuthorizeWndController::setAuthorizeService(const std::optional<Service>& service) {
    authorizeService = service;
    if (!service) return;
    setWindowTitle(service->authorizeURI.value_or(QString()));
    authorizingServiceName = service->name.value_or(QString());
    openPage(service->authorizeURI, service->authorizeRedirectURI.value_or(QString()), false);
}

// Asks for the nonce and, when it arrives, opens the page in the browser. An empty page does
// nothing, and the error text of an earlier attempt is cleared. The unnamed last parameter has no
// effect here.
void QVMCAuthorizeWndController::openPage(const std::optional<QString>& page, const QString& redirect, bool) {
    if (!page || page->isEmpty()) return;
    redirect_ = redirect;
    setErrorMessage(std::nullopt);
    progressAnimating(true);
    // The page is opened in the browser with a one-time nonce in place of the access token.
    const QPointer<QVMCAuthorizeWndController> self(this);
    const QString address = *page;
    const qv::cloud::ReplyCallback got = [self, address](const qv::Notification& n, bool ok, int) {
        acc::PerformOnMainThreadAsync([self, address, n, ok] {
            // A reply that arrives after the user has closed the dialog must not open the browser
            // any more.
            if (!self || self->closing_) return;
            const QString nonce = n.userInfo.value(QStringLiteral("nonce")).toString();
            if (!ok || nonce.isEmpty() || acc::integerReading(n.userInfo.value(cloud_error_code)) != 0)
                return self->pageFailed("the cloud gave no nonce");
            // As in the other controller, the wait comes before the browser is opened; if opening
            // fails, pageFailed cancels it again.
            self->waitForRedirect(nonce);
            // Keeps the query well formed: "page" becomes "page?nonce=N", and "page?x=1" becomes
            // "page?x=1&nonce=N".
            const QString separator =
                address.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
            if (!acc::OpenURLInBrowser(address + separator + QStringLiteral("nonce=") + nonce))
                return self->pageFailed("the browser could not be opened");
            self->pageField->setText(text("AuthHandleWindowTitle"));
        });
    };
    sendFromQueue(
        [got](qv::cloud::QVDazuQCloudController& c) {
            return c.getNonceReply(kAuthQueue, false, got, kPostNow);
        },
        [self] {
            if (self) self->pageFailed("the nonce request was refused");
        });
}

// The dialog stays open with a general message and the user closes it with Cancel. The exact
// reason in `what` goes to the log only.
void QVMCAuthorizeWndController::pageFailed(const char* what) {
    qv::logError(kFile, "openPage", __LINE__, std::string("Authorization window controller: ") + what + ".");
    if (!nonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(nonce_);
    nonce_.clear();
    progressAnimating(false);
    setErrorMessage(text("AUTHORIZATION_ERROR_MESSAGE"));
}

// Only one nonce is awaited at a time: a new one first cancels the wait for the one before.
void QVMCAuthorizeWndController::waitForRedirect(const QString& nonce) {
    if (!nonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(nonce_);
    nonce_ = nonce;
    if (!redirectWaiting().wait) return;
    const QPointer<QVMCAuthorizeWndController> self(this);
    redirectWaiting().wait(nonce, [self](const QString& url) {
        acc::PerformOnMainThreadAsync([self, url] {
            if (self) self->receivedRedirectURL(url);
        });
    });
}

// Tells whether a returned address ends the dialog; an empty result keeps it open. With "app:done"
// expected, "app:done" and "app:done#x" end it, but "app:done2" does not, because only a fragment
// may follow. Without an expected redirect no address ends it.
std::optional<int> QVMCAuthorizeWndController::endCodeFor(const QString& redirect) const {
    if (redirect_.isEmpty()) return std::nullopt;
    if (redirect == redirect_ || redirect.startsWith(redirect_ + QLatin1Char('#'))) return kAuthorizeReached;
    return std::nullopt;
}

void QVMCAuthorizeWndController::receivedRedirectURL(const QString& url) {
    nonce_.clear();
    if (!reply) return;
    // The nonce is removed before the comparison, as otherwise "app:done?nonce=N" would never
    // equal the expected "app:done".
    const QString redirect = redirectWithoutNonce(url);
    if (const std::optional<int> code = endCodeFor(redirect)) return closeWithReturnCode(*code);
    qv::logWarning(kFile, "receivedRedirectURL", __LINE__,
                   std::string("The browser came back to another address; the sheet waits for the user."));
    progressAnimating(false);
    setErrorMessage(text("AUTHORIZATION_ERROR_MESSAGE"));
}

void QVMCAuthorizeWndController::setErrorMessage(const std::optional<QString>& message) {
    errMsgTextField->setText(message.value_or(QString()));
}

void QVMCAuthorizeWndController::progressAnimating(bool on) {
    prgsIndicator->setVisible(on);
    // A range of 0 to 0 makes Qt show a busy bar with no percentage; 0 to 1 turns it back into an
    // ordinary bar.
    prgsIndicator->setRange(0, on ? 0 : 1);
}

void QVMCAuthorizeWndController::closeAuthorizeWindowAction() {
    closeWithReturnCode(kAuthorizeCancelled);
}

// Escape and closing the window come through here, so they too reach `reply` with the cancelled
// code.
void QVMCAuthorizeWndController::reject() {
    closeAuthorizeWindowAction();
}

void QVMCAuthorizeWndController::closeWithReturnCode(int returnCode) {
    // Ignored when the dialog is not shown or is already closing, so one showing gives a single
    // answer.
    if (!isVisible() || closing_) return;
    closing_ = true;
    if (!nonce_.isEmpty() && redirectWaiting().cancel) redirectWaiting().cancel(nonce_);
    nonce_.clear();
    progressAnimating(false);
    hide();
    done(returnCode);
    const QPointer<QVMCAuthorizeWndController> self(this);
    // The answer follows after a short delay, once the sheet is hidden and this call has returned,
    // so the callback may open another window or delete the dialog. If the dialog is deleted
    // before then, the callback is not called.
    acc::PerformOnMainThreadAfter(
        [self, returnCode] {
            if (self && self->reply) self->reply(returnCode);
        },
        0.1);
}

QVMCMailWndController::QVMCMailWndController(QWidget* parent) : QVMCAuthorizeWndController(parent) {
    setObjectName(QStringLiteral("QVMCMailWindow"));
}

// Opens the page directly, without a service: unlike setAuthorizeService it leaves the window
// title and the stored service as they were.
void QVMCMailWndController::setServiceURL(const std::optional<QString>& page,
                                          const QString& authorizeRedirectURI) {
    if (!page || page->isEmpty()) return;
    openPage(page, authorizeRedirectURI, true);
}

// Replaces the base rule. "app:done" counts as reached and "app:done?cancel=1" as cancelled by the
// user on the page, while "app:done#x", which the base accepts, does not end this dialog.
std::optional<int> QVMCMailWndController::endCodeFor(const QString& redirect) const {
    if (redirect_.isEmpty()) return std::nullopt;
    if (redirect == redirect_) return kAuthorizeReached;
    if (redirect.startsWith(redirect_ + QStringLiteral("?cancel"))) return kAuthorizeCancelled;
    return std::nullopt;
}

} // namespace qv::cloud::dialogs
