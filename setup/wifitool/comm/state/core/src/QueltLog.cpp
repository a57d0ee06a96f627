/*
 * Appends log lines to the tool's file. The four level functions convert their texts to UTF-8 and
 * pass them to WriteToAppLog, which tests the level, takes a number and then, under the file
 * mutex, gets the path, appends and closes. Getting the path also makes the folder and moves an
 * oversized file aside. Failures are silent: without a folder or file the line is dropped.
 */
#include "wifitool/QueltLog.h"

#include "wifitool/QueltAppContext.h"

#include <qv/Paths.h>

#include <QDateTime>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kToolName[] = "QueltQvWifiTool";
constexpr char kLogName[] = "QueltQvDazuWifiTool.log";

std::atomic<uint32_t> g_lineCounter{0};
// One append at a time, so that the size check, the move aside and the append of one line belong
// together.
std::mutex g_fileMutex;

const char* levelName(int64_t level) {
    switch (level) {
    case QueltLog::kError:
        return "Error:";
    case QueltLog::kWarning:
        return "Warning:";
    case QueltLog::kInformation:
        return "Information:";
    // Trace and any value outside 1-3 end up here.
    default:
        return "Verbose:";
    }
}

void write(int64_t level, const QString& title, const QString& text) {
    // Keeps null apart from empty, which toUtf8() would turn into the same empty text. The arrays
    // live until the call below returns, so the pointers stay valid.
    const QByteArray t = title.isNull() ? QByteArray("(null)") : title.toUtf8();
    const QByteArray v = text.isNull() ? QByteArray("(null)") : text.toUtf8();
    QueltLog::WriteToAppLog(level, t.constData(), v.constData());
}

} // namespace

void QueltLog::writeErrorLog(const QString& title, const QString& text) {
    write(kError, title, text);
}

void QueltLog::writeWarningLog(const QString& title, const QString& text) {
    write(kWarning, title, text);
}

void QueltLog::writeInformationLog(const QString& title, const QString& text) {
    write(kInformation, title, text);
}

void QueltLog::writeTraceLog(const QString& title, const QString& text) {
    write(kTrace, title, text);
}

void QueltLog::WriteToAppLog(int64_t level, const char* title, const char* text) {
    // At level 3, levels 1 to 3 pass and 4 stops here, before it takes a number, so filtered lines
    // leave no gap.
    if (QueltAppContext::theLogLevel() < level) return;
    const uint32_t number = ++g_lineCounter;
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")).toUtf8();
    std::lock_guard<std::mutex> lock(g_fileMutex);
    const QString path = GetLogFilePath();
    if (path.isEmpty()) return;
    // Opened for each line, so after a move aside the append starts a new file.
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "a");
    if (!f) return;
    std::fprintf(f, "%s %s %u:\t%s\t%s\t%s\n", kToolName, levelName(level), number, stamp.constData(),
                 title ? title : "(null)", text ? text : "(null)");
    std::fclose(f);
}

QString QueltLog::getLogDir() {
    const std::string dir = qv::paths::logsDir();
    if (dir.empty()) return QString();
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) qv::paths::ensureDir(dir, 0700);
    return QString::fromStdString(dir);
}

// Runs with g_fileMutex already held when WriteToAppLog calls it, so it must not lock that mutex
// itself.
QString QueltLog::GetLogFilePath() {
    const QString dir = getLogDir();
    if (dir.isEmpty()) return QString();
    struct stat st {};
    if (::stat(dir.toLocal8Bit().constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return QString();
    const QString path = dir + QLatin1Char('/') + QLatin1String(kLogName);
    const QByteArray p = path.toLocal8Bit();
    // Strictly above: 1048576 bytes stay, 1048577 move. A missing file fails stat and is left to
    // fopen.
    if (::stat(p.constData(), &st) == 0 && st.st_size > kSizeLimit) {
        const QByteArray bak = p + ".bak";
        ::unlink(bak.constData());
        std::rename(p.constData(), bak.constData());
    }
    return path;
}

QString QueltLog::mask(const QString& secret) {
    return secret.isEmpty() ? QString() : QString(secret.size(), QLatin1Char('*'));
}

uint32_t QueltLog::lineCounter() {
    return g_lineCounter.load();
}
