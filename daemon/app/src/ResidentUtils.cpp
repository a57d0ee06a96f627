/*
 * Free functions for the daemon's other code: finding programs, handling files and temporary
 * folders, and converting between addresses, numbers, languages and hardware types. Apart from
 * constant tables they keep nothing between calls. The program look-ups go through one table that
 * ties a bundle identifier to a process name and, for programs on the bus, a register name. The
 * file functions mostly report by number, and those numbers differ from one function to the next,
 * so a caller has to read the result by the function it called.
 */
#include "ResidentUtils.h"

#include "TraceLog.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCKeys.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qv::resident {

namespace {

QString suiteId(const char* tail) {
    return QString::fromLatin1(qv::kSuitePrefix) + u'.' + QLatin1String(tail);
}
QString secondId(const char* tail) {
    return QString::fromLatin1(qv::kSecondPrefix) + u'.' + QLatin1String(tail);
}

// One row of the program table. processName is compared exactly with the name of a running
// process; registerName decides whether the program is looked for in the bus's name table or among
// the processes.
struct Program {
    QString bundleId;
    const char* processName;
    const char* registerName; // null when the program is not on the bus
};

const std::vector<Program>& programs() {
    // Built at first use, since the entries call the bundleId functions. It is constant
    // afterwards, so the pointers programOf returns stay valid until the program ends.
    static const std::vector<Program> table = {
        {bundleIdHome(), "QuvindraDazuMain", qv::xpc::QVXPC_PROCESS_DAZU},
        {bundleIdRegister(), "QvhRegister", qv::xpc::QVXPC_PROCESS_DBREGISTE},
        {bundleIdWizard(), "QVDazuWizard", qv::xpc::QVXPC_PROCESS_DAZU_WIZARD},
        {bundleIdWifiTool(), "QueltQvWifiTool", nullptr},
        {bundleIdManager(), "Quvindra Manager", nullptr},
        {bundleIdConverter(), "QvhConverter", qv::xpc::QVXPC_PROCESS_DATA_CONVERT},
        {bundleIdFirmUpdate(), "QueltQvFirmwareUpdate", nullptr},
        {bundleIdWebService(), "QuvindraWebSDKService", nullptr},
    };
    return table;
}

// Upper and lower case in the identifier do not matter. Null means an unknown program, and callers
// have to test for it.
const Program* programOf(const QString& bundleId) {
    for (const Program& p : programs())
        if (p.bundleId.compare(bundleId, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

} // namespace

QString bundleIdHome() {
    return QString::fromLatin1(qv::kHomeAppBundleId);
}
QString bundleIdResident() {
    return suiteId("QvhResident");
}
QString bundleIdRegister() {
    return suiteId("QvhRegister");
}
QString bundleIdWizard() {
    return secondId("QVDazuWizard");
}
QString bundleIdWifiTool() {
    return secondId("QueltQvWifiTool");
}
QString bundleIdManager() {
    return secondId("R10U10");
}
QString bundleIdConverter() {
    return secondId("QvhConverter");
}
QString bundleIdFirmUpdate() {
    return secondId("QueltQvFirmwareUpdate");
}
QString bundleIdWebService() {
    return suiteId("QuvindraWebSDKService");
}

// The first data directory that holds the file decides. When that file lacks the key the answer is
// false, and later directories are not asked.
bool IsQCloudDisabledInPlist() {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path =
            QString::fromStdString(dir) + QStringLiteral("/Quelt/Quvindra/Zove/Config/Zove.plist");
        if (!QFileInfo::exists(path)) continue;
        const QVariant value = qv::plist::readPlist(path).toMap().value(QStringLiteral("DisableQCloud"));
        // A string is refused even when it reads 1; the value has to be of another type and equal
        // 1 as an integer.
        return value.typeId() != QMetaType::QString && qv::plist::variantAsInteger(value) == 1;
    }
    return false;
}

// The accepted values have gaps: 23 and 30 are known, 24 to 29 are not.
bool isKnownHardwareType(int t) {
    auto between = [t](int lo, int hi) { return t >= lo && t <= hi; };
    return between(0, 2) || between(10, 23) || between(30, 32) || t == 40 || between(50, 52);
}

QString getAppNameByBundleID(const QString& bundleId) {
    const Program* p = programOf(bundleId);
    return p ? QString::fromLatin1(p->processName) : QString();
}

// Empty both for an unknown identifier and for a program that is not on the bus.
QString registerNameOfBundleID(const QString& bundleId) {
    const Program* p = programOf(bundleId);
    return p && p->registerName ? QString::fromLatin1(p->registerName) : QString();
}

// Yields -1 when the program is not found. An unregistered bus program counts as not running, even
// if a process of that name exists.
pid_t getLaunchAppProcessIDByBundleID(const QString& bundleId, const QString& programName) {
    if (bundleId.isEmpty() || programName.isEmpty()) return pid_t(-1);
    // A program of the bus is running in this session when the session's name table names a live
    // process that runs it; other programs are looked for among this user's processes.
    const QString registerName = registerNameOfBundleID(bundleId);
    if (!registerName.isEmpty()) {
        const pid_t pid = QVXPCService::registeredProcessID(registerName);
        // The process number alone is not enough: after a program ends the system may give its
        // number to another one, so the name is compared as well.
        return pid > 0 && QVXPCService::processNameOfPid(pid) == programName ? pid : pid_t(-1);
    }
    const pid_t pid = QVXPCService::findProcessID(programName);
    struct stat info;
    const QByteArray proc = QByteArray("/proc/") + QByteArray::number(int(pid));
    // The owner of the /proc entry stands for the owner of the process, so another user's program
    // of the same name is refused. stat also fails when the process has ended since the search.
    if (pid <= 0 || ::stat(proc.constData(), &info) != 0 || info.st_uid != ::getuid()) return pid_t(-1);
    return pid;
}

// An identifier missing from the table has no process name and so counts as not running.
bool isAppLaunchedByBundleID(const QString& bundleId) {
    const QString name = getAppNameByBundleID(bundleId);
    return !name.isEmpty() && getLaunchAppProcessIDByBundleID(bundleId, name) != pid_t(-1);
}

bool isAppFinishedLaunchingByBundleID(const QString& bundleId) {
    // Finished launching = registered on the bus, which is what makes it "running" above.
    return isAppLaunchedByBundleID(bundleId);
}

QString bundleIdentifierAtPath(const QString& bundlePath) {
    if (bundlePath.isEmpty()) return {};
    const QVariant info = qv::plist::readPlist(bundlePath + QStringLiteral("/Contents/Info.plist"));
    return info.toMap().value(QStringLiteral("CFBundleIdentifier")).toString();
}

// Climbs from the executable to the nearest enclosing .app folder with an identifier: from
// /opt/A.app/Contents/MacOS/a it passes MacOS and Contents and reads A.app. Failing that, the
// process name is looked up in the table. Empty when neither knows it.
QString bundleIdentifierOfPid(pid_t pid) {
    if (pid <= 0) return {};
    // The executable as the kernel names it: a process cannot make it say something else.
    QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString deleted = QStringLiteral(" (deleted)");
    // The kernel adds this suffix to the link when the executable has been unlinked, as happens
    // when a program is replaced while it runs.
    if (executable.endsWith(deleted)) executable.chop(deleted.size());
    for (QDir folder = QFileInfo(executable).dir(); !executable.isEmpty() && !folder.isRoot();) {
        if (folder.dirName().endsWith(QStringLiteral(".app"))) {
            const QString id = bundleIdentifierAtPath(folder.path());
            // A .app folder without a readable identifier does not end the search; an outer one
            // may still have it.
            if (!id.isEmpty()) return id;
        }
        // cdUp fails when the parent folder no longer exists; without the break the loop would
        // test the same folder for ever.
        if (!folder.cdUp()) break;
    }
    const QString name = QVXPCService::processNameOfPid(pid);
    // Covers programs that do not run from a .app folder.
    for (const Program& p : programs())
        if (!name.isEmpty() && name == QLatin1String(p.processName)) return p.bundleId;
    return {};
}

// ---- files and folders

int DeleteFile(const QString& path) {
    // Up to 50 tries 20 ms apart, about one second, for a file that cannot be removed at once. The
    // loop also ends when the file has gone by other means. It blocks the calling thread
    // meanwhile.
    for (int i = 0; i < 50 && !path.isEmpty() && QFileInfo::exists(path); ++i) {
        if (QFile::remove(path)) break;
        QThread::msleep(20);
    }
    return -43;
}

// Returns 1 when the destination holds the new content and 0 otherwise.
int CopyFile(const QString& source, const QString& destination) {
    if (source.isEmpty() || destination.isEmpty() || !QFileInfo(source).isFile()) return 0;
    // Copied beside the destination first and renamed into place, so a failed copy leaves the old file.
    const QString temp = destination + QStringLiteral(".qvcopy-") + QString::number(::getpid());
    // QFile::copy does not overwrite, so a temporary file left behind by an earlier attempt would
    // make the copy fail.
    QFile::remove(temp);
    if (!QFile::copy(source, temp)) return 0;
    // The system's rename replaces an existing destination in one step, which QFile::rename would
    // refuse. It works only within one file system, hence the temporary name beside the
    // destination.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(temp);
        return 0;
    }
    return 1;
}

// A bit set: 1 for readable, 2 for writable, so 3 is both. An empty or missing path gives 0, the
// same as one without access.
int CheckFolderAccessProperty(const QString& path) {
    if (path.isEmpty()) return 0;
    const QByteArray native = QFile::encodeName(path);
    return (::access(native.constData(), R_OK) == 0 ? 1 : 0) |
           (::access(native.constData(), W_OK) == 0 ? 2 : 0);
}

// ---- network and locale

QString getHostAddress(const QString& interfaceName) {
    // With a name, only that interface is considered; without one, the first IPv4 address on an
    // interface other than loopback is taken. Empty when there is none.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (interfaceName.isEmpty() ? iface.type() == QNetworkInterface::Loopback
                                    : iface.name() != interfaceName)
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
    }
    return {};
}

