/*
 * Writes and reads export archives, with one archive bound for writing through minizip and one for
 * reading through libzip, both in file-wide state without locks. On the writing side zipOpen comes
 * first; a content is then added entry by entry and committed by writing the central directory, so
 * the file is a whole archive between contents and a failed content can be cut back. On the
 * reading side unzipOpen indexes entries by content ID, and the unzip calls look them up there and
 * extract them by position. Extraction reports small negative numbers, which getActionErr turns
 * into ActionErr values.
 */
#include "register/files/ZipHandler.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <minizip/zip.h>
#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace qv::reg {

namespace {

constexpr const char* kMac = "Mac";
constexpr int64_t kReadChunk = 16384;
constexpr qsizetype kMaxEntryName = 255; // bytes of one component

// ---- writer state (the folder executor's queue only) ----
zipFile g_zip = nullptr;
QString g_zipPath;
bool g_isOpen = false;         // bound to an archive by zipOpen
int64_t g_goodSize = 0;        // the archive's size after its last complete content
bool g_hasArchive = false;     // the file holds a complete archive at g_goodSize
int64_t g_cdOffset = 0;        // where the complete archive's central directory begins
QByteArray g_savedTail;        // the complete archive's central directory and end records
bool g_closing = false;        // the writes are the central directory of a close
int64_t g_cdStart = -1;        // the position of the close's first write
int64_t g_fullAfter = -1;      // test hook: contents before the disk counts as full
int64_t g_writtenContents = 0; // complete contents of this process
bool g_inContent = false;      // the writes belong to a content's entries
bool g_inData = false;         // the writes are an entry's data (after its local header)
int g_writeErrno = 0;

zlib_filefunc64_def g_io;
write_file_func g_realWrite = nullptr;

// Stands in for minizip's write function to learn two things its return codes do not tell: where
// the central directory starts and which errno a failed write had.
uLong checkedWrite(voidpf opaque, voidpf stream, const void* buf, uLong size) {
    // The stream position is taken before the write, and for the first write of a close alone:
    // that is where the central directory begins.
    if (g_closing && g_cdStart < 0) g_cdStart = int64_t(ftello(static_cast<FILE*>(stream)));
    // The hook meets an entry's data, as a disk that fills while a file is written.
    if (g_inContent && g_inData && g_fullAfter >= 0 && g_writtenContents >= g_fullAfter) {
        g_writeErrno = ENOSPC;
        return 0;
    }
    // Cleared first, so that a short write which sets no errno is reported as EIO and not with a
    // value left from an earlier call.
    errno = 0;
    const uLong n = g_realWrite(opaque, stream, buf, size);
    if (n != size) g_writeErrno = errno ? errno : EIO;
    return n;
}

zipFile openHandle(const QString& path, int mode) {
    // The table is filled afresh for each open. Otherwise g_realWrite would pick up checkedWrite
    // itself on the second open, and a write would call itself without end.
    fill_fopen64_filefunc(&g_io);
    g_realWrite = g_io.zwrite_file;
    g_io.zwrite_file = checkedWrite;
    return zipOpen2_64(QFile::encodeName(path).constData(), mode, nullptr, &g_io);
}

// A failed stat gives 0, the same as an empty file.
int64_t sizeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int64_t(st.st_size) : 0;
}

// The central directory and end records of the complete archive, which appending overwrites.
bool saveTail() {
    QFile f(g_zipPath);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(g_cdOffset)) return false;
    g_savedTail = f.read(g_goodSize - g_cdOffset);
    // A short read counts as failure, because restoring part of the directory would leave no
    // usable archive.
    return g_savedTail.size() == g_goodSize - g_cdOffset;
}

// Puts the handle on the archive: appending to the complete archive, or a new one.
bool ensureHandle() {
    if (g_zip) return true;
    // The tail must be saved before minizip opens the file for appending, as new entries are
    // written over it. With an archive of 1000 bytes whose directory begins at 800, the last 200
    // bytes are kept.
    if (g_hasArchive && !saveTail()) return false;
    g_zip = openHandle(g_zipPath, g_hasArchive ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    return g_zip != nullptr;
}

// The complete archive as it was before the entries written since: its central directory written
// back where appending began.
void restoreTail() {
    const QByteArray name = QFile::encodeName(g_zipPath);
    // Cutting at the old directory's start removes the new entries; the saved bytes then go back
    // to the same place. In the example of 800 and 200 bytes the file is 1000 bytes long again.
    bool ok = ::truncate(name.constData(), g_cdOffset) == 0;
    if (ok && !g_savedTail.isEmpty()) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        ok = fd >= 0 && ::pwrite(fd, g_savedTail.constData(), size_t(g_savedTail.size()), g_cdOffset) ==
                            ssize_t(g_savedTail.size());
        // An error from close counts too, since it can report a write that failed late.
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
    }
    if (!ok) QV_LOG_ERROR(QStringLiteral("zip cut back failed: ") + g_zipPath);
}

// The entries since the last complete content go: the file is cut back to the complete archive.
void cutBack() {
    // The handle has to be closed before the cut: closing writes a central directory of its own,
    // which would otherwise land in the file after it was restored.
    if (g_zip) zipClose(g_zip, nullptr);
    g_zip = nullptr;
    restoreTail();
}

