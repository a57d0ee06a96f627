#pragma once

// Questions about the profile windows' common state. Each has a form over a state tree (the reducers
// ask about the state they reduce) and one over the profile store's current state. None throws; a
// missing or mistyped entry gives the neutral answer (nothing, "", -1 or 0).

#include "qv/profiles/store/ProfileCommonTypes.h"

#include "qv/profiles/Applications.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/Template.h"

#include "QVReduxKit/Store.h"

#include <memory>
#include <optional>

#include <sys/types.h>
#include <utility>

namespace qv::profiles {

using StateTree = std::optional<qv::redux::StateDict>;
struct AddProfileState;  // qv/profiles/store/WindowStates.h
struct EditProfileState; // qv/profiles/store/WindowStates.h

// A record kept in the slice: the record itself or its dictionary form.
std::optional<QVDevice> deviceFrom(const QVariant& value);
std::optional<QList<QVDevice>> devicesFrom(const QVariant& value);
std::optional<QList<QVProfile>> profilesFrom(const QVariant& value);
std::optional<QVComSetting> comSettingFrom(const QVariant& value);
std::optional<QList<QVTemplateType>> templateGroupsFrom(const QVariant& value);

class QVDisplayObject;
enum class Languages; // qv/profiles/Vocabulary.h

// Who tells the Wi-Fi network's name: NetworkManager unless another is set (tests).
class WifiNetworkProvider {
public:
    virtual ~WifiNetworkProvider() = default;
    virtual QString currentSsid() const = 0;
    static std::shared_ptr<WifiNetworkProvider> shared();
    static void setShared(std::shared_ptr<WifiNetworkProvider> provider);
};

// What the home application's delegate answers the queries about the scanner it works with and the
// AI controls. None is installed outside the home application: the queries then answer as without
// a delegate.
class ProfileApplicationDelegate {
public:
    virtual ~ProfileApplicationDelegate() = default;
    // The preferences controller's selected scanner, when that controller exists and its selected
    // serial number is not empty.
    virtual std::optional<QVDevice> preferencesSelectedScanner() const { return std::nullopt; }
    // The preferences controller's device type; -1 without that controller.
    virtual qint64 preferencesDeviceType() const { return -1; }
    virtual bool hasMainProfileController() const { return false; }
    // The home settings file ("Devices" is read); nothing when it cannot be read.
    virtual std::optional<QVariantMap> homeSettings() const { return std::nullopt; }
    // Whether the older scanner manager is installed.
    virtual bool managerInstalled() const { return false; }
    // The country code of the user's cloud region; "" without the cloud service.
    virtual QString cloudCountryCode() const { return {}; }

    static std::shared_ptr<const ProfileApplicationDelegate> shared();
    static void setShared(std::shared_ptr<const ProfileApplicationDelegate> delegate);
};

class QVProfileCommon {
public:
    // The profile store's current state.
    static StateTree currentState();

    static std::optional<QVariantMap> getCommonState(const StateTree& state);
    static std::optional<QVComSetting> getCommonData(const StateTree& state);
    static QString getSelectDeviceID(const StateTree& state);
    static QString getDeviceFirmwareVersion(const StateTree& state);
    // -1 without scanners or without a selected one.
    static qint64 getDeviceType(const StateTree& state);
    // The scanner being switched on first, else the selected one; -1 / 0 / 0 without one.
    static qint64 getDeviceIsAE(const StateTree& state,
                                const std::optional<QVDevice>& deviceOn = std::nullopt);
    static qint64 getSupportLongPage(const StateTree& state,
                                     const std::optional<QVDevice>& deviceOn = std::nullopt);
    static qint64 getNPSupportSearchPDF(const StateTree& state,
                                        const std::optional<QVDevice>& deviceOn = std::nullopt);
    // The selected scanner when the slice lists scanners.
    static std::optional<QVDevice> selectedScanner(const StateTree& state);
    static std::optional<WndActionParam> getCurrentWndState(const StateTree& state);
    // (current, previous) window of the window state; (none, none) without one.
    static std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID(const StateTree& state);
    // The serial number and model of the scanner the application works with: the preferences'
    // selected scanner, else the profile windows' selected scanner, else the first scanner of the
    // home settings; "" and -1 without a delegate or any of them.
    static QString getFirstDeviceSerialNo(const StateTree& state, const ProfileApplicationDelegate* delegate);
    static qint64 getFirstDeviceType(const StateTree& state, const ProfileApplicationDelegate* delegate);
    static QString getFirstDeviceSerialNo();
    static qint64 getFirstDeviceType();
    // Whether the AI-related controls of the profile windows are shown: never with the older manager
    // installed, else only for a cloud region of "JP".
    static bool isShowAIControl(const ProfileApplicationDelegate* delegate);
    static bool isShowAIControl();
    // The edit and add windows' slices ("EditProfile", "AddProfile") of the whole tree; nothing when
    // absent or of another type.
    static std::optional<EditProfileState> getEditCommonState(const StateTree& state);
    static std::optional<AddProfileState> getAddCommonState(const StateTree& state);