// Unlike getHostAddress, skips interfaces that are down and falls back to the loopback address, so
// the result is not empty.
QString getLocalHostAddress() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        if (iface.type() == QNetworkInterface::Loopback || !(iface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

// An empty locale identifier means the program's default locale. The group separator is empty when
// the locale's options leave it out.
QString CopyCurrentLocaleNumberSeparator(bool decimal, const QString& localeId) {
    const QLocale locale = localeId.isEmpty() ? QLocale() : QLocale(localeId);
    if (decimal) return locale.decimalPoint();
    return locale.numberOptions() & QLocale::OmitGroupSeparator ? QString() : locale.groupSeparator();
}

// Grouping is switched off and the locale's decimal sign kept: 1234.5 with two digits gives
// 1234,50 for de_DE. A negative digit count is taken as 0.
QString CreateStringWithDouble(int fractionDigits, double value, const QString& localeId) {
    QLocale locale = localeId.isEmpty() ? QLocale() : QLocale(localeId);
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', fractionDigits < 0 ? 0 : fractionDigits);
}

// ---- logs

void GetQuvindraLogPath(const char* name, char* buffer) {
    // The buffer must hold kLogPathBufferSize bytes. The folder is written first and the name
    // added only once the folder exists, so after a failure the buffer holds the folder alone.
    if (!buffer) return;
    const std::string dir = qv::paths::logsDir();
    std::snprintf(buffer, kLogPathBufferSize, "%s", dir.c_str());
    if (!qv::paths::ensureDir(dir, 0700)) {
        printLog(QVLOG_LEVEL_ERROR, __FILE__, __func__, __LINE__,
                 "Failed to create folder for log files. errno = %d\n", errno);
        return;
    }
    // strncat's limit does not include the terminating zero it adds, hence the 1 taken off. The
    // name is appended as it is, so the caller brings the slash.
    if (name) std::strncat(buffer, name, kLogPathBufferSize - std::strlen(buffer) - 1);
}

void WriteLogToFile(const char* text) {
    if (!text) return;
    std::string roman;
    // Text that cannot be converted to Mac Roman is not logged at all.
    if (!toMacRoman(text, &roman)) return;
    char path[kLogPathBufferSize] = {};
    GetQuvindraLogPath("/Log.txt", path);
    // The file name is missing when the folder could not be made or the path did not fit; opening
    // what is there would then hit the wrong path.
    if (std::strstr(path, "/Log.txt") == nullptr) return;
    // O_APPEND puts each write at the current end of the file, also when another process writes to
    // it. O_NOFOLLOW refuses a symbolic link in the file's place, and 0600 applies only when the
    // file is created.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    size_t done = 0;
    while (done < roman.size()) {
        const ssize_t n = ::write(fd, roman.data() + done, roman.size() - done);
        // A write broken off by a signal is repeated; a partial one goes on from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
}

int GenerateFolderAsPath(const QString& path) {
    if (path.isEmpty()) return 4097;
    // mkpath also succeeds when the folder is already there, so 0 means that it exists now.
    return QDir().mkpath(path) ? 0 : 4097;
}

// True only when the mark has been written; offerScan tells the engine of the ended scan on that
// answer alone.
bool markScanEnded(const QString& workFolder, const QString& base, const QString& scanId, bool failed) {
    // Only a real folder strictly inside the work folders is marked; one the engine has removed
    // needs no mark.
    const QFileInfo folder(workFolder);
    const QString root = QFileInfo(base).canonicalFilePath();
    // Canonical paths have links and dots resolved, so a path that leads out of the base does not
    // pass. The added slash keeps /work2 from counting as inside /work, and shuts out the base
    // itself.
    if (workFolder.isEmpty() || root.isEmpty() || folder.isSymLink() || !folder.isDir() ||
        !folder.canonicalFilePath().startsWith(root + u'/'))
        return false;
    const QVariantMap mark{{QLatin1String(qv::xpc::kScanEndedScanID), scanId},
                           {QLatin1String(qv::xpc::kScanEndedOutcome),
                            QLatin1String(failed ? qv::xpc::kScanEndedFailed : qv::xpc::kScanEndedDone)}};
    const QString path = workFolder + u'/' + QLatin1String(qv::xpc::kScanEndedFile);
    if (!qv::plist::writePlist(path, mark, qv::plist::Format::Binary)) {
        QVLOG_ERROR("the end of scan %s could not be marked in %s", qUtf8Printable(scanId),
                    qUtf8Printable(workFolder));
        return false;
    }
    return true;
}

// ---- temporary files

int GetTempFolder(QString* path, const QString& subfolder) {
    // Gives -50 for a bad argument, -4960 without a runtime folder and 4097 when the folder cannot
    // be made. The caller's path is set only on success.
    if (!path) return -50;
    const std::string runtime = qv::paths::runtimeDir();
    if (runtime.empty()) return -4960;
    QString folder = QString::fromStdString(runtime) + QStringLiteral("/TemporaryItems");
    if (!subfolder.isEmpty()) {
        // The subfolder has to be a single name. DeleteTempFolder removes whatever comes back here
        // with all it holds, so a path leading elsewhere must not get through.
        if (subfolder.contains(u'/') || subfolder == u"." || subfolder == u"..") return -50;
        folder += u'/' + subfolder;
    }
    if (const int rc = GenerateFolderAsPath(folder); rc != 0) return rc;
    *path = folder;
    return 0;
}

int DeleteTempFolder(const QString& subfolder) {
    QString folder;
    // Makes the folder if it is missing, then removes it. With an empty subfolder the whole
    // TemporaryItems folder goes.
    if (const int rc = GetTempFolder(&folder, subfolder); rc != 0) return rc;
    QDir(folder).removeRecursively();
    return 0;
}

// The name is the base name, fourteen digits of local time and a three-digit counter: Scan with
// kind 1 ends in 000.pdf on the first try. The caller's path is set only once the file is
// complete.
int WriteScanTempFile(const QByteArray& data, QString* outPath, const QString& folder,
                      const QString& baseName, int kind) {
    // Tests for null and not for empty: an empty but non-null array passes and gives a file of no
    // bytes.
    if (!outPath || data.isNull() || baseName.isEmpty() || folder.isEmpty()) return -50;
    const QString target = folder + QStringLiteral("/ScanFiles");
    if (!QDir().mkpath(target)) {
        QVLOG_WARN("Can't create temp folder.");
        return -50;
    }
    const QString stamp = baseName + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const char* extension = kind == 1 ? "pdf" : "jpg";
    // The time in the name is only exact to the second, so the counter separates files made within
    // one; when all 1000 names are taken the result is -33.
    for (int counter = 0; counter < 1000; ++counter) {
        const QString path = target + u'/' + stamp +
                             QStringLiteral("%1.").arg(counter, 3, 10, QLatin1Char('0')) +
                             QLatin1String(extension);
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL makes the test for an existing file and its creation one step, so two writers
        // cannot get the same name.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        // The error groups are the same for opening and writing: 152 for missing permission, 38
        // for a full disk or quota, -36 for the rest.
        if (fd < 0)
            return errno == EACCES || errno == EPERM ? 152 : (errno == ENOSPC || errno == EDQUOT ? 38 : -36);
        qsizetype done = 0;
        int error = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write that takes no bytes sets no errno, so it is counted as a full disk.
                error = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
        }
        // Some file systems report a failed write only at close. An error already noted from
        // writing is kept.
        if (::close(fd) != 0 && error == 0) error = errno;
        // A file that is not complete is removed, so no half-written scan stays in the folder.
        if (error != 0) {
            ::unlink(native.constData());
            QVLOG_WARN("FSWriteFork Failed.");
            return error == ENOSPC || error == EDQUOT ? 38 : (error == EACCES || error == EPERM ? 152 : -36);
        }
        *outPath = path;
        return 0;
    }
    return -33;
}

int CheckFileExistence(const QString& path) {
    if (path.isEmpty()) return -50;
    return QFileInfo::exists(path) ? 0 : -43;
}

qint64 GetFreeDiskSize(const QString& path) {
    struct statvfs info;
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0) {
        QVLOG_WARN("get disk free size failed!");
        return 0;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. A result of 0 can also mean that the query failed.
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// Returns 3 for WebDAV, 2 for SMB, 1 for AFP, 0 for other file systems and -1 when the path is
// empty or cannot be reached.
int CheckPathType(const QString& path) {
    if (path.isEmpty()) {
        QVLOG_WARN("Func: checkPathType; input param NULL.");
        return -1;
    }
    struct statfs info;
    // Only tests that the path can be reached; the type itself is read from the mount table below.
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0) {
        QVLOG_WARN("Func: checkPathType; statfs() Failed. input Path:'%s'.", qUtf8Printable(path));
        return -1;
    }
    // The file-system type of the mount that holds the path (the longest mount point above it).
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    QString type;
    qsizetype best = -1;
    if (mounts.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            // The number of fields before the lone dash varies from line to line, so the type is
            // found as the field right after it.
            const qsizetype dash = fields.indexOf("-");
            if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
            // The kernel writes a space in a mount point as the octal escape 040, and it has to be
            // turned back before comparing.
            QString point =
                QString::fromUtf8(fields[4]).replace(QStringLiteral("\\040"), QStringLiteral(" "));
            const bool above = canonical == point || point == u"/" ||
                               canonical.startsWith(point.endsWith(u'/') ? point : point + u'/');
            // The longest mount point wins: for /home/u both / and /home match, and /home with 5
            // characters replaces / with 1. The slash added above keeps /mnt/a from matching
            // /mnt/ab.
            if (!above || point.size() <= best) continue;
            best = point.size();
            type = QString::fromUtf8(fields[dash + 1]);
        }
    }
    if (type.contains(u"davfs") || type.contains(u"webdav")) return 3;
    if (type == u"cifs" || type == u"smb3" || type == u"smbfs" || type.contains(u"smb")) return 2;
    if (type.contains(u"afp")) return 1;
    return 0;
}

// Takes exactly year, month, day and hour, ten digits in all; month 13 or added minutes make it
// invalid.
bool isDateOfStringCorrect(const QString& text) {
    return QDateTime::fromString(text, QStringLiteral("yyyyMMddHH")).isValid();
}

// The arguments run left, top, right, bottom while the structure starts with top, so the values
// are reordered here.
void DoSetRect(QVRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!rect) return;
    *rect = QVRect{top, left, bottom, right};
}

