/*
 * Supplies the small helpers that the receipt database code builds on. The current database folder
 * is the main shared state: it is set once a database is chosen, and the data and image paths are
 * derived from it at each call, so they follow a change at once. The text helpers build on
 * Str2Int, whose lenient reading decides how versions and area texts behave on odd input. The disk
 * checks both take their figure from freeBytesOfVolume, where a test can replace it.
 */
#include "convert/legacy/receipt/QVRCommon.h"

#include "convert/engine/QVRLog.h"

#include "qv/strings/LocalizedString.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QStorageInfo>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace qv::convert::receipt {

namespace {

// Guards g_currentFolder; the accessors copy the text under the lock, so no caller holds a
// reference to the shared string.
QMutex g_folderLock;
QString g_currentFolder;
std::atomic<bool> g_freeOverrideSet{false};
std::atomic<qint64> g_freeOverride{0};

QString withSlash(const QString& path) {
    return path.endsWith('/') ? path : path + '/';
}

} // namespace

QString currentDBFolder() {
    QMutexLocker lock(&g_folderLock);
    return g_currentFolder;
}

void setCurrentDBFolder(const QString& folder) {
    QMutexLocker lock(&g_folderLock);
    g_currentFolder = folder;
}

// Both "/a/db" and "/a/db/" give "/a/db/qvrdat/". Whether the folder exists is not checked.
std::optional<QString> getSqliteFolderPath() {
    const QString folder = currentDBFolder();
    if (folder.isEmpty()) return std::nullopt;
    return withSlash(folder) + QStringLiteral("qvrdat/");
}

std::optional<QString> getImageFolderpath() {
    const QString folder = currentDBFolder();
    if (folder.isEmpty()) return std::nullopt;
    return withSlash(folder) + QStringLiteral("qvrimg/body/");
}

QString QVRgetLocalString(const QString& key) {
    if (key.isEmpty()) {
        QVRLog("%s err param.", "QVRgetLocalString");
        return {};
    }
    return qv::strings::hasLocalizedString(key) ? qv::strings::localizedString(key) : key;
}

// Counts only these four characters as blank; another kind of space, such as a no-break space,
// makes the text non-empty.
bool isEmptyString(const QString& text) {
    for (const QChar c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return false;
    return true;
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(start, end - start);
}

QString convertString2DBString(const QString& text) {
    QString doubled = text;
    doubled.replace('\'', QStringLiteral("''"));
    return trimBlanks(doubled);
}

// The default is used only for a null text. "12abc" gives 12, while "" and "abc" give 0.
// "5000000000" is held at INT32_MAX, but a number too large even for 64 bits fails to convert and
// gives 0.
int Str2Int(const QString& text, int defaultValue) {
    if (text.isNull()) return defaultValue;
    // The leading integer of the text, as the platform's integer value reads it.
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    bool ok = false;
    const qint64 v = t.left(i).toLongLong(&ok);
    if (!ok) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int(v);
}

// The fixed locale keeps the stored text independent of the user's regional settings. An invalid
// date gives an empty text, which setReceiptDate checks for.
QString convertDate2String(const QDateTime& date) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date.toLocalTime(), "yyyy-MM-dd HH:mm:ss");
}

// Stores the right and bottom edges, not the width and height: page 2 with x 10.5, y 20, width 100
// and height 50 gives "2/10/20/110/70".
QString convertPageAndRect2String(int page, const QRectF& rect) {
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(page)
        .arg(qint64(rect.x()))
        .arg(qint64(rect.y()))
        .arg(qint64(rect.x() + rect.width()))
        .arg(qint64(rect.y() + rect.height()));
}

int convertString2PageAndRect(const QString& text, QRectF* rect, int* page) {
    if (text.isNull() || !rect || !page) {
        QVRLog("%s err param.", "convertString2PageAndRect");
        return -2;
    }
    const QStringList parts = text.split('/');
    if (parts.size() != 5) return -30;
    // All parts are read before an output is written, so a failure leaves the caller's values
    // alone. Width and height come back as differences of the edges: "2/10/20/110/70" gives page 2
    // and a 100 by 50 rectangle at 10, 20. The subtraction is done in double so that it cannot
    // overflow an int.
    int v[5];
    for (int i = 0; i < 5; ++i) {
        v[i] = Str2Int(parts[i], -99999);
        if (v[i] == -99999) {
            QVRLog("Error number while parsing ocr area. %d:%s", i, parts[i].toUtf8().constData());
            return -30;
        }
    }
    *page = v[0];
    *rect = QRectF(v[1], v[2], double(v[3]) - v[1], double(v[4]) - v[2]);
    return 0;
}