// Writes the central directory after a complete content, so the file is a whole archive again.
bool commit() {
    g_writeErrno = 0;
    g_closing = true;
    g_cdStart = -1;
    // zipClose frees the handle whether or not it succeeds, so g_zip is cleared below in both
    // cases and the next content opens the file again through ensureHandle.
    const int rc = g_zip ? zipClose(g_zip, nullptr) : ZIP_OK;
    g_closing = false;
    g_zip = nullptr;
    // The errno noted by checkedWrite is looked at as well as the return code. g_goodSize and
    // g_cdOffset still describe the previous commit here, which is what restoreTail needs.
    if (rc != ZIP_OK || g_writeErrno != 0) {
        restoreTail();
        return false;
    }
    g_goodSize = sizeOf(g_zipPath);
    // From here on this is the point to which a later failure cuts the file back.
    g_cdOffset = g_cdStart >= 0 ? g_cdStart : g_goodSize;
    g_hasArchive = true;
    return true;
}

uint32_t le32(const char* p) {
    // Built byte by byte, which needs no alignment. The step through uint8_t keeps a byte such as
    // 0xff from being sign-extended where char is signed.
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

// Where an archive's central directory begins, from its end records (zip64 ones too); -1 when the
// file ends in no archive.
int64_t centralDirectoryOffset(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const int64_t size = f.size();
    // The end record is 22 bytes long and may be followed by a comment of up to 65535, so it
    // starts within the last 22 + 65535 = 65557 bytes. A shorter file is read whole.
    const int64_t span = std::min<int64_t>(size, 65557);
    if (!f.seek(size - span)) return -1;
    const QByteArray tail = f.read(span);
    // Searched from the back, as the same four bytes may also occur earlier in the data.
    const qsizetype at = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || tail.size() - at < 22) return -1;
    // The 32-bit directory offset lies 16 bytes into the end record. The value with all bits set
    // says that the real offset is in the zip64 record.
    const uint32_t offset = le32(tail.constData() + at + 16);
    if (offset != 0xffffffffu) return int64_t(offset);
    // zip64: the locator before the end record names the zip64 end record.
    if (at < 20 || le32(tail.constData() + at - 20) != 0x07064b50u) return -1;
    const char* loc = tail.constData() + at - 20;
    // The locator is 20 bytes long and holds the 64-bit position of the zip64 end record from byte
    // 8 on, put together here from two halves, the low one first.
    const int64_t record = int64_t(le32(loc + 8)) | int64_t(le32(loc + 12)) << 32;
    if (!f.seek(record)) return -1;
    const QByteArray z = f.read(56);
    if (z.size() < 56 || le32(z.constData()) != 0x06064b50u) return -1;
    // The 64-bit directory offset takes up bytes 48 to 55, the last eight of the 56 read.
    return int64_t(le32(z.constData() + 48)) | int64_t(le32(z.constData() + 52)) << 32;
}

tm_zip dosTime(const QDateTime& when) {
    tm_zip t{};
    const QDateTime local = when.toLocalTime();
    t.tm_sec = uInt(local.time().second());
    t.tm_min = uInt(local.time().minute());
    t.tm_hour = uInt(local.time().hour());
    t.tm_mday = uInt(local.date().day());
    // minizip counts months from 0 and Qt from 1, so March is passed as 2. The year is passed in
    // full.
    t.tm_mon = uInt(local.date().month() - 1);
    t.tm_year = uInt(local.date().year());
    return t;
}

enum class Added { ok, failed, outOfDisk };

// Adds the source under the entry name: a file's bytes, an empty folder as a folder entry, a
// folder with items as nothing. Write and close errors of the entry count.
Added insertZipEntry(const QString& srcFilePath, const QString& entryName) {
    if (!g_zip) {
        QV_LOG_ERROR(QStringLiteral("zipFile is not exist."));
        return Added::failed;
    }
    struct stat st {};
    const QByteArray src = QFile::encodeName(srcFilePath);
    if (::stat(src.constData(), &st) != 0) {
        QV_LOG_ERROR(QStringLiteral("srcFilePath is exist or srcFilePath is directory error."), srcFilePath);
        return Added::failed;
    }
    zip_fileinfo zi{};
    // The source's own modification time goes into the entry, in local time, as the zip date field
    // carries no zone.
    zi.tmz_date = dosTime(QFileInfo(srcFilePath).lastModified());
    // The Unix mode belongs in the upper 16 bits. A file with mode 0644 gives 0x1a4 + 0x8000 =
    // 0x81a4, shifted to 0x81a40000.
    zi.external_fa = uLong((st.st_mode & 07777) + 0x8000) << 16;
    QByteArray name = entryName.toUtf8();
    const bool isDir = S_ISDIR(st.st_mode);
    if (isDir) {
        // Hidden and system items count as content here, so a folder that holds nothing but a dot
        // file gets no entry. The trailing slash added below is what marks an entry as a folder.
        if (!QDir(srcFilePath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            return Added::ok;
        name += '/';
    }
    // Has to be settled before the entry is opened, because the local header is written ahead of
    // the data and must reserve room for 64-bit sizes.
    const int zip64 = !isDir && uint64_t(st.st_size) >= 0xffffffffULL ? 1 : 0;
    g_writeErrno = 0;
    int fd = -1;
    // The source is opened before the entry, so a file that cannot be read leaves nothing behind
    // in the archive. zipContentFiles relies on that when it passes over unreadable images.
    if (!isDir) {
        fd = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Added::failed;
    }
    if (zipOpenNewFileInZip4_64(g_zip, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0,
                                zip64) != ZIP_OK) {
        if (fd >= 0) ::close(fd);
        // g_writeErrno was reset for this entry, so a full disk or an exhausted quota found here
        // comes from the entry's header.
        return g_writeErrno == ENOSPC || g_writeErrno == EDQUOT ? Added::outOfDisk : Added::failed;
    }
    bool ok = true;
    g_inData = true;
    if (fd >= 0) {
        std::vector<char> buffer(kReadChunk);
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // A read interrupted by a signal is tried again; other read errors end the loop, and
            // the entry is still closed below.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            if (zipWriteInFileInZip(g_zip, buffer.data(), unsigned(n)) != ZIP_OK) {
                ok = false;
                break;
            }
        }
        ::close(fd);
    }
    // Done after a failure too, to bring the handle out of the open entry. Closing also flushes
    // what the compressor still holds, so a full disk may show up here first.
    if (zipCloseFileInZip(g_zip) != ZIP_OK) ok = false;
    // Reset after the close and not before it, so that the flushed data still counts as data for
    // the test hook.
    g_inData = false;
    if (ok && g_writeErrno == 0) return Added::ok;
    // A failed read of the source leaves g_writeErrno at 0 and so counts as an ordinary failure,
    // not as a full disk.
    return g_writeErrno == ENOSPC || g_writeErrno == EDQUOT ? Added::outOfDisk : Added::failed;
}