// Cuts the content around its centre to the proportions of the frame. For a 100 by 100 frame and
// content 200 by 100, the ratios are 2 and 1, the cut is 100, and 50 comes off the left and the
// right.
int ScaleRect(QVRect* out, const QVRect* frame, const QVRect* content) {
    if (!out || !frame || !content) return -50;
    // Computed in 64 bits, as the difference of two 32-bit edges may not fit in 32.
    const int64_t fw = int64_t(frame->right) - frame->left, fh = int64_t(frame->bottom) - frame->top;
    const int64_t cw = int64_t(content->right) - content->left, ch = int64_t(content->bottom) - content->top;
    // An empty or inverted rectangle gives an all-zero result and still returns 0; going on would
    // divide by zero.
    if (fw <= 0 || fh <= 0 || cw <= 0 || ch <= 0) {
        *out = QVRect{};
        return 0;
    }
    *out = *content;
    // The axis with the smaller content-to-frame ratio keeps its length; the other is shortened.
    const double rx = double(cw) / double(fw), ry = double(ch) / double(fh);
    if (rx < ry) {
        const int32_t cut = int32_t(double(ch) * (1.0 - rx / ry));
        out->top += cut / 2;
        // The far edge takes the remainder of an odd cut: 5 is split into 2 at the top and 3 at
        // the bottom.
        out->bottom -= cut - cut / 2;
    } else if (ry < rx) {
        const int32_t cut = int32_t(double(cw) * (1.0 - ry / rx));
        out->left += cut / 2;
        out->right -= cut - cut / 2;
    }
    return 0;
}

