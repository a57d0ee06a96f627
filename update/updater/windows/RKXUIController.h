/*
 * Declares the coordinator between the core controller and the windows. The constructor plugs the
 * window actions into the controller, which triggers them from then on, while the accessors let
 * other code reach a window directly. Windows are held through QPointer, so a member turns null if
 * its window is deleted elsewhere.
 */
#pragma once

// The window coordinator: it owns the checking window, the notification window and the update
// list, and shows them for the core controller through the controller's hooks.

#include <QObject>
#include <QPointer>

#include "RKXConsentWndController.h"
#include "RKXDownloadWndController.h"
#include "RKXNotificationWndController.h"
#include "RKXPrivacyPolicyWndController.h"
#include "RKXReadmeWndController.h"
#include "RKXUpdateListWndController.h"
#include "RKXUpdateNotificationWndController.h"

#include <vector>

class QWidget;
class RKXMainController;

class RKXUIController : public QObject {
    Q_OBJECT
public:
    explicit RKXUIController(RKXMainController& controller, QObject* parent = nullptr);
    ~RKXUIController() override;

    void showCheckingWnd();
    void closeCheckingWnd();
    void showUpdateListWnd();
    void showNotificationWnd();
    void closeWindow(int code);

    // Null until the list has first been shown; the other accessors also give null before their
    // window exists. The agreement and privacy windows exist from the constructor on.
    RKXUpdateListWndController* updateListWnd() const { return updateList_; }
    RKXNotificationWndController* notificationWnd() const { return notification_; }
    // The update notices of the chosen updates, modally (the list's Update waits for them).
    void showUpdateNotificationWnd(const RKXUpdateList& items);
    RKXUpdateNotificationWndController* updateNotificationWnd() const { return updateNotification_; }
    RKXDownloadWndController* downloadWnd() const { return download_; }
    RKXReadmeWndController* readmeWnd() const { return readme_; }
    RKXInstallingWndController* installingWnd() const { return installing_; }
    RKXConsentWndController* consentWnd() const { return consent_; }
    RKXConsentHtmlWndController* consentHtmlWnd() const { return consentHtml_; }
    RKXPrivacyPolicyWndController* privacyPolicyWnd() const { return privacy_; }

private:
    // Held by reference and not owned: the controller has to outlive this object's use of it.
    RKXMainController& controller_;
    QPointer<QWidget> checking_;
    QPointer<RKXUpdateListWndController> updateList_;
    QPointer<RKXNotificationWndController> notification_;
    QPointer<RKXUpdateNotificationWndController> updateNotification_;
    QPointer<RKXDownloadWndController> download_;
    QPointer<RKXReadmeWndController> readme_;
    QPointer<RKXInstallingWndController> installing_;
    QPointer<RKXConsentWndController> consent_;
    QPointer<RKXConsentHtmlWndController> consentHtml_;
    QPointer<RKXPrivacyPolicyWndController> privacy_;
    // Tokens from addObserver, kept so that the destructor can remove each observer.
    std::vector<quint64> observers_;
    // Set after the first fill, so that showUpdateListWnd does not fill the list again.
    bool updateListBuilt_ = false;
};
