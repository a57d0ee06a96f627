/*
 * Verifies a downloaded zip package and installs its payload as one folder of the prefix.
 * installPackage runs the whole path: signature check, prefix lock, removal of old staging
 * folders, manifest, entry list, version and condition checks, unpacking, and a single rename into
 * place. Nothing is written to the install folder's place until that rename, so an earlier failure
 * has just the staging folder to remove. Failures travel as an InstallResult, and the steps are
 * reported through InstallLog. The entry list built by listPayload is what extract follows, so
 * both must work on the same open archive.
 */
#include "qv/packages/Package.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/fs/FaultHooks.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qv::packages {

namespace {

constexpr char kManifestName[] = "manifest.plist";
// The trailing slash keeps a name such as "payloads/x" from passing the prefix test in
// listPayload.
constexpr char kPayloadFolder[] = "payload/";
// Shared by the folder installPackage creates and the search in removeLeftStaging; folders made
// under a former prefix would no longer be found.
constexpr char kStagingPrefix[] = ".qvstage-install-";

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

struct ArchiveCloser {
    void operator()(zip_t* a) const { zip_discard(a); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

InstallResult failure(PackageError error, const QString& detail) {
    InstallResult r;
    r.error = error;
    r.detail = detail;
    return r;
}

// Appends one entry to the install log under its lock. The text is data, never a format.
class InstallLog {
public:
    InstallLog(const QString& path, const QString& program) : program_(program) {
        const std::string p = native(path);
        qv::fs::makeDirs(qv::fs::parentOf(p), 0700);
        // O_APPEND puts each write at the current end even with several installers, and O_NOFOLLOW
        // makes a symbolic link at the log's path fail to open. On failure fd_ is -1 and line()
        // does nothing, so an install goes on without its log.
        fd_ = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // gethostname need not terminate a name it cuts short; the zeroed array and the length of
        // 255 do.
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "localhost");
        host_ = QString::fromLocal8Bit(host);
    }
    ~InstallLog() {
        if (fd_ >= 0) ::close(fd_);
    }
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    void line(const QString& text) {
        if (fd_ < 0) return;
        const QString head = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:sst"));
        QByteArray out = (head + u' ' + host_ + u' ' + program_ + u'[' + QString::number(::getpid()) +
                          QStringLiteral("]: ") + text)
                             .toUtf8();
        // Line breaks become spaces so that one call gives exactly one line in the log.
        out.replace('\n', ' ');
        out.append('\n');
        // The entry goes out in one write under the lock, so lines of several processes do not
        // mix. Without the lock it is dropped.
        if (::flock(fd_, LOCK_EX) != 0) return;
        const ssize_t n = ::write(fd_, out.constData(), size_t(out.size()));
        (void)n;
        ::flock(fd_, LOCK_UN);
    }

private:
    int fd_ = -1;
    QString program_;
    QString host_;
};

// Filled by listPayload and read by extract. The index refers to the archive it was listed from,
// and size is the declared size that extract holds the data to.
struct EntryInfo {
    zip_uint64_t index = 0;
    QString name; // below payload/, without it
    zip_uint64_t size = 0;
    bool dir = false;
    mode_t mode = 0644;
};

Archive openArchive(const QString& path) {
    int error = 0;
    // ZIP_CHECKCONS adds consistency checks on opening. A null result covers every cause, a
    // missing file as well as a damaged one, and the callers report it as NotAPackage.
    return Archive(zip_open(native(path).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
}

// Every entry of the archive, checked before anything is written.
InstallResult listPayload(zip_t* archive, const Limits& limits, std::vector<EntryInfo>* entries) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) return failure(PackageError::NotAPackage, {});
    if (count > limits.maxEntries)
        return failure(PackageError::TooLarge, QStringLiteral("%1 entries").arg(count));
    int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw name is taken and decoded here, so a name that is not valid UTF-8 is refused
        // rather than converted by guess.
        const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw) return failure(PackageError::NotAPackage, {});
        auto toUtf16 = QStringDecoder(QStringDecoder::Utf8);
        QString name = toUtf16(QByteArray(raw));
        if (toUtf16.hasError()) return failure(PackageError::UnsafeEntry, QString::fromLatin1(raw));
        const bool dir = name.endsWith(u'/');
        // The slash must go first: isContainedPath refuses the empty last part that "payload/lib/"
        // would split into.
        const QString bare = dir ? name.chopped(1) : name;
        if (!isContainedPath(bare)) return failure(PackageError::UnsafeEntry, name);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &opsys, &attributes) < 0)
            return failure(PackageError::NotAPackage, name);
        mode_t mode = 0644;
        if (opsys == ZIP_OPSYS_UNIX) {
            // The Unix mode sits in the upper 16 bits. For 0104755 the kind is a regular file and
            // an execute bit is set, so the entry gets 0755 and the set-id bit is gone; 0100600
            // gives 0644. A kind of 0, no type recorded, is accepted.
            const mode_t unixMode = mode_t(attributes >> 16);
            const mode_t kind = unixMode & S_IFMT;
            // Links, devices, sockets and pipes are refused; set-id and sticky bits are dropped.
            if (kind != 0 && kind != (dir ? S_IFDIR : S_IFREG))
                return failure(PackageError::UnsafeEntry, name);
            if (unixMode & 0111) mode = 0755;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
            return failure(PackageError::NotAPackage, name);
        if (dir && st.size != 0) return failure(PackageError::UnsafeEntry, name);
        // Compared unsigned before the cast, since a size above the signed range would turn
        // negative. With each size and the running total at most the limit, 8589934592 by default,
        // the sum below cannot overflow.
        if (st.size > zip_uint64_t(limits.maxTotalBytes)) return failure(PackageError::TooLarge, name);
        total += int64_t(st.size);
        if (total > limits.maxTotalBytes) return failure(PackageError::TooLarge, name);

        // The manifest and the bare payload folder are allowed but not installed; a folder named
        // manifest.plist falls through and is refused.
        if (bare == QLatin1String(kManifestName) && !dir) continue;
        if (bare == QLatin1String("payload") && dir) continue;
        if (!name.startsWith(QLatin1String(kPayloadFolder)))
            return failure(PackageError::UnsafeEntry, name); // nothing but the manifest and the tree
        EntryInfo e;
        e.index = zip_uint64_t(i);
        // "payload/bin/tool" loses 8 characters and becomes "bin/tool"; the folder entry
        // "payload/bin/" becomes "bin".
        e.name = bare.mid(int(std::strlen(kPayloadFolder)));
        e.size = st.size;
        e.dir = dir;
        e.mode = dir ? 0755 : mode;
        // Only the top level of the payload is concerned; installPackage writes this file itself
        // and installedVersion reads it back.
        if (e.name == QLatin1String(kInstalledRecordName))
            return failure(PackageError::UnsafeEntry, name); // the installed record is ours
        entries->push_back(e);
    }
    bool anyFile = false;
    for (const EntryInfo& e : *entries)
        anyFile = anyFile || !e.dir;
    if (!anyFile) return failure(PackageError::NoPayload, {});
    return {};
}