// ---- host identifiers

uint64_t fnv1Hash64(const QByteArray& bytes) {
    // The start value and multiplier of the 64-bit FNV-1 hash, which multiplies before it mixes in
    // the byte; swapping the two steps would give FNV-1a and other results.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash *= 0x100000001b3ULL;
        // Bytes from 0x80 up are sign-extended, so 0x80 also flips the upper 56 bits. Reading them
        // as unsigned would change the hash of non-ASCII input.
        hash ^= uint64_t(int64_t(static_cast<signed char>(c)));
    }
    return hash;
}

uint64_t getHostIdForBracken() {
    // Hashes a fresh random UUID, so each call gives a new value; a caller that needs a lasting
    // identifier has to store it.
    return fnv1Hash64(QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8());
}

// ---- text scramble

bool Encription(const char* text, char* out, size_t outSize, const char* key, int offset) {
    // Turns each byte into three decimal digits of text byte plus key byte plus offset: A (65)
    // with key byte B (66) and offset 5 becomes 136. Decryption subtracts the same values. After a
    // false result the output may be partly written.
    if (!text || !out || !key) return false;
    const size_t n = std::strlen(text);
    // The key is not repeated, so it must be at least as long as the text. The output needs three
    // digits per byte and the final zero.
    if (std::strlen(key) < n || outSize < n * 3 + 1) return false;
    for (size_t i = 0; i < n; ++i) {
        const int v = uint8_t(text[i]) + uint8_t(key[i]) + offset;
        // A sum outside 0 to 999 would not fill exactly three digits and would shift the groups
        // after it.
        if (v < 0 || v > 999) return false;
        std::snprintf(out + i * 3, 4, "%03d", v);
    }
    out[n * 3] = '\0';
    return true;
}

