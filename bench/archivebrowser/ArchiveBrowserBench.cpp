// The background erasure of 20 generated grey newspaper pages at 300 dpi (A4, colour), each written
// as JPEG, against what a user would otherwise run: ImageMagick's -auto-level at the same JPEG
// quality, and OpenCV (histogram, LUT, imwrite). One thread each side, repetitions interleaved.
//
//   archivebrowser_bench [repetitions]
#include "qv/archivebrowser/OVEngineController.h"

#include <qv/bench/Interleaved.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace qv::archivebrowser;

namespace {

constexpr int kPages = 20;
constexpr int kQuality = 85;

// Paints dark blocks on tinted paper and saves them as a JPEG. Tint, block width and spacing
// follow from the seed and position alone, so a given seed draws the same page in every run.
QString newspaperPage(const QString& path, int seed) {
    QImage page(2480, 3508, QImage::Format_RGB888);
    page.fill(QColor(168 + seed % 5, 164 + seed % 3, 150));
    QPainter p(&page);
    // The step between blocks is 60 to 99 px and a block is 24 to 53 px wide, so at least 7 px of
    // paper stay between neighbours. With seed 0 at x = y = 150 the block is 24 px wide and the
    // next starts at 210.
    for (int y = 150; y < 3350; y += 48)
        for (int x = 150; x < 2330; x += 60 + (x * 7 + y + seed) % 40)
            p.fillRect(x, y, 24 + (x + seed) % 30, 26, QColor(35, 35, 40));
    // Qt stores resolution per metre: 300 / 0.0254 rounds to 11811.
    page.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
    page.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
    page.save(path, "JPG", kQuality);
    return path;
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

// An automatic level like ImageMagick's: the darkest and lightest grey present map to 0 and 255.
void openCvAutoLevel(const std::string& in, const std::string& out) {
    const cv::Mat image = cv::imread(in, cv::IMREAD_COLOR);
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    const int channels[] = {0};
    const int bins[] = {256};
    // The upper bound is exclusive, so 256 is needed for value 255 to be counted.
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&grey, 1, channels, cv::Mat(), hist, 1, bins, ranges);
    int low = 0, high = 255;
    while (low < 255 && hist.at<float>(low) == 0)
        ++low;
    while (high > low && hist.at<float>(high) == 0)
        --high;
    cv::Mat lut(1, 256, CV_8U);
    // With low 30 and high 132, grey 64 becomes 34 * 255 / 102 = 85. Values outside low..high are
    // clamped to 0 or 255, and the max keeps a page of a single grey from dividing by zero.
    for (int i = 0; i < 256; ++i)
        lut.at<uchar>(i) = cv::saturate_cast<uchar>((i - low) * 255.0 / std::max(1, high - low));
    cv::Mat result;
    cv::LUT(image, lut, result);
    cv::imwrite(out, result, {cv::IMWRITE_JPEG_QUALITY, kQuality});
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::setenv("QV_LIBRARY_DIR", QV_BENCH_LIBRARY_DIR, 0);
    ::setenv("MAGICK_THREAD_LIMIT", "1", 1);
    // Holds OpenCV to one thread; convert gets its limit from the environment variable above,
    // which child processes inherit.
    cv::setNumThreads(1);
    QTemporaryDir dir;
    QStringList pages;
    for (int i = 0; i < kPages; ++i)
        pages << newspaperPage(dir.filePath(QStringLiteral("page%1.jpg").arg(i)), i);
    OVEngineController& engine = OVEngineController::defaultEngineController(LauncherKind::HomeApplication);
    const int reps = argc > 1 ? std::atoi(argv[1]) : 3;
    // Shared by all the passes and raised for each page, so no pass overwrites an earlier output.
    int n = 0;
    auto ours = [&] {
        for (const QString& page : pages) {
            const QString out = dir.filePath(QStringLiteral("o%1.jpg").arg(n));
            const QString preview = dir.filePath(QStringLiteral("p%1.jpg").arg(n++));
            if (engine.doNewspaperBackgroundFilter(page, 0, out, preview, QString(), 389) != 0)
                std::fprintf(stderr, "erasure failed: %s\n", qPrintable(page));
        }
    };
    qv::bench::compareInterleaved(
        "20 A4 pages at 300 dpi, erased and written", reps, ours,
        [&] {
            // Each page starts its own process, so this side's time includes program start-up.
            for (const QString& page : pages)
                run(QStringLiteral("convert"),
                    {page, QStringLiteral("-auto-level"), QStringLiteral("-quality"),
                     QString::number(kQuality), dir.filePath(QStringLiteral("m%1.jpg").arg(n++))});
        },
        "ours", "magick -auto-level");
    // Our side is timed afresh here, so each ratio rests on runs made alongside its own peer.
    qv::bench::compareInterleaved(
        "20 A4 pages at 300 dpi, erased and written", reps, ours,
        [&] {
            for (const QString& page : pages)
                openCvAutoLevel(page.toStdString(),
                                dir.filePath(QStringLiteral("c%1.jpg").arg(n++)).toStdString());
        },
        "ours", "OpenCV hist+LUT+imwrite");
    return 0;
}
