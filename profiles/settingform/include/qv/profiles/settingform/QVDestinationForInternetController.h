#pragma once

// The internet destination pane of the settings form: the chosen service, the folder inside it and,
// for the suite's mail service, the mail-setting button with its notice. It shows a copy of the
// window slice's display object, handed over by the form on every change, and dispatches its edits
// through the window's action creator. A service change keeps the previous service and folder so
// that a failed save on the cloud can put them back.

#include "qv/profiles/settingform/AddEditActions.h"
#include "qv/profiles/settingform/InternetPaneRules.h"
#include "qv/profiles/settingform/ServiceSelectionRules.h"

#include "qv/profiles/store/WindowStates.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace qv {
class Clock;
}

namespace qv::profiles::settingform {

class MailAddressCheck;

// The cloud requests of a service change; each answers false when it could not be issued, else later
// calls its reply once on the GUI thread. The cloud client stands behind it once it is built.
class ServiceChangeCloud {
public:
    struct Reply {
        bool success = false;
        qint64 fileError = 0;
        QVariant userInfo;
    };
    using Done = std::function<void(const Reply&)>;
    virtual ~ServiceChangeCloud() = default;
    virtual bool postProfile(const QVariantMap& record, Done done) = 0;
    virtual bool updateImageProcessing(const QVProfile& profile, Done done) = 0;
    virtual bool getScanSetting(const QString& profileID, Done done) = 0;
    virtual void postScanSetting(const QVariantMap& setting) = 0;
    virtual bool getImageProcessing(const QString& profileID, Done done) = 0;
    // The client the panes use; by default one that issues nothing.
    static std::shared_ptr<ServiceChangeCloud>& shared();
};

class QVDestinationForInternetController : public QWidget {
    Q_OBJECT
public:
    explicit QVDestinationForInternetController(QWidget* parent = nullptr);
    ~QVDestinationForInternetController() override;

    QVProfileWndID profileWndID = QVProfileWndID::none;
    qint64 nAutoDocType = 1;
    bool bCreateByUser = true;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    QVDevice selectDevice;
    QString selectProfileID;
    // The service and folder before the change in progress.
    QString currentService, currentFolderID, currentFolderPath, currentFolerTitle;
    qint64 currentBusinessFolder = 0;
    bool bForAdmin = false, bShowServiceView = false, bSaveMailEnd = false;

    QLabel *labelServiceName = nullptr, *txtService = nullptr, *txtDisplaySvc = nullptr,
           *labelStoreDestination = nullptr, *txtFilePath = nullptr, *txtMailAddressMsg = nullptr,
           *imageView = nullptr;
    QPushButton *btnServiceChange = nullptr, *btnFolderSetting = nullptr, *btnMailSetting = nullptr;

    void takeState(const AddProfileState& state);
    void takeState(const EditProfileState& state);
    void loadViewData();
    void updateControl();
    void setServiceName(const QString& selectedServiceName, const QString& displayName);
    void setFolderInfo(const QString& folderID, const QString& folderPath, const QString& folderTitle,
                       bool needPostImageProcessSetting, bool isBusinessFolder);
    // Keeps the service and folder in force as the rollback point.
    void rememberCurrentService();
    // `isSetOtherDocType`: every document configuration comes back from the copy taken before the
    // service was copied to them.
    void restoreServiceAndFolderInfo(bool dispatchRestore, bool isSetOtherDocType = false);
    // Offers the document configuration's new service to the other types that have none.
    void setServiceToOtherDocType();
    QSharedPointer<QVDisplayObject> currentDisplayObject;

    void serviceFolderChangeAction();
    // The folder browser's answer (1000 for its first button) for `service`.
    void folderBrowserResult(int response, const std::optional<QString>& folderID,
                             const std::optional<QString>& folderPath,
                             const std::optional<QString>& folderTitle, bool isBusiness,
                             const QString& service);
    // The reply of the scanner's default cloud profile check.
    void getQVProfileIDForServiceChange(const std::optional<QVariantMap>& userInfo, bool isSuccess);