InstallResult manifestOf(zip_t* archive, const Limits& limits, const QString& packagePath) {
    const zip_int64_t index = zip_name_locate(archive, kManifestName, ZIP_FL_ENC_RAW);
    if (index < 0) return failure(PackageError::BadManifest, QString::fromLatin1(kManifestName));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
        return failure(PackageError::NotAPackage, {});
    if (int64_t(st.size) > limits.maxManifestBytes)
        return failure(PackageError::TooLarge, QString::fromLatin1(kManifestName));
    std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!in) return failure(PackageError::NotAPackage, {});
    QByteArray data(qsizetype(st.size), '\0');
    // A short read means the data does not match the declared size, and the package counts as
    // damaged.
    if (zip_fread(in.get(), data.data(), st.size) != zip_int64_t(st.size))
        return failure(PackageError::NotAPackage, QString::fromLatin1(kManifestName));
    QString error;
    const QVariant v = qv::plist::fromPlistData(data, &error);
    const QVariantMap m = v.toMap();
    if (v.typeId() != QMetaType::QVariantMap) return failure(PackageError::BadManifest, error);

    InstallResult r;
    r.manifest.raw = m;
    r.manifest.identifier = m.value(QStringLiteral("Identifier")).toString();
    r.manifest.version = m.value(QStringLiteral("Version")).toString();
    r.manifest.installFolder = m.value(QStringLiteral("InstallFolder")).toString();
    r.manifest.diskImageName = m.value(QStringLiteral("DiskImageName")).toString();
    // Without a name of its own the package's file name serves: "/tmp/Tool-1.2.zip" gives
    // "Tool-1.2", as completeBaseName drops just the last suffix.
    if (r.manifest.diskImageName.isEmpty())
        r.manifest.diskImageName = QFileInfo(packagePath).completeBaseName();
    r.manifest.conditions = m.value(QStringLiteral("Conditions")).toList();
    // Accepts "1" and "1.10" but not "1." or "1.0b", so compareVersions gets parts made of digits.
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (r.manifest.identifier.isEmpty() || !versionForm.match(r.manifest.version).hasMatch() ||
        r.manifest.installFolder.isEmpty())
        return failure(PackageError::BadManifest, QStringLiteral("identifier, version or install folder"));
    if (!isContainedPath(r.manifest.installFolder))
        return failure(PackageError::UnsafeEntry, r.manifest.installFolder);
    return r;
}

