// The page viewer's window offscreen against the tools a user would otherwise run, in one run:
// - a 200-page 300-dpi PDF opened from a folder and paged through at fit zoom: the time from
//   choosing each page until its preview is drawn (median and worst), against pdftoppm -r 72
//   rendering the same pages (its time per page);
// - a folder of 200 JPEG pages listed until every row shows its thumbnail, against ImageMagick
//   making the same 84-pixel thumbnails with mogrify -thumbnail.
#include "Viewer.h"

#include "BenchPages.h"
#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"

#include <qv/bench/Interleaved.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace qv::pageviewer;
using pageviewerbench::run;
using pageviewerbench::scannedPage;

namespace {

// Runs the event loop until `done`, for at most ten minutes.
bool until(const std::function<bool()>& done) {
    QDeadlineTimer bound(600000);
    while (!done()) {
        if (bound.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!loadPrimitiveLibrary(QStringLiteral(QV_BENCH_PRIMITIVES))) {
        std::fprintf(stderr, "the primitive library does not load\n");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString a4 =
        scannedPage(dir.filePath(QStringLiteral("a4.jpg")), {2480, 3508}, 300, QColor(180, 200, 220));
    const QString pdfFolder = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(pdfFolder);
    QStringList args;
    for (int i = 0; i < 200; ++i)
        args << a4;
    const QString pdf = pdfFolder + QStringLiteral("/pages.pdf");
    // The viewer shows only its suite's documents: the PDF names the creator a scan names.
    args << QStringLiteral("--creator") << QStringLiteral("Quvindra Zove #Raven") << QStringLiteral("-o")
         << pdf;
    if (!run(QStringLiteral("img2pdf"), args)) {
        std::fprintf(stderr, "img2pdf failed\n");
        return 1;
    }

    // Paging through the PDF in the window: each page chosen in the page list until it is drawn.
    std::vector<double> perPage;
    double toolPerPage = 0;
    for (int r = 0; r < reps; ++r) {
        QVPMMainWindowController window;
        window.resize(1100, 760);
        window.show();
        QVPMFileListController& files = *window.fileListViewController();
        files.setCurrentDirectory(pdfFolder);
        QVPMPageListController& pages = *window.pageListViewController();
        if (!until([&] { return pages.pageTableView()->rowCount() == 200; })) {
            std::fprintf(stderr, "the PDF's pages were not listed\n");
            return 1;
        }
        QVPMImagePreview& preview = *window.imagePreviewController()->preview();
        for (int i = 1; i < 200; ++i) {
            perPage.push_back(qv::bench::millisOf([&] {
                pages.nextpage();
                preview.repaint();
            }));
        }
        const QString out = dir.filePath(QStringLiteral("t%1").arg(r));
        QDir().mkpath(out);
        toolPerPage += qv::bench::millisOf([&] {
                           run(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("72"), pdf, out + QStringLiteral("/p")});
                       }) /
                       200.0;
    }
    toolPerPage /= reps;
    const double median = qv::bench::medianOf(perPage);
    std::printf("%-44s ours %8.2f ms (worst %.2f)   %-22s %8.2f ms   ratio %.2f\n",
                "200-page PDF: a page chosen until drawn", median,
                *std::max_element(perPage.begin(), perPage.end()), "pdftoppm -r 72 a page", toolPerPage,
                median / toolPerPage);

    // A folder of 200 JPEG pages listed until every row shows its thumbnail.
    const QString jpegFolder = dir.filePath(QStringLiteral("jpeg"));
    QDir().mkpath(jpegFolder);
    QStringList jpegs;
    for (int i = 0; i < 200; ++i) {
        jpegs << jpegFolder + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile::copy(a4, jpegs.last());
    }
    int made = 0;
    qv::bench::compareInterleaved(
        "200 JPEGs listed until every thumbnail", reps,
        [&] {
            QVPMMainWindowController window;
            window.show();
            QVPMFileListController& files = *window.fileListViewController();
            files.setCurrentDirectory(jpegFolder);
            files.showKind(0);
            until([&] {
                const QList<QVariantMap> entries = files.shownEntries();
                if (entries.size() != 200) return false;
                for (int row = 0; row < 200; ++row)
                    if (!entries[row].contains(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE)) ||
                        files.table()->item(row, 0)->icon().isNull())
                        return false;
                return true;
            });
        },
        [&] {
            const QString out = dir.filePath(QStringLiteral("m%1").arg(made++));
            QDir().mkpath(out);
            run(QStringLiteral("mogrify"),
                QStringList{QStringLiteral("-path"), out, QStringLiteral("-format"), QStringLiteral("png"),
                            QStringLiteral("-thumbnail"), QStringLiteral("84x84")} +
                    jpegs);
        },
        "ours", "mogrify -thumbnail 84");
    return 0;
}