// For files whose loss fails the content. Callers that can do without a file use insertZipEntry
// directly and look at the result themselves.
ActionErr addOrFail(const QString& src, const QString& entry) {
    switch (insertZipEntry(src, entry)) {
    case Added::ok:
        return ActErr_OK;
    case Added::outOfDisk:
        QV_LOG_ERROR(src + QStringLiteral(" zip failed: out of disk"));
        return ActErr_OutOfDisk;
    case Added::failed:
        break;
    }
    QV_LOG_ERROR(src + QStringLiteral(" zip failed."));
    return ActErr_ZIP_FailedZipFile;
}

// ---- reader state ----
zip_t* g_unz = nullptr;
QString g_unzPath;
// Filled by unzipOpen and emptied by unzipClose; the key is the content ID found in the entry
// path.
QHash<QString, std::vector<zipData>> g_offsets;

// Entry names that could lead outside their folder are not taken.
bool isSafeEntryName(const QByteArray& name) {
    // Accepts relative names with forward slashes, no "." or ".." component and components of up
    // to 255 bytes. The test works on the raw bytes, before they are decoded.
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains('\0')) return false;
    for (const QByteArray& c : name.split('/')) {
        if (c == "." || c == ".." || c.size() > kMaxEntryName) return false;
    }
    return true;
}

QString lastComponent(const QString& name) {
    return name.section(u'/', -1);
}

// Extracts the entry at the position into the destination: through an exclusive temporary name
// in the destination's folder, renamed without replacing. 0 or a negative code.
int unzipSingleFileOffSet(const QString& destination, int64_t offset) {
    if (!g_unz) {
        QV_LOG_ERROR(QStringLiteral("sharedUnzFile is null."));
        return -2;
    }
    // Positions in the table are one higher than libzip's index, so 0 can stand for no entry:
    // position 1 is index 0.
    if (offset <= 0) {
        QV_LOG_ERROR(QStringLiteral("offset is  zero"));
        return -2;
    }
    const zip_uint64_t index = zip_uint64_t(offset - 1);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // The file type is in the upper 16 bits of the attributes and has this meaning just for
    // entries made on Unix, hence the test of the system first.
    if (zip_file_get_external_attributes(g_unz, index, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16)) {
        QV_LOG_ERROR(QStringLiteral("symbolic link entry refused"), destination);
        return -103;
    }
    zip_file_t* entry = zip_fopen_index(g_unz, index, 0);
    if (!entry) {
        QV_LOG_ERROR(QStringLiteral("unzOpenCurrentFile failed"));
        return -2;
    }
    const QString folder = QFileInfo(destination).path();
    fs::makeDirs(QFile::encodeName(folder).toStdString(), 0755);
    // The data is written beside the destination, which keeps the final rename within one folder.
    // The destination name thus appears once the content is complete, and O_EXCL refuses a
    // temporary name that already exists.
    const QString temp = folder + QStringLiteral("/.qvstage-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        zip_fclose(entry);
        QV_LOG_ERROR(QStringLiteral("Destination is not Writeable."), destination);
        return -5;
    }
    int rc = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), buffer.size());
        if (n < 0) {
            const int ze = zip_error_code_zip(zip_file_get_error(entry));
            // Damaged data is told apart from a plain read error. A checksum error ends the loop
            // with a nonzero rc, so the file is not renamed into place.
            rc = ze == ZIP_ER_CRC || ze == ZIP_ER_COMPRESSED_DATA || ze == ZIP_ER_INCONS ? -103 : -4;
            QV_LOG_ERROR(QStringLiteral("Failed to read file "), destination);
            break;
        }
        if (n == 0) break;
        const char* p = buffer.data();
        zip_int64_t left = n;
        // write may take fewer bytes than offered, so the rest is offered again until the block is
        // through.
        while (left > 0) {
            const ssize_t w = ::write(fd, p, size_t(left));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write that takes nothing is treated like a full disk, whatever errno holds.
                rc = errno == ENOSPC || errno == EDQUOT || w == 0 ? -7 : -5;
                QV_LOG_ERROR(QStringLiteral("Failed to write file (check your free space)"), destination);
                break;
            }
            p += w;
            left -= w;
        }
        if (rc != 0) break;
    }
    zip_fclose(entry);
    // An error from close can be the first sign of a write that failed late. It is used only when
    // nothing failed before, so the first cause is the one reported.
    if (::close(fd) != 0 && rc == 0) rc = errno == ENOSPC || errno == EDQUOT ? -7 : -5;
    // The rename comes after the close, and an existing destination makes it fail with -5 instead
    // of being overwritten.
    if (rc == 0 &&
        fs::renameNoReplace(tempName.toStdString(), QFile::encodeName(destination).toStdString())) {
        QV_LOG_ERROR(QStringLiteral("Destination is not Writeable."), destination);
        rc = -5;
    }
    // Covers every failure since the temporary file was made, so callers have no partial file to
    // remove.
    if (rc != 0) ::unlink(tempName.constData());
    return rc;
}

