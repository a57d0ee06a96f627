/*
 * Turns received JPEGs into one-page PDFs in a temporary folder and removes that folder
 * afterwards. convertJPG2PDF() makes the folder and handles each file in turn, copying PDFs and
 * sending the rest to convertSingleJPG(), which checks the disk space, reads the file, takes size
 * and resolution from the JPEG headers and writes the page. The list it fills is also the key to
 * the cleanup: deleteTempFileFromJPG() finds the folder through the first path.
 */
#include "sendto/print/STPConversion.h"

#include "QVLog/QVLog.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::sendto::print {

namespace {

void printLogLine(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "PrintSendExtras", __LINE__, "%s", qPrintable(line));
}

// An empty probe means that the real volume is asked; setFreeSpaceProbe() puts another source in
// its place.
FreeSpaceProbe& probe() {
    static FreeSpaceProbe p;
    return p;
}

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Files above this size are not read whole.
constexpr uint64_t kMaxReadBytes = 1ull << 30;

// High byte first, as JPEG stores its numbers: 0x01 0x2C gives 300.
uint16_t be16(const unsigned char* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

} // namespace

int getFileType(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0)
        return 1;
    if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) return 2;
    return 0;
}

// The first entry that is not a PDF decides for the list: a.pdf, b.jpg, c.txt gives 1. An empty
// path gives 0 and an empty list 2.
int getFileTypeWithFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const int type = path.isEmpty() ? 0 : getFileType(path);
        if (type != 2) return type; // a JPEG makes a JPEG list, anything else an unknown one
    }
    return 2;
}

void setFreeSpaceProbe(FreeSpaceProbe p) {
    probe() = std::move(p);
}

// Asks for twice the file's size in free space, so a 5 MB JPEG needs 10 MB. When the file or the
// volume cannot be measured the answer is true, and the conversion goes ahead.
bool isEnoughFreeSizeWithFile(const QString& file, const QString& volume) {
    const QFileInfo info(file);
    if (!info.exists()) {
        printLogLine(QStringLiteral("fileVol calculate error!"));
        return true;
    }
    uint64_t free = 0;
    if (probe()) {
        if (!probe()(volume, &free)) return true;
    } else {
        const auto volumeInfo = fs::volumeInfo(local(volume));
        if (!volumeInfo) return true;
        free = volumeInfo->freeBytes;
    }
    return 2.0 * double(info.size()) <= double(free);
}

// Walks the header segments and succeeds only if a frame header gave a width and height above
// zero. Without a usable JFIF density the resolution already in `info` stays.
bool readJpegInfo(const QByteArray& bytes, JpegInfo* info) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    bool sized = false;
    for (qsizetype i = 2; i + 4 <= n;) {
        if (p[i] != 0xFF) return sized;
        const unsigned char marker = p[i + 1];
        // Extra 0xFF bytes may pad the space before a marker, so move on by one and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // After the start of scan comes compressed data, which has no segment lengths to follow;
        // 0xD9 ends the image.
        if (marker == 0xD9 || marker == 0xDA) break;
        const qsizetype length = be16(p + i + 2);
        // The length counts its own two bytes but not the marker. Checking it against the end here
        // keeps the segment reads below inside the buffer.
        if (length < 2 || i + 2 + length > n) return false;
        const unsigned char* segment = p + i + 4;
        if (marker == 0xE0 && length >= 16 && std::memcmp(segment, "JFIF\0", 5) == 0) {
            const int units = segment[7];
            const int x = be16(segment + 8), y = be16(segment + 10);
            if (units == 1 && x > 0 && y > 0) {
                info->hRes = x;
                info->vRes = y;
            } else if (units == 2 && x > 0 && y > 0) {
                // Dots per centimetre become dots per inch, rounded: 118 * 2.54 + 0.5 is 300.22,
                // stored as 300.
                info->hRes = int(x * 2.54 + 0.5);
                info->vRes = int(y * 2.54 + 0.5);
            }
        }
        // 0xC4, 0xC8 and 0xCC lie in the same range but do not start a frame, so their bytes must
        // not be read as a size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 8) {
            info->height = be16(segment + 1);
            info->width = be16(segment + 3);
            sized = info->width > 0 && info->height > 0;
        }
        i += 2 + length;
    }
    return sized;
}

// Gives 0, or -1 for a missing file, -13 for too little space, -4 for unreadable headers and -2
// for other failures.
int convertSingleJPG(const QString& jpeg, const QString& pdf) {
    if (!QFileInfo(jpeg).isFile()) {
        printLogLine(QStringLiteral("OriginJPG not Exist"));
        return -1;
    }
    if (!isEnoughFreeSizeWithFile(jpeg, QStringLiteral("/"))) {
        printLogLine(QStringLiteral("Disk Full"));
        return -13;
    }
    void* buffer = nullptr;
    // Zero tells ReadScanTempFile() to accept a file of any length.
    uint32_t size = 0;
    if (ReadScanTempFile(local(jpeg).c_str(), &buffer, &size) != 0 || !buffer) {
        printLogLine(QStringLiteral("bytes Create Error"));
        return -2;
    }
    // Wraps the buffer without copying it, so the buffer must not be freed while `bytes` is in
    // use.
    const QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(buffer), qsizetype(size));
    JpegInfo info;
    if (!readJpegInfo(bytes, &info)) {
        std::free(buffer);
        return -4;
    }
    QvImageRef image = QvImageCreateWithJPEGData(buffer, size);
    if (!image) {
        std::free(buffer);
        printLogLine(QStringLiteral("CGImageRef Creation Error"));
        return -2;
    }
    QvPDFContextRef context = nullptr;
    int result = -2;
    if (QvSvcPDFCreateEmptyFileWithQuartz(local(pdf).c_str(), &context) == 0 && context) {
        // Pixels become points at 72 to the inch: 2480 pixels at 300 dpi make a page 595.2 points
        // wide.
        const QvRect page{0, 0, double(info.width) * 72.0 / double(info.hRes),
                          double(info.height) * 72.0 / double(info.vRes)};
        if (QvSvcPDFAddImageWithQuartz(context, image, nullptr, 0, info.hRes, info.vRes, page) == 0)
            result = 0;
        char* kept = nullptr;
        // Runs even when adding the image failed, to finish the context; a failed save turns an
        // earlier success into -2.
        if (QvSvcPDFSavePDFWithQuartzStatus(&context, &kept) != 0) result = -2;
        if (kept) {
            QFile::remove(QString::fromLocal8Bit(kept)); // a copy under another name is not the target
            QvSvcPDFFreeData(kept);
        }
    } else {
        printLogLine(QStringLiteral("CGContext Create Error"));
    }
    QvImageRelease(image);
    std::free(buffer);
    return result;
}

