// Reading an export archive and adding its profiles, or another scanner's, to the selected scanner.

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "ProfileArchive.h"

#include "qv/profiles/Lookups.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv::profiles::exportimport {

namespace {

// Largest Info or Profiles text that readJSON accepts: 64 * 1024 * 1024 = 67108864 bytes, with a
// file of exactly that size still read.
constexpr qint64 kMaxJSONBytes = 64 * 1024 * 1024;
constexpr int kMaxJSONDepth = 64;

// Whether the nesting of a JSON text stays within the cap (brackets outside strings).
bool depthWithin(const QByteArray& text, int cap) {
    // A single pass that tracks string state, so brackets inside names or paths do not count. With
    // a cap of 1, "[[" fails at its second bracket, while "[][]" passes because the depth returns
    // to 0 in between.
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > cap) return false;
        } else if (ch == ']' || ch == '}') {
            // Unbalanced closing brackets may take the depth below zero; this scan limits nesting
            // and leaves the validity of the JSON to the parser.
            --depth;
        }
    }
    return true;
}

// Gives nullopt for a file that cannot be opened, is empty, is too large or nests too deeply. Size
// and depth are tested before parsing, so the parser never receives text beyond either cap. The
// result can be any JSON type, so callers must test typeId themselves.
std::optional<QVariant> readJSON(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || file.size() > kMaxJSONBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !depthWithin(bytes, kMaxJSONDepth)) return std::nullopt;
    return NSProfileMethods::getFoundationObj(QString::fromUtf8(bytes));
}

// Accepts whole numbers whichever numeric type the parser chose: 6 and 6.0 pass, while 6.5, NaN,
// booleans and strings do not.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bound of 9.0e15 lies just under 2^53 (about 9.007e15), the range in which a double
        // holds each integer exactly, so a later toLongLong loses nothing.
        return std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 9.0e15;
    }
    default:
        return false;
    }
}

// The name becomes a path component, so it must be exactly 32 hexadecimal digits. The pattern ends
// in \z because $ would also match before a trailing newline.
bool isProfileIDName(const QString& id) {
    static const QRegularExpression re(QStringLiteral("^[0-9A-Fa-f]{32}\\z"));
    return re.match(id).hasMatch();
}
// Exactly five ASCII digits, as in "00012"; separators and dots cannot occur, so the name stays a
// single path component.
bool isSettingsFolderName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{5}\\z"));
    return re.match(name).hasMatch();
}
// Needs at least two non-empty parts joined by dots: "com.example" passes, "com", "a..b" and
// anything with a slash do not.
bool isBundleID(const QString& bundle) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+\\z"));
    return re.match(bundle).hasMatch();
}

// Loads one application list of the archive's Common map as records. A missing key or a value that
// is not a list gives an empty result, and entries that are not maps are skipped, so a malformed
// list costs its own entries and does not stop the import.
template <class R> QList<R> recordsOf(const QVariantMap& common, const char* key) {
    QList<R> out;
    const QVariant list = common.value(QLatin1String(key));
    if (list.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& v : list.toList())
        if (v.typeId() == QMetaType::QVariantMap) out.append(R().load(v.toMap()));
    return out;
}
// Linear search in which the first record wins when several share a command; nullopt when none has
// it.
template <class R> std::optional<R> byCommand(const QList<R>& list, qint64 command) {
    for (const R& r : list)
        if (r.ApplicationCommand == command) return r;
    return std::nullopt;
}