std::pair<ActionErr, QString> unzipRecord(const QString& oldContentID, const QStringList& suffixes,
                                          const QString& destination, bool fromLast) {
    // An ID that is not in the table and an ID without a matching entry give the same code.
    const auto it = g_offsets.constFind(oldContentID);
    if (it == g_offsets.constEnd()) return {ActErr_JSONDATA, QString()};
    const std::vector<zipData>& entries = it.value();
    auto matches = [&](const zipData& d) -> std::optional<QString> {
        for (const QString& s : suffixes)
            if (d.fileName.endsWith(oldContentID + s)) return s;
        return std::nullopt;
    };
    const zipData* found = nullptr;
    QString suffix;
    // Decides which entry wins when several match: the last in archive order, or else the first.
    if (fromLast) {
        for (auto r = entries.rbegin(); r != entries.rend() && !found; ++r)
            if (const auto s = matches(*r)) found = &*r, suffix = *s;
    } else {
        for (const zipData& d : entries)
            if (const auto s = matches(d)) {
                found = &d, suffix = *s;
                break;
            }
    }
    if (!found) return {ActErr_JSONDATA, QString()};
    const QString path =
        destination.isEmpty() ? QString() : destination + QStringLiteral("/") + suffix.mid(1);
    const int rc = unzipSingleFileOffSet(path, found->offSet);
    return {rc == 0 ? ActErr_OK : ZipHandler::getActionErr(rc), path};
}

} // namespace

// unzipGetContentOffSet takes the ID from the fourth component of an entry path, so a change of
// depth here has to be made there too.
QString ZipHandler::contentFolderEntry(const QString& contentID) {
    return QStringLiteral("%1/%2/Contents/%3")
        .arg(QLatin1String(USEREXPORTFOLDER_EXPORT), QLatin1String(kMac), contentID);
}

// unzipContentJSONFile searches for these same five names; a name added here must be added to its
// list as well.
QString ZipHandler::infoFileName(int64_t docType) {
    switch (docType) {
    case 1:
        return QStringLiteral("DocumentInfo.json");
    case 2:
        return QStringLiteral("PhotoInfo.json");
    case 3:
        return QStringLiteral("BusinessCardInfo.json");
    case 4:
        return QStringLiteral("ReceiptInfo.json");
    default:
        return QStringLiteral("UnclassifiedInfo.json");
    }
}

// With 2, set before a content has been written, two contents go through and the third fails with
// ENOSPC in the data of its first entry. A negative value switches the hook off.
void ZipHandler::setDiskFullAfterContents(int64_t contents) {
    g_fullAfter = contents;
}

bool ZipHandler::zipOpen(const QString& zipFilePath, bool isAppend) {
    // The global function of minizip is meant; without the colons the member of the same name
    // would be called. A handle left from an earlier archive is closed without a commit.
    if (g_zip) ::zipClose(g_zip, nullptr);
    g_zip = nullptr;
    g_zipPath = zipFilePath;
    g_isOpen = true;
    g_hasArchive = isAppend;
    g_goodSize = isAppend ? sizeOf(zipFilePath) : 0;
    // A new archive starts at 0, so a failure before its first commit cuts the file back to that
    // point. For an existing one, -1 means no end record was found and the open is refused below.
    g_cdOffset = isAppend ? centralDirectoryOffset(zipFilePath) : 0;
    if (isAppend && (!QFileInfo::exists(zipFilePath) || g_cdOffset < 0)) {
        QV_LOG_ERROR(QStringLiteral("ZipFile open failed"), zipFilePath);
        return false;
    }
    if (!ensureHandle()) {
        QV_LOG_ERROR(QStringLiteral("ZipFile open failed"), zipFilePath);
        return false;
    }
    if (!isAppend) {
        // A new archive holds nothing until its first content: an empty archive is written now, so
        // every later content appends to a whole archive.
        if (!commit()) return false;
    }
    return true;
}

int64_t ZipHandler::contentStartOffset() {
    // The file size as of the last commit, with the central directory included; zipClose sets it
    // back to 0.
    return g_goodSize;
}

