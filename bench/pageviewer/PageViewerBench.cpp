// The page viewer's documents against the tools a user would otherwise run, in one run with
// interleaved repetitions on one thread each side:
// - a 200-page 300-dpi PDF: every page's 128-pixel thumbnail and 200-dpi preview, against
//   pdftoppm -scale-to 128 and pdftoppm -r 200 on the same pages (pdftoppm's start-up timed apart);
// - two A4 colour JPEG pages merged side by side into one JPEG, against ImageMagick's +append.
#include "BenchPages.h"
#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/JpegFile.h"
#include "qv/pageviewer/PdfFile.h"

#include <qv/bench/Interleaved.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace qv::pageviewer;
using pageviewerbench::run;
using pageviewerbench::scannedPage;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (!loadPrimitiveLibrary(QStringLiteral(QV_BENCH_PRIMITIVES))) {
        std::fprintf(stderr, "the primitive library does not load\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString creator = QStringLiteral("Quvindra Zove #Raven");
    const QString a4 = scannedPage(dir.filePath(QStringLiteral("a4.jpg")), {2480, 3508}, 300,
                                   QColor(180, 200, 220), creator);
    QStringList args;
    for (int i = 0; i < 200; ++i)
        args << a4;
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    args << QStringLiteral("-o") << pdf;
    if (!run(QStringLiteral("img2pdf"), args)) return 1;
    const QString one = dir.filePath(QStringLiteral("one.pdf"));
    if (!run(QStringLiteral("img2pdf"), {a4, QStringLiteral("-o"), one})) return 1;

    const int reps = argc > 1 ? std::atoi(argv[1]) : 3;
    qv::bench::compareInterleaved(
        "200 pages: 128-px thumbnails", reps,
        [&] {
            const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(pdf);
            for (const QVariantMap& entry : doc->pageEntrys())
                doc->newThumbnailImage(128, &entry, false);
        },
        [&] {
            run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-scale-to"), QStringLiteral("128"), pdf, dir.filePath(QStringLiteral("t"))});
        },
        "ours", "pdftoppm -scale-to 128");
    qv::bench::compareInterleaved(
        "200 pages: 200-dpi previews", reps,
        [&] {
            const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(pdf);
            for (const QVariantMap& entry : doc->pageEntrys())
                doc->copyImageInfoDicForPreview(entry);
        },
        [&] {
            run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("200"), pdf, dir.filePath(QStringLiteral("p"))});
        },
        "ours", "pdftoppm -r 200");
    std::printf("%-44s %8.2f ms\n", "pdftoppm start-up (one page at 1 dpi)", qv::bench::millisOf([&] {
                    run(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("1"), one, dir.filePath(QStringLiteral("s"))});
                }));

    const QString b =
        scannedPage(dir.filePath(QStringLiteral("b.jpg")), {2480, 3508}, 300, QColor(220, 180, 160), creator);
    const QVariantMap options{{QLatin1String(QVPM_KEY_MERGE_MODE_SIDE), 0},
                              {QLatin1String(QVPM_KEY_MERGE_MODE_POSITION), 0},
                              {QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE1), 0},
                              {QLatin1String(QVPM_KEY_ROTATE_DEGREE_IMAGE2), 0}};
    int n = 0;
    qv::bench::compareInterleaved(
        "two A4 JPEG pages side by side", std::max(reps, 5),
        [&] {
            int error = 0;
            const QString out = dir.filePath(QStringLiteral("m%1.jpg").arg(n++));
            QVPMJpegFile::initWithUrl(a4)->newFileUrlByMergeWith(QVPMJpegFile::initWithUrl(b).get(), options,
                                                                 out, &error);
        },
        [&] {
            run(QStringLiteral("convert"),
                {a4, b, QStringLiteral("+append"), dir.filePath(QStringLiteral("im%1.jpg").arg(n++))});
        },
        "ours", "convert +append");
    return 0;
}
