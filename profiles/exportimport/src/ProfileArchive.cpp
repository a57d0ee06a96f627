/*
 * Packs a working folder into a zip archive with minizip and unpacks such an archive with libzip.
 * Packing writes a temporary file and renames it over the target once it is complete. Unpacking
 * runs in two passes over one open archive: the first checks names, kinds and declared sizes, the
 * second writes files and holds the data to those sizes. The name pattern ties both sides
 * together, since folders packed without a trailing slash would be refused on reading.
 */
#include "ProfileArchive.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringConverter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <memory>
#include <vector>

// minizip and libzip both install a "zip.h": minizip's comes by its folder.
#include <minizip/zip.h>

namespace qv::profiles::exportimport {

namespace {

// Encodes the path as the file system expects it, for the C calls that take a plain char pointer.
std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The high byte 3 names Unix as the creating system and 20 stands for zip version 2.0, giving 788.
// Readers, unpackArchive included, rely on the system byte to interpret the mode bits in the
// attributes.
constexpr uLong kUnixMadeBy = (3u << 8) | 20u;

bool addEntry(::zipFile zip, const QFileInfo& file, const QString& name) {
    zip_fileinfo info{};
    const QDateTime t = file.lastModified();
    info.tmz_date.tm_sec = uInt(t.time().second());
    info.tmz_date.tm_min = uInt(t.time().minute());
    info.tmz_date.tm_hour = uInt(t.time().hour());
    info.tmz_date.tm_mday = uInt(t.date().day());
    // The zip structure counts months from 0 while QDate counts from 1, so March is stored as 2.
    info.tmz_date.tm_mon = uInt(t.date().month() - 1);
    info.tmz_date.tm_year = uInt(t.date().year());
    const bool dir = file.isDir();
    // The Unix mode sits in the upper 16 bits and the DOS folder flag 0x10 in the lower ones.
    // Modes are fixed at 0755 and 0644, so the permissions of the working folder do not reach the
    // archive.
    info.external_fa = (uLong(dir ? (S_IFDIR | 0755) : (S_IFREG | 0644)) << 16) | (dir ? 0x10u : 0u);
    const QByteArray entry = name.toUtf8();
    // Bit 11: the name is UTF-8.
    if (zipOpenNewFileInZip4_64(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                dir ? 0 : Z_DEFLATED, dir ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kUnixMadeBy, 1u << 11,
                                0) != ZIP_OK)
        return false;
    bool ok = true;
    if (!dir) {
        QFile in(file.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly)) ok = false;
        while (ok && !in.atEnd()) {
            const QByteArray chunk = in.read(64 * 1024);
            // An empty chunk can mean the end or a read error, so the error state decides.
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                ok = false;
            else if (zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) != ZIP_OK)
                ok = false;
        }
    }
    // The close comes first in the expression so that the entry is closed even after a failed
    // read.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// Folders match only with their trailing slash and files only without it: "Mac/ProfileInfo/" and
// "Mac/ProfileInfo/Info" pass below the root, "Mac/ProfileInfo/Info/" does not. Dot-dot parts and
// absolute paths cannot match.
const QRegularExpression& treeNamePattern() {
    static const QRegularExpression re(QStringLiteral(
        "^QuvindraDazuExportProfile/(Mac/(ProfileInfo/(Info|Profiles|ProfileExtraInfos/([0-9A-Fa-f]{32}/"
        "([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+\\.AppSettings\\.plist)?)?)?)?)?\\z"));
    return re;
}

struct ArchiveCloser {
    void operator()(zip_t* a) const { zip_discard(a); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

bool packFolder(const QString& folder, const QString& archivePath) {
    const QDir root(folder);
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(u'.')) continue;
        const QFileInfo info(path);
        // Links and special files are left out, because unpackArchive refuses entries that are
        // neither a plain file nor a folder.
        if (info.isSymLink() || !(info.isDir() || info.isFile())) continue;
        names.append(relative);
    }
    // Sorting puts a folder ahead of its contents, as "a" sorts before "a/b", and makes the entry
    // order independent of the directory scan.
    names.sort();

