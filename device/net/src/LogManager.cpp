#include "QvSvcPCWIFI/LogManager.h"

#include <QVLog/QVLog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex g_managerMutex;
std::unique_ptr<QvSvcPCWIFILogManager> g_manager;
std::vector<std::unique_ptr<QvSvcPCWIFILogManager>> g_retired;

std::mutex g_sinkMutex;
qvpcwifi::SystemLogSink g_sink;

uint64_t meminfoBytes(const char* key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t value = 0;
    std::string unit;
    while (in >> name >> value) {
        std::getline(in, unit);
        if (name == std::string(key) + ":") return value * 1024;
    }
    return 0;
}

} // namespace

namespace qvpcwifi {

void setSystemLogSink(SystemLogSink sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void systemLog(const QString& text) {
    {
        std::lock_guard lock(g_sinkMutex);
        if (g_sink) {
            g_sink(text);
            return;
        }
    }
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "QvSvcPCWIFI", __LINE__, text.toStdString());
}

QString hexStringWithRange(const QByteArray& data, uint32_t perLine, uint32_t limit,
                           const std::vector<std::pair<int, int>>& redact) {
    QString out = "\n";
    const int n = int(std::min<qint64>(limit, data.size()));
    for (int i = 0; i < n; ++i) {
        bool hidden = false;
        for (const auto& [off, len] : redact)
            if (i >= off && i < off + len) hidden = true;
        if (hidden)
            out += "** ";
        else
            out += QString::asprintf("%02lx ", static_cast<unsigned long>(static_cast<uint8_t>(data[i])));
        if (perLine && (i + 1) % int(perLine) == 0) out += '\n';
    }
    return out;
}

bool outputAppendToFilePath(const QString& text, const QString& path) {
    if (path.isEmpty()) throw std::runtime_error("出力先のパスが設定されていません");
    const QByteArray bytes = text.toUtf8();
    if (!text.isEmpty() && bytes.isEmpty()) throw std::runtime_error("書き込みデータの生成に失敗しました");
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("ファイルの生成に失敗しました");
        file.close();
    }
    if (!file.open(QIODevice::Append)) throw std::runtime_error("ファイルハンドラの生成に失敗しました");
    file.write(bytes);
    return true;
}

std::optional<QString> stringTrimSpaceWithCharacters(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return QString();
    size_t n = length;
    if (bytes[length - 1] == 0) {
        n = 0;
        while (n < length && bytes[n] != 0)
            ++n;
    }
    QByteArray raw(reinterpret_cast<const char*>(bytes), qsizetype(n));
    const QString text = QString::fromUtf8(raw);
    if (text.toUtf8() != raw) return std::nullopt;
    int b = 0, e = int(text.size());
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.mid(b, e - b);
}

QString detailedMessage(const QString& message, const char* function, int line) {
    return message + "\n" + QString::asprintf("%s (L.%d)", function, line);
}

} // namespace qvpcwifi

QvSvcPCWIFILogManager& QvSvcPCWIFILogManager::sharedManager() {
    std::lock_guard lock(g_managerMutex);
    if (!g_manager) g_manager.reset(new QvSvcPCWIFILogManager());
    return *g_manager;
}

void QvSvcPCWIFILogManager::sharedManagerClose() {
    // Threads may still hold the old manager for a moment: it is retired, not freed at once.
    std::lock_guard lock(g_managerMutex);
    if (g_manager) g_retired.push_back(std::move(g_manager));
    if (g_retired.size() > 8) g_retired.erase(g_retired.begin());
}

const char* QvSvcPCWIFILogManager::labelForLevel(int32_t level) {
    switch (level) {
    case 1:
        return " _Finest_";
    case 2:
        return " _Finer_";
    case 3:
        return " _Fine_";
    case 4:
        return " _Config_";
    case 5:
        return " _Info_";
    case 6:
        return " _Warning_";
    case 7:
        return " _Error_";
    case 8:
        return " _Severe_";
    default:
        return " _Unset_";
    }
}

int32_t QvSvcPCWIFILogManager::outputLevelForSetting(int32_t setting) {
    switch (setting) {
    case 1:
        return 6;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 9;
    }
}

void QvSvcPCWIFILogManager::setLogInfo(const QString& path, int32_t levelSetting, uint32_t maxFileKBSize) {
    QMutexLocker locker(&_lock);
    _logFilePath = path;
    _outputLevel = outputLevelForSetting(levelSetting);
    _u64MaxFileSize = uint64_t(maxFileKBSize) * 1024;
}

bool QvSvcPCWIFILogManager::setLogModeLevel(int32_t levelSetting) {
    QMutexLocker locker(&_lock);
    _outputLevel = outputLevelForSetting(levelSetting);
    return true;
}

