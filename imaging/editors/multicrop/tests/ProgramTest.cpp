// The image-check host with the real multi-crop bundle, started by a scripted scan daemon on this
// test's private bus, shown on a private X server and worked with real clicks and keys (xdotool);
// the current area is found on the screen by its red outline.

#include "../../../server/shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Runs the whole program from outside and checks it through what it leaves behind: pixels on the
// screen, lines in the event and alert files, and the rewritten crop lists. SetUp builds the
// sheets, lists, library folder and launch registry in a temporary folder; start() then has the
// daemon launch the host and stores the window id that the key and geometry helpers need. Each
// test measures the red frame first and derives from it where points of the sheet lie on the
// screen. Since the host works in its own process, effects are polled for with a time limit.
QString run(const QStringList& args) {
    QProcess p;
    p.start(args.first(), args.mid(1));
    // A tool that cannot start or takes over a minute gives an empty string, which callers see as
    // no window, no picture or no readable image.
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A missing file counts as empty, so a test can poll a file that the other process has yet to
// create.
QStringList lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Cards of 505 x 319 pixels on a dark 1240 x 1754 sheet, at these centres.
const QPointF kCentres[] = {{330, 300}, {870, 800}, {400, 1400}};

// Paints the first `count` cards, so sheets with fewer cards share the positions of the earlier
// ones. The first card covers x 77.5 to 582.5 and y 140.5 to 459.5.
void makeSheet(const QString& path, int count) {
    QImage image(1240, 1754, QImage::Format_RGB888);
    image.fill(QColor(45, 45, 50));
    QPainter p(&image);
    for (int i = 0; i < count; ++i)
        p.fillRect(QRectF(kCentres[i] - QPointF(252.5, 159.5), QSizeF(505, 319)), QColor(240, 238, 230));
    // Painting has to end before the image is saved.
    p.end();
    ASSERT_TRUE(image.save(path, "JPG", 92));
}

class ProgramTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the bus is there before any daemon process starts.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    }

    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok() ||
            QStandardPaths::findExecutable("xdotool").isEmpty() ||
            QStandardPaths::findExecutable("import").isEmpty())
            GTEST_SKIP() << "no X server, xdotool or import here";
        dir = QString::fromStdString(qv::testing::makeTempDir("mcprogram"));
        events = dir + "/events.txt";
        alerts = dir + "/alerts.txt";
        // The bundle and the framework's plug-ins in one library folder.
        QDir().mkpath(dir + "/lib");
        for (const QFileInfo& f : QDir(QV_STAND_INS_DIR).entryInfoList(QDir::Files))
            QFile::link(f.absoluteFilePath(), dir + "/lib/" + f.fileName());
        // The bundle is linked under a fixed name, whatever the built file is called.
        QFile::link(QV_BUNDLE_PATH, dir + "/lib/PieceCutter.so");
        // The process id in the name keeps test processes running side by side from sharing one
        // copy; later tests of the same process find it and skip the copying.
        peer =
            QString::fromStdString(qv::testing::testRoot()) + QString("/bin/qvdaemon-mc-%1").arg(::getpid());
        QDir().mkpath(QFileInfo(peer).path());
        if (!QFile::exists(peer)) {
            ASSERT_TRUE(QFile::copy(QV_DAEMON_PEER_PATH, peer));
        }
        QFile::setPermissions(peer, QFile::permissions(QV_DAEMON_PEER_PATH));
        // The registry names the same executable that start() runs.
        const QJsonObject registry{{"jp.co.quelt.QvhResident", QJsonObject{{"executable", peer}}}};
        QFile r(dir + "/registry.json");
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        r.write(QJsonDocument(registry).toJson());
        r.close();
        QVariantMap settings = qvh::fixtures::scanSettingsDict(40, 2);
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            // value() gives a copy of the block, so the changed block has to be inserted again
            // below.
            QVariantMap b = settings.value(block).toMap();
            b.insert("Resolution", 3);
            b.insert("Scan Mode", 0);
            settings.insert(block, b);
        }
        ASSERT_TRUE(qv::plist::writePlist(dir + "/ScanSettings.plist", settings, qv::plist::Format::Xml));
        // Sheet s + 1 gets 3 - s cards; the finish test counts the records by the same rule.
        const int counts[] = {3, 2, 1};
        for (int s = 0; s < 3; ++s) {
            const QString image = dir + QString("/sheet%1.jpg").arg(s + 1);
            makeSheet(image, counts[s]);
            QVariantList records;
            for (int i = 0; i < counts[s]; ++i) {
                const QPointF c = kCentres[i];
                // The same half sizes as in makeSheet, so each recorded area lies exactly on its
                // painted card.
                const double l = c.x() - 252.5, r = c.x() + 252.5, t = c.y() - 159.5, b = c.y() + 159.5;
                records << QVariantMap{{"Original Image Path", image},
                                       {"Rect", QVariantMap{{"left upperX", l},
                                                            {"left upperY", t},
                                                            {"right upperX", r},
                                                            {"right upperY", t},
                                                            {"right bottomX", r},
                                                            {"right bottomY", b},
                                                            {"left bottomX", l},
                                                            {"left bottomY", b}}}};
            }
            const QString path = dir + QString("/CropInfo_%1.plist").arg(s + 1);
            ASSERT_TRUE(qv::plist::writePlist(path,
                                              QVariantMap{{"Scanned Settings", dir + "/ScanSettings.plist"},
                                                          {"Device Type", 40},
                                                          {"Crop Mode", 1},
                                                          {"Crop Image Info", records}},
                                              qv::plist::Format::Xml));
            paths << path;
        }
    }

    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when no daemon was started. After the kill,
        // the wait lets the process end before the QProcess member is destroyed.
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished();
        }
    }

    // Returns only once the window is active and the red outline is painted, so a test can measure
    // and click at once. A failed assertion in here leaves only this function, which is why the
    // tests check the frame again themselves.
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QV_LIBRARY_DIR", dir + "/lib");
        env.insert("QV_ALERT_RECORD", alerts);
        env.insert("QV_ALERT_ANSWER", "0");
        env.insert("QV_LAUNCH_REGISTRY", dir + "/registry.json");
        daemon.setProcessEnvironment(env);
        // Everything after "--" is the host's command line: its program, the three crop lists in
        // sheet order and four numbers.
        daemon.start(peer, QStringList{"--record", events, "--reply", "1", "--", QV_IMGCONFIRM_PATH} + paths +
                               QStringList{"1", "1", "0", "1"});
        ASSERT_TRUE(daemon.waitForStarted(30000));
        // A started daemon does not mean a visible host window, so the window is searched for
        // until one turns up.
        ASSERT_TRUE(qv::testing::waitUntil(
            [&] {
                window = run({"xdotool", "search", "--onlyvisible", "--name", "Image Check"}).trimmed();
                return !window.isEmpty();
            },
            60000))
            << hostReport().toStdString();
        // The search prints one id per line and may match several windows; the first is used from
        // here on.
        window = window.split('\n').first();
        run({"xdotool", "windowactivate", "--sync", window});
        // The window can be visible before the editor has drawn its areas.
        ASSERT_TRUE(qv::testing::waitUntil([&] { return redFrame().isValid(); }, 30000));
    }

    // What a wait for the host gives when it fails: the daemon's end and output (read only here:
    // nothing reads them while the test waits), whether the host still runs and where it waits, and
    // the windows on the display.
    QString hostReport() {
        // The wait also lets QProcess collect pending output, so it comes before the reads below.
        const QString ended = daemon.waitForFinished(1000)
                                  ? QStringLiteral("ended (%1 %2)")
                                        .arg(daemon.exitStatus() == QProcess::NormalExit ? "code" : "signal")
                                        .arg(daemon.exitCode())
                                  : QStringLiteral("running");
        const QString out = QString::fromUtf8(daemon.readAllStandardOutput());
        // The host's process id is what follows the first space in the daemon's first output line:
        // "word 123" gives "123".
        const QString host = out.section(u'\n', 0, 0).section(u' ', 1);
        QString state = QStringLiteral("not started");
        if (!host.isEmpty()) {
            QFile status("/proc/" + host + "/status"), wchan("/proc/" + host + "/wchan");
            // The third line of the status file is the state, for example "State: S (sleeping)"
            // once the tab is simplified. A file that cannot be opened means the process is gone.
            state = status.open(QIODevice::ReadOnly)
                        ? QString::fromUtf8(status.readAll()).section(u'\n', 2, 2).simplified()
                        : QStringLiteral("ended");
            if (wchan.open(QIODevice::ReadOnly)) state += " in " + QString::fromUtf8(wchan.readAll());
        }
        QStringList windows;
        for (const QString& w : run({"xdotool", "search", "--name", "."}).split(u'\n', Qt::SkipEmptyParts))
            windows << run({"xdotool", "getwindowname", w}).trimmed();
        // The arguments are filled in by one call each for four or more strings at a time, so a
        // percent sign in captured output is not taken for a later placeholder.
        return QStringLiteral("daemon %1, out [%2], err [%3]; host %4: %5; windows [%6]")
            .arg(ended, out.trimmed(), QString::fromUtf8(daemon.readAllStandardError()).trimmed(), host,
                 state, windows.join(", "));
    }

    // Takes the root window, so pixel positions in the picture are the screen coordinates that the
    // mouse helpers use.
    QImage screen() const {
        const QString shot = dir + "/screen.png";
        run({"import", "-window", "root", shot});
        return QImage(shot).convertToFormat(QImage::Format_RGB32);
    }

    // The current area's outline on the screen: the red frame's left, right and bottom, and the
    // top as the highest long red row.
    QRect redFrame() const {
        const QImage s = screen();
        int left = s.width(), right = -1, bottom = -1;
        // Counts the red pixels of each row; they need not be adjacent.
        std::vector<int> runs(size_t(s.height()), 0);
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const QRgb p = s.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
                    left = std::min(left, x), right = std::max(right, x), bottom = std::max(bottom, y);
                    ++runs[size_t(y)];
                }
            }
        // No red at all, or no picture, gives an invalid rectangle, which the waits treat as not
        // there yet.
        if (right < 0) return {};
        int top = -1;
        // With red from column 100 to 500, a row needs more than 200 red pixels to be the top.
        // Rows that hold only the side edges or a small red part above the outline fall short.
        for (int y = 0; y < s.height() && top < 0; ++y)
            if (runs[size_t(y)] > (right - left) / 2) top = y;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    void key(const char* keys) { run({"xdotool", "key", "--window", window, keys}); }
    void drag(QPoint from, QPoint to) {
        run({"xdotool", "mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
        run({"xdotool", "mousedown", "1"});
        for (int i = 1; i <= 5; ++i) {
            // Multiplying before dividing makes the fifth step land exactly on `to`. A drag by
            // (12, 8) passes (2, 2), (5, 3), (7, 5) and (10, 6), so the editor sees movement while
            // the button is down.
            const QPoint p = from + (to - from) * i / 5;
            run({"xdotool", "mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        }
        run({"xdotool", "mouseup", "1"});
    }
    void click(QPoint p) {
        run({"xdotool", "mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        run({"xdotool", "click", "1"});
    }
    // Parses the tool's NAME=value lines; the result is in screen coordinates, like those of
    // click().
    QRect windowGeometry() const {
        const QString out = run({"xdotool", "getwindowgeometry", "--shell", window});
        QVariantMap v;
        for (const QString& line : out.split('\n'))
            v.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
        return QRect(v.value("X").toInt(), v.value("Y").toInt(), v.value("WIDTH").toInt(),
                     v.value("HEIGHT").toInt());
    }

    QString dir, events, alerts, peer, window;
    QStringList paths;
    QProcess daemon;
};

TEST_F(ProgramTest, MoveDeleteUndoAndFinishWithRealClicks) {
    start();
    const QRect first = redFrame();
    ASSERT_TRUE(first.isValid()) << "no selected area on the screen";
    // Screen pixels per sheet pixel: the first card is 505 wide on the sheet, so a frame of 253
    // pixels gives about 0.5.
    const double scale = first.width() / 505.0;
    const QPointF origin = QPointF(first.center()) - kCentres[0] * scale; // the sheet's corner on the screen
    // Move the first area a little, then commit by a click on empty paper.
    drag(first.center(), first.center() + QPoint(12, 8));
    // Ten of the twelve dragged pixels are enough, which leaves room for rounding to the screen.
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return redFrame().center().x() >= first.center().x() + 10; }, 10000));
    // This point is right of the second card, which ends at x 1122.5, and below the third, which
    // ends at y 1559.5, so it hits no area. `origin` was measured before the move and still holds,
    // as the sheet itself did not move.
    click((origin + QPointF(1150, 1700) * scale).toPoint());
    // Select the second area by a click, delete it (the confirmation is answered yes), undo it.
    const QPoint second = (origin + kCentres[1] * scale).toPoint();
    // Takes a new screenshot on each call and allows a few pixels of rounding between the
    // outline's centre and the computed one.
    auto currentIsSecond = [&] { return (redFrame().center() - second).manhattanLength() < 6; };
    click(second);
    ASSERT_TRUE(qv::testing::waitUntil(currentIsSecond, 10000));
    key("Delete");
    // The alert record shows that the key arrived and the question was asked; the frame is looked
    // at only after that.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return lines(alerts).filter("DELETE_INFORMATION").size() == 1; },
                                       10000));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !currentIsSecond(); }, 10000));
    key("ctrl+z");
    ASSERT_TRUE(qv::testing::waitUntil(currentIsSecond, 10000));
    // Finish: the button at the right end of the controls under the paper.
    const QRect g = windowGeometry();
    // For a window of 1000 x 700 at the screen's corner this is the point (730, 682).
    click(QPoint(g.x() + g.width() - 240 - 30, g.y() + g.height() - 18));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !lines(events).isEmpty(); }, 60000))
        << hostReport().toStdString();
    EXPECT_EQ(lines(events), QStringList{"Modified=1 RtnCode=0"});
    for (int s = 0; s < 3; ++s) {
        // Searches the whole list as text, so the key is found at whatever depth it might stand.
        const QString xml = run({"plistutil", "-i", paths.at(s), "-f", "xml"});
        EXPECT_FALSE(xml.contains("Crop Info Status")) << s;
        const QVariantList records =
            qv::plist::readPlist(paths.at(s)).toMap().value("Crop Image Info").toList();
        // The deletion was undone, so each list must still hold its 3, 2 or 1 records.
        EXPECT_EQ(records.size(), 3 - s) << s;
        // identify prints nothing to its output for a missing or unreadable picture, so a
        // non-empty answer shows that the crop was written.
        for (const QVariant& v : records)
            EXPECT_FALSE(run({"identify", v.toMap().value("Crop Image Path").toString()}).isEmpty());
    }
    EXPECT_TRUE(daemon.waitForFinished(30000));
}