QString printTempParent() {
    return QString::fromStdString(paths::workDir());
}

int convertJPG2PDF(const QStringList& originals, const QString& parent, QStringList* printFiles) {
    printFiles->clear();
    // A folder of this run alone: concurrent runs never take each other's names or delete each other's files.
    const std::string made = paths::makeTempDir(local(parent), "PrintSendLauncher-");
    if (made.empty() || ::access(made.c_str(), W_OK) != 0) return -14;
    const QDir folder(QFile::decodeName(QByteArray::fromStdString(made)));
    QString target;
    int result = 0;
    for (int i = 0; i < originals.size(); ++i) {
        // Lets waiting events run for about a millisecond before each file, so the windows stay
        // responsive during a long list.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QFileInfo source(originals[i]);
        const QString name = source.completeBaseName();
        // PDFs are copied in too, since the whole folder is deleted at the end. Names that are
        // taken get a number from 0: a second a.jpg becomes a_0.pdf, a second a.pdf becomes
        // a_copy_0.pdf.
        if (source.suffix() == QLatin1String("pdf")) {
            target = folder.filePath(name + QStringLiteral("_copy.pdf"));
            for (int n = 0; QFileInfo::exists(target); ++n)
                target = folder.filePath(name + QStringLiteral("_copy_%1.pdf").arg(n));
            // A true result stands for an error here.
            if (fs::copyFile(local(originals[i]), local(target), fs::CopyOptions{false})) {
                result = -1;
                break;
            }
        } else {
            target = folder.filePath(name + QStringLiteral(".pdf"));
            for (int n = 0; QFileInfo::exists(target); ++n)
                target = folder.filePath(name + QStringLiteral("_%1.pdf").arg(n));
            result = convertSingleJPG(originals[i], target);
            if (result != 0) break;
        }
        printFiles->insert(i, target);
    }
    if (result != 0) {
        // When the first file fails the list would be empty and the folder could not be found
        // again, so the intended target is added, whether or not it exists.
        if (printFiles->isEmpty()) printFiles->append(target.isEmpty() ? folder.filePath("-") : target);
        printLogLine(QStringLiteral("convertJPG2PDF Error"));
    }
    return result;
}

// Deletes the folder that holds the first path with everything in it, so it must be given only a
// list made by convertJPG2PDF().
bool deleteTempFileFromJPG(const QStringList& paths) {
    if (paths.isEmpty()) {
        printLogLine(QStringLiteral("TempFileArray Empty"));
        return false;
    }
    const QString folder = QFileInfo(paths.front()).absolutePath();
    // Tries up to 50 times with 20 ms between, about a second of waiting in all, before giving up.
    for (int attempt = 0; attempt < 50 && QFileInfo::exists(folder); ++attempt) {
        if (!fs::removeTree(local(folder))) break;
        QThread::msleep(20);
    }
    if (QFileInfo::exists(folder)) {
        printLogLine(QStringLiteral("TempFileFolder Delete Failed"));
        return false;
    }
    return true;
}

} // namespace qv::sendto::print

// On entry *size is 0 for any length or the exact length expected. On success the caller gets a
// malloc'd buffer and must free it; on failure *buffer is null, except for the -50 case, which
// touches nothing.
int16_t ReadScanTempFile(const char* path, void** buffer, uint32_t* size) {
    if (!path || !buffer || !size) return -50;
    *buffer = nullptr;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return int16_t(-errno);
    struct stat st {};
    // At least four bytes are needed for the signature test, and the upper limit keeps the length
    // within the 32-bit size handed back.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        uint64_t(st.st_size) > qv::sendto::print::kMaxReadBytes || st.st_size < 4 ||
        (*size != 0 && *size != uint64_t(st.st_size))) {
        ::close(fd);
        return -4960;
    }
    const size_t length = size_t(st.st_size);
    auto* data = static_cast<unsigned char*>(std::malloc(length));
    if (!data) {
        ::close(fd);
        return -4960;
    }
    size_t done = 0;
    // One read may return less than asked, and an interrupted one is repeated. If the file ends
    // early, `done` stays below `length` and the file is rejected.
    while (done < length) {
        const ssize_t got = ::read(fd, data + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    ::close(fd);
    const bool jpeg = data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    const bool pdf = std::memcmp(data, "%PDF", 4) == 0;
    if (done != length || (!jpeg && !pdf)) {
        std::free(data);
        return -4960;
    }
    *buffer = data;
    *size = uint32_t(length);
    return 0;
}