bool Decryption(const char* code, char* out, size_t outSize, const char* key, int offset) {
    if (!code || !out || !key || outSize == 0) return false;
    const size_t keyLength = std::strlen(key);
    size_t i = 0;
    // The tests run left to right and stop at the terminating zero, so nothing behind it is read.
    // One or two digits left over at the end are ignored.
    for (; code[i * 3] && code[i * 3 + 1] && code[i * 3 + 2]; ++i) {
        // Keeps one byte free for the terminating zero and refuses a code longer than the key.
        if (i + 1 >= outSize || i >= keyLength) return false;
        int v = 0;
        for (int k = 0; k < 3; ++k) {
            const char d = code[i * 3 + k];
            if (d < '0' || d > '9') return false;
            v = v * 10 + (d - '0');
        }
        const int c = v - uint8_t(key[i]) - offset;
        // 136 with key byte 66 and offset 5 gives 65 again. Zero is refused, as it would end the
        // text early; a wrong key or offset often shows up here as a value out of range.
        if (c <= 0 || c > 255) return false;
        out[i] = char(c);
    }
    out[i] = '\0';
    return true;
}

// ---- language identifiers

namespace {

// The first matching prefix wins, so en-GB yields the entry for en. No match gives 0, which
// callers treat as unknown.
int byPrefix(const QString& language, std::initializer_list<std::pair<const char*, int>> table) {
    for (const auto& [prefix, id] : table)
        if (language.startsWith(QLatin1String(prefix))) return id;
    return 0;
}

} // namespace

