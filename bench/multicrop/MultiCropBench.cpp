// Cutting 20 areas turned 0 to 10 degrees out of a 300-dpi A4 sheet, each cut read from the sheet's
// JPEG file and written as a JPEG file of quality 67 (our compression setting 389), on one thread:
//   ours         the multi-crop editor's crop process (read, framework cut upright, JPEG file)
//   OpenCV       imread, warpAffine of the area's upright region only, imwrite
//   ImageMagick  its command line (-distort SRT, -crop), one process per area, when installed
// Printed: the table of the benchmark functions, then the paired comparisons with their ratios.

#include "QVImageCropProcess.h"
#include "QVMCCropPlist.h"

#include "ScanSettingsFixture.h"
#include "qv/bench/RunTimes.h"
#include "qv/plist/QtPlist.h"

#include "ImageMagick.h"

#include <QCoreApplication>
#include <QDir>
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
#include <memory>
#include <string>
#include <vector>

using namespace qv::multicrop;

namespace {

// Handed to the two peers only. Our own cuts go through the crop process, which is set up from the
// plist and not from this constant.
constexpr int kQuality = 67;
constexpr int kAreas = 20;

// One area in sheet pixels. Size is that of the upright rectangle and corners are its corners
// after the turn; the peers use centre, angle and size, ours uses the corners.
struct Area {
    QPointF centre;
    double angle;
    QSizeF size;
    std::array<QPointF, 4> corners; // upper left, upper right, lower right, lower left
};

// Shared by every contender. The directory is declared first and so destroyed last, after the
// process and the plist, and its files go with it. The process is declared after the plist it is
// constructed from and is destroyed before it.
struct Fixture {
    QTemporaryDir dir;
    QString sheet;
    std::vector<Area> areas;
    std::unique_ptr<QVMCCropPlist> plist;
    std::unique_ptr<QVImageCropProcess> process;
    QString magickProgram;
    int outputs = 0;
};

// Built once on the first call and then reused. main's check calls it, so drawing the sheet and
// starting the crop process happen there and not within a measured run.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture x;
        QImage image(2480, 3508, QImage::Format_RGB888);
        image.fill(QColor(45, 45, 50));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < kAreas; ++i) {
            Area a;
            // A grid of four columns and five rows, from (330, 360) to (2160, 3120). Half the
            // diagonal of a 450 x 300 area is about 270, so with steps of 610 and 690 the areas
            // neither overlap nor leave the sheet at whatever angle.
            a.centre = QPointF(330 + (i % 4) * 610, 360 + (i / 4) * 690);
            // The factor 10.0 makes this a floating-point division. The angles rise evenly from 0
            // for the first area through about 0.53 for the second to exactly 10 for the last.
            a.angle = 10.0 * i / (kAreas - 1);
            a.size = QSizeF(450, 300);
            QTransform t;
            // Qt turns the point first and moves it second, so the rectangle drawn around the
            // origin rotates about its own centre. The corners are mapped through the same
            // transform and match the painted edges.
            t.translate(a.centre.x(), a.centre.y());
            t.rotate(a.angle);
            painter.setTransform(t);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(240, 238, 230));
            const QRectF r(-a.size.width() / 2, -a.size.height() / 2, a.size.width(), a.size.height());
            painter.drawRect(r);
            painter.setBrush(QColor(30, 30, 90));
            // Four dark bars lie at 50, 110, 170 and 230 below the top edge; the last ends at 250
            // of 300, inside the area. They turn with it.
            for (int line = 0; line < 4; ++line)
                painter.drawRect(QRectF(r.left() + 40, r.top() + 50 + line * 60, 300, 20));
            a.corners = {t.map(r.topLeft()), t.map(r.topRight()), t.map(r.bottomRight()),
                         t.map(r.bottomLeft())};
            x.areas.push_back(a);
        }
        // Drawing is finished before the image is encoded, as both peers and ours read the sheet
        // back from this file.
        painter.end();
        x.sheet = x.dir.path() + "/sheet.jpg";
        image.save(x.sheet, "JPG", 92);
        ::setenv("QV_LIBRARY_DIR", QV_BENCH_LIB_DIR, 1);
        QVariantMap settings = qvh::fixtures::scanSettingsDict(40, 2);
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            // This is a copy of the block, so the new resolution counts only once the block is
            // inserted again.
            QVariantMap b = settings.value(block).toMap();
            b.insert("Resolution", 3);
            settings.insert(block, b);
        }
        qv::plist::writePlist(x.dir.path() + "/ScanSettings.plist", settings, qv::plist::Format::Xml);
        // The single record names the sheet but no rectangle, because ours() passes each area's
        // corners directly to createSheetImage.
        qv::plist::writePlist(
            x.dir.path() + "/CropInfo_1.plist",
            QVariantMap{{"Scanned Settings", x.dir.path() + "/ScanSettings.plist"},
                        {"Device Type", 40},
                        {"Crop Mode", 1},
                        {"Crop Image Info", QVariantList{QVariantMap{{"Original Image Path", x.sheet}}}}},
            qv::plist::Format::Xml);
        // The plist is read before the process is constructed from it.
        x.plist = std::make_unique<QVMCCropPlist>(x.dir.path() + "/CropInfo_1.plist");
        x.plist->readPlist();
        x.process = std::make_unique<QVImageCropProcess>();
        if (x.process->construct(*x.plist) != 0) std::fprintf(stderr, "the framework did not start\n");
        x.magickProgram = imageMagickProgram();
        // Needed by opencv(), because imwrite fails when the directory is missing.
        QDir().mkpath(x.dir.path() + "/peer");
        return x;
    }();
    return f;
}

