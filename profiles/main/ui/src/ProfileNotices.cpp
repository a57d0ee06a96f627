// The notices of the scan daemon, the menu-bar program and the setup wizard: what each does to the
// profile windows, their store, the tutorial and the other programs. All of it runs on the main thread.
#include "qv/profiles/main/QVProfileMainController.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/main/QVTaskController.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <unordered_map>

namespace qv::profiles {

namespace {

using W = QVProfileWndID;

// An integer value; other kinds (text, booleans, reals) count as missing.
std::optional<qint64> intOf(const QVariant& v) {
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

// Any number, booleans included, as its integer value.
std::optional<qint64> numberOf(const QVariant& v) {
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    return v.toLongLong();
}

// An empty dictionary still counts as present; a value of any other kind gives nothing.
std::optional<QVariantMap> mapOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// An array's dictionaries; elements of other kinds are skipped. Missing when it is no array.
std::optional<QList<QVariantMap>> mapsOf(const QVariant& v) {
    // A string list is accepted as an array too, but none of its elements is a dictionary, so it
    // gives an empty list and not a missing one. Callers treat the two differently: an empty list
    // goes on, a missing one stops the notice or is logged.
    if (v.typeId() != QMetaType::QVariantList && v.typeId() != QMetaType::QStringList) return std::nullopt;
    QList<QVariantMap> maps;
    for (const QVariant& e : v.toList())
        if (e.typeId() == QMetaType::QVariantMap) maps << e.toMap();
    return maps;
}

// A value as the log texts show it: its kind only (the values may carry account data), or "nil".
QByteArray shown(const QVariantMap& m, const char* key) {
    const auto it = m.constFind(QString::fromLatin1(key));
    if (it == m.constEnd()) return "nil";
    // The key can be present with an invalid value, which has no type name to show.
    return QByteArray(it->typeName() ? it->typeName() : "invalid");
}

// One scanner per dictionary, in the order of the notice. profileSync depends on that order when
// it looks at the first scanner's current profile.
QList<QVDevice> devicesOf(const QList<QVariantMap>& maps) {
    QList<QVDevice> list;
    for (const QVariantMap& m : maps)
        list << QVDevice().load(m);
    return list;
}

QList<QVProfile> profilesOf(const QList<QVariantMap>& maps) {
    QList<QVProfile> list;
    for (const QVariantMap& m : maps)
        list << QVProfile().load(m);
    return list;
}

// Store actions carry plain dictionaries in their payloads, so the models are turned back before a
// dispatch. Going through the models means that the payload holds what they write out and not the
// raw notice.
QVariantList dictsOf(const QList<QVDevice>& devices) {
    QVariantList list;
    for (const QVDevice& d : devices)
        list << d.toDict();
    return list;
}

QVariantList dictsOf(const QList<QVProfile>& profiles) {
    QVariantList list;
    for (const QVProfile& p : profiles)
        list << p.toDict();
    return list;
}

// The lists of a scanner-arrival notice, or nothing (after its error line) when the scanner list or
// the selected scanner is missing or, by `selectOk`, incomplete. A missing profile list is a warning.
struct Arrival {
    QList<QVDevice> devices;
    // The raw dictionary stays beside the model because addProfileSuccess reads its ProfileID and
    // DeviceType from it.
    QVariantMap selectMap;
    QVSelectDevice select;
    // Nothing means that the notice had no profile array; an empty list means that it had one
    // without dictionaries. deviceOnAction keeps the two apart.
    std::optional<QList<QVProfile>> profiles;
};

// `selectOk` is asked only after the selected scanner has proved to be a dictionary, so it can
// read its keys at once. deviceOn accepts any dictionary; addProfileSuccess insists on the two
// values it uses later.
std::optional<Arrival> arrivalOf(const QVariantMap& m,
                                 const std::function<bool(const QVariantMap&)>& selectOk) {
    const auto devices = mapsOf(m.value("Devices"));
    if (!devices) {
        QVLOG_ERROR("device on reply device type is not a array of dictionary! [%s]",
                    shown(m, "Devices").constData());
        return std::nullopt;
    }
    const auto selectMap = mapOf(m.value("SelectDevice"));
    if (!selectMap || !selectOk(*selectMap)) {
        QVLOG_ERROR("select device on reply device type is not a dictionary! [%s]",
                    shown(m, "SelectDevice").constData());
        return std::nullopt;
    }
    Arrival a{devicesOf(*devices), *selectMap, QVSelectDevice::from(*selectMap), std::nullopt};
    if (const auto p = mapsOf(m.value("Profiles")))
        a.profiles = profilesOf(*p);
    else
        QVLOG_WARN("profiles on reply device type is not a array of dictionary! [%s]",
                   shown(m, "Profiles").constData());
    return a;
}

// An application-modal window is up (a sheet, modal to its window only, is none).
bool hasModalWindow() {
    // Hidden windows must not count: a window that closes by hiding stays among the top-level
    // widgets and keeps its modality.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowModality() == Qt::ApplicationModal) return true;
    return false;
}

void post(const char* name, const QVariantMap& userInfo = {}) {
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

// Asks the store to open one of the profile windows. The target goes under "WindowID";
// openEditOrAddWindow, which passes on a number from the menu bar, uses "WindowNumber" instead.
ProfileStoreAction initAction(W id) {
    ProfileStoreAction a{QString::fromLatin1(ProfileActionType::Init)};
    a.promise = true;
    a.payload = {{"WindowID", qint64(id)}};
    return a;
}

ProfileStoreAction preferencesInit(qint64 page, bool fromMenu) {
    ProfileStoreAction a{QString::fromLatin1(ProfileActionType::PreferencesInit),
                         QStringLiteral("PreferenceCommon")};
    a.promise = true;
    a.payload = {{"SelectItem", page}, {"FromMenu", fromMenu}};
    return a;
}

// The returned callback keeps the pointer and not a copy of the text, and it may run long after
// the call. Pass a string literal or something else that outlives the request.
auto logOnly(const char* what) {
    return [what](const QVXPCError& e) { QVLOG_ERROR("%s failed with code %d", what, e.code); };
}

constexpr qint64 kWifiModeOn = 1;

} // namespace

// Finds the handler by the notice's ACTION text and runs it with the whole notice. Short handlers
// stand in the table; longer ones are methods of the controller. A notice whose ACTION is missing
// or no text is dropped without a log line.
void QVProfileMainController::dispatchNotice(const QVariantMap& message) {
    const QVariant actionValue = message.value(QStringLiteral("ACTION"));
    if (actionValue.typeId() != QMetaType::QString) return;
    const QString action = actionValue.toString();
    using Step = std::function<void(QVProfileMainController*, const QVariantMap&)>;
    // Built once, on the first notice, and shared by later calls. The entries therefore capture
    // nothing and get the controller as an argument; capturing `this` here would tie the table to
    // the first controller.
    static const std::unordered_map<std::string, Step> steps = {
        {"ACTION_PROFILE_NOTICE_OPEN", [](auto* c, auto&) { c->openScanWindowNotice(); }},
        {"ACTION_MENUBAR_OPENSCANWINDOW", [](auto* c, auto&) { c->openScanWindowNotice(); }},
        {"ACTION_DEVICE_SCAN", [](auto* c, auto& m) { c->deviceScan(m); }},
        {"ACTION_DEVICE_SCAN_SAVE_PROFILE",
         [](auto* c, auto&) {
             std::optional<QVProfile> profile;
             // The profile to save goes along only while the scan window is the current one.
             // Otherwise the daemon is asked to scan with no profile.
             if (c->store_ && c->currentWindow() == W::Scan) profile = c->store_->scanProfileToSave();
             c->tasks_.XPCDeviceScan(
                 profile, [](const QVariant&) {}, logOnly("XPCDeviceScan"));
         }},
        {"ACTION_SCANNING_FINISHED", [](auto* c, auto&) { c->scanController()->setScanning(false); }},
        {"ACTION_DEVICE_USB_CONNECT", [](auto* c, auto& m) { c->usbConnect(m); }},
        {"ACTION_PROFILE_OPEN_EDIT",
         [](auto* c, auto&) {
             // With the scan window current, its own edit button path is taken; with no current
             // window the edit window is opened through the store. While any other profile window
             // is current the notice does nothing.
             const W current = c->currentWindow();
             if (current == W::Scan)
                 c->scanController()->editProfile();
             else if (current == W::none)
                 c->dispatch(initAction(W::EditProfile));
         }},
        {"ACTION_PROFILE_GET_WINDOW_STATE",
         [](auto* c, auto&) {
             // An open preferences window outranks the stored state: the answer is then 3,
             // whatever wndState_ holds.
             const qint64 state = (c->getOpenedWindow() & PreWindowOpened) ? 3 : c->wndState_;
             c->tasks_.XPCProfileWindowStatus(
                 state, 1, [](qint64) {}, logOnly("XPCProfileWindowStatus"));
         }},
        {"ACTION_DEVICE_CONNECT_STATUS_FOR_QCLOUD",
         [](auto*, auto& m) {
             // The notice is only logged, and by its key names alone, so that no values reach the
             // log.
             QVLOG_ERROR("DeviceConnectStatus: %s", qUtf8Printable(QStringList(m.keys()).join(u',')));
         }},
        {"ACTION_DAZU_OPEN_SCAN_WINDOW", [](auto* c, auto&) { c->dazuOpenScanWindow(); }},
        {"ACTION_DAZU_GET_EDITING_DEVICE_INFO", [](auto* c, auto& m) { c->getEditingDeviceInfo(m); }},
        {"ACTION_DAZU_UPDATE_EDITING_DEVICE_INFO", [](auto* c, auto& m) { c->updateEditingDeviceInfo(m); }},
        {"ACTION_MENUBAR_OPENHOMEMAINWINDOW",
         [](auto* c, auto&) {
             c->host_.showMainWindow();
             qv::appkit::orderFront(c->host_.homeMainWindow());
         }},
        {"ACTION_MENUBAR_OPENEDITORADDWINDOW", [](auto* c, auto& m) { c->openEditOrAddWindow(m); }},
        {"ACTION_MENUBAR_OPENPREWINDOW",
         [](auto* c, auto&) {
             // The menu bar opens page 1 and marks the request as coming from the menu; the
             // resident program's notice further down opens page 0 without that mark.
             c->host_.activateIgnoringOtherApps();
             c->openPreferences(1, true);
         }},
        {"ACTION_RESIDENT_OPENPREWINDOW", [](auto* c, auto& m) { c->residentOpenPreWindow(m); }},
        {"ACTION_SELDEVICE_CURRENTHOLDSTATE",
         [](auto* c, auto& m) {
             if (c->host_.tutorialSwitch()) return;
             const auto state = intOf(m.value("CurrentHoldState"));
             if (!state) {
                 QVLOG_WARN("state change reply type is not a dictionary! [%s]",
                            shown(m, "CurrentHoldState").constData());
                 return;
             }
             // Only hold state 1 is passed on, and only while the edit window is open. The
             // observers get the complete notice.
             if (*state == 1 && (c->getOpenedWindow() & EditProfileWndOpend))
                 post("QVSelDeviceCurrentHoldState", m);
         }},
        {"ACTION_DEVICE_ADMIT_CLICK",
         [](auto* c, auto& m) {
             c->host_.activateIgnoringOtherApps();
             QTimer::singleShot(100, c, [c, m] {
                 // The mask is read after the 100 ms and not before, so a window opened or closed
                 // in the meantime is taken into account. If both windows are open, the
                 // preferences window gets the check and the scan window does not. With the
                 // controller as the timer's context, nothing runs once it has gone.
                 const qint64 mask = c->getOpenedWindow();
                 if (mask & PreWindowOpened)
                     post("QVPreDeviceAdmitCheck", m);
                 else if (mask & ScanWindowOpened)
                     post("QVScanDeviceAdmitCheck", m);
             });
         }},
        {"ACTION_PROFILE_WINDOW_STATE", [](auto* c, auto&) { c->profileWindowState(); }},
        {"ACTION_DEVICE_PROFILE_SYNC", [](auto* c, auto& m) { c->profileSync(m); }},
        {"ACTION_SELDEVICE_STATECHANGE", [](auto* c, auto& m) { c->selDeviceStateChange(m); }},
        {"ACTION_DEVICE_ON", [](auto* c, auto& m) { c->deviceOn(m); }},
        {"ACTION_ADD_PROFILE_SUCCESS", [](auto* c, auto& m) { c->addProfileSuccess(m); }},
    };
    const auto it = steps.find(action.toStdString());
    if (it == steps.end()) return; // the scanning progress notices and unknown actions
    it->second(this, message);
}

void QVProfileMainController::openProfileWindow(QVProfileWndID id) {
    dispatch(initAction(id));
}

// Brings the scan window to the front, or opens it when no profile window is current. Another
// current window, such as the edit window, leaves the notice without effect, as do a running scan
// and an open preferences window.
void QVProfileMainController::openScanWindowNotice() {
    if (scanController()->isScanning || (getOpenedWindow() & PreWindowOpened)) return;
    const W current = currentWindow();
    if (current == W::Scan) {
        host_.activateIgnoringOtherApps();
        // The window is raised 300 ms after the activation request, not in the same turn. The
        // timer is bound to this controller and lapses with it.
        QTimer::singleShot(300, this, &QVProfileMainController::makeScanWindowFront);
    } else if (current == W::none) {
        if (host_.tutorialSwitch()) host_.setTutorialSwitch(false);
        post("openAITutorialWnd");
        dispatch(initAction(W::Scan));
    }
}

void QVProfileMainController::deviceScan(const QVariantMap& m) {
    // The tutorial ends and the scan is marked as running even when the notice does not ask for
    // the main window.
    host_.setTutorialSwitch(false);
    const auto show = intOf(m.value("ShowMainWindow"));
    if (show && *show > 0) {
        QWidget* main = host_.homeMainWindow();
        // This has to be read before showMainWindow(), after which the window would no longer
        // count as hidden. For example, ShowMainWindow 8 with a hidden or missing window shows it
        // and posts the selection notice; 8 with a visible window, or 1 in either case, only shows
        // it.
        const bool hidden = !main || !main->isVisible();
        host_.showMainWindow();
        if (*show == 8 && hidden) post("ShouldSelectRecentScanNotification", {{"objectIds", QVariantList()}});
    }
    // While this is set, openScanWindowNotice ignores requests; ACTION_SCANNING_FINISHED clears
    // it.
    scanController()->setScanning(true);
}

void QVProfileMainController::usbConnect(const QVariantMap& m) {
    // With preferences, edit or add open, the setup wizard is not started over them. An open scan
    // window alone does not prevent it.
    if (getOpenedWindow() & (PreWindowOpened | EditProfileWndOpend | AddProfileWndOpend)) return;
    const auto connect = intOf(m.value("ConnectState"));
    const auto type = intOf(m.value("DeviceType"));
    // ConnectState must be present and 0: a missing value is not taken as 0. The scanner type is
    // required as well, since the wizard's arguments are built from it.
    if (!connect || *connect != 0 || !type) return;
    host_.setTutorialSwitch(false);
    QStringList arguments{QStringLiteral("-DeviceType"), QString::number(*type)};
    // Optional, and a boolean is accepted here, unlike for the two values above. The name and
    // number form one argument, whereas the type takes two: type 5 with a status of true gives
    // "-DeviceType", "5", "LCDStatus1".
    if (const auto lcd = numberOf(m.value("LCDStatus")))
        arguments << QStringLiteral("LCDStatus") + QString::number(*lcd);
    host_.launchSetupWizard(arguments);
}

void QVProfileMainController::dazuOpenScanWindow() {
    // Set before the current window is looked at, so it holds even when neither branch below
    // applies.
    host_.setWizardLetsUse(true);
    const W current = currentWindow();
    QVScanViewWndController* scan = scanController();
    if (current == W::Scan) {
        // Only the wizard's bit is cleared and other covers stay: 9 (wizard 1 and busy 8) becomes
        // 8. A state other than 0 also keeps addProfileSuccess from preparing the tutorial for a
        // new profile.
        scan->coverViewState &= ~qint64(CoverViewState::wizardCover);
        host_.activateIgnoringOtherApps();
        QTimer::singleShot(300, this, &QVProfileMainController::makeScanWindowFront);
        if (scan->scanMode == ScanMode::CloudMode) {
            QPointer<QVScanViewWndController> s(scan);
            // Runs from the event loop after this notice has returned. The guarded pointer covers
            // the case that the scan controller is deleted by then while this controller is still
            // alive.
            QMetaObject::invokeMethod(
                this,
                [s] {
                    if (!s) return;
                    s->loadScanModeFromPlist();
                    s->updateProfileUI(0);
                    s->setViewEnable(true);
                },
                Qt::QueuedConnection);
        }
    } else if (current == W::none) {
        // Set before the Init action, so that whatever runs during the opening already finds it.
        scan->showScanViewInCornerFlag = true;
        if (host_.tutorialSwitch()) host_.setTutorialSwitch(false);
        post("openAITutorialWnd");
        dispatch(initAction(W::Scan));
    }
}

void QVProfileMainController::getEditingDeviceInfo(const QVariantMap& m) {
    // The answer starts as a copy of the request, so the sender gets its own keys back. It is sent
    // in either case: when the edit window is not current, the request returns unchanged.
    QVariantMap answer = m;
    if (currentWindow() == W::EditProfile) {
        // Insertion replaces a value of the same name in the request. Without a store the key is
        // still written, with an empty serial number.
        answer.insert("DeviceSerialNo", store_ ? store_->getSelectDeviceID() : QString());
        answer.insert("Profiles", dictsOf(editProfileWndController()->arrMain));
    }
    tasks_.XPCGetEditingDeviceInfoRE(answer, logOnly("XPCGetEditingDeviceInfoRE"));
}

// Devices, Profiles and Common must all have the right kind before anything is dispatched, so the
// store never gets a partial conversion from here. Empty arrays are accepted.
void QVProfileMainController::updateEditingDeviceInfo(const QVariantMap& m) {
    const auto devices = mapsOf(m.value("Devices"));
    const auto profiles = mapsOf(m.value("Profiles"));
    if (!devices || !profiles) {
        QVLOG_WARN("manager convert sync reply type is not a dictionary array! device = [%s], profile = [%s]",
                   shown(m, "Devices").constData(), shown(m, "Profiles").constData());
        return;
    }
    const auto common = mapOf(m.value("Common"));
    if (!common) {
        QVLOG_WARN("manager convert sync reply type is not a dictionary ! common = [%s]",
                   shown(m, "Common").constData());
        return;
    }
    ProfileStoreAction a{QString::fromLatin1(ProfileActionType::SyncForConvert)};
    a.payload = {{"Devices", dictsOf(devicesOf(*devices))},
                 {"Profiles", dictsOf(profilesOf(*profiles))},
                 {"Common", QVComSetting().load(*common).toDict()}};
    dispatch(a);
}

void QVProfileMainController::openEditOrAddWindow(const QVariantMap& m) {
    const auto id = intOf(m.value("WndID"));
    if (!id) return;
    const W current = currentWindow();
    if (current == W::Scan) {
        // With the scan window current, 4 edits, 5 adds and other numbers are ignored. With no
        // current window the number goes to the store unchecked.
        if (*id == 4)
            scanController()->editProfile();
        else if (*id == 5)
            scanController()->addProfile();
    } else if (current == W::none) {
        ProfileStoreAction a{QString::fromLatin1(ProfileActionType::Init)};
        a.promise = true;
        a.payload = {{"WindowNumber", *id}};
        dispatch(a);
    }
}

void QVProfileMainController::residentOpenPreWindow(const QVariantMap& m) {
    const auto flag = intOf(m.value("ShowDuplicateUserNameMsg"));
    if (flag && store_) {
        // The common setting is updated only when the flag really differs, which spares the store
        // a needless action. If the setting is not there yet, the flag is dropped.
        if (auto setting = store_->preferenceCommonSetting();
            setting && setting->ShowDuplicateUserNameMsg != *flag) {
            // The action carries the complete setting, so the change is made on a copy of the
            // current one; a fresh object would reset its other fields.
            QVComSetting copy = *setting;
            copy.ShowDuplicateUserNameMsg = *flag;
            ProfileStoreAction a{QString::fromLatin1(ProfileActionType::PreferencesUpdateCommonSetting),
                                 QStringLiteral("PreferenceCommon")};
            a.payload = {{"Common", copy.toDict()}};
            dispatch(a, false);
        }
    }
    // Does not depend on the flag above: preferences open even when the notice carries none.
    if (host_.canOpenEnv()) {
        // The mark has to be there before the preferences are opened, since the opening may
        // already look at it.
        host_.setPreferencesFromResident(true);
        openPreferences(0, false);
    }
}

void QVProfileMainController::openPreferences(qint64 page, bool fromMenu) {
    // The host gets the first chance to show the page. Only when it returns false is the opening
    // left to the store.
    if (!host_.openPreferences(page, fromMenu)) dispatch(preferencesInit(page, fromMenu), false);
}

// Answers the menu-bar program through its defaults suite, with one value for the profile windows
// and one for preferences. Both are cut off at 2, and anything application-modal raises both to 2.
void QVProfileMainController::profileWindowState() {
    qv::Defaults suite(menuBarSuiteName());
    const auto write = [&suite](qint64 window, qint64 pre) {
        suite.setValue(QStringLiteral("ACTION_PROFILE_WINDOW_STATE_RE"),
                       QVariantMap{{"ACTION_PROFILE_WINDOW_STATE", window},
                                   {"ACTION_PROFILE_WINDOW_STATE_FOR_PRE", pre}});
    };
    const bool appModal = hasModalWindow();
    std::optional<qint64> pre;
    if (host_.homeMainWindow()) {
        // A main window that is disabled, covered by an application-modal window or in an invalid
        // scan state settles the answer at once. A modal window or sheet of the content list
        // raises only the preferences value; the window value is still worked out below.
        if (host_.isHomeMainWindowEnabled() && !appModal && !host_.isScanInvalid()) {
            if (host_.contentListHasModalOrSheet()) pre = 2;
        } else {
            write(2, 2);
            return;
        }
    }
    if (!pre) pre = std::min<qint64>(getOpenWindowForPre(), 2);
    qint64 window = 0;
    // Reached with a modal window only when there is no main window, as the case with one has
    // returned above. It also overrides the preferences value just computed.
    if (appModal) {
        window = 2;
        pre = 2;
    } else {
        // The mask of open windows is reduced to three values: 0 stays 0, 1 stays 1, and 2 or
        // more, say 6, becomes 2.
        window = std::min<qint64>(getOpenedWindow(), 2);
    }
    write(window, *pre);
}

// Takes one of two paths. A notice with common settings whose SyncType is not 1 changes only those
// settings. Otherwise the scanner and profile lists are required and go to the store, preceded by
// the SDK data when the notice has some.
void QVProfileMainController::profileSync(const QVariantMap& m) {
    bool sync1 = false;
    std::optional<QVariantMap> ext;
    std::optional<QVComSetting> common;
    if (const auto type = intOf(m.value("SyncType"))) {
        // The external program's settings and the common settings are kept for the list path only
        // when the notice has an integer SyncType; without one they stay missing there.
        sync1 = *type == 1;
        ext = mapOf(m.value("ExtAppSettings"));
        if (const auto c = mapOf(m.value("Common"))) common = QVComSetting().load(*c);
    }
    // With type 2, or no type, a Common dictionary ends the work here, and lists in the same
    // notice are not looked at. With type 1 the settings travel on together with the lists.
    if (const auto c = mapOf(m.value("Common")); c && !sync1) {
        post("QVCommonSettingChange", *c);
        ProfileStoreAction a{QString::fromLatin1(ProfileActionType::SyncCommonSetting)};
        a.payload = {{"Common", QVComSetting().load(*c).toDict()}};
        dispatch(a);
        return;
    }
    const auto devices = mapsOf(m.value("Devices"));
    const auto profiles = mapsOf(m.value("Profiles"));
    if (!devices || !profiles) {
        QVLOG_WARN("device profile sync reply type is not a dictionary array! device = [%s], profile = [%s]",
                   shown(m, "Devices").constData(), shown(m, "Profiles").constData());
        return;
    }
    const QList<QVDevice> deviceList = devicesOf(*devices);
    if (host_.tutorialSwitch()) {
        // During the tutorial only a type 1 sync with the scan window current gets through, and it
        // ends the tutorial. Others are dropped before they can change the lists.
        if (!(sync1 && currentWindow() == W::Scan)) return;
        host_.setTutorialSwitch(false);
        // The list must be tested first, as first() needs an element. The reserved-profile check
        // runs only when the scan window's selected profile is the first scanner's current one.
        if (!deviceList.isEmpty() && scanController()->selectProfileID == deviceList.first().CurrentProfileID)
            scanController()->checkReserveProfileGamen();
    }
    scanController()->shouldScrollProfiles = true;
    QVariantMap payload{{"Devices", dictsOf(deviceList)}, {"Profiles", dictsOf(profilesOf(*profiles))}};
    if (ext) payload.insert("ExtAppSettings", *ext);
    if (common) payload.insert("Common", common->toDict());
    if (ext || common) {
        ProfileStoreAction a{QString::fromLatin1(ProfileActionType::SyncSDKData)};
        a.payload = payload;
        // SyncSDKData goes first, and when its dispatch returns false the lists are not sent
        // either. When both are sent, SyncData carries the same payload plus the Sync1 mark.
        if (!dispatch(a)) return;
    }
    ProfileStoreAction a{QString::fromLatin1(ProfileActionType::SyncData)};
    a.payload = payload;
    a.payload.insert("Sync1", sync1);
    dispatch(a);
}

void QVProfileMainController::selDeviceStateChange(const QVariantMap& m) {
    if (host_.tutorialSwitch()) return;
    const auto select = mapOf(m.value("SelectDevice"));
    if (!select) {
        QVLOG_WARN("state change reply type is not a dictionary! [%s]", shown(m, "SelectDevice").constData());
        return;
    }
    const auto devices = mapsOf(m.value("Devices"));
    if (!devices) {
        QVLOG_ERROR("device on reply device type is not a array of dictionary! [%s]",
                    shown(m, "Devices").constData());
        return;
    }
    // Posted before the selected scanner is looked up, so observers hear of the change even when
    // the list does not contain it and the store gets no action.
    post("QVDeviceStateChange", m);
    if (getOpenedWindow() & ScanWindowOpened) scanController()->isIndicatorShowing = false;
    const QVSelectDevice sel = QVSelectDevice::from(*select);
    const QList<QVDevice> list = devicesOf(*devices);
    const auto found = findDevice(list, sel.DeviceSerialNo);
    if (!found) return;
    ProfileStoreAction a{QString::fromLatin1(ProfileActionType::DeviceStateChange)};
    a.promise = true;
    a.payload = {{"State", sel.State}};
    // Other scanner types send the state alone; for this type the reduction also gets the scanner
    // list and the scanner found in it.
    if (found->DeviceType == QVDeviceTypeCode::Harrier) {
        a.payload.insert("Devices", dictsOf(list));
        a.payload.insert("Device", found->toDict());
    }
    dispatch(a);
}

// ---- scanner arrival ----

void QVProfileMainController::deviceOnAction(const QList<QVDevice>& devices, const QVSelectDevice& select,
                                             const std::optional<QList<QVProfile>>& profiles, bool scroll) {
    if (scroll) scanController()->shouldScrollProfiles = true;
    ProfileStoreAction a{QString::fromLatin1(ProfileActionType::DeviceOn)};
    a.payload = {{"Devices", dictsOf(devices)},
                 {"SelectDevice", select.toDict()},
                 {"WindowID", qint64(currentWindow())}};
    // The key is left out when the notice had no profile array, so that the store can tell this
    // from an empty list.
    if (profiles) a.payload.insert("Profiles", dictsOf(*profiles));
    dispatch(a);
}

// Handles a scanner's arrival in this order: tutorial, sheets and state query for the scanner
// selected so far, cloud update, then a single store action. That action is UpdateDefaultSP for a
// wizard's only cloud profile, Init when the scan window has to be opened, and DeviceOn otherwise.
void QVProfileMainController::deviceOn(const QVariantMap& m) {
    using namespace QVDeviceTypeCode;
    const auto arrival = arrivalOf(m, [](const QVariantMap&) { return true; });
    if (!arrival) return;
    const QList<QVDevice>& list = arrival->devices;
    const QVSelectDevice& select = arrival->select;
    const std::optional<QList<QVProfile>>& profiles = arrival->profiles;
    post("QVDeviceOn", m);
    const qint64 autoStart = intOf(m.value("AutoStart")).value_or(0);
    // Taken once, so the decisions below rest on the windows open when the notice came. Only
    // currentWindow() is read again later.
    const qint64 mask = getOpenedWindow();

    if (host_.tutorialSwitch()) {
        if (mask & EditProfileWndOpend)
            host_.closeTutorial(4);
        else
            host_.setTutorialSwitch(false);
    }
    if (host_.tutorialNewProfileUse()) host_.closeTutorialNewProfile();

    if (mask & ScanWindowOpened) {
        // The store has not had an action for this arrival yet, so this is still the scanner
        // selected before. Moving the dispatch above this block would make the comparison
        // pointless.
        if (const auto previous = store_ ? store_->selectedDevice() : std::nullopt) {
            if (isKnown(previous->DeviceType) && previous->DeviceSerialNo != select.DeviceSerialNo)
                if (QWidget* w = scanController()->window()) qv::appkit::SheetRegistry::shared().endSheets(w);
            // The earlier scanner's type decides whether to ask, but the query is for the newly
            // selected one. If add and edit are both open, the add window gets it.
            if (previous->DeviceType == Harrier || previous->DeviceType == Condor) {
                if (mask & AddProfileWndOpend)
                    queryZQState(addProfileWndController(), select);
                else if (mask & EditProfileWndOpend)
                    queryZQState(editProfileWndController(), select);
            }
        }
        scanController()->isIndicatorShowing = false;
    }

    const auto found = findDevice(list, select.DeviceSerialNo);
    const bool cloud = host_.useQcloud();
    if (found && cloud &&
        (found->DeviceType == Falcon || found->DeviceType == Condor || found->DeviceType == Harrier)) {
        const qint64 scannerType = host_.cloudScannerType(found->DeviceType);
        // Only cloud scanner type 11 sends its own model colour; the others send "00".
        host_.cloudUpdateDevice(*found, scannerType,
                                scannerType == 11 ? found->ModelColor : QStringLiteral("00"));
    }
    const bool wizard = host_.isWizardRunning();
    if (profiles && found && cloud && (mask & ScanWindowOpened) && wizard) {
        const qint64 t = found->DeviceType;
        if (t == Falcon || t == Robin || t == Raven || t == Condor || t == Plover || t == Harrier) {
            const QList<QVProfile> mine = currentUserCloudProfiles(toProfiles(found->Profiles, *profiles));
            // Exactly one profile is needed for it to become the default without a choice. With
            // none, or with two or more, the arrival goes on as usual.
            if (mine.size() == 1) {
                ProfileStoreAction a{QString::fromLatin1(ProfileActionType::UpdateDefaultSP)};
                a.promise = true;
                a.payload = {{"Profiles", dictsOf(*profiles)},
                             {"Devices", dictsOf(list)},
                             {"Device", found->toDict()},
                             {"State", select.State},
                             {"Profile", mine.first().toDict()}};
                dispatch(a);
                return;
            }
        }
    }
    const bool wifiTool = host_.isWifiToolRunning();
    if (mask & ScanWindowOpened) {
        deviceOnAction(list, select, profiles, true);
        if (autoStart != 0 && !wizard && !wifiTool) {
            host_.activateIgnoringOtherApps();
            // Scan can be open without being the current window, for instance under an edit
            // window; it is then not raised.
            if (currentWindow() == W::Scan)
                QTimer::singleShot(300, this, &QVProfileMainController::makeScanWindowFront);
        }
        return;
    }
    // Without auto-start, or while the wizard or the Wi-Fi tool runs, the store learns of the
    // scanner but no window is opened or activated.
    if (autoStart == 0 || wizard || wifiTool) {
        deviceOnAction(list, select, profiles, false);
        return;
    }
    host_.activateIgnoringOtherApps();
    if (!(mask & PreWindowOpened)) {
        qv::notify::postNotification(QStringLiteral("ACTION_PROFILE_OPEN_WINDOW"));
        scanController()->shouldScrollProfiles = true;
        post("openAITutorialWnd");
        // No DeviceOn goes out on this path; the scan window is opened by Init instead.
        dispatch(initAction(W::Scan));
    } else {
        QVLOG_INFO("preference window is open!");
        deviceOnAction(list, select, profiles, false);
    }
}

// Asks the daemon for the scanner's state and returns at once; the answer later updates the
// window's cover. `window` must be the add or the edit controller, because the state is taken from
// one of the two casts below.
void QVProfileMainController::queryZQState(QVProfileWndControllerBase* window, const QVSelectDevice& select) {
    auto* add = qobject_cast<QVAddProfileWndController*>(window);
    auto* edit = qobject_cast<QVEditProfileWndController*>(window);
    ZQWindowState& zq = add ? add->zq : edit->zq;
    // There is something to ask only while the window's cover is showing and neither of its two
    // follow-up windows is open.
    if (zq.coverViewForZQHidden || zq.isNTPWndOpenForDeviceOn || zq.isFirmWndOpenForDeviceOn) return;
    // Read now and captured by value, so a template selected before the reply arrives does not
    // change how that reply is handled.
    const bool selectZQTem = add && add->isSelectZQTem;
    if (!isFinishForZQ_ || !zq.isFinishWifiorFirmForZQ) return;
    // Allows one query at a time for both windows together. Both callbacks must set it back, or no
    // later query would ever start.
    isFinishForZQ_ = false;
    zq.isNeedShowDRMsgForZQ = false;
    QPointer<QVProfileMainController> self(this);
    QPointer<QVProfileWndControllerBase> w(window);
    // The reply comes on the bus's thread; the work is done on the GUI thread, through the main queue
    // (whose hand-over the thread checker sees), while the controller lives.
    const auto onMain = [self](std::function<void(QVProfileMainController*)> work) {
        qv::mainQueueAsync([self, work] {
            if (self) work(self);
        });
    };
    tasks_.XPCGetDeviceStateForZQ(
        select.DeviceSerialNo, std::nullopt, zq.iNTPOK,
        [onMain, w, selectZQTem](const DeviceStateForZQResult& reply) {
            onMain([w, selectZQTem, reply](QVProfileMainController* c) {
                // Comes before the test for the window: had the window gone and this been skipped,
                // later queries would stay blocked.
                c->isFinishForZQ_ = true;
                // A reply without a state is treated like a failure: the cover is lifted so that
                // the window does not stay locked.
                if (!reply.State) {
                    c->releaseZQWindow(w);
                    QVLOG_ERROR("reply is nil");
                    return;
                }
                if (!w) return;
                const qint64 state = *reply.State;
                const bool wifi = reply.WifiMode == kWifiModeOn;
                if (auto* add = qobject_cast<QVAddProfileWndController*>(w.data())) {
                    add->enableFirmLink();
                    // With no template selected there is no state to show, so only the link is
                    // refreshed and the cover stays as it is.
                    if (!add->hasSelectedTemplateRow()) return;
                    const bool haveCancel = !selectZQTem;
                    if (state == 0) {
                        // Remembered in the window and sent along with its next query.
                        add->zq.iNTPOK = 1;
                        // At 1 the template is shown with state 5 and releaseCoverForZQ() is not
                        // called. Otherwise the window is updated and enabled, and its cover is
                        // released.
                        if (add->zq.iNTPCoverViewShow == 1) {
                            add->updateTemplateStateForZQ(haveCancel, 5);
                            add->setEnableForZQ(true);
                        } else {
                            add->addEditWndStateUpdateForZQ();
                            add->setEnableForZQ(true);
                            add->releaseCoverForZQ();
                        }
                    } else {
                        add->zq.isNeedShowDRMsgForZQ = wifi;
                        add->setEnableForZQ(true);
                        add->updateTemplateStateForZQ(haveCancel, state);
                    }
                } else if (auto* edit = qobject_cast<QVEditProfileWndController*>(w.data())) {
                    // Follows the same rules as the add window, but needs no selected row and has
                    // no cancel choice to pass on.
                    edit->enableFirmLink();
                    if (state != 0) {
                        edit->zq.isNeedShowDRMsgForZQ = wifi;
                        edit->setEnableForZQ(true);
                        edit->updateProfileStateForZQ(state);
                    } else {
                        edit->zq.iNTPOK = 1;
                        if (edit->zq.iNTPCoverViewShow != 1) {
                            edit->addEditWndStateUpdateForZQ();
                            edit->setEnableForZQ(true);
                            edit->releaseCoverForZQ();
                        } else {
                            edit->updateProfileStateForZQ(5);
                            edit->setEnableForZQ(true);
                        }
                    }
                }
            });
        },
        [onMain, w](const QVXPCError& e) {
            // The code is copied out because the error is only a reference, which need not outlive
            // this callback, while the work runs later on the main queue.
            onMain([w, code = e.code](QVProfileMainController* c) {
                c->isFinishForZQ_ = true;
                c->releaseZQWindow(w);
                QVLOG_ERROR("XPCGetDeviceStateForZQ failed with code %d", code);
            });
        });
}

// Undoes the lock on either kind of window. A null pointer, from a window that went before the
// reply, matches neither cast and does nothing.
void QVProfileMainController::releaseZQWindow(QVProfileWndControllerBase* window) {
    if (auto* add = qobject_cast<QVAddProfileWndController*>(window)) {
        add->setEnableForZQ(true);
        add->releaseCoverForZQ();
    } else if (auto* edit = qobject_cast<QVEditProfileWndController*>(window)) {
        edit->setEnableForZQ(true);
        edit->releaseCoverForZQ();
    }
}

// Decides whether a profile added for a scanner other than the selected one is taken over. That
// needs type Harrier or Merlin, the same type as the selected scanner, and ProfileSync at 1. A
// Harrier notice with a Merlin selected is ignored even when syncing is on. Without common data
// nothing happens.
void QVProfileMainController::otherScannerRule(qint64 deviceType, const QList<QVDevice>& devices,
                                               const QVSelectDevice& select,
                                               const std::optional<QList<QVProfile>>& profiles) {
    const auto common = store_ ? store_->getCommonData() : std::nullopt;
    if (!common) return;
    if ((deviceType == QVDeviceTypeCode::Harrier || deviceType == QVDeviceTypeCode::Merlin) &&
        deviceType == host_.selectDeviceTypeForScan() && common->ProfileSync == 1)
        updateNewProfiles(profiles, select, devices, currentWindow());
}

void QVProfileMainController::addProfileSuccess(const QVariantMap& m) {
    using namespace QVDeviceTypeCode;
    // Comes before the scanning test, so a pending merge is cancelled even when the rest of the
    // notice is skipped.
    host_.cancelCloudMerge();
    if (host_.isScanningStatus()) return;
    const auto arrival = arrivalOf(m, [](const QVariantMap& select) {
        // Makes both values certain to be there, so that `deviceType` can be dereferenced below
        // without another test.
        return select.value("ProfileID").typeId() == QMetaType::QString && intOf(select.value("DeviceType"));
    });
    if (!arrival) return;
    const QList<QVDevice>& list = arrival->devices;
    const QVSelectDevice& select = arrival->select;
    const std::optional<QList<QVProfile>>& profiles = arrival->profiles;
    const QString profileID = arrival->selectMap.value("ProfileID").toString();
    const auto deviceType = intOf(arrival->selectMap.value("DeviceType"));
    const qint64 mask = getOpenedWindow();
    const W current = currentWindow();
    // Refers to this call's locals and must not be kept for later, for instance in a timer.
    const auto update = [&] { updateNewProfiles(profiles, select, list, current); };
    // For these three types in scan mode 1 the lists are updated, but the tutorial for the new
    // profile is not prepared.
    const bool keepOnMode =
        (*deviceType == Robin || *deviceType == Plover || *deviceType == Raven) && getCurrentScanMode() == 1;

    if (mask & PreWindowOpened) {
        QVLOG_INFO("preference window is open!");
        update();
        return;
    }
    if (mask & ScanWindowOpened) {
        if (mask & (AddProfileWndOpend | EditProfileWndOpend)) return update();
        if (host_.tutorialSwitch()) return;
        QWidget* scanWindow = scanController()->window();
        // A sheet, an application-modal window or any cover bit means that the user is busy in the
        // scan window. The new profile then only enters the lists.
        if ((scanWindow && !qv::appkit::SheetRegistry::shared().sheets(scanWindow).isEmpty()) ||
            hasModalWindow() || scanController()->coverViewState != 0)
            return update();
        if (getSelectDeviceNameForScan() != select.DeviceSerialNo)
            return otherScannerRule(*deviceType, list, select, profiles);
        if (keepOnMode) return update();
        if (host_.tutorialSwitch()) host_.setTutorialSwitch(false);
        update();
        scanController()->newTutorialProfileID = profileID;
        return;
    }
    // From here on the scan window is closed. The test for another scanner comes before the one
    // for the tutorial, so a synced profile is taken over even while the tutorial runs.
    if (getSelectDeviceNameForScan() != select.DeviceSerialNo)
        return otherScannerRule(*deviceType, list, select, profiles);
    if (host_.tutorialSwitch()) return;
    if (QWidget* main = host_.homeMainWindow()) {
        // A busy or disabled main window drops the notice altogether, without updating the lists,
        // unlike the busy scan window above.
        if (!qv::appkit::SheetRegistry::shared().sheets(main).isEmpty() || hasModalWindow() ||
            !host_.isHomeMainWindowEnabled())
            return;
    }
    if (keepOnMode) return update();
    scanController()->shouldScrollProfiles = true;
    // Both flags are set before the Init action so that the opening finds them; the profile's ID
    // follows only after the dispatch has returned.
    scanController()->bNewTutorialLoad = true;
    dispatch(initAction(W::Scan));
    scanController()->newTutorialProfileID = profileID;
}

} // namespace qv::profiles
