// The support collector: fills one collection folder, made by the home application, with what a
// support technician needs. It has no window; its diagnostics go to the system log, and the only
// thing it writes on its standard output is its result code.
//
//   SupportBundler <folder> <mode> [NoDeviceTrace]
//
// Mode "1" is collection mode (the run with administrator rights): it starts the scanner-log reader
// DeviceTracePull when one is installed beside the collector (unless "NoDeviceTrace" is given), then
// copies the machine's file groups (the suite's machine-wide settings, crash reports, the system and
// package logs, the online-update files), the system log of the suite's programs over the last 14
// days as "Quvindra Zove.log" (every page decision the image server logged included), a listing of
// the online updater's folder, and writes the system information report and the memory report.
// Any other mode is listing mode (the run with the user's rights): it copies the user's file groups
// (the suite's logs, wizard and converter files, extensions, the device logs) and the converter
// folder's listing, then writes "Quvindra_LS_Permission_List.txt", the listings of the suite's
// settings files and work folders with the locked items among them. The user's files are read only
// by the user's run: the run with administrator rights never follows a path the user controls.
//
// The result (0, or a negative code: -50 no folder, -19 a folder argument that is not UTF-8, -34 no
// room for a copy, -124 no room at all on a network volume, -43 a copy that failed, -20 a report
// folder that is not writable, -33 no room for a report, 257 a system report section that failed,
// 20002 no process lister) is printed as decimal text without a line end and is the exit status. On
// any failure other than -124 the collection folder is removed.

#include "dazu/common/BundleIds.h"
#include "dazu/common/CLCollectLog.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/fs/Fs.h"
#include "qv/launch/Launch.h"
#include "qv/plist/Plist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QStringList>
#include <QSysInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

