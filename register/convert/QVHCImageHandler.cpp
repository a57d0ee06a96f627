/*
 * Makes one PDF out of picture files in two stages. Each picture first becomes a one-page PDF in a
 * work folder, where a half-written page does no harm. The pages are then copied in list order
 * into a hidden file beside the destination, and a rename gives that file its final name. Results
 * travel back as bool, so each stage stops at its first failure and the work folder is removed
 * afterwards either way.
 */
#include "QVHCImageHandler.h"

#include "QVHCFileHandler.h"

#include "QVLog/QVLog.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/fs/Fs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUuid>

#include <cmath>
#include <cstdio>

namespace qv::reg {

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The picture's resolution along one axis; 72 when it records none.
int dpiOf(int dotsPerMeter) {
    // An inch is 0.0254 m. The rounding matters because 300 dpi is stored as 11811 dots per metre,
    // which gives 299.9994 and would be cut to 299.
    const int dpi = int(std::lround(dotsPerMeter * 0.0254));
    return dpi > 0 ? dpi : 72;
}

// A PDF being written under a hidden name beside its destination, named only when whole.
class PdfOutput {
public:
    // The temporary file sits in the destination's own folder so that the rename in finish() stays
    // within one file system. The UUID keeps two runs for the same destination apart.
    explicit PdfOutput(const QString& destination)
        : destination_(destination),
          temp_(QFileInfo(destination).path() + QStringLiteral("/.") + QFileInfo(destination).fileName() +
                u'.' + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part")) {
        if (QvSvcPDFCreateEmptyFileWithQuartz(local(temp_).c_str(), &handle_) != 0) handle_ = nullptr;
    }
    // A handle still set here means finish() was not reached, so the context is closed before its
    // file is deleted. After a successful rename the temporary name no longer exists.
    ~PdfOutput() {
        if (handle_) QvSvcPDFSavePDFWithQuartzStatus(&handle_, nullptr);
        qv::fs::removeFile(local(temp_));
    }
    QvPDFContextRef handle() const { return handle_; }
    bool finish() {
        if (!handle_) return false;
        QvSvcPDFSetPDFAttributeWithQuartz(handle_, "kCGPDFContextCreator", QVHCImageHandler::kCreator);
        const bool saved = QvSvcPDFSavePDFWithQuartzStatus(&handle_, nullptr) == 0;
        // Cleared whether or not the save worked, so that the destructor does not save the same
        // context again.
        handle_ = nullptr;
        return saved && std::rename(local(temp_).c_str(), local(destination_).c_str()) == 0;
    }

private:
    QString destination_, temp_;
    QvPDFContextRef handle_ = nullptr;
};

} // namespace

// Writes straight to pdfPath and may leave a partial file on failure, which the caller has to
// remove.
bool QVHCImageHandler::convertToPDF(const QByteArray& imgData, const QString& pdfPath) {
    QBuffer buffer;
    buffer.setData(imgData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kPictureLimitMB);
    // Asked before read(), while the buffer still stands at the start of the data.
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull()) {
        QVLOG_WARN("no imeage data");
        return false;
    }
    const int hRes = dpiOf(image.dotsPerMeterX()), vRes = dpiOf(image.dotsPerMeterY());
    QvImageRef picture = nullptr;
    // Declared outside the branch so that the pixels handed over by pointer live until picture is
    // released.
    QImage samples;
    // JPEG bytes go in as they came, without a second lossy encoding; the decoded image then only
    // supplies size and resolution.
    if (format == "jpeg") {
        picture = QvImageCreateWithJPEGData(imgData.constData(), size_t(imgData.size()));
    } else {
        // Three bytes a pixel make the 24 bits. The row length is passed too because QImage pads
        // rows to four bytes: 5 pixels take 15 bytes but occupy 16.
        samples = image.convertToFormat(QImage::Format_RGB888);
        picture = QvImageCreateWithSamples(samples.width(), samples.height(), 24, int(samples.bytesPerLine()),
                                           samples.constBits());
    }
    QvPDFContextRef pdf = nullptr;
    bool ok = picture && QvSvcPDFCreateEmptyFileWithQuartz(local(pdfPath).c_str(), &pdf) == 0;
    if (ok) {
        // The page is measured in points, 72 to the inch: 2480 pixels at 300 dpi become 595.2
        // points.
        ok = QvSvcPDFSetWorkFileWithQuartz(pdf) == 0 &&
             QvSvcPDFAddImageWithQuartz(
                 pdf, picture, nullptr, 10, hRes, vRes,
                 QvRect{0, 0, image.width() * 72.0 / hRes, image.height() * 72.0 / vRes}) == 0;
        // The save comes first in the expression so that the context is closed even when adding
        // the image failed; the earlier failure still decides the result.
        ok = QvSvcPDFSavePDFWithQuartzStatus(&pdf, nullptr) == 0 && ok;
    }
    if (picture) QvImageRelease(picture);
    if (!ok) QVLOG_WARN("failed to make pdf");
    return ok;
}

