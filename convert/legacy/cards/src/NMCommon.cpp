/*
 * Answers the card store code's questions about settings, versions, folders and files, and turns
 * half-width Japanese text into full width. The version, database and reserve getters all read one
 * settings map through bundleSettings(), which a mutex guards. The folder checks build on lstat,
 * the write check and the name of the store's SQLite file, so the choice between the two file
 * names is made in one place. Text conversion runs in layers: formatValue calls convertHalfToFull,
 * which cuts the text into chunks for convertDBC2SBC, which in turn uses the two single-character
 * converters.
 */
#include "convert/legacy/cards/NMCommon.h"

#include "convert/legacy/receipt/QVRCommon.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::convert::cards {

namespace {

QMutex g_settingsLock;
// The resource's settings once read; g_settingsOverride wins over them while it holds a value.
// Both are touched only with g_settingsLock held.
std::optional<QVariantMap> g_settings;
std::optional<QVariantMap> g_settingsOverride;
std::function<bool(const QString&)> g_writableCheck;

// Drops trailing slashes but keeps a lone "/". Without this QFileInfo would see an empty file name
// in "x/a.cxdb/" and report no suffix.
QString stripSlash(QString path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// Whether the item carries the immutable attribute; false where the file system cannot tell.
bool isImmutable(const QString& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW makes it fail on a symbolic
    // link, which therefore counts as not immutable.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
    ::close(fd);
    return immutable;
}

// Whether lstat can read the item: 1 yes, 0 it does not exist, -1 its attributes cannot be read.
int statItem(const QString& path, struct stat* st) {
    if (::lstat(QFile::encodeName(path).constData(), st) == 0) return 1;
    // ENOTDIR means that a parent in the path is not a folder, so the item cannot exist either.
    // Other errors, such as a denied search permission, leave its existence unknown.
    return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
}

// The full-width form of each unit from U+FF61 to U+FF9F.
constexpr char16_t kFullWidth[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
// The table is indexed by ch - 0xFF61 without a further check, so it must hold exactly 63 entries.
static_assert(std::size(kFullWidth) == 0xFF9F - 0xFF61 + 1);

constexpr char16_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;

// The range also takes in the half-width punctuation and the two sound marks, not just the kana.
bool isHalfWidthKana(char16_t ch) {
    return ch >= 0xFF61 && ch <= 0xFF9F;
}

} // namespace

std::optional<QString> NMgetLocalString(const QString& key) {
    if (key.isEmpty() || !qv::strings::hasLocalizedString(key)) return std::nullopt;
    return qv::strings::localizedString(key);
}

// Reads the resource on the first call without an override and keeps the result, even an empty map
// when the file gives no dictionary. Callers get a copy, so they can use it after the lock is
// released.
QVariantMap bundleSettings() {
    QMutexLocker lock(&g_settingsLock);
    if (g_settingsOverride) return *g_settingsOverride;
    if (!g_settings) {
        const QString path = QString::fromStdString(qv::paths::resourceDir("QvhConverter")) +
                             QStringLiteral("/NomiroInfo.plist");
        g_settings = qv::plist::readPlist(path).toMap();
    }
    return *g_settings;
}

void setBundleSettingsForTests(std::optional<QVariantMap> settings) {
    QMutexLocker lock(&g_settingsLock);
    g_settingsOverride = std::move(settings);
}

// Each field is cut to four bits, so 22.4.0 gives 8192 + 512 + 64 = 8768, while a minor of 16
// would wrap to 0.
int encodeSystemVersion(int major, int minor, int patch) {
    return ((major / 10) & 0xF) << 12 | ((major % 10) & 0xF) << 8 | (minor & 0xF) << 4 | (patch & 0xF);
}

int NMgetSystemVersion() {
    const QStringList parts = QSysInfo::productVersion().split('.');
    bool ok = false;
    const int major = parts.value(0).toInt(&ok);
    if (!ok || major <= 0) return 4176;
    // A missing or non-numeric minor or patch part counts as 0, so "12" is encoded like 12.0.0.
    return encodeSystemVersion(major, parts.value(1).toInt(), parts.value(2).toInt());
}

std::optional<QString> getProductVersion() {
    const QVariant v = bundleSettings().value(QStringLiteral("NM CFBundleShortVersionString"));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = v.toString();
    if (text.isEmpty()) return QString();
    const QStringList p = text.split('.');
    if (p.size() == 1) return QStringLiteral("V%1").arg(p[0]);
    if (p.size() == 2) return QStringLiteral("V%1%2").arg(p[0], p[1]);
    return QStringLiteral("V%1%2L%3").arg(p[0], p[1], p[2]);
}

QString getCurrentNMVersion() {
    const QVariant v = bundleSettings().value(QStringLiteral("NM CFBundleShortVersionString"));
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return QString();
    const QStringList p = v.toString().split('.');
    if (p.size() == 1) return p[0] + QStringLiteral(".0");
    return p[0] + '.' + p[1];
}

int getDatabaseVersion() {
    const QVariant v = bundleSettings().value(QStringLiteral("NM Database Version"));
    if (!qv::plist::variantIsNumber(v)) return 1;
    // A number that has no integer form is cut toward zero through its double value.
    return int(qv::plist::variantAsInteger(v).value_or(qint64(v.toDouble())));
}

QString getDatabaseSuffix() {
    const QVariant v = bundleSettings().value(QStringLiteral("Database Name"));
    return v.typeId() == QMetaType::QString ? v.toString() : QStringLiteral("cxdb");
}

qint64 g_lDiskSize() {
    const QVariant v = bundleSettings().value(QStringLiteral("NMDiskSize"));
    if (!qv::plist::variantIsNumber(v)) return 524288;
    const double kib = v.toDouble();
    // The comparison also sends a NaN to the default, which equals 512 KiB. The product is cut to
    // whole bytes, so 0.5 gives 512.
    return kib >= 0 ? qint64(kib * 1024) : 524288;
}

bool isCxdbFolder(const QString& folder) {
    return QFileInfo(stripSlash(folder)).suffix().toLower() == QLatin1String("cxdb");
}

QString storeSqliteFileName(const QString& folder) {
    if (isCxdbFolder(folder) && QFileInfo(QDir(folder).filePath(QStringLiteral("Nomiro1.sqldb"))).isFile())
        return QStringLiteral("Nomiro1.sqldb");
    return QStringLiteral("Nomiro.sqldb");
}

bool isWritableItem(const QString& path) {
    if (g_writableCheck) return g_writableCheck(path);
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void setWritableCheckForTests(std::function<bool(const QString&)> check) {
    g_writableCheck = std::move(check);
}

// The order of the tests decides the code when several apply. Immutability comes before the write
// check because access() also refuses an immutable item, which would then be reported as 3 instead
// of 2. A missing Images folder is accepted.
int NMcheckDBAttributes(const QString& folder) {
    if (folder.isEmpty()) return -50;
    struct stat st {};
    const QString sqlite = QDir(folder).filePath(storeSqliteFileName(folder));
    const QString images = QDir(folder).filePath(QStringLiteral("Images"));
    const int folderState = statItem(folder, &st);
    if (folderState < 0) return -50;
    // This must come before the next statItem call, which overwrites st.
    if (folderState == 0 || !S_ISDIR(st.st_mode)) return 1;
    const int sqliteState = statItem(sqlite, &st);
    if (sqliteState < 0) return -50;
    if (sqliteState == 0) return 1;
    const int imagesState = statItem(images, &st);
    if (imagesState < 0) return -50;
    if (isImmutable(folder) || (imagesState == 1 && isImmutable(images))) return 2;
    if (!isWritableItem(folder) || !isWritableItem(sqlite) || (imagesState == 1 && !isWritableItem(images)))
        return 3;
    return 0;
}

// flock belongs to the open file description, so a lock that this same process holds through
// another descriptor also counts as locked. Do not call it to ask about one's own lock.
bool NMCheckDBFileLocked(const QString& lockFile) {
    if (lockFile.isEmpty() || !QFileInfo::exists(lockFile)) return false;
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return true;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked) ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

bool cleanFolder(const QString& path) {
    const QFileInfo info(path);
    // isDir() follows links, so the link test is what keeps a linked folder's contents from being
    // removed.
    if (path.isEmpty() || !info.isDir() || info.isSymLink()) return false;
    return QDir(path).removeRecursively();
}

bool NMcheckDiskSize(const QString& path, qint64 bytes) {
    return receipt::QVRcheckDiskSize(path, bytes);
}

qint64 getSizeWithPath(const QString& path, int* error) {
    struct stat st {};
    if (path.isEmpty() || statItem(path, &st) != 1) {
        if (error) *error = -1;
        return 0;
    }
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks are
    // 4096 bytes. A sparse file counts for less than its length, and a folder's own blocks are
    // included.
    qint64 bytes = qint64(st.st_blocks) * 512;
    if (S_ISDIR(st.st_mode)) {
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (statItem(it.next(), &st) == 1) bytes += qint64(st.st_blocks) * 512;
    }
    if (error) *error = 0;
    return bytes;
}

// The name is only looked up, not reserved. With "x/card.pdf" taken the first candidate is
// "x/card_001.pdf"; only the last suffix is split off, so "a.tar.gz" leads to "a.tar_001.gz".
// Numbers above 999 simply grow wider.
std::optional<QString> GetFileSavablePath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    // exists() follows links and is false for a dangling one, so the link test is needed to treat
    // that name as taken.
    auto taken = [](const QString& p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); };
    if (!taken(path)) return path;
    const QFileInfo info(path);
    const QString ext = info.suffix();
    const QString stem = ext.isEmpty() ? path : path.left(path.size() - ext.size() - 1);
    for (int n = 1; n < 1000000; ++n) {
        const QString candidate =
            stem + QString::asprintf("_%.3d", n) + (ext.isEmpty() ? QString() : QStringLiteral(".") + ext);
        if (!taken(candidate)) return candidate;
    }
    return std::nullopt;
}

// With isPath, "a/.b:c" becomes "a/_b_c"; without it the slash is replaced too and the dot is no
// longer leading, giving "a_.b_c".
QString checkFileName(const QString& name, bool isPath) {
    QString folder, last = name;
    if (isPath) {
        const qsizetype slash = name.lastIndexOf('/');
        if (slash >= 0) {
            folder = name.left(slash + 1);
            last = name.mid(slash + 1);
        }
    }
    if (last.startsWith('.')) last[0] = '_';
    last.replace(':', '_').replace('/', '_');
    return folder + last;
}

QString NMgetUUID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> generateUID() {
    const QUuid id = QUuid::createUuid();
    if (id.isNull()) return std::nullopt;
    return id.toString(QUuid::WithoutBraces).toUpper();
}

const QSet<QChar>& blankAndNewLineCharacters() {
    static const QSet<QChar> set{QChar(0x09), QChar(0x20), QChar(0x3000), QChar(0x0A),
                                 QChar(0x0D), QChar(0x85), QChar(0x2028)};
    return set;
}

QString NMStrNullToEmpty(const std::optional<QString>& value) {
    if (!value) return QString("");
    return receipt::trimBlanks(*value);
}

int JapUnicode_DBC2SBC(char16_t ch, char16_t* out) {
    if (!out) return 1;
    // The full-width forms lie at a fixed distance of 0xFEE0, so U+0041 becomes U+FF21. The space,
    // 0x20, is outside the range and is reported as not converted.
    if (ch >= 0x21 && ch <= 0x7E) {
        *out = char16_t(ch + 0xFEE0);
        return 0;
    }
    if (isHalfWidthKana(ch)) {
        *out = kFullWidth[ch - 0xFF61];
        return 0;
    }
    return 1;
}

int ConvertJapChar2SBC(char16_t ch, int mark, char16_t* out) {
    if (!out) return 1;
    // Only these rows compose: U+FF76 to U+FF84 take the voiced mark, U+FF8A to U+FF8E either
    // mark. In Unicode the voiced form follows its plain kana by 1 and the semi-voiced by 2, so
    // U+FF8A, plain U+30CF, gives U+30D0 or U+30D1.
    const bool kaToTo = ch >= 0xFF76 && ch <= 0xFF84, haToHo = ch >= 0xFF8A && ch <= 0xFF8E;
    if (mark == 1 && (kaToTo || haToHo)) {
        *out = char16_t(kFullWidth[ch - 0xFF61] + 1);
        return 0;
    }
    if (mark == 2 && haToHo) {
        *out = char16_t(kFullWidth[ch - 0xFF61] + 2);
        return 0;
    }
    return 1;
}

void convertDBC2SBC(const char16_t* source, char16_t* target, int targetUnits) {
    if (!target || targetUnits <= 0) return;
    int written = 0;
    // One unit of the target is kept for the closing zero. A null source therefore still yields an
    // empty, terminated text.
    for (int i = 0; source && i < 256 && source[i] != 0 && written < targetUnits - 1; ++i) {
        const char16_t ch = source[i];
        if (!isHalfWidthKana(ch)) {
            target[written++] = ch;
            continue;
        }
        const char16_t next = i + 1 < 256 ? source[i + 1] : 0;
        char16_t marked = 0;
        // A mark that fits its kana is consumed with it: U+FF76 U+FF9E becomes the single U+30AC.
        // Any other mark is left for the next round, which writes it as a character of its own,
        // U+309B or U+309C.
        if ((next == kSemiVoicedMark && ConvertJapChar2SBC(ch, 2, &marked) == 0) ||
            (next == kVoicedMark && ConvertJapChar2SBC(ch, 1, &marked) == 0)) {
            target[written++] = marked;
            ++i;
            continue;
        }
        JapUnicode_DBC2SBC(ch, &target[written++]);
    }
    target[written] = 0;
}

int convertHalfToFull(const std::optional<QString>& text, QString* out) {
    if (!text || !out) return -50;
    // The text in chunks of 256 units, each converted as the earlier code converted one buffer; a
    // mark is never parted from its kana.
    QString result;
    const std::u16string units = text->toStdU16String();
    size_t start = 0;
    while (start < units.size()) {
        size_t end = std::min(units.size(), start + 256);
        // convertDBC2SBC cannot see past its 256 units, so a chunk that would end just before a
        // mark gives up its last unit. With a mark at index 256 the first chunk is units 0 to 254
        // and the next starts with the kana at 255. A shortened chunk still has 255 units, so the
        // loop advances.
        if (end < units.size() && (units[end] == kVoicedMark || units[end] == kSemiVoicedMark)) --end;
        std::u16string chunk = units.substr(start, end - start);
        // Conversion never lengthens the text, so the chunk's size plus the closing zero is
        // enough.
        std::u16string converted(chunk.size() + 1, u'\0');
        convertDBC2SBC(chunk.c_str(), converted.data(), int(converted.size()));
        result += QString::fromUtf16(converted.c_str());
        start = end;
    }
    *out = result;
    return 0;
}

// Nothing becomes an empty text here, so the -50 of convertHalfToFull cannot occur and its result
// needs no check.
QString formatValue(const std::optional<QString>& text) {
    if (!text) return QString("");
    QString out;
    convertHalfToFull(text, &out);
    return out;
}

} // namespace qv::convert::cards
