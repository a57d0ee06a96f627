/*
 * Keeps small property lists under the support folders, holds network-folder accounts in the
 * keyring, and converts between byte arrays, JSON, hexadecimal text and variants. The path helpers
 * feed the readers and writers. Notices are separate numbered files that are only ever added here,
 * the scan status is one file changed through updateLockedPlist, and host information is read and
 * rewritten as a whole dictionary. These functions keep no changing state between calls, so what
 * lasts is in the files and the keyring.
 */
#include "QVCommonFunc.h"

#include "LockedPlist.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::config::QVCommonFunc {

namespace {

constexpr char kNoticeSubPath[] = "Notice";
constexpr char kResidentNoticesSubPath[] = "ResidentNotices/ResidentStatus.plist";
constexpr char kTPSettingName[] = "TPSetting.plist";
constexpr char kHostInfoSubPath[] = "Quelt/Quvindra/QueltQvHostID.plist";
// The names written are built from this prefix and suffix, while writeNoticePlist finds existing
// ones with its own pattern. Change them together: if the pattern no longer matched, every search
// for the highest number would end at 0.
constexpr char kNoticePrefix[] = "Notice_";
constexpr char kNoticeSuffix[] = ".plist";
// The keyring items of network-folder accounts: one per profile, the three values as one secret.
constexpr char kNPService[] = "Quvindra Zove Network Folder";
constexpr char kNPDescription[] = "Quvindra Zove Network Folder Account";

// Indexed by HostInfoKey, so the order must follow that enum; getHostInfoKeyName checks the range
// against kHostHasModifiedUserName, its last value.
constexpr const char* kHostInfoKeys[] = {"HostID", "UserName", "HasModifiedUserName"};

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

bool writeDict(const QString& path, const QVariantMap& dict) {
    return qv::plist::writePlist(path, dict, qv::plist::Format::Xml);
}

bool ensureParent(const QString& path) {
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

// Saving, finding and removing all build their attributes here, so they address the same keyring
// item. The profile ID fills the first two attributes, which makes one item per profile.
qv::keychain::Attributes npItem(const QString& profileId) {
    return {profileId.toStdString(), profileId.toStdString(), kNPDescription, kNPService};
}

} // namespace

QString noticeFolder() {
    return fromStd(qv::paths::joinPath(qv::paths::suiteSupportDir(), kNoticeSubPath));
}

QString scanStatusPlistPath() {
    return fromStd(qv::paths::joinPath(qv::paths::suiteSupportDir(), kResidentNoticesSubPath));
}

QString tpSettingPlistPath() {
    return fromStd(qv::paths::joinPath(qv::paths::suiteSupportDir(), kTPSettingName));
}

// The result is null when there is no application support folder; the callers test for an empty
// path before they touch the file.
QString getHostInfoPlistPath() {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) return QString();
    return fromStd(qv::paths::joinPath(support, kHostInfoSubPath));
}