// The brought-up-to-date configurations of an archive profile of `version`.
void upgradeProfile(QVariantMap& profile, qint64 version) {
    const QString configsKey = QStringLiteral("Configs");
    if (profile.value(configsKey).typeId() != QMetaType::QVariantList) return;
    // toList and toMap hand out copies, so each changed configuration is assigned back to its
    // element, and the list is inserted into the profile again at the end.
    QVariantList configs = profile.value(configsKey).toList();
    const QString split = QStringLiteral("File Split");
    for (QVariant& c : configs) {
        if (c.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap config = c.toMap();
        const qint64 docType = config.value(QStringLiteral("DocType")).toLongLong();
        bool stop = false;
        // The version limit depends on DocType. For an archive of version 5, DocType 3 stays as it
        // is (5 > 4), while DocType 2 and DocType 4 both get File Split 1.
        if (docType == 3 && version <= 4)
            config.insert(split, qint64(1));
        else if (docType == 2 && version <= 6)
            config.insert(split, qint64(1));
        else if (docType == 4) {
            // AutoHosei alone decides for the three keys: when it is absent, all three are set to
            // 0, even if one of the others was present.
            if (!config.contains(QStringLiteral("AutoHosei")))
                for (const char* key : {"AutoHosei", "RedEyeHosei", "FadingHosei"})
                    config.insert(QLatin1String(key), qint64(0));
            if (version <= 6) config.insert(split, qint64(1));
            stop = true;
        }
        c = config;
        // The first configuration with DocType 4 ends this loop; the ones after it keep their
        // values. The loop below still visits the whole list.
        if (stop) break;
    }
    // Independent of the archive version: with NotRegisterToDazu at 1, configurations whose naming
    // method is 2 have the index digits set to 0.
    if (profile.value(QStringLiteral("NotRegisterToDazu")).toLongLong() == 1)
        for (QVariant& c : configs) {
            if (c.typeId() != QMetaType::QVariantMap) continue;
            QVariantMap config = c.toMap();
            if (config.value(QStringLiteral("File naming method")).toLongLong() == 2)
                config.insert(QStringLiteral("Use File index digits"), qint64(0));
            c = config;
        }
    profile.insert(configsKey, configs);
}

// The merge of the configuration tools, when the engine has one; the profile as it was otherwise.
QVProfile merged(const NSProfileMethods& engine, const QVariantMap& dict, const QVProfile& fallback,
                 const std::optional<QVariantMap>& appSettings, const QVDevice& target) {
    // The merge function is optional in the environment. When it is unset, gives no answer, or
    // answers without a ProfileData map, the caller gets its fallback profile back unchanged, so
    // callers need no error path.
    const auto& merge = engine.environment().mergeAppProfile;
    if (!merge) return fallback;
    const bool english = !engine.eScanModeSupportCheck(target.DeviceType);
    const auto answer =
        merge(dict, appSettings.value_or(QVariantMap()), target.DeviceType, target.AEDevice, english);
    if (!answer || answer->value(QStringLiteral("ProfileData")).typeId() != QMetaType::QVariantMap)
        return fallback;
    return QVProfile().load(answer->value(QStringLiteral("ProfileData")).toMap());
}

QVariantList dictsOf(const QList<QVProfile>& profiles) {
    QVariantList out;
    for (const QVProfile& p : profiles)
        out.append(p.toDict());
    return out;
}

} // namespace

ProfileArchiveReader::ProfileArchiveReader(const ProfileExportImport& methods) : m_methods(methods) {}

// The reader owns the working folder named in m_importInfo. This removes it when an archive was
// read but its profiles were never imported; after an import the key is gone and nothing is
// deleted here.
ProfileArchiveReader::~ProfileArchiveReader() {
    const QString folder = m_importInfo.value(QStringLiteral("FolderPath")).toString();
    if (!folder.isEmpty()) ProfileExportImport::deleteTempWorkingFolder(folder);
}

