/*
 * Fills the main controller's hooks with lambdas that create, fill, show and hide the updater's
 * windows. Data goes from the hook's arguments or the controller's fields into a window's setters,
 * and initView or show then puts it on screen. The agreement and privacy windows are made in the
 * constructor, the others at first use; closing a window hides it. The number given to
 * RKXGlobalData::setShowingWnd records which window is up, and closeWindow uses the same numbers.
 * Three notifications also arrive here through observers that the destructor removes.
 */
#include "RKXUIController.h"

#include "RKXMainController.h"
#include "RKXNotificationWndController.h"
#include "RKXUpdateListWndController.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}

} // namespace

// The hooks capture this and read controller_ when they run, so both objects have to be alive
// whenever a hook is called.
RKXUIController::RKXUIController(RKXMainController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {
    controller_.showCheckingWnd = [this] { showCheckingWnd(); };
    controller_.closeCheckingWnd = [this] { closeCheckingWnd(); };
    controller_.showUpdateListWnd = [this] { showUpdateListWnd(); };
    controller_.showNotificationWnd = [this] { showNotificationWnd(); };
    controller_.closeWindowByCode = [this](int code) { closeWindow(code); };
    controller_.convertBackgroundAppToForegroundApp = [] {};
    // Makes the readme window at first need and returns the same one afterwards. The lambda is
    // copied into several hooks, but each copy reaches readme_ through this, so they share one
    // window.
    auto readme = [this] {
        if (!readme_) {
            readme_ = new RKXReadmeWndController;
            readme_->showAuthorization = [this] {
                return RKXUpdateListWndController::showAuthorizationFor(controller_.homeApplicationFolder(),
                                                                        {});
            };
        }
        return readme_.data();
    };
    controller_.setUpdateDetailToReadMeWnd = [readme](const RKXUpdateList& items) {
        readme()->setUpdateDetail(items);
    };
    controller_.showBlankReadMeWnd = [readme] {
        readme()->initBlankView();
        RKXGlobalData::setShowingWnd(5);
    };
    // The path goes in before initView, which works from the stored path; the back notification
    // below relies on that and calls initView alone.
    controller_.showReadMeWndWithFile = [readme](const QString& path) {
        readme()->setlocalReadmePath(path);
        readme()->initView();
        RKXGlobalData::setShowingWnd(5);
    };
    // The agreement windows and the privacy window, made once and kept for the run.
    auto authorization = [this] {
        return RKXUpdateListWndController::showAuthorizationFor(controller_.homeApplicationFolder(), {});
    };
    consent_ = new RKXConsentWndController;
    consentHtml_ = new RKXConsentHtmlWndController;
    privacy_ = new RKXPrivacyPolicyWndController;
    consent_->showAuthorization = authorization;
    consentHtml_->showAuthorization = authorization;
    privacy_->showAuthorization = authorization;
    controller_.setUpdateDetailToConsentWnds = [this](const RKXUpdateList& items) {
        consent_->setUpdateDetail(items);
        consentHtml_->setUpdateDetail(items);
    };
    controller_.showBlankConsentWnd = [this] {
        consent_->initBlankView();
        RKXGlobalData::setShowingWnd(2);
    };
    controller_.showBlankConsentHtmlWnd = [this] {
        consentHtml_->initBlankView();
        RKXGlobalData::setShowingWnd(7);
    };
    controller_.showConsentWndWithFile = [this](const QString& path) {
        consent_->setlocalLicensePath(path);
        consent_->initView();
        RKXGlobalData::setShowingWnd(2);
    };
    controller_.showConsentHtmlWndWithFile = [this](const QString& path) {
        consentHtml_->setlocalLicensePath(path);
        consentHtml_->initView();
        RKXGlobalData::setShowingWnd(7);
    };
    // Both kinds of page take the same steps through a pointer to RKXConsentWndController. With
    // web true and index 3, consentHtml_ gets index 3 and the showing code becomes 7; with web
    // false, consent_ gets it and the code is 2.
    controller_.showConsentPage = [this](bool web, int index) {
        RKXConsentWndController* window = web ? consentHtml_.data() : consent_.data();
        window->setUpdateIndex(index);
        RKXGlobalData::setShowingWnd(web ? 7 : 2);
        window->showConsent();
    };
    controller_.setCountryCodeSupportCouldToConsentWnds = [this](bool value) {
        consent_->set_bCountryCodeSupportCould(value);
        consentHtml_->set_bCountryCodeSupportCould(value);
    };
    controller_.showPrivacyPolicyWindow = [this](const QUrl& url, int index, const RKXUpdateList& pages,
                                                 const RKXUpdateList& all) {
        privacy_->set_uPrvacyInfoURL(url);
        privacy_->set_numIndex(index);
        privacy_->set_arrNeedUpdate(pages);
        privacy_->set_arrUpdateDetail(all);
        RKXGlobalData::setShowingWnd(9);
        privacy_->initView();
    };
    controller_.showDownloadWnd = [this](const std::vector<std::shared_ptr<RKXDownloadInfo>>& groups) {
        if (!download_) download_ = new RKXDownloadWndController;
        download_->setDownloadInfo(groups);
        download_->initView();
        download_->show();
    };
    // Progress that arrives before showDownloadWnd has made the window is dropped.
    controller_.updateDownloadStatusWnd = [this](const QVariantMap& progress) {
        if (download_) download_->updateDownloadStatus(progress);
    };
    controller_.updateDownloadInfo = [this] {
        if (download_) download_->updateDownloadInfo();
    };
    controller_.closeDownloadWnd = [this] {
        if (download_) download_->hide();
    };
    // Takes the download records from the controller at the moment of the call, so they have to be
    // in place first. The installing flag goes up before the window is shown and stays up until
    // closeInstallingWnd clears it.
    controller_.showInstallingWnd = [this] {
        if (!installing_) installing_ = new RKXInstallingWndController;
        installing_->setInstallInfo(controller_._downloadInfo);
        installing_->initView();
        RKXGlobalData::setIsInstalling(true);
        installing_->show();
    };
    // The hook has no argument: the controller has to set _numInstallIndex before it calls this.
    controller_.updateInstallView = [this] {
        if (installing_) installing_->updateInstallStatus(controller_._numInstallIndex);
    };
    controller_.closeInstallingWnd = [this] {
        RKXGlobalData::setIsInstalling(false);
        if (installing_) installing_->hide();
    };
    auto& center = qv::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(
        QStringLiteral("NOTIFICATION_SHOW_UPDATENOTIFICATION_WND"), nullptr,
        [this](const qv::Notification& n) {
            // The list travels as a QVariant under "object". If that entry is absent, an empty
            // list results, the dialog has no pages and showModal returns at once.
            showUpdateNotificationWnd(n.userInfo.value(QStringLiteral("object")).value<RKXUpdateList>());
        }));
    // Back from the first agreement page shows the readme page again from its file.
    observers_.push_back(center.addObserver(QStringLiteral("NOTIFICATION_SHOW_BACK_README_WND"), nullptr,
                                            [readme](const qv::Notification&) {
                                                RKXGlobalData::setShowingWnd(5);
                                                readme()->initView();
                                            }));
    // The notice dialog posts this from its doCancel. The flag on the list records the cancel,
    // since showUpdateNotificationWnd returns nothing.
    observers_.push_back(center.addObserver(QStringLiteral("NOTIFICATION_UPDATENOTIFICATION_WND_CANCELED"),
                                            nullptr, [this](const qv::Notification&) {
                                                if (updateList_)
                                                    updateList_->_isNotificaionWndCanceled = true;
                                            }));
}