// Parts compare as numbers, so "5.10" is above "5.9". Extra parts are ignored: "5.1" and "5.1.3"
// give 0, so 0 does not mean that the texts are equal.
int compareVersion(const QString& a, const QString& b) {
    const QStringList pa = a.split('.'), pb = b.split('.');
    const qsizetype n = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = Str2Int(pa[i], 0), y = Str2Int(pb[i], 0);
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

int getLanguageType(const QString& localization) {
    QString l = localization;
    if (l.isEmpty()) {
        const QStringList ui = QLocale().uiLanguages();
        if (!ui.isEmpty()) l = ui.first();
    }
    auto is = [&](const char* s) { return l.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    // Prefix tests accept regional forms, so "fr-CA" gives 1; a language that matches no test
    // falls back to 0, English.
    if (l.startsWith("en")) return 0;
    if (l.startsWith("fr")) return 1;
    if (is("de")) return 2;
    if (is("es")) return 5;
    if (is("it")) return 3;
    if (l.startsWith("pt")) return 4;
    if (l.startsWith("ru")) return 6;
    if (l.startsWith("ko")) return 9;
    if (is("zh-Hans")) return 7;
    if (is("zh-Hant")) return 8;
    return 0;
}

bool isFileExist(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Missing parent folders are made too. A file already at the path counts as a failure, not as a
// folder to reuse.
int createFolder(const QString& path) {
    if (path.isEmpty()) return -2;
    const QFileInfo info(path);
    if (info.isDir()) return 0;
    if (info.exists() || !QDir().mkpath(path)) {
        QVRLog("%s create folder failed.", "createFolder");
        return -27;
    }
    return 0;
}

void deleteFile(const QString& path, bool isFolder) {
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone, so the link test is needed
    // to still remove it.
    if (!info.exists() && !info.isSymLink()) return;
    // A link to a folder is treated as a file: the link itself is removed and the contents of its
    // target stay. A mismatch between isFolder and the item does nothing.
    if (isFolder && info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (!isFolder && (!info.isDir() || info.isSymLink()))
        QFile::remove(path);
}

// Blocks the calling thread between tries: with the defaults, up to nine waits of one second.
bool renameFile(const QString& from, const QString& to, int attempts, int waitMs) {
    if (from.isEmpty() || to.isEmpty() || !QFileInfo(from).exists()) return false;
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    for (int i = 0; i < attempts; ++i) {
        // RENAME_NOREPLACE makes the test for an existing target and the move one step, so an item
        // that appears in between is not overwritten. EEXIST ends the tries at once; other errors
        // are retried.
        if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) return false;
        if (i + 1 < attempts) QThread::msleep(waitMs);
    }
    return false;
}

std::optional<qint64> freeBytesOfVolume(const QString& path) {
    if (g_freeOverrideSet.load()) return g_freeOverride.load();
    QStorageInfo storage(path);
    if (!storage.isValid()) return std::nullopt;
    return storage.bytesAvailable();
}

void setFreeBytesOverrideForTests(std::optional<qint64> bytes) {
    // The figure is stored before the flag, so a thread that sees the override switched on also
    // sees its figure.
    g_freeOverride.store(bytes.value_or(0));
    g_freeOverrideSet.store(bool(bytes));
}

// The result is the reverse of isDiskHaveFreeSize: true means too little space. An unknown or zero
// figure counts as short, even when no bytes are asked for.
bool QVRcheckDiskSize(const QString& path, qint64 bytes) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return true;
    const auto free = freeBytesOfVolume(path);
    return !free || *free == 0 || *free < bytes;
}

// A path that does not exist has size 0, so only the extra bytes count. A file of 100 bytes with
// factor 2 and 50 extra bytes needs 250, and exactly 250 free is enough. An unknown free space
// gives false.
bool isDiskHaveFreeSize(const QString& file, const QString& volumePath, double extraBytes, float factor) {
    qint64 size = 0;
    const QFileInfo info(file);
    if (info.isFile()) {
        size = info.size();
    } else if (info.isDir()) {
        // Adds up hidden files and those in subfolders, but leaves out links, whose targets are
        // not part of the folder's own size.
        QDirIterator it(file, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext())
            size += QFileInfo(it.next()).size();
    }
    const auto free = freeBytesOfVolume(volumePath);
    if (!free) return false;
    const double need = double(size) * double(factor) + extraBytes;
    return need <= double(*free);
}

} // namespace qv::convert::receipt