// First half of a file import: unpacks into a new working folder, checks and upgrades the content,
// and stores the folder and application lists in m_importInfo for importProfilesFromFile. An error
// code other than the default means nothing was stored and an earlier read stays usable. The
// device and version outputs are set before the last two checks, so they may have changed on
// failure; profilesOut changes only on success.
UIError ProfileArchiveReader::getProfilesFromBackUpFile(qint64 targetDeviceType,
                                                        const QString& backUpFilePath,
                                                        QList<QVProfile>& profilesOut, qint64& oldDeviceType,
                                                        QString& dazuVersion, qint64& iDeviceAESrc) {
    const QString work = m_methods.makeWorkingFolder();
    if (work.isEmpty()) {
        QVLOG_ERROR("failed to create unzip folder!%s", qPrintable(m_methods.env().workBase()));
        return {qint64(QVSettingErrorCode::errImportProfileIO), {}};
    }
    // Each failure after the folder exists must leave through this helper, because m_importInfo
    // does not own the folder yet and the destructor would not find it.
    auto fail = [&work](QVSettingErrorCode code) {
        ProfileExportImport::deleteTempWorkingFolder(work);
        return UIError{qint64(code), {}};
    };
    if (!unpackArchive(backUpFilePath, work)) return fail(QVSettingErrorCode::invalidBackUpFile);

    const QString infoFolder = work + u'/' + QLatin1String(kArchiveRoot);
    const auto info = readJSON(infoFolder + QStringLiteral("/Info"));
    const auto profilesJSON = readJSON(infoFolder + QStringLiteral("/Profiles"));
    if (!info || info->typeId() != QMetaType::QVariantMap || !profilesJSON ||
        profilesJSON->typeId() != QMetaType::QVariantList)
        return fail(QVSettingErrorCode::invalidBackUpFile);
    const QVariantMap infoMap = info->toMap();
    const QVariant version = infoMap.value(QStringLiteral("ProfileVersion"));
    const QVariant dazu = infoMap.value(QStringLiteral("DazuVersion"));
    const QVariant device = infoMap.value(QStringLiteral("DeviceType"));
    const QVariant common = infoMap.value(QStringLiteral("Common"));
    // These fields are mandatory and of fixed type, as the comparisons below depend on them;
    // toLongLong on a wrong type would quietly give 0.
    if (!isInteger(version) || dazu.typeId() != QMetaType::QString || !isInteger(device) ||
        common.typeId() != QMetaType::QVariantMap)
        return fail(QVSettingErrorCode::invalidBackUpFile);
    QVariantList rawProfiles = profilesJSON->toList();
    // One entry that is not a map rejects the whole archive, so a partial list is never returned.
    for (const QVariant& p : rawProfiles)
        if (p.typeId() != QMetaType::QVariantMap) return fail(QVSettingErrorCode::invalidBackUpFile);

    oldDeviceType = device.toLongLong();
    dazuVersion = dazu.toString();
    const QVariant ae = infoMap.value(QStringLiteral("AEDevice"));
    // AEDevice is optional: when it is absent or not a whole number, 0 is used and the archive is
    // still accepted.
    iDeviceAESrc = isInteger(ae) ? ae.toLongLong() : 0;

    const qint64 archiveVersion = version.toLongLong();
    // Older archives are brought up to date by upgradeProfile, but one with a higher version than
    // the engine's is refused. With an engine at 7, versions 7 and below go on and 8 stops here.
    if (m_methods.getProfileVersion() < archiveVersion)
        return fail(QVSettingErrorCode::errUppVersionBackUpFile);
    // Device type 40 exchanges profiles only with itself: 40 to 40 and 51 to 52 pass, while 40 to
    // 51 fails in either direction.
    if ((oldDeviceType == 40) != (targetDeviceType == 40))
        return fail(QVSettingErrorCode::unMatchedBackUpFileForDevice);

    QList<QVProfile> loaded;
    for (QVariant& p : rawProfiles) {
        // The upgrade works on this copy, so the ProfilesInfo kept in m_importInfo holds the
        // dictionaries as they were read.
        QVariantMap dict = p.toMap();
        upgradeProfile(dict, archiveVersion);
        loaded.append(QVProfile().load(dict));
    }
    profilesOut = loaded;
    // A previous read's folder goes with its context.
    const QString previous = m_importInfo.value(QStringLiteral("FolderPath")).toString();
    if (!previous.isEmpty() && previous != work) ProfileExportImport::deleteTempWorkingFolder(previous);
    // Ownership of the working folder passes to m_importInfo here. From now on the destructor, the
    // next successful read or importProfilesFromFile deletes it.
    m_importInfo = {{QStringLiteral("ProfilesInfo"), rawProfiles},
                    {QStringLiteral("ApplicationsInfo"), common},
                    {QStringLiteral("FolderPath"), work}};
    return {};
}