// Blocks in the dialog's exec until the user has gone through the notices or cancelled them. The
// dialog gets the update list as its parent, so it is deleted together with the list.
void RKXUIController::showUpdateNotificationWnd(const RKXUpdateList& items) {
    if (!updateNotification_) updateNotification_ = new RKXUpdateNotificationWndController(updateList_);
    updateNotification_->setUpdateDetail(items);
    updateNotification_->showModal();
}

// Observers go first: their lambdas hold this and must not run on a destroyed object. The windows
// deleted below were made without a parent, so Qt would not delete them; delete on a null pointer
// does nothing, which covers windows that were never opened.
RKXUIController::~RKXUIController() {
    for (quint64 token : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(token);
    delete checking_;
    delete updateList_;
    delete notification_;
    delete download_;
    delete readme_;
    delete installing_;
    delete consent_;
    delete consentHtml_;
    delete privacy_;
}

void RKXUIController::showCheckingWnd() {
    if (!checking_) {
        auto* window = new QWidget;
        window->setObjectName(QStringLiteral("RKXCheckingWnd"));
        window->setWindowTitle(text("ALERT_TITLE"));
        auto* label = new QLabel(text("CHECKING_MESSAGE"), window);
        auto* progress = new QProgressBar(window);
        // A range of 0 to 0 makes Qt draw a busy bar without a percentage.
        progress->setRange(0, 0);
        auto* cancel = new QPushButton(text("BUTTON_CANCEL"), window);
        cancel->setObjectName(QStringLiteral("Cancel"));
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(label);
        layout->addWidget(progress);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        window->resize(380, 120);
        connect(cancel, &QPushButton::clicked, window,
                [] { qv::NotificationCenter::defaultCenter().post(QStringLiteral("terminateApp")); });
        checking_ = window;
    }
    qv::appkit::orderFront(checking_);
}

void RKXUIController::closeCheckingWnd() {
    if (checking_) checking_->hide();
}

void RKXUIController::showUpdateListWnd() {
    if (!updateList_) {
        updateList_ = new RKXUpdateListWndController;
        // The start checks look at the home application in the suite's own folder.
        updateList_->homeApplicationFolder = controller_.homeApplicationFolder();
    }
    // The list is filled once. Later calls just bring the window forward, so ticks the user has
    // made stay, and a new _updateTree in the controller is not picked up.
    if (!updateListBuilt_) {
        updateList_->setUpdateDetail(controller_._updateTree, controller_._updateDetail,
                                     controller_._updateCommonInfo);
        updateList_->initView();
        updateListBuilt_ = true;
    }
    RKXGlobalData::setShowingWnd(1);
    qv::appkit::orderFront(updateList_);
}

// Unlike the update list, the notifications are handed over and laid out again at each call.
void RKXUIController::showNotificationWnd() {
    if (!notification_) notification_ = new RKXNotificationWndController;
    notification_->setNotifications(controller_._notificationTree, controller_._notificationCommonInfo,
                                    controller_._updateCommonInfo);
    notification_->initView();
    RKXGlobalData::setShowingWnd(6);
    qv::appkit::orderFront(notification_);
}

// Hides the window that belongs to the code, if it has been made. The showing code goes back to 0
// in any case, even when the code matches no window here.
void RKXUIController::closeWindow(int code) {
    if (code == 1 && updateList_) updateList_->hide();
    if (code == 6 && notification_) notification_->hide();
    if (code == 2 && consent_) consent_->hide();
    if (code == 7 && consentHtml_) consentHtml_->hide();
    if (code == 9 && privacy_) privacy_->hide();
    if (code == 5 && readme_) readme_->hide();
    RKXGlobalData::setShowingWnd(0);
}