// Adds one content as a unit: the info file first, then images, managed files and thumbnails, raw
// data, and the search info last. Either the whole content is committed or the archive is cut back
// to its previous state.
ActionErr ZipHandler::zipContentFiles(const QString& contentID, int64_t docType,
                                      const QString& contentInfoJsonFile, const QString& searchInfoJsonFile,
                                      const QStringList& imageFiles) {
    // The commit of the previous content closed the handle, so it is normally opened again here.
    if (!g_isOpen || !ensureHandle()) {
        QV_LOG_ERROR(QStringLiteral("sharedZipArchive is nil"));
        return ActErr_ZIP_FailedOpenZipFile;
    }
    g_inContent = true;
    // A lambda, so that each early return inside ends up at the same place below, where the flag
    // is reset and the archive cut back.
    const ActionErr code = [&]() -> ActionErr {
        const QString folder = contentFolderEntry(contentID) + u'/';
        if (!QFileInfo::exists(contentInfoJsonFile)) {
            QV_LOG_ERROR(contentInfoJsonFile + QStringLiteral(" is not exist"));
            return ActErr_ZIP_FailedZipFile;
        }
        if (const ActionErr e = addOrFail(contentInfoJsonFile, folder + infoFileName(docType));
            e != ActErr_OK)
            return e;
        for (const QString& path : imageFiles) {
            if (path.isEmpty()) continue;
            if (QFileInfo::exists(path)) {
                const Added added = insertZipEntry(path, folder + QStringLiteral("ContentFile/") +
                                                             QFileInfo(path).fileName());
                if (added == Added::outOfDisk) return ActErr_OutOfDisk;
                if (added == Added::failed) {
                    // An image that is there but cannot be read is left out with a warning. If it
                    // can be read, the failure lies elsewhere and ends the content.
                    if (QFileInfo(path).isReadable()) {
                        QV_LOG_ERROR(path + QStringLiteral(" zip failed."));
                        return ActErr_ZIP_FailedZipFile;
                    }
                    QV_LOG_WARN(path + QStringLiteral(" has no read access!"));
                }
                continue;
            }
            // For a missing image the state of its drive decides: 0 is reported as a network file
            // error and -1 as a failed archive, while other values leave the image out and go on.
            const int32_t drive = FileUtility::isDriverExist(path);
            if (drive == 0) return ActErr_AccessError_NetFile;
            if (drive == -1) return ActErr_ZIP_FailedZipFile;
        }
        const std::pair<QString, const char*> fixed[] = {
            {FileUtility::getOcrResultInfoManagedFolderPath(contentID), "FirstPageOcrResult.tsv"},
            {FileUtility::getScanResultInfoManagedFolderPath(contentID), "ScanResultInfo.plist"},
            {FileUtility::getProfileManagedFolderPath(contentID), "QvhImgScanSettings.plist"}};
        for (const auto& [dir, name] : fixed) {
            const QString src = dir + u'/' + QLatin1String(name);
            // These files are optional while they are absent; once there, a failure to add one
            // fails the content.
            if (!QFileInfo::exists(src)) continue;
            if (const ActionErr e =
                    addOrFail(src, folder + QStringLiteral("ManageFile/") + QLatin1String(name));
                e != ActErr_OK)
                return e;
        }
        const QString thumbs = FileUtility::getThumbnailManagedFolderPath(contentID);
        if (QFileInfo(thumbs).isDir()) {
            for (const QString& name : FileUtility::getContentsOfDir(thumbs)) {
                if (name == u".DS_Store") continue;
                const QString src = thumbs + u'/' + name;
                if (!FileUtility::isPathExists(src)) continue;
                const Added added = insertZipEntry(src, folder + QStringLiteral("ManageFile/") + name);
                if (added == Added::outOfDisk) return ActErr_OutOfDisk;
                // A thumbnail that cannot be added costs just a warning, as on the reading side. A
                // full disk still ends the content, since nothing after it would fit either.
                if (added == Added::failed) QV_LOG_WARN(src + QStringLiteral(" zip failed."));
            }
        }
        const QString raw = FileUtility::getRawManagedFolderPath(contentID);
        if (QFileInfo(raw).isDir()) {
            QStringList raws, dats, plists, results;
            for (const QString& name : FileUtility::getContentsOfDir(raw)) {
                if (name == u".DS_Store") continue;
                const QString full = raw + u'/' + name;
                const QString ext = QFileInfo(name).suffix();
                // Sorted by suffix first, so the folder of results is recognised by name only when
                // no suffix matched. Items that fit none of the groups are not exported.
                if (ext == u"raw")
                    raws << full;
                else if (ext == u"dat")
                    dats << full;
                else if (ext == u"plist")
                    plists << full;
                else if (name == u"ResultFiles") {
                    for (const QString& r : FileUtility::getContentsOfDir(full)) {
                        if (r == u".DS_Store") continue;
                        const QString item = full + u'/' + r;
                        const auto isDir = FileUtility::isDirectory(item);
                        // An empty answer means the kind could not be found out, which fails the
                        // content; a folder inside the results is passed over.
                        if (!isDir) {
                            QV_LOG_ERROR(item + QStringLiteral(" check isDirectory failed."));
                            return ActErr_ZIP_FailedZipFile;
                        }
                        if (!*isDir) results << item;
                    }
                }
            }
            // A text sort puts "10.plist" before "2.plist". That does no harm, as
            // unzipContentFiles looks the page lists up by name.
            plists.sort();
            for (const QStringList* group : {&raws, &dats, &results, &plists})
                for (const QString& src : *group) {
                    if (!FileUtility::isPathExists(src)) continue;
                    // The groups share one flat folder in the archive, results included;
                    // unzipContentFiles sorts them apart again by name and suffix.
                    if (const ActionErr e = addOrFail(src, folder + QStringLiteral("ManageFile/") +
                                                               QFileInfo(src).fileName());
                        e != ActErr_OK)
                        return e;
                }
        }
        // Last on purpose for the reader: unzipSearchInfoJSONFile searches from the end of the
        // content's entries.
        if (searchInfoJsonFile.isEmpty() || !QFileInfo::exists(searchInfoJsonFile)) return ActErr_OK;
        return addOrFail(searchInfoJsonFile, folder + QStringLiteral("SearchInfo.json"));
    }();
    g_inContent = false;
    if (code != ActErr_OK) {
        cutBack();
        return code;
    }
    if (!commit()) {
        QV_LOG_ERROR(QStringLiteral("ZipFile close failed"), g_zipPath);
        // commit() has already put the previous archive back; g_writeErrno still holds the cause,
        // since the restoring does not touch it.
        return g_writeErrno == ENOSPC || g_writeErrno == EDQUOT ? ActErr_OutOfDisk : ActErr_ZIP_FailedZipFile;
    }
    // Counted after the commit, so a content that was cut back does not move the test hook
    // forward.
    ++g_writtenContents;
    return ActErr_OK;
}