// Second half of a file import; needs a successful getProfilesFromBackUpFile first and otherwise
// returns no notices and changes nothing. Each profile is converted, checked, given an application
// that exists here, then appended to profiles and to the device's list. The notices tell the
// caller which profiles lost or changed a save folder (kind 1) or an application (kind 2).
QList<QVariantMap> ProfileArchiveReader::importProfilesFromFile(
    QVDevice& targetDevice, qint64 oldDeviceType, qint64 iDeviceAESrc, QVComSetting& commonSetting,
    QList<QVProfile>& profiles, const QList<QVProfile>& profilesIn, const QString& dazuVersion) {
    QList<QVariantMap> notices;
    const QVariant folderValue = m_importInfo.value(QStringLiteral("FolderPath"));
    const QVariant appsValue = m_importInfo.value(QStringLiteral("ApplicationsInfo"));
    if (folderValue.typeId() != QMetaType::QString || appsValue.typeId() != QMetaType::QVariantMap ||
        !QFileInfo(folderValue.toString()).isDir())
        return notices;
    const QString work = folderValue.toString();
    const QVariantMap apps = appsValue.toMap();
    // These lists describe the applications of the machine that wrote the archive. Their command
    // numbers need not mean the same in commonSetting, which is why matches below go by location.
    const auto customApps = recordsOf<QVCustomApplication>(apps, "Application List");
    const auto extApps = recordsOf<QVExtApplication>(apps, "Extension App List");
    const auto cloudApps = recordsOf<QVExtApplication>(apps, "CloudService App List");
    const auto predefineApps = recordsOf<QVPredefineApplication>(apps, "Predefine App List");
    const NSProfileMethods& engine = m_methods.engine();

    // The name check compares against the target's profiles that isMine accepts for this user, not
    // against the whole device list.
    QList<QVProfile> nameCheck;
    for (const QVProfile& p : toProfiles(targetDevice.Profiles, profiles))
        if (m_methods.isMine(p.UserID, p.Destination, commonSetting)) nameCheck.append(p);
    const QString extraFolder =
        work + u'/' + QLatin1String(kArchiveRoot) + QStringLiteral("/ProfileExtraInfos");
    const QString settingsRoot = m_methods.env().appSettingsRoot();

    for (QVProfile profile : profilesIn) {
        if (profile.Destination == 4) {
            // A. The scanner saves these itself: only owner, name and model checks.
            m_methods.profileInfoCheckAndResetForNP(targetDevice, nameCheck, profile, commonSetting);
            ProfileExportImport::clearCredentials(profile);
        } else {
            // B. Conversion to the target's model.
            const qint64 notedApp = profile.ApplicationID;
            // Taken before conversion and with "~" expanded, so that writing the same folder out
            // in full does not count as a change in the notices.
            const QString notedFolder = m_methods.expandTilde(profile.SaveFolder);
            // The settings files in the archive lie under the original ID, which must be
            // remembered because merge and check may both replace the profile's fields.
            const QString archiveProfileID = profile.ProfileID;
            const auto archiveExt = byCommand(extApps, notedApp);
            std::optional<QVariantMap> appSettings;
            if (archiveExt) appSettings = engine.getExtAppSettingByBundleID(archiveExt->ApplicationBundle);
            // The merge runs before the check, since the check has to see the values that will
            // actually be stored.
            profile = merged(engine, profile.toDict(), profile, appSettings, targetDevice);

            // C. Check.
            bool sync = false;
            m_methods.profileInfoCheckAndReset(targetDevice, oldDeviceType, iDeviceAESrc, nameCheck, profile,
                                               commonSetting, sync, dazuVersion);
            // D. Notices.
            if (profile.SaveFolder != notedFolder)
                notices.append(changeNotice(
                    profile, 1, sync ? std::optional<QString>(profile.SaveFolder) : std::nullopt));
            if ((notedApp == 401 || notedApp == 402) && profile.ApplicationID != notedApp)
                notices.append(changeNotice(profile, 2));

            // E. Send-to application.
            auto drop = [&] {
                profile.ApplicationID = 0;
                notices.append(changeNotice(profile, 2));
            };
            // The lookup uses the ID left by merge and check, not notedApp. The order matters when
            // lists share a number: extension, custom, cloud, predefined, then the fixed IDs.
            const qint64 id = profile.ApplicationID;
            if (id != 0) {
                const auto ext = byCommand(extApps, id);
                const auto custom = byCommand(customApps, id);
                if (ext) {
                    std::optional<QVExtApplication> local;
                    // An extension is usable when its program exists on this disk and the local
                    // list has an entry with the same location. If the archive calls it 210 and
                    // the local entry 215, the profile ends up with 215.
                    if (QFileInfo::exists(ext->ApplicationLocation))
                        for (const QVExtApplication& a : commonSetting.ExtensionAppList)
                            if (a.ApplicationLocation == ext->ApplicationLocation) {
                                local = a;
                                break;
                            }
                    if (!local) {
                        profile.ApplicationID = 0;
                        // Without a local application the settings folder would point at nothing,
                        // so it is cleared along with the ID.
                        profile.AppSettingsFolder.clear();
                        notices.append(changeNotice(profile, 2));
                    } else {
                        profile.ApplicationID = local->ApplicationCommand;
                        if (local->ApplicationType == 1 && !profile.AppSettingsFolder.isEmpty()) {
                            // The settings file of the archive goes into a settings folder of this user.
                            const QString name =
                                ext->ApplicationBundle + QStringLiteral(".AppSettings.plist");
                            const QString source = extraFolder + u'/' + archiveProfileID + u'/' + name;
                            QString folder = profile.AppSettingsFolder;
                            // The ID and the bundle name come from the archive and become parts of
                            // the source and target paths, so both must have their strict form
                            // before any path is used.
                            bool ok = isProfileIDName(archiveProfileID) &&
                                      isBundleID(ext->ApplicationBundle) && !settingsRoot.isEmpty();
                            // A five-digit folder name that is still free is kept, say "00012".
                            // When it exists already or has another form, a new name is requested.
                            if (ok && (!isSettingsFolderName(folder) ||
                                       QFileInfo::exists(settingsRoot + u'/' + folder))) {
                                // The list includes the profiles appended in earlier rounds of
                                // this loop, so the folders they name are taken into account.
                                QVariantList all = dictsOf(profiles);
                                const QString fresh =
                                    m_methods.env().unusedAppSettingsFolder(all, commonSetting.UserID);
                                if (!fresh.isEmpty()) folder = QFileInfo(fresh).fileName();
                                ok = isSettingsFolderName(folder);
                            }
                            if (ok) {
                                profile.AppSettingsFolder = folder;
                                const QString targetFolder = settingsRoot + u'/' + folder;
                                // QFile::copy does not overwrite, so a settings file already in
                                // the target folder stays and the copy counts as failed. The
                                // failure is logged and the profile is still imported.
                                ok = QDir().mkpath(targetFolder) &&
                                     QFile::copy(source, targetFolder + u'/' + name);
                            }
                            if (!ok) QVLOG_ERROR("copy appSettings file failed!%s", qPrintable(source));
                        }
                        if (profile.ApplicationID == 0) notices.append(changeNotice(profile, 2));
                    }
                } else if (custom && m_methods.env().programKnown(custom->ApplicationLocation)) {
                    // A custom program is taken over only when the launch registry knows it.
                    std::optional<qint64> match;
                    // A local entry counts as the same program only when both location and
                    // supported formats agree; then its command is reused instead of adding a
                    // duplicate.
                    for (const QVCustomApplication& a : commonSetting.ApplicationList)
                        if (a.ApplicationLocation == custom->ApplicationLocation &&
                            a.SupportFormat == custom->SupportFormat) {
                            match = a.ApplicationCommand;
                            break;
                        }
                    // updateCusAppList works on this copy, and the profile takes its ID from the
                    // copy afterwards, not from the archive's record. With 100 entries in the list
                    // nothing is added and the profile loses its application.
                    QVCustomApplication added = *custom;
                    if (match)
                        profile.ApplicationID = *match;
                    else if (commonSetting.ApplicationList.size() < 100 &&
                             NSProfileMethods::updateCusAppList(commonSetting.CustomAppIndex, added,
                                                                commonSetting.ApplicationList))
                        profile.ApplicationID = added.ApplicationCommand;
                    else
                        profile.ApplicationID = 0;
                    if (profile.ApplicationID == 0) drop();
                } else if (byCommand(cloudApps, id)) {
                    // kept
                } else if (byCommand(predefineApps, id)) {
                    // Both 9999 and 10000 end as 10000 when the action picker is present. The
                    // original ID is tested here, as the conversion may have changed the current
                    // one.
                    if (notedApp == 9999 || notedApp == 10000) {
                        if (m_methods.env().actionPickerPresent())
                            profile.ApplicationID = 10000;
                        else
                            drop();
                    }
                } else if (!(id == 304 || id == 305 || notedApp == 307)) {
                    // IDs in none of the lists are dropped, except 304 and 305 as they stand now
                    // and profiles that came with 307.
                    drop();
                }
            }
        }

        // F. Appending.
        profiles.append(profile);
        targetDevice.Profiles.append(QVProfileSimple{{}, profile.ProfileID, 1});
        // For these modes and this device type the order of the device's list matters, so it is
        // rebuilt after each append from the sorted profiles; the order of profiles itself does
        // not change.
        if (targetDevice.DeviceMode == 2 || targetDevice.DeviceMode == 3 || targetDevice.DeviceType == 51) {
            QList<QVProfileSimple> sorted;
            for (const QVProfile& p : m_methods.sortForTarget(toProfiles(targetDevice.Profiles, profiles)))
                sorted.append(QVProfileSimple{{}, p.ProfileID, 1});
            targetDevice.Profiles = sorted;
        }
        // Lets the next profile's name check see this one, so two imported profiles with the same
        // name are compared with each other too.
        nameCheck.append(profile);
    }

    ProfileExportImport::deleteTempWorkingFolder(work);
    // Without the key the destructor does not delete the folder again, and a second call finds no
    // folder and returns at once.
    m_importInfo.remove(QStringLiteral("FolderPath"));
    return notices;
}