TEST_F(ProgramTest, AreaDrawnAroundACardSnapsToIt) {
    start();
    const QRect first = redFrame();
    ASSERT_TRUE(first.isValid()) << "no selected area on the screen";
    const double scale = first.width() / 505.0;
    const QPointF origin = QPointF(first.center()) - kCentres[0] * scale;
    auto onScreen = [&](QPointF p) { return (origin + p * scale).toPoint(); };
    // The second card's area is deleted (confirmed), then a new one drawn loosely around the card.
    const QPoint second = onScreen(kCentres[1]);
    auto currentIsSecond = [&] { return (redFrame().center() - second).manhattanLength() < 6; };
    click(second);
    ASSERT_TRUE(qv::testing::waitUntil(currentIsSecond, 10000));
    key("Delete");
    ASSERT_TRUE(qv::testing::waitUntil([&] { return lines(alerts).filter("DELETE_INFORMATION").size() == 1; },
                                       10000));
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !currentIsSecond(); }, 10000));
    const QRectF card(kCentres[1] - QPointF(252.5, 159.5), QSizeF(505, 319));
    // The margins differ on each side (30, 24, 26 and 32 sheet pixels), so neither the area as
    // drawn nor one shrunk evenly would match the card.
    drag(onScreen(card.topLeft() + QPointF(-30, -24)), onScreen(card.bottomRight() + QPointF(26, 32)));
    const QRect snapped(onScreen(card.topLeft()), onScreen(card.bottomRight()));
    // Kept outside the lambda so that the failure message can print the last frame measured.
    QRect frame;
    auto onTheCard = [&] {
        frame = redFrame();
        return std::abs(frame.left() - snapped.left()) <= 3 && std::abs(frame.top() - snapped.top()) <= 3 &&
               std::abs(frame.right() - snapped.right()) <= 3 &&
               std::abs(frame.bottom() - snapped.bottom()) <= 3;
    };
    ASSERT_TRUE(qv::testing::waitUntil(onTheCard, 20000))
        << "frame " << frame.left() << "," << frame.top() << " " << frame.right() << "," << frame.bottom()
        << " card " << snapped.left() << "," << snapped.top() << " " << snapped.right() << ","
        << snapped.bottom();
    // The area takes its place as the snap starts; the cover view eats clicks until the snap ends, and
    // from the finish on, so the finish button is clicked until the job reports its end.
    const QRect g = windowGeometry();
    const QPoint finish(g.x() + g.width() - 240 - 30, g.y() + g.height() - 18);
    ASSERT_TRUE(qv::testing::waitUntil(
        [&] {
            click(finish);
            // Each click gets five seconds to bring the end event; once the line is there the
            // outer wait stops and no further click follows.
            return qv::testing::waitUntil([&] { return !lines(events).isEmpty(); }, 5000);
        },
        120000))
        << hostReport().toStdString();
    EXPECT_TRUE(daemon.waitForFinished(30000));
    EXPECT_EQ(lines(events), QStringList{"Modified=1 RtnCode=0"});
    // The added record is cut at the card.
    const QVariantList records = qv::plist::readPlist(paths.at(0)).toMap().value("Crop Image Info").toList();
    // Three records, less the deleted one, plus the one drawn, which is appended last.
    ASSERT_EQ(records.size(), 3);
    const QVariantMap added = records.last().toMap();
    const QVariantMap rect = added.value("Rect").toMap();
    // These are sheet pixels again, unlike the screen pixels compared above, hence the separate
    // tolerance.
    EXPECT_NEAR(rect.value("left upperX").toDouble(), card.left(), 6);
    EXPECT_NEAR(rect.value("left upperY").toDouble(), card.top(), 6);
    EXPECT_NEAR(rect.value("right bottomX").toDouble(), card.right(), 6);
    EXPECT_NEAR(rect.value("right bottomY").toDouble(), card.bottom(), 6);
    const QStringList size =
        run({"identify", "-format", "%w %h", added.value("Crop Image Path").toString()}).split(' ');
    // Checked before the two numbers are read by index, since a failed identify gives fewer parts.
    ASSERT_EQ(size.size(), 2);
    EXPECT_NEAR(size[0].toInt(), 505, 8);
    EXPECT_NEAR(size[1].toInt(), 319, 8);
}

TEST_F(ProgramTest, ClosingRestoresTheListsFromTheirBackups) {
    QFile f(paths.at(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read before the host starts, as the host may rewrite the list while it works.
    const QByteArray before = f.readAll();
    f.close();
    start();
    const QRect first = redFrame();
    ASSERT_TRUE(first.isValid());
    // Move an area, then close through the host's sheet (answered "Close").
    drag(first.center(), first.center() + QPoint(20, 20));
    ASSERT_TRUE(
        qv::testing::waitUntil([&] { return redFrame().center().x() >= first.center().x() + 15; }, 10000));
    key("ctrl+w");
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !lines(events).isEmpty(); }, 30000));
    // Closing reports 2 where finishing reports 1.
    EXPECT_EQ(lines(events), QStringList{"Modified=2 RtnCode=0"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The list must match byte for byte, and the backup must be gone once it has been restored.
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(paths.at(0) + ".bak"));
}

} // namespace