namespace {

namespace status = qv::dazu::CollectStatus;

constexpr int kBadArgument = -19;
constexpr int kReportNoRoom = -33;
constexpr int kCannotStart = -10014;
constexpr int kNoDirectory = -120;

constexpr char kZoveLogName[] = "Quvindra Zove.log";
constexpr char kListingName[] = "Quvindra_LS_Permission_List.txt";
constexpr char kNoDeviceTrace[] = "NoDeviceTrace";
// The log export covers the last 14 days.
constexpr int kLogDays = 14;

// The programs of the suite whose system-log lines the export keeps, the home application and the
// scan daemon first.
const QStringList& logProcesses() {
    static const QStringList names{"QuvindraDazuMain",
                                   "QvhResident",
                                   "QvhRegister",
                                   "QVHJpegCollectionEditor",
                                   "ArchiveBrowser",
                                   "QueltQvFirmwareUpdate",
                                   "MailSendLauncher",
                                   "DirSaveLauncher",
                                   "PrintSendLauncher",
                                   "Quvindra Viewer",
                                   "QueltQvWifiTool",
                                   "QCloudWatch",
                                   "QvhConverter",
                                   "QvhImgMonitor",
                                   "QvhImgProc",
                                   "QVDazuWizard",
                                   "QvhProfileReset",
                                   "QVImgConfirm",
                                   "QVImgConfirmForDazuMain",
                                   "QueltQvWirelessDoctor",
                                   "SupportTool",
                                   "QvhDBRepairTool",
                                   "RKXUpdater",
                                   "RKXSetting",
                                   "RKXUninstaller",
                                   "RKXNotificationHistory",
                                   "RKXMonitor",
                                   "RKXDownloadCount",
                                   "RKXInstaller",
                                   "PresetSeeder",
                                   "QvhAutoLaunch",
                                   "QvhOcrArabic",
                                   "QuvindraWebSDKService",
                                   "ScanToQVDazu",
                                   "QBOBridge",
                                   "ActionPicker",
                                   "HandOffTeams",
                                   "HandOffSlack",
                                   "HandOffApp",
                                   "HandOffOneNote",
                                   "HandOffSharePointOnline",
                                   "HandOffNotion",
                                   "PartnerBridge",
                                   "QVFirmUpForWizard",
                                   "WordBridge",
                                   "ExcelBridge",
                                   "PowerPointBridge"};
    return names;
}

// The file-system kind of the collection folder's parent (CollectPathType), read once at start.
int g_saveFolderType = qv::dazu::CollectPathType::other;

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString selfDir() {
    return QCoreApplication::applicationDirPath();
}

// The system's journal reader; a build for tests may name a scripted one in the environment.
QString journalReader() {
#ifdef QV_TOOLS_FROM_ENVIRONMENT
    if (const QByteArray path = qgetenv("QV_JOURNALCTL"); !path.isEmpty())
        return QString::fromLocal8Bit(path);
#endif
    return QStringLiteral("/usr/bin/journalctl");
}

// A system tool by its usual path; a build for tests may name a scripted one in the environment
// (QV_TOOL_<name>; an empty value plays a tool that is not installed).
QString systemTool(const char* path) {
#ifdef QV_TOOLS_FROM_ENVIRONMENT
    QByteArray key = "QV_TOOL_" + QFileInfo(QString::fromLatin1(path)).fileName().toLatin1();
    key.replace('-', '_');
    if (qEnvironmentVariableIsSet(key.constData())) return qEnvironmentVariable(key.constData());
#endif
    return QString::fromLatin1(path);
}

QString listTool() {
    return systemTool("/bin/ls");
}

// Removes the folder with everything in it, up to ten tries 20 ms apart; 0 whether or not it went.
int RemoveFolder(const QString& path) {
    if (path.isEmpty()) return status::paramErr;
    if (!QFileInfo(path).isDir()) return kNoDirectory;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!qv::fs::removeTree(native(path))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// Writes the text as UTF-8 into `path`, whose folder must exist and be writable.
int WriteInfoToFile(const QString& text, const QString& path) {
    if (path.isEmpty()) return status::paramErr;
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) return status::toolNotFound;
    if (::access(native(folder).c_str(), W_OK) != 0) return status::writErr;
    const QByteArray data = text.toUtf8();
    const auto volume = qv::fs::volumeInfo(native(folder));
    if (volume && volume->freeBytes < uint64_t(data.size())) return kReportNoRoom;
    if (const qv::fs::Error e =
            qv::fs::writeFile(native(path), std::string_view(data.constData(), data.size())))
        return -e.code;
    return 0;
}

// Whether the item's immutable flag is set (links are not followed).
bool isLocked(const QString& path) {
    const int fd = ::open(native(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & FS_IMMUTABLE_FL) != 0;
}

// Appends what /bin/ls prints for the arguments; its exit status when not 0. (This ls has no
// option for access lists: a "+" after the mode marks an item that has one.)
int GetFileList(const QStringList& arguments, QString* text) {
    if (!QFileInfo::exists(listTool())) {
        *text += QStringLiteral("Shell doesn't exist.\n\n");
        return 0;
    }
    QProcess ls;
    ls.start(listTool(), arguments);
    if (!ls.waitForStarted()) return kCannotStart;
    ls.waitForFinished(-1);
    if (ls.exitStatus() != QProcess::NormalExit) return kCannotStart;
    if (ls.exitCode() != 0) return ls.exitCode();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString out = utf8(ls.readAllStandardOutput());
    if (utf8.hasError()) return status::pipeNotReadable;
    *text += out + u'\n';
    return 0;
}

// The group folder below the collection folder, made when missing; the collection folder itself when
// it cannot be made.
QString groupFolder(const QString& collection, const QStringList& levels) {
    QString folder = collection;
    for (const QString& level : levels) {
        const QString next = folder + u'/' + level;
        if (!QFileInfo(next).isDir() && qv::fs::makeDir(native(next), 0775)) return collection;
        ::chmod(native(next).c_str(), 0775);
        folder = next;
    }
    return folder;
}

// Copies one item into `target` under its own name, replacing a file of that name.
int CopyOneFile(const QString& source, const QString& target) {
    std::signal(SIGPIPE, SIG_IGN);
    if (source.isEmpty() || target.isEmpty() || !QFileInfo::exists(source)) return status::paramErr;
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir()) {
        if (::access(native(existing.absolutePath()).c_str(), W_OK) != 0) return status::writErr;
        if (qv::fs::removeFile(native(target))) return status::writErr;
    }
    const auto volume = qv::fs::volumeInfo(native(QFileInfo(target).absolutePath()));
    const qint64 size = QFileInfo(source).size();
    if (volume && volume->freeBytes < uint64_t(std::max<qint64>(size, 0))) {
        const bool network = g_saveFolderType >= qv::dazu::CollectPathType::afp &&
                             g_saveFolderType <= qv::dazu::CollectPathType::webdav;
        return network && volume->freeBytes == 0 ? status::volGoneErr : status::dskFulErr;
    }
    if (qv::fs::copyTree(native(source), native(target)) || !QFileInfo::exists(target))
        return status::toolNotFound;
    ::chmod(native(target).c_str(), 0775);
    return 0;
}

// Copies the items (those that exist) into the group folder `levels` of the collection folder.
int copyGroup(const QString& collection, const QStringList& levels, const QStringList& items) {
    bool writable = false;
    if (const int rc = qv::dazu::CheckDestPath(collection, &writable); rc != 0) return rc;
    if (!writable) ::chmod(native(collection).c_str(), 0775);
    const QString folder = groupFolder(collection, levels);
    for (const QString& item : items) {
        if (item.endsWith(QLatin1String(".DS_Store")) || !QFileInfo::exists(item)) continue;
        if (const int rc = CopyOneFile(item, folder + u'/' + QFileInfo(item).fileName()); rc != 0) return rc;
    }
    return 0;
}

// The log level in force for the suite (the settings' "LogLevel"; 0 when they are missing).
int suiteLogLevel() {
    const std::string path = qv::paths::joinPath(qv::paths::suiteSupportDir(), "QVLog.plist");
    const auto settings = qv::plist::readFile(path);
    if (!settings) {
        QVLOG_NOTICE("%s isn't exist.", path.c_str());
        return 0;
    }
    const qv::plist::Value* level = settings->find("LogLevel");
    const auto value = level ? level->asInteger() : std::nullopt;
    return value ? int(*value) : 0;
}

// The system log of the suite's programs over the last 14 days into "Quvindra Zove.log": debug
// lines too at level 5, information lines at level 4, otherwise notices and above. The reader's exit
// status is not looked at: an empty journal gives an empty file.
int collectLogsWithTerminal(const QString& collection) {
    const QString logPath = collection + u'/' + QLatin1String(kZoveLogName);
    if (QFile file(logPath); !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return status::writErr;
    const int level = suiteLogLevel();
    const QString since =
        QDateTime::currentDateTime().addSecs(-qint64(kLogDays) * 24 * 3600).toString("yyyy-MM-dd hh:mm:ss");
    QStringList arguments{QStringLiteral("--no-pager"), QStringLiteral("--output=short-iso"),
                          QStringLiteral("--since=") + since,
                          QStringLiteral("--priority=") + (level >= 5   ? "debug"
                                                           : level == 4 ? "info"
                                                                        : "notice")};
    for (const QString& name : logProcesses())
        arguments << QStringLiteral("SYSLOG_IDENTIFIER=") + name;
    QVLOG_NOTICE("strFinalSaveDir : %s", qPrintable(collection));
    QVLOG_NOTICE("strLogPath : %s", qPrintable(logPath));
    QProcess reader;
    reader.setStandardOutputFile(logPath, QIODevice::Truncate);
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.start(journalReader(), arguments);
    if (!reader.waitForStarted()) {
        QVLOG_WARN("the system log cannot be read: %s", qPrintable(reader.errorString()));
        return 0;
    }
    reader.waitForFinished(-1);
    return 0;
}

// Whether this run was given administrator rights for a user of the desktop (through polkit): it
// then reads no file of that user and starts nothing in the user's session.
bool startedForTheUser() {
    return ::geteuid() == 0 && qEnvironmentVariableIsSet("PKEXEC_UID");
}

// The reader stops the scan daemon while it reads the scanner and starts it again when it is done;
// a daemon that is not back is started here. Only in the user's own session: a run with
// administrator rights leaves it to the home application, which watches the daemon.
void relaunchResident() {
    auto& registry = qv::launch::Registry::shared();
    QString error;
    if (!registry.loadFromEnvironment(&error)) QVLOG_WARN("%s", qPrintable(error));
    const QString id = QLatin1String(qv::dazu::QVHRESIDENT_BUNDLEID);
    qv::launch::Program daemon = registry.program(id).value_or(qv::launch::Program{
        id, QDir::cleanPath(selfDir() + QStringLiteral("/../../bin/QvhResident")), {}, {}});
    daemon.registerName.clear(); // this program is on no bus: a live process of the daemon counts
    if (qv::launch::runningPid(daemon) > 0) return;
    if (startedForTheUser()) {
        QVLOG_NOTICE("the scan daemon is not running; the home application starts it in the user's session");
        return;
    }
    if (!qv::launch::launch(daemon, {}, &error)) {
        QVLOG_WARN("the scan daemon cannot be started again: %s", qPrintable(error));
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
}

// Starts the scanner-log reader for the folder and waits for it, when it is installed.
void LaunchDeviceTracePull(const QString& collection) {
    const QString tool = selfDir() + QStringLiteral("/DeviceTracePull");
    if (!QFileInfo(tool).isExecutable()) {
        QVLOG_NOTICE("DeviceTracePull is not exsited. [path] :\n%s", qPrintable(tool));
        return;
    }
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reader.setStandardOutputFile(QProcess::nullDevice());
    reader.start(tool, {QStringLiteral("-p"), collection + u'/'});
    if (reader.waitForStarted()) reader.waitForFinished(-1);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    relaunchResident();
}

// --- File groups -----------------------------------------------------------------------------

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

// "~/Library/Application Support/<relative>": below the user's application-support folder.
QString userSupport(const QString& relative) {
    return fromStd(qv::paths::applicationSupportDir()) + u'/' + relative;
}

// "/Library/Application Support/<relative>": the first machine data folder that holds it (the
// first data folder when none does).
QString machineSupport(const QString& relative) {
    const std::vector<std::string> dirs = qv::paths::dataDirs();
    for (const std::string& dir : dirs)
        if (const QString path = fromStd(dir) + u'/' + relative; QFileInfo::exists(path)) return path;
    return dirs.empty() ? QString() : fromStd(dirs.front()) + u'/' + relative;
}

// "/Library/Preferences/<relative>": the first machine settings folder that holds it.
QString machinePreferences(const QString& relative) {
    const std::vector<std::string> dirs = qv::paths::configDirs();
    for (const std::string& dir : dirs) {
        const QString path = fromStd(dir) + u'/' + QLatin1String(qv::kMakerFolderName) + u'/' + relative;
        if (QFileInfo::exists(path)) return path;
    }
    return dirs.empty()
               ? QString()
               : fromStd(dirs.front()) + u'/' + QLatin1String(qv::kMakerFolderName) + u'/' + relative;
}

// "~/Library/Logs": the folder holding the suite's log folder.
QString userLogsRoot() {
    return QFileInfo(fromStd(qv::paths::logsDir())).absolutePath();
}

// Every path below `folder`, at any depth, whose relative path begins with `prefix` and ends with
// `suffix` (either may be empty) and is not a ".DS_Store" file; false when the folder cannot be read.
bool addFilePathsToArray(const QString& folder, const QString& prefix, const QString& suffix,
                         Qt::CaseSensitivity prefixCase, QStringList* list, bool filesOnly = false) {
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable()) return false;
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (filesOnly && it.fileInfo().isDir()) continue;
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative.endsWith(QLatin1String(".DS_Store"))) continue;
        if (!prefix.isEmpty() && !relative.startsWith(prefix, prefixCase)) continue;
        if (!suffix.isEmpty() && !relative.endsWith(suffix)) continue;
        found << path;
    }
    found.sort();
    *list += found;
    return true;
}

