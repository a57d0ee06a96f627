// The entry controller: the window registry, the reaction to window actions and the window state the
// scan daemon is told of.
#include "qv/profiles/main/QVProfileMainController.h"

#include "QVLog/QVLog.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"

#include <QApplication>
#include <QTimer>

namespace qv::profiles {

namespace {

constexpr char kResidentTerminate[] = "ACTION_RESIDENT_TEMINATE";
constexpr char kProfileNotification[] = "ACTION_PROFILE_NOTIFICATION";

QString wizardBundleId() {
    return QString::fromLatin1(qv::kSecondPrefix) + QStringLiteral(".QVDazuWizard");
}
QString wifiToolBundleId() {
    return QString::fromLatin1(qv::kSecondPrefix) + QStringLiteral(".QueltQvWifiTool");
}

bool programRuns(const QString& bundleId) {
    const auto program = qv::launch::Registry::shared().program(bundleId);
    return program && qv::launch::runningPid(*program) > 0;
}

std::optional<QVariantMap> stringKeyedMap(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

} // namespace

// ---- host defaults ----

bool QVProfileHost::isWizardRunning() const {
    return programRuns(wizardBundleId());
}

bool QVProfileHost::isWifiToolRunning() const {
    return programRuns(wifiToolBundleId());
}

bool QVProfileHost::launchSetupWizard(const QStringList& arguments) {
    const auto program = qv::launch::Registry::shared().program(wizardBundleId());
    if (!program) {
        QVLOG_ERROR("the setup wizard is not installed");
        return false;
    }
    QString error;
    if (qv::launch::launch(*program, arguments, &error) > 0) return true;
    QVLOG_ERROR("the setup wizard did not start: %s", qUtf8Printable(error));
    return false;
}

bool QVDeviceTypeCode::isKnown(qint64 type) {
    for (qint64 known :
         {Falcon, Robin, Finch, Finchi, Raven, Osprey, Heroni, Kestrel, Condor, Plover, Harrier, Merlin})
        if (type == known) return true;
    return false;
}

// ---- construction ----

QVProfileMainController::QVProfileMainController(QVProfileStoreAccess* store, QVProfileHost& host,
                                                 QVTaskController& tasks,
                                                 qv::dazu::QVCommunicationClient& client, QObject* parent)
    : QObject(parent), store_(store), host_(host), tasks_(tasks), client_(client) {
    if (!store_) return;
    // The store's notices, the daemon's and the resident's end arrive on other threads: each only
    // hands its data to the GUI thread through the main queue, whose hand-over thread checkers can
    // see; the holder is read and cleared on the GUI thread alone.
    alive_ = std::make_shared<QVProfileMainController*>(this);
    auto listener = qv::redux::makeListener(
        [alive = alive_](const QVariant& oldSlice, const QVariant& newSlice) {
            qv::mainQueueAsync([alive, oldSlice, newSlice] {
                if (*alive) (*alive)->handleChange(oldSlice, newSlice);
            });
        },
        [](const QVariant& oldState, const QVariant& newState) {
            return std::optional<std::pair<QVariant, QVariant>>(pickState(oldState, newState));
        });
    store_->appendProfileCommonReducer();
    unSubscriber_ = store_->subscribe(listener);
    client_.registerNotice(QString::fromLatin1(kProfileNotification),
                           [alive = alive_](const QVariantMap& message) {
                               qv::mainQueueAsync([alive, message] {
                                   if (*alive) (*alive)->dispatchNotice(message);
                               });
                           });
    terminateObserver_ =
        qv::notify::addObserver(QString::fromLatin1(kResidentTerminate),
                                [alive = alive_](const qv::notify::DistributedNotification& n) {
                                    qv::mainQueueAsync([alive, info = n.userInfo] {
                                        if (*alive) (*alive)->noteResidentTerminate(info);
                                    });
                                });
}

QVProfileMainController::~QVProfileMainController() {
    if (alive_) *alive_ = nullptr;
    if (unSubscriber_) unSubscriber_->unsubscribe();
    if (store_) store_->removeAllProfileReducers();
    if (terminateObserver_) qv::notify::removeObserver(terminateObserver_);
}

void QVProfileMainController::handlerNotification(const QVariantMap& message) {
    QPointer<QVProfileMainController> self(this);
    QMetaObject::invokeMethod(
        qApp,
        [self, message] {
            if (self) self->dispatchNotice(message);
        },
        Qt::QueuedConnection);
}

// ---- registry ----

QVScanViewWndController* QVProfileMainController::scanController() {
    return lazy(scanController_);
}
QVAddProfileWndController* QVProfileMainController::addProfileWndController() {
    return lazy(addProfileWndController_);
}
QVEditProfileWndController* QVProfileMainController::editProfileWndController() {
    return lazy(editProfileWndController_);
}
QVDetailWndController* QVProfileMainController::detailProfileWndController() {
    return lazy(detailProfileWndController_);
}
QVDetailOtherWndController* QVProfileMainController::detailOtherWndController() {
    return lazy(detailOtherWndController_);
}
FileFormatOptionWndController* QVProfileMainController::detailFileFormatWndController() {
    return lazy(detailFileFormatWndController_);
}
QVCheckQcloudProfileController* QVProfileMainController::deleteProfileWndController() {
    return lazy(deleteProfileWndController_);
}
QVServerConnectWndController* QVProfileMainController::networkInfoWndController() {
    return lazy(networkInfoWndController_);
}
NewFileFormatOptionWndController* QVProfileMainController::newDetailFileFormatWndController() {
    return lazy(newDetailFileFormatWndController_);
}

QVProfileWndControllerBase* QVProfileMainController::wndControlerByID(QVProfileWndID id) {
    using W = QVProfileWndID;
    switch (id) {
    case W::Scan:
    case W::Scanning:
        return scanController();
    case W::AddProfile:
        return addProfileWndController();
    case W::EditProfile:
        return editProfileWndController();
    case W::Detail:
    case W::DetailTitle:
        return detailProfileWndController();
    case W::DetailOther:
        return detailOtherWndController();
    case W::DetailFileFormat:
        return detailFileFormatWndController();
    case W::DeleteProfileWnd:
        if (!deleteProfileWndController()->window()) {
            delete deleteProfileWndController_.data();
            deleteProfileWndController_ =
                QVProfileWindowFactory::makeController<QVCheckQcloudProfileController>(this);
        }
        return deleteProfileWndController_;
    case W::DetailNetworkInfoWnd:
        return networkInfoWndController();
    case W::OfficeDetailFileFormat:
        return newDetailFileFormatWndController();
    case W::EMailSetting:
    case W::error:
    case W::none:
        return nullptr;
    }
    return nullptr;
}

void QVProfileMainController::makeScanWindowFront() {
    if (QWidget* w = scanController()->window()) qv::appkit::orderFront(w);
}

std::pair<QVariant, QVariant> QVProfileMainController::pickState(const QVariant& oldState,
                                                                 const QVariant& newState) {
    const auto pick = [](const QVariant& state) -> QVariant {
        const auto dict = stringKeyedMap(state);
        if (!dict) return {};
        const QVariant slice = dict->value(QString::fromLatin1(kProfileCommonKey));
        return slice.typeId() == QMetaType::QVariantMap ? slice : QVariant();
    };
    return {pick(oldState), pick(newState)};
}

void QVProfileMainController::setIsRunExtApp(bool v) {
    isRunExtApp_ = v;
    scanController()->isRunExtApp = v;
}

// ---- the store's window actions ----

void QVProfileMainController::handleChange(const QVariant& oldSlice, const QVariant& newSlice) {
    const auto newer = stringKeyedMap(newSlice);
    if (!newer) return;
    const auto older = stringKeyedMap(oldSlice);
    if (!older) return;
    if (compareState(*older, *newer)) return;
    // In order: the window state goes out before the window action runs.
    sendWndState2Manager(false);
    const QVariant status = newer->value(QString::fromLatin1(COMMON_KEY_WINDOW_STATUS));
    if (status.canConvert<WndActionParam>() && status.userType() == qMetaTypeId<WndActionParam>())
        windowAction(status.value<WndActionParam>());
}

bool QVProfileMainController::compareState(const QVariantMap& oldSlice, const QVariantMap& newSlice) {
    const int paramType = qMetaTypeId<WndActionParam>();
    for (auto it = newSlice.constBegin(); it != newSlice.constEnd(); ++it) {
        if (!oldSlice.contains(it.key())) return false;
        const QVariant& older = oldSlice[it.key()];
        if (it.value().userType() == paramType && older.userType() == paramType)
            return it.value().value<WndActionParam>() == older.value<WndActionParam>();
    }
    for (auto it = oldSlice.constBegin(); it != oldSlice.constEnd(); ++it)
        if (!newSlice.contains(it.key())) return false;
    return true;
}

QVProfileWndID QVProfileMainController::currentWindow() const {
    return store_ ? store_->getCurrentWindowID().first : QVProfileWndID::none;
}

void QVProfileMainController::closeByRule(QVProfileWndControllerBase* controller) {
    if (!controller) return;
    if (!controller->window()) {
        controller->close();
        return;
    }
    const bool modal = controller->isModalPanel();
    controller->close();
    if (modal) {
        QPointer<QVProfileWndControllerBase> c(controller);
        QMetaObject::invokeMethod(
            qApp,
            [c] {
                if (c) c->endModal();
            },
            Qt::QueuedConnection);
    }
}

void QVProfileMainController::windowAction(const WndActionParam& p) {
    using W = QVProfileWndID;
    QVProfileWndControllerBase* previous = wndControlerByID(p.closeID);
    QVProfileWndControllerBase* current = wndControlerByID(p.openID);
    if (p.openID != W::none && p.openID == p.closeID) {
        if (current && current->window()) {
            current->window()->show();
            current->window()->raise();
        }
        return;
    }
    switch (p.action) {
    case QVProfileWndAction::close:
    case QVProfileWndAction::save:
        closeByRule(previous);
        if (current) current->showWindow();
        if (p.closeID == W::Scan && host_.isWizardRunning()) host_.activateSetupWizard();
        break;
    case QVProfileWndAction::open:
        if (previous) {
            closeByRule(previous);
        } else if (currentWindow() == W::Scan) {
            const qint64 mask = getOpenedWindow();
            if (mask & EditProfileWndOpend) closeByRule(editProfileWndController());
            if (mask & AddProfileWndOpend) closeByRule(addProfileWndController());
        }
        if (current) current->prepareShowWindow(p.param);
        if (p.modal) {
            if (current && current->window()) {
                QPointer<QVProfileMainController> self(this);
                QPointer<QWidget> window(current->window());
                QMetaObject::invokeMethod(
                    qApp,
                    [self, window] {
                        if (self && window) self->runModalForWindow(window);
                    },
                    Qt::QueuedConnection);
            }
        } else if (current) {
            current->showWindow();
        }
        host_.activateIgnoringOtherApps();
        break;
    case QVProfileWndAction::none:
        if (p.param.typeId() == QMetaType::QString &&
            p.param.toString() == QLatin1String(TUTORIAL_CLOSE_ALL)) {
            manageWindowByTutorialClose();
        } else if (p.error) {
            const QString text = QVProfileMessage::errorText(*p.error);
            sendWndState2Manager(true);
            QVProfileMessage::showAlertMessage(text, QVProfileMessage::AlertStyle::Warning, QString());
            sendWndState2Manager(false);
        }
        break;
    }
    managerListener();
}

void QVProfileMainController::managerListener() {
    if (!store_) return;
    const auto [currentID, previousID] = store_->getCurrentWindowID();
    if (currentID == previousID) return;
    if (auto* c = wndControlerByID(currentID)) c->addReduxListener();
    if (auto* p = wndControlerByID(previousID)) p->removeReduxListener();
}

void QVProfileMainController::runModalForWindow(QWidget* window) {
    if (!window) return;
    // Shown application-modal: the other windows stop taking input until endModal().
    window->hide();
    window->setWindowModality(Qt::ApplicationModal);
    host_.windowWillRunModally(window);
    qv::appkit::orderFront(window);
}

void QVProfileMainController::sendWndState2Manager(bool haveError) {
    using W = QVProfileWndID;
    qint64 code = 0;
    if (host_.isScanInvalid()) {
        code = 4;
    } else {
        const qint64 mask = getOpenedWindow();
        const W current = currentWindow();
        if (mask & PreWindowOpened)
            code = 3;
        else if (mask & EditProfileWndOpend)
            code = current == W::Scan ? 0 : 5;
        else if (haveError)
            code = 2;
        else if (current == W::Scan || current == W::Scanning || current == W::none)
            code = 0;
        else if (current == W::EditProfile)
            code = 5;
        else
            code = 1;
    }
    if (code == wndState_) return;
    tasks_.XPCProfileWindowStatus(
        code, 0, [](qint64) {},
        [](const QVXPCError& e) {
            QVLOG_ERROR("sendWndState2Manager(haveError:) failed with code %d", e.code);
        });
    wndState_ = code;
}

qint64 QVProfileMainController::openWindowMask(bool forPreferences) const {
    qint64 mask = 0;
    const QWidget* scan = scanController_ ? scanController_->window() : nullptr;
    const QWidget* edit = editProfileWndController_ ? editProfileWndController_->window() : nullptr;
    const QWidget* add = addProfileWndController_ ? addProfileWndController_->window() : nullptr;
    const QWidget* pre = host_.preferencesWindow();
    for (QWidget* w : qv::appkit::orderedWindows()) {
        if (scan && w == scan) {
            mask |= ScanWindowOpened;
            if (forPreferences && !qv::appkit::SheetRegistry::shared().sheets(w).isEmpty())
                mask = PreWindowOpened;
        } else if (pre && w == pre) {
            mask |= PreWindowOpened;
        } else if (edit && w == edit) {
            mask |= EditProfileWndOpend;
        } else if (add && w == add) {
            mask |= AddProfileWndOpend;
        }
    }
    return mask;
}

qint64 QVProfileMainController::getOpenedWindow() const {
    return openWindowMask(false);
}

qint64 QVProfileMainController::getOpenWindowForPre() const {
    return openWindowMask(true);
}

void QVProfileMainController::manageWindowByTutorialClose() {
    const qint64 mask = getOpenedWindow();
    if (mask & EditProfileWndOpend) {
        closeByRule(editProfileWndController());
        editProfileWndController()->removeReduxListener();
        // After the work already queued for the main thread.
        QPointer<QVProfileMainController> self(this);
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self) return;
                self->closeByRule(self->scanController());
                self->scanController()->removeReduxListener();
            },
            Qt::QueuedConnection);
    } else if (mask & ScanWindowOpened) {
        closeByRule(scanController());
        scanController()->removeReduxListener();
    }
}

