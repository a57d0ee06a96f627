#include "QVApplicationProfileController.h"

#include "ConfigKeys.h"
#include "QVMonitorConfigController.h"

#include "QVCommonFunc.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qv::config {

namespace {

constexpr char kDefaultSettingsFile[] = "/Contents/Quvindra.plist";
constexpr char kSuiteSettingsFile[] = "/Contents/Resources/QuvindraInfo.plist";
constexpr char kOcrSettingsFile2[] = "/Contents/Resources/quvindra2.plist";
constexpr char kOcrSettingsFile[] = "/Contents/Resources/quvindra.plist";
constexpr char kExtensionSubPath[] = "Quelt/Quvindra/Quvindra Manager/Extension";
constexpr char kInfoPlist[] = "/Contents/Info.plist";
constexpr char kBundleIdentifierKey[] = "CFBundleIdentifier";
// Older manager's settings files and their records.
constexpr char kRecordBundle[] = "BundleID";
constexpr char kRecordApp[] = "AppLocal";
constexpr char kRecordPlist[] = "PlistPath";
constexpr char kLaunchSection[] = "Launch";
constexpr char kAppPathKey[] = "AppPath";
constexpr char kInfoSection[] = "Info";
constexpr char kFileVersionKey[] = "FileVersion";
constexpr char kPlistSuffix[] = "plist";
constexpr char kBackupSuffix[] = "bak";
constexpr int kNullBundleCommand = 200;
constexpr int kCandidateCount = kLastFreeExtAppCommand - kFirstFreeExtAppCommand + 1;

enum class Prefix { None, Suite };
struct FixedCommand {
    Prefix prefix;
    const char* tail;
    int command;
};
// The send-to launchers carry whole identifiers, the ones every program of the suite uses for them.
constexpr FixedCommand kFixedCommands[] = {
    {Prefix::None, qv::kMailLauncherBundleId, 200},
    {Prefix::None, qv::kPrintLauncherBundleId, 201},
    {Prefix::None, qv::kFolderLauncherBundleId, 202},
    {Prefix::None, "com.abbyy.FineReader for Quvindra.WordBridge", 203},
    {Prefix::None, "com.abbyy.FineReader for Quvindra.ExcelBridge", 204},
    {Prefix::None, "com.abbyy.FineReader for Quvindra.PowerPointBridge", 205},
    {Prefix::None, "com.abbyy.FineReader for Quvindra", 206},
    {Prefix::Suite, ".ScanToQVDazu", 401},
    {Prefix::Suite, ".QBOBridge", 402},
    {Prefix::Suite, ".WordBridge", 403},
    {Prefix::Suite, ".ExcelBridge", 404},
    {Prefix::Suite, ".PowerPointBridge", 405},
    {Prefix::Suite, ".HandOffTeams", 407},
    {Prefix::Suite, ".HandOffSlack", 408},
    {Prefix::Suite, ".HandOffApp", 409},
    {Prefix::Suite, ".HandOffOneNote", 410},
    {Prefix::Suite, ".HandOffSharePointOnline", 411},
    {Prefix::Suite, ".HandOffNotion", 412},
};

// The suite's own send-to programs inside the home application, in the order they are added.
struct BuiltIn {
    Prefix prefix;
    const char* tail;
    const char* folder;
    const char* program;
};
constexpr BuiltIn kBuiltIns[] = {
    {Prefix::None, qv::kMailLauncherBundleId, "Contents/Helpers/OfficeBridge", "MailSendLauncher"},
    {Prefix::None, qv::kPrintLauncherBundleId, "Contents/Helpers/OfficeBridge", "PrintSendLauncher"},
    {Prefix::None, qv::kFolderLauncherBundleId, "Contents/Helpers/OfficeBridge", "DirSaveLauncher"},
    {Prefix::Suite, ".ScanToQVDazu", "Contents/Helpers", "ScanToQVDazu"},
    {Prefix::Suite, ".QBOBridge", "Contents/Helpers", "QBOBridge"},
    {Prefix::Suite, ".WordBridge", "Contents/Helpers/OfficeBridge", "WordBridge"},
    {Prefix::Suite, ".ExcelBridge", "Contents/Helpers/OfficeBridge", "ExcelBridge"},
    {Prefix::Suite, ".PowerPointBridge", "Contents/Helpers/OfficeBridge", "PowerPointBridge"},
};
constexpr BuiltIn kDragToHelpers[] = {
    {Prefix::Suite, ".HandOffTeams", "Contents/Helpers", "HandOffTeams"},
    {Prefix::Suite, ".HandOffApp", "Contents/Helpers", "HandOffApp"},
    {Prefix::Suite, ".HandOffOneNote", "Contents/Helpers", "HandOffOneNote"},
    {Prefix::Suite, ".HandOffSharePointOnline", "Contents/Helpers", "HandOffSharePointOnline"},
    {Prefix::Suite, ".HandOffNotion", "Contents/Helpers", "HandOffNotion"},
};
// The outside OCR suite's tools: the fixed command whose identifier each has, its program and
// whether it also ships the older settings file.
struct OutsideTool {
    int command;
    const char* program;
    bool olderSettings;
};
constexpr OutsideTool kOutsideTools[] = {
    {203, "WordBridge.app", true},
    {204, "ExcelBridge.app", true},
    {205, "PowerPointBridge.app", false},
    {206, "Scan to Searchable PDF.app", true},
};

QString prefixOf(Prefix prefix) {
    switch (prefix) {
    case Prefix::Suite:
        return str(qv::kSuitePrefix);
    case Prefix::None:
        return QString();
    }
    return QString();
}

// A settings file's name without its last n extensions.
QString stemOf(const QString& fileName, int n) {
    QString stem = fileName;
    for (int i = 0; i < n; ++i) {
        const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0) break;
        stem.truncate(dot);
    }
    return stem;
}