    // ---- applications ----
    static std::optional<QVariantMap> getExtAppSettings(const StateTree& state);
    static std::optional<QVariantMap> getExtAppSettingByBundleID(const StateTree& state,
                                                                 const QString& bundleID);
    // "Launch" / "HideAppList" of the application's settings is 1.
    static bool isHideAppList(const StateTree& state, qint64 appID);
    // "Launch" / "DisableScanButton" of the application's settings is 1.
    static bool isReserveProfile(const StateTree& state, qint64 appID);
    static std::optional<QVExtApplication> getAppByID(const StateTree& state, const QString& bundleID);
    // The template name of a cloud application (300-303, 306); "" for any other.
    static QString getCloudAppNameFromTemplate(const StateTree& state, qint64 cloudAppID);
    // The short application name the operation log records, among `candidates` (the windows' list,
    // then the built-in entries); "Non" when none has the id. `isSDKApp` is written when one has.
    static QString appNameForLog(const QList<QVDisplayAppObject>& candidates, qint64 appID, bool* isSDKApp,
                                 const std::function<bool()>& evernoteInstalled = {});
    // The same over the rules engine's application list (the windows' state) and the built-in entries.
    static QString getAppNameForLog(qint64 appID, qint64 bNotRegisterToDazu, bool* isSDKApp);
    // The built-in entries that follow the windows' list: no application, and the display target.
    static QList<QVDisplayAppObject> builtInLogApps(qint64 bNotRegisterToDazu);

    // ---- profiles, labels, scanners ----
    // Another scanner than `serialNo` lists the profile.
    static bool checkProfileUsed(const StateTree& state, const QString& profileID, const QString& serialNo);
    // 92 when the profile's application (203-206, 403-406) is missing from the display object, else 0.
    static qint64 checkProfileByApp(const QVProfile& selectProfile, const QVDisplayObject& obj);
    static QStringList getAllLabels(const StateTree& state, const QStringList& labels);
    // The selected scanner's DeviceMode, -1 without one.
    static qint64 getDeviceMode(const StateTree& state);
    // Whether the profile belongs to the current user; `account` is the cloud account id, if any.
    static bool isProfileCreateByUser(const StateTree& state, const QString& userID, qint64 profileType,
                                      const std::optional<QVComSetting>& commonData,
                                      const std::optional<QString>& account);
    // The interface language of a preferred localisation (LAN_EN when there is none).
    static Languages getLocalLanguage(const std::optional<QString>& localization);
    static bool getCurSystemLanIsSupportAE(const std::optional<QString>& localization);

    // ---- templates ----
    // Makes the template of one send-to application from the base template (device type, base
    // template, application id, application location, the application's settings); nothing when the
    // application offers none for the scanner.
    using ExtAppTemplateMaker = std::function<std::optional<QVTemplate>(
        qint64 deviceType, const QVTemplate& base, qint64 appID, const QString& appLocation,
        const QVariantMap& extAppSetting)>;
    // The add window's extra group (type 99, named by its default name) with one template per fixed
    // send-to application of the extension settings that is not hidden from the application list,
    // each made by `make` from the first template of the first group; nothing when none is made.
    static std::optional<QVTemplateType> templateScaning2QVTemplateType(const StateTree& state,
                                                                        const ExtAppTemplateMaker& make);