void QVProfileMainController::closeAllWhenScanWindowOpenClose(bool opened) {
    if (!store_) return;
    const auto [currentID, previousID] = store_->getCurrentWindowID();
    if ((opened ? currentID : previousID) != QVProfileWndID::Scan) return;
    const qint64 mask = getOpenedWindow();
    if (mask & EditProfileWndOpend) closeByRule(editProfileWndController());
    if (mask & AddProfileWndOpend) closeByRule(addProfileWndController());
}

qint64 QVProfileMainController::getDeviceType() const {
    return store_ ? store_->getDeviceType() : 0;
}
qint64 QVProfileMainController::getDeviceIsAE() const {
    return store_ ? store_->getDeviceIsAE() : 0;
}
QString QVProfileMainController::getDeviceSerialNo() const {
    return store_ ? store_->getSelectDeviceID() : QString();
}
std::optional<QVDevice> QVProfileMainController::getDevice() const {
    return store_ ? store_->selectedDevice() : std::nullopt;
}

bool QVProfileMainController::dispatch(const ProfileStoreAction& action, bool logErrors) {
    if (!store_) return true;
    if (const auto error = store_->dispatch(action)) {
        if (logErrors) QVLOG_ERROR("%s", qUtf8Printable(*error));
        return false;
    }
    return true;
}