uint32_t writeNoticePlist(const QVariantMap& notice) {
    if (notice.isEmpty()) {
        QVLOG_WARN("dictNoticeInfo is nil.");
        return kCommonFuncFailure;
    }
    const QString folder = noticeFolder();
    if (!QDir().mkpath(folder)) {
        QVLOG_WARN("failed to create Notice path.");
        return kCommonFuncSuccess;
    }
    // One above the highest number present, so a notice the home application has not read yet is
    // never overwritten.
    int highest = 0;
    // Any run of digits counts, whatever its width, and gaps are not filled: with 0001 and 0007
    // present the search starts at 8. The temporary files do not match.
    static const QRegularExpression name(QStringLiteral("^Notice_(\\d+)\\.plist$"));
    for (const QString& entry : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toInt());
    }
    // Numbers below the highest are not tried again, so one file numbered 9999 stops new notices
    // until it is gone, even when lower numbers are free.
    if (highest >= kMaxNoticeNumber) {
        QVLOG_WARN("write Notice plist failed.");
        return kCommonFuncFailure;
    }
    const QByteArray data = qv::plist::toPlistData(notice, qv::plist::Format::Xml);
    // The notice is written whole under a temporary name the home application never reads, then
    // linked to its number: a reader sees the whole notice or none. link() fails on a number
    // another writer took in the meantime, which is then skipped, never overwritten.
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.notice-XXXXXX"));
    // mkostemp replaces the X characters inside temp itself, so temp afterwards holds the real
    // name that link and unlink need.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) {
        qsizetype written = 0;
        // write may take only part of the data or be interrupted by a signal, so the loop carries
        // on from the bytes already written. Any other error, or a write of nothing, leaves
        // written short and makes ok false below.
        while (written < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += n;
        }
        // mkostemp creates the file readable by its owner only, so the mode is widened before the
        // notice gets its final name. The fsync also comes before the link, so a numbered name is
        // not given to data that failed to reach the disk.
        const bool ok = written == data.size() && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
        ::close(fd);
        // Numbers are padded to four digits, so 8 becomes Notice_0008.plist. If ok is false the
        // loop body never runs and only the temporary file is removed.
        for (int number = highest + 1; ok && number <= kMaxNoticeNumber; ++number) {
            const QString path = folder + QLatin1Char('/') +
                                 QString::asprintf("%s%.4d%s", kNoticePrefix, number, kNoticeSuffix);
            if (::link(temp.constData(), QFile::encodeName(path).constData()) == 0) {
                ::unlink(temp.constData());
                return kCommonFuncSuccess;
            }
            // Only a name already taken is worth another number; any other link error would most
            // likely repeat for each one, so the search ends.
            if (errno != EEXIST) break;
        }
        ::unlink(temp.constData());
    }
    QVLOG_WARN("write Notice plist failed.");
    return kCommonFuncFailure;
}

// Replaces the whole dictionary: keys that other writers keep in the file are lost unless status
// carries them. To change single keys, use updateScanStatusPlist.
uint32_t writeScanStatusPlist(const QVariantMap& status) {
    if (status.isEmpty()) {
        QVLOG_WARN("dictPlistInfo is nil");
        return kCommonFuncFailure;
    }
    return updateScanStatusPlist([&status](QVariantMap& dict) {
        dict = status;
        return true;
    });
}

uint32_t updateScanStatusPlist(const std::function<bool(QVariantMap&)>& change) {
    if (!qv::config::updateLockedPlist(scanStatusPlistPath(), change)) {
        QVLOG_WARN("write ScanStatus plist failed.");
        return kCommonFuncFailure;
    }
    return kCommonFuncSuccess;
}

// Only the folder is checked here, and a missing file is left to readDictionary. A read followed
// by a separate write can lose another program's change, so a change that depends on the current
// content belongs in updateScanStatusPlist.
QVariantMap readScanStatusPlist() {
    const QString path = scanStatusPlistPath();
    if (!QFileInfo(path).dir().exists()) {
        QVLOG_WARN("file[strPlistPath] is not exist.");
        return {};
    }
    return readDictionary(path);
}

QVariantMap readTPSettingPlist() {
    return readDictionary(tpSettingPlistPath());
}

// An index outside the enum gives a null string, which readHostInfoForKey and updateHostInfoForKey
// take as a wrong key.
QString getHostInfoKeyName(int key) {
    if (key < 0 || key > kHostHasModifiedUserName) return QString();
    return QString::fromLatin1(kHostInfoKeys[key]);
}

QVariantMap readHostInfoPlist() {
    const QString path = getHostInfoPlistPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        QVLOG_WARN("Host info file is not exist.");
        return {};
    }
    return readDictionary(path);
}

QVariant readHostInfoForKey(int key) {
    const QString name = getHostInfoKeyName(key);
    if (name.isNull()) {
        QVLOG_WARN("key is not correct.");
        return {};
    }
    return readHostInfoPlist().value(name);
}