// The folder's immediate entries (".DS_Store" files left out), in name order.
bool addCollectFilePathsToArray(const QString& folder, QStringList* list) {
    if (!QFileInfo(folder).isDir()) return false;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (!entry.fileName().endsWith(QLatin1String(".DS_Store"))) *list << entry.filePath();
    return true;
}

// The folder's items, descending only when `recursive`, hidden ones only when `hidden`; folders
// themselves only when `folders`. -43 when it does not exist, -50 when it is not a folder.
int ListFiles(const QString& folder, QStringList* list, bool folders, bool recursive, bool hidden) {
    const QFileInfo info(folder);
    if (!info.exists()) return status::toolNotFound;
    if (!info.isDir() || !list) return status::paramErr;
    QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    if (hidden) filters |= QDir::Hidden;
    QDirIterator it(folder, filters,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    QStringList found;
    while (it.hasNext()) {
        const QString path = it.next();
        if (folders || !it.fileInfo().isDir()) found << path;
    }
    found.sort();
    *list += found;
    return 0;
}

// The names a crash report of one of the suite's programs begins with.
const QStringList& crashReportNames() {
    static const QStringList names{"Quvindra",
                                   "OCRControllerProcess",
                                   "ActionPickerClassic",
                                   "OCRClientProcess",
                                   "SearchablePDFConverter",
                                   "Scan2",
                                   "ScanTo",
                                   "Scan to",
                                   "QVCheckScanMessage",
                                   "QVDeviceMessage",
                                   "QueltQvWifi",
                                   "DeviceTracePull",
                                   "QvhResident",
                                   "QuvindraDazuMain",
                                   "QvhRegister",
                                   "QVHJpegCollectionEditor",
                                   "ArchiveBrowser",
                                   "QueltQvFirmwareUpdate",
                                   "QueltQvWirelessDoctor",
                                   "MailSendLauncher",
                                   "DirSaveLauncher",
                                   "PrintSendLauncher",
                                   "Quvindra Viewer",
                                   "SupportTool",
                                   "QueltQvWifiTool",
                                   "QCloudWatch",
                                   "QvhConverter",
                                   "QvhDBRepairTool",
                                   "QvhImgMonitor",
                                   "QvhImgProc",
                                   "QVDazuWizard",
                                   "QvhProfileReset",
                                   "QVImgConfirm",
                                   "QVImgConfirmForDazuMain",
                                   "RKXUpdater",
                                   "RKXSetting",
                                   "RKXUninstaller",
                                   "RKXNotificationHistory",
                                   "RKXMonitor",
                                   "RKXDownloadCount",
                                   "RKXInstaller",
                                   "QvhAutoLaunch",
                                   "QvhOcrArabic",
                                   "QuvindraWebSDKService",
                                   "ScanToQVDazu",
                                   "QBOBridge",
                                   "ActionPicker",
                                   "HandOffTeams",
                                   "HandOffSlack",
                                   "HandOffApp",
                                   "HandOffOneNote",
                                   "HandOffSharePointOnline",
                                   "HandOffNotion",
                                   "PartnerBridge",
                                   "QVFirmUpForWizard",
                                   "WordBridge",
                                   "ExcelBridge",
                                   "PowerPointBridge"};
    return names;
}

// The system's crash-report folder (written by the crash reporter, one file per crash, named from
// the program's path with "_" for "/": "_usr_bin_QvhResident.1000.crash").
QString crashReportFolder() {
    return systemTool("/var/crash");
}

// The crash reports of the suite's programs: every file at any depth whose name, the program's
// folder left out, begins with a name of the list, ignoring case; links resolved.
std::optional<QStringList> crashReports() {
    const QString folder = crashReportFolder();
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    QStringList reports;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString relative = QDir(folder).relativeFilePath(path);
        if (relative.startsWith(u'_'))
            relative = relative.mid(relative.left(relative.indexOf(u'.')).lastIndexOf(u'_') + 1);
        for (const QString& name : crashReportNames())
            if (relative.startsWith(name, Qt::CaseInsensitive)) {
                reports << QFileInfo(path).canonicalFilePath();
                break;
            }
    }
    reports.sort();
    return reports;
}