bool QVHCImageHandler::imageToPdf(const QStringList& srcPaths, const QString& dstPath) {
    // The pages are made in a folder of the call's own, which goes with them.
    const QString work = QVHCFileHandler::createWorkFolder(QStringLiteral("imagetopdf-"));
    if (work.isEmpty()) {
        QVLOG_WARN("create folder failed.");
        return false;
    }
    QStringList pages;
    bool ok = true;
    for (int i = 0; i < srcPaths.size() && ok; ++i) {
        const QString& src = srcPaths[i];
        // Numbered, so that pictures of one base name keep their own pages.
        const QString page = work + QStringLiteral("/%1-").arg(i + 1, 3, 10, QLatin1Char('0')) +
                             QFileInfo(src).completeBaseName() + QStringLiteral(".pdf");
        QFile in(src);
        if (!in.open(QIODevice::ReadOnly)) {
            QVLOG_WARN("failed to read image file. file=%s", qUtf8Printable(src));
            ok = false;
            break;
        }
        const QByteArray data = in.readAll();
        if (!convertToPDF(data, page)) {
            QVLOG_WARN("failed to convert image data to pdf data. file=%s", qUtf8Printable(src));
            qv::fs::removeFile(local(page));
            ok = false;
            break;
        }
        // This list, not the file names, sets the page order of the joined PDF.
        pages << page;
    }
    if (ok && !joinPdf(pages, dstPath)) {
        QVLOG_WARN("failed to join pdf");
        ok = false;
    }
    // Reached from every path once the folder exists, since the loop leaves by break and not by
    // return. It has to follow joinPdf, which reads the pages from here.
    qv::fs::removeTree(local(work));
    return ok;
}

bool QVHCImageHandler::joinPdf(const QStringList& srcPaths, const QString& combinedPath) {
    // Any early return below destroys this object, which deletes the partial file and leaves an
    // existing destination untouched.
    PdfOutput out(combinedPath);
    if (!out.handle()) {
        QVLOG_WARN("failed to write to pdf. target=%s", qUtf8Printable(combinedPath));
        return false;
    }
    for (const QString& src : srcPaths) {
        QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(local(src).c_str(), nullptr);
        if (!doc || !QvPDFDocumentIsUnlocked(doc)) {
            if (doc) QvPDFDocumentRelease(doc);
            QVLOG_WARN("failed to join pdf. file=%s target=%s", qUtf8Printable(src),
                       qUtf8Printable(combinedPath));
            return false;
        }
        const int count = QvPDFDocumentGetNumberOfPages(doc);
        for (int i = 0; i < count; ++i) {
            // Page numbers start at 1 in this call, while the warning below reports the index
            // counted from 0.
            QvPDFPageRef page = QvPDFDocumentGetPage(doc, i + 1);
            if (!page || QvSvcPDFAddPDFPageWithQuartz(out.handle(), page, nullptr, 10) != 0) {
                QVLOG_WARN("failed to read pdf page#%d. file=%s target=%s", i, qUtf8Printable(src),
                           qUtf8Printable(combinedPath));
                QvPDFDocumentRelease(doc);
                return false;
            }
        }
        QvPDFDocumentRelease(doc);
    }
    if (!out.finish()) {
        QVLOG_WARN("failed to write to pdf. target=%s", qUtf8Printable(combinedPath));
        return false;
    }
    return true;
}

} // namespace qv::reg
