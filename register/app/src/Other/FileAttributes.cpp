/*
 * Answers questions about a file on disk, a version text, a duration or a photo date, each in a
 * free function that keeps no state between calls. getFileType checks the extension first and the
 * content second, and the page count and encryption queries go through it before they open a PDF.
 * The attribute queries skip that step and rely on the open itself to fail. PDF handles live in an
 * owning pointer, so every return path releases them.
 */
#include "FileAttributes.h"

#include "QVLog/QVLog.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTime>

#include <memory>

namespace qv::reg {

namespace {

using Document = std::unique_ptr<QvPDFDocument, void (*)(QvPDFDocumentRef)>;

// No password is passed, so an encrypted PDF may come back locked, which the callers query
// separately. The pointer is null when the document cannot be opened.
Document openDocument(const QString& filePath) {
    return Document(QvPDFDocumentCreateWithPath(QFile::encodeName(filePath).constData(), nullptr),
                    QvPDFDocumentRelease);
}

} // namespace

ImportFileType getFileType(const QString& filePath) {
    const QString ext = QFileInfo(filePath).suffix().toLower();
    if (ext != QLatin1String("pdf") && ext != QLatin1String("jpg") && ext != QLatin1String("jpeg"))
        return ImportFileType::Unknow;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return ImportFileType::Unknow;
    // Only the bytes are looked at here. The extension is not compared with the result, so PDF
    // content named "a.jpg" yields pdf.
    const QMimeType type = QMimeDatabase().mimeTypeForData(&file);
    if (type.inherits(QStringLiteral("application/pdf"))) return ImportFileType::pdf;
    if (type.inherits(QStringLiteral("image/jpeg")) || type.inherits(QStringLiteral("image/jp2")) ||
        type.inherits(QStringLiteral("image/jpx")))
        return ImportFileType::jpg;
    return ImportFileType::Unknow;
}

int64_t getPDFPageCount(const QString& filePath) {
    if (getFileType(filePath) != ImportFileType::pdf) return 0;
    const Document doc = openDocument(filePath);
    return doc ? QvPDFDocumentGetNumberOfPages(doc.get()) : 0;
}

PdfAttribute getPDFAttribute(const QString& filePath) {
    const PdfAttributeSync a = getPDFAttributeSync(filePath);
    return {a.pageCount, a.isEncrypted};
}

PdfAttributeSync getPDFAttributeSync(const QString& filePath) {
    const Document doc = openDocument(filePath);
    // A failed open gives zero pages and both flags false, the same as the defaults.
    if (!doc) return {};
    PdfAttributeSync a;
    a.pageCount = QvPDFDocumentGetNumberOfPages(doc.get());
    a.isEncrypted = QvPDFDocumentIsEncrypted(doc.get()) != 0;
    a.isLocked = a.isEncrypted && QvPDFDocumentIsUnlocked(doc.get()) == 0;
    return a;
}

bool isPDFEncrypted(const QString& filePath) {
    if (getFileType(filePath) != ImportFileType::pdf) return false;
    const Document doc = openDocument(filePath);
    // A file that looks like a PDF but cannot be opened counts as encrypted.
    return !doc || QvPDFDocumentIsEncrypted(doc.get()) != 0;
}

std::optional<QString> getUniformTypeId(const QString& filePath) {
    if (filePath.isEmpty()) return std::nullopt;
    const QFileInfo info(filePath);
    if (!info.exists()) {
        QVLOG_ERROR("getUniformTypeId: no such file: %s", qUtf8Printable(filePath));
        return std::nullopt;
    }
    return QMimeDatabase().mimeTypeForFile(info).name();
}

int64_t versionWithoutPatch(const QString& version) {
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(version);
    if (!m.hasMatch()) return 0;
    // A missing minor part is captured as empty text and reads as 0. "10.15" gives 10 * 10000 + 15
    // * 100 = 101500.
    return m.captured(1).toLongLong() * 10000 + m.captured(2).toLongLong() * 100;
}

int64_t getOSVersionWithoutPatchVersion() {
    const int64_t product = versionWithoutPatch(QSysInfo::productVersion());
    // The kernel version steps in when the product version does not start with a number.
    return product != 0 ? product : versionWithoutPatch(QSysInfo::kernelVersion());
}

int64_t getRestTime(int64_t step, int64_t restCount, int64_t totalMsecTime) {
    if (step == 0) return 0;
    const float perStep = float(totalMsecTime) / float(step);
    if (perStep == 0) return 0;
    // Adding 0.5 rounds to the nearest second: 10 steps in 20000 ms with 5 left give 2000 * 5 /
    // 1000 + 0.5 = 10.5, cut to 10.
    const auto seconds = int64_t(perStep * float(restCount) / 1000.0f + 0.5f);
    return seconds == 0 ? 1 : seconds;
}

std::optional<QDateTime> getPhotoDateFromString(const QString& strDate) {
    if (strDate.isEmpty()) return std::nullopt;
    const QDate date = QLocale::c().toDate(strDate, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) return std::nullopt;
    // The first valid moment of the day, which is not 00:00 where a clock change skips midnight.
    return date.startOfDay();
}

QString getPhotoDateFromDate(const QDate& date) {
    return date.toString(QStringLiteral("yyyy:MM:dd")) + u' ' +
           QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

std::optional<QString> convertStringWithUTF8(const std::optional<QString>& str) {
    if (!str) return std::nullopt;
    const QByteArray bytes = str->toUtf8();
    return QString::fromUtf8(bytes.constData()); // ends at the first zero
}

} // namespace qv::reg
