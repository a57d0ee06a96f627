#include "dazu/exportimport/ZipUtility/ArchiveAccess.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringConverter>
#include <QVariantList>

#include <atomic>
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
    std::mutex mutex;
    zip_t* archive = nullptr;
};
SharedReader& sharedUnzFile() {
    static SharedReader reader;
    return reader;
}

std::atomic<bool> bCancelCreateZip{false};
std::atomic<bool> bCancelUnzip{false};

zip_t* openArchive(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return archive;
}

// A link entry written on a Unix system.
bool isLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The stored name as text: UTF-8, else the archive's guessed encoding, else its bytes in hexadecimal.
QString decodeName(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw) return {};
    const QByteArray bytes(raw);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString utf8 = decoder(bytes);
    if (!decoder.hasError()) return utf8;
    if (const char* guessed = zip_get_name(archive, index, ZIP_FL_ENC_GUESS)) {
        auto strict = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = strict(QByteArray(guessed));
        if (!strict.hasError() && !text.isEmpty()) return text;
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void makeParentFolders(const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
}

// Copies the open entry into `destination` in chunks; the output is created only after the first
// read succeeded. `maxBytes` above 0 caps what is written.
int32_t copyEntry(zip_file_t* entry, const QString& destination, int64_t maxBytes) {
    char buffer[kChunk];
    zip_int64_t got = zip_fread(entry, buffer, sizeof buffer);
    if (got < 0) {
        QVLOG_ERROR("unzReadCurrentFile failed to read current file");
        return ArchiveCode::ReadFailed;
    }
    const QByteArray path = QFile::encodeName(destination);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        QVLOG_ERROR("Destination is not Writeable.");
        return ArchiveCode::NotWritable;
    }
    int64_t written = 0;
    int32_t result = ArchiveCode::OK;
    while (got > 0) {
        if (maxBytes > 0 && written + got > maxBytes) {
            QVLOG_ERROR("Failed to read file %s: larger than %lld bytes", path.constData(),
                        static_cast<long long>(maxBytes));
            result = ArchiveCode::ReadFailed;
            break;
        }
        const char* at = buffer;
        zip_int64_t left = got;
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

} // namespace

ArchiveAccess::~ArchiveAccess() {
    zipClose();
}

// ---- reading by position ----

bool ArchiveAccess::unzipOpen(const QString& zipFilePath) {
    SharedReader& reader = sharedUnzFile();
    std::lock_guard lock(reader.mutex);
    if (!reader.archive) reader.archive = openArchive(zipFilePath);
    return reader.archive != nullptr;
}

int32_t ArchiveAccess::unzipSingleFileOffSet(const QString&, const QString& destination, uint64_t offset) {
    SharedReader& reader = sharedUnzFile();
    std::lock_guard lock(reader.mutex);
    if (!reader.archive) {
        QVLOG_ERROR("sharedUnzFile is null.");
        return ArchiveCode::NoEntry;
    }
    if (offset == 0) {
        QVLOG_ERROR("offset is  zero");
        return ArchiveCode::NoEntry;
    }
    const zip_int64_t count = zip_get_num_entries(reader.archive, 0);
    if (count < 0 || offset - 1 >= zip_uint64_t(count)) {
        QVLOG_ERROR("unzSetOffset64 failed");
        return ArchiveCode::ParamError;
    }
    const zip_uint64_t index = offset - 1;
    if (isLinkEntry(reader.archive, index)) return ArchiveCode::OK;
    zip_file_t* entry = zip_fopen_index(reader.archive, index, 0);
    if (!entry) {
        QVLOG_ERROR("unzOpenCurrentFile failed");
        return ArchiveCode::BadZipFile;
    }
    makeParentFolders(destination);
    const int32_t result = copyEntry(entry, destination, 0);
    zip_fclose(entry);
    return result;
}

bool ArchiveAccess::unzipClose() {
    SharedReader& reader = sharedUnzFile();
    std::lock_guard lock(reader.mutex);
    if (!reader.archive) return false;
    zip_discard(reader.archive);
    reader.archive = nullptr;
    return true;
}

QVariantMap ArchiveAccess::unzipGetAllFileOffSet(const QString& zipFilePath) {
    QVariantList names;
    QVariantList offsets;
    if (zip_t* archive = openArchive(zipFilePath)) {
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            if (!raw) continue;
            const QByteArray bytes(raw);
            if (bytes.size() < 2 || bytes.endsWith('/') || bytes.endsWith('\\')) continue;
            auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString name = decoder(bytes);
            // A name that is no UTF-8 is listed under its decoded form.
            names.append(decoder.hasError() ? decodeName(archive, zip_uint64_t(i)) : name);
            offsets.append(QVariant::fromValue<quint64>(quint64(i) + 1));
        }
        zip_discard(archive);
    }
    return {{QStringLiteral("FileNames"), names}, {QStringLiteral("OffSets"), offsets}};
}

