/*
 * Gathers the small services the viewer's other code leans on: filling message texts, logging,
 * settings, the help book, free disk space and detecting changed files. The log sink, the volume
 * query and the help opener are replaceable hooks held for the whole process; when one is not set,
 * the system's own call is used. Failures come back as false, an empty string or a negative code,
 * and the help functions also log theirs. Log lines pass a level check before they reach the sink
 * or syslog.
 */
#include "qv/pageviewer/ViewerServices.h"

#include <qv/Paths.h>
#include <qv/defaults/Defaults.h>
#include <qv/strings/LocalizedString.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <syslog.h>

#include <atomic>
#include <mutex>

namespace qv::pageviewer {
namespace {

// Atomic, so the level can be read and changed from several threads without taking the sink's
// lock.
std::atomic<uint64_t> g_LogLevel{kLogNothing};

// These holders are function-local statics, built at first use, so they work even when called
// while globals of other sources are still being initialised.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const QString&)>& logSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
VolumeQuery& volumeQuery() {
    static VolumeQuery query;
    return query;
}
std::mutex& helpMutex() {
    static std::mutex m;
    return m;
}
HelpOpener& helpOpener() {
    static HelpOpener opener;
    return opener;
}

} // namespace

// Goes by the stored type, not by whether the value converts: the string "12" is no number here,
// while a bool is.
bool isNumberValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Numbered placeholders count from 1 and do not move the running position used by %@, %d and %ld.
// With the arguments a and b, "%2 of %@" gives "b of a". A placeholder without an argument, such
// as %0 or one past the end, becomes empty text.
QString fillArguments(const QString& text, const QVariantList& arguments) {
    static const QRegularExpression placeholder(QStringLiteral("%(@|l?d|\\d+)"));
    int next = 0;
    QString out;
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        const QString kind = m.captured(1);
        int index = next;
        if (kind.front().isDigit())
            index = kind.toInt() - 1;
        else
            ++next;
        out += index >= 0 && index < arguments.size() ? arguments.at(index).toString() : QString();
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

uint64_t logLevel() {
    return g_LogLevel.load();
}

void setLogLevel(uint64_t level) {
    g_LogLevel.store(level);
}

void qvpmLog(uint64_t level, const QString& message) {
    static const char* const names[] = {"INF", "WRN", "ERR"};
    // The range check also protects the lookup in names, which is indexed by level - 1.
    if (message.isEmpty() || level < kLogInfo || level > kLogError || level < g_LogLevel.load()) return;
    const QString line = QStringLiteral("[%1] %2").arg(QLatin1String(names[level - 1]), message);
    // The lock is held while the sink runs, so a sink must not log or replace itself: the mutex is
    // not recursive.
    std::lock_guard lock(sinkMutex());
    if (logSink())
        logSink()(line);
    else
        ::syslog(level == kLogError     ? LOG_ERR
                 : level == kLogWarning ? LOG_WARNING
                                        : LOG_INFO,
                 "%s", line.toUtf8().constData());
}

void setLogSink(std::function<void(const QString&)> sink) {
    std::lock_guard lock(sinkMutex());
    logSink() = std::move(sink);
}

QString localizedStringByButtonCode(int code) {
    // Indexed by button code, so the order must follow the kButton constants, with Replace last.
    static const char* const keys[] = {"IDS_BUTTON_MSG_OK", "IDS_BUTTON_MSG_CANCEL", "IDS_BUTTON_MSG_YES",
                                       "IDS_BUTTON_MSG_NO", "IDS_BUTTON_MSG_Replace"};
    if (code < 0 || code > kButtonReplace) return {};
    return qv::strings::localizedString(keys[code]);
}

// Any code outside Cancel to Replace becomes OK, so the info message has a valid default button.
// infoAlternateButton does the same with Cancel as its fallback.
int infoDefaultButton(int code) {
    return code >= kButtonCancel && code <= kButtonReplace ? code : kButtonOK;
}

int infoAlternateButton(int code) {
    return code >= kButtonOK && code <= kButtonReplace ? code : kButtonCancel;
}

QString errorMessageText(int errorId, const QVariantList& arguments) {
    const QString undefined = QString::asprintf("Undefined Err:%4d", errorId);
    // Three cases end without a real text: an id outside 1 to 120 or an empty text gives the
    // "Undefined Err" line (130 gives "Undefined Err: 130"), and a missing key gives "No
    // Resource".
    if (errorId < 1 || errorId > 120) return undefined;
    const QString key = QString::asprintf("IDS_MSG_ERR_%04d", errorId);
    if (!qv::strings::hasLocalizedString(key)) return QStringLiteral("No Resource");
    const QString text = qv::strings::localizedString(key);
    if (text.isEmpty()) return undefined;
    return fillArguments(text, arguments);
}

bool savePlistWithValue(const QVariant& value, const QString& key) {
    if (!value.isValid() || key.isEmpty()) return false;
    return Defaults::standard()->setValue(key, value);
}

// Reading can also write: when neither the key nor, for the folder key, the default path has a
// value, the Pictures folder is stored as the default path and returned.
QString copyConfigForKey(const QString& key) {
    if (key.isEmpty()) return {};
    Defaults* defaults = Defaults::standard();
    const QString stored = defaults->value(key).toString();
    if (!stored.isEmpty()) return stored;
    if (key.compare(QLatin1String(kFolderPathKey), Qt::CaseInsensitive) == 0) {
        const QString fallback = defaults->value(QLatin1String(kDefaultPathKey)).toString();
        if (!fallback.isEmpty()) return fallback;
    }
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    defaults->setValue(QLatin1String(kDefaultPathKey), pictures);
    return pictures;
}

// Also true when the two versions are equal.
bool isMacOSXVersionAbove(uint32_t packed) {
    return kSystemVersion >= packed;
}

// The lowest four bits of the system version are masked off before the comparison, so 0x1068 would
// match 0x1060. A packed value with any of those bits set can never match.
bool isSpecialSystemVersion(uint32_t packed) {
    return (kSystemVersion & ~0xFu) == packed;
}

// The result leaves out the .lproj ending, which LocateHelpPage adds back. The order of choice is
// the current language, then English, then the first folder by name. On failure the output stays
// empty.
int GetPreferLocalResourcePath(QString* out) {
    if (!out) return -50;
    out->clear();
    const QString resources =
        QString::fromStdString(qv::paths::joinPath(qv::paths::resourceDir("QuvindraViewer"), "Resources"));
    const QDir book(resources);
    if (!book.exists()) return -43;
    const QStringList languages = book.entryList({QStringLiteral("*.lproj")}, QDir::Dirs, QDir::Name);
    if (languages.isEmpty()) return -50;
    QString language = qv::strings::currentLanguage();
    // The list holds folder names, hence the added ending here and the six characters of ".lproj"
    // cut from the first entry.
    if (!languages.contains(language + QStringLiteral(".lproj")))
        language = languages.contains(QStringLiteral("en.lproj")) ? QStringLiteral("en")
                                                                  : languages.first().chopped(6);
    *out = book.filePath(language);
    return 0;
}

void setHelpOpener(HelpOpener opener) {
    std::lock_guard lock(helpMutex());
    helpOpener() = std::move(opener);
}

int LocateHelpPage(const QString& page, const QString& anchor) {
    if (page.isEmpty()) return -50;
    // The systems that kept their help in the manager's own book are not this one
    // (isSpecialSystemVersion(0x1030) and (0x1060) never hold): the shipped book is read.
    QString folder;
    const int found = GetPreferLocalResourcePath(&folder);
    if (found != 0) {
        qvpmLog(kLogError, QStringLiteral("The help book cannot be found (%1).").arg(found));
        return found;
    }
    const QString path = folder + QStringLiteral(".lproj/QueltQvMonHelp/") + page;
    if (!QFileInfo(path).isFile()) {
        qvpmLog(kLogError, QStringLiteral("The help page %1 is missing.").arg(path));
        return -43;
    }
    // The opener is copied under the lock and called after its release, so an opener may itself
    // call setHelpOpener without blocking.
    HelpOpener opener;
    {
        std::lock_guard lock(helpMutex());
        opener = helpOpener();
    }
    const auto open = [&opener](const QUrl& address) {
        return opener ? opener(address) : QDesktopServices::openUrl(address);
    };
    QUrl address = QUrl::fromLocalFile(path);
    // When the address with its anchor cannot be opened, the page is tried once more without it;
    // only a failure of that second try is reported.
    if (!anchor.isEmpty()) {
        address.setFragment(anchor);
        if (open(address)) return 0;
        address.setFragment(QString());
    }
    if (open(address)) return 0;
    qvpmLog(kLogError, QStringLiteral("Failed to open help."));
    return -1;
}

void setVolumeQuery(VolumeQuery query) {
    volumeQuery() = std::move(query);
}

bool freeBytesOfVolume(const QString& path, uint64_t* freeBytes) {
    if (volumeQuery()) return volumeQuery()(path, freeBytes);
    struct statvfs st {};
    // f_bavail counts the blocks open to ordinary users in units of f_frsize, so these two are
    // multiplied, not f_bfree or f_bsize.
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0) return false;
    *freeBytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    return true;
}

bool checkDiskSize(const QString& path, uint64_t bytes) {
    uint64_t free = 0;
    if (path.isEmpty() || !freeBytesOfVolume(path, &free)) return false;
    // A volume that reports no free space is refused even when zero bytes are asked for.
    return free != 0 && free >= bytes;
}

bool fileIdentity(const QString& path, uint64_t* fileNumber, QDateTime* modified) {
    struct stat st {};
    // The time is cut to whole milliseconds, so a time kept for a later comparison must have the
    // same precision, or getFileChangedStatus sees a change.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    *fileNumber = uint64_t(st.st_ino);
    *modified = QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
    return true;
}

// Gives 0 for unchanged, 1 for changed, 2 when the file is gone or is now a folder, -1001 for
// unusable arguments and -2006 when the file's details cannot be read.
int getFileChangedStatus(const QString& path, const QDateTime& modified, const QVariant& fileNumber) {
    if (path.isEmpty() || !modified.isValid() || !fileNumber.isValid()) return -1001;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return 2;
    uint64_t number = 0;
    QDateTime time;
    if (!fileIdentity(path, &number, &time)) return -2006;
    // Both are compared because a replacement can carry the old time; its different inode number
    // still shows the change.
    if (time != modified || number != fileNumber.toULongLong()) return 1;
    return 0;
}

} // namespace qv::pageviewer