// The pre-install conditions. On the first that does not hold, its marker goes to the install log
// and its message to `detail`.
bool conditionsHold(const Manifest& manifest, const QString& prefix, InstallLog& log, QString* detail) {
    for (const QVariant& item : manifest.conditions) {
        const QVariantMap c = item.toMap();
        const QString kind = c.value(QStringLiteral("Kind")).toString();
        // False until proved: an unknown kind, or an item that is not a map, stops the install.
        bool holds = false;
        if (kind == QLatin1String("InstalledVersionAtLeast")) {
            const QString folder = c.value(QStringLiteral("Folder")).toString();
            const QString installed = isContainedPath(folder) ? installedVersion(prefix, folder) : QString();
            // A condition without a version is compared as 0, so any installed version meets it.
            holds = !installed.isEmpty() &&
                    compareVersions(installed, c.value(QStringLiteral("Version")).toString()) >= 0;
        } else if (kind == QLatin1String("Exists")) {
            const QString path = c.value(QStringLiteral("Path")).toString();
            holds = isContainedPath(path) && qv::fs::exists(native(prefix + u'/' + path));
        } else {
            log.line(QStringLiteral("Error: an unknown pre-install condition: ") + kind);
        }
        if (holds) continue;

        const QString packageKey = c.value(QStringLiteral("PackageKey")).toString();
        if (!packageKey.isEmpty()) {
            const QString messageKey = c.value(QStringLiteral("MessageKey")).toString();
            log.line(QStringLiteral("QVHInstaller:") + packageKey + QStringLiteral(":ErrorCode::") +
                     messageKey + u'.');
            *detail = messageKey;
        } else {
            const QString code = c.value(QStringLiteral("ErrorCode")).toString();
            const QString message = c.value(QStringLiteral("Message")).toString();
            QString marked = message;
            // line() would turn line breaks into spaces; the marker keeps them visible. "One\nTwo"
            // is logged as "One^L^Two", while detail keeps the message unchanged.
            marked.replace(u'\n', QStringLiteral("^L^"));
            log.line(manifest.diskImageName + QStringLiteral("::ErrorCode::") + code +
                     QStringLiteral(" ErrorMessage::") + marked);
            *detail = message;
        }
        return false;
    }
    return true;
}

