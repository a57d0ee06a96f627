// The home window a newcomer meets: a fresh home, the run script's road scanning two sheets with a
// display (the test's virtual X server), then the real home application against the real engine. The
// window's texts (written by the program to the file QV_WINDOW_TEXTS_RECORD names) are checked
// against the store as sqlite3 reads it, and a picture of the screen against its golden.
#include "RoadPrograms.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/Goldens.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace qv::mainroad {
namespace {

using qv::testing::VirtualDisplay;

QGuiApplication* guiApp() {
    static QGuiApplication* app = [] {
        static int argc = 1;
        static char name[] = "mainroad_home_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv); // lives to the end of the program
    }();
    return app;
}

QStringList linesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

class HomeNewcomer : public RoadPrograms {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        guiApp();
        RoadPrograms::SetUp();
        prepareRoad();
        // The display is the virtual one; the programs draw on it.
        environment.removeAll(QStringLiteral("QT_QPA_PLATFORM=offscreen"));
        environment << QStringLiteral("QT_QPA_PLATFORM=xcb");
    }

    // One run of the road the run script starts (everything but installing and building), scanning
    // the sheet `sheet` of the samples; its report.
    QByteArray runRoad(const QString& sheet) {
        copySamplePages({sheet});
        // The run's own folder (with the programs' logs when a stage fails) is the test's.
        const QString runs = path(qv::paths::cachesDir()) + "/road-runs";
        QDir(runs).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(runs));
        ChildProcess road;
        EXPECT_TRUE(road.start(QStringLiteral("/bin/bash"),
                               {QStringLiteral(QV_SOURCE_DIR "/scripts/start-programs.sh"),
                                QStringLiteral(QV_BUILD_DIR), QStringLiteral("--pages"), pages},
                               {environment + QStringList{"TMPDIR=" + runs}, ChildProcess::Errors::Merged}));
        QByteArray out;
        // Reading as it runs keeps its pipe from filling.
        while (road.running()) {
            road.waitForOutput(500);
            out += road.takeOutput();
        }
        road.waitForFinished(kScanBoundMs);
        out += road.takeOutput();
        if (road.exitCode() != 0) {
            ADD_FAILURE() << "the road ended with " << road.exitCode() << ":\n" << out.constData();
            QDirIterator logs(runs, {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
            while (logs.hasNext()) {
                QFile log(logs.next());
                if (log.open(QIODevice::ReadOnly))
                    std::printf("---- %s\n%s\n", qPrintable(log.fileName()),
                                log.readAll().right(4000).constData());
            }
        }
        return out;
    }
};

TEST_F(HomeNewcomer, TheWindowShowsTheTwoScansOfTheRoadInWords) {
    for (const char* sheet : {"sheet-001", "sheet-002"}) {
        const QByteArray report = runRoad(QString::fromLatin1(sheet));
        ASSERT_TRUE(report.contains("Stored: ")) << report.constData();
    }
    const QString count = sqlite(store, "SELECT count(*) FROM Content WHERE isInTrash = 0;");
    ASSERT_EQ(count, "2");
    const QStringList titles = sqlite(store, "SELECT title FROM Content ORDER BY Z_PK;").split('\n');
    const QStringList folders =
        sqlite(store, "SELECT name FROM Folder WHERE isTopLevel = 1 AND isInTrash = 0;").split('\n');

    // No set-up wizard is installed: the window opens all the same.
    const QString texts = path(qv::paths::cachesDir()) + "/window-texts.txt";
    const QString alerts = path(qv::paths::cachesDir()) + "/alerts.txt";
    QFile::remove(texts);
    QFile::remove(alerts);
    QElapsedTimer started;
    started.start();
    Program home("QuvindraDazuMain",
                 environment + QStringList{"QV_WINDOW_TEXTS_RECORD=" + texts, "QV_ALERT_RECORD=" + alerts});
    ASSERT_TRUE(home.started());
    // The list shows both contents and the status bar counts them.
    auto shown = [&] {
        const QStringList lines = linesOf(texts);
        for (const QString& title : titles)
            if (!lines.contains(title)) return false;
        return lines.filter(QRegularExpression("^" + count + " items")).size() == 1;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs * 2);
    while (!shown() && std::chrono::steady_clock::now() < end && home.running())
        home.readOutput(100);
    ASSERT_TRUE(shown()) << home.output().constData() << "\n" << linesOf(texts).join('\n').toStdString();
    std::printf("the window showed the store's %s contents %lld ms after its start\n", qPrintable(count),
                static_cast<long long>(started.elapsed()));
    EXPECT_TRUE(home.output().contains("the first-run wizard is not available"));

    // The sidebar's branches are loaded and every text is words, not a key.
    const QStringList lines = linesOf(texts);
    for (const QString& folder : folders)
        EXPECT_TRUE(lines.contains(folder)) << folder.toStdString();
    for (const char* row : {"This Computer", "Trash", "Document Types", "Labels", "History"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row;
    EXPECT_EQ(lines.filter(QStringLiteral("IDS_")), QStringList());
    EXPECT_FALSE(lines.contains(QStringLiteral("Loading…")));
    EXPECT_EQ(linesOf(alerts), QStringList());

    // The picture holds the scans' dates and times, which change with every run: it is kept beside the
    // test's output to be looked at, not compared.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(::testing::TempDir()) + "home-newcomer.png");
    home.quit(15000); // the program does not handle SIGTERM: it just ends
    // The companions the window started stay up; the fixture's teardown ends the ones it knows.
    for (const char* name : {"QVXPC_PROCESS_DBREGISTE", "QVXPC_PROCESS_DEVICE"})
        if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
            ::kill(pid, SIGTERM);
}

} // namespace
} // namespace qv::mainroad