    // The profile's kind: 2 a service profile, 3 a cloud profile (the profile methods' rule).
    qint64 kind() const;
    // The selection sheet closed with `response` (1000 with a service on accept).
    void serviceSelectionWindowClosed(int response, const std::optional<ExternalService>& service);
    // The mail settings of the mail service, and the answer of their window.
    void mailSerivceOpen(int response, const std::optional<ExternalService>& service);
    // The mail-settings button: a Falcon before firmware "0Z00" or a Condor before "0E00" cannot send
    // mail and is told so; every other scanner goes on to the cloud's checks.
    void getMailServiceInfo();
    // The firmware message's answer: the first button opens the preferences on the firmware update;
    // another, in the add window, turns away from the mail template (`declineMailInAddWindow`).
    void firmwareVersionMailCheckCallback(int response);
    std::function<void()> declineMailInAddWindow;
    void mailWindowClosed(int response, const ExternalService& service);
    // The wait for the profile's save after the mail settings (on the shared clock unless set).
    std::shared_ptr<qv::Clock> mailClock;
    const MailAddressCheck* mailAddressCheck() const { return mailCheck_; }
    // An authorised service: the AI check, then applying it.
    void selectedService(const ExternalService& service);
    void selectedServiceInfo(const ExternalService& service);
    // The cloud's service list as the pane last received it.
    QList<ExternalService> arrExService;

    // Writes the profile with its new service to the cloud and reads it back; any failure puts the
    // previous service and folder back. Ends with bSaveMailEnd set and serviceChangeEnded().
    void updateProfileSettingForServiceChange(bool isSetOtherDocType);
    QVProfile updatedServiceProfile;
    QList<QVProfile> mainProfiles;
    QVProfile templateProfile;

    // The cloud side of the pane, until the cloud dialogs are built: the folder browser and the
    // Concur settings for a service, and the profile update after a service change.
    struct CloudHooks {
        std::function<void(QVDestinationForInternetController*, const QString& service,
                           const QString& folderID, const QString& folderPath, qint64 businessMode)>
            openFolderBrowser;
        std::function<void(QVDestinationForInternetController*, const QString& delegator)> openConcur;
        std::function<void(QVDestinationForInternetController*, bool isSetOtherDocType)> updateProfileSetting;
        std::function<void(QVDestinationForInternetController*)> checkSPExistence;
        // Authorises `service` (in the browser or a window); `done` gets the outcome.
        std::function<void(QVDestinationForInternetController*, const ExternalService& service,
                           bool inBrowser, std::function<void(bool authorised)> done)>
            authorise;
        // Opens the mail settings window at `page`; `closed` gets the window's answer.
        std::function<void(QVDestinationForInternetController*, const QUrl& page, const QString& redirect,
                           std::function<void(int response)> closed)>
            openMailWindow;
        // Opens the service selection sheet again.
        std::function<void(QVDestinationForInternetController*)> openServiceSheet;
        // Fetches the default folder of `service`: id and title, none when it failed.
        std::function<void(QVDestinationForInternetController*, const ExternalService& service,
                           std::function<void(std::optional<std::pair<QString, QString>>)> done)>
            fetchDefaultFolder;
    };
    static CloudHooks& cloudHooks();

    // The configuration the pane edits (none for other destinations or a missing detail).
    QSharedPointer<QVCloudConfigObject> activeConfig() const;

signals:
    void serviceChangeEnded();

private:
    void buildControls();
    void endServiceChange();
    void readBackServiceChange(bool isSetOtherDocType);
    void applyServiceChange(const QVProfile& profile);
    void dispatch(const qv::redux::ActionPtr& action);
    AddEditActionCreator creator() const { return AddEditActionCreator::forWindow(profileWndID); }
    bool mirrored_ = false;
    MailAddressCheck* mailCheck_ = nullptr;
};

} // namespace qv::profiles::settingform