// The given dictionary becomes the whole file, so keys left out of info disappear. An empty one is
// refused, which keeps a failed read from wiping the file.
uint32_t writeHostInfoPlist(const QVariantMap& info) {
    if (info.isEmpty()) {
        QVLOG_WARN("dictHostInfo is nil");
        return kCommonFuncFailure;
    }
    const QString path = getHostInfoPlistPath();
    if (path.isEmpty() || !ensureParent(path)) {
        QVLOG_WARN("failed to create file path.");
        return kCommonFuncFailure;
    }
    if (!writeDict(path, info)) {
        QVLOG_WARN("write host info plist failed.");
        return kCommonFuncFailure;
    }
    return kCommonFuncSuccess;
}

uint32_t updateHostInfoForKey(int key, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        QVLOG_WARN("value is nil.");
        return kCommonFuncFailure;
    }
    const QString name = getHostInfoKeyName(key);
    if (name.isNull()) {
        QVLOG_WARN("key is not correct.");
        return kCommonFuncFailure;
    }
    // The other keys are read first and written back with the new one, because writeHostInfoPlist
    // replaces the whole file.
    QVariantMap info = readDictionary(getHostInfoPlistPath());
    info.insert(name, value);
    return writeHostInfoPlist(info);
}

// The three values are packed into one binary property list and stored as a single secret, so they
// are replaced together and no item can mix an old user with a new password.
bool saveNPAccountData(const QString& profileId, const QString& user, const QString& password,
                       const QString& domain) {
    if (profileId.isEmpty()) return false;
    const QVariantMap account{{QStringLiteral("User"), user},
                              {QStringLiteral("Password"), password},
                              {QStringLiteral("Domain"), domain}};
    const QByteArray secret = qv::plist::toPlistData(account, qv::plist::Format::Binary);
    return qv::keychain::defaultStore().save(npItem(profileId), secret.toStdString()) ==
           qv::keychain::kSuccess;
}

// Each output pointer may be null when its value is not wanted. Outputs are filled in the order of
// the keys, so a secret without Domain returns false after user and password were already set; use
// them only when the result is true.
bool getNPAccountData(const QString& profileId, QString* user, QString* password, QString* domain) {
    if (profileId.isEmpty()) return false;
    std::string secret;
    if (qv::keychain::defaultStore().find(npItem(profileId), &secret) != qv::keychain::kSuccess) return false;
    const QVariantMap account = qv::plist::fromPlistData(QByteArray::fromStdString(secret)).toMap();
    const char* keys[] = {"User", "Password", "Domain"};
    QString* outs[] = {user, password, domain};
    for (int i = 0; i < 3; ++i) {
        if (!account.contains(QLatin1String(keys[i]))) return false;
        if (outs[i]) *outs[i] = account.value(QLatin1String(keys[i])).toString();
    }
    return true;
}

bool delNPAccountData(const QString& profileId) {
    if (profileId.isEmpty()) return true;
    auto& store = qv::keychain::defaultStore();
    // Checking first makes removal repeatable: an account that was never stored, or is already
    // gone, counts as removed.
    if (!store.exists(npItem(profileId))) return true;
    return store.remove(npItem(profileId)) == qv::keychain::kSuccess;
}

// The offset is the one valid at this moment, daylight saving included. The sign is taken apart
// from the magnitude so that the remainder stays positive: -12600 seconds gives 210 minutes, then
// 3 and 30, printed as -03:30.
QString getCurrentOSTimezone() {
    const int offset = QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::currentDateTime());
    const int magnitude = std::abs(offset) / 60;
    return QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

// seconds is a distance from now, negative for the past, kept to the millisecond: 1.5 adds 1500
// ms. Month and day names follow the system locale.
QString getTimeWithFormatAndInterval(const QString& format, double seconds) {
    const QDateTime when = QDateTime::currentDateTime().addMSecs(qint64(seconds * 1000.0));
    return QLocale::system().toString(when, format);
}

