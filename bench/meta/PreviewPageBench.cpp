// Page flips of the panel's preview: an A4 page scanned at 300 dpi (2480 × 3508) as a JPEG, decoded
// at the size the preview keeps (the decoder scaling while it reads) against a full decode scaled
// afterwards; and a page of the suite's own PDF from the JPEG it embeds, decoded at that size, against the
// same page drawn by poppler at 150 dpi.
//
// meta_preview_page_bench [repetitions]   (default 15; medians, the peer's range and the ratio)

#include "dazu/meta/QVHImageInfoModel.h"
#include "qv/bench/Interleaved.h"
#include "qv/bench/PrivateHome.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poppler-document.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstdio>
#include <memory>

using namespace qv::dazu;

namespace {

// A page that compresses like a scanned one: text-like strokes on white with some noise.
QImage scannedPage() {
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(QPen(QColor(40, 40, 40), 3));
    QRandomGenerator random(7);
    for (int line = 0; line < 120; ++line) {
        const int y = 200 + line * 26;
        for (int x = 200; x < 2280; x += 18 + int(random.bounded(10)))
            painter.drawLine(x, y, x + 8 + int(random.bounded(8)), y - int(random.bounded(16)));
    }
    return page;
}

QByteArray jpegOf(const QImage& page) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 85);
    return jpeg;
}

bool writeSuitePdf(const QString& path, const QByteArray& jpeg) {
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextCreator", "Quvindra Zove");
    QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
    const bool ok = image && QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 300, 300,
                                                        QvRect{0, 0, 595.2, 841.92}) == 0;
    if (image) QvImageRelease(image);
    char* kept = nullptr;
    const bool saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept) == 0;
    if (kept) QvSvcPDFFreeData(kept);
    return ok && saved;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    qv::bench::setPrivateHome(root.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int reps = std::max(3, argc > 1 ? std::atoi(argv[1]) : 15);
    constexpr int kShownSide = 2000;

    const QByteArray jpeg = jpegOf(scannedPage());
    const QString jpegPath = root.filePath("page.jpg"), pdfPath = root.filePath("page.pdf");
    QFile f(jpegPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size()) return 1;
    f.close();
    if (!writeSuitePdf(pdfPath, jpeg)) return 1;

    QSize whole;
    const QImage scaled = QVHGetImageModel::getJPEGImageScaled(jpegPath, kShownSide, &whole);
    std::printf("A4 300 dpi JPEG %d x %d, %lld bytes; shown at %d x %d\n", whole.width(), whole.height(),
                qint64(jpeg.size()), scaled.width(), scaled.height());
    qv::bench::compareInterleaved(
        "JPEG page flip", reps,
        [&] {
            QSize size;
            if (QVHGetImageModel::getJPEGImageScaled(jpegPath, kShownSide, &size).isNull()) std::abort();
        },
        [&] {
            const QImage full(jpegPath);
            if (full.scaled(kShownSide, kShownSide, Qt::KeepAspectRatio, Qt::SmoothTransformation).isNull())
                std::abort();
        },
        "scaled decode", "full decode + scale");

    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdfPath.toStdString()));
    if (!doc || doc->pages() < 1) return 1;
    qv::bench::compareInterleaved(
        "suite PDF page", reps,
        [&] {
            QSize size;
            if (QVHGetImageModel::getQuvindraPDFImageScaled(pdfPath, 0, {}, kShownSide, &size).isNull())
                std::abort();
        },
        [&] {
            std::unique_ptr<poppler::document> d(poppler::document::load_from_file(pdfPath.toStdString()));
            std::unique_ptr<poppler::page> page(d->create_page(0));
            poppler::page_renderer renderer;
            if (!renderer.render_page(page.get(), 150, 150).is_valid()) std::abort();
        },
        "embedded image", "poppler 150 dpi");
    return 0;
}
