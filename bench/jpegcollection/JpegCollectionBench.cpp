// The JPEG collection editor's work against the tools a user would otherwise run, in one run with
// interleaved repetitions:
// - opening a 100-page 300-dpi A4 collection in the editor's window until every page's thumbnail is
//   shown, against ImageMagick making the same 128-pixel thumbnails (-thumbnail, one process for all
//   pages) and against OpenCV decoding each page at a quarter (IMREAD_REDUCED_COLOR_4) and resizing
//   it, on as many threads as the editor's thumbnail loads use;
// - saving the edited collection with its page files copied, against cp of the same files.
#include "JpegEditor.h"

#include <qv/bench/Interleaved.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace qv::jpegeditor;

namespace {

// Tries "magick" first, then "convert". The version text is checked as well as the start, because
// another program can be called convert. A program that cannot be started makes waitForFinished
// return false, so the loop goes on to the next name; an empty string means neither was found.
QString imageMagick() {
    for (const char* program : {"magick", "convert"}) {
        QProcess p;
        p.start(program, {"-version"});
        if (p.waitForFinished(5000) && p.readAllStandardOutput().contains("ImageMagick")) return program;
    }
    return {};
}

// Waits with no time limit. False covers both a program that did not start and one that ended with
// a non-zero code.
bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// Builds the hand-over that each of the editor's three measurements starts from. The page entries
// point at the files in `pages` themselves, so every repetition reads the same images. `n` names
// the results folder, so callers pass a new number each time to keep runs apart.
QVHSendInfoRef handOver(const QString& root, const QStringList& pages, int n) {
    std::vector<QVHFileInfoRef> files;
    for (const QString& path : pages) {
        // The id takes the list's size before this page is added, so the pages become p1, p2 and
        // so on.
        auto f = QVHFileInfo::make(QStringLiteral("x-qvstore://B/Page/p%1").arg(files.size() + 1), 0, 0,
                                   QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(path), 1);
        f->refresh();
        files.push_back(f);
    }
    const QString folder = root + QStringLiteral("/SendInfo%1").arg(n);
    QDir().mkpath(folder);
    const QUrl url = QUrl::fromLocalFile(folder + u'/');
    // The collection's own file info carries the number of pages as its last argument, where each
    // single page above carries 1.
    auto content =
        QVHContentInfo::make(QStringLiteral("B1"), QVHContentType::document, QStringLiteral("Bench"),
                             QDateTime(), QDateTime(), QUrl::fromLocalFile(root + u'/'),
                             QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(),
                                               QUrl(), qint64(files.size())),
                             files, QVHSaveType::replace, url, std::nullopt);
    return QVHSendInfo::make(nullptr, nullptr, QStringLiteral("bench"), {content}, url);
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString magick = imageMagick();
    if (magick.isEmpty()) {
        std::fprintf(stderr, "ImageMagick is not installed (package imagemagick)\n");
        return 1;
    }
    QTemporaryDir dir;
    // A4 is 210 x 297 mm; at 300 dpi that is 210 / 25.4 * 300 = 2480 by 3508 pixels.
    QImage a4(2480, 3508, QImage::Format_RGB32);
    a4.fill(Qt::white);
    QPainter p(&a4);
    // Draws 52 dark bars, the first at y = 200 and the last at 3260, so the JPEG has edges to
    // decode instead of one flat colour.
    for (int y = 200; y < 3300; y += 60)
        p.fillRect(QRect(200, y, 2080, 24), QColor(60, 60, 70));
    p.end();
    // The resolution is stored per metre: 300 / 0.0254 rounds to 11811.
    a4.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    a4.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    const QString first = dir.filePath(QStringLiteral("pages/1.jpg"));
    QDir().mkpath(dir.filePath(QStringLiteral("pages")));
    if (!a4.save(first, "JPEG", 85)) return 1;
    QStringList pages{first};
    // Pages 2 to 100 are byte copies of the first, so every page costs the same to decode and the
    // encoding is done once.
    for (int i = 2; i <= 100; ++i) {
        pages << dir.filePath(QStringLiteral("pages/%1.jpg").arg(i));
        QFile::copy(first, pages.last());
    }
    const int threads = std::max(1, QThread::idealThreadCount());
    const int reps = argc > 1 ? std::atoi(argv[1]) : 3;
    // Shared by all three comparisons and raised before each use, so no two runs get the same
    // SendInfo or cp folder.
    int made = 0;

