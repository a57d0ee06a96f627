// Finishing a multi-crop job: 20 sheets of 300 dpi with 3 areas each, of which 30 were moved or
// turned and so are cut again, each sheet's crop plist then written; against the same 30 recuts done
// by OpenCV (imread, warpAffine of the area, imwrite) and by ImageMagick (one "-distort SRT ... -crop"
// process per area, when installed), on one thread. Then the paper view's redraw while a corner
// handle is dragged over a 600-dpi sheet: median and worst frame time.
// Printed: the table of the benchmark functions, then the paired comparisons with their ratios.

#include "QVMCBundle.h"
#include "QVMCCropPlist.h"
#include "QVMCMainWindowController.h"
#include "QVMCPaperView.h"

#include "ScanSettingsFixture.h"
#include "qv/bench/RunTimes.h"
#include "qv/plist/QtPlist.h"

#include "ImageMagick.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

using namespace qv::multicrop;

namespace {

// The 20 sheets hold 60 areas. The quality is used for the cuts kept from setup and for both
// peers' output; our own recuts do not get it from this constant.
constexpr int kSheets = 20, kPerSheet = 3, kQuality = 67;

// One area in sheet pixels. The corners are those after the turn, while size is that of the
// upright rectangle, so the peers can work from centre, angle and size and ours from the corners.
struct Area {
    QPointF centre;
    double angle = 0;
    QSizeF size{600, 380};
    std::array<QPointF, 4> corners; // upper left, upper right, lower right, lower left
};

// Spells the corners out under the plist's keys. The array runs clockwise from the upper left, so
// index 2 is the right bottom corner and index 3 the left bottom one; changing the array's order
// means changing this mapping too.
QVariantMap rectOf(const Area& a) {
    const auto& c = a.corners;
    return {{"left upperX", c[0].x()},  {"left upperY", c[0].y()},   {"right upperX", c[1].x()},
            {"right upperY", c[1].y()}, {"right bottomX", c[2].x()}, {"right bottomY", c[2].y()},
            {"left bottomX", c[3].x()}, {"left bottomY", c[3].y()}};
}

// State shared by all contenders. moved and movedSheet run in parallel, one entry per recut area,
// while sheets and records have one entry per sheet. The directory deletes its files when
// destroyed; as the first member it goes last, after the bundle that was set up from those files.
struct Job {
    QTemporaryDir dir;
    QStringList sheets;
    std::vector<Area> moved; // the 30 areas cut again, with their sheet
    std::vector<QString> movedSheet;
    std::vector<QVariantList> records; // each sheet's records as the user left them
    std::unique_ptr<QVMCBundle> bundle;
    QString magick;
};

// The static is built on the first call and reused afterwards. main's check calls this function,
// which puts the drawing and encoding of the sheets there instead of inside a measured run.
Job& job() {
    static Job j = [] {
        Job x;
        ::setenv("QV_LIBRARY_DIR", QV_BENCH_LIB_DIR, 1);
        QVariantMap settings = qvh::fixtures::scanSettingsDict(40, 2);
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            // toMap() returns a copy, so the changed block has to be inserted again under its key.
            QVariantMap b = settings.value(block).toMap();
            b.insert("Resolution", 3);
            b.insert("Scan Mode", 0);
            settings.insert(block, b);
        }
        qv::plist::writePlist(x.dir.path() + "/ScanSettings.plist", settings, qv::plist::Format::Xml);
        QStringList plists;
        int n = 0;
        for (int s = 0; s < kSheets; ++s) {
            QImage image(2480, 3508, QImage::Format_RGB888);
            image.fill(QColor(45, 45, 50));
            QPainter painter(&image);
            QVariantList records;
            const QString sheet = x.dir.path() + QString("/sheet%1.jpg").arg(s);
            // n counts across sheets and is not reset. As odd numbers are the moved areas, sheets
            // hold one and two of them in turn: 0, 1, 2 gives one, 3, 4, 5 gives two. Over 20
            // sheets that makes 30.
            for (int i = 0; i < kPerSheet; ++i, ++n) {
                Area a;
                // The centres are (700, 700), (1700, 1750) and (700, 2800), far enough apart and
                // from the edges for turned areas of 600 x 380 to neither touch nor leave the
                // sheet.
                a.centre = QPointF(700 + (i % 2) * 1000, 700 + i * 1050);
                // Every other area was moved or turned by the user: it has no cut file yet.
                const bool moved = n % 2 == 1;
                // Odd n gives angles between 3 and 7 degrees, for example 4 for n = 1 and 3 for n
                // = 5. The kept areas stay at 0, which the plain copy further down relies on.
                a.angle = moved ? 3.0 + (n % 5) : 0;
                QTransform t;
                // Qt applies the rotation to a point first and the translation second, so the
                // rectangle around the origin turns about its own centre. Painting and corners use
                // the same transform and therefore agree.
                t.translate(a.centre.x(), a.centre.y());
                t.rotate(a.angle);
                const QRectF r(-a.size.width() / 2, -a.size.height() / 2, a.size.width(), a.size.height());
                painter.setTransform(t);
                painter.fillRect(r, QColor(240, 238, 230));
                a.corners = {t.map(r.topLeft()), t.map(r.topRight()), t.map(r.bottomRight()),
                             t.map(r.bottomLeft())};
                QVariantMap record{{"Original Image Path", sheet}, {"Rect", rectOf(a)}};
                if (moved) {
                    record.insert("Crop Info Status", 3);
                    x.moved.push_back(a);
                    x.movedSheet.push_back(sheet);
                } else {
                    const QString cut = x.dir.path() + QString("/kept%1.jpg").arg(n);
                    // With no turn, moving r to the centre gives the area's place on the sheet:
                    // the first area is 600 x 380 at (400, 510).
                    image.copy(r.translated(a.centre).toRect()).save(cut, "JPG", kQuality);
                    record.insert("Crop Image Path", cut);
                }
                records << record;
            }
            painter.end();
            image.save(sheet, "JPG", 92);
            x.sheets << sheet;
            x.records.push_back(records);
            plists << x.dir.path() + QString("/CropInfo_%1.plist").arg(s + 1);
            qv::plist::writePlist(plists.last(),
                                  QVariantMap{{"Scanned Settings", x.dir.path() + "/ScanSettings.plist"},
                                              {"Device Type", 40},
                                              {"Crop Mode", 1},
                                              {"Crop Image Info", records}},
                                  qv::plist::Format::Xml);
        }
        // ours() later picks the controller's handler by sheet number, so the plists are handed
        // over in the order of sheets and records.
        x.bundle = std::make_unique<QVMCBundle>();
        x.bundle->InitWithInfoFiles(plists);
        x.bundle->LoadNib();
        x.bundle->GetMainView(QSize(1000, 640));
        x.magick = imageMagickProgram();
        // imwrite does not create missing directories, so the one for the peers' files has to
        // exist beforehand.
        QDir().mkpath(x.dir.path() + "/peer");
        return x;
    }();
    return j;
}