// Stops at the first failure and leaves what was copied so far in place. QFile::copy does not
// overwrite, so a file that already exists in the target also makes the result false.
bool copyFolder(const QString& from, const QString& to) {
    const QFileInfo source(from);
    if (!source.isDir()) return false;
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Rebuilds the path below the new root: copying /a to /t sends /a/b/c.txt to /t/b/c.txt.
        const QString target = to + QLatin1Char('/') + base.relativeFilePath(path);
        if (info.isSymLink()) continue; // never follow links out of the folder
        if (info.isDir()) {
            if (!QDir().mkpath(target)) return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Positions outside the array yield 0, so bytes is always filled up to count: {1, 2, 3} with start
// 2 and count 3 gives 3, 0, 0. Values are cut to their low byte, so 300 becomes 44.
void ConvertNumArrayToChar(const QVariantList& array, int start, uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        const int index = start + i;
        bytes[i] = index >= 0 && index < array.size() ? uint8_t(array.at(index).toLongLong()) : 0;
    }
}

// Appends without clearing the array, which AddModeSelectValueForTamarack relies on to keep its
// leading zeros.
void ConvertCharToNumArray(QVariantList& array, const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i)
        array.append(int(bytes[i]));
}

uint32_t ConvertDictionarytoChar(const QVariantMap& dict, QByteArray* out, int option) {
    const QJsonObject object = QJsonObject::fromVariantMap(dict);
    if (!out) return kCommonFuncFailure;
    *out = QJsonDocument(object).toJson(option == 1 ? QJsonDocument::Indented : QJsonDocument::Compact);
    return kCommonFuncSuccess;
}

// A count of zero or less succeeds and leaves dict as it was. So does a failed parse, though with
// an error result; valid JSON whose top level is not an object counts as a failure too.
uint32_t ConvertCharToDictionary(QVariantMap& dict, const char* bytes, int count) {
    if (!bytes) return kCommonFuncFailure;
    if (count <= 0) return kCommonFuncSuccess;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(bytes, count), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        QVLOG_WARN("Get profile from JSON data failure, Error: %s", qPrintable(error.errorString()));
        return kCommonFuncFailure;
    }
    dict = doc.object().toVariantMap();
    return kCommonFuncSuccess;
}

uint32_t AddModeSelectValueForTamarack(const uint8_t* bytes, int count, const QString& key,
                                       QVariantMap& info) {
    if (count < 0 || (count > 0 && !bytes)) return kCommonFuncFailure;
    // The page starts with four zero bytes, which the length must include: for the bytes 5 and 6
    // the page is 0, 0, 0, 0, 5, 6 and parameter_list_length is 6.
    QVariantList page{0, 0, 0, 0};
    ConvertCharToNumArray(page, bytes, count);
    info.insert(key, QVariantMap{{QStringLiteral("mode_page"), page},
                                 {QStringLiteral("parameter_list_length"), count + 4}});
    return kCommonFuncSuccess;
}

// Takes length characters from location and reads them as base 16: "1A2B" with location 2 and
// length 2 gives 0x2B, or 43. Text that does not parse gives 0, the same as a real zero.
uint64_t getHexFromString(const QString& text, int location, int length) {
    if (text.isNull()) return 0;
    return text.mid(location, length).toULongLong(nullptr, 16);
}

// The swap covers all eight bytes whatever the length of the text, so "0102030405060708" gives
// 0x0807060504030201, but "01" gives 0x0100000000000000.
uint64_t convertIDToUInt64(const QString& hex) {
    if (hex.isNull()) return 0;
    const uint64_t value = hex.toULongLong(nullptr, 16);
    return __builtin_bswap64(value);
}

QByteArray hexStringToByteArray(const QString& hex) {
    return QByteArray::fromHex(hex.toLatin1());
}

// The local ID is hashed before the challenge, and swapping the two would change the digest. The
// result is 64 lower-case hexadecimal digits. With only one part empty the other is still hashed;
// only two empty parts give a null string.
QString createChallengeResponse(const QString& challengeHex, const QString& localIdHex) {
    if (challengeHex.isEmpty() && localIdHex.isEmpty()) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(hexStringToByteArray(localIdHex));
    hash.addData(hexStringToByteArray(challengeHex));
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace qv::config::QVCommonFunc
