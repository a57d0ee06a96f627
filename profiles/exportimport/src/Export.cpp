// Writing the profile export archive.

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "ProfileArchive.h"

#include "qv/profiles/Lookups.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>

namespace qv::profiles::exportimport {

namespace {

// Turns a list of profiles into one archive by way of a temporary working folder. Each profile
// becomes a dictionary that loses its secrets and removed keys, has its application looked up, and
// gets markers that depend on the device type. The application records gathered on the way go into
// the Info file, the dictionaries into the Profiles file, and settings files are copied beside
// them before everything is packed. Once the working folder exists, each way out of the export
// deletes it.
const QString kInfo = QStringLiteral("Info");
const QString kProfiles = QStringLiteral("Profiles");
const QString kExtra = QStringLiteral("ProfileExtraInfos");

// Keys an exported profile never holds.
const QStringList& removedKeys() {
    // Matched as whole keys: "Mixed Paper Size Scan" is removed here, while "Mixed Paper Size Scan
    // With Multifeed" is a different key that may be written later as a marker.
    static const QStringList keys{QStringLiteral("AutoName"),
                                  QStringLiteral("HostName"),
                                  QStringLiteral("SharedFolder"),
                                  QStringLiteral("Labels"),
                                  QStringLiteral("Continue Scan For Finch"),
                                  QStringLiteral("Mixed Paper Size Scan"),
                                  QStringLiteral("QCloudCommon"),
                                  QStringLiteral("QCloudConfig"),
                                  QStringLiteral("Synchronized")};
    return keys;
}

// The marker groups: a setting of the source model that is not carried over.
const QStringList& markerGroup(int group) {
    // Groups are numbered from 1 to 9 by position, so reordering or inserting an entry changes
    // which keys resetValueForExportProfile marks.
    static const QList<QStringList> groups{
        {QStringLiteral("Document Unite")},
        {QStringLiteral("CS Process Mode"), QStringLiteral("CS Page Size Code"),
         QStringLiteral("CS Sepa Page Size Code")},
        {QStringLiteral("Mixed Paper Size Scan With Multifeed")},
        {QStringLiteral("ReduceStraightLine")},
        {QStringLiteral("Continue Scan For ReturnPath"), QStringLiteral("AutoScan")},
        {QStringLiteral("RPP")},
        {QStringLiteral("Paper Tilt Correction")},
        {QStringLiteral("LongPageSizeScan")},
        {QStringLiteral("Fixed Position Unite"), QStringLiteral("Document Unite Position")},
    };
    return groups.at(group - 1);
}

// Each stored map is loaded back into a record and compared with the record's own operator, so a
// difference the record does not hold does not make a second entry.
template <class R> bool containsRecord(const QVariantList& list, const R& record) {
    for (const QVariant& v : list)
        if (R().load(v.toMap()) == record) return true;
    return false;
}

// The predefined record written for the action picker when the settings hold none.
QVPredefineApplication actionPickerClassic() {
    QVPredefineApplication app;
    app.ApplicationName = QStringLiteral("ActionPickerClassic");
    app.ApplicationCommand = 10000;
    return app;
}

// Noted while the profiles are converted and used after both JSON files are written, when the
// settings files are copied.
struct SettingsFileRecord {
    qint64 applicationID = 0;
    QString folder, bundle, profileID;
};

// One instance serves the whole export, so an application shared by several profiles is listed
// once. settingsFiles is not reduced that way, because each profile takes its own copy.
struct Collected {
    QVariantList custom, extension, cloud, predefine;
    QList<SettingsFileRecord> settingsFiles;
};

// Resolves the profile's application against the common settings; true when it is an extension
// application of type 1 whose settings folder travels with the profile.
void resolveApplication(const QVProfile& profile, QVariantMap& dict, const QVComSetting& common,
                        Collected& out) {
    // The lists are searched in the order custom, extension, cloud, predefined, and the first
    // match ends the search. A command number found in two lists therefore resolves to the earlier
    // one, and 0 needs no lookup.
    const qint64 n = profile.ApplicationID;
    if (n == 0) return;
    for (const QVCustomApplication& app : common.ApplicationList)
        if (app.ApplicationCommand == n) {
            if (!containsRecord(out.custom, app)) out.custom.append(app.toDict());
            return;
        }
    for (const QVExtApplication& app : common.ExtensionAppList)
        if (app.ApplicationCommand == n) {
            if (!containsRecord(out.extension, app)) out.extension.append(app.toDict());
            // Puts back the folder name that exportProfiles blanked just before; for other
            // applications it stays blank.
            if (app.ApplicationType == 1 && !profile.AppSettingsFolder.isEmpty()) {
                dict.insert(QStringLiteral("AppSettingsFolder"), profile.AppSettingsFolder);
                out.settingsFiles.append(
                    {n, profile.AppSettingsFolder, app.ApplicationBundle, profile.ProfileID});
            }
            return;
        }
    for (const QVExtApplication& app : common.CloudServiceAppList)
        if (app.ApplicationCommand == n) {
            if (!containsRecord(out.cloud, app)) out.cloud.append(app.toDict());
            return;
        }
    for (const QVPredefineApplication& app : common.PredefineAppList)
        if (app.ApplicationCommand == n) {
            if (!containsRecord(out.predefine, app)) out.predefine.append(app.toDict());
            return;
        }
    // Reached only if the settings hold no predefined record for 10000, so a stored record takes
    // precedence over the built-in one.
    if (n == 10000) {
        if (!containsRecord(out.predefine, actionPickerClassic()))
            out.predefine.append(actionPickerClassic().toDict());
        return;
    }
    // These numbers keep their ID although no record for them goes into the archive.
    if (n == 304 || n == 305 || n == 307) return;
    // An application found nowhere is reset to 0, so the archive does not refer to a number it
    // cannot describe.
    dict.insert(QStringLiteral("Application ID"), qint64(0));
}

// The stored secrets of a profile dictionary are emptied: the network folder's credentials and
// the configurations' PDF passwords never leave in an archive.
void stripSecrets(QVariantMap& dict) {
    const QString nf = QStringLiteral("SNetworkFolderInfo");
    if (dict.value(nf).typeId() == QMetaType::QVariantMap) {
        QVariantMap folder = dict.value(nf).toMap();
        // Inserted even if the key was absent, whereas the three texts below are emptied only
        // where they exist.
        folder.insert(QStringLiteral("IsRequestAuth"), qint64(0));
        for (const char* key : {"User", "Password", "Domain"})
            if (folder.contains(QLatin1String(key))) folder.insert(QLatin1String(key), QString());
        dict.insert(nf, folder);
    }
    QVariantList configs;
    const QVariant stored = dict.value(QStringLiteral("Configs"));
    if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& c : stored.toList()) {
            // One entry that is not a map discards the whole list, including those already
            // converted, so nothing is passed on that could not be searched for passwords.
            if (c.typeId() != QMetaType::QVariantMap) {
                configs.clear();
                break;
            }
            QVariantMap config = c.toMap();
            config.remove(QStringLiteral("QCloudConfig"));
            const QString password = QVConfig::keyFor(QStringLiteral("Password2"));
            if (config.contains(password)) config.insert(password, QString());
            const QString save = QVConfig::keyFor(QStringLiteral("SavePassword2"));
            if (config.contains(save)) config.insert(save, qint64(0));
            configs.append(config);
        }
    }
    // Written in every case, so an exported profile has a Configs list even if the source had none
    // or an unusable one.
    dict.insert(QStringLiteral("Configs"), configs);
}

} // namespace

