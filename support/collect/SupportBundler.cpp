// The support collector: fills one collection folder, made by the home application, with what a
// support technician needs. It has no window; its diagnostics go to the system log, and the only
// thing it writes on its standard output is its result code.
//
//   SupportBundler <folder> <mode> [NoDeviceTrace]
//
// Mode "1" is collection mode (the run with administrator rights): it starts the scanner-log reader
// DeviceTracePull when one is installed beside the collector (unless "NoDeviceTrace" is given), then
// copies the file groups: the system log of the suite's programs over the last 14 days as
// "Quvindra Zove.log" (every page decision the image server logged included) and the device log in
// "Quvindra Logs/Manager". Any other mode is listing mode (the run with the user's rights): it
// writes "Quvindra_LS_Permission_List.txt", the listings of the suite's settings files and work
// folders with the locked items among them.
//
// The result (0, or a negative code: -50 no folder, -19 a folder argument that is not UTF-8, -34 no
// room for a copy, -124 no room at all on a network volume, -43 a copy that failed, -20 a report
// folder that is not writable, -33 no room for a report) is printed as decimal text without a line
// end and is the exit status. On any failure other than -124 the collection folder is removed.

#include "dazu/common/CLCollectLog.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/fs/Fs.h"
#include "qv/plist/Plist.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

namespace status = qv::dazu::CollectStatus;

constexpr int kBadArgument = -19;
constexpr int kReportNoRoom = -33;
constexpr int kCannotStart = -10014;
constexpr int kNoDirectory = -120;

constexpr char kZoveLogName[] = "Quvindra Zove.log";
constexpr char kListingName[] = "Quvindra_LS_Permission_List.txt";
constexpr char kLogsFolder[] = "Quvindra Logs";
constexpr char kManagerFolder[] = "Manager";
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
#ifdef QV_JOURNAL_FROM_ENVIRONMENT
    if (const QByteArray path = qgetenv("QV_JOURNALCTL"); !path.isEmpty())
        return QString::fromLocal8Bit(path);
#endif
    return QStringLiteral("/usr/bin/journalctl");
}

QString listTool() {
    return QStringLiteral("/bin/ls");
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
}

int CollectFiles2Dir(const QString& collection) {
    if (const int rc = collectLogsWithTerminal(collection); rc != 0) return rc;
    const QString deviceLog = QString::fromStdString(qv::paths::logsDir()) + QStringLiteral("/DeviceLog.log");
    return copyGroup(collection, {QLatin1String(kLogsFolder), QLatin1String(kManagerFolder)}, {deviceLog});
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
        result = CollectAllFileList2Dir(folder);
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