// An error number from the hook becomes an ordinary Error, so a failure injected before a file or
// the final rename takes the same way out as a real one.
qv::fs::Error change(const char* what, const std::string& path) {
    if (const int err = qv::fs::faults::beforeChange(what)) return {err, path};
    return {};
}

qv::fs::Error extract(zip_t* archive, const std::vector<EntryInfo>& entries, const std::string& root) {
    for (const EntryInfo& e : entries) {
        const std::string path = root + '/' + native(e.name);
        if (e.dir) {
            if (qv::fs::Error err = qv::fs::makeDirs(path, 0755)) return err;
            continue;
        }
        // Archives need not list a folder before its files, so the parents are made here as well.
        if (qv::fs::Error err = qv::fs::makeDirs(qv::fs::parentOf(path), 0755)) return err;
        if (qv::fs::Error err = change("install file", path)) return err;
        std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(archive, e.index, 0));
        if (!in) return {EIO, path};
        // O_EXCL makes a second entry of the same name fail instead of overwriting the first. The
        // file stays 0600 until its contents are complete.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return {errno, path};
        char buffer[64 * 1024];
        zip_uint64_t written = 0;
        int err = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0) { // damaged data or a bad CRC
                err = EIO;
                break;
            }
            if (n == 0) break;
            written += zip_uint64_t(n);
            // Stops before writing data beyond the declared size. The limits in listPayload were
            // checked on declared sizes and hold for the disk just because of this.
            if (written > e.size) {
                err = EIO;
                break;
            }
            if (::write(fd, buffer, size_t(n)) != n) {
                err = errno ? errno : EIO;
                break;
            }
        }
        if (!err && written != e.size) err = EIO;
        // fchmod is not reduced by the umask, as a mode given to open would be.
        if (!err && ::fchmod(fd, e.mode) != 0) err = errno;
        if (!err && ::fsync(fd) != 0) err = errno;
        // An error from close may be the first sign of a failed write; it counts unless an earlier
        // one is already recorded.
        if (::close(fd) != 0 && !err) err = errno;
        if (err) return {err, path};
    }
    return {};
}

} // namespace

QString errorSentence(PackageError error) {
    // There is no default case, so a compiler with switch warnings points out an error added
    // without a sentence; the last return serves values outside the enumeration.
    switch (error) {
    case PackageError::None:
        return {};
    case PackageError::NoPublicKey:
        return QStringLiteral("No update signing key is configured, so the package cannot be checked.");
    case PackageError::Missing:
        return QStringLiteral("The package file does not exist or cannot be read.");
    case PackageError::SizeMismatch:
        return QStringLiteral(
            "The package is not of the size the update information gives; it may be incomplete.");
    case PackageError::DigestMismatch:
        return QStringLiteral(
            "The package's checksum does not match the update information; it may be damaged.");
    case PackageError::BadSignature:
        return QStringLiteral("The package's signature does not hold, so it does not come from the maker.");
    case PackageError::NotAPackage:
        return QStringLiteral("The file is not an installer package, or it is damaged.");
    case PackageError::BadManifest:
        return QStringLiteral("The package's description is missing or incomplete.");
    case PackageError::UnsafeEntry:
        return QStringLiteral(
            "The package holds an item that would be placed outside the suite's folder, or a link.");
    case PackageError::TooLarge:
        return QStringLiteral("The package holds more items or data than a package may.");
    case PackageError::NoPayload:
        return QStringLiteral("The package holds nothing to install.");
    case PackageError::NotNewer:
        return QStringLiteral("The package's version is not newer than the installed one.");
    case PackageError::ConditionFailed:
        return QStringLiteral("The package cannot be installed on this computer.");
    case PackageError::CannotWrite:
        return QStringLiteral("The suite's folder could not be written.");
    }
    return {};
}

