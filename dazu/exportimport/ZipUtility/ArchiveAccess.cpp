/*
 * Reads, unpacks and writes zip archives, using libzip for reading and minizip for writing. Single
 * entries can be fetched by position through one shared, locked reader, or by name through a
 * reader opened for that call. Whole archives go through Unpacker, whose walk visits the entries
 * in order, hands each wanted one to entry, and reports to a delegate, a progress handler and a
 * completion handler. Names pass through safeEntryPath before the code that extracts by name or
 * unpacks whole archives turns them into paths. Two process-wide atomic flags carry cancel
 * requests into the running loops.
 */
#include "dazu/exportimport/ZipUtility/ArchiveAccess.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringConverter>
#include <QVariantList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

// minizip and libzip both install a "zip.h": minizip's comes by its folder.
#include <minizip/zip.h>

namespace qv::dazu {

namespace {

constexpr int kChunk = 4096;

// The one shared reader of the position reads, and the open archive behind it.
struct SharedReader {
    // Held for the whole of each open, read and close, so the archive cannot be closed while
    // another thread is copying from it.
    std::mutex mutex;
    zip_t* archive = nullptr;
};
SharedReader& sharedUnzFile() {
    static SharedReader reader;
    return reader;
}

// Each flag is shared by the whole process, so a cancel request is not tied to one archive. The
// loops look at it between entries.
std::atomic<bool> bCancelCreateZip{false};
std::atomic<bool> bCancelUnzip{false};

// Opens read-only, so a missing file is not created. Returns null on failure; a handle that is
// returned must be given to zip_discard.
zip_t* openArchive(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return archive;
}

// A link entry written on a Unix system.
bool isLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    // An entry whose attributes cannot be read is treated as no link.
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    // The upper 16 bits hold the Unix mode. For 0xA1FF0000 the shift gives 0xA1FF, and masking
    // with S_IFMT leaves 0xA000, which is S_IFLNK.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The stored name as text: UTF-8, else the archive's guessed encoding, else its bytes in hexadecimal.
QString decodeName(zip_t* archive, zip_uint64_t index) {
    // Asks for the stored bytes without conversion, so the UTF-8 check below judges the archive's
    // own data. No name gives an empty string.
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) return {};
    const QByteArray bytes(raw);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works when its result is turned into a QString, so hasError has a meaning only
    // after this assignment.
    const QString utf8 = decoder(bytes);
    if (!decoder.hasError()) return utf8;
    if (const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS)) {
        auto strict = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = strict(QByteArray(guessed));
        if (!strict.hasError() && !text.isEmpty()) return text;
    }
    // The last resort keeps the entry reachable under a plain ASCII name: the bytes 0x82 0xA0
    // become "82A0".
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void makeParentFolders(const QString& file) {
    // Creates all missing folders above the file. The result is not checked here; a folder that
    // could not be made shows up when the file is opened.
    QDir().mkpath(QFileInfo(file).absolutePath());
}

// Copies the open entry into `destination` in chunks; the output is created only after the first
// read succeeded. `maxBytes` above 0 caps what is written.
int32_t copyEntry(zip_file_t* entry, const QString& destination, int64_t maxBytes) {
    char buffer[kChunk];
    // Reading before opening means that an entry which fails at once does not truncate a file
    // already at the destination.
    zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
    if (got < 0) {
        QVLOG_ERROR("unzReadCurrentFile failed to read current file");
        return ArchiveCode::ReadFailed;
    }
    const QByteArray path = QFile::encodeName(destination);
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, so data is
    // not written through a link to another place. An existing regular file is emptied and reused.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        QVLOG_ERROR("Destination is not Writeable.");
        return ArchiveCode::NotWritable;
    }
    int64_t written = 0;
    int32_t result = ArchiveCode::OK;
    // An empty entry skips the loop altogether and leaves an empty file, with OK as the result.
    while (got > 0) {
        // Checked before writing, so the output does not pass the cap. With a cap of 10000, two
        // chunks make 8192; a third full one would make 12288, so the copy stops with ReadFailed
        // at 8192.
        if (maxBytes > 0 && written + got > maxBytes) {
            QVLOG_ERROR("Failed to read file %s: larger than %lld bytes", path.constData(),
                        static_cast<long long>(maxBytes));
            result = ArchiveCode::ReadFailed;
            break;
        }
        const char* at = buffer;
        zip_int64_t left = got;
        // write may take fewer bytes than offered, so the rest is offered again from where it
        // stopped.
        while (left > 0) {
            const ssize_t n = ::write(fd, at, size_t(left));
            if (n <= 0) {
                QVLOG_ERROR("Failed to write file (check your free space)");
                result = ArchiveCode::WriteFailed;
                break;
            }
            at += n;
            left -= n;
        }
        if (result != ArchiveCode::OK) break;
        written += got;
        got = zip_fread(entry, buffer, sizeof buffer);
        if (got < 0) {
            // libzip reports a CRC mismatch here, at the end of the data.
            QVLOG_ERROR("Failed to read file %s", path.constData());
            result = ArchiveCode::ReadFailed;
        }
    }
    ::close(fd);
    return result;
}

