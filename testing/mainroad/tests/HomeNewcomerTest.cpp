// The home window a newcomer meets: a fresh home, the run script's road scanning two sheets with a
// display (the test's virtual X server), then the real home application, whose first start hands the
// set-up to the wizard, worked through its USB road against the road's no-device daemon, and the home
// window that the wizard's End opens, against the real engine. The wizard's model list, connected and
// completion pages are compared with their goldens. The window's texts (written by the
// program to the file QV_WINDOW_TEXTS_RECORD names) are checked against the store as sqlite3 reads it, also
// after the user's clicks on the sidebar's rows, and a picture of the screen, with the contents' dates fixed,
// against its golden.
#include "RoadPrograms.h"

#include "QVDBManager/Entities.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"

#include <QtGui/qguiapplication_platform.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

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

// The store written with sqlite3 (the programs that use it are not running); false when it failed.
bool sqliteWrite(const QString& store, const QString& statements) {
    return runTool("sqlite3", {store, statements}).has_value();
}

// A program's main window on the virtual display, clicked as the pointer does it: the button's
// press and release at a point of the window.
class WindowOfProgram {
public:
    explicit WindowOfProgram(pid_t pid) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection_ = x11 ? x11->connection() : nullptr;
        if (!connection_) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        int largest = 0;
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> owner(
                xcb_get_property_reply(
                    connection_,
                    xcb_get_property(connection_, false, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                    nullptr),
                &std::free);
            if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
                *static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) != uint32_t(pid))
                continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection_,
                                                xcb_get_window_attributes(connection_, children[i]), nullptr),
                &std::free);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr),
                &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry) continue;
            if (geometry->width * geometry->height > largest) {
                largest = geometry->width * geometry->height;
                window_ = children[i];
            }
        }
    }
    bool found() const { return window_ != XCB_NONE; }
    xcb_window_t id() const { return window_; }
    void click(QPoint at) {
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> onScreen(
            xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, window_, root_, at.x(), at.y()), nullptr),
            &std::free);
        if (!onScreen) return;
        for (const bool press : {true, false}) {
            xcb_button_press_event_t e{};
            e.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
            e.detail = 1;
            e.time = XCB_CURRENT_TIME;
            e.root = root_;
            e.event = window_;
            e.child = XCB_NONE;
            e.root_x = onScreen->dst_x;
            e.root_y = onScreen->dst_y;
            e.event_x = int16_t(at.x());
            e.event_y = int16_t(at.y());
            e.state = press ? 0 : XCB_BUTTON_MASK_1;
            e.same_screen = 1;
            xcb_send_event(connection_, false, window_, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&e));
        }
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection_, xcb_intern_atom(connection_, true, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
};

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

// The set-up wizard's process while it is registered on the bus, else 0.
pid_t runningWizard() {
    const pid_t pid = QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DAZU_WIZARD"));
    if (pid <= 0 || ::kill(pid, 0) != 0) return 0;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QVDazuWizard" ? pid : 0;
}

// Ends the program registered on the bus as `name`, which one of the test's programs started.
void endRegistered(const char* name) {
    if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0) {
        ::kill(pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs);
        while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        ASSERT_NE(::kill(pid, 0), 0) << name << " did not end";
    }
}

// Ends the registration engine and the scan daemon that the home application started.
void endEngineAndDaemon() {
    for (const char* name : {"QVXPC_PROCESS_DBREGISTE", "QVXPC_PROCESS_DEVICE"})
        endRegistered(name);
}