const char* errorName(PackageError error) {
    switch (error) {
    case PackageError::None:
        return "None";
    case PackageError::NoPublicKey:
        return "NoPublicKey";
    case PackageError::Missing:
        return "Missing";
    case PackageError::SizeMismatch:
        return "SizeMismatch";
    case PackageError::DigestMismatch:
        return "DigestMismatch";
    case PackageError::BadSignature:
        return "BadSignature";
    case PackageError::NotAPackage:
        return "NotAPackage";
    case PackageError::BadManifest:
        return "BadManifest";
    case PackageError::UnsafeEntry:
        return "UnsafeEntry";
    case PackageError::TooLarge:
        return "TooLarge";
    case PackageError::NoPayload:
        return "NoPayload";
    case PackageError::NotNewer:
        return "NotNewer";
    case PackageError::ConditionFailed:
        return "ConditionFailed";
    case PackageError::CannotWrite:
        return "CannotWrite";
    }
    return "?";
}

QString signingKeyPath() {
    for (const std::string& dir : qv::paths::configDirs()) {
        const std::string path = qv::paths::joinPath(dir, kSigningKeyRelativePath);
        // Tests for reading, not mere existence, so an unreadable key file is passed over for the
        // next folder. With none, the empty path makes verifyFile answer NoPublicKey.
        if (::access(path.c_str(), R_OK) == 0) return QFile::decodeName(QByteArray::fromStdString(path));
    }
    return {};
}

// The checks go from cheap to costly, and the first that fails decides the answer: an unusable
// key, then the file, its size, digest and signature.
PackageError verifyFile(const QString& file, const Expectation& expected, const QString& publicKeyPath) {
    if (publicKeyPath.isEmpty()) return PackageError::NoPublicKey;
    std::unique_ptr<FILE, int (*)(FILE*)> keyFile(std::fopen(native(publicKeyPath).c_str(), "re"),
                                                  std::fclose);
    if (!keyFile) return PackageError::NoPublicKey;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // Other key types are refused even when they load, because the signature check below is
    // written for Ed25519.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return PackageError::NoPublicKey;

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return PackageError::Missing;
    if (expected.size < 0 || in.size() != expected.size) return PackageError::SizeMismatch;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) return PackageError::Missing;
    const QByteArray digest = hash.result();
    // toHex gives lower case, so the expected digest is brought to that form; an empty one can
    // never match.
    if (digest.toHex() != expected.sha256Hex.trimmed().toLower()) return PackageError::DigestMismatch;

    // With this option malformed base64 gives an empty array, which the size test turns into
    // BadSignature.
    const QByteArray signature =
        QByteArray::fromBase64(expected.signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (signature.size() != 64) return PackageError::BadSignature;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL takes no
    // separate one.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return PackageError::BadSignature;
    // The signed message is the 32 raw digest bytes, not their hex text. Just 1 means valid; 0 and
    // negative values are failures alike, hence the comparison with 1.
    if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         size_t(signature.size()), reinterpret_cast<const unsigned char*>(digest.constData()),
                         size_t(digest.size())) != 1)
        return PackageError::BadSignature;
    return PackageError::None;
}

int compareVersions(const QString& a, const QString& b) {
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    // "1.2" against "1.2.1" differs at the third part, 0 against 1, and gives -1; "1.2" and
    // "1.2.0" are equal. A part that is not a number counts as 0.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qulonglong x = i < pa.size() ? pa[i].toULongLong() : 0;
        const qulonglong y = i < pb.size() ? pb[i].toULongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool isContainedPath(const QString& relative) {
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(u'\\') ||
        relative.contains(QChar(0)))
        return false;
    for (const QString& part : relative.split(u'/')) {
        // Whole parts are compared, so "..data" passes while "a/../b" and "a//b" do not.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) return false;
    }
    return true;
}