// Writes -1 over the marker groups chosen by device type t; e matters only when t is 19. The step
// value is the point of entry into a fixed sequence: 4 starts at group 3, 5 at group 4 and 6 at
// group 5. For t 23 this marks every group but 3, and for t 17 it marks groups 5 to 8.
void ProfileExportImport::resetValueForExportProfile(qint64 t, QVariantMap& profile, qint64 e) {
    auto set = [&profile](int group) {
        for (const QString& key : markerGroup(group))
            profile.insert(key, qint64(-1));
    };
    const auto in = [t](std::initializer_list<qint64> list) {
        return std::find(list.begin(), list.end(), t) != list.end();
    };
    if (!in({17, 19, 31, 32, 50, 51})) set(1);
    int step = 4;
    if (t == 17 || in({18, 19, 50, 51, 52}))
        step = 6;
    else if (t == 23 || t == 40) {
        set(2);
        // Both types mark group 2, but 23 enters one step later and so skips group 3, which 40
        // still marks.
        step = t == 23 ? 5 : 4;
    } else if (t == 16)
        step = 5;
    if (step <= 4) set(3);
    if (step <= 5) set(4);
    // Step 6 onwards.
    if (t != 50) {
        set(5);
        // Type 51 ends here with group 5 alone, as it is also exempt from group 1.
        if (t == 51) return;
        // Type 52 ends up with groups 1, 5 and 9.
        if (t == 52) {
            set(9);
            return;
        }
        set(6);
    }
    set(7);
    // Type 19 stops after group 7 if e is 1, otherwise after group 8.
    if (t == 19 && e == 1) return;
    set(8);
    if (in({17, 19, 32, 50})) return;
    set(9);
}

