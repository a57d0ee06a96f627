#pragma once

// Profile export and import: the ".qvmp" archive of chosen profiles with their send-to applications
// and application-settings files, reading such an archive safely, adding its profiles (or another
// scanner's) to the selected scanner with every setting made fit for it, the current profile as it
// will be scanned, and the templates of extension applications.
//
// The operations are those of the rules engine: each object works over one NSProfileMethods (the
// shared one unless given) and asks the windows' state, the desktop and the configuration tools
// through its ExportImportEnvironment. The import context of an archive belongs to one
// ProfileArchiveReader per import, never to the shared engine.

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Template.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qv::profiles::exportimport {

// The fixed names of the archive.
inline constexpr const char* kArchiveExtension = "qvmp";
inline constexpr const char* kArchiveRoot = "QuvindraDazuExportProfile/Mac/ProfileInfo";
inline constexpr qint64 kExportFileVersion = 10;
inline constexpr qint64 kDefaultProfileVersion = 7;

// What export and import ask outside the rules engine. An answer left empty takes the built-in one.
struct ExportImportEnvironment {
    // The "ProfileCommon" slice of the profile windows' state ("Common", "Profiles").
    std::function<std::optional<QVariantMap>()> commonState;
    // The "ProfileVersion" entry of the home settings preferences, as stored.
    std::function<QVariant()> profileVersionSetting;
    // The home application's short version text.
    std::function<QString()> dazuVersion;
    std::function<QDateTime()> now;
    // The per-user folder in which private working folders are made (0700).
    std::function<QString()> workBase;
    // The per-user application-settings root, and a new reserved five-digit folder in it (its full
    // path; empty when none can be made).
    std::function<QString()> appSettingsRoot;
    std::function<QString(const QVariantList& allProfiles, const QString& userID)> unusedAppSettingsFolder;
    // The cloud information file: "UserName", "UserColor", "AccountID"; nothing when absent.
    std::function<std::optional<QVariantMap>()> cloudInfo;
    // Whether the launch registry knows a program at `location` (custom applications from archives).
    std::function<bool(const QString& location)> programKnown;
    // Whether the action-picker application is installed.
    std::function<bool()> actionPickerPresent;
    // The configuration tools' template merge: the profile dictionary with the application's scan
    // settings for a language code and device type, or nothing.
    std::function<std::optional<QVariantMap>(const QVariantMap& profile, const QVariantMap& appSetting,
                                             const QString& languageCode, qint64 deviceType)>
        createDefaultProfile;
};
ExportImportEnvironment defaultExportImportEnvironment();

// A notice of a profile whose save folder (1) or send-to application (2) had to change.
QVariantMap changeNotice(const QVProfile& profile, qint64 modifyType,
                         const std::optional<QString>& newValue = {});

class ProfileExportImport {
public:
    explicit ProfileExportImport(NSProfileMethods& engine = NSProfileMethods::shared(),
                                 ExportImportEnvironment env = defaultExportImportEnvironment());
    // The home application's one instance, over the engine's shared instance and the built-in
    // answers; the export and import window reaches the operations through it.
    static ProfileExportImport& shared();

    NSProfileMethods& engine() const { return m_engine; }
    const ExportImportEnvironment& env() const { return m_env; }

    // ---- export ----
    UIError exportProfiles(qint64 deviceType, qint64 AEDevice, const QString& exportFilePath,
                           const QList<QVProfile>& exportProfiles) const;
    // Sets the "not carried over" markers (-1) of the source scanner's model.
    static void resetValueForExportProfile(qint64 deviceType, QVariantMap& profile, qint64 AEDevice);
    QString getDateTimeNow() const;
    qint64 getProfileVersion() const;
    static std::optional<QString> getJSONString(const QVariant& value);
    static bool saveJSONFile(const QString& JSONData, const QString& filePath);
    static void deleteTempWorkingFolder(const QString& folderPath);
    // A new private working folder (0700) in the per-user work folder; empty on failure.
    QString makeWorkingFolder() const;

    // ---- checks for a target scanner ----
    void profileInfoCheckAndReset(const QVDevice& target, qint64 srcDeviceType, qint64 srcAE,
                                  const QList<QVProfile>& existing, QVProfile& profile,
                                  const std::optional<QVComSetting>& commonSetting, bool& isSyncFolder,
                                  const std::optional<QString>& dazuVersion) const;
    void profileInfoCheckAndResetForNP(const QVDevice& target, const QList<QVProfile>& existing,
                                       QVProfile& profile,
                                       const std::optional<QVComSetting>& commonSetting) const;
    QString updateProfileName(const QList<QVProfile>& existing, const QVProfile& profile) const;
    QString saveFolderCheckAndRest(const QVProfile& profile, bool& isSyncFolder) const;

    // ---- import from another scanner: {"profiles", "modifiedProfiles", "addedProfiles"} ----
    QVariantMap importProfilesFromDevice(qint64 deviceTypeSrc, qint64 iDeviceAESrc, QVDevice& targetDevice,
                                         const QList<QVProfile>& profilesIn) const;

    // ---- the profile as it will be scanned, and application templates ----
    QVProfile getcurrentProDisplayObject(const QVProfile& profile, const QVDevice& selDevice) const;
    std::optional<QVTemplate> createTemplateWithExtAppTemplate(qint64 deviceType,
                                                               const QVTemplate& defTemplate, qint64 appID,
                                                               const QString& appLocation,
                                                               const QVariantMap& extAppSetting) const;
    static void updateTemplateInfoFromTemplateScanning(QVTemplate& templateInfo,
                                                       const QVariantMap& extAppSetting);

    // Shared by the imports.
    std::optional<QVComSetting> stateCommon() const;
    QList<QVProfile> stateProfiles() const;
    bool isMine(const QString& userID, qint64 destination, const std::optional<QVComSetting>& common) const;
    QList<QVProfile> sortForTarget(const QList<QVProfile>& profiles) const;
    static void clearCredentials(QVProfile& profile);
    QString expandTilde(const QString& path) const;
    QString abbreviateTilde(const QString& path) const;

private:
    NSProfileMethods& m_engine;
    ExportImportEnvironment m_env;
};

// One import from an archive: reads it into a private working folder, keeps what the import needs,
// and removes the folder when the import ends or the reader goes.
class ProfileArchiveReader {
public:
    explicit ProfileArchiveReader(const ProfileExportImport& methods);
    ~ProfileArchiveReader();
    ProfileArchiveReader(const ProfileArchiveReader&) = delete;
    ProfileArchiveReader& operator=(const ProfileArchiveReader&) = delete;

    UIError getProfilesFromBackUpFile(qint64 targetDeviceType, const QString& backUpFilePath,
                                      QList<QVProfile>& profilesOut, qint64& oldDeviceType,
                                      QString& dazuVersion, qint64& iDeviceAESrc);
    // The change notices; `targetDevice`, `commonSetting` and `profiles` grow.
    QList<QVariantMap> importProfilesFromFile(QVDevice& targetDevice, qint64 oldDeviceType,
                                              qint64 iDeviceAESrc, QVComSetting& commonSetting,
                                              QList<QVProfile>& profiles, const QList<QVProfile>& profilesIn,
                                              const QString& dazuVersion);

    // "ProfilesInfo", "ApplicationsInfo", "FolderPath" of the latest successful read.
    const QVariantMap& importInfo() const { return m_importInfo; }

private:
    const ProfileExportImport& m_methods;
    QVariantMap m_importInfo;
};

} // namespace qv::profiles::exportimport