InstallResult readManifest(const QString& packagePath, const Limits& limits) {
    Archive archive = openArchive(packagePath);
    if (!archive) return failure(PackageError::NotAPackage, packagePath);
    return manifestOf(archive.get(), limits, packagePath);
}

InstallResult inspectPackage(const QString& packagePath, const Limits& limits) {
    Archive archive = openArchive(packagePath);
    if (!archive) return failure(PackageError::NotAPackage, packagePath);
    InstallResult result = manifestOf(archive.get(), limits, packagePath);
    if (!result.ok()) return result;
    std::vector<EntryInfo> entries;
    InstallResult listed = listPayload(archive.get(), limits, &entries);
    // The manifest is attached even when the entries are refused, so the caller can tell which
    // package failed.
    listed.manifest = result.manifest;
    return listed;
}

QString installedVersion(const QString& prefix, const QString& installFolder) {
    const QVariant record =
        qv::plist::readPlist(prefix + u'/' + installFolder + u'/' + QLatin1String(kInstalledRecordName));
    // A record that is not a map or has no version gives an empty string, which callers take as
    // not installed.
    return record.toMap().value(QStringLiteral("Version")).toString();
}

// Call this with the prefix lock held, as installPackage does: it takes no lock itself and would
// also delete the staging folder of a running install.
void removeLeftStaging(const QString& prefix) {
    const std::string root = native(prefix);
    const auto names = qv::fs::listDir(root);
    if (!names) return;
    for (const std::string& name : *names) {
        if (name.rfind(kStagingPrefix, 0) == 0) qv::fs::removeTree(root + '/' + name);
    }
}