void ours() {
    Fixture& f = fixture();
    for (const Area& a : f.areas) {
        SheetImage record;
        // The corners go in as upper left, upper right, lower left, lower right, hence the indices
        // 0, 1, 3, 2. Area stores them clockwise, so passing them in array order would swap the
        // two lower ones and cross the outline.
        createSheetImage(f.sheet, {}, {}, {}, 40, 1, a.corners[0].x(), a.corners[0].y(), a.corners[1].x(),
                         a.corners[1].y(), a.corners[3].x(), a.corners[3].y(), a.corners[2].x(),
                         a.corners[2].y(), &record);
        // The record names the written cut. Deleting it keeps files from piling up over the runs,
        // and this deletion is part of our measured time.
        if (f.process->DoImageCropProcessSingle(&record) == 0) QFile::remove(record.cropImage);
    }
}

void opencv() {
    Fixture& f = fixture();
    int n = 0;
    for (const Area& a : f.areas) {
        const cv::Mat sheet = cv::imread(f.sheet.toStdString(), cv::IMREAD_COLOR);
        // The turn about the area's centre and the shift that puts that centre in the middle of the
        // cut: only the area's pixels are computed.
        cv::Mat turn =
            cv::getRotationMatrix2D(cv::Point2f(float(a.centre.x()), float(a.centre.y())), a.angle, 1.0);
        // The third column holds the shift. For the last area the centre (2160, 3120), which the
        // rotation leaves where it is, lands at (225, 150), the middle of a 450 x 300 cut.
        turn.at<double>(0, 2) += a.size.width() / 2 - a.centre.x();
        turn.at<double>(1, 2) += a.size.height() / 2 - a.centre.y();
        cv::Mat upright;
        cv::warpAffine(sheet, upright, turn, cv::Size(int(a.size.width()), int(a.size.height())),
                       cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255, 255, 255));
        cv::imwrite((f.dir.path() + QString("/peer/%1.jpg").arg(++n)).toStdString(), upright,
                    {cv::IMWRITE_JPEG_QUALITY, kQuality});
    }
}

void imagemagick() {
    Fixture& f = fixture();
    int n = 0;
    for (const Area& a : f.areas) {
        QProcess p;
        // SRT turns clockwise for positive angles, hence the negated one. The whole sheet is
        // turned about the area's centre and then cropped: for the last area "2160,3120 1 -10" and
        // 450x300+1935+2970. The centre does not move, so the crop's origin is simply the centre
        // minus half the size.
        p.start(f.magickProgram,
                {f.sheet, "-distort", "SRT",
                 QString("%1,%2 1 %3").arg(a.centre.x()).arg(a.centre.y()).arg(-a.angle), "-crop",
                 QString("%1x%2+%3+%4")
                     .arg(int(a.size.width()))
                     .arg(int(a.size.height()))
                     .arg(int(a.centre.x() - a.size.width() / 2))
                     .arg(int(a.centre.y() - a.size.height() / 2)),
                 "+repage", "-quality", QString::number(kQuality),
                 f.dir.path() + QString("/peer/m%1.jpg").arg(++n)});
        // Waiting here keeps the processes one after another, so no two of them share the time
        // measured.
        p.waitForFinished(60000);
    }
}

void BM_Ours(benchmark::State& state) {
    for (auto _ : state)
        ours();
}
void BM_OpenCV(benchmark::State& state) {
    for (auto _ : state)
        opencv();
}
// Real time is reported so that work outside the calling thread would count too. ImageMagick
// appears only in the paired comparison, which can be left out when the program is absent.
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // OpenCV on the one thread ours uses.
    cv::setNumThreads(1);
    return qv::bench::runComparisons(
        argc, argv,
        [] {
            Fixture& f = fixture();
            // The cuts agree in size before anything is timed.
            const Area& a = f.areas.back();
            // The last area has the largest turn, 10 degrees, so a cut that took in the turned
            // outline's bounding box would show up as larger than 450 x 300.
            SheetImage record;
            createSheetImage(f.sheet, {}, {}, {}, 40, 1, a.corners[0].x(), a.corners[0].y(), a.corners[1].x(),
                             a.corners[1].y(), a.corners[3].x(), a.corners[3].y(), a.corners[2].x(),
                             a.corners[2].y(), &record);
            const int err = f.process->DoImageCropProcessSingle(&record);
            // The constructor loads the whole file, so the cut can be removed below while the
            // image stays usable. If no file could be read the image is null and prints as 0 x 0;
            // the sizes are printed for the reader and do not stop the run.
            const QImage cut(record.cropImage);
            std::printf("check: ours %d, cut %d x %d for an area of %d x %d\n", err, cut.width(),
                        cut.height(), int(a.size.width()), int(a.size.height()));
            QFile::remove(record.cropImage);
            // Tells whether the ImageMagick comparison can take place; an empty program name means
            // neither of its names answered.
            return !f.magickProgram.isEmpty();
        },
        [](bool magick) {
            qv::bench::comparePaired("20 areas, 1 thread", ours, "OpenCV", opencv, "ours / OpenCV");
            if (magick)
                qv::bench::comparePaired("20 areas, 1 thread", ours, "ImageMagick", imagemagick,
                                         "ours / ImageMagick (process start included)", 5);
            else
                std::printf("ImageMagick: not installed; no comparison\n");
        });
}