    // Written beside the archive, then moved over it: an older archive leaves nothing behind.
    const QFileInfo target(archivePath);
    // The temporary file lies in the target's own folder so that rename stays within one file
    // system. mkstemp replaces the X characters in this buffer, which holds the real name
    // afterwards.
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                           QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    // The archive gets the mode of a file the user creates, not the temporary file's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    const QString temp = QFile::decodeName(pattern);
    ::zipFile zip = zipOpen64(pattern.constData(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    for (const QString& name : names) {
        if (!ok) break;
        const QFileInfo info(root.filePath(name));
        ok = addEntry(zip, info, info.isDir() ? name + u'/' : name);
    }
    // zipClose writes the central directory, so it must succeed before the rename; it also runs
    // after a failed entry to release the handle.
    if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;
    if (ok) ok = ::rename(pattern.constData(), native(target.absoluteFilePath()).c_str()) == 0;
    if (!ok) QFile::remove(temp);
    return ok;
}

bool isExportTreeName(const QString& name) {
    return treeNamePattern().match(name).hasMatch();
}

bool unpackArchive(const QString& archivePath, const QString& destination, const ArchiveLimits& limits) {
    int error = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(native(archivePath).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) return false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Bounds the work of the checking loop before the first entry is looked at.
    if (count < 0 || count > limits.maxEntries) return false;

    // Every entry is checked before anything is written.
    struct Entry {
        zip_uint64_t index;
        QString name;
        zip_uint64_t size;
        bool dir;
    };
    std::vector<Entry> entries;
    int64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw bytes are requested so that libzip does not convert the name; decoding here then
        // rejects anything that is not valid UTF-8.
        const char* raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw) return false;
        auto toUtf16 = QStringDecoder(QStringDecoder::Utf8);
        const QString name = toUtf16(QByteArray(raw));
        if (toUtf16.hasError() || !isExportTreeName(name)) return false;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &opsys, &attributes) < 0)
            return false;
        const bool dir = name.endsWith(u'/');
        if (opsys == ZIP_OPSYS_UNIX) {
            const mode_t mode = mode_t(attributes >> 16);
            const mode_t kind = mode & S_IFMT;
            // A mode without type bits is accepted. Otherwise the type must agree with the
            // trailing slash, which refuses symbolic links and devices.
            if (kind != 0 && kind != (dir ? S_IFDIR : S_IFREG)) return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_SIZE))
            return false;
        if (dir && st.size != 0) return false;
        // Testing each size first keeps the cast and the sum in range: with the default cap, total
        // is at most 256 MiB plus 256 MiB before the next test.
        if (st.size > zip_uint64_t(limits.maxTotalBytes)) return false;
        total += int64_t(st.size);
        if (total > limits.maxTotalBytes) return false;
        entries.push_back({zip_uint64_t(i), name, st.size, dir});
    }

    const QDir dest(destination);
    for (const Entry& e : entries) {
        const QString path = dest.filePath(e.name);
        if (e.dir) {
            if (!QDir().mkpath(path)) return false;
            continue;
        }
        // The archive may list a file without its folders or ahead of them, so the parents are
        // created here as well.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
        std::unique_ptr<zip_file_t, EntryCloser> in(zip_fopen_index(archive.get(), e.index, 0));
        if (!in) return false;
        // O_EXCL makes a second entry with the same name fail instead of overwriting the first,
        // and neither it nor O_NOFOLLOW lets an existing link redirect the write.
        const int fd =
            ::open(native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        char buffer[64 * 1024];
        zip_uint64_t written = 0;
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0) { // damaged data or a bad CRC
                ok = false;
                break;
            }
            if (n == 0) break;
            written += zip_uint64_t(n);
            // The caps were checked against declared sizes, so data running past its declared size
            // must stop here, before the excess is written. A short write also counts as failure.
            if (written > e.size || ::write(fd, buffer, size_t(n)) != n) {
                ok = false;
                break;
            }
        }
        // Closes the descriptor whatever happened before, and also fails an entry that ended short
        // of its declared size.
        ok = ::close(fd) == 0 && ok && written == e.size;
        if (!ok) {
            QVLOG_WARN("a damaged entry in the profile archive: %s", qPrintable(e.name));
            return false;
        }
    }
    return true;
}

} // namespace qv::profiles::exportimport