TEST_F(HomeNewcomer, TheWindowShowsTheTwoScansOfTheRoadInWords) {
    // A fresh home: each run scans first, then its home application hands the first start to the
    // set-up wizard, which the run ends with its programs.
    for (const char* sheet : {"sheet-001", "sheet-002"}) {
        const QByteArray report = runRoad(QString::fromLatin1(sheet));
        ASSERT_TRUE(report.contains("Stored: ")) << report.constData();
        EXPECT_TRUE(report.contains("the set-up wizard is open")) << report.constData();
        EXPECT_EQ(runningWizard(), 0);
    }
    const QString count = sqlite(store, "SELECT count(*) FROM Content WHERE isInTrash = 0;");
    ASSERT_EQ(count, "2");
    const QStringList titles = sqlite(store, "SELECT title FROM Content ORDER BY Z_PK;").split('\n');
    const QStringList pages = sqlite(store, "SELECT totalPages FROM Content ORDER BY Z_PK;").split('\n');
    const QStringList folders =
        sqlite(store, "SELECT name FROM Folder WHERE isTopLevel = 1 AND isInTrash = 0;").split('\n');

    const QString texts = path(qv::paths::cachesDir()) + "/window-texts.txt";
    const QString alerts = path(qv::paths::cachesDir()) + "/alerts.txt";
    QFile::remove(texts);
    QFile::remove(alerts);
    const QStringList recorded = {"QV_WINDOW_TEXTS_RECORD=" + texts, "QV_ALERT_RECORD=" + alerts};
    startAccessibility();
    if (HasFatalFailure() || IsSkipped()) return;
    // The daemon that the first start starts is the road's, in its no-device mode, whose stand-in
    // scanner the wizard connects.
    ASSERT_TRUE(qv::plist::writePlist(
        testMode + "/QueltQvTestMode.plist",
        QVariantMap{{"NoDeviceMode", 1}, {"RawFolderPath", pages}, {"SerialNo", "NODEV000001"}},
        qv::plist::Format::Xml));
    // The home application's first start starts the set-up wizard and quits.
    auto home = std::make_unique<Program>("QuvindraDazuMain", environment + recorded);
    ASSERT_TRUE(home->started());
    pid_t wizard = 0;
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs));
         (home->running() || !wizard) && std::chrono::steady_clock::now() < end;) {
        home->readOutput(100);
        wizard = runningWizard();
    }
    ASSERT_NE(wizard, 0) << "the set-up wizard did not join the bus:\n" << home->output().constData();
    ASSERT_FALSE(home->running()) << "the home application did not quit for the set-up wizard";
    // The wizard's window shows.
    std::optional<WindowOfProgram> wizardWindow;
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs));
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
        wizardWindow.emplace(wizard);
        if (wizardWindow->found()) break;
    }
    ASSERT_TRUE(wizardWindow->found()) << "the set-up wizard shows no window";
    // The user sets up a Plover over USB: picks it and begins, follows the cable and the
    // open-the-scanner pages, waits on the connection page for the no-device daemon's stand-in to
    // connect as the Plover, and ends on the connected and completion pages. The pages are read and
    // their controls pressed as an assistive tool does.
    QStringList wizardTexts;
    // The wizard's window as the screen shows it.
    const auto wizardPicture = [&] {
        return QGuiApplication::primaryScreen()->grabWindow(WId(wizardWindow->id())).toImage();
    };
    // On the pages named with a golden, the window is compared with it before the control is pressed.
    // The steps are the wizard's, then the home window's.
    pid_t guided = wizard;
    const auto step = [&](const QString& page, const QString& role, const QString& name,
                          const QString& action = {}, const char* golden = nullptr) {
        QStringList press{
            QStringLiteral(QV_ATSPI_PRESS), "--pid", QString::number(guided), "--role", role, "--name", name};
        if (!action.isEmpty()) press << "--action" << action;
        std::optional<QStringList> shown;
        bool pressed = false;
        for (const auto end = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
             !pressed && ::kill(guided, 0) == 0 && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
            shown = accessibleNames(guided, QStringLiteral("label"));
            if (shown && guided == wizard) wizardTexts << *shown;
            if (!shown || !shown->contains(page)) continue;
            if (golden) {
                qv::testing::compareWithGoldenOnceSettled(wizardPicture, QStringLiteral(QV_GOLDEN_DIR),
                                                          golden, kStartBoundMs);
                golden = nullptr;
            }
            pressed = runTool("python3", press).has_value();
        }
        EXPECT_TRUE(pressed) << "the page \"" << page.toStdString() << "\" with its " << role.toStdString()
                             << " \"" << name.toStdString() << "\" did not show; it shows:\n"
                             << (shown ? shown->join('\n').toStdString() : std::string("nothing"));
        return pressed;
    };
    ASSERT_TRUE(step("Select your scanner", "table cell", "Plover", "toggle", "wizard-page-0"));
    ASSERT_TRUE(step("Select your scanner", "push button", "Begin the setup"));
    ASSERT_TRUE(step("Connect the scanner to the computer.", "push button", "Next"));
    ASSERT_TRUE(step("Open the scanner and turn it on", "push button", "Next"));
    ASSERT_TRUE(step("The scanner is connected.", "push button", "Next", {}, "wizard-page-5"));
    ASSERT_TRUE(step("The scanner is ready to use.", "push button", "Close", {}, "wizard-page-7"));
    // The wizard ends; the set-up is done.
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs));
         ::kill(wizard, 0) == 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(::kill(wizard, 0), 0) << "the set-up wizard did not end";
    const QString status = path(qv::paths::suiteSupportDir()) + "/ResidentNotices/WizardStatus.plist";
    EXPECT_EQ(readWithPlistutil(status).value("WizardLaunched"), QVariant(1)) << status.toStdString();
    EXPECT_EQ(linesOf(alerts), QStringList()) << linesOf(alerts).join('\n').toStdString();
    EXPECT_EQ(wizardTexts.filter(QStringLiteral("IDS_")), QStringList());
    QFile::remove(alerts);
    // The wizard's End opened the home window, which the user looks at and quits; it opens again
    // below, on the layout it kept.
    const auto shown = [&] {
        const QStringList lines = linesOf(texts);
        for (const QString& title : titles)
            if (!lines.contains(title)) return false;
        return true;
    };
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs * 2));
         !shown() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(shown()) << "the wizard's End opened no home window:\n"
                         << linesOf(texts).join('\n').toStdString();
    ASSERT_GT(QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DAZU")), 0)
        << "the home application that the wizard's End opened is not on the bus";
    // The first home window runs the tutorial: its bubbles show and take their buttons, and its Next
    // on the Scan button's step opens the scan window at the next step.
    guided = QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DAZU"));
    ASSERT_TRUE(
        step("Welcome to Quvindra Zove. This short tour shows you how to scan.", "push button", "Start"));
    ASSERT_TRUE(step("Insert a document into the scanner.", "push button", "Next"));
    const QString scanStep = QStringLiteral("Load the documents into the scanner.");
    std::optional<QStringList> scanWindowShows;
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(qv::testing::programBoundMs(kStartBoundMs * 2));
         !(scanWindowShows && scanWindowShows->contains(scanStep)) && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(100)))
        scanWindowShows = accessibleNames(guided, QStringLiteral("label"));
    ASSERT_TRUE(scanWindowShows && scanWindowShows->contains(scanStep))
        << "the scan window did not show the tutorial's step; the program shows:\n"
        << (scanWindowShows ? scanWindowShows->join('\n').toStdString() : std::string("nothing"));
    endRegistered("QVXPC_PROCESS_DAZU");
    if (HasFatalFailure()) return;
    QFile::remove(texts);
    // The engine and daemon the first start left running end, so that the home window below starts
    // its own as on any start.
    endEngineAndDaemon();
    QElapsedTimer started;
    started.start();
    home = std::make_unique<Program>("QuvindraDazuMain", environment + recorded);
    ASSERT_TRUE(home->started());
    // Waits until the window's texts pass `check`.
    auto showsWithin = [&](const std::function<bool(const QStringList&)>& check, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!check(linesOf(texts)) && std::chrono::steady_clock::now() < end && home->running())
            home->readOutput(100);
        return check(linesOf(texts));
    };
    // The list shows exactly `listed` of the store's titles, and the status bar counts them.
    auto lists = [](const QStringList& all, const QStringList& listed) {
        return [all, listed](const QStringList& lines) {
            for (const QString& title : all)
                if (lines.contains(title) != listed.contains(title)) return false;
            const QRegularExpression counted("^" + QString::number(listed.size()) + " items?(,|$)");
            return lines.filter(counted).size() == 1;
        };
    };
    ASSERT_TRUE(showsWithin(lists(titles, titles), kStartBoundMs * 2))
        << home->output().constData() << "\n"
        << linesOf(texts).join('\n').toStdString();
    std::printf("the window showed the store's %s contents %lld ms after its start\n", qPrintable(count),
                static_cast<long long>(started.elapsed()));
    EXPECT_FALSE(home->output().contains("the first-run wizard is not available"));

    // The sidebar's branches are loaded and every text is words, not a key; each row tells its
    // content's page count.
    const QStringList lines = linesOf(texts);
    for (const QString& folder : folders)
        EXPECT_TRUE(lines.contains(folder)) << folder.toStdString();
    for (const char* row : {"This Computer", "Trash", "Document Types", "Labels", "History"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row;
    EXPECT_EQ(lines.filter(QStringLiteral("IDS_")), QStringList());
    EXPECT_FALSE(lines.contains(QStringLiteral("Loading…")));
    for (const QString& n : pages) {
        const QString told = n == "1" ? QStringLiteral("  ·  1 page") : "  ·  " + n + " pages";
        EXPECT_EQ(lines.filter(QRegularExpression(QRegularExpression::escape(told) + "$")).size(),
                  pages.count(n))
            << told.toStdString() << "\n"
            << lines.join('\n').toStdString();
    }
    EXPECT_EQ(linesOf(alerts), QStringList());

    // The user clicks through the sidebar: each row lists what the store holds for it. Each list
    // differs from the one before (the trash, empty here, comes twice), so a click the window did
    // not take is seen. The points are the rows' places in the window of this screen's layout (its
    // golden shows them). The window opens on the last row again, below.
    WindowOfProgram window(home->pid());
    ASSERT_TRUE(window.found());
    struct Row {
        const char* name;
        QPoint at;
        const char* query;
    };
    const char* trash = "SELECT title FROM Content WHERE isInTrash = 1 ORDER BY Z_PK;";
    const Row rows[] = {
        {"Trash", {62, 141}, trash},
        {"Document Types", {62, 173}, "SELECT title FROM Content WHERE isInTrash = 0 ORDER BY Z_PK;"},
        {"Labels",
         {62, 195},
         "SELECT DISTINCT c.title FROM Content c JOIN Z_Content_labels l ON l.Z_SRC = c.Z_PK "
         "WHERE c.isInTrash = 0;"},
        {"History",
         {62, 239},
         "SELECT title FROM Content WHERE scanInfo IS NOT NULL AND isInTrash = 0 ORDER BY Z_PK;"},
        {"Trash", {62, 141}, trash},
        {"the default folder",
         {100, 119},
         "SELECT c.title FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK "
         "WHERE f.isTopLevel = 1 AND c.isInTrash = 0 ORDER BY c.Z_PK;"},
    };
    for (const Row& row : rows) {
        const QString found = sqlite(store, QString::fromLatin1(row.query));
        const QStringList listed = found.isEmpty() ? QStringList() : found.split('\n');
        window.click(row.at);
        EXPECT_TRUE(showsWithin(lists(titles, listed), kStartBoundMs))
            << row.name << " should list " << listed.join(", ").toStdString() << ":\n"
            << linesOf(texts).join('\n').toStdString();
        if (listed.isEmpty()) {
            EXPECT_TRUE(showsWithin([](const QStringList& lines) { return lines.contains("No files"); },
                                    kStartBoundMs))
                << row.name;
        }
    }
    EXPECT_EQ(linesOf(alerts), QStringList());
    home->quit(15000); // the program does not handle SIGTERM: it just ends
    home.reset();

    // The picture: once the engine has ended the recognition after storing (which rewrites a
    // content's file and its modification date), the engine and daemon the window started are
    // ended, the contents' dates and titles (made from the scan time) are fixed with sqlite3, and
    // the window opens again.
    const QString unrecognised = "SELECT count(*) FROM Content WHERE NOT processStatus & " +
                                 QString::number(qv::db::QVContentProcessStatus::finished) + ";";
    for (const auto end = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
         sqlite(store, unrecognised) != "0" && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(sqlite(store, unrecognised), "0") << "the recognition after storing did not end";
    endEngineAndDaemon();
    // 5 March 2024, 09:30 UTC and five minutes later, in seconds since 2001.
    ASSERT_TRUE(sqliteWrite(store, "UPDATE Content SET createDate = 731323800 + 300 * (Z_PK - 1), "
                                   "fileCreateDate = 731323800 + 300 * (Z_PK - 1), "
                                   "fileModifiedDate = 731323800 + 300 * (Z_PK - 1), "
                                   "modifiedDate = 731323800 + 300 * (Z_PK - 1), "
                                   "documentDate = 731323800 + 300 * (Z_PK - 1), "
                                   "title = printf('Sample sheet %d', Z_PK); "
                                   "UPDATE ScanInfo SET createDate = 731323800 + 300 * (Z_PK - 1);"));
    const QStringList fixedTitles = sqlite(store, "SELECT title FROM Content ORDER BY Z_PK;").split('\n');
    home = std::make_unique<Program>("QuvindraDazuMain", environment + recorded);
    ASSERT_TRUE(home->started());
    ASSERT_TRUE(showsWithin(lists(fixedTitles, fixedTitles), kStartBoundMs * 2))
        << "the home application " << home->state() << "; its output:\n"
        << home->output().constData() << "\n"
        << linesOf(texts).join('\n').toStdString();
    // The metadata panel reads the selected content's first page for its picture after the list is
    // shown: the picture is taken once the page's text is seen there (its place in this layout).
    auto screen = [] { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); };
    auto showsPage = [](const QImage& shot) {
        int dark = 0;
        for (int y = 130; y < 345; ++y)
            for (int x = 835; x < 1145; ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        return dark > 200;
    };
    QImage shot = screen();
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs * 2);
         !showsPage(shot) && std::chrono::steady_clock::now() < end && home->running(); shot = screen())
        home->readOutput(100);
    EXPECT_TRUE(showsPage(shot)) << "the metadata panel shows no picture of the selected content";
    // The rows' thumbnails and the panel's page come in their own time, later on a busy machine: the
    // picture is the one the screen keeps for half a second.
    QImage before;
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartBoundMs * 2);
         shot != before && std::chrono::steady_clock::now() < end && home->running(); shot = screen()) {
        before = shot;
        for (const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
             std::chrono::steady_clock::now() < next;)
            home->readOutput(100);
    }
    EXPECT_EQ(shot, before) << "the window kept changing";
    // A still screen on a loaded machine may still wait for a thumbnail: it is taken again until it
    // passes or its time is over.
    bool first = true;
    qv::testing::compareWithGoldenOnceSettled(
        [&] {
            if (!std::exchange(first, false)) {
                home->readOutput(100);
                shot = screen();
            }
            return shot;
        },
        QStringLiteral(QV_GOLDEN_DIR), "home-newcomer", kStartBoundMs * 2);
    if (HasFailure()) std::printf("---- the window's output\n%s\n", home->output().right(6000).constData());
    home->quit(15000);
    // The companions the window started stay up; the fixture's teardown ends the ones it knows.
    for (const char* name : {"QVXPC_PROCESS_DBREGISTE", "QVXPC_PROCESS_DEVICE"})
        if (const pid_t pid = QVXPCService::registeredProcessID(QString::fromLatin1(name)); pid > 0)
            qv::testing::signalOwnProcess(pid, SIGTERM);
}

} // namespace
} // namespace qv::mainroad
