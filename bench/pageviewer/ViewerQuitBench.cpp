// The page viewer's end after a home-mode save, offscreen: a two-page PDF content handed over by
// the home application, its pages merged and saved into the results folder, then the time from the
// end of the save until the program's main loop has ended and its window is gone (median and
// worst), against the floor of the same end: a window whose loop is ended by a 0.1-second timer.
#include "Viewer.h"

#include "BenchPages.h"

#include <qv/bench/Interleaved.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qv::pageviewer;
using pageviewerbench::run;
using pageviewerbench::scannedPage;

namespace {

bool until(const std::function<bool()>& done) {
    QDeadlineTimer bound(600000);
    while (!done()) {
        if (bound.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The hand-over of one PDF content, as the viewer receives it through its archive.
QVHSendInfoRef handOver(const QString& pdf, const QString& folder) {
    auto file =
        QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::pdf, QDateTime(), QUrl::fromLocalFile(pdf), 2);
    auto content = QVHContentInfo::make(
        QStringLiteral("BENCH-CONTENT"), QVHContentType::document, QStringLiteral("Bench"), QDateTime(),
        QDateTime(), QUrl::fromLocalFile(QFileInfo(pdf).absolutePath()), file, {}, QVHSaveType::replace,
        QUrl::fromLocalFile(folder + u'/'), std::nullopt);
    content->setUniqueDirName(std::nullopt);
    return QVHSendInfo::unarchive(
        QVHSendInfo::make(std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.QuvindraDazu"), QUrl()),
                          std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.Quvindra.Viewer"), QUrl()),
                          QStringLiteral("bench"), {content}, QUrl::fromLocalFile(folder + u'/'))
            ->archivedData());
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!loadPrimitiveLibrary(QStringLiteral(QV_BENCH_PRIMITIVES))) {
        std::fprintf(stderr, "the primitive library does not load\n");
        return 1;
    }
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString a4 =
        scannedPage(dir.filePath(QStringLiteral("a4.jpg")), {1240, 1754}, 150, QColor(180, 200, 220));
    const QString pdf = dir.filePath(QStringLiteral("content/Bench.pdf"));
    QDir().mkpath(dir.filePath(QStringLiteral("content")));
    if (!run(QStringLiteral("img2pdf"),
             {a4, a4, QStringLiteral("--creator"), QStringLiteral("Quvindra Zove #Raven"),
              QStringLiteral("-o"), pdf})) {
        std::fprintf(stderr, "img2pdf failed\n");
        return 1;
    }

    std::vector<double> ours, floor;
    for (int r = 0; r < reps; ++r) {
        const QVHSendInfoRef info = handOver(pdf, dir.filePath(QStringLiteral("Editors/h%1").arg(r)));
        QDir().mkpath(dir.filePath(QStringLiteral("Editors/h%1").arg(r)));
        auto window = std::make_unique<QVPMMainWindowController>();
        window->show();
        window->fileListViewController()->updateContentsFromDazu(info);
        QVPMPageListController& pages = *window->pageListViewController();
        if (!until([&] { return pages.qvpmCollection() && pages.pageTableView()->rowCount() == 2; })) {
            std::fprintf(stderr, "the handed-over pages were not listed\n");
            return 1;
        }
        QVPMCommonTableView& table = *pages.pageTableView();
        table.selectRow(0);
        table.selectionModel()->select(table.model()->index(1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->mergeImage(true);
        window->mergePreviewController()->addMergePage();
        QTimer::singleShot(0, window.get(), [&window] {
            for (auto* sheet : window->findChildren<QVPMSavePanelController*>())
                if (sheet->isVisible()) sheet->clickOK();
        });
        if (!window->saveMergedPage() ||
            !QFileInfo::exists(info->tempResultsFolder().toLocalFile() + QStringLiteral("/content.plist"))) {
            std::fprintf(stderr, "the home-mode save failed\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        QApplication::exec();
        window.reset();
        ours.push_back(double(t.nsecsElapsed()) / 1e6);

        auto plain = std::make_unique<QMainWindow>();
        plain->show();
        QElapsedTimer p;
        p.start();
        QTimer::singleShot(100, qApp, [] { QApplication::exit(0); });
        QApplication::exec();
        plain.reset();
        floor.push_back(double(p.nsecsElapsed()) / 1e6);
    }
    const double median = qv::bench::medianOf(ours), floorMedian = qv::bench::medianOf(floor);
    std::printf("%-44s ours %8.2f ms (worst %.2f)   %-22s %8.2f ms (worst %.2f)   ratio %.2f\n",
                "home-mode save until the viewer has ended", median,
                *std::max_element(ours.begin(), ours.end()), "a 0.1 s timer's end", floorMedian,
                *std::max_element(floor.begin(), floor.end()), median / floorMedian);
    return 0;
}