// Adds the file or the empty folder `source` to the open writer as the entry `entryName` ("\\"
// separators written as "/"); a folder that holds something adds nothing and succeeds.
bool addItem(zipFile writer, const QFileInfo& source, const QString& desFilePath) {
    const QString srcFilePath = source.filePath();
    QString entryName = desFilePath;
    // Zip names separate folders with "/", so a caller may pass either kind of separator.
    entryName.replace(QLatin1Char('\\'), QLatin1Char('/'));

    zip_fileinfo info{};
    const QDateTime modified = source.lastModified();
    info.tmz_date.tm_sec = uInt(modified.time().second());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_mday = uInt(modified.date().day());
    // The writer counts months from 0 while QDate counts from 1, so March goes in as 2.
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());

    if (source.isDir()) {
        // The files inside a folder carry its path in their own names, so only a folder with
        // nothing in it, hidden and system items included, needs an entry of its own.
        if (!QDir(srcFilePath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return true;
        // The trailing slash is what marks an entry as a folder; the unpacking code below tests
        // for it too.
        if (!entryName.endsWith(QLatin1Char('/'))) entryName.append(QLatin1Char('/'));
        info.external_fa = (uLong(S_IFDIR | 0755) << 16) | 0x10;
        const QByteArray name = entryName.toUtf8();
        if (zipOpenNewFileInZip64(writer, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                  0) != ZIP_OK)
            return false;
        return zipCloseFileInZip(writer) == ZIP_OK;
    }

    QFile file(srcFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        QVLOG_ERROR("cannot read %s", qPrintable(srcFilePath));
        return false;
    }
    // The Unix mode goes into the upper 16 bits. It is a fixed 0644, so the permissions of the
    // source file are not stored.
    info.external_fa = uLong(S_IFREG | 0644) << 16;
    const QByteArray name = entryName.toUtf8();
    // The choice has to be made before the data, because the entry's header is written first. From
    // 4294967295 bytes on, the size no longer fits the ordinary 32-bit fields.
    const int zip64 = file.size() >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip64(writer, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK)
        return false;
    bool ok = true;
    char buffer[kChunk];
    // 0 ends the file normally and a negative count is a read error, which must be tested before
    // the cast to unsigned.
    for (qint64 got; (got = file.read(buffer, sizeof buffer)) != 0;) {
        if (got < 0 || zipWriteInFileInZip(writer, buffer, unsigned(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // The entry is closed even after a failed read or write, so that the writer can take another
    // entry; ok then still makes the result false.
    return zipCloseFileInZip(writer) == ZIP_OK && ok;
}

} // namespace

ArchiveAccess::~ArchiveAccess() {
    // Finishes an archive left open. The result is lost here, so a caller who needs to know
    // whether the archive was completed calls zipClose first.
    zipClose();
}

// ---- reading by position ----

bool ArchiveAccess::unzipOpen(const QString& zipFilePath) {
    SharedReader& reader = sharedUnzFile();
    std::lock_guard lock(reader.mutex);
    // If a reader is already open it is kept and the path is not looked at. To change to another
    // archive, unzipClose has to come first.
    if (!reader.archive) reader.archive = openArchive(zipFilePath);
    return reader.archive != nullptr;
}

// Extracts from the shared reader, so unzipOpen must have succeeded; the path argument is unused.
// The offset is the entry's position counted from 1, as unzipGetAllFileOffSet lists it. The lock
// is held during the copy, so these extractions run one after another.
int32_t ArchiveAccess::unzipSingleFileOffSet(const QString&, const QString& destination, uint64_t offset) {
    SharedReader& reader = sharedUnzFile();
    std::lock_guard lock(reader.mutex);
    if (!reader.archive) {
        QVLOG_ERROR("sharedUnzFile is null.");
        return ArchiveCode::NoEntry;
    }
    // 0 names no entry. It must be refused before the subtraction below, where an unsigned 0 - 1
    // would wrap round to a huge index.
    if (offset == 0) {
        QVLOG_ERROR("offset is  zero");
        return ArchiveCode::NoEntry;
    }
    const zip_int64_t count = zip_get_num_entries(reader.archive, 0);
    // With 5 entries the offsets 1 to 5 pass; 6 gives 5 >= 5 and is refused.
    if (count < 0 || offset - 1 >= zip_uint64_t(count)) {
        QVLOG_ERROR("unzSetOffset64 failed");
        return ArchiveCode::ParamError;
    }
    const zip_uint64_t index = offset - 1;
    // A link is passed over with OK and no file is written, so OK does not prove that the
    // destination exists.
    if (isLinkEntry(reader.archive, index)) return ArchiveCode::OK;
    zip_file_t* entry = zip_fopen_index(reader.archive, index, 0);
    if (!entry) {
        QVLOG_ERROR("unzOpenCurrentFile failed");
        return ArchiveCode::BadZipFile;
    }
    makeParentFolders(destination);
    // The cap of 0 means no size limit.
    const int32_t result = copyEntry(entry, destination, 0);
    zip_fclose(entry);
    return result;
}

bool ArchiveAccess::unzipClose() {
    SharedReader& reader = sharedUnzFile();
    std::lock_guard lock(reader.mutex);
    // False means that nothing was open. After a close the next unzipOpen may choose a new
    // archive.
    if (!reader.archive) return false;
    zip_discard(reader.archive);
    reader.archive = nullptr;
    return true;
}

QVariantMap ArchiveAccess::unzipGetAllFileOffSet(const QString& zipFilePath) {
    QVariantList names;
    QVariantList offsets;
    // Uses its own handle and not the shared reader, so it needs neither unzipOpen nor the lock.
    // If the archive cannot be opened, both lists come back empty.
    if (zip_t* archive = openArchive(zipFilePath)) {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            if (!raw) continue;
            const QByteArray bytes(raw);
            // Folders and names shorter than two bytes are not listed, yet they keep their place
            // in the count: if the first entry is a folder and the second a file, the list begins
            // with offset 2.
            if (bytes.size() < 2 || bytes.endsWith('/') || bytes.endsWith('\\')) continue;
            auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString name = decoder(bytes);
            // A name that is no UTF-8 is listed under its decoded form.
            names.append(decoder.hasError() ? decodeName(archive, zip_uint64_t(i)) : name);
            // Appended once for each name, so the two lists match index by index. The + 1 keeps 0
            // free as the value that unzipSingleFileOffSet refuses.
            offsets.append(QVariant::fromValue<quint64>(quint64(i) + 1));
        }
        zip_discard(archive);
    }
    return {{QStringLiteral("FileNames"), names}, {QStringLiteral("OffSets"), offsets}};
}

// ---- reading by name ----

std::optional<QString> ArchiveAccess::safeEntryPath(const QString& decodedName) {
    // Turns a stored name into a clean relative path, or nothing if it may not be used. An entry
    // without a name becomes a file called "-1".
    QString name = decodedName.isEmpty() ? QStringLiteral("-1") : decodedName;
    // Done before the checks, so that "..\\x" is recognised as climbing out just like "../x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/'))) return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Any ".." is refused, even in "a/../b", which would stay inside. Empty and "." parts are
        // just dropped: "a/./b//c" becomes "a/b/c".
        if (part == QLatin1String("..")) return std::nullopt;
        if (part != QLatin1String(".")) parts.append(part);
    }
    // A name such as "./" has nothing left and cannot name a file.
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

int32_t ArchiveAccess::unzipSingleFilePath(const QString& zipFilePath, const QString& destination,
                                           const QString& filePath, int64_t maxBytes) {
    zip_t* archive = openArchive(zipFilePath);
    if (!archive) {
        QVLOG_ERROR("open file failed");
        return ArchiveCode::OpenFailed;
    }
    // Closes the archive on each of the returns below. The entry is closed by hand before that,
    // while its archive is still open.
    struct Closer {
        zip_t* a;
        ~Closer() { zip_discard(a); }
    } closer{archive};

    // Compares the UTF-8 bytes of filePath with the names as stored, so a name kept in another
    // encoding is not found by its decoded text.
    const zip_int64_t index = zip_name_locate(archive, filePath.toUtf8().constData(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        QVLOG_ERROR("Failed to locate the specified file");
        return ArchiveCode::EndOfList;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0) {
        QVLOG_ERROR("Failed to get current file information");
        return ArchiveCode::BadZipFile;
    }
    // The check runs on the decoded name of the entry found, since that name and not the argument
    // decides where the file goes.
    const std::optional<QString> name = safeEntryPath(decodeName(archive, zip_uint64_t(index)));
    if (!name) {
        QVLOG_ERROR("refused the entry %s: its name leaves the destination folder", qPrintable(filePath));
        return ArchiveCode::UnsafeName;
    }
    if (isLinkEntry(archive, zip_uint64_t(index))) {
        QVLOG_ERROR("Failed to open located file: %s is a link", qPrintable(filePath));
        return ArchiveCode::NoEntry;
    }
    // Refuses an entry by its declared size before any folder or file is made. copyEntry counts
    // the real bytes again, because the declared size can be absent or untrue.
    if (maxBytes > 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxBytes)) {
        QVLOG_ERROR("Failed to read file %s: larger than %lld bytes", qPrintable(filePath),
                    static_cast<long long>(maxBytes));
        return ArchiveCode::ReadFailed;
    }
    zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(index), 0);
    if (!entry) {
        QVLOG_ERROR("Failed to open located file");
        return ArchiveCode::NoEntry;
    }
    // The entry's folders are kept below the destination: "a/b.txt" into "/out" becomes
    // "/out/a/b.txt".
    const QString output = QDir(destination).filePath(*name);
    makeParentFolders(output);
    const int32_t result = copyEntry(entry, output, maxBytes);
    zip_fclose(entry);
    return result;
}

// ---- cancelling ----

void ArchiveAccess::cancelCreateZipFile() {
    // Only sets the flag, so it can be called from another thread. createZipFileAtPath notices it
    // before its next item.
    bCancelCreateZip = true;
}
void ArchiveAccess::cancelUnzipFile() {
    bCancelUnzip = true;
}
// Reads and clears in one atomic step, so of several callers only one receives a given request.
// cancelCreateZipRequested looks without clearing.
bool ArchiveAccess::takeCancelCreateZip() {
    return bCancelCreateZip.exchange(false);
}
bool ArchiveAccess::takeCancelUnzip() {
    return bCancelUnzip.exchange(false);
}
bool ArchiveAccess::cancelCreateZipRequested() {
    return bCancelCreateZip;
}
bool ArchiveAccess::cancelUnzipRequested() {
    return bCancelUnzip;
}
// Drops pending requests of both kinds. The whole-archive methods clear their own flag when they
// start.
void ArchiveAccess::clearCancelFlags() {
    bCancelCreateZip = false;
    bCancelUnzip = false;
}

// ---- appending ----

std::unique_ptr<ArchiveAccess> ArchiveAccess::zipSharedArchive(const QString& zipFilePath) {
    // The object cannot take entries yet: insertZipFilePath returns false until zipOpen has
    // succeeded.
    return std::unique_ptr<ArchiveAccess>(new ArchiveAccess(zipFilePath));
}

bool ArchiveAccess::zipOpen(bool append) {
    // A writer that is already open is kept and append is ignored. Otherwise append adds to an
    // existing archive and false starts a new one.
    if (writer_) return true;
    writer_ = ::zipOpen64(QFile::encodeName(path_).constData(),
                          append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    return writer_ != nullptr;
}

bool ArchiveAccess::zipClose() {
    if (!writer_) return false;
    // The leading :: selects the library function; without it the name would find this method.
    const int result = ::zipClose(static_cast<zipFile>(writer_), nullptr);
    // Cleared even when closing failed, so neither a second call nor the destructor closes the
    // same writer twice.
    writer_ = nullptr;
    return result == ZIP_OK;
}

// The entry goes to the writer that archiveAccess holds. zipFilePath is only checked to be an
// existing file and does not choose the archive.
bool ArchiveAccess::insertZipFilePath(const QString& zipFilePath, const QString& srcFilePath,
                                      const QString& desFilePath, ArchiveAccess& archiveAccess) {
    if (!QFileInfo(zipFilePath).isFile()) {
        QVLOG_ERROR("zipFile is not exist.");
        return false;
    }
    const QFileInfo source(srcFilePath);
    if (!source.exists()) {
        QVLOG_ERROR("srcFilePath is exist or srcFilePath is directory error.");
        return false;
    }
    if (!archiveAccess.writer_) return false;
    return addItem(static_cast<zipFile>(archiveAccess.writer_), source, desFilePath);
}

// ---- unpacking with options ----

void UnzipDelegate::willUnzipArchive(const QString&, int64_t) {}
// The default lets the walk go on, so a delegate overrides just the calls it cares about.
bool UnzipDelegate::shouldUnzipEntry(int64_t, int64_t, const QString&) {
    return true;
}
void UnzipDelegate::willUnzipEntry(int64_t, int64_t, const QString&) {}
void UnzipDelegate::didUnzipArchive(const QString&, const QString&) {}

namespace {

ArchiveError archiveError(int code, const QString& text) {
    return {QLatin1String(kArchiveErrorDomain), code, text};
}

ArchiveError noSpaceError() {
    // Uses the system's error domain, where the other failures here use the archive domain. A code
    // means something only together with its domain.
    return {QLatin1String(kPosixErrorDomain), ENOSPC, QString::fromLocal8Bit(strerror(ENOSPC))};
}

// An entry whose name leaves the destination; the whole-archive walk leaves such an entry out.
constexpr int kUnsafeEntry = ArchiveCode::UnsafeName;

// The state of one extraction. It holds the options by reference, so they must outlive it. A
// nested archive gets its own Unpacker and with it its own list of folder dates.
struct Unpacker {
    const UnzipOptions& options;
    bool cancellable; // the whole-archive extraction, which stops at the cancel flag
    // Folders made, with their stored dates, set once their files are in.
    std::vector<std::pair<QString, time_t>> folderDates;

    // Handles one entry. No error means that the walk may continue, which covers entries
    // deliberately left out as well as those written.
    std::optional<ArchiveError> entry(zip_t* archive, zip_uint64_t index, const QString& name,
                                      const zip_stat_t& stat, const QString& destination);
    std::optional<ArchiveError> walk(const QString& zipFilePath, const QString& destination,
                                     UnzipDelegate* delegate, const UnzipProgressHandler& progress,
                                     const QString* singleFile);
    void setFolderDates();
};

std::optional<ArchiveError> Unpacker::entry(zip_t* archive, zip_uint64_t index, const QString& name,
                                            const zip_stat_t& stat, const QString& destination) {
    const std::optional<QString> safe = ArchiveAccess::safeEntryPath(name);
    if (!safe) {
        QVLOG_ERROR("refused the entry %s: its name leaves the destination folder", qPrintable(name));
        return archiveError(kUnsafeEntry,
                            QStringLiteral("the entry %1 leaves the destination folder").arg(name));
    }
    const QString output = QDir(destination).filePath(*safe);
    // Tests the original name, because safeEntryPath has already removed the trailing slash that
    // marks a folder.
    if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
        // Just the date is noted here. Files created in the folder later would change its
        // modification time again, so setFolderDates applies the dates at the end.
        QDir().mkpath(output);
        if (options.preserveAttributes && (stat.valid & ZIP_STAT_MTIME))
            folderDates.emplace_back(output, stat.mtime);
        return std::nullopt;
    }
    if (isLinkEntry(archive, index)) {
        // Links from an archive are never made: they could point anywhere.
        QVLOG_ERROR("left out the link entry %s", qPrintable(name));
        return std::nullopt;
    }
    makeParentFolders(output);
    const QFileInfo existing(output);
    // exists() follows a link and reports false for one whose target is missing, so isSymLink is
    // asked as well. Without overwrite, whatever is there stays and the entry is passed over.
    if (!options.overwrite && (existing.exists() || existing.isSymLink())) return std::nullopt;

    // Kept in a local so that the pointer given to libzip stays valid during the call. An unset
    // password is passed as null, which differs from a set but empty one.
    const QByteArray password = options.password ? options.password->toUtf8() : QByteArray();
    zip_file_t* file =
        zip_fopen_index_encrypted(archive, index, 0, options.password ? password.constData() : nullptr);
    if (!file) {
        QVLOG_ERROR("Failed to open located file %s", qPrintable(name));
        return archiveError(UnzipError::NoEntry,
                            QStringLiteral("failed to open file %1 in zip file").arg(name));
    }
    const QByteArray path = QFile::encodeName(output);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Saved at once, as closing the entry may change errno.
        const int why = errno;
        zip_fclose(file);
        // A full disk would stop the following entries too, so it ends the extraction; other
        // reasons affect this file alone.
        if (why == ENOSPC) return noSpaceError();
        // A file that cannot be made is left out, as the other entries may still come out.
        QVLOG_ERROR("Destination is not Writeable: %s", path.constData());
        return std::nullopt;
    }
    std::optional<ArchiveError> failure;
    char buffer[kChunk];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A wrong checksum is reported apart from other read errors, so the caller can tell
            // damaged data from a failed read.
            const bool crc = zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
            QVLOG_ERROR("%s %s", crc ? "crc check failed for file" : "Failed to read file", path.constData());
            failure = crc ? archiveError(UnzipError::CrcFailed, QStringLiteral("crc check failed for file"))
                          : archiveError(UnzipError::ReadFailed,
                                         QStringLiteral("failed to read file %1").arg(name));
            break;
        }
        const char* at = buffer;
        zip_int64_t left = got;
        while (left > 0 && !failure) {
            const ssize_t n = ::write(fd, at, size_t(left));
            if (n <= 0) {
                QVLOG_ERROR("Failed to write file (check your free space)");
                failure = archiveError(UnzipError::WriteFailed,
                                       QStringLiteral("Failed to write file (check your free space)"));
                break;
            }
            at += n;
            left -= n;
        }
        if (failure) break;
    }
    // Mode and date are set through the open descriptor, so they reach the very file just written,
    // and after the last write, which would otherwise renew the date.
    if (!failure && options.preserveAttributes) {
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // Applies to entries with a Unix regular-file mode. The mask keeps the nine permission
        // bits and drops setuid and the like, and the owner can always read and write: a stored
        // 0444 becomes 0444 | 0600 = 0644.
        if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFREG)
            ::fchmod(fd, mode_t(((attributes >> 16) & 0777) | S_IRUSR | S_IWUSR));
        if (stat.valid & ZIP_STAT_MTIME) {
            const timespec times[2] = {{stat.mtime, 0}, {stat.mtime, 0}};
            ::futimens(fd, times);
        }
    }
    ::close(fd);
    // Closing can also report a checksum mismatch, so its result is checked before the file counts
    // as good.
    const int closed = zip_fclose(file);
    if (!failure && closed == ZIP_ER_CRC) {
        QVLOG_ERROR("crc check failed for file %s", path.constData());
        failure = archiveError(UnzipError::CrcFailed, QStringLiteral("crc check failed for file"));
    }
    if (failure) {
        // Nothing half written stays behind.
        ::unlink(path.constData());
        return failure;
    }
    // Unpacks an extracted .zip in place, into the folder that holds it. With a level of 1 the
    // inner archive is opened, but its own archives see level 0 and stay files.
    if (options.nestedZipLevel > 0 &&
        QFileInfo(output).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) {
        UnzipOptions inner = options;
        inner.nestedZipLevel = options.nestedZipLevel - 1;
        Unpacker nested{inner, cancellable, {}};
        // Delegate and progress are left out, so the outer counts are not disturbed. On an error
        // the inner archive stays on disk; it is removed only after unpacking succeeded.
        if (auto error = nested.walk(output, QFileInfo(output).absolutePath(), nullptr, {}, nullptr))
            return error;
        QFile::remove(output);
    }
    return std::nullopt;
}