QFileInfoList regularFiles(const QString& folder, const char* suffix) {
    QFileInfoList out;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
        if (f.suffix() == QLatin1String(suffix)) out << f;
    return out;
}

bool readable(const QString& path) {
    return !QVCommonFunc::readDictionary(path).isEmpty();
}

qint64 fileVersionOf(const QString& path) {
    return storedInteger(QVCommonFunc::readDictionary(path)
                             .value(str(kInfoSection))
                             .toMap()
                             .value(str(kFileVersionKey)))
        .value_or(0);
}

QString extensionFolder(const std::string& base) {
    if (base.empty()) return QString();
    return QString::fromStdString(qv::paths::joinPath(base, kExtensionSubPath));
}

QString identifierOf(const FixedCommand& fixed) {
    return prefixOf(fixed.prefix) + str(fixed.tail);
}

QString identifierOfCommand(int command) {
    for (const FixedCommand& fixed : kFixedCommands)
        if (fixed.command == command) return identifierOf(fixed);
    return QString();
}

} // namespace

ExtAppEnvironment ExtAppEnvironment::system() {
    ExtAppEnvironment env;
    env.homeApplicationFolder = [] {
        const std::string share = qv::paths::shareDir();
        if (share.empty()) return QString();
        const QString folder = QString::fromStdString(qv::paths::joinPath(share, "QuvindraDazuMain.app"));
        return QFileInfo(folder).isDir() ? folder : QString();
    };
    env.outsideOcrToolsFolder = [] { return QString(); };
    env.computerExtensionFolder = [] {
        const std::vector<std::string> dirs = qv::paths::dataDirs();
        return dirs.empty() ? QString() : extensionFolder(dirs.front());
    };
    env.userExtensionFolder = [] { return extensionFolder(qv::paths::applicationSupportDir()); };
    env.applicationPathForBundle = [](const QString&) { return QString(); };
    env.bundleIdentifierAtPath = [](const QString& path) {
        return QVCommonFunc::readDictionary(path + str(kInfoPlist))
            .value(str(kBundleIdentifierKey))
            .toString();
    };
    return env;
}

QVApplicationProfileController::QVApplicationProfileController()
    : QVApplicationProfileController(ExtAppEnvironment::system()) {}

QVApplicationProfileController::QVApplicationProfileController(ExtAppEnvironment environment)
    : m_env(std::move(environment)) {}

const QVApplicationProfile*
QVApplicationProfileController::applicationProfile(const QString& bundleId) const {
    const auto it = m_profiles.constFind(bundleId);
    return it == m_profiles.cend() ? nullptr : &it.value();
}

