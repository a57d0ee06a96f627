// Whether a 500-page PDF without a text layer is searchable: our check opens it and asks the PDF
// maker's page inspection of every page (none has text, so none stops it early); the peer is
// pdftotext extracting the whole text, found empty. The PDF is written by the PDF maker from one
// scanned page image.
//
// meta_searchable_check_bench [repetitions]   (default 5; medians and ranges printed)

#include "dazu/meta/QVHSearchablePDFCheck.h"
#include "qv/bench/Interleaved.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

bool writeImagePdf(const QString& path, int pages) {
    QImage page(600, 840, QImage::Format_RGB32);
    page.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG")) return false;
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    bool ok = true;
    for (int i = 0; i < pages && ok; ++i) {
        QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
        ok = image &&
             QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 300, 300, QvRect{0, 0, 144, 201.6}) == 0;
        if (image) QvImageRelease(image);
    }
    char* kept = nullptr;
    const bool saved = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept) == 0;
    if (kept) QvSvcPDFFreeData(kept);
    return ok && saved;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan-500.pdf"));
    if (!writeImagePdf(path, 500)) {
        std::printf("the PDF maker could not write the test PDF\n");
        return 1;
    }
    std::printf("searchable check of a 500-page PDF without text, %d repetitions, medians [min-max]\n", reps);
    bool ours = true, peer = true;
    qv::bench::compareInterleaved(
        "500 pages, no text", reps, [&] { ours = qv::dazu::isPDFfileForSearchable(path, QString()); },
        [&] {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
            p.waitForFinished(120000);
            peer = !p.readAllStandardOutput().trimmed().isEmpty();
        },
        "ours (page inspection)", "pdftotext");
    if (ours || peer) std::printf("answers: ours %d pdftotext %d (both should be 0)\n", ours, peer);
    return 0;
}
