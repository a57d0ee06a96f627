#pragma once

// The windows that connect an outside service to the user's account. The consent itself happens on
// the service's own pages in the user's web browser: the cloud gives a one-time nonce, the page is
// opened with it, and the browser comes back with a redirect to this program that reaches only the
// window waiting for that nonce. No page is ever sent the cloud access token.
//
// QVMCOAuth2WndController runs the consent for a profile (a handling sheet stays over the profile
// window until the refreshed service list says whether the service is authorised), for document
// metadata and for data synchronisation; for the brand mail service it is a use-policy agreement.
// QVMCAuthorizeWndController and QVMCMailWndController are sheets that wait while the service's
// authorisation page or the mail service's settings page is open in the browser, and end when the
// browser reaches the page's redirect address.

#include "qv/cloud/account/QCRecords.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::dazu {
class QVColorButton;
class QVGuruImageView;
} // namespace qv::dazu

namespace qv::cloud::dialogs {

// A handling sheet ends with 1000 plus its success flag.
inline constexpr int kHandlingFailed = 1000;
inline constexpr int kHandlingSucceeded = 1001;
// The waiting sheets: 1000 when the browser reached the redirect address, 1001 when cancelled.
inline constexpr int kAuthorizeReached = 1000;
inline constexpr int kAuthorizeCancelled = 1001;

inline constexpr int64_t kFuncTypeNonce = 63;
inline constexpr int64_t kFuncTypeExternalServiceList = 8;

// Where the program's redirects wait: the application routes each redirect to the waiter of the
// nonce it carries, once (installed by the application; without it nothing comes back).
struct RedirectWaiting {
    std::function<void(const QString& nonce, std::function<void(const QString& url)> waiter)> wait;
    std::function<void(const QString& nonce)> cancel;
};
RedirectWaiting& redirectWaiting();

// The redirect's text without the nonce it was routed by.
QString redirectWithoutNonce(const QString& url);

// The small sheet shown while the browser flow runs: a title, the waiting animation and one button.
class QVMCHandlingWindow : public QDialog {
    Q_OBJECT
public:
    using EndHandler = std::function<void(int returnCode)>;

    // Shows the sheet on `parent`; none without a parent.
    static QVMCHandlingWindow* createAndBeginHandlingWindow(QWidget* parent, const QString& title,
                                                            const QString& button, EndHandler handler);

    void handleWindowEnd(int returnCode);
    void stopHandleingWithTitle(const QString& title);
    void makeButtonVisable();
    void okAction();
    void endHandleWindow();
    void endHandleWindowWithReturnCode(int returnCode);

    QLabel* title = nullptr;
    qv::dazu::QVColorButton* button = nullptr;
    qv::dazu::QVGuruImageView* imgViewGuru = nullptr;
    EndHandler windowEndHandler;

    explicit QVMCHandlingWindow(QWidget* parent,
                                const QString& objectName = QStringLiteral("QVMCHandlingWindow"));

protected:
    void reject() override;

private:
    bool ended_ = false;
};

// The same sheet for the use-policy agreement.
class QVMCHandlingWindowForEu : public QVMCHandlingWindow {
    Q_OBJECT
public:
    static QVMCHandlingWindowForEu* createAndBeginHandlingWindow(QWidget* parent, const QString& title,
                                                                 const QString& button, EndHandler handler);
    explicit QVMCHandlingWindowForEu(QWidget* parent);
};

class QVMCOAuth2WndController : public QObject {
    Q_OBJECT
public:
    using Service = qv::cloud::account::QCExternalService;
    using EndAction = std::function<void(bool success)>;

    explicit QVMCOAuth2WndController(QObject* parent = nullptr);
    ~QVMCOAuth2WndController() override;

    void authorizesExternalService(const Service& service, QWidget* window, EndAction endAction);
    void authorizesExternalServiceForMetaInfo(const std::optional<Service>& service);
    void authorizesExternalServiceForDataSync(const std::optional<Service>& service);

    void setNonce(const std::optional<QString>& nonce);
    void receivedCompletionRedirectURL(const QUrl& url);
    void receivedCompletionRedirectURLForDataSync(const QUrl& url);
    void receivedExternalServiceList(const QList<Service>& list);
    void receivedServiceAgreeUsePolicy(const QUrl& url);
    void receivedError(const QVariantMap& error);
    bool checkFuncType(int64_t type) const;
    void stopAuthoirzation();
    void beginAuthoirzationWnd();
    void beginAgreeForEuWnd();
    void doAuthorize();
    void endAuthorization(bool success);
    void endAgreeUsePolicy(bool success);

    std::optional<Service> authorizingService;
    std::optional<QString> finalAuthorizeURL;
    EndAction endAction;
    QPointer<QWidget> parentWindow;
    QPointer<QVMCHandlingWindow> handlingWnd;
    int64_t opeFuncType = -1;
    QPointer<QVMCHandlingWindowForEu> handlingWndForEu;
    // The shared spin indicator's sheet the metadata flow's caller showed (0 for none).
    quint64 spinProgressToken = 0;

private:
    void requestNonce(bool bQM, bool closeAuthenticationOnError);
    void flowFailed();
    bool dataSync_ = false;
    QString waitingNonce_;
};

// The sheet shown while a service's authorisation page is open in the browser. The caller shows the
// sheet first, then sets the service.
class QVMCAuthorizeWndController : public QDialog {
    Q_OBJECT
public:
    using Service = qv::cloud::account::QCExternalService;
    using Reply = std::function<void(int returnCode)>;

    explicit QVMCAuthorizeWndController(QWidget* parent = nullptr);
    ~QVMCAuthorizeWndController() override;

    void showOnParent(QWidget* parent, Reply completed);
    void setAuthorizeService(const std::optional<Service>& service);
    void setErrorMessage(const std::optional<QString>& text);
    void closeWithReturnCode(int returnCode);
    void closeAuthorizeWindowAction();
    void progressAnimating(bool on);
    // The redirect the browser delivered for this sheet's nonce.
    void receivedRedirectURL(const QString& url);

    std::optional<Service> authorizeService;
    qv::dazu::QVColorButton* cancelButton = nullptr;
    QProgressBar* prgsIndicator = nullptr;
    QLabel* errMsgTextField = nullptr;
    QLabel* pageField = nullptr;
    QString authorizingServiceName;
    qint64 webViewResponseCode = 0;
    QVariantMap webViewReceivedError;
    Reply reply;

protected:
    void reject() override;
    // The page to open (none: nothing is opened) and the redirect address that ends the sheet.
    void openPage(const std::optional<QString>& page, const QString& redirect, bool mail);
    // What a redirect does: the code to close with, none to keep waiting.
    virtual std::optional<int> endCodeFor(const QString& redirect) const;
    QString redirect_;

private:
    void pageFailed(const char* what);
    void waitForRedirect(const QString& nonce);
    QString nonce_;
    bool closing_ = false;
};

// The sheet shown while the mail service's settings page is open in the browser; its redirect
// address followed by "?cancel" cancels.
class QVMCMailWndController : public QVMCAuthorizeWndController {
    Q_OBJECT
public:
    explicit QVMCMailWndController(QWidget* parent = nullptr);
    void setServiceURL(const std::optional<QString>& page, const QString& authorizeRedirectURI);
    const QString& authorizeRedirectURI() const { return redirect_; }

protected:
    std::optional<int> endCodeFor(const QString& redirect) const override;
};

} // namespace qv::cloud::dialogs