    // ---- profiles shared between scanners ----
    // The scanner list after the selected scanner's profiles were copied, deleted or saved: with
    // sharing on (the slice's common ProfileSync 1, a Harrier or Merlin selected) every Harrier and
    // Merlin takes what its kind can hold of `mainTemp`; else the selected scanner's record replaces
    // its entry.
    static QList<QVDevice> profileCopyDeleteSaveForSync(const QVariantMap& state,
                                                        const QVDevice& selectDevice,
                                                        const QList<QVProfile>& mainTemp,
                                                        const QList<QVProfile>& allTemp,
                                                        const QList<QVDevice>& devices,
                                                        const QList<QVProfileSimple>& selDevProfiles);
    // The scanner list after `addProfiles` were imported into the selected scanner: the other
    // Harriers and Merlins append what they can hold; Merlins and single-mode Harriers re-sorted.
    static QList<QVDevice> updateDeviceInfoForSync(const QList<QVDevice>& devices,
                                                   const QList<QVProfile>& allProfiles,
                                                   const QVDevice& selectDevice,
                                                   const QList<QVProfile>& addProfiles,
                                                   const CreatedByUser& mine);

    // ---- network folder ----
    // Checks a network-folder address ("smb://server/folder/...") and stores its server, folder path
    // and the server's IPv4 address into the display object's network-folder record; 0 when stored,
    // 75 when the server or the folder path is not acceptable (nothing stored). When the address gives
    // no path, the add and edit windows' folder field (`folderFieldText`) is read instead.
    // `resolve` finds the server's address (the suite's resolver unless given); an unknown server
    // leaves the address empty and still succeeds.
    static qint64 setNetworkInfo(QVProfileWndID profileWndID, const QString& saveFolderForNP,
                                 QVDisplayObject& qvDisplayObject,
                                 const std::function<QString()>& folderFieldText = {},
                                 const std::function<QString(const QString&)>& resolve = {});
    // Runs the program at `launchPath` with `arguments` (no shell) and gives its standard output,
    // trimmed; "" when there is no such program, its output is no UTF-8, or it has not finished
    // within `timeoutMs` (it is killed then).
    static QString getOsInfoByCommand(const QString& launchPath, const QStringList& arguments,
                                      int timeoutMs = 5000);

    // The network address of a folder on a mounted SMB share (a cifs mount or the desktop's SMB
    // mount): "smb://server/share/..." without the user name; the folder itself when it lies on
    // another network volume or its share cannot be read; "" for a folder on no network volume.
    static QString getFolderPathByVolumes(const QString& folderPath);
    // The name of the Wi-Fi network this computer is joined to, "" when none (SystemQueries.cpp).
    static QString getOS15SSIDByCommand();
    // Starts the Wi-Fi set-up tool (1) or the firmware update tool (2) with `mode` as its arguments:
    // false, logged, when it is not installed or does not start. Its process is then the one
    // `appProcessIdentifierForNP` answers, for the windows that wait for it to end.
    static bool launchAppForNP(qint64 appType, const QStringList& mode);
    static QString helperBundleIdForNP(qint64 appType);
    static std::optional<pid_t> appProcessIdentifierForNP();

    // ---- AI profile ----
    // A new, unsaved profile from the AI template (type 6, id 52) of the state's templates, else of
    // the daemon's built-in Template.plist at `templateFile`; owned by the common settings' user, with
    // a fresh 32-digit upper-case id. `firstDeviceType` is the model the profile is made for.
    static QVProfile getAIProfile(const StateTree& state, const QString& templateFile,
                                  qint64 firstDeviceType);
    // The same from the store's state, the built-in file and the scanner the application works with.
    static QVProfile getAIProfile();
    // The daemon's built-in template file.
    static QString builtInTemplateFile();
    // The title of the AI switch of the file-format settings: it names the service doing the AI work
    // for the display object's destination; "" for the shared and network folder kinds.
    static QString getSwitchTitle(const QVDisplayObject& displayObject);
    // "isShowAddAIProfileWindow" of the daemon's preferences, -1 when there is none.
    static qint64 getCurrentShowAddAIProfileWindow();

    static std::pair<QVProfileWndID, QVProfileWndID> getCurrentWindowID() {
        return getCurrentWindowID(currentState());
    }
    static std::optional<QVariantMap> getCommonState() { return getCommonState(currentState()); }
};

} // namespace qv::profiles