// The loop behind both public extractions. singleFile null means all entries; otherwise the walk
// ends at the first entry with that decoded name.
std::optional<ArchiveError> Unpacker::walk(const QString& zipFilePath, const QString& destination,
                                           UnzipDelegate* delegate, const UnzipProgressHandler& progress,
                                           const QString* singleFile) {
    if (zipFilePath.isEmpty() || destination.isEmpty())
        return archiveError(UnzipError::InvalidArgument, QStringLiteral("received invalid argument(s)"));
    zip_t* archive = openArchive(zipFilePath);
    if (!archive) {
        QVLOG_ERROR("open file failed");
        return archiveError(UnzipError::OpenFailed, QStringLiteral("failed to open zip file"));
    }
    struct Closer {
        zip_t* a;
        ~Closer() { zip_discard(a); }
    } closer{archive};
    // A negative count is taken as 0, so the loop below is simply not entered.
    const zip_int64_t count = std::max<zip_int64_t>(zip_get_num_entries(archive, 0), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Probes the first entry before the delegate and the progress handler hear anything, so an
    // unreadable archive produces no start report.
    if (count > 0 && zip_stat_index(archive, 0, 0, &stat) != 0)
        return archiveError(UnzipError::NoEntry, QStringLiteral("failed to open first file in zip file"));

    // Progress is measured against the size of the archive file, while done adds up compressed
    // entry sizes. Headers are not counted, so the closing report sends the full size itself.
    const int64_t archiveSize = QFileInfo(zipFilePath).size();
    if (delegate) delegate->willUnzipArchive(zipFilePath, count);
    if (progress) progress(QString(), 0, archiveSize);
    int64_t done = 0;
    bool matched = false;
    std::optional<ArchiveError> failure;
    for (zip_int64_t i = 0; i < count; ++i) {
        // Tested between entries, so an entry already started is finished first. Extraction of a
        // single file ignores the flag.
        if (cancellable && bCancelUnzip.load()) {
            QVLOG_ERROR("the extraction of %s was cancelled", qPrintable(zipFilePath));
            failure = archiveError(UnzipError::Cancelled, QStringLiteral("the extraction was cancelled"));
            break;
        }
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) {
            QVLOG_ERROR("Failed to get current file information");
            // When looking for one file, the loop just ends here and the test after it reports the
            // file as not found.
            if (!singleFile)
                failure = archiveError(UnzipError::ReadFailed,
                                       QStringLiteral("failed to read the entries of the zip file"));
            break;
        }
        // A refusal ends the whole walk and not merely this entry, and sets no failure.
        if (delegate && !delegate->shouldUnzipEntry(i, count, zipFilePath)) break;
        if (delegate) delegate->willUnzipEntry(i, count, zipFilePath);
        // Added before the entry is unpacked, and for entries passed over as well: compressed
        // sizes of 300 and 500 are reported as 300, then 800.
        if (stat.valid & ZIP_STAT_COMP_SIZE) done += int64_t(stat.comp_size);
        const QString name = decodeName(archive, zip_uint64_t(i));
        if (progress) progress(name, done, archiveSize);
        // Leaves out the side data that macOS adds to archives. The test comes before the name
        // comparison, so such an entry cannot be asked for singly either.
        if (name.startsWith(QLatin1String("__MACOSX/"))) continue;
        if (singleFile && name != *singleFile) continue;
        failure = entry(archive, zip_uint64_t(i), name, stat, destination);
        if (singleFile) {
            matched = true;
            break;
        }
        // One unusable name does not spoil the rest of the archive. For a single file the loop has
        // already ended above, so there the refusal reaches the caller.
        if (failure && failure->code == kUnsafeEntry && failure->domain == QLatin1String(kArchiveErrorDomain))
            failure.reset();
        if (failure) break;
    }
    if (singleFile && !matched && !failure)
        failure = archiveError(UnzipError::NoEntry,
                               QStringLiteral("failed to open file %1 in zip file").arg(*singleFile));
    // Runs after a failure or a cancel too, so the folders already made still get their stored
    // dates.
    setFolderDates();
    // Sent whatever the outcome, so a full progress value does not mean success; the completion
    // handler tells that.
    if (progress) progress(QString(), archiveSize, archiveSize);
    if (!failure && delegate) delegate->didUnzipArchive(zipFilePath, destination);
    return failure;
}