// The newest device log: the "DeviceLog_*.log" whose name sorts last in plain character order.
QStringList newestDeviceLog(const QString& logs) {
    QStringList names = QDir(logs).entryList({QStringLiteral("DeviceLog_*.log")}, QDir::Files | QDir::Hidden);
    if (names.isEmpty()) {
        QVLOG_NOTICE("get DeviceLog_XXXX(Max).log failed.");
        return {};
    }
    std::sort(names.begin(), names.end());
    return {logs + u'/' + names.last()};
}

enum class Domain {
    machine, // machine-wide files: read by the run with administrator rights
    user,    // the user's own files: read by the user's run
};

struct Group {
    int number;
    Domain domain;
    QStringList folder; // the group folder's levels; none: the collection folder
    std::function<std::optional<QStringList>()> items; // none: the group is skipped (it logged why)
};

std::optional<QStringList> existing(const QStringList& items) {
    return items;
}

const std::vector<Group>& fileGroups() {
    const QString suiteName = QLatin1String(qv::kSuiteFolderName);
    static const std::vector<Group> groups{
        {1,
         Domain::machine,
         {"Quvindra Zove Custom"},
         []() -> std::optional<QStringList> {
             const QString folder = machineSupport(QStringLiteral("Quelt/Quvindra/Zove/Customize"));
             if (!QFileInfo(folder).isDir()) {
                 QVLOG_NOTICE("canCollectUserInfo, strInfoGatherPath = %s, file is not exists.",
                              qPrintable(folder));
                 return std::nullopt;
             }
             QStringList files, items;
             ListFiles(folder, &files, false, true, false);
             const QString firm = folder + QStringLiteral("/FirmData"),
                           seeder = folder + QStringLiteral("/PresetSeeder");
             for (const QString& f : files)
                 if (!f.startsWith(firm) && !f.startsWith(seeder)) items << f;
             items << seeder;
             return items;
         }},
        {2,
         Domain::machine,
         {},
         [] {
             return existing(
                 {fromStd(qv::paths::resourceDir("QuvindraDazuMain")) + QStringLiteral("/version.plist")});
         }},
        {3,
         Domain::machine,
         {"Quvindra Install"},
         [] {
             return existing(
                 {machineSupport(QStringLiteral("Quelt/Quvindra/Manager/") + QLatin1String(qv::kSuitePrefix) +
                                 QStringLiteral(".QuvindraVL.plist")),
                  machineSupport(QStringLiteral("Quelt/Quvindra/Zove/") + QLatin1String(qv::kSuitePrefix) +
                                 QStringLiteral(".quvindra.DazuVL.plist"))});
         }},
        {4, Domain::machine, {"CrashReporter", "SystemCrashReports"}, [] { return crashReports(); }},
        {6, Domain::machine, {}, [] { return existing({systemTool("/var/log/syslog")}); }},
        {7,
         Domain::user,
         {"Launch Services Plist"},
         []() -> std::optional<QStringList> {
             // The user's choices of default applications.
             QStringList items;
             const QString config = fromStd(qv::paths::configHome());
             for (const QFileInfo& entry :
                  QDir(config).entryInfoList({QStringLiteral("*mimeapps.list")}, QDir::Files))
                 items << entry.filePath();
             return items;
         }},
        {8,
         Domain::user,
         {"Launch Services Plist"},
         [] {
             return existing(
                 {fromStd(qv::paths::dataHome()) + QStringLiteral("/applications/mimeapps.list")});
         }},
        {9,
         Domain::machine,
         {},
         [] {
             return existing(
                 {fromStd(qv::paths::resourceDir("QuvindraDazuMain")) + QStringLiteral("/Info.plist")});
         }},
        {10,
         Domain::user,
         {"SearchablePDFConverter Files"},
         [] {
             const QString folder = userSupport(QStringLiteral("Quelt/Quvindra/SearchablePDFConverter"));
             QStringList items{folder + QStringLiteral("/log.txt"),
                               fromStd(qv::paths::configHome()) + QStringLiteral("/systemd/user/") +
                                   QLatin1String(qv::kSuitePrefix) +
                                   QStringLiteral(".Quvindra.SearchablePDFConverter.service")};
             addFilePathsToArray(folder + QStringLiteral("/resume"), QStringLiteral("list.dat"), {},
                                 Qt::CaseSensitive, &items);
             addFilePathsToArray(folder + QStringLiteral("/resume"), QStringLiteral("list_latest.dat"), {},
                                 Qt::CaseSensitive, &items);
             return existing(items);
         }},
        {11,
         Domain::machine,
         {"Quvindra Software"},
         [] {
             QStringList items;
             addCollectFilePathsToArray(machineSupport(QStringLiteral("Quelt/Quvindra/Software")), &items);
             items << fromStd(qv::paths::resourceDir("QueltQvWifiTool")) +
                          QStringLiteral("/QueltQvWifiTool.plist");
             return existing(items);
         }},
        {12,
         Domain::user,
         {"Quvindra Software", "Zove"},
         [suiteName] {
             return existing({userSupport(QStringLiteral(
                                  "Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvConnectionWizard.plist")),
                              userSupport(QStringLiteral("Quelt/") + suiteName +
                                          QStringLiteral("/ResidentNotices/WizardStatus.plist"))});
         }},
        {13,
         Domain::machine,
         {"Quvindra Extension1"},
         [] {
             QStringList items;
             addCollectFilePathsToArray(
                 machineSupport(QStringLiteral("Quelt/Quvindra/Quvindra Manager/Extension")), &items);
             return existing(items);
         }},
        {14,
         Domain::user,
         {"Quvindra Extension2"},
         [] {
             QStringList items;
             addCollectFilePathsToArray(
                 userSupport(QStringLiteral("Quelt/Quvindra/Quvindra Manager/Extension")), &items);
             return existing(items);
         }},
        {15,
         Domain::user,
         {"Quvindra Logs"},
         [] {
             const QString logs = fromStd(qv::paths::logsDir());
             QStringList items;
             for (const char* name : {"QueltQvWifiTool.log.bak", "QueltQvWifiTool.log",
                                      "QueltQvDazuWifiTool.log.bak", "QueltQvDazuWifiTool.log",
                                      "QvSvcPCWIFIFrmwk.log", "QVNetworkComFrwk.log", "DataConversion.txt"})
                 items << logs + u'/' + QLatin1String(name);
             items += newestDeviceLog(logs);
             for (const char* name :
                  {"QueltQvWifiToolNetIF.log", "QueltQvWifiToolNetIF.log.bak", "QueltQvDazuWifiToolNetIF.log",
                   "QueltQvDazuWifiToolNetIF.log.bak", "LogImage", "ManagerConversion.txt"})
                 items << logs + u'/' + QLatin1String(name);
             return existing(items);
         }},
        {16,
         Domain::user,
         {"Quvindra Logs"},
         []() -> std::optional<QStringList> {
             const QString logs = fromStd(qv::paths::logsDir());
             if (!QFileInfo(logs).isDir()) {
                 QVLOG_NOTICE("get QvhConvertXXXX.log failed.");
                 return std::nullopt;
             }
             QStringList items;
             for (const QString& name :
                  QDir(logs).entryList({QStringLiteral("QvhConvert*.log")}, QDir::AllEntries, QDir::Name))
                 items << logs + u'/' + name;
             return items;
         }},
        {17,
         Domain::user,
         {"Quvindra Config Files", "Manager"},
         [] {
             return existing(
                 {userSupport(QStringLiteral("Quelt/Quvindra/Quvindra Manager/Wizard/QueltQvWizard.plist"))});
         }},
        {18,
         Domain::user,
         {"Quvindra Config Files", "Zove"},
         [] {
             return existing(
                 {userSupport(QStringLiteral("Quelt/Quvindra/Quvindra Zove/Wizard/QueltQvWizard.plist"))});
         }},
        {19,
         Domain::user,
         {"Quvindra Software", "Manager"},
         [] {
             return existing({userSupport(
                 QStringLiteral("Quelt/Quvindra/Quvindra Manager/Wizard/QueltQvConnectionWizard.plist"))});
         }},
        // The machine's online-update users and the user's usage files: each read by its own run.
        {20,
         Domain::machine,
         {"Quvindra Update"},
         [] {
             QStringList items;
             const QString users = machineSupport(QStringLiteral("Quelt/Quvindra/OnlineUpdate/Users"));
             if (QFileInfo(users).isDir()) {
                 for (const QFileInfo& entry :
                      QDir(users).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                     items << entry.filePath();
             } else {
                 QVLOG_NOTICE("canCollectUserInfo, strInfoGatherPath = %s%s", qPrintable(users), "");
             }
             return existing(items);
         }},
        {20,
         Domain::user,
         {"Quvindra Update"},
         [] {
             const QString info = userSupport(QStringLiteral("Quelt/Quvindra/Info"));
             QStringList items{info + QStringLiteral("/InfoID.plist")};
             QStringList csv;
             addFilePathsToArray(info, {}, {}, Qt::CaseSensitive, &csv, true);
             for (const QString& path : csv)
                 if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
                     items << path;
             return existing(items);
         }},
        {22,
         Domain::user,
         {"Quvindra Logs", "Manager"},
         [] { return existing({fromStd(qv::paths::logsDir()) + QStringLiteral("/DeviceLog.log")}); }},
        {23,
         Domain::user,
         {"Quvindra Logs", "Zove"},
         [] { return existing({userLogsRoot() + QStringLiteral("/FirmwareUpdate/DeviceLog.log")}); }},
        {24, Domain::machine, {"Quvindra Logs"}, [] { return existing({systemTool("/var/log/dpkg.log")}); }},
        {25,
         Domain::machine,
         {"Quvindra Online Update"},
         []() -> std::optional<QStringList> {
             QStringList items;
             if (const int rc = ListFiles(machinePreferences(QStringLiteral("Quvindra Online Update")),
                                          &items, false, true, true);
                 rc != 0) {
                 QVLOG_NOTICE("Func: copyFilesWithType, copy files from Quvindra Online Update, ListFiles "
                              "returns error: %d",
                              rc);
                 return std::nullopt;
             }
             return items;
         }},
        {26,
         Domain::machine,
         {"DownloadCount"},
         []() -> std::optional<QStringList> {
             QStringList items;
             if (const int rc = ListFiles(machinePreferences(QStringLiteral("DownloadCount")), &items, false,
                                          true, true);
                 rc != 0) {
                 QVLOG_NOTICE(
                     "Func: copyFilesWithType, copy files from DownloadCount, ListFiles returns error: %d",
                     rc);
                 return std::nullopt;
             }
             return items;
         }},
    };
    return groups;
}

// Copies the file groups of one domain, in increasing group order; the first failing copy ends it.
int copyFileGroups(const QString& collection, Domain domain, int below = 100, int from = 0) {
    for (const Group& group : fileGroups()) {
        if (group.domain != domain || group.number < from || group.number >= below) continue;
        const std::optional<QStringList> items = group.items();
        if (!items) continue;
        QVLOG_DEBUG("group %d: %lld items", group.number, qlonglong(items->size()));
        if (const int rc = copyGroup(collection, group.folder, *items); rc != 0) return rc;
    }
    return 0;
}

// The online updater's folder listed recursively into "QuvindraOnlineUpdateToolsInfo.txt"; an empty
// file when the updater is not installed. Its result is not looked at.
int LSToFile(const QString& collection) {
    const QString folder = fromStd(qv::paths::shareDir()) + QStringLiteral("/Quvindra Online Update");
    const QString output = collection + QStringLiteral("/QuvindraOnlineUpdateToolsInfo.txt");
    if (!QFileInfo(folder).isDir()) {
        QVLOG_NOTICE("%s, Invalidated path: %s", "LSToFile", qPrintable(folder));
        QVLOG_NOTICE("%s, Empty file is output: %s", "LSToFile", qPrintable(output));
        return WriteInfoToFile(QString(), output);
    }
    QProcess ls;
    ls.setWorkingDirectory(folder);
    ls.setStandardOutputFile(output, QIODevice::Truncate);
    ls.start(listTool(), {QStringLiteral("-Rl"), QStringLiteral("--"), folder});
    if (!ls.waitForStarted()) {
        QVLOG_WARN("%s, Failed with error: %s", "LSToFile", qPrintable(ls.errorString()));
        return status::paramErr;
    }
    ls.waitForFinished(-1);
    if (ls.exitStatus() != QProcess::NormalExit || ls.exitCode() != 0) {
        QVLOG_WARN("%s, Failed with status: %d", "LSToFile", ls.exitCode());
        QVLOG_WARN("%s, Failed with error: %s", "LSToFile", ls.readAllStandardError().constData());
    }
    return 0;
}

// --- Reports -------------------------------------------------------------------------------------

constexpr int kSectionFailed = 257;
constexpr int kNoProcessLister = 20002;

// Keeps the well-formed pieces of the bytes (tab, line feed, carriage return, printable ASCII and
// complete UTF-8 sequences without surrogates or overlong forms) and drops every other byte.
QByteArray UTF8DataCreate(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    const auto* b = reinterpret_cast<const unsigned char*>(in.constData());
    const qsizetype n = in.size();
    auto cont = [&](qsizetype i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < n && b[i] >= lo && b[i] <= hi;
    };
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        qsizetype len = 0;
        if (c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E))
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF && cont(i + 1))
            len = 2;
        else if (c == 0xE0 && cont(i + 1, 0xA0) && cont(i + 2))
            len = 3;
        else if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && cont(i + 1) && cont(i + 2))
            len = 3;
        else if (c == 0xED && cont(i + 1, 0x80, 0x9F) && cont(i + 2))
            len = 3;
        else if (c == 0xF0 && cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3))
            len = 4;
        else if (c >= 0xF1 && c <= 0xF3 && cont(i + 1) && cont(i + 2) && cont(i + 3))
            len = 4;
        if (len == 0) {
            ++i;
            continue;
        }
        out.append(in.constData() + i, len);
        i += len;
    }
    return out;
}