// ---- reading by name ----

std::optional<QString> ArchiveAccess::safeEntryPath(const QString& decodedName) {
    QString name = decodedName.isEmpty() ? QStringLiteral("-1") : decodedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/'))) return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) return std::nullopt;
        if (part != QLatin1String(".")) parts.append(part);
    }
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
    struct Closer {
        zip_t* a;
        ~Closer() { zip_discard(a); }
    } closer{archive};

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
    const std::optional<QString> name = safeEntryPath(decodeName(archive, zip_uint64_t(index)));
    if (!name) {
        QVLOG_ERROR("refused the entry %s: its name leaves the destination folder", qPrintable(filePath));
        return ArchiveCode::UnsafeName;
    }
    if (isLinkEntry(archive, zip_uint64_t(index))) {
        QVLOG_ERROR("Failed to open located file: %s is a link", qPrintable(filePath));
        return ArchiveCode::NoEntry;
    }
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
    const QString output = QDir(destination).filePath(*name);
    makeParentFolders(output);
    const int32_t result = copyEntry(entry, output, maxBytes);
    zip_fclose(entry);
    return result;
}

// ---- cancelling ----

void ArchiveAccess::cancelCreateZipFile() {
    bCancelCreateZip = true;
}
void ArchiveAccess::cancelUnzipFile() {
    bCancelUnzip = true;
}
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
void ArchiveAccess::clearCancelFlags() {
    bCancelCreateZip = false;
    bCancelUnzip = false;
}

// ---- appending ----

std::unique_ptr<ArchiveAccess> ArchiveAccess::zipSharedArchive(const QString& zipFilePath) {
    return std::unique_ptr<ArchiveAccess>(new ArchiveAccess(zipFilePath));
}

bool ArchiveAccess::zipOpen(bool append) {
    if (writer_) return true;
    writer_ = ::zipOpen64(QFile::encodeName(path_).constData(),
                          append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    return writer_ != nullptr;
}

bool ArchiveAccess::zipClose() {
    if (!writer_) return false;
    const int result = ::zipClose(static_cast<zipFile>(writer_), nullptr);
    writer_ = nullptr;
    return result == ZIP_OK;
}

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
    auto writer = static_cast<zipFile>(archiveAccess.writer_);
    QString entryName = desFilePath;
    entryName.replace(QLatin1Char('\\'), QLatin1Char('/'));

    zip_fileinfo info{};
    const QDateTime modified = source.lastModified();
    info.tmz_date.tm_sec = uInt(modified.time().second());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_mday = uInt(modified.date().day());
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());

    if (source.isDir()) {
        if (!QDir(srcFilePath).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            return true;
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
    info.external_fa = uLong(S_IFREG | 0644) << 16;
    const QByteArray name = entryName.toUtf8();
    const int zip64 = file.size() >= 0xffffffffLL ? 1 : 0;
    if (zipOpenNewFileInZip64(writer, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK)
        return false;
    bool ok = true;
    char buffer[kChunk];
    for (qint64 got; (got = file.read(buffer, sizeof buffer)) != 0;) {
        if (got < 0 || zipWriteInFileInZip(writer, buffer, unsigned(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    return zipCloseFileInZip(writer) == ZIP_OK && ok;
}

// ---- the export information ----

std::optional<QString> ZipHandler::unzipExportInfoJSON(const QString& zipFilePath,
                                                       const QString& desFolderPath) {
    static const QString mac = QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json");
    static const QString win = QStringLiteral("QuvindraDazuExportContent/Win/ExportInfo.json");
    int32_t code = ArchiveAccess::unzipSingleFilePath(zipFilePath, desFolderPath, mac, kMaxExportInfoBytes);
    if (code == ArchiveCode::OK) return QDir(desFolderPath).filePath(mac);
    QVLOG_ERROR("Mac unzipSingleFilePath failed: errCode: %d .", code);
    code = ArchiveAccess::unzipSingleFilePath(zipFilePath, desFolderPath, win, kMaxExportInfoBytes);
    if (code == ArchiveCode::OK) return QDir(desFolderPath).filePath(win);
    QVLOG_ERROR("Win unzipSingleFilePath failed: errCode: %d .", code);
    return std::nullopt;
}

} // namespace qv::dazu