void QVProfileMainController::noteResidentTerminate(const QVariantMap& userInfo) {
    if (userInfo.isEmpty()) {
        QVLOG_WARN("noteResidentTerminate userInfo is nil! ");
        return;
    }
    const QVariant entry = userInfo.value(QStringLiteral("SelectDevice"));
    const auto select = stringKeyedMap(entry);
    if (!select) {
        QVLOG_WARN("noteResidentTerminate reply is not a dictionary! [%s]",
                   entry.isValid() ? qUtf8Printable(entry.toString()) : "nil");
        return;
    }
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("QVDeviceStateChange"), nullptr, userInfo);
    QVSelectDevice device;
    device.DeviceSerialNo.clear();
    device.State = 3;
    device = device.load(*select);
    if (!store_) return;
    ProfileStoreAction action{QString::fromLatin1(ProfileActionType::DeviceStateChange)};
    action.promise = true;
    action.payload = {{"State", device.State}};
    dispatch(action);
}

QString QVProfileMainController::getSelectDeviceNameForScan() {
    const QString key = QStringLiteral("SelectDevice");
    const QString domain = QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QvhResident");
    const QString fromDefaults = qv::Defaults(domain).stringValue(key);
    if (!fromDefaults.isEmpty()) return fromDefaults;
    const QVariant file = qv::plist::readPlist(QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                                               domain + QStringLiteral(".plist"));
    const QVariant entry = file.toMap().value(key);
    if (entry.typeId() == QMetaType::QString) return entry.toString();
    return fromDefaults;
}

