/*
 * Provides the log level and line format, the service's file locations, SHA-256 helpers and a
 * version parser. The first log call loads the level from a settings file, which is copied from a
 * template if it does not exist yet. Finding that file can itself log, so the default level is put
 * in force before the reading starts. Everything else here keeps no state.
 */
#include "WebSDKLog.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>

namespace qv::websdk {

namespace {

// Holds kLevelUnread until the first reader stores a level; g_reading picks the one thread that
// does the reading.
std::atomic<int> g_level{kLevelUnread};
std::atomic<bool> g_reading{false};

void toStdout(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    // Flushed at once, since stdout is buffered when it is not a terminal.
    std::fflush(stdout);
}

// The log settings, copied from the logging library's template on first use.
std::optional<QVariantMap> getQVLogPlist() {
    const std::optional<QString> path = getPathFor(AppSpecificPath::LOG_PLIST_FILE);
    if (!path) {
        toStdout("failed to find appSupportPath.");
        return std::nullopt;
    }
    auto read = [](const QString& file) -> std::optional<QVariantMap> {
        const QVariant value = qv::plist::readPlist(file);
        // A file whose root is not a dictionary counts as having no settings.
        if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
        return value.toMap();
    };
    // An existing settings file is used as it is, and the template does not replace it.
    if (QFileInfo::exists(*path)) return read(*path);
    const QString resources = QString::fromStdString(qv::paths::resourceDir("QVLog"));
    if (!QFileInfo(resources).isDir()) {
        toStdout("QVLog resource folder not exist, " + resources.toStdString());
        return std::nullopt;
    }
    const QString templatePath = resources + QStringLiteral("/QVLog.plist");
    if (!QFileInfo::exists(templatePath)) {
        toStdout("temple Plist File Path not exist, " + templatePath.toStdString());
        return std::nullopt;
    }
    const QString folder = QFileInfo(*path).path();
    // QFile::copy does not create missing folders, so the path is made first.
    if (!QDir().mkpath(folder) || !QFile::copy(templatePath, *path)) return std::nullopt;
    return read(*path);
}

} // namespace

int getLogLevel() {
    const int level = g_level.load(std::memory_order_acquire);
    if (level != kLevelUnread) return level;
    // One thread reads; the others, and lines written during the read, see the default.
    if (g_reading.exchange(true)) return 3;
    // Stored before the reading because getPathFor may log an error, which calls this function
    // again; that nested call then returns at the first test.
    g_level.store(3, std::memory_order_release);
    if (const std::optional<QVariantMap> settings = getQVLogPlist()) {
        const QVariant value = settings->value(QStringLiteral("LogLevel"));
        // Only a number; a text such as "4" leaves the default.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int ||
            value.typeId() == QMetaType::ULongLong)
            g_level.store(int(value.toLongLong()), std::memory_order_release);
    }
    return g_level.load(std::memory_order_acquire);
}

void resetLogLevelForTesting() {
    g_level.store(kLevelUnread);
    // The flag stays set after a read, so without clearing it the next call would return 3 and not
    // read the settings again.
    g_reading.store(false);
}

void writeLine(int, const char* tag, const char* file, const char* function, int line,
               const std::string& items) {
    // The level is not used, as logAt has already compared it. The tag brings its own trailing
    // space, giving for example "[WARN] Records.cpp[12] (decode): text".
    std::string text = tag;
    text += qv::paths::lastPathComponent(file ? file : "");
    text += '[';
    text += std::to_string(line);
    text += "] (";
    text += function ? function : "";
    text += "): ";
    text += items;
    // Every level goes out at the same system-log priority; the tag tells the level.
    qv::log::writeTraceLine(text);
}

std::optional<QString> getPathFor(AppSpecificPath which) {
    // Handled apart because it searches several machine-wide folders and creates none of them.
    if (which == AppSpecificPath::LOCATE_FILE) {
        // The machine-wide data folders: the first that holds the file, else the first of them.
        const QString relative = QStringLiteral("/Quelt/QuvindraWebSDK/locale.dat");
        std::optional<QString> first;
        for (const std::string& dir : qv::paths::dataDirs()) {
            const QString candidate = QString::fromStdString(dir) + relative;
            if (!first) first = candidate;
            if (QFileInfo::exists(candidate)) return candidate;
        }
        // Reached without a candidate only when there are no data folders at all.
        if (!first) WS_LOG_ERROR("Can't ensure Application Support Directory.");
        return first;
    }
    const std::string support = qv::paths::applicationSupportDir();
    // Only the support folder itself is created here; callers must create whatever lies below it.
    if (support.empty() || !qv::paths::ensureDir(support)) {
        WS_LOG_ERROR("Can't ensure Application Support Directory.");
        return std::nullopt;
    }
    const char* relative = "";
    switch (which) {
    case AppSpecificPath::DATA_FOLDER:
        relative = "Quelt/QuvindraWebSDK/data";
        break;
    case AppSpecificPath::PLIST_EXPORT_FOLDER:
        relative = "Quelt/Quvindra/Quvindra Manager/Extension";
        break;
    case AppSpecificPath::LOG_PLIST_FILE:
        relative = "Quelt/QuvindraWebSDK/qvwebsdk.plist";
        break;
    // Already answered above; the case keeps the switch complete over the enum.
    case AppSpecificPath::LOCATE_FILE:
        break;
    }
    return QString::fromStdString(qv::paths::joinPath(support, relative));
}

QString sha256(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString sha256(const QString& text) {
    return sha256(text.toUtf8());
}

std::optional<QString> sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads at most 65536 bytes at a time, so memory use does not grow with the file. An empty
    // file skips the loop and gets the digest of empty input, not none.
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 16);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
        hash.addData(piece);
    }
    // Catches an error that ended the loop, which would otherwise pass off the digest of a partial
    // file as complete.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<std::array<quint32, 3>> splitJsVersion(const QString& text) {
    const QStringList parts = text.split(u'_');
    // Empty parts are kept by split, so "1__3" has three parts and fails later on the empty one.
    if (parts.size() != 3) return std::nullopt;
    std::array<quint32, 3> numbers{};
    for (int i = 0; i < 3; ++i) {
        QString part = parts.at(i);
        if (part.startsWith(u'+'))
            part.remove(0, 1);
        else if (part.startsWith(u'-')) {
            // A minus sign only in front of zero.
            part.remove(0, 1);
            // "-0" and "-00" are accepted as zero, while "-2" or a lone "-" is refused: "+1_-0_3"
            // gives {1, 0, 3}.
            if (part.isEmpty() || part.contains(QRegularExpression(QStringLiteral("[^0]"))))
                return std::nullopt;
        }
        if (part.isEmpty()) return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9') return std::nullopt;
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok);
        // Each part must fit 32 bits: 4294967295 passes and 4294967296 does not.
        if (!ok || value > 0xFFFFFFFFull) return std::nullopt;
        numbers[i] = quint32(value);
    }
    return numbers;
}

QString serviceBundleId() {
    return QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QuvindraWebSDKService");
}

} // namespace qv::websdk