// Adds the one file that belongs to no content. Its path has three components, so the reader finds
// no content ID in it and keeps it out of the table. g_inContent stays unset, which keeps the test
// hook away from this file.
ActionErr ZipHandler::zipExportInfoJsonFile(const QString& exportInfoJsonFilePath) {
    if (!g_isOpen || !ensureHandle()) return ActErr_ZIP_FailedOpenZipFile;
    const ActionErr code = addOrFail(exportInfoJsonFilePath,
                                     QStringLiteral("%1/%2/ExportInfo.json")
                                         .arg(QLatin1String(USEREXPORTFOLDER_EXPORT), QLatin1String(kMac)));
    if (code != ActErr_OK) {
        cutBack();
        return code;
    }
    return commit() ? ActErr_OK : ActErr_OutOfDisk;
}

bool ZipHandler::zipClose() {
    bool ok = true;
    // After a committed content there is no handle and nothing to write. One is left when an
    // archive was opened for appending and nothing was added; its directory is then written again.
    if (g_zip) ok = commit();
    if (!ok) QV_LOG_ERROR(QStringLiteral("ZipFile close failed"), g_zipPath);
    g_zip = nullptr;
    g_isOpen = false;
    g_zipPath.clear();
    g_hasArchive = false;
    g_goodSize = 0;
    return ok;
}

// Callers test for 0 before they come here, because 0 is not success in this table but falls in
// with the unknown errors.
ActionErr ZipHandler::getActionErr(int error) {
    switch (error) {
    case 0:
        return ActErr_IoUnknownError;
    case -1:
        return ActErr_UNZIP_FailedOpenZipFile;
    case -2:
        return ActErr_UNZIP_FailedOpenFileInZip;
    case -4:
        return ActErr_FileReadError;
    case -5:
        return ActErr_FolderAccessError;
    case -6:
    case -102:
        return ActErr_InfoError;
    case -7:
        return ActErr_OutOfDisk;
    case -103:
        return ActErr_UNZIP_BadZipFile;
    case -106:
        return ActErr_UNZIP_BadPassWord;
    default:
        return ActErr_IoUnknownError;
    }
}

// Groups neighbouring entries by content ID. Entries 0 and 1 of content A followed by entry 2 of B
// give A the positions 1 and 2 and B the position 3. It uses a handle of its own and leaves the
// reader state alone.
QHash<QString, std::vector<zipData>> ZipHandler::unzipGetContentOffSet(const QString& zipPath) {
    QHash<QString, std::vector<zipData>> table;
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error);
    if (!za) return table;
    QString currentID;
    std::vector<zipData> run;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw bytes are asked for, so libzip converts nothing and the name is decoded as
        // UTF-8, the form insertZipEntry writes.
        const char* raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw) continue;
        const QByteArray bytes(raw);
        if (bytes.size() <= 1 || bytes.endsWith('/') || bytes.endsWith('\\')) continue;
        if (!isSafeEntryName(bytes)) {
            QV_LOG_ERROR(QStringLiteral("unsafe entry name refused"), QString::fromUtf8(bytes));
            // A refused name is left out of the table without ending the current run, so the other
            // entries of that content stay together.
            continue;
        }
        const QString name = QString::fromUtf8(bytes);
        const QStringList parts = name.split(u'/');
        const QString id = parts.size() >= 4 ? parts.at(3) : QString();
        // A path of fewer than four components, such as that of the export info, ends the run: the
        // content collected so far is stored and collecting starts anew.
        if (id.isEmpty()) {
            if (!currentID.isEmpty()) table.insert(currentID, run);
            currentID.clear();
            run.clear();
            continue;
        }
        if (currentID.isEmpty()) currentID = id;
        if (id == currentID) {
            run.push_back({name, int64_t(i) + 1});
        } else {
            // insert replaces an earlier value, so the entries of one content have to follow one
            // another, as zipContentFiles writes them. Were an ID to come up again later, its
            // second run would take the place of the first.
            table.insert(currentID, run);
            run = {{name, int64_t(i) + 1}};
            currentID = id;
        }
    }
    // The last content is followed by no other entry that would store it.
    if (!currentID.isEmpty()) table.insert(currentID, run);
    // Nothing was changed, so the archive is discarded and not closed with a write.
    zip_discard(za);
    return table;
}