void QVApplicationProfileController::refresh() {
    const QString home = m_env.homeApplicationFolder();
    if (home.isEmpty()) return;
    m_validCount = 0;
    auto addBuiltIn = [&](const BuiltIn& app) {
        const QString path = home + QLatin1Char('/') + str(app.folder) + QLatin1Char('/') + str(app.program) +
                             QStringLiteral(".app");
        addExternAppByID(prefixOf(app.prefix) + str(app.tail), path, str(kSuiteSettingsFile), false);
    };
    for (const BuiltIn& app : kBuiltIns)
        addBuiltIn(app);
    const QString tools = m_env.outsideOcrToolsFolder();
    if (!tools.isEmpty())
        for (const OutsideTool& tool : kOutsideTools) {
            QStringList files{str(kOcrSettingsFile2)};
            if (tool.olderSettings) files << str(kOcrSettingsFile);
            addExternAppWithCheckByID(identifierOfCommand(tool.command),
                                      tools + QLatin1Char('/') + str(tool.program), files,
                                      QList<bool>(files.size(), false));
        }
    for (const BuiltIn& app : kDragToHelpers)
        addBuiltIn(app);
    autoAddExtApp();
    while (m_list.size() > m_validCount)
        m_list.removeLast();
    m_profiles.clear();
    for (const QVariant& e : std::as_const(m_list)) {
        const QVariantMap entry = e.toMap();
        const QString bundle = entry.value(str(extapp::kBundle)).toString();
        const bool full = storedInteger(entry.value(str(extapp::kType))) == 1;
        const QString plist = full ? entry.value(str(extapp::kPlistInstallLocation)).toString()
                                   : entry.value(str(extapp::kLocation)).toString() +
                                         entry.value(str(extapp::kPlistLocation)).toString();
        QVApplicationProfile profile;
        if (profile.openConfig(plist, bundle, full ? 1 : 0) == 0) m_profiles.insert(bundle, profile);
    }
}

bool QVApplicationProfileController::addExternAppByID(const QString& bundleId, const QString& path,
                                                      const QString& plistPath, bool isFullPath) {
    if (bundleId.isNull()) return false;
    QString app = path;
    if (app.isEmpty()) app = m_env.applicationPathForBundle(bundleId);
    if (app.isEmpty()) return false;
    QString plist = plistPath;
    if (plist.isEmpty()) {
        plist = str(kDefaultSettingsFile);
        isFullPath = false;
    }
    return setExtensionAppListByID(bundleId, app, plist, isFullPath);
}

bool QVApplicationProfileController::addExternAppWithCheckByID(const QString& bundleId, const QString& path,
                                                               const QStringList& plistPaths,
                                                               const QList<bool>& fullPaths) {
    const QString app = !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
    auto add = [&](const QString& plist, bool full) {
        if (addExternAppByID(bundleId, app, plist, full)) return true;
        return !app.isEmpty() && addExternAppByID(bundleId, QString(), plist, full);
    };
    if (plistPaths.isEmpty()) return add(QString(), false);
    for (qsizetype i = 0; i < plistPaths.size(); ++i)
        if (add(plistPaths.at(i), i < fullPaths.size() && fullPaths.at(i))) return true;
    return false;
}

bool QVApplicationProfileController::setExtensionAppListByID(const QString& bundleId, const QString& path,
                                                             const QString& plistPath, bool isFullPath) {
    if (!QFileInfo(path).isDir()) return false;
    const QString plist = isFullPath ? plistPath : path + plistPath;
    if (!QFileInfo(plist).isReadable()) return false;
    QString url;
    if (!createExtAppURLByBundleID(bundleId, path, plist, &url, isFullPath) || !QFileInfo::exists(plist))
        return false;
    QVariantMap record{{str(extapp::kBundle), bundleId},
                       {str(extapp::kLocation), path},
                       {str(extapp::kType), isFullPath ? 1 : 0}};
    record.insert(str(isFullPath ? extapp::kPlistInstallLocation : extapp::kPlistLocation), plistPath);
    addExtAppToExtAppList(record);
    return true;
}

bool QVApplicationProfileController::createExtAppURLByBundleID(const QString& bundleId,
                                                               const QString& appPath,
                                                               const QString& plistPath, QString* outAppURL,
                                                               bool isFullPath) const {
    QVApplicationProfile profile;
    if (profile.openConfig(plistPath, bundleId, isFullPath ? 1 : 0) != 0) {
        QVLOG_WARN("NConfigMethods::CreateExtAppURL of QVMonitorConfig failed \n %s", qPrintable(plistPath));
        return false;
    }
    const qint64 count = profile.others().launchBundle().value_or(0);
    if (count <= 0) {
        if (outAppURL) *outAppURL = appPath;
        return true;
    }
    const QVariantMap ids = profile.others().launchBundleID();
    for (qint64 n = count; n >= 1; --n) {
        const QString needed = ids.value(QVOthers::getLaunchBundleKey(int(n))).toString();
        if (needed.isEmpty()) continue;
        const QString found = m_env.applicationPathForBundle(needed);
        if (found.isEmpty()) continue;
        if (outAppURL) *outAppURL = found;
        return true;
    }
    return false;
}