// The fixed English locale keeps the digits independent of the user's system. Each part is padded,
// so the text has 14 digits and sorts by time.
QString ProfileExportImport::getDateTimeNow() const {
    return QLocale(QStringLiteral("en")).toString(m_env.now(), QStringLiteral("yyyyMMddHHmmss"));
}

qint64 ProfileExportImport::getProfileVersion() const {
    const QVariant v = m_env.profileVersionSetting();
    // A version stored as a number rather than text is not used; the default is returned, as it is
    // for text that numericKey cannot read.
    if (v.typeId() != QMetaType::QString) return kDefaultProfileVersion;
    return numericKey(v.toString()).value_or(kDefaultProfileVersion);
}

// Qt builds a document only from maps and lists, so a bare number or text gives nullopt.
std::optional<QString> ProfileExportImport::getJSONString(const QVariant& value) {
    const QJsonDocument doc = QJsonDocument::fromVariant(value);
    if (doc.isNull()) return std::nullopt;
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves no
// half-written file under filePath.
bool ProfileExportImport::saveJSONFile(const QString& JSONData, const QString& filePath) {
    QSaveFile file(filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(JSONData.toUtf8()) >= 0 && file.commit()) return true;
    QVLOG_ERROR("failed to saveJSONFile!%s", qPrintable(filePath));
    return false;
}

// A default UIError means success. Packing comes last, so an earlier failure returns before
// exportFilePath is passed to the packer.
UIError ProfileExportImport::exportProfiles(qint64 deviceType, qint64 AEDevice, const QString& exportFilePath,
                                            const QList<QVProfile>& exportProfiles) const {
    const UIError ioError{qint64(QVSettingErrorCode::errExportProfileIO), {}};
    const QString work = makeWorkingFolder();
    if (work.isEmpty()) {
        QVLOG_ERROR("failed to create export folder!%s", qPrintable(m_env.workBase()));
        return ioError;
    }
    const QString infoFolder = work + u'/' + QLatin1String(kArchiveRoot);
    const QString extraFolder = infoFolder + u'/' + kExtra;
    // For use once the working folder exists: it deletes the folder, then hands the error back for
    // the return statement.
    auto fail = [&](const UIError& error) {
        deleteTempWorkingFolder(work);
        return error;
    };
    // mkpath also creates the parent infoFolder, which the two JSON files need.
    if (!QDir().mkpath(extraFolder)) {
        QVLOG_ERROR("failed to create profileExtraInfos Folder!%s", qPrintable(extraFolder));
        return fail(ioError);
    }

    // Without common settings the application lists are empty, so most application IDs are reset
    // to 0 instead of the export failing.
    const QVComSetting common = stateCommon().value_or(QVComSetting());
    Collected collected;
    QVariantList profiles;
    bool anyAI = false;
    // Taken by value, so shortening the save folder does not touch the caller's profiles.
    for (QVProfile copy : exportProfiles) {
        // A single profile with AI settings is enough to set the flag, which decides the
        // ProfileVersion of the whole archive.
        anyAI = anyAI || copy.UseAISettings == 1;
        if (!copy.SaveFolder.isEmpty() && copy.Destination != 4)
            copy.SaveFolder = abbreviateTilde(copy.SaveFolder);
        QVariantMap dict = copy.toDict();
        for (const QString& key : removedKeys())
            dict.remove(key);
        stripSecrets(dict);
        // The order matters: the folder is blanked first, because resolveApplication restores it
        // for some applications. The markers come last, so that -1 replaces the stored values.
        dict.insert(QStringLiteral("AppSettingsFolder"), QString());
        resolveApplication(copy, dict, common, collected);
        resetValueForExportProfile(deviceType, dict, AEDevice);
        profiles.append(dict);
    }

    QVariantMap commonInfo;
    auto put = [&commonInfo](const char* key, const QVariantList& list) {
        // An empty list adds no key at all, so Common may be an empty map.
        if (!list.isEmpty()) commonInfo.insert(QLatin1String(key), list);
    };
    put("Application List", collected.custom);
    put("Extension App List", collected.extension);
    put("CloudService App List", collected.cloud);
    put("Predefine App List", collected.predefine);
    const QVariantMap info{
        {QStringLiteral("ExportFileVersion"), kExportFileVersion},
        {QStringLiteral("DazuVersion"), m_env.dazuVersion()},
        {QStringLiteral("ProfileVersion"), anyAI ? getProfileVersion() : kDefaultProfileVersion},
        {QStringLiteral("ExportTime"), getDateTimeNow()},
        {QStringLiteral("DeviceType"), deviceType},
        {QStringLiteral("AEDevice"), AEDevice},
        {QStringLiteral("Common"), commonInfo},
    };
    const auto infoText = getJSONString(info);
    const auto profilesText = getJSONString(profiles);
    if (!infoText || !profilesText) {
        QVLOG_ERROR("failed to getJSONString!");
        return fail(ioError);
    }
    if (!saveJSONFile(*infoText, infoFolder + u'/' + kInfo) ||
        !saveJSONFile(*profilesText, infoFolder + u'/' + kProfiles))
        return fail(ioError);

    const QString root = m_env.appSettingsRoot();
    for (const SettingsFileRecord& record : collected.settingsFiles) {
        // For a bundle "Foo" the file is "Foo.AppSettings.plist", read from the profile's settings
        // folder and copied to a folder named after the profile ID.
        const QString name = record.bundle + QStringLiteral(".AppSettings.plist");
        const QString source = root + u'/' + record.folder + u'/' + name;
        // A missing settings file does not stop the export; the profile goes out without it.
        if (!QFileInfo(source).isFile()) continue;
        const QString targetFolder = extraFolder + u'/' + record.profileID;
        // Names from the settings become folders only when they are what a reader accepts.
        if (!isExportTreeName(QStringLiteral("%1/%2/%3/%4")
                                  .arg(QLatin1String(kArchiveRoot), kExtra, record.profileID, name))) {
            QVLOG_WARN("appSettings File not exported, unusable name: %s", qPrintable(source));
            continue;
        }
        // QFile::copy does not overwrite, so a profile ID must not bring the same settings file
        // twice. Unlike a missing file, a failed copy ends the export.
        if (!QDir().mkpath(targetFolder) || !QFile::copy(source, targetFolder + u'/' + name)) {
            QVLOG_ERROR("failed to copy appSettings File!%s", qPrintable(source));
            return fail(ioError);
        }
    }

    if (!packFolder(work, exportFilePath)) {
        QVLOG_ERROR("faild to zipFile!%s", qPrintable(exportFilePath));
        // Packing has an error code of its own, which lets the caller tell it from the failures
        // while preparing the files.
        return fail({qint64(QVSettingErrorCode::expFolderNotExist), {}});
    }
    deleteTempWorkingFolder(work);
    return {};
}

} // namespace qv::profiles::exportimport