int getOSLanguageIDByLanguageCode(const QStringList& preferredLanguages) {
    if (preferredLanguages.isEmpty()) return 0;
    // Only the first preferred language counts. Chinese needs its script in the tag: zh-Hans-CN
    // gives 2, while zh-CN matches nothing. Of the Norwegian codes only nb is listed here, whereas
    // getCurrentOSLanguageID also takes no and nn.
    return byPrefix(preferredLanguages.first(),
                    {{"en", 10},  {"fr", 12},     {"de", 11},     {"it", 13},  {"pt", 15},  {"ru", 16},
                     {"es", 14},  {"zh-Hans", 2}, {"zh-Hant", 3}, {"ja", 1},   {"ko", 4},   {"tr", 17},
                     {"ar", 100}, {"id", 200},    {"th", 201},    {"vi", 202}, {"cs", 300}, {"da", 301},
                     {"nl", 302}, {"fi", 304},    {"el", 305},    {"hu", 306}, {"nb", 307}, {"pl", 308},
                     {"ro", 309}, {"sv", 310}});
}

// Maps a resource index to the identifiers of the language tables here: index 4 gives 302, as nl
// does. Indexes without a case give 0.
int getResourceLanguageID(unsigned index) {
    switch (index) {
    case 0:
        return 10;
    case 1:
        return 12;
    case 2:
        return 11;
    case 3:
        return 13;
    case 4:
        return 302;
    case 6:
        return 14;
    case 8:
        return 15;
    case 11:
        return 1;
    case 12:
        return 100;
    case 19:
        return 3;
    case 23:
        return 4;
    case 25:
        return 308;
    case 32:
        return 16;
    case 33:
        return 2;
    default:
        return 0;
    }
}