// Ours: every sheet finished (the 30 changed areas cut, the plists written), from the state the user
// left; the cut files are removed afterwards so that each run cuts the same areas.
void ours() {
    Job& j = job();
    QVMCMainWindowController* c = j.bundle->controller();
    for (int s = 0; s < kSheets; ++s) {
        QVMCCropPlist* h = c->handlers()[size_t(s)];
        // Puts the starting records back before cutting; without this a second run would begin
        // with what the first one left in the handler.
        h->setPlistConfig(j.records[size_t(s)], "Crop Image Info");
        c->doImageCropByPlist(h);
        h->savePlist();
        for (const QVariant& v : h->getCropInfo()) {
            const QString cut = v.toMap().value("Crop Image Path").toString();
            // The files named kept were written once by job() and belong to the starting records,
            // so they must survive. The deletions are part of the measured time.
            if (!cut.contains("/kept")) QFile::remove(cut);
        }
    }
}

void opencv() {
    Job& j = job();
    for (size_t i = 0; i < j.moved.size(); ++i) {
        const Area& a = j.moved[i];
        // The sheet is decoded anew for each area, even when two areas lie on the same one.
        const cv::Mat sheet = cv::imread(j.movedSheet[i].toStdString(), cv::IMREAD_COLOR);
        // OpenCV counts positive angles anticlockwise and Qt, with y pointing down, clockwise, so
        // the same number undoes the turn that was painted.
        cv::Mat turn =
            cv::getRotationMatrix2D(cv::Point2f(float(a.centre.x()), float(a.centre.y())), a.angle, 1.0);
        // The rotation leaves the centre in place, and this shift moves it to the middle of the
        // cut: for the centre (1700, 1750) the result is (300, 190) in an output of 600 x 380.
        // Only those output pixels are computed.
        turn.at<double>(0, 2) += a.size.width() / 2 - a.centre.x();
        turn.at<double>(1, 2) += a.size.height() / 2 - a.centre.y();
        cv::Mat upright;
        cv::warpAffine(sheet, upright, turn, cv::Size(int(a.size.width()), int(a.size.height())),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
        cv::imwrite((j.dir.path() + QString("/peer/%1.jpg").arg(i)).toStdString(), upright,
                    {cv::IMWRITE_JPEG_QUALITY, kQuality});
    }
}

void imagemagick() {
    Job& j = job();
    for (size_t i = 0; i < j.moved.size(); ++i) {
        const Area& a = j.moved[i];
        QProcess p;
        // SRT takes the centre, the scale and a clockwise angle, hence the minus sign that OpenCV
        // does not need. The area at (1700, 1750) turned by 4 degrees gives "1700,1750 1 -4" and
        // the crop 600x380+1400+1560; +repage then drops the offset the crop leaves behind.
        p.start(j.magick, {j.movedSheet[i], "-distort", "SRT",
                           QString("%1,%2 1 %3").arg(a.centre.x()).arg(a.centre.y()).arg(-a.angle), "-crop",
                           QString("%1x%2+%3+%4")
                               .arg(int(a.size.width()))
                               .arg(int(a.size.height()))
                               .arg(int(a.centre.x() - a.size.width() / 2))
                               .arg(int(a.centre.y() - a.size.height() / 2)),
                           "+repage", "-quality", QString::number(kQuality),
                           j.dir.path() + QString("/peer/m%1.jpg").arg(i)});
        p.waitForFinished(60000);
    }
}

// The paper view's frames while a corner of an area on a 600-dpi A4 sheet is dragged.
void redraw() {
    QImage sheet(4960, 7016, QImage::Format_RGB32);
    sheet.fill(QColor(45, 45, 50));
    QVMCPaperView view;
    view.setBackImage(sheet, "/sheet.jpg");
    // The view is not shown here, so its size and scale are set by explicit calls, all before the
    // area is added.
    view._contentSize = QSize(800, 600);
    view.resize(800, 600);
    view.updateScaleAndCropAreaByWindowResized();
    QVMCCropPlist plist({});
    view.set_plistHandler(&plist);
    // The points are x, y pairs running upper left, lower left, lower right, upper right, the
    // other way round from Area's corners. The area measures 1900 x 1200 sheet pixels.
    view.addMoveRectFromPoints({1000, 1000, 1000, 2200, 2900, 2200, 2900, 1000}, false, 0);
    view.resetCropAreaInPaperView(0);
    QImage frame(800, 600, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    // Taken by value before the drag, so each step is an offset from the original corner and not
    // from the last position; step 120 ends at 60 right and 36 up.
    const QPointF start = view.areas()[0].getBottomRightPoint();
    view.pressAt(start, 1);
    for (int i = 1; i <= 120; ++i) {
        QElapsedTimer t;
        t.start();
        view.dragTo(start + QPointF(i * 0.5, -i * 0.3));
        // Rendering into an image paints at once, without waiting for the event loop, so each
        // sample holds one drag step and one full frame.
        view.render(&frame);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    view.releaseAt(start);
    const qv::bench::Spread s = qv::bench::spreadOf(times);
    std::printf(
        "paper view redraw while a handle is dragged (600-dpi A4 sheet, 800 x 600 view): median %.3f ms, "
        "worst %.3f ms, n=%zu\n",
        s.median, s.high, s.count);
}

void BM_OursFinish(benchmark::State& state) {
    for (auto _ : state)
        ours();
}
void BM_OpenCVRecuts(benchmark::State& state) {
    for (auto _ : state)
        opencv();
}
// Wall-clock time is measured, since CPU time of the calling thread would miss work done
// elsewhere. ImageMagick has no function here, as it may not be installed.
BENCHMARK(BM_OursFinish)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCVRecuts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is built, so this must come first;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cv::setNumThreads(1);
    return qv::bench::runComparisons(
        argc, argv,
        [] {
            Job& j = job();
            std::printf("check: %zu of %d areas cut again on finishing\n", j.moved.size(),
                        kSheets * kPerSheet);
            return !j.magick.isEmpty();
        },
        [](bool magick) {
            qv::bench::comparePaired("finish 20 sheets", ours, "OpenCV", opencv, "ours / OpenCV (30 recuts)",
                                     5);
            if (magick)
                qv::bench::comparePaired("finish 20 sheets", ours, "ImageMagick", imagemagick,
                                         "ours / ImageMagick (30 recuts, process start included)", 3);
            else
                std::printf("ImageMagick: not installed; no comparison\n");
            redraw();
        });
}