QString QvSvcPCWIFILogManager::createLogMessageFromLog(const QString& message, int32_t level) const {
    const QString date = QDateTime::currentDateTime().toString("yyyy/MM/dd HH:mm:ss");
    const bool mainThread = gettid() == getpid();
    const QString thread = QString::asprintf(mainThread ? " (THREAD: %x(Main) PID: %d PPID: %d)"
                                                        : " (THREAD: %x PID: %d PPID: %d)",
                                             unsigned(gettid()), int(getpid()), int(getppid()));
    return "[" + date + "]" + thread + labelForLevel(level) + " " + message + "\n";
}

QString QvSvcPCWIFILogManager::getModelName() {
    utsname u{};
    if (uname(&u) != 0) return QString();
    return QString::fromUtf8(u.machine);
}

QString QvSvcPCWIFILogManager::createSystemProfeleString(bool* ok) {
    if (ok) *ok = false;
    utsname u{};
    uname(&u);
    struct statvfs vfs {};
    if (statvfs(QDir::tempPath().toLocal8Bit().constData(), &vfs) != 0) return QString();
    const uint64_t size = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    const uint64_t freeSize = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    struct sysinfo si {};
    sysinfo(&si);
    QString s;
    s += "[Hardware Information]\n";
    s += "Host Name: PC\n";
    s += "Model Name: " + getModelName() + "\n";
    s += QString("System Name: %1\n").arg(QString::fromUtf8(u.sysname));
    s += QString("System Version: %1\n").arg(QString::fromUtf8(u.release));
    s += QString("Language: %1\n").arg(QLocale::system().name());
    s += QString::asprintf("System Size: %llu\n", (unsigned long long)size);
    s += QString::asprintf("System Free Size: %llu\n", (unsigned long long)freeSize);
    s += QString::asprintf("Memory Size: %lu\n", (unsigned long)(uint64_t(si.totalram) * si.mem_unit));
    s += QString::asprintf("Free Memory: %lu\n", (unsigned long)meminfoBytes("MemFree"));
    s += QString::asprintf("Active Memory: %lu\n", (unsigned long)meminfoBytes("Active"));
    s += QString::asprintf("Inactive Memory: %lu\n", (unsigned long)meminfoBytes("Inactive"));
    s += QString::asprintf("Wire Memory: %lu\n", (unsigned long)meminfoBytes("Mlocked"));
    s += "\n";
    if (ok) *ok = true;
    return s;
}

QString QvSvcPCWIFILogManager::backupPathFor(const QString& path, const QDateTime& now) {
    const QFileInfo fi(path);
    const QString ext = fi.suffix();
    QString base = path;
    if (!ext.isEmpty()) base.chop(ext.size() + 1);
    if constexpr (qvpcwifi::kForWiFiTool) return base + "." + ext + ".bak";
    const QDate d = now.date();
    const QTime t = now.time();
    return base +
           QString::asprintf("_%d%.2d%.2d%.2d%.2d%.2d.", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second()) +
           ext;
}

void QvSvcPCWIFILogManager::backUpOldLog() {
    QMutexLocker locker(&_lock);
    if (!QFile::exists(_logFilePath)) return;
    const QString target = backupPathFor(_logFilePath, QDateTime::currentDateTime());
    if constexpr (qvpcwifi::kForWiFiTool) QFile::remove(target);
    QFile::rename(_logFilePath, target);
}

bool QvSvcPCWIFILogManager::outputLog(const QString& line) {
    QMutexLocker locker(&_lock);
    return outputLogLocked(line);
}

bool QvSvcPCWIFILogManager::outputLogLocked(const QString& line) {
    if (_outputLevel == 9) return true;
    try {
        if (!QFile::exists(_logFilePath)) {
            bool ok = false;
            const QString block = createSystemProfeleString(&ok);
            if (!ok) throw std::runtime_error("Failed in outputting log");
            qvpcwifi::outputAppendToFilePath(block, _logFilePath);
        }
        if (uint64_t(QFileInfo(_logFilePath).size()) >= _u64MaxFileSize) backUpOldLog();
        qvpcwifi::outputAppendToFilePath(line, _logFilePath);
        return true;
    } catch (const std::exception& e) {
        qvpcwifi::systemLog("QvSvcPCWIFILogManager/outputLog:");
        qvpcwifi::systemLog(QString::fromUtf8(e.what()));
        return false;
    }
}

void QvSvcPCWIFILogManager::addLog(const QString& message, int32_t level) {
    QMutexLocker locker(&_lock);
    const QString line = createLogMessageFromLog(message, level);
    if (_outputLevel != 9 && level >= _outputLevel) {
        if (!_logFilePath.isEmpty()) outputLogLocked(line);
    } else if (level >= 6) {
        qvpcwifi::systemLog(line);
    }
}