// What a system tool printed: its standard output as text; 20002 when the tool is not installed,
// 257 when it ends with a status other than 0, -108 when its output is not text.
struct ToolOutput {
    int result = 0;
    QString text;
    QString errors;
};

ToolOutput runTool(const char* path, const QStringList& arguments) {
    const QString tool = systemTool(path);
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable()) return {kNoProcessLister, {}, {}};
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForStarted()) return {kCannotStart, {}, {}};
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    const QString errors = QString::fromUtf8(UTF8DataCreate(p.readAllStandardError())).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {kSectionFailed, {}, errors};
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(out);
    if (utf8.hasError()) return {status::pipeNotReadable, {}, errors};
    return {0, text, errors};
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The "key: value" or "key=value" lines of a text.
QString valueOf(const QString& text, const QString& key, QChar separator) {
    for (const QString& line : text.split(u'\n')) {
        const qsizetype at = line.indexOf(separator);
        if (at > 0 && line.left(at).trimmed() == key) {
            QString value = line.mid(at + 1).trimmed();
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// The device and file system the root folder is mounted from.
QString bootVolume() {
    for (const QString& line : readText(QStringLiteral("/proc/self/mountinfo")).split(u'\n')) {
        const QStringList f = line.split(u' ');
        const qsizetype dash = f.indexOf(QStringLiteral("-"));
        if (f.size() > 4 && f[4] == QLatin1String("/") && dash > 0 && dash + 2 < f.size()) return f[dash + 2];
    }
    return {};
}

// A section from a text-printing tool; a tool that is not installed, or that ends in error (many of
// them need hardware or rights a machine may not give), writes that into its section instead.
QString textSection(const char* heading, const char* path, const QStringList& arguments) {
    const ToolOutput out = runTool(path, arguments);
    QString body = out.text.trimmed();
    if (out.result == kNoProcessLister)
        body = QStringLiteral("Shell doesn't exist.");
    else if (out.result != 0)
        body = QStringLiteral("%1 ended with an error: %2")
                   .arg(QFileInfo(QString::fromLatin1(path)).fileName(), out.errors);
    return QStringLiteral("<%1>\n%2\n\n").arg(QLatin1String(heading), body);
}

// The fonts the OCR text layer and the page views are set in.
const QStringList& ocrFonts() {
    static const QStringList names{"Noto Sans CJK JP", "Noto Serif CJK JP", "IPAexMincho", "DejaVu Sans",
                                   "DejaVu Serif"};
    return names;
}

// Quvindra_SystemInfoList.txt: time, software, language, user, disks, hardware, USB, applications,
// OCR fonts, network, Wi-Fi and firewall sections; the first section that fails ends it with 257.
int CollectSystemInfo2Dir(const QString& collection) {
    QString report;
    const QDateTime now = QDateTime::currentDateTime();
    report += QString::asprintf("<System time>\nDATE:%d.%.2d.%.2d\nTIME:%.2d:%.2d:%.2d\n\n",
                                now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                now.time().minute(), now.time().second());

    const QString release = readText(systemTool("/etc/os-release"));
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    if (const passwd* account = ::getpwuid(::getuid()); user.isEmpty() && account)
        user = QString::fromLocal8Bit(account->pw_name);
    const QString arch = QSysInfo::currentCpuArchitecture();
    report +=
        QStringLiteral("<Software>\nSystem version:%1\nKernel version:%2\nBoot volume:%3\nBoot mode:%4\n"
                       "Computer name:%5\nUser name:%6\n64 bit:%7\n\n")
            .arg(valueOf(release, QStringLiteral("PRETTY_NAME"), u'='), QSysInfo::kernelVersion(),
                 bootVolume(),
                 QFileInfo::exists(QStringLiteral("/sys/firmware/efi")) ? QStringLiteral("UEFI")
                                                                        : QStringLiteral("BIOS"),
                 QSysInfo::machineHostName(), user,
                 arch.contains(QLatin1String("64")) ? QStringLiteral("Yes") : QStringLiteral("No"));

    QString language = qEnvironmentVariable("LANGUAGE").section(u':', 0, 0);
    if (language.isEmpty()) language = QLocale::system().uiLanguages().value(0);
    if (language.isEmpty()) return kSectionFailed;
    report += QStringLiteral("<Language>\nSystem language:%1\n\n").arg(language);

    const ToolOutput groups = runTool("/usr/bin/groups", {});
    if (groups.result == kNoProcessLister)
        report += QStringLiteral("<User Info>\nShell doexn't exist.\n\n");
    else if (groups.result != 0)
        return kSectionFailed;
    else
        report +=
            QStringLiteral("<User Info>\nUser name:%1\nUser group:%2\n\n").arg(user, groups.text.trimmed());

    // Disks: each disk with its size, whether it hangs on a hot-plug bus and whether its medium comes
    // out, then each of its partitions with its file system, size and free room.
    const ToolOutput disks =
        runTool("/usr/bin/lsblk", {QStringLiteral("--json"), QStringLiteral("--bytes"), QStringLiteral("-o"),
                                   QStringLiteral("NAME,TYPE,SIZE,HOTPLUG,RM,TRAN,FSTYPE,FSAVAIL,MODEL")});
    report += QStringLiteral("<Disk Info>\n");
    if (disks.result == kNoProcessLister) {
        report += QStringLiteral("Shell doesn't exist.\nStop DiskInfo Collection.\n\n");
    } else if (disks.result != 0) {
        report += QStringLiteral("lsblk ended with an error: %1\n\n").arg(disks.errors);
    } else {
        const QJsonArray devices =
            QJsonDocument::fromJson(disks.text.toUtf8()).object().value("blockdevices").toArray();
        auto text = [](const QJsonValue& v) {
            return v.isBool()     ? (v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"))
                   : v.isDouble() ? QString::number(qint64(v.toDouble()))
                                  : v.toString();
        };
        std::function<void(const QJsonArray&)> volumes = [&](const QJsonArray& children) {
            for (const QJsonValue& c : children) {
                const QJsonObject v = c.toObject();
                if (!v.value("fstype").toString().isEmpty())
                    report += QStringLiteral("    Volumn name:%1\n    File system:%2\n    Volumn size:%3\n   "
                                             " Volumn free size:%4\n\n")
                                  .arg(text(v.value("name")), text(v.value("fstype")), text(v.value("size")),
                                       text(v.value("fsavail")));
                volumes(v.value("children").toArray());
            }
        };
        for (const QJsonValue& d : devices) {
            const QJsonObject disk = d.toObject();
            if (disk.value("type").toString() != QLatin1String("disk")) continue;
            if (const QString bus = text(disk.value("tran")); !bus.isEmpty())
                report += QStringLiteral("Bus:%1\n").arg(bus);
            report += QStringLiteral(
                          "  Hard disk name:%1\n  Hard disk size:%2\n  Detachable:%3\n  Removable:%4\n\n")
                          .arg(text(disk.value("model")).isEmpty() ? text(disk.value("name"))
                                                                   : text(disk.value("model")),
                               text(disk.value("size")), text(disk.value("hotplug")), text(disk.value("rm")));
            volumes(disk.value("children").toArray());
        }
        report += u'\n';
    }

    const QString cpu = readText(QStringLiteral("/proc/cpuinfo"));
    const QString dmi = QStringLiteral("/sys/class/dmi/id/");
    report +=
        QStringLiteral(
            "<Hardware>\nMachine name:%1\nMachine mode:%2\nCPU type:%3\nCurrent processor speed:%4 MHz\n"
            "Memory:%5\nBoot room version:%6\n\n")
            .arg(readText(dmi + "product_name"), readText(dmi + "product_version"),
                 valueOf(cpu, QStringLiteral("model name"), u':'),
                 valueOf(cpu, QStringLiteral("cpu MHz"), u':'),
                 valueOf(readText(QStringLiteral("/proc/meminfo")), QStringLiteral("MemTotal"), u':'),
                 readText(dmi + "bios_version"));

    report += textSection("USB info", "/usr/bin/lsusb", {});

    // Applications: the installed packages with their versions.
    const ToolOutput packages =
        runTool("/usr/bin/dpkg-query", {QStringLiteral("-W"), QStringLiteral("-f"),
                                        QStringLiteral("${binary:Package}\\t${Version}\\n")});
    if (packages.result == kNoProcessLister) {
        report += QStringLiteral("<Application Info>\nShell doesn't exist.\n\n");
    } else {
        const QStringList lines = packages.text.split(u'\n', Qt::SkipEmptyParts);
        if (packages.result != 0 || lines.isEmpty()) return kSectionFailed;
        report += QStringLiteral("<Application info>\n");
        for (const QString& line : lines)
            report += QStringLiteral(" Application name:%1\n Application version:%2\n\n")
                          .arg(line.section(u'\t', 0, 0), line.section(u'\t', 1));
    }

    // The OCR fonts: each font's format and file, then its face's names and version.
    const ToolOutput fonts =
        runTool("/usr/bin/fc-list",
                {QStringLiteral("-f"),
                 QStringLiteral("%{family[0]}\\t%{fontformat}\\t%{file}\\t%{style[0]}\\t%{fullname[0]}\\t%{"
                                "fontversion}\\t%{postscriptname}\\t%{outline}\\n")});
    if (fonts.result == kNoProcessLister) {
        report += QStringLiteral("<Fonts Info>\nShell doesn't exist.\n\n");
    } else {
        QStringList lines = fonts.text.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        report += QStringLiteral("<OCR Fonts info>\n");
        for (const QString& name : ocrFonts()) {
            // The family's regular face when it has one, else its first.
            auto family = [&](const QString& l) {
                return l.section(u'\t', 0, 0).compare(name, Qt::CaseInsensitive) == 0;
            };
            auto match = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                return family(l) && l.section(u'\t', 3, 3) == QLatin1String("Regular");
            });
            if (match == lines.end()) match = std::find_if(lines.begin(), lines.end(), family);
            if (match == lines.end()) {
                report += QStringLiteral("%1 doesn't exist\n\n").arg(name);
                continue;
            }
            const QStringList f = match->split(u'\t');
            report += QStringLiteral("Font Name:%1\nType:%2\nEnabled:Yes\nValid:Yes\nLocation:%3\n")
                          .arg(f.value(0), f.value(1), f.value(2));
            report += QStringLiteral("  Typefaces:%1\n    FullName:%2\n    Family:%3\n    Version:%4\n    "
                                     "Unique Name:%5\n    OutLine:%6\n\n")
                          .arg(f.value(3), f.value(4), f.value(0), f.value(5), f.value(6), f.value(7));
        }
        report += u'\n';
    }

    report += textSection("Network info", "/usr/sbin/ip", {QStringLiteral("address")});
    report += textSection("Airport info", "/usr/bin/nmcli",
                          {QStringLiteral("-f"), QStringLiteral("GENERAL,WIFI-PROPERTIES"),
                           QStringLiteral("device"), QStringLiteral("show")});
    report +=
        textSection("Firewall info", "/usr/sbin/nft", {QStringLiteral("list"), QStringLiteral("ruleset")});
    return WriteInfoToFile(report, collection + QStringLiteral("/Quvindra_SystemInfoList.txt"));
}

// The paths below `folder` that are locked, one a line, under "[title]:".
void CheckFileLocked(const QStringList& items, QString* text, const QString& title) {
    *text += QStringLiteral("[%1]:\n").arg(title);
    bool any = false;
    for (const QString& item : items)
        if (isLocked(item)) {
            *text += item + u'\n';
            any = true;
        }
    if (!any) *text += QStringLiteral("No Locked Files.\n");
}

// "SearchablePDFConverter_LS_Permission_List.txt": the converter folder's listing and its locked
// items.
int CollectSearchablePDFInfo2Dir(const QString& collection) {
    const QString folder = userSupport(QStringLiteral("Quelt/Quvindra/SearchablePDFConverter"));
    QString text = QStringLiteral("[SearchablePDFConverter Folder]:\n\n");
    QString listing;
    if (QFileInfo(folder).isDir()) {
        for (const char* option : {"-lsd", "-lsR"})
            if (const int rc = GetFileList({QLatin1String(option), QStringLiteral("--"), folder}, &listing);
                rc != 0)
                return rc;
    }
    text += listing.isEmpty() ? QStringLiteral("No Quvindra Folder.\n\n") : listing;
    text += QStringLiteral("Locked Files:\n");
    QStringList items;
    addFilePathsToArray(folder, {}, {}, Qt::CaseSensitive, &items);
    CheckFileLocked(items, &text, QStringLiteral("SearchablePDFConverter Folder"));
    const QString group = groupFolder(collection, {QStringLiteral("SearchablePDFConverter Files")});
    return WriteInfoToFile(text, group + QStringLiteral("/SearchablePDFConverter_LS_Permission_List.txt"));
}

// "Memory.txt": one snapshot of the process lister, bytes that are not text dropped.
int CollectMemoryInfo2Dir(const QString& collection) {
    const QString top = systemTool("/usr/bin/top");
    if (top.isEmpty() || !QFileInfo(top).isExecutable()) {
        QVLOG_WARN("CollectMemoryInfo2Dir,/usr/bin/top do not exist");
        return kNoProcessLister;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("COLUMNS"), QStringLiteral("200"));
    p.setProcessEnvironment(env);
    p.start(top, {QStringLiteral("-b"), QStringLiteral("-n"), QStringLiteral("1")});
    if (!p.waitForStarted()) return kCannotStart;
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit) return kCannotStart;
    if (p.exitCode() != 0) {
        QVLOG_WARN("collectMemoryInfo2Dir,nTaskStatus is not noErr,err is %d", p.exitCode());
        return p.exitCode();
    }
    const QByteArray out = p.readAllStandardOutput();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(out);
    if (utf8.hasError()) text = QString::fromUtf8(UTF8DataCreate(out));
    if (text.isEmpty()) return 0;
    return WriteInfoToFile(text, collection + QStringLiteral("/Memory.txt"));
}

// Collection mode: the machine's file groups, the log export (group 21) and the updater's listing
// (group 27) in group order, then the system information and memory reports.
int CollectFiles2Dir(const QString& collection) {
    if (const int rc = copyFileGroups(collection, Domain::machine, 21); rc != 0) return rc;
    if (const int rc = collectLogsWithTerminal(collection); rc != 0) return rc;
    if (const int rc = copyFileGroups(collection, Domain::machine, 27, 22); rc != 0) return rc;
    LSToFile(collection);
    if (const int rc = CollectSystemInfo2Dir(collection); rc != 0) return rc;
    if (const int rc = CollectMemoryInfo2Dir(collection); rc != 0) {
        QVLOG_WARN("Func: collectFiles2Dir; CollectMemoryInfo2Dir, error:%d", rc);
        return rc;
    }
    return 0;
}

// The user's run: the user's file groups and the converter folder's listing.
int CollectUserFiles2Dir(const QString& collection) {
    if (const int rc = copyFileGroups(collection, Domain::user); rc != 0) return rc;
    if (const int rc = CollectSearchablePDFInfo2Dir(collection); rc != 0) {
        QVLOG_WARN("Func: collectFiles2Dir; CollectSearchablePDFInfo2Dir, error:%d", rc);
        return rc;
    }
    return 0;
}

// The suite's settings files: the preference files named from the suite's prefix.
QStringList configFiles() {
    QStringList files;
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    QDirIterator it(prefs, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(prefs).relativeFilePath(path);
        if (relative.startsWith(QLatin1String(qv::kSuitePrefix)) && relative.endsWith(QLatin1String("plist")))
            files << path;
    }
    files.sort();
    return files;
}

// The suite's work folders: its log folder, its small and large temporary folders and the home.
QStringList workFolders() {
    return {QString::fromStdString(qv::paths::logsDir()), QString::fromStdString(qv::paths::runtimeDir()),
            QString::fromStdString(qv::paths::workDir()), QString::fromStdString(qv::paths::homeDir())};
}

// Closes a locked-files part: "No Locked Files." when nothing was locked.
void closeLocked(QString* locked, int lockedBefore) {
    if (locked->size() == lockedBefore) *locked += QStringLiteral("No Locked Files.\n");
}

int CollectAllFileList2Dir(const QString& collection) {
    if (collection.isEmpty()) return status::paramErr;
    QString report, locked;

    report += QStringLiteral("[QuvindraDazu Plist]:\n\n");
    locked += QStringLiteral("[QuvindraDazu Plist]:\n");
    int before = int(locked.size());
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    QString listing;
    if (QFileInfo(prefs).isDir())
        if (const int rc = GetFileList({QStringLiteral("-lsd"), QStringLiteral("--"), prefs}, &listing);
            rc != 0)
            return rc;
    for (const QString& file : configFiles()) {
        if (const int rc = GetFileList({QStringLiteral("-ls"), QStringLiteral("--"), file}, &listing);
            rc != 0)
            return rc;
        if (isLocked(file)) locked += file + u'\n';
    }
    report += listing.isEmpty() ? QStringLiteral("No Plist Files.\n\n") : listing;
    closeLocked(&locked, before);

    report += QStringLiteral("[Work Folders for Quvindra]:\n\n");
    locked += QStringLiteral("[Work Folders for Quvindra]:\n");
    before = int(locked.size());
    for (const QString& folder : workFolders()) {
        if (!QFileInfo::exists(folder)) {
            report += QStringLiteral("WorkFolder:%1 doesn't exist. \n\n").arg(folder);
            continue;
        }
        if (const int rc = GetFileList({QStringLiteral("-lsd"), QStringLiteral("--"), folder}, &report);
            rc != 0)
            return rc;
        if (isLocked(folder)) locked += folder + u'\n';
    }
    closeLocked(&locked, before);

    report += QStringLiteral("Locked Files:\n") + locked;
    return WriteInfoToFile(report, collection + u'/' + QLatin1String(kListingName));
}

int run(const QStringList& arguments, const QByteArray& rawFolder) {
    if (arguments.size() < 2) return status::paramErr;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString folder = utf8(rawFolder);
    if (utf8.hasError()) return kBadArgument;
    if (!QFileInfo(folder).isDir()) return status::paramErr;
    g_saveFolderType = qv::dazu::CheckPathType(QFileInfo(folder).absolutePath());
    const bool collection = arguments.value(2) == QLatin1String("1");
    int result;
    if (collection) {
        if (arguments.value(3) != QLatin1String(kNoDeviceTrace)) LaunchDeviceTracePull(folder);
        result = CollectFiles2Dir(folder);
    } else {
        result = CollectUserFiles2Dir(folder);
        if (result == 0) result = CollectAllFileList2Dir(folder);
    }
    if (result != 0 && result != status::volGoneErr) RemoveFolder(folder);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int result = run(app.arguments(), argc > 1 ? QByteArray(argv[1]) : QByteArray());
    std::printf("%d", result);
    std::fflush(stdout);
    return result;
}