qint64 QVProfileMainController::getCurrentScanMode() {
    const QString path = QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
                         QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QuvindraCloudMode.plist");
    const QVariant file = qv::plist::readPlist(path);
    if (file.typeId() != QMetaType::QVariantMap) return -1;
    const QVariant mode = file.toMap().value(QStringLiteral("qCloudMode"));
    return qv::plist::variantIsInteger(mode) ? mode.toLongLong() : -1;
}

void QVProfileMainController::updateNewProfiles(const std::optional<QList<QVProfile>>& profiles,
                                                const QVSelectDevice& selectDevice,
                                                const QList<QVDevice>& devices, QVProfileWndID wndID) {
    ProfileStoreAction action{QString::fromLatin1(ProfileActionType::UpdateNewProfile)};
    QVariantList devs;
    for (const QVDevice& d : devices)
        devs << d.toDict();
    action.payload = {
        {"Devices", devs}, {"SelectDevice", selectDevice.toDict()}, {"WindowID", qint64(wndID)}};
    if (profiles) {
        QVariantList profs;
        for (const QVProfile& p : *profiles)
            profs << p.toDict();
        action.payload.insert("Profiles", profs);
    }
    dispatch(action);
}

QList<QVProfile> QVProfileMainController::currentUserCloudProfiles(const QList<QVProfile>& profiles) const {
    QList<QVProfile> mine;
    const auto common = store_ ? store_->getCommonData() : std::nullopt;
    if (!common) return mine;
    for (const QVProfile& p : profiles)
        if (p.Destination == 3 && p.UserID == common->UserID) mine << p;
    return mine;
}

} // namespace qv::profiles