// The first preferred language decides when it is known. Otherwise an edition that is not English
// gives 1, the value for ja, and the English edition goes by the resource index.
int getCurrentOSLanguageID(const QStringList& preferredLanguages, bool englishEdition, int resourceIndex,
                           bool languagePackInstalled) {
    if (!preferredLanguages.isEmpty()) {
        const int id =
            byPrefix(preferredLanguages.first(),
                     {{"en", 10},  {"ja", 1},   {"fr", 12},  {"de", 11},     {"es", 14},     {"it", 13},
                      {"pt", 15},  {"ru", 16},  {"ko", 4},   {"zh-Hans", 2}, {"zh-Hant", 3}, {"tr", 17},
                      {"ar", 100}, {"id", 200}, {"th", 201}, {"vi", 202},    {"cs", 300},    {"da", 301},
                      {"nl", 302}, {"fi", 304}, {"el", 305}, {"hu", 306},    {"no", 307},    {"nb", 307},
                      {"nn", 307}, {"pl", 308}, {"ro", 309}, {"sv", 310}});
        if (id != 0) return id;
    }
    if (!englishEdition) return 1;
    const int id = getResourceLanguageID(unsigned(resourceIndex < 0 ? 0 : resourceIndex));
    // Index 2 gives 11 with the language pack and 10, the value for en, without it. A negative
    // index was taken as 0, which gives 10 either way.
    return id != 0 && languagePackInstalled ? id : 10;
}