InstallResult installPackage(const InstallRequest& request) {
    InstallLog log(request.logPath.isEmpty() ? QFile::decodeName(QByteArray::fromStdString(
                                                   qv::paths::joinPath(qv::paths::logsDir(), "install.log")))
                                             : request.logPath,
                   request.programName);
    log.line(QStringLiteral("Installing package ") + request.packagePath + QStringLiteral(" at base path ") +
             request.prefix);
    auto fail = [&](InstallResult r) {
        QString line = QStringLiteral("Error: ") + QString::fromLatin1(errorName(r.error)) +
                       QStringLiteral(": ") + errorSentence(r.error);
        if (!r.detail.isEmpty()) line += QStringLiteral(" (") + r.detail + u')';
        log.line(line);
        log.line(QStringLiteral("The install failed."));
        return r;
    };

    const QString keyPath = request.publicKeyPath.isEmpty() ? signingKeyPath() : request.publicKeyPath;
    if (const PackageError e = verifyFile(request.packagePath, request.expected, keyPath);
        e != PackageError::None)
        return fail(failure(e, request.packagePath));

    struct stat prefixStat {};
    if (request.prefix.isEmpty() || !request.prefix.startsWith(u'/') ||
        ::stat(native(request.prefix).c_str(), &prefixStat) != 0 || !S_ISDIR(prefixStat.st_mode))
        return fail(failure(PackageError::CannotWrite, request.prefix));
    // One install at a time in a prefix: the lock is on the folder itself and ends with this call.
    const int prefixFd = ::open(native(request.prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (prefixFd < 0 || ::flock(prefixFd, LOCK_EX) != 0) {
        if (prefixFd >= 0) ::close(prefixFd);
        return fail(failure(PackageError::CannotWrite, request.prefix));
    }
    // Closing the descriptor releases the lock, and the owner does so on every return below.
    const std::unique_ptr<int, void (*)(int*)> prefixLock(new int(prefixFd), [](int* fd) {
        ::close(*fd);
        delete fd;
    });
    removeLeftStaging(request.prefix);

    Archive archive = openArchive(request.packagePath);
    if (!archive) return fail(failure(PackageError::NotAPackage, request.packagePath));
    InstallResult result = manifestOf(archive.get(), request.limits, request.packagePath);
    if (!result.ok()) return fail(result);
    // Copied because later failures build a new result and must still name the package.
    const Manifest manifest = result.manifest;
    std::vector<EntryInfo> entries;
    if (InstallResult r = listPayload(archive.get(), request.limits, &entries); !r.ok()) {
        r.manifest = manifest;
        return fail(r);
    }
    log.line(QStringLiteral("Package name is ") + manifest.identifier + QStringLiteral(", version ") +
             manifest.version);

    const QString installed = installedVersion(request.prefix, manifest.installFolder);
    // Equal versions are refused as well: with "1.9" installed, "1.9" gives 0 and stops, "1.10"
    // gives 1 and goes on.
    if (!installed.isEmpty() && compareVersions(manifest.version, installed) <= 0) {
        InstallResult r = failure(PackageError::NotNewer, installed + QStringLiteral(" is installed"));
        r.manifest = manifest;
        return fail(r);
    }

    QString conditionDetail;
    if (!conditionsHold(manifest, request.prefix, log, &conditionDetail)) {
        InstallResult r = failure(PackageError::ConditionFailed, conditionDetail);
        r.manifest = manifest;
        return fail(r);
    }

    // Unpack into a staging folder of the prefix, then exchange it with the installed folder.
    const std::string staging = qv::paths::makeTempDir(native(request.prefix), kStagingPrefix);
    // Every failure from here on must go through this, or the staging folder would stay until the
    // next install.
    auto writeFailure = [&](const qv::fs::Error& err) {
        qv::fs::removeTree(staging);
        InstallResult r = failure(PackageError::CannotWrite, QString::fromStdString(err.message()));
        r.manifest = manifest;
        return fail(r);
    };
    if (staging.empty()) return writeFailure({errno ? errno : EIO, native(request.prefix)});
    const std::string fresh = staging + "/new";
    if (qv::fs::Error err = qv::fs::makeDir(fresh, 0755)) return writeFailure(err);
    if (qv::fs::Error err = extract(archive.get(), entries, fresh)) return writeFailure(err);
    // The record is the manifest without its conditions. Written into the new folder before the
    // exchange, it appears together with the files it describes, and the next install reads the
    // version from it.
    QVariantMap record = manifest.raw;
    record.remove(QStringLiteral("Conditions"));
    const QByteArray recordData = qv::plist::toPlistData(record, qv::plist::Format::Xml);
    if (qv::fs::Error err =
            qv::fs::writeFile(fresh + '/' + kInstalledRecordName,
                              std::string_view(recordData.constData(), size_t(recordData.size()))))
        return writeFailure(err);
    if (qv::fs::Error err = qv::fs::syncPath(fresh)) return writeFailure(err);

    const std::string target = native(request.prefix + u'/' + manifest.installFolder);
    // An install folder such as "Apps/Tool" needs "Apps" to exist before the rename.
    if (qv::fs::Error err = qv::fs::makeDirs(qv::fs::parentOf(target), 0755)) return writeFailure(err);
    if (qv::fs::Error err = change("install exchange", target)) return writeFailure(err);
    const bool replacing = qv::fs::exists(target);
    // RENAME_EXCHANGE needs both folders to exist; RENAME_NOREPLACE fails if the target has
    // appeared meanwhile instead of replacing it. Both need one file system, which is why staging
    // lies in the prefix.
    const unsigned flags = replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), flags) != 0)
        return writeFailure({errno, target});
    qv::fs::syncPath(qv::fs::parentOf(target));
    // The previous version now lies in the staging folder.
    qv::fs::removeTree(staging);

    log.line(QStringLiteral("Installed ") + manifest.identifier + u' ' + manifest.version +
             QStringLiteral(" in ") + QString::fromStdString(target));
    log.line(QStringLiteral("The install was successful."));
    // On success detail carries the installed path rather than a cause.
    result.detail = QString::fromStdString(target);
    return result;
}

} // namespace qv::packages