void QVApplicationProfileController::arrangeUserPlists() {
    const QString folder = m_env.userExtensionFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    QStringList stems;
    for (const QFileInfo& f : regularFiles(folder, kBackupSuffix))
        stems << stemOf(f.fileName(), 3);
    for (const QFileInfo& f : regularFiles(folder, kPlistSuffix))
        if (stems.contains(stemOf(f.fileName(), 2)) && !QFile::remove(f.absoluteFilePath()))
            QVLOG_WARN("Failed to delete path.");
    for (const QFileInfo& f : regularFiles(folder, kBackupSuffix)) {
        const QString target = f.absolutePath() + QLatin1Char('/') + stemOf(f.fileName(), 1);
        if (QFileInfo::exists(target) || !QFile::copy(f.absoluteFilePath(), target)) {
            QVLOG_WARN("Failed_Failed to copy file.");
            continue;
        }
        if (!QFile::remove(f.absoluteFilePath())) QVLOG_WARN("Failed to delete .bak file.");
    }
}

QVariantList QVApplicationProfileController::scanExtensionFolder(const QString& folder, bool userFolder) {
    QVariantList out;
    for (const QFileInfo& f : regularFiles(folder, kPlistSuffix)) {
        const QString bundle = stemOf(f.fileName(), 2);
        const QVariantMap file = QVCommonFunc::readDictionary(f.absoluteFilePath());
        const QString given = file.value(str(kLaunchSection)).toMap().value(str(kAppPathKey)).toString();
        QString app;
        if (!given.isEmpty() && QFileInfo(given).isDir() &&
            m_env.bundleIdentifierAtPath(given).compare(bundle, Qt::CaseInsensitive) == 0)
            app = given;
        else
            app = m_env.applicationPathForBundle(bundle);
        if (app.isEmpty() || (userFolder && !QFileInfo::exists(app))) {
            // A user's settings file whose application is gone is of no more use.
            if (userFolder && !QFile::remove(f.absoluteFilePath()))
                QVLOG_WARN("autoAddExtApp_Failed to delete path.");
            continue;
        }
        out << QVariantMap{
            {str(kRecordBundle), bundle}, {str(kRecordApp), app}, {str(kRecordPlist), f.absoluteFilePath()}};
    }
    return out;
}