bool ZipHandler::unzipOpen(const QString& zipFilePath) {
    // A handle of an earlier archive never serves a new table.
    if (g_unz) zip_discard(g_unz);
    g_unz = nullptr;
    // The table and the handle come from two separate opens of the same file. The positions hold
    // for both, since neither changes the archive.
    g_offsets = unzipGetContentOffSet(zipFilePath);
    g_unzPath = zipFilePath;
    int error = 0;
    g_unz = zip_open(QFile::encodeName(zipFilePath).constData(), ZIP_RDONLY, &error);
    if (!g_unz) QV_LOG_ERROR(QStringLiteral("UnzipFile open failed"), zipFilePath);
    return g_unz != nullptr;
}

bool ZipHandler::unzipClose() {
    // The state is cleared whether or not an archive was open; the return value tells the two
    // cases apart.
    const bool wasOpen = g_unz != nullptr;
    if (g_unz) zip_discard(g_unz);
    g_unz = nullptr;
    g_unzPath.clear();
    g_offsets.clear();
    if (!wasOpen) QV_LOG_ERROR(QStringLiteral("UnzipFile close failed"));
    return wasOpen;
}

const QHash<QString, std::vector<zipData>>& ZipHandler::allContentFileOffSetInfo() {
    return g_offsets;
}

std::pair<ActionErr, QString> ZipHandler::unzipContentJSONFile(const QString& oldContentID,
                                                               const QString& desFolderPath) {
    // The type of the content is not known yet at this point, so all names that infoFileName can
    // give are tried, and the first matching entry is taken.
    return unzipRecord(oldContentID,
                       {QStringLiteral("/DocumentInfo.json"), QStringLiteral("/PhotoInfo.json"),
                        QStringLiteral("/ReceiptInfo.json"), QStringLiteral("/BusinessCardInfo.json"),
                        QStringLiteral("/UnclassifiedInfo.json")},
                       desFolderPath, false);
}

std::pair<ActionErr, QString> ZipHandler::unzipSearchInfoJSONFile(const QString& oldContentID,
                                                                  const QString& desFolderPath) {
    // Taken from the back, where zipContentFiles puts this file.
    return unzipRecord(oldContentID, {QStringLiteral("/SearchInfo.json")}, desFolderPath, true);
}