int getReceiptLanguageIDByCountryCode(const QString& country, const QStringList& preferredLanguages) {
    static const std::pair<const char*, int> table[] = {
        {"US", 1014}, {"GB", 1013}, {"AU", 1001}, {"SG", 1009}, {"FR", 1005}, {"IT", 1007}, {"DE", 1006},
        {"RU", 1008}, {"ES", 1011}, {"BR", 1016}, {"JP", 1015}, {"CN", 1004}, {"TW", 1012}, {"KR", 1010}};
    // Canada is the one country that also depends on the language: French in first place gives
    // 1003, anything else 1002.
    if (country == u"CA")
        return !preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(u"fr") ? 1003 : 1002;
    for (const auto& [code, id] : table)
        if (country == QLatin1String(code)) return id;
    // Countries not in the table, or written in lower case, end here.
    return 1000;
}

int convertReceiptLang(int receiptLanguage) {
    static const int ids[] = {10, 10, 12, 2, 12, 11, 13, 16, 10, 4, 14, 3, 10, 10, 1, 15};
    if (receiptLanguage < 1001 || receiptLanguage > 1016) return 99;
    // The table starts at 1001, so 1005 reads entry 4 and gives 12, the identifier of fr. The
    // general value 1000 is below the range and gives 99 above.
    return ids[receiptLanguage - 1001];
}

// 1 to 4 stay as they are and 5 to 26 move up by 5, so 5 becomes 10 and 26 becomes 31. Zero and
// anything above 26 give 10.
int convertoNPPDFLag(unsigned index) {
    if (index >= 1 && index <= 4) return int(index);
    if (index >= 5 && index <= 26) return int(index) + 5;
    return 10;
}

// ---- small helpers

double GetInch(double millimetres) {
    // Cuts off after two decimals instead of rounding: 210 mm is 8.267 inches and gives 8.26.
    return std::trunc(millimetres / 25.4 * 100.0) / 100.0;
}

// The tag starts with a space so that it can be appended to existing text. The mark for a wireless
// connection needs both a type that allows it and an active connection: 16 gives Raven with (W),
// 18 gives Kestrel without it.
QString GetCommentWithHardWareType(uint8_t type, bool wifiConnected) {
    auto tag = [&](const char* name, bool wifiMark) {
        QString t = QStringLiteral(" #") + QLatin1String(name);
        if (wifiMark && wifiConnected) t += QStringLiteral(" (W)");
        return t;
    };
    switch (type) {
    case 0:
        return tag("PetrelX2M", false);
    case 1:
        return tag("PetrelX3M", false);
    case 2:
        return tag("PetrelXM", false);
    case 10:
    case 12:
        return tag("ThrushM", false);
    case 11:
    case 13:
        return tag("PipitM", false);
    case 14:
        return tag("EgretM", false);
    case 15:
        return tag("EgretMi", false);
    case 16:
        return tag("Raven", true);
    case 17:
        return tag("Falcon", true);
    case 18:
        return tag("Kestrel", false);
    case 19:
        return tag("Condor", true);
    case 20:
    case 21:
        return tag("WrenM", false);
    case 22:
        return tag("Heron", false);
    case 23:
        return tag("Heroni", false);
    case 30:
        return tag("Finch", false);
    case 31:
        return tag("Finchi", false);
    case 32:
        return tag("Robin", true);
    case 50:
        return tag("Plover", true);
    case 51:
        return tag("Harrier", true);
    case 52:
        return tag("Merlin", false);
    // Also reached by 40, which isKnownHardwareType accepts but which has no case of its own.
    default:
        return tag("Osprey", false);
    }
}

// Text already contained anywhere in the string is not added again, so repeated calls with the
// same tag leave a single one.
void AppendComment(QString* string, const QString& text) {
    if (!string || text.isNull() || string->contains(text)) return;
    string->append(text);
}

} // namespace qv::resident