void QVApplicationProfileController::autoAddExtApp() {
    const QString computer = m_env.computerExtensionFolder();
    const QString user = m_env.userExtensionFolder();
    const bool hasComputer = !computer.isEmpty() && QFileInfo(computer).isDir();
    const bool hasUser = !user.isEmpty() && QFileInfo(user).isDir();
    if (!hasComputer && !hasUser) return;
    const int startCount = m_validCount;
    auto bundleOf = [](const QVariant& r) { return r.toMap().value(str(kRecordBundle)).toString(); };
    auto plistOf = [](const QVariant& r) { return r.toMap().value(str(kRecordPlist)).toString(); };

    QVariantList computerList = hasComputer ? scanExtensionFolder(computer, false) : QVariantList();
    QVariantList userList;
    if (hasUser) {
        arrangeUserPlists();
        userList = scanExtensionFolder(user, true);
    }
    QVariantList records;
    if (hasComputer && hasUser) {
        QVariantList kept;
        for (const QVariant& u : std::as_const(userList)) {
            if (!readable(plistOf(u))) continue;
            computerList.removeIf([&](const QVariant& c) {
                return bundleOf(c).compare(bundleOf(u), Qt::CaseInsensitive) == 0;
            });
            kept << u;
        }
        records = computerList + kept;
    } else {
        records = hasComputer ? computerList : userList;
    }

    // One record per bundle identifier: the higher file version, the earlier on a tie.
    for (qsizetype i = 0; i < records.size();) {
        if (!readable(plistOf(records.at(i)))) {
            records.removeAt(i);
            continue;
        }
        bool droppedEarlier = false;
        for (qsizetype j = i + 1; j < records.size();) {
            if (bundleOf(records.at(j)).compare(bundleOf(records.at(i)), Qt::CaseInsensitive) != 0) {
                ++j;
                continue;
            }
            if (fileVersionOf(plistOf(records.at(i))) < fileVersionOf(plistOf(records.at(j)))) {
                records.removeAt(i);
                droppedEarlier = true;
                break;
            }
            records.removeAt(j);
        }
        if (!droppedEarlier) ++i;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(records.begin(), records.end(), [&](const QVariant& a, const QVariant& b) {
        return collator.compare(bundleOf(a), bundleOf(b)) < 0;
    });

    QVariantList oldApps, newApps;
    departExtApps(records, &oldApps, &newApps);
    for (const QVariant& r : oldApps + newApps) {
        if (m_validCount - startCount >= kMaxAutoAddedExtApps) break;
        const QVariantMap record = r.toMap();
        const QString bundle = record.value(str(kRecordBundle)).toString();
        const QString plist = record.value(str(kRecordPlist)).toString();
        if (!addExternAppByID(bundle, record.value(str(kRecordApp)).toString(), plist, true))
            addExternAppByID(bundle, QString(), plist, true);
    }
}

void QVApplicationProfileController::departExtApps(const QVariantList& apps, QVariantList* oldApps,
                                                   QVariantList* newApps) const {
    for (const QVariant& r : apps) {
        const QString bundle = r.toMap().value(str(kRecordBundle)).toString();
        if (bundle.isEmpty()) continue;
        (getExtAppWithBundleID(bundle).isEmpty() ? newApps : oldApps)->append(r);
    }
}

void QVApplicationProfileController::setExtAppListData(const QVariantList& list) {
    m_list.clear();
    for (const QVariant& e : list)
        if (e.typeId() == QMetaType::QVariantMap) m_list.append(e);
    m_validCount = int(m_list.size());
}

QVariantMap QVApplicationProfileController::getExtAppWithBundleID(const QString& bundleId) const {
    for (const QVariant& e : m_list)
        if (e.toMap().value(str(extapp::kBundle)).toString() == bundleId) return e.toMap();
    return {};
}

QVariantMap QVApplicationProfileController::getExtAppWithApplicationID(int command) const {
    for (const QVariant& e : m_list)
        if (storedInteger(e.toMap().value(str(extapp::kCommand))) == command) return e.toMap();
    return {};
}

void QVApplicationProfileController::removeExtAppWithBundleID(const QString& bundleId) {
    for (qsizetype i = 0; i < m_list.size(); ++i)
        if (m_list.at(i).toMap().value(str(extapp::kBundle)).toString() == bundleId) {
            m_list.removeAt(i);
            if (i < m_validCount) --m_validCount;
            return;
        }
}

int QVApplicationProfileController::getExtAppValidCommandByBundleID(const QString& bundleId) const {
    if (bundleId.isNull()) return kNullBundleCommand;
    for (const FixedCommand& fixed : kFixedCommands)
        if (identifierOf(fixed) == bundleId) return fixed.command;
    if (const auto own = storedInteger(getExtAppWithBundleID(bundleId).value(str(extapp::kCommand))))
        return int(*own);
    return getNextExtAppCommand(m_index);
}

int QVApplicationProfileController::getNextExtAppCommand(int current) const {
    int candidate = current;
    for (int tried = 0; tried < kCandidateCount; ++tried) {
        candidate = candidate < kFirstFreeExtAppCommand - 1 || candidate > kLastFreeExtAppCommand - 1
                        ? kFirstFreeExtAppCommand
                        : candidate + 1;
        if (getExtAppWithApplicationID(candidate).isEmpty()) return candidate;
    }
    return kFirstFreeExtAppCommand;
}

void QVApplicationProfileController::setExtAppIndexData(int index) {
    if (index <= kFirstFreeExtAppCommand - 1 && m_index > kFirstFreeExtAppCommand - 1) return;
    m_index = index;
}

void QVApplicationProfileController::addExtAppToExtAppList(const QVariantMap& record) {
    const QString bundle = record.value(str(extapp::kBundle)).toString();
    const int command = getExtAppValidCommandByBundleID(bundle);
    removeExtAppWithBundleID(bundle);
    setExtAppIndexData(command);
    QVariantMap entry = record;
    entry.insert(str(extapp::kCommand), command);
    if (m_validCount <= m_list.size())
        m_list.insert(m_validCount, entry);
    else
        m_list.append(entry);
    ++m_validCount;
}

} // namespace qv::config