// Extracts one content under a new ID: first the documents, renamed by title and number, then the
// managed files, and last the page lists, which are updated once they are in place. Returns the
// paths of the documents written; on failure that list is empty.
std::pair<ActionErr, QStringList>
ZipHandler::unzipContentFiles(const QString& oldContentID, const QString& newContentID, const QString& title,
                              bool isCaseSensitive, const QStringList& contentFileNames,
                              const QString& desFolderPath, bool, const FolderSerials* serials) {
    const auto it = g_offsets.constFind(oldContentID);
    if (it == g_offsets.constEnd()) {
        QV_LOG_ERROR(oldContentID + QStringLiteral(" has no corresponding value"));
        return {ActErr_JSONDATA, {}};
    }
    QStringList written;
    // Once the first document is written, failures have to leave through here, so that what was
    // imported so far is deleted. The two direct returns in this function before the final one
    // come before anything is written.
    auto fail = [&](ActionErr code) -> std::pair<ActionErr, QStringList> {
        FileHandler::deleteImportedFiles(newContentID, written);
        return {code, {}};
    };
    // A listed file without a name cannot be placed: the content fails whole.
    if (contentFileNames.contains(QString())) {
        QV_LOG_ERROR(oldContentID + QStringLiteral(" lists a file without a name"));
        return {ActErr_InfoError, {}};
    }
    std::vector<zipData> documents, raws, plists, dats, thumbs, results;
    zipData scanResult, scanSettings, firstPage;
    for (const zipData& d : it.value()) {
        const QString last = lastComponent(d.fileName);
        if (d.fileName.contains(u"ContentFile/")) {
            documents.push_back(d);
        } else if (d.fileName.contains(u"ManageFile/")) {
            const QString ext = QFileInfo(last).suffix();
            // The fixed names must be tested before the suffixes: ScanResultInfo.plist and
            // QvhImgScanSettings.plist would otherwise end up among the page lists.
            if (last == u"ScanResultInfo.plist")
                scanResult = d;
            else if (last == u"QvhImgScanSettings.plist")
                scanSettings = d;
            else if (last == u"FirstPageOcrResult.tsv")
                firstPage = d;
            else if (ext == u"raw")
                raws.push_back(d);
            else if (ext == u"plist")
                plists.push_back(d);
            else if (ext == u"dat")
                dats.push_back(d);
            else if (last.endsWith(u".thumbnail.jpg"))
                thumbs.push_back(d);
            else
                results.push_back(d);
        }
    }
    // The caller may supply its own record of the numbers in use; without one the destination
    // folder is asked.
    const auto highest = serials ? std::optional(serials->maxSerial(title))
                                 : FileUtility::getMaxSNUnderDesFolder(title, desFolderPath, isCaseSensitive);
    if (!highest) {
        QV_LOG_ERROR(QStringLiteral("目標フォルダ読み取り失敗、連番情報を獲得失敗"));
        return fail(ActErr_FolderAccessError);
    }
    if (*highest < -1) {
        QV_LOG_ERROR(QStringLiteral("連番情報異常"));
        return fail(ActErr_FileNameSuccessionFail);
    }
    auto placeIn = [&](const QString& folder, const QString& name) -> std::optional<QString> {
        // Keeps the name to a single component of at most 255 bytes, so the joined path stays
        // directly inside the given folder.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
            name.toUtf8().size() > kMaxEntryName)
            return std::nullopt;
        return folder + u'/' + name;
    };
    const qsizetype n = qsizetype(documents.size());
    const qsizetype m = contentFileNames.size();
    // More documents than listed names cannot be matched up, so the content fails before anything
    // is extracted.
    if (n > m) return fail(ActErr_InfoError);
    for (qsizetype i = 0; i < m; ++i) {
        // With equal counts the two lists are matched by position and the entry's own name is
        // used, so the listed names need not agree with it. With fewer entries than names the
        // match is by name.
        const QString source = n == m ? lastComponent(documents[size_t(i)].fileName) : contentFileNames.at(i);
        const QString newName =
            FileUtility::getNewFileNameWithTitle(source, title, int32_t(*highest + i + 1));
        // Counts UTF-16 units, while placeIn counts bytes. A name of 100 characters of three bytes
        // each passes here with 100 but is refused there with 300.
        if (newName.size() >= 256) return fail(ActErr_OverMaxLength);
        const auto dest = placeIn(desFolderPath, newName);
        if (!dest) return fail(ActErr_InfoError);
        const zipData* entry = nullptr;
        if (n == m) {
            entry = &documents[size_t(i)];
        } else {
            // The first entry of that name is taken, and it may serve a name that is listed twice.
            for (const zipData& d : documents)
                if (lastComponent(d.fileName) == contentFileNames.at(i)) {
                    entry = &d;
                    break;
                }
        }
        // A listed file whose entry is missing leaves the content without it: the content fails.
        if (!entry) {
            QV_LOG_ERROR(contentFileNames.at(i) + QStringLiteral(" has no entry in the archive"));
            return fail(ActErr_InfoError);
        }
        if (const int rc = unzipSingleFileOffSet(*dest, entry->offSet); rc != 0)
            return fail(getActionErr(rc));
        // Noted after the extraction succeeded; a failed one has removed its own temporary file.
        written << *dest;
    }
    auto extract = [&](const zipData& d, const QString& folder, const QString& name) -> ActionErr {
        const auto dest = placeIn(folder, name);
        if (!dest) return ActErr_InfoError;
        const int rc = unzipSingleFileOffSet(*dest, d.offSet);
        return rc == 0 ? ActErr_OK : getActionErr(rc);
    };
    const std::pair<const zipData*, QString> fixed[] = {
        {&firstPage, FileUtility::getOcrResultInfoManagedFolderPath(newContentID)},
        {&scanResult, FileUtility::getScanResultInfoManagedFolderPath(newContentID)},
        {&scanSettings, FileUtility::getProfileManagedFolderPath(newContentID)}};
    for (const auto& [entry, folder] : fixed)
        if (entry->offSet > 0)
            if (const ActionErr e = extract(*entry, folder, lastComponent(entry->fileName)); e != ActErr_OK)
                return fail(e);
    const QString thumbFolder = FileUtility::getThumbnailManagedFolderPath(newContentID);
    for (const zipData& d : thumbs)
        if (extract(d, thumbFolder, lastComponent(d.fileName)) != ActErr_OK)
            QV_LOG_WARN(d.fileName + QStringLiteral(" unzip failed."));
    const QString rawFolder = FileUtility::getRawManagedFolderPath(newContentID);
    for (const std::vector<zipData>* group : {&raws, &dats})
        for (const zipData& d : *group)
            if (const ActionErr e = extract(d, rawFolder, lastComponent(d.fileName)); e != ActErr_OK)
                return fail(e);
    for (const zipData& d : results)
        if (const ActionErr e =
                extract(d, rawFolder + QStringLiteral("/ResultFiles"), lastComponent(d.fileName));
            e != ActErr_OK)
            return fail(e);
    if (!plists.empty()) {
        // Keyed by file name, so that pages can be fetched in number order whatever their order in
        // the archive; of two entries with one name the later is used.
        std::map<QString, const zipData*> byName;
        for (const zipData& d : plists)
            byName[lastComponent(d.fileName)] = &d;
        for (int k = 1;; ++k) {
            const QString name = QString::number(k) + QStringLiteral(".plist");
            const auto found = byName.find(name);
            // Pages are expected to run from 1 without a gap. With 1, 2 and 4 in the archive the
            // loop ends at 3, and 4.plist is not extracted.
            if (found == byName.end()) break;
            if (const ActionErr e = extract(*found->second, rawFolder, name); e != ActErr_OK) return fail(e);
        }
        // The page lists still name the exporting content's folders: they now point at this
        // content's own (book form when book model files came along).
        const ActionErr e = FileHandler::updatePagePlists(
            rawFolder, thumbFolder, FileUtility::getProfileManagedFolderPath(newContentID), !dats.empty());
        // This comes after the extraction because the lists are rewritten where they lie. A
        // failure undoes the whole content, documents included.
        if (e != ActErr_OK) {
            QV_LOG_ERROR(QStringLiteral("plist update failed Error code:") + QString::number(qlonglong(e)));
            return fail(e);
        }
    }
    return {ActErr_OK, written};
}

} // namespace qv::reg
