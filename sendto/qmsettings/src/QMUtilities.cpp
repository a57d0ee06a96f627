// Files, property lists, help addresses and cloud-storage targets of the settings library.
#include "QVSyncClientSetting.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>

namespace {

// The online manual's address before "quvindra_help/".
constexpr char kManualAddress[] = "https://www.quelt.example/manual/";

QString expandTilde(const QString& path) {
    if (path == "~" || path.startsWith("~/")) return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QString getPrefsPath() {
    return QString::fromStdString(qv::paths::preferencesDir());
}

QString getFileName(const QString& path) {
    return QFileInfo(expandTilde(path)).fileName();
}

QString getFilePrefix(const QString& path) {
    return QFileInfo(expandTilde(path)).completeBaseName();
}

bool isFileExist(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

int deleteFile(const QString& path) {
    if (path.isEmpty()) return kQMNoArgument;
    if (!isFileExist(path)) return kQMDeleteMissing;
    const QFileInfo info(path);
    const bool removed =
        info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (removed && !isFileExist(path)) return kQMOk;
    QVLOG_ERROR("Delete file failed.[%d, %s]", errno, qUtf8Printable(path));
    return kQMDeleteFailed;
}

int createDirectory(const QString& path) {
    if (path.isEmpty()) return kQMNoArgument;
    if (QFileInfo(path).isDir() || QDir().mkpath(path)) return kQMOk;
    QVLOG_ERROR("create directory failed.[%d: %s]", errno, qUtf8Printable(path));
    return kQMCannotCreateFolder;
}

QString getDestFileName(const QString& source, const QString& destination, bool isFolder) {
    if (source.isEmpty() || destination.isEmpty()) return {};
    const QString folder = isFolder ? destination : QFileInfo(destination).path();
    const QString name = QFileInfo(source).fileName();
    const QString first = QDir(folder).filePath(name);
    if (!isFileExist(first)) return first;
    const QFileInfo info(name);
    const QString base = info.suffix().isEmpty() ? name : info.completeBaseName();
    const QString extension = info.suffix();
    QString candidate;
    for (int n = 0; n <= 998; ++n) {
        candidate =
            QDir(folder).filePath(base + QString::number(n).rightJustified(3, u'0') + u'.' + extension);
        if (!isFileExist(candidate)) return candidate;
    }
    return candidate;
}

QString copyFileToPath(const QString& source, const QString& folder, int* code, bool move) {
    auto answer = [code](int c) {
        if (code) *code = c;
    };
    if (source.isEmpty() || folder.isEmpty()) {
        answer(kQMNoArgument);
        return {};
    }
    if (!isFileExist(source)) {
        QVLOG_ERROR("file doesn't exist.[%s]", qUtf8Printable(source));
        answer(kQMNoFile);
        return {};
    }
    const QString target = getDestFileName(source, folder, true);
    if (target.isEmpty()) {
        answer(kQMNoDestName);
        return {};
    }
    const bool done = move ? QFile::rename(source, target) : QFile::copy(source, target);
    if (done && isFileExist(target)) {
        answer(kQMOk);
        return target;
    }
    QVLOG_ERROR("%s file failed.[%d, %s]", move ? "Move" : "Copy", errno, qUtf8Printable(target));
    answer(move ? kQMMoveFailed : kQMCopyFailed);
    return {};
}

int loadPlist(const QString& path, QVariantMap* out) {
    if (path.isEmpty() || !out) return kQMNoArgument;
    if (!QFileInfo(path).isFile()) return kQMNoFile;
    QString error;
    const QVariant value = qv::plist::readPlist(path, &error);
    if (!error.isEmpty() || value.typeId() != QMetaType::QVariantMap) return kQMUnreadable;
    *out = value.toMap();
    return kQMOk;
}

int overwritePlist(const QString& path, const QVariantMap& dictionary) {
    if (path.isEmpty()) return kQMNoArgument;
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(dictionary, qv::plist::Format::Xml, &ok);
    QSaveFile file(path);
    if (ok && file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return kQMOk;
    QVLOG_ERROR("failed to write %s", qUtf8Printable(path));
    return kQMWriteFailed;
}

int getIntValueFromDict(const QVariantMap& dictionary, const QString& key, int defaultValue) {
    const auto value = qv::plist::variantAsInteger(dictionary.value(key));
    return value ? int(*value) : defaultValue;
}

int getIntFromDict(const QVariantMap& dictionary, const QString& key, int defaultValue, int minimum,
                   int maximum) {
    const int value = getIntValueFromDict(dictionary, key, defaultValue);
    return value >= minimum && value <= maximum ? value : defaultValue;
}

QString getStringFromDict(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString helpLanguageCodeFor(const QString& language) {
    static const std::pair<const char*, const char*> table[] = {
        {"en", "en"},      {"fr", "fr"}, {"pt", "pt"}, {"ru", "ru"}, {"ko", "hn"},
        {"ja", "jp"},      {"de", "de"}, {"it", "al"}, {"es", "es"}, {"zh-Hans", "zh"},
        {"zh-Hant", "zt"}, {"nl", "nl"}, {"pl", "pl"}, {"ar", "ar"}};
    for (const auto& [prefix, code] : table)
        if (language.startsWith(QLatin1String(prefix))) return code;
    return "en";
}

QString GetHelpLanguageCode() {
    const QStringList languages = QLocale().uiLanguages();
    return helpLanguageCodeFor(languages.isEmpty() ? QString() : languages.first());
}

QString getDeviceHelpName(int device) {
    switch (device) {
    case 16:
        return "raven";
    case 17:
        return "falcon";
    case 18:
        return "kestrel";
    case 19:
        return "condor";
    case 23:
        return "heroni";
    case 30:
        return "finch";
    case 31:
        return "finchi";
    case 32:
        return "robin";
    case 40:
        return "osprey";
    case 50:
        return "plover";
    case 52:
        return "merlin";
    default:
        return "harrier";
    }
}

QString helpAddress(int device, const QString& topic, bool osFlag, const QString& anchor) {
    QString address =
        QString(kManualAddress) + "quvindra_help/" + GetHelpLanguageCode() + "/pc/topic/" + topic + ".html";
    if (device != -1) address += "?model=" + getDeviceHelpName(device).toLower();
    if (osFlag) address += (device != -1 ? "&" : "?") + QString("os=mac");
    if (!anchor.isEmpty()) address += u'#' + anchor;
    return address;
}

bool OpenUrlInBrowser(int device, const QString& topic, bool osFlag, const QString& anchor) {
    std::string error;
    const bool opened = qv::workspace::openWithDefaultApplications(
        {helpAddress(device, topic, osFlag, anchor).toStdString()}, &error);
    if (!opened) QVLOG_ERROR("open help failed: %s", error.c_str());
    return opened;
}

int getErrType(const QVariantMap* reply) {
    if (!reply) return 3;
    const int code = getIntValueFromDict(*reply, "cloud_error_code", 0);
    return code == 0x30001 || code == 0x30002 ? 1 : 3;
}

// ---- cloud-storage targets

int getCloudServiceKind(int command) {
    switch (command) {
    case 300:
        return 1;
    case 302:
        return 3;
    case 303:
        return 4;
    default:
        return 0;
    }
}

QString getCloudAppPath(int kind) {
    using qv::config::QVSyncClientSetting;
    struct Client {
        int kind;
        QStringList bundleIds;
    };
    static const Client clients[] = {{0, {"com.evernote.Evernote"}},
                                     {1, {"com.getdropbox.dropbox"}},
                                     {3, {"com.google.GoogleDrive", "com.google.drivefs"}},
                                     {4, {"com.microsoft.OneDrive", "com.microsoft.OneDrive-mac"}}};
    if (kind != 0) {
        QString folder;
        if (QVSyncClientSetting::shared()->checkSyncFolderWithCloudServiceKind(kind, true, &folder) != 0 ||
            folder.isEmpty())
            return {};
    }
    for (const Client& c : clients)
        if (c.kind == kind)
            return QVSyncClientSetting::isInstalledByInstallationLocation(QString(), c.bundleIds);
    return {};
}

QString getiCloudSyncPath() {
    QVLOG_INFO("-------------------------token is nil------------------------------------------");
    return {};
}

QString getSyncFolderForICloud() {
    return getiCloudSyncPath();
}

// ---- folders and applications

QString ServiceFolderInfoPlistPath(const QString& fileName) {
    const QString prefs = getPrefsPath();
    return prefs.isEmpty() || fileName.isEmpty() ? QString() : prefs + u'/' + fileName;
}

QString getSupportFolder(int domain) {
    std::string base;
    if (domain == 1) {
        base = qv::paths::applicationSupportDir();
    } else if (domain == 2) {
        const auto dirs = qv::paths::dataDirs();
        if (!dirs.empty()) base = dirs.front();
    }
    return base.empty() ? QString() : QString::fromStdString(base) + "/Quelt/Quvindra/Quvindra Manager";
}

QString getAppPathByBundleID(const QString& bundleId) {
    return getApplicationPath(bundleId);
}

QString getAppNameByPath(const QString& path) {
    if (path.isEmpty() || !isFileExist(path)) return {};
    const std::string target = QFileInfo(path).absoluteFilePath().toStdString();
    for (const auto& app : qv::workspace::installedApplications())
        if (!app.name.empty() && (app.executable == target || app.desktopFile == target))
            return QString::fromStdString(app.name);
    return QFileInfo(path).completeBaseName();
}

// ---- sizes and free space

quint64 getFilesSize(const QStringList& paths) {
    quint64 total = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            QVLOG_ERROR("get file size failed: [%s]", qUtf8Printable(path));
            continue;
        }
        total += quint64(info.size());
    }
    return total;
}

bool isDiskHaveFreeSize(const QStringList& paths, const QString& destination, double factor) {
    QString existing = destination;
    while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != QFileInfo(existing).path())
        existing = QFileInfo(existing).path();
    const QStorageInfo volume(existing);
    if (existing.isEmpty() || !volume.isValid() || volume.bytesAvailable() < 0) {
        QVLOG_ERROR("get disk info failed!");
        return false;
    }
    return double(volume.bytesAvailable()) >= factor * double(getFilesSize(paths));
}

// ---- several files

int copyFilesToPath(const QStringList& sources, const QString& folder, QStringList* made, bool move) {
    if (sources.isEmpty() || folder.isEmpty() || !made) return kQMNoArgument;
    const bool moveDirectly = move && sources.size() == 1;
    for (const QString& source : sources) {
        int code = kQMOk;
        const QString target = copyFileToPath(source, folder, &code, moveDirectly);
        if (target.isEmpty()) return code != kQMOk ? code : (move ? kQMMoveFailed : kQMCopyFailed);
        made->append(target);
    }
    // The sources go only once every copy is there.
    if (move && !moveDirectly)
        for (const QString& source : sources)
            if (const int code = deleteFile(source); code != kQMOk) return code;
    return kQMOk;
}

QVariant getObjectFromPlist(const QString& path, const QString& key) {
    QVariantMap dictionary;
    if (loadPlist(path, &dictionary) != kQMOk) {
        QVLOG_ERROR("plist load failed.[%s]", qUtf8Printable(path));
        return {};
    }
    return dictionary.value(key);
}

// ---- the home application's settings domain

namespace {
QString homeDomain() {
    return QString(qv::kSuitePrefix) + ".QuvindraDazuSetting";
}
} // namespace

int loadBundleIDArray(const QString& domain, const QString& key, QVariant* out) {
    if (domain.isEmpty() || key.isEmpty() || !out) return kQMNoArgument;
    const qv::Defaults settings(domain);
    if (!settings.isValid()) return kQMUnreadable;
    *out = settings.value(key);
    return kQMOk;
}

int loadBundleIDInt(const QString& domain, const QString& key, int* out) {
    if (domain.isEmpty() || key.isEmpty() || !out) return kQMNoArgument;
    const qv::Defaults settings(domain);
    if (!settings.isValid()) {
        QVLOG_ERROR("Synchronize R10u10 failed.");
        return kQMUnreadable;
    }
    const auto value = qv::plist::variantAsInteger(settings.value(key));
    if (!value) return kQMNoValue;
    *out = int(*value);
    return kQMOk;
}

int getR10u10Array(const QString& key, QVariant* out) {
    return loadBundleIDArray(homeDomain(), key, out);
}

int getR10u10Int(const QString& key, int* out) {
    return loadBundleIDInt(homeDomain(), key, out);
}

int updateR10u10Array(const QVariant& value, const QString& key) {
    if (key.isEmpty()) return kQMNoArgument;
    qv::Defaults settings(homeDomain());
    if (!settings.isValid() || !settings.setValue(key, value)) return kQMUnreadable;
    return kQMOk;
}

int loadR10u103rdPartySettingFolder(QString* out) {
    if (!out) return kQMNoArgument;
    const qv::Defaults settings(homeDomain());
    if (!settings.isValid()) return kQMUnreadable;
    const QVariant quickMenu = settings.value("Zereverer Settings");
    if (quickMenu.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("load R10u10 QMSetting failed.");
        return kQMNoValue;
    }
    const QVariant folder = quickMenu.toMap().value("AppSettingsFolder");
    if (folder.typeId() != QMetaType::QString) {
        QVLOG_ERROR("load R10u10/qms/appsettingfolder failed.");
        return kQMNoValue;
    }
    *out = folder.toString();
    return kQMOk;
}

// ---- the cloud and partner-service information files

namespace {
// A value of the suite's cloud stores (tokens come from the keyring): nothing when the file does not
// exist (it is not made here) or lacks the key, an empty string when it cannot be read.
QVariant cloudStoreValue(const qv::cloud::QVDazuQCloudUtil::Exist& exist,
                         std::optional<QVariant> (*read)(const QString&), const QString& key) {
    if (!exist.exist || !exist.path) return {};
    if (const std::optional<QVariant> value = read(key)) return *value;
    QVariantMap dictionary;
    if (loadPlist(*exist.path, &dictionary) != kQMOk) return QString();
    return {};
}
} // namespace

QVariant getQVAccountInfo(const QString& key) {
    using qv::cloud::QVDazuQCloudUtil;
    return cloudStoreValue(QVDazuQCloudUtil::qCloudInfoPlist_exist(), &QVDazuQCloudUtil::getQCloudInfoPlist,
                           key);
}

QVariant getAccountLessInfo(const QString& key) {
    using qv::cloud::QVDazuQCloudUtil;
    return cloudStoreValue(QVDazuQCloudUtil::AccountLessPlist_exist(), &QVDazuQCloudUtil::getAccountlessPlist,
                           key);
}

QVariantMap getServiceInfo() {
    QVariantMap dictionary;
    loadPlist(ServiceFolderInfoPlistPath(QString(qv::kSuitePrefix) + ".QvhISVServiceInfo.plist"),
              &dictionary);
    return dictionary;
}

QVariant getServiceFolderInfo(const QString& key) {
    QVariantMap dictionary;
    if (loadPlist(ServiceFolderInfoPlistPath(QString(qv::kSuitePrefix) + ".QvhISVServiceFolderInfo.plist"),
                  &dictionary) != kQMOk)
        return {};
    return dictionary.value(key);
}

// ---- the quick menu's texts

QString getLocalString(const QString& key) {
    const QString table =
        QString::fromStdString(qv::paths::resourceDir("ActionPicker")) + "/Localizable.plist";
    static QMutex lock;
    static QString loadedFrom;
    static QVariantMap texts;
    QMutexLocker guard(&lock);
    if (loadedFrom != table) {
        texts.clear();
        if (loadPlist(table, &texts) != kQMOk) {
            QVLOG_ERROR("The quick menu's string table %s cannot be read.", qUtf8Printable(table));
            return {};
        }
        loadedFrom = table;
    }
    const QVariant text = texts.value(key);
    if (text.typeId() == QMetaType::QString) return text.toString();
    // A key is never shown to the user.
    QVLOG_WARN("no text for the key %s.", qUtf8Printable(key));
    return {};
}
