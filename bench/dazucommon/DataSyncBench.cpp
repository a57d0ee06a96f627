// The data-sync list's pictures.
//
// 1. Thumbnails of a list of 10,000 synced contents whose first 60 rows are visible: the time until
//    the visible rows show. Ours decodes on a worker thread at the row's size
//    (QImageReader::setScaledSize) into a cache keyed on content id and modification time, the GUI
//    thread only taking the results; the peer decodes each visible row's file whole on the GUI thread
//    and scales it. A second pass (the list scrolled back) is printed as well: ours hits its cache.
// 2. 200 syncing buttons animated for one second each repetition: the process's CPU time. Ours are the
//    product's buttons (a 0.1 s timer each, the twelve turned pictures made once); the peer is a 0.1 s
//    timer per button that scales and turns the picture at every tick.
//
// datasync_bench [repetitions]   (default 5)

#include "dazu/common/Routes/DataSyncButtons.h"

#include "qv/bench/Interleaved.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kContents = 10000;
constexpr int kVisible = 60;
constexpr int kFiles = 60; // distinct scan pictures, shared round the list
constexpr int kRowSide = 96;
constexpr int kButtons = 200;

double cpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QStringList makeFiles(const QString& dir) {
    QStringList paths;
    for (int i = 0; i < kFiles; ++i) {
        QImage page(1240, 1754, QImage::Format_RGB32); // A4 at 150 dpi
        page.fill(Qt::white);
        QPainter p(&page);
        p.setPen(QColor(40, 40, 40));
        for (int y = 80; y < page.height() - 80; y += 24)
            p.drawLine(100, y, 100 + (y * 37 + i * 91) % 1000, y);
        p.end();
        const QString path = QStringLiteral("%1/page-%2.jpg").arg(dir).arg(i);
        page.save(path, "JPEG", 85);
        paths << path;
    }
    return paths;
}

struct Row {
    QString contentId;
    QString path;
};

// Ours: the worker decodes at the row's size into a cache keyed on id and modification time.
class ScaledCache {
public:
    void show(const std::vector<Row>& rows) {
        std::atomic<int> done{0};
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        for (int i = 0; i < kVisible; ++i) {
            const Row& row = rows[i];
            const QString key = row.contentId + u'@' +
                                QString::number(QFileInfo(row.path).lastModified().toMSecsSinceEpoch());
            {
                QMutexLocker lock(&mutex_);
                if (cache_.contains(key)) {
                    ++done;
                    continue;
                }
            }
            pool.start([this, key, path = row.path, &done] {
                QImageReader reader(path);
                const QSize full = reader.size();
                reader.setScaledSize(full.scaled(kRowSide, kRowSide, Qt::KeepAspectRatio));
                const QImage image = reader.read();
                QMutexLocker lock(&mutex_);
                cache_.insert(key, image);
                ++done;
            });
        }
        pool.waitForDone();
        if (done != kVisible) std::abort();
    }
    void clear() { cache_.clear(); }

private:
    QMutex mutex_;
    QHash<QString, QImage> cache_;
};

void showOnGuiThread(const std::vector<Row>& rows) {
    for (int i = 0; i < kVisible; ++i) {
        const QImage image =
            QImage(rows[i].path).scaled(kRowSide, kRowSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (image.isNull()) std::abort();
    }
}

// The peer's button: scales and turns its picture at every tick.
class RescalingButton : public qv::dazu::QVColorImageButton {
public:
    explicit RescalingButton(QWidget* parent) : QVColorImageButton(parent) {
        picture_ = qv::dazu::dataSyncWaitImage(64, 0);
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            rotate_ = (rotate_ - 30) % 360;
            const QImage scaled = picture_.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QImage turned(scaled.size(), QImage::Format_ARGB32_Premultiplied);
            turned.fill(Qt::transparent);
            QPainter p(&turned);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.translate(8, 8);
            p.rotate(rotate_);
            p.translate(-8, -8);
            p.drawImage(0, 0, scaled);
            p.end();
            setIcon(turned);
            update();
        });
        timer_.start();
    }

private:
    QImage picture_;
    QTimer timer_;
    int rotate_ = 0;
};

// Runs the event loop for one second with 200 buttons of one kind shown; the CPU time it took.
template <class Make> double cpuPerSecond(Make make) {
    QWidget window;
    window.resize(20 * 24, 10 * 24);
    for (int i = 0; i < kButtons; ++i) {
        QWidget* b = make(&window);
        b->setGeometry((i % 20) * 24, (i / 20) * 24, 24, 24);
    }
    window.show();
    QApplication::processEvents();
    const double t0 = cpuMillis();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop; // sleeps between the ticks
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuMillis() - t0) * 1000.0 / double(wall.elapsed());
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    const QStringList files = makeFiles(dir.path());
    std::vector<Row> rows;
    rows.reserve(kContents);
    for (int i = 0; i < kContents; ++i)
        rows.push_back({QStringLiteral("C-%1").arg(i), files[i % kFiles]});

    ScaledCache cache;
    qv::bench::compareInterleaved(
        "10,000 listed, 60 visible rows shown (cold)", reps,
        [&] {
            cache.clear();
            cache.show(rows);
        },
        [&] { showOnGuiThread(rows); }, "ours", "GUI-thread decode");
    cache.show(rows);
    qv::bench::compareInterleaved(
        "10,000 listed, 60 visible rows shown again", reps, [&] { cache.show(rows); },
        [&] { showOnGuiThread(rows); }, "ours", "GUI-thread decode");

    std::vector<double> ours, peer;
    for (int r = 0; r < reps; ++r) {
        auto runOurs = [&] {
            ours.push_back(cpuPerSecond([](QWidget* w) {
                auto* b = new qv::dazu::QVColorImageButtonForDataSync(w);
                b->setIconSize(16);
                b->setDataSyncStatus(1);
                return b;
            }));
        };
        auto runPeer = [&] {
            peer.push_back(cpuPerSecond([](QWidget* w) { return new RescalingButton(w); }));
        };
        if (r % 2) {
            runPeer();
            runOurs();
        } else {
            runOurs();
            runPeer();
        }
    }
    const auto [lo, hi] = std::minmax_element(peer.begin(), peer.end());
    const double a = qv::bench::medianOf(ours), b = qv::bench::medianOf(peer);
    std::printf("%-44s ours %8.2f ms/s   %-22s %8.2f ms/s [%.2f-%.2f]   ratio %.2f\n",
                "200 syncing buttons, CPU time per second", a, "rescale per tick", b, *lo, *hi, a / b);
    return 0;
}