    qv::bench::compareInterleaved(
        "100 pages: open until every thumbnail", reps,
        [&] {
            MainWindowController window;
            window.show();
            SidebarViewController* list = window.sidebarController();
            list->updateContentFromDazu(handOver(dir.path(), pages, ++made));
            // Every row asks for its thumbnail as it is drawn; the rows below the window too.
            for (int row = 0; row < list->model()->rowCount(); ++row)
                list->model()->data(list->model()->index(row), Qt::DecorationRole);
            // Only the two statuses named here count as pending. A page that ends in another
            // status, whatever it is, counts as done.
            auto done = [&] {
                for (const auto& page : list->collection->pageEntries())
                    if (page->loadImageStatus() == QVHPageEntry::LoadImageStatus::initStatus ||
                        page->loadImageStatus() == QVHPageEntry::LoadImageStatus::loading)
                        return false;
                return true;
            };
            while (!done())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        },
        [&] {
            const QString out = dir.filePath(QStringLiteral("magick"));
            QDir().mkpath(out);
            // ImageMagick replaces %d with the image's index, so later repetitions write over the
            // same names. 128x128 is a box that keeps the proportions: a page comes out about 90 x
            // 128.
            run(magick, QStringList(pages) << QStringLiteral("-thumbnail") << QStringLiteral("128x128")
                                           << out + QStringLiteral("/t-%d.jpg"));
        },
        "ours", "ImageMagick");

    qv::bench::compareInterleaved(
        "100 pages: 128-px thumbnails", reps,
        [&] {
            QVHSendInfoRef info = handOver(dir.path(), pages, ++made);
            QVHContentInfo::createDummyFileFor(*info->contents().front());
            auto collection = QVHJpegCollection::create(info->contents().front());
            // Set to the full count before the first load, so it cannot reach zero while loads are
            // still being requested. The callbacks hold a reference to it, so the wait below must
            // finish before this scope ends.
            std::atomic<int> left{int(collection->pageEntryCount())};
            for (const auto& page : collection->pageEntries())
                collection->loadImage(page, 128,
                                      [&](const QVHPageEntryRef&, std::optional<qint64>) { --left; });
            while (left > 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        },
        [&] {
            std::atomic<int> next{0};
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&] {
                    // Each fetch of the counter hands out an index once, so the threads share the
                    // pages without a lock. A thread stops at its first index past the end.
                    for (int i = next++; i < pages.size(); i = next++) {
                        const cv::Mat reduced =
                            cv::imread(pages[i].toStdString(), cv::IMREAD_REDUCED_COLOR_4);
                        // The longer side becomes 128: a page read at a quarter is 620 x 877, the
                        // scale is 128 / 877 = 0.146, and the thumbnail is about 90 x 128. The
                        // empty cv::Size makes resize work from the scales.
                        const double scale = 128.0 / std::max(reduced.cols, reduced.rows);
                        cv::Mat thumb;
                        cv::resize(reduced, thumb, cv::Size(), scale, scale, cv::INTER_AREA);
                    }
                });
            // The threads use `next` by reference, and destroying a thread that was not joined
            // would end the program.
            for (auto& w : workers)
                w.join();
        },
        "ours", "OpenCV reduced+resize");

    qv::bench::compareInterleaved(
        "100 pages: save with the files copied", reps,
        [&] {
            QVHSendInfoRef info = handOver(dir.path(), pages, ++made);
            QVHContentInfo::createDummyFileFor(*info->contents().front());
            auto collection = QVHJpegCollection::create(info->contents().front());
            collection->contentFileUrlBySave(
                qvh::appendingPathComponent(info->tempResultsFolder(), QStringLiteral("Bench"), false),
                QVHSaveOptions{QVHSaveOptions::all});
        },
        [&] {
            const QString out = dir.filePath(QStringLiteral("cp%1").arg(++made));
            // With several sources cp needs an existing folder as its last argument. A new one
            // each time means it creates files rather than overwriting them.
            QDir().mkpath(out);
            run(QStringLiteral("cp"), QStringList(pages) << out);
        },
        "ours", "cp");
    return 0;
}