void Unpacker::setFolderDates() {
    // The deepest folders first, so that setting a date never disturbs one set before.
    std::sort(folderDates.begin(), folderDates.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [folder, date] : folderDates) {
        // Access and modification time get the same value, because one date is kept for a folder.
        const timespec times[2] = {{date, 0}, {date, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    folderDates.clear();
}

// Reports one outcome in three ways: the error object, the completion handler and the return
// value. The error object is left untouched on success, so the return value is what to test.
bool finishUnzip(const QString& zipFilePath, const std::optional<ArchiveError>& failure, ArchiveError* error,
                 const UnzipCompletionHandler& completionHandler) {
    if (error && failure) *error = *failure;
    const bool invalid = failure && failure->code == UnzipError::InvalidArgument &&
                         failure->domain == QLatin1String(kArchiveErrorDomain);
    // With invalid arguments the handler gets an empty path, otherwise the path of the archive.
    if (completionHandler) completionHandler(invalid ? QString() : zipFilePath, !failure, failure);
    return !failure;
}

} // namespace

bool ArchiveAccess::unzipSingleFileAtPath(const QString& zipFilePath, const QString& destination,
                                          const UnzipOptions& options, ArchiveError* error,
                                          UnzipDelegate* delegate,
                                          const UnzipProgressHandler& progressHandler,
                                          const UnzipCompletionHandler& completionHandler,
                                          const QString& singleFile) {
    // Not cancellable, so a pending request to stop unpacking neither ends this call nor is used
    // up by it.
    Unpacker unpacker{options, false, {}};
    const auto failure = unpacker.walk(zipFilePath, destination, delegate, progressHandler, &singleFile);
    return finishUnzip(zipFilePath, failure, error, completionHandler);
}

bool ZipArchive::unzipFileAtPath(const QString& zipFilePath, const QString& destination,
                                 const UnzipOptions& options, ArchiveError* error, UnzipDelegate* delegate,
                                 const UnzipProgressHandler& progressHandler,
                                 const UnzipCompletionHandler& completionHandler) {
    // Forgets earlier requests, so a leftover cancel does not stop this run. A cancel has to
    // arrive after this point to take effect.
    bCancelUnzip = false;
    Unpacker unpacker{options, true, {}};
    const auto failure = unpacker.walk(zipFilePath, destination, delegate, progressHandler, nullptr);
    return finishUnzip(zipFilePath, failure, error, completionHandler);
}

bool ZipArchive::createZipFileAtPath(const QString& zipFilePath, const QString& folder, bool keepParentFolder,
                                     const CreateProgressHandler& progressHandler) {
    // Cleared at the start for the same reason as in unzipFileAtPath.
    bCancelCreateZip = false;
    const QFileInfo root(folder);
    // The link test is separate because isDir follows links and would accept a link to a folder.
    if (!root.isDir() || root.isSymLink()) {
        QVLOG_ERROR("cannot archive %s: not a folder", qPrintable(folder));
        return false;
    }
    // Made absolute to be comparable with the items below: if the archive lies inside the folder,
    // it must not be added to itself.
    const QString archivePath = QFileInfo(zipFilePath).absoluteFilePath();
    // Files and empty folders; links are left out, and never followed into other folders.
    std::vector<QFileInfo> items;
    QDirIterator it(root.absoluteFilePath(),
                    QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo item = it.nextFileInfo();
        if (item.isSymLink() || item.absoluteFilePath() == archivePath) continue;
        // A folder with content is represented by what is in it, so just the empty ones go on the
        // list and count towards the total.
        if (item.isDir() &&
            !QDir(item.filePath())
                 .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            continue;
        // Leaves out what is neither file nor folder, such as pipes and sockets, which have no
        // content to store.
        if (!item.isDir() && !item.isFile()) continue;
        items.push_back(item);
    }
    // The directory iterator promises no order; sorting gives the same folder the same entry order
    // each time.
    std::sort(items.begin(), items.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.filePath() < b.filePath(); });
    // Entry names are relative to this folder. For "/d/Data/a.txt" in the folder "/d/Data" the
    // name is "Data/a.txt" with the parent kept and "a.txt" without it.
    const QDir base =
        keepParentFolder ? QFileInfo(root.absoluteFilePath()).dir() : QDir(root.absoluteFilePath());

    zipFile writer = ::zipOpen64(QFile::encodeName(zipFilePath).constData(), APPEND_STATUS_CREATE);
    if (!writer) {
        QVLOG_ERROR("cannot create the archive %s", qPrintable(zipFilePath));
        return false;
    }
    const int64_t total = int64_t(items.size());
    bool ok = true;
    for (int64_t i = 0; i < total; ++i) {
        if (bCancelCreateZip.load()) {
            QVLOG_ERROR("the archive %s was cancelled after %lld items", qPrintable(zipFilePath),
                        static_cast<long long>(i));
            // A cancelled run is announced as 0 done. ok stays true and the archive is closed with
            // the items so far, so a caller recognises the cancel by the flag, which is still set
            // for takeCancelCreateZip.
            if (progressHandler) progressHandler(0, total);
            break;
        }
        const QFileInfo& item = items[size_t(i)];
        // An item that cannot be added does not stop the others; it makes the final result false.
        if (!addItem(writer, item, base.relativeFilePath(item.absoluteFilePath()))) {
            QVLOG_ERROR("cannot add %s to the archive", qPrintable(item.filePath()));
            ok = false;
        }
        if (progressHandler) progressHandler(i + 1, total);
    }
    // The close stands first in the condition, so it runs even when an item failed and the writer
    // is released either way.
    return ::zipClose(writer, nullptr) == ZIP_OK && ok;
}

// ---- the export information ----

std::optional<QString> ZipHandler::unzipExportInfoJSON(const QString& zipFilePath,
                                                       const QString& desFolderPath) {
    // Tries the two fixed places in turn and returns the path of the first file extracted. The
    // names serve both as entry names and as relative paths below the destination.
    static const QString mac = QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json");
    static const QString win = QStringLiteral("QuvindraDazuExportContent/Win/ExportInfo.json");
    // Any failure here, an oversized file included, leads on to the second place. The cap limits
    // how much is written for a file that ought to be small.
    int32_t code = ArchiveAccess::unzipSingleFilePath(zipFilePath, desFolderPath, mac, kMaxExportInfoBytes);
    if (code == ArchiveCode::OK) return QDir(desFolderPath).filePath(mac);
    QVLOG_ERROR("Mac unzipSingleFilePath failed: errCode: %d .", code);
    code = ArchiveAccess::unzipSingleFilePath(zipFilePath, desFolderPath, win, kMaxExportInfoBytes);
    if (code == ArchiveCode::OK) return QDir(desFolderPath).filePath(win);
    QVLOG_ERROR("Win unzipSingleFilePath failed: errCode: %d .", code);
    // Reached when neither place yielded a file; both codes have been logged by then.
    return std::nullopt;
}

} // namespace qv::dazu
