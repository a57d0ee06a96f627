/*
 * Carries the host's shared file and event work. An event goes out by turning a bundle identifier
 * into a pid through the replaceable finder, then sending to that pid and reporting a status. The
 * crop lists are guarded by a pair of calls: the backup copies each list beside itself before a
 * bundle changes it, and the restore moves that copy back over the list. Failures are logged and
 * reported by status or skipped, so one bad list does not stop the rest.
 */
#include "QVMCCommonFunc.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace qv::imgconfirm {

namespace {

constexpr int32_t kParamErr = -50;
// The system's default wait for a reply.
constexpr int kReplyTimeoutMs = 120000;

} // namespace

void hostLog(const QString& line) {
    // The bytes stay in a local because both outputs below read them through a bare pointer.
    const QByteArray text = line.toUtf8();
    QVLOG_WARN("%s", text.constData());
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

QString GetUserPreferencesPath() {
    if (paths::homeDir().empty()) return {};
    const QString dir = QString::fromStdString(paths::preferencesDir());
    if (!QDir().mkpath(dir)) return {};
    return dir;
}

QString daemonBundleId() {
    return QString::fromLatin1(kSuitePrefix) + QStringLiteral(".QvhResident");
}

QString homeAppBundleId() {
    return QString::fromLatin1(kHomeAppBundleId);
}

ProcessFinder& processFinder() {
    // The finder is handed out by reference, so an assignment replaces it for later sends too. The
    // registry is asked on every call, which lets a program registered or started later be found.
    static ProcessFinder finder = [](const QString& bundleId) -> pid_t {
        const auto program = launch::Registry::shared().program(bundleId);
        return program ? launch::runningPid(*program) : 0;
    };
    return finder;
}

int32_t sendEvent(const char (&eventClass)[5], const char (&eventId)[5], const QString& target,
                  const char (&keyword)[5], const std::optional<QByteArray>& data, QVariantMap* reply) {
    const QString bundleId = target.isEmpty() ? daemonBundleId() : target;
    // An empty finder counts as "not running" and ends in -50, like a pid of 0.
    const pid_t pid = processFinder() ? processFinder()(bundleId) : 0;
    if (pid <= 0) return kParamErr;
    QVariantMap parameters;
    // The keyword array holds five chars with its terminator; only the first four form the key.
    if (data) parameters.insert(QString::fromLatin1(keyword, 4), *data);
    // Without a reply wanted the event still goes out once; only its answer is not waited for.
    const appevents::SendResult result =
        appevents::sendEvent(pid, appevents::fourCharCode(eventClass), appevents::fourCharCode(eventId),
                             parameters, reply ? kReplyTimeoutMs : 1000);
    if (reply && result.status == appevents::kNoError) *reply = result.reply;
    // With no reply wanted, running out of the 1000 ms wait counts as sent and gives 0. With a
    // reply wanted, the timeout status is returned and `*reply` stays untouched.
    if (!reply && result.status == appevents::kTimeout) return 0;
    if (result.status != appevents::kNoError && !result.errorText.isEmpty())
        hostLog(QStringLiteral("Exception:[%1]").arg(result.errorText));
    return result.status;
}

void deleteFileAtPath(const QString& path) {
    // `exists` follows links, so a link whose target is gone looks missing; the second test lets
    // such a link be removed as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return;
    if (!QFile::remove(path)) hostLog(QStringLiteral("remove file failed!"));
}

QString backupPathOf(const QString& path) {
    return path + QStringLiteral(".bak");
}

namespace {

// Copies `from` to `to` through a temporary file beside `to`: `to` is replaced only by a complete copy.
bool copyReplacing(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0) break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    // Only the commit puts the new content in place of `to`; an empty source gives an empty copy.
    return out.commit();
}

} // namespace

void backUpCropPlist(const QStringList& paths) {
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) continue;
        if (!copyReplacing(path, backupPathOf(path)))
            hostLog(QStringLiteral("copy file failed, filePath : [%1]").arg(path));
    }
}

void restoreCropPlist(const QStringList& paths) {
    for (const QString& path : paths) {
        const QString backup = backupPathOf(path);
        // A successful restore uses the backup up, so a second call finds none and leaves the list
        // alone.
        if (!QFileInfo(backup).isFile()) continue;
        // rename(2) replaces the list in one step: it is never missing, and a failure keeps it.
        if (std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) != 0)
            hostLog(QStringLiteral("move file failed, filePath : [%1]").arg(backup));
    }
}

bool isNewerThanSpecialSysVersion(int versionCode) {
    (void)versionCode;
    return true;
}

} // namespace qv::imgconfirm
