/*
 * Provides the working folders for type changes, copies files into them, removes them again, and
 * checks whether processes are alive. The folders are created under one private root, and
 * cleanTmpSaveFolder deletes only direct children of that same root, so creation and removal
 * depend on workingRoot() staying the same.
 */
#include "dazu/typechange/QVHUtility.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace qv::dazu {

namespace {
std::atomic<int> g_failingCopies{0};
constexpr int kCopyAttempts = 20;
constexpr unsigned long kCopyPauseMs = 20;
} // namespace

// The count is used up by copy attempts: 3 makes the first three fail and the fourth a real copy,
// while 20 makes one whole copyItem call fail.
void QVHUtility::setFailingCopyAttemptsForTest(int n) {
    g_failingCopies = n;
}

QString QVHUtility::workingRoot() {
    const std::string root = qv::paths::joinPath(qv::paths::workDir(), "TypeChange");
    // Mode 0700 limits the folder to its owner.
    qv::paths::ensureDir(root, 0700);
    return QString::fromStdString(root);
}

std::optional<QString> QVHUtility::createWorkingPath() {
    const std::string made = qv::paths::makeTempDir(workingRoot().toStdString(), "QVHOCRProc");
    if (made.empty()) {
        QVLOG_ERROR("createWorkingPath failed: %s", std::strerror(errno));
        return std::nullopt;
    }
    return QString::fromStdString(made);
}

// Retries up to 20 times with 20 ms after each failure, so a hopeless copy blocks the calling
// thread for at least 400 ms. QFile::copy doesn't overwrite, so an existing target fails too.
bool QVHUtility::copyItem(const QString& srcPath, const QString& desPath, QString* error) {
    QString last;
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        bool ok = false;
        if (g_failingCopies > 0) {
            --g_failingCopies;
            last = QStringLiteral("copy refused by the test hook");
        } else {
            QFile src(srcPath);
            ok = src.copy(desPath);
            if (!ok) last = src.errorString();
        }
        if (ok) return true;
        QVLOG_WARN("copyItem %s -> %s failed: %s", qPrintable(srcPath), qPrintable(desPath),
                   qPrintable(last));
        QThread::msleep(kCopyPauseMs);
    }
    if (error) *error = last;
    return false;
}

std::optional<QString> QVHUtility::copyFileForOCR(const std::optional<QString>& atPath,
                                                  const QString& toWorkingPath) {
    if (!atPath || atPath->isEmpty()) return std::nullopt;
    const QFileInfo src(*atPath);
    const QString target = QDir(toWorkingPath).filePath(src.fileName());
    if (!src.isFile() || !src.isReadable() || !copyItem(*atPath, target)) {
        QVLOG_ERROR("copy file to OCR working path failed");
        return std::nullopt;
    }
    return target;
}

bool QVHUtility::cleanTmpSaveFolder(const QString& path) {
    const QString root = QFileInfo(workingRoot()).canonicalFilePath();
    const QFileInfo info(path);
    // The link test must come before the path is resolved, as canonicalFilePath would follow the
    // link.
    if (root.isEmpty() || path.isEmpty() || info.isSymLink() || !info.isDir()) return false;
    const QString canonical = info.canonicalFilePath();
    if (QFileInfo(canonical).path() != root) return false;
    return QDir(canonical).removeRecursively();
}

bool QVHUtility::isProcessAlive(pid_t pid) {
    // Signal 0 only tests for existence, and EPERM means the process exists but belongs to someone
    // else. Zero and negative ids would address process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool QVHUtility::isEngineAlive(pid_t pid) {
    // Comparing with the registered id matters because the system can reuse a pid for an unrelated
    // process.
    return QVXPCService::registeredProcessID(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)) == pid &&
           isProcessAlive(pid);
}

void QVHUtility::log(const QString& text) {
    QVLOG_INFO("QuvindraDazu: %s", qPrintable(text));
}

} // namespace qv::dazu