// Copies profiles of another scanner on this machine. It reads the common state and returns the
// new full list, the added profiles and the notices; the state is not written here, so storing the
// result is up to the caller. targetDevice, however, is changed directly. An empty map means the
// state was missing or incomplete.
QVariantMap ProfileExportImport::importProfilesFromDevice(qint64 deviceTypeSrc, qint64 iDeviceAESrc,
                                                          QVDevice& targetDevice,
                                                          const QList<QVProfile>& profilesIn) const {
    const auto state = m_env.commonState();
    if (!state || !state->contains(QStringLiteral("Common")) || !state->contains(QStringLiteral("Profiles")))
        return {};
    const auto common = stateCommon();
    if (!common) return {};
    QList<QVProfile> all = stateProfiles();
    // Unlike the file import, the name check starts from the device's full list without an isMine
    // filter.
    QList<QVProfile> nameCheck = toProfiles(targetDevice.Profiles, all);
    QList<QVProfile> added;
    QVariantList notices;

    for (const QVProfile& source : profilesIn) {
        QVProfile profile = source;
        if (profile.Destination == 4) {
            profileInfoCheckAndResetForNP(targetDevice, nameCheck, profile, std::nullopt);
            clearCredentials(profile);
        } else {
            // Profiles with Destination 2 skip the merge but still go through the check, and a
            // changed save folder gives no notice for them.
            if (profile.Destination != 2) {
                std::optional<QVariantMap> appSettings;
                if (const auto ext = byCommand(common->ExtensionAppList, profile.ApplicationID))
                    appSettings = m_engine.getExtAppSettingByBundleID(ext->ApplicationBundle);
                QVariantMap dict = profile.toDict();
                resetValueForExportProfile(deviceTypeSrc, dict, iDeviceAESrc);
                profile = merged(m_engine, dict, profile, appSettings, targetDevice);
            }
            bool sync = false;
            profileInfoCheckAndReset(targetDevice, deviceTypeSrc, iDeviceAESrc, nameCheck, profile,
                                     std::nullopt, sync, QString());
            if (profile.SaveFolder != expandTilde(source.SaveFolder) && profile.Destination != 2)
                notices.append(changeNotice(
                    profile, 1, sync ? std::optional<QString>(profile.SaveFolder) : std::nullopt));

            auto drop = [&] {
                profile.ApplicationID = 0;
                notices.append(changeNotice(profile, 2));
            };
            // Source and target share one set of application lists, so the original ID remains
            // valid and is put back below if the conversion changed it. A source ID of 0 passes
            // without a notice.
            const qint64 sourceID = source.ApplicationID;
            if (sourceID == 401 || sourceID == 402) {
                if (targetDevice.AEDevice != 0)
                    profile.ApplicationID = sourceID;
                else
                    drop();
            } else if (sourceID == 9999 || sourceID == 10000) {
                if (m_env.actionPickerPresent())
                    profile.ApplicationID = 10000;
                else
                    drop();
            } else if (sourceID == 304 || sourceID == 305 || sourceID == 307) {
                // These keep whatever ID the conversion gave them; the call only adds the notice
                // when that ID is already 0.
                if (profile.ApplicationID == 0) drop();
            } else if (sourceID != 0) {
                // An extension whose program is gone is dropped at once, whereas a custom program
                // that is gone falls through to the cloud and predefined lists first.
                if (const auto ext = byCommand(common->ExtensionAppList, sourceID)) {
                    if (QFileInfo::exists(ext->ApplicationLocation))
                        profile.ApplicationID = sourceID;
                    else
                        drop();
                } else if (const auto custom = byCommand(common->ApplicationList, sourceID);
                           custom && QFileInfo::exists(custom->ApplicationLocation)) {
                    profile.ApplicationID = sourceID;
                } else if (byCommand(common->CloudServiceAppList, sourceID)) {
                    // the converted profile's id stays
                } else if (byCommand(common->PredefineAppList, sourceID)) {
                    profile.ApplicationID = sourceID;
                } else {
                    drop();
                }
            }
        }
        all.append(profile);
        added.append(profile);
        nameCheck.append(profile);
        if (targetDevice.DeviceMode == 2 || targetDevice.DeviceMode == 3 || targetDevice.DeviceType == 51)
            nameCheck = sortForTarget(nameCheck);
        // nameCheck holds the device's profiles plus those added so far, sorted where the device
        // needs it, so the ID list can be rebuilt from it in full.
        targetDevice.Profiles.clear();
        for (const QVProfile& p : nameCheck)
            targetDevice.Profiles.append(QVProfileSimple{{}, p.ProfileID, 1});
    }

    // The lists carry QVProfile values inside QVariant, not dictionaries; a reader must take them
    // out with value<QVProfile>().
    QVariantList allOut, addedOut;
    for (const QVProfile& p : all)
        allOut.append(QVariant::fromValue(p));
    for (const QVProfile& p : added)
        addedOut.append(QVariant::fromValue(p));
    return {{QStringLiteral("profiles"), allOut},
            {QStringLiteral("modifiedProfiles"), notices},
            {QStringLiteral("addedProfiles"), addedOut}};
}

} // namespace qv::profiles::exportimport
