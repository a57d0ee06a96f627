#include "QVHExchangeData/ImageHelper.h"

#include "QVHExchangeData/QVHContentInfo.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <cstdlib>

namespace {

QImage fitInto(QImage image, int side) {
    if (image.isNull()) return image;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString existingFile(const QUrl& url) {
    const QString path = qvh::pathOfURL(url);
    const QFileInfo info(path);
    return (info.exists() && !info.isDir()) ? path : QString();
}

// The first page of a PDF file, drawn by the PDF maker at its lowest resolution.
QImage pdfFirstPage(const QString& path, int side) {
    QvPDFDocumentRef doc = QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(), nullptr);
    if (!doc) return {};
    QImage image;
    KELVAIMG rec{};
    ImageDescriptionHandle_QueltPDFLib desc = nullptr;
    if (QvPDFDocumentGetNumberOfPages(doc) > 0 &&
        QvSvcPDFAcquireColorBitmapWithQuartz(doc, 0, &rec, &desc, 73, 73) == 0 && rec.pData &&
        rec.nDepth == 32) {
        image = QImage(rec.nWidth, rec.nHeight, QImage::Format_RGB32);
        for (int y = 0; y < rec.nHeight; ++y) {
            const unsigned char* src = rec.pData + qsizetype(y) * rec.nLineBytes;
            auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < rec.nWidth; ++x, src += 4)
                dst[x] = qRgb(src[1], src[2], src[3]);
        }
    }
    std::free(rec.pData);
    if (desc) QvSvcPDFDisposeImageDescription(desc);
    QvPDFDocumentRelease(doc);
    return fitInto(image, side);
}

// The icon of the file's type from the icon themes in the XDG data folders.
QImage typeIcon(const QString& path, int side) {
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QStringList names = {mime.iconName(), mime.genericIconName(), QStringLiteral("text-x-generic")};
    names.removeAll(QString());
    static const char* const kSizes[] = {"512x512", "256x256", "128x128", "96x96", "64x64",
                                         "48x48",   "32x32",   "24x24",   "16x16"};
    const QStringList bases = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& name : names) {
        for (const QString& base : bases) {
            for (const char* theme : {"hicolor", "Adwaita"}) {
                QString best;
                for (const char* size : kSizes) {
                    const QString candidate = QStringLiteral("%1/icons/%2/%3/mimetypes/%4.png")
                                                  .arg(base, QLatin1String(theme), QLatin1String(size), name);
                    if (!QFileInfo::exists(candidate)) continue;
                    if (best.isEmpty() ||
                        QString::fromLatin1(size).section(QLatin1Char('x'), 0, 0).toInt() >= side)
                        best = candidate;
                }
                if (!best.isEmpty()) {
                    const QImage icon = ImageHelper::_makeThumbnailUsingCG(QUrl::fromLocalFile(best), side);
                    if (!icon.isNull()) return icon;
                }
            }
        }
    }
    return {};
}

} // namespace

QImage ImageHelper::_makeThumbnailUsingCG(const QUrl& url, int preferredSize) {
    if (preferredSize <= 0) return {};
    const QString path = existingFile(url);
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return {};
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > preferredSize || size.height() > preferredSize)) {
        QSize scaled = size.scaled(preferredSize, preferredSize, Qt::KeepAspectRatio);
        scaled = scaled.expandedTo(QSize(1, 1));
        reader.setScaledSize(scaled);
    }
    return fitInto(reader.read(), preferredSize);
}

QImage ImageHelper::_makeThumbnail(const QUrl& url, int preferredSize, bool isIconMode) {
    if (preferredSize <= 0) return {};
    const QString path = existingFile(url);
    if (path.isEmpty()) return {};
    if (isIconMode) return typeIcon(path, preferredSize);
    if (QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("application/pdf")))
        return pdfFirstPage(path, preferredSize);
    return _makeThumbnailUsingCG(url, preferredSize);
}

QImage ImageHelper::makeThumbnail(const QUrl& url, int preferredSize) {
    QImage image = _makeThumbnail(url, preferredSize, false);
    if (image.isNull()) image = _makeThumbnail(url, preferredSize, true);
    return image;
}
